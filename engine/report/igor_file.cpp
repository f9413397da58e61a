/*
 * Writes one pattern as waves followed by the commands that plot them, on a stream that must
 * already be open. A first pass over the points inside the plotted range finds the largest
 * intensity and the largest misfit. Those fix the levels of the tick rows, the excluded-region
 * bars and the difference curve, which are stacked below zero. The waves come before the commands
 * because the commands refer to them by name, and phase and region numbers tie the two parts
 * together.
 */
#include "report/igor_file.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/profile_file.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_stamp.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// One-digit number of a phase (an asterisk from 10 on); regions take two digits from 10.
std::string digit(int i) { return rt::format("(I1)", i); }
// Two digits from 10 on keep the region wave names distinct; the same text must be used in the
// wave header and in the commands that append it.
std::string region_number(int k) { return k <= 9 ? rt::format("(I1)", k) : rt::format("(I2)", k); }

}  // namespace

void Write_Igor_File(int p, int nref, int nphase, int npts) {
    constexpr int u = Profile_File_Unit;
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int job = pr.Job;
    // The absolute value of Job tells whether there are observed data (0 or 1) and its sign
    // whether the abscissa is time of flight.
    const bool observed = std::abs(job) <= 1;
    const bool tof = job < 0;
    nphase = std::clamp(nphase, 0, NPHT);  // nphase past NPHT would read past Phase_Records

    std::string d, t;
    Date_Time_Text(d, t);
    // The date text holds year, month and day run together and is turned into day/month/year. The
    // time keeps four characters from the seconds on, so a fraction digit survives.
    const std::string date = d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
    const std::string time = t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 4);

    // Only points between Thmin and Thmax set the scale. Without observed data dmax keeps its
    // start value, which does no harm because the difference offset is written only for observed
    // patterns.
    float e = 0.0f, dmax = -99999.0f;
    for (int i = 1; i <= npts; ++i) {
        const float x = TXV(i - 1, p - 1);
        if (x < pr.Thmin || x > pr.Thmax) continue;
        if (observed) {
            e = std::max(e, Y(i - 1, p - 1));
            dmax = std::max(dmax, Y(i - 1, p - 1) - YC(i - 1, p - 1));
        }
        e = std::max(e, YC(i - 1, p - 1));
    }
    // Below zero, each phase has a row of height F with a gap G between rows. With e = 30000, two
    // phases and dmax = 500: F = 1000, G = 250, the region bars lie at -2250, the bottom of the
    // last row, and the offset is -3000. The highest point of the difference curve then falls at
    // -2500, one gap below the rows.
    const int F = static_cast<int>(e / 30.0f);
    const int G = F / 4;
    const int tick = -F;
    const int region_level = -(nphase * F + (nphase - 1) * G);
    const int offset = -static_cast<int>(dmax + static_cast<float>(nphase * (F + G)));
    std::string names;
    for (int i = 1; i <= nphase; ++i) {
        // The separator is the two characters backslash and r, which IGOR turns into a line break
        // inside the text box. The joined names are capped at 240 characters to bound the length
        // of that command.
        if (i > 1) names += "\\r";
        // Trailing blanks off first, then the first 30 characters.
        names += std::string(ftext::trim_right(Phase_Records[i - 1].Phase_Name)).substr(0, 30);
    }
    if (names.size() > 240) names.resize(240);
    const std::string x_name = tof ? "TOF" : "TwoTheta";
    const std::string code = ftext::trimmed(CODFIL[0]);
    const float zero = pr.Global_Parameters[0];

    rt::write_record(u, "IGOR");
    if (observed) {
        rt::write_record(u, "WAVES     " + x_name + ",       Iobs,   Icalc,  Diff");
        rt::write_record(u, "BEGIN");
        // All npts points are written, also those outside Thmin to Thmax; for observed data the
        // axis command further down narrows the view.
        for (int i = 1; i <= npts; ++i)
            rt::write(u, "(F12.3,3F12.2)", TXV(i - 1, p - 1), Y(i - 1, p - 1), YC(i - 1, p - 1),
                      Y(i - 1, p - 1) - YC(i - 1, p - 1));
    } else {
        rt::write_record(u, "WAVES     " + x_name + ",       Icalc");
        rt::write_record(u, "BEGIN");
        for (int i = 1; i <= npts; ++i) rt::write(u, "(F12.3,F12.2)", TXV(i - 1, p - 1), YC(i - 1, p - 1));
    }
    rt::write_record(u, "END");
    for (int i = 1; i <= nphase; ++i) {
        rt::write_record(u, "WAVES     Phase" + digit(i) + ", tik" + digit(i));
        rt::write_record(u, "BEGIN");
        // The whole list is scanned once per phase, so reflections may be in any phase order. A
        // phase without reflections still gets its empty waves, because the append commands below
        // name them regardless. Only the zero shift is added to the stored position.
        for (int j = 1; j <= nref; ++j)
            if (Unpack_Reflection_Code(IREFS(j - 1, p - 1)).phase == i)
                rt::write(u, "(F12.3,1X,I10)", REFS(j - 1, 1, p - 1) + zero, tick);
        rt::write_record(u, "END");
    }
    const int nex = std::min(pr.Nex, Max_Excluded_Regions);  // Nex past Max_Excluded_Regions would read past the region limits
    for (int k = 1; k <= nex; ++k) {
        const std::string kk = region_number(k);
        rt::write_record(u, "WAVES Excrg" + kk + ", excl" + kk);
        rt::write_record(u, "BEGIN");
        // Two points span each region, cut to the plotted range so that a region reaching past it
        // does not widen the graph.
        rt::write(u, "(F12.2,1X,I10)", std::max(pr.Thmin, pr.Excluded_Low[k - 1]), region_level);
        rt::write(u, "(F12.2,1X,I10)", std::min(pr.Thmax, pr.Excluded_High[k - 1]), region_level);
        rt::write_record(u, "END");
    }
    rt::write_record(u, "X Silent 1");
    rt::write_record(u, "X DefaultFont Times");
    if (observed) {
        rt::write_record(u, "X Display Iobs, Icalc, Diff vs " + x_name);
        rt::write_record(u, "X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
        rt::write(u, "(A,F8.2,A,F8.2)", "X SetAxis bottom ", pr.Thmin, ", ", pr.Thmax);
        rt::write_record(u, "X Modify lsize(Iobs)=2");
        rt::write(u, "(A,I7,A)", "X Modify offset(Diff)={0,", offset, "}");
    } else {
        rt::write_record(u, "X Display Icalc vs TwoTheta");
    }
    rt::write_record(u, "X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
    rt::write_record(u, "X Modify mirror(left)=2, mirror(bottom)=2");
    rt::write_record(u, "X Modify gfSize=12");
    for (int k = 1; k <= nex; ++k) {
        const std::string kk = region_number(k);
        rt::write_record(u, "X Append excl" + kk + " vs Excrg" + kk);
        rt::write_record(u, "X Modify mode(excl" + kk + ")=7, hbFill(excl" + kk + ")=4");
        rt::write_record(u, "X Modify rgb(excl" + kk + ")=(6421,62320,64794)");
    }
    for (int i = 1; i <= nphase; ++i) {
        rt::write_record(u, "X Append tik" + digit(i) + " vs Phase" + digit(i));
        rt::write_record(u, "X Modify mode(tik" + digit(i) + ")=1");
    }
    // Every tick wave holds the same value -F, so the rows are separated by offsets. Phase 1 needs
    // none; with F = 1000 and G = 250, phase 3 moves down by 2500.
    for (int i = 2; i <= nphase; ++i)
        rt::write(u, "(A,I6,A)", "X Modify offset(tik" + digit(i) + ")={0,", (i - 1) * (-F - G), "}");
    const std::string q = "\"";
    std::string box = "X TextBox /F=2/S=3/A=RT " + q;
    // The caption depends on the kind of run: a fit shows its Chi2, while a plain calculation and
    // one with Dum set, labelled as randomized, show none. The Z codes switch the font size for
    // the date and back for the names.
    if (observed)
        box += "Files: " + code + "\\rDate of fit: \\Z09 " + date + "/ " + time + "\\Z12\\r" + names + "\\rChi2 = " +
               rt::format("(F7.2)", Pattern_Chi2[p - 1]) + q;
    else if (Run_Flags.Dum == 0)
        box += "File:" + code + "   \\rPattern calculation: \\Z09 " + date + "/ " + time + "\\Z12\\r" + names + q;
    else
        box += "File:" + code + "\\rPattern calculation: \\Z09 " + date + "/ " + time +
               "\\Z12\\rRandomized with Poisson noise\\r" + names + q;
    rt::write_record(u, box);
    rt::write_record(u, "X Label left " + q + "\\Z14Intensity" + q);
    rt::write_record(u, "X Label bottom " + q + (tof ? "\\Z14 TOF(in micro-seconds)" : "\\Z142-Theta (in degrees)") + q);
    rt::write_record(u, "X TileWindows/O=1/C");
    rt::write_record(u, "X ShowInfo");
    std::string title = Run_Flags.Title;
    // A leading COMM is dropped from the title, and a title with nothing after it becomes empty.
    if (title.compare(0, 4, "COMM") == 0) title = title.size() > 4 ? title.substr(4) : std::string();
    rt::write_record(u, "X | Title of data set: " + ftext::trimmed(title));
    rt::write_record(u, "X | Date of run: " + date + " / " + time);
    rt::write_record(u, "X Beep");
    rt::write_record(u, "X Beep");
    rt::close(u);
}

}  // namespace korvane
