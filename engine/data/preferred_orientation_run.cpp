/*
 * Applies the correction kernels to the run state and carries the result into the intensity, CORR
 * and the derivative row. Correction_Factor is the route without derivatives. The
 * Preferred_Orientation functions instead collect the factor and its logarithmic derivatives in a
 * Factor_Terms: texture and temperature first, then the terms particular to the kind, and last
 * apply, which needs the finished product. Pattern and phase numbers arrive 1-based and are
 * lowered by one for indexing, while the entry i is already 0-based. An illegal texture model ends
 * either route before anything is stored or scaled.
 */
#include <cmath>

#include "cell/cell_type.h"
#include "data/preferred_orientation.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"

namespace korvane {

namespace {
// Slots count from 1, hence the - 1 at each use. The March-Dollase parameter and fraction of
// successive axes alternate, so axis index 1 uses slots 87 and 88.
constexpr int Slot_Bov = 2, Slot_Pref1 = 12, Slot_Pref2 = 13, Slot_MD_r = 85, Slot_Fraction = 86;
constexpr int Global_P0 = 10, Global_Cp = 11, Global_Tau = 12;
}  // namespace

Metric_Record Metric_Of_Cell(const odx::Cell_Type& cell) {
    const auto& g = cell.GR;
    // Off-diagonal terms are doubled because kl, hl and hk each occur twice in the symmetric
    // quadratic form; projection halves them again.
    return {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
}

Orientation_Model Orientation_Model_Of(int pattern, int phase, Orientation_Kind kind) {
    const int p = pattern - 1, m = phase - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    const auto& num = Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    Orientation_Model o;
    // The model code belongs to the pattern, so its phases share it, while the parameters and axes
    // are held per phase and pattern.
    o.Nor = Pattern_Records[static_cast<std::size_t>(p)].Nor;
    o.Pref1 = v[Slot_Pref1 - 1];
    o.Pref2 = v[Slot_Pref2 - 1];
    o.Pref_Refined = num[Slot_Pref1 - 1] != 0 || num[Slot_Pref2 - 1] != 0;
    o.Naxes = pp.naxes;
    o.N_Int_Steps = pp.N_Int_steps;
    // Every axis that both arrays can hold is copied, whatever Naxes says; Texture_Factor applies
    // that count itself.
    for (int a = 0; a < Max_Orientation_Model_Axes && a < Max_Orientation_Axes; ++a) {
        const auto& ax = pp.Orientation_Axes[static_cast<std::size_t>(a)];
        o.Axes[a].t = {ax[0], ax[1], ax[2]};
        // The fourth entry is the stored t.G*.t, which must belong to the same cell metric as the
        // one given to Texture_Factor, or the squared cosines are wrongly scaled.
        o.Axes[a].Norm = ax[3];
        o.Axes[a].MD_r = v[static_cast<std::size_t>(Slot_MD_r - 1 + 2 * a)];
        o.Axes[a].Fraction = v[static_cast<std::size_t>(Slot_Fraction - 1 + 2 * a)];
    }
    // Operators the user listed one by one, without the centre of symmetry added (Cen 2):
    // the list holds every equivalent it means.
    const bool explicit_without_inversion = ph.Symbol_Kind == 2 && ph.Cen != 2;
    // This comes after the other fields are set, since the test reads Nor, Pref1, Pref2 and
    // Pref_Refined. Skipping it when possible saves building a vector of matrices for each call.
    if (Texture_Uses_Rotations(o, kind))
        o.Rotations = Orientation_Rotations(ph.Space_Group, explicit_without_inversion, kind);
    return o;
}

bool Correction_Factor(int pattern, int iw, int i, int phase, Orientation_Kind kind, float q, float s2,
                       const odx::Vec3& h, float x, float& intensity) {
    const int p = pattern - 1, m = phase - 1;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    const Orientation_Model o = Orientation_Model_Of(pattern, phase, kind);
    Texture_Result r;
    std::string stop;
    // The metric is derived here from the phase's cell, whereas the routes with derivatives take
    // it from their caller.
    if (!Texture_Factor(o, kind, q, h, Metric_Of_Cell(Phase_Records[static_cast<std::size_t>(m)].Cell), x, r, stop)) {
        Stop_Warning(stop, 1);
        return false;
    }
    // The exponent falls linearly with s2: a parameter of 0.5 and s2 = 0.1 give exp(-0.1), about
    // 0.905.
    float f = r.P * std::exp(-2.0f * v[Slot_Bov - 1] * s2);
    if (kind == Orientation_Kind::Constant_Wavelength) {
        // Preferred_Orientation tests the same conditions; the two must stay alike, or the factor
        // would depend on whether derivatives were wanted.
        const bool micro = (pat.MORE == 1 || pat.MORE == 3) &&
                           (pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1 || pat.Ilo == -2) &&
                           (pat.Job == 0 || pat.Job == 2);
        if (micro) {
            // The kernel requires a place for its derivatives, which this route discards.
            std::array<float, 3> d{};
            f *= Microabsorption_Factor(pat.Global_Parameters[Global_P0 - 1], pat.Global_Parameters[Global_Cp - 1],
                                        pat.Global_Parameters[Global_Tau - 1], x, d);
        }
        if (iw == 2) f *= pat.Ratio;
    }
    if (kind == Orientation_Kind::Time_Of_Flight) f *= TOF_Absorption_Extinction(pattern, i, phase);
    if (CORR.allocated) CORR(i, p) = f;  // CORR never allocated would be written through no storage
    intensity *= f;
    return true;
}

}  // namespace korvane

#include "data/extinction_absorption.h"
#include "state/dimensions.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {

namespace {
constexpr int Slot_Extinc = 17, Slot_Abs1 = 41, Slot_Abs2 = 42;
}  // namespace

// Since ln(a * e) = ln a + ln e, each kernel's derivative is also that of the product and is
// handed on unchanged. A null pointer means that derivative is not wanted.
float TOF_Absorption_Extinction(int pattern, int i, int phase, float* dabs1, float* dabs2, float* dext) {
    const int p = pattern - 1;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)].Value;
    const float bank = pat.Global_Parameters[Global_Lambda - 1];
    // Column index 3 holds d, and lambda is d times the bank constant. A lambda of zero makes the
    // extinction factor 1 and removes the abs1 part of the absorption.
    const float lambda = (REFS.allocated ? REFS(i, 3, p) : 0.0f) * bank;  // REFS never allocated would be read through no storage
    // With lambda = 2 d sin(theta), the bank constant acts as 2 sin(theta), so a quarter of its
    // square is sin^2(theta): 1.4142 gives 0.5.
    const float sin2b = 0.25f * bank * bank;
    float d1 = 0.0f, d2 = 0.0f, de = 0.0f;
    const float a = TOF_Absorption_Factor(pat.Iabscor, v[Slot_Abs1 - 1], v[Slot_Abs2 - 1], lambda,
                                          Absorption_Coefficients, d1, d2);
    const float ff = FF.allocated ? FF(i, p) : 0.0f;  // FF never allocated would be read through no storage
    const float e = TOF_Extinction_Factor(v[Slot_Extinc - 1], ff, lambda,
                                          Phase_Records[static_cast<std::size_t>(phase - 1)].Cell.volume, sin2b, de);
    if (dabs1) *dabs1 = d1;
    if (dabs2) *dabs2 = d2;
    if (dext) *dext = de;
    return a * e;
}

namespace {

// Gathers one reflection's product f and the logarithmic derivatives of its parts. The zero
// defaults matter: a part that a kind or model does not fill then adds nothing to the derivative
// row.
struct Factor_Terms {
    float f = 1.0f;
    Texture_Result tex;
    std::array<float, 3> micro{};  // d ln SR / d P0, Cp, Tau
    float ratio_dlog = 0.0f;       // d ln w / d Ratio
    float dabs1 = 0, dabs2 = 0, dext = 0;
};

// The derivative row of the corrections: DERIV, or the row a caller gives.
std::span<float> deriv_row_or_global(std::span<float> given, bool use_given) {
    // A given row is returned even when empty; apply then skips the derivatives instead of falling
    // back on DERIV.
    if (use_given) return given;
    return DERIV.allocated ? std::span<float>(DERIV.data.data(), DERIV.data.size()) : std::span<float>();  // DERIV never allocated has no storage to hand out
}

// Adds dlog * I' to the derivative of the parameter with number num (0: fixed).
void add_term(std::span<float> d, int num, float dlog, float intensity, int npar) {
    // Parameter numbers count from 1, and those beyond npar or the row are ignored. Adding rather
    // than assigning keeps what the row already holds and lets parameters sharing a number
    // accumulate.
    if (num >= 1 && num <= npar && num <= static_cast<int>(d.size())) d[static_cast<std::size_t>(num - 1)] += dlog * intensity;
}

void apply(int pattern, int i, int phase, float s2, const Factor_Terms& t, float& intensity, int deriv,
           Orientation_Kind kind, std::span<float> d) {
    const int p = pattern - 1, m = phase - 1;
    if (CORR.allocated) CORR(i, p) = t.f;  // CORR never allocated would be written through no storage
    // The scaling comes before the derivative terms, which need the corrected intensity.
    intensity *= t.f;
    const int npar = Run_Flags.Refined_Parameter_Count;
    if (deriv == 0 || npar <= 0 || d.empty()) return;
    for (int k = 0; k < npar && k < static_cast<int>(d.size()); ++k) d[static_cast<std::size_t>(k)] *= t.f;
    auto add = [d](int number, float dlog, float value, int count) { add_term(d, number, dlog, value, count); };
    const auto& num = Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    auto slot_num = [&](int s) { return num[static_cast<std::size_t>(s - 1)]; };
    const float ip = intensity;
    // Derivative of the exponent -2 B s2 with respect to B.
    add(slot_num(Slot_Bov), -2.0f * s2, ip, npar);
    const int nor = Pattern_Records[static_cast<std::size_t>(p)].Nor;
    // Codes 0 and 1 are driven by Pref1 and Pref2, higher ones by a pair of slots for each axis.
    // Axes beyond the model's count still hold zero derivatives, so looping over them is harmless.
    if (nor <= 1) {
        add(slot_num(Slot_Pref1), t.tex.dP_Pref1, ip, npar);
        add(slot_num(Slot_Pref2), t.tex.dP_Pref2, ip, npar);
    } else {
        for (int a = 0; a < Max_Orientation_Model_Axes; ++a) {
            add(slot_num(Slot_MD_r + 2 * a), t.tex.dP_MD[static_cast<std::size_t>(a)], ip, npar);
            add(slot_num(Slot_Fraction + 2 * a), t.tex.dP_Frac[static_cast<std::size_t>(a)], ip, npar);
        }
    }
    // These numbers belong to the pattern, so contributions from different phases go to the same
    // parameters. An energy-dispersive pattern takes neither branch below.
    const auto& glb = Pattern_Records[static_cast<std::size_t>(p)].Global_Numbers;
    if (kind == Orientation_Kind::Constant_Wavelength) {
        add(glb[Global_P0 - 1], t.micro[0], ip, npar);
        add(glb[Global_Cp - 1], t.micro[1], ip, npar);
        add(glb[Global_Tau - 1], t.micro[2], ip, npar);
        add(glb[Global_Ratio - 1], t.ratio_dlog, ip, npar);
    } else if (kind == Orientation_Kind::Time_Of_Flight) {
        add(slot_num(Slot_Abs1), t.dabs1, ip, npar);
        add(slot_num(Slot_Abs2), t.dabs2, ip, npar);
        add(slot_num(Slot_Extinc), t.dext, ip, npar);
    }
}

bool texture_and_temperature(int pattern, int phase, Orientation_Kind kind, float q, float s2, const odx::Vec3& h,
                             const Metric_Record& g, float x, Factor_Terms& t) {
    const std::size_t p = static_cast<std::size_t>(pattern - 1), m = static_cast<std::size_t>(phase - 1);
    const auto& v = Phase_Pattern_Parameters[m][p].Value;
    const auto& num = Phase_Pattern_Numbers[m][p];
    // The model's switches first: an inactive model needs neither its axes nor its
    // equivalents (its factor is 1, whatever its code).
    Orientation_Model model;
    model.Nor = Pattern_Records[p].Nor;
    model.Pref1 = v[Slot_Pref1 - 1];
    model.Pref2 = v[Slot_Pref2 - 1];
    model.Pref_Refined = num[Slot_Pref1 - 1] != 0 || num[Slot_Pref2 - 1] != 0;
    // The four switches come from the same places in both models, so filling in the rest does not
    // change whether the model is active.
    if (Texture_Active(model, kind)) model = Orientation_Model_Of(pattern, phase, kind);
    std::string stop;
    if (!Texture_Factor(model, kind, q, h, g, x, t.tex, stop)) {
        Stop_Warning(stop, 1);
        // The callers return on false without reaching apply, so CORR, the intensity and the
        // derivatives keep their values.
        return false;
    }
    // This assigns f rather than multiplying it, so it has to run before the factors of the
    // particular kind are applied.
    t.f = t.tex.P * std::exp(-2.0f * v[Slot_Bov - 1] * s2);
    return true;
}

}  // namespace

void Preferred_Orientation(int pattern, int iw, int i, int phase, float q, float s2, const odx::Vec3& h,
                           const Metric_Record& g, float x, float& intensity, int deriv) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    Factor_Terms t;
    if (!texture_and_temperature(pattern, phase, Orientation_Kind::Constant_Wavelength, q, s2, h, g, x, t)) return;
    const bool micro = (pat.MORE == 1 || pat.MORE == 3) &&
                       (pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1 || pat.Ilo == -2) && (pat.Job == 0 || pat.Job == 2);
    const float cp = pat.Global_Parameters[Global_Cp - 1], tau = pat.Global_Parameters[Global_Tau - 1];
    if (micro) {
        // The kernel fills t.micro in the order P0, Cp, Tau, the order in which apply reads it.
        t.f *= Microabsorption_Factor(pat.Global_Parameters[Global_P0 - 1], cp, tau, x, t.micro);
    } else {
        // SR = 1 and q = 0 when the correction is off.
        t.micro = {-1.0f, 0.0f, -cp / std::sqrt(x)};
    }
    // For other values of iw the Ratio derivative stays zero, so the first wavelength adds nothing
    // to that parameter.
    if (iw == 2) {
        t.f *= pat.Ratio;
        // The factor depends on Ratio only through the second wavelength's weight.
        t.ratio_dlog = pat.Ratio != 0.0f ? 1.0f / pat.Ratio : 0.0f;
    }
    apply(pattern, i, phase, s2, t, intensity, deriv, Orientation_Kind::Constant_Wavelength, deriv_row_or_global({}, false));
}

namespace {
void tof_factor(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h, const Metric_Record& g,
                float& intensity, int deriv, std::span<float> d) {
    Factor_Terms t;
    // The zero stands for x, which only model 3 reads, and Texture_Factor refuses an active model
    // 3 for time of flight.
    if (!texture_and_temperature(pattern, phase, Orientation_Kind::Time_Of_Flight, q, s2, h, g, 0.0f, t)) return;
    // The factor and its three derivatives come from one call, so they rest on the same wavelength
    // and structure-factor entry.
    t.f *= TOF_Absorption_Extinction(pattern, i, phase, &t.dabs1, &t.dabs2, &t.dext);
    apply(pattern, i, phase, s2, t, intensity, deriv, Orientation_Kind::Time_Of_Flight, d);
}
}  // namespace


void Preferred_Orientation_TOF(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h,
                               const Metric_Record& g, float& intensity, int deriv) {
    tof_factor(pattern, i, phase, q, s2, h, g, intensity, deriv, deriv_row_or_global({}, false));
}

// The entries of deriv_row are scaled by the factor as well as added to, so on entry they must
// hold derivatives of the uncorrected intensity.
void Preferred_Orientation_TOF(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h,
                               const Metric_Record& g, float& intensity, int deriv, std::span<float> deriv_row) {
    tof_factor(pattern, i, phase, q, s2, h, g, intensity, deriv, deriv_row_or_global(deriv_row, true));
}

// Only texture and temperature enter here. The axial model 1 uses h alone, without equivalents,
// and an active model 2 or 3 ends in the stop.
void Preferred_Orientation_ED(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h,
                              const Metric_Record& g, float& intensity, int deriv) {
    Factor_Terms t;
    if (!texture_and_temperature(pattern, phase, Orientation_Kind::Energy_Dispersive, q, s2, h, g, 0.0f, t)) return;
    apply(pattern, i, phase, s2, t, intensity, deriv, Orientation_Kind::Energy_Dispersive, deriv_row_or_global({}, false));
}

}  // namespace korvane
