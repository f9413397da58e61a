// The built Valsum on LaMnO3 and on small inputs: bond-valence sums against pymatgen,
// the listing's sections, the VESTA file of a map run, CIF input and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "valsum/valsum_driver.h"
#include "valsum/valsum_settings.h"

namespace fs = std::filesystem;

namespace {

int run_valsum(const std::vector<std::string>& args) {
    std::vector<std::string> argv{VALSUM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return rt::run_program(argv);
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

void copy_fixture(const std::string& name, const std::string& as) {
    fs::copy_file(std::string(TEST_DATA_DIR) + "/" + name, as, fs::copy_options::overwrite_existing);
}

const std::string Cell_Group = "TITLE test\nCELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\n";

}  // namespace

TEST(ValsumRun, BondValenceSumsOfLaMnO3AgreeWithPymatgen) {
    copy_fixture("lamno3.cfl", "lamno3.cfl");
    ASSERT_EQ(run_valsum({"lamno3.cfl"}), 0) << read_file("lamno3.bvs");
    // Each input line is echoed as ten blanks and the line as a 256-character field.
    const std::string echoed = std::string(10, ' ') + "TITLE LaMnO3 orthorhombic perovskite";
    EXPECT_NE(read_file("lamno3.bvs").find("\n" + echoed + std::string(256 - (echoed.size() - 10), ' ') + "\n"),
              std::string::npos);
    std::map<std::string, float> got;
    std::istringstream sum(read_file("lamno3_sum.bvs"));
    std::string line;
    while (std::getline(sum, line)) {
        std::istringstream is(line);
        std::string label;
        float coord, daver, distort, valence;
        std::string sigma;
        if (!(is >> label >> coord)) continue;
        // "La1  9.00  2.6362(   0)  63.159  3.000  2.907(  0)"
        const std::size_t close = line.find(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        float bvs = 0.0f;
        if (rest >> distort >> valence >> bvs) got[label] = bvs;
        (void)daver;
    }
    std::ifstream want(std::string(TEST_DATA_DIR) + "/lamno3_bvs_pymatgen.txt");
    int checked = 0;
    while (std::getline(want, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string label;
        float bvs = 0.0f;
        int state = 0;
        is >> label >> bvs >> state;
        ASSERT_TRUE(got.count(label)) << label;
        // The summary prints three decimals.
        EXPECT_NEAR(got[label], bvs, 6e-4f) << label;
        // The sums round to the oxidation states pymatgen's analyser assigns.
        EXPECT_EQ(static_cast<int>(std::lround(got[label])), std::abs(state)) << label;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
    const std::string listing = read_file("lamno3.bvs");
    EXPECT_NE(listing.find(" => Electro-neutrality satisfied (q <= 0.1), total charge:     0.0000"), std::string::npos)
        << listing.substr(0, 3000);
    EXPECT_NE(listing.find(" Bond type: MN - O       Num:    6"), std::string::npos);
    EXPECT_NE(listing.find("     2                  1.9115"), std::string::npos);
    EXPECT_NE(listing.find(" Central Atom (Fract. & Cartesian Coord.): Mn2"), std::string::npos);
    EXPECT_NE(listing.find("   O3    "), std::string::npos);  // a vertex label before its coordinates
    EXPECT_NE(listing.find(" => Normal End of: PROGRAM VALSUM "), std::string::npos);
    EXPECT_TRUE(fs::exists("lamno3_gen.cif"));
}

TEST(ValsumRun, OctahedronCentredOnItsCationIsUndistorted) {
    // Ti at the cube centre of a cubic perovskite-like cell, six O at the face centres.
    write_file("oct.cfl", Cell_Group +
                              "Atom Ti1 Ti4+ 0.5 0.5 0.5 0.3 0.020833\nAtom O1 O2- 0.5 0.5 0.0 0.5 0.0625\n"
                              "Atom Sr1 Sr2+ 0.0 0.0 0.0 0.5 0.020833\nVDIST\nDMAX 2.5 0.0\n"
                              "BVPARM TI+4 O-2 1.815 0.37\nBVPARM SR+2 O-2 2.118 0.37\n");
    ASSERT_EQ(run_valsum({"oct"}), 0) << read_file("oct.bvs");
    const std::string listing = read_file("oct.bvs");
    const std::size_t at = listing.find(" Central Atom (Fract. & Cartesian Coord.): Ti1");
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string block = listing.substr(at, 3000);
    for (const char* line : {" Coordination number:   6", " Distance of the central atom to Centroid:      0.000",
                             " Linear eccentricity:      0.000", " Linear  asphericity:      0.000",
                             " Linear   sphericity:      1.000",
                             " Volume   sphericity:      1.000"}) {
        EXPECT_NE(block.find(line), std::string::npos) << line << "\n" << block;
    }
    // V = 4/3 rm^3 is the ideal volume of six vertices.
    const std::size_t v = block.find(" Volume   discrepancy factor (v%)  : ");
    ASSERT_NE(v, std::string::npos);
    EXPECT_NEAR(std::stof(block.substr(v + 37, 10)), 0.0f, 1e-3f);
}

TEST(ValsumRun, CifInputWritesTheKeywordFileAndNoTemplate) {
    copy_fixture("LaMnO3.cif", "la.cif");
    // The file of wvalsum's CIF import, edited by the user, stays as it was; the fixed
    // name of the run's keyword file is replaced.
    write_file("la_cfl.cfl", "mine\n");
    write_file("CFL_file.cfl", "old\n");
    ASSERT_EQ(run_valsum({"la.cif"}), 0) << read_file("la.bvs");
    EXPECT_EQ(read_file("la_cfl.cfl"), "mine\n");
    // Not <code>.cfl, which the next run would read instead of the CIF.
    EXPECT_FALSE(fs::exists("la.cfl"));
    EXPECT_EQ(read_file("CFL_file.cfl").rfind("Title  CFL-file generated from CIF file: la.cif", 0), 0u);
    EXPECT_FALSE(fs::exists("la_gen.cif"));
    const std::string listing = read_file("la.bvs");
    EXPECT_NE(listing.find(" => Data obtained from CIF file: la.cif"), std::string::npos);
    // The CIF carries no charges: no sums.
    EXPECT_NE(listing.find(" => Bond-Valence calculations imposible: ionic charges must be provided!"), std::string::npos);
}

// The keyword file written from a CIF whose group has a moved origin (PdO, P 42/m m c with
// the origin at Pd) reads back: the operators stand as SYMM lines, and the second run finds
// the structure, its Pd-O bonds (2.024 A, square planar) and the sums of the first.
TEST(ValsumRun, KeywordFileOfAGroupWithAMovedOriginReadsBack) {
    copy_fixture("PdO_shifted.cif", "pdo.cif");
    ASSERT_EQ(run_valsum({"pdo.cif"}), 0) << read_file("pdo.bvs");
    const std::string cfl = read_file("CFL_file.cfl");
    EXPECT_EQ(cfl.find("Spgr"), std::string::npos) << cfl;
    EXPECT_NE(cfl.find("\nSYMM  -y+1/2,x+1/2,z+1/2\n"), std::string::npos) << cfl;
    fs::copy_file("CFL_file.cfl", "pdo2.cfl", fs::copy_options::overwrite_existing);
    ASSERT_EQ(run_valsum({"pdo2"}), 0) << read_file("pdo2.bvs");
    const std::string listing = read_file("pdo2.bvs");
    EXPECT_EQ(listing.find("Problems reading"), std::string::npos);
    EXPECT_NE(listing.find(" =>  Hermann-Mauguin Symbol: P 42/m m c (a,b+1/2,c)"), std::string::npos);
    const auto sums = [](const std::string& text) { return text.substr(text.find("   Atom      Coord")); };
    const std::string first = read_file("pdo_sum.bvs"), second = read_file("pdo2_sum.bvs");
    ASSERT_NE(first.find("   Atom      Coord"), std::string::npos) << first;
    ASSERT_NE(second.find("   Atom      Coord"), std::string::npos) << second;
    EXPECT_EQ(sums(first), sums(second));
    EXPECT_NE(second.find("    Pd1       4.00  2.0237"), std::string::npos) << second;
}

TEST(ValsumRun, MissingInputAndUnknownSpeciesStopInError) {
    EXPECT_EQ(run_valsum({"nothing"}), 1);
    EXPECT_FALSE(fs::exists("nothing.bvs"));
    // A cation without parameters in the tables and without a BVPARM line.
    write_file("xx.cfl", Cell_Group + "Atom Ti1 Ti4+ 0.5 0.5 0.5 0.3 0.02\nAtom O1 O2- 0.5 0.5 0.0 0.5 0.06\n"
                                      "Atom Tl1 Tl2+ 0.0 0.0 0.0 0.5 0.02\n");
    EXPECT_EQ(run_valsum({"xx"}), 1);
    const std::string listing = read_file("xx.bvs");
    // TL+2 has no row in the table.
    EXPECT_NE(listing.find("    Setting Table:  Cation not found on the internal list: TL+2"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" => PROGRAM VALSUM finished in error!"), std::string::npos);
    EXPECT_EQ(listing.find(" => Normal End of: PROGRAM VALSUM "), std::string::npos);
}

TEST(ValsumRun, EnergyLandscapeWithRestraintsFileAndTextMap) {
    copy_fixture("mgo.cfl", "mgo.cfl");
    ASSERT_EQ(run_valsum({"mgo"}), 0) << read_file("mgo.bvs");
    for (const char* f : {"mgo_bvel.pgrid", "mgo.map", "mgo_restraints.tpcr", "mgo_str.vesta", "mgo_gen.cif"})
        EXPECT_TRUE(fs::exists(f)) << f;
    const std::string listing = read_file("mgo.bvs");
    for (const char* line : {"       Calculation of Bond-Valence Energy Landscape Map",
                             "   Type  1: LI+1 with type  3: O-2 ", " => Global distance cutoff:    4.0000 angstroms",
                             " => Value of Delta (for volume calculation) :    0.2000 eV",
                             " => Bond Valence Energy Landscape in File: mgo_bvel.pgrid"}) {
        EXPECT_NE(listing.find(line), std::string::npos) << line;
    }
    const std::string vesta = read_file("mgo_str.vesta");
    EXPECT_NE(vesta.find("\n+1.000000E+000 mgo_bvel.pgrid\n"), std::string::npos);
    EXPECT_NE(vesta.find("\n    -0.1      1.1      -0.1      1.1      -0.1     1.1 \n"), std::string::npos);
    EXPECT_NE(vesta.find("\nSBOND\n  0 0 0 0\n"), std::string::npos);
    EXPECT_NE(vesta.find("\nPOLYS  0"), std::string::npos);

    // Without its user line MG+2 takes the published Mg-O row of the oxide table.
    std::string input = read_file("mgo.cfl");
    input.erase(input.find("BVELPAR"));
    write_file("mgo2.cfl", input);
    EXPECT_EQ(run_valsum({"mgo2"}), 0) << read_file("mgo2.bvs");
    EXPECT_NE(read_file("mgo2.bvs").find("   Type  2: MG+2 with type  3: O-2 \n"
                                         "    D0  =  1.57554       Rmin =  1.95626  Alpha =  1.95312\n"),
              std::string::npos);
}

// The landscape of a Ca2+ test ion in the CaTiO3 example from the compiled-in Ca-O Morse
// term: every grid point of the text map, with its number of terms, against numpy over
// gemmi's expansion of the cell (tools/valsum/bvel_oracle.py); with a window, the lowest
// energy and the points within it.
TEST(ValsumRun, EnergyLandscapeOfCalciumInCaTiO3AgreesWithNumpy) {
    struct Case {
        const char* line;
        const char* expected;
        float delta;
    };
    const Case cases[] = {
        {"BVEL 8 8 8 CA+2 1.0", "catio3_bvel_dmax1.txt", 0.0f},
        {"BVEL 8 8 8 CA+2 4.0 0.5", "catio3_bvel_dmax4.txt", 0.5f},
    };
    for (const Case& c : cases) {
        fs::copy_file(VALSUM_EXAMPLE, "catio3.cfl", fs::copy_options::overwrite_existing);
        write_file("catio3.cfl", read_file("catio3.cfl") + c.line + "\nOUTMAP\n");
        ASSERT_EQ(run_valsum({"catio3"}), 0) << c.line << "\n" << read_file("catio3.bvs");
        const std::string map = read_file("catio3.map");
        const std::size_t head = map.find("   #Contr.Terms\n");
        ASSERT_NE(head, std::string::npos) << c.line;
        std::istringstream got(map.substr(head + 16));
        std::ifstream want(std::string(TEST_DATA_DIR) + "/" + c.expected);
        std::string line;
        int points = 0, within = 0;
        double emin = 1e30;
        std::vector<double> energies;
        while (std::getline(want, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream w(line);
            double x, y, z, e;
            int terms;
            ASSERT_TRUE(w >> x >> y >> z >> e >> terms) << line;
            double gx, gy, gz, ge;
            int gterms;
            ASSERT_TRUE(got >> gx >> gy >> gz >> ge >> gterms) << c.line << " point " << points;
            EXPECT_NEAR(gx, x, 1e-6);
            EXPECT_NEAR(gy, y, 1e-6);
            EXPECT_NEAR(gz, z, 1e-6);
            EXPECT_EQ(gterms, terms) << c.line << " at " << line;
            EXPECT_NEAR(ge, e, 5e-5 * std::fabs(e) + 2e-4) << c.line << " at " << line;
            energies.push_back(e);
            emin = std::min(emin, e);
            ++points;
        }
        EXPECT_EQ(points, 512);
        EXPECT_GT(std::count_if(energies.begin(), energies.end(), [](double e) { return e != 0.0; }), 100);
        if (c.delta > 0.0f) {
            for (double e : energies) within += e <= emin + c.delta ? 1 : 0;
            const std::string listing = read_file("catio3.bvs");
            char want_line[80];
            std::snprintf(want_line, sizeof want_line, " => Minum Energy (in eV):%10.4f", emin);
            EXPECT_NE(listing.find(want_line), std::string::npos) << want_line;
            std::snprintf(want_line, sizeof want_line, " => Number of pixels with Emin < Energy < Emin+Delta: %8d",
                          within);
            EXPECT_NE(listing.find(want_line), std::string::npos) << want_line;
        }
    }
}

TEST(ValsumRun, ElectroNeutralityIsCheckedOnlyWhenEveryAtomHasACharge) {
    const std::string params = "BVPARM TI+4 O-2 1.815 0.37\n";
    struct Case {
        std::string atoms;
        const char* present;
        const char* absent;
    } cases[] = {
        {"Atom Ti1 Ti4+ 0.5 0.5 0.5 0.3 0.020833\nAtom O1 O2- 0.5 0.5 0.0 0.5 0.125\n",
         " => WARNING!! Electro-neutrality is not satisfied (q > 0.1), total charge:    -0.1667",
         " => Electro-neutrality satisfied"},
        {"Atom Ti1 Ti 0.5 0.5 0.5 0.3 0.020833\nAtom O1 O2- 0.5 0.5 0.0 0.5 0.0625\n",
         " => Bond-Valence calculations imposible: ionic charges must be provided!",
         " => Weighted positive charge of the asymmetric unit:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        write_file("q.cfl", Cell_Group + c.atoms + params);
        ASSERT_EQ(run_valsum({"q"}), 0) << read_file("q.bvs");
        const std::string listing = read_file("q.bvs");
        EXPECT_NE(listing.find(c.present), std::string::npos) << listing.substr(0, 4000);
        EXPECT_EQ(listing.find(c.absent), std::string::npos);
    }
}

// Keywords of the input file as the scan reads them.
TEST(ValsumKeywords, EachKeywordSetsItsOption) {
    using valsum::Settings;
    struct Case {
        std::vector<std::string> lines;
        std::function<void()> check;
    } cases[] = {
        {{"Title  my phase"}, [] { EXPECT_EQ(Settings.Title, "  MY PHASE"); }},
        {{"DMAX 2.8"}, [] { EXPECT_EQ(Settings.Dmax, 3.2f); EXPECT_EQ(Settings.Dangl, 0.0f); }},
        {{"DMAX 2.8 0.5"}, [] { EXPECT_EQ(Settings.Dmax, 2.8f); EXPECT_EQ(Settings.Dangl, 0.5f); }},
        {{"TOL 0"}, [] { EXPECT_EQ(Settings.Tol, 30.0f); }},
        {{"DMAX two 0.5"}, [] { EXPECT_EQ(Settings.Dmax, 3.2f); EXPECT_EQ(Settings.Dangl, 0.0f); }},
        {{"MAP 40 forty 40 Li+1 5.0"}, [] {
             EXPECT_EQ(Settings.Na, 32);
             EXPECT_EQ(Settings.Test_Species, "    ");
             EXPECT_EQ(Settings.Drmax, 4.0f);
         }},
        {{"TOL 12"}, [] { EXPECT_EQ(Settings.Tol, 12.0f); }},
        {{"RESTR_FILE my.tpcr"}, [] {
             EXPECT_TRUE(Settings.Restraints);
             EXPECT_TRUE(Settings.Restraints_File_Given);
             EXPECT_EQ(Settings.Restraints_File, "my.tpcr");
         }},
        // As the front end writes it: the name without the blanks before it.
        {{"RESTR_FILE   my.tpcr"}, [] { EXPECT_EQ(Settings.Restraints_File, "my.tpcr"); }},
        {{"RESTDA 2.0 60"}, [] { EXPECT_EQ(Settings.Rdmax, 2.0f); EXPECT_EQ(Settings.Ramin, 60.0f); }},
        {{"MAP 40 40 40 Li+1 5.0"}, [] {
             EXPECT_TRUE(Settings.Sum_Map);
             EXPECT_TRUE(Settings.Soft_BVS);
             EXPECT_EQ(Settings.Na, 40);
             EXPECT_EQ(Settings.Test_Species, "LI+1");
             EXPECT_EQ(Settings.Test_Symbol, "LI");
             EXPECT_EQ(Settings.Test_Charge, 1.0f);
             EXPECT_EQ(Settings.Drmax, 5.0f);
             EXPECT_EQ(Settings.Delta, 0.0f);
         }},
        {{"BVEL 32 32 32 O-2 4.0 0.2"}, [] {
             EXPECT_TRUE(Settings.Landscape);
             EXPECT_FALSE(Settings.Sum_Map);
             EXPECT_EQ(Settings.Test_Charge, -2.0f);
             EXPECT_FLOAT_EQ(Settings.Delta, 0.2f);
         }},
        // "MAP" alone: the blank after it is that of the 256-column line; no values read.
        {{"MAP"}, [] {
             EXPECT_TRUE(Settings.Sum_Map);
             EXPECT_TRUE(Settings.Soft_BVS);
             EXPECT_EQ(Settings.Nc, 32);
             EXPECT_EQ(Settings.Drmax, 4.0f);
         }},
        {{"MAPS 40 40 40 Li+1 5.0"}, [] { EXPECT_FALSE(Settings.Sum_Map); EXPECT_EQ(Settings.Na, 32); }},
        {{"OUTMAP GDEN"}, [] { EXPECT_TRUE(Settings.Map_Output); EXPECT_TRUE(Settings.Gden); }},
        {{"DISTANCE", "VDIST", "softbvs"}, [] {
             EXPECT_TRUE(Settings.Distances);
             EXPECT_TRUE(Settings.Distortion);
             EXPECT_TRUE(Settings.Soft_BVS);
         }},
        {{"BVPARM li+1 o-2 1.466 0.37", "KVS_CMD box -0.2 1.2"}, [] {
             ASSERT_EQ(Settings.BV_Lines.size(), 1u);
             EXPECT_EQ(Settings.BV_Lines[0], "LI+1 O-2 1.466 0.37");
             ASSERT_EQ(Settings.Viewer_Commands.size(), 1u);
             EXPECT_EQ(Settings.Viewer_Commands[0], "box -0.2 1.2");
         }},
        {{"  DMAX 2.0 1.0", "! DISTANCE"}, [] { EXPECT_EQ(Settings.Dmax, 3.2f); EXPECT_FALSE(Settings.Distances); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        Settings = valsum::Valsum_Settings{};
        valsum::Read_Valsum_Keywords(c.lines);
        c.check();
    }
}

TEST(ValsumKeywords, FileCodeDropsTheExtension) {
    EXPECT_EQ(valsum::File_Code_From_Argument("sample.cfl"), "sample");
    EXPECT_EQ(valsum::File_Code_From_Argument("sample"), "sample");
    EXPECT_EQ(valsum::File_Code_From_Argument("sample.cif"), "sample");
}

namespace {

// Sums of a summary file by label: "La1  9.00  2.6362(   0)  63.159  3.000  2.907(  0)".
std::map<std::string, float> summary_sums(const std::string& file) {
    std::map<std::string, float> got;
    std::istringstream sum(read_file(file));
    std::string line;
    while (std::getline(sum, line)) {
        std::istringstream is(line);
        std::string label;
        float coord = 0.0f;
        if (!(is >> label >> coord)) continue;
        const std::size_t close = line.find(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        float distort = 0.0f, valence = 0.0f, bvs = 0.0f;
        if (rest >> distort >> valence >> bvs) got[label] = bvs;
    }
    return got;
}

std::string real_fixture(const std::string& name) { return std::string(TEST_DATA_DIR) + "/real/" + name; }

}  // namespace

// Rutile, perovskite, fluorite, wurtzite and tausonite with the compiled-in parameters:
// the sums of numpy with the published Ro and B of Brown's table, and the published
// oxidation states.
TEST(ValsumRun, BondValenceSumsOfPublishedStructuresFromTheInternalTable) {
    std::map<std::string, std::map<std::string, std::pair<float, int>>> want;
    std::ifstream in(real_fixture("real_bvs_published.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string code, label;
        float bvs = 0.0f;
        int state = 0;
        if (is >> code >> label >> bvs >> state) want[code][label] = {bvs, state};
    }
    ASSERT_EQ(want.size(), 5u);
    for (const auto& [code, sites] : want) {
        fs::copy_file(real_fixture(code + ".cfl"), code + ".cfl", fs::copy_options::overwrite_existing);
        ASSERT_EQ(run_valsum({code}), 0) << read_file(code + ".bvs");
        const std::map<std::string, float> got = summary_sums(code + "_sum.bvs");
        for (const auto& [label, expected] : sites) {
            ASSERT_TRUE(got.count(label)) << code << " " << label;
            EXPECT_NEAR(got.at(label), expected.first, 0.01f) << code << " " << label;
            EXPECT_NEAR(got.at(label), static_cast<float>(std::abs(expected.second)), 0.15f) << code << " " << label;
        }
        EXPECT_EQ(got.size(), sites.size()) << code;
    }
}

// The charges of a CIF are those the structure reader takes from its type symbols (Ti4+,
// O2-, F1-); the oxidation numbers of an atom-type loop are not read.
TEST(ValsumRun, CifChargesAreThoseOfItsTypeSymbols) {
    fs::copy_file(real_fixture("CaTiO3.cif"), "perov.cif", fs::copy_options::overwrite_existing);
    ASSERT_EQ(run_valsum({"perov.cif"}), 0) << read_file("perov.bvs");
    std::string listing = read_file("perov.bvs");
    EXPECT_EQ(listing.find("ionic charges must be provided"), std::string::npos);
    EXPECT_NE(listing.find(" => Electro-neutrality satisfied (q <= 0.1), total charge:     0.0000"), std::string::npos)
        << listing.substr(0, 4000);
    std::map<std::string, float> got = summary_sums("perov_sum.bvs");
    const std::map<std::string, int> states{{"Ti1", 4}, {"Ca1", 2}, {"O1", 2}, {"O2", 2}};
    for (const auto& [label, q] : states) {
        ASSERT_TRUE(got.count(label)) << label;
        EXPECT_NEAR(got.at(label), static_cast<float>(q), 0.2f) << label;
    }

    // Fluorite without its atom-type loop: Ca2+ and F1- as type symbols.
    std::string cif = read_file(real_fixture("CaF2_fluorite.cif"));
    const std::size_t types = cif.find("_atom_type_symbol");
    ASSERT_NE(types, std::string::npos);
    const std::size_t loop = cif.rfind("loop_", types);
    const std::size_t next = cif.find("loop_", types);
    cif.erase(loop, next - loop);
    ASSERT_EQ(cif.find("_atom_type_oxidation_number"), std::string::npos);
    write_file("fluorite.cif", cif);
    ASSERT_EQ(run_valsum({"fluorite"}), 0) << read_file("fluorite.bvs");
    got = summary_sums("fluorite_sum.bvs");
    ASSERT_TRUE(got.count("Ca1") && got.count("F1"));
    EXPECT_NEAR(got.at("Ca1"), 2.0f, 0.1f);
    EXPECT_NEAR(got.at("F1"), 1.0f, 0.05f);

    // Plain element symbols with their oxidation numbers in the atom-type loop: no charges,
    // no sums, and the listing says why.
    cif = read_file(real_fixture("CaF2_fluorite.cif"));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Ca2+ ", "Ca   "}, {"F1- ", "F   "}})
        for (std::size_t at = cif.find(from); at != std::string::npos; at = cif.find(from, at)) cif.replace(at, from.size(), to);
    ASSERT_NE(cif.find("_atom_type_oxidation_number"), std::string::npos);
    write_file("plain.cif", cif);
    ASSERT_EQ(run_valsum({"plain"}), 0) << read_file("plain.bvs");
    listing = read_file("plain.bvs");
    EXPECT_NE(listing.find(" => Bond-Valence calculations imposible: ionic charges must be provided!"), std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("Electro-neutrality"), std::string::npos);

    // Rutile gives no charge at all: no sums, as before.
    fs::copy_file(real_fixture("TiO2_rutile.cif"), "tio2.cif", fs::copy_options::overwrite_existing);
    ASSERT_EQ(run_valsum({"tio2"}), 0);
    EXPECT_NE(read_file("tio2.bvs").find(" => Bond-Valence calculations imposible: ionic charges must be provided!"),
              std::string::npos);
}

// Inputs that once crashed: a map of an anion-only structure has no pair parameters.
// The error is listed, the run writes its end lines and the CPU time, but ends with
// status 1 and announces neither a map nor a VESTA file (none was computed).
TEST(ValsumRun, MapsWithoutPairParametersEndWithTheErrorAndStatusOne) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"valsum_bvel_map_anion_only", "parameters for the pairs of species of the map"},
        {"valsum_sum_map_overflow", "No bond-valence parameters for the pairs of species of the map"},
    };
    for (const Case& c : cases) {
        copy_fixture(std::string("hostile/") + c.file + ".cfl", std::string(c.file) + ".cfl");
        fs::remove(std::string(c.file) + "_str.vesta");
        EXPECT_EQ(run_valsum({c.file}), 1) << c.file;
        const std::string listing = read_file(std::string(c.file) + ".bvs");
        const std::size_t error = listing.find(c.message);
        ASSERT_NE(error, std::string::npos) << c.file << "\n" << listing;
        const std::size_t end = listing.find("\n\n => Normal End of: PROGRAM VALSUM \n => CPU-time: ", error);
        EXPECT_NE(end, std::string::npos) << c.file << "\n" << listing;
        EXPECT_EQ(listing.find(" => Bond Valence"), std::string::npos) << c.file;
        EXPECT_EQ(listing.find(" => VESTA File: "), std::string::npos) << c.file;
        EXPECT_FALSE(fs::exists(std::string(c.file) + "_str.vesta")) << c.file;
    }
}

// A cutoff of 200 angstroms is taken: on a small grid the map is the one of a 20 angstrom
// cutoff (the tail of the exponential is far below the printed digits).
TEST(ValsumRun, AHugeMapCutoffIsTaken) {
    std::string input = read_file(std::string(TEST_DATA_DIR) + "/hostile/valsum_map_dmax200_slow.cfl");
    const std::string map_line = "MAP 12 16 12 Li+1 200.0";
    const std::size_t at = input.find(map_line);
    ASSERT_NE(at, std::string::npos);
    auto density = [](const std::string& map) { return map.substr(map.find("DENSITY_MAP")); };
    std::string maps[2];
    const char* lines[2] = {"MAP 2 2 2 Li+1 200.0", "MAP 2 2 2 Li+1 20.0"};
    for (int i = 0; i < 2; ++i) {
        std::string text = input;
        text.replace(at, map_line.size(), lines[i]);
        write_file("hugecut.cfl", text);
        fs::remove("hugecut.map");
        ASSERT_EQ(run_valsum({"hugecut"}), 0) << lines[i] << "\n" << read_file("hugecut.bvs");
        EXPECT_NE(read_file("hugecut.bvs").find(" => Bond Valence Map in File: hugecut.map"), std::string::npos);
        ASSERT_TRUE(fs::exists("hugecut.map")) << lines[i];
        maps[i] = density(read_file("hugecut.map"));
    }
    EXPECT_EQ(maps[0], maps[1]);
}

// The main routine run twice in one process: the second run starts from a state of its own.
// The first input of each pair once left its data to the second: an atom list too short
// for the second structure (a heap overflow in the sanitizer build), or the pair table of
// a map, with which a map of anions alone was computed (where alone it stops in error).
TEST(ValsumRun, TheMainRoutineRunsTwiceInOneProcess) {
    struct Stopped {
        int code;
    };
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    const fs::path here = fs::current_path();
    // The second run's status and every file it wrote (the CPU time left out).
    auto run_in = [&](const std::string& folder, const std::vector<std::string>& inputs) {
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::current_path(folder);
        int code = -1;
        std::string files;
        for (const std::string& input : inputs) {
            for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
            copy_fixture("hostile/" + input + ".cfl", "case.cfl");
            try {
                code = valsum::Valsum_Main({"case"});
            } catch (const Stopped& s) {
                code = s.code;
            }
            rt::close_all();
            files.clear();
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            for (const std::string& n : names) {
                std::istringstream in(read_file(n));
                files += "=== " + n + "\n";
                for (std::string line; std::getline(in, line);)
                    if (line.find("CPU-time") == std::string::npos) files += line + "\n";
            }
        }
        fs::current_path(here);
        return std::make_pair(code, files);
    };
    struct Case {
        const char *first, *second;
        int code;
        const char* message;  // in the second run's listing
    };
    const Case cases[] = {
        {"valsum_twice_in_one_process_1", "valsum_twice_in_one_process_2", 0, " => Normal End of: PROGRAM VALSUM "},
        {"valsum_twice_in_one_process_2", "valsum_map_slow", 1,
         "No bond-valence parameters for the pairs of species of the map"},
        {"valsum_twice_in_one_process_2", "valsum_twice_in_one_process_1", 1, "Qq"},
    };
    for (const Case& c : cases) {
        const auto alone = run_in("alone", {c.second});
        const auto after = run_in("after", {c.first, c.second});
        EXPECT_EQ(alone.first, c.code) << c.second;
        EXPECT_EQ(after.first, c.code) << c.first << " then " << c.second;
        EXPECT_NE(after.second.find(c.message), std::string::npos) << c.first << " then " << c.second << "\n" << after.second;
        EXPECT_EQ(after.second, alone.second) << c.first << " then " << c.second;
    }
    rt::set_stop_handler(previous);
}

// Quartz, corundum, spinel, NaCl and Mn3O4 read from their CIFs: the sums and coordination
// numbers of numpy over the same bonds with the published Ro and B of Brown's table
// (tools/valsum/bvs_published_oracle.py), and the listing names each pair's source.
TEST(ValsumRun, SumsOfOrdinaryStructuresWithThePublishedParameters) {
    struct Want {
        float bvs;
        int bonds;
    };
    std::map<std::string, std::map<std::string, Want>> want;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/checks/bvs_published.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string code, label;
        int q = 0, n = 0;
        float bvs = 0.0f;
        if (is >> code >> label >> q >> bvs >> n) want[code][label] = {bvs, n};
    }
    ASSERT_EQ(want.size(), 5u);
    for (const auto& [code, sites] : want) {
        std::string cif = read_file(std::string(TEST_DATA_DIR) + "/checks/" + code + ".cif");
        // The charge of a type symbol is read with its number: Na+ and Cl- carry none.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"Na+ ", "Na1+"}, {"Cl- ", "Cl1-"}})
            for (std::size_t at = cif.find(from); at != std::string::npos; at = cif.find(from, at)) cif.replace(at, from.size(), to);
        write_file(code + ".cif", cif);
        ASSERT_EQ(run_valsum({code + ".cif"}), 0) << read_file(code + ".bvs");
        const std::map<std::string, float> got = summary_sums(code + "_sum.bvs");
        ASSERT_EQ(got.size(), sites.size()) << code;
        const std::string listing = read_file(code + ".bvs");
        for (const auto& [label, w] : sites) {
            ASSERT_TRUE(got.count(label)) << code << " " << label;
            EXPECT_NEAR(got.at(label), w.bvs, 6e-4f) << code << " " << label;  // three decimals printed
            char heading[64];
            std::snprintf(heading, sizeof heading, " Coordination number: %5d ", w.bonds);
            const std::size_t at = listing.find(" Coordination number:", listing.find("atom: " + label));
            ASSERT_NE(at, std::string::npos) << code << " " << label;
            EXPECT_EQ(listing.compare(at, std::strlen(heading), heading), 0) << code << " " << label << "\n"
                                                                            << listing.substr(at, 80);
        }
    }
    // The sums the published parameters give: Si 4.16, Mg 2.14, Na 0.98.
    EXPECT_NEAR(summary_sums("quartz_sum.bvs").at("Si0"), 4.16f, 0.01f);
    EXPECT_NEAR(summary_sums("spinel_sum.bvs").at("Mg0"), 2.14f, 0.01f);
    EXPECT_NEAR(summary_sums("nacl_sum.bvs").at("Na0"), 0.98f, 0.01f);
    const std::string quartz = read_file("quartz.bvs");
    EXPECT_NE(quartz.find("   Type  1: SI+4 with type  2: O-2  d0= 1.624    B0= 0.370   => Reference: Brese, N.E. and "
                          "O'Keeffe, M., (1991), Acta Cryst. B47, 192-197 (BVS)"),
              std::string::npos);
    // A pair without a published row is listed empty, its source unknown.
    write_file("ag.cfl", Cell_Group + "Atom Ag1 Ag2+ 0.5 0.5 0.5 0.3 0.020833\nAtom O1 O2- 0.5 0.5 0.0 0.5 0.0625\n");
    ASSERT_EQ(run_valsum({"ag"}), 0) << read_file("ag.bvs");
    EXPECT_NE(read_file("ag.bvs").find("   Type  1: AG+2 with type  2: O-2  d0= 0.000    B0= 0.370   => Reference: Unknown"),
              std::string::npos)
        << read_file("ag.bvs");
}

// A run that stops in error (a species without parameters) leaves the listing of the last
// finished run byte for byte; the screen names the species.
// A run that stops in error after a finished one: its listing, with the error, replaces the
// finished run's (a stale listing would pass for the result of the failed run).
TEST(ValsumRun, FailedRunListsItsErrorInPlaceOfTheLastFinishedListing) {
    const std::string atoms = "Atom Ti1 Ti4+ 0.5 0.5 0.5 0.3 0.020833\nAtom O1 O2- 0.5 0.5 0.0 0.5 0.0625\n";
    write_file("keep.cfl", Cell_Group + atoms);
    ASSERT_EQ(run_valsum({"keep"}), 0);
    ASSERT_NE(read_file("keep.bvs").find(" => Normal End of: PROGRAM VALSUM "), std::string::npos);
    write_file("keep.cfl", Cell_Group + atoms + "Atom Tl1 Tl2+ 0.0 0.0 0.0 0.5 0.02\n");
    EXPECT_EQ(run_valsum({"keep"}), 1);
    const std::string listing = read_file("keep.bvs");
    EXPECT_EQ(listing.find(" => Normal End of: PROGRAM VALSUM "), std::string::npos) << listing;
    EXPECT_NE(listing.find("Tl1"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" => PROGRAM VALSUM finished in error!"), std::string::npos) << listing;
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_NE(e.path().filename().string().rfind(".keep", 0), 0u) << e.path();
}
