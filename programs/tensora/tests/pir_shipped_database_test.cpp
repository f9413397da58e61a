// The database of physically irreducible representations that ships in data/: it loads,
// its entries multiply like their operators, are irreducible over the reals, and the
// dimensions of the irreps of one k type add up over the star.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tensora/pir_database.h"
#include "tensora/tensora_driver.h"
#include "tensora/tensora_state.h"

using namespace tensora;

namespace {

struct Stopped {
    int code;
};

const std::string Data_Dir = std::string(ODX_DATA_DIR) + "/";

class ShippedPir : public testing::Test {
  protected:
    static void SetUpTestSuite() { pir_data_load(Data_Dir); }
};

int entries_loaded() {
    int n = 0;
    for (int e = 1; e <= PIR_Max_Entries; ++e) n += PIR_Database.entry[static_cast<std::size_t>(e)].n_ops > 0;
    return n;
}

// Groups sampled whole: triclinic, monoclinic (P and C), orthorhombic (Pnma), tetragonal (P
// and I), rhombohedral, hexagonal, cubic (P, the non-symmorphic P2_13, I).
const std::set<int> Sampled_Groups{2, 12, 14, 62, 123, 129, 139, 166, 194, 198, 221, 229};

std::vector<int> sample() {
    std::vector<int> v;
    for (int n = 1; n <= 230; ++n) {
        const auto r = Database_SG_Ranges(n);
        if (r[0] == 0) continue;
        for (int e = r[0]; e <= r[1]; ++e)
            if (Sampled_Groups.count(n) || e % 7 == 0) v.push_back(e);
    }
    return v;
}

// The operator followed by the lattice translation t (in sixths of the conventional axes).
PIR_Operator translated(PIR_Operator m, const std::array<int, 3>& t) {
    for (auto& row : m)
        for (int& v : row) v *= 6;
    for (std::size_t i = 0; i < 3; ++i) m[i][3] += t[i] * m[3][3] / 6;
    return m;
}

// The primitive translations of a centring, in sixths of the conventional axes.
std::array<std::array<int, 3>, 3> primitive_sixths(char centring) {
    switch (centring) {
        case 'A': return {{{6, 0, 0}, {0, 3, -3}, {0, 3, 3}}};
        case 'B': return {{{3, 0, -3}, {0, 6, 0}, {3, 0, 3}}};
        case 'C': return {{{3, -3, 0}, {3, 3, 0}, {0, 0, 6}}};
        case 'F': return {{{0, 3, 3}, {3, 0, 3}, {3, 3, 0}}};
        case 'I': return {{{-3, 3, 3}, {3, -3, 3}, {3, 3, -3}}};
        case 'R': return {{{4, 2, 2}, {-2, 2, 2}, {-2, -4, 2}}};
        default: return {{{6, 0, 0}, {0, 6, 0}, {0, 0, 6}}};
    }
}

// The k type of a label: the label without the irrep's number ("32f'" of "32f'2").
std::string k_type(std::string label) {
    label.erase(label.find_last_not_of(' ') + 1);
    return label.substr(0, label.find_last_not_of("0123456789") + 1);
}

// Index of the first vector of the irrep of vector q.
std::size_t first_of(const std::vector<int>& irrep, std::size_t q) {
    while (q > 0 && irrep[q - 1] == irrep[q]) --q;
    return q;
}

// The atoms of the orbit of a run: the number of 'SYMM' lines of the listing's first site is
// not at hand here, so the orbit of the site in P 4_2 2_1 2 is counted from its position.
int atoms_of(const std::string&, const std::array<std::string, 6>& key) {
    return key[3] == "0" && key[4] == "0" && key[5] == "0" ? 2 : 8;
}

// The components of the triples "(x y z) " of a listing line, five columns each.
std::vector<double> triples(const std::string& line) {
    std::vector<double> v;
    for (std::size_t p = line.find('('); p != std::string::npos && p + 16 <= line.size(); p = line.find('(', p + 1))
        for (std::size_t c = 0; c < 3; ++c) v.push_back(std::stod(line.substr(p + 1 + 5 * c, 5)));
    return v;
}

// Rank of complex vectors, by elimination with partial pivoting.
int rank_of(std::vector<std::vector<std::complex<double>>> rows) {
    int rank = 0;
    const std::size_t n = rows.empty() ? 0 : rows[0].size();
    for (std::size_t c = 0; c < n && rank < static_cast<int>(rows.size()); ++c) {
        std::size_t best = static_cast<std::size_t>(rank);
        for (std::size_t r = best; r < rows.size(); ++r)
            if (std::abs(rows[r][c]) > std::abs(rows[best][c])) best = r;
        if (std::abs(rows[best][c]) < 1e-2) continue;
        std::swap(rows[best], rows[static_cast<std::size_t>(rank)]);
        const auto& p = rows[static_cast<std::size_t>(rank)];
        for (std::size_t r = static_cast<std::size_t>(rank) + 1; r < rows.size(); ++r) {
            const auto f = rows[r][c] / p[c];
            for (std::size_t x = 0; x < n; ++x) rows[r][x] -= f * p[x];
        }
        ++rank;
    }
    return rank;
}

}  // namespace

TEST_F(ShippedPir, LoadsWithItsGroupsInNumberOrderAndTheLabelsOfItsKTypes) {
    EXPECT_GT(entries_loaded(), 1000);
    int previous_last = 0, groups = 0;
    const std::regex label(R"(\d+[a-zA-Z]'*\d+)");
    for (int n = 1; n <= 230; ++n) {
        const auto r = Database_SG_Ranges(n);
        if (r[0] == 0) continue;
        ++groups;
        EXPECT_EQ(r[0], previous_last + 1) << n;
        previous_last = r[1];
        for (int e = r[0]; e <= r[1]; ++e) {
            const auto& en = PIR_Database.entry[static_cast<std::size_t>(e)];
            EXPECT_EQ(en.group_tag, n);
            std::string l = en.ir_label;
            l.erase(l.find_last_not_of(' ') + 1);
            EXPECT_TRUE(std::regex_match(l, label)) << e << " " << l;
            // every entry of a group has the group's operators, identity first
            EXPECT_EQ(en.n_ops, PIR_Database.entry[static_cast<std::size_t>(r[0])].n_ops);
            const PIR_Operator m = pir_data_unpack_operatormatrix(e, 1);
            EXPECT_TRUE(m[0][0] == m[3][3] && m[1][1] == m[3][3] && m[2][2] == m[3][3] && m[0][3] == 0) << e;
        }
    }
    EXPECT_GE(groups, 229);
    for (int n : Sampled_Groups) EXPECT_NE(Database_SG_Ranges(n)[0], 0) << n;
    // The header says how the k types are named.
    std::ifstream in(Data_Dir + "PIR_data.txt");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(second.find("Wyckoff letter"), std::string::npos);
    EXPECT_NE(second.find("standard point labels are not available"), std::string::npos);
}

TEST_F(ShippedPir, SampledEntriesMultiplyLikeTheirOperatorsModuloTheLatticePhase) {
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    int checked = 0;
    for (int e : sample()) {
        testing::internal::CaptureStdout();
        bool stopped = false;
        try {
            pir_data_test_multiplication_table(e);
        } catch (const Stopped&) {
            stopped = true;
        }
        rt::flush(rt::screen_unit);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(stopped) << e << ": " << out;
        ++checked;
    }
    rt::set_stop_handler(previous);
    EXPECT_GT(checked, 300);
}

// At a k of the zone's points whose lattice phases are all +-1 (k a half of a reciprocal-
// lattice vector) the real character norm is the average of chi^2 over the operators and
// the eight sums of the primitive translations: 1 for a real irrep, 2 for a complex one
// joined with its conjugate, 4 for a quaternionic one.
TEST_F(ShippedPir, PointEntriesAreIrreducibleOverTheReals) {
    int checked = 0;
    std::set<char> centrings;
    for (int e : sample()) {
        const auto& en = PIR_Database.entry[static_cast<std::size_t>(e)];
        if (!en.k_fixed) continue;
        const auto basis = primitive_sixths(en.sg_symbol[0]);
        bool halves = true;
        for (int j = 1; j <= en.n_kspec; ++j) {
            const auto k = PIR_K_Vector(e, j, {0, 0, 0}, false);
            for (const auto& b : basis) {
                const double twice = 2.0 * (k[0] * b[0] + k[1] * b[1] + k[2] * b[2]) / 6.0;
                halves = halves && std::fabs(twice - std::round(twice)) < 1e-9;
            }
        }
        if (!halves) continue;
        const int dim = en.dimension;
        double norm = 0.0;
        PIR_Matrix m;
        for (int op = 1; op <= en.n_ops; ++op)
            for (int l = 0; l < 8; ++l) {
                std::array<int, 3> t{};
                for (std::size_t b = 0; b < 3; ++b)
                    if (l >> b & 1)
                        for (std::size_t i = 0; i < 3; ++i) t[i] += basis[b][i];
                const PIR_Operator g = translated(pir_data_unpack_operatormatrix(e, op), t);
                pir_data_get_irmatrix(e, {0, 0, 0}, g, m, dim);
                double chi = 0.0;
                for (int r = 0; r < dim; ++r) chi += m[static_cast<std::size_t>(r * dim + r)];
                norm += chi * chi;
            }
        norm /= 8.0 * en.n_ops;
        const double want = en.ir_kind == 1 ? 1.0 : en.ir_kind == 2 ? 2.0 : 4.0;
        EXPECT_NEAR(norm, want, 1e-6) << e << " " << en.ir_label;
        ++checked;
        centrings.insert(en.sg_symbol[0]);
    }
    EXPECT_GT(checked, 100);
    // centred lattices too, with their primitive translations
    EXPECT_EQ(centrings, (std::set<char>{'A', 'C', 'F', 'I', 'P', 'R'}));
}

// Over one k type the complex irreps of the little group have squared dimensions adding
// up to its order; with the star's arms, sum of (complex dimension)^2 = operators x arms.
// A complex entry stands for itself and its conjugate when -k is an arm of the star.
TEST_F(ShippedPir, DimensionsOverAStarAddUp) {
    std::map<std::pair<int, std::string>, std::pair<long, long>> types;
    for (int n = 1; n <= 230; ++n) {
        const auto r = Database_SG_Ranges(n);
        if (r[0] == 0) continue;
        for (int e = r[0]; e <= r[1]; ++e) {
            const auto& en = PIR_Database.entry[static_cast<std::size_t>(e)];
            const std::string type = k_type(en.ir_label);
            const long dc = en.ir_kind == 1 ? en.dimension : en.dimension / 2;
            bool minus_in_star = false;
            const std::array<double, 3> p{0.1371, 0.2293, 0.3119};
            const auto k1 = PIR_K_Vector(e, 1, p, false);
            for (int j = 1; j <= en.n_kspec; ++j) {
                const auto kj = PIR_K_Vector(e, j, p, false);
                // k_j + k_1 a reciprocal-lattice vector: an integer on every primitive translation
                bool same = true;
                for (const auto& b : primitive_sixths(en.sg_symbol[0])) {
                    double s = 0;
                    for (std::size_t i = 0; i < 3; ++i) s += (kj[i] + k1[i]) * b[i] / 6.0;
                    same = same && std::fabs(s - std::round(s)) < 1e-6;
                }
                minus_in_star = minus_in_star || same;
            }
            auto& t = types[{n, type}];
            t.first += dc * dc * (en.ir_kind == 2 && minus_in_star ? 2 : 1);
            t.second = static_cast<long>(en.n_ops) * en.star_arms;
        }
    }
    EXPECT_GT(types.size(), 500u);
    for (const auto& [key, sums] : types) EXPECT_EQ(sums.first, sums.second) << key.first << " " << key.second;
}

// The characters of 20 groups at all their k types against an independent projection
// (spglib's operators, the twisted regular representation of the little co-group split
// into irreducible subspaces; tools/pir_database/pir_characters_oracle.py), for the k of
// each type at x, y, z = 0.11, 0.12, 0.13.
TEST_F(ShippedPir, CharactersAgreeWithAnIndependentProjection) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/pir/characters_oracle.txt");
    ASSERT_TRUE(in);
    struct Type {
        int group = 0;
        std::string name;
        std::vector<PIR_Operator> ops;
        std::vector<std::vector<double>> chars;
    };
    std::vector<Type> types;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line.substr(2));
        if (line[0] == 'T') {
            types.emplace_back();
            int n = 0;
            s >> types.back().group >> types.back().name >> n;
        } else if (line[0] == 'O') {
            PIR_Operator m{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    s >> m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                    m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *= 24;
                }
            for (int i = 0; i < 3; ++i) s >> m[static_cast<std::size_t>(i)][3];
            m[3][3] = 24;
            types.back().ops.push_back(m);
        } else if (line[0] == 'C') {
            std::vector<double> c;
            double x = 0;
            while (s >> x) c.push_back(x);
            types.back().chars.push_back(c);
        }
    }
    std::set<int> groups;
    for (const Type& t : types) groups.insert(t.group);
    EXPECT_EQ(groups.size(), 20u);
    const std::array<double, 3> p{0.11, 0.12, 0.13};
    for (const Type& t : types) {
        std::vector<std::vector<double>> ours;
        const auto r = Database_SG_Ranges(t.group);
        for (int e = r[0]; e <= r[1]; ++e) {
            const auto& en = PIR_Database.entry[static_cast<std::size_t>(e)];
            if (k_type(en.ir_label) != t.name) continue;
            std::vector<double> c;
            PIR_Matrix m;
            for (const PIR_Operator& op : t.ops) {
                pir_data_get_irmatrix(e, p, op, m, en.dimension);
                double chi = 0;
                for (int i = 0; i < en.dimension; ++i) chi += m[static_cast<std::size_t>(i * en.dimension + i)];
                c.push_back(std::round(chi * 1e5) / 1e5 + 0.0);
            }
            ours.push_back(c);
        }
        std::sort(ours.begin(), ours.end());
        ASSERT_EQ(ours.size(), t.chars.size()) << t.group << " " << t.name;
        for (std::size_t i = 0; i < ours.size(); ++i)
            for (std::size_t j = 0; j < ours[i].size(); ++j)
                EXPECT_NEAR(ours[i][j], t.chars[i][j], 2e-4) << t.group << " " << t.name << " irrep " << i << " op " << j;
    }
}

// A block of the file's largest real forms: at k = (0.1, 1/2, 0.2) in P 42 21 2 the one irrep
// has dimension 16 and values of cos and sin, so its matrix lines run past 2,530 characters;
// Tensora reads them whole.
// Tensora on wtensora's blocks of P 4_2 2_1 2: the quaternionic irrep at (0.1, 1/2, 0.2)
// (dimension 16), where {2_y|1/2 1/2 1/2} takes k to -k and squares to the translation
// (0, 1, 0); the complex one at (0, 1/2, 0.2) (dimension 8, little co-group {1, 2_z}), each on a
// general and a special site; the two complex irreps at (1/2, 1/2, 0.2) and the two real ones at
// (0.1, 0, 0) on a general site.  The figures are those of the independent calculation over the
// supercell group (tools/pir_database/pir_multiplicity_oracle.py): the multiplicity is the
// character sum divided by the norm 1, 2 or 4 of the real character, the basis vectors on
// the arm k are the multiplicity times the real dimension over the arms of the stars of k and -k
// (for each irrep of the block, with the irreps' vectors independent of one another), and the
// exchange multiplets are the irreps' products with the axial vectors over that group.
TEST_F(ShippedPir, TensoraCountsJoinedRealFormsOnce) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/pir/multiplicity_oracle.txt");
    ASSERT_TRUE(in.good());
    const std::regex row(R"(^94 k=\(([-0-9.]+),([-0-9.]+),([-0-9.]+)\) atom=\(([-0-9.]+),([-0-9.]+),([-0-9.]+)\) )"
                         R"(atoms=\d+ arms=\d+ kind=(\d) dim=(\d+) norm=([0-9.]+) A=[0-9.]+ m=([0-9.]+) n_k=([0-9.]+))");
    struct Irrep {
        int dim, norm, mult, n_k;
        std::vector<int> exchange{};
        bool operator<(const Irrep& o) const { return std::tie(dim, norm, mult, n_k) < std::tie(o.dim, o.norm, o.mult, o.n_k); }
    };
    // runs in file order: k and atom, and the irreps of the block
    std::vector<std::pair<std::array<std::string, 6>, std::vector<Irrep>>> runs;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, row)) << line;
        const std::array<std::string, 6> key{m[1], m[2], m[3], m[4], m[5], m[6]};
        if (runs.empty() || runs.back().first != key) runs.push_back({key, {}});
        runs.back().second.push_back({std::stoi(m[8]), static_cast<int>(std::lround(std::stod(m[9]))),
                                      static_cast<int>(std::lround(std::stod(m[10]))),
                                      static_cast<int>(std::lround(std::stod(m[11]))), {}});
        // X: the multiplicity of each irrep of the block in this one times the axial vectors
        const std::size_t x = line.find(" X=");
        ASSERT_NE(x, std::string::npos) << line;
        std::istringstream xs(line.substr(x + 3));
        for (std::string v; std::getline(xs, v, ',');) runs.back().second.back().exchange.push_back(static_cast<int>(std::lround(std::stod(v))));
    }
    ASSERT_EQ(runs.size(), 6u);
    // The exchange multiplets of a listing: per irrep d listed, its own multiplicity in d x
    // axial and the others' (sorted), since irreps of equal figures may come in either order;
    // each must be one of the supercell group's.
    const auto check_exchange = [](const std::string& file, const std::vector<Irrep>& expected, const std::string& what) {
        std::vector<std::pair<int, std::vector<int>>> want;
        for (std::size_t d = 0; d < expected.size(); ++d) {
            std::vector<int> others;
            for (std::size_t n = 0; n < expected.size(); ++n)
                if (n != d) others.push_back(expected[d].exchange[n]);
            std::sort(others.begin(), others.end());
            want.push_back({expected[d].exchange[d], others});
        }
        std::ifstream in(file);
        const std::regex line_re(R"(^    Representation Irep_k\(\s*(\d+)\) x Axial:(.*)$)");
        const std::regex term(R"((\d+) Irep_k\(\s*(\d+)\))");
        int listed = 0;
        for (std::string l; std::getline(in, l);) {
            std::smatch m;
            if (!std::regex_search(l, m, line_re)) continue;
            ++listed;
            const int d = std::stoi(m[1]);
            std::vector<int> row(expected.size(), 0);
            const std::string rest = m[2];
            for (auto it = std::sregex_iterator(rest.begin(), rest.end(), term); it != std::sregex_iterator(); ++it) {
                const int nu = std::stoi((*it)[2]);
                ASSERT_TRUE(nu >= 1 && nu <= static_cast<int>(row.size())) << l;
                row[static_cast<std::size_t>(nu - 1)] = std::stoi((*it)[1]);
            }
            std::vector<int> others;
            for (std::size_t n = 0; n < row.size(); ++n)
                if (static_cast<int>(n) != d - 1) others.push_back(row[n]);
            std::sort(others.begin(), others.end());
            const std::pair<int, std::vector<int>> got{row[static_cast<std::size_t>(d - 1)], others};
            EXPECT_NE(std::find(want.begin(), want.end(), got), want.end()) << what << ": " << l;
        }
        EXPECT_GT(listed, 0) << what;
    };
    for (auto& [key, expected] : runs) {
        const std::vector<Irrep> in_file_order = expected;
        const std::string k = key[0] + " " + key[1] + " " + key[2];
        bool loaded = true, written = false;
        ASSERT_TRUE(rt::open_write(10, "long_block.smb").ok());
        Write_Irreps_Block(10, Data_Dir, "P 42 21 2", {std::stof(key[0]), std::stof(key[1]), std::stof(key[2])}, loaded,
                           written);
        rt::close(10);
        ASSERT_TRUE(written) << k;
        std::ifstream block("long_block.smb");
        std::string text, b;
        std::size_t longest = 0;
        while (std::getline(block, b)) {
            longest = std::max(longest, b.size());
            text += b + "\n";
        }
        // the 256 values of a matrix line of dimension 16 exceed 2530 columns
        if (expected[0].dim == 16) {
            EXPECT_GT(longest, 2530u);
        }
        // the header: the dimensions, then the norms when an irrep is joined
        std::string header = rt::format("(a,2i4)", "FULL_GROUP_IR ", 8, static_cast<int>(expected.size()));
        bool joined = false;
        for (const auto& e : expected) {
            header += rt::format("(i3)", e.dim);
            joined = joined || e.norm > 1;
        }
        if (joined)
            for (const auto& e : expected) header += rt::format("(i3)", e.norm);
        EXPECT_NE(text.find(header + "\n"), std::string::npos) << header << "\n" << text.substr(0, 200);
        std::ofstream("long_run.smb") << "SPGR  P 42 21 2\n"
                                      << text << "KVEC  " << k << "\nBASIR AXIAL\nATOM Fe Fe " << key[3] << " " << key[4]
                                      << " " << key[5] << "\n";
        Reset_Run_State();
        auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
        int code = -1;
        try {
            Tensora_Main({"long_run"});
        } catch (const Stopped& s) {
            code = s.code;
        }
        rt::set_stop_handler(previous);
        rt::close_all();
        EXPECT_EQ(code, 0) << k;
        EXPECT_TRUE(State.full_group_ir);
        ASSERT_EQ(State.n_irreps, static_cast<int>(expected.size())) << k;
        // the listing: per irrep its multiplicity and the basis vectors found
        std::ifstream listing("long_run.tsr");
        std::vector<Irrep> found;
        // the basis vectors of every irrep, by atoms (three components each), real and imaginary
        std::vector<std::vector<std::complex<double>>> vectors;
        std::vector<int> vector_irrep;
        const std::regex bsv_atoms(R"(^ BsV\(\s*(\d+),\s*(\d+):\s*(\d+)\):Re )");
        const std::regex head(R"(^ => Basis functions of Representation IRrep\(\s*(\d+)\) of dimension\s*(\d+) contained\s*(\d+) times)");
        const std::regex bsv(R"(^ BsV\(\s*(\d+),)");
        while (std::getline(listing, b)) {
            std::smatch m;
            if (std::regex_search(b, m, head)) {
                const int nu = std::stoi(m[1]);
                found.push_back({std::stoi(m[2]), State.irrep_norm[static_cast<std::size_t>(nu - 1)], std::stoi(m[3]), 0, {}});
                EXPECT_EQ(State.irrep_multiplicity[static_cast<std::size_t>(nu - 1)], found.back().mult);
            } else if (!found.empty() && std::regex_search(b, m, bsv)) {
                found.back().n_k = std::max(found.back().n_k, std::stoi(m[1]));
                std::smatch a;
                ASSERT_TRUE(std::regex_search(b, a, bsv_atoms)) << b;
                const int v = std::stoi(a[1]), first = std::stoi(a[2]), last = std::stoi(a[3]);
                std::size_t slot = vectors.size();
                for (std::size_t q = 0; q < vectors.size(); ++q)
                    if (vector_irrep[q] == static_cast<int>(found.size()) && q + 1 - first_of(vector_irrep, q) == static_cast<std::size_t>(v))
                        slot = q;
                if (slot == vectors.size()) {
                    vectors.emplace_back(static_cast<std::size_t>(3 * atoms_of(text, key)), 0.0);
                    vector_irrep.push_back(static_cast<int>(found.size()));
                }
                const auto re = triples(b.substr(static_cast<std::size_t>(a.length(0))));
                std::vector<double> im(re.size(), 0.0);
                const auto here = listing.tellg();
                std::string next;
                if (std::getline(listing, next) && next.rfind("               Im ", 0) == 0) im = triples(next.substr(18));
                else listing.seekg(here);
                for (std::size_t c = 0; c < re.size(); ++c)
                    vectors[slot][static_cast<std::size_t>(3 * (first - 1)) + c] = {re[c], im[c]};
                EXPECT_EQ(re.size(), static_cast<std::size_t>(3 * (last - first + 1))) << b;
            }
        }
        // the irreps' vectors on the arm k are their own: all of them together independent
        int total = 0;
        for (const auto& f : found) total += f.n_k;
        EXPECT_EQ(rank_of(vectors), total) << k;
        // For the real irreps at (0.1, 0, 0), whose star holds (0, +-0.1, 0) beside +-k, a
        // projection over the coset representatives alone gives each of the two all 24
        // vectors of the arm k; 12 belong to each.
        check_exchange("long_run.tsr", in_file_order, "exchange multiplets at " + k);
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found.size(), expected.size()) << k;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].dim, expected[i].dim) << k;
            EXPECT_EQ(found[i].norm, expected[i].norm) << k;
            EXPECT_EQ(found[i].mult, expected[i].mult) << k;
            EXPECT_EQ(found[i].n_k, expected[i].n_k) << k;
        }
        // The block of the extended little group G_(k,-k) (the leading blocks of the matrices, for
        // every operator of the group) counts each irrep as often as the full group does.
        ASSERT_TRUE(rt::open_write(10, "elg_block.smb").ok());
        Write_Irreps_Block(10, Data_Dir, "P 42 21 2", {std::stof(key[0]), std::stof(key[1]), std::stof(key[2])}, loaded,
                           written, std::string("Extended_Little_Group"));
        rt::close(10);
        ASSERT_TRUE(written) << k;
        std::ifstream elg("elg_block.smb");
        std::stringstream elg_text;
        elg_text << elg.rdbuf();
        std::ofstream("elg_run.smb") << "SPGR  P 42 21 2\n"
                                     << elg_text.str() << "KVEC  " << k << "\nBASIR AXIAL\nATOM Fe Fe " << key[3] << " "
                                     << key[4] << " " << key[5] << "\n";
        Reset_Run_State();
        previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
        code = -1;
        try {
            Tensora_Main({"elg_run"});
        } catch (const Stopped& s) {
            code = s.code;
        }
        rt::set_stop_handler(previous);
        rt::close_all();
        EXPECT_EQ(code, 0) << k;
        EXPECT_TRUE(State.extended_little_group);
        std::vector<int> want, got;
        for (const auto& e : expected) want.push_back(e.mult);
        for (int nu = 0; nu < State.n_irreps; ++nu) got.push_back(State.irrep_multiplicity[static_cast<std::size_t>(nu)]);
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "G_(k,-k) at " << k;
        // and finds the same basis vectors on the arm k: the block holds the rows of the arms
        // k and -k of the full matrices
        check_exchange("elg_run.tsr", in_file_order, "exchange multiplets of G_(k,-k) at " + k);
        std::ifstream elg_listing("elg_run.tsr");
        std::vector<std::pair<int, int>> want_k, got_k;
        for (const auto& e : expected) want_k.push_back({e.mult, e.n_k});
        while (std::getline(elg_listing, b)) {
            std::smatch m;
            if (std::regex_search(b, m, head)) got_k.push_back({std::stoi(m[3]), 0});
            else if (!got_k.empty() && std::regex_search(b, m, bsv)) got_k.back().second = std::max(got_k.back().second, std::stoi(m[1]));
        }
        std::sort(want_k.begin(), want_k.end());
        std::sort(got_k.begin(), got_k.end());
        EXPECT_EQ(got_k, want_k) << "basis vectors of G_(k,-k) at " << k;
    }
}

// The norms after the dimensions of the header: a block without them (typed, or written for
// real irreps only) keeps the plain character sum, and so does a header whose further items
// are no norms of 1, 2 or 4; items after the norms are ignored.
TEST_F(ShippedPir, NormsOfTheHeaderLineAreReadOrDefaultToOne) {
    bool loaded = true, written = false;
    ASSERT_TRUE(rt::open_write(10, "norm_block.smb").ok());
    Write_Irreps_Block(10, Data_Dir, "P 42 21 2", {0.1f, 0.5f, 0.2f}, loaded, written);
    rt::close(10);
    ASSERT_TRUE(written);
    std::ifstream block("norm_block.smb");
    std::stringstream text;
    text << block.rdbuf();
    const std::string header = "FULL_GROUP_IR    8   1 16  4\n";
    const std::size_t at = text.str().find(header);
    ASSERT_NE(at, std::string::npos);
    const struct {
        const char* header;
        int code, norm, mult;
    } cases[] = {{"FULL_GROUP_IR    8   1 16  4\n", 0, 4, 12}, {"FULL_GROUP_IR    8   1 16\n", 0, 1, 48},
                 {"FULL_GROUP_IR    8   1 16  3\n", 0, 1, 48}, {"FULL_GROUP_IR    8   1 16  x\n", 0, 1, 48},
                 {"FULL_GROUP_IR    8   1 16  4  7\n", 0, 4, 12}};
    for (const auto& c : cases) {
        std::string t = text.str();
        t.replace(at, header.size(), c.header);
        std::ofstream("norm_run.smb") << "SPGR  P 42 21 2\n" << t << "KVEC  0.1 0.5 0.2\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n";
        Reset_Run_State();
        auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
        int code = -1;
        try {
            Tensora_Main({"norm_run"});
        } catch (const Stopped& s) {
            code = s.code;
        }
        rt::set_stop_handler(previous);
        rt::close_all();
        EXPECT_EQ(code, c.code) << c.header;
        if (c.code != 0) continue;
        EXPECT_EQ(State.irrep_norm[0], c.norm) << c.header;
        EXPECT_EQ(State.irrep_multiplicity[0], c.mult) << c.header;
    }
}

// wtensora's block for a k typed in the zone: centred and hexagonal lattices, the piece of a
// line on the zone's boundary (its own primed entries), the cubic point whose irreps are
// not induced from one-dimensional ones.
TEST_F(ShippedPir, BlocksOfCentredHexagonalAndBoundaryTypes) {
    const struct {
        const char* group;
        std::array<float, 3> k;
        const char* first_label;
    } cases[] = {
        {"I m -3", {0.2f, 0.2f, 0.2f}, "IRREPR#1(32f1):"},      // (a,a,a) from Gamma
        {"I m -3", {0.2f, 0.8f, 0.8f}, "IRREPR#1(32f'1):"},     // (a,1-a,1-a) on the boundary
        {"F m -3 m", {1.0f, 0.0f, 0.0f}, "IRREPR#1(6b1):"},     // X of the face-centred lattice
        {"P 21/c", {0.5f, 0.0f, 0.5f}, "IRREPR#1(1g1):"},       // a monoclinic point as typed
        {"C 2/c", {0.5f, 0.5f, 0.0f}, "IRREPR#1(4e1):"},
        {"I 4/m m m", {0.5f, 0.5f, 0.0f}, "IRREPR#1(4c1):"},
        {"R -3 m", {0.0f, 0.0f, 1.5f}, "IRREPR#1(3b1):"},
        {"P 63/m m c", {1.0f / 3, 1.0f / 3, 0.0f}, "IRREPR#1(2c1):"},  // K
        {"P 21 3", {0.5f, 0.5f, 0.5f}, "IRREPR#1(1b1):"},
        {"P 43 3 2", {0.5f, 0.5f, 0.5f}, "IRREPR#1(1b1):"},
    };
    for (const auto& c : cases) {
        bool loaded = true, written = false;
        ASSERT_TRUE(rt::open_write(10, "typed_k.smb").ok());
        Write_Irreps_Block(10, Data_Dir, c.group, c.k, loaded, written);
        rt::close(10);
        EXPECT_TRUE(written) << c.group;
        std::ifstream in("typed_k.smb");
        std::string line, first;
        while (std::getline(in, line))
            if (first.empty() && line.rfind("IRREPR#", 0) == 0) first = line.substr(0, line.find(':') + 1);
        EXPECT_EQ(first, c.first_label) << c.group << " " << c.k[0] << " " << c.k[1] << " " << c.k[2];
    }
}

// A block of the extended little group holds, for every operator of G_(k,-k), the rows and
// columns of the arms k and -k of its matrix: the operators that take k to k or -k keep that
// part, so their matrices are orthogonal, and the others have none.  The entries order their
// arms by the operators that reach them, so -k need not be the second arm (P 4_2 2_1 2 at
// (0.1, 1/2, 0.2) has 2_z k second).
TEST_F(ShippedPir, ExtendedBlocksHoldTheArmsKAndMinusK) {
    const struct {
        const char* group;
        int number;
        std::array<float, 3> k;
    } cases[] = {{"P 42 21 2", 94, {0.1f, 0.5f, 0.2f}}, {"P 42 21 2", 94, {0.0f, 0.5f, 0.2f}},
                 {"P 42 21 2", 94, {0.5f, 0.5f, 0.2f}}, {"P 42 21 2", 94, {0.1f, 0.0f, 0.0f}},
                 {"I m -3", 204, {0.2f, 0.2f, 0.2f}},    {"P 4/m m m", 123, {0.1f, 0.2f, 0.0f}}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.group) + " at " + std::to_string(c.k[0]) + " " +
                                 std::to_string(c.k[1]) + " " + std::to_string(c.k[2]);
        bool loaded = true, written = false;
        ASSERT_TRUE(rt::open_write(10, "elg_arms.smb").ok());
        Write_Irreps_Block(10, Data_Dir, c.group, c.k, loaded, written, std::string("Extended_Little_Group"));
        rt::close(10);
        ASSERT_TRUE(written) << what;
        std::ifstream in("elg_arms.smb");
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::istringstream h(line);
        std::string keyword;
        int n_ops = 0, n_irreps = 0;
        h >> keyword >> n_ops >> n_irreps;
        ASSERT_EQ(keyword, "EXTENDED_LITTLE_GROUP") << what;
        std::vector<int> dims(static_cast<std::size_t>(n_irreps));
        for (int& d : dims) h >> d;
        const int first = Database_SG_Ranges(c.number)[0];
        int kept = 0;
        for (int g = 1; g <= n_ops; ++g) {
            std::getline(in, line);
            ASSERT_EQ(line.rfind("SG_SYMM:", 0), 0u) << line;
            const PIR_Operator op = pir_data_unpack_operatormatrix(first, g);
            bool plus = true, minus = true;
            for (std::size_t j = 0; j < 3; ++j) {
                double kr = 0.0;
                for (std::size_t i = 0; i < 3; ++i) kr += static_cast<double>(c.k[i]) * op[i][j] / op[3][3];
                const double dp = kr - c.k[j], dm = kr + c.k[j];
                plus = plus && std::fabs(dp - std::round(dp)) < 1e-4;
                minus = minus && std::fabs(dm - std::round(dm)) < 1e-4;
            }
            kept += plus || minus;
            for (int s = 0; s < n_irreps; ++s) {
                std::getline(in, line);
                std::istringstream v(line.substr(line.find(':') + 1));
                const int d = dims[static_cast<std::size_t>(s)];
                std::vector<double> m(static_cast<std::size_t>(d * d));
                for (double& x : m) ASSERT_TRUE(v >> x) << line;
                double worst = 0.0, size = 0.0;
                for (int r = 0; r < d; ++r)
                    for (int q = 0; q < d; ++q) {
                        double dot = 0.0;
                        for (int l = 0; l < d; ++l) dot += m[static_cast<std::size_t>(l * d + r)] * m[static_cast<std::size_t>(l * d + q)];
                        worst = std::max(worst, std::fabs(dot - (r == q ? 1.0 : 0.0)));
                        size = std::max(size, std::fabs(m[static_cast<std::size_t>(r * d + q)]));
                    }
                if (plus || minus)
                    EXPECT_LT(worst, 1e-3) << what << " irrep " << s + 1 << " operator " << g;
                else
                    EXPECT_EQ(size, 0.0) << what << " irrep " << s + 1 << " operator " << g;
            }
        }
        EXPECT_GT(kept, 1) << what;
    }
}

// Every group holds the irrep of the general k (the general position of its reciprocal-space
// group, last): P1 9 entries, P-1 17, P2 27, Pmmm 125; and the front end's block for a general
// k is written, of the full group and of the extended little group.
TEST_F(ShippedPir, EveryGroupHoldsTheGeneralK) {
    const struct {
        int number, entries;
        const char* last_label;
    } counts[] = {{1, 9, "2i1"}, {2, 17, "2i1"}, {3, 27, nullptr}, {47, 125, "8A1"}, {62, 0, "8A1"}, {221, 0, "48n1"}};
    for (const auto& c : counts) {
        const auto r = Database_SG_Ranges(c.number);
        ASSERT_NE(r[0], 0) << c.number;
        if (c.entries) {
            EXPECT_EQ(r[1] - r[0] + 1, c.entries) << c.number;
        }
        std::string l = PIR_Database.entry[static_cast<std::size_t>(r[1])].ir_label;
        l.erase(l.find_last_not_of(' ') + 1);
        if (c.last_label) {
            EXPECT_EQ(l, c.last_label) << c.number;
        }
        EXPECT_EQ(PIR_Database.entry[static_cast<std::size_t>(r[1])].n_kspec > 0, true);
    }
    for (bool extended : {false, true}) {
        bool loaded = true, written = false;
        ASSERT_TRUE(rt::open_write(10, "general_k.smb").ok());
        if (extended)
            Write_Irreps_Block(10, Data_Dir, "P n m a", {0.1f, 0.2f, 0.3f}, loaded, written, std::string("Extended_Little_Group"));
        else
            Write_Irreps_Block(10, Data_Dir, "P n m a", {0.1f, 0.2f, 0.3f}, loaded, written);
        rt::close(10);
        EXPECT_TRUE(written) << extended;
    }
}
