// The viewer files of the cycles (output switch Ls2 = 5): written after every cycle, so
// that a run that ends without its final report still leaves the structure of its last
// cycle.
#include <gtest/gtest.h>

#include <string>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class CycleViewerFilesTest : public Fixture {
protected:
    // Garnet with only the scale refined, from a tenth of its value and with its shift
    // multiplied by 1000: the run ends at cycle 2 on a strong divergence, without the
    // end-of-run report (which writes the viewer file of every run).
    std::string diverging_garnet(const std::string& ls2) const {
        std::string s = example("garnet.pcr");
        replace_once(s, "   0   0   1   0   1   0   0   0   0   3  12", "   0   0   1   0   1   0" + ls2 + "   0   0   3  12");
        replace_once(s, " 20  0.10  1.00  1.00  1.00  1.00", " 20  0.10  1.00  1.00 1000.0 1000.0");
        replace_once(s, "   20    !Number", "    1    !Number");
        replace_once(s, "  0.0000   61.0  0.00000   71.0  0.00000   81.0", "  0.0000    0.0  0.00000    0.0  0.00000    0.0");
        replace_once(s, "      21.00     31.00  41.00", "       0.00      0.00   0.00");
        replace_once(s, "   0.0170     0.0000", "   0.0017     0.0000");
        replace_once(s, "     91.000    101.000    111.000", "      0.000      0.000      0.000");
        replace_once(s, "   51.00000   51.00000   51.00000", "    0.00000    0.00000    0.00000");
        for (const char* code : {"141.00", "151.00", "121.00", "161.00", "131.00", "181.00", "191.00", "201.00", "171.00"})
            for (auto at = s.find(code); at != std::string::npos; at = s.find(code)) s.replace(at, 6, "  0.00");
        for (auto at = s.find(" -  0.00"); at != std::string::npos; at = s.find(" -  0.00")) s.replace(at, 8, "    0.00");
        return s;
    }
};

TEST_F(CycleViewerFilesTest, EveryCycleWritesTheViewerFileWhenLs2AsksForIt) {
    struct Case {
        const char* ls2;
        bool file;
    };
    for (const Case c : {Case{"   5", true}, Case{"   0", false}}) {
        SCOPED_TRACE(c.ls2);
        fs::remove(dir_ / "garnet1.kvs");
        copy("garnet.raw");
        write("garnet.pcr", diverging_garnet(c.ls2));
        // The divergence fails the run; the viewer file, new here, holds its first cycle.
        ASSERT_EQ(run({"garnet", "garnet.raw"}), 1) << screen_;
        ASSERT_NE(screen_.find("Strong DIVERGENCE!!, at cycle no.:       2"), std::string::npos) << screen_;
        ASSERT_EQ(fs::exists(dir_ / "garnet1.kvs"), c.file);
        if (!c.file) continue;
        // The structure of the phase after cycle 1: its six atoms and the cell.
        const std::string kvs = file("garnet1.kvs");
        for (const char* label : {"Y ", "Fe2", "Al3", "Al4", "Fe5", "O6"}) EXPECT_NE(kvs.find(label), std::string::npos) << label;
        EXPECT_NE(kvs.find("12.19"), std::string::npos);
    }
}

// A magnetic phase goes into the viewer file of the earlier phase whose name holds
// "magph" and its number, also when the name ends there; otherwise it has a file of its
// own.
TEST_F(CycleViewerFilesTest, AMagneticPhaseJoinsTheFileOfThePhaseNamedAfterIt) {
    struct Case {
        const char* name;
        bool own_file;
    };
    for (const Case c : {Case{"LaMnO3 magph2", false}, Case{"LaMnO3 magph2 structure", false},
                         Case{"LaMnO3 nuclear", true}}) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"lamno31.kvs", "lamno32.kvs"}) fs::remove(dir_ / f);
        copy("LaMnO3_50k.gsas");
        std::string s = example("lamno3.pcr");
        replace_once(s, "   0   0   1   0   1   0   0   0   0   3  12", "   0   0   1   0   1   0   5   0   0   3  12");
        replace_once(s, " 30  0.10  1.00", "  1  0.10  1.00");
        replace_once(s, "LaMnO3 nuclear\n", std::string(c.name) + "\n");
        write("lamno3.pcr", s);
        ASSERT_EQ(run({"lamno3", "LaMnO3_50k.gsas"}), 0) << screen_;
        EXPECT_TRUE(fs::exists(dir_ / "lamno31.kvs"));
        EXPECT_EQ(fs::exists(dir_ / "lamno32.kvs"), c.own_file);
    }
}

}  // namespace
