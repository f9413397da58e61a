/*
 * Checks that a program refuses damaged input without touching its other files.
 * Expect_Damaged_Runs_Refused takes the folder after a good run as its reference, then for each
 * row damages one file, runs the command again, compares the folder and puts the file back. The
 * Text_Change builders return functions that capture their arguments and work on the good text
 * later, when the row is run.
 */
#include "test_support/damaged_runs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace odx_test {

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const fs::path& p, const std::string& t) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << t;
}

// The regular files of the current folder but the screen, with their bytes.
std::map<std::string, std::string> folder_files() {
    std::map<std::string, std::string> files;
    // screen.txt is left out because every run rewrites it.
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        if (e.is_regular_file() && e.path().filename() != "screen.txt")
            files[e.path().filename().string()] = bytes_of(e.path());
    return files;
}

// Returns -1 for a run that did not exit normally, which matches neither the 0 nor the 1 expected
// below.
int run(const std::string& command) {
    const int status = std::system((command + " > screen.txt 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void Expect_Damaged_Runs_Refused(const std::string& command, const std::vector<Damaged_Input>& rows) {
    // Fatal, since without a good run there is nothing to compare with.
    ASSERT_EQ(run(command), 0) << bytes_of("screen.txt");
    const std::map<std::string, std::string> good = folder_files();
    for (const Damaged_Input& row : rows) {
        SCOPED_TRACE(row.what);
        const auto original = good.find(row.file);
        ASSERT_NE(original, good.end()) << row.file;
        const std::string damaged = row.damage(original->second);
        // Without this, a damage that misses its target would run the good input again. It stops
        // before the file is written.
        ASSERT_NE(damaged, original->second) << "the damage changes nothing";
        write_bytes(row.file, damaged);
        EXPECT_EQ(run(command), 1);
        const std::string screen = bytes_of("screen.txt");
        EXPECT_NE(screen.find(row.message), std::string::npos) << screen;
        const std::map<std::string, std::string> now = folder_files();
        for (const auto& [name, text] : good) {
            if (name == row.file) continue;
            const auto it = now.find(name);
            if (it == now.end())
                ADD_FAILURE() << name << " was removed";
            else
                EXPECT_TRUE(it->second == text) << name << " was changed";
        }
        for (const auto& [name, text] : now)
            if (!good.count(name)) {
                ADD_FAILURE() << "a new file " << name;
                // Removed so that the next row does not report the same file again.
                fs::remove(name);
            }
        write_bytes(row.file, original->second);
    }
}

Text_Change First_Bytes(std::size_t n) {
    // With n at or above the text's length the text comes back whole, and the caller's "changes
    // nothing" check fails.
    return [n](const std::string& t) { return t.substr(0, n); };
}

Text_Change Cut_In_Line(int lines, std::size_t chars) {
    return [lines, chars](const std::string& t) {
        std::size_t at = 0;
        // The text must hold at least `lines` newlines. For "ab\ncde\n" with 1 and 2, at becomes 3
        // and the result is "ab\ncd".
        for (int k = 0; k < lines; ++k) at = t.find('\n', at) + 1;
        return t.substr(0, at + chars);
    };
}

Text_Change Replaced(const std::string& from, const std::string& to) {
    return [from, to](const std::string& t) {
        std::string s = t;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
}

Text_Change Replaced_All(const std::string& from, const std::string& to) {
    return [from, to](const std::string& t) {
        std::string s = t;
        // The search resumes behind the inserted text, so replacing "a" by "aa" still ends.
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
}

Text_Change Line_Replaced(int n, const std::string& line) {
    return [n, line](const std::string& t) {
        std::size_t a = 0;
        for (int k = 1; k < n; ++k) a = t.find('\n', a) + 1;
        const std::size_t b = t.find('\n', a);
        return t.substr(0, a) + line + (b == std::string::npos ? std::string() : t.substr(b));
    };
}

Text_Change Word_Replaced(int n, int k, const std::string& word) {
    return [n, k, word](const std::string& t) {
        std::size_t a = 0;
        for (int j = 1; j < n; ++j) a = t.find('\n', a) + 1;
        std::size_t w = a, e = a;
        // Each turn sets w to a word's start and e just past its end. In "x 12 7\n", word 2 has w
        // = 2 and e = 4, so "9" gives "x 9 7\n". The line must have k words, and a blank, tab or
        // newline must follow the word.
        for (int j = 0; j < k; ++j) {
            w = t.find_first_not_of(" \t", e);
            e = t.find_first_of(" \t\n", w);
        }
        return t.substr(0, w) + word + t.substr(e);
    };
}

}  // namespace odx_test
