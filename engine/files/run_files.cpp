#include "files/run_files.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr std::size_t message_line_length = 132;

// Status and action of a kind: "old" read, "old" readwrite, "replace" write, "replace" or
// "unknown" readwrite (the .fou and .bac files), appending.
enum class How { read, old_readwrite, replace, replace_readwrite, append };

std::string cut(std::string_view s, std::size_t n) { return ftext::fit(s, n); }

void set_error(std::string_view message, std::size_t buffer) {
    Engine_Error_Flag = true;
    Engine_Error_Text = cut(cut(message, buffer), Engine_Error_Length);
}

std::string unit_text(int unit) { return rt::format("(i2)", unit); }

bool open_as(int unit, const std::string& name, How how) {
    Run_File_Name = cut(name, File_Code_Length);
    Run_File_Unit = unit;
    rt::IoResult r;
    switch (how) {
        case How::read: r = rt::open_read(unit, Run_File_Name); break;
        case How::old_readwrite: r = rt::open_old_read_write(unit, Run_File_Name); break;
        // Written aside and put in place only at a clean close, not emptied at the open
        // (status "replace", "unknown" for the .bac file). Emptied at the open, the outputs of
        // a run that stops on a damaged input or a failed write would be left half replaced:
        // the listing and summary cut at the stop, and with them the esds and agreement
        // factors of the values the control file holds, found nowhere else, lost; a cut file
        // in place of a whole one; the profile, reflection and background files of one run
        // beside the control file of another (mixed data). All outputs of a run are replaced
        // together or none.
        case How::replace: r = rt::open_write(unit, Run_File_Name, rt::Replace::at_close); break;
        case How::replace_readwrite: r = rt::open_read_write(unit, Run_File_Name, rt::Replace::at_close); break;
        case How::append: r = rt::open_append(unit, Run_File_Name); break;
    }
    return r.ok();
}

// Tries the names in turn; on the last failure reports it with File_Open_Error.
void open_first(int unit, const std::vector<std::string>& names, How how) {
    for (const std::string& n : names)
        if (open_as(unit, n, how)) return;
    File_Open_Error(unit);
}

std::string suffix_for(int pattern) {
    if (!Pattern_Suffix_On) return {};
    if (pattern < 1) return "_";
    if (pattern > 999) return "_***";
    return "_" + std::to_string(pattern);
}

}  // namespace

std::string Phase_Text(int phase) {
    if (phase < 1 || phase > 16) return {};
    return std::string(ftext::trim_right(Phase_Number_Texts[std::size_t(phase - 1)]));
}

void File_Open_Error(int unit) {
    set_error(ftext::cat({" => Error opening file: ", ftext::trim_right(Run_File_Name), " Unit:", unit_text(unit)}),
              Engine_Error_Length);
}

void Open_Run_File(int nopf, int pattern, int phase) {
    if (nopf == 1000) {
        Pattern_Suffix_On = true;
        return;
    }
    Pattern_Suffix = suffix_for(pattern);
    const std::string c(ftext::trim_right(CODFIL[0]));
    const bool has_pattern = pattern >= 1 && pattern <= Max_Patterns;
    // The data code of the call's pattern; for pattern 0 the control-file code in korvcon,
    // none in the windowed engine.
    const int entry = has_pattern ? pattern : (pattern == 0 && Console_File_Opener ? 0 : -1);
    const std::string d = entry >= 0 ? std::string(ftext::trim_right(CODFIL[std::size_t(entry)])) : std::string();
    const std::string& s = Pattern_Suffix;
    const std::string p = Phase_Text(phase);

    switch (nopf) {
        case -12: {
            if (open_as(12, c + s + ".bac", How::replace_readwrite) ||
                open_as(12, d + ".bac", How::replace_readwrite))
                return;
            set_error(ftext::cat({" => Error opening a BAC-file: ", d, ".bac"}), message_line_length);
            return;
        }
        case -1: open_first(1, {c + ".new"}, How::old_readwrite); return;
        case 1: open_first(1, {c + ".pcr"}, How::old_readwrite); return;
        case 2:
            if (!open_as(7, c + ".out", How::replace)) {
                File_Open_Error(7);
                return;
            }
            open_first(8, {c + ".sum"}, How::replace);
            return;
        case 3: open_first(3, {c + ".sym"}, How::replace); return;
        case 4: open_first(2, {c + ".rpa"}, How::append); return;
        case 5: {
            static const std::array<const char*, 6> others = {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};
            std::string* ext = has_pattern ? &Data_Extension[pattern - 1] : nullptr;
            std::string first = ext ? std::string(ftext::trim_right(*ext)) : std::string();
            if (first.empty()) {
                first = ".dat";
                if (ext) *ext = first;
            }
            if (open_as(4, d + first, How::read)) return;
            for (const char* e : others) {
                if (ext) *ext = e;
                if (open_as(4, d + e, How::read)) return;
            }
            // In korvcon the code takes at least one character: a blank code shows as one blank.
            set_error(ftext::cat({" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=",
                                  d.empty() && Console_File_Opener ? std::string(" ") : d, " Unit:",
                                  unit_text(4)}),
                      message_line_length);
            return;
        }
        case 6: {
            Hkl_Fallback_Used = 0;
            const bool from_data = has_pattern && Pattern_Records[pattern - 1].Int != 0;
            const std::string e = has_pattern ? std::string(ftext::trim_right(Data_Extension[pattern - 1])) : "";
            if (open_as(15, from_data ? d + e : c + p + s + ".hkl", How::old_readwrite)) return;
            Hkl_Fallback_Used = 1;
            for (const std::string& n : {d + s + ".int", "hkl" + p + s + ".hkl", c + p + s + ".int"})
                if (open_as(15, n, How::old_readwrite)) return;
            set_error(ftext::cat({" => Error opening a (hkl)-file: ", c, p, ".hkl", ",", "hkl", p, ".hkl", ",", d, s,
                                  ".int", " Unit:", unit_text(15)}),
                      message_line_length);
            return;
        }
        case 7: open_first(9, {c + s + ".fou"}, How::replace_readwrite); return;
        case 8: open_first(10, {c + s + ".hkl"}, How::replace); return;
        case 9: open_first(11, {c + ".sav"}, How::append); return;
        case 10:
            open_first(16, {Hkl_Fallback_Used == 1 ? "hkl_out" + p + s + ".hkl" : c + p + s + ".hkl"}, How::replace);
            return;
        case 11: {
            const std::string m = phase <= -2 ? Phase_Text(-phase) : std::string();
            open_first(17, {c + s + m + ".prf"}, How::replace);
            return;
        }
        case 12: {
            const std::string first = c + s + ".bac";
            const std::string second = d + ".bac";
            bool done = false;
            if (rt::file_exists(first)) done = open_as(12, first, How::read);
            else if (rt::file_exists(second)) done = open_as(12, second, How::read);
            if (!done)
                set_error(ftext::cat({" => Error opening a BAC-file: ", first, "   - or - ", second}),
                          message_line_length);
            return;
        }
        case 13: {
            const std::string name =
                has_pattern ? std::string(ftext::trim_right(Pattern_Records[pattern - 1].Resolution_File_Name)) : std::string();
            if (open_as(13, name, How::read)) return;
            set_error("Error opening Instrumental Resolution File: " + name, Engine_Error_Length);
            return;
        }
        case 14: open_first(14, {c + ".sim"}, How::replace); return;
        case 15: open_first(18, {c + p + ".sch"}, How::replace); return;
        case 16: open_first(19, {c + ".new"}, How::replace); return;
        case 17: open_first(21, {pattern == 0 ? c + ".ins" : c + s + ".inp"}, How::replace); return;
        case 18: open_first(22, {c + p + ".atm"}, How::replace); return;
        case 19: open_first(23, {c + p + s + ".sub"}, How::replace); return;
        case 20: open_first(24, {c + ".shp", "global.shp"}, How::read); return;
        case 21: open_first(25, {c + s + ".cor", "cor" + s + ".cor"}, How::read); return;
        case 22: open_first(26, {pattern <= 1 ? c + p + "_cltr.int" : c + p + s + "_cltr.int"}, How::replace); return;
        case 24: open_first(29, {c + p + s + ".mic"}, How::replace); return;
        case 25: open_first(31, {c + ".spf"}, How::replace); return;
        case 26: open_first(32, {"edma.input"}, How::replace); return;
        default:
            set_error(" => Illegal option nopf:" + std::to_string(nopf), message_line_length);
            return;
    }
}

}  // namespace korvane
