#pragma once
// Inner steps of the atom reader shared by its layouts: the phase being read, the
// first-line rules (note and range warnings), beta and moment checks, form-factor
// lines and the SASH record.
#include <initializer_list>
#include <string>
#include <string_view>

#include "control_file/read_control_file.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace korvane::phase_atoms {

struct Atom_Reading {
    int phase = 0;
    int nat = 0;
    int offset = 0;   // atoms of the phases before
    Phase_Record* rec = nullptr;
    Atom_Record& atom(int k) const { return Atom_Records[static_cast<std::size_t>(offset + k - 1)]; }
};

// The "#" note of the line just read.
void Take_Note(Atom_Record& a);
// Warnings on coordinates (unless skip_coordinates), Biso and Occ.
// occupation_below_minus_one: nuclear, magnetic and rigid-body atoms, whose occupation the
// editor tests against -1 (0 for the others and in the engine).
// SASH and multipolar objects of a file: 830 in the engine, the 50 of each kind that the
// editor's model holds.
inline int Max_Form_Factor_Objects() { return Editor_Reading_Rules ? 50 : NATS; }

void Range_Warnings(const Atom_Record& a, bool skip_coordinates, std::string_view coordinate_head,
                    bool occupation_below_minus_one = false);
inline constexpr std::string_view Coordinate_Head = " Warning!!, Fractional coordidate of atom";
inline constexpr std::string_view Coordinate_Head_Multipole = " Warning!!, Fractional coordinate of atom";
void Beta_Check(const Atom_Record& a);
void Moment_Check(const Atom_Record& a);

// Columns (1-based) of the atom, values or codes, from one template record.
bool Read_Columns(std::string_view fields, Atom_Record& a, std::initializer_list<int> columns, bool codes);
bool Read_Column_Range(std::string_view fields, Atom_Record& a, int first, int last, bool codes);
// Betas (columns 13-18), their check and their codes.
bool Read_Betas(Atom_Record& a);
// n pairs of form-factor lines from column 19.
bool Read_Form_Factor_Lines(Atom_Record& a, int pairs);
// The SASH record of the atom; status 100 on a bad type word.
bool Read_SASH_Record(Atom_Record& a);
// Flags the propagation vector named by a magnetic atom (vector 1 for Vek 0); never
// refuses the atom.
bool Flag_Propagation_Vector(const Atom_Reading& r, const Atom_Record& a);

bool Read_Nuclear_Atoms(const Atom_Reading& r);
bool Read_Four_Line_Magnetic_Atoms(const Atom_Reading& r);
bool Read_Multipole_Atoms(const Atom_Reading& r);
bool Read_Multi_K_Atoms(const Atom_Reading& r);
bool Read_Rigid_Body_Atoms(const Atom_Reading& r);
bool Read_Symmetry_Modes(const Atom_Reading& r);

// A message line after those present, the status left as it is.
void Add_Message_Line(const std::string& line);

}  // namespace korvane::phase_atoms
