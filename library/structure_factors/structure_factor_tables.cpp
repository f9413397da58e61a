/*
 * Builds the tables that the structure-factor sums read, mostly in the shared Sfac data.
 * Set_Structure_Factor_Tables allocates them zeroed and calls Fill_Scattering_Tables, which forms
 * the reflection images and then takes the X-ray, electron or neutron branch, multiplying the
 * factors by the symmetry multiplicities. TH and the phase sums Aj and Bj are filled in separate
 * steps, the phase sums after the images they are made from. Atomic marks, some of them data
 * addresses, record which table contents may be relied on, so code that changes a table must also
 * see to its mark.
 */
#include "structure_factors/structure_factor_tables.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/xray_form_table.h"
#include "structure_factors/structure_factor_kernels.h"
#include "text/string_utilities.h"

namespace odx {

using namespace sfac_detail;

namespace sfac_detail {

// Electron factor from the X-ray factor fx and the atomic number z. Near s = 0 a term a exp(-b s2)
// falls by a b s2, so where fx(0) equals z the quotient (z - fx) / s2 tends to the sum of a b.
// That limit is returned for s2 = 0, and fx is then not used.
float Electron_Factor(float z, float fx, float s2, const float* a, const float* b) {
    // s2 = 0 would divide by zero and store an infinite electron factor
    if (s2 <= 0.0f) return Mott_Bethe_Constant * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    return Mott_Bethe_Constant * (z - fx) / s2;
}

// Finds the columns of AF0 that are equal bit for bit, as atoms of one species usually give, and
// stores each once in Values, with Of leading from atom to class. Four atoms with columns p, q, q,
// q give Of = {0, 1, 1, 1} and two stored columns.
void Make_AF0_Classes(const Matrix<float>& af0) {
    // Cleared before the classes are, and set again only at the very end, so every early return
    // leaves AF0 marked as having no classes.
    Classed_AF0.store(nullptr, std::memory_order_relaxed);
    AF0_Classes = AF0_Classes_Type();
    const int nr = af0.rows(), na = af0.cols();
    if (nr == 0 || na < 2) return;
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    // a hash of each column, row by row
    std::vector<std::uint64_t> h(static_cast<std::size_t>(na), 1469598103934665603ull);
    for (int j = 0; j < nr; ++j) {
        const float* r = af0.row(j);
        for (int i = 0; i < na; ++i) h[i] = (h[i] ^ bits(r[i])) * 1099511628211ull;
    }
    // the first column of the same hash, confirmed row by row
    std::vector<int> first(static_cast<std::size_t>(na));
    std::unordered_map<std::uint64_t, int> seen;
    // try_emplace keeps the first column seen with a hash and returns it for later ones, so
    // first[i] <= i, with equality for a new hash.
    for (int i = 0; i < na; ++i) first[i] = seen.try_emplace(h[i], i).first->second;
    std::vector<char> own(static_cast<std::size_t>(na), 0);
    for (int j = 0; j < nr; ++j) {
        const float* r = af0.row(j);
        // Equal hashes do not prove equal columns. One differing row sets own[i], and the column
        // then gets a class of its own instead of another atom's factors.
        for (int i = 0; i < na; ++i) own[i] |= static_cast<char>(bits(r[i]) != bits(r[first[i]]));
    }
    AF0_Classes_Type c;
    c.Of.assign(static_cast<std::size_t>(na), -1);
    std::vector<int> column;  // first column of each class
    for (int i = 0; i < na; ++i) {
        if (first[i] != i && !own[i]) {
            // first[i] is smaller than i and always starts a class itself, so its Of entry is
            // already set.
            c.Of[i] = c.Of[first[i]];
            continue;
        }
        c.Of[i] = static_cast<int>(column.size());
        column.push_back(i);
    }
    const int nc = static_cast<int>(column.size());
    // Classes are kept only if they at least halve the columns: 5 classes for 10 atoms pass, 6 do
    // not.
    if (2 * nc > na) return;
    try {
        c.Values = Matrix<float>(nr, nc);
    } catch (const std::bad_alloc&) {
        return;  // the sums read AF0 itself
    }
    for (int j = 0; j < nr; ++j)
        for (int k = 0; k < nc; ++k) c.Values(j, k) = af0(j, column[k]);
    AF0_Classes = std::move(c);
    Classed_AF0.store(af0.data.data(), std::memory_order_relaxed);
}

}  // namespace sfac_detail

namespace {

void Blank(int unit) {
    rt::write_record(unit, "");
}
void Line(int unit, std::string_view text) {
    rt::write(unit, "(A)", std::string(text));
}

// Releases the table, then allocates it zeroed; a failure leaves it empty and reports.
template <class T>
bool Allocate(Matrix<T>& table, int rows, int cols, const char* message) {
    table = Matrix<T>();
    try {
        table = Matrix<T>(rows, cols);
    } catch (const std::bad_alloc&) {
        table = Matrix<T>();
        Set_Error(message);
        return false;
    }
    return true;
}

bool Allocate(std::vector<float>& v, int n, const char* message) {
    // The old storage is given up before the new is requested, so that both need not fit in memory
    // at once.
    v.clear();
    v.shrink_to_fit();
    try {
        v.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
        v.clear();
        Set_Error(message);
        return false;
    }
    return true;
}

// Species of the atom list by lower-case scattering symbol; reports the last missing one.
struct Xray_Species {
    std::vector<int> entry;    // per atom, -1 when missing
    std::vector<int> species;  // table index of each species
    // Runs parallel to species; the listing takes the symbol and the dispersion terms of a species
    // from this atom.
    std::vector<int> first_atom;
    bool missing = false;
    std::string missing_key;
};

// Needs the X-ray form table filled. Species stand in order of first appearance: atoms Fe, O, Fe
// give two species with first_atom = {0, 1}. A missing symbol does not stop the loop, so the other
// species can still be listed.
Xray_Species Find_Species(const Atom_List_Type& atoms) {
    Xray_Species sp;
    int na = Atom_Count(atoms);
    sp.entry.assign(na, -1);
    for (int i = 0; i < na; ++i) {
        std::string key = Pad(Lower_Case(atoms.Atoms[i].Scatt_Symbol), 4);
        int t = Find_Xray_Species_Entry(atoms.Atoms[i].Scatt_Symbol);
        if (t < 0) {
            sp.missing = true;
            sp.missing_key = key;
            continue;
        }
        sp.entry[i] = t;
        bool known = false;
        for (int e : sp.species) known = known || e == t;
        if (!known) {
            sp.species.push_back(t);
            sp.first_atom.push_back(i);
        }
    }
    return sp;
}

// Reads Xray_Form_Table, so it must run before that table is removed. Dfp and Dfpp are those of
// the first atom of each species, printed before Fill_Scattering_Tables applies its
// multiplicities.
void Species_Lines(int unit, const Atom_List_Type& atoms, const Xray_Species& sp, bool electron,
                   const Structure_Factor_Data_Type& d) {
    Blank(unit);
    if (electron)
        Line(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
    else
        Line(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
    Blank(unit);
    rt::write(unit, "(A,I3)", std::string("   Number of chemically different species: "),
              static_cast<int>(sp.species.size()));
    Blank(unit);
    if (electron)
        Line(
            unit,
            "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
    else
        Line(unit,
             "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
             "Dfp     Dfpp");
    for (std::size_t s = 0; s < sp.species.size(); ++s) {
        const Xray_Form_Type& x = Xray_Form_Table[sp.species[s]];
        int i = sp.first_atom[s];
        std::string sym = Pad(atoms.Atoms[i].Chem_Symbol, 2);
        if (electron)
            rt::write(unit, "(5X,A2,9F9.5,I7)", sym, x.a[0], x.b[0], x.a[1], x.b[1], x.a[2], x.b[2], x.a[3],
                      x.b[3], x.c, x.Z);
        else
            rt::write(unit, "(5X,A2,11F9.5)", sym, x.a[0], x.b[0], x.a[1], x.b[1], x.a[2], x.b[2], x.a[3],
                      x.b[3], x.c, d.AFP[i], d.AFPP[i]);
    }
    Blank(unit);
    Blank(unit);
    Blank(unit);
}

void Scale(Matrix<float>& t, float f) {
    // Classes made from the old values no longer match once the entries are scaled.
    AF0_Written(t);
    for (float& v : t.data) v *= f;
}
void Scale(std::vector<float>& t, float f) {
    for (float& v : t) v *= f;
}

// AF0 entries of the first atoms of each reflection: f(atom i, s of reflection j).
template <class Factor>
void Fill_AF0(const Reflection_List_Type& reflections, int na, Matrix<float>& af0, Factor factor) {
    AF0_Written(af0);
    // more reflections than af0 holds would be written past it
    int nr = std::min(Reflection_Count(reflections), af0.rows());
    int n = std::min(na, af0.cols());  // more atoms than af0 holds would be written past it
    for (int j = 0; j < nr; ++j) {
        float s = reflections.Reflections[j].S;
        float* row = af0.row(j);
        for (int i = 0; i < n; ++i) row[i] = factor(i, s);
    }
}

}  // namespace

// Stops at the first allocation that fails, with the error reported and the later tables not yet
// renewed. On success TH, Aj and Bj are still all zero; only the images and the scattering factors
// are filled.
void Set_Structure_Factor_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                 const Space_Group_Type& group, std::optional<std::string_view> mode,
                                 std::optional<float> lambda, std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    Structure_Factor_Error_Flag = false;
    int na = Atom_Count(atoms), nr = Reflection_Count(reflections), no = std::max(group.NumOps, 0);
    if (!Allocate(d.AF0, nr, na, "Error on memory for AF0")) return;
    if (!Allocate(d.AFP, na, "Error on memory for AFP")) return;
    if (!Allocate(d.AFPP, na, "Error on memory for AFPP")) return;
    if (!Allocate(d.HR, nr, no, "Error on memory for HR")) return;
    if (!Allocate(d.HTR, nr, no, "Error on memory for HTR")) return;
    // A new table may be given the address of the one just released, so an address mark left
    // standing could vouch for contents that are gone.
    Filled_TH.store(nullptr, std::memory_order_relaxed);
    Filled_Aj.store(nullptr, std::memory_order_relaxed);
    Classed_AF0.store(nullptr, std::memory_order_relaxed);
    if (!Allocate(d.TH, nr, na, "Error on memory for TH")) return;
    if (!Allocate(d.Aj, nr, na, "Error in Memory for Aj(h)")) return;
    if (!Allocate(d.Bj, nr, na, "Error in Memory for Bj(h)")) return;
    // The new Bj is all zeros, which is what a centric group needs; the mark records this by
    // address.
    Zero_Bj.store(d.Bj.data.data(), std::memory_order_relaxed);
    Fill_Scattering_Tables(reflections, atoms, group, mode, lambda, unit);
    if (!Structure_Factor_Error_Flag) d.Scattering_Tables_Ready = true;
}

// Adds the TH fill to the set-up, and only when that reported no error, since the tables may
// otherwise be unallocated.
void Prepare_Structure_Factor_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                     const Space_Group_Type& group, std::optional<std::string_view> mode,
                                     std::optional<float> lambda, std::optional<int> unit) {
    Set_Structure_Factor_Tables(reflections, atoms, group, mode, lambda, unit);
    if (!Structure_Factor_Error_Flag) Fill_TH_Table(reflections, atoms);
}

void Fill_TH_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                   Structure_Factor_Data_Type& d) {
    // more reflections than TH holds would be written past it
    int nr = std::min(Reflection_Count(reflections), d.TH.rows());
    std::vector<float> s(static_cast<std::size_t>(nr));
    // Gathered once into a plain array that all row blocks read; each block writes only its own
    // rows of TH.
    for (int j = 0; j < nr; ++j) s[j] = reflections.Reflections[j].S;
    const std::span<const Atom_Type> list(atoms.Atoms.data(), static_cast<std::size_t>(Atom_Count(atoms)));
    For_Row_Blocks(nr, [&](int begin, int end) { Fill_Thermal_Occupancy_Rows(s, list, begin, end, d.TH); });
}

void Fill_HR_HTR_Tables(const Reflection_List_Type& reflections, const Space_Group_Type& group,
                        Structure_Factor_Data_Type& d) {
    Phase_Written(d.Aj);  // the phase sums kept were made from the images replaced here
    // more reflections than HR or HTR hold would be written past them
    int nr = std::min({Reflection_Count(reflections), d.HR.rows(), d.HTR.rows()});
    // Operator 1 is the identity; the reduced set is the first NumOps operators.
    int no = std::min(
        {std::max(group.NumOps, 0), d.HR.cols(), d.HTR.cols(), static_cast<int>(group.SymOp.size())});
    for (int j = 0; j < nr; ++j) {
        const Vec3i& h = reflections.Reflections[j].Hkl;
        Vec3i* hr = d.HR.row(j);
        float* htr = d.HTR.row(j);
        for (int k = 0; k < no; ++k) {
            const Symmetry_Operator_Type& op = group.SymOp[k];
            hr[k] = Rotate_Reflection(h, op.Rot);
            // h.t in cycles, not reduced to [0, 1): h = (1, 2, 3) with t = (0.5, 0, 0.5) gives 0.5
            // + 0 + 1.5 = 2.
            htr[k] = static_cast<float>(h[0]) * op.Tr[0] + static_cast<float>(h[1]) * op.Tr[1] +
                     static_cast<float>(h[2]) * op.Tr[2];
        }
    }
}

// Needs HR and HTR filled for the same reflections and group, as the phases are formed from them
// alone with the atom coordinates.
void Fill_AB_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                    const Space_Group_Type& group, Structure_Factor_Data_Type& d) {
    std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
    bool centric = group.Centred == 2;
    int nr = Reflection_Count(reflections);
    Phase_Written(d.Aj);
    // Entries that the fill does not reach are zeroed first; so is Bj when centric.
    bool covered = std::min({nr, d.HR.rows(), d.HTR.rows(), d.Aj.rows(), d.Bj.rows()}) == d.Aj.rows() &&
                   d.Aj.rows() == d.Bj.rows() && d.Aj.cols() == d.Bj.cols() &&
                   static_cast<int>(p.size()) >= d.Aj.cols();
    // The fill covers the tables only if reflections, images and atoms reach every entry. With 80
    // reflections and 100 rows, rows 80 to 99 would keep sums of an earlier list, so everything is
    // zeroed first.
    if (!covered) std::fill(d.Aj.data.begin(), d.Aj.data.end(), 0.0f);
    // A centric fill does not write Bj, so sums left by a non-centric one would stay in it.
    if (!covered || centric) std::fill(d.Bj.data.begin(), d.Bj.data.end(), 0.0f);
    For_Row_Blocks(nr, [&](int begin, int end) { Fill_Phase_Sum_Rows(d.HR, d.HTR, p, {}, centric, begin, end, d.Aj, d.Bj); });
}

// Without a mode the radiation is X-rays. The phase sums run over the reduced operators only, so
// the factors carry the rest: 2 for Centred == 2 and NumLat for the lattice. A centric group with
// NumLat = 4 thus multiplies them by 8.
void Fill_Scattering_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                            const Space_Group_Type& group, std::optional<std::string_view> mode,
                            std::optional<float> lambda, std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    std::string key = mode ? Radiation_Key(*mode) : std::string("XRA");
    Fill_HR_HTR_Tables(reflections, group, d);
    float f1 = group.Centred == 2 ? 2.0f : 1.0f;
    float f2 = group.NumLat > 1 ? static_cast<float>(group.NumLat) : 1.0f;
    if (key == "XRA") {
        Fill_Xray_Table(reflections, atoms, lambda, unit);
        if (f1 != 1.0f) {
            // AF0 and AFPP both multiply phase sums and need the factor. AFP does not, as
            // Fill_Xray_Table has already added it into AF0.
            Scale(d.AF0, f1);
            Scale(d.AFPP, f1);
        }
        if (f2 != 1.0f) {
            Scale(d.AF0, f2);
            Scale(d.AFPP, f2);
        }
    } else if (key == "ELE") {
        Fill_Electron_Table(reflections, atoms, unit);
        if (f1 != 1.0f) Scale(d.AF0, f1);
        if (f2 != 1.0f) Scale(d.AF0, f2);
        if (f1 != 1.0f || f2 != 1.0f) std::fill(d.AFPP.begin(), d.AFPP.end(), 0.0f);
    } else if (key == "NUC" || key == "NEU") {
        // For neutrons AFP holds the Fermi lengths, so it takes the multiplicities in place of
        // AF0.
        Set_Fermi_Lengths(atoms, unit);
        if (f1 != 1.0f) Scale(d.AFP, f1);
        if (f2 != 1.0f) Scale(d.AFP, f2);
    }
    // Comes after all scaling, because the classes copy the values of AF0 and a later Scale would
    // make them stale.
    if (key == "XRA" || key == "ELE") Make_AF0_Classes(d.AF0);
}

// AF0 becomes the form factor plus f', while f'' stays apart in AFPP. If a species is missing, AF0
// is not filled and the error is set, but the species found are still listed and the form table is
// still removed.
void Fill_Xray_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                     std::optional<float> lambda, std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    Structure_Factor_Error_Flag = false;
    Fill_Xray_Form_Table();
    int na = Atom_Count(atoms);
    if (static_cast<int>(d.AFP.size()) < na) d.AFP.resize(na, 0.0f);
    if (static_cast<int>(d.AFPP.size()) < na) d.AFPP.resize(na, 0.0f);
    Xray_Species sp = Find_Species(atoms);
    if (unit) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
        Line(*unit, "  " + std::string(51, '='));
        Blank(*unit);
    }
    if (lambda) {
        Fill_Anomalous_Table();
        // One index serves all atoms: the tabulated f' and f'' at k are taken as they stand,
        // without interpolation to lambda.
        int k = Nearest_Anode(*lambda);
        for (int i = 0; i < na; ++i) {
            int t = Find_Anomalous_Entry(Lower_Case(atoms.Atoms[i].Chem_Symbol));
            // An atom without an entry keeps its AFP and AFPP, which are zero after a fresh
            // allocation.
            if (t < 0) continue;
            d.AFP[i] = Anomalous_Dispersion_Table[t].Fp[k];
            d.AFPP[i] = Anomalous_Dispersion_Table[t].Fpp[k];
        }
        Remove_Anomalous_Table();
    } else if (unit) {
        Line(*unit, "  Missed lambda, anomalous dipersion corrections not applied   ");
        Line(*unit, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
    }
    if (sp.missing) {
        Set_Error("The Species " + sp.missing_key + " was not found");
    } else {
        // Must follow the dispersion loop, since AFP goes into each entry. The index sp.entry[i]
        // is -1 for a missing species, hence the test on sp.missing before it.
        Fill_AF0(reflections, na, d.AF0, [&](int i, float s) {
            const Xray_Form_Type& x = Xray_Form_Table[sp.entry[i]];
            return Xray_Form_Factor(s, x.a, x.b, x.c) + d.AFP[i];
        });
    }
    if (unit) Species_Lines(*unit, atoms, sp, false, d);
    Remove_Xray_Form_Table();
}

// Forms the X-ray factor first and converts it for electrons. AFPP is not sized here because the
// electron listing prints Z in place of the dispersion terms.
void Fill_Electron_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                         std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    Structure_Factor_Error_Flag = false;
    Fill_Xray_Form_Table();
    int na = Atom_Count(atoms);
    if (static_cast<int>(d.AFP.size()) < na) d.AFP.resize(na, 0.0f);
    Xray_Species sp = Find_Species(atoms);
    if (unit) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
        Line(*unit, "  " + std::string(78, '='));
        Blank(*unit);
    }
    if (sp.missing) {
        Set_Error("The Species " + sp.missing_key + " was not found");
    } else {
        Fill_AF0(reflections, na, d.AF0, [&](int i, float s) {
            const Xray_Form_Type& x = Xray_Form_Table[sp.entry[i]];
            float f0 = Xray_Form_Factor(s, x.a, x.b, x.c);
            // Electron_Factor expects s squared, whereas Xray_Form_Factor is given s itself.
            return Electron_Factor(static_cast<float>(x.Z), f0 + d.AFP[i], s * s, x.a.data(), x.b.data());
        });
    }
    if (unit) Species_Lines(*unit, atoms, sp, true, d);
    Remove_Xray_Form_Table();
}

}  // namespace odx
