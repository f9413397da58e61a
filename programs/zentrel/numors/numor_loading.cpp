// Raw numors into the pattern store, the numor-range dialog with the retrieval program's
// instruction file, the instrument table and the root window's raw-file commands.
#include "zentrel/numors/numor_loading.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/kit.h"
#include "gui/dialogs/kit_common.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/os/kit_os.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "numors/numor_directories.h"
#include "numors/numor_records.h"
#include "numors/numors_to_pattern.h"
#include "numors/powder_numor_readers.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/numors/multidetector_file.h"
#include "zentrel/pattern_store.h"
#include "zentrel/preferences.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_numors_resources.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;
namespace fs = std::filesystem;

namespace {

// Loads raw numors into the pattern store and carries out the raw-file commands, redrawing the
// plot after those that load. Open_Numor_Range and Open_Numor_Files get their numors from a
// dialog, set nperfiles to 0 and send one numor after another through read_and_store. That step
// expands a compressed numor, reads it and lets register_numor check it and enter it at nperfiles
// + 1; finish_series closes a load that was not stopped by a read error. The steps share
// Store_Pattern, Store_Profile and nperfiles. Expansion and the range dialog change the current
// directory, so Raw_File_Command has the work directory recorded before it starts a numor command.
const std::string CR(1, char(13));

// The library's information box ("Information Message").
void info(const std::string& text) { odx::Show_Info(text); }

// Takes one optional sign and then digits only: "+12" passes, "-" and "12a" do not. The callers
// pass at most six characters, so the atoi that follows cannot overflow an int.
bool is_integer_text(const std::string& t) {
    if (t.empty()) return false;  // t[0] of an empty word is out of bounds
    std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    if (i >= t.size()) return false;  // a lone sign has no digit: t[i] would read past the word
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// A file argument of a command line: in double quotes when it holds a blank, else the
// program would get the name as two arguments and leave the numor compressed.
std::string argument(const std::string& f) { return f.find(' ') != std::string::npos ? "\"" + f + "\"" : f; }

std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

// The static flag turns later calls into no-ops, so the commands and Select_Instrument_Dialog can
// each call this without knowing which of them runs first.
void load_resources_once() {
    static bool loaded = false;
    if (!loaded) gui::load_resources(gui::resources::zentrel_numors());
    loaded = true;
}

void remember_work_directory() {
    // The directory is fixed at the first numor command. Later calls must not replace it, because
    // by then the range dialog may have moved the current directory to a data folder.
    if (Numor_Dir_Set) return;
    Numor_Work_Directory = current_directory();
    if (Numor_Work_Directory.empty() || Numor_Work_Directory.back() != Path_Sep) Numor_Work_Directory += Path_Sep;  // back() of an empty directory is undefined
    Numor_Dir_Set = true;
}

// The checks and the entry of one numor read into the working record as profile
// nperfiles + 1; false when it was given back.
bool register_numor(const odx::Powder_Numor_Type& numor, const std::string& full_path, const std::string& profile_name) {
    // The count is raised first because it is also the slot index; both rejections below lower it
    // again, so the next numor reuses the slot. There is no limit test here: the caller must have
    // made sure that a slot is free.
    ++nperfiles;
    odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(nperfiles)];
    // The slot may still hold a pattern of an earlier load, so it starts from a default one.
    p = odx::Diffraction_Pattern{};
    odx::Powder_Numors_To_Pattern({numor}, 1, {true}, p);
    std::string error;
    // The comparisons are negated so that a NaN limit is refused too; "xmin >= xmax" would let it
    // through. The npts test stands before the one on x because that one reads the first and last
    // points. A single point fails as well, its x not being smaller than itself.
    if (!(p.xmin < p.xmax)) error = "ERROR Opening file: " + full_path + CR + "xmin value >= xmax value";
    else if (p.npts < 1) error = "ERROR in file: " + full_path + CR + "npts<1";
    else if (!(p.x.front() < p.x[std::size_t(p.npts - 1)])) error = "ERROR Opening file: " + full_path + CR + "x(1)>=x(npts)";
    if (!error.empty()) {
        Show_Zentrel_Error(error);
        --nperfiles;
        return false;
    }
    // The arrays may come back with a length other than npts; their size is brought into line
    // before the pattern is checked and used.
    if (p.x.size() != std::size_t(p.npts)) Trim_Pattern_Arrays(p);
    Prf_Profile& prf = Store_Profile[std::size_t(nperfiles)];
    Clear_Prf_Profile(prf);
    prf.file_name = ftext::trimmed(profile_name);
    prf.directory = ftext::fit("", 250);
    // "DATA" and its blanks fill ten characters, so the instrument name starts at the eleventh.
    prf.kind = ftext::fit("DATA      " + ftext::fit(numor.instrument, 12), 40);
    int flag = 0;
    std::string message;
    // This check gets the profile along with the pattern, so it runs after the profile's fields
    // are filled.
    Check_Profile_XSpace(p, prf, flag, message);
    if (flag != 0) {
        Show_Zentrel_Error(ftext::trimmed(message));
        --nperfiles;
        return false;
    }
    // Reached only by a numor that passed all the checks, so a rejected one does not enter the
    // recent files. The hook may be unset and is tested before the call.
    if (Raw_File_Hooks.add_recent_file) Raw_File_Hooks.add_recent_file(profile_name);
    Update_Recent_Files_Menu();
    return true;
}

// A load that ran to its end replaced the whole store in one go: its numors, one or many,
// form a series that the monitor normalisation may scale.
void finish_series() {
    // Up to 20 stored numors are passed on as "RIETV", 21 or more as "DATA".
    odx::Purge_Pattern_Arrays(Store_Pattern[std::size_t(nperfiles)], nperfiles <= 20 ? "RIETV" : "DATA");
    if (Raw_File_Hooks.uniform_series) *Raw_File_Hooks.uniform_series = true;
}

// ---- Numor-range dialog 182 ---------------------------------------------------------------

const std::vector<std::string> Range_Instruments{"PWB", "PWD", "PWC", "LQA", "PWA", "STRN"};

// The defaults stand for a cancelled dialog: the empty instrument makes Open_Numor_Range return
// before it resets the store, and first = 999999 with last = 0 is an empty range.
struct Range_Answer {
    std::string instrument, directory;
    int first = 999999, last = 0;
    bool compressed = false, only_instructions = false;
};

std::string text_of(int field) {
    std::string t;
    gui::WDialogGetString(field, t);
    return ftext::trimmed(t);
}

// Takes its settings straight from the fields of dialog 182, so it must run while that dialog is
// still loaded and selected.
void write_instruction_file() {
    Fetchnum_Settings s;
    int option = 0;
    std::string text;
    gui::WDialogGetMenu(1664, option, text);
    s.instrument = ftext::trimmed(text);
    s.directory = text_of(1659);
    gui::WDialogGetInteger(1661, s.first);
    gui::WDialogGetInteger(1662, s.last);
    double monitor = 0, dt = 0;
    gui::WDialogGetReal(1668, monitor);
    s.monitor = float(monitor);
    gui::WDialogGetRadioButton(1669, s.xy_sigma);
    gui::WDialogGetCheckBox(1675, s.prepend_code);
    s.code = text_of(1676);
    gui::WDialogGetCheckBox(1677, s.temperature_label);
    // The position in this list becomes the value of adding, which Fetchnum_Line tests by number.
    // If 1682 is on, k is 1 and adding is 2, which writes "-add N" with the block; 1673 gives 1,
    // which writes no -add at all. Reordering the list would change the line written.
    const int choices[4] = {1673, 1682, 1683, 1684};
    for (int k = 0; k < 4; ++k) {
        bool on = false;
        gui::WDialogGetRadioButton(choices[k], on);
        if (on) s.adding = k + 1;
    }
    gui::WDialogGetInteger(1671, s.block);
    gui::WDialogGetReal(1672, dt);
    s.delta_t = float(dt);
    const std::string line = Fetchnum_Line(s);
    const std::string name = text_of(1670), dir = text_of(1679);
    // This platform's separator: a backslash would be part of the file name here, not a folder.
    const std::string file = dir.empty() ? name : dir + Path_Sep + name;
    std::ofstream out(file, std::ios::trunc);
    if (out) out << line << '\n';
    // An open that failed has already put the stream in its failed state, so this one test covers
    // both the open and the writing.
    if (!out) {
        Show_Zentrel_Error("Unable to write the input file for Fetchnum: " + file);
        return;
    }
    std::string box = "Input File for Fetchnum: " + name + " has been created " + CR;
    if (!dir.empty()) box += "The directory to store data files is: " + CR + dir + CR;
    info(box + "The written command line is: " + CR + line);
}

// The two folder buttons update their fields and go round the loop again. Button 1 reads the
// answer and leaves; other buttons leave with the instrument empty, which the caller takes as
// cancelled.
Range_Answer Numor_Range_Dialog() {
    Range_Answer a;
    gui::WDialogLoad(182);
    gui::WDialogPutMenu(1664, Range_Instruments);
    for (int radio : {1663, 1669, 1673}) gui::WDialogPutRadioButton(radio);
    gui::WDialogPutReal(1668, 10000.0, "(f14.2)");
    gui::WDialogPutReal(1672, 0.5, "(f8.3)");
    // Start values for a search of the smallest and largest number: whatever numor is found first
    // lowers the one and raises the other.
    int scan_first = 999999, scan_last = 0;
    for (;;) {
        const int button = Run_Modal_Dialog(182);
        if (button == 1660) {
            std::string d = text_of(1659);
            gui::WSelectDir(0, d, "Select Data Directory");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                // The calls that fill fields carry no dialog number, so dialog 182 has to be made
                // current again after the directory box.
                gui::WDialogSelect(182);
                gui::WDialogPutString(1659, ftext::trimmed(d));
                // The current directory follows the choice and is not set back when the dialog
                // closes.
                gui::IOsDirChange(ftext::trimmed(d));
            }
            gui::WDialogSelect(182);
            std::vector<std::string> names;
            int count = 90000;
            gui::IOsDirInfo("", "*", names, count);
            for (std::string& n : names) n = n.substr(0, 10);
            Scan_Numor_Names(names, scan_first, scan_last);
            // If no name gave a number, the start values 999999 and 0 appear in the fields, and
            // accepting them ends in the message about missing numors.
            gui::WDialogPutInteger(1661, scan_first);
            gui::WDialogPutInteger(1662, scan_last);
            continue;
        }
        if (button == 1678) {
            std::string d = text_of(1679);
            gui::WSelectDir(0, d, "Select Directory to store dat files and Fetchnum input file");
            gui::WDialogSelect(182);
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) gui::WDialogPutString(1679, ftext::trimmed(d));
            continue;
        }
        if (button != 1) break;
        int option = 0;
        std::string text;
        gui::WDialogGetMenu(1664, option, text);
        a.instrument = ftext::trimmed(text);
        a.directory = text_of(1659);
        gui::WDialogGetInteger(1661, a.first);
        gui::WDialogGetInteger(1662, a.last);
        // Equal numbers give 0 and pass as a range of one numor; only a last number below the
        // first is turned away.
        if (a.last - a.first < 0) {
            info("No Numors for allocating are present!!!");
            break;
        }
        gui::WDialogGetRadioButton(1021, a.compressed);
        bool only = false, write = false;
        gui::WDialogGetCheckBox(1680, only);
        // Asking for instructions only implies writing them. Box 1667 is ticked here before it is
        // read below, so write comes back true even if the user left it empty.
        if (only) {
            a.only_instructions = true;
            gui::WDialogPutCheckBox(1667, true);
        }
        gui::WDialogGetCheckBox(1667, write);
        if (write) write_instruction_file();
        break;
    }
    gui::WDialogSelect(182);
    gui::WDialogUnload();
    return a;
}

// The file dialog of the numor commands; false when cancelled. The instrument from the
// path or from the instrument table.
bool pick_numors(std::string& directory, std::vector<std::string>& names, std::string& instrument) {
    odx::Init_Data_Directories();
    std::string answer;
    gui::WSelectFile("Numor Data File |*.*;*.Z|", gui::LoadDialog | gui::MultiFile, answer, "Select Numors to open");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    // A closing NUL has to go before the answer is examined, since a NUL left in it is read as the
    // sign of several files.
    if (!answer.empty() && answer.back() == '\0') answer.pop_back();  // back() of an empty answer is undefined
    Split_Selection(answer, directory, names);
    // The rule reads the whole path of a single picked file, the directory of several.
    const bool single = answer.find('\0') == std::string::npos;
    instrument = Instrument_From_Path(single ? ftext::trimmed(answer) : directory);
    if (instrument.empty()) instrument = Select_Instrument_Dialog();
    // A cancelled instrument table returns an empty text, which counts as a cancelled pick: the
    // caller then returns before it empties the store.
    return !ftext::trimmed(instrument).empty();
}

}  // namespace

// ---- Names, paths and the instruction line -----------------------------------------------

std::string Numor_File_Name(int numor, bool compressed) {
    // 42 gives "000042", or "000042.Z" when compressed. A number that does not fit six digits, or
    // a negative one, gives six asterisks.
    std::string name = numor >= 0 && numor <= 999999 ? rt::format("(i6.6)", numor) : std::string(6, '*');
    return compressed ? name + ".Z" : name;
}

// Looks for a folder that marks a data tree and returns the one after it, cut to four characters:
// "/archive/123/pwb/012345" gives "pwb" because 123 is a three-digit number of at least 1, and
// "/users/data/pwb/012345" gives "pwb" because of "data". The first marker decides, even if
// another follows. An empty result makes the callers ask with the instrument table.
std::string Instrument_From_Path(std::string_view path) {
    // The components between the first 30 separators; what follows the 30th is the last.
    std::vector<std::string> parts;
    std::string part;
    int separators = 0;
    for (char c : path) {
        if (c == Path_Sep && separators < 30) {
            ++separators;
            // Empty components are dropped, so a leading or doubled separator does not come
            // between a marker and the name after it.
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string first6 = ftext::trimmed(parts[k].substr(0, 6));
        const bool data = first6 == "data" || first6 == "data-1";
        const bool cycle = parts[k].size() == 3 && is_integer_text(parts[k]) && std::atoi(parts[k].c_str()) >= 1;
        if (data || cycle) return k + 1 < parts.size() ? ftext::trimmed(parts[k + 1].substr(0, 4)) : "";  // a last word would read past parts
    }
    return "";
}

// An answer without a NUL is one path, split at its last separator. With NULs it is the directory
// followed by the names: "/d", NUL, "a", NUL, "b" gives directory "/d" and names "a" and "b". Both
// outputs are cleared first, so nothing of an earlier selection stays.
void Split_Selection(std::string_view answer, std::string& directory, std::vector<std::string>& names) {
    directory.clear();
    names.clear();
    const auto nul = answer.find('\0');
    if (nul == std::string_view::npos) {
        const std::string path = ftext::trimmed(std::string(answer));
        const auto sep = path.rfind(Path_Sep);
        if (sep == std::string::npos) {
            if (!path.empty()) names.push_back(path);
        } else {
            directory = path.substr(0, sep);
            names.push_back(path.substr(sep + 1));
        }
        return;
    }
    directory = std::string(answer.substr(0, nul));
    std::string part;
    for (char c : answer.substr(nul + 1)) {
        if (c == '\0') {
            // Two NULs in a row or one at the end would otherwise add an empty name.
            if (!part.empty()) names.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last name need not be followed by a NUL, so it is added after the loop.
    if (!part.empty()) names.push_back(part);
}

// Only widens the range it is given, so the caller must set first high and last low beforehand.
// From 999999 and 0, the names "012345.Z", "readme" and "012400" give 12345 and 12400; a name that
// does not start with a number is passed over.
void Scan_Numor_Names(const std::vector<std::string>& names, int& first, int& last) {
    for (const std::string& n : names) {
        // Free format: the first word of the first six characters.
        std::string six = n.substr(0, 6);
        std::replace(six.begin(), six.end(), ',', ' ');
        // Without a blank, find returns npos and the whole text is the word. Six blanks give an
        // empty word, which is_integer_text refuses.
        const std::string word = ftext::adjustl(six).substr(0, ftext::adjustl(six).find(' '));
        if (!is_integer_text(word)) continue;
        const int v = std::atoi(word.c_str());
        first = std::min(first, v);
        last = std::max(last, v);
    }
}

// Options are added in a fixed order and those not asked for are left out. PWB, "/d", numors 100
// to 105, monitor 10000, xy_sigma off and adding 1 give -ins PWB -dir "/d" -num 100     105 -nor
// 10000.00 -fmt 2; the wide gap comes from the eight-character field of the second number.
std::string Fetchnum_Line(const Fetchnum_Settings& s) {
    std::string line = "-ins " + ftext::trimmed(s.instrument);
    line += " -dir \"" + ftext::trimmed(s.directory) + "\"";
    line += " -num " + ftext::trimmed(ftext::adjustl(rt::format("(2i8)", s.first, s.last)));
    // A monitor of 99 or less writes no -nor option.
    if (s.monitor > 99.0f) line += " -nor " + ftext::trimmed(ftext::adjustl(rt::format("(f12.2)", s.monitor)));
    line += s.xy_sigma ? " -fmt 1" : " -fmt 2";
    if (s.prepend_code) line += " -cod \"" + ftext::trimmed(s.code) + "\"";
    if (s.temperature_label) line += " -lab T";
    if (s.adding == 2) line += " -add N " + ftext::trimmed(ftext::adjustl(rt::format("(i4)", s.block)));
    else if (s.adding == 4) line += " -add T " + ftext::trimmed(ftext::adjustl(rt::format("(f8.3)", s.delta_t)));
    else if (s.adding == 3) line += " -add";
    return ftext::trimmed(line.substr(0, 1024));
}

// The order of the rows matters: Select_Instrument_Dialog lists the groups as they first appear
// and uses the position of a type within its group to find its row. A group's first row fills the
// instrument list when the group is chosen, so it should not be one without instruments. The table
// is static, which keeps pointers to its rows valid.
const std::vector<Instrument_Table_Row>& Instrument_Table() {
    static const std::vector<Instrument_Table_Row> t = {
        {"Diffraction (DIF)", "Powder Diffractometers", {"PWA", "PWB", "PWC", "LQA", "PWD", "STRN"}},
        {"Diffraction (DIF)", "Single-crystal Diffractometers", {"LAUC", "SCE", "SCK", "SCB", "SCG", "SCD", "SCJ", "LAUB", "LAUA"}},
        {"Large Scale Structures (LSS)", "Large-scale structure Diffractometers", {"SNC", "SCA", "SNB", "QLAU"}},
        {"Large Scale Structures (LSS)", "Reflectometers", {"RFB", "RFA", "RFC"}},
        {"Time of Flight (TOF / HR)", "Time of Flight Spectrometers", {"TFA", "TFB", "TFC", "DFA", "TFD"}},
        {"Time of Flight (TOF / HR)", "High-resolution Spectometers", {"BKB", "ECA", "BKC", "ECB", "BKA"}},
        {"Triple Axis (TAS)", "Three-axis Spectrometers", {"TAJ", "TAF", "TAM", "TAC", "TAP", "TAE"}},
        {"Triple Axis (TAS)", " ", {}},
    };
    return t;
}

// ---- Compressed numors --------------------------------------------------------------------

bool Expand_Numor(std::string& full_path, std::string& file_name) {
    const std::string temp = ftext::trimmed(odx::Temporary_Directory);
    if (temp.empty()) {
        info("No temporary directory was found in your system");
        return false;
    }
    // Directory and name are joined without a separator here and below, so Temporary_Directory has
    // to end in one.
    gui::IOsCopyFile(full_path, temp + file_name);
    // Saved before the change, because the program runs inside the temporary directory and is
    // given the bare file name; the old directory is restored before returning.
    const std::string back = current_directory();
    gui::IOsDirChange(temp);
    // gzip without -d leaves a file whose name ends in .Z unchanged: the numor would never
    // be expanded and no compressed numor could be read. Its expansion is gzip -d.
    std::string program = ftext::trimmed(Environment_Preferences.compression_program);
    if (program == "gzip") program = "gzip -d";
    gui::IOsCommand(program + " " + argument(ftext::trimmed(file_name)), gui::ProcBlocked);
    const auto z = file_name.rfind(".Z");
    if (z != std::string::npos) file_name = file_name.substr(0, z);
    full_path = temp + file_name;
    gui::IOsDirChange(back);
    return true;
}

// Call this only after Expand_Numor returned true. Before that, full_path still names the user's
// own numor, which would be deleted.
void Remove_Expanded_Numor(const std::string& full_path) {
    gui::IOsDeleteFile(full_path);
    std::error_code ec;
    const fs::path copy = full_path + ".Z";
    if (fs::exists(copy, ec)) {
        // The copy with ".Z" is still there if the program kept its input. It may be
        // write-protected, so the owner's write permission is added before it is deleted.
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, ec);
        gui::IOsDeleteFile(copy.string());
    }
}

namespace {

// The loading loops go on after Skipped and Stored. Full ends the loop and the series is finished
// with what was stored, while Failed leaves the command without finish_series.
enum class Numor_Read { Skipped, Stored, Failed, Full };

// One numor of a series read (a compressed one expanded first and its copy removed
// after) and stored in the next slot under its path, or under its file name. Skipped
// when it could not be expanded; Failed and Full after their message.
Numor_Read read_and_store(std::string full, std::string name, bool compressed, const std::string& instrument,
                          bool named_by_path, odx::Powder_Numor_Type& numor) {
    if (compressed && !Expand_Numor(full, name)) return Numor_Read::Skipped;
    odx::Read_Powder_Numor(full, instrument, numor);
    // The copy is removed before the error flag is looked at, so a numor that could not be read
    // leaves nothing behind in the temporary directory.
    if (compressed) Remove_Expanded_Numor(full);
    if (odx::Numor_Error_Flag) {
        Show_Zentrel_Error(odx::Numor_Error_Message);
        return Numor_Read::Failed;
    }
    // Must come before register_numor, which takes the next slot without testing the limit.
    if (nperfiles == Max_Store_Slots) {
        Show_Zentrel_Error("The maximum number of profiles has been attained!");
        return Numor_Read::Full;
    }
    // The result is not passed on: a numor that register_numor turned down has had its message,
    // and the series goes on with the next one in the same slot.
    register_numor(numor, full, named_by_path ? full : name);
    return Numor_Read::Stored;
}

}  // namespace

// ---- Commands -----------------------------------------------------------------------------

void Open_Numor_Range() {
    load_resources_once();
    odx::Init_Data_Directories();
    const Range_Answer a = Numor_Range_Dialog();
    if (ftext::trimmed(a.instrument).empty() || a.only_instructions) return;
    // The store is emptied only now, after the dialog, so a cancelled command keeps the profiles
    // already loaded.
    nperfiles = 0;
    odx::Powder_Numor_Type numor;
    // Both ends belong to the range: 100 to 105 reads six numors.
    for (int n = a.first; n <= a.last; ++n) {
        const std::string name = Numor_File_Name(n, a.compressed);
        const Numor_Read r = read_and_store(ftext::trimmed(a.directory) + Path_Sep + name, name, a.compressed, a.instrument,
                                            true, numor);
        // Numors stored before the failure stay counted in nperfiles, but the series is not
        // finished.
        if (r == Numor_Read::Failed) return;
        if (r == Numor_Read::Full) break;
    }
    finish_series();
}

void Open_Numor_Files() {
    load_resources_once();
    std::string directory, instrument;
    std::vector<std::string> names;
    if (!pick_numors(directory, names, instrument)) return;
    nperfiles = 0;
    odx::Powder_Numor_Type numor;
    for (const std::string& name : names) {
        const std::string full = directory.empty() ? name : directory + Path_Sep + name;
        // Only the file's own name tells a compressed numor.
        const bool compressed = name.find(".Z") != std::string::npos;
        // The false stores each numor under its file name. For a compressed one that is the name
        // after expansion, so "012345.Z" is entered as "012345".
        const Numor_Read r = read_and_store(full, name, compressed, instrument, false, numor);
        if (r == Numor_Read::Failed) return;
        if (r == Numor_Read::Full) break;
    }
    finish_series();
}

// Three linked menus: the group (1642) determines the types (1643), and the type determines the
// instruments (1644). Returns the chosen instrument, or an empty text when the dialog is left by
// button 2 or by closing it.
std::string Select_Instrument_Dialog() {
    load_resources_once();
    const auto& table = Instrument_Table();
    std::vector<std::string> groups;
    for (const auto& r : table)
        if (std::find(groups.begin(), groups.end(), r.group) == groups.end()) groups.push_back(r.group);
    // Returns pointers into the static table, in table order, so that entry t of the type menu is
    // rows[t - 1].
    auto rows_of = [&](const std::string& group) {
        std::vector<const Instrument_Table_Row*> rows;
        for (const auto& r : table)
            if (group == r.group) rows.push_back(&r);
        return rows;
    };
    auto fill_instruments = [&](const Instrument_Table_Row& r) {
        if (r.instruments.empty()) return;  // the blank type leaves the list as it is
        gui::WDialogPutMenu(1644, std::vector<std::string>(r.instruments.begin(), r.instruments.end()));
    };
    auto fill_types = [&](const std::string& group) {
        const auto rows = rows_of(group);
        std::vector<std::string> types;
        for (const auto* r : rows) types.push_back(r->type);
        gui::WDialogPutMenu(1643, types);
        // front() needs at least one row. The first call uses a group taken from the table, and
        // the message loop skips a text that matches none.
        fill_instruments(*rows.front());
    };
    gui::WDialogLoad(180);
    gui::WDialogPutMenu(1642, groups);
    fill_types(groups.front());
    gui::WDialogShow(gui::Modal);
    const Messages_While_Open field_changes(gui::FieldChanged);
    std::string result;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::FieldChanged && m.win == 180) {
            int option = 0;
            std::string text;
            gui::WDialogGetMenu(1642, option, text);
            const auto rows = rows_of(ftext::trimmed(text));
            if (rows.empty()) continue;
            // A new group refills both lower menus, a new type only the instruments. Type 2 of the
            // first group takes rows[1], the list from LAUC to LAUA.
            if (m.value1 == 1642) {
                fill_types(ftext::trimmed(text));
            } else if (m.value1 == 1643) {
                int t = 0;
                std::string tt;
                gui::WDialogGetMenu(1643, t, tt);
                if (t >= 1 && std::size_t(t) <= rows.size()) fill_instruments(*rows[std::size_t(t - 1)]);  // a menu choice outside the rows would read past rows
            }
        } else if (type == gui::PushButton && m.win == 180) {
            // The instrument is read while the dialog is still loaded. Button 2 skips this and
            // leaves the result empty; other buttons keep the dialog open.
            if (m.value1 == 1) {
                int option = 0;
                gui::WDialogGetMenu(1644, option, result);
                result = ftext::trimmed(result);
            }
            if (m.value1 == 1 || m.value1 == 2) break;
        } else if (type == gui::CloseRequest) {
            break;
        } else if (type == gui::Expose) {
            Plot_Repaint();
        }
    }
    gui::WDialogSelect(180);
    gui::WDialogHide();
    gui::WDialogUnload();
    return result;
}

// True means that the id belongs to this group, even if the user cancelled; false leaves the
// command to the caller.
bool Raw_File_Command(int id) {
    switch (id) {
        case ids::cmd_open_raw_data_file_zqf_pwe_pwh: {
            load_resources_once();
            // One file picked; a cancelled dialog leaves the picture and its limits as they are.
            std::string path;  // the name buffer, blank
            gui::WSelectFile("Input RawData File (*.pwe,*.pwh,*.pweo)|*.pwe;*.pwh|", gui::LoadDialog, path,
                             "Select RawData file to open");
            if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return true;
            Open_Multidetector_File(path);
            break;
        }
        // The work directory is recorded first, because the range dialog and the expansion of
        // numors both change the current directory.
        case ids::cmd_open_kvq_instrument_plus_numors: remember_work_directory(); Open_Numor_Range(); break;
        case ids::cmd_open_numor_file_kvq: remember_work_directory(); Open_Numor_Files(); break;
        // Viewing headers does not touch the pattern store, so this returns without remaking the
        // plot.
        case ids::cmd_view_header_numor: remember_work_directory(); Show_Numor_Headers(); return true;
        default: return false;
    }
    // A series view or the calculation mode gives way to the single plot first: the numor
    // commands stay enabled there, and Plot_ReMake would stop the program with its mode fault.
    const std::string mode = ftext::trimmed(Plot_Mode);
    // The mode has to be settled before Plot_ReMake runs. The modes "none", "single" and those
    // beginning with "multi" are kept.
    if (mode != "none" && mode != "single" && mode.substr(0, 5) != "multi") Set_PlotMode_Single("keep");
    Plot_ReMake();
    return true;
}

}  // namespace zentrel
