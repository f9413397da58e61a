#pragma once
// Runs the built calculator on a keyword file in the test's scratch folder and returns
// the lines of its log, as the program wrote them (two leading blanks each).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/text_files.h"

namespace tavrex_test {

struct run_result {
    int status = 0;
    // lines of tavrex.log without the two leading blanks; a failed run keeps the log of the
    // last finished one, so its own lines are taken from the screen, which has them all
    std::vector<std::string> log;
};

inline void write_file(const std::string& name, const std::string& text) {
    std::ofstream out(name);
    out << text;
}

// The keyword file is written as "run.cfl" and named on the command line.
inline run_result run_keywords(const std::string& keywords, const std::string& input = "") {
    write_file("run.cfl", keywords);
    std::string command = std::string("'") + TAVREX_BINARY + "' run.cfl > screen.txt 2>&1";
    if (!input.empty()) {
        write_file("input.txt", input);
        command = std::string("'") + TAVREX_BINARY + "' run.cfl < input.txt > screen.txt 2>&1";
    } else {
        command = std::string("'") + TAVREX_BINARY + "' run.cfl < /dev/null > screen.txt 2>&1";
    }
    run_result r;
    r.status = std::system(command.c_str());
    for (auto& line : odx_test::file_lines(r.status == 0 ? "tavrex.log" : "screen.txt"))
        r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
    return r;
}

// Index of the first line equal to `line` from `from` on; -1 when none.
inline int find_line(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i] == line) return i;
    return -1;
}

// Index of the first line that starts with `prefix` from `from` on; -1 when none.
inline int find_prefix(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

inline int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

inline std::vector<double> numbers_after(const std::string& line, std::size_t column) {
    std::vector<double> v;
    std::istringstream in(line.substr(std::min(column, line.size())));
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

}  // namespace tavrex_test
