/*
 * Runs a built program, or this test executable itself, through a shell command and turns the
 * files it leaves into values that tests compare. run and run_with_environment write the event
 * script, start the program and then fill screen_ and journal_. The readers, from calls to
 * grids_after, look only at journal_, so they describe the latest run. SetUp chooses the folder
 * that a run needs, and use can switch it between runs.
 */
#include "test_support/window_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>

#include "test_support/text_files.h"

namespace odx_test {

namespace fs = std::filesystem;

// A final separator adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text, char end) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line, end);) lines.push_back(line);
    return lines;
}

// Only the pair CR LF ends a line, so a lone '\n' stays inside it. "a\r\n\r\nb\r\n" gives "a", ""
// and "b", and an empty text gives no lines.
std::vector<std::string> report_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            if (at < text.size()) out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

std::string text_arg(const std::string& line, const std::string& key) {
    // The leading blank and the '=' make the key match as a whole: "text" is not found in "
    // subtext=".
    const std::string start = " " + key + "=\"";
    const std::size_t at = line.find(start);
    if (at == std::string::npos) return {};
    std::string out;
    for (std::size_t i = at + start.size(); i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') break;
        // A backslash at the very end of the line has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == line.size()) {
            out += c;
            continue;
        }
        const char e = line[++i];
        // Other escaped characters stand for themselves, so an escaped quote is added here and
        // does not end the value.
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    return out;
}

// A value that does not start with a number reads as 0 through atoi, and a result of -1 can also
// be a written -1.
int int_arg(const std::string& line, const std::string& key) {
    const std::string start = " " + key + "=";
    const std::size_t at = line.find(start);
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + start.size());
}

// The blank after the name matters: without it "WMessage" would also match the lines of
// "WMessageBox".
bool call_is(const std::string& line, const std::string& call) { return line.rfind(call + " ", 0) == 0 || line == call; }

bool tool_exists(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

void expect_window_drawn(int width, int height, const std::vector<std::uint32_t>& pixels, long white_divisor,
                         long band_ink, int min_side) {
    EXPECT_GT(width, min_side);
    EXPECT_GT(height, min_side);
    // This has to be the fatal form: it leaves the function before the loops below index the
    // pixels by width and height.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height);
    std::map<std::uint32_t, long> colours;
    for (std::uint32_t p : pixels) ++colours[p];
    EXPECT_GT(colours.size(), 3u) << "a plain picture";
    long dark = 0, white = 0;
    for (std::uint32_t p : pixels) {
        const int red = static_cast<int>(p >> 16), green = static_cast<int>((p >> 8) & 255), blue = static_cast<int>(p & 255);
        // Each comparison adds 0 or 1. The grey 0x303030 sums to 144 and counts as dark, while
        // 0x323232 sums to 150 and does not.
        dark += red + green + blue < 150;
        white += p == 0xFFFFFFu;
    }
    EXPECT_GT(dark, 5000) << "no texts drawn";
    EXPECT_GT(white, static_cast<long>(width) * height / white_divisor) << "no field faces drawn";
    // Every horizontal band of the window holds text or frames.
    const std::uint32_t face = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                   return a.second < b.second;
                               })->first;
    // The most frequent colour serves as the face. Multiplying before dividing lets the four bands
    // cover every row without overlap: a height of 602 gives the limits 0, 150, 301, 451 and 602.
    for (int band = 0; band < 4; ++band) {
        long ink = 0;
        for (int y = band * height / 4; y < (band + 1) * height / 4; ++y)
            for (int x = 0; x < width; ++x) ink += pixels[static_cast<std::size_t>(y) * width + x] != face;
        EXPECT_GT(ink, band_ink) << "band " << band << " is empty";
    }
}

namespace {

// Servers started at once by parallel tests may pick the same display number; the one that
// loses says so and the session is run again on another number.
constexpr int Xvfb_Attempts = 3;

bool xvfb_did_not_start(const std::string& output) { return output.find("Xvfb failed to start") != std::string::npos; }

}  // namespace

// The first display number tried lies between 100 and 899: process 1234 with offset 97 gives 100 +
// 1331 % 800 = 631. The text ends in a blank so that the caller can append the program directly.
std::string xvfb_command(int display_offset, const std::string& screen) {
    return "timeout 120 xvfb-run -a -n " + std::to_string(100 + (getpid() + display_offset) % 800) +
           " -s '-screen 0 " + screen + "x24' ";
}

std::string run_self_under_xvfb(const std::string& session_variable, const std::string& filter, int& status,
                                int display_offset, bool window_manager) {
    // The link names the running binary whatever the current directory is and however the test was
    // started.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string output = "xvfb_session_" + std::to_string(getpid()) + "_" + std::to_string(display_offset) + ".txt";
    // The run starts once the manager has: its startup command writes "up" into a pipe of
    // the session's own, and the shell that started it "gone" when it ends without (the one
    // read is the one that came first). The manager dies with the server that xvfb-run stops
    // after the run.
    const std::string manager =
        R"(f="$PWD/$2"; rm -f "$f"; mkfifo "$f" || exit 1; exec 3<>"$f"; )"
        R"({ openbox --startup "sh -c \"echo up > $f\"" >/dev/null 2>&1 3>&-; echo gone >&3; } & )"
        R"(read s <&3; rm -f "$f"; exec 3>&-; [ "$s" = up ] || { echo "openbox did not start"; exit 1; }; )"
        R"(exec "$0" "$1")";
    // After sh -c, the binary becomes $0, the filter option $1 and the pipe's name $2. The script
    // is wrapped in single quotes, so it must contain none itself. It opens the pipe for both
    // reading and writing, because opening a fifo for reading alone would wait for a writer.
    const std::string program = window_manager ? "sh -c '" + manager + "' '" + self + "' '--gtest_filter=" + filter +
                                                     "' '" + output + ".ready'"
                                               : "'" + self + "' --gtest_filter='" + filter + "'";
    std::string text;
    for (int attempt = 0; attempt < Xvfb_Attempts; ++attempt) {
        // Each attempt moves the starting display number by 97 and overwrites the output file, so
        // text holds the last attempt only.
        const std::string command = "env -u DISPLAY " + session_variable + "=1 GUI_BACKEND=fltk " +
                                    xvfb_command(display_offset + 97 * attempt) + program + " > " + output + " 2>&1";
        const int raw = std::system(command.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        text = file_text(output);
        // Only a server that did not start is worth another attempt; failing tests in the inner
        // run are a result. After the last attempt the text is returned even if it still holds the
        // server's message.
        if (!xvfb_did_not_start(text)) break;
    }
    return text;
}

int Window_Session_Test::run_command(const std::string& command) const {
    if (!await_started_programs_) return std::system(command.c_str());
    // The session inherits the writing end of a pipe, and so does every program it starts
    // (detached ones too): the reading end sees its end of file once the last of them has
    // ended.
    int ends[2];
    // Both ends start as close-on-exec, so the reading end stays in this process. Clearing the
    // flag on the writing end below is what lets the session inherit that one.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe to follow the session's programs";
        return std::system(command.c_str());
    }
    if (::fcntl(ends[1], F_SETFD, 0) != 0) ADD_FAILURE() << "the session's programs cannot be followed";
    const int status = std::system(command.c_str());
    ::close(ends[1]);
    char buffer[64];
    // The bytes read are discarded, as only the end of file counts. It can come only because this
    // process has closed its own writing end above; otherwise read would wait forever. An
    // interrupted read is repeated, and any other error ends the wait.
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(ends[0]);
    // This is the raw wait status, which the callers decode with WIFEXITED and its relatives.
    return status;
}

void Window_Session_Test::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
    // Results of an earlier run of the same test would otherwise mix with the new ones.
    fs::remove_all(root_);
    use("run");
}

// An existing sub-folder keeps its contents, so a test can run in one, switch to another and come
// back.
void Window_Session_Test::use(const std::string& sub) {
    dir_ = root_ / sub;
    fs::create_directories(dir_);
}

int Window_Session_Test::run(const std::string& script, const std::string& backend) {
    // The unnamed stream is destroyed at the end of this statement, so the script is completely
    // written before the program starts.
    std::ofstream(dir_ / "events.txt") << std::regex_replace(script, std::regex("@"), dir_.string());
    // Without this, a run that writes no journal would appear to have made the calls of the run
    // before it.
    fs::remove(dir_ / "journal.txt");
    int status = 0;
    for (int attempt = 0; attempt < Xvfb_Attempts; ++attempt) {
        // The relative file names work because the command first changes to dir_, which also
        // serves as the program's home.
        std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY HOME='" + dir_.string() + "' GUI_BACKEND=" +
                              backend + " GUI_SCREEN=" + screen_size_ + " GUI_EVENTS=events.txt GUI_JOURNAL=journal.txt ";
        if (backend == "fltk") command += xvfb_command(97 * attempt, screen_size_);
        command += "'" + program_ + "' > screen.txt 2>&1";
        status = run_command(command);
        screen_ = file_text((dir_ / "screen.txt").string());
        if (backend != "fltk" || !xvfb_did_not_start(screen_)) break;
    }
    journal_ = lines_of(file_text((dir_ / "journal.txt").string()));
    // An end by signal is given as shells give it, 128 plus the signal's number: 139 for SIGSEGV,
    // which is 11.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Window_Session_Test::run_with_environment(const std::string& script, const std::string& environment,
                                              const std::string& args, const std::string& backend) {
    const fs::path events = dir_ / "events.txt", journal = dir_ / "journal.txt";
    std::ofstream(events) << std::regex_replace(script, std::regex("@"), dir_.string());
    fs::remove(journal);
    int status = 0;
    for (int attempt = 0; attempt < Xvfb_Attempts; ++attempt) {
        // The caller's environment comes before the first assignment because env accepts -u
        // options only there. Unlike run, this sets no HOME, so the program sees the inherited one
        // unless environment changes it.
        std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY " + environment + "GUI_BACKEND=" + backend +
                              " GUI_SCREEN=" + screen_size_ + " GUI_EVENTS='" + events.string() + "' GUI_JOURNAL='" +
                              journal.string() + "' ";
        if (backend == "fltk") command += xvfb_command(97 * attempt, screen_size_);
        // args is not quoted as a whole, so the shell splits it into separate arguments.
        command += "'" + program_ + "' " + args + " > '" + (dir_ / "screen.txt").string() + "' 2>&1";
        status = run_command(command);
        screen_ = file_text((dir_ / "screen.txt").string());
        if (backend != "fltk" || !xvfb_did_not_start(screen_)) break;
    }
    journal_ = lines_of(file_text(journal.string()));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Window_Session_Test::calls(const std::string& call) const {
    std::vector<std::string> out;
    for (const std::string& l : journal_)
        if (call_is(l, call)) out.push_back(l);
    return out;
}

std::vector<std::string> Window_Session_Test::puts(int field, const std::string& call) const {
    std::vector<std::string> out;
    for (const std::string& l : calls(call))
        if (int_arg(l, "field") == field) out.push_back(text_arg(l, "text"));
    return out;
}

// Earlier texts of the field are ignored. A field that was never written and one whose last text
// is empty both give an empty list.
std::vector<std::string> Window_Session_Test::output(int field) const {
    const auto texts = puts(field);
    return texts.empty() ? std::vector<std::string>{} : report_lines(texts.back());
}

// The journals are taken by value because their lines are rewritten before the comparison.
void Window_Session_Test::expect_same_journal(std::vector<std::string> headless, std::vector<std::string> fltk) const {
    for (auto* j : {&headless, &fltk})
        for (std::string& l : *j) l = std::regex_replace(l, std::regex(root_.string() + "/(run|fbk|xvfb)"), "@");
    EXPECT_EQ(fltk.size(), headless.size());
    // Unequal lengths have already failed above; the common part is still compared, to show where
    // the journals part.
    for (std::size_t i = 0; i < std::min(fltk.size(), headless.size()); ++i)
        if (fltk[i] != headless[i]) {
            ADD_FAILURE() << "line " << i + 1 << "\n  fltk:     " << fltk[i] << "\n  headless: " << headless[i];
            break;
        }
}

std::map<int, std::string> Window_Session_Test::last_texts() const {
    std::map<int, std::string> t;
    // The journal is read in order, so a later text replaces an earlier one of the same field.
    for (const std::string& l : calls("WDialogPutString")) t[int_arg(l, "field")] = text_arg(l, "text");
    return t;
}

std::vector<std::string> Window_Session_Test::boxes() const {
    std::vector<std::string> out;
    for (const std::string& l : calls("WMessageBox")) out.push_back(text_arg(l, "title") + ": " + text_arg(l, "message"));
    return out;
}

std::vector<std::vector<std::string>> Window_Session_Test::grids_after(int button, int grid) const {
    std::vector<std::vector<std::string>> out;
    bool open = false;
    for (const std::string& l : journal_) {
        if (call_is(l, "WMessage")) {
            // Every WMessage line decides anew whether cells are collected, so any other message
            // ends the current list. A press, the cells "A" and "B", another message and the cell
            // "C" give one list with "A" and "B". A press followed by no cells leaves an empty
            // list, which keeps the lists in step with the presses.
            open = int_arg(l, "type") == 3 && int_arg(l, "value1") == button;
            if (open) out.emplace_back();
        } else if (open && call_is(l, "WGridPutCellString") && int_arg(l, "field") == grid) {
            const std::string t = text_arg(l, "text");
            if (t.find_first_not_of(' ') != std::string::npos) out.back().push_back(trim(t));
        }
    }
    return out;
}

}  // namespace odx_test
