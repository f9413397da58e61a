#pragma once
// Reading control files in tests: a file of tests/data or a text written here, opened
// on unit 1 and read by Read_Control_File; the outcome is FindFMT's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "runtime/channels.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

namespace korvane::testing {

inline std::string data_path(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

inline std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> file_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Copies a file of tests/data into the test's own folder (data files that a control
// file names are looked up in the current directory).
inline void copy_to_cwd(const std::string& name) {
    std::filesystem::copy_file(data_path(name), name, std::filesystem::copy_options::overwrite_existing);
}

// The message lines FindFMT and the readers left, one per line.
inline std::string messages() {
    std::string s;
    const auto& m = odx::FindFMT_Message_Lines;
    for (int k = 0; k < m.nlines && k < static_cast<int>(m.line.size()); ++k)
        s += m.line[static_cast<std::size_t>(k)] + "\n";
    return s;
}

// Reads the control file at path; returns FindFMT_Status.
inline int read_pcr_file(const std::string& path, const std::string& code = "test",
                         std::optional<int> plot_request = std::nullopt) {
    rt::close(Pcr_Unit);
    CODFIL[0] = code;
    CODFIL[1] = code;
    Data_Extension[0] = ".dat";
    EXPECT_TRUE(rt::open_read(Pcr_Unit, path).ok()) << path;
    Read_Control_File(plot_request);
    rt::close(Pcr_Unit);
    return odx::FindFMT_Status;
}

inline int read_pcr_fixture(const std::string& name) { return read_pcr_file(data_path(name), name.substr(0, name.find('.'))); }

// Writes text to a file of the test's folder and reads it.
inline int read_pcr_text(const std::string& text, const std::string& name = "case.pcr",
                         std::optional<int> plot_request = std::nullopt) {
    {
        std::ofstream out(name, std::ios::binary);
        out << text;
    }
    return read_pcr_file(name, "case", plot_request);
}

inline std::string join_lines(const std::vector<std::string>& lines, std::size_t count) {
    std::string s;
    for (std::size_t k = 0; k < count && k < lines.size(); ++k) s += lines[k] + "\n";
    return s;
}

inline Pattern_Record& pattern(int i) { return Pattern_Records[static_cast<std::size_t>(i - 1)]; }
inline float global_value(int i, int par) { return pattern(i).Global_Parameters[static_cast<std::size_t>(par - 1)]; }
inline float global_code(int i, int par) { return pattern(i).Global_Codes[static_cast<std::size_t>(par - 1)]; }

}  // namespace korvane::testing
