/*
 * Reads one phase's pattern parameters from the control file into numbered slots, each holding a
 * value and a refinement code. Read_Phase_Profile_Data builds a Block for each pattern with a
 * nonzero Contribution, and pattern_block runs the readers in the order the lines stand in the
 * file. Which lines are expected depends on Npr, Uni, Irf and similar flags, so a wrong branch
 * shifts the reading of everything after it. The first reader to return false ends the phase;
 * otherwise the propagation vectors are read once, after the last pattern.
 */
#include "control_file/read_phase_profile_data.h"

#include <algorithm>
#include <cmath>

#include "control_file/phase_profile.h"
#include "control_file/phase_reading.h"
#include "control_file/read_control_file.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/run_log.h"
#include "text/findfmt.h"

namespace korvane {

using namespace phase_reading;

namespace {

using phase_profile::Block;

// Slot numbers count from 1, while the arrays count from 0: slot 6, the first cell length, is
// Value[5], the element Close_Pattern_Block starts from.
float& value(Block& b, int slot) { return b.slots.Value[static_cast<std::size_t>(slot - 1)]; }
float& code(Block& b, int slot) { return b.slots.Code[static_cast<std::size_t>(slot - 1)]; }

bool scale_lines(Block& b) {
    const int npr = b.pp.Npr;
    if (b.integrated) {
        b.rec.Strain_Model = 0;
        // Num_ScaleFact is taken from the line only when N_Domains is 0; otherwise it keeps the
        // value it already had.
        if (b.rec.N_Domains != 0) {
            if (!Read_Slots("ffffff", b.slots, {1, 2, 3, 4, 5, 12}, false)) return false;
        } else {
            std::array<float, 6> v{};
            if (!Read_Pcr_Record("ffffffi", v, b.pp.Num_ScaleFact)) return false;
            const int slots[6] = {1, 2, 3, 4, 5, 12};
            for (int k = 0; k < 6; ++k) value(b, slots[k]) = v[static_cast<std::size_t>(k)];
        }
        if (!Read_Slots("ffffff", b.slots, {1, 2, 3, 4, 5, 12}, true)) return false;
        // Further scale factors.
        const int nsf = b.pp.Num_ScaleFact;
        const int nd = b.rec.N_Domains;
        // A Num_ScaleFact of 14 passes the first two tests but not the third, so slots 20 to 31
        // are read. N_Domains opens this part by itself only when |Irf| is 4, but once inside,
        // either count is enough to go on.
        if (nsf > 6 || (nd > 6 && std::abs(b.pp.Irf) == 4)) {
            if (!Read_Slot_Range_Pair("ffffff", b.slots, 20, 25)) return false;
            if (nsf > 12 || nd > 12) {
                if (!Read_Slot_Range_Pair("ffffff", b.slots, 26, 31)) return false;
                if (nsf > 18 || nd > 18) {
                    if (!Read_Slot_Pair("ffffff", b.slots, {32, 33, 34, 36, 37, 38})) return false;
                }
            }
        }
        return true;
    }
    std::array<float, 6> v{};
    if (!Read_Pcr_Record("ffffffi", v, b.rec.Strain_Model)) return false;
    const int slots[6] = {1, 17, 2, 18, 19, 20};
    for (int k = 0; k < 6; ++k) value(b, slots[k]) = v[static_cast<std::size_t>(k)];
    if (npr < 4 || npr == 7) {
        value(b, 17) = 0.0f;
        for (int s = 17; s <= 20; ++s) code(b, s) = 0.0f;
    }
    // Keeps slot 17 above zero for Npr 5: a value of 0 or below becomes 0.00001.
    if (npr == 5 && value(b, 17) < 1.0e-5f) value(b, 17) = 1.0e-5f;
    if (!Read_Slots("ffffff", b.slots, {1, 17, 2, 18, 19, 20}, true)) return false;
    // The code line just read has filled these codes again, so they are cleared a second time. For
    // Npr 7 the codes from the line stand.
    if (npr < 4)
        for (int s = 17; s <= 20; ++s) code(b, s) = 0.0f;
    return true;
}

bool width_lines(Block& b) {
    if (b.integrated) {
        b.rec.Size_Model = 0;
        std::array<float, 7> v{};
        if (!Read_Pcr_Record("fffffffi", v, b.rec.Ext_Model)) return false;
        for (int k = 0; k < 7; ++k) value(b, 13 + k) = v[static_cast<std::size_t>(k)];
        if (!Read_Slot_Range("fffffff", b.slots, 13, 19, true)) return false;
        // A refinement code on slot 13 needs a model to act on, so model 0 becomes 1.
        if (std::abs(code(b, 13)) > 0.001f && b.rec.Ext_Model == 0) b.rec.Ext_Model = 1;
        return true;
    }
    std::array<float, 7> v{};
    if (!Read_Pcr_Record("fffffffi", v, b.rec.Size_Model)) return false;
    const int slots[7] = {3, 4, 5, 15, 16, 34, 51};
    float sum = 0.0f;
    for (int k = 0; k < 7; ++k) {
        value(b, slots[k]) = v[static_cast<std::size_t>(k)];
        // Absolute values keep opposite signs from cancelling: 0.02 and -0.02 add up to 0.04, not
        // to zero widths.
        sum += std::abs(v[static_cast<std::size_t>(k)]);
    }
    if (sum < 1.0e-6f && b.pat.Res == 0) {
        Set_Pcr_Error({rt::format_whole("(a,i2,a)", " Zero half-width parameters for phase", b.phase, " and NO resolution-file provided!"),
                       " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."});
        return false;
    }
    return Read_Slots("fffffff", b.slots, {3, 4, 5, 15, 16, 34, 51}, true);
}

// The cell of a reflection-intensity file replaces the control file's when they differ.
void cell_from_hkl_file(Block& b) {
    const std::string name = Trim(b.pp.Hkl_File_Name);
    if (name.empty()) return;
    constexpr int unit = 15;
    if (!rt::open_read(unit, name).ok()) {
        Stop_Warning(" => Error opening the file " + name + " when checking cell parameters", 1);
        return;
    }
    std::string first, second;
    // Both records are tried before the unit is closed, so a file that is too short is closed as
    // well. From here on, a missing record, label or number leaves the control file's cell as it
    // was.
    const bool two = rt::read_record(unit, first).ok() && rt::read_record(unit, second).ok();
    rt::close(unit);
    if (!two) return;
    const auto k = second.find("CELL:");
    if (k == std::string::npos) return;
    // Read from right after the colon: a cell written straight after it ("CELL:9.43")
    // would otherwise lose its leading digit and be taken as 0.43.
    std::array<float, 6> c{};
    if (!rt::read_list_from(second.substr(k + 5), c).ok()) return;
    float diff = 0.0f;
    for (int i = 0; i < 6; ++i) diff += std::abs(c[static_cast<std::size_t>(i)] - value(b, 6 + i));
    // The limit is on the sum over lengths and angles together. Three lengths each off by 1.0 give
    // 3.0 and change nothing; a gamma of 120 against 90 gives 30 and replaces all six values.
    if (diff > 4.0f)
        for (int i = 0; i < 6; ++i) value(b, 6 + i) = c[static_cast<std::size_t>(i)];
}

bool cell_lines(Block& b) {
    if (!Read_Slot_Range("ffffff", b.slots, 6, 11, false)) return false;
    // The text is taken while the cursor still holds the line of cell values, before the code line
    // is read. Only pattern 1 sets it, so later patterns do not overwrite it.
    const auto hash = Pcr_Cursor.Line.find('#');
    if (hash != std::string::npos && b.pattern == 1) {
        std::string info = Pcr_Cursor.Line.substr(hash, 80);
        while (!info.empty() && info.back() == ' ') info.pop_back();
        b.rec.Cell_Info_Text = info;
    }
    if (std::abs(b.rec.Jbt) == 3) cell_from_hkl_file(b);
    return Read_Slot_Range("ffffff", b.slots, 6, 11, true);
}

bool after_cell_lines(Block& b) {
    const int npr = b.pp.Npr;
    if (b.integrated) {
        // The codes read by cell_lines are dropped, which happens before Close_Pattern_Block tests
        // the code of slot 11 in its 120-degree check.
        for (int s = 6; s <= 11; ++s) code(b, s) = 0.0f;
        return Read_Slot_Range_Pair("fffff", b.slots, 35, 39);
    }
    if (npr == 7) {
        if (!Read_Slot_Pair("ffffffff", b.slots, {12, 13, 14, 35, 36, 37, 41, 42})) return false;
        // The two lines must still be read to move past them; of their eight slots only 12 and 13
        // keep what was read.
        if (b.pat.Uni == 1)
            for (int s : {14, 35, 36, 37, 41, 42}) value(b, s) = code(b, s) = 0.0f;
    } else {
        if (!Read_Slot_Pair("ffffff", b.slots, {12, 13, 14, 35, 36, 37})) return false;
        if (b.pat.Uni == 1 && npr == 10 && !Read_Slot_Range_Pair("ffffff", b.slots, 60, 63)) return false;
    }
    if (b.pp.Ph_Shift != 0 && !Read_Slot_Range_Pair("fff", b.slots, 95, 97)) return false;
    return phase_profile::Read_Orientation_Lines(b);
}

bool pattern_block(Block& b) {
    const int npr = b.pp.Npr;
    if (!scale_lines(b)) return false;
    // Must follow scale_lines, which fills slot 17 and may raise it to 0.00001. In an integrated
    // block width_lines fills the slot again.
    if (std::abs(b.rec.Jbt) == 2 && b.pat.Uni == 1) value(b, 17) = code(b, 17) = 0.0f;
    if (!width_lines(b)) return false;
    // The test is on Irf and not on b.integrated: a block that is integrated only through Cry 4
    // can still have this line.
    if (std::abs(b.pp.Irf) != 4 && (npr == 11 || b.pat.Uni == 1) && !Read_Slot_Range_Pair("fffff", b.slots, 46, 50))
        return false;
    if (!cell_lines(b)) return false;
    if (!after_cell_lines(b)) return false;
    if (b.pat.Ratio_Sign == 1 && !Read_Slot_Range_Pair("fff", b.slots, 43, 45)) return false;
    // One record holds value and code in turn for both slots. Npr 7 is left out because
    // after_cell_lines has already read its slots 41 and 42.
    if (npr == 4 || npr >= 8) {
        if (!Read_Pcr_Record("ffff", value(b, 41), code(b, 41), value(b, 42), code(b, 42))) return false;
    }
    if (b.rec.Sol == 1 && !phase_profile::Read_Shift_Lines(b)) return false;
    if (!phase_profile::Read_Size_Strain_Lines(b)) return false;
    // Has to come last: it replaces the cell in slots 6 to 11 by reciprocal metric terms, so a
    // later step could no longer read lengths and angles there.
    return phase_profile::Close_Pattern_Block(b);
}

}  // namespace

void Read_Phase_Profile_Data(int phase) {
    // A phase outside 1..NPHT reads nothing and sets no error; phase 0 would otherwise wrap to a
    // huge index.
    if (phase < 1 || phase > NPHT) return;
    const auto p = static_cast<std::size_t>(phase - 1);
    Phase_Record& rec = Phase_Records[p];
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns);  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
    for (int k = 1; k <= npatt; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        Phase_Pattern_Record& pp = rec.Pattern[i];
        // A pattern without a contribution has no block in the file, so no line is consumed for
        // it.
        if (pp.Contribution == 0) continue;
        Block b{phase, k, rec, pp, Phase_Pattern_Parameters[p][i], Pattern_Records[i],
                std::abs(pp.Irf) == 4 || Run_Flags.Cry == 4};
        if (!pattern_block(b)) return;
    }
    // Reached also when every pattern was skipped, but not after a failed block, since the cursor
    // would then not stand at the vectors.
    phase_profile::Read_Propagation_Vectors(phase);
}

}  // namespace korvane
