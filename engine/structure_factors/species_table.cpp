/*
 * Builds, for each pattern, the list of scattering species its atoms need and evaluates form
 * factors from the stored coefficients. Set_Scattering_Factors walks the atoms of one phase, looks
 * each type up first among the species already present, then in the internal tables, then among
 * the form-factor keywords, and records the species number in Atom_Species_Index. Phases of a
 * pattern have to be set up in ascending order from 1, because a later phase goes on from the
 * stored species count. Nuclear and magnetic species share the same 16 entries, and the layout of
 * Form depends on which branch filled it, so the evaluation functions must be matched to the
 * species.
 */
#include "structure_factors/species_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "structure_factors/form_factor_fit.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "state/phase_records.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Four-character field, as symbols are compared.
std::string pad4(std::string_view s) {
    std::string r(s.substr(0, std::min<std::size_t>(s.size(), 4)));
    r.resize(4, ' ');
    return r;
}
// Equality on the first four characters after blank padding, with case kept: "Fe" equals "Fe  "
// but not "FE". Callers bring both sides to one case where that matters.
bool same4(std::string_view a, std::string_view b) {
    return pad4(a) == pad4(b);
}

// Returns the first match among species 1 to m, or 0. Entries with an empty symbol are passed
// over, since padding would turn them into four blanks that match a blank name.
int find_species(const Species_Table& t, std::string_view sym, int m) {
    for (int j = 1; j <= m; ++j)
        if (!t.Species[j - 1].Symbol.empty() && same4(t.Species[j - 1].Symbol, sym)) return j;
    return 0;
}
int find_xray(std::string_view sym) {
    for (std::size_t r = 0; r < odx::Xray_Form_Table.size(); ++r)
        if (same4(odx::Xray_Form_Table[r].Symbol, sym)) return static_cast<int>(r) + 1;
    return 0;
}
// Compares two characters only, in upper case: "Fe3+" is cut to "FE", and "V" is padded to "V ".
// The result is a 1-based row, 0 when there is none.
int find_element(std::string_view sym2) {
    const std::string key = upper(std::string(sym2.substr(0, std::min<std::size_t>(2, sym2.size()))));
    std::string k2 = key;
    k2.resize(2, ' ');
    for (std::size_t r = 0; r < odx::Chemical_Table.size(); ++r) {
        std::string s = odx::Chemical_Table[r].Symbol;
        s.resize(2, ' ');
        if (s == k2) return static_cast<int>(r) + 1;
    }
    return 0;
}
int find_j0(std::string_view sym) {
    for (std::size_t r = 0; r < odx::Magnetic_j0_Table.size(); ++r)
        if (same4(odx::Magnetic_j0_Table[r].Symbol, sym)) return static_cast<int>(r) + 1;
    return 0;
}

// Lays out Form as A1, B1 .. A4, B4 in elements 0 to 7, C in 8, f(0) in 9 and Z in 10;
// Xray_Gaussian_Sum and the SASH form factor rely on these positions. Dfp and Dfpp are left as
// they are.
void fill_xray(Chemical_Species& s, int row) {
    const auto& x = odx::Xray_Form_Table[row - 1];
    for (int i = 0; i < 4; ++i) {
        s.Form[2 * i] = x.a[i];
        s.Form[2 * i + 1] = x.b[i];
    }
    s.Form[8] = x.c;
    // At s2 = 0 every exponential is 1, so f(0) is the plain sum of the four amplitudes and C.
    s.Form[9] = x.a[0] + x.a[1] + x.a[2] + x.a[3] + x.c;
    s.Form[10] = static_cast<float>(x.Z);
    s.Symbol = odx::ftext::trimmed(x.Symbol);
}
// The row is chosen by Z, so ions of one element share their values: Z = 26 with anode 3 reads
// Fp[2] and Fpp[2] of entry 25.
void set_anomalous(Chemical_Species& s, int row, int anode) {
    const int z = odx::Xray_Form_Table[row - 1].Z;
    const int a = std::clamp(anode, 1, 5) - 1;  // an anode past 5 would read past the anomalous table columns
    const int zr = std::clamp(z, 1, static_cast<int>(odx::Anomalous_Dispersion_Table.size()));  // a Z outside the table would read past Anomalous_Dispersion_Table
    if (odx::Anomalous_Dispersion_Table.empty()) {
        s.Dfp = s.Dfpp = 0.0f;
        return;
    }
    s.Dfp = odx::Anomalous_Dispersion_Table[zr - 1].Fp[a];
    s.Dfpp = odx::Anomalous_Dispersion_Table[zr - 1].Fpp[a];
}

void list_xray(const Chemical_Species& s, std::string_view sym) {
    std::vector<float> v(s.Form.begin(), s.Form.begin() + 11);
    v.push_back(s.Dfp);
    v.push_back(s.Dfpp);
    rt::write(Species_Listing_Unit, "(1X,A,1X,13F9.4)", pad4(upper(std::string(sym))), v);
}
void list_magnetic(const Chemical_Species& s, int first) {
    std::vector<float> v(s.Form.begin() + first, s.Form.begin() + first + 7);
    rt::write(Species_Listing_Unit, "(1X,A,1X,7F9.4)", pad4(s.Symbol), v);
}

// atom: the atom (1-based) of that type, 0 for none; its line of the control file is named.
[[noreturn]] void stop_not_found(std::string_view typ, bool neutron) {
    std::string line = neutron ? " => Scattering length NOT FOUND for *" : " => Scattering coefficients NOT FOUND for * ";
    line += pad4(typ) + " *";
    line = odx::ftext::trimmed(line.substr(0, 80));
    rt::write(Species_Listing_Unit, "(A)", line);
    Write_Message(line);
    Stop_Warning(neutron ? " Some scattering length NOT FOUND" : " Some scattering coefficients NOT FOUND", 1);
    // A function declared noreturn must not come back to its caller, so abort follows the stop
    // call.
    std::abort();
}
// Gives the number after m, the higher of the last entry added and the user species, so that user
// entries are not overwritten: with 2 user species the first new one is 3. At m = 16 the run stops
// before anything is written past the table.
int next_species(int m) {
    const int n = m + 1;
    if (n > N_SPE) {
        Write_Message(" => Maximum number of chemical species: 16");
        Stop_Warning(" Too many chemical species", 1);
        std::abort();
    }
    return n;
}
// Position of a keyword among the first `last`, 0 when absent. Callers pass 8 to accept the object
// keywords alone and 15 to take the magnetic ones as well.
int keyword_number(std::string_view typ, int last) {
    for (int w = 1; w <= last; ++w)
        if (same4(typ, Form_Factor_Keywords[w - 1])) return w;
    return 0;
}
// Characters 2 and 3 of a magnetic type and two blanks, a digit in second place blanked.
std::string magnetic_to_chemical(const std::string& sym) {
    std::string p = pad4(sym);
    // "MFE3" gives "FE  " and "MV3 " gives "V   ", the element under which the nuclear part of a
    // magnetic atom is looked up.
    std::string r = p.substr(1, 2) + "  ";
    if (std::isdigit(static_cast<unsigned char>(r[1]))) r[1] = ' ';
    return r;
}

}  // namespace

// Needed before a new set-up: an atom that gets no species leaves its map entry untouched, and
// that entry reads as 0 only if the map was cleared before.
void Reset_Species_Tables() {
    Chemical_Species_Tables.fill(Species_Table{});
    Reset_Zero_Page_Table(Atom_Species_Index);
    Fit_Point_Count = 0;   // the form-factor fit of the species starts afresh
}

float Xray_Gaussian_Sum(const Chemical_Species& s, float s2) {
    const auto& c = s.Form;
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) +
           c[6] * std::exp(-c[7] * s2);
}

float Magnetic_J0(const Chemical_Species& s, float s2) {
    const auto& c = s.Form;
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}

// Below the first and above the last abscissa the end values are held, without extrapolation. With
// no points, value is left as the caller set it.
void Form_Factor_Table_Value(const Chemical_Species& s, float argument, float& value) {
    const int np = std::min(s.Table_Count, N_FORM);  // a count past N_FORM would read past the form-factor points
    if (np < 1) return;
    const auto& x = s.Table_Argument;
    const auto& y = s.Form;
    if (argument <= x[0]) {
        value = y[0];
        return;
    }
    if (argument >= x[np - 1]) {
        value = y[np - 1];
        return;
    }
    for (int i = 0; i + 1 < np; ++i) {
        // The half-open interval cannot match two equal abscissae, so the division never meets a
        // zero width. Points (0.1, 10) and (0.2, 8) at argument 0.15 give 10 + 0.05 * (-2) / 0.1 =
        // 9.
        if (x[i] <= argument && argument < x[i + 1]) {
            value = y[i] + (argument - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
            return;
        }
    }
}

void Form_Factor_Table_Value(int pattern, float argument, int species, float& value) {
    Form_Factor_Table_Value(Chemical_Species_Tables[pattern - 1].Species[species - 1], argument, value);
}

void Xray_Form_Factor_Coeffs(int species, int pattern) {
    Chemical_Species& s = Chemical_Species_Tables[pattern - 1].Species[species - 1];
    // The stored symbol is put in lower case because the X-ray set-up searches the species with
    // lower-case names, and would otherwise not find this user entry again.
    s.Symbol = lower(s.Symbol);
    const int row = find_xray(s.Symbol);
    if (row == 0) stop_not_found(s.Symbol, false);
    // The species keeps its own f' and f''; just the coefficients and the symbol come from the
    // table.
    const float dfp = s.Dfp, dfpp = s.Dfpp;
    fill_xray(s, row);
    s.Dfp = dfp;
    s.Dfpp = dfpp;
}

void Set_Scattering_Factors(int pattern, int phase, int atom_count, int user_species, int anode, int radiation) {
    Species_Table& t = Chemical_Species_Tables[pattern - 1];
    const Phase_Record& ph = Phase_Records[phase - 1];
    int first = 0;
    // Atoms of all phases lie in one array, so those of this phase start after the atoms of the
    // earlier ones: with 5 and 3 atoms before it, the first atom of phase 3 is k = 9.
    for (int p = 1; p < phase; ++p) first += Phase_Records[p - 1].Nat;
    // Phase 1 starts the count afresh, later phases continue it and so can share species with
    // earlier ones.
    int n = phase == 1 ? 0 : t.Species_Count;
    const int ajbt = std::abs(ph.Jbt);
    // For neutrons a mixed phase passes through both parts below, Fermi lengths and magnetic form
    // factors. With ajbt 1 or 5 the first is skipped, and other phases return after it. The sign
    // of Jbt counts for 6: +6 is not mixed.
    const bool mixed = ajbt == 10 || ajbt == 15 || ph.Jbt == -6;
    const int u = Species_Listing_Unit;
    auto& index = Atom_Species_Index[pattern - 1];

    rt::write(u, "(A)", " => Scattering coefficients from internal table");
    rt::write(u, "(A)", "");

    if (radiation != 1 && radiation != 3) {
        rt::write(u, "(A)", "");
        rt::write(u, "(A)", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
        rt::write(u, "(A)", "");
        if (radiation == 4) {
            rt::write(u, "(A)", "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ");
            rt::write(u, "(A)", "    for calculating Electron Diffraction Scattering Factors.");
            rt::write(u, "(A)", "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
            rt::write(u, "(A)", "");
        }
        for (int i = 1; i <= atom_count; ++i) {
            const int k = first + i;
            const Atom_Record& at = Atom_Records[k - 1];
            const int m = std::max(n, user_species);
            std::string sym = lower(pad4(at.Typ));
            if (mixed && (at.N_t == 1 || at.N_t == 3)) sym = magnetic_to_chemical(sym);
            // User species come first in the list, so a user entry takes precedence over a table
            // row of the same name.
            if (const int j = find_species(t, sym, m); j > 0) {
                index[k - 1][0] = j;
                continue;
            }
            if (const int row = find_xray(sym); row > 0) {
                n = next_species(m);
                Chemical_Species& s = t.Species[n - 1];
                index[k - 1][0] = n;
                fill_xray(s, row);
                set_anomalous(s, row, anode);
                // The Mott-Bethe formula takes Z minus the X-ray factor, and the SASH form factor
                // adds Dfp to f before that difference, so anomalous terms would distort it.
                if (radiation == 4) s.Dfp = s.Dfpp = 0.0f;
                list_xray(s, s.Symbol);
                continue;
            }
            if (const int w = keyword_number(at.Typ, 8); w > 0) {
                const std::string osym = lower(pad4(at.Atom).substr(0, 2)) + "  ";
                if (const int j = find_species(t, osym, m); j > 0) {
                    // The negative number marks an atom whose form factor is computed from an
                    // object, with species j as its chemical part; SASH_Form_Factor accepts a
                    // chemical species in this form only.
                    index[k - 1][0] = -j;
                    rt::write(u, "(1X,A,1X,A)", pad4(at.Typ), "  Form-factor of an user-supplied object");
                    rt::write(u, "(A)", " => X-ray chemical Species form-factor associated to the object:");
                    list_xray(t.Species[j - 1], osym);
                    continue;
                }
                n = next_species(m);
                Chemical_Species& s = t.Species[n - 1];
                s = Chemical_Species{};
                // If the atom name leads to no X-ray row, Form stays zero and Dfp = 1 makes the
                // X-ray factor 0 + 0 + 1 = 1, leaving the object's own shape. A row found below
                // replaces this value.
                s.Dfp = 1.0f;
                index[k - 1][0] = -n;
                rt::write(u, "(1X,A,1X,A)", pad4(at.Typ), "  Form-factor of an user-supplied object");
                if (const int row = find_xray(osym); row > 0) {
                    fill_xray(s, row);
                    set_anomalous(s, row, anode);
                    rt::write(u, "(A)", " => X-ray chemical Species form-factor associated to the object:");
                    list_xray(s, s.Symbol);
                }
                continue;
            }
            stop_not_found(at.Typ, false);
        }
        t.Species_Count = n;
        return;
    }

    // Neutrons: Fermi lengths.
    if (ajbt != 1 && ajbt != 5) {
        rt::write(u, "(A)", " => Scattering lengths:");
        rt::write(u, "(A)", "");
        for (int i = 1; i <= atom_count; ++i) {
            const int k = first + i;
            const Atom_Record& at = Atom_Records[k - 1];
            const int m = std::max(n, user_species);
            std::string sym = pad4(at.Typ);
            if (mixed && (at.N_t == 1 || at.N_t == 3)) sym = magnetic_to_chemical(sym);
            if (const int j = find_species(t, sym, m); j > 0) {
                index[k - 1][0] = j;
                continue;
            }
            if (const int row = find_element(sym); row > 0) {
                n = next_species(m);
                index[k - 1][0] = n;
                Chemical_Species& s = t.Species[n - 1];
                s.Dfp = odx::Chemical_Table[row - 1].Fermi_Length;
                // The symbol is stored as the atom spells it, not as the table does, so that the
                // next atom of this type finds it. "Fe" and "FE" therefore take two entries with
                // the same length.
                s.Symbol = odx::ftext::trimmed(sym);
                rt::write(u, "(1X,A,1X,F8.4)", sym, s.Dfp);
                continue;
            }
            if (const int w = keyword_number(at.Typ, 15); w > 0) {
                std::string osym = pad4(at.Atom).substr(0, 2) + "  ";
                // Atom names often carry a number: "O1" becomes "O ", which the element table can
                // match.
                if (std::isdigit(static_cast<unsigned char>(osym[1]))) osym[1] = ' ';
                osym = upper(osym);
                const char* label_text = w <= 8 ? "  Form-factor of an user-supplied object"
                                                : "  User-supplied Refinable Magnetic Form-factor  ";
                const char* length_text = w <= 8 ? " => Fermi length of the Chemical Species of the object: "
                                                 : " => Associated Fermi length: ";
                std::string label = at.Atom;
                label.resize(6, ' ');
                if (const int j = find_species(t, osym, m); j > 0) {
                    index[k - 1][0] = -j;
                    rt::write(u, "(1X,A,3X,A,1X,A)", label, pad4(at.Typ), label_text);
                    rt::write(u, "(A,A,1X,F9.4)", length_text, osym, t.Species[j - 1].Dfp);
                    continue;
                }
                n = next_species(m);
                Chemical_Species& s = t.Species[n - 1];
                // Without an element row the Fermi length remains 0 and the symbol empty, so a
                // later atom of the same name does not find this entry and takes a new one.
                s = Chemical_Species{};
                index[k - 1][0] = -n;
                rt::write(u, "(1X,A,3X,A,1X,A)", label, pad4(at.Typ), label_text);
                if (const int row = find_element(osym); row > 0) {
                    s.Dfp = odx::Chemical_Table[row - 1].Fermi_Length;
                    std::string e = odx::Chemical_Table[row - 1].Symbol;
                    e.resize(2, ' ');
                    s.Symbol = odx::ftext::trimmed(e);
                    rt::write(u, "(A,A,1X,F9.4)", length_text, pad4(e), s.Dfp);
                }
                continue;
            }
            stop_not_found(sym, true);
        }
        // The count is stored before the magnetic part, which continues from the same n and stores
        // it again at its end.
        t.Species_Count = n;
        if (!mixed) return;
    }

    // Magnetic form factors.
    rt::write(u, "(A)", "");
    rt::write(u, "(A)", " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
    rt::write(u, "(A)", "");
    for (int i = 1; i <= atom_count; ++i) {
        const int k = first + i;
        const Atom_Record& at = Atom_Records[k - 1];
        const int m = std::max(n, user_species);
        // In a mixed phase the Fermi pass has already stored plain chemical types such as "O", so
        // those atoms are matched here and do not reach the stop at the end of the loop.
        if (const int j = find_species(t, at.Typ, m); j > 0) {
            index[k - 1][1] = j;
            continue;
        }
        if (const int r = find_j0(at.Typ); r > 0) {
            n = next_species(m);
            index[k - 1][1] = n;
            Chemical_Species& s = t.Species[n - 1];
            const auto& row = odx::Magnetic_j0_Table[r - 1];
            // The seven values keep the order A, a, B, b, C, c, D that Magnetic_J0 reads.
            std::copy(row.Coeff.begin(), row.Coeff.end(), s.Form.begin());
            s.Symbol = odx::ftext::trimmed(row.Symbol);
            s.Dfp = s.Dfpp = 0.0f;
            list_magnetic(s, 0);
            continue;
        }
        std::string label = pad4(at.Atom);
        std::string msym = "M" + label.substr(0, 3);
        // The atom name supplies the ion: "Fe3a" gives "MFE3". After a one-letter element the
        // digit stands second, and the fourth place is blanked, so "V3a" gives "MV3 " instead of
        // "MV3A".
        if (std::isdigit(static_cast<unsigned char>(label[1]))) msym = "M" + label.substr(0, 2) + " ";
        msym = upper(msym);
        const int w = keyword_number(at.Typ, 15);
        // Keywords 10 to 15 get no magnetic species here and their map entry is not written.
        // Object keywords 1 to 8, unknown types and MPOL atoms without a <j0> row go on to the
        // stop below.
        if (w >= 10) continue;
        if (w == 9) {
            if (const int j = find_species(t, msym, m); j > 0) {
                index[k - 1][1] = -j;
                rt::write(u, "(A)", " => Spin component of the magnetic moment <j0> :");
                list_magnetic(t.Species[j - 1], 0);
                continue;
            }
            if (const int r = find_j0(msym); r > 0) {
                n = next_species(m);
                index[k - 1][1] = -n;
                Chemical_Species& s = t.Species[n - 1];
                s = Chemical_Species{};
                const auto copy7 = [&](const odx::Magnetic_Form_Type& row, int at0) {
                    std::copy(row.Coeff.begin(), row.Coeff.end(), s.Form.begin() + at0);
                };
                copy7(odx::Magnetic_j0_Table[r - 1], 0);
                // Rows 1 to 97 are matched one to one by the <j2> and <j4> tables, while the <j6>
                // table begins at row 59, so r = 60 reads its element 1. Blocks of seven start at
                // 0, 7, 14 and 21; those without a row keep the zeros of the cleared entry.
                if (r <= 97) {
                    copy7(odx::Magnetic_j2_Table[r - 1], 7);
                    copy7(odx::Magnetic_j4_Table[r - 1], 14);
                }
                if (r >= 59 && r <= 97) copy7(odx::Magnetic_j6_Table[r - 59], 21);
                s.Symbol = odx::ftext::trimmed(odx::Magnetic_j0_Table[r - 1].Symbol);
                rt::write(u, "(1X,A,1X,A)", "MPOL", "  Magnetic Form-factor of an user-supplied object");
                const char* names[4] = {"<j0>: ", "<j2>: ", "<j4>: ", "<j6>: "};
                // Lists just the blocks that were filled: r = 60 prints four lines, r = 20 three
                // and r = 98 one.
                const int lines = r <= 97 ? (r >= 59 ? 4 : 3) : 1;
                for (int l = 0; l < lines; ++l) {
                    std::vector<float> v(s.Form.begin() + 7 * l, s.Form.begin() + 7 * l + 7);
                    rt::write(u, "(1X,A,1X,A,7F9.4)", pad4(s.Symbol), names[l], v);
                }
                continue;
            }
        }
        stop_not_found(at.Typ, false);
    }
    t.Species_Count = n;
}

}  // namespace korvane
