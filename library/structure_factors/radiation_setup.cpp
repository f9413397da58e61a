/*
 * Fills the global Sfac with the scattering data of an atom list for X-rays, electrons or
 * neutrons. Set_Species_Scattering_Factors reads the radiation mode, sizes AFP and AFPP and hands
 * over to Set_Xray_Species or Set_Fermi_Lengths. These load a table, look up the atoms, copy what
 * they need into Sfac, print a report if a unit is given and release the table again. Failures are
 * not thrown to the caller but left in the global error flag and message, which each of the three
 * set-up functions clears at its start.
 */
#include "structure_factors/radiation_setup.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/xray_form_table.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace sfac_detail {

// The result has exactly n characters: longer text is cut, shorter text is filled with blanks.
std::string Pad(std::string_view text, std::size_t n) {
    std::string s(text.substr(0, std::min(text.size(), n)));
    s.resize(n, ' ');
    return s;
}

static std::string Trim_Right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();  // back() of an empty text would read before it
    return s;
}

// Leading blanks go first, then three characters are kept, so "  xrays" gives "XRA". A blank mode
// gives an empty key.
std::string Radiation_Key(std::string_view mode) {
    std::size_t p = mode.find_first_not_of(' ');
    std::string_view m = p == std::string_view::npos ? std::string_view{} : mode.substr(p);
    return Trim_Right(Upper_Case(m.substr(0, std::min<std::size_t>(3, m.size()))));
}

int Nearest_Anode(float lambda) {
    float best = 1000.0f;
    int k = 2;  // copper when no anode lies within the search distance
    for (int i = 0; i < 5; ++i) {
        float d = std::fabs(lambda - Xray_Anode_Table[i].Kalpha1);
        // The strict comparison keeps the earlier anode on a tie. A wavelength that is not a
        // number never compares as smaller, so it also ends at the default.
        if (d < best) {
            best = d;
            k = i;
        }
    }
    return k;
}

// Trailing blanks are dropped so that keys padded to four characters still match. The table must
// be filled before the call; a missing key gives -1.
int Find_Xray_Entry(std::string_view key) {
    std::string k = Trim_Right(std::string(key.substr(0, std::min<std::size_t>(4, key.size()))));
    for (std::size_t t = 0; t < Xray_Form_Table.size(); ++t)
        if (Xray_Form_Table[t].Symbol == k) return static_cast<int>(t);
    return -1;
}

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Brings the ways of writing an ion to the table's order of letters, sign and digits, in lower
// case: "Fe3+" and "Fe+3" both become "fe+3". A text that does not read as an element with a
// charge comes back unchanged but for its case and outer blanks.
std::string Xray_Species_Key(std::string_view species) {
    const std::string_view s = ftext::strip(species, " \t");
    std::size_t n = 0;
    while (n < s.size() && n < 2 && letter(s[n])) ++n;
    // No letters at the front or nothing after them: there is no charge to rearrange.
    if (n == 0 || n == s.size()) return Lower_Case(s);
    // The charge: digits then a sign ("2+"), a sign then digits ("+2"), or a sign alone.
    const std::string_view q = s.substr(n);
    std::string digits;
    char sign = 0;
    std::size_t k = 0;
    if (q[0] == '+' || q[0] == '-') {
        sign = q[0];
        for (k = 1; k < q.size() && digit(q[k]); ++k) digits += q[k];
    } else {
        for (; k < q.size() && digit(q[k]); ++k) digits += q[k];
        if (k < q.size() && (q[k] == '+' || q[k] == '-')) sign = q[k++];
    }
    // Digits without a sign, or text left over after the charge, are no ion. "C1" for example
    // stays "c1" and is not taken as a charge of one.
    if (sign == 0 || k != q.size()) return Lower_Case(s);
    // A lone sign means a single charge, so "Na+" becomes "na+1".
    if (digits.empty()) digits = "1";
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    // A zero charge is the neutral atom, whose key has no sign: "Fe0+" becomes "fe".
    if (digits == "0") return Lower_Case(s.substr(0, n));
    return Lower_Case(s.substr(0, n)) + sign + digits;
}

int Find_Xray_Species_Entry(std::string_view symbol) {
    // The symbol's own key first; then the table's spelling of the same species, since
    // CIF files write ions as "Fe3+", "O2-", "Cl1-" and neutral atoms as "Fe0+". With the
    // exact key alone such a file would get no X-ray structure factors at all for species
    // the table holds (iron, graphite, garnet, LaMnO3, fluorite among the committed CIFs),
    // and as the callers print no message of this module, the powder pattern and the
    // structure-factor listing of such a file would show every |Fc| as zero without a word:
    // a plainly wrong result, not a refusal.
    // An ion without a row of its own stays missing: the neutral atom does not stand in for it.
    const std::string own = Lower_Case(symbol);
    if (const int t = Find_Xray_Entry(own); t >= 0) return t;
    return Find_Xray_Entry(Xray_Species_Key(symbol));
}

// Works as Find_Xray_Entry does, but with element symbols of at most two characters.
int Find_Anomalous_Entry(std::string_view key) {
    std::string k = Trim_Right(std::string(key.substr(0, std::min<std::size_t>(2, key.size()))));
    for (std::size_t t = 0; t < Anomalous_Dispersion_Table.size(); ++t)
        if (Anomalous_Dispersion_Table[t].Symbol == k) return static_cast<int>(t);
    return -1;
}

// Records the failure only; the calling function still has to release its table and return.
void Set_Error(std::string_view message) {
    Structure_Factor_Error_Flag = true;
    Structure_Factor_Error_Message =
        Trim_Right(std::string(message.substr(0, std::min<std::size_t>(150, message.size()))));
}

}  // namespace sfac_detail

using namespace sfac_detail;

namespace {

void Blank(int unit) {
    rt::write_record(unit, "");
}

void Line(int unit, std::string_view text) {
    rt::write(unit, "(A)", std::string(text));
}

// f' and f'' of every atom, by its chemical symbol, at the anode nearest to lambda.
void Anomalous_Terms(const Atom_List_Type& atoms, float lambda, Structure_Factor_Data_Type& d) {
    Fill_Anomalous_Table();
    int k = Nearest_Anode(lambda);
    for (int i = 0; i < Atom_Count(atoms); ++i) {
        int t = Find_Anomalous_Entry(Lower_Case(atoms.Atoms[i].Chem_Symbol));
        // An atom without an entry keeps the values it had, which are zero after
        // Set_Species_Scattering_Factors has sized the arrays.
        if (t < 0) continue;
        d.AFP[i] = Anomalous_Dispersion_Table[t].Fp[k];
        d.AFPP[i] = Anomalous_Dispersion_Table[t].Fpp[k];
    }
    Remove_Anomalous_Table();
}

}  // namespace

// Four Gaussians in s squared plus a constant, so the sign of s has no effect and s = 0 gives the
// sum of the a values and c.
float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
    float s2 = s * s;
    return a[0] * std::exp(-b[0] * s2) + a[1] * std::exp(-b[1] * s2) + a[2] * std::exp(-b[2] * s2) +
           a[3] * std::exp(-b[3] * s2) + c;
}

void Set_Species_Scattering_Factors(const Atom_List_Type& atoms, std::optional<std::string_view> mode,
                                    std::optional<float> lambda, std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    d.Radiation_Mode = "XRA";
    // Without a mode the X-ray setting above stays in force.
    if (mode) d.Radiation_Mode = Radiation_Key(*mode);
    Structure_Factor_Error_Flag = false;
    std::size_t n = static_cast<std::size_t>(Atom_Count(atoms));
    try {
        d.AFP.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        d.AFP.clear();
        Set_Error("Error on memory for AFP");
        return;
    }
    try {
        d.AFPP.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        d.AFPP.clear();
        Set_Error("Error on memory for AFPP");
        return;
    }
    // X-rays with a wavelength also get anomalous terms. Without one they take the same path as
    // electrons, which leaves AFP and AFPP at zero.
    if (d.Radiation_Mode == "XRA" && lambda)
        Set_Xray_Species(atoms, lambda, std::nullopt, unit);
    else if (d.Radiation_Mode == "XRA" || d.Radiation_Mode == "ELE")
        Set_Xray_Species(atoms, std::nullopt, std::nullopt, unit);
    else if (d.Radiation_Mode == "NUC")
        Set_Fermi_Lengths(atoms, unit);
    // The set-up functions return nothing, so the error flag is the only sign of whether they
    // succeeded.
    if (!Structure_Factor_Error_Flag) d.Scattering_Tables_Ready = true;
}

// Works in two passes: the first finds the table row of each atom and collects the distinct rows,
// the second numbers the atoms and copies the coefficients. Nothing is copied unless all atoms
// were found.
void Set_Xray_Species(const Atom_List_Type& atoms, std::optional<float> lambda, std::optional<bool> electron,
                      std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    Structure_Factor_Error_Flag = false;
    Fill_Xray_Form_Table();
    int na = Atom_Count(atoms);
    // AFP and AFPP are sized by the caller's set-up; called alone they may be shorter than
    // the atom list, and the anomalous terms would be written past them.
    if (static_cast<int>(d.AFP.size()) < na) d.AFP.resize(na, 0.0f);
    if (static_cast<int>(d.AFPP.size()) < na) d.AFPP.resize(na, 0.0f);
    std::vector<int> entry(na, -1);
    std::vector<int> species_entry;  // table index of each species
    std::vector<int> first_atom;
    std::string missing;
    bool any_missing = false;
    for (int i = 0; i < na; ++i) {
        std::string key = Pad(Lower_Case(atoms.Atoms[i].Scatt_Symbol), 4);
        int t = Find_Xray_Species_Entry(atoms.Atoms[i].Scatt_Symbol);
        if (t < 0) {
            any_missing = true;
            // The search goes on after a miss, so the message names the last missing species,
            // padded to four characters.
            missing = key;
            continue;
        }
        entry[i] = t;
        bool known = false;
        // Species are told apart by table row and not by spelling, so atoms written "Fe3+" and
        // "Fe+3" share one species.
        for (int e : species_entry) known = known || e == t;
        if (!known) {
            species_entry.push_back(t);
            first_atom.push_back(i);
        }
    }
    // Cleared before the error return, so that no species numbers of an earlier atom list remain.
    d.Atom_Species.assign(na, 0);
    if (any_missing) {
        Set_Error("The Species " + missing + " was not found");
        Remove_Xray_Form_Table();
        return;
    }
    for (int i = 0; i < na; ++i)
        for (std::size_t s = 0; s < species_entry.size(); ++s)
            if (species_entry[s] == entry[i]) d.Atom_Species[i] = static_cast<int>(s) + 1;
    d.Num_Species = static_cast<int>(species_entry.size());
    d.Species_A = Matrix<float>(d.Num_Species, 4);
    d.Species_B = Matrix<float>(d.Num_Species, 4);
    d.Species_C.assign(d.Num_Species, 0.0f);
    d.Species_Z.assign(d.Num_Species, 0.0f);
    for (int s = 0; s < d.Num_Species; ++s) {
        // The coefficients are copied because the table is released at the end of this function.
        const Xray_Form_Type& x = Xray_Form_Table[species_entry[s]];
        for (int n = 0; n < 4; ++n) {
            d.Species_A(s, n) = x.a[n];
            d.Species_B(s, n) = x.b[n];
        }
        d.Species_C[s] = x.c;
        d.Species_Z[s] = static_cast<float>(x.Z);
    }
    if (unit && electron) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
        Line(*unit, "  " + std::string(78, '='));
        Blank(*unit);
        Blank(*unit);
        Line(*unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
        Blank(*unit);
        rt::write(*unit, "(A,I3)", std::string("   Number of chemically different species: "), d.Num_Species);
        Blank(*unit);
        Line(
            *unit,
            "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
        // Z is taken from the table here to print it as an integer, so the report has to come
        // before the table is released.
        for (int s = 0; s < d.Num_Species; ++s)
            rt::write(*unit, "(5X,A2,9F9.5,I7)", Pad(atoms.Atoms[first_atom[s]].Chem_Symbol, 2),
                      d.Species_A(s, 0), d.Species_B(s, 0), d.Species_A(s, 1), d.Species_B(s, 1),
                      d.Species_A(s, 2), d.Species_B(s, 2), d.Species_A(s, 3), d.Species_B(s, 3),
                      d.Species_C[s], Xray_Form_Table[species_entry[s]].Z);
        Blank(*unit);
        Blank(*unit);
        Blank(*unit);
    } else if (unit) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
        Line(*unit, "  " + std::string(51, '='));
        Blank(*unit);
        if (lambda) {
            // The terms must be in AFP and AFPP before the listing below, which prints them in its
            // last two columns.
            Anomalous_Terms(atoms, *lambda, d);
        } else {
            Line(*unit, "  Missed lambda, anomalous dipersion corrections not applied   ");
            Line(*unit, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
        }
        Blank(*unit);
        Line(*unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
        Blank(*unit);
        rt::write(*unit, "(A,I3)", std::string("   Number of chemically different species: "), d.Num_Species);
        Blank(*unit);
        Line(*unit,
             "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
             "Dfp     Dfpp");
        for (int s = 0; s < d.Num_Species; ++s) {
            // A species is listed with the chemical symbol and the anomalous terms of the first
            // atom that has it.
            int i = first_atom[s];
            rt::write(*unit, "(5X,A2,11F9.5)", Pad(atoms.Atoms[i].Chem_Symbol, 2), d.Species_A(s, 0),
                      d.Species_B(s, 0), d.Species_A(s, 1), d.Species_B(s, 1), d.Species_A(s, 2),
                      d.Species_B(s, 2), d.Species_A(s, 3), d.Species_B(s, 3), d.Species_C[s], d.AFP[i],
                      d.AFPP[i]);
        }
        Blank(*unit);
        Blank(*unit);
        Blank(*unit);
    } else if (lambda && !electron) {
        // Without a report the anomalous terms are still needed, so they are set here.
        Anomalous_Terms(atoms, *lambda, d);
    }
    Remove_Xray_Form_Table();
}

// Neutron lengths do not depend on the angle, so one number per atom is enough, and it is stored
// in AFP. Atoms are handled one by one: if one fails, those before it already have their lengths.
void Set_Fermi_Lengths(const Atom_List_Type& atoms, std::optional<int> unit) {
    Structure_Factor_Data_Type& d = Sfac;
    Structure_Factor_Error_Flag = false;
    Fill_Chemical_Table();
    int na = Atom_Count(atoms);
    // As for the X-ray species: the Fermi lengths would be written past a shorter AFP.
    if (static_cast<int>(d.AFP.size()) < na) d.AFP.resize(na, 0.0f);
    std::vector<std::string> keys;
    std::vector<float> lengths;
    for (int i = 0; i < na; ++i) {
        // The symbol is cut to two characters, put in upper case and padded to four, so "Fe" is
        // looked up as "FE  ".
        std::string key = Pad(Upper_Case(Pad(atoms.Atoms[i].Chem_Symbol, 2)), 4);
        float b = Element_Fermi_Length(key);
        // A length this close to zero is taken as not found. The absolute value matters, since
        // real Fermi lengths can be negative.
        if (std::fabs(b) < 1.0e-4f) {
            Set_Error("The Fermi Length of Species " + key + " was not found");
            Remove_Chemical_Table();
            return;
        }
        d.AFP[i] = b;
        bool known = false;
        // The distinct elements are collected for the report only; keys and lengths grow together
        // and share one index.
        for (const std::string& k : keys) known = known || k == key;
        if (!known) {
            keys.push_back(key);
            lengths.push_back(b);
        }
    }
    if (unit) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
        Line(*unit, "  " + std::string(51, '='));
        Blank(*unit);
        Line(*unit, "  FERMI LENGTHS ");
        rt::write(*unit, "(A,I3)", std::string("   Number of chemically different species: "),
                  static_cast<int>(keys.size()));
        Blank(*unit);
        Line(*unit, "   Atom     Fermi Length [10^(-12) cm]");
        for (std::size_t k = 0; k < keys.size(); ++k) rt::write(*unit, "(5X,A4,F15.6)", keys[k], lengths[k]);
        Blank(*unit);
        Blank(*unit);
        Blank(*unit);
    }
    Remove_Chemical_Table();
}

}  // namespace odx
