/*
 * Connects the editor's model to the engine's global state. One group of functions hands over the
 * run-log lines and the stop request that the engine routines leave behind, a second gives 1-based
 * access to per-pattern engine records, and a third allocates and resets the run arrays. The reset
 * carries chosen settings across the engine's own reset, so clearing the names and pattern list is
 * a separate step. Two initialisers at namespace scope hook the reset and the column count into
 * the engine before main runs.
 */
#include "pardit/model/pcr_data_model.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "control_file/read_control_file.h"
#include "control_file/pcr_lines.h"
#include "control_file/reset_run_arrays.h"
#include "files/run_files.h"
#include "state/dimensions.h"
#include "state/pattern_columns.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"

namespace pardit {

// A path that is no regular file, or whose size or time cannot be read, gives the default record;
// the error-code overloads keep those failures from throwing.
File_Stamp_Record Stamp_Of(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code e;
    File_Stamp_Record s;
    if (!fs::is_regular_file(path, e)) return s;
    const auto size = fs::file_size(path, e);
    if (e) return s;
    const auto t = fs::last_write_time(path, e);
    if (e) return s;
    s.Size = static_cast<std::int64_t>(size);
    // The epoch of the file clock depends on the library, so this number serves for comparing
    // stamps, not as a calendar time.
    s.Mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return s;
}

// Strips the blanks at both ends and one leading arrow: " => No file " becomes "No file", and a
// line of blanks or of the arrow alone becomes empty.
std::string Engine_Line_Text(std::string_view line) {
    std::size_t k = line.find_first_not_of(' ');
    if (k != std::string_view::npos && line.substr(k, 2) == "=>") k = line.find_first_not_of(' ', k + 2);
    if (k == std::string_view::npos) return {};
    std::string_view t = line.substr(k);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);  // back() of an empty text is undefined
    return std::string(t);
}

// Reading also empties: the flag is cleared and the swap leaves the shared list empty, so a second
// call in a row returns no lines and no stop.
std::vector<std::string> Take_Engine_Messages(bool& stop_requested) {
    stop_requested = Engine_Stop_Requested;
    Engine_Stop_Requested = false;
    std::vector<std::string> lines;
    lines.swap(Engine_Message_Lines);
    return lines;
}

bool Dimension_File_Accepted(std::vector<std::string>& refusal) {
    using namespace korvane;
    const int kept[] = {MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL};
    bool stop = false;
    // Drops what earlier commands left, so that a stop seen below can only come from this read.
    Take_Engine_Messages(stop);
    Read_Dimension_File();
    // The four limits go back on acceptance and refusal alike, so the check does not change the
    // limits in force.
    MaxPOINT = kept[0], MaxREFLX = kept[1], MaxPARAM = kept[2], MaxOVERL = kept[3];
    std::vector<std::string> lines = Take_Engine_Messages(stop);
    if (!stop) return true;
    refusal = std::move(lines);
    return false;
}

int Print_Unit() { return korvane::Pcr_Cursor.Echo_Unit; }
// p counts from 1 and is not checked; 0 would wrap to a huge index. The reference is to the
// engine's own record, so writing through it changes the model.
korvane::Weighting_Record& Wght_Record(int p) { return korvane::WGHT[static_cast<std::size_t>(p - 1)]; }
std::array<float, 6>& Wght_Par(int p) { return Wght_Record(p).Coefficient; }
bool& Wght_Refine(int p) { return Wght_Record(p).Refine; }
bool& Pcr_Error_Flag() { return korvane::Engine_Error_Flag; }
std::string& Pcr_Error_Text() { return korvane::Engine_Error_Text; }

namespace {
korvane::Resolution_Record& resolution_record(int i) { return korvane::Resolution_Records[static_cast<std::size_t>(i - 1)]; }
}  // namespace

bool& Irf_Gave_Wave(int i) { return resolution_record(i).Res_Wave_Given; }
bool& Irf_Gave_Rpolarz(int i) { return resolution_record(i).Res_Rpolarz_Given; }
float& Irf_Zero(int i) { return resolution_record(i).Zero_i; }
float& Irf_Dtt1(int i) { return resolution_record(i).Dtt1_i; }
float& Irf_Dtt2(int i) { return resolution_record(i).Dtt2_i; }
float& Irf_2Theta(int i) { return resolution_record(i).TwoThetaBank; }
float& Irf_Dtt1t(int i) { return resolution_record(i).Dtt1t_i; }
float& Irf_Dtt2t(int i) { return resolution_record(i).Dtt2t_i; }

void Clear_Control_File_Names() {
    using namespace korvane;
    Run_Flags.Title.clear();
    Run_Flags.NPATT = 1;
    Run_Flags.No_NPATT_Line = true;
    for (auto& p : Pattern_Records) {
        p.Flag = 1;
        p.Resolution_File_Name.clear();
        p.Spr_File_Name.clear();
    }
    Pattern_Records[0].W_PAT = 1.0f;
    for (auto& c : CODFIL) c.clear();
    for (auto& e : Data_Extension) e.clear();
}

// The control-file reader resets the model the same way after re-dimensioning.
[[maybe_unused]] const bool model_reset_set = (korvane::Editor_Model_Reset = Init_Pcr_Data, true);
// The reflection code table has one column per pattern the editor can hold.
[[maybe_unused]] const bool code_columns_set = (korvane::Code_ph_Columns = Max_Editor_Patterns, true);

// Later calls return at once. The pattern limit is set before the dimension file is read and the
// arrays are allocated.
void Allocate_Refinement_Arrays_Once() {
    if (Refinement_Arrays_Allocated()) return;
    korvane::Pattern_Limit = Max_Editor_Patterns;
    korvane::Read_Dimension_File();
    korvane::Allocate_Refinement_Arrays();
}

void Init_Pcr_Data() {
    using namespace korvane;
    Editor_Reading_Rules = true;
    Pattern_Limit = Max_Editor_Patterns;
    Run_Flags.Current_Global_Chi2 = 0.0f;
    // Kept through the reset: the pattern list, the old-layout switch, the file names and
    // the title (set by the reader or the shell), Opt and the simulated-annealing settings
    // (read again whenever their lines are there).
    const Run_Flags_Record flags = Run_Flags;
    struct Pattern_Kept {
        int flag;
        float w_pat;
        std::string irf, spr;
    };
    // Copies, not references, because the reset works on the same global records.
    std::vector<Pattern_Kept> patterns(Pattern_Records.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const Pattern_Record& p = Pattern_Records[i];
        patterns[i] = {p.Flag, p.W_PAT, p.Resolution_File_Name, p.Spr_File_Name};
    }
    // The zero of the second time-of-flight term of a resolution file is kept as well.
    std::vector<float> zerot(static_cast<std::size_t>(Max_Editor_Patterns));
    for (std::size_t i = 0; i < zerot.size(); ++i) zerot[i] = Resolution_Records[i].Zerot_i;
    Reset_Run_Arrays();
    for (std::size_t i = 0; i < zerot.size(); ++i) Resolution_Records[i].Zerot_i = zerot[i];
    Run_Flags.Opt_Switch = flags.Opt_Switch;
    Run_Flags.NAlgor = flags.NAlgor;
    Run_Flags.T_ini = flags.T_ini;
    Run_Flags.Anneal = flags.Anneal;
    Run_Flags.Accept = flags.Accept;
    Run_Flags.Negative_Accept = flags.Negative_Accept;
    Run_Flags.NumTemps = flags.NumTemps;
    Run_Flags.NumThCyc = flags.NumThCyc;
    Run_Flags.InitConf = flags.InitConf;
    Run_Flags.Seed_Random = flags.Seed_Random;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        Pattern_Record& p = Pattern_Records[i];
        p.Flag = patterns[i].flag;
        p.W_PAT = patterns[i].w_pat;
        // The move empties only the local copy, which is not read again.
        p.Resolution_File_Name = std::move(patterns[i].irf);
        p.Spr_File_Name = std::move(patterns[i].spr);
        // No background kind yet: no sign either.
        p.Background_Sign = 0;
    }
    // Phase 1 contributes to pattern 1 with the pattern's starting job.
    Phase_Records[0].Pattern[0].Jtyp = Pattern_Records[0].Job;
    Run_Flags.Pcr = 1;
    korvane::Codes_Decoded = false;
    Editor.Data_File_Known = false;
    // With no number in use, the next one given is 1: a ticked code of 1.0 then becomes 10 * 1 +
    // 1.0 = 11.0.
    Maximum_Lcode = 0;
}

}  // namespace pardit
