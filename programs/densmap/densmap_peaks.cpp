/*
 * Finds the peaks of the density map and reports them, alone and together with the atoms.
 * Scan_Map_Peaks needs a finished map in Run.Rho and fills Run.Peak_List and Run.Peaks_Found, from
 * which the other functions work. The same table goes to the peaks file and to the listing. For
 * the distances, atoms and peaks are merged into one atom list, which the geometry routines treat
 * like any other structure.
 */
#include "densmap/densmap_peaks.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "atoms/atom_listing.h"
#include "atoms/atoms_in_cell.h"
#include "densmap/synthesis_run.h"
#include "geometry/geometry_state.h"
#include "maps/distances_angles_listing.h"
#include "maps/peak_search.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "text/fixed_text.h"

namespace densmap {

namespace ftext = odx::ftext;

void Scan_Map_Peaks() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    r.Peak_List.clear();
    r.Peaks_Allocated = false;
    if (r.Peaks_Wanted == 0) {
        odx::Show_Error("Number of peaks to found is zero", Listing_Unit);
        r.Run_Failed = true;
        return;
    }
    // No more peaks than grid points can be found: the list takes no more room than the map.
    const int wanted = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(r.Peaks_Wanted, 0)),
                                                              r.Rho.Rho.size()));
    r.Peak_List.assign(static_cast<std::size_t>(wanted), {});
    r.Peaks_Allocated = true;

    // Goes in as the number wanted and comes back as the number found; the clamp keeps the loop
    // below within Peak_List.
    int count = wanted;
    std::vector<odx::Peak_Entry> peaks;
    odx::Search_Density_Peaks(r.Rho, r.Space_Group, r.Cell, count, peaks, true);
    count = std::clamp(count, 0, wanted);
    // The request is overwritten with the number found, so another scan would start from that
    // number.
    r.Peaks_Wanted = count;
    r.Peaks_Found = count;
    for (int i = 0; i < count; ++i) {
        const odx::Peak_Entry& p = peaks[static_cast<std::size_t>(i)];
        auto& q = r.Peak_List[static_cast<std::size_t>(i)];
        // The search gives x, y, z, density. The occupancy is put in between, which moves the
        // density from index 3 to index 4.
        q = {p[0], p[1], p[2], odx::Site_Occupancy_Ratio({p[0], p[1], p[2]}, r.Space_Group), p[3]};
    }

    if (!rt::open_write(Peaks_Unit, r.Peaks_File, rt::Replace::at_close).ok()) {
        odx::Show_Error(ftext::cat({"Opening the Peaks Information File: ", ftext::trim_right(r.Peaks_File)}));
        // The peaks in memory stay valid; it is the file that is missing.
        r.Run_Failed = true;
        return;
    }
    Write_Peak_Table(Peaks_Unit);
    // Flushed and held here; it replaces the old file with the run's other outputs.
    if (!rt::close(Peaks_Unit).ok()) Run.Run_Failed = true;
}

// Reads Peak_List up to Peaks_Found, so the two must agree.
void Write_Peak_Table(int unit) {
    const Synthesis_Run& r = Run;
    rt::write(unit, "(T8,A,I5)", "Number of Peaks = ", r.Peaks_Found);
    rt::write(unit, "(A)", " ");
    rt::write(unit, "(T8,A,T16,A,T26,A,T36,A,T45,A,T54,A)", "Peak", "x/a", "y/b", "z/c", "Occ", "Density");
    rt::write(unit, "(A)", " ");
    for (int i = 0; i < r.Peaks_Found; ++i) {
        const auto& p = r.Peak_List[static_cast<std::size_t>(i)];
        const std::string label = "Pk_" + std::to_string(i + 1);
        // Right-aligns the label in 11 columns: "Pk_7" gets 7 blanks. The size test keeps the
        // unsigned subtraction from wrapping round for a longer label.
        rt::write(unit, "(A11,5F10.4)", ftext::cat({std::string(label.size() < 11 ? 11 - label.size() : 0, ' '), label}),
                  p[0], p[1], p[2], p[3], p[4]);
    }
}

void Combined_Atom_Peak_List(odx::Atom_List_Type& list) {
    const Synthesis_Run& r = Run;
    odx::Atom_List_Type atoms;
    atoms.N_Atoms = r.Atoms.N_Atoms;
    // Takes the atoms in use only, as the vector may be longer than N_Atoms.
    atoms.Atoms.assign(r.Atoms.Atoms.begin(), r.Atoms.Atoms.begin() + r.Atoms.N_Atoms);
    std::vector<std::array<float, 4>> peaks;
    for (int i = 0; i < r.Peaks_Found; ++i) {
        const auto& p = r.Peak_List[static_cast<std::size_t>(i)];
        // Position and occupancy go along; the density at index 4 is left out.
        peaks.push_back({p[0], p[1], p[2], p[3]});
    }
    odx::Peaks_To_Atom_List(r.Cell, atoms, r.Peaks_Found, peaks, r.Space_Group, list);
}

void Write_Atom_Peak_Distances(int unit) {
    const Synthesis_Run& r = Run;
    odx::Atom_List_Type list;
    Combined_Atom_Peak_List(list);
    rt::write(unit, "(A)", " ");
    rt::write(unit, "(A)", "   In the following list <Chem> corresponds to the number of the peak that ");
    rt::write(unit, "(A)", "   is close to a given atom, or to ** when no atom is close to the found peak");
    odx::Write_Atom_List(list, 0, unit);
    rt::write(unit, "(A)", " ");
    odx::Distances_And_Angles_Listing(r.Distance_Max, r.Angle_Limit, r.Cell, r.Space_Group, list, unit);
    // Must be tested after the distance listing. An error there is told in the text and does not
    // mark the run as failed.
    if (odx::Geometry_Error_Flag) {
        rt::write(unit, "(A)", "");
        rt::write(unit, "(A)", ftext::pad(odx::Geometry_Error_Message, 150));
        rt::write(unit, "(A)", " WARNING: Further distance calculations suppressed! ");
    }
    rt::write(unit, "(A)", " ");
}

}  // namespace densmap
