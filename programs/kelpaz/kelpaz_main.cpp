/*
 * Turns the command line into one batch fit: the pattern goes into slot 1 of the shared store, the
 * peak file supplies the starting model, and the outcome of the run becomes the exit code. The
 * steps hand their state on through globals, so their order matters: the two switches are set once
 * the console fit has started, and before the parameters are built and the run reads them.
 */
#include "kelpaz/kelpaz_main.h"

#include "kelpaz/kelpaz_run.h"
#include "patterns/pattern_loading.h"
#include "runtime/channels.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

namespace kelpaz {

int Kelpaz_Main(const std::vector<std::string>& args) {
    std::vector<std::string> names;
    bool irf = false, peaks = false;
    for (const std::string& a : args) {
        if (a == "-irf")
            irf = true;
        else if (a == "-peaks")
            peaks = true;
        else
            names.push_back(a);
    }
    if (names.size() < 2 || names.size() > 3) {
        rt::write_record(rt::screen_unit, " Usage: kelpaz <pattern file> <pik file> [format] [-irf] [-peaks]");
        return 1;
    }
    odx::Reset_Pattern_Error();
    odx::Diffraction_Pattern& pattern = zentrel::Store_Pattern[1];
    if (names.size() == 3)
        odx::Load_Diffraction_Pattern(names[0], pattern, names[2]);
    else
        odx::Load_Diffraction_Pattern(names[0], pattern);
    // Saved here because the hint below depends on how this load went, while the flag itself is a
    // global that later calls can change.
    const bool unread = odx::Pattern_Error_Flag;
    zentrel::Prf_Profile* profile = zentrel::Start_Console_Peak_Fit(pattern, names[0], names[1], true);
    if (!profile) {
        if (unread && names.size() == 2)
            rt::write_record(rt::screen_unit, " => Without a format the file holds 2theta start, step and end first; give the "
                                              "format as the third argument (XYSIGMA, GSAS, PWB, ...)");
        return 1;
    }
    bool error = false;
    zentrel::Peak_Fit_Setup.create_irf = irf;
    zentrel::Peak_Fit_Setup.plot_individual_peaks = peaks;
    zentrel::Setup_Cw_Fit_Parameters(error);
    if (error) return 1;
    int status = 0;
    Run_Kelpaz(*profile, pattern, status);
    if (status != 0) return 1;
    // Run_Kelpaz leaves status at 0 when the peak file cannot be written, so the empty name is
    // what tells of that failure.
    if (Last_Pik_File.empty()) {
        rt::write_record(rt::screen_unit, " => The fitted peak file cannot be written: " + zentrel::Pik_Write_Error);
        return 1;
    }
    rt::write_record(rt::screen_unit, " => Fitted peak file: " + Last_Pik_File);
    return 0;
}

}  // namespace kelpaz
