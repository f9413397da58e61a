#pragma once
// The kit's operating-system layer: starting programs, environment variables, the working
// directory, directory listings with masks, file copy and deletion, file size and local
// last-write time. Every call is journalled like the other kit calls; a call that fails
// leaves ErrOsCommand or ErrFile for WInfoError(ErrorLast).
//
// IOsCommand takes a command line. Words are separated by blanks; double quotes group
// blanks into one word and are removed. The first word names the program: a name with a
// "/" is taken as given; a bare name is looked for in the folder of the running program,
// then along PATH (never in the working directory). The program is started directly, not
// through a shell, so that file names reach it unchanged; only the interpreter form
// "cmd.exe /c <line>" (or "cmd /c") hands the rest of the line to /bin/sh -c.
//
// Start modes, bits that add up: 0 start and return at once (the program runs on and is
// reaped without leaving a zombie); ProcHidden without a window of its own (standard
// input and output go to /dev/null); ProcBlocked wait for the end. While waiting the kit
// looks at the process every 100 ms and in between serves the windows' repaint requests
// (journal "IOsCommandRepaint window=<n>") and drops every other message of real input
// (journal "IOsCommandDrop type=<n> win=<n> value1=<n>"), so that nothing clicked
// meanwhile has an effect. The journal entry of the call:
//   IOsCommand command="..." mode=<n> program="<path found>" [status=<exit status>]
// and error="..." when the program is not found or cannot be started.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/system.h"


namespace gui {

inline constexpr int ErrOsCommand = 9;  // WInfoError: a program could not be started or awaited

inline constexpr int ProcHidden = 1;
inline constexpr int ProcBlocked = 2;
inline constexpr int ProcPollMilliseconds = 100;

void IOsCommand(std::string_view command, int mode = 0);
// Exit status of the last program waited for by IOsCommand (-1: none, or killed).
int IOsExitStatus();

// The kind of operating system the program runs on and its directory separator ("\" on
// Windows, "/" elsewhere). Journal: IOsSystem system=<n>, IOsDirSeparator separator="c".
inline constexpr int OsWindows = 1;
inline constexpr int OsLinux = 2;
inline constexpr int OsMacOS = 3;
inline constexpr int OsOtherSystem = 4;
int IOsSystem();
char IOsDirSeparator();

// Value of an environment variable; blank when it is unset.
void IOsVariable(std::string_view name, std::string& value);
// The working directory (without a trailing "/").
void IOsDirName(std::string& directory);
void IOsDirChange(std::string_view directory);
// Makes a directory and the missing folders above it.
void IOsDirMake(std::string_view directory);
bool IOsDirExists(std::string_view directory);

// Directory listings: the plain files of a directory (blank: the working one) whose names
// match the mask ("*" any run of characters, "?" one character; several masks separated
// by ";"), in name order. IOsDirInfo gives at most count names when count > 0 on entry
// (all otherwise) and leaves the number given in count.
void IOsDirCount(std::string_view directory, std::string_view mask, int& count);
void IOsDirInfo(std::string_view directory, std::string_view mask, std::vector<std::string>& names, int& count);
// Whether a name matches a mask as the listings match it.
bool mask_matches(std::string_view name, std::string_view mask);

void IOsCopyFile(std::string_view from, std::string_view to);
void IOsDeleteFile(std::string_view name);
// Size in bytes (-1 when the file does not exist) and local last-write time (zeros then).
void IOsFileInfo(std::string_view name, long long& size, rt::DateTime& modified);

// The words of a command line as IOsCommand splits it.
std::vector<std::string> command_words(std::string_view command);
// The file IOsCommand would start for a program word; blank when there is none.
std::string find_program(std::string_view word);

}  // namespace gui
