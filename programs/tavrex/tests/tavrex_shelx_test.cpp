// The SHELX instruction-file reader of the built calculator.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "runtime/channels.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string data = std::string(TEST_DATA_DIR) + "/readers/";

TEST(ShelxFile, StructureFromAnInsFile) {
    write_file("fe2o3.ins", odx_test::file_text(data + "fe2o3.ins"));
    auto r = run_keywords("READ_INS fe2o3.ins\nSITE_INFO FE1\n");
    EXPECT_GE(find_line(r.log, "  . TITL: fe2o3 in R -3 c"), 0);
    EXPECT_GE(find_line(r.log, "  . CELL:     5.0355    5.0355   13.7471   90.0000   90.0000  120.0000"), 0);
    EXPECT_GE(find_line(r.log, "  . WAVE:    0.71073"), 0);
    EXPECT_GE(find_line(r.log, "  . Z:      6"), 0);
    // LATT 3: the inversion and the two rhombohedral translations are added to the five cards.
    EXPECT_GE(find_line(r.log, "  . LATT:  3 (centric / Rhomb. Hex)"), 0);
    EXPECT_GE(find_line(r.log, " . Number of symmetry operations:            8"), 0);
    EXPECT_GE(find_line(r.log, "     #  8: x+1/3       y+2/3       z+2/3"), 0);
    EXPECT_GE(find_line(r.log, "     >> SPACE GROUP : R -3 c"), 0);
    EXPECT_GE(find_line(r.log, "  . SFAC:   FE  O"), 0);
    EXPECT_GE(find_line(r.log, "  . UNIT:   12.0  18.0"), 0);
    // Fe on the threefold axis: site multiplicity 12, site fraction 1/3 (0.33333), chemical occupancy 1.
    EXPECT_GE(find_prefix(r.log, "    1 FE1  Fe     0.00000   0.00000   0.35530   0.33333   0.00500  12   0.99999"), 0);
    EXPECT_GE(find_line(r.log, "     . site multiplicity:    12"), 0);
    // The Q peak after END is not an atom.
    EXPECT_LT(find_prefix(r.log, "    3 "), 0);
}

TEST(ShelxFile, CellOnlyAndRefusals) {
    write_file("fe2o3.ins", odx_test::file_text(data + "fe2o3.ins"));
    auto c = run_keywords("CELL fe2o3.ins\n");
    EXPECT_GE(find_line(c.log, "  > CELL PARAMETERS:      5.03550     5.03550    13.74710    90.00000    90.00000   120.00000"),
              0);
    EXPECT_LT(find_prefix(c.log, "  . LATT:"), 0);
    write_file("no_sfac.ins", odx_test::file_text(data + "no_sfac.ins"));
    auto s = run_keywords("READ_INS no_sfac.ins\n");
    EXPECT_GE(find_line(s.log, "  . LATT: -2 (acentric / I centred)"), 0);
    EXPECT_GE(find_line(s.log, "  SFAC/UNIT is missing in the .INS file !"), 0);
    write_file("data.hkl", "   1   0   0  10.0   1.0\n");
    auto h = run_keywords("READ_INS data.hkl\n");
    EXPECT_GE(find_line(h.log, "  !! .hkl file is not comptabible with READ_INS keyword !!"), 0);
    auto m = run_keywords("READ_INS nothing.ins\n");
    EXPECT_GE(find_line(m.log, " >>> nothing.ins does not exist !"), 0);
    write_file("empty.ins", "");
    auto e = run_keywords("READ_INS empty.ins\n");
    EXPECT_GE(find_line(e.log, " > No lines can be read. Program will be stopped"), 0);
    EXPECT_LT(find_prefix(e.log, " >>> empty.ins"), 0);  // the stop line alone
    EXPECT_NE(e.status, 0);
}

// A fourfold screw of a third and a twofold of a quarter along c close on no tabulated group.
const char* const odd_operators_ins =
    "TITL odd operators\nCELL 0.71073 5 5 7 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\nLATT -1\n"
    "SYMM -X+1/2,-Y+1/2,Z+1/4\nSYMM -Y,X,Z+1/3\nSFAC C O\nUNIT 8 8\nFVAR 1.0\n"
    "C1   1   0.1 0.2 0.3 11.0 0.05\nO1   2   0.3 0.1 0.2 11.0 0.05\nEND\n";

// Such operators leave the group unknown: the record keeps the group they generate, so a
// derived instruction file keeps their SYMM cards, and what needs a known group refuses.
TEST(ShelxFile, OperatorsOfNoKnownGroupLeaveTheGroupUnknownWithItsOperators) {
    write_file("odd.ins", odd_operators_ins);
    std::filesystem::remove("tavrex.ins");
    auto r = run_keywords("READ_INS odd.ins\nCREATE_INS\nCONN C1\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "     >> Unknown space group !!"), 0);
    EXPECT_LT(find_prefix(r.log, "     >> SPACE GROUP :"), 0);
    EXPECT_LT(find_line(r.log, " >>> Erroneous space group !!!"), 0);
    EXPECT_GE(find_line(r.log, " SPGR keyword is mandatory for connectivity calculations"), 0);
    auto ins = odx_test::file_lines("tavrex.ins");
    EXPECT_GE(find_prefix(ins, "SYMM -x+1/2,-y+1/2,z+1/4"), 0);
    EXPECT_GE(find_prefix(ins, "SYMM -y,x,z+1/3"), 0);
    EXPECT_LT(find_prefix(ins, "LATT"), 0);
}

// A file without SFAC card gives no species: the input file of a structure-solution program
// still asks for the cell content.
TEST(ShelxFile, AFileWithoutSpeciesLeavesTheContentMissing) {
    write_file("no_sfac.ins", odx_test::file_text(data + "no_sfac.ins"));
    write_file("x.hkl", "   1   0   0  10.0   1.0\n");
    std::filesystem::remove("tavrex_SIR97.in");
    auto r = run_keywords("FILE x.hkl\nREAD_INS no_sfac.ins\nSIR\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "  SFAC/UNIT is missing in the .INS file !"), 0);
    EXPECT_GE(find_prefix(r.log, "  >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory"), 0);
    EXPECT_FALSE(std::filesystem::exists("tavrex_SIR97.in"));
}

// The species of the SFAC and UNIT cards serve the chemistry keywords that follow.
// A READ_INS of a missing file blanks the stored name: a later writer does not take the
// file of an earlier line as its input.
TEST(ShelxFile, AMissingFileLeavesNoNameOfAnEarlierOne) {
    write_file("fe2o3.ins", odx_test::file_text(data + "fe2o3.ins"));
    std::filesystem::remove("fe2o3_INS.PCR");
    std::filesystem::remove("tavrex.pcr");
    run_keywords("READ_INS fe2o3.ins\nCREATE_PCR\n");
    EXPECT_TRUE(std::filesystem::exists("fe2o3_INS.PCR"));
    std::filesystem::remove("fe2o3_INS.PCR");
    auto r = run_keywords("READ_INS fe2o3.ins\nREAD_INS nothing.ins\nCREATE_PCR\n");
    EXPECT_GE(find_line(r.log, " >>> nothing.ins does not exist !"), 0);
    EXPECT_FALSE(std::filesystem::exists("fe2o3_INS.PCR"));
    EXPECT_TRUE(std::filesystem::exists("tavrex.pcr"));
}

TEST(ShelxFile, ContentOfTheFileServesTheChemistryKeywords) {
    write_file("fe2o3.ins", odx_test::file_text(data + "fe2o3.ins"));
    auto r = run_keywords("READ_INS fe2o3.ins\nMU\n");
    EXPECT_EQ(r.status, 0);
    int mo = find_line(r.log, "      ----  Wavelength Ka_Mo =    0.70932 A");
    ASSERT_GE(mo, 0);
    EXPECT_GE(find_prefix(r.log, "   > mu:", mo), 0);
}

// The reader itself makes the cell content, Z and the crystal size of the file known.
TEST(ShelxFile, ContentZAndSizeOfTheFileAreKnown) {
    write_file("fe2o3.ins", odx_test::file_text(data + "fe2o3.ins"));
    auto r = run_keywords("READ_INS fe2o3.ins\nWRITE_ZUNIT\n");
    EXPECT_GE(find_line(r.log, "   >> Molecular formula:  Fe2 O3"), 0);
    EXPECT_GE(find_line(r.log, "    >> Density (g/cm3)                      =     5.271"), 0);
    EXPECT_GE(find_line(r.log, "            > Crystal size (mm)   :   0.100  0.150  0.200"), 0);
    EXPECT_GE(find_line(r.log, "  > Z unit number of molecular unit) =   6"), 0);
    // The cell alone, from a CELL keyword naming the file, brings its Z too.
    auto c = run_keywords("CELL fe2o3.ins\nWRITE_ZUNIT\n");
    EXPECT_GE(find_line(c.log, "  > Z unit number of molecular unit) =   6"), 0);
    EXPECT_LT(find_line(c.log, "   >> Molecular formula:  Fe2 O3"), 0);
}

}  // namespace

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace {

TEST(ShelxFileNoOut, RepeatedLabelsMadeUniqueAndNothingListed) {
    tavrex::init_program_defaults();
    tavrex::open_log(false);
    tavrex::read_INS_input_file(data + "three_c1.ins", "NO_OUT");
    rt::close(tavrex::log_unit);
    const auto& a = tavrex::shelx_state.atoms.Atoms;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].Label, "C10");
    EXPECT_EQ(a[1].Label, "C11");
    EXPECT_EQ(a[2].Label, "O1");
    EXPECT_EQ(a[3].Label, "C12");
    // The listing state keeps the labels as read.
    EXPECT_EQ(tavrex::atom_list_state.atoms[1].label, "C1");
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_LT(find_prefix(log, "    . TITL:"), 0);
}

// Without listing only the file's own listing is held off: the chemistry of the SFAC/UNIT
// content still writes its lines when details are shown.
TEST(ShelxFileNoOut, ChemistryLinesStillWritten) {
    tavrex::init_program_defaults();
    tavrex::open_log(false);
    tavrex::screen_output = true;
    tavrex::details_on_screen = true;
    tavrex::read_INS_input_file(data + "three_c1.ins", "NO_OUT");
    rt::close(tavrex::log_unit);
    EXPECT_TRUE(tavrex::details_on_screen);
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_prefix(log, "            Molecular features"), 0);
    EXPECT_LT(find_prefix(log, "    . TITL:"), 0);
    EXPECT_LT(find_prefix(log, "    . CELL:"), 0);
}

// The kept atom list is that of the last read: a listing read frees it and a file without
// atoms leaves it empty, while a file without SFAC card ends before the atoms.
TEST(ShelxFileNoOut, TheKeptAtomListIsThatOfTheLastRead) {
    write_file("no_atoms.ins", "TITL none\nCELL 1.54056 5 6 7 90 90 90\nSFAC C\nUNIT 4\nFVAR 1.0\nEND\n");
    struct Case {
        const char* second;
        const char* mode;
        std::size_t atoms_left;
    } cases[] = {
        {"fe2o3.ins", "ALL", 0},
        {"no_atoms.ins", "NO_OUT", 0},
        {"no_sfac.ins", "NO_OUT", 4},
    };
    for (const auto& c : cases) {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
        tavrex::read_INS_input_file(data + "three_c1.ins", "NO_OUT");
        ASSERT_EQ(tavrex::shelx_state.atoms.Atoms.size(), 4u);
        const std::string second = std::string(c.second) == "no_atoms.ins" ? c.second : data + c.second;
        tavrex::read_INS_input_file(second, c.mode);
        rt::close(tavrex::log_unit);
        EXPECT_EQ(tavrex::shelx_state.atoms.Atoms.size(), c.atoms_left) << c.second;
    }
}

}  // namespace
