#pragma once
// Small refinement arrays and captured listings for the tests of the cycle folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"

namespace korvane::testing {

template <class T>
void make_array(Dyn_Array<T>& a, int n1, int n2 = -1) {
    a.release();
    a.allocated = true;
    a.n1 = n1;
    a.n2 = n2 < 0 ? 1 : n2;
    a.rank = n2 < 0 ? 1 : 2;
    a.data.assign(static_cast<std::size_t>(a.n1) * a.n2, T{});
}

// Refinement arrays for max_param parameters (RJAC max_param x max_param).
inline void make_refinement_arrays(int max_param) {
    make_array(RJAC, max_param, max_param);
    make_array(VX, max_param);
    make_array(VALX, max_param + 1);
    make_array(SVALX, max_param + 1);
    make_array(NUMPAR, max_param);
    make_array(IANA, max_param);
    make_array(SHF, max_param);
    make_array(VLIM1, max_param);
    make_array(VLIM2, max_param);
    make_array(JPOUT, max_param);
    make_array(NAMPAR, max_param);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Run log on unit 40 and listings on units 7 and 8, each in a file of the scratch folder.
struct Captured_Output {
    Captured_Output() {
        rt::open_write(40, "run.log");
        rt::open_write(7, "run.out");
        rt::open_write(8, "run.sum");
        Output_Unit = 40;
    }
    ~Captured_Output() { close(); }
    void close() {
        rt::close(40);
        rt::close(7);
        rt::close(8);
        Output_Unit = 6;
    }
    std::string log() { rt::flush(40); return read_file("run.log"); }
    std::string out() { rt::flush(7); return read_file("run.out"); }
    std::string sum() { rt::flush(8); return read_file("run.sum"); }
};

// Lines of a listing, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> r;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) r.push_back(l);
    return r;
}

// True when the listing holds the line exactly.
inline bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}

struct Stopped {};

// Turns a program stop into an exception for the length of a test.
struct Catch_Stop {
    rt::StopHandler previous;
    Catch_Stop() : previous(rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; })) {}
    ~Catch_Stop() { rt::set_stop_handler(previous); }
};

}  // namespace korvane::testing
