#include "data/reflection_generation_run.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/intensity_factor.h"
#include "data/observed_data.h"
#include "data/preferred_orientation.h"
#include "data/reflection_entry.h"
#include "data/reflection_generation_laue.h"
#include "data/reflection_lists.h"
#include "control_file/pcr_lines.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "state/distance_limits.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int Listing_Unit = 7;
constexpr float Pi = 3.14159265f;

template <class... A>
void listing(const char* fmt, const A&... a) {
    if (rt::is_open(Listing_Unit)) rt::write(Listing_Unit, fmt, a...);
}

// Slots of the phase in the pattern.
constexpr int Slot_Scale = 1, Slot_U = 3, Slot_V = 4, Slot_W = 5, Slot_X = 15, Slot_Y = 16, Slot_GauSiz = 34;

// Range of the generated reflections in sin(theta)/lambda, d and the abscissa, and the
// geometric factor of the first |F|^2 estimates.
struct Laue_Limits {
    float smin = 0.0f, smax = 0.0f, dmin = 0.0f, dmax = 0.0f, xmin = 0.0f, xmax = 0.0f, g0 = 0.0f;
};

template <class Slots>
Laue_Limits laue_limits(const Pattern_Record& pat, const Phase_Record& ph, int npr, const Slots& slot, int nvk, float dlim,
                        float step) {
    auto par = [&](int s) { return slot[static_cast<std::size_t>(s - 1)]; };
    const float l1 = pat.Lambda1, l2 = pat.Lambda2;
    const bool user_limit = dlim > 0.001f;
    const int ajbt = std::abs(ph.Jbt);
    Laue_Limits L;
    switch (pat.Uni) {
        case 0: {
            L.smin = std::max(std::sin(Pi * pat.Thmin / 360.0f) / l1, 0.001f);
            const float th = Pi * pat.Thmax / 720.0f, t = std::tan(th), c = std::cos(th);
            const float hg2 = par(Slot_U) * t * t + par(Slot_V) * t + par(Slot_W) + par(Slot_GauSiz) / (c * c);
            float h = hg2 >= 1.0e-20f ? std::sqrt(hg2) : 1.0e-10f;
            if (npr == 7) {
                float eta;
                Reflection_TCH_Width(h, par(Slot_X) * t + par(Slot_Y) / c, h, eta);
            }
            float delta = h * pat.Wdt * (nvk != 0 ? 6.0f : 2.0f);
            if (l1 < 0.5f) delta *= 0.5f;
            if (l1 > 2.5f) delta *= 3.0f;
            if (ajbt == 2) delta = 0.0f;
            L.smax = std::sin(std::min(Pi * pat.Thmax / 360.0f + Pi * delta / 360.0f, 1.5620697f)) / l1;
            L.xmin = pat.Thmin;
            L.xmax = std::min(pat.Thmax + delta, 179.0f);
            if (l2 > l1) L.smin *= l1 / l2;
            if (l2 > 0.0f && l2 < l1) L.smax *= l1 / l2;
            if (user_limit) L.smax = std::min(L.smax, 0.5f / dlim);
            L.dmin = 0.5f / L.smax;
            L.dmax = 0.5f / L.smin;
            L.g0 = 0.8772982f * ph.Cell.volume * step / (l1 * l1 * l1);
            break;
        }
        case 1: {
            float low = pat.Thmin;
            if (pat.Nex >= 1 && pat.Excluded_Low[0] <= pat.Thmin && pat.Excluded_High[0] > pat.Thmin)
                low = pat.Excluded_High[0];
            L.dmax = pat.Thmax / (pat.Npr == 10 ? pat.Total_Dtt1t : pat.Total_Dtt1);
            const float g = low / pat.Total_Dtt1;
            const float cut = g < 0.5f ? 0.05f : g < 0.6f ? 0.08f : g < 0.7f ? 0.1f : 0.15f;
            L.dmin = std::max(0.1f, g - cut);
            if (user_limit) L.dmin = std::max(L.dmin, dlim);
            L.smin = 0.5f / L.dmax;
            L.smax = 0.5f / L.dmin;
            L.xmin = pat.Total_Dtt1 * L.dmin;
            L.xmax = pat.Thmax;
            L.g0 = 4.0f * Pi * step * ph.Cell.volume / pat.Total_Dtt1;
            break;
        }
        case 2: {
            float high = pat.Thmax;
            if (pat.Nex >= 1) {
                const int e = pat.Nex - 1;
                if (pat.Thmax > pat.Excluded_Low[e] && pat.Excluded_High[e] > pat.Thmax) high = pat.Excluded_Low[e];
            }
            L.dmin = pat.Total_Dtt1 / high;
            L.dmax = pat.Total_Dtt1 / pat.Thmin;
            L.smin = 0.5f / L.dmax;
            L.smax = 0.5f / L.dmin;
            if (user_limit) {
                L.smax = std::min(L.smax, 0.5f / dlim);
                L.dmin = 0.5f / L.smax;
            }
            L.xmin = pat.Thmin;
            L.xmax = pat.Thmax;
            L.g0 = 4.0f * Pi * step * ph.Cell.volume / pat.Total_Dtt1;
            break;
        }
        case 3:
            L.smin = pat.Thmin / (4.0f * Pi);
            L.smax = pat.Thmax / (4.0f * Pi);
            L.xmin = pat.Thmin;
            L.xmax = pat.Thmax;
            break;
        case 4:
            L.smin = pat.Thmin / 2.0f;
            L.smax = pat.Thmax / 2.0f;
            L.xmin = pat.Thmin;
            L.xmax = pat.Thmax;
            break;
        default:
            break;
    }
    return L;
}

// The group whose Laue class generates the reflections of phase ph for pattern:
// the phase's own, a centrosymmetric triclinic one, the lattice's for a magnetic phase, or
// none (the Shubnikov group's operators are used).
odx::Space_Group_Type laue_group(Phase_Record& ph, int pattern) {
    odx::Space_Group_Type group;
    const int ajbt = std::abs(ph.Jbt);
    const bool shubnikov = ph.Shubnikov_Phase();
    if (ph.Isy != 0 && !shubnikov) {
        if (ajbt == 1 || ajbt == 5 || ajbt == 10) ph.Space_Group_Symbol = Centrosymmetric_Triclinic_Symbol(ph.Space_Group_Symbol);
        odx::Set_SpaceGroup(ph.Space_Group_Symbol, group);
        listing("(/,a,a5,a,i3)", " => Laue symmetry ", odx::ftext::pad(group.Laue, 5),
                " will be used to generate HKL for pattern# ", pattern);
    } else if ((ajbt == 10 || ajbt == 15) && ph.Mag_Marker() == 1) {
        const char lattice = ph.Space_Group.SPG_lat.empty() ? 'P' : ph.Space_Group.SPG_lat[0];  // an empty lattice symbol has no first letter to read
        odx::Set_SpaceGroup(Lattice_Laue_Symbol(lattice, ph.Space_Group.Laue), group);
        listing("(/,a,a5,a,i3)", " => Laue symmetry ", odx::ftext::pad(group.Laue, 5),
                " will be used to generate HKL for pattern# ", pattern);
        listing("(a)", " => Only Lattice reflection conditions are considered (magnetic phase)");
    } else if (shubnikov) {
        listing("(/,a,a,a,i3)", " => Full List of symmetry operators for the Shubnikov group ",
                odx::ftext::trimmed(ph.Magnetic_Group.BNS_Symbol), " will be used to generate HKL for pattern# ",
                pattern);
    } else {
        group = ph.Space_Group;
        listing("(/,a,a5,a,i3)", " => Laue symmetry ", odx::ftext::pad(group.Laue, 5),
                " will be used to generate HKL for pattern# ", pattern);
    }
    return group;
}

}  // namespace

void Generate_Hkl_Laue(int pattern, int maxreflx, int phase) {
    const int p = pattern - 1, m = phase - 1;
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const auto& slot = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    auto par = [&](int s) { return slot[static_cast<std::size_t>(s - 1)]; };

    // 1. Preparation.
    const int n0 = Reflection_Block_Offset(pattern, phase);
    int special_offset = 0;
    for (int i = 0; i < m; ++i) special_offset += 5 * Phase_Records[static_cast<std::size_t>(i)].Pattern[p].Nsp_Ref;
    const int nvk = std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size()));
    const bool minus_k = ph.Minus_K_Distinct() == "Y";
    const float fmul = minus_k && ph.EFF_MOMENT ? static_cast<float>(nvk) : 1.0f;
    const float x_zero = pat.Global_Parameters[Global_Zero - 1] + Resolution_Records[static_cast<std::size_t>(p)].Zero_i;
    const float l1 = pat.Lambda1, l2 = pat.Lambda2;
    const float dlim = Dmin_Limit(phase, pattern);
    const bool user_limit = dlim > 0.001f;
    const int ajbt = std::abs(ph.Jbt);
    const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(p)];
    float step = pat.Step;
    if (obs.NPTS > 1 && TXV.allocated)  // one point would divide by zero; an unallocated TXV has nothing to read
        step = (TXV(obs.NPTS - 1, p) - TXV(0, p)) / static_cast<float>(obs.NPTS - 1);

    // 2. Limits.
    const Laue_Limits L = laue_limits(pat, ph, pp.Npr, slot, nvk, dlim, step);
    const float smin = L.smin, smax = L.smax, dmin = L.dmin, dmax = L.dmax, g0 = L.g0;
    float xmin = L.xmin, xmax = L.xmax;

    // 3. The group.
    const bool shubnikov = ph.Shubnikov_Phase();
    const odx::Space_Group_Type group = laue_group(ph, pattern);

    // 4. Generation.
    Laue_Generation_Request rq;
    rq.Cell = &ph.Cell;
    rq.Group = &group;
    if (shubnikov) rq.Magnetic = &ph.Magnetic_Group;
    for (int i = 0; i < nvk; ++i) rq.K.push_back(ph.Propagation_Vectors[static_cast<std::size_t>(i)].Value);
    rq.Minus_K_Distinct = minus_k;
    rq.Eff_Moment = ph.EFF_MOMENT;
    rq.Irf = pp.Irf;
    rq.Layer_Axis = ph.Layer_Axis;
    rq.Layer_Order = ph.Layer_Order();
    rq.S_Min = pat.Uni == 1 ? 0.0f : smin;
    rq.S_Max = smax;
    rq.Capacity = maxreflx;
    auto too_many = [&]() {
        listing("(1x,i4,a)", maxreflx, "  Too many reflections");
        Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
        Stop_Warning(" Too many reflections ", 1);
    };
    // A cell far too large for the range (an edge of 99999 A) would make the sweep of its
    // hkl box run without end. The estimate stays below the true count of unique
    // reflections, so when it already exceeds the room left the run stops here, as it
    // would on the accepted reflection past the arrays' room.
    if (!(Unique_Reflection_Estimate(ph.Cell.volume, shubnikov ? 0.0f : rq.S_Min, rq.S_Max,
                                     shubnikov ? ph.Magnetic_Group.Multip : group.Multip) <=
          static_cast<double>(maxreflx - 1 - n0))) {
        too_many();
        return;
    }
    std::vector<Laue_Candidate> list;
    int generated = 0;
    const bool room = Generate_Laue_Candidates(rq, list, &generated);

    // 5-7. Listing of the limits, announcements, user limit.
    listing("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / dmax, " A-1 and S(1/d)max:",
            1.0f / dmin, " A-1");
    listing("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", dmax, " A   and      dmin:", dmin,
            " A");
    // The reflections of the group, without their satellites.
    listing("(a,i6)", " => The number of reflections generated is: ", generated);
    listing("(a,f14.4)", " => The max. scatt. variable (gen.ref.) is: ", xmax);
    if (ph.Isy != 0) {
        if (pp.Irf == 0 && !shubnikov) {
            listing("(a)", " => A new file with relevant HKLs for the present model will be written");
            listing("(a)", "    because isym/=0");
            listing("(a)", " ");
        } else if (pp.Irf < 0) {
            listing("(a)", " => (hkl) progenitors generated from space group symbol");
            listing("(a)", "     a file with hkl-satellites relevant to the present model");
            listing("(a)", "     will be written");
            listing("(a)", " ");
        }
    }
    if (user_limit) {
        listing("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
        if (pat.Uni == 0) {
            xmax = std::min(xmax, 2.0f * odx::Asin_Deg_sp(l1 / (2.0f * dlim)));
            listing("(a,f14.6,a)", "                                         2Theta(max) = ", xmax, " degrees ");
        } else if (pat.Uni == 1) {
            xmin = std::max(xmin, pat.Total_Dtt1 * dlim);
            listing("(a,f14.6,a)", "                                         T.O.F.(min) = ", xmin, " micro-seconds ");
        } else if (pat.Uni == 2) {
            xmax = std::min(xmax, pat.Total_Dtt1 / dlim);
            listing("(a,f14.6,a)", "                                         Energy(max) = ", xmax, " KeV ");
        }
    }

    // 8. The reflection loop.
    const bool two_lambda = !(std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1.0e-6f);
    int count = n0;
    for (const Laue_Candidate& c : list) {
        const float s = c.S;
        // The count is tested when a candidate is accepted, before its components meet
        // the abscissa window (satellites of the origin are not tested).
        if (!c.Origin && count > maxreflx - 2) {
            too_many();
            return;
        }
        for (int iw = 1; iw <= (two_lambda ? 2 : 1); ++iw) {
            Entry_Position pos;
            if (!Entry_Position_Of(pattern, phase, iw, count, c.H, s, pos)) continue;
            const float xt = pos.x + pos.e + (pos.zero_in_x ? 0.0f : x_zero);
            if ((xt > xmax || xt < xmin) && nvk == 0) continue;
            pos.position = xt;
            if (count >= maxreflx) {  // the arrays are full
                too_many();
                return;
            }
            const int i = count;  // 0-based entry
            ++count;
            IREFS(i, p) = Pack_Reflection_Code(c.Parent[0], c.Parent[1], c.Parent[2], iw, phase);
            MLT(i, p) = c.Mult;
            IHKL(i, p) = c.Tag;
            for (int j = 1; j <= pp.Nsp_Ref; ++j) {
                const Special_Reflection_Entry* sr = Special_Reflection_List(pattern, phase, j);
                if (!sr) break;
                if (sr->h == c.Parent[0] && sr->k == c.Parent[1] && sr->l == c.Parent[2] && sr->nvk == c.Q - 1) {
                    SPEC_REF(i, p) = static_cast<char>(-1);
                    ICOD(i, p) = Special_Param_Base(ph) + special_offset + 5 * (j - 1) + 1;
                }
            }
            const float lp = Fill_Entry_Widths(pattern, phase, iw, i, c.H, s, pos);
            REFS(i, 1, p) = pos.x;
            REFS(i, 2, p) = lp * fmul * Layer_Factor(c.H, ph.Layer_Axis, ph.Layer_Order());
            REFS(i, 3, p) = pos.u4;  // sin^2(theta) for 2theta, d otherwise (the cycles keep d)

            // Profile matching without atoms: a first |F|^2 from the observed counts
            // above background at the peak. (With atoms it comes from the structure
            // factors, computed by their own step.)
            // (A pattern without points has no count to start from: the point would lie
            // outside the arrays.)
            if (ajbt == 2 && ph.Nat == 0 && obs.NPTS > 0 && Y.allocated && BK.allocated) {
                float one = 1.0f;
                const float s2 = s * s;
                if (pat.Uni <= 2) {
                    const Orientation_Kind kind = pat.Uni == 0   ? Orientation_Kind::Constant_Wavelength
                                                  : pat.Uni == 1 ? Orientation_Kind::Time_Of_Flight
                                                                 : Orientation_Kind::Energy_Dispersive;
                    if (!Correction_Factor(pattern, iw, i, phase, kind, 4.0f * s2, s2, c.H, pos.u4, one)) return;
                } else if (CORR.allocated) {
                    CORR(i, p) = 1.0f;  // no correction routine for Q and S patterns
                }
                float g = 0.0f;
                if (pat.Uni == 0) g = g0 * pos.u4 * pos.cost;
                else if (pat.Uni == 1) g = g0 / std::pow(pos.d, 4.0f);
                else if (pat.Uni == 2) g = g0 * 4.0f * s2;
                int j = obs.Constant_Step == 1 ? odx::Point_Of_Abscissa(xt, pat.Thmin, pat.Step, obs.NPTS)
                                               : odx::Point_Of_Abscissa(TXV.column(p), obs.NPTS, xt);
                j = std::clamp(j, 1, obs.NPTS);  // the nearest end for one outside or not a number
                // A correction of 0 (an overall B or a texture that null the peak) divides by 1:
                // dividing by it would start the peak with an infinite |F|^2, which every
                // later cycle of profile matching would carry.
                const float corr = CORR.allocated && CORR(i, p) != 0.0f ? CORR(i, p) : 1.0f;
                FF(i, p) = std::max(std::fabs(Y(j - 1, p) - BK(j - 1, p)) * REFS(i, 0, p) / std::max(1.0f, g), 0.001f) /
                           (lp * par(Slot_Scale) * corr * static_cast<float>(c.Mult));
            }
        }
    }

    // Candidates beyond the room of the stored vectors were not made: the list is short.
    if (!room) {
        too_many();
        return;
    }

    // 9. Completion.
    NREFL[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)] = count - n0;
    if (user_limit) listing("(a,i8)", " => The effective number of generated reflections is: ", count);
    Sort_Reflections_By_Position(pattern, maxreflx, phase);
}

}  // namespace korvane
