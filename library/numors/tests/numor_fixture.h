#pragma once
// Builds numor files block by block, as the instruments write them: marker lines of 80
// letters, count lines of ten I8 fields, F data 5E16.8, I data 10I8, J data 8I10.
#include <fstream>
#include <string>
#include <vector>

#include "runtime/format.h"

namespace numor_test {

struct Numor_Writer {
    std::vector<std::string> lines;

    void marker(char kind) { lines.emplace_back(80, kind); }
    void count_line(std::vector<int> fields) {
        fields.resize(10, 0);
        lines.push_back(rt::format("(10I8)", fields));
    }
    void text(const std::string& t) { lines.push_back(t); }
    void r_block(int numor, std::vector<std::string> texts = {}, int third = 0) {
        marker('R');
        count_line({numor, static_cast<int>(texts.size()), third});
        for (auto& t : texts) text(t);
    }
    // Character data of any length, 80 characters a line.
    void a_block(const std::string& chars, std::vector<std::string> texts = {}) {
        marker('A');
        count_line({static_cast<int>(chars.size()), static_cast<int>(texts.size())});
        for (auto& t : texts) text(t);
        for (std::size_t i = 0; i < chars.size(); i += 80) text(chars.substr(i, 80));
    }
    void s_block(std::vector<int> fields = {}) {
        marker('S');
        fields.resize(10, 0);
        lines.push_back(rt::format("(10I8)", fields));
    }
    void f_block(const std::vector<float>& values, std::vector<std::string> texts = {}) {
        marker('F');
        count_line({static_cast<int>(values.size()), static_cast<int>(texts.size())});
        for (auto& t : texts) text(t);
        for (std::size_t i = 0; i < values.size(); i += 5) {
            std::vector<float> row(values.begin() + static_cast<long>(i),
                                   values.begin() + static_cast<long>(std::min(values.size(), i + 5)));
            lines.push_back(rt::format("(5E16.8)", row));
        }
    }
    void int_block(char kind, const std::vector<int>& values, int per_line, const char* format) {
        marker(kind);
        count_line({static_cast<int>(values.size()), 0});
        for (std::size_t i = 0; i < values.size(); i += static_cast<std::size_t>(per_line)) {
            std::vector<int> row(values.begin() + static_cast<long>(i),
                                 values.begin() + static_cast<long>(std::min(values.size(), i + per_line)));
            lines.push_back(rt::format(format, row));
        }
    }
    void i_block(const std::vector<int>& values) { int_block('I', values, 10, "(10I8)"); }
    void j_block(const std::vector<int>& values) { int_block('J', values, 8, "(8I10)"); }
    void v_block(std::vector<std::string> texts) {
        marker('V');
        for (auto& t : texts) text(t);
    }
    void save(const std::string& path) const {
        std::ofstream out(path);
        for (auto& l : lines) out << l << '\n';
    }
};

// A field of n values from first, step apart.
inline std::vector<float> ramp(int n, float first = 1.0f, float step = 1.0f) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
    return v;
}

// n values with value k (from 1) at place k - 1 set by the caller.
inline std::vector<float> zeros(int n) { return std::vector<float>(static_cast<std::size_t>(n), 0.0f); }

}  // namespace numor_test
