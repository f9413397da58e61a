// The background points of the first profile written from the Calculations menu in a
// session of the built Zentrel: the file, and the messages of the saves that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "zentrel_session_support.h"

namespace {

namespace fs = std::filesystem;

class ExportsSession : public zentrel_test::Zentrel_Home_Session {
  protected:
    void SetUp() override {
        Zentrel_Home_Session::SetUp();
        fs::copy_file(
            fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys",
            dir_ / "synth_cw.xys");
    }
};

TEST_F(ExportsSession, EverySaveButAWithdrawnOneShowsItsMessage) {
    const std::string script =
        "command 40014\nfile @/synth_cw.xys\ncommand 40002\ncommand 40159\nbutton 1\n"
        "command 40002\nfile @/bg.bgr\n"
        "command 40002\nfile @/bg.bgr\nanswer no\n"
        "command 40002\nfile @/no_folder/bg.bgr\n"
        "command 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    std::vector<std::string> messages;
    for (const std::string& b : boxes())
        if (b.rfind("Error Message: ", 0) == 0) messages.push_back(b);
    // No points yet; then saved (the file's name); withdrawn (nothing); a folder that is not there.
    EXPECT_EQ(messages, (std::vector<std::string>{"Error Message: No background points has been selected",
                                                  "Error Message: " + (dir_ / "bg.bgr").string(),
                                                  "Error Message: Unable to write background points data file!"}));
    const std::vector<std::string> lines =
        odx_test::lines_of(odx_test::file_text((dir_ / "bg.bgr").string()));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "! Data file : " + dir_.string() + "/synth_cw.xys");
    EXPECT_EQ(lines[2], "! Position      Background_value");
    EXPECT_EQ(lines[3].size(), 30u);
}

}  // namespace
