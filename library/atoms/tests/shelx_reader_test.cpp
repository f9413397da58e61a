// SHELX files as SHELXL writes and accepts them: continued instructions, anisotropic
// atoms in any split, scattering symbols, equivalent B of anisotropic atoms, and atom
// lines that cannot be read reported with their line number instead of being passed over.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/shelx_reader.h"
#include "cell/cell_conversions.h"
#include "structure_test_support.h"

namespace odx {
namespace {

using namespace test_support;

Lines res(const Lines& atoms, const Lines& head = {}) {
    Lines l = {"TITL t", "CELL 0.71073 7.1 9.8 11.2 90 101.2 90", "ZERR 4 0.001 0.001 0.001 0 0.01 0",
               "LATT 1", "SYMM -X, 0.5+Y, 0.5-Z", "SFAC C H CL", "UNIT 4 4 4"};
    l.insert(l.end(), head.begin(), head.end());
    l.push_back("FVAR 0.5 0.3");
    l.insert(l.end(), atoms.begin(), atoms.end());
    l.insert(l.end(), {"HKLF 4", "END"});
    return l;
}

TEST(ShelxReader, AnisotropicAtomsInEverySplitOfTheirLine) {
    const Lines layouts[] = {
        // SHELXL's own: U11 U22 on the first line, U33 U23 U13 U12 on the next.
        {"CL1 3 0.1 0.2 0.3 11.00000 0.0311 0.0222 =", "    0.0133 -0.0014 0.0025 -0.0036"},
        {"CL1 3 0.1 0.2 0.3 11.00000 0.0311 0.0222 0.0133 =", "    -0.0014 0.0025 -0.0036"},
        {"CL1 3 0.1 0.2 0.3 11.00000 0.0311 0.0222 0.0133 -0.0014 0.0025 -0.0036"},
        {"CL1 3 0.1 0.2 0.3 =", "  11.00000 0.0311 =", "  0.0222 0.0133 -0.0014 0.0025 -0.0036   ! comment"},
        {"CL1 3 0.1 0.2 0.3 11.00000 0.0311 0.0222=", "    0.0133 -0.0014 0.0025 -0.0036"},
    };
    for (const Lines& atom : layouts) {
        SCOPED_TRACE(atom[0]);
        const Structure s = from_lines(res(atom), "shx");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        const Atom_Type& a = s.atoms.Atoms[0];
        EXPECT_EQ(a.Label, "CL1");
        EXPECT_EQ(a.Chem_Symbol, "Cl");
        EXPECT_EQ(a.Thermal_Kind, "aniso");
        EXPECT_EQ(a.Aniso_Kind, "beta");
        // Order 11 22 33 12 13 23 from SHELX's 11 22 33 23 13 12.
        const Six u = Betas_To_U(a.U, s.cell);
        const float expected[6] = {0.0311f, 0.0222f, 0.0133f, -0.0036f, 0.0025f, -0.0014f};
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(u[k], expected[k], 2e-6f) << k;
        const float ueq = Isotropic_U_Equivalent(s.cell, Six{0.0311f, 0.0222f, 0.0133f, -0.0036f, 0.0025f, -0.0014f});
        EXPECT_NEAR(a.U_Equiv, ueq, 1e-6f);
        EXPECT_NEAR(a.Biso, 78.95683f * ueq, 1e-4f);
    }
}

// An anisotropic atom read from a SHELX or a keyword file ends with the same terms as
// betas; SHELX gives its equivalent isotropic U and B, a keyword file its ATOM line's B.
TEST(ShelxReader, AnisotropicTermsAgreeWithTheKeywordReader) {
    const Six u{0.0311f, 0.0222f, 0.0133f, -0.0036f, 0.0025f, -0.0014f};
    const Structure shx = from_lines(res({"CL1 3 0.1 0.2 0.3 11.0 0.0311 0.0222 =", " 0.0133 -0.0014 0.0025 -0.0036"}),
                                     "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    const float ueq = Isotropic_U_Equivalent(shx.cell, u);
    const Six b = U_To_B(u);
    const Six beta = U_To_Betas(u, shx.cell);
    auto text = [](const Six& t) {
        std::string s;
        for (float v : t) s += " " + std::to_string(v);
        return s;
    };
    // SHELX gives the equivalent isotropic values of its anisotropic atoms.
    const Atom_Type& x = shx.atoms.Atoms[0];
    EXPECT_NEAR(x.U_Equiv, ueq, 1e-6f);
    EXPECT_NEAR(x.Biso, ueq * 78.95683f, 1e-4f);
    // A keyword file gives the same betas in each of its kinds; Biso stays as its ATOM
    // line writes it.
    const struct {
        Lines lines;
        float biso;
    } keyword[] = {
        {{"cell 7.1 9.8 11.2 90 101.2 90", "spgr P 1 21/c 1", "atom Cl1 Cl 0.1 0.2 0.3 0.7 1.0", "u_ij" + text(u)}, 0.7f},
        {{"cell 7.1 9.8 11.2 90 101.2 90", "spgr P 1 21/c 1", "atom Cl1 Cl 0.1 0.2 0.3", "b_ij" + text(b)}, 0.0f},
        {{"cell 7.1 9.8 11.2 90 101.2 90", "spgr P 1 21/c 1", "atom Cl1 Cl 0.1 0.2 0.3 0 1", "beta" + text(beta)}, 0.0f},
    };
    for (const auto& c : keyword) {
        SCOPED_TRACE(c.lines.back());
        const Structure s = from_lines(c.lines, nullptr);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        const Atom_Type& a = s.atoms.Atoms[0];
        EXPECT_EQ(a.Aniso_Kind, "beta");
        EXPECT_FLOAT_EQ(a.Biso, c.biso);
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a.U[k], x.U[k], 1e-6f) << k;
    }
}

TEST(ShelxReader, EveryAtomOfAResultFileIsRead) {
    Structure s;
    Structure_From_Lines(std::string(TEST_DATA_DIR) + "/sq18_p21c.res", s.cell, s.spg, s.atoms, "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 19);
    int aniso = 0;
    for (const Atom_Type& a : s.atoms.Atoms) {
        aniso += a.Thermal_Kind == "aniso";
        // Every atom carries the symbol the scattering tables look up.
        EXPECT_EQ(a.Scatt_Symbol, a.Chem_Symbol) << a.Label;
        EXPECT_FALSE(a.Scatt_Symbol.empty()) << a.Label;
    }
    EXPECT_EQ(aniso, 11);
    const auto& a = s.atoms.Atoms;
    EXPECT_EQ(a[0].Label, "O1");
    EXPECT_EQ(a[0].Chem_Symbol, "O");
    // Riding hydrogen: 1.2 Ueq of C1; the disordered pair: fv(2) and 1 - fv(2).
    EXPECT_EQ(a[4].Label, "H1");
    EXPECT_NEAR(a[4].U_Equiv, 1.2f * a[3].U_Equiv, 1e-6f);
    EXPECT_EQ(a[10].Label, "C4");
    EXPECT_NEAR(a[10].Occ, 0.63f, 1e-6f);
    EXPECT_EQ(a[13].Label, "C4'");
    EXPECT_NEAR(a[13].Occ, 0.37f, 1e-6f);
    // O3 on the inversion centre: half the general occupancy, multiplicity 2.
    EXPECT_EQ(a[16].Label, "O3");
    EXPECT_EQ(a[16].Mult, 2);
    EXPECT_NEAR(a[16].Occ, 0.5f, 1e-6f);
    EXPECT_NEAR(a[18].U_Equiv, 0.035f, 1e-7f);
}

TEST(ShelxReader, LinesThatCannotBeReadNameTheirLine) {
    struct Case {
        Lines atoms;
        int line;  // of the atom lines, counted from 1
        const char* why;
    } cases[] = {
        {{"C1 1 0.1 0.2"}, 1, "an atom is a label"},  // a file cut inside an atom
        {{"C1 1 0.1 0.2 0.3 11 0.01 0.02 0.03"}, 1, "an atom is a label"},
        {{"C1 1 0.1 0.2 0.3 11 0.01 0.02 =", "  0.03"}, 1, "an atom is a label"},
        {{"C1 1 0.1 0.2 0.3 11 0.05", "C2 1 x 0.2 0.3 11 0.05"}, 2, "not a number"},
        {{"C1 1 0.1 0.2 O.3 11 0.05"}, 1, "not a number"},
        {{"C1 4 0.1 0.2 0.3 11 0.05"}, 1, "no SFAC entry"},
        {{"C1 0 0.1 0.2 0.3 11 0.05"}, 1, "no SFAC entry"},
        {{"C1 1.5 0.1 0.2 0.3 11 0.05"}, 1, "no SFAC entry"},
        {{"C1 1e12 0.1 0.2 0.3 11 0.05"}, 1, "no SFAC entry"},
        {{"C1 -1e12 0.1 0.2 0.3 11 0.05"}, 1, "no SFAC entry"},
        {{"C1 1 0.1 0.2 0.3 31.0 0.05"}, 1, "free variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atoms.back());
        const Lines l = res(c.atoms);
        const Structure s = from_lines(l, "shx");
        ASSERT_TRUE(File_Input_Error_Flag);
        // The atoms follow the FVAR line (line 8 of the file).
        EXPECT_EQ(File_Input_Error_Line, 8 + c.line);
        EXPECT_NE(File_Input_Error_Message.find("SHELX line " + std::to_string(8 + c.line)), std::string::npos)
            << File_Input_Error_Message;
        EXPECT_NE(File_Input_Error_Message.find(c.why), std::string::npos) << File_Input_Error_Message;
    }
}

// Lines that do not begin as an atom (no element number after the first word) are passed
// over without an error; the atoms around them are read.
TEST(ShelxReader, LinesThatAreNoAtomArePassedOver) {
    const char* lines[] = {"NEWI", "NEWI A 2", "+restraints.dfx", "XYZW A B C D E", "C2 x 0.1 0.2 0.3 11 0.05",
                           "C2 inf 0.1 0.2 0.3 11 0.05"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const Structure s = from_lines(res({"C1 1 0.1 0.2 0.3 11 0.05", line, "CL1 3 0.4 0.5 0.6 11 0.03"}), "shx");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 2);
        EXPECT_EQ(s.atoms.Atoms[1].Label, "CL1");
    }
}

// An instruction is found anywhere in its line and in any case; remarks and the title
// are no instruction.
TEST(ShelxReader, InstructionsAnywhereInTheirLine) {
    const Lines l = {"TITL cell of 1 2 3 4 5 6 7", "REM CELL 0.5 1 1 1 90 90 90", "! CELL 0.5 2 2 2 90 90 90",
                     "Unit cell 0.71073 5 6 7 90 100 90", "  zerr 4 0.001 0.001 0.001 0 0.01 0",
                     "2 latt -5", "sfac c h"};
    std::array<float, 6> c{}, s{};
    float wave = 0.0f;
    int z = 0, n = 1;
    Read_SHELX_Cell(l, n, 7, c, &s, &wave, &z);
    EXPECT_EQ(c, (std::array<float, 6>{5, 6, 7, 90, 100, 90}));
    EXPECT_FLOAT_EQ(wave, 0.71073f);
    EXPECT_EQ(z, 4);
    EXPECT_FLOAT_EQ(s[4], 0.01f);
    EXPECT_EQ(n, 5);
    int latt = 0;
    n = 1;
    Read_SHELX_Latt(l, n, 7, latt);
    EXPECT_EQ(latt, -5);
    EXPECT_EQ(n, 6);
    std::string title;
    n = 1;
    Read_SHELX_Title(l, n, 7, title);
    EXPECT_EQ(title, "cell of 1 2 3 4 5 6 7");
}

TEST(ShelxReader, DefaultsAndCodesThatShelxlApplies) {
    const Lines head = {"SFAC O 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.867 32.9089 0.2508 =",
                        "     0.0 0.0 0.0 0.0 1.10 15.999"};
    const Structure s = from_lines(res({"FVAR 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 =", "  0.11 0.44 0.99",
                                        "C1 1 0.1 0.2 0.3", "O1 4 10.5 -10.25 0.3 121.0 0.02",
                                        "H1 2 0.1 0.2 0.3 -131.0 -1.5", "C2 1 0.1 0.2 0.3 10.5 21.0",
                                        "Q1 1 0.1 0.2 0.3 11.0 0.05 1.23", "CA1 1 0 0 0 10.02083 0.01",
                                        "C3 1 0.1 0.2 0.3 11.0"},
                                       head),
                                   "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 7);
    const auto& a = s.atoms.Atoms;
    // Five words: occupancy 0 (the record's value) and an isotropic U of 0; six words:
    // the occupancy read, U 0.
    EXPECT_EQ(a[0].Occ, 0.0f);
    EXPECT_EQ(a[0].U_Equiv, 0.0f);
    EXPECT_EQ(a[0].Biso, 0.0f);
    EXPECT_EQ(a[0].Thermal_Kind, "isotr");
    EXPECT_FLOAT_EQ(a[6].Occ, 1.0f);
    EXPECT_EQ(a[6].U_Equiv, 0.0f);
    EXPECT_EQ(a[6].Biso, 0.0f);
    EXPECT_EQ(a[6].Thermal_Kind, "isotr");
    // The long form of SFAC names one element: O is element 4.
    EXPECT_EQ(a[1].Chem_Symbol, "O");
    EXPECT_EQ(a[1].Scatt_Symbol, "O");
    EXPECT_NEAR(a[1].Coords[0], 0.5f, 1e-6f);
    EXPECT_NEAR(a[1].Coords[1], -0.25f, 1e-6f);
    // Free variables past the tenth, given on a continued FVAR line: the second FVAR
    // instruction adds its values after the two of the first, so 0.11 is free
    // variable 12 and 0.44 free variable 13.
    EXPECT_NEAR(a[1].Occ, 0.11f, 1e-6f);
    EXPECT_NEAR(a[2].Occ, 1.0f - 0.44f, 1e-6f);
    EXPECT_NEAR(a[2].U_Equiv, 1.5f * 0.02f, 1e-7f);
    // U tied to free variable 2 of the first FVAR line.
    EXPECT_NEAR(a[3].U_Equiv, 0.3f, 1e-6f);
    EXPECT_EQ(a[4].Label, "Q1");
    // A fixed factor 10 + p keeps p to its last written digit (not to single precision
    // of 10.02083, which is off by 1e-5 of p).
    EXPECT_NEAR(a[5].Occ, 0.02083f, 2e-9f);
}

// Occupancy codes with the free variables 0.5 and 0.3 of res(): fixed between 10 and 20,
// p times free variable m for 10m < |Occ| < 10(m + 1), the rest of the site for a negative
// code, and every other value as written.
TEST(ShelxReader, OccupancyCodesByTheirTens) {
    const struct {
        const char* occ;
        float expected;
    } cases[] = {{"11.0", 1.0f},  {"15.5", 5.5f},   {"20.0", 10.0f}, {"21.0", 0.3f},   {"25.5", 5.5f * 0.3f},
                 {"-21.0", 0.7f}, {"-20.5", 0.35f}, {"-15.0", -15.0f}, {"30.0", 30.0f}, {"0.5", 0.5f},
                 {"-0.5", -0.5f}, {"10.0", 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.occ);
        const Structure s = from_lines(res({std::string("C1 1 0.1 0.2 0.3 ") + c.occ + " 0.02"}), "shx");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        EXPECT_NEAR(s.atoms.Atoms[0].Occ, c.expected, 1e-5f);
    }
}

// Lines as SHELX files are written by SHELXL and other programs: long lines, remarks,
// instructions and residual peaks among the atoms, coded coordinates and U.
TEST(ShelxReader, AtomLinesAsProgramsWriteThem) {
    const struct {
        Lines atoms;
        int n_atoms;
        float x, u;  // of the first atom
    } cases[] = {
        // Past column 80: the U stands in columns 78-89.
        {{"C1     1    0.1000000000    0.2000000000    0.3000000000    11.0000000000    0.0500000000"}, 1, 0.1f,
         0.05f},
        {{"C1 1 0.1 0.2 0.3 11.0 0.05 ! ring", "C2 1 0.4 0.5 0.6 11.0 0.03"}, 2, 0.1f, 0.05f},
        {{"FVAR 1 0.3 0.5 0.2", "UNIT 4 8 12 16", "C1 1 0.1 0.2 0.3 11.0 0.05"}, 1, 0.1f, 0.05f},
        // Tied to free variable 2 (0.3 in res()), and a fixed U.
        {{"C1 1 20.5 0.2 0.3 11.0 10.05"}, 1, 0.15f, 0.05f},
        {{"C1 1 -20.5 0.2 0.3 11.0 0.05"}, 1, 0.35f, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atoms[0]);
        const Structure s = from_lines(res(c.atoms), "shx");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, c.n_atoms);
        EXPECT_EQ(s.atoms.Atoms[0].Label, "C1");
        EXPECT_NEAR(s.atoms.Atoms[0].Coords[0], c.x, 1e-6f);
        EXPECT_NEAR(s.atoms.Atoms[0].U_Equiv, c.u, 1e-6f);
    }
    // The residual peaks after HKLF are no atoms.
    Lines l = res({"C1 1 0.1 0.2 0.3 11.0 0.05"});
    l.insert(l.end(), {"Q1 1 0.4 0.5 0.6 11.0 0.05 1.23", "Q2 1 0.6 0.5 0.4 11.0 0.05 0.98"});
    const Structure s = from_lines(l, "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.atoms.N_Atoms, 1);
}

// An isotropic atom read directly carries the B of its U.
TEST(ShelxReader, IsotropicAtomsCarryTheirB) {
    const Lines l = {"C1 1 0.1 0.2 0.3 11.0 0.05", "H1 2 0.1 0.2 0.3 11.0 -1.2"};
    Cell_Type cell;
    Define_Cell({5, 6, 7}, {90, 90, 90}, cell);
    Atom_List_Type atoms;
    Read_SHELX_Atoms(l, 1, 2, 1, std::vector<float>(15, 1.0f), {"C", "H"}, cell, atoms);
    ASSERT_EQ(atoms.N_Atoms, 2);
    EXPECT_NEAR(atoms.Atoms[0].Biso, 3.9478f, 1e-4f);
    EXPECT_NEAR(atoms.Atoms[1].Biso, 1.2f * 3.9478f, 1e-4f);
}

// Without a cell there is no structure: the read fails and no atom is handed on.
TEST(ShelxReader, NoCellIsAFailedRead) {
    Lines l = res({"C1 1 0.1 0.2 0.3 11.0 0.05"});
    l.erase(l.begin() + 1);
    const Structure s = from_lines(l, "shx");
    ASSERT_TRUE(File_Input_Error_Flag);
    EXPECT_NE(File_Input_Error_Message.find("Bad Cell Parameters"), std::string::npos) << File_Input_Error_Message;
    EXPECT_EQ(s.atoms.N_Atoms, 0);
}

// Coordinates written to four decimals on a threefold axis give the site's multiplicity.
TEST(ShelxReader, MultiplicityOfSitesWrittenToFourDecimals) {
    const Lines l = {"TITL t", "CELL 0.71073 5 5 6 90 90 120", "LATT -1", "SYMM -Y, X-Y, Z", "SYMM -X+Y, -X, Z",
                     "SFAC C", "FVAR 1.0", "C1 1 0.3333 0.6667 0.1 11.0 0.02", "C2 1 0.1 0.2 0.3 11.0 0.02",
                     "HKLF 4", "END"};
    const Structure s = from_lines(l, "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_EQ(s.atoms.Atoms[0].Mult, 1);
    EXPECT_EQ(s.atoms.Atoms[1].Mult, 3);
}

}  // namespace
}  // namespace odx
