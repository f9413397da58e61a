#pragma once
// The deterministic test data of the transform tables (see the generator
// under tools/reflections_oracle/).
#include <complex>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace odx_test {

struct Lcg {
    std::uint64_t s;
    explicit Lcg(std::uint64_t seed) : s(seed) {}
    double real() {
        s = (s * 1103515245ULL + 12345ULL) % (1ULL << 31);
        return static_cast<double>(s) / static_cast<double>(1ULL << 31) - 0.5;
    }
    std::vector<std::complex<float>> cplx(std::size_t n) {
        std::vector<std::complex<float>> v(n);
        for (auto& z : v) {
            const double re = real();
            z = {static_cast<float>(re), static_cast<float>(real())};
        }
        return v;
    }
};

// Reads "name count" followed by count lines "re im".
inline bool read_block(std::istream& in, std::string& name, std::vector<std::complex<double>>& v) {
    std::size_t n = 0;
    if (!(in >> name >> n)) return false;
    v.resize(n);
    for (auto& z : v) {
        double re = 0, im = 0;
        in >> re >> im;
        z = {re, im};
    }
    return true;
}

inline void skip_comments(std::istream& in) {
    while (in.peek() == '#') {
        std::string line;
        std::getline(in, line);
    }
}

}  // namespace odx_test
