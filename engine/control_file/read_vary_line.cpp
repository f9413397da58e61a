// The VARY and FIX lines of a pattern, and the look-up of their words.
#include <string>

#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "state/pattern_records.h"
#include "state/record_access.h"
#include "text/findfmt.h"

namespace korvane {

namespace {

// Comment lines (a "!" in column 1) are passed over; the next record is the directive
// line when it holds the word, otherwise it is left for the next reader.
bool read_directive(std::string_view word, std::string& line, int& counted) {
    std::string rec;
    for (;;) {
        if (!Read_Pcr_Direct(rec)) return false;  // end of the file: no directive
        ++counted;
        if (rec.empty() || rec[0] != '!') break;
    }
    if (rec.find(word) != std::string::npos) {
        line = rec;
        return true;
    }
    // Only the control file steps back: the record was never copied to the debug
    // listing, so stepping the listing back would drop the line echoed before it.
    Step_Back_Pcr();
    --counted;
    return false;
}

bool number_after(const std::string& line, std::string_view word, int& n) {
    const std::size_t at = line.find(word);
    if (at == std::string::npos) return false;
    int v = 0;
    if (!Read_Free(std::string_view(line).substr(at + word.size()), v)) return false;
    n = v;
    return true;
}

}  // namespace

void Read_Vary_Line(int pattern) {
    Pattern_Record& p = pattern_of(pattern);
    int counted = 0;
    if (read_directive("VARY", p.Vary_Line, counted)) p.Vary_Switch = true;
    if (read_directive("FIX", p.Fix_Line, counted)) p.Fix_Switch = true;
    odx::Add_To_Line_Counter(counted);
}

bool Vary_Has(int pattern, std::string_view word) {
    const Pattern_Record& p = pattern_of(pattern);
    return p.Vary_Switch && p.Vary_Line.find(word) != std::string::npos;
}

bool Fix_Has(int pattern, std::string_view word) {
    const Pattern_Record& p = pattern_of(pattern);
    return p.Fix_Switch && p.Fix_Line.find(word) != std::string::npos;
}

bool Vary_Number(int pattern, std::string_view word, int& n) {
    const Pattern_Record& p = pattern_of(pattern);
    return p.Vary_Switch && number_after(p.Vary_Line, word, n);
}

bool Fix_Number(int pattern, std::string_view word, int& n) {
    const Pattern_Record& p = pattern_of(pattern);
    return p.Fix_Switch && number_after(p.Fix_Line, word, n);
}

void Refine_Code(float& code, float threshold) {
    if (code < threshold && code > -threshold) code = 1.0f;
}

float& Global_Value(int pattern, int parameter) {
    return pattern_of(pattern).Global_Parameters[static_cast<std::size_t>(parameter - 1)];
}

float& Global_Code(int pattern, int parameter) {
    return pattern_of(pattern).Global_Codes[static_cast<std::size_t>(parameter - 1)];
}

}  // namespace korvane
