// Magnetic CIF files: the reader against the groups and moments the files
// state, the completion of operator lists, and writer-then-reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "geometry3d/math3d.h"
#include "magnetic/magnetic_cif.h"
#include "magnetic/magnetic_cif_rows.h"
#include "magnetic/magnetic_induced_moments.h"
#include "magnetic/magnetic_groups.h"
#include "scattering/magnetic_form_table.h"
#include "test_support/text_files.h"
#include "runtime/channels.h"
#include "text/transformation_text.h"

using namespace odx;

namespace {

std::string data(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

using Key = std::tuple<Mat3i, int, int, int, int>;

// Maps a translation component to whole 48ths in the range 0 to 47, so that halves, thirds,
// quarters, sixths and eighths become exact integers. Rounding absorbs float noise: 0.3333 gives
// 16, and 0.99999 gives 48, which wraps to 0.
int in48(float t) {
    int v = static_cast<int>(std::lround(48.0f * t)) % 48;
    // The remainder keeps the sign of its dividend in C++, so -1/4 arrives here as -12 and becomes
    // 36, the same value as 3/4.
    return v < 0 ? v + 48 : v;
}

// Turns the first Multip operators into a set of rotation, translation in 48ths and time reversal,
// so that two groups compare equal whatever the order of their lists. Repeated operators collapse
// into one key, which is why Multip has to be tested separately. The moment matrix is not part of
// the key. Both operator lists must hold at least Multip entries.
std::set<Key> operator_set(const Magnetic_Space_Group_Type& g) {
    std::set<Key> s;
    for (int k = 0; k < g.Multip; ++k) {
        const auto& o = g.Operators[static_cast<std::size_t>(k)];
        s.insert({o.Rot, in48(o.Tr[0]), in48(o.Tr[1]), in48(o.Tr[2]),
                  static_cast<int>(std::lround(g.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal))});
    }
    return s;
}

// The database group in the file's setting: the inverse of its
// transformation to the standard setting (origins 0,0,0 here).
Magnetic_Space_Group_Type database_group(const std::string& number, const std::string& to_standard) {
    Magnetic_Space_Group_Type g;
    std::string setting;
    // An empty text and the explicit identity both mean the standard setting: setting then stays
    // empty and the database entry is returned untransformed.
    if (!to_standard.empty() && to_standard != "a,b,c;0,0,0") {
        Mat3 M{}, Minv{};
        Vec3 p{};
        Setting_From_String(to_standard, M, p);
        int fail = 0;
        // The file states the way to the standard setting, while the database entry has to go the
        // other way. For c,1/4a+1/4b,-1/2a+1/2b the new axes a',b',c' give a = 2b'-c', b = 2b'+c'
        // and c = a'.
        Invert_3x3_Flagged(M, Minv, fail);
        std::string basis;
        Transformation_To_Text(Minv, basis, "abc");
        setting = basis + ";0,0,0";
    }
    // A linear search by BNS number over the 1651 magnetic space groups. Each pass overwrites g,
    // so the break is what keeps the matching entry; with no match g is left with the last one
    // loaded.
    for (int n = 1; n <= 1651; ++n) {
        Magnetic_Space_Group_From_Database(std::to_string(n), "", g, std::nullopt, std::nullopt, true);
        if (g.BNS_Number == number) break;
    }
    if (!setting.empty()) {
        Magnetic_Space_Group_Type s;
        Set_Magnetic_Space_Group(setting, g, s);
        return s;
    }
    return g;
}

}  // namespace

TEST(MagneticCif, FilesReadToTheGroupsAndMomentsTheyState) {
    // In a case, an empty to_standard means the file already uses the standard setting, atoms = 0
    // leaves the atom count unchecked, and an empty moment_atom skips the moment comparison.
    struct Case {
        std::string file, bns, to_standard;
        int multip, type, atoms;
        std::string moment_atom;
        Vec3 moment;
    } cases[] = {
        {"LaMnO3_magnetic.mcif", "62.448", "", 8, 3, 4, "Mn", {3.87f, 0.0f, 0.0f}},
        {"Mn3Ge_IR2.mcif", "194.271", "", 24, 3, 2, "Mn1", {3.41565f, 6.8313f, 0.0f}},
        {"magnetic.disordered.example.CuMnO2.mcif", "2.7", "c,1/4a+1/4b,-1/2a+1/2b;0,0,0", 16, 4, 4, "", {}},
        {"magnetic.example.NiO.mcif", "15.90", "a/4+b/4-c/2,a/4-b/4,-a/2-b/2;0,0,0", 128, 4, 2, "Ni", {1.0f, 1.0f, -2.0f}},
        {"magnetic.ncl.example.GdB4.mcif", "127.395", "", 16, 3, 0, "", {}},
    };
    for (const auto& c : cases) {
        // Fresh objects for each file, so that no value read from the previous file can satisfy a
        // check.
        Cell_Type cell;
        Magnetic_Space_Group_Type g;
        Magnetic_Atom_List_Type atoms;
        Magnetic_Structure_From_MCIF(data(c.file), cell, g, atoms);
        // The reader reports failure through a global flag and message rather than a return value.
        // The assertion ends the test here, before fields of a failed read are used.
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << c.file << ": " << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(g.BNS_Number, c.bns) << c.file;
        EXPECT_EQ(g.Multip, c.multip) << c.file;
        EXPECT_EQ(g.Magnetic_Type, c.type) << c.file;
        EXPECT_TRUE(g.Magnetic_Cell) << c.file;
        // The volume is no item of the case table; a value above 1 shows that a real cell was set
        // up from the lengths and angles.
        EXPECT_GT(cell.volume, 1.0f) << c.file;
        if (c.atoms > 0) {
            EXPECT_EQ(atoms.N_Atoms, c.atoms) << c.file;
        }
        // The identity has to lead the completed list, whatever its place in the file.
        EXPECT_EQ(g.Operator_Texts[0], "x,y,z");
        auto db = database_group(c.bns, c.to_standard);
        // Compared as sets, because the file and the database need not list their operators in the
        // same order.
        EXPECT_EQ(operator_set(g), operator_set(db)) << c.file;
        if (!c.moment_atom.empty()) {
            // Without this flag a label missing from the atom list would let the test pass with no
            // moment compared.
            bool found = false;
            for (const auto& a : atoms.Atoms)
                if (a.Label == c.moment_atom) {
                    found = true;
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.Rk[0][k], c.moment[k], 1e-4f) << c.file;
                    EXPECT_EQ(a.Moment, 99.0f);
                }
            EXPECT_TRUE(found) << c.file;
        }
    }
}

TEST(MagneticCif, DetailsOfLaMnO3) {
    Cell_Type cell;
    Magnetic_Space_Group_Type g;
    Magnetic_Atom_List_Type atoms;
    Magnetic_Structure_From_MCIF(data("LaMnO3_magnetic.mcif"), cell, g, atoms);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.BNS_Symbol, "P  n'  m  a'");
    EXPECT_NEAR(cell.lengths[0], 5.7461f, 1e-5f);
    // In CIF the digits in parentheses count units of the last decimal written, so a (4) behind
    // four decimals is a deviation of 0.0004.
    EXPECT_NEAR(cell.lengths_sigma[1], 0.0004f, 1e-7f);
    EXPECT_EQ(g.Irrep_Count, 0);
    EXPECT_EQ(g.Centrosymmetry_Code, 2);
    EXPECT_EQ(g.Centrosymmetry_Text, "Centric (-1 at origin)");
    // The reduced set leaves out the inversion: the 8 operators of this group are 4 reduced ones
    // times 2 for the centre at the origin.
    EXPECT_EQ(g.Reduced_Operator_Count, 4);
    const auto& la = atoms.Atoms[0];
    EXPECT_EQ(la.Mult, 4);
    EXPECT_NEAR(la.Occ, 0.5f, 1e-6f);  // occupancy 1 scaled by 4/8
    EXPECT_NEAR(la.Coords_Sigma[0], 0.0007f, 1e-7f);
    EXPECT_EQ(atoms.Atoms[1].Table_Index[1] > 0, true);  // Mn -> MMN2
    // The parent number is read; the symbol and the transformations stand under names
    // (name_H-M_alt, child_transform_Pp_abc, transform_BNS_Pp_abc) the reader does not take.
    EXPECT_EQ(g.Parent_Symbol, "");
    EXPECT_EQ(g.Parent_Number, 62);
    EXPECT_EQ(g.Transform_From_Parent, "");
    EXPECT_EQ(g.Transform_To_Standard, "");
}

// The magnetic form factor of an ion comes from its element and the charge written after
// the digit (Mn3+); a charge written sign first (Mn+3) names no table row and leaves index 0.
TEST(MagneticCif, IonicTypeSymbolsGiveTheFormFactorOfTheirCharge) {
    const std::string text = odx_test::file_text(data("LaMnO3_magnetic.mcif"));
    // The leading newline ties the match to the start of a line, so that the same words in the
    // middle of another row are not taken.
    const std::size_t p = text.find("\nMn Mn 0.00000");
    // A position of npos would make the replace below throw, so the test stops here if the row is
    // not found.
    ASSERT_NE(p, std::string::npos);
    auto dir = std::filesystem::path(::testing::TempDir()) / "odx_mcif_ions";
    std::filesystem::create_directories(dir);
    // The table has to be filled before row_of searches it; the expected row numbers come from the
    // table itself and are not fixed in the test.
    Fill_Magnetic_Form_Table();
    // Gives the row counted from 1, with 0 for no match, the same convention as Table_Index, where
    // 0 means no form factor.
    auto row_of = [](const std::string& key) {
        for (std::size_t r = 0; r < Magnetic_j0_Table.size(); ++r)
            if (Magnetic_j0_Table[r].Symbol == key) return static_cast<int>(r) + 1;
        return 0;
    };
    struct Case {
        const char* type;
        const char* key;  // empty: no row
    };
    const Case cases[] = {{"Mn3+", "MMN3"}, {"Mn4+", "MMN4"}, {"Mn", "MMN2"}, {"Mn+3", ""}, {"Mn+2", ""}};
    int n = 0;
    for (const auto& c : cases) {
        const int expected = *c.key ? row_of(c.key) : 0;
        if (*c.key) {
            // If a listed key were missing from the table, expected would be 0 and look like a
            // case that wants no row. This check keeps the two apart.
            ASSERT_GT(expected, 0) << c.key;
        }
        std::string t = text;
        // The six characters replaced are the newline, the label Mn, the blank and the type Mn.
        // For Mn3+ the row then starts "Mn Mn3+ 0.00000", with the rest unchanged. The copy t is
        // edited, so position p stays valid for the next case.
        t.replace(p, 6, std::string("\nMn ") + c.type);
        const auto path = dir / ("ion" + std::to_string(++n) + ".mcif");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the reader opens the file.
        std::ofstream(path) << t;
        Cell_Type cell;
        Magnetic_Space_Group_Type g;
        Magnetic_Atom_List_Type atoms;
        Magnetic_Structure_From_MCIF(path.string(), cell, g, atoms);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(atoms.Atoms[1].Scatt_Symbol, c.type);
        // The z coordinate still being 0.5 shows that a longer type symbol does not shift the
        // values behind it.
        EXPECT_FLOAT_EQ(atoms.Atoms[1].Coords[2], 0.5f) << c.type;
        EXPECT_EQ(atoms.Atoms[1].Table_Index[1], expected) << c.type;
    }
}

// Failing input must set the flag and give a definite message. The same cell, group and atom list
// go through all the reads, and the preceding read has already left the flag set, so it is the
// message that tells one failure from the next.
TEST(MagneticCif, SuperspaceAndMalformedFilesFailWithTheirMessages) {
    Cell_Type cell;
    Magnetic_Space_Group_Type g;
    Magnetic_Atom_List_Type atoms;
    Magnetic_Structure_From_MCIF(data("magnetic.incommensurate.example.Cr.mcif"), cell, g, atoms);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    // A superspace group gives its operators in four dimensions, in loops the reader does
    // not take: no operators.
    EXPECT_EQ(Magnetic_Symmetry_Error_Message.rfind(" No symmetry operators have been provided in the MCIF file ", 0), 0u)
        << Magnetic_Symmetry_Error_Message;
    auto dir = std::filesystem::path(::testing::TempDir()) / "odx_mcif";
    std::filesystem::create_directories(dir);
    // In a folder of a long name the message keeps its 150 characters.
    const auto deep = dir / std::string(120, 'd');
    // The fixed part of the message has 59 characters and the folder name alone adds 120, so the
    // full text passes 150 wherever the temporary directory lies, and the cut is certain to be
    // exercised.
    std::filesystem::create_directories(deep);
    const auto far = deep / "superspace.mcif";
    // Overwriting lets the test run again over a copy left by an earlier run; without the option
    // copy_file fails on an existing target.
    std::filesystem::copy_file(data("magnetic.incommensurate.example.Cr.mcif"), far,
                               std::filesystem::copy_options::overwrite_existing);
    Magnetic_Structure_From_MCIF(far.string(), cell, g, atoms);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message,
              (" No symmetry operators have been provided in the MCIF file " + far.string()).substr(0, 150));
    // Each message is the expected beginning, not the whole text. In the first case the value
    // stands on the line after its tag and is not picked up, so the tag counts as blank. In the
    // case with the inversion on rows 2 and 3, three rows are read but only two distinct operators
    // can be rebuilt.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"_cell_length_a\n5.43\n", " Error reading the magnetic unit cell parameter 'a' -> Blank line"},
        {"loop_\n_space_group_symop_magn_operation.id\n_bad\n1 x,y,z,+1\n", " Error reading the _space_group_symop_magn_operation loop"},
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z\n",
         " Error reading the time inversion in line: 1 x,y,z"},
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 -x,y,z,+1\n",
         "The identity operator is not provided in the mCIF file"},
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 -x,-y,-z,+1\n3 -x,-y,-z,+1\n",
         " Warning! Multip=   3 Calculated Multip:    2"},
        {"loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\nFe 0 0\n", " Error reading the asymmetric unit of magnetic atoms"},
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe 0 0 0\n\n"
         "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
         "_atom_site_moment_crystalaxis_z\nFe 1 2\n",
         " Error reading magnetic moment #   1 -> 4-5 items expected in this line: 'Label mx my mz', read: Fe 1 2"},
        {"", " No symmetry operators have been provided in the MCIF file "},
    };
    int k = 0;
    for (const auto& c : cases) {
        auto p = dir / ("bad" + std::to_string(k++) + ".mcif");
        std::ofstream(p) << c.text;
        Magnetic_Structure_From_MCIF(p.string(), cell, g, atoms);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.text;
        // Cutting the actual message to the expected length leaves its tail free, such as the file
        // path that ends the message about missing operators.
        EXPECT_EQ(Magnetic_Symmetry_Error_Message.substr(0, c.message.size()), c.message) << c.text;
    }
}

TEST(MagneticCif, OperatorCompletionEdgeCases) {
    // A start value that none of the successful searches returns, so that the 0 below is seen to
    // be written by the call.
    int index = 7;
    std::vector<Vec3> list{{0.5f, 0.5f, 0.0f}};
    // A whole lattice vector is found without looking at the list, here with a count of 0, and
    // reports index 0.
    EXPECT_TRUE(Is_Lattice_Translation_In_List(Vec3{1.0f, 0.0f, 0.0f}, list, 0, index));
    EXPECT_EQ(index, 0);
    // A match with a list entry reports its position counted from 1.
    EXPECT_TRUE(Is_Lattice_Translation_In_List(Vec3{0.5f, 0.5f, 0.0f}, list, 1, index));
    EXPECT_EQ(index, 1);
    std::vector<Vec3> other{{0.0f, 0.5f, 0.5f}};
    // The difference between (1/2,0,0) and (0,1/2,1/2) is (1/2,-1/2,-1/2), which is no lattice
    // vector, so there is no match.
    EXPECT_FALSE(Is_Lattice_Translation_In_List(Vec3{0.5f, 0.0f, 0.0f}, other, 1, index));
    // P-1 from its two operators, identity listed second.
    Magnetic_Space_Group_Type g;
    g.Multip = 2;
    g.Operators = {{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {}}, {Identity_Rotation, {}}};
    // A moment is an axial vector: its matrix is the rotation times its determinant times the time
    // reversal. For the unprimed inversion that is -1 times -1, the identity matrix.
    g.Magnetic_Operators = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1.0f}, {Identity_Rotation, 1.0f}};
    g.Operator_Texts = {"-x,-y,-z", "x,y,z"};
    g.Magnetic_Operator_Texts = {"mx,my,mz", "mx,my,mz"};
    Magnetic_Group_From_MCIF_Operators(g);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // The completion works in place and moves the identity from second place to the front.
    EXPECT_EQ(g.Operator_Texts[0], "x,y,z");
    // The inversion is carried by the centrosymmetry code and not by the reduced set, so 1 reduced
    // operator times 2 gives Multip = 2.
    EXPECT_EQ(g.Reduced_Operator_Count, 1);
    EXPECT_EQ(g.Centrosymmetry_Code, 2);
    EXPECT_EQ(g.Multip, 2);
    // Anti-centring x+1/2,y,z with time reversal.
    Magnetic_Space_Group_Type a;
    a.Multip = 2;
    a.Operators = {{Identity_Rotation, {}}, {Identity_Rotation, {0.5f, 0.0f, 0.0f}}};
    Mat3i minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    // The rotation part is the identity with determinant 1, so time reversal alone turns the
    // moment matrix into its negative.
    a.Magnetic_Operators = {{Identity_Rotation, 1.0f}, {minus, -1.0f}};
    a.Operator_Texts = {"x,y,z", "x+1/2,y,z"};
    a.Magnetic_Operator_Texts = {"mx,my,mz", "-mx,-my,-mz"};
    Magnetic_Group_From_MCIF_Operators(a);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // A non-zero translation combined with time reversal is what makes the group type 4; it is
    // counted as an anti-centring and not as a centring.
    EXPECT_EQ(a.Magnetic_Type, 4);
    EXPECT_EQ(a.Anti_Centring_Count, 1);
    EXPECT_EQ(a.Magnetic_Operator_Texts[1], "-mx,-my,-mz");
    // The key is padded with blanks to six characters and carries the element in capitals and a
    // charge digit. With no charge in the symbol, Ho gets 3 and Fe gets 2. The first letter is J
    // for Ho and M for Fe and V.
    EXPECT_EQ(Magnetic_Form_Symbol("Fe3+"), "MFE3  ");
    EXPECT_EQ(Magnetic_Form_Symbol("Ho"), "JHO3  ");
    EXPECT_EQ(Magnetic_Form_Symbol("V3+"), "MV3   ");
    EXPECT_EQ(Magnetic_Form_Symbol("Fe"), "MFE2  ");
}

TEST(MagneticCif, InversionsOffTheOriginAndRepeatedInversions) {
    const Mat3i minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    // Builds a group from matrices alone. The operator and moment lists must be given in the same
    // order, as entry k of one belongs to entry k of the other.
    auto list = [](std::vector<Symmetry_Operator_Type> ops, std::vector<Moment_Operator_Type> mops) {
        Magnetic_Space_Group_Type g;
        // The size has to be taken before the move on the next line empties ops.
        g.Multip = static_cast<int>(ops.size());
        g.Operators = std::move(ops);
        g.Magnetic_Operators = std::move(mops);
        // Blank texts, one per operator, keep the four lists equally long; the matrices alone
        // describe the group.
        g.Operator_Texts.assign(g.Operators.size(), "");
        g.Magnetic_Operator_Texts.assign(g.Operators.size(), "");
        return g;
    };
    // The only inversion carries a translation: centric with the centre at half of it.
    auto off = list({{Identity_Rotation, {}}, {minus, {0.5f, 0.0f, 0.5f}}}, {{Identity_Rotation, 1.0f}, {minus, 1.0f}});
    Magnetic_Group_From_MCIF_Operators(off);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // Code 0 stands for a centre away from the origin, against 2 for one at the origin.
    EXPECT_EQ(off.Centrosymmetry_Code, 0);
    EXPECT_EQ(off.Centrosymmetry_Text, "Centric (-1 not at origin)");
    // The operator takes x to -x + 1/2, and the point it leaves in place is x = 1/4, half of the
    // translation.
    EXPECT_FLOAT_EQ(off.Centre_Coordinates[0], 0.25f);
    EXPECT_FLOAT_EQ(off.Centre_Coordinates[2], 0.25f);
    // An inversion away from the origin is not factored out: it stays in the reduced set beside
    // the identity, so both operators count there.
    EXPECT_EQ(off.Reduced_Operator_Count, 2);
    EXPECT_EQ(off.Multip, 2);
    // The inversion listed twice: one coset too many for the count.
    auto twice = list({{Identity_Rotation, {}}, {minus, {}}, {minus, {}}},
                      {{Identity_Rotation, 1.0f}, {Identity_Rotation, 1.0f}, {Identity_Rotation, 1.0f}});
    Magnetic_Group_From_MCIF_Operators(twice);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Warning! Multip=   3 Calculated Multip:    2");
    // No identity at all.
    auto none = list({{minus, {}}}, {{Identity_Rotation, 1.0f}});
    Magnetic_Group_From_MCIF_Operators(none);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, "The identity operator is not provided in the mCIF file");
}

// Reads a file, writes the structure and reads the result again. The second read is compared with
// the first, not with the text of the source file, so the test covers what the writer and the
// reader must agree on.
TEST(MagneticCif, WrittenFileReadsBackToTheSameGroupAndAtoms) {
    for (const char* file : {"LaMnO3_magnetic.mcif", "magnetic.example.NiO.mcif", "magnetic.disordered.example.CuMnO2.mcif"}) {
        Cell_Type cell;
        Magnetic_Space_Group_Type g;
        Magnetic_Atom_List_Type atoms;
        Magnetic_Structure_From_MCIF(data(file), cell, g, atoms);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
        auto out = std::filesystem::path(::testing::TempDir()) / (std::string("odx_written_") + file);
        ASSERT_TRUE(rt::open_write(78, out.string()).ok());
        Write_Magnetic_CIF(78, cell, g, atoms);
        // The channel has to be closed before the file is read back, or rows could still be
        // missing from it.
        rt::close(78);
        Cell_Type cell2;
        Magnetic_Space_Group_Type g2;
        Magnetic_Atom_List_Type atoms2;
        Magnetic_Structure_From_MCIF(out.string(), cell2, g2, atoms2);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << file << ": " << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(operator_set(g2), operator_set(g)) << file;
        EXPECT_EQ(g2.BNS_Number, g.BNS_Number);
        EXPECT_EQ(g2.BNS_Symbol, g.BNS_Symbol);
        EXPECT_EQ(g2.Parent_Number, g.Parent_Number);
        EXPECT_EQ(g2.Transform_To_Standard, g.Transform_To_Standard);
        EXPECT_EQ(g2.Propagation_Vector_Count, g.Propagation_Vector_Count);
        for (int k = 0; k < g.Propagation_Vector_Count; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(g2.Propagation_Vectors[static_cast<std::size_t>(k)][c], g.Propagation_Vectors[static_cast<std::size_t>(k)][c], 1e-6f);
        // The numbers pass through decimal text, so cells, coordinates and moments are compared
        // within a tolerance and not bit for bit.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(cell2.lengths[c], cell.lengths[c], 1e-4f);
        // The loop below indexes both lists with the same i, so unequal counts must stop the test
        // here.
        ASSERT_EQ(atoms2.N_Atoms, atoms.N_Atoms);
        for (int i = 0; i < atoms.N_Atoms; ++i) {
            const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
            const auto& b = atoms2.Atoms[static_cast<std::size_t>(i)];
            // The label field of the written row holds six characters; a longer label comes back
            // cut.
            EXPECT_EQ(a.Label.substr(0, 6), b.Label);
            EXPECT_EQ(a.Mult, b.Mult);
            // The writer and the reader scale the occupancy in opposite ways. For La in LaMnO3 the
            // stored 0.5 is written as 0.5 x 8/4 = 1 and read back as 1 x 4/8 = 0.5.
            EXPECT_NEAR(a.Occ, b.Occ, 1e-4f);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(a.Coords[c], b.Coords[c], 1e-4f);
                EXPECT_NEAR(a.Rk[0][c], b.Rk[0][c], 1e-4f) << file << " " << a.Label;
            }
        }
    }
}

// The writer's loops hold as many values per row as they have tags, so that any CIF
// reader pairs each operator with its moment part; numbers keep their leading blanks.
TEST(MagneticCif, WrittenLoopsHaveOneValuePerTag) {
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("P_S-1", "", g, std::nullopt, true, true);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    g.Magnetic_Cell = true;
    // The irrep lists below must each hold this many entries, one for every row of the loop.
    g.Irrep_Count = 4;
    g.Irrep_Id = {"mGM1+", "mY2", "mZ1", "mX1"};
    g.Irrep_Dimension = {1, 2, 1, 2};
    // A zero here is not printed: the mGM1+ row has one dimension and the mY2 row has two. A zero
    // modes number is left out in the same way, so the mY2 row ends with its action.
    g.Small_Irrep_Dimension = {0, 1, 0, 0};
    g.Irrep_Direction_Type = {"(a)", "(a,0)", "(a)", ""};
    g.Irrep_Action = {"primary", "secondary", "", ""};
    g.Irrep_Modes_Number = {3, 0, 2, 12};
    Cell_Type cell;
    Define_Cell(Vec3{5.25f, 6.0f, 7.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    Magnetic_Atom_List_Type none;
    auto out = std::filesystem::path(::testing::TempDir()) / "odx_written_loops.mcif";
    ASSERT_TRUE(rt::open_write(85, out.string()).ok());
    Write_Magnetic_CIF(85, cell, g, none);
    rt::close(85);
    const auto lines = odx_test::file_lines(out.string());
    // Finds a line by its whole text, blanks included. A missing line gives lines.size(), so
    // callers test the result with a less-than.
    auto at = [&](const std::string& line) {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? std::size_t(lines.size()) : static_cast<std::size_t>(it - lines.begin());
    };
    // Operator loop: three tags, then Multip rows of three values.
    const std::size_t head = at("_space_group_symop_magn_operation.id");
    // Keeps the two tag lookups and the first operator row inside the list; a missing tag gives
    // lines.size() and fails here.
    ASSERT_LT(head + 3, lines.size());
    EXPECT_EQ(lines[head + 1], "_space_group_symop_magn_operation.xyz");
    EXPECT_EQ(lines[head + 2], "_space_group_symop_magn_operation.mxmymz");
    ASSERT_GE(g.Multip, 2);
    for (int k = 0; k < g.Multip; ++k) {
        const std::string& row = lines[head + 3 + static_cast<std::size_t>(k)];
        // The id, the operator with its time reversal and the moment part are one word each. A
        // blank inside an operator would add a word and shift the pairing of values and tags.
        EXPECT_EQ(odx_test::words(row).size(), 3u) << row;
    }
    // Irrep rows: the dimension texts as written in (i4) and (2i4), the modes right after
    // the last non-blank character, also when the action or the direction type is blank.
    struct Row {
        const char* text;
    } rows[] = {{"mGM1+     1   (a)  primary   3"},
                {"mY2     2   1   (a,0)  secondary"},
                {"mZ1     1   (a)   2"},
                {"mX1     2  12"}};
    // The comparison covers the whole line, so one blank more or less between two fields fails.
    for (const auto& r : rows) EXPECT_LT(at(r.text), lines.size()) << r.text;
    // A value without deviation keeps the blank in front of it.
    const std::size_t a = static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("_cell_length_a"); }) -
        lines.begin());
    // If no line begins with the tag, a equals lines.size() and must not be used as an index.
    ASSERT_LT(a, lines.size());
    // Only the beginning is compared, which leaves the number of decimals after 5.25 free.
    EXPECT_TRUE(lines[a].starts_with("_cell_length_a     5.25")) << lines[a];
}

// The scattering symbol is a four-character field written under a6: two blanks, the
// symbol, its own padding. A negative coordinate after a short symbol stays a value
// of its own, and the file reads back with every site where it was.
TEST(MagneticCif, AtomSiteRowsKeepTheirValuesApart) {
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("P-1", "", g, std::nullopt, true, true);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    g.Magnetic_Cell = true;
    Cell_Type cell;
    Define_Cell(Vec3{5.0f, 6.0f, 7.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    // The prefix is the start of the expected row: the label in six characters, two blanks, then
    // the symbol padded to four. Mn2abcd loses its last letter, and Mn3+ fills its field
    // completely.
    struct Site {
        const char* label;
        const char* symbol;
        Vec3 x;
        const char* prefix;
    } sites[] = {
        {"Fe1", "Fe", Vec3{-0.125f, 0.25f, 0.375f}, "Fe1     Fe  "},
        {"Mn2abcd", "Mn3+", Vec3{0.1f, -0.2f, -0.3f}, "Mn2abc  Mn3+"},
        {"O", "O", Vec3{-0.5f, -0.25f, 0.125f}, "O" "       " "O  "},
    };
    Magnetic_Atom_List_Type atoms;
    // N_Atoms and the size of the vector are separate and have to be set to the same number.
    atoms.N_Atoms = 3;
    atoms.Atoms.resize(3);
    for (std::size_t i = 0; i < 3; ++i) {
        auto& a = atoms.Atoms[i];
        a.Label = sites[i].label;
        a.Scatt_Symbol = sites[i].symbol;
        a.Coords = sites[i].x;
        a.Occ = 0.5f;
        a.Mult = 2;
        a.Wyckoff_Letter = "i";
    }
    auto out = std::filesystem::path(::testing::TempDir()) / "odx_written_sites.mcif";
    ASSERT_TRUE(rt::open_write(86, out.string()).ok());
    Write_Magnetic_CIF(86, cell, g, atoms);
    rt::close(86);
    const auto lines = odx_test::file_lines(out.string());
    for (const auto& s : sites) {
        auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(s.prefix); });
        ASSERT_NE(row, lines.end()) << s.prefix;
        // A coordinate that ran into the symbol, such as Fe-0.125, would make one word of two and
        // leave eight.
        EXPECT_EQ(odx_test::words(*row).size(), 9u) << *row;
    }
    Cell_Type cell2;
    Magnetic_Space_Group_Type g2;
    Magnetic_Atom_List_Type atoms2;
    Magnetic_Structure_From_MCIF(out.string(), cell2, g2, atoms2);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    ASSERT_EQ(atoms2.N_Atoms, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        // The symbol comes back without the padding it had in the written field.
        EXPECT_EQ(atoms2.Atoms[i].Scatt_Symbol, sites[i].symbol);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(atoms2.Atoms[i].Coords[c], sites[i].x[c], 1e-4f) << sites[i].label;
    }
}

// The occupancy of a site row is occ x Multip / multiplicity; a multiplicity of zero is
// taken as 1, so that no infinite occupancy reaches the file.
TEST(MagneticCif, SiteOccupancyIsScaledByTheGroupMultiplicity) {
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("P-1", "", g, std::nullopt, true, true);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // The expected occupancies below are worked out for a group multiplicity of 2.
    ASSERT_EQ(g.Multip, 2);
    Cell_Type cell;
    Define_Cell(Vec3{5.0f, 6.0f, 7.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    // With Multip = 2 the written values are 0.5 x 2/2 = 0.5, 0.25 x 2/1 = 0.5, 0.5 x 2/1 = 1 for
    // the zero taken as 1, and 0.5 x 2/-1 = -1. The last case shows that a negative multiplicity
    // is used as it stands.
    struct Case {
        const char* label;
        int mult;
        float occ;
        float written;
    } cases[] = {{"A1", 2, 0.5f, 0.5f}, {"A2", 1, 0.25f, 0.5f}, {"A3", 0, 0.5f, 1.0f}, {"A4", -1, 0.5f, -1.0f}};
    Magnetic_Atom_List_Type atoms;
    atoms.N_Atoms = 4;
    atoms.Atoms.resize(4);
    for (std::size_t i = 0; i < 4; ++i) {
        auto& a = atoms.Atoms[i];
        a.Label = cases[i].label;
        a.Scatt_Symbol = "Fe";
        a.Occ = cases[i].occ;
        a.Mult = cases[i].mult;
    }
    auto out = std::filesystem::path(::testing::TempDir()) / "odx_written_occupancy.mcif";
    ASSERT_TRUE(rt::open_write(87, out.string()).ok());
    Write_Magnetic_CIF(87, cell, g, atoms);
    rt::close(87);
    const auto lines = odx_test::file_lines(out.string());
    for (const auto& c : cases) {
        auto row = std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(std::string(c.label) + " "); });
        ASSERT_NE(row, lines.end()) << c.label;
        const auto w = odx_test::words(*row);
        ASSERT_EQ(w.size(), 9u) << *row;
        // Exact comparison works here because 0.5, 1 and -1 have exact binary values. Word 6 of
        // the row is the occupancy and word 7 the multiplicity.
        EXPECT_EQ(std::stof(w[6]), c.written) << *row;
        // The multiplicity column shows the stored number, 0 and -1 included; the replacement of
        // zero by 1 applies to the division alone.
        EXPECT_EQ(w[7], std::to_string(c.mult)) << *row;
    }
}

// The placeholder irrep loop stands for a count of zero; a negative count writes none.
TEST(MagneticCif, IrrepLoopPlaceholderOnlyForZeroRepresentations) {
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("P-1", "", g, std::nullopt, true, true);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    Cell_Type cell;
    Define_Cell(Vec3{5.0f, 6.0f, 7.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    Magnetic_Atom_List_Type none;
    // Both counts write to the same path, and the zero count goes first. The second pass therefore
    // also depends on the open replacing the old content, or the tag from the first pass would
    // still be found.
    for (int count : {0, -1}) {
        g.Irrep_Count = count;
        auto out = std::filesystem::path(::testing::TempDir()) / "odx_written_irreps.mcif";
        ASSERT_TRUE(rt::open_write(88, out.string()).ok());
        Write_Magnetic_CIF(88, cell, g, none);
        rt::close(88);
        const auto lines = odx_test::file_lines(out.string());
        const bool loop = std::find(lines.begin(), lines.end(), "_irrep_id") != lines.end();
        const bool row = std::find(lines.begin(), lines.end(), " ?  ?  ?  ?  ?  ?") != lines.end();
        // Tag and placeholder row go together: both are present for 0 and both are absent for -1.
        EXPECT_EQ(loop, count == 0) << count;
        EXPECT_EQ(row, count == 0) << count;
    }
}

#include "spacegroups/set_spacegroup.h"

TEST(InducedMoments, MomentIsTheSiteConstrainedTensorTimesTheField) {
    Cell_Type cell;
    Define_Cell(Vec3{5.0f, 5.0f, 5.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    Space_Group_Type spg;
    Set_SpaceGroup("P 4/m m m", spg);
    Magnetic_Atom_List_Type atoms;
    atoms.N_Atoms = 2;
    atoms.Atoms.resize(2);
    atoms.Atoms[0].Coords = {0.0f, 0.0f, 0.0f};
    // The first three values are the diagonal of the tensor and the last three its off-diagonal
    // terms. The latter are set to non-zero values so that their removal by the site symmetry can
    // be seen.
    atoms.Atoms[0].Chi = {1.0f, 1.0f, 3.0f, 0.5f, 0.2f, 0.1f};
    // Non-zero on purpose: the zero found after the call shows that the routine clears the
    // imaginary part.
    atoms.Atoms[0].Ik[0] = {9.0f, 9.0f, 9.0f};
    // A general position, where no symmetry operator constrains the tensor, so the values given
    // here are used unchanged.
    atoms.Atoms[1].Coords = {0.13f, 0.27f, 0.31f};
    atoms.Atoms[1].Chi = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f};
    Induced_Moments_From_Field(cell, spg, 2.0f, Vec3{0.0f, 0.0f, 1.0f}, atoms);
    const auto& a = atoms.Atoms[0];
    EXPECT_NEAR(a.Chi[3], 0.0f, 1e-6f);  // forbidden at 4/mmm
    EXPECT_NEAR(a.Chi[4], 0.0f, 1e-6f);
    // Taken from the tensor after the call, since the site constraint may have changed it. With
    // the field along z, only the z column of the tensor contributes.
    EXPECT_NEAR(a.Rk[0][2], 0.4f * a.Chi[2], 1e-5f);
    EXPECT_NEAR(a.Rk[0][0], 0.0f, 1e-6f);
    EXPECT_EQ(a.Ik[0][0], 0.0f);
    // The unconstrained atom keeps 3 as its third diagonal term, and 0.4 x 3 = 1.2.
    EXPECT_NEAR(atoms.Atoms[1].Rk[0][2], 1.2f, 1e-5f);
    EXPECT_EQ(Magnetic_Form_Symbol("Cu2+"), "MCU2  ");
    EXPECT_EQ(Magnetic_Form_Symbol("Ce3+"), "JCE3  ");
    // A digit with no "+" behind it is not taken as the charge: it stays in the name, and the
    // default 2 is added after it.
    EXPECT_EQ(Magnetic_Form_Symbol("Fe3"), "MFE32 ");
    // A zero direction is no field: zero moments, not NaN.
    Induced_Moments_From_Field(cell, spg, 2.0f, Vec3{}, atoms);
    // The call before left 1.2 in the z component, so the zeros show that old moments are
    // overwritten and not just skipped.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(atoms.Atoms[1].Rk[0][c], 0.0f);
    // A "+" in the first column has no charge digit before it: the charge stays 3.
    EXPECT_EQ(Magnetic_Form_Symbol("+"), "M3    ");
}

TEST(MagneticCif, SingleValuedItemsInEitherStyle) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "odx_mcif";
    std::filesystem::create_directories(dir);
    // The smallest operator loop that reads without error. It is added to every case so that a
    // failure can come only from the items under test.
    const std::string ops =
        "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n";
    // The cases mix the underscore and dot forms of the tags. An item given twice keeps its last
    // value: P_C 4/n c c followed by P1 ends as P1.
    struct Case {
        std::string items;
        bool standard;
        std::string bns, parent;
    } cases[] = {
        {"_magnetic_space_group_standard_setting 'yes'\n_magnetic_space_group_bns_name 'P 1'\n"
         "_Parent_Space_Group.name_H-M Pnma\n",
         true, "P 1", "nm"},
        {"_magnetic_space_group.standard_setting yes\n_space_group.magn_name_BNS \"P_C 4/n c c\"\n"
         "_space_group.magn_name_BNS \"P1\"\n",
         false, "P1", ""},
    };
    int k = 0;
    for (const auto& c : cases) {
        auto p = dir / ("items" + std::to_string(k++) + ".mcif");
        std::ofstream(p) << c.items << ops;
        Cell_Type cell;
        Magnetic_Space_Group_Type g;
        Magnetic_Atom_List_Type atoms;
        Magnetic_Structure_From_MCIF(p.string(), cell, g, atoms);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(g.Standard_Setting, c.standard);
        EXPECT_EQ(g.BNS_Symbol, c.bns);
        EXPECT_EQ(g.Parent_Symbol, c.parent);
        EXPECT_FALSE(g.Magnetic_Cell);
        // A file with no atom loop is no error; it gives an empty atom list.
        EXPECT_EQ(atoms.N_Atoms, 0);
    }
}

TEST(MagneticCif, GreyGroupsFromOperatorsAreTypeTwo) {
    // 1' listed first: it is not taken as the identity.
    Magnetic_Space_Group_Type g;
    Mat3i minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    g.Multip = 2;
    g.Operators = {{Identity_Rotation, {}}, {Identity_Rotation, {}}};
    // Both entries have the identity rotation and no translation, so time reversal is the one
    // thing that separates 1' from the identity.
    g.Magnetic_Operators = {{minus, -1.0f}, {Identity_Rotation, 1.0f}};
    g.Operator_Texts = {"x,y,z", "x,y,z"};
    g.Magnetic_Operator_Texts = {"-mx,-my,-mz", "mx,my,mz"};
    Magnetic_Group_From_MCIF_Operators(g);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Magnetic_Type, 2);
    // The true identity has been moved in front of 1', although the input listed it second.
    EXPECT_EQ(g.Magnetic_Operators[0].Time_Reversal, 1.0f);
    // The count includes the zero translation, so a primitive group has 1. The operator 1' is
    // counted on the other side, as an anti-centring with zero translation.
    EXPECT_EQ(g.Centring_Count, 1);
    EXPECT_EQ(g.Anti_Centring_Count, 1);
    EXPECT_EQ(g.Magnetic_Operators[1].Time_Reversal, -1.0f);
    EXPECT_EQ(g.Operator_Texts[0], "x,y,z");
    EXPECT_EQ(g.Magnetic_Operator_Texts[0], "mx,my,mz");
    EXPECT_EQ(g.Magnetic_Operator_Texts[1], "-mx,-my,-mz");
    // P-1.1' in every order of its four operators: the two unprimed ones are the reduced
    // set, 1' the anti-translation, and the rebuilt list holds the four again.
    const Symmetry_Operator_Type one{Identity_Rotation, {}}, bar{minus, {}};
    // One primed moment matrix serves both 1' and -1': determinant times rotation is the identity
    // for either, and time reversal then changes its sign.
    const Moment_Operator_Type plain{Identity_Rotation, 1.0f}, primed{minus, -1.0f};
    const std::vector<std::pair<Symmetry_Operator_Type, Moment_Operator_Type>> p1bar = {
        {one, plain}, {bar, plain}, {one, primed}, {bar, primed}};
    // next_permutation visits all 24 orders only when it starts from the sorted one.
    std::vector<int> order{0, 1, 2, 3};
    do {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2] << order[3]);
        Magnetic_Space_Group_Type q;
        q.Multip = 4;
        for (int i : order) {
            q.Operators.push_back(p1bar[static_cast<std::size_t>(i)].first);
            q.Magnetic_Operators.push_back(p1bar[static_cast<std::size_t>(i)].second);
        }
        // The texts are left blank, so the ones compared below must have been made from the
        // matrices.
        q.Operator_Texts.assign(4, "");
        q.Magnetic_Operator_Texts.assign(4, "");
        Magnetic_Group_From_MCIF_Operators(q);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(q.Magnetic_Type, 2);
        // The four operators split into 1 reduced operator, times 2 for the centre, times 2 for
        // the translation part with and without time reversal.
        EXPECT_EQ(q.Reduced_Operator_Count, 1);
        EXPECT_EQ(q.Centrosymmetry_Code, 2);
        EXPECT_EQ(q.Anti_Centring_Count, 1);
        // The loop below reads four texts, so another length has to stop the test first.
        ASSERT_EQ(q.Operator_Texts.size(), 4u);
        std::set<std::string> texts;
        // Joining both texts keeps each operator tied to its moment part, and the set leaves their
        // order free. Four different strings must remain, so a repeated operator would show as a
        // missing one.
        for (std::size_t i = 0; i < 4; ++i) texts.insert(q.Operator_Texts[i] + " " + q.Magnetic_Operator_Texts[i]);
        EXPECT_EQ(texts, (std::set<std::string>{"x,y,z mx,my,mz", "-x,-y,-z mx,my,mz", "x,y,z -mx,-my,-mz",
                                                "-x,-y,-z -mx,-my,-mz"}));
        // The place of the identity is the one position in the rebuilt list that is fixed.
        EXPECT_EQ(q.Operator_Texts[0] + " " + q.Magnetic_Operator_Texts[0], "x,y,z mx,my,mz");
    } while (std::next_permutation(order.begin(), order.end()));
    // The written grey group of the database reads back as type 2.
    Magnetic_Space_Group_Type db;
    Magnetic_Space_Group_From_Database("Pnma1'", "", db, std::nullopt, true, true);
    auto out = std::filesystem::path(::testing::TempDir()) / "odx_grey.mcif";
    ASSERT_TRUE(rt::open_write(84, out.string()).ok());
    Cell_Type cell;
    Define_Cell(Vec3{5.0f, 6.0f, 7.0f}, Vec3{90.0f, 90.0f, 90.0f}, cell);
    Magnetic_Atom_List_Type none;
    Write_Magnetic_CIF(84, cell, db, none);
    rt::close(84);
    Magnetic_Space_Group_Type back;
    Magnetic_Atom_List_Type atoms;
    Cell_Type c2;
    Magnetic_Structure_From_MCIF(out.string(), c2, back, atoms);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(back.Magnetic_Type, 2);
    // Pnma has 8 operators, and the grey group holds each of them with and without time reversal:
    // 8 x 2 = 16.
    EXPECT_EQ(back.Multip, 16);
    EXPECT_EQ(operator_set(back), operator_set(db));
}

TEST(MagneticCif, CompletionRebuildsEveryDatabaseGroupFromItsOperatorList) {
    // Failures are counted and checked after the loop, so that one bad group does not hide the
    // rest and the totals show how far a change reaches.
    int failed = 0, wrong_type = 0, wrong_set = 0;
    for (int n = 1; n <= 1651; ++n) {
        Magnetic_Space_Group_Type db;
        Magnetic_Space_Group_From_Database(std::to_string(n), "", db, std::nullopt, true, true);
        Magnetic_Space_Group_Type g;
        g.Multip = db.Multip;
        // The list in reverse order: the identity comes last.
        g.Operators.assign(db.Operators.rbegin(), db.Operators.rend());
        // The four lists have to be reversed together, since entry k in each of them describes the
        // same operator.
        g.Magnetic_Operators.assign(db.Magnetic_Operators.rbegin(), db.Magnetic_Operators.rend());
        g.Operator_Texts.assign(db.Operator_Texts.rbegin(), db.Operator_Texts.rend());
        g.Magnetic_Operator_Texts.assign(db.Magnetic_Operator_Texts.rbegin(), db.Magnetic_Operator_Texts.rend());
        Magnetic_Group_From_MCIF_Operators(g);
        if (Magnetic_Symmetry_Error_Flag) {
            ++failed;
            // A group whose completion failed is counted once; its type and operators are not
            // compared.
            continue;
        }
        // The type is not copied into g, so the completion must have derived it from the operators
        // alone.
        if (g.Magnetic_Type != db.Magnetic_Type) ++wrong_type;
        if (operator_set(g) != operator_set(db)) ++wrong_set;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong_type, 0);
    EXPECT_EQ(wrong_set, 0);
}

namespace {

// Builds a row by hand in the two forms that the assembly takes: the separate words and the same
// words joined by single blanks. The text is finished before the words are moved out.
mcif_detail::Row mcif_row(std::vector<std::string> words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
    return {std::move(words), text};
}

}  // namespace

// Rows too short for their loop and a group without operators leave the atom and the
// vector as they were, with finite values.
TEST(MagneticCifAssembly, ShortRowsAndAGroupWithoutOperatorsChangeNothing) {
    // The parsed state is filled in directly, which tests the assembly without any file or text
    // reading.
    mcif_detail::Mcif_State st;
    st.site_col = {1, 2, 3, 4, 5, 0, 0, 6, 7, 0};  // label, type, x, y, z, occupancy, multiplicity
    st.site_rows.push_back(mcif_row({"Fe1", "Fe3+", "0", "0", "0", "0.5", "4"}));
    // The type row has a single word, too short to give the atom anything, so the symbol must stay
    // Fe3+ as the site row has it.
    st.type_rows.push_back(mcif_row({"Fe"}));
    // One component follows the id where a vector needs three, so the row must not change any part
    // of the stored vector.
    st.prop_rows.push_back(mcif_row({"k1", "1/2"}));
    Cell_Type cell;
    Define_Cell({5, 5, 5}, {90, 90, 90}, cell);
    Magnetic_Space_Group_Type group;
    // With no operators the usual factor would be 4/0. The occupancy has to stay at 0.5 and must
    // not become infinite.
    group.Multip = 0;
    group.Propagation_Vector_Id.assign(1, {});
    // A recognisable start value: had the short row been applied, the first component would have
    // become 0.5.
    group.Propagation_Vectors.assign(1, Vec3{0.25f, 0.25f, 0.25f});
    Magnetic_Atom_List_Type atoms;
    mcif_detail::Assemble_MCIF_Structure(st, cell, group, atoms);
    ASSERT_EQ(atoms.N_Atoms, 1);
    const auto& a = atoms.Atoms[0];
    EXPECT_EQ(a.Scatt_Symbol, "Fe3+");
    EXPECT_FLOAT_EQ(a.Occ, 0.5f);
    EXPECT_EQ(a.Mult, 4);
    EXPECT_EQ(group.Propagation_Vectors[0], (Vec3{0.25f, 0.25f, 0.25f}));
}
