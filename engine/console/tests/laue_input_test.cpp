// Bad incident-spectrum input and bad raw Laue lines given to the built korvcon
// program: each run ends with its message or goes on without the bad values, never with
// a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <string>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

const char* const good_data =
    "Nickel, spots of one crystal\n"
    " 2 0 0  -1.0 1.0 0 2.0 0 0.0 2.0 0 0\n"
    " 1 0 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n"
    " 1 1 0  12.0 0.5 0 2.828427 0 0.0 2.0 0 0\n";

class LaueInputTest : public Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        pcr_ = fixture("nickel_laue.pcr");
    }
    // The control file with the histogram lines replaced by text.
    std::string with_spectrum(const std::string& model, const std::string& lines) const {
        std::string s = pcr_;
        const std::string points =
            "!    Wavelength         Flux             Code\n"
            "        0.80000         1.00000          0.00\n"
            "        2.00000         1.50000          0.00\n"
            "        4.00000         0.50000          0.00\n";
        s.replace(s.find(points), points.size(), lines);
        const std::string head = "         1         3         0         0";
        s.replace(s.find(head), head.size(), "         1" + model + "         0         0");
        return s;
    }
    int run() { return Fixture::run({"nickel"}); }
    std::string pcr_;
};

TEST_F(LaueInputTest, BadSpectrumInputEndsWithoutACrash) {
    struct Case {
        const char* name;
        const char* model;     // Inc_Spect in 10 columns
        const char* lines;     // in place of the histogram lines of the control file
        const char* spectrum;  // the W_HISTOGRAM file, nullptr: none
        const char* message;   // expected on the screen, nullptr: the run goes on
    };
    const Case cases[] = {
        {"missing spectrum file", "         2", "W_HISTOGRAM  spectrum.dat\n", nullptr,
         " The F(L) histogram file: spectrum.dat does not exist! -> Pattern#  1"},
        {"no W_HISTOGRAM line", "         2", "", nullptr,
         " Error reading the name of Flux vs. wavelength histogram file"},
        {"spectrum file of comments only", "         2", "W_HISTOGRAM  spectrum.dat\n",
         "TITLE none\n! none\nXY\n", nullptr},
        {"unreadable spectrum line", "         2", "W_HISTOGRAM  spectrum.dat\n",
         "0.8 1.0\nabc def\n4.0 0.5\n", nullptr},
        {"single spectrum point", "         2", "W_HISTOGRAM  spectrum.dat\n", "2.0 1.5\n", nullptr},
        {"descending spectrum", "         2", "W_HISTOGRAM  spectrum.dat\n", "4.0 0.5\n2.0 1.5\n0.8 1.0\n",
         nullptr},
        {"too many histogram points", "       300", "", nullptr,
         " Number of incident-spectrum points:  300 (maximum 260) -> Pattern#  1"},
        {"histogram lines missing", "         3", "        0.80000         1.00000          0.00\n", nullptr,
         " =>  Error reading the PCR file:"},
        {"descending histogram", "         3",
         "        4.00000         0.50000          0.00\n"
         "        2.00000         1.50000          0.00\n"
         "        0.80000         1.00000          0.00\n",
         nullptr, nullptr},
        {"negative model", "        -2", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir_ / "spectrum.dat");
        write("nickel.pcr", with_spectrum(c.model, c.lines));
        write("nickel.dat", good_data);
        if (c.spectrum) write("spectrum.dat", c.spectrum);
        EXPECT_LT(run(), 128) << screen_;
        EXPECT_EQ(screen_.find("Sanitizer"), std::string::npos) << screen_;
        if (c.message) {
            EXPECT_NE(screen_.find(c.message), std::string::npos) << screen_;
            EXPECT_EQ(screen_.find("Normal end"), std::string::npos);
        } else {
            EXPECT_NE(screen_.find("Normal end"), std::string::npos) << screen_;
        }
    }
}

// Columns of a raw Laue line: h k l F2 sF2 c7 d c9 c10 lambda c12 c13.
TEST_F(LaueInputTest, BadRawLinesEndTheFileOrAreReadSafely) {
    struct Case {
        const char* name;
        std::string line;
        const char* total;  // rows read, as the summary prints them
    };
    const Case cases[] = {
        {"not a number", " 1 1 1 nan 1.0 0 2.3094 0 0.0 2.0 0 0\n", "         3"},
        {"infinite intensity", " 1 1 1 inf 1.0 0 2.3094 0 0.0 2.0 0 0\n", "         3"},
        // Outside the band: stored, excluded, and the file read on.
        {"negative wavelength", " 1 1 1 5.0 1.0 0 2.3094 0 0.0 -2.0 0 0\n", "         5"},
        {"zero wavelength", " 1 1 1 5.0 1.0 0 2.3094 0 0.0 0.0 0 0\n", "         5"},
        // Below d-min (0 here): skipped, and the file read on.
        {"negative d-spacing", " 1 1 1 5.0 1.0 0 -2.3094 0 0.0 2.0 0 0\n", "         4"},
        {"eleven numbers", " 1 1 1 5.0 1.0 0 2.3094 0 0.0 2.0 0\n", "         3"},
        {"zero sigma", " 1 1 1 5.0 0.0 0 2.3094 0 0.0 2.0 0 0\n", "         5"},
        {"line beyond 200 characters",
         " 1 1 1 5.0 1.0 0 2.3094 0 0.0 2.0 0 0" + std::string(300, ' ') + "7\n", "         5"},
        {"binary bytes", std::string(" 1 1 1 5.0 \x01\xff\x7f 1.0\n"), "         3"},
        {"lone minus sign", " 1 1 - 5.0 1.0 0 2.3094 0 0.0 2.0 0 0\n", "         3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("nickel.pcr", pcr_);
        write("nickel.dat", std::string(good_data) + c.line + " 0 1 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n");
        EXPECT_LT(run(), 128) << screen_;
        EXPECT_EQ(screen_.find("Sanitizer"), std::string::npos) << screen_;
        EXPECT_NE(screen_.find("Normal end"), std::string::npos) << screen_;
        const std::string out = contents(dir_ / "nickel.out");
        EXPECT_NE(out.find(std::string(" -> Total Number of reflections: ") + c.total + "\n"),
                  std::string::npos)
            << out;
    }
}

// A zero d-spacing that d-min lets through, or a zero wavelength that the band lets through
// (a histogram from 0 A here), would give an infinite sin(theta)/lambda or Lp: the run stops
// and names the file and the line.
TEST_F(LaueInputTest, ZeroDSpacingOrWavelengthStopsTheRunAtItsLine) {
    struct Case {
        const char* name;
        const char* line;
        const char* message;
        bool band_from_zero;
    };
    const Case cases[] = {
        {"zero d-spacing", " 1 1 1 5.0 1.0 0 0.0 0 0.0 2.0 0 0\n",
         " Error in the Laue intensity file nickel.dat, line 5: the d-spacing is not positive", false},
        {"zero wavelength", " 1 1 1 5.0 1.0 0 2.3094 0 0.0 0.0 0 0\n",
         " Error in the Laue intensity file nickel.dat, line 5: the wavelength is zero", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pcr = c.band_from_zero ? with_spectrum("         3",
                                                                 "        0.00000         1.00000          0.00\n"
                                                                 "        2.00000         1.50000          0.00\n"
                                                                 "        4.00000         0.50000          0.00\n")
                                                 : pcr_;
        write("nickel.pcr", pcr);
        write("nickel.dat", std::string(good_data) + c.line + " 0 1 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n");
        write("nickel.out", "listing of an earlier run\n");
        write("nickel.sum", "summary of an earlier run\n");
        EXPECT_EQ(run(), 1) << screen_;
        EXPECT_NE(screen_.find(c.message), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find("Normal end"), std::string::npos) << screen_;
        // The stopped run replaces none of the outputs of the earlier one.
        EXPECT_EQ(file("nickel.out"), "listing of an earlier run\n");
        EXPECT_EQ(file("nickel.sum"), "summary of an earlier run\n");
        EXPECT_EQ(file("nickel.pcr"), pcr);
    }
}

}  // namespace
