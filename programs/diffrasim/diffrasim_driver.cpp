// Console run of the powder-pattern calculator.
#include "diffrasim/diffrasim_driver.h"

#include "diffrasim/diffrasim_job.h"
#include "diffrasim/diffrasim_pattern.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "text/fixed_text.h"

namespace diffrasim {

namespace ft = odx::ftext;

// Returns 0 on success and 1 on failure; args holds the arguments without the program name. The
// steps share the global Job and report failure through Job.Job_Status, which is checked after
// each one.
int Diffrasim_Main(const std::vector<std::string>& args) {
    Set_Default_Job();
    Job.Job_Status = 0;
    if (!args.empty() && args[0] == "-template") {
        Write_Job_Template();
        if (Job.Job_Status != 0 || ft::is_blank(Job.Job_File)) return 1;
        rt::write_record(rt::screen_unit, " => Template written in file: " + ft::trimmed(Job.Job_File));
        return 0;
    }
    std::string name = args.empty() ? std::string() : ft::adjustl(args[0]);
    // A blank first argument prompts for a name, just as a missing one does.
    if (ft::is_blank(name)) {
        rt::write_partial(rt::screen_unit, " => Name of the job file (*.cfl or *.cif): ");
        if (!rt::read_record(rt::keyboard_unit, name).ok()) name.clear();
        name = ft::adjustl(name);
    }
    if (name.empty()) return 1;
    Job.Job_File = name;
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // The extension is cut only if the last dot follows the last slash: data/a.cfl gives data/a,
    // while runs.v2/job stays whole because its dot belongs to the folder.
    Job.Base_Name = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
    Read_Job_File();
    if (Job.Job_Status != 0) return 1;
    if (Job.Atoms.N_Atoms == 0) {
        // A pattern without atoms is the background alone: the job file lacks its atoms.
        odx::Show_Error("No atom in the job file " + ft::trimmed(Job.Job_File));
        return 1;
    }
    // Done after the job file is read, so a pattern name already set is kept; otherwise data/a
    // gives data/a_diffrasim.dat.
    if (ft::is_blank(Job.Pattern_File)) Job.Pattern_File = ft::trimmed(Job.Base_Name) + "_diffrasim.dat";
    Calculate_Pattern();
    if (Job.Job_Status != 0) return 1;
    rt::write_record(rt::screen_unit, " => Calculated pattern in file: " + ft::trimmed(Job.Pattern_File));
    rt::write_record(rt::screen_unit, " => Listing in file: " + ft::trimmed(Job.Base_Name) + ".powder");
    return 0;
}

}  // namespace diffrasim
