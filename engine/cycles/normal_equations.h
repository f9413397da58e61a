#pragma once
// Normal equations of the least-squares cycle: accumulation of one observation,
// symmetrisation, diagonal check, Gauss-Jordan solution and inversion, covariance
// scaling and damping of oscillating shifts.
//
// The matrices are column-major with leading dimension ld (element (i, j), 1-based,
// is m[(i-1) + ld*(j-1)]), as RJAC is stored.
#include <span>

namespace korvane {

// Adds one weighted observation to the upper triangle (row <= column) of the normal
// matrix and to the normal vector: m(j,k) += w d(j) d(k) for j <= k, v(j) += w r d(j).
// Pure kernel: reads its arguments, writes only m and v.
void Accumulate_Normal_Point(std::span<const float> deriv, float residual, float weight,
                             float* matrix, int ld, float* vector);

// The same for count points at once, point i with derivatives deriv[i*n .. i*n+n-1]:
// every element receives the points' terms in point order, as count calls of
// Accumulate_Normal_Point would add them, with one pass over the matrix per four points.
void Accumulate_Normal_Points(int n, int count, const float* deriv, const float* residual, const float* weight,
                              float* matrix, int ld, float* vector);

// Copies the upper triangle of the leading n by n block onto the lower one.
void Symmetrise_Normal_Matrix(float* matrix, int ld, int n);

// First parameter (1-based) whose diagonal element is below 1.0e-30, 0 when none.
int First_Vanishing_Diagonal(const float* matrix, int ld, int n);

// Solves the normal equations in double precision and replaces the matrix by its
// inverse and the vector by the solution. False on a singular pivot (the caller
// reports it); the matrix and vector are then left as they were.
bool Gauss_Jordan_Inverse(float* matrix, int ld, float* vector, int n, float& condition);

// Gauss_Jordan_Inverse on RJAC and VX; on a singular pivot writes its messages to the
// listing and the run log and ends the program. Returns false only when the stop
// handler of a test returns.
bool Solve_Normal_Equations(float* matrix, int ld, float* vector, int n, float& condition);

// Multiplies the leading n by n block by max(1, chi2).
void Scale_Covariance(float* matrix, int ld, int n, float chi2);

// Halves a shift that changes sign with a magnitude of at least 0.75 of the previous
// accepted shift; otherwise the shift becomes the previous one.
void Damp_Oscillating_Shifts(float* shifts, float* previous, int n);

}  // namespace korvane
