// korvcon on inputs that once broke it: each run stops with a message that names the
// file and the line, exits 1, and changes no input file; a failed run after a good one
// keeps the good run's outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

const fs::path hostile = fs::path(TEST_DATA_DIR) / "hostile";

class HostileInputs : public Fixture {
protected:
    // The bundled files of the code, then the hostile files over them.
    void stage(const std::vector<std::string>& bundled, const std::string& case_folder) {
        for (const std::string& f : bundled) copy(f);
        for (const auto& e : fs::directory_iterator(hostile / case_folder))
            fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    // The text of every file of the folder but the screen.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "screen.txt") m[e.path().filename().string()] = contents(e.path());
        return m;
    }
};

TEST_F(HostileInputs, EachIsRefusedWithItsFileAndLineAndChangesNoInput) {
    struct Case {
        const char* folder;
        std::vector<std::string> bundled;
        std::string code, data;
        std::vector<std::string> expected;  // lines of the screen
    };
    const std::vector<std::string> garnet = {"garnet.pcr", "garnet.raw", "korvane.dim"};
    const Case cases[] = {
        {"fap_negative_step", {"fap.pcr", "FAP.XRA", "korvane.dim"}, "fap", "FAP.XRA",
         {" => Please check the file FAP.XRA at line:      2 !",
          " => Error in the input GSAS-file: the step of the BANK line must be positive!"}},
        {"garnet_counts_nan", garnet, "garnet", "garnet.raw",
         {" => Please check the file garnet.raw at line:    101 !",
          " => Error in the input GSAS-file: a value is not a number, infinite or too large!"}},
        {"garnet_counts_inf", garnet, "garnet", "garnet.raw",
         {" => Please check the file garnet.raw at line:    101 !",
          " => Error in the input GSAS-file: a value is not a number, infinite or too large!"}},
        {"garnet_counts_neg", garnet, "garnet", "garnet.raw",
         {" => Please check the file garnet.raw at line:    101 !", " => Error in the input GSAS-file: a count is negative!"}},
        {"dim_negative_maxreflx", garnet, "garnet", "garnet.raw",
         {"=>       ERROR: MaxREFLX = -5 must be between 1 and 100000000: file korvane.dim, line 2",
          " => Wrong dimension in file korvane.dim"}},
    };
    for (const Case& c : cases) {
        dir_ = fresh_folder(std::string("hostile_") + c.folder);
        stage(c.bundled, c.folder);
        const auto before = snapshot();
        EXPECT_EQ(run({c.code, c.data}), 1) << c.folder << "\n" << screen_;
        const auto lines = lines_of(screen_);
        for (const std::string& e : c.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << c.folder << ": " << e << "\n" << screen_;
        EXPECT_EQ(screen_.find(" => END"), std::string::npos) << c.folder;
        const auto after = snapshot();
        for (const auto& [name, text] : before) {
            ASSERT_TRUE(after.count(name)) << c.folder << ": " << name;
            EXPECT_EQ(after.at(name), text) << c.folder << ": " << name << " changed";
        }
    }
}

// The control file is rewritten (Pcr = 1) and the listings replaced only by a run that
// ends well: a failed run leaves the files of the good run as they were, and no
// temporary file.
TEST_F(HostileInputs, AFailedRunKeepsTheOutputsAndTheControlFileOfTheGoodRun) {
    stage({"garnet.pcr", "garnet.raw", "korvane.dim"}, "garnet_counts_nan");
    copy("garnet.raw");
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_NE(screen_.find(" => END"), std::string::npos);
    const auto good = snapshot();
    for (const char* f : {"garnet.out", "garnet.sum", "garnet.prf", "garnet.pcr"}) ASSERT_TRUE(good.count(f)) << f;
    EXPECT_NE(good.at("garnet.pcr"), example("garnet.pcr"));  // rewritten with the new values
    fs::copy_file(hostile / "garnet_counts_nan" / "garnet.raw", dir_ / "garnet.raw",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(run({"garnet", "garnet.raw"}), 1) << screen_;
    auto after = snapshot();
    EXPECT_NE(after.at("garnet.raw"), good.at("garnet.raw"));
    after.erase("garnet.raw");
    auto kept = good;
    kept.erase("garnet.raw");
    EXPECT_EQ(after, kept);
}

}  // namespace
