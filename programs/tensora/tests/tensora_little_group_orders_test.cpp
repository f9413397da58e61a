// Tensora's own irreps of the little group over the 230 groups at points, lines and the
// general k (and the bare numbers of the groups with two origin choices): the elements of G_k
// are the little co-group that tools/tensora_little_group_orders.py counts from gemmi's
// rotations, the squares of the irreps' dimensions add up to that order, and the magnetic
// representations of the sites of a general orbit hold three functions per atom.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/system.h"

namespace {

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Case {
    std::string symbol, k;
    int order = 0, atoms = 0;
};

std::vector<Case> cases() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/little_group_orders.txt");
    std::vector<Case> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Case c;
        std::string order, atoms;
        std::getline(s, c.symbol, '|');
        std::getline(s, c.k, '|');
        std::getline(s, order, '|');
        std::getline(s, atoms);
        c.order = std::stoi(order);
        c.atoms = std::stoi(atoms);
        out.push_back(c);
    }
    return out;
}

// n1 Irep_k( j1) + n2 Irep_k( j2) ...: the sum of n times the dimension of irrep j.
int functions(const std::string& decomposition, const std::vector<int>& dims) {
    int total = 0;
    std::size_t at = 0;
    while ((at = decomposition.find("Irep_k(", at)) != std::string::npos) {
        std::size_t b = decomposition.find_last_of("+:", at);
        b = b == std::string::npos ? 0 : b + 1;
        const int n = std::stoi(decomposition.substr(b, at - b));
        const int j = std::stoi(decomposition.substr(at + 7));
        if (j >= 1 && j <= static_cast<int>(dims.size())) total += n * dims[static_cast<std::size_t>(j - 1)];
        at += 7;
    }
    return total;
}

}  // namespace

TEST(TensoraLittleGroupOrders, DimensionsAndMagneticFunctionsFitTheLittleCoGroup) {
    const auto all = cases();
    ASSERT_GT(all.size(), 1400u);
    for (const auto& c : all) {
        std::ofstream("order.smb") << "TITLE order\nSPGR  " << c.symbol << "\nKVEC  " << c.k
                                   << "\nBASIR AXIAL\nATOM Fe Fe 0.1213 0.2377 0.3491\n";
        const std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" > screen.txt 2>&1 < /dev/null",
                                            TENSORA_PATH, "order"};
        ASSERT_EQ(rt::run_program(argv), 0) << c.symbol << " at " << c.k;
        const std::string tsr = read_file("order.tsr");
        int n = 0;
        for (std::size_t at = 0; (at = tsr.find("Operator of Gk Number(", at)) != std::string::npos; ++at) ++n;
        std::vector<int> dims;
        const std::size_t d = tsr.find(" => Dimensions of Ir(reps):");
        ASSERT_NE(d, std::string::npos) << c.symbol << " at " << c.k;
        std::istringstream ds(tsr.substr(d + 28, tsr.find('\n', d) - d - 28));
        for (int x; ds >> x;) dims.push_back(x);
        int squares = 0;
        for (int x : dims) squares += x * x;
        int magnetic = 0;
        for (std::size_t at = 0; (at = tsr.find(" -> GAMMA(Magnetic):", at)) != std::string::npos; ++at)
            magnetic += functions(tsr.substr(at, tsr.find('\n', at) - at), dims);
        EXPECT_EQ(n, c.order) << c.symbol << " at " << c.k;
        EXPECT_EQ(squares, n) << c.symbol << " at " << c.k;
        EXPECT_EQ(magnetic, 3 * c.atoms) << c.symbol << " at " << c.k;
    }
}
