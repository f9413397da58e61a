#pragma once
// Reflection-list tools: the list and its readers, sorted and shell files, statistics,
// extinction rules, look-up and selections, merging, Friedel pairs, space-group and
// cell-setting searches, twin files, file differences and the SAINT/SADABS import.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tavrex/core/tavrex_hkl_state.h"

namespace tavrex {

// List storage.
void allocate_HKL_arrays();
void deallocate_HKL_arrays();

// Store, d-spacings and read statistics.
// The stop when the reflection arrays are full (with the author's name and address as the
// store routine gives them).
[[noreturn]] void stop_on_full_HKL_arrays(bool with_author);
void check_and_store_HKL(int h, int k, int l, float& F2, float& sig, int code, const std::array<float, 6>& cos);
float calcul_inv_d2(float h, float k, float l, const std::array<float, 6>& cell);
void calcul_theta();
void write_read_statistics();

// Reader and driver; output mode "out" or "no_out".
void READ_DATA_FILE(bool& status, std::string_view mode);
void READ_AND_SORT_HKL(std::string_view mode, std::string_view output_mode);

// Sorting, sorted and shell files.
void SORT_ARRAYS(std::string_view key, std::string_view order, const std::vector<int>& index, std::vector<float>& Z,
                 std::string_view mode);
void CLASSEMENT(int position, std::string_view key);
void write_sorted_record(int i, bool& written);

// Intensity statistics.
void test_ratio_I_sig();
void stat_repartition_sintheta_lambda();
// Two d_hkl shell tables of the list sorted by increasing d (equal widths, equal counts).
void stat_repartition_d_hkl(const std::vector<float>& F2, const std::vector<float>& sig_F2,
                            const std::vector<float>& d_hkl, int n);
void stat_repartition_theta();

// Extinction rules, look-up and selections.
void init_exti_rules();
const std::string& exti_rule_text(int entry);  // entry 1..66
void search_HKl_exti(int rule);
void write_HKL_exti(int rule, const std::string& text);
void search_exti();
void search_hkl();
void search_HKL_equiv();
void search_HKL_list();
void list_exti_rule();
void calcul_Rint();
void search_hkl_F2(std::string_view mode);
void READ_FCF_FILE();

// Merging and agreement.
void calcul_global_Rint(std::string_view option, std::string_view mode);
// Completeness of the list against the unique reflections of its theta range; "no_out" (six
// characters) keeps only the completeness line.
void calcul_completude(int n_reflections, int n_independent, std::string_view mode);
void get_Friedel_pairs_number();
void get_numref_SPG();

// Searches.
void search_SPGR(std::string_view mode);
void search_monoclinic_angle();
void search_tetragonal_axis();

// Twins, differences, import.
void Create_HKLF5();
void read_HKLF5_file();
void twin_obverse_reverse();
void create_HKL_diff_file();

// Names of a data-collection import given on the command line.
struct saint_import_type {
    std::string P4P_file;  // the .P4P file
    std::string HKL_file;  // HKL= name, blank when absent
    bool TWINABS = false;  // the HKL= name holds "_4.HKL"
};
inline saint_import_type saint_import;
// Reflection file of a .P4P import: "cos" finds it and tells whether it carries direction
// cosines; any other mode appends its reflections to import.cif as a CIF loop.
void READ_SHELX_HKL(std::string_view mode);
// SAINT .raw files ("1": SHELX-format file, "2": reflection loop appended to import.cif).
void READ_RAW_FILE(std::string_view mode, const std::string& raw_name);
void stop_on_missing_file(const std::string& name);
// Program started on a .raw file (x.raw or RAW=x.raw): the conversion is run; false otherwise.
bool raw_file_start(const std::string& word);

// Keywords of this family: identification stores the arguments, run does the work.
bool identify_hkl_tool(const std::string& keyword, int argument_count);
bool run_hkl_tool(const std::string& keyword);
// The list's part of keywords run by the structure tools (cell, wavelength, space group, matrix).
void run_hkl_after_structure_tool(const std::string& keyword);
// The reflection steps of a keyword file identified whole.
void run_hkl_keyword_file_steps();
// The matrix step of a keyword file identified whole: the named reflection file written
// with the transformed indices (the list itself is read later, in the reflection steps).
void run_hkl_keyword_file_matrix_step();

// Shared helpers of these tools.
std::string hkl_base_name(const std::string& name);  // up to the first "." (whole name without one)
void hkl_message(const std::string& text);           // blank line, text, blank line
// Where the first fields of a fixed-column layout end ("i" an integer field, "f" a real
// one, in the layout's order). A record that leaves one of them blank was cut short: the
// layout would read the missing fields as zeros.
std::vector<std::size_t> hkl_field_ends(std::string_view layout, std::string_view kinds);
bool hkl_record_cut(std::string_view record, const std::vector<std::size_t>& ends);
// A line of a SAINT .raw file without its indices, batch number or six direction cosines.
bool hkl_raw_record_cut(const std::string& line);
// The message of a record that cannot be read; its number is n.
void hkl_line_error(int n);

}  // namespace tavrex
