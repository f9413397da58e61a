/*
 * Turns one pattern into a Grace project by writing text records, in order, to a single output
 * unit. It first derives what the layout depends on: the shifted difference curve, the lowest
 * ordinate, the number formats and the tick steps. Only then does it open the file and write page,
 * graph, axis and set settings, followed by the numbers. The data blocks refer to sets by number,
 * so the order of the four set styles must match the order of the four targets. Small local
 * helpers emit the repeated setting lines, and the output unit is closed at the end.
 */
#include "report/grace_file.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "report/final_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int u_ = Grace_File_Unit;
// Each call writes one complete record, so s must hold a whole line of the project.
void put(const std::string& s) { rt::write_record(u_, s); }

// Rounds halves away from zero, so 9.5 becomes 10; the tick-step loops below depend on this when
// they compare with 10.
long nint(float v) { return std::lround(v); }

// Writes the settings block of one axis, a being the axis name in the project. The flag y only
// selects how some numbers are spelled, such as 0.010 against 0.010000; the values are the same
// for both axes. The label goes between quotes unescaped, so it must not hold a quote itself. The
// major step is an integer because its field is I8.
void axis(const std::string& a, bool y, const std::string& label, int major) {
    const std::string p = "@    " + a + "  ";
    put(p + "on");
    put(p + "type zero false");
    put(p + (y ? "offset 0.0 , 0.0" : "offset 0.000000 , 0.000000"));
    put(p + "bar on");
    put(p + "bar color 1");
    put(p + "bar linestyle 1");
    put(p + "bar linewidth 1.0");
    put(p + "label \"" + label + "\"");
    put(p + "label layout para");
    put(p + "label place auto");
    put(p + (y ? "label char size 1.000000" : "label char size 1.0"));
    put(p + "label font 0");
    put(p + "label color 1");
    put(p + "label place normal");
    put(p + "tick on");
    rt::write(u_, "(A,I8)", p + "tick major", major);
    put(p + "tick minor ticks 1");
    put(p + "tick default 6");
    put(p + "tick place rounded true");
    put(p + "tick in");
    put(p + (y ? "tick major size 1.00" : "tick major size 1.000000"));
    put(p + "tick major color 1");
    put(p + "tick major linewidth 1.0");
    put(p + "tick major linestyle 1");
    put(p + "tick major grid off");
    put(p + "tick minor color 1");
    put(p + "tick minor linewidth 1.0");
    put(p + "tick minor linestyle 1");
    put(p + "tick minor grid off");
    put(p + (y ? "tick minor size 0.500000" : "tick minor size 0.500"));
    put(p + "ticklabel on");
    put(p + "ticklabel format general");
    put(p + "ticklabel prec 5");
    put(p + "ticklabel formula \"\"");
    put(p + "ticklabel append \"\"");
    put(p + "ticklabel prepend \"\"");
    put(p + "ticklabel angle 0");
    put(p + "ticklabel skip 0");
    put(p + "ticklabel stagger 0");
    put(p + "ticklabel place normal");
    put(p + "ticklabel offset auto");
    put(p + (y ? "ticklabel offset 0.000000 , 0.010" : "ticklabel offset 0.000000 , 0.010000"));
    put(p + "ticklabel start type auto");
    put(p + "ticklabel start 0.000000");
    put(p + "ticklabel stop type auto");
    put(p + "ticklabel stop 0.000000");
    put(p + (y ? "ticklabel char size 1.000" : "ticklabel char size 1.000000"));
    put(p + "ticklabel font 0");
    put(p + "ticklabel color 1");
    put(p + "tick place both");
    put(p + "tick spec type none");
}

// The values of a set that differ between the four curves, kept as text because even equal numbers
// are spelled differently, such as 1.000 and 1.0000. The callers fill it by position, so moving a
// member silently swaps settings.
struct Set_Style {
    const char *symbol, *size, *color, *chr, *line_type, *line_color, *bar_color, *bar_size, *comment, *legend;
};

// Writes the settings of set s. The symbol colour serves for outline and fill alike, while line
// and error bars have colours of their own. Colour numbers index the colour map written earlier in
// the file, so 2 is red and 4 is blue.
void set_settings(int s, const Set_Style& st) {
    const std::string p = "@    s" + std::to_string(s) + " ";
    put(p + "hidden false");
    put(p + "type xy");
    put(p + "symbol " + st.symbol);
    put(p + "symbol size " + st.size);
    put(p + "symbol color " + st.color);
    put(p + "symbol pattern 1");
    put(p + "symbol fill color " + st.color);
    put(p + "symbol fill pattern 0");
    put(p + "symbol linewidth 1.0");
    put(p + "symbol linestyle 1");
    put(p + "symbol char " + st.chr);
    put(p + "symbol char font 0");
    put(p + "symbol skip 0");
    put(p + "line type " + st.line_type);
    put(p + "line linestyle 1");
    put(p + "line linewidth 1.0");
    put(p + "line color " + st.line_color);
    put(p + "line pattern 1");
    put(p + "baseline type 0");
    put(p + "baseline off");
    put(p + "dropline off");
    put(p + "fill type 0");
    put(p + "fill rule 0");
    put(p + "fill color 1");
    put(p + "fill pattern 1");
    put(p + "avalue off");
    put(p + "avalue type 2");
    put(p + "avalue char size 1.00");
    put(p + "avalue font 0");
    put(p + "avalue color 1");
    put(p + "avalue rot 0");
    put(p + "avalue format general");
    put(p + "avalue prec 3");
    put(p + "avalue prepend \"\"");
    put(p + "avalue append \"\"");
    put(p + "avalue offset 0.00 , 0.00");
    put(p + "errorbar on");
    put(p + "errorbar place both");
    put(p + "errorbar color " + st.bar_color);
    put(p + "errorbar pattern 1");
    put(p + "errorbar size " + st.bar_size);
    put(p + "errorbar linewidth 1.0");
    put(p + "errorbar linestyle 1");
    put(p + "errorbar riser linewidth 1.0");
    put(p + "errorbar riser linestyle 1");
    put(p + "errorbar riser clip off");
    put(p + "errorbar riser clip length 0.10");
    put(p + "comment \"" + st.comment + "\"");
    put(p + "legend  \"" + st.legend + "\"");
}

}  // namespace

// Patterns and points are 1-based here and the arrays 0-based, hence the n - 1 and i - 1
// throughout. The caller supplies u, which sets the top of the graph, the shift of the difference
// curve and the spacing of the tick rows.
void Write_Grace_Project(int n, int nref, float u, int npts) {
    const Pattern_Record& pr = Pattern_Records[n - 1];
    std::string dd, tt;
    Date_Time_Text(dd, tt);
    // Height of one row of reflection ticks, a sixteenth of the largest intensity. It is cut to an
    // integer because the ticks are written in an I10 field.
    const int b = static_cast<int>(u / 16.0f);
    std::vector<float> d(static_cast<std::size_t>(std::max(npts, 0)));
    float ymin = std::numeric_limits<float>::max();
    // The difference curve is drawn a quarter of u below zero to keep it clear of the pattern:
    // with u = 16000, a point with Y = 900 and YC = 1000 lands at -4100. Excluded points take the
    // bare level -u/4, so d keeps one entry per point and a misfit inside an excluded region
    // cannot lower ymin.
    for (int i = 1; i <= npts; ++i) {
        const float x = TXV(i - 1, n - 1);
        d[static_cast<std::size_t>(i - 1)] =
            In_Excluded_Region(n, x) ? -u / 4.0f : Y(i - 1, n - 1) - YC(i - 1, n - 1) - u / 4.0f;
        ymin = std::min(ymin, d[static_cast<std::size_t>(i - 1)]);
    }
    // Picks the decimals of the ordinates and a first step for the intensity axis. Decimals drop
    // as u grows so that values still fit the 12-character field: u = 5000 gives three decimals
    // and a step of 1000.
    int dec;
    float f;
    if (u < 1000.0f) {
        dec = 4;
        f = 100.0f;
    } else if (u < 10000.0f) {
        dec = 3;
        f = 1000.0f;
    } else if (u < 100000.0f) {
        dec = 2;
        f = 10000.0f;
    } else if (u < 1000000.0f) {
        dec = 1;
        f = 100000.0f;
    } else {
        dec = 0;
        f = 1000000.0f;
    }
    // Times of flight run to large values and get three decimals; angles and energies get five.
    // With u = 5000, an angular pattern uses (F12.5,F12.3) for its curves and (F12.5,I10) for its
    // reflection ticks.
    const std::string xfield = pr.Uni == 1 ? "F12.3" : "F12.5";
    const std::string ifmt = "(" + xfield + ",F12." + std::to_string(dec) + ")";
    const std::string tfmt = "(" + xfield + ",I10)";
    // An empty pattern takes 0 for both ends, since there is no first or last point to read.
    const float xfirst = npts > 0 ? TXV(0, n - 1) : 0.0f, xlast = npts > 0 ? TXV(npts - 1, n - 1) : 0.0f;
    // The horizontal step stays 10 except for time of flight, where 500 is doubled until fewer
    // than ten steps span the range. A range of 18000 gives 36, 18 and then 9 steps, so g ends at
    // 2000. The loop after it treats the intensity step the same way: u = 9000 with ymin = -2800
    // gives 11.8 steps of 1000, so f becomes 2000.
    float g = 10.0f;
    if (pr.Uni == 1) {
        g = 500.0f;
        while (nint((xlast - xfirst) / g) >= 10) g *= 2.0f;
    }
    while (nint((u - ymin) / f) >= 10) f *= 2.0f;

    // The pattern number joins the name only in runs of several patterns; without it each pattern
    // would be written under the same name.
    std::string name = ftext::trimmed(CODFIL[0]);
    if (Run_Flags.NPATT > 1) name += "_" + std::to_string(n);
    name += ".agr";
    // The open is not trapped: a file that cannot be created ends the run, naming the file.
    if (const rt::IoResult r = rt::open_write(u_, name, rt::Replace::at_close); !r.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
        return;
    }
    put("# Grace project file");
    put("#");
    put("@version 50110");
    put("@page size 792, 612");
    put("@page scroll 5%");
    put("@page inout 5%");
    put("@link page off");
    const char* fonts[] = {"Times-Roman",   "Times-Italic",          "Times-Bold",  "Times-BoldItalic",
                           "Helvetica",     "Helvetica-Oblique",     "Helvetica-Bold", "Helvetica-BoldOblique",
                           "Courier",       "Courier-Oblique",       "Courier-Bold",   "Courier-BoldOblique",
                           "Symbol",        "ZapfDingbats"};
    // The index in each map line is the number that later settings use: font 0 in the axis, title
    // and legend lines is the first name in this table. Reordering either table changes the look
    // of the whole graph.
    for (int k = 0; k < 14; ++k)
        put("@map font " + std::to_string(k) + " to \"" + fonts[k] + "\", \"" + fonts[k] + "\"");
    const char* colors[] = {"(255, 255, 255), \"white\"",  "(0, 0, 0), \"black\"",      "(255, 0, 0), \"red\"",
                            "(0, 255, 0), \"green\"",      "(0, 0, 255), \"blue\"",     "(255, 255, 0), \"yellow\"",
                            "(188, 143, 143), \"brown\"",  "(220, 220, 220), \"grey\"", "(148, 0, 211), \"violet\"",
                            "(0, 255, 255), \"cyan\"",     "(255, 0, 255), \"magenta\"", "(255, 165, 0), \"orange\"",
                            "(114, 33, 188), \"indigo\"",  "(103, 7, 72), \"maroon\"",  "(64, 224, 208), \"turquoise\"",
                            "(0, 139, 0), \"green4\""};
    for (int k = 0; k < 16; ++k) put("@map color " + std::to_string(k) + " to " + colors[k]);
    for (const char* s : {"@reference date 0", "@date wrap off", "@date wrap year 1950", "@default linewidth 1.0",
                          "@default linestyle 1", "@default color 1", "@default pattern 1", "@default font 0",
                          "@default char size 1.00", "@default symbol size 1.00", "@default sformat \"%.8g\"",
                          "@background color 0", "@page background fill on", "@timestamp off", "@timestamp 0.03, 0.03",
                          "@timestamp color 1", "@timestamp rot 0", "@timestamp font 0", "@timestamp char size 1.0"})
        put(s);
    put("@timestamp def  \"" + ftext::trimmed(Run_Date_Time) + "\" ");
    for (int r = 0; r < 5; ++r) {
        const std::string rn = "r" + std::to_string(r);
        put("@" + rn + " off");
        put("@link " + rn + " to g0");
        put("@" + rn + " type above");
        put("@" + rn + " linestyle 1");
        put("@" + rn + " linewidth 1.0");
        put("@" + rn + " color 1");
        put("@" + rn + " line 0, 0, 0, 0");
    }
    for (const char* s : {"@g0 on", "@g0 hidden false", "@g0 type XY", "@g0 stacked false", "@g0 bar hgap 0.000000",
                          "@g0 fixedpoint off", "@g0 fixedpoint type 0", "@g0 fixedpoint xy 0.000000, 0.000000",
                          "@g0 fixedpoint format general general", "@g0 fixedpoint prec 6, 6", "@with g0"})
        put(s);
    // The window spans the first to the last point, excluded ones included, and runs from the
    // lowest shifted difference up to u.
    rt::write(u_, "(A,F14.5)", "@    world xmin ", xfirst);
    rt::write(u_, "(A,F14.5)", "@    world xmax ", xlast);
    rt::write(u_, "(A,F14.2)", "@    world ymin ", ymin);
    rt::write(u_, "(A,F14.2)", "@    world ymax ", u);
    for (const char* s : {"@    stack world 0, 0, 0, 0", "@    znorm 1", "@    view xmin 0.1500", "@    view xmax 1.1500",
                          "@    view ymin 0.1500", "@    view ymax 0.8500"})
        put(s);
    std::string title = Run_Flags.Title;
    // A title beginning with COMM loses those four characters and is then fitted to 146; one that
    // is nothing but COMM becomes empty.
    if (title.compare(0, 4, "COMM") == 0) title = title.size() > 4 ? ftext::fit(title.substr(4), 146) : std::string();
    put("@    title \" " + ftext::trimmed(title) + " \" ");
    for (const char* s : {"@    title font 0", "@    title size 1.50000", "@    title color 1", "@    subtitle \"\"",
                          "@    subtitle font 0", "@    subtitle size 1.00", "@    subtitle color 1",
                          "@    xaxes scale Normal", "@    yaxes scale Normal", "@    xaxes invert off",
                          "@    yaxes invert off"})
        put(s);
    // The casts to int lose nothing, since g and f are whole numbers that have only been doubled.
    axis("xaxis", false,
         pr.Uni == 0 ? "2Theta (degrees)" : pr.Uni == 1 ? "T.O.F.(micro-seconds)" : "Energy(KeV)",
         static_cast<int>(g));
    axis("yaxis", true, "Intensity (a. u.)", static_cast<int>(f));
    put("@    altxaxis  off");
    put("@    altyaxis  off");
    for (const char* s :
         {"@    legend on", "@    legend loctype view", "@    legend 0.85, 0.8", "@    legend box color 1",
          "@    legend box pattern 1", "@    legend box linewidth 1.0", "@    legend box linestyle 1",
          "@    legend box fill color 0", "@    legend box fill pattern 1", "@    legend font 0",
          "@    legend char size 1.000000", "@    legend color 1", "@    legend length 4", "@    legend vgap 1",
          "@    legend hgap 1", "@    legend invert false", "@    frame type 0", "@    frame linestyle 1",
          "@    frame linewidth 1.0", "@    frame color 1", "@    frame pattern 1", "@    frame background color 0",
          "@    frame background pattern 0"})
        put(s);
    // Observed points are drawn as symbols without a line, the calculated and difference curves as
    // lines without symbols, and the reflections as character symbols. Sets 0 to 3 are filled by
    // the targets G0.S0 to G0.S3 below.
    set_settings(0, {"1", "0.250000", "1", "65", "0", "1", "1", "1.000", "Cols 1:2", "Yobs"});
    set_settings(1, {"0", "1.0000", "2", "65", "1", "2", "2", "1.000", "Cols 1:3", "Ycalc"});
    set_settings(2, {"0", "1.0", "4", "65", "1", "4", "4", "1.0000", "Cols 1:4", "Yobs-Ycalc"});
    set_settings(3, {"11", "1.000000", "15", "124", "0", "4", "15", "1.000", "Cols 1:2", "Bragg Pos."});

    // Excluded points are left out of all three curves, so each set can hold fewer than npts rows.
    // The difference values come from d and already carry the downward shift.
    for (int s = 0; s < 3; ++s) {
        put("@target G0.S" + std::to_string(s));
        put("@type xy");
        for (int i = 1; i <= npts; ++i) {
            const float x = TXV(i - 1, n - 1);
            if (In_Excluded_Region(n, x)) continue;
            const float v = s == 0 ? Y(i - 1, n - 1) : s == 1 ? YC(i - 1, n - 1) : d[static_cast<std::size_t>(i - 1)];
            rt::write(u_, ifmt, x, v);
        }
    }
    put("@target G0.S3");
    put("@type xy");
    const auto& gp = pr.Global_Parameters;
    for (int j = 1; j <= nref; ++j) {
        // r2 is the stored position of the reflection and r4 its d spacing; the branches below
        // move r2 to where the peak appears on the measured scale.
        const float r2 = REFS(j - 1, 1, n - 1), r4 = REFS(j - 1, 3, n - 1);
        float x;
        if (pr.Uni == 1) {
            // Outside profile 10, the time of flight gets a term in d squared and two zero
            // offsets; for profile 10 the stored position is used unchanged.
            x = pr.Npr == 10 ? r2 : r2 + gp[2] * r4 * r4 + gp[0] + Resolution_Records[n - 1].Zero_i;
        } else if (pr.Uni == 2) {
            x = r2 + gp[2] / (r4 * r4);
        } else {
            // Half the stored angle, converted from degrees to radians for the cosine and sine.
            // The second parameter multiplies cos(2 theta) when Job_Ilo is set and cos(theta)
            // otherwise. At r2 = 60 without Job_Ilo, parameters 0.02, 0.1 and 0 give 60 + 0.1 *
            // 0.866 + 0.02 = 60.1066.
            const float th = 0.5f * r2 / 57.2958f;
            const float c = pr.Job_Ilo ? std::cos(2.0f * th) : std::cos(th);
            x = r2 + gp[1] * c + gp[2] * std::sin(2.0f * th) + gp[0];
        }
        // The test uses the corrected position, so a reflection near the edge of a region is
        // judged by where its tick would be drawn.
        if (In_Excluded_Region(n, x)) continue;
        const int ph = Unpack_Reflection_Code(IREFS(j - 1, n - 1)).phase;
        // Phase 1 sits at 0 and each further phase one row lower: with u = 16000 the row height is
        // 1000, so phase 3 is drawn at -2000.
        rt::write(u_, tfmt, x, b - ph * b);
    }
    rt::close(u_);
}

}  // namespace korvane
