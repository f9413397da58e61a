// Global parameters of the patterns and the closing steps of the cycle results.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cycles/cycle_results_internal.h"
#include "cycles/cycle_state.h"
#include "cycles/shift_limits.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane::cycle_results_detail {

namespace {

// Pattern whose slots the helpers below read and write, paired with the shared Buffers.
// Pattern_Results points it at a pattern, clears Buffers and runs global_slots before any listing
// routine, then resets it to null after the loop. The helpers dereference it unchecked, so they
// may be called only in between. Slot numbers are 1-based throughout, with slot s stored at index
// s - 1.
Pattern_Record* current = nullptr;

float v_(int s) { return current->Global_Parameters[static_cast<std::size_t>(s - 1)]; }
// Writes through this reference change the pattern record at once, so a later v_ in the same
// listing shows the corrected value. VALX and the buffered shift and sigma keep what they had.
float& vref(int s) { return current->Global_Parameters[static_cast<std::size_t>(s - 1)]; }
float d_(int s) { return Buffers.shift[static_cast<std::size_t>(s - 1)]; }
float s_(int s) { return Buffers.sigma[static_cast<std::size_t>(s - 1)]; }
// A nonzero parameter number marks the slot as coded. The optional lines (wavelength, ratio) and
// the bounds on the transformed background depend on this test.
bool coded(int s) { return current->Global_Numbers[static_cast<std::size_t>(s - 1)] != 0; }

// A pattern of integrated intensities: its Int item, or pattern 1 of a single-crystal
// run (Cry >= 1), whose Int item stays 0 in the single-pattern layout.
bool integrated(const Pattern_Record& pr) { return pr.Int != 0 || pr.Integrated_Intensities; }

// Flattens slots into value, shift, sigma triples, the order the repeated 3F formats consume.
// vds(10, 12) returns nine numbers: the three of slot 10, then those of slots 11 and 12.
std::vector<float> vds(int first, int last) {
    std::vector<float> r;
    for (int s = first; s <= last; ++s) r.insert(r.end(), {v_(s), d_(s), s_(s)});
    return r;
}
std::vector<float> values(int first, int last) {
    std::vector<float> r;
    for (int s = first; s <= last; ++s) r.push_back(v_(s));
    return r;
}
std::vector<float> sigmas(int first, int last) {
    std::vector<float> r;
    for (int s = first; s <= last; ++s) r.push_back(s_(s));
    return r;
}

// Applies the solved shift to every refined global slot of the pattern and fills Buffers for the
// listing. It has to run once per pattern and cycle, before anything reads v_, because the
// listings, the totals and the guards all expect values that already include the shift.
void global_slots(Pattern_Record& pr) {
    for (int s = 1; s <= Max_Global_Parameters; ++s) {
        const std::size_t e = static_cast<std::size_t>(s - 1);
        const int k = pr.Global_Numbers[e];
        // A slot without a positive parameter number has no shift to apply. Its value stays as it
        // is and it is listed with shift and sigma 0.
        if (k <= 0) {
            Buffers.shift[e] = Buffers.sigma[e] = 0.0f;
            continue;
        }
        // The returned shift is kept because microabsorption_guard subtracts it again to get back
        // to the value before this cycle.
        const Slot_Shift sh = Update_Slot(pr.Global_Parameters[e], k, pr.Global_Codes[e], Run_Flags.R_gl, Run_Flags.Nre,
                                          NREFPAR);
        Buffers.shift[e] = sh.shift;
        Buffers.sigma[e] = sh.sigma;
    }
}

// Value, shift and sigma lines (unit 7) and value, sigma lines (unit 8) of slots
// first..last, one slot per line.
void slot_lines(const Call_Flags& f, const char* title7, const char* title8, const char* fmt7, const char* fmt8,
                int first, int last, bool blank_after_sum) {
    if (f.list) {
        rt::write(7, "(A)", title7);
        for (int s = first; s <= last; ++s) rt::write(7, fmt7, v_(s), d_(s), s_(s));
    }
    if (f.last) {
        rt::write(8, "(A)", title8);
        for (int s = first; s <= last; ++s) rt::write(8, fmt8, v_(s), s_(s));
        // The closing blank line goes to unit 8 alone; the flag has no effect on unit 7.
        if (blank_after_sum) rt::write(8, "(A)", " ");
    }
}

// Writes six consecutive slots as one BACK record followed by its SIGM record. Longer backgrounds
// call it again with first raised by 6, for example 14 and then 20.
void background_records(const Call_Flags& f, int first) {
    if (!f.archive) return;
    rt::write(2, "(A,6G12.4)", "BACK ", values(first, first + 5));
    rt::write(2, "(A,6G12.4)", "SIGM ", sigmas(first, first + 5));
}

// Lists the global slots of a Laue pattern. Their meaning differs from that in other_pattern:
// slots 1 to 12 hold detector efficiency coefficients here, but the zero-point, the wavelength and
// the microabsorption parameters there.
void laue_pattern(const Call_Flags& f) {
    const Pattern_Record& pr = *current;
    if (pr.Abs_Model == 0 && pr.Inc_Spect == 0 && pr.Det_Eff == 0) {
        const char* t = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
        if (f.list) rt::write(7, "(A)", t);
        if (f.last) rt::write(8, "(A)", t);
    } else {
        const char* t = " => Global parameters of Laue pattern";
        if (f.list) rt::write(7, "(A,/)", t);
        if (f.last) rt::write(8, "(A,/)", t);
    }
    // The last cycle is also listed on unit 7, so returning here does not lose the unit 8 lines
    // written further down.
    if (!f.list) return;
    if (pr.Inc_Spect == 1) {
        const char* t = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
        rt::write(7, "(A)", t);
        for (int s = 41; s <= 100; ++s) rt::write(7, "(1X,3F12.5)", v_(s), d_(s), s_(s));
        if (f.last) {
            rt::write(8, "(A)", t);
            for (int s = 41; s <= 100; ++s) rt::write(8, "(1X,2F12.5)", v_(s), s_(s));
        }
    } else if (pr.Inc_Spect != 0 && pr.Inc_Spect != 2) {
        const char* t = " =>  Histogram coefficients for interpolating the incident spectrum ";
        const char* h = "    Wavelength       Flux          Shift          Sigma ";
        // Outside the values 0, 1 and 2, Inc_Spect is itself the number of histogram points. With
        // Inc_Spect = 150 the fluxes come from slots 41 to 190. A negative value clamps to 0,
        // which leaves the two headings without rows.
        const int n = std::clamp(pr.Inc_Spect, 0, Max_Spectrum_Points);  // fluxes in slots 41..300
        rt::write(7, "(A)", t);
        rt::write(7, "(A)", h);
        for (int i = 1; i <= n; ++i)
            rt::write(7, "(4F15.5)", pr.Spectrum_Wavelength[static_cast<std::size_t>(i - 1)], v_(40 + i), d_(40 + i),
                      s_(40 + i));
        if (f.last) {
            rt::write(8, "(A)", t);
            for (int i = 1; i <= n; ++i)
                rt::write(8, "(3F15.5,/)", pr.Spectrum_Wavelength[static_cast<std::size_t>(i - 1)], v_(40 + i), s_(40 + i));
        }
    }
    // Lists six consecutive slots across the page as one row each of values, shifts and sigmas.
    // leading_blank adds an empty line before the first row.
    auto three_lines = [&](int first, bool leading_blank) {
        rt::write(7, leading_blank ? "(/,A,6F12.5)" : "(A,6F12.5)", " Values: ", values(first, first + 5));
        std::vector<float> d;
        for (int s = first; s <= first + 5; ++s) d.push_back(d_(s));
        rt::write(7, "(A,6F12.5)", " Shifts: ", d);
        rt::write(7, "(A,6F12.5)", " Sigmas: ", sigmas(first, first + 5));
    };
    // Model 1 uses slots 13 to 40: four exponential coefficients in 13 to 16, then twelve
    // Chebychev coefficients for the horizontal variable (17 to 28) and twelve for the vertical
    // one (29 to 40). Model 2 uses slots 13 to 18 for its six coefficients.
    if (pr.Abs_Model == 1) {
        rt::write(7, "(A)", " => Coefficients for modelling the absorption correction");
        rt::write(7, "(A)", " ->  A, B, C, D coefficients (exponential) ");
        rt::write(7, "(4F12.5)", values(13, 16));
        rt::write(7, "(A)", " -> Absorption Chebychev coefficients for horizontal variable ");
        three_lines(17, true);
        three_lines(23, true);
        rt::write(7, "(A)", " -> Absorption Chebychev coefficients for vertical variable ");
        three_lines(29, true);
        three_lines(35, true);
        rt::write(7, "(A)", " ");
    } else if (pr.Abs_Model == 2) {
        rt::write(7, "(A)", " ");
        rt::write(7, "(A)", " -> Absorption Coefficients for pseudo-spherical correction ");
        three_lines(13, false);
    }
    if (pr.Det_Eff == 1) {
        rt::write(7, "(A)", " ");
        rt::write(7, "(A)", " -> Detector Efficiency correction coefficients ");
        if (pr.Job == 0 || pr.Job == 2) rt::write(7, "(A)", "    The First coefficient is the synchrotron polarisation: rho ");
        three_lines(1, true);
        three_lines(7, true);
    }
}

// Takes back a shift that pushed a microabsorption parameter out of range. It relies on
// global_slots having added the shift already and on Buffers still holding it.
void microabsorption_guard(const Call_Flags& f) {
    Pattern_Record& pr = *current;
    if (vref(10) > 1.0f) {
        // With P0 at 0.95 and a shift of 0.10, the updated value 1.05 exceeds 1 and returns to
        // 0.95. The buffered shift is left alone, so the listing shows the restored value beside
        // the rejected 0.10. The stored code of the slot is halved as well.
        vref(10) -= d_(10);
        pr.Global_Codes[9] *= 0.5f;
        Write_Message(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
        rt::write(7, "(/,A,/,A)", " ----> Warning! Microabsorption parameter P0 >1 !",
                  "       Program is fixing P0 to previous value (s.d. unreliable)");
    }
    // Slot 10 is tested again here, after a possible restoration above, since P0 has a lower bound
    // as well as an upper one. The warnings go to the run log and unit 7 even in a cycle that is
    // not listed.
    for (int s = 10; s <= 12; ++s) {
        if (!(vref(s) < 0.0f)) continue;
        vref(s) -= d_(s);
        pr.Global_Codes[static_cast<std::size_t>(s - 1)] *= 0.5f;
        Write_Message(" Warning! Some microabsorption parameter < 0");
        Write_Message(" Program is fixing such parameters to previous values! ");
        rt::write(7, "(/,A,/,A)", " ----> Warning! Some microabsorption parameter is negative!",
                  "    Program is fixing such parameters to previous values (s.d. unreliables)");
        break;
    }
    if (f.list) rt::write(7, "(/,A,/,3(1X,3F12.5,/))", " => Microabsorption parameters ==> ", vds(10, 12));
}

// Separates a point count from a background type, as both are kept in Nba. With sign 1, Nba = 1 is
// the transformed background and 2 or more is a number of points. With sign -1, values up to 5 are
// left to the type codes, so -5 means Chebychev while -6 means six interpolation points. A
// background read from a table has no point slots to list.
bool interpolated_background(const Pattern_Record& pr) {
    return ((pr.Nba >= 2 && pr.Background_Sign == 1) || (pr.Nba >= 6 && pr.Background_Sign == -1)) &&
           !pr.Background_From_Table;
}

void background_blocks(const Call_Flags& f) {
    Pattern_Record& pr = *current;
    // Signed type code that selects the blocks below. Background coefficients start at slot 14 in
    // each of them, so the code decides how many slots are read and under which title.
    const int code = pr.Background_Sign * pr.Nba;
    if (interpolated_background(pr)) {
        const int last = 13 + std::min(pr.Nba, Max_Background_Points);  // more points than Max_Background_Points would read past the background slots
        slot_lines(f, " => Background Parameters (linear interpolation)  ==>",
                   " => Background Parameters (linear interpolation)  ==>", "(5X,3G15.6)", "(29X,2G15.6)", 14, last,
                   false);
    }
    if (code == 0 || code == -1 || code == -3) {
        // Code -3 uses twelve coefficients (slots 14 to 25), the other two codes six (14 to 19).
        // The archive follows the same split, with a second BACK record for slots 20 to 25.
        const int last = code == -3 ? 25 : 19;
        slot_lines(f, " => Background Polynomial Parameters ==>", " => Background Polynomial Parameters ==>",
                   "(5X,3G12.5)", "(29X,2G12.5)", 14, last, true);
        background_records(f, 14);
        if (code == -3) background_records(f, 20);
    }
    if (code == -1) {
        if (f.list) {
            std::vector<float> v;
            // Each Debye term is a pair of slots six apart: Bc in 25 + i and d in 31 + i. The
            // first row therefore joins slots 26 and 32, and the last joins 31 and 37.
            for (int i = 1; i <= 6; ++i)
                v.insert(v.end(), {v_(25 + i), d_(25 + i), s_(25 + i), v_(31 + i), d_(31 + i), s_(31 + i)});
            rt::write(7, "(/,A,//,A,//,1(3F10.4,2X,3F10.4))", " => Background Debye-Parameters ==>",
                      "     Bc       DBc       SBc           d       Dd        Sd", v);
        }
        if (f.last) {
            std::vector<float> v;
            for (int i = 1; i <= 6; ++i) v.insert(v.end(), {v_(25 + i), s_(25 + i), v_(31 + i), s_(31 + i)});
            rt::write(8, "(/,A,//,A,//,1(2F10.4,2X,2F10.4))", " => Background Debye-Parameters ==>",
                      "      Bc        SBc            d       Sd", v);
            rt::write(8, "(A)", " ");
        }
        // The archive keeps the two halves of the pairs apart: BACQ holds the six Bc values and
        // BACD the six d values, each followed by its sigmas.
        if (f.archive) {
            rt::write(2, "(A,6G12.4)", "BACQ ", values(26, 31));
            rt::write(2, "(A,6G12.4)", "SIGM ", sigmas(26, 31));
            rt::write(2, "(A,6G12.4)", "BACD ", values(32, 37));
            rt::write(2, "(A,6G12.4)", "SIGM ", sigmas(32, 37));
        }
    }
    if (code == -4) {
        slot_lines(f, " =>  Cosine Fourier Background Parameters ==>", " => Cosine Fourier Background Parameters ==>",
                   "(5X,3G12.5)", "(29X,2G12.5)", 14, 31, true);
        background_records(f, 14);
        background_records(f, 20);
    } else if (code == -5) {
        slot_lines(f, " =>  Chebychev Polynomials Background Parameters ==>",
                   " => Chebychev Polynomials Background Parameters ==>", "(5X,3G12.5)", "(29X,2G12.5)", 14, 37, true);
        background_records(f, 14);
        background_records(f, 20);
    }
    // MORE = 3 turns on both these additional backgrounds and the microabsorption parameters; MORE
    // = 2 gives the backgrounds alone. Their coefficients sit in slots 291 onwards, so a count of
    // 4 lists 291 to 294, and a count of 0 prints just the title.
    if (pr.MORE == 2 || pr.MORE == 3) {
        const int n = std::clamp(pr.Additional_Background_Count, 0, Max_Additional_Backgrounds);  // a count past Max_Additional_Backgrounds would read past the extra backgrounds
        const char* t = " => Additional background coefficients (linear combination of user-given profiles)";
        slot_lines(f, t, t, "(5X,3F15.6)", "(29X,2F15.6)", 291, 290 + n, false);
    }
    if (code == 1) {
        // Bounds of the transformed background; VALX keeps the value stored by the update.
        if (coded(16) && std::fabs(vref(16)) > 0.1f) {
            // A refined third coefficient beyond 0.1 in size is reset to 0, and its sigma is
            // replaced by 0.9999. A value of 0.15 is thus listed as 0. The reset must come before
            // the lines below, which read the slot again. The fourth coefficient is treated alike
            // with a bound of 3.
            vref(16) = 0.0f;
            Buffers.sigma[15] = 0.9999f;
        }
        if (coded(17) && std::fabs(vref(17)) > 3.0f) {
            vref(17) = 0.0f;
            Buffers.sigma[16] = 0.9999f;
        }
        if (f.list) rt::write(7, "(/,A,/,1(10X,3F16.6))", " => Background transforming coefficients ==>", vds(14, 17));
        if (f.last) {
            rt::write(8, "(/,A,//,A,//,4(F14.5),/,4(F14.5))", " => Background transforming coefficients  ==>",
                      "         a/Sa          b/Sb          c/Sc          d/Sd ", values(14, 17), sigmas(14, 17));
            rt::write(8, "(A)", " ");
        }
        if (f.archive) {
            rt::write(2, "(A,6G12.4)", "BACT ", values(14, 17));
            rt::write(2, "(A,6G12.4)", "SIGM ", sigmas(14, 17));
        }
    }
}

// The base constants of the resolution file (0 without one).
const Resolution_Record* resolution_of(int p) {
    const Pattern_Record& pr = *current;
    // The Res flag comes from the current pattern but the record is picked by p, so p must be the
    // number of that same pattern. Null means no resolution record, and the callers then use 0 as
    // the base constant.
    if (pr.Res == 0 || p < 1 || p > static_cast<int>(Resolution_Records.size())) return nullptr;
    return &Resolution_Records[static_cast<std::size_t>(p - 1)];
}

// Lists the constants that convert between position and d-spacing, and refreshes the totals in the
// pattern record. The totals are set outside the listing conditions, so they follow the refined
// slots in unlisted cycles too.
void conversion_constants(int p, const Call_Flags& f) {
    Pattern_Record& pr = *current;
    const Resolution_Record* r = resolution_of(p);
    if (pr.Uni == 1) {
        if (f.list) {
            rt::write(7, "(/,A,3F10.2)", " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", v_(2), d_(2), s_(2));
            rt::write(7, "(A,3F10.2)", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", v_(3), d_(3), s_(3));
        }
        if (f.last) {
            rt::write(8, "(/,A,2F10.2)", " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", v_(2), s_(2));
            rt::write(8, "(A,2F10.2)", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", v_(3), s_(3));
        }
        // Each total is rebuilt from the fixed base plus the current slot instead of adding the
        // shift to the old total, so repeated cycles do not count a shift twice. A base of 5000
        // with slot 2 at 12.5 gives 5012.5.
        pr.Total_Dtt1 = (r ? r->Dtt1_i : 0.0f) + v_(2);
        pr.Total_Dtt2 = (r ? r->Dtt2_i : 0.0f) + v_(3);
        if (pr.Npr == 10) {
            static const char* texts[5] = {" => T.O.F.- Zero-Thermal component      :",
                                           " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
                                           " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):",
                                           " => T.O.F.- X-cross-over (in 1/dsp)     :",
                                           " => T.O.F.- Width of cross-over in  dsp :"};
            // The five extra constants of this profile occupy slots 4 to 8 in the order of the
            // texts. Slots 5 and 6 are the two that also feed totals, dtt1t and dtt2t.
            for (int i = 0; i < 5; ++i) {
                const int s = 4 + i;
                if (f.list) rt::write(7, "(A,3F10.4)", texts[i], v_(s), d_(s), s_(s));
                if (f.last) rt::write(8, "(A,2F10.4)", texts[i], v_(s), s_(s));
            }
            pr.Total_Dtt1t = (r ? r->Dtt1t_i : 0.0f) + v_(5);
            pr.Total_Dtt2t = (r ? r->Dtt2t_i : 0.0f) + v_(6);
        }
    } else if (pr.Uni == 2) {
        if (f.list) {
            rt::write(7, "(/,A,3F12.5)", " => Energy-StE1 (       Eo=StE1*s       ):", v_(2), d_(2), s_(2));
            rt::write(7, "(A,3F12.5)", " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", v_(3), d_(3), s_(3));
        }
        if (f.last) {
            rt::write(8, "(/,A,2F12.5)", " => Energy-StE1 (       Eo=StE1*s       ):", v_(2), s_(2));
            rt::write(8, "(A,2F12.5)", " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", v_(3), s_(3));
        }
        // The energy constants StE1 and StE2 share the total fields with dtt1 and dtt2, so a
        // reader of those fields must look at Uni to know which pair they hold.
        pr.Total_Dtt1 = (r ? r->Dtt1_i : 0.0f) + v_(2);
        pr.Total_Dtt2 = (r ? r->Dtt2_i : 0.0f) + v_(3);
    } else {
        const char* first = pr.Job_Ilo ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ";
        const char* second = " => Sin(2theta)-shift parameter : ";
        if (f.list) {
            rt::write(7, "(/,A,3F8.4)", first, v_(2), d_(2), s_(2));
            rt::write(7, "(A,3F8.4)", second, v_(3), d_(3), s_(3));
        }
        if (f.last) {
            rt::write(8, "(A,2F8.4)", first, v_(2), s_(2));
            rt::write(8, "(A,2F8.4)", second, v_(3), s_(3));
        }
    }
}

// Handles a pattern that is not a Laue one: it copies the refined wavelength and ratio to the
// record, then lists the zero-point, microabsorption, background and conversion constants.
void other_pattern(int p, const Call_Flags& f) {
    Pattern_Record& pr = *current;
    // A refined wavelength replaces both Lambda1 and Lambda2. A result of zero or below is not
    // copied, so the record keeps its earlier wavelengths; the ratio below follows the same rule.
    if (coded(9) && v_(9) > 0.0f) pr.Lambda1 = pr.Lambda2 = v_(9);
    if (coded(13) && v_(13) > 0.0f) pr.Ratio = v_(13);
    if (f.list) {
        rt::write(7, "(/,' => Zero-point: ',3F10.4)", v_(1), d_(1), s_(1));
        if (coded(9)) rt::write(7, "(A,3F10.6)", " => Refined wavelength: ", v_(9), d_(9), s_(9));
        if (coded(13)) rt::write(7, "(A,3F10.6)", " => Refined ratio(Lamba2/Lambda1): ", v_(13), d_(13), s_(13));
    }
    const bool micro = pr.MORE == 1 || pr.MORE == 3;
    // Has to precede the unit 8 and archive lines, because it may restore slots 10 to 12 and those
    // lines must show the restored values.
    if (micro) microabsorption_guard(f);
    if (f.last) {
        rt::write(8, "(/,' => Zero-point: ',2F10.4)", v_(1), s_(1));
        if (coded(9)) rt::write(8, "(A,2F10.6)", " => Refined wavelength: ", v_(9), s_(9));
        if (coded(13)) rt::write(8, "(A,2F10.6)", " => Refined ratio(Lamba2/Lambda1): ", v_(13), s_(13));
        if (micro) {
            std::vector<float> v;
            for (int s = 10; s <= 12; ++s) v.insert(v.end(), {v_(s), s_(s)});
            rt::write(8, "(/,A,/,3(29X,2F12.5,/))", " => Microabsorption parameters ==> ", v);
        }
        if (f.archive) {
            rt::write(2, "(A,2F10.5)", "ZERO ", v_(1), s_(1));
            if (coded(9)) rt::write(2, "(A,2F10.5)", "LAMB ", v_(9), s_(9));
            if (micro) rt::write(2, "(A,6F10.5)", "MICR ", v_(10), s_(10), v_(11), s_(11), v_(12), s_(12));
        }
    }
    background_blocks(f);
    conversion_constants(p, f);
}

void linear_restraints(const Call_Flags& f) {
    const int nli = std::clamp(Run_Flags.NLI, 0, Max_Linear_Restraints);  // NLI past Max_Linear_Restraints would read past the restraint list
    // Besides skipping empty listings, this return keeps the mean in the sums below from dividing
    // by zero.
    if (nli == 0) return;
    if (f.list) {
        rt::write(7, "(//,A,/)", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm");
        for (int i = 1; i <= nli; ++i) {
            const Linear_Restraint& r = Run_Flags.Linear_Restraints[static_cast<std::size_t>(i - 1)];
            const float calc = Linear_Restraint_Calculated[static_cast<std::size_t>(i - 1)];
            rt::write(7, "(A,A,A,2F10.5,F12.5)", "    Indentifier: ", pad(r.Name, 8), "      ", r.Value, calc,
                      (r.Value - calc) / r.Sigma);
            std::string line = "    - Equation#" + rt::format("(I2)", i) + " -> ";
            for (int j = 0; j < std::clamp(r.N_Terms, 0, Max_Linear_Restraint_Terms); ++j) {  // more terms than Max_Linear_Restraint_Terms would read past the equation terms
                const int n = r.Parameter[static_cast<std::size_t>(j)];
                float before = 0.0f;
                // Takes this cycle's shift off again, so the equation shows the parameter as it
                // was before the update. VALX is indexed by the parameter number itself and DVX by
                // the number less one: for parameter 3, VALX[3] = 1.25 and DVX[2] = 0.05 give
                // 1.20. A number outside VALX is shown as 0.
                if (n >= 1 && static_cast<std::size_t>(n) < VALX.size())
                    before = VALX[static_cast<std::size_t>(n)] - DVX[static_cast<std::size_t>(n - 1)];
                line += rt::format("(F10.5)", r.Coefficient[static_cast<std::size_t>(j)]) + "*" +
                        rt::format("(F10.5)", before) + "+";
            }
            // The last non-blank character (the final "+") gives way to the sums.
            line = odx::ftext::trimmed(line);
            if (!line.empty()) line.pop_back();  // pop_back on an empty line is undefined behaviour
            line += " = " + rt::format("(F10.5)", calc) + "        Obs:" + rt::format("(F10.5)", r.Value);
            // The row is held to 256 characters. One term takes 21 of them (two F10.5 fields, the
            // asterisk and the plus), so in a long equation the sums at the end are cut first.
            line.resize(std::min<std::size_t>(line.size(), 256));
            rt::write(7, "(A)", odx::ftext::trimmed(line));
        }
    }
    // The restraint sum already carries the factor Chi2, as its label says, so the mean per
    // restraint divides by GLOBAL_CHI_2 as well as by the count. With LR = 12, three restraints
    // and Chi2 = 2, the listed mean is 2.
    const float lr = Linear_Restraint_Sum, s2 = Sum_WRes;
    auto sums = [&](int unit) {
        rt::write(unit, "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)", " => Sum Restraints(linear):",
                  "         Sum{W(Vobs-Vcal)**2}/", nli, " =", lr / static_cast<float>(nli) / GLOBAL_CHI_2, " LR/S2 =",
                  lr / s2, "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", lr, "    S2=      Sum{w(yobs-ycal)**2} =", s2);
    };
    if (f.list) sums(7);
    if (f.last) sums(8);
}

}  // namespace

// Updates and lists one pattern at a time, then runs the steps that concern the whole cycle. The
// restraints come after the loop because they read VALX and DVX, which must by then cover every
// pattern.
void Pattern_Results(Call_Flags& f, const Cycle_Result_Calls& calls) {
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Patterns);  // NPATT past Max_Patterns would read past Pattern_Records
    for (int p = 1; p <= npatt; ++p) {
        Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(p - 1)];
        if (pr.Flag == 0) continue;
        const bool laue = pr.Uni == 10;
        // Integrated intensities have no global slots to handle here unless the pattern is a Laue
        // one. A skipped pattern also gets no reliability factors from this loop.
        if (integrated(pr) && !laue) continue;
        current = &pr;
        // Buffers are shared with the other families of slots and with the previous pattern, so
        // old shifts and sigmas are wiped before this pattern fills its own.
        Buffers.clear();
        global_slots(pr);
        if (f.list) rt::write(7, "(/,A,I3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
        if (f.last) rt::write(8, "(/,A,I3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
        if (laue)
            laue_pattern(f);
        else
            other_pattern(p, f);
        // Comes after the pattern's update and listing, so its lines follow the global parameters
        // of the same pattern. The call is made in every cycle; the list and last flags tell it
        // which units to write.
        if (calls.reliability_factors)
            calls.reliability_factors(p, f.list, f.last, f.cycle, Fitting_Method_Tags[static_cast<std::size_t>(p - 1)]);
    }
    current = nullptr;

    linear_restraints(f);

    const float chi2 = GLOBAL_CHI_2;
    const char* chi_text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    if (f.list) {
        if (Run_Flags.Nre != 0 && N_JPOUT > 0) Write_Out_Of_Limits(f.last, N_JPOUT, NREFPAR);
        rt::write(7, "(/,A,G10.3)", chi_text, chi2);
    }
    if (f.last) rt::write(8, "(/,A,G10.3)", chi_text, chi2);
    // The run log receives Chi2 in every cycle, whatever the listing flags say.
    Write_Message_Value(chi_text, 0, chi2, 2);

    // The Bragg R factors are left out when Opt_Switch is set and the last phase handled was a
    // structure phase. If no phase was handled, the step still runs.
    const bool skip_bragg = Run_Flags.Opt_Switch && f.any_phase && f.last_structure_phase;
    if (!skip_bragg && calls.bragg_r_factors) calls.bragg_r_factors(f.list, f.cycle);

    if (Run_Flags.Cry == 0 && calls.fourier_filter_background) {
        for (int p = 1; p <= npatt; ++p) {
            const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(p - 1)];
            // The product is -2 just for Nba = 2 with a negative sign, a type background_blocks
            // has no listing for. Unused patterns and those with integrated intensities are passed
            // over.
            if (pr.Flag == 0 || integrated(pr) || pr.Background_Sign * pr.Nba != -2) continue;
            // The window is rounded to the nearest whole number and the work length is four times
            // window plus points: a window of 5.6 becomes 6, and with 1000 points the length
            // passed on is 4024.
            const int window = static_cast<int>(std::lround(pr.Fourier_Window));
            const int npts = Cycle_Patterns[static_cast<std::size_t>(p - 1)].NPTS;
            calls.fourier_filter_background(p, 4 * (window + npts));
        }
    }
}

}  // namespace korvane::cycle_results_detail
