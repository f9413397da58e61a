#pragma once
// Text graphics files (.zgf) for the plotting program, and the element-property and
// rare-earth resonance listings that write them.
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

constexpr int plot_file_unit = 11;
// Name of the last plot file written, shared by the plot writers.
inline std::string plot_file_name;

// Complete one-pattern file of a plot kind ("sinTheta", "bcoh", "RE_data_mod", "f0 :FE", ...);
// each comment is written at `comment_length` characters.
void write_plot_file_header(const std::string& file_name, const std::vector<float>& x, const std::vector<float>& y,
                            const std::vector<std::string>& comments, int n, std::string_view key,
                            std::size_t comment_length = 64);
// The data lines of one pattern on an open channel.
void write_ZGF_data_lines(int channel, const std::vector<float>& x, const std::vector<float>& y,
                          const std::vector<std::string>& comments, int n, std::size_t comment_length = 64);
// Shows a finished file with the plotting program when it is installed (ZENTREL set);
// otherwise, with `warn`, says that it is not.
void show_plot_file(const std::string& file_name, bool warn);

// The points of the next plot of a reflection file or an element table, six parallel arrays.
struct ZGF_data_type {
    bool allocated = false;
    std::vector<float> X, Y;
    std::vector<int> h, k, l;
    std::vector<std::string> string;  // labels, 64 characters
};
inline ZGF_data_type ZGF_data;
// The six arrays by their own names.
inline std::vector<float>& ZGF_data_X() { return ZGF_data.X; }
inline std::vector<float>& ZGF_data_Y() { return ZGF_data.Y; }
inline std::vector<int>& ZGF_data_h() { return ZGF_data.h; }
inline std::vector<int>& ZGF_data_k() { return ZGF_data.k; }
inline std::vector<int>& ZGF_data_l() { return ZGF_data.l; }
inline std::vector<std::string>& ZGF_data_string() { return ZGF_data.string; }
// Sizes the arrays to n points (a negative n counts as 0); the previous points are dropped.
void allocate_ZGF_data(int n);
void deallocate_ZGF_data();

// Plot requests and the rare-earth selection of the data keywords.
struct atomic_data_requests_type {
    bool neutron_plot = false, neutron_plot_all = false, rare_earth_requested = false;
    bool xray_plot = false, density_plot = false, radius_plot = false, weight_plot = false;
    bool keyword_neutrons = false, keyword_xrays = false, keyword_density = false, keyword_radius = false,
         keyword_weight = false;
};
inline atomic_data_requests_type atomic_data_requests;
struct current_isotope_type {
    int number = 0;
    std::string label;
    int count = 0;
};
inline current_isotope_type current_isotope;
// The label of the isotope in the main legend of the resonance plot kinds.
inline std::string plot_isotope_label;

// One property of the elements 1 to 96 ("neutrons", "xrays", "density", "radius",
// "weight") or the resonance table of the current isotope ("neutrons_RE", "neutrons_RE_ALL").
void write_data(std::string_view table);

bool identify_data_keyword(const std::string& keyword, int argument_count);
bool run_data_keyword(const std::string& keyword);
// The keyword-file runner: every data table asked for, in the fixed order.
void run_data_file_steps();

}  // namespace tavrex
