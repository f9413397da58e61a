#include "patterns/diffraction_pattern.h"

#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

void Reset_Pattern_Error() {
    Pattern_Error_Flag = false;
    Pattern_Error_Message.clear();
}

void Set_Pattern_Error(std::string_view message) {
    Pattern_Error_Flag = true;
    Pattern_Error_Message = ftext::fit(message, Pattern_Message_Length);
}

namespace {

template <typename T>
void fresh(std::vector<T>& v, int n, T value) {
    std::vector<T>(static_cast<std::size_t>(n), value).swap(v);
}

template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, int npts) {
    pattern.npts = npts;
    Allocate_Diffraction_Pattern(pattern);
}

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern) {
    const int n = pattern.npts;
    if (n < 1) {
        Set_Pattern_Error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
        return;
    }
    fresh(pattern.y, n, 0.0f);
    pattern.has_y = pattern.allocated_y = true;
    fresh(pattern.ycalc, n, 0.0f);
    pattern.has_ycalc = pattern.allocated_ycalc = true;
    fresh(pattern.background, n, 0.0f);
    pattern.has_background = pattern.allocated_background = true;
    fresh(pattern.x, n, 0.0f);
    pattern.allocated_x = true;
    fresh(pattern.sigma, n, 0.0f);
    pattern.has_sigma = pattern.allocated_sigma = true;
    fresh(pattern.status, n, 1);
    pattern.allocated_status = true;
    fresh(pattern.contributions, n, 0);
}

void Purge_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view mode) {
    const std::string word = ftext::trimmed(Upper_Case(mode));
    const auto drop_ycalc = [&] {
        release(pattern.ycalc);
        pattern.has_ycalc = pattern.allocated_ycalc = false;
    };
    const auto drop_background = [&] {
        release(pattern.background);
        pattern.has_background = pattern.allocated_background = false;
    };
    if (word == "DATA") {
        drop_ycalc();
        drop_background();
        release(pattern.sigma);
        pattern.has_sigma = pattern.allocated_sigma = false;
        release(pattern.status);
    } else if (word == "DATAS") {
        drop_ycalc();
        drop_background();
        release(pattern.status);
    } else if (word == "RIETV") {
        release(pattern.status);
    } else if (word == "GRAPH") {
        drop_ycalc();
        drop_background();
    }
}

}  // namespace odx
