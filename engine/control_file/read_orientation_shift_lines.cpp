// Preferred-orientation model lines and hkl-dependent shift lines of a phase in one pattern.
#include <cmath>
#include <map>
#include <vector>

#include "control_file/phase_profile.h"
#include "control_file/phase_reading.h"

namespace korvane::phase_profile {

using namespace phase_reading;

// Reads the orientation and shift lines of one phase in one pattern, storing numbers in the
// block's slot values and codes and in its phase records. Nor decides which orientation lines
// exist, and ModS, read on the first shift line, decides which shift lines follow. Both readers
// take lines in file order and return false at the first failure, so later lines are not read out
// of step.
bool Read_Orientation_Lines(Block& b) {
    const int nor = b.pat.Nor;
    auto& pref1 = b.slots.Value[11];
    if (nor == 1) {
        if (pref1 < 1.0e-5f) pref1 = 1.0f;
        return true;
    }
    if (nor != 2 && nor != 3) return true;
    if (!Read_Pcr_Record("ii", b.pp.naxes, b.pp.N_Int_steps)) return false;
    // Only Nor = 3 replaces a step count of 0, by 20; with Nor = 2 the 0 stays.
    if (b.pp.N_Int_steps == 0 && nor == 3) b.pp.N_Int_steps = 20;
    if (b.pp.naxes > Max_Orientation_Axes) {
        Set_Pcr_Error({"  Maximum 5 preferred orientation directions"});
        odx::FindFMT_Status = -2;
        return false;
    }
    const int n = std::max(b.pp.naxes, 0);
    for (int i = 1; i <= n; ++i) {
        auto& axis = b.pp.Orientation_Axes[static_cast<std::size_t>(i - 1)];
        // Each axis takes two neighbouring slots, counted from 0: axis 1 has 84 and 85, axis 2 has
        // 86 and 87.
        const auto md = static_cast<std::size_t>(83 + 2 * i - 1);
        const auto fr = static_cast<std::size_t>(84 + 2 * i - 1);
        if (!Read_Pcr_Record("fffffff", axis[0], axis[1], axis[2], b.slots.Value[md], b.slots.Code[md], b.slots.Value[fr],
                             b.slots.Code[fr]))
            return false;
        if (b.slots.Value[md] < 1.0e-5f) b.slots.Value[md] = 1.0f;
    }
    // The code of the last axis's second slot is cleared whatever the file gave, so with two axes
    // Code[87] becomes 0.
    if (n >= 1) b.slots.Code[static_cast<std::size_t>(84 + 2 * n - 1)] = 0.0f;
    return true;
}

namespace {

// Coefficient lines of a shift model: per line its template; its slots run on from
// the first slot of the line.
struct Coefficient_Line {
    std::string_view fields;
    int first;
};

const std::map<int, std::vector<Coefficient_Line>>& shift_models() {
    static const std::map<int, std::vector<Coefficient_Line>> table = [] {
        std::map<int, std::vector<Coefficient_Line>> t;
        t[101] = {{"ffffff", 64}, {"fffff", 70}, {"fffff", 75}, {"fffff", 80}};
        t[102] = {{"ffff", 64}, {"fffff", 70}, {"ffff", 75}};
        // Copied from 102, so that entry must be filled first.
        t[-102] = t[102];
        t[103] = {{"fff", 64}, {"ffffff", 70}};
        t[104] = t[105] = {{"ff", 64}, {"ffff", 70}};
        t[106] = t[107] = {{"ff", 64}, {"ffff", 70}};
        for (int m = 108; m <= 112; ++m) t[m] = {{"ff", 64}, {"fff", 70}};
        t[113] = t[114] = {{"f", 64}, {"ff", 70}};
        return t;
    }();
    return table;
}

}  // namespace

bool Read_Shift_Lines(Block& b) {
    Phase_Record& rec = b.rec;
    if (!Read_Pcr_Record("fffi", b.slots.Value[37], b.slots.Value[38], b.slots.Value[39], rec.ModS)) return false;
    if (!Read_Slot_Range("fff", b.slots, 38, 40, true)) return false;
    const int mods = rec.ModS;
    if (mods == 1 || mods == -1) return Read_Pcr_Record("fff", rec.Shift_Axis);
    // The table is searched before the test for negative ModS; otherwise -102 would be taken as a
    // count of 102 conditions.
    if (const auto it = shift_models().find(mods); it != shift_models().end()) {
        for (const Coefficient_Line& line : it->second) {
            // Slots here count from 1 and the end is included: "fffff" from 70 ends at 74.
            const int last = line.first + static_cast<int>(line.fields.size()) - 1;
            if (!Read_Slot_Range_Pair(line.fields, b.slots, line.first, last)) return false;
        }
        return true;
    }
    // A negative ModS is a count: -3 reads three lines, each with five integers, a value and a
    // code, into indices 63 to 65.
    if (mods < -1) {
        if (-mods > Max_Shift_Conditions) {
            Set_Pcr_Error({" Too many shift conditions!"});
            return false;
        }
        for (int i = 1; i <= -mods; ++i) {
            auto& n = rec.Shift_Conditions[static_cast<std::size_t>(i - 1)];
            const auto s = static_cast<std::size_t>(63 + i - 1);
            if (!Read_Pcr_Record("iiiiiff", n, b.slots.Value[s], b.slots.Code[s])) return false;
        }
    }
    return true;
}

}  // namespace korvane::phase_profile
