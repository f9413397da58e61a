// The .stkd file written back from a model reads again into the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine_test_support.h"
#include "runtime/channels.h"
#include "test_support/text_files.h"
#include "text/fixed_text.h"

namespace stackfold {
namespace {

// Each fixture is loaded, written through unit 27, wiped from memory and read again, so the
// comparisons below see only what passed through the file. The fixture name is streamed into
// several checks, because one loop body serves four inputs.
TEST(StkdWriter, WrittenFileReadsBackIntoTheSameModel) {
    for (const char* fixture : {"faultless.stkd", "random_two_layers.stkd", "mixed_layer.stkd", "faultless_streak.stkd"}) {
        ASSERT_TRUE(test::load_model(fixture)) << fixture;
        // This has to be a copy by value: the global is overwritten twice before the comparison,
        // while `after` further down is only a reference to it.
        const Stacking_Model_Type before = Stacking_Model;
        const int kind_before = calc_kind;
        ASSERT_TRUE(rt::open_write(27, "written.stkd").ok());
        Write_Stkd_File(Stacking_Model, 27);
        rt::close(27);
        std::ifstream in("written.stkd");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.substr(0, 6), "TITLE\n") << fixture;
        // Clearing the model and calc_kind means that a value the reader fails to restore shows up
        // as a difference instead of surviving from the first load.
        Stacking_Model = Stacking_Model_Type{};
        calc_kind = 0;
        bool ok = false;
        Read_Stacking_File("written.stkd", ok);
        ASSERT_TRUE(ok) << fixture << ": " << error_message;
        const Stacking_Model_Type& after = Stacking_Model;
        EXPECT_EQ(after.title, before.title);
        EXPECT_EQ(after.radiation, before.radiation);
        EXPECT_EQ(after.broadening, before.broadening);
        EXPECT_FLOAT_EQ(after.lambda1, before.lambda1);
        EXPECT_FLOAT_EQ(after.pv_u, before.pv_u);
        EXPECT_FLOAT_EQ(after.pv_w, before.pv_w);
        EXPECT_FLOAT_EQ(after.cell_c, before.cell_c);
        EXPECT_NEAR(after.cell_gamma, before.cell_gamma, 1e-6);
        EXPECT_EQ(after.laue_code, before.laue_code) << fixture;
        EXPECT_EQ(after.n_layer_types, before.n_layer_types);
        EXPECT_EQ(after.recursive, before.recursive);
        EXPECT_EQ(after.infinite, before.infinite);
        EXPECT_FLOAT_EQ(after.n_layers, before.n_layers);
        // The loop limits come from the model as first loaded, so atoms or layers lost on the way
        // cannot shorten the comparison.
        for (int u = 0; u < before.n_unique_layers; ++u) {
            EXPECT_EQ(after.layer_symmetry[std::size_t(u)], before.layer_symmetry[std::size_t(u)]);
            for (int a = 0; a < before.unique_layer_atoms[std::size_t(u)]; ++a) {
                for (int c = 0; c < 3; ++c) {
                    // An absolute tolerance suits numbers that went through fixed decimals: the
                    // atom line expected in the next test carries five of them.
                    EXPECT_NEAR(after.atom_xyz[std::size_t(u)][std::size_t(a)][std::size_t(c)],
                                before.atom_xyz[std::size_t(u)][std::size_t(a)][std::size_t(c)], 1e-5);
                }
                EXPECT_EQ(after.atom_label[std::size_t(u)][std::size_t(a)], before.atom_label[std::size_t(u)][std::size_t(a)]);
                EXPECT_FLOAT_EQ(after.atom_occ[std::size_t(u)][std::size_t(a)], before.atom_occ[std::size_t(u)][std::size_t(a)]);
            }
        }
        // All ordered pairs are visited, the diagonal included, since the transition i to j is
        // stored apart from j to i.
        for (int i = 0; i < before.n_layer_types; ++i) {
            for (int j = 0; j < before.n_layer_types; ++j) {
                EXPECT_NEAR(after.alpha[std::size_t(i)][std::size_t(j)], before.alpha[std::size_t(i)][std::size_t(j)], 1e-6);
                EXPECT_NEAR(after.r_vector[std::size_t(i)][std::size_t(j)][2], before.r_vector[std::size_t(i)][std::size_t(j)][2], 1e-6);
            }
        }
        // calc_kind lives outside Stacking_Model, so it needed its own saved copy.
        EXPECT_EQ(calc_kind, kind_before) << fixture;
    }
}

// The written form of three layer types, the third equal to the first, stacked in a
// SPECIFIC list of 30 layers and given by a TABLE ALPHA: the equality line, the table's
// column header, and the list in 25 and 5 fields of three columns.
TEST(StkdWriter, EqualLayerSpecificListAndTableLayout) {
    std::string stkd =
        "TITLE\n Three layer types\nINSTRUMENTAL\n RADIATION   NEUTRON\n WAVELENGTH  1.54\n"
        " GAUSSIAN  0.02 -0.01 0.02 0.0 5000.0 TRIM\n           0    0     0    0   0\n"
        "STRUCTURAL\n CELL  2.46  2.46  3.35  120.0\n       0     0     0     0\n SYMM  -1\n NLAYERS 3\n"
        " LWIDTH  INFINITE\nLAYER 1\n LSYM  NONE\n ATOM  C  1  0  0  0  0.5  1.0\n          0  0  0  0  0\n"
        "LAYER 2\n LSYM  CENTROSYMMETRIC\n ATOM  O  1  0.5  0  0.1  0.5  1.0\n          0  0  0  0  0\n"
        "LAYER 3 = 1\nSTACKING\n EXPLICIT\n SPECIFIC\n";
    // The list alternates 1 2 1 2 and ends with layer 2, because p = 29 is odd.
    for (int p = 0; p < 30; ++p) stkd += (p % 2 == 0 ? " 1" : " 2");
    stkd += "\nTRANSITIONS\n TABLE ALPHA\n 0 1 0\n 1 0 0\n 0 1 0\n"
            "CALCULATION\n SIMULATION\n POWDER  5.0  90.0  0.05  SCALEF 1 BCKG_LEVEL 0\n";
    std::ofstream("three_types.stkd") << stkd;
    // These globals are shared by the tests in this program. The file is read here directly, so
    // whatever an earlier test left in them is cleared by hand first.
    Stacking_Model = Stacking_Model_Type{};
    input_flags.fill(false);
    run_mode = 0;
    calc_kind = 0;
    replace_files = false;
    bool ok = false;
    Read_Stacking_File("three_types.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    // The engine copy is made and its coordinates scaled before writing. The atom line expected
    // below still shows 0.5 0 0.1 as typed in the input, so the written coordinates must be the
    // unscaled ones.
    Copy_Model_To_Engine(Stacking_Model);
    Scale_Layer_Atom_Coordinates();
    ASSERT_TRUE(rt::open_write(27, "three_types_written.stkd").ok());
    Write_Stkd_File(Stacking_Model, 27);
    rt::close(27);
    std::ifstream in("three_types_written.stkd");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Gives the index of the first line equal to the whole text, trailing blanks included. A line
    // that is absent gives lines.size(), which is why "less than n" below means "found".
    auto at = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    const auto n = std::ptrdiff_t(lines.size());
    EXPECT_LT(at(" LAYER 3 = 1"), n);
    EXPECT_LT(at("    Gaussian        0.020000   -0.010000    0.020000    0.000000    5000.00 TRIM"), n);
    // The 15-letter word plus 65 blanks makes a field of 80 characters.
    EXPECT_LT(at(" LSYM   " + std::string("CentroSymmetric") + std::string(65, ' ')), n);
    EXPECT_LT(at(" Atom O           1   0.50000   0.00000   0.10000   0.50000   1.00000"), n);
    std::string first, second;
    for (int p = 0; p < 25; ++p) first += p % 2 == 0 ? "  1" : "  2";
    // The parity of p runs on across the line break: the first line ends with layer 1 at p = 24
    // and the second begins with layer 2 at p = 25.
    for (int p = 25; p < 30; ++p) second += p % 2 == 0 ? "  1" : "  2";
    const auto specific = at(" SPECIFIC");
    // An ASSERT is needed here, because the next lines index the vector: if the heading were
    // absent, specific would equal n and the subscripts would run past the end.
    ASSERT_LT(specific + 2, n);
    EXPECT_EQ(lines[std::size_t(specific + 1)], first);
    EXPECT_EQ(lines[std::size_t(specific + 2)], second);
    const auto table = at(" TABLE ALPHA");
    // Two header lines and three rows follow the heading, so the last row sits at table + 5. The
    // first row, typed as 0 1 0, is at table + 3.
    ASSERT_LT(table + 5, n);
    EXPECT_EQ(lines[std::size_t(table + 1)], "! \\TO  1       2       3");
    EXPECT_EQ(lines[std::size_t(table + 2)], "!FROM\\");
    EXPECT_EQ(lines[std::size_t(table + 3)], "  0.0000  1.0000  0.0000");
    EXPECT_LT(at(" Symm  -1          "), n);
}

// The refined input names the observed pattern and the background file as the input did:
// names longer than their 20-character columns are written whole; read back, the observed
// file's name and the background file's are cut to their 20 characters.
TEST(StkdWriter, LongFileNamesOfTheExperimentalSectionAreWrittenWhole) {
    ASSERT_TRUE(test::load_model("markov_refinement.stkd"));
    // The names have 42 and 43 characters. Cut to 20 they become "observed_pattern_of_" and
    // "background_points_of".
    const std::string observed = "observed_pattern_of_the_faulted_sample.dat";
    const std::string background = "background_points_of_the_faulted_sample.bgr";
    obs_file = observed;
    bgr_file = background;
    Stacking_Model.bgr_interpolation = true;
    ASSERT_TRUE(rt::open_write(27, "long_names.stkd").ok());
    Write_Stkd_File(Stacking_Model, 27);
    rt::close(27);
    EXPECT_NE(odx_test::file_text("long_names.stkd").find(observed), std::string::npos);
    // The two names are globals outside the model, so resetting Stacking_Model alone would leave
    // them in place and the check after reading would prove nothing.
    obs_file.clear();
    bgr_file.clear();
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File("long_names.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_EQ(odx::ftext::trimmed(obs_file), observed.substr(0, 20));
    EXPECT_EQ(odx::ftext::trimmed(bgr_file), background.substr(0, 20));
    EXPECT_TRUE(Stacking_Model.bgr_interpolation);
    // Puts the global flag back so that it does not carry over into a later test.
    Stacking_Model.bgr_interpolation = false;
}

}  // namespace
}  // namespace stackfold
