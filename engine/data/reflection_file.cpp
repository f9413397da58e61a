/*
 * Reads the reflections of one phase in one pattern from a file and turns them into entries of the
 * shared reflection arrays. hkl_limits sets the accepted range, read_hkl_header consumes the lines
 * before the records, and the loop in Generate_Reflections makes up to two entries per record, one
 * for each wavelength. Positions and widths come from the routines of reflection_entry, called in
 * a fixed order because each uses what was stored before it. The count is stored and the block
 * sorted only after the end of the file, so an early return leaves both undone.
 */
#include "data/reflection_file.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/observed_data.h"
#include "data/preferred_orientation.h"
#include "data/reflection_entry.h"
#include "data/reflection_generation_laue.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/distance_limits.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Hkl_Unit = 15;
constexpr float Pi = 3.14159265f;
constexpr int Slot_Scale = 1, Slot_U = 3, Slot_V = 4, Slot_W = 5;

template <class... A>
void listing(const char* fmt, const A&... a) {
    // Listing text is dropped silently when the unit is not open, so callers need no test of their
    // own.
    if (rt::is_open(Listing_Unit)) rt::write(Listing_Unit, fmt, a...);
}

// Range of the reflections of a pattern: the largest sin(theta)/lambda, the abscissae and
// the volume factor of the intensity estimates.
struct Hkl_Limits {
    // The zero defaults matter: for an unknown pattern type smax stays 0, and a reflection with s
    // above 0 is then skipped.
    float smax = 0.0f, xmin = 0.0f, xmax = 0.0f, vprime = 0.0f;
};

Hkl_Limits hkl_limits(const Pattern_Record& pat, int ajbt, float u, float v, float w, float vol, float step, float dlim) {
    const float l1 = pat.Lambda1, l2 = pat.Lambda2;
    Hkl_Limits L;
    L.vprime = vol;
    switch (pat.Uni) {
        case 0: {
            // Thmax is a 2theta in degrees; half of it, in radians, is the largest theta.
            const float thmax = 0.5f * pat.Thmax * Pi / 180.0f, t = std::tan(thmax);
            // Widens the range so that peaks centred just past Thmax, whose tails reach into it,
            // are kept. With Wdt = 8 and a width of 0.5 at Thmax, delta is 2 degrees of theta, or
            // 4 of 2theta. The cap of 10 limits it to 5 degrees of theta.
            float delta = 0.5f * std::min(10.0f, pat.Wdt * std::sqrt(std::fabs(u * t * t + v * t + w)));
            if (ajbt == 2) delta = 0.0f;
            // 1.5620697 radians is 89.5 degrees, so theta stays short of 90 and xmax does not pass
            // 179.
            const float thp = std::min(thmax + delta * Pi / 180.0f, 1.5620697f);
            L.smax = std::sin(thp) / l1;
            if (dlim > 0.001f) L.smax = std::min(L.smax, 0.5f / dlim);  // a zero d-limit would give an infinite sin(theta)/lambda limit
            // At the same angle the shorter wavelength reaches a larger s. The factor turns sin/l1
            // into sin/l2, so that no reflection seen only by the second component is cut early;
            // the test on x still decides for each component.
            if (l2 > 0.0f && l2 < l1) L.smax *= l1 / l2;
            L.xmin = pat.Thmin;
            L.xmax = 2.0f * thp * 180.0f / Pi;
            L.vprime = 0.8772982f * vol * step / (l1 * l1 * l1);
            break;
        }
        case 1: {
            const float d0 = pat.Thmin / pat.Total_Dtt1;
            // The margin below the shortest d of the pattern grows with d: 0.55 becomes 0.47, and
            // 1.0 becomes 0.85. The floor of 0.1 on the next line keeps the division for smax
            // finite even when the margin would take d to zero or below.
            float dmin = d0 < 0.5f ? d0 - 0.05f : d0 < 0.6f ? d0 - 0.08f : d0 < 0.7f ? d0 - 0.1f : d0 - 0.15f;
            dmin = std::max(0.1f, dmin);
            if (dlim > 0.001f) dmin = std::max(dmin, dlim);
            L.smax = 0.5f / dmin;
            // xmin moves below Thmin together with dmin; otherwise the position test would throw
            // away the peaks the margin was meant to keep.
            L.xmin = pat.Total_Dtt1 * dmin;
            L.xmax = pat.Thmax;
            L.vprime = 4.0f * Pi * vol * step / pat.Total_Dtt1;
            break;
        }
        case 2:
            // Inverts the energy position, Total_Dtt1 * 2s. Cases 3 and 4 likewise invert 4 Pi s
            // and 2s.
            L.smax = 0.5f * pat.Thmax / pat.Total_Dtt1;
            L.xmin = pat.Thmin;
            L.xmax = pat.Thmax;
            L.vprime = 4.0f * Pi * vol * step / pat.Total_Dtt1;
            break;
        case 3:
            L.smax = pat.Thmax / (4.0f * Pi);
            L.xmin = pat.Thmin;
            L.xmax = pat.Thmax;
            break;
        case 4:
            L.smax = 0.5f * pat.Thmax;
            L.xmin = pat.Thmin;
            L.xmax = pat.Thmax;
            break;
        default:
            break;
    }

    // User limit.
    if (dlim > 0.001f) {
        listing("(a,f14.6,a)", " => Reading of reflections limited by user to d > ", dlim, " Angtroms");
        if (pat.Uni == 0) {
            // Translates the d-limit to the abscissa of the first wavelength: l1 = 1.5 and dlim =
            // 1.5 give 2 * asin(0.5) = 60 degrees. The smaller of the two bounds wins.
            L.xmax = std::min(L.xmax, 2.0f * odx::Asin_Deg_sp(l1 / (2.0f * dlim)));
            listing("(a,f14.6,a)", "                                2Theta(max) = ", L.xmax, " degrees ");
        } else if (pat.Uni == 1) {
            // Time of flight grows with d, so a smallest d raises the lower bound; for energy,
            // below, it lowers the upper one.
            L.xmin = std::max(L.xmin, dlim * pat.Total_Dtt1);
            listing("(a,f14.6,a)", "                                T.O.F.(min) = ", L.xmin, " micro-seconds ");
        } else if (pat.Uni == 2) {
            L.xmax = std::min(L.xmax, pat.Total_Dtt1 / dlim);
            listing("(a,f14.6,a)", "                                Energy(max) = ", L.xmax, " KeV ");
        }
    }
    return L;
}

// The header of a reflections file: the title (with the ATZ of the phase), and the number
// and values of the propagation vectors; false when their number differs from the phase's.
bool read_hkl_header(Phase_Record& ph, int irf, int ajbt, int nvk) {
    std::string line;
    rt::read_record(Hkl_Unit, line);
    rt::read_record(Hkl_Unit, line);
    // When the second record starts with '!', a third is read in its place. The ATZ search below
    // looks only at the record read last.
    if (!line.empty() && line[0] == '!') rt::read_record(Hkl_Unit, line);  // an empty line has no line[0] to read
    if (line.size() > 132) line.resize(132);
    if (const auto at = line.find("ATZ:"); at != std::string::npos) {
        float atz = 0.0f;
        // The number starts after the four characters of the tag. If it cannot be read, the phase
        // keeps the ATZ it had.
        if (rt::read_list_from(std::string_view(line).substr(at + 4), atz).ok()) ph.ATZ = atz;
    }
    // Files with Irf 1 and Jbt of magnitude 1 or 10 carry one extra line before the vectors and
    // one before the records. Leaving either unread would shift all later reads by a line.
    const bool skip_lines = irf == 1 && (ajbt == 1 || ajbt == 10);
    if (nvk != 0) {
        std::string count_line;
        rt::read_record(Hkl_Unit, count_line);
        int nk = 0;
        std::string padded = count_line;
        // The count sits in columns 32 to 34; padding a short line to 34 characters gives the
        // fixed format all the columns it reads.
        if (padded.size() < 34) padded.resize(34, ' ');
        rt::read_from(padded, "(31x,i3)", nk);
        if (nk != nvk) {
            // The line last read: the count itself.
            if (count_line.size() > 132) count_line.resize(132);
            Write_Message(" => Header: " + count_line);
            Stop_Warning(" Wrong number of k-vectors!! ", 1);
            rt::close(Hkl_Unit);
            return false;
        }
        if (skip_lines) rt::read_record(Hkl_Unit, line);
        for (int j = 0; j < nvk; ++j) {
            int num = 0;
            float kx = 0, ky = 0, kz = 0;
            rt::read_list(Hkl_Unit, num, kx, ky, kz);
            const odx::Vec3& k = ph.Propagation_Vectors[static_cast<std::size_t>(j)].Value;
            // A mismatch only warns. The phase's own vectors are used for the indices later, not
            // the ones in the file.
            if (std::fabs(kx - k[0]) >= 1.0e-4f || std::fabs(ky - k[1]) >= 1.0e-4f || std::fabs(kz - k[2]) >= 1.0e-4f)
                Write_Message_Value(" Warning! difference between read and supplied K-vectors:", num, 0.0f, 1);
        }
    }
    if (skip_lines) rt::read_record(Hkl_Unit, line);
    return true;
}

}  // namespace

void Generate_Reflections(int pattern, int maxreflx, int phase) {
    const int p = pattern - 1, m = phase - 1;
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const auto& slot = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    auto par = [&](int s) { return slot[static_cast<std::size_t>(s - 1)]; };
    const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(p)];
    const int irf = pp.Irf, jbt = ph.Jbt, ajbt = std::abs(jbt);
    // An Nvk above the vectors the phase holds would read the header's vectors and a record's
    // vector v past the end of the phase's list.
    const int nvk = std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size()));

    // 1. Set-up.
    const float vol = ph.Cell.volume;
    const int npts = obs.NPTS;
    float step = pat.Step;
    // Mean spacing of the measured points: 101 points from 10 to 20 give 0.1. Otherwise the
    // nominal step of the pattern is used.
    if (npts > 1 && TXV.allocated) step = (TXV(npts - 1, p) - TXV(0, p)) / static_cast<float>(npts - 1);  // one point would divide by zero; an unallocated TXV has nothing to read
    const float l1 = pat.Lambda1, l2 = pat.Lambda2;
    const float z0 = pat.Global_Parameters[Global_Zero - 1] + Resolution_Records[static_cast<std::size_t>(p)].Zero_i;
    const float dlim = Dmin_Limit(phase, pattern);
    int special_before = 0;
    // Counts the special reflections of the preceding phases in this pattern, which come first in
    // the parameter numbering used for ICOD.
    for (int i = 0; i < m; ++i) special_before += Phase_Records[static_cast<std::size_t>(i)].Pattern[p].Nsp_Ref;

    // 2. Limits, and 3. the user's limit.
    const Hkl_Limits L = hkl_limits(pat, ajbt, par(Slot_U), par(Slot_V), par(Slot_W), vol, step, dlim);
    const float smax = L.smax, xmin = L.xmin, xmax = L.xmax, vprime = L.vprime;

    // 4. Block of the phase.
    const int offset = Reflection_Block_Offset(pattern, phase);
    // n is the index of the next free entry, counted over the whole pattern, so n - offset is the
    // number this phase has added.
    int n = offset;
    listing("(/,a,a5,a)", " => Given Laue symmetry ", odx::ftext::pad(ph.Space_Group.Laue, 5), " Indices are read from file");

    // 5. Opening.
    const std::string name = odx::ftext::adjustl(pp.Hkl_File_Name);
    // Without a name in the phase record, Open_Run_File chooses and opens the file and reports
    // failure through the engine's error flag. With a name, the unit is closed first in case an
    // earlier file still holds it.
    if (name.empty()) {
        Open_Run_File(6, pattern, phase);
        if (Engine_Error_Flag) {
            Stop_Warning(Engine_Error_Text, 1);
            return;
        }
    } else {
        if (rt::is_open(Hkl_Unit)) rt::close(Hkl_Unit);
        if (!rt::open_read(Hkl_Unit, name).ok()) {
            Stop_Warning(" => Error opening the file " + name, 1);
            return;
        }
        listing("(a,a)", " => Reflections file name: ", name);
    }

    // 6. Header.
    if (!read_hkl_header(ph, irf, ajbt, nvk)) return;

    // 7. Records.
    const bool two_lambda = !(std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1.0e-6f);
    const float ratio[2] = {1.0f, pat.Ratio};
    for (;;) {
        int h = 0, k = 0, l = 0, v = 0, mult = 0;
        float f = 0.0f, r1 = 0.0f, r2 = 0.0f, e = 0.0f;
        rt::IoResult rd;
        // The columns after the indices depend on irf, and v is present only when the phase has
        // propagation vectors. Where it is absent v stays 0, which marks a reflection without a
        // vector.
        if (irf == 1 && ph.Sol == 1)
            rd = nvk ? rt::read_list(Hkl_Unit, h, k, l, v, mult, e) : rt::read_list(Hkl_Unit, h, k, l, mult, e);
        else if (irf == 2)
            rd = nvk ? rt::read_list(Hkl_Unit, h, k, l, v, mult, f) : rt::read_list(Hkl_Unit, h, k, l, mult, f);
        else if (irf == 3)
            rd = nvk ? rt::read_list(Hkl_Unit, h, k, l, v, mult, r1, r2) : rt::read_list(Hkl_Unit, h, k, l, mult, r1, r2);
        else
            rd = nvk ? rt::read_list(Hkl_Unit, h, k, l, v, mult) : rt::read_list(Hkl_Unit, h, k, l, mult);
        if (rd.end_of_file()) break;
        if (!rd.ok()) {
            // A record that is not numbers ends the run with the reader's message.
            Stop_Warning(" => Error reading the reflections file: " + rd.message, 1);
            rt::close(Hkl_Unit);
            return;
        }
        odx::Vec3 hr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        // A satellite is the integer reflection plus its vector: (1, 0, 0) with v = 1 and a vector
        // (0, 0, 0.5) becomes (1, 0, 0.5). A v outside 1 to nvk adds nothing.
        if (v >= 1 && v <= nvk)
            for (int j = 0; j < 3; ++j) hr[j] += ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value[j];
        const float s = odx::Real_Sin_Theta_Over_Lambda(hr, ph.Cell);
        if (s > smax) continue;
        // Keeps room for both wavelengths of the record: with maxreflx = 100, n = 98 still fits as
        // entries 98 and 99. Reflections beyond smax were dropped above and do not count towards
        // the limit.
        if (n > maxreflx - 2) {
            listing("(1x,i4,a)", maxreflx, "  Too many reflections");
            Write_Message_Value(" Too many reflections", maxreflx, 0.0f, 1);
            Write_Message_Value(" For pattern number: ", pattern, 0.0f, 1);
            Stop_Warning(" Too many reflections ", 1);
            rt::close(Hkl_Unit);
            return;
        }
        for (int iw = 1; iw <= (two_lambda ? 2 : 1); ++iw) {
            Entry_Position pos;
            if (!Entry_Position_Of(pattern, phase, iw, n, hr, s, pos)) continue;
            const float x = pos.x + pos.e + (pos.zero_in_x ? 0.0f : z0);
            // Tested for each component, so one wavelength of a record can be kept and the other
            // dropped.
            if (x > xmax || x < xmin) continue;
            // Has to precede Fill_Entry_Widths, which compares the full position with 90 degrees
            // for profile 11.
            pos.position = x;
            const int i = n;
            ++n;
            IREFS(i, p) = Pack_Reflection_Code(h, k, l, iw, phase);
            MLT(i, p) = mult;
            // Also needed before Fill_Entry_Widths, whose size model asks whether this is
            // non-zero.
            IHKL(i, p) = v;
            for (int j = 1; j <= pp.Nsp_Ref; ++j) {
                const Special_Reflection_Entry* sr = Special_Reflection_List(pattern, phase, j);
                if (!sr) break;
                if (sr->h == h && sr->k == k && sr->l == l && sr->nvk == v) {
                    SPEC_REF(i, p) = static_cast<char>(-1);
                    // Five parameter numbers belong to each special reflection. With two in
                    // earlier phases and j = 3, the first number is the base plus 10 + 10 + 1 =
                    // 21.
                    ICOD(i, p) = Special_Param_Base(ph) + 5 * special_before + 5 * (j - 1) + 1;
                }
            }
            const float lp = Fill_Entry_Widths(pattern, phase, iw, i, hr, s, pos);
            REFS(i, 1, p) = pos.x;
            // The layer factor enters the stored product only; lp itself stays without it for the
            // divisions below.
            REFS(i, 2, p) = Layer_Factor(hr, ph.Layer_Axis, ph.Layer_Order()) * lp;
            REFS(i, 3, p) = pos.u4;  // sin^2(theta) for 2theta, d otherwise (the cycles keep d)

            // Stored intensities.
            if (ajbt == 2 || ajbt == 3) {
                if (jbt == -3 || (jbt == -2 && irf == 2)) FF(i, p) = f * f;
                // The orientation routines take sin^2(theta) here as in the cycles.
                float one = 1.0f;
                const float s2 = s * s;
                if (pat.Uni == 0 &&
                    !Correction_Factor(pattern, iw, i, phase, Orientation_Kind::Constant_Wavelength, 4 * s2, s2, hr,
                                       pos.u4, one))
                    return;
                if ((pat.Uni == 1 || pat.Uni == 2) &&
                    !Correction_Factor(pattern, iw, i, phase,
                                       pat.Uni == 1 ? Orientation_Kind::Time_Of_Flight
                                                    : Orientation_Kind::Energy_Dispersive,
                                       4 * s2, s2, hr, pos.u4, one))
                    return;
                if (irf == 3) {
                    ASFA(i, p) = r1;
                    BSFA(i, p) = r2;
                }
            } else {
                // Replaces the product stored above: here f from the file takes the place of the
                // layer factor.
                if (irf == 2) REFS(i, 2, p) = f * lp;
                if (irf == 3) {
                    ASFA(i, p) = r1;
                    BSFA(i, p) = r2;
                }
            }
            // Written after the position was computed, so Entry_Hkl_Shift sees this value from the
            // next entry on, as that of the entry stored last.
            if (ph.Sol == 1 && irf == 1) FHASEN(i, p) = e;
            // A correction of 0 (a texture that nulls the peak) divides by 1: dividing by it
            // would start the peak with an infinite |F|^2, which every later cycle carries.
            const float corr = CORR.allocated && CORR(i, p) != 0.0f ? CORR(i, p) : 1.0f;
            // Turns an intensity from the file into a starting |F|^2. With f = 600, mult = 6, lp =
            // 5 and corr = 1 it is 20 for the first wavelength, and 10 for the second at a ratio
            // of 0.5. For Jbt 2, below, the scale is divided out as well.
            if (jbt == 3) FF(i, p) = f * ratio[iw - 1] / (static_cast<float>(mult) * lp * corr);
            if (jbt == 2 && irf == 2)
                FF(i, p) = f * ratio[iw - 1] / (static_cast<float>(mult) * lp * par(Slot_Scale) * corr);
            // A pattern without points (or without its arrays) has no count to start from:
            // the point would be read outside the arrays.
            if (ajbt == 2 && irf == 1 && npts > 0 && Y.allocated && BK.allocated) {
                // Without a constant step the point is looked up in the stored abscissae; with one
                // it follows from Thmin and Step. Points count from 1.
                int pt = obs.Constant_Step == 0 ? odx::Point_Of_Abscissa(TXV.column(p), npts, x)
                                                : odx::Point_Of_Abscissa(x, pat.Thmin, pat.Step, npts);
                // A position past the last point (2theta' may exceed Thmax) or none would read y and
                // b past the ends of the pattern: the nearest end is taken.
                pt = std::clamp(pt, 1, npts);
                // When no case below applies this stays 0, and the lower bound of 1 in the
                // quotient makes it neutral.
                float est = 0.0f;
                const int npr = pp.Npr;
                if (pat.Uni == 0 && npr != 7) est = pos.cost * vprime * pos.u4;
                else if (pat.Uni == 1) est = vprime / std::pow(pos.d, 4.0f);
                else if (pat.Uni == 2 && npr != 7) est = vprime / (pos.d * pos.d);
                // Net height times width stands for the peak area. With 150 counts over a
                // background of 50, a width of 0.2 and est below 1 it is 20, and mult = 4, lp = 5
                // and scale 1 give 1. The floor of 0.001 keeps a point level with the background
                // from starting at zero.
                FF(i, p) = std::max(0.001f, std::fabs(Y(pt - 1, p) - BK(pt - 1, p)) * REFS(i, 0, p) /
                                                std::max(1.0f, est)) *
                           ratio[iw - 1] / (static_cast<float>(mult) * lp * par(Slot_Scale));
            }
        }
    }

    // 8. End of file.
    NREFL[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)] = n - offset;
    listing("(/,a,i5,a,i3,a,i3)", " => The Number of Reflections read for phase ",
            phase, " and pattern# ", pattern, " is: ", n - offset);
    rt::close(Hkl_Unit);
    // Sorting waits until the block is complete, because the loop addresses entries by the index
    // they had when read.
    Sort_Reflections_By_Position(pattern, maxreflx, phase);
}

}  // namespace korvane
