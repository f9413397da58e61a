// PANalytical XRDML files: the 2theta range of the first scan and the counts of every
// scan, summed point by point. The file is read as XML: elements and attributes are
// found by name, in whatever order and layout the file writes them.
#include <string>
#include <vector>

#include "data/data_reading.h"
#include "patterns/xrdml_document.h"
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

// Refuses a value of the file at the line of its element.
void check_at(Pattern_Data_Fault fault, long long line) {
    if (fault != Pattern_Data_Fault::none) Refuse_Data("XRDML", fault, static_cast<int>(line));
}

}  // namespace

void Read_XRDML_Pattern(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    // The whole file from its start (the caller may have read into it).
    rt::rewind(Data_Unit);
    Data_Line_Count = 0;
    std::string xml, line;
    while (Next_Line(line, std::string::npos)) {
        xml += line;
        xml += '\n';
    }
    const odx::Xrdml_Document doc = odx::Parse_Xrdml(xml);
    const int last_line = Data_Line_Count;
    // A fault of the XML itself; a file that merely ends early is read as far as it goes
    // (what it lacks is named below, and counts without their closing tag are not read).
    if (!doc.error.empty() && !doc.error_at_end) {
        Data_Line_Count = static_cast<int>(doc.error_line > 0 ? doc.error_line : last_line);
        Stop_Reading(" => Error in the XRDML file: " + doc.error + "!");
    }
    Data_Line_Count = last_line;
    if (!doc.positions_found) xrdml_stop("end of file while trying to read Wavelength");
    if (!doc.start.found) xrdml_stop("<startPosition> string not found!");
    if (!doc.end.found) xrdml_stop("<endPosition> string not found!");
    if (doc.counts.empty()) xrdml_stop("<intensities unit=\"counts\"> string not found!");
    // Read wide, so that a value beyond the reals is named as such. A position that does
    // not read would leave the control file's range on the points without a word.
    double start = 0.0, end = 0.0;
    Data_Line_Count = static_cast<int>(doc.start.line);
    if (!rt::read_list_from(doc.start.text, start).ok()) xrdml_stop("error reading <startPosition>");
    check_at(odx::Check_Pattern_Value(start), doc.start.line);
    Data_Line_Count = static_cast<int>(doc.end.line);
    if (!rt::read_list_from(doc.end.text, end).ok()) xrdml_stop("error reading <endPosition>");
    check_at(odx::Check_Pattern_Value(end), doc.end.line);
    p.Thmin = static_cast<float>(start);
    p.Thmax = static_cast<float>(end);

    const std::string first = std::string(Trim(doc.counts[0].text));
    Data_Line_Count = static_cast<int>(doc.counts[0].line);
    if (first.empty() || !doc.counts[0].closed) xrdml_stop("error reading the intensities");
    o.NPTS = Count_Words(first);
    // The step is the range over NPTS - 1 intervals.
    if (o.NPTS < 2) xrdml_stop("error reading the intensities");
    Check_Point_Limit(o.NPTS);
    check_at(odx::Check_Pattern_Range(p.Thmin, p.Thmax, o.NPTS), doc.start.line);
    p.Step = (p.Thmax - p.Thmin) / static_cast<float>(o.NPTS - 1);
    std::vector<float> counts(static_cast<std::size_t>(o.NPTS));
    for (int i = 1; i <= o.NPTS; ++i) y_at(i, n) = 0.0f;
    for (const odx::Xrdml_Text& t : doc.counts) {
        Data_Line_Count = static_cast<int>(t.line);
        // Every scan holds the first one's points.
        if (!t.closed || Count_Words(Trim(t.text)) < o.NPTS || !rt::read_list_from(Trim(t.text), counts).ok())
            xrdml_stop("error reading the intensities");
        check_at(odx::Check_Pattern_Values(counts), t.line);
        for (int i = 1; i <= o.NPTS; ++i) y_at(i, n) += counts[static_cast<std::size_t>(i - 1)];
    }
    Data_Line_Count = last_line;
    for (int i = 1; i <= o.NPTS; ++i) {
        var_at(i, n) = y_at(i, n) <= Eps ? 1.0f : y_at(i, n);
        x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
}

}  // namespace korvane
