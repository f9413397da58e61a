// The editor's reading of a phase head: the name of a symmetry-mode phase, command
// keywords, and what of the head the debug listing takes.
#include <gtest/gtest.h>

#include <sstream>

#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

class PhaseHead : public Control_File_Fixture_Test {};

TEST_F(PhaseHead, SymmetryModePhaseNameTakesFixXyz) {
    struct Case {
        const char* name;
        const char* stored;
    };
    const Case cases[] = {
        // The first "VARY xyz" is blanked, "FIX xyz" goes to columns 32-38.
        {"Modes phase VARY xyz", "Modes phase                    FIX xyz"},
        {"Modes VARY xyz and VARY xyz", "Modes          and VARY xyz    FIX xyz"},
        {"Modes phase FIX xyz", "Modes phase FIX xyz"},
        // A name longer than 30 characters takes it one blank after its end.
        {"A phase of symmetry modes, long one", "A phase of symmetry modes, long one FIX xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("modes.pcr", replaced(contents("phase_symmetry_modes.pcr"), "Modes phase VARY xyz", c.name));
        ASSERT_TRUE(Load_Control_File("modes")) << Error_Text();
        EXPECT_EQ(Phase_Records[0].Phase_Name, c.stored);
    }
}

// The third flag integer of a magnetic phase counts its moment restraints (angle
// restraints in any other phase); a save writes it under "Mom" with the moment lines.
TEST_F(PhaseHead, MagneticPhaseCountsMomentRestraintsInTheThirdField) {
    std::string text = contents("phase_magnetic_matrices.pcr");
    text = replaced(text, "   1   0   0 0.0 0.0 0.0   1   0   1   0   0          0.0     1   0   0\n",
                    "   1   0   2 0.0 0.0 0.0   1   0   1   0   0          0.0     1   0   0\n");
    text = replaced(text, "     0.000000     0.000000     0.000000\n!  2Th1",
                    "     0.000000     0.000000     0.000000\n! Soft moment constraints:\n"
                    "Mn    4.600 0.10000\nMn    4.500 0.05000\n!  2Th1");
    put("moments.pcr", text);
    ASSERT_TRUE(Load_Control_File("moments")) << Error_Text();
    for (const char* pass : {"read", "saved and read again"}) {
        SCOPED_TRACE(pass);
        const Phase_Record& r = Phase_Records[1];
        EXPECT_EQ(r.Moment_Restraint_Count, 2);
        EXPECT_EQ(r.Ang, 0);
        ASSERT_EQ(r.Moment_Restraints.size(), 2u);
        EXPECT_EQ(r.Moment_Restraints[1].Label, "Mn");
        EXPECT_FLOAT_EQ(r.Moment_Restraints[1].Moment, 4.5f);
        EXPECT_EQ(Phase_Records[0].Moment_Restraint_Count, 0);
        ASSERT_TRUE(Write_Control_Data("moments.pcr")) << Error_Text();
        const std::string saved = contents("moments.pcr");
        EXPECT_NE(saved.find("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
                             "   1   0   2"),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find("!Nat Dis Ang Pr1"), std::string::npos) << saved;   // the nuclear phase
        ASSERT_TRUE(Load_Control_File("moments")) << Error_Text();
    }
}

TEST_F(PhaseHead, MagOnlyDoesNotKeepADomainFromBeingRead) {
    put("domains.pcr", replaced(contents("phase_several.pcr"), "MAGDOM  -u,-v,w,-1 : 0.40 -71.00",
                                "MAGDOM  -u,-v,w,-1 : 0.40 -71.00  MAG_ONLY"));
    ASSERT_TRUE(Load_Control_File("domains")) << Error_Text();
    const Phase_Record& r = Phase_Records[2];
    ASSERT_GE(r.Domain_Set_Number, 1);
    const Magnetic_Domain_Set& set = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
    EXPECT_EQ(set.Domain_Count, 2);
    EXPECT_FLOAT_EQ(set.Population[1][0], 0.4f);
    EXPECT_EQ(r.Phase_Command_Lines.size(), 2u);
}

TEST_F(PhaseHead, ListingTakesTheNameAndCommandsNotTheSymbolLine) {
    std::string text = contents("phase_several.pcr");
    text.insert(text.find('\n'), " print_pcr");
    put("listed.pcr", text);
    ASSERT_TRUE(Load_Control_File("listed")) << Error_Text();
    const std::string listing = contents("debug_PCR.lst");
    for (const char* line : {"Fe2O3 magnetic, two domains\n", "COMMANDS\n", "MAGDOM  u,v,w,-1 : 0.60  71.00\n", "END\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line;
    EXPECT_EQ(listing.find("P -1                      <--Space group symbol"), std::string::npos) << listing;
}

// A magnetic phase of a triclinic group whose cell is hexagonal takes the hexagonal Laue
// class while its gamma is fixed.
TEST_F(PhaseHead, MagneticPhaseWithAHexagonalCellAndFixedGamma) {
    const std::string cell = "   5.035000   5.035000   13.747000  90.000000  90.000000  120.000000\n"
                             "   21.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    const std::pair<const char*, int> cases[] = {{"    0.00000", 10}, {"    1.00000", 1}};
    for (const auto& [gamma_code, laue] : cases) {
        SCOPED_TRACE(gamma_code);
        const std::string text = contents("phase_several.pcr");
        const auto at = text.rfind(cell);
        ASSERT_NE(at, std::string::npos);
        std::string edited = text;
        edited.replace(at + cell.size() - 11, 11, gamma_code);
        put("hexagonal.pcr", edited);
        ASSERT_TRUE(Load_Control_File("hexagonal")) << Error_Text();
        ASSERT_EQ(Phase_Records[2].Jbt, -1);
        EXPECT_EQ(Phase_Records[2].Laue, laue);
    }
}

}  // namespace
}  // namespace pardit::testing
