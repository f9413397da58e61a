/*
 * Keeps the shared directory settings for raw data, temporary files, instruments and geometry, and
 * searches them for the file of a numor, expanding a compressed copy where needed. The directory
 * functions store a path together with a flag for its presence, and the Set_ forms also report a
 * missing folder as a numor error. Locate_Numor_File builds on the raw data and temporary settings
 * and initialises them when the raw data directory is not marked present. It shares the cycle
 * position with Next_Cycle_Folder, so a search can move the point from which that function steps
 * back. Counting header and frame lines is a separate task.
 */
#include "numors/numor_directories.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "math/date_time_stamp.h"
#include "numors/numor_blocks.h"
#include "numors/numor_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr std::size_t path_width = 512;

// A path given with or without its final separator comes out the same, so folder names can be
// appended directly. Stored paths have a fixed width, which is why their users trim them before
// joining.
std::string with_separator(const std::string& path) {
    std::string p = ftext::trimmed(path);
    // back() of an empty path would read before it
    if (!p.empty() && p.back() != Numor_Path_Separator) p += Numor_Path_Separator;
    return ftext::fit(p, path_width);
}

bool present(const std::string& path) { return Folder_Present(ftext::trimmed(path)); }

// Runs the program with its arguments, standard output into the file, and waits. No
// shell takes part, so no character of a path can change what runs.
void run_to_file(const std::vector<std::string>& argv, const std::string& output) {
    if (argv.empty()) return;
    // An earlier file of the same name is emptied first, so old contents cannot remain behind a
    // shorter result.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    // Pending output is written before the process is copied, so the child does not start with
    // unwritten buffers of its own.
    rt::flush_all();
    const pid_t pid = ::fork();
    // The child never leaves this branch: execvp replaces it, or _exit ends it without running the
    // parent's exit handlers.
    if (pid == 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        std::vector<char*> args;
        // The pointers refer to the strings in argv, which stay alive until the program starts.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fd);
    // Waiting ensures that the program has ended before the caller uses the output file. A failed
    // fork leaves nothing to wait for.
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

// Splits at blanks and tabs, and runs of them give no empty words. Quotes have no special meaning,
// so one argument cannot contain a blank.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

// Goes from cycle 7 down to 1 and then to cycle 7 of the year before. Years have two digits, so
// year 0, cycle 1 is followed by year 99, cycle 7.
void step_back_cycle() {
    if (--Cycle_Number < 1) {
        Cycle_Number = 7;
        Cycle_Year = Cycle_Year == 0 ? 99 : Cycle_Year - 1;
    }
}

}  // namespace

std::string Cycle_Folder_Name(int year, int cycle) {
    // Keeping the last three characters makes two-digit and four-digit years agree: 2023 with
    // cycle 1 gives "20231", 23 gives "00231", and both end as "231".
    const std::string t = rt::format("(i4.4,i1)", year, cycle);
    return t.substr(t.size() - 3);
}

// The environment variable takes precedence over the network share. A missing folder only clears
// the flag here; no error is set.
void Init_Raw_Data_Directory() {
    Raw_Data_Directory = ftext::fit(rt::get_env("KVQDATA"), path_width);
    if (ftext::is_blank(Raw_Data_Directory)) Raw_Data_Directory = Raw_Data_Network_Share;
    Raw_Data_Directory = with_separator(Raw_Data_Directory);
    Raw_Data_Directory_Exists = present(Raw_Data_Directory);
}

// TEMP, TMP and USERPROFILE are tried in that order, and the first that is not blank is used.
void Init_Temporary_Directory() {
    Temporary_Directory = ftext::fit(rt::get_env("TEMP"), path_width);
    if (ftext::is_blank(Temporary_Directory)) Temporary_Directory = ftext::fit(rt::get_env("TMP"), path_width);
    if (ftext::is_blank(Temporary_Directory)) Temporary_Directory = ftext::fit(rt::get_env("USERPROFILE"), path_width);
    Temporary_Directory = with_separator(Temporary_Directory);
    Temporary_Directory_Exists = present(Temporary_Directory);
}

void Init_Data_Directories() {
    Init_Raw_Data_Directory();
    Init_Temporary_Directory();
}

void Set_Raw_Data_Directory(const std::string& path) {
    Reset_Numor_Error();
    // A blank path is accepted as no prefix at all: it is marked as existing, and file paths built
    // on it are relative to the current directory.
    if (ftext::is_blank(path)) {
        Raw_Data_Directory.clear();
        Raw_Data_Directory_Exists = true;
        return;
    }
    Raw_Data_Directory = with_separator(path);
    Raw_Data_Directory_Exists = present(Raw_Data_Directory);
    if (!Raw_Data_Directory_Exists)
        Set_Numor_Error("The KVQ directory: '" + ftext::trimmed(Raw_Data_Directory) + "' doesn't exist");
}

void Set_Instrument_Data_Directory(const std::optional<std::string>& working_directory,
                                   const std::optional<std::string>& instrument, std::optional<int> year,
                                   std::optional<int> cycle) {
    Reset_Numor_Error();
    // A working directory takes precedence: instrument, year and cycle are then ignored.
    if (working_directory) {
        Instrument_Directory = ftext::fit(*working_directory, path_width);
        if (ftext::is_blank(Instrument_Directory)) {
            Instrument_Directory.clear();
            Set_Numor_Error("Provided working directory string is empty");
            return;
        }
        Instrument_Directory = with_separator(Instrument_Directory);
    } else {
        if (!instrument) {
            Set_Numor_Error("A working directory or an instrument name must be at least provided.");
            return;
        }
        if (ftext::is_blank(*instrument)) {
            Set_Numor_Error("An instrument name must be at least provided");
            return;
        }
        // Year and cycle count only when both are given: 2023 and 1 select folder "231", while
        // either one alone falls back to "data".
        const std::string folder = (year && cycle) ? Cycle_Folder_Name(*year, *cycle) : std::string("data");
        Instrument_Directory = ftext::fit(ftext::trimmed(Raw_Data_Directory) + folder + Numor_Path_Separator +
                                              ftext::trimmed(*instrument) + Numor_Path_Separator,
                                          path_width);
    }
    Instrument_Directory_Exists = present(Instrument_Directory);
    if (!Instrument_Directory_Exists) {
        Set_Numor_Error("The INSTRM directory: '" + ftext::trimmed(Instrument_Directory) + "' doesn't exist");
        Instrument_Directory.clear();
    }
}

void Set_Instrument_Geometry_Directory(const std::optional<std::string>& path) {
    if (!path) {
        Geometry_Directory.clear();
        Geometry_Directory_Exists = true;
        return;
    }
    Geometry_Directory = ftext::is_blank(*path) ? std::string() : with_separator(*path);
    Reset_Numor_Error();
    Geometry_Directory_Exists = present(Geometry_Directory);
    // After the error the path is emptied, so names built on it refer to the current directory,
    // while the flag stays false.
    if (!Geometry_Directory_Exists) {
        Set_Numor_Error("The INSTRM Geometry directory doesn't exist, current directory assumed");
        Geometry_Directory.clear();
    }
}

void Set_Decompression_Command(const std::string& command) { Decompression_Command = ftext::fit(command, path_width); }

void Next_Cycle_Folder(std::string& text, std::optional<bool> restart) {
    // An absent restart steps back one cycle, true starts again at cycle 7 of the present year,
    // and false repeats the current position.
    if (restart) {
        if (*restart) {
            Cycle_Year = rt::now().year % 100;
            Cycle_Number = 7;
        }
    } else {
        step_back_cycle();
    }
    // Year 72 closes the series: the empty text tells the caller that no further folder follows.
    text = Cycle_Year == 72 ? std::string() : Cycle_Folder_Name(Cycle_Year, Cycle_Number);
}

void Locate_Numor_File(int numor, const std::string& instrument, std::string& path, std::optional<int> year,
                       std::optional<int> cycle, std::string* stored_path) {
    path.clear();
    if (stored_path) stored_path->clear();
    if (!Raw_Data_Directory_Present) Init_Data_Directories();
    // Both directories are required, even for a file that needs no expansion; without them the
    // path stays empty and no error is set here.
    if (!Raw_Data_Directory_Present || !Temporary_Directory_Present) return;
    if (ftext::is_blank(Decompression_Command)) Decompression_Command = Default_Decompression_Command;

    const std::string number = Numor_Six_Digits(numor);
    const std::string instr = ftext::trimmed(Lower_Case(ftext::fit(ftext::skip_blanks(instrument), 8)));
    // These six instruments keep their files in subfolders chosen by the second digit of the
    // number: 012345 on pwd gives "pwd_1". For other instruments range stays empty.
    std::string range;
    for (const char* ranged : {"pwb", "pwd", "sck", "scg", "scd", "sca"})
        if (instr == ranged) range = instr + "_" + number.substr(1, 1) + Numor_Path_Separator;
    const std::string root = ftext::trimmed(Raw_Data_Directory);
    // Sets path and stored_path as it goes, so a successful file test right after it needs no
    // further assignment.
    auto build = [&](const std::string& folder) {
        path = root + folder + Numor_Path_Separator + instr + Numor_Path_Separator + range + number;
        if (stored_path) *stored_path = path;
        return path;
    };
    // Afterwards path names the expanded copy in the temporary directory, while stored_path names
    // the compressed original.
    auto expand = [&](const std::string& compressed) {
        std::vector<std::string> argv = words(ftext::trimmed(Decompression_Command));
        // The compressed file becomes the last argument of the command, whose standard output goes
        // to the target.
        argv.push_back(compressed);
        const std::string target = ftext::trimmed(Temporary_Directory) + number;
        run_to_file(argv, target);
        if (stored_path) *stored_path = compressed;
        path = target;
    };
    // A cycle folder: the plain file, else the compressed one expanded.
    auto in_cycle = [&](const std::string& folder) {
        const std::string plain = build(folder);
        if (rt::file_exists(plain)) return true;
        const std::string compressed = plain + ".Z";
        if (rt::file_exists(compressed)) {
            expand(compressed);
            return true;
        }
        return false;
    };

    // The search runs from the most specific place to the widest: the given cycle, "data",
    // "data-1", then the cycles backwards from the present year. Compressed files are looked for
    // only in cycle folders.
    if (year && cycle && in_cycle(Cycle_Folder_Name(*year, *cycle))) return;
    if (rt::file_exists(build("data"))) return;
    if (rt::file_exists(build("data-1"))) return;
    Cycle_Year = rt::now().year % 100;
    Cycle_Number = 7;
    // The last folder tried is "731", since stepping back from it reaches year 72 and ends the
    // loop.
    while (Cycle_Year != 72) {
        if (in_cycle(Cycle_Folder_Name(Cycle_Year, Cycle_Number))) return;
        step_back_cycle();
    }
    // Each attempt left its candidate in path, so it must be cleared for an empty path to mean not
    // found.
    path.clear();
    if (stored_path) stored_path->clear();
}

void Numor_Line_Counts(const std::string& file, int& header_lines, int& frame_lines) {
    Reset_Numor_Error();
    header_lines = 0;
    frame_lines = 1;
    const std::string name = ftext::trimmed(file);
    if (!rt::file_exists(name)) {
        Set_Numor_Error(" The file " + name + " does not exist.");
        return;
    }
    int unit = -1;
    for (int u = rt::min_unit; u <= rt::max_unit && unit < 0; ++u)
        if (rt::is_open(u) && rt::unit_file_name(u) == name) unit = u;
    if (unit > 0) {
        rt::rewind(unit);
    } else {
        unit = Find_Free_Unit();
        if (unit < 1 || !rt::open_read(unit, name).ok()) {
            Set_Numor_Error(" The file " + name + " does not exist.");
            return;
        }
    }
    std::string record;
    bool marker = false;
    for (;;) {
        const rt::IoResult r = rt::read_record(unit, record);
        if (r.end_of_file()) break;
        if (r.ok() && Is_Block_Marker(record, Block_S)) {
            marker = true;
            break;
        }
        ++header_lines;
        // A failed read is counted, but the count stops there: a read that fails does not
        // advance the file (a unit open for writing, a device error), so reading on would
        // fail on the same line without end.
        if (!r.ok()) break;
    }
    if (header_lines == 0) {
        Set_Numor_Error(" " + name + " has no header.");
        return;
    }
    if (marker)
        for (;;) {
            const rt::IoResult r = rt::read_record(unit, record);
            if (r.end_of_file()) break;
            if (r.ok() && Is_Block_Marker(record, Block_S)) break;
            ++frame_lines;
            if (!r.ok()) break;  // as above: a failed read would repeat without end
        }
    // A value still at 1 means that no marker was found or that no line of the frame followed it.
    // Otherwise the unit is rewound and left open, ready to be read from its first line.
    if (frame_lines == 1)
        Set_Numor_Error(" " + name + " has no frame.");
    else
        rt::rewind(unit);
}

}  // namespace odx
