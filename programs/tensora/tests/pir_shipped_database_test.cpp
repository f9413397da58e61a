// The database of physically irreducible representations that ships in data/: it loads,
// its entries multiply like their operators, are irreducible over the reals, and the
// dimensions of the irreps of one k type add up over the star.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tensora/pir_database.h"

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

// Groups sampled whole: triclinic, monoclinic, orthorhombic (Pnma), tetragonal, cubic.
const std::set<int> Sampled_Groups{2, 14, 62, 123, 129, 221};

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

PIR_Operator translated(PIR_Operator m, int x, int y, int z) {
    m[0][3] += x * m[3][3];
    m[1][3] += y * m[3][3];
    m[2][3] += z * m[3][3];
    return m;
}

}  // namespace

TEST_F(ShippedPir, LoadsWithItsGroupsInNumberOrderAndTheLabelsOfItsKTypes) {
    EXPECT_GT(entries_loaded(), 1000);
    int previous_last = 0, groups = 0;
    const std::regex label(R"(\d+[a-z]\d+)");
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
    EXPECT_GE(groups, 60);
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

// At a k of the zone's points (all coordinates 0 or 1/2) the lattice phases are +-1, so
// the real character norm is the average of chi^2 over the operators and the eight
// translations of {0,1}^3: 1 for a real irrep, 2 for a complex one joined with its
// conjugate, 4 for a quaternionic one.
TEST_F(ShippedPir, PointEntriesAreIrreducibleOverTheReals) {
    int checked = 0;
    for (int e : sample()) {
        const auto& en = PIR_Database.entry[static_cast<std::size_t>(e)];
        if (!en.k_fixed) continue;
        const int dim = en.dimension;
        double norm = 0.0;
        PIR_Matrix m;
        for (int op = 1; op <= en.n_ops; ++op)
            for (int l = 0; l < 8; ++l) {
                const PIR_Operator g = translated(pir_data_unpack_operatormatrix(e, op), l & 1, (l >> 1) & 1, (l >> 2) & 1);
                pir_data_get_irmatrix(e, {0, 0, 0}, g, m, dim);
                double chi = 0.0;
                for (int r = 0; r < dim; ++r) chi += m[static_cast<std::size_t>(r * dim + r)];
                norm += chi * chi;
            }
        norm /= 8.0 * en.n_ops;
        const double want = en.ir_kind == 1 ? 1.0 : en.ir_kind == 2 ? 2.0 : 4.0;
        EXPECT_NEAR(norm, want, 1e-6) << e << " " << en.ir_label;
        ++checked;
    }
    EXPECT_GT(checked, 100);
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
            std::string type = en.ir_label;
            type.erase(type.find_first_of("abcdefghijklmnopqrstuvwxyz") + 1);
            const long dc = en.ir_kind == 1 ? en.dimension : en.dimension / 2;
            bool minus_in_star = false;
            const std::array<double, 3> p{0.1371, 0.2293, 0.3119};
            const auto k1 = PIR_K_Vector(e, 1, p, false);
            for (int j = 1; j <= en.n_kspec; ++j) {
                const auto kj = PIR_K_Vector(e, j, p, false);
                bool same = true;
                for (int i = 0; i < 3; ++i) {
                    const double s = kj[static_cast<std::size_t>(i)] + k1[static_cast<std::size_t>(i)];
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
            std::string type = en.ir_label;
            type.erase(type.find_first_of("abcdefghijklmnopqrstuvwxyz") + 1);
            if (type != t.name) continue;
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
