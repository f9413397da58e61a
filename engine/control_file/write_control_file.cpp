// The control-file writer: opening, layout, preparation and the order of the blocks;
// the global lines, pattern list, file names and output flags.
#include "control_file/write_control_file.h"

#include <algorithm>
#include <cmath>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "control_file/refinement_codes.h"
#include "control_file/write_pcr_lines.h"
#include "runtime/channels.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "state/run_mode.h"
#include "text/fixed_text.h"

namespace korvane {

namespace pcr_write {

std::string Trim(std::string_view s) { return std::string(odx::ftext::trim_right(s)); }

std::string Pad(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}

std::string Label_Field(std::string_view label, std::size_t n) {
    const std::string_view t = odx::ftext::trim_right(label);
    return Pad(t, std::max(n, t.size()));
}

namespace {
std::vector<float> pick(const std::array<float, N_Phase_Slots>& a, std::initializer_list<int> slots) {
    std::vector<float> v;
    v.reserve(slots.size());
    for (int s : slots) v.push_back(a[static_cast<std::size_t>(s - 1)]);
    return v;
}
}  // namespace

void Slot_Lines(const Phase_Pattern_Slots& s, std::initializer_list<int> slots, std::string_view value_format,
                std::string_view code_format) {
    Fmt(value_format, pick(s.Value, slots));
    Fmt(code_format, pick(s.Code, slots));
}

void Slot_Range_Lines(const Phase_Pattern_Slots& s, int first, int last, std::string_view value_format,
                      std::string_view code_format) {
    const auto b = static_cast<std::ptrdiff_t>(first - 1), e = static_cast<std::ptrdiff_t>(last);
    Fmt(value_format, std::vector<float>(s.Value.begin() + b, s.Value.begin() + e));
    Fmt(code_format, std::vector<float>(s.Code.begin() + b, s.Code.begin() + e));
}

void Global_Lines(int p, int first, int last, std::string_view value_format, std::string_view code_format) {
    const Pattern_Record& r = Pattern(p);
    const auto b = static_cast<std::ptrdiff_t>(first - 1), e = static_cast<std::ptrdiff_t>(last);
    Fmt(value_format, std::vector<float>(r.Global_Parameters.begin() + b, r.Global_Parameters.begin() + e));
    Fmt(code_format, std::vector<float>(r.Global_Codes.begin() + b, r.Global_Codes.begin() + e));
}

// The signed background kind is written; Nba itself is not made negative: the engine
// keeps the sign in Background_Sign and reads the kind as Nba * Background_Sign, so a
// negative Nba would turn every later reading into the positive kind: the background
// the end of the run adds to the calculated patterns after this file is written would
// be that of kind 3 for a pattern of kind -3. A sign not yet set (0, new data) leaves Nba as
// it is.
int Signed_Nba(int p) { return Pattern(p).Background_Sign == -1 ? -Pattern(p).Nba : Pattern(p).Nba; }

// Aut as written, and whether the count of refined parameters is written as 0: a
// profile-matching phase without its own intensities switches the automatic codes off.
bool Automatic_Codes_Written(bool& zero_count) {
    zero_count = false;
    if (!Run_Flags.Aut) return false;
    bool aut = true;
    for (int j = 1; j <= std::min(Run_Flags.Nph, NPHT); ++j) {  // the NPHT slots held only
        if (Phase(j).Jbt != 2) continue;
        for (int p = 1; p <= Run_Flags.NPATT; ++p)
            if (Phase(j).Pattern[static_cast<std::size_t>(p - 1)].Irf == 0) {
                aut = false;
                zero_count = true;
            }
    }
    return aut;
}

namespace {

// The engine writes its own run modes -3 and -5 as -2; the editor writes what the file
// gave.
int written_rpa() {
    if (Editor_Reading_Rules) return Run_Flags.Rpa;
    return Run_Flags.Rpa == -5 || Run_Flags.Rpa == -3 ? -2 : Run_Flags.Rpa;
}

void weighting_line(int p) {
    if (!WGHT.allocated || static_cast<std::size_t>(p) > WGHT.size()) return;  // a pattern past WGHT, or none allocated, would read past it
    const Weighting_Record& w = WGHT[static_cast<std::size_t>(p - 1)];
    Fmt("(a,6f9.4,a)", "WGHT ", w.Coefficient, w.Refine ? "  refine" : "  fixed");
}

// Sequential multi-pattern series: the data-file code moves on to the next existing
// file of its numbered series.
void advance_data_code(int p) {
    std::string code = Trim(CODFIL[static_cast<std::size_t>(p)]);
    const std::string ext = Trim(Data_Extension[static_cast<std::size_t>(p - 1)]);
    const auto us = code.rfind('_');
    const auto dot = code.rfind('.');
    const int u = us == std::string::npos ? 0 : static_cast<int>(us) + 1;
    const int d = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
    const int w = d > 0 ? d - u - 1 : static_cast<int>(code.size()) - u;
    if (w < 1 || w > 9) return;
    int n0 = 0;
    if (!rt::read_list_from(code.substr(static_cast<std::size_t>(u)), n0).ok()) return;  // no number to advance
    const std::string digits = "(a,i" + std::to_string(w) + "." + std::to_string(w) + ")";
    const std::string head = code.substr(0, static_cast<std::size_t>(u));
    const long long top = static_cast<long long>(std::pow(10.0, w)) - 1;
    for (long long n = n0 + 1;; ++n) {
        if (n > top) {
            code = rt::format(digits, head, n0);
            break;
        }
        code = rt::format(digits, head, static_cast<int>(n));
        if (rt::file_exists(code + ext)) break;
    }
    CODFIL[static_cast<std::size_t>(p)] = code;
}

void output_flags() {
    const Run_Flags_Record& f = Run_Flags;
    if (Out.single) {
        const Pattern_Record& q = Pattern(1);
        Line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
        Fmt("(17I4)", q.Ipr, q.Ppl, q.Ioc, f.Mat, f.Pcr, q.Ls1, q.Ls2, q.Ls3, f.NLI, q.Prf, q.Ins, written_rpa(), f.Sym,
            q.Hkl, q.Fou, f.Sho, q.Ana);
        if (q.Ipr == -2) {
            Line("!  File name (or filecode) of the *.spr file containing profile points information");
            Line(Pad(q.Spr_File_Name, Data_Code_Length));
        }
        return;
    }
    Line("!Mat Pcr NLI Rpa Sym Sho");
    Fmt("(6I4)", f.Mat, f.Pcr, f.NLI, written_rpa(), f.Sym, f.Sho);
    Line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int p = 1; p <= f.NPATT; ++p) {
        const Pattern_Record& q = Pattern(p);
        Fmt("(11I4,a,i2)", q.Ipr, q.Ppl, q.Ioc, q.Ls1, q.Ls2, q.Ls3, q.Prf, q.Ins, q.Hkl, q.Fou, q.Ana, "  !-> Patt#:", p);
        if (q.Ipr == -2) {
            Line("!  File name of the *.spr file containing profile points information");
            Line(Pad(q.Spr_File_Name, Data_Code_Length));
        }
    }
}

int opt_written() { return Run_Flags.Opt_Switch ? 1 : 0; }

}  // namespace

void Write_Global_Lines() {
    const Run_Flags_Record& f = Run_Flags;
    bool zero_count = false;
    const int aut = Automatic_Codes_Written(zero_count) ? 1 : 0;
    // The automatic codes switched off leave no refined parameter, in the file and after it.
    if (zero_count) Run_Flags.Refined_Parameter_Count = 0;
    if (Out.single) {
        const Pattern_Record& q = Pattern(1);
        Line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
        Fmt("(19I4)", q.Job, q.Npr, f.Nph, Signed_Nba(1), q.Nex, q.Nsc, q.Nor, f.Dum, q.Iwg, q.Ilo, f.Ias, q.Res, q.Ste,
            f.Nre, f.Cry, q.Uni, q.Cor, opt_written(), aut);
        if (q.Iwg == 3) weighting_line(1);
    } else {
        // One record, so that the blanks before the flags stay where the reader looks.
        std::vector<int> flags;
        for (int p = 1; p <= f.NPATT; ++p) flags.push_back(Pattern(p).Flag);
        Line(Trim(rt::format("(a,i5,6x,80i2)", "NPATT  ", f.NPATT, flags)) + " <- Flags for patterns (1:refined, 0: excluded)");
        std::string w = "W_PAT  ";
        for (int p = 1; p <= f.NPATT; ++p) w += rt::format("(f6.3)", Pattern(p).W_PAT);
        Line(w);
        Line("!Nph Dum Ias Nre Cry Opt Aut");
        Fmt("(7I4)", f.Nph, f.Dum, f.Ias, f.Nre, f.Cry, opt_written(), aut);
        Line("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int");
        for (int p = 1; p <= f.NPATT; ++p) {
            const Pattern_Record& q = Pattern(p);
            Fmt("(14I4,a,i2)", q.Job, q.Npr, Signed_Nba(p), q.Nex, q.Nsc, q.Nor, q.Iwg, q.Ilo, q.Res, q.Ste, q.Uni, q.Cor,
                q.Anm, q.Integrated_Intensities ? 1 : 0, "  !-> Patt#:", p);
        }
        Line("!");
        for (int p = 1; p <= f.NPATT; ++p)
            if (Pattern(p).Iwg == 3) weighting_line(p);
        // Written with every NPATT line, also while the old-layout flag is still set: the
        // reader takes NPATT data-file names after the pattern lines, and without them it
        // would take the output-flag lines for names and refuse the file.
        Line("!File names of data(patterns) files");
        for (int p = 1; p <= f.NPATT; ++p) {
            if (Sequential_Mode == 1 && Multi_Pattern_Flag) advance_data_code(p);
            Line(Trim(CODFIL[static_cast<std::size_t>(p)]) + Trim(Data_Extension[static_cast<std::size_t>(p - 1)]));
        }
    }
    Line("!");
    for (int p = 1; p <= f.NPATT; ++p) {
        if (Pattern(p).Res == 0) continue;
        Fmt("(a,i3)", "!  Resolution file for Pattern# ", p);
        Line(Trim(Pattern(p).Resolution_File_Name));
    }
    output_flags();
    Line("!");
}

}  // namespace pcr_write

using namespace pcr_write;

void Write_Control_File_To_Unit(int unit) {
    Out.unit = unit;
    Run_Flags_Record& f = Run_Flags;
    // A one-pattern file moves to the multi-pattern layout unless its title begins with
    // "COMM"; integrated-intensity data keep the compact layout, the only one that holds
    // their range (the other has no range line for them, so Thmin, Step and Thmax would be
    // lost); so does a file whose data file the editor does not know, since a blank data-file
    // name makes the reader refuse the multi-pattern layout.
    if (f.NPATT == 1 && Trim(f.Title).substr(0, 4) != "COMM" && !Pattern(1).Integrated_Intensities &&
        !Keep_Single_Pattern_Layout)
        f.No_NPATT_Line = false;
    Out.single = f.NPATT == 1 && f.No_NPATT_Line;
    if (Codes_Decoded) Encode_Refinement_Codes();

    Line(Trim(f.Title));
    if (f.Current_Global_Chi2 > 0.0f) Fmt("(a,g14.4)", "! Current global Chi2 (Bragg contrib.) = ", f.Current_Global_Chi2);
    if (Out.single)
        Line("! Files => DAT-file: " + Trim(CODFIL[1]) + Trim(Data_Extension[0]) + ",  PCR-file: " + Trim(CODFIL[0]));
    Write_Global_Lines();
    Write_Instrument_Blocks();
    Write_Ranges_And_Points();
    Write_Pattern_Parameters();
    // The phase table holds NPHT slots: a larger Nph would read past it.
    for (int j = 1; j <= std::min(f.Nph, NPHT); ++j) {
        Write_Phase_Header(j);
        Write_Phase_Atoms(j);
        Write_Phase_Patterns(j);
    }
    Write_Closing_Blocks();
    rt::flush(unit);
}

void Write_Control_File() {
    Control_File_Error_State = {};
    int unit = Pcr_Unit;
    if (Run_Flags.Pcr == 1) {
        std::string name = rt::unit_file_name(Pcr_Unit);
        // A unit 1 with no file behind it would take the new control file to a file of no
        // name of ours (the refined values lost): the control file itself is named instead.
        if (odx::ftext::is_blank(name)) name = Trim(CODFIL[0]) + ".pcr";
        rt::close(Pcr_Unit);
        // The control file is replaced only by a whole new one (see rt::Replace).
        if (!rt::open_write(Pcr_Unit, Trim(name), rt::Replace::at_close).ok()) {
            Control_File_Error_State = {true, ("Error opening file: " + Trim(name)).substr(0, 150), 100};
            return;
        }
    } else {
        unit = Pcr_New_Unit;
        const std::string name = Trim(CODFIL[0]) + ".new";
        rt::close(unit);
        if (!rt::open_write(unit, name, rt::Replace::at_close).ok()) {
            Control_File_Error_State = {true, ("Error opening file: " + name).substr(0, 150), 100};
            // The reader's error state too, where the editor and the converter look.
            Set_Pcr_Error({"Error opening file: " + name});
            return;
        }
    }
    Write_Control_File_To_Unit(unit);
}

}  // namespace korvane
