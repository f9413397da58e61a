// Species set-up, tables, list and single-reflection structure factors, listings.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <thread>

#include "runtime/channels.h"
#include "scattering/anomalous_table.h"
#include "scattering/xray_form_table.h"
#include "sf_test_support.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"
#include "structure_factors/structure_factor_kernels.h"

using namespace odx;
using namespace odx::sftest;

namespace {

// Capture opens and closes this one unit around its body, so captures must follow one another and
// not be nested.
constexpr int kUnit = 71;

std::string Temp_Path(const std::string& tag) {
    return ::testing::TempDir() + "sfac_" + tag + ".txt";
}

std::vector<std::string> Read_Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

// Runs the body with the unit open on a temporary file and returns the lines written. The unit is
// closed before the file is read, so that the whole text is there. Whatever the body leaves in
// Sfac or the error flag stays for the caller to check.
template <class F>
std::vector<std::string> Capture(const std::string& tag, F body) {
    std::string path = Temp_Path(tag);
    // The ASSERT macros need a function returning void, so a failed open is only recorded here and
    // the body still runs.
    EXPECT_TRUE(rt::open_write(kUnit, path).ok());
    body(kUnit);
    rt::close(kUnit);
    auto lines = Read_Lines(path);
    std::remove(path.c_str());
    return lines;
}

// One anisotropic and one isotropic atom, so that both thermal branches enter every sum. The
// spelling "aniso" must stay in lower case, as another case is taken as isotropic. The iron also
// carries a Biso of 0.5, which must not enter its factor.
Atom_List_Type Fe_O_Acentric() {
    Atom_Type fe = Make_Atom("Fe", "fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.5f);
    fe.Thermal_Kind = "aniso";
    fe.U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0003f, -0.0002f};
    return Make_List({fe, Make_Atom("O", "o", {0.3f, 0.05f, 0.7f}, 0.9f, 0.8f)});
}

// Returns a copy, because the table is emptied again before the function ends. The key must equal
// the stored symbol exactly, case included; without a match the caller gets a default row and no
// failure.
Xray_Form_Type Entry(const std::string& key) {
    Fill_Xray_Form_Table();
    Xray_Form_Type e;
    for (const auto& x : Xray_Form_Table)
        if (x.Symbol == key) e = x;
    Remove_Xray_Form_Table();
    return e;
}

}  // namespace

// All calls write the same Sfac, so each must replace what the one before left: AFP goes from the
// Fermi length 0.945 back to 0 when the mode becomes NEU.
TEST(SpeciesSetUp, ModeTextIsFirstThreeCharactersUpperCased) {
    Atom_List_Type atoms = Make_List({Make_Atom("Fe", "fe", {0, 0, 0}, 1, 0)});
    // The blanks have to go before the cut to three characters; the other way round the mode would
    // be two blanks and an N.
    Set_Species_Scattering_Factors(atoms, "  nuc");
    EXPECT_EQ(Sfac.Radiation_Mode, "NUC");
    EXPECT_FALSE(Structure_Factor_Error_Flag);
    EXPECT_NEAR(Sfac.AFP[0], 0.945f, 1e-4f);
    Set_Species_Scattering_Factors(atoms, "neutrons");
    EXPECT_EQ(Sfac.Radiation_Mode, "NEU");
    EXPECT_EQ(Sfac.AFP[0], 0.0f);  // no radiation step for NEU here
    Set_Species_Scattering_Factors(atoms);
    EXPECT_EQ(Sfac.Radiation_Mode, "XRA");
    EXPECT_EQ(Sfac.Num_Species, 1);
    EXPECT_EQ(Sfac.AFP[0], 0.0f);  // no wavelength, no anomalous terms
}

// The result is the index, from 0, into the Fp and Fpp columns of the anomalous table. A
// wavelength of 1.5406 gives 2, the column that the tests with 1.54059 read. Wavelengths such as
// 2.5 and 0.3 still get an anode, 0 and 4, and no error.
TEST(SpeciesSetUp, NearestAnodeTiesKeepEarlier) {
    struct {
        float lambda;
        int anode;
    } cases[] = {{1.5406f, 2}, {1.2f, 2}, {0.65f, 3}, {2.5f, 0}, {0.3f, 4}, {1.9f, 1}};
    for (auto c : cases) EXPECT_EQ(sfac_detail::Nearest_Anode(c.lambda), c.anode) << c.lambda;
}

// Symbols are compared without regard to case, so fe+3 and FE+3 share species 1, while Fe+2 opens
// species 2 and o species 3. Atom_Species counts from 1 in order of first appearance. AFP and AFPP
// are held per atom, which is why index 3 exists with only three species.
TEST(SpeciesSetUp, SpeciesFollowScatteringSymbolAnomalousFollowsElement) {
    Atom_List_Type atoms =
        Make_List({Make_Atom("Fe", "fe+3", {0, 0, 0}, 1, 0), Make_Atom("Fe", "FE+3", {0, 0, 0}, 1, 0),
                   Make_Atom("Fe", "Fe+2", {0, 0, 0}, 1, 0), Make_Atom("Xq", "o", {0, 0, 0}, 1, 0)});
    Set_Species_Scattering_Factors(atoms, "XRA", 1.54059f);
    ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
    EXPECT_EQ(Sfac.Num_Species, 3);
    EXPECT_EQ(Sfac.Atom_Species, (std::vector<int>{1, 1, 2, 3}));
    Fill_Anomalous_Table();
    // Row 25 is iron and column 2 the anode nearest to 1.54059. The two values are copied out
    // because the table is removed on the next line.
    float fp = Anomalous_Dispersion_Table[25].Fp[2], fpp = Anomalous_Dispersion_Table[25].Fpp[2];
    Remove_Anomalous_Table();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Sfac.AFP[i], fp);
        EXPECT_EQ(Sfac.AFPP[i], fpp);
    }
    EXPECT_EQ(Sfac.AFP[3], 0.0f);  // element not in the anomalous table: no failure
    // Species_Z is indexed by species from 0, so entry 1 is Fe+2. It holds the atomic number 26,
    // not the ion's 24 electrons.
    EXPECT_EQ(Sfac.Species_Z[1], 26.0f);
    EXPECT_TRUE(Sfac.Scattering_Tables_Ready);
}

TEST(SpeciesSetUp, FailuresNameTheSymbol) {
    Set_Species_Scattering_Factors(
        Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0), Make_Atom("Fe", "Q3+", {0, 0, 0}, 1, 0)}));
    EXPECT_TRUE(Structure_Factor_Error_Flag);
    // The key appears in lower case and padded to four characters, so q3+ is followed by one blank
    // of padding and one of the sentence.
    EXPECT_EQ(Structure_Factor_Error_Message, "The Species q3+  was not found");
    // An ion as files write it is found under the table's spelling.
    Set_Species_Scattering_Factors(
        Make_List({Make_Atom("O", "O2-", {0, 0, 0}, 1, 0), Make_Atom("Fe", "Fe3+", {0, 0, 0}, 1, 0)}));
    EXPECT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
    EXPECT_EQ(Sfac.Num_Species, 2);
    Set_Species_Scattering_Factors(
        Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0), Make_Atom("Q", "q", {0, 0, 0}, 1, 0)}), "NUC");
    EXPECT_TRUE(Structure_Factor_Error_Flag);
    // The Fermi length message shows a capital Q, again padded to four characters, hence the four
    // blanks before "was".
    EXPECT_EQ(Structure_Factor_Error_Message, "The Fermi Length of Species Q    was not found");
    EXPECT_NEAR(Sfac.AFP[0], 0.5803f, 1e-3f);  // atoms before the failing one are filled
}

// Lines are picked by index and counted, so one blank line more or less in a listing shifts these
// checks. Each capture also replaces the species set-up of the one before.
TEST(SpeciesSetUp, Listings) {
    Atom_List_Type atoms = Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0)});
    auto x = Capture("xray", [&](int u) { Set_Species_Scattering_Factors(atoms, "ELE", std::nullopt, u); });
    ASSERT_EQ(x.size(), 16u);
    EXPECT_EQ(x[1], "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
    EXPECT_EQ(x[4], "  Missed lambda, anomalous dipersion corrections not applied   ");
    EXPECT_EQ(x[9], "   Number of chemically different species:   1");
    // The numbers are a and b in turn for four terms, then c, f' and f''. The four a and c add up
    // to 7.9994, close to oxygen's 8 electrons, which is a quick check of the column order.
    EXPECT_EQ(x[12],
              "     O   3.04850 13.27710  2.28680  5.70110  1.54630  0.32390  0.86700 32.90890  0.25080  "
              "0.00000  0.00000");
    auto e = Capture("electron", [&](int u) { Set_Xray_Species(atoms, 1.5406f, true, u); });
    ASSERT_EQ(e.size(), 14u);
    EXPECT_EQ(e[2], "  " + std::string(78, '='));
    // In the electron listing the two anomalous columns give way to the atomic number, 8.
    EXPECT_EQ(
        e[10],
        "     O   3.04850 13.27710  2.28680  5.70110  1.54630  0.32390  0.86700 32.90890  0.25080      8");
    auto n =
        Capture("neutron", [&](int u) { Set_Species_Scattering_Factors(atoms, "NUC", std::nullopt, u); });
    ASSERT_EQ(n.size(), 12u);
    EXPECT_EQ(n[4], "  FERMI LENGTHS ");
    EXPECT_EQ(n[8], "     O          0.580300");
    // With no atoms the listing is still written, with a count of 0, and the arrays filled by the
    // capture before must be emptied, not left as they were.
    auto empty =
        Capture("empty", [&](int u) { Set_Species_Scattering_Factors(Atom_List_Type{}, "XRA", 1.5f, u); });
    EXPECT_EQ(empty[7], "   Number of chemically different species:   0");
    EXPECT_EQ(Sfac.Num_Species, 0);
    EXPECT_TRUE(Sfac.AFP.empty());
}

// The scale is Centred times NumLat: 2 x 4 = 8 for F m -3 m, 2 x 2 = 4 for C 1 2/m 1. With it
// inside the atomic factors, the sums need only run over the NumOps operators; multiplying by it
// again later would count it twice.
TEST(ScatteringTables, MultiplicityFactorsAreFoldedIn) {
    // Fm-3m: centre at the origin and four centring translations -> factor 8.
    Space_Group_Type g = Group("F m -3 m");
    ASSERT_EQ(g.Centred, 2);
    ASSERT_EQ(g.NumLat, 4);
    Atom_List_Type atoms = Make_List({Make_Atom("Fe", "fe", {0, 0, 0}, 1, 0)});
    Reflection_List_Type refl = Make_Reflections({{1, 1, 1}}, {0.2f});
    Xray_Form_Type fe = Entry("fe");
    float f0 = fe.c;
    // The form factor is c + sum a exp(-b s^2), and 0.04 is the square of s = 0.2.
    for (int n = 0; n < 4; ++n) f0 += fe.a[n] * std::exp(-fe.b[n] * 0.04f);
    Set_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    ASSERT_FALSE(Structure_Factor_Error_Flag);
    Fill_Anomalous_Table();
    float fp = Anomalous_Dispersion_Table[25].Fp[2], fpp = Anomalous_Dispersion_Table[25].Fpp[2];
    Remove_Anomalous_Table();
    // f' is added to f0 before the scaling, while AFPP is scaled on its own. A sum over AF0 must
    // therefore not add AFP again for X-rays.
    EXPECT_NEAR(Sfac.AF0(0, 0), 8.0f * (f0 + fp), 1e-4f);
    EXPECT_NEAR(Sfac.AFPP[0], 8.0f * fpp, 1e-5f);
    EXPECT_EQ(Sfac.AFP[0], fp);  // f' sits inside AF0 unscaled
    // Here NEU does load the Fermi lengths, unlike in Set_Species_Scattering_Factors, and they
    // take the factor 8 themselves. AF0, left filled by the X-ray call, has to be back at 0.
    Set_Structure_Factor_Tables(refl, atoms, g, " neu");
    EXPECT_NEAR(Sfac.AFP[0], 8.0f * 0.945f, 1e-4f);
    EXPECT_EQ(Sfac.AF0(0, 0), 0.0f);
    // C2/m: code 2, centring 2 -> electrons 4 times the Mott-Bethe value.
    Set_Structure_Factor_Tables(refl, atoms, Group("C 1 2/m 1"), "ele");
    // No wavelength is given, so f0 enters without f'. The expected value is then 0.023934 (Z -
    // f0) / s^2 with Z = 26 and s^2 = 0.04, times the multiplicity.
    float fx = f0;
    EXPECT_NEAR(Sfac.AF0(0, 0), 4.0f * 0.023934f * (26.0f - fx) / 0.04f, 1e-3f);
    // Primitive acentric: nothing scaled; no wavelength: AFP, AFPP zero.
    Set_Structure_Factor_Tables(refl, atoms, Group("P 1"));
    EXPECT_NEAR(Sfac.AF0(0, 0), f0, 1e-5f);
    EXPECT_EQ(Sfac.AFPP[0], 0.0f);
}

// A scattering symbol is looked up as written, then as the ion the table spells its way;
// an ion with no row of its own is a missing species, also where its element has one.
TEST(SpeciesSetUp, SymbolLookupAndIonsWithoutARowOfTheirOwn) {
    struct Case {
        const char* symbol;
        const char* missing;  // the message's key, or nullptr when found
    };
    // Fe3+ is found through the spelling fe+3, and case does not matter. Fe5+ must fail even
    // though the row fe exists, since falling back on the neutral atom would give wrong factors
    // without a message.
    const Case cases[] = {
        {"fe+3", nullptr}, {"Fe+3", nullptr}, {"Fe3+", nullptr}, {"FE3+", nullptr}, {"fe", nullptr},
        {"LI+1", nullptr}, {"Fe5+", "fe5+"},  {"Fe9+", "fe9+"},  {"Ca1+", "ca1+"},  {"q", "q   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const Atom_List_Type atoms =
            Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0), Make_Atom("Fe", c.symbol, {0, 0, 0}, 1, 0)});
        // The anomalous terms cannot cause the failure, because the element is Fe in every case;
        // only the scattering symbol varies.
        auto lines = Capture("ion", [&](int u) { Set_Species_Scattering_Factors(atoms, "XRA", 1.5406f, u); });
        if (!c.missing) {
            EXPECT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
            EXPECT_EQ(Sfac.Num_Species, 2);
            continue;
        }
        EXPECT_TRUE(Structure_Factor_Error_Flag);
        EXPECT_EQ(Structure_Factor_Error_Message, std::string("The Species ") + c.missing + " was not found");
        EXPECT_TRUE(lines.empty());  // nothing written
        // The table route must report the same key as the species route. The column of the failing
        // atom, AF0(0, 1), has to read 0, so that no factor of an earlier case survives in it.
        Reflection_List_Type refl = Make_Reflections({{1, 0, 0}}, {0.1f});
        Set_Structure_Factor_Tables(refl, atoms, Group("P 1"), "XRA");
        EXPECT_TRUE(Structure_Factor_Error_Flag);
        EXPECT_EQ(Structure_Factor_Error_Message, std::string("The Species ") + c.missing + " was not found");
        EXPECT_EQ(Sfac.AF0(0, 1), 0.0f);
    }
}

// Set_Structure_Factor_Tables writes its listing although a species is missing, where
// Set_Species_Scattering_Factors writes nothing. The count in it is 1, as the symbol that failed
// is not counted. Even the oxygen, which was found, keeps a zero entry in AF0.
TEST(ScatteringTables, MissingSpeciesKeepsListingAndZeroTable) {
    Atom_List_Type atoms =
        Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0), Make_Atom("Fe", "q3+", {0, 0, 0}, 1, 0)});
    Reflection_List_Type refl = Make_Reflections({{1, 0, 0}}, {0.1f});
    // Sfac outlives a single test, so the flag may hold either value here. A failure must leave it
    // as it was, and comparing with a fixed value would depend on the test order.
    bool before = Sfac.Scattering_Tables_Ready;
    auto lines = Capture(
        "missing", [&](int u) { Set_Structure_Factor_Tables(refl, atoms, Group("P 1"), "XRA", 0.7f, u); });
    EXPECT_TRUE(Structure_Factor_Error_Flag);
    EXPECT_EQ(Structure_Factor_Error_Message, "The Species q3+  was not found");
    EXPECT_EQ(Sfac.AF0(0, 0), 0.0f);
    // The iron has f'' because that is looked up by Chem_Symbol, which is valid; only its
    // scattering symbol q3+ is unknown.
    EXPECT_NE(Sfac.AFPP[1], 0.0f);  // anomalous terms filled before the failure
    EXPECT_EQ(Sfac.Scattering_Tables_Ready, before);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[7], "   Number of chemically different species:   1");
}

TEST(ScatteringTables, OriginReflectionAndAnisoCase) {
    Space_Group_Type g = Group("P 1 21/c 1");
    Atom_Type a = Make_Atom("O", "o", {0.13f, 0.27f, 0.41f}, 0.7f, 1.5f);
    a.Thermal_Kind = "ANISO";  // other case: isotropic
    a.U = {0.1f, 0.1f, 0.1f, 0, 0, 0};
    Atom_List_Type atoms = Make_List({a});
    Reflection_List_Type refl = Make_Reflections({{0, 0, 0}, {1, 2, 3}}, {0.0f, 0.3f});
    Prepare_Structure_Factor_Tables(refl, atoms, g, "XRA");
    Fill_AB_Tables(refl, atoms, g);
    // At s = 0 the exponential is 1, so TH is the bare occupancy. With h = 0 every phase is 0 too:
    // each operator adds a cosine of 1 to Aj and a sine of 0 to Bj.
    EXPECT_EQ(Sfac.TH(0, 0), 0.7f);
    EXPECT_NEAR(Sfac.Aj(0, 0), static_cast<float>(g.NumOps), 1e-5f);
    for (int j = 0; j < Sfac.Bj.rows(); ++j) EXPECT_EQ(Sfac.Bj(j, 0), 0.0f);
    float iso = Sfac.Aj(1, 0);
    atoms.Atoms[0].Thermal_Kind = "aniso";
    // Fill_AB_Tables puts the anisotropic factor into Aj and Bj but does not touch TH, which still
    // holds 0.7 exp(-0.135), about 0.612. After a change of Thermal_Kind both tables must be
    // filled again, or both thermal factors would act on the atom.
    Fill_AB_Tables(refl, atoms, g);
    EXPECT_NE(Sfac.Aj(1, 0), iso);
    EXPECT_NEAR(Sfac.TH(1, 0), 0.7f * std::exp(-1.5f * 0.09f), 1e-6f);
    // The anisotropic factor replaces exp(-Biso s^2): TH is the occupancy alone.
    Fill_TH_Table(refl, atoms);
    EXPECT_EQ(Sfac.TH(1, 0), 0.7f);
}

TEST(ScatteringTables, ThermalTableHoldsEachAtomsOwnFactor) {
    // Atoms sharing a Biso share its exponential; occupancies, anisotropic atoms and a
    // zero Biso keep their own entries.
    Atom_Type aniso = Make_Atom("Fe", "fe", {0.1f, 0.2f, 0.3f}, 0.6f, 0.9f);
    aniso.Thermal_Kind = "aniso";
    aniso.U = {0.004f, 0.003f, 0.002f, 0.0f, 0.0f, 0.0f};
    Atom_List_Type atoms = Make_List(
        {Make_Atom("O", "o", {0, 0, 0}, 1.0f, 0.9f), aniso, Make_Atom("O", "o", {0, 0, 0}, 0.5f, 0.9f),
         Make_Atom("O", "o", {0, 0, 0}, 0.8f, 1.7f), Make_Atom("O", "o", {0, 0, 0}, 0.3f, 0.0f)});
    Reflection_List_Type refl = Make_Reflections({{1, 0, 0}, {2, 3, 1}, {0, 0, 0}}, {0.11f, 0.47f, 0.0f});
    Prepare_Structure_Factor_Tables(refl, atoms, Group("P 1"), "XRA");
    ASSERT_FALSE(Structure_Factor_Error_Flag);
    for (int j = 0; j < 3; ++j) {
        // The comparison below is exact, so s is squared first, then multiplied by Biso, all in
        // single precision. A kernel that groups the product differently could differ in the last
        // bit.
        float s2 = refl.Reflections[j].S * refl.Reflections[j].S;
        for (int i = 0; i < 5; ++i) {
            const Atom_Type& a = atoms.Atoms[i];
            // Atoms 0, 1 and 2 all have Biso 0.9. At s = 0.47 the exponential is about 0.820, so
            // they must hold 0.820, 0.6 and 0.410: the anisotropic one in between takes its
            // occupancy alone.
            float want = i == 1 ? a.Occ : a.Occ * std::exp(-a.Biso * s2);
            EXPECT_EQ(Sfac.TH(j, i), want) << j << " " << i;
        }
    }
}

TEST(ListStructureFactors, PhasesUpdatesAndModes) {
    Atom_List_Type atoms = Fe_O_Acentric();
    Space_Group_Type g = Group("P 1 21 1");
    Reflection_List_Type refl =
        Make_Reflections({{1, 1, 1}, {-1, 1, 1}, {2, 3, -1}, {1, 0, 2}}, {0.15f, 0.14f, 0.31f, 0.2f});
    // The tables come first, since the list sums read the atomic factors from Sfac and do not look
    // up species themselves.
    Set_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    Reflection_List_Structure_Factors(atoms, g, refl, "XRA");
    for (const auto& r : refl.Reflections) {
        EXPECT_GE(r.Phase, 0.0f);
        EXPECT_LT(r.Phase, 360.0f);
        EXPECT_NEAR(r.Fc, std::hypot(r.F_Real, r.F_Imag), 1e-4f);
        EXPECT_NEAR(std::cos(r.Phase * 3.14159265f / 180.0f) * r.Fc, r.F_Real, 1e-3f);
    }
    // Keeps the values from before the atoms change, to prove further down that the update really
    // moved them.
    Reflection_List_Type full = refl;
    atoms.Atoms[0].Coords = {0.11f, 0.23f, 0.29f};
    atoms.Atoms[1].Biso = 1.4f;
    // Atoms are numbered from 1 here: 1 is the iron that moved, 2 the oxygen whose Biso alone
    // changed, for which "th" is enough. Both calls are needed, one for each changed atom.
    Update_Structure_Factors(refl, atoms, g, std::vector<int>{1}, 1);
    Update_Structure_Factors(refl, atoms, g, std::vector<int>{2}, 1, "th");
    Reflection_List_Type fresh = refl;
    // The full sum over the changed atoms is the reference for the two updates. Its input is a
    // copy, so refl keeps the updated values.
    Reflection_List_Structure_Factors(atoms, g, fresh, "XRA");
    for (std::size_t j = 0; j < refl.Reflections.size(); ++j) {
        EXPECT_FLOAT_EQ(refl.Reflections[j].F_Real, fresh.Reflections[j].F_Real);
        EXPECT_FLOAT_EQ(refl.Reflections[j].F_Imag, fresh.Reflections[j].F_Imag);
        // Without this check the test would also pass if neither route had changed anything.
        EXPECT_NE(refl.Reflections[j].F_Real, full.Reflections[j].F_Real);
    }
    // Lower-case mode: tables refreshed, records untouched.
    Reflection_List_Type kept = fresh;
    atoms.Atoms[0].Coords = {0.3f, 0.3f, 0.3f};
    // The mode is not turned into upper case by this function, so "nuc" selects none of the sums.
    Reflection_List_Structure_Factors(atoms, g, kept, "nuc");
    EXPECT_EQ(kept.Reflections[0].F_Real, fresh.Reflections[0].F_Real);
}

// A and B, the parts of F under the names of the sums, are the record's F_Real and F_Imag.
TEST(ListStructureFactors, RealAndImaginaryPartsAsAAndB) {
    Atom_List_Type atoms = Fe_O_Acentric();
    Space_Group_Type g = Group("P 1 21 1");
    Reflection_List_Type refl = Make_Reflections({{1, 1, 1}, {2, 3, -1}}, {0.15f, 0.31f});
    Set_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    Reflection_List_Structure_Factors(atoms, g, refl, "XRA");
    for (const Reflection_Data_Type& r : refl.Reflections) {
        EXPECT_NE(r.B(), 0.0f);
        EXPECT_NEAR(r.Fc, std::sqrt(r.A() * r.A() + r.B() * r.B()), 1e-4f);
        float phase = std::atan2(r.B(), r.A()) * 180.0f / 3.14159265f;
        // atan2 gives -180 to 180 degrees while the record holds 0 to 360, so -30 has to become
        // 330 before the two are compared.
        if (phase < 0.0f) phase += 360.0f;
        EXPECT_NEAR(r.Phase, phase, 1e-3f);
    }
    Reflection_Data_Type& r = refl.Reflections[0];
    // A() and B() return references to F_Real and F_Imag, so writing through them changes the
    // record itself.
    r.A() = 2.5f;
    r.B() = -1.5f;
    EXPECT_EQ(r.F_Real, 2.5f);
    EXPECT_EQ(r.F_Imag, -1.5f);
}

// A centre at the origin pairs every x with -x, so the sines cancel and F is real. Its sign is
// then all that the phase can carry: 0 for positive, 180 for negative.
TEST(ListStructureFactors, CentricNeutronPhasesAreZeroOr180) {
    Atom_List_Type atoms = Make_List({Make_Atom("Fe", "fe", {0.1f, 0.2f, 0.3f}, 1, 0.5f),
                                      Make_Atom("O", "o", {0.3f, 0.05f, 0.7f}, 1, 0.5f)});
    Space_Group_Type g = Group("P 1 21/c 1");
    Reflection_List_Type refl =
        Make_Reflections({{1, 0, 0}, {1, 1, 1}, {-1, 1, 1}, {2, 3, -1}}, {0.1f, 0.15f, 0.14f, 0.31f});
    Set_Structure_Factor_Tables(refl, atoms, g, "NUC");
    Reflection_List_Structure_Factors(atoms, g, refl, "NUC");
    int negative = 0;
    for (const auto& r : refl.Reflections) {
        EXPECT_TRUE(r.Phase == 0.0f || r.Phase == 180.0f);
        EXPECT_EQ(r.F_Imag, 0.0f);
        EXPECT_EQ(r.Fc, std::fabs(r.F_Real));
        negative += r.F_Real < 0.0f;
    }
    // At least one negative F is required, or the 180 degree case would never have been exercised.
    EXPECT_GT(negative, 0);
    // X-rays with f'': imaginary part sum TH AFPP Aj.
    Set_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    Reflection_List_Structure_Factors(atoms, g, refl, "XRA");
    float b = 0.0f;
    // Bj does not enter, as the sines cancel. The factor 2 for the centre is already inside AFPP,
    // so it must not appear in this sum.
    for (int i = 0; i < 2; ++i) b += Sfac.TH(1, i) * Sfac.AFPP[i] * Sfac.Aj(1, i);
    EXPECT_NE(b, 0.0f);
    EXPECT_FLOAT_EQ(refl.Reflections[1].F_Imag, b);
}

// The record is filled by hand with values that do not belong together, because only the printing
// is under test. No tables are needed.
TEST(ListStructureFactors, ListingTitlesAndColumns) {
    Reflection_List_Type refl = Make_Reflections({{1, -2, 3}}, {0.25f});
    refl.Reflections[0].Mult = 4;
    refl.Reflections[0].Fc = 1234567.5f;
    refl.Reflections[0].Phase = 270.0f;
    refl.Reflections[0].F_Real = 0.0f;
    refl.Reflections[0].F_Imag = -1234567.5f;
    auto x = Capture("list_x", [&](int u) { List_Structure_Factors(u, refl, "XRA"); });
    auto e = Capture("list_e", [&](int u) { List_Structure_Factors(u, refl, "ele"); });
    auto n = Capture("list_n", [&](int u) { List_Structure_Factors(u, refl, "NUC"); });
    // Without a mode the title is the first line; with a mode it stands two lines lower, hence
    // a[0] against x[2].
    auto a = Capture("list_a", [&](int u) { List_Structure_Factors(u, refl); });
    // "ele" is accepted in lower case, but the mixed "Nuc" matches no title and gets the X-ray
    // one.
    auto m = Capture("list_m", [&](int u) { List_Structure_Factors(u, refl, "Nuc"); });
    EXPECT_EQ(x[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    EXPECT_EQ(e[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)");
    EXPECT_EQ(e[3], "    ====================================================");
    EXPECT_EQ(n[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    EXPECT_EQ(a[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    EXPECT_EQ(m[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    ASSERT_EQ(a.size(), 6u);
    // The spacing is 1/(2s) = 1/0.5 = 2. The imaginary part fills its 14 characters exactly and so
    // touches the column before it. A value too wide for its column is printed as asterisks, as
    // the square of Fc, about 1.52e12, must be.
    EXPECT_EQ(a[5],
              "   1  -2   3    4       0.25000       2.00000 1234567.50000     270.00000       0.00000"
              "-1234567.50000**************       1");
    EXPECT_EQ(a[5].size(), a[3].size());
}

// Codes number the parameters from 1, and the derivative for code n is stored in deriv[n - 1]: the
// occupancy with code 11 is read from deriv[10]. All multipliers are 1, so the entries compare
// directly with the numerical slopes.
TEST(SingleReflection, DerivativesMatchFiniteDifferences) {
    Space_Group_Type g = Group("P 1 21 1");
    for (char mode : {'S', 'P'}) {
        Atom_List_Type atoms = Fe_O_Acentric();
        Atom_Type& fe = atoms.Atoms[0];
        fe.Coords_Code = {1, 2, 3};
        fe.Coords_Mult = {1, 1, 1};
        fe.Biso_Code = 4;
        fe.Biso_Mult = 1;
        fe.U_Code = {5, 6, 7, 8, 9, 10};
        fe.U_Mult = {1, 1, 1, 1, 1, 1};
        atoms.Atoms[1].Occ_Code = 11;
        atoms.Atoms[1].Occ_Mult = 1;
        atoms.Atoms[1].Biso_Code = 12;
        atoms.Atoms[1].Biso_Mult = 1;
        Set_Species_Scattering_Factors(atoms, "XRA", 1.54059f);
        const Vec3i h{2, 1, -3};
        // This argument is s squared, so 0.09 means s = 0.3. It is independent of h, as no cell is
        // passed that could link the two.
        const float sn = 0.09f;
        std::vector<float> deriv(12, 0.0f);
        float sf2 = 0.0f;
        Single_Reflection_Structure_Factor(mode, 'X', h, sn, atoms, g, sf2, deriv);
        // Works on a copy, so that every probe starts from the same model. The species set-up
        // stays valid, because only positions, thermal values and occupancies change, never the
        // symbols.
        auto value = [&](auto change) {
            Atom_List_Type c = atoms;
            change(c);
            float v = 0.0f;
            Single_Reflection_Structure_Factor(mode, 'X', h, sn, c, g, v);
            return static_cast<double>(v);
        };
        // A central difference: the intensity at +step minus that at -step over twice the step,
        // which leaves an error of second order in the step.
        auto numeric = [&](auto set, float step) {
            return (value([&](Atom_List_Type& c) { set(c, step); }) -
                    value([&](Atom_List_Type& c) { set(c, -step); })) /
                   (2.0 * step);
        };
        for (int n = 0; n < 3; ++n) {
            double d = numeric([&](Atom_List_Type& c, float e) { c.Atoms[0].Coords[n] += e; }, 1e-3f);
            EXPECT_NEAR(deriv[n], d, 2e-2 * std::fabs(d) + 0.5) << mode << " x" << n;
        }
        // Biso of the anisotropic atom does not enter; that of the isotropic one does.
        double db = numeric([&](Atom_List_Type& c, float e) { c.Atoms[0].Biso += e; }, 1e-2f);
        EXPECT_EQ(db, 0.0) << mode;
        // The atom has a code and a multiplier for Biso, yet its derivative must be exactly 0
        // because the anisotropic factor takes its place.
        EXPECT_EQ(deriv[3], 0.0f) << mode;
        double dbo = numeric([&](Atom_List_Type& c, float e) { c.Atoms[1].Biso += e; }, 1e-2f);
        EXPECT_NEAR(deriv[11], dbo, 2e-2 * std::fabs(dbo) + 0.05) << mode;
        for (int m = 0; m < 6; ++m) {
            double du = numeric([&](Atom_List_Type& c, float e) { c.Atoms[0].U[m] += e; }, 1e-4f);
            // The absolute tolerance is wider here because the step is only 1e-4. Near an
            // intensity of 1000 a float has a spacing of 6.1e-5, which becomes 0.3 after division
            // by 2e-4.
            EXPECT_NEAR(deriv[4 + m], du, 2e-2 * std::fabs(du) + 2.0) << mode << " U" << m;
        }
        double docc = numeric([&](Atom_List_Type& c, float e) { c.Atoms[1].Occ += e; }, 1e-3f);
        EXPECT_NEAR(deriv[10], docc, 2e-2 * std::fabs(docc) + 0.05) << mode;
    }
}

// f'' in a group without a centre makes the intensities of h and -h differ, which is why a
// wavelength is given. Without it the single-crystal values would agree and the averaging could
// not be seen.
TEST(SingleReflection, PowderAveragesFriedelMatesAndSignsFollowMultipliers) {
    Atom_List_Type atoms = Fe_O_Acentric();
    Space_Group_Type g = Group("P 1 21 1");
    Set_Species_Scattering_Factors(atoms, "XRA", 1.54059f);
    float sp = 0, sm = 0, pp = 0, pm = 0;
    Single_Reflection_Structure_Factor('S', 'X', {1, 2, 3}, 0.1f, atoms, g, sp);
    Single_Reflection_Structure_Factor('S', 'X', {-1, -2, -3}, 0.1f, atoms, g, sm);
    Single_Reflection_Structure_Factor('p', 'X', {1, 2, 3}, 0.1f, atoms, g, pp);
    Single_Reflection_Structure_Factor('P', 'X', {-1, -2, -3}, 0.1f, atoms, g, pm);
    EXPECT_GT(std::fabs(sp - sm), 1e-3f * sp);
    EXPECT_NEAR(pp, pm, 1e-4f * pp);
    EXPECT_NEAR(pp, 0.5f * (sp + sm), 1e-3f * pp);
    // Shared codes add; negative multipliers flip the sign; code 0 untouched.
    atoms.Atoms[0].Coords_Code = {5, 6, 7};
    atoms.Atoms[0].Coords_Mult = {-1.0f, 1.0f, 0.5f};
    atoms.Atoms[1].Coords_Code = {5, 0, 0};
    atoms.Atoms[1].Coords_Mult = {1, 0, 0};
    std::vector<float> d(7, 0.0f), d0(7, 0.0f);
    float v;
    // Parameter 5 gets two shares here, the first atom's x times -1 and the second atom's x times
    // 1. The second run leaves out the second atom and restores the sign, so d0 holds the first
    // atom's share alone.
    Single_Reflection_Structure_Factor('S', 'X', {1, 2, 3}, 0.1f, atoms, g, v, d);
    atoms.Atoms[1].Coords_Code = {0, 0, 0};
    atoms.Atoms[0].Coords_Mult = {1.0f, 1.0f, 0.5f};
    Single_Reflection_Structure_Factor('S', 'X', {1, 2, 3}, 0.1f, atoms, g, v, d0);
    EXPECT_EQ(d[0], 0.0f);
    // If the second share were lost, d[4] would be the exact negative of d0[4].
    EXPECT_NE(d[4], -d0[4]);  // the second atom adds to parameter 5 too
    EXPECT_EQ(d[5], d0[5]);
    EXPECT_EQ(d[6], d0[6]);
}

TEST(SingleReflection, CentredCentricGroupAndElectrons) {
    Atom_List_Type atoms = Make_List({Make_Atom("O", "o", {0.1f, 0.2f, 0.3f}, 1, 0.0f)});
    Space_Group_Type g = Group("F m m m");
    Set_Species_Scattering_Factors(atoms, "XRA");
    std::complex<float> fc;
    float sf2;
    Single_Reflection_Structure_Factor('S', 'X', {2, 2, 0}, 0.05f, atoms, g, sf2, {}, &fc);
    Xray_Form_Type o = Entry("o");
    float f0 = o.c;
    for (int n = 0; n < 4; ++n) f0 += o.a[n] * std::exp(-o.b[n] * 0.05f);
    double a = 0.0;
    for (int k = 0; k < g.NumOps; ++k) {
        // The index is rotated instead of the position, which gives the same phase. No translation
        // part is added, as the operators of F m m m need none.
        Vec3i r = Rotate_Reflection({2, 2, 0}, g.SymOp[k].Rot);
        a += std::cos(6.283185307179586 * (r[0] * 0.1 + r[1] * 0.2 + r[2] * 0.3));
    }
    // The 8 is 2 for the centre times 4 for the F lattice, and a covers the NumOps operators only.
    EXPECT_NEAR(fc.real(), 8.0 * f0 * a, 1e-3);
    EXPECT_EQ(fc.imag(), 0.0f);
    float e1, e2;
    Set_Species_Scattering_Factors(atoms, "ELE");
    Single_Reflection_Structure_Factor('S', 'E', {2, 2, 0}, 0.05f, atoms, g, e1, {}, &fc);
    // The two 8.0 differ in meaning: the first is the multiplicity, the second the atomic number
    // of oxygen, from which f0 is subtracted.
    EXPECT_NEAR(fc.real(), 8.0 * 0.023934 * (8.0 - f0) / 0.05 * a, 1e-3 * std::fabs(fc.real()));
    Single_Reflection_Structure_Factor('S', 'E', {2, 2, 0}, 0.02f, atoms, g, e2);
    EXPECT_GT(e2, 0.0f);
    float empty;
    // fc still holds the electron amplitude from above, so this shows that an empty list writes
    // zeros to both results and does not return early with them unset.
    Single_Reflection_Structure_Factor('S', 'X', {1, 1, 1}, 0.05f, Atom_List_Type{}, g, empty, {}, &fc);
    EXPECT_EQ(empty, 0.0f);
    EXPECT_EQ(fc, std::complex<float>(0.0f, 0.0f));
}

// The phase 2 pi (h.x) is rounded to single precision before its sine and cosine: an
// atom a quarter and a half cycle out gives the cosine of 1.5707964f and the sine of
// 3.1415927f, not exact zeros, by the direct sum and by the table member alike.
TEST(SingleReflection, PhaseAngleIsRoundedToSinglePrecision) {
    struct Case {
        float x;
        Vec3i h;
        float fr, fi;  // over the Fermi length of Fe
    };
    // For h = 34 and x = 0.5 the angle is 34 pi, about 106.8, where floats lie 7.6e-6 apart.
    // Rounding it leaves an error of about 2.3e-6, which appears as the sine in the third case.
    const Case cases[] = {{0.25f, {1, 0, 0}, -4.3711388e-08f, 1.0f},
                          {0.5f, {1, 0, 0}, -1.0f, -8.742278e-08f},
                          {0.5f, {34, 0, 0}, 1.0f, -2.2728343e-06f},
                          {0.25f, {1, 0, 2}, -4.3711388e-08f, 1.0f}};
    for (const Case& c : cases) {
        Atom_List_Type atoms = Make_List({Make_Atom("Fe", "fe", {c.x, 0.0f, 0.0f}, 1, 0.0f)});
        const Space_Group_Type g = Group("P 1");
        Set_Species_Scattering_Factors(atoms, "NUC");
        const float b = Sfac.AFP[0];
        float sf2;
        std::complex<float> fc;
        Single_Reflection_Structure_Factor('S', 'N', c.h, 0.01f, atoms, g, sf2, {}, &fc);
        EXPECT_FLOAT_EQ(fc.real(), b * c.fr) << c.x << " " << c.h[0];
        EXPECT_FLOAT_EQ(fc.imag(), b * c.fi) << c.x << " " << c.h[0];
        Reflection_List_Type refl = Make_Reflections({c.h}, {0.1f});
        Prepare_Structure_Factor_Tables(refl, atoms, g, "NUC");
        // The 1 is the reflection's number in the prepared list, counted from 1, and 0.01 is the
        // square of the 0.1 given to that list.
        Table_Reflection_Structure_Factor('S', 'N', 1, 0.01f, atoms, g, sf2, {}, &fc);
        EXPECT_FLOAT_EQ(fc.real(), b * c.fr) << c.x << " " << c.h[0];
        EXPECT_FLOAT_EQ(fc.imag(), b * c.fi) << c.x << " " << c.h[0];
    }
}

TEST(SingleReflection, TableMemberMatchesDirectSum) {
    Atom_List_Type atoms = Fe_O_Acentric();
    Space_Group_Type g = Group("P 1 21 1");
    Reflection_List_Type refl = Make_Reflections({{1, 1, 1}, {2, -1, 3}}, {0.15f, 0.3f});
    Prepare_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    std::vector<float> dt(3, 0.0f), ds(3, 0.0f);
    // The codes are set after the tables were prepared, which works because they are read from the
    // atoms at the call and are not part of the tables.
    atoms.Atoms[0].Coords_Code = {1, 2, 3};
    atoms.Atoms[0].Coords_Mult = {1, 1, 1};
    float t2, s2;
    std::complex<float> ft, fs;
    // Reflection 2 is (2, -1, 3) with s = 0.3, matching the index and the 0.09 given to the direct
    // sum. This call comes before the next species set-up, which writes to the same Sfac.
    Table_Reflection_Structure_Factor('S', 'X', 2, 0.09f, atoms, g, t2, dt, &ft);
    Set_Species_Scattering_Factors(atoms, "XRA", 1.54059f);
    Single_Reflection_Structure_Factor('S', 'X', {2, -1, 3}, 0.09f, atoms, g, s2, ds, &fs);
    EXPECT_NEAR(ft.real(), fs.real(), 1e-3f);
    EXPECT_NEAR(ft.imag(), fs.imag(), 1e-3f);
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(dt[n], ds[n], 1e-3f * (1.0f + std::fabs(ds[n])));
}

TEST(ListStructureFactors, OriginReflectionPrintsNoFiniteSpacing) {
    Reflection_List_Type refl = Make_Reflections({{0, 0, 0}}, {0.0f});
    auto l = Capture("list_000", [&](int u) { List_Structure_Factors(u, refl); });
    ASSERT_EQ(l.size(), 6u);
    // The indices and the multiplicity take 4 + 4 + 4 + 5 = 17 characters, so this cuts out the
    // next two columns of 14, s and the spacing 1/(2s), which is infinite at s = 0.
    EXPECT_EQ(l[5].substr(17, 28), "       0.00000**************");
}

TEST(ScatteringTables, ElectronFactorAtOriginIsTheNeutralAtomLimit) {
    Atom_List_Type atoms = Make_List({Make_Atom("O", "o", {0, 0, 0}, 1, 0)});
    Reflection_List_Type refl = Make_Reflections({{0, 0, 0}}, {0.0f});
    Set_Structure_Factor_Tables(refl, atoms, Group("P 1"), "ELE");
    ASSERT_TRUE(std::isfinite(Sfac.AF0(0, 0)));
    Xray_Form_Type o = Entry("o");
    float lim = 0.0f;
    // For small s, Z - f0 tends to s^2 times sum a b, so dividing by s^2 leaves the sum itself.
    // For oxygen that is about 82.55, giving 1.976. The formula for s > 0 would divide by zero
    // here.
    for (int n = 0; n < 4; ++n) lim += o.a[n] * o.b[n];
    EXPECT_NEAR(Sfac.AF0(0, 0), 0.023934f * lim, 1e-5f);
}

TEST(ScatteringTables, KernelsOnBlocksOfRowsInThreadsFillTheWholeTables) {
    Atom_List_Type atoms = Fe_O_Acentric();
    Space_Group_Type g = Group("P 1 21 1");
    std::vector<Vec3i> hkl;
    std::vector<float> s;
    for (int h = -3; h <= 3; ++h)
        for (int k = 0; k <= 3; ++k)
            for (int l = -2; l <= 2; ++l) {
                hkl.push_back({h, k, l});
                // The indices give 7 x 4 x 5 = 140 rows, among them (0, 0, 0) with s = 0.
                s.push_back(0.05f * std::sqrt(static_cast<float>(h * h + k * k + l * l)));
            }
    Reflection_List_Type refl = Make_Reflections(hkl, s);
    Prepare_Structure_Factor_Tables(refl, atoms, g, "XRA", 1.54059f);
    Fill_AB_Tables(refl, atoms, g);
    // A record of the caller's, filled by two threads on halves of the rows.
    Structure_Factor_Data_Type mine = Sfac;
    // New matrices replace the copied ones, so that the equality below cannot come from values
    // taken over with the copy.
    mine.Aj = Matrix<float>(mine.Aj.rows(), mine.Aj.cols());
    mine.Bj = Matrix<float>(mine.Bj.rows(), mine.Bj.cols());
    mine.TH = Matrix<float>(mine.TH.rows(), mine.TH.cols());
    std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
    std::span<const Atom_Type> list(atoms.Atoms.data(), atoms.Atoms.size());
    int half = refl.Num_Reflections / 2;
    // Covers the rows from first up to but not including last. The two threads get 0 to 70 and 70
    // to 140, so they never write the same row and need no lock.
    auto block = [&](int first, int last) {
        Fill_Phase_Sum_Rows(mine.HR, mine.HTR, p, {}, false, first, last, mine.Aj, mine.Bj);
        Fill_Thermal_Occupancy_Rows(s, list, first, last, mine.TH);
    };
    std::thread a(block, 0, half), b(block, half, refl.Num_Reflections);
    // Both threads must have ended before the tables are read. The comparison is then exact, as a
    // row may not depend on the block in which it was computed.
    a.join();
    b.join();
    EXPECT_EQ(mine.Aj, Sfac.Aj);
    EXPECT_EQ(mine.Bj, Sfac.Bj);
    EXPECT_EQ(mine.TH, Sfac.TH);
    // The list sums over the caller's record give the module's results.
    Reflection_List_Type from_module = refl, from_mine = refl;
    Sum_Xray_Structure_Factors(from_module, atoms, g.Centred);
    Sum_Xray_Structure_Factors(from_mine, atoms, g.Centred, mine);
    for (int j = 0; j < refl.Num_Reflections; ++j) {
        EXPECT_EQ(from_mine.Reflections[j].F_Real, from_module.Reflections[j].F_Real);
        EXPECT_EQ(from_mine.Reflections[j].F_Imag, from_module.Reflections[j].F_Imag);
    }
}
