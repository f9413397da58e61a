/*
 * Refines a numbered series of data files, one after another, from one starting control file.
 * Run_Sequential fills a Series from the command line or, when that is blank, from questions on
 * the screen, opens the log and finds out how the numbers are written in the file names. It then
 * calls Run_Control_File once for each number whose data file exists, and copies the result files
 * the user asked for to names of that data file. The runs are steered through shared state
 * (CODFIL, Data_Extension, Numfile, Output_Unit), which must be set before each call. The caller
 * sets Multi_Pattern_Flag first, because the tests for existing files and the copied names depend
 * on it.
 */
#include "console/console_sequential.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console_main.h"
#include "files/run_files.h"
#include "run/run_control_file.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int screen = rt::screen_unit;

void to_screen(std::string_view line) { rt::write_record(screen, line); }

// The settings of one series, filled by parse_arguments or ask_arguments. Both leave width at 0;
// Run_Sequential sets it once it has looked at the files on disk.
struct Series {
    std::string code;       // control-file code
    std::string data_code;  // the code numbers are appended to
    std::string extension;  // with its dot
    // first may be greater than last: the series then counts down.
    int first = 0, last = 0;
    // The index is shared by the letters on the command line, the questions of ask_arguments and
    // the tests in save_results, so a new order has to be made in all three.
    std::array<bool, 4> Save_Flags{};  // PRF, HKL, MIC/STR/SIZ, DIS
    bool Close_Prompt_Flag = true;     // the closing "Press <Enter>" prompt
    int width = 0;  // 0 plain names, else zero-padded digits
};

// Ends the program with status 1, so parse_arguments needs no error path after a call.
[[noreturn]] void command_line_error(std::string_view rest) {
    to_screen(ftext::cat({"  ==> Error in command line! cmd_line=", ftext::trim_right(rest)}));
    rt::stop_program(1);
}

// The argument line is a text of this length after "seq ", blank-padded: a word ends at a
// blank unless it fills the line to its last character.
constexpr std::size_t Sequential_Line_Length = Command_Line_Length - 4;

// The first word and the rest of the line, left-adjusted; false without a blank. A word in
// double quotes is one word: the main routine puts an argument that holds blanks between
// quotes, and cutting it at its blank would hand the series a corrupted name (half of it,
// with a stray quote) for its control file, data files or temperature file.
bool cut_word(std::string& line, std::string& word) {
    // Works on the line without its trailing blanks, so a blank found below has another word after
    // it. With "my run" in quotes followed by d 1 9, the word becomes my run and the line d 1 9.
    const std::string trimmed(ftext::trim_right(line));
    if (!trimmed.empty() && trimmed[0] == '"') {  // an empty line has no first character to read
        const std::size_t close = trimmed.find('"', 1);
        if (close != std::string::npos && close + 1 < trimmed.size() && trimmed[close + 1] == ' ') {
            word = trimmed.substr(1, close - 1);
            line = ftext::adjustl(trimmed.substr(close + 1));
            return true;
        }
    }
    const std::size_t blank = trimmed.find(' ');
    if (blank == std::string::npos) {
        // Without a blank the whole line is the word, unless it has 252 characters or more (256 -
        // 4): it then fills the line, no blank can end it, and the cut fails. An empty line
        // succeeds with an empty word.
        if (trimmed.size() >= Sequential_Line_Length) return false;
        word = trimmed;
        line.clear();
        return true;
    }
    word = trimmed.substr(0, blank);
    line = ftext::adjustl(trimmed.substr(blank));
    return true;
}

// The line without its first word (or blank), left-adjusted.
void skip_word(std::string& line) {
    std::string word;
    if (!cut_word(line, word)) line.clear();
}

// Splits at the first dot, so "yy.uxd" gives "yy" and ".uxd", and "yy" alone gets ".dat". The
// extension keeps its dot because file names are later built as code, number, extension with
// nothing put between them.
void split_data_word(const std::string& word, Series& s) {
    const std::size_t dot = word.find('.');
    if (dot == std::string::npos) {
        s.data_code = word;
        s.extension = ".dat";
    } else {
        s.data_code = word.substr(0, dot);
        s.extension = ftext::fit(word.substr(dot), static_cast<std::size_t>(Data_Extension_Length));
    }
}

// Takes a lower-case letter only: the capital is found by its distance from 'a', so 'y' also
// matches 'Y'.
bool first_is(const std::string& line, char lower_case) {
    return !line.empty() && (line[0] == lower_case || line[0] == lower_case - 'a' + 'A');  // an empty line has no line[0] to read
}

void drop_first(std::string& line) { line = line.empty() ? std::string() : ftext::adjustl(line.substr(1)); }  // substr(1) of an empty line would throw out of range

// Reads the words by position: code, data word, first and last number, then the one-letter flags,
// the starting value of Numfile and -temp. Each step depends on the previous one having taken its
// part off the line.
void parse_arguments(std::string line, Series& s) {
    line = ftext::adjustl(line);
    std::string word;
    if (!cut_word(line, word)) command_line_error(line);
    s.code = word;
    if (!cut_word(line, word)) command_line_error(line);
    const std::string data_word = word;
    if (!rt::read_list_from(line, s.first, s.last).ok()) command_line_error(line);
    split_data_word(data_word, s);
    // Reading the numbers left them on the line, so two words are skipped here: "1 9 y n" becomes
    // "y n". The numbers must therefore be two words with a blank between them.
    skip_word(line);
    skip_word(line);
    // Five letters, run together or with blanks between them: "yn y n y" and "ynyny" both save PRF
    // and MIC/STR/SIZ, not HKL and DIS, and set Save_Calc_Files. Any letter but y, or the end of
    // the line, means no.
    for (int f = 0; f < 5; ++f) {
        const bool set = first_is(line, 'y');
        if (f < 4) s.Save_Flags[f] = set;
        else Save_Calc_Files = set;
        drop_first(line);
    }
    // The sixth letter is taken off whatever it is, but only n turns the closing prompt off.
    if (!ftext::is_blank(line)) {
        if (first_is(line, 'n')) s.Close_Prompt_Flag = false;
        drop_first(line);
    }
    // A rest that does not start with a number is no error here: the count begins at 0. The number
    // stays on the line, which does no harm to the search for -temp.
    if (!ftext::is_blank(line)) {
        int n = 0;
        Numfile = rt::read_list_from(line, n).ok() ? n : 0;
    }
    // Searched in what the flags have left, so -temp has to come after the six letters. Everything
    // behind it belongs to the file name, so it must be the last option.
    const std::size_t temp = line.find("-temp");
    if (temp != std::string::npos) {
        Temperature_File_Name = ftext::adjustl(line.substr(temp + 5));
        const std::string name(ftext::trim_right(Temperature_File_Name));
        // A name with blanks comes between quotes (as for cut_word); the quotes are no part of it.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') Temperature_File_Name = name.substr(1, name.size() - 2);
        Temperature_File_Given = true;
    }
}

// An answer that is not an integer ends the program with status 1; the question is not repeated.
int read_number(std::string_view prompt) {
    Prompt(prompt);
    const std::string line = Keyboard_Line(Command_Line_Length);
    int n = 0;
    if (!rt::read_list_from(line, n).ok()) rt::stop_program(1, " => Error reading an integer from: " + line);
    return n;
}

// The interactive counterpart of parse_arguments. It does not ask about the closing prompt, which
// stays on, nor about Save_Calc_Files or a temperature file.
void ask_arguments(Series& s) {
    Prompt("  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
    s.code = Keyboard_Line(File_Code_Length);
    to_screen("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
    std::string shown(ftext::trim_right(s.code));
    // Short codes are padded to 17 characters to keep the closing bracket in one column; longer
    // ones are shown whole.
    if (shown.size() < 17) shown.resize(17, ' ');
    Prompt(ftext::cat({"                               (<cr> =", shown, "): "}));
    std::string data = ftext::adjustl(Keyboard_Line(File_Code_Length));
    if (data.empty()) data = ftext::trim_right(s.code);
    split_data_word(data, s);
    s.first = read_number("  ==> Number of the starting *.dat file: ");
    s.last = read_number("  ==> Number of the     last *.dat file: ");
    static const std::array<const char*, 4> questions = {
        "  ==> Do you want to save PRF files (<cr>=n)?: ",
        "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ",
        "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ",
        "  ==> Do you want to save DIS files of each phase (<cr>=n)?: "};
    for (int f = 0; f < 4; ++f) {
        Prompt(questions[f]);
        s.Save_Flags[f] = first_is(Keyboard_Line(Command_Line_Length), 'y');
    }
}

// Writes straight to Log_Unit, so the log must already be open.
void log_header() {
    const std::string five(5, ' ');
    const std::string stars = five + "   **********************************************************";
    std::string platform;
    if (Platform_Tag == "WIN") platform = "           (WindowsConsole-version - Sequential mode)";
    else if (Platform_Tag == "LIN") platform = "            (LinuxConsole-version - Sequential mode)";
    else if (Platform_Tag == "MAC") platform = "           (MacOS Console-version - Sequential mode)";
    else platform = "                (Console-version - Sequential mode)";
    for (const std::string& line :
         {std::string(), std::string(), stars,
          ftext::cat({five, "   ** PROGRAM ", Program_Name, " ", Program_Version, " **"}), stars,
          five + "                  M U L T I -- P A T T E R N                ",
          five + "       Rietveld, Profile Matching & Integrated Intensity",
          five + "            Refinement of X-ray and/or Neutron Data", five + platform, std::string(),
          std::string("                       L O G   F I L E"), std::string(), std::string()})
        rt::write_record(Log_Unit, line);
}

bool exists(const std::string& name) { return rt::file_exists(name); }

// A run need not write every kind of file, so a missing source is skipped. An existing target is
// replaced, and the error code keeps a failed copy from throwing and ending the series.
void copy_if_present(const std::string& source, const std::string& target) {
    if (!exists(source)) return;
    std::error_code ec;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
}

// The sources are named after the control-file code, which is the same for every number, so the
// copies have to be made after each run and before the next. The targets take their names from
// CODFIL as it stands at the call.
void save_results(const Series& s) {
    const std::string& code = s.code;
    const std::string data(ftext::trim_right(CODFIL[1]));
    // Held to the sizes of the file-code and phase tables: a count beyond them would read
    // past the tables.
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Patterns);
    const int nphase = std::clamp(Run_Flags.Nph, 0, Max_Phases);
    if (s.Save_Flags[0]) {
        if (!Multi_Pattern_Flag) {
            copy_if_present(code + ".prf", data + ".prf");
        } else {
            for (int p = 1; p <= npatt; ++p)
                copy_if_present(code + "_" + std::to_string(p) + ".prf",
                                std::string(ftext::trim_right(CODFIL[p])) + ".prf");
        }
    }
    if (s.Save_Flags[1]) {
        for (int j = 1; j <= nphase; ++j) {
            const std::string ph = std::to_string(j);
            // With code a, phase 2 and data file yy7, a2.hkl is copied to yy7_2.hkl. With several
            // patterns, a2_1.hkl goes to the name in CODFIL[1] followed by _2.hkl.
            if (!Multi_Pattern_Flag) {
                copy_if_present(code + ph + ".hkl", data + "_" + ph + ".hkl");
            } else {
                for (int p = 1; p <= npatt; ++p)
                    copy_if_present(code + ph + "_" + std::to_string(p) + ".hkl",
                                    std::string(ftext::trim_right(CODFIL[p])) + "_" + ph + ".hkl");
            }
        }
    }
    // These files, like the DIS files below, are copied once per phase under the name of
    // CODFIL[1], also for several patterns.
    if (s.Save_Flags[2]) {
        for (int j = 1; j <= nphase; ++j) {
            const std::string ph = std::to_string(j);
            copy_if_present(code + ph + ".mic", data + "_" + ph + ".mic");
            copy_if_present(code + "_strain_" + ph + ".str", data + "_strain_" + ph + ".str");
            copy_if_present(code + "_size_" + ph + ".siz", data + "_size_" + ph + ".siz");
        }
    }
    if (s.Save_Flags[3]) {
        for (int j = 1; j <= nphase; ++j) {
            const std::string ph = std::to_string(j);
            copy_if_present(code + "_" + ph + ".dis", data + "_" + ph + ".dis");
        }
    }
}

// The line from column 6, then from the given column on the Chi2 of pattern 1.
std::string progress_line(std::string text, std::size_t chi2_column) {
    std::string line = "     " + text;
    // Pads or cuts to one character less than the column: for 70 the line gets 69 characters and
    // the colon stands in column 70. A long file name loses its end here, on the screen only.
    line.resize(chi2_column - 1, ' ');
    return line + ": Chi2 = " + rt::format("(g12.3)", Pattern_Chi2[0]);
}

}  // namespace

// A positive width pads with zeros: 7 with width 3 gives "007". Width 0 gives the plain digits;
// zero, negative numbers and those of more than nine digits go through Number_Format.
std::string Numbered_Name(int number, int width) {
    if (width > 0) return rt::format("(i" + std::to_string(width) + "." + std::to_string(width) + ")", number);
    if (number >= 1 && number <= 999999999) return std::to_string(number);
    return rt::format(Number_Format(number), "", number);
}

// Returns to its caller both after the series and when no data file name fits; only bad arguments
// or a log that cannot be created end the program from here.
void Run_Sequential(std::string arguments) {
    CODFIL[0].clear();
    Output_Unit = Log_Unit;
    Data_Extension[0].clear();
    // Must come before parse_arguments, which may set a starting count.
    Numfile = 0;

    Series s;
    if (ftext::is_blank(arguments)) ask_arguments(s);
    else parse_arguments(arguments, s);
    // Cut before any name is built from it, so that CODFIL[0] and the .log, .out and .sum names
    // all hold the same code.
    s.code = ftext::fit(s.code, File_Code_Length);
    CODFIL[0] = s.code;
    Data_Extension[0] = s.extension;
    const int step = s.last < s.first ? -1 : 1;

    const std::string log_name = s.code + ".log";
    const rt::IoResult opened = rt::open_write(Log_Unit, log_name);
    // Without its log file the series would lose the run log of every run it makes.
    if (!opened.ok()) rt::stop_program(1, " => Cannot create the log file: " + opened.message);
    log_header();
    rt::write_record(Log_Unit, ftext::cat({" => Analysis of data files of code: ", s.data_code}));
    rt::write_record(Log_Unit, rt::format("(a,i4,a,i4)", "    between  numbers ", s.first, " and ", s.last));
    rt::write_record(Log_Unit, ftext::cat({" => The code of the starting *.pcr file is:", s.code}));
    to_screen(" ");
    to_screen("");
    const std::string out_file = s.code + ".out";
    const std::string sum_file = s.code + ".sum";

    // Plain numbers, or the widest zero-padded width whose file exists.
    const int m = std::min(s.first, s.last);
    // The lower of the two numbers decides for the whole series, so its file must exist even when
    // counting down. If digits comes back as 1 for number 7, the names yy00000007 down to yy07 are
    // tried, and the first one found sets the width. Several patterns need no such file and keep
    // plain numbers.
    int digits = 0;
    Number_Format_Width(m, digits);
    bool named = exists(s.data_code + Numbered_Name(m, 0) + s.extension) || Multi_Pattern_Flag;
    for (int w = 8; !named && w > digits; --w) {
        if (exists(s.data_code + Numbered_Name(m, w) + s.extension)) {
            s.width = w;
            named = true;
        }
    }
    if (!named) {
        to_screen(" => Abnormal end... Illegal format of names of data files! ");
        to_screen(" => Press <Enter> to close this session ....");
        Keyboard_Line(Command_Line_Length);
        return;
    }

    const std::string dashes = "    " + std::string(76, '-');
    to_screen("");
    to_screen(dashes);
    to_screen(ftext::cat({"    -- Running Korvane ", Program_Version, " in sequential mode ... "}));
    to_screen(dashes);
    to_screen("");

    // The sign of step makes the count positive in both directions: from 5 to 3, (3 - 5) * -1 + 1
    // = 3 runs, for 5, 4 and 3.
    const int steps = (s.last - s.first) * step + 1;
    for (int i = 0, k = s.first; i < steps; ++i, k += step) {
        const std::string name = s.data_code + Numbered_Name(k, s.width);
        CODFIL[1] = ftext::fit(name, File_Code_Length);
        Data_Extension[0] = s.extension;
        // A gap in the numbers does not end the series: the number is passed over and not counted.
        if (!exists(name + s.extension) && !Multi_Pattern_Flag) continue;
        Run_Control_File(0);
        ++Numfile;
        if (!Multi_Pattern_Flag)
            to_screen(progress_line(ftext::cat({" ## Korvane processing ", name, s.extension}), 70));
        else
            to_screen(progress_line(
                rt::format("(a,i3)", " ## Korvane processing sequential multi_pattern file number: ", Numfile), 72));
        // The .out and .sum files carry the code of the series, not the number, and are removed
        // after each run; the error code lets a missing one pass.
        std::error_code ec;
        std::filesystem::remove(out_file, ec);
        std::filesystem::remove(sum_file, ec);
        save_results(s);
        rt::write_record(Output_Unit, std::string(80, '-'));
    }

    to_screen("");
    to_screen("");
    to_screen("    ");
    if (Numfile == 0) to_screen(" => No file processed! Check the input code for data files! ");
    to_screen(rt::format("(a,i5)", " => Number of processed files: ", Numfile));
    to_screen(ftext::cat({" => Normal end...Details in ", s.code, ".log file"}));
    // An n as sixth letter lets a series started by a script end without waiting for a key.
    if (s.Close_Prompt_Flag) {
        to_screen(" => Press <Enter> to close this session ....");
        Keyboard_Line(Command_Line_Length);
    }
}

}  // namespace korvane
