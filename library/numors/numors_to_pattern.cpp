#include "numors/numors_to_pattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/cubic_splines.h"
#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr float huge_real = std::numeric_limits<float>::max();  // 3.4028235E38

float count_at(const Powder_Numor_Type& r, int cell, int frame) {
    if (cell < 1 || frame < 1 || cell > r.counts.rows() || frame > r.counts.cols()) return 0.0f;
    return r.counts(cell - 1, frame - 1);
}

float frame_value(const Powder_Numor_Type& r, int row, int frame) {
    if (row < 1 || frame < 1 || row > r.frame_values.rows() || frame > r.frame_values.cols()) return 0.0f;
    return r.frame_values(row - 1, frame - 1);
}

float efficiency(const Detector_Calibration_Type& c, int cell, int detector) {
    if (cell < 1 || detector < 1 || cell > c.Efficiencies.rows() || detector > c.Efficiencies.cols()) return 1.0f;
    return c.Efficiencies(cell - 1, detector - 1);
}

bool cell_active(const Detector_Calibration_Type& c, int cell, int detector) {
    if (cell < 1 || detector < 1 || cell > c.Active.rows() || detector > c.Active.cols()) return false;
    return c.Active(cell - 1, detector - 1);
}

float position(const Detector_Calibration_Type& c, int detector) {
    if (detector < 1 || detector > static_cast<int>(c.Positions.size())) return 0.0f;
    return c.Positions[static_cast<std::size_t>(detector) - 1];
}

// A count divided by an efficiency. A dead cell (efficiency 0) keeps its
// count: the division would make the summed count infinite (0/0 NaN for an empty cell), a
// point that turns every sum of a fit of the pattern (weights, Rwp, Chi2) and its y range
// infinite or NaN.
float corrected(float count, float eff) { return eff != 0.0f ? count / eff : count; }

std::string run_title(const Powder_Numor_Type& r) {
    return ftext::fit(ftext::trimmed(r.title) + ", Instr: " + ftext::trimmed(r.instrument) +
                          ", Header:" + ftext::trimmed(r.header),
                      Pattern_Title_Length);
}

void y_extremes(Diffraction_Pattern& p) {
    p.ymin = huge_real;
    p.ymax = -huge_real;
    for (int i = 0; i < p.npts && i < static_cast<int>(p.y.size()); ++i) {
        p.ymin = std::min(p.ymin, p.y[static_cast<std::size_t>(i)]);
        p.ymax = std::max(p.ymax, p.y[static_cast<std::size_t>(i)]);
    }
}

std::vector<int> active_list(int n, const std::vector<bool>& active, int list_size) {
    std::vector<int> out;
    // a count above the numors or flags held would read past the numors or active
    const int top = std::min({n, list_size, static_cast<int>(active.size())});
    for (int i = 0; i < top; ++i)
        if (active[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

// The list checks shared by the merging procedures; false when they fail.
bool list_ok(int n, const std::vector<int>& act) {
    if (n < 1) {
        Set_Numor_Error(" Number of Numors in the List was zero!");
        return false;
    }
    if (act.empty()) {
        Set_Numor_Error(" Number of active Numors in the List was zero!");
        return false;
    }
    return true;
}

// One splined curve: points in increasing x, their second derivatives.
struct Curve {
    std::vector<float> x, y, y2;
    float lo = huge_real, hi = -huge_real;
    float weight = 1.0f;           // variance weight of a contribution
    std::vector<float> cell_weight;  // per point (LQA: by the located cell)
    void finish() {
        // Points in increasing angle, whichever way the scan ran: the spline evaluation's
        // bisection and Locate_In_Sorted take ascending abscissae, and on a scan run down in
        // 2-theta they would pick an end interval and extrapolate from it, not interpolate.
        std::vector<std::size_t> order(x.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
        auto permuted = [&](const std::vector<float>& v) {
            std::vector<float> out;
            if (v.empty()) return out;
            for (std::size_t i : order) out.push_back(v[i]);
            return out;
        };
        x = permuted(x);
        y = permuted(y);
        cell_weight = permuted(cell_weight);
        const int m = static_cast<int>(x.size());
        y2.assign(x.size(), 0.0f);
        for (float v : x) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (m >= 2) Spline_Second_Derivatives(x, y, m, y2);
    }
    float at(float v) const {
        if (x.size() == 1) return y[0];
        float out = 0.0f;
        Spline_Evaluate(x, y, y2, static_cast<int>(x.size()), v, out);
        return out;
    }
};

// Every grid point the mean of the curves that cover it; variance |sum w v| / c^2, and
// intensity 0 with variance 1 where no curve reaches.
void fill_grid(Diffraction_Pattern& p, float xmin, float step, const std::vector<Curve>& curves) {
    for (int i = 0; i < p.npts; ++i) {
        const float x = static_cast<float>(i) * step + xmin;
        float y = 0.0f, s = 0.0f;
        int c = 0;
        for (const Curve& cv : curves) {
            if (cv.x.empty() || x < cv.lo || x > cv.hi) continue;
            const float v = cv.at(x);
            float w = cv.weight;
            if (!cv.cell_weight.empty()) {
                const int j = Locate_In_Sorted(cv.x, static_cast<int>(cv.x.size()), x);
                w = cv.cell_weight[static_cast<std::size_t>(j)];
            }
            y += v;
            s += w * v;
            ++c;
        }
        const auto k = static_cast<std::size_t>(i);
        p.x[k] = x;
        if (c > 0) {
            p.y[k] = y / static_cast<float>(c);
            p.sigma[k] = std::fabs(s) / static_cast<float>(c * c);
        } else {
            p.y[k] = 0.0f;
            p.sigma[k] = 1.0f;
        }
        p.contributions[k] = c;
    }
}

void first_run_fields(Diffraction_Pattern& p, const Powder_Numor_Type& r, const char* instrument) {
    p.kind = "neutrons_cw";
    p.scattering_variable = "2theta";
    p.instrument_text = instrument;
    p.title = run_title(r);
    p.setting_temperature = r.conditions[0];
    p.sample_temperature = r.conditions[2];
    p.wavelengths[0] = r.wavelength;
}

}  // namespace

// ---------------------------------------------------------------- PWB, PWD

void Sum_Powder_Numors(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                       Powder_Numor_Type& sum, const Detector_Calibration_Type* calibration) {
    Init_Powder_Numor(sum);
    Reset_Numor_Error();
    if (n < 1) {
        Set_Numor_Error(" Number of Numors in the List was zero!");
        return;
    }
    const std::vector<int> act = active_list(n, active, static_cast<int>(numors.size()));
    if (act.empty()) return;
    const Powder_Numor_Type& first = numors[static_cast<std::size_t>(act[0])];
    for (int a : act)
        if (std::fabs(numors[static_cast<std::size_t>(a)].wavelength - first.wavelength) > 0.1f) {
            Set_Numor_Error("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
            return;
        }
    for (int a : act)
        if (std::fabs(numors[static_cast<std::size_t>(a)].scan[0] - first.scan[0]) > 0.1f) {
            Set_Numor_Error("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
            return;
        }
    sum = first;
    sum.counts = Matrix<float>(std::max(first.ncells, 0), std::max(first.nframes, 0), 0.0f);
    float monitor = 0.0f, time = 0.0f;
    for (int a : act) {
        const Powder_Numor_Type& r = numors[static_cast<std::size_t>(a)];
        monitor += r.monitor;
        time += r.time;
        sum.monitor = monitor;
        sum.time = time;
        if (sum.counts.cols() < 1) continue;
        for (int k = 1; k <= sum.ncells && k <= sum.counts.rows(); ++k) {
            float c = count_at(r, k, 1);
            // Efficiency 0 keeps the count (see corrected): no infinite or NaN count in the sum.
            if (calibration) c = corrected(c, efficiency(*calibration, 1, k));
            sum.counts(k - 1, 0) += c;
        }
    }
}

void Powder_Numor_To_Pattern(const Powder_Numor_Type& numor, Diffraction_Pattern& pattern,
                             const Numor_Pattern_Options& options) {
    Reset_Numor_Error();
    pattern = Diffraction_Pattern{};
    const int npts = numor.ncells;
    Allocate_Diffraction_Pattern(pattern, npts);
    const float x0 = numor.scan[0], dx = numor.scan[1];
    const Detector_Calibration_Type* cal = options.calibration;
    const bool by_angles = cal && options.use_angles;
    const bool by_order = cal && (options.use_angles || options.use_order);
    // The cell of point i: the calibration order when it fits the run, else i itself.
    auto cell_of = [&](int i) {
        if (!by_order || i > static_cast<int>(Cell_Order.size())) return i;
        const int o = Cell_Order[static_cast<std::size_t>(i) - 1];
        return (o >= 1 && o <= numor.ncells) ? o : i;
    };
    const int filled = static_cast<int>(pattern.x.size());
    for (int i = 1; i <= filled; ++i) {
        const int c = cell_of(i);
        const auto k = static_cast<std::size_t>(i) - 1;
        pattern.x[k] = by_angles ? position(*cal, c) + x0 : static_cast<float>(i - 1) * dx + x0;
        pattern.y[k] = count_at(numor, c, 1);
        pattern.sigma[k] = pattern.y[k];
        pattern.contributions[k] = 1;
    }
    pattern.title = run_title(numor);
    pattern.kind = "neutrons_cw";
    pattern.scattering_variable = "2theta";
    pattern.instrument_text = ftext::fit(numor.instrument, Pattern_Instrument_Length);
    pattern.monitor = numor.monitor;
    pattern.counting_time = numor.time;
    pattern.xmin = x0;
    pattern.xmax = filled > 0 ? pattern.x[static_cast<std::size_t>(filled) - 1] : 0.0f;
    pattern.npts = filled;
    y_extremes(pattern);
    pattern.npts = npts;
    pattern.step = dx;
    pattern.setting_temperature = numor.conditions[0];
    pattern.sample_temperature = numor.conditions[2];
    pattern.wavelengths[0] = numor.wavelength;
    pattern.norm_monitor = numor.monitor;
    if (!options.norm) return;
    const float v = *options.norm;
    float f = 1.0f;
    if (v >= 0.0f) {
        pattern.norm_monitor = v;
        // A run without monitor counts has no factor: v / 0 would make every point infinite.
        if (numor.monitor == 0.0f) return;
        f = v / numor.monitor;
    } else {
        if (numor.time == 0.0f) return;  // likewise a run without counting time
        f = std::fabs(v) / numor.time;
        pattern.norm_monitor = numor.monitor * f;
    }
    for (int i = 0; i < filled; ++i) {
        pattern.y[static_cast<std::size_t>(i)] *= f;
        pattern.sigma[static_cast<std::size_t>(i)] *= f * f;
    }
    // The range must bound the scaled counts: plots and the counts-file writer's check of
    // its fields take it from the record.
    y_extremes(pattern);
}

// ---------------------------------------------------------------- PWA

void Add_Numors_PWA(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                    Diffraction_Pattern& pattern, std::optional<float> norm, const Detector_Calibration_Type* cal) {
    pattern = Diffraction_Pattern{};
    Reset_Numor_Error();
    const std::vector<int> act = active_list(n, active, static_cast<int>(numors.size()));
    if (!list_ok(n, act)) return;
    const Powder_Numor_Type& first = numors[static_cast<std::size_t>(act[0])];
    if (first.nframes < 2) {
        Set_Numor_Error(" The first active PWA numor has fewer than two frames: no step for the pattern");
        return;
    }
    const float m0 = norm ? *norm : frame_value(first, 2, 1);
    float total_time = 0.0f;
    for (int a : act) total_time += numors[static_cast<std::size_t>(a)].time;
    const int detectors = numors[0].ncells;  // the detector bank of the list's first run

    // One curve per active run and taking-part detector: detectors 6 degrees apart,
    // detector 1 at the frame's angle, or at the calibrated offsets.
    std::vector<Curve> curves;
    float xmin = 1.0e10f, xmax = -1.0e-10f;  // a range of negative angles ends at 0
    for (int a : act) {
        const Powder_Numor_Type& r = numors[static_cast<std::size_t>(a)];
        // A run with fewer detectors than the list's first contributes only those it has.
        for (int k = 1; k <= detectors && k <= r.counts.rows(); ++k) {
            if (cal && !cell_active(*cal, 1, k)) continue;
            Curve cv;
            for (int f = 1; f <= r.nframes && f <= r.counts.cols(); ++f) {
                const float t = frame_value(r, 3, f);
                float x = t - 6.0f * static_cast<float>(k - 1);
                float y = count_at(r, k, f);
                if (cal) {
                    x = t + position(*cal, 1) + (k >= 2 ? position(*cal, k) : 0.0f);
                    const float den = efficiency(*cal, 1, k) * frame_value(r, 2, f);
                    // A zero efficiency or a frame without monitor keeps the
                    // raw count: the division would give an infinite or NaN count in the summed
                    // pattern, that is corrupted data.
                    if (den != 0.0f) y = y * m0 / den;
                }
                cv.x.push_back(x);
                cv.y.push_back(y);
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
            }
            if (cal) {
                const float e = std::fabs(efficiency(*cal, 1, k));
                // A zero efficiency is weighted 1: 1/0 would give an infinite weight
                // and an infinite or NaN variance in the summed pattern, that is corrupted data.
                cv.weight = e != 0.0f ? 1.0f / e : 1.0f;
            }
            cv.finish();
            curves.push_back(std::move(cv));
        }
    }
    const float step = std::fabs(frame_value(first, 3, 2) - frame_value(first, 3, 1));
    if (step <= 0.0f || xmax < xmin) {  // a zero step would give an infinite point count
        Set_Numor_Error(" The first active PWA numor has no angular step: no grid for the pattern");
        return;
    }
    const int npts = static_cast<int>(std::lround((xmax - xmin) / step)) + 1;
    Allocate_Diffraction_Pattern(pattern, npts);
    if (Pattern_Error_Flag) return;
    fill_grid(pattern, xmin, step, curves);
    first_run_fields(pattern, first, "PWA");
    pattern.monitor = m0;
    pattern.counting_time = total_time;
    pattern.xmin = xmin;
    pattern.xmax = xmax;
    pattern.step = step;
    y_extremes(pattern);
}

// ---------------------------------------------------------------- LQA

void Add_Numors_LQA(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                    Diffraction_Pattern& pattern, std::optional<float> norm, std::optional<int> bank,
                    const Detector_Calibration_Type* cal) {
    constexpr int cells = 64, banks = 9;
    constexpr float bank_gap = 15.0f, cell_gap = 0.125f;
    pattern = Diffraction_Pattern{};
    Reset_Numor_Error();
    const std::vector<int> act = active_list(n, active, static_cast<int>(numors.size()));
    if (!list_ok(n, act)) return;
    const Powder_Numor_Type& first = numors[static_cast<std::size_t>(act[0])];
    const float m0 = norm ? *norm : first.monitor;
    float total_time = 0.0f;
    for (int a : act) total_time += numors[static_cast<std::size_t>(a)].time;

    // One curve per run and bank over its taking-part cells, in cell order.
    std::vector<Curve> curves;
    float xmin = 1.0e10f, xmax = -1.0e-10f;  // a range of negative angles ends at 0
    for (int a : act) {
        const Powder_Numor_Type& r = numors[static_cast<std::size_t>(a)];
        const float t = frame_value(r, 3, 1);
        // A run without monitor counts keeps its counts: m0 / 0 would make them infinite.
        const float scale = r.monitor != 0.0f ? m0 / r.monitor : 1.0f;
        for (int b = 1; b <= banks && b <= r.counts.cols(); ++b) {
            Curve cv;
            for (int c = 1; c <= cells && c <= r.counts.rows(); ++c) {
                if (cal && !cell_active(*cal, c, b)) continue;
                float x = t + bank_gap * static_cast<float>(b - 1) + cell_gap * static_cast<float>(c - 1);
                float y = count_at(r, c, b) * scale;
                float w = scale;
                if (cal) {
                    x += position(*cal, b);
                    // Not divided by a zero efficiency (a dead cell): the count and its weight
                    // would become infinite and make the summed pattern unusable. The cell
                    // keeps its count, as in the PWD sums.
                    const float e = std::fabs(efficiency(*cal, c, b));
                    if (e != 0.0f) {
                        y /= e;
                        w /= e;
                    }
                }
                cv.x.push_back(x);
                cv.y.push_back(y);
                cv.cell_weight.push_back(w);
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
            }
            cv.finish();
            if (bank && *bank != b) cv.x.clear();  // kept in the range, left out of the means
            curves.push_back(std::move(cv));
        }
    }
    // No cell took part: the range is still 1.0e10 .. -1.0e-10 and its point count,
    // 8 x (-1.0e10) + 1, overflows an int; refuse the grid instead.
    if (xmax < xmin) {
        Set_Numor_Error(" No active cell in the LQA numors: no grid for the pattern");
        return;
    }
    const int npts = static_cast<int>(std::lround(8.0f * (xmax - xmin))) + 1;
    Allocate_Diffraction_Pattern(pattern, npts);
    if (Pattern_Error_Flag) return;
    fill_grid(pattern, xmin, cell_gap, curves);
    first_run_fields(pattern, first, "LQA");
    pattern.monitor = m0;
    pattern.counting_time = total_time;
    pattern.xmin = xmin;
    pattern.xmax = xmax;
    pattern.step = cell_gap;
    y_extremes(pattern);
}

// ---------------------------------------------------------------- dispatcher

void Powder_Numors_To_Pattern(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                              Diffraction_Pattern& pattern, const Numor_Pattern_Options& options) {
    pattern = Diffraction_Pattern{};
    Reset_Numor_Error();
    if (n < 1) {
        Set_Numor_Error(" Number of Numors in the List was zero!");
        return;
    }
    const std::vector<int> act = active_list(n, active, static_cast<int>(numors.size()));
    if (act.empty()) {
        Set_Numor_Error(" Number of active Numors in the List was zero!");
        return;
    }
    const Powder_Numor_Type& first = numors[static_cast<std::size_t>(act.front())];
    // The first four characters of the field, then left-adjusted.
    const std::string name = Upper_Case(ftext::adjustl(ftext::fit(first.instrument, 4)));
    if (name.empty()) {
        Set_Numor_Error(" The Instrument name for the first active numor was empty!");
        return;
    }
    if (name == "PWB" || name == "PWD") {
        Powder_Numor_Type work;
        Sum_Powder_Numors(numors, n, active, work, options.calibration);
        if (!Numor_Error_Flag) Powder_Numor_To_Pattern(work, pattern, options);
    } else if (name == "PWA") {
        Add_Numors_PWA(numors, n, active, pattern, options.norm, options.calibration);
    } else if (name == "LQA") {
        Add_Numors_LQA(numors, n, active, pattern, options.norm, options.lqa_bank, options.calibration);
    }
    const std::string range = rt::format("(2(A,I7))", " Numors added from ", first.numor, " to ",
                                         numors[static_cast<std::size_t>(act.back())].numor);
    pattern.title = ftext::fit(ftext::trimmed(pattern.title) + " " + ftext::trimmed(range), Pattern_Title_Length);
}

}  // namespace odx
