/*
 * Writes one viewer file per phase, with linked phases sharing a file, and fills the table of
 * export functions that the end-of-run code calls through. The two functions meet in
 * Write_Viewer_File: the first calls it directly for every phase whose unit is open, the second
 * makes it reachable through End_Of_Run_Writers. The table's entries only forward their arguments,
 * so installing them writes nothing.
 */
#include "run/export_files.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cycles/cycle_state.h"
#include "export/atom_file.h"
#include "export/bond_valence_run.h"
#include "export/cif_report.h"
#include "export/magnetic_cif.h"
#include "export/map_inputs.h"
#include "export/mode_structures.h"
#include "export/vesta_file.h"
#include "export/viewer_file.h"
#include "report/end_of_run.h"
#include "runtime/channels.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/pattern_records.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

// Phase k writes to unit 130 + k, so phase 3 has unit 133; a linked phase uses the unit of the
// phase it is linked to.
constexpr int Cycle_Viewer_Unit_Base = 130;

}  // namespace

void Write_Cycle_Viewer_Files() {
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    int base = 0;
    for (int k = 1; k <= nph; ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const int jbt = std::abs(ph.Jbt);
        int link = 0, unit = Cycle_Viewer_Unit_Base + k;
        if (jbt == 1 || jbt == 5) {
            link = -1;
            // The blank after a one-digit number keeps phase 1 from matching a title that holds
            // "magph12": its tag is "magph1 ".
            Message_Line = "magph" + (k < 10 ? std::to_string(k) + " " : std::to_string(k));
            const std::string tag = Message_Line;
            // Only earlier phases are searched, as their units have had their turn to be opened,
            // and the first match wins. Without a match link stays -1 and the phase gets its own
            // file.
            for (int j = 1; j < k && link == -1; ++j)
                // The title as its 164-character field: a tag at its very end is followed by a blank.
                if (odx::ftext::pad(Phase_Records[static_cast<std::size_t>(j - 1)].Phase_Name, 164).find(tag) !=
                    std::string::npos)
                    link = j;
        } else if (jbt == 10) {
            link = -10;
        }
        if (link > 0) {
            unit = Cycle_Viewer_Unit_Base + link;
        } else {
            Work_File_Name = odx::ftext::cat({odx::ftext::trim_right(CODFIL[0]), std::to_string(k), ".kvs"});
            const std::string& name = Work_File_Name;
            // Replaced with the run's other outputs at its end (each cycle's version
            // takes the place of the one before).
            if (const rt::IoResult r = rt::open_write(unit, name, rt::Replace::at_close); !r.ok())
                Stop_Warning(odx::ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
        }
        if (rt::is_open(unit)) Write_Viewer_File(k, base, unit, link);
        // Counts the atoms of the phases before the next one, whether or not this phase was
        // written: with 4 and 6 atoms in phases 1 and 2, phase 3 gets base 10.
        base += ph.Nat;
    }
    // Closing waits until all phases are done, because a later phase may still write to an earlier
    // one's unit. Linked phases opened no unit of their own, hence the test.
    for (int k = 1; k <= nph; ++k)
        if (rt::is_open(Cycle_Viewer_Unit_Base + k)) rt::close(Cycle_Viewer_Unit_Base + k);
}

void Install_Export_Writers() {
    End_Of_Run_Writers.cif_report = [](const std::string& file, int nph, int pattern) {
        Write_CIF_Report(file, nph, pattern);
    };
    End_Of_Run_Writers.cif_powder_section = [](const std::string& file, int pattern) {
        Write_CIF_Powder_Section(file, pattern);
    };
    End_Of_Run_Writers.viewer_file = [](int phase, int base, int unit, int mode) {
        Write_Viewer_File(phase, base, unit, mode);
    };
    End_Of_Run_Writers.magnetic_cif_p1 = [](int phase, int atoms_before) { Write_Magnetic_CIF_P1(phase, atoms_before); };
    // The last argument is fixed at 1 here; callers through the table choose only file and phase.
    End_Of_Run_Writers.magnetic_cif = [](const std::string& file, int phase) { Write_Engine_Magnetic_CIF(file, phase, 1); };
    End_Of_Run_Writers.atm_file = [](int phase, int offset) { Write_Atm_File(phase, offset); };
    End_Of_Run_Writers.bond_valence = [](int phase) { Run_Bond_Valence(phase); };
    End_Of_Run_Writers.viewer_domain_files = [](int phase) { Write_Viewer_Domain_Files(phase); };
    End_Of_Run_Writers.mode_structures = [](int phase, int nat) { Write_Mode_Structures(phase, nat); };
    End_Of_Run_Writers.vesta_file = [](int phase, int m) { Write_VESTA_File(phase, m); };
    End_Of_Run_Writers.sch_file = [](int phase) { Write_Sch_File(phase); };
    End_Of_Run_Writers.shelx_ins = [](int pattern) { Write_SHELX_Ins(pattern); };
    End_Of_Run_Writers.superflip_input = [](int pattern) { Write_Superflip_Input(pattern); };
    End_Of_Run_Writers.edma_input = [](int pattern) { Write_EDMA_Input(pattern); };
    End_Of_Run_Writers.density_map_template = [](int pattern) { Write_Density_Map_Template(pattern); };
}

}  // namespace korvane
