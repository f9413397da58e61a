/*
 * Answers the keywords that look up tabulated data on elements and ions: general element features
 * with neutron and X-ray data, ionic radii, and magnetic moments. The identify function stores the
 * request in shared state, and the run function later prints from that state, so the two must be
 * called in that order. The magnetic and radius tables are built on first use and kept behind
 * ready flags, while the element tables are filled at the start of each feature listing, before
 * the lookups that search them. Lookups of magnetic ions and radii match by prefix, so a short
 * query can list several rows; element lookups need the whole symbol.
 */
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/shannon_radii_table.h"
#include "scattering/xray_form_table.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

// A text field of fixed width, blank-padded or cut.
std::string field(const std::string& text, std::size_t width) {
    // The cut comes first, then the padding, so the result has exactly the given width and an
    // empty table entry still fills its column.
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

bool is_mag_keyword(const std::string& k) { return k == "MAG" || k == "MAGNETISM" || k == "MAGNETIC"; }

// This is a prefix test that ignores case: mn finds both Mn3+ and Mn2+, while Mn+3 finds neither
// because its third character differs. An empty query matches each row. A query longer than four
// characters cannot match, since the ion text is held to four.
bool ion_matches(const std::string& ion, const std::string& query) {
    std::size_t n = query.size();
    return odx::Upper_Case(field(ion, 4).substr(0, n)) == odx::Upper_Case(query);
}

}  // namespace

// The values are kept as text so that fractions such as 4/5 print as written and an undefined g
// stays blank. The p_calc_S column follows 2 * sqrt(S(S+1)): S = 3/2 gives sqrt(15) = 3.87. An
// edit to S needs the same edit there, because nothing is recomputed.
void init_mag_3d_ions() {
    if (debug.debug_level_2) write_debug_trace(2, "init_mag_3d_ions");
    mag_3d_ion_table = {{
        {"Ti3+", "3d1", "2D3/2", "4/5", "1.55", "1/2", "1.73", "1.8"},
        {"V4+", "3d1", "2D3/2", "4/5", "1.55", "1/2", "1.73", "1.8"},
        {"V3+", "3d2", "3F2", "2/3", "1.63", "2/2", "2.83", "2.8"},
        {"Cr3+", "3d3", "4F3/2", "2/5", "0.77", "3/2", "3.87", "3.8"},
        {"V2+", "3d3", "4F3/2", "2/5", "0.77", "3/2", "3.87", "3.8"},
        {"Mn3+", "3d4", "5D0", "", "0", "4/2", "4.90", "4.9"},
        {"Cr2+", "3d4", "5D0", "", "0", "4/2", "4.90", "4.9"},
        {"Fe3+", "3d5", "6S5/2", "2", "5.92", "5/2", "5.92", "4.9"},
        {"Mn2+", "3d5", "6S5/2", "2", "5.92", "5/2", "5.92", "4.9"},
        {"Fe2+", "3d6", "5D4", "3/2", "6.70", "4/2", "4.90", "5.4"},
        {"Co2+", "3d7", "4F9/2", "4/3", "6.63", "3/2", "3.87", "4.8"},
        {"Ni2+", "3d8", "3F4", "5/4", "5.59", "2/2", "2.83", "3.2"},
        {"Cu2+", "3d9", "2D5/2", "6/5", "3.55", "1/2", "1.73", "1.9"},
    }};
}

// Some moments carry a leading blank because the output pads only on the right; the blank lines up
// the decimal point of 9.72 with that of 10.64. The p column is g * sqrt(J(J+1)): for Tb3+, 1.5 *
// sqrt(42) = 9.72. Eu3+ has J = 0, so its g and gJ are left blank.
void init_mag_4f_ions() {
    if (debug.debug_level_2) write_debug_trace(2, "init_mag_4f_ions");
    mag_4f_ion_table = {{
        {"Ce3+", "4f1", "2F5/2", "3", "1/2", "5/2", "0.857", " 2.535", " 2.14"},
        {"Pr3+", "4f2", "3H4", "5", "1", "4", "0.8", " 3.577", " 3.2"},
        {"Nd3+", "4f3", "4I9/2", "6", "3/2", "9/2", "0.727", " 3.617", " 3.27"},
        {"Pm3+", "4f4", "5I4", "6", "2", "4", "0.6", " 2.68", " 2.4"},
        {"Sm3+", "4f5", "6H5/2", "5", "5/2", "5/2", "0.286", " 0.845", " 0.71"},
        {"Eu3+", "4f6", "7F0", "3", "3", "0", "", " 0", ""},
        {"Gd3+", "4f7", "8S7/2", "0", "7/2", "7/2", "2", " 7.937", " 7"},
        {"Tb3+", "4f8", "7F6", "3", "3", "6", "1.5", " 9.72", " 9"},
        {"Dy3+", "4f9", "6H15/2", "5", "5/2", "15/2", "1.33", "10.64", "10"},
        {"Ho3+", "4f10", "5I8", "6", "3", "8", "1.25", "10.607", "10"},
        {"Er3+", "4f11", "4I15/2", "6", "3/2", "15/2", "1.20", " 9.58", " 9"},
        {"Tm3+", "4f12", "3H6", "5", "1", "6", "1.166", " 7.56", " 7"},
        {"Yb3+", "4f13", "2F7/2", "3", "1/2", "7/2", "1.143", " 4.536", " 4"},
    }};
}

void write_mag_ion_features() {
    if (debug.debug_level_2) write_debug_trace(2, "write_mag_ion_features");
    // The flag is set only once both tables are filled, so later calls reuse them.
    if (!mag_ion_tables_ready) {
        init_mag_3d_ions();
        init_mag_4f_ions();
        mag_ion_tables_ready = true;
    }
    // Trailing blanks would take part in the prefix test and stop Mn from finding Mn3+, so they
    // are removed first.
    const std::string query = trim_right(mag_ion);
    int count = 0;
    for (const auto& r : mag_3d_ion_table) {
        if (!ion_matches(r.ion, query)) continue;
        if (++count == 1) {
            write_screen_and_log("");
            write_screen_and_log("   ion    ec    level   g       p_calc_g     S     p_calc_S   p_exp ");
            write_screen_and_log("");
        }
        write_screen_and_log("   " + field(r.ion, 4) + "   " + field(r.ec, 3) + "   " + field(r.level, 5) + "   " +
                             field(r.g, 5) + "    " + "   " + field(r.p_calc_g, 4) + "   " + field(r.S, 3) + "    " +
                             "     " + field(r.p_calc_S, 4) + "     " + field(r.p_exp, 3));
    }
    for (const auto& r : mag_4f_ion_table) {
        if (!ion_matches(r.ion, query)) continue;
        if (++count == 1) {
            write_screen_and_log("");
            write_screen_and_log("   ion    ec     level    L    S    J      g        p       gJ ");
            write_screen_and_log("");
        }
        write_screen_and_log("   " + field(r.ion, 4) + "   " + field(r.ec, 4) + "   " + field(r.level, 6) + "   " +
                             field(r.L, 1) + "   " + field(r.S, 3) + "   " + field(r.J, 4) + "   " + field(r.g, 5) +
                             "   " + field(r.p, 6) + "   " + field(r.gJ, 5));
    }
    // The count covers both tables, so the hint about notation appears only when neither of them
    // holds a matching ion.
    if (count == 0) {
        write_screen_and_log("");
        write_screen_and_log(" Please check the input magnetic atom (ex: Mn3+ and not Mn+3)");
        write_screen_and_log("");
    }
}

void init_shannon_table() {
    if (debug.debug_level_2) write_debug_trace(2, "init_shannon_table");
    // The table takes its length from the library rows, so rows added there are picked up without
    // a change here. The resize has to come before the loop, which assigns by index.
    shannon_radii_table.resize(odx::Shannon_Radii_Rows.size());
    for (std::size_t i = 0; i < shannon_radii_table.size(); ++i) {
        const auto& r = odx::Shannon_Radii_Rows[i];
        shannon_radii_table[i] = {r.ion, r.ec, r.CN, r.SP, r.CR, r.IR};
    }
}

void write_shannon_radii() {
    if (debug.debug_level_2) write_debug_trace(2, "write_shannon_radii");
    if (!shannon_table_ready) {
        init_shannon_table();
        shannon_table_ready = true;
    }
    // Only the query is put in capitals; the ion text of the table is compared as it is stored.
    // Ions added to the table must therefore be written in capitals to be found.
    const std::string query = odx::Upper_Case(trim_right(shannon_ion));
    bool first = true;
    for (const auto& r : shannon_radii_table) {
        // An empty query compares equal to the empty prefix of each row, so the keyword without an
        // argument lists the whole table. The headings wait for the first match, so a query that
        // finds nothing prints nothing.
        if (field(r.ion, 4).substr(0, query.size()) != query) continue;
        if (first) {
            write_screen_and_log("    ion   ec     CN      SP    CR     IR ");
            write_screen_and_log("");
            first = false;
        }
        write_screen_and_log(trim_right("   " + field(r.ion, 4) + "   " + field(r.ec, 4) + "   " + field(r.CN, 5) +
                                        "   " + field(r.SP, 2) + "  " + rt::format("(2F7.3)", r.CR, r.IR)));
    }
}

// Signs and the digits 1 to 9 are removed wherever they stand, so Fe3+ and Fe+3 both become Fe
// followed by two blanks. The result is four characters wide, and the lookups trim it before they
// compare.
std::string strip_charge(const std::string& text) {
    std::string t = text;
    for (const char* c : {"+", "-", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
        t.erase(std::remove(t.begin(), t.end(), c[0]), t.end());
    return field(t, 4);
}

// Only the first character is raised and the rest is lowered, so FE3+ becomes Fe3+: digits and
// signs pass through. Empty and one-letter texts take the early return.
std::string capitalise_symbol(const std::string& text) {
    std::string t = trim_right(text);
    if (t.size() <= 1) return odx::Upper_Case(t);
    return odx::Upper_Case(t.substr(0, 1)) + odx::Lower_Case(t.substr(1));
}

void write_atomic_features_from__ODX(const std::string& element) {
    if (debug.debug_level_2) write_debug_trace(2, "write_atomic_features_from__ODX");
    // Both sides of the comparison are trimmed and put in capitals, so padding and the case of the
    // input do not matter. The whole symbol must agree: C does not find Ca.
    const std::string wanted = odx::Upper_Case(trim_right(element));
    const odx::Chemical_Element_Type* e = nullptr;
    for (const auto& row : odx::Chemical_Table)
        if (odx::Upper_Case(trim_right(row.Symbol)) == wanted) {
            e = &row;
            break;
        }
    write_screen_and_log("   . Atomic features:");
    if (!e) {
        write_screen_and_log("    . element not tabulated: " + trim_right(element));
        return;
    }
    write_screen_and_log("    . Symbole                  : " + capitalise_symbol(e->Symbol));
    write_screen_and_log("    . Name                     : " + trim_right(e->Name));
    write_screen_and_log("    . Atomic number            : " + rt::format("(I3)", e->Z));
    write_screen_and_log("    . Atomic weight            : " + rt::format("(F8.4)", e->Atomic_Weight));
    // The radii and the volume are printed only above 0.01, so an entry of zero leaves out its
    // line instead of showing a false value.
    if (e->Covalent_Radius > 0.01f)
        write_screen_and_log("    . Covalent radius (A)      : " + rt::format("(F8.4)", e->Covalent_Radius));
    if (e->Van_der_Waals_Radius > 0.01f)
        write_screen_and_log("    . van der Waals radius (A) : " + rt::format("(F8.4)", e->Van_der_Waals_Radius));
    if (e->Atomic_Volume > 0.01f)
        write_screen_and_log("    . Atomic volume (A3)       : " + rt::format("(F8.4)", e->Atomic_Volume));
    // n is the position of the last non-zero state, not the number of such states. For 2, 0, 3, 0,
    // 0 it is 3, so the zero in between is printed too and each radius keeps the same position as
    // its state. With no state at all, both lines are left out.
    int n = 0;
    for (int i = 0; i < 5; ++i)
        if (e->Oxidation_States[i] != 0) n = i + 1;
    if (n == 0) return;
    std::string states, radii;
    for (int i = 0; i < n; ++i) {
        states += rt::format("(I3)", e->Oxidation_States[i]);
        radii += rt::format("(F8.4)", e->Ionic_Radii[i]);
    }
    write_screen_and_log("    . Oxydation state          : " + states);
    write_screen_and_log("    . Ionic radius (A)         : " + radii);
}

void write_atomic_features_from_atome_module(const std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, "write_atomic_features_from_atome_module");
    // The number returned is the index into the program's own element table, where 0 means not
    // found. It is separate from the library table searched just before, so one part can report an
    // element that the other lacks.
    const int k = element_number(adjust_left(text));
    // A blank text would find the first unnamed entry: only named elements count.
    if (k == 0 || trim_right(adjust_left(text)).empty()) {
        write_screen_and_log("    . element not in the element table: " + trim_right(text));
        write_screen_and_log("");
        return;
    }
    const auto& e = element(k);
    write_screen_and_log("    . Atomic density           : " + rt::format("(F8.4)", e.density));
    write_screen_and_log("    . Electronic configuration : " + e.electron_config);
    write_screen_and_log("");
    write_screen_and_log("   . Neutron data: ");
    // The absolute value is needed because coherent scattering lengths can be negative, as for
    // hydrogen. A value of practically zero is reported as unknown.
    if (std::fabs(e.b_coh) > 1.0E-5f) {
        write_screen_and_log("    . coherent scattering length:           " + rt::format("(F10.4)", e.b_coh) + " 10-12 cm");
        // The factor is 4 pi. With b in units of 10^-12 cm, b squared is in 10^-24 cm2, which is
        // one barn, so no further conversion is needed: b = 0.5 gives 12.566371 * 0.25 = 3.1416
        // barns.
        write_screen_and_log("    . coherent scattering cross section:    " +
                             rt::format("(F10.4)", 12.566371f * e.b_coh * e.b_coh) + " barns");
    } else {
        write_screen_and_log("    . coherent scattering length:           unknown");
        write_screen_and_log("    . coherent scattering cross section:    unknown");
    }
    if (e.sigma_inc > 1.0E-4f)
        write_screen_and_log("    . incoherent scattering cross section:  " + rt::format("(F10.4)", e.sigma_inc) + " barns");
    else
        write_screen_and_log("    . incoherent scattering cross section:  unknown or zero");
    if (e.sigma_abs > 1.0E-4f)
        write_screen_and_log("    . absorption cross section (v=2200m/s): " + rt::format("(F10.4)", e.sigma_abs) + " barns");
    else
        write_screen_and_log("    . absorption cross section (v=2200m/s): unknown or zero");
    write_screen_and_log("");
    // Entries numbered above 200 end here, after the neutron data.
    if (k > 200) return;
    // The position in this list is also the index into mu_rho and sigma_tot, so the order must
    // stay that of the element table. A different order would print values under the wrong anode.
    static const char* const anode_symbols[7] = {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"};
    write_screen_and_log("   . X-rays data: ");
    write_screen_and_log("      - Mass Attenuation Coefficient:");
    for (int a = 0; a < 7; ++a)
        write_screen_and_log(std::string("        . for ") + anode_symbols[a] + " Ka:     " +
                             (e.mu_rho[a] > 0.0f ? rt::format("(F8.3)", e.mu_rho[a]) + " cm2/g" : "unknown"));
    write_screen_and_log("      - Total interaction cross sections:");
    for (int a = 0; a < 7; ++a)
        write_screen_and_log(std::string("        . for ") + anode_symbols[a] + " Ka:     " +
                             (e.sigma_tot[a] > 0.0f ? rt::format("(F10.3)", e.sigma_tot[a]) + " barns" : "unknown"));
}

void write_X_rays_scatt_factors(const std::string& element) {
    if (debug.debug_level_2) write_debug_trace(2, "write_X_rays_scatt_factors");
    constexpr int points = 76;  // s = 0 to 1.50 in steps of 0.02
    // This prepares the plot comments for the given number of points and must come before the loop
    // that writes comments[k]. The same constant sizes x and y, so the three stay equal in length.
    allocate_ZGF_data(points);
    const std::string wanted = odx::Upper_Case(trim_right(element));
    const odx::Xray_Form_Type* f = nullptr;
    for (const auto& row : odx::Xray_Form_Table)
        if (odx::Upper_Case(trim_right(row.Symbol)) == wanted) {
            f = &row;
            break;
        }
    if (!f) {
        write_screen_and_log("");
        write_screen_and_log("  . X-ray scattering factors not tabulated for: " + trim_right(element));
        write_screen_and_log("");
        return;
    }
    for (const char* line : {"", "  . Coefficients for calculating the X-ray scattering factors",
                             "       f(s) = Sum_{i=1,4} { a(i) exp(-b(i)*s^2) } + c", "", "    where s=sinTheta/Lambda", "",
                             "   => X-ray scattering coeff. (A1,B1,A2,B2,A3,B3,A4,B4,C):", ""})
        write_screen_and_log(line);
    write_screen_and_log("   Element: " + capitalise_symbol(f->Symbol));
    std::string coefficients;
    for (int i = 0; i < 4; ++i) coefficients += rt::format("(F9.4)", f->a[i]) + rt::format("(F9.4)", f->b[i]);
    coefficients += rt::format("(F9.4)", f->c);
    write_screen_and_log("   coef:    " + coefficients);
    write_screen_and_log("");
    // At s = 0 each exponential is 1, so the sum reduces to the four a coefficients plus c. For a
    // neutral atom the result should be close to the atomic number, which gives a quick check of a
    // table row.
    write_screen_and_log("     at s = 0 : f(O) = " + rt::format("(F8.3)", f->a[0] + f->a[1] + f->a[2] + f->a[3] + f->c));
    if (!mendel_symbols.plot) return;
    std::vector<float> x(points), y(points);
    auto& comments = ZGF_data.string;
    for (int k = 0; k < points; ++k) {
        // Each abscissa is computed from k instead of by adding 0.02 repeatedly, so rounding
        // errors do not build up; the last point is 75 * 0.02 = 1.50.
        const float stl = 0.02f * static_cast<float>(k);
        float f0 = f->c;
        for (int i = 0; i < 4; ++i) f0 += f->a[i] * std::exp(-f->b[i] * stl * stl);
        x[k] = stl;
        y[k] = f0;
        comments[k] = "stl (A-1) = " + rt::format("(F6.2)", stl) + "  f0 = " + rt::format("(F6.3)", f0);
    }
    const std::string symbol = odx::Upper_Case(trim_right(f->Symbol));
    // The name is built from the table symbol in capitals, so each element or ion gets its own
    // file and several plots from one line do not overwrite each other.
    plot_file_name = symbol + "_X_scat_fact_versus_stl.zgf";
    // The curve label is eight characters wide: four for the prefix and four for the symbol, so a
    // longer symbol would be cut.
    write_plot_file_header(plot_file_name, x, y, comments, points, field("f0 :" + symbol, 8));
    show_plot_file(plot_file_name, true);
}

void write_X_rays_anomalous_factors(const std::string& element) {
    if (debug.debug_level_2) write_debug_trace(2, "write_X_rays_anomalous_factors");
    const std::string wanted = odx::Upper_Case(trim_right(element));
    const odx::Anomalous_Dispersion_Type* f = nullptr;
    for (const auto& row : odx::Anomalous_Dispersion_Table)
        if (odx::Upper_Case(trim_right(row.Symbol)) == wanted) {
            f = &row;
            break;
        }
    write_screen_and_log("");
    // An element that is not found returns before the headings, so the wavelength table is never
    // printed without values under it.
    if (!f) {
        write_screen_and_log("  . Values of Delta_Fp and Delta_Fpp not tabulated for: " + trim_right(element));
        return;
    }
    for (const char* line : {"  . Values of Delta_Fp and Delta_Fpp anomalous dispersion coefficients",
                             "    for 5 common radiations", "",
                             "    Wavelenghts:       Cr        Fe        Cu        Mo        Ag",
                             "         Lambda   2.28962   1.93597   1.54051   0.70926  0.556363", ""})
        write_screen_and_log(line);
    std::string fp, fpp;
    // The five values are printed in table order beneath headings that are fixed text: Cr, Fe, Cu,
    // Mo, Ag. This order differs from that of the seven anodes in the mass attenuation list, so an
    // index cannot be carried from one to the other.
    for (int i = 0; i < 5; ++i) {
        fp += "  " + rt::format("(F8.3)", f->Fp[i]);
        fpp += "  " + rt::format("(F8.3)", f->Fpp[i]);
    }
    write_screen_and_log("   Element: " + capitalise_symbol(f->Symbol));
    write_screen_and_log("   Fp coef:    " + fp);
    write_screen_and_log("   Fpp coef:   " + fpp);
}

void write_atomic_features() {
    if (debug.debug_level_2) write_debug_trace(2, "write_atomic_features");
    // The lookup functions below do not fill the tables themselves, so all four fills must come
    // before the loop.
    fill_element_tables();
    odx::Fill_Chemical_Table();
    odx::Fill_Xray_Form_Table();
    odx::Fill_Anomalous_Table();
    for (const auto& text : mendel_symbols.symbols) {
        std::string element = strip_charge(text);
        write_screen_and_log("");
        write_screen_and_log("  >> " + capitalise_symbol(text) + ":");
        write_screen_and_log("");
        write_atomic_features_from__ODX(element);
        write_atomic_features_from_atome_module(element);
        // The scattering factors are looked up with the charge kept, because an ion can have its
        // own coefficients; the other three lookups get the bare element. For Fe3+ this line
        // searches for FE3+ while the others search for FE.
        write_X_rays_scatt_factors(text);
        write_X_rays_anomalous_factors(element);
        write_screen_and_log("");
    }
}

bool identify_atomic_data_tool(const std::string& keyword, int argument_count) {
    if (keyword == "MENDEL") {
        const auto& a = keyword_input.argument;
        // The count is tested first, so the first argument is read only when there is one. A line
        // that starts with PLOT names no element and is refused in the same way as an empty one.
        if (argument_count == 0 || a[0] == "PLOT") {
            // A refused line lists nothing, not the elements of an earlier line.
            mendel_symbols = mendel_symbols_type{};
            write_argument_warning("0", "MENDEL");
            return true;
        }
        // A final PLOT asks for the plot; the elements are the other arguments, as many as the
        // twenty argument texts of a line hold.
        std::string last;
        // The last word is taken from the full line because the argument array may be too short to
        // hold it. With 25 elements followed by PLOT, the array ends before the final word, yet
        // the plot is still requested.
        std::istringstream in(keyword_input.argument_line);
        for (std::string w; in >> w;) last = w;
        auto& m = mendel_symbols;
        m.plot = last == "PLOT";
        // more symbols than the argument array holds would read past it
        const int count = std::min(argument_count - (m.plot ? 1 : 0), static_cast<int>(a.size()));
        m.symbols.clear();
        for (int i = 0; i < count; ++i) m.symbols.push_back(a[static_cast<std::size_t>(i)].substr(0, 4));
        return true;
    }
    if (keyword == "SHAN" || keyword == "SHANNON") {
        // The text is replaced even when there is no argument, so a bare keyword lists the whole
        // table and does not repeat the previous ion.
        shannon_ion = argument_count > 0 ? keyword_input.argument[0].substr(0, 4) : std::string();
        return true;
    }
    if (is_mag_keyword(keyword)) {
        // Clearing first means that a bare keyword asks for all ions instead of the one given on
        // an earlier line.
        mag_ion.clear();
        if (argument_count > 0) mag_ion = keyword_input.argument[0].substr(0, 4);
        return true;
    }
    return false;
}

bool run_atomic_data_tool(const std::string& keyword) {
    if (keyword == "MENDEL") {
        // The list is empty after a refused line, whose warning was already given when the keyword
        // was read. The function still returns true, because the keyword belongs here even when
        // there is nothing to print.
        if (!mendel_symbols.symbols.empty()) write_atomic_features();
        return true;
    }
    if (keyword == "SHAN" || keyword == "SHANNON") {
        write_shannon_radii();
        return true;
    }
    if (is_mag_keyword(keyword)) {
        write_mag_ion_features();
        return true;
    }
    // False tells the caller that the keyword is not one of these tools; nothing has been printed
    // or changed by then.
    return false;
}

}  // namespace tavrex
