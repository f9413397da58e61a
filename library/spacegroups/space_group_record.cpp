// The space-group record: building a group from generators, ordering its
// operators, its point group and Laue class, and its identification against
// the settings table.
#include "spacegroups/space_group_record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "math/error_state_guard.h"
#include "spacegroups/exact_operators.h"
#include "spacegroups/hall_symbols.h"
#include "spacegroups/spacegroup_tables.h"

namespace odx {

// Blanks at the end are dropped first, so a padded text matches. The result is the 1-based
// position among the first 14 entries of Laue_Class_List, and 0 for a text found nowhere.
int Laue_Class_Number(std::string_view laue) {
    std::string s(laue);
    while (!s.empty() && s.back() == ' ') s.pop_back();  // back() of an empty text would read before it
    for (int k = 0; k < 14; ++k)
        if (s == Laue_Class_List[k]) return k + 1;
    // The cubic spellings without the minus sign are tried only after the list, and map straight
    // to classes 13 and 14.
    if (s == "m3") return 13;
    if (s == "m3m") return 14;
    return 0;
}

// Field by field, so that a record built again keeps the storage of its texts
// and lists; every field of the record has its line here.
[[gnu::hot]] void Init_SpaceGroup(Space_Group_Type& spg) {
    spg.NumSpg = 0;
    spg.SPG_Symb.clear();
    spg.Hall.clear();
    spg.gHall.clear();
    spg.CrystalSys.clear();
    spg.Laue.clear();
    spg.PG.clear();
    spg.Info.clear();
    spg.SG_setting.clear();
    spg.Hexa = false;
    spg.SPG_lat.clear();
    spg.SPG_latsy.clear();
    spg.NumLat = 0;
    spg.Latt_trans.clear();
    spg.Bravais.clear();
    spg.Centre.clear();
    spg.Centred = 0;
    spg.Centre_coord = Vec3{};
    spg.NumOps = 0;
    spg.Multip = 0;
    spg.Num_gen = 0;
    spg.SymOp.clear();
    spg.SymopSymb.clear();
    spg.Wyckoff.Num_Orbit = 0;
    spg.Wyckoff.Orbit.clear();
    spg.R_Asym_Unit = {};
}

// The view points to a string literal, so it stays valid for the whole program. Each test relies
// on the earlier ones having failed: 146 passes the limits 2, 15, 74 and 142 and stops at 167,
// giving Trigonal. Numbers outside 1..230 give an empty view.
[[gnu::hot]] std::string_view Crystal_System_Text(int n) {
    if (n < 1 || n > 230) return {};
    if (n <= 2) return "Triclinic";
    if (n <= 15) return "Monoclinic";
    if (n <= 74) return "Orthorhombic";
    if (n <= 142) return "Tetragonal";
    if (n <= 167) return "Trigonal";
    if (n <= 194) return "Hexagonal";
    return "Cubic";
}

std::string Crystal_System_Of_Number(int n) { return std::string(Crystal_System_Text(n)); }

// ------------------------------------------------------------ construction
namespace {

// The largest space groups have 48 rotations times 4 face-centring translations, 192 operators in
// one cell. A closure that grows past this cannot be a space group in a conventional cell.
constexpr int max_operators = 192;

// Exact small fractions stay exact through products.
float snap(float v) {
    // Denominators are tried from small to large and the first fraction within 1e-4 wins. So
    // 0.3333 fails for 1 and 2 and becomes 1/3 at 3, while 0.33 is too far from every candidate
    // and is returned unchanged.
    static const int dens[] = {1, 2, 3, 4, 6, 8, 12, 24};
    for (int q : dens) {
        float p = std::nearbyint(v * static_cast<float>(q));
        if (std::fabs(v - p / static_cast<float>(q)) < 1.0e-4f) return p / static_cast<float>(q);
    }
    return v;
}

Symmetry_Operator_Type clean(Symmetry_Operator_Type op) {
    // The component is reduced again after snapping because snapping can carry 0.99997 up to 1,
    // which has to fold back into the cell.
    for (auto& t : op.Tr) t = Reduce_Component(snap(Reduce_Component(t)));
    return op;
}

// Translations are compared by the distance of their difference from the nearest integer, so
// 0.99999 and 0 count as equal. Rotations are integers and must agree exactly.
bool same_mod_integers(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
    if (a.Rot != b.Rot) return false;
    for (int i = 0; i < 3; ++i) {
        float d = a.Tr[i] - b.Tr[i];
        if (std::fabs(d - std::nearbyint(d)) > Symmetry_Translation_Tolerance) return false;
    }
    return true;
}

bool contains(const std::vector<Symmetry_Operator_Type>& list, const Symmetry_Operator_Type& op) {
    for (const auto& e : list)
        if (same_mod_integers(e, op)) return true;
    return false;
}

// Operators bucketed by their rotation, for fast membership tests.
struct Operator_Index {
    // Maps a rotation code to the positions in the operator list that have this code. The
    // positions belong to the list passed to contains, so that list may only grow and each
    // operator added to it must be added here too.
    std::unordered_map<long, std::vector<int>> by_rotation;
    // Reads the nine entries as base-7 digits after adding 3, which is unique for entries from -3
    // to 3. Larger entries may share a code with another rotation; that costs only time, since
    // contains compares the full rotation afterwards.
    static long code(const Mat3i& r) {
        long c = 0;
        for (const auto& row : r)
            for (int e : row) c = c * 7 + (e + 3);
        return c;
    }
    bool contains(const std::vector<Symmetry_Operator_Type>& list, const Symmetry_Operator_Type& op) const {
        auto it = by_rotation.find(code(op.Rot));
        if (it == by_rotation.end()) return false;
        for (int k : it->second)
            if (same_mod_integers(list[k], op)) return true;
        return false;
    }
    void add(const Symmetry_Operator_Type& op, int k) { by_rotation[code(op.Rot)].push_back(k); }
};

// Rotations of a finite group in any sensible basis have small entries; a
// product that outgrows this bound belongs to an infinite set (and products of
// bounded matrices stay far from integer overflow).
constexpr int max_rotation_entry = Max_Rotation_Entry;

bool bounded_rotation(const Mat3i& r) {
    for (const auto& row : r)
        for (int e : row)
            if (e > max_rotation_entry || e < -max_rotation_entry) return false;
    return true;
}

// Closure of {I} + gens under right multiplication by the generators, in the
// order found (identity first, then the generators). False when too large.
bool closure(const std::vector<Symmetry_Operator_Type>& gens, std::vector<Symmetry_Operator_Type>& list) {
    list.clear();
    Operator_Index index;
    // The identity must be the first element: Group_From_Operators later skips the first pure
    // translation in the list as the zero vector.
    list.push_back(Symmetry_Operator_Type{Identity_Rotation, Vec3{}});
    index.add(list[0], 0);
    for (const auto& g : gens)
        if (!index.contains(list, g)) {
            list.push_back(g);
            index.add(g, static_cast<int>(list.size()) - 1);
        }
    // The list grows while it is walked, so the size is read again at each step. Once the last
    // element has been multiplied by every generator without a new result, the set is closed.
    // Inverses need no step of their own, because in a finite group they are powers of the
    // elements.
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (const auto& g : gens) {
            // Cleaning after each product stops rounding errors from building up along long chains
            // of products, which would make one operator look like several.
            Symmetry_Operator_Type p = clean(Operator_Product(list[i], g));
            if (!bounded_rotation(p.Rot)) return false;
            if (!index.contains(list, p)) {
                list.push_back(p);
                index.add(p, static_cast<int>(list.size()) - 1);
                // The test follows the insertion, so exactly 192 operators are accepted and the
                // 193rd ends the search.
                if (list.size() > static_cast<std::size_t>(max_operators)) return false;
            }
        }
    }
    return true;
}

bool is_identity_rotation(const Mat3i& r) { return r == Identity_Rotation; }
bool is_inversion_rotation(const Mat3i& r) {
    return r == Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
}

// "aP", "mC", "hR", ... (blank for an unknown system).
[[gnu::hot]] void lattice_symbol(const std::string& system, const std::string& letter, const std::string& info, std::string& out) {
    // The family letter comes from the crystal system and the second letter from the centring. A
    // Trigonal group with letter P and info "R" gives "hR", with any other info "hP". An unknown
    // system leaves the text empty.
    char fam = ' ';
    if (system == "Triclinic") fam = 'a';
    else if (system == "Monoclinic") fam = 'm';
    else if (system == "Orthorhombic") fam = 'o';
    else if (system == "Tetragonal") fam = 't';
    else if (system == "Trigonal" || system == "Hexagonal") fam = 'h';
    else if (system == "Cubic") fam = 'c';
    out.clear();
    if (fam == ' ') return;
    out += fam;
    if (fam == 'h' && info == "R") out += 'R';  // rhombohedral axes: primitive cell of an hR lattice
    else out += letter;
}

}  // namespace

[[gnu::hot]] std::string_view Centring_Text(std::string_view letter) {
    if (letter.size() == 1) switch (letter[0]) {
            case 'P': return "Primitive";
            case 'A': return "A-centred";
            case 'B': return "B-centred";
            case 'C': return "C-centred";
            case 'I': return "Body Centred (I)";
            case 'R': return "Rhombohedrally Centred (R)";
            case 'F': return "All-Face Centred (F)";
            default: break;
        }
    return "Non-conventional centring (Z)";
}

// Keeps SymopSymb parallel to SymOp, one text of at most 50 characters per operator. It has to run
// again whenever SymOp changes, because Equal_Space_Groups compares these texts and not the
// matrices.
void Set_Operator_Texts(Space_Group_Type& spg) {
    spg.SymopSymb.assign(spg.SymOp.size(), std::string());
    for (std::size_t i = 0; i < spg.SymOp.size(); ++i) {
        spg.SymopSymb[i] = Operator_To_Text(spg.SymOp[i]);
        if (spg.SymopSymb[i].size() > 50) spg.SymopSymb[i].resize(50);
    }
}

namespace {

// Exact generators when every translation lies on the grid of twenty-fourths
// (the closure is then exact and equal to the real-valued one); up to 16 are
// held without allocation.
struct Exact_Generators {
    std::array<Exact_Operator, 16> fixed;
    std::vector<Exact_Operator> more;
    std::size_t n = 0;
    bool push(const Exact_Operator& op) {
        if (n < fixed.size()) {
            fixed[n++] = op;
            return true;
        }
        // On the 17th push the 16 held operators are copied to the vector, which from then on
        // holds the complete set. The array is no longer read after that.
        if (more.empty()) more.assign(fixed.begin(), fixed.end());
        more.push_back(op);
        ++n;
        return true;
    }
    // The span points into this object, so it is valid only while the object lives and until the
    // next push.
    std::span<const Exact_Operator> view() const {
        return n <= fixed.size() ? std::span<const Exact_Operator>(fixed.data(), n) : std::span<const Exact_Operator>(more);
    }
};

}  // namespace

// Closes the generators to a full group and fills the operator, lattice and centre fields of the
// record. The integer route is taken when all translations lie on the grid; otherwise the
// real-valued route below is used, which writes to spg only after the closure has succeeded. The
// space-group number, symbols and crystal system are not set here.
bool Group_From_Operators(const std::vector<Symmetry_Operator_Type>& generators, Space_Group_Type& spg) {
    {
        Exact_Generators exact;
        bool on_grid = true;
        for (const auto& g : generators) {
            if (!bounded_rotation(g.Rot)) {
                Set_Symmetry_Error(" Error in generators");
                return false;
            }
            Exact_Operator e;
            // One translation off the grid is enough to send the whole set to the real-valued
            // route, since exact and rounded operators cannot be mixed in one closure. An empty
            // generator list stays on the exact route.
            if (!To_Exact_Operator(clean(g), e)) {
                on_grid = false;
                break;
            }
            exact.push(e);
        }
        if (on_grid) return Exact_Group_From_Generators(exact.view(), spg, true);
    }
    // generators in the order: rotations, then the inversion, then translations
    std::vector<Symmetry_Operator_Type> rots, invs, trans;
    // The original order is kept within each of the three classes. An identity with zero
    // translation adds nothing and is dropped; the exact comparison with zero works because clean
    // has already snapped small residues.
    for (auto g : generators) {
        if (!bounded_rotation(g.Rot)) {
            Set_Symmetry_Error(" Error in generators");
            return false;
        }
        g = clean(g);
        if (is_identity_rotation(g.Rot)) {
            if (g.Tr != Vec3{}) trans.push_back(g);
        } else if (is_inversion_rotation(g.Rot)) {
            invs.push_back(g);
        } else {
            rots.push_back(g);
        }
    }
    std::vector<Symmetry_Operator_Type> ordered = rots;
    ordered.insert(ordered.end(), invs.begin(), invs.end());
    ordered.insert(ordered.end(), trans.begin(), trans.end());
    // keep the generators that add something
    std::vector<Symmetry_Operator_Type> kept, list{Symmetry_Operator_Type{Identity_Rotation, Vec3{}}};
    // A generator already in the group made by the earlier ones is skipped. Given a four-fold
    // rotation and then its square, only the first is kept. The closure is rebuilt from the
    // identity each time, and the count of kept generators later gives Num_gen.
    for (const auto& g : ordered) {
        if (contains(list, g)) continue;
        kept.push_back(g);
        if (!closure(kept, list)) {
            Set_Symmetry_Error(" Error in generators");
            return false;
        }
    }
    // centring translations
    std::vector<Vec3> cent;
    for (const auto& op : list)
        if (is_identity_rotation(op.Rot)) cent.push_back(op.Tr);
    // The first entry is the zero translation of the identity that closure puts at the head of its
    // list, so cent is never empty and extra holds just the true centring vectors.
    std::vector<Vec3> extra(cent.begin() + 1, cent.end());
    char letter = Lattice_Type_From_Vectors(static_cast<int>(extra.size()), extra);
    Lattice_Centring_Set lat;
    // A recognised letter takes its translations from the standard table. For 'Z' the translations
    // found in the closure are used as they are, the zero vector included.
    if (letter != 'Z') {
        Standard_Lattice_Centring(letter, lat);
    } else {
        lat.Lattice_Letter = "Z";
        lat.Lattice_Index = 8;
        lat.Translations = cent;
        lat.Num_Lattice = static_cast<int>(cent.size());
    }
    // coset representatives: one operator per rotation
    std::vector<Symmetry_Operator_Type> reps;
    // The closure holds each rotation once per centring translation. Only the first one found is
    // kept, as the others are rebuilt later by adding the lattice translations.
    for (const auto& op : list) {
        bool seen = false;
        for (const auto& r : reps)
            if (r.Rot == op.Rot) seen = true;
        if (!seen) reps.push_back(op);
    }
    // centre of symmetry
    int code = 1;
    Vec3 tc{};
    for (auto& r : reps)
        if (is_inversion_rotation(r.Rot)) {
            tc = r.Tr;
            code = Is_Lattice_Vector(tc, lat.Translations) ? 2 : 0;
            if (code == 2) tc = Vec3{};
        }
    std::vector<Symmetry_Operator_Type> red;
    int numops = static_cast<int>(reps.size());
    Vec3 centre{};
    if (code == 1) {
        red = reps;
    } else {
        // With a centre, the improper operators are not taken from the closure but made from the
        // proper ones. The order is then fixed: all proper operators first, followed by their
        // inverted partners in the same sequence.
        std::vector<Symmetry_Operator_Type> proper;
        for (const auto& r : reps)
            if (Rotation_Determinant(r.Rot) > 0) proper.push_back(r);
        red = proper;
        for (const auto& p : proper) {
            Symmetry_Operator_Type q;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q.Rot[i][j] = -p.Rot[i][j];
            // This is the product of the inversion (-I, tc) with (R, t), which is (-R, tc - t).
            for (int i = 0; i < 3; ++i) q.Tr[i] = tc[i] - p.Tr[i];
            red.push_back(clean(q));
        }
        // With the centre at the origin only the proper operators are counted, as the inversion
        // supplies the rest. P 21/c has 4 representatives, 2 of them proper, so NumOps is 2 while
        // Multip is 4. With the centre elsewhere NumOps stays 4.
        if (code == 2) numops = static_cast<int>(proper.size());
        // The inversion x -> tc - x leaves tc/2 fixed, so a translation of 1/2 puts the centre at
        // 1/4.
        for (int i = 0; i < 3; ++i) centre[i] = snap(0.5f * tc[i]);
    }
    spg.SymOp.clear();
    // Each lattice translation adds one block with all operators of red, in the same order. Multip
    // is therefore the number of translations times the size of red, for example 2 x 4 = 8 for C
    // 2/c.
    for (const auto& c : lat.Translations)
        for (const auto& op : red) {
            Symmetry_Operator_Type q = op;
            for (int i = 0; i < 3; ++i) q.Tr[i] += c[i];
            spg.SymOp.push_back(clean(q));
        }
    spg.Multip = static_cast<int>(spg.SymOp.size());
    spg.NumOps = numops;
    spg.Centred = code;
    spg.Centre_coord = centre;
    spg.Centre = std::string(Centrosymmetry_Texts[code]);
    spg.NumLat = lat.Num_Lattice;
    spg.Latt_trans = lat.Translations;
    spg.SPG_lat = lat.Lattice_Letter;
    spg.Bravais.assign(Centring_Text(spg.SPG_lat));
    spg.Num_gen = 0;
    // Centring translations and the inversion are left out of the count because NumLat and Centred
    // already describe them.
    for (const auto& g : kept)
        if (!is_identity_rotation(g.Rot) && !is_inversion_rotation(g.Rot)) ++spg.Num_gen;
    Set_Operator_Texts(spg);
    return true;
}

// ------------------------------------------------------------ point group
namespace {

Vec3i apply_rot(const Mat3i& r, const Vec3i& v) {
    return {r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2], r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2],
            r[2][0] * v[0] + r[2][1] * v[1] + r[2][2] * v[2]};
}

// kind code: proper 1,2,3,4,6; improper -1 (inversion), -2 (mirror), -3, -4, -6
int rotation_kind(const Mat3i& r) {
    // Determinant and trace do not depend on the choice of axes, so this works in any basis. A
    // proper rotation by an angle has trace 1 + 2 cos(angle), giving 1 for a four-fold axis; an
    // improper one has the negated trace, so -4 has -1. Any other pair gives 0, which the caller
    // treats as an error.
    int d = Rotation_Determinant(r), t = Rotation_Trace(r);
    if (d == 1) {
        switch (t) {
            case 3: return 1;
            case -1: return 2;
            case 0: return 3;
            case 1: return 4;
            case 2: return 6;
        }
    } else if (d == -1) {
        switch (t) {
            case -3: return -1;
            case 1: return -2;
            case 0: return -3;
            case -1: return -4;
            case -2: return -6;
        }
    }
    return 0;
}

}  // namespace

// Works from the distinct rotations alone: their number narrows the point group to a few
// candidates, counts per kind decide between these, and axis directions settle the setting. The
// record is not changed, and on an error both texts stay empty.
void Laue_And_Point_Group_From_Operators(const Space_Group_Type& spg, std::string& laue, std::string& pg) {
    laue.clear();
    pg.clear();
    if (spg.Multip <= 0 || spg.SymOp.empty()) {
        Set_Symmetry_Error(" No symmetry operators are given");
        return;
    }
    std::vector<Mat3i> rots;
    // Operators that differ only by a translation collapse to one rotation, so the size of rots is
    // the order of the point group.
    for (int i = 0; i < spg.Multip && i < static_cast<int>(spg.SymOp.size()); ++i)
        if (std::find(rots.begin(), rots.end(), spg.SymOp[i].Rot) == rots.end()) rots.push_back(spg.SymOp[i].Rot);
    int cnt[13] = {};  // index kind + 6
    for (const auto& r : rots) {
        int k = rotation_kind(r);
        if (k == 0) {
            Set_Symmetry_Error(" Rotation Not Determined");
            return;
        }
        ++cnt[k + 6];
    }
    auto c = [&](int k) { return cnt[k + 6]; };
    const int n = static_cast<int>(rots.size());
    const bool inv = c(-1) > 0;
    // Tells whether an operation of this kind maps v to sign times v. With sign 1 a two-fold axis
    // lies along v; with sign -1 and kind -2, v is the normal of a mirror plane.
    auto fixes = [&](int kind, const Vec3i& v, int sign) {
        for (const auto& r : rots)
            if (rotation_kind(r) == kind) {
                Vec3i w = apply_rot(r, v);
                if (w == Vec3i{sign * v[0], sign * v[1], sign * v[2]}) return true;
            }
        return false;
    };
    const Vec3i a{1, 0, 0}, b{0, 1, 0}, cz{0, 0, 1}, ab{1, 1, 0}, d111{1, 1, 1};
    // three-fold along a+b+c outside the cubic groups: rhombohedral axes
    bool rhomb = false;
    // In hexagonal axes the three-fold axis lies along c and does not leave a+b+c unchanged, so a
    // match means rhombohedral axes.
    for (const auto& r : rots)
        if (rotation_kind(r) == 3 && apply_rot(r, d111) == d111) rhomb = true;
    // Each three-fold axis contributes two rotations, and the four body diagonals of a cubic group
    // give 8. There the axis along a+b+c is normal and says nothing about the lattice.
    if (c(3) == 8) rhomb = false;
    // On hexagonal axes a, b and a+b are the equivalent short directions. Elements along them give
    // 32, 3m or -62m; elements lying between them give 312, 31m or -6m2.
    auto hex_a = [&](int kind, int sign) { return fixes(kind, a, sign) || fixes(kind, b, sign) || fixes(kind, ab, sign); };
    std::string p;
    switch (n) {
        case 1: p = "1"; break;
        case 2: p = inv ? "-1" : c(2) ? "2" : "m"; break;
        case 3: p = "3"; break;
        case 4:
            // Here and in the larger orders the sequence of tests matters: each line assumes the
            // earlier ones failed. The last line is left with one two-fold axis and two mirrors,
            // and names the group by the direction of that axis: along a it is 2mm, along b m2m,
            // otherwise mm2.
            if (c(4)) p = "4";
            else if (c(-4)) p = "-4";
            else if (inv) p = "2/m";
            else if (c(2) == 3) p = "222";
            else p = fixes(2, a, 1) ? "2mm" : fixes(2, b, 1) ? "m2m" : "mm2";
            break;
        case 6:
            if (c(6)) p = "6";
            else if (c(-6)) p = "-6";
            else if (inv) p = "-3";
            else if (c(2) == 3) p = (rhomb || hex_a(2, 1)) ? "32" : "312";
            else p = (rhomb || hex_a(-2, -1)) ? "3m" : "31m";
            break;
        case 8:
            if (c(4) && inv) p = "4/m";
            else if (c(4) && c(2) == 5) p = "422";
            else if (c(4)) p = "4mm";
            else if (c(-4)) p = (fixes(2, a, 1) || fixes(2, b, 1)) ? "-42m" : "-4m2";
            else p = "mmm";
            break;
        case 12:
            if (c(6) && inv) p = "6/m";
            else if (c(6) && c(2) == 7) p = "622";
            else if (c(6)) p = "6mm";
            else if (c(-6)) p = hex_a(2, 1) ? "-62m" : "-6m2";
            else if (c(3) == 8) p = "23";
            else p = (rhomb || hex_a(2, 1)) ? "-3m" : "-31m";
            break;
        case 16: p = "4/mmm"; break;
        case 24:
            if (c(6)) p = "6/mmm";
            else if (inv) p = "m-3";
            else if (c(4)) p = "432";
            else p = "-43m";
            break;
        case 48: p = "m-3m"; break;
        // Orders outside the crystallographic ones end here, before pg is assigned.
        default:
            Set_Symmetry_Error(" Rotation Not Determined");
            return;
    }
    (void)cz;
    pg = p;
    if (p == "1" || p == "-1") laue = "-1";
    else if (p == "2" || p == "m" || p == "2/m") laue = "2/m";
    else if (p == "222" || p == "mm2" || p == "2mm" || p == "m2m" || p == "mmm") laue = "mmm";
    else if (p == "4" || p == "-4" || p == "4/m") laue = "4/m";
    else if (p == "422" || p == "4mm" || p == "-42m" || p == "-4m2" || p == "4/mmm") laue = "4/mmm";
    else if (p == "3" || p == "-3") laue = rhomb ? "-3 R" : "-3";
    else if (p == "32" || p == "3m" || p == "-3m") laue = rhomb ? "-3m R" : "-3m1";
    else if (p == "312" || p == "31m" || p == "-31m") laue = "-31m";
    else if (p == "6" || p == "-6" || p == "6/m") laue = "6/m";
    else if (p == "622" || p == "6mm" || p == "-62m" || p == "-6m2" || p == "6/mmm") laue = "6/mmm";
    else if (p == "23" || p == "m-3") laue = "m-3";
    else laue = "m-3m";
}

namespace {
std::string system_of_point_group(const std::string& pg) {
    if (pg == "1" || pg == "-1") return "Triclinic";
    if (pg == "2" || pg == "m" || pg == "2/m") return "Monoclinic";
    if (pg == "222" || pg == "mm2" || pg == "2mm" || pg == "m2m" || pg == "mmm") return "Orthorhombic";
    // The order of tests matters: 432 and -43m contain a 4 but also a 3 and must pass on to the
    // cubic line, and m-3 must be caught there before the search for a plain 3 calls it Trigonal.
    if (pg.find('4') != std::string::npos && pg.find('3') == std::string::npos) return "Tetragonal";
    if (pg.find('6') != std::string::npos) return "Hexagonal";
    if (pg == "23" || pg == "m-3" || pg == "432" || pg == "-43m" || pg == "m-3m") return "Cubic";
    if (pg.find('3') != std::string::npos) return "Trigonal";
    return {};
}
}  // namespace

// ------------------------------------------------------------ identification
namespace {

using Op_Key = std::array<int, 12>;

std::vector<Op_Key> group_keys(const std::vector<Symmetry_Operator_Type>& ops, int n) {
    std::vector<Op_Key> keys;
    for (int k = 0; k < n && k < static_cast<int>(ops.size()); ++k) {
        Op_Key key{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) key[3 * i + j] = ops[k].Rot[i][j];
        for (int i = 0; i < 3; ++i) {
            // A translation of 1/3 becomes 80 and 1/24 becomes 10. The remainder folds a value
            // such as 0.9999, which rounds to 240, back to 0.
            int t = static_cast<int>(std::lround(Reduce_Component(ops[k].Tr[i]) * 240.0f)) % 240;
            key[9 + i] = t < 0 ? t + 240 : t;
        }
        keys.push_back(key);
    }
    // Sorting makes the result independent of the order in which the operators were generated, so
    // two equal groups give equal lists.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Operator sets of the settings rows, built once from their Hall symbols.
const std::vector<std::vector<Op_Key>>& settings_keys() {
    // Entry r belongs to table row r + 1. A row whose symbol cannot be read or whose group cannot
    // be built keeps an empty list and matches no group, since a group holds at least the
    // identity. The table must not be reordered once this cache is filled.
    static std::vector<std::vector<Op_Key>> keys;
    if (keys.empty()) {
        if (SpaceGroup_Settings_Table.empty()) Fill_SpaceGroup_Settings_Table();
        const Error_State_Guard keep(Symmetry_Error_Flag, Symmetry_Error_Message);
        keys.resize(SpaceGroup_Settings_Table.size());
        for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r) {
            Hall_Generators hg;
            if (!Read_Hall_Symbol(SpaceGroup_Settings_Table[r].Hall, hg)) continue;
            std::vector<Symmetry_Operator_Type> gens = hg.Generators;
            Lattice_Centring_Set lat;
            if (Standard_Lattice_Centring(hg.Lattice, lat))
                for (std::size_t k = 1; k < lat.Translations.size(); ++k)
                    gens.push_back(Symmetry_Operator_Type{Identity_Rotation, lat.Translations[k]});
            Space_Group_Type g;
            if (Group_From_Operators(gens, g)) keys[r] = group_keys(g.SymOp, g.Multip);
        }
    }
    return keys;
}

}  // namespace

// Returns the 1-based row with exactly the same operators, origin included, or 0. The first match
// wins, so of two rows with the same operators the earlier one is reported.
int Settings_Row_Of_Group(const Space_Group_Type& spg) {
    if (spg.Multip <= 0) return 0;
    std::vector<Op_Key> k = group_keys(spg.SymOp, spg.Multip);
    const auto& rows = settings_keys();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() == k.size() && rows[r] == k) return static_cast<int>(r) + 1;
    return 0;
}

namespace {

// A tabulated setting that the group's operators take after a shift of the origin: the
// group in coordinates x of the file is the row's group in x + s, operator (R, t)
// becoming (R, t + (I - R) s). Shifts are searched on a grid of 1/24 of the axes (every
// origin of the tabulated settings lies on it), rows in table order (the standard
// setting of a number first), each component from 0 outwards, the negative one first.
// Returns the row (0 when none) and the shift in 24ths.
int shifted_settings_row(const Space_Group_Type& spg, std::array<int, 3>& shift) {
    const std::vector<Op_Key> k = group_keys(spg.SymOp, spg.Multip);
    if (k.empty()) return 0;
    auto rotations = [](const std::vector<Op_Key>& keys) {
        std::vector<std::array<int, 9>> r;
        for (const Op_Key& key : keys) {
            std::array<int, 9> m{};
            std::copy(key.begin(), key.begin() + 9, m.begin());
            r.push_back(m);
        }
        // Sorted but not made unique: a rotation appears once per centring translation, so the
        // comparison also checks the number of centrings.
        std::sort(r.begin(), r.end());
        return r;
    };
    const std::vector<std::array<int, 9>> rot = rotations(k);
    // These are the 24 different steps around one axis. -12 is missing because it differs from 12
    // by a whole axis.
    static constexpr std::array<int, 24> order{0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7, -8, 8, -9, 9, -10, 10, -11, 11, 12};
    // Operator (R, t) of the file needs a row operator (R, t') with t + 10 (I - R) s = t'
    // (mod 240). Component i of that test depends on s up to its last j with (I - R)ij
    // not 0: the search tests each operator as far as the components fixed so far allow
    // and drops a partial shift that no row operator fits (the first shift found in the
    // search order is the same).
    struct Op_Test {
        std::array<int, 9> a{};                   // I - R
        std::array<int, 3> t{};                   // translation in 240ths
        std::array<int, 3> level{};               // last component of s that component i needs
        std::vector<std::array<int, 3>> targets;  // translations of the row operators with R
    };
    const auto& rows = settings_keys();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Moving the origin changes only translations, so a row with other rotations can be
        // dropped before any search.
        if (rows[r].size() != k.size() || rotations(rows[r]) != rot) continue;
        std::vector<Op_Test> tests;
        tests.reserve(k.size());
        for (const Op_Key& key : k) {
            Op_Test o;
            for (std::size_t i = 0; i < 3; ++i) {
                o.t[i] = key[9 + i];
                o.level[i] = 0;
                for (std::size_t j = 0; j < 3; ++j) {
                    o.a[3 * i + j] = (i == j ? 1 : 0) - key[3 * i + j];
                    // For a two-fold axis along c, I - R is diag(2, 2, 0) and the levels are 0, 1
                    // and 0. The third component does not depend on the shift, so a screw axis 2_1
                    // (120) against a plain axis (0) is rejected at the very first test.
                    if (o.a[3 * i + j] != 0) o.level[i] = static_cast<int>(j);
                }
            }
            // In a centred group several row operators share the rotation, one for each centring
            // translation, and any of them may be the image of the file's operator.
            for (const Op_Key& row_key : rows[r])
                if (std::equal(row_key.begin(), row_key.begin() + 9, key.begin()))
                    o.targets.push_back({row_key[9], row_key[10], row_key[11]});
            tests.push_back(std::move(o));
        }
        // Every operator fits some row operator in the components that s[0..upto] decide.
        auto fits = [&tests](const std::array<int, 3>& sv, int upto) {
            for (const Op_Test& o : tests) {
                bool any = false;
                for (const std::array<int, 3>& target : o.targets) {
                    bool all = true;
                    for (std::size_t i = 0; i < 3 && all; ++i) {
                        if (o.level[i] > upto) continue;
                        int d = 0;
                        for (std::size_t j = 0; j < 3; ++j) d += o.a[3 * i + j] * sv[j];
                        // The factor 10 turns 24ths into 240ths. A two-fold axis along c with
                        // translation 1/2 on a has t = 120 and needs 120 + 20 s to be a multiple
                        // of 240; s = -6 does it and is tried before 6.
                        int t = (o.t[i] + 10 * d - target[i]) % 240;
                        all = t == 0;
                    }
                    if (all) {
                        any = true;
                        break;
                    }
                }
                if (!any) return false;
            }
            return true;
        };
        // Testing after each component cuts the search: a value of sx that no operator accepts
        // skips its 576 combinations of sy and sz.
        for (int sx : order) {
            if (!fits({sx, 0, 0}, 0)) continue;
            for (int sy : order) {
                if (!fits({sx, sy, 0}, 1)) continue;
                for (int sz : order) {
                    const std::array<int, 3> sv{sx, sy, sz};
                    if (fits(sv, 2)) {
                        shift = sv;
                        return static_cast<int>(r) + 1;
                    }
                }
            }
        }
    }
    return 0;
}

// "a-1/4,b,c": the new axes with the shift that takes the coordinates of the file to
// those of the tabulated setting, as cctbx and spglib write a change of basis.
std::string shift_text(const std::array<int, 3>& s24) {
    std::string out;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) out += ',';
        out += static_cast<char>('a' + i);
        int n = s24[i], d = 24;
        if (n == 0) continue;
        out += n < 0 ? '-' : '+';
        n = std::abs(n);
        // Divides out common factors from 2 upwards, repeating each one as long as it fits. For
        // -6, 6/24 becomes 3/12 and then 1/4, written "a-1/4"; 10 becomes 5/12.
        for (int g = 2; g <= n; ++g)
            while (n % g == 0 && d % g == 0) {
                n /= g;
                d /= g;
            }
        out += std::to_string(n) + "/" + std::to_string(d);
    }
    return out;
}

}  // namespace

// Takes the first Multip operators of the record as generators and replaces them with the full,
// identified group. The exact settings are tried first, then settings with a moved origin, and a
// group found in neither is labelled unknown. hall may be null; it receives a symbol only on an
// exact match and is emptied otherwise.
void SpaceGroup_From_Generators(Space_Group_Type& spg, std::string* hall) {
    if (hall) hall->clear();
    // A copy is needed because the record's own operator list is rewritten while the group is
    // built. The clamps turn a negative Multip into no generators and limit one that is too large
    // to the list; with none left, the identity gives P 1.
    std::vector<Symmetry_Operator_Type> gens(spg.SymOp.begin(),
                                             spg.SymOp.begin() + std::min<std::size_t>(spg.SymOp.size(),
                                                                                       static_cast<std::size_t>(std::max(spg.Multip, 0))));
    if (gens.empty()) gens.push_back(Symmetry_Operator_Type{Identity_Rotation, Vec3{}});
    if (!Group_From_Operators(gens, spg)) return;
    std::string laue, pg;
    Laue_And_Point_Group_From_Operators(spg, laue, pg);
    // These values derived from the operators stand for an unknown group. When a row is found,
    // Fill_From_Settings_Row overwrites them with the tabulated ones.
    spg.Laue = laue;
    spg.PG = pg;
    spg.CrystalSys = system_of_point_group(pg);
    int row = Settings_Row_Of_Group(spg);
    if (row > 0) {
        Fill_From_Settings_Row(spg, row);
        if (hall) *hall = spg.Hall;
    } else if (std::array<int, 3> shift{}; (row = shifted_settings_row(spg, shift)) > 0) {
        // A tabulated group with its origin elsewhere: its number and symbol, with the
        // change of basis after the symbol ("P 21 21 2 (a-1/4,b,c)"). The Hall symbol,
        // the asymmetric unit and the Wyckoff orbits of the row are those of the other
        // origin, so none is given.
        Fill_From_Settings_Row(spg, row);
        spg.SPG_Symb += " (" + shift_text(shift) + ")";
        spg.Hall.clear();
        spg.SG_setting = "Non-Conventional (user-given operators, origin shifted)";
        // Without a usable tabulated asymmetric unit the whole cell is given, 0 to 1 on each axis.
        for (int i = 0; i < 3; ++i) spg.R_Asym_Unit[i] = {0.0f, 1.0f};
    } else {
        spg.NumSpg = 0;
        spg.SPG_Symb = "unknown";
        spg.Hall.clear();
        spg.Info.clear();
        spg.SG_setting = "Non-Conventional (user-given operators)";
        for (int i = 0; i < 3; ++i) spg.R_Asym_Unit[i] = {0.0f, 1.0f};
    }
    // Has to come last, because it reads the crystal system, Laue class, info text and lattice
    // letter set above.
    Complete_Lattice_Fields(spg);
}

// Copies the descriptive fields of a 1-based table row; the operators and the lattice letter are
// left alone, so Complete_Lattice_Fields has to follow. A row out of range changes nothing, and a
// Laue or point-group index outside its list keeps the value already in the record.
[[gnu::hot]] void Fill_From_Settings_Row(Space_Group_Type& spg, int row) {
    if (SpaceGroup_Settings_Table.empty()) Fill_SpaceGroup_Settings_Table();
    if (row < 1 || row > static_cast<int>(SpaceGroup_Settings_Table.size())) return;
    const auto& r = SpaceGroup_Settings_Table[row - 1];
    spg.NumSpg = r.NumSpg;
    spg.SPG_Symb = r.HM;
    spg.Hall = r.Hall;
    if (r.Laue >= 1 && r.Laue <= 16) spg.Laue.assign(Laue_Class_List[static_cast<std::size_t>(r.Laue - 1)]);
    if (r.Pg >= 1 && r.Pg <= 41) spg.PG.assign(Point_Group_List[static_cast<std::size_t>(r.Pg - 1)]);
    spg.Info = r.Info;
    spg.CrystalSys.assign(Crystal_System_Text(r.NumSpg));
    for (int i = 0; i < 3; ++i) {
        // The table stores the limits in 24ths, the three lower ones first and then the three
        // upper ones, so an entry of 12 means 0.5.
        spg.R_Asym_Unit[i][0] = static_cast<float>(r.Asu[i]) / 24.0f;
        spg.R_Asym_Unit[i][1] = static_cast<float>(r.Asu[i + 3]) / 24.0f;
    }
}

[[gnu::hot]] void Complete_Lattice_Fields(Space_Group_Type& spg) {
    // Rhombohedral axes are recognised in two ways: by the info text of a table row, or by the R
    // suffix of a Laue class derived from the operators, which is the only sign for an unknown
    // group.
    spg.Hexa = (spg.CrystalSys == "Trigonal" || spg.CrystalSys == "Hexagonal") && spg.Info != "R" &&
               spg.Laue.find('R') == std::string::npos;
    lattice_symbol(spg.CrystalSys, spg.SPG_lat, spg.Info, spg.SPG_latsy);
    spg.Bravais.assign(Centring_Text(spg.SPG_lat));
}

// Compares operator texts regardless of order. Searching in one direction is enough, as both
// groups have the same number of operators and those within a group differ. A record without
// operators equals nothing, not even another empty one.
bool Equal_Space_Groups(const Space_Group_Type& a, const Space_Group_Type& b) {
    if (a.Multip <= 0 || b.Multip <= 0) return false;
    if (a.Multip != b.Multip) return false;
    for (int i = 0; i < a.Multip && i < static_cast<int>(a.SymopSymb.size()); ++i) {
        bool found = false;
        for (int j = 0; j < b.Multip && j < static_cast<int>(b.SymopSymb.size()) && !found; ++j)
            found = a.SymopSymb[i] == b.SymopSymb[j];
        if (!found) return false;
    }
    return true;
}

// Works on the matrices, so the texts need not be filled, but both SymOp lists must hold at least
// Multip entries. Only whole cell translations are ignored: operators that differ by a centring
// vector such as (1/2,1/2,0) count as different.
bool same_operators_modulo_lattice(const Space_Group_Type& a, const Space_Group_Type& b) {
    if (a.Multip != b.Multip || a.Multip < 1) return false;
    for (int i = 0; i < a.Multip; ++i) {
        const auto& p = a.SymOp[static_cast<std::size_t>(i)];
        bool found = false;
        for (int j = 0; j < b.Multip && !found; ++j) {
            const auto& q = b.SymOp[static_cast<std::size_t>(j)];
            if (p.Rot != q.Rot) continue;
            // An equal rotation is only provisional; each component can still revoke the match,
            // and the search then goes on to the next operator, which in a centred group may have
            // the same rotation.
            found = true;
            for (std::size_t c = 0; c < 3; ++c) {
                const float d = p.Tr[c] - q.Tr[c];
                found = found && std::fabs(d - std::round(d)) < 1e-4f;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace odx
