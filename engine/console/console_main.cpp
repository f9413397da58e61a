#include "console/console_main.h"

#include "console/console_sequential.h"
#include "files/run_files.h"
#include "run/run_control_file.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

bool selects_sequential(std::string_view text) {
    const std::string first = odx::Lower_Case(text.substr(0, std::min<std::size_t>(3, text.size())));
    return first == "cyc" || first == "seq";
}

// The first word of the line: a double-quoted group or the text before the first
// blank; the line keeps the rest, left-adjusted.
std::string take_word(std::string& line) {
    std::string word;
    if (!line.empty() && line[0] == '"') {  // an empty line has no first character to read
        const std::size_t close = line.find('"', 1);
        if (close == std::string::npos) {
            word = ftext::adjustl(line.substr(1));
            line.clear();
        } else {
            word = ftext::adjustl(line.substr(1, close - 1));
            line = ftext::adjustl(line.substr(close + 1));
        }
        return word;
    }
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        word = line;
        line.clear();
    } else {
        word = line.substr(0, blank);
        line = ftext::adjustl(line.substr(blank + 1));
    }
    return word;
}

std::string before_last_dot(const std::string& s) {
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

[[noreturn]] void finish(bool prompt_at_end) {
    if (prompt_at_end) {
        Prompt("  ==> Please press <Enter> to finish ...  ");
        Keyboard_Line(Command_Line_Length);
    }
    // A write that failed on the way ends the run as failed, without "END".
    rt::flush_all();
    if (!rt::first_write_error().empty()) Stop_Warning(" => " + rt::first_write_error(), 1);
    // The END line as the stop routine writes it, but not through it: the stop ends the
    // program as failed (status 1), and a run that finished would be reported as failed to
    // the scripts and sequential series that run korvcon.
    Write_Message("END ");
    rt::stop_program(0);
}

[[noreturn]] void sequential(const std::string& command_line, const std::string& arguments) {
    Sequential_Mode = 1;
    Multi_Pattern_Flag = command_line.find("multi_pattern") != std::string::npos;
    Run_Sequential(arguments);
    finish(false);
}

}  // namespace

void Prompt(std::string_view text) {
    rt::write_partial(rt::screen_unit, text);
    rt::flush(rt::screen_unit);
}

std::string Keyboard_Line(std::size_t length) {
    rt::flush(rt::screen_unit);
    std::string line;
    if (!rt::read_record(rt::keyboard_unit, line).ok()) return {};
    return ftext::fit(line, length);
}

void Console_Banner() {
    const std::string stars = "        **********************************************************";
    Write_Message(stars);
    Write_Message(ftext::cat({"        ** PROGRAM ", Program_Name, " ", Program_Version, " **"}));
    Write_Message(stars);
    Write_Message("                       M U L T I -- P A T T E R N                ");
    Write_Message("            Rietveld, Profile Matching & Integrated Intensity");
    Write_Message("                 Refinement of X-ray and/or Neutron Data");
    if (Platform_Tag == "WIN") Write_Message("                 (Multi_Pattern: WindowsConsole-version)");
    else if (Platform_Tag == "LIN") Write_Message("                     (Multi_Pattern: Linux-version)");
    else if (Platform_Tag == "MAC") Write_Message("                     (Multi_Pattern: MacIntosh-version)");
    else if (Platform_Tag == "SOL") Write_Message("                     (Multi_Pattern: Solaris-version)");
    else Write_Message("                     (Multi_Pattern: generic-version)");
    Write_Message(" ");
}

void Console_Main(const std::vector<std::string>& arguments) {
    std::string command_line;
    for (const std::string& a : arguments) {
        // Whole, neither argument nor line cut: cut at 512 or 256 characters, the name of a
        // file in a long folder would lose its end and name another file (or none), and the
        // run would read or overwrite the wrong files. A name beyond the file-code field is
        // refused below.
        std::string arg(ftext::trim_right(a));
        if (arg.find(' ') != std::string::npos) arg = "\"" + arg + "\"";
        command_line = ftext::adjustl(command_line + " " + arg);
    }
    bool argument_flag = !ftext::is_blank(command_line);
    Console_File_Opener = true;
    Output_Unit = rt::screen_unit;
    // This platform's tag, not "WIN": the tag picks the path separator, and with "\"
    // the dimension file in the suite folder is never found here, so a run would go
    // on with the built-in array limits instead of the ones the user set.
    Platform_Tag = "LIN";
    bool prompt_at_end = false;
    char answer = 's';

    bool interactive = !argument_flag;
    if (argument_flag) {
        if (selects_sequential(command_line))
            sequential(command_line, command_line.size() > 4 ? command_line.substr(4) : std::string());
        std::string rest = command_line;
        std::string code = take_word(rest);
        std::string data = take_word(rest);
        code = before_last_dot(code);
        std::string extension;
        if (data.empty()) {
            data = code;
        } else {
            const std::size_t dot = data.rfind('.');
            if (dot != std::string::npos) {
                extension = ftext::fit(data.substr(dot), static_cast<std::size_t>(Data_Extension_Length));
                data = data.substr(0, dot);
            }
        }
        // A name cut to the field would name another file.
        for (const std::string* name : {&code, &data})
            if (name->size() > File_Code_Length)
                rt::stop_program(1, ftext::cat({" => A file name longer than ", std::to_string(File_Code_Length),
                                                " characters: ", *name}));
        CODFIL[0] = ftext::fit(code, File_Code_Length);
        CODFIL[1] = ftext::fit(data, File_Code_Length);
        Data_Extension[0] = extension;
        command_line = rest;
        if (!ftext::is_blank(rest)) {
            std::string log_name = ftext::adjustl(rest);
            if (log_name == "lprompt") {
                prompt_at_end = true;
            } else {
                if (log_name.find('\n') != std::string::npos && ftext::len_trim(log_name) > 0)
                    log_name.resize(ftext::len_trim(log_name) - 1);
                log_name = std::string(ftext::trim_right(log_name)) + ".log";
                Console_Banner();
                Write_Message(ftext::cat({"                       PCR file: ", ftext::trim_right(CODFIL[0]), ".pcr"}));
                Write_Message(ftext::cat({"                       DAT file: ", ftext::trim_right(CODFIL[1]),
                                          extension.empty() ? std::string(".dat") : extension}));
                Write_Message(ftext::cat({"    Korvane log-output in file: ", log_name}));
                const rt::IoResult opened = rt::open_write(Log_Unit, log_name);
                if (!opened.ok()) rt::stop_program(1, " => Cannot create the log file: " + opened.message);
                Output_Unit = Log_Unit;
                Console_Banner();
            }
        }
        if (Output_Unit == rt::screen_unit) Console_Banner();
    }

    for (;;) {
        if (interactive) {
            Console_Banner();
            Prompt("  ==> Give the code of the files (xx for xx.pcr): ");
            CODFIL[0] = Keyboard_Line(File_Code_Length);
            if (ftext::is_blank(CODFIL[0])) Stop_Warning("  No input file has been provided! ", 1);
            CODFIL[1].clear();
            Data_Extension[0].clear();
            interactive = false;
        }
        if (selects_sequential(CODFIL[0])) sequential(command_line, command_line);
        Sequential_Mode = 0;
        Numfile = 0;

        for (;;) {
            if (answer == 's' || answer == 'S') {
                Run_Control_File(0);
                Write_Message(" ");
                Write_Message(" => Data Files : ");
                for (int i = 1; i <= Run_Flags.NPATT && i <= Max_Patterns; ++i)
                    Write_Message(ftext::cat({"            - ", ftext::trim_right(CODFIL[i]),
                                              ftext::trim_right(Data_Extension[i - 1])}));
                Write_Message(ftext::cat({" => PCR  File  : ", ftext::trim_right(CODFIL[0])}));
            }
            if (argument_flag) finish(prompt_at_end);
            rt::write_record(rt::screen_unit, " => Do you want to continue (<cr>=N)? ");
            Prompt("         (s:same, a:another problem): ");
            const std::string line = Keyboard_Line(1);
            answer = line.empty() ? ' ' : line[0];  // an empty answer has no line[0] to read
            if (answer == 'a' || answer == 'A') {
                answer = 's';
                command_line.clear();
                argument_flag = false;
                interactive = true;
                break;
            }
            if (answer != 's' && answer != 'S') finish(prompt_at_end);
        }
    }
}

}  // namespace korvane
