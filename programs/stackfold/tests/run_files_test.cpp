// The built Stackfold and its files: a template from a CIF holds the listed atoms of its
// slabs or is refused with the limit it passes; a run that cannot read its input lists its banner only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/system.h"
#include "test_support/text_files.h"

namespace fs = std::filesystem;

namespace {

int run_stackfold(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" > screen.txt 2>&1 < /dev/null", STACKFOLD_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return rt::run_program(argv);
}


void copy_fixture(const std::string& name) {
    fs::copy_file(std::string(TEST_DATA_DIR) + "/" + name, name, fs::copy_options::overwrite_existing);
}

int atom_lines(const std::string& stkd) {
    std::istringstream in(stkd);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(" Atom ", 0) == 0) ++n;
    return n;
}

}  // namespace

// A template holds the atoms listed in the file (the asymmetric unit) whose z falls in
// one of its slabs; the others are left out. thpp lists 18 atoms, 11 of them from z = 0 to
// 0.5, so 10 or 5 slabs of 0.1 c and one slab of the whole cell all hold those 11. More
// than 200 atoms in a slab or more than 20 slabs are refused with the limit, status 1,
// and an earlier template kept. A thpp whose cell angle is damaged is refused naming the
// angle's line.
TEST(StackfoldFiles, TemplateFromACifHoldsTheListedAtomsOfItsSlabs) {
    copy_fixture("thpp.cif");
    {
        std::ofstream many("many.cif");
        many << "data_many\n_cell_length_a 30.0\n_cell_length_b 30.0\n_cell_length_c 8.0\n_cell_angle_alpha 90\n"
                "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                "_atom_site_fract_z\n_atom_site_occupancy\n";
        for (int a = 0; a < 201; ++a) many << "C" << a + 1 << " C " << 0.004 * a << " 0.5 0.1 1.0\n";
    }
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"many.cif", "1", "1.0"},
         " => ERROR in many.cif: A layer holds at most 200 atoms: layer 1 holds 201 atoms of the file; no template is "
         "written"},
        {{"thpp.cif", "30", "0.0333"},
         " => ERROR in thpp.cif: The model holds at most 20 layer types (30 asked); no template is written"},
    };
    std::ofstream("thpp.stkd") << "an earlier template\n";
    std::ofstream("many.stkd") << "an earlier template\n";
    for (const Refused& r : refused) {
        EXPECT_EQ(run_stackfold(r.args), 1) << r.args[0];
        EXPECT_NE(odx_test::file_text("screen.txt").find(r.message + "\n"), std::string::npos) << odx_test::file_text("screen.txt");
        EXPECT_EQ(odx_test::file_text(r.args[0].substr(0, r.args[0].find('.')) + ".stkd"), "an earlier template\n");
    }
    // A damaged cell value is refused at its line; the earlier template stays.
    const std::string thpp = odx_test::file_text("thpp.cif");
    const std::string beta = "_cell_angle_beta                  90.637";
    ASSERT_NE(thpp.find(beta), std::string::npos);
    for (const char* value : {"-90.637", "nan", "0", "beta"}) {
        std::string bad = thpp;
        bad.replace(bad.find(beta), beta.size(), std::string("_cell_angle_beta                  ") + value);
        std::ofstream("bad.cif") << bad;
        std::ofstream("bad.stkd") << "an earlier template\n";
        EXPECT_EQ(run_stackfold({"bad.cif", "10", "0.1"}), 1) << value;
        const std::string screen = odx_test::file_text("screen.txt");
        EXPECT_NE(screen.find(std::string(" => ERROR in bad.cif:  The value ") + value +
                              " of _cell_angle_beta (line 21) is no cell angle"),
                  std::string::npos)
            << screen;
        EXPECT_EQ(screen.find("Please check"), std::string::npos) << screen;
        EXPECT_EQ(odx_test::file_text("bad.stkd"), "an earlier template\n");
    }
    for (const auto& [n, t] : {std::pair<const char*, const char*>{"10", "0.1"}, {"5", "0.1"}, {"1", "1.0"}}) {
        ASSERT_EQ(run_stackfold({"thpp.cif", n, t}), 0) << odx_test::file_text("screen.txt");
        EXPECT_EQ(atom_lines(odx_test::file_text("thpp.stkd")), 11) << n;
    }
}

// The template takes the cell and the listed atoms only: a CIF without any space-group or
// symmetry item gives the same template as with them (its title apart).
TEST(StackfoldFiles, ACifWithoutSymmetryGivesItsTemplate) {
    std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/two_slabs.cif");
    const std::string group = "_symmetry_space_group_name_H-M 'P 1'\n";
    ASSERT_NE(cif.find(group), std::string::npos);
    cif.erase(cif.find(group), group.size());
    ASSERT_EQ(cif.find("symmetry"), std::string::npos);
    ASSERT_EQ(cif.find("space_group"), std::string::npos);
    std::ofstream("no_groups.cif") << cif;
    fs::remove("no_groups.stkd");
    ASSERT_EQ(run_stackfold({"no_groups.cif", "2", "0.5"}), 0) << odx_test::file_text("screen.txt");
    EXPECT_NE(odx_test::file_text("screen.txt").find(" => Stackfold input file is written: no_groups.stkd\n"),
              std::string::npos)
        << odx_test::file_text("screen.txt");
    std::string expected = odx_test::file_text(std::string(TEST_DATA_DIR) + "/two_slabs_expected.stkd");
    const std::string title = "Template from CIF file: two_slabs.cif";
    ASSERT_NE(expected.find(title), std::string::npos);
    // The two names are of one length, so that the padded title lines compare whole.
    expected.replace(expected.find(title), title.size(), "Template from CIF file: no_groups.cif");
    EXPECT_EQ(odx_test::file_text("no_groups.stkd"), expected);
}

// An input that does not exist: the message names it, status 1, and its listing
// (<name>1.out) holds the banner only.
TEST(StackfoldFiles, MissingInputLeavesAListingWithTheBannerOnly) {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("absent", 0) == 0) fs::remove(e.path());
    EXPECT_EQ(run_stackfold({"absent.stkd"}), 1);
    EXPECT_NE(odx_test::file_text("screen.txt").find("absent.stkd"), std::string::npos) << odx_test::file_text("screen.txt");
    int listings = 0;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("absent", 0) != 0) continue;
        ++listings;
        EXPECT_EQ(name, "absent1.out");
        const std::string text = odx_test::file_text(name);
        EXPECT_NE(text.find("Stackfold 2016"), std::string::npos) << text;
        EXPECT_EQ(text.find("=>"), std::string::npos) << text;
    }
    EXPECT_EQ(listings, 1);
}

// The structure file's name holds 31 characters, on the command line and at the prompt:
// a name of 31 is read and names its outputs; a longer one is cut, names no file and is
// refused with the cut name.
TEST(StackfoldFiles, AStructureFileNameIsCutTo31Characters) {
    const std::string fits = "faultless_graphite_powder_.stkd";
    ASSERT_EQ(fits.size(), 31u);
    fs::copy_file(std::string(TEST_DATA_DIR) + "/faultless.stkd", fits, fs::copy_options::overwrite_existing);
    for (const char* ext : {".out", ".dat"}) fs::remove("faultless_graphite_powder_" + std::string(ext));
    ASSERT_EQ(run_stackfold({fits}), 0) << odx_test::file_text("screen.txt");
    EXPECT_TRUE(fs::exists("faultless_graphite_powder_.dat"));
    EXPECT_NE(odx_test::file_text("faultless_graphite_powder_.out").find("Stackfold 2016"), std::string::npos);

    const std::string code = "faultless_graphite_powder_pattern_2026";
    fs::copy_file(std::string(TEST_DATA_DIR) + "/faultless.stkd", code + ".stkd", fs::copy_options::overwrite_existing);
    const std::string refused = " => ERROR in faultless_graphite_powder_patte: ";
    EXPECT_EQ(run_stackfold({code + ".stkd"}), 1);
    EXPECT_NE(odx_test::file_text("screen.txt").find(refused), std::string::npos) << odx_test::file_text("screen.txt");
    std::ofstream("typed.txt") << code << ".stkd\n\n";
    EXPECT_EQ(rt::run_program({"/bin/sh", "-c", "exec \"$0\" > screen.txt 2>&1 < typed.txt", STACKFOLD_PATH}), 1);
    EXPECT_NE(odx_test::file_text("screen.txt").find(refused), std::string::npos) << odx_test::file_text("screen.txt");
    EXPECT_FALSE(fs::exists(code + ".dat"));
    EXPECT_FALSE(fs::exists(code + ".out"));
}

namespace {

// The files of the folder with their contents, the screen apart.
std::map<std::string, std::string> folder_files() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != "screen.txt") files[e.path().filename().string()] = odx_test::file_text(e.path().string());
    return files;
}

// The files of a failed run: those of the folder before it as they were, and its
// listing beside them, which holds no more than the banner (and the CPU time).
void expect_only_a_banner_listing(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after, const std::string& why) {
    int listings = 0;
    for (const auto& [name, text] : after) {
        const auto old = before.find(name);
        if (old != before.end()) {
            EXPECT_EQ(text, old->second) << name << ", " << why;
            continue;
        }
        ++listings;
        EXPECT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".out") << name << ", " << why;
        EXPECT_NE(text.find("Stackfold 2016"), std::string::npos) << name << ", " << why;
        EXPECT_EQ(text.find("read in"), std::string::npos) << name << ", " << why;
    }
    EXPECT_EQ(listings, 1) << why;
    for (const auto& [name, text] : before) EXPECT_TRUE(after.count(name)) << name << ", " << why;
}

}  // namespace

// Without REPLACE_FILES every run takes the next free number for its listing and pattern;
// a refused input (status 1, the file and the reader's message on the screen, or the
// reader's own line when it gives no message) takes a number for its listing, which holds
// the banner only, and leaves the outputs of the good run as they were.
TEST(StackfoldFiles, RefusedInputsLeaveTheirListingWithTheBannerOnly) {
    const fs::path folder = "refused_inputs";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string model = odx_test::file_text(std::string(TEST_DATA_DIR) + "/markov_two_layers.stkd");
    const std::size_t replace = model.find(" REPLACE_FILES\n");
    ASSERT_NE(replace, std::string::npos);
    const std::string numbered = model.substr(0, replace) + model.substr(replace + 15);
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    std::ofstream("markov.stkd") << numbered;
    ASSERT_EQ(run_stackfold({"markov.stkd"}), 0) << odx_test::file_text("screen.txt");
    ASSERT_TRUE(fs::exists("markov1.out") && fs::exists("markov1.dat"));
    const auto good = folder_files();
    const std::string not_a_number = " => ERROR in markov.stkd: a value is not a number, infinite or too large!\n";
    struct Damage {
        std::string from, to, screen;
    } damages[] = {{"PSEUDO-VOIGT  0.02", "PSEUDO-VOIGT  NaN", not_a_number},
                   {"LT  0.3  1/3", "LT  NaN  1/3", not_a_number},
                   {"LT  0.6  2/3  1/3  1.1", "LT  0.6  2/3  1/3  1e39", not_a_number},
                   {"90.0  0.05", "90.0  -0.05",
                    " => ERROR: Negative (or zero) value for 2theta increment.\n => \n => Structure input file read in\n"
                    " => Stackfold was terminated abnormally!\n"}};
    for (const Damage& d : damages) {
        std::string text = numbered;
        text.replace(text.find(d.from), d.from.size(), d.to);
        std::ofstream("markov.stkd") << text;
        for (int run = 0; run < 2; ++run) {
            const auto before = folder_files();
            EXPECT_EQ(run_stackfold({"markov.stkd"}), 1) << d.to;
            const std::string screen = odx_test::file_text("screen.txt");
            EXPECT_NE(screen.find(d.screen), std::string::npos) << screen;
            EXPECT_EQ(screen.find("Please check"), std::string::npos) << screen;
            expect_only_a_banner_listing(before, folder_files(), d.to);
        }
        for (const auto& [name, text] : good) {
            if (name != "markov.stkd") {
                EXPECT_EQ(folder_files()[name], text) << name;
            }
        }
    }
    fs::current_path(here);
    fs::remove_all(folder);
}

// A refinement whose observed pattern cannot be read (missing, refused by its reader, or
// announcing points it does not hold) tells the reader's message and goes on without
// points: the refinement refuses the problem with its own message, and the profile file
// and the input written back follow. The listing of an earlier run (REPLACE_FILES) is
// replaced by this run's.
TEST(StackfoldFiles, UnreadableObservedPatternIsToldAndTheRunGoesOn) {
    const fs::path folder = "unreadable_pattern";
    const fs::path here = fs::current_path();
    struct Case {
        const char* observed;
        const char* message;
    } cases[] = {{"", " =>  The file observed.dat doesn't exist\n"},
                 {"  10.0  0.05  NaN\n  100.0\n", " =>  End of file *.dat\n"},
                 {"  10.0  0.05  12.0\n  100.0 200 300\n",
                  " =>  Error in Intensity file, Number of intensities values is wrong!!\n"}};
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::copy_file(std::string(TEST_DATA_DIR) + "/markov_refinement.stkd", folder / "markov_refinement.stkd");
        fs::current_path(folder);
        if (*c.observed) std::ofstream("observed.dat") << c.observed;
        std::ofstream("markov_refinement.out") << "the listing of an earlier run\n";
        EXPECT_EQ(run_stackfold({"markov_refinement.stkd"}), 0) << c.observed;
        const std::string screen = odx_test::file_text("screen.txt");
        EXPECT_NE(screen.find(" => Reading Pattern file=observed.dat\n" + std::string(c.message)), std::string::npos)
            << screen;
        EXPECT_NE(screen.find(" => Start Levenberg-Marquardt refinement\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find(" => Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) "
                              "parameters:     2, number of observations:     0, tolerance:  0.0000100\n"),
                  std::string::npos)
            << screen;
        EXPECT_NE(screen.find(" => Writing the PRF file: markov_refinement.prf\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find(" => Stackfold ended normally....\n"), std::string::npos) << screen;
        const std::string listing = odx_test::file_text("markov_refinement.out");
        EXPECT_NE(listing.find("Stackfold 2016"), std::string::npos) << listing;
        EXPECT_NE(listing.find(" => Total CPU-time:"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("earlier run"), std::string::npos) << listing;
        fs::current_path(here);
    }
    fs::remove_all(folder);
}

// An interpolated background whose file cannot be read is told, and the refinement runs
// on without it.
TEST(StackfoldFiles, UnreadableBackgroundFileIsToldAndTheRunGoesOn) {
    const fs::path folder = "unreadable_background";
    const fs::path here = fs::current_path();
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::copy_file(std::string(TEST_DATA_DIR) + "/markov_refinement_bgrinter.stkd", folder / "markov_refinement_bgrinter.stkd");
    fs::current_path(folder);
    {
        std::ofstream out("observed.dat");
        out << "! flat\n  5.0  0.5  90.0\n";
        for (int i = 0; i < 171; ++i) out << " " << 100 + (i * 37) % 11 << ((i + 1) % 10 == 0 ? "\n" : "");
        out << "\n";
    }
    EXPECT_EQ(run_stackfold({"markov_refinement_bgrinter.stkd"}), 0);
    const std::string screen = odx_test::file_text("screen.txt");
    EXPECT_NE(screen.find(" => Reading Background file=MyBackground.bgr\n =>  The file MyBackground.bgr doesn't exist\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Improper input"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Final value of Chi2:"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Writing the STKD file: markov_refinement_bgrinter_new.stkd\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Stackfold ended normally....\n"), std::string::npos) << screen;
    fs::current_path(here);
    fs::remove_all(folder);
}

// The interpolated background's file is looked for by its name as typed, then by that name
// in lower case: "MyBackground.bgr" finds mybackground.bgr, not MYBACKGROUND.BGR. A file
// found adds its 40 counts to the background of the profile file.
TEST(StackfoldFiles, BackgroundFileIsFoundAsTypedOrInLowerCase) {
    const fs::path folder = "background_case";
    const fs::path here = fs::current_path();
    struct Case {
        const char* on_disk;
        bool found;
    } cases[] = {{"", false}, {"MyBackground.bgr", true}, {"mybackground.bgr", true}, {"MYBACKGROUND.BGR", false}};
    std::map<bool, double> backg;
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::copy_file(std::string(TEST_DATA_DIR) + "/markov_refinement_bgrinter.stkd", folder / "markov_refinement_bgrinter.stkd");
        fs::current_path(folder);
        {
            std::ofstream out("observed.dat");
            out << "! flat\n  5.0  0.5  90.0\n";
            for (int i = 0; i < 171; ++i) out << " " << 100 + (i * 37) % 11 << ((i + 1) % 10 == 0 ? "\n" : "");
            out << "\n";
        }
        if (*c.on_disk) std::ofstream(c.on_disk) << "5.0 40.0\n90.0 40.0\n";
        EXPECT_EQ(run_stackfold({"markov_refinement_bgrinter.stkd"}), 0) << c.on_disk;
        const std::string screen = odx_test::file_text("screen.txt");
        const std::string read = " => Reading Background file=MyBackground.bgr\n";
        const std::string missing = " =>  The file MyBackground.bgr doesn't exist\n";
        EXPECT_NE(screen.find(read + (c.found ? " => Layers" : missing)), std::string::npos) << c.on_disk << "\n" << screen;
        // The background column of the first point of the profile file.
        std::ifstream prf("markov_refinement_bgrinter.prf");
        std::string line;
        for (int i = 0; i < 7; ++i) std::getline(prf, line);
        std::istringstream fields(line);
        double x = 0, yobs = 0, ycal = 0, diff = 0, b = 0;
        ASSERT_TRUE(fields >> x >> yobs >> ycal >> diff >> b) << line;
        EXPECT_DOUBLE_EQ(x, 5.0);
        if (backg.count(c.found)) {
            EXPECT_NEAR(b, backg[c.found], 1.0) << c.on_disk;
        }
        backg[c.found] = b;
        fs::current_path(here);
    }
    ASSERT_EQ(backg.size(), 2u);
    EXPECT_NEAR(backg[true] - backg[false], 40.0, 1.0);
    fs::remove_all(folder);
}

// A streak file that cannot be read ends the run: status 1, the reader's message, the
// abnormal end, and the listing of an earlier run (REPLACE_FILES) replaced by this run's.
TEST(StackfoldFiles, UnreadableStreakFileEndsTheRun) {
    const fs::path folder = "unreadable_streak";
    const fs::path here = fs::current_path();
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::copy_file(std::string(TEST_DATA_DIR) + "/markov_streaks.stkd", folder / "markov_streaks.stkd");
    fs::current_path(folder);
    std::ofstream("streak00.dat") << "! observed streak\n  0.1  0.05  0.3\n 15.0 15.1 15.2 15.3 15.4\n";
    std::ofstream("markov_streaks.out") << "the listing of an earlier run\n";
    EXPECT_EQ(run_stackfold({"markov_streaks.stkd"}), 1);
    const std::string screen = odx_test::file_text("screen.txt");
    EXPECT_NE(screen.find(" =>  The file streak10.dat doesn't exist\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Start Levenberg-Marquardt"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Stackfold was terminated abnormally!\n"), std::string::npos) << screen;
    const std::string listing = odx_test::file_text("markov_streaks.out");
    EXPECT_NE(listing.find("Stackfold 2016"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" => Total CPU-time:"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("earlier run"), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists("markov_streaks_new.stkd"));
    fs::current_path(here);
    fs::remove_all(folder);
}

// Where the scattering-factor file is looked for: with KORVANE set but blank, "data.sfc" of
// the current folder (missing there: status 1, the file named); with KORVANE unset, the
// suite's own data folder.
TEST(StackfoldFiles, BlankKorvaneIsTheCurrentFolderAnUnsetOneTheSuiteFolder) {
    const fs::path folder = "scattering_factor_folder";
    const fs::path here = fs::current_path();
    const bool was_set = rt::env_is_set("KORVANE");
    const std::string old = rt::get_env("KORVANE");
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::copy_file(std::string(TEST_DATA_DIR) + "/faultless.stkd", folder / "faultless.stkd");
    fs::current_path(folder);
    ASSERT_EQ(setenv("KORVANE", "", 1), 0);
    EXPECT_EQ(run_stackfold({"faultless.stkd"}), 1);
    EXPECT_NE(odx_test::file_text("screen.txt").find(" => ERROR: the scattering factor file data.sfc cannot be opened\n"),
              std::string::npos)
        << odx_test::file_text("screen.txt");
    fs::copy_file(std::string(STACKFOLD_DATA_DIR) + "/data.sfc", "data.sfc");
    EXPECT_EQ(run_stackfold({"faultless.stkd"}), 0) << odx_test::file_text("screen.txt");
    EXPECT_NE(odx_test::file_text("screen.txt").find("datafile'data.sfc'"), std::string::npos)
        << odx_test::file_text("screen.txt");
    fs::remove("data.sfc");
    ASSERT_EQ(unsetenv("KORVANE"), 0);
    EXPECT_EQ(run_stackfold({"faultless.stkd"}), 0) << odx_test::file_text("screen.txt");
    // The engine prints a file name up to its first blank; the file itself is read whole.
    const std::string suite_sfc = std::string(STACKFOLD_DATA_DIR) + "/data.sfc";
    EXPECT_NE(odx_test::file_text("screen.txt").find("datafile'" + suite_sfc.substr(0, suite_sfc.find(' ')) + "'"),
              std::string::npos)
        << odx_test::file_text("screen.txt");
    EXPECT_NE(odx_test::file_text("screen.txt").find(" => Scattering factor data read in."), std::string::npos);
    if (was_set) setenv("KORVANE", old.c_str(), 1);
    fs::current_path(here);
    fs::remove_all(folder);
}

namespace {

// The numbers of a pattern file after its first line: the range line, then the values.
std::vector<double> numbers_after_first_line(const std::string& text) {
    std::istringstream in(text.substr(text.find('\n') + 1));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

}  // namespace

// A powder step so fine that the range holds more points than the spectrum (300001, or
// 600 million, for 200001): the engine widens the step, and the pattern file holds the
// points it computed with the step they lie on, not the input's count read beyond the
// spectrum.
TEST(StackfoldFiles, PowderFileFollowsTheWidenedStep) {
    for (const char* input_step : {"0.0002", "0.0000001"}) {
        SCOPED_TRACE(input_step);
        std::string model = odx_test::file_text(std::string(TEST_DATA_DIR) + "/faultless.stkd");
        const std::string range = " POWDER  10.0  60.0  0.02  SCALEF 1.0 BCKG_LEVEL 0.0";
        const std::string broadening = " GAUSSIAN    0.01 -0.005 0.004 0.0 100000.0";
        const std::string wavelength = " WAVELENGTH  1.5406";
        for (const std::string& s : {range, broadening, wavelength})
            ASSERT_NE(model.find(s), std::string::npos) << s;
        model.replace(model.find(range), range.size(),
                      std::string(" POWDER  1.0  61.0  ") + input_step + "  SCALEF 1.0 BCKG_LEVEL 7.0");
        // No broadening, and a wavelength that leaves the rod 00l alone within the range: the
        // point count is under test.
        model.replace(model.find(broadening), broadening.size(), " GAUSSIAN    0.0 0.0 0.0 0.0 100000.0");
        model.replace(model.find(wavelength), wavelength.size(), " WAVELENGTH  10.0");
        std::ofstream("fine_step.stkd") << model;
        fs::remove("fine_step.dat");
        ASSERT_EQ(run_stackfold({"fine_step.stkd"}), 0) << odx_test::file_text("screen.txt");
        EXPECT_NE(odx_test::file_text("screen.txt").find(" d_theta is too small and has been adjusted to"),
                  std::string::npos);
        const std::vector<double> v = numbers_after_first_line(odx_test::file_text("fine_step.dat"));
        ASSERT_GE(v.size(), 3u);
        const double first = v[0], step = v[1], last = v[2];
        const std::size_t count = v.size() - 3;
        EXPECT_DOUBLE_EQ(first, 1.0);
        EXPECT_DOUBLE_EQ(last, 61.0);
        EXPECT_LE(count, 200001u);
        EXPECT_GE(count, 200000u);
        // 60 degrees in 200000 steps.
        EXPECT_DOUBLE_EQ(step, 0.0003);
        for (std::size_t i = 3; i < v.size(); ++i)
            ASSERT_TRUE(v[i] >= 0.0 && v[i] < 1000.0) << "point " << i - 2 << ": " << v[i];
    }
}

// Data with more points than the engine's spectrum holds (200001) are refused with status 1
// and a listing of the banner only: a streak of 500001 points (l from 0 to 5 by 0.00001), and an
// observed pattern of 200002 points to refine against.
TEST(StackfoldFiles, DataBeyondTheSpectrumAreRefused) {
    const fs::path folder = "beyond_the_spectrum";
    const fs::path here = fs::current_path();
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::copy_file(std::string(TEST_DATA_DIR) + "/markov_refinement.stkd", folder / "markov_refinement.stkd");
    std::string streak = odx_test::file_text(std::string(TEST_DATA_DIR) + "/faultless_streak.stkd");
    const std::string line = " STREAK  1  1 0  0.2 2.0 0.05";
    ASSERT_NE(streak.find(line), std::string::npos);
    streak.replace(streak.find(line), line.size(), " STREAK  1  1 0  0.0 5.0 0.00001");
    fs::current_path(folder);
    std::ofstream("long_streak.stkd") << streak;
    EXPECT_EQ(run_stackfold({"long_streak.stkd"}), 1);
    EXPECT_NE(odx_test::file_text("screen.txt")
                  .find(" => ERROR in long_streak.stkd: ERROR: A streak holds at most 200001 points: dl is too small for "
                        "l0 to l1\n\n => Press <Enter>"),
              std::string::npos)
        << odx_test::file_text("screen.txt");
    {
        std::ofstream out("observed.dat");
        out << "! 200002 points\n  10.0000  0.0005  110.0005\n";
        for (int i = 0; i < 200002; ++i) out << " 100.0" << ((i + 1) % 10 == 0 ? "\n" : "");
        out << "\n";
    }
    EXPECT_EQ(run_stackfold({"markov_refinement.stkd"}), 1);
    EXPECT_NE(odx_test::file_text("screen.txt")
                  .find(" => ERROR: observed.dat holds 200002 points, the spectrum at most 200001\n"),
              std::string::npos)
        << odx_test::file_text("screen.txt");
    EXPECT_EQ(odx_test::file_text("markov_refinement.out").find("read in"), std::string::npos);
    fs::current_path(here);
    fs::remove_all(folder);
}

// A streak may run down in l (l0 > l1 with a negative dl): the points from 2.0 down to 0.2
// are computed and written, 37 of them, as the streak up from 0.2 to 2.0 has 37; the same
// streak with a positive dl, or dl 0, has no points and is refused.
TEST(StackfoldFiles, StreakDownInL) {
    const std::string model = odx_test::file_text(std::string(TEST_DATA_DIR) + "/faultless_streak.stkd");
    const std::string line = " STREAK  1  1 0  0.2 2.0 0.05";
    ASSERT_NE(model.find(line), std::string::npos);
    struct Case {
        const char* streak;
        int status;
    } cases[] = {{" STREAK  1  1 0  2.0 0.2 -0.05", 0}, {" STREAK  1  1 0  0.2 2.0 0.05", 0},
                 {" STREAK  1  1 0  2.0 0.2 0.05", 1}, {" STREAK  1  1 0  2.0 0.2 0.0", 1}};
    for (const Case& c : cases) {
        std::string text = model;
        text.replace(text.find(line), line.size(), c.streak);
        std::ofstream("down_in_l.stkd") << text;
        fs::remove("down_in_l.dat");
        EXPECT_EQ(run_stackfold({"down_in_l.stkd"}), c.status) << c.streak << odx_test::file_text("screen.txt");
        if (c.status != 0) {
            EXPECT_NE(odx_test::file_text("screen.txt").find(" => ERROR in down_in_l.stkd: ERROR reading STREAK information\n"),
                      std::string::npos)
                << odx_test::file_text("screen.txt");
            continue;
        }
        std::istringstream in(odx_test::file_text("down_in_l.dat"));
        std::string header;
        for (int k = 0; k < 5; ++k) std::getline(in, header);
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 3u + 37u) << c.streak;
        for (std::size_t i = 3; i < v.size(); ++i) EXPECT_GT(v[i], 0.0) << c.streak << " point " << i - 2;
    }
}

// A viewer command SEQ 0 adds no layer: the crystal is built from the other SEQ commands,
// the same as without it.
TEST(StackfoldFiles, ViewerSequenceOfNoLayersAddsNone) {
    const fs::path dir = fs::absolute("viewer_seq_zero");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    std::string stkd = odx_test::file_text(std::string(TEST_DATA_DIR) + "/viewer_two_layers.stkd");
    const std::string seq = " KVS_CMD  seq 4 1 2 1 1";
    ASSERT_NE(stkd.find(seq), std::string::npos);
    stkd.replace(stkd.find(seq), seq.size(), " KVS_CMD  SEQ 0\n" + seq);
    std::ofstream("viewer_two_layers.stkd") << stkd;
    const int status = run_stackfold({"viewer_two_layers.stkd"});
    const std::string screen = odx_test::file_text("screen.txt");
    const std::string kvs = odx_test::file_text("viewer_two_layers.kvs");
    const std::string expected = odx_test::file_text(std::string(TEST_DATA_DIR) + "/viewer_two_layers_expected.kvs");
    const bool cif = fs::exists("viewer_two_layers_stkd.cif");
    fs::current_path(here);
    EXPECT_EQ(status, 0) << screen;
    EXPECT_EQ(screen.find("Error reading the sequence of layers"), std::string::npos) << screen;
    EXPECT_EQ(kvs, expected);
    EXPECT_TRUE(cif);
}

// The CIF of the stacked crystal names its data block by the program and the title, cut to
// the 75 characters of a block name, its blanks written as "_".
TEST(StackfoldFiles, StackedCrystalCifBlockCarriesTheTitle) {
    const fs::path dir = fs::absolute("viewer_cif_block");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    copy_fixture("viewer_two_layers.stkd");
    const int status = run_stackfold({"viewer_two_layers.stkd"});
    const std::string cif = odx_test::file_text("viewer_two_layers_stkd.cif");
    fs::current_path(here);
    ASSERT_EQ(status, 0);
    const std::string block =
        std::string("data_! File Generated by the program Stackfold: Random stacking of two layer types (probabilities")
            .substr(0, 80);
    std::string expected = block;
    for (std::size_t i = 5; i < expected.size(); ++i)
        if (expected[i] == ' ') expected[i] = '_';
    EXPECT_NE(cif.find("\n" + expected + "\n"), std::string::npos) << cif;
}

// The image file is opened (new or replaced) before the pattern is computed; a pattern that
// fails ends the run with status 1 and leaves that file empty.
TEST(StackfoldFiles, AFailedSelectedAreaPatternLeavesTheOpenedImageEmpty) {
    copy_fixture("mixed_layer_sadp.stkd");
    std::string text = odx_test::file_text("mixed_layer_sadp.stkd");
    const std::string line = " SADP  1  3.0";
    ASSERT_NE(text.find(line), std::string::npos);
    text.replace(text.find(line), line.size(), " SADP  1  0.0");
    std::ofstream("zero.stkd") << text;
    std::ofstream("zero.sadp") << "an earlier image\n";
    EXPECT_EQ(run_stackfold({"zero.stkd"}), 1);
    const std::string screen = odx_test::file_text("screen.txt");
    EXPECT_NE(screen.find("File will be saved in unsigned 16-bit format.\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ERROR: Illegal value in GETSAD: 1/d**2 = "), std::string::npos) << screen;
    ASSERT_TRUE(fs::exists("zero.sadp"));
    EXPECT_EQ(fs::file_size("zero.sadp"), 0u);
    EXPECT_EQ(run_stackfold({"mixed_layer_sadp.stkd"}), 0);
    EXPECT_EQ(fs::file_size("mixed_layer_sadp.sadp"), 256u * 512u);
}
