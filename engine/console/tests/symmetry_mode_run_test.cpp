// The garnet refinement of korvcon with the oxygen moved by symmetry modes (phase
// type 6): three amplitudes along x, y, z in place of the refined coordinates reach
// the coordinates of the ordinary refinement.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Numbers of the first line that starts with head after its leading blanks (words
// that are not numbers skipped).
std::vector<double> numbers_after(const std::string& text, const std::string& head) {
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
        const auto lead = line.find_first_not_of(' ');
        if (lead == std::string::npos || line.compare(lead, head.size(), head) != 0) continue;
        std::vector<double> v;
        std::stringstream w(line);
        for (std::string x; w >> x;) {
            try {
                std::size_t used = 0;
                const double d = std::stod(x, &used);
                if (used == x.size()) v.push_back(d);
            } catch (...) {
            }
        }
        return v;
    }
    ADD_FAILURE() << "no line " << head;
    return {};
}

class Symmetry_Mode_Run : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "plain");
        fs::create_directories(dir_ / "modes");
    }
    int run(const fs::path& dir) {
        fs::copy_file(examples / "garnet.raw", dir / "garnet.raw", fs::copy_options::overwrite_existing);
        const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                    "' garnet garnet.raw < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::path dir_;
};

TEST_F(Symmetry_Mode_Run, OxygenMovedByRefinedAmplitudesRefinesAsItsCoordinates) {
    std::string plain = contents(examples / "garnet.pcr");
    replace_once(plain, "-0.03000  0.05000  0.15000", "-0.02000  0.06000  0.16000");
    std::ofstream(dir_ / "plain" / "garnet.pcr") << plain;

    std::string modes = plain;
    replace_once(modes, "   6   0   0 0.0 0.0 1.0   0   0   0   0   0", "   6   0   0 0.0 0.0 1.0   6   0   0   0   0");
    replace_once(modes, "              181.00   191.00   201.00   171.00      0.00\n",
                 "                0.00     0.00     0.00   171.00      0.00\n"
                 "V_MODES   3\n"
                 "   1 O6     GM1    1.000000 0.000000 0.000000  1.000000\n"
                 "   2 O6     GM1    0.000000 1.000000 0.000000  1.000000\n"
                 "   3 O6     GM1    0.000000 0.000000 1.000000  1.000000\n"
                 "A_MODES   3   3\n"
                 "A_x            0.00000  181.00\n"
                 "A_y            0.00000  191.00\n"
                 "A_z            0.00000  201.00\n");
    std::ofstream(dir_ / "modes" / "garnet.pcr") << modes;

    ASSERT_EQ(run(dir_ / "plain"), 0) << contents(dir_ / "plain" / "screen.txt");
    ASSERT_EQ(run(dir_ / "modes"), 0) << contents(dir_ / "modes" / "screen.txt");
    const std::string screen = contents(dir_ / "modes" / "screen.txt");
    EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;

    const auto o = numbers_after(contents(dir_ / "plain" / "garnet.pcr"), "O6 ");
    const std::string out = contents(dir_ / "modes" / "garnet.pcr");
    const auto ref = numbers_after(out, "O6 ");
    ASSERT_GE(o.size(), 3u);
    ASSERT_GE(ref.size(), 3u);
    const char* names[] = {"A_x", "A_y", "A_z"};
    const double start[] = {-0.02, 0.06, 0.16};
    for (int c = 0; c < 3; ++c) {
        const auto a = numbers_after(out, names[c]);
        ASSERT_GE(a.size(), 1u) << names[c];
        EXPECT_NEAR(ref[c] + a[0], o[c], 2e-5) << names[c];
        EXPECT_NE(a[0], 0.0) << names[c];
        EXPECT_EQ(ref[c], start[c]) << "reference position kept";
    }
}

}  // namespace
