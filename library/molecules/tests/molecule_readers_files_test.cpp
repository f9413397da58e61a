/*
 * Writes short texts to temporary files and reads molecules and free atoms from them through one
 * numbered channel. Each case goes through the same steps: write the lines, reopen the channel on
 * them, call a reader, then compare the data, the shared error flag and message and, in some
 * tests, the next unread record. That last check matters because successive calls continue from
 * where the previous one stopped. The failure tables also fix how much data is kept when a block
 * breaks off.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "molecules/molecule_readers.h"
#include "runtime/channels.h"

namespace odx {
namespace {

// One channel number serves all tests here, so each test closes it at its end and open_with closes
// it before reuse.
constexpr int unit = 71;

// Writes the lines to a temporary file and opens it on the test unit.
void open_with(const std::vector<std::string>& lines, const char* name) {
    const std::string path = ::testing::TempDir() + "/" + name;
    {
        std::ofstream f(path);
        for (const auto& l : lines) f << l << "\n";
    }
    // In the table tests the channel is still open on the previous case. The writing stream has
    // already gone out of scope, so the new text is complete on disk.
    rt::close(unit);
    // A fatal check leaves only this helper, not the calling test, and needs a function that
    // returns void.
    ASSERT_TRUE(rt::open_read(unit, path).ok());
}

// Shows where a reader has stopped by taking the record after it. A failed read of whatever cause
// gives "<eof>".
std::string next_record() {
    std::string r;
    if (!rt::read_record(unit, r).ok()) return "<eof>";
    return r;
}

TEST(ReadMoleculeFile, TwoBlocksAfterOtherKeywords) {
    // The header is found after unrelated records, in lower case and with leading blanks, and its
    // kind "f" is stored as "F".
    open_with({"TITLE test", "CELL 10 10 10 90 90 90", "MOLE 2 first Z", "A1 C", "A2 C 1.2", "between",
               "  molex 1 second f", "0.5 0.5 0.5 0 0 0 P TLS", "1 2 3 4 5 6", "1 1 1 0 0 0", "0 0 0 0 0 0",
               "2 2 2 0 0 0", "0 0 0 0 0 0", "1 2 3 4 5 6 7 8 9", "0 0 0 0 0 0 0 0 0", "B1 O 0.1 0.2 0.3 VARY",
               "! codes next", "1 2 3", "after"},
              "two_blocks.txt");
    Molecule_Type m;
    Read_Molecule_File(unit, m);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(m.Molecule_Name, "first");
    // "A2 C 1.2" names no reference atom; in a Z-matrix the second atom can only refer to the
    // first, so 1 is filled in.
    EXPECT_EQ(m.Atom_Conn[1], (Vec3i{1, 0, 0}));
    Read_Molecule_File(unit, m);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(m.Molecule_Name, "second");
    EXPECT_EQ(m.Coordinates_Type, "F");
    EXPECT_EQ(m.TypeAngles, "P");
    // Nine values are stored row by row, so row 2, column 0 holds the seventh.
    EXPECT_EQ(m.S_Tensor[2][0], 7.0f);
    // VARY on the atom line announces a line of codes; the "!" line in between is skipped.
    EXPECT_EQ(m.Atom_Coor_Codes[0], (Vec3{1, 2, 3}));
    // The codes are the last line belonging to the block, and the reader must not go further, or a
    // following block would lose its header.
    EXPECT_EQ(next_record(), "after");
    // With no header left the third call runs to the end of the file before it reports failure.
    Read_Molecule_File(unit, m);
    EXPECT_EQ(Molecule_Error_Message, "Molecule not found in file!");
    EXPECT_EQ(next_record(), "<eof>");
    rt::close(unit);
}

TEST(ReadMoleculeFile, TorsionsAreFoldedOnce) {
    struct Case {
        float in, out;
    };
    // At most one full turn is added or removed: 200 - 360 = -160 and -190 + 360 = 170, but 600 -
    // 360 = 240 stays outside the range. Both 180 and -180 are kept as they are.
    for (const Case c : {Case{200, -160}, Case{-190, 170}, Case{180, 180}, Case{-180, -180}, Case{540, 180},
                         Case{600, 240}}) {
        open_with({"MOLE 4 z Z", "A1 C", "A2 C 1.5", "A3 C 1.5 120 0 2 1",
                   "A4 C 1.5 120 " + std::to_string(c.in) + " 3 2 1"},
                  "torsion.txt");
        Molecule_Type m;
        Read_Molecule_File(unit, m);
        EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
        EXPECT_FLOAT_EQ(m.Atom_Coor[3][2], c.out) << c.in;
    }
    rt::close(unit);
}

TEST(ReadMoleculeFile, Failures) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;
        int atoms_read;
    };
    // The cases stop at different stages: an incomplete header, too few atom lines, VARY without a
    // codes line, a count of zero and no header at all. In the VARY case the atom itself has been
    // stored before the failure, so one is counted.
    const Case cases[] = {
        {{"MOLE 2 m"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", 0},
        {{"MOLE 3 m C", "A1 C 1 2 3", "A2 C 4 5 6"}, "Error reading Molecule information! ", 2},
        {{"MOLE 1 m C", "A1 C 1 2 3 VARY"}, "Error reading the refinement codes of atoms in the molecule: m", 1},
        {{"MOLE 0 m C"}, "Error reading the number of atoms in a molecule: MOLE 0 m C", 0},
        {{"nothing here"}, "Molecule not found in file! ", 0},
    };
    for (const auto& c : cases) {
        open_with(c.lines, "fail.txt");
        Molecule_Type m;
        Read_Molecule_File(unit, m);
        EXPECT_TRUE(Molecule_Error_Flag);
        // Some texts in the table end in a blank while the stored message does not, so trailing
        // blanks are cut before comparing.
        EXPECT_EQ(Molecule_Error_Message, std::string(c.message).substr(0, std::string(c.message).find_last_not_of(' ') + 1));
        // Labels are counted because N_Atoms may exceed the atoms read; an unread atom has an
        // empty label.
        int read = 0;
        for (const auto& l : m.Atom_Label)
            if (!l.empty()) ++read;
        EXPECT_EQ(read, c.atoms_read) << c.message;
    }
    // A count the rest of the file can back is held whole; a count beyond it only as read.
    const struct {
        std::vector<std::string> lines;
        int n_atoms;
    } counts[] = {
        {{"MOLE 3 m X", "a", "b", "c"}, 3},
        {{"MOLE 3 m C", "A1 C 1 2 3 4 5 6 7 8 9", "b", "c"}, 3},
        {{"MOLE 2000000000 m C", "A1 C 1 2 3"}, 2},
    };
    for (const auto& c : counts) {
        open_with(c.lines, "counts.txt");
        Molecule_Type m;
        Read_Molecule_File(unit, m);
        EXPECT_TRUE(Molecule_Error_Flag);
        EXPECT_EQ(m.N_Atoms, c.n_atoms) << c.lines[0];
        // Even after a failure the label list is as long as N_Atoms, so a loop over N_Atoms stays
        // in range. For the header asking for 2000000000 atoms it also shows that the count alone
        // does not decide the allocation.
        EXPECT_EQ(m.Atom_Label.size(), static_cast<std::size_t>(c.n_atoms));
    }
    rt::close(unit);
}

TEST(ReadMoleculeFile, OnlyTheFirst150CharactersOfARecordCount) {
    // leading blanks count toward the 150 characters here
    const std::string atom = std::string(136, ' ') + "A1 C 1 2 3 4 5 6";
    // After 136 blanks "A1" starts in column 137, which puts the 5 in column 150 and the 6 in
    // column 152. The cut therefore falls exactly behind the 5.
    open_with({"MOLE 1 m C", atom}, "long.txt");
    Molecule_Type m;
    Read_Molecule_File(unit, m);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(m.Atom_Coor[0], (Vec3{1, 2, 3}));
    EXPECT_EQ(m.Atom_Conn[0], (Vec3i{4, 5, 0}));  // the "6" lies past column 150
    rt::close(unit);

    // from lines in memory the line is left-adjusted first
    std::vector<std::string> lines = {"MOLE 1 m C", atom};
    int current = 1;
    // Without its leading blanks the atom line is just 16 characters long, so the 6 is now inside
    // the limit and becomes the third connection.
    Read_Molecule_Lines(lines, current, 2, m);
    EXPECT_EQ(m.Atom_Conn[0], (Vec3i{4, 5, 6}));
}

TEST(ReadFreeAtoms, AtomsWithCodes) {
    // The molecule lines ahead of the header are passed over. Comment lines are skipped where
    // codes are expected but not where an atom is: "! read as an atom" becomes the fourth atom,
    // with label "!" and symbol "re".
    open_with({"MOLE 1 m C", "A1 C", "  atoms 4 free atoms", "Fe1_long Fe 0.1 0.2 0.3 0.8 0.5", "O1 O 0.5 0.5 vary",
               "! codes", "   ! more", "1 2 3", "Cl1 Chlorine 0.1 0.2 0.3 1.1 VARY anything", "11 12 13 14 15",
               "! read as an atom", "next"},
              "free.txt");
    std::vector<Atom_Type> atoms(4);
    for (auto& a : atoms) {
        Default_Atom(a);
        // 9 is a marker that no input line contains, so a later 9 proves that the reader left this
        // code untouched.
        a.Biso_Mult = 9.0f;
    }
    int n = -1;
    Read_Free_Atoms(unit, atoms, n);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    ASSERT_EQ(n, 4);
    // Labels are cut to six characters and symbols to two, which also turns "Chlorine" into "Ch"
    // further down.
    EXPECT_EQ(atoms[0].Label, "Fe1_lo");
    EXPECT_EQ(atoms[0].Chem_Symbol, "Fe");
    EXPECT_FLOAT_EQ(atoms[0].Coords[2], 0.3f);
    EXPECT_FLOAT_EQ(atoms[0].Biso, 0.8f);
    EXPECT_FLOAT_EQ(atoms[0].Occ, 0.5f);
    EXPECT_EQ(atoms[0].Coords_Mult, Vec3{});
    // two numbers: no coordinates, Biso 0, occupancy 1; codes of three keep the others
    EXPECT_EQ(atoms[1].Coords, Vec3{});
    EXPECT_EQ(atoms[1].Biso, 0.0f);
    EXPECT_EQ(atoms[1].Occ, 1.0f);
    EXPECT_EQ(atoms[1].Coords_Mult, (Vec3{1, 2, 3}));
    EXPECT_EQ(atoms[1].Biso_Mult, 9.0f);
    EXPECT_EQ(atoms[2].Chem_Symbol, "Ch");
    EXPECT_FLOAT_EQ(atoms[2].Biso, 1.1f);
    EXPECT_EQ(atoms[2].Occ, 1.0f);
    // Five codes go to x, y, z, Biso and occupancy in that order, so 14 belongs to Biso and 15 to
    // the occupancy.
    EXPECT_EQ(atoms[2].Biso_Mult, 14.0f);
    EXPECT_EQ(atoms[2].Occ_Mult, 15.0f);
    EXPECT_EQ(atoms[3].Label, "!");
    EXPECT_EQ(atoms[3].Chem_Symbol, "re");
    EXPECT_EQ(next_record(), "next");
    rt::close(unit);
}

TEST(ReadFreeAtoms, HeaderAndFailures) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;  // empty: success
        int n;
        std::size_t filled;  // atom records read
    };
    // "ATOMIC" passes because the keyword is matched by its first letters, while "ATOM 2 3" fails
    // on a second number. Counts of 0 and -3 are accepted and read nothing. In the codes cases a
    // blank line is not skipped but taken as the codes line, and six numbers are refused, since an
    // atom has five codes.
    const Case cases[] = {
        {{"no header"}, "Atoms Information not found in file!", 0, 0},
        {{"ATOM"}, "Number of Free atoms not found in file!", 0, 0},
        {{"ATOM 2 3"}, "Number of Free atoms not found in file!", 0, 0},
        {{"ATOMIC 1 atom", "A B 1 2 3"}, "", 1, 1},
        {{"Atom 0"}, "", 0, 0},
        {{"ATOM -3"}, "", -3, 0},
        // after a failure n keeps the header's count; only the records read are filled
        {{"ATOM 3", "A B 1 2 3", ""}, "Free atoms Information was incomplete", 3, 2},
        {{"ATOM 10000000", "A B 1 2 3", "C D 1 2 3"}, "Free atoms Information was incomplete", 10000000, 2},
        {{"ATOM 2000000000", "A B 1 2 3"}, "Free atoms Information was incomplete", 2000000000, 1},
        {{"ATOM 1", "A B 1 2 3 VARY"}, "Error reading the refinement codes of free atoms", 1, 1},
        {{"ATOM 3", "A B 1 2 3 VARY"}, "Error reading the refinement codes of free atoms", 3, 1},
        {{"ATOM 1", "A B 1 2 3 VARY", "", "1 2 3"}, "Error reading the refinement codes of free atoms", 1, 1},
        {{"ATOM 2", "A B 1 2 3 VARY", "1 2 3 4 5 6"}, "Error reading the refinement codes of free atoms", 2, 1},
    };
    for (const auto& c : cases) {
        open_with(c.lines, "free_fail.txt");
        // Starts empty, unlike the four prepared atoms above, so its final size shows how far the
        // reader itself extended it.
        std::vector<Atom_Type> atoms;
        int n = 99;
        // Leaves an old error behind on purpose: the rows with an empty message pass only if the
        // reader clears it at the start.
        detail::set_molecule_error("earlier");
        Read_Free_Atoms(unit, atoms, n);
        EXPECT_EQ(Molecule_Error_Flag, *c.message != '\0') << c.lines[0];
        EXPECT_EQ(Molecule_Error_Message, c.message) << c.lines[0];
        EXPECT_EQ(n, c.n) << c.lines[0];
        // The size follows the records read and not the header, which keeps a count of 2000000000
        // from reserving memory. The check is fatal because atoms[0] is used next.
        ASSERT_EQ(atoms.size(), c.filled) << c.lines[0];
        if (c.filled > 0) {
            EXPECT_EQ(atoms[0].Label, "A") << c.lines[0];
            EXPECT_EQ(atoms[0].Coords, (Vec3{1, 2, 3})) << c.lines[0];
        }
    }
    rt::close(unit);
}

}  // namespace
}  // namespace odx
