// Runs of the main routine one after the other in one process give what each gives in a
// process of its own: a run starts from the state of a new run, whatever ran before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/cif_archive/tavrex_report_header.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/tavrex_loop.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

#include <sys/wait.h>

using namespace tavrex_test;

namespace {

namespace fs = std::filesystem;

// The files a run writes, without the lines that hold the date, the time or the folder.
std::string outputs() {
    // A line is dropped whole when a time such as 12:34:56 stands anywhere in it, so one clock
    // stamp cannot make two equal runs differ. Being static, the expression is compiled on the
    // first call only.
    static const std::regex clock("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    std::string text;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    // The order in which a directory is iterated is unspecified, so the names are sorted before
    // the texts are joined. Without this, two folders with the same content could give different
    // strings.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        // The prepared inputs are passed over, and with them every .cif file a run writes. The
        // file screen.txt has to be left out because only the runs started through the shell
        // create it.
        if (n.ends_with(".cfl") || n.ends_with(".cif") || n == "screen.txt") continue;
        // The heading puts the file name into the compared text, so a file that is absent, extra
        // or empty shows as a difference too.
        text += "=== " + n + "\n";
        for (const std::string& l : odx_test::file_lines(n))
            if (!std::regex_search(l, clock) && l.find("Working directory") == std::string::npos) text += l + "\n";
    }
    return text;
}

// Each keyword file is run first by the built program in its own process, which gives the expected
// status and text. The same files are then run inside the test process, one after the other, and
// compared with those results.
TEST(OneProcess, RunsAfterOthersGiveWhatTheyGiveAlone) {
    const std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif");
    const std::map<std::string, std::string> runs = {
        {"chemistry", odx_test::file_text(std::string(TEST_DATA_DIR) + "/chemistry.cfl")},
        {"symmetry", odx_test::file_text(std::string(TEST_DATA_DIR) + "/symmetry.cfl")},
        {"powder", odx_test::file_text(std::string(TEST_DATA_DIR) + "/powder.cfl")},
        {"report", "READ_CIF dipy.cif\nWAVE X_MO\nCHEM C10 H8 N2 S2\nZUNIT 8\nSIZE 0.45 0.21 0.09\nMU\nREPORT TXT dipy.cif\n"},
        {"absorption", "CELL 10 10 10 90 90 90\nWAVE X_MO\nSIZE 0.2 0.2 0.2\nMU\n"},
        {"report_of_a_bare_cif", "REPORT TXT bare.cif\n"},
    };
    // This deletes everything in the current folder, so the working folder must already be the one
    // made for the runs. Emptying it keeps the files of one run out of the outputs() text of the
    // next.
    auto prepare = [&](const std::string& name, const std::string& keywords) {
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        write_file("dipy.cif", cif);
        write_file("bare.cif", "data_bare\n_cell_length_a 5\n");
        write_file(name + ".cfl", keywords);
    };
    const fs::path here = fs::current_path();
    std::map<std::string, std::pair<int, std::string>> alone;
    fs::create_directories("alone");
    fs::current_path("alone");
    for (const auto& [name, keywords] : runs) {
        prepare(name, keywords);
        // Input comes from /dev/null, so a prompt meets end of file instead of waiting for a key.
        // The quotes keep a program path with spaces in one piece.
        const int status = std::system(("'" + std::string(TAVREX_BINARY) + "' " + name + ".cfl < /dev/null > screen.txt 2>&1").c_str());
        // std::system returns a wait status, and WEXITSTATUS has a meaning only when WIFEXITED
        // holds; -1 marks the other endings.
        alone[name] = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, outputs()};
    }
    fs::current_path(here);
    struct Stopped {
        int code;
    };
    // Throwing from the handler brings a stop back to the catch below with its exit code, so the
    // test process lives on for the next run. The earlier handler is kept and put back at the end.
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    std::vector<std::string> order;
    for (const auto& r : runs) order.push_back(r.first);
    // The names go in once forwards and once backwards, so the six files give twelve runs. Of two
    // files, each therefore runs at some point after the other, and the last of the forward pass,
    // "symmetry", runs twice in a row.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) order.push_back(it->first);
    fs::create_directories("one");
    fs::current_path("one");
    for (const std::string& name : order) {
        prepare(name, runs.at(name));
        int status = -1;
        try {
            tavrex::outside_programs_allowed = false;
            status = tavrex::Tavrex_Main({name + ".cfl"});
        } catch (const Stopped& s) {
            status = s.code;
        }
        // These calls stand after the try block so that they follow a normal return and a stop
        // alike, and they come before outputs() reads the folder.
        rt::close_all();
        rt::discard_replacements();
        EXPECT_EQ(status, alone[name].first) << name;
        const std::string got = outputs();
        const std::string& want = alone[name].second;
        // After the loop this is the index of the first differing character, or the length of the
        // shorter text when one begins with the other.
        std::size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        // Steps back to the start of the line that holds the difference. For "ab\ncd" against
        // "ab\ncx" the texts part at 4, the newline before it is at 2, and the message starts at 3
        // with "cd".
        const std::size_t line = want.rfind('\n', at) == std::string::npos ? 0 : want.rfind('\n', at) + 1;
        // The start can lie one past the end of the text obtained: with "ab\n" wanted and "ab"
        // obtained it is 3, while the size is 2. substr would throw there, hence the std::min.
        EXPECT_TRUE(got == want) << name << ": first difference at\n" << want.substr(line, 160) << "\n"
                                 << got.substr(std::min(line, got.size()), 160);
    }
    fs::current_path(here);
    rt::set_stop_handler(previous);
}

// The reflection list is allocated at start, after the settings, to the capacity they
// leave, before any reflection file is read; a keyword file without one keeps it empty.
TEST(OneProcess, TheReflectionListIsAllocatedAtStartToTheCapacityOfTheSettings) {
    struct Stopped {
        int code;
    };
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    struct Case {
        const char* settings;  // hkl_reflections, or none
        std::size_t entries;
    };
    // With no settings file the capacity is 500000; a smaller value is taken as it is, and 600000
    // is held to 500000. Zero still counts as allocated, with empty arrays.
    const Case cases[] = {{nullptr, 500000}, {"1000", 1000}, {"600000", 500000}, {"0", 0}};
    const fs::path here = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings");
        // A folder for each case keeps the tavrex.ini of one case from being read in another.
        const std::string folder = std::string("start_") + (c.settings ? c.settings : "none");
        fs::create_directories(folder);
        fs::current_path(folder);
        if (c.settings) write_file("tavrex.ini", std::string("[ARRAYS DIMENSIONS]\nhkl_reflections = ") + c.settings + "\n");
        write_file("cell.cfl", "CELL 5 6 7 90 90 90\n");
        // Cleared before the run, so that the sizes checked below cannot be left over from the
        // case before.
        tavrex::HKL_arrays = tavrex::HKL_arrays_type{};
        try {
            tavrex::outside_programs_allowed = false;
            tavrex::Tavrex_Main({"cell.cfl"});
        } catch (const Stopped&) {
        }
        rt::close_all();
        rt::discard_replacements();
        const tavrex::HKL_arrays_type& a = tavrex::HKL_arrays;
        EXPECT_TRUE(a.allocated);
        // The arrays have the size of the capacity, while n_ref counts reflections; no reflection
        // file was named, so it stays at zero.
        EXPECT_EQ(a.n_ref, 0);
        for (const std::size_t n : {a.h.size(), a.F2.size(), a.sinTheta_lambda.size(), a.HKL_line.size(), a.HKL_flag.size(),
                                    a.cos_dir.size(), a.HKL_search_ok.size()})
            EXPECT_EQ(n, c.entries);
        fs::current_path(here);
    }
    rt::set_stop_handler(previous);
}

// A settings file names the report's programs for its own run only: the next run, without
// one, names the program's own references again, and the report's default team.
TEST(OneProcess, ReportAfterARunWithSettingsNamesTheDefaultPrograms) {
    const std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif");
    struct Stopped {
        int code;
    };
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    // Runs the report in a folder of its own and returns the text of outputs(). It leaves by "..",
    // so the folder name must be a single level below the starting folder.
    auto run = [&](const std::string& folder, bool settings) {
        fs::create_directories(folder);
        fs::current_path(folder);
        write_file("dipy.cif", cif);
        if (settings)
            write_file("tavrex.ini", "[STRUCTURE PROGRAMS]\nstructure_refinement_reference = My own reference\n");
        write_file("report.cfl", "READ_CIF dipy.cif\nREPORT TXT dipy.cif\n");
        try {
            tavrex::outside_programs_allowed = false;
            tavrex::Tavrex_Main({"report.cfl"});
        } catch (const Stopped&) {
        }
        rt::close_all();
        rt::discard_replacements();
        const std::string text = outputs();
        fs::current_path("..");
        return text;
    };
    EXPECT_NE(run("with_settings", true).find("My own reference"), std::string::npos);
    // A user and team of the report left by earlier work in the process.
    tavrex::report_settings.user_team = "Left behind";
    // This run has to come second: it checks that neither the settings of the first run nor the
    // team set just above is carried over.
    const std::string plain = run("without_settings", false);
    EXPECT_EQ(plain.find("My own reference"), std::string::npos);
    EXPECT_EQ(plain.find("Left behind"), std::string::npos);
    EXPECT_NE(plain.find("<TITLE>Structural report [?]</TITLE>"), std::string::npos);
    EXPECT_NE(plain.find("G. M. Sheldrick, Acta Cryst. (2015) C71, 3-8."), std::string::npos);
    rt::set_stop_handler(previous);
}

}  // namespace
