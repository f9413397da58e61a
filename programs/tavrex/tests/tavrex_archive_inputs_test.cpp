// What the archive CIF takes from its inputs: the job CIF's space group, read from its
// Hermann-Mauguin symbol as the refinement program wrote it, and the framed experiment
// lines of import.cif.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using tavrex_test::write_file;

// Feeds the archive step with small input files in the working directory and checks what it takes
// from them, on two paths. Where the finished archive matters, a test writes job.cif and
// import.cif, runs the built program and reads tavrex_archive.cif; otherwise it calls the readers,
// or create_archive_CIF itself, inside the test process. The file names are fixed and shared, so
// each test writes its inputs before it uses them.
const std::string data = std::string(TEST_DATA_DIR) + "/";

// Standard input comes from /dev/null, so a prompt meets end of file instead of waiting. The shell
// splits the arguments at blanks, which makes three words of "CREATE_ARCHIVE job import", while
// the quoted program path may hold blanks. The result is the status from std::system, 0 on
// success.
int run_tavrex(const std::string& arguments) {
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < /dev/null > screen.txt 2>&1";
    return std::system(command.c_str());
}

// Swaps the first quoted symbol of the test data, padding included. That exact text must be in the
// data file: if find fails, replace throws std::out_of_range.
std::string with_symbol(const std::string& symbol) {
    std::string job = odx_test::file_text(data + "cif_dipyridyl.cif");
    const std::string written = "'P21/c  '";
    job.replace(job.find(written), written.size(), "'" + symbol + "'");
    return job;
}

// Matches only at the start of a line and returns the first hit. A missing item gives an empty
// string, so the comparison fails and shows it.
std::string item_line(const std::vector<std::string>& lines, const std::string& name) {
    for (const auto& l : lines)
        if (l.rfind(name, 0) == 0) return l;
    return std::string();
}

TEST(CifArchiveSpaceGroup, SymbolsAsTheJobCifWritesThem) {
    // The spellings cover missing blanks, "_" in screw axes and the ":H" setting mark, which is
    // dropped. A full symbol stays full: P121/c1 becomes 'P 1 21/c 1', not 'P 21/c', though both
    // are number 14.
    struct Case {
        const char* written;
        const char* symbol;
        const char* number;
    } cases[] = {
        {"P21/c", "'P 21/c'", "14"},       {"P 21/c", "'P 21/c'", "14"},        {"P2_1/c", "'P 21/c'", "14"},
        {"P121/c1", "'P 1 21/c 1'", "14"}, {"Pbca", "'P b c a'", "61"},         {"P4_2/mnm", "'P 42/m n m'", "136"},
        {"Fm-3m", "'F m -3 m'", "225"},    {"R-3:H", "'R -3'", "148"},          {"R -3 :H", "'R -3'", "148"},
    };
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    for (const auto& c : cases) {
        write_file("job.cif", with_symbol(c.written));
        ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job import"), 0) << c.written;
        auto archive = odx_test::file_lines("tavrex_archive.cif");
        EXPECT_EQ(item_line(archive, "_space_group_name_H-M_alt"),
                  "_space_group_name_H-M_alt                " + std::string(c.symbol))
            << c.written;
        // The number is right-justified in 22 columns after the name: "14" gets 20 blanks before
        // it.
        EXPECT_EQ(item_line(archive, "_space_group_IT_number"),
                  "_space_group_IT_number" + std::string(22 - std::string(c.number).size(), ' ') + c.number)
            << c.written;
    }
}

TEST(CifArchiveInputs, FramedExperimentLinesOfImportCif) {
    // The empty Sample ID line does not end the reading but the filled one does, which is why the
    // last Experimenter line leaves "A. Martin" in place.
    write_file("import.cif",
               "#  Date of experiment: 01/01/16 #\n"
               "\n"
               "#  Experimenter      : A. Martin                 #\n"
               "#  Date of experiment: 12/05/17 #\n"  // a later line replaces the first
               "#  Proposer          :#\n"            // nothing between ":" and "#"
               "#  Proposer          : B. Durand  #\n"
               "#  Sample ID         :#\n"
               "#  Sample ID         : s7   #\n"
               "#  Experimenter      : read no more #\n");
    std::string date, experimenter, proposer = "?", sample;
    tavrex::read_import_experiment_items(date, experimenter, proposer, sample);
    EXPECT_EQ(date, "12/05/17");
    EXPECT_EQ(experimenter, "A. Martin");
    EXPECT_EQ(proposer, "B. Durand");
    EXPECT_EQ(sample, "s7");

    // The data_ line may be indented and follow comments or blank lines; the first one gives the
    // name, without the blanks around it.
    write_file("job.cif", "# comment\n\n   data_s2dipy  \n data_other\n");
    std::string id;
    tavrex::sample_ID_from_data_line("job.cif", id);
    EXPECT_EQ(id, "s2dipy");
    write_file("none.cif", "_cell_length_a 5\n");
    // A preset text shows that a file without a data_ line leaves the argument untouched.
    std::string kept = "kept";
    tavrex::sample_ID_from_data_line("none.cif", kept);
    EXPECT_EQ(kept, "kept");
}

// The archive's Proposer line: left out while the name is "?", written when import.cif
// gives one, also a blank one.
TEST(CifArchiveInputs, ProposerLineUnlessTheNameIsUnknown) {
    const std::string import = odx_test::file_text(data + "cif_archive_import.cif");
    const std::string sample = "#  Sample ID ";
    struct Case {
        const char* line;  // put before the Sample ID line of import.cif
        bool written;
        const char* name;
    } cases[] = {{"", false, ""},
                 {"#  Proposer          : B. Durand                          #\n", true, "B. Durand"},
                 {"#  Proposer          :                                    #\n", true, ""},
                 {"#  Proposer          : ?                                  #\n", false, ""}};
    for (const auto& c : cases) {
        std::string text = import;
        // The Proposer line has to stand before Sample ID, because the reader stops at a filled
        // Sample ID line.
        text.insert(text.find(sample), c.line);
        write_file("import.cif", text);
        write_file("job.cif", with_symbol("P21/c"));
        ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job import"), 0) << c.line;
        std::string found;
        for (const std::string& l : odx_test::file_lines("tavrex_archive.cif"))
            if (l.find("Proposer          :") != std::string::npos) found = l;
        EXPECT_EQ(!found.empty(), c.written) << c.line;
        if (c.written) {
            // 19 is the length of "Proposer", its ten blanks and the colon, so rest starts just
            // after the colon.
            const std::string rest = found.substr(found.find("Proposer          :") + 19);
            // Cuts the closing frame of blanks and "#". For a blank name find_last_not_of returns
            // npos, and adding 1 wraps to 0, so the result is empty as expected; "B. Durand" keeps
            // the one blank after the colon.
            EXPECT_EQ(rest.substr(0, rest.find_last_not_of(" #") + 1), std::string(*c.name ? " " : "") + c.name) << found;
        }
    }
}

// With debug level 2 on, the steps of the archive write their names to the debug file.
TEST(CifArchiveInputs, StepsTracedAtDebugLevelTwo) {
    using namespace tavrex;
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("job.res", "TITL s2\nEND\n");
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    init_program_defaults();
    init_CIF_item_record();
    archive_settings = archive_settings_type{};
    // Goes with the job.res written above, so that the embedding step has a file to work on.
    archive_settings.Include_RES_file = true;
    CIF_run_state.create_archive_switch = true;
    set_archive_inputs({"job", "import"});
    open_log(false);
    ASSERT_TRUE(rt::open_write(debug.debug_unit, "debug.txt").ok());
    debug.debug_on = debug.debug_level_2 = true;
    struct Stopped {};
    // create_archive_CIF finishes through the stop handler. Throwing from it brings control back
    // to the test, and EXPECT_THROW also proves that the stop was reached.
    auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    EXPECT_THROW(create_archive_CIF(), Stopped);
    // The handler is set for the whole process, so the earlier one goes back before anything else
    // can stop.
    rt::set_stop_handler(previous);
    debug = debug_state{};
    // The units are closed before debug.txt is read, so that the trace lines are in the file.
    rt::close_all();
    auto d = odx_test::file_lines("debug.txt");
    for (const char* routine : {"CREATE_ARCHIVE_CIF", "READ_IMPORT_EXPERIMENT_ITEMS", "DATE_IN_WORDS", "READ_CIF_INPUT_FILE (?)",
                                "GET_HYDROGEN_TREATMENT", "REMOVE_NULL_FORMULA_ELEMENTS", "GET_ATOM_SITE_COLUMNS",
                                "GET_ARCHIVE_SPACE_GROUP", "EMBED_SHELX_FILES"})
        EXPECT_GE(tavrex_test::find_line(d, std::string(" . debug_level 2 :  routine = ") + routine), 0) << routine;
}

}  // namespace
