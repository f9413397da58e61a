// PANalytical XRDML files: the 2theta range of the first scan and the counts of every
// scan, summed point by point. The tags are found as text on single lines.
#include <string>
#include <vector>

#include "data/data_reading.h"
#include "patterns/pattern_text.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/run_log.h"

namespace korvane {

namespace {

using namespace data;
using odx::Pattern_Data_Fault;

[[noreturn]] void xrdml_stop(std::string_view what) {
    Write_Message(std::string(" Error reading a profile XRDML-DATA file: ") + std::string(what));
    Stop_Data(" Program interrupted");
}

// A whole scan's counts stand on one line.
constexpr std::size_t Xrdml_Line_Length = 256000;

// Text between the opening tag and its closing tag on the line; empty when the line does
// not close it.
std::string tag_text(std::string_view line, std::string_view open) {
    std::string text;
    return odx::pattern_text::tag_text(line, open, text) ? text : std::string();
}

// Refuses a value of the file at the line of its tag.
void check_at(Pattern_Data_Fault fault, long long line) {
    if (fault != Pattern_Data_Fault::none) Refuse_Data("XRDML", fault, static_cast<int>(line));
}

}  // namespace

void Read_XRDML_Pattern(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    constexpr std::string_view counts_tag = "<intensities unit=\"counts\">";
    constexpr std::string_view start_tag = "<startPosition>";
    constexpr std::string_view end_tag = "<endPosition>";
    // The scans of the first measurement, from the file's start (the caller may have
    // read into it).
    rt::rewind(Data_Unit);
    Data_Line_Count = 0;
    std::string line;
    int scans = 0;
    while (Next_Line(line, Xrdml_Line_Length)) {
        if (line.find("</xrdMeasurement>") != std::string::npos) break;
        if (line.find(counts_tag) != std::string::npos) ++scans;
    }
    rt::rewind(Data_Unit);
    Data_Line_Count = 0;
    const auto find_line = [&](std::string_view tag) {
        while (Next_Line(line, Xrdml_Line_Length))
            if (line.find(tag) != std::string::npos) return true;
        return false;
    };
    if (!find_line("<positions axis=\"2Theta\" unit=\"deg\">")) xrdml_stop("end of file while trying to read Wavelength");
    // Read wide, so that a value beyond the reals is named as such. A position that does
    // not read would leave the control file's range on the points without a word.
    double start = 0.0, end = 0.0;
    if (!find_line(start_tag)) xrdml_stop("<startPosition> string not found!");
    if (!rt::read_list_from(tag_text(line, start_tag), start).ok()) xrdml_stop("error reading <startPosition>");
    check_at(odx::Check_Pattern_Value(start), Data_Line_Count);
    const long long start_line = Data_Line_Count;
    if (!find_line(end_tag)) xrdml_stop("<endPosition> string not found!");
    if (!rt::read_list_from(tag_text(line, end_tag), end).ok()) xrdml_stop("error reading <endPosition>");
    check_at(odx::Check_Pattern_Value(end), Data_Line_Count);
    p.Thmin = static_cast<float>(start);
    p.Thmax = static_cast<float>(end);

    // Each scan's counts stand between its tag and the closing tag on one line.
    std::vector<std::string> texts;
    std::vector<int> text_lines;
    for (int s = 0; s < scans; ++s) {
        if (!find_line(counts_tag)) xrdml_stop("<intensities unit=\"counts\"> string not found!");
        texts.emplace_back(Trim(tag_text(line, counts_tag)));
        text_lines.push_back(Data_Line_Count);
    }
    if (texts.empty()) xrdml_stop("<intensities unit=\"counts\"> string not found!");
    const int last_line = Data_Line_Count;
    Data_Line_Count = text_lines[0];
    o.NPTS = Count_Words(texts[0]);
    // The step is the range over NPTS - 1 intervals.
    if (o.NPTS < 2) xrdml_stop("error reading the intensities");
    Check_Point_Limit(o.NPTS);
    // A range that does not run upwards (or is no number) would lay the counts at wrong angles.
    check_at(odx::Check_Pattern_Range(p.Thmin, p.Thmax, o.NPTS), start_line);
    p.Step = (p.Thmax - p.Thmin) / static_cast<float>(o.NPTS - 1);
    std::vector<float> counts(static_cast<std::size_t>(o.NPTS));
    for (int i = 1; i <= o.NPTS; ++i) y_at(i, n) = 0.0f;
    for (std::size_t s = 0; s < texts.size(); ++s) {
        Data_Line_Count = text_lines[s];
        if (!rt::read_list_from(texts[s], counts).ok()) xrdml_stop("error reading the intensities");
        // A count that is no finite number would carry NaN or infinity into the refinement.
        check_at(odx::Check_Pattern_Values(counts), text_lines[s]);
        for (int i = 1; i <= o.NPTS; ++i) y_at(i, n) += counts[static_cast<std::size_t>(i - 1)];
    }
    Data_Line_Count = last_line;
    for (int i = 1; i <= o.NPTS; ++i) {
        var_at(i, n) = y_at(i, n) <= Eps ? 1.0f : y_at(i, n);
        x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
}

}  // namespace korvane
