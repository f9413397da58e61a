// Listings of the anisotropic models of a phase: hkl-dependent shifts, additional
// strain terms, size models, the S_hkl strain coefficients by Laue class,
// generalized and spherical-harmonics strain, the Lorentzian strain mixing and the
// generalized size terms.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/profile_update.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/run_flags.h"

namespace korvane {

namespace {

// Reads the slots of phase t in pattern p for all the listings below. Values come from PAR, which
// is indexed by phase and pattern, but shifts and sigmas come from arrays that hold one call's
// results only. A Src therefore has to be used in the same call that filled them, before another
// phase or pattern overwrites them.
struct Src {
    int p, t;
    float value(int s) const { return PAR(t, s, p); }
    float shift(int s) const { return SLOT_SHIFT[static_cast<std::size_t>(s - 1)]; }
    float sigma(int s) const { return SLOT_SIGMA[static_cast<std::size_t>(s - 1)]; }
    // Interleaves value, shift and sigma slot by slot, as the output listing prints them: slots 38
    // to 40 give nine numbers, which formats with groups such as 3F8.4 take up three at a time.
    // Both ends are included.
    std::vector<float> triplets(int first, int last) const {
        std::vector<float> v;
        for (int s = first; s <= last; ++s) {
            v.push_back(value(s));
            v.push_back(shift(s));
            v.push_back(sigma(s));
        }
        return v;
    }
    // Value and sigma side by side without the shift, for lines of the summary listing that keep
    // the two together.
    std::vector<float> pairs(int first, int last) const {
        std::vector<float> v;
        for (int s = first; s <= last; ++s) {
            v.push_back(value(s));
            v.push_back(sigma(s));
        }
        return v;
    }
    // Used together with sigmas() over the same range where a format prints a line of values and
    // then a line of their sigmas below it.
    std::vector<float> values(int first, int last) const {
        std::vector<float> v;
        for (int s = first; s <= last; ++s) v.push_back(value(s));
        return v;
    }
    std::vector<float> sigmas(int first, int last) const {
        std::vector<float> v;
        for (int s = first; s <= last; ++s) v.push_back(sigma(s));
        return v;
    }
    const Phase_Record& phase() const { return Phase_Records[static_cast<std::size_t>(t - 1)]; }
};

// Turns a slot count into text, to be used as a repeat count inside a format.
std::string n_str(int n) { return std::to_string(n); }

// A label line and the row of slots first..last.
struct Row {
    const char* label;
    // Both ends are included and 1-based: 70 to 74 is five slots, or fifteen numbers as triplets.
    int first, last;
};

void shift_rows(const Src& src, const std::vector<Row>& rows, bool mods101) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        rt::write(7, "(A)", r.label);
        const int n = r.last - r.first + 1;
        // The repeat count follows the slot range, so slots 64 to 67 give "(1(1X,4(3F8.4,1X)))".
        // The first row of model 101 has six slots and uses the narrower F7.3 fields instead.
        const std::string fmt = i == 0 && mods101 ? "(1(1X,6(3F7.3,1X)))" : "(1(1X," + n_str(n) + "(3F8.4,1X)))";
        rt::write(7, fmt, src.triplets(r.first, r.last));
    }
}

// Labels of slots 70 to 74, shared by the models 101, 102, -102 and 103, which have these five
// terms in the same order.
const char* const D4_Common_1 =
    " =>        D4_400                   D4_040                   D4_004                   D4_220                     "
    "D4_202 ";

// Gives the label lines of a tabulated shift model with their slots. D2 terms start at slot 64 and
// D4 terms at slot 70 however many D2 terms there are, so model 103 uses 64 to 66 and goes on at
// 70. Nothing but position ties a label to its slot, so the order inside a label must follow the
// slots. An unlisted model gives no rows.
std::vector<Row> shift_table(int mods) {
    switch (mods) {
        case 101:
            return {{" =>        D2_200              D2_020              D2_002              D2_011              D2_101  "
                     "            D2_110",
                     64, 69},
                    {D4_Common_1, 70, 74},
                    {" =>        D4_022                   D4_211                   D4_121                   D4_112     "
                     "                D4_310",
                     75, 79},
                    {" =>        D4_301                   D4_130                   D4_103                   D4_013     "
                     "                D4_031",
                     80, 84}};
        case 102:
            return {{" =>        D2_200              D2_020              D2_002              D2_101", 64, 67},
                    {D4_Common_1, 70, 74},
                    {" =>        D4_022                   D4_121                   D4_301                   D4_103", 75,
                     78}};
        // Uses the same slots as 102 for partly different terms: slot 67 is D2_110 here and D2_101
        // there, and slots 76 to 78 differ as well.
        case -102:
            return {{" =>        D2_200              D2_020              D2_002              D2_110", 64, 67},
                    {D4_Common_1, 70, 74},
                    {" =>        D4_022                   D4_112                   D4_310                   D4_130", 75,
                     78}};
        case 103:
            return {{" =>        D2_200              D2_020              D2_002", 64, 66},
                    {D4_Common_1, 70, 74},
                    {" =>        D4_022                 ", 75, 75}};
        case 104:
        case 105:
            return {{" =>        D2_200              D2_002", 64, 65},
                    {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", 70,
                     73}};
        case 106:
        // Unlike 104 and 105, slots 72 and 73 are D4_112 and D4_211 here, not D4_220 and D4_202.
        case 107:
            return {{" =>        D2_200              D2_002", 64, 65},
                    {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", 70,
                     73}};
        case 108:
        case 109:
        case 110:
        case 111:
        case 112:
            return {{" =>        D2_200              D2_002", 64, 65},
                    {" =>        D4_400                   D4_004                   D4_112", 70, 72}};
        case 113:
        case 114:
            return {{" =>        D2_200", 64, 64}, {" =>        D4_400                   D4_220", 70, 71}};
        default:
            return {};
    }
}

void additional_shifts(const Src& src, bool out, bool sum) {
    const Phase_Record& r = src.phase();
    // A phase whose flag is zero gets no block at all, not even a heading.
    if (SHIFT_FLAG(src.t) == 0) return;
    const int mods = r.ModS;
    // In this range the negated ModS is the number of reflection conditions. The lower bound
    // matters because -102 is also negative but belongs to the tabulated models.
    const bool rules = mods >= -10 && mods <= -2;
    if (out) {
        rt::write(7, "(/,/,A,/)", " => Additional Shift Parameters");
        if (mods == 1 || mods == 2) {
            rt::write(7, "(A,A)", "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ", "");
            rt::write(7, "(1(1X,5(3F8.4,1X)))", src.triplets(38, 40));
        } else if (rules) {
            // Condition m has its parameter in slot 63 + m, so a ModS of -3 lists slots 64, 65 and
            // 66.
            for (int m = 1; m <= -mods; ++m) {
                const Shift_Condition& c = SHIFT_RULE(src.t, m);
                rt::write(7, "(1(3X,5(I3,A),3F12.5))", c[0], "H + ", c[1], "K + ", c[2], "L = ", c[3], "n +/- ", c[4],
                          "   Shift-param:", src.triplets(63 + m, 63 + m));
            }
        } else {
            // Takes the values of ModS not handled above. One that shift_table doesn't know leaves
            // the heading without rows.
            shift_rows(src, shift_table(mods), mods == 101);
        }
        rt::write(7, "(/,/)");
    }
    if (sum) {
        rt::write(8, "(/,A,/)", " => Additional Shift Parameters");
        if (mods == 1 || mods == 2) {
            rt::write(8, "(22X,A)", " Shift1    Shift2    Shift3");
            // The slash in the format puts the three sigmas on a line of their own under the three
            // values.
            rt::write(8, "(22X,3F10.5,/,22X,3F10.5)", src.values(38, 40), src.sigmas(38, 40));
        } else if (rules) {
            for (int m = 1; m <= -mods; ++m) {
                const Shift_Condition& c = SHIFT_RULE(src.t, m);
                rt::write(8, "(1(3X,5(I3,A),2F12.5))", c[0], "H + ", c[1], "K + ", c[2], "L = ", c[3], "n +/- ", c[4],
                          "   Shift-param:", src.pairs(63 + m, 63 + m));
            }
        }
    }
}

// The two lists run in parallel: strain_coefficients takes sum[i] for the row out[i], so a label
// line added to one needs its partner in the other. The slot ranges are kept once, in out, and
// serve both listings.
struct Strain_Rows {
    std::vector<Row> out;  // label lines of the output listing with their slots
    std::vector<const char*> sum;
};

// Gives the S_hkl labels of a strain model. The terms fill the slots from 18 on without gaps:
// model 1 has fifteen up to slot 32, models 2 and -2 have nine up to 26, model 3 has six, and the
// later ones four, three or two. A label has to name its terms in slot order, because the numbers
// are printed by position.
Strain_Rows strain_table(int model) {
    switch (model) {
        case 1:
            return {{{" =>           S_400                      S_040                      S_004                      "
                      "S_220                        S_202 ",
                      18, 22},
                     {" =>           S_022                      S_211                      S_121                      "
                      "S_112                        S_310",
                      23, 27},
                     {" =>           S_301                      S_130                      S_103                      "
                      "S_013                        S_031",
                      28, 32}},
                    {" =>    S_400       S_040       S_004       S_220       S_202 ",
                     " =>    S_022       S_211       S_121       S_112       S_310",
                     " =>    S_301       S_130       S_103       S_013       S_031"}};
        case 2:
            return {{{" =>           S_400                      S_040                      S_004                      "
                      "S_220                      S_202 ",
                      18, 22},
                     {" =>           S_022                      S_121                      S_301                      S_103",
                      23, 26}},
                    {" =>    S_400       S_040       S_004       S_220       S_202 ",
                     " =>    S_022       S_121       S_301       S_103"}};
        // Has the same slots as model 2, but 24 to 26 are S_112, S_310 and S_130 here and S_121,
        // S_301 and S_103 there.
        case -2:
            return {{{" =>           S_400                      S_040                      S_004                      "
                      "S_220                        S_202 ",
                      18, 22},
                     {" =>           S_022                      S_112                      S_310                      S_130",
                      23, 26}},
                    {" =>    S_400       S_040       S_004       S_220       S_202 ",
                     " =>    S_022       S_112       S_310       S_130"}};
        case 3:
            return {{{" =>            S_400                       S_040                       S_004                       "
                      "S_220                         S_202                       S_022",
                      18, 23}},
                    {" =>    S_400       S_040       S_004       S_220       S_202       S_022"}};
        case 4:
        case 5:
            return {{{" =>             S_400                        S_004                        S_220                    "
                      "    S_202",
                      18, 21}},
                    {" =>    S_400       S_004       S_220       S_202"}};
        case 6:
        // Slots 20 and 21 are S_112 and S_211 here, where models 4 and 5 have S_220 and S_202.
        case 7:
            return {{{" =>             S_400                        S_004                        S_112                    "
                      "    S_211",
                      18, 21}},
                    {" =>    S_400       S_004       S_112       S_211"}};
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            return {{{" =>             S_400                        S_004                        S_112", 18, 20}},
                    {" =>    S_400       S_004       S_112"}};
        case 13:
        case 14:
            return {{{" =>             S_400                        S_220", 18, 19}}, {" =>    S_400       S_220"}};
        default:
            return {};
    }
}

// Str selects the block. With 1 or 3 the slots from 18 on are S_hkl terms if a strain model is
// set, and ten generalized strain terms if it is 0; with 4 they are spherical-harmonics terms.
// Other values of Str write nothing here.
void strain_coefficients(const Src& src, bool out, bool sum) {
    const Phase_Record& r = src.phase();
    const int str = r.Str, model = IstrainModel(src.t);
    // Archive records on unit 2 accompany the summary, so they need both list_sum and a positive
    // Rpa.
    const bool archive = sum && Run_Flags.Rpa > 0;
    if ((str == 1 || str == 3) && model != 0) {
        if (out) rt::write(7, "(/,A,/)", " => Generalized S_HKL strain parameters:");
        if (sum) rt::write(8, "(/,A,/)", " => Generalized S_HKL strain parameters ==>");
        // For a model without a table the rows are empty, and the headings written above stand
        // alone.
        const Strain_Rows rows = strain_table(model);
        for (std::size_t i = 0; i < rows.out.size(); ++i) {
            const Row& row = rows.out[i];
            const int n = row.last - row.first + 1;
            const std::string ns = n_str(n);
            if (out) {
                rt::write(7, "(A)", row.label);
                rt::write(7, "(1(1X," + ns + "(3F12.6,1X)))", src.triplets(row.first, row.last));
            }
            if (sum) {
                rt::write(8, "(A)", rows.sum[i]);
                // Four slots give "(4F12.6,/,4F12.6)", a line of values above a line of sigmas.
                std::string fmt = "(" + ns + "F12.6,/," + ns + "F12.6)";
                // The first two rows of model 1 mix precisions: here the sigmas have five
                // decimals, in the second row the values do. The third row keeps the general
                // format.
                if (model == 1 && i == 0) fmt = "(5F12.6,/,5F12.5)";
                if (model == 1 && i == 1) fmt = "(5F12.5,/,5F12.6)";
                rt::write(8, fmt, src.values(row.first, row.last), src.sigmas(row.first, row.last));
            }
            // Each row of the table becomes one GSTR line of values and one SIGM line of sigmas,
            // so model 1 writes three such pairs.
            if (archive)
                rt::write(2, "(A," + ns + "F12.6,/,A," + ns + "F12.6)", "GSTR ", src.values(row.first, row.last), "SIGM ",
                          src.sigmas(row.first, row.last));
        }
    } else if ((str == 1 || str == 3) && model == 0) {
        if (out) {
            rt::write(7, "(/,/,A,/,/)", " => Generalized strain parameters:");
            rt::write(7, "(1(1X,5(3F8.2,1X)))", src.triplets(18, 22));
            rt::write(7, "(/,/)");
            rt::write(7, "(1(1X,5(3F8.2,1X)))", src.triplets(23, 27));
        }
        if (sum) {
            rt::write(8, "(/,A,/)", " => Generalized strain parameters ==>");
            rt::write(8, "(5F10.5,/,5F10.5)", src.values(18, 22), src.sigmas(18, 22));
            rt::write(8, "(5F10.5,/,5F10.5)", src.values(23, 27), src.sigmas(23, 27));
            rt::write(8, "(A)", " ");
        }
        if (archive) {
            rt::write(2, "(A,5F10.5,/,A,5F10.5)", "GSTR ", src.values(18, 22), "SIGM ", src.sigmas(18, 22));
            rt::write(2, "(A,5F10.5,/,A,5F10.5)", "GSTR ", src.values(23, 27), "SIGM ", src.sigmas(23, 27));
        }
    } else if (str == 4) {
        // Reads the same slots 18 to 27 as the generalized strain above, but with six decimals
        // throughout and without archive records.
        if (out) {
            rt::write(7, "(/,/,A,/,/)", " => Spherical harmonics strain parameters:");
            rt::write(7, "(1(1X,5(3F12.6,1X)))", src.triplets(18, 22));
            rt::write(7, "(/,/)");
            rt::write(7, "(1(1X,5(3F12.6,1X)))", src.triplets(23, 27));
        }
        if (sum) {
            rt::write(8, "(/,A,/)", " => Spherical harmonics strain parameters ==>");
            rt::write(8, "(5F12.6,/,5F12.6)", src.values(18, 22), src.sigmas(18, 22));
            rt::write(8, "(5F12.6,/,5F12.6)", src.values(23, 27), src.sigmas(23, 27));
            rt::write(8, "(A)", " ");
        }
    }
}

// Negative models from -9 to -2 list reflection conditions, those above 14 list coefficients, and
// the values between -1 and 14 write nothing.
void size_models(const Src& src, bool out, bool sum) {
    const Phase_Record& r = src.phase();
    const int model = r.Size_Model;
    if (model >= -9 && model <= -2) {
        const char* head = " => Size-broadening parameters + hkl-conditions:";
        if (out) rt::write(7, "(/,A)", head);
        if (sum) rt::write(8, "(/,A)", head);
        // The negated model is the number of conditions, and condition m has its parameter in slot
        // 50 + m: model -3 lists slots 51, 52 and 53.
        for (int m = 1; m <= -model; ++m) {
            // The five numbers of a size condition are printed as reals with F6.2, while those of
            // the shift conditions above are integers printed with I3.
            const auto& c = SIZE_RULE(src.t, m).R;
            if (out)
                rt::write(7, "(1(3X,5(F6.2,A),3F12.5))", c[0], " H + ", c[1], " K + ", c[2], " L = ", c[3], " n +/- ",
                          c[4], "   Size-param:", src.triplets(50 + m, 50 + m));
            if (sum)
                rt::write(8, "(1(3X,5(F6.2,A),2F12.5))", c[0], " H + ", c[1], " K + ", c[2], " L = ", c[3], " n +/- ",
                          c[4], "   Size-param:", src.pairs(50 + m, 50 + m));
        }
    } else if (model > 14) {
        // Model 30 changes the heading only. In both cases slots 51 to 59 follow, three to a line.
        const char* head = model == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                       : " => Spherical Harmonics coeff.(size):";
        if (out) {
            rt::write(7, "(/,A)", head);
            rt::write(7, "(3(/,3(1X,3F14.6)))", src.triplets(51, 59));
        }
        if (sum) {
            rt::write(8, "(/,A)", head);
            rt::write(8, "(3(/,3(1X,2F11.5)))", src.pairs(51, 59));
        }
    }
}

}  // namespace

// Writes the blocks one after the other; the order of the calls is the order in the listings. The
// conditions are separate tests, so a phase can get several blocks: Str equal to 3 with both
// listings on gives the strain terms and, at the end, the generalized size terms. Nothing is
// changed here apart from the listings and archive.
void List_Size_Strain(int p, int t, bool list_out, bool list_sum) {
    const Src src{p, t};
    const Phase_Record& r = src.phase();
    additional_shifts(src, list_out, list_sum);
    // Slots 21 to 25 also belong to the range that strain_coefficients reads. The test for Str
    // equal to 0 keeps them from being listed twice, since that function writes only for 1, 3 and
    // 4.
    if (IstrainModel(t) > 8 && r.Str == 0) {
        if (list_out) {
            rt::write(7, "(/,/,A,/,/)", " => Additional strain parameters:");
            rt::write(7, "(1(1X,5(3F8.2,1X)))", src.triplets(21, 25));
            rt::write(7, "(/,/)");
        }
        if (list_sum) {
            rt::write(8, "(/,A,/)", " => Additional strain parameters ==>");
            rt::write(8, "(5F10.5,/,5F10.5)", src.values(21, 25), src.sigmas(21, 25));
        }
    }
    size_models(src, list_out, list_sum);
    strain_coefficients(src, list_out, list_sum);
    // Npr is taken from the phase's record for this pattern, so the mixing parameter can appear
    // for one pattern of a phase and not for another.
    const int npr = r.Pattern[static_cast<std::size_t>(p - 1)].Npr;
    if (IstrainModel(t) != 0 && npr > 6) {
        const char* head = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
        if (list_out) {
            rt::write(7, "(/,A)", head);
            // Slot 33 is the one right after the fifteen terms of the largest strain table, so the
            // two don't overlap.
            rt::write(7, "(5X,3F12.6)", src.value(33), src.shift(33), src.sigma(33));
        }
        if (list_sum) {
            rt::write(8, "(/,A)", head);
            rt::write(8, "(5X,2F12.6)", src.value(33), src.sigma(33));
        }
    }
    // Slots 51 to 56 are among those that size_models reads for its own models. Which meaning they
    // have is settled by Str here and by Size_Model there.
    if (r.Str == 2 || r.Str == 3) {
        const char* head = " => Generalized size parameters ==>";
        if (list_out) {
            rt::write(7, "(/,/,A,/,/)", head);
            // Six slots give eighteen numbers, printed nine to a line, which is three slots with
            // value, shift and sigma on each.
            rt::write(7, "(2X,9F12.4,/,2X,9F12.4)", src.triplets(51, 56));
        }
        if (list_sum) {
            rt::write(8, "(/,A,/)", head);
            rt::write(8, "(6F12.6,/,6F12.6)", src.values(51, 56), src.sigmas(51, 56));
            rt::write(8, "(A)", " ");
        }
    }
}

}  // namespace korvane
