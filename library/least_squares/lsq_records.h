#pragma once
// Least-squares module: the fit options and parameter records that every driver and
// result writer exchanges with its caller, the module state that a fit leaves for the
// writers, and the model-routine forms of the Levenberg-Marquardt drivers.
//
// Parameter i (1-based in the listings) is element i-1 of the state arrays; free
// variable j is element j-1 of a free-parameter vector. All arithmetic is single
// precision.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "math/matrix.h"

namespace odx {

inline constexpr int LSQ_Max_Parameters = 3000;
inline constexpr std::size_t LSQ_Message_Length = 150;
inline constexpr std::size_t LSQ_Name_Length = 40;

// Options in, convergence flag out.
struct LSQ_Conditions_Type {
    bool constr = false;     // limit the relative change of a parameter per Marquardt cycle
    bool converged = false;  // a convergence criterion was met
    int corrmax = 50;        // correlations above this (per cent) are listed
    int nfev = 0;            // residual evaluations, counted by the caller's model
    int njev = 0;            // Jacobian evaluations, counted likewise
    int ncyc = 0;            // maximum number of cycles / of residual evaluations
    int nfree = 0;           // number of free (refined) parameters
    int weight = 0;          // weighting scheme; 1: w = 1/y in the Marquardt cycles
    int nprint = 0;          // print interval of the cores (0: no print requests)
    float tol = 0.0f;        // convergence tolerance
    float percent = 0.0f;    // largest relative change of a parameter in one cycle, per cent
};

// The model parameters, with their refinement codes (0 = fixed). In coded mode the code
// is the number of the free variable that drives the parameter, through its multiplier.
struct LSQ_State_Type {
    int npar = 0;
    bool coded_mode = false;
    std::array<float, LSQ_Max_Parameters> multiplier{};
    std::array<float, LSQ_Max_Parameters> value{};
    std::array<float, LSQ_Max_Parameters> sigma{};
    std::array<float, LSQ_Max_Parameters> derivative{};
    std::array<std::int16_t, LSQ_Max_Parameters> refine_code{};
    std::array<std::string, LSQ_Max_Parameters> name{};  // at most 40 characters
};

// Observations of the Marquardt driver and cycle: nobs values of x, y, w and yc.
struct LSQ_Data_Type {
    int nobs = 0;
    int iw = 0;  // not used by the Marquardt operations
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> w;
    std::vector<float> yc;  // calculated values (output)
};

// Model with analytic derivatives: iflag 1 asks for fvec at x (fjac left alone), 2 for
// fjac(i, j) = d fvec(i) / d x(j) (fvec left alone), 0 is a print request. Setting iflag
// negative stops the fit.
using LM_Jacobian_Model = std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec,
                                             Matrix<float>& fjac, int& iflag)>;
// Model giving residuals only: iflag 1 or 2 asks for fvec at x, 0 is a print request.
using LM_Residual_Model =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag)>;

// ---- Module state (one fit at a time) ----

// Never cleared by the module: once a driver sets them they stay set.
inline bool LSQ_Error_Flag = false;
inline std::string LSQ_Error_Message;  // at most 150 characters, no trailing blanks

// Curvature (normal) matrix and work matrix, indexed from 0: free parameters i and j
// (counted from 1) meet at (i-1, j-1); only the leading nfree x nfree blocks are
// meaningful. Sized to 3000 x 3000 (zero-filled) by the first fit of the program.
inline Matrix<float> LSQ_Curvature_Matrix;
inline Matrix<float> LSQ_Work_Matrix;
inline std::array<std::string, LSQ_Max_Parameters> LSQ_Free_Names{};

// By model parameter number: value proposed in the current Marquardt cycle and its
// change from the old value.
inline std::array<float, LSQ_Max_Parameters> Marquardt_New_Values{};
inline std::array<float, LSQ_Max_Parameters> Marquardt_Shifts{};

// Sizes the two module matrices on first use (a no-op afterwards).
void Allocate_LSQ_Matrices();
// Sets the module error flag and stores the message cut to 150 characters.
void Set_LSQ_Error(const std::string& message);

}  // namespace odx
