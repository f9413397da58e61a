#pragma once
// Reflection lists with structure factors and the simulated powder pattern.
#include <array>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "reflections/reflection_records.h"

namespace tavrex {

struct powder_requests_type {
    // Range of GEN_HKL: kind flags, limits in the unit of the kind.
    bool kind_STL = false, kind_Q = false, kind_D = false, kind_2TH = false, kind_TH = false;
    float range_min = 0.0f, range_max = 0.0f;
    bool out = false, pattern = false, size = false, PM2K = false;
    float particle_size = 0.0f;
    bool keyword_GEN_HKL = false;
};
inline powder_requests_type powder_requests;
// The same request under the name of the reflection generation it asks for.
inline powder_requests_type& gen_hkl_request = powder_requests;
// The most reflections a GEN_HKL list may hold: a list beyond it would not fit in memory
// (the fuzz driver lowers it to keep each of its runs short).
inline double gen_hkl_list_limit = 2.0e7;

// Pattern settings of one radiation.
struct pattern_set {
    float U, V, W, eta0, eta1, step, xmin, xmax, background, scale;
    float R = 20.0f;
};
inline pattern_set x_pattern{0.0055f, -0.0015f, 0.0036f, 0.3f, 0.0f, 0.01f, 0.0f, 120.0f, 50.0f, 0.01f};
inline pattern_set n_pattern{0.0146f, -0.0375f, 0.0475f, 0.01f, 0.0f, 0.025f, 0.0f, 140.0f, 50.0f, 100.0f};
inline bool pdp_cu = true;

// Lorentz-polarisation factor: letter 'X' for X-rays, any other for neutrons.
float LP_factor(char beam, float two_theta);
// Pseudo-Voigt width and Lorentzian fraction of a Gaussian and a Lorentzian width.
void combine_GL_widths(float HG, float HL, float& H, float& eta);
// The two residuals whose roots split a pseudo-Voigt width: in the Lorentzian share x of the
// current fraction, and in the Gaussian width HG of the current width and Lorentzian width.
float mixing_residual(float x);
float width_residual(float HG);
// Gaussian and Lorentzian widths of a pseudo-Voigt width H with the current fraction.
void split_pV_widths(float H, float& HG, float& HL);
// Width and fraction of a point at two_theta once the particle size broadens its peaks.
void calcul_new_profile(float H, float two_theta, float& H_new, float& eta_new);

// Reflections requested with SF_HKL (h, k, l as given). A list of its own beside the HKL
// requests: in one shared table with a count per keyword, each SF_HKL would overwrite the HKL
// reflection at its position (and the other way round), so d-spacings or structure factors
// would be listed for a reflection the other keyword asked for.
inline std::vector<std::array<float, 3>> sfac_hkl_list;
// SFAC_HKL was given (with or without a cell).
inline bool keyword_SFAC_HKL = false;
inline int sfac_hkl_count() { return static_cast<int>(sfac_hkl_list.size()); }
void calcul_SFAC_hkl();

// The lattice points of the shell smin <= sin(theta)/lambda <= smax (Friedel mates and
// absences counted), counted row by row along the longest axis: the volume of the sphere
// alone misses a sphere thinner than the spacing of the rows (a cell with one very long axis
// holds one row of many points). The count stops once past `limit`; a shell of more rows
// than can be counted gives infinity.
double lattice_points_in_shell(const odx::Cell_Type& cell, float smin, float smax, double limit);
void identify_gen_hkl(const std::vector<std::string>& args, bool pattern_request);
void run_gen_hkl(bool pattern_request);
void generate_HKL();
void create_diffraction_pattern(char beam, float wavelength, float tth_min, float tth_max,
                                const odx::Reflection_List_Type& list, const std::vector<float>& two_theta,
                                const std::vector<float>& intensity, const odx::Atom_List_Type& atoms);

}  // namespace tavrex
