// Orientation matrices of reciprocal-lattice planes and cells, the nodes of one plane or
// of the whole lattice inside the resolution sphere, and the points of the structure's
// reflections.
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "geometry3d/math3d.h"
#include "math/matrix.h"
#include "math/vector_utilities.h"
#include "halvorn/halvorn_core.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace halvorn {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and positive and negative indices
// are treated alike.
int nint(float x) { return static_cast<int>(std::lround(x)); }

Vec3 mat_vec(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// The product acts on column vectors through mat_vec, so mat_mul(a, b) applies b first and then a.
Mat3 mat_mul(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

namespace {

// The reciprocal metric as the library's metric routines take it.
odx::Matrix<float> metric(const Mat3& g) {
    odx::Matrix<float> m(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = g[i][j];
    return m;
}
float metric_dot(const Vec3& u, const Vec3& v, const odx::Matrix<float>& g) { return odx::Scalar_Product_Metric_R(u, v, g); }
float metric_length(const Vec3& u, const odx::Matrix<float>& g) { return odx::Vector_Modulus_Metric_R(u, g); }

// Trial directions for the vector out of the plane, simplest first. For integer h1 and h2 that are
// not parallel, one of the three axes already has a triple product of at least 1 in size, so the
// diagonals matter only for fractional vectors.
constexpr std::array<Vec3, 16> third_vectors{{{1, 0, 0},  {0, 1, 0},   {0, 0, 1},   {1, 1, 0},  {1, 0, 1},   {0, 1, 1},
                                              {-1, 1, 0}, {-1, 0, 1},  {0, -1, 1},  {1, 1, 1},  {-1, 1, 1},  {1, -1, 1},
                                              {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}}};

}  // namespace

// Builds b so that mat_vec(b, hkl) is Cartesian, with h1 along +x, h2 in the xy plane on the +y
// side and +z completing a right-handed set. It works out the images of h1, h2 and a third vector
// w from their lengths and scalar products in the reciprocal metric, then solves for the matrix
// that gives them. The vectors h1 and h2 must be non-zero and not parallel, because l1, l2 and s
// are divisors below.
void Plane_Orientation_Matrix(const Vec3& h1, const Vec3& h2, const odx::Cell_Type& cell, Mat3& b) {
    const odx::Matrix<float> gr = metric(cell.GR);
    const float l1 = metric_length(h1, gr), l2 = metric_length(h2, gr);
    const float c = metric_dot(h1, h2, gr) / (l1 * l2);
    // Rounding can bring c * c slightly above 1; the clamp keeps the square root from becoming
    // NaN.
    const float s = std::sqrt(1.0f - std::min(c * c, 1.0f));
    Vec3 w = third_vectors[15];
    float t = odx::Triple_Product_R(h1, h2, w);
    for (const Vec3& trial : third_vectors) {
        const float tt = odx::Triple_Product_R(h1, h2, trial);
        if (tt > 0.1f) {
            w = trial;
            t = tt;
            break;
        }
        // A left-handed trial is reversed, so that w lies on the +z side. With h1 = (1,0,0) and h2
        // = (0,-1,0), the trial (0,0,1) gives -1 and w becomes (0,0,-1).
        if (tt < -0.1f) {
            w = {-trial[0], -trial[1], -trial[2]};
            t = -tt;
            break;
        }
    }
    const float lw = metric_length(w, gr);
    // The component of w along h1, that is (h1 . w) / l1.
    const float x = lw * (metric_dot(h1, w, gr) / (l1 * lw));
    const float det_gr = odx::Determinant_3x3_R(cell.GR);
    // Height of w above the plane: the volume spanned by h1, h2 and w, which is |t| times the root
    // of the metric determinant, divided by the base area l1 * l2 * s.
    const float z = std::fabs(t) * std::sqrt(std::max(0.0f, det_gr)) / (s * l1 * l2);
    // The size of y closes |w|; its sign keeps the scalar product of h2 and w.
    float y = std::sqrt(std::max(0.0f, lw * lw - x * x - z * z));
    // Since h2 . w = l2 * c * x + l2 * s * y, taking away the x part leaves a number with the sign
    // of y.
    if (metric_dot(h2, w, gr) - l2 * c * x < 0.0f) y = -y;
    const Mat3 h{{h1, h2, w}};
    const Mat3 images{{{l1, 0.0f, 0.0f}, {l2 * c, l2 * s, 0.0f}, {x, y, z}}};
    // The vectors and their images stand as rows here, so the solution is the transpose of the
    // matrix wanted; the loop below turns it round for use on column vectors.
    const Mat3 hc = mat_mul(odx::Inverse_3x3_R(h), images);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b[i][j] = hc[j][i];
    // Shared state: each call resets the spot size from its own h1, so the last call made decides
    // it.
    Spot_Size = 0.7f * l1;
}

void Set_Cell_Orientations() {
    auto& in = Visualiser_Input;
    for (int k = 0; k < in.Cell_Count && k < 3; ++k) {
        Mat3 bk{};
        Plane_Orientation_Matrix({1, 0, 0}, {0, 1, 0}, in.Cells[k], bk);
        // The origin, then the Cartesian images of the three reciprocal axes. Each cell gets its
        // own frame, with its first axis along x.
        Cell_Bases[k] = {Vec3{0, 0, 0}, mat_vec(bk, {1, 0, 0}), mat_vec(bk, {0, 1, 0}), mat_vec(bk, {0, 0, 1})};
        // Only the first cell, the structure's, defines the way back from Cartesian coordinates to
        // indices.
        if (k == 0) Cart_To_Hkl = odx::Inverse_3x3_R(bk);
    }
    Shown_Cell_Bases = Cell_Bases;
}

namespace {

// The node lists are counted in int and allocated whole: a box of indices of more nodes
// than an int counts (a plane of a cell with long edges at a small d_min holds billions),
// or whose lists memory cannot hold, is refused; the lists keep what they held.
void refuse_nodes(double nodes, std::string_view what, std::string_view limit) {
    odx::Show_Error(odx::ftext::cat({what, " holds about ",
                                     nodes < 9.0e18 ? rt::format_list_value(std::llround(nodes))
                                                    : rt::format_list_value(static_cast<float>(nodes)),
                                     " nodes within d_min, more than ", limit}));
    Visualiser_Input.Read_Status = -1;
}

// Takes the count as a double, so that it can be tested before any int arithmetic could overflow.
// A true result means that the message has been shown and Read_Status set, so the caller only has
// to return.
bool too_many_nodes(double nodes, std::string_view what) {
    if (nodes <= static_cast<double>(std::numeric_limits<int>::max())) return false;
    refuse_nodes(nodes, what, std::to_string(std::numeric_limits<int>::max()));
    return true;
}

// Lists for n nodes, moved in only when both could be allocated.
bool allocate_nodes(long n, double nodes, std::string_view what) {
    odx::Reflection_List_Type list;
    std::vector<Vec3> coords;
    try {
        odx::Allocate_Reflection_List(list, static_cast<int>(n));
        coords.assign(static_cast<std::size_t>(n), Vec3{});
    } catch (const std::bad_alloc&) {
        refuse_nodes(nodes, what, "memory holds");
        return false;
    }
    Lattice_Nodes = std::move(list);
    Node_Coords = std::move(coords);
    return true;
}

// The size of the box of indices i = -(m+1) .. m+1 along one vector, m = nint(1/(d_min |v|)).
double box_side(double q, float length) { return 2.0 * std::round(q / length) + 3.0; }

// A resolution limit that gives no box of nodes: told, and the read fails.
void no_nodes() {
    odx::Show_Error("Number of estimated reflections was zero!");
    Visualiser_Input.Read_Status = -1;
}

}  // namespace

// Fills Lattice_Nodes and Node_Coords with the combinations i * h1 + j * h2 whose d-spacing is at
// least d_min, and returns their number. When it refuses, it returns the count of the nodes still
// held from before.
int Generate_Plane_Reflections(const Vec3& h1, const Vec3& h2, float d_min) {
    auto& in = Visualiser_Input;
    const odx::Cell_Type& cell = in.Cells[0];
    Plane_Orientation_Matrix(h1, h2, cell, Plane_Matrix);
    const odx::Matrix<float> gr = metric(cell.GR);
    const float q = 1.0f / d_min;
    if (!std::isfinite(q)) {
        no_nodes();
        return Lattice_Nodes.Num_Reflections;
    }
    const double nodes = box_side(q, metric_length(h1, gr)) * box_side(q, metric_length(h2, gr));
    if (too_many_nodes(nodes, "The plane of the view")) return Lattice_Nodes.Num_Reflections;
    const int m1 = nint(q / metric_length(h1, gr));
    const int m2 = nint(q / metric_length(h2, gr));
    // The lists are sized for the whole index box. With d_min = 1 and |h1| = 0.125, m1 is 8 and i
    // runs from -9 to 9, which is 2 * 8 + 3 = 19 values.
    const long n = static_cast<long>(2 * m2 + 3) * (2 * m1 + 3);
    if (n <= 0) {
        no_nodes();
        return Lattice_Nodes.Num_Reflections;
    }
    if (!allocate_nodes(n, nodes, "The plane of the view")) return Lattice_Nodes.Num_Reflections;
    int count = 0;
    for (int i = -(m1 + 1); i <= m1 + 1; ++i) {
        for (int j = -(m2 + 1); j <= m2 + 1; ++j) {
            // The origin has zero length and so an infinite d, which the d_min test would let
            // through.
            if (i == 0 && j == 0) continue;
            const Vec3 v{i * h1[0] + j * h2[0], i * h1[1] + j * h2[1], i * h1[2] + j * h2[2]};
            const float d = 1.0f / metric_length(v, gr);
            if (d < d_min) continue;
            auto& node = Lattice_Nodes.Reflections[static_cast<std::size_t>(count)];
            // The stored indices are rounded because h1 and h2 may be fractional; the coordinates
            // below use the unrounded v.
            node.Hkl = {nint(v[0]), nint(v[1]), nint(v[2])};
            // For a node, S holds the d-spacing itself, not a reciprocal length.
            node.S = d;
            Node_Coords[static_cast<std::size_t>(count)] = mat_vec(Plane_Matrix, v);
            ++count;
        }
    }
    // The lists keep their full box size; only the first count entries are filled, so readers must
    // stop at Num_Reflections.
    Lattice_Nodes.Num_Reflections = count;
    return count;
}

// The smaller of the declared count and the records held, so that loops up to it stay inside the
// vector.
int Reflection_Count() {
    const auto& r = Visualiser_Input.Reflections;
    return std::min<int>(r.Num_Reflections, static_cast<int>(r.Reflections.size()));
}

float Reflection_Value(const odx::Reflection_Data_Type& r) {
    switch (Intensity_Mode) {
        case 1: return r.Fc;
        case 2: return r.Aux_2;
        default: return r.Fobs;
    }
}

// Resets the three parallel point arrays to n cleared entries, where one index means the same
// point in each. Point_Count is left alone: callers set it once the rows are filled.
void Allocate_Points(int n) {
    const auto size = static_cast<std::size_t>(std::max(0, n));
    Point_Coords.assign(size, Point_Row{});
    Point_Indices.assign(size, Vec3i{});
    Point_Inside.assign(size, false);
}

// Does for three axes what Generate_Plane_Reflections does for a plane, then places the
// structure's reflections in the same frame. The optional matrix m turns only those points, not
// the nodes. If the nodes are refused, the points are left untouched.
void Generate_Lattice_Nodes(const std::optional<Mat3>& m) {
    auto& in = Visualiser_Input;
    const odx::Cell_Type& cell = in.Cells[0];
    Plane_Orientation_Matrix({1, 0, 0}, {0, 1, 0}, cell, Lattice_Matrix);
    const odx::Matrix<float> gr = metric(cell.GR);
    const float q = 1.0f / in.D_Min;
    if (!std::isfinite(q)) return no_nodes();
    const double nodes = box_side(q, metric_length({1, 0, 0}, gr)) * box_side(q, metric_length({0, 1, 0}, gr)) *
                         box_side(q, metric_length({0, 0, 1}, gr));
    if (too_many_nodes(nodes, "The reciprocal lattice")) return;
    const int ma = nint(q / metric_length({1, 0, 0}, gr));
    const int mb = nint(q / metric_length({0, 1, 0}, gr));
    const int mc = nint(q / metric_length({0, 0, 1}, gr));
    const long n = static_cast<long>(2 * mb + 3) * (2 * ma + 3) * (2 * mc + 3);
    if (n <= 0) return no_nodes();
    if (!allocate_nodes(n, nodes, "The reciprocal lattice")) return;
    int count = 0;
    for (int h = -(ma + 1); h <= ma + 1; ++h)
        for (int k = -(mb + 1); k <= mb + 1; ++k)
            for (int l = -(mc + 1); l <= mc + 1; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                const Vec3 v{float(h), float(k), float(l)};
                const float d = 1.0f / metric_length(v, gr);
                // Drops the corners and the margin of the box: with a* = 0.125 and d_min = 1, h =
                // 8 gives d = 1 and stays, while h = 9 gives 0.889 and goes.
                if (d < in.D_Min) continue;
                auto& node = Lattice_Nodes.Reflections[static_cast<std::size_t>(count)];
                node.Hkl = {h, k, l};
                node.S = d;
                Node_Coords[static_cast<std::size_t>(count)] = mat_vec(Lattice_Matrix, v);
                ++count;
            }
    Lattice_Nodes.Num_Reflections = count;

    const int nr = Reflection_Count();
    // Without reflections the point arrays and Point_Count keep what they held.
    if (nr <= 0) return;
    Allocate_Points(nr);
    for (int i = 0; i < nr; ++i) {
        const auto& r = in.Reflections.Reflections[static_cast<std::size_t>(i)];
        Vec3 p = mat_vec(Lattice_Matrix, {float(r.Hkl[0]), float(r.Hkl[1]), float(r.Hkl[2])});
        if (m) p = mat_vec(*m, p);
        auto& row = Point_Coords[static_cast<std::size_t>(i)];
        // The row holds x, y, z, the value chosen by Intensity_Mode and 1/S; a reflection with S
        // of zero gets Largest_Real instead of a division by zero.
        row = {p[0], p[1], p[2], Reflection_Value(r), r.S > 0.0f ? 1.0f / r.S : Largest_Real};
        Point_Indices[static_cast<std::size_t>(i)] = r.Hkl;
        // Every reflection is marked as inside; Box_Limits is not consulted here, unlike for
        // points from measured angles.
        Point_Inside[static_cast<std::size_t>(i)] = true;
    }
    Point_Count = nr;
}

void Set_Index_Ranges() {
    const int n = Reflection_Count();
    // The scan below starts from list[0], so an empty list has to leave here, with ranges and
    // layers reset.
    if (n <= 0) {
        Index_Range = {};
        Layer_Index = {0, 0, 0};
        return;
    }
    const auto& list = Visualiser_Input.Reflections.Reflections;
    for (int a = 0; a < 3; ++a) {
        int lo = list[0].Hkl[a], hi = lo;
        for (int i = 1; i < n; ++i) {
            lo = std::min(lo, list[static_cast<std::size_t>(i)].Hkl[a]);
            hi = std::max(hi, list[static_cast<std::size_t>(i)].Hkl[a]);
        }
        Index_Range[a] = {lo, hi};
        // The layer starts at 0, or at the lowest index when that is positive: a range from -3
        // gives 0, one from 2 gives 2.
        Layer_Index[a] = std::max(0, lo);
    }
}

}  // namespace halvorn
