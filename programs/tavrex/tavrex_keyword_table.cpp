/*
 * Puts the shared program state at its starting values and lays out the keyword list that is
 * addressed by position. One constant array of names feeds both the working table and the help
 * table, so place i means the same keyword in each. General defaults come first, then most other
 * areas are brought back through their own reset calls or by assigning a fresh object, and the
 * keyword table is filled at the end. The steps written out here assign and do not accumulate, so
 * running them again gives the same values.
 */
#include <algorithm>

#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_completion.h"
#include "tavrex/cif_archive/tavrex_cif_references.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/atomic_geometry/tavrex_listings.h"
#include "tavrex/settings_help/tavrex_news.h"
#include "tavrex/atomic_geometry/tavrex_planes.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/settings_help/tavrex_program_control.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

namespace {
// The place of a name is its identity: names, selection flags and help numbers share one index,
// and the renumbering pairs below count on it. Inserting or moving an entry shifts what those
// pairs refer to, so they must be revised together. The array has exactly keyword_count elements:
// surplus names do not compile, while missing ones would leave null pointers at the end.
const char* const names[keyword_count] = {
    "ABSENT_HKL", "ABSORPTION", "ACTA", "ANG", "APPLY_OP", "ATOM", "ATOM_LIST", "BARY", "BEAM", "CELL",
    "CELL_ESD", "CHEM", "CONN", "CONT", "CREATE_ACE", "CREATE_CEL", "CREATE_CFL", "CREATE_KVS", "CREATE_INS",
    "CREATE_PCR", "CREATE_REPORT", "CREATE_SOLVE", "CREATE_TIDY", "D_HKL", "D_STAR", "DATA_ATOMIC_DENSITY",
    "DATA_ATOMIC_RADIUS", "DATA_ATOMIC_WEIGHT", "DATA_NEUTRONS", "DATA_XRAYS", "DIAG_MAT", "DIFF", "DIR_ANG",
    "DIST", "DIST_DHA", "EDIT", "EQUIV_HKL", "EULER_TO_KAPPA", "EXIT", "FCF_FILE", "FILE", "FIND_HKL",
    "FIND_HKL_LIST", "FRIEDEL", "GEN_HKL", "GET_TRANS_MAT", "HEADER", "HEX_RHOMB", "HKL", "HKL_DIFF", "HKL_NEG",
    "HKL_POS", "HKLF5", "INSIDE", "KAPPA_TO_EULER", "LIST_EXTI/LST_EXTI", "LIST_KEYS/LST_KEYS",
    "LIST_LAUE/LST_LAUE", "LIST_MATR/LST_MATR", "LIST_SG/LST_SG", "MAG", "MAN", "MAN_HTML", "MATMUL", "MATR",
    "MENDEL", "MERGE", "MONOCLINIC", "NEWS", "NIGGLI", "OBV_REV", "P4P", "PAUSE", "PERMUT", "PLANE", "Q_HKL",
    "QVEC", "READ_CEL", "READ_CIF", "READ_FACES", "READ_HKLF5", "READ_INS", "READ_NREPORT", "READ_PCR",
    "READ_TIDY_OUT", "REC_ANG", "REDUCE_CELL", "REF_ABS_CRYSALIS", "REF_D8V_CU", "REF_D8V_MO", "REF_APEX",
    "REF_DENZO", "REF_EVAL", "REF_KCCD", "REF_SADABS", "REF_SHELX", "REF_SIR", "REF_SUPERFLIP", "REF_SUPERNOVA",
    "REF_X2S", "REF_XCALIBUR", "RESET", "RINT", "RHOMB_HEX", "SAVE_SETTINGS", "SEARCH_EXTI", "SEARCH_MONO",
    "SEARCH_SPGR", "SEARCH_TETRA", "SET", "SETTING", "SFAC", "SF_HKL", "SG", "SG_ALL", "SG_EXTI", "SG_INFO",
    "SG_SUB", "SHANNON", "SHELL", "SHIFT_2TH", "SITE_INFO", "SIZE", "SORT", "STAR_K", "STL", "SUPERCELL", "SYMM",
    "SYST", "THERM", "THERM_SHELX", "THETA", "TITL", "TOLMAN_ANGLE", "TRANSLATION", "TRANSMISSION", "UB_MATRIX",
    "UPDATE", "USER_MAT", "TRICLINIC", "TWIN_HEXA", "TWIN_PSEUDO_HEXA", "TWO_THETA", "UNIT", "WAVE", "WEB",
    "WRITE_ADP", "WRITE_BEAM", "WRITE_CELL", "WRITE_CHEM", "WRITE_DEVICE", "WRITE_QVEC", "WRITE_SG",
    "WRITE_SUPERCELL", "WRITE_SYM_OP", "WRITE_WAVE", "WRITE_ZUNIT", "X_WAVE", "ZUNIT"};
}  // namespace

// Help numbers are made in two passes, the plain sequence first and the exceptions after it, so a
// repeated call starts again from a clean numbering. All keywords begin as selected.
void init_keyword_table() {
    help_keyword_list.count = keyword_count;
    keyword_table.keyword_selected.fill(true);
    for (int i = 0; i < keyword_count; ++i) keyword_table.keyword_names[i] = names[i];
    for (int i = 0; i < keyword_count; ++i) help_keyword_list.names[i] = names[i];
    // The manual is alphabetical in two stretches where the table is not.
    for (int i = 0; i < keyword_count; ++i) keyword_table.keyword_help_number[i] = i + 1;
    // Each pair holds a place counted from 1 and the manual number it receives. REF_APEX stands at
    // place 91 but takes 89, which moves REF_D8V_CU from 89 to 90 and REF_D8V_MO from 90 to 91. In
    // the second stretch TRICLINIC at 140 takes 137 and UB_MATRIX at 137 takes 141. Both groups
    // only permute their own numbers, so each number is still given once.
    const std::pair<int, int> moved[] = {{89, 90},   {90, 91},   {91, 89},   {137, 141}, {138, 143}, {139, 144},
                                         {140, 137}, {141, 138}, {142, 139}, {143, 140}, {144, 142}};
    // The places count from 1 and the array from 0, hence the subtraction.
    for (auto [place, number] : moved) keyword_table.keyword_help_number[place - 1] = number;
}

void init_program_defaults() {
    program.version = "March 2017";
    program.compilation_date = "?";
    program.compiler_name = "?";
    program.compiler_option = "?";
    program.author = "Tavrex development team (crystallography centre)";
    program.mail = "tavrex@crystallography.example";
    program.url = "https://crystallography.example/tavrex";
    program.download = "https://crystallography.example/tavrex/tavrex";
    // The trace off and the screen on; the CIF choices of the command line (ACTA, CIFDEP,
    // the archive inclusions) start again from the settings.
    debug = debug_state{};
    // Some listing functions return at once when this is false, and then their log lines are
    // dropped too.
    screen_output = true;
    completion_flags = completion_flags_type{};
    archive_settings = archive_settings_type{};
    keyboard_mode = false;  // the reset gives it back
    expert_mode = false;
    skip_start_menu = true;
    details_on_screen = true;
    keyword_NO_DETAILS = false;
    keyword_EXPERT = keyword_USER = keyword_DEBUG = keyword_KEYS = keyword_HELP = false;
    keyword_VERSION = keyword_SETTINGS = keyword_SAVE_SETTINGS = keyword_RESET = keyword_PAUSE = keyword_HEADER = false;
    keyword_ACTA = false;
    keyword_EDIT = false;
    edit_file_name.clear();
    external_applications = external_applications_type{};
    reset_structure_state();
    reset_writer_state();
    reset_chemical_content();
    reset_absorption_state();
    clear_element_table_flags();
    atomic_data_requests = atomic_data_requests_type{};
    shannon_table_ready = false;
    group_requests = group_requests_type{};
    tolman_request = tolman_request_type{};
    conn_request = conn_request_type{};
    news_selection = news_selection_type{};
    // The stored connectivity limits and the working ones (the settings file may change both).
    connectivity_d_min = 0.5f;
    connectivity_d_max = 3.0f;
    // These two copies must come after conn_request has been replaced by a fresh object above,
    // which would otherwise wipe the limits.
    conn_request.d_min = connectivity_d_min;
    conn_request.d_max = connectivity_d_max;
    reset_hkl_state();
    reset_settings_state();
    // The CIF items of the current experiment and archive, the SQUEEZE data, the device
    // records and the reference texts.
    init_CIF_item_record();
    listing_requests = listing_requests_type{};
    program_control = program_control_type{};
    reference_requests = reference_requests_type{};
    // The keyword names, their KEYS flags, the manual request and the help numbers come last.
    init_keyword_table();
}

}  // namespace tavrex
