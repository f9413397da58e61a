#pragma once
// The structure reader of the library's keyword files: the phase between "phase_"
// markers, its cell, space group (symbol, or GEN / SYMM operator lines) and ATOM
// lines, completed with site multiplicities, occupancies per general position and
// anisotropic terms as betas.
#include <optional>
#include <span>
#include <string>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "atoms/job_info.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Builds the cell from the first "cell" item of lines first..last, frame "A".
void Cell_From_CFL_Lines(std::span<const std::string> lines, int first, int last, Cell_Type& cell);

void Read_CFL_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                        Atom_List_Type& atoms, std::optional<char> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt, Job_Info_Type* job = nullptr);

namespace cfl_detail {
// The line range (1-based, inclusive) of phase p: between "phase_" marker lines, or the
// whole list without markers.
void Phase_Range(std::span<const std::string> lines, int n_lines, int phase, int& first, int& last);
// True when the space-group constructor failed on the record.
bool Space_Group_Failed(const Space_Group_Type& spg);
// True when Define_Cell failed or the cell holds no crystal: a length not above zero, an
// angle outside (0, 180) degrees, or angles that do not close (no positive volume).
bool Cell_Failed(const Cell_Type& cell);
// Anisotropic U_ij or B_ij terms and their deviations as beta terms.
void Anisotropic_Terms_To_Betas(const Cell_Type& cell, Atom_Type& a);
// U_Equiv and Biso of an anisotropic atom: the equivalent isotropic values of its
// terms (u_ij, b_ij or beta). The structure factors use the anisotropic terms alone
// for such an atom; the equivalent values are what listings show.
void Set_Equivalent_Isotropic(const Cell_Type& cell, Atom_Type& a);
// Site multiplicity (images within the site tolerance counting once), occupancy per
// general position (zero: a full site), and anisotropic terms as betas (Biso as the
// ATOM line gives it).
void Complete_Keyword_Atoms(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms);
}  // namespace cfl_detail

}  // namespace odx
