// One structure in a keyword file, a CIF file, a SHELX file and a control-file phase: the readers must give
// the same cell, group and atoms.
#include <gtest/gtest.h>

#include <string>

#include "atoms/structure_input.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {
namespace {

const std::string data_dir = TEST_DATA_DIR;

struct Read_Result {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

Read_Result read(const std::string& file, const char* mode) {
    Read_Result r;
    Structure_From_Lines(data_dir + "/" + file, r.cell, r.spg, r.atoms, mode ? std::optional<std::string_view>(mode) : std::nullopt);
    return r;
}

TEST(StructureReaders, KeywordCifAndShelxFilesGiveTheSameStructure) {
    struct Case {
        const char* file;
        const char* mode;
    };
    const Case cases[] = {{"catio3.cfl", nullptr}, {"catio3.cif", "CIF"}, {"catio3.res", "shx"}, {"catio3.pcr", "pcr"}};
    const float expected_xyz[4][3] = {{0.0065f, 0.25f, 0.9935f}, {0.0f, 0.0f, 0.5f}, {0.5711f, 0.25f, 0.0707f},
                                      {0.2897f, 0.0373f, 0.7108f}};
    const int expected_mult[4] = {4, 4, 4, 8};
    const float expected_occ[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float expected_biso[4] = {0.55f, 0.32f, 0.60f, 0.65f};
    const char* expected_chem[4] = {"Ca", "Ti", "O", "O"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Read_Result r = read(c.file, c.mode);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_NEAR(r.cell.lengths[0], 5.4405f, 1e-5f);
        EXPECT_NEAR(r.cell.lengths[1], 7.6436f, 1e-5f);
        EXPECT_NEAR(r.cell.lengths[2], 5.3812f, 1e-5f);
        if (std::string(c.file) != "catio3.pcr") {  // a control-file phase has no deviations
            EXPECT_NEAR(r.cell.lengths_sigma[0], 0.0003f, 1e-7f);
            EXPECT_NEAR(r.cell.lengths_sigma[1], 0.0004f, 1e-7f);
        }
        EXPECT_NEAR(r.cell.angles[1], 90.0f, 1e-5f);
        EXPECT_EQ(r.spg.NumSpg, 62);
        EXPECT_EQ(r.spg.Multip, 8);
        ASSERT_EQ(r.atoms.N_Atoms, 4);
        for (int i = 0; i < 4; ++i) {
            const Atom_Type& a = r.atoms.Atoms[static_cast<std::size_t>(i)];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.Coords[static_cast<std::size_t>(k)], expected_xyz[i][k], 1e-6f);
            EXPECT_EQ(a.Mult, expected_mult[i]) << a.Label;
            EXPECT_NEAR(a.Occ, expected_occ[i], 1e-6f) << a.Label;
            EXPECT_NEAR(a.Biso, expected_biso[i], 2e-5f) << a.Label;
            EXPECT_EQ(a.Chem_Symbol, expected_chem[i]);
        }
    }
}

}  // namespace
}  // namespace odx
