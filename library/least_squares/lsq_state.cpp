/*
 * Sizes the module matrices on demand and records the latest error in module state.
 */
#include "least_squares/lsq_records.h"

namespace odx {

void Allocate_LSQ_Matrices() {
    // Reallocating here would wipe the results a fit leaves for the writers, which call this too.
    if (LSQ_Curvature_Matrix.rows() != LSQ_Max_Parameters)
        LSQ_Curvature_Matrix = Matrix<float>(LSQ_Max_Parameters, LSQ_Max_Parameters);
    if (LSQ_Work_Matrix.rows() != LSQ_Max_Parameters)
        LSQ_Work_Matrix = Matrix<float>(LSQ_Max_Parameters, LSQ_Max_Parameters);
}

void Set_LSQ_Error(const std::string& message) {
    LSQ_Error_Flag = true;
    // Cut first, since the cut itself can leave blanks at the end.
    std::string m = message.substr(0, LSQ_Message_Length);
    while (!m.empty() && m.back() == ' ') m.pop_back();  // back() of an empty message would read before it
    LSQ_Error_Message = m;
}

}  // namespace odx
