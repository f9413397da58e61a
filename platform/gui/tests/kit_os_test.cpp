// The kit's operating-system layer: program starts in every mode, program lookup,
// environment, directories and listings, copy, delete, file size and time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/os/kit_os.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

// Each test runs on the headless backend with a reset model, inside an empty folder of its own
// that is also the process's working directory. Relative names given to the kit calls and names
// given to write() and read() therefore mean the same files.
class Os : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(select_backend("headless"));
        reset_model();
        // The process id and the test name keep tests running at the same time in separate
        // folders. Process ids get reused, so remove_all clears whatever an earlier run left under
        // the same name.
        dir_ = fs::temp_directory_path() / ("kit_os_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leave the folder before deleting it, otherwise the process would stand in a removed
        // directory and the next SetUp's current_path() would fail.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call looks at the file.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // A file that cannot be opened reads as "", the same as an empty one. Tests that need to know
    // the file was written must compare with its text or check for "".
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_, old_;
};

// Walks the journal from its newest entry back. When the call was never journalled the result is a
// static empty entry, so the reference is valid either way and the expectations on its arguments
// do the failing.
const Journal_Entry& last_call(std::string_view call) {
    const auto& j = journal();
    for (auto it = j.rbegin(); it != j.rend(); ++it)
        if (it->call == call) return *it;
    static const Journal_Entry none;
    return none;
}

struct Start_Case {
    const char* command;
    int mode;
    bool starts;       // the program exists
    bool waits_1s;     // the call returns after about a second (virtual clock moved on)
};

TEST_F(Os, EveryModeStartsTrueSleepAndRefusesAMissingProgram) {
    const Start_Case cases[] = {
        {"true", 0, true, false},  {"true", ProcHidden, true, false},  {"true", ProcBlocked, true, false},
        {"true", ProcHidden | ProcBlocked, true, false},
        {"sleep 1", 0, true, false},  {"sleep 1", ProcHidden, true, false},  {"sleep 1", ProcBlocked, true, true},
        {"sleep 1", ProcHidden | ProcBlocked, true, true},
        {"no-such-program-here 1", 0, false, false},  {"no-such-program-here", ProcHidden, false, false},
        {"no-such-program-here", ProcBlocked, false, false},  {"no-such-program-here", 3, false, false},
    };
    for (const Start_Case& k : cases) {
        SCOPED_TRACE(std::string(k.command) + " mode " + std::to_string(k.mode));
        const double before = kit_clock();
        IOsCommand(k.command, k.mode);
        const Journal_Entry e = last_call("IOsCommand");  // a copy: later calls grow the journal
        EXPECT_EQ(e.int_arg("mode"), k.mode);
        if (k.starts) {
            EXPECT_FALSE(e.has("error")) << e.line();
            EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
            // Only a waited start can journal a status: without ProcBlocked the call returns with
            // no exit code to record.
            EXPECT_EQ(e.has("status"), (k.mode & ProcBlocked) != 0);
            if (k.mode & ProcBlocked) {
                EXPECT_EQ(IOsExitStatus(), 0);
            }
        } else {
            EXPECT_TRUE(e.has("error"));
            EXPECT_EQ(e.arg("program"), "");
            EXPECT_EQ(WInfoError(ErrorLast), ErrOsCommand);
        }
        const double waited = kit_clock() - before;
        // A waited start of a quick program polls until it ends, which takes longer on a
        // loaded machine: only a start that does not wait for the second's sleep is bounded,
        // by the sleep itself (it returned before the program ended).
        if (k.waits_1s) {
            EXPECT_GE(waited, 0.99);
        } else if (!(k.mode & ProcBlocked) && k.starts && std::string_view(k.command) == "sleep 1") {
            EXPECT_LT(waited, 0.99);
        }
    }
    // Programs started without waiting are reaped: no child of ours is left (the sleeps
    // of the no-wait modes are still running, but not as our children).
    errno = 0;
    // waitpid gives 0 while a child still runs and a process id for one that ended unreaped. Only
    // -1 with ECHILD means there is no child of either kind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(Os, WaitingRepaintsAndDropsOtherInput) {
    int h = 0;
    MainWindowOptions o;
    WindowOpen(o);
    WindowOpenChild(h);
    Win_Message expose;
    expose.win = h;
    post_message(Expose, expose);
    Win_Message command;
    command.value1 = 40001;
    post_message(MenuSelect, command);
    Win_Message click;
    click.win = h;
    click.value1 = 1;
    post_message(MouseButDown, click);
    // All three messages are queued before the wait begins, so the waiting call has to deal with
    // them itself: the Expose is journalled as a repaint of window h, the other two as drops in
    // the order they were posted.
    IOsCommand("sleep 1", ProcBlocked);
    EXPECT_EQ(last_call("IOsCommandRepaint").int_arg("window"), h);
    const auto drops = journal_calls("IOsCommandDrop");
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].int_arg("type"), MenuSelect);
    EXPECT_EQ(drops[0].int_arg("value1"), 40001);
    EXPECT_EQ(drops[1].int_arg("type"), MouseButDown);
    // Nothing of it reaches the program afterwards.
    int type = 0;
    Win_Message m;
    // A menu or mouse message still in the queue would come back here first; CloseRequest shows
    // that neither was left.
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);
}

// In these commands $$ is the shell's own process id, so readlink, though a separate process,
// reports descriptor 2 of the shell. The redirection to the text file touches descriptor 1 only.
TEST_F(Os, HiddenProgramsHaveNoConsole) {
    // The shell names what its standard error is: /dev/null only for a hidden start.
    IOsCommand("sh -c \"readlink /proc/$$/fd/2 > hidden.txt\"", ProcHidden | ProcBlocked);
    EXPECT_EQ(read("hidden.txt"), "/dev/null\n");
    IOsCommand("sh -c \"readlink /proc/$$/fd/2 > shown.txt\"", ProcBlocked);
    EXPECT_NE(read("shown.txt"), "/dev/null\n");
    // Without this check a command that never ran would pass, because a missing file also differs
    // from "/dev/null\n".
    EXPECT_NE(read("shown.txt"), "");
}

TEST_F(Os, QuotesKeepBlanksAndTheInterpreterFormUsesTheShell) {
    // Quotes group characters but do not end a word: a"b c"d becomes the single word "ab cd". An
    // empty pair still makes a word, while runs of blanks and tabs outside quotes make none.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"\"my prog\"  \"a file.pcr\"", {"my prog", "a file.pcr"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"  prog\ta\"b c\"d ", {"prog", "ab cd"}},
        {"", {}},
    };
    for (const auto& [line, words] : cases) EXPECT_EQ(command_words(line), words) << line;
    // A file name with blanks and shell characters reaches the program as one word.
    write("a b;$x.txt", "text\n");
    // A shell would expand $x even inside the double quotes and cp would look for another name, so
    // the copy succeeds only if the words go to the program untouched.
    IOsCommand("cp \"a b;$x.txt\" copy.txt", ProcBlocked);
    EXPECT_EQ(read("copy.txt"), "text\n");
    // Everything after the cmd.exe /c prefix is run by /bin/sh, which is why the semicolon and
    // both redirections work here and not in the plain form.
    IOsCommand("cmd.exe /c echo one > shell.txt; echo two >> shell.txt", ProcBlocked);
    EXPECT_EQ(read("shell.txt"), "one\ntwo\n");
    EXPECT_EQ(last_call("IOsCommand").arg("program"), "/bin/sh");
}

TEST_F(Os, ProgramsAreFoundAsGivenThenBesideTheRunningProgramThenOnPath) {
    fs::create_directories(dir_ / "p1");
    fs::create_directories(dir_ / "p2");
    for (const char* d : {"p1", "p2"}) {
        // Each stub writes the name of its own folder into the file given as its first argument,
        // so the output tells which copy ran.
        write(std::string(d) + "/stub", "#!/bin/sh\necho " + std::string(d) + " > \"$1\"\n");
        fs::permissions(dir_ / d / "stub", fs::perms::owner_all);
    }
    write("stub", "#!/bin/sh\necho cwd > \"$1\"\n");
    fs::permissions(dir_ / "stub", fs::perms::owner_all);
    write("plain", "not executable\n");
    const std::string old_path = rt::get_env("PATH");
    const std::string path = (dir_ / "p2").string() + ":" + (dir_ / "p1").string();
    // The leading colon is an empty PATH entry, which by convention means the working folder. A
    // stub lies there too, so the lookup must skip that entry to reach p2, which stands before p1.
    setenv("PATH", (":" + path + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(find_program("stub"), (dir_ / "p2" / "stub").string());  // never the working folder
    EXPECT_EQ(find_program("./stub"), "./stub");
    EXPECT_EQ(find_program((dir_ / "p1" / "stub").string()), (dir_ / "p1" / "stub").string());
    EXPECT_EQ(find_program("./plain"), "");
    EXPECT_EQ(find_program("p1"), "");  // a folder is no program
    IOsCommand("stub out.txt", ProcBlocked);
    EXPECT_EQ(read("out.txt"), "p2\n");
    // The running program's own folder comes before PATH.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // With PATH empty, the running program's own folder is the only place left where its bare name
    // can be found.
    setenv("PATH", "", 1);
    EXPECT_EQ(find_program(self.filename().string()), self.string());
    // The environment belongs to the whole process, and other tests start programs such as sleep
    // and cp by bare name.
    setenv("PATH", old_path.c_str(), 1);
}

TEST_F(Os, EnvironmentAndWorkingDirectory) {
    setenv("KIT_OS_TEST_VALUE", "a b", 1);
    std::string v;
    IOsVariable("KIT_OS_TEST_VALUE", v);
    EXPECT_EQ(v, "a b");
    // v still holds "a b" from the call above, so an unset variable has to overwrite it with "".
    IOsVariable("KIT_OS_TEST_UNSET_VALUE", v);
    EXPECT_EQ(v, "");
    std::string d;
    IOsDirName(d);
    EXPECT_EQ(fs::path(d), fs::current_path());
    IOsDirMake("x/y/z");
    EXPECT_TRUE(IOsDirExists("x/y/z"));
    EXPECT_FALSE(IOsDirExists("x/none"));
    IOsDirChange("x/y");
    IOsDirName(d);
    EXPECT_EQ(fs::path(d), dir_ / "x" / "y");
    // A failed change reports ErrFile and leaves the working directory where it was, as the next
    // IOsDirName shows.
    IOsDirChange("no/such/folder");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    IOsDirName(d);
    EXPECT_EQ(fs::path(d), dir_ / "x" / "y");
    write("file", "");
    IOsDirMake((dir_ / "file").string());
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
}

// The system and its separator as the kit reports them, journalled.
TEST_F(Os, TheSystemAndItsDirectorySeparatorAreReported) {
#if defined(_WIN32)
    EXPECT_EQ(IOsSystem(), OsWindows);
    EXPECT_EQ(IOsDirSeparator(), '\\');
#elif defined(__linux__)
    EXPECT_EQ(IOsSystem(), OsLinux);
    EXPECT_EQ(IOsDirSeparator(), '/');
    const auto systems = journal_calls("IOsSystem");
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0].int_arg("system"), OsLinux);
    EXPECT_EQ(journal_calls("IOsDirSeparator").at(0).arg("separator"), "/");
#endif
}

TEST_F(Os, ListingsMatchMasksInNameOrder) {
    for (const char* n : {"b.pcr", "a.pcr", "run1.prf", "run12.prf", "c.dat", "a.pcr.bak"}) write(n, "x");
    fs::create_directories(dir_ / "d.pcr");  // folders are not listed
    // A mask must cover the whole name: "*.pcr" takes a.pcr and b.pcr but not a.pcr.bak, and
    // "run?.prf" takes run1.prf but not run12.prf. Case counts, semicolons separate alternatives,
    // and an empty mask matches nothing.
    const std::pair<const char*, int> counts[] = {{"*.pcr", 2}, {"*", 6}, {"run?.prf", 1}, {"run*.prf", 2},
                                                  {"*.pcr;*.dat", 3}, {"*.PCR", 0}, {"", 0}, {"a.pcr*", 2}};
    for (const auto& [mask, n] : counts) {
        int count = -1;
        IOsDirCount("", mask, count);
        EXPECT_EQ(count, n) << mask;
    }
    std::vector<std::string> names;
    int count = 0;
    IOsDirInfo(dir_.string(), "*.pcr;*.prf", names, count);
    EXPECT_EQ(names, (std::vector<std::string>{"a.pcr", "b.pcr", "run1.prf", "run12.prf"}));
    EXPECT_EQ(count, 4);
    // count works both ways: on entry a positive value limits the names returned and 0, as above,
    // sets no limit; on return it holds the number delivered. The names from the previous call are
    // replaced, not added to.
    count = 1;
    IOsDirInfo("", "*.prf", names, count);
    EXPECT_EQ(names, std::vector<std::string>{"run1.prf"});
    EXPECT_EQ(count, 1);
    IOsDirCount("no/such", "*", count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    EXPECT_TRUE(mask_matches("a*b", "a*b"));
    EXPECT_FALSE(mask_matches("ab", "a?b"));
    // The star has to reach past the first b: it takes "XXbY" so that the mask's b falls on the
    // last character.
    EXPECT_TRUE(mask_matches("aXXbYb", "a*b"));
}

TEST_F(Os, CopyDeleteSizeAndLocalTime) {
    write("a.txt", "12345");
    IOsCopyFile("a.txt", "b.txt");
    EXPECT_EQ(read("b.txt"), "12345");
    write("a.txt", "1234567");
    IOsCopyFile("a.txt", "b.txt");  // replaces
    EXPECT_EQ(read("b.txt"), "1234567");
    IOsCopyFile("a.txt", "a.txt");  // onto itself: kept
    EXPECT_EQ(read("a.txt"), "1234567");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    IOsCopyFile("none.txt", "c.txt");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    EXPECT_FALSE(fs::exists(dir_ / "c.txt"));

    long long size = 0;
    rt::DateTime t;
    // A last-write time set to a known instant comes back as local time.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 14;
    when.tm_hour = 15;
    when.tm_min = 9;
    when.tm_sec = 26;
    // -1 lets mktime work out whether daylight saving applies, so 15:09:26 survives the trip
    // through time_t in the machine's own zone.
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    // The first entry is the access time, the second the modification time. Only the second has
    // the half second, so reading 500 milliseconds proves that the modification time was used.
    timespec times[2] = {{stamp, 0}, {stamp, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, "b.txt", times, 0), 0);
    IOsFileInfo("b.txt", size, t);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 14);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 9);
    EXPECT_EQ(t.second, 26);
    EXPECT_EQ(t.millisecond, 500);
    EXPECT_EQ(last_call("IOsFileInfo").arg("modified"), "2024-03-14 15:09:26");

    IOsDeleteFile("b.txt");
    EXPECT_FALSE(fs::exists(dir_ / "b.txt"));
    IOsFileInfo("b.txt", size, t);
    // For a missing file both results are overwritten, size from 7 to -1 and the year from 2024 to
    // 0, so no stale values remain.
    EXPECT_EQ(size, -1);
    EXPECT_EQ(t.year, 0);
    IOsDeleteFile("b.txt");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    fs::create_directories(dir_ / "folder");
    IOsDeleteFile("folder");  // folders are not deleted
    EXPECT_TRUE(fs::exists(dir_ / "folder"));
}

}  // namespace
}  // namespace gui
