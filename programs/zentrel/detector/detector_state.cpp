#include "detector/detector_state.h"

#include <cmath>

namespace zentrel {

const odx::SXTAL_Numor_Type* Current_Numor_Record() {
    const Viewer_Numor_List_Type& l = Viewer_Numor_List;
    const int i = l.Current_Index;
    if (i < 1 || i > l.N_Numors || i > static_cast<int>(l.Numors.size())) return nullptr;  // an index outside the loaded numors would read past Numors
    return &l.Numors[static_cast<std::size_t>(i - 1)];
}

float Numor_Count(const odx::SXTAL_Numor_Type& n, int p, int f) {
    if (p < 1 || f < 1 || p > n.counts.rows() || f > n.counts.cols()) return 0.0f;  // a pixel or frame outside the count table would read past it
    return n.counts(p - 1, f - 1);
}

int Nearest(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace zentrel
