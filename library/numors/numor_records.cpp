/*
 * Resets and sizes the records of powder and single-crystal runs and keeps the module's latest
 * error, a new one replacing the old. The allocators rebuild a list and hand each record to the
 * matching initialiser, which leaves the error state alone.
 */
#include "numors/numor_records.h"

#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

void Reset_Numor_Error() {
    Numor_Error_Flag = false;
    Numor_Error_Message.clear();
}

void Set_Numor_Error(std::string_view message) {
    Numor_Error_Flag = true;
    // Cut first, then trimmed, so blanks that end up at the cut go too: if character 150 is blank,
    // at most 149 are kept.
    Numor_Error_Message = std::string(ftext::trim_right(message.substr(0, Numor_Error_Message_Width)));
}

std::string Numor_Six_Digits(int numor) { return rt::format("(i6.6)", numor); }

namespace {

int size_or_zero(std::optional<int> n) { return n ? *n : 0; }

Matrix<float> zero_array(std::optional<int> rows, std::optional<int> nframes) {
    // The record still keeps the size that was given: 5 angles without a frame count store nangles
    // 5 beside a 0 x 0 matrix.
    if (!rows || !nframes || *rows <= 0 || *nframes <= 0) return {};
    return Matrix<float>(*rows, *nframes, 0.0f);
}

}  // namespace

void Init_Powder_Numor(Powder_Numor_Type& numor, std::optional<int> nangles, std::optional<int> ncells,
                       std::optional<int> nframes) {
    // Has to come first, as it would wipe sizes and arrays set before it.
    numor = Powder_Numor_Type{};
    numor.nangles = size_or_zero(nangles);
    numor.ncells = size_or_zero(ncells);
    numor.nframes = size_or_zero(nframes);
    numor.frame_values = zero_array(nangles, nframes);
    numor.counts = zero_array(ncells, nframes);
}

void Init_SXTAL_Numor(SXTAL_Numor_Type& numor, std::optional<int> nangles, std::optional<int> npixels,
                      std::optional<int> nframes) {
    numor = SXTAL_Numor_Type{};
    numor.nangles = size_or_zero(nangles);
    numor.npixels = size_or_zero(npixels);
    numor.nframes = size_or_zero(nframes);
    numor.frame_values = zero_array(nangles, nframes);
    numor.counts = zero_array(npixels, nframes);
}

// Cells come before angles here but after them in Init_Powder_Numor; a swap would compile
// unnoticed.
void Allocate_Powder_Numors(int n, std::optional<int> ncells, std::optional<int> nangles, std::optional<int> nframes,
                            std::vector<Powder_Numor_Type>& numors) {
    numors.clear();
    numors.shrink_to_fit();
    numors.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    for (auto& r : numors) Init_Powder_Numor(r, nangles, ncells, nframes);
}

void Allocate_SXTAL_Numors(int n, std::optional<int> npixels, std::optional<int> nangles, std::optional<int> nframes,
                           std::vector<SXTAL_Numor_Type>& numors) {
    numors.clear();
    numors.shrink_to_fit();
    // A negative n cast directly would become a huge unsigned size.
    numors.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    for (auto& r : numors) Init_SXTAL_Numor(r, nangles, npixels, nframes);
}

}  // namespace odx
