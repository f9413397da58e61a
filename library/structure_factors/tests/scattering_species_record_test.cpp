// Species record, user scattering lines, overlay, listing and three-radiation sums.
#include "structure_factors/scattering_species_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>

#include "runtime/channels.h"
#include "sf_test_support.h"
#include "structure_factors/single_reflection_sf.h"
#include "structure_factors/three_radiation_sf.h"

using namespace odx;
using namespace odx::sftest;

namespace {

// Wraps literal lines in the type the reader takes, keeping N_Lines equal to the number of
// strings.
File_Lines_Type Lines(const std::vector<std::string>& l) {
    File_Lines_Type f;
    f.N_Lines = static_cast<int>(l.size());
    f.Line = l;
    return f;
}

}  // namespace

// Six lines give four species: the title and BOX, which lacks the underscore, are ignored.
// Prefixes match in any case and after leading blanks, and a comma may separate numbers. B_Fe3+a
// is stored as Fe3+, and B_ with nothing after it still makes an entry with an empty symbol.
TEST(AdditionalScattering, LineKindsSymbolsAndNumbers) {
    Scattering_Species_Type r;
    bool ok = false;
    std::string msg = "x";
    Read_Additional_Scattering(Lines({"title line", "  xcoeff_O2- 1 2 3 4 5 6 7 8 9", "B_Fe3+a 0.95, 0.01",
                                      "delt_Fe -1.2 3.4", "B_ 1 2", "BOX 1 2"}),
                               r, ok, msg);
    ASSERT_TRUE(ok) << msg;
    // The message started as "x", so this shows that a successful read clears it.
    EXPECT_EQ(msg, "");
    ASSERT_EQ(r.Species_Count, 4);
    // Entries follow the order of the lines, and the same index addresses every array of the
    // record, so the B_ line for Fe3+ fills Br[1] and Bi[1].
    EXPECT_EQ(r.Symb, (std::vector<std::string>{"O2-", "Fe3+", "Fe", ""}));
    EXPECT_EQ(r.Xcoef[0].a, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(r.Xcoef[0].b, (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ(r.Xcoef[0].c, 9.0f);
    EXPECT_EQ(r.Xcoef[0].Symbol, "O2-");
    EXPECT_EQ(r.Br[1], 0.95f);
    EXPECT_EQ(r.Bi[1], 0.01f);
    EXPECT_EQ(r.Delta_Fp[2], -1.2f);
    EXPECT_EQ(r.Delta_Fpp[2], 3.4f);
    // Entry 0 came from an xcoeff line, so the scattering length it never received stays zero.
    EXPECT_EQ(r.Br[0], 0.0f);
    // Reading into a used record replaces its contents: the four species above are gone, and
    // finding none is not an error.
    Read_Additional_Scattering(Lines({"nothing here"}), r, ok, msg);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.Species_Count, 0);
}

// A bad line fails the whole read, as does one species too many; in both cases the record comes
// back empty.
TEST(AdditionalScattering, ReadErrorsAndLimit) {
    Scattering_Species_Type r;
    bool ok = true;
    std::string msg;
    struct {
        std::string line, message;
    } cases[] = {
        {"B_Fe 0.95", "Error reading scattering length on line containing: B_Fe 0.95"},
        {"DELT_Fe a b", "Error reading anomalous scattering terms on line containing: DELT_Fe a b"},
        {"XCOEFF_O 1 2 3", "Error reading X-ray scattering coefficients on line containing: XCOEFF_O 1 2 3"},
    };
    for (const auto& c : cases) {
        // The faulty line sits between two good ones, so the empty record below shows that the
        // entry already read for O is dropped too.
        Read_Additional_Scattering(Lines({"B_O 0.58 0", c.line, "B_Cu 0.77 0"}), r, ok, msg);
        EXPECT_FALSE(ok) << c.line;
        EXPECT_EQ(msg, c.message);
        EXPECT_EQ(r.Species_Count, 0);
        EXPECT_TRUE(r.Br.empty());
    }
    // Twenty identical lines make twenty entries: repeats are not merged, and each counts towards
    // the limit.
    std::vector<std::string> twenty(20, "B_O 0.58 0");
    Read_Additional_Scattering(Lines(twenty), r, ok, msg);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.Species_Count, 20);
    // The limit covers all line kinds together, so a delt line for a symbol already present is
    // still the twenty-first entry.
    twenty.push_back("delt_O 0.1 0.2");
    Read_Additional_Scattering(Lines(twenty), r, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "The number of additional scattering factors is limited to  20 !!!");
    EXPECT_EQ(r.Species_Count, 0);
}

// Atoms are grouped by chemical symbol regardless of case, so fe and Fe share a species although
// their scattering symbols name different ions. Three atoms therefore give two species.
TEST(ScatteringSpecies, GroupsByElementAndLinksAtoms) {
    Atom_List_Type atoms =
        Make_List({Make_Atom("fe", "fe+3", {0, 0, 0}, 1, 0), Make_Atom("Fe", "Fe+2", {0, 0, 0}, 1, 0),
                   Make_Atom("O", "Ow1", {0, 0, 0}, 1, 0)});
    Scattering_Species_Type r;
    bool ok = false;
    std::string msg;
    Set_Scattering_Species(atoms, r, ok, msg);
    ASSERT_TRUE(ok) << msg;
    ASSERT_EQ(r.Species_Count, 2);
    EXPECT_EQ(r.Xcoef[0].Symbol, "fe+3");  // coefficients of the first atom
    EXPECT_EQ(r.Symb[0], "Fe+2");          // symbol of the last
    EXPECT_EQ(r.Xcoef[1].Symbol, "o");     // Ow1 falls back to the element
    EXPECT_EQ(r.Xcoef[0].Z, 26);
    EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Fe");
    // The atom's symbol is rewritten in standard case, and its Table_Index counts from 1: the
    // value 1 refers to r.Symb[0].
    EXPECT_EQ(atoms.Atoms[0].Table_Index[0], 1);
    EXPECT_EQ(atoms.Atoms[1].Table_Index[0], 1);
    EXPECT_EQ(atoms.Atoms[2].Table_Index[0], 2);
    EXPECT_NEAR(r.Br[0], 0.945f, 1e-4f);
    // No wavelength was passed, so the anomalous terms stay zero.
    EXPECT_EQ(r.Delta_Fp[0], 0.0f);

    // Unlike Ow1 above, O1 does not fall back to the element and the call fails. The message shows
    // the symbol in lower case, padded to four characters.
    Atom_List_Type o1 = Make_List({Make_Atom("O", "O1", {0, 0, 0}, 1, 0)});
    Set_Scattering_Species(o1, r, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "Error: X-ray scattering form factor coefficients not found for o1  ");
    Atom_List_Type q = Make_List({Make_Atom("Q", "q", {0, 0, 0}, 1, 0)});
    Set_Scattering_Species(q, r, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "The Fermi Length of Species Q    was not found");
    // The first call had filled this record, so a failed call leaves no species from an earlier
    // one behind.
    EXPECT_TRUE(r.Br.empty());
}

// Symbols with the digit before the sign are looked up with the sign first, so Fe3+ finds the row
// fe+3. The record's Symb keeps the spelling of the atom.
TEST(ScatteringSpecies, IonsWrittenChargeFirstFindTheirTableRows) {
    // Fe3+ (first atom) and Fe2+ are one species with the coefficients of the Fe3+ ion.
    Atom_List_Type atoms =
        Make_List({Make_Atom("fe", "Fe3+", {0, 0, 0}, 1, 0), Make_Atom("Fe", "Fe2+", {0, 0, 0}, 1, 0)});
    Scattering_Species_Type r;
    bool ok = false;
    std::string msg;
    Set_Scattering_Species(atoms, r, ok, msg);
    ASSERT_TRUE(ok) << msg;
    ASSERT_EQ(r.Species_Count, 1);
    EXPECT_EQ(r.Xcoef[0].Symbol, "fe+3");
    EXPECT_EQ(r.Symb[0], "Fe2+");
    EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Fe");
    EXPECT_EQ(atoms.Atoms[0].Table_Index[0], 1);
    EXPECT_EQ(atoms.Atoms[1].Table_Index[0], 1);

    const struct {
        const char* chem;
        const char* scatt;
        const char* row;
    } cases[] = {{"O", "O2-", "o-2"}, {"Cl", "Cl1-", "cl-1"}, {"Ca", "CA+2", "ca+2"}, {"Fe", "Fe0+", "fe"}};
    // CA+2 already has the sign first and only changes case, while a zero charge, as in Fe0+,
    // leads to the neutral row fe.
    for (const auto& c : cases) {
        Atom_List_Type one = Make_List({Make_Atom(c.chem, c.scatt, {0, 0, 0}, 1, 0)});
        Set_Scattering_Species(one, r, ok, msg);
        ASSERT_TRUE(ok) << c.scatt << ": " << msg;
        EXPECT_EQ(r.Xcoef[0].Symbol, c.row) << c.scatt;
        EXPECT_EQ(r.Symb[0], c.scatt);
    }
    // An ion the table has no row for still fails, naming the symbol as written.
    Atom_List_Type li = Make_List({Make_Atom("Li", "Li2+", {0, 0, 0}, 1, 0)});
    Set_Scattering_Species(li, r, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "Error: X-ray scattering form factor coefficients not found for li2+");
}

// User values replace table values one by one, and only where the symbol matches exactly. The
// B_FE+3 line must therefore leave both scattering lengths of fe+3 alone, while the B_ and XCOEFF_
// lines for fe+3 both apply.
TEST(ScatteringSpecies, OverlayIsCaseSensitiveAndPerValue) {
    Atom_List_Type atoms = Make_List({Make_Atom("Fe", "fe+3", {0, 0, 0}, 1, 0)});
    Scattering_Species_Type user, r;
    bool ok;
    std::string msg;
    Read_Additional_Scattering(Lines({"B_fe+3 0 0.1", "B_FE+3 5 5", "XCOEFF_fe+3 1 1 1 1 2 2 2 2 0.5"}), user,
                               ok, msg);
    ASSERT_TRUE(ok);
    Set_Scattering_Species(atoms, r, ok, msg, 1.54059f, std::nullopt, &user);
    ASSERT_TRUE(ok) << msg;
    EXPECT_NEAR(r.Br[0], 0.945f, 1e-4f);  // a zero user value is not given
    // This comes from the same line whose zero real part was passed over, so each number of a line
    // is judged separately.
    EXPECT_EQ(r.Bi[0], 0.1f);
    EXPECT_EQ(r.Xcoef[0].a, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(r.Xcoef[0].c, 0.5f);
    EXPECT_EQ(r.Xcoef[0].Symbol, "fe+3");
    // The user lines give no delt terms, so the value found for the wavelength survives the
    // overlay.
    EXPECT_NE(r.Delta_Fpp[0], 0.0f);
}

TEST(ScatteringSpecies, Listing) {
    Atom_List_Type atoms = Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0)});
    Scattering_Species_Type r;
    bool ok;
    std::string msg;
    std::string path = ::testing::TempDir() + "sfac_species_listing.txt";
    // The listing goes to a unit number, so unit 72 must be open before the species call and
    // closed before the file is read back.
    ASSERT_TRUE(rt::open_write(72, path).ok());
    Set_Scattering_Species(atoms, r, ok, msg, std::nullopt, 72);
    rt::close(72);
    std::vector<std::string> l;
    std::ifstream in(path);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    std::remove(path.c_str());
    // Stops here on a wrong length, since the checks below index fixed lines up to l[24].
    ASSERT_EQ(l.size(), 28u);
    EXPECT_EQ(l[1], "  WAVELENGTH NOT PROVIDED! ");
    EXPECT_EQ(l[10], "     o       0.580300  0.000000                           8");
    EXPECT_EQ(
        l[24],
        "  o             o             3.04850 13.27710  2.28680  5.70110  1.54630  0.32390  0.86700 32.90890"
        "  0.25080  0.00000  0.00000");
}

// Compares the three sums formed in one call from the species record with separate
// single-reflection sums, for an acentric group with one anisotropic atom.
TEST(ThreeRadiations, MatchSingleReflectionSums) {
    Atom_Type fe = Make_Atom("Fe", "Fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.5f);
    fe.Thermal_Kind = "aniso";
    fe.U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0003f, -0.0002f};
    Atom_List_Type atoms = Make_List({fe, Make_Atom("O", "O", {0.3f, 0.05f, 0.7f}, 0.9f, 0.8f)});
    Space_Group_Type g = Group("P 1 21 1");
    Scattering_Species_Type r;
    bool ok;
    std::string msg;
    Set_Scattering_Species(atoms, r, ok, msg, 1.54059f);
    ASSERT_TRUE(ok) << msg;
    // Both routes take this value as s squared, as the oracle test does by passing s * s, so 0.04
    // stands for s = 0.2.
    const float sn = 0.04f;
    std::complex<float> fn, fx, fe3, ref;
    Three_Radiation_Structure_Factors({1.0f, 2.0f, -1.0f}, sn, atoms, g, r, fn, fx, fe3);
    float sf2;
    // The single route does not take the record r, so its factors are set anew before each of the
    // three reference sums, with the wavelength needed only for X-rays.
    Set_Species_Scattering_Factors(atoms, "XRA", 1.54059f);
    Single_Reflection_Structure_Factor('S', 'X', {1, 2, -1}, sn, atoms, g, sf2, {}, &ref);
    EXPECT_NEAR(std::abs(fx - ref), 0.0f, 2e-3f);
    Set_Species_Scattering_Factors(atoms, "NUC");
    Single_Reflection_Structure_Factor('S', 'N', {1, 2, -1}, sn, atoms, g, sf2, {}, &ref);
    EXPECT_NEAR(std::abs(fn - ref), 0.0f, 1e-4f);
    Set_Species_Scattering_Factors(atoms, "ELE");
    Single_Reflection_Structure_Factor('S', 'E', {1, 2, -1}, sn, atoms, g, sf2, {}, &ref);
    // The electron sum differs from the single route by a factor that depends on sn: here 0.023934
    // / 0.04 = 0.59835. The tolerance is relative to the reference.
    EXPECT_NEAR(std::abs(fe3 * (0.023934f / sn) - ref), 0.0f, 1e-3f * std::abs(ref));
    // Centric group with no imaginary terms: all three real.
    Three_Radiation_Structure_Factors({0.5f, 1.0f, 0.0f}, sn, atoms, Group("P 1 21/c 1"), r, fn, fx, fe3);
    EXPECT_EQ(fn.imag(), 0.0f);
    EXPECT_NE(fx.imag(), 0.0f);  // f'' of iron at Cu
    EXPECT_EQ(fe3.imag(), 0.0f);
    // An empty atom list is accepted and gives zero, not the sum left in fn by the previous call.
    Three_Radiation_Structure_Factors({1, 1, 1}, sn, Atom_List_Type{}, g, r, fn, fx, fe3);
    EXPECT_EQ(fn, std::complex<float>(0.0f, 0.0f));
}
