#pragma once
// General mathematics of the library: state and tolerance tests, angles in degrees,
// special functions, integer utilities, dense linear algebra, Debye functions,
// array utilities, eigen-solvers, singular values, sorting and splines.

#include "math/comparisons.h"
#include "math/cubic_splines.h"
#include "math/debye_functions.h"
#include "math/degree_trigonometry.h"
#include "math/eigen_symmetric.h"
#include "math/index_sort.h"
#include "math/integer_utilities.h"
#include "math/linear_dependence.h"
#include "math/lu_decomposition.h"
#include "math/math_state.h"
#include "math/matrix.h"
#include "math/singular_value_decomposition.h"
#include "math/special_functions.h"
#include "math/vector_utilities.h"
