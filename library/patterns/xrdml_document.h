#pragma once
// What the pattern readers take from a PANalytical XRDML file, read with an XML parser:
// elements are found by name and attributes by name, whatever their order, their quoting
// or the lines they stand on.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace odx {

struct Xrdml_Text {
    std::string text;   // character data of the element
    long long line = 0; // line of its opening tag
    bool found = false;
    bool closed = false;  // its closing tag was met
    // Where the lines of the file begin in text: (offset, line), in order.
    std::vector<std::pair<std::size_t, long long>> line_starts;
    // The line of the file that holds the character at offset of text.
    long long line_at(std::size_t offset) const;
};

struct Xrdml_Document {
    // The wavelengths: the first complete run of sibling elements kAlpha1, kAlpha2, kBeta
    // and ratioKAlpha2KAlpha1 (kBeta may be absent: beta is then not found).
    Xrdml_Text alpha1, alpha2, beta, ratio;
    bool positions_found = false;  // a <positions axis="2Theta"> element
    // Start and end of the first scan's 2theta positions.
    Xrdml_Text start, end;
    // One per <intensities unit="counts"> element before the first </xrdMeasurement>, in
    // file order.
    std::vector<Xrdml_Text> counts;
    bool counts_closed = false;  // the first </xrdMeasurement> was met
    // An XML error: its text and line (the file is not well formed, or it was cut).
    std::string error;
    long long error_line = 0;
    bool error_at_end = false;  // the text ends inside an element: a cut file, read so far
};

// Parses a whole XRDML text. The document is filled as far as the text is well formed;
// error is set at the first fault.
Xrdml_Document Parse_Xrdml(std::string_view xml);

}  // namespace odx
