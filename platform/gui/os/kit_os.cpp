/*
 * Starts outside programs and gives the kit its view of the operating system, directories and
 * files. A command line is split into words, its first word is looked up as a program, and the
 * program is then either left to run by itself or polled until it ends while the message queue is
 * served. The calls note their arguments and results in a Call entry, and failures are handed to
 * its refuse() before done() closes it. The exit status of an awaited program outlives the call in
 * one variable shared by the whole process, which has no lock.
 */
#include "gui/os/kit_os.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"
#include "gui/core/kit_text.h"
#include "runtime/system.h"

// POSIX leaves this declaration to the program; spawn() passes it on so that a started program
// inherits the current environment.
extern char** environ;

namespace gui {

using detail::Call;
namespace fs = std::filesystem;

namespace {

// Changed only by a ProcBlocked command whose program did start: -1 while it runs, then its exit
// code. Detached starts and commands refused before that point leave the earlier value standing.
int last_exit_status = -1;

bool is_executable_file(const std::string& path) {
    struct stat st {};
    // The regular file test is needed because directories usually carry the execute bit too, and
    // access() alone would accept them. stat() follows links, so a link to a program counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string running_program_folder() {
    std::error_code ec;
    // This link exists on Linux; where it cannot be read the result is blank, and find_program
    // then skips this folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// Changes ASCII letters only and keeps the length, so a position found in the lowered text is
// valid in the original; interpreter_line relies on that.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The interpreter form "cmd.exe /c <line>": the rest of the line after the switch.
bool interpreter_line(std::string_view command, std::string& rest) {
    const std::vector<std::string> w = command_words(command);
    if (w.size() < 2) return false;
    const std::string first = lower(w[0]);
    if ((first != "cmd.exe" && first != "cmd") || lower(w[1]) != "/c") return false;
    // The rest is cut from the raw text, not rebuilt from the words, so its quotes and blanks
    // reach the shell unchanged. In "CMD /C ls -l" the switch is found at 4, the text from 6 on is
    // " ls -l", and rest becomes "ls -l".
    const std::size_t at = lower(std::string(command)).find("/c");
    rest = std::string(ktext::skip_blanks(command.substr(at + 2)));
    return true;
}

// Serves the messages that came in while a program is awaited: repaints, nothing else.
void serve_while_waiting() {
    Kit_Model& m = model();
    backend().wait_input(0.0);
    while (!m.queue.empty()) {
        // A copy, because pop_front destroys the element that a reference would name.
        const Queued_Message q = m.queue.front();
        m.queue.pop_front();
        if (q.type == Expose) {
            Call("IOsCommandRepaint").i("window", q.message.win).done();
        } else {
            // Input made during the wait is discarded here, so a click on a window that seemed
            // dead does not act once the program has ended.
            Call("IOsCommandDrop").i("type", q.type).i("win", q.message.win).i("value1", q.message.value1).done();
        }
    }
}

// Starts the program; the process id, or -1 with errno's text in why. The output buffers
// are flushed first, except in a forked child, where another thread may hold their locks.
pid_t spawn(const std::string& path, const std::vector<std::string>& words, bool hidden, std::string& why,
            bool flush = true) {
    std::vector<char*> argv;
    // The pointers borrow the strings of words, which must stay unchanged until posix_spawn
    // returns; the list has to end in a null pointer.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (hidden)
        for (int fd = 0; fd <= 2; ++fd)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // Puts output already buffered by this process ahead of what the new program writes to the
    // same place.
    if (flush) std::fflush(nullptr);
    pid_t pid = -1;
    // The path is used as it stands, with no search of PATH. The error number is the return value,
    // not errno, hence strerror(rc) below.
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = std::string("cannot start ") + path + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// Starts a program that runs on by itself: an intermediate process starts it and ends at
// once, so that the program is reaped by the system and leaves no zombie behind.
bool spawn_detached(const std::string& path, const std::vector<std::string>& words, bool hidden, std::string& why) {
    std::fflush(nullptr);
    const pid_t middle = fork();
    if (middle < 0) {
        why = "cannot start " + path;
        return false;
    }
    if (middle == 0) {
        std::string ignored;
        // _exit skips the exit handlers and buffer flushes inherited from the parent. The reason
        // text dies with this process, so only the exit code, 127 or 0, tells the parent whether
        // the start succeeded.
        _exit(spawn(path, words, hidden, ignored, false) < 0 ? 127 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "cannot start " + path;
        return false;
    }
    return true;
}

// star is the place of the last '*' in the mask and mark the place in the name up to which that
// star has matched; on a mismatch the star takes one more character and matching resumes behind
// it. With "a.b.c" and "*.c" the first '.' fits, 'b' does not fit 'c', so the star grows until it
// covers "a.b" and ".c" fits the end. Letter case counts.
bool one_mask_matches(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with one back-track point.
    std::size_t n = 0, k = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (k < mask.size() && (mask[k] == '?' || mask[k] == name[n])) {
            ++n;
            ++k;
        } else if (k < mask.size() && mask[k] == '*') {
            star = k++;
            mark = n;
        } else if (star != std::string_view::npos) {
            k = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (k < mask.size() && mask[k] == '*') ++k;
    // Whatever remains of the mask but stars needs characters the name no longer has: "ab" does
    // not match "ab?".
    return k == mask.size();
}

std::vector<std::string> listing(std::string_view directory, std::string_view mask, bool& ok) {
    std::vector<std::string> names;
    std::error_code ec;
    // A blank directory means the working directory.
    const fs::path dir = directory.find_first_not_of(' ') == std::string_view::npos ? fs::path(".")
                                                                                       : fs::path(std::string(directory));
    fs::directory_iterator it(dir, ec);
    ok = !ec;
    if (ec) return names;
    for (const fs::directory_entry& e : it) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        if (mask_matches(name, mask)) names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the results repeatable and decides
    // which names IOsDirInfo keeps under its limit.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Works like an IOsCommand without ProcBlocked, but makes no journal entry and drops the reason of
// a failure.
bool detail::start_detached(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    const std::string path = find_program(words[0]);
    std::string why;
    return !path.empty() && spawn_detached(path, words, false, why);
}

std::vector<std::string> command_words(std::string_view command) { return rt::command_words(command); }

std::string find_program(std::string_view word) {
    const std::string name(word);
    if (name.empty()) return {};
    // A word with a slash is a path already: it is checked, never searched for.
    if (name.find('/') != std::string::npos) return is_executable_file(name) ? name : std::string();
    const std::string here = running_program_folder();
    // The folder of the running program comes before PATH, so a program installed beside it wins
    // over one of the same name elsewhere.
    if (!here.empty() && is_executable_file(here + "/" + name)) return here + "/" + name;
    const std::string path = rt::get_env("PATH");
    std::size_t i = 0;
    // The bound includes the size so that the last entry is handled like the others: for
    // "/usr/bin:/bin" i is 0, then 9, then 14, which ends the loop. Relative entries are passed
    // over along with empty ones.
    while (i <= path.size()) {
        std::size_t j = path.find(':', i);
        if (j == std::string::npos) j = path.size();
        const std::string dir = path.substr(i, j - i);
        // An empty entry would mean the working directory: not searched.
        if (!dir.empty() && dir[0] == '/' && is_executable_file(dir + "/" + name)) return dir + "/" + name;
        i = j + 1;
    }
    return {};
}

void IOsCommand(std::string_view command, int mode) {
    Kit_Model& m = model();
    Call c("IOsCommand");
    c.s("command", command).i("mode", mode);
    std::vector<std::string> words;
    std::string rest;
    // The shell gets the whole rest as one argument, so pipes and redirections in it work. Any
    // other command is started without a shell, and such signs are not interpreted.
    if (interpreter_line(command, rest)) words = {"/bin/sh", "-c", rest};
    else words = command_words(command);
    const std::string path = words.empty() ? std::string() : find_program(words[0]);
    c.s("program", path);
    if (words.empty()) {
        c.refuse(ErrOsCommand, "no program in the command");
        c.done();
        return;
    }
    if (path.empty()) {
        c.refuse(ErrOsCommand, "no program " + words[0]);
        c.done();
        return;
    }
    const bool hidden = (mode & ProcHidden) != 0;
    std::string why;
    // Without ProcBlocked the call returns as soon as the program is started, and its exit status
    // is never learned.
    if (!(mode & ProcBlocked)) {
        if (!spawn_detached(path, words, hidden, why)) c.refuse(ErrOsCommand, why);
        c.done();
        return;
    }
    const pid_t pid = spawn(path, words, hidden, why);
    if (pid < 0) {
        c.refuse(ErrOsCommand, why);
        c.done();
        return;
    }
    int status = 0;
    // Reset before the wait, so that a failed wait cannot leave the status of an earlier program
    // behind.
    last_exit_status = -1;
    for (;;) {
        // WNOHANG gives 0 while the program still runs, which leaves room to serve the windows
        // between polls; an interrupted call simply goes round again.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            c.refuse(ErrOsCommand, "cannot wait for " + path);
            c.done();
            return;
        }
        serve_while_waiting();
        // The program runs in real time, whatever the kit's clock; the virtual clock
        // moves on by the same poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(ProcPollMilliseconds));
        if (clock_is_virtual()) m.virtual_time += ProcPollMilliseconds / 1000.0;
    }
    // A last pass for messages that came after the latest poll; otherwise they would stay queued
    // for the message loop.
    serve_while_waiting();
    // A program ended by a signal has no exit code and is reported as -1.
    last_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.i("status", last_exit_status);
    c.done();
}

int IOsExitStatus() { return last_exit_status; }

int IOsSystem() {
#if defined(_WIN32)
    const int system = OsWindows;
#elif defined(__linux__)
    const int system = OsLinux;
#elif defined(__APPLE__)
    const int system = OsMacOS;
#else
    const int system = OsOtherSystem;
#endif
    Call("IOsSystem").i("system", system).done();
    return system;
}

char IOsDirSeparator() {
#if defined(_WIN32)
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    Call("IOsDirSeparator").s("separator", std::string(1, separator)).done();
    return separator;
}

void IOsVariable(std::string_view name, std::string& value) {
    value = rt::get_env(std::string(name));
    Call("IOsVariable").s("name", name).s("variable", value).done();
}

void IOsDirName(std::string& directory) {
    std::error_code ec;
    // On failure current_path gives an empty path, so the caller's directory becomes blank and
    // nothing is refused.
    directory = fs::current_path(ec).string();
    Call("IOsDirName").s("directory", directory).done();
}

void IOsDirChange(std::string_view directory) {
    Call c("IOsDirChange");
    c.s("directory", directory);
    std::error_code ec;
    // The working directory belongs to the whole process: relative file names in later calls and
    // programs started afterwards are affected as well.
    fs::current_path(fs::path(std::string(directory)), ec);
    if (ec) c.refuse(ErrFile, "cannot change to " + std::string(directory));
    c.done();
}

void IOsDirMake(std::string_view directory) {
    Call c("IOsDirMake");
    c.s("directory", directory);
    std::error_code ec;
    fs::create_directories(fs::path(std::string(directory)), ec);
    // create_directories also returns false when the directory already exists, so its result is
    // not used; what counts is that a directory is there at the end.
    if (ec || !fs::is_directory(fs::path(std::string(directory)), ec)) c.refuse(ErrFile, "cannot make " + std::string(directory));
    c.done();
}

bool IOsDirExists(std::string_view directory) {
    std::error_code ec;
    const bool yes = !directory.empty() && fs::is_directory(fs::path(std::string(directory)), ec);
    Call("IOsDirExists").s("directory", directory).i("value", yes).done();
    return yes;
}

// The mask may list several patterns parted by semicolons, with blanks around each ignored. For
// "*.cpp; *.h" the name "kit.h" fails the first and matches the second. Empty patterns are
// skipped, so an empty mask matches nothing.
bool mask_matches(std::string_view name, std::string_view mask) {
    std::size_t i = 0;
    while (i <= mask.size()) {
        std::size_t j = mask.find(';', i);
        if (j == std::string_view::npos) j = mask.size();
        std::string_view one = mask.substr(i, j - i);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        if (!one.empty() && one_mask_matches(name, one)) return true;
        i = j + 1;
    }
    return false;
}

void IOsDirCount(std::string_view directory, std::string_view mask, int& count) {
    Call c("IOsDirCount");
    c.s("directory", directory).s("mask", mask);
    bool ok = true;
    count = static_cast<int>(listing(directory, mask, ok).size());
    if (!ok) c.refuse(ErrFile, "cannot list " + std::string(directory));
    c.i("count", count).done();
}

void IOsDirInfo(std::string_view directory, std::string_view mask, std::vector<std::string>& names, int& count) {
    Call c("IOsDirInfo");
    c.s("directory", directory).s("mask", mask).i("most", count);
    bool ok = true;
    names = listing(directory, mask, ok);
    // On entry count is the most names wanted, zero or less meaning no limit; on return it is the
    // number delivered. The list is sorted already, so a limit of 2 on c, a, b keeps a and b.
    if (count > 0 && static_cast<int>(names.size()) > count) names.resize(static_cast<std::size_t>(count));
    count = static_cast<int>(names.size());
    if (!ok) c.refuse(ErrFile, "cannot list " + std::string(directory));
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : "|") + n;
    c.i("count", count).s("names", all).done();
}

void IOsCopyFile(std::string_view from, std::string_view to) {
    Call c("IOsCopyFile");
    c.s("from", from).s("to", to);
    std::error_code ec;
    const fs::path a{std::string(from)}, b{std::string(to)};
    if (!fs::is_regular_file(a, ec)) c.refuse(ErrFile, "no file " + a.string());
    else if (fs::exists(b, ec) && fs::equivalent(a, b, ec)) {
        // A file copied onto itself stays as it is.
    } else if (!fs::copy_file(a, b, fs::copy_options::overwrite_existing, ec) || ec)
        c.refuse(ErrFile, "cannot copy to " + b.string());
    c.done();
}

void IOsDeleteFile(std::string_view name) {
    Call c("IOsDeleteFile");
    c.s("name", name);
    std::error_code ec;
    const fs::path p{std::string(name)};
    // symlink_status looks at the link itself, so a link is deleted even when its target is gone,
    // and the target stays. Directories are refused here, since remove() would delete an empty
    // one.
    if (!fs::is_regular_file(fs::symlink_status(p, ec)) && !fs::is_symlink(fs::symlink_status(p, ec)))
        c.refuse(ErrFile, "no file " + p.string());
    else if (!fs::remove(p, ec) || ec)
        c.refuse(ErrFile, "cannot delete " + p.string());
    c.done();
}

void IOsFileInfo(std::string_view name, long long& size, rt::DateTime& modified) {
    Call c("IOsFileInfo");
    c.s("name", name);
    struct stat st {};
    modified = rt::DateTime{};
    if (::stat(std::string(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Tells a missing or non-regular file from an empty one, whose size is 0; modified keeps
        // its default value.
        size = -1;
    } else {
        size = static_cast<long long>(st.st_size);
        std::tm t{};
        const std::time_t s = st.st_mtim.tv_sec;
        localtime_r(&s, &t);
        // Local time: tm counts years from 1900 and months from 0. Nanoseconds are cut to whole
        // milliseconds, 123456789 giving 123; the journal stamp leaves them out.
        modified = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                    static_cast<int>(st.st_mtim.tv_nsec / 1000000)};
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", modified.year, modified.month, modified.day,
                  modified.hour, modified.minute, modified.second);
    c.s("size", std::to_string(size)).s("modified", stamp).done();
}

}  // namespace gui
