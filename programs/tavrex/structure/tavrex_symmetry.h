#pragma once
// Symmetry tools of the calculator: operators as text and as matrices, space-group
// information, site information and the displacement constraints at a site.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

using Op_Parts = std::array<std::string, 3>;

// One operator: three component texts (x, y and z parts) to rotation and translation.
void decode_op_string(const Op_Parts& parts, Real33& rot, Real3& trans);
// Rotation and translation to three component texts of 12 characters ("+x", "-y+1/2").
Op_Parts get_symm_op_string(const Real33& rot, const Real3& trans);
// Removes from a component the term whose letter stands at position p (1-based; 0: none).
std::string remove_variable_term(std::string text, std::size_t position);
// The translation of one component into element row (1 to 3) of translations.
void get_op_translation(std::string_view component, int row, Real3& translations);
// Rebuilds every rotation and translation of the operator table from its texts.
void get_op_mat();
// Brings the operator table to a consistent state after operators were given.
void decode_sym_op();

bool check_SG_enantiomorphic(int number);
bool check_SG_chiral(int number);
bool check_polar_point_group(std::string_view point_group);
void write_hkl_permutation(int number);
std::string get_MOVE_string();

// Builds the current group from space_group_symbol and reports on it.
void SPACE_GROUP_INFO();
// The space-group block has been written to the open CIF output. It is written once per
// file: a second block in the one data block would repeat its items, a CIF that no reader
// accepts, so a later listing of the group (WRITE_SG under ACTA) adds nothing to the file.
inline bool space_group_in_CIF_output = false;
void WRITE_SYMM_OP_REDUCED_SET();

// Operator listings and the operators applied to the atoms.
struct operator_output_type {
    bool keyword_WRITE_SYM_OP = false, SHELX = false, ONE_LINE = false, CONDENSED = false;
    bool keyword_APPLY_OP = false;
};
inline operator_output_type operator_output;
std::string get_operator_kind(const Real33& rot, const Real3& trans);
// The two matrix tests of the operator kinds (tolerance 1e-4 on every element).
void test_identity_inversion(const Real33& rot, bool& is_identity, bool& is_inversion);
// New coordinates of atom (1-based) under operator op (1-based) of the table, not reduced into the cell.
Real3 apply_op_to_atom(int atom, int op);
void write_symm_op_mat();
void write_SHELX_symm_card();
void write_symm_on_one_line();
void apply_symm();

// Selection of the space-group listing (LST_SG).
struct space_group_selection_type {
    std::array<bool, 7> system{};  // triclinic ... cubic
    std::array<bool, 7> lattice{};  // P A B C I F R
    std::array<bool, 14> laue{};
    bool centric = false, acentric = false, multiplicity = false;
    bool enantiomorphic = false, chiral = false, polar = false;
    bool keyword_LST_SG = false, keyword_LST_LAUE = false;
};
inline space_group_selection_type space_group_selection;
void identify_space_group_list(const std::vector<std::string>& args);
// Lists the groups first to last that pass the LST_SG selection; counter runs on across calls.
void write_space_group(int& counter, int first, int last, int& n_enantiomorphic, int& n_chiral, int& n_polar);
void list_space_groups();
// Crystal system from column 1 and Laue class from column 27 of each of the 14 lines.
inline std::array<std::string, 14> laue_class_table{};
void init_laue_classes();
void list_laue_class();

// Star of the propagation vector given by QVEC.
struct star_k_request_type {
    Real3 qvec{};
    bool keyword_QVEC = false, keyword_STAR_K = false, own_rules = false;
};
inline star_k_request_type star_k_request;
inline bool& star_k_TR() { return star_k_request.own_rules; }
inline Real3& qvec() { return star_k_request.qvec; }
void star_K_ODX();
// Equivalence of two vectors of the star by the lattice rules: difference of the two, axis flag.
bool test_reciprocal_lattice_vector(const Real3& difference, bool axis);
void star_K();

// Site multiplicity, site group, orbit and ADP constraints of the selected atoms.
void GET_SITE_INFO(std::string_view mode);
int GET_SITE_MULTIPLICITY(const Real3& position);
// The same, the multiplicity handed back through its second argument.
void GET_SITE_MULTIPLICITY(const Real3& position, int& multiplicity);
// A refinement code of the control file: sign(f) (10 n + |f|) for parameter n, multiplier f.
using Pcr_Code_Word = float;
// Constraints on the six betas at a site; codes in the control-file convention.
void site_ADP_constraints(const Real3& position, std::array<float, 6>& beta, const odx::Space_Group_Type& group,
                          int& counter, std::array<Pcr_Code_Word, 6>& codes);

// SHELX LATT number of the current space group, stored in shelx_state.LATT and returned.
int get_SHELX_nlatt();
// The CIF sections that the space-group information writes while CIF output is on: the
// cell box and group, the cell with its deviations, the measurement range and the atoms.
void write_space_group_info_CIF();
// The atom listing of the atom tools, which sit above this library; set by them.
inline void (*atom_list_writer)() = nullptr;

}  // namespace tavrex
