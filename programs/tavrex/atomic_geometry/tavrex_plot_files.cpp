/*
 * Prints tables of element data (neutron, X-ray, density, radius, weight) and rare-earth resonance
 * data to the screen and log, and writes matching plot files when asked. A keyword first goes
 * through identify_data_keyword, which stores the choices in atomic_data_requests and
 * current_isotope; run_data_keyword or run_data_file_steps then hands a table name to write_data.
 * write_data sizes the shared ZGF_data arrays before the helpers below index into them. Plot text
 * goes through one channel, plot_file_unit, so a plot file is opened, filled and closed before
 * show_plot_file passes its name to the plotting program.
 */
#include "tavrex/atomic_geometry/tavrex_plot_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <new>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Compares the text, not the pointers, because one side is a std::string. The match is exact, so
// letter case and trailing blanks count.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// Writes to whatever plot_file_unit is connected to, so the caller has to open that channel first
// and close it afterwards.
void line(const std::string& text) { rt::write_record(plot_file_unit, text); }

// Cuts or fills with blanks so that the result has exactly width characters, which keeps the
// comment column the same length on each data line. With width 4, "Fe" becomes "Fe" plus two
// blanks and "abcdef" becomes "abcd".
std::string padded(const std::string& text, std::size_t width) {
    std::string t = text.substr(0, std::min(width, text.size()));
    t.resize(width, ' ');
    return t;
}

// Fixed header texts for one sort of single-pattern plot. key is what callers pass to
// write_plot_file_header, title names the pattern, and style is written as one digit in the
// pattern block.
struct plot_kind {
    const char* key;
    const char* main;
    const char* x;
    const char* y;
    const char* title;
    int style;
};
// Keys must stay distinct: the search runs through the whole table and a later duplicate would
// win. The main texts of the three RE_data_ entries end in a blank because the isotope label is
// appended to them.
constexpr plot_kind kinds[] = {
    {"sinTheta", "F2 = f(sinTheta/lambda)", "sin(Theta)/lambda (A-1)", "F2", "F2_=_f(sinTheta/lambda)", 0},
    {"d_hkl", "F2 = f(d_hkl)", "d_hkl(A)", "F2", "F2_=_f(d_hkl)", 0},
    {"theta", "F2 = f(Theta)", "Theta(deg)", "F2", "F2_=_f(Theta)", 0},
    {"fcf", "F2c = f(F2o)", "F2_obs", "F2_calc", "F2_c = f(F2_o)", 0},
    {"fcf_stl", "F2c - F2o = f(sinTheta/lambda)", "sinTheta/lambda", "F2_calc - F2_obs",
     "F2_c - F2_o = f(SinTheta/lambda)", 0},
    {"bcoh", "Neutron coherent scattering length", "Atomic number", "bcoh (10-12 cm)", "bcoh_=_f(element)", 0},
    {"sedinc", "Neutron incoherent cross section", "Atomic number", "sed_inc (barns)", "sed_inc_=_f(element)", 1},
    {"sea", "Neutron absorption cross section", "Atomic number", "sea (barns)", "sea_=_f(element)", 1},
    {"density", "Atomic density", "Atomic number", "density", "atomic_density = f(element)", 1},
    {"radius", "Atomic radius", "Atomic number", "radius (A)", "atomic_radius = f(element)", 1},
    {"weight", "Atomic weight", "Atomic number", "weight", "atomic_weight = f(element)", 1},
    {"RE_data_mod", "Neutron coherent scattering length for ", "Energy (ev)", "|b| (10^-12 cm)", "mod_b = f(energy)",
     1},
    {"RE_data_Re", "Neutron coherent scattering length for ", "Energy (ev)", "Re(b) (10^-12 cm)", "Re_b = f(energy)",
     1},
    {"RE_data_Im", "Neutron coherent scattering length for ", "Energy (ev)", "Im(b) (10^-12 cm)", "Im_b = f(energy)",
     1},
};

void citation_lines() {
    line("# DATA FROM:  Atomic data and nuclear data tables 44, 191-207 (1990)");
    line("#             Resonance effects in neutron scattering lengths or rare-earth nuclides");
    line("#             J.E. Lynn and P.A. Seeger");
}

// Writes the block that introduces one curve; n data lines have to follow it directly, so n must
// equal the number of points written next. The style field is one digit wide, which limits it to 0
// to 9. wide_number right-aligns the pattern number in six columns, the form used by the files
// with several patterns.
void pattern_block(int number, const std::string& title, int n, int style, int dashes, bool wide_number) {
    line("#" + std::string(dashes, '-'));
    line("# >>>>>>>> PATTERN #: " + (wide_number ? rt::format("(I6)", number) : std::to_string(number)));
    line("#             TITLE : " + title);
    line("#  NUMBER OF POINTS : " + rt::format("(I8)", n));
    line("#            MARKER : 4");
    line("#              SIZE : 1.5");
    line("#             STYLE : " + rt::format("(I1)", style));
    line("#   DATA: X Y COMM");
}

// Text attached to a point of an element plot, such as the symbol, a colon and the value with five
// decimals, filled to 64 characters.
std::string point_comment(int entry, float value) {
    return padded(element(entry).symbol + ": " + rt::format("(F15.5)", value), 64);
}

}  // namespace

// Writes only the data lines, on a channel the caller has already opened, so it can be called once
// per pattern in the same file. x, y and comments must each hold at least n entries, since nothing
// checks their sizes. The x field of ten characters with six decimals suits atomic numbers and
// energies below 1000.
void write_ZGF_data_lines(int channel, const std::vector<float>& x, const std::vector<float>& y,
                          const std::vector<std::string>& comments, int n, std::size_t comment_length) {
    if (debug.debug_level_2) write_debug_trace(2, "write_ZGF_data_lines");
    for (int i = 0; i < n; ++i)
        rt::write_record(channel, rt::format("(F10.6,1X,F15.5)", x[i], y[i]) + std::string(5, ' ') + padded(comments[i], comment_length));
}

// Gives the six shared arrays n fresh elements each, zeros or empty strings. Earlier contents are
// lost, so it has to run before the arrays are filled, not between filling and writing.
void allocate_ZGF_data(int n) {
    auto& z = ZGF_data;
    // a negative count would wrap to a huge size_t and the allocation would fail
    const auto size = static_cast<std::size_t>(std::max(n, 0));
    // Resets the whole object first, which releases the old storage before the new is requested. z
    // stays valid because the object is assigned in place and not replaced by another.
    deallocate_ZGF_data();
    // A generic lambda because the arrays do not all have the same element type. Each array is
    // guarded on its own, so the error message names the one that failed.
    auto grow = [&](auto& v, const char* name) {
        try {
            v.assign(size, {});
        } catch (const std::bad_alloc&) {
            write_alloc_error(name);
        }
    };
    grow(ZGF_data_X(), "ZGF_data_X"), grow(ZGF_data_Y(), "ZGF_data_Y");
    grow(ZGF_data_h(), "ZGF_data_h"), grow(ZGF_data_k(), "ZGF_data_k"), grow(ZGF_data_l(), "ZGF_data_l");
    grow(ZGF_data_string(), "ZGF_data_string");
    z.allocated = true;
}

// Assigning a default-built object empties the arrays and also puts the allocated flag back to its
// initial value, so the two cannot disagree.
void deallocate_ZGF_data() {
    ZGF_data = ZGF_data_type{};
}

// Writes a complete single-pattern file, not just the header: it chooses the texts from the key,
// opens the file, writes ranges and points, then closes it. The key is either one from kinds or
// "f0" followed by a colon and a label. An unknown key returns before the file is opened, so an
// existing file of that name is left alone.
void write_plot_file_header(const std::string& file_name, const std::vector<float>& x, const std::vector<float>& y,
                            const std::vector<std::string>& comments, int n, std::string_view key_in,
                            std::size_t comment_length) {
    if (debug.debug_level_2) write_debug_trace(2, "write_plot_file_header");
    std::string key = trim_right(key_in);
    const plot_kind* kind = nullptr;
    for (const auto& k : kinds)
        if (key == k.key) kind = &k;
    std::string main, xl, yl, title;
    int style = 1;
    // rfind with position 0 can match only at the start, so this is a prefix test. The kind check
    // limits it to the resonance keys that are in the table.
    const bool resonance = key.rfind("RE_data_", 0) == 0 && kind;
    if (kind) {
        main = kind->main;
        xl = kind->x;
        yl = kind->y;
        title = kind->title;
        style = kind->style;
        if (resonance) main += trim_right(plot_isotope_label);
    } else if (key.rfind("f0", 0) == 0) {
        // The label is what follows the first colon, so "f0:Fe" gives "Fe" in the legend and as
        // the pattern title. Without a colon the label stays empty. These plots keep the style of
        // 1 set above.
        auto colon = std::string(key_in).find(':');
        std::string label = colon == std::string::npos ? std::string() : std::string(key_in).substr(colon + 1);
        main = "X ray scattering factor for " + label;
        xl = "sin(Theta)/lambda (A-1)";
        yl = "f0";
        title = trim_right(label);
    } else {
        return;  // no such plot kind
    }
    if (!rt::open_write(plot_file_unit, trim_right(file_name), rt::Replace::at_close).ok()) {
        write_screen_and_log("");
        write_screen_and_log("   >>> Error opening the " + trim_right(file_name) + " file <<<");
        write_screen_and_log("");
        return;
    }
    line("# .ZGF (Zentrel Graphics file) created by TAVREX:");
    line("#");
    if (resonance) citation_lines();
    line("# MAIN LEGEND TEXT: " + main);
    line("# X LEGEND TEXT   : " + xl);
    line("# Y LEGEND TEXT   : " + yl);
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (n >= 1) {  // min_element of an empty range would be dereferenced past the data
        xmin = *std::min_element(x.begin(), x.begin() + n);
        xmax = *std::max_element(x.begin(), x.begin() + n);
        ymin = *std::min_element(y.begin(), y.begin() + n);
        ymax = *std::max_element(y.begin(), y.begin() + n);
    }
    const bool fcf = key == "fcf";
    if (fcf) {
        line("#   YMIN YMAX     : " + rt::format("(2(1X,F15.5))", xmin, xmax));
    } else {
        // The axis starts at 0 and ends at a tenth above the largest x: adding 1 and cutting to an
        // integer rounds up in tenths. For xmax = 0.62, 6.2 + 1 = 7.2 is cut to 7 and gives 0.7;
        // for xmax = 96, 961 gives 96.1.
        float top = static_cast<float>(static_cast<int>(10.0f * xmax + 1.0f)) / 10.0f;
        line("#   XMIN XMAX     : " + rt::format("(2(1X,F6.2))", 0.0f, top));
    }
    line("#   YMIN YMAX     : " + rt::format("(2(1X,F15.5))", ymin, ymax));
    line("# NUMBER OF PATTERNS: 1");
    pattern_block(1, title, n, style, 70, false);
    // The fcf plot has F2 values on x, which can be far larger than sin(Theta)/lambda or an atomic
    // number. A value such as 12345.6 needs twelve characters with six decimals and would not fit
    // the ten-character field, hence the wider format.
    for (int i = 0; i < n; ++i)
        line(rt::format(fcf ? "(F15.5,1X,F15.5)" : "(F10.6,1X,F15.5)", x[i], y[i]) + std::string(5, ' ') +
             padded(comments[i], comment_length));
    line("# END OF FILE");
    // Closing comes before the callers start the plotting program, which must find the finished
    // file on disk.
    rt::close(plot_file_unit);
}

// warn controls only the message about a missing installation. Callers that show several files in
// a row can pass true for the first and false for the rest, so the warning appears once; a failed
// start is reported whatever warn is.
void show_plot_file(const std::string& file_name, bool warn) {
    // The setting says whether the plotting program is installed; it is started by its name.
    const std::string program = "zentrel";
    if (trim_right(settings_paths.Zentrel_exe).empty()) {
        if (warn) {
            write_screen_and_log("");
            write_screen_and_log(" Warning: Zentrel is not installed ");
            write_screen_and_log("");
        }
        return;
    }
    rt::flush_all();
    // The name and the file reach the plotting program as two arguments, no shell between:
    // a file name handed to a shell could be taken as more than a name. A start that fails
    // is said, as the shell of the command line says a command it cannot find: without the
    // shell nothing else reports it, and the run would go on as if the plot had been shown
    // (a failure reported as success).
    if (run_outside_program({program, trim_right(file_name)}) < 0) {
        write_screen_and_log("");
        write_screen_and_log("  Unable to start the plotting program " + program + " .");
        write_screen_and_log("");
    }
}

namespace {

// Elements are numbered from 1 to this value while the arrays start at 0, hence the k - 1 indices.
// It must not exceed the 100 entries that write_data allocates.
constexpr int listed_elements = 96;

// The pointer to member selects which column of the element table is listed, so density, radius
// and weight share this one loop.
void element_lines(const char* head, float element_entry::*field) {
    write_screen_and_log(head);
    write_screen_and_log("");
    for (int k = 1; k <= listed_elements; ++k)
        write_screen_and_log(trim_right(rt::format("(2X,I3,5X,A,10X,F15.5)", k, element(k).symbol, element(k).*field)));
}

// The points go through the shared plot arrays: x the atomic number, the point texts.
void element_points(const std::function<float(int)>& value, std::vector<float>& y) {
    // Only y is sized here. ZGF_data.X and ZGF_data.string are indexed directly and must already
    // hold at least 96 entries, which write_data ensures by allocating first. The values go to the
    // caller's vector, not to the shared Y array.
    y.assign(listed_elements, 0.0f);
    for (int k = 1; k <= listed_elements; ++k) {
        ZGF_data.X[k - 1] = static_cast<float>(k);
        y[k - 1] = value(k);
        ZGF_data.string[k - 1] = point_comment(k, y[k - 1]);
    }
}

// key has to be one of the keys in kinds, otherwise no file is written. The same member pointer
// that feeds the listing feeds the curve, so printed and plotted values agree.
void element_plot(const std::string& file, const char* key, float element_entry::*field, bool warn) {
    std::vector<float> y;
    element_points([&](int k) { return element(k).*field; }, y);
    write_plot_file_header(file, ZGF_data.X, y, ZGF_data.string, listed_elements, key);
    show_plot_file(file, warn);
}

// Writes its own header because the file holds seven patterns, one per anode, while
// write_plot_file_header handles a single one. The fixed upper x limit of 96.1 is what that
// function would compute for 96 elements.
void xray_plot(const std::string& file, const char* main, const char* y_legend,
               std::array<float, 7> element_entry::*field) {
    if (!rt::open_write(plot_file_unit, file, rt::Replace::at_close).ok()) return;
    line(std::string("# MAIN LEGEND TEXT: ") + main);
    line("# X LEGEND TEXT   : Atomic number");
    line(std::string("# Y LEGEND TEXT   : ") + y_legend);
    line("#   XMIN XMAX     : " + rt::format("(2(1X,F6.2))", 0.0f, 96.1f));
    float ymin = (element(1).*field)[6], ymax = ymin;
    for (const auto& e : element_data_table) {
        ymin = std::min(ymin, (e.*field)[6]);
        ymax = std::max(ymax, (e.*field)[6]);
    }
    line("#   YMIN YMAX     : " + rt::format("(2(1X,F15.5))", ymin, ymax));
    line("# NUMBER OF PATTERNS: " + rt::format("(I6)", 7));
    std::vector<float> y;
    for (int a = 0; a < 7; ++a) {
        // Column a of the data is labelled with entry a of the anode table, so both must keep the
        // same order. Pattern numbers start at 1.
        pattern_block(a + 1, beam_state.anode_table[a].symbol, listed_elements, 1, 70, true);
        // Each pass refills the shared point texts along with y, because the texts contain the
        // values. The data lines must therefore be written before the next pass.
        element_points([&](int k) { return (element(k).*field)[a]; }, y);
        write_ZGF_data_lines(plot_file_unit, ZGF_data.X, y, ZGF_data.string, listed_elements);
    }
    line("# END OF FILE");
    rt::close(plot_file_unit);
    show_plot_file(file, true);
}

// Prints the seven values in array order, so the headings in xray_columns must follow that order,
// from Ag to Cr.
void xray_lines(std::array<float, 7> element_entry::*field) {
    for (int k = 1; k <= listed_elements; ++k)
        write_screen_and_log(
            trim_right(rt::format("(2X,I3,5X,A,7F15.5)", k, element(k).symbol, element(k).*field)));
}

const char* const xray_columns =
    "     Element               Ag             Mo             Cu             Ni             Co             Fe"
    "             Cr";

// Lists the resonance data of the isotope in current_isotope and, when plots were requested, draws
// them as three files or as one file with three patterns. current_isotope.number counts from 1;
// write_data checks that it is positive, since 0 would index before the start of the name and
// count tables.
void resonance_listing(bool plot_all) {
    const auto& r = atomic_data_requests;
    const int number = current_isotope.number;
    const std::string label = trim_right(std::string(resonance_isotope_names[number - 1]));
    const int n = resonance_point_counts[number - 1];
    write_screen_and_log("     Element : " + label);
    write_screen_and_log("");
    write_screen_and_log("       b : neutrons scattering length (10^-12cm)");
    write_screen_and_log("");
    write_screen_and_log("            E(ev)     l(A)     Re(b)     Im(b)       |b|");
    write_screen_and_log("");
    std::vector<float> E(n), lambda(n), re(n), im(n), mod(n);
    for (int i = 0; i < n; ++i) {
        // Points and columns of resonance_b both count from 1: column 1 is the energy, 2 the real
        // part, 3 the imaginary part and 4 the modulus.
        E[i] = resonance_b(number, i + 1, 1);
        // Converts a neutron energy to a wavelength in angstroms. The factor 1000 turns eV into
        // meV, so E = 0.1 eV gives 9.045 / sqrt(100) = 0.9045.
        lambda[i] = 9.045f / std::sqrt(1000.0f * E[i]);
        // The tabulated lengths are divided by ten to match the 10^-12 cm of the heading, so a
        // stored 7.3 is printed as 0.730.
        re[i] = resonance_b(number, i + 1, 2) / 10.0f;
        im[i] = resonance_b(number, i + 1, 3) / 10.0f;
        mod[i] = resonance_b(number, i + 1, 4) / 10.0f;
        write_screen_and_log(trim_right(rt::format("(2X,I4,5(2X,F8.3))", i + 1, E[i], lambda[i], re[i], im[i], mod[i])));
    }
    if (!r.neutron_plot) return;
    // Builds one text per point with energy, wavelength and the plotted length. It reads E and
    // lambda by reference, so it can be used only after the loop above has filled them.
    auto comments = [&](const std::vector<float>& b, const char* name) {
        std::vector<std::string> c(n);
        for (int i = 0; i < n; ++i)
            c[i] = padded("E(ev)= " + rt::format("(F8.3)", E[i]) + ", l(A)= " + rt::format("(F8.3)", lambda[i]) +
                              name + rt::format("(F8.3)", b[i]) + " 10^-12cm",
                          64);
        return c;
    };
    // Must be set before write_plot_file_header is called with an RE_data_ key, because that
    // function appends this shared label to the main legend.
    plot_isotope_label = label;
    if (!plot_all) {
        const std::string stem = "neutrons_" + label;
        write_plot_file_header(stem + "_mod.zgf", E, mod, comments(mod, ", b= "), n, "RE_data_mod");
        show_plot_file(stem + "_mod.zgf", true);
        write_plot_file_header(stem + "_Re.zgf", E, re, comments(re, ", b= "), n, "RE_data_Re");
        show_plot_file(stem + "_Re.zgf", false);
        write_plot_file_header(stem + "_Im.zgf", E, im, comments(im, ", b= "), n, "RE_data_Im");
        show_plot_file(stem + "_Im.zgf", false);
        return;
    }
    const std::string file = "neutrons_" + label + ".zgf";
    if (!rt::open_write(plot_file_unit, file, rt::Replace::at_close).ok()) return;
    line("# .ZGF (Zentrel Graphics file) created by TAVREX:");
    line("#");
    citation_lines();
    line("# MAIN LEGEND TEXT: Neutron coherent scattering length for " + label);
    line("# X LEGEND TEXT   : Energy (ev)");
    line("# Y LEGEND TEXT   : b (10^-12 cm) [Re, Im, Mod]");
    // The range is taken over all three curves together because they share one Y axis. The
    // imaginary part or the modulus alone could leave another curve outside the frame.
    float ymin = re[0], ymax = re[0];
    for (const auto* v : {&re, &im, &mod})
        for (float b : *v) {
            ymin = std::min(ymin, b);
            ymax = std::max(ymax, b);
        }
    line("#   YMIN YMAX     : " + rt::format("(2(1X,F15.5))", ymin, ymax));
    line("# NUMBER OF PATTERNS: 3");
    // Same order as titles below; the loop pairs them by index, so a change in one needs the same
    // change in the other.
    const std::pair<const std::vector<float>*, const char*> patterns[3] = {
        {&re, ", Re(b)= "}, {&im, ", Im(b)= "}, {&mod, ", |b|= "}};
    const char* titles[3] = {"Re_b = f(energy)", "Im_b = f(energy)", "Mod(b) = f(energy)"};
    for (int k = 0; k < 3; ++k) {
        pattern_block(k + 1, titles[k], n, 1, 80, true);
        write_ZGF_data_lines(plot_file_unit, E, *patterns[k].first, comments(*patterns[k].first, patterns[k].second), n);
    }
    line("# END OF FILE");
    rt::close(plot_file_unit);
    show_plot_file(file, true);
}

}  // namespace

// Prints the named table and then writes its plots if the matching flag is set. The shared arrays
// and the element tables are prepared on every call, before anything reads them. An unknown name
// prints no table, and neither does a resonance table while no isotope has been selected.
void write_data(std::string_view table_in) {
    if (debug.debug_level_2) write_debug_trace(2, "write_data (" + trim_right(table_in) + ")");
    allocate_ZGF_data(100);
    fill_element_tables();
    const std::string table = trim_right(table_in);
    const auto& r = atomic_data_requests;
    if (table == "neutrons") {
        write_screen_and_log("     Element        coherent scattering length (10-12 cm)");
        write_screen_and_log("                    incoherent scattering cross section (in barns)");
        write_screen_and_log("                    absorption cross section (in barns) for v=2200m/s");
        write_screen_and_log("");
        for (int k = 1; k <= listed_elements; ++k) {
            const auto& e = element(k);
            write_screen_and_log(trim_right(
                rt::format("(2X,I3,5X,A,10X,3F15.5)", k, e.symbol, e.b_coh, e.sigma_inc, e.sigma_abs)));
        }
        if (!r.neutron_plot) return;
        // Only the first of the three plots may warn about a missing plotting program, so the
        // message is not repeated for the other two.
        element_plot("neutrons_bcoh.zgf", "bcoh", &element_entry::b_coh, true);
        element_plot("neutrons_sedinc.zgf", "sedinc", &element_entry::sigma_inc, false);
        element_plot("neutrons_sea.zgf", "sea", &element_entry::sigma_abs, false);
    } else if (table == "xrays") {
        write_screen_and_log("                    total interaction cross section (in barns)");
        write_screen_and_log(xray_columns);
        write_screen_and_log("");
        xray_lines(&element_entry::sigma_tot);
        if (r.xray_plot) xray_plot("X_rays_tics.zgf", "Total X-rays interaction cross section", "barns",
                                   &element_entry::sigma_tot);
        write_screen_and_log("");
        write_screen_and_log("                    Mass attenuation coefficient (cm2/g)");
        write_screen_and_log(xray_columns);
        write_screen_and_log("");
        xray_lines(&element_entry::mu_rho);
        if (r.xray_plot) xray_plot("X_rays_mac.zgf", "Mass attenuation coefficient", "cm2/g", &element_entry::mu_rho);
    } else if (table == "density") {
        element_lines("     Element        density", &element_entry::density);
        if (r.density_plot) element_plot("atomic_density.zgf", "density", &element_entry::density, true);
    } else if (table == "radius") {
        element_lines("     Element        atomic radius", &element_entry::atomic_radius);
        if (r.radius_plot) element_plot("atomic_radius.zgf", "radius", &element_entry::atomic_radius, true);
    } else if (table == "weight") {
        element_lines("     Element        weight", &element_entry::atomic_weight);
        if (r.weight_plot) element_plot("atomic_weight.zgf", "weight", &element_entry::atomic_weight, true);
    } else if ((table == "neutrons_RE" || table == "neutrons_RE_ALL") && current_isotope.number > 0) {
        resonance_listing(table == "neutrons_RE_ALL");
    }
}

namespace {

bool is_neutron_keyword(const std::string& k) {
    return is_one_of(k, {"DATA_NEUTRONS", "DATA_NEUTRON", "NEUTRON_DATA", "NEUTRONS_DATA"});
}
bool is_xray_keyword(const std::string& k) { return is_one_of(k, {"DATA_XRAYS", "DATA_XRAY", "XRAYS_DATA", "XRAY_DATA"}); }
bool is_density_keyword(const std::string& k) {
    return is_one_of(k, {"DATA_DENSITY", "DENSITY_DATA", "DATA_ATOMIC_DENSITY", "ATOMIC_DENSITY"});
}
bool is_radius_keyword(const std::string& k) {
    return is_one_of(k, {"DATA_RADIUS", "RADIUS_DATA", "DATA_ATOMIC_RADIUS", "ATOMIC_RADIUS"});
}
bool is_weight_keyword(const std::string& k) {
    return is_one_of(k, {"DATA_WEIGHT", "WEIGHT_DATA", "DATA_ATOMIC_WEIGHT", "ATOMIC_WEIGHT"});
}

// The position in this list is used as the index into resonance_isotope_names and
// resonance_point_counts, so all three must keep the same order.
const char* const isotope_words[14] = {"SM_NAT", "SM_149", "EU_NAT", "EU_151", "GD_NAT", "GD_155", "GD_157",
                                       "DY_164", "ER_NAT", "ER_167", "YB_NAT", "YB_168", "YB_174", "LU_176"};

}  // namespace

// Stores what the keyword asks for and prints nothing itself. Returns false, with the requests
// unchanged, when the word is none of the data keywords.
bool identify_data_keyword(const std::string& k, int argument_count) {
    auto& r = atomic_data_requests;
    const auto& a = keyword_input.argument;
    // The count is tested before a[0] is read. For the tables other than neutrons, only the exact
    // word PLOT in first place asks for a plot; the neutron branch accepts it in any position.
    const bool first_plot = argument_count > 0 && a[0] == "PLOT";
    if (is_neutron_keyword(k)) {
        // Cleared so that a second neutron keyword does not inherit plots or isotopes from the
        // first. current_isotope keeps its old value, but run_data_keyword asks for a resonance
        // table only when rare_earth_requested is set again.
        r.neutron_plot = r.neutron_plot_all = r.rare_earth_requested = false;
        bool selected[14] = {};
        // the argument array holds 20 words: more would read past it
        for (int i = 0; i < std::min(argument_count, 20); ++i) {
            const std::string& w = a[i];
            // A prefix test, so PLOT_ALL sets this flag as well as the next one. resonance_listing
            // relies on that: it returns before looking at the combined plot when neutron_plot is
            // false.
            if (w.size() >= 4 && w.rfind("PLOT", 0) == 0) r.neutron_plot = true;
            if (w.size() >= 8 && w.rfind("PLOT_ALL", 0) == 0) r.neutron_plot_all = true;
            for (int n = 0; n < 14; ++n)
                if (w == isotope_words[n]) {
                    selected[n] = true;
                    r.rare_earth_requested = true;
                }
        }
        // Only one isotope is kept, the first in the order of isotope_words and not in the order
        // typed. With "YB_168 EU_151" the result is EU_151, at index 3, stored as number 4.
        for (int n = 0; n < 14; ++n)
            if (selected[n]) {
                // Runs before the name and the point count are copied from the resonance tables;
                // keep this order.
                fill_element_tables();
                current_isotope = {n + 1, std::string(resonance_isotope_names[n]), resonance_point_counts[n]};
                break;
            }
        r.keyword_neutrons = true;
    } else if (is_xray_keyword(k)) {
        r.xray_plot = first_plot;
        r.keyword_xrays = true;
    } else if (is_density_keyword(k)) {
        r.density_plot = first_plot;
        r.keyword_density = true;
    } else if (is_radius_keyword(k)) {
        r.radius_plot = first_plot;
        r.keyword_radius = true;
    } else if (is_weight_keyword(k)) {
        r.weight_plot = first_plot;
        r.keyword_weight = true;
    } else {
        return false;
    }
    return true;
}

// Runs one keyword at once, using the plot and isotope choices that identify_data_keyword stored,
// so that function must have seen the same word first. Returns false for a word that is not a data
// keyword.
bool run_data_keyword(const std::string& k) {
    const auto& r = atomic_data_requests;
    if (is_neutron_keyword(k)) {
        if (r.rare_earth_requested)
            write_data(r.neutron_plot_all ? "neutrons_RE_ALL" : "neutrons_RE");
        else
            write_data("neutrons");
    } else if (is_xray_keyword(k)) {
        write_data("xrays");
    } else if (is_density_keyword(k)) {
        write_data("density");
    } else if (is_radius_keyword(k)) {
        write_data("radius");
    } else if (is_weight_keyword(k)) {
        write_data("weight");
    } else {
        return false;
    }
    return true;
}

// Runs the tables whose keyword flags are set, in this fixed order whatever order the keywords
// were read in. The flags are not cleared here, so a second call prints the same tables again.
void run_data_file_steps() {
    const auto& r = atomic_data_requests;
    if (r.keyword_neutrons) write_data("neutrons");
    if (r.keyword_xrays) write_data("xrays");
    if (r.keyword_density) write_data("density");
    if (r.keyword_radius) write_data("radius");
    if (r.keyword_weight) write_data("weight");
}

}  // namespace tavrex
