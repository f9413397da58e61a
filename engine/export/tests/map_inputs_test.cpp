// The SHELX instruction file and the density-map template of a refined garnet run,
// written by the built korvcon program: fixed records as the programs read them, and
// the cell contents that the unit counts and occupancies must give (Y3(Fe,Al)5O12, Z = 8).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

std::vector<std::string> lines_of(const fs::path& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// Runs korvcon on a garnet control file in a folder of its own; the folder.
fs::path run(const std::string& pcr, const std::string& folder) {
    const fs::path dir = fs::current_path() / folder;
    fs::create_directories(dir);
    fs::copy_file(fs::path(TEST_DATA_DIR) / pcr, dir / "garnet.pcr", fs::copy_options::overwrite_existing);
    fs::copy_file(examples / "garnet.raw", dir / "garnet.raw", fs::copy_options::overwrite_existing);
    fs::copy_file(examples / "korvane.dim", dir / "korvane.dim", fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                "' garnet garnet.raw > run.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return dir;
}

TEST(Shelx_Ins, GarnetInstructionFile) {
    const auto lines = lines_of(run("garnet_ins.pcr", "shelx") / "garnet.ins");
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "TITL Garnet Y3(Fe,Al)5O12, D1A neutrons 1.909 A");
    EXPECT_EQ(lines[1].substr(0, 23), "CELL   1.9090   12.1840");
    EXPECT_EQ(lines[2], "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000");
    EXPECT_EQ(lines[3], "LATT   2");  // I lattice, centrosymmetric
    // Ia-3d: 48 operators, half of them held with the inversion; identity not written.
    std::size_t k = 4;
    while (k < lines.size() && lines[k].rfind("SYMM ", 0) == 0) {
        EXPECT_EQ(lines[k].size(), 55u);  // the 50-character operator text as stored
        ++k;
    }
    EXPECT_EQ(k - 4, 23u);
    ASSERT_LT(k + 9, lines.size());
    EXPECT_EQ(words(lines[k]), (std::vector<std::string>{"SFAC", "Y", "FE", "AL", "O"}));
    const auto unit = words(lines[k + 1]);
    ASSERT_EQ(unit.size(), 5u);
    EXPECT_EQ(unit[1], "24");  // Y
    const int fe = std::stoi(unit[2]), al = std::stoi(unit[3]);
    EXPECT_GE(fe + al, 39);  // 40 on the two iron sites, each count truncated
    EXPECT_LE(fe + al, 40);
    EXPECT_EQ(unit[4], "96");  // O
    const std::vector<std::string> fixed{"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                                         "GRID -2  -2  -2   2   2   2", "FVAR  1.0"};
    for (std::size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(lines[k + 2 + i], fixed[i]);
    // Atoms: label, SFAC number, x y z, sof fixed at 10 + occupancy times site fraction.
    const auto y = words(lines[k + 8]);
    ASSERT_EQ(y.size(), 7u);
    EXPECT_EQ(y[0], "Y");
    EXPECT_EQ(y[1], "1");
    EXPECT_EQ(y[2], "0.12500");
    EXPECT_EQ(y[5], "10.25000");  // 24c of 96: SHELX counts the site fraction
    // The six atoms, then the reflection file as the last instruction: SHELX reads no atom
    // after HKLF.
    for (std::size_t i = k + 8; i < k + 14; ++i) EXPECT_EQ(words(lines[i]).size(), 7u) << lines[i];
    ASSERT_EQ(lines.size(), k + 8 + 6 + 2);
    EXPECT_EQ(lines[lines.size() - 2], "HKLF 3");
    EXPECT_EQ(lines.back(), "END  ");
    for (const auto& l : lines) EXPECT_LE(l.size(), 80u) << l;
}

TEST(Density_Map_Template, GarnetDifferenceSynthesis) {
    const auto lines = lines_of(run("garnet_inp.pcr", "densmap") / "garnet.inp");
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[0], "  ! Template file to be used with the program DENSMAP");
    EXPECT_EQ(lines[1], "  ! Title of the job");
    EXPECT_EQ(lines[2], "Titl  Garnet Y3(Fe,Al)5O12, D1A neutrons 1.909 A");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "  ! Cell parameters");
    EXPECT_EQ(lines[5].substr(0, 16), "Cell     12.1840");
    EXPECT_EQ(lines[7], "  ! Atoms in the asymmetric unit ");
    // Y on 24c counts as fully occupied; the shared 16a site splits between Fe2 and Al3.
    EXPECT_EQ(lines[8], "Atom  Y        0.12500   0.00000   0.25000   1.00000");
    const auto fe = words(lines[9]), al = words(lines[10]);
    EXPECT_NEAR(std::stof(fe[5]) + std::stof(al[5]), 1.0f, 1e-4f);
    const std::vector<std::string> tail{"",
                                        "  ! Space group symbol",
                                        "Spgr I a -3 d            ",
                                        "",
                                        "  ! Type of Fourier synthesis ",
                                        "Fourier Diff ",
                                        "",
                                        "  ! Name of the Fourier-reflection file",
                                        "File  fou garnet.fou",
                                        "",
                                        "  ! Format of the Fourier-reflection file",
                                        "  ! List distances",
                                        "List   dist  0.6  2.6",
                                        "",
                                        "  ! Standard output binary file",
                                        "File   bin",
                                        "",
                                        "  ! Peak search ",
                                        "Scan   6",
                                        "",
                                        "  ! End of file",
                                        "End "};
    ASSERT_EQ(lines.size(), 14u + tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(lines[14 + i], tail[i]) << i;
}

// Fluoroapatite with Ca1 on 4f given rounded (0.33333, 0.66667, z): the site counts 4
// images, as in the listing of the run, and every site of the structure is full.
TEST(Density_Map_Template, RoundedSpecialPositionCountsItsOwnImagesOnce) {
    const fs::path dir = fs::current_path() / "densmap_fap";
    fs::create_directories(dir);
    std::ifstream in(examples / "fap.pcr");
    std::stringstream text;
    text << in.rdbuf();
    std::string pcr = text.str();
    const std::string flags = "   0   0   1   0   1   0   0   0   0   3  12   0   0   0   0   0   0";
    const std::string cycles = " 30  0.10  1.00";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    ASSERT_NE(pcr.find(cycles), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   0   0   0   3  12   0   0   0   3   0   0");
    pcr.replace(pcr.find(cycles), cycles.size(), "  1  0.10  1.00");
    std::ofstream(dir / "fap.pcr") << pcr;
    fs::copy_file(examples / "FAP.XRA", dir / "FAP.XRA", fs::copy_options::overwrite_existing);
    fs::copy_file(examples / "korvane.dim", dir / "korvane.dim", fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                "' fap FAP.XRA > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto lines = lines_of(dir / "fap.inp");
    std::vector<std::vector<std::string>> atoms;
    for (const std::string& l : lines)
        if (l.rfind("Atom  ", 0) == 0) atoms.push_back(words(l));
    ASSERT_EQ(atoms.size(), 7u);
    EXPECT_EQ(atoms[0][1], "Ca1");
    EXPECT_EQ(atoms[0][5], "1.00000");
    for (const auto& a : atoms) EXPECT_NEAR(std::stof(a[5]), 1.0f, 5e-5f) << a[1];
}

TEST(Superflip_Input, GarnetChargeFlippingAndMapAnalysis) {
    const fs::path dir = run("garnet_spf.pcr", "superflip");
    const auto spf = lines_of(dir / "garnet.spf");
    ASSERT_GE(spf.size(), 40u);
    EXPECT_EQ(spf[0], "# Superflip input file from Korvane");
    EXPECT_EQ(spf[2], "title Garnet Y3(Fe,Al)5O12, D1A neutrons 1.909 A");
    EXPECT_EQ(spf[15].substr(0, 15), "cell    12.1840");
    EXPECT_EQ(spf[17], "# Space group  I a -3 d");
    EXPECT_EQ(spf[19], "symmetry");
    std::string identity = "x  y  z";
    identity.resize(48, ' ');
    EXPECT_EQ(spf[20], identity);
    ASSERT_EQ(spf[20 + 96], "endsymmetry");  // all 96 operators of the general position
    std::size_t c = 0;
    while (c < spf.size() && spf[c].rfind("composition", 0) != 0) ++c;
    ASSERT_LT(c, spf.size());
    const auto w = words(spf[c]);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[1], "Y24");
    EXPECT_EQ(w[2].substr(0, 2), "Fe");
    EXPECT_EQ(w[3].substr(0, 2), "Al");
    EXPECT_EQ(w[4], "O96");
    EXPECT_EQ(spf[spf.size() - 2], "fbegin  garnet.fou");
    EXPECT_EQ(spf.back(), "endf");

    const auto edma = lines_of(dir / "edma.input");
    ASSERT_GE(edma.size(), 10u);
    EXPECT_EQ(edma[0], "# EDMA input file from Korvane");
    EXPECT_EQ(edma[5], "inputfile superflip.xplor");
    EXPECT_EQ(edma[9], spf[c]);  // the same composition line
    EXPECT_EQ(edma.back(), "endsymmetry");
    EXPECT_EQ(edma.size(), 19u + 96u + 1u);
}

}  // namespace
