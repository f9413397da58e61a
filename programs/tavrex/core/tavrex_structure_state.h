#pragma once
// Current structure of the calculator: title, beam and wavelength, cell, space group,
// operators, atoms and generated atoms, the transformation matrix and the option flags
// of the structure tools. Reset by reset_structure_state().
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace tavrex {

using Real3 = std::array<float, 3>;
using Real33 = std::array<std::array<float, 3>, 3>;

constexpr int max_atoms = 1000;
constexpr int max_symm_ops = 200;
constexpr int max_generated_atoms = 192000;
constexpr int max_hkl_request = 500;

struct cell_state_type {
    std::array<float, 6> cell_parameters{};
    std::array<float, 6> Niggli_cell_parameters{};  // the reduced cell of the last NIGGLI
    std::array<float, 6> cell_esd{};
    std::array<float, 6> new_cell{};
    std::array<float, 6> new_cell_esd{};
    float cell_volume = 0.0f;
    // Derived by volume_calculation: a*, b*, c* (1/A), alpha*, beta*, gamma* (deg) and V*.
    std::array<float, 6> reciprocal_cell{};
    float reciprocal_volume = 0.0f;
    Real33 direct_Cartesian_matrix{};
    Real33 reciprocal_Cartesian_matrix{};
    Real33 direct_metric_tensor{};
    Real33 reciprocal_metric_tensor{};
    std::array<std::string, 6> cell_CIF_text{};  // a to gamma as free-format reals
    std::string crystal_system = "?";  // TRIC, MONO, ... of the import CIF's _symmetry_cell_setting
    odx::Cell_Type crystal_cell{};
    bool keyword_CELL = false;
    bool cell_esd_in_brackets = false;
    bool keyword_CELL_ESD = false;
    // Standard deviations of the cell are known: given by CELL_ESD or by a file reader that
    // supplied them (a CELL line of numbers leaves them as they are).
    bool cell_esd_given = false;
    char lattice_letter = 'P';
    // The cell file the last CELL line named: the kind (indexed by cell_file_index), and
    // whether the cell is taken from a file at all; the name given for each kind; the
    // result of the last cell-file reader that reports one.
    std::array<bool, 8> cell_file_kind{};
    std::array<std::string, 7> cell_file_name{};
    bool cell_file_read_ok = false;
    char cartesian_frame = 'A';  // x along a; 'C': z along c
    std::string frame_text = "x // a";  // the text that goes with the letter
};
inline cell_state_type cell_state;
// The entries of cell_file_kind and cell_file_name.
enum cell_file_index : std::size_t {
    cell_file_P4P, cell_file_M50, cell_file_INS, cell_file_X, cell_file_RMAT, cell_file_CIF, cell_file_RED,
    cell_file_taken  // cell_file_kind only: the cell is taken from a file
};

struct space_group_state_type {
    odx::Space_Group_Type space_group{};
    std::string space_group_symbol = "ZZZ";  // as typed after SPGR; "ZZZ" while none was given
    int nb_symm_op = 0;
    std::vector<std::array<std::string, 3>> symm_op_string;  // x, y and z parts (12 characters)
    std::vector<std::string> symm_op_text;                   // full texts (60 characters)
    std::vector<Real33> symm_op_rot;
    std::vector<Real3> symm_op_trans;
    bool symm_op_xyz = false;
    bool symm_op_mat = false;
    bool keyword_SPGR = false;
    bool space_group_info_switch = false;  // a CIF read gave a known group
    // The Hermann-Mauguin symbol of the import CIF (32 characters; "?" when it has none),
    // kept beside the current symbol: see read_cif_kind.
    std::string import_CIF_symbol = "?";
    bool keyword_SYMM = false;
    int SHELX_LATT = 1;  // the SHELX LATT number, set by get_SHELX_nlatt
};
inline space_group_state_type space_group_state;

struct atom_record {
    std::string label;  // 16
    std::string typ;    // 4
    Real3 coord{};
    Real3 new_coord{};
    float Biso = 0.0f;
    float occ = 1.0f;       // control-file occupancy
    float occ_perc = 1.0f;  // chemical occupancy
    int mult = 0;
    bool aniso = false;          // the displacement kind: "aniso" when set, "isotr" otherwise
    std::array<float, 6> adp{};  // U11 U22 U33 U12 U13 U23
    // The isotropic U (Ueq of an anisotropic atom) of an instruction-file atom; 0 for other atoms.
    float U_iso = 0.0f;
    // 8 pi^2 Uiso (Ueq when anisotropic) of an atom read from a CIF; 0 for other atoms.
    float cif_B = 0.0f;
    // The isotropic U of an instruction-file atom as its line gives it (a riding code such
    // as -1.2 kept); NaN for other atoms.
    float U_read = std::numeric_limits<float>::quiet_NaN();
};
struct generated_atom_record {
    std::string label;
    Real3 coord{};
    std::string typ;
    float Biso = 0.0f;
    float occ = 1.0f;
};
struct atom_list_state_type {
    std::vector<atom_record> atoms;  // nb_atom = atoms.size()
    std::vector<generated_atom_record> generated;
};
inline atom_list_state_type atom_list_state;

// The fields of the current structure by their own names (atoms numbered from 1).
inline int atom_count() { return static_cast<int>(atom_list_state.atoms.size()); }
inline std::string& atom_label(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).label; }
inline std::string& atom_species(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).typ; }
inline Real3& atom_coord(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).coord; }
inline float& atom_Biso(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).Biso; }
inline float& atom_occ(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).occ_perc; }
inline float& atom_occ_crystal(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).occ; }
inline int& atom_mult(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).mult; }
inline std::string atom_ADP_type(int i) {
    return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).aniso ? "aniso" : "isotr";
}
inline std::array<float, 6>& atom_Uij(int i) { return atom_list_state.atoms.at(static_cast<std::size_t>(i - 1)).adp; }
inline int& symm_op_count() { return space_group_state.nb_symm_op; }
inline bool& symm_op_as_text() { return space_group_state.symm_op_xyz; }
inline bool& symm_op_as_matrix() { return space_group_state.symm_op_mat; }
// The x, y and z texts of SYMM operator i (from 1), each of 12 characters at most.
inline std::array<std::string, 3>& symm_op_text(int i) {
    return space_group_state.symm_op_string.at(static_cast<std::size_t>(i - 1));
}
// The cell parameters (a, b, c in angstrom, angles in degrees) and their deviations.
inline std::array<float, 6>& cell_param() { return cell_state.cell_parameters; }
inline std::array<float, 6>& cell_param_esd() { return cell_state.cell_esd; }

// One X-ray tube anode: its lines (angstrom) and whether it gives the current wavelength.
struct anode_entry {
    std::string symbol;  // 2 characters
    float K_alpha1 = 0.0f, K_alpha2 = 0.0f, K_beta = 0.0f;
    bool selected = false;
    bool anode_listed = true;
};
inline std::array<anode_entry, 7> anode_table_start() {
    return {{{"Ag", 0.55942f, 0.5638f, 0.4971f},
             {"Mo", 0.70932f, 0.71361f, 0.6323f},
             {"Cu", 1.5406f, 1.5444f, 1.3922f},
             {"Ni", 1.65794f, 1.66178f, 1.50016f},
             {"Co", 1.789f, 1.79289f, 1.62082f},
             {"Fe", 1.93608f, 1.94002f, 1.75664f},
             {"Cr", 2.28975f, 2.29365f, 2.08491f}}};
}

struct beam_state_type {
    std::string main_title;
    float wavelength = 0.0f;
    std::string wavelength_text;  // the wavelength as F8.5, from a P4P SOURCE record
    bool keyword_WAVE = false;
    bool keyword_BEAM = false;
    bool X_rays = true;
    bool neutrons = false;
    bool electrons = false;
    std::string beam_type = "x-rays";
    std::array<anode_entry, 7> anode_table = anode_table_start();  // Ag Mo Cu Ni Co Fe Cr
    bool anode_selected = false;
};
inline beam_state_type beam_state;
inline std::string& structure_title() { return beam_state.main_title; }
// The Cartesian frame: its letter and the text that goes with it ("x // a" from the start values,
// the settings and the atom listing; "a // x" from the Cartesian options of WRITE_CELL and CONN).
inline char& cartesian_frame_type() { return cell_state.cartesian_frame; }
inline std::string& cartesian_frame_text() { return cell_state.frame_text; }
inline void set_cartesian_frame(char letter, bool axis_first) {
    cartesian_frame_type() = letter;
    const std::string axis = letter == 'C' ? "c" : "a";
    cartesian_frame_text() = axis_first ? axis + " // x" : "x // " + axis;
}
// A wavelength within this of an X-ray anode's K-alpha1 is locked to it (0 turns the lock off).
inline float LOCK_wave_value = 0.02f;

struct transformation_state_type {
    Real33 Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    float Mat_det = 1.0f;
    Real33 Mat_inv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Real33 Mat_IT{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    bool Mat_integer = true;
    int Mat_number = 0;
    int nb_user_mat = 0;
    std::string user_matrix_name = "?";  // "?" while no user matrix was named
};
inline transformation_state_type transformation_state;
// The number of user matrices that the settings file gave.
inline int& user_matrix_count() { return transformation_state.nb_user_mat; }

// One entry of the built-in table of transformation matrices.
struct transf_matrix_entry {
    std::string text;
    Real33 matrix{};
};
inline std::array<transf_matrix_entry, 39> transf_matrix_table{};
// Descriptions of the five user matrices of the settings file.
inline std::array<std::string, 5> user_matrix_text{};

// Requests and switches of the structure keywords.
struct structure_requests_type {
    // Space-group information options.
    bool SG_info = false, SG_info_all = false, SG_exti = false, SG_sub = false;
    bool keyword_SG_INFO = false;
    // SITE_INFO selection.
    bool keyword_SITE_INFO = false;
    bool site_info_all = true;
    std::vector<std::string> site_info_atom;
    std::string site_info_mode;  // "", "pcr" or "pcr_mag"
    // Transformations.
    bool keyword_MATR = false, keyword_LIST_MATR = false, keyword_TRICLINIC = false, keyword_MONOCLINIC = false;
    bool keyword_TWIN_HEXA = false, keyword_TWIN_PSEUDO_HEXA = false, keyword_PERMUT = false;
    bool keyword_RHOMB_HEX = false, keyword_HEX_RHOMB = false;
    bool update_parameters = true;
    std::vector<Real3> hkl_list;  // triplets of HKL
    Real3 atom_translation{};
    float atom_translation_sign = 1.0f;
    bool keyword_TRANSLATION = false, keyword_INSIDE = false;
    // Reduced cells.
    bool keyword_REDUCE = false, keyword_NIGGLI = false, keyword_GET_TRANSF_MAT = false;
    // Diffractometer angle conversions.
    bool keyword_KAPPA = false, keyword_EULER = false;
    // Readers.
    bool keyword_READ_PCR = false, keyword_READ_CEL = false, keyword_READ_TIDY = false, keyword_READ_FACES = false;
    std::string PCR_file_name, CEL_file_name, TIDY_file_name, faces_file_name;
    // Switches of the command line and of the CIF output.
    bool keyword_create_CIF = false;
    bool command_line_PCR = false;
    bool command_line_file_creation = false;
};
inline structure_requests_type structure_requests;
// The current transformation matrix: its elements, its number in transf_matrix_table (0 when
// typed or built from a, b, c terms), whether it was given, and its integer flag and determinant.
inline Real33& current_matrix() { return transformation_state.Mat; }
inline int& current_matrix_number() { return transformation_state.Mat_number; }
inline bool& current_matrix_given() { return structure_requests.keyword_MATR; }
inline bool& current_matrix_integer() { return transformation_state.Mat_integer; }
inline float& current_matrix_determinant() { return transformation_state.Mat_det; }
// The matrix keywords' flags by the first keyword of their rows.
inline bool& keyword_MAT() { return structure_requests.keyword_MATR; }
inline bool& keyword_LST_MAT() { return structure_requests.keyword_LIST_MATR; }
inline bool& keyword_HEXA_TWIN() { return structure_requests.keyword_TWIN_HEXA; }
inline bool& keyword_KAPPA() { return structure_requests.keyword_KAPPA; }
inline bool& keyword_EULER() { return structure_requests.keyword_EULER; }

// The reflections requested by HKL.
inline std::vector<Real3>& hkl_request() { return structure_requests.hkl_list; }
inline int hkl_request_count() { return static_cast<int>(structure_requests.hkl_list.size()); }

// Back to the start values (program start and RESET).
void reset_structure_state();

}  // namespace tavrex
