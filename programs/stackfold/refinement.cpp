// Refinement of the stacking model against an observed powder pattern: the values of
// the refined-parameter list put into the model by name, and the cost function that the
// Levenberg-Marquardt driver calls.
#include <algorithm>
#include <cmath>

#include "math/cubic_splines.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "stackfold/stackfold_run.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"

namespace stackfold {
namespace {

// A name that is too short or has no number at that place gives 0, which in_range refuses because
// its lower bound is 1. For "ChebCoeff_07" and first = 11 the characters "07" give 7.
int two_digits(const std::string& name, int first) {
    // Characters first, first + 1 (1-based) as a two-digit integer field.
    int v = 0;
    if (name.size() < std::size_t(first + 1)) return 0;
    if (!rt::read_from(name.substr(std::size_t(first - 1), 2), "(i2)", v).ok()) return 0;
    return v;
}

bool in_range(int v, int hi) { return v >= 1 && v <= hi; }

// The spectrum of the calculation grid at the observed abscissae moved by the
// aberrations, 2theta' = 2theta - zero - sycos cos(theta) - sysin sin(2theta) (degrees),
// through a natural cubic spline; the values replace the first npts of the spectrum.
void interpolate_at(const odx::Diffraction_Pattern& pattern) {
    // The spectrum must still be on the calculation grid on entry. It is overwritten with values
    // at the observed points, so a second call without a new calculation would take moved values
    // for grid values.
    const Stacking_Model_Type& s = Stacking_Model;
    const Spectrum_Grid grid = Powder_Spectrum_Grid();
    const int n = grid.points;
    if (n < 2) return;
    // The spectrum is copied into yc before anything is written back; the spline would otherwise
    // read values that the second loop has already replaced.
    std::vector<float> xc(static_cast<std::size_t>(n)), yc(xc), y2(xc);
    for (int i = 0; i < n; ++i) {
        xc[std::size_t(i)] = pattern_th2_min + float(i) * grid.step;
        yc[std::size_t(i)] = float(broadened_spectrum[std::size_t(i)]);
    }
    // The two end slopes of 1.0e35 are not real slopes: they ask for the natural end condition,
    // with zero second derivative.
    odx::Spline_Second_Derivatives_Ends(xc, yc, n, 1.0e35f, 1.0e35f, y2);
    constexpr float to_rad = 3.14159265f / 180.0f;
    for (int j = 0; j < pattern.npts && j < spectrum_capacity; ++j) {
        const float x = pattern.x[std::size_t(j)];
        // The cosine takes theta, half of x, and the sine the full 2theta. With x = 60, zero shift
        // 0.02, sycos 0.01 and sysin 0 the spline is read at 60 - 0.02 - 0.00866 = 59.97134.
        const float xs = x - s.zero_shift - s.sycos * std::cos(0.5f * x * to_rad) - s.sysin * std::sin(x * to_rad);
        float y = 0.0f;
        odx::Spline_Evaluate(xc, yc, y2, n, xs, y);
        broadened_spectrum[std::size_t(j)] = y;
    }
}

// The Chebyshev background at point j of the pattern: t = 2 (x - xm)/(xN - x), the distance
// to the last point, clipped to [-1, 1] (1 at the last point itself).
float chebyshev_at(const odx::Diffraction_Pattern& pattern, int j) {
    const Stacking_Model_Type& s = Stacking_Model;
    const int npts = pattern.npts;
    const float x1 = pattern.x[0], xN = pattern.x[std::size_t(npts - 1)], xm = 0.5f * (x1 + xN);
    const float den = xN - pattern.x[std::size_t(j)];
    float t = den == 0.0f ? 1.0f : 2.0f * (pattern.x[std::size_t(j)] - xm) / den;
    // The arccosine is defined on [-1, 1] only. With it a Chebyshev polynomial of order k is
    // simply cos(k theta), so no recurrence is needed. The first coefficient is the constant term.
    t = std::clamp(t, -1.0f, 1.0f);
    const float theta = std::acos(t);
    float b = s.cheb_coeff[0];
    for (int k = 2; k <= s.n_cheb_coeff; ++k) b += s.cheb_coeff[std::size_t(k - 1)] * std::cos(k * theta);
    return b;
}

}  // namespace

void Interpolate_Calculated_Pattern() { interpolate_at(observed_pattern); }

void Chebyshev_Background(std::vector<float>& b) {
    const int npts = observed_pattern.npts;
    // The vector is resized to the observed pattern, and a negative point count gives an empty
    // one, so the caller need not prepare it.
    b.assign(std::size_t(std::max(npts, 0)), 0.0f);
    for (int j = 0; j < npts; ++j) b[std::size_t(j)] = chebyshev_at(observed_pattern, j);
}

// Puts the values into the model, then runs again only the stages whose inputs can have changed,
// in the order in which they build on each other. A stage that fails clears ok, and all later ones
// are skipped. The result is left in the shared spectrum, where Profile_Residuals picks it up.
void Calculate_Model_Pattern(std::span<const float> values, bool& ok) {
    Apply_Refined_Values(values);
    // Until one evaluation has been counted every stage is prepared, whatever is refined, except
    // GETLAY, which also needs random_sequence. Later the refine_ flags decide, so a newly
    // refinable quantity must be added to the conditions of the stages that depend on it.
    const bool first = cost_evaluations == 0;
    ok = true;
    if (ok && (first || refine_alpha)) ok = GET_G();
    if (ok && random_sequence && (first || refine_alpha || refine_num_layers)) ok = GETLAY();
    if (ok && (first || refine_cell)) Calc_Reciprocal_Constants();
    if (ok && first) Init_Transition_Factors();
    if (ok && (first || refine_transitions || refine_cell || refine_alpha || refine_num_layers || refine_biso)) OPTIMZ(structure_file, ok);
    if (ok) {
        if (input_flags[13]) {
            Calc_Spectrum_TCH(structure_file, output_file, ok);
        } else {
            GOSPEC(structure_file, output_file, ok);
        }
    }
    // Aberrations move the observed 2theta points off the calculation grid; the points of a
    // streak are l values on the streak's own grid, which a 2theta correction would misplace.
    if (ok && aberrations_active && !input_flags[13]) Interpolate_Calculated_Pattern();
}

// Lays the streaks end to end in one pattern so that they can be fitted together. start holds the
// 1-based first point of each streak and, as an extra entry, the last point of all: streaks of 100
// and 50 points give 1, 101, 150.
void Join_Streak_Patterns(const std::vector<odx::Diffraction_Pattern>& streaks, odx::Diffraction_Pattern& joined,
                          std::vector<int>& start, std::vector<double>& step) {
    const std::size_t n = streaks.size();
    start.assign(n + 1, 1);
    step.assign(n, 0.0);
    int total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const odx::Diffraction_Pattern& p = streaks[i];
        start[i] = total + 1;
        total += p.npts;
        // Mean spacing over the npts - 1 intervals; a streak of a single point has none and keeps
        // step 0.
        if (p.npts > 1) step[i] = (double(p.x[std::size_t(p.npts - 1)]) - p.x[0]) / (p.npts - 1);
    }
    start[n] = total;
    joined = odx::Diffraction_Pattern{};
    odx::Allocate_Diffraction_Pattern(joined, total);
    for (std::size_t i = 0; i < n; ++i) {
        const odx::Diffraction_Pattern& p = streaks[i];
        const std::size_t first = std::size_t(start[i] - 1);
        for (int j = 0; j < p.npts; ++j) {
            joined.x[first + std::size_t(j)] = p.x[std::size_t(j)];
            joined.y[first + std::size_t(j)] = p.y[std::size_t(j)];
            // A missing standard deviation becomes 0, which Profile_Residuals takes as the sign to
            // use the counting one.
            joined.sigma[first + std::size_t(j)] = p.sigma.size() > std::size_t(j) ? p.sigma[std::size_t(j)] : 0.0f;
        }
    }
}

// Inverse of Join_Streak_Patterns for x, y and the calculated curve; standard deviations are not
// carried back. An empty start gives no streaks.
void Split_Streak_Patterns(const odx::Diffraction_Pattern& joined, std::vector<odx::Diffraction_Pattern>& streaks,
                           const std::vector<int>& start) {
    const std::size_t n = start.empty() ? 0 : start.size() - 1;
    streaks.assign(n, odx::Diffraction_Pattern{});
    for (std::size_t i = 0; i < n; ++i) {
        // The last streak runs to the last point, start[n], inclusive.
        const int count = i + 1 < n ? start[i + 1] - start[i] : start[n] - start[i] + 1;
        odx::Diffraction_Pattern& p = streaks[i];
        odx::Allocate_Diffraction_Pattern(p, std::max(count, 0));
        p.ycalc.assign(std::size_t(std::max(count, 0)), 0.0f);
        for (int j = 0; j < count; ++j) {
            // Changes the 1-based start into an index. Each array is checked by itself, as the
            // joined pattern may not have its calculated curve yet; the values then stay 0.
            const std::size_t at = std::size_t(start[i] - 1 + j);
            if (at < joined.x.size()) p.x[std::size_t(j)] = joined.x[at];
            if (at < joined.y.size()) p.y[std::size_t(j)] = joined.y[at];
            if (at < joined.ycalc.size()) p.ycalc[std::size_t(j)] = joined.ycalc[at];
        }
    }
}

// When the engine still holds the run's own grid, the stored step is returned without a detour
// through radians. Otherwise it is derived from the engine: d_theta is a step of theta in radians,
// so 0.0001745 becomes a 2theta step of 0.02 degrees. The point count is capped at the spectrum's
// capacity in both cases.
Spectrum_Grid Powder_Spectrum_Grid() {
    const Engine_Model_Type& e = Engine_Model;
    if (e.n_points == n_points && e.d_theta == d_theta) return {std::min(n_points, spectrum_capacity), pattern_step};
    return {std::clamp(e.n_points, 0, spectrum_capacity), float(2.0 * e.d_theta * e.rad2deg)};
}

// values runs parallel to refined_names and needs at least n_refined elements. The names must be
// spelled as entry_name builds them, because a name that matches nothing is passed over silently.
// Scale, zero shift, aberrations and background go to the stacking model, the rest to the engine's
// copy.
void Apply_Refined_Values(std::span<const float> values) {
    Engine_Model_Type& e = Engine_Model;
    Stacking_Model_Type& s = Stacking_Model;
    for (int k = 0; k < s.n_refined; ++k) {
        const std::string& name = refined_names[std::size_t(k)];
        const double v = values[std::size_t(k)];
        auto begins = [&](const char* p) { return name.rfind(p, 0) == 0; };
        if (name == "Scale_Factor") s.scale_factor = float(v);
        if (name == "U") e.u = v;
        if (name == "V") e.v = v;
        if (name == "W") e.w = v;
        if (name == "x") e.x = float(v);
        if (name == "Dg") e.Dg = float(v);
        if (name == "Dl") e.Dl = float(v);
        if (name == "cell_a") e.cell_a = v;
        if (name == "cell_b") e.cell_b = v;
        if (name == "cell_c") e.cell_c = v;
        if (name == "num_layers") e.l_cnt = float(v);
        if (name == "diameter_a") e.width_a = v;
        if (name == "diameter_b") e.width_b = v;
        if (name == "zero_shift") s.zero_shift = float(v);
        if (name == "sycos") s.sycos = float(v);
        if (name == "sysin") s.sysin = float(v);
        // The list holds gamma in degrees and the engine in radians: 120 becomes 2.0944.
        if (begins("cell_gamma")) e.cell_gamma = v * e.pi / 180.0;
        if (begins("ChebCoeff_")) {
            const int nn = two_digits(name, 11);
            if (in_range(nn, 24)) s.cheb_coeff[std::size_t(nn - 1)] = float(v);
        }
        if (begins("Bkg_Scale_")) {
            const int nn = two_digits(name, 11);
            if (in_range(nn, 15)) s.bgr_pattern_scale[std::size_t(nn - 1)] = float(v);
        }
        // The four digits of an atom name are the atom and then its layer: "pos_x0302" is atom 3
        // of layer 2. The layer is checked first, since it indexes the atom counts; a number out
        // of range gives a null pointer and the value is dropped.
        auto atom = [&](int at, int ll) -> Layer_Atom* {
            if (!in_range(ll, e.n_unique_layers) || !in_range(at, e.n_layer_atoms[std::size_t(ll - 1)])) return nullptr;
            return &e.atoms[std::size_t(ll - 1)][std::size_t(at - 1)];
        };
        for (int c = 0; c < 3; ++c) {
            const char* p[3] = {"pos_x", "pos_y", "pos_z"};
            if (begins(p[c])) {
                // The refined coordinate is a fraction, while the engine keeps it multiplied by
                // two pi: 0.25 is stored as 1.5708.
                if (Layer_Atom* a = atom(two_digits(name, 6), two_digits(name, 8))) a->atom_pos[std::size_t(c)] = v * e.two_pi;
            }
        }
        if (begins("Biso")) {
            if (Layer_Atom* a = atom(two_digits(name, 5), two_digits(name, 7))) a->atom_B = v;
        }
        if (begins("Occ")) {
            if (Layer_Atom* a = atom(two_digits(name, 4), two_digits(name, 6))) a->atom_occ = v;
        }
        // The digits of a pair name are the layer left and the layer reached, as in "alpha0102",
        // which sets alpha[0][1]. This is the engine's [from][to] order, so nothing is transposed
        // here.
        auto pair = [&](int first, auto&& set) {
            const int f = two_digits(name, first), t = two_digits(name, first + 2);
            if (in_range(f, e.n_layers) && in_range(t, e.n_layers)) set(std::size_t(f - 1), std::size_t(t - 1));
        };
        if (begins("alpha")) pair(6, [&](std::size_t f, std::size_t t) { e.alpha[f][t] = v; });
        for (int c = 0; c < 3; ++c) {
            const char* p[3] = {"tx", "ty", "tz"};
            if (begins(p[c])) pair(3, [&](std::size_t f, std::size_t t) { e.stacking_vector[f][t][std::size_t(c)] = v; });
        }
        // The names and the tables differ in one place: FW_31 belongs to C13.
        const std::pair<const char*, Pair_Table*> fw[6] = {{"FW_11", &e.C11}, {"FW_22", &e.C22}, {"FW_33", &e.C33},
                                                           {"FW_12", &e.C12}, {"FW_31", &e.C13}, {"FW_23", &e.C23}};
        for (const auto& [p, table] : fw) {
            if (begins(p)) pair(6, [&, table = table](std::size_t f, std::size_t t) { (*table)[f][t] = v; });
        }
    }
}

// Brings the model to the driver's final vector. parameter_vector holds the point of the last
// iflag 1 evaluation, so only the remaining difference is added. Neither vector is updated here,
// and a second call would add the same shift again.
void Apply_Final_Shifts(const odx::LSQ_State_Type& state) {
    Stacking_Model_Type& s = Stacking_Model;
    std::vector<float> shifts(static_cast<std::size_t>(std::max(n_free_parameters, 0)));
    for (int j = 0; j < n_free_parameters; ++j) {
        shifts[std::size_t(j)] = state.value[std::size_t(j)] - s.parameter_vector[std::size_t(j)];
    }
    for (int k = 0; k < s.n_refined; ++k) {
        const int j = s.refined_numbers[std::size_t(k)];
        if (j >= 1 && j <= n_free_parameters) {
            // Entries that share a parameter number move together, each by its own multiplier: a
            // shift of 0.02 with multiplier 0.5 adds 0.01. Entries whose number is outside 1 to
            // n_free_parameters keep their value but are still applied below.
            s.refined_values[std::size_t(k)] += s.refined_multipliers[std::size_t(k)] * shifts[std::size_t(j - 1)];
        }
    }
    Apply_Refined_Values(std::span<const float>(s.refined_values.data(), std::size_t(s.n_refined)));
}

bool Replace_Stkd_With_New(const std::string& code) {
    const std::string base = odx::ftext::trimmed(code);
    constexpr int in_unit = 31, out_unit = 32;
    if (!rt::open_read(in_unit, base + "_new.stkd").ok()) return false;
    // The input is opened first, so a missing _new.stkd returns before the existing .stkd is
    // touched. The output is replaced at its close, which is why the result of that close is the
    // result of the function.
    if (!rt::open_write(out_unit, base + ".stkd", rt::Replace::at_close).ok()) {
        rt::close(in_unit);
        return false;
    }
    for (std::string record; rt::read_record(in_unit, record).ok();) {
        rt::write(out_unit, "(a)", odx::ftext::pad(record, 256));
    }
    rt::close(in_unit);
    return rt::close(out_unit).ok();
}

// Builds the calculated curve from the spectrum and the backgrounds, then the weighted residuals,
// Chi2 and the R factor. fvec needs npts elements and must be zeroed by the caller, because the
// entries of excluded points are not written.
void Profile_Residuals(odx::Diffraction_Pattern& pattern, std::span<float> fvec, float& chi2, float& r_factor) {
    const Stacking_Model_Type& s = Stacking_Model;
    const int npts = pattern.npts;
    const float scale = s.scale_factor;
    pattern.scale = scale;
    pattern.ycalc.resize(std::size_t(npts));
    const bool streaks = input_flags[13];
    for (int j = 0; j < npts; ++j) {
        if (streaks) {
            // Streaks are fitted on the logarithmic scale of their files, without background.
            // A zero (or negative) intensity has no logarithm: it takes the 1.0e-7 that the
            // streak file writes for it, so that one extinct point cannot make Chi2 infinite.
            const double I = broadened_spectrum[std::size_t(j)] > 0.0 ? broadened_spectrum[std::size_t(j)] : 1.0e-7;
            // The added 20 keeps the logarithms of weak intensities positive: with scale 1 an
            // intensity of 1000 gives 23 and the floor of 1.0e-7 gives 13.
            pattern.ycalc[std::size_t(j)] = float(scale * (std::log10(I) + 20.0));
            continue;
        }
        const float bgr = pattern.background.size() > std::size_t(j) ? pattern.background[std::size_t(j)] : 0.0f;
        pattern.ycalc[std::size_t(j)] = scale * float(broadened_spectrum[std::size_t(j)]) + bgr;
    }
    if (s.bgr_chebychev && npts > 0) {
        for (int j = 0; j < npts; ++j) pattern.ycalc[std::size_t(j)] += chebyshev_at(pattern, j);
    }
    double A0 = 0.0;
    for (std::size_t i = 0; i < std::size_t(spectrum_capacity); ++i) A0 += broadened_spectrum[i];
    A0 *= scale;
    double total = A0;
    std::array<double, 15> areas{};
    for (int k = 0; k < s.n_bgr_patterns && std::size_t(k) < bgr_pattern_table.size(); ++k) {
        const float u = s.bgr_pattern_scale[std::size_t(k)];
        const std::vector<float>& column = bgr_pattern_table[std::size_t(k)];
        double sum = 0.0;
        for (float v : column) sum += v;
        // The summed intensity of each background pattern, with its scale, is its share of the
        // total. With 900 for the calculated phase and 100 for one pattern the percentages are 90
        // and 10.
        areas[std::size_t(k)] = u * sum;
        total += areas[std::size_t(k)];
        for (int j = 0; j < npts && std::size_t(j) < column.size(); ++j) pattern.ycalc[std::size_t(j)] += u * column[std::size_t(j)];
    }
    // Without background patterns, or with a total of zero, the calculated phase counts as 100
    // percent, which also avoids a division by zero.
    main_phase_percentage = s.n_bgr_patterns > 0 && total != 0.0 ? float(100.0 * A0 / total) : 100.0f;
    for (int k = 0; k < s.n_bgr_patterns; ++k) {
        bgr_pattern_percentage[std::size_t(k)] = total != 0.0 ? float(100.0 * areas[std::size_t(k)] / total) : 0.0f;
    }
    double s_abs = 0.0, s_obs = 0.0, s_w = 0.0;
    for (int j = 0; j < npts; ++j) {
        const float xj = pattern.x[std::size_t(j)];
        bool excluded = false;
        for (int k = 0; k < n_excluded; ++k) excluded = excluded || (excl_low[std::size_t(k)] <= xj && xj <= excl_high[std::size_t(k)]);
        if (excluded) continue;
        const float sig = pattern.sigma.size() > std::size_t(j) ? pattern.sigma[std::size_t(j)] : 0.0f;
        // A point without a standard deviation takes the counting one of its own intensity.
        const float var = sig > 0.0f ? sig : std::max(1.0f, pattern.y[std::size_t(j)]);
        const float d = pattern.y[std::size_t(j)] - pattern.ycalc[std::size_t(j)];
        // var is a variance, hence the root, and the sigma array is read as variances too. With
        // 400 observed, 380 calculated and no sigma the residual is 20 / 20 = 1.
        fvec[std::size_t(j)] = d / std::sqrt(var);
        s_abs += std::abs(d);
        s_obs += pattern.y[std::size_t(j)];
        s_w += double(fvec[std::size_t(j)]) * fvec[std::size_t(j)];
    }
    r_factor = s_obs > 0.0 ? float(100.0 * s_abs / s_obs) : 0.0f;
    // The lower bound of 1 keeps the divisor positive when there are as many free parameters as
    // points.
    chi2 = float(s_w / std::max(1, npts - n_free_parameters));
}

// iflag selects the work. 0 only prints the current state, 1 evaluates x and makes it the new
// reference point, 2 evaluates x but leaves the reference where it was, as derivative steps need;
// other values return at once.
void Stacking_Cost_Function(int /*m*/, int n, std::span<const float> x, std::span<float> fvec, int& iflag) {
    Stacking_Model_Type& s = Stacking_Model;
    const int nv = std::min(n, int(variable_shifts.size()));
    for (int j = 0; j < nv; ++j) variable_shifts[std::size_t(j)] = x[std::size_t(j)] - previous_parameter_vector[std::size_t(j)];
    const auto& shifts = variable_shifts;
    // Static because the printing call with iflag 0 comes separately and shows the values of the
    // evaluation before it.
    static std::array<float, 300> entry_values{};
    if (iflag == 0) {
        rt::write(6, "(a,i4,a,f14.4)", " => Iteration ", iteration_count, "   Chi2 = ", current_chi2);
        for (int k = 0; k < s.n_refined; ++k) {
            std::string text = "  ->  " + refined_names[std::size_t(k)];
            text.resize(26, ' ');
            rt::write(6, "(a,f14.5)", text, entry_values[std::size_t(k)]);
        }
        return;
    }
    if (iflag != 1 && iflag != 2) return;
    // Profile_Residuals skips excluded points, so their residuals have to be zero beforehand to
    // carry no weight in the fit.
    std::fill(fvec.begin(), fvec.end(), 0.0f);
    for (int k = 0; k < s.n_refined; ++k) {
        // Shifts are measured from the last iflag 1 point, and refined_values are the entries at
        // that same point: 5.0 with multiplier 0.5 and shift 0.02 gives 5.01. Every refined number
        // must be at least 1, as it is used as an index here.
        entry_values[std::size_t(k)] = s.refined_values[std::size_t(k)] +
                                       entry_multipliers[std::size_t(k)] * shifts[std::size_t(s.refined_numbers[std::size_t(k)] - 1)];
    }
    if (iflag == 1) {
        for (int j = 0; j < n; ++j) {
            // Only the reference moves here; variable_shifts was filled above from the old one and
            // stays valid for the table printed below.
            previous_parameter_vector[std::size_t(j)] = x[std::size_t(j)];
            s.parameter_vector[std::size_t(j)] = x[std::size_t(j)];
        }
    }
    bool ok = true;
    Calculate_Model_Pattern(std::span<const float>(entry_values.data(), std::size_t(s.n_refined)), ok);
    float r_factor = 0.0f;
    if (iflag == 1) {
        for (int i = 0; i < Engine_Model.n_layers; ++i) {
            if (Engine_Model.existence_prob[std::size_t(i)] < 1.0e-6) {
                rt::write(6, "(a,i2,a)", " => WARNING: Layer ", i + 1, " does not occur in any significant quantity.");
            }
        }
    }
    if (ok) {
        Profile_Residuals(observed_pattern, fvec, current_chi2, r_factor);
    } else {
        rt::write(6, "(a)", " => Error calculating spectrum, please check the input parameters");
    }
    if (iflag == 1) {
        // Only a completed evaluation counts: after a failed one the next runs the whole
        // preparation and computes the unbroadened spectrum again instead of reusing it.
        if (ok) ++cost_evaluations;
        // An iteration is counted only when Chi2 falls below the best so far, so rejected trial
        // points leave no table in the listing.
        if (ok && current_chi2 < best_chi2) {
            ++iteration_count;
            best_chi2 = current_chi2;
            const std::string dash = " " + std::string(96, '-');
            rt::write(20, "(a)", dash);
            rt::write(20, "(a)", "              Parameter Name           New_Value     Old_Value    Multiplier         Shift ParNum");
            rt::write(20, "(a)", dash);
            for (int k = 0; k < s.n_refined; ++k) {
                std::string text = "):  " + refined_names[std::size_t(k)];
                text.resize(24, ' ');
                const int num = s.refined_numbers[std::size_t(k)];
                for (int unit : {20, 6}) {
                    // The table goes to unit 6 only when nprint is negative. Otherwise the branch
                    // for iflag 0 is there to show the values on that unit.
                    if (unit == 6 && lsq_conditions.nprint >= 0) break;
                    rt::write(unit, "(a,i3,a,4f14.5,i5)", " State(", k + 1, text, entry_values[std::size_t(k)],
                              s.refined_values[std::size_t(k)], entry_multipliers[std::size_t(k)],
                              shifts[std::size_t(num - 1)], num);
                }
            }
            for (int unit : {6, 20}) {
                rt::write(unit, "(a,i4,2(a,f12.5))", " => Iteration ", iteration_count, "   R-Factor = ", r_factor, "   Chi2 = ",
                          current_chi2);
            }
        }
        // Must follow the table, which still prints these as the old values. It must also happen
        // whenever the reference vector has moved, or the next call would add its shift to entries
        // of an earlier point.
        for (int k = 0; k < 300; ++k) s.refined_values[std::size_t(k)] = entry_values[std::size_t(k)];
    }
}

}  // namespace stackfold
