/*
 * Prepares the atom list for a bond-valence run, then carries out one of three calculations: a
 * valence-sum map, an energy-landscape map or plain bond-valence sums. Build_Bond_Valence_List
 * must run first, because it fills the shared BV_Atoms that Run_Bond_Valence_Calculation passes to
 * the table, map and sum routines. Settings selects the branch and supplies the grid, cutoff and
 * delta. Failures while setting species or tables are read from the library's global error flag
 * and end the program through one common exit, so later steps need no check of their own.
 */
#include "valsum/valsum_bond_valence.h"

#include <string>
#include <string_view>

#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_energy_map.h"
#include "bondvalence/bv_energy_table.h"
#include "bondvalence/bv_sum_map.h"
#include "bondvalence/bv_tables.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "valsum/valsum_settings.h"

namespace valsum {

namespace ftext = odx::ftext;

namespace {

void screen(std::string_view text) { rt::write_record(rt::screen_unit, text); }
void listing(std::string_view text) { rt::write_record(Listing_Unit, text); }

// Joins the heading to the library's current error message and sends the same text to the screen
// and the listing before ending the run. Callers continue without a return after it, so
// Stop_In_Error must not come back.
[[noreturn]] void stop_with(std::string_view heading) {
    const std::string line = ftext::cat({heading, ftext::trim_right(odx::Bond_Valence_Error_Message)});
    screen("");
    screen(line);
    screen(" => PROGRAM VALSUM finished in error!");
    screen("");
    listing("");
    listing(line);
    listing(" => PROGRAM VALSUM finished in error!");
    Stop_In_Error();
}

// Prints one block for each cation-anion pair. It reads the energy tables, so it is called only
// after they have been set without error.
void morse_listing() {
    const Valsum_Settings& s = Settings;
    listing("");
    listing(" Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]");
    listing("   (data read from internal table, provided by the user or calculated from softBVS parameters)");
    listing("");
    if (s.Soft_BVS) {
        listing(" Morse parameters D0 and Rmin calculated from softBVS parameters");
        listing("");
    }
    const auto& bv = BV_Atoms;
    const int nc = bv.N_Cations;
    const int na = bv.N_Anions;
    for (int i = 1; i <= nc; ++i) {
        for (int j = 1; j <= na; ++j) {
            // Anions follow the cations in the species list, so their numbers are offset by nc.
            // With 2 cations and 1 anion, j = 1 gives a = 3, which is index 2 in the zero-based
            // arrays and tables.
            const int a = nc + j;
            const std::string ci = ftext::pad(bv.Species[static_cast<std::size_t>(i - 1)], 4);
            const std::string ca = ftext::pad(bv.Species[static_cast<std::size_t>(a - 1)], 4);
            rt::write(Listing_Unit, "(A,I3,A,A,A,I3,A,A)", "   Type", i, ": ", ci, " with type", a, ": ", ca);
            rt::write(Listing_Unit, "(A,F9.5,A,F9.5,A,F9.5)", "    D0  =", odx::BVEL_D0_Table(i - 1, a - 1),
                      "       Rmin =", odx::BVEL_Rmin_Table(i - 1, a - 1), "  Alpha =", odx::BVEL_Alpha_Table(i - 1, a - 1));
            // The reference table may have no rows; reference number 0 is then used instead of
            // indexing an empty table.
            const int ref = odx::Pair_Reference_Table.nrow > 0 ? odx::Pair_Reference_Table(i - 1, a - 1) : 0;
            const std::string_view text = odx::BV_Reference_Text(ref);
            rt::write(Listing_Unit, "(A,F9.5,A,F9.5,A,F9.5,A,A)", "  Av. Coord.=", odx::BVEL_Nc_Table(i - 1, a - 1),
                      "    R0  =", odx::BVEL_R0_Table(i - 1, a - 1), "   R-cutoff =", odx::BVEL_R_Cutoff_Table(i - 1, a - 1),
                      "   => Reference: ", ftext::trim_right(text));
            rt::write(Listing_Unit, "(A,A,A,F6.3,A,A,A,A,F6.3,A)", "   Cation (Eff. radius): ", ci, "(",
                      bv.Radius[static_cast<std::size_t>(i - 1)], ")   ", "   Anion  (Eff. radius): ", ca, "(",
                      bv.Radius[static_cast<std::size_t>(a - 1)], ")");
            listing("");
        }
    }
}

}  // namespace

void Build_Bond_Valence_List() {
    const Valsum_Settings& s = Settings;
    odx::Atom_List_Type list = Atoms;
    // Cuts the copy to the atoms in use, so that an ion appended below lands directly after them.
    // With N_Atoms = 5 it takes index 5 and the count becomes 6; spare entries left in the vector
    // would push it beyond the range copied into BV_Atoms.
    list.Atoms.resize(static_cast<std::size_t>(Atoms.N_Atoms));
    if (s.Sum_Map || s.Landscape) {
        // The test ion follows the atoms of the structure.
        odx::Atom_Type ion;
        ion.Label = ftext::trimmed(s.Test_Species);
        ion.Chem_Symbol = s.Test_Symbol;
        ion.Scatt_Symbol = ftext::trimmed(s.Test_Species);
        ion.Charge = s.Test_Charge;
        list.Atoms.push_back(ion);
        list.N_Atoms = Atoms.N_Atoms + 1;
    }
    odx::Allocate_Bond_Valence_Atom_List(list, BV_Atoms);
    for (int i = 0; i < list.N_Atoms; ++i) BV_Atoms.Atoms[static_cast<std::size_t>(i)] = list.Atoms[static_cast<std::size_t>(i)];
    // The error flag is global, so it is cleared here to make the test below reflect only the
    // species setup.
    odx::Reset_Bond_Valence_Error();
    if (s.Landscape) odx::Set_Bond_Valence_Species(BV_Atoms, Space_Group.Multip, s.Tol, true, s.Soft_BVS);
    else odx::Set_Bond_Valence_Species(BV_Atoms, Space_Group.Multip, s.Tol);
    if (odx::Bond_Valence_Error_Flag) stop_with("    Species on list: ");
}

void Run_Bond_Valence_Calculation() {
    const Valsum_Settings& s = Settings;
    const std::string& code = s.File_Code;
    if (s.Landscape) {
        listing("");
        listing("    ---------------------------------------------------");
        listing("       Calculation of Bond-Valence Energy Landscape Map");
        listing("    ---------------------------------------------------");
        listing("");
        // A null pointer tells the table setup that the user gave no parameter lines.
        odx::Set_Bond_Valence_Energy_Table(BV_Atoms, s.BVEL_Lines.empty() ? nullptr : &s.BVEL_Lines, s.Soft_BVS);
        if (!odx::Bond_Valence_Error_Flag) morse_listing();
    } else {
        odx::Set_Bond_Valence_Table(BV_Atoms, s.BV_Lines.empty() ? nullptr : &s.BV_Lines, s.Soft_BVS);
    }
    if (odx::Bond_Valence_Error_Flag) stop_with("    Setting Table: ");

    const float volume = Cell.volume;
    if (s.Sum_Map) {
        listing("");
        listing("    ----------------------------------------------------------");
        listing("       Calculation of Bond-Valence Map with softBVS parameters");
        listing("    ----------------------------------------------------------");
        listing("");
        listing("");
        rt::write(Listing_Unit, "(A,F10.4,A)", " => Global distance cutoff:", s.Drmax, " angstroms");
        // The volume is requested and reported only when delta exceeds this threshold; otherwise
        // the map is calculated without it. The energy map below uses a larger threshold, so a
        // delta of 0.005 counts here but not there.
        if (s.Delta > 0.001f) {
            float v = 0.0f;
            odx::Bond_Valence_Sum_Map(BV_Atoms, Space_Group, Cell, code, s.Na, s.Nb, s.Nc, s.Test_Species, s.Drmax,
                                      s.Delta, &v);
            rt::write(Listing_Unit, "(A,F10.4,A)", " => Delta (Output for valence +/- delta):", s.Delta, " valence units");
            rt::write(Listing_Unit, "(A,F10.4,A)", " => Available volume for ion mobility in the unit cell:", v, " angstroms^3");
            // Available volume as a percentage of the cell volume: 30 out of 600 cubic angstroms
            // prints 5.00 %.
            rt::write(Listing_Unit, "(A,F10.2,A)", " => Volume  fraction for ion mobility in the unit cell:",
                      100.0f * v / volume, " %");
        } else {
            odx::Bond_Valence_Sum_Map(BV_Atoms, Space_Group, Cell, code, s.Na, s.Nb, s.Nc, s.Test_Species, s.Drmax);
        }
    } else if (s.Landscape) {
        listing("");
        rt::write(Listing_Unit, "(A,F10.4,A)", " => Global distance cutoff:", s.Drmax, " angstroms");
        // Carries three states: empty when no map output is requested, otherwise true or false
        // from Gden. Passing Gden alone would lose the difference between false and not requested.
        const std::optional<bool> map_format = s.Map_Output ? std::optional<bool>(s.Gden) : std::nullopt;
        if (s.Delta > 0.01f) {
            float v = 0.0f, emin = 0.0f;
            int npix = 0;
            odx::Bond_Valence_Energy_Map(BV_Atoms, Space_Group, Cell, code, s.Na, s.Nb, s.Nc, s.Test_Species, s.Drmax,
                                         s.Delta, &v, &emin, &npix, map_format);
            listing("");
            rt::write(Listing_Unit, "(A,F10.4,A)", " => Value of Delta (for volume calculation) :", s.Delta, " eV");
            rt::write(Listing_Unit, "(A,F10.4,A)", " => Available volume for ion mobility in the unit cell:", v, " angstroms^3");
            rt::write(Listing_Unit, "(A,F10.2,A)", " => Volume  fraction for ion mobility in the unit cell:",
                      100.0f * v / volume, " %");
            rt::write(Listing_Unit, "(A,F10.4)", " => Minum Energy (in eV):", emin);
            rt::write(Listing_Unit, "(A,I8)", " => Number of pixels with Emin < Energy < Emin+Delta: ", npix);
        } else {
            // Without a usable delta, the null pointers take the place of the volume, minimum
            // energy and pixel count, and none of these is printed.
            odx::Bond_Valence_Energy_Map(BV_Atoms, Space_Group, Cell, code, s.Na, s.Nb, s.Nc, s.Test_Species, s.Drmax,
                                         std::nullopt, nullptr, nullptr, nullptr, map_format);
        }
    } else {
        odx::Calc_BVS(BV_Atoms, Listing_Unit, nullptr, code);
    }
}

}  // namespace valsum
