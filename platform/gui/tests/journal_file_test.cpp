// The journal file of GUI_JOURNAL: a relative name stays the file of the folder where it
// was first used when the program changes its working directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"

namespace {

namespace fs = std::filesystem;

TEST(JournalFile, ARelativeNameKeepsItsFileWhenTheWorkingDirectoryChanges) {
    const fs::path start = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("journal_file_" + std::to_string(::getpid()));
    fs::create_directories(dir / "elsewhere");
    fs::current_path(dir);
    setenv(gui::journal_variable, "relative_journal.txt", 1);
    gui::Journal_Entry a;
    a.call = "First";
    gui::journal_to_file(a);
    fs::current_path(dir / "elsewhere");
    gui::Journal_Entry b;
    b.call = "Second";
    gui::journal_to_file(b);
    unsetenv(gui::journal_variable);
    fs::current_path(start);
    std::ifstream in(dir / "relative_journal.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "First\nSecond\n");
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "relative_journal.txt"));
    fs::remove_all(dir);
}

}  // namespace
