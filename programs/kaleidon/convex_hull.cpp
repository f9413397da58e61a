// The convex hull of a coordination shell, built by incremental insertion, and its
// drawing: lit triangles and, on request, unlit lines along the edges between faces
// that are not coplanar. Points that are not finite, or closer than Hull_Merge_Distance
// to an earlier point, are not inserted, nor points after the first Hull_Max_Vertices;
// a point within Hull_Plane_Tolerance of a face's plane does not see the face. So a
// degenerate shell (repeated, coincident or coplanar points, or the hundreds of images of
// a cell of a fraction of an angstrom) gives a closed hull in bounded time.
#include <cmath>
#include <map>

#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"

namespace kaleidon {

namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Positive when p lies on the inner side of the face (counter-clockwise seen from outside).
float volume(const std::vector<Vec3>& v, const std::array<int, 3>& f, const Vec3& p) {
    return Dot_Product(sub(v[std::size_t(f[0])], p), cross(sub(v[std::size_t(f[1])], p), sub(v[std::size_t(f[2])], p)));
}
Vec3 face_normal(const std::vector<Vec3>& v, const std::array<int, 3>& f) {
    const Vec3 &a = v[std::size_t(f[0])], &b = v[std::size_t(f[1])], &c = v[std::size_t(f[2])];
    return cross(sub(b, a), sub(c, b));
}
// The face is seen from p: p lies outside its plane by more than the tolerance (the
// volume is the face's doubled area times the distance of p from its plane).
bool sees(const std::vector<Vec3>& v, const std::array<int, 3>& f, const Vec3& p) {
    const Vec3 n = face_normal(v, f);
    return volume(v, f, p) < -Hull_Plane_Tolerance * std::sqrt(Dot_Product(n, n));
}
bool finite(const Vec3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The points that are inserted, in input order: finite, apart from every earlier one, at
// most Hull_Max_Vertices of them.
std::vector<int> distinct_points(const std::vector<Vec3>& v) {
    std::vector<int> kept;
    const float d2 = Hull_Merge_Distance * Hull_Merge_Distance;
    for (std::size_t j = 0; j < v.size() && kept.size() < Hull_Max_Vertices; ++j) {
        if (!finite(v[j])) continue;
        bool apart = true;
        for (int i : kept) {
            const Vec3 d = sub(v[j], v[std::size_t(i)]);
            if (Dot_Product(d, d) < d2) {
                apart = false;
                break;
            }
        }
        if (apart) kept.push_back(int(j));
    }
    return kept;
}

}  // namespace

Hull_Result Convex_Hull(const std::vector<Vec3>& points) {
    Hull_Result h;
    if (points.size() < 4) {
        h.error = true;
        h.message = " At least 4 points are required for 3D convex Hull";
        return h;
    }
    // The hull is built on the distinct points; its faces and edges name the input's.
    const std::vector<int> index = distinct_points(points);
    std::vector<Vec3> v;
    for (int i : index) v.push_back(points[std::size_t(i)]);
    const int n = int(v.size());
    if (n < 3) {
        h.error = true;
        h.message = "All points are colinear.";
        return h;
    }
    // Seed: the first consecutive triple that is not collinear.
    int i0 = 0;
    for (;; ) {
        const Vec3 c = cross(sub(v[std::size_t((i0 + 1) % n)], v[std::size_t(i0)]), sub(v[std::size_t((i0 + 2) % n)], v[std::size_t(i0)]));
        if (!(std::fabs(c[0]) < 1e-4f && std::fabs(c[1]) < 1e-4f && std::fabs(c[2]) < 1e-4f)) break;
        if (++i0 == n) {
            h.error = true;
            h.message = "All points are colinear.";
            return h;
        }
    }
    const int i1 = (i0 + 1) % n, i2 = (i0 + 2) % n;
    std::array<int, 3> A{i0, i1, i2}, B{i2, i1, i0};
    int i3 = -1;
    for (int s = 3; s < n + 3; ++s) {
        const int j = (i0 + s) % n;
        if (j == i0 || j == i1 || j == i2) continue;
        if (std::fabs(volume(v, A, v[std::size_t(j)])) > 1e-5f) {
            i3 = j;
            break;
        }
    }
    std::vector<std::array<int, 3>> faces;
    std::vector<char> used(std::size_t(n), 0);
    used[std::size_t(i0)] = used[std::size_t(i1)] = used[std::size_t(i2)] = 1;
    std::vector<int> order;
    if (i3 < 0) {
        h.error = true;
        h.message = "The Hull is coplanar.";
        faces = {A, B};
    } else {
        // Tetrahedron with the fourth point inside every face.
        if (volume(v, A, v[std::size_t(i3)]) < 0) std::swap(A, B);
        faces = {A, {A[1], A[0], i3}, {A[2], A[1], i3}, {A[0], A[2], i3}};
        used[std::size_t(i3)] = 1;
    }
    for (int j = 0; j < n; ++j) {
        if (used[std::size_t(j)]) continue;
        used[std::size_t(j)] = 1;
        const Vec3& p = v[std::size_t(j)];
        std::vector<char> visible(faces.size(), 0);
        bool any = false;
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (sees(v, faces[f], p)) visible[f] = any = 1;
        if (!any) continue;
        std::map<std::pair<int, int>, int> directed;  // edges of the visible faces
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (visible[f])
                for (int e = 0; e < 3; ++e) directed[{faces[f][std::size_t(e)], faces[f][std::size_t((e + 1) % 3)]}] = 1;
        std::vector<std::array<int, 3>> kept;
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (!visible[f]) kept.push_back(faces[f]);
        for (std::size_t f = 0; f < faces.size(); ++f) {
            if (!visible[f]) continue;
            for (int e = 0; e < 3; ++e) {
                const int a = faces[f][std::size_t(e)], b = faces[f][std::size_t((e + 1) % 3)];
                if (!directed.count({b, a})) kept.push_back({a, b, j});  // a horizon edge
            }
        }
        faces = std::move(kept);
    }
    h.faces = faces;
    // Edges between faces whose unit normals differ.
    std::map<std::pair<int, int>, std::vector<std::size_t>> owners;
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int e = 0; e < 3; ++e) {
            int a = faces[f][std::size_t(e)], b = faces[f][std::size_t((e + 1) % 3)];
            if (a > b) std::swap(a, b);
            owners[{a, b}].push_back(f);
        }
    for (const auto& [edge, fs] : owners) {
        if (fs.size() != 2) continue;
        const Vec3 n1 = Unit_Vector(face_normal(v, faces[fs[0]])), n2 = Unit_Vector(face_normal(v, faces[fs[1]]));
        bool differ = false;
        for (int c = 0; c < 3; ++c)
            if (std::fabs(n1[std::size_t(c)] - n2[std::size_t(c)]) > 0.01f) differ = true;
        if (differ) h.edges.push_back({edge.first, edge.second});
    }
    for (auto& f : h.faces)
        for (int& c : f) c = index[std::size_t(c)];
    for (auto& e : h.edges)
        for (int& c : e) c = index[std::size_t(c)];
    return h;
}

void chull3D(const std::vector<Vec3>& points, const Colour& face_colour, bool draw_edges, const Colour3& edge_colour,
             float edge_width) {
    const Hull_Result h = Convex_Hull(points);
    Hull_Error_Flag = h.error;
    if (h.error) Hull_Error_Message = h.message;
    if (h.faces.empty()) return;
    for (const auto& f : h.faces) {
        const Vec3 n = face_normal(points, f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, face_colour.data());
        glBegin(GL_TRIANGLES);
        glNormal3fv(n.data());
        for (int c : f) glVertex3fv(points[std::size_t(c)].data());
        glEnd();
    }
    if (!draw_edges) return;
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(edge_width);
    glColor3fv(edge_colour.data());
    for (const auto& e : h.edges) {
        glBegin(GL_LINES);
        glVertex3fv(points[std::size_t(e[0])].data());
        glVertex3fv(points[std::size_t(e[1])].data());
        glEnd();
    }
    glPopAttrib();
}

}  // namespace kaleidon
