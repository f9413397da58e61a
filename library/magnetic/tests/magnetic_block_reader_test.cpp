// Locating a magnetic-structure block and reading its symmetry description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_structure_block.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

namespace {

// N_Lines is a field of its own beside the vector, so it has to be set from the vector's size
// here. The sizes in these tests are tiny, so the narrowing to int loses nothing.
File_Lines_Type lines_of(const std::vector<std::string>& v) {
    File_Lines_Type f;
    f.N_Lines = static_cast<int>(v.size());
    f.Line = v;
    return f;
}

// What one call of the reader hands back. The bounds travel both ways: they go in as the search
// range and come out as the place of the block.
struct Result {
    int first = 0, last = 0;
    Magnetic_Symmetry_Type sym;
    Magnetic_Atom_List_Type atoms;
};

// Each call starts with fresh records, so nothing in the result stems from an earlier read.
// Success is not part of the result: the error flag and message are globals, and a test must look
// at them before its next read. No group record and no cell are passed, which matters to the
// shubnikov and spherical tests below.
Result read(const std::vector<std::string>& v, int first = 0, int last = 0) {
    Result r;
    r.first = first;
    r.last = last;
    Read_Magnetic_Structure_Block(lines_of(v), r.first, r.last, r.sym, r.atoms);
    return r;
}

}  // namespace

TEST(MagneticBlockLocation, BoundsAndMissingEnds) {
    struct Case {
        std::vector<std::string> lines;
        int first_in, last_in, first_out, last_out;
        bool error;
    };
    // Line numbers count from 1: in the first row the keyword is the second string and end_mag the
    // fourth, which gives 2 and 4. Bounds of 0, 0 going in leave the whole list open to the
    // search, while a 0 coming out means that end was not found.
    const std::vector<Case> cases = {
        {{"title", "mag_structure", "magcent", "end_mag", "x"}, 0, 0, 2, 4, false},
        // no end: the last start seen, last 0
        {{"mag_structure", "kvect 0 0 0", "mag_structure", "x"}, 0, 0, 3, 0, true},
        {{"nothing", "here"}, 0, 0, 0, 0, true},
        // an end without a start
        {{"x", "end_mag"}, 0, 0, 0, 2, true},
        // two blocks: the first end, the last start before it
        {{"mag_structure", "mag_structure", "end_mag", "mag_structure", "end_mag"}, 0, 0, 2, 3, false},
        // the search range starts after the first block
        {{"mag_structure", "end_mag", "mag_structure", "end_mag"}, 3, 0, 3, 4, false},
        // crossed bounds
        {{"mag_structure", "end_mag"}, 2, 1, 0, 0, true},
        // comments in column 1 do not count; indented and capitalised keywords do
        {{"!mag_structure", "  MAG_STRUCTURE", "#end_mag", "   End_Mag"}, 0, 0, 2, 4, false},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const auto& k = cases[c];
        Result r = read(k.lines, k.first_in, k.last_in);
        EXPECT_EQ(r.first, k.first_out) << c;
        EXPECT_EQ(r.last, k.last_out) << c;
        // The flag is compared for the good rows too, so a flag left over from a failing row
        // before them would show up here.
        EXPECT_EQ(Magnetic_Symmetry_Error_Flag, k.error) << c;
        if (k.error) {
            EXPECT_EQ(Magnetic_Symmetry_Error_Message, " No magnetic phase found in file!") << c;
        }
    }
}

// Follows one full block from text to completed operator list. The minus sign of "-I" adds the
// inversion, so the two written operators become four: the images follow the written ones in the
// same order, with 2 made from 0 and 3 made from 1.
TEST(MagneticBlockSymmetry, ModelLatticeOperatorsCompletion) {
    // The comment between the two kvect lines does not split their group. Each symm line is
    // followed by its own two msym lines, which gives two magnetic matrices per operator.
    Result r = read({"mag_structure", "  MAGMOD  Helix", "lattice -I", "kvect 0.5 0 0.25", "! comment",
                     "kvect 0 0 0.5", "magcent", "symm x,y,z", "msym u,v,w,0.0", "msym -u,-v,-w,0.5",
                     "symm -x,y+1/2,-z", "msym -u,v,-w,0.25", "msym u,v,w,0", "end_mag"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    // The model name comes back in lower case although the block spells it with a capital.
    EXPECT_EQ(r.sym.Model_Name, "helix");
    EXPECT_EQ(r.sym.Lattice_Letter, "I");
    EXPECT_EQ(r.sym.Centric_Code, 2);
    EXPECT_EQ(r.sym.Magnetic_Centric_Code, 2);
    EXPECT_EQ(r.sym.Propagation_Vector_Count, 2);
    EXPECT_EQ(r.sym.Propagation_Vectors[0], (Vec3{0.5f, 0.0f, 0.25f}));
    EXPECT_EQ(r.sym.Propagation_Vectors[1], (Vec3{0.0f, 0.0f, 0.5f}));
    // Counts the written operators, not the four held in Operators after completion.
    EXPECT_EQ(r.sym.Reduced_Operator_Count, 2);
    EXPECT_EQ(r.sym.Magnetic_Matrix_Count, 2);
    // Stops the test on a wrong size, because the checks below index up to 3.
    ASSERT_EQ(r.sym.Operators.size(), 4u);
    EXPECT_EQ(r.sym.Operator_Texts[1], " -x,y+1/2,-z");  // columns 5 to 44 as they stand
    EXPECT_EQ(r.sym.Operators[1].Rot, (Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
    EXPECT_FLOAT_EQ(r.sym.Operators[1].Tr[1], 0.5f);
    // The added operator: negated rotation, translation reduced into the cell.
    EXPECT_EQ(r.sym.Operators[3].Rot, (Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    // Worked through: the written shift 1/2 becomes -1/2 under the inversion, and adding one whole
    // cell brings it back to 1/2.
    EXPECT_FLOAT_EQ(r.sym.Operators[3].Tr[1], 0.5f);
    // This text is generated from the new operator, so it has no leading blank, unlike the text of
    // operator 1, which is cut from its line.
    EXPECT_EQ(r.sym.Operator_Texts[3], "x,-y+1/2,z");
    // Time_Reversal holds the fourth term of the msym line here, so it can be a fraction and not
    // just 1 or -1.
    EXPECT_FLOAT_EQ(r.sym.Magnetic_Operators[1][0].Time_Reversal, 0.25f);
    // magcent: the matrices of the added operators are copies.
    EXPECT_EQ(r.sym.Magnetic_Operators[3][0].Moment_Rotation, r.sym.Magnetic_Operators[1][0].Moment_Rotation);
    // Operator 2 is the image of operator 0, whose second msym line ends in 0.5. With magcent the
    // value is carried over without a change of sign.
    EXPECT_FLOAT_EQ(r.sym.Magnetic_Operators[2][1].Time_Reversal, 0.5f);
    EXPECT_TRUE(r.sym.Magnetic_Operator_Texts[3][0].empty());
    EXPECT_EQ(r.sym.Centring_Count, 2);
    EXPECT_EQ(r.sym.Centring_Vectors[1], (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(r.sym.Multip, 8);
}

// The counterpart of the magcent case: here the inversion also negates the magnetic part. The
// matrix diag(-1,1,1) turns into diag(1,-1,-1) and 0.25 into -0.25, while the shift 1/4 goes to
// -1/4 and is reduced to 3/4.
TEST(MagneticBlockSymmetry, NegatedMatricesWithoutMagcent) {
    Result r = read({"mag_structure", "lattice -P", "symm x+1/4,y,z", "msym -u,v,w,0.25", "end_mag"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(r.sym.Magnetic_Operators[1][0].Moment_Rotation, (Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
    EXPECT_FLOAT_EQ(r.sym.Magnetic_Operators[1][0].Time_Reversal, -0.25f);
    EXPECT_FLOAT_EQ(r.sym.Operators[1].Tr[0], 0.75f);
    EXPECT_EQ(r.sym.Multip, 2);
}

// The letter is taken in either case, and an unknown one such as X falls back to the single zero
// vector without any centring.
TEST(MagneticBlockSymmetry, CentringByLetter) {
    struct Case {
        std::string letter;
        int count;
        Vec3 last;
    };
    // The last column is the vector at index count - 1, so for F the fourth vector is compared and
    // the two before it are not. The comparison is exact, which is why the thirds are written as
    // single-precision quotients.
    const std::vector<Case> cases = {{"P", 1, {0, 0, 0}},
                                     {"a", 2, {0.0f, 0.5f, 0.5f}},
                                     {"B", 2, {0.5f, 0.0f, 0.5f}},
                                     {"C", 2, {0.5f, 0.5f, 0.0f}},
                                     {"R", 3, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}},
                                     {"F", 4, {0.5f, 0.5f, 0.0f}},
                                     {"X", 1, {0, 0, 0}}};
    for (const auto& c : cases) {
        Result r = read({"mag_structure", "lattice " + c.letter, "symm x,y,z", "end_mag"});
        EXPECT_EQ(r.sym.Centring_Count, c.count) << c.letter;
        EXPECT_EQ(r.sym.Centring_Vectors[static_cast<std::size_t>(c.count - 1)], c.last) << c.letter;
        EXPECT_EQ(r.sym.Centric_Code, 1);
        // With one operator and no minus sign before the letter, the multiplicity is just the
        // number of centring vectors.
        EXPECT_EQ(r.sym.Multip, c.count) << c.letter;
    }
    // The loop sees the third vector of R, so the second is checked here. The block has no symm
    // line, which shows that the centring does not depend on operators being present.
    Result r = read({"mag_structure", "lattice R", "end_mag"});
    EXPECT_EQ(r.sym.Centring_Vectors[1], (Vec3{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}));
}

// A group is a run of kvect lines. Once it has ended, later kvect lines are passed over without an
// error, and their slots keep the zero vector.
TEST(MagneticBlockSymmetry, KvectGroupReadOnce) {
    // Interrupted by another keyword, and ended by an empty line.
    Result r = read({"mag_structure", "kvect 0.1 0 0", "magcent", "kvect 0.2 0 0", "end_mag"});
    EXPECT_EQ(r.sym.Propagation_Vector_Count, 1);
    EXPECT_EQ(r.sym.Propagation_Vectors[1], (Vec3{}));
    // An empty line ends the group, whereas a comment line, as in the completion test above, does
    // not.
    r = read({"mag_structure", "kvect 0.1 0 0", "", "kvect 0.2 0 0", "end_mag"});
    EXPECT_EQ(r.sym.Propagation_Vector_Count, 1);
    // Twelve vectors are the room of the record.
    std::vector<std::string> v{"mag_structure"};
    // Thirteen lines are one more than the record can hold, so the reader has to report an error
    // instead of storing the last one.
    for (int k = 0; k < 13; ++k) v.push_back("kvect 0 0 0");
    v.push_back("end_mag");
    r = read(v);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Error reading propagation vectors");
}

// Basis functions are indexed by irrep, operator, function and component, in that order. A
// negative count such as -3 marks an irrep whose basr line is followed by a basi line with the
// imaginary parts; a positive one has real parts alone. Comment lines may stand between the icomp
// lines and between the irreps of an operator.
TEST(MagneticBlockSymmetry, IrrepsIcompAndBasisFunctions) {
    Result r = read({"mag_structure", "irreps 2 -3 2", "icomp 0 1 0", "# comment", "icomp 1 1", "symm x,y,z",
                     "basr 1 0 0 0 1 0 0 0 1", "basi 0 0 0.5 0 0 0 0 0 0", "! c", "basr 1 1 0 0 0 1", "symm -x,-y,z",
                     "basr 0 0 0 0 0 0 0 0 2", "basi 0 0 0 0 0 0 0 0 -2", "end_mag"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(r.sym.Irrep_Count, 2);
    // The sign is stored with the count, so code that loops over the functions must take the
    // absolute value.
    EXPECT_EQ(r.sym.Basis_Function_Count[0], -3);
    EXPECT_EQ(r.sym.Basis_Function_Count[1], 2);
    // Indexed by irrep, then function: the first icomp line is "0 1 0", so its second entry is 1.
    EXPECT_EQ(r.sym.Imaginary_Indicators[0][1], 1);
    EXPECT_EQ(r.sym.Imaginary_Indicators[1][0], 1);
    const auto& b = r.sym.Basis_Functions;
    EXPECT_EQ(b[0][0][0][0], std::complex<float>(1.0f, 0.0f));
    // The third number of the basi line is 0.5, which becomes the imaginary part of component z of
    // the first function.
    EXPECT_EQ(b[0][0][0][2], std::complex<float>(0.0f, 0.5f));
    EXPECT_EQ(b[0][0][2][2], std::complex<float>(1.0f, 0.0f));
    EXPECT_EQ(b[1][0][0][1], std::complex<float>(1.0f, 0.0f));
    EXPECT_EQ(b[1][0][1][2], std::complex<float>(1.0f, 0.0f));
    // The second irrep has a positive count and no basi line, so its imaginary parts stay zero.
    EXPECT_EQ(b[1][0][1][0].imag(), 0.0f);
    // The ninth numbers of the second operator's lines, 2 and -2, join into one complex value.
    // That operator gives nothing for the second irrep, and the read still succeeds.
    EXPECT_EQ(b[0][1][2][2], std::complex<float>(2.0f, -2.0f));
}

TEST(MagneticBlockSymmetry, ReadingFailures) {
    struct Case {
        std::vector<std::string> body;
        std::string message;
    };
    // Messages are compared whole, including the blanks that pad the numbers. The two "Lacking
    // BASI" rows show that basi must be on the very next line: even a comment in between counts as
    // missing. In the last row both basr lines belong to the second symm line, the latest one
    // read, so the failing one is reported for irrep 2 and operator 2.
    const std::vector<Case> cases = {
        {{"magmod"}, " Error reading magnetic model name in magnetic phase"},
        {{"mag_field 1.0 0 0"}, " Error reading magnetic field in magnetic phase"},
        {{"lattice"}, " Error reading lattice type in magnetic phase"},
        {{"kvect 0 0"}, " Error reading propagation vectors"},
        {{"irreps x"}, " Error reading number of irreducible representations"},
        {{"irreps 2 1"}, " Error reading number of basis functions of irreducible representations"},
        {{"irreps 1 2", "icomp 0"}, " Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
        {{"irreps 1 -3", "symm x,y,z", "basr 1 0 0 0 1 0 0 0 1", "symm -x,y,z"},
         " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
        {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "! comment", "basi 0 0 0"},
         " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
        {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "basi 0 0"},
         " Error reading basis fuctions (BASI) of irrep   1 for symmetry operator #   1"},
        {{"irreps 2 1 1", "symm x,y,z", "symm x,y,-z", "basr 1 0 0", "basr 1 0"},
         " Error reading basis fuctions (BASR) of irrep   2 for symmetry operator #   2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> v{"mag_structure"};
        v.insert(v.end(), c.body.begin(), c.body.end());
        v.push_back("end_mag");
        // Called for its effect on the global flag and message; the records are dropped.
        read(v);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.body[0];
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message) << c.body.back();
    }
}

// Both symm lines of the first block are bad, and the message names the q of the first, so a later
// error does not replace an earlier one.
TEST(MagneticBlockSymmetry, InvalidOperatorTextFailsOnTheFirst) {
    read({"mag_structure", "symm x,y,q", "msym u,v,w,0", "symm x,y", "end_mag"});
    ASSERT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Error reading symmetry:  Invalid character... q in operator string");
    read({"mag_structure", "symm x,y,z", "msym u,v,k,0", "symm x,y,z", "msym u,v,w,0", "end_mag"});
    ASSERT_TRUE(Magnetic_Symmetry_Error_Flag);
    // rfind with start 0 yields 0 exactly when the text begins with the prefix. The rest of the
    // message is left open here.
    EXPECT_EQ(Magnetic_Symmetry_Error_Message.rfind(" Error reading symmetry: ", 0), 0u);
}

TEST(MagneticBlockSymmetry, OperatorsWithoutADeterminantOfOneAreRefused) {
    // Three equal rows give a determinant of 0, and doubling x gives 2. The bad operator comes
    // second, after a valid identity, so the check must reach beyond the first operator.
    for (const char* op : {"x,x,x", "2x,y,z"}) {
        read({"mag_structure", "symm x,y,z", "msym u,v,w,0", std::string("symm ") + op, "msym u,v,w,0", "end_mag"});
        ASSERT_TRUE(Magnetic_Symmetry_Error_Flag) << op;
        EXPECT_EQ(Magnetic_Symmetry_Error_Message,
                  std::string(" Error reading symmetry: ") + op + " is no symmetry operator (its determinant is not 1 or -1)");
    }
}

// The number of msym lines under the first operator sets how many matrices every operator has.
// Here it is one, so the second msym line under -x,y,z is an error.
TEST(MagneticBlockSymmetry, MoreMsymLinesThanTheFirstOperatorHad) {
    read({"mag_structure", "symm x,y,z", "msym u,v,w,0", "symm -x,y,z", "msym u,v,w,0", "msym -u,v,w,0", "end_mag"});
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
}

// The missing cell raises the flag but does not end the reading: the frame is recorded and the
// kvect line after it still counts. A raised flag therefore does not mean that the records are
// empty.
TEST(MagneticBlockSymmetry, SphericalWithoutCellGoesOn) {
    Result r = read({"mag_structure", "spherical", "kvect 0 0 0.5", "end_mag"});
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message,
              " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
    EXPECT_EQ(r.sym.Moment_Frame, "Spherical_Frame");
    EXPECT_EQ(r.sym.Propagation_Vector_Count, 1);
}

TEST(MagneticBlockShubnikov, GroupGivenAndRequested) {
    // The "shubnikov" line is indented: its symbol is still the text after the keyword.
    File_Lines_Type f = lines_of({"mag_structure", "magmod named", "kvect 0.5 0 0", "  shubnikov P n' m a'",
                                  "symm x,y,z", "msym u,v,w,0", "basr 1 0 0", "end_mag"});
    int first = 0, last = 0;
    Magnetic_Symmetry_Type sym;
    Magnetic_Atom_List_Type atoms;
    Shubnikov_Group_Record g;
    // Called directly because read() has no place for the group record. Passing its address is
    // what asks for the Shubnikov group.
    Read_Magnetic_Structure_Block(f, first, last, sym, atoms, &g);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Shubnikov_Symbol_Text, "P n' m a'");
    EXPECT_GT(g.Space_Group.Multip, 0);
    // The symmetry fields return to their defaults; the counts survive.
    EXPECT_EQ(sym.Model_Name, "Unnamed Model");
    // A surviving count says nothing about the values: one vector is counted, but its slot is back
    // to zero and no longer holds the 0.5 of the block.
    EXPECT_EQ(sym.Propagation_Vector_Count, 1);
    EXPECT_EQ(sym.Propagation_Vectors[0], (Vec3{}));
    // The symm and msym lines stand after the shubnikov line and are not counted.
    EXPECT_EQ(sym.Reduced_Operator_Count, 0);

    f = lines_of({"mag_structure", "symm x,y,z", "end_mag"});
    // The bounds still hold the place of the previous block, so they are set back to 0 first. An
    // assignment yields the variable itself, so the reader can still write the new bounds into it.
    Read_Magnetic_Structure_Block(f, first = 0, last = 0, sym, atoms, &g);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Shubnikov Group has not been provided");
    EXPECT_EQ(sym.Reduced_Operator_Count, 1);  // everything else was read
}

// With a field applied and no symm line in the block, the operators come from the space group
// line, which stands before mag_structure. P 21/c has a centre at the origin, so two operators are
// kept with centric code 2, and the list is completed to four.
TEST(MagneticBlockFieldInduced, OperatorsFromTheCrystalGroup) {
    const std::vector<std::string> v{"Title", "Spgr P 21/c", "mag_structure", "mag_field 2.0 0 0 1", "end_mag"};
    Result r = read(v);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_TRUE(r.atoms.Field_Applied);
    EXPECT_FLOAT_EQ(r.atoms.Field_Strength, 2.0f);
    EXPECT_EQ(r.sym.Reduced_Operator_Count, 2);
    EXPECT_EQ(r.sym.Centric_Code, 2);
    EXPECT_EQ(r.sym.Magnetic_Matrix_Count, 1);
    EXPECT_EQ(r.sym.Lattice_Letter, "P");
    ASSERT_EQ(r.sym.Operators.size(), 4u);
    EXPECT_EQ(r.sym.Magnetic_Operator_Texts[0][0], "u,v,w, 0.0");
    EXPECT_EQ(r.sym.Magnetic_Operator_Texts[1][0], "-u,v,-w, 0.0");
    // The moment matrix of the twofold screw axis equals its rotation, as the determinant is 1.
    EXPECT_EQ(r.sym.Magnetic_Operators[1][0].Moment_Rotation, (Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
    EXPECT_EQ(r.sym.Multip, 4);
    // A small field is no applied field.
    r = read({"Spgr P 21/c", "mag_structure", "mag_field 1.0e-4 0 0 1", "end_mag"});
    // The strength 1.0e-4 is treated as no field, so the group line is not turned into operators
    // either.
    EXPECT_FALSE(r.atoms.Field_Applied);
    EXPECT_EQ(r.sym.Reduced_Operator_Count, 0);
}

TEST(MagneticBlockFieldInduced, UnknownGroupIsReported) {
    read({"spgr Q 99 z", "mag_structure", "mag_field 2.0 0 0 1", "end_mag"});
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message.rfind(" Error reading symmetry: ", 0), 0u);
}

// In the first origin choice of P n n n the centre is not at the origin, so the inversion cannot
// be split off as a plain change of sign. All operators must stay in the list, and the centric
// code stays 1.
TEST(MagneticBlockFieldInduced, CentreOffTheOriginKeepsAllOperators) {
    Space_Group_Type spg;
    // The group is also built directly, to supply the expected counts.
    Set_SpaceGroup("P n n n:1", spg);
    ASSERT_EQ(spg.Centred, 0);
    ASSERT_FALSE(Symmetry_Error_Flag);
    Result r = read({"spaceg P n n n:1", "mag_structure", "mag_field 1.0 0 0 1", "end_mag"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(r.sym.Reduced_Operator_Count, spg.NumOps);
    EXPECT_EQ(r.sym.Centric_Code, spg.Centred == 2 ? 2 : 1);
    EXPECT_EQ(r.sym.Multip, spg.Multip);
    // A slot that was counted but not filled would still hold the zero matrix, which no symmetry
    // operator can have.
    for (int k = 0; k < r.sym.Multip; ++k) {
        const auto& op = r.sym.Operators[static_cast<std::size_t>(k)];
        EXPECT_NE(op.Rot, (Mat3i{})) << k;
    }
}

// Unlike the spherical case without a group, nothing after the shubnikov line is read: the kvect
// line is not counted, and the message is still the one about the cell.
TEST(MagneticBlockShubnikov, SphericalErrorStopsAtTheGroup) {
    Result r = read({"mag_structure", "spherical", "shubnikov P n' m a'", "kvect 0 0 0.5", "end_mag"});
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message,
              " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
    EXPECT_EQ(r.sym.Propagation_Vector_Count, 0);
}
