// PANalytical XRDML files: the 2theta range of the first scan and the counts of every
// scan, summed point by point.
#include <string>
#include <vector>

#include "data/data_reading.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/run_log.h"

namespace korvane {

namespace {

using namespace data;

constexpr std::size_t Xml_Line_Length = 256000;
constexpr std::string_view Counts_Tag = "<intensities unit=\"counts\">";

[[noreturn]] void xrdml_stop(std::string_view what) {
    Write_Message(std::string(" Error reading a profile XRDML-DATA file: ") + std::string(what));
    Stop_Reading(" Program interrupted");
}

// The text between a tag and its closing tag on one line.
std::string_view between(std::string_view line, std::string_view open, std::string_view close) {
    const std::size_t a = line.find(open);
    if (a == std::string_view::npos) return {};
    const std::size_t from = a + open.size();
    const std::size_t b = line.find(close, from);
    return line.substr(from, b == std::string_view::npos ? 0 : b - from);
}

bool find_line(std::string& line, std::string_view key) {
    while (Next_Line(line, Xml_Line_Length))
        if (line.find(key) != std::string::npos) return true;
    return false;
}

}  // namespace

void Read_XRDML_Pattern(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    std::string line;
    int scans = 0;
    while (Next_Line(line, Xml_Line_Length) && line.find("</xrdMeasurement>") == std::string::npos)
        if (line.find(Counts_Tag) != std::string::npos) ++scans;
    rt::rewind(Data_Unit);
    Data_Line_Count = 0;

    if (!find_line(line, "<positions axis=\"2Theta\" unit=\"deg\">"))
        xrdml_stop("end of file while trying to read Wavelength");
    if (!find_line(line, "<startPosition>")) xrdml_stop("<startPosition> string not found!");
    rt::read_list_from(between(line, "<startPosition>", "</startPosition>"), p.Thmin);
    if (!find_line(line, "<endPosition>")) xrdml_stop("<endPosition> string not found!");
    rt::read_list_from(between(line, "<endPosition>", "</endPosition>"), p.Thmax);

    std::vector<std::string> texts;
    while (static_cast<int>(texts.size()) < scans && find_line(line, Counts_Tag))
        texts.emplace_back(Trim(between(line, Counts_Tag, "</intensities>")));
    if (scans == 0 || static_cast<int>(texts.size()) < scans)
        xrdml_stop("<intensities unit=\"counts\"> string not found!");

    if (Trim(texts[0]).empty()) xrdml_stop("error reading the intensities");
    o.NPTS = Count_Words(texts[0]);
    if (o.NPTS < 2) xrdml_stop("error reading the intensities");
    Check_Point_Limit(o.NPTS);
    p.Step = (p.Thmax - p.Thmin) / static_cast<float>(o.NPTS - 1);
    std::vector<float> counts(static_cast<std::size_t>(o.NPTS));
    for (int i = 1; i <= o.NPTS; ++i) y_at(i, n) = 0.0f;
    for (const std::string& t : texts) {
        if (!rt::read_list_from(t, counts).ok()) xrdml_stop("error reading the intensities");
        for (int i = 1; i <= o.NPTS; ++i) y_at(i, n) += counts[static_cast<std::size_t>(i - 1)];
    }
    for (int i = 1; i <= o.NPTS; ++i) {
        var_at(i, n) = y_at(i, n) <= Eps ? 1.0f : y_at(i, n);
        x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
}

}  // namespace korvane
