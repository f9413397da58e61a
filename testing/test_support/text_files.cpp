/*
 * Reads files and cuts lines into fields for the tests. An unreadable file gives an empty result,
 * and only table_rows also reports a test failure for it.
 */
#include "test_support/text_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace odx_test {

std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> words(std::string_view line) {
    std::istringstream is{std::string(line)};
    std::vector<std::string> out;
    for (std::string w; is >> w;) out.push_back(w);
    return out;
}

// Empty fields are kept: "a,,b" at ',' gives "a", "" and "b", and an empty line gives one empty
// field.
std::vector<std::string> split(std::string_view line, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(sep, start);
        out.emplace_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

std::vector<std::vector<std::string>> table_rows(const std::string& path, char sep) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read the table " << path;
    std::vector<std::vector<std::string>> rows;
    for (std::string l; std::getline(in, l);) {
        // getline removes only the '\n', so a CR LF file would leave a '\r' in the last field.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.find_first_not_of(" \t") == std::string::npos || l[0] == '#') continue;
        // A zero sep means fields parted by runs of white space, which never gives an empty field.
        rows.push_back(sep == '\0' ? words(l) : split(l, sep));
    }
    return rows;
}

}  // namespace odx_test
