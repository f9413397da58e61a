// Sections of the .stkd file as the reader takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine_test_support.h"
#include "test_support/text_files.h"

namespace stackfold {
namespace {

TEST(StkdReader, AllocationEmptiesEveryArrayField) {
    Stacking_Model_Type& m = Stacking_Model;
    m.bgr_pattern_file[0] = "old.dat";
    m.bgr_hkl_file[14] = "old.hkl";
    m.layer_symmetry[3] = 1;
    m.alpha[1][2] = 0.5f;
    m.infinite = true;
    Allocate_Stacking_Model();
    EXPECT_TRUE(m.bgr_pattern_file[0].empty());
    EXPECT_TRUE(m.bgr_hkl_file[14].empty());
    EXPECT_EQ(m.layer_symmetry[3], 0);
    EXPECT_EQ(m.alpha[1][2], 0.0f);
    EXPECT_FALSE(m.infinite);
    EXPECT_EQ(m.max_layer_atoms, 200);
}

// The layout of the file: headers in lower case and indented, with words after them, are
// found; a comment naming a header is none; the last of two title lines is the title; and
// sections out of order leave INSTRUMENTAL without its items.
TEST(StkdReader, HeadersCommentsTitleAndSectionOrder) {
    std::ifstream in(test::data_file("faultless.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string base = text.str();
    auto replaced = [&base](std::initializer_list<std::pair<const char*, const char*>> edits) {
        std::string t = base;
        for (const auto& [from, to] : edits) {
            const auto p = t.find(from);
            EXPECT_NE(p, std::string::npos) << from;
            if (p != std::string::npos) t.replace(p, std::string(from).size(), to);
        }
        return t;
    };
    auto read = [](const std::string& stkd) {
        const std::string name = "layout_case.stkd";
        std::ofstream(name) << stkd;
        Stacking_Model = Stacking_Model_Type{};
        section_line.fill(0);
        run_mode = 0;
        bool ok = false;
        Read_Stacking_File(name, ok);
        return ok;
    };
    ASSERT_TRUE(read(replaced({{"INSTRUMENTAL\n", "  Instrumental section of the file\n"},
                               {"STACKING\n", "! STACKING comes next\n  stacking\n"},
                               {"TITLE\n Ordered", "TITLE\n First title line\n\n Ordered"}})));
    EXPECT_EQ(Stacking_Model.title, "Ordered stacking of one layer type: the crystal without faults");
    EXPECT_TRUE(Stacking_Model.recursive);
    // STRUCTURAL before INSTRUMENTAL.
    const std::string structural = base.substr(base.find("STRUCTURAL\n"), base.find("LAYER 1") - base.find("STRUCTURAL\n"));
    std::string swapped = base;
    swapped.erase(swapped.find(structural), structural.size());
    swapped.insert(swapped.find("INSTRUMENTAL\n"), structural);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(read(swapped));
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find(" => ERROR: Radiation type, wavelength or UVW parameters missing!"), std::string::npos) << screen;
}

TEST(StkdReader, ExperimentalSectionKeepsTheCaseOfFileNames) {
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File(test::data_file("markov_refinement_bgrinter.stkd"), ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_EQ(run_mode, 4);
    EXPECT_EQ(obs_file, "observed.dat");
    EXPECT_EQ(file_format, "DEFAULT");
    EXPECT_TRUE(Stacking_Model.bgr_interpolation);
    EXPECT_EQ(bgr_file, "MyBackground.bgr");
    EXPECT_EQ(bgr_type, "INTERPOLATION");
    ASSERT_EQ(n_excluded, 2);
    EXPECT_FLOAT_EQ(excl_low[1], 80.0f);
    EXPECT_FLOAT_EQ(excl_high[1], 90.0f);
    EXPECT_FLOAT_EQ(Stacking_Model.scale_factor, 40000.0f);
    // Two parameters, each shared by two entries with multipliers +1 and -1.
    EXPECT_EQ(n_free_parameters, 2);
    EXPECT_EQ(Stacking_Model.n_refined, 4);
    EXPECT_EQ(refined_names[0], "alpha0101");
    EXPECT_EQ(refined_names[1], "alpha0102");
    EXPECT_EQ(refined_names[2], "alpha0201");
    EXPECT_FLOAT_EQ(Stacking_Model.refined_multipliers[0], -1.0f);
    EXPECT_EQ(Stacking_Model.refined_numbers[3], 2);
}

// The observed data file's name and the background file's (kept in its case) hold 20
// characters: a longer one is cut.
TEST(StkdReader, TheObservedAndBackgroundFileNamesAreCutTo20Characters) {
    std::ifstream in(test::data_file("markov_refinement_bgrinter.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    std::string stkd = text.str();
    const std::string observed = "observed_pattern_of_the_sample_at_300K.dat";
    const std::string background = "Background_Points_of_the_sample_at_300K.bgr";
    stkd.replace(stkd.find("observed.dat"), 12, observed);
    stkd.replace(stkd.find("MyBackground.bgr"), 16, background);
    std::ofstream("long_names.stkd") << stkd;
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File("long_names.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_EQ(obs_file, "observed_pattern_of_");
    EXPECT_EQ(bgr_file, "Background_Points_of");
}

// A background pattern's file and hkl names hold 20 characters each: longer ones are cut, and
// the console lines show the names kept; a name of exactly 20 stays whole.
TEST(StkdReader, BackgroundPatternAndHklNamesAreCutTo20Characters) {
    const std::string base = odx_test::file_text(test::data_file("markov_background.stkd"));
    const std::string line = " BGRPATT  bump.bgr  1.0  11  bump.hkl";
    ASSERT_NE(base.find(line), std::string::npos);
    struct Case {
        const char* written;
        const char* pattern;
        const char* hkl;
        const char* console;
    };
    const Case cases[] = {
        {" BGRPATT  Bump_Of_The_Amorphous_Phase.bgr  1.0  11  Bump_Of_The_Amorphous_Phase.hkl", "Bump_Of_The_Amorphou",
         "Bump_Of_The_Amorphou",
         " => The background pattern and hkl files have been successfully read: Bump_Of_The_Amorphou Bump_Of_The_Amorphou\n"},
        {" BGRPATT  Bump_Of_The_Amorphous_Phase.bgr  1.0  11", "Bump_Of_The_Amorphou", "",
         " => The background pattern file has been successfully read: Bump_Of_The_Amorphou\n"},
        {" BGRPATT  bump_twenty_chars.bgr  1.0  11  h.hkl", "bump_twenty_chars.bg", "h.hkl",
         " => The background pattern and hkl files have been successfully read: bump_twenty_chars.bg h.hkl\n"},
        {" BGRPATT  bump_of_twenty_c.bgr  1.0  11  h.hkl", "bump_of_twenty_c.bgr", "h.hkl",
         " => The background pattern and hkl files have been successfully read: bump_of_twenty_c.bgr h.hkl\n"},
    };
    for (const Case& c : cases) {
        std::string stkd = base;
        stkd.replace(stkd.find(line), line.size(), c.written);
        std::ofstream("long_pattern_names.stkd") << stkd;
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        bool ok = false;
        testing::internal::CaptureStdout();
        Read_Stacking_File("long_pattern_names.stkd", ok);
        rt::flush(rt::screen_unit);
        std::fflush(stdout);
        const std::string screen = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << c.written << "\n" << error_message;
        EXPECT_EQ(Stacking_Model.bgr_pattern_file[0], c.pattern) << c.written;
        EXPECT_EQ(Stacking_Model.bgr_hkl_file[0], c.hkl) << c.written;
        EXPECT_NE(screen.find(c.console), std::string::npos) << screen;
    }
}

TEST(StkdReader, RefinementCodesAreNumberedWithoutGaps) {
    Stacking_Model = Stacking_Model_Type{};
    n_global_codes = 0;
    Stacking_Model.n_unique_layers = 1;
    Stacking_Model.unique_layer_atoms[0] = 1;
    Stacking_Model.n_layer_types = 0;
    for (auto& a : atom_codes) a.fill(0.0f);
    for (auto& a : atom_param_numbers) a.fill(0);
    atom_codes[atom_slot(1, 1)] = {11.0f, 41.0f, 1.0f, 0.0005f, -10.5f};
    int n = Split_Refinement_Codes();
    EXPECT_EQ(n, 4);
    Number_Free_Codes(n);
    const auto& num = atom_param_numbers[atom_slot(1, 1)];
    const auto& mul = atom_codes[atom_slot(1, 1)];
    // 11 and -10.5 share parameter 1 (multiplier -0.5), 0.0005 stays fixed, 41 and the
    // free code 1 take the numbers 2 and 3: no gap is left.
    EXPECT_EQ(num[0], 1);
    EXPECT_EQ(num[4], 1);
    EXPECT_FLOAT_EQ(mul[4], -0.5f);
    EXPECT_EQ(num[3], 0);
    EXPECT_EQ(n, 3);
    EXPECT_NE(num[1], num[2]);
    EXPECT_GE(std::min(num[1], num[2]), 2);
    EXPECT_LE(std::max(num[1], num[2]), 3);
    Join_Refinement_Codes();
    EXPECT_FLOAT_EQ(atom_codes[atom_slot(1, 1)][4], -10.5f);
}


// Numbers beyond the 300 parameters are closed up like any other, the highest first: 7002
// takes the lowest gap, 1, and 5001 the next.
TEST(StkdReader, LargeCodeNumbersAreClosedUpToTheFirstParameters) {
    Stacking_Model = Stacking_Model_Type{};
    n_global_codes = 0;
    Stacking_Model.n_unique_layers = 1;
    Stacking_Model.unique_layer_atoms[0] = 1;
    Stacking_Model.n_layer_types = 0;
    for (auto& a : atom_codes) a.fill(0.0f);
    for (auto& a : atom_param_numbers) a.fill(0);
    atom_codes[atom_slot(1, 1)] = {5001.0f, 0.0f, -7002.0f, 0.0f, 0.0f};
    int n = Split_Refinement_Codes();
    EXPECT_EQ(n, 700);
    Number_Free_Codes(n);
    EXPECT_EQ(n, 2);
    const auto& num = atom_param_numbers[atom_slot(1, 1)];
    const auto& mul = atom_codes[atom_slot(1, 1)];
    EXPECT_EQ(num[0], 2);
    EXPECT_FLOAT_EQ(mul[0], 1.0f);
    EXPECT_EQ(num[2], 1);
    EXPECT_FLOAT_EQ(mul[2], -2.0f);
}

// A SPECIFIC layer list keeps every number of its lines, a long line as well as the
// 25 a line that the writer puts.
TEST(StkdReader, SpecificSequenceLinesAreReadWhole) {
    std::ifstream in(test::data_file("markov_two_layers.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    std::string stkd = text.str();
    std::string long_line, expected;
    for (int i = 0; i < 40; ++i) long_line += (i % 3 == 0 ? " 2" : " 1");
    const std::string stacking = " EXPLICIT\n SPECIFIC 7 7\n" + long_line + "\n 2 1  2\n";
    const std::string recursive = " RECURSIVE\n INFINITE\n";
    stkd.replace(stkd.find(recursive), recursive.size(), stacking);
    std::ofstream("specific_long_line.stkd") << stkd;
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File("specific_long_line.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_TRUE(Stacking_Model.specific_stacking);
    EXPECT_FALSE(Stacking_Model.infinite);
    ASSERT_FLOAT_EQ(Stacking_Model.n_layers, 43.0f);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Stacking_Model.layer_sequence[std::size_t(i)], i % 3 == 0 ? 2 : 1) << i;
    EXPECT_EQ(Stacking_Model.layer_sequence[40], 2);
    EXPECT_EQ(Stacking_Model.layer_sequence[41], 1);
    EXPECT_EQ(Stacking_Model.layer_sequence[42], 2);
}

// The layer numbers of a SPECIFIC list are a free-format list: commas separate them as
// blanks do.
TEST(StkdReader, SpecificSequenceTakesCommasBetweenLayerNumbers) {
    std::ifstream in(test::data_file("markov_two_layers.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    std::string stkd = text.str();
    const std::string recursive = " RECURSIVE\n INFINITE\n";
    stkd.replace(stkd.find(recursive), recursive.size(), " EXPLICIT\n SPECIFIC\n1,2,1,2\n 2, 1\n");
    std::ofstream("specific_commas.stkd") << stkd;
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File("specific_commas.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    ASSERT_FLOAT_EQ(Stacking_Model.n_layers, 6.0f);
    const int expected[] = {1, 2, 1, 2, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Stacking_Model.layer_sequence[std::size_t(i)], expected[i]) << i;
}

// A layer type equal to another names one defined above it; the number on the header
// only bounds the name, so a header numbered higher than its place cannot reach the type
// itself or one still to come.
TEST(StkdLayers, EqualityNamesOnlyALayerTypeAbove) {
    struct Case {
        const char* header;
        bool accepted;
    };
    const Case cases[] = {{"LAYER 2 = 1", true}, {"LAYER 3 = 2", false}, {"LAYER 9 = 5", false},
                          {"LAYER 2 = 2", false}, {"LAYER 2 = 0", false}};
    std::ifstream in(test::data_file("markov_refinement_bgrinter.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    for (const Case& c : cases) {
        std::string stkd = text.str();
        stkd.replace(stkd.find("LAYER 2\n"), 8, std::string(c.header) + "\n");
        std::ofstream("layer_equality.stkd") << stkd;
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        bool ok = false;
        Read_Stacking_File("layer_equality.stkd", ok);
        EXPECT_EQ(ok, c.accepted) << c.header;
        if (ok) {
            EXPECT_EQ(Stacking_Model.unique_layer_of[1], 1) << c.header;
            EXPECT_EQ(Stacking_Model.n_unique_layers, 1) << c.header;
        }
    }
}

// The refined-parameter list holds 300 parameters and 300 values: a file that asks for
// more is refused, whether by numbered codes, by a free code above them or by values that
// share one parameter.
TEST(StkdReader, RefinedListBeyondItsTableIsRefused) {
    struct Case {
        int atoms;
        bool numbered;  // codes 11, 21, ... on the values, else 11 on every value
        bool free_code;  // one more value with the free code 1
        bool accepted;
    };
    const Case cases[] = {{60, false, false, true}, {61, false, false, false}, {60, true, false, true},
                          {60, true, true, false}};
    std::ifstream in(test::data_file("markov_two_layers.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    for (const Case& c : cases) {
        std::string atoms;
        int number = 0;
        for (int a = 1; a <= c.atoms; ++a) {
            atoms += " ATOM  C  " + std::to_string(a) + "  0  0  0  0.5  1.0\n";
            for (int v = 0; v < 5; ++v) atoms += " " + std::to_string(c.numbered ? 10 * ++number + 1 : 11);
            atoms += "\n";
        }
        std::string stkd = text.str();
        const std::string first = " ATOM  C  1  0  0  0  0.5  1.0\n          0  0  0  0  0\n";
        stkd.replace(stkd.find(first), first.size(), atoms);
        if (c.free_code) {
            const std::string second = " ATOM  O  1  0  0  0.1  0.5  1.0\n          0  0  0  0  0\n";
            stkd.replace(stkd.find(second), second.size(), " ATOM  O  1  0  0  0.1  0.5  1.0\n 1 0 0 0 0\n");
        }
        std::ofstream("refined_list.stkd") << stkd;
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        error_message.clear();
        bool ok = false;
        Read_Stacking_File("refined_list.stkd", ok);
        EXPECT_EQ(ok, c.accepted) << c.atoms << " " << c.numbered << " " << c.free_code;
        if (c.accepted) {
            EXPECT_EQ(Stacking_Model.n_refined, 300);
        } else {
            EXPECT_NE(error_message.find("ERROR: more than 300 refined"), std::string::npos) << error_message;
        }
    }
}

// A random or semirandom stacking draws 1 to 5000 layers: a negative count (no layer
// drawn) and one beyond the sequence are refused, 0 as a missing count.
TEST(StkdStacking, RandomLayerCountLiesWithinTheSequence) {
    struct Case {
        const char* kind;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {{" RANDOM 5000\n", true, ""},
                          {" RANDOM 5001\n", false, "between 1 and 5000"},
                          {" RANDOM -5\n", false, "between 1 and 5000"},
                          {" RANDOM 0\n", false, "Number of layers is missing"},
                          {" SEMIRANDOM -5\n SEQ 1 2 1 2\n", false, "between 1 and 5000"},
                          {" SEMIRANDOM 300\n SEQ 1 2 1 2\n", true, ""}};
    std::ifstream in(test::data_file("markov_two_layers.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    for (const Case& c : cases) {
        std::string stkd = text.str();
        const std::string recursive = " RECURSIVE\n INFINITE\n";
        stkd.replace(stkd.find(recursive), recursive.size(), std::string(" EXPLICIT\n") + c.kind);
        std::ofstream("random_count.stkd") << stkd;
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        error_message.clear();
        bool ok = false;
        Read_Stacking_File("random_count.stkd", ok);
        EXPECT_EQ(ok, c.accepted) << c.kind;
        if (!c.accepted) {
            EXPECT_NE(error_message.find(c.message), std::string::npos) << c.kind << error_message;
        }
    }
}

// The refinement input with its EXPERIMENTAL section replaced by the given lines.
std::string refinement_with_experimental(const std::string& experimental) {
    std::ifstream in(test::data_file("markov_refinement_bgrinter.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    std::string stkd = text.str();
    return stkd.substr(0, stkd.find("EXPERIMENTAL")) + "EXPERIMENTAL\n" + experimental;
}

// Excluded regions are read up to the end of the file: a count above the lines left keeps
// its value and the regions not given stay unread.
TEST(StkdExperimental, ExcludedRegionsStopAtTheEndOfTheFile) {
    std::ofstream("regions_at_end.stkd")
        << refinement_with_experimental(" FILE observed.dat 1000 0\n FFORMAT DEFAULT\n BGRINTER b.bgr\n"
                                        " EXCLUDED_REGIONS 2\n 5.0 6.0\n");
    run_mode = 0;
    excl_low.fill(0.0f);
    excl_high.fill(0.0f);
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File("regions_at_end.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_EQ(n_excluded, 2);
    EXPECT_FLOAT_EQ(excl_low[0], 5.0f);
    EXPECT_FLOAT_EQ(excl_high[0], 6.0f);
    EXPECT_FLOAT_EQ(excl_low[1], 0.0f);
}

// An unreadable coefficient line of BGRCHEB is not reported: the coefficients keep what
// they held (here those of an earlier BGRCHEB line), in the model and in the global slots.
TEST(StkdExperimental, UnreadableChebychevCoefficientsKeepTheirValues) {
    std::ofstream("cheb_unreadable.stkd")
        << refinement_with_experimental(" FILE observed.dat 1000 0\n FFORMAT DEFAULT\n"
                                        " BGRCHEB 2\n 10.0 -2.5\n 0 0\n"
                                        " BGRCHEB 2\n! coefficients\n ten twenty\n 0 0\n");
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File("cheb_unreadable.stkd", ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_EQ(Stacking_Model.n_cheb_coeff, 2);
    EXPECT_FLOAT_EQ(Stacking_Model.cheb_coeff[0], 10.0f);
    EXPECT_FLOAT_EQ(Stacking_Model.cheb_coeff[1], -2.5f);
    EXPECT_FLOAT_EQ(global_values[17], 10.0f);
    EXPECT_FLOAT_EQ(global_values[18], -2.5f);
    EXPECT_EQ(n_global_codes, 19);
}

// Excluded regions and Chebychev coefficients beyond the model's tables (100 and 24) are
// refused, not cut to the tables.
TEST(StkdExperimental, CountsBeyondTheTablesAreRefused) {
    struct Case {
        const char* what;
        int count;
        bool accepted;
    };
    const Case cases[] = {{"regions", 100, true}, {"regions", 101, false}, {"cheb", 24, true}, {"cheb", 25, false}};
    for (const Case& c : cases) {
        std::string lines = " FILE observed.dat 1000 0\n FFORMAT DEFAULT\n";
        std::string numbers, codes;
        for (int i = 0; i < c.count; ++i) {
            numbers += " 1.0";
            codes += " 0";
        }
        if (std::string(c.what) == "regions") {
            lines += " BGRINTER b.bgr\n EXCLUDED_REGIONS " + std::to_string(c.count) + "\n";
            for (int i = 0; i < c.count; ++i) lines += " " + std::to_string(i) + ".0 " + std::to_string(i) + ".5\n";
        } else {
            lines += " BGRCHEB " + std::to_string(c.count) + "\n" + numbers + "\n" + codes + "\n";
        }
        std::ofstream("table_counts.stkd") << refinement_with_experimental(lines);
        run_mode = 0;
        n_excluded = 0;
        Stacking_Model = Stacking_Model_Type{};
        error_message.clear();
        bool ok = false;
        Read_Stacking_File("table_counts.stkd", ok);
        EXPECT_EQ(ok, c.accepted) << c.what << " " << c.count;
        if (!c.accepted) {
            EXPECT_NE(error_message.find("ERROR: more than"), std::string::npos) << c.what;
        }
        if (c.accepted && std::string(c.what) == "regions") {
            EXPECT_EQ(n_excluded, c.count);
            EXPECT_FLOAT_EQ(excl_high[std::size_t(c.count - 1)], float(c.count - 1) + 0.5f);
        }
        if (c.accepted && std::string(c.what) == "cheb") {
            EXPECT_EQ(Stacking_Model.n_cheb_coeff, c.count);
        }
    }
}

// The count of observed streaks runs from 1 to 99: with none the refinement has no
// observation, from 100 on the streaks' profile files would share one name.
TEST(StkdExperimental, StreakCountOutsideItsRangeIsRefused) {
    const std::pair<int, bool> cases[] = {{0, false}, {-1, false}, {1, true}, {99, true}, {100, false}};
    for (const auto& [count, accepted] : cases) {
        std::string lines = " EXPSTREAK " + std::to_string(count) + " 1.0 0\n";
        for (int i = 0; i < std::max(count, 0); ++i) lines += " streak" + std::to_string(i) + ".dat 1 0\n";
        std::ofstream("streak_count.stkd") << refinement_with_experimental(lines + " FFORMAT DEFAULT\n");
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        error_message.clear();
        bool ok = false;
        Read_Stacking_File("streak_count.stkd", ok);
        EXPECT_EQ(ok, accepted) << count;
        if (accepted) {
            EXPECT_EQ(n_streaks, count);
        } else {
            EXPECT_NE(error_message.find("ERROR reading experimental streak file instruction"), std::string::npos) << count;
        }
    }
}

// The last read decides: an EXPSTREAK line without the code of its scale, followed by
// good streak lines, is taken; a first streak line that cannot be read followed by a
// good one is not reported; an unreadable last streak line is refused.
TEST(StkdExperimental, TheLastReadOfTheStreakLinesDecides) {
    const struct {
        const char* lines;
        bool accepted;
        const char* second;  // the second streak's file name as read
    } cases[] = {
        {" EXPSTREAK 2 1.0\n a.dat 1 0\n b.dat 0 1\n", true, "b.dat"},
        {" EXPSTREAK 2 1.0 0\n a.dat x 0\n b.dat 0 1\n", true, "b.dat"},
        {" EXPSTREAK 2 1.0 0\n a.dat 1 0\n b.dat 0 y\n", false, ""},
        // a streak file's name holds 31 characters: a longer one is cut
        {" EXPSTREAK 2 1.0 0\n a.dat 1 0\n streak_along_00l_measured_at_300K.dat 0 1\n", true,
         "streak_along_00l_measured_at_30"},
    };
    for (const auto& [lines, accepted, second] : cases) {
        std::ofstream("streak_reads.stkd") << refinement_with_experimental(std::string(lines) + " FFORMAT DEFAULT\n");
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        error_message.clear();
        bool ok = false;
        Read_Stacking_File("streak_reads.stkd", ok);
        EXPECT_EQ(ok, accepted) << lines << error_message;
        if (accepted) {
            EXPECT_EQ(n_streaks, 2);
            EXPECT_EQ(streak_file[1], second);
            EXPECT_EQ(adapt_quad, 1);
        }
    }
}

// Nothing resets the flag of a viewer sequence between two readings of a run: a second
// file without KVS_CMD lines keeps it, with no command lines.
TEST(StkdStructural, ViewerSequenceFlagOutlivesTheReading) {
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File(test::data_file("viewer_two_layers.stkd"), ok);
    ASSERT_TRUE(ok) << error_message;
    ASSERT_TRUE(kvs_sequence);
    Read_Stacking_File(test::data_file("markov_two_layers.stkd"), ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_TRUE(kvs_sequence);
    EXPECT_EQ(n_kvs_commands, 0);
    kvs_sequence = false;
}

// The two-layer model with its TRANSITIONS section followed by the given lines.
std::string two_layers_with_transitions(const std::string& extra) {
    std::ifstream in(test::data_file("markov_two_layers.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    std::string stkd = text.str();
    stkd.insert(stkd.find("CALCULATION"), extra);
    return stkd;
}

bool read_text(const std::string& name, const std::string& stkd) {
    std::ofstream(name) << stkd;
    run_mode = 0;
    Stacking_Model = Stacking_Model_Type{};
    bool ok = false;
    Read_Stacking_File(name, ok);
    return ok;
}

// LT lines run through the pairs row by row and go on past the n x n pairs: a fifth LT
// line of a two-layer model fills the pair (3, 1), which no layer type uses.
TEST(StkdTransitions, LtLinesGoOnPastThePairsOfTheLayerTypes) {
    ASSERT_TRUE(read_text("fifth_lt.stkd", two_layers_with_transitions(" LT  0.25  0.5 0.5 2.0\n     0 0 0 0\n")))
        << error_message;
    const Stacking_Model_Type& m = Stacking_Model;
    EXPECT_FLOAT_EQ(m.alpha[1][0], 0.3f);  // (to 2, from 1)
    EXPECT_FLOAT_EQ(m.alpha[1][1], 0.4f);
    EXPECT_FLOAT_EQ(m.alpha[0][2], 0.25f);  // (to 1, from 3)
    EXPECT_FLOAT_EQ(m.r_vector[0][2][2], 2.0f);
    EXPECT_FLOAT_EQ(transition_values[pair_slot(3, 1)][0], 0.25f);
}

// A word of a table that cannot be read leaves the value of its pair as it was: here the
// probability 0.3 of the LT line, so that layer 1 still sums to one.
TEST(StkdTransitions, UnreadableTableWordKeepsTheValueOfItsPair) {
    const struct {
        const char* row1;
        bool ok;
        float alpha21;
    } cases[] = {{"0.7 abc", true, 0.3f}, {"0.7 0.3", true, 0.3f}, {"0.5 0.5", true, 0.5f}, {"0.7 0.1", false, 0.1f}};
    for (const auto& c : cases) {
        const std::string table = std::string(" TABLE ALPHA\n ") + c.row1 + "\n 0.6 0.4\n";
        EXPECT_EQ(read_text("table_word.stkd", two_layers_with_transitions(table)), c.ok) << c.row1;
        EXPECT_FLOAT_EQ(Stacking_Model.alpha[1][0], c.alpha21) << c.row1;
        EXPECT_FLOAT_EQ(transition_values[pair_slot(1, 2)][0], c.alpha21) << c.row1;
    }
}

}  // namespace
// The EXPERIMENTAL section refuses what it would otherwise leave unread or take as data:
// excluded regions announced beyond the end of the file, a Chebychev coefficient that is
// not a number; error_line names the line to mend (0: the file as a whole).
TEST(StkdReader, DamagedExperimentalSectionIsRefusedAtItsLine) {
    std::ifstream in(test::data_file("markov_refinement.stkd"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string model = text.str();
    const int last = int(std::count(model.begin(), model.end(), '\n'));
    struct Case {
        std::string from, to;
        int line;
    } cases[] = {{"   20.0\n   0\n", "   20.0\n   0\n EXCLUDED_REGIONS 2\n 10.0 12.0\n 13.0 fourteen\n", last + 3},
                 {"   20.0\n", "   NaN\n", last - 1},
                 {"   20.0\n   0\n", "   20.0\n   1e39\n", last}};
    for (const Case& c : cases) {
        std::string stkd = model;
        stkd.replace(stkd.find(c.from), c.from.size(), c.to);
        std::ofstream("damaged.stkd") << stkd;
        run_mode = 0;
        Stacking_Model = Stacking_Model_Type{};
        bool ok = true;
        Read_Stacking_File("damaged.stkd", ok);
        EXPECT_FALSE(ok) << c.to;
        EXPECT_NE(error_status, 0) << c.to;
        EXPECT_EQ(error_line, c.line) << c.to;
    }
}

}  // namespace stackfold
