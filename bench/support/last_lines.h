#pragma once
// The last lines of a file that a benchmark's run wrote (its screen or listing), for an
// error message: the run's folder is removed when the program ends.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_support {

inline std::string last_lines(const std::filesystem::path& file, std::size_t n = 4) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::string out;
    for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
        out += (out.empty() ? "" : " | ") + lines[i];
    return file.filename().string() + ": " + (out.empty() ? "(nothing written)" : out);
}

}  // namespace bench_support
