// A control file read, run for a cycle with nothing refined and written again is the
// same file: values that no cycle moved are written as they were read, byte for byte,
// apart from the lines of the run's own figures (chi2 and Bragg R comments).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class ControlFileRoundTrip : public Fixture {};

// The lines of a control file less the comments that state the run's figures.
std::vector<std::string> without_run_figures(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(text))
        if (line.rfind("! Current global Chi2", 0) != 0 && line.find("==> Current R_Bragg") == std::string::npos)
            kept.push_back(line);
    return kept;
}

TEST_F(ControlFileRoundTrip, NothingRefinedWritesTheFileAsItWasRead) {
    struct Case {
        const char* fixture;  // every code 0
        const char* code;
        const char* data;
    } cases[] = {
        // Hexagonal fluoroapatite: its cell went through the reciprocal metric and back
        // as 9.372001 and 6.885999.
        {"fap_unrefined.pcr", "fap", "FAP.XRA"},
        // Two phases, one magnetic, on an orthorhombic cell.
        {"lamno3_unrefined.pcr", "lamno3", "LaMnO3_50k.gsas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string read = fixture(c.fixture);
        write(std::string(c.code) + ".pcr", read);
        copy(c.data);
        copy("korvane.dim");
        ASSERT_EQ(run({c.code, c.data}), 0) << screen_;
        const std::string written = file(std::string(c.code) + ".pcr");
        EXPECT_EQ(without_run_figures(written), without_run_figures(read));
        // A second run leaves it as it is again.
        ASSERT_EQ(run({c.code, c.data}), 0) << screen_;
        EXPECT_EQ(file(std::string(c.code) + ".pcr"), written);
    }
}

}  // namespace
