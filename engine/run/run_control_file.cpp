#include "run/run_control_file.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "control_file/read_control_file.h"
#include "cycles/cycle_state.h"
#include "run/cycle_calculations.h"
#include "run/export_files.h"
#include "run/fresh_run_state.h"
#include "profiles/peak_shapes.h"
#include "report/end_of_run.h"
#include "report/reliability_factors.h"
#include "report/side_files.h"
#include "run/rigid_body_runs.h"
#include "run/run_setup.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "state/run_warnings.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/species_table.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int listing_unit = 7;
constexpr int summary_unit = 8;

void to_listings(std::string_view line) {
    rt::write_record(listing_unit, line);
    rt::write_record(summary_unit, line);
}

void stop_on_file_error() {
    if (Engine_Error_Flag) Stop_Warning(Engine_Error_Text, 1);
}

void banner() {
    const std::string stars = "        **********************************************************";
    for (const std::string& line : {
             std::string(), std::string(), stars,
             ftext::cat({"        ** PROGRAM ", Program_Name, " ", Program_Version, " **"}), stars,
             std::string("                       M U L T I -- P A T T E R N                 "),
             std::string("            Rietveld, Profile Matching & Integrated Intensity     "),
             std::string("                 Refinement of X-ray and/or Neutron Data"), std::string(), std::string()})
        to_listings(line);
}

// " => START Date:dd/mm/yyyy  Time => hh:mm:ss.sss" and its END twin.
std::string date_line(std::string_view head) {
    return ftext::cat({head, Stamp_Date(Date_Time_Values), "  Time => ", Stamp_Time(Date_Time_Values)});
}

// The reader's or the set-up's failure: its message lines, then the stop.
void stop_with_messages(std::string_view head) {
    Write_Message(head);
    const auto& m = odx::FindFMT_Message_Lines;
    for (int i = 0; i < m.nlines && i < static_cast<int>(m.line.size()); ++i) Write_Message(m.line[i]);
    Stop_Warning(" Program interrupted", 1);
}

}  // namespace

void Run_Control_File(int mode, std::optional<int> option) {
    Report_CPU_Time(1);
    // Nothing of an earlier run in this process reaches this one: the run starts from the
    // state of a fresh process (the species of the patterns and the shapes of the
    // scattering objects too).
    Reset_To_Fresh_Run_State();
    Reset_Species_Tables();
    Clear_Refused_Pearson_M();
    Object_Cache_Cycle = -1;
    Object_Cache_Valid.fill(false);
    Pattern_Reliabilities.clear();
    TOF_Table = TOF_Table_State{};
    YC_Holds_Background = false;
    Cycle_Reached = 0;
    // The run's outputs replace those of the last finished run together, at its end; a
    // file or write that failed in an earlier run of this process is not this run's.
    Engine_Error_Flag = false;
    Engine_Error_Text.clear();
    rt::forget_write_errors();
    rt::hold_replacements();
    Open_Run_File(mode == 1 ? -1 : 1, 1, 0);
    stop_on_file_error();
    Open_Run_File(2, 1, 0);
    stop_on_file_error();

    banner();
    std::string date, time;
    Date_Time_Text(date, time);
    to_listings(ftext::cat({Run_Date_Time, std::string(Run_Date_Time_Length - std::min(Run_Date_Time.size(),
                                                                                         Run_Date_Time_Length),
                                                           ' ')}));
    to_listings("");
    Write_Message(" ");
    Write_Message(date_line(" => START Date:"));
    to_listings(ftext::cat({" => PCR file code: ", ftext::trim_right(CODFIL[0])}));
    Write_Message(" => Reading control file *.PCR ...");

    Install_Rigid_Body_Kernels();  // rigid bodies: fresh group tables (rigid_body_runs.h)
    Read_Control_File(option);
    stop_on_file_error();
    if (odx::FindFMT_Status != 0) stop_with_messages(" Error reading the PCR file:");
    if (Run_Flags.NPATT >= 2) Open_Run_File(1000, 0, 0);

    Run_Setup_Report();
    stop_on_file_error();
    if (odx::FindFMT_Status > 0)
        stop_with_messages(" Error during treating the content of the PCR file:");

    int ierr_cycle = 0;
    if (std::abs(Run_Flags.Cry) == 2 || std::abs(Run_Flags.Cry) == 3) {
        if (!Run_Global_Search())  // rigid bodies: simulated annealing (rigid_body_runs.h)
            Write_Message(" => Global optimisation searches are not available in this run");
    } else {
        Prepare_Cycle_Calculations();
        CHI2_INITIAL = Run_Flags.Current_Global_Chi2;
        int nrefpar = Run_Flags.Refined_Parameter_Count;
        Refinement_Cycles(ierr_cycle, nrefpar, Engine_Cycle_Calculations());
    }
    // A singular matrix or a divergence (the cycles have said so) skips the report: the
    // control file and the pattern files stay as they were, the listings of this run,
    // which hold the reason, are completed and kept.
    if (ierr_cycle == 0) {
        // The file keeps the Chi2 of its own values for the rewrite test of the next run.
        if (Run_Flags.Refined_Parameter_Count > 0 || GLOBAL_CHI_2 > 0.0f) Run_Flags.Current_Global_Chi2 = GLOBAL_CHI_2;
        int n_dim = NPHT;
        Install_Export_Writers();  // structure export writers (engine/export)
        End_Of_Run_Report(n_dim);
    }

    if (Extinction_Warning.Set) Write_Message(ftext::fit(Extinction_Warning.Line, 120));

    Report_CPU_Time(2);
    Date_Time_Text(date, time);
    to_listings("");
    to_listings(ftext::cat({" => Run finished at: ", Run_Date_Time}));
    rt::close(listing_unit);
    rt::close(summary_unit);
    // Every output of the run written whole, or none replaced.
    if (!rt::first_write_error().empty()) Stop_Warning(" => " + rt::first_write_error(), 1);
    const std::string code(ftext::trim_right(CODFIL[0]));
    if (const rt::IoResult committed = rt::commit_replacements({code + ".pcr", code + ".new"}); !committed.ok())
        Stop_Warning(" => " + committed.message, 1);
    Write_Message(" ");
    Write_Message(date_line(" => END   Date:"));
    // Returning here would let korvcon end with status 0 after a singular matrix or a
    // divergence: scripts would take the unrefined control file for a refined one, and a
    // sequential series would store the earlier file's pattern files under this one's name.
    // So korvcon ends with status 1 here; korvwin returns to its menu.
    if (ierr_cycle != 0) Abnormal_Refinement_End();
}

}  // namespace korvane
