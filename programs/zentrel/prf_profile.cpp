#include "zentrel/prf_profile.h"

#include <cstdint>
#include <cstdlib>

namespace zentrel {

void Clear_Prf_Profile(Prf_Profile& profile) { profile = Prf_Profile{}; }

void Copy_Prf_Profile(const Prf_Profile& source, Prf_Profile& destination) {
    if (&source == &destination) return;
    destination = source;
}

// The whole record is reset, header values, flags and point arrays included: the profile
// and raw-file readers set only what their files give, and a profile read into a freed slot
// would otherwise show the deleted one's temperature and be normalised by its monitor.
void Clear_Pattern(odx::Diffraction_Pattern& pattern) { pattern = odx::Diffraction_Pattern{}; }

void Copy_Pattern(const odx::Diffraction_Pattern& source, odx::Diffraction_Pattern& destination) {
    if (&source == &destination) return;
    destination = source;
}

int Prf_Code_Phase_Of(int phase) { return phase <= 8 ? phase : 8 - phase; }

int Pack_Reflection_Code(int h, int k, int l, int wavelength, int code_phase) {
    const std::int64_t code = std::int64_t(code_phase) * (std::int64_t(1) << 27) + std::int64_t(wavelength) * (1 << 24) +
                              std::int64_t(h + 128) * 65536 + std::int64_t(k + 128) * 256 + std::int64_t(l + 128);
    return static_cast<int>(code);
}

Unpacked_Prf_Code Unpack_Reflection_Code(int code) {
    Unpacked_Prf_Code u;
    const int p = code / (1 << 27);  // truncation toward zero
    u.phase = p >= 0 ? p : 8 - p;
    const std::int64_t m = std::llabs(std::int64_t(code));
    u.h = int((m / 65536) % 256) - 128;
    u.k = int((m / 256) % 256) - 128;
    u.l = int(m % 256) - 128;
    u.wavelength = int((m / (1 << 24)) % 8);
    return u;
}

}  // namespace zentrel
