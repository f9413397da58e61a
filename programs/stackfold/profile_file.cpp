// The profile file of a refinement for the plotting program: observed, calculated,
// difference and background curves and the tick marks of the phases.
#include <cmath>

#include "cell/cell_type.h"
#include "math/degree_trigonometry.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "stackfold/stackfold_run.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"

namespace stackfold {

namespace {

// Sum of the stacking vectors along a closed period of layers (entry n + 1 repeats entry
// 1) and the cell it spans with the layer's a and b: the average periodic cell.
void average_cell_of_sequence(int n, const std::array<int, 32>& sequence) {
    // The sum runs over n transitions, and the last one reads entry n + 1 at index n, so n may not
    // exceed 31. The vector components are fractions of a, b and c. The results go into the shared
    // average_c_vector, average_cell_lengths and average_cell_angles, which
    // average_cell_reflections reads right afterwards.
    const Engine_Model_Type& e = Engine_Model;
    std::array<float, 3> v{};
    for (int m = 0; m < n; ++m) {
        const int from = sequence[std::size_t(m)], to = sequence[std::size_t(m + 1)];
        // Layer numbers count from 1. A pair with a number outside 1 to max_layer_types adds
        // nothing to the sum, and the test keeps both table indices in bounds.
        if (from < 1 || to < 1 || from > max_layer_types || to > max_layer_types) continue;
        const auto& r = e.stacking_vector[std::size_t(from - 1)][std::size_t(to - 1)];
        for (int c = 0; c < 3; ++c) v[std::size_t(c)] = float(v[std::size_t(c)] + r[std::size_t(c)]);
    }
    average_c_vector = v;
    rt::write(6, "(a,f12.5,f12.5,f12.5)", " => The average c vector is ", v[0], v[1], v[2]);
    const double a = e.cell_a, b = e.cell_b, c = e.cell_c;
    const double K = a * b * std::cos(e.cell_gamma);  // no a-c or b-c metric terms in a layer
    // Ga, Gb and Gc are the metric tensor times v, that is, the dot products of the summed vector
    // with a, b and c. The length is the root of v times these: for v = (0, 0, 2) only Gc = 2 c^2
    // is left and cp = 2 c.
    const double Ga = a * a * v[0] + K * v[1], Gb = K * v[0] + b * b * v[1], Gc = c * c * v[2];
    const float cp = float(std::sqrt(v[0] * Ga + v[1] * Gb + v[2] * Gc));
    average_cell_lengths = {float(a), float(b), cp};
    // The dot product with b divided by both lengths is cos(alpha), the one with a is cos(beta);
    // for v = (0, 0, 2) both are 0 and the angles 90 degrees. Gamma is the layer's own, turned
    // from radians into degrees.
    average_cell_angles = {odx::Acos_Deg_sp(float(Gb / (b * cp))), odx::Acos_Deg_sp(float(Ga / (a * cp))),
                           float(e.cell_gamma * 180.0 / e.pi)};
}

// The average cell (when asked for) and its Bragg positions (when a cell and a group exist).
void average_cell_reflections() {
    const Stacking_Model_Type& s = Stacking_Model;
    const Engine_Model_Type& e = Engine_Model;
    if (calc_average_cell) {
        rt::write(6, "(a)", " => Calculating average cell ... ");
        average_cell_of_sequence(n_avercell_vectors, avercell_sequence);
        const auto& l = average_cell_lengths;
        const auto& g = average_cell_angles;
        odx::Define_Cell({l[0], l[1], l[2]}, {g[0], g[1], g[2]}, average_cell);
        rt::write(6, "(a)", " => The average cell is:");
        const auto& cl = average_cell.lengths;
        const auto& ca = average_cell.angles;
        rt::write(6, "(a,f12.5,a,f12.5,a,f12.5)", "    a=    ", cl[0], "    b=   ", cl[1], "   c=    ", cl[2]);
        rt::write(6, "(a,f12.5,a,f12.5,a,f12.5)", "    alpha=", ca[0], "    beta=", ca[1], "   gamma=", ca[2]);
    }
    // Emptied before the return below, so that a run without a cell or a group keeps no positions
    // of an earlier call and phase 1 counts zero reflections.
    average_reflections::bragg_positions.clear();
    average_reflections::bragg_hkl.clear();
    if (!((calc_average_cell || average_cell_given) && space_group_given)) return;
    rt::write(6, "(a)", " => Writting Bragg positions ... ");
    const double deg = e.pi / 180.0;
    // The limit of sin(theta)/lambda lies 2 degrees of 2theta beyond the end of the pattern: an
    // end at 120 with lambda 1.5 gives sin(61)/1.5 = 0.583. A zero wavelength gives an infinite
    // limit, which the next test stops.
    const float smax = float(std::sin((pattern_th2_max + 2.0) / 2.0 * deg) / e.lambda1);
    if (!std::isfinite(smax) || !(smax > 0.0f)) return;
    // The estimate counts general reflections; a small cell has mostly special ones, so the
    // room grows until the list is not full.
    int room = std::max(odx::Estimate_Reflection_Count(smax, average_cell.volume, std::nullopt, space_group.Multip), 16);
    std::vector<odx::Reflection_Type> list;
    int n = 0;
    for (;;) {
        list.assign(static_cast<std::size_t>(room), odx::Reflection_Type{});
        odx::Unique_Reflections(average_cell, space_group, true, 0.0f, smax, "s", n, list);
        // When n reaches room the list may have been cut short, so the search is repeated with
        // twice the room until a place stays free. Growth ends at 4194304 entries.
        if (n < room || room >= (1 << 22)) break;
        room *= 2;
    }
    for (int j = 0; j < n; ++j) {
        const auto& r = list[std::size_t(j)];
        // S is sin(theta)/lambda, so 2theta is twice the arcsine of lambda S. The zero shift is
        // included here, and the writer prints these positions as they stand.
        average_reflections::bragg_positions.push_back(float(s.zero_shift + 2.0 * odx::Asin_Deg_dp(e.lambda1 * r.S)));
        average_reflections::bragg_hkl.push_back({r.Hkl[0], r.Hkl[1], r.Hkl[2]});
    }
}

}  // namespace

// The same steps for a given period; stores the lengths and angles only.
void Average_Cell_From_Sequence(int n, const std::array<int, 32>& sequence, bool& ok) {
    // 31 is the largest n whose entry n + 1 still lies inside the 32-element array.
    average_cell_of_sequence(std::clamp(n, 0, 31), sequence);
    ok = true;
}

void Write_Profile_File(const odx::Diffraction_Pattern& pattern, int unit) {
    const Stacking_Model_Type& s = Stacking_Model;
    const Engine_Model_Type& e = Engine_Model;
    const std::string tab(1, '\t');
    const int npts = pattern.npts;
    // A curve that is empty or shorter than the pattern reads as 0, so a pattern without
    // calculated values or background still gives complete rows.
    auto at = [](const std::vector<float>& v, int j) { return v.size() > std::size_t(j) ? v[std::size_t(j)] : 0.0f; };
    // Phase 1 is the average periodic cell; every background pattern with a reflection
    // file adds a phase.
    average_cell_reflections();
    int phases = 1;
    std::array<int, 16> nref{};
    nref[0] = int(average_reflections::bragg_positions.size());
    std::array<int, 16> pattern_of{};
    if (s.bgr_from_patterns) {
        for (int k = 0; k < s.n_bgr_patterns; ++k) {
            std::string h = s.bgr_hkl_file[std::size_t(k)];
            while (!h.empty() && h.back() == ' ') h.pop_back();
            // Patterns with a blank file name get no phase, so phase and pattern indices drift
            // apart: with files for patterns 0 and 2 only, phase index 1 is pattern 0 and index 2
            // is pattern 2. pattern_of keeps that link for the tick marks.
            if (h.empty() || phases == 16) continue;
            nref[std::size_t(phases)] = bgr_reflection_count[std::size_t(k)];
            pattern_of[std::size_t(phases)] = k;
            ++phases;
        }
    }
    float M = 0.0f, ymin = 0.0f;
    for (int j = 0; j < npts; ++j) {
        M = std::max({M, at(pattern.y, j), at(pattern.ycalc, j)});
        ymin = j == 0 ? at(pattern.y, j) : std::min(ymin, at(pattern.y, j));
    }
    // H brings the largest intensity below a million so that it fits an eight-character column. M
    // = 2500000 gives H = 0.1 and f = 250000, written without decimals; f = 4500 keeps H = 1 and
    // two decimals.
    double H = 1.0;
    while (M * H >= 1000000.0) H *= 0.1;
    const double f = M * H;
    const char* format = f < 100.0      ? "(f12.4,4(a,f8.4))"
                         : f < 1000.0   ? "(f12.4,4(a,f8.3))"
                         : f < 10000.0  ? "(f12.4,4(a,f8.2))"
                         : f < 100000.0 ? "(f12.4,4(a,f8.1))"
                                        : "(f12.4,4(a,f8.0))";
    const bool streaks = input_flags[13];
    std::string title = odx::ftext::trimmed(s.title);
    if (odx::ftext::adjustl(title).empty()) title = odx::ftext::trimmed(pattern.title);
    if (odx::ftext::adjustl(title).empty()) title.clear();
    if (title.empty()) title = streaks ? "Title: Streak (Q-scan) Refinement" : "Title: Powder-Pattern Refinement";
    rt::write(unit, "(a)", title);
    rt::write(unit, "(i3,i7,5f12.5,i5)", phases, npts, e.lambda1, e.lambda2, 0.0, 0.0, 0.0, 0);
    // The counts are the reflections of each phase, as many zeros, and the number of excluded
    // regions. Eight phases just fill the 17 fields; ten phases need a line of 16 and a second one
    // of 2 + 2 + 1.
    if (phases <= 8) {
        std::vector<int> counts;
        for (int p = 0; p < phases; ++p) counts.push_back(nref[std::size_t(p)]);
        for (int p = 0; p < phases; ++p) counts.push_back(0);
        counts.push_back(n_excluded);
        rt::write(unit, "(17i6)", counts);
    } else {
        std::vector<int> first, second;
        for (int p = 0; p < 8; ++p) first.push_back(nref[std::size_t(p)]);
        for (int p = 0; p < 8; ++p) first.push_back(0);
        for (int p = 8; p < phases; ++p) second.push_back(nref[std::size_t(p)]);
        for (int p = 8; p < phases; ++p) second.push_back(0);
        second.push_back(n_excluded);
        rt::write(unit, "(16i6)", first);
        rt::write(unit, "(17i6)", second);
    }
    for (int k = 0; k < n_excluded; ++k) rt::write(unit, "(2f14.5)", excl_low[std::size_t(k)], excl_high[std::size_t(k)]);
    if (streaks) {
        rt::write(unit, "(15a)", " r.l.u.", tab, "Log(Yobs)", tab, "Log(Ycal)", tab, "Log(Yobs)-Log(Ycal)", tab, "Backg", tab, "Posr",
                  tab, "(hkl)", tab, "K");
    } else {
        rt::write(unit, "(15a)", " 2Theta", tab, "Yobs", tab, "Ycal", tab, "Yobs-Ycal", tab, "Backg", tab, "Posr", tab, "(hkl)",
                  tab, "K");
    }
    for (int j = 0; j < npts; ++j) {
        const float x = at(pattern.x, j), y = at(pattern.y, j), yc = at(pattern.ycalc, j);
        bool excluded = false;
        for (int k = 0; k < n_excluded; ++k) excluded = excluded || (excl_low[std::size_t(k)] <= x && x <= excl_high[std::size_t(k)]);
        // The difference curve is lowered by a quarter of the maximum to lie under the pattern:
        // with f = 1000, 600 observed and 580 calculated give 20 - 250 = -230. Points in an
        // excluded region stay on that base line at -250.
        const double d = excluded ? -f / 4.0 : H * (double(y) - yc) - f / 4.0;
        rt::write(unit, format, x, tab, H * y, tab, H * yc, tab, d, tab, H * at(pattern.background, j) - H * ymin / 4.0);
    }
    // Spacing between the tick rows of successive phases: f = 1000 gives D = 62, so phase index 2
    // has its ticks at -124, while the average cell has them at 0.
    const int D = int(f / 16.0);
    // One tab and the eight characters of a curve column. Four of these leave the curve columns of
    // a tick row empty, so that the tick height falls under Posr.
    const std::string blanks = tab + std::string(8, ' ');
    for (std::size_t j = 0; j < average_reflections::bragg_positions.size(); ++j) {
        const auto& hkl = average_reflections::bragg_hkl[j];
        rt::write(unit, "(f12.4,9a,i8,a,3i3,a,2i3)", average_reflections::bragg_positions[j], blanks, blanks, blanks, blanks, tab, "", "", "", "", 0,
                  tab + "(", hkl[0], hkl[1], hkl[2], ")" + tab, 0, 1);
    }
    for (int p = 1; p < phases; ++p) {
        const int k = pattern_of[std::size_t(p)];
        for (int r = 0; r < nref[std::size_t(p)]; ++r) {
            const auto& hkl = bgr_reflection_hkl[std::size_t(k)][std::size_t(r)];
            // The zero shift is added while writing, unlike for phase 1, whose positions already
            // contain it.
            rt::write(unit, "(f12.4,9a,i8,a,3i3,a,2i3)", s.zero_shift + bgr_reflection_position[std::size_t(k)][std::size_t(r)],
                      blanks, blanks, blanks, blanks, tab, "", "", "", "", -(p) * D, tab + "(", hkl[0], hkl[1], hkl[2], ")" + tab, 0, 1);
        }
    }
}

}  // namespace stackfold
