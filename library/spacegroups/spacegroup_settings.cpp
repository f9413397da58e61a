// Changes of setting of space groups.
#include "spacegroups/spacegroup_settings.h"

#include <cctype>
#include <cmath>

#include "geometry3d/math3d.h"
#include "spacegroups/spacegroup_tables.h"

namespace odx {

namespace {

using Md = Mat3d;
using Vd = Vec3d;

// The product is built in a local matrix and returned by value, so a result may be assigned back
// to one of its operands.
Md mul(const Md& a, const Md& b) {
    Md c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}
// Treats v as a column vector, so mul(mul(A, B), v) applies B first and then A.
Vd mul(const Md& a, const Vd& v) {
    return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
            a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}
// The sign is kept, so a basis change that reverses handedness gives a negative value; callers
// test the magnitude.
double det(const Md& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
Md to_d(const Mat3i& r) {
    Md m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
    return m;
}
// Reduces a coordinate to [0,1), e.g. -0.25 to 0.75. Values within 1e-5 of either end become
// exactly 0.0, so 0.999996 and 0.000004 count as the same translation, and the exact comparison
// with (0,0,0) in transform_group can succeed.
double frac(double v) {
    double r = v - std::floor(v);
    if (r > 1.0 - 1.0e-5 || r < 1.0e-5) r = 0.0;
    return r;
}

// The operator x -> W x + w, held in double precision until the results are stored as float or
// integer.
struct Affine {
    Md W{};
    Vd w{};
};

// Conjugation of the group's operators by the coordinate change x' = C x + c.
// Returns the transformed operators (one per class of the old lattice) and the
// translations of the new lattice in [0,1).
void transform_group(const Space_Group_Type& spg, const Md& C, const Vd& c, const Md& Ci,
                     std::vector<Affine>& ops, std::vector<Vd>& lattice) {
    ops.clear();
    lattice.clear();
    const int nlat = std::max(1, spg.NumLat);
    // The first Multip / NumLat entries of SymOp are taken as the representatives, so the operator
    // list must hold them ahead of their centred copies.
    const int nrep = spg.Multip / nlat;
    for (int k = 0; k < nrep; ++k) {
        Md W = mul(mul(C, to_d(spg.SymOp[k].Rot)), Ci);
        Vd wt{spg.SymOp[k].Tr[0], spg.SymOp[k].Tr[1], spg.SymOp[k].Tr[2]};
        Vd Cw = mul(C, wt);
        Vd Wc = mul(W, c);
        Affine a;
        a.W = W;
        // Substituting x = Ci (x' - c) into the old operator gives the matrix W = C R Ci and the
        // translation C t + c - W c. For C = 1, c = (1/4,0,0) and the inversion -x,-y,-z this is
        // 1/4 + 1/4, so x' goes to -x'+1/2.
        for (int i = 0; i < 3; ++i) a.w[i] = frac(Cw[i] + c[i] - Wc[i]);
        ops.push_back(a);
    }
    // lattice translations of the old cell seen in the new one
    std::vector<Vec3> cent = spg.Latt_trans.empty() ? std::vector<Vec3>{Vec3{}} : spg.Latt_trans;
    // A new cell larger than the old one turns whole old-cell translations into centring vectors,
    // so integer shifts are tried along with the old centring. With a doubled a axis, C halves x:
    // (1,0,0) becomes (1/2,0,0) and (2,0,0) reduces to (0,0,0), giving two lattice vectors.
    for (const auto& t0 : cent)
        for (int n0 = -4; n0 <= 4; ++n0)
            for (int n1 = -4; n1 <= 4; ++n1)
                for (int n2 = -4; n2 <= 4; ++n2) {
                    Vd t{t0[0] + n0, t0[1] + n1, t0[2] + n2};
                    Vd tn = mul(C, t);
                    for (auto& x : tn) x = frac(x);
                    bool seen = false;
                    for (const auto& l : lattice)
                        if (std::fabs(l[0] - tn[0]) < 1.0e-4 && std::fabs(l[1] - tn[1]) < 1.0e-4 &&
                            std::fabs(l[2] - tn[2]) < 1.0e-4)
                            seen = true;
                    // Many shifts reduce to the same vector; keeping one of each makes the list
                    // length usable as the centring count.
                    if (!seen) lattice.push_back(tn);
                }
    // (0,0,0) first
    for (std::size_t i = 0; i < lattice.size(); ++i)
        if (lattice[i] == Vd{0, 0, 0}) std::swap(lattice[0], lattice[i]);
}

std::string affine_text(const Md& W, const Vd& w) {
    Mat3 m{};
    Vec3 t{};
    for (int i = 0; i < 3; ++i) {
        t[i] = static_cast<float>(w[i]);
        for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(W[i][j]);
    }
    return Matrix_To_Text(m, t);
}

// Produces the coordinate change x' = C x + c, its inverse matrix Ci and the matrix P with the new
// basis vectors in its columns. On a false return only P has been written.
bool prepare(const Mat3& P0, const Vec3& origin, std::string_view kind, Md& C, Vd& c, Md& Ci, Md& P) {
    std::string k(kind);
    for (auto& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    while (!k.empty() && k.back() == ' ') k.pop_back();  // back() of an empty text would read before it
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) P[i][j] = (k == "IT") ? P0[i][j] : P0[j][i];
    // Tested before inverting, because a singular P describes no cell.
    if (std::fabs(det(P)) < 1.0e-6) return false;
    C = Inverse_3x3_R_dp(P);  // x' = P^-1 (x - p)
    Vd p{origin[0], origin[1], origin[2]};
    Vd Cp = mul(C, p);
    // The new origin must map to zero: with P = 1 and origin (1/4,0,0), c is (-1/4,0,0).
    c = {-Cp[0], -Cp[1], -Cp[2]};
    // P is itself the inverse of C, so no second inversion adds rounding error.
    Ci = P;
    return true;
}

// Reads P by columns, so a column (1,-1,0) is written "a-b". The three vectors are separated by
// commas and followed by ";" and the origin.
std::string setting_text(const Md& P, const Vec3& origin) {
    // new basis vectors as combinations of a, b, c, then the origin
    std::string s;
    const char* L = "abc";
    for (int j = 0; j < 3; ++j) {
        if (j) s += ',';
        std::string comp;
        for (int i = 0; i < 3; ++i) {
            double v = P[i][j];
            if (std::fabs(v) < 1.0e-6) continue;
            // A coefficient of 1 or -1 leaves only its sign. The empty text must be handled first
            // below, since the next branch looks at f[0].
            std::string f = std::fabs(std::fabs(v) - 1.0) < 1.0e-6 ? (v < 0 ? "-" : "") : Fraction_Text(static_cast<float>(v));
            if (!comp.empty() && f.empty()) f = "+";
            else if (!comp.empty() && f[0] != '-') f = "+" + f;
            comp += f + L[i];
        }
        s += comp.empty() ? "0" : comp;
    }
    s += ";" + Fraction_Text(origin[0]) + "," + Fraction_Text(origin[1]) + "," + Fraction_Text(origin[2]);
    return s;
}

}  // namespace

void Setting_Change_NonConv(const Mat3& P0, const Vec3& origin, const Space_Group_Type& spg,
                            Nonconventional_Space_Group_Type& spgn, std::string_view kind) {
    // Cleared before the matrix is checked, so a singular matrix leaves an empty record together
    // with the error.
    spgn = Nonconventional_Space_Group_Type{};
    Md C, Ci, P;
    Vd c;
    if (!prepare(P0, origin, kind, C, c, Ci, P)) {
        Set_Symmetry_Error("Inversion Matrix Failed on: Setting_Change_NonConv");
        return;
    }
    std::vector<Affine> ops;
    std::vector<Vd> lattice;
    transform_group(spg, C, c, Ci, ops, lattice);
    spgn.NumSpg = spg.NumSpg;
    spgn.SPG_Symb = spg.SPG_Symb;
    spgn.SG_setting = "Transformed from " + spg.SPG_Symb + " by " + setting_text(P, origin);
    if (spgn.SG_setting.size() > 90) spgn.SG_setting.resize(90);
    spgn.NumLat = static_cast<int>(lattice.size());
    for (const auto& l : lattice)
        spgn.Latt_trans.push_back(Vec3{static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2])});
    // The lattice vector is the outer loop, so the first block holds the operators with the zero
    // translation and each later block repeats them shifted. Eight representatives and two lattice
    // vectors give Multip 16.
    for (const auto& l : lattice)
        for (const auto& a : ops) {
            Nonconventional_Operator_Type o;
            for (int i = 0; i < 3; ++i) {
                // The sum can pass 1 and is reduced again: 3/4 + 1/2 is stored as 1/4.
                o.Tr[i] = static_cast<float>(frac(a.w[i] + l[i]));
                for (int j = 0; j < 3; ++j) o.Rot[i][j] = static_cast<float>(a.W[i][j]);
            }
            spgn.SymOp.push_back(o);
            // The text is made from the stored translation, so SymopSymb[k] describes SymOp[k].
            Vd wt{o.Tr[0], o.Tr[1], o.Tr[2]};
            std::string t = affine_text(a.W, wt);
            if (t.size() > 50) t.resize(50);
            spgn.SymopSymb.push_back(t);
        }
    spgn.Multip = static_cast<int>(spgn.SymOp.size());
}

// Passes the operators on as generators for the standard record to be rebuilt from. A non-integral
// matrix is refused before `spg` is touched; a failure while building the group comes after it has
// been reset.
void Copy_SpgN_To_Spg(const Nonconventional_Space_Group_Type& spgn, Space_Group_Type& spg) {
    Reset_Symmetry_Error();
    std::vector<Symmetry_Operator_Type> ops;
    for (const auto& o : spgn.SymOp) {
        Symmetry_Operator_Type s;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                float v = o.Rot[i][j];
                // Rounding noise up to 1e-4 is accepted: 0.99995 becomes 1, while 0.5 is refused.
                if (std::fabs(v - std::nearbyint(v)) > 1.0e-4f) {
                    Set_Symmetry_Error("No copy was possible for SpgN to Spg ");
                    return;
                }
                s.Rot[i][j] = static_cast<int>(std::lround(v));
            }
        s.Tr = o.Tr;
        ops.push_back(s);
    }
    // Starts at 1 because element 0 is the zero translation, which would only add the identity.
    for (std::size_t k = 1; k < spgn.Latt_trans.size(); ++k) ops.push_back({Identity_Rotation, spgn.Latt_trans[k]});
    Init_SpaceGroup(spg);
    spg.SymOp = ops;
    spg.Multip = static_cast<int>(ops.size());
    SpaceGroup_From_Generators(spg);
    if (Symmetry_Error_Flag) return;
    // With number 0 the symbol of the source group is kept, if it has one.
    if (spg.NumSpg == 0 && !spgn.SPG_Symb.empty()) spg.SPG_Symb = spgn.SPG_Symb;
    spg.SG_setting = spgn.SG_setting;
}

void Setting_Change_NonConv(const Mat3& P, const Vec3& origin, const Space_Group_Type& spg, Space_Group_Type& out,
                            std::string_view kind) {
    // The intermediate record is complete before `out` is written, so `spg` and `out` may be the
    // same object.
    Nonconventional_Space_Group_Type n;
    Setting_Change_NonConv(P, origin, spg, n, kind);
    if (Symmetry_Error_Flag) return;
    Copy_SpgN_To_Spg(n, out);
}

void similar_SG(const Mat3& P, const Vec3& origin, const Space_Group_Type& spg, Space_Group_Type& out) {
    // The origin must be exactly zero, while matrix elements may differ from the unit matrix by
    // 1e-6. The plain copy keeps fields that a rebuild from operators would reset.
    bool unit = origin == Vec3{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(P[i][j] - (i == j ? 1.0f : 0.0f)) > 1.0e-6f) unit = false;
    if (unit) {
        out = spg;
        return;
    }
    Setting_Change_NonConv(P, origin, spg, out, "IT");
}

void Change_Setting_Notation(std::string_view from, std::string_view to, Space_Group_Type& spg, std::string& trans,
                             std::string& inv) {
    trans.clear();
    inv.clear();
    // Blanks are dropped before the cut to two letters, so " k o" gives "KO".
    auto code = [](std::string_view s) {
        std::string c;
        for (char ch : s)
            if (ch != ' ') c += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return c.substr(0, 2);
    };
    std::string a = code(from), b = code(to);
    if (a.empty() || b.empty()) {
        Set_Symmetry_Error(" Blank Option");
        return;
    }
    if (spg.NumSpg < 1 || spg.NumSpg > 230) {
        Set_Symmetry_Error(" Space Group Not Defined...");
        return;
    }
    // The table may still be empty, so it is filled before the row is taken; the range check above
    // keeps the index within 0..229.
    Fill_Notation_Equivalence_Table();
    const auto& row = Notation_Equivalence_Table[spg.NumSpg - 1];
    // IT is the reference of the table, so its transformation is the identity; an unknown code
    // returns false and leaves the text alone.
    auto field = [&](const std::string& c, std::string& text) {
        if (c == "IT") text = "x,y,z";
        else if (c == "ML") text = row.ML;
        else if (c == "KO") text = row.KO;
        else if (c == "BC") text = row.BC;
        else if (c == "ZA") text = row.ZA;
        else return false;
        return true;
    };
    std::string ta, tb;
    if (!field(a, ta) || !field(b, tb)) {
        Set_Symmetry_Error(" Blank Option");
        return;
    }
    // x_code = T x_IT + t for each notation
    Mat3i ra{}, rb{};
    Vec3 fa{}, fb{};
    Read_Symmetry_Operator(ta, ra, fa);
    if (Symmetry_Error_Flag) return;
    Read_Symmetry_Operator(tb, rb, fb);
    if (Symmetry_Error_Flag) return;
    Md A = to_d(ra), B = to_d(rb);
    if (std::fabs(det(A)) < 1.0e-6 || std::fabs(det(B)) < 1.0e-6) {
        Set_Symmetry_Error(" Space Group Not Defined...");
        return;
    }
    Md Ai = Inverse_3x3_R_dp(A);
    // x_to = B (Ai (x_from - fa)) + fb
    Md C = mul(B, Ai);
    Vd fav{fa[0], fa[1], fa[2]};
    Vd Cfa = mul(C, fav);
    Vd c{fb[0] - Cfa[0], fb[1] - Cfa[1], fb[2] - Cfa[2]};
    Md Ci = Inverse_3x3_R_dp(C);
    // Solving x' = C x + c for x gives Ci x' - Ci c, hence the negated vector in `inv`.
    Vd Cic = mul(Ci, c);
    trans = affine_text(C, c);
    inv = affine_text(Ci, Vd{-Cic[0], -Cic[1], -Cic[2]});
    if (trans.size() > 35) trans.resize(35);
    if (inv.size() > 35) inv.resize(35);
    std::vector<Affine> ops;
    std::vector<Vd> lattice;
    transform_group(spg, C, c, Ci, ops, lattice);
    std::vector<Symmetry_Operator_Type> gens;
    for (const auto& o : ops) {
        Symmetry_Operator_Type s;
        for (int i = 0; i < 3; ++i) {
            s.Tr[i] = static_cast<float>(o.w[i]);
            // Rounds to nearest because a cast would turn 0.9999999 into 0.
            for (int j = 0; j < 3; ++j) s.Rot[i][j] = static_cast<int>(std::lround(o.W[i][j]));
        }
        gens.push_back(s);
    }
    for (std::size_t k = 1; k < lattice.size(); ++k)
        gens.push_back({Identity_Rotation, Vec3{static_cast<float>(lattice[k][0]), static_cast<float>(lattice[k][1]),
                                                static_cast<float>(lattice[k][2])}});
    // Work goes on in a copy so that a failed closure leaves `spg` as it was; `trans` and `inv`
    // are already filled by then. Fields not rewritten below, such as the group number, carry
    // over.
    Space_Group_Type g = spg;
    if (!Group_From_Operators(gens, g)) return;
    std::string laue, pg;
    Laue_And_Point_Group_From_Operators(g, laue, pg);
    if (!pg.empty()) g.PG = pg;
    Complete_Lattice_Fields(g);
    g.SG_setting = "Changed from " + a + " to " + b;
    // The stored orbits are expressed in the old coordinates, so they are dropped.
    g.Wyckoff = Wyckoff_Type{};
    spg = g;
}

}  // namespace odx
