// Writers: a structure written as a keyword file or a CIF file reads back the same;
// the fixed lines of the templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "atoms/cfl_writer.h"
#include "atoms/cif_writer.h"
#include "atoms/shelx_writer.h"
#include "atoms/structure_input.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"

namespace odx {
namespace {

// TEST_DATA_DIR has to be defined by the build as a string. The sample files are joined to it with
// a slash, so it needs no trailing one.
const std::string data_dir = TEST_DATA_DIR;

// Holds what one reader call fills in and what the writers take back as separate arguments. The
// atom list carries a count, N_Atoms, beside its vector, and a test that edits one by hand must
// edit the other too.
struct Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

// A null mode becomes an empty optional, because a string_view must not be built from a null
// pointer. Failure does not show in the returned value: the reader reports it through
// File_Input_Error_Flag, which callers check before they use the structure.
Structure read(const std::string& path, const char* mode) {
    Structure s;
    Structure_From_Lines(path, s.cell, s.spg, s.atoms, mode ? std::optional<std::string_view>(mode) : std::nullopt);
    return s;
}

// The newline is dropped but trailing blanks stay, so expected strings must include the padding of
// their fields. A file that cannot be opened gives an empty vector, hence the size checks before
// some tests index the result.
std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Compares field by field with a tolerance matched to the decimals a file keeps, since the text
// form rounds. Space group, labels, element symbols and multiplicities must match exactly.
void expect_same(const Structure& a, const Structure& b) {
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.cell.lengths[k], b.cell.lengths[k], 1e-5f);
        EXPECT_NEAR(a.cell.angles[k], b.cell.angles[k], 1e-4f);
        EXPECT_NEAR(a.cell.lengths_sigma[k], b.cell.lengths_sigma[k], 1e-7f);
    }
    EXPECT_EQ(a.spg.NumSpg, b.spg.NumSpg);
    // This must stop the comparison, not just record a failure: the loop below runs over the atoms
    // of a and uses the same index in b. A fatal assertion leaves this function alone, so the
    // calling test goes on with its next structure.
    ASSERT_EQ(a.atoms.N_Atoms, b.atoms.N_Atoms);
    for (std::size_t i = 0; i < a.atoms.Atoms.size(); ++i) {
        const Atom_Type& x = a.atoms.Atoms[i];
        const Atom_Type& y = b.atoms.Atoms[i];
        EXPECT_EQ(x.Label, y.Label);
        EXPECT_EQ(x.Chem_Symbol, y.Chem_Symbol);
        EXPECT_EQ(x.Mult, y.Mult);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(x.Coords[k], y.Coords[k], 1e-5f) << x.Label;
        EXPECT_NEAR(x.Occ, y.Occ, 1e-5f) << x.Label;
        // The Biso of an anisotropic atom (a CIF's equivalent B, or the keyword file's
        // own) comes back to the precision it is written to.
        EXPECT_NEAR(x.Biso, y.Biso, x.Thermal_Kind == "aniso" ? 0.01f * x.Biso : 2e-4f) << x.Label;
        // The U check after this one allows for rounding to the deviation. For example 0.013(2)
        // keeps three decimals and can be off by 0.0005, within 0.6 * 0.002 = 0.0012. Without a
        // deviation five decimals are written, off by at most 0.000005, within the floor of 6e-6.
        EXPECT_EQ(x.Thermal_Kind, y.Thermal_Kind);
        // A value is written to the precision of its deviation.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(x.U[k], y.U[k], std::max(0.6f * x.U_Sigma[k], 6e-6f)) << x.Label;
    }
}

// A structure with an anisotropic atom and standard deviations.
Structure anisotropic_structure() {
    Structure s;
    // Digits in parentheses are the deviation in the last place, so 5.4310(2) means 0.0002 and
    // 6.1(1) means 0.1. The U_ij line belongs to the atom line before it, which makes Fe1
    // anisotropic and leaves O1 isotropic. After the coordinates come Biso and the occupancy.
    const std::vector<std::string> lines = {"cell 5.4310(2) 6.1(1) 7.25 90 101.5(2) 90", "spgr P 1 21/c 1",
                                            "atom Fe1 Fe3+ 0.1234(5) 0.25 0.3 0.6(1) 0.5",
                                            "U_ij 0.011(1) 0.012(1) 0.013(2) 0.001 0.0021 0.0",
                                            "atom O1 O 0.4 0.1 0.2(3) 0.7 1.0 # bridging"};
    // The line count is a field of its own and has to be set to agree with the vector.
    File_Lines_Type buffer;
    buffer.N_Lines = static_cast<int>(lines.size());
    buffer.Line = lines;
    // The text comes from the buffer passed last, so the name "x" need not be an existing file.
    Structure_From_Lines("x", s.cell, s.spg, s.atoms, std::nullopt, std::nullopt, nullptr, &buffer);
    return s;
}

// Covers a structure that came from a CIF and one with deviations, an anisotropic atom and a
// comment text. Both passes write to the same path, the second over the first.
TEST(Writers, KeywordFileReadsBack) {
    for (const Structure& s : {read(data_dir + "/catio3.cif", "cif"), anisotropic_structure()}) {
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        const std::string path = ::testing::TempDir() + "/written.cfl";
        // Write_CFL writes to a numbered channel and not to a path, so the channel must be open
        // before the call and use the same number throughout.
        ASSERT_TRUE(rt::open_write(40, path).ok());
        Write_CFL(40, s.cell, s.spg, s.atoms, "round trip");
        // Closing comes before the read so that the file is complete when it is opened again by
        // name.
        rt::close(40);
        const Structure back = read(path, nullptr);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        expect_same(s, back);
    }
}

// The keyword file's lines: header, label width 4 (labels Fe1 and O1), columns of the
// atom lines, the U_ij line and its beta comment, a moment too wide for its field.
TEST(Writers, KeywordFileLines) {
    Structure s = anisotropic_structure();
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    s.atoms.Atoms[0].Aniso_Kind = "u_ij";
    // These values and the cell fix the expected beta line through beta_ij = 2 pi^2 U_ij a*_i
    // a*_j. For the first term a* = 1 / (5.431 sin 101.5) = 0.1879, so 19.739 * 0.0353 * 0.011 =
    // 0.0077, and the deviation 0.001 scales to 0.0007, written 0.0077(7).
    s.atoms.Atoms[0].U = {0.011f, 0.012f, 0.013f, 0.001f, 0.0021f, 0.0f};
    s.atoms.Atoms[0].U_Sigma = {0.001f, 0.001f, 0.002f, 0, 0, 0};
    // With two decimals this number needs ten characters and the field has eight, so the field is
    // filled with asterisks, as in Fortran output, and the columns after it stay in place.
    s.atoms.Atoms[1].Moment = 1.0e6f;
    const std::string path = ::testing::TempDir() + "/lines.cfl";
    ASSERT_TRUE(rt::open_write(40, path).ok());
    Write_CFL(40, s.cell, s.spg, s.atoms);
    rt::close(40);
    // The deviation decides the decimals: 0.1 is written with two digits, turning 6.1(1) into
    // 6.10(10), while 0.0005 stays 0.1234(5). Numbers without a deviation get a fixed count of
    // decimals. The type Fe3+ is split into the symbol Fe and the charge 3.00, and an atom without
    // a comment text shows None.
    const std::vector<std::string> expected = {
        "!  Automatically generated CFL file (Write_CFL)",
        "!         a               b               c            alpha           beta            gamma",
        "Cell  5.43100(20)     6.10(10)        7.25000         90.0000         101.5(2)        90.0000        ",
        "!     Space Group #  14",
        "Spgr  P 1 21/c 1          ",
        "!      Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info",
        "Atom     Fe1  Fe    0.1234(5)     0.25000       0.30000       0.60(10)      0.50000          0.00    3.00   "
        "# None                                    ",
        "U_ij   0.0110(10)    0.0120(10)    0.013(2)      0.00100       0.00210       0.00000      ",
        "!Beta   0.0077(7)     0.0064(5)     0.0051(8)     0.00061       0.00110       0.00000      ",
        "Atom      O1  O     0.40000       0.10000       0.2(3)        0.70000       1.00000      ********    0.00   "
        "#  bridging                               "};
    // Comparing the whole vector also catches a missing or an extra line and any change in
    // trailing blanks.
    EXPECT_EQ(file_lines(path), expected);
}

// Does not use expect_same, because the template rescales occupancies to the first site and they
// need not come back as they were. Positions, the kind of thermal parameter and its values must
// survive in each of the three kinds.
TEST(Writers, CifTemplateReadsBack) {
    for (int kind : {0, 1, 2}) {
        for (const Structure& s : {read(data_dir + "/catio3.cfl", nullptr), anisotropic_structure()}) {
            ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
            const std::string path = ::testing::TempDir() + "/written.cif";
            Write_CIF_Template(path, kind, "test", s.cell, s.spg, s.atoms);
            const Structure back = read(path, "cif");
            ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " kind " << kind;
            SCOPED_TRACE(kind);
            EXPECT_EQ(back.spg.NumSpg, s.spg.NumSpg);
            ASSERT_EQ(back.atoms.N_Atoms, s.atoms.N_Atoms);
            for (std::size_t i = 0; i < s.atoms.Atoms.size(); ++i) {
                const Atom_Type& x = s.atoms.Atoms[i];
                const Atom_Type& y = back.atoms.Atoms[i];
                for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(x.Coords[k], y.Coords[k], 1e-5f);
                EXPECT_EQ(x.Thermal_Kind, y.Thermal_Kind);
                if (x.Thermal_Kind == "isotr") {
                    // The file holds U with five decimals, and B = 8 pi^2 U magnifies the
                    // rounding: 0.000005 * 78.96 is about 0.0004, which the tolerance of 0.001
                    // covers.
                    EXPECT_NEAR(x.Biso, y.Biso, 1e-3f);
                } else {
                    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(x.U[k], y.U[k], 2e-6f);
                }
            }
        }
    }
}

// Pins lines by their position, so adding or removing a header line in the writer shifts the
// indices below. Those after the operator list also depend on how many operators the space group
// writes.
TEST(Writers, StructuralCifLines) {
    const Structure s = read(data_dir + "/catio3.cfl", nullptr);
    const std::string path = ::testing::TempDir() + "/kind2.cif";
    Write_CIF_Template(path, 2, " ", s.cell, s.spg, s.atoms);
    const std::vector<std::string> l = file_lines(path);
    ASSERT_GT(l.size(), 40u);
    EXPECT_EQ(l[0], std::string(66, '#'));
    EXPECT_EQ(l[1], "###    CIF file from Ordanex, contains only structural data    ###");
    EXPECT_EQ(l[3], " ");
    // A code made of blanks leaves no block name, and the CIF mark for an unknown value takes its
    // place.
    EXPECT_EQ(l[4], "data_?");
    EXPECT_EQ(l[7], "#" + std::string(77, '='));
    EXPECT_EQ(l[9], "# 6. CRYSTAL DATA");
    EXPECT_EQ(l[11], "_symmetry_cell_setting               ?");
    EXPECT_EQ(l[12], "_symmetry_space_group_name_H-M       'P n m a'");
    EXPECT_EQ(l[16], "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    EXPECT_EQ(l[17], "'x,y,z'");
    EXPECT_EQ(l[26], "_cell_length_a                       5.4405(3)");
    // With three right angles the volume is the product of the lengths: 5.4405 * 7.6436 * 5.3812 =
    // 223.7772.
    EXPECT_EQ(l[32], "_cell_volume                         223.7772");
    // First site fully occupied, the others relative to it.
    EXPECT_EQ(l.back().substr(0, 4), " O2 ");
    EXPECT_NE(l.back().find(" 1.00000 Uiso O2- "), std::string::npos) << l.back();
    Write_CIF_Powder_Profile(path, 7);
    const std::vector<std::string> p = file_lines(path);
    EXPECT_EQ(p[0], "data_profile");
    EXPECT_EQ(p[2], "_pd_block_id         7");
    EXPECT_EQ(p.back().size(), 35u);
}

// What stands on the data-block line, and whether a structure without atoms gets an
// atom-site loop (a loop needs rows; a block name holds no blanks).
TEST(Writers, CifBlockNameAndEmptyAtomList) {
    const Structure s = read(data_dir + "/catio3.cfl", nullptr);
    Structure empty = s;
    // Count and vector are emptied together, so that the writer finds no atoms whichever of the
    // two it goes by.
    empty.atoms.N_Atoms = 0;
    empty.atoms.Atoms.clear();
    const std::string path = ::testing::TempDir() + "/names.cif";
    // Blanks at either end of the code are dropped and inner ones become underscores, while a code
    // of blanks alone gives a question mark. The pointers refer to the two local structures, which
    // outlive the table.
    struct Case {
        std::string code;
        const Structure* structure;
        std::string data_line;
        bool atom_loop;
    } cases[] = {{" PEROVSKITE CATIO3", &s, "data_PEROVSKITE_CATIO3", true},
                 {"CaTiO3  ", &s, "data_CaTiO3", true},
                 {"   ", &s, "data_?", true},
                 {"empty", &empty, "data_empty", false}};
    for (const Case& c : cases) {
        for (int kind : {0, 2}) {
            SCOPED_TRACE(c.code + " kind " + std::to_string(kind));
            Write_CIF_Template(path, kind, c.code, c.structure->cell, c.structure->spg, c.structure->atoms);
            const std::vector<std::string> l = file_lines(path);
            // Gathers the block headers other than data_global. Comparing with a list of one
            // catches a missing block as well as a second one.
            std::vector<std::string> blocks;
            for (const auto& x : l)
                if (x.rfind("data_", 0) == 0 && x != "data_global") blocks.push_back(x);
            EXPECT_EQ(blocks, std::vector<std::string>{c.data_line});
            EXPECT_EQ(std::find(l.begin(), l.end(), "    _atom_site_label") != l.end(), c.atom_loop);
        }
    }
}

// Occupancies relative to the first site, shared here by the first two atoms; U from B;
// the profile file of block 0.
TEST(Writers, CifOccupanciesRelativeToTheFirstSite) {
    Structure s;
    Define_Cell({5, 5, 5}, {90, 90, 90}, s.cell);
    Set_SpaceGroup("P 1", s.spg);
    Allocate_Atom_List(3, s.atoms);
    const char* labels[] = {"Fe1", "Co1", "O1"};
    const float occ[] = {0.5f, 0.5f, 0.25f};
    for (std::size_t i = 0; i < 3; ++i) {
        Atom_Type& a = s.atoms.Atoms[i];
        a.Label = labels[i];
        // The comparison goes through std::string so that it looks at the characters and not at
        // the pointers. The other labels give their first two characters, so Fe1 becomes Fe.
        a.Scatt_Symbol = labels[i] == std::string("O1") ? "O" : std::string(labels[i], 2);
        // The first two atoms get identical coordinates, which makes them share one site. Their
        // occupancies add up to 0.5 + 0.5 = 1, so the scale is 1 and 0.25 stays 0.25; scaling by
        // Fe1 alone would have doubled it.
        a.Coords = i == 2 ? Vec3{0.5f, 0.5f, 0.5f} : Vec3{0.1f, 0.2f, 0.3f};
        a.Occ = occ[i];
        a.Mult = 1;
        // B = 1 gives U = 1 / (8 pi^2) = 0.01267, the value in each expected row.
        a.Biso = 1.0f;
    }
    const std::string path = ::testing::TempDir() + "/occ.cif";
    Write_CIF_Template(path, 2, "occ", s.cell, s.spg, s.atoms);
    const std::vector<std::string> l = file_lines(path);
    ASSERT_GE(l.size(), 3u);
    // With kind 2 the atom rows close the file, so the last three lines are the three atoms. The
    // size check above keeps end() - 3 inside the vector.
    const std::vector<std::string> rows(l.end() - 3, l.end());
    const std::vector<std::string> expected = {" Fe1  0.10000  0.20000  0.30000  0.01267  0.50000 Uiso Fe  ",
                                               " Co1  0.10000  0.20000  0.30000  0.01267  0.50000 Uiso Co  ",
                                               " O1  0.50000  0.50000  0.50000  0.01267  0.25000 Uiso O   "};
    EXPECT_EQ(rows, expected);
    Write_CIF_Powder_Profile(path, 0);
    const std::vector<std::string> p = file_lines(path);
    ASSERT_GE(p.size(), 3u);
    // Block number 0 counts as unknown and is written as a question mark instead of a digit.
    EXPECT_EQ(p[2], "_pd_block_id      ?");
}

// Runs the same structure through five kinds, including 3 and -1, and looks for one telltale item
// of each section. The cell volume and the data block must be there whatever the kind.
TEST(Writers, KindsChooseTheirSections) {
    const Structure s = read(data_dir + "/catio3.cfl", nullptr);
    const std::string path = ::testing::TempDir() + "/kinds.cif";
    // Matches at the start of a line only, so an item named inside a comment or a value does not
    // count.
    auto has = [&](const std::vector<std::string>& l, const std::string& item) {
        for (const auto& x : l)
            if (x.rfind(item, 0) == 0) return true;
        return false;
    };
    struct Case {
        int kind;
        bool journal, crystal, powder, title6;
    } cases[] = {{0, true, true, false, true}, {1, true, false, true, true}, {2, false, false, false, true},
                 {3, false, false, false, false}, {-1, true, false, false, false}};
    for (const Case& c : cases) {
        Write_CIF_Template(path, c.kind, "k", s.cell, s.spg, s.atoms);
        const std::vector<std::string> l = file_lines(path);
        EXPECT_EQ(has(l, "_journal_year"), c.journal) << c.kind;
        EXPECT_EQ(has(l, "_exptl_crystal_F_000"), c.crystal) << c.kind;
        EXPECT_EQ(has(l, "_pd_spec_size_axial"), c.powder) << c.kind;
        EXPECT_EQ(has(l, "# 6. "), c.title6) << c.kind;
        EXPECT_TRUE(has(l, "_cell_volume")) << c.kind;
        EXPECT_TRUE(has(l, "data_k")) << c.kind;
        // The geometry section opens with its details item, value unknown in column 38.
        const std::string details = "_geom_special_details" + std::string(16, ' ') + "?";
        EXPECT_EQ(std::find(l.begin(), l.end(), details) != l.end(), c.journal) << c.kind;
    }
}

// Lattice numbers by centring and centrosymmetry, the job blocks, the atom line, and the
// file cut short for a centre of symmetry off the origin.
TEST(Writers, ShelxTemplateLatticeJobsAndOrigin) {
    Cell_Type cell;
    Define_Cell({5, 6, 7}, {90, 90, 90}, cell);
    Atom_List_Type atoms;
    Allocate_Atom_List(1, atoms);
    atoms.Atoms[0].Label = "Cu1_long";
    atoms.Atoms[0].Coords = {0.1f, 0.2f, 0.3f};
    atoms.Atoms[0].Occ = 0.5f;
    Atom_List_Type none;
    const std::string path = ::testing::TempDir() + "/latt.ins";
    // The LATT number is negative for a group without a centre of symmetry, and its size gives the
    // centring: 1 for P, 4 for F, 7 for C. Jobs 0, 1 and 2 each add their own instructions, and
    // job 7 adds none. In the atom line the label is cut to four characters, and the occupancy 0.5
    // appears as 10.50000 because SHELX reads an added 10 as a fixed parameter.
    const struct {
        const char* group;
        int job;
        const Atom_List_Type* list;
        std::vector<std::string> tail;  // from the LATT line on, less the SYMM lines
    } cases[] = {
        {"P 21 21 21", 0, &atoms, {"LATT -1", "SFAC ", "UNIT ", "PATT ", "HKLF 4", "END "}},
        {"F 2 3", 1, &atoms, {"LATT -4", "SFAC ", "UNIT ", "TREF ", "HKLF 4", "END "}},
        {"C 1 2/m 1", 2, &atoms,
         {"LATT  7", "SFAC ", "UNIT ", "L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2",
          "Cu1_  0    0.10000    0.20000    0.30000   10.50000", "HKLF 4", "END "}},
        {"P -1", 2, &none, {"LATT  1", "SFAC ", "UNIT ", "L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2", "HKLF 4", "END "}},
        {"P 2 2 -1n", 2, &atoms, {" ERROR: Origin not at -1 "}},
        {"P 1", 7, &atoms, {"LATT -1", "SFAC ", "UNIT ", "HKLF 4", "END "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        Space_Group_Type g;
        Set_SpaceGroup(c.group, g);
        Write_SHELX_Template(path, c.job, "", 0.71073f, 4, cell, g, *c.list);
        const std::vector<std::string> l = file_lines(path);
        ASSERT_GE(l.size(), 4u);
        EXPECT_EQ(l[0], "TITL ");
        std::vector<std::string> tail;
        int symm = 0;
        // Starts after the TITL, CELL and ZERR lines. The SYMM lines are counted apart, so the
        // table need not spell out the operators.
        for (std::size_t k = 3; k < l.size(); ++k) {
            if (l[k].rfind("SYMM ", 0) == 0) {
                ++symm;
                EXPECT_EQ(l[k].size(), 55u);
            } else {
                tail.push_back(l[k]);
            }
        }
        EXPECT_EQ(tail, c.tail);
        // A tail of one line is the file cut short by the origin error, for which the operator
        // count is not checked. Otherwise the identity gets no SYMM line: P 21 21 21 has four
        // operators and writes three.
        if (c.tail.size() > 1) {
            EXPECT_EQ(symm, g.NumOps - 1);
        }
    }
}

TEST(Writers, ShelxTemplate) {
    const Structure s = read(data_dir + "/catio3.cfl", nullptr);
    const std::string path = ::testing::TempDir() + "/t.ins";
    Write_SHELX_Template(path, 2, "CaTiO3  ", 0.71073f, 4, s.cell, s.spg, s.atoms);
    const std::vector<std::string> l = file_lines(path);
    EXPECT_EQ(l[0], "TITL CaTiO3");
    EXPECT_EQ(l[1], "CELL  0.71073   5.4405   7.6436   5.3812 90.000 90.000 90.000");
    EXPECT_EQ(l[2], "ZERR   4       0.0003  0.0004  0.0002  0.000  0.000  0.000");
    EXPECT_EQ(l[3], "LATT  1");
    EXPECT_EQ(l[4].substr(0, 5), "SYMM ");
    EXPECT_EQ(l[4].size(), 55u);
    EXPECT_EQ(l.back(), "END ");
    // The template reads back as a SHELX file as far as its atoms: their element
    // number 0 waits for the SFAC line that the user fills in, so the reader names the
    // first atom line instead of passing the atoms over.
    const Structure back = read(path, "shx");
    EXPECT_TRUE(File_Input_Error_Flag);
    int first_atom = 0;
    // The index k counts from 0 while the reader counts lines from 1, and the first atom follows
    // the FMAP line, hence k + 2.
    for (std::size_t k = 0; k < l.size() && first_atom == 0; ++k)
        if (l[k].rfind("FMAP", 0) == 0) first_atom = static_cast<int>(k) + 2;
    EXPECT_EQ(File_Input_Error_Line, first_atom);
    EXPECT_NE(File_Input_Error_Message.find("the element number points to no SFAC entry"), std::string::npos)
        << File_Input_Error_Message;
    // The space group is recovered from the LATT and SYMM lines even though the read ends in an
    // error at the atoms.
    EXPECT_EQ(back.spg.NumSpg, 62);
}

TEST(Writers, WhatTheFormatsLose) {
    // Keyword files keep five characters of a label; the CIF template writes the first
    // site fully occupied and the other occupancies relative to it.
    const std::vector<std::string> lines = {"cell 5 5 5 90 90 90", "spgr P 1", "atom Fe1_oct Fe 0.1 0.2 0.3 0 0.5",
                                            "atom O1 O 0.4 0.1 0.2 0 0.25"};
    File_Lines_Type buffer;
    buffer.N_Lines = static_cast<int>(lines.size());
    buffer.Line = lines;
    Structure s;
    Structure_From_Lines("x", s.cell, s.spg, s.atoms, std::nullopt, std::nullopt, nullptr, &buffer);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // Set again after the read, so that both writers start from all seven characters whatever the
    // reader kept.
    s.atoms.Atoms[0].Label = "Fe1_oct";
    const std::string cfl = ::testing::TempDir() + "/labels.cfl";
    ASSERT_TRUE(rt::open_write(43, cfl).ok());
    Write_CFL(43, s.cell, s.spg, s.atoms);
    rt::close(43);
    EXPECT_EQ(read(cfl, nullptr).atoms.Atoms[0].Label, "Fe1_o");
    const std::string cif = ::testing::TempDir() + "/occ.cif";
    Write_CIF_Template(cif, 2, "occ", s.cell, s.spg, s.atoms);
    const Structure back = read(cif, "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(back.atoms.Atoms[0].Label, "Fe1_oct");
    // Fe1 has a site to itself here, so the scale is its own occupancy: 0.5 / 0.5 = 1 and, for O1,
    // 0.25 / 0.5 = 0.5. The ratio survives the CIF but the absolute values do not.
    EXPECT_FLOAT_EQ(back.atoms.Atoms[0].Occ, 1.0f);
    EXPECT_FLOAT_EQ(back.atoms.Atoms[1].Occ, 0.5f);
}

}  // namespace
}  // namespace odx
