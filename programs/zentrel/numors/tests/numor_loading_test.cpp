// Raw numors: their file names, the instrument from a path, the selections of the file
// dialog, the range found by the browse button, the retrieval program's instruction line,
// and the commands that load picked numors and show their headers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "text/fixed_text.h"
#include "zentrel_numors_resources.h"
#include "numor_fixture.h"
#include "numors/numor_listings.h"
#include "numors/numor_records.h"
#include "numors/powder_numor_readers.h"
#include "runtime/channels.h"
#include "numors/numor_directories.h"
#include "zentrel/numors/numor_loading.h"
#include "zentrel/preferences.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

using namespace zentrel;
using numor_test::Numor_Writer;

namespace {

namespace fs = std::filesystem;

// Resets the slots from 0 to one past the count, bounded by the size of the pattern store: with
// nperfiles at 3, slots 0 to 4 are cleared. The count goes to zero last because the loop still
// reads it.
void clear_store() {
    for (int k = 0; k <= nperfiles + 1 && k < int(Store_Pattern.size()); ++k) {
        Store_Pattern[std::size_t(k)] = odx::Diffraction_Pattern{};
        Store_Profile[std::size_t(k)] = Prf_Profile{};
    }
    nperfiles = 0;
}

// A PWB run of four points from 5 degrees in steps of 0.1, counts 10 .. 40 times k; the
// instrument named in its header.
Numor_Writer pwb_run(int numor, int k, const std::string& instrument = "PWB ") {
    // The blocks are appended in the order in which they land in the file, so the order of these
    // calls is part of the format. The counts come last.
    Numor_Writer w;
    w.r_block(numor);
    // The instrument is passed as four characters, blanks included ("PWB " or four spaces), so the
    // user and the date behind it keep their columns.
    w.a_block(instrument + "    jdoe  " + "12-Mar-19 10:11:12 ");
    w.a_block("Silicon at " + std::to_string(k));
    w.s_block();
    auto f = numor_test::zeros(50);
    f[6] = 5.0f;
    f[17] = 2.52f;
    f[45] = 1.5f;
    f[48] = 7.0f;
    w.f_block(f);
    std::vector<int> head(31, 0);
    head[3] = 1;
    head[4] = 1;
    head[8] = 3;
    // This equals the number of counts in the last block, four here; change both together.
    head[23] = 4;
    // Entries 24 to 30 receive 25 to 31, their own positions counted from one.
    for (int i = 24; i < 31; ++i) head[static_cast<std::size_t>(i)] = i + 1;
    w.i_block(head);
    w.f_block({30000, 5000, 42, 20500});
    // Scaling by k tells the runs apart: the last count is 40 for k = 1, 80 for k = 2 and 120 for
    // k = 3, which the loading tests check.
    w.i_block({10 * k, 20 * k, 30 * k, 40 * k});
    return w;
}

}  // namespace

// Numbers are padded with zeros to six digits. One that needs seven gives six asterisks instead of
// a longer or cut name, and the compressed suffix is still added behind them.
TEST(Numor_Names, SixDigitsCompressedAndTooLong) {
    EXPECT_EQ(Numor_File_Name(12, false), "000012");
    EXPECT_EQ(Numor_File_Name(12345, true), "012345.Z");
    EXPECT_EQ(Numor_File_Name(999999, false), "999999");
    EXPECT_EQ(Numor_File_Name(1234567, false), "******");
    EXPECT_EQ(Numor_File_Name(1234567, true), "******.Z");
}

// The instrument is the component behind a folder "data", "data-1" or a three-digit number. "000",
// "12a", "2024" and "database" do not count as such folders, and a path that ends at "data" gives
// nothing. The first match from the left wins and is cut to four characters: in
// "/x/173/LQAZZ/data/PWB" the folder 173 decides, giving "LQAZ".
TEST(Numor_Names, InstrumentFromThePath) {
    struct Case {
        const char* path;
        const char* instrument;
    } cases[] = {{"/archive/111/PWC/run", "PWC"},     {"/x/data/PWB", "PWB"},      {"/x/data-1/pwdx/y", "pwdx"},
                 {"/x/data", ""},                     {"/x/000/PWC", ""},          {"/x/12a/PWC", ""},
                 {"/x/2024/PWC", ""},                 {"/x/database/PWB", ""},     {"/x/173/LQAZZ/data/PWB", "LQAZ"},
                 {"/home/me/numors", ""},             {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(Instrument_From_Path(c.path), c.instrument) << c.path;
    // Only the first 30 separators part the path: "data" behind them is no component.
    std::string deep;
    for (int k = 0; k < 28; ++k) deep += "/a";
    // The 28 folders and "/data/PWB" make exactly 30 separators, so "data" and "PWB" are still
    // parted. One more folder makes the separator before "PWB" the 31st, and "data/PWB" stays in
    // one piece.
    EXPECT_EQ(Instrument_From_Path(deep + "/data/PWB"), "PWB");
    EXPECT_EQ(Instrument_From_Path(deep + "/a/data/PWB"), "");
}

// Several picks arrive as the directory and then the names, each ended by a NUL; a single pick
// arrives as one path, split at its last separator. Both outputs are replaced on each call, as the
// reused d and n show.
TEST(Numor_Names, SelectionsOfTheFileDialog) {
    std::string d;
    std::vector<std::string> n;
    // The NULs are added as single characters because a string literal converted to std::string
    // would end at its first NUL.
    Split_Selection(std::string("/data/PWB") + '\0' + "012345" + '\0' + "012346.Z" + '\0', d, n);
    EXPECT_EQ(d, "/data/PWB");
    EXPECT_EQ(n, (std::vector<std::string>{"012345", "012346.Z"}));
    Split_Selection("/data/PWB/012345", d, n);
    EXPECT_EQ(d, "/data/PWB");
    EXPECT_EQ(n, (std::vector<std::string>{"012345"}));
    Split_Selection("012345", d, n);
    EXPECT_EQ(d, "");
    EXPECT_EQ(n, (std::vector<std::string>{"012345"}));
}

// The two numbers are both input and output: a scan only lowers the first and raises the last. The
// caller therefore starts from 999999 and 0, and a first still above the last means that no numor
// was found.
TEST(Numor_Names, BrowseScansKeepTheirRangeAcrossScans) {
    int first = 999999, last = 0;
    Scan_Numor_Names({"012345.Z", "012350", "notes.txt"}, first, last);
    EXPECT_EQ(first, 12345);
    EXPECT_EQ(last, 12350);
    int f2 = 999999, l2 = 0;
    Scan_Numor_Names({"notes.txt", "a.dat"}, f2, l2);
    EXPECT_EQ(f2, 999999);
    EXPECT_EQ(l2, 0);
    // Continues with the range 12345 to 12350 of the first scan: 20000 raises the last number but
    // leaves the first alone.
    Scan_Numor_Names({"020000"}, first, last);
    EXPECT_EQ(first, 12345);
    EXPECT_EQ(last, 20000);
}

// The same settings object is changed step by step, so each expected line also depends on the
// values set earlier.
TEST(Numor_Names, InstructionLineOfTheRetrievalProgram) {
    Fetchnum_Settings s;
    s.instrument = "PWB";
    s.directory = "c:\\data\\pwb";
    s.first = 12345, s.last = 12387;
    s.monitor = 10000.0f;
    s.temperature_label = true;
    s.adding = 2, s.block = 5;
    // The last numor is right-aligned in eight columns directly behind the first, hence three
    // blanks before 12387. The instrument and the first numor are not padded.
    EXPECT_EQ(Fetchnum_Line(s), "-ins PWB -dir \"c:\\data\\pwb\" -num 12345   12387 -nor 10000.00 -fmt 1 -lab T -add N 5");
    // A monitor of 99.0 leaves out the -nor option altogether, while the 99.5 used further down
    // writes it with two decimals.
    s.monitor = 99.0f;
    s.temperature_label = false;
    s.xy_sigma = false;
    s.prepend_code = true, s.code = "si";
    // The adding mode picks the tail of the line: 2 writes "-add N" with the block, 4 writes "-add
    // T" with the step to three decimals, 3 a bare "-add", and 1 nothing.
    s.adding = 4, s.delta_t = 0.5f;
    EXPECT_EQ(Fetchnum_Line(s), "-ins PWB -dir \"c:\\data\\pwb\" -num 12345   12387 -fmt 2 -cod \"si\" -add T 0.500");
    s.monitor = 99.5f;
    // The code "si" stays set, but -cod disappears from the line: the flag decides, not the text.
    s.prepend_code = false;
    s.adding = 3;
    EXPECT_EQ(Fetchnum_Line(s), "-ins PWB -dir \"c:\\data\\pwb\" -num 12345   12387 -nor 99.50 -fmt 2 -add");
    s.adding = 1;
    // Compares the last seven characters, the length of " -fmt 2", to show that nothing follows
    // the format in mode 1.
    EXPECT_EQ(Fetchnum_Line(s).substr(Fetchnum_Line(s).size() - 7), " -fmt 2");
}

TEST(Numor_Names, InstrumentTableOfTheDialog) {
    const auto& t = Instrument_Table();
    // The size is asserted first because the next lines index rows 1 and 7.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_STREQ(t[1].instruments[2], "SCK");
    EXPECT_TRUE(t[7].instruments.empty());
}

namespace {

// Asks the shell whether gzip can be found and discards its output; exit status 0 means yes. The
// compression test skips itself otherwise.
bool odx_test_gzip() { return std::system("command -v gzip > /dev/null 2>&1") == 0; }

// Gives each test a reset kit, an empty store and a fresh folder data/PWB with the runs 1001 to
// 1003. The commands work on globals, so whatever a test needs from them has to be set here or in
// the test itself.
class Numor_Command_Test : public ::testing::Test {
protected:
    fs::path root, data;
    std::vector<std::string> recent;
    bool uniform = false;
    void SetUp() override {
        gui::reset_model();
        clear_store();
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, so TearDown has to remove the tree.
        root = fs::temp_directory_path() / ("zentrel_numors_" + std::to_string(::getpid()));
        data = root / "data" / "PWB";
        fs::create_directories(data);
        for (int k = 1; k <= 3; ++k) pwb_run(1000 + k, k).save((data / ("00100" + std::to_string(k))).string());
        Present_XSpace = "----";
        for (auto& r : Recent_Files) r = "-";
        Numor_Work_Directory = root.string() + "/";
        Numor_Dir_Set = true;
        gui::MainWindowOptions o;
        gui::WindowOpen(o);
        // The first hook puts each reported file at the front, so the list reads newest first. The
        // second is the address of the mark that the loads set.
        Raw_File_Hooks = {[this](std::string_view f) { recent.insert(recent.begin(), std::string(f)); }, &uniform};
        // The dialogs again after the kit was reset (the commands load them once a run).
        gui::load_resources(gui::resources::zentrel_numors());
    }
    void TearDown() override {
        clear_store();
        // The hooks hold this fixture's address and must be dropped before it is destroyed.
        Raw_File_Hooks = {};
        fs::remove_all(root);
    }
    std::string picked() const {
        return data.string() + '\0' + "001001" + '\0' + "001002" + '\0' + "001003" + '\0';
    }
};

}  // namespace

TEST_F(Numor_Command_Test, PickedNumorsReplaceTheStoreAsOneSeries) {
    // Starts with a count of two, so a result of three shows that the load replaced the store and
    // did not append, which would give five.
    nperfiles = 2;
    ASSERT_TRUE(gui::set_event_script("files " + data.string() + "|001001|001002|001003\n"));
    Open_Numor_Files();
    ASSERT_EQ(nperfiles, 3);
    for (int k = 1; k <= 3; ++k) {
        const auto& p = Store_Pattern[std::size_t(k)];
        EXPECT_EQ(p.npts, 4);
        EXPECT_FLOAT_EQ(p.y[3], 40.0f * k) << k;
        EXPECT_EQ(odx::ftext::trimmed(Store_Profile[std::size_t(k)].file_name), "00100" + std::to_string(k));
        EXPECT_EQ(odx::ftext::trimmed(Store_Profile[std::size_t(k)].kind), "DATA      PWB");
    }
    EXPECT_TRUE(uniform);
    EXPECT_EQ(recent, (std::vector<std::string>{"001003", "001002", "001001"}));
}

TEST_F(Numor_Command_Test, AMissingNumorEndsTheLoadingWithTheLibrarysMessage) {
    // Error_Box takes the place of the message display, so the test can collect the texts and
    // count them.
    std::vector<std::string> shown;
    Error_Box = [&](std::string_view t) { shown.emplace_back(t); };
    ASSERT_TRUE(gui::set_event_script("files " + data.string() + "|001001|001009|001003\n"));
    Open_Numor_Files();
    // The lambda refers to the local vector, so it is removed before that vector goes out of
    // scope.
    Error_Box = nullptr;
    // 001001 was loaded before the missing 001009 ended the run; 001003 exists but is never
    // reached.
    EXPECT_EQ(nperfiles, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("001009"), std::string::npos) << shown[0];
}

// A run whose header names no instrument reads, but no pattern is made of it: the empty
// pattern is refused by its range, its slot given back, and the numors after it load.
TEST_F(Numor_Command_Test, ARunThatGivesNoPatternIsRefusedByItsRangeAndTheNextLoads) {
    pwb_run(1004, 4, "    ").save((data / "001004").string());
    std::vector<std::string> shown;
    Error_Box = [&](std::string_view t) { shown.emplace_back(t); };
    ASSERT_TRUE(gui::set_event_script("files " + data.string() + "|001001|001004|001003\n"));
    Open_Numor_Files();
    Error_Box = nullptr;
    ASSERT_EQ(nperfiles, 2);
    // 001003 sits directly behind 001001, so the refused run leaves no gap in the slots.
    EXPECT_EQ(odx::ftext::trimmed(Store_Profile[2].file_name), "001003");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "ERROR Opening file: " + (data / "001004").string() + "\rxmin value >= xmax value");
    EXPECT_TRUE(uniform);
}

// A pick that names no file empties the store and marks it as one series.
TEST_F(Numor_Command_Test, APickOfNoFileEmptiesTheStore) {
    nperfiles = 3;
    ASSERT_TRUE(gui::set_event_script("files " + data.string() + "||\n"));
    Open_Numor_Files();
    EXPECT_EQ(nperfiles, 0);
    EXPECT_TRUE(uniform);
    EXPECT_TRUE(recent.empty());
}

TEST_F(Numor_Command_Test, CompressedNumorsAreExpandedInTheTemporaryDirectoryAndRemovedAfter) {
    if (!odx_test_gzip()) GTEST_SKIP() << "gzip is not installed";
    const fs::path temp = root / "temp";
    fs::create_directories(temp);
    // The -c option writes to the redirected file and keeps 001002 itself. The result is gzip data
    // under a .Z name, which is why gzip is set as the compression program below.
    const std::string cmd = "gzip -c '" + (data / "001002").string() + "' > '" + (data / "001002.Z").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    odx::Temporary_Directory = temp.string() + "/";
    Environment_Preferences.compression_program = "gzip";
    // Both strings are input and output: on success, full becomes the path of the expanded copy in
    // the temporary directory and name loses its suffix.
    std::string full = (data / "001002.Z").string(), name = "001002.Z";
    ASSERT_TRUE(Expand_Numor(full, name));
    EXPECT_EQ(name, "001002");
    EXPECT_EQ(full, (temp / "001002").string());
    ASSERT_TRUE(fs::exists(full));
    // Reading the copy back shows that its content survived; the existence of the file alone would
    // not.
    odx::Powder_Numor_Type n;
    odx::Read_Powder_Numor(full, "PWB", n);
    EXPECT_FALSE(odx::Numor_Error_Flag) << odx::Numor_Error_Message;
    EXPECT_EQ(n.numor, 1002);
    Remove_Expanded_Numor(full);
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_TRUE(fs::exists(data / "001002.Z"));  // the stored file stays
    // Without a temporary directory the numor is skipped with the message.
    odx::Temporary_Directory.clear();
    full = (data / "001002.Z").string(), name = "001002.Z";
    EXPECT_FALSE(Expand_Numor(full, name));
    bool named = false;
    for (const auto& e : gui::journal_calls("WMessageBox")) named = named || e.arg("message") == "No temporary directory was found in your system";
    EXPECT_TRUE(named);
}

TEST_F(Numor_Command_Test, HeadersOfThePickedNumorsAreShownAndTheirFileRemoved) {
    nperfiles = 2;
    // The first line answers the file dialog and "close" ends the viewer that follows.
    ASSERT_TRUE(gui::set_event_script("files " + data.string() + "|001001|001002|001003\nclose\n"));
    Show_Numor_Headers();
    const auto edits = gui::journal_calls("WEditFile");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].arg("filename"), Numor_Header_File());
    // The viewer entry carries no error, yet the file is gone once the command returns, so it is
    // removed only after it has been shown.
    EXPECT_FALSE(edits[0].has("error"));
    const auto child = gui::journal_calls("WindowOpenChild");
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(child[0].arg("title"), "Internal Viewer Window");
    EXPECT_FALSE(fs::exists(Numor_Header_File()));
    EXPECT_EQ(nperfiles, 2);  // the store is not touched
}

TEST_F(Numor_Command_Test, HeaderFileHoldsOneBlockPerNumorInTheOrderPicked) {
    const std::string file = (root / "headers.txt").string();
    // The picks are out of numerical order to show that they are not sorted, and the lower-case
    // instrument comes out as "PWB" in the headers. The result is 0 on success, 1 when a numor
    // cannot be read and -1 when the header file cannot be opened.
    ASSERT_EQ(Write_Numor_Headers(data.string(), {"001003", "001001", "001002"}, "pwb", file), 0);
    std::ifstream in(file);
    std::vector<std::string> blocks;
    for (std::string l; std::getline(in, l);)
        if (l.find("Header Information about the NUMOR:") != std::string::npos) blocks.push_back(l);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_NE(blocks[0].find("1003 of instrument PWB"), std::string::npos) << blocks[0];
    EXPECT_NE(blocks[1].find("1001 of instrument PWB"), std::string::npos) << blocks[1];
    // A missing numor: the library's message, no viewer.
    std::vector<std::string> shown;
    Error_Box = [&](std::string_view t) { shown.emplace_back(t); };
    EXPECT_EQ(Write_Numor_Headers(data.string(), {"001001", "001007"}, "PWB", file), 1);
    Error_Box = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    // The folders "no/such" do not exist and are not created for the caller, so opening the output
    // fails.
    EXPECT_EQ(Write_Numor_Headers(data.string(), {"001001"}, "PWB", (root / "no" / "such" / "h.txt").string()), -1);
}

// A ".Z" in a folder name does not make a numor compressed: with no temporary directory
// its header is still read.
TEST_F(Numor_Command_Test, AFolderNamedWithDotZHoldsUncompressedNumors) {
    const fs::path folder = root / "Fe.Zn" / "data" / "PWB";
    fs::create_directories(folder);
    pwb_run(1001, 1).save((folder / "001001").string());
    // The temporary directory is a global that the fixture does not reset, so it is saved here and
    // put back right after the call.
    const std::string temp = odx::Temporary_Directory;
    odx::Temporary_Directory.clear();
    const std::string file = (root / "headers.txt").string();
    const int done = Write_Numor_Headers(folder.string(), {"001001"}, "PWB", file);
    odx::Temporary_Directory = temp;
    EXPECT_EQ(done, 0);
    std::ifstream in(file);
    int blocks = 0;
    for (std::string l; std::getline(in, l);) blocks += l.find("Header Information about the NUMOR:") != std::string::npos;
    EXPECT_EQ(blocks, 1);
    // Had the ".Z" in "Fe.Zn" been taken for the suffix, expansion would have reported the absent
    // temporary directory here.
    EXPECT_TRUE(gui::journal_calls("WMessageBox").empty());
}

TEST_F(Numor_Command_Test, AnInstrumentWithoutAReaderIsNamedAndTheHeadersSoFarShown) {
    const fs::path other = root / "data" / "SCB";
    fs::create_directories(other);
    // The run's own header says PWB, but the folder SCB behind "data" decides which reader is
    // asked for.
    pwb_run(2001, 1).save((other / "002001").string());
    ASSERT_TRUE(gui::set_event_script("files " + other.string() + "|002001\nclose\n"));
    Show_Numor_Headers();
    bool named = false;
    for (const auto& e : gui::journal_calls("WMessageBox"))
        named = named || (e.arg("message") == "Impossible to read Numor of Instrument SCB" && e.arg("title") == "Information Message");
    EXPECT_TRUE(named);
    // The viewer opens although no header was written, since the only numor was refused.
    EXPECT_EQ(gui::journal_calls("WEditFile").size(), 1u);
    EXPECT_FALSE(fs::exists(Numor_Header_File()));
}

TEST_F(Numor_Command_Test, ARangeLoadsTheNumorsByTheirSixDigitNamesAndItsBrowseFindsThem) {
    // The working folder belongs to the whole process, so it is put back before the first
    // assertion that could leave the test early.
    const fs::path here = fs::current_path();
    nperfiles = 5;
    // The browse button over the data folder finds 1001 .. 1003.
    ASSERT_TRUE(gui::set_event_script("button 1660\nfile " + data.string() + "\nbutton 1\n"));
    Open_Numor_Range();
    fs::current_path(here);
    ASSERT_EQ(nperfiles, 3);
    // A range stores the full path as the file name, whereas picked numors store the bare name.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(odx::ftext::trimmed(Store_Profile[std::size_t(k)].file_name),
                  (data / ("00100" + std::to_string(k))).string());
    EXPECT_TRUE(uniform);
    int first = 0, last = 0;
    // The entries come in journal order, so each variable ends with the value put last: field 1661
    // goes to first and any other integer field to last.
    for (const auto& e : gui::journal_calls("WDialogPutInteger")) (e.int_arg("field") == 1661 ? first : last) = e.int_arg("value");
    EXPECT_EQ(first, 1001);
    EXPECT_EQ(last, 1003);
}

TEST_F(Numor_Command_Test, ARangeStopsAtAMissingNumorAndAnEmptyRangeEmptiesTheStore) {
    // Leaves a gap in the middle of the range: 1001 loads, 1002 stops the load, and 1003 is not
    // tried.
    fs::remove(data / "001002");
    std::vector<std::string> shown;
    Error_Box = [&](std::string_view t) { shown.emplace_back(t); };
    const std::string fields = "field 1659 " + data.string() + "\n";
    ASSERT_TRUE(gui::set_event_script(fields + "field 1661 1001\nfield 1662 1003\nbutton 1\n"));
    Open_Numor_Range();
    EXPECT_EQ(nperfiles, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("001002"), std::string::npos) << shown[0];
    Error_Box = nullptr;

    nperfiles = 4;
    // A first numor above the last makes the range empty. This is no read error: the store is
    // emptied and a message box tells the user.
    ASSERT_TRUE(gui::set_event_script(fields + "field 1661 1003\nfield 1662 1001\nbutton 1\n"));
    Open_Numor_Range();
    EXPECT_EQ(nperfiles, 0);
    bool named = false;
    for (const auto& e : gui::journal_calls("WMessageBox"))
        named = named || (e.arg("message") == "No Numors for allocating are present!!!" && e.arg("title") == "Information Message");
    EXPECT_TRUE(named);
}

TEST_F(Numor_Command_Test, OnlyTheInstructionFileIsWrittenWhenAskedAndTheStoreIsKept) {
    nperfiles = 2;
    // Field 1680 asks for the instruction file alone, so the folder /x/pwd need not exist. The 99
    // in field 1668 is the monitor value that leaves out -nor.
    ASSERT_TRUE(gui::set_event_script("field 1664 2\nfield 1659 /x/pwd\nfield 1661 12345\nfield 1662 12387\nfield 1680 1\n"
                                      "field 1679 " + root.string() + "\nfield 1670 run.inp\nfield 1668 99\n"
                                      "field 1023 1\nfield 1677 1\nfield 1684 1\nfield 1672 1.25\nbutton 1\n"));
    Open_Numor_Range();
    EXPECT_EQ(nperfiles, 2);
    std::ifstream in(root / "run.inp");
    std::string line, more;
    ASSERT_TRUE(std::getline(in, line));
    // A second read must fail: the file holds exactly one line.
    EXPECT_FALSE(std::getline(in, more));
    EXPECT_EQ(line, "-ins PWD -dir \"/x/pwd\" -num 12345   12387 -fmt 2 -lab T -add T 1.250");
}

// The numor fields take 0 to 2147483647: a negative first numor typed is taken as 0.
TEST_F(Numor_Command_Test, ANegativeNumorTypedIsTakenAsZero) {
    nperfiles = 2;
    ASSERT_TRUE(gui::set_event_script("field 1664 2\nfield 1659 /x/pwd\nfield 1661 -12\nfield 1662 12387\nfield 1680 1\n"
                                      "field 1679 " + root.string() + "\nfield 1670 run.inp\nfield 1668 99\n"
                                      "field 1023 1\nfield 1677 1\nfield 1684 1\nfield 1672 1.25\nbutton 1\n"));
    Open_Numor_Range();
    std::ifstream in(root / "run.inp");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The typed -12 became 0. Only the last numor is padded, so three blanks still precede 12387.
    EXPECT_EQ(line, "-ins PWD -dir \"/x/pwd\" -num 0   12387 -fmt 2 -lab T -add T 1.250");
}

TEST_F(Numor_Command_Test, InstrumentTableFollowsTheGroupAndTheType) {
    // The three fields choose the group, the type and the position in the resulting list, in that
    // order.
    ASSERT_TRUE(gui::set_event_script("field 1642 3\nfield 1643 2\nfield 1644 4\nbutton 1\n"));
    EXPECT_EQ(Select_Instrument_Dialog(), "ECB");
    // The blank type of the last group leaves the instruments of the first type.
    ASSERT_TRUE(gui::set_event_script("field 1642 4\nfield 1643 2\nfield 1644 2\nbutton 1\n"));
    EXPECT_EQ(Select_Instrument_Dialog(), "TAF");
    ASSERT_TRUE(gui::set_event_script("field 1642 2\nbutton 2\n"));
    // Leaving by button 2 returns an empty name, whatever group was chosen before.
    EXPECT_EQ(Select_Instrument_Dialog(), "");
    // Files in a folder that names no instrument ask the table.
    const fs::path plain = root / "plain";
    fs::create_directories(plain);
    pwb_run(3001, 2).save((plain / "003001").string());
    // The answers are used in order: the files line serves the file dialog, and the field and
    // button lines serve the table that opens because the path gives no instrument.
    ASSERT_TRUE(gui::set_event_script("files " + plain.string() + "|003001\nfield 1644 2\nbutton 1\n"));
    Open_Numor_Files();
    ASSERT_EQ(nperfiles, 1);
    // The run was written with k = 2, so its first count is 10 * 2.
    EXPECT_FLOAT_EQ(Store_Pattern[1].y[0], 20.0f);
}

// Every load that runs to its end marks the store as one series, also a load of a single
// numor (whose monitor can then be normalised); a load ended by a read error leaves the mark.
TEST_F(Numor_Command_Test, ALoadThatRunsToItsEndMarksTheStoreAsOneSeries) {
    const std::string range = "field 1659 " + data.string() + "\n";
    const struct {
        const char* what;
        bool by_range;
        std::string script;
        // The value of the mark before the load. The two read errors start from different values,
        // which tells a mark left alone from one that is written: clear stays clear and set stays
        // set. In the second, 1003 loads and 1004, which SetUp does not write, ends the range.
        bool before;
        int loaded;
        bool after;
    } cases[] = {
        {"one picked numor", false, "files " + data.string() + "|001002\n", false, 1, true},
        {"a range of one numor", true, range + "field 1661 1002\nfield 1662 1002\nbutton 1\n", false, 1, true},
        {"an empty range", true, range + "field 1661 1003\nfield 1662 1001\nbutton 1\n", false, 0, true},
        {"a read error, mark clear", false, "files " + data.string() + "|001001|001009\n", false, 1, false},
        {"a read error, mark set", true, range + "field 1661 1003\nfield 1662 1004\nbutton 1\n", true, 1, true},
    };
    Error_Box = [](std::string_view) {};
    for (const auto& c : cases) {
        uniform = c.before;
        // A count of three matches none of the expected results, so a load that did nothing would
        // show.
        nperfiles = 3;
        ASSERT_TRUE(gui::set_event_script(c.script)) << c.what;
        if (c.by_range) Open_Numor_Range();
        else Open_Numor_Files();
        EXPECT_EQ(nperfiles, c.loaded) << c.what;
        EXPECT_EQ(uniform, c.after) << c.what;
    }
    Error_Box = nullptr;
}
