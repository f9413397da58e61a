#pragma once
// Operations on the loaded profiles of the pattern store that make a new profile or
// change profiles in place: five-point and Fourier smoothing, sums and averages,
// differences, shifts and scale factors, and the efficiency correction. The dialogs
// that choose the profiles call these with the user's choices.
#include <span>
#include <string>
#include <vector>

namespace odx {
struct Diffraction_Pattern;
}

namespace zentrel {

// Five-point least-squares smoothing (quadratic, Savitzky-Golay) in place; the first
// and last two points keep their values; fewer than five points are left alone.
void Smooth_Savitzky_Golay5(std::span<float> y);
// Fourier low-pass filter over a window of w points (1 to 250), in place.
void Fourier_Filter(std::span<float> y, int n, float w);
void Real_FFT(std::span<float> data, int n, int isign);
void Complex_FFT(std::span<float> data, int nn, int isign);

// Polynomial smoothing: all_profiles false works on slot 1, into a new profile when
// new_profile; true smooths every slot in place that is neither PRF nor MONO.
void Smooth_Polynomial(bool all_profiles, bool new_profile);
// Fourier smoothing: as above for DATA and SMOO profiles; efficiency writes
// "zentrel-2006.eff" (raw over smoothed) when a new profile is made of slot 1.
// status -1 and a message shown for a window outside 1 to 250.
void Smooth_Fourier(int window, bool all_profiles, bool new_profile, bool efficiency);

// Sum (mode 0) or average (mode 1) of the ticked slots into slot nperfiles + 1.
void Sum_Average_Profiles(int mode, std::span<const int> slots, int& ierr, std::string& message);
// Profile A minus profile B into slot nperfiles + 1.
void Difference_Profiles(int slot_a, int slot_b, int& ierr, std::string& message);

// Running totals of the shifts and factors applied to each slot (index = slot).
inline std::vector<float> Profile_X_Shift(2001, 0.0f);
inline std::vector<float> Profile_Y_Multiplier(2001, 1.0f);
// "Apply" of the shift/multiply dialog: x + shift, y * factor, variance * factor^2 for
// each ticked slot (one shift and factor per row, rows indexed by slot - 1).
void Apply_Shift_Multiply(std::span<const bool> ticked, std::span<const float> shift,
                          std::span<const float> factor, int& ierr, std::string& message);
// The factors that bring each slot's highest intensity to value.
std::vector<float> Normalising_Multipliers(float value);
// "Save Shifts/Mult": the running totals of slots 1..rows into "zentrel-2006.eff".
void Save_Shifts_Multipliers(int rows);
// Efficiency correction from a file of (index, x correction, efficiency) records.
void Efficiency_Correction(const std::string& file_name, int& ierr, std::string& message);

// Whether the first ten characters of the slot's kind are the word.
bool Kind_Is(int slot, const char* word);

}  // namespace zentrel
