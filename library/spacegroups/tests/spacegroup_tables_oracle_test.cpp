// The space-group tables against an independent library's expansion of the
// same symbols (tests/data/tables_*.txt, written by
// tools/spacegroup_tables/gen_hall_operators.py and gen_wyckoff_table.py from
// spglib, gemmi and cctbx).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

namespace odx {
namespace {

using Op = std::array<int, 12>;  // 9 rotation elements, then the translation in 1/24

// One line of the operator data. row counts from 1, so a reader subtracts one to index
// SpaceGroup_Settings_Table. The operators sit in a set because the library and the data may list
// them in different orders and only membership is compared.
struct OracleRow {
    int row = 0;
    int number = 0;
    std::string hall;
    std::string crystal_class;
    std::set<Op> ops;
};

// Empty fields between separators are kept, but one after the last separator is not: "a||b" gives
// three items, "a|" gives one and an empty string none. The field-count checks of both readers
// depend on this.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep)) out.push_back(item);
    return out;
}

const std::vector<OracleRow>& oracle_rows() {
    // The file is parsed on the first call and the result kept for the rest of the run, so the
    // tests share one copy. The EXPECT inside the lambda therefore reports in whichever test asks
    // first.
    static const std::vector<OracleRow> rows = [] {
        std::vector<OracleRow> v;
        std::ifstream in(std::string(TEST_DATA_DIR) + "/hall_operators.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            auto f = split(line, '|');
            // A line with another field count is dropped without a message; the size check of 612
            // rows in the first test is what reveals the loss.
            if (f.size() != 6) continue;
            OracleRow r;
            r.row = std::stoi(f[0]);
            r.number = std::stoi(f[1]);
            r.hall = f[2];
            r.crystal_class = f[3];
            for (const auto& o : split(f[5], ';')) {
                std::istringstream os(o);
                Op op{};
                for (int& x : op) os >> x;
                r.ops.insert(op);
            }
            EXPECT_EQ(static_cast<int>(r.ops.size()), std::stoi(f[4])) << line.substr(0, 40);
            v.push_back(std::move(r));
        }
        return v;
    }();
    return rows;
}

// Turns an operator into integers that can be compared exactly. The translation is reduced to one
// cell, so operators that differ by a whole lattice step get the same key: -0.25 becomes -6 and
// then 18, and 1.0 becomes 24 and then 0.
Op op_key(const Symmetry_Operator_Type& s) {
    Op k{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(3 * i + j)] = s.Rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    for (int i = 0; i < 3; ++i) {
        // Rounding absorbs the float error of thirds and sixths, 1/3 giving exactly 8. The
        // remainder in C++ takes the sign of its left operand, hence the correction for negative
        // values on the next line.
        int t = static_cast<int>(std::lround(static_cast<double>(s.Tr[static_cast<std::size_t>(i)]) * 24.0)) % 24;
        k[static_cast<std::size_t>(9 + i)] = t < 0 ? t + 24 : t;
    }
    return k;
}

// Reads the first Multip operators, stopping early if SymOp is shorter. Duplicates collapse in the
// set, so a record whose operators repeat modulo the lattice shows up as a size below the
// oracle's.
std::set<Op> group_ops(const Space_Group_Type& spg) {
    std::set<Op> s;
    for (int i = 0; i < spg.Multip && i < static_cast<int>(spg.SymOp.size()); ++i) s.insert(op_key(spg.SymOp[static_cast<std::size_t>(i)]));
    return s;
}

// ------------------------------------------------------------ crystal classes

int det(const Op& o) {
    return o[0] * (o[4] * o[8] - o[5] * o[7]) - o[1] * (o[3] * o[8] - o[5] * o[6]) + o[2] * (o[3] * o[7] - o[4] * o[6]);
}

// Direction of the twofold axis of a proper twofold rotation (or the normal
// of a mirror): a non-zero column of R + I, made primitive with a positive
// first non-zero element.
std::array<int, 3> twofold_axis(const Op& o) {
    // Multiplying by the determinant turns a mirror into the twofold rotation about its normal, so
    // one formula serves both. For the mirror x,-y,z the negated matrix plus the identity is
    // diag(0,2,0); its second column reduces to 0,1,0.
    const int s = det(o);
    for (int j = 0; j < 3; ++j) {
        std::array<int, 3> v{};
        for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)] = s * o[static_cast<std::size_t>(3 * i + j)] + (i == j ? 1 : 0);
        if (v == std::array<int, 3>{0, 0, 0}) continue;
        int g = 0;
        for (int x : v) g = std::gcd(g, std::abs(x));
        for (int& x : v) x /= g;
        // An axis has two directions; fixing the sign of the first non-zero element leaves one of
        // them, so 0,-1,1 and 0,1,-1 both end as 0,1,-1.
        for (int x : v) {
            if (x == 0) continue;
            if (x < 0)
                for (int& y : v) y = -y;
            break;
        }
        return v;
    }
    return {0, 0, 0};
}

// The trace of a half turn is 1 + 2cos(180) = -1 and a mirror is the negative of one, so together
// with the determinant this keeps out the identity (trace 3), the inversion and rotations of other
// orders.
bool is_twofold(const Op& o, int sign) {
    // det sign, trace -1 (proper) or +1 (mirror)
    return det(o) == sign && o[0] + o[4] + o[8] == -sign;
}

// The crystal class named for the setting of the operators.
std::string oriented_class(const OracleRow& r, bool rhombohedral_axes) {
    // The oracle's class name does not say how the group lies on the axes, as mm2 is given for 2mm
    // and m2m too. The directions gathered here decide it.
    std::set<std::array<int, 3>> side_rotations, mirror_normals;
    std::array<int, 3> first_rotation{};
    bool have_rotation = false;
    for (const auto& o : r.ops) {
        if (is_twofold(o, 1)) {
            auto a = twofold_axis(o);
            if (!have_rotation) first_rotation = a, have_rotation = true;
            if (a != std::array<int, 3>{0, 0, 1}) side_rotations.insert(a);
        }
        if (is_twofold(o, -1)) mirror_normals.insert(twofold_axis(o));
    }
    const std::array<int, 3> a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};
    const std::string& f = r.crystal_class;
    if (f == "mm2") return first_rotation == c ? "mm2" : first_rotation == a ? "2mm" : first_rotation == b ? "m2m" : "?";
    // In -42m the half turns lie along a and b, in -4m2 along the diagonals, so finding 1,0,0
    // among them settles it.
    if (f == "-42m") return side_rotations.count(a) ? "-42m" : "-4m2";
    // This return has to come before the trigonal tests below. On rhombohedral axes the twofold
    // directions are of the kind 1,-1,0, so R 3 2:R would otherwise be named 312.
    if (rhombohedral_axes) return f;
    if (f == "32") return side_rotations.count(a) ? "32" : "312";
    if (f == "-3m") return side_rotations.count(a) ? "-3m" : "-31m";
    // 3m has no twofold rotations, so its mirrors are used: -x+y,y,z has the normal 1,0,0 and
    // gives 3m, while y,x,z has 1,-1,0 and gives 31m.
    if (f == "3m") return mirror_normals.count(a) ? "3m" : "31m";
    if (f == "-6m2") return side_rotations.count(a) ? "-62m" : "-6m2";
    return f;
}

std::string laue_of(const std::string& pg, bool rhombohedral_axes) {
    static const std::map<std::string, std::string> m{
        {"1", "-1"},       {"-1", "-1"},     {"2", "2/m"},     {"m", "2/m"},     {"2/m", "2/m"},     {"222", "mmm"},
        {"mm2", "mmm"},    {"m2m", "mmm"},   {"2mm", "mmm"},   {"mmm", "mmm"},   {"4", "4/m"},       {"-4", "4/m"},
        {"4/m", "4/m"},    {"422", "4/mmm"}, {"4mm", "4/mmm"}, {"-42m", "4/mmm"}, {"-4m2", "4/mmm"}, {"4/mmm", "4/mmm"},
        {"3", "-3"},       {"-3", "-3"},     {"32", "-3m1"},   {"3m", "-3m1"},   {"-3m", "-3m1"},    {"312", "-31m"},
        {"31m", "-31m"},   {"-31m", "-31m"}, {"6", "6/m"},     {"-6", "6/m"},    {"6/m", "6/m"},     {"622", "6/mmm"},
        {"6mm", "6/mmm"},  {"-62m", "6/mmm"}, {"-6m2", "6/mmm"}, {"6/mmm", "6/mmm"}, {"23", "m-3"},   {"m-3", "m-3"},
        {"432", "m-3m"},   {"-43m", "m-3m"}, {"m-3m", "m-3m"}};
    std::string l = m.at(pg);
    // Rhombohedral axes occur with trigonal classes, whose entries are -3 or one of the two -3m
    // orientations. Both orientations become -3m R, so 32 gives -3m1 and then -3m R.
    if (rhombohedral_axes) l = l == "-3" ? "-3 R" : "-3m R";
    return l;
}

// ------------------------------------------------------------------ tests

TEST(SettingsTableOracle, EveryRowsHallSymbolBuildsTheOraclesGroup) {
    Fill_SpaceGroup_Settings_Table();
    const auto& rows = oracle_rows();
    ASSERT_EQ(rows.size(), 612u);
    int agree = 0;
    for (const auto& o : rows) {
        const auto& r = SpaceGroup_Settings_Table[static_cast<std::size_t>(o.row - 1)];
        ASSERT_EQ(r.Hall, o.hall) << o.row;
        EXPECT_EQ(r.NumSpg, o.number) << o.row << " " << r.HM;
        Space_Group_Type spg;
        Set_SpaceGroup(r.Hall, spg, "HALL");
        ASSERT_FALSE(Symmetry_Error_Flag) << o.row << " " << r.Hall << ": " << Symmetry_Error_Message;
        const auto got = group_ops(spg);
        EXPECT_EQ(got.size(), o.ops.size()) << o.row << " " << r.Hall;
        EXPECT_TRUE(got == o.ops) << o.row << " " << r.Hall;
        EXPECT_EQ(spg.NumSpg, o.number) << o.row << " " << r.Hall;
        agree += got == o.ops;
        Fill_SpaceGroup_Settings_Table();  // the table stays filled between constructions
    }
    EXPECT_EQ(agree, 612);
}

TEST(SettingsTableOracle, LaueClassAndPointGroupNameTheRowsSetting) {
    Fill_SpaceGroup_Settings_Table();
    for (const auto& o : oracle_rows()) {
        const auto& r = SpaceGroup_Settings_Table[static_cast<std::size_t>(o.row - 1)];
        const bool rh = r.Info == "R";
        const std::string pg(Point_Group_List[static_cast<std::size_t>(r.Pg - 1)]);
        EXPECT_EQ(pg, oriented_class(o, rh)) << o.row << " " << r.HM;
        EXPECT_EQ(std::string(Laue_Class_List[static_cast<std::size_t>(r.Laue - 1)]), laue_of(pg, rh))
            << o.row << " " << r.HM;
    }
}

// The generators of each standard setting with the lattice give the group of
// the settings row with the same number and symbol.
TEST(GeneratorTableOracle, GeneratorsBuildTheStandardSettingsGroup) {
    Fill_Generator_Table();
    Fill_SpaceGroup_Settings_Table();
    const auto& rows = oracle_rows();
    int agree = 0;
    for (int n = 1; n <= 230; ++n) {
        // The symbol fills columns 0 to 9 of a generator row, padded with blanks and in mixed
        // case, while the settings hold trimmed upper-case text: "P 21/c" with its four blanks
        // becomes "P 21/C".
        std::string sym = Generator_Table[static_cast<std::size_t>(n - 1)].substr(0, 10);
        while (sym.back() == ' ') sym.pop_back();
        for (char& ch : sym) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const OracleRow* want = nullptr;
        // Matching number and symbol together picks the setting meant: "P n n n" finds the row P N
        // N N rather than P N N N:1, which comes first under number 48.
        for (const auto& o : rows)
            if (o.number == n && SpaceGroup_Settings_Table[static_cast<std::size_t>(o.row - 1)].HM == sym) {
                want = &o;
                break;
            }
        ASSERT_NE(want, nullptr) << n << " " << sym;
        Space_Group_Type spg;
        Set_SpaceGroup(std::to_string(n), spg, "ITC");
        ASSERT_FALSE(Symmetry_Error_Flag) << n << ": " << Symmetry_Error_Message;
        const auto got = group_ops(spg);
        EXPECT_TRUE(got == want->ops) << n << " " << sym << " " << got.size() << " vs " << want->ops.size();
        agree += got == want->ops;
    }
    EXPECT_EQ(agree, 230);
}

// Every point of the cell has an image in the closed box under the row's
// operators (oracle expansion): a 1/24 grid, which probes the box faces, and
// random points.
TEST(SettingsTableOracle, EveryAsymmetricUnitBoxCoversTheCell) {
    Fill_SpaceGroup_Settings_Table();
    std::mt19937 gen(20261218);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::array<double, 3>> pts;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            for (int k = 0; k < 24; ++k) pts.push_back({i / 24.0, j / 24.0, k / 24.0});
    for (int n = 0; n < 3000; ++n) pts.push_back({u(gen), u(gen), u(gen)});
    const double eps = 1e-9;
    for (const auto& o : oracle_rows()) {
        const auto& a = SpaceGroup_Settings_Table[static_cast<std::size_t>(o.row - 1)].Asu;
        std::array<double, 3> lo{}, hi{};
        for (int k = 0; k < 3; ++k) {
            lo[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k)] / 24.0 - eps;
            hi[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k + 3)] / 24.0 + eps;
        }
        std::vector<Op> ops(o.ops.begin(), o.ops.end());
        int uncovered = 0;
        for (const auto& p : pts) {
            bool inside = false;
            for (const auto& op : ops) {
                bool in = true;
                // Whole cell steps are free along each axis, so one candidate per axis is enough:
                // the smallest image not below lo. With lo = 0, x = -0.25 moves to 0.75, and if
                // that exceeds hi no other step can fit. The 1e-12 stops a point a rounding error
                // below lo from being pushed up by a full cell.
                for (int i = 0; i < 3 && in; ++i) {
                    double x = op[static_cast<std::size_t>(9 + i)] / 24.0;
                    for (int j = 0; j < 3; ++j) x += op[static_cast<std::size_t>(3 * i + j)] * p[static_cast<std::size_t>(j)];
                    // lattice shift that brings x to the lower bound or just above it
                    x += std::ceil(lo[static_cast<std::size_t>(i)] - x - 1e-12);
                    in = x <= hi[static_cast<std::size_t>(i)];
                }
                if (in) {
                    inside = true;
                    break;
                }
            }
            uncovered += !inside;
        }
        EXPECT_EQ(uncovered, 0) << "row " << o.row << " box " << a[0] << " " << a[1] << " " << a[2] << " " << a[3]
                                << " " << a[4] << " " << a[5];
    }
}

// ------------------------------------------------------------------ Wyckoff

struct OracleOrbit {
    // Counts from 1 and points to the text Str_Orbit[slot - 1] of the row with the same symbol.
    int slot = 0;
    int multiplicity = 0;
    std::vector<std::array<double, 3>> points;
};

const std::map<std::string, std::vector<OracleOrbit>>& oracle_orbits() {
    static const std::map<std::string, std::vector<OracleOrbit>> m = [] {
        std::map<std::string, std::vector<OracleOrbit>> v;
        std::ifstream in(std::string(TEST_DATA_DIR) + "/tables_wyckoff_orbits.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            auto f = split(line, '|');
            if (f.size() != 5) continue;
            OracleOrbit o;
            o.slot = std::stoi(f[1]);
            o.multiplicity = std::stoi(f[3]);
            for (const auto& p : split(f[4], ';')) {
                std::istringstream ps(p);
                std::array<double, 3> x{};
                ps >> x[0] >> x[1] >> x[2];
                o.points.push_back(x);
            }
            // A symbol without any line in the data stays out of the map altogether, which the
            // test reads as an expected count of zero.
            v[f[0]].push_back(std::move(o));
        }
        return v;
    }();
    return m;
}

// Largest coordinate difference after removing whole cells, so points near opposite faces are
// close: 0.99 and 0.01 differ by 0.98, which rounds to 1 and leaves 0.02.
double cell_distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double d = 0.0;
    for (int i = 0; i < 3; ++i) {
        double t = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
        t -= std::round(t);
        d = std::max(d, std::abs(t));
    }
    return d;
}

TEST(WyckoffTableOracle, OrbitsOfEveryRepresentativeEqualTheOracles) {
    Fill_Wyckoff_Orbit_Table();
    const auto& oracle = oracle_orbits();
    // Values without a special relation to each other put the point on no symmetry element beyond
    // those its text forces, so the number of images is the multiplicity of that position. The
    // text x,0,1/2 gives the point 0.1234, 0, 0.5.
    const std::array<double, 3> generic{0.1234, 0.2718, 0.5772};
    int rows_checked = 0, orbits_checked = 0;
    for (const auto& w : Wyckoff_Orbit_Table) {
        auto it = oracle.find(w.HM);
        const int expected_count = it == oracle.end() ? 0 : static_cast<int>(it->second.size());
        EXPECT_EQ(w.Norb, expected_count) << w.HM;
        Space_Group_Type spg;
        Set_SpaceGroup(w.HM, spg);
        ASSERT_FALSE(Symmetry_Error_Flag) << w.HM << ": " << Symmetry_Error_Message;
        Fill_Wyckoff_Orbit_Table();
        ++rows_checked;
        if (it == oracle.end()) continue;
        for (const auto& orb : it->second) {
            const std::string& text = w.Str_Orbit[static_cast<std::size_t>(orb.slot - 1)];
            Mat3i rot{};
            Vec3 tr{};
            Read_Symmetry_Operator(text, rot, tr);
            ASSERT_FALSE(Symmetry_Error_Flag) << w.HM << " " << text;
            std::array<double, 3> p{};
            for (int i = 0; i < 3; ++i) {
                p[static_cast<std::size_t>(i)] = tr[static_cast<std::size_t>(i)];
                for (int j = 0; j < 3; ++j)
                    p[static_cast<std::size_t>(i)] += rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * generic[static_cast<std::size_t>(j)];
            }
            // the orbit under the group as the library builds it
            std::vector<std::array<double, 3>> images;
            // Images that coincide within 1e-4 modulo the lattice are kept once. A point on a
            // symmetry element is reached by several operators, so fewer than Multip images
            // remain.
            for (int k = 0; k < spg.Multip; ++k) {
                const auto& op = spg.SymOp[static_cast<std::size_t>(k)];
                std::array<double, 3> q{};
                for (int i = 0; i < 3; ++i) {
                    q[static_cast<std::size_t>(i)] = op.Tr[static_cast<std::size_t>(i)];
                    for (int j = 0; j < 3; ++j)
                        q[static_cast<std::size_t>(i)] += op.Rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * p[static_cast<std::size_t>(j)];
                }
                bool seen = false;
                for (const auto& s : images) seen = seen || cell_distance(s, q) < 1e-4;
                if (!seen) images.push_back(q);
            }
            EXPECT_EQ(static_cast<int>(images.size()), orb.multiplicity) << w.HM << " " << text;
            int matched = 0;
            // The break counts an image once however many oracle points lie near it. Together with
            // the size check above, this compares positions and not only how many there are.
            for (const auto& q : images)
                for (const auto& s : orb.points)
                    if (cell_distance(s, q) < 1e-4) {
                        ++matched;
                        break;
                    }
            EXPECT_EQ(matched, static_cast<int>(orb.points.size())) << w.HM << " " << text;
            ++orbits_checked;
        }
    }
    EXPECT_EQ(rows_checked, 273);
    EXPECT_GT(orbits_checked, 1500);
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// The constructor takes the orbits of the row with the group's symbol, or of
// the row of another spelling of the same setting (same Hall symbol); a
// setting without a row has none.
TEST(WyckoffTableOracle, ConstructionTakesTheOrbitsOfItsSymbolsRow) {
    // The same record is reused throughout, so the zero after P 1 2 1 also shows that the four
    // orbits left by P 2 are cleared.
    Space_Group_Type spg;
    Set_SpaceGroup("P 2", spg);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(spg.Wyckoff.Num_Orbit, 4);
    Set_SpaceGroup("P 1 2 1", spg);  // the same operators, a setting without a row
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(spg.Wyckoff.Num_Orbit, 0);
    Set_SpaceGroup("C -1", spg);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(spg.Wyckoff.Num_Orbit, 0);
    Set_SpaceGroup("P m m m", spg);
    EXPECT_EQ(spg.Wyckoff.Num_Orbit, 26);
}

}  // namespace
}  // namespace odx
