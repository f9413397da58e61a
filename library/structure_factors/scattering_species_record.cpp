/*
 * Turns an atom list into per-species scattering data and reads the user lines that can override
 * it. Read_Additional_Scattering parses those lines into a record of its own, which a caller then
 * passes to Set_Scattering_Species as its additional argument. That function collects the distinct
 * elements, fills their arrays from the chemical, anomalous and form-factor tables, links each
 * atom to its species, lays the user values on top and lists the result last. Each lookup table is
 * filled just before use and removed afterwards, on the error returns too. Failures come back
 * through ok and message, and user lines pass through one staging store shared by all reads.
 */
#include "structure_factors/scattering_species_record.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "structure_factors/structure_factor_tables.h"
#include "text/string_utilities.h"

namespace odx {

using namespace sfac_detail;

namespace {

// Strips trailing blanks only, so that blank-padded symbols compare equal to unpadded ones.
std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();  // back() of an empty text would read before it
    return s;
}

// One accepted user line. Only the fields of its own keyword are set; the rest stay zero, which
// the later merge takes as "not given".
struct Staged {
    std::string symbol;
    float br = 0.0f, bi = 0.0f, fp = 0.0f, fpp = 0.0f;
    std::array<float, 4> a{}, b{};
    float c = 0.0f;
};

// Staging store of the user lines, cleared by every read.
inline std::vector<Staged> Staging;

void Blank(int unit) {
    rt::write_record(unit, "");
}
void Line(int unit, std::string_view text) {
    rt::write(unit, "(A)", std::string(text));
}

// Empties the arrays but leaves Species_Count alone, so each caller has to set the count itself.
void Release(Scattering_Species_Type& r) {
    r.Symb.clear();
    r.Br.clear();
    r.Bi.clear();
    r.Delta_Fp.clear();
    r.Delta_Fpp.clear();
    r.Xcoef.clear();
}

}  // namespace

// Old contents are dropped before sizing, so every entry starts at zero or blank and nothing
// survives from an earlier use of the record. A zero or negative n gives empty arrays.
void Allocate_Scattering_Species(int n, Scattering_Species_Type& record) {
    record.Species_Count = n;
    std::size_t m = static_cast<std::size_t>(std::max(n, 0));
    Release(record);
    record.Symb.assign(m, std::string());
    record.Br.assign(m, 0.0f);
    record.Bi.assign(m, 0.0f);
    record.Delta_Fp.assign(m, 0.0f);
    record.Delta_Fpp.assign(m, 0.0f);
    record.Xcoef.assign(m, Xray_Form_Type{});
}

void Read_Additional_Scattering(const File_Lines_Type& lines, Scattering_Species_Type& record, bool& ok,
                                std::string& message) {
    Release(record);
    ok = true;
    message.clear();
    Staging.clear();
    // Bounds the count by the lines actually held, so an N_Lines that is too large cannot index
    // past Line.
    int nl = std::min<int>(std::max(lines.N_Lines, 0), static_cast<int>(lines.Line.size()));
    if (nl == 0) {
        record.Species_Count = 0;
        return;
    }
    int n = 0;
    // Common exit for errors. The arrays were already emptied on entry, so the caller gets an
    // empty record together with the message.
    auto fail = [&](std::string text) {
        ok = false;
        message = std::move(text);
        record.Species_Count = 0;
        Staging.clear();
    };
    for (int l = 0; l < nl; ++l) {
        std::string text = lines.Line[l];
        std::size_t b = text.find_first_not_of(' ');
        text = b == std::string::npos ? std::string() : text.substr(b);
        text = Trim(text.substr(0, std::min<std::size_t>(132, text.size())));
        std::size_t p = text.find(' ');  // 0-based; the end of the text when there is none
        if (p == std::string::npos) p = text.size();
        // Only this copy is upper-cased: keywords match in any case, while the symbol keeps the
        // case the user typed, which matters when it is matched to an atom's symbol.
        std::string head = Upper_Case(text.substr(0, std::min<std::size_t>(7, text.size())));
        std::size_t key = 0;
        int kind = 0;
        if (head.rfind("XCOEFF_", 0) == 0) {
            kind = 3;
            key = 7;
        } else if (head.rfind("DELT_", 0) == 0) {
            kind = 2;
            key = 5;
        } else if (head.rfind("B_", 0) == 0) {
            kind = 1;
            key = 2;
        }
        // Lines without one of the three keywords are skipped silently, so a whole input file can
        // be passed in.
        if (kind == 0) continue;
        Staged e;
        // The symbol runs from the end of the keyword to the first blank, at most 4 characters.
        // For "DELT_Fe 0.3 0.8", key is 5 and p is 7, which gives "Fe", and the numbers are read
        // from position 7 on.
        if (p > key) e.symbol = Trim(text.substr(key, std::min<std::size_t>(4, p - key)));
        std::string rest = p < text.size() ? text.substr(p) : std::string();
        rt::IoResult io;
        if (kind == 1) {
            io = rt::read_list_from(rest, e.br, e.bi);
            if (!io.ok()) return fail("Error reading scattering length on line containing: " + text);
        } else if (kind == 2) {
            io = rt::read_list_from(rest, e.fp, e.fpp);
            if (!io.ok()) return fail("Error reading anomalous scattering terms on line containing: " + text);
        } else {
            // The user gives all four a, then all four b, then c, unlike the listing, which prints
            // them in a, b pairs.
            io =
                rt::read_list_from(rest, e.a[0], e.a[1], e.a[2], e.a[3], e.b[0], e.b[1], e.b[2], e.b[3], e.c);
            if (!io.ok())
                return fail("Error reading X-ray scattering coefficients on line containing: " + text);
        }
        ++n;
        // Counting goes on past the limit while storing stops, so a 21st line makes n 21 and is
        // reported below instead of being dropped unnoticed.
        if (n <= Max_Additional_Scattering) Staging.push_back(e);
    }
    if (n > Max_Additional_Scattering) {
        return fail("The number of additional scattering factors is limited to " +
                    rt::format("(I3)", Max_Additional_Scattering) + " !!!");
    }
    if (n == 0) {
        record.Species_Count = 0;
        return;
    }
    Allocate_Scattering_Species(n, record);
    // Entries stay one per line, in input order and unmerged: B_Fe and DELT_Fe give two entries
    // with the same symbol.
    for (int k = 0; k < n; ++k) {
        const Staged& e = Staging[k];
        record.Symb[k] = e.symbol;
        record.Br[k] = e.br;
        record.Bi[k] = e.bi;
        record.Delta_Fp[k] = e.fp;
        record.Delta_Fpp[k] = e.fpp;
        record.Xcoef[k].Symbol = e.symbol;
        record.Xcoef[k].a = e.a;
        record.Xcoef[k].b = e.b;
        record.Xcoef[k].c = e.c;
    }
}

void Set_Scattering_Species(Atom_List_Type& atoms, Scattering_Species_Type& record, bool& ok,
                            std::string& message, std::optional<float> lambda, std::optional<int> unit,
                            const Scattering_Species_Type* additional) {
    Release(record);
    record.Species_Count = 0;
    Fill_Chemical_Table();
    ok = true;
    // From here on, message is written only on failure, so callers should test ok and not the
    // text.
    int na = std::min<int>(std::max(atoms.N_Atoms, 0), static_cast<int>(atoms.Atoms.size()));
    std::vector<std::string> keys, scatt;
    std::vector<float> lengths;
    for (int i = 0; i < na; ++i) {
        Atom_Type& at = atoms.Atoms[i];
        // Two upper-case characters padded to four, as "Fe" becomes "FE  ". The second pass over
        // the atoms builds its key the same way, and the two must agree for an atom to find its
        // species.
        std::string key = Pad(Upper_Case(Pad(at.Chem_Symbol, 2)), 4);
        Chemical_Symbol_From_Label(key, at.Chem_Symbol, at.Atomic_Number);
        float b = Element_Fermi_Length(key);
        // A length this close to zero counts as not found. The record is still empty at this
        // point, but atoms already visited keep their rewritten symbols.
        if (std::fabs(b) < 1.0e-4f) {
            ok = false;
            message = "The Fermi Length of Species " + key + " was not found";
            Remove_Chemical_Table();
            return;
        }
        // Species are kept in order of first appearance, and the first atom's scattering symbol
        // decides which form factor is looked up.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
            lengths.push_back(b);
            scatt.push_back(Pad(at.Scatt_Symbol, 4));
        }
    }
    Remove_Chemical_Table();
    int ns = static_cast<int>(keys.size());
    Allocate_Scattering_Species(ns, record);
    for (int s = 0; s < ns; ++s) record.Br[s] = lengths[s];
    if (lambda) {
        Fill_Anomalous_Table();
        // The wavelength only picks a column, without interpolation: 1.50 takes the Cu values as
        // they stand.
        int k = Nearest_Anode(*lambda);
        for (int s = 0; s < ns; ++s) {
            int t = Find_Anomalous_Entry(Lower_Case(Trim(keys[s])));
            // An element without an anomalous entry keeps f' and f'' at zero and is not an error.
            if (t < 0) continue;
            record.Delta_Fp[s] = Anomalous_Dispersion_Table[t].Fp[k];
            record.Delta_Fpp[s] = Anomalous_Dispersion_Table[t].Fpp[k];
        }
        Remove_Anomalous_Table();
    }
    Fill_Xray_Form_Table();
    for (int s = 0; s < ns; ++s) {
        std::string x = Lower_Case(scatt[s]);
        std::size_t len = Trim(x).size();
        // A symbol of 3 or 4 characters with no charge sign is replaced by the element key, so
        // "Fe1" looks up "fe". Shorter symbols and signed ones are looked up as given.
        if (x.find_first_of("+-") == std::string::npos && (len == 3 || len == 4)) x = Lower_Case(keys[s]);
        // Atom lists write an ion charge first ("Fe3+", "O2-"), the table sign first ("fe+3",
        // "o-2"): the symbol as written, then the table's spelling of the same ion.
        int t = Find_Xray_Species_Entry(x);
        // Unlike the Fermi length failure, this one leaves a record that is sized and partly
        // filled, so ok must be checked before using it.
        if (t < 0) {
            ok = false;
            message = "Error: X-ray scattering form factor coefficients not found for " + Pad(x, 4);
            Remove_Xray_Form_Table();
            return;
        }
        record.Xcoef[s] = Xray_Form_Table[t];
    }
    Remove_Xray_Form_Table();
    // This pass has to follow the table copy, which replaces the whole Xcoef entry and would
    // overwrite Z. Table_Index is 1-based, and Symb ends up with the symbol of the species' last
    // atom.
    for (int i = 0; i < na; ++i) {
        Atom_Type& at = atoms.Atoms[i];
        std::string key = Pad(Upper_Case(Pad(at.Chem_Symbol, 2)), 4);
        auto it = std::find(keys.begin(), keys.end(), key);
        if (it == keys.end()) continue;
        int s = static_cast<int>(it - keys.begin());
        at.Table_Index[0] = s + 1;
        record.Xcoef[s].Z = at.Atomic_Number;
        record.Symb[s] = Trim(Pad(at.Scatt_Symbol, 4));
    }
    if (additional) {
        int nu =
            std::min<int>(std::max(additional->Species_Count, 0), static_cast<int>(additional->Symb.size()));
        for (int u = 0; u < nu; ++u)
            for (int s = 0; s < ns; ++s) {
                // The match is case-sensitive and uses the scattering symbol, charge included: a
                // user line for "Fe" does not reach a species written "Fe3+".
                if (Trim(Pad(record.Symb[s], 6)) != Trim(Pad(additional->Symb[u], 6))) continue;
                // Each value is replaced only when it is clearly nonzero, so lines of different
                // kinds for one symbol add up instead of erasing each other. "DELT_Fe 0.0 0.8"
                // changes f'' and keeps the tabulated f'. Of two lines giving the same value, the
                // later wins.
                if (std::fabs(additional->Br[u]) > 1.0e-5f) record.Br[s] = additional->Br[u];
                if (std::fabs(additional->Bi[u]) > 1.0e-5f) record.Bi[s] = additional->Bi[u];
                if (std::fabs(additional->Delta_Fp[u]) > 1.0e-5f)
                    record.Delta_Fp[s] = additional->Delta_Fp[u];
                if (std::fabs(additional->Delta_Fpp[u]) > 1.0e-5f)
                    record.Delta_Fpp[s] = additional->Delta_Fpp[u];
                const Xray_Form_Type& x = additional->Xcoef[u];
                // The sum of the a terms tells whether coefficients were given. They are replaced
                // as a set, while Symbol and Z stay.
                if (std::fabs(x.a[0] + x.a[1] + x.a[2] + x.a[3]) > 1.0e-5f) {
                    record.Xcoef[s].a = x.a;
                    record.Xcoef[s].b = x.b;
                    record.Xcoef[s].c = x.c;
                }
            }
    }
    // The listing comes after the merge, so it prints the values in force, user overrides
    // included.
    if (!unit) return;
    int u = *unit;
    Blank(u);
    if (lambda)
        rt::write(u, "(A,F10.6,A)", std::string("  WAVELENGTH: "), *lambda, std::string(" Angstroms"));
    else
        Line(u, "  WAVELENGTH NOT PROVIDED! ");
    Blank(u);
    Line(u, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    Line(u, "  " + std::string(51, '='));
    Blank(u);
    Line(u, "  FERMI LENGTHS ");
    rt::write(u, "(A,I3)", std::string("   Number of chemically different species: "), ns);
    Blank(u);
    Line(u, "   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number");
    for (int s = 0; s < ns; ++s)
        rt::write(u, "(5X,A6,2F10.6,20X,I8)", Pad(record.Symb[s], 6), record.Br[s], record.Bi[s],
                  record.Xcoef[s].Z);
    Blank(u);
    Blank(u);
    Blank(u);
    Blank(u);
    Line(u, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
    Line(u, "  " + std::string(51, '='));
    Blank(u);
    Blank(u);
    Line(u, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
    Blank(u);
    rt::write(u, "(A,I3)", std::string("   Number of chemically different species: "), ns);
    Blank(u);
    Line(u,
         " Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3       a4       b4 "
         "       c"
         "      Dfp     Dfpp");
    for (int s = 0; s < ns; ++s) {
        const Xray_Form_Type& x = record.Xcoef[s];
        // The 11 numeric fields are four a, b pairs, c, f' and f'', in the order of the heading
        // above.
        rt::write(u, "(2X,A6,8X,A4,8X,11F9.5)", Pad(record.Symb[s], 6), Pad(x.Symbol, 4), x.a[0], x.b[0],
                  x.a[1], x.b[1], x.a[2], x.b[2], x.a[3], x.b[3], x.c, record.Delta_Fp[s],
                  record.Delta_Fpp[s]);
    }
    Blank(u);
    Blank(u);
    Blank(u);
}

}  // namespace odx
