// The full-group block of representations that wtensora writes holds the irreps of one star
// of k once: over every k-vector form of every group of the shipped database, the block's
// dimensions add up to |G_k/T| s^2 (s arms), the sum that tools/pir_database/
// pir_block_counts_oracle.py finds from the group's rotations alone.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tensora/pir_database.h"

using namespace tensora;

namespace {

const std::string Data_Dir = std::string(ODX_DATA_DIR) + "/";

struct Case {
    int number = 0;
    std::array<float, 3> k{};
    int arms = 0, minus = 0, little = 0, expected = 0;
};

std::vector<Case> cases() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/pir/block_counts_expected.txt");
    std::vector<Case> out;
    Case c;
    while (in >> c.number >> c.k[0] >> c.k[1] >> c.k[2] >> c.arms >> c.minus >> c.little >> c.expected) out.push_back(c);
    return out;
}

// The header of the block: the dimensions and (after them, when any irrep is realified) the norms.
bool block_header(int number, const std::array<float, 3>& k, bool& loaded, std::vector<int>& dims, std::vector<int>& norms) {
    bool written = false;
    EXPECT_TRUE(rt::open_write(10, "counts_block.txt").ok());
    Write_Irreps_Block(10, Data_Dir, std::to_string(number), k, loaded, written);
    rt::close(10);
    dims.clear();
    norms.clear();
    if (!written) return false;
    std::ifstream in("counts_block.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("FULL_GROUP_IR", 0) == 0) break;
    std::istringstream s(line.substr(13));
    int ops = 0, n = 0;
    s >> ops >> n;
    dims.resize(static_cast<std::size_t>(n));
    for (auto& d : dims) s >> d;
    norms.assign(static_cast<std::size_t>(n), 1);
    int x = 0;
    for (std::size_t i = 0; i < norms.size() && (s >> x); ++i) norms[i] = x;
    return true;
}

}  // namespace

TEST(PirBlockCounts, EveryFormsBlockHoldsItsStarOnce) {
    const auto all = cases();
    ASSERT_GT(all.size(), 4000u);
    bool loaded = false;
    int twice = 0, wrong = 0, missing = 0;
    for (const auto& c : all) {
        std::vector<int> dims, norms;
        if (!block_header(c.number, c.k, loaded, dims, norms)) {
            ++missing;
            ADD_FAILURE() << "no block for group " << c.number << " at " << c.k[0] << " " << c.k[1] << " " << c.k[2];
            continue;
        }
        int sum = 0;
        for (std::size_t i = 0; i < dims.size(); ++i) {
            const int f = norms[i] == 1 ? 1 : 2;
            const int m = norms[i] == 2 && c.minus ? 2 : 1;
            sum += m * (dims[i] / f) * (dims[i] / f);
        }
        if (sum == c.expected) continue;
        if (sum == 2 * c.expected) ++twice;
        else ++wrong;
        ADD_FAILURE() << "group " << c.number << " at " << c.k[0] << " " << c.k[1] << " " << c.k[2] << ": " << sum
                      << " where " << c.expected << " (" << c.arms << " arms, |G_k/T| " << c.little << ")";
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(missing, 0);
}
