/*
 * Builds the single-crystal reflection list of one phase in pattern 1 and stores it in the shared
 * reflection arrays. Pattern angles and an optional d limit become a window in sin(theta)/lambda;
 * unique reflections of the group inside it are expanded with the propagation vectors into
 * candidates, which are then packed, sorted by position and copied in mirrored order to the top of
 * the arrays. Block positions come from the NREFL counts of the earlier phases, so phases have to
 * be generated in ascending order.
 */
#include "data/reflection_primary_dmin.h"

#include <cmath>

#include "data/reflection_lists.h"
#include "math/degree_trigonometry.h"
#include "reflections/reflection_generation.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "state/distance_limits.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {
constexpr int Listing_Unit = 7;

// Writes nothing when the listing unit is closed, so generation also runs without a listing.
template <class... A>
void listing(const char* fmt, const A&... a) {
    if (rt::is_open(Listing_Unit)) rt::write(Listing_Unit, fmt, a...);
}
}  // namespace

std::vector<odx::Reflection_Type> Primary_Reflections(const Primary_Request& rq, int& np) {
    // The buffer is sized from the capacity, with a floor for small requests: a capacity of 399
    // gives 814 entries, and 0 still gives 18.
    std::vector<odx::Reflection_Type> parents(static_cast<std::size_t>(std::max(rq.Capacity, 1) * 2 + 16));
    np = 0;
    odx::Unique_Reflections_In_Range(*rq.Cell, *rq.Group, true, rq.S_Min, rq.S_Max, np, parents);
    return parents;
}

void Primary_Candidates(const Primary_Request& rq, const std::vector<odx::Reflection_Type>& parents, int np,
                        std::vector<Laue_Candidate>& out) {
    out.clear();
    // A count larger than the buffer is cut back, so the loop below can't index past the parents.
    np = std::min(np, static_cast<int>(parents.size()));
    const int nvk = static_cast<int>(rq.K.size());
    std::vector<odx::Vec3> stored;
    bool origin_done = nvk == 0;
    bool full = false;  // the stored vectors have no more room

    // Stores c unless it is a duplicate or outside the window; false ends the pass.
    auto consider = [&](Laue_Candidate c, bool test) {
        // Only vectors already accepted are compared, latest first. Without propagation vectors
        // the test is skipped, because the parents are already unique.
        if (test && nvk != 0)
            for (auto it = stored.rbegin(); it != stored.rend(); ++it)
                if (odx::Are_Equivalent_Real_Reflections(c.H, *it, *rq.Group)) return true;
        c.S = odx::Real_Sin_Theta_Over_Lambda(c.H, *rq.Cell);
        if (test) {
            if (c.S > rq.S_Max || c.S < rq.S_Min) return true;
            if (static_cast<int>(out.size()) >= rq.Capacity) return false;
        }
        // Q is 1 for a reflection without a propagation vector. Irf -1 drops those but keeps their
        // satellites, and since the drop comes before storing, a dropped parent can't suppress a
        // satellite as its duplicate.
        if (rq.Irf == -1 && c.Q == 1) return true;
        if (nvk != 0) {
            // Reaching this limit raises full, which ends both the sign loop and the parent loop;
            // the capacity limit above returns false without it.
            if (static_cast<int>(stored.size()) >= rq.Max_Vectors) {
                Write_Message_Value(" Too many reflections", rq.Max_Vectors, 0.0f, 1);
                Stop_Warning(" Too many reflections ", 1);
                full = true;
                return false;
            }
            stored.push_back(c.H);
        }
        out.push_back(c);
        return true;
    };

    for (int r = 0; r < np && !full; ++r) {
        const auto& ref = parents[static_cast<std::size_t>(r)];
        const odx::Vec3i& h = ref.Hkl;
        // The indices are packed into one integer later, so a parent outside the signed 8-bit
        // range is skipped together with its satellites.
        if (h[0] < -128 || h[0] > 127 || h[1] < -128 || h[1] > 127 || h[2] < -128 || h[2] > 127) continue;
        const bool zero_index = h[0] == 0 || h[1] == 0 || h[2] == 0;
        // The satellites of 000 are added once, ahead of the first parent that passes the index
        // test; with no such parent there are none. They bypass the duplicate, window and capacity
        // tests but are stored, so later equivalents are recognised.
        if (!origin_done) {
            for (int q = 2; q <= nvk + 1; ++q) {
                const odx::Vec3& k = rq.K[static_cast<std::size_t>(q - 2)];
                // A vector of practically zero length would only reproduce 000 itself.
                if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
                Laue_Candidate c;
                c.H = k;
                c.Q = q;
                c.Tag = q - 1;
                // When -k isn't distinct from k, one entry stands for both, hence the 2.
                c.Mult = rq.Minus_K_Distinct ? 1 : 2;
                c.Origin = true;
                if (!consider(c, false)) break;
            }
            origin_done = true;
        }
        for (int sign : {1, -1}) {
            // The negative pass runs only for a parent with a zero index, and only when there are
            // propagation vectors.
            if (full || (sign == -1 && !(zero_index && nvk != 0))) break;
            // The negative pass starts at q = 2, so -h itself is never listed. With one vector k =
            // (0,0,0.5), parent (1,0,2) proposes (1,0,2), (1,0,2.5) and (-1,0,-1.5).
            for (int q = sign == 1 ? 1 : 2; q <= nvk + 1; ++q) {
                Laue_Candidate c;
                c.Parent = {sign * h[0], sign * h[1], sign * h[2]};
                c.H = {static_cast<float>(c.Parent[0]), static_cast<float>(c.Parent[1]),
                       static_cast<float>(c.Parent[2])};
                if (q >= 2)
                    for (int i = 0; i < 3; ++i) c.H[i] += rq.K[static_cast<std::size_t>(q - 2)][i];
                c.Q = q;
                c.Tag = q - 1;
                c.Mult = ref.Mult;
                if (!consider(c, true)) break;
            }
        }
        if (static_cast<int>(out.size()) >= rq.Capacity) break;
    }
}

void Generate_Primary_Candidates(const Primary_Request& rq, std::vector<Laue_Candidate>& out, int& np) {
    const std::vector<odx::Reflection_Type> parents = Primary_Reflections(rq, np);
    Primary_Candidates(rq, parents, np, out);
}

// This is the squared sine of the angle between UB h and the third axis: UB h = (3,0,4) gives 1 -
// 16/25 = 0.36. A zero vector has no direction and gets 1, which also avoids dividing by zero.
float Field_Factor(const odx::Vec3& h, const std::optional<std::array<std::array<float, 3>, 3>>& ub) {
    if (!ub) return 1.0f;
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = (*ub)[i][0] * h[0] + (*ub)[i][1] * h[1] + (*ub)[i][2] * h[2];
    const float n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return n2 > 0.0f ? 1.0f - v[2] * v[2] / n2 : 1.0f;
}

void Generate_Reflections_Dmin(int maxreflx, int phase,
                               const std::optional<std::array<std::array<float, 3>, 3>>& ub) {
    Phase_Record& ph = Phase_Records[phase - 1];
    const Pattern_Record& pat = Pattern_Records[0];
    const float lambda = SX_Wavelength(phase, 1);
    const float dlim = Dmin_Limit(phase, 1);

    // Dividing by 360 halves the 2theta angle while converting it to radians. The floor of 0.001
    // keeps dmax finite when the range starts at zero.
    float smin = std::max(std::sin(3.14159265f * pat.Thmin / 360.0f) / lambda, 0.001f);
    float smax = std::sin(3.14159265f * pat.Thmax / 360.0f) / lambda;
    const float dmax = 0.5f / smin;
    float dmin = 0.5f / smax;
    if (dlim > 0.001f) {
        listing("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
        // The user limit can only narrow the window. With Thmax 60 and lambda 1.5, smax is 0.3333
        // and dmin 1.5; a limit of 2.0 lowers smax to 0.25 and raises dmin to 2.0.
        smax = std::min(smax, 0.5f / dlim);
        dmin = 0.5f / smax;
    }

    odx::Space_Group_Type group;
    if (ph.Isy == 0)
        group = ph.Space_Group;
    else
        odx::Set_SpaceGroup(ph.Space_Group_Symbol, group);
    listing("(/,a,a5,a,i3)", " => Laue symmetry ", odx::ftext::pad(group.Laue, 5),
            " will be used to generate HKL for pattern# ", 1);

    // Several phases: phase m takes entries N0 + 1 ... N0 + n and mirrors them below
    // the mirrored blocks of the earlier phases.
    const int n0 = Reflection_Block_Offset(1, phase);
    Primary_Request rq;
    rq.Cell = &ph.Cell;
    rq.Group = &group;
    for (int i = 0; i < ph.Nvk && i < static_cast<int>(ph.Propagation_Vectors.size()); ++i)
        rq.K.push_back(ph.Propagation_Vectors[static_cast<std::size_t>(i)].Value);
    rq.Minus_K_Distinct = ph.Minus_K_Distinct() == "Y";
    rq.Irf = ph.Pattern[0].Irf;
    rq.S_Min = smin;
    rq.S_Max = smax;
    // Half of the arrays is kept for the mirrored copies. With maxreflx 1000 and 100 earlier
    // entries the capacity is 399: the list may fill entries 100 to 498 and its mirror 899 down to
    // 501.
    rq.Capacity = std::max(0, maxreflx / 2 - 1 - n0);
    rq.Max_Vectors = maxreflx;
    int np = 0;
    const std::vector<odx::Reflection_Type> primaries = Primary_Reflections(rq, np);

    // The limits and the primary count are listed before the satellites are made, so that
    // they stand in the listing also when too many vectors stop the run.
    listing("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / dmax, " A-1 and S(1/d)max:",
            1.0f / dmin, " A-1");
    listing("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", dmax, " A   and      dmin:", dmin,
            " A");
    listing("(a,i6)", " => The number of primary reflections generated is: ", np);
    listing("(a,f10.4)", " => The maximum sinTheta/Lambda (gen.ref.) is: ", smax);
    listing("(a,f10.4)", " => The wavelength used for getting limits is: ", lambda);

    std::vector<Laue_Candidate> list;
    Primary_Candidates(rq, primaries, np, list);

    const int n = static_cast<int>(list.size());
    for (int j = 0; j < n; ++j) {
        const Laue_Candidate& c = list[static_cast<std::size_t>(j)];
        const int i = n0 + j;  // 0-based entry
        // The code packs the parent's indices, not those of the satellite; the vector number in
        // IHKL tells them apart, 0 meaning no vector.
        IREFS(i, 0) = Pack_Reflection_Code(c.Parent[0], c.Parent[1], c.Parent[2], 1, phase);
        MLT(i, 0) = c.Mult;
        IHKL(i, 0) = c.Q - 1;
        REFS(i, 3, 0) = c.S;
        const float arg = c.S * lambda;
        // The arcsine is undefined above 1, so such an entry is placed at 180 degrees.
        REFS(i, 1, 0) = arg > 1.0f ? 180.0f : 2.0f * odx::Asin_Deg_sp(arg);
        GAM(i, 0) = Field_Factor(c.H, ub);
    }
    // The sort reads this count to find the length of the block, so it has to be set first.
    // Mirroring follows the sort, so the copy runs in position order from the top down.
    NREFL[phase - 1][0] = n;
    Sort_Reflections_By_Position(1, maxreflx, phase);

    int above = 0;  // mirrored entries of the earlier phases
    for (int m = 1; m < phase; ++m) above += NREFL[m - 1][0];
    for (int c = 0; c < n; ++c) {
        const int t = maxreflx - 1 - above - c;  // 0-based mirror of entry n0 + c
        const int s = n0 + c;
        ICOD(t, 0) = 1;
        SIGM(t, 0) = 0.1f;
        IREFS(t, 0) = IREFS(s, 0);
        for (int row = 0; row < 4; ++row) REFS(t, row, 0) = REFS(s, row, 0);
        IHKL(t, 0) = IHKL(s, 0);
        GAM(t, 0) = GAM(s, 0);
    }
    listing("(a,i6)", " => The final number of reflections is: ", n);
    SX_Set_Count[phase - 1] = {n, n};
    SX_Set_Factor[phase - 1] = {1.0f, 1.0f, 1.0f};
}

}  // namespace korvane
