// The magnetic group database: loading, the binary cache, the consistency of
// its Wyckoff sites, and the groups built from it against spglib's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_groups.h"

using namespace odx;

namespace {

std::string database_file() { return std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt"; }

// Arrays left by an earlier test are reused only if group 1651, the last one, is loaded too:
// Allocate_Magnetic_Database alone sets Database_Allocated without reading a group. The helper
// returns void because the fatal ASSERT macros need that.
void ensure_loaded() {
    if (Database_Allocated && Magnetic_Database_Group_Loaded(1651)) return;
    Load_Magnetic_Database_File(database_file());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
}

// The elements of a database array, in storage order.
template <class A>
auto elements(const A& a) {
    // Parentheses select the iterator-pair constructor, so the element type is deduced from the
    // pointers; braces would make a vector of two pointers. The result is a copy and stays valid
    // after Deallocate_Magnetic_Database.
    return std::vector(a.data.get(), a.data.get() + a.size);
}

std::filesystem::path scratch(const std::string& name) {
    auto d = std::filesystem::path(::testing::TempDir()) / "odx_magnetic_tests";
    std::filesystem::create_directories(d);
    return d / name;
}

// Divides three integer numerators by their common denominator, which must not be zero. The casts
// come first to avoid integer division: (1,0,2) over 4 gives (0.25, 0, 0.5).
Vec3 fraction(const Vec3i& n, int d) {
    return Vec3{static_cast<float>(n[0]) / static_cast<float>(d), static_cast<float>(n[1]) / static_cast<float>(d),
                static_cast<float>(n[2]) / static_cast<float>(d)};
}

// Turns a fractional translation into a whole number of 24ths from 0 to 23, so that float noise
// and lattice translations drop out of comparisons. 0.9999 rounds to 24 and becomes 0, 1.5 gives
// 36 and then 12. The remainder keeps the sign of its operand, so -0.25 gives -6 and needs the 24
// added to reach 18.
int in24(float t) {
    int v = static_cast<int>(std::lround(24.0f * t)) % 24;
    return v < 0 ? v + 24 : v;
}

// 64-bit FNV-1a: each byte is xored in before the multiplication, and the product wraps modulo
// 2^64. The bytes are read as unsigned char so that values above 127 are not sign-extended. Any
// change here makes the hashes differ from those in the table.
std::uint64_t fnv(const std::string& s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// The operator key of the oracle table: rotation row by row, translation in
// 24ths, time reversal.
std::string group_hash(const Magnetic_Space_Group_Type& g, int& order) {
    // The set sorts the keys and drops repeats, so the hash does not depend on the order in which
    // the operators are stored. The identity without time reversal has the key "1 0 0 0 1 0 0 0 1
    // 0 0 0 1": nine rotation entries, three translations, one time reversal.
    std::set<std::string> keys;
    for (int k = 0; k < g.Multip; ++k) {
        std::ostringstream o;
        const auto& op = g.Operators[static_cast<std::size_t>(k)];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) o << op.Rot[i][j] << ' ';
        o << in24(op.Tr[0]) << ' ' << in24(op.Tr[1]) << ' ' << in24(op.Tr[2]) << ' '
          << static_cast<int>(std::lround(g.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal));
        keys.insert(o.str());
    }
    // This counts distinct operators, so it falls below Multip when an operator occurs twice; the
    // caller compares the two.
    order = static_cast<int>(keys.size());
    std::string joined;
    for (const auto& k : keys) joined += (joined.empty() ? "" : ";") + k;
    char buf[32];
    // Sixteen hexadecimal digits with leading zeros, because the result is compared with the table
    // as text.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fnv(joined)));
    return buf;
}

struct Oracle_Row {
    std::string bns, og, hash;
    int type = 0, order = 0;
};

// Reads rows until an extraction fails. A file that cannot be opened gives an empty map, which the
// caller detects by the row count.
std::map<int, Oracle_Row> oracle() {
    std::map<int, Oracle_Row> rows;
    std::ifstream f(std::string(TEST_DATA_DIR) + "/spglib_magnetic_groups.txt");
    int n;
    // One row object is reused. It is stored only after all six fields have been read, so a last
    // line that is cut short adds no row.
    Oracle_Row r;
    while (f >> n >> r.bns >> r.og >> r.type >> r.order >> r.hash) rows[n] = r;
    return rows;
}

}  // namespace

// Releasing first makes this a load into new arrays. Group 1651 is the last record, so its texts
// also show that the reader was still in step at the end of the file. Group records are numbered
// from 1, while the point operator functions take an index from 0.
TEST(MagneticDatabase, LoadsAll1651GroupsWithTheirPointOperators) {
    Deallocate_Magnetic_Database();
    Load_Magnetic_Database_File(database_file());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    EXPECT_TRUE(Database_Allocated);
    EXPECT_EQ(Point_Op_XYZ(0), "x,y,z");
    EXPECT_EQ(Hex_Point_Op_Symbol(1), "6z");
    const auto& g = Magnetic_Database_Record(1651);
    EXPECT_EQ(g.BNS_Number_Text, "230.149");
    EXPECT_EQ(g.BNS_Symbol, "Ia'-3'd'");
    const auto& p1 = Magnetic_Database_Record(1);
    EXPECT_EQ(p1.Operator_Count, 1);
    EXPECT_EQ(p1.BNS_Lattice_Count, 3);
    EXPECT_EQ(p1.Sites[0].Letter, 'a');
}

// Both calls are made twice in a row: releasing with nothing allocated and allocating over
// existing arrays must both be harmless. The final release removes arrays into which no group has
// been read.
TEST(MagneticDatabase, AllocationAndReleaseAreIdempotent) {
    Deallocate_Magnetic_Database();
    Deallocate_Magnetic_Database();
    EXPECT_FALSE(Database_Allocated);
    Allocate_Magnetic_Database();
    Allocate_Magnetic_Database();
    EXPECT_TRUE(Database_Allocated);
    EXPECT_TRUE(BNS_Number_Text.allocated() && OG_Wyckoff_Moment_Matrix.allocated());
    Deallocate_Magnetic_Database();
}

TEST(MagneticDatabase, MissingFileReportsTheOpenErrorAndAllocatesNothing) {
    Deallocate_Magnetic_Database();
    Load_Magnetic_Database_File("/nonexistent/Docs/magnetic_data.txt");
    EXPECT_TRUE(Database_Error_Flag);
    EXPECT_EQ(Database_Error_Message, "     Error opening the data base: /nonexistent/Docs/magnetic_data.txt");
    EXPECT_FALSE(Database_Allocated);
}

TEST(MagneticDatabase, SuiteDirectoryFromKorvaneWithOrWithoutSeparator) {
    const char* old = std::getenv("KORVANE");
    // The value is copied before the first setenv, which may invalidate the pointer from getenv.
    // After that, old serves only as a flag telling whether the variable was set.
    std::string keep = old ? old : "";
    setenv("KORVANE", "/opt/suite/", 1);
    EXPECT_EQ(Magnetic_Database_Path(), "/opt/suite/Docs/magnetic_data.txt");
    setenv("KORVANE", "/opt/suite", 1);
    EXPECT_EQ(Magnetic_Database_Path(), "/opt/suite/Docs/magnetic_data.txt");
    unsetenv("KORVANE");
    EXPECT_EQ(Magnetic_Database_Path(), std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt");
    // The comparisons above are non-fatal, so this line is reached even when one fails. If the
    // variable was unset at the start, the unsetenv above has already restored that state.
    if (old) setenv("KORVANE", keep.c_str(), 1);
}

TEST(MagneticDatabase, TruncatedOrMisnumberedFilesFailWithoutCrashing) {
    std::ifstream in(database_file());
    std::string all((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        std::string name, text, message_start;
    };
    std::string renumbered = all;
    renumbered.replace(0, 1, "7");
    // The newline in the pattern ties the match to the start of a line, and hex + 1 is the digit
    // after it. That digit numbers the first hexagonal point operator, so replacing it breaks the
    // numbering there and leaves the earlier operators readable.
    std::size_t hex = all.find("\n1 \"1\"");
    std::string hex_bad = all;
    hex_bad.replace(hex + 1, 1, "9");
    // Each message is given by its beginning only. In count.txt the text is kept up to the end of
    // the line "1", the operator count of group 1, and "999" replaces the operator "1 0 0 0 1 1".
    // The operator then has one number of six before the file ends, so the error names group 1.
    std::vector<Case> cases{
        {"half.txt", all.substr(0, all.size() / 2), "     Error reading magnetic group #"},
        {"points.txt", all.substr(0, 300), "     Error reading the non-hexagonal point operators"},
        {"empty.txt", "", "     Error reading the non-hexagonal point operators"},
        {"renumbered.txt", renumbered, "Error in numbering of nonhexagonal point operators"},
        {"hexbad.txt", hex_bad, "Error in numbering of hexagonal point operators"},
        {"count.txt", all.substr(0, all.find("\n1\n1 0 0 0 1 1") + 3) + "999\n", "     Error reading magnetic group #   1"},
    };
    for (const auto& c : cases) {
        auto p = scratch(c.name);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the load opens it.
        std::ofstream(p) << c.text;
        Load_Magnetic_Database_File(p.string());
        EXPECT_TRUE(Database_Error_Flag) << c.name;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        EXPECT_EQ(Database_Error_Message.rfind(c.message_start, 0), 0u) << c.name << ": " << Database_Error_Message;
    }
    // A failed load may have filled part of the arrays. They are released so that later tests load
    // the real file.
    Deallocate_Magnetic_Database();
}

TEST(MagneticDatabase, BinaryCacheReadsBackValueForValue) {
    ensure_loaded();
    auto p = scratch("magnetic_data.bin");
    Write_Magnetic_Database_Binary(p.string());
    EXPECT_GT(std::filesystem::file_size(p), 1000000u);
    std::vector<Magnetic_Database_Group> text_copy;
    // The records are copied because the arrays are released before the comparison.
    for (int n = 1; n <= Magnetic_Group_Count; ++n) text_copy.push_back(Magnetic_Database_Record(n));
    const auto sym = elements(Point_Op_Symbol);
    const auto hexm = elements(Hex_Point_Op_Matrix);
    // New arrays replace those filled from the text file, so the values compared below have to
    // come from the cache.
    Deallocate_Magnetic_Database();
    Allocate_Magnetic_Database();
    Read_Magnetic_Database_Binary(p.string());
    EXPECT_EQ(elements(Point_Op_Symbol), sym);
    EXPECT_EQ(elements(Hex_Point_Op_Matrix), hexm);
    int differ = 0;
    for (std::size_t n = 0; n < text_copy.size(); ++n) {
        const auto& a = text_copy[n];
        const auto b = Magnetic_Database_Record(static_cast<int>(n) + 1);
        // The counts are compared before the lists. The loops below run only while same holds, so
        // a difference in a count stops them before the lists of b are indexed.
        bool same = a.BNS_Number_Text == b.BNS_Number_Text && a.BNS_Symbol == b.BNS_Symbol &&
                    a.OG_Symbol == b.OG_Symbol && a.OG_Number_Parts == b.OG_Number_Parts &&
                    a.Magnetic_Type == b.Magnetic_Type && a.BNS_To_OG_Matrix == b.BNS_To_OG_Matrix &&
                    a.BNS_To_OG_Origin == b.BNS_To_OG_Origin && a.Operator_Count == b.Operator_Count &&
                    a.BNS_Lattice_Count == b.BNS_Lattice_Count && a.OG_Lattice_Count == b.OG_Lattice_Count &&
                    a.Wyckoff_Site_Count == b.Wyckoff_Site_Count;
        for (std::size_t k = 0; same && k < a.BNS_Operators.size(); ++k) {
            same = a.BNS_Operators[k].Point_Op == b.BNS_Operators[k].Point_Op &&
                   a.BNS_Operators[k].Translation == b.BNS_Operators[k].Translation &&
                   a.BNS_Operators[k].Time_Reversal == b.BNS_Operators[k].Time_Reversal;
            // The OG operators are compared for type 4 alone, since a load leaves the OG values of
            // types 1 to 3 untouched.
            if (same && a.Magnetic_Type == 4)
                same = a.OG_Operators[k].Point_Op == b.OG_Operators[k].Point_Op &&
                       a.OG_Operators[k].Denominator == b.OG_Operators[k].Denominator;
        }
        for (std::size_t j = 0; same && j < a.Sites.size(); ++j) {
            const auto& sa = a.Sites[j];
            const auto& sb = b.Sites[j];
            same = sa.Position_Count == sb.Position_Count && sa.Multiplicity == sb.Multiplicity &&
                   sa.Letter == sb.Letter && sa.BNS.size() == sb.BNS.size() && sa.OG.size() == sb.OG.size();
            for (std::size_t t = 0; same && t < sa.BNS.size(); ++t)
                same = sa.BNS[t].Shift == sb.BNS[t].Shift && sa.BNS[t].Position_Matrix == sb.BNS[t].Position_Matrix &&
                       sa.BNS[t].Moment_Matrix == sb.BNS[t].Moment_Matrix &&
                       sa.BNS[t].Shift_Denominator == sb.BNS[t].Shift_Denominator;
            for (std::size_t t = 0; same && t < sa.OG.size(); ++t)
                same = sa.OG[t].Shift == sb.OG[t].Shift && sa.OG[t].Moment_Matrix == sb.OG[t].Moment_Matrix;
        }
        // Differing groups are counted instead of asserted one by one, so a broken cache gives one
        // failure with the number of groups affected.
        if (!same) ++differ;
    }
    EXPECT_EQ(differ, 0);
}

TEST(MagneticDatabase, EveryGroupByNumberAndSymbolHasTheOperatorsOfSpglib) {
    ensure_loaded();
    auto rows = oracle();
    // This has to be fatal: rows[n] below would insert an empty row for a missing number.
    ASSERT_EQ(rows.size(), 1651u);
    int bad = 0;
    for (int n = 1; n <= 1651; ++n) {
        Magnetic_Space_Group_Type g;
        // The presence of the last argument keeps the database arrays allocated after the call.
        Magnetic_Space_Group_From_Database(std::to_string(n), "", g, std::nullopt, std::nullopt, true);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << n << Magnetic_Symmetry_Error_Message;
        const auto& r = rows[n];
        int order = 0;
        std::string h = group_hash(g, order);
        if (g.BNS_Number != r.bns || g.OG_Number != r.og || g.Magnetic_Type != r.type || order != r.order ||
            h != r.hash || order != g.Multip) {
            ++bad;
            ADD_FAILURE() << "group " << n << " " << g.BNS_Symbol;
        }
        // The symbol finds the same group (the first with that symbol).
        Magnetic_Space_Group_Type s;
        Magnetic_Space_Group_From_Database(g.BNS_Symbol, "a,b,c;0,0,0", s, std::nullopt, std::nullopt, true);
        EXPECT_EQ(s.Shubnikov_Number, n);
        // Operator 1 is the identity; the moment parts obey tau det(R) R.
        EXPECT_EQ(g.Operator_Texts[0], "x,y,z");
        for (int k = 0; k < g.Multip; ++k) {
            const auto& R = g.Operators[static_cast<std::size_t>(k)].Rot;
            const auto& mo = g.Magnetic_Operators[static_cast<std::size_t>(k)];
            // Cofactor expansion along the first row: 1 for a proper rotation, -1 for an improper
            // one. A moment is an axial vector, so it transforms with det(R) R, and time reversal
            // changes its sign. For the inversion R is -1 and det is -1, so the product leaves the
            // moment unchanged, or reverses it when the operator is primed.
            int det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                      R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    ASSERT_EQ(mo.Moment_Rotation[i][j], static_cast<int>(mo.Time_Reversal) * det * R[i][j]);
        }
    }
    EXPECT_EQ(bad, 0);
}

namespace {

using Affine = std::tuple<Mat3i, std::array<int, 3>>;  // coordinate matrix, constant part in 24ths

Mat3i mul(const Mat3i& a, const Mat3i& b) {
    Mat3i r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// Counts independent rows by Gauss-Jordan elimination, on a copy of the matrix. For the rows
// (1,1,0), (2,2,0), (0,0,3) the first pivot is 2 and clears row one, the second column has no
// unused pivot and is skipped, and the third gives 3, so the rank is 2.
int rank3(std::array<std::array<double, 3>, 3> m) {
    int rank = 0;
    bool used[3] = {false, false, false};
    for (int c = 0; c < 3; ++c) {
        int piv = -1;
        // Entries up to this size count as zero; it also starts the search for the largest pivot
        // in the column.
        double best = 1e-9;
        for (int r = 0; r < 3; ++r)
            if (!used[r] && std::fabs(m[r][c]) > best) {
                best = std::fabs(m[r][c]);
                piv = r;
            }
        if (piv < 0) continue;
        used[piv] = true;
        ++rank;
        for (int r = 0; r < 3; ++r)
            if (r != piv) {
                // The factor is computed before the row changes, since the inner loop overwrites
                // m[r][c].
                double f = m[r][c] / m[piv][c];
                for (int k = 0; k < 3; ++k) m[r][k] -= f * m[piv][k];
            }
    }
    return rank;
}

}  // namespace

// Every Wyckoff site is exactly the orbit of its first triplet, its
// multiplicity is the orbit size, and every moment matrix spans the moments
// that the stabiliser of its point leaves invariant.
TEST(MagneticDatabase, WyckoffSitesAreOrbitsWithInvariantMomentMatrices) {
    ensure_loaded();
    int sites = 0, bad_orbit = 0, bad_mult = 0, bad_moment = 0;
    // Parameter values without simple relations between them, so that a point with free
    // coordinates does not land on a more special position by chance.
    const Vec3 generic{0.1234f, 0.3517f, 0.6789f};
    for (int n = 1; n <= 1651; ++n) {
        Magnetic_Space_Group_Type g;
        Magnetic_Space_Group_From_Database(std::to_string(n), "", g, std::nullopt, std::nullopt, true);
        const auto& e = Magnetic_Database_Record(n);
        for (const auto& site : e.Sites) {
            ++sites;
            // Listed triplets times the centrings, as affine maps modulo the lattice.
            std::map<Affine, Mat3i> listed;
            for (const auto& t : site.BNS)
                for (const auto& c : g.Centring_Vectors) {
                    // The centring is added before reduction to 24ths: a shift of 1/2 and a
                    // centring of 1/2 give 24, which becomes 0.
                    Vec3 s = fraction(t.Shift, t.Shift_Denominator);
                    listed[{t.Position_Matrix, {in24(s[0] + c[0]), in24(s[1] + c[1]), in24(s[2] + c[2])}}] = t.Moment_Matrix;
                }
            const auto& first = site.BNS[0];
            Vec3 s1 = fraction(first.Shift, first.Shift_Denominator);
            std::map<Affine, Mat3i> orbit;
            bool moments_ok = true;
            for (int k = 0; k < g.Multip; ++k) {
                const auto& op = g.Operators[static_cast<std::size_t>(k)];
                // The triplet maps parameters x to P x + s. Applying an operator gives Rot P x +
                // (Rot s + Tr), so the matrix and the constant part are computed separately.
                Mat3i R = mul(op.Rot, first.Position_Matrix);
                Vec3 t{};
                for (int i = 0; i < 3; ++i)
                    t[i] = op.Tr[i] + static_cast<float>(op.Rot[i][0]) * s1[0] + static_cast<float>(op.Rot[i][1]) * s1[1] +
                           static_cast<float>(op.Rot[i][2]) * s1[2];
                Affine a{R, {in24(t[0]), in24(t[1]), in24(t[2])}};
                Mat3i G = mul(g.Magnetic_Operators[static_cast<std::size_t>(k)].Moment_Rotation, first.Moment_Matrix);
                // Several operators can lead to the same image. They must all give it the same
                // moment matrix, and that matrix must equal the listed one. An image that is not
                // listed is left to the orbit comparison below.
                auto it = orbit.find(a);
                if (it == orbit.end()) orbit[a] = G;
                else if (it->second != G) moments_ok = false;
                auto l = listed.find(a);
                if (l != listed.end() && l->second != G) moments_ok = false;
            }
            // Both maps are sorted by the same key, so equal key sets appear in equal order. The
            // sizes are compared first because std::equal is given no end for the second range.
            if (orbit.size() != listed.size() || !std::equal(orbit.begin(), orbit.end(), listed.begin(),
                                                              [](auto& x, auto& y) { return x.first == y.first; }))
                ++bad_orbit;
            if (static_cast<int>(orbit.size()) != site.Multiplicity) ++bad_mult;
            // Stabiliser of the first point at a generic parameter value.
            Vec3 X{};
            for (int i = 0; i < 3; ++i)
                X[i] = s1[i] + static_cast<float>(first.Position_Matrix[i][0]) * generic[0] +
                       static_cast<float>(first.Position_Matrix[i][1]) * generic[1] +
                       static_cast<float>(first.Position_Matrix[i][2]) * generic[2];
            // The sum of the stabiliser's moment rotations is its order times the projector onto
            // the invariant moments, so its rank is the number of free components. For the
            // identity and an unprimed mirror normal to y the sum is diag(0,2,0): rank 1, moment
            // along y.
            std::array<std::array<double, 3>, 3> proj{};
            int order = 0;
            for (int k = 0; k < g.Multip; ++k) {
                const auto& op = g.Operators[static_cast<std::size_t>(k)];
                bool fixes = true;
                for (int i = 0; i < 3; ++i) {
                    // The distance from the point to its image. A whole number in each component
                    // means the same point modulo the lattice, within a tolerance for float
                    // rounding.
                    double y = op.Tr[i] + op.Rot[i][0] * X[0] + op.Rot[i][1] * X[1] + op.Rot[i][2] * X[2] - X[i];
                    if (std::fabs(y - std::round(y)) > 1e-4) fixes = false;
                }
                if (!fixes) continue;
                ++order;
                const auto& M = g.Magnetic_Operators[static_cast<std::size_t>(k)].Moment_Rotation;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) proj[i][j] += M[i][j];
                if (mul(M, first.Moment_Matrix) != first.Moment_Matrix) moments_ok = false;
            }
            std::array<std::array<double, 3>, 3> G{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) G[i][j] = first.Moment_Matrix[i][j];
            // The product test above shows that the columns of the moment matrix are invariant;
            // equal rank shows that they span the whole invariant space. An order of 0 would mean
            // that not even the identity fixed the point.
            if (order == 0 || rank3(proj) != rank3(G)) moments_ok = false;
            if (!moments_ok) ++bad_moment;
        }
    }
    // Guards against a pass on empty site lists, for which the three error counts would also be
    // zero.
    EXPECT_GT(sites, 10000);
    EXPECT_EQ(bad_orbit, 0);
    EXPECT_EQ(bad_mult, 0);
    EXPECT_EQ(bad_moment, 0);
}

TEST(MagneticDatabase, OgCountsReplaceBnsCountsAndEmptyListsTakeALine) {
    std::ifstream in(database_file());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The indices count from 0. These assertions pin the layout of the file, so the test stops
    // instead of editing the wrong lines if the data are rearranged.
    ASSERT_EQ(lines[101], "2");                 // OG operator count of group 3
    lines[101] = "1";
    lines[102] = "1 0 0 0 1 1";
    ASSERT_EQ(lines[74], "1");                  // operator count of group 1
    lines[74] = "0";
    // With a count of 0 the operator line is still consumed but its content is not interpreted.
    // The lattice count of 3 checked below shows that the reader stayed in step.
    lines[75] = "whatever stands on this line";
    auto p = scratch("counts.txt");
    {
        // The enclosing block closes the stream before the file is loaded.
        std::ofstream out(p);
        for (const auto& l : lines) out << l << '\n';
    }
    Load_Magnetic_Database_File(p.string());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    EXPECT_EQ(Magnetic_Database_Record(1).Operator_Count, 0);
    EXPECT_EQ(Magnetic_Database_Record(1).BNS_Lattice_Count, 3);
    EXPECT_EQ(Magnetic_Database_Record(3).Operator_Count, 1);
    // The BNS list is cut to one operator as well, although only the OG count was edited.
    EXPECT_EQ(Magnetic_Database_Record(3).BNS_Operators.size(), 1u);
    EXPECT_EQ(Magnetic_Database_Record(3).OG_Operators.size(), 1u);
    EXPECT_EQ(Magnetic_Database_Record(1651).BNS_Symbol, "Ia'-3'd'");
    // These arrays hold altered data, yet group 1651 is loaded, so ensure_loaded would accept them
    // if they were left in place.
    Deallocate_Magnetic_Database();
}

// A type-4 group carries a second site block, in the OG description: its counts hold for
// both descriptions and its triplets fill the OG lists.
TEST(MagneticDatabase, TypeFourGroupsReadTheirOgSiteBlock) {
    ensure_loaded();
    int groups = 0;
    for (int n = 1; n <= Magnetic_Group_Count; ++n) {
        const auto e = Magnetic_Database_Record(n);
        if (e.Magnetic_Type != 4) continue;
        ++groups;
        ASSERT_EQ(e.Sites.size(), static_cast<std::size_t>(e.Wyckoff_Site_Count));
        ASSERT_GT(e.Wyckoff_Site_Count, 0) << e.BNS_Number_Text;
        bool general = false;  // the general position has a non-zero matrix
        for (const auto& site : e.Sites) {
            ASSERT_EQ(site.OG.size(), static_cast<std::size_t>(site.Position_Count)) << e.BNS_Number_Text;
            ASSERT_EQ(site.BNS.size(), site.OG.size()) << e.BNS_Number_Text;
            // The multiplicity includes the copies made by centring translations, while the
            // triplets are listed without them.
            EXPECT_GE(site.Multiplicity, site.Position_Count) << e.BNS_Number_Text;
            for (const auto& t : site.OG) EXPECT_GT(t.Shift_Denominator, 0) << e.BNS_Number_Text;
            general = general || site.OG[0].Position_Matrix != Mat3i{};
        }
        EXPECT_TRUE(general) << e.BNS_Number_Text;
    }
    // The 1651 groups divide into 230, 230, 674 and 517 for types 1 to 4.
    EXPECT_EQ(groups, 517);
}

// A load reads over the arrays as they are: the OG and transformation values of a group of
// type 1-3 stay as they were, both from the text file and from the binary cache.
TEST(MagneticDatabase, ALoadLeavesTheOgValuesOfTypesOneToThree) {
    ensure_loaded();
    ASSERT_EQ(Magnetic_Database_Record(1).Magnetic_Type, 1);
    const auto bin = scratch("kept.bin");
    // The cache is written before any value is marked. If reading it touched these entries, it
    // would replace the marks with the earlier values.
    Write_Magnetic_Database_Binary(bin.string());
    // Writes recognisable values into the raw arrays, where group 1 has index 0.
    const auto mark = [] {
        const Mat3i m{{{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) BNS_To_OG_Matrix(r, c, 0) = m[r][c];
        for (int i = 0; i < 3; ++i) BNS_To_OG_Origin(i, 0) = i + 1;
        BNS_To_OG_Denominator(0) = 7;
        OG_Op_Point_Op(0, 0) = 5;
        OG_Op_Time_Reversal(0, 0) = -1;
        OG_Lattice_Count(0) = 1;
        OG_Lattice_Vectors(2, 0, 0) = 1;
        OG_Wyckoff_Shift_Denominator(0, 0, 0) = 9;
    };
    // Checks the marks through the record and directly in the arrays. The symbol P1 shows that the
    // regular data of the group are in place as well.
    const auto kept = [](const char* how) {
        const Magnetic_Database_Group& g = Magnetic_Database_Record(1);
        EXPECT_EQ(g.BNS_To_OG_Matrix, (Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}})) << how;
        EXPECT_EQ(g.BNS_To_OG_Origin, (Vec3i{1, 2, 3})) << how;
        EXPECT_EQ(g.BNS_To_OG_Denominator, 7) << how;
        EXPECT_EQ(OG_Op_Point_Op(0, 0), 5) << how;
        EXPECT_EQ(OG_Op_Time_Reversal(0, 0), -1) << how;
        EXPECT_EQ(OG_Lattice_Count(0), 1) << how;
        EXPECT_EQ(OG_Lattice_Vectors(2, 0, 0), 1) << how;
        EXPECT_EQ(OG_Wyckoff_Shift_Denominator(0, 0, 0), 9) << how;
        EXPECT_EQ(Magnetic_Database_Record(1).BNS_Symbol, "P1") << how;
    };
    mark();
    Load_Magnetic_Database_File(database_file());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    kept("text file");
    // Marks again, so that the cache read starts from known values whatever the text load did.
    mark();
    Read_Magnetic_Database_Binary(bin.string());
    kept("binary cache");
    // Releases the marked arrays so that no later test sees these values.
    Deallocate_Magnetic_Database();
}
