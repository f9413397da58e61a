#include "profiles/fast_profiles.h"

namespace korvane {

void Calc_Reflection_Profiles_Fast(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                   const std::array<float, 3>& H, int wavelength, float GGI, float CCI, float FF,
                                   float corr, int npar, std::span<float> dersto, Reflection_Profile& out,
                                   int& neg_G, int& neg_L) {
    Reflection_Setup_Inputs f = in;
    f.Strain_Deriv = f.Size_Deriv = f.Shift_Deriv = nullptr;
    f.Ph_Shift = false;
    f.Special_Slot = 0;
    Calc_Reflection_Profiles(f, H, wavelength, 0.0f, 0.0f, 0.0f, GGI, CCI, FF, corr, npar, dersto, out, neg_G, neg_L);
    if (!out.Valid) return;
    out.Position = Shifted_Position(pat, nullptr, false, out.Two_Theta);
    out.Position_Ready = true;
}

void Calc_Reflection_Profiles_PV(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                 const std::array<float, 3>& H, int wavelength, float strain, float size,
                                 float hkl_shift, float GGI, float CCI, float FF, float corr, int npar,
                                 std::span<float> dersto, Reflection_Profile& out, int& neg_G, int& neg_L) {
    Reflection_Setup_Inputs f = in;
    f.Npr = Npr_TCH;
    f.Ph_Shift = false;
    Calc_Reflection_Profiles(f, H, wavelength, strain, size, hkl_shift, GGI, CCI, FF, corr, npar, dersto, out, neg_G,
                             neg_L);
    if (!out.Valid) return;
    out.Position = Shifted_Position(pat, nullptr, false, out.Two_Theta);
    out.Position_Ready = true;
}

}  // namespace korvane
