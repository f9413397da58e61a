// The VESTA project file compared whole: title, imported files, boundary from the
// cell-line comment and bond rules from the atom comments.
#include "export/vesta_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/integrated_intensity_file.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

class Vesta_File : public ::testing::Test {
protected:
    void SetUp() override {
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Title = "COMM Fe3O4 at 300K";
        Run_Flags.NPATT = 1;
        Run_Flags.Rpa = -1;
        for (auto& row : Intensity_Summaries) row.fill(Intensity_File_Summary{});
        CODFIL[0] = "mag";
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Nat = 3;
        for (int i = 0; i < 3; ++i) Atom_Records[static_cast<std::size_t>(i)] = Atom_Record{};
        Atom_Records[0].Atom_Comment = "# POLY Fe";
        Atom_Records[1].Atom_Comment = "# conn Fe O 0.0 2.5";
        Atom_Records[2].Atom_Comment = "# CONN O O 0.0 3.0";
    }
};

TEST_F(Vesta_File, RunFileImportsTheCifReport) {
    Write_VESTA_File(0);
    const std::vector<std::string> want{
        "#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE", "   Fe3O4 at 300K", " ",
        "IMPORT_STRUCTURE", "mag.cif", " ", "IMPORT_DENSITY 1", "+1.000000E+000 mag.pgrid", " ", "BOUND",
        "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ", "  0   0   0   0  0", "SBOND",
        // Fe bonds draw polyhedra (some atom has POLY Fe); O bonds do not.
        "  1  Fe  O   0.0 2.5  0  1  1  0  1", "  2  O   O   0.0 3.0  0  1  0  0  1", "  0 0 0 0", " ", "STYLE",
        "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0", "POLYS  1"};
    EXPECT_EQ(lines_of("mag.vesta"), want);
}

TEST_F(Vesta_File, MagneticPhaseFileWithUserBoundary) {
    Phase_Records[0].Cell_Info_Text = "# box -0.2 1.2 -0.2 1.2 0 1";
    for (int i = 0; i < 3; ++i) Atom_Records[static_cast<std::size_t>(i)].Atom_Comment.clear();
    Write_VESTA_File(12);
    const auto got = lines_of("mag12.vesta");
    ASSERT_EQ(got.size(), 24u);
    EXPECT_EQ(got[8], "mag12.mcif");
    std::string bound = " -0.2 1.2 -0.2 1.2 0 1";
    bound.resize(80 - 5, ' ');  // columns k+3 to 80, untrimmed, in the stored case
    EXPECT_EQ(got[14], bound);
    EXPECT_EQ(got[16], "SBOND");
    EXPECT_EQ(got[17], "  0 0 0 0");
    EXPECT_EQ(got.back(), "POLYS  0");
}

// With several patterns the density grid is that of the pattern being treated.
TEST_F(Vesta_File, DensityGridOfThePatternTreated) {
    Run_Flags.NPATT = 3;
    Write_VESTA_File(2, 2);
    const auto got = lines_of("mag2.vesta");
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(got[11], "+1.000000E+000 mag_2.pgrid");
}

// Only the flipping-ratio data of phase 1 in pattern 1 selects the spin-density grid,
// not such data of another phase or pattern of the run.
TEST_F(Vesta_File, SpinDensityGridFromPhaseOneInPatternOne) {
    struct Case {
        int phase1_pattern1, phase2_pattern1, phase1_pattern2, npatt;
        const char* want;
    };
    const Case cases[] = {
        {2, 0, 0, 1, "+1.000000E+000 mag_dens.pgrid"},
        {0, 2, 0, 1, "+1.000000E+000 mag.pgrid"},
        {0, 0, 2, 2, "+1.000000E+000 mag_1.pgrid"},
        {2, 0, 0, 2, "+1.000000E+000 mag_dens.pgrid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Run_Flags.NPATT = c.npatt;
        Phase_Records[0].Pattern[0].itypd = c.phase1_pattern1;
        Phase_Records[1].Pattern[0].itypd = c.phase2_pattern1;
        Phase_Records[0].Pattern[1].itypd = c.phase1_pattern2;
        Intensity_Summaries[0][0].Itype = c.phase1_pattern1;
        Intensity_Summaries[1][0].Itype = c.phase2_pattern1;
        Intensity_Summaries[0][1].Itype = c.phase1_pattern2;
        Write_VESTA_File(0, 1);
        const auto got = lines_of("mag.vesta");
        ASSERT_GE(got.size(), 12u);
        EXPECT_EQ(got[11], c.want);
    }
    for (auto& row : Intensity_Summaries) row.fill(Intensity_File_Summary{});
    // A single-crystal calculation reads no intensity file: the control file's data type
    // of phase 1 in pattern 1 chooses the grid.
    Run_Flags.NPATT = 1;
    Phase_Records[0].Pattern[0].itypd = 2;
    Phase_Records[0].Pattern[1].itypd = 0;
    Write_VESTA_File(0, 1);
    const auto got = lines_of("mag.vesta");
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(got[11], "+1.000000E+000 mag_dens.pgrid");
    Phase_Records[0].Pattern[0].itypd = 0;
}

}  // namespace
}  // namespace korvane
