#pragma once
// Running the built korvcon program in a folder of its own, for the end-to-end tests:
// the folder, its files, the run with KORVANE set and the screen it leaves, and the
// lines and numbers of what it wrote.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvcon_run {

namespace fs = std::filesystem;

// The source tree and its bundled inputs.
inline const fs::path root = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / "..";
inline const fs::path examples = root / "examples" / "korvcon";

inline std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// The words of a line that are numbers as a whole, in order (other words skipped).
inline std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> v;
    std::stringstream s(line);
    for (std::string w; s >> w;) {
        try {
            std::size_t used = 0;
            const double x = std::stod(w, &used);
            if (used == w.size()) v.push_back(x);
        } catch (...) {
        }
    }
    return v;
}

inline void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// A fresh folder under the test's scratch folder.
inline fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A fresh folder named after the running test.
inline fs::path test_folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return fresh_folder(std::string(info->test_suite_name()) + "_" + info->name());
}

// Runs korvcon in dir with KORVANE set to dir, the arguments (each quoted) and the
// keyboard from input (a path relative to dir); the screen, standard output and error,
// goes to dir/screen.txt. env is put before the program (NAME=value words). Returns the
// exit status, 128 + signal when the program was killed. before is a shell command run
// first in the same shell (a limit set with ulimit).
inline int run_korvcon(const fs::path& dir, const std::vector<std::string>& arguments,
                       const std::string& input = "/dev/null", const std::string& env = "",
                       const std::string& before = "") {
    std::string command = "cd '" + dir.string() + "' && ";
    if (!before.empty()) command += before + " && ";
    command += "KORVANE='" + dir.string() + "' ";
    if (!env.empty()) command += env + " ";
    command += "'" KORVCON_PATH "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " < " + input + " > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A test in a fresh folder of its own (dir_), with the screen of its last run (screen_).
class Fixture : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test_folder(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    std::string file(const std::string& name) const { return contents(dir_ / name); }
    bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
    // A bundled input copied into the folder, and its text.
    void copy(const std::string& name) const {
        fs::copy_file(examples / name, dir_ / name, fs::copy_options::overwrite_existing);
    }
    static std::string example(const std::string& name) { return contents(examples / name); }
    // A fixture of the tests' data folder.
    static std::string fixture(const std::string& name) { return contents(fs::path(TEST_DATA_DIR) / name); }
    int run(const std::vector<std::string>& arguments, const std::string& input = "/dev/null") {
        const int status = run_korvcon(dir_, arguments, input);
        screen_ = file("screen.txt");
        return status;
    }
    fs::path dir_;
    std::string screen_;
};

}  // namespace korvcon_run
