#pragma once
// Symbolic names of the refined parameters (20 characters at most): X_Fe1_ph1 for the
// x coordinate of atom Fe1 of phase 1, Scale_ph1_pat2 for the scale factor of phase 1
// in pattern 2, Zero_pat1 for the zero shift of pattern 1. Numbers are written in
// their decimal digits; a name that does not fit ends in " ..?".
#include <string>

namespace korvane {

inline constexpr std::size_t Parameter_Name_Width = 20;

// Fills NAMPAR(n) for every parameter 1..count that some code refers to; when several
// codes share a number, the first one met (atoms, vectors and domains of each phase,
// then the phase-and-pattern and global slots of each pattern) names it.
void Build_Parameter_Names(int count);

// Format of a name made of a text, an integer, a text and an integer: each number in
// the digits it needs ("(a,i1,a,i2)" for 7 and 12); a negative first leaves it unchanged.
void Indexed_Name(int first, int second, std::string& format);

// Names of the single kinds. Atom, phase, pattern, vector and domain numbers are
// 1-based; slots as in the tables of the control file (1..64, 1..1800, 1..300).
void Atom_Parameter_Name(int atom, int slot, int phase, std::string& name);
void Kvector_Parameter_Name(int phase, int vector, int component, std::string& name);
void Domain_Parameter_Name(int phase, int population, int domain, std::string& name);
void Profile_Parameter_Name(int phase, int slot, int pattern, std::string& name);
void Global_Parameter_Name(int slot, int pattern, std::string& name);

// The slot a name stands for: kind 1 global parameter of a pattern, 2 atom parameter,
// 3 phase-and-pattern parameter, 4 propagation-vector component (slot 1..3 its
// component); fields that do not apply are 0.
struct Parameter_Reference {
    int kind = 0;
    int slot = 0;
    int atom = 0;     // number in the run's atom table (kind 2)
    int vector = 0;   // kind 4
    int phase = 0;    // kinds 2, 3, 4
    int pattern = 0;  // kinds 1, 3
};

// status 0: read; 1: not recognised (all fields 0); other: a number field could not be
// read (the fields read so far are kept).
void Parse_Parameter_Name(const std::string& name, Parameter_Reference& reference, int& status);

}  // namespace korvane
