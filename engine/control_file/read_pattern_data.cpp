// Per-pattern data sections: instrument lines, refinement control and range, background
// points, excluded regions and additional scattering factors.
#include <algorithm>
#include <array>
#include <cmath>

#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "control_file/read_control_file.h"
#include "state/pattern_records.h"
#include "state/record_access.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"

namespace korvane {

namespace {

using odx::FindFMT_Status;

// Fills the pattern records with what the control file gives per pattern: instrument settings,
// refinement control and range, background points with excluded regions, and scattering factors.
// The sections are read in that order because the lines are consumed as they come, and because the
// background step uses the Thmin and Thmax set by the range step. Values that can be refined go to
// the global values and codes, where the vary and fix words then act. The first failure ends the
// reading and is left in FindFMT_Status.
bool read_time_of_flight_instrument(int i) {
    Pattern_Record& p = pattern_of(i);
    if (!Read_Pcr_Record("ffi", p.Bkpos, p.Wdt, p.Iabscor)) return false;
    Read_Vary_Line(i);
    // No wavelengths are read for these patterns, so all four fields get 1 in place of values from
    // an earlier use.
    p.Lambda1 = p.Lambda2 = p.Lambda1_Weight = p.Ratio = 1.0f;
    if (p.Uni == 1) {
        if (std::abs(p.Job) == 3 || p.Prf == 1) p.Prf = 3;
        if (p.Npr != 7 && p.Npr != 9 && p.Npr != 10 && p.Npr != 13) p.Npr = 9;
    }
    return true;
}

// The resolution file is read before these lines: the wavelengths, Cthm and Rpolarz
// that it gave stay (in the editor Cthm is the control file's).
bool resolution_file_read_first(int i) {
    // The upper bound keeps the index inside Resolution_Records; patterns beyond it keep the
    // control file's values.
    return pattern_of(i).Res != 0 && i <= Max_Resolution_Patterns;
}

bool read_constant_wavelength_instrument(int i) {
    Pattern_Record& p = pattern_of(i);
    // Saved before the record is read, because reading overwrites the values that the resolution
    // file gave and that may have to be put back below.
    const std::array<float, 5> before = {p.Lambda1, p.Lambda2, p.Ratio, p.Rpolarz, p.Cthm};
    if (!Read_Pcr_Record("ffffffffff", p.Lambda1, p.Lambda2, p.Ratio, p.Bkpos, p.Wdt, p.Cthm, p.muR, p.AsyLim,
                         p.Rpolarz, p.Second_muR))
        return false;
    if (resolution_file_read_first(i)) {
        const Resolution_Record& r = Resolution_Records[static_cast<std::size_t>(i - 1)];
        if (r.Res_Wave_Given) p.Lambda1 = before[0], p.Lambda2 = before[1], p.Ratio = before[2];
        if (r.Res_Rpolarz_Given) p.Rpolarz = before[3];
        if (r.Res_Cthm_Given && !Editor_Reading_Rules) p.Cthm = before[4];
    }

    // The sign of muR is a switch: -0.5 gives Iabscor 4 and muR 0.5. A value from 0 to 0.0001
    // leaves Iabscor as it was.
    if (p.muR < 0.0f) {
        p.Iabscor = 4;
        p.muR = -p.muR;
    } else if (p.muR > 1.0e-4f) {
        p.Iabscor = p.Ilo == 2 ? 1 : 2;
    }
    // The sign is kept apart in Ratio_Sign, so the tests and the global value below work with a
    // ratio that is not negative.
    if (p.Ratio < 0.0f) {
        p.Ratio_Sign = 1;
        p.Ratio = -p.Ratio;
    } else {
        p.Ratio_Sign = 0;
    }
    p.Lambda1_Weight = 1.0f;
    // Must follow the sign change of muR, or the second value would inherit a negative one. It is
    // filled in only for a ratio strictly between 0 and 1.
    if (p.Ratio > 0.0f && p.Ratio < 1.0f && p.Second_muR < 1.0e-9f) p.Second_muR = p.muR;
    if (p.Wdt < 3.0f) p.Wdt = 3.0f;

    Read_Vary_Line(i);
    // The word overrides any earlier code with 1 and starts the parameter from the ratio without
    // its sign.
    if (Vary_Has(i, "ratio")) {
        Global_Value(i, Global_Ratio) = p.Ratio;
        Global_Code(i, Global_Ratio) = 1.0f;
    }
    return true;
}

bool read_instrument_lines() {
    // With Cry set, instrument lines are read only if the first pattern has Uni = 10; otherwise
    // every slot just gets weight 1 and ratio 0.
    if (Run_Flags.Cry != 0 && Pattern_Records[0].Uni != 10) {
        Pattern_Records.For_Every_Slot([](Pattern_Record& p) {
            p.Lambda1_Weight = 1.0f;
            p.Ratio = 0.0f;
        });
        return true;
    }
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        Pattern_Record& p = pattern_of(i);
        // Tested before the other kinds: a pattern with integrated intensities has no instrument
        // line, and reads file names only when Uni is 10.
        if (p.Integrated_Intensities) {
            if (p.Uni == 10) Read_SX_File_Names(i);
        } else if (p.Uni == 1 || p.Uni == 2) {
            read_time_of_flight_instrument(i);
        } else if (p.Uni == 10) {
            Read_SX_File_Names(i);
        } else {
            read_constant_wavelength_instrument(i);
        }
        // The readers' results are dropped above, so this test is what stops the loop, before
        // another pattern's lines are read.
        if (FindFMT_Status != 0) return false;
    }
    return true;
}

// Of a field that the resolution file gave, the larger of the two values.
void take_range(int i, const std::array<float, 5>& v) {
    Pattern_Record& p = pattern_of(i);
    // The order must match the fields of the range line and the flags in
    // Range_From_Resolution_File, since one index k serves all three.
    std::array<float*, 5> to = {&p.Thmin, &p.Step, &p.Thmax, &p.PSD, &p.Sent0};
    // A field the resolution file did not give is the control file's. Taking the larger
    // with its starting value (Thmin 1, Step 0.02, Thmax 150) would silently raise a step
    // of 0.01 to 0.02 or a Thmax of 120 to 150, a wrong scale for the pattern.
    const bool from_file = p.Res != 0 && i >= 1 &&
                           i <= static_cast<int>(Range_From_Resolution_File.size());
    // If the resolution file gave Step 0.02 and the line says 0.01, 0.02 stays; without the flag
    // the step becomes 0.01.
    for (std::size_t k = 0; k < to.size(); ++k) {
        const bool larger = from_file && Range_From_Resolution_File[static_cast<std::size_t>(i - 1)][k];
        *to[k] = larger ? std::max(*to[k], v[k]) : v[k];
    }
}

bool read_refinement_control() {
    Run_Flags_Record& f = Run_Flags;
    // Without an NPATT line, one record holds both the control values and the range of pattern 1.
    // Otherwise the range lines follow separately, one for each pattern without integrated
    // intensities.
    if (f.No_NPATT_Line) {
        std::array<float, 5> range{};
        if (!Read_Pcr_Record("iffffffffff", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl, range)) return false;
        if (f.Eps < 0.001f) f.Eps = 0.01f;
        // A single-crystal file block gives its own range.
        if (Pattern_Records[0].Uni != 10) take_range(1, range);
    } else {
        if (!Read_Pcr_Record("ifffff", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl)) return false;
        // Raised at once: a range line that fails below leaves the raised value.
        if (f.Eps < 0.001f) f.Eps = 0.01f;
        for (int i = 1; i <= f.NPATT; ++i) {
            if (pattern_of(i).Integrated_Intensities) continue;
            std::array<float, 5> range{};
            if (!Read_Pcr_Record("fffff", range)) return false;
            take_range(i, range);
        }
    }
    // At least one cycle is kept, also when the file gives 0 or a negative number.
    if (f.NCY < 1) f.NCY = 1;
    return true;
}

// Both ends belong to the region: with 20 to 25 excluded, 20 and 25 count as inside. With no
// regions the answer is false.
bool in_excluded_region(const Pattern_Record& p, float x) {
    for (int r = 0; r < p.Nex; ++r)
        if (p.Excluded_Low[static_cast<std::size_t>(r)] <= x && x <= p.Excluded_High[static_cast<std::size_t>(r)])
            return true;
    return false;
}

bool read_background_and_excluded_regions() {
    if (Run_Flags.Cry != 0) return true;
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        Pattern_Record& p = pattern_of(i);
        if (p.Bkpos <= 0.0f) p.Bkpos = (p.Thmax - p.Thmin) * 0.5f;
        if (p.Integrated_Intensities) continue;

        // The remaining kinds have coefficients instead, read later by
        // read_background_coefficients. Nba 5 with sign -1 is kind -5 and has no points here,
        // while Nba 6 with sign -1 has six.
        const bool points = ((p.Nba >= 2 && p.Background_Sign == 1) || (p.Nba >= 6 && p.Background_Sign == -1)) &&
                            !p.Background_From_Table;
        if (points) {
            for (int k = 1; k <= p.Nba; ++k) {
                // Point k is the global parameter k places after Global_Ratio, so its height and
                // code can be refined like other parameters.
                float& value = Global_Value(i, Global_Ratio + k);
                float& code = Global_Code(i, Global_Ratio + k);
                if (!Read_Pcr_Record("fff", p.Background_Position[static_cast<std::size_t>(k - 1)], value, code))
                    return false;
                if (std::abs(code) > 0.5f) p.Background_Refined = true;
            }
        }
        for (int k = 0; k < p.Nex; ++k)
            if (!Read_Pcr_Record("ff", p.Excluded_Low[static_cast<std::size_t>(k)],
                                 p.Excluded_High[static_cast<std::size_t>(k)]))
                return false;

        // Handled after the excluded regions are read, because points inside them are skipped and
        // keep the code from the file.
        if (Vary_Has(i, "backgd")) {
            for (int k = 1; k <= p.Nba; ++k) {
                if (in_excluded_region(p, p.Background_Position[static_cast<std::size_t>(k - 1)])) continue;
                Refine_Code(Global_Code(i, Global_Ratio + k), 0.05f);
            }
            p.Background_Refined = true;
        }
        // Comes after the vary word, so when both are given the background ends up fixed.
        if (Fix_Has(i, "backgd")) {
            for (int k = 1; k <= p.Nba; ++k) Global_Code(i, Global_Ratio + k) = 0.0f;
            p.Background_Refined = false;
        }
    }
    return true;
}

bool read_scattering_entry(int i, Scattering_Factor_Entry& e) {
    Pattern_Record& p = pattern_of(i);
    if (!Read_Pcr_Record("4ffi", e.Species, e.Value1, e.Value2, e.Type)) return false;
    const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
    // For Job 1 or 3 of either sign, type 0 is complete with its first line. For other jobs the
    // species is put in lower case and more lines follow.
    if (e.Type == 0) {
        if (neutron) return true;
        odx::Lower_Case_Inplace(e.Species);
    }
    if (e.Type == 2) return true;
    // A negative Nsc means a table of x, y lines closed by x = -100; the closing line is not
    // stored.
    if (p.Nsc < 0) {
        e.Table_Count = 0;
        while (e.Table_Count < Max_Scattering_Table_Points) {
            float x = 0.0f, y = 0.0f;
            if (!Read_Pcr_Record("ff", x, y)) return false;
            if (std::abs(x + 100.0f) <= 1.0e-4f) break;
            e.Table[static_cast<std::size_t>(e.Table_Count++)] = {x, y};
        }
        return true;
    }
    p.Scattering_Pair_Count = 0;
    for (;;) {
        if (!Read_Pcr_Record("fffffffff", e.Coefficients)) return false;
        // The third number tells the lines apart. A line with 0 there is a pair and is stored; the
        // first line with a nonzero third number holds the coefficients and ends the entry.
        if (std::abs(e.Coefficients[2]) > 1.0e-6f) return true;
        // Checked before storing, so a pair too many gives an error instead of a write past the
        // array.
        if (p.Scattering_Pair_Count >= Max_Scattering_Table_Points) {
            Set_Pcr_Error({" Too many scattering factor entries "});
            return false;
        }
        p.Scattering_Pairs[static_cast<std::size_t>(p.Scattering_Pair_Count++)] = {e.Coefficients[0],
                                                                                   e.Coefficients[1]};
    }
}

bool read_scattering_factors() {
    for (int i = 1; i <= Run_Flags.NPATT; ++i) {
        Pattern_Record& p = pattern_of(i);
        for (int k = 0; k < p.Nsc_Abs; ++k)
            if (!read_scattering_entry(i, p.Scattering_Factors[static_cast<std::size_t>(k)])) return false;
    }
    return true;
}

}  // namespace

void Read_Pattern_Data_Sections() {
    if (!read_instrument_lines()) return;
    if (!read_refinement_control()) return;
    if (!read_background_and_excluded_regions()) return;
    // The result can be dropped because nothing follows; the caller learns of a failure from
    // FindFMT_Status.
    read_scattering_factors();
}

}  // namespace korvane
