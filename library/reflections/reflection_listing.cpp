/*
 * Turns a space group into the printed statement of its reciprocal asymmetric unit, and a
 * reflection list into a table with index extremes. The statement is looked up by space-group
 * number where that is in range, otherwise by Laue symbol, and the chosen text stays in a shared
 * global between calls. A failed lookup raises the shared error state, which a successful call
 * does not clear, so callers reset it before a call they want to test.
 */
#include "reflections/reflection_listing.h"

#include <climits>

#include "reflections/reflection_asu.h"
#include "runtime/format.h"

namespace odx {

namespace {

// The ranges are tested in ascending order and the first match wins. The result is null when no
// range holds the number or the monoclinic axis is not a, b or c.
const char* text_by_number(const Space_Group_Type& spg) {
    const int n = spg.NumSpg;
    if (n >= 1 && n <= 2) return "hkl: l >=0    hk0: h >=0    0k0: k >=0";
    if (n >= 3 && n <= 15) {
        // One monoclinic number covers several settings, so the number alone cannot choose the
        // text; the unique axis does.
        switch (Monoclinic_Unique_Axis(spg)) {
            case 'b': return "hkl: k >=0, l >=0   hk0: h >=0";
            case 'c': return "hkl: k >=0, l >=0   h0l: h >=0";
            case 'a': return "hkl: h >=0, l >=0   0kl: l >=0";
            default: return nullptr;
        }
    }
    if (n >= 16 && n <= 74) return "hkl: h >=0, k >=0, l >=0";
    if (n >= 75 && n <= 88) return "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
    if (n >= 89 && n <= 142) return "hkl: h >=0, k >=0, l >=0 and h >=k";
    if (n >= 143 && n <= 148) return "hkl: h+k>0, l>0    hk0: h>0, k>=0";
    switch (n) {
        // These seven trigonal groups take the text that the class table gives for -31m. They must
        // be picked out before the 150 to 167 test below, which would otherwise claim all but 149:
        // 151 stops here, 152 goes on to that test.
        case 149: case 151: case 153: case 157: case 159: case 162: case 163:
            return "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
        default: break;
    }
    if (n >= 150 && n <= 167) return "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 ";
    if (n >= 168 && n <= 176) return "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 ";
    if (n >= 177 && n <= 194) return "hkl: h >=0, k >=0, l >=0 with h >=k";
    if (n >= 195 && n <= 206) return "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
    if (n >= 207 && n <= 230) return "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    return nullptr;
}

// Keys are compared whole, blanks included, so the argument must already be padded to five
// characters: "mmm" finds nothing, "mmm  " finds its row.
const char* text_by_class(const std::string& laue) {
    struct Row {
        const char* laue;
        const char* text;
    };
    static const Row rows[] = {
        {"-1   ", "hkl: l >=0    hk0: h >=0    0k0: k >=0"},
        {"2/m  ", "hkl: k >=0, l >=0   hk0: h >=0"},
        {"mmm  ", "hkl: h >=0, k >=0, l >=0"},
        {"4/m  ", "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0"},
        {"4/mmm", "hkl: h >=0, k >=0, l >=0 and h >=k"},
        {"-3   ", "hkl: h+k>0, l>0    hk0: h>0, k>=0"},
        {"-3m  ", "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 "},
        {"-31m ", "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
        {"6/m  ", "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 "},
        {"6/mmm", "hkl: h >=0, k >=0, l >=0 with h >=k"},
        {"m-3  ", "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k"},
        {"m-3m ", "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"},
    };
    for (const Row& r : rows)
        if (laue == r.laue) return r.text;
    return nullptr;
}

}  // namespace

// Leaves the stored asymmetric-unit text as it is.
void Reset_Reflection_Error() {
    Reflection_Error_Flag = false;
    Reflection_Error_Message.clear();
}

void Write_Laue_Asu(const Space_Group_Type& spg, std::optional<int> unit) {
    const int lun = unit.value_or(6);
    std::string laue = spg.Laue.substr(0, std::min<std::size_t>(5, spg.Laue.size()));
    // Pads short symbols with blanks, both to match the table keys and to keep the marker at a
    // fixed width.
    laue.resize(5, ' ');
    const std::string marker = " [" + laue + "]  ";
    const char* text = nullptr;
    // Within this range the Laue symbol serves only for the printed marker and has no part in
    // choosing the text.
    if (spg.NumSpg >= 1 && spg.NumSpg <= 231) {
        text = text_by_number(spg);
    } else {
        text = text_by_class(laue);
        if (!text) {
            Reflection_Error_Flag = true;
            Reflection_Error_Message = " SpaceGroup Laue Wrong";
            return;
        }
    }
    // With a null text the stored one is kept, and the lines below print it.
    if (text) Laue_Asu_Text = text;
    std::string body = Laue_Asu_Text;
    // Only the copy is padded; the stored text keeps its own length.
    body.resize(110, ' ');
    rt::write(lun, "(a)", " => Reciprocal Asymmetric Unit ");
    rt::write(lun, "(a)", "   " + marker + body);
}

void Write_Reflection_List(const Reflection_List_Type& list, std::optional<int> unit,
                           std::optional<std::string_view> mode) {
    const int lun = unit.value_or(6);
    // Taking three characters of a shorter mode is harmless, since substr just returns what there
    // is. Mixed case such as "Nuc" gives the X-ray title.
    const bool neutrons = mode && (mode->substr(0, 3) == "NUC" || mode->substr(0, 3) == "nuc");
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", "");
    if (neutrons) {
        rt::write(lun, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
        rt::write(lun, "(a)", "    ===================================================");
    } else {
        rt::write(lun, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
        rt::write(lun, "(a)", "    =================================================");
    }
    // Each bound starts at the opposite extreme, so the first record replaces both.
    Vec3i hi{INT_MIN, INT_MIN, INT_MIN}, lo{INT_MAX, INT_MAX, INT_MAX};
    for (const Reflection_Data_Type& r : list.Reflections)
        for (int i = 0; i < 3; ++i) {
            hi[i] = std::max(hi[i], r.Hkl[i]);
            lo[i] = std::min(lo[i], r.Hkl[i]);
        }
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
    rt::write(lun, "(a)", "");
    // The count and the vector are separate fields, so the smaller one bounds the loop: a count of
    // 10 with 8 records prints 8 rows.
    const int n = std::min<int>(list.Num_Reflections, static_cast<int>(list.Reflections.size()));
    for (int i = 0; i < n; ++i) {
        const Reflection_Data_Type& r = list.Reflections[i];
        rt::write(lun, "(3i4,i5,5f12.5)", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.S, r.Fobs, r.SFobs, r.Fc,
                  r.Fobs - r.Fc);
    }
    rt::write(lun, "(a)", " ");
    rt::write(lun, "(a)", " ");
    rt::write(lun, "(a,i6)", " => Number of Reflections: ", list.Num_Reflections);
    rt::write(lun, "(a,i4,a,a,i4,a,a,i4)", " => H_max: ", hi[0], "   ", " K_max: ", hi[1], "   ", " L_max: ", hi[2]);
    rt::write(lun, "(a,i4,a,a,i4,a,a,i4)", " => H_min: ", lo[0], "   ", " K_min: ", lo[1], "   ", " L_min: ", lo[2]);
    rt::write(lun, "(a)", " ");
}

}  // namespace odx
