// The installed suite stands alone: `cmake --install` into a fresh prefix, and the programs
// run from <prefix>/bin on the data under <prefix>/share/korvane, with KORVANE unset and
// the source tree's data folder out of sight.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support/text_files.h"

namespace {

namespace fs = std::filesystem;
using odx_test::file_text;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int status_of(const std::string& command) {
    const int s = std::system(command.c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

class InstalledSuite : public ::testing::Test {
protected:
    static inline fs::path prefix_;
    static inline bool installed_ = false;
    static inline std::string install_log_;

    static void SetUpTestSuite() {
        prefix_ = fs::temp_directory_path() / ("korvane_install_" + std::to_string(getpid()));
        fs::remove_all(prefix_);
        const fs::path log = prefix_.string() + ".log";
        installed_ = status_of("'" CMAKE_COMMAND "' --install " + quoted(BUILD_DIR) + " --prefix " + quoted(prefix_) +
                               " > " + quoted(log) + " 2>&1") == 0;
        install_log_ = file_text(log.string());
        fs::remove(log);
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }

    void SetUp() override {
        ASSERT_TRUE(installed_) << install_log_;
        work_ = prefix_ / ("run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }

    // Copies a bundled example into the work folder.
    void copy_example(const std::string& program) {
        for (const auto& e : fs::directory_iterator(fs::path(EXAMPLES_DIR) / program))
            if (e.path().filename() != "run.txt") fs::copy(e.path(), work_ / e.path().filename(), fs::copy_options::recursive);
    }

    // Runs an installed program in the work folder without KORVANE; with hide, the source
    // tree's data folder is covered by an empty one for the run (a private mount), so that
    // only the installed data can be found. Returns the exit status, -2 when the data
    // folder could not be hidden.
    int run(const std::string& program, const std::string& arguments, const std::string& input, bool hide) {
        const std::string body = "cd " + quoted(work_) + " && env -u KORVANE " + quoted(prefix_ / "bin" / program) + " " +
                                 arguments + " < " + input + " > screen.txt 2>&1";
        if (!hide) return status_of("sh -c \"" + body + "\"");
        const std::string hidden = "mount -t tmpfs none '" SOURCE_DATA_DIR "' && test ! -e '" SOURCE_DATA_DIR
                                   "/Docs' || exit 99; " + body;
        const int s = status_of("unshare -m --propagation private sh -c \"" + hidden + "\" 2>/dev/null");
        return (s == 99 || s == 127 || (s == 1 && !fs::exists(work_ / "screen.txt"))) ? -2 : s;
    }

    std::string screen() const { return file_text((work_ / "screen.txt").string()); }

    fs::path work_;
};

TEST_F(InstalledSuite, PutsTheReferenceDataUnderShare) {
    for (const char* f : {"Docs/magnetic_data.txt", "PIR_data.txt", "data.sfc", "pardit_htman/index.htm"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / "share" / "korvane" / f)) << f;
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "bin" / "bnsquery"));
}

// bnsquery reads the magnetic database: the installed one, also with the source tree's
// data folder hidden.
TEST_F(InstalledSuite, BnsqueryExampleRunsFromThePrefix) {
    copy_example("bnsquery");
    for (bool hide : {false, true}) {
        fs::remove(work_ / "bnsquery_results.txt");
        const int status = run("bnsquery", "", "session.txt", hide);
        if (status == -2) {
            std::cout << "[ INFO ] the source data folder cannot be hidden here (no private mount)\n";
            continue;
        }
        EXPECT_EQ(status, 0) << screen();
        EXPECT_NE(file_text((work_ / "bnsquery_results.txt").string()).find("BNS:230.149      Ia'-3'd'"), std::string::npos)
            << "hidden source data: " << hide << "\n" << screen();
    }
}

// The installed database is the one read: without it the program reads not the source
// tree's copy but stops with the report that KORVANE, which would locate one, is not set.
TEST_F(InstalledSuite, BnsqueryReadsNoOtherDatabaseWhenTheInstalledOneIsMissing) {
    copy_example("bnsquery");
    const fs::path db = prefix_ / "share" / "korvane" / "Docs" / "magnetic_data.txt";
    const fs::path aside = prefix_ / "magnetic_data.txt.aside";
    fs::rename(db, aside);
    const int status = run("bnsquery", "", "session.txt", false);
    fs::rename(aside, db);
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find(" ... Error reading the database ....\n"
                            " => The KORVANE environment variable is not defined! \r\n"),
              std::string::npos)
        << screen();
    EXPECT_EQ(screen().find(" ... done ...."), std::string::npos) << screen();
    EXPECT_EQ(screen().find(SOURCE_DATA_DIR), std::string::npos) << screen();
}

TEST_F(InstalledSuite, TensoraExampleRunsFromThePrefix) {
    copy_example("tensora");
    for (bool hide : {false, true}) {
        fs::remove(work_ / "pnma_gamma_mn.tsr");
        const int status = run("tensora", "pnma_gamma_mn", "/dev/null", hide);
        if (status == -2) continue;
        EXPECT_EQ(status, 0) << screen();
        EXPECT_NE(file_text((work_ / "pnma_gamma_mn.tsr").string())
                      .find("-> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 3) + 3 Irep_k( 5) + 3 Irep_k( 7)"),
                  std::string::npos)
            << "hidden source data: " << hide << "\n" << screen();
    }
}

}  // namespace
