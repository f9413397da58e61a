// Pattern blocks: the number of refined parameters, zero shift, time-of-flight terms,
// microabsorption, additional background profiles and background coefficients.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "control_file/global_parameter_records.h"
#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "control_file/read_control_file.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/record_access.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

namespace korvane {

namespace {

using odx::FindFMT_Status;

// A directive word and the global parameter whose code it refines or fixes.
struct Code_Word {
    std::string_view word;
    int parameter;
};

constexpr std::array<Code_Word, 5> zero_shift_words = {
    {{"zero", 1}, {"sycos", 2}, {"dtt1", 2}, {"sysin", 3}, {"dtt2", 3}}};
constexpr std::array<Code_Word, 5> time_of_flight_words = {
    {{"Zt", 4}, {"dtt1t", 5}, {"dtt2t", 6}, {"xcross", 7}, {"width", 8}}};
constexpr std::array<Code_Word, 3> microabsorption_words = {{{"P0", 10}, {"Cp", 11}, {"Tau", 12}}};

void apply_words(int i, std::span<const Code_Word> words) {
    for (const Code_Word& w : words)
        if (Vary_Has(i, w.word)) Refine_Code(Global_Code(i, w.parameter));
    for (const Code_Word& w : words)
        if (Fix_Has(i, w.word)) Global_Code(i, w.parameter) = 0.0f;
}

// The bank field holds 2 sin(theta) (up to 2) or the bank's 2theta in degrees.
void set_bank(Pattern_Record& p, float& bank) {
    if (bank <= 2.0f) {
        p.Bank_Angle = 2.0f * odx::Asin_Deg_sp(bank / 2.0f);
    } else {
        p.Bank_Angle = bank;
        bank = 2.0f * odx::Sin_Deg_sp(bank / 2.0f);
    }
}

// The resolution file of the pattern, read before its lines; none when it names none.
const Resolution_Record* resolution_of(int i) {
    const Pattern_Record& p = pattern_of(i);
    if (p.Res == 0 || i < 1 || i > Max_Resolution_Patterns) return nullptr;
    return &Resolution_Records[static_cast<std::size_t>(i - 1)];
}

bool read_time_of_flight_terms(int i) {
    Pattern_Record& p = pattern_of(i);
    const Resolution_Record* r = resolution_of(i);
    p.Total_Dtt1 = Global_Value(i, Global_SyCos) + (r ? r->Dtt1_i : 0.0f);
    p.Total_Dtt2 = Global_Value(i, Global_SySin) + (r ? r->Dtt2_i : 0.0f);
    float& bank = Global_Value(i, Global_Lambda);
    // A file without a TWOTH line leaves the control file's bank: taking its bank of 0 would
    // make 2 sin(theta) 0, and with it the time-of-flight Lorentz factor d^4 sin(theta) and
    // every calculated intensity; the editor would write 0 as the pattern's bank, losing
    // the one the control file held.
    if (r && (p.Res == 1 || p.Res == 5 || p.Res == 6) && r->TwoThetaBank > 0.0f) bank = r->TwoThetaBank;
    set_bank(p, bank);
    Global_Code(i, Global_Lambda) = 0.0f;
    if (p.Uni == 2 && p.Res == 0 && p.Total_Dtt1 <= 1.0e-6f && bank >= 0.001f) {
        Global_Value(i, Global_SyCos) = 12.398419f / bank;
        p.Total_Dtt1 = Global_Value(i, Global_SyCos);
    }
    if (p.Npr == 10) {
        if (!Read_Global_Values_Then_Codes<5>(i, 4, "fffff")) return false;
        apply_words(i, time_of_flight_words);
        p.Total_Dtt1t = Global_Value(i, 5) + (r ? r->Dtt1t_i : 0.0f);
        p.Total_Dtt2t = Global_Value(i, 6) + (r ? r->Dtt2t_i : 0.0f);
    }
    return true;
}

bool read_microabsorption(int i) {
    std::array<float, 6> v{};
    if (!Read_Pcr_Record("ffffff", v)) return false;
    for (int k = 0; k < 3; ++k) {
        Global_Value(i, 10 + k) = v[static_cast<std::size_t>(2 * k)];
        Global_Code(i, 10 + k) = v[static_cast<std::size_t>(2 * k + 1)];
    }
    for (const Code_Word& w : microabsorption_words)
        if (Vary_Has(i, w.word)) Refine_Code(Global_Code(i, w.parameter));
    if (Fix_Has(i, "Microabs"))
        for (int k = 10; k <= 12; ++k) Global_Code(i, k) = 0.0f;
    for (const Code_Word& w : microabsorption_words)
        if (Fix_Has(i, w.word)) Global_Code(i, w.parameter) = 0.0f;
    return true;
}

bool read_additional_backgrounds(int i) {
    Pattern_Record& p = pattern_of(i);
    int n = 0;
    std::array<float, Max_Additional_Backgrounds> scale{}, codes{};
    if (!Read_Pcr_Record("iffffffffff", n, scale)) return false;
    if (n > Max_Additional_Backgrounds) {
        Set_Pcr_Error({rt::format_whole("(a,i3)", " Too many profiles contributing to background of pattern# ", i)});
        return false;
    }
    n = std::max(n, 0);
    p.Additional_Background_Count = n;
    if (!Read_Pcr_Record("ffffffffff", codes)) return false;
    for (int k = 0; k < n; ++k) {
        const int par = Global_First_Additional_Background + k;
        Global_Value(i, par) = scale[static_cast<std::size_t>(k)];
        Global_Code(i, par) = codes[static_cast<std::size_t>(k)];
        if (Vary_Has(i, "add_back")) Refine_Code(Global_Code(i, par));
        if (Fix_Has(i, "add_back")) Global_Code(i, par) = 0.0f;
    }
    std::string rec;
    if (!Read_Pcr_Direct(rec)) return true;  // the end of the file: the next reader reports it
    Echo_Pcr(rec);
    if (rec.find("Codes") != std::string::npos) {
        odx::Add_To_Line_Counter(1);
        std::array<std::string, Max_Additional_Backgrounds> names{};
        if (!Read_Pcr_Record("9999999999", names)) return false;
        for (int k = 0; k < n; ++k) p.Additional_Background_Codes[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k)];
    } else {
        Step_Back_Pcr(true);  // the next reader reads and lists the record again
    }
    return true;
}

// One more group of six coefficients unless a comment line ends the list here.
bool optional_group(int i, int first, bool& ended) {
    std::string rec;
    if (!Read_Pcr_Direct(rec)) {
        ended = true;
        return true;
    }
    if (!rec.empty() && rec[0] == '!') {  // an empty record has no rec[0] to read
        odx::Add_To_Line_Counter(1);
        Echo_Pcr(rec);
        ended = true;
        return true;
    }
    Step_Back_Pcr();
    return Read_Global_Values_Then_Codes<6>(i, first, "ffffff");
}

bool read_background_coefficients(int i) {
    Pattern_Record& p = pattern_of(i);
    const int kind = p.Nba * p.Background_Sign;  // signed background kind
    const int first = Global_First_Background;
    if (kind == -2) return Read_Pcr_Record("f", p.Fourier_Window);
    if (kind == 0 || kind == -1 || kind == -3 || kind == -4 || kind == -5) {
        if (!Read_Global_Values_Then_Codes<6>(i, first, "ffffff")) return false;
        if (kind <= -3) {
            if (!Read_Global_Values_Then_Codes<6>(i, first + 6, "ffffff")) return false;
            bool ended = false;
            if (kind <= -4 && !optional_group(i, first + 12, ended)) return false;
            // The editor looks for the fourth group also when the third was not there.
            if (kind == -5 && (!ended || Editor_Reading_Rules) && !optional_group(i, first + 18, ended)) return false;
        } else if (kind == -1) {
            if (!Read_Global_Values_Then_Codes<6>(i, first + 12, "ffffff")) return false;
            if (!Read_Global_Values_Then_Codes<6>(i, first + 18, "ffffff")) return false;
            for (int k = first + 18; k < first + 24; ++k)
                if (Global_Value(i, k) < 1.0e-5f) Global_Value(i, k) = 1.0f;
        }
        // back_m switches codes 14 .. 13+m, up to the last parameter of the pattern.
        int n = 0;
        constexpr int switchable = Max_Global_Parameters - Global_First_Background + 1;
        if (Vary_Number(i, "back_", n) && n > 0)
            for (int k = 0; k < std::min(n, switchable); ++k) Refine_Code(Global_Code(i, first + k));  // codes past the switchable ones would reach past this block of Global_Code
        if (Fix_Number(i, "back_", n))
            for (int k = 0; k < std::min(n, switchable); ++k) Global_Code(i, first + k) = 0.0f;  // codes past the switchable ones would reach past this block of Global_Code
        return true;
    }
    if (kind == 1) {
        const std::array<float, 4> start = {1.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            Global_Code(i, first + k) = 0.0f;
            Global_Value(i, first + k) = start[static_cast<std::size_t>(k)];
        }
        if (!Read_Global_Values_Then_Codes<4>(i, first, "ffff")) return false;
        if (Global_Value(i, first) < 1.0e-10f) Global_Value(i, first) = 1.0f;
    }
    return true;
}

bool read_pattern_block(int i) {
    Pattern_Record& p = pattern_of(i);
    std::array<float, 8> v{};
    if (!Read_Pcr_Record("ffffffffi", v, p.MORE)) return false;
    const std::array<int, 4> places = {Global_Zero, Global_SyCos, Global_SySin, Global_Lambda};
    for (std::size_t k = 0; k < places.size(); ++k) {
        Global_Value(i, places[k]) = v[2 * k];
        Global_Code(i, places[k]) = v[2 * k + 1];
    }
    apply_words(i, zero_shift_words);
    if ((p.Uni == 1 || p.Uni == 2) && !read_time_of_flight_terms(i)) return false;
    if ((p.MORE == 1 || p.MORE == 3) && !read_microabsorption(i)) return false;
    for (auto& c : p.Additional_Background_Codes) c.clear();
    if ((p.MORE == 2 || p.MORE == 3) && !read_additional_backgrounds(i)) return false;
    return read_background_coefficients(i);
}

}  // namespace

void Read_Pattern_Blocks() {
    if (!Read_Pcr_Record("i", Run_Flags.Refined_Parameter_Count)) return;
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        const int job = std::abs(pattern_of(i).Job);
        if (job > 1 && job != 4) Run_Flags.Refined_Parameter_Count = 0;
    }
    if (Run_Flags.Cry == 0) {
        for (int i = 1; i <= Run_Flags.NPATT; ++i) {
            if (pattern_of(i).Integrated_Intensities) continue;
            if (!read_pattern_block(i)) return;
        }
    } else if (Run_Flags.Cry == 4) {
        Run_Flags.Refined_Parameter_Count = 0;
        Run_Flags.Nre = 0;
    }
}

}  // namespace korvane
