#pragma once
// Environment, clock, process call and program stop.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Value of an environment variable; blank when unset.
std::string get_env(const std::string& name);
// Whether the variable is set at all (a blank value included).
bool env_is_set(const std::string& name);

// The suite directory, whose Docs folder holds the reference data: KORVANE when it is
// set (trailing blanks dropped); else share/korvane beside the running program's folder
// (<prefix>/bin/<program> finds <prefix>/share/korvane), when that folder exists; else
// the data folder of the source tree the program was built from. No trailing separator
// is added.
std::string suite_directory();
// Where an installed suite keeps its data, relative to the folder of its programs.
inline constexpr const char* installed_data_folder = "../share/korvane";

struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// Local date and time, to the millisecond.
DateTime now();
// CPU time of the process in seconds.
double cpu_time();

// Words of a command line as a shell splits them without expanding anything: blanks and
// tabs separate words; a quote character of `quotes` groups what follows, blanks included,
// up to the same character again; the quotes themselves are dropped.
std::vector<std::string> command_words(std::string_view command, std::string_view quotes = "\"");

// Runs a program with its arguments and waits for it; returns its exit status
// (or -1 when it could not be started). No shell is involved: argv[0] is looked up
// on PATH and each argument reaches the program unchanged.
int run_program(const std::vector<std::string>& argv);

// The run time's process call: runs a command line through the command interpreter and
// waits for it; returns its exit status (-1 when it could not be run). The console
// commands that programs pass for their screen are carried out here, as the interpreter
// that has them would: "cls" clears the screen (when it is a terminal; a file or pipe is
// left as it is) and "pause" writes "Press any key to continue . . . ", waits for a key
// (a line of the keyboard channel when it is no terminal) and ends the line. Other command
// lines go to /bin/sh.
int execute_command_line(std::string_view command);

// Stops the program: flushes and closes every channel, then exits with the code. Code 0
// commits the files being replaced (rt::Replace::at_close, those held included), all of
// them or, after a failed write, none; any other code keeps the old files (under a
// handler, which lets the program go on, they are committed as at a close).
// A failed write of the program turns code 0 into 1, with its message.
// A test may replace the handler (which then must not return, for example by throwing).
[[noreturn]] void stop_program(int code = 0, std::string_view message = {});
using StopHandler = std::function<void(int code, std::string_view message)>;
// Installs a handler and returns the previous one; an empty handler restores the default.
StopHandler set_stop_handler(StopHandler handler);

}  // namespace rt
