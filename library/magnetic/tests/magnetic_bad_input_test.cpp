// Bad input: a database that is missing or cut short, seen through the group
// lookup; malformed magnetic CIF headers; magnetic CIF files cut short or with
// lines missing (these must fail or succeed, never crash).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "magnetic/magnetic_cif.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listings.h"
#include "magnetic/magnetic_groups.h"
#include "magnetic/magnetic_pcr_reader.h"
#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "test_support/text_files.h"

using namespace odx;

namespace {

// Each test works in a folder of its own below the test temp directory. Files left by an earlier
// run stay there and are overwritten, so a case that needs an absent file must use a name that is
// never written.
std::filesystem::path scratch_dir(const std::string& name) {
    auto d = std::filesystem::path(::testing::TempDir()) / "odx_magnetic_bad_input" / name;
    std::filesystem::create_directories(d);
    return d;
}

// Sets KORVANE for one scope and restores it afterwards.
struct Korvane_Scope {
    std::string old;
    // Tells an unset variable from an empty one, since the first must be removed again rather than
    // set to an empty text.
    bool had = false;
    explicit Korvane_Scope(const std::string& value) {
        // The value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        const char* o = std::getenv("KORVANE");
        had = o != nullptr;
        if (had) old = o;
        setenv("KORVANE", value.c_str(), 1);
    }
    ~Korvane_Scope() {
        if (had) setenv("KORVANE", old.c_str(), 1);
        else unsetenv("KORVANE");
        // A database loaded from the folder of this scope must not serve a later lookup, so it is
        // dropped together with the variable.
        Deallocate_Magnetic_Database();
    }
};

// Line ends are removed; a last line without one still counts, and a final line end adds no empty
// line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Joins the lines first to last - 1 without line skip, each closed by a line end. A skip at or
// beyond last leaves nothing out.
std::string join_lines(const std::vector<std::string>& lines, std::size_t first, std::size_t last, std::size_t skip) {
    std::string out;
    for (std::size_t i = first; i < last; ++i)
        if (i != skip) out += lines[i] + "\n";
    return out;
}

}  // namespace

// The lookup reports a database it cannot read in its own error state, and
// builds no group; a later call with a sound database works again.
TEST(MagneticBadInput, LookupWithAMissingOrTruncatedDatabase) {
    const std::string good = std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt";
    const std::string all = odx_test::file_text(good);
    // A size check first: a third of a short or empty file would not cut the database in the
    // middle of its groups.
    ASSERT_GT(all.size(), 1000000u);
    auto missing = scratch_dir("missing");
    auto cut = scratch_dir("cut");
    std::filesystem::create_directories(cut / "Docs");
    // The temporary stream closes at the end of the statement, so the whole cut text is written
    // out before a lookup reads it. The same holds for the other files written this way.
    std::ofstream(cut / "Docs" / "magnetic_data.txt") << all.substr(0, all.size() / 3);
    struct Case {
        std::filesystem::path dir;
        std::string message_start;
    } cases[] = {
        {missing, " => The magnetic group database could not be read:      Error opening the data base: "},
        {cut, " => The magnetic group database could not be read:      Error reading magnetic group #"},
    };
    for (const auto& c : cases) {
        Korvane_Scope k(c.dir.string());
        // A loaded database stays in memory between lookups, so it is dropped to make this case
        // read its own folder.
        Deallocate_Magnetic_Database();
        // A low number, a symbol and the highest number: all three must fail alike, even where the
        // wanted group stands near the start of the file.
        for (const char* text : {"1", "Pnma", "1651"}) {
            Magnetic_Space_Group_Type g;
            Magnetic_Space_Group_From_Database(text, "", g, std::nullopt, std::nullopt, true);
            EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.dir << " " << text;
            // rfind from position 0 is a test for a prefix; the rest of the message holds varying
            // text such as the folder.
            EXPECT_EQ(Magnetic_Symmetry_Error_Message.rfind(c.message_start, 0), 0u) << Magnetic_Symmetry_Error_Message;
            // Whole, however long the folder: the missing database is named with it.
            if (c.dir == missing) {
                EXPECT_NE(Magnetic_Symmetry_Error_Message.find(c.dir.string()), std::string::npos) << Magnetic_Symmetry_Error_Message;
            }
            // A failed lookup must leave an empty record, not a group filled in part.
            EXPECT_EQ(g.Multip, 0);
            EXPECT_TRUE(g.Operators.empty());
            EXPECT_EQ(g.Shubnikov_Number, 0);
        }
    }
    // The kept database of a failed load is read again by the next lookup.
    Korvane_Scope k(std::string(ODX_DATA_DIR));
    Magnetic_Space_Group_Type g;
    // With the sound data folder the lookup that failed above must succeed; 1651 is the highest
    // group number, with BNS number 230.149.
    Magnetic_Space_Group_From_Database("1651", "", g, std::nullopt, std::nullopt, true);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.BNS_Number, "230.149");
}

// Database files cut at many points, some inside a number or a quoted text:
// every one either fails with a message or (cut after the last value) loads.
TEST(MagneticBadInput, DatabaseCutAnywhereFailsCleanly) {
    const std::string all = odx_test::file_text(std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt");
    auto dir = scratch_dir("cuts");
    int failed = 0;
    const int pieces = 12;
    for (int k = 1; k < pieces; ++k) {
        // Eleven cuts, one near each twelfth of the file; the extra 7 k characters shift each of
        // them by a different amount. At k = 11 the shift is 77 characters, so the cut is still
        // well before the end of the file.
        std::size_t at = all.size() / pieces * static_cast<std::size_t>(k) + static_cast<std::size_t>(k * 7);
        auto p = dir / ("cut" + std::to_string(k) + ".txt");
        std::ofstream(p) << all.substr(0, at);
        Load_Magnetic_Database_File(p.string());
        ASSERT_TRUE(Database_Error_Flag) << at;
        EXPECT_EQ(Database_Error_Message.rfind("     Error reading", 0), 0u) << Database_Error_Message;
        ++failed;
    }
    // A value that is no integer where a count is expected.
    std::string bad = all;
    // The line end in front ties the search to the start of the first group's entry.
    std::size_t first_group = bad.find("\n1 1 \"1.1\"");
    ASSERT_NE(first_group, std::string::npos);
    // Steps over two line ends, those of the entry line and of the type line, so count_line + 1 is
    // the first character of the line with the count; exactly this character becomes a letter.
    std::size_t count_line = bad.find('\n', bad.find('\n', first_group + 1) + 1);  // after the type line
    bad.replace(count_line + 1, 1, "x");
    auto p = dir / "letter.txt";
    std::ofstream(p) << bad;
    Load_Magnetic_Database_File(p.string());
    EXPECT_TRUE(Database_Error_Flag);
    EXPECT_EQ(Database_Error_Message.rfind("     Error reading magnetic group #   1", 0), 0u) << Database_Error_Message;
    // Confirms that the loop ran through all 11 cuts.
    EXPECT_EQ(failed, pieces - 1);
    // Leaves no broken database in memory for the tests that follow.
    Deallocate_Magnetic_Database();
}

// The loop-header and value messages of the magnetic CIF reader, and a file
// that does not exist.
TEST(MagneticBadInput, MalformedMagneticCifHeadersAndValues) {
    auto dir = scratch_dir("mcif");
    // A sound operator loop, put before the moment-loop case so that the reader has operators and
    // the error in the later loop is the one reported.
    const std::string ops =
        "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n";
    struct Case {
        // message is the start of the expected text. The angle of 30 digits is expected to be
        // quoted with its first 24 only. The rows x,x,z and mx,my,0 give matrices of determinant
        // 0, which no symmetry rotation has.
        std::string text, message;
    } cases[] = {
        {"_parent_space_group.IT_number  abc\n", " Error reading the number of the parent space group"},
        {"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha q\n",
         " Error reading the magnetic unit cell parameter 'alpha' -> "},
        {"_cell_angle_beta\n", " Error reading the magnetic unit cell parameter 'beta' -> "},
        {"_cell_angle_gamma ?x\n", " Error reading the magnetic unit cell parameter 'gamma' -> "},
        {"_cell_length_c z\n", " Error reading the magnetic unit cell parameter 'c' -> "},
        // Numbers that no cell has: a length of 0 or less, an angle out of (0, 180).
        {"_cell_length_a 5\n_cell_length_b 0\n",
         " Error reading the magnetic unit cell parameter 'b' -> 0 (line 2) is no positive length"},
        {"_cell_length_c -4.2(1)\n", " Error reading the magnetic unit cell parameter 'c' -> -4.2(1) (line 1) is no positive length"},
        {"_magnetic_cell_length_a -0.0\n",
         " Error reading the magnetic unit cell parameter 'a' -> -0.0 (line 1) is no positive length"},
        {"_cell_angle_alpha 0\n",
         " Error reading the magnetic unit cell parameter 'alpha' -> 0 (line 1) is no angle between 0 and 180 degrees"},
        {"_cell_angle_beta 180\n",
         " Error reading the magnetic unit cell parameter 'beta' -> 180 (line 1) is no angle between 0 and 180 degrees"},
        {"_cell_angle_gamma 123456789012345678901234567890\n",
         " Error reading the magnetic unit cell parameter 'gamma' -> 123456789012345678901234 (line 1) is no angle"},
        {"loop_\n_space_group_magn_transforms.id\n_space_group_magn_transforms.Pp_abc\n_other\n",
         " Error reading _space_group_magn_transforms in loop"},
        {"loop_\n_magnetic_propagation_vector_seq_id\n_other\n", " Error reading the propagation vector loop"},
        {"loop_\n_atom_type_symbol\n_atom_type_symbol_x\n_other\n", " Error reading the _atom_type_symbol in loop"},
        {"loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n_other\n",
         " Error reading the magnetic_atom_site_moment_symmetry_constraints loop"},
        {"loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n_other\n",
         " Error reading the _magnetic_space_group_symop_operation loop"},
        {"loop_\n_space_group_symop.magn_id\n_other\n", " Error reading the _space_group_symop.magn_operation loop"},
        {"loop_\n_space_group_symop_magn_id\n_other\n", " Error reading the _space_group_symop.magn_operation loop"},
        {"loop_\n_space_group_symop.magn_centering_id\n_other\n",
         " Error reading the _space_group_symop_magn_centering loop"},
        {"loop_\n_space_group_symop_magn_centering.id\n_other\n",
         " Error reading the _space_group_symop_magn_centering.xyz loop"},
        {ops + "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_other\n",
         " Error reading the magnetic_atom_site_moment loop"},
        {"loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n_space_group_symop.magn_operation_mxmymz\n"
         "1 x,y,z,+1 mx,my,mz\n\n"
         "loop_\n_space_group_symop.magn_centering_id\n_space_group_symop.magn_centering_xyz\n"
         "_space_group_symop.magn_centering_mxmymz\n1 x,y,z,+1 mx,my,mz\n2 x+1/2,y,z,? mx,my,mz\n",
         " Error reading the time inversion in line: 2 x+1/2,y,z,? mx,my,mz"},
        {"loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n"
         "_magnetic_space_group_symop_operation_mxmymz\n_magnetic_space_group_symop_operation_timereversal\n1 x,y,z mx,my,mz\n",
         " Error reading the time inversion in line: 1 x,y,z mx,my,mz"},
        // A time inversion other than +1 or -1 is refused.
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 -x,-y,-z,999999999\n",
         " Error reading the time inversion in line: 2 -x,-y,-z,999999999"},
        {"loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n"
         "_magnetic_space_group_symop_operation_mxmymz\n_magnetic_space_group_symop_operation_timereversal\n1 x,y,z mx,my,mz 0\n",
         " Error reading the time inversion in line: 1 x,y,z mx,my,mz 0"},
        // Coefficients that make no symmetry rotation are refused before use.
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 999999999x,-y,z,+1\n",
         " Error reading the symmetry operator in line: 2 999999999x,-y,z,+1"},
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 x,x,z,+1\n",
         " Error reading the symmetry operator in line: 2 x,x,z,+1"},
        {"loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n_space_group_symop.magn_operation_mxmymz\n"
         "1 x,y,z,+1 mx,my,mz\n2 -x,-y,z,+1 -99999mx,-my,mz\n",
         " Error reading the symmetry operator in line: 2 -x,-y,z,+1 -99999mx,-my,mz"},
        {"loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n"
         "_magnetic_space_group_symop_operation_mxmymz\n_magnetic_space_group_symop_operation_timereversal\n1 x,y,z mx,my,0 1\n",
         " Error reading the symmetry operator in line: 1 x,y,z mx,my,0 1"},
        // Operators only, but no identity with time reversal +1: not a group.
        {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,-1\n",
         "The identity operator is not provided in the mCIF file"},
        // The loop header is the last line of the file.
        {"loop_\n", " No symmetry operators have been provided in the MCIF file "},
        {"loop_\n_space_group_symop_magn_operation.id\n", " Error reading the _space_group_symop_magn_operation loop"},
    };
    int k = 0;
    for (const auto& c : cases) {
        auto p = dir / ("bad" + std::to_string(k++) + ".mcif");
        std::ofstream(p) << c.text;
        // New records for each case, so nothing read from one file can show up in the next.
        Cell_Type cell;
        Magnetic_Space_Group_Type g;
        Magnetic_Atom_List_Type atoms;
        Magnetic_Structure_From_MCIF(p.string(), cell, g, atoms);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.text;
        // Only the start is compared. It also ties the error to this file, as the flag alone could
        // still be set from the case before.
        EXPECT_EQ(Magnetic_Symmetry_Error_Message.substr(0, c.message.size()), c.message)
            << c.text << " -> " << Magnetic_Symmetry_Error_Message;
        EXPECT_LE(Magnetic_Symmetry_Error_Message.size(), 150u);
    }
    Cell_Type cell;
    Magnetic_Space_Group_Type g;
    Magnetic_Atom_List_Type atoms;
    const std::string none = (dir / "no_such_file.mcif").string();
    Magnetic_Structure_From_MCIF(none, cell, g, atoms);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    // The text before the name takes 59 of the 150 characters, so this exact match holds for paths
    // of up to 91 characters.
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " No symmetry operators have been provided in the MCIF file " + none);
    EXPECT_EQ(atoms.N_Atoms, 0);
    // A long file name: the message keeps its 150 characters.
    const std::string deep = (dir / (std::string(120, 'n') + ".mcif")).string();
    // The file name alone has 125 characters, which with the 59 before it passes 150, so the
    // expected text is cut in the same way.
    Magnetic_Structure_From_MCIF(deep, cell, g, atoms);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message,
              (" No symmetry operators have been provided in the MCIF file " + deep).substr(0, 150));
}

// Every magnetic CIF of the test data cut after each line, and with each line
// left out in turn: the reader returns (flag set or not) with a consistent
// record, whatever is missing.
// An operator loop counted and a later operator loop without rows: the rows go into one
// store, so the operator counted is the earlier loop's row, still there; nothing is read
// past the rows of the file.
TEST(MagneticBadInput, OperatorLoopWithFewerRowsThanCounted) {
    auto dir = scratch_dir("mcif_rows");
    // The two loops use different tag spellings, the first with a moment column and the second
    // without, and the second ends with its header.
    const std::string text =
        "loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n_space_group_symop.magn_operation_mxmymz\n"
        "1 x,y,z,+1 mx,my,mz\n\n"
        "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n";
    const auto p = dir / "rows.mcif";
    std::ofstream(p) << text;
    Cell_Type cell;
    Magnetic_Space_Group_Type g;
    Magnetic_Atom_List_Type atoms;
    Magnetic_Structure_From_MCIF(p.string(), cell, g, atoms);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Multip, 1);
    EXPECT_EQ(g.Operator_Texts[0], "x,y,z");
}

TEST(MagneticBadInput, MagneticCifFilesCutOrWithALineMissing) {
    auto dir = scratch_dir("cut_mcif");
    int reads = 0, failures = 0;
    for (const char* name : {"LaMnO3_magnetic.mcif", "Mn3Ge_IR2.mcif", "magnetic.disordered.example.CuMnO2.mcif",
                             "magnetic.example.NiO.mcif", "magnetic.incommensurate.example.Cr.mcif",
                             "magnetic.ncl.example.GdB4.mcif"}) {
        auto lines = split_lines(odx_test::file_text(std::string(TEST_DATA_DIR) + "/" + name));
        ASSERT_GT(lines.size(), 10u) << name;
        // An index past the last line, used as skip to leave nothing out.
        const std::size_t none = lines.size();
        std::vector<std::string> variants;
        // Keeps the first n lines, from 1 to all but the last; the next loop drops one line at a
        // time. A file of 100 lines gives 99 + 100 = 199 variants.
        for (std::size_t n = 1; n < lines.size(); ++n) variants.push_back(join_lines(lines, 0, n, none));
        for (std::size_t s = 0; s < lines.size(); ++s) variants.push_back(join_lines(lines, 0, lines.size(), s));
        auto p = dir / name;
        for (const auto& text : variants) {
            // All variants of a file go through one path; opening it for writing empties it first.
            std::ofstream(p) << text;
            Cell_Type cell;
            Magnetic_Space_Group_Type g;
            Magnetic_Atom_List_Type atoms;
            Magnetic_Structure_From_MCIF(p.string(), cell, g, atoms);
            ++reads;
            if (Magnetic_Symmetry_Error_Flag) {
                ++failures;
                // A failed read needs only a message. Its record may be incomplete, so the checks
                // below are skipped.
                EXPECT_FALSE(Magnetic_Symmetry_Error_Message.empty());
                continue;
            }
            // A group read without failure holds all its operators, identity first.
            ASSERT_GT(g.Multip, 0) << name;
            // Multip and the two operator arrays must agree, otherwise a loop up to Multip would
            // run past the shorter one.
            ASSERT_EQ(g.Operators.size(), static_cast<std::size_t>(g.Multip)) << name;
            ASSERT_EQ(g.Magnetic_Operators.size(), static_cast<std::size_t>(g.Multip)) << name;
            EXPECT_EQ(g.Operator_Texts[0], "x,y,z") << name;
            EXPECT_EQ(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size())) << name;
        }
    }
    // Both outcomes must occur: without a failure the variants would be too mild, and without a
    // success the checks on the record would never have run.
    EXPECT_GT(failures, 0);
    EXPECT_GT(reads, failures);
}

// Settings and control-file operators a user may mistype.
TEST(MagneticBadInput, HugeSettingsAndUnsoundControlFileOperators) {
    Magnetic_Space_Group_Type in, out;
    Magnetic_Space_Group_From_Database("Fm-3m", "", in, std::nullopt, std::nullopt, true);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // More new centrings than the list holds: refused at once, not searched.
    for (const char* s : {"1000a,1000b,1000c;0,0,0", "7a,7b,c;0,0,0", "49a,b,c;0,0,0", "1e30a,b,c;0,0,0"}) {
        // 7a,7b,c and 49a,b,c both enlarge the cell 49 times. With the four lattice points of an F
        // cell that makes 196, more than the 192 reached by the large cell further down.
        Set_Magnetic_Space_Group(s, in, out);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << s;
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, " => Error! The total multiplicity has not been recovered") << s;
        EXPECT_TRUE(out.Operators.empty());
    }
    // A division by zero in the matrix is a coefficient of 0 (the string module keeps its
    // message): the matrix read decides, refused where its determinant is below 1.
    Set_Magnetic_Space_Group("1/0a,b,c;0,0,0", in, out);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << out.Multip;
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " => The transformation matrix should have a positive determinant!");
    EXPECT_TRUE(out.Operators.empty());
    // Here the zero falls on the share of b in the first axis: a + 0b is a again, the matrix is
    // the identity, and the group keeps its multiplicity.
    Set_Magnetic_Space_Group("a+1/0b,b,c;0,0,0", in, out);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // The string module has its own flag, which stays set although the setting is accepted.
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(out.Multip, in.Multip);
    // A large cell that fits: 192 lattice points, 191 new centrings.
    Magnetic_Space_Group_Type p1;
    Magnetic_Space_Group_From_Database("1", "", p1, std::nullopt, std::nullopt, true);
    // 2 x 2 x 48 = 192 lattice points; P1 has one operator, so the multiplicity is 192 as well.
    Set_Magnetic_Space_Group("2a,2b,48c;0,0,0", p1, out);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(out.Centring_Count, 192);
    EXPECT_EQ(out.Multip, 192);
    struct Case {
        std::vector<std::string> lines;
        // The first number in the line of counts is that of the operators. The later cases put a
        // huge value in each of the four places, and a negative one in the first and the third. In
        // the second case the moment part -mx,-my,0 has a zero row and so determinant 0.
        std::string message;
    } cases[] = {
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 0", "S1 99999x,y,z,+1"},
         " Error in Shubnikov operator: S1 99999x,y,z,+1"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "2 1 0 0", "S1 x,y,z mx,my,mz +1", "S2 -x,-y,z -mx,-my,0 +1"},
         " Error in Shubnikov operator: S2 -x,-y,z -mx,-my,0 +1"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 999999999 0 0", "S1 x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        // Counts that would size the operator arrays below what is stored, or beyond reach.
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 -1 0", "S1 x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "-1 1 0 0", "S1 x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "2000000000 1 0 0", "S1 x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 2000000000 0", "S1 x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 2000000000", "S1 x,y,z,+1"},
         " The number of symmetry operators is not provided in the PCR file!"},
    };
    for (const auto& c : cases) {
        // The flag persists between calls, so it is cleared to make sure that an error comes from
        // this case.
        Reset_Magnetic_Symmetry_Error();
        Magnetic_Space_Group_Type g;
        Read_PCR_Magnetic_Space_Group(c.lines, 1, static_cast<int>(c.lines.size()), g, "PCR");
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.lines.back();
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message);
    }
}

// Listings of a group number outside the database, or of an unloaded database,
// write nothing and read nothing outside the tables.
TEST(MagneticBadInput, DatabaseListingsOfAMissingGroup) {
    auto path = scratch_dir("listing") / "out.txt";
    Deallocate_Magnetic_Database();
    // 84 is the unit of the output file and must match the number given to both listings and to
    // close.
    ASSERT_TRUE(rt::open_write(84, path.string()).ok());
    // Nothing is loaded here, so even the valid number 1 must write nothing; 1652 is one past the
    // last group.
    for (int num : {1, 0, -5, 1652}) {
        write_magnetic_data(num, 84);
        Write_Magnetic_Data_Short(num, 84);
    }
    Load_Magnetic_Database_File(std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt");
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    // 1 is left out now, since with a loaded database it names a real group whose listing would be
    // written.
    for (int num : {0, -5, 1652, 100000}) {
        write_magnetic_data(num, 84);
        Write_Magnetic_Data_Short(num, 84);
    }
    // Closing before the size is read puts any buffered text into the file; a size of 0 then shows
    // that no call wrote.
    rt::close(84);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

namespace {

// Sizes are compared first, so one index is valid in both lists. Values are compared exactly,
// since both sides stem from the same text database.
bool same_ops(const std::vector<Magnetic_Database_Operator>& a, const std::vector<Magnetic_Database_Operator>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].Point_Op != b[k].Point_Op || a[k].Translation != b[k].Translation ||
            a[k].Denominator != b[k].Denominator || a[k].Time_Reversal != b[k].Time_Reversal)
            return false;
    return true;
}

bool same_lattice(const std::vector<Magnetic_Database_Lattice_Vector>& a,
                  const std::vector<Magnetic_Database_Lattice_Vector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].Vector != b[k].Vector || a[k].Denominator != b[k].Denominator) return false;
    return true;
}

// The position and the moment matrix both count, as they can differ in sign for the same operator.
bool same_triplets(const std::vector<Magnetic_Database_Triplet>& a, const std::vector<Magnetic_Database_Triplet>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].Shift != b[k].Shift || a[k].Shift_Denominator != b[k].Shift_Denominator ||
            a[k].Position_Matrix != b[k].Position_Matrix || a[k].Moment_Matrix != b[k].Moment_Matrix)
            return false;
    return true;
}

// The elements of a database array, in storage order.
template <class A>
auto elements(const A& a) {
    // Copies the elements, so the result outlives Deallocate_Magnetic_Database. The round brackets
    // matter: with braces the vector would hold the two pointers.
    return std::vector(a.data.get(), a.data.get() + a.size);
}

// Every field of a group entry.
bool same_group(const Magnetic_Database_Group& a, const Magnetic_Database_Group& b) {
    // Plain fields come first, then the lists; the site lists must have equal length before the
    // loop indexes both. A field added to the record has to be added here too, or the cache test
    // will not notice its loss.
    if (a.BNS_Number_Parts != b.BNS_Number_Parts || a.BNS_Number_Text != b.BNS_Number_Text ||
        a.BNS_Symbol != b.BNS_Symbol || a.OG_Number_Parts != b.OG_Number_Parts || a.OG_Number_Text != b.OG_Number_Text ||
        a.OG_Symbol != b.OG_Symbol || a.Magnetic_Type != b.Magnetic_Type || a.BNS_To_OG_Matrix != b.BNS_To_OG_Matrix ||
        a.BNS_To_OG_Origin != b.BNS_To_OG_Origin || a.BNS_To_OG_Denominator != b.BNS_To_OG_Denominator ||
        a.Operator_Count != b.Operator_Count || a.Wyckoff_Site_Count != b.Wyckoff_Site_Count ||
        a.BNS_Lattice_Count != b.BNS_Lattice_Count || a.OG_Lattice_Count != b.OG_Lattice_Count)
        return false;
    if (!same_ops(a.BNS_Operators, b.BNS_Operators) || !same_ops(a.OG_Operators, b.OG_Operators) ||
        !same_lattice(a.BNS_Lattice, b.BNS_Lattice) || !same_lattice(a.OG_Lattice, b.OG_Lattice) ||
        a.Sites.size() != b.Sites.size())
        return false;
    for (std::size_t j = 0; j < a.Sites.size(); ++j) {
        const auto& s = a.Sites[j];
        const auto& t = b.Sites[j];
        if (s.Position_Count != t.Position_Count || s.Multiplicity != t.Multiplicity || s.Letter != t.Letter ||
            !same_triplets(s.BNS, t.BNS) || !same_triplets(s.OG, t.OG))
            return false;
    }
    return true;
}

}  // namespace

// The binary cache read back equals the text database in every field of every
// group (type-4 groups with their OG description and transformation included);
// a cache cut short leaves no half-read group behind.
TEST(MagneticBadInput, BinaryCacheEqualsTheTextDatabaseInEveryField) {
    Deallocate_Magnetic_Database();
    Load_Magnetic_Database_File(std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt");
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    // A copy of the groups as read from the text, taken before the database is dropped; group n
    // sits at index n - 1.
    std::vector<Magnetic_Database_Group> text;
    for (int n = 1; n <= Magnetic_Group_Count; ++n) text.push_back(Magnetic_Database_Record(n));
    // The six point-operator tables stand outside the group records, so they are kept and compared
    // apart from them.
    const auto sym = elements(Point_Op_Symbol);
    const auto xyz = elements(Point_Op_XYZ);
    const auto mat = elements(Point_Op_Matrix);
    const auto hsym = elements(Hex_Point_Op_Symbol);
    const auto hxyz = elements(Hex_Point_Op_XYZ);
    const auto hmat = elements(Hex_Point_Op_Matrix);
    auto bin = scratch_dir("binary") / "magnetic_data.bin";
    Write_Magnetic_Database_Binary(bin.string());
    // Fresh memory before the cache is read, so values from the text load cannot hide a field that
    // the cache lacks.
    Deallocate_Magnetic_Database();
    Allocate_Magnetic_Database();
    Read_Magnetic_Database_Binary(bin.string());
    EXPECT_EQ(elements(Point_Op_Symbol), sym);
    EXPECT_EQ(elements(Point_Op_XYZ), xyz);
    EXPECT_EQ(elements(Point_Op_Matrix), mat);
    EXPECT_EQ(elements(Hex_Point_Op_Symbol), hsym);
    EXPECT_EQ(elements(Hex_Point_Op_XYZ), hxyz);
    EXPECT_EQ(elements(Hex_Point_Op_Matrix), hmat);
    int differ = 0, type4 = 0;
    for (std::size_t n = 0; n < text.size(); ++n) {
        // Adds 1 for a true comparison. Type 4 has 517 of the 1651 groups, so the later bound of
        // 500 shows that the loop really met them.
        type4 += text[n].Magnetic_Type == 4;
        // Differences are counted instead of reported one by one, so a broken format gives one
        // failure and not hundreds.
        if (!same_group(text[n], Magnetic_Database_Record(static_cast<int>(n) + 1))) ++differ;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(type4, 500);
    // Cut short: the groups read whole are kept, the rest hold nothing.
    auto cut = scratch_dir("binary") / "cut.bin";
    {
        std::ifstream in(bin, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    Deallocate_Magnetic_Database();
    Allocate_Magnetic_Database();
    Read_Magnetic_Database_Binary(cut.string());
    // Half of the file must hold the first group whole but not the last.
    EXPECT_TRUE(Magnetic_Database_Group_Loaded(1));
    EXPECT_FALSE(Magnetic_Database_Group_Loaded(1651));
    int whole = 0;
    // A group that claims to be loaded must be equal to its text version; a half-read group would
    // show up here.
    for (std::size_t n = 0; n < text.size(); ++n)
        if (Magnetic_Database_Group_Loaded(static_cast<int>(n) + 1)) {
            EXPECT_TRUE(same_group(text[n], Magnetic_Database_Record(static_cast<int>(n) + 1))) << n + 1;
            ++whole;
        }
    // The bounds keep the loop from passing with no group checked and confirm that the cut took
    // some away.
    EXPECT_GT(whole, 100);
    EXPECT_LT(whole, 1651);
    // A lookup then reads the text file again rather than use the broken cache.
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("1651", "", g, std::nullopt, std::nullopt, true);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.BNS_Number, "230.149");
    Deallocate_Magnetic_Database();
}
