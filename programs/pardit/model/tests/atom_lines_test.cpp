// The editor's reading of atom lines: CONN notes in the comments and the warnings on
// occupations.
#include <array>

#include <gtest/gtest.h>

#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "text/fixed_text.h"

namespace pardit::testing {
namespace {

using namespace korvane;

const std::string al_line = "Al     AL     0.00000  0.00000  0.35218  0.30000   0.33333   0   0   0    0";

class AtomLines : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_folder();
        copy_folder_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
        in_ = std::make_unique<In_Folder>(dir_);
    }
    void load_with_atom_line(const std::string& line) {
        std::string text = contents("cw_xray.pcr");
        const auto at = text.find(al_line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, al_line.size(), line);
        put("atoms.pcr", text);
        ASSERT_TRUE(Load_Control_File("atoms")) << Error_Text();
    }
    fs::path dir_;
    std::unique_ptr<In_Folder> in_;
};

TEST_F(AtomLines, ConnNotesAreNormalisedPositionByPosition) {
    const std::pair<const char*, const char*> cases[] = {
        // The search ignores case; the sign and the digit after it become blanks.
        {"# conn fe+3 o", "# conn Fe   O"},
        {"# CONN o-2 si+4", "# CONN O   Si"},
        // A single token.
        {"# CONN fe", "# CONN Fe"},
        // The scan resumes right after a two-letter symbol: the digit after it is the
        // second token, and what follows stays as written.
        {"# CONN fe3 o", "# CONN Fe3 o"},
        {"# no instruction", "# no instruction"},
    };
    for (const auto& [comment, stored] : cases) {
        SCOPED_TRACE(comment);
        load_with_atom_line(al_line + " " + comment);
        // The comment is a fixed field: its trailing blanks do not count.
        EXPECT_EQ(std::string(odx::ftext::trim_right(Atom_Records[0].Atom_Comment)), stored);
    }
}

TEST_F(AtomLines, OccupationWarningOfANuclearAtomBelowMinusOne) {
    const std::pair<const char*, bool> cases[] = {{"  -0.50000", false}, {"  -1.50000", true}};
    for (const auto& [occupation, warned] : cases) {
        SCOPED_TRACE(occupation);
        std::string text = contents("cw_xray.pcr");
        text.replace(text.find(al_line), al_line.size(),
                     "Al     AL     0.00000  0.00000  0.35218  0.30000 " + std::string(occupation) + "   0   0   0    0");
        put("atoms.pcr", text);
        // The reader's warnings, which a load passes over, as the reader gives them.
        const Run_Log_Lines log;
        Editor_Reading_Rules = true;
        ASSERT_TRUE(engine_read_and_write("atoms", "atoms.out")) << reader_lines();
        bool said = false;
        for (const std::string& l : log.lines())
            if (l.find("Occupation factor of atom Al") != std::string::npos) said = true;
        EXPECT_EQ(said, warned);
    }
}

std::string edited(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(AtomLines, SymmetryModeLinesAsTheEditorReadsThem) {
    // A vector line whose number does not convert keeps the vector's other fields and
    // the reading goes on.
    put("modes.pcr", edited(contents("phase_symmetry_modes.pcr"), "   2 O1     GM4-", "   99999999999 O1     GM4-"));
    ASSERT_TRUE(Load_Control_File("modes")) << Error_Text();
    EXPECT_EQ(N_Vector_Modes(1), 2);
    EXPECT_EQ(Amplitude_Name(1, 1), "A_GM4-_1");
    EXPECT_EQ(Amplitude_Name(1, 2), "A_GM4-_2");
    EXPECT_EQ(Phase_Records[0].N_Amplitudes, 2);
    // A count of amplitudes below 0: no amplitude and no flag is read.
    std::string text = edited(contents("phase_symmetry_modes.pcr"), "A_MODES   2   2\nmax_amplitude  1.5\n"
                                                                    "A_GM4-_1       0.05000   11.00\nA_GM4-_2       0.02000    0.00\n",
                              "A_MODES  -1\n");
    put("none.pcr", text);
    ASSERT_TRUE(Load_Control_File("none")) << Error_Text();
    EXPECT_EQ(Phase_Records[0].N_Amplitudes, -1);
    EXPECT_EQ(Phase_Records[0].Amplitude_Flags[0], -3);
    EXPECT_FALSE(Phase_Records[0].Max_Amplitude_Given);
    // A first flag that names neither all nor none selects amplitudes by the flags kept,
    // one per amplitude: the integers after the NA-th do nothing.
    const std::pair<const char*, std::array<int, 2>> selections[] = {
        {"A_MODES   2   3   2   1  -2", {-1, 1}},
        {"A_MODES   2   3   1   2", {1, -1}},
        {"A_MODES   2   4  -2   1   2  -1", {-1, 0}},
    };
    for (const auto& [line, flags] : selections) {
        SCOPED_TRACE(line);
        put("selected.pcr", edited(contents("phase_symmetry_modes.pcr"), "A_MODES   2   2", line));
        ASSERT_TRUE(Load_Control_File("selected")) << Error_Text();
        EXPECT_EQ(Phase_Records[0].Amplitude_Flags[0], flags[0]);
        EXPECT_EQ(Phase_Records[0].Amplitude_Flags[1], flags[1]);
        EXPECT_EQ(Phase_Records[0].Amplitude_Flags[2], 0);
    }
    // The keywords are texts of seven characters: an eighth is no separator.
    put("long.pcr", edited(contents("phase_symmetry_modes.pcr"), "V_MODES   2", "V_MODES:  2"));
    EXPECT_FALSE(Load_Control_File("long"));
}

TEST_F(AtomLines, MultipoleFrameLineOfAtomsIsKeptAsTheLineItself) {
    // A frame given by atoms: the data line itself (left-adjusted as every data line is
    // read), its blanks between the fields kept and its trailing blanks cut, not the
    // fields parsed from it; written back and read again, it stays the same.
    const std::string frame = "2   1 Cu     Ni     Cu     Ni";
    put("frame.pcr", edited(contents("phase_multipolar.pcr"), "  30.000   0.000   0.000   0.000", "   " + frame + "   "));
    ASSERT_TRUE(Load_Control_File("frame")) << Error_Text();
    ASSERT_EQ(N_Multipole(), 1);
    EXPECT_TRUE(korvane::Multipole_Records[0].Frame_Flag);
    EXPECT_EQ(korvane::Multipole_Records[0].Frame_Text, frame);
    EXPECT_EQ(korvane::Multipole_Records[0].Rotation_Axis, (odx::Vec3{0, 0, 1}));
    ASSERT_TRUE(Write_Control_Data("frame.pcr"));
    const std::string written = contents("frame.pcr");
    EXPECT_NE(written.find("<-- Info to calculate local Cartesian frame\n" + frame + "\n"), std::string::npos) << written;
    ASSERT_TRUE(Load_Control_File("frame")) << Error_Text();
    EXPECT_EQ(korvane::Multipole_Records[0].Frame_Text, frame);
}

TEST_F(AtomLines, MultipoleObjectsFollowTheirAtomsAfterASpeciesIsMadeMultipolar) {
    // The nickel atom before the MULT copper atom is made an orbital species with no
    // object of its own: it writes an empty one, and copper keeps its own frame.
    ASSERT_TRUE(Load_Control_File("phase_multipolar")) << Error_Text();
    ASSERT_EQ(N_Multipole(), 1);
    Atom_Record& ni = Atom_Records[0];
    ni.Typ = "DIPO";
    ni.N_t = 4;
    ni.Spc = 0;
    ASSERT_TRUE(Write_Control_Data("orbital.pcr"));
    const std::string written = contents("orbital.pcr");
    EXPECT_NE(written.find("! Exponent(n) & Radial Model :\n  0  0\n! Angle and axis of rotation matrix to local orthogonal frame\n"
                           "  0.0000    0.0000  0.0000  0.0000\n"),
              std::string::npos)
        << written;
    ASSERT_TRUE(Load_Control_File("orbital")) << Error_Text();
    ASSERT_EQ(N_Multipole(), 2);
    EXPECT_EQ(Atom_Records[0].Spc, 1);
    EXPECT_EQ(Atom_Records[1].Spc, 2);
    EXPECT_FLOAT_EQ(korvane::Multipole_Records[0].Rotation_Angle, 0.0f);
    EXPECT_FLOAT_EQ(korvane::Multipole_Records[1].Rotation_Angle, 30.0f);
    EXPECT_EQ(korvane::Multipole_Records[1].Rotation_Axis, (odx::Vec3{0, 0, 1}));
}

TEST_F(AtomLines, AtomSlotsAndPhaseFlagsByTheReadersNames) {
    ASSERT_TRUE(Load_Control_File("phase_multipolar")) << Error_Text();
    // Atom 1 (Ni, magnetic, Vek 0): Iy in slot 10 with its code, betas from slot 13.
    EXPECT_FLOAT_EQ(Atom_Par(1)[4], 0.5f);
    EXPECT_FLOAT_EQ(Atom_Par(1)[6], 2.0f);
    EXPECT_FLOAT_EQ(Atom_Code(1)[6], 91.0f);
    EXPECT_FLOAT_EQ(Atom_Par(1)[13], 0.002f);
    // Atom 2 (Cu, MULT): the first form-factor slot.
    EXPECT_FLOAT_EQ(Atom_Par(2)[18], 1.0f);
    EXPECT_FLOAT_EQ(Atom_Par(2)[19], 4.0f);
    // A magnetic atom with Vek 0 flags vector 1; no additional moment terms here.
    EXPECT_EQ(Kvec_Magnetic_Flag(1, 1), 1);
    EXPECT_EQ(Dep_Vector_Flag(1, 0), 0);
    // No transformation lines: the identity and no origin shift.
    const odx::Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(Cell_Transf_Matrix(1), identity);
    EXPECT_EQ(Cell_Transf_Origin(1), (odx::Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace pardit::testing
