#pragma once
// Instrumental resolution files (.irf): a tolerant keyword reader into Irf_Resolution,
// from which the two fit set-ups take starting values, and the Thompson-Cox-Hastings
// relations that turn a fitted pseudo-Voigt back into Gaussian and Lorentzian widths
// for the kind-8 rows the constant-wavelength fit writes.
#include <array>
#include <string>
#include <string_view>

namespace zentrel {

// Given-flags, in this order.
enum Irf_Item {
    irf_jobt, irf_prof, irf_geom, irf_thrg, irf_six, irf_wave, irf_cthm, irf_rkk, irf_asym, irf_tofrg, irf_sigma,
    irf_d2tot, irf_alfbe, irf_alfbt, irf_twoth, irf_d2tof, irf_gamma, irf_items
};

struct Irf_Resolution_Type {
    std::array<int, irf_items> given{};
    std::string title;  // 150 characters
    int ireso = 0;
    int job = 0;        // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
    int profile = 0;
    int geometry = 0;   // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
    int npoints = 0;
    int nsix = 0;
    float geom_value = 0.0f, cthm = 0.0f, rkk = 0.0f, twoth = 0.0f;
    std::array<float, 2> asym{};
    std::array<float, 2> d2tof{};
    std::array<float, 3> shape{};
    std::array<float, 3> range{};
    std::array<float, 3> wave{};
    std::array<float, 3> sigma{};
    std::array<float, 3> gamma{};
    std::array<float, 4> d2tot{};
    std::array<float, 4> alfbe{};
    std::array<float, 4> alfbt{};
    std::array<std::array<float, 6>, 2> six{};
    int ntable = 0;  // rows of the point table filled
    std::array<std::array<float, 3>, 60> table{};
};
inline Irf_Resolution_Type Irf_Resolution;

// status 0: read (as far as the file allows); 1: not opened (message shown).
void Read_Irf_File(std::string_view name, int& status);

// The residuals of the backward TCH relations, for the root finder; the targets are
// the module values below, set by the caller.
inline float Tch_Eta_Target = 0.0f;
inline float Tch_Fwhm_Target = 0.0f;
inline float Tch_Hl_Target = 0.0f;
float Tch_Eta_Residual(float q);
float Tch_Fwhm_Residual(float hg);

}  // namespace zentrel
