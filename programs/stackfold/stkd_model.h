#pragma once
// Stackfold's record of one faulted layered crystal as the .stkd file describes it, the
// reader's module data and the refinement tables. Tables marked (to, from) are indexed
// [to-1][from-1]; atom tables [unique layer-1][atom-1].
#include <array>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "least_squares/lsq_records.h"
#include "patterns/diffraction_pattern.h"
#include "spacegroups/space_group_record.h"

namespace stackfold {

using Layer_Table = std::array<std::array<float, 20>, 20>;

struct Stacking_Model_Type {
    int radiation = 0;
    float lambda1 = 0.0f, lambda2 = 0.0f, ratio = 0.0f;
    int broadening = 0;
    float cell_a = 0.0f, cell_b = 0.0f, cell_c = 0.0f, cell_gamma = 0.0f;
    float width_a = 0.0f, width_b = 0.0f;
    float zero_shift = 0.0f, sycos = 0.0f, sysin = 0.0f;
    float pv_u = 0.0f, pv_v = 0.0f, pv_w = 0.0f, pv_x = 0.0f, pv_dg = 0.0f, pv_dl = 0.0f;
    float symm_tolerance = 0.0f;
    float bckg_level = 100.0f;
    std::string laue_symbol;
    float scale_factor = 0.0f;
    int n_layer_types = 0;
    float n_layers = 0.0f;
    int laue_code = 0;
    int n_unique_layers = 0;
    int n_refined = 0;
    int max_layer_atoms = 0;  // 200 once allocated
    int n_seq_segments = 0;
    int n_bgr_patterns = 0;
    int n_cheb_coeff = 0;
    bool recursive = false, explicit_ = false, finite_width = false, infinite = false, trim_origin = false;
    bool bgr_from_patterns = false, bgr_interpolation = false, bgr_chebychev = false;
    std::array<std::array<std::string, 200>, 20> atom_label;
    std::array<int, 20> layer_symmetry{};
    std::array<std::array<int, 200>, 20> atom_number{};
    std::array<int, 5000> layer_sequence{};
    std::array<int, 20> unique_layer_of{};
    std::array<int, 20> unique_layer_atoms{};
    std::array<int, 300> refined_numbers{};
    std::array<float, 300> refined_multipliers{};
    std::array<std::array<std::array<float, 3>, 200>, 20> atom_xyz{};
    std::array<std::array<float, 200>, 20> atom_biso{};
    std::array<std::array<float, 200>, 20> atom_occ{};
    Layer_Table alpha{};
    std::array<std::array<std::array<float, 3>, 20>, 20> r_vector{};
    Layer_Table fw11{}, fw22{}, fw33{}, fw12{}, fw23{}, fw13{};
    std::array<float, 24> cheb_coeff{};
    std::array<float, 15> bgr_pattern_scale{};
    std::array<std::string, 15> bgr_pattern_file;
    std::array<std::string, 15> bgr_hkl_file;
    std::array<float, 300> refined_values{};
    std::array<float, 300> parameter_vector{};
    std::string title;
    std::vector<bool> layer_is_unique;
    bool random_stacking = false, semirandom_stacking = false, specific_stacking = false;
    std::vector<int> layer_equal_to;
    std::array<int, 4> seq_segment{};
};

inline Stacking_Model_Type Stacking_Model;

// ---- Reader data ----
inline std::vector<std::string> file_lines;
inline int n_file_lines = 0;
inline std::array<int, 8> section_line{};  // TITLE .. EXPERIMENTAL, 1-based line numbers
inline int n_layer_sections = 0;
inline std::string error_message(120, ' ');
inline int error_status = 0;
// The line of the file where reading failed (0: the file as a whole), and the first line
// that held a value that is not a number, infinite or too large (0: none).
inline int error_line = 0;
inline int damaged_value_line = 0;
inline bool kvs_sequence = false;
// Average periodic structure (Bragg ticks of the profile file): the space group (symbol as
// written), the cell given or computed from one period of layers (entry n + 1 repeats
// entry 1, so n is at most 31).
inline std::string space_group_symbol;
inline odx::Space_Group_Type space_group;
inline bool space_group_given = false;
inline odx::Cell_Type average_cell;
inline bool average_cell_given = false;
inline int n_avercell_vectors = 0;
inline std::array<int, 32> avercell_sequence{};
inline bool calc_average_cell = false;
inline std::array<float, 3> average_c_vector{};
inline std::array<float, 3> average_cell_lengths{}, average_cell_angles{};
// The reflections of the average cell, for the profile file: their positions and indices
// (a namespace of their own, as the engine's bragg_hkl holds the reflections of its rods).
namespace average_reflections {
inline std::vector<float> bragg_positions;
inline std::vector<std::array<int, 3>> bragg_hkl;
}  // namespace average_reflections
inline std::vector<std::string> kvs_commands;  // at most 40, as written in the file
inline int n_kvs_commands = 0;
inline bool aberrations_active = false;
inline bool random_sequence = false;
inline int run_mode = 0;
inline int calc_kind = 0;
inline bool replace_files = false, logarithm = false;
inline std::array<bool, 14> input_flags{};  // entries 1..13 used
inline double th2_min = 0.0, th2_max = 0.0, d_theta = 0.0;
inline float pattern_th2_min = 0.0f, pattern_th2_max = 0.0f, pattern_step = 0.0f;
inline int n_points = 0;
inline int sadp_plane = 0, sadp_loglin = 0;
inline double sadp_l_upper = 0.0, sadp_brightness = 0.0;
inline int n_streaks = 0, adapt_quad = 0;
inline std::vector<int> streak_h, streak_k, streak_start;
inline std::vector<std::string> streak_file;
inline std::vector<float> streak_l0, streak_l1;
inline std::vector<double> streak_dl;
inline std::string opt_method;
inline int opt_mxfun = 0, opt_iout = 0;
inline float opt_eps = 0.0f, opt_acc = 0.0f;
inline std::string obs_file, file_format, bgr_file, bgr_type;
inline int n_excluded = 0;
inline std::array<float, 100> excl_low{}, excl_high{};
inline std::array<std::string, 300> refined_names;
inline int n_refined_entries = 0;
inline odx::LSQ_Conditions_Type lsq_conditions;
inline odx::LSQ_State_Type lsq_state;
inline int n_free_parameters = 0;

// ---- Background patterns ----
// bgr_pattern_table[k][j]: intensity of pattern k+1 at observed point j+1.
inline std::vector<std::vector<float>> bgr_pattern_table;
inline std::array<int, 15> bgr_reflection_count{};
inline std::vector<std::vector<std::array<int, 3>>> bgr_reflection_hkl;
inline std::vector<std::vector<float>> bgr_reflection_position;
inline float main_phase_percentage = 100.0f;
inline std::array<float, 15> bgr_pattern_percentage{};
// Reads the background patterns and their reflection files for npts observed points;
// false, with a message on the console, when a file is missing or short.
// The background patterns and their reflection files named in the model, into the table
// that the caller has sized (patterns by observed points); false, with the message on the
// screen, when a file cannot be read.
bool Read_Background_Patterns();

// ---- Refinement tables ----
// A refinement code: sign(m) (10 n + |m|) for parameter number n and multiplier m.
using Pcr_Code_Word = float;
inline std::array<float, 56> global_values{};
inline std::array<Pcr_Code_Word, 56> global_codes{};
inline std::array<int, 56> global_param_numbers{};
inline int n_global_codes = 0;
// [unique layer][atom][x, y, z, Biso, Occ]
inline std::vector<std::array<float, 5>> atom_values(20 * 200);
inline std::vector<std::array<Pcr_Code_Word, 5>> atom_codes(20 * 200);
inline std::vector<std::array<int, 5>> atom_param_numbers(20 * 200);
inline std::size_t atom_slot(int layer, int atom) { return std::size_t((layer - 1) * 200 + (atom - 1)); }
// [from][to][alpha, Rx, Ry, Rz, FW11, FW22, FW33, FW12, FW13, FW23]
inline std::vector<std::array<float, 10>> transition_values(400);
inline std::vector<std::array<Pcr_Code_Word, 10>> transition_codes(400);
inline std::vector<std::array<int, 10>> transition_param_numbers(400);
inline std::size_t pair_slot(int from, int to) { return std::size_t((from - 1) * 20 + (to - 1)); }

// ---- Operations ----
void Allocate_Stacking_Model();
void Find_Stkd_Sections();
void Read_Stacking_File(const std::string& file_name, bool& ok);
void Read_Instrumental_Section(bool& ok);
void Read_Structural_Section(bool& ok);
void Read_Layer_Sections(bool& ok);
void Read_Stacking_Section(bool& ok);
void Read_Transitions_Section(bool& ok);
void Read_Calculation_Section(bool& ok);
void Read_Experimental_Section(bool& ok);
int Split_Refinement_Codes();
void Number_Free_Codes(int& n);
void Build_Refined_Parameter_List(int n);
void Join_Refinement_Codes();
void Copy_Model_To_Engine(const Stacking_Model_Type& model);
void Write_Stkd_File(const Stacking_Model_Type& model, int unit);
// n layer types cut from slabs of thickness t (fraction of c) of the CIF's cell.
// Fills the model with a template of n layers of thickness t (fraction of c) from a CIF.
// False, with the reason in message, when the structure does not fit the model: more than
// 20 layer types, more than 200 atoms in a layer, or atoms of the cell outside the n slabs.
bool Make_Template_From_CIF(const std::string& file_name, int n, float t, std::string& message);

}  // namespace stackfold
