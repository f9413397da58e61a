/*
 * Checks where the numor modules look for data and which file they settle on for a run number. The
 * tests build small directory trees under the working directory, point KVQDATA and TEMP or TMP at
 * them, and compare the paths that come back. Results travel through module globals such as
 * Raw_Data_Directory, Cycle_Year and Numor_Error_Message, which outlive a test, so the locator
 * tests clear Raw_Data_Directory_Present first to have the root read again. The last tests count
 * header and frame lines in small text files.
 */
#include "numors/numor_directories.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "numors/numor_records.h"
#include "runtime/channels.h"
#include "runtime/system.h"

using namespace odx;
namespace fs = std::filesystem;

namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class Environment {
public:
    void set(const char* name, const char* value) {
        // Only the first change of a name records the old value, so several calls in one test
        // still restore what was there before it. The text is copied because setenv may invalidate
        // the pointer from getenv.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // An empty optional marks a variable that was not set, so the destructor unsets it instead of
    // giving it an empty value.
    std::map<std::string, std::optional<std::string>> saved_;
};

std::string here() { return fs::current_path().string(); }

void touch(const fs::path& p, const std::string& text = "numor\n") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

TEST(NumorDirectories, RootAndTemporaryFromTheEnvironment) {
    Environment env;
    env.set("KVQDATA", nullptr);
    Raw_Data_Directory = "something else/";
    Init_Raw_Data_Directory();
    EXPECT_EQ(Raw_Data_Directory, std::string(Raw_Data_Network_Share) + "/");

    fs::create_directory("archive");
    const std::string root = here() + "/archive";
    env.set("KVQDATA", root.c_str());
    Init_Raw_Data_Directory();
    EXPECT_EQ(Raw_Data_Directory, root + "/");
    EXPECT_TRUE(Raw_Data_Directory_Exists);
    // A root that already ends in a slash must not get a second one.
    env.set("KVQDATA", (root + "/").c_str());
    Init_Raw_Data_Directory();
    EXPECT_EQ(Raw_Data_Directory, root + "/");

    env.set("TEMP", nullptr);
    // With TEMP unset, TMP is taken ahead of USERPROFILE, whose value would show up here if that
    // order changed.
    env.set("TMP", root.c_str());
    env.set("USERPROFILE", "/nowhere");
    Init_Temporary_Directory();
    EXPECT_EQ(Temporary_Directory, root + "/");
    EXPECT_TRUE(Temporary_Directory_Present);
    env.set("TMP", nullptr);
    env.set("USERPROFILE", nullptr);
    Init_Temporary_Directory();
    EXPECT_EQ(Temporary_Directory, "");
    EXPECT_FALSE(Temporary_Directory_Exists);
}

TEST(NumorDirectories, SettersReportMissingDirectories) {
    fs::create_directories("kvq/data/pwd");
    fs::create_directories("kvq/123/d1b");
    // An empty root is accepted as it stands: no slash is added and no error is raised. A missing
    // one is reported, yet its name is still stored with the slash.
    Set_Raw_Data_Directory("");
    EXPECT_EQ(Raw_Data_Directory, "");
    EXPECT_TRUE(Raw_Data_Directory_Exists);
    EXPECT_FALSE(Numor_Error_Flag);
    Set_Raw_Data_Directory("nokvq");
    EXPECT_EQ(Numor_Error_Message, "The KVQ directory: 'nokvq/' doesn't exist");
    EXPECT_EQ(Raw_Data_Directory, "nokvq/");
    Set_Raw_Data_Directory("kvq");
    EXPECT_FALSE(Numor_Error_Flag);

    struct Case {
        std::optional<std::string> work, instr;
        std::optional<int> year, cycle;
        std::string directory, message;
    };
    const std::vector<Case> cases = {
        {"kvq/data/pwd", "ignored", 2012, 3, "kvq/data/pwd/", ""},
        {std::nullopt, "pwd", 2012, std::nullopt, "kvq/data/pwd/", ""},
        {std::nullopt, "d1b", 2012, 3, "kvq/123/d1b/", ""},
        {std::nullopt, "d1b", 12, 3, "kvq/123/d1b/", ""},
        {std::nullopt, "D1B", 12, 3, "", "The INSTRM directory: 'kvq/123/D1B/' doesn't exist"},
        {"  ", std::nullopt, std::nullopt, std::nullopt, "", "Provided working directory string is empty"},
        {"missing", std::nullopt, std::nullopt, std::nullopt, "", "The INSTRM directory: 'missing/' doesn't exist"},
    };
    // The root is still kvq from the call above. Year 2012 or 12 with cycle 3 gives folder 123, no
    // cycle gives data, and a given working directory wins over the instrument. The failing rows
    // blank Instrument_Directory.
    for (const auto& c : cases) {
        Set_Instrument_Data_Directory(c.work, c.instr, c.year, c.cycle);
        EXPECT_EQ(Instrument_Directory, c.directory) << c.directory << c.message;
        EXPECT_EQ(Numor_Error_Message, c.message);
    }
    // Unlike the failing rows above, calls with neither a directory nor a usable instrument name
    // leave the old directory alone.
    Instrument_Directory = "kept/";
    Set_Instrument_Data_Directory();
    EXPECT_EQ(Numor_Error_Message, "A working directory or an instrument name must be at least provided.");
    Set_Instrument_Data_Directory(std::nullopt, std::string(" "));
    EXPECT_EQ(Numor_Error_Message, "An instrument name must be at least provided");
    EXPECT_EQ(Instrument_Directory, "kept/");

    Set_Instrument_Geometry_Directory(std::string(""));
    EXPECT_EQ(Numor_Error_Message, "The INSTRM Geometry directory doesn't exist, current directory assumed");
    EXPECT_FALSE(Geometry_Directory_Exists);
    // Without an argument the call succeeds but does not clear the error of the call before; the
    // next one, given a directory that exists, does.
    Set_Instrument_Geometry_Directory();
    EXPECT_TRUE(Geometry_Directory_Exists);
    EXPECT_TRUE(Numor_Error_Flag);  // left as it was
    Set_Instrument_Geometry_Directory(std::string("kvq"));
    EXPECT_EQ(Geometry_Directory, "kvq/");
    EXPECT_FALSE(Numor_Error_Flag);
}

TEST(NumorLocator, CycleDataFoldersAndRunRangeFolders) {
    Environment env;
    const std::string root = here() + "/arch";
    fs::create_directories("arch");
    fs::create_directories("tmpdir");
    env.set("KVQDATA", root.c_str());
    env.set("TEMP", (here() + "/tmpdir").c_str());
    Raw_Data_Directory_Present = false;
    touch("arch/164/pwd/pwd_2/123456");
    touch("arch/data/pwa/004567");
    touch("arch/data-1/d20/000042");

    std::string path, stored;
    // Year 2016 and cycle 4 give folder 164, and the instrument is looked up in lower case. The
    // next run is not in that cycle, so the search goes on to data, and the one after it is found
    // in data-1.
    Locate_Numor_File(123456, "PWD", path, 2016, 4, &stored);
    EXPECT_EQ(path, root + "/164/pwd/pwd_2/123456");
    EXPECT_EQ(stored, path);
    Locate_Numor_File(4567, "  PWA", path, 2016, 4, &stored);
    EXPECT_EQ(path, root + "/data/pwa/004567");
    Locate_Numor_File(42, "D20", path);
    EXPECT_EQ(path, root + "/data-1/d20/000042");
    // A failed search blanks both outputs, which still hold earlier results here.
    Locate_Numor_File(43, "D20", path, std::nullopt, std::nullopt, &stored);
    EXPECT_EQ(path, "");
    EXPECT_EQ(stored, "");

    // Found by the backward search through the cycles of earlier years.
    const int last_year = (rt::now().year - 2) % 100;
    touch(fs::path("arch") / Cycle_Folder_Name(last_year, 2) / "sck" / "sck_0" / "000099");
    Locate_Numor_File(99, "sck", path);
    EXPECT_EQ(path, root + "/" + Cycle_Folder_Name(last_year, 2) + "/sck/sck_0/000099");
    EXPECT_EQ(Cycle_Year, last_year);
    EXPECT_EQ(Cycle_Number, 2);
}

TEST(NumorLocator, CompressedRunIsExpandedWithoutAShell) {
    Environment env;
    // A root whose name would run a command if it ever reached a shell.
    const std::string root = here() + "/ar ch;touch pwned";
    fs::create_directories(root);
    fs::create_directories("tmp2");
    env.set("KVQDATA", root.c_str());
    env.set("TEMP", (here() + "/tmp2").c_str());
    Raw_Data_Directory_Present = false;
    touch(fs::path(root) / "173" / "pwa" / "004567.Z", "expanded contents\n");
    // cat writes its input unchanged, so the plain text above can serve as the compressed file.
    Set_Decompression_Command("cat");
    std::string path, stored;
    Locate_Numor_File(4567, "PWA", path, 2017, 3, &stored);
    // The caller gets the expanded copy in the temporary directory, without the .Z, while stored
    // names the archive file.
    EXPECT_EQ(path, here() + "/tmp2/004567");
    EXPECT_EQ(stored, root + "/173/pwa/004567.Z");
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "expanded contents");
    EXPECT_FALSE(fs::exists("pwned"));
    Set_Decompression_Command("");
}

TEST(NumorLocator, MissingRootGivesBlankPathsAndAsksTheEnvironmentAgain) {
    Environment env;
    fs::create_directories("tmp3");
    env.set("KVQDATA", (here() + "/not_yet").c_str());
    env.set("TEMP", (here() + "/tmp3").c_str());
    Raw_Data_Directory_Present = false;
    std::string path = "x";
    Locate_Numor_File(1, "PWA", path);
    EXPECT_EQ(path, "");
    EXPECT_FALSE(Raw_Data_Directory_Present);
    touch("not_yet/data/pwa/000001");
    Locate_Numor_File(1, "PWA", path);
    EXPECT_EQ(path, here() + "/not_yet/data/pwa/000001");
}

TEST(NumorLocator, CycleFolderNames) {
    std::string t;
    Cycle_Year = 0;
    Cycle_Number = 1;
    // From cycle 1 of 2000 the step back leads to cycle 7 of 1999, hence 997. Passing false gives
    // the same folder again without a step, a plain call then goes to 996, and true starts over at
    // cycle 7 of the present year.
    Next_Cycle_Folder(t);
    EXPECT_EQ(t, "997");
    Next_Cycle_Folder(t, false);
    EXPECT_EQ(t, "997");
    Next_Cycle_Folder(t);
    EXPECT_EQ(t, "996");
    Next_Cycle_Folder(t, true);
    EXPECT_EQ(t, Cycle_Folder_Name(rt::now().year % 100, 7));
    // Nothing is searched before cycle 1 of 1973, and the blank name says so.
    Cycle_Year = 73;
    Cycle_Number = 1;
    Next_Cycle_Folder(t);
    EXPECT_EQ(t, "");
    EXPECT_EQ(Cycle_Folder_Name(2017, 3), "173");
    // 12345 does not fit the two-digit year field, which is filled with asterisks as in Fortran
    // output.
    EXPECT_EQ(Cycle_Folder_Name(12345, 3), "**3");
}

TEST(NumorLocator, HeaderAndFrameLineCounts) {
    const std::string s(80, 'S');
    std::ofstream("counts.txt") << "a\nb\nc\n" << s << "\nx\ny\n" << s << "\nz\n";
    int h = 0, f = 0;
    // Three lines precede the first S marker and the two markers are three lines apart, so both
    // counts are 3.
    Numor_Line_Counts("counts.txt", h, f);
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(f, 3);
    Numor_Line_Counts("counts.txt", h, f);  // open already: rewound and counted again
    EXPECT_EQ(h, 3);
    std::ofstream("nohead.txt") << s << "\nx\n";
    Numor_Line_Counts("nohead.txt", h, f);
    EXPECT_EQ(Numor_Error_Message, " nohead.txt has no header.");
    std::ofstream("noframe.txt") << "a\n" << s << "\n";
    Numor_Line_Counts("noframe.txt", h, f);
    EXPECT_EQ(Numor_Error_Message, " noframe.txt has no frame.");
    Numor_Line_Counts("absent.txt", h, f);
    EXPECT_EQ(Numor_Error_Message, " The file absent.txt does not exist.");
    // A run deep in the archive: the message is cut at 150 characters.
    std::string deep;
    // Ten parts of 16 characters, two of 17 and the run name make 200, so the cut falls inside the
    // path and the end of the sentence is lost.
    for (int i = 0; i < 12; ++i) deep += "cycle_" + std::to_string(i) + "_archive/";
    deep += "000123";
    ASSERT_GT(deep.size(), 150u);
    Numor_Line_Counts(deep, h, f);
    EXPECT_EQ(Numor_Error_Message, (" The file " + deep + " does not exist.").substr(0, 150));
}

TEST(NumorLocator, LineCountsStopAtAFailedRead) {
    // A numor still open for writing: its unit cannot be read, and every read fails on the
    // same line. The failed line counts once and the count ends.
    const int unit = 47;
    ASSERT_TRUE(rt::open_write(unit, "writing.txt").ok());
    ASSERT_TRUE(rt::write_record(unit, "a").ok());
    int h = 0, f = 0;
    Numor_Line_Counts("writing.txt", h, f);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(Numor_Error_Message, " writing.txt has no frame.");
    rt::close(unit);
}
