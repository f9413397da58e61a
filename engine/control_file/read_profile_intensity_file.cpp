// The profile intensity file (.spr) that a simulated-annealing search fits against.
#include <algorithm>
#include <string>

#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/profile_intensity_data.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

void Read_Profile_Intensity_File(int pattern) {
    namespace ftext = odx::ftext;
    const std::string given = ftext::adjustl(Pattern_Records[static_cast<std::size_t>(pattern - 1)].Spr_File_Name);
    const std::string name = given.rfind('.') == std::string::npos ? given + ".spr" : given;
    // The message names the file as given with ".spr", whatever its extension.
    const std::string named = ftext::cat({" Error reading the profile intensity file:", " ", ftext::trim_right(given), ".spr"});
    const int lun = odx::Find_Free_Unit();
    if (lun < 1 || !rt::open_read(lun, name).ok()) {
        Set_Pcr_Error({named});
        return;
    }

    Profile_Intensity_Record& d = Profile_Intensity_Data;
    d = Profile_Intensity_Record{};
    std::string line;
    rt::read_record(lun, line);  // "! Npoi  Neff x-unit"
    line.clear();
    rt::read_record(lun, line);
    int npoi = 0, neff = 0;
    rt::read_list_from(line.substr(0, std::min<std::size_t>(line.size(), 80)), npoi, neff);
    if (Run_Flags.Num_Ref == 0) Run_Flags.Num_Ref = neff;
    d.Neff = neff;
    d.Point_Count = npoi;
    d.Points.assign(static_cast<std::size_t>(std::max(npoi, 0)), Profile_Point{});
    rt::read_record(lun, line);  // column headers
    rt::read_record(lun, line);

    float sum_yobs = 0.0f;
    int n_dummy = 0, i_dummy = 0, nref1 = 0, nref2 = 0;
    float yobs = 0.0f, sigma2 = 0.0f, ycal = 0.0f, backg = 0.0f, x = 0.0f;
    float sigma2_acc = 0.0f;
    for (int p = 1; p <= npoi; ++p) {
        Profile_Point& pt = d.Points[static_cast<std::size_t>(p - 1)];
        line.clear();
        const bool have_line = rt::read_record(lun, line).ok();
        // A record that cannot be read keeps the values of the point before.
        rt::read_list_from(line, n_dummy, i_dummy, nref1, nref2, yobs, sigma2, ycal, backg, x);
        const int n = nref2 - nref1 + 1;
        sigma2_acc += sigma2;
        pt.yobs = yobs;
        pt.sigma2 = sigma2;
        pt.ycal = ycal;
        pt.backg = backg;
        pt.x = x;
        pt.Contributions.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
        pt.Contribution_Count = n;
        pt.First_Reversed_Index = std::max(0, MaxREFLX - nref2) + 1;
        pt.Second_Reversed_Index = std::max(0, MaxREFLX - nref1) + 1;
        if (nref2 > Run_Flags.Num_Ref) {
            d.Point_Count = p - 1;
            break;
        }
        sum_yobs += yobs;
        // Eight contributions of 12 characters a record, as the file is written: a value
        // that fills its field touches its neighbour.
        if (have_line && n > 0) rt::read(lun, "(24X,8F12.4)", pt.Contributions);
    }
    d.Sum_Yobs = sum_yobs;
    d.Mean_Sigma2 = npoi > 0 ? sigma2_acc / static_cast<float>(npoi) : 0.0f;
    rt::close(lun);
}

}  // namespace korvane
