// The built Diffrasim on real structures against pymatgen stick patterns, the fixed
// lines of its pattern file and listing, its job file and bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diffrasim/diffrasim_job.h"
#include "diffrasim/diffrasim_pattern.h"
#include "reflections/reflection_records.h"
#include "runtime/system.h"

namespace fs = std::filesystem;

namespace {

int run_diffrasim(const std::vector<std::string>& args, const std::string& screen = "screen.txt") {
    // The screen goes to a file through a small shell-free redirection: the program
    // is started by a wrapper that the test writes.
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" > " + screen + " 2>&1 < /dev/null", DIFFRASIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return rt::run_program(argv);
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> read_lines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(name);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

void copy_fixture(const std::string& name) {
    fs::copy_file(std::string(TEST_DATA_DIR) + "/" + name, name, fs::copy_options::overwrite_existing);
}

struct Pattern {
    float first = 0, step = 0, last = 0;
    std::vector<double> y;
};

Pattern read_pattern(const std::string& name) {
    Pattern p;
    std::ifstream in(name);
    std::string title;
    std::getline(in, title);
    in >> p.first >> p.step >> p.last;
    double v;
    while (in >> v) p.y.push_back(v);
    return p;
}

struct Stick {
    double tth, rel;
};

std::vector<Stick> read_sticks(const std::string& name) {
    std::vector<Stick> s;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        Stick st{};
        is >> st.tth >> st.rel;
        s.push_back(st);
    }
    return s;
}

// Integrates the calculated pattern (background removed) over +-window around every
// isolated stick and compares areas relative to the strongest stick, and centroids.
void compare_with_sticks(const Pattern& p, double background, const std::vector<Stick>& sticks, double window,
                         double strong) {
    std::vector<double> area(sticks.size()), centre(sticks.size());
    double top = 0;
    for (std::size_t s = 0; s < sticks.size(); ++s) {
        const int i0 = static_cast<int>((sticks[s].tth - window - p.first) / p.step);
        const int i1 = static_cast<int>((sticks[s].tth + window - p.first) / p.step) + 1;
        double sum = 0, moment = 0;
        for (int i = std::max(i0, 0); i <= i1 && i < static_cast<int>(p.y.size()); ++i) {
            sum += p.y[i] - background;
            moment += (p.y[i] - background) * (p.first + i * static_cast<double>(p.step));
        }
        area[s] = sum;
        centre[s] = sum > 0 ? moment / sum : 0;
        if (sticks[s].rel == 100.0) top = sum;
    }
    ASSERT_GT(top, 0.0);
    int checked = 0;
    for (std::size_t s = 0; s < sticks.size(); ++s) {
        if (sticks[s].rel < strong) continue;
        const double rel = 100.0 * area[s] / top;
        EXPECT_NEAR(rel / sticks[s].rel, 1.0, 0.01) << "peak at " << sticks[s].tth;
        EXPECT_NEAR(centre[s], sticks[s].tth, 0.002) << "peak at " << sticks[s].tth;
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

}  // namespace

TEST(DiffrasimRun, XrayPatternOfCaF2AgreesWithPymatgenSticks) {
    copy_fixture("caf2_xray.cfl");
    ASSERT_EQ(run_diffrasim({"caf2_xray.cfl"}), 0) << read_file("screen.txt");
    const Pattern p = read_pattern("caf2_xray.dat");
    ASSERT_EQ(p.y.size(), 28001u);
    // Anomalous dispersion, which the oracle leaves out, moves weaker peaks by about 1 %.
    compare_with_sticks(p, 10.0, read_sticks("caf2_xray_sticks.txt"), 0.1, 20.0);
}

TEST(DiffrasimRun, NeutronPatternOfLaMnO3AgreesWithPymatgenSticks) {
    copy_fixture("lamno3_neutron.cfl");
    ASSERT_EQ(run_diffrasim({"lamno3_neutron"}), 0) << read_file("screen.txt");
    // No POWFILE: the pattern is named from the job.
    const Pattern p = read_pattern("lamno3_neutron_diffrasim.dat");
    ASSERT_EQ(p.y.size(), 160001u);
    compare_with_sticks(p, 5.0, read_sticks("lamno3_neutron_sticks.txt"), 0.02, 10.0);
    const std::string listing = read_file("lamno3_neutron.powder");
    EXPECT_NE(listing.find("\n => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN\n"), std::string::npos);
    EXPECT_NE(listing.find("\n => Lambda:    1.54030\n"), std::string::npos);
    EXPECT_NE(listing.find("\n => Background level:    5.00000 counts\n"), std::string::npos);
    EXPECT_EQ(listing.substr(0, 400).find("\n\n              ------ PROGRAM: POWDER PATTERN CALCULATION  ------\n"
                                          "                     ---- Version 0.1 April-2009----\n"
                                          "    ***********************************************************************\n"
                                          "    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *\n"
                                          "    ***********************************************************************\n\n\n"),
              0u);
    // REFLIST: the structure factors are listed.
    EXPECT_NE(listing.find("F-Real"), std::string::npos);
}

TEST(DiffrasimRun, PatternFileLayoutAndFlatBackground) {
    // 10..20 by 0.05: 201 points, 26 lines of eight values. The first reflection of the flat
    // job (d = 1 A) lies beyond the sin(theta)/lambda limit of the job, so every value is
    // the background.
    write_file("flat.cfl",
               "TITLE  Flat\nCELL 1.0 1.0 1.0 90 90 90\nSPGR P m -3 m\nLAMBDA 0.5\nUVWX   0 0 0.0001 0\nPATTERN 1.0 0.05 3.0\n"
               "BACKGD 20.0\nATOM Fe Fe 0 0 0 0.5 1.0\n");
    ASSERT_EQ(run_diffrasim({"flat.cfl"}), 0) << read_file("screen.txt");
    auto lines = read_lines("flat_diffrasim.dat");
    ASSERT_EQ(lines.size(), 2u + 6u);  // 41 points: five full lines and one
    EXPECT_EQ(lines[0], "!Flat  => lambda,Ls,Gs:  0.5000 4900.0 4900.0");
    EXPECT_EQ(lines[1], "    1.0000    0.0500    3.0000");
    EXPECT_EQ(lines[7], "         20.0000");
    std::string full;
    for (int i = 0; i < 8; ++i) full += "         20.0000";
    for (std::size_t i = 2; i < 7; ++i) EXPECT_EQ(lines[i], full);
    write_file("range.cfl", "TITLE  Range\nCELL 3.0 3.0 3.0 90 90 90\nSPGR P m -3 m\nPATTERN 10.0 0.05 20.0\n"
                            "ATOM Fe Fe 0 0 0 0.5 1.0\n");
    ASSERT_EQ(run_diffrasim({"range.cfl"}), 0);
    lines = read_lines("range_diffrasim.dat");
    ASSERT_EQ(lines.size(), 2u + 26u);
    EXPECT_EQ(lines.back().size(), 16u);
}

// The sizes of the pattern's title (F7.1) and of the listing (F10.2): a size too large for
// its field fills it with asterisks, a size that fits keeps the fixed form.
TEST(DiffrasimRun, SizesInTheirFixedFieldsOfTheTitleAndTheListing) {
    struct Case {
        const char* sizes;
        const char* title_end;
        const char* listing_line;
    };
    for (const Case& c : {Case{"1.0e9 1.0e9", " => lambda,Ls,Gs:  0.5000**************",
                               " => Lorentzian and Gaussian sizes: ********************"},
                          Case{"1500.0 1.0e9", " => lambda,Ls,Gs:  0.5000 1500.0*******",
                               " => Lorentzian and Gaussian sizes:    1500.00**********"},
                          Case{"99999.9 100000.0", " => lambda,Ls,Gs:  0.500099999.9*******",
                               " => Lorentzian and Gaussian sizes:   99999.90 100000.00"},
                          Case{"2500.0 250.5", " => lambda,Ls,Gs:  0.5000 2500.0  250.5",
                               " => Lorentzian and Gaussian sizes:    2500.00    250.50"}}) {
        write_file("sizes.cfl", std::string("TITLE  Sizes\nCELL 3.0 3.0 3.0 90 90 90\nSPGR P m -3 m\nLAMBDA 0.5\n"
                                            "PATTERN 10.0 0.05 20.0\nSIZE_LG ") +
                                    c.sizes + "\nATOM Fe Fe 0 0 0 0.5 1.0\n");
        ASSERT_EQ(run_diffrasim({"sizes.cfl"}), 0) << read_file("screen.txt");
        const auto lines = read_lines("sizes_diffrasim.dat");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string("!Sizes ") + c.title_end) << c.sizes;
        const std::string listing = read_file("sizes.powder");
        EXPECT_NE(listing.find(std::string("\n") + c.listing_line + "\n"), std::string::npos) << c.sizes << "\n" << listing;
    }
}

TEST(DiffrasimRun, KeywordsOfTheJobFile) {
    struct Case {
        std::string line;
        std::string listing_line;
    } cases[] = {
        {"LAMBDA abc", " => Lambda:    1.56000"},
        {"LAMBDA 2.5", " => Lambda:    2.50000"},
        {"UVWX 1 2 3", " => Resolution parameters UVWX:    0.02000  -0.02000   0.12000   0.00150"},
        {"UVWX   0.1 0.2 0.3 0.4", " => Resolution parameters UVWX:    0.10000   0.20000   0.30000   0.40000"},
        // Keywords shorter than seven characters need blanks up to column 7.
        {"UVWX 0.1 0.2 0.3 0.4", " => Resolution parameters UVWX:    0.02000  -0.02000   0.12000   0.00150"},
        {"JOBTYPE xrays", " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN "},
        {"JOBTYPE Q", " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN "},
        {"JOBTYPE neutron", " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"},
        {"PATTERN 5 x 9", " => 2Theta range and step:    1.00000   0.05000 140.00000"},
        {"PATTERN 5 0.1 9", " => 2Theta range and step:    5.00000   0.10000   9.00000"},
        {"PATTERN 1 0.1 175", " => Maximum sin(Theta)/Lambda (for generating reflections):    0.64103"},
        {"SIZE_LG 100 200", " => Lorentzian and Gaussian sizes:     100.00    200.00"},
        {"BACKGD five", " => Background level:   20.00000 counts"},
        // A number beyond the range of a real does not read: the default, as for letters.
        {"LAMBDA 1e39", " => Lambda:    1.56000"},
        {"UVWX   0.1 1e39 0.3 0.4", " => Resolution parameters UVWX:    0.02000  -0.02000   0.12000   0.00150"},
        {"PATTERN 5 0.1 6e40", " => 2Theta range and step:    1.00000   0.05000 140.00000"},
        {"SIZE_LG 1.0e39 200", " => Lorentzian and Gaussian sizes:    4900.00   4900.00"},
        {"BACKGD -1d40", " => Background level:   20.00000 counts"},
        // Values that read are taken as written, however far from an instrument's.
        {"PATTERN 10 0.01 1000", " => 2Theta range and step:   10.00000   0.010001000.00000"},
        {"UVWX   0 0 1e3 0", " => Resolution parameters UVWX:    0.00000   0.000001000.00000   0.00000"},
        {"BACKGD 2e9", " => Background level: ********** counts"},
    };
    for (const auto& c : cases) {
        write_file("kw.cfl", "CELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\n" + c.line + "\nATOM Fe Fe 0 0 0 0.5 1.0\n");
        ASSERT_EQ(run_diffrasim({"kw.cfl"}), 0) << c.line << read_file("screen.txt");
        const std::string listing = read_file("kw.powder");
        EXPECT_NE(listing.find("\n" + c.listing_line + "\n"), std::string::npos) << c.line;
    }
    // A keyword after the first ATOM line is ignored; TITLE needs two blanks.
    write_file("late.cfl", "TITLE Silicon\nCELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\nATOM Fe Fe 0 0 0 0.5 1.0\n"
                           "LAMBDA 2.0\n");
    ASSERT_EQ(run_diffrasim({"late.cfl"}), 0);
    EXPECT_NE(read_file("late.powder").find("\n => Lambda:    1.56000\n"), std::string::npos);
    EXPECT_EQ(read_lines("late_diffrasim.dat").at(0).rfind("!Default Powder Pattern (neutrons) ", 0), 0u);
}

// A pattern file named by POWFILE with more than 80 characters is written under its whole name.
TEST(DiffrasimRun, LongPatternFileNameIsTakenWhole) {
    const std::string name = "iron_in_the_simple_cubic_cell_calculated_pattern_for_the_neutron_beam_at_1p56A.dat";
    ASSERT_GT(name.size(), 80u);
    fs::remove(name);
    write_file("pow.cfl", "CELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\nPOWFILE " + name + "\nATOM Fe Fe 0 0 0 0.5 1.0\n");
    ASSERT_EQ(run_diffrasim({"pow.cfl"}), 0) << read_file("screen.txt");
    EXPECT_NE(read_file("screen.txt").find(" => Calculated pattern in file: " + name + "\n"), std::string::npos)
        << read_file("screen.txt");
    EXPECT_EQ(read_lines(name).size(), 2u + (2781u + 7u) / 8u);
}

TEST(DiffrasimRun, BadInputGivesTheMessagesAndNoFiles) {
    struct Case {
        std::string arg, file, text, message;
    } cases[] = {
        {"nothing", "", "", "Extention file unknown!"},
        {"job.txt", "job.txt", "CELL 4 4 4 90 90 90\n", "Extention file unknown!"},
        {"empty.cfl", "empty.cfl", "", "contains nothing"},
        {"nocell.cfl", "nocell.cfl", "SPGR P m -3 m\nATOM Fe Fe 0 0 0 0.5 1.0\n", " => Message Error: "},
        {"badcell.cfl", "badcell.cfl", "CELL a b c 90 90 90\nSPGR P m -3 m\nATOM Fe Fe 0 0 0 0.5 1.0\n",
         " => Message Error: "},
    };
    for (const auto& c : cases) {
        if (!c.file.empty()) write_file(c.file, c.text);
        // Outputs of the same name left by other runs in the folder.
        const std::string base = c.arg.substr(0, c.arg.find('.'));
        fs::remove(base + ".powder");
        fs::remove(base + "_diffrasim.dat");
        EXPECT_EQ(run_diffrasim({c.arg}), 1) << c.arg;
        EXPECT_NE(read_file("screen.txt").find(c.message), std::string::npos) << c.arg << read_file("screen.txt");
        EXPECT_FALSE(fs::exists(base + ".powder")) << c.arg;
        EXPECT_FALSE(fs::exists(base + "_diffrasim.dat")) << c.arg;
    }
    // Values that give no pattern.
    for (const std::string line : {"PATTERN 1 0 2", "PATTERN 20 0.1 10", "LAMBDA 0", "LAMBDA -1", "SIZE_LG 0 10",
                                   "UVWX   0 -1 -1 0"}) {
        write_file("range.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\n" + line + "\nATOM Fe Fe 0 0 0 0.5 1.0\n");
        fs::remove("range.powder");
        EXPECT_EQ(run_diffrasim({"range.cfl"}), 1) << line;
        EXPECT_NE(read_file("screen.txt").find(" => Message Error: "), std::string::npos) << line << read_file("screen.txt");
        EXPECT_FALSE(fs::exists("range.powder")) << line;
    }
    // An element without neutron scattering data: the structure-factor message.
    write_file("xx.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\nATOM Q1 Qq 0 0 0 0.5 1.0\n");
    EXPECT_EQ(run_diffrasim({"xx.cfl"}), 1);
    EXPECT_NE(read_file("screen.txt").find(" => Message Error: "), std::string::npos) << read_file("screen.txt");
    EXPECT_FALSE(fs::exists("xx.powder"));
}

// The reader's message stands alone, as the reader gave it.
TEST(DiffrasimRun, JobFileMessagesAreTheReadersOwn) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"TITLE x\nSPGR P m -3 m\n", " => Message Error:  Bad Cell Parameters..."},
        {"CELL 4 0 4 90 90 90\nSPGR P m -3 m\n", " => Message Error:  Bad Cell Parameters..."},
        {"TITLE x\nCELL 4 4 4 90 90 90\nSPGR Q 9/z\nATOM Fe Fe 0 0 0 0.5 1.0\n",
         " => Message Error:  Problems reading the Space Group symbol/number: Q 9/z"},
    };
    for (const auto& c : cases) {
        write_file("cut.cfl", c.text);
        EXPECT_EQ(run_diffrasim({"cut.cfl"}), 1) << c.text;
        EXPECT_NE(read_file("screen.txt").find(c.message + "\n"), std::string::npos) << c.text << read_file("screen.txt");
    }
}

// A CIF job whose cell value does not read, is not finite, or is no length or angle of a
// crystal stops with the value, its item and its line, and writes no pattern.
TEST(DiffrasimRun, DamagedCifCellValueStopsTheJobAtItsLine) {
    const char* items[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    struct Case {
        int item;
        const char* value;
    } cases[] = {{0, "nan"}, {1, "x5.46"}, {2, "0"}, {0, "-5.464617"}, {1, "inf"}, {3, "0"},
                 {4, "180"}, {5, "-nan"}, {3, "abc"}, {4, "200.5(2)"}};
    for (const Case& c : cases) {
        std::string text = "data_CaF2\n";
        for (int k = 0; k < 6; ++k)
            text += std::string(items[k]) + " " + (k == c.item ? c.value : k < 3 ? "5.464617" : "90") + "\n";
        text += "_symmetry_space_group_name_H-M 'F m -3 m'\n"
                "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
                "Ca1 Ca 0 0 0 1.0 0.0036\nF2 F 0.25 0.25 0.25 1.0 0.0085\n";
        write_file("caf2.cif", text);
        fs::remove("caf2.powder");
        fs::remove("caf2_diffrasim.dat");
        const std::string line = std::to_string(c.item + 2);
        const std::string message = std::string(" => Message Error:  The value ") + c.value + " of " + items[c.item] +
                                    " (line " + line + ") is no cell " + (c.item < 3 ? "length" : "angle");
        EXPECT_EQ(run_diffrasim({"caf2.cif"}), 1) << c.value;
        const std::string screen = read_file("screen.txt");
        EXPECT_NE(screen.find(message), std::string::npos) << c.value << screen;
        EXPECT_FALSE(fs::exists("caf2.powder")) << c.value;
        EXPECT_FALSE(fs::exists("caf2_diffrasim.dat")) << c.value;
    }
}

TEST(DiffrasimRun, TemplateIsWrittenAndCalculated) {
    ASSERT_EQ(run_diffrasim({"-template"}), 0);
    const auto lines = read_lines("SrTiO3_Template.cfl");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[4], "Lambda      1.56000");
    EXPECT_EQ(lines[5], "UVWX         0.02000       -0.02000        0.12000        0.00150");
    EXPECT_EQ(lines[6], "Pattern         1.00      0.0500      140.00");
    EXPECT_EQ(lines[7], "Backgd       20.000");
    EXPECT_EQ(lines[8], "Size_LG    4900.00   4900.00");
    EXPECT_EQ(lines[9], "POWfile SrTiO3_Template_diffrasim.dat");
    ASSERT_EQ(run_diffrasim({"SrTiO3_Template.cfl"}), 0) << read_file("screen.txt");
    const Pattern p = read_pattern("SrTiO3_Template_diffrasim.dat");
    EXPECT_EQ(p.y.size(), 2781u);
    EXPECT_TRUE(fs::exists("SrTiO3_Template.powder"));
}

TEST(DiffrasimJob, WrittenJobReadsBackTheSameValues) {
    using namespace diffrasim;
    write_file("in.cfl",
               "TITLE  Round trip\nCELL 5.1 5.2 5.3 90 95.5 90\nSPGR P 21/c\nJOBTYPE X\nLAMBDA 1.2345\n"
               "UVWX   0.1 -0.2 0.3 0.004\nPATTERN 2.0 0.02 100.0\nBACKGD 12.5\nSIZE_LG 1000 2000\nREFLIST\n"
               "SUPCEL 2 3 4 Y\nRANDOMB 0.25\nATOM Fe_long_label1 Fe 0.1 0.2 0.3 0.5 1.0\n");
    Set_Default_Job();
    Job.Job_File = "in.cfl";
    Job.Base_Name = "in";
    Read_Job_File();
    ASSERT_EQ(Job.Job_Status, 0);
    Job.Base_Name = "out";
    Job.Atoms.Atoms[0].Label = "Fe_long_label1";
    Write_Job_File();
    const auto lines = read_lines("out.cfl");
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Title  Round trip");
    EXPECT_EQ(lines[1], "Cell     5.1000    5.2000    5.3000     90.00     95.50     90.00");
    EXPECT_EQ(lines[10], "SupCel    2   3   4    Y");
    EXPECT_EQ(lines[11], "RandomB        0.250");
    // The label is cut to eight characters.
    EXPECT_EQ(lines.back().substr(0, 17), "Atom Fe_long_  Fe");
    const Pattern_Job_Type first = Job;
    Set_Default_Job();
    Job.Super_Cell_Wanted = false;
    Job.Reflection_List_Wanted = false;
    Job.Job_File = "out.cfl";
    Job.Base_Name = "out";
    Read_Job_File();
    ASSERT_EQ(Job.Job_Status, 0);
    EXPECT_EQ(Job.Title, first.Title);
    EXPECT_EQ(Job.Radiation, 0);
    EXPECT_FLOAT_EQ(Job.Lambda, first.Lambda);
    EXPECT_FLOAT_EQ(Job.U, first.U);
    EXPECT_FLOAT_EQ(Job.V, first.V);
    EXPECT_FLOAT_EQ(Job.W, first.W);
    EXPECT_FLOAT_EQ(Job.X, first.X);
    EXPECT_FLOAT_EQ(Job.Theta2_Min, first.Theta2_Min);
    EXPECT_FLOAT_EQ(Job.Theta2_Step, first.Theta2_Step);
    EXPECT_FLOAT_EQ(Job.Theta2_Max, first.Theta2_Max);
    EXPECT_FLOAT_EQ(Job.Background, first.Background);
    EXPECT_FLOAT_EQ(Job.Size_L, first.Size_L);
    EXPECT_FLOAT_EQ(Job.Size_G, first.Size_G);
    EXPECT_TRUE(Job.Reflection_List_Wanted);
    EXPECT_TRUE(Job.Super_Cell_Wanted);
    EXPECT_TRUE(Job.Atoms_List_Wanted);
    EXPECT_EQ(Job.Super_Cell_Repeats, first.Super_Cell_Repeats);
    EXPECT_FLOAT_EQ(Job.Random_Box, first.Random_Box);
    EXPECT_NEAR(Job.Cell.angles[1], 95.5f, 1e-4f);
}

// The job file in the writer's fixed fields, without the comments of the file read and
// without a POWFILE line; a value too wide for its field (sizes of 1e9, no size broadening)
// takes a field just wide enough, so that it reads back instead of falling to its default,
// and the step has four decimals, so that a step of 0.002 is not written as 0.00.
TEST(DiffrasimJob, SavedJobHasItsFixedFieldsAndValuesTooWideReadBack) {
    using namespace diffrasim;
    write_file("wide.cfl",
               "TITLE  Wide\n! a comment\nCELL 5.464617 5.464617 9.8765 90.0 90.0 120.0\nSPGR P 63/m m c\n"
               "JOBTYPE N\nLAMBDA 0.559412\nUVWX   0.0 -0.0000123 0.0001 1.5e-7\nSIZE_LG 1.0e9 123456.7\n"
               "PATTERN 4.0 0.002 60.0\nBACKGD 1.25e9\nSUPCEL 12345 2 3 Y\nRANDOMB 0.5\nPOWFILE wide.xy\n"
               "ATOM Ca1 Ca 0.00000 0.333333 0.25 0.2842 0.0208333\n! between the atoms\n");
    Set_Default_Job();
    // The flags outlive the defaults and the reader only sets them: none before the file.
    Job.Reflection_List_Wanted = false;
    Job.Super_Cell_Wanted = false;
    Job.Atoms_List_Wanted = false;
    Job.Job_File = "wide.cfl";
    Job.Base_Name = "wide";
    Read_Job_File();
    ASSERT_EQ(Job.Job_Status, 0);
    Job.Base_Name = "saved";
    Write_Job_File();
    EXPECT_EQ(read_file("saved.cfl"),
              "Title  Wide\n"
              "Cell     5.4646    5.4646    9.8765     90.00     90.00    120.00\n"
              "Spgr P 63/m m c\n"
              "Jobtype   Neutrons\n"
              "Lambda      0.55941\n"
              "UVWX         0.00000       -0.00001        0.00010        0.00000\n"
              "Pattern         4.00      0.0020       60.00\n"
              "Backgd  1250000000.000\n"
              "Size_LG  1000000000.00 123456.70\n"
              "SupCel  12345   2   3    Y\n"
              "RandomB        0.500\n"
              "Atom Ca1       Ca        0.0000        0.3333        0.2500      0.2842      0.0208\n");
    Set_Default_Job();
    Job.Super_Cell_Repeats = {1, 1, 1};
    Job.Job_File = "saved.cfl";
    Read_Job_File();
    ASSERT_EQ(Job.Job_Status, 0);
    EXPECT_EQ(Job.Size_L, 1.0e9f);
    EXPECT_EQ(Job.Size_G, 123456.7f);
    EXPECT_EQ(Job.Background, 1.25e9f);
    EXPECT_EQ(Job.Theta2_Step, 0.002f);
    EXPECT_EQ(Job.Super_Cell_Repeats, (std::array<int, 3>{12345, 2, 3}));
    // To the precision of the fields.
    EXPECT_EQ(Job.Lambda, 0.55941f);
    EXPECT_EQ(Job.Atoms.Atoms[0].Occ, 0.0208f);
}

TEST(DiffrasimJob, SupercellFlagCharacter) {
    using namespace diffrasim;
    struct Case {
        std::string line;
        bool before, wanted, atoms;  // the atoms-list flag before the read
    } cases[] = {{"SUPCEL 2 2 2", false, false, false},
                 {"SUPCEL 2 2 2 Y", false, true, true},
                 {"SUPCEL 2 2 2 N", false, true, false},
                 {"SUPCEL 2 2 2 N", true, true, true}};
    for (const auto& c : cases) {
        write_file("sc.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\n" + c.line + "\nATOM Fe Fe 0 0 0 0.5 1.0\n");
        Set_Default_Job();
        Job.Super_Cell_Wanted = false;
        Job.Atoms_List_Wanted = c.before;
        Job.Job_File = "sc.cfl";
        Read_Job_File();
        EXPECT_EQ(Job.Super_Cell_Wanted, c.wanted) << c.line;
        EXPECT_EQ(Job.Atoms_List_Wanted, c.atoms) << c.line;
    }
}

TEST(DiffrasimPattern, SupercellOfAGeneralPositionWithoutDisplacement) {
    using namespace diffrasim;
    write_file("p21.cfl", "CELL 4 5 6 90 100 90\nSPGR P 21/c\nSUPCEL 2 1 1 N\nRANDOMB 0.0\n"
                          "ATOM O1 O 0.1 0.2 0.3 0.5 1.0\n");
    Set_Default_Job();
    Job.Job_File = "p21.cfl";
    Read_Job_File();
    ASSERT_EQ(Job.Job_Status, 0);
    Build_Random_Super_Cell();
    ASSERT_EQ(Work_Atoms.N_Atoms, 8);
    EXPECT_EQ(Work_Atoms.Atoms[0].Label, "O_000000");
    EXPECT_EQ(Work_Atoms.Atoms[4].Label, "O_010000");
    EXPECT_FLOAT_EQ(Work_Atoms.Atoms[0].Coords[0], 0.05f);
    EXPECT_FLOAT_EQ(Work_Atoms.Atoms[4].Coords[0], 0.55f);
    EXPECT_FLOAT_EQ(Work_Atoms.Atoms[0].Coords[1], 0.2f);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(Work_Atoms.Atoms[i].Occ, 1.0f);
    EXPECT_NEAR(Calc_Cell.lengths[0], 8.0f, 1e-5f);
    EXPECT_EQ(Calc_Group.Multip, 1);
}

// A small primitive cubic cell has mostly special reflections, far more unique ones
// than the estimate of general reflections: the list holds them all.
TEST(DiffrasimPattern, SmallCubicCellKeepsEveryUniqueReflection) {
    using namespace diffrasim;
    write_file("cu_small.cfl", "CELL 3 3 3 90 90 90\nSPGR P m -3 m\nJOBTYPE X-rays\nLAMBDA 1.5406\n"
                               "PATTERN 5.0 0.05 170.0\nATOM Cu1 Cu 0 0 0 0.5 0.0208333\n");
    Set_Default_Job();
    Job.Super_Cell_Wanted = false;   // the job of an earlier test may have asked for one
    Job.Job_File = "cu_small.cfl";
    Read_Job_File();
    ASSERT_EQ(Job.Job_Status, 0);
    Calculate_Pattern();
    int expected = 0;
    for (int h = 0; h <= 10; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) {
                const float s = std::sqrt(static_cast<float>(h * h + k * k + l * l)) / 6.0f;
                if (s > 1.0e-6f && s <= Job.Stl_Max) ++expected;
            }
    ASSERT_GT(expected, odx::Estimate_Reflection_Count(Job.Stl_Max, Job.Cell.volume, std::nullopt, 2 * Job.Group.NumOps));
    EXPECT_EQ(Work_Reflections.Num_Reflections, expected);
}

TEST(DiffrasimRun, CifJobUsesTheDefaultInstrument) {
    write_file("caf2.cif",
               "data_CaF2\n_cell_length_a 5.464617\n_cell_length_b 5.464617\n_cell_length_c 5.464617\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_H-M 'F m -3 m'\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
               "Ca1 Ca 0 0 0 1.0 0.0036\nF2 F 0.25 0.25 0.25 1.0 0.0085\n");
    // Without extension the .cif file is taken before a .cfl file of the same name.
    write_file("caf2.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\nATOM Fe Fe 0 0 0 0.5 1.0\n");
    ASSERT_EQ(run_diffrasim({"caf2"}), 0) << read_file("screen.txt");
    const auto lines = read_lines("caf2_diffrasim.dat");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "!Default Powder Pattern (neutrons)  => lambda,Ls,Gs:  1.5600 4900.0 4900.0");
    EXPECT_EQ(lines[1], "    1.0000    0.0500  140.0000");
    const std::string listing = read_file("caf2.powder");
    EXPECT_NE(listing.find("Ca1"), std::string::npos);
    EXPECT_NE(listing.find(" => Maximum sin(Theta)/Lambda (for generating reflections):    0.61918"), std::string::npos);
    // Neutron peaks of fluorite rise above the background of 20 counts.
    const Pattern p = read_pattern("caf2_diffrasim.dat");
    double top = 0;
    for (double v : p.y) top = std::max(top, v);
    EXPECT_GT(top, 30.0);
}

TEST(DiffrasimRun, RandomSupercellIsListedAndCalculatedInP1) {
    // (The keyword-file reader takes "cell" anywhere in a line, so the title avoids the word.)
    write_file("sc.cfl", "TITLE  Random box\nCELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\nSUPCEL 2 1 1 Y\nRANDOMB 0.2\n"
                         "PATTERN 10 0.05 60\nATOM Fe Fe 0 0 0 0.5 1.0\nATOM O O 0.5 0 0 0.5 1.0\n");
    ASSERT_EQ(run_diffrasim({"sc.cfl"}), 0) << read_file("screen.txt");
    const std::string listing = read_file("sc.powder");
    EXPECT_NE(listing.find("\n -- SUPERCELL Calculations, atoms randomly generated around ideal positions\n"), std::string::npos);
    EXPECT_NE(listing.find("\n -- Box side for atom generation in angstroms:   0.2000\n"), std::string::npos);
    EXPECT_NE(listing.find("\n    Plenvik :   2 x   1 x   1\n"), std::string::npos);
    EXPECT_NE(listing.find("\n    Fractional (Subcell) Box Values for atom generation:   0.02500  0.02500  0.02500\n"),
              std::string::npos);
    // One Fe and three O per sub-cell, two sub-cells.
    EXPECT_NE(listing.find("Fe_000000"), std::string::npos);
    EXPECT_NE(listing.find("Fe_010000"), std::string::npos);
    EXPECT_NE(listing.find("O_010000"), std::string::npos);
    EXPECT_EQ(read_pattern("sc_diffrasim.dat").y.size(), 1001u);
}

// The window of a peak runs from the point at or below 2theta - wH to the point at or
// below 2theta + wH: as wide on both sides of the peak within a step, and reaching the
// last point of the pattern when the window passes its end.
TEST(DiffrasimPattern, PeakWindowsAreCentredAndReachTheLastPoint) {
    using namespace diffrasim;
    Set_Default_Job();
    Job.Lambda = 1.5406f;
    Job.Theta2_Min = 10.0f;
    Job.Theta2_Max = 60.0f;
    Job.Theta2_Step = 0.05f;
    Job.Scale = 1.0f;
    odx::Reflection_List_Type list;
    odx::Allocate_Reflection_List(list, 2);
    list.Num_Reflections = 2;
    for (int r = 0; r < 2; ++r) {
        list.Reflections[static_cast<std::size_t>(r)].Mult = 1;
        list.Reflections[static_cast<std::size_t>(r)].Fc = 10.0f;
    }
    const float peaks[2] = {30.0f, 59.8f};  // 2theta
    for (int r = 0; r < 2; ++r)
        list.Reflections[static_cast<std::size_t>(r)].S = std::sin(peaks[r] / 2.0f / 57.29578f) / Job.Lambda;
    odx::Diffraction_Pattern p;
    // The first peak alone: its window.
    list.Num_Reflections = 1;
    Sum_Reflection_Profiles("window", list, p);
    const int n = p.npts;
    ASSERT_EQ(n, 1001);
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i)
        if (p.ycalc[static_cast<std::size_t>(i)] > 0.0f) {
            if (first < 0) first = i;
            last = i;
        }
    ASSERT_GE(first, 0);
    ASSERT_LT(last, n - 1);
    const float left = peaks[0] - p.x[static_cast<std::size_t>(first)];
    const float right = p.x[static_cast<std::size_t>(last)] - peaks[0];
    EXPECT_GT(left, 1.0f);
    EXPECT_NEAR(left, right, 1.01f * Job.Theta2_Step) << first << " " << last;
    // The second peak's window passes the end of the pattern.
    list.Num_Reflections = 2;
    Sum_Reflection_Profiles("end", list, p);
    EXPECT_GT(p.ycalc[static_cast<std::size_t>(n - 1)], 0.0f);
    EXPECT_GT(p.ycalc[static_cast<std::size_t>(n - 1)], 0.5f * p.ycalc[static_cast<std::size_t>(n - 2)]);
}

// A missing job file is named as missing; a value the calculation cannot use (not a number,
// a step of zero, a wavelength or size of zero) is an error naming the job file; every failed
// run ends with status 1 and leaves the pattern and listing of the last finished run byte
// for byte.
TEST(DiffrasimRun, FailedRunNamesTheJobFileAndKeepsTheLastOutputs) {
    const std::string head = "TITLE  iron\nCELL 4 4 4 90 90 90\nSPGR P m -3 m\n";
    const std::string atom = "ATOM Fe Fe 0 0 0 0.5 1.0\n";
    write_file("job.cfl", head + "UVWX   0 0 0.0001 0\n" + atom);
    ASSERT_EQ(run_diffrasim({"job.cfl"}), 0) << read_file("screen.txt");
    const std::string pattern = read_file("job_diffrasim.dat"), listing = read_file("job.powder");
    ASSERT_FALSE(pattern.empty());
    struct Case {
        std::string line, message;
    } cases[] = {
        {"UVWX   0 0 0.0001 NaN", "The instrument values of the job must be numbers (job file job.cfl)"},
        {"BACKGD inf", "The instrument values of the job must be numbers (job file job.cfl)"},
        {"PATTERN 10 0 100",
         "The 2theta step must be positive and the last 2theta not below the first (job file job.cfl)"},
        {"PATTERN 0 1e-30 100", "The 2theta range holds too many points for its step (job file job.cfl)"},
        {"LAMBDA nan", "The wavelength and the crystallite sizes must be positive (job file job.cfl)"},
        {"SIZE_LG 100 0", "The wavelength and the crystallite sizes must be positive (job file job.cfl)"},
        {"SUPCEL 2 -1 2 N",
         "The super-cell repeats must be 1 or more and the box side a number (job file job.cfl)"},
    };
    for (const Case& c : cases) {
        write_file("job.cfl", head + c.line + "\n" + atom);
        EXPECT_EQ(run_diffrasim({"job.cfl"}), 1) << c.line;
        EXPECT_NE(read_file("screen.txt").find(" => Message Error: " + c.message + "\n"), std::string::npos)
            << c.line << "\n" << read_file("screen.txt");
        EXPECT_EQ(read_file("job_diffrasim.dat"), pattern) << c.line;
        EXPECT_EQ(read_file("job.powder"), listing) << c.line;
    }
    struct Missing {
        std::string arg, message;
    } missing[] = {{"gone.cfl", "The file gone.cfl contains nothing"},
                   {"gone", "Extention file unknown!"}, {"gone.txt", "Extention file unknown!"}};
    for (const Missing& m : missing) {
        EXPECT_EQ(run_diffrasim({m.arg}), 1) << m.arg;
        EXPECT_NE(read_file("screen.txt").find(" => Message Error: " + m.message + "\n"), std::string::npos)
            << read_file("screen.txt");
    }
    // Values the reader takes but that give no pattern name the job file too.
    write_file("job.cfl", head + "UVWX   0 -1 -1 0\n" + atom);
    EXPECT_EQ(run_diffrasim({"job.cfl"}), 1);
    EXPECT_NE(read_file("screen.txt").find("(job file job.cfl)"), std::string::npos) << read_file("screen.txt");
    EXPECT_EQ(read_file("job_diffrasim.dat"), pattern);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_NE(e.path().filename().string().rfind(".job", 0), 0u) << e.path();
}
