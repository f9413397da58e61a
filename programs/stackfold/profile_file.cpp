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
    // The average periodic cell and the background patterns' reflections would be phases
    // of their own; without them the file holds one phase without reflections.
    const int phases = 1;
    std::array<int, 16> nref{};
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
    std::vector<int> counts;
    for (int p = 0; p < phases; ++p) counts.push_back(nref[std::size_t(p)]);
    for (int p = 0; p < phases; ++p) counts.push_back(0);
    counts.push_back(n_excluded);
    rt::write(unit, "(17i6)", counts);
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
}

}  // namespace stackfold
