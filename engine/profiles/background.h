#pragma once
// Background of a pattern at a point (the stored background, or a background read from
// a file seen through its scale, offset, dilation and shift) and the Fourier filtering
// that refines a stored background from the residual of the pattern.
#include <array>
#include <span>
#include <vector>

#include "profiles/contributing_reflections.h"

namespace korvane {

struct Background_Pattern {
    bool Constant_Step = true;
    float Thmin = 0.0f, Step = 0.0f;
    std::span<const float> TXV;  // abscissae
    std::span<const float> BK;   // stored background
    int Nba = 0;                 // signed background code; +1: file background with transformation
    std::array<float, 4> Transform{1.0f, 0.0f, 0.0f, 0.0f};  // global parameters 14..17: scale, offset, dilation, shift
};

// Background of point i (1-based).
float Background_At_Point(const Background_Pattern& bp, int i);

// Radix-2 transforms without normalisation, n a power of two (any other n leaves v as
// it is). Complex_FFT: n complex points as interleaved real and imaginary parts in
// v(1..2n); dir +1 is the forward transform, sum of x_j exp(+2 pi i j k/n), -1 the
// inverse (exp(-...)). Real_FFT: dir +1 transforms the n real points v(1..n) into
// v(1) = term 0, v(2) = term n/2, v(2j+1), v(2j+2) = real and imaginary parts of term
// j (0 < j < n/2); dir -1 takes that packing back and returns n/2 times the points.
void Complex_FFT(std::span<float> v, int n, int dir);
void Real_FFT(std::span<float> v, int n, int dir);

// Low-pass smoothing of v(1..n) with a window of w points, in place; the result is half
// of the filtered sequence. v must hold the padded length (a power of two not below
// n + 2w); false, and v unchanged, when it does not.
bool FFT_Smooth(std::span<float> v, int n, float w);

// Adds the smoothed residual Y - YC - BK (zero in excluded regions) to BK. False when
// the work length 4 (N + nint(w)) cannot hold the padded transform.
bool Fourier_Filter_Background(const Point_Grid& grid, std::span<const float> Y, std::span<const float> YC,
                               std::span<float> BK, std::span<const Excluded_Region> excluded, float w);

// Background model of a pattern for the derivatives at a point.
struct Background_Model {
    int Nba = 0;         // magnitude of the background code
    int Nba_Sign = 1;    // its sign
    float Bkpos = 1.0f;  // origin of the polynomial
    float Thmin = 0.0f, Thmax = 1.0f;
    int Uni = 0;
    bool Points_Refined = false;     // background interpolated between refined points
    std::span<const float> Bkg_Pos;  // abscissae of the background points
    // The pattern's global parameters, parameter g at [g - 1] (the coefficients of the
    // Debye-like terms and of the file-background transformation are read there).
    std::span<const float> Glb;
    const float* Lambda1 = nullptr;  // first wavelength (scattering vector of 2theta points)
    // File background with transformation coefficients (signed code +1): the stored
    // background and the abscissae of the points, and how they are spaced.
    std::span<const float> BK, TXV;
    bool Constant_Step = true;
    float Step = 0.0f;
    // Additional background profiles (MORE 2 or 3): profile k at [k - 1], point i at [i - 1].
    std::vector<std::span<const float>> Profiles;
};

// Scattering vector of the Debye-like background terms at abscissa x, by the x-axis kind:
// 2theta (with the first wavelength), time of flight and energy (with the conversion
// constant), Q itself and S = 1/d; 0 for any other kind (no Debye-like terms).
float Background_Scattering_Vector(int uni, float x, float lambda1, float dtt1);

// Entries of the background derivatives that a pattern needs: the 26 model coefficients,
// every listed point and the node appended at Thmax, and the coefficients of the
// additional profiles (global 291 on).
int Background_Derivative_Entries(int nba, int profiles, int max_points);

// State of the interval search along one sweep.
struct Background_Interval_State {
    int Last_Point = 0;
    int Interval = 1;
};

// The step of the interval search that a call of Background_Derivatives at point i
// (abscissa x) makes, alone: it lets a sweep be cut into stretches that start from the
// state the points before them leave.
void Advance_Background_Interval(const Background_Model& bm, int i, float x, Background_Interval_State& st);

// Derivatives of the background at point i (abscissa x) with respect to the global
// parameters 14.. of the pattern: dglb[g - 14] for parameter g (at least 26 entries, and
// for refined points one per point and the appended node; the entries of the additional
// profiles when there are any, for the backgrounds that the cycles rebuild from their
// model: refined points and the codes 0, -1, -3, -4, -5). Those backgrounds take the
// derivatives of their model (the Debye-like terms of code -1 included), a file
// background (signed code +1) those of its four transformation coefficients, and the
// other codes none.
void Background_Derivatives(const Background_Model& bm, int i, float x, Background_Interval_State& st,
                            std::span<float> dglb);

}  // namespace korvane
