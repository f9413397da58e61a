/*
 * Fills the numbered slots of Store_Pattern and Store_Profile from data files, either chosen
 * directly or listed in a buffer file, and keeps the five-entry list of recent files. Slots count
 * from 1 and nperfiles is the last one in use: a loader raises it before filling a slot and lowers
 * it again when the read, the validation or the x-space check fails. Open_Data_Files settles one
 * format code for the whole selection, then reads, validates and completes each slot.
 * Load_Buffer_File shares the store and the format dialog but fills the profile side itself.
 * Open_File_By_Extension hands a path to one of these two or to the prf opener.
 */
#include "zentrel/window/data_files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "gui/kit.h"
#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_loading.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/pattern_store.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/prf_opener.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

const std::string CR(1, char(13));

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can give.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

// Completes slot n after a valid read: file side, kind, x-space check. False when the
// x-space refused the pattern (the slot is then taken back).
bool complete_slot(int n, const std::string& directory, const std::string& name, const std::string& path, int code,
                   bool fixed_data) {
    odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(n)];
    Prf_Profile& prf = Store_Profile[std::size_t(n)];
    if (p.npts != static_cast<int>(p.x.size())) Trim_Pattern_Arrays(p);
    Clear_Prf_Profile(prf);
    prf.file_name = name;
    prf.directory = directory;
    std::string kind = "DATA";
    // Only slots 1 to 20 can be marked as holding a calculated profile. The sum skips the first
    // point and takes up to nine after it, so a ycalc list that is empty or all zero leaves the
    // kind at DATA. Banks of a multi-pattern file pass fixed_data and stay DATA whatever their
    // ycalc holds.
    if (!fixed_data && n <= 20) {
        float sum = 0.0f;
        for (std::size_t i = 1; i < 10 && i < p.ycalc.size(); ++i) sum += p.ycalc[i];  // a short ycalc list would be read past
        if (sum > 1.0e-4f) {
            kind = "RIETV";
            Has_Calculated_Profile[std::size_t(n)] = 1;
        }
    }
    // The first ten characters hold the kind and the reader keyword follows, so code 9 gives DATA,
    // six blanks, then XYSIGMA. Save_Buffer_File compares just those ten characters, so the
    // padding width must stay the same in both places.
    prf.kind = ftext::pad(kind, 10) + Data_Format_Keywords[std::size_t(code - 1)];
    int flag = 0;
    std::string message;
    Check_Profile_XSpace(p, prf, flag, message);
    if (flag != 0) {
        Show_Zentrel_Error(ftext::trimmed(ftext::fit(message, 200)));
        Clear_Pattern(p);
        Clear_Prf_Profile(prf);
        // Undoes the increment made by the caller, which therefore must not call take_back as
        // well. The next file or bank then uses the same slot number.
        --nperfiles;
        return false;
    }
    // Reached only by an accepted pattern, so a refused file does not enter the list. The banks of
    // one file repeat the same path, which Add_To_Recent_Files does not enter twice.
    Add_To_Recent_Files(path);
    Update_Recent_Files_Menu();
    return true;
}

// The validation of a pattern just read; blank when it passes.
std::string validation_error(const odx::Diffraction_Pattern& p, const std::string& name, bool multi_bank) {
    // The tests run in order and the first failure is the one reported. The multi_bank flag
    // changes the wording of the npts message and nothing else.
    if (p.xmin >= p.xmax) return "ERROR Opening file: " + name + CR + "xmin value >= xmax value";
    if (p.npts < 1) return (multi_bank ? "ERROR in file: " : "ERROR Opening file: ") + name + CR + "npts<1";
    if (p.x.empty() || p.x.front() >= p.x[std::size_t(std::min<int>(p.npts, static_cast<int>(p.x.size())) - 1)])  // an empty x list has no first or last point to read; npts above it would read past it
        return "ERROR Opening file: " + name + CR + "x(1)>=x(npts)";
    return "";
}

// Valid only for the last slot, n equal to nperfiles: the count drops by one and no later slot is
// moved down.
void take_back(int n) {
    Clear_Pattern(Store_Pattern[std::size_t(n)]);
    Clear_Prf_Profile(Store_Profile[std::size_t(n)]);
    --nperfiles;
}

}  // namespace

// The text from the last dot, at most ten characters with the dot, is compared as a whole. A dot
// in a folder name therefore does no harm: "run.xy/file" yields ".XY/FILE", matches nothing and
// returns 0. The codes are 1-based positions in Data_Format_Keywords, so 12 selects PANALYTICAL
// and 9 XYSIGMA.
int Format_Code_Of_Extension(std::string_view name) {
    const std::string s(name);
    const auto dot = s.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string ext = upper(s.substr(dot, 10));
    if (ext == ".CSV" || ext == ".UDF" || ext == ".JCP" || ext == ".XRDML") return 12;
    if (ext == ".XY" || ext == ".XYS" || ext == ".XYE") return 9;
    if (ext == ".UXD") return 8;
    if (ext == ".SIM") return 1;
    return 0;
}

int Ask_Data_Format() {
    // The position in this list, plus one, is the format code, so the order must follow
    // Data_Format_Keywords and not the button numbers. Button 1601 stands twelfth and gives
    // PANALYTICAL, 1600 thirteenth and gives TIMEVARIABLE; sorting the list would swap them.
    constexpr std::array<int, 14> radios{1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                         1009, 1010, 1011, 1599, 1601, 1600, 1602};
    // The program presets no button: the dialog opens on its first one, the free format.
    gui::WDialogLoad(104);
    int code = 0;
    if (Run_Modal_Dialog(104) == 1)
        for (std::size_t i = 0; i < radios.size(); ++i) {
            bool on = false;
            gui::WDialogGetRadioButton(radios[i], on);
            if (on) {
                // When no button is on, code stays 0, which callers treat like Cancel.
                code = static_cast<int>(i) + 1;
                break;
            }
        }
    gui::WDialogUnload();
    return code;
}

void Open_Data_Files(std::string_view name_in) {
    std::string directory;
    std::vector<std::string> names;
    std::string name = ftext::trimmed(name_in);
    if (ftext::is_blank(name)) {
        std::string chosen;
        gui::WSelectFile("Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim|",
                         gui::LoadDialog | gui::MultiFile, chosen, "Select data files to open");
        if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
        // Text after the first NUL means several files were chosen. A folder "/d" with a.xy and
        // b.xy arrives as three parts, the first becoming the directory and the other two the
        // names. Otherwise everything before the NUL is one full path, split further down.
        if (chosen.find('\0') != std::string::npos && chosen.find('\0') + 1 < chosen.size()) {
            // A folder, then the names, each ended by a NUL.
            std::vector<std::string> parts;
            std::string part;
            for (char c : chosen) {
                if (c == '\0') {
                    parts.push_back(part);
                    part.clear();
                } else {
                    part += c;
                }
            }
            // Keeps the last name when the list does not end with a NUL.
            if (!part.empty()) parts.push_back(part);
            if (parts.size() >= 2) {
                directory = parts[0];
                names.assign(parts.begin() + 1, parts.end());
            } else if (!parts.empty()) {
                name = parts[0];
            }
        } else {
            name = chosen.substr(0, chosen.find('\0'));
        }
    }
    // A file of the root folder: its directory is blank, its path keeps the separator.
    bool in_root = false;
    // One path, given or chosen, is split at its last separator; a bare file name is taken to lie
    // in the current directory.
    if (names.empty()) {
        const auto sep = name.rfind(Path_Sep);
        if (sep == std::string::npos) {
            directory = current_directory();
            names.push_back(name);
        } else {
            directory = name.substr(0, sep);
            names.push_back(name.substr(sep + 1));
            in_root = sep == 0;
        }
    }
    // The last name decides the format for the whole selection, so files chosen together must
    // share one format. The dialog appears at most once, and Cancel leaves the store untouched.
    int code = Format_Code_Of_Extension(names.back());
    if (code == 0) code = Ask_Data_Format();
    if (code == 0) return;
    Data_Format_Code = code;
    // Kept to tell, at the end, whether this call started from an empty store.
    const int at_start = nperfiles;
    const std::string keyword = Data_Format_Keywords[std::size_t(code - 1)];

    // From the last name of the dialog's list back to the first.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string& file = *it;
        const std::string path = directory.empty() && !in_root ? file : directory + Path_Sep + file;
        if (nperfiles + 1 > Max_Store_Slots) {
            Show_Zentrel_Error("The maximum number of profiles has been attained!");
            break;
        }
        // Codes 1 to 13 read one pattern per file. Code 14, ISIS, can yield several and takes the
        // other branch.
        if (code <= 13) {
            ++nperfiles;
            const int n = nperfiles;
            odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(n)];
            Clear_Prf_Profile(Store_Profile[std::size_t(n)]);
            odx::Load_Diffraction_Pattern(path, p, keyword);
            if (odx::Pattern_Error_Flag) {
                // A failed read or validation ends the call here. Profiles already loaded by it
                // stay in the store, and the remaining names are not tried.
                Show_Zentrel_Error("ERROR in file: " + file + CR + ftext::trimmed(odx::Pattern_Error_Message));
                take_back(n);
                return;
            }
            if (const std::string e = validation_error(p, file, false); !e.empty()) {
                Show_Zentrel_Error(e);
                take_back(n);
                return;
            }
            // The result can be ignored: on refusal complete_slot has already released the slot,
            // and the loop goes on with the next name.
            complete_slot(n, directory, file, path, code, false);
        } else {
            // The patterns are read into a work list first because their number is not known
            // beforehand. No slot is claimed yet, so a failed read needs no take_back and the next
            // file is tried.
            std::vector<odx::Diffraction_Pattern> work(7);
            int count = 7;
            odx::Load_Multiple_Patterns(path, work, count, "ISIS");
            if (odx::Pattern_Error_Flag) {
                Show_Zentrel_Error("ERROR in file: " + file + CR + ftext::trimmed(odx::Pattern_Error_Message));
                continue;
            }
            bool full = false;
            // Bounded by 7 as well as by count, since work has seven elements.
            for (int i = 0; i < count && i < 7; ++i) {
                if (nperfiles + 1 > Max_Store_Slots) {
                    Show_Zentrel_Error("The maximum number of profiles has been attained!");
                    full = true;
                    break;
                }
                ++nperfiles;
                const int n = nperfiles;
                Copy_Pattern(work[std::size_t(i)], Store_Pattern[std::size_t(n)]);
                Store_Pattern[std::size_t(n)].file_name = file;
                if (const std::string e = validation_error(Store_Pattern[std::size_t(n)], file, true); !e.empty()) {
                    Show_Zentrel_Error(e);
                    // Only this bank is dropped. The next one claims the same slot number, so the
                    // filled slots stay without gaps.
                    take_back(n);
                    continue;
                }
                complete_slot(n, directory, file, path, code, true);
            }
            // The break above leaves only the loop over the banks; this one stops the remaining
            // files too.
            if (full) break;
        }
    }
    if (nperfiles > 0)
        odx::Purge_Pattern_Arrays(Store_Pattern[std::size_t(nperfiles)], nperfiles <= 20 ? "RIETV" : "DATA");
    // Going from 0 to 3 profiles gives true; from 2 to 5 gives false, because the earlier two came
    // from another call. Several banks of one file count as several profiles.
    Uniform_Series = at_start == 0 && nperfiles >= 2;
}

std::string Buffer_Entry_Path(std::string_view buffer_name, std::string_view entry) {
    const std::string line = ftext::trimmed(entry);
    const auto s = line.rfind(Path_Sep);
    // An entry with a folder is returned unchanged, even a relative one, which is then not joined
    // to the buffer's folder. A separator in first place does not count as a folder: with "/" as
    // separator, buffer "/data/run.buf" turns both "a.xy" and "/a.xy" into "/data/a.xy".
    if (s != std::string::npos && s > 0) return line;
    const std::string file = s == std::string::npos ? line : line.substr(s + 1);
    const std::string buffer = ftext::trimmed(buffer_name);
    const auto b = buffer.rfind(Path_Sep);
    // A buffer file named without its folder lies in the current one, as do its entries
    // without a folder of their own (the separator alone would put them in the root).
    if (b == std::string::npos) return file;
    return buffer.substr(0, b) + Path_Sep + file;
}

void Load_Buffer_File(std::string_view name_in) {
    std::string name = ftext::trimmed(name_in);
    if (ftext::is_blank(name)) {
        gui::WSelectFile("Buffer Data File (*.buf)|*.buf|", gui::LoadDialog, name, "Load Buffer Data File");
        if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
        name = ftext::trimmed(name.substr(0, name.find('\0')));
    }
    if (!std::filesystem::exists(name)) {
        gui::WMessageBox(gui::OKCancel, gui::ExclamationIcon, 2, "File doesn't exist...", "File doesn't exist");
        if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    }
    Add_To_Recent_Files(name);
    Update_Recent_Files_Menu();
    // One format is asked for and applied to every entry of the list; the extensions of the
    // entries are not looked at.
    const int code = Ask_Data_Format();
    if (code == 0) return;
    Data_Format_Code = code;
    std::ifstream in(name);
    if (!in) {
        Show_Zentrel_Error("Unable to read buffer file ");
        return;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();  // back() of an empty line is undefined
        lines.push_back(l.substr(0, 256));
    }
    std::size_t i = 0;
    // The index is shared with the loop over the entries: the first line that is neither a remark
    // nor a title stops here and becomes the first entry. Remarks are skipped only in this header;
    // a later line starting with # is taken as a file name. A blank line ends the header and,
    // being still current, the list as well.
    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (ftext::is_blank(l)) break;
        if (l[0] == '!' || l[0] == '#') continue;
        // The text starts one character after the keyword, at 8 for COMMENT and 6 for TITLE, and
        // is held to 50 characters. When several such lines occur, the last one wins.
        if (l.compare(0, 7, "COMMENT") == 0) Multi_Plot_Title = ftext::trimmed(l.size() > 8 ? l.substr(8, 50) : "");  // substr past a bare keyword would throw out_of_range
        else if (l.compare(0, 5, "TITLE") == 0) Multi_Plot_Title = ftext::trimmed(l.size() > 6 ? l.substr(6, 50) : "");  // substr past a bare keyword would throw out_of_range
        else break;
    }
    const int at_start = nperfiles;
    const std::string keyword = Data_Format_Keywords[std::size_t(code - 1)];
    for (; i < lines.size(); ++i) {
        const std::string line = ftext::trimmed(lines[i]);
        if (ftext::is_blank(line)) break;
        if (nperfiles + 1 > Max_Store_Slots) {
            Show_Zentrel_Error("The maximum number of profiles has been attained!");
            return;
        }
        ++nperfiles;
        const int n = nperfiles;
        const auto s = line.rfind(Path_Sep);
        const std::string dir = s == std::string::npos ? std::string() : line.substr(0, s);
        const std::string file = s == std::string::npos ? line : line.substr(s + 1);
        const std::string path = Buffer_Entry_Path(name, line);
        std::cout << " Reading file: " << path << '\n';
        odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(n)];
        odx::Load_Diffraction_Pattern(path, p, keyword);
        if (odx::Pattern_Error_Flag) {
            Show_Zentrel_Error("ERROR Opening file: " + file + CR + ftext::trimmed(odx::Pattern_Error_Message));
            // A failed entry empties the whole store, as the earlier profiles of a series
            // would otherwise stand without the rest.
            for (int k = 1; k <= nperfiles; ++k) {
                Clear_Pattern(Store_Pattern[std::size_t(k)]);
                Clear_Prf_Profile(Store_Profile[std::size_t(k)]);
            }
            nperfiles = 0;
            Uniform_Series = false;
            return;
        }
        // Drops everything up to and including the first COMM, so "run 4 COMM quartz" becomes "
        // quartz" with its leading blank.
        if (const auto c = p.title.find("COMM"); c != std::string::npos) p.title = p.title.substr(c + 4);
        odx::Purge_Pattern_Arrays(p, "DATA");
        Prf_Profile& prf = Store_Profile[std::size_t(n)];
        Clear_Prf_Profile(prf);
        prf.file_name = file;
        prf.directory = dir;
        // Written without a reader keyword; Save_Buffer_File still recognises it, as it cuts to
        // ten characters or fewer.
        prf.kind = "DATA";
        int flag = 0;
        std::string message;
        Check_Profile_XSpace(p, prf, flag, message);
        // Unlike a failed read, a refused x-space costs only this entry, and the following one
        // takes its slot.
        if (flag != 0) {
            Show_Zentrel_Error(ftext::trimmed(message));
            take_back(n);
        }
    }
    Uniform_Series = at_start == 0 && nperfiles >= 2;
}

void Save_Buffer_File() {
    std::string name;
    gui::WSelectFile("Buffer Data File (*.buf)|*.buf|", gui::SaveDialog, name, "Save Buffer Data File");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    std::error_code ec;
    // With the error code argument exists does not throw; a failed query counts as no such file,
    // and the opening below then decides.
    if (std::filesystem::exists(name, ec) &&
        !Ask_Zentrel_Yes_No("Over Write BUF file?", "The file exist," + CR + "Do you want overwrite it?"))
        return;
    std::ofstream out(name);
    if (!out) {
        Show_Zentrel_Error("Unable to write buffer file!");
        return;
    }
    for (int k = 1; k <= nperfiles; ++k) {
        const Prf_Profile& prf = Store_Profile[std::size_t(k)];
        // Only profiles of kind DATA are listed, so those marked RIETV are left out. No header is
        // written, and Load_Buffer_File accepts a list that starts directly with its entries.
        if (ftext::trimmed(prf.kind.substr(0, std::min<std::size_t>(10, prf.kind.size()))) != "DATA") continue;
        out << ftext::trimmed(prf.directory) << Path_Sep << ftext::trimmed(prf.file_name) << '\n';
    }
}

void Add_To_Recent_Files(std::string_view path_in) {
    // The path whole, not cut to 200 characters (a cut path names another file or none).
    const std::string path = ftext::trimmed(path_in);
    int last = 0;
    for (int e = 1; e <= 5; ++e)
        if (ftext::trimmed(Recent_Files[std::size_t(e - 1)]) == path) last = e;
    if (last == 0) {
        // Runs from the bottom up so that each entry is copied before it is overwritten; the fifth
        // is lost.
        for (int e = 5; e >= 2; --e) Recent_Files[std::size_t(e - 1)] = Recent_Files[std::size_t(e - 2)];
        Recent_Files[0] = path;
    } else if (last > 1) {
        // A known path changes places with the first entry, and the others keep theirs: choosing c
        // in a, b, c, d, e gives c, b, a, d, e. A path already first changes nothing.
        Recent_Files[std::size_t(last - 1)] = Recent_Files[0];
        Recent_Files[0] = path;
    }
}

namespace {

std::string recent_file_path() { return ftext::trimmed(Program_Dir) + Path_Sep + ftext::trimmed(Recent_File_Name); }

}  // namespace

void Save_Recent_Files() {
    std::ofstream out(recent_file_path());
    // A file that cannot be opened is passed over silently, here and in Load_Recent_Files, so the
    // list never stops the program.
    if (!out) return;
    for (const std::string& r : Recent_Files) out << ftext::trimmed(r) << '\n';
}

void Load_Recent_Files() {
    std::ifstream in(recent_file_path());
    if (!in) return;
    std::string line;
    // Reads five lines at most; with a shorter file the remaining entries keep their present
    // values.
    for (int k = 0; k < 5 && std::getline(in, line); ++k) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // back() of an empty line is undefined
        // Entries are paths, held whole: cut to 200 characters, a deeper path would name
        // another file or none, and choosing its entry would not reopen it.
        Recent_Files[std::size_t(k)] = ftext::trimmed(line);
    }
}

void Open_File_By_Extension(std::string_view name_in) {
    const std::string name = ftext::trimmed(name_in);
    if (name.empty()) {
        Show_Zentrel_Error("Bad name: len_trim=0");
        return;
    }
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        Show_Zentrel_Error("Bad name: without extension");
        return;
    }
    const std::string ext = name.substr(dot);
    // The comparison is exact, so an extension passes in all lower or all upper case but not
    // mixed. The name handed on is not blank, which keeps the loaders from opening their file
    // dialogs.
    if (ext == ".buf" || ext == ".BUF") Load_Buffer_File(name);
    else if (ext == ".dat" || ext == ".DAT" || ext == ".xy" || ext == ".XY" || ext == ".xys" || ext == ".XYS" ||
             ext == ".bac" || ext == ".BAC" || ext == ".gss" || ext == ".GSS")
        Open_Data_Files(name);
    else if (ext == ".prf" || ext == ".PRF") Open_Prf_File(name);
    else Show_Zentrel_Error("Unknown file extension ");
}

}  // namespace zentrel
