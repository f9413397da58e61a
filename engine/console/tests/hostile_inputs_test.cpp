// korvcon on inputs that once broke it: each run stops with a message that names the
// file and the line, exits 1, and changes no input file; a failed run after a good one
// keeps the good run's outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

const fs::path hostile = fs::path(TEST_DATA_DIR) / "hostile";

// The output listing and the summary of the run of code.
bool is_listing(const std::string& name, const std::string& code) {
    return name == code + ".out" || name == code + ".sum";
}

// The listings of a run that reached its end, as the snapshot holds them: both there and
// closed with the run's end time.
void listings_hold_the_end(const std::map<std::string, std::string>& files, const std::string& code,
                           const std::string& what) {
    for (const std::string& name : {code + ".out", code + ".sum"}) {
        const auto at = files.find(name);
        ASSERT_NE(at, files.end()) << what << ": " << name;
        EXPECT_NE(at->second.find(" => Run finished at: "), std::string::npos) << what << ": " << name;
    }
}

// The field (0-based, blank-separated) of the first line that starts with head replaced.
void replace_field(const fs::path& file, const std::string& head, std::size_t field, const std::string& value) {
    auto lines = lines_of(contents(file));
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    ASSERT_NE(line, lines.end()) << head;
    std::size_t at = 0;
    for (std::size_t k = 0;; ++k) {
        at = line->find_first_not_of(' ', at);
        ASSERT_NE(at, std::string::npos) << head << " field " << field;
        const std::size_t end = std::min(line->find(' ', at), line->size());
        if (k == field) {
            line->replace(at, end - at, value);
            break;
        }
        at = end;
    }
    std::ofstream out(file);
    for (const std::string& l : lines) out << l << "\n";
}

class HostileInputs : public Fixture {
protected:
    // The bundled files of the code, then the hostile files over them.
    void stage(const std::vector<std::string>& bundled, const std::string& case_folder) {
        for (const std::string& f : bundled) copy(f);
        if (!fs::is_directory(hostile / case_folder)) return;  // a case made by an edit alone
        for (const auto& e : fs::directory_iterator(hostile / case_folder))
            fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    // The text of every file of the folder but the screen.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "screen.txt") m[e.path().filename().string()] = contents(e.path());
        return m;
    }
};

TEST_F(HostileInputs, EachIsRefusedWithItsFileAndLineAndChangesNoInput) {
    struct Case {
        const char* folder;
        std::vector<std::string> bundled;
        std::string code, data;
        std::vector<std::string> expected;  // lines of the screen
        std::function<void(const fs::path&)> edit = {};  // applied to the staged folder
    };
    const std::vector<std::string> garnet = {"garnet.pcr", "garnet.raw", "korvane.dim"};
    const std::vector<std::string> nac = {"nac.pcr", "PG3_22048.gsa", "korvane.dim"};
    const std::string gsa = "PG3_22048.gsa";
    // The data line of the bank's 101st point (line 115 of the file) replaced.
    auto line_115 = [gsa](const std::string& text) {
        return [gsa, text](const fs::path& d) {
            auto lines = lines_of(contents(d / gsa));
            lines.at(114) = text;
            std::ofstream out(d / gsa);
            for (const std::string& l : lines) out << l << "\n";
        };
    };
    const Case cases[] = {
        {"fap_negative_step",
         {"fap.pcr", "FAP.XRA", "korvane.dim"},
         "fap",
         "FAP.XRA",
         {" => Please check the file FAP.XRA at line:      2 !",
          " => Error in the input GSAS-file: the step of the BANK line must be positive!"}},
        {"garnet_counts_nan",
         garnet,
         "garnet",
         "garnet.raw",
         {" => Please check the file garnet.raw at line:    101 !",
          " => Error in the input GSAS-file: a value is not a number, infinite or too large!"}},
        {"garnet_counts_inf",
         garnet,
         "garnet",
         "garnet.raw",
         {" => Please check the file garnet.raw at line:    101 !",
          " => Error in the input GSAS-file: a value is not a number, infinite or too large!"}},
        {"dim_negative_maxreflx", garnet, "garnet", "garnet.raw", {" =>  Too many reflections      -5"}},
        // The occupancy of Y is 0 while its B is refined: the matrix is singular.
        {"garnet_singular_y",
         garnet,
         "garnet",
         "garnet.raw",
         {"  ==> Singular matrix!!, problem with Biso_Y_ph1 no.:      14"},
         [](const fs::path& d) { replace_field(d / "garnet.pcr", "Y      Y", 6, "0.00000"); }},
        // A width far beyond any pattern is read as it stands: the peaks spread flat over
        // the pattern and the scale can no longer be refined.
        {"garnet_huge_u", garnet, "garnet", "garnet.raw",
         {"  ==> Singular matrix!!, problem with Scale_ph1_pat1 no.:       1"},
         [](const fs::path& d) { replace_field(d / "garnet.pcr", "   0.143400  -0.357900", 0, "1.0e10"); }},
        // A cell edge of 99999 A: the reflections of the range are counted before the
        // generator sweeps the cell's hkl box, and the run stops on too many reflections.
        {"garnet_cell_99999",
         garnet,
         "garnet",
         "garnet.raw",
         {" =>  Too many reflections   20000", " =>  Too many reflections"},
         [](const fs::path& d) {
             replace_field(d / "garnet.pcr", "  12.190000  12.190000", 0, "99999.000");
         }},
        // A background code beyond any parameter number: the decoding says which.
        {"garnet_background_code_huge",
         garnet,
         "garnet",
         "garnet.raw",
         {" =>  Error during treating the content of the PCR file:",
          " =>                         Error in a code: ************",
          " =>     The maximum number of parameters is:  500"},
         [](const fs::path& d) {
             replace_field(d / "garnet.pcr", "      21.00     31.00", 0, "2147483648");
         }},
        // The data file read as a multi-bank file: a refused line is quoted as it stands,
        // leading blanks included, and named by FindFMT's own line.
        {"garnet_multibank_bad_line",
         garnet,
         "garnet",
         "garnet.raw",
         {" =>  FindFMT: invalid character in a numeric field !", " =>  '   24.05  1x.0   1.0'",
          " =>  ------------^", " => Please check your input file at line:      5 !",
          " =>  Program interrupted"},
         [](const fs::path& d) {
             replace_field(d / "garnet.pcr", "   0   0   1   0   1   0", 10, "14");
             std::ofstream(d / "garnet.raw") << "garnet\nBANK 1\n   24.00  10.0   1.0\n   24.02  11.0   1.0\n"
                                                "   24.05  1x.0   1.0\n   24.08  12.0   1.0\n";
         }},
        // A blank line inside the bank of the multi-bank file is no data line; FindFMT
        // refuses an empty field without message lines.
        {"nac_blank_line",
         nac,
         "nac",
         gsa,
         {" =>  Error reading a profile DATA file:", " =>  Program interrupted"},
         line_115("")},
    };
    for (const Case& c : cases) {
        dir_ = fresh_folder(std::string("hostile_") + c.folder);
        stage(c.bundled, c.folder);
        if (c.edit) c.edit(dir_);
        const auto before = snapshot();
        EXPECT_EQ(run({c.code, c.data}), 1) << c.folder << "\n" << screen_;
        const auto lines = lines_of(screen_);
        for (const std::string& e : c.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << c.folder << ": " << e << "\n" << screen_;
        // A refinement that ended abnormally completes its run: its listings, which hold
        // the reason, are kept; nothing else is replaced.
        const bool ended = screen_.find(" => END   Date:") != std::string::npos;
        const auto after = snapshot();
        if (ended) listings_hold_the_end(after, c.code, c.folder);
        for (const auto& [name, text] : before) {
            ASSERT_TRUE(after.count(name)) << c.folder << ": " << name;
            if (ended && is_listing(name, c.code)) continue;
            EXPECT_EQ(after.at(name), text) << c.folder << ": " << name << " changed";
        }
    }
}

// Damaged copies of the integrated intensities of the dipyridyl refinement: each is refused
// at its line, none read as the reflections before the damage.
TEST_F(HostileInputs, DamagedIntegratedIntensitiesAreRefusedAtTheirLine) {
    const fs::path source = root / "engine" / "data" / "tests" / "data" / "S2dipyridyl_F2.int";
    const std::string whole = contents(source);
    auto line_start = [&](int n) {  // offset of line n (1-based)
        std::size_t at = 0;
        for (int k = 1; k < n; ++k) at = whole.find('\n', at) + 1;
        return at;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string head = " =>  Error in the integrated intensity file dipyridyl.int, line ";
    std::string unreadable = whole;
    unreadable.replace(line_start(2258), 4, "   XYZ");
    std::string nul = whole;
    nul[line_start(1000) + 30] = '\0';
    // The last record cut inside its intensity, without its line end.
    std::string cut = whole.substr(0, line_start(4511) + 22);
    const Case cases[] = {
        {"unreadable_record", unreadable, head + "2258: a data record cannot be read!"},
        {"nul_byte", nul, head + "1000: a record holds a NUL or another control character!"},
        {"last_record_cut", cut, head + "4511: a data record cannot be read!"},
    };
    for (const Case& c : cases) {
        dir_ = fresh_folder(std::string("hostile_int_") + c.name);
        copy("dipyridyl.pcr");
        {
            std::ofstream out(dir_ / "dipyridyl.int", std::ios::binary);
            out << c.text;
        }
        const auto before = snapshot();
        EXPECT_EQ(run({"dipyridyl"}), 1) << c.name << "\n" << screen_;
        const auto lines = lines_of(screen_);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end()) << c.name << "\n" << screen_;
        EXPECT_EQ(screen_.find("Total Number of reflections"), std::string::npos) << c.name;
        const auto after = snapshot();
        for (const auto& [file, text] : before) {
            ASSERT_TRUE(after.count(file)) << c.name << ": " << file;
            EXPECT_TRUE(after.at(file) == text) << c.name << ": " << file << " changed";
        }
    }
}

// The control file is rewritten (Pcr = 1) and the listings replaced only by a run that
// ends well: a failed run leaves the files of the good run as they were, and no
// temporary file.
TEST_F(HostileInputs, AFailedRunKeepsTheOutputsAndTheControlFileOfTheGoodRun) {
    stage({"garnet.pcr", "garnet.raw", "korvane.dim"}, "garnet_counts_nan");
    copy("garnet.raw");
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_NE(screen_.find(" => END"), std::string::npos);
    const auto good = snapshot();
    for (const char* f : {"garnet.out", "garnet.sum", "garnet.prf", "garnet.pcr"}) ASSERT_TRUE(good.count(f)) << f;
    EXPECT_NE(good.at("garnet.pcr"), example("garnet.pcr"));  // rewritten with the new values
    fs::copy_file(hostile / "garnet_counts_nan" / "garnet.raw", dir_ / "garnet.raw",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(run({"garnet", "garnet.raw"}), 1) << screen_;
    auto after = snapshot();
    EXPECT_NE(after.at("garnet.raw"), good.at("garnet.raw"));
    after.erase("garnet.raw");
    auto kept = good;
    kept.erase("garnet.raw");
    EXPECT_EQ(after, kept);
}

// A run that fails late, after its cycles (a write refused, a file-size limit, a
// singular matrix), after a run that finished: every output of the finished run stays
// byte for byte (the control file, the listings, the profile file and the viewer file,
// also the one written at every cycle), and no temporary file is left.
TEST_F(HostileInputs, ARunThatFailsLateKeepsEveryOutputOfTheFinishedRun) {
    struct Case {
        const char* name;
        bool viewer_every_cycle;  // Ls2 = 5
        const char* folder_in_the_way;  // an output replaced by a folder of its name
        const char* before;       // a shell command before the run
        const char* message;      // a line of the screen holds it
        bool cif_files = false;   // Rpa = -1: the CIF files and the VESTA file of the structure
    };
    const Case cases[] = {
        {"profile_file_a_folder", false, "garnet.prf", "", " => Error opening file: garnet.prf Unit:17"},
        {"profile_file_a_folder_cycle_viewer", true, "garnet.prf", "",
         " => Error opening file: garnet.prf Unit:17"},
        {"viewer_file_a_folder", false, "garnet1.kvs", "", " => Error opening file: garnet1.kvs"},
        {"cycle_viewer_file_a_folder", true, "garnet1.kvs", "", " => Error opening file: garnet1.kvs"},
        // 100 blocks (of 512 or 1024 bytes): less than the profile file.
        {"file_size_limit", true, nullptr, "ulimit -f 100", "': File too large"},
        {"singular_matrix", true, nullptr, "", "Singular Matrix!!"},
        // Above the profile file, below the powder CIF (written after the structure's CIF and
        // VESTA files): the run fails at its last outputs.
        {"file_size_limit_in_the_powder_cif", false, nullptr, "ulimit -f 300", "_prof.cif': File too large", true},
        {"file_size_limit_in_the_powder_cif_cycle_viewer", true, nullptr, "ulimit -f 300",
         "_prof.cif': File too large", true},
    };
    for (const Case& c : cases) {
        dir_ = fresh_folder(std::string("late_") + c.name);
        stage({"garnet.pcr", "garnet.raw", "korvane.dim"}, "none");
        if (c.cif_files) replace_field(dir_ / "garnet.pcr", "   0   0   1   0   1   0   0   0   0   3  12", 11, "-1");
        if (c.viewer_every_cycle)
            replace_field(dir_ / "garnet.pcr", "   0   0   1   0   1   0   0   0   0   3  12", 6, "5");
        ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << c.name << "\n" << screen_;
        auto good = snapshot();
        for (const char* f : {"garnet.out", "garnet.sum", "garnet.prf", "garnet.pcr", "garnet1.kvs"})
            ASSERT_TRUE(good.count(f)) << c.name << ": " << f;
        if (c.cif_files) {
            for (const char* f : {"garnet.cif", "garnet_prof.cif", "garnet.vesta"})
                ASSERT_TRUE(good.count(f)) << c.name << ": " << f;
        }
        if (c.folder_in_the_way) {
            fs::remove(dir_ / c.folder_in_the_way);
            fs::create_directory(dir_ / c.folder_in_the_way);
            good.erase(c.folder_in_the_way);
        }
        if (std::string(c.name) == "singular_matrix") {
            replace_field(dir_ / "garnet.pcr", "Y      Y", 6, "0.00000");
            good["garnet.pcr"] = file("garnet.pcr");
        }
        EXPECT_EQ(run_korvcon(dir_, {"garnet", "garnet.raw"}, "/dev/null", "", c.before), 1) << c.name;
        screen_ = file("screen.txt");
        EXPECT_NE(screen_.find(c.message), std::string::npos) << c.name << "\n" << screen_;
        const bool ended = std::string(c.name) == "singular_matrix";
        EXPECT_EQ(screen_.find(" => END") != std::string::npos, ended) << c.name;
        auto after = snapshot();
        after.erase(c.folder_in_the_way ? c.folder_in_the_way : "");
        if (ended) listings_hold_the_end(after, "garnet", c.name);
        for (const auto& [name, text] : good) {
            ASSERT_TRUE(after.count(name)) << c.name << ": " << name;
            if (ended && is_listing(name, "garnet")) continue;
            EXPECT_EQ(after.at(name), text) << c.name << ": " << name << " changed";
        }
        for (const auto& [name, text] : after) EXPECT_TRUE(good.count(name)) << c.name << ": " << name << " left";
    }
}

// One damage of one input after a good run in the same folder: the run is refused with a
// message that names the file (and the line, where one is to blame), status 1, and every
// output of the good run stays byte for byte, with no file added. Grouped by the reader
// that meets the damage.
TEST_F(HostileInputs, DamageAfterAGoodRunIsRefusedWithItsFileAndLineAndKeepsTheGoodOutputs) {
    struct Case {
        const char* name;
        std::vector<std::string> bundled;
        std::vector<std::string> arguments;
        std::string damaged;                // the file the damage changes
        std::function<void(const fs::path&)> damage;
        std::vector<std::string> expected;  // lines of the screen
        std::vector<std::string> absent{};  // lines the screen must not hold
    };
    const std::vector<std::string> garnet = {"garnet.pcr", "garnet.raw", "korvane.dim"};
    const std::vector<std::string> nac = {"nac.pcr", "PG3_22048.gsa", "korvane.dim"};
    const std::vector<std::string> dipyridyl = {"dipyridyl.pcr", "dipyridyl.int"};
    // The bundled file with one line (1-based) replaced, or its text replaced whole.
    auto line_of = [](const std::string& name, int n, const std::string& text) {
        return [name, n, text](const fs::path& d) {
            auto lines = lines_of(example(name));
            ASSERT_LT(static_cast<std::size_t>(n - 1), lines.size());
            lines[static_cast<std::size_t>(n - 1)] = text;
            std::ofstream out(d / name, std::ios::binary);
            for (const std::string& l : lines) out << l << "\n";
        };
    };
    auto whole = [](const std::string& name, const std::string& text) {
        return [name, text](const fs::path& d) { std::ofstream(d / name, std::ios::binary) << text; };
    };
    const std::string overlap = " =>  Excessive peak overlap";
    const Case cases[] = {
        // The control file, read and set up.
        {"occupancy_1e11", garnet, {"garnet", "garnet.raw"}, "garnet.pcr",
         line_of("garnet.pcr", 29, "Y      Y      0.12500  0.00000  0.25000  0.50000   1e11       0   0   0    0"),
         {"  ==> Chi2 is not a finite number at cycle no.:       1"}},
        {"code_1e11", garnet, {"garnet", "garnet.raw"}, "garnet.pcr",
         line_of("garnet.pcr", 30, "                0.00     0.00     0.00   1e11        0.00"),
         {" =>                         Error in a code: ************",
          " =>     The maximum number of parameters is:  500"}},
        {"background_points_300", garnet, {"garnet", "garnet.raw"}, "garnet.pcr",
         line_of("garnet.pcr", 3, "   1   7   1 300   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0"),
         {" =>          Number of backg. points/pattern: 300", " =>  Too many background points"}},
        {"space_group_illegal", garnet, {"garnet", "garnet.raw"}, "garnet.pcr",
         line_of("garnet.pcr", 27, "Q z -9 q                  <--Space group symbol"),
         {" => Space Group Symbol Q z -9 q             is illegal: reflections cannot be generated!"}},
        {"scattering_length_unknown", garnet, {"garnet", "garnet.raw"}, "garnet.pcr",
         line_of("garnet.pcr", 29, "Y      QQ     0.12500  0.00000  0.25000  0.50000   0.25000   0   0   0    0"),
         {" => Scattering length NOT FOUND for *QQ   *", " =>  Some scattering length NOT FOUND"},
         {" => Please check your input file at line:     29 !", " => Please check the file garnet.pcr"}},
        // A cell of 1.19 A: no reflection within the pattern.
        {"no_reflections", garnet, {"garnet", "garnet.raw"}, "garnet.pcr",
         line_of("garnet.pcr", 49, "   1.190000   1.190000   1.190000  90.000000  90.000000  90.000000"),
         {" =>  NO REFLECTIONS FOUND -> Check your input data"}},
        // The integrated intensities.
        {"int_format_count_huge", dipyridyl, {"dipyridyl"}, "dipyridyl.int",
         line_of("dipyridyl.int", 2, "(3i4,2f12.2,i4,3f8.2,99999999999x)"),
         {" =>  No reflection read: Probably the format given in the INT file is wrong", " =>  Zero reflections!!"}},
        {"int_empty", dipyridyl, {"dipyridyl"}, "dipyridyl.int", whole("dipyridyl.int", ""),
         {" => Error reading the format item in the integrated intensity file"}},
        {"int_title_only", dipyridyl, {"dipyridyl"}, "dipyridyl.int", whole("dipyridyl.int", "S2dipyridyl\n"),
         {" => Error reading the format item in the integrated intensity file"}},
        // The dimension file: a record that does not read takes its standard value with a
        // warning that names its line; the time-of-flight run needs the MaxOVERL it lost.
        {"dim_letters", nac, {"nac", "PG3_22048.gsa"}, "korvane.dim",
         line_of("korvane.dim", 4, "MaxOVERL = 8x00  ! reflections"),
         {"=>       WARNING: error reading MaxOVERL  in file korvane.dim", overlap}},
        {"dim_cut_record", nac, {"nac", "PG3_22048.gsa"}, "korvane.dim",
         whole("korvane.dim", "MaxPOINT = 70000 ! points\nMaxREFLX = 20000 ! reflections\nMaxPARAM = 500 ! "
                              "parameters\nMaxOVERL = 80"),
         {"=>       WARNING: error reading MaxOVERL  in file korvane.dim", overlap}},
        {"dim_ends_early", nac, {"nac", "PG3_22048.gsa"}, "korvane.dim",
         whole("korvane.dim", "MaxPOINT = 70000 ! points\nMaxREFLX = 20000 ! reflections\n"),
         {"=>       WARNING: error reading MaxPARAM  in file korvane.dim",
          "=>       WARNING: error reading MaxOVERL  in file korvane.dim", overlap}},
        {"dim_empty", nac, {"nac", "PG3_22048.gsa"}, "korvane.dim", whole("korvane.dim", ""),
         {"=>       WARNING: error reading MaxPOINT in file korvane.dim",
          "=>       WARNING: error reading MaxOVERL  in file korvane.dim", overlap}},
        {"dim_a_folder", nac, {"nac", "PG3_22048.gsa"}, "korvane.dim",
         [](const fs::path& d) {
             fs::remove(d / "korvane.dim");
             fs::create_directory(d / "korvane.dim");
         },
         {"=>       WARNING: error opening file korvane.dim", overlap}},
    };
    for (const Case& c : cases) {
        dir_ = fresh_folder(std::string("damage_") + c.name);
        stage(c.bundled, "none");
        ASSERT_EQ(run(c.arguments), 0) << c.name << "\n" << screen_;
        auto good = snapshot();
        ASSERT_TRUE(good.count(c.arguments[0] + ".out") && good.count(c.arguments[0] + ".sum")) << c.name;
        c.damage(dir_);
        good.erase(c.damaged);
        EXPECT_EQ(run(c.arguments), 1) << c.name << "\n" << screen_;
        const auto lines = lines_of(screen_);
        for (const std::string& e : c.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << c.name << ": " << e << "\n" << screen_;
        for (const std::string& e : c.absent)
            EXPECT_EQ(std::find(lines.begin(), lines.end(), e), lines.end()) << c.name << ": " << e << "\n" << screen_;
        const bool ended = screen_.find(" => END   Date:") != std::string::npos;
        auto after = snapshot();
        after.erase(c.damaged);
        if (ended) listings_hold_the_end(after, c.arguments[0], c.name);
        for (const auto& [name, text] : good) {
            ASSERT_TRUE(after.count(name)) << c.name << ": " << name;
            if (ended && is_listing(name, c.arguments[0])) continue;
            EXPECT_TRUE(after.at(name) == text) << c.name << ": " << name << " changed";
        }
        for (const auto& [name, text] : after) EXPECT_TRUE(good.count(name)) << c.name << ": " << name << " left";
    }
}

// A symbol that names no space group stops the set-up with that refusal alone: no line
// or file note before it, and nothing of the run after it.
TEST_F(HostileInputs, IllegalSpaceGroupSymbolStopsWithItsOwnMessageAlone) {
    copy("dipyridyl.int");
    auto lines = lines_of(example("dipyridyl.pcr"));
    ASSERT_EQ(lines.at(22).rfind("P 21/c ", 0), 0u);
    lines.at(22) = "Q 9 9                     <--Space group symbol";
    {
        std::ofstream out(dir_ / "dipyridyl.pcr", std::ios::binary);
        for (const std::string& l : lines) out << l << "\n";
    }
    EXPECT_EQ(run({"dipyridyl"}), 1) << screen_;
    const auto shown = lines_of(screen_);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), " => Space Group Symbol Q 9 9                is illegal: reflections cannot be generated!")
        << screen_;
    EXPECT_EQ(screen_.find("Please check"), std::string::npos) << screen_;
    EXPECT_EQ(file("dipyridyl.out").find("Please check"), std::string::npos);
}

}  // namespace
