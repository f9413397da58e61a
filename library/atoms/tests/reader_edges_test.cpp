// Edges of the structure readers that real files reach: uncertainties in units of the last
// digit, numbers without leading or trailing digits, symbols that cannot be built giving way
// to the Hall symbol, operators in every written form, SHELX instruction lines among atoms.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "atoms/cif_items.h"
#include "atoms/structure_input.h"
#include "cell/cell_type.h"
#include "spacegroups/symmetry_operators.h"
#include "structure_test_support.h"

namespace odx {
namespace {

using test_support::from_lines;
using test_support::Lines;
using test_support::Structure;

Lines cif(const Lines& symmetry, const Lines& atoms) {
    Lines l = {"data_x", "_cell_length_a 5.4310(2)", "_cell_length_b 12(2)", "_cell_length_c 7.",
               "_cell_angle_alpha 90.(0)", "_cell_angle_beta 101.2(12)", "_cell_angle_gamma 90"};
    l.insert(l.end(), symmetry.begin(), symmetry.end());
    l.insert(l.end(), atoms.begin(), atoms.end());
    return l;
}

// One row supplies a value for each of the seven columns, and values belong to columns by position
// only, so the header and the row must be changed together. The row mixes a charged type symbol,
// numbers without a leading or trailing digit, bracketed uncertainties and a lone point.
const Lines one_atom = {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                        "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy",
                        "_atom_site_B_iso_or_equiv", "Fe1 Fe3+ .25 1. 0.1(12) . 0.5(1)"};

TEST(ReaderEdges, CifUncertaintiesCountInUnitsOfTheLastDigit) {
    Structure s = from_lines(cif({"_symmetry_space_group_name_H-M 'P 1'"}, one_atom), "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(s.cell.lengths[0], 5.431f);
    EXPECT_NEAR(s.cell.lengths_sigma[0], 0.0002f, 1e-9f);
    EXPECT_FLOAT_EQ(s.cell.lengths[1], 12.0f);
    EXPECT_NEAR(s.cell.lengths_sigma[1], 2.0f, 1e-7f);
    // A point with no digit after it still ends a whole number: 7. reads as 7, and 90.(0) reads as
    // 90 with an uncertainty of 0.
    EXPECT_FLOAT_EQ(s.cell.lengths[2], 7.0f);
    EXPECT_FLOAT_EQ(s.cell.angles[0], 90.0f);
    EXPECT_FLOAT_EQ(s.cell.angles_sigma[0], 0.0f);
    EXPECT_NEAR(s.cell.angles_sigma[1], 1.2f, 1e-6f);
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    // P 1 has a single general position and the atom has multiplicity 1, so the stored occupancy,
    // a share of the general position, equals the site occupancy in this test. In a group of
    // higher order the two differ for an atom on a special position.
    const Atom_Type& a = s.atoms.Atoms[0];
    EXPECT_FLOAT_EQ(a.Coords[0], 0.25f);
    EXPECT_FLOAT_EQ(a.Coords[1], 1.0f);
    EXPECT_FLOAT_EQ(a.Coords[2], 0.1f);
    EXPECT_NEAR(a.Coords_Sigma[2], 1.2f, 1e-6f);
    // "." is no number: the occupancy is taken as a full site.
    EXPECT_FLOAT_EQ(a.Occ, 1.0f);
    EXPECT_FLOAT_EQ(a.Biso, 0.5f);
    EXPECT_NEAR(a.Biso_Sigma, 0.1f, 1e-7f);
    // The charge stays in the scattering symbol, while the chemical symbol holds the bare element.
    EXPECT_EQ(a.Scatt_Symbol, "Fe3+");
    EXPECT_EQ(a.Chem_Symbol, "Fe");
}

// Each case pairs a Hermann-Mauguin text that yields no group with a Hall symbol that does. The
// number and the multiplicity are checked together because the number alone does not show how many
// operations were built: 167 on hexagonal axes has 12 operations times 3 for the R lattice, hence
// 36.
TEST(ReaderEdges, CifSymbolThatCannotBeBuiltGivesWayToTheHallSymbol) {
    struct Case {
        Lines symmetry;
        int number;
        int multip;
    } cases[] = {
        // The H-M text carries words the constructor does not know: the Hall symbol decides.
        {{"_space_group_name_H-M_alt 'P 4/n m m (origin choice 2)'", "_space_group_name_Hall '-P 4a 2a'"}, 129, 16},
        {{"_symmetry_space_group_name_H-M 'P 4/n m m (origin choice 2)'", "_symmetry_space_group_name_Hall -P 4a 2a"},
         129, 16},
        // An unquoted symbol gives way to a quoted Hall symbol.
        {{"_symmetry_space_group_name_H-M P 21/c   # monoclinic", "_symmetry_space_group_name_Hall '-P 2ybc'"}, 14, 4},
        {{"_symmetry_space_group_name_H-M '?'", "_space_group_name_Hall '-R 3 2\"c'"}, 167, 36},
    };
    for (const Case& c : cases) {
        // The cell from cif() has a = 5.431, b = 12 and beta = 101.2, which fits neither a
        // tetragonal nor a trigonal lattice. No error is expected all the same, so these cases
        // also hold the reader to settling the group without comparing it with the cell.
        Structure s = from_lines(cif(c.symmetry, one_atom), "cif");
        // The last symmetry line is the Hall symbol in each case, so it serves as the label of a
        // failure. EXPECT rather than ASSERT lets the remaining cases run.
        EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " / " << c.symmetry.back();
        EXPECT_EQ(s.spg.NumSpg, c.number) << c.symmetry.back();
        EXPECT_EQ(s.spg.Multip, c.multip) << c.symmetry.back();
    }
}

TEST(ReaderEdges, OperatorsThatDisagreeWithTheSymbolDecide) {
    // P 4/n m m written without its origin choice (read as origin choice 2), with the
    // operators of origin choice 1: 0,1/2,z is a site of multiplicity 2 there, 8 in choice 2.
    const Lines origin1 = {"loop_", "_space_group_symop_operation_xyz", "'x, y, z'", "'-y+1/2, x+1/2, z'",
                           "'x+1/2, -y+1/2, -z'", "'-x, -y, z'", "'y, x, -z'", "'-y, -x, -z'",
                           "'y+1/2, -x+1/2, z'", "'-x+1/2, y+1/2, -z'", "'-x+1/2, -y+1/2, -z'"};
    // The atom has no type symbol, occupancy or displacement column; only its label and
    // coordinates are given. Both structures of this test use the row.
    const Lines site = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                        "_atom_site_fract_z", "Cu1 0 0.5 0.3"};
    Lines symmetry = {"_space_group_name_H-M_alt 'P 4/n m m'"};
    symmetry.insert(symmetry.end(), origin1.begin(), origin1.end());
    Structure s = from_lines(cif(symmetry, site), "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 129);
    // Nine operators are written, eight rotations and one inversion through 1/4,1/4,0. Their
    // products make up the 16 of the full group, so the count shows that the list was completed
    // and not just taken over.
    EXPECT_EQ(s.spg.Multip, 16);
    // The number 129 and the order 16 are the same for both origin choices, so this is the check
    // that tells them apart. The fourfold operator -y+1/2, x+1/2, z maps 0,1/2,0.3 onto itself and
    // the inversion takes it to 1/2,0,-0.3, which leaves two atoms in the cell.
    EXPECT_EQ(s.atoms.Atoms[0].Mult, 2);
    // Operators that only leave out the centring of the named group keep the symbol.
    const Lines half = {"_symmetry_space_group_name_H-M 'C 1 2/c 1'", "loop_", "_symmetry_equiv_pos_as_xyz",
                        "'x, y, z'", "'-x, y, 1/2-z'", "'-x, -y, -z'", "'x, -y, 1/2+z'"};
    Structure c = from_lines(cif(half, site), "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(c.spg.NumSpg, 15);
    // The four written operators times the two points of the C lattice give 8. Taken literally,
    // the list would make a primitive group of order 4.
    EXPECT_EQ(c.spg.Multip, 8);
    EXPECT_EQ(c.spg.SPG_lat, "C");
}

// No group name is given, so number and multiplicity must come from the operators alone. The forms
// differ in case, spaces, explicit plus signs, fractions or decimals, and in whether the
// translation stands before or after the axis letter.
TEST(ReaderEdges, OperatorsInEveryWrittenForm) {
    // The row with decimals shifts x as well, which is the n-glide setting of the group where the
    // others have a c glide. Both settings carry number 14, so one expected value serves all rows.
    const char* forms[][4] = {{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"},
                              {"X,Y,Z", "-X,Y+1/2,-Z+1/2", "-X,-Y,-Z", "X,1/2-Y,1/2+Z"},
                              {"x, y, z", "-x, y+1/2, -z+1/2", "-x, -y, -z", "x, -y+1/2, z+1/2"},
                              {"+x,+y,+z", "-x,+y+1/2,-z+1/2", "-x,-y,-z", "+x,-y+1/2,+z+1/2"},
                              {"X,Y,Z", "0.5-X,0.5+Y,0.5-Z", "-X,-Y,-Z", "0.5+X,0.5-Y,0.5+Z"},
                              {"x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z", "x,1/2-y,1/2+z"}};
    for (const auto& f : forms) {
        Lines symmetry = {"loop_", "_symmetry_equiv_pos_as_xyz"};
        // The quotes keep an operator such as x, y, z together as one value. Without them the
        // spaces would split it into three values of a loop that has a single column.
        for (const char* op : f) symmetry.push_back(std::string("'") + op + "'");
        Structure s = from_lines(cif(symmetry, one_atom), "cif");
        EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " / " << f[1];
        EXPECT_EQ(s.spg.NumSpg, 14) << f[1];
        EXPECT_EQ(s.spg.Multip, 4) << f[1];
        // The same texts as SHELX SYMM lines (the identity is implied there).
        Lines res = {"TITL x", "CELL 0.71073 5 6 7 90 100 90", "LATT 1"};
        // One SYMM line is enough for all four operations: the positive LATT 1 means a primitive
        // lattice with an inversion centre, which supplies -x,-y,-z, and its product with the
        // screw axis is the glide plane.
        res.push_back(std::string("SYMM ") + f[1]);
        res.insert(res.end(), {"SFAC C", "UNIT 4", "C1 1 0.1 0.2 0.3 11.0 0.05", "END"});
        Structure r = from_lines(res, "shx");
        EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " / " << f[1];
        EXPECT_EQ(r.spg.NumSpg, 14) << f[1];
    }
}

// Several of these instructions have the very shape of an atom line, a word, an element number and
// coordinates. MOVE 1 1 1 1 could pass for an atom of element 1 at 1,1,1, so the word itself has
// to rule the line out.
TEST(ReaderEdges, ShelxInstructionLinesAreNotAtoms) {
    // No FVAR line: the atoms are read from the SFAC line on; restraints, AFIX, PART and
    // the like with numeric-looking words never become atoms.
    const Lines res = {"TITL no fvar",       "CELL 0.71073 5 6 7 90 90 90", "ZERR 4 0.001 0.001 0.001 0 0 0",
                       "LATT -1",            "SFAC C O",                    "UNIT 4 4",
                       "L.S. 10",            "PLAN 20",                     "WGHT 0.1 0.2",
                       "EXTI 0.001",         "DFIX 1.5 0.02 C1 O1",          "AFIX 137",
                       "PART 1 21.0",        "MOVE 1 1 1 1",                "GRID 1 1 1 2 2 2",
                       "FRAG 1 5 5 5 90 90 90", "DEFS 1.02 0.1 0.01 0.04 1",  "TWIN 1 0 0 0 1 0 0 0 -1",
                       "C1 1 0.1 0.2 0.3 11.0 0.05", "PART 0",
                       "AFIX 0",             "O1 2 0.2 0.3 0.4 11.0 0.04",  "HKLF 4",
                       "END",                "Q1 1 0.5 0.5 0.5 11.0 0.05 1.2"};
    Structure s = from_lines(res, "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // Q1 has a complete atom line but stands after HKLF and END, where reading has stopped.
    // Counting it would give 3.
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_EQ(s.atoms.Atoms[0].Label, "C1");
    // The element comes from the number 2 on the atom line, which picks the second entry of SFAC C
    // O.
    EXPECT_EQ(s.atoms.Atoms[1].Chem_Symbol, "O");
    // The factor is 8 pi squared, which turns U into B: 0.04 x 78.95683 is about 3.158.
    EXPECT_NEAR(s.atoms.Atoms[1].Biso, 0.04f * 78.95683f, 1e-5f);
}

TEST(ReaderEdges, KeywordAnisotropicKindsEndAsBetas) {
    // U, B and beta forms of one tensor give the same betas.
    const float u = 0.01f;
    const float b = u * 78.95683f;
    // For a cell with right angles beta11 is 2 pi^2 U11 a*^2. With a = 5, a*^2 is 1/25, so U =
    // 0.01 gives about 0.0079. All three diagonal terms agree because the axes are equal.
    const float beta = 2.0f * 9.8696044f * u / 25.0f;
    const std::string lines[] = {"u_ij " + std::to_string(u) + " " + std::to_string(u) + " " + std::to_string(u) + " 0 0 0",
                                 "B_IJ " + std::to_string(b) + " " + std::to_string(b) + " " + std::to_string(b) + " 0 0 0",
                                 "beta " + std::to_string(beta) + " " + std::to_string(beta) + " " + std::to_string(beta) + " 0 0 0"};
    for (const std::string& aniso : lines) {
        // A null mode selects the keyword format. The displacement line has no label of its own
        // and belongs to the atom line before it.
        Structure s = from_lines({"Unit cell 5 5 5 90 90 90", "spgr P 1", "atom C1 C 0.1 0.2 0.3", aniso}, nullptr);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        EXPECT_EQ(s.atoms.Atoms[0].Aniso_Kind, "beta") << aniso;
        EXPECT_EQ(s.atoms.Atoms[0].Thermal_Kind, "aniso") << aniso;
        // std::to_string writes six decimals, so beta goes into the text as 0.007896 and may be
        // off by 5e-7. The tolerance has to stay above that rounding.
        EXPECT_NEAR(s.atoms.Atoms[0].U[0], beta, 2e-6f) << aniso;
    }
}

// Each cell goes through the keyword, CIF and SHELX readers in turn. Three of them hold a value
// that is impossible by itself. With 130, 130, 130 each angle is in range, but the sum of 390
// exceeds 360 and 1 - 3cos^2 + 2cos^3 is about -0.77, so the squared volume would be negative.
TEST(ReaderEdges, CellsThatHoldNoCrystalAreRejected) {
    const char* cells[][6] = {{"-5", "5", "5", "90", "90", "90"},
                              {"5", "5", "5", "90", "200", "90"},
                              {"5", "5", "5", "130", "130", "130"},
                              {"5", "5", "5", "90", "180", "90"}};
    for (const auto& c : cells) {
        const std::string six = std::string(c[0]) + " " + c[1] + " " + c[2] + " " + c[3] + " " + c[4] + " " + c[5];
        SCOPED_TRACE(six);
        from_lines({"title", "cell " + six, "spgr P 1", "atom C1 C 0 0 0"}, nullptr);
        EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
        EXPECT_EQ(File_Input_Error_Line, 2);
        const char* names[] = {"_cell_length_a ", "_cell_length_b ", "_cell_length_c ",
                               "_cell_angle_alpha ", "_cell_angle_beta ", "_cell_angle_gamma "};
        Lines l = {"data_x"};
        for (int k = 0; k < 6; ++k) l.push_back(names[k] + std::string(c[k]));
        l.insert(l.end(), {"_symmetry_space_group_name_H-M 'P 1'"});
        l.insert(l.end(), one_atom.begin(), one_atom.end());
        from_lines(l, "cif");
        // A length or angle out of its range is named by itself; a cell whose angles do not
        // close fails as a whole.
        if (std::string(c[3]) == "130") {
            EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
        } else {
            EXPECT_TRUE(File_Input_Error_Flag);
            // Only the start of the message is matched: the offending value is the length a if it
            // has a minus sign, otherwise beta, the fifth entry.
            EXPECT_NE(File_Input_Error_Message.find(" The value " + std::string(c[0][0] == '-' ? c[0] : c[4])),
                      std::string::npos)
                << File_Input_Error_Message;
            EXPECT_EQ(File_Input_Error_Line, c[0][0] == '-' ? 2 : 6);
        }
        from_lines({"TITL x", "CELL 0.71073 " + six, "SFAC C", "C1 1 0.1 0.2 0.3 11.0 0.05", "END"}, "shx");
        EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
    }
}

// A written cell value that does not read, is not finite, or is no length or angle of a
// crystal stops the reading at its own line, by both CIF readers of the cell; "?" and "."
// keep the defaults.
TEST(ReaderEdges, DamagedCifCellValuesNameTheirItemAndLine) {
    // The order matters: an index below 3 is a length and the others are angles. The test uses the
    // index for the default value, the wording of the message and the line number.
    const char* names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    const std::string length = " is no cell length: a positive number is needed";
    const std::string angle = " is no cell angle: a number between 0 and 180 degrees is needed";
    struct Case {
        int item;
        const char* value;
        // The value as the message quotes it: surrounding quotes are gone, and a text of more than
        // 24 characters is cut there and ends in three points, as the 26 letters show. 1e39 is a
        // valid decimal number but lies beyond the range of a float.
        const char* shown;
    } cases[] = {
        {0, "nan", "nan"},     {1, "NaN", "NaN"},    {2, "abc", "abc"},   {0, "0", "0"},
        {1, "0.0(2)", "0.0(2)"}, {2, "-3.5", "-3.5"}, {0, "1e39", "1e39"}, {1, "inf", "inf"},
        {2, "-inf", "-inf"},   {0, "'x'", "x"},      {3, "nan", "nan"},   {4, "0", "0"},
        {5, "180", "180"},     {3, "-90", "-90"},    {4, "190.5(3)", "190.5(3)"}, {5, "ninety", "ninety"},
        {4, "1e39", "1e39"},   {0, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(names[c.item]) + " " + c.value);
        Lines l = {"data_x"};
        // The items other than the one under test get valid values, 5.2 for lengths and 90 for
        // angles, so an error can only stem from that one. Item k lands on line k + 2.
        for (int k = 0; k < 6; ++k) l.push_back(std::string(names[k]) + " " + (k == c.item ? c.value : k < 3 ? "5.2" : "90"));
        l.insert(l.end(), {"_symmetry_space_group_name_H-M 'P 1'"});
        l.insert(l.end(), one_atom.begin(), one_atom.end());
        const std::string message = " The value " + std::string(c.shown) + " of " + names[c.item] + " (line " +
                                    std::to_string(c.item + 2) + ")" + (c.item < 3 ? length : angle);
        from_lines(l, "cif");
        EXPECT_TRUE(File_Input_Error_Flag);
        EXPECT_EQ(File_Input_Error_Message, message);
        EXPECT_EQ(File_Input_Error_Line, c.item + 2);

        // The first reader has left the same flag, message and line behind. Without this reset the
        // checks on Read_CIF_Cell could pass on those leftovers.
        Reset_File_Input_Error();
        std::array<float, 6> cell{}, sigmas{};
        // Lines are counted from 1, and the reader may move this start forward, so it is set anew
        // for each call.
        int first = 1;
        EXPECT_FALSE(Read_CIF_Cell(l, first, static_cast<int>(l.size()), cell, &sigmas));
        EXPECT_TRUE(File_Input_Error_Flag);
        EXPECT_EQ(File_Input_Error_Message, message);
        EXPECT_EQ(File_Input_Error_Line, c.item + 2);
    }

    // The value on the line after its item is named at its own line.
    Reset_File_Input_Error();
    const Lines next = {"data_x", "_cell_length_a", "  nan", "_cell_length_b 5"};
    std::array<float, 6> cell{};
    int first = 1;
    EXPECT_FALSE(Read_CIF_Cell(next, first, 4, cell));
    EXPECT_EQ(File_Input_Error_Line, 3);
    // The damaged length a does not keep the following item from being read, even though the call
    // as a whole returns false.
    EXPECT_FLOAT_EQ(cell[1], 5.0f);

    // Each item is read on its own: a damaged one keeps its default, the items after it are
    // still read and the first damaged one is named.
    struct Damaged {
        Lines lines;
        std::array<float, 6> cell;
        int error_line, n_ini;
    };
    const Damaged damaged[] = {
        {{"data_x", "_cell_length_a abc", "_cell_length_b 6", "_cell_length_c 7", "_cell_angle_alpha 91",
          "_cell_angle_beta 92", "_cell_angle_gamma 93"},
         {1, 6, 7, 91, 92, 93}, 2, 7},
        {{"data_x", "_cell_angle_gamma 120", "_cell_length_a 5", "_cell_length_b -6", "_cell_length_c 7",
          "_cell_angle_alpha 200", "_cell_angle_beta 95"},
         {5, 1, 7, 90, 95, 120}, 4, 2},
        {{"data_x", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "_cell_angle_alpha 90",
          "_cell_angle_beta 90", "_cell_angle_gamma x"},
         {5, 6, 7, 90, 90, 90}, 7, 1},
    };
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.error_line);
        Reset_File_Input_Error();
        std::array<float, 6> sig{};
        first = 1;
        // The array still holds the values of the previous call. The second case enters with b = 6
        // and must leave with 1, so the reader has to put in the defaults itself, 1 for lengths
        // and 90 for angles.
        EXPECT_FALSE(Read_CIF_Cell(d.lines, first, static_cast<int>(d.lines.size()), cell, &sig));
        EXPECT_EQ(cell, d.cell);
        EXPECT_EQ(File_Input_Error_Line, d.error_line);
        EXPECT_EQ(first, d.n_ini);
    }

    // Unknown and inapplicable values keep the defaults and are no error.
    Reset_File_Input_Error();
    const Lines unknown = {"data_x",           "_cell_length_a 5.1(1)", "_cell_length_b 6", "_cell_length_c 7",
                           "_cell_angle_alpha ?", "_cell_angle_beta .",   "_cell_angle_gamma 120"};
    std::array<float, 6> sigmas{};
    first = 1;
    // A question mark or a point counts as absent, not damaged, so the call succeeds. Alpha and
    // beta end as 90 and the start moves to the gamma line.
    EXPECT_TRUE(Read_CIF_Cell(unknown, first, 7, cell, &sigmas));
    EXPECT_FALSE(File_Input_Error_Flag);
    EXPECT_EQ(cell, (std::array<float, 6>{5.1f, 6.0f, 7.0f, 90.0f, 90.0f, 120.0f}));
    EXPECT_FLOAT_EQ(sigmas[0], 0.1f);
    EXPECT_EQ(first, 7);
    Lines with_atoms = unknown;
    with_atoms.push_back("_symmetry_space_group_name_H-M 'P 1'");
    with_atoms.insert(with_atoms.end(), one_atom.begin(), one_atom.end());
    // The same cell lines go through the reader of whole structures, which must also accept the
    // defaults.
    Structure s = from_lines(with_atoms, "cif");
    EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(s.cell.angles[0], 90.0f);
    EXPECT_FLOAT_EQ(s.cell.angles[2], 120.0f);
}

// CIF data names are not case-sensitive: a displacement column headed in small or in
// capital letters is still the displacement of the atoms.
TEST(ReaderEdges, CifDataNamesAreMatchedInAnyCase) {
    const Lines sites = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                         "_atom_site_fract_z"};
    for (const char* tag : {"_atom_site_U_iso_or_equiv", "_atom_site_u_iso_or_equiv", "_ATOM_SITE_U_ISO_OR_EQUIV"}) {
        Lines atoms = sites;
        // The displacement column comes last in the header, so the fifth value of the row below,
        // 0.01, belongs to it.
        atoms.push_back(tag);
        atoms.push_back("O1 0.1 0.2 0.3 0.01");
        Structure s = from_lines(cif({"_symmetry_space_group_name_H-M 'P 1'"}, atoms), "cif");
        ASSERT_FALSE(File_Input_Error_Flag) << tag << ": " << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1) << tag;
        EXPECT_EQ(s.atoms.Atoms[0].Thermal_Kind, "isotr") << tag;
        // U = 0.01 times 8 pi squared gives 0.7895683. A column that went unrecognised would leave
        // no such value.
        EXPECT_NEAR(s.atoms.Atoms[0].Biso, 0.7895683f, 1e-5f) << tag;
    }
    Lines atoms = sites;
    // The second loop is tied to the first by the label O1, so the label must be the same in both
    // rows.
    atoms.insert(atoms.end(), {"O1 0.1 0.2 0.3", "loop_", "_atom_site_aniso_label", "_atom_site_aniso_u_11",
                               "_atom_site_aniso_u_22", "_atom_site_aniso_u_33", "_atom_site_aniso_u_12",
                               "_atom_site_aniso_u_13", "_atom_site_aniso_u_23", "O1 0.01 0.02 0.03 0 0 0"});
    Structure s = from_lines(cif({"_symmetry_space_group_name_H-M 'P 1'"}, atoms), "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    const Atom_Type& a = s.atoms.Atoms[0];
    EXPECT_EQ(a.Thermal_Kind, "aniso");
    EXPECT_EQ(a.Aniso_Kind, "beta");
    // The written U terms are positive, so the betas must be too. A zero would mean that a column
    // in small letters was passed over.
    for (int k = 0; k < 3; ++k) EXPECT_GT(a.U[static_cast<std::size_t>(k)], 0.0f) << k;
}

// Both formats are covered: a null mode reads the lines as a keyword file. The message has to
// match in full, including the leading blank that some of the texts have.
TEST(ReaderEdges, NonNumericFieldsEndInTheErrorStateAtTheirLine) {
    struct Case {
        Lines lines;
        const char* mode;
        const char* message;
        int line;
    } cases[] = {
        // A Biso typed with the letter O.
        {{"cell 5 5 5 90 90 90", "spgr P 1", "atom C1 C 0 0 0 O.5", "atom C2 C 0.5 0 0"}, nullptr,
         "Error reading parameters of atom:C1", 3},
        {{"cell 5 5 x 90 90 90", "spgr P 1", "atom C1 C 0 0 0"}, nullptr, " Bad Cell Parameters...", 1},
        {cif({"_symmetry_space_group_name_H-M 'P 1'"},
             {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
              "C1 0.1 0.2 0.3", "C2 0.1 abc 0.3"}),
         "cif", " Error reading atoms: no number in the atom-site field abc", 15},
        // digits after a letter: a fault inside the number, not a tail to drop
        {cif({"_symmetry_space_group_name_H-M 'P 1'"},
             {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
              "C1 0.1 0.2 0.3", "C2 0.1 0x.20 0.3"}),
         "cif", " Error reading atoms: no number in the atom-site field 0x.20", 15},
    };
    for (const Case& c : cases) {
        from_lines(c.lines, c.mode);
        EXPECT_TRUE(File_Input_Error_Flag) << c.message;
        EXPECT_EQ(File_Input_Error_Message, c.message);
        EXPECT_EQ(File_Input_Error_Line, c.line) << c.message;
    }
    // Unknown values are no fault: "?" coordinates read as zero.
    Structure s = from_lines(cif({"_symmetry_space_group_name_H-M 'P 1'"},
                                 {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                  "_atom_site_fract_z", "C1 ? . 0.3"}),
                             "cif");
    EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.atoms.N_Atoms, 1);
}

// A number with a stray tail is read as far as it is a number, with a warning that names
// the value, its item and its line; a word that holds no number at all stays an error.
TEST(ReaderEdges, CifNumbersWithAStrayTailAreReadWithAWarning) {
    struct Case {
        const char* cell_a;   // _cell_length_a
        const char* atom;     // row: label x y z occupancy
        float a, x, y, z, occ;
        // The full text expected, one line per damaged value in the order of reading, cell before
        // atoms. The number taken is quoted as written, so 5.4310 keeps its zero and -.25e-1 its
        // exponent. A leading plus also draws a warning although its value is read unchanged.
        const char* warning;
    } cases[] = {
        {"5.4310(2)", "C1 0.08* 0.2 0.3 1.0(2", 5.431f, 0.08f, 0.2f, 0.3f, 1.0f,
         " The value 0.08* of _atom_site_fract_x (line 15) is not a well-formed number: 0.08 is taken\n"
         " The value 1.0(2 of _atom_site_occupancy (line 15) is not a well-formed number: 1.0 is taken"},
        {"5.4310(2", "C1 0.1 0.035(4 +0.5 1", 5.431f, 0.1f, 0.035f, 0.5f, 1.0f,
         " The value 5.4310(2 of _cell_length_a (line 2) is not a well-formed number: 5.4310 is taken\n"
         " The value 0.035(4 of _atom_site_fract_y (line 15) is not a well-formed number: 0.035 is taken\n"
         " The value +0.5 of _atom_site_fract_z (line 15) is not a well-formed number: +0.5 is taken"},
        {"5.4e0x", "C1 -.25e-1) 0.2 0.3 1", 5.4f, -0.025f, 0.2f, 0.3f, 1.0f,
         " The value 5.4e0x of _cell_length_a (line 2) is not a well-formed number: 5.4e0 is taken\n"
         " The value -.25e-1) of _atom_site_fract_x (line 15) is not a well-formed number: -.25e-1 is taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atom);
        Lines l = cif({"_symmetry_space_group_name_H-M 'P 1'"},
                      {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                       "_atom_site_occupancy", c.atom});
        l[1] = std::string("_cell_length_a ") + c.cell_a;
        Structure s = from_lines(l, "cif");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        EXPECT_FLOAT_EQ(s.cell.lengths[0], c.a);
        const Atom_Type& a = s.atoms.Atoms[0];
        EXPECT_FLOAT_EQ(a.Coords[0], c.x);
        EXPECT_FLOAT_EQ(a.Coords[1], c.y);
        EXPECT_FLOAT_EQ(a.Coords[2], c.z);
        EXPECT_FLOAT_EQ(a.Occ, c.occ);
        // Comparing the whole text also shows that well-formed values add nothing, such as
        // 5.4310(2) in the first case.
        EXPECT_EQ(File_Input_Warning_Message, c.warning);
    }
    // A damaged anisotropic term too: the same betas as the well-formed term.
    auto aniso = [](const char* u11) {
        return from_lines(cif({"_symmetry_space_group_name_H-M 'P 1'"},
                              {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                               "_atom_site_fract_z", "C1 0.1 0.2 0.3", "loop_", "_atom_site_aniso_label",
                               "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                               "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
                               std::string("C1 ") + u11 + " 0.02 0.03 0 0 0"}),
                          "cif");
    };
    const Structure good = aniso("0.01");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // Only the first term differs from the well-formed run, so any difference between the two
    // structures comes from the stray asterisk.
    const Structure damaged = aniso("0.01*");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(File_Input_Warning_Message,
              " The value 0.01* of _atom_site_aniso_U_11 (line 23) is not a well-formed number: 0.01 is taken");
    ASSERT_EQ(damaged.atoms.N_Atoms, 1);
    EXPECT_EQ(damaged.atoms.Atoms[0].Thermal_Kind, "aniso");
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(damaged.atoms.Atoms[0].U[k], good.atoms.Atoms[0].U[k]) << k;
    // The comparison above would also hold if both structures had lost their terms, so one of them
    // must be shown to be positive.
    EXPECT_GT(damaged.atoms.Atoms[0].U[0], 0.0f);
}

// A control-file phase without its cell or group lines, or with a cell or symbol that does
// not build, is read without a message of its own: what is missing stays as it was, and the
// cell and symmetry modules keep their own failures.
TEST(ReaderEdges, ControlFilePhaseWithoutCellOrGroupIsNoFailure) {
    Lines file;
    {
        std::ifstream in(std::string(TEST_DATA_DIR) + "/catio3.pcr");
        for (std::string l; std::getline(in, l);) file.push_back(l);
    }
    // Replaces the lines that contain the marker in a fresh copy of the file. For the alpha header
    // there are two uses: a text starting with an exclamation mark overwrites the header itself,
    // so no cell is found, and any other text overwrites the line after it, which holds the cell
    // values.
    const auto edited = [&](const char* marker, const char* line) {
        Lines l = file;
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i].find(marker) != std::string::npos) {
                if (std::string(marker) == "alpha" && line[0] != '!') l[i + 1] = line;
                else l[i] = line;
            }
        return l;
    };
    const struct {
        const char* what;
        Lines lines;
        int phase;
        int atoms;       // atoms read
        // Told apart by length a, which is preset to 1. A cell that was read but cannot exist
        // counts as not kept, since its zero length replaces the preset.
        bool cell_kept;  // the cell passed in is left as it was
        bool group;      // a group is built
        bool cell_error;
        bool group_error;
    } cases[] = {
        {"phase beyond the file's one", file, 2, 0, true, false, false, false},
        {"no cell header", edited("alpha", "!"), 1, 4, true, true, false, false},
        {"no space-group line", edited("<--Space", "!"), 1, 4, false, false, false, false},
        {"impossible cell", edited("alpha", "  0.0 7.6 5.3 90. 90. 90."), 1, 4, false, true, true, false},
        {"unknown symbol", edited("<--Space", "Q 9/z                  <--Space group symbol"), 1, 4, false, false,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        File_Lines_Type buffer;
        buffer.N_Lines = static_cast<int>(c.lines.size());
        buffer.Line = c.lines;
        Structure s;
        // Values that serve as a mark: if the reader leaves the cell alone, length a is still 1
        // afterwards.
        s.cell.lengths = {1.0f, 2.0f, 3.0f};
        // These flags are global and outlive a case. The impossible cell sets the first one, and
        // without the reset the case after it would seem to fail in the same way.
        Reset_Cell_Error();
        Symmetry_Error_Flag = false;
        // The edited lines exist only in the buffer, so the reading depends on its being passed.
        // The name x refers to no data file.
        Structure_From_Lines("x", s.cell, s.spg, s.atoms, "pcr", c.phase, nullptr, &buffer);
        EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_EQ(s.atoms.N_Atoms, c.atoms);
        EXPECT_EQ(s.cell.lengths[0] == 1.0f, c.cell_kept);
        // The group object is new in each case, so a multiplicity above zero means that the reader
        // built a group.
        EXPECT_EQ(s.spg.Multip > 0, c.group);
        EXPECT_EQ(Cell_Error_Flag, c.cell_error);
        EXPECT_EQ(Symmetry_Error_Flag, c.group_error);
    }
    // The last case ends with the symmetry flag set, and later tests in the same process would
    // otherwise start with it.
    Reset_Cell_Error();
    Symmetry_Error_Flag = false;
}

}  // namespace
}  // namespace odx
