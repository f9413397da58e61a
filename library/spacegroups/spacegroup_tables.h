// Compiled-in reference tables of the space groups.
//
//  - Generator_Table: generators of the 230 standard settings, looked up by
//    number or Hermann-Mauguin symbol (Lookup_Generators).
//  - SpaceGroup_Settings_Table: 612 settings (number, Hermann-Mauguin and Hall
//    symbols, Laue class, point group, asymmetric-unit box, setting code).
//  - Notation_Equivalence_Table: Schoenflies symbols and the transformations
//    from the International Tables setting to four other published settings.
//  - Wyckoff_Orbit_Table: special Wyckoff positions of 273 settings.
//
// The three allocatable tables are empty vectors until their fill operation
// runs; a fill of a filled table rewrites the same values without reallocating,
// a remove releases the storage. Rows are held 0-based: table row n (1-based,
// as users and the literature count them) is element n-1.
//
// Text fields are held without trailing blanks; leading blanks are kept (the
// generator text starts with the blank after the colon, KO/BC/ZA texts that
// begin with a letter start with one blank). Field widths are given as
// constants for writers of fixed columns.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// ---------------------------------------------------------------- error state
// Only Lookup_Generators writes these: it clears the flag at each call (the
// message is kept) and sets both on failure.
inline thread_local bool Symmetry_Tables_Error_Flag = false;
inline thread_local std::string Symmetry_Tables_Error_Message;  // 150 characters at most

// ------------------------------------------------------------ generator table
inline constexpr int Generator_Table_Rows = 230;
inline constexpr std::size_t Generator_Row_Width = 120;     // characters of a row
inline constexpr std::size_t Generator_Text_Width = 109;    // characters 12 to 120
inline constexpr std::size_t Generator_Symbol_Width = 10;   // characters 1 to 10

// Row n-1 holds space group n: "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z".
// Static storage, written once per run by the first lookup.
inline std::array<std::string, Generator_Table_Rows> Generator_Table;
inline bool Generator_Table_Written = false;

// Writes all 230 rows of Generator_Table.
void Fill_Generator_Table();

// Finds the row of a space-group number (1..230) or Hermann-Mauguin symbol
// (letter case ignored, blanks as in the table; the table's symbol is cut or
// blank-padded to the length of `symbol`, so a short text takes the first row
// whose symbol begins with it)
// and writes its generator text (characters 12 to 120 of the row, starting with
// a blank, trailing blanks dropped) into `generators`. Returns false and sets
// the error flag and message when nothing is found: after a number out of range
// `generators` holds row 1's text " x,y,z", after an unmatched symbol it is left
// unchanged.
bool Lookup_Generators(std::string_view symbol, std::string& generators);

// As above for a fixed-width output field of `generators_width` characters:
// the copied text is cut to that width (trailing blanks dropped).
bool Lookup_Generators(std::string_view symbol, std::string& generators,
                       std::size_t generators_width);

// ------------------------------------------------------------- settings table
inline constexpr int SpaceGroup_Settings_Rows = 612;
inline constexpr std::size_t Setting_HM_Width = 12;
inline constexpr std::size_t Setting_Hall_Width = 16;
inline constexpr std::size_t Setting_Code_Width = 5;

struct SpaceGroup_Setting_Record {
    int NumSpg = 0;               // space-group number 1..230
    std::string HM;               // Hermann-Mauguin symbol, upper case ("P 1 21/C 1", "R 3:R")
    std::string Hall;             // Hall symbol in Hall's case ("-P 2ybc", "P 3*")
    int Laue = 0;                 // index into Laue_Class_List (1-based, 1..14)
    int Pg = 0;                   // index into Point_Group_List (1-based, 1..39)
    std::array<int, 6> Asu{};     // xmin ymin zmin xmax ymax zmax in 1/24 of the edges
    std::string Info;             // setting code ("b1", "cab", "2", "H", "R", or empty)
};

// Empty until filled; row n (1-based) is element n-1.
inline std::vector<SpaceGroup_Setting_Record> SpaceGroup_Settings_Table;

void Fill_SpaceGroup_Settings_Table();
void Remove_SpaceGroup_Settings_Table();

// ------------------------------------------------- notation equivalence table
inline constexpr int Notation_Equivalence_Rows = 230;
inline constexpr std::size_t Notation_SC_Width = 6;
inline constexpr std::size_t Notation_ML_Width = 17;
inline constexpr std::size_t Notation_KO_Width = 18;
inline constexpr std::size_t Notation_BC_Width = 32;
inline constexpr std::size_t Notation_ZA_Width = 18;

struct Notation_Equivalence_Record {
    std::string SC;   // Schoenflies symbol ("C1_1", "D28_2h", "O10_h")
    std::string ML;   // transformation IT -> ML, from the first character
    std::string KO;   // IT -> KO (" x,y,z", "-2x+y,-x-y,z")
    std::string BC;   // IT -> BC
    std::string ZA;   // IT -> ZA
};

// Empty until filled; space group n is element n-1.
inline std::vector<Notation_Equivalence_Record> Notation_Equivalence_Table;

void Fill_Notation_Equivalence_Table();
void Remove_Notation_Equivalence_Table();

// ------------------------------------------------------- Wyckoff orbit table
inline constexpr int Wyckoff_Orbit_Rows = 273;
inline constexpr int Wyckoff_Max_Orbits = 26;
inline constexpr std::size_t Wyckoff_Symbol_Width = 12;
inline constexpr std::size_t Wyckoff_Orbit_Width = 15;

struct Wyckoff_Orbit_Record {
    std::string HM;                                   // symbol as in the settings table
    int Norb = 0;                                     // special positions, 0..26
    std::array<std::string, Wyckoff_Max_Orbits> Str_Orbit;  // representatives; empty beyond Norb
};

// Empty until filled; row n (1-based) is element n-1.
inline std::vector<Wyckoff_Orbit_Record> Wyckoff_Orbit_Table;

void Fill_Wyckoff_Orbit_Table();
void Remove_Wyckoff_Orbit_Table();

}  // namespace odx
