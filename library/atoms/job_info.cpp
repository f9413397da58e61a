/*
 * Turns the keyword lines of a job into counts, names and per-pattern ranges. A first pass sorts
 * the line numbers by keyword, the arrays are then sized from those counts, and a second pass
 * fills them by reading the noted lines again. Each known pattern kind supplies limits in its own
 * scale, which are converted to sin(theta)/lambda, Q and d through the small helpers. Without
 * pattern lines one default pattern is filled in.
 */
#include "atoms/job_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr double four_pi = 4.0 * 3.14159265358979323846;

// Columns from..to (1-based) of a line, trailing blanks dropped.
std::string columns(const std::string& line, std::size_t from, std::size_t to) {
    // A line that ends before the first wanted column gives an empty string; without this test
    // substr could throw on a short line such as a bare TITLE.
    if (line.size() < from) return {};
    return ftext::fit(std::string_view(line).substr(from - 1), to - from + 1);
}

float q_of(float s) { return static_cast<float>(four_pi * static_cast<double>(s)); }

// Converts both ways between d and s = sin(theta)/lambda, since d = 1/(2s) and s = 1/(2d). The
// larger value of one scale therefore gives the smaller of the other, and callers swap the limits.
float half_over(float x) { return 0.5f / x; }

}  // namespace

void Reset_Job_Info(Job_Info_Type& job) { job = Job_Info_Type{}; }

// With t = 2000, dtt1 = 1000 and dtt2 = 0 the discriminant root is 1000, the denominator 2000 and
// d = 2.
float TOF_To_D(float t, float dtt1, float dtt2) {
    const double a = dtt2;
    const double b = dtt1;
    // a negative discriminant would give a NaN d-spacing
    const double disc = std::max(0.0, b * b + 4.0 * a * static_cast<double>(t));
    const double den = b + std::sqrt(disc);
    if (den == 0.0) return 0.0f;  // a zero denominator would return an infinite d-spacing
    // 2t / (b + sqrt(b^2 + 4at)) is the positive root, also for a = 0.
    return static_cast<float>(2.0 * static_cast<double>(t) / den);
}

void Read_CFL_Job_Info(std::span<const std::string> lines, int l1, int l2, Job_Info_Type& job) {
    Reset_Job_Info(job);
    Reset_FindFMT(l1);
    job.Title = " General Job: Ordanex";
    job.Num_Patterns = 1;

    std::vector<int> phase_lines, command_lines, pattern_lines;
    // The upper end is cut to the lines present and the loop starts at 1 or later, so out-of-range
    // limits cannot index outside the span.
    const int last = std::min<int>(l2, static_cast<int>(lines.size()));
    for (int i = std::max(l1, 1); i <= last; ++i) {
        const std::string line = ftext::fit(ftext::skip_blanks(lines[static_cast<std::size_t>(i - 1)]), 120);
        const std::string up = Upper_Case(line);
        if (up.rfind("TITLE", 0) == 0) {
            job.Title = columns(up, 7, 120);
        } else if (up.rfind("NPATT", 0) == 0) {
            int np = 1;
            if (!rt::read_list_from(columns(up, 7, 120), np).ok()) np = 1;
            job.Num_Patterns = np;
        } else if (up.rfind("PHASE_", 0) == 0) {
            phase_lines.push_back(i);
        } else if (up.rfind("CMDL", 0) == 0) {
            command_lines.push_back(i);
        } else if (up.rfind("PATT_", 0) == 0) {
            pattern_lines.push_back(i);
        }
    }
    job.Num_Phases = phase_lines.empty() ? 1 : static_cast<int>(phase_lines.size());
    const int npatt = pattern_lines.empty() ? 1 : static_cast<int>(pattern_lines.size());
    // The number of PATT_ lines overrides the NPATT value: NPATT 3 with two PATT_ lines gives 2,
    // and with none gives 1. The second pass relies on this, as it indexes the arrays by pattern
    // line.
    if (job.Num_Patterns != npatt) job.Num_Patterns = npatt;
    job.Num_Commands = static_cast<int>(command_lines.size());

    const std::size_t np = static_cast<std::size_t>(job.Num_Patterns);
    job.Pattern_Type.assign(np, std::string());
    job.Phase_Name.assign(static_cast<std::size_t>(job.Num_Phases), std::string());
    // Zero pairs stay in the scales that a pattern's kind does not fill.
    for (auto* r : {&job.Range_Stl, &job.Range_Q, &job.Range_D, &job.Range_2Theta, &job.Range_Energy, &job.Range_TOF,
                    &job.Lambda})
        r->assign(np, Real_Pair{0.0f, 0.0f});
    job.Lambda_Ratio.assign(np, 0.0f);
    job.Dtt1.assign(np, 0.0f);
    job.Dtt2.assign(np, 0.0f);
    if (job.Num_Commands > 0) job.Command_Line.assign(static_cast<std::size_t>(job.Num_Commands), std::string());

    if (pattern_lines.empty()) {
        job.Pattern_Type[0] = "XRAY_2THE";
        job.Lambda[0] = {1.5405f, 1.5405f};
        job.Lambda_Ratio[0] = 0.0f;
        job.Range_2Theta[0] = {0.0f, 120.0f};
        // Half of 120 degrees is 60, so smax = 0.8660/1.5405 = 0.562, Q ends near 7.06 and d
        // starts near 0.889. The d range has no upper limit because s starts at 0.
        const float smax = Sin_Deg_sp(60.0f) / 1.5405f;
        job.Range_Stl[0] = {0.0f, smax};
        job.Range_Q[0] = {0.0f, q_of(smax)};
        job.Range_D[0] = {half_over(smax), std::numeric_limits<float>::infinity()};
    } else {
        for (std::size_t p = 0; p < pattern_lines.size(); ++p) {
            const std::string up =
                Upper_Case(ftext::fit(ftext::skip_blanks(lines[static_cast<std::size_t>(pattern_lines[p] - 1)]), 120));
            std::string text = columns(up, 8, 120);
            std::string fmt;
            FindFMT(0, text, "9fffff", fmt);
            // Returning here leaves this pattern and later ones at their zeros, and phase names
            // and command lines blank, though the counts are already set.
            if (FindFMT_Status != 0) return;
            std::string word;
            float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f, f4 = 0.0f, f5 = 0.0f;
            // A line the built format cannot read gives no values: stored as zeros it would
            // pass for a pattern read (an empty kind and zero ranges).
            if (!rt::read_from(text, fmt, word, f1, f2, f3, f4, f5).ok()) return;
            // Stored before the kind is compared, so a kind matched by no branch keeps its name
            // and has zero ranges.
            job.Pattern_Type[p] = ftext::fit(word, 16);
            std::string kind = word.substr(0, std::min<std::size_t>(9, word.size()));
            // Padding to nine characters lets the eight-letter NEUT_TOF match its literal, which
            // ends in a blank.
            kind.resize(9, ' ');
            if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA") {
                const float lambda1 = f1 <= 1.0e-6f ? 1.5405f : f1;
                float lambda2 = lambda1;
                float ratio = 0.0f;
                // The ratio f3 counts only when a second wavelength is given; otherwise both
                // wavelengths are equal and the ratio is 0.
                if (f2 > 1.0e-6f) {
                    lambda2 = f2;
                    ratio = f3;
                }
                const float ttmax = f4 >= f5 ? 120.0f : f5;
                job.Lambda[p] = {lambda1, lambda2};
                job.Lambda_Ratio[p] = ratio;
                job.Range_2Theta[p] = {f4, ttmax};
                // The lower limit uses the first wavelength and the upper limit the second. A
                // start angle of 0 gives smin = 0 and so an infinite largest d.
                const float smin = Sin_Deg_sp(f4 / 2.0f) / lambda1;
                const float smax = Sin_Deg_sp(ttmax / 2.0f) / lambda2;
                job.Range_Stl[p] = {smin, smax};
                job.Range_Q[p] = {q_of(smin), q_of(smax)};
                job.Range_D[p] = {half_over(smax), half_over(smin)};
            } else if (kind == "NEUT_TOF ") {
                const float dtt1 = f1 <= 1.0e-6f ? 1000.0f : f1;
                const float dtt2 = f2;
                // A maximum not above the minimum is replaced: f3 = 1000 with f4 = 0 gives a range
                // of 1000 to 2000.
                const float tmax = f3 >= f4 ? 2.0f * std::abs(f3) : f4;
                job.Dtt1[p] = dtt1;
                job.Dtt2[p] = dtt2;
                job.Range_TOF[p] = {f3, tmax};
                const float dmin = TOF_To_D(f3, dtt1, dtt2);
                const float dmax = TOF_To_D(tmax, dtt1, dtt2);
                job.Range_D[p] = {dmin, dmax};
                job.Range_Stl[p] = {half_over(dmax), half_over(dmin)};
                job.Range_Q[p] = {q_of(job.Range_Stl[p][0]), q_of(job.Range_Stl[p][1])};
            } else if (kind == "XRAY_ENER") {
                const float c = f1 <= 1.0e-6f ? 12.4f : f1;
                job.Dtt1[p] = c;
                job.Dtt2[p] = 0.0f;
                job.Range_Energy[p] = {f3, f4};
                // The replacement limits serve only the derived ranges; Range_Energy keeps the
                // values as read. With c = 12.4 and both limits 0, d runs from 12.4/2 = 6.2 to
                // 12.4/0.01 = 1240.
                const float emin = f3 <= 1.0e-5f ? 0.01f : f3;
                const float emax = f4 <= 1.0e-5f ? 2.0f : f4;
                job.Range_D[p] = {c / emax, c / emin};
                job.Range_Stl[p] = {half_over(job.Range_D[p][1]), half_over(job.Range_D[p][0])};
                job.Range_Q[p] = {q_of(job.Range_Stl[p][0]), q_of(job.Range_Stl[p][1])};
            }
        }
    }

    if (phase_lines.empty()) {
        job.Phase_Name[0] = ftext::fit(job.Title, 128);
    } else {
        for (std::size_t k = 0; k < phase_lines.size(); ++k) {
            // Read again from the original line rather than the upper-case copy, so the name keeps
            // its letter case.
            const std::string line = ftext::fit(ftext::skip_blanks(lines[static_cast<std::size_t>(phase_lines[k] - 1)]), 120);
            job.Phase_Name[k] = columns(line, 8, 120);
        }
    }
    for (std::size_t k = 0; k < command_lines.size(); ++k) {
        const std::string line = ftext::fit(ftext::skip_blanks(lines[static_cast<std::size_t>(command_lines[k] - 1)]), 120);
        job.Command_Line[k] = columns(line, 8, 120);
    }
}

}  // namespace odx
