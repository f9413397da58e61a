#include "zentrel/analysis/pik_file.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "patterns/pattern_data_checks.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unit_lines.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {
namespace {

bool separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Whether the last line read lost the end of a word at its 150th character.
bool word_cut = false;

// The next line whose first non-blank character is not "!", left-adjusted and cut to
// 150 characters.
bool read_pik_line(int unit, std::string& line) {
    std::string record;
    while (rt::read_record(unit, record).ok()) {
        if (!record.empty() && record.back() == '\r') record.pop_back();  // back() of an empty record is undefined
        word_cut = record.size() > 150 && !separator(record[149]) && !separator(record[150]);
        if (record.size() > 150) record.resize(150);
        line = odx::ftext::adjustl(record);
        if (line.empty() || line[0] != '!') return true;  // line[0] of an empty line is out of bounds
    }
    return false;
}

// Free-format numbers of a line: as many as the items need, the rest ignored.
template <class... A>
bool numbers(const std::string& line, A&... a) {
    // A number wider than the 150 columns read, cut at their end, is no number of the file.
    if (word_cut) {
        std::size_t words = 0;
        for (std::size_t i = 0; i < line.size(); ++i)
            if (!separator(line[i]) && (i == 0 || separator(line[i - 1]))) ++words;
        if (words <= sizeof...(A)) return false;
    }
    std::string t = line;
    // A label after the numbers ends the list: cut at the first word that is no number.
    return rt::read_list_from(t, a...).ok();
}

// The reals among the numbers of a line are values: finite and not absurdly large. Taken
// as read, a value that is no number or infinite (or whose square overflows) makes every
// sum of the least squares no number: the fit ends on a chi-square of NaN and writes NaN
// back into the fitted peak file, so such a file is refused at its line.
template <class... A>
bool values(const A&... a) {
    const auto good = [](const auto& v) {
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(v)>>)
            return odx::Check_Pattern_Value(v) == odx::Pattern_Data_Fault::none;
        else
            return true;
    };
    return (good(a) && ...);
}

// One end of the fitted range as the name of the constant-wavelength file gives it: the
// whole part of x times f, in four digits.
bool name_field(float x, float f, int& field) {
    const double v = static_cast<double>(x) * static_cast<double>(f);
    // a NaN or infinite value would make the cast to int undefined, and a negative one or one
    // of five digits would give no four-digit field of the file name
    if (!std::isfinite(v) || !(v > -1.0) || !(v < 10000.0)) return false;
    field = static_cast<int>(v);
    return true;
}

}  // namespace

void Read_Pik_Line(int unit, std::string& line, bool& ok) { ok = read_pik_line(unit, line); }

bool Cw_Pik_Name_Fields(float x_init, float x_fin, float last_background_x, int& first, int& last) {
    const float f = last_background_x > 180.0f ? 1.0f : 10.0f;
    return name_field(x_init, f, first) && name_field(x_fin, f, last);
}

void Read_Pik_File(std::string_view file_name, bool& error) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    const std::string name = std::string(odx::ftext::strip_right(file_name, " \r"));
    const int unit = odx::Find_Free_Unit();
    Pik_Error_Line = 0;
    auto fail = [&](const std::string& text) {
        Pik_Error_Line = rt::line_number(unit);
        Show_Zentrel_Error(text);
        rt::close(unit);
        error = true;
    };
    // A damaged value (not a number, infinite, too large, a range that cannot be fitted)
    // is refused, naming the file and its line: fitted, it would give a fit of no number
    // (see values above).
    auto fault = [&](odx::Pattern_Data_Fault f, long long at, std::string_view what = {}) {
        Pik_Error_Line = at;
        Show_Zentrel_Error(odx::Pattern_Fault_Message(odx::ftext::adjustl(name), at, f, "Error in the PIK file:") +
                           std::string(what));
        rt::close(unit);
        error = true;
    };
    auto bad_values = [&]() { fault(odx::Pattern_Data_Fault::value, rt::line_number(unit)); };
    if (!rt::open_read(unit, name).ok()) {
        Show_Zentrel_Error("ERROR opening the file: " + odx::ftext::adjustl(name));
        error = true;
        return;
    }
    std::string line;
    if (!read_pik_line(unit, line)) return fail("  => Error in pik input file at reading TITLE !");
    s.title = line.substr(0, std::min<std::size_t>(line.size(), 150));
    // The header follows the title directly, comment or not.
    std::string header;
    if (!rt::read_record(unit, header).ok()) header.clear();
    Pik_File_Is_Cw = header.find("Ang_init") != std::string::npos;
    const bool cw = Pik_File_Is_Cw;

    int constr = 0;
    if (!read_pik_line(unit, line) ||
        !numbers(line, s.x_init, s.x_fin, s.Nbac, s.Npeak, s.Ncyc, s.Inst, s.Jobt, s.Cont, s.Weight, s.Corr, constr,
                 s.Percent))
        return fail(" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");
    if (!values(s.x_init, s.x_fin, s.Percent)) return bad_values();
    const long long control_line = rt::line_number(unit);
    if (s.Corr <= 0) s.Corr = 50;
    if (constr != 0) s.Constr = true;
    Fit_Conditions.ncyc = s.Ncyc;
    Fit_Conditions.weight = s.Weight;
    Fit_Conditions.corrmax = s.Corr;
    Fit_Conditions.constr = s.Constr;
    Fit_Conditions.percent = s.Percent;

    bool ok = read_pik_line(unit, line);
    if (ok) ok = cw ? numbers(line, s.lambda1, s.lambda2) : numbers(line, s.d_to_tof);
    if (!ok) return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
    if (cw ? !values(s.lambda1, s.lambda2) : !values(s.d_to_tof)) return bad_values();
    // The counts stand on the control line. A count beyond its table would read the
    // background points or peaks past the end of Picked_Background or Fit_Peaks; a negative
    // one would be taken as the table's count and index it before its first entry.
    if (s.Nbac > Max_Fit_Background || s.Nbac < 0) {
        fail(" => Error: too many background parameters ! ");
        Pik_Error_Line = control_line;
        return;
    }
    if (s.Npeak > Max_Fit_Peaks || s.Npeak < 0) {  // a count outside the table would write past Fit_Peaks
        fail(" => Error at reading peak parameter: " + line);
        Pik_Error_Line = control_line;
        return;
    }

    auto value_flag = [&](float& v, int& f, const char* text) {
        const bool got = read_pik_line(unit, line) && numbers(line, v, f);
        if (!got) fail(text + line);
        if (got && !values(v)) bad_values();
        return got && values(v);
    };
    if (cw) {
        if (!value_flag(s.ka2_ratio, s.ka2_flag, " => Error at reading Ka2/Ka1 ratio: ")) return;
        if (!value_flag(s.asym_sl, s.asym_sl_flag, " => Error at reading asymmetry parameter: ")) return;
        if (!value_flag(s.asym_dl, s.asym_dl_flag, " => Error at reading asymmetry parameter: ")) return;
    }
    for (int k = 0; k < 6; ++k)
        if (!value_flag(s.global_values[k], s.global_flags[k], " => Error at reading global parameter: ")) return;
    Picked_Background.count = s.Nbac;
    long long first_background_line = 0;
    for (int j = 0; j < s.Nbac; ++j) {
        const bool got = read_pik_line(unit, line) &&
                         numbers(line, Picked_Background.x[j], Picked_Background.y[j], s.background_flags[j]);
        if (!got) return fail(" => Error at reading background parameter: " + line);
        if (!values(Picked_Background.x[j], Picked_Background.y[j])) return bad_values();
        if (j == 0) first_background_line = rt::line_number(unit);
    }
    // The range fitted: the background points span it when there are any. Its end must lie
    // beyond its start (a range of no length holds no point to fit, and the set-up divides
    // by its length) and, in the constant-wavelength kind, it names the fitted file: a range
    // that gives no four-digit name could not be written back, and the fit would be lost.
    {
        const bool points = s.Nbac > 0;
        const float from = points ? Picked_Background.x[0] : s.x_init;
        const float to = points ? Picked_Background.x[s.Nbac - 1] : s.x_fin;
        const float from_tof = std::min(s.x_init, from), to_tof = std::max(s.x_fin, to);
        const long long end_line = points ? rt::line_number(unit) : control_line;
        if (cw ? !(to > from) : !(to_tof > from_tof)) return fault(odx::Pattern_Data_Fault::range, end_line);
        int a = 0, b = 0;
        if (cw && !Cw_Pik_Name_Fields(from, to, points ? to : 0.0f, a, b))
            return fault(odx::Pattern_Data_Fault::none, Cw_Pik_Name_Fields(from, from, points ? to : 0.0f, a, b)
                                                           ? end_line
                                                           : (points ? first_background_line : control_line),
                         Cw_Range_Text);
    }
    if (s.Nbac > 0) {  // no background points: Picked_Background.x[0] and x[Nbac - 1] would be read outside the list
        s.x_init = std::min(s.x_init, Picked_Background.x[0]);
        s.x_fin = std::max(s.x_fin, Picked_Background.x[s.Nbac - 1]);
        // The ends of the background line: a table of two points is rebuilt from them.
        s.y_init = Picked_Background.y[0];
        s.y_fin = Picked_Background.y[s.Nbac - 1];
    }
    for (int i = 0; i < s.Npeak; ++i) {
        Fit_Peak_Record& p = Fit_Peaks[i];
        bool got = read_pik_line(unit, line);
        if (got && cw)
            got = numbers(line, p.position, p.intensity, p.width_shift, p.eta_shift, p.flags[0], p.flags[1],
                          p.flags[2], p.flags[3]);
        else if (got)
            got = numbers(line, p.position, p.intensity, p.width_shift, p.alpha_shift, p.beta_shift, p.eta_shift,
                          p.flags[0], p.flags[1], p.flags[2], p.flags[3], p.flags[4], p.flags[5]);
        if (!got) return fail(" => Error at reading peak parameter: " + line);
        if (!values(p.position, p.intensity, p.width_shift, p.alpha_shift, p.beta_shift, p.eta_shift))
            return bad_values();
        p.use = 1;
    }
    rt::close(unit);
    // The file's peaks become the picked peaks, each with the level of the file's
    // background line under it (earlier picks would otherwise stand for them).
    Picked_Peaks.count = s.Npeak;
    const auto& bx = Picked_Background.x;
    const auto& by = Picked_Background.y;
    for (int i = 0; i < s.Npeak; ++i) {
        const float x = Fit_Peaks[i].position;
        float level = s.Nbac <= 0 ? 0.0f : x <= bx[0] ? by[0] : by[s.Nbac - 1];  // no background points: bx[0] and by[Nbac - 1] would be read outside the list
        for (int j = 0; j + 1 < s.Nbac; ++j)
            if (x >= bx[j] && x <= bx[j + 1]) {
                level = bx[j + 1] > bx[j] ? by[j] + (x - bx[j]) / (bx[j + 1] - bx[j]) * (by[j + 1] - by[j]) : by[j];
                break;
            }
        Picked_Peaks.records[i] = {x, Fit_Peaks[i].intensity, level};
    }
    s.pik_loaded = true;
}

namespace {

// The fitted peaks' blocks of the parameter vector: first parameter of block k (0-based).
int count_used_peaks() {
    int n = 0;
    for (int i = 0; i < Peak_Fit_Setup.Npeak; ++i)
        if (Fit_Peaks[i].use > 0) ++n;
    return n;
}

}  // namespace

std::string Write_Cw_Pik_File(float chi2, std::string_view file_name, std::string_view title) {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    const odx::LSQ_State_Type& P = Fit_State;
    const std::string base = Base_Name_Of(file_name);
    int first = 0, last = 0;
    Pik_Write_Error.clear();
    if (!Cw_Pik_Name_Fields(s.x_init, s.x_fin, s.Nbac > 0 ? Picked_Background.x[s.Nbac - 1] : 0.0f, first, last)) {
        Pik_Write_Error = Cw_Range_Text;
        return {};
    }
    const std::string name = rt::format("(A,2(I4.4,A))", base + "-", first, "-", last, ".pik");
    const int u = odx::Find_Free_Unit();
    if (const rt::IoResult r = rt::open_write(u, name, rt::Replace::at_close); !r.ok()) {
        Pik_Write_Error = r.message;
        return {};
    }
    const int npa = count_used_peaks();
    rt::write(u, "(A)", odx::ftext::trimmed(title));
    rt::write(u, "(A)", "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent");
    rt::write(u, "(2F10.4,13I6)", s.x_init, s.x_fin, s.Nbac, npa, s.Ncyc, 0, 0, 0, s.Weight, s.Corr, s.Constr ? 1 : 0,
              int(s.Percent + (s.Percent >= 0 ? 0.5f : -0.5f)));
    rt::write(u, "(2F12.6,A)", s.lambda1, s.lambda2, "  <=  Lambda1 & Lambda2");
    rt::write(u, "(A)", "!  Global Profile Parameters:");
    static const char* labels[9] = {" <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ",
                                    " <= Asymmetry-2(D_L)     &    '  ", " <= Parameter  U         &    '  ",
                                    " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
                                    " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ",
                                    " <= Parameter  X         &    '  "};
    for (int k = 0; k < 9; ++k) rt::write(u, "(F14.6,4X,I2,5X,A)", P.value[k], int(P.refine_code[k]), labels[k]);
    rt::write(u, "(A)", "!  Background Parameters:");
    rt::write(u, "(A)", "!     2Theta        Background   Flag ");
    for (int j = 0; j < s.Nbac; ++j)
        rt::write(u, "(2F14.4,I6)", Picked_Background.x[j], P.value[9 + j], int(P.refine_code[9 + j]));
    rt::write(u, "(A)", "!  Reflection Parameters:");
    rt::write(u, "(A)", "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
    for (int k = 0; k < npa; ++k) {
        const int j = 9 + s.Nbac + 4 * k;
        rt::write(u, "(F14.6,F14.3,2F14.6,4I3)", P.value[j], P.value[j + 1], P.value[j + 2], P.value[j + 3],
                  int(P.refine_code[j]), int(P.refine_code[j + 1]), int(P.refine_code[j + 2]),
                  int(P.refine_code[j + 3]));
    }
    rt::write(u, "(A,F14.6)", "!  Chi2 = ", chi2);
    rt::close(u);
    return name;
}

std::string Write_Tof_Pik_File(float chi2, std::string_view file_name, std::string_view title) {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    const odx::LSQ_State_Type& P = Fit_State;
    const std::string base = Base_Name_Of(file_name);
    std::string name = base + ".pik";
    for (int n = 1; rt::file_exists(name); ++n) {
        if (n > 99) {
            Pik_Write_Error = "every name up to " + name + " is taken";
            return {};
        }
        name = rt::format("(A,I2.2,A)", base + "_", n, ".pik");
    }
    const int u = odx::Find_Free_Unit();
    Pik_Write_Error.clear();
    if (const rt::IoResult r = rt::open_write(u, name, rt::Replace::at_close); !r.ok()) {
        Pik_Write_Error = r.message;
        return {};
    }
    const int npa = count_used_peaks();
    rt::write(u, "(A)", odx::ftext::trimmed(title));
    rt::write(u, "(A)",
              "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ");
    rt::write(u, "(2F15.4,10I6)", s.x_init, s.x_fin, s.Nbac, npa, s.Ncyc, 0, 0, 0, s.Weight, s.Corr,
              s.Constr ? 1 : 0, int(s.Percent + (s.Percent >= 0 ? 0.5f : -0.5f)));
    rt::write(u, "(F14.6,A)", s.d_to_tof, "  <=  d to T.O.F. coefficient");
    rt::write(u, "(A)", "!  Global Profile Parameters:");
    static const char* labels[6] = {" <= Global-Alpha &  Flag ", " <= Global-Beta  &       ",
                                    " <= Sig-2        &       ", " <= Sig-1        &       ",
                                    " <= Sig-0        &       ", " <= Eta          &       "};
    for (int k = 0; k < 6; ++k) rt::write(u, "(F14.4,4X,I2,5X,A)", P.value[k], int(P.refine_code[k]), labels[k]);
    rt::write(u, "(A)", "!  Background Parameters:");
    rt::write(u, "(A)", "!       TOF        Background   Flag ");
    for (int j = 0; j < s.Nbac; ++j)
        rt::write(u, "(2F14.4,I6)", Picked_Background.x[j], P.value[6 + j], int(P.refine_code[6 + j]));
    rt::write(u, "(A)", "!  Reflection Parameters:");
    rt::write(u, "(A)",
              "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags");
    for (int k = 0; k < npa; ++k) {
        const int j = 6 + s.Nbac + 6 * k;
        rt::write(u, "(6F14.4,2X,6I2)", P.value[j], P.value[j + 1], P.value[j + 2], P.value[j + 3], P.value[j + 4],
                  P.value[j + 5], int(P.refine_code[j]), int(P.refine_code[j + 1]), int(P.refine_code[j + 2]),
                  int(P.refine_code[j + 3]), int(P.refine_code[j + 4]), int(P.refine_code[j + 5]));
    }
    rt::write(u, "(A,G14.6)", "!  Chi2 = ", chi2);
    rt::close(u);
    return name;
}

}  // namespace zentrel
