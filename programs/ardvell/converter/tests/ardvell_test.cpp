// Ardvell end to end: the built program on real CIF and SHELX files in a folder of its
// own, the control file it writes read by the engine and calculated by korvcon, and its
// messages for bad command lines and list files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path source_root = fs::path(SOURCE_ROOT);
const fs::path dipyridyl_cif = source_root / "library" / "structure_factors" / "tests" / "data" / "S2dipyridyl.cif";
const fs::path dipyridyl_res = source_root / "library" / "structure_factors" / "tests" / "data" / "S2dipyridyl.res";

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
}

class Ardvell : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void put(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    void copy(const fs::path& from, const std::string& name = "") const {
        fs::copy_file(from, dir_ / (name.empty() ? from.filename().string() : name), fs::copy_options::overwrite_existing);
    }
    std::string file(const std::string& name) const { return contents(dir_ / name); }
    // Runs a program in the folder, an empty line on its keyboard; the screen in screen_.
    int run(const std::string& program, const std::vector<std::string>& arguments) {
        std::string command = "cd '" + dir_.string() + "' && KORVANE='" + dir_.string() + "' '" + program + "'";
        for (const auto& a : arguments) command += " '" + a + "'";
        command += " < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = file("screen.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int ardvell(const std::vector<std::string>& arguments) { return run(ARDVELL_PATH, arguments); }
    // korvcon on code.pcr as a pattern calculation (Job 2: no observed data needed).
    int calculate(const std::string& code) {
        std::string text = file(code + ".pcr");
        const std::string flags = "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n   0";
        const auto at = text.find(flags);
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return -1;
        text.replace(at + flags.size() - 1, 1, "2");
        put("calc_" + code + ".pcr", text);
        return run(KORVCON_PATH, {"calc_" + code});
    }
    fs::path dir_;
    std::string screen_;
};

TEST_F(Ardvell, RealStructuresBecomeControlFilesThatKorvconCalculates) {
    struct Case {
        fs::path file;
        std::string source;  // the command-line source
        int atoms;
    };
    const fs::path data = fs::path(TEST_DATA_DIR);
    const Case cases[] = {{dipyridyl_cif, "S2dipyridyl.cif", 44},
                          {dipyridyl_res, "dipyridyl_shelx.buf", 44},
                          {data / "aniso_B.cif", "aniso_B.cif", 0},
                          {data / "ion_types.cif", "ion_types.cif", 0},
                          {data / "zero_occupancy.cif", "zero_occupancy.cif", 0},
                          {data / "merge_tolerance.cif", "merge_tolerance.cif", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        copy(c.file);
        if (c.source.find(".buf") != std::string::npos) put(c.source, c.file.filename().string() + "\n");
        ASSERT_EQ(ardvell({c.source}), 0) << screen_;
        EXPECT_EQ(screen_.find("ERROR"), std::string::npos) << screen_;
        const std::string code = c.source.substr(0, c.source.find('.'));
        const auto pcr = lines_of(file(code + ".pcr"));
        ASSERT_GE(pcr.size(), 40u);
        EXPECT_EQ(pcr[0], "COMM  Phases extracted from file: " + (c.source.find(".buf") != std::string::npos ? c.source : code));
        EXPECT_EQ(pcr[2], "! Files => DAT-file: " + code + ".dat,  PCR-file: " + code + ".pcr");
        if (c.atoms > 0) {
            int atom_lines = 0;
            for (const auto& l : pcr)
                if (l.size() > 40 && (l.rfind("N", 0) == 0 || l.rfind("C", 0) == 0 || l.rfind("H", 0) == 0 || l.rfind("S", 0) == 0) &&
                    l.find("  0   0   ") != std::string::npos)
                    ++atom_lines;
            EXPECT_EQ(atom_lines, c.atoms);
        }
        ASSERT_EQ(calculate(code), 0) << screen_;
        EXPECT_NE(screen_.find("Normal end"), std::string::npos) << screen_;
    }
}

// The dipyridyl atoms as written equal gemmi's reading of the CIF: positions, Biso of
// the hydrogens, the betas of the anisotropic atoms from their U_ij; and the cell.
TEST_F(Ardvell, DipyridylAtomsAreThoseOfAnIndependentReading) {
    copy(dipyridyl_cif);
    ASSERT_EQ(ardvell({"S2dipyridyl.cif"}), 0) << screen_;
    const auto pcr = lines_of(file("S2dipyridyl.pcr"));
    int checked = 0;
    for (const std::string& want : lines_of(contents(fs::path(TEST_DATA_DIR) / "dipyridyl_gemmi.txt"))) {
        std::stringstream w(want);
        std::string label, kind;
        if (want.rfind("# cell", 0) == 0) {
            std::stringstream cw(want.substr(6));
            std::vector<double> cell(6);
            for (double& x : cell) cw >> x;
            for (std::size_t k = 0; k + 1 < pcr.size(); ++k)
                if (pcr[k].find("#Cell Info") != std::string::npos) {
                    std::stringstream g(pcr[k + 1]);
                    for (double x : cell) {
                        double y = 0.0;
                        g >> y;
                        EXPECT_NEAR(y, x, 1e-4);
                    }
                }
            continue;
        }
        if (want.empty() || want[0] == '#') continue;
        double x = 0, y = 0, z = 0;
        w >> label >> x >> y >> z >> kind;
        SCOPED_TRACE(label);
        std::size_t k = 0;
        while (k < pcr.size() && pcr[k].rfind(label + " ", 0) != 0) ++k;
        ASSERT_LT(k, pcr.size());
        std::stringstream g(pcr[k].substr(6));
        std::string typ;
        double gx = 0, gy = 0, gz = 0, biso = 0, occ = 0;
        g >> typ >> gx >> gy >> gz >> biso >> occ;
        EXPECT_NEAR(gx, x, 1e-5);
        EXPECT_NEAR(gy, y, 1e-5);
        EXPECT_NEAR(gz, z, 1e-5);
        if (kind == "iso") {
            double b = 0;
            w >> b;
            EXPECT_NEAR(biso, b, 1e-4);
        } else {
            EXPECT_EQ(biso, 0.0);
            std::stringstream betas(pcr[k + 2]);
            for (int i = 0; i < 6; ++i) {
                double want_beta = 0, got = 0;
                w >> want_beta;
                betas >> got;
                EXPECT_NEAR(got, want_beta, 6e-6) << "beta " << i + 1;
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 44);
}

TEST_F(Ardvell, BadCommandLinesEndAtTheFinishPromptWithStatus1) {
    const std::string usage = " => The program should be invoked with the name of a CIF file or a buffer file!\n";
    const std::string prompt = "\n => Press <enter> to finish \n";
    EXPECT_EQ(ardvell({}), 1);
    EXPECT_EQ(screen_, usage + prompt);
    EXPECT_EQ(ardvell({"quartz.txt"}), 1);
    EXPECT_EQ(screen_, usage + prompt);
    copy(dipyridyl_cif);
    EXPECT_EQ(ardvell({"S2dipyridyl.cif", "x"}), 1);
    EXPECT_EQ(screen_, " => Bad number for the IRF file !\n" + prompt);
    EXPECT_FALSE(fs::exists(dir_ / "S2dipyridyl.pcr"));
    // A control file that cannot be created (a folder of that name) ends the run before
    // any phase is loaded.
    fs::create_directories(dir_ / "S2dipyridyl.pcr");
    EXPECT_EQ(ardvell({"S2dipyridyl.cif"}), 1);
    EXPECT_NE(screen_.find("S2dipyridyl.pcr"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("ERROR"), std::string::npos) << screen_;
    EXPECT_TRUE(fs::is_directory(dir_ / "S2dipyridyl.pcr"));
}

TEST_F(Ardvell, ListFilesGiveOnePhaseALineUpToSixteen) {
    copy(dipyridyl_res, "d.res");
    std::string list;
    for (int k = 0; k < 20; ++k) list += "d.res\n";
    put("many.buf", list);
    ASSERT_EQ(ardvell({"many.buf"}), 0) << screen_;
    EXPECT_NE(screen_.find(" => Phase # 16  file: d.res\n => TOTAL number of phases:  16\n"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("Phase # 17"), std::string::npos);
    // 16 phases of 44 atoms: 704 atoms in all, every phase block written.
    EXPECT_NE(file("many.pcr").find("!  Data for PHASE number:  16"), std::string::npos);

    // A file of an unknown extension is a phase without atoms: both phases count.
    put("unknown.buf", "d.res\nphase.xyz\n");
    ASSERT_EQ(ardvell({"unknown.buf"}), 0) << screen_;
    EXPECT_EQ(screen_.find("ERROR"), std::string::npos) << screen_;
    EXPECT_NE(file("unknown.pcr").find("Opt Aut\n   0   7   2  -5"), std::string::npos) << file("unknown.pcr");
    // A blank line is a phase that cannot be loaded: it says so, keeps its slot at the
    // starting values and the control file is written with the phases after it; the run
    // ends with status 1.
    put("mixed.pbuf.buf", "d.res\n\nd.res\n");
    fs::remove(dir_ / "mixed.pbuf.pcr");
    ASSERT_EQ(ardvell({"mixed.pbuf.buf"}), 1) << screen_;
    EXPECT_NE(screen_.find(" => TOTAL number of phases:   3\n => ERROR: Impossible to detect the type of atoms data\n"),
              std::string::npos)
        << screen_;
    EXPECT_EQ(screen_.find("ERROR", screen_.find("ERROR") + 1), std::string::npos) << screen_;
    const std::string pcr = file("mixed.pbuf.pcr");
    EXPECT_NE(pcr.find("Opt Aut\n   0   7   3  -5"), std::string::npos) << pcr;
    const std::string nat = "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
    std::vector<std::string> counts;
    for (auto at = pcr.find(nat); at != std::string::npos; at = pcr.find(nat, at + 1))
        counts.push_back(pcr.substr(at + nat.size(), 4));
    EXPECT_EQ(counts, (std::vector<std::string>{"  44", "   0", "  44"})) << pcr;
    EXPECT_NE(pcr.find("!  Data for PHASE number:   3"), std::string::npos);
    // No phase at all loads: each says so, and the control file is written all the same,
    // its two phase slots at their starting values.
    put("mixed.pbuf.buf", "\nnothere.cif\n");
    ASSERT_EQ(ardvell({"mixed.pbuf.buf"}), 1) << screen_;
    EXPECT_NE(screen_.find(" => TOTAL number of phases:   2\n => ERROR: "), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("No control file"), std::string::npos) << screen_;
    const std::string none = file("mixed.pbuf.pcr");
    EXPECT_NE(none, pcr);
    EXPECT_NE(none.find("COMM  Phases extracted from file: mixed.pbuf.buf"), std::string::npos) << none;
    EXPECT_NE(none.find("Opt Aut\n   0   7   2  -5"), std::string::npos) << none;
    counts.clear();
    for (auto at = none.find(nat); at != std::string::npos; at = none.find(nat, at + 1))
        counts.push_back(none.substr(at + nat.size(), 4));
    EXPECT_EQ(counts, (std::vector<std::string>{"   0", "   0"})) << none;
    EXPECT_NE(none.find("!  Data for PHASE number:   2"), std::string::npos) << none;
}

// A CIF named by a path longer than 256 characters (and with blanks) is read, and its
// control file written beside it.
TEST_F(Ardvell, ALongPathWithBlanksNamesTheFileWhole) {
    std::string folder;
    for (int k = 0; k < 6; ++k) folder += (k ? "/" : "") + std::string("a folder ") + std::string(40, 'x');
    ASSERT_GT(folder.size(), 256u);
    fs::create_directories(dir_ / folder);
    copy(dipyridyl_cif, folder + "/S2 dipyridyl.cif");
    ASSERT_EQ(ardvell({folder + "/S2 dipyridyl.cif"}), 0) << screen_;
    EXPECT_NE(file(folder + "/S2 dipyridyl.pcr").find("!  Data for PHASE number:   1"), std::string::npos) << screen_;
}

TEST_F(Ardvell, AResolutionFileSetsResAndClearsTheBuiltInWidths) {
    copy(dipyridyl_cif);
    ASSERT_EQ(ardvell({"S2dipyridyl.cif", "3", "inst.irf"}), 0) << screen_;
    const std::string pcr = file("S2dipyridyl.pcr");
    EXPECT_NE(pcr.find("!  Resolution file for Pattern#   1\ninst.irf\n"), std::string::npos) << pcr;
    EXPECT_NE(pcr.find("   0.000000   0.000000   0.000000   0.000000"), std::string::npos);
    ASSERT_EQ(ardvell({"S2dipyridyl.cif", "0"}), 0) << screen_;
    EXPECT_NE(file("S2dipyridyl.pcr").find("   0.004133  -0.007618   0.006255   0.018961"), std::string::npos);
}

}  // namespace
