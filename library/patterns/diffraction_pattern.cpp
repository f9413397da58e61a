/*
 * Keeps the shared error state and manages the memory of a pattern's point arrays. Allocation
 * builds a complete new set in local vectors and then swaps it into the record, while purging
 * frees the arrays a given use can do without and clears the matching flags. Failures are reported
 * only through the error state, which a successful allocation does not reset, so callers clear it
 * beforehand and test it afterwards.
 */
#include "patterns/diffraction_pattern.h"

#include <new>
#include <string>

#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

void Reset_Pattern_Error() {
    Pattern_Error_Flag = false;
    Pattern_Error_Message.clear();
}

void Set_Pattern_Error(std::string_view message) {
    // A later error replaces the message of an earlier one.
    Pattern_Error_Flag = true;
    // The message field holds 150 characters; a longer text is cut there.
    Pattern_Error_Message = std::string(ftext::trim_right(message.substr(0, 150)));
}

namespace {

template <typename T>
void fresh(std::vector<T>& v, int n, T value) {
    std::vector<T>(static_cast<std::size_t>(n), value).swap(v);
}

template <typename T>
void release(std::vector<T>& v) {
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<T>().swap(v);
}

}  // namespace

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, int npts) {
    // Stored before the length check, so after a failure npts holds the requested length while the
    // arrays keep their old one.
    pattern.npts = npts;
    Allocate_Diffraction_Pattern(pattern);
}

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern) {
    const int n = pattern.npts;
    if (n < 1) {
        Set_Pattern_Error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
        return;
    }
    // All seven arrays are made before any is replaced: when memory runs out the record
    // keeps its previous arrays.
    std::vector<float> y, ycalc, background, x, sigma;
    std::vector<int> status, contributions;
    try {
        fresh(y, n, 0.0f);
        fresh(ycalc, n, 0.0f);
        fresh(background, n, 0.0f);
        fresh(x, n, 0.0f);
        fresh(sigma, n, 0.0f);
        fresh(status, n, 1);
        fresh(contributions, n, 0);
    } catch (const std::bad_alloc&) {
        Set_Pattern_Error(" Not enough memory to allocate Diffraction_Pattern with " + std::to_string(n) + " points");
        return;
    }
    // Swaps of vectors do not throw, so the record changes as a whole. The old arrays, now in the
    // locals, are freed on return, so both sets exist until then.
    pattern.y.swap(y);
    pattern.has_y = pattern.allocated_y = true;
    pattern.ycalc.swap(ycalc);
    pattern.has_ycalc = pattern.allocated_ycalc = true;
    pattern.background.swap(background);
    pattern.has_background = pattern.allocated_background = true;
    pattern.x.swap(x);
    pattern.allocated_x = true;
    pattern.sigma.swap(sigma);
    pattern.has_sigma = pattern.allocated_sigma = true;
    pattern.status.swap(status);
    pattern.allocated_status = true;
    pattern.contributions.swap(contributions);
}

// npts stays unchanged, so a purged array must not be indexed up to it.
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
        // Unlike DATA, this keeps sigma.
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
