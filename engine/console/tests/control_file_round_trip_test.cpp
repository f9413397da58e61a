// A control file read, run for a cycle with nothing refined and written again is the
// same file, apart from the lines of the run's own figures (chi2 and Bragg R comments)
// and the cell lines: the direct cell is derived from the reciprocal metric at every
// cycle, so its values come back within the single-precision round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class ControlFileRoundTrip : public Fixture {};

bool is_cell_line(const std::vector<std::string>& lines, std::size_t i) {
    return i > 0 && lines[i - 1].find("#Cell Info") != std::string::npos;
}

// The lines of a control file less the comments that state the run's figures.
std::vector<std::string> without_run_figures(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(text))
        if (line.rfind("! Current global Chi2", 0) != 0 && line.find("==> Current R_Bragg") == std::string::npos)
            kept.push_back(line);
    return kept;
}

// Every line equal, the cell lines equal within 2 units of the sixth decimal.
void expect_same_file(const std::string& written, const std::string& read) {
    const std::vector<std::string> w = without_run_figures(written), r = without_run_figures(read);
    ASSERT_EQ(w.size(), r.size());
    int cells = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (!is_cell_line(r, i)) {
            EXPECT_EQ(w[i], r[i]) << i;
            continue;
        }
        ++cells;
        const std::vector<double> a = numbers_of(w[i]), b = numbers_of(r[i]);
        ASSERT_EQ(a.size(), 6u) << w[i];
        ASSERT_EQ(b.size(), 6u) << r[i];
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a[k], b[k], 2.5e-6) << w[i];
    }
    EXPECT_GT(cells, 0);
}

TEST_F(ControlFileRoundTrip, NothingRefinedWritesTheFileAsItWasRead) {
    struct Case {
        const char* fixture;  // every code 0
        const char* code;
        const char* data;
    } cases[] = {
        // Hexagonal fluoroapatite.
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
        expect_same_file(written, read);
        // A second run writes it again the same way.
        ASSERT_EQ(run({c.code, c.data}), 0) << screen_;
        expect_same_file(file(std::string(c.code) + ".pcr"), written);
    }
}

}  // namespace
