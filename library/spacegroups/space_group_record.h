#pragma once
// The space-group record, its Wyckoff orbits, the lists of point-group and
// Laue-class symbols, and the construction of groups from operators.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "spacegroups/lattice_centring.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

// ------------------------------------------------------------ symbol lists
// 41 point groups (entries 40, 41 other forms of 36 and 39), 1-based as the
// settings table counts them: Point_Group_List[k-1].
inline constexpr std::array<std::string_view, 41> Point_Group_List{
    "1",    "-1",   "2",   "m",   "2/m", "222", "mm2",  "m2m", "2mm", "mmm",  "4",   "-4",   "4/m", "422",
    "4mm",  "-42m", "-4m2", "4/mmm", "3",  "-3",  "32",   "3m",  "-3m", "312",  "31m", "-31m", "6",   "-6",
    "6/m",  "622",  "6mm", "-62m", "-6m2", "6/mmm", "23", "m-3", "432", "-43m", "m-3m", "m3",  "m3m"};
// 16 Laue classes (15, 16 other forms of 13, 14).
inline constexpr std::array<std::string_view, 16> Laue_Class_List{
    "-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m", "6/mmm", "m-3", "m-3m", "m3", "m3m"};

// 1..14 for a Laue-class text ("m3" 13, "m3m" 14), 0 otherwise.
int Laue_Class_Number(std::string_view laue);

// ------------------------------------------------------------ Wyckoff orbits
inline constexpr int Max_Wyckoff_Orbits = 26;

struct Wyckoff_Position_Type {
    int Multp = 0;                       // multiplicity (orbit texts times centring translations)
    std::string Site;                    // Wyckoff letter
    int Norb = 0;                        // number of position texts
    std::string Str_Orig;                // representative (40 characters)
    std::vector<std::string> Str_Orbit;  // position texts, modulo the centring (40 characters each)
};

struct Wyckoff_Type {
    int Num_Orbit = 0;
    std::array<Wyckoff_Position_Type, Max_Wyckoff_Orbits> Orbit{};
};

// ------------------------------------------------------------ the record
// Operators: identity first, then the reduced set (NumOps operators: no
// centring translation and, for centrosymmetry code 2, no inversion image);
// for code 2 the next NumOps are those times the inversion at the origin
// (operator NumOps+1 is -x,-y,-z); then all of these plus each further
// centring translation. Translations are reduced into [0,1).
struct Space_Group_Type {
    int NumSpg = 0;                 // number, 0 when not identified
    std::string SPG_Symb;           // Hermann-Mauguin symbol (20)
    std::string Hall;               // Hall symbol (16)
    std::string gHall;              // generalized Hall symbol (explicit generators)
    std::string CrystalSys;         // crystal system (12)
    std::string Laue;               // Laue class (5)
    std::string PG;                 // point group (5)
    std::string Info;               // table setting choice (5)
    std::string SG_setting;         // setting type (90)
    bool Hexa = false;              // hexagonal axes
    std::string SPG_lat;            // lattice letter (1): P A B C I R F Z
    std::string SPG_latsy;          // lattice symbol (2): "aP", "mC", "hR", ...
    int NumLat = 0;                 // centring translations counting (0,0,0)
    std::vector<Vec3> Latt_trans;   // the translations, (0,0,0) first
    std::string Bravais;            // centring text (51)
    std::string Centre;             // centrosymmetry text (80)
    int Centred = 0;                // 0 centric (-1 off the origin), 1 acentric, 2 centric (-1 at origin)
    Vec3 Centre_coord{};            // position of the inversion centre
    int NumOps = 0;                 // operators of the reduced set
    int Multip = 0;                 // general multiplicity: all operators
    int Num_gen = 0;                // generators other than -1 and centring translations
    std::vector<Symmetry_Operator_Type> SymOp;  // Multip operators
    std::vector<std::string> SymopSymb;         // their texts (50)
    Wyckoff_Type Wyckoff;
    std::array<std::array<float, 2>, 3> R_Asym_Unit{};  // [axis][0 min, 1 max]
};

// Back to the initial state: number 0, blank texts, no operators.
void Init_SpaceGroup(Space_Group_Type& spg);

// Texts of the centrosymmetry codes 0, 1, 2.
inline constexpr std::array<std::string_view, 3> Centrosymmetry_Texts{"Centric (-1 not at origin)", "Acentric",
                                                                      "Centric (-1 at origin)"};

// ------------------------------------------------------------ construction
// Builds the operators, centring and centrosymmetry fields of `spg` from a list
// of generators (centring translations and the inversion may be among them).
// Returns false with " Error in generators" when the operators do not close
// into a crystallographic group of at most 192 operators.
bool Group_From_Operators(const std::vector<Symmetry_Operator_Type>& generators, Space_Group_Type& spg);

// Laue class and point group from the rotations of the record's operators.
// Failures " No symmetry operators are given", " Rotation Not Determined".
void Laue_And_Point_Group_From_Operators(const Space_Group_Type& spg, std::string& laue, std::string& pg);

// Completes a record whose operator list (SymOp, Multip entries) holds
// generators: the full group, centring, centre, crystal system, Laue class and
// point group, and the identification against the settings table: on a match
// the number, symbols, setting code and asymmetric unit of the first row with
// the same operator set; otherwise number 0, the symbol "unknown" and the
// setting text "Non-Conventional (user-given operators)". `hall` receives the
// Hall symbol of the matching row (blank without one).
void SpaceGroup_From_Generators(Space_Group_Type& spg, std::string* hall = nullptr);

// Row (1-based) of the settings table whose group has the operators of `spg`
// (compared as sets modulo lattice translations); 0 when none.
int Settings_Row_Of_Group(const Space_Group_Type& spg);

// Copies number, symbols, Laue class, point group, setting code, crystal
// system and asymmetric unit from settings row `row` (1-based).
void Fill_From_Settings_Row(Space_Group_Type& spg, int row);
// Lattice symbol, centring text and hexagonal-axes flag from the other fields.
void Complete_Lattice_Fields(Space_Group_Type& spg);

// Crystal system of a space-group number ("Triclinic" ... "Cubic"); blank outside 1..230.
std::string Crystal_System_Of_Number(int number);

// True when both records hold groups and every operator text of the first is
// among those of the second.
bool Equal_Space_Groups(const Space_Group_Type& a, const Space_Group_Type& b);

// Fills the operator texts of the record from its operators.
void Set_Operator_Texts(Space_Group_Type& spg);

}  // namespace odx
