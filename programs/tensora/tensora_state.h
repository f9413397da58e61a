#pragma once
// The one run state of the representation analysis: names and switches, flags, the
// group and k, the operator table, the irrep table, the sites and the representation
// data of the current site. Every step reads and writes it directly.
#include <array>
#include <string>
#include <vector>

#include "math/vec3_types.h"
#include "reflections/propagation_vectors.h"
#include "spacegroups/space_group_record.h"

namespace tensora {

using odx::Mat3i;
using odx::Vec3;

inline constexpr int Max_Ops = 48;
inline constexpr int Max_Irreps = 24;
inline constexpr int Max_Irrep_Dim = 48;
#if defined(TENSORA_SMALL_CAPACITY)
// The fuzz build: few and small sites, each input well under the driver's time limit.
inline constexpr int Max_Sites = 8;
inline constexpr int Max_Site_Atoms = 8;
#else
inline constexpr int Max_Sites = 250;
inline constexpr int Max_Site_Atoms = 48;  // the largest orbit of a point group in its primitive cell
#endif
inline constexpr int Max_Split_Messages = 10;

// Channels of a run.
inline constexpr int Input_Unit = 1;
inline constexpr int Listing_Unit = 2;
inline constexpr int Block_Unit = 4;

// Matrix of one irrep for one operator, element (r, c) at [r-1][c-1]; modulus and
// phase in turns.
struct Irrep_Matrix {
    std::vector<float> modulus;  // dim x dim, row-major
    std::vector<float> phase;
};

struct Tensora_Run_State {
    // Run names and switches
    std::string cmd_argument;
    std::string file_code;
    std::string input_file;
    std::string listing_file;
    bool full_output = true;
    std::array<int, 3> sign_exponents{};

    // Flags
    bool have_symbol = false;
    bool have_generators = false;
    bool have_kvec = false;
    bool have_basir = false;
    bool have_atoms = false;
    bool too_many_sites = false;
    bool irreps_from_file = false;
    bool full_group_ir = false;
    bool extended_little_group = false;

    // Group and propagation vector
    std::string title;
    std::string spgr_symbol;
    std::string generators_text;
    Vec3 k_vector{};
    std::string bz_label;
    bool k_equiv_minus_k = false;
    odx::Space_Group_Type space_group;
    char lattice_letter = 'P';
    odx::Star_Of_K_Type star_of_k;

    // Operator table
    int n_ops = 0;
    std::array<Mat3i, Max_Ops> op_rotation{};
    std::array<Vec3, Max_Ops> op_translation{};
    std::array<std::string, Max_Ops> op_label;
    std::array<std::string, Max_Ops> op_text;
    std::array<int, Max_Ops> op_det{};
    // Filled by the listing of the irreps
    std::array<float, Max_Ops> op_phase_factor{};
    std::array<std::string, Max_Ops> op_int_symbol;
    std::array<std::string, Max_Ops> op_seitz;

    // Irrep table: irrep_matrix[j][g]
    int n_irreps = 0;
    std::array<int, Max_Irreps> irrep_dims{};
    std::array<bool, Max_Irreps> irrep_is_complex{};
    // Norm of the character of a physically irreducible representation: 1 for a real irrep,
    // 2 for a complex irrep joined with its conjugate, 4 for a quaternionic one doubled
    std::array<int, Max_Irreps> irrep_norm = [] {
        std::array<int, Max_Irreps> a{};
        a.fill(1);
        return a;
    }();
    std::array<std::array<Irrep_Matrix, Max_Ops>, Max_Irreps> irrep_matrix;
    std::array<std::array<float, Max_Ops>, Max_Irreps> irrep_char_re{};
    std::array<std::array<float, Max_Ops>, Max_Irreps> irrep_char_im{};

    // Site table: [s-1][j-1]
    int n_sites = 0;
    int polar_flag = 1;
    int cell_flag = 1;
    std::array<int, Max_Sites> site_n_atoms{};
    std::vector<std::array<std::string, Max_Site_Atoms>> site_atom_label =
        std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
    std::vector<std::array<Vec3, Max_Site_Atoms>> site_atom_xyz =
        std::vector<std::array<Vec3, Max_Site_Atoms>>(Max_Sites);
    std::vector<std::array<std::string, Max_Site_Atoms>> site_atom_symm =
        std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
    std::vector<std::array<std::string, Max_Site_Atoms>> site_atom_origin =
        std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
    std::vector<std::string> split_messages;

    // Representation data of the current site: [g-1][j-1]
    std::array<Mat3i, Max_Ops> vector_rep_matrix{};
    std::array<float, Max_Ops> char_vector{};
    std::array<float, Max_Ops> char_perm_re{};
    std::array<float, Max_Ops> char_perm_im{};
    std::array<std::array<int, Max_Site_Atoms>, Max_Ops> op_image_atom{};
    std::array<std::array<Vec3, Max_Site_Atoms>, Max_Ops> return_vector{};
    std::array<std::array<float, Max_Site_Atoms>, Max_Ops> op_return_phase{};
    std::array<char, Max_Site_Atoms> phase_sign{};

    // Multiplicities of the current site's decomposition
    std::array<int, Max_Irreps> irrep_multiplicity{};
    std::array<int, Max_Irreps> n_nu_perm{};
};

inline Tensora_Run_State State;

// Back to the state of program start.
void Reset_Run_State();

// Element (r, c) of irrep j (1-based) for operator g (1-based).
inline float& irrep_matrix_modulus(int r, int c, int j, int g) {
    auto& m = State.irrep_matrix[j - 1][g - 1];
    return m.modulus[static_cast<std::size_t>((r - 1) * State.irrep_dims[j - 1] + (c - 1))];
}
inline float& irrep_matrix_phase(int r, int c, int j, int g) {
    auto& m = State.irrep_matrix[j - 1][g - 1];
    return m.phase[static_cast<std::size_t>((r - 1) * State.irrep_dims[j - 1] + (c - 1))];
}
// Sizes the matrices of irrep j to its dimension, zero-filled.
void Allocate_Irrep(int j);

// Text helpers of the listings.
std::string Fit(const std::string& text, std::size_t n);

// Stops the run in error after a message of the input: names the input file (and the line,
// when line > 0) on the screen and in the listing. The outputs of the last finished run stay.
// Without a line, the line being read, if any (Current_Input_Line).
[[noreturn]] void Stop_On_Input_Error(int line = 0);
// Stops a failed run whose listing and block file say why: they replace those of the last run.
[[noreturn]] void Stop_With_Listing();
inline int Current_Input_Line = 0;  // 1-based, while the input is read; 0 after

}  // namespace tensora
