#pragma once
// The stacking-fault engine's working copy of the model: layer cell, layer types and
// their atoms, species, the stacking (explicit sequence or recursive statistics), the
// transition tables, radiation, broadening and the limits of a calculation, with the
// fields that the preparation derives before each calculation.
//
// Pair tables are indexed [i][j] for the transition in which a layer of type j+1
// follows a layer of type i+1. Counts and layer types keep their 1-based values.
#include <array>
#include <complex>
#include <string>
#include <vector>

namespace stackfold {

inline constexpr int max_layer_types = 20;
inline constexpr int max_unique_layers = 20;
inline constexpr int max_layer_atoms = 200;
inline constexpr int max_species = 20;
inline constexpr int max_sequence = 5000;
inline constexpr int spectrum_capacity = 200001;

using cplx = std::complex<double>;
using Pair_Table = std::array<std::array<double, max_layer_types>, max_layer_types>;
using Pair_Flags = std::array<std::array<bool, max_layer_types>, max_layer_types>;

struct Layer_Atom {
    std::string atom_name;  // four characters at most, the species key
    int atom_number = 0;
    std::array<double, 3> atom_pos{};  // fractions; times 2 pi once scaled
    double atom_B = 0.0;
    double atom_occ = 1.0;
    int atom_type = 0;    // species index, 1-based
    double hx_ky = 0.0;   // h x + k y of the rod being handled
};

struct Engine_Model_Type {
    double pi = 3.141592653589793;
    double two_pi = 6.283185307179586;
    double deg2rad = 0.017453292519943295;
    double rad2deg = 57.29577951308232;

    // Layer cell and reciprocal constants.
    double cell_a = 0.0, cell_b = 0.0, cell_c = 0.0, cell_gamma = 0.0;
    double a0 = 0.0, b0 = 0.0, c0 = 0.0, d0 = 0.0, ab0 = 0.0, bc0 = 0.0, ca0 = 0.0;

    // Radiation: 0 X-ray, 1 neutron, 2 electron.
    int radiation = 0;
    double lambda1 = 0.0, lambda2 = 0.0, ratio = 0.0;

    // Layer types and fundamental layers.
    int n_layers = 0;
    std::array<int, max_layer_types> unique_of_layer{};
    std::array<double, max_layer_types> existence_prob{};
    int n_unique_layers = 0;
    std::array<int, max_unique_layers> layer_symmetry{};  // 0 NONE, 1 CENTROSYMMETRIC
    std::array<int, max_unique_layers> n_layer_atoms{};
    std::array<std::vector<Layer_Atom>, max_unique_layers> atoms;
    std::array<int, max_unique_layers> high_atom_z{};
    std::array<int, max_unique_layers> low_atom_z{};

    // Species.
    int n_atom_types = 0;
    std::array<std::string, max_species> species_symbol;
    std::array<std::array<double, 9>, max_species> xray_coef{};
    std::array<double, max_species> neutron_b{};
    std::array<int, max_species> species_Z{};

    // Stacking.
    bool recursive = false;
    bool infinite = false;
    bool explicit_ = false;  // "explicit" in the model's own terms
    bool random_given = false;
    bool semirandom_given = false;
    bool specific_stacking = false;
    std::array<int, 4> seq_segment{};  // first and last position, layers A and B of SEQ
    // Per layer type: its own atoms, or the earlier layer it equals.
    std::vector<bool> layer_is_unique;
    std::vector<int> layer_equal_to;
    std::string title;
    float l_cnt = 0.0f;
    std::array<int, max_sequence> layer_sequence{};
    bool finite_width = false;
    double width_a = 0.0, width_b = 0.0;

    // Transitions.
    Pair_Table alpha{};
    std::array<std::array<std::array<double, 3>, max_layer_types>, max_layer_types> stacking_vector{};
    Pair_Table C11{}, C22{}, C33{}, C12{}, C13{}, C23{};
    Pair_Table transition_factor{};

    // Derived by the preparation.
    Pair_Flags pair_exists{};
    Pair_Flags pair_no_fw{};
    bool fw_all_zero = true;
    bool fw_uniform = true;
    double C11_common = 0.0, C22_common = 0.0, C33_common = 0.0;
    double C12_common = 0.0, C13_common = 0.0, C23_common = 0.0;
    bool all_centrosymmetric = false;
    std::array<bool, max_unique_layers> same_B_in_layer{};
    bool single_type_sequence = false;
    std::array<int, 10> power_digits{};
    int power_top = 0;
    double mean_Rz = 0.0;
    bool Rz_uniform = false;
    std::array<double, 201> width_profile{};  // index n + 100 for n = -100..100
    double width_profile_step = 0.0;
    double width_profile_scale = 0.0;
    double sample_max_angle = 0.0;
    int trials_per_element = 0;
    int h_bound = 0, k_bound = 0;
    double l_bound = 0.0;
    double threshold_intensity = 0.0;
    bool l_mirror_symmetric = false;
    double max_symmetry_deviation = 0.0;

    // Integration wedge of the powder spectrum.
    std::array<double, 2> wedge_start{1.0, 0.0};
    std::array<double, 2> wedge_end{1.0, 0.0};
    double wedge_start_angle = 0.0, wedge_end_angle = 0.0;
    double wedge_multiplicity = 1.0, wedge_edge_weight = 1.0;
    bool wedge_exclude_end = true;

    // Instrumental broadening: 0 none, 3 pseudo-Voigt, 4 Gaussian, 5 Lorentzian.
    int broadening = 0;
    double u = 0.0, v = 0.0, w = 0.0;
    float x = 0.0f, Dg = 0.0f, Dl = 0.0f;
    float pv_gamma = 0.0f;
    bool trim_origin = false;

    // Limits of the calculation.
    double th2_min = 0.0, th2_max = 0.0, d_theta = 0.0;
    int n_points = 0;
    int i_plane = 0, loglin = 0;
    double l_upper = 0.0, brightness = 0.0;
    std::string symmetry_text;
    int symmetry_code = 0;
    // The diffraction symmetry was given in the input (false: UNKNOWN, found by GET_SYM).
    bool symmetry_given = false;
    double symmetry_tolerance = 0.0;
    bool mirror_ac = false, mirror_bc = false;

    // Streaks: rods (h, k) scanned from l0 to l1 in steps dl; streak s starts at point
    // streak_start[s-1] (1-based), the last entry is the last point.
    int streak_count = 0;
    std::vector<int> streak_h, streak_k, streak_start;
    std::vector<float> streak_l0, streak_l1;
    std::vector<double> streak_dl;
    int adaptive_integration = 0;
    bool unbroaden = false;
    float tch_HG = 0.0f, tch_HL = 0.0f, tch_H = 0.0f, tch_eta = 0.0f;

    std::string sfc_file_name = "data.sfc";
    int console_unit = 5;
};

// The one model of the run.
inline Engine_Model_Type Engine_Model;

// Spectra before and after instrumental broadening; point p (1-based) at index p - 1.
inline std::vector<double> raw_spectrum(spectrum_capacity + 1, 0.0);
inline std::vector<double> broadened_spectrum(spectrum_capacity + 1, 0.0);

// Scattering angle 2 theta (degrees) of every point of a streak spectrum.
inline std::vector<float> point_two_theta(spectrum_capacity + 1, 0.0f);

// Driver values read by the engine.
inline int recalc_raw_spectrum = 0;
inline int cost_evaluations = 0;

void Calc_Reciprocal_Constants();
void Scale_Layer_Atom_Coordinates();
void Init_Transition_Factors();

// 1/d^2 of (h, k, l) with the reciprocal constants of the model.
inline double q2_of(int h, int k, double l) {
    const Engine_Model_Type& m = Engine_Model;
    return m.a0 * double(h * h) + m.b0 * double(k * k) + m.c0 * l * l + m.d0 * double(h * k);
}

// Nearest integer, halves away from zero; beyond the integers it is held at the nearest
// limit (0 for a value that is not a number), so that no conversion overflows.
inline int nint(double x) {
    if (!(x > -2147483647.5 && x < 2147483647.5)) return x > 0.0 ? 2147483647 : x < 0.0 ? -2147483647 : 0;
    return x >= 0.0 ? int(x + 0.5) : -int(-x + 0.5);
}

}  // namespace stackfold
