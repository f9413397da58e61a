// Size and strain model lines of a phase in one pattern, and the Lorentzian strain line.
#include <cmath>
#include <map>
#include <vector>

#include "control_file/phase_profile.h"
#include "control_file/phase_reading.h"

namespace korvane::phase_profile {

using namespace phase_reading;

namespace {

// One input line of coefficients: each character of `fields` stands for one value, and the values
// go to consecutive slots from `first` on.
struct Coefficient_Line {
    std::string_view fields;
    int first;
};
using Model_Lines = std::vector<Coefficient_Line>;

// The last slot follows from the length of the field string, so {"ffff", 23} fills slots 23 to 26.
// The first line that fails ends the reading, and slots filled by earlier lines keep their new
// values.
bool read_lines(Block& b, const Model_Lines& lines) {
    for (const Coefficient_Line& line : lines) {
        const int last = line.first + static_cast<int>(line.fields.size()) - 1;
        if (!Read_Slot_Range_Pair(line.fields, b.slots, line.first, last)) return false;
    }
    return true;
}

// Strain coefficients by Laue class: the quartic terms (Str 1 or -1) and the
// spherical-harmonic terms (Str 4).
const std::map<int, Model_Lines>& quartic_strain() {
    static const std::map<int, Model_Lines> t = [] {
        std::map<int, Model_Lines> m;
        // Nine terms over two lines, in slots 18 to 22 and 23 to 26.
        m[-2] = m[2] = {{"fffff", 18}, {"ffff", 23}};
        m[1] = {{"fffff", 18}, {"fffff", 23}, {"fffff", 28}};
        m[3] = {{"ffffff", 18}};
        for (int k = 4; k <= 7; ++k) m[k] = {{"ffff", 18}};
        for (int k = 8; k <= 12; ++k) m[k] = {{"fff", 18}};
        m[13] = m[14] = {{"fffff", 18}};
        return m;
    }();
    return t;
}

const std::map<int, Model_Lines>& harmonic_strain() {
    static const std::map<int, Model_Lines> t = [] {
        std::map<int, Model_Lines> m;
        m[-2] = m[2] = {{"fffff", 18}, {"ffff", 23}};
        m[1] = {{"fffff", 18}, {"fffff", 23}};
        m[3] = {{"ffffff", 18}};
        // Eight terms for these classes, in slots 18 to 25, where the quartic table has three or
        // four.
        for (int k = 4; k <= 12; ++k) m[k] = {{"ffff", 18}, {"ffff", 22}};
        m[13] = m[14] = {{"fffff", 18}};
        return m;
    }();
    return t;
}

const Model_Lines generalised_size{{"ffffff", 51}};
const Model_Lines twelve_strain{{"ffffff", 21}, {"ffffff", 27}};

// Size models without a branch here, such as 0 or 5, read no size line and still succeed.
bool size_block(Block& b) {
    Phase_Record& rec = b.rec;
    const int s = rec.Size_Model;
    if (s == 1 || s == -1) {
        if (!Read_Pcr_Record("fff", rec.Size_Axis)) return false;
    } else if (s >= -9 && s <= -2) {
        // Cleared first because the loop below only adds to it.
        rec.Zero_Size_Conditions = 0;
        // The negated model is the number of condition lines: -3 reads three, with values and
        // codes at indices 50 to 52.
        for (int i = 1; i <= -s; ++i) {
            Size_Condition& c = rec.Size_Conditions[static_cast<std::size_t>(i - 1)];
            const auto slot = static_cast<std::size_t>(50 + i - 1);
            if (!Read_Pcr_Record("iiifffffff", c.N, c.R, b.slots.Value[slot], b.slots.Code[slot])) return false;
            if (c.R[0] == 0.0f && c.R[1] == 0.0f && c.R[2] == 0.0f) ++rec.Zero_Size_Conditions;
        }
    } else if (std::abs(s) >= 15 && s != 30) {
        if (!read_lines(b, {{"ffffff", 51}})) return false;
        const int a = std::abs(s);
        if ((a == 15 || a == 16 || a == 21) && !read_lines(b, {{"fff", 57}})) return false;
    }
    if (rec.Str == 0) {
        if (rec.Strain_Model == 7 && !Read_Pcr_Record("fff", rec.Strain_Axis)) return false;
        if (rec.Strain_Model > 8 && !read_lines(b, {{"fffff", 21}})) return false;
    }
    return true;
}

bool strain_block(Block& b) {
    Phase_Record& rec = b.rec;
    const int m = rec.Strain_Model;
    // Without a strain model the twelve-term form is read and the Laue class tables are not
    // consulted.
    if (m == 0) return read_lines(b, twelve_strain);
    if (rec.Str == -1 && !read_lines(b, generalised_size)) return false;
    const auto& table = rec.Str == 4 ? harmonic_strain() : quartic_strain();
    // A strain model missing from the table reads nothing and counts as success.
    if (const auto it = table.find(m); it != table.end()) return read_lines(b, it->second);
    return true;
}

}  // namespace

// The calls follow the order of the lines in the file, since each read consumes input: size first,
// then strain, then the Lorentzian strain line.
bool Read_Size_Strain_Lines(Block& b) {
    Phase_Record& rec = b.rec;
    const int str = rec.Str;
    if ((str < 2 || str == 4) && !size_block(b)) return false;
    if ((str == 2 || rec.Size_Model == 30) && !read_lines(b, generalised_size)) return false;
    if ((std::abs(str) == 1 || str == 4) && !strain_block(b)) return false;
    if (str == 3 && (!read_lines(b, generalised_size) || !read_lines(b, twelve_strain))) return false;
    if (rec.Strain_Model != 0 && b.pp.Npr > 6) {
        if (!Read_Pcr_Record("ff", b.slots.Value[32], b.slots.Code[32])) return false;
    }
    return true;
}

}  // namespace korvane::phase_profile
