// Listings of the current data run end to end: the atom list with its multiplicities and
// occupancies, the Cartesian coordinate file, the anode table, the modulation vector, Z,
// the space group and the refusals of WRITE_ keywords whose data are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/atomic_geometry/tavrex_listings.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// The three atoms cover three cases in P m m m: O1 on a special position with full occupancy, C1
// on a general position, and O1234 on a special position with occupancy 0.7 and a label longer
// than four characters. With M = 8 the listed Occ is 1 / 8 * 1.0 = 0.125 for O1 and 1 / 8 * 0.7 =
// 0.0875 for O1234.
const char* const structure =
    "TITL listing test\nCELL 5 6 7 90 90 90\nSPGR P m m m\n"
    "ATOM O1 O 0 0 0 0.5 1.0\nATOM C1 C 0.1 0.2 0.3 1.0 1.0\nATOM O1234 O 0.5 0 0 1.0 0.7\n";

TEST(TavrexListings, AtomListGivesSiteOccupanciesAndAngstromCoordinates) {
    auto r = run_keywords(std::string(structure) + "LST_ATOMS IN_A\n");
    int header = find_line(r.log, "         NAME     LABEL          x         y         z       Beq       Occ    Occ(%)   "
                                  "Mult         x(A)      y(A)      z(A)");
    // The rows are addressed relative to the header, so the test has to stop here when the header
    // is missing. One line stands between the header and the first atom.
    ASSERT_GE(header, 0);
    // Occ is the given occupancy in the multiplicity convention (m / M of it, M = 8 in P m m m);
    // the given occupancy shows under Occ(%).
    EXPECT_EQ(r.log[header + 2], "     1   O1       O        0.00000   0.00000   0.00000   0.50000   0.12500   1.00000"
                                 "      1      0.00000   0.00000   0.00000");
    // On the general position m equals M, so Occ and Occ(%) agree. The Angstrom columns are the
    // fractions times the cell edges: 0.1 * 5 = 0.5, 0.2 * 6 = 1.2, 0.3 * 7 = 2.1.
    EXPECT_EQ(r.log[header + 3], "     2   C1       C        0.10000   0.20000   0.30000   1.00000   1.00000   1.00000"
                                 "      8      0.50000   1.20000   2.10000");
    // Labels are cut to four characters.
    EXPECT_EQ(r.log[header + 4], "     3   O123     O        0.50000   0.00000   0.00000   1.00000   0.08750   0.70000"
                                 "      1      2.50000   0.00000   0.00000");
}

TEST(TavrexListings, CartesianListWritesTheCoordinateFileOfItsFrame) {
    std::remove("tavrex_cart_A.xyz");
    // CART without a suffix selects the frame with x along a, the same one that gives the file its
    // _A ending; CART_C selects the other frame and file.
    auto r = run_keywords(std::string(structure) + "LST_ATOMS CART\nLST_ATOMS CART_C\n");
    EXPECT_GE(find_line(r.log, " Cartesian frame type : x // a"), 0);
    EXPECT_GE(find_line(r.log, "   > tavrex_cart_A.xyz file has been created."), 0);
    EXPECT_GE(find_line(r.log, " Cartesian frame type : x // c"), 0);
    auto xyz = odx_test::file_lines("tavrex_cart_C.xyz");
    // Five lines are the atom count, the title and three atoms, which puts C1, the second atom, at
    // index 3.
    ASSERT_EQ(xyz.size(), 5u);
    EXPECT_EQ(xyz[0], "     3");
    // The title was typed in small letters and comes out in capitals.
    EXPECT_EQ(xyz[1].substr(0, 13), "LISTING TEST ");
    EXPECT_EQ(xyz[3], "C       0.500000    1.200000    2.100000");
    EXPECT_GE(find_line(r.log, "     2   C1       C         0.500000    1.200000    2.100000"), 0);
}

TEST(TavrexListings, WriteKeywordsListOrRefuseMissingData) {
    // The first five keywords run before their data exist and must be refused; the later ones
    // repeat three of these requests once QVEC, ZUNIT and SPGR have been given.
    auto r = run_keywords("WRITE_QVEC\nWRITE_Z\nWRITE_SG\nWRITE_WAVE\nLST_ATOMS\nQVEC 0.5 0 0.25\nWRITE_QVEC\nZUNIT 4\n"
                          "WRITE_Z\nSPGR P m m m\nWRITE_SG\nX_WAVE MO cu\n");
    // WRITE_Z is refused under the name WRITE_ZUNIT, and LST_ATOMS has a message of its own form.
    for (const char* refusal :
         {"  QVEC has to be known for WRITE_QVEC keyword", "  ZUNIT has to be known for WRITE_ZUNIT keyword",
          "  SPGR keyword is mandatory for WRITE_SG keyword", "  Wave has to be known for WRITE_WAVE keyword",
          " > No input atoms !"})
        EXPECT_GE(find_line(r.log, refusal), 0) << refusal;
    EXPECT_GE(find_line(r.log, "  > Modulation wave vector Qvec =   0.50  0.00  0.25"), 0);
    EXPECT_GE(find_line(r.log, "  > Z unit number of molecular unit) =   4"), 0);
    EXPECT_GE(find_line(r.log, "   .  Number of space group:  47"), 0);
    EXPECT_GE(find_line(r.log, "   .   General multiplicity:   8"), 0);
    // X_WAVE with symbols lists those anodes only, in the table's order.
    int table = find_line(r.log, "             Ka1         Ka2        <Ka>       <Kb1>");
    ASSERT_GE(table, 0);
    // The symbols are accepted in capitals or small letters. Cu directly under Mo shows that no
    // unrequested anode is listed between them.
    EXPECT_EQ(r.log[table + 2], "  Mo     0.70932     0.71361     0.71075     0.63230");
    EXPECT_EQ(r.log[table + 3], "  Cu     1.54060     1.54440     1.54187     1.39220");
}

TEST(TavrexListings, BeamListingFollowsTheBeamKind) {
    // No BEAM keyword precedes the first WRITE_BEAM, so that listing shows the default, X-rays.
    auto r = run_keywords("WAVE 1.0\nWRITE_BEAM\nBEAM NEUTRONS\nWRITE_BEAM\n");
    EXPECT_GE(find_line(r.log, "          . X-rays energy       [12.398/lambda]     :   12.39800 KeV"), 0);
    EXPECT_GE(find_line(r.log, " > Incident radiation beam : neutrons"), 0);
    // At a wavelength of 1.0 the neutron energy is 9.045 squared, 81.812 meV, and the X-ray energy
    // above is the constant 12.398 itself.
    EXPECT_GE(find_line(r.log, "          . neutron energy      [(9.045/lambda)**2] :   81.81203 meV"), 0);
}

TEST(TavrexListings, SupercellListingAndTwoThetaShift) {
    // The first WRITE_SUPERCELL comes before any supercell and is there for its refusal. The three
    // SHIFT_2TH lines give one value, none, and one value followed by a word that is no number.
    auto r = run_keywords("WRITE_SUPERCELL\nCELL 5 5 5 90 90 90\nSUPERCELL 2 2 1\nSHIFT_2TH 0.02\nSHIFT_2TH\n"
                          "SHIFT_2TH 0.1 x\n");
    EXPECT_GE(find_line(r.log, "  SUPERCELL has to be known for WRITE_SUPERCELL keyword"), 0);
    // The cell volume 5 * 5 * 5 = 125 is multiplied by 2 * 2 * 1, which gives 500.
    EXPECT_GE(find_line(r.log, "      Volume =       500.00000 A3"), 0);
    int shift = find_line(r.log, "  > Shift 2theta (deg):   0.02000");
    ASSERT_GE(shift, 0);
    // With a single argument the cosTheta and sinTheta shifts are listed as zero.
    EXPECT_EQ(r.log[shift + 1], "     . cosTheta shift :   0.00000");
    EXPECT_EQ(r.log[shift + 2], "     . sinTheta shift :   0.00000");
    EXPECT_GE(find_line(r.log, "  Warning: Argument(s) is(are) mandatory for SHIFT_2TH keyword ..."), 0);
    EXPECT_GE(find_line(r.log, " >> Error reading file at line: SHIFT_2TH !"), 0);  // the screen line, 3 blanks
}

// WRITE_CHEM lists the molecular features in every case, also when identification found
// no formula to show.
TEST(TavrexListings, WriteChemListsEvenWithoutAFormula) {
    // Here the routines are called inside the test process instead of through the built program,
    // so the defaults have to be set first and the formula emptied by hand.
    tavrex::init_program_defaults();
    tavrex::chemical_content.molecular_formula.clear();
    testing::internal::CaptureStdout();
    // Identification comes before the run, as for a typed keyword; the second argument says that
    // no arguments follow.
    tavrex::identify_listing_keyword("WRITE_CHEM", 0);
    tavrex::run_listing_keyword("WRITE_CHEM");
    // Output still held in the channels has to reach stdout before the capture ends, or it would
    // be missing from the text searched below.
    rt::flush_all();
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find("  Chemical formula not known !"), std::string::npos);
    EXPECT_NE(screen.find("  >> Molecular features:"), std::string::npos);
}

}  // namespace
