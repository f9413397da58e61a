// The Fetchnum main routine: the commands of a run, the numors of each command fetched
// from the data directory (compressed ones expanded on the way) and read, then listed
// or handed on to the grouping and pattern output.
#include <filesystem>
#include <string>
#include <vector>

#include "ardvell/finish_prompt.h"
#include "fetchnum/fetchnum_options.h"
#include "fetchnum/fetchnum_run.h"
#include "messages/messages.h"
#include "numors/powder_numor_readers.h"
#include "numors/sxtal_numor_readers.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace fetchnum {

namespace ftext = odx::ftext;

namespace {

double t0 = 0.0;

std::string six(int n) { return odx::Numor_Six_Digits(n); }

void write_info_head(const Retrieval_Options& o, int first, int last) {
    const std::string ins = ftext::adjustl(odx::Upper_Case(o.instrument));
    if (o.year_cycle_valid) {
        rt::write_record(Info_Unit, "  INFORMATION ABOUT NUMORS " + six(first) + " TO " + six(last) + " OF CYCLE" + six(o.cycle) +
                                        " AND YEAR " + six(o.year) + " FROM " + ins);
        rt::write_record(Info_Unit, "  " + std::string(67, '='));
    } else {
        rt::write_record(Info_Unit, "  INFORMATION ABOUT NUMORS " + six(first) + " TO " + six(last) + " FROM " + ins);
        rt::write_record(Info_Unit, "  " + std::string(62, '='));
    }
    rt::write_record(Info_Unit, " ");
    const char* title =
        o.powder ? "   Numor             Title                          Header                  Time(sec.)  Monitor    Tset    Treg  Tsample  Wavelength"
                 : "   Numor          Title                                  Header                 Hmin    Kmin    Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength";
    rt::write_record(Info_Unit, title);
    rt::write_record(rt::screen_unit, title);
}

void write_info_line(const Retrieval_Options& o, int k, bool failed) {
    std::string line;
    if (o.powder) {
        const auto& r = Powder_Numors[std::size_t(k - 1)];
        if (failed) {
            line = rt::format("(i8,2x,a,2x,a)", r.numor, ftext::pad(r.title, 32), ftext::pad(r.header, 32));
        } else {
            line = rt::format("(i8,2x,a,2x,a,f8.2,f12.1,3f8.2,f12.5)", r.numor, ftext::pad(r.title, 32), ftext::pad(r.header, 32), r.time,
                              r.monitor, r.conditions[0], r.conditions[1], r.conditions[2], r.wavelength);
        }
    } else {
        const auto& r = SXTAL_Numors[std::size_t(k - 1)];
        line = rt::format("(i8,2x,a,2x,a,3f8.2,2x,3f8.2,2x,3f8.2,2x,f12.5)", r.numor, ftext::pad(r.title, 32), ftext::pad(r.header, 32),
                          r.hmin[0], r.hmin[1], r.hmin[2], r.hmax[0], r.hmax[1], r.hmax[2], r.conditions[0], r.conditions[1],
                          r.conditions[2], r.wavelength);
    }
    rt::write_record(Info_Unit, line);
    rt::write_record(rt::screen_unit, line);
}

// The numor file of the path, or its ".Z" copy expanded into the current directory;
// false when neither exists.
bool fetch_numor(const std::string& path, const std::string& name, std::string& readable, bool& compressed) {
    compressed = false;
    readable = path;
    if (rt::file_exists(path)) return true;
    if (!rt::file_exists(path + ".Z")) return false;
    compressed = true;
    // The decompression program extracts the file, named by the numor, into the current
    // directory; it is started directly, without a command interpreter.
    rt::run_program({"7z", "e", "-y", path + ".Z"});
    readable = name;
    return true;
}

void run_command(std::string command) {
    Retrieval_Options& o = Options;
    command = ftext::adjustl(command);
    rt::write_record(Log_Unit, " => Final command line: ");
    rt::write_record(Log_Unit, "   " + command);
    const double t1 = rt::cpu_time();
    int error = 0;
    Read_Command_Options(command, error);
    if (error != 0) {
        Write_Usage();
        rt::write_record(rt::screen_unit, " => The input cmdline was: " + command);
        ardvell::Finish_Prompt(1);
    }
    const std::string dir = ftext::adjustl(o.data_directory);
    const bool current_directory = dir == ".\\" || dir == "./";
    int first = o.blocks[0].first, last = o.blocks[0].last;
    for (int b = 1; b < o.n_blocks; ++b) {
        first = std::min(first, o.blocks[std::size_t(b)].first);
        last = std::max(last, o.blocks[std::size_t(b)].last);
    }
    const std::string info_name = "info_data_" + ftext::adjustl(o.instrument) + ".inf";
    if (o.info_only) {
        rt::open_write(Info_Unit, info_name);
        rt::write_record(Log_Unit, " => Information file: " + info_name);
        write_info_head(o, first, last);
    }
    const int room = (last - first) / o.step + 1;
    odx::Reset_Numor_Error();
    if (o.powder) {
        odx::Allocate_Powder_Numors(room, 0, 0, 0, Powder_Numors);
    } else {
        odx::Allocate_SXTAL_Numors(room, 0, 0, 0, SXTAL_Numors);
    }
    if (odx::Numor_Error_Flag) {
        if (o.info_only) odx::Show_Error(odx::Numor_Error_Message, Info_Unit);
        odx::Show_Error(odx::Numor_Error_Message);
        if (o.info_only) rt::close(Info_Unit);
        ardvell::Finish_Prompt(1);
    }
    const std::string instrument = odx::Upper_Case(o.instrument);
    int k = 0, selected = 0;
    for (int n = first; n <= last && k < room; n += o.step) {
        bool inside = false;
        for (int b = 0; b < o.n_blocks; ++b) inside = inside || (o.blocks[std::size_t(b)].first <= n && n <= o.blocks[std::size_t(b)].last);
        if (!inside) continue;
        // With a skip period p, every p-th numor of the range is passed over.
        ++selected;
        if (o.skip && selected % o.skip_period == 0) continue;
        ++k;
        const std::string name = six(n);
        const std::string path = dir + name;
        std::string readable;
        bool compressed = false;
        if (!fetch_numor(path, name, readable, compressed)) {
            odx::Show_Error("The Numor " + path + " doesn't exist");
            --k;
            continue;
        }
        if (o.powder) {
            odx::Read_Powder_Numor(readable, instrument, Powder_Numors[std::size_t(k - 1)], o.info_only);
        } else {
            odx::Read_SXTAL_Numor(readable, instrument, SXTAL_Numors[std::size_t(k - 1)], o.info_only);
        }
        if (o.info_only) write_info_line(o, k, odx::Numor_Error_Flag);
        if (odx::Numor_Error_Flag) {
            odx::Show_Error(odx::Numor_Error_Message);
            ++Run_Failures;
            --k;
        } else if (compressed && !current_directory) {
            // The expanded copy alone, by its name: a pattern such as name.* would also take the
            // compressed original when the data directory is the current one by another name.
            std::error_code ec;
            std::filesystem::remove(name, ec);
        }
    }
    // A command that read no numor goes on as any other (a listing of its head, or no
    // output file); the run still ends with a failure status.
    if (k == 0) ++Run_Failures;
    if (o.info_only) {
        rt::close(Info_Unit);
        rt::write_record(rt::screen_unit, " => The information about read Numors are in file: " + info_name);
        ardvell::Finish_Prompt(Run_Failures > 0 ? 1 : 0);
    }
    rt::write(Log_Unit, "(a,i6,a)", " => Allocated arrays for: ", k, " numors");
    Group_And_Write_Patterns(k, t1);
}

[[noreturn]] void finish_run() {
    if (Buffer_File_Open) {
        rt::close(Buffer_Unit);
        Buffer_File_Open = false;
    }
    const double t2 = rt::cpu_time();
    // A run that skipped a numor it could not read has said so for that numor; it still ends
    // with a failure status for the scripts that run it.
    const std::string end = " => Program Fetchnum finished normally";
    rt::write_record(rt::screen_unit, "");
    rt::write_record(rt::screen_unit, end + ", look at the file: fetchnum.log for details");
    rt::write(rt::screen_unit, "(a,f8.2,a)", " => Total CPU-time: ", t2 - t0, " seconds");
    rt::write_record(Log_Unit, "");
    rt::write_record(Log_Unit, end);
    rt::write(Log_Unit, "(a,f8.2,a)", " => Total CPU-time: ", t2 - t0, " seconds");
    ardvell::Finish_Prompt(Run_Failures == 0 ? 0 : 1);
}

// Commands of an instruction file: lines joined by "&", a command run at each line
// without "&"; an empty or comment line, or the end of the file, ends the file.
[[noreturn]] void run_instruction_file(const std::string& file) {
    std::string command;
    int processed = 0;
    bool any_run = false;
    for (;;) {
        std::string line;
        if (!rt::read_record(Instruction_Unit, line).ok()) {
            if (!any_run) {
                rt::write_record(rt::screen_unit, " Problems reading the instructions to run the program!");
                rt::close(Instruction_Unit);
                ardvell::Finish_Prompt(1);
            }
            break;
        }
        line = ftext::adjustl(line.substr(0, 1024));
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
            command.clear();
        } else if (const auto amp = line.find('&'); amp != std::string::npos) {
            command = ftext::adjustl(command + " " + line.substr(0, amp)).substr(0, 1024);
            continue;
        } else {
            ++processed;
            command = ftext::adjustl(command + " " + line).substr(0, 1024);
        }
        if (ftext::adjustl(command).empty()) break;
        run_command(command);
        any_run = true;
        command.clear();
    }
    rt::write(rt::screen_unit, "(a,i2)", " => Number of processed lines: ", processed);
    rt::write_record(rt::screen_unit, " => No more lines in " + ftext::adjustl(file) + " to process");
    rt::close(Instruction_Unit);
    finish_run();
}

}  // namespace

int Fetchnum_Main(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    if (ftext::adjustl(line).empty()) {
        Write_Usage();
        ardvell::Finish_Prompt();
    }
    t0 = rt::cpu_time();
    if (const auto gt = line.find('>'); gt != std::string::npos) line = line.substr(0, gt);
    const bool from_file = line.find("-fil") != std::string::npos;
    std::string file;
    if (from_file) {
        file = args.size() >= 2 ? ftext::adjustl(args[1]) : std::string();
        if (file.empty()) {
            rt::write_record(rt::screen_unit, " Need the name of the file for Instructions!!");
            ardvell::Finish_Prompt(1);
        }
        if (!rt::file_exists(file)) {
            rt::write_record(rt::screen_unit, " File with instructions to run the program not found!");
            ardvell::Finish_Prompt(1);
        }
        if (!rt::open_read(Instruction_Unit, file).ok()) {
            rt::write_record(rt::screen_unit, " Problems when try to open the file with instructions to run the program!");
            ardvell::Finish_Prompt(1);
        }
    }
    // The log is replaced at the start and written as the run goes, whatever its end; a log
    // that cannot be written ends the run, as the screen would send the user to it.
    if (!rt::open_write(Log_Unit, "fetchnum.log").ok()) {
        odx::Show_Error("Error opening the file fetchnum.log");
        ardvell::Finish_Prompt(1);
    }
    rt::write_record(rt::screen_unit, "");
    rt::write_record(rt::screen_unit, " => PROGRAM  Fetchnum running ... ");
    rt::write_record(rt::screen_unit, "");
    rt::write_record(Log_Unit, "");
    rt::write_record(Log_Unit, " --------------------------------------------- ");
    rt::write_record(Log_Unit, "               PROGRAM  Fetchnum               ");
    rt::write_record(Log_Unit, "     Data retrival for KVQ diffractometers     ");
    rt::write_record(Log_Unit, "             Version 1.5  (QJV-KVQ)            ");
    rt::write_record(Log_Unit, " --------------------------------------------- ");
    rt::write_record(Log_Unit, "");
    rt::write_record(Log_Unit, " => Provided arguments in the command line: ");
    rt::write_record(Log_Unit, "   " + ftext::adjustl(line));
    if (from_file) run_instruction_file(file);
    run_command(line);
    finish_run();
}

}  // namespace fetchnum
