/*
 * Runs one console fit from the command line to an exit code: it loads the pattern into the shared
 * pattern store, prepares the profile and parameter vector, runs the fit and reports the file
 * written. Each stage relies on the one before it, so a failure ends the run with 1.
 */
#include "tolvane/tolvane_main.h"

#include <array>

#include "patterns/pattern_loading.h"
#include "runtime/channels.h"
#include "tolvane/tolvane_run.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

namespace tolvane {

int Tolvane_Main(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        rt::write_record(rt::screen_unit, " Usage: tolvane <pattern file> <pik file> [format]");
        return 1;
    }
    odx::Reset_Pattern_Error();
    odx::Diffraction_Pattern& pattern = zentrel::Store_Pattern[1];
    if (args.size() == 3 && args[2] == "ISIS") {
        std::array<odx::Diffraction_Pattern, 1> banks;
        int n = 1;
        odx::Load_Multiple_Patterns(args[0], banks, n, "ISIS");
        // If no bank was loaded, the stored pattern is left as it was.
        if (n >= 1) pattern = banks[0];
    } else if (args.size() == 3) {
        odx::Load_Diffraction_Pattern(args[0], pattern, args[2]);
    } else {
        odx::Load_Diffraction_Pattern(args[0], pattern);
    }
    // Read straight after loading, so that the hint below depends on this load and not on later
    // calls.
    const bool unread = odx::Pattern_Error_Flag;
    zentrel::Prf_Profile* profile = zentrel::Start_Console_Peak_Fit(pattern, args[0], args[1], false);
    if (!profile) {
        if (unread && args.size() == 2)
            rt::write_record(rt::screen_unit, " => Without a format the file holds its start, step and end first; give the "
                                              "format as the third argument (GSASTOF, ISIS, XYSIGMA, ...)");
        return 1;
    }
    int status = 0;
    zentrel::Setup_Tof_Fit_Parameters(status);
    if (status != 0) return 1;
    Run_Tolvane(*profile, pattern, status);
    if (status != 0) return 1;
    // Run_Tolvane returns status 0 even when the peak file could not be written; an empty name is
    // the only sign of that.
    if (Last_Pik_File.empty()) {
        rt::write_record(rt::screen_unit, " => The fitted peak file cannot be written: " + zentrel::Pik_Write_Error);
        return 1;
    }
    rt::write_record(rt::screen_unit, " => Fitted peak file: " + Last_Pik_File);
    return 0;
}

}  // namespace tolvane
