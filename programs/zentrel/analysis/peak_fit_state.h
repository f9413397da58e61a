#pragma once
// The picked peaks and background points of the pattern in store slot 1, the peaks of
// the embedded fits and their settings, and the least-squares records of those fits.
// All live as long as the program runs and start empty.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "least_squares/lsq_records.h"
#include "zentrel/plot_state.h"

namespace zentrel {

inline constexpr int Max_Picked_Points = 300;
inline constexpr int Max_Fit_Peaks = 300;
inline constexpr int Max_Fit_Background = 120;

struct Picked_Peak_Record {
    float position = 0.0f;    // x unit of the plot when picked
    float intensity = 0.0f;   // height, background included
    float background = 0.0f;  // background level at the peak (-1: below the first point)
};
struct Picked_Peaks_Type {
    int count = 0;
    std::array<Picked_Peak_Record, Max_Picked_Points> records{};
};
struct Picked_Background_Type {
    int count = 0;
    std::array<float, Max_Picked_Points> x{};
    std::array<float, Max_Picked_Points> y{};
};

struct Fit_Peak_Record {
    float position = 0.0f;
    float intensity = 0.0f;  // height when picked; integrated after a fit or from a .pik
    bool marker1 = false;
    float alpha_shift = 0.0f;  // time of flight only
    float beta_shift = 0.0f;   // time of flight only
    float width_shift = 0.0f;  // CW: shift of the FWHM; TOF: shift of sigma
    float eta_shift = 0.0f;
    bool marker2 = false;
    int use = 0;
    // CW: position, intensity, FWHM shift, eta shift; TOF: position, intensity, sigma,
    // alpha, beta and eta shifts.
    std::array<int, 6> flags{};
};

struct Peak_Fit_Setup_Type {
    std::string title;  // 150 characters
    float x_init = 0.0f, x_fin = 0.0f;
    float y_init = 0.0f, y_fin = 0.0f;
    int Nbac = 0;
    int Npeak = 0;
    int Ncyc = 0;
    int Inst = 0, Jobt = 0, Cont = 0;
    int Weight = 0;
    int Corr = 0;
    bool Constr = false;
    float Percent = 0.0f;
    float lambda1 = 0.0f, lambda2 = 0.0f;
    float lambda_ratio = 1.0f;  // lambda2 / lambda1 (1 with one wavelength)
    float d_to_tof = 0.0f;
    float ka2_ratio = 0.0f;
    int ka2_flag = 0;
    float asym_sl = 0.0f, asym_dl = 0.0f;
    int asym_sl_flag = 0, asym_dl_flag = 0;
    std::array<float, 6> global_values{};
    std::array<int, 6> global_flags{};
    std::array<int, Max_Picked_Points> background_flags{};
    bool pik_loaded = false;
    bool fitted = false;
    bool plot_individual_peaks = false;
    bool save_calculated_pattern = false;
    bool create_irf = false;
    bool create_ipc = false;
};

inline Picked_Peaks_Type Picked_Peaks;
inline Picked_Background_Type Picked_Background;
inline std::array<Fit_Peak_Record, Max_Fit_Peaks> Fit_Peaks{};
inline Peak_Fit_Setup_Type Peak_Fit_Setup;
// Set by the automatic search that places the fit peaks; cleared with the picked peaks.
inline bool Auto_Search_Done = false;
// The cycle count the fit set-ups show: the number of cycles of the plot's peak-fit
// set-up, which Reset_Peak_Fit_Setup puts back to 30.
inline int& Fit_Cycles_Remembered = Plot_Fit_Picks.cycles;

// What a fit hands the plot before it draws its result: y limits, the level and scale
// of the difference curve, the two tick-row levels, and the flag that a fitted result
// is shown.
struct Fit_Plot_State_Type {
    float y_low = 0.0f, y_high = 0.0f;
    float difference_level = 0.0f, difference_scale = 0.0f;
    float tick_level_1 = 0.0f, tick_level_2 = 0.0f;
    float x_low = 0.0f, x_high = 0.0f;
    bool fitted_result = false;
};
inline Fit_Plot_State_Type Fit_Plot_State;
// Sets Fit_Plot_State from the observed and calculated values of a fit over [x0, x1].
void Set_Fit_Plot_State(const float* obs, const float* calc, int m, float x0, float x1);

// The drawing of a fit's result: the windowed program redraws its plot; unset (the
// console programs), nothing is drawn.
inline std::function<void()> Fit_Result_Drawing;

// The least-squares records of the embedded fits.
inline odx::LSQ_Conditions_Type Fit_Conditions;
inline odx::LSQ_State_Type Fit_State;

// The library's Info Window as the fits see it; unset, lines go to the screen.
inline std::function<void(std::string_view)> Fit_Info_Line;
void Fit_Info_Write(std::string_view text);

// Empty tables and settings, as at program start.
void Reset_Peak_Fit_State();

// "stem" followed by n in one, two or three digits, without blanks.
std::string Numbered_Name(std::string_view stem, int n);
// The file name up to its last "." (the whole trimmed name without one, or with its only
// "." in the first position).
std::string Base_Name_Of(std::string_view file_name);

}  // namespace zentrel
