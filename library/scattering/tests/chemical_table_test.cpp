/*
 * Checks the element table, its symbol lookups, the label parser and the table's lifetime.
 * Expected symbols and names are given for the 108 rows, selected rows are spelled out in full as
 * text, and the rest are held to rules on where a column may be zero; neutron lengths are also
 * compared with a data file. The helper row refills the table at each call, which makes its users
 * independent of test order but would undo a deliberate change, so the lifetime test works on the
 * table directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "scattering/chemical_table.h"

using namespace odx;

namespace {

// Entry i - 1 belongs to row i, as in kNames, so the two lists must keep the same order. The last
// three do not continue the atomic numbers: BS, ZE and D follow element 105.
const char* const kSymbols[108] = {
    "H", "HE", "LI", "BE", "B", "C", "N", "O", "F", "NE", "NA", "MG", "AL", "SI", "P", "S", "CL", "AR",
    "K", "CA", "SC", "TI", "V", "CR", "MN", "FE", "CO", "NI", "CU", "ZN", "GA", "GE", "AS", "SE", "BR",
    "KR", "RB", "SR", "Y", "ZR", "NB", "MO", "TC", "RU", "RH", "PD", "AG", "CD", "IN", "SN", "SB", "TE",
    "I", "XE", "CS", "BA", "LA", "CE", "PR", "ND", "PM", "SM", "EU", "GD", "TB", "DY", "HO", "ER", "TM",
    "YB", "LU", "HF", "TA", "W", "RE", "OS", "IR", "PT", "AU", "HG", "TL", "PB", "BI", "PO", "AT", "RN",
    "FR", "RA", "AC", "TH", "PA", "U", "NP", "PU", "AM", "CM", "BK", "CF", "ES", "FM", "MD", "NO", "LR",
    "KU", "HA", "BS", "ZE", "D"};

const char* const kNames[108] = {
    "Hydrogen", "Helium", "Lithium", "Beryllium", "Boron", "Carbon", "Nitrogen", "Oxygen", "Fluorine",
    "Neon", "Sodium", "Magnesium", "Aluminum", "Silicon", "Phosphorus", "Sulfur", "Chlorine", "Argon",
    "Potassium", "Calcium", "Scandium", "Titanium", "Vanadium", "Chromium", "Manganese", "Iron", "Cobalt",
    "Nickel", "Copper", "Zinc", "Gallium", "Germanium", "Arsenic", "Selenium", "Bromine", "Krypton",
    "Rubidium", "Strontium", "Yttrium", "Zirconium", "Niobium", "Molybdenum", "Technetium", "Ruthenium",
    "Rhodium", "Palladium", "Silver", "Cadmium", "Indium", "Tin", "Antimony", "Tellurium", "Iodine",
    "Xenon", "Cesium", "Barium", "Lanthanum", "Cerium", "Praseodymium", "Neodymium", "Promethium",
    "Samarium", "Europium", "Gadolinium", "Terbium", "Dysprosium", "Holmium", "Erbium", "Thulium",
    "Ytterbium", "Lutetium", "Hafnium", "Tantalum", "Tungsten", "Rhenium", "Osmium", "Iridium",
    "Platinum", "Gold", "Mercury", "Thallium", "Lead", "Bismuth", "Polonium", "Astatine", "Radon",
    "Francium", "Radium", "Actinium", "Thorium", "Protactinium", "Uranium", "Neptunium", "Plutonium",
    "Americium", "Curium", "Berkelium", "Californium", "Einsteinium", "Fermium", "Mendelevium",
    "Nobelium", "Lawrencium", "", "", "Boron-11", "Zero-scatter", "Deuterium"};

// Rows given in full: row | symbol name Z weight cov vdw vol | states | radii | fermi incoh abs
const char* const kTelling[] = {
    "1 H Hydrogen 1 1.00797 0.32 1.33 14.1 | -1 1 0 0 0 | 2.08 0 0 0 0 | -0.3739 80.26 0.3326",
    "2 HE Helium 2 4.0026 0.93 1.5 31.8 | 0 0 0 0 0 | 0 0 0 0 0 | 0.326 0 0.00747",
    "3 LI Lithium 3 6.941 1.23 1.78 13.1 | 1 0 0 0 0 | 0.6 0 0 0 0 | -0.19 0.92 70.5",
    "6 C Carbon 6 12.011 0.77 1.7 5.3 | 2 -4 4 0 0 | 2.6 0.15 0 0 0 | 0.6646 0.001 0.0035",
    "7 N Nitrogen 7 14.0067 0.75 1.7 17.3 | 2 -3 3 4 5 | 0 1.71 0 0 0.11 | 0.936 0.5 1.9",
    "8 O Oxygen 8 15.9994 0.73 1.5 14 | -2 6 0 0 0 | 1.4 0.09 0 0 0 | 0.5803 0 0.00019",
    "25 MN Manganese 25 54.938 1.17 2.45 7.4 | 2 3 4 6 7 | 0.8 0.72 0.53 0.46 0.46 | -0.373 0.4 13.3",
    "26 FE Iron 26 55.847 1.17 2.44 7.1 | 2 3 0 0 0 | 0.76 0.64 0 0 0 | 0.945 0.4 2.56",
    "64 GD Gadolinium 64 157.25 1.61 2.89 19.9 | 3 0 0 0 0 | 1.02 0 0 0 0 | 0.65 0 49700",
    "70 YB Ytterbium 70 173.04 0 3.04 24.8 | 2 3 0 0 0 | 1.13 0.94 0 0 0 | 1.243 4 34.8",
    "92 U Uranium 92 238.029 1.42 2.68 12.5 | 3 4 5 6 0 | 1.11 0.97 0 0 0 | 0.8417 0.005 7.57",
    "103 LR Lawrencium 103 260 0 0 0 | 0 0 0 0 0 | 0 0 0 0 0 | 0 0 0",
    "104 KU - 104 261 0 0 0 | 4 0 0 0 0 | 0 0 0 0 0 | 0 0 0",
    "105 HA - 105 262 0 0 0 | 0 0 0 0 0 | 0 0 0 0 0 | 0 0 0",
    "106 BS Boron-11 5 10.81 0.82 1.93 4.6 | 3 0 0 0 0 | 0.2 0 0 0 0 | 0.665 1.7 767",
    "107 ZE Zero-scatter 1 0 0.82 1.93 4.6 | 0 0 0 0 0 | 0 0 0 0 0 | 0 0 0",
    "108 D Deuterium 1 2.00797 0.32 1.33 14.1 | -1 1 0 0 0 | 2.08 0 0 0 0 | 0.6671 0 0",
};

// The reference stays good across later calls, because refilling 108 rows with 108 rows does not
// reallocate. A number outside 1 to 108 makes at() throw.
const Chemical_Element_Type& row(int i) {
    Fill_Chemical_Table();
    return Chemical_Table.at(static_cast<std::size_t>(i - 1));
}

// Matches the stored spelling exactly, upper case and without blanks, unlike the library lookups.
// An unknown symbol gives 0, and row(0) then throws, so row(row_of(...)) with a misspelt symbol
// fails the test.
int row_of(const std::string& symbol) {
    for (int i = 1; i <= 108; ++i)
        if (row(i).Symbol == symbol) return i;
    return 0;
}

// The float nearest to a decimal text, as a table cell holds it.
float cell(const std::string& text) { return std::stof(text); }

}  // namespace

TEST(ChemicalTable, HasItsRowsInOrderWithUniqueSymbols) {
    Fill_Chemical_Table();
    ASSERT_EQ(Chemical_Table.size(), 108u);
    std::set<std::string> seen;
    for (int i = 1; i <= 108; ++i) {
        EXPECT_EQ(row(i).Symbol, kSymbols[i - 1]) << i;
        EXPECT_EQ(row(i).Name, kNames[i - 1]) << i;
        // insert reports false for a symbol seen before; a duplicate would hide the later row,
        // since lookups take the first match.
        EXPECT_TRUE(seen.insert(row(i).Symbol).second) << i;
        // Beyond 105 the row number is no atomic number: boron-11 has Z 5, and the null scatterer
        // and deuterium share Z 1 with hydrogen.
        if (i <= 105) {
            EXPECT_EQ(row(i).Z, i);
        }
    }
    EXPECT_EQ(row(106).Z, 5);
    EXPECT_EQ(row(107).Z, 1);
    EXPECT_EQ(row(108).Z, 1);
}

TEST(ChemicalTable, TellingRowsHoldEveryColumnExactly) {
    for (const char* text : kTelling) {
        std::string line(text);
        for (char& c : line)
            if (c == '|') c = ' ';
        std::istringstream in(line);
        int r = 0, z = 0;
        std::string sym, name, w, cov, vdw, vol;
        in >> r >> sym >> name >> z >> w >> cov >> vdw >> vol;
        const Chemical_Element_Type& e = row(r);
        SCOPED_TRACE(text);
        EXPECT_EQ(e.Symbol, sym);
        // A dash marks a blank name, because >> cannot read an empty field and would take the next
        // column instead.
        EXPECT_EQ(e.Name, name == "-" ? "" : name);
        EXPECT_EQ(e.Z, z);
        EXPECT_EQ(e.Atomic_Weight, cell(w));
        EXPECT_EQ(e.Covalent_Radius, cell(cov));
        EXPECT_EQ(e.Van_der_Waals_Radius, cell(vdw));
        EXPECT_EQ(e.Atomic_Volume, cell(vol));
        // Five states, then five radii, in the order of the text: the reads consume the stream, so
        // the two loops cannot be merged or swapped.
        for (int k = 0; k < 5; ++k) {
            int s = 0;
            in >> s;
            EXPECT_EQ(e.Oxidation_States[static_cast<std::size_t>(k)], s) << k;
        }
        for (int k = 0; k < 5; ++k) {
            std::string v;
            in >> v;
            EXPECT_EQ(e.Ionic_Radii[static_cast<std::size_t>(k)], cell(v)) << k;
        }
        std::string b, inc, ab;
        in >> b >> inc >> ab;
        EXPECT_EQ(e.Fermi_Length, cell(b));
        EXPECT_EQ(e.Incoherent_Cross_Section, cell(inc));
        EXPECT_EQ(e.Absorption_Cross_Section, cell(ab));
    }
}

TEST(ChemicalTable, ColumnsFollowTheirRulesInTheOtherRows) {
    // Weights of the natural and of the radioactive elements.
    const std::pair<const char*, float> weights[] = {
        {"NA", 22.98977f}, {"CU", 63.546f}, {"AG", 107.868f}, {"PB", 207.2f}, {"TC", 97.0f},
        {"PM", 145.0f}, {"PO", 209.0f}, {"AT", 210.0f}, {"RN", 222.0f}, {"FR", 223.0f},
        {"AC", 227.0f}, {"PU", 244.0f}, {"AM", 243.0f}, {"CM", 247.0f}, {"BK", 247.0f},
        {"CF", 251.0f}, {"ES", 254.0f}, {"FM", 257.0f}, {"MD", 258.0f}, {"NO", 255.0f},
        {"RA", 226.0254f}, {"TH", 232.0381f}, {"PA", 231.03596f}, {"NP", 237.0482f}};
    for (const auto& [s, w] : weights) EXPECT_EQ(row(row_of(s)).Atomic_Weight, w) << s;

    // Neutron examples.
    struct N { const char* s; float b, inc, abs; };
    for (const N& n : {N{"V", -0.0382f, 5.08f, 5.08f}, N{"NI", 1.03f, 5.2f, 4.49f},
                       N{"CD", 0.487f, 3.46f, 2520.0f}, N{"SM", 0.08f, 39.0f, 5922.0f}}) {
        const auto& e = row(row_of(n.s));
        EXPECT_EQ(e.Fermi_Length, n.b) << n.s;
        EXPECT_EQ(e.Incoherent_Cross_Section, n.inc) << n.s;
        EXPECT_EQ(e.Absorption_Cross_Section, n.abs) << n.s;
    }

    const int at = row_of("AT"), ha = row_of("HA"), es = row_of("ES"), bk = row_of("BK"), cf = row_of("CF");
    for (int i = 1; i <= 105; ++i) {
        const auto& e = row(i);
        SCOPED_TRACE(e.Symbol);
        // Comparing two booleans tests both ways: a zero outside the listed elements fails, and so
        // does a nonzero value among them. Th and U are exceptions inside the run from At to Ha;
        // uranium, for one, holds 1.42.
        const bool no_cov = e.Symbol == "YB" || (i >= at && i <= ha && e.Symbol != "TH" && e.Symbol != "U");
        EXPECT_EQ(e.Covalent_Radius == 0.0f, no_cov);
        if (i >= es) {
            EXPECT_EQ(e.Van_der_Waals_Radius, 0.0f);
        } else {
            EXPECT_GT(e.Van_der_Waals_Radius, 0.0f);
        }
        const std::set<std::string> no_volume{"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM"};
        // The set names the gaps below berkelium; from there to Ha the volume is zero throughout.
        // Americium, between Pu and Cm, must have one.
        EXPECT_EQ(e.Atomic_Volume == 0.0f, no_volume.count(e.Symbol) == 1 || (i >= bk && i <= ha));
        const std::set<std::string> no_neutron{"PO", "AT", "RN", "FR", "AC", "BK"};
        if (no_neutron.count(e.Symbol) || i >= cf) {
            EXPECT_EQ(e.Fermi_Length, 0.0f);
            EXPECT_EQ(e.Incoherent_Cross_Section, 0.0f);
            EXPECT_EQ(e.Absorption_Cross_Section, 0.0f);
        } else {
            // Cross sections are left out here because a zero occurs beside a nonzero length:
            // helium and oxygen have an incoherent value of 0.
            EXPECT_NE(e.Fermi_Length, 0.0f);
        }
        EXPECT_GT(e.Atomic_Weight, 0.0f);
        const std::set<std::string> stateless{"HE", "NE", "AR", "KR", "XE", "RN", "ES", "FM", "MD", "NO",
                                              "LR", "HA"};
        EXPECT_EQ(e.Oxidation_States[0] == 0, stateless.count(e.Symbol) == 1);
        // Nonzero states first; a radius only beside a state.
        bool ended = false;
        // Iron, 2 3 0 0 0, sets ended at k = 2; a further state at k = 3 would fail. The reverse
        // of the radius rule is not asked: nitrogen's state 2 has radius 0.
        for (std::size_t k = 0; k < 5; ++k) {
            if (e.Oxidation_States[k] == 0) {
                ended = true;
            } else {
                EXPECT_FALSE(ended) << k;
            }
            if (e.Oxidation_States[k] == 0) {
                EXPECT_EQ(e.Ionic_Radii[k], 0.0f) << k;
            }
        }
    }
    EXPECT_EQ(row(107).Oxidation_States[0], 0);
}

// Every length of the table against the published compilation as an independent library
// holds it (tests/data/neutron_lengths_expected.txt, Sears 1992 through gemmi): the table
// keeps four decimals of 1e-12 cm, so no row may differ by more than their rounding.
// Plutonium, which that copy lacks, comes from another source.
TEST(ChemicalTable, NeutronLengthsAreThePublishedOnes) {
    // The directory comes from a macro the build has to supply. The assertion stops the test when
    // the file does not open, as the loop would otherwise read nothing.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/neutron_lengths_expected.txt");
    ASSERT_TRUE(in) << "neutron_lengths_expected.txt";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string symbol;
        int z = 0;
        double b = 0.0;
        s >> symbol >> z >> b;
        // A line that does not give symbol, number and length ends the test, so a damaged line
        // cannot be skipped over.
        ASSERT_TRUE(s) << line;
        ++rows;
        // The file's atomic number is used as the row number, which holds for elements 1 to 105.
        const Chemical_Element_Type& e = row(z);
        // Half a unit of the fourth decimal, 0.00005, plus 0.000001 for single-precision error. A
        // stored 0.6646 thus accepts published values from about 0.66455 to 0.66465.
        EXPECT_NEAR(e.Fermi_Length, b, 5.0e-5 + 1.0e-6) << symbol;
        EXPECT_NEAR(Element_Fermi_Length(symbol), b, 5.0e-5 + 1.0e-6) << symbol;
    }
    // Guards against a shortened file, whose missing lines would otherwise pass silently.
    EXPECT_EQ(rows, 90);
    // A samarium compound's neutron intensities hang on this one: 0.80 fm.
    EXPECT_EQ(Element_Fermi_Length("Sm"), 0.08f);
    EXPECT_EQ(Element_Fermi_Length("V"), -0.0382f);
}

TEST(ChemicalTable, LookupsBySymbol) {
    EXPECT_EQ(Element_Atomic_Weight("Fe"), 55.847f);
    EXPECT_EQ(Element_Atomic_Weight("fe"), 55.847f);
    EXPECT_EQ(Element_Atomic_Weight("O1"), 0.0f);    // second character not blanked here
    EXPECT_EQ(Element_Atomic_Weight("O"), 15.9994f);
    EXPECT_EQ(Element_Atomic_Volume("Fe"), 7.1f);
    EXPECT_EQ(Element_Atomic_Volume("H-"), 0.0f);
    EXPECT_EQ(Element_Covalent_Radius("O1"), 0.73f);
    EXPECT_EQ(Element_Covalent_Radius("Xx"), 1.4f);
    EXPECT_EQ(Element_Covalent_Radius("Yb"), 0.0f);  // found with a stored 0
    EXPECT_EQ(Element_Covalent_Radius("C'"), 0.77f);
    EXPECT_EQ(Element_Covalent_Radius("O-2 "), 0.73f);  // a species code counts by two characters
    EXPECT_EQ(Element_Fermi_Length("D"), 0.6671f);
    EXPECT_EQ(Element_Fermi_Length("H2"), -0.3739f);
    EXPECT_EQ(Element_Fermi_Length("Po"), 0.0f);
    EXPECT_EQ(Element_Incoherent_Cross_Section("h+"), 80.26f);
    EXPECT_EQ(Element_Absorption_Cross_Section("Gd3"), 49700.0f);

    // Starts at a value neither lookup below returns, so an output left unwritten shows. The
    // second call must in turn replace the 1.4.
    float out = -1.0f;
    Element_Covalent_Radius("Zz", out);
    EXPECT_EQ(out, 1.4f);
    Element_Ionic_Radius("Mn", 7, out);
    EXPECT_EQ(out, 0.46f);
}

TEST(ChemicalTable, IonicRadiusByOxidationState) {
    struct Case { const char* symbol; int state; float radius; };
    // State 0 for iron meets its first unused slot and gives that slot's 0; state 4 matches no
    // slot and falls through to 0. Mn 7 sits in the last slot, k = 4, and "O2-" is cut to "O"
    // before its state -2 is sought.
    const Case cases[] = {
        {"Fe", 2, 0.76f}, {"Fe", 3, 0.64f}, {"Fe", 4, 0.0f}, {"Fe", 0, 0.0f}, {"Mn", 7, 0.46f},
        {"Mn", 6, 0.46f}, {"N", -3, 1.71f}, {"N", 2, 0.0f}, {"N", 5, 0.11f}, {"O2-", -2, 1.4f},
        {"Xx", 2, 0.0f}, {"He", 0, 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(Element_Ionic_Radius(c.symbol, c.state), c.radius) << c.symbol << c.state;
}

TEST(ChemicalTable, BlankEmptyAndOverlongSymbolsGiveThePresets) {
    for (const char* s : {"", " ", "  ", "\t", "?", "@@"}) {
        EXPECT_EQ(Element_Atomic_Weight(s), 0.0f) << '"' << s << '"';
        EXPECT_EQ(Element_Covalent_Radius(s), 1.4f) << '"' << s << '"';
        EXPECT_EQ(Element_Fermi_Length(s), 0.0f) << '"' << s << '"';
        EXPECT_EQ(Element_Ionic_Radius(s, 2), 0.0f) << '"' << s << '"';
    }
    EXPECT_EQ(Element_Covalent_Radius(" O"), 1.4f);  // leading blank: no row
    const std::string long_code(400, 'x');
    EXPECT_EQ(Element_Covalent_Radius(long_code), 1.4f);
    // Text past the second character is ignored, so a long code beginning with FE is iron, while
    // the 400 x's above shrink to XX and miss.
    EXPECT_EQ(Element_Atomic_Weight("FEXXXXXXXXXXXXXXXXXXXX"), 55.847f);
    EXPECT_EQ(Element_Fermi_Length("Ni12345"), 1.03f);
}

TEST(ChemicalTable, SymbolFromLabel) {
    struct Case { const char* label; const char* symbol; int z; };  // z -1: left as passed
    // Bs and Ze are table symbols with Z 5 and 1. "O_1" keeps its underscore and "1a" its leading
    // digit, so neither has a row and z stays at -1.
    const Case cases[] = {
        {"  fe12", "Fe", 26}, {"O2-", "O", 8}, {"CU+2", "Cu", 29}, {"D1", "D", 1}, {"Bs", "Bs", 5},
        {"O_1", "O_", -1}, {"", "", -1}, {"      ", "", -1}, {"c", "C", 6}, {"H.", "H", 1},
        {"Ze", "Ze", 1}, {"Xx7", "Xx", -1}, {"mN3+", "Mn", 25}, {"1a", "1a", -1},
    };
    for (const Case& c : cases) {
        // Starts with text so that an empty result proves the symbol was overwritten rather than
        // left alone.
        std::string symbol = "junk";
        int z = -1;
        Chemical_Symbol_From_Label(c.label, symbol, z);
        EXPECT_EQ(symbol, c.symbol) << '"' << c.label << '"';
        EXPECT_EQ(z, c.z) << '"' << c.label << '"';
        std::string alone;
        Chemical_Symbol_From_Label(c.label, alone);
        EXPECT_EQ(alone, c.symbol);
    }
}

TEST(ChemicalTable, FillRemoveAndRefillOnDemand) {
    // Other tests may have filled the table in the same process, so it is emptied before the
    // on-demand filling is tried.
    Remove_Chemical_Table();
    EXPECT_TRUE(Chemical_Table.empty());
    Remove_Chemical_Table();  // harmless when absent
    EXPECT_TRUE(Chemical_Table.empty());

    std::string symbol;
    Chemical_Symbol_From_Label("Fe1", symbol);
    EXPECT_TRUE(Chemical_Table.empty());  // without Z the table is not touched

    EXPECT_EQ(Element_Atomic_Weight("Pb"), 207.2f);  // a lookup refills
    ASSERT_EQ(Chemical_Table.size(), 108u);

    Remove_Chemical_Table();
    int z = 0;
    Chemical_Symbol_From_Label("Gd3+", symbol, z);
    EXPECT_EQ(z, 64);
    EXPECT_EQ(Chemical_Table.size(), 108u);

    const Chemical_Element_Type* storage = Chemical_Table.data();
    // Index 25 is row 26, iron. Both a number and a string are spoiled, to show that a refill
    // rewrites them in the storage it already has.
    Chemical_Table[25].Atomic_Weight = 1.0f;
    Chemical_Table[25].Symbol = "QQ";
    Fill_Chemical_Table();
    EXPECT_EQ(Chemical_Table.data(), storage);  // written in place
    EXPECT_EQ(Chemical_Table[25].Symbol, "FE");
    EXPECT_EQ(Chemical_Table[25].Atomic_Weight, 55.847f);
}
