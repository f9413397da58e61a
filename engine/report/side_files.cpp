/*
 * Writes the files that accompany a run's main listing (background or difference pattern,
 * simulated counts and a time-of-flight resolution table) and reads raw counts back with their
 * counting times. The pattern writers take a 1-based pattern number and open and close their own
 * file. The resolution table is built over several calls that share TOF_Table: open it, then for
 * each bank write the header, the rows and the end, and finally close it. The bank calls do
 * nothing while no table is open or when the pattern is not flagged.
 */
#include "report/side_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "data/observed_data.h"
#include "files/run_files.h"
#include "math/random_integer_deviates.h"
#include "math/vector_utilities.h"
#include "report/final_state.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Rounds to the nearest integer, with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(float v) { return static_cast<int>(std::lround(v)); }

// Open_Run_File leaves its outcome in Engine_Error_Flag, so the flag is tested straight after the
// call.
void open_or_stop(int kind, int p) {
    Open_Run_File(kind, p, 0);
    if (Engine_Error_Flag) Stop_Warning(ftext::fit(Engine_Error_Text, 132), 1);
}

// The title field as the header carries it: all its characters, or those after "COMM".
std::string title_for_files() {
    const std::string& t = Run_Flags.Title;
    if (t.compare(0, 4, "COMM") == 0) return ftext::pad(t.substr(4), Title_Length - 4);
    return ftext::pad(t, Title_Length);
}

}  // namespace

// Ppl selects the content: 2 the background, 3 the difference pattern, 4 the difference with the
// background left in, as XYDATA. Other values write no file.
void Write_Background_File(int p) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int ppl = pr.Ppl;
    if (ppl < 2 || ppl > 4) return;
    open_or_stop(-12, p);
    const int u = Bac_File_Unit;
    const int n = Pattern_Points(p);
    // Subtracted from every abscissa written, so the file is on a zero-corrected scale: a point at
    // 20.05 with x0 = 0.05 is written as 20.00.
    const float x0 = pr.Global_Parameters[0] + Resolution_Records[p - 1].Zero_i;
    const Background_Pattern bp = Pattern_Background(p);
    const bool constant = Observed_Patterns[p - 1].Constant_Step != 0;
    const std::string data_code = ftext::trimmed(CODFIL[p]);
    const std::string control_code = ftext::trimmed(CODFIL[0]);
    auto x = [&](int i) { return TXV(i - 1, p - 1) - x0; };
    // With Y = 150, background 40 and YC = 100, Ppl 2 gives 40 and Ppl 3 gives 150 - 40 - 100 =
    // 10. The XYDATA form does not use this and writes 150 - 100 = 50.
    auto value = [&](int i) {
        const float b = Background_At_Point(bp, i);
        return ppl == 2 ? b : Y(i - 1, p - 1) - b - YC(i - 1, p - 1);
    };
    if (ppl == 4) {
        rt::write_record(u, "XYDATA");
        rt::write(u, "(A,A)", "Zero-corrected difference pattern + background of:", control_code);
        rt::write(u, "(A,F14.6)", "INTER   1.0  1.0  0", pr.Step);
        rt::write(u, "(A,F12.4)", "TEMP  ", Observed_Patterns[p - 1].Tsample);
        rt::write_record(u, "2Theta/TOF/E(KeV)     Intensity         Sigma");
        rt::write_record(u, std::string(45, '-'));
        for (int i = 1; i <= n; ++i)
            rt::write(u, "(F17.4,2F14.2)", x(i), Y(i - 1, p - 1) - YC(i - 1, p - 1),
                      std::sqrt(VAR(i - 1, p - 1)));
    } else if (constant) {
        // With a constant step the abscissae follow from start, step and end, so only the values
        // are stored, as integers, ten to a record.
        rt::write(u, "(3F16.6,A,A)", pr.Thmin - x0, pr.Step, pr.Thmax - x0,
                  ppl == 2 ? "  Background of: " : "  Difference of: ", ppl == 2 ? data_code : control_code);
        std::vector<int> v(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) v[static_cast<std::size_t>(i - 1)] = nearest(value(i));
        if (n > 0) rt::write(u, "(10I8)", v);
    } else {
        rt::write(u, "(A,A)", ppl == 2 ? "!  Background of: " : "!  Difference pattern for : ",
                  ppl == 2 ? data_code : control_code);
        // Without a constant step each point needs its own abscissa, and the values keep their
        // decimals.
        for (int i = 1; i <= n; ++i) rt::write(u, "(2F14.4)", x(i), value(i));
    }
    rt::close(u);
}

// Replaces each intensity of the pattern by a Poisson deviate drawn with that intensity as its
// mean. The change is made in Y itself, so whatever uses Y afterwards works on the simulated
// counts.
void Write_Simulated_Pattern(int p) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    open_or_stop(14, p);
    // Seeding here, for each pattern, makes the counts repeatable for a given seed and independent
    // of how many deviates were drawn before.
    Set_Random_Seed(Run_Random_Seed);
    const int n = Pattern_Points(p);
    std::vector<int> counts(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        int c = 0;
        odx::Poisson_Deviate(Y(i - 1, p - 1), c);
        Y(i - 1, p - 1) = static_cast<float>(c);
        counts[static_cast<std::size_t>(i - 1)] = nearest(Y(i - 1, p - 1));
    }
    rt::write(Sim_File_Unit, "(3F16.6,2X,A)", pr.Thmin, pr.Step, pr.Thmax, title_for_files());
    if (n > 0) rt::write(Sim_File_Unit, "(8I10)", counts);
    rt::close(Sim_File_Unit);
}

void Open_TOF_Table() {
    bool any = false;
    for (int p = 1; p <= Max_Patterns; ++p) {
        const Pattern_Record& pr = Pattern_Records.Peek(p - 1);
        // Flags are only set here, not cleared, so one that is already set also causes the table
        // to be opened.
        if (p <= Run_Flags.NPATT && pr.Uni == 1 && pr.Res == 0) TOF_Table.Flag[p - 1] = true;
        any = any || TOF_Table.Flag[p - 1];
    }
    if (!any) return;
    int u = -1;
    odx::Find_Free_Unit(u);
    // A table that cannot be created ends the run.
    const rt::IoResult opened = u < 1 ? rt::IoResult{rt::iostat_unit_error, "no free unit"}
                                      : rt::open_write(u, "TOF_irf_file.irf", rt::Replace::at_close);
    if (!opened.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: TOF_irf_file.irf (", opened.message, ")"}), 1);
        return;
    }
    // Stored only after the file has opened, since the other table calls take a unit of 1 or more
    // to mean an open table.
    TOF_Table.Unit = u;
    rt::write_record(u, "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
    rt::write_record(u, "! To be used with function NPROF=9 in Korvane (Res=5)");
}

void TOF_Table_Bank_Header(int p) {
    if (TOF_Table.Unit < 1 || !TOF_Table.Flag[p - 1]) return;
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int u = TOF_Table.Unit;
    rt::write(u, "(A,I2)", "! ----------------------------------------------------  Bank", p);
    rt::write_record(u, "!  Type of profile function: back-to-back expon * pseudo-Voigt");
    rt::write_record(u, "NPROF   9");
    rt::write_record(u, "!       Tof-min(us)       step      Tof-max(us)");
    rt::write(u, "(A,3F14.5)", "TOFRG", pr.Thmin, pr.Step, pr.Thmax);
    rt::write_record(u, "!             Zero        Dtt1              Dtt2");
    rt::write(u, "(A,3F14.5)", "ZD2TOF", pr.Global_Parameters[0], pr.Global_Parameters[1], pr.Global_Parameters[2]);
    rt::write_record(u, "!     TOF-TWOTH of the bank");
    rt::write(u, "(A,F12.3)", "TWOTH", pr.Bank_Angle);
    rt::write(u, "(A,I2)",
              "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #", p);
    rt::write_record(u, "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
    // Each bank starts its own row count and its own d-spacing comparison.
    TOF_Table.Rows = 0;
    TOF_Table.Last_D = 0.0f;
}

void TOF_Table_Row(int p, float d, float sigma2, float gamma, float alpha, float beta, float shift) {
    if (TOF_Table.Unit < 1 || !TOF_Table.Flag[p - 1]) return;
    // Rows must come in order of rising d, more than 0.001 above the last one written. After
    // 1.0000, a row at 1.0005 is dropped and one at 1.0020 is kept. The negated test also drops a
    // d that is not a number.
    if (!(d - TOF_Table.Last_D > 0.001f)) return;
    rt::write(TOF_Table.Unit, "(F12.5,5F14.5)", d, sigma2, gamma, alpha, beta, shift);
    ++TOF_Table.Rows;
    TOF_Table.Last_D = d;
}

// Gives the shift column of a row. For profile 10 it is the peak position less Dtt1 * d: 7510 with
// Dtt1 = 7500 and d = 1 gives 10. Other profiles start from 0. The row counts from 0, the pattern
// and phase from 1.
float TOF_Table_Shift(int p, int ph, int row, int npr, float position, float d) {
    float shift = npr == 10 ? position - Pattern_Records[p - 1].Global_Parameters[1] * d : 0.0f;
    // A row or a code outside the special-reflection tables or the phase's slots would
    // be read past the end of those tables.
    const bool in_lists = SPEC_REF.allocated && ICOD.allocated && row >= 0 && row < SPEC_REF.n1 && row < ICOD.n1 &&
                          p <= SPEC_REF.n2 && p <= ICOD.n2;
    if (in_lists && (SPEC_REF(row, p - 1) & 1) != 0) {
        const int c = ICOD(row, p - 1);  // first of D-HG^2, D-HL, Shift, Del_U/sig1, Del_Y/gam2
        // The code c is the 1-based slot of the first of five parameters, so Value[c + 1] is the
        // third, the shift: c = 10 reads index 11, which is slot 12. All five slots have to exist
        // for it to be used.
        if (c >= 1 && c + 4 <= N_Phase_Slots) shift += Phase_Pattern_Parameters[ph - 1][p - 1].Value[c + 1];
    }
    return shift;
}

// The number of rows is known only now, which is why it follows the list and the text asks for it
// to be moved.
void TOF_Table_Bank_End(int p) {
    if (TOF_Table.Unit < 1 || !TOF_Table.Flag[p - 1]) return;
    rt::write(TOF_Table.Unit, "(A,I6,A)", "NPOINTS", TOF_Table.Rows,
              "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
    rt::write_record(TOF_Table.Unit, "END");
}

void Close_TOF_Table() {
    if (TOF_Table.Unit >= 1) rt::close(TOF_Table.Unit);
    // Turns later table calls, including a second close, into calls that do nothing.
    TOF_Table.Unit = -1;
}

// Replaces Y by the counts of the raw file and VAR by the counting times, then scales YC to match.
// VAR then no longer holds the values whose square root Write_Background_File prints as Sigma.
// False means that the opening, the leading records or the range failed, with the arrays
// untouched.
bool Reread_Counting_Time_Data(int p) {
    constexpr int u = 4;
    const std::string name = ftext::trimmed(CODFIL[p]) + ".dat";
    // The raw counts are part of the run's data: the run stops when they cannot be read.
    if (const rt::IoResult r = rt::open_read(u, name); !r.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
        return false;
    }
    std::string rec;
    // The range stands in the fifth record; the four before it are passed over.
    for (int k = 0; k < 4; ++k)
        if (!rt::read_record(u, rec).ok()) {
            rt::close(u);
            return false;
        }
    float first = 0.0f, step = 0.0f, last = 0.0f;
    // A step of 0 gives no point count ((last - first) / 0).
    if (!rt::read_list(u, first, step, last).ok() || step == 0.0f) {
        rt::close(u);
        return false;
    }
    // Y and VAR hold NPTS points: further pairs would be stored past their end.
    const int n = std::min(odx::Point_Of_Abscissa(last, first, step, Pattern_Points(p)), Pattern_Points(p));
    int got = 0;
    // Each record holds up to five pairs of time and count. Reading stops at n points, so spare
    // pairs in the last record are ignored, and a failed read ends the loop without failing the
    // call.
    while (got < n && rt::read_record(u, rec).ok()) {
        std::array<float, 10> v{};
        if (!rt::read_from(rec, "(5(F6.0,F10.0))", v).ok()) break;
        for (int k = 0; k < 5 && got < n; ++k, ++got) {
            VAR(got, p - 1) = v[static_cast<std::size_t>(2 * k)];
            Y(got, p - 1) = v[static_cast<std::size_t>(2 * k + 1)];
        }
    }
    rt::close(u);
    // YC is multiplied by each point's time over the mean time. With times 2 and 6 the mean is 4,
    // so a YC of 100 becomes 50 at the first point and 150 at the second.
    if (n >= 1) {
        double m = 0.0;
        for (int i = 0; i < n; ++i) m += VAR(i, p - 1);
        m /= n;
        // A mean of 0 would turn every YC into 0/0 or an infinity in the profile files.
        if (m != 0.0)
            for (int i = 0; i < n; ++i) YC(i, p - 1) = static_cast<float>(YC(i, p - 1) * VAR(i, p - 1) / m);
    }
    return true;
}

}  // namespace korvane
