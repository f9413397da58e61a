// The profile file of a refinement for the plotting program: observed, calculated,
// difference and background curves and the tick marks of the phases.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stackfold_run.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"

namespace stackfold {

void Write_Profile_File(const odx::Diffraction_Pattern& pattern, int unit) {
    const Stacking_Model_Type& s = Stacking_Model;
    const Engine_Model_Type& e = Engine_Model;
    const std::string tab(1, '\t');
    const int npts = pattern.npts;
    auto at = [](const std::vector<float>& v, int j) { return v.size() > std::size_t(j) ? v[std::size_t(j)] : 0.0f; };
    // Phase 1 is the average periodic cell (without reflections here); every background
    // pattern with a reflection file adds a phase.
    int phases = 1;
    std::array<int, 16> nref{};
    std::array<int, 16> pattern_of{};
    if (s.bgr_from_patterns) {
        for (int k = 0; k < s.n_bgr_patterns; ++k) {
            std::string h = s.bgr_hkl_file[std::size_t(k)];
            while (!h.empty() && h.back() == ' ') h.pop_back();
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
    double H = 1.0;
    while (M * H >= 1000000.0) H *= 0.1;
    const double f = M * H;
    const char* format = f < 100.0     ? "(f12.4,4(a,f8.4))"
                         : f < 1000.0  ? "(f12.4,4(a,f8.3))"
                         : f < 10000.0 ? "(f12.4,4(a,f8.2))"
                         : f < 100000.0 ? "(f12.4,4(a,f8.1))"
                                        : "(f12.4,4(a,f8.0))";
    auto trim = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        const auto p = t.find_first_not_of(' ');
        return p == std::string::npos ? std::string() : t.substr(p);
    };
    const bool streaks = input_flags[13];
    std::string title = trim(s.title);
    if (title.empty()) title = trim(pattern.title);
    if (title.empty()) title = streaks ? "Title: Streak (Q-scan) Refinement" : "Title: Powder-Pattern Refinement";
    rt::write(unit, "(a)", title);
    rt::write(unit, "(i3,i7,5f12.5,i5)", phases, npts, e.lambda1, e.lambda2, 0.0, 0.0, 0.0, 0);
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
        const double d = excluded ? -f / 4.0 : H * (double(y) - yc) - f / 4.0;
        rt::write(unit, format, x, tab, H * y, tab, H * yc, tab, d, tab, H * at(pattern.background, j) - H * ymin / 4.0);
    }
    const int D = int(f / 16.0);
    const std::string blanks = tab + std::string(8, ' ');
    for (int p = 1; p < phases; ++p) {
        const int k = pattern_of[std::size_t(p)];
        for (int r = 0; r < nref[std::size_t(p)]; ++r) {
            const auto& hkl = bgr_reflection_hkl[std::size_t(k)][std::size_t(r)];
            rt::write(unit, "(f12.4,9a,i8,a,3i3,a,2i3)", s.zero_shift + bgr_reflection_position[std::size_t(k)][std::size_t(r)],
                      blanks, blanks, blanks, blanks, tab, "", "", "", "", -(p) * D, tab + "(", hkl[0], hkl[1], hkl[2], ")" + tab, 0, 1);
        }
    }
}

}  // namespace stackfold
