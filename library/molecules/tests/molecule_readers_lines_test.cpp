/*
 * Exercises Read_Molecule_Lines on small blocks of text held in memory. Lines are counted from 1,
 * and the index argument goes in as the place to start looking and comes back as the last line
 * used, so most checks look at the index as well as the record. Errors are not returned: they
 * arrive in the globals Molecule_Error_Flag and Molecule_Error_Message, which the next call to the
 * reader overwrites, so they have to be tested before another block is read. Failing blocks are
 * checked for what stays in the record as well as for the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecules/molecule_readers.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

struct Read_Result {
    Molecule_Type m;
    int current;
};

// A negative last stands for the number of lines, so a plain call covers the whole vector. The
// index is kept in the result because the reader moves it; error state stays in the globals and
// must be read before the next call.
Read_Result read_lines(const std::vector<std::string>& lines, int first = 1, int last = -1) {
    Read_Result r;
    r.current = first;
    Read_Molecule_Lines(lines, r.current, last < 0 ? static_cast<int>(lines.size()) : last, r.m);
    return r;
}

// The title before the block and the ATOM line after it belong to no molecule: the first must be
// skipped and the last left unread. The thermal word TL calls for two lines each for T and L,
// values then codes, before the first atom.
const std::vector<std::string> water = {
    "TITLE a structure",
    "   MOLEX 3 water Cartesian  ! free water molecule",
    "0.25 0.25 0.0   10.0 20.0 30.0   E  TL",
    "11 12 13 21 22 23",
    "0.01 0.01 0.01 0.0 0.0 0.0",
    "0 0 0 0 0 0",
    "0.001 0.001 0.001 0.0 0.0 0.0",
    "0 0 0 0 0 0",
    "O1  O   0.0    0.0   0.0   0 0 0  1.0",
    "! a comment between atoms",
    "H1  H   0.96   0.0   0.0   1 0 0  2.0 0.9  VARY",
    "! and before the codes line",
    "0 0 0 31 0",
    "H2  H  -0.24   0.93  0.0   1 2 0",
    "ATOM after the block",
};

TEST(ReadMoleculeLines, MolexBlockWithTensorsAndCodes) {
    Read_Result r = read_lines(water);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(r.current, 14);
    const Molecule_Type& m = r.m;
    EXPECT_EQ(m.N_Atoms, 3);
    EXPECT_EQ(m.Molecule_Name, "water");
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_EQ(m.Centre, (Vec3{0.25f, 0.25f, 0.0f}));
    EXPECT_EQ(m.Orientation, (Vec3{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(m.Centre_Codes, (Vec3{11, 12, 13}));
    EXPECT_EQ(m.Orientation_Codes, (Vec3{21, 22, 23}));
    EXPECT_EQ(m.TypeAngles, "E");
    EXPECT_EQ(m.TypeThermal, "TL");
    EXPECT_TRUE(m.In_Crystal);
    EXPECT_TRUE(m.Matrix_Defined);
    EXPECT_EQ(m.T_Tensor, (Six_Reals{0.01f, 0.01f, 0.01f, 0, 0, 0}));
    EXPECT_EQ(m.L_Tensor, (Six_Reals{0.001f, 0.001f, 0.001f, 0, 0, 0}));
    EXPECT_EQ(m.S_Tensor, Mat3{});
    // the matrix is a rotation (Euler: first angle + 90, third - 90)
    float det = m.Orientation_Matrix[0][0] * (m.Orientation_Matrix[1][1] * m.Orientation_Matrix[2][2] -
                                              m.Orientation_Matrix[1][2] * m.Orientation_Matrix[2][1]) -
                m.Orientation_Matrix[0][1] * (m.Orientation_Matrix[1][0] * m.Orientation_Matrix[2][2] -
                                              m.Orientation_Matrix[1][2] * m.Orientation_Matrix[2][0]) +
                m.Orientation_Matrix[0][2] * (m.Orientation_Matrix[1][0] * m.Orientation_Matrix[2][1] -
                                              m.Orientation_Matrix[1][1] * m.Orientation_Matrix[2][0]);
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    EXPECT_NEAR(m.Orientation_Matrix[2][2], 0.9396926f, 1e-6f);  // cos(theta = 20)
    // The references are consistent: O1 has none, H1 points to atom 1 and H2 to atoms 1 and 2, so
    // each points only to earlier atoms.
    EXPECT_TRUE(m.Connectivity_Defined);
    EXPECT_EQ(m.Atom_Label, (std::vector<std::string>{"O1", "H1", "H2"}));
    EXPECT_EQ(m.Atom_Species[2], "H");
    // GETNUM sums digits in single precision: within an ulp of the nearest float
    EXPECT_FLOAT_EQ(m.Atom_Coor[1][0], 0.96f);
    EXPECT_EQ(m.Atom_Coor[1][1], 0.0f);
    EXPECT_EQ(m.Atom_Conn[2], (Vec3i{1, 2, 0}));
    EXPECT_EQ(m.Atom_Biso[0], 1.0f);
    EXPECT_EQ(m.Atom_Occ[0], 1.0f);
    EXPECT_FLOAT_EQ(m.Atom_Occ[1], 0.9f);
    // H2 stops after its connectivity, so its thermal parameter takes the default 0.5, while O1
    // gives 1.0 explicitly.
    EXPECT_EQ(m.Atom_Biso[2], 0.5f);
    // The codes line is ordered x, y, z, Biso, occupancy, so the 31 in fourth place lands here. H2
    // has no VARY and consumes no codes line, which leaves its codes at zero.
    EXPECT_EQ(m.Atom_Biso_Code[1], 31.0f);
    EXPECT_EQ(m.Atom_Coor_Codes[1], Vec3{});
    EXPECT_EQ(m.Atom_Biso_Code[2], 0.0f);
}

TEST(ReadMoleculeLines, InstructionVariants) {
    struct Case {
        const char* line;
        const char* letter;
    };
    // The keyword is accepted in either case, with leading blanks and in its longer form. Of the
    // last word only the first letter counts and it is stored in upper case, so Frac gives F and
    // zmat gives Z.
    const Case cases[] = {{"  mole 1 m c", "C"}, {"MOLECULE 1 m Frac", "F"}, {"Mole 1 m zmat", "Z"},
                          {"mole 1 m s", "S"}};
    for (const auto& c : cases) {
        Read_Result r = read_lines({c.line, "A1 C 1 2 3"});
        EXPECT_FALSE(Molecule_Error_Flag) << c.line << ": " << Molecule_Error_Message;
        EXPECT_EQ(r.m.Coordinates_Type, c.letter);
        // A block opened without the X has no placement lines: the second line is already the
        // first atom, and the crystal flag and angle type stay unset.
        EXPECT_FALSE(r.m.In_Crystal);
        EXPECT_EQ(r.m.TypeAngles, "");
        EXPECT_EQ(r.current, 2);
    }
    // MOLEXX opens a MOLEX block: the next line is the placement line
    Read_Result r = read_lines({"MOLEXX 1 m C", "0 0 0 0 0 0 P T", "0 0 0 0 0 0", "1 1 1 0 0 0", "0 0 0 0 0 0",
                                "A1 C 1 2 3"});
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_TRUE(r.m.In_Crystal);
    EXPECT_EQ(r.m.T_Tensor[0], 1.0f);
    EXPECT_EQ(r.m.TypeAngles, "P");
    // Three zero angles give the identity, which differs from the zero matrix that a record holds
    // while no placement has been read.
    EXPECT_EQ(r.m.Orientation_Matrix, (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

    // a quoted name with a blank is one word, a long name keeps 20 characters
    r = read_lines({"MOLE 1 \"my mol\" C", "A1 C"});
    EXPECT_EQ(r.m.Molecule_Name, "my mol");
    r = read_lines({"MOLE 1 abcdefghijklmnopqrstuvwxy C", "A1 C"});
    EXPECT_EQ(r.m.Molecule_Name, "abcdefghijklmnopqrst");
}

TEST(ReadMoleculeLines, InstructionFailures) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;
        int current;
        int atoms;
    };
    // The index shows where reading stopped: on the instruction line for a bad instruction, on the
    // atom line for a bad atom, and one past the end when lines run out. The instruction must have
    // exactly four words once a comment is removed, and the count must be a positive integer. With
    // a count of 10000000 and two atom lines, the record ends with 3 atoms: two read and a third
    // whose line was sought at index 4.
    const Case cases[] = {
        {{"x", "MOLE 2 m C extra", "a"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", 2,
         0},
        {{"MOLE 2 m"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", 1, 0},
        {{"MOLE 0 m C ! none"}, "Error reading the number of atoms in a molecule: MOLE 0 m C", 1, 0},
        {{"MOLE -2 m C"}, "Error reading the number of atoms in a molecule: MOLE -2 m C", 1, 0},
        {{"MOLE two m C"}, "Error reading the number of atoms in a molecule: MOLE two m C", 1, 0},
        {{"MOLE 2.5 m C"}, "Error reading the number of atoms in a molecule: MOLE 2.5 m C", 1, 0},
        // The record holds the count's atoms once the lines left can back the count;
        // else (a damaged count) only the atoms whose lines were reached.
        {{"MOLE 2 m X", "a", "b"}, "Coordinates Type for Molecule Unknown! ", 1, 2},
        {{"MOLE 3 m C", "A1 C 1 2 3 4 5 6 7 8 9", "b", "c"}, "Error reading the atoms in the molecule: m", 2, 3},
        {{"MOLE 2 m X"}, "Coordinates Type for Molecule Unknown! ", 1, 0},
        {{"no", "block", "here"}, "Not found Molecule", 4, 0},
        {{"MOLE 2 m C", "A1 C 0 0 0"}, "Error reading Molecule information! ", 3, 2},
        {{"MOLE 10000000 m C", "A1 C 0 0 0", "A2 C 1.5 0 0"}, "Error reading Molecule information! ", 4, 3},
        {{"MOLE 2000000000 m C", "A1 C 0 0 0"}, "Error reading Molecule information! ", 3, 2},
    };
    for (const auto& c : cases) {
        Read_Result r = read_lines(c.lines);
        EXPECT_TRUE(Molecule_Error_Flag);
        // The stored message has lost its trailing blanks, so the expected text, written with them
        // in some cases, is trimmed before the comparison.
        EXPECT_EQ(Molecule_Error_Message, ftext::trim_right(c.message));
        EXPECT_EQ(r.current, c.current) << c.message;
        EXPECT_EQ(r.m.N_Atoms, c.atoms) << c.message;
        EXPECT_EQ(r.m.Atom_Label.size(), static_cast<std::size_t>(c.atoms));
    }
    // the atoms after the failing one keep the values the record was made with
    Read_Result r = read_lines({"MOLE 3 m C", "A1 C 1 2 3", "A2 C 1 2 3 4 5 6 7 8 9", "A3 C 7 8 9"});
    EXPECT_EQ(Molecule_Error_Message, "Error reading the atoms in the molecule: m");
    ASSERT_EQ(r.m.N_Atoms, 3);
    EXPECT_EQ(r.m.Atom_Label[0], "A1");
    EXPECT_EQ(r.m.Atom_Biso[0], 0.5f);
    EXPECT_EQ(r.m.Atom_Label[2], "");
    EXPECT_EQ(r.m.Atom_Coor[2], (Vec3{0, 0, 0}));
    // The defaults 0.5 and 1.0 are given when an atom line is read, not when the record is made.
    // An atom that was never reached therefore shows 0 in both fields, unlike atom 1 above.
    EXPECT_EQ(r.m.Atom_Biso[2], 0.0f);
    EXPECT_EQ(r.m.Atom_Occ[2], 0.0f);
    // a start beyond the last line: not found, the index unchanged
    std::vector<std::string> lines = {"MOLE 1 m C", "A1 C"};
    int current = 5;
    Molecule_Type m;
    Read_Molecule_Lines(lines, current, 2, m);
    EXPECT_EQ(Molecule_Error_Message, "Not found Molecule");
    // Contrast this with a search that starts inside the range and finds nothing: that one leaves
    // the index one past the last line, as in the three-line case above that ends at 4.
    EXPECT_EQ(current, 5);
}

TEST(ReadMoleculeLines, AtomLineValuesByCount) {
    struct Case {
        const char* line;
        Vec3 c;
        Vec3i conn;
        float biso, occ;
    };
    // Numbers fill x, y, z, then three connectivity integers, then Biso and occupancy; whatever is
    // not given keeps its default. Reading stops at the first word that is not a plain number, so
    // 2(3) leaves only x, and +3 leaves x and y. Connectivity given as reals is cut towards zero:
    // 4.7 becomes 4 and -5.2 becomes -5. Seven numbers set Biso but leave the occupancy at 1.
    const Case cases[] = {
        {"", {0, 0, 0}, {0, 0, 0}, 0.5f, 1.0f},
        {"A1 C", {0, 0, 0}, {0, 0, 0}, 0.5f, 1.0f},
        {"A1 C 1.5", {1.5f, 0, 0}, {0, 0, 0}, 0.5f, 1.0f},
        {"A1 C 1 2 3", {1, 2, 3}, {0, 0, 0}, 0.5f, 1.0f},
        {"A1 C 1 2(3) 3", {1, 0, 0}, {0, 0, 0}, 0.5f, 1.0f},
        {"A1 C 1 2 +3", {1, 2, 0}, {0, 0, 0}, 0.5f, 1.0f},
        {"A1 C 1 2 3 4.7 -5.2 6", {1, 2, 3}, {4, -5, 6}, 0.5f, 1.0f},
        {"A1 C 1 2 3 4 5 6 7 8 ! comment", {1, 2, 3}, {4, 5, 6}, 7.0f, 8.0f},
        {"A1 C 1 2 3 4 5 6 7", {1, 2, 3}, {4, 5, 6}, 7.0f, 1.0f},
    };
    for (const auto& c : cases) {
        // In a Cartesian block an inconsistent connectivity only clears the flag.
        Read_Result r = read_lines({"MOLE 1 m C", c.line});
        EXPECT_FALSE(Molecule_Error_Flag) << c.line << ": " << Molecule_Error_Message;
        EXPECT_EQ(r.m.Atom_Coor[0], c.c) << c.line;
        EXPECT_EQ(r.m.Atom_Conn[0], c.conn) << c.line;
        EXPECT_EQ(r.m.Atom_Biso[0], c.biso) << c.line;
        EXPECT_EQ(r.m.Atom_Occ[0], c.occ) << c.line;
        // The only atom has no earlier atom to refer to, so any non-zero reference is inconsistent
        // and clears the flag.
        EXPECT_EQ(r.m.Connectivity_Defined, c.conn == Vec3i{}) << c.line;
    }
    // Eight numbers is the most an atom line may carry; a ninth is an error and is not ignored.
    Read_Result r = read_lines({"MOLE 1 m C", "A1 C 1 2 3 4 5 6 7 8 9"});
    EXPECT_EQ(Molecule_Error_Message, "Error reading the atoms in the molecule: m");
    // VARY with no number before it gives a different message from the other failures of an atom
    // line.
    r = read_lines({"MOLE 1 m C", "A1 C VARY"});
    EXPECT_EQ(Molecule_Error_Message, "Error reading Molecule information (II)!");
    r = read_lines({"MOLE 1 m C", "A_long_label_of_more_than_20 Species 1 2 3"});
    // Labels are cut to 20 characters and species to 4, without an error.
    EXPECT_EQ(r.m.Atom_Label[0], "A_long_label_of_more");
    EXPECT_EQ(r.m.Atom_Species[0], "Spec");
}

// The word is recognised in either case and with further letters after it. The codes line may hold
// three numbers, for the coordinates alone, or five, which add Biso and occupancy.
TEST(ReadMoleculeLines, VaryCodes) {
    Read_Result r = read_lines({"MOLE 1 m C", "A1 C 1 2 3 vary", "! skip", "11 12 13 14 15"});
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(r.current, 4);
    EXPECT_EQ(r.m.Atom_Coor_Codes[0], (Vec3{11, 12, 13}));
    EXPECT_EQ(r.m.Atom_Biso_Code[0], 14.0f);
    EXPECT_EQ(r.m.Atom_Occ_Code[0], 15.0f);
    r = read_lines({"MOLE 1 m C", "A1 C 1 2 3 VARYING", "11 12 13"});
    EXPECT_EQ(r.m.Atom_Coor_Codes[0], (Vec3{11, 12, 13}));
    EXPECT_EQ(r.m.Atom_Biso_Code[0], 0.0f);
    // Four codes are refused, being neither three nor five. The other two blocks end before a
    // codes line is found, since a comment does not count as one.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"MOLE 1 m C", "A1 C 1 2 3 VARY", "11 12 13 14"},
          std::vector<std::string>{"MOLE 1 m C", "A1 C 1 2 3 VARY", "! only a comment"},
          std::vector<std::string>{"MOLE 1 m C", "A1 C 1 2 3 VARY"}}) {
        r = read_lines(bad);
        EXPECT_EQ(Molecule_Error_Message, "Error reading the refinement codes of atoms in the molecule: m");
        // The atom's own values are stored before its codes are looked for, so they survive a
        // failure in the codes.
        EXPECT_EQ(r.m.Atom_Coor[0], (Vec3{1, 2, 3}));
    }
}

TEST(ReadMoleculeLines, ZmatrixConnectivity) {
    Read_Result r = read_lines({"MOLE 4 z Z", "A1 C", "A2 C 1.5", "A3 C 1.5 120 0 2 1", "A4 C 1.5 120 200 3 2 1"});
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    // Atom 2 gave a distance but no reference; in a Z-matrix block the reader supplies atom 1, the
    // only possible one.
    EXPECT_EQ(r.m.Atom_Conn[1], (Vec3i{1, 0, 0}));
    EXPECT_EQ(r.m.Atom_Coor[3][2], 200.0f);  // no folding from lines in memory
    EXPECT_TRUE(r.m.Connectivity_Defined);

    struct Case {
        std::vector<std::string> lines;
        const char* message;
    };
    // Atom 3 lacks its second reference, atom 4 refers to itself, and atom 1 may not have any. The
    // message quotes the numbers of the line without label, species or VARY, and reading stops at
    // the offending line, so the index equals the number of lines given.
    const Case cases[] = {
        {{"MOLE 3 z Z", "A1 C", "A2 C 1.5", "A3 C 1.5 120 0 2 0"},
         "The Z-matrix connectivity is wrong: 1.5 120 0 2 0"},
        {{"MOLE 4 z Z", "A1 C", "A2 C 1.5", "A3 C 1.5 120 0 2 1", "A4 C 1.5 120 60 4 2 1 VARY"},
         "The Z-matrix connectivity is wrong: 1.5 120 60 4 2 1"},
        {{"MOLE 2 z Z", "A1 C 0 0 0 1"}, "The Z-matrix connectivity is wrong: 0 0 0 1"},
    };
    for (const auto& c : cases) {
        r = read_lines(c.lines);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_EQ(r.current, static_cast<int>(c.lines.size()));
    }
    // the same connectivity in a Cartesian block reads every atom
    r = read_lines({"MOLE 4 c C", "A1 C", "A2 C 1.5", "A3 C 1.5 120 0 2 0", "A4 C 1.5 120 60 4 2 1"});
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_FALSE(r.m.Connectivity_Defined);
    // Outside a Z-matrix block the missing reference of atom 2 is not filled in.
    EXPECT_EQ(r.m.Atom_Conn[1], (Vec3i{0, 0, 0}));
    EXPECT_EQ(r.m.Atom_Label[3], "A4");
}

// A letter counts only in its own place: T first, L second, S third. TS therefore reads T alone,
// LS reads no tensor, and nL reads L without T.
TEST(ReadMoleculeLines, ThermalWordSelectsTensorLinesByPosition) {
    const std::vector<std::string> tail = {"1 2 3 4 5 6 7 8 9", "11 12 13 14 15 16 17 18 19", "A1 C 1 2 3"};
    // Builds a valid one-atom block around the given tensor lines, so that the thermal word and
    // those lines are the only things that vary between the checks.
    auto block = [&](const char* tt, std::vector<std::string> tensors) {
        std::vector<std::string> l = {"MOLEX 1 m C", std::string("0.1 0.2 0.3 0 0 0 e ") + tt, "1 2 3 4 5 6"};
        l.insert(l.end(), tensors.begin(), tensors.end());
        l.push_back("A1 C 1 2 3");
        return l;
    };
    Read_Result r = read_lines(block("tls", {"1 2 3 4 5 6", "0 0 0 0 0 0", "7 8 9 1 2 3 word", "0 0 0 0 0 0",
                                            "1 2 3 4 5 6 7 8 9", "11 12 13 14 15 16 17 18 19"}));
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(r.m.TypeAngles, "E");
    EXPECT_EQ(r.m.TypeThermal, "TLS");
    // The word after the six numbers of L is ignored, whereas a seventh number is an error, as the
    // cases below show.
    EXPECT_EQ(r.m.L_Tensor[0], 7.0f);
    EXPECT_EQ(r.m.S_Tensor[0][1], 2.0f);
    // S is filled row by row: the fourth of nine numbers opens the second row. Its codes follow
    // the same order, so the sixth, 16, is at [1][2].
    EXPECT_EQ(r.m.S_Tensor[1][0], 4.0f);
    EXPECT_EQ(r.m.S_Tensor[2][2], 9.0f);
    EXPECT_EQ(r.m.S_Codes[1][2], 16.0f);
    r = read_lines(block("TS", {"1 2 3 4 5 6", "0 0 0 0 0 0"}));
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(r.m.Atom_Coor[0], (Vec3{1, 2, 3}));
    r = read_lines(block("LS", {}));
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(r.m.TypeThermal, "LS");
    EXPECT_EQ(r.m.T_Tensor, Six_Reals{});

    struct Case {
        std::vector<std::string> tensors;
        const char* tt;
        const char* message;
    };
    // T and L need six numbers on each line, S needs nine. The wording differs between the
    // tensors, and the texts are compared whole.
    const Case cases[] = {
        {{"1 2 3 4 5"}, "T", "Error reading the tensor T of the molecule: m"},
        {{"1 2 3 4 5 6 7"}, "T", "Error reading the tensor T of the molecule: m"},
        {{"1 2 3 4 5 6", "1 2"}, "T", "Error reading the codes of tensor T of the molecule: m"},
        {{"1 2 3 4 5"}, "nL", "Error reading the tensor L of the molecule: m"},
        {{"1 2 3 4 5 6", "1"}, "nL", "Error reading the codes of the tensor L of the molecule: m"},
        {{"1 2 3 4 5 6 7 8"}, "nnS", "Error reading the tensor S of the molecule: m"},
        {{"1 2 3 4 5 6 7 8 9", "1"}, "nnS", "Error reading the code of tensor S of the molecule: m"},
    };
    for (const auto& c : cases) {
        r = read_lines(block(c.tt, c.tensors));
        EXPECT_EQ(Molecule_Error_Message, c.message);
    }
    (void)tail;
}

TEST(ReadMoleculeLines, PlacementFailures) {
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"MOLEX 1 m C", "0.1 0.2 0.3 0 0 0 E", "1 2 3 4 5 6", "A1 C"},
          std::vector<std::string>{"MOLEX 1 m C", "0.1 0.2 x 0 0 0 E T", "1 2 3 4 5 6", "A1 C"},
          std::vector<std::string>{"MOLEX 1 m C", "0.1 0.2 0.3 0 0 0 E T", "1 2 3 4 5", "A1 C"}}) {
        Read_Result r = read_lines(lines);
        EXPECT_EQ(Molecule_Error_Message, "Error reading the position and angles of the molecule: m");
        // The first two blocks fail on the placement line, the third only on its codes line with
        // five numbers. All three leave the flags and the matrix unset, so a correct first line
        // alone does not place the molecule.
        EXPECT_FALSE(r.m.In_Crystal);
        EXPECT_FALSE(r.m.Matrix_Defined);
        EXPECT_EQ(r.m.Orientation_Matrix, Mat3{});
    }
}

TEST(ReadMoleculeLines, SuccessiveBlocksFromReturnedIndex) {
    std::vector<std::string> lines = {"MOLE 1 a C", "A1 C 1 2 3", "junk", "MOLE 2 b F", "B1 O", "B2 O", "rest"};
    int current = 1;
    Molecule_Type m;
    Read_Molecule_Lines(lines, current, 7, m);
    EXPECT_EQ(m.Molecule_Name, "a");
    EXPECT_EQ(current, 2);
    // The index rests on the last atom of the block just read, so the caller steps past it.
    // Starting at 3, the reader skips the junk line, finds the block at 4 and ends on its second
    // atom at 6.
    ++current;
    Read_Molecule_Lines(lines, current, 7, m);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Molecule_Name, "b");
    EXPECT_EQ(m.N_Atoms, 2);
    EXPECT_EQ(current, 6);
    // the reader clears an earlier error on entry
    ++current;
    Read_Molecule_Lines(lines, current, 7, m);
    EXPECT_TRUE(Molecule_Error_Flag);
    current = 1;
    Read_Molecule_Lines(lines, current, 7, m);
    EXPECT_FALSE(Molecule_Error_Flag);
}

}  // namespace
}  // namespace odx
