// The convex hull of a coordination shell, built by incremental insertion over three
// circular rings (vertices, edges, faces), and its drawing: lit triangles and, on request,
// unlit lines along the edges between faces that are not coplanar. Points that are not
// finite, or closer than Hull_Merge_Distance to an earlier point, are not read; a point
// within Hull_Plane_Tolerance of a face's plane does not see the face. Without these,
// near-repeats (symmetry images that coincide to rounding) leave the hull open and points
// outside it.
#include <cmath>
#include <utility>

#include "geometry3d/math3d.h"
#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"

namespace kaleidon {

namespace {

// A point in the vertex ring. processed marks a point already tried against the hull. on_hull is
// true only inside one purge, between marking the endpoints of surviving edges and the closing
// reset.
struct Hull_Vertex {
    Vec3 v{};
    int number = 0;  // 0-based column of the input
    bool on_hull = false, processed = false;
    // Index of the edge that joins this vertex to the point now being added, or -1. It lets two
    // neighbouring cone faces share that edge, and it must be back at -1 before the next point.
    int duplicate = -1;
    int prev = -1, next = -1;
};
// An edge with its two neighbouring faces, where -1 stands for no face. During an addition an edge
// on the border of the seen region keeps its old neighbours and notes the replacement in newface;
// Hull_Purge_Edges then puts it in place.
struct Hull_Edge {
    std::array<int, 2> adjface{-1, -1};
    std::array<int, 2> endpts{-1, -1};
    int newface = -1;
    bool deleted = false;
    int prev = -1, next = -1;
};
// A triangle whose vertex order fixes its normal, which points away from the hull. The edge slots
// need not match the vertex slots, since the seed triangle's edges are relabelled when its twin is
// made.
struct Hull_Face {
    std::array<int, 3> edge{-1, -1, -1};
    std::array<int, 3> vertex{-1, -1, -1};
    bool visible = false;
    int prev = -1, next = -1;
};

// The module's hull: the records of the last call and the heads of their rings.
std::vector<Hull_Vertex> vertices;
std::vector<Hull_Edge> edges;
std::vector<Hull_Face> faces;
int vertex_head = -1, edge_head = -1, face_head = -1;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) { return odx::Vector_Product_R(a, b); }

void Swap_Integers(int& a, int& b) { std::swap(a, b); }

// Inserted before the head, that is at the end of the ring.
template <class R>
void Ring_Append(std::vector<R>& ring, int& head, int r) {
    if (head < 0) {
        ring[std::size_t(r)].next = ring[std::size_t(r)].prev = r;
        head = r;
        return;
    }
    R& h = ring[std::size_t(head)];
    ring[std::size_t(r)].next = head;
    ring[std::size_t(r)].prev = h.prev;
    ring[std::size_t(h.prev)].next = r;
    h.prev = r;
}

// Takes the record out of the ring but leaves it in the vector with its own links intact, so other
// indices stay valid. A walk must still fetch the next index before unlinking, and must allow for
// the head moving.
template <class R>
void Ring_Unlink(std::vector<R>& ring, int& head, int r) {
    R& x = ring[std::size_t(r)];
    if (x.next == r) {
        head = -1;
        return;
    }
    if (head == r) head = x.next;
    ring[std::size_t(x.prev)].next = x.next;
    ring[std::size_t(x.next)].prev = x.prev;
}

int Hull_Blank_Vertex() {
    vertices.emplace_back();
    const int r = int(vertices.size()) - 1;
    Ring_Append(vertices, vertex_head, r);
    return r;
}
int Hull_Blank_Edge() {
    edges.emplace_back();
    const int r = int(edges.size()) - 1;
    Ring_Append(edges, edge_head, r);
    return r;
}
int Hull_Blank_Face() {
    faces.emplace_back();
    const int r = int(faces.size()) - 1;
    Ring_Append(faces, face_head, r);
    return r;
}

// Clears the edge from its faces first, so that a later Hull_Drop_Face does not reach a dropped
// edge.
void Hull_Drop_Edge(int e) {
    for (int f : edges[std::size_t(e)].adjface)
        if (f >= 0)
            for (int& s : faces[std::size_t(f)].edge)
                if (s == e) s = -1;
    Ring_Unlink(edges, edge_head, e);
}
void Hull_Drop_Face(int f) {
    for (int e : faces[std::size_t(f)].edge)
        if (e >= 0)
            for (int& s : edges[std::size_t(e)].adjface)
                if (s == f) s = -1;
    Ring_Unlink(faces, face_head, f);
}

// Unlinking until each head is -1 matters as much as clearing the vectors: a head left at an old
// index would make the next Ring_Append treat an empty vector as a filled ring.
void Hull_Release() {
    while (edge_head >= 0) {
        edges[std::size_t(edge_head)].deleted = true;
        Ring_Unlink(edges, edge_head, edge_head);
    }
    while (face_head >= 0) Ring_Unlink(faces, face_head, face_head);
    while (vertex_head >= 0) Ring_Unlink(vertices, vertex_head, vertex_head);
    vertices.clear();
    edges.clear();
    faces.clear();
}

const Vec3& at(int v) { return vertices[std::size_t(v)].v; }

// Compares the components of the cross product, whose length is twice the triangle's area, with a
// fixed limit. The test therefore depends on scale: a right triangle with legs of 0.005 gives
// 0.000025 and counts as collinear, while legs of 0.02 give 0.0004 and do not.
bool Hull_Collinear(int a, int b, int c) {
    const Vec3 n = cross(sub(at(b), at(a)), sub(at(c), at(a)));
    return std::fabs(n[0]) < 1e-4f && std::fabs(n[1]) < 1e-4f && std::fabs(n[2]) < 1e-4f;
}

// Six times the signed volume of the tetrahedron, equal to (vertex[0] - p) dot face_normal(f). For
// the triangle (0,0,0), (1,0,0), (0,1,0) with normal (0,0,1), the point (0,0,2) gives -2, so a
// negative value means p is on the side the normal points to.
float Hull_Volume(int f, const Vec3& p) {
    const Hull_Face& F = faces[std::size_t(f)];
    const Vec3 a = sub(at(F.vertex[0]), p), b = sub(at(F.vertex[1]), p), c = sub(at(F.vertex[2]), p);
    return Dot_Product(a, cross(b, c));
}

Vec3 face_normal(int f) {
    const Hull_Face& F = faces[std::size_t(f)];
    return cross(sub(at(F.vertex[1]), at(F.vertex[0])), sub(at(F.vertex[2]), at(F.vertex[1])));
}

// The face is seen from p: p lies outside its plane by more than the tolerance (the
// volume is the face's doubled area times the distance of p from its plane).
bool sees(int f, const Vec3& p) {
    const Vec3 n = face_normal(f);
    // Multiplying the tolerance by the normal's length turns it into a distance, equally strict
    // for large and small faces, without dividing by an area that may be tiny.
    return Hull_Volume(f, p) < -Hull_Plane_Tolerance * std::sqrt(Dot_Product(n, n));
}

bool finite(const Vec3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// One vertex per distinct finite input point, in input order.
void Hull_Read_Points(const std::vector<Vec3>& points) {
    const float d2 = Hull_Merge_Distance * Hull_Merge_Distance;
    for (std::size_t j = 0; j < points.size(); ++j) {
        if (!finite(points[j])) continue;
        bool apart = true;
        for (const Hull_Vertex& w : vertices) {
            const Vec3 d = sub(points[j], w.v);
            // Only points already kept are compared, so the first of a close group stands for all
            // of it.
            if (Dot_Product(d, d) < d2) {
                apart = false;
                break;
            }
        }
        if (!apart) continue;
        const int v = Hull_Blank_Vertex();
        vertices[std::size_t(v)].v = points[j];
        // The ring index and the input column part ways once a point is skipped: if column 1 of
        // five repeats column 0, vertices 0 to 3 carry the numbers 0, 2, 3 and 4. Results must use
        // number.
        vertices[std::size_t(v)].number = int(j);
    }
}

int Hull_New_Face(int v0, int v1, int v2, int fold) {
    int e0, e1, e2;
    if (fold < 0) {
        e0 = Hull_Blank_Edge();
        e1 = Hull_Blank_Edge();
        e2 = Hull_Blank_Edge();
    } else {
        // The twin reuses the three edges of fold in reverse slot order, and the endpoints are
        // written again below. For the call (v2, v1, v0, A), A's edge[0] changes from v0-v1 to
        // v0-v2; the three edges together still cover the three sides.
        e0 = faces[std::size_t(fold)].edge[2];
        e1 = faces[std::size_t(fold)].edge[1];
        e2 = faces[std::size_t(fold)].edge[0];
    }
    edges[std::size_t(e0)].endpts = {v0, v1};
    edges[std::size_t(e1)].endpts = {v1, v2};
    edges[std::size_t(e2)].endpts = {v2, v0};
    const int f = Hull_Blank_Face();
    faces[std::size_t(f)].edge = {e0, e1, e2};
    faces[std::size_t(f)].vertex = {v0, v1, v2};
    for (int e : {e0, e1, e2}) edges[std::size_t(e)].adjface[0] = f;
    return f;
}

// The first triangle, its twin and the first point off their plane; false when the points
// are collinear. Sets the coplanar message when no point leaves the plane.
bool Hull_Seed(Hull_Result& h) {
    // Tries successive triples around the ring. With one or two vertices a triple repeats a point,
    // its cross product is zero, and the search ends as collinear.
    int v0 = vertex_head;
    while (true) {
        const int v1 = vertices[std::size_t(v0)].next, v2 = vertices[std::size_t(v1)].next;
        if (!Hull_Collinear(v0, v1, v2)) break;
        v0 = vertices[std::size_t(v0)].next;
        if (v0 == vertex_head) {
            h.error = true;
            h.message = "All points are colinear.";
            return false;
        }
    }
    const int v1 = vertices[std::size_t(v0)].next, v2 = vertices[std::size_t(v1)].next;
    for (int v : {v0, v1, v2}) vertices[std::size_t(v)].processed = true;
    const int A = Hull_New_Face(v0, v1, v2, -1);
    const int B = Hull_New_Face(v2, v1, v0, A);
    // After both loops each seed edge has B in slot 0 and A in slot 1, so the twins form a closed,
    // flat hull with opposite normals.
    for (int e : faces[std::size_t(A)].edge) edges[std::size_t(e)].adjface[1] = B;
    for (int e : faces[std::size_t(B)].edge) edges[std::size_t(e)].adjface[1] = A;
    int v3 = vertices[std::size_t(v2)].next;
    while (std::fabs(Hull_Volume(A, at(v3))) <= 1e-5f) {
        v3 = vertices[std::size_t(v3)].next;
        if (v3 == v0) {
            h.error = true;
            h.message = "The Hull is coplanar.";
            // Returning true lets Convex_Hull go on and list faces although h.error is set.
            return true;
        }
    }
    // Building starts at a point off the seed plane. A point in that plane, if taken first, would
    // see neither twin and be dropped even if it belonged on the hull.
    vertex_head = v3;
    return true;
}

// Gives the new face the same direction along the edge as the visible face it replaces, so it runs
// opposite to the surviving neighbour and its normal points outward. It needs the edge's old
// neighbours, so it must run before the purge. If the visible face is (4, 7, 9) and the endpoints
// are {9, 4}, k stops at 2, the next vertex wraps to 4, and the result is (9, 4, p); endpoints {4,
// 9} give the same.
void Hull_Orient_Face(int f, int e, int p) {
    const Hull_Edge& E = edges[std::size_t(e)];
    const int a0 = E.adjface[0];
    const int fv = a0 >= 0 && faces[std::size_t(a0)].visible ? a0 : E.adjface[1];
    const Hull_Face& V = faces[std::size_t(fv)];
    int k = 0;
    while (k < 2 && V.vertex[std::size_t(k)] != E.endpts[0]) ++k;
    Hull_Face& F = faces[std::size_t(f)];
    if (V.vertex[std::size_t((k + 1) % 3)] != E.endpts[1]) {
        F.vertex[0] = E.endpts[1];
        F.vertex[1] = E.endpts[0];
    } else {
        F.vertex[0] = E.endpts[0];
        F.vertex[1] = E.endpts[1];
        // The edges came in as base, endpts[0]-p, endpts[1]-p. With the base running from
        // endpts[0] to endpts[1], the side after it is endpts[1]-p, hence the swap.
        Swap_Integers(F.edge[1], F.edge[2]);
    }
    F.vertex[2] = p;
}

// Builds the triangle from edge e to p. The first cone face at an endpoint creates the edge to p
// and records it in duplicate; the next one there reuses it. Each face takes the first free
// neighbour slot of these edges.
int Hull_Cone_Face(int e, int p) {
    std::array<int, 2> d{};
    for (int i = 0; i < 2; ++i) {
        const int v = edges[std::size_t(e)].endpts[std::size_t(i)];
        if (vertices[std::size_t(v)].duplicate >= 0) {
            d[std::size_t(i)] = vertices[std::size_t(v)].duplicate;
        } else {
            const int n = Hull_Blank_Edge();
            edges[std::size_t(n)].endpts = {v, p};
            vertices[std::size_t(v)].duplicate = n;
            d[std::size_t(i)] = n;
        }
    }
    const int f = Hull_Blank_Face();
    faces[std::size_t(f)].edge = {e, d[0], d[1]};
    Hull_Orient_Face(f, e, p);
    for (int n : d)
        for (int& s : edges[std::size_t(n)].adjface)
            if (s < 0) {
                s = f;
                break;
            }
    return f;
}

// Marks the faces p sees, then sorts the edges: between two seen faces they are marked for
// deletion, and between a seen and an unseen face they get a cone face. The first point off the
// flat seed sees one twin, so all three edges get a cone face and a tetrahedron results. Nothing
// is unlinked until Hull_Purge.
void Hull_Add_Point(int p) {
    bool any = false;
    int f = face_head;
    do {
        if (sees(f, at(p))) faces[std::size_t(f)].visible = any = true;
        f = faces[std::size_t(f)].next;
    } while (f != face_head);
    if (!any) {
        // A point that sees no face is processed but not on the hull, so the purge that follows
        // removes it.
        vertices[std::size_t(p)].on_hull = false;
        return;
    }
    // The walk below also reaches edges appended by Hull_Cone_Face. Their neighbours are new,
    // unseen faces or -1, so they are left alone.
    auto visible = [](int g) { return g >= 0 && faces[std::size_t(g)].visible; };
    int e = edge_head;
    do {
        const int t = edges[std::size_t(e)].next;
        const bool v0 = visible(edges[std::size_t(e)].adjface[0]), v1 = visible(edges[std::size_t(e)].adjface[1]);
        if (v0 && v1) {
            edges[std::size_t(e)].deleted = true;
        } else if (v0 || v1) {
            const int c = Hull_Cone_Face(e, p);
            edges[std::size_t(e)].newface = c;
        }
        e = t;
    } while (e != edge_head);
}

// Puts the cone faces in place of the seen ones, then drops marked edges. Deleted heads go first,
// so that the second walk has a fixed head to stop at; the face and vertex purges use the same
// scheme.
void Hull_Purge_Edges() {
    int e = edge_head;
    do {
        Hull_Edge& E = edges[std::size_t(e)];
        if (E.newface >= 0) {
            const int a0 = E.adjface[0];
            E.adjface[a0 >= 0 && faces[std::size_t(a0)].visible ? 0 : 1] = E.newface;
            E.newface = -1;
        }
        e = E.next;
    } while (e != edge_head);
    while (edge_head >= 0 && edges[std::size_t(edge_head)].deleted) Hull_Drop_Edge(edge_head);
    if (edge_head < 0) return;
    e = edges[std::size_t(edge_head)].next;
    do {
        const int t = e;
        e = edges[std::size_t(e)].next;
        if (edges[std::size_t(t)].deleted) Hull_Drop_Edge(t);
    } while (e != edge_head);
}

void Hull_Purge_Faces() {
    while (face_head >= 0 && faces[std::size_t(face_head)].visible) Hull_Drop_Face(face_head);
    if (face_head < 0) return;
    int f = faces[std::size_t(face_head)].next;
    do {
        const int t = f;
        f = faces[std::size_t(f)].next;
        if (faces[std::size_t(t)].visible) Hull_Drop_Face(t);
    } while (f != face_head);
}

// A processed vertex that no surviving edge touches has become interior and is dropped. If it is
// the one Hull_Build would visit next, next_to_visit moves on first, since an unlinked vertex is
// no longer part of the ring.
void Hull_Purge_Vertices(int& next_to_visit) {
    if (edge_head >= 0) {
        int e = edge_head;
        do {
            for (int v : edges[std::size_t(e)].endpts) {
                vertices[std::size_t(v)].on_hull = true;
                vertices[std::size_t(v)].duplicate = -1;
            }
            e = edges[std::size_t(e)].next;
        } while (e != edge_head);
    }
    auto gone = [](int v) { return vertices[std::size_t(v)].processed && !vertices[std::size_t(v)].on_hull; };
    auto drop = [&](int v) {
        if (v == next_to_visit) next_to_visit = vertices[std::size_t(v)].next;
        Ring_Unlink(vertices, vertex_head, v);
    };
    while (vertex_head >= 0 && gone(vertex_head)) drop(vertex_head);
    if (vertex_head < 0) return;
    int v = vertices[std::size_t(vertex_head)].next;
    do {
        const int t = v;
        v = vertices[std::size_t(v)].next;
        if (gone(t)) drop(t);
    } while (v != vertex_head);
    v = vertex_head;
    do {
        vertices[std::size_t(v)].duplicate = -1;
        vertices[std::size_t(v)].on_hull = false;
        v = vertices[std::size_t(v)].next;
    } while (v != vertex_head);
}

// The order matters. Hull_Purge_Edges reads the visible flags of the old faces; if those were
// dropped first, slot 0 could already be -1 and the new face would overwrite the surviving
// neighbour in slot 1. Vertices come last because they are judged by the edges that remain.
void Hull_Purge(int& next_to_visit) {
    Hull_Purge_Edges();
    Hull_Purge_Faces();
    Hull_Purge_Vertices(next_to_visit);
}

void Hull_Build() {
    int v = vertex_head;
    // Each vertex is visited once; the bound only guards the walk.
    for (std::size_t steps = 0; steps <= 4 * vertices.size() + 4; ++steps) {
        int next = vertices[std::size_t(v)].next;
        if (!vertices[std::size_t(v)].processed) {
            vertices[std::size_t(v)].processed = true;
            Hull_Add_Point(v);
            Hull_Purge(next);
        }
        v = next;
        if (vertex_head < 0 || v == vertex_head) return;
    }
}

}  // namespace

// Works on the module's shared rings, so calls must not overlap; the result holds only input
// columns. The size check counts raw points, so five points with three distinct positions pass it
// and end in Hull_Seed as coplanar or collinear.
Hull_Result Convex_Hull(const std::vector<Vec3>& points) {
    Hull_Result h;
    Hull_Release();
    if (points.size() < 4) {
        h.error = true;
        h.message = " At least 4 points are required for 3D convex Hull";
    }
    if (!points.empty()) Hull_Read_Points(points);
    if (h.error) return h;
    // Reached when none of the points is finite; Hull_Seed needs at least one vertex to start
    // from.
    if (vertex_head < 0) {
        h.error = true;
        h.message = "All points are colinear.";
        return h;
    }
    if (!Hull_Seed(h)) return h;
    Hull_Build();
    // Faces and the edges between faces whose unit normals differ, in ring order.
    if (face_head >= 0) {
        int f = face_head;
        do {
            const auto& V = faces[std::size_t(f)].vertex;
            h.faces.push_back({vertices[std::size_t(V[0])].number, vertices[std::size_t(V[1])].number,
                               vertices[std::size_t(V[2])].number});
            f = faces[std::size_t(f)].next;
        } while (f != face_head);
    }
    if (edge_head >= 0) {
        int e = edge_head;
        do {
            const Hull_Edge& E = edges[std::size_t(e)];
            if (E.adjface[0] >= 0 && E.adjface[1] >= 0) {
                const Vec3 n1 = Unit_Vector(face_normal(E.adjface[0])), n2 = Unit_Vector(face_normal(E.adjface[1]));
                bool differ = false;
                // Compared per component, so a bend of roughly half a degree is enough for an edge
                // to be listed. A cube's hull has 12 triangles and 18 edges, but the 6 face
                // diagonals join equal normals, which leaves 12.
                for (int c = 0; c < 3; ++c)
                    if (std::fabs(n1[std::size_t(c)] - n2[std::size_t(c)]) > 0.01f) differ = true;
                if (differ) h.edges.push_back({vertices[std::size_t(E.endpts[0])].number, vertices[std::size_t(E.endpts[1])].number});
            }
            e = E.next;
        } while (e != edge_head);
    }
    return h;
}

void chull3D(const std::vector<Vec3>& points, const Colour& face_colour, bool draw_edges, const Colour3& edge_colour,
             float edge_width) {
    const Hull_Result h = Convex_Hull(points);
    Hull_Error_Flag = h.error;
    // The message is replaced only on failure, so it has a meaning for this call only while
    // Hull_Error_Flag is true.
    if (h.error) Hull_Error_Message = h.message;
    // The test is on the faces, not on the error, so a coplanar set that still yields faces is
    // drawn.
    if (h.faces.empty()) return;
    for (const auto& f : h.faces) {
        const Vec3 &a = points[std::size_t(f[0])], &b = points[std::size_t(f[1])], &c = points[std::size_t(f[2])];
        // Same vertex order as face_normal, so it points outward. Its length is twice the
        // triangle's area, not 1, so even shading relies on normals being rescaled by the GL
        // state.
        const Vec3 n = cross(sub(b, a), sub(c, b));
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, face_colour.data());
        glBegin(GL_TRIANGLES);
        glNormal3fv(n.data());
        for (int k : f) glVertex3fv(points[std::size_t(k)].data());
        glEnd();
    }
    if (!draw_edges) return;
    glPushAttrib(GL_LIGHTING_BIT);
    // With lighting off the lines take edge_colour as it is; glPopAttrib brings back the caller's
    // lighting setting.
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
