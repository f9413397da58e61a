#pragma once
// Levenberg-Marquardt minimisation of a sum of squares in single precision: the
// trust-region cores with analytic and forward-difference Jacobians, the parameter of
// the damped step with its least-squares solve, the column-pivoted QR factorisation,
// the forward-difference Jacobian, and two simple entry points.
//
// Termination codes (info): 0 improper input; 1 relative reduction of the sum of squares
// at most ftol; 2 relative error between x and the solution at most xtol; 3 both; 4 fvec
// orthogonal to the Jacobian's columns (gnorm <= gtol); 5 nfev reached maxfev; 6 ftol,
// 7 xtol, 8 gtol too small for machine precision; negative: the model's stop request.
//
// ipvt holds 0-based column numbers: column j of the permutation P is column ipvt[j]
// of the identity. Only mode 1 (scaling from the Jacobian's column norms) is accepted;
// mode 2 would need a scaling vector that these interfaces cannot take, and is improper.

#include <span>
#include <vector>

#include "least_squares/lsq_records.h"
#include "math/matrix.h"

namespace odx {

inline constexpr float LM_Machine_Precision = 1.1920929e-7f;  // 2**-23
inline constexpr float LM_Dwarf = 1.17549435e-38f;            // smallest normal float

// QR factorisation of the m x n matrix a with column pivoting (pivot true): a receives
// the Householder vectors in its lower trapezoid and the strict upper triangle of R;
// rdiag the diagonal of R; acnorm the column norms of the input.
void QR_Factorization(int m, int n, Matrix<float>& a, bool pivot, std::vector<int>& ipvt,
                      std::vector<float>& rdiag, std::vector<float>& acnorm);

// Levenberg-Marquardt parameter par for which the damped Gauss-Newton step x of the
// factored problem (upper triangle of r, pivots ipvt, Q^T b in qtb) has a scaled length
// near delta. The strict lower triangle of r's leading n x n block is overwritten;
// sdiag gets the diagonal of the triangular factor of the damped system.
void LM_Parameter(int n, Matrix<float>& r, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x,
                  std::span<float> sdiag);

// Trust-region core with the model's analytic Jacobian. fjac (resized to m x n) ends
// with R of the last factorisation in its upper triangle. factored, when given, tells
// whether a factorisation of a Jacobian was formed at all.
void LM_Derivative_Core(const LM_Jacobian_Model& model, int m, int n, std::span<float> x,
                        std::span<float> fvec, Matrix<float>& fjac, float ftol, float xtol, float gtol,
                        int maxfev, int mode, float factor, int nprint, int& info, int& nfev, int& njev,
                        std::vector<int>& ipvt, bool* factored = nullptr);

// Forward-difference Jacobian at x, fvec holding the residuals at x. A stop request of
// the model ends the loop at once, with x[j] left displaced.
void Forward_Difference_Jacobian(const LM_Residual_Model& model, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, Matrix<float>& fjac, int& iflag, float epsfcn);

// Trust-region core with a forward-difference Jacobian.
void LM_Difference_Core(const LM_Residual_Model& model, int m, int n, std::span<float> x,
                        std::span<float> fvec, float ftol, float xtol, float gtol, int maxfev, float epsfcn,
                        int mode, float factor, int nprint, int& info, int& nfev, Matrix<float>& fjac,
                        std::vector<int>& ipvt, bool* factored = nullptr);

// Simple entries: ftol = xtol = tol, gtol = 0, factor 100; a reached gtol limit (8) is
// reported as 4.
void LM_Simple_Difference(const LM_Residual_Model& model, int m, int n, std::span<float> x,
                          std::span<float> fvec, float tol, int nprint, int& info, std::vector<int>& ipvt);
void LM_Simple_Derivative(const LM_Jacobian_Model& model, int m, int n, std::span<float> x,
                          std::span<float> fvec, Matrix<float>& fjac, float tol, int nprint, int& info,
                          std::vector<int>& ipvt);

}  // namespace odx
