// The CIF structure reader on CIF syntax that line-by-line reading gets wrong, and the
// atom-site loop found and read by the same exact tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atoms/cfl_items.h"
#include "atoms/cif_structure.h"
#include "atoms/cif_writer.h"
#include "cif/cif_document.h"
#include "atoms/structure_input.h"
#include "structure_test_support.h"

namespace odx {
namespace {

using test_support::from_lines;
using test_support::Lines;
using test_support::Structure;

// A coordinate tag that only begins like the real one must not pass for it: the loop
// used to be found by the prefix and its column by the exact tag, and the row was read
// at column -1.
TEST(CifStructure, AtomLoopWithoutTheExactCoordinateTagIsAnError) {
    Structure s;
    Structure_From_Lines(std::string(TEST_DATA_DIR) + "/fract_xx.cif", s.cell, s.spg, s.atoms, "cif");
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, " Error reading atoms");
    EXPECT_EQ(File_Input_Error_Line, 9);
    EXPECT_EQ(s.atoms.N_Atoms, 0);
    // The same for the other two coordinates; a loop with no exact coordinate tag at all
    // is no atom-site loop.
    struct Case {
        Lines tags;
        const char* message;
    } cases[] = {
        {{"_atom_site_fract_x", "_atom_site_fract_yy", "_atom_site_fract_z"}, " Error reading atoms"},
        {{"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z_"}, " Error reading atoms"},
        {{"_atom_site_fract_xx", "_atom_site_fract_yy", "_atom_site_fract_zz"}, " Error reading atoms"},
    };
    for (const Case& c : cases) {
        Lines l = {"data_a", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
                   "_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label"};
        l.insert(l.end(), c.tags.begin(), c.tags.end());
        l.push_back("C1 0.1 0.2 0.3");
        from_lines(l, "cif");
        EXPECT_EQ(File_Input_Error_Message, c.message);
    }
}

Lines block_with(const Lines& middle) {
    Lines l = {"data_a"};
    l.insert(l.end(), middle.begin(), middle.end());
    l.insert(l.end(), {"_cell_length_a 5.1", "_cell_length_b 5.2", "_cell_length_c 5.3"});
    return l;
}

TEST(CifStructure, CifSyntaxThatLinesAloneMisread) {
    const Lines atoms = {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                         "_atom_site_fract_y", "_atom_site_fract_z", "'Fe 1' Fe3+", "0.1 0.2(1)", "0.3"};
    struct Case {
        Lines middle;
        int group;
        const char* label;
    } cases[] = {
        // A quoted label with a blank, and a row written over three lines.
        {{"_symmetry_space_group_name_H-M 'P -1'"}, 2, "Fe 1"},
        // The symbol on the line after its tag.
        {{"_space_group_name_H-M_alt", "'P 21/c'"}, 14, "Fe 1"},
        // A text field that names a cell item is no item.
        {{"_publ_section_title", ";", "_cell_length_a 9.9 in the old paper", ";",
          "_symmetry_space_group_name_H-M 'P 1'"},
         1, "Fe 1"},
        // The items of a save frame belong to its block.
        {{"save_symmetry", "_symmetry_space_group_name_H-M 'P 2/m'", "save_"}, 10, "Fe 1"},
    };
    for (const Case& c : cases) {
        Lines l = block_with(c.middle);
        l.insert(l.end(), atoms.begin(), atoms.end());
        Structure s = from_lines(l, "cif");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " / " << c.middle[0];
        EXPECT_FLOAT_EQ(s.cell.lengths[0], 5.1f) << c.middle[0];
        EXPECT_EQ(s.spg.NumSpg, c.group) << c.middle[0];
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        EXPECT_EQ(s.atoms.Atoms[0].Label, c.label);
        EXPECT_EQ(s.atoms.Atoms[0].Scatt_Symbol, "Fe3+");
        EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Coords[1], 0.2f);
        EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Coords_Sigma[1], 0.1f);
    }
}

TEST(CifStructure, ADirectoryHoldsNoLines) {
    std::filesystem::create_directory("folder.cif");
    Structure s;
    Structure_From_Lines("folder.cif", s.cell, s.spg, s.atoms, "cif");
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, "The file folder.cif contains nothing");
}

// Every CIF the library writes is a CIF document without a fault of syntax, whose block
// holds the structure's atoms.
TEST(CifStructure, WrittenFilesAreSoundCifDocuments) {
    Structure s;
    Structure_From_Lines(std::string(TEST_DATA_DIR) + "/catio3.cif", s.cell, s.spg, s.atoms, "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    auto lines_of = [](const std::string& path) {
        std::ifstream in(path);
        Lines l;
        for (std::string t; std::getline(in, t);) l.push_back(t);
        return l;
    };
    for (int kind = 0; kind <= 2; ++kind) {
        Write_CIF_Template("written.cif", kind, "test", s.cell, s.spg, s.atoms);
        const Cif_Document d = Parse_Cif(lines_of("written.cif"));
        EXPECT_TRUE(d.problems.empty()) << kind << ": line " << d.problems[0].line << " " << d.problems[0].message;
        ASSERT_GE(d.data_block_count(), 1);
        const Cif_Loop* l = d.data_block(d.data_block_count())->loop_with("_atom_site_fract_x");
        if (!l) l = d.data_block(1)->loop_with("_atom_site_fract_x");
        ASSERT_NE(l, nullptr) << kind;
        EXPECT_EQ(l->rows(), s.atoms.N_Atoms) << kind;
    }
    Write_CIF_Powder_Profile("profile.cif", 3);
    EXPECT_TRUE(Parse_Cif(lines_of("profile.cif")).problems.empty());
}

// The entry points that other programs call on a range of lines.
TEST(CifStructure, AtomSitesAndSymbolOfALineRange) {
    const Lines l = {"data_a",
                     "_symmetry_space_group_name_H-M 'R -3 m R'",
                     "loop_",
                     "_atom_site_label",
                     "_atom_site_fract_x",
                     "_atom_site_fract_y",
                     "_atom_site_fract_z",
                     "O1 0 0 0",
                     "O2 0.5 0.5 0.5",
                     "data_b",
                     "_symmetry_space_group_name_H-M 'P 1'"};
    int start = 1, n = 0;
    Atom_List_Type atoms;
    Read_CIF_Atom_Sites(l, start, 9, n, atoms);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(start, 10);
    std::string symbol;
    start = 1;
    Read_CIF_HM_Symbol(l, start, 9, symbol);
    EXPECT_EQ(symbol, "R -3 m :R");
    EXPECT_EQ(start, 2);
    start = 10;
    Read_CIF_HM_Symbol(l, start, 11, symbol);
    EXPECT_EQ(symbol, "P 1");
    EXPECT_EQ(start, 11);
    // Rows refused (a loop without its z column): the start stops at the loop, no atoms.
    const Lines no_z = {"data_a", "_cell_length_a 4", "loop_", "_atom_site_label", "_atom_site_fract_x",
                        "_atom_site_fract_y", "O1 0 0", "data_b"};
    start = 1;
    Read_CIF_Atom_Sites(no_z, start, 7, n, atoms);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(start, 3);
}

// A leading data_global block is never a phase, even with atom sites: block 1 is the
// first block after it, as the block list numbers them. Alone, it is read.
TEST(CifStructure, LeadingDataGlobalIsNoPhaseEvenWithAtoms) {
    const auto block = [](const char* name, const char* x) {
        return Lines{name, "_cell_length_a 4", "_cell_length_b 4", "_cell_length_c 4",
                     "_symmetry_space_group_name_H-M 'P m -3 m'", "loop_", "_atom_site_label",
                     "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", x};
    };
    Lines two = block("data_global", "Na1 0.1 0 0");
    const Lines second = block("data_b", "Cl1 0.2 0 0");
    two.insert(two.end(), second.begin(), second.end());
    const Structure b1 = from_lines(two, "cif", 1);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(b1.atoms.N_Atoms, 1);
    EXPECT_EQ(b1.atoms.Atoms[0].Chem_Symbol, "Cl");
    from_lines(two, "cif", 2);
    EXPECT_TRUE(File_Input_Error_Flag);
    const Structure alone = from_lines(block("data_global", "Na1 0.1 0 0"), "cif", 1);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(alone.atoms.N_Atoms, 1);
    EXPECT_EQ(alone.atoms.Atoms[0].Chem_Symbol, "Na");
}

// An occupancy written 0 is a vacant site and stays 0; an unknown one is a full site.
TEST(CifStructure, ZeroOccupancyIsAVacantSite) {
    const Lines l = {"data_a", "_cell_length_a 4", "_cell_length_b 4", "_cell_length_c 5",
                     "_symmetry_space_group_name_H-M 'P 4/m m m'", "loop_", "_atom_site_label",
                     "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy",
                     "O1 0.5 0 0 0", "O2 0.5 0 0 ?", "O3 0.5 0 0 0.5"};
    const Structure s = from_lines(l, "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 3);
    EXPECT_EQ(s.atoms.Atoms[0].Occ, 0.0f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].Occ, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[2].Occ, 0.5f * 2.0f / 16.0f);
}

// A "!" remark among the rows of the atom-site loop is passed over: read as values it
// would shift every later value of the loop into the next column.
TEST(CifStructure, RemarkLineAmongLoopRowsShiftsNoValue) {
    Lines l = block_with({"_symmetry_space_group_name_H-M 'P 1'"});
    l.insert(l.end(), {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                       "_atom_site_fract_y", "_atom_site_fract_z", "Fe1 Fe 0.1 0.2 0.3",
                       "! oxygen refined with a soft restraint", "O1 O 0.4 0.5 0.6"});
    const Structure s = from_lines(l, "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_EQ(s.atoms.Atoms[1].Label, "O1");
    EXPECT_EQ(s.atoms.Atoms[1].Chem_Symbol, "O");
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].Coords[0], 0.4f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].Coords[2], 0.6f);
}

// Without a type symbol the element comes from the label; a second character that does
// not make an element with the first is dropped, so that the symbol names a scatterer.
TEST(CifStructure, ElementOfALabelIsAnElement) {
    struct Case {
        const char* label;
        const char* element;
    } cases[] = {{"Fe1", "Fe"}, {"O12", "O"}, {"OW1", "O"}, {"C_1", "C"}, {"Cu1+", "Cu"}, {"CA1", "Ca"}};
    for (const Case& c : cases) EXPECT_EQ(cfl_detail::Element_From_Label(c.label), c.element) << c.label;
}

}  // namespace
}  // namespace odx
