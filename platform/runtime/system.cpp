// Environment, clock, process call and program stop.
#include "runtime/system.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "runtime/channels.h"

namespace rt {

std::string get_env(const std::string& name) {
    const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

bool env_is_set(const std::string& name) { return !name.empty() && std::getenv(name.c_str()) != nullptr; }

std::string suite_directory() {
    std::string dir = get_env("KORVANE");
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
    if (!dir.empty()) return dir;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) {
        const fs::path installed = (exe.parent_path() / installed_data_folder).lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#ifdef ODX_DATA_DIR
    return ODX_DATA_DIR;
#else
    return {};
#endif
}

DateTime now() {
    using namespace std::chrono;
    auto t = system_clock::now();
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t s = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&s, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond = static_cast<int>(ms % 1000);
    return d;
}

double cpu_time() {
    struct rusage ru;
    if (getrusage(RUSAGE_SELF, &ru) != 0) return 0.0;
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

namespace {

// One key from a terminal keyboard, without echo and without waiting for the line's end.
void wait_for_key() {
    struct termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char c = 0;
    ssize_t got = ::read(STDIN_FILENO, &c, 1);
    (void)got;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

int execute_command_line(std::string_view command) {
    std::string_view c = command;
    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
    while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
    if (c == "cls") {
        if (isatty(STDOUT_FILENO)) {
            write_partial(screen_unit, "\033[H\033[2J");
            flush(screen_unit);
        }
        return 0;
    }
    if (c == "pause") {
        write_partial(screen_unit, "Press any key to continue . . . ");
        flush(screen_unit);
        if (isatty(STDIN_FILENO)) {
            wait_for_key();
        } else {
            std::string line;
            (void)read_record(keyboard_unit, line);
        }
        write_record(screen_unit, "");
        return 0;
    }
    return run_program({"/bin/sh", "-c", std::string(command)});
}

std::vector<std::string> command_words(std::string_view command, std::string_view quotes) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (char c : command) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (quotes.find(c) != std::string_view::npos) {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

int run_program(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    flush_all();
    std::fflush(nullptr);
    // A pipe that closes on a successful exec tells the parent whether the program started.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(fds[0]);
        execvp(args[0], args.data());
        char bad = 1;
        ssize_t w = ::write(fds[1], &bad, 1);
        (void)w;
        _exit(127);
    }
    ::close(fds[1]);
    char flag = 0;
    ssize_t got = ::read(fds[0], &flag, 1);
    ::close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (got == 1) return -1;  // could not be started
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

namespace {
StopHandler& handler() {
    static StopHandler h;
    return h;
}
}  // namespace

StopHandler set_stop_handler(StopHandler h) {
    StopHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void stop_program(int code, std::string_view message) {
    // A failed run keeps the files it was replacing; a finished one commits them, and a
    // write that failed makes it a failed run. Under a handler the program goes on (tests,
    // fuzz drivers): the channels are closed as by a close.
    if (code != 0 && !handler()) {
        discard_all();
    } else {
        // The files still open join the held ones and all are renamed together, only
        // when no write failed.
        hold_replacements();
        close_all();
        commit_replacements();
    }
    flush(screen_unit);
    std::string write_error;
    if (code == 0 && !first_write_error().empty()) {
        write_error = first_write_error();
        code = 1;
        message = write_error;
    }
    if (handler()) {
        handler()(code, message);
        // A handler that returns would let the program run on: stop anyway.
    }
    if (!message.empty()) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace rt
