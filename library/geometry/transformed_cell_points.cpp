/*
 * Fills a new cell with the lattice copies of a list of points. The matrix is inverted, a box of
 * old-cell translations covering the new cell is derived from its corners, and each shifted point
 * is converted and reduced into the new cell. A copy that matches one already kept is skipped; the
 * others are appended and numbered. The output list doubles as the memory for that search, so it
 * must be a different object from the input.
 */
#include "geometry/transformed_cell_points.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry3d/math3d.h"
#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"

namespace odx {

void Points_In_Transformed_Cell(const Mat3& matrix, const Vec3& origin, const Point_List_Type& input,
                                Point_List_Type& output, int& status) {
    status = 0;
    Mat3 b{};
    Invert_3x3_Flagged(matrix, b, status);
    // Returning before anything is written to output is what preserves the caller's list when the
    // inversion fails.
    if (status != 0) return;

    // Translation ranges from the corners of the new cell in old coordinates.
    int lo[3], hi[3];
    // The corner at the origin is covered by the 0 in the minimum, and the 1 in the maximum keeps
    // at least one neighbouring cell for small new cells. For a doubled axis the range is 0 to 2;
    // the surplus end gives repeats that the search below removes.
    for (int j = 0; j < 3; ++j) {
        const float m1 = matrix[0][j], m2 = matrix[1][j], m3 = matrix[2][j];
        const float corners[7] = {m1, m2, m3, m1 + m2, m1 + m3, m2 + m3, m1 + m2 + m3};
        const float cmin = *std::min_element(corners, corners + 7);
        const float cmax = *std::max_element(corners, corners + 7);
        lo[j] = static_cast<int>(std::lround(std::min(0.0f, cmin)));
        hi[j] = static_cast<int>(std::lround(std::max(1.0f, cmax)));
    }

    int n = 0;
    // a Num_Points above the entries held would read past Point_Coords or Point_Name
    const int n_in = std::min<int>(input.Num_Points, static_cast<int>(
                                                         std::min(input.Point_Coords.size(), input.Point_Name.size())));
    for (int i = 0; i < n_in; ++i) {
        const Vec3& x = input.Point_Coords[i];
        std::string name = input.Point_Name[i];
        // back() of an empty name would read before it
        while (!name.empty() && name.back() == ' ') name.pop_back();
        for (int l1 = lo[0]; l1 <= hi[0]; ++l1)
            for (int l2 = lo[1]; l2 <= hi[1]; ++l2)
                for (int l3 = lo[2]; l3 <= hi[2]; ++l3) {
                    const Vec3 d{x[0] + static_cast<float>(l1) - origin[0], x[1] + static_cast<float>(l2) - origin[1],
                                 x[2] + static_cast<float>(l3) - origin[2]};
                    Vec3 y{};
                    // The rows of matrix are the new basis vectors, so coordinates transform with
                    // the transposed inverse: the first index of b runs over the old axes.
                    // Swapping the indices would go unnoticed for diagonal matrices.
                    for (int k = 0; k < 3; ++k)
                        y[k] = Reduce_To_Cell(b[0][k] * d[0] + b[1][k] * d[1] + b[2][k] * d[2]);
                    bool repeat = false;
                    for (int p = n - 1; p >= 0; --p) {
                        const Vec3& q = output.Point_Coords[p];
                        // A difference of whole cells counts as the same point, whichever input
                        // point it came from, so the first name wins.
                        if (Is_Lattice_Vector(Vec3{q[0] - y[0], q[1] - y[1], q[2] - y[2]}, "P")) {
                            repeat = true;
                            break;
                        }
                    }
                    if (repeat) continue;
                    // The three arrays are lengthened separately because the caller's may differ
                    // in length. Point_Class gets 0 in new entries, while existing entries keep
                    // their value.
                    if (static_cast<int>(output.Point_Coords.size()) <= n) output.Point_Coords.resize(n + 1);
                    if (static_cast<int>(output.Point_Name.size()) <= n) output.Point_Name.resize(n + 1);
                    if (static_cast<int>(output.Point_Class.size()) <= n) output.Point_Class.resize(n + 1, 0);
                    ++n;
                    output.Point_Coords[n - 1] = y;
                    // From the thousandth point a three-digit field would hold "***": every point
                    // from there on would get the same name, so the number takes the digits it needs.
                    const char* fmt = n < 10 ? "(a,a,i1)" : n < 100 ? "(a,a,i2)" : n < 1000 ? "(a,a,i3)" : "(a,a,i0)";
                    std::string label = rt::format(fmt, name, "_", n);
                    if (label.size() > 12) label.resize(12);
                    output.Point_Name[n - 1] = label;
                }
    }
    // Entries past n stay as they were, and an empty input gives a count of 0.
    output.Num_Points = n;
}

}  // namespace odx
