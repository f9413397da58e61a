#pragma once
// The calculator's one reflection list (parallel arrays of capacity Max_ref, entries
// 0..n_ref-1 in use), the state of the current reflection file and the options and
// results of the reflection tools.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

constexpr int default_Max_ref = 500000;
constexpr int hkl_file_unit = 12;
constexpr int hkl_copy_unit = 31;
constexpr int hkl_suppress_unit = 32;
inline const std::string HKL_default_format = "(3I4,2F8.2,I4,6F8.5)";

struct HKL_arrays_type {
    int Max_ref = default_Max_ref;
    int n_ref = 0;
    bool allocated = false;
    std::vector<int> h, k, l, code;
    std::vector<float> F2, F2c, sig_F2, sinTheta_lambda, d_hkl, Theta_hkl;
    std::vector<std::string> HKL_string, HKL_line;
    std::vector<std::array<int, 3>> HKL_flag;
    std::vector<int> HKL_good;
    std::vector<std::array<float, 6>> cos_dir;
    std::vector<float> I_sigma, I_;
    std::vector<int> HKL_search_ok;

    bool HKL_read_ok = false;
    bool HKL_already_read = false;
    bool theta_computed = false;
    bool sorted_by_theta = false;
    bool cos_dir_present = false;
    int n_I_2sig = 0, n_I_3sig = 0, n_I_neg = 0;

    std::string HKL_file;
    std::string HKL_SHELX_file;
};
inline HKL_arrays_type HKL_arrays;

// The reflection file named by FILE: its kind and the reading options.
struct hkl_file_state_type {
    bool keyword_FILE = false;
    bool kind_HKL = false, kind_CIF = false, kind_RAW = false, kind_M91 = false, kind_M95 = false,
         kind_INT = false, kind_COL = false;
    std::string HKL_format = HKL_default_format;
    bool HKL_free_format = false;
    bool HKL_shelx_format = false;  // SHELX layout: set again by every FILE line and by SHELX
    bool HKL_keep_negative = false;
    bool plot = false;
    bool out = false;  // OUT_n echo while reading
    std::string HKL_extension = ".hkl";
    bool hkl_extension_added = false;  // ".hkl" appended to a typed name without "."
    std::array<std::string, 5> sorted_file_names{};  // d, stl, theta, int, isig
    std::vector<std::string> import_report_lines;     // M95 header block
};
inline hkl_file_state_type hkl_file_state;

// SORT and SHELL requests (entry j is position j + 1).
struct sort_request {
    std::string criterion;  // "d", "stl", "theta", "int", "isig"
    bool plot = false;
    bool out = false;
    int out_limit = 1;
};
struct shell_request {
    std::string criterion;
    float minimum = 0.0f, maximum = 0.0f;
    bool plot = false;
};
struct hkl_sort_requests_type {
    std::vector<sort_request> sort;
    std::vector<shell_request> shell;
    // Every place of the two tables filled so far, also beyond the present count: a new entry
    // starts from what stood at its place (an unknown kind leaves the kind of before).
    std::vector<sort_request> sort_table;
    std::vector<shell_request> shell_table;
    bool shell_range_given = false;
    bool shell_out = false;
};
inline hkl_sort_requests_type hkl_sort_requests;

// Criteria, options and results of the search, selection and merging tools.
struct hkl_tools_state_type {
    float I_sig_criterion = 3.0f;
    float ratio_criterion = 0.03f;
    bool all_reflections_flag = false;
    int out_step = 1;
    // Last rule test.
    int n_odd = 0, n_even = 0;
    float sum_F2_odd = 0, sum_F2_even = 0;
    float mean_F2_odd = 0, mean_F2_even = 0, ratio_odd_even = 0;
    // Selection statistics.
    float mean_F2 = 0, weighted_mean_F2 = 0, sig_mean_F2 = 0, mean_F2_sig = 0;
    float Rint_result = 0;
    int n_Rint = 0;
    std::string merged_file_name;
    // FIND_HKL / EQUIV_HKL.
    std::array<int, 3> target_hkl{};
    std::array<std::string, 3> target_hkl_text{};
    bool hkl_pattern_flag = false, equiv_flag = false, friedel_flag = false;
    // FIND_HKL_LIST.
    int selection_rule = 0;
    bool find_list_OUT = false, find_list_WRITE = false, find_list_SUPPRESS = false;
    std::string hkl_suppress_file_name;  // SUPPRESS file, channel 32
    // ABSENT_HKL, HKL_NEG, HKL_POS: ALL, OUT, WRITE per mode.
    struct f2_options {
        bool all = false, out = false, write = false;
    };
    f2_options absent, negative, positive;
    // The file of channel 31: ABSENT_HKL, HKL_NEG, HKL_POS and FIND_HKL_LIST WRITE.
    std::string hkl_output_file_name;
    // FCF_FILE.
    std::string fcf_file_name;
    bool fcf_plot_flag = false, fcf_plot_stl_flag = false;
    // Space-group search.
    std::string spgr_crystal_system = "?";
    float spgr_threshold = 0.03f;
    // SEARCH_SPGR sets them all; GSG and its twins and the tetragonal-axis search keep those
    // of the last search, all groups of the system at first. spgr_all starts on: off, with an
    // unknown lattice, it drops every primitive group from the candidates while the search
    // reports no restriction, so a tetragonal-axis search before any SEARCH_SPGR would find
    // no group for a primitive crystal.
    bool spgr_allow_centred = true, spgr_only_centred = false, spgr_all = true, spgr_mono_axis_only = false,
         spgr_get = false;
    bool spgr_mono_axis_setting = false;  // from the settings file
    std::string lattice_letter_known = "?";
    // Cell-setting searches.
    float mono_delta_max = 2.5f, mono_ratio_Rint = 0.2f;
    float tetra_delta_max_parameters = 0.5f, tetra_delta_max_angles = 2.5f, tetra_ratio_Rint = 0.2f;
    // Twins and differences.
    float ref_overlap_criteria = 0.15f;
    int obv_rev_law = 1;
    bool twin_matrix_known = false;
    bool hklf5_cluster_out = false;
    std::array<std::string, 2> diff_files{};
};
inline hkl_tools_state_type hkl_tools;
// The rule of the extinction-rule table that FIND_HKL_LIST extracts (negative: the opposite condition).
inline int& exti_rule_number() { return hkl_tools.selection_rule; }
// The extinction criterion and the ALL option of SEARCH_EXTI and FIND_HKL_LIST by the
// names of the keyword identification.
inline float& exti_ratio_criterion() { return hkl_tools.ratio_criterion; }
inline bool& hkl_all_reflections() { return hkl_tools.all_reflections_flag; }
// The options and criteria of the space-group and cell-setting searches by their own names.
inline bool& spgr_search_GET() { return hkl_tools.spgr_get; }
inline bool& spgr_search_all() { return hkl_tools.spgr_all; }
inline bool& spgr_search_centred_allowed() { return hkl_tools.spgr_allow_centred; }
inline bool& spgr_search_only_centred() { return hkl_tools.spgr_only_centred; }
inline bool& spgr_search_only_mono() { return hkl_tools.spgr_mono_axis_only; }
inline std::string& spgr_search_system() { return hkl_tools.spgr_crystal_system; }
inline float& search_mono_criteria() { return hkl_tools.mono_delta_max; }
inline float& search_mono_rint_ratio() { return hkl_tools.mono_ratio_Rint; }
inline float& search_tetra_cell_criterion() { return hkl_tools.tetra_delta_max_parameters; }
inline float& search_tetra_angle_criterion() { return hkl_tools.tetra_delta_max_angles; }
inline float& search_tetra_rint_ratio() { return hkl_tools.tetra_ratio_Rint; }
inline int& hkl_output_step() { return hkl_tools.out_step; }

// Keyword requests raised by identification, run by the dispatcher.
struct hkl_keyword_flags_type {
    bool keyword_SEARCH_EXTI = false, FIND_HKL = false, EQUIV_HKL = false, ABSENT_HKL = false, HKL_NEG = false,
         HKL_POS = false, keyword_FIND_HKL_LIST = false, keyword_LIST_EXTI = false, FCF_FILE = false, RINT = false,
         MERGE = false, FRIEDEL = false, keyword_SEARCH_MONO = false, keyword_SEARCH_TETRA = false,
         keyword_SEARCH_SPGR = false, OBV_REV = false, HKL_DIFF = false, READ_HKLF5 = false, HKLF5 = false,
         STRUCTURE_FACTOR = false;
};
inline hkl_keyword_flags_type hkl_keyword_flags;

// The lookup and statistics requests by their own names.
inline bool& keyword_FIND_HKL() { return hkl_keyword_flags.FIND_HKL; }
inline bool& keyword_EQUIV_HKL() { return hkl_keyword_flags.EQUIV_HKL; }
inline bool& keyword_ABSENT_HKL() { return hkl_keyword_flags.ABSENT_HKL; }
inline bool& keyword_HKL_NEG() { return hkl_keyword_flags.HKL_NEG; }
inline bool& keyword_HKL_POS() { return hkl_keyword_flags.HKL_POS; }
inline bool& keyword_STRUCTURE_FACTOR() { return hkl_keyword_flags.STRUCTURE_FACTOR; }
inline bool& keyword_RINT() { return hkl_keyword_flags.RINT; }
inline bool& keyword_MERGE() { return hkl_keyword_flags.MERGE; }
inline bool& keyword_FRIEDEL() { return hkl_keyword_flags.FRIEDEL; }
// FIND_HKL and EQUIV_HKL: the indices as typed and read, and their options.
inline std::array<std::string, 3>& find_hkl_texts() { return hkl_tools.target_hkl_text; }
inline std::array<int, 3>& find_hkl_indices() { return hkl_tools.target_hkl; }
inline bool& find_hkl_letters() { return hkl_tools.hkl_pattern_flag; }
inline bool& find_hkl_EQUIV() { return hkl_tools.equiv_flag; }
inline bool& find_hkl_FRIEDEL() { return hkl_tools.friedel_flag; }
// The reflection file named by FILE or READ_HKLF5, and whether ".hkl" was appended to it.
inline std::string& hkl_file_name() { return HKL_arrays.HKL_file; }
inline bool& hkl_extension_added() { return hkl_file_state.hkl_extension_added; }
// The twin and HKLF5 requests by their own names.
inline bool& keyword_HKLF5() { return hkl_keyword_flags.HKLF5; }
inline bool& keyword_READ_HKLF5() { return hkl_keyword_flags.READ_HKLF5; }
inline bool& keyword_OBV_REV() { return hkl_keyword_flags.OBV_REV; }
// The I/sigma threshold of the listings and searches.
inline float& hkl_n_sig() { return hkl_tools.I_sig_criterion; }
// ABSENT_HKL, HKL_NEG and HKL_POS: their options.
inline bool& absent_ALL() { return hkl_tools.absent.all; }
inline bool& absent_OUT() { return hkl_tools.absent.out; }
inline bool& absent_WRITE() { return hkl_tools.absent.write; }
inline bool& neg_OUT() { return hkl_tools.negative.out; }
inline bool& neg_WRITE() { return hkl_tools.negative.write; }
inline bool& pos_OUT() { return hkl_tools.positive.out; }
inline bool& pos_WRITE() { return hkl_tools.positive.write; }

// Back to the start values (program start and RESET); frees the list.
void reset_hkl_state();

}  // namespace tavrex
