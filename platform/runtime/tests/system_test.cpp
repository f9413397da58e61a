// Environment, clock, process call and program stop.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty name both read back as an empty string, so get_env alone cannot
// tell a blank variable from a missing one; env_is_set, tested below, makes that difference.
TEST(System, EnvironmentVariableIsBlankWhenUnset) {
    ::setenv("RT_TEST_VARIABLE", "/some/where", 1);
    EXPECT_EQ(rt::get_env("RT_TEST_VARIABLE"), "/some/where");
    ::unsetenv("RT_TEST_VARIABLE");
    EXPECT_EQ(rt::get_env("RT_TEST_VARIABLE"), "");
    EXPECT_EQ(rt::get_env(""), "");
}

// A variable set to a blank value is set; one never set or unset is not.
TEST(System, BlankVariableIsSetAnUnsetOneIsNot) {
    ::setenv("RT_TEST_VARIABLE", "", 1);
    EXPECT_TRUE(rt::env_is_set("RT_TEST_VARIABLE"));
    EXPECT_EQ(rt::get_env("RT_TEST_VARIABLE"), "");
    ::unsetenv("RT_TEST_VARIABLE");
    EXPECT_FALSE(rt::env_is_set("RT_TEST_VARIABLE"));
    EXPECT_FALSE(rt::env_is_set(""));
}

TEST(System, LocalDateAndTimeAreInRange) {
    rt::DateTime t = rt::now();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    // The bound is 60 and not 59 because a leap second may be reported as second 60.
    EXPECT_LE(t.second, 60);
    EXPECT_GE(t.millisecond, 0);
    EXPECT_LE(t.millisecond, 999);
}

// Spins until the reading has grown by 0.02, so a clock that stood still would hang the test here.
// The last check then asks for one more reading that has not gone back.
TEST(System, CpuTimeGrowsWithWork) {
    double t0 = rt::cpu_time();
    // volatile keeps the additions from being optimised away, so the loop does real work.
    volatile double s = 0;
    while (rt::cpu_time() - t0 < 0.02) s = s + 1.0;
    EXPECT_GE(rt::cpu_time(), t0 + 0.02);
}

// Gives each test an empty working directory and removes it with its contents afterwards. The
// process id in the name keeps test processes running at the same time apart.
class RunProgram : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string name = "rt_run_";
        name += std::to_string(::getpid());
        dir = fs::temp_directory_path() / name;
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RunProgram, ReturnsTheExitStatus) {
    EXPECT_EQ(rt::run_program({"true"}), 0);
    EXPECT_EQ(rt::run_program({"false"}), 1);
    EXPECT_EQ(rt::run_program({"sh", "-c", "exit 7"}), 7);
    // A program that cannot be found gives -1, which no exit status (0 to 255) can be mistaken
    // for; an empty argument list gives the same.
    EXPECT_EQ(rt::run_program({"no-such-program-rt-test"}), -1);
    EXPECT_EQ(rt::run_program({}), -1);
}

TEST_F(RunProgram, ArgumentsWithBlanksAndShellCharactersReachTheProgramUnchanged) {
    // A file name that a shell would split, expand or run.
    std::string odd = (dir / "a b;touch pwned$(id)'\"*.txt").string();
    EXPECT_EQ(rt::run_program({"touch", odd}), 0);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // Exactly one entry, together with the check that the odd name exists, shows that no further
    // file was made in the directory from pieces of the name.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(rt::run_program({"test", "-f", odd}), 0);
}

// Unit 40 is left open on purpose: stop_program itself has to close it, and write out its record,
// before it calls the handler.
TEST(Stop, HandlerCatchesTheStopAfterTheChannelsAreClosed) {
    // Per process: test runs of several build trees share the temporary folder.
    std::string p = (fs::temp_directory_path() / ("rt_stop_test_" + std::to_string(::getpid()) + ".txt")).string();
    ASSERT_TRUE(rt::open_write(40, p).ok());
    rt::write_record(40, "written before the stop");
    struct Stopped {
        int code;
        std::string message;
    };
    // The handler leaves by an exception, so control comes back to the test instead of the process
    // ending. The message is copied into a string because a view might not outlive the unwinding.
    auto old = rt::set_stop_handler([](int code, std::string_view m) { throw Stopped{code, std::string(m)}; });
    try {
        rt::stop_program(3, "Fatal: no cell");
        FAIL() << "stop_program returned";
    } catch (const Stopped& s) {
        EXPECT_EQ(s.code, 3);
        EXPECT_EQ(s.message, "Fatal: no cell");
    }
    // The earlier handler is put back so that later tests do not meet the throwing one.
    rt::set_stop_handler(old);
    EXPECT_FALSE(rt::is_open(40));
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "written before the stop");
    fs::remove(p);
}

TEST(Stop, DefaultHandlerExitsWithTheCode) {
    // The statement runs in a child process, so the exit does not end the test run; "bye" is
    // matched against what the child writes to standard error.
    EXPECT_EXIT(rt::stop_program(4, "bye"), ::testing::ExitedWithCode(4), "bye");
}

}  // namespace

// The interpreter's console commands done in the run time: on a terminal "cls" clears the
// screen and "pause" takes one key, without waiting for a line; other command lines go to
// the shell.
TEST(ExecuteCommandLine, ClsAndPauseOnATerminalAndOtherCommandsThroughTheShell) {
    EXPECT_EQ(rt::execute_command_line("exit 3"), 3);
    // The shell strips both kinds of quotes, so test compares a b with a b and returns 0.
    EXPECT_EQ(rt::execute_command_line("test \"a b\" = 'a b'"), 0);
    int master = -1;
    // Output still buffered at the fork would be copied into the child and could appear twice.
    rt::flush_all();
    // The child gets a new pseudo-terminal as its standard input, output and error; the parent
    // reads and types through master.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rt::execute_command_line("cls");
        rt::execute_command_line("pause");
        rt::write_record(rt::screen_unit, "after the key");
        rt::flush_all();
        // _exit skips the exit handlers and stream flushing inherited from the test process, hence
        // the explicit flush_all before it.
        _exit(0);
    }
    std::string seen;
    char buffer[256];
    bool key_sent = false;
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, std::size_t(n));
        // Output may arrive in pieces, so the search runs over all text so far. key_sent stops a
        // second key, since the prompt stays in seen.
        if (!key_sent && seen.find("Press any key to continue . . . ") != std::string::npos) {
            ASSERT_EQ(::write(master, "x", 1), 1);  // one key, no line end
            key_sent = true;
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // rfind from position 0 is a starts-with test: cursor home, clear screen and prompt must come
    // first, with nothing before them.
    EXPECT_EQ(seen.rfind("\033[H\033[2JPress any key to continue . . . ", 0), 0u) << seen;
    EXPECT_NE(seen.find("after the key"), std::string::npos) << seen;
}

namespace {

// Words of a command line: blanks separate, a quote of the given kinds groups blanks and is
// dropped, quotes of another kind are ordinary characters.
TEST(System, CommandWordsSplitAsAShellWithoutExpansion) {
    // Edge cases: an empty quoted pair is still a word, a quote inside a word joins its parts (a"b
    // c"d gives ab cd), and an unclosed quote runs to the end of the line.
    const struct {
        const char* line;
        const char* quotes;
        std::vector<std::string> words;
    } cases[] = {
        {"", "\"", {}},
        {"  \t ", "\"", {}},
        {"a  b\tc", "\"", {"a", "b", "c"}},
        {"\"my prog\" -x", "\"", {"my prog", "-x"}},
        {"\"\" x", "\"", {"", "x"}},
        {"a\"b c\"d", "\"", {"ab cd"}},
        {"'my prog' -x", "\"", {"'my", "prog'", "-x"}},
        {"'my prog' -P \"a b\"", "\"'", {"my prog", "-P", "a b"}},
        {"\"it's\" 'say \"x\"'", "\"'", {"it's", "say \"x\""}},
        {"\"open", "\"", {"open"}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::command_words(c.line, c.quotes), c.words) << c.line;
}

}  // namespace
