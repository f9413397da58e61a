// Irreps, decompositions and basis functions of Tensora against an independent
// calculation (spglib operators, numpy irreps and projections: tools/
// tensora_projection_oracle.py), run in-process on the cases of tests/data.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tensora/tensora_driver.h"
#include "tensora/tensora_state.h"

namespace fs = std::filesystem;
using cplx = std::complex<double>;

namespace {

// Thrown by the stop handler that run_tensora installs, so that a stop inside the driver unwinds
// to run_tensora's catch and carries the exit code there.
struct Stopped {
    int code;
};

// chi holds one character per operator, in the order of Oracle::rot. basis holds rank vectors of 3
// * (number of atoms) components, where component c of atom a sits at 3 * a + c.
struct Oracle_Irrep {
    int dim = 0, mult = 0, rank = 0;
    std::vector<cplx> chi;
    std::vector<std::vector<cplx>> basis;  // orthonormal columns of the isotypic subspace
};

// rot and tr run in parallel: entry h of both is one operator. Each rotation is flattened row by
// row, so element (r, c) is at 3 * r + c.
struct Oracle {
    std::vector<std::array<int, 9>> rot;
    std::vector<std::array<double, 3>> tr;
    std::vector<std::array<double, 3>> atoms;
    std::vector<Oracle_Irrep> irreps;
};

// Reads whitespace-separated tokens in a fixed order: operators, atoms, irreps. Each count comes
// before its items and sizes the loops. If the file can't be opened the counts stay 0 and the
// result is empty, which the size checks of compare_with_oracle then see.
Oracle read_oracle(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/oracle_" + name + ".txt");
    Oracle o;
    std::string word, line;
    std::getline(in, line);  // comment
    int n = 0;
    in >> word >> n;
    for (int i = 0; i < n; ++i) {
        std::array<int, 9> r{};
        std::array<double, 3> t{};
        for (auto& v : r) in >> v;
        for (auto& v : t) in >> v;
        o.rot.push_back(r);
        o.tr.push_back(t);
    }
    int na = 0;
    in >> word >> na;
    for (int i = 0; i < na; ++i) {
        std::array<double, 3> a{};
        for (auto& v : a) in >> v;
        o.atoms.push_back(a);
    }
    int ni = 0;
    in >> word >> ni;
    for (int j = 0; j < ni; ++j) {
        Oracle_Irrep ir;
        in >> word >> ir.dim >> ir.mult >> ir.rank;
        // One character for each operator read above, so the operators must come before the irreps
        // in the file; the basis vectors likewise need the atom count.
        for (int g = 0; g < n; ++g) {
            double re, im;
            in >> re >> im;
            ir.chi.emplace_back(re, im);
        }
        for (int b = 0; b < ir.rank; ++b) {
            std::vector<cplx> v;
            for (int c = 0; c < 3 * na; ++c) {
                double re, im;
                in >> re >> im;
                v.emplace_back(re, im);
            }
            ir.basis.push_back(v);
        }
        o.irreps.push_back(ir);
    }
    return o;
}

// Runs the program's driver in this process; the state stays for inspection.
void run_tensora(const std::string& code) {
    // The driver gets only the code, so its input has to be in the working directory. Overwriting
    // is needed because several cases are run by more than one test.
    fs::copy_file(std::string(TEST_DATA_DIR) + "/" + code + ".smb", code + ".smb", fs::copy_options::overwrite_existing);
    // The reset comes before the run, not after it, because the callers read tensora::State once
    // this function has returned.
    tensora::Reset_Run_State();
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    // -1 marks a driver that returned without stopping. The assertion at the end expects 0, so a
    // good run also has to end through the stop handler.
    int code_seen = -1;
    try {
        tensora::Tensora_Main({code});
    } catch (const Stopped& s) {
        code_seen = s.code;
    }
    // The earlier handler goes back before the assertion, which may leave the function, so a
    // failed run does not leave the throwing handler installed.
    rt::set_stop_handler(previous);
    rt::close_all();
    ASSERT_EQ(code_seen, 0);
}

// Basis functions of every irrep of site 1 as the block file gives them: [irrep][function][component].
std::map<int, std::vector<std::vector<cplx>>> read_block_file(const std::string& name, int na) {
    std::map<int, std::vector<std::vector<cplx>>> result;
    std::ifstream in(name);
    std::string line;
    // atom starts at -1 because each SYMM line raises it before the BASR and BASI lines of that
    // atom are read; the first SYMM line gives atom 0.
    int irrep = 0, n_bas = 0, atom = -1;
    std::vector<std::vector<cplx>> functions;
    // Skips the five characters of the keyword and its blank, then reads numbers until the first
    // text that is not one.
    auto numbers = [](const std::string& l) {
        std::istringstream is(l.substr(5));
        std::vector<double> v;
        double x;
        while (is >> x) v.push_back(x);
        return v;
    };
    while (std::getline(in, line)) {
        if (line.rfind("    Representation number    :", 0) == 0) {
            // The matched prefix is 30 characters long, so the two-column number starts after one
            // further character, at 31.
            irrep = std::stoi(line.substr(31, 2));
            atom = -1;
        } else if (line.rfind("    Number of basis functions:", 0) == 0) {
            n_bas = std::stoi(line.substr(30));
            // assign drops the values of the previous irrep and fills with zeros, which the +=
            // below depends on.
            functions.assign(static_cast<std::size_t>(n_bas), std::vector<cplx>(static_cast<std::size_t>(3 * na)));
        } else if (line.rfind("SYMM ", 0) == 0) {
            ++atom;
        } else if (line.rfind("BASR", 0) == 0 || line.rfind("BASI", 0) == 0) {
            const bool imag = line[3] == 'I';
            const auto v = numbers(line);
            // A line holds three numbers per function, side by side: with two functions, b = 0
            // takes values 0 to 2 and b = 1 takes 3 to 5. A shorter line fills only the functions
            // it has complete triples for.
            for (int b = 0; b < n_bas && 3 * b + 2 < static_cast<int>(v.size()); ++b)
                for (int c = 0; c < 3; ++c) {
                    auto& z = functions[static_cast<std::size_t>(b)][static_cast<std::size_t>(3 * atom + c)];
                    // Real and imaginary parts arrive on separate lines, so each is added to the
                    // same component; without a BASI line the component stays real.
                    z += imag ? cplx(0, v[static_cast<std::size_t>(3 * b + c)]) : cplx(v[static_cast<std::size_t>(3 * b + c)], 0);
                }
        } else if (line.rfind(" ----- End-of-block", 0) == 0) {
            // Stored only when the block ends. An irrep without a block has no key at all, and
            // compare_with_oracle tests for that.
            result[irrep] = functions;
        }
    }
    return result;
}

// True if d differs from one of the centring translations by whole numbers, within 1e-3 per
// component. For example d = (0.5, 0.5, 1) with the centring (0.5, 0.5, 0) leaves (0, 0, 1) and
// passes. An integer d passes only if the list holds a zero or integer vector, and an empty list
// gives false.
bool lattice_vector(const std::array<double, 3>& d, const std::vector<odx::Vec3>& centring) {
    for (const auto& c : centring) {
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const double x = d[static_cast<std::size_t>(i)] - c[static_cast<std::size_t>(i)];
            if (std::fabs(x - std::round(x)) > 1e-3) ok = false;
        }
        if (ok) return true;
    }
    return false;
}

// Program and oracle may number operators, irreps and atoms differently, so three maps are built
// in turn: op_map by rotation, irrep_map by characters (which needs op_map and op_phase), and
// atom_map by position. The multiplicities and basis functions are compared through them.
void compare_with_oracle(const std::string& name) {
    SCOPED_TRACE(name);
    run_tensora(name);
    const Oracle o = read_oracle(name);
    const auto& S = tensora::State;
    const auto k = S.k_vector;
    const auto& centring = S.space_group.Latt_trans;
    ASSERT_EQ(S.n_ops, static_cast<int>(o.rot.size()));
    ASSERT_EQ(S.n_irreps, static_cast<int>(o.irreps.size()));
    // Operator g of the program is oracle operator op_map[g]; their translations differ by a
    // lattice vector whose phase exp(2 pi i k.n) multiplies the character.
    std::vector<int> op_map(static_cast<std::size_t>(S.n_ops), -1);
    std::vector<cplx> op_phase(static_cast<std::size_t>(S.n_ops));
    for (int g = 0; g < S.n_ops; ++g) {
        for (std::size_t h = 0; h < o.rot.size(); ++h) {
            bool same = true;
            for (int i = 0; i < 9; ++i)
                if (S.op_rotation[static_cast<std::size_t>(g)][static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] != o.rot[h][static_cast<std::size_t>(i)]) same = false;
            if (!same) continue;
            op_map[static_cast<std::size_t>(g)] = static_cast<int>(h);
            std::array<double, 3> n{};
            double phase = 0;
            for (int i = 0; i < 3; ++i) {
                // n is the program's translation minus the oracle's. With k = (0, 0, 0.5) and n =
                // (0, 0, 1) the phase is 0.5 and op_phase is -1: the program's character must then
                // be minus the oracle's.
                n[static_cast<std::size_t>(i)] = S.op_translation[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)] - o.tr[h][static_cast<std::size_t>(i)];
                phase += k[static_cast<std::size_t>(i)] * n[static_cast<std::size_t>(i)];
            }
            EXPECT_TRUE(lattice_vector(n, centring)) << "operator " << g + 1;
            op_phase[static_cast<std::size_t>(g)] = std::polar(1.0, 2.0 * M_PI * phase);
        }
        // Fatal, because the -1 of an unmatched operator would be used as an index into chi below.
        ASSERT_GE(op_map[static_cast<std::size_t>(g)], 0) << "operator " << g + 1 << " is not in G_k";
    }
    // The little group agrees with the library's group of k: the same rotations.
    {
        const auto& star = S.star_of_k;
        // Sets make the comparison independent of the order in which the two sides list their
        // rotations.
        std::set<std::array<int, 9>> mine, library;
        for (int g = 0; g < S.n_ops; ++g) {
            std::array<int, 9> r{};
            for (int i = 0; i < 9; ++i) r[static_cast<std::size_t>(i)] = S.op_rotation[static_cast<std::size_t>(g)][static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)];
            mine.insert(r);
        }
        for (int i = 0; i < star.Little_Group_Count; ++i) {
            // Operator numbers count from 1, so 0 would index before the start of SymOp.
            const int n = star.Operator_Numbers[static_cast<std::size_t>(i)];
            ASSERT_GT(n, 0);
            const auto& R = star.Group.SymOp[static_cast<std::size_t>(n - 1)].Rot;
            std::array<int, 9> r{};
            for (int q = 0; q < 9; ++q) r[static_cast<std::size_t>(q)] = R[static_cast<std::size_t>(q / 3)][static_cast<std::size_t>(q % 3)];
            library.insert(r);
        }
        EXPECT_EQ(mine, library);
        // Together with the equality above, this shows that no rotation occurs twice among the
        // program's operators.
        EXPECT_EQ(static_cast<int>(library.size()), S.n_ops);
    }
    // Each irrep of the program has the characters of exactly one oracle irrep.
    std::vector<int> irrep_map(static_cast<std::size_t>(S.n_irreps), -1);
    // An oracle irrep is taken once only. As both sides have the same number of irreps, matching
    // each of the program's leaves none of the oracle's over.
    std::vector<bool> used(o.irreps.size(), false);
    for (int j = 0; j < S.n_irreps; ++j) {
        for (std::size_t q = 0; q < o.irreps.size() && irrep_map[static_cast<std::size_t>(j)] < 0; ++q) {
            if (used[q] || o.irreps[q].dim != S.irrep_dims[static_cast<std::size_t>(j)]) continue;
            bool same = true;
            for (int g = 0; g < S.n_ops; ++g) {
                const cplx mine(S.irrep_char_re[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)],
                                S.irrep_char_im[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)]);
                // Brings the oracle's character to the program's choice of translation for this
                // operator before the two are compared.
                const cplx theirs = o.irreps[q].chi[static_cast<std::size_t>(op_map[static_cast<std::size_t>(g)])] * op_phase[static_cast<std::size_t>(g)];
                if (std::abs(mine - theirs) > 2e-3) same = false;
            }
            if (same) {
                irrep_map[static_cast<std::size_t>(j)] = static_cast<int>(q);
                used[q] = true;
            }
        }
        ASSERT_GE(irrep_map[static_cast<std::size_t>(j)], 0) << "irrep " << j + 1 << " has no match";
    }
    // Decomposition of the site representation.
    const int na = S.site_n_atoms[0];
    ASSERT_EQ(na, static_cast<int>(o.atoms.size()));
    for (int j = 0; j < S.n_irreps; ++j)
        EXPECT_EQ(S.irrep_multiplicity[static_cast<std::size_t>(j)], o.irreps[static_cast<std::size_t>(irrep_map[static_cast<std::size_t>(j)])].mult)
            << "irrep " << j + 1;
    // Basis functions span the isotypic subspace of the oracle. The program's atom j sits at
    // the oracle's atom i plus a lattice vector L, which multiplies its components by exp(-2 pi i k.L).
    std::vector<int> atom_map(static_cast<std::size_t>(na), -1);
    std::vector<cplx> atom_phase(static_cast<std::size_t>(na));
    for (int j = 0; j < na; ++j)
        for (int i = 0; i < na; ++i) {
            // With k = (0.5, 0, 0), a program atom at x = 1.1 and the oracle's at 0.1, L is (1, 0,
            // 0), the phase 0.5 and the factor -1.
            std::array<double, 3> L{};
            double phase = 0;
            for (int c = 0; c < 3; ++c) {
                L[static_cast<std::size_t>(c)] = S.site_atom_xyz[0][static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] - o.atoms[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
                phase += k[static_cast<std::size_t>(c)] * L[static_cast<std::size_t>(c)];
            }
            if (lattice_vector(L, centring)) {
                atom_map[static_cast<std::size_t>(j)] = i;
                atom_phase[static_cast<std::size_t>(j)] = std::polar(1.0, -2.0 * M_PI * phase);
                break;
            }
        }
    const auto blocks = read_block_file(name + ".kv", na);
    for (int j = 0; j < S.n_irreps; ++j) {
        const auto& ir = o.irreps[static_cast<std::size_t>(irrep_map[static_cast<std::size_t>(j)])];
        // An irrep that does not occur in the site representation must have no block in the file,
        // not an empty one.
        if (ir.mult == 0) {
            EXPECT_EQ(blocks.count(j + 1), 0u) << "irrep " << j + 1;
            continue;
        }
        ASSERT_EQ(blocks.count(j + 1), 1u) << "irrep " << j + 1;
        const auto& functions = blocks.at(j + 1);
        EXPECT_EQ(static_cast<int>(functions.size()), ir.rank) << "irrep " << j + 1;
        // Oracle basis in the program's atom order.
        std::vector<std::vector<cplx>> basis;
        // Slot a takes the three components of oracle atom atom_map[a] times a factor of modulus
        // one. Reordering and such factors keep the vectors orthonormal, as the projection below
        // requires.
        for (const auto& v : ir.basis) {
            std::vector<cplx> w(static_cast<std::size_t>(3 * na));
            for (int a = 0; a < na; ++a)
                for (int c = 0; c < 3; ++c)
                    w[static_cast<std::size_t>(3 * a + c)] =
                        atom_phase[static_cast<std::size_t>(a)] * v[static_cast<std::size_t>(3 * atom_map[static_cast<std::size_t>(a)] + c)];
            basis.push_back(w);
        }
        // The functions are not compared one by one, since a basis of a subspace is not unique.
        // Each must lie within the oracle's subspace, so nothing may remain once its projection is
        // taken away.
        for (std::size_t b = 0; b < functions.size(); ++b) {
            // Residual of the function after projection onto the orthonormal oracle basis.
            std::vector<cplx> r = functions[b];
            double norm = 0;
            for (const auto& z : r) norm += std::norm(z);
            for (const auto& e : basis) {
                cplx dot = 0;
                // The conjugate belongs on the basis vector: the coefficient is the inner product
                // of e with r. As the vectors are orthonormal, they can be subtracted one after
                // another in any order.
                for (std::size_t c = 0; c < r.size(); ++c) dot += std::conj(e[c]) * r[c];
                for (std::size_t c = 0; c < r.size(); ++c) r[c] -= dot * e[c];
            }
            double res = 0;
            for (const auto& z : r) res += std::norm(z);
            // Dividing by the norm makes the limit independent of how a function is scaled. A
            // function of zeros gives 0/0, and the comparison with NaN fails.
            EXPECT_LT(std::sqrt(res / norm), 1e-3) << "irrep " << j + 1 << " function " << b + 1;
        }
    }
}

}  // namespace

// The argument is the stem of three names: the input <name>.smb and oracle_<name>.txt in the test
// data, and the block file <name>.kv that the run writes.
TEST(TensoraOracle, PnmaAtGammaForTheMnSite) { compare_with_oracle("pnma_gamma_mn"); }
TEST(TensoraOracle, PnmaAtZWithTwoDimensionalIrrepsForTheLaSite) { compare_with_oracle("pnma_z_la"); }
TEST(TensoraOracle, PnmaAtAnIncommensurateKWithComplexBasisFunctions) { compare_with_oracle("pnma_incommensurate_mn"); }
TEST(TensoraOracle, FaceCentredCubicAtX) { compare_with_oracle("fm3m_x_ni"); }
TEST(TensoraOracle, HexagonalClosePackedAtGammaForDisplacements) { compare_with_oracle("p63mmc_gamma_polar"); }
TEST(TensoraOracle, BodyCentredCubicGarnetAtHWithSixDimensionalIrreps) { compare_with_oracle("ia3d_h_polar"); }
TEST(TensoraOracle, DiamondAtXWithTwoDimensionalProjectiveIrreps) { compare_with_oracle("fd3m_x_si"); }
TEST(TensoraOracle, TetragonalOriginChoiceTwoAtM) { compare_with_oracle("p4nmm_m_axial"); }
TEST(TensoraOracle, RhombohedralOnHexagonalAxesAtGamma) { compare_with_oracle("r3c_gamma_fe"); }

// The irrep matrices form a projective representation with the factor system of k:
// D(g) D(h) = exp(2 pi i k.n) D(gh), n = t_g + R_g t_h - t_gh.
TEST(TensoraIrreps, MatricesMultiplyWithTheFactorSystemOfK) {
    for (const std::string name : {"pnma_z_la", "fm3m_x_ni", "p63mmc_gamma_polar", "ia3d_h_polar", "pnma_incommensurate_mn",
                                   "fd3m_x_si", "p4nmm_m_axial", "r3c_gamma_fe"}) {
        SCOPED_TRACE(name);
        run_tensora(name);
        const auto& S = tensora::State;
        // Builds a complex matrix element from its modulus and its phase, which is kept in units
        // of a full turn. All indices count from 1, and the accessors take row and column before
        // irrep and operator, unlike this lambda.
        auto element = [&](int j, int g, int r, int c) {
            return std::polar(static_cast<double>(tensora::irrep_matrix_modulus(r, c, j, g)),
                              2.0 * M_PI * tensora::irrep_matrix_phase(r, c, j, g));
        };
        for (int a = 1; a <= S.n_ops; ++a)
            for (int b = 1; b <= S.n_ops; ++b) {
                const auto& Ra = S.op_rotation[static_cast<std::size_t>(a - 1)];
                const auto& Rb = S.op_rotation[static_cast<std::size_t>(b - 1)];
                odx::Mat3i Rab{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        for (int l = 0; l < 3; ++l) Rab[i][j] += Ra[i][l] * Rb[l][j];
                // 0 means not found, since operators count from 1 here. The product of two
                // rotations of the group must itself be in the list.
                int ab = 0;
                for (int g = 1; g <= S.n_ops; ++g)
                    if (S.op_rotation[static_cast<std::size_t>(g - 1)] == Rab) ab = g;
                ASSERT_GT(ab, 0);
                double phase = 0;
                for (int i = 0; i < 3; ++i) {
                    // Adds up n = t_a - t_ab + R_a t_b for component i. For a twofold screw along
                    // z with translation 1/2, squared to the identity, n_z = 1/2 - 0 + 1/2 = 1; at
                    // k_z = 1/2 the factor w is then -1, so the matrix squares to minus the unit
                    // matrix.
                    double n = S.op_translation[static_cast<std::size_t>(a - 1)][i] - S.op_translation[static_cast<std::size_t>(ab - 1)][i];
                    for (int l = 0; l < 3; ++l) n += Ra[i][l] * S.op_translation[static_cast<std::size_t>(b - 1)][l];
                    phase += S.k_vector[i] * n;
                }
                const cplx w = std::polar(1.0, 2.0 * M_PI * phase);
                // The factor w depends on the two operators and k alone, so every irrep is tested
                // against the same one.
                for (int j = 1; j <= S.n_irreps; ++j) {
                    const int d = S.irrep_dims[static_cast<std::size_t>(j - 1)];
                    for (int r = 1; r <= d; ++r)
                        for (int c = 1; c <= d; ++c) {
                            cplx prod = 0;
                            for (int l = 1; l <= d; ++l) prod += element(j, a, r, l) * element(j, b, l, c);
                            // A plain product without w would fail wherever k.n is not a whole
                            // number. The first mismatch ends the whole test, including the names
                            // still to come.
                            ASSERT_LT(std::abs(prod - w * element(j, ab, r, c)), 1e-5)
                                << "irrep " << j << " ops " << a << " " << b << " element " << r << "," << c;
                        }
                }
            }
    }
}
