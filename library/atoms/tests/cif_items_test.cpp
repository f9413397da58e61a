// Single CIF items and the lists of phases and data blocks of structure files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "atoms/cif_items.h"
#include "atoms/file_lines.h"
#include "atoms/phase_locator.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

using Lines = std::vector<std::string>;

TEST(CifItems, CellInAnyOrderAndDefaults) {
    const Lines l = {"_cell_angle_beta 101.2(3)", "_cell_length_a 5.4310(2)", "_cell_length_b 6",
                     "_cell_length_c 7", "_cell_angle_alpha 90", "_cell_angle_gamma 90"};
    int n = 1;
    std::array<float, 6> c{}, s{};
    Read_CIF_Cell(l, n, 6, c, &s);
    EXPECT_FLOAT_EQ(c[0], 5.431f);
    EXPECT_NEAR(s[0], 0.0002f, 1e-9f);
    EXPECT_NEAR(s[4], 0.3f, 1e-7f);
    EXPECT_EQ(n, 6);
    n = 1;
    Read_CIF_Cell(Lines{"_journal_year 2000"}, n, 1, c, &s);
    EXPECT_EQ(c, (std::array<float, 6>{1, 1, 1, 90, 90, 90}));
    EXPECT_EQ(n, 1);
    // A range that ends before it starts examines nothing and leaves its first line.
    n = 5;
    Read_CIF_Cell(l, n, 3, c, &s);
    EXPECT_EQ(c, (std::array<float, 6>{1, 1, 1, 90, 90, 90}));
    EXPECT_EQ(n, 5);
    // An item that stands only in a line beginning with "!" is not found.
    n = 1;
    float z_wave = 0.0f;
    Read_CIF_Wavelength(Lines{"! _diffrn_radiation_wavelength 1.5406"}, n, 1, z_wave);
    EXPECT_FLOAT_EQ(z_wave, 0.71073f);
    // A commented-out cell (a CIF comment line) is not the cell of the file.
    n = 1;
    Read_CIF_Cell(Lines{"# _cell_length_a 9.99  from the old setting", "#_cell_angle_gamma 120", "_cell_length_a 5.4310",
                        "_cell_angle_gamma 90"},
                  n, 4, c, &s);
    EXPECT_FLOAT_EQ(c[0], 5.431f);
    EXPECT_FLOAT_EQ(c[5], 90.0f);
    EXPECT_EQ(n, 4);
}

TEST(CifItems, FormulaHallAndNumbers) {
    int n = 1, ne = 0;
    std::vector<std::string> sym(15);
    std::vector<float> cnt(15);
    Read_CIF_Formula(Lines{"_chemical_formula_sum 'Fe2 O3 C6 Fe2.5 Cl O'"}, n, 1, ne, sym, &cnt);
    ASSERT_EQ(ne, 6);
    EXPECT_EQ(sym[0], "Fe");
    EXPECT_FLOAT_EQ(cnt[1], 3.0f);
    EXPECT_EQ(sym[2], "C");
    EXPECT_FLOAT_EQ(cnt[2], 6.0f);
    EXPECT_FLOAT_EQ(cnt[3], 2.5f);
    EXPECT_EQ(sym[4], "Cl");
    EXPECT_FLOAT_EQ(cnt[5], 1.0f);
    n = 1;
    Read_CIF_Formula(Lines{"_chemical_formula_sum \"Fe2 O3\""}, n, 1, ne, sym, &cnt);
    EXPECT_EQ(ne, 0);
    std::string hall;
    n = 1;
    Read_CIF_Hall_Symbol(Lines{"_space_group_name_Hall '-P 2ac 2n'"}, n, 1, hall);
    EXPECT_EQ(hall, "-P 2ac 2n");
    n = 1;
    Read_CIF_Hall_Symbol(Lines{"_symmetry_space_group_name_Hall -P 2ac 2n"}, n, 1, hall);
    EXPECT_EQ(hall, "");
    float p = 0, sp = 0, t = 0, st = 0, w = 0;
    int z = 0;
    n = 1;
    Read_CIF_Pressure(Lines{"_diffrn_ambient_pressure 101.3"}, n, 1, p, sp);
    EXPECT_NEAR(p, 1.013e-4f, 1e-9f);
    n = 1;
    Read_CIF_Temperature(Lines{"_journal_year 1"}, n, 1, t, st);
    EXPECT_EQ(t, 298.0f);
    EXPECT_EQ(st, 1.0f);
    n = 1;
    Read_CIF_Wavelength(Lines{"_diffrn_radiation_wavelength ?"}, n, 1, w);
    EXPECT_FLOAT_EQ(w, 0.71073f);
    n = 1;
    Read_CIF_Z(Lines{"_cell_formula_units_Z 4"}, n, 1, z);
    EXPECT_EQ(z, 4);
}

TEST(CifItems, OperatorsAndTitle) {
    const Lines l = {"loop_", "_symmetry_equiv_pos_as_xyz", "1 'x, y, z'", "2 '-x, -y, -z'", "x,y,z", "",
                     "_publ_section_title", ";", "Cubic phase", ";"};
    int n = 1, nops = 0;
    std::vector<std::string> ops;
    Read_CIF_Symmetry_Operators(l, n, 10, nops, ops);
    ASSERT_EQ(nops, 2);
    EXPECT_EQ(ops[1], "-x, -y, -z");
    EXPECT_EQ(n, 7);
    std::string title;
    n = 1;
    Read_CIF_Title(l, n, 10, title);
    EXPECT_EQ(title, "Cubic phase");
}

// Item values as CIF writes them: text fields, values on the next line, quotes
// inside quoted texts, loops of several columns.
TEST(CifItems, ValuesInEveryCifForm) {
    struct Case {
        Lines lines;
        std::string name, title, hall;
        int n_formula;
    } cases[] = {
        {{"_chemical_name_systematic", ";", " Calcium", " titanate", ";", "_publ_section_title 'O'Neil's phase'",
          "_symmetry_space_group_name_Hall", "'-P 2ac 2n'", "_chemical_formula_sum", "'Ca Ti O3'"},
         "", "O'Neil's phase", "-P 2ac 2n", 3},  // a name only from the item's own line
        {{"_chemical_name_common ?", "_chemical_name_systematic 'x'", "_publ_section_title", ";", "Two", "lines", ";",
          "_space_group_name_Hall \"P 2yb\""},
         "?", "Two", "P 2yb", 0},  // the first line of the text field; "?" is a name here
        // Names and titles are searched in every line but those beginning with "!".
        {{"#_chemical_name_common 'Old'", "#_publ_section_title 'Old title'", "_chemical_name_common 'Mn#2 phase'",
          "_publ_section_title", ";", "# 1 of 2: Smith's 'new' phase", "second line", ";"},
         "Old", "Old title", "", 0},
        {{"_chemical_name_common 'Mn#2 phase'", "_publ_section_title", ";", "# 1 of 2: Smith's 'new' phase",
          "second line", ";"},
         "Mn#2 phase", "s 'new", "", 0},  // first and last apostrophe of the line
        {{"_chemical_name_common", "'Quartz'", "_chemical_name_systematic 'Silicon dioxide'", "_publ_section_title",
          "'Next line'"},
         "Silicon dioxide", "Next line", "", 0},
        {{"_publ_section_title", "", "'Two lines on'"}, "", "Two lines on", "", 0},
        {{"_publ_section_title", ";Opened with text", "more", ";"}, "", ";Opened with text", "", 0},
        {{"_chemical_name_common '?'", "_publ_section_title", ";", "?", ";", "_chemical_formula_sum ?"}, "?", "?", "", 0},
    };
    for (const Case& c : cases) {
        const int n_end = static_cast<int>(c.lines.size());
        std::string name, title, hall;
        int n = 1, ne = 0;
        std::vector<std::string> sym;
        Read_CIF_Chemical_Name(c.lines, n, n_end, name);
        EXPECT_EQ(name, c.name);
        n = 1;
        Read_CIF_Title(c.lines, n, n_end, title);
        EXPECT_EQ(title, c.title);
        n = 1;
        Read_CIF_Hall_Symbol(c.lines, n, n_end, hall);
        EXPECT_EQ(hall, c.hall);
        n = 1;
        Read_CIF_Formula(c.lines, n, n_end, ne, sym);
        EXPECT_EQ(ne, c.n_formula) << c.name;
    }
}

// Title and chemical name: "; ?" and "#" are no text, a short text (the ";" opening a
// text field) gives way to the line two lines after the item, quotes go between the
// first and the last apostrophe, else double quote.
TEST(CifItems, TitleAndChemicalNameTexts) {
    struct Case {
        Lines lines;
        std::string title, name;
        int n_after;  // N_Ini after the title
    } cases[] = {
        {{"_publ_section_title ; ?", "_chemical_name_common #"}, "", "", 1},
        {{"_publ_section_title", "; ?", "x"}, "", "", 1},
        {{"x", "_publ_section_title", ";", "  'Cubic phase'", ";"}, "Cubic phase", "", 2},
        {{"_publ_section_title \"Garnet\"", "_chemical_name_common \"Grossular\""}, "Garnet", "Grossular", 1},
        {{"_publ_section_title Ab", "not the title", "  second line", "_chemical_name_common Yttrium iron garnet"},
         "second line", "Yttrium iron garnet", 1},
        {{"_publ_section_title", ";", "", "_chemical_name_common", "_chemical_name_systematic 'it''s'"}, "", "it''s", 1},
        {{"_chemical_name_systematic 'early'", "_chemical_name_common", "_chemical_name_systematic 'late'"}, "", "late",
         1},
        {{"_chemical_name_common", "_chemical_name_systematic 'one'", "_chemical_name_common x"}, "", "one", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        const int n_end = static_cast<int>(c.lines.size());
        std::string title = "old", name = "old";
        int n = 1;
        Read_CIF_Title(c.lines, n, n_end, title);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(n, c.n_after);
        n = 1;
        Read_CIF_Chemical_Name(c.lines, n, n_end, name);
        EXPECT_EQ(name, c.name);
    }
}

// Wavelength and Z: the item's line must hold exactly one number; a CIF comment line
// that holds the item is not read.
TEST(CifItems, WavelengthAndZFromOneNumber) {
    struct Case {
        std::string line;
        float wavelength;
        int z;
    } cases[] = {
        {"1.5406", 1.5406f, 1},
        {"1.5406 1.5444", 0.71073f, 0},
        {"0.7107(1)", 0.71073f, 0},
        {"?", 0.71073f, 0},
        {"4.0", 4.0f, 4},
        {"", 0.71073f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Lines l = {"# _diffrn_radiation_wavelength 2.2897", "#_cell_formula_units_Z 16",
                         "_diffrn_radiation_wavelength " + c.line, "_cell_formula_units_Z " + c.line, "x 3"};
        int n = 1, z = -1;
        float w = 0.0f;
        Read_CIF_Wavelength(l, n, 5, w);
        EXPECT_FLOAT_EQ(w, c.wavelength);
        n = 1;
        Read_CIF_Z(l, n, 5, z);
        EXPECT_EQ(z, c.z);
    }
}

// Operators come from their own column only: a loop of several columns, a loop right
// after the operator loop (whose quoted texts once passed for operators), a single item.
TEST(CifItems, OperatorsOfTheirOwnColumn) {
    struct Case {
        Lines lines;
        std::vector<std::string> ops;
        int n_after;
    } cases[] = {
        {{"loop_", "_space_group_symop_id", "_space_group_symop_operation_xyz", "1 'x, y, z'", "2 '-x, y, -z'", "",
          "_z 1"},
         {"x, y, z", "-x, y, -z"},
         7},
        {{"loop_", "_symmetry_equiv_pos_site_id", "_symmetry_equiv_pos_as_xyz", "1 'x,y,z'", "loop_",
          "_atom_site_label", "'Fe 1'"},
         {"x,y,z"},
         3},
        {{"_symmetry_equiv_pos_as_xyz 'x,y,z'", "_cell_length_a 5"}, {"x,y,z"}, 1},
        // an empty line does not end a loop: the operators after it are the group's too
        {{"loop_", "_space_group_symop_operation_xyz", "'x,y,z'", "", "'-x,-y,-z'", "_cell_length_a 5"},
         {"x,y,z", "-x,-y,-z"},
         2},
    };
    for (const Case& c : cases) {
        int n = 1, nops = 0;
        std::vector<std::string> ops;
        Read_CIF_Symmetry_Operators(c.lines, n, static_cast<int>(c.lines.size()), nops, ops);
        ops.resize(static_cast<std::size_t>(nops));
        EXPECT_EQ(ops, c.ops) << c.lines[0];
        EXPECT_EQ(n, c.n_after) << c.lines[0];
    }
}

// Values as CIF places them (on the item's line, on the next line, in a loop row) are read;
// "?" is no value: the newer Hall item is tried after it, a quoted "?" is no formula, and
// an unreadable number leaves N_Ini where it was.
TEST(CifItems, ValuesOffTheItemLineAndUnknownValues) {
    int n = 1;
    std::array<float, 6> c{}, s{};
    Read_CIF_Cell(Lines{"_cell_length_a", " 5.4310(2)", "loop_", "_cell_length_b", "_cell_length_c", "6.1 7.2"}, n, 6, c,
                  &s);
    EXPECT_FLOAT_EQ(c[0], 5.431f);
    EXPECT_NEAR(s[0], 0.0002f, 1e-9f);
    EXPECT_FLOAT_EQ(c[1], 6.1f);
    EXPECT_FLOAT_EQ(c[2], 7.2f);

    struct Case {
        Lines lines;
        float t, st, p;
        int nt_after, np_after;
    } cases[] = {
        {{"x", "_diffrn_ambient_temperature", "  100(2)", "_diffrn_ambient_pressure", " 101.3"}, 100.0f, 2.0f, 1.013e-4f,
         2, 4},
        {{"x", "_diffrn_ambient_temperature ?", "_diffrn_ambient_pressure ?"}, 298.0f, 1.0f, 0.0f, 1, 1},
        {{"x", "_diffrn_ambient_temperature hot", "_diffrn_ambient_pressure high"}, 298.0f, 1.0f, 0.0f, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines[1]);
        const int n_end = static_cast<int>(k.lines.size());
        float t = 0, st = 0, p = 0, sp = 0;
        int nt = 1, np = 1;
        Read_CIF_Temperature(k.lines, nt, n_end, t, st);
        Read_CIF_Pressure(k.lines, np, n_end, p, sp);
        EXPECT_FLOAT_EQ(t, k.t);
        EXPECT_FLOAT_EQ(st, k.st);
        EXPECT_NEAR(p, k.p, 1e-9f);
        EXPECT_EQ(nt, k.nt_after);
        EXPECT_EQ(np, k.np_after);
    }

    std::string hall;
    n = 1;
    Read_CIF_Hall_Symbol(Lines{"_symmetry_space_group_name_Hall ?", "_space_group_name_Hall '-P 2ac 2n'"}, n, 2, hall);
    EXPECT_EQ(hall, "-P 2ac 2n");
    int ne = 5;
    std::vector<std::string> sym(15);
    std::vector<float> cnt(15);
    n = 1;
    Read_CIF_Formula(Lines{"_chemical_formula_sum '?'"}, n, 1, ne, sym, &cnt);
    EXPECT_EQ(ne, 0);
    EXPECT_EQ(sym[0], "");
}

void write_file(const std::string& path, const Lines& lines) {
    std::ofstream out(path);
    for (const auto& l : lines) out << l << "\n";
}

TEST(PhaseLocator, CifBlocksAndPcrPhases) {
    const std::string dir = ::testing::TempDir();
    Lines cif(90, "_x 1");
    cif[2] = "data_a";
    cif[20] = "data_global";
    cif[25] = "# data_comment";
    cif[39] = "  data_b";
    write_file(dir + "/blocks.cif", cif);
    int count = 0;
    std::vector<std::string> names;
    std::vector<std::array<int, 2>> lines;
    Locate_Phases_In_File(dir + "/blocks.cif", count, names, lines);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "b");
    EXPECT_EQ(lines[0], (std::array<int, 2>{3, 39}));
    EXPECT_EQ(lines[1], (std::array<int, 2>{40, 90}));

    const Lines pcr = {"COMM two",
                       "! Job Npr Nph",
                       "   0   5   2   0   0",
                       "!  Data for PHASE number:   1",
                       "!",
                       "First phase",
                       "P 1   <--Space group symbol",
                       "!  Data for PHASE number:   2",
                       "Second phase",
                       "P -1   <--Space group symbol"};
    write_file(dir + "/two.Pcr", pcr);
    Locate_Phases_In_File(dir + "/two.Pcr", count, names, lines);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[0], "First phase");
    EXPECT_EQ(lines[0], (std::array<int, 2>{6, 8}));
    EXPECT_EQ(lines[1], (std::array<int, 2>{9, 10}));

    Locate_Phases_In_File(dir + "/noext", count, names, lines);
    EXPECT_EQ(File_Input_Error_Message, "No extension was found in the name of the file!");
    Locate_Phases_In_File(dir + "/x.txt", count, names, lines);
    EXPECT_EQ(File_Input_Error_Message, "Extension for this file not valid!");
    Locate_CIF_Data_Blocks(dir + "/missing.cif", count, names, lines);
    EXPECT_EQ(File_Input_Error_Message, "No lines were readen for " + dir + "/missing.cif !!");
}

// A block header is a line that begins with "data_" (after its blanks), in that case;
// a data_global line, a comment and a line inside a text field start none: the first
// block runs over its text field to the next real block.
TEST(PhaseLocator, CifBlocksStartOnDataLines) {
    const std::string path = ::testing::TempDir() + "/syntax.cif";
    write_file(path, {"# data_comment", "   data_first", "_publ_section_title", ";", "data_inside", ";",
                      "_x 'data_nor_this'", "DATA_b", "data_global", "_y 1", "data_second  ", "_z 2"});
    int count = 0;
    std::vector<std::string> names(3, "old");
    std::vector<std::array<int, 2>> lines(3, {9, 9});
    Locate_CIF_Data_Blocks(path, count, names, lines);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[0], "first");
    EXPECT_EQ(names[1], "second");
    EXPECT_EQ(names[2], "");  // every entry is reset, not only the ones filled
    EXPECT_EQ(lines[0], (std::array<int, 2>{2, 10}));
    EXPECT_EQ(lines[1], (std::array<int, 2>{11, 12}));
    EXPECT_EQ(lines[2], (std::array<int, 2>{0, 0}));
}

// The multi-pattern layout is told by "NPATT " in a line blank-padded to its full
// width, so a line that ends in NPATT counts; its phases come from the line after !Nph.
TEST(PhaseLocator, NpattAtTheEndOfALineGivesTheMultiPatternLayout) {
    const std::string path = ::testing::TempDir() + "/npatt_end.pcr";
    write_file(path, {"COMM two patterns", "   NPATT", "!Nph Dum Ias Nre Cry Opt Aut",
                      "   1   0   0   0   0   0   0", "!  Data for PHASE number:   1", "  Iron  ",
                      "I m -3 m   <--Space group symbol"});
    int count = 0;
    std::vector<std::string> names;
    std::vector<std::array<int, 2>> lines;
    Locate_PCR_Phases(path, count, names, lines);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], "Iron");
    EXPECT_EQ(lines[0], (std::array<int, 2>{6, 7}));
}

TEST(FileLines, ReadAndErrors) {
    const std::string dir = ::testing::TempDir();
    write_file(dir + "/three.txt", {"a", "b  ", std::string(300, 'x')});
    Reset_File_Input_Error();
    File_Lines_Type buf;
    Read_File_To_Line_List(dir + "/three.txt  ", buf);
    EXPECT_FALSE(File_Input_Error_Flag);
    ASSERT_EQ(buf.N_Lines, 3);
    EXPECT_EQ(buf.Line[2].size(), 256u);
    Read_File_To_Line_List(dir + "/none.txt", buf);
    EXPECT_EQ(buf.N_Lines, 0);
    EXPECT_EQ(File_Input_Error_Message, "The file " + dir + "/none.txt contains nothing");
    Read_File_To_Line_List(dir + "/three.txt", buf);
    EXPECT_TRUE(File_Input_Error_Flag);  // an earlier failure stays until reset
    EXPECT_EQ(buf.N_Lines, 3);
    Reset_File_Input_Error();
    EXPECT_FALSE(File_Input_Error_Flag);
    EXPECT_TRUE(File_Input_Error_Message.empty());
}

}  // namespace
}  // namespace odx
