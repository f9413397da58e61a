#pragma once
#include <string>

#include "state/atom_records.h"

// Site occupations, cell content, ATZ and density of a phase: coordinates of layered
// phases turned into fractions of the cell, the occupancy scale, the mass of the cell
// content and ATZ (kept in the phase record unless a given value stays), the chemical
// content, the normalised site occupations and the density.
//
// Called by the set-up driver in the phase loop (step 8.2), after the atom listing
// (setup_phase_listing.h), which fills the site multiplicities and occupancy ratios:
//   Write_Cell_Content(phase);
// The end-of-run report calls Write_Atom_Info again for every phase, print off.
namespace korvane {

void Write_Cell_Content(int phase);

// Site multiplicities and chemical occupancies of the phase's atoms, the occupancy
// scale f = M t / m(1) (t the first site's occupancy), the cell mass
// sum m occ mass and atz = f^2 cell_mass; print lists every atom's element and mass.
void Calc_Phase_Mass_ATZ(int phase, float& cell_mass, float& atz, bool print = false);

// The same from the refined atoms at the end of a run: formula weight and atz out, a
// non-zero print flag lists every atom's element and mass.
void Write_Atom_Info(int phase, float& formula_weight, float& atz, int print);

// Chemical element of an atom for its mass: two upper-case characters (from the species,
// characters 2-3 of a magnetic form-factor name, the label of a form-factor object), a
// second one that is not a letter blank.
std::string Atom_Element_Symbol(const Atom_Record& a);

}  // namespace korvane
