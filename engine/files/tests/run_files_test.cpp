/*
 * Checks Open_Run_File against real files in a folder made for the running test. A call is judged
 * by the globals it leaves (Run_File_Name, Run_File_Unit, the error flag and text) and by whether
 * its unit is open. The fixture puts that state back to a known start, and expect_opened runs one
 * successful open and closes the unit again. The error flag stays up until a test lowers it, so
 * expect_opened after a failure needs a reset first. Files made early in a test stay in the
 * folder, and later steps use them to prove which name comes first.
 */
#include "files/run_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "runtime/channels.h"
#include "state/pattern_records.h"

namespace korvane {
namespace {

void touch(const std::string& name) { std::ofstream(name) << "x\n"; }

class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::close_all();
        // A folder of its own per test: the tests look for files by name.
        home_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::create_directories(info->name());
        // Relative names such as abc.pcr now resolve in the test's folder. The current directory
        // belongs to the whole process, so tests of this fixture cannot run in parallel threads.
        std::filesystem::current_path(info->name());
        CODFIL = {};
        Data_Extension = {};
        // Index 0 is the control-file code and index 1 the data code of pattern 1, while
        // Pattern_Records and Data_Extension keep pattern 1 at index 0.
        CODFIL[0] = "abc";
        CODFIL[1] = "data";
        CODFIL[2] = "second";
        // Kind 1000 switches this on and later opens leave it on, so without the reset a following
        // test would get abc_1.inp for abc.inp.
        Pattern_Suffix_On = false;
        Console_File_Opener = false;
        Engine_Error_Flag = false;
        Engine_Error_Text.clear();
        Hkl_Fallback_Used = 0;
        Run_File_Name.clear();
        Run_File_Unit = 0;
        for (auto& p : Pattern_Records) {
            p.Int = 0;
            p.Resolution_File_Name.clear();
        }
    }
    void TearDown() override {
        rt::close_all();
        // The next test takes the current directory as its home_, so without this step its folder
        // would be nested in this one.
        std::filesystem::current_path(home_);
    }
    std::filesystem::path home_;

    // Opens and checks that the file went to the unit, without an error.
    void expect_opened(int kind, int pattern, int phase, const std::string& name, int unit) {
        Open_Run_File(kind, pattern, phase);
        EXPECT_FALSE(Engine_Error_Flag) << kind << ": " << Engine_Error_Text;
        EXPECT_EQ(Run_File_Name, name) << "kind " << kind;
        EXPECT_EQ(Run_File_Unit, unit) << "kind " << kind;
        EXPECT_TRUE(rt::is_open(unit)) << "kind " << kind;
        // Closing frees the unit for the next case: kind 11 alone takes unit 17 three times in one
        // table.
        rt::close(unit);
    }
};

TEST_F(RunFilesTest, WrittenKindsBuildTheirNamesAndUnits) {
    struct Case {
        int kind, pattern, phase;
        const char* name;
        int unit;
    };
    // The phase follows the code as a number: kind 10 with phase 2 gives abc2.hkl. Kind 11 adds
    // nothing for 0 or -1 and drops the sign of -3, giving abc3.prf. Kind 17 chooses .ins for
    // pattern 0 and .inp for pattern 1, and kind 26 has a fixed name without the code.
    const Case cases[] = {
        {3, 1, 0, "abc.sym", 3},        {7, 1, 0, "abc.fou", 9},     {8, 1, 0, "abc.hkl", 10},
        {10, 1, 2, "abc2.hkl", 16},     {11, 1, 0, "abc.prf", 17},   {11, 1, -1, "abc.prf", 17},
        {11, 1, -3, "abc3.prf", 17},    {14, 1, 0, "abc.sim", 14},   {15, 1, 4, "abc4.sch", 18},
        {16, 1, 0, "abc.new", 19},      {17, 0, 0, "abc.ins", 21},   {17, 1, 0, "abc.inp", 21},
        {18, 1, 12, "abc12.atm", 22},   {19, 1, 1, "abc1.sub", 23},  {22, 1, 1, "abc1_cltr.int", 26},
        {24, 1, 16, "abc16.mic", 29},   {25, 1, 0, "abc.spf", 31},   {26, 1, 0, "edma.input", 32},
    };
    for (const Case& c : cases) expect_opened(c.kind, c.pattern, c.phase, c.name, c.unit);
}

TEST_F(RunFilesTest, PatternSuffixOnceSwitchedOnNamesThePattern) {
    Run_File_Name = "kept";
    Open_Run_File(1000, 2, 0);
    EXPECT_EQ(Run_File_Name, "kept");
    EXPECT_FALSE(Engine_Error_Flag);
    struct Case {
        int kind, pattern, phase;
        const char* name;
        int unit;
    };
    // Kind 11 writes the pattern before the phase, so pattern 2 with phase -3 gives abc_23.prf.
    // Kind 22 writes the phase first and leaves pattern 1 unnamed. For pattern 0, kind 7 keeps a
    // bare underscore while kind 17 has no suffix, and kind 3 ignores the switch.
    const Case cases[] = {
        {8, 2, 0, "abc_2.hkl", 10},       {7, 3, 0, "abc_3.fou", 9},         {7, 12, 0, "abc_12.fou", 9},
        {7, 100, 0, "abc_100.fou", 9},    {7, 0, 0, "abc_.fou", 9},          {17, 1, 0, "abc_1.inp", 21},
        {17, 0, 0, "abc.ins", 21},        {22, 1, 1, "abc1_cltr.int", 26},   {22, 2, 1, "abc1_2_cltr.int", 26},
        {11, 2, -3, "abc_23.prf", 17},    {3, 2, 0, "abc.sym", 3},
    };
    for (const Case& c : cases) expect_opened(c.kind, c.pattern, c.phase, c.name, c.unit);
}

TEST_F(RunFilesTest, ControlFileAndListings) {
    touch("abc.pcr");
    expect_opened(1, 1, 0, "abc.pcr", 1);
    // Kind 2 opens two units in one call and leaves abc.sum as the name, so the single-unit helper
    // does not fit.
    Open_Run_File(2, 1, 0);
    EXPECT_FALSE(Engine_Error_Flag);
    EXPECT_TRUE(rt::is_open(7));
    EXPECT_TRUE(rt::is_open(8));
    EXPECT_EQ(Run_File_Name, "abc.sum");
    Open_Run_File(-1, 1, 0);
    EXPECT_TRUE(Engine_Error_Flag);
    EXPECT_EQ(Engine_Error_Text, " => Error opening file: abc.new Unit: 1");
}

// The file-error state is each thread's own: an open that fails on a worker thread leaves
// the state of the thread that started it clear.
TEST_F(RunFilesTest, AFailedOpenOnAnotherThreadLeavesThisThreadClear) {
    Engine_Error_Flag = false;
    Engine_Error_Text.clear();
    bool failed_there = false;
    std::string text_there;
    // The worker copies its own flag and text into the captured locals before it ends, because
    // these names mean a different copy on the main thread. The locals may be read only after the
    // join.
    std::thread worker([&] {
        Open_Run_File(-1, 1, 0);
        failed_there = Engine_Error_Flag;
        text_there = Engine_Error_Text;
    });
    worker.join();
    EXPECT_TRUE(failed_there);
    EXPECT_EQ(text_there, " => Error opening file: abc.new Unit: 1");
    EXPECT_FALSE(Engine_Error_Flag);
    EXPECT_TRUE(Engine_Error_Text.empty());
}

TEST_F(RunFilesTest, ObservedDataTriesTheExtensionsInOrderAndKeepsTheOneFound) {
    // .xrdml is the last extension tried, so finding it takes a pass over the others.
    touch("data.xrdml");
    expect_opened(5, 1, 0, "data.xrdml", 4);
    EXPECT_EQ(Data_Extension[0], ".xrdml");

    touch("data.dat");
    // The extension found last time would be tried first as a given one, so it is cleared to
    // restart the search. data.xrdml is still there, and data.dat must win over it.
    Data_Extension[0].clear();
    expect_opened(5, 1, 0, "data.dat", 4);
    EXPECT_EQ(Data_Extension[0], ".dat");

    // A given extension that fails goes on with .uxd, not .dat.
    Data_Extension[0] = ".xy";
    // data.dat still exists, so opening data.uxd proves that it was skipped.
    touch("data.uxd");
    expect_opened(5, 1, 0, "data.uxd", 4);
    EXPECT_EQ(Data_Extension[0], ".uxd");
}

TEST_F(RunFilesTest, MissingObservedDataNamesTheCodeAndUnit) {
    Open_Run_File(5, 1, 0);
    EXPECT_TRUE(Engine_Error_Flag);
    EXPECT_EQ(Engine_Error_Text,
              " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=data Unit: 4");
}

TEST_F(RunFilesTest, ReflectionFileFallbacksDecideTheOutputName) {
    // With no abc1.hkl the second name is taken and Hkl_Fallback_Used becomes 1. Kind 10 depends
    // on that mark, so it must follow kind 6: after the fallback it writes hkl_out1.hkl, otherwise
    // abc1.hkl.
    touch("hkl1.hkl");
    expect_opened(6, 1, 1, "hkl1.hkl", 15);
    EXPECT_EQ(Hkl_Fallback_Used, 1);
    expect_opened(10, 1, 1, "hkl_out1.hkl", 16);

    touch("abc1.hkl");
    expect_opened(6, 1, 1, "abc1.hkl", 15);
    EXPECT_EQ(Hkl_Fallback_Used, 0);
    expect_opened(10, 1, 1, "abc1.hkl", 16);

    // Integrated intensities in the data file: that file first.
    Pattern_Records[0].Int = 1;
    Data_Extension[0] = ".int";
    touch("data.int");
    // abc1.hkl and hkl1.hkl are both still present, so this shows data.int coming ahead of them.
    expect_opened(6, 1, 1, "data.int", 15);
}

TEST_F(RunFilesTest, MissingReflectionFileListsThreeNames) {
    Open_Run_File(6, 1, 2);
    EXPECT_EQ(Engine_Error_Text, " => Error opening a (hkl)-file: abc2.hkl,hkl2.hkl,data.int Unit:15");
}

TEST_F(RunFilesTest, BackgroundFileIsLookedForBeforeOpening) {
    Open_Run_File(12, 1, 0);
    EXPECT_TRUE(Engine_Error_Flag);
    EXPECT_EQ(Engine_Error_Text, " => Error opening a BAC-file: abc.bac   - or - data.bac");
    EXPECT_FALSE(rt::is_open(12));
    Engine_Error_Flag = false;
    touch("data.bac");
    expect_opened(12, 1, 0, "data.bac", 12);
    touch("abc.bac");
    expect_opened(12, 1, 0, "abc.bac", 12);
    expect_opened(-12, 1, 0, "abc.bac", 12);
}

// A call for pattern 0 takes the control-file code as its data code in korvcon and none in
// the windowed engine; korvcon shows a blank data code as one blank.
TEST_F(RunFilesTest, PatternZeroAndABlankDataCodeByProgram) {
    struct Case {
        bool console;
        const char* background;  // kind 12 for pattern 0, neither file there
        const char* observed;    // kind 5 for pattern 0, no file there
        const char* last_tried;  // its last name
        const char* blank_code;  // kind 5 for pattern 1 with a blank code
        const char* hkl;         // kind 6 for pattern 0 and phase 1, no file there
    };
    const std::string codefil = " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=";
    for (const Case& c :
         {Case{false, " => Error opening a BAC-file: abc.bac   - or - .bac", " Unit: 4", ".xrdml", " Unit: 4",
               " => Error opening a (hkl)-file: abc1.hkl,hkl1.hkl,.int Unit:15"},
          Case{true, " => Error opening a BAC-file: abc.bac   - or - abc.bac", "abc Unit: 4", "abc.xrdml", "  Unit: 4",
               " => Error opening a (hkl)-file: abc1.hkl,hkl1.hkl,abc.int Unit:15"}}) {
        Console_File_Opener = c.console;
        Open_Run_File(12, 0, 0);
        EXPECT_EQ(Engine_Error_Text, c.background) << c.console;
        Open_Run_File(5, 0, 0);
        EXPECT_EQ(Engine_Error_Text, codefil + c.observed) << c.console;
        EXPECT_EQ(Run_File_Name, c.last_tried) << c.console;
        Open_Run_File(6, 0, 1);
        EXPECT_EQ(Engine_Error_Text, c.hkl) << c.console;
        CODFIL[1].clear();
        Open_Run_File(5, 1, 0);
        EXPECT_EQ(Engine_Error_Text, codefil + c.blank_code) << c.console;
        CODFIL[1] = "data";
        // Kind -12 writes the control file's own background file first in both.
        Engine_Error_Flag = false;
        Open_Run_File(-12, 0, 0);
        EXPECT_FALSE(Engine_Error_Flag) << c.console;
        EXPECT_EQ(Run_File_Name, "abc.bac");
        rt::close(12);
        // Kind -12 created the file; left in place, kind 12 would find it in the next round and
        // the expected error would not come.
        std::filesystem::remove("abc.bac");
    }
    // korvcon finds the control file's own observed data for pattern 0.
    Console_File_Opener = true;
    touch("abc.int");
    expect_opened(6, 0, 1, "abc.int", 15);
    touch("abc.dat");
    expect_opened(5, 0, 0, "abc.dat", 4);
    Console_File_Opener = false;
}

// Action "readwrite": the control file and the reflection file are open for reading and
// writing (one the user may not write is not opened); the Fourier file can be read back.
TEST_F(RunFilesTest, ReadWriteKindsCanBeReadAndWritten) {
    std::ofstream("abc.pcr") << "COMM first\nsecond\n";
    Open_Run_File(1, 1, 0);
    ASSERT_FALSE(Engine_Error_Flag) << Engine_Error_Text;
    std::string record;
    ASSERT_TRUE(rt::read_record(1, record).ok());
    EXPECT_EQ(record, "COMM first");
    // Writing after one record has been read replaces what follows it, so "second" is gone and the
    // file ends at the new record.
    ASSERT_TRUE(rt::write_record(1, "written").ok());
    rt::close(1);
    std::ifstream in("abc.pcr");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "COMM first\nwritten\n");

    Open_Run_File(7, 1, 0);
    ASSERT_FALSE(Engine_Error_Flag) << Engine_Error_Text;
    ASSERT_TRUE(rt::write_record(9, "  h  k  l").ok());
    ASSERT_TRUE(rt::rewind(9).ok());
    ASSERT_TRUE(rt::read_record(9, record).ok());
    EXPECT_EQ(record, "  h  k  l");
    rt::close(9);

    touch("abc1.hkl");
    // Owner read alone makes the read-write open fail for an ordinary user, and the search moves
    // on to hkl1.hkl and data.int, which are absent.
    std::filesystem::permissions("abc1.hkl", std::filesystem::perms::owner_read);
    Open_Run_File(6, 1, 1);
    if (::geteuid() != 0) {  // the superuser writes any file
        EXPECT_TRUE(Engine_Error_Flag);
        EXPECT_EQ(Engine_Error_Text, " => Error opening a (hkl)-file: abc1.hkl,hkl1.hkl,data.int Unit:15");
    }
    rt::close(15);
}

TEST_F(RunFilesTest, ShapeAndCorrectionFilesFallBackToSharedNames) {
    Open_Run_File(20, 1, 0);
    // The message names only the last file tried.
    EXPECT_EQ(Engine_Error_Text, " => Error opening file: global.shp Unit:24");
    Engine_Error_Flag = false;
    touch("global.shp");
    expect_opened(20, 1, 0, "global.shp", 24);
    touch("abc.shp");
    expect_opened(20, 1, 0, "abc.shp", 24);
    touch("cor.cor");
    expect_opened(21, 1, 0, "cor.cor", 25);
}

TEST_F(RunFilesTest, ResolutionFileMessageIsSetDirectly) {
    Pattern_Records[1].Resolution_File_Name = "instrument.irf";
    Open_Run_File(13, 2, 0);
    EXPECT_EQ(Engine_Error_Text, "Error opening Instrumental Resolution File: instrument.irf");
    Engine_Error_Flag = false;
    touch("instrument.irf");
    expect_opened(13, 2, 0, "instrument.irf", 13);
}

TEST_F(RunFilesTest, AppendKindsKeepAnExistingFile) {
    std::ofstream("abc.rpa") << "first\n";
    Open_Run_File(4, 1, 0);
    ASSERT_FALSE(Engine_Error_Flag);
    rt::write_record(2, "second");
    rt::close(2);
    std::ifstream in("abc.rpa");
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "second");
}

TEST_F(RunFilesTest, IllegalKindsOpenNothingAndSayWhich) {
    // 0, 23 and 27 lie beside valid kinds, -5 is the negative of a valid one, and 999 is just
    // below the switch 1000.
    for (int kind : {0, 23, 27, -5, 999}) {
        Engine_Error_Flag = false;
        Open_Run_File(kind, 1, 0);
        EXPECT_TRUE(Engine_Error_Flag);
        EXPECT_EQ(Engine_Error_Text, " => Illegal option nopf:" + std::to_string(kind));
    }
}

TEST_F(RunFilesTest, SuccessDoesNotClearAnEarlierError) {
    // No abc.pcr exists, so kind 1 fails, and its flag and text must survive the later open of
    // unit 3. expect_opened cannot be used here, as it demands a clear flag.
    Open_Run_File(1, 1, 0);
    ASSERT_TRUE(Engine_Error_Flag);
    Open_Run_File(3, 1, 0);
    EXPECT_TRUE(rt::is_open(3));
    EXPECT_TRUE(Engine_Error_Flag);
    EXPECT_EQ(Engine_Error_Text, " => Error opening file: abc.pcr Unit: 1");
}

TEST_F(RunFilesTest, PatternNumbersOutsideTheTableOpenNoDataFile) {
    Open_Run_File(5, 81, 0);
    EXPECT_TRUE(Engine_Error_Flag);
    Engine_Error_Flag = false;
    Open_Run_File(6, -3, 1);
    EXPECT_TRUE(Engine_Error_Flag);
}

}  // namespace
}  // namespace korvane
