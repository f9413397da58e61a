/*
 * Refines one control file against a numbered series of data files, named either by a command line
 * or by a modal dialog. Sequential_Runs puts the two codes in CODFIL, the extension in
 * Data_Extension and the save choices in Sequential_Save_Flags, finds out how the file numbers are
 * padded, then calls Run_Control_File for the numbers in turn. The result files carry the control
 * file's code in each run, so save_results must copy them to names built from the data code before
 * the next run starts. Output_Unit is shared state: it points at the series log during a run and
 * at the screen for result lines and closing messages.
 */
#include "windowed/sequential_runs.h"

#include <algorithm>
#include <filesystem>

#include "files/run_files.h"
#include "gui/kit.h"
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
#include "windowed/control_file_selection.h"
#include "windowed/windowed_log.h"
#include "windowed/windowed_state.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int field_code = 1007, field_data = 1009, field_extension = 1011, field_first = 1014, field_last = 1015;
constexpr int field_browse = 1002;
// Same order as Sequential_Save_Flags, since entry i fills save[i]; the CALC box, 1001, is
// therefore last although its number is the lowest.
constexpr std::array<int, 5> field_flags = {1017, 1018, 1019, 1020, 1001};

// Takes the untouched command, because the parser eats its own copy word by word. Callers rely on
// this not returning: they go on to use the word or numbers just read without another check.
[[noreturn]] void command_error(const std::string& command) {
    Write_Message("  ==> Error in command line! cmd_line=" + std::string(ftext::trim_right(command)));
    Stop_Warning("Korvane stopped!", 1);
    rt::stop_program(1);  // not reached
}

// Removes the first word of the text (up to the first blank) into word; false when the
// text has no blank.
bool take_word(std::string& text, std::string& word) {
    // Trailing blanks go first, so padding after the last word does not count as a separator:
    // "g.raw  " gives false and leaves both arguments unchanged.
    const std::string t(ftext::trim_right(text));
    const std::size_t blank = t.find(' ');
    if (blank == std::string::npos) return false;
    word = t.substr(0, blank);
    // The next call needs a non-blank first character; a leading blank would be found at position
    // 0 and give an empty word.
    text = ftext::adjustl(t.substr(blank));
    return true;
}

// Unlike take_word, also removes a last word that has no blank after it: "1 5" becomes "5", then
// empty.
void drop_word(std::string& text) {
    std::string w;
    if (!take_word(text, w)) text.clear();
}

// Splits at the last dot: "g.raw" gives root "g" and extension ".raw", while "g" alone gets
// ".dat". The root must lose its extension because the file number goes between the two.
void split_root(const std::string& word, std::string& root) {
    const std::size_t dot = word.rfind('.');
    if (dot == std::string::npos) {
        root = word;
        Data_Extension[0] = ".dat";
    } else {
        root = word.substr(0, dot);
        Data_Extension[0] = ftext::fit(word.substr(dot), static_cast<std::size_t>(Data_Extension_Length));
    }
}

// Width 0 means no padding: root "g" and number 1 give "g1"; width 3 builds the format (i3.3) and
// gives "g001".
std::string numbered(const std::string& root, int number, int width) {
    if (width == 0) return root + std::to_string(number);
    return root + rt::format("(i" + std::to_string(width) + "." + std::to_string(width) + ")", number);
}

bool exists(const std::string& name) { return rt::file_exists(name); }

// A missing source is normal, as not every run writes every kind of file. The error_code form does
// not throw, so a copy that fails does not end the series; an existing target is replaced.
void copy_if_present(const std::string& source, const std::string& target) {
    if (!exists(source)) return;
    std::error_code ec;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
}

// Copies the files of the run just ended from the control code to the data code, with code
// "garnet_live" and data "g001": garnet_live.prf to g001.prf, and for phase 1 garnet_live1.hkl to
// g001_1.hkl. With several patterns, pattern n takes its target name from CODFIL[n]. The fifth
// flag has no copy here; it acts through Save_Calc_Files.
void save_results() {
    const std::string c(ftext::trim_right(CODFIL[0]));
    const std::string d(ftext::trim_right(CODFIL[1]));
    // The data codes of the patterns stand in CODFIL: a count beyond its patterns would read
    // past the table.
    const int npatt = std::min(Run_Flags.NPATT, Max_Patterns);
    const int nph = Run_Flags.Nph;
    auto suffix = [](int n) { return "_" + std::to_string(n); };
    if (Sequential_Save_Flags[0]) {
        if (Multi_Pattern_Flag)
            for (int n = 1; n <= npatt; ++n)
                copy_if_present(c + suffix(n) + ".prf", std::string(ftext::trim_right(CODFIL[n])) + ".prf");
        else
            copy_if_present(c + ".prf", d + ".prf");
    }
    for (int i = 1; i <= nph; ++i) {
        const std::string ph = std::to_string(i);
        if (Sequential_Save_Flags[1]) {
            if (Multi_Pattern_Flag)
                for (int n = 1; n <= npatt; ++n)
                    copy_if_present(c + ph + suffix(n) + ".hkl", std::string(ftext::trim_right(CODFIL[n])) + "_" + ph + ".hkl");
            else
                copy_if_present(c + ph + ".hkl", d + "_" + ph + ".hkl");
        }
        // These files and the .dis files are numbered by phase only, so the name from CODFIL[1]
        // serves in both modes.
        if (Sequential_Save_Flags[2]) {
            copy_if_present(c + ph + ".mic", d + "_" + ph + ".mic");
            copy_if_present(c + "_strain_" + ph + ".str", d + "_strain_" + ph + ".str");
            copy_if_present(c + "_size_" + ph + ".siz", d + "_size_" + ph + ".siz");
        }
        if (Sequential_Save_Flags[3]) copy_if_present(c + "_" + ph + ".dis", d + "_" + ph + ".dis");
    }
}

void log_header(const std::string& root, int first, int last) {
    const std::string five(5, ' ');
    const std::string stars = "   **********************************************************";
    for (const std::string& line :
         {std::string(), std::string(), five + stars,
          ftext::cat({five, "   ** PROGRAM ", Program_Name, " ", Program_Version, " **"}), five + stars,
          five + "      Rietveld, Profile Matching & Integrated Intensity",
          five + "           Refinement of X-ray and/or Neutron Data",
          five + "        (Multi_Pattern: Windows-version - Sequential mode)", std::string(),
          std::string("                     L O G   F I L E"), std::string(), std::string()})
        rt::write_record(Sequential_Log_Unit, line);
    // The loop above writes twelve records, which makes this the thirteenth; korvwin_test.cpp
    // reads this line and the next by position, so a change to the banner moves them.
    rt::write_record(Sequential_Log_Unit, " => Analysis of data files of code: " + root);
    rt::write_record(Sequential_Log_Unit, rt::format("(a,i4,a,i4)", "    between  numbers ", first, " and ", last));
    rt::write_record(Sequential_Log_Unit,
                     " => The code of the starting *.pcr file is:" + std::string(ftext::trim_right(CODFIL[0])));
}

// A result line: text from column 6, then ": Chi2 = " and the chi-square at the
// column, over the end of a longer text.
std::string result_line(const std::string& text, int column) {
    // With column 70 the text has columns 6 to 69, that is 64 characters, before the chi-square
    // label covers it. The value is element 0 of Pattern_Chi2, in multi-pattern mode too.
    return rt::format("(t6,a,t" + std::to_string(column) + ",a,g12.3)", text, ": Chi2 = ", Pattern_Chi2[0]);
}

}  // namespace

// Runs its own message loop until OK, Cancel or a close request. The fields are read only on OK,
// so a cancelled result holds just the defaults and callers must test cancelled first.
Sequential_Options Sequential_Options_Dialog() {
    Sequential_Options o;
    gui::WDialogLoad(Sequential_Dialog);
    gui::WDialogPutInteger(field_first, 0);
    gui::WDialogPutInteger(field_last, 0);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) {
            o.cancelled = 1;
            break;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == field_browse) {
            std::string name = Current_Directory;
            gui::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", gui::LoadDialog | gui::MustExist | gui::DirChange, name,
                             "Select PCR file");
            // Leaving the file dialog without a choice changes neither Current_Directory nor the
            // code field, and the options dialog stays open.
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                std::string file, directory;
                Split_Path(name, file, directory);
                Current_Directory = directory;
                // the name as chosen, folder included, without its extension
                const std::size_t dot = name.rfind('.');
                gui::WDialogPutString(field_code, dot == std::string::npos ? name : name.substr(0, dot));
            }
        } else if (m.value1 == 2) {
            o.cancelled = 1;
            break;
        } else if (m.value1 == 1) {
            gui::WDialogGetString(field_code, o.code);
            gui::WDialogGetString(field_data, o.data_code);
            gui::WDialogGetString(field_extension, o.extension);
            gui::WDialogGetInteger(field_first, o.first);
            gui::WDialogGetInteger(field_last, o.last);
            for (std::size_t i = 0; i < field_flags.size(); ++i) gui::WDialogGetCheckBox(field_flags[i], o.save[i]);
            break;
        }
    }
    // Every way out of the loop is a break, so the dialog is hidden and unloaded after OK and
    // Cancel alike.
    gui::WDialogHide();
    gui::WDialogUnload();
    return o;
}

void Sequential_Runs(std::string& command) {
    CODFIL[0] = "     ";
    Numfile = 0;
    Output_Unit = rt::screen_unit;
    Data_Extension[0].clear();
    // Kept because command is overwritten with the unparsed rest below; it stays empty for a
    // dialog run, which then prints no command line.
    const std::string saved_command(ftext::trim_right(command));

    std::string root;
    int first = 0, last = 0;
    if (!ftext::is_blank(command)) {
        std::string text = ftext::adjustl(command);
        std::string word;
        if (!take_word(text, word)) command_error(saved_command);
        CODFIL[0] = word;
        {
            // Keeps the control file as it was before the series, since the runs carry refined
            // values forward. The error is dropped, so a missing file does not stop the parsing
            // here.
            std::error_code ec;
            std::filesystem::copy_file(word + ".pcr", word + "_init_save.pcr",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        if (!take_word(text, word)) command_error(saved_command);
        CODFIL[1] = word;
        if (!rt::read_list_from(text, first, last).ok()) command_error(saved_command);
        split_root(word, root);
        // read_list_from leaves text as it was, so the two numbers are removed here: "3 1 y n n n
        // n" becomes "y n n n n".
        drop_word(text);
        drop_word(text);
        // Five flag characters, each with or without blanks around it.
        for (int f = 0; f < 5; ++f) {
            text = ftext::adjustl(text);
            // Only y or Y switches a flag on; a missing character counts as no. One character is
            // taken per turn, so "ynnnn" and "y n n n n" give the same flags.
            Sequential_Save_Flags[static_cast<std::size_t>(f)] = !text.empty() && (text[0] == 'y' || text[0] == 'Y');
            if (!text.empty()) text = text.substr(1);
        }
        text = ftext::adjustl(text);
        command = text;
        if (!ftext::is_blank(text)) {
            int n = 0;
            // The count goes on from this number: with 5 the first file processed becomes number
            // 6. Text that does not start with a number, such as "-temp file", gives 0.
            Numfile = rt::read_list_from(text, n).ok() ? n : 0;
            const std::size_t temp = text.find("-temp");
            if (temp != std::string::npos) {
                // Skips the five characters of "-temp" and takes all the rest as the file name, so
                // this option has to come last.
                Temperature_File_Name = ftext::adjustl(text.substr(temp + 5));
                Temperature_File_Given = true;
            }
        }
    } else {
        const Sequential_Options o = Sequential_Options_Dialog();
        if (o.cancelled) {
            Write_Message("  Sequential run of Korvane cancelled! ");
            return;
        }
        CODFIL[0] = o.code;
        CODFIL[1] = o.data_code;
        root = o.data_code;
        Data_Extension[0] = ftext::is_blank(o.extension) ? std::string(".dat") : ftext::adjustl(o.extension);
        first = o.first;
        last = o.last;
        Sequential_Save_Flags = o.save;
        // The dialog has no field for this mode, so the data code selects it. The checks that a
        // data file exists are then skipped.
        if (root.find("multi_pattern") != std::string::npos) Multi_Pattern_Flag = true;
    }
    // A blank code could name neither the log nor the result files, so nothing is opened.
    if (ftext::is_blank(CODFIL[0])) return;

    const int step = last < first ? -1 : 1;
    const std::string code(ftext::trim_right(ftext::adjustl(CODFIL[0])));
    CODFIL[0] = code;
    // Without its log the runs would write their run log into nothing and still end with
    // "Normal end...Details in" the missing log file: a failure reported as success.
    if (!rt::open_write(Sequential_Log_Unit, code + ".log").ok()) {
        Error_Message_Box("Cannot create the log file " + code + ".log");
        return;
    }
    log_header(root, first, last);

    Write_Message(" ");
    Write_Message("        **********************************************************");
    Write_Message(ftext::cat({"        ** PROGRAM ", Program_Name, " ", Program_Version, " **"}));
    Write_Message("        **********************************************************");
    Write_Message("                       M U L T I -- P A T T E R N                ");
    Write_Message("            Rietveld, Profile Matching & Integrated Intensity");
    Write_Message("                 Refinement of X-ray and/or Neutron Data");
    Write_Message("                           Sequential Mode  ");
    Write_Message(" ");

    // Plain numbering when the first file exists as written, else the widest zero-padded
    // width whose file exists.
    const int m = std::min(first, last);
    int digits = 0;
    Number_Format_Width(m, digits);
    if (!Data_Extension[0].empty() && Data_Extension[0][0] != '.') Data_Extension[0] = "." + Data_Extension[0];  // an empty extension has no [0] to read
    const std::string ext(ftext::trim_right(Data_Extension[0]));
    int width = 0;
    if (!Multi_Pattern_Flag && !exists(numbered(root, m, 0) + ext)) {
        std::string attempt = numbered(root, m, 0);
        bool found = false;
        // For number 1 with only g001.raw present, g1.raw fails, widths 8 to 4 fail and 3 is kept.
        // When nothing matches, attempt holds the last name tried, such as "h01", for the error
        // box.
        for (int w = 8; w > digits && !found; --w) {
            attempt = numbered(root, m, w);
            if (exists(attempt + ext)) {
                width = w;
                found = true;
            }
        }
        if (!found) {
            Write_Message("  Command line: " + saved_command);
            // The command path keeps the extension in the data word already.
            const std::string initial(ftext::trim_right(CODFIL[1]));
            const bool has_ext = initial.size() >= ext.size() && initial.compare(initial.size() - ext.size(), ext.size(), ext) == 0;
            Write_Message("  Initial file name: " + initial + (has_ext ? std::string() : ext));
            Error_Message_Box("Abnormal end... Illegal format of data files' names!: " + attempt);
            return;
        }
    }

    Write_Message("    ");
    const std::string dashes = "    " + std::string(76, '-');
    Write_Message(dashes);
    Write_Message(ftext::cat({"    -- Running ", Program_Name, " ", Program_Version, " in sequential mode ... "}));
    Write_Message(dashes);
    Write_Message("    ");
    if (!saved_command.empty()) {
        Write_Message("  Command line: " + saved_command);
        Write_Message("    ");
    }
    Output_Unit = Sequential_Log_Unit;
    if (Sequential_Save_Flags[4]) Save_Calc_Files = true;

    // Step has the sign of last - first, so the count is at least 1: from 3 down to 1 it is (1 -
    // 3) / -1 + 1 = 3.
    const int count = (last - first) / step + 1;
    for (int i = 0, f = first; i < count; ++i, f += step) {
        const std::string name = numbered(root, f, width);
        // Must be set before the run, and save_results builds its target names from it afterwards.
        CODFIL[1] = name;
        if (!exists(name + ext) && !Multi_Pattern_Flag) continue;
        Run_Control_File(0);
        ++Numfile;
        Output_Unit = rt::screen_unit;
        if (Multi_Pattern_Flag)
            Write_Message(result_line(
                rt::format("(a,i3)", " ## Korvane processing sequential multi_pattern file number: ", Numfile), 72));
        else
            Write_Message(result_line(" ## Korvane processing " + name + ext, 70));
        Output_Unit = Sequential_Log_Unit;
        std::error_code ec;
        // The listing and summary are not among the files save_results copies, so none is left
        // under the control code after the series. A file that is not there is no error.
        std::filesystem::remove(code + ".out", ec);
        std::filesystem::remove(code + ".sum", ec);
        save_results();
        rt::write_record(Sequential_Log_Unit, std::string(80, '-'));
    }

    Output_Unit = rt::screen_unit;
    if (Numfile != 0) {
        Write_Message_Value(" Number of processed files: ", Numfile, 0.0f, 1);
        Write_Message(" => Normal end...Details in " + code + ".log file");
    } else {
        Write_Message(" WARNING!: No file processed! Check the input code for data files! ");
    }
}

}  // namespace korvane
