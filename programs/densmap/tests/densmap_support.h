/*
 * Starts the densmap program for a test and reads back what it leaves on disk, as text, as lines
 * or as a decoded density grid. A test writes its input files first, then runs the program and
 * checks the exit code, then loads the output. For a binary map, the whole file goes into a
 * Byte_Reader, whose position read_binary_map moves forward through the blocks. A missing file
 * reads as empty, so it shows up as a failed expectation or an overrun, not as an exception.
 */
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
    // The stream closes when the function returns, so a program started next finds the complete
    // text.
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
    // Set by a read or skip past the end and not cleared here, so one check after the last read
    // covers the whole sequence.
    bool overrun = false;
    template <class T>
    T get() {
        T v{};
        if (pos + sizeof(T) > bytes.size()) {
            // The position stays put and the caller gets a zero value.
            overrun = true;
            return v;
        }
        // Copying the bytes allows values at unaligned offsets, which the odd block lengths
        // produce.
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

// The grid block and the map of a density-map binary file; the blocks before them
// are stepped over by their counts.
struct Binary_Map {
    int atoms = 0;
    int peaks = 0;
    int nx = 0, ny = 0, nz = 0;
    float dmin = 0.0f, dmax = 0.0f;
    float limits[6] = {};
    float steps[3] = {};
    std::vector<float> map;
    float at(int i, int j, int k) const {  // from 1
        // x runs fastest: with nx = ny = 32, at(2,1,1) is element 1, at(1,2,1) element 32 and
        // at(1,1,2) element 1024.
        return map[static_cast<std::size_t>((i - 1) + nx * ((j - 1) + ny * (k - 1)))];
    }
};

// Expects the reader at byte 0 and leaves it just after the map, at the peaks block.
inline Binary_Map read_binary_map(Byte_Reader& in) {
    Binary_Map b;
    in.skip(80 + 5 + 297);
    in.skip(4 + 20 + 16 + 12 + 5 + 5 + 5 + 90 + 4 + 1 + 2);
    const int nl = in.get<std::int32_t>();
    in.skip(static_cast<std::size_t>(12 * nl) + 51 + 80 + 4 + 12 + 4);
    const int mult = in.get<std::int32_t>();
    in.skip(4 + static_cast<std::size_t>(98 * mult) + 24);
    const int orbits = in.get<std::int32_t>();
    for (int w = 0; w < orbits; ++w) {
        const int p = in.get<std::int32_t>();
        // Each orbit has its own p, so its length must be read before the next orbit can be found.
        in.skip(40 + static_cast<std::size_t>(40 * p));
    }
    b.atoms = in.get<std::int32_t>();
    in.skip(static_cast<std::size_t>(599 * b.atoms));
    in.skip(652 + 24);
    b.peaks = in.get<std::int32_t>();
    b.nx = in.get<std::int32_t>();
    b.ny = in.get<std::int32_t>();
    b.nz = in.get<std::int32_t>();
    b.dmin = in.get<float>();
    b.dmax = in.get<float>();
    for (float& v : b.limits) v = in.get<float>();
    for (float& v : b.steps) v = in.get<float>();
    in.skip(8);
    b.map.resize(static_cast<std::size_t>(b.nx) * static_cast<std::size_t>(b.ny) * static_cast<std::size_t>(b.nz));
    for (float& v : b.map) v = in.get<float>();
    return b;
}

}  // namespace densmap_test
