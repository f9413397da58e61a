// Listings of the profile-level slots of a phase in a pattern: the pattern header,
// profile, integrated-intensity and cell blocks on the output and summary listings,
// their archive records and the multi-axial preferred-orientation table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "cycles/profile_update.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"

namespace korvane {

namespace {

// Read-only view of phase t in pattern p, both counted from 1, as are the slot numbers s. Values
// come from the parameter table for that pair, but SLOT_SHIFT and SLOT_SIGMA carry no phase or
// pattern index: they hold what the last Update_Profile_Slots call left there. Listing a phase
// after another one has been updated would print its values beside foreign shifts and sigmas.
struct Source {
    int p, t;
    float value(int s) const { return PAR(t, s, p); }
    float shift(int s) const { return SLOT_SHIFT[static_cast<std::size_t>(s - 1)]; }
    float sigma(int s) const { return SLOT_SIGMA[static_cast<std::size_t>(s - 1)]; }
    const Phase_Pattern_Record& pp() const {
        return Phase_Records[static_cast<std::size_t>(t - 1)].Pattern[static_cast<std::size_t>(p - 1)];
    }
    const Phase_Record& phase() const { return Phase_Records[static_cast<std::size_t>(t - 1)]; }
    const Pattern_Record& pattern() const { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }
    // k runs from 0 to 5 here, while CELL_PH counts the six cell values from 1.
    float cell(int k) const { return CELL_PH(k + 1, t, p); }
};

// Items of one write, built piece by piece (texts must outlive the write).
struct Items {
    std::vector<rt::OutItem> v;
    template <class... A>
    void add(const A&... a) {
        const std::vector<rt::OutItem> x = rt::out_items(a...);
        v.insert(v.end(), x.begin(), x.end());
    }
    // The order value, shift, sigma is the one the 3F descriptors of the output listing expect.
    void triplet(const Source& s, int slot) { add(s.value(slot), s.shift(slot), s.sigma(slot)); }
    // Leaves out the shift, for the summary and archive formats that take two numbers per slot.
    void pair(const Source& s, int slot) { add(s.value(slot), s.sigma(slot)); }
    void write(int unit, const std::string& fmt) const { rt::write_items(unit, fmt, v); }
};

// Index k holds the slot of domain fraction k+1. The list jumps over 6 to 11 (cell terms), 13 to
// 19 (extinction) and 35 (Lambda/2), so the sixth fraction sits in slot 20. Its order must stay
// that of Scale_Group_1 without slot 1 followed by groups 2 to 4, or the numbered titles would no
// longer fit the values.
constexpr std::array<int, 23> Domain_Slots{2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26,
                                           27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// Twin-domain fractions of the current call: entries 1..23 copied from the slots, the
// last domain's fraction derived from the others.
std::array<float, 24> DOM_FRAC{}, DOM_SIG{};

// The fractions add up to one, so the n-th is one minus the first n-1 and replaces whatever was
// copied from its slot. Its sigma is the root of the summed squares, which leaves out correlations
// between the fractions. With n = 3, fractions 0.5 and 0.3 with sigmas 0.03 and 0.04 give 0.2 and
// 0.05; with n = 1 the result is 1 and 0.
void domain_fractions(const Source& src, int n) {
    // Clearing first keeps entry 24, which no slot feeds, from carrying over the value of an
    // earlier phase.
    DOM_FRAC.fill(0.0f);
    DOM_SIG.fill(0.0f);
    for (std::size_t k = 0; k < Domain_Slots.size(); ++k) {
        DOM_FRAC[k] = src.value(Domain_Slots[k]);
        DOM_SIG[k] = src.sigma(Domain_Slots[k]);
    }
    // Only the 24 domains the arrays hold: another count would write past them.
    if (n < 1 || n > 24) return;
    float f = 1.0f, s2 = 0.0f;
    for (int k = 0; k < n - 1; ++k) {
        f -= DOM_FRAC[static_cast<std::size_t>(k)];
        s2 += DOM_SIG[static_cast<std::size_t>(k)] * DOM_SIG[static_cast<std::size_t>(k)];
    }
    DOM_FRAC[static_cast<std::size_t>(n - 1)] = f;
    DOM_SIG[static_cast<std::size_t>(n - 1)] = std::sqrt(s2);
}

// One group of rows under a title: each row a label and the slot's triplet or pair.
void group(int unit, const char* fmt, const char* title, const char* label, const Source& src,
           const std::vector<int>& slots, bool triplets) {
    // Title, labels and numbers go out in a single write, so the repeat count in fmt has to cover
    // the slots passed: 6(...) for a scale group, 7(...) for the extinction slots.
    Items it;
    it.add(title);
    for (int s : slots) {
        it.add(label);
        if (triplets)
            it.triplet(src, s);
        else
            it.pair(src, s);
    }
    it.write(unit, fmt);
}

// Six slots per scale group, matching the repeat count in the formats. Slot 1 opens the first
// group as a plain scale factor, but is listed apart as the overall one when the phase has
// domains.
const std::vector<int> Scale_Group_1{1, 2, 3, 4, 5, 12}, Scale_Group_2{20, 21, 22, 23, 24, 25},
    Scale_Group_3{26, 27, 28, 29, 30, 31}, Scale_Group_4{32, 33, 34, 36, 37, 38},
    Extinction_Slots{13, 14, 15, 16, 17, 18, 19};

// A group is printed whole once the count reaches into it. With n = 8 the first two groups go out,
// twelve rows, including slots 22 to 25 that lie beyond the count. The first group is written
// whatever the count is.
void scale_groups(int unit, const Source& src, bool triplets) {
    const char* fmt = triplets ? "(/,A,/,6(A,3F16.6,/))" : "(/,A,/,6(A,2F16.6,/))";
    const int n = src.pp().Num_ScaleFact;
    group(unit, fmt, " => Scale factors ( 1: 6): ", "     ", src, Scale_Group_1, triplets);
    if (n > 6) group(unit, fmt, " => Scale factors ( 7:12): ", "     ", src, Scale_Group_2, triplets);
    if (n > 12) group(unit, fmt, " => Scale factors (13:18): ", "     ", src, Scale_Group_3, triplets);
    if (n > 18) group(unit, fmt, " => Scale factors (19:24): ", "     ", src, Scale_Group_4, triplets);
}

// Builds one format and one item list side by side. The number and order of the triplets must
// match the repeat counts in the text, so a slot added to one has to be added to the other in the
// same place.
void profile_block_out(const Source& src) {
    const bool tof = src.pattern().Uni == 1;
    const bool str0 = src.phase().Str == 0;
    std::string fmt;
    if (tof)
        fmt = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/";
    else if (str0)
        fmt = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/";
    else
        fmt = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/";
    fmt += "' => Overall tem. factor: ',3f12.6/";
    fmt += tof ? "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),"
               : "' => Halfwidth parameters: ',/,3(5X,3F12.6,/),";
    fmt += "' => Cell parameters: ',/,6(4x,3F12.6,/),";
    fmt += "' => Preferred orientation: ',/,2(5X,3F12.6,/),";
    fmt += tof ? "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),"
               : "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),";
    fmt += tof ? "' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),"
               : "' => X and Y parameters: ',/,2(5X,3F12.6,/),";
    // This heading and the adding of slots 18 to 20 below hang on the same test. If they
    // disagreed, the size values would be printed under the strain heading.
    if (str0)
        fmt += tof ? "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),"
                   : "' => Strain parameters: ',/,3(5x,3F12.6,/),";
    fmt += tof ? "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )" : "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
    Items it;
    for (int s : {1, 17, 2, 3, 4, 5}) it.triplet(src, s);
    // The cell rows bypass triplet because slots 6 to 11 and their sigmas refer to the refined
    // metric terms, not to lengths and angles. Rebuild_Phase_Cell must have run before: it sets
    // CELL_PH and CELL_SIG and replaces these six shifts with the changes of the cell values.
    for (int k = 0; k < 6; ++k) it.add(src.cell(k), src.shift(6 + k), CELL_SIG[static_cast<std::size_t>(k)]);
    for (int s : {12, 13, 14, 35, 36, 37, 15, 16}) it.triplet(src, s);
    if (str0)
        for (int s : {18, 19, 20}) it.triplet(src, s);
    for (int s : {34, 51}) it.triplet(src, s);
    it.write(7, fmt);
    // The further slots from 46 up are listed just for phases with Str equal to 0.
    if (!str0) return;
    if (src.pp().Npr == 11) {
        Items sp;
        for (int s = 46; s <= 50; ++s) sp.triplet(src, s);
        sp.write(7, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))");
    }
    if (tof) {
        Items lo;
        // Slots 46 to 48 fill the three GAM rows, slot 49 the LSTR row.
        for (int s = 46; s <= 49; ++s) lo.triplet(src, s);
        lo.write(7, "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,"
                    "(5X,3F12.6,/) )");
    }
}

// The same slots are read in two ways. With domains, slot 1 is the overall scale and the others
// hold fractions; without domains they are all scale factors and go through scale_groups.
void integrated_block_out(const Source& src) {
    const int nd = src.phase().N_Domains;
    if (nd > 0) {
        Items sc;
        sc.add(" => Scale factor : ");
        sc.triplet(src, 1);
        sc.write(7, "(/,A,3F16.6,/)");
        group(7, "(/,A,/,5(A,3F16.6,/))", " => Domain Fractions ( 1: 5): ", "     ", src, {2, 3, 4, 5, 12}, true);
        const char* fmt6 = "(/,A,/,6(A,3F16.6,/))";
        // Only nd-1 fractions come from slots, so a group is needed one step later than for scale
        // factors. With nd = 6 the five slot fractions fit in the first group and the sixth is the
        // derived one; nd = 7 makes slot 20 a slot fraction and brings in the second group.
        if (nd > 6) group(7, fmt6, " => Domain Fractions ( 6:11): ", "     ", src, Scale_Group_2, true);
        if (nd > 12) group(7, fmt6, " => Domain Fractions (12:17): ", "     ", src, Scale_Group_3, true);
        if (nd > 18) group(7, fmt6, " => Domain Fractions (18:23): ", "     ", src, Scale_Group_4, true);
        // The arrays hold 24 domains: a larger count would read past them.
        const std::size_t last = static_cast<std::size_t>(std::clamp(nd, 1, 24) - 1);
        // The derived fraction has no shift of its own, hence two numbers instead of three.
        rt::write(7, "(A,I2,A,2F16.6,/)", " => Domain Fraction  ( ", nd, "): ", DOM_FRAC[last], DOM_SIG[last]);
    } else {
        scale_groups(7, src, true);
    }
    group(7, "(/,A,/,7(A,3F16.6,/))", " => Extinction Parameters: ", "     ", src, Extinction_Slots, true);
    if (src.pattern().Uni != 10) {
        rt::write(7, "(/,A)", " => Lambda/2 param: ");
        rt::write(7, "(A,3F16.6)", "      ", src.value(35), src.shift(35), src.sigma(35));
    }
}

void further_shapes_out(const Source& src) {
    if (UVW2_FLAG(src.p) == 1) {
        Items it;
        it.add(" => U,V,W for Lambda(2): ");
        for (int s = 43; s <= 45; ++s) it.triplet(src, s);
        it.write(7, "(A,3(/,5X,3F8.5))");
    }
    const int npr = src.pp().Npr;
    // Slots 41 and 42 are listed for Npr 4 and from 7 upwards. For Uni 1 the absorption heading
    // takes precedence over the S_L and D_L heading of Npr 7.
    if (npr == 4 || npr > 6) {
        Items it;
        it.add(src.pattern().Uni == 1 ? " => Absorption parameters: "
               : npr == 7             ? " => Further shape parameters (S_L and D_L): "
                                      : " => Further shape parameters : ");
        it.triplet(src, 41);
        it.triplet(src, 42);
        it.write(7, "(A,2(/,5X,3F10.6))");
    }
}

// Summary counterpart of profile_block_out, without shifts and without the cell, which
// List_Cell_Sum writes. With archive set, the same pairs also go to unit 2 as keyed records.
void profile_block_sum(const Source& src, bool archive) {
    const bool tof = src.pattern().Uni == 1;
    const bool str0 = src.phase().Str == 0;
    std::string fmt = tof ? "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
                          : "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,";
    fmt += "' => Overall tem. factor  : ',2F10.5/,";
    fmt += tof ? "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
               : "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),";
    fmt += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
    fmt += tof ? "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
               : "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),";
    fmt += tof ? "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/," : "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
    if (str0)
        fmt += tof ? "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
                   : "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
    fmt += tof ? "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)" : "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
    Items it;
    // The list fills the format strictly in order: slots 1, 17 and 2 take one row each, followed
    // by three width, two orientation, four asymmetry or shape and two X, Y pairs. Reordering it
    // would put values under the wrong headings.
    for (int s : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) it.pair(src, s);
    if (str0)
        for (int s : {18, 19, 20}) it.pair(src, s);
    for (int s : {34, 51}) it.pair(src, s);
    it.write(8, fmt);
    if (str0) {
        if (src.pp().Npr == 11) {
            Items sp;
            for (int s = 46; s <= 50; ++s) sp.pair(src, s);
            sp.write(8, "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )");
        }
        if (tof) {
            Items lo;
            for (int s = 46; s <= 49; ++s) lo.pair(src, s);
            lo.write(8, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )");
        }
    }
    if (!archive) return;
    // Without the strain pairs the record set ends with the size pairs under their own key.
    Items rec;
    for (int s : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) rec.pair(src, s);
    if (str0) {
        for (int s : {18, 19, 20}) rec.pair(src, s);
        for (int s : {34, 51}) rec.pair(src, s);
        // A key takes two numbers per slot: six after HUVW for slots 3 to 5, eight after ASYM for
        // slots 14, 35, 36 and 37. These counts must follow the pair list above.
        rec.write(2, "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
                     "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)");
    } else {
        for (int s : {34, 51}) rec.pair(src, s);
        rec.write(2, "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
                     "'ASYM ',8F9.4/,'XYPA ',4F9.4/,'SIZE ',4F9.4)");
    }
}

void integrated_block_sum(const Source& src) {
    rt::write(8, "(/,A,/,/)", " ==> OVERALL PARAMETERS:");
    const int nd = src.phase().N_Domains;
    if (nd > 0) {
        rt::write(8, "(/,A,2F16.6,/)", " => Scale factor           : ", src.value(1), src.sigma(1));
        // One row per domain up to nd, unlike the whole groups of the output listing, and cut at
        // the 24 entries the arrays hold.
        for (int k = 1; k <= std::min(nd, 24); ++k)
            rt::write(8, "(A,I2,A,2F16.6)", " => Domain fraction ( ", k, "):  ", DOM_FRAC[static_cast<std::size_t>(k - 1)],
                      DOM_SIG[static_cast<std::size_t>(k - 1)]);
    } else {
        scale_groups(8, src, false);
    }
    group(8, "(/,A,/,7(A,2F16.6,/))", " => Extinction parameters: ", "     ", src, Extinction_Slots, false);
}

// Uses the same conditions as further_shapes_out, so that both listings show the same slots;
// change them together.
void further_shapes_sum(const Source& src) {
    if (UVW2_FLAG(src.p) == 1) {
        Items it;
        it.add(" => U,V,W for Lambda(2)  : ");
        for (int s = 43; s <= 45; ++s) it.pair(src, s);
        it.write(8, "(A,/,3(27X,2F10.5,/),/)");
    }
    const int npr = src.pp().Npr;
    if (npr == 4 || npr > 6) {
        Items it;
        it.add(src.pattern().Uni == 1 ? " => Absorption parameters: " : " => Add. shape parameters: ");
        it.pair(src, 41);
        it.pair(src, 42);
        it.write(8, "(/,A,/,2(27X,2F10.5,/),/)");
    }
}

}  // namespace

// Called before Guard_Scale_And_Orientation, so the warnings that guard writes to unit 7 appear
// below this heading.
void List_Profile_Header(int p, int t, bool list_out, bool list_sum) {
    const char* text = Phase_Records[static_cast<std::size_t>(t - 1)].Pattern[static_cast<std::size_t>(p - 1)].Irf == 4
                           ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                           : " ==> PROFILE PARAMETERS FOR PATTERN#";
    if (list_out) rt::write(7, "(/,A,I3)", text, p);
    if (list_sum) rt::write(8, "(/,A,I3)", text, p);
}

// A phase with integrated intensities and nonzero Str gets both the profile and the integrated
// block; with Str equal to 0 it gets the integrated block alone. Other phases get the profile
// block and the further shapes.
void List_Profile_Blocks_Out(int p, int t) {
    const Source src{p, t};
    const bool intensities = std::abs(src.pp().Irf) == 4;
    if (src.phase().Str != 0 || !intensities) profile_block_out(src);
    if (intensities) {
        // Has to come first, since integrated_block_out takes the last fraction and its sigma from
        // DOM_FRAC and DOM_SIG.
        domain_fractions(src, src.phase().N_Domains);
        integrated_block_out(src);
    } else {
        further_shapes_out(src);
    }
}

// Expects CELL_PH and CELL_SIG as left by Rebuild_Phase_Cell. Phases with integrated intensities
// are skipped entirely, so they write no CELL, SIGM or NNVK records either.
void List_Cell_Sum(int p, int t) {
    const Source src{p, t};
    if (std::abs(src.pp().Irf) == 4) return;
    rt::write(8, "(/,A)", " => Cell parameters      :");
    Items it;
    for (int k = 0; k < 6; ++k) it.add(src.cell(k), CELL_SIG[static_cast<std::size_t>(k)]);
    // The format describes a single pair and is reused for the six rows.
    it.write(8, "(1(27X,2F10.5))");
    rt::write(8, "(A)", " ");
    if (Run_Flags.Rpa > 0) {
        rt::write(2, "(A,6F10.5)", "CELL ", src.pp().Phase_Pattern_Cell);
        rt::write(2, "(A,6F10.5)", "SIGM ", CELL_SIG);
        rt::write(2, "(A,I5)", "NNVK ", src.phase().Nvk);
    }
}

// Here the integrated block replaces the profile block whatever Str is, unlike in
// List_Profile_Blocks_Out, and such a phase writes no archive records.
void List_Profile_Blocks_Sum(int p, int t) {
    const Source src{p, t};
    if (std::abs(src.pp().Irf) == 4) {
        integrated_block_sum(src);
        return;
    }
    profile_block_sum(src, Run_Flags.Rpa > 0);
    further_shapes_sum(src);
}

// Reads the copies filled by Update_Orientation_Axes. They carry no phase index, so this must
// follow that call for the same phase, before another phase overwrites them.
void List_Orientation_Axes(int p, int t, bool list_out, bool list_sum) {
    const Source src{p, t};
    const int nor = src.pattern().Nor;
    if (nor != 2 && nor != 3) return;
    // Rows only for the axes the listing copies can hold.
    const int naxes = std::clamp(src.pp().naxes, 0, Max_Orientation_Axes);
    auto table = [&](int unit) {
        rt::write(unit, "(/,/,A)", " =>  March-Dollase multi-axial model for preferred orientation ");
        // Prints the stored count, while the rows below stop at the limited one, so the two can
        // differ.
        rt::write(unit, "(A,I5)", "     Number of Preferred Orientation Directions: ", src.pp().naxes);
        if (nor == 3)
            rt::write(unit, "(A,I5)", "     Number of Steps for Integration of cones around (hkl): ", N_CONE_STEPS(p, t));
        rt::write(unit, "(A)", "     Pref-hkl         March-Dollase(r)          Fraction  ");
        for (int k = 0; k < naxes; ++k) {
            const auto& d = src.pp().Orientation_Axes[static_cast<std::size_t>(k)];
            const Orientation_Axis_Listing& c = Orientation_Axis_Copies[static_cast<std::size_t>(k)];
            rt::write(unit, "(3F6.2,2(F12.4,F9.4))", d[0], d[1], d[2], c.r, c.sr, c.f, c.sf);
        }
    };
    if (list_out) table(7);
    if (list_sum) table(8);
}

}  // namespace korvane
