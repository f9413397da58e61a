/*
 * Runs two console calculators that work on the lattice vectors lying in one plane: one lists the
 * angles between the planes of a zone, the other finds lattice directions for the four edges of a
 * trapezoid. Both check Geometry_Cell_Given, read their input, and take two in-plane basis vectors
 * from Plane_Basis_From_HKL. Get_Zone_Vectors then combines that basis into a list of indices,
 * Cartesian coordinates and lengths, using the matrix built by Zone_Plane_Frame. Angles between
 * entries of that list come from Angle_From_Cartesian and are compared with the angles the user
 * typed, within a tolerance of at least one degree.
 */
#include "tavrexcon/geometry_zones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "cell/lattice_searches.h"
#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "math/comparisons.h"
#include "math/integer_utilities.h"
#include "math/matrix.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrexcon/tavrexcon_console.h"
#include "text/fixed_text.h"
#include "tavrexcon/tavrexcon_state.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

namespace {

using odx::Mat3;
using odx::Vec3;
using odx::Vec3i;

// The metric tensor as the library's matrix, for its metric products and lengths.
odx::Matrix<float> metric(const Mat3& g) {
    odx::Matrix<float> m(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = g[std::size_t(i)][std::size_t(j)];
    return m;
}
// Widens integer indices to float so that they can go into the float routines for frames and
// vector comparison.
Vec3 real(const Vec3i& v) { return {float(v[0]), float(v[1]), float(v[2])}; }

// Candidates for a third vector outside a given plane, tried in this order, so a cell axis is
// preferred to a diagonal. For two independent integer vectors one of the three axes already lies
// outside their plane.
constexpr std::array<Vec3, 16> Zone_Frame_Directions{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {-1, 1, 0}, {-1, 0, 1},
                                                      {0, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1},
                                                      {1, -1, -1}}};

// Prompts and reads in one step. The flush brings the prompt out before the program blocks on the
// keyboard. A false result means the read failed, and each caller decides whether to retry, use a
// default or stop.
template <class... A>
bool read_numbers(std::string_view prompt, A&... a) {
    rt::write_partial(rt::screen_unit, prompt);
    rt::flush(rt::screen_unit);
    return rt::read_list(rt::keyboard_unit, a...).ok();
}

}  // namespace

// Divides the dot product by both lengths, which the caller supplies and which must not be zero.
// With u = (3,0,0) and v = (2,2,0) the cosine is 6 / 3 / 2.828 = 0.707, giving 45 degrees.
float Angle_From_Cartesian(const Vec3& u, float lu, const Vec3& v, float lv) {
    // rounding can push the cosine past +-1, where acos gives a NaN angle
    const float c = std::clamp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / lu / lv, -1.0f, 1.0f);
    return odx::Acos_Deg_sp(c);
}

// Builds the matrix M that takes lattice indices to Cartesian coordinates with a1 along x and a2
// in the xy plane. The metric is the direct or the reciprocal one, as the flag says, and a1 and a2
// must refer to the same lattice. They must not be parallel, because their sine s12 is a divisor
// below.
void Zone_Plane_Frame(const Vec3& a1, const Vec3& a2, const odx::Cell_Type& cell, Mat3& M, bool direct) {
    const Mat3& G = direct ? cell.GD : cell.GR;
    const odx::Matrix<float> g = metric(G);
    const float l1 = odx::Vector_Modulus_Metric_R(a1, g), l2 = odx::Vector_Modulus_Metric_R(a2, g);
    const float c12 = odx::Scalar_Product_Metric_R(a1, a2, g) / (l1 * l2);
    // a rounded cosine above 1 would put a NaN sine into the zone frame
    const float s12 = std::sqrt(1.0f - std::min(1.0f, c12 * c12));
    Vec3 a3 = Zone_Frame_Directions.back();
    float tau = odx::Triple_Product_R(a1, a2, a3);
    // The first candidate clearly out of the plane wins. A negative triple product is cured by
    // reversing the candidate, so the accepted basis is right-handed and tau positive. For a1 =
    // (1,0,0) and a2 = (0,1,0) the first two axes give 0 and the third gives 1, so a3 = (0,0,1).
    // Integer vectors give whole-number products, so 0.1 merely separates zero from non-zero.
    for (const Vec3& t : Zone_Frame_Directions) {
        const float x = odx::Triple_Product_R(a1, a2, t);
        if (x > 0.1f) {
            a3 = t;
            tau = x;
            break;
        }
        if (x < -0.1f) {
            a3 = {-t[0], -t[1], -t[2]};
            tau = -x;
            break;
        }
    }
    const float l3 = odx::Vector_Modulus_Metric_R(a3, g);
    const float c13 = odx::Scalar_Product_Metric_R(a1, a3, g) / (l1 * l3);
    // The square root of the metric determinant is the cell volume, so tau * V is the volume
    // spanned by a1, a2 and a3. Dividing it by the base area l1 * l2 * s12 and by l3 leaves e, the
    // part of a unit vector along a3 that is normal to the plane.
    const float V = std::sqrt(odx::Determinant_3x3_R(G));
    const float e = std::fabs(tau) * V / (s12 * l1 * l2 * l3);
    // Cartesian images of a1 and a2. In a cubic cell of edge 4 with a1 = (1,0,0) and a2 = (1,1,0),
    // l1 is 4, l2 is 5.657 and both c12 and s12 are 0.707, so c1 = (4,0,0) and c2 = (4,4,0).
    const Vec3 c1{l1, 0.0f, 0.0f}, c2{l2 * c12, l2 * s12, 0.0f};
    // a rounded negative radicand would put a NaN into the third frame axis
    const Vec3 c3{l3 * c13, l3 * std::sqrt(std::max(0.0f, 1.0f - c13 * c13 - e * e)), l3 * e};
    // The columns of B are the three vectors as indices and those of C are the same vectors in
    // Cartesian form. M must satisfy M * B = C, hence M = C * inverse(B). B can be inverted
    // because its determinant has the size of tau, which is above 0.1 for an accepted candidate.
    Mat3 B{}, C{};
    for (int i = 0; i < 3; ++i) {
        B[std::size_t(i)] = {a1[std::size_t(i)], a2[std::size_t(i)], a3[std::size_t(i)]};
        C[std::size_t(i)] = {c1[std::size_t(i)], c2[std::size_t(i)], c3[std::size_t(i)]};
    }
    const Mat3 Bi = odx::Inverse_3x3_R(B);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 3; ++k) s += C[std::size_t(i)][std::size_t(k)] * Bi[std::size_t(k)][std::size_t(j)];
            M[std::size_t(i)][std::size_t(j)] = s;
        }
}

// Collects the lattice vectors i1 * a1 + i2 * a2 up to a length limit, one for each direction,
// with opposite directions counted separately. The three arrays of the list are filled in step, so
// one position describes the same vector in all of them.
void Get_Zone_Vectors(const Vec3i& a1, const Vec3i& a2, float limit, const odx::Cell_Type& cell, Zone_Vector_List& list, bool direct) {
    const odx::Matrix<float> G = metric(direct ? cell.GD : cell.GR);
    // In direct space the limit is the greatest length itself. In reciprocal space it is the
    // smallest d-spacing, and since length is 1/d a spacing of 0.5 allows lengths up to 2. The
    // limit must therefore be above zero, which the callers check.
    const float L = direct ? limit : 1.0f / limit;
    Mat3 M{};
    Zone_Plane_Frame(real(a1), real(a2), cell, M, direct);
    const float l1 = odx::Vector_Modulus_Metric_I(a1, G), l2 = odx::Vector_Modulus_Metric_I(a2, G);
    // Multiples tried on each side of zero: with L = 10 and l1 = 4, 2.5 rounds to 3 and one is
    // added, so i1 runs from -4 to 4. The extra step lets the length test below, rather than the
    // rounding, cut off the ends.
    const int r1 = int(std::lround(L / l1)) + 1, r2 = int(std::lround(L / l2)) + 1;
    list = Zone_Vector_List{};
    for (int i1 = -r1; i1 <= r1; ++i1)
        for (int i2 = -r2; i2 <= r2; ++i2) {
            // The null vector has no direction, and its zero length would become a divisor in
            // Angle_From_Cartesian.
            if (i1 == 0 && i2 == 0) continue;
            const Vec3i v{i1 * a1[0] + i2 * a2[0], i1 * a1[1] + i2 * a2[1], i1 * a1[2] + i2 * a2[2]};
            // Indices with a common factor repeat a shorter vector's direction: (2,0,0) is dropped
            // because (1,0,0) stands for it. Without this test the same angles would turn up again
            // for each multiple.
            if (!odx::Coprime_Components(v) || odx::Vector_Modulus_Metric_I(v, G) > L) continue;
            Vec3 c{};
            for (int i = 0; i < 3; ++i) c[std::size_t(i)] = M[std::size_t(i)][0] * float(v[0]) + M[std::size_t(i)][1] * float(v[1]) + M[std::size_t(i)][2] * float(v[2]);
            list.indices.push_back(v);
            list.cartesian.push_back(c);
            // The length is taken from the Cartesian components, so it matches the dot products
            // formed from them later.
            list.modulus.push_back(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
        }
    list.n_vectors = int(list.indices.size());
}

// Asks for a zone axis, optional special angles and a smallest d-spacing, then tabulates the angle
// for each pair of planes in the zone. A blank axis or spacing returns to the caller, while bad
// input restarts the loop. The wait after a message matters because the next pass clears the
// screen.
void Zone_Planes_Special_Angles() {
    const std::string rule = " " + std::string(68, '=');
    const char* title = "      Zone axis: list of zone planes and angles, special angles";
    for (;;) {
        Clear_Screen();
        for (const std::string& l : {std::string(" "), std::string("                   GENERAL CRYSTALLOGRAPHY CALCULATOR "), std::string(" "),
                                     std::string(title), rule, std::string(" "), std::string(" ")})
            put(l);
        if (!Geometry_Cell_Given) {
            put(" -> The unit cell must be given first !");
            wait();
            return;
        }
        const std::string a = ask(" => Enter the [uvw] indices of direction (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        Vec3i uvw{};
        if (!rt::read_list_from(ftext::adjustl(a), uvw[0], uvw[1], uvw[2]).ok()) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        int ns = 0;
        if (!read_numbers(" => Enter the number of special inter-face angles to match (<cr> for exit): ", ns)) {
            put(" -> Error in n_angles ... retry!");
            wait();
            continue;
        }
        std::vector<float> special;
        float tol = 1.0f;
        // With zero or a negative count the angle questions are skipped, special stays empty, and
        // the comparison loop and the second table do nothing. With a positive count special holds
        // exactly ns values, since a failed read ends the program.
        if (ns > 0) {
            for (int i = 1; i <= ns; ++i) {
                float x = 0.0f;
                if (!read_numbers(rt::format("(a,i2,a)", " => Enter the special angle : ", i, ": "), x)) rt::stop_program(1, "Error reading a special angle");
                special.push_back(x);
            }
            float t = 1.0f;
            if (!read_numbers(" => Angular tolerance in degrees (<cr> for exit): ", t)) t = 1.0f;
            // One degree is the floor: an entry of 0.2 is raised to 1, and a failed read also
            // gives 1.
            tol = std::max(1.0f, t);
        }
        const std::string b = ask(" => Enter the minimum d-spacing of planes (<cr> for exit): ", 80);
        if (ftext::is_blank(b)) return;
        float dmin = 0.0f;
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // values.
        if (!rt::read_list_from(ftext::adjustl(b), dmin).ok() || !(dmin > 0.0f)) {
            put(" -> Error in dmin ... retry!");
            wait();
            continue;
        }
        odx::Lattice_Plane_Record plane;
        bool ok = false;
        odx::Plane_Basis_From_HKL(dmin, uvw, Geometry_Cell, plane, ok);
        // The basis vectors in plane are used only after this test has passed.
        if (!ok) {
            put(rt::format("(a,3i3,a)", " => Problem in getting the basis in the reciprocal plane perpendicular to [", uvw[0], uvw[1], uvw[2], "]"));
            wait();
            continue;
        }
        put_log(" ");
        put_log(title);
        put_log(rule);
        put_log(" ");
        Zone_Vector_List list;
        Get_Zone_Vectors(plane.In_Plane_1, plane.In_Plane_2, dmin, Geometry_Cell, list);
        const char* h1 = "    Face indices    Face indices     Normal Angle     Face Angle";
        const char* h2 = "    ============    ============     ============     ==========";
        put_log(h1);
        put_log(h2);
        put(h1);
        put(h2);
        // A pair of zone planes whose face angle agrees with one of the special angles.
        struct Face_Pair_Match {
            float face;
            // first and second are positions in the zone vector list and special is a position in
            // the array of entered angles, so a match is valid only while both are unchanged.
            int first, second, special;
        };
        // Matches are held back until the full table is out, so that they can follow it as a table
        // of their own.
        std::vector<Face_Pair_Match> matches;
        const int n = list.n_vectors;
        // n is a signed int, so an empty list gives the bound -1 and no pass at all.
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 1; j < n; ++j) {
                const float phi = Angle_From_Cartesian(list.cartesian[std::size_t(i)], list.modulus[std::size_t(i)], list.cartesian[std::size_t(j)],
                                                       list.modulus[std::size_t(j)]);
                // The list holds plane normals, and the angle inside the edge where two faces meet
                // is the supplement of the angle between their normals: normals 60 degrees apart
                // mean a face angle of 120.
                const float face = 180.0f - phi;
                const auto& p = list.indices[std::size_t(i)];
                const auto& q = list.indices[std::size_t(j)];
                both(rt::format("(2(4x,3i4),2(6x,f10.4))", p[0], p[1], p[2], q[0], q[1], q[2], phi, face));
                for (int s = 0; s < ns; ++s)
                    if (std::fabs(face - special[std::size_t(s)]) < tol) matches.push_back({face, i, j, s});
            }
        if (ns > 0) {
            const std::vector<std::string> head = {"", "    Special angles to compare with calculations",
                                                   "    ============    ============     ==============     ================",
                                                   "    Face indices    Face indices     Observed Angle     Calculated Angle",
                                                   "    ============    ============     ==============     ================"};
            for (const auto& l : head) put(l);
            for (const auto& l : head) put_log(l);
            for (const Face_Pair_Match& m : matches) {
                const auto& p = list.indices[std::size_t(m.first)];
                const auto& q = list.indices[std::size_t(m.second)];
                both(rt::format("(2(4x,3i4),2(7x,f10.4))", p[0], p[1], p[2], q[0], q[1], q[2], special[std::size_t(m.special)], m.face));
            }
        }
        put("");
        wait();
    }
}

// Finds four lattice directions in the plane (hkl) whose successive angles agree with those of a
// measured trapezoid. Candidate pairs are first gathered for each angle, then a pair for A1 is
// joined to a pair for A3, and the two angles between the pairs are checked against A2 and A4.
void Index_Trapezoid_Edges() {
    const std::string rule = " " + std::string(47, '=');
    const char* title = "          Indexing edges of trapezoids";
    for (;;) {
        Clear_Screen();
        for (const std::string& l : {std::string(" "), std::string("        GENERAL CRYSTALLOGRAPHY CALCULATOR "), std::string(" "), std::string(title), rule,
                                     std::string(" "), std::string(" ")})
            put(l);
        if (!Geometry_Cell_Given) {
            put(" -> The unit cell must be given first !");
            wait();
            return;
        }
        const std::string a = ask(" => Enter the (hkl) indices of plane (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        Vec3i hkl{};
        if (!rt::read_list_from(ftext::adjustl(a), hkl[0], hkl[1], hkl[2]).ok()) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        std::array<float, 4> A{};
        for (int p = 1; p <= 3; ++p) {
            if (!read_numbers(rt::format("(2(a,i2),a)", " => Enter the angle between edge: ", p, " and edge ", p + 1, ": "), A[std::size_t(p - 1)]))
                rt::stop_program(1, "Error reading an edge angle");
        }
        // The four angles go once round the figure, so the last follows from the others: 70, 110
        // and 70 leave 110. A[0] lies between edges 1 and 2, A[1] between 2 and 3, A[2] between 3
        // and 4, and A[3] between 4 and 1.
        A[3] = 360.0f - A[0] - A[1] - A[2];
        const std::string b = ask(" => Enter the maximun distance in angstrom for n_uvw (<cr> for exit): ", 80);
        if (ftext::is_blank(b)) return;
        float dmax = 0.0f;
        if (!rt::read_list_from(ftext::adjustl(b), dmax).ok() || !(dmax > 0.0f)) {
            put(" -> Error in n_max ... retry!");
            wait();
            continue;
        }
        float t = 1.0f;
        if (!read_numbers(" => Angular tolerance in degrees (<cr> for exit): ", t)) t = 1.0f;
        const float tol = std::max(1.0f, t);
        odx::Lattice_Plane_Record plane;
        bool ok = false;
        odx::Plane_Basis_From_HKL(dmax, hkl, Geometry_Cell, plane, ok, true);
        if (!ok) {
            put(rt::format("(a,3i3,a)", " => Problem in getting the basis in the direct plane perpendicular to [", hkl[0], hkl[1], hkl[2], "]*"));
            wait();
            continue;
        }
        const auto& a1 = plane.In_Plane_1;
        const auto& a2 = plane.In_Plane_2;
        put_log(" ");
        put_log(title);
        put_log(rule);
        put_log(" ");
        for (const std::string& l : {std::string(""), rt::format("(a,3i4,a)", "    Basis vector-a1: [", a1[0], a1[1], a1[2], " ]"),
                                     rt::format("(a,3i4,a)", "    Basis vector-a2: [", a2[0], a2[1], a2[2], " ]")})
            put_log(l);
        put("");
        put(rt::format("(a,3i4,a)", "    Basis vector-a1: [", a1[0], a1[1], a1[2], " ]"));
        put(rt::format("(a,3i4,a)", "    Basis vector-a2: [", a2[0], a2[1], a2[2], " ]"));
        Zone_Vector_List list;
        // The last argument selects the direct metric, so dmax is used as a greatest length
        // without being inverted.
        Get_Zone_Vectors(a1, a2, dmax, Geometry_Cell, list, true);
        auto angle = [&](int x, int y) {
            return Angle_From_Cartesian(list.cartesian[std::size_t(x)], list.modulus[std::size_t(x)], list.cartesian[std::size_t(y)],
                                        list.modulus[std::size_t(y)]);
        };
        // A pair of edge directions whose angle agrees with one of the four angles, filed under
        // every angle it agrees with: the two edges of A1 and those of A3 may make the same
        // angle (every parallelogram), and a pair kept under A1 alone would leave A3 none.
        struct Edge_Pair_Match {
            int first, second;
            float angle;
            // Runs from 1 to 4 and refers to A[number - 1]; first and second are positions in
            // list.
            int number;
        };
        std::vector<Edge_Pair_Match> pairs;
        const int n = list.n_vectors;
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 1; j < n; ++j) {
                const float x = angle(i, j);
                for (int m = 1; m <= 4; ++m) {
                    if (std::fabs(x - A[std::size_t(m - 1)]) >= tol) continue;
                    // The same two edges under the same angle, in either order, compared on
                    // their indices.
                    const Vec3 vi = real(list.indices[std::size_t(i)]), vj = real(list.indices[std::size_t(j)]);
                    bool held = false;
                    for (const auto& p : pairs) {
                        if (p.number != m) continue;
                        const Vec3 f = real(list.indices[std::size_t(p.first)]), g = real(list.indices[std::size_t(p.second)]);
                        held = held || (odx::Vectors_Equal_R(f, vi, 3) && odx::Vectors_Equal_R(g, vj, 3)) ||
                               (odx::Vectors_Equal_R(f, vj, 3) && odx::Vectors_Equal_R(g, vi, 3));
                    }
                    if (!held) pairs.push_back({i, j, x, m});
                }
            }
        if (pairs.empty()) {
            put(" => NO solution! ... increase tolerance?");
            wait();
            continue;
        }
        // Starts high so that an accepted assignment can replace it. Each of the four deviations
        // must stay below tol, so R stays below about 1.11 * tol.
        float best = 999999.0f;
        int k = 0, best_number = 0, equivalents = 0;
        // The best assignment: the edges and calculated angle of A1, A2, A3 and A4 in turn.
        struct Trapezoid_Row {
            // These are the indices themselves, not positions in the list. Row r of a solution
            // belongs to A[r].
            Vec3i e1, e2;
            float calc;
        };
        using Trapezoid_Solution = std::array<Trapezoid_Row, 4>;
        Trapezoid_Solution solution{};
        auto idx = [&](int x) { return list.indices[std::size_t(x)]; };
        for (const auto& C : pairs) {
            if (C.number != 1) continue;
            for (const auto& F : pairs) {
                if (F.number != 3 || &F == &C) continue;
                const int P = C.first, Q = C.second, S = F.first, T = F.second;
                // Four edges of a face are four directions: a pair of A3 that shares an edge
                // with the pair of A1 closes no face.
                if (S == P || S == Q || T == P || T == Q) continue;
                const float a12 = angle(P, Q), x1 = angle(P, S), x2 = angle(Q, S);
                // Decides which edge of the first pair adjoins S. If S makes A2 with an edge, that
                // edge is number 2 and S is number 3; if it makes A4, that edge is number 1 and S
                // is number 4. When several tests hold, the earliest sets the roles.
                const bool f1 = std::fabs(x1 - A[1]) < tol, f2 = std::fabs(x1 - A[3]) < tol;
                const bool f3 = std::fabs(x2 - A[1]) < tol, f4 = std::fabs(x2 - A[3]) < tol;
                if (!(f1 || f2 || f3 || f4)) continue;
                const float a34 = angle(S, T);
                int e1 = 0, e2 = 0, e3 = 0, e4 = 0;
                float y = 0.0f, target = 0.0f, a23 = 0.0f, a41 = 0.0f;
                if (f1) {
                    e1 = Q, e2 = P, e3 = S, e4 = T, y = angle(T, Q), target = A[3], a23 = x1, a41 = y;
                } else if (f2) {
                    e1 = P, e2 = Q, e3 = T, e4 = S, y = angle(T, Q), target = A[1], a23 = y, a41 = x1;
                } else if (f3) {
                    // For angles 70, 110, 70, 110 take P, Q, S and T at 0, 70, 180 and 250
                    // degrees. P to S is 180 and fits neither angle, but Q to S is 110, so f3
                    // holds. The closing angle from T to P is 110 and agrees with A4.
                    e1 = P, e2 = Q, e3 = S, e4 = T, y = angle(T, P), target = A[3], a23 = x2, a41 = y;
                } else {
                    e1 = Q, e2 = P, e3 = T, e4 = S, y = angle(T, P), target = A[1], a23 = y, a41 = x2;
                }
                if (std::fabs(y - target) >= tol) continue;
                // Counts every accepted assignment, printed or not, so solution numbers on the
                // screen can have gaps.
                ++k;
                // The summed deviations as a percentage of the full turn: 0.5 + 0.2 + 0.1 + 0.1 =
                // 0.9 degrees gives 0.25.
                const float R = (std::fabs(a12 - A[0]) + std::fabs(a34 - A[2]) + std::fabs(a23 - A[1]) + std::fabs(a41 - A[3])) * 100.0f / 360.0f;
                // A new best must win by more than 0.001, which keeps rounding noise from
                // replacing it. With best at 0.500, an R of 0.498 takes over and resets the count
                // of equivalents, while 0.4995 is counted as one more equivalent.
                if (R < best - 0.001f) {
                    best = R;
                    best_number = k;
                    equivalents = 0;
                    solution = {Trapezoid_Row{idx(P), idx(Q), a12}, Trapezoid_Row{idx(e2), idx(e3), a23}, Trapezoid_Row{idx(S), idx(T), a34},
                                Trapezoid_Row{idx(e1), idx(e4), a41}};
                    const std::vector<std::string> lines = {
                        "",
                        rt::format("(a,i5,4x,3i3,a,3i3,f10.3,a,f7.3)", "   Sol# ", k, idx(P)[0], idx(P)[1], idx(P)[2], " --- ", idx(Q)[0], idx(Q)[1],
                                   idx(Q)[2], a12, "   R-factor(%)=", R),
                        rt::format("(a,9x,3i3,a,3i3,f10.3)", "        ", idx(e2)[0], idx(e2)[1], idx(e2)[2], " --- ", idx(e3)[0], idx(e3)[1],
                                   idx(e3)[2], a23),
                        rt::format("(a,9x,3i3,a,3i3,f10.3)", "        ", idx(S)[0], idx(S)[1], idx(S)[2], " --- ", idx(T)[0], idx(T)[1], idx(T)[2], a34),
                        rt::format("(a,9x,3i3,a,3i3,f10.3)", "        ", idx(e1)[0], idx(e1)[1], idx(e1)[2], " --- ", idx(e4)[0], idx(e4)[1],
                                   idx(e4)[2], a41)};
                    for (const auto& l : lines) put(l);
                    for (const auto& l : lines) put_log(l);
                } else if (std::fabs(R - best) < 0.001f) {
                    ++equivalents;
                }
            }
        }
        // Pairs may exist and still close no figure. Stopping here keeps the starting value of
        // best and the zeroed rows out of the summary.
        if (k == 0) {
            put(" => NO solution! ... increase tolerance?");
            wait();
            continue;
        }
        std::vector<std::string> summary = {
            "", rt::format("(a,i3,a,f7.3)", " -> The best solution is that of number: ", best_number, " of R-Factor(%)=", best),
            rt::format("(a,i2,a)", "    and ", equivalents, " additional equivalent solutions"), "",
            "           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal", ""};
        for (const auto& l : summary) put(l);
        for (const auto& l : summary) put_log(l);
        for (int r = 0; r < 4; ++r) {
            const Trapezoid_Row& row = solution[std::size_t(r)];
            const float obs = A[std::size_t(r)];
            both(rt::format("(a,6x,3i3,a,3i3,3f12.3)", "   ", row.e1[0], row.e1[1], row.e1[2], " --- ", row.e2[0], row.e2[1], row.e2[2], obs, row.calc,
                            obs - row.calc));
        }
        put("");
        wait();
    }
}

}  // namespace tavrexcon
