/*
 * Writes the tab-separated profile file of a pattern to a unit that must already be open. A head
 * of title, pattern line, counts, propagation vectors and excluded regions comes first, since its
 * counts tell a reader how many records follow. The body then has two layouts: all points followed
 * by all reflections, or points and reflections side by side on the same lines. Both layouts draw
 * their values from the same two local functions, which apply the common intensity scale and the
 * position shifts. The title line and the scale are separate functions so that other writers can
 * use them.
 */
#include "report/profile_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/reflection_lists.h"
#include "data/observed_data.h"
#include "profiles/profile_slots.h"
#include "report/final_state.h"
#include "report/lines_in_order.h"
#include "report/report_lines.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int unit = Profile_File_Unit;
const std::string tab(1, '\t');

}  // namespace

std::string Profile_Title_Line() {
    std::string title = Run_Flags.Title;
    // Drops a leading COMM and keeps what follows, the blank included; a title shorter than four
    // characters simply does not match.
    if (title.compare(0, 4, "COMM") == 0) title = title.size() > 4 ? title.substr(4) : std::string();
    title = ftext::fit(title, 150);
    // Cell, symbol and temperature come from the first phase and the first pattern, whichever
    // pattern is being written.
    const odx::Cell_Type& cell = Phase_Records[0].Cell;
    // The symbol is a field of 20 characters, blank-padded on the right.
    std::string symbol = ftext::fit(Phase_Records[0].Space_Group_Symbol, 20);
    symbol.resize(20, ' ');
    const std::string cell_part =
        rt::format("(A,3F10.5,3F10.4,A,A20,A,F8.2)", "  CELL: ", cell.lengths[0], cell.lengths[1], cell.lengths[2],
                   cell.angles[0], cell.angles[1], cell.angles[2], "   SPGR: ", symbol,
                   "   TEMP:  ", Observed_Patterns[0].Tsample);
    return ftext::cat({title, "  ", ftext::trim_right(cell_part)});
}

Profile_Intensity_Scale Profile_Scale(float ymax) {
    Profile_Intensity_Scale s;
    while (ymax * s.fac >= 1.0e6f) s.fac *= 0.1f;
    // For ymax 2.5e6 one pass of the loop gives fac 0.1, v about 250000, T 15625 and d 0. The
    // decimals leave room in eight characters for a minus sign: 2500 gets two, as in -2500.00.
    s.v = ymax * s.fac;
    s.T = static_cast<int>(s.v / 16.0f);
    s.d = s.v < 100.0f ? 4 : s.v < 1000.0f ? 3 : s.v < 1.0e4f ? 2 : s.v < 1.0e5f ? 1 : 0;
    return s;
}

void Write_Profile_File(int p, int nref, int nk, float bgmin, float ymax) {
    Pattern_Record& pr = Pattern_Records[p - 1];
    const auto& g = pr.Global_Parameters;
    const float zero = g[glb::Zero - 1], gp2 = g[glb::SyCos - 1], gp3 = g[glb::SySin - 1];
    const float res_zero = Resolution_Records[p - 1].Zero_i;
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    const int npts = Pattern_Points(p);
    const Profile_Intensity_Scale sc = Profile_Scale(ymax);

    // Layout: B only when the points can carry every reflection.
    if (pr.Prf == -3 && Pattern_Reflections_All_Slots(p) > npts) pr.Prf = 3;
    // Must be read after the switch above. That switch is stored in the pattern's record, so later
    // readers of Prf see 3 as well.
    const bool layout_b = pr.Prf == -3;

    rt::write_record(unit, Profile_Title_Line());
    if (pr.Uni == 0)
        rt::write(unit, "(I3,I7,5F12.5,I5)", nph, npts, pr.Lambda1, pr.Lambda2, zero, gp2, gp3, 0);
    else
        rt::write(unit, "(I3,I7,5F12.5,I5)", nph, npts, pr.Lambda1, pr.Lambda2, zero + res_zero, gp2, gp3, pr.Uni);

    // Reflection counts, propagation-vector counts and excluded regions.
    const char* count_format = layout_b ? "(100I5)" : "(100I6)";
    // Reflection counts of the phases from..to, then their propagation-vector counts, and the
    // number of excluded regions only on the last record.
    auto counts = [&](int from, int to, bool with_nex) {
        std::vector<int> c;
        for (int ph = from; ph <= to; ++ph) c.push_back(NREFL[ph - 1][p - 1]);
        for (int ph = from; ph <= to; ++ph) c.push_back(Phase_Records[ph - 1].Nvk);
        if (with_nex) c.push_back(pr.Nex);
        rt::write(unit, count_format, c);
    };
    // With 10 phases the first record holds 16 numbers and the second 2 + 2 + 1.
    if (nph > 8) {
        counts(1, 8, false);
        counts(9, nph, true);
    } else {
        counts(1, nph, true);
    }
    if (nk != 0)
        for (int ph = 1; ph <= nph; ++ph) {
            const Phase_Record& r = Phase_Records[ph - 1];
            // Nvk may be larger than the vector storage, so the smaller number bounds the loop.
            const int n = std::min<int>(r.Nvk, static_cast<int>(r.Propagation_Vectors.size()));
            for (int k = 0; k < n; ++k) {
                const auto& kv = r.Propagation_Vectors[k].Value;
                rt::write(unit, "(3F10.5)", kv[0], kv[1], kv[2]);
            }
        }
    for (int k = 0; k < std::min(pr.Nex, Max_Excluded_Regions); ++k)  // Nex past Max_Excluded_Regions would read past the region limits
        rt::write(unit, "(2F14.5)", pr.Excluded_Low[k], pr.Excluded_High[k]);

    const char* xlabel = pr.Uni == 0 ? " 2Theta" : pr.Uni == 1 ? " T.O.F." : pr.Uni == 2 ? " Energy" : nullptr;
    // Any other value of Uni has no label, and the column header is then left out altogether.
    if (xlabel != nullptr)
        rt::write_record(unit, ftext::cat({xlabel, tab, "Yobs", tab, "Ycal", tab, "Yobs-Ycal", tab, "Backg", tab,
                                           layout_b ? "Bragg\t" : "", "Posr", tab, "(hkl)", tab, "K"}));

    // One number of decimals serves the four intensity columns, chosen from the scaled maximum.
    const std::string fd = "F8." + std::to_string(sc.d);
    const std::string point_format = "(F12.4,4(A," + fd + "))";
    const std::string combined_format = "(F12.4,4(A," + fd + "),A,F12.4,A,I8,A,A,3I3,A,A,2I3)";
    const Background_Pattern bp = Pattern_Background(p);
    struct Point_Values {
        float x, o, c, dif, bg;
    };
    auto point = [&](int i) {
        Point_Values v;
        v.x = TXV(i - 1, p - 1);
        v.o = Y(i - 1, p - 1) * sc.fac;
        v.c = YC(i - 1, p - 1) * sc.fac;
        // The difference is lowered by a quarter of the scaled maximum: with ymax 8000, 500
        // observed and 480 calculated give 20 - 2000 = -1980. An excluded point is set to zero
        // before the shift, so it lies on the base line at -2000.
        float dif = (Y(i - 1, p - 1) - YC(i - 1, p - 1)) * sc.fac;
        if (In_Excluded_Region(p, v.x)) dif = 0.0f;
        v.dif = dif - sc.v / 4.0f;
        // The background is evaluated from bp here and lowered by a quarter of bgmin: 100 with
        // bgmin 80 is written as 80.
        v.bg = Background_At_Point(bp, i) * sc.fac - bgmin * sc.fac / 4.0f;
        return v;
    };
    struct Reflection_Values {
        float posr;
        int mark, h, k, l, type, vec;
    };
    auto reflection = [&](int j) {
        Reflection_Values v;
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(j - 1, p - 1));
        const float r = REFS(j - 1, 1, p - 1);
        const float dsp = REFS(j - 1, 3, p - 1);
        // Only the table lookup uses the clamped phase; the mark below is computed from the phase
        // as unpacked.
        const int ph = std::clamp(u.phase, 1, NPHT);  // a damaged code would read past the phase tables
        // The shift depends on the kind of pattern: for Uni 1 it grows with the square of dsp,
        // except that Npr 10 takes the stored position as it is, and for Uni 2 it goes with the
        // inverse square, so dsp must not be zero there.
        if (pr.Uni == 1) {
            v.posr = pr.Npr == 10 ? r : r + zero + res_zero + gp3 * dsp * dsp;
        } else if (pr.Uni == 2) {
            v.posr = layout_b ? r + zero + gp3 / (dsp * dsp) : r + gp3 / (dsp * dsp);
        } else {
            const auto& s = Phase_Pattern_Parameters[ph - 1][p - 1].Value;
            const float th2 = r / 57.2958f;
            // The phase's own cosine and sine shifts add to those of the pattern, as its zero does
            // below.
            const float cs = gp2 + s[slot::SyCos_ph - 1];
            const float sn = gp3 + s[slot::SySin_ph - 1];
            const float shift = pr.Job_Ilo ? cs * std::cos(th2) + sn * std::sin(th2)
                                           : cs * std::cos(th2 / 2.0f) + sn * std::sin(th2);
            v.posr = r + zero + s[slot::Zero_ph - 1] + shift;
        }
        // One row of marks per phase, going down: with T 500 phase 1 lies at 0 and phase 3 at
        // -1000.
        v.mark = sc.T - u.phase * sc.T;
        v.h = u.h;
        v.k = u.k;
        v.l = u.l;
        v.type = IHKL(j - 1, p - 1);
        v.vec = u.vector;
        return v;
    };

    if (!layout_b) {
        // The points' and reflections' records formatted on the threads, written in order;
        // each built field by field as point_format and (F12.4,4(A,A),A,I8,A,A,3I3,A,A,2I3)
        // write them.
        Write_Lines_In_Order(unit, npts, [&](int i, std::vector<std::string>& lines) {
            // These callbacks may run at the same time, so they only read the shared arrays and
            // append to their own list; anything added here must do the same.
            const Point_Values v = point(i);
            std::string& rec = lines.emplace_back();
            // Exactly one record: 12 characters of abscissa and four times a tab with 8
            // characters.
            rec.reserve(48);
            rt::append_f(rec, v.x, 12, 4);
            for (const float y : {v.o, v.c, v.dif, v.bg}) {
                rec += '\t';
                rt::append_f(rec, y, 8, sc.d);
            }
        });
        Write_Lines_In_Order(unit, nref, [&](int j, std::vector<std::string>& lines) {
            const Reflection_Values r = reflection(j);
            std::string& rec = lines.emplace_back();
            rec.reserve(72);
            rt::append_f(rec, r.posr, 12, 4);
            // Four blank fields stand in for the intensity columns, so the mark falls under Posr
            // and the indices under (hkl).
            for (int k = 0; k < 4; ++k) rec += "\t        ";
            rec += '\t';
            rt::append_i(rec, r.mark, 8);
            rec += "\t(";
            for (const int m : {r.h, r.k, r.l}) rt::append_i(rec, m, 3);
            rec += ")\t";
            rt::append_i(rec, r.type, 3);
            rt::append_i(rec, r.vec, 3);
        });
    } else {
        const int ncomb = std::min(npts, nref);
        for (int i = 1; i <= ncomb; ++i) {
            const Point_Values v = point(i);
            const Reflection_Values r = reflection(i);
            rt::write(unit, combined_format, v.x, tab, v.o, tab, v.c, tab, v.dif, tab, v.bg, tab, r.posr, tab, r.mark,
                      tab, "(", r.h, r.k, r.l, ")", tab, r.type, r.vec);
        }
        // Carries on at the first point without a reflection; a negative nref counts as none, so
        // the loop cannot start below point 1.
        for (int i = std::max(nref, 0) + 1; i <= npts; ++i) {
            const Point_Values v = point(i);
            rt::write(unit, point_format, v.x, tab, v.o, tab, v.c, tab, v.dif, tab, v.bg);
        }
    }
}

}  // namespace korvane
