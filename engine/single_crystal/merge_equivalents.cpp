/*
 * Averages repeated or equivalent reflections of one phase and reports how well they agree, with
 * two entry points that share the same two steps. Each entry point fills a list of
 * Merge_Reflection, sorts it by Stl and has it split into groups. The sort must come first,
 * because the grouping looks for partners only among neighbours in Stl. One entry point reads its
 * list from a text file, groups by space-group symmetry and rewrites that file. The other takes
 * its list from the reflection arrays, groups by equal calculated value and writes a new intensity
 * file. Both leave a ".mrg" report.
 */
#include "single_crystal/merge_equivalents.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "cell/cell_type.h"
#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "math/index_sort.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "single_crystal/sx_intensities.h"
#include "spacegroups/spacegroup_listing.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int report_unit = 201;
constexpr int int_unit = 15;
constexpr int scratch_unit = 199;

// Output to a unit that is negative or not open is dropped silently, so callers can keep writing
// after a file failed to open.
template <class... A>
void put(int unit, const char* fmt, const A&... a) {
    if (unit >= 0 && rt::is_open(unit)) rt::write(unit, fmt, a...);
}

// The vectors flag matters only when magnetic is set. The headings stand over the columns that
// Merge_Sorted_Reflections prints, so a change to either layout needs the other.
void report_head(bool vectors, bool magnetic) {
    put(report_unit, "(a)", "    DETAILED TREATMENT OF REFLECTIONS");
    put(report_unit, "(a,/)", "    =================================");
    put(report_unit, "(a)",
        !magnetic ? "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
        : vectors ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
                  : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
}

void final_head(const char* header) {
    put(report_unit, "(/,a)", "  FINAL LIST OF UNIQUE REFLECTIONS");
    put(report_unit, "(a,/)", "  ================================");
    put(report_unit, "(a)", header);
}

// Equivalent counts the members of groups of two or more, not the groups. Five reflections in
// groups of 3, 1 and 1 give 3 independent and 3 equivalent.
void summary_lines(int n, const Merge_Summary& s) {
    put(report_unit, "(/,a,i6)", " => Number of reflections read               : ", n);
    put(report_unit, "(a,i6)", " => Number of valid independent   reflections: ", static_cast<int>(s.Groups.size()));
    put(report_unit, "(a,i6)", " => Number of equivalent          reflections: ", s.Equivalent);
    put(report_unit, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", s.R_Internal);
    put(report_unit, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", s.R_Weighted);
    put(report_unit, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ", s.Average_Sigma);
}

// The record carries no field names: get_reflection must read the same fields in the same order,
// and a new member of Merge_Reflection has to be added to both or the sort loses it.
void put_reflection(rt::RecordWriter& w, const Merge_Reflection& r) {
    w.put(r.h);
    w.put(r.k);
    w.put(r.l);
    w.put(r.Fobs);
    w.put(r.Sigma);
    w.put(r.Stl);
    w.put(r.Fcalc);
    w.put(r.Phase);
    w.put(r.Ivk);
    w.put(r.Cod);
    w.put(r.F2cal);
}

// False means the record held fewer bytes than the fields need; the caller then gives up the
// scratch file and sorts in memory.
bool get_reflection(rt::RecordReader& rd, Merge_Reflection& r) {
    rd.get(r.h);
    rd.get(r.k);
    rd.get(r.l);
    rd.get(r.Fobs);
    rd.get(r.Sigma);
    rd.get(r.Stl);
    rd.get(r.Fcalc);
    rd.get(r.Phase);
    rd.get(r.Ivk);
    rd.get(r.Cod);
    rd.get(r.F2cal);
    return !rd.overrun;
}

}  // namespace

// Sorts refl in place, ascending in Stl. The records are written to a scratch file in sorted order
// and read back.
void Order_By_Stl(std::vector<Merge_Reflection>& refl) {
    const int n = static_cast<int>(refl.size());
    // Index sort by sin(theta)/lambda (equal values in the order the sort leaves them).
    std::vector<float> stl(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) stl[static_cast<std::size_t>(i)] = refl[static_cast<std::size_t>(i)].Stl;
    std::vector<int> order(static_cast<std::size_t>(n));
    // order receives 0-based positions in refl, smallest Stl first.
    odx::SORT_Real(stl, n, order);
    std::vector<Merge_Reflection> sorted;
    sorted.reserve(refl.size());
    // through_file stays true only while every file step succeeds; the first failure skips the
    // remaining ones and leads to the copy in memory.
    bool through_file = rt::open_scratch(scratch_unit).ok();
    for (int i : order) {
        if (!through_file) break;
        rt::RecordWriter w;
        put_reflection(w, refl[static_cast<std::size_t>(i)]);
        through_file = rt::write_unformatted(scratch_unit, w).ok();
    }
    if (through_file) through_file = rt::rewind(scratch_unit).ok();
    for (int j = 0; through_file && j < n; ++j) {
        rt::RecordReader rd;
        Merge_Reflection r;
        through_file = rt::read_unformatted(scratch_unit, rd).ok() && get_reflection(rd, r);
        if (through_file) sorted.push_back(r);
    }
    // Closed after a failure too, so that the next call finds the unit free.
    if (rt::is_open(scratch_unit)) rt::close(scratch_unit);
    // A scratch file the system refuses: the same order, permuted in memory. The merge runs
    // in the end-of-run listings; stopping the run here would lose the files still to be
    // written after it.
    if (!through_file) {
        // A failure during reading may have left some records in sorted; without the clear they
        // would appear twice.
        sorted.clear();
        for (int i : order) sorted.push_back(refl[static_cast<std::size_t>(i)]);
    }
    refl.swap(sorted);
}

// Groups a list that must already ascend in Stl. Each reflection not yet taken heads a new group
// and collects later ones of the same Stl for which same() holds; the details go to unit as they
// are found. The list itself is not changed, and the Ini and Fin of a group are 1-based positions
// in it.
Merge_Summary Merge_Sorted_Reflections(std::vector<Merge_Reflection>& refl,
                                       const std::function<bool(const Merge_Reflection&, const Merge_Reflection&)>& same,
                                       int unit, bool vectors) {
    const int n = static_cast<int>(refl.size());
    auto at = [&](int pos) -> const Merge_Reflection& { return refl[static_cast<std::size_t>(pos - 1)]; };
    auto line = [&](int pos) {
        const Merge_Reflection& r = at(pos);
        if (vectors)
            put(unit, "(i5,3i4,i3,a,2f12.3,12x,f10.4)", pos, r.h, r.k, r.l, r.Ivk, std::string(18, ' '), r.Fobs, r.Sigma,
                r.Stl);
        else
            put(unit, "(i5,3i4,a,2f12.3,12x,f10.4)", pos, r.h, r.k, r.l, std::string(18, ' '), r.Fobs, r.Sigma, r.Stl);
    };
    Merge_Summary s;
    // owner[pos] is the position of the group's head, 0 while ungrouped; element 0 is unused. If 1
    // and 3 match but 2 does not, owner holds 1, 2, 1 for positions 1 to 3, and the first group
    // has Ini 1, Fin 3 and NEqv 2.
    std::vector<int> owner(static_cast<std::size_t>(n) + 1, 0);
    double sigma_total = 0.0;
    for (int p = 1; p <= n; ++p) {
        if (owner[static_cast<std::size_t>(p)] != 0) continue;
        Merge_Group g;
        owner[static_cast<std::size_t>(p)] = p;
        g.NEqv = 1;
        g.Ini = g.Fin = p;
        const auto inv2 = [](float sg) { return 1.0 / (static_cast<double>(sg) * sg); };
        double W = inv2(at(p).Sigma);
        line(p);
        for (int q = p + 1; q <= n; ++q) {
            // The distance is taken from the head p, not from the previous member, so a group
            // cannot drift along a dense list. Leaving the loop here is correct only because Stl
            // ascends.
            if (std::fabs(at(q).Stl - at(p).Stl) > 1.0e-5f) break;
            // Candidates are compared with the head alone. With a tolerance of 1e-4, values
            // 1.00000, 1.00008 and 1.00016 give a group of the first two, and the third starts its
            // own.
            if (!same(at(q), at(p))) continue;
            owner[static_cast<std::size_t>(q)] = p;
            ++g.NEqv;
            g.Fin = q;
            W += inv2(at(q).Sigma);
            line(q);
        }
        // The mean is weighted by 1/Sigma^2. Fobs 100 and 110 with Sigma 1 and 2 give W = 1.25,
        // weights 0.8 and 0.2, mean 102 and dev = 0.8*4 + 0.2*64 = 16.
        double mean = 0.0, dev = 0.0, asum = 0.0;
        // Ini to Fin can enclose reflections of other groups, hence the owner test.
        for (int j = g.Ini; j <= g.Fin; ++j)
            if (owner[static_cast<std::size_t>(j)] == g.Ini) mean += inv2(at(j).Sigma) / W * at(j).Fobs;
        for (int j = g.Ini; j <= g.Fin; ++j) {
            asum += at(j).Sigma;
            if (owner[static_cast<std::size_t>(j)] == g.Ini) dev += inv2(at(j).Sigma) / W * (mean - at(j).Fobs) * (mean - at(j).Fobs);
        }
        g.Fmean = static_cast<float>(mean);
        g.Smean = static_cast<float>(std::max(asum / std::max(1, g.Fin - g.Ini), std::sqrt(dev)));
        sigma_total += g.Smean;
        const Merge_Reflection& h = at(p);
        if (vectors)
            put(unit, "(a,3i4,i3,3i6,2f12.3,/)", "   =>", h.h, h.k, h.l, h.Ivk, g.NEqv, g.Ini, g.Fin, g.Fmean, g.Smean);
        else
            put(unit, "(a,3i4,3i6,2f12.3,/)", "   =>", h.h, h.k, h.l, g.NEqv, g.Ini, g.Fin, g.Fmean, g.Smean);
        s.Groups.push_back(g);
    }
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (const Merge_Group& g : s.Groups) {
        // A single reflection has no spread and would only dilute the R factors; it still counts
        // in Average_Sigma.
        if (g.NEqv < 2) continue;
        double inv = 0.0;
        for (int j = g.Ini; j <= g.Fin; ++j)
            if (owner[static_cast<std::size_t>(j)] == g.Ini) inv += 1.0 / (static_cast<double>(at(j).Sigma) * at(j).Sigma);
        // c scales the weights of a group to a sum of 1, so a group of precise measurements does
        // not outweigh the others in R_Weighted merely by its small sigmas.
        const double c = 1.0 / inv;
        for (int j = g.Ini; j <= g.Fin; ++j) {
            if (owner[static_cast<std::size_t>(j)] != g.Ini) continue;
            const double f = at(j).Fobs, v = static_cast<double>(at(j).Sigma) * at(j).Sigma;
            ++s.Equivalent;
            s1 += std::fabs(g.Fmean - f);
            s2 += f;
            s3 += c * (g.Fmean - f) * (g.Fmean - f) / v;
            s4 += c * f * f / v;
        }
    }
    // For 100 and 110 with mean 102, s1 = 2 + 8 and s2 = 210, so R_Internal is 4.76 %. The lower
    // limit of 1 on the divisors makes both R factors 0 when no group has two members.
    s.R_Internal = static_cast<float>(100.0 * s1 / std::max(1.0, s2));
    s.R_Weighted = static_cast<float>(100.0 * std::sqrt(s3 / std::max(1.0, s4)));
    s.Average_Sigma = s.Groups.empty() ? 0.0f : static_cast<float>(sigma_total / static_cast<double>(s.Groups.size()));  // no groups would divide by zero and print a NaN mean sigma
    return s;
}

// The unit must be connected to a named file on entry. That file is read, then replaced by the
// averaged list.
void Merge_Equivalent_Reflections(int unit, int phase) {
    const std::string name = rt::unit_file_name(unit);
    // The name has to be fetched before the close, as it is needed to open the file again for
    // reading and for writing.
    if (name.empty()) return;
    rt::close(unit);
    std::vector<Merge_Reflection> refl;
    if (rt::open_read(unit, name).ok()) {
        for (std::string rec; rt::read_record(unit, rec).ok();) {
            Merge_Reflection r;
            // 82 is the width of the layout below: 3 fields of 4 and 5 of 14.
            if (rec.size() > 82) rec.resize(82);
            if (!rt::read_from(rec, "(3i4,5f14.6)", r.h, r.k, r.l, r.Fcalc, r.Phase, r.Fobs, r.Sigma, r.Stl).ok())
                continue;  // a record out of layout takes no part
            refl.push_back(r);
        }
        rt::close(unit);
    }
    Order_By_Stl(refl);
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    // The function has no pattern argument: the first pattern decides whether h and -h count as
    // equivalent.
    const bool friedel = Pattern_Records[0].Job != 0;
    const std::string code(odx::ftext::trim_right(Control_File_Code));
    // Without a report the function ends here, before the list file is reopened for writing, so
    // its content stays as it was.
    if (!rt::open_write(report_unit, code + ".mrg", rt::Replace::at_close).ok()) return;
    put(report_unit, "(a,/)", " DATA REDUCTION FILE ");
    odx::Write_SpaceGroup_Info(ph.Space_Group, report_unit, true);
    odx::List_Cell(ph.Cell, report_unit);
    put(report_unit, "(a)", "");
    report_head(false, false);
    const Merge_Summary s = Merge_Sorted_Reflections(
        refl,
        [&](const Merge_Reflection& a, const Merge_Reflection& b) {
            return odx::Are_Equivalent_Reflections({a.h, a.k, a.l}, {b.h, b.k, b.l}, ph.Space_Group, friedel);
        },
        report_unit, false);
    final_head("   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
    (void)rt::open_write(unit, name, rt::Replace::at_close);
    // Only Fobs is averaged; the indices, Fcalc and Phase are those of the head. The rewritten
    // file has six columns in a layout different from the one read, and the averaged sigma goes to
    // the report alone.
    for (const Merge_Group& g : s.Groups) {
        const Merge_Reflection& h = refl[static_cast<std::size_t>(g.Ini - 1)];
        put(unit, "(3i4,2f14.8,f12.4)", h.h, h.k, h.l, g.Fmean, h.Fcalc, h.Phase);
        put(report_unit, "(3i4,5f14.8)", h.h, h.k, h.l, g.Fmean, g.Smean, h.Fcalc, h.Phase, h.Stl);
    }
    summary_lines(static_cast<int>(refl.size()), s);
    rt::close(report_unit);
}

// Merges the rows of one phase in one pattern and returns in rf the agreement, in percent, of the
// averaged with the calculated intensities.
void Merge_Magnetic_Intensities(int pattern, int phase, float& rf) {
    const int p = pattern - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const SX_Rows rows = SX_Phase_Rows(pattern, phase);
    std::vector<Merge_Reflection> refl;
    // Row numbers count from 1 and are walked from last to first; t is the array index.
    for (int j = rows.last; j >= rows.first && j >= 1; --j) {
        const int t = j - 1;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
        Merge_Reflection r;
        r.h = c.h;
        r.k = c.k;
        r.l = c.l;
        r.Fobs = FOBS(t, p);
        r.Sigma = SIGM(t, p);
        r.Stl = REFS(t, 3, p);
        r.Ivk = IHKL(t, p);
        r.Cod = ICOD(t, p);
        // 24 scale factors: a larger code would read past the slot table.
        const int slot = ScaleSlot[static_cast<std::size_t>(std::clamp(std::abs(r.Cod), 0, 24))];
        // Scaled and corrected, the calculated value can be compared directly with Fobs, as the RF
        // factor does.
        r.F2cal = FF(t, p) * Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)]
                                 .Value[static_cast<std::size_t>(slot - 1)] *
                  CORR(t, p);
        refl.push_back(r);
    }
    const bool vectors = ph.Nvk != 0;
    const std::string stem = std::string(odx::ftext::trim_right(Control_File_Code)) + "_" + std::to_string(phase) + "_" +
                             std::to_string(pattern);
    // The unit may still be connected to another file; it is needed below for the merged one.
    if (rt::is_open(int_unit)) rt::close(int_unit);
    // Set before the first possible return, so a report that cannot be opened leaves 0 and not an
    // old value.
    rf = 0.0f;
    Order_By_Stl(refl);
    if (!rt::open_write(report_unit, stem + ".mrg", rt::Replace::at_close).ok()) return;
    put(report_unit, "(a,/)", " DATA REDUCTION FILE ");
    put(report_unit, "(a)", "");
    report_head(vectors, true);
    // Here symmetry is not consulted: reflections at the same Stl with the same calculated
    // intensity are merged, whatever their indices, Ivk or Cod. The output lists those of the
    // head.
    const Merge_Summary s = Merge_Sorted_Reflections(
        refl, [](const Merge_Reflection& a, const Merge_Reflection& b) { return std::fabs(a.F2cal - b.F2cal) < 1.0e-4f; },
        report_unit, vectors);
    final_head(vectors ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3"
                       : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
    // If this file cannot be opened, the report and rf are still completed.
    const bool merged = rt::open_write(int_unit, stem + "_merged.int", rt::Replace::at_close).ok();
    const Intensity_File_Summary& info = Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)];
    // The data type of the phase's intensity file (a simulation run has the phase's own).
    const int itypd =
        Run_Flags.Cry == 4
            ? Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(p)].itypd
            : info.Itype;
    if (merged) {
        put(int_unit, "(a)", odx::ftext::trim_right(Run_Flags.Title));
        // The second line of the file states the format of its reflection rows, so its leading
        // fields must keep the widths used when the rows are written below.
        put(int_unit, "(a)", vectors ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
        if (info.Iub == 1) {
            put(int_unit, "(a)", "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
            put(int_unit, "(f8.4,2i8,2f10.5,i5)", info.Lambda, itypd, info.Ipow, Run_Flags.Polarp,
                Run_Flags.Polarm, 1);
            for (const auto& row : info.UB) put(int_unit, "(3f9.4)", row);
        } else {
            put(int_unit, "(a)", "!  Lambda  Itypdata  iPow ");
            put(int_unit, "(f8.4,2i8)", info.Lambda, itypd, info.Ipow);
        }
        if (vectors) {
            put(int_unit, "(i5)", ph.Nvk);
            for (int v = 1; v <= ph.Nvk && v <= static_cast<int>(ph.Propagation_Vectors.size()); ++v)
                put(int_unit, "(i5,3f10.5)", v, ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value);
        }
    }
    double t1 = 0.0, t2 = 0.0;
    for (const Merge_Group& g : s.Groups) {
        const Merge_Reflection& h = refl[static_cast<std::size_t>(g.Ini - 1)];
        // Each group counts once however many members it has, and also when it is too weak for the
        // merged file.
        t1 += std::fabs(g.Fmean - h.F2cal);
        t2 += g.Fmean;
        if (vectors) {
            // Indices with the propagation vector added: (1,0,0) with vector (0.5,0,0) gives 1.5,
            // 0, 0. An Ivk of 0 or beyond the list leaves the integer indices.
            odx::Vec3 hr{static_cast<float>(h.h), static_cast<float>(h.k), static_cast<float>(h.l)};
            if (h.Ivk >= 1 && h.Ivk <= static_cast<int>(ph.Propagation_Vectors.size()))
                for (int i = 0; i < 3; ++i) hr[i] += ph.Propagation_Vectors[static_cast<std::size_t>(h.Ivk - 1)].Value[i];
            put(report_unit, "(4i4,2f13.4,i3,2f10.4,3f8.2)", h.h, h.k, h.l, h.Ivk, g.Fmean, g.Smean, h.Cod, h.F2cal, h.Stl,
                hr);
            // Groups with a calculated intensity of 0.01 or less appear in the report but not in
            // the merged file.
            if (h.F2cal > 0.01f)
                put(int_unit, "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)", h.h, h.k, h.l, h.Ivk, g.Fmean, g.Smean, h.Cod, h.F2cal,
                    h.Stl, hr);
        } else {
            put(report_unit, "(3i4,2f13.4,i3,4f8.4)", h.h, h.k, h.l, g.Fmean, g.Smean, h.Cod, h.F2cal, h.Stl);
            if (h.F2cal > 0.01f)
                put(int_unit, "(3i4,2f13.4,i3,4f8.4)", h.h, h.k, h.l, g.Fmean, g.Smean, h.Cod, h.F2cal, h.Stl);
        }
    }
    // One group with Fmean 102 and F2cal 100 gives 100*2/102 = 1.96. The floor on t2 avoids a
    // division by zero for an empty list.
    rf = static_cast<float>(100.0 * t1 / std::max(t2, 1.0e-4));
    summary_lines(static_cast<int>(refl.size()), s);
    put(report_unit, "(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", rf);
    rt::close(report_unit);
}

}  // namespace korvane
