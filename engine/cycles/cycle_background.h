#pragma once
// Background of a powder pattern recomputed at every cycle from its refined points or
// coefficients: interpolation between points, Chebyshev, cosine and inverse-power
// polynomial models, Debye-like terms and scaled additional profiles.
#include <span>
#include <vector>

namespace korvane {

struct Cycle_Background_Input {
    int Signed_Nba = 0;            // background code with its sign
    int Nba = 0;                   // number of background points (interpolation)
    bool Points_Refined = false;   // the heights of the background points are refined
    float Thmin = 0.0f, Thmax = 0.0f, Step = 0.0f;
    bool Constant_Step = true;
    float Bkpos = 40.0f;           // origin of the polynomial
    int Uni = 0;                   // 0 2theta, 1 time of flight, 2 energy, 3 and 4 Q kinds
    float Dtt1 = 0.0f;
    float Lambda1 = 0.0f;
    int MORE = 0;                  // 2 or 3: additional background profiles
    int Job = 0;
    float Yobs_Max = 0.0f;         // largest observed intensity
    // The cycles of an observed pattern (Job -1 to 1) set a value below 0 or above
    // Yobs_Max to 0; the initial background of the set-up keeps the model's values.
    bool Clamp_To_Observed = true;
    // The initial background of the set-up: the polynomial at the abscissa itself (the
    // cycles take 0.1 for a smaller one) and the Debye-like terms at every point, a term
    // whose Q r is below 1e-4 adding its amplitude.
    bool Set_Up = false;
    std::span<const float> TXV;    // abscissae of the NPTS points
    // Coefficients B(1..) (element k-1) and positions of the background points; when
    // the last point lies at or before Thmax a node at Thmax with the last height is
    // appended at element Nba, when the spans hold it.
    std::span<float> Coeff;
    std::span<float> Pos;
    std::vector<std::span<const float>> Profiles;  // additional profiles, B(278) on
};

// Rewrites bk (the pattern's column of BK; its first NPTS = TXV.size() slots are the
// points) from the model of the input.
void Compute_Cycle_Background(Cycle_Background_Input& in, std::span<float> bk);

}  // namespace korvane
