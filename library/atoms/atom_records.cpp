/*
 * Creates, copies, releases and converts the atom lists and the table of all atoms of a cell, and
 * compares atom labels in pairs. The count N_Atoms is kept apart from the vector that holds the
 * records and can be larger, above all after a release, so the copying loops run to the smaller of
 * the two. The conversions between list and table fill records that already exist; the receiving
 * side must be allocated first. Failure to get memory is reported by Allocate_Atom_List through
 * its flag, not through the module error state.
 */
#include "atoms/atom_records.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "text/fixed_text.h"

namespace odx {

void Reset_Atom_Error() {
    Atom_Error_Flag = false;
    Atom_Error_Message.clear();
}

void Default_Atom(Atom_Type& atom) { atom = Atom_Type{}; }

// The multipliers and codes of the free values have no default: they keep what the
// atom held.
void Default_Magnetic_Atom(Magnetic_Atom_Type& atom) {
    // Saved first because the assignment of a fresh record below would set both arrays to zero.
    const std::array<float, 25> free_mult = atom.Free_Mult;
    const std::array<int, 25> free_code = atom.Free_Code;
    atom = Magnetic_Atom_Type{};
    atom.Free_Mult = free_mult;
    atom.Free_Code = free_code;
}

// A caller that passes no err can recognise a failed allocation only by N_Atoms having become 0.
void Allocate_Atom_List(int n, Atom_List_Type& list, bool* err) {
    list.N_Atoms = n;
    if (err) *err = false;
    // The old records are dropped before the new ones are requested, so that both need not fit in
    // memory together.
    list.Atoms.clear();
    list.Atoms.shrink_to_fit();
    try {
        list.Atoms.assign(static_cast<std::size_t>(std::max(n, 0)), Atom_Type{});
    } catch (const std::bad_alloc&) {
        list.Atoms.clear();
        list.N_Atoms = 0;
        // A count beyond what a vector can ever hold raises length_error instead of bad_alloc;
        // both end in the same empty list.
        if (err) *err = true;
    } catch (const std::length_error&) {
        list.Atoms.clear();
        list.N_Atoms = 0;
        if (err) *err = true;
    }
}

// Unlike Allocate_Atom_List, this lets a memory failure reach the caller as an exception. A
// direction given without a strength is stored, but Field_Applied stays false.
void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List_Type& list, std::optional<float> strength,
                                 const std::optional<Vec3>& direction) {
    list.N_Atoms = n;
    list.Field_Applied = false;
    list.Field_Strength = 0.0f;
    list.Field_Direction = {0.0f, 0.0f, 1.0f};
    list.Atoms.clear();
    list.Atoms.shrink_to_fit();
    list.Atoms.assign(static_cast<std::size_t>(std::max(n, 0)), Magnetic_Atom_Type{});
    if (strength) {
        list.Field_Applied = true;
        list.Field_Strength = *strength;
    }
    if (direction) list.Field_Direction = *direction;
}

void Deallocate_Atom_List(Atom_List_Type& list) {
    list.Atoms.clear();
    list.Atoms.shrink_to_fit();
}

void Deallocate_Magnetic_Atom_List(Magnetic_Atom_List_Type& list) {
    list.Atoms.clear();
    list.Atoms.shrink_to_fit();
}

void Copy_Atom_List(const Atom_List_Type& source, Atom_List_Type& destination) {
    // The destination is reset before the copy, so copying a list onto itself would otherwise
    // erase it.
    if (&source == &destination) return;
    destination = Atom_List_Type{};
    const int n = source.N_Atoms;
    bool err = false;
    Allocate_Atom_List(n, destination, &err);
    if (err) {
        destination = Atom_List_Type{};
        return;
    }
    // copying more records than both lists hold would write past destination.Atoms or read past source.Atoms
    const std::size_t m = std::min(destination.Atoms.size(), source.Atoms.size());
    // Records the source counts but does not hold stay at their defaults: a count of 5 with 3
    // records gives 5 atoms, the last two default.
    for (std::size_t i = 0; i < m; ++i) destination.Atoms[i] = source.Atoms[i];
}

void Set_Atom_List_Ueq(const Cell_Type& cell, Atom_List_Type& list) {
    const int n = std::min<int>(list.N_Atoms, static_cast<int>(list.Atoms.size()));
    for (int i = 0; i < n; ++i) {
        Atom_Type& a = list.Atoms[static_cast<std::size_t>(i)];
        a.U_Equiv = Isotropic_U_Equivalent(cell, a.U);
    }
}

// The first call fixes the array sizes; later calls only clear the contents. To get other sizes,
// call Deallocate_Cell_Atom_Table first, which sets allocated back to false.
void Allocate_Cell_Atom_Table(int n_asym, int mult, float dmax, Cell_Atom_Table& table) {
    const int n = n_asym * mult;
    const int nn = std::max(n, 0);
    // Close-packed spheres of diameter 1.1 A within dmax of an atom.
    const float r = dmax / 1.1f;
    const float estimate = 0.74048f * r * r * r;
    // There are at least as many neighbour rows as atoms. For dmax 5.5 the ratio is 5 and the
    // estimate 92.56, so 48 atoms get 93 rows while 120 atoms get 120.
    const int m = std::max(nn, static_cast<int>(std::lround(estimate)));
    if (!table.allocated) {
        table.Max_Neighbours = m;
        table.Labels.assign(static_cast<std::size_t>(nn), std::string());
        table.Coords.assign(static_cast<std::size_t>(nn), Vec3{});
        table.Charges.assign(static_cast<std::size_t>(nn), 0.0f);
        table.Moments.assign(static_cast<std::size_t>(nn), 0.0f);
        table.Free_Values.assign(static_cast<std::size_t>(nn), std::array<float, 10>{});
        table.N_Neighbours.assign(static_cast<std::size_t>(nn), 0);
        table.Neighbour_Index = Matrix<int>(m, nn);
        table.Distances = Matrix<float>(m, nn);
        table.Translations = Matrix<Vec3>(m, nn);
        table.Distinct_Distances = Matrix<float>(m, nn);
        table.Distinct_Labels = Matrix<std::string>(m, nn);
        table.allocated = true;
    } else {
        // An allocated table keeps its arrays; everything is cleared.
        for (auto& s : table.Labels) s.clear();
        for (auto& v : table.Coords) v = {};
        std::fill(table.Charges.begin(), table.Charges.end(), 0.0f);
        std::fill(table.Moments.begin(), table.Moments.end(), 0.0f);
        for (auto& f : table.Free_Values) f = {};
        std::fill(table.N_Neighbours.begin(), table.N_Neighbours.end(), 0);
        std::fill(table.Neighbour_Index.data.begin(), table.Neighbour_Index.data.end(), 0);
        std::fill(table.Distances.data.begin(), table.Distances.data.end(), 0.0f);
        for (auto& v : table.Translations.data) v = {};
        std::fill(table.Distinct_Distances.data.begin(), table.Distinct_Distances.data.end(), 0.0f);
        for (auto& s : table.Distinct_Labels.data) s.clear();
    }
    table.N_Atoms = n;
}

void Deallocate_Cell_Atom_Table(Cell_Atom_Table& table) {
    const int n = table.N_Atoms;
    const int nd = table.N_Distinct;
    // Assigning an empty table frees every array at once; the two counts are saved around it
    // because they must outlive the arrays.
    table = Cell_Atom_Table{};
    table.N_Atoms = n;
    table.N_Distinct = nd;
}

// The list is not resized here: atoms beyond its present size are not copied, although N_Atoms
// takes the table's count.
void Cell_Atom_Table_To_Atom_List(const Cell_Atom_Table& table, Atom_List_Type& list) {
    list.N_Atoms = table.N_Atoms;
    // a count above the records held would read past list.Atoms or table.Labels
    const int n = std::min({table.N_Atoms, static_cast<int>(list.Atoms.size()), static_cast<int>(table.Labels.size())});
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        Atom_Type& a = list.Atoms[k];
        a.Label = ftext::fit(table.Labels[k], 20);
        a.Chem_Symbol = ftext::fit(table.Labels[k], 2);
        a.Coords = table.Coords[k];
        // The table has no occupancy, Biso or multiplicity; each entry is a single atom of the
        // cell, so it counts once and fully.
        a.Occ = 1.0f;
        a.Biso = 0.0f;
        a.Mult = 1;
        a.Atomic_Number = 0;
        // The table holds 10 free values per atom and the record 25; the last 15 of the record are
        // left as they were.
        for (int j = 0; j < 10; ++j) a.Free_Values[static_cast<std::size_t>(j)] = table.Free_Values[k][static_cast<std::size_t>(j)];
        a.Charge = table.Charges[k];
        a.Moment = table.Moments[k];
    }
}

// The table must already be allocated, since only entries that exist in its arrays are filled.
void Atom_List_To_Cell_Atom_Table(const Atom_List_Type& list, Cell_Atom_Table& table) {
    table.N_Atoms = list.N_Atoms;
    // a count above the records held would read past list.Atoms or table.Labels
    const int n = std::min({list.N_Atoms, static_cast<int>(list.Atoms.size()), static_cast<int>(table.Labels.size())});
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Atom_Type& a = list.Atoms[k];
        table.Labels[k] = ftext::fit(a.Label, 20);
        table.Coords[k] = a.Coords;
        for (int j = 0; j < 10; ++j) table.Free_Values[k][static_cast<std::size_t>(j)] = a.Free_Values[static_cast<std::size_t>(j)];
    }
}

namespace {

// The label's part before its first "_", or its first four characters, cut to four.
std::string key_part(std::string_view label) {
    const std::size_t u = label.find('_');
    std::string_view part = u == std::string_view::npos ? label : label.substr(0, u);
    std::string s(part.substr(0, std::min<std::size_t>(4, part.size())));
    s.resize(4, ' ');
    return s;
}

}  // namespace

// Both halves are padded to four characters, so the second always starts at position 4: "Fe1_2"
// and "O2_1" give "Fe1 O2  ".
std::string Label_Pair_Key(std::string_view label1, std::string_view label2) {
    return key_part(label1) + key_part(label2);
}

// Each label part only has to begin a name of the pair, in either order. "Fe_1" and "O_2" match
// "O1  Fe2 ", because "Fe" begins "Fe2 " and "O" begins "O1  ". Labels without "_" never match
// here, though Label_Pair_Key accepts them.
bool Label_Pair_Matches(std::string_view label1, std::string_view label2, std::string_view pair) {
    const std::size_t u1 = label1.find('_');
    const std::size_t u2 = label2.find('_');
    if (u1 == std::string_view::npos || u2 == std::string_view::npos) return false;
    // Trailing blanks are removed because the comparison covers the whole part: "O " would not
    // begin "O1  ".
    const std::string p1(ftext::trim_right(label1.substr(0, std::min<std::size_t>(u1, 4))));
    const std::string p2(ftext::trim_right(label2.substr(0, std::min<std::size_t>(u2, 4))));
    std::string key(pair.substr(0, std::min<std::size_t>(8, pair.size())));
    // Padding to eight keeps the second substr in range; on a pair shorter than four characters it
    // would throw.
    key.resize(8, ' ');
    const std::string name1 = key.substr(0, 4);
    const std::string name2 = key.substr(4, 4);
    auto begins = [](const std::string& name, const std::string& part) { return name.compare(0, part.size(), part) == 0; };
    return (begins(name1, p1) && begins(name2, p2)) || (begins(name2, p1) && begins(name1, p2));
}

}  // namespace odx
