#pragma once
// The space-group record, its Wyckoff orbits, the lists of point-group and
// Laue-class symbols, and the construction of groups from operators.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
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

// Operator texts and Wyckoff orbits of a tabulated setting, shared by the
// records built from it and written the first time one of them is read.
struct Deferred_Setting_Data;
const std::vector<std::string>& Deferred_Operator_Texts(const Deferred_Setting_Data& data);
struct Wyckoff_Type;
const Wyckoff_Type& Deferred_Wyckoff_Orbits(const Deferred_Setting_Data& data);

// The number of orbits: an int that a record built from the settings table
// takes from its setting's shared data when it is read.
class Wyckoff_Orbit_Count {
public:
    Wyckoff_Orbit_Count() = default;
    Wyckoff_Orbit_Count(int n) : value_(n) {}
    Wyckoff_Orbit_Count& operator=(int n) {
        value_ = n;
        source_ = nullptr;
        return *this;
    }
    inline operator int() const;
    void Defer(const Deferred_Setting_Data* data) {
        value_ = 0;
        source_ = data;
    }

private:
    int value_ = 0;
    const Deferred_Setting_Data* source_ = nullptr;
};

// The 26 orbit slots, indexed as an array. Reading takes the shared data of
// the setting; writing copies it into the record first.
class Wyckoff_Orbit_Slots {
public:
    inline const Wyckoff_Position_Type& operator[](std::size_t k) const;
    inline Wyckoff_Position_Type& operator[](std::size_t k);
    static constexpr std::size_t size() { return Max_Wyckoff_Orbits; }
    void clear() {
        own_.clear();
        source_ = nullptr;
    }
    void Defer(const Deferred_Setting_Data* data) {
        own_.clear();
        source_ = data;
    }

private:
    std::vector<Wyckoff_Position_Type> own_;  // empty: every slot blank
    const Deferred_Setting_Data* source_ = nullptr;
};

struct Wyckoff_Type {
    Wyckoff_Orbit_Count Num_Orbit;
    Wyckoff_Orbit_Slots Orbit;
};

inline Wyckoff_Orbit_Count::operator int() const {
    return source_ ? static_cast<int>(Deferred_Wyckoff_Orbits(*source_).Num_Orbit) : value_;
}

inline const Wyckoff_Position_Type& Wyckoff_Orbit_Slots::operator[](std::size_t k) const {
    static const Wyckoff_Position_Type blank{};
    if (source_) return static_cast<const Wyckoff_Orbit_Slots&>(Deferred_Wyckoff_Orbits(*source_).Orbit)[k];
    return own_.empty() ? blank : own_[k];  // own_[k] of an empty list would read past it
}

inline Wyckoff_Position_Type& Wyckoff_Orbit_Slots::operator[](std::size_t k) {
    if (source_) {
        own_ = Deferred_Wyckoff_Orbits(*source_).Orbit.own_;
        source_ = nullptr;
    }
    if (own_.empty()) own_.resize(Max_Wyckoff_Orbits);
    return own_[k];
}

// The operator texts of a record: a vector of strings that a record built from
// the settings table takes from its setting's shared data when it is read;
// any change copies them into the record first.
class Operator_Text_List {
public:
    using value_type = std::string;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::string&;
    using const_reference = const std::string&;
    using iterator = std::vector<std::string>::iterator;
    using const_iterator = std::vector<std::string>::const_iterator;

    Operator_Text_List() = default;
    Operator_Text_List(std::initializer_list<std::string> texts) : own_(texts) {}
    Operator_Text_List(std::vector<std::string> texts) : own_(std::move(texts)) {}
    Operator_Text_List& operator=(std::initializer_list<std::string> texts) {
        own_ = texts;
        source_ = nullptr;
        return *this;
    }
    Operator_Text_List& operator=(std::vector<std::string> texts) {
        own_ = std::move(texts);
        source_ = nullptr;
        return *this;
    }

    const std::vector<std::string>& view() const { return source_ ? Deferred_Operator_Texts(*source_) : own_; }
    operator const std::vector<std::string>&() const { return view(); }
    std::vector<std::string>& edit() {
        if (source_) {
            own_ = Deferred_Operator_Texts(*source_);
            source_ = nullptr;
        }
        return own_;
    }

    size_type size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    const std::string& operator[](size_type i) const { return view()[i]; }
    std::string& operator[](size_type i) { return edit()[i]; }
    const std::string& at(size_type i) const { return view().at(i); }
    std::string& at(size_type i) { return edit().at(i); }
    const std::string& front() const { return view().front(); }
    const std::string& back() const { return view().back(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    const_iterator cbegin() const { return view().cbegin(); }
    const_iterator cend() const { return view().cend(); }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }

    void clear() {
        own_.clear();
        source_ = nullptr;
    }
    void assign(size_type n, const std::string& text) {
        own_.assign(n, text);
        source_ = nullptr;
    }
    template <class It>
    void assign(It first, It last) {
        own_.assign(first, last);
        source_ = nullptr;
    }
    void push_back(const std::string& text) { edit().push_back(text); }
    void push_back(std::string&& text) { edit().push_back(std::move(text)); }
    template <class... A>
    std::string& emplace_back(A&&... a) {
        return edit().emplace_back(std::forward<A>(a)...);
    }
    void pop_back() { edit().pop_back(); }
    void resize(size_type n) { edit().resize(n); }
    void reserve(size_type n) { own_.reserve(n); }

    void Defer(const Deferred_Setting_Data* data) {
        own_.clear();
        source_ = data;
    }

    friend bool operator==(const Operator_Text_List& a, const Operator_Text_List& b) { return a.view() == b.view(); }
    friend bool operator==(const Operator_Text_List& a, const std::vector<std::string>& b) { return a.view() == b; }

private:
    std::vector<std::string> own_;
    const Deferred_Setting_Data* source_ = nullptr;
};

// ------------------------------------------------------------ the record
// Operators: identity first, then the reduced set (NumOps operators: no
// centring translation and, for centrosymmetry code 2, no inversion image);
// for code 2 the next NumOps are those times the inversion at the origin
// (operator NumOps+1 is -x,-y,-z); then all of these plus each further
// centring translation. Translations are reduced into [0,1).
// Init_SpaceGroup resets the fields one by one: a new field needs its line there.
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
    Operator_Text_List SymopSymb;               // their texts (50)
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
// The same text in static storage.
std::string_view Crystal_System_Text(int number);

// True when both records hold groups and every operator text of the first is
// among those of the second.
bool Equal_Space_Groups(const Space_Group_Type& a, const Space_Group_Type& b);
// True when both records hold groups of one order and every operator of the first is one
// of the second up to a lattice translation (rotations equal, translations within 1e-4).
bool same_operators_modulo_lattice(const Space_Group_Type& a, const Space_Group_Type& b);

// Fills the operator texts of the record from its operators.
void Set_Operator_Texts(Space_Group_Type& spg);

}  // namespace odx
