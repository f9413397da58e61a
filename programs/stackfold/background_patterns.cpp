// Background patterns of other phases on the observed points, with the reflection lists
// that make them phases of the profile file.
#include <fstream>
#include <sstream>

#include "runtime/format.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"

namespace stackfold {
namespace {

}  // namespace

bool Read_Background_Patterns(int npts) {
    const Stacking_Model_Type& m = Stacking_Model;
    const int n = m.n_bgr_patterns;
    bgr_pattern_table.assign(std::size_t(std::max(n, 0)), std::vector<float>(std::size_t(std::max(npts, 0)), 0.0f));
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
        std::string first;
        std::getline(in, first);
        std::stringstream rest;
        rest << in.rdbuf();
        // The first line holds three numbers that are not used; then one value per point.
        std::vector<float>& column = bgr_pattern_table[std::size_t(k)];
        if (!column.empty() && !rt::read_list_from(rest.str(), column).ok()) {
            rt::write(6, "(a,i6,a)", " => ERROR: the background pattern file " + name + " holds fewer than ", npts, " values");
            return false;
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
        while (std::getline(hin, line)) {
            int h = 0, kk = 0, l = 0, unused = 0;
            float unused_real = 0.0f, position = 0.0f;
            if (!rt::read_list_from(line, h, kk, l, unused, unused_real, position).ok()) {
                rt::write(6, "(a)", " => ERROR: unreadable reflection line in " + hkl + ": " + line);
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
