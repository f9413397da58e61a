// Background patterns of other phases on the observed points, with the reflection lists
// that make them phases of the profile file.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "patterns/pattern_data_checks.h"
#include "runtime/format.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"

namespace stackfold {
namespace {

// The line of the file that holds value number `index` (from 0) of the values that start
// after line `header_lines`.
int line_of_value(const std::string& rest, std::size_t index, int header_lines) {
    std::istringstream lines(rest);
    std::size_t seen = 0;
    int line = header_lines;
    for (std::string text; std::getline(lines, text);) {
        ++line;
        for (char& c : text)
            if (c == ',') c = ' ';
        std::istringstream words(text);
        for (std::string w; words >> w;)
            if (seen++ == index) return line;
    }
    return line;
}

// Reads the three leading numbers of a background pattern file, on as many lines as they
// take: the number of the line that holds the third, 0 when the file does not start with
// three numbers.
int read_leading_numbers(std::istream& in) {
    int count = 0, line_number = 0;
    for (std::string text; count < 3 && std::getline(in, text);) {
        ++line_number;
        for (char& c : text)
            if (c == ',') c = ' ';
        std::istringstream words(text);
        for (std::string w; count < 3 && words >> w; ++count) {
            float v = 0.0f;
            if (!rt::read_list_from(w, v).ok()) return 0;
        }
    }
    return count == 3 ? line_number : 0;
}

void tell_damaged(const std::string& name, int line) {
    rt::write(6, "(a)", " =>" + odx::Pattern_Fault_Message(name, line, odx::Pattern_Data_Fault::value));
}

}  // namespace

bool Read_Background_Patterns() {
    const Stacking_Model_Type& m = Stacking_Model;
    const int n = std::min(m.n_bgr_patterns, int(bgr_pattern_table.size()));
    if (n < 1) return true;
    const int npts = int(bgr_pattern_table[0].size());
    bgr_reflection_count.fill(0);
    bgr_reflection_hkl.assign(std::size_t(std::max(n, 0)), {});
    bgr_reflection_position.assign(std::size_t(std::max(n, 0)), {});
    for (int k = 0; k < n; ++k) {
        const std::string name = odx::ftext::adjustl(m.bgr_pattern_file[std::size_t(k)]);
        std::ifstream in(name);
        if (!in) {
            rt::write(6, "(a)", " => ERROR: the background pattern file " + name + " cannot be opened");
            return false;
        }
        // Three numbers that are not used (the rest of the line of the third is skipped),
        // then one value per point from the next line on.
        const int header_lines = read_leading_numbers(in);
        if (header_lines == 0) {
            rt::write(6, "(a)", " => ERROR: the background pattern file " + name + " does not start with three numbers");
            return false;
        }
        std::stringstream rest;
        rest << in.rdbuf();
        std::vector<float>& column = bgr_pattern_table[std::size_t(k)];
        if (!column.empty() && !rt::read_list_from(rest.str(), column).ok()) {
            rt::write(6, "(a,i6,a)", " => ERROR: the background pattern file " + name + " holds fewer than ", npts, " values");
            return false;
        }
        for (std::size_t j = 0; j < column.size(); ++j) {
            if (odx::Check_Pattern_Value(column[j]) != odx::Pattern_Data_Fault::none) {
                tell_damaged(name, line_of_value(rest.str(), j, header_lines));
                return false;
            }
        }
        const std::string hkl = odx::ftext::adjustl(m.bgr_hkl_file[std::size_t(k)]);
        if (hkl.empty()) continue;
        std::ifstream hin(hkl);
        if (!hin) {
            rt::write(6, "(a)", " => ERROR: the reflection file " + hkl + " cannot be opened");
            return false;
        }
        std::string line;
        for (int skip = 0; skip < 3 && std::getline(hin, line); ++skip) {
        }
        int line_number = 3;
        while (std::getline(hin, line)) {
            ++line_number;
            int h = 0, kk = 0, l = 0, unused = 0;
            float unused_real = 0.0f, position = 0.0f;
            if (!rt::read_list_from(line, h, kk, l, unused, unused_real, position).ok()) {
                rt::write(6, "(a)", " => ERROR: unreadable reflection line in " + hkl + ": " + line);
                return false;
            }
            if (odx::Check_Pattern_Value(position) != odx::Pattern_Data_Fault::none) {
                tell_damaged(hkl, line_number);
                return false;
            }
            bgr_reflection_hkl[std::size_t(k)].push_back({h, kk, l});
            bgr_reflection_position[std::size_t(k)].push_back(position);
        }
        bgr_reflection_count[std::size_t(k)] = int(bgr_reflection_hkl[std::size_t(k)].size());
    }
    return true;
}

}  // namespace stackfold
