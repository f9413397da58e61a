// Where the program finds the magnetic group database: in the Docs folder of KORVANE or,
// without KORVANE, of the suite's data folder beside the program; when neither holds it,
// the start-up report says which variable locates it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/system.h"

namespace {

namespace fs = std::filesystem;

struct Installed {
    fs::path root;
    std::string program;
};

// A copy of the program in <root>/bin with the folder share/korvane beside it, holding
// the database when asked.
Installed install(const std::string& name, bool with_database) {
    Installed in;
    in.root = fs::path(::testing::TempDir()) / "bnsquery_database_location" / name;
    fs::remove_all(in.root);
    fs::create_directories(in.root / "bin");
    fs::create_directories(in.root / "share" / "korvane" / "Docs");
    in.program = (in.root / "bin" / "bnsquery").string();
    fs::copy_file(BNSQUERY_PATH, in.program);
    if (with_database)
        fs::create_symlink(fs::path(ODX_DATA_DIR) / "Docs" / "magnetic_data.txt",
                           in.root / "share" / "korvane" / "Docs" / "magnetic_data.txt");
    return in;
}

// Runs the program with KORVANE set to korvane (unset when null) on an empty keyboard.
std::string screen_of(const Installed& in, const char* korvane) {
    const std::string screen = (in.root / "screen.txt").string();
    const std::string env = korvane ? std::string("KORVANE='") + korvane + "'" : std::string("-u KORVANE");
    rt::run_program({"/bin/sh", "-c", "exec env " + env + " \"$0\" > \"$1\" 2>&1 < /dev/null", in.program, screen});
    std::ifstream file(screen, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

const std::string not_defined =
    " ... Reading database ....\n"
    " ... Error reading the database ....\n"
    " => The KORVANE environment variable is not defined! \r\n"
    "    This is needed for localizing the data base: magnetic_data.txt\r\n"
    "    that should be within the %KORVANE%/Docs directory\n";

TEST(DatabaseLocation, WithoutKorvaneTheDataFolderBesideTheProgramIsRead) {
    const Installed in = install("beside", true);
    for (const char* korvane : {static_cast<const char*>(nullptr), "", "   "}) {
        const std::string s = screen_of(in, korvane);
        EXPECT_EQ(s.rfind(" ... Reading database ....\n ... done ....\n", 0), 0u) << s.substr(0, 300);
    }
}

TEST(DatabaseLocation, WithoutKorvaneAndNoDatabaseInTheDataFolderTheReportNamesKorvane) {
    const Installed in = install("empty", false);
    for (const char* korvane : {static_cast<const char*>(nullptr), "", "   "}) {
        const std::string s = screen_of(in, korvane);
        EXPECT_EQ(s.rfind(not_defined, 0), 0u) << s.substr(0, 400);
    }
}

TEST(DatabaseLocation, AKorvaneFolderWithoutTheDatabaseIsNamedInTheOpenError) {
    const Installed in = install("named", true);
    const std::string folder = (in.root / "elsewhere").string();
    const std::string s = screen_of(in, folder.c_str());
    EXPECT_EQ(s.rfind(" ... Reading database ....\n ... Error reading the database ....\n"
                      "     Error opening the data base: " + folder + "/Docs/magnetic_data.txt\n", 0),
              0u)
        << s.substr(0, 400);
}

}  // namespace
