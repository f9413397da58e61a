#include "ardvell/converter/ardvell_run.h"

#include <algorithm>
#include <array>

#include "ardvell/converter/phase_loading.h"
#include "ardvell/finish_prompt.h"
#include "control_file/pcr_lines.h"
#include "control_file/write_control_file.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace ardvell {

namespace ftext = odx::ftext;
using namespace korvane;

namespace {

constexpr int List_Unit = 2;

void say(const std::string& line) { rt::write_record(rt::screen_unit, line); }

[[noreturn]] void usage() {
    say(" => The program should be invoked with the name of a CIF file or a buffer file!");
    Finish_Prompt(1);
}

// The model's starting values for a new one-pattern file of n phases.
void starting_values(int n, int irf) {
    Run_Flags.NPATT = 1;
    pardit::Single_Pattern_Layout() = true;
    Run_Flags.Nph = n;
    for (Pattern_Record& p : Pattern_Records) {
        p.Job = 0;
        p.Npr = 7;
        p.Nba = 5;  // -5: Chebyshev polynomial, up to 24 coefficients
        p.Background_Sign = -1;
        p.Nex = 2;
        p.Nsc = p.Nsc_Abs = 0;
        p.Nor = 1;
        p.Iwg = 0;
        p.Res = irf;
        p.Ls1 = p.Ls2 = p.Ls3 = 0;
        p.Prf = 3;
        p.Ins = 10;
        p.Hkl = p.Fou = p.Ana = 0;
    }
    Run_Flags.Dum = 0;
    Run_Flags.Opt_Switch = false;
    pardit::Automatic_Codes_Flag() = true;
    Run_Flags.Pcr = 1;
    Run_Flags.NLI = Run_Flags.Rpa = Run_Flags.Sym = Run_Flags.Sho = 0;
    Pattern_Record& q = Pattern_Records[0];
    q.Thmin = 4.0f;
    q.Step = 0.02f;
    q.Thmax = 120.0f;
    q.Wdt = 15.0f;
    q.AsyLim = 180.0f;
    q.Cthm = q.muR = q.Second_muR = q.Rpolarz = 0.0f;
    q.Global_Parameters[static_cast<std::size_t>(Global_First_Background - 1)] = 100.0f;
    for (Phase_Record& r : Phase_Records) {
        r.Jbt = 0;
        r.Nat = 0;
        for (Phase_Pattern_Record& pp : r.Pattern) pp.Irf = 0;
        r.Pattern[0].Npr = 7;
        r.Pattern[0].Contribution = 1;
    }
}

// Scale, preferred orientation and, without a resolution file, the built-in widths.
void profile_values(int irf) {
    for (auto& phase : Phase_Pattern_Parameters) {
        auto& v = phase[0].Value;
        v[0] = 0.001f;   // Scale
        v[11] = 1.0f;    // Pref1
        const bool own = irf == 0;
        v[2] = own ? 0.004133f : 0.0f;    // U
        v[3] = own ? -0.007618f : 0.0f;   // V
        v[4] = own ? 0.006255f : 0.0f;    // W
        v[14] = own ? 0.018961f : 0.0f;   // X
    }
}

}  // namespace

int Run_Ardvell(const std::vector<std::string>& arguments) {
    if (arguments.empty()) usage();
    std::array<std::string, 17> entry{};
    // File names are taken whole: a long path cut short would name another file.
    entry[0] = std::string(ftext::trim_right(arguments[0]));
    int n = 0;
    std::size_t at = std::string::npos;
    if ((at = entry[0].find(".buf")) != std::string::npos) {
        if (const rt::IoResult r = rt::open_read(List_Unit, entry[0]); !r.ok()) rt::stop_program(1, r.message);
        for (int k = 1;; ++k) {
            std::string line;
            if (!rt::read_record(List_Unit, line).ok()) {
                n = k - 1;
                break;
            }
            entry[static_cast<std::size_t>(k)] = std::string(ftext::trim_right(line));
            say(rt::format("(a,i3,a,a)", " => Phase #", k, "  file: ", entry[static_cast<std::size_t>(k)]));
            if (k == 16) {
                n = 16;
                break;
            }
        }
        say(rt::format("(a,i3)", " => TOTAL number of phases: ", n));
        rt::close(List_Unit);
    } else if ((at = entry[0].find(".cif")) != std::string::npos) {
        entry[1] = entry[0];
        entry[0] = entry[0].substr(0, at);
        n = 1;
    } else {
        usage();
    }
    const std::string title_source = entry[0];
    std::string irf_name;
    int irf = 0;
    if (arguments.size() >= 2) {
        if (arguments.size() >= 3) irf_name = ftext::fit(arguments[2], 512);
        if (!rt::read_list_from(arguments[1], irf).ok()) {
            say(" => Bad number for the IRF file !");
            Finish_Prompt(1);
        }
    }

    pardit::Clear_Control_File_Names();
    pardit::Init_Pcr_Data();
    Run_Flags.Title = std::string(ftext::trim_right(ftext::fit("COMM  Phases extracted from file: " + title_source, 150)));
    const std::string code = entry[0].substr(0, at);
    CODFIL[0] = code + ".pcr";
    pardit::Set_Data_File(code + ".dat");
    Pattern_Records[0].Resolution_File_Name = std::string(ftext::trim_right(irf_name));
    // The control file is opened on its channel now; the writer rewrites it. Its versions are
    // held and replace the old file at the end, when every write succeeded: a write that fails
    // keeps the file of an earlier run.
    rt::hold_replacements();
    if (const rt::IoResult r = rt::open_write(Pcr_Unit, CODFIL[0], rt::Replace::at_close); !r.ok())
        rt::stop_program(1, r.message);
    starting_values(n, irf);

    // A phase that cannot be loaded keeps its slot at the starting values: the file is
    // written with the others, and the run ends with status 1.
    int unread = 0;
    for (int k = 1; k <= n; ++k) {
        Load_Phase_From_File(k, entry[static_cast<std::size_t>(k)], "N");
        if (Converter_Error_State.Flag) {
            say(" => ERROR: " + std::string(ftext::trim_right(ftext::fit(Converter_Error_State.Message, 180))));
            ++unread;
        }
    }
    profile_values(irf);
    Run_Flags.Current_Global_Chi2 = 99999.0f;

    Write_Control_File();
    if (Control_File_Error_State.Flag) rt::stop_program(1, Control_File_Error_State.Text);
    if (const rt::IoResult r = rt::close(Pcr_Unit); !r.ok()) rt::stop_program(1, r.message);
    if (const rt::IoResult r = rt::commit_replacements(); !r.ok()) rt::stop_program(1, r.message);
    return unread > 0 ? 1 : 0;
}

}  // namespace ardvell
