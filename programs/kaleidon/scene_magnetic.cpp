// Magnetic setting and magnetic atoms: the images of each atom under the crystal
// operators and the lattice centrings, the complex amplitude of every moment term at every
// image, the moment arrows and envelopes over the box, and the magnetic list.
#include <cmath>

#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"
#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"

namespace kaleidon {

namespace {

constexpr float two_pi = 6.2831853f;

Vec3 reduce(const Vec3& p) { return {odx::Reduce_To_Cell(p[0]), odx::Reduce_To_Cell(p[1]), odx::Reduce_To_Cell(p[2])}; }

// Gives exp(-2 pi i x) for x in cycles, not radians: 0.5 gives -1 and 0.25 gives -i. Whole cycles
// change nothing, and adding cycles equals multiplying factors.
std::complex<float> phase_factor(float cycles) { return std::polar(1.0f, -two_pi * cycles); }

// Looks up a k vector by its number from 1. An index outside the list gives the zero vector, which
// makes the phase the same in every cell. The list is read at each call, so a changed vector takes
// effect when moments are next evaluated.
Vec3 k_of(int index) {
    const auto& k = Magnetic_Setting.k_vectors;
    return index >= 1 && index <= int(k.size()) ? k[std::size_t(index - 1)] : Vec3{0, 0, 0};
}

// Sets the exact width: short text gets blanks, longer text is cut.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

// Replaces the whole setting, including k vectors added one by one before. It should be in place
// before magnetic atoms are made, because their images and amplitudes are worked out at creation.
void Set_Magnetic_Setting(const std::optional<std::string>& lattice, const std::vector<Vec3>& k,
                          const std::vector<std::string>& operators, const std::vector<std::vector<std::string>>& msym) {
    Magnetic_Setting = Magnetic_Setting_Type{lattice, k, operators, msym};
    Magnetic_Setting_Stored = true;
}

void Clear_Magnetic_Setting() {
    Magnetic_Setting = Magnetic_Setting_Type{};
    Magnetic_Setting_Stored = false;
}

void Add_K_Vector(const Vec3& k) { Magnetic_Setting.k_vectors.push_back(k); }

// Numbers start at 1 and others are ignored. Later vectors move down one number, while the k_index
// of existing terms stays as it is.
void Delete_K_Vector(int n) {
    auto& k = Magnetic_Setting.k_vectors;
    if (n >= 1 && n <= int(k.size())) k.erase(k.begin() + (n - 1));
}

void Set_K_Vector(int n, const Vec3& k) {
    auto& v = Magnetic_Setting.k_vectors;
    if (n >= 1 && n <= int(v.size())) v[std::size_t(n - 1)] = k;
}

// Works out all images of the atom and, for every term, a complex amplitude at each image. These
// are stored once; the real moment in a particular cell is taken later by Moment_At. The index of
// an image is shared by positions and by the moments of each term, so both must grow together.
void New_Magnetic_Atom(std::string_view label, std::string_view symbol, const Vec3& position,
                       const std::vector<Moment_Term>& terms, float scale, bool hidden, bool group,
                       const Magnetic_Atom_Options& options) {
    // Built again for the first magnetic atom of a file: the file sets the arrow's offset.
    if (Magnetic_Atoms.empty()) Build_Moment_Arrow_List();
    Scene_Magnetic_Atom_Type m;
    m.label = std::string(label.substr(0, std::min<std::size_t>(10, label.size())));
    while (!m.label.empty() && m.label.back() == ' ') m.label.pop_back();
    m.symbol = std::string(symbol.substr(0, std::min<std::size_t>(2, symbol.size())));
    m.symbol.resize(2, ' ');
    // Moving the atom into the cell changes the cell its phase refers to; the term loop below
    // makes up for this.
    m.position = reduce(position);
    m.scale = scale;
    m.hidden = hidden;
    m.group = group;
    // Centring translations of the magnetic lattice.
    odx::Space_Group_Type lattice;
    // Only the first letter of the lattice symbol is used, with P when none is stored. The local
    // group serves just to obtain the centring translations.
    odx::Set_SpaceGroup(Magnetic_Setting.lattice.value_or("P").substr(0, 1), lattice);
    std::vector<Vec3> centrings = lattice.Latt_trans;
    // A zero translation keeps the image loop running once for a lattice without listed centrings.
    if (centrings.empty()) centrings.push_back({0, 0, 0});
    const std::size_t nsym = Magnetic_Setting.operators.size();
    // Terms that name a k vector or a magnetic set outside the stored lists are left out.
    for (const Moment_Term& t0 : terms) {
        if (t0.k_index < 1 || t0.k_index > int(Magnetic_Setting.k_vectors.size())) continue;
        // The index must be valid in every row of msym, since each operator's row is read with the
        // same index. With no rows at all, an index of 1 or more passes and the images get zero
        // moments.
        bool msym_ok = t0.msym_index >= 1;
        for (const auto& row : Magnetic_Setting.msym)
            if (t0.msym_index > int(row.size())) msym_ok = false;
        if (!msym_ok) continue;
        Moment_Term t = t0;
        const Vec3 k = k_of(t.k_index);
        // Adds k times the shift made by the reduction. If x = 1.25 became 0.25, the shift is -1,
        // and k = (0.5, 0, 0) changes the phase by -0.5 cycles, so the moment keeps the value
        // meant for the position as given.
        t.phase = t0.phase + Dot_Product(k, {m.position[0] - position[0], m.position[1] - position[1],
                                             m.position[2] - position[2]});
        // Amplitudes are appended one per image below, so any that came with the caller's term
        // must go first or the indices would not match.
        t.moments.clear();
        m.terms.push_back(std::move(t));
    }
    // The number of images is centrings times operators. Coinciding images are kept, unlike in the
    // orbit of an ordinary atom, so that image numbers follow the operators.
    for (const Vec3& c : centrings)
        for (std::size_t s = 0; s < nsym; ++s) {
            odx::Mat3i W{};
            Vec3 w{};
            odx::Read_Symmetry_Operator(Magnetic_Setting.operators[s], W, w);
            Vec3 q{};
            // The position under the operator alone, W x + w, before centring and reduction; it is
            // the reference from which the phase shift is measured.
            for (int i = 0; i < 3; ++i)
                q[std::size_t(i)] = float(W[std::size_t(i)][0]) * m.position[0] + float(W[std::size_t(i)][1]) * m.position[1] +
                       float(W[std::size_t(i)][2]) * m.position[2] + w[std::size_t(i)];
            const Vec3 p = reduce({q[0] + c[0], q[1] + c[1], q[2] + c[2]});
            // Holds the centring plus whatever whole-cell shift the reduction made. Both carry a
            // phase: a centring of (0.5, 0.5, 0.5) with k = (1, 0, 0) and no further shift gives
            // half a cycle, so the moment is reversed.
            const Vec3 d{p[0] - q[0], p[1] - q[1], p[2] - q[2]};
            m.positions.push_back(p);
            for (Moment_Term& t : m.terms) {
                odx::Mat3i M{};
                float psi = 0.0f;
                // An operator without magnetic parts gives no moment at its images.
                if (s >= Magnetic_Setting.msym.size()) {
                    // The zero entry is still needed, as it keeps the term's moments aligned with
                    // positions.
                    t.moments.push_back(CVec3{});
                    continue;
                }
                odx::Read_Magnetic_Operator(Magnetic_Setting.msym[s][std::size_t(t.msym_index - 1)], M, psi);
                // Combines the translation phase with the operator's own phase psi, both in
                // cycles. The term's phase is not included here, because Moment_At and
                // envelope_point add it when they evaluate.
                const std::complex<float> f = phase_factor(Dot_Product(k_of(t.k_index), d)) * phase_factor(psi);
                CVec3 S{};
                for (int i = 0; i < 3; ++i) {
                    std::complex<float> v = 0;
                    // The magnetic matrix acts on the complex amplitude, so real and imaginary
                    // parts are rotated alike.
                    for (int j = 0; j < 3; ++j) v += float(M[std::size_t(i)][std::size_t(j)]) * t.Sk[std::size_t(j)];
                    S[std::size_t(i)] = v * f;
                }
                t.moments.push_back(S);
            }
        }
    const int n = int(m.positions.size());
    // Settles the envelope fields and how many display lists are needed. Without an envelope one
    // list is enough.
    if (!options.envelope) {
        m.envelope = false;
        m.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
        m.edge = false;
        m.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
        m.radius = 1.0f;
        m.list_count = 1;
    } else {
        m.envelope = true;
        if (options.envelope_colour) {
            m.envelope_colour = *options.envelope_colour;
        } else if (!m.terms.empty()) {
            // The envelope takes the colour of the first term, as the summed arrow does, but half
            // transparent.
            m.envelope_colour = m.terms[0].colour;
            m.envelope_colour[3] = 0.5f;
        } else {
            m.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
        }
        m.edge = options.edge;
        m.edge_colour = options.edge_colour.value_or(Colour{0, 0, 0, 1});
        m.radius = options.radius.value_or(2.0f);
        // One main list, plus a fill per image and, with edges, an outline per image. Four images
        // need 5 lists, or 9 with edges. The same count must be used when they are deleted.
        m.list_count = m.edge ? 2 * n + 1 : n + 1;
    }
    // glGenLists returns consecutive names, which lets the compile step reach each list by its
    // offset from m.list.
    m.list = glGenLists(m.list_count);
    Magnetic_Atoms.push_back(std::move(m));
    Compile_Magnetic_Atom(Magnetic_Atoms.back());
    Compile_Magnetic_Atom_Set();
}

// Releases the atom's whole block of lists, envelopes included, before the record holding its
// start and length is erased.
void Delete_Magnetic_Atom(int n) {
    if (n < 1 || n > int(Magnetic_Atoms.size())) return;
    const auto& m = Magnetic_Atoms[std::size_t(n - 1)];
    glDeleteLists(m.list, m.list_count);
    Magnetic_Atoms.erase(Magnetic_Atoms.begin() + (n - 1));
}

void Clear_Magnetic_Atoms() {
    for (const auto& m : Magnetic_Atoms) glDeleteLists(m.list, m.list_count);
    Magnetic_Atoms.clear();
    if (Magnetic_Set_List) glDeleteLists(*Magnetic_Set_List, 1);
    Magnetic_Set_List.reset();
}

// Only the combined list tests the flag, so the arrows and envelopes themselves are not
// recompiled.
void Set_All_Magnetic_Atoms_Hidden(bool hidden) {
    for (auto& m : Magnetic_Atoms) m.hidden = hidden;
    Compile_Magnetic_Atom_Set();
}

// Calls the first list of each visible atom; that list calls the envelope lists itself. As the
// calls go by name, recompiling an atom needs no rebuild here.
void Compile_Magnetic_Atom_Set() {
    if (Magnetic_Atoms.empty()) return;
    if (!Magnetic_Set_List) Magnetic_Set_List = glGenLists(1);
    glNewList(*Magnetic_Set_List, GL_COMPILE);
    for (const auto& m : Magnetic_Atoms)
        if (!m.hidden) glCallList(m.list);
    glEndList();
}

// Moment of one term at one image in cell R: the real part of the stored amplitude times exp(-2 pi
// i (k.R + phase)). With k = (0.5, 0, 0) the sign alternates from cell to cell along a. Term and
// image count from 0 and are not checked; the components are along the crystal axes, not
// Cartesian.
Vec3 Moment_At(const Scene_Magnetic_Atom_Type& atom, int term, int image, const std::array<int, 3>& R) {
    const Moment_Term& t = atom.terms[std::size_t(term)];
    const Vec3 k = k_of(t.k_index);
    const std::complex<float> f =
        phase_factor(k[0] * float(R[0]) + k[1] * float(R[1]) + k[2] * float(R[2]) + t.phase);
    const CVec3& S = t.moments[std::size_t(image)];
    return {(S[0] * f).real(), (S[1] * f).real(), (S[2] * f).real()};
}

namespace {

// Point of the curve that the summed moment of image j traces as the phase u runs from 0 to 1,
// with u taking the place of k.R for all terms together. The terms are added before the change to
// Cartesian axes.
Vec3 envelope_point(const Scene_Magnetic_Atom_Type& m, int j, float u) {
    Vec3 e{0, 0, 0};
    for (const Moment_Term& t : m.terms) {
        const std::complex<float> f = phase_factor(u + t.phase);
        for (int i = 0; i < 3; ++i) e[std::size_t(i)] += (t.moments[std::size_t(j)][std::size_t(i)] * f).real();
    }
    const Vec3 c = Moment_To_Cart(e);
    // Uses half of the scale that is applied to the arrow's length.
    return {c[0] * m.scale * 0.5f, c[1] * m.scale * 0.5f, c[2] * m.scale * 0.5f};
}

// Draws the arrow along v at the current origin. The stored shape is stretched along x first and
// then turned into place, so only its length follows the moment, not its thickness.
void arrow(const Vec3& v, float scale, const Colour& colour) {
    const Vec3 s = Vector_To_Angles(v);
    glPushMatrix();
    glRotatef(s[1], 0, 0, 1);
    glRotatef(-s[2], 0, 1, 0);
    // A moment close to zero has no useful direction and would flatten the shape, so nothing is
    // drawn; the matrix is still popped to keep the stack balanced.
    if (s[0] > 0.0001f) {
        glScalef(s[0] * scale, 1, 1);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
        glCallList(Shape_Primitives.arrow_list);
    }
    glPopMatrix();
}

}  // namespace

// Records the envelopes in their own lists, then the main list that places arrows and envelopes in
// the box. OpenGL does not allow one list to be opened inside another, so the envelopes are
// finished first.
void Compile_Magnetic_Atom(Scene_Magnetic_Atom_Type& m) {
    Ensure_Box();
    const int n = int(m.positions.size());
    const unsigned L0 = m.list;
    if (m.envelope && n >= 1) {
        for (int j = 1; j <= n; ++j) {
            // Offset 0 is the main list. Without edges image j, counted from 1, has its fill at
            // offset j; with edges fill and outline alternate, so image 3 uses offsets 5 and 6.
            glNewList(m.edge ? L0 + unsigned(2 * j - 1) : L0 + unsigned(j), GL_COMPILE);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, m.envelope_colour.data());
            glBegin(GL_TRIANGLE_FAN);
            glVertex3f(0, 0, 0);
            // The fan starts at the centre and runs through 201 points. Steps 0 and 200 differ by
            // one full cycle and coincide, which closes the curve.
            for (int i = 0; i <= 200; ++i) glVertex3fv(envelope_point(m, j - 1, float(i) / 200.0f).data());
            glEnd();
            glEndList();
            if (m.edge) {
                glNewList(L0 + unsigned(2 * j), GL_COMPILE);
                // Here radius is the line width of the outline. It is set before glBegin because
                // OpenGL does not accept it between glBegin and glEnd.
                glLineWidth(m.radius);
                glBegin(GL_LINE_STRIP);
                glColor4fv(m.edge_colour.data());
                for (int i = 0; i <= 200; ++i) glVertex3fv(envelope_point(m, j - 1, float(i) / 200.0f).data());
                glEnd();
                glEndList();
            }
        }
    }
    glNewList(L0, GL_COMPILE);
    const auto ri = Translation_Range(0), rj = Translation_Range(1), rk = Translation_Range(2);
    for (int j = 0; j < n; ++j)
        for (int a = ri[0]; a <= ri[1]; ++a)
            for (int b = rj[0]; b <= rj[1]; ++b)
                for (int c = rk[0]; c <= rk[1]; ++c) {
                    const Vec3& p = m.positions[std::size_t(j)];
                    const Vec3 q{p[0] + float(a), p[1] + float(b), p[2] + float(c)};
                    if (!Point_In_Box(q)) continue;
                    const Vec3 t = Frac_To_Cart(q);
                    glPushMatrix();
                    glTranslatef(t[0], t[1], t[2]);
                    // Ungrouped atoms get one arrow per term, each in its own colour. Grouped
                    // atoms get one arrow for the sum, and only they show an envelope, since the
                    // curve belongs to the summed moment.
                    if (!m.group) {
                        for (std::size_t i = 0; i < m.terms.size(); ++i)
                            arrow(Moment_To_Cart(Moment_At(m, int(i), j, {a, b, c})), m.scale, m.terms[i].colour);
                    } else if (!m.terms.empty()) {
                        Vec3 sum{0, 0, 0};
                        for (std::size_t i = 0; i < m.terms.size(); ++i) {
                            const Vec3 v = Moment_At(m, int(i), j, {a, b, c});
                            for (int x = 0; x < 3; ++x) sum[std::size_t(x)] += v[std::size_t(x)];
                        }
                        // Components are summed along the crystal axes and converted once, with
                        // the length taken from the result.
                        arrow(Moment_To_Cart(sum), m.scale, m.terms[0].colour);
                        if (m.envelope) {
                            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, m.envelope_colour.data());
                            if (!m.edge) {
                                glCallList(L0 + unsigned(j + 1));
                            } else {
                                // Here j counts from 0, so these offsets are the same lists as 2j
                                // - 1 and 2j in the loop above.
                                glCallList(L0 + unsigned(2 * j + 1));
                                glPushAttrib(0x0B50 | GL_LIGHTING_BIT);
                                // The outline is coloured by glColor, which has no effect on lit
                                // lines unless colour material is enabled. The attributes pushed
                                // before are restored afterwards, so the next arrows are lit
                                // again.
                                glDisable(GL_LIGHTING);
                                glColor4fv(m.edge_colour.data());
                                glCallList(L0 + unsigned(2 * j + 2));
                                glPopAttrib();
                            }
                        }
                    }
                    glPopMatrix();
                }
    glEndList();
}

// Renews the contents only. Images and amplitudes stay as they were when each atom was made.
void Compile_All_Magnetic_Atoms() {
    for (auto& m : Magnetic_Atoms) Compile_Magnetic_Atom(m);
}

// A new box or cell changes which images are shown and where, so the atom lists are recompiled
// before the combined list calls them.
void Draw_Magnetic_Atoms() {
    if (!Magnetic_Set_List) return;
    if (Box_Changed || Cell_Changed) Compile_All_Magnetic_Atoms();
    glCallList(*Magnetic_Set_List);
}

// Writes the setting, then for each atom, hidden ones included, its images and the cells in which
// they fall inside the box, with each term's moment and the total. The same test and Moment_At as
// in the drawing are used, so the numbers agree with the arrows.
void Write_Magnetic_List(int unit) {
    if (Magnetic_Atoms.empty()) {
        rt::write(unit, "(a)", "No moments found");
        return;
    }
    const Magnetic_Setting_Type& s = Magnetic_Setting;
    if (s.lattice) rt::write(unit, "(2a)", " Magnetic lattice type : ", *s.lattice);
    rt::write(unit, "(a)", " ");
    if (!s.k_vectors.empty()) {
        rt::write(unit, "(a)", " Magnetic k-vectors :");
        for (const Vec3& k : s.k_vectors) rt::write(unit, "(3f8.3)", k[0], k[1], k[2]);
    }
    rt::write(unit, "(a)", " ");
    // Judged from the first operator's row alone: if that is empty, the whole symmetry block is
    // left out.
    bool with_msym = !s.msym.empty() && !s.msym[0].empty();
    if (!s.operators.empty() && with_msym) {
        rt::write(unit, "(a)", " Symmetry operations :");
        for (std::size_t i = 0; i < s.operators.size(); ++i) {
            rt::write(unit, "(2a)", "SYMM ", pad(s.operators[i], 80));
            if (i < s.msym.size())
                for (const std::string& t : s.msym[i]) rt::write(unit, "(a)", pad(t, 80));
        }
    }
    rt::write(unit, "(a)", " ");
    // The translation ranges follow the box, and the list may be written before anything has been
    // drawn.
    Ensure_Box();
    const auto ri = Translation_Range(0), rj = Translation_Range(1), rk = Translation_Range(2);
    for (const auto& m : Magnetic_Atoms) {
        rt::write(unit, "(3a)", "Atom : ", pad(m.label, 10), pad(m.symbol, 2));
        rt::write(unit, "(a)", std::string(84, '-'));
        rt::write(unit, "(a)",
                  "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
        for (std::size_t j = 0; j < m.positions.size(); ++j) {
            const Vec3& p = m.positions[j];
            rt::write(unit, "(3f9.3)", p[0], p[1], p[2]);
            for (int a = ri[0]; a <= ri[1]; ++a)
                for (int b = rj[0]; b <= rj[1]; ++b)
                    for (int c = rk[0]; c <= rk[1]; ++c) {
                        if (!Point_In_Box({p[0] + float(a), p[1] + float(b), p[2] + float(c)})) continue;
                        rt::write(unit, "(2a)", std::string(30, ' '),
                                  pad(rt::format("(a,i4,a,i4,a,i4,a)", "(", a, ",", b, ",", c, ")"), 80));
                        Vec3 sum{0, 0, 0};
                        for (std::size_t t = 0; t < m.terms.size(); ++t) {
                            const Vec3 v = Moment_At(m, int(t), int(j), {a, b, c});
                            for (int x = 0; x < 3; ++x) sum[std::size_t(x)] += v[std::size_t(x)];
                            rt::write(unit, "(a,2i5,3f9.3)", std::string(46, ' '), m.terms[t].k_index,
                                      m.terms[t].msym_index, v[0], v[1], v[2]);
                        }
                        rt::write(unit, "(a)", std::string(56, ' ') + std::string(36, '-'));
                        // The three sums are along the crystal axes, which need not be orthogonal,
                        // so the total is the length after conversion to Cartesian axes, not the
                        // root of their squares.
                        rt::write(unit, "(a,4f9.3)", std::string(56, ' '), sum[0], sum[1], sum[2],
                                  Vector_Length(Moment_To_Cart(sum)));
                    }
        }
    }
}

}  // namespace kaleidon
