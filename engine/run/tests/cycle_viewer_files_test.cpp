// The viewer files written after every cycle: one per phase, a magnetic phase appended
// to the file of the earlier phase whose title holds "magph" and its number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_run_fixture.h"
#include "run/export_files.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Keeps the run flags and the first two phase records across a test, since the base fixture
// neither saves nor restores them and the test overwrites them.
class CycleViewerFiles : public run_test::Engine_Run_Test {
protected:
    void SetUp() override {
        Engine_Run_Test::SetUp();
        saved_flags_ = Run_Flags;
        saved_[0] = Phase_Records[0];
        saved_[1] = Phase_Records[1];
    }
    void TearDown() override {
        Run_Flags = saved_flags_;
        Phase_Records[0] = saved_[0];
        Phase_Records[1] = saved_[1];
        Engine_Run_Test::TearDown();
    }
    Run_Flags_Record saved_flags_;
    Phase_Record saved_[2];
};

TEST_F(CycleViewerFiles, MagneticPhaseGoesIntoTheFileOfThePhaseTaggedAtTheEndOfItsTitle) {
    struct Case {
        const char* title;
        bool linked;
    };
    // The digits after "magph" must end at a blank or at the end of the title: "magph2 part" and
    // "magph2" name phase 2, while "magph2x" names none.
    const Case cases[] = {{"LaMnO3 nuclear magph2 part", true}, {"LaMnO3 nuclear magph2", true},
                          {"LaMnO3 magph2x", false}};
    for (const Case& c : cases) {
        // Each title starts with neither file present, so whatever is found below was written by
        // its own call.
        fs::remove("cyc1.kvs");
        fs::remove("cyc2.kvs");
        CODFIL[0] = "cyc";
        Run_Flags.Nph = 2;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Phase_Name = c.title;
        Phase_Records[0].Space_Group_Symbol = "P 1";
        Phase_Records[1] = Phase_Record{};
        // Jbt 1 makes this second phase the magnetic one, the phase that the 2 in the first title
        // refers to.
        Phase_Records[1].Jbt = 1;
        Phase_Records[1].Phase_Name = "LaMnO3 magnetic";
        Phase_Records[1].Space_Group_Symbol = "P 1";
        Write_Cycle_Viewer_Files();
        std::ifstream in("cyc1.kvs");
        const std::string first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A line holding only "{" appears in the first phase's file just when the magnetic phase
        // was appended.
        EXPECT_EQ(first.find("\n{\n") != std::string::npos, c.linked) << c.title;
        // A linked phase gets no file of its own; an unlinked one still gets cyc2.kvs.
        EXPECT_EQ(fs::exists("cyc2.kvs"), !c.linked) << c.title;
    }
}

}  // namespace
}  // namespace korvane
