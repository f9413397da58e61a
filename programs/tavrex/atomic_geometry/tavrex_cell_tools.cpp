// Supercells, diffractometer angles and the detailed cell listing.
#include "tavrex/atomic_geometry/tavrex_cell_tools.h"

#include <cmath>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}
void empty_line() { write_screen_and_log(""); }

}  // namespace

// The multipliers come from supercell_request and are applied in place to cell_state, so a second
// call enlarges the cell again: a = 5 with 2,1,1 gives 10, then 20. The cell changes even when
// details_on_screen is off; that flag governs the listing alone.
void write_SUPERCELL() {
    trace("write_SUPERCELL");
    const auto& m = supercell_request.mult;
    if (details_on_screen) {
        empty_line();
        write_screen_and_log("  > SUPERCELL: " + rt::format("(I2,'a * ',I2,'b * ',I2,'c')", m[0], m[1], m[2]));
        empty_line();
    }
    auto& c = cell_state;
    // With no CELL keyword there is nothing to multiply; if details are wanted, the multipliers
    // have been listed by then.
    if (!c.keyword_CELL) return;
    // A cell read in the same keyword file has no volume yet (it is computed when first
    // needed): multiplying that 0 would list and keep a supercell of volume 0.
    if (c.cell_volume < 0.1f) volume_calculation("no_out");
    // The three lengths are scaled and the three angles stay, so the volume grows by the product
    // of the multipliers: 2,2,1 makes it four times as large.
    for (int i = 0; i < 3; ++i) c.cell_parameters[i] *= static_cast<float>(m[i]);
    c.cell_volume *= static_cast<float>(m[0] * m[1] * m[2]);
    // The library cell record is rebuilt after the lengths have changed, otherwise it would still
    // describe the small cell.
    create_cell_type();
    if (!details_on_screen) return;
    const char* labels[7] = {"           a = ", "           b = ", "           c = ", "        alfa = ",
                             "        beta = ", "       gamma = ", "      Volume = "};
    for (int i = 0; i < 6; ++i)
        write_screen_and_log(labels[i] + rt::format("(F15.5)", c.cell_parameters[i]) + (i < 3 ? " A" : " deg."));
    write_screen_and_log(labels[6] + rt::format("(F15.5)", c.cell_volume) + " A3");
}

// Fractional coordinates must refer to the larger cell, so each one is divided by its multiplier
// and shifted by ia/na, ib/nb or ic/nc: x = 0.5 with na = 2 gives 0.25 and 0.75. The copies
// collect in a separate list, and the atom list and the space group are replaced together at the
// end.
void Generate_atoms_in_SUPERCELL(const std::vector<generated_atom_record>& source) {
    trace("Generate_atoms_in_SUPERCELL");
    const int na = supercell_request.mult[0], nb = supercell_request.mult[1], nc = supercell_request.mult[2];
    const bool show = screen_output;
    const int N = na * nb * nc * static_cast<int>(source.size());
    if (show) {
        empty_line();
        write_screen_and_log("  > Atoms in SUPERCELL: ");
        empty_line();
        write_screen_and_log(" Number of atoms in the supercell: " + rt::format("(I6)", N));
        empty_line();
    }
    std::vector<atom_record> result;
    bool full = false;
    for (const auto& a : source) {
        if (full) break;
        // The copy number restarts with each source atom, so Ti1 becomes Ti1_1, Ti1_2 and so on.
        int copy = 0;
        float x = a.coord[0] / static_cast<float>(na), y = a.coord[1] / static_cast<float>(nb),
              z = a.coord[2] / static_cast<float>(nc);
        auto store = [&](int ia, int ib, int ic, const char* text) {
            if (full) return;
            // The test comes before the append, so max_atoms copies still fit and the next one
            // sets the flag. From then on the lambda returns at once, which prints the message a
            // single time.
            if (static_cast<int>(result.size()) + 1 > max_atoms) {
                full = true;
                if (show) {
                    empty_line();
                    write_screen_and_log(std::string(na == 1 && nb == 1
                                                         ? " > Number of atoms in the the supercell is greater than allowed limit ("
                                                         : " > Number of atoms in supercell is greater than allowed limit (") +
                                         rt::format("(I4)", max_atoms) + ") !!");
                    empty_line();
                }
                return;
            }
            ++copy;
            atom_record r;
            r.label = (trim_right(a.label) + "_" + std::to_string(copy)).substr(0, 16);
            r.typ = a.typ;
            r.coord = {static_cast<float>(ia) / na + x, static_cast<float>(ib) / nb + y, static_cast<float>(ic) / nc + z};
            r.Biso = a.Biso;
            r.occ_perc = a.occ;
            r.occ = a.occ;
            // The copies are written out one by one for P 1, where a position has a single image,
            // hence multiplicity 1.
            r.mult = 1;
            std::string label12 = r.label;
            label12.resize(12, ' ');
            std::string species4 = a.typ;  // the species in its four columns
            species4.resize(4, ' ');
            if (show) {
                if (supercell_request.PCR) {
                    write_screen_and_log(rt::format("(a,5x,a,3F10.5,a,F10.5)", label12, species4, r.coord,
                                                    "  0.25000", a.occ));
                    write_screen_and_log("                           0.00      0.00      0.00     0.00      0.00");
                } else {
                    // The number shown is the row in the whole supercell list, taken before the
                    // append, whereas the label suffix counts within one source atom.
                    write_screen_and_log(rt::format("(5x,i4,2x,a,5x,a,3F10.5,a)", static_cast<int>(result.size()) + 1,
                                                    label12, species4, r.coord,
                                                    std::string("   [") + text + "]"));
                }
            }
            result.push_back(r);
        };
        // The three branches differ in the order of the listing and reach each triple ia, ib, ic
        // once. For 2,2,2 each ia gives (ib, ic) = (0,0), (1,0), (1,1), (0,1), so eight copies per
        // atom. The text names the axes being looped over, not a shift: ia = 0 is still marked 1.
        // With 1,1,1 the last branch stores the one copy.
        if (na >= 2) {
            for (int ia = 0; ia < na; ++ia) {
                store(ia, 0, 0, "1");
                for (int ib = 1; ib < nb; ++ib) {
                    store(ia, ib, 0, "1+2");
                    for (int ic = 1; ic < nc; ++ic) store(ia, ib, ic, "1+2+3");
                }
                for (int ic = 1; ic < nc; ++ic) store(ia, 0, ic, "1+3");
            }
        } else if (nb >= 2) {
            for (int ib = 0; ib < nb; ++ib) {
                store(0, ib, 0, "2");
                for (int ic = 1; ic < nc; ++ic) store(0, ib, ic, "2+3");
            }
        } else {
            for (int ic = 0; ic < nc; ++ic) store(0, 0, ic, "3");
        }
    }
    // Over the limit the atom list and the group stay as they were. Copies stored over the
    // old entries with the old count kept would lose the source atoms: the first ones would
    // become shifted copies of the first source atoms, the others would stay unscaled.
    if (full) return;
    // The symbol and the library group have to change with the list: the copies are already
    // written out, and the former operators applied to the enlarged cell would generate false
    // images.
    atom_list_state.atoms = std::move(result);
    space_group_state.space_group_symbol = "P 1";
    odx::Set_SpaceGroup("P 1", space_group_state.space_group);
}

void convert_Euler_Kappa(std::string_view mode, std::array<float, 3> angles) {
    trace("convert_Euler_Kappa");
    // Sine and tangent of the same angle, 50 degrees. They must be changed together, or the two
    // conversions no longer invert each other.
    constexpr float sin_alpha = 0.76604444f, tan_alpha = 1.1917536f, pi = 3.1415927f;
    const float rad = pi / 180.0f, deg = 180.0f / pi;
    bool euler = mode == "EULER";
    if (!euler && mode != "KAPPA") return;
    empty_line();
    write_screen_and_log(euler ? " Diffractometer geometry : EULER" : " Diffractometer geometry : KAPPA");
    empty_line();
    // Three angles near zero count as not given and bring up the prompt. Zeros typed at the prompt
    // are accepted, since a line that reads well leaves the loop.
    bool absent = std::fabs(angles[0]) < 0.001f && std::fabs(angles[1]) < 0.001f && std::fabs(angles[2]) < 0.001f;
    while (absent) {
        write_screen_and_log(euler ? "   > Enter Phi, Omega and Chi (in deg.) : " : "   > Enter Phi, Omega and Kappa (in deg.) : ");
        std::string line;
        read_input_line(line);
        // A line that does not hold three numbers asks again.
        if (rt::read_list_from(line, angles[0], angles[1], angles[2]).ok()) break;
        write_screen_and_log("   ! Three numbers are expected.");
    }
    auto values = [](float a, float b, float c) { return std::string(16, ' ') + rt::format("(3(1X,F12.3))", a, b, c); };
    const std::string underline = "     -----------------";
    float phi = angles[0], omega = angles[1];
    if (euler) {
        float chi = angles[2] > 180.0f ? 360.0f - angles[2] : angles[2];
        // Both results come from half of Chi. For Chi = 60, delta = asin(0.5774 / 1.1918) = 28.98
        // and Kappa = 2 asin(0.5 / 0.7660) = 81.49 degrees. Both asin arguments reach 1 at Chi =
        // 100, twice the angle of the constants.
        float delta = std::asin(std::tan(0.5f * chi * rad) / tan_alpha) * deg;
        float kappa = 2.0f * std::asin(std::sin(0.5f * chi * rad) / sin_alpha) * deg;
        empty_line();
        write_screen_and_log("     Eulerian geometry:   Phi           Om          Chi        Delta");
        write_screen_and_log(underline);
        write_screen_and_log(values(phi, omega, chi) + rt::format("(1X,F12.3)", delta));
        empty_line();
        write_screen_and_log(" =>> Kappa geometry:      Phi           Om        Kappa");
        write_screen_and_log(underline);
        write_screen_and_log(values(phi - delta, omega - delta, kappa));
    } else {
        float kappa = angles[2];
        // Chi is computed first because delta is taken from it: Kappa = 81.49 gives Chi = 60, then
        // delta = acos(0.7576 / 0.8660) = 28.98. Delta is added to Phi and Omega here and
        // subtracted in the Eulerian branch.
        float chi = 2.0f * std::asin(std::sin(0.5f * kappa * rad) * sin_alpha) * deg;
        float delta = std::acos(std::cos(0.5f * kappa * rad) / std::cos(0.5f * chi * rad)) * deg;
        empty_line();
        write_screen_and_log("     Kappa geometry:      Phi           Om        Kappa        Delta");
        write_screen_and_log(underline);
        write_screen_and_log(values(phi, omega, kappa) + rt::format("(1X,F12.3)", delta));
        empty_line();
        write_screen_and_log(" =>> Eulerian geometry:   Phi           Om          Chi");
        write_screen_and_log(underline);
        write_screen_and_log(values(phi + delta, omega + delta, chi));
    }
    empty_line();
}

// The library lists to a channel, so the listing passes through a short-lived file and is copied
// from there, record by record, to the screen and the log.
void write_cell_metrics() {
    trace("write_cell_metrics");
    create_cell_type();
    constexpr int unit = 22;
    const char* name = "odx_cell.out";
    if (rt::open_write(unit, name).ok()) {
        odx::List_Cell(cell_state.crystal_cell, unit);
        rt::close(unit);
    }
    if (rt::open_read(unit, name).ok()) {
        std::string line;
        while (rt::read_record(unit, line).ok()) write_screen_and_log(" " + trim_right(line.substr(0, 256)));
        rt::close(unit);
    }
    // Removed here, not by a shell "del": there is no such command on this system, so the
    // file would stay in the working folder, and a later WRITE_CELL that cannot write it would
    // list that stale cell as the current one.
    std::error_code ec;
    // With the error_code form, a file that cannot be removed raises no exception.
    std::filesystem::remove(name, ec);
}

}  // namespace tavrex
