#pragma once
// Running the built densmap in the test's scratch folder, and the files it writes.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/system.h"

namespace densmap_test {

inline int run_densmap(const std::vector<std::string>& args) {
    std::vector<std::string> argv{DENSMAP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return rt::run_program(argv);
}

inline void write_file(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> read_lines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Little-endian items of a byte stream, read in order.
struct Byte_Reader {
    std::string bytes;
    std::size_t pos = 0;
    bool overrun = false;
    template <class T>
    T get() {
        T v{};
        if (pos + sizeof(T) > bytes.size()) {
            overrun = true;
            return v;
        }
        std::memcpy(&v, bytes.data() + pos, sizeof(T));
        pos += sizeof(T);
        return v;
    }
    std::string text(std::size_t n) {
        if (pos + n > bytes.size()) {
            overrun = true;
            return {};
        }
        std::string s = bytes.substr(pos, n);
        pos += n;
        return s;
    }
    void skip(std::size_t n) {
        if (pos + n > bytes.size()) overrun = true;
        pos += n;
    }
};

}  // namespace densmap_test
