#pragma once
// Chemical species of the patterns: per pattern at most 16 species with their X-ray
// coefficients and anomalous terms, Fermi lengths, <j0> (and for MPOL atoms <j2>,
// <j4>, <j6>) coefficients or user tables, and the map of every atom to its nuclear
// (kind 1) and magnetic (kind 2) species.
#include <array>
#include <string>
#include <string_view>

#include "state/atom_records.h"
#include "state/zero_page_table.h"

namespace korvane {

inline constexpr int N_SPE = 16;          // species per pattern
inline constexpr int N_FORM = 60;         // values per species
inline constexpr int Species_Patterns = 80;

struct Chemical_Species {
    std::string Symbol;                       // 4 characters, trailing blanks removed
    std::array<float, N_FORM> Form{};         // coefficients (layouts by radiation) or table values
    std::array<float, N_FORM> Table_Argument{};
    int Table_Count = 0;
    float Dfp = 0.0f;                          // f', Fermi length, or the user's value
    float Dfpp = 0.0f;
    int Kind = 0;                              // kind code of a user species
};

struct Species_Table {
    int Species_Count = 0;
    std::array<Chemical_Species, N_SPE> Species{};   // species sp at [sp-1]
};

// Form-factor keywords, numbered 1 to 15.
inline constexpr std::array<std::string_view, 15> Form_Factor_Keywords{
    "SPHS", "PARA", "ELLI", "CYLI", "SASH", "TORE", "SPHE", "ANOM",
    "MPOL", "DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"};

// ---- Module state (cleared by Reset_Species_Tables)
inline Record_Slots<Species_Table, Species_Patterns> Chemical_Species_Tables{};
// [pattern-1][atom-1][kind-1]: positive a species number, negative an object or
// multipolar atom (its absolute value the species of its chemical part), 0 none.
// In zero pages of its own: a run touches the corner of its patterns and atoms only.
using Atom_Species_Map = std::array<std::array<std::array<int, 2>, NATS>, Species_Patterns>;
inline Atom_Species_Map& Atom_Species_Index = Zero_Page_Table<Atom_Species_Map>();
// The fields of species sp (1..16) of pattern pat (1..80) under their table names.
inline int& Species_Count(int pat) { return Chemical_Species_Tables[pat - 1].Species_Count; }
inline Chemical_Species& Species_Entry(int sp, int pat) { return Chemical_Species_Tables[pat - 1].Species[sp - 1]; }
inline std::string& Species_Symbol(int sp, int pat) { return Species_Entry(sp, pat).Symbol; }
inline std::array<float, N_FORM>& Species_Form_Parameters(int sp, int pat) { return Species_Entry(sp, pat).Form; }
inline std::array<float, N_FORM>& Form_Table_Argument(int sp, int pat) { return Species_Entry(sp, pat).Table_Argument; }
inline int& Form_Table_Count(int sp, int pat) { return Species_Entry(sp, pat).Table_Count; }
inline float& Dfp(int sp, int pat) { return Species_Entry(sp, pat).Dfp; }
inline float& Dfpp(int sp, int pat) { return Species_Entry(sp, pat).Dfpp; }
inline int& Species_Kind(int sp, int pat) { return Species_Entry(sp, pat).Kind; }
// Unit of the .out listing that the set-up writes to.
inline int Species_Listing_Unit = 6;

// Also clears the point count of the form-factor fit.
void Reset_Species_Tables();

// Sets up the species of the atoms of one phase in one pattern (radiation 1 or 3
// neutrons, 4 electrons, otherwise X-rays; anode 1..5 Cr Fe Cu Mo Ag), lists them and
// stops the run when a species is unknown or a pattern needs more than 16.
void Set_Scattering_Factors(int pattern, int phase, int atom_count, int user_species, int anode, int radiation);

// Fills the nine X-ray coefficients, f(0) and Z of a user species from the table.
void Xray_Form_Factor_Coeffs(int species, int pattern);

// Linear interpolation in a user table; value keeps its input when the abscissae
// are not ascending.
void Form_Factor_Table_Value(const Chemical_Species& species, float argument, float& value);
void Form_Factor_Table_Value(int pattern, float argument, int species, float& value);

// Gaussian sum A1 exp(-B1 s2) + .. + A4 exp(-B4 s2) of values 1-8 (without C).
float Xray_Gaussian_Sum(const Chemical_Species& species, float s2);
// <j0> = A exp(-a s2) + B exp(-b s2) + C exp(-c s2) + D of values 1-7.
float Magnetic_J0(const Chemical_Species& species, float s2);

}  // namespace korvane
