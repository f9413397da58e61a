/*
 * Turns refinement parameters into readable names and parses such names back into kind, phase,
 * pattern, atom and slot. Build_Parameter_Names walks the atom, propagation vector, domain,
 * profile and global code tables, gets a parameter number from each code and stores a name for it
 * in NAMPAR through the builder of that kind. Parse_Parameter_Name goes the other way: for
 * profile, global and atom names it reruns the builders over the candidate slots and compares,
 * then falls back to stem tables. Both directions read the same phase, pattern and atom records,
 * so those must be filled first, and a name parses back to its slot only while they are unchanged.
 */
#include "control_file/parameter_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "control_file/refinement_codes.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace korvane {

namespace {

std::string digits(int n) { return std::to_string(n); }

// The composed text as a name: too long a text keeps its leading part and ends in " ..?".
std::string fitted(const std::string& text) {
    if (text.size() <= Parameter_Name_Width) return text;
    // Four characters are given up for the four of " ..?", so the result never exceeds
    // Parameter_Name_Width.
    return odx::ftext::trimmed(text.substr(0, Parameter_Name_Width - 4)) + " ..?";
}
// Like fitted, but an overlong text is simply cut off with no mark. Used for the "ph" stems and
// for labels taken from the phase record.
std::string cut(const std::string& text) {
    return odx::ftext::trimmed(text.substr(0, std::min(text.size(), Parameter_Name_Width)));
}

// The parser depends on this order: it reads the phase between "_ph" and "_pat", and the pattern
// from there to the end.
std::string phase_pattern_suffix(int phase, int pattern) { return "_ph" + digits(phase) + "_pat" + digits(pattern); }

// Phases are 1-based. Outside 1..NPHT the result is null, which callers must test before use.
const Phase_Record* phase_record(int phase) {
    return phase >= 1 && phase <= NPHT ? &Phase_Records[static_cast<std::size_t>(phase - 1)] : nullptr;
}

// Stems of atom slots 6 to 15 by the kind of phase; nullptr: the column makes no test.
constexpr int Atom_Columns = 9;
// One row per slot from 6 on, one column per test in atom_stem's holds array, in the same order.
// Adding or moving a column means changing both.
constexpr std::array<std::array<const char*, Atom_Columns>, 10> Atom_Stems = {{
    {"C1_", "Mr_", "Rx_", "Rmom_", "Rmom_", "Rmom_", "Rx_", "Rmom_", "Rmom_"},
    {"C2_", "Mi_", "Ry_", "RPhi_", "RPhi_", "RPhi_", "Ry_", "ThRGB_", "ThRGB_"},
    {"C3_", "HChi_", "Rz_", "RThet_", "Mphas_", "RThet_", "Rz_", "PhRGB_", "PhRGB_"},
    {"C4_", "HPhi_", "Ix_", "Imon_", "PhCon_", "Dm_In_", "Dm_In_", "Dm_In_", "Dm_In_"},
    {"C5_", "HThet_", "Iy_", "IPhi_", "ThCon_", "TheIn_", "TheIn_", "TheIn_", "TheIn_"},
    {"C6_", nullptr, "Iz_", "IThet_", "PhiIn_", "PhiIn_", "PhiIn_", "PhiIn_", "PhiIn_"},
    {nullptr, nullptr, "Mphas_", "Mphas_", "X_RGB_", "X_RGB_", "X_RGB_", "X_RGB_", "X_RGB_"},
    {"C7_", nullptr, "bet11_", "bet11_", "bet11_", "bet11_", "bet11_", "Y_RGB_", "bet11_"},
    {"C8_", nullptr, "bet22_", "bet22_", "bet22_", "bet22_", "bet22_", "Z_RGB_", "bet22_"},
    {"C9_", nullptr, "bet33_", "bet33_", "bet33_", "bet33_", "bet33_", "ChRGB_", "bet33_"},
}};

// Expects slots 1 to 18; Atom_Parameter_Name deals with 19 and up itself. v4 is the atom's fourth
// table value and splits the Jbt -6 case: above 1 the stems are those of one column, at 1 or below
// those of the next.
const char* atom_stem(int slot, const Phase_Record& r, float v4) {
    static const char* const fixed[] = {"X_", "Y_", "Z_", "Biso_", "Occ_"};
    static const char* const off[] = {"bet12_", "bet13_", "bet23_"};
    if (slot >= 1 && slot <= 5) return fixed[slot - 1];
    if (slot >= 16 && slot <= 18) return off[slot - 16];
    const bool holds[Atom_Columns] = {r.Isy == -2,
                                      r.Hel == 2,
                                      r.Jbt == 1 || r.Jbt == 10,
                                      r.Jbt == -1 || r.Jbt == -10,
                                      r.Jbt == 5,
                                      r.Jbt == -6 && v4 > 1.0f,
                                      r.Jbt == -6 && v4 <= 1.0f,
                                      r.Jbt == 4 || r.Jbt == -4,
                                      true};
    const auto& row = Atom_Stems[static_cast<std::size_t>(slot - 6)];
    // The first column whose test holds and that has a stem wins, so column order is priority. A
    // nullptr passes the choice on: slot 11 with Hel 2 and Jbt 0 skips the second column and ends
    // at "PhiIn_" in the last. That last column holds for any phase and has no nullptr, so slots 6
    // to 15 get a stem.
    for (int c = 0; c < Atom_Columns; ++c)
        if (holds[c] && row[static_cast<std::size_t>(c)]) return row[static_cast<std::size_t>(c)];
    return "";
}

// Stems of phase-and-pattern slots 1..97; empty: the name stays blank.
std::string profile_stem(const Phase_Record& r, const Phase_Pattern_Record& pp, int uni, int j) {
    const bool sx = pp.Irf == 4;
    const bool dom = r.N_Domains != 0;
    const int npr = pp.Npr;
    if (j >= 6 && j <= 11) return std::string("Cell_") + static_cast<char>('A' + (j - 6));
    if (j <= 40) {
        // Tested before the Irf 4 names, so with uni 1 slot 35 is Beta0 even for such a pattern.
        if (j == 35 && uni == 1) return "Beta0";
        // Within this block every slot up to 40 that is still open returns, so the names after it
        // apply just to patterns with Irf other than 4.
        if (sx) {
            switch (j) {
                case 1: return dom ? "Scale" : "Scale1";
                case 12: return dom ? "Dom_x5" : "Scale6";
                case 33: return dom ? "Dom_x19" : "Scale20";
                case 34: return dom ? "Dom_x20" : "Scale21";
                case 35: return "x-Lamb1_2";
                case 36: return dom ? "Dom_x21" : "Scale22";
                case 37: return dom ? "Dom_x22" : "Scale23";
                case 38: return dom ? "Dom_x23" : "Scale24";
                case 39: return "Chir_frac";
                case 40: return "";
                default: break;
            }
            // The numbering runs on across the gaps left by the cell slots 6-11, the Ext slots
            // 13-19 and slot 35. With domains, slot 5 is Dom_x4, 12 is Dom_x5, 20 is Dom_x6 and 32
            // is Dom_x18, then the switch goes on with Dom_x19 at 33. Without them the same slots
            // are Scale5, Scale6, Scale7, Scale19 and Scale20.
            if (j >= 2 && j <= 5) return dom ? "Dom_x" + digits(j - 1) : "Scale" + digits(j);
            if (j >= 13 && j <= 19) return "Ext" + digits(j - 12);
            if (j >= 20 && j <= 32) return dom ? "Dom_x" + digits(j - 14) : "Scale" + digits(j - 13);
        }
        switch (j) {
            case 1: return "Scale";
            case 2: return "Bover";
            case 12: return "Or1";
            case 13: return "Or2";
            case 14: return uni == 1 ? "Alpha0" : "Asym1";
            case 18: return "Strain1";
            case 19: return "Strain2";
            case 33: return "LorStr";
            case 34: return uni == 1 ? "Z1" : "G-Size";
            case 35: return "Asym2";
            case 36: return uni == 1 ? "Alpha1" : "Asym3";
            case 37: return uni == 1 ? "Beta1" : "Asym4";
            default: break;
        }
        // Continues Strain1 and Strain2 of slots 18 and 19: slot 20 gives Strain3 and slot 32
        // gives Strain15.
        if (j >= 20 && j <= 32) return "Strain" + digits(j - 17);
        if (j >= 38) return "Shift" + digits(j - 37);
        // Slots 3-5 and 15-17: time of flight, then other non-angle patterns, then Npr.
        static const char* const tof[] = {"Sig-2", "Sig-1", "Sig-0", "XTOF", "YTOF", "ExtTOF"};
        // Folds the two slot groups into one index: 3, 4, 5 become 0, 1, 2 and 15, 16, 17 become
        // 3, 4, 5.
        const int k = j <= 5 ? j - 3 : j - 12;
        if (uni == 1) return tof[k];
        if (uni != 0) return "";
        static const char* const left[] = {"U-left", "V-left", "W-left", "X-left", "Y-left"};
        static const char* const cagl[] = {"U-Cagl", "V-Cagl", "W-Cagl", "X-tan", "Y-cos"};
        // Slot 17 has k = 5, while left and cagl hold five entries (0 to 4), so it has to return
        // before they are indexed.
        if (j == 17) return npr == 5 || npr == 12 ? "EtaPV" : npr == 6 ? "MPears" : "";
        return npr == 11 ? left[k] : cagl[k];
    }
    const bool tof = uni == 1;
    if (j == 41) return tof ? "TOF_Abs1" : (npr == 7 || npr == 12) ? "SL_asym" : "Shp1";
    if (j == 42) return tof ? "TOF_Abs2" : (npr == 7 || npr == 12) ? "DL_asym" : "Shp2";
    if (j >= 43 && j <= 45) return std::string(1, "UVW"[j - 43]) + "-Lam2";
    if (j >= 46 && j <= 50) {
        static const char* const t[] = {"Gam-2", "Gam-1", "Gam-0", "LStr", "LSiz"};
        static const char* const o[] = {"U-Rght", "V-Rght", "W-Rght", "EtaRght0", "X-Rght"};
        return tof ? t[j - 46] : o[j - 46];
    }
    if (j == 51) return tof ? "Z0" : "L-Size";
    if (j >= 52 && j <= 59) return "Size" + digits(j - 50);
    if (j >= 60 && j <= 63) {
        static const char* const t[] = {"Alph0t", "Beta0t", "Alph1t", "Beta1t"};
        return t[j - 60];
    }
    if (j >= 64 && j <= 84) {
        // With ModS below 100 in size, slots 64 to 84 are one run, Shf1 to Shf21. Otherwise they
        // split into D2_Shf1 to D2_Shf6 (64-69) and D4_Shf1 to D4_Shf15 (70-84).
        if (std::abs(r.ModS) < 100) return "Shf" + digits(j - 63);
        return j <= 69 ? "D2_Shf" + digits(j - 63) : "D4_Shf" + digits(j - 69);
    }
    // Odd and even slots form pairs sharing a number: 85 and 86 give PO_MDol_1 and PO_Frac_1, 93
    // and 94 give PO_MDol_5 and PO_Frac_5.
    if (j >= 85 && j <= 94) return (j % 2 == 1) ? "PO_MDol_" + digits((j - 83) / 2) : "PO_Frac_" + digits((j - 84) / 2);
    static const char* const zero[] = {"phZero", "phSyCos", "phSySin"};
    // Just slots 95 to 97 may get here; a larger j would index past the three stems, which is why
    // the caller compares with Last_Fixed_Slot first.
    return zero[j - 95];
}

// Number of the parameter a code refers to, by the state of the code stores.
int code_number(float code, int decoded_number) {
    // Once the codes are decoded the number comes from the separate number table; until then it is
    // still packed in the code itself.
    if (Codes_Decoded) return decoded_number;
    // The number is the code without its sign, divided by ten and truncated: 121.0 and -121.0 both
    // give 12. Codes below 10 in size give 0, which stands for no parameter.
    const float q = std::fabs(code) / 10.0f;
    // The limit is the largest float below 2^31. Anything bigger, or a NaN, fails the comparison
    // and yields 0 instead of an undefined conversion to int.
    return q < 2147483520.0f ? static_cast<int>(q) : 0;
}

}  // namespace

// Builds a format whose integer fields are just wide enough, so no blanks get into the name: first
// 12 and second 3 give "(a,i2,a,i1)". A negative first leaves format as it was.
void Indexed_Name(int first, int second, std::string& format) {
    if (first < 0) return;
    const char f = first <= 9 ? '1' : first <= 99 ? '2' : '3';
    format = std::string("(a,i") + f + ",a,i" + (second > 9 ? '2' : '1') + ")";
}

// Atom and slot are 1-based, the atom counted over all phases. An atom outside the table or a slot
// below 1 leaves the name empty.
void Atom_Parameter_Name(int atom, int slot, int phase, std::string& name) {
    name.clear();
    if (slot < 1 || atom < 1 || atom > NATS) return;
    const Atom_Record& a = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const std::string label = odx::ftext::trimmed(a.Atom);
    const std::string suffix = "_ph" + digits(phase);
    // Slots from 19 on are numbered from 1 after the prefix FF: slot 21 of atom Fe in phase 1 is
    // "FF3_Fe_ph1".
    if (slot >= 19) {
        name = fitted("FF" + digits(slot - 18) + "_" + label + suffix);
        return;
    }
    const Phase_Record* r = phase_record(phase);
    // A phase outside the table still gets a name, with the stem chosen from a default-constructed
    // record.
    static const Phase_Record none{};
    name = fitted(atom_stem(slot, r ? *r : none, a.Atom_Parameter_Table[3]) + label + suffix);
}

// Components 1 to 3 choose the stem; any other value gives a visible "PVK_unknown" name rather
// than an index outside stems.
void Kvector_Parameter_Name(int phase, int vector, int component, std::string& name) {
    static const char* const stems[] = {"Kx_", "Ky_", "Kz_"};
    const std::string stem = component >= 1 && component <= 3 ? stems[component - 1] : "PVK_unknown";
    name = fitted(stem + digits(vector) + "_ph" + digits(phase));
}

void Domain_Parameter_Name(int phase, int population, int domain, std::string& name) {
    const std::string stem = population == 1 ? "Pop_MagD_" : population == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown";
    name = fitted(stem + digits(domain) + "_ph" + digits(phase));
}

// Tries three slot ranges in turn: fixed stems up to Last_Fixed_Slot, then labels stored in the
// phase record, then the per-reflection groups of five. If none applies, the name stays empty,
// which callers take as no name.
void Profile_Parameter_Name(int phase, int slot, int pattern, std::string& name) {
    name.clear();
    const std::string suffix = phase_pattern_suffix(phase, pattern);
    if (slot <= 0) {
        name = fitted("PAR_unknown" + suffix);
        return;
    }
    const Phase_Record* r = phase_record(phase);
    // A phase or pattern beyond the tables has no record to name the slot from: reading one
    // would go outside the tables.
    if (!r || pattern < 1 || pattern > Max_Phase_Patterns) return;
    const Phase_Pattern_Record& pp = r->Pattern[static_cast<std::size_t>(pattern - 1)];
    // The phase table and the pattern table have separate limits, so a pattern valid for the first
    // may lie beyond the second; it is then treated as Uni 0.
    const int uni = pattern <= Max_Patterns ? Pattern_Records[static_cast<std::size_t>(pattern - 1)].Uni : 0;
    if (slot <= Last_Fixed_Slot) {
        const std::string stem = profile_stem(*r, pp, uni, slot);
        if (stem.empty()) return;
        // rfind with position 0 is a prefix test: just phZero, phSyCos and phSySin go through cut.
        name = stem.rfind("ph", 0) == 0 ? cut(stem + suffix) : fitted(stem + suffix);
        return;
    }
    if (r->Furth >= 1 && slot <= r->Last_Labelled_Slot) {
        const auto s = static_cast<std::size_t>(slot - 1);
        // A slot without a stored label gets an empty one, so its name is the bare suffix.
        const std::string label =
            s < r->Parameter_Labels.size() ? odx::ftext::trimmed(r->Parameter_Labels[s]) : std::string();
        name = cut(label + suffix);
        return;
    }
    // m counts from 1 after the labelled slots, in groups of five. m = 1 gives DHG2_ref1, m = 5
    // has remainder 0 and gives DYG2_ref1, and m = 12 gives DHLo_ref3. The parser inverts this
    // formula, so the two must change together.
    const int m = slot - r->Last_Labelled_Slot;
    if (pp.Nsp_Ref >= 1 && m >= 1) {
        static const char* const stems[] = {"DYG2_ref", "DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref"};
        name = fitted(stems[m % 5] + digits((m - 1) / 5 + 1) + suffix);
    }
}

// Uni decides the naming: 10 has its own three slot ranges, any other nonzero value renames slots
// 2, 3 and 9, and 0 uses the plain stems. A pattern outside the table counts as 0.
void Global_Parameter_Name(int slot, int pattern, std::string& name) {
    name.clear();
    const int uni = pattern >= 1 && pattern <= Max_Patterns ? Pattern_Records[static_cast<std::size_t>(pattern - 1)].Uni : 0;
    const std::string pat = "_pat" + digits(pattern);
    if (uni == 10) {
        if (slot <= 0) return;
        std::string format;
        const auto laue = [&](const char* stem, int n) {
            Indexed_Name(n, pattern, format);
            name = fitted(rt::format(format, stem, n, "_pat", pattern));
        };
        // The first range counts from 1 and the other two from 0: slot 11 is Laue_DEff_11, slot 12
        // Laue_Abs_0 and slot 40 Laue_flux_0.
        if (slot <= 11) laue("Laue_DEff_", slot);
        else if (slot <= 39) laue("Laue_Abs_", slot - 12);
        else laue("Laue_flux_", slot - 40);
        return;
    }
    if (slot <= 0) {
        name = fitted("GLB_unknown" + pat);
        return;
    }
    static const char* const stems[] = {"Zero",    "SyCos",   "SySin",    "Ztherm",    "Dtt1t",   "Dtt2t",
                                        "Xcross",  "Wcross",  "Lambda",   "P0_mabs",   "Cp_mabs", "Tau_mabs",
                                        "Lambda_rat"};
    std::string stem;
    // Must come first, since stems has 13 entries and would be overrun from slot 14 on. Slot 14 is
    // Bck_0.
    if (slot >= 14) stem = "Bck_" + digits(slot - 14);
    else if (uni != 0 && slot == 2) stem = "Dtt1";
    else if (uni != 0 && slot == 3) stem = "Dtt2";
    else if (uni != 0 && slot == 9) stem = "TOF_2Theta";
    else stem = stems[slot - 1];
    name = fitted(stem + pat);
}

// Names parameters 1 to count. Several codes may share one number; the first met keeps the name,
// so the order of the loops (atoms, vectors and domains of each phase, then profile and global
// slots of each pattern) decides which name a shared parameter shows. Entries of NAMPAR that no
// code refers to are left untouched.
void Build_Parameter_Names(int count) {
    if (count < 1) return;
    // Indexed by the 1-based parameter number, hence the extra element.
    std::vector<char> named(static_cast<std::size_t>(count) + 1, 0);
    std::string name;
    auto take = [&](int n, auto&& make) {
        // Skips fixed values (number 0), numbers beyond count and those already named, so the name
        // is built just when it will be used.
        if (n <= 0 || n > count || named[static_cast<std::size_t>(n)]) return;
        make(name);
        if (static_cast<std::size_t>(n - 1) < NAMPAR.size()) NAMPAR[static_cast<std::size_t>(n - 1)] = name;
        named[static_cast<std::size_t>(n)] = 1;
    };
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    int first = 0;
    for (int p = 1; p <= nph; ++p) {
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(p - 1)];
        const int nat = std::max(r.Nat, 0);
        for (int a = first; a < std::min(first + nat, NATS); ++a)  // atoms past NATS would read past the atom tables
            for (int j = 1; j <= N_Atom_Columns; ++j)
                take(code_number(Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table[static_cast<std::size_t>(j - 1)],
                                 Atom_Numbers[static_cast<std::size_t>(a)][static_cast<std::size_t>(j - 1)]),
                     [&](std::string& s) { Atom_Parameter_Name(a + 1, j, p, s); });
        // Grows by the full atom count even when the loop stopped at NATS. atom_offset sums the
        // same clamped counts, so both find a phase's atoms at the same place.
        first += nat;
        const int nvk = std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // Nvk past the vectors held would read past Propagation_Vectors
        for (int v = 1; v <= nvk; ++v)
            for (int c = 1; c <= 3; ++c)
                take(code_number(r.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Code[static_cast<std::size_t>(c - 1)],
                                 Propagation_Vector_Numbers[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(v - 1)]
                                                           [static_cast<std::size_t>(c - 1)]),
                     [&](std::string& s) { Kvector_Parameter_Name(p, v, c, s); });
        // A set number outside 1..Max_Domain_Sets means the phase contributes no domain
        // parameters.
        if (r.Domain_Set_Number >= 1 && r.Domain_Set_Number <= Max_Domain_Sets) {
            const Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
            for (int k = 1; k <= std::clamp(d.Domain_Count, 0, Max_Domains); ++k)  // a domain count past Max_Domains would read past the domain tables
                for (int i = 1; i <= 2; ++i)
                    take(code_number(d.Code[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)],
                                     static_cast<int>(d.Parameter_Number[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)])),
                         [&](std::string& s) { Domain_Parameter_Name(p, i, k, s); });
        }
    }
    for (int t = 1; t <= std::clamp(Run_Flags.NPATT, 0, Max_Patterns); ++t) {  // NPATT past Max_Patterns would read past Pattern_Records
        if (t <= Max_Phase_Patterns)
            for (int p = 1; p <= nph; ++p) {
                const auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(t - 1)];
                const auto& num = Phase_Pattern_Numbers[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(t - 1)];
                for (int j = 1; j <= N_Phase_Slots; ++j)
                    take(code_number(slots.Code[static_cast<std::size_t>(j - 1)], num[static_cast<std::size_t>(j - 1)]),
                         [&](std::string& s) { Profile_Parameter_Name(p, j, t, s); });
            }
        const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(t - 1)];
        for (int j = 1; j <= Max_Global_Parameters; ++j)
            take(code_number(pr.Global_Codes[static_cast<std::size_t>(j - 1)], pr.Global_Numbers[static_cast<std::size_t>(j - 1)]),
                 [&](std::string& s) { Global_Parameter_Name(j, t, s); });
    }
}

// ---- parser

namespace {

// A stem and its slot. For the numbered stems Bck_ and FF the slot is that of the first member,
// and the parser adds the number read from the name.
struct Stem {
    const char* text;
    int slot;
};

// Fallback for names that no builder reproduces. The parser looks for these texts anywhere in the
// name and takes the first hit, so the order of entries matters.
constexpr Stem Global_Stem_Table[] = {{"Zero", 1},     {"SyCos", 2},   {"Dtt1", 2},      {"SySin", 3},
                                      {"Dtt2", 3},     {"Ztherm", 4},  {"Dtt1t", 5},     {"Dtt2t", 6},
                                      {"Xcross", 7},   {"Wcross", 8},  {"Lambda", 9},    {"TOF_2Theta", 9},
                                      {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Lambda_rat", 13},
                                      {"Bck_", 14}};

// Matched as prefixes, first hit wins. Many stems share a slot because its name depends on the
// kind of phase; the slot is the one Atom_Stems gives them.
constexpr Stem Atom_Stem_Table[] = {
    {"X_", 1},      {"Y_", 2},      {"Z_", 3},       {"Biso_", 4},   {"Occ_", 5},     {"C1_", 6},     {"Rx_", 6},
    {"Rmom_", 6},   {"Mr_", 6},     {"C2_", 7},      {"Ry_", 7},     {"RPhi_", 7},    {"ThRGB_", 7},  {"Mi_", 7},
    {"C3_", 8},     {"Rz_", 8},     {"RThet_", 8},   {"PhRGB_", 8},  {"HChi_", 8},    {"C4_", 9},     {"Ix_", 9},
    {"Imon_", 9},   {"Dm_In_", 9},  {"HPhi_", 9},    {"C5_", 10},    {"Iy_", 10},     {"IPhi_", 10},  {"TheIn_", 10},
    {"HThet_", 10}, {"C6_", 11},    {"Iz_", 11},     {"IThet_", 11}, {"PhiIn_", 11},  {"Mphas_", 12}, {"X_RGB_", 12},
    {"C7_", 13},    {"bet11_", 13}, {"Y_RGB_", 13},  {"C8_", 14},    {"bet22_", 14},  {"Z_RGB_", 14}, {"C9_", 15},
    {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16},  {"bet13_", 17}, {"bet23_", 18},  {"FF", 19}};

// Matched as prefixes after upper-casing both sides, so spelling such as "U-cagl" also fits the
// built "U-Cagl". The first hit wins, which makes the order part of the result.
constexpr Stem Profile_Stem_Table[] = {
    {"Scale1", 1},   {"Scale", 1},    {"Scale2", 2},   {"Bover", 2},    {"Scale3", 3},   {"Sig-2", 3},
    {"U-left", 3},   {"U-cagl", 3},   {"Scale4", 4},   {"Sig-1", 4},    {"V-left", 4},   {"V-cagl", 4},
    {"Scale5", 5},   {"Sig-0", 5},    {"W-left", 5},   {"W-cagl", 5},   {"Cell_A", 6},   {"Cell_B", 7},
    {"Cell_C", 8},   {"Cell_D", 9},   {"Cell_E", 10},  {"Cell_F", 11},  {"Scale6", 12},  {"Or1", 12},
    {"Ext1", 13},    {"Or2", 13},     {"Ext2", 14},    {"Alpha0", 14},  {"Asym1", 14},   {"Ext3", 15},
    {"XTOF", 15},    {"X-left", 15},  {"X-tan", 15},   {"Ext4", 16},    {"YTOF", 16},    {"Y-left", 16},
    {"Y-cos", 16},   {"Ext5", 17},    {"ExtTOF", 17},  {"EtaPV", 17},   {"MPears", 17},  {"Ext6", 18},
    {"Strain1", 18}, {"Ext7", 19},    {"Strain2", 19}, {"Strain3", 20}, {"Strain4", 21}, {"Strain5", 22},
    {"Strain6", 23}, {"Strain7", 24}, {"Strain8", 25}, {"Strain9", 26}, {"Strain10", 27}, {"Strain11", 28},
    {"Strain12", 29}, {"Strain13", 30}, {"Strain14", 31}, {"Strain15", 32}, {"LorStr", 33}, {"Z1", 34},
    {"G-Size", 34},  {"Beta0", 35},   {"Asym2", 35},   {"Alpha1", 36},  {"Asym3", 36},   {"Beta1", 37},
    {"Asym4", 37},   {"Shift1", 38},  {"Shift2", 39},  {"Shift3", 40},  {"TOF_Abs1", 41}, {"SL_asym", 41},
    {"Shp1", 41},    {"TOF_Abs2", 42}, {"DL_asym", 42}, {"Shp2", 42},   {"U-Lam2", 43},  {"V-Lam2", 44},
    {"W-Lam2", 45},  {"Gam-2", 46},   {"U-Rght", 46},  {"Gam-1", 47},   {"V-Rght", 47},  {"Gam-0", 48},
    {"W-Rght", 48},  {"LStr", 49},    {"EtaRght0", 49}, {"LSiz", 50},   {"X-Rght", 50},  {"Z0", 51},
    {"L-Size", 51},  {"Size1", 51},   {"Size2", 52},   {"Size3", 53},   {"Size4", 54},   {"Size5", 55},
    {"Size6", 56},   {"Size7", 57},   {"Size8", 58},   {"Size9", 59},   {"Alph0t", 60},  {"Beta0t", 61},
    {"Alph1t", 62},  {"Beta1t", 63},  {"D2_Shf", 64},  {"D4_Shf", 70},  {"Shf", 64},     {"PO_MDol_", 85},
    {"PO_Frac_", 86}, {"phZero", 95}, {"phSyCos", 96}, {"phSySin", 97}, {"DHG2_ref", 98}, {"DHLo_ref", 99},
    {"Shft_ref", 100}, {"Scale7", 20}, {"Scale8", 21}, {"Scale9", 22},  {"Scale10", 23}, {"Scale11", 24},
    {"Scale12", 25}, {"Scale13", 26}, {"Scale14", 27}, {"Scale15", 28}, {"Scale16", 29}, {"Scale17", 30},
    {"Scale18", 31}, {"Scale19", 32}, {"Scale20", 33}, {"Scale21", 34}, {"Scale22", 36}, {"Scale23", 37},
    {"Scale24", 38}};

// Position 1 to 5 is the place within a group of five slots; DYG2 is last because its remainder in
// Profile_Parameter_Name is 0. Each has eight characters, so the reflection number starts at
// column 9.
constexpr const char* Special_Stems[] = {"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF", "DYG2_REF"};

// One free-format integer from columns i..j (1-based) of the name.
int read_int(const std::string& name, int i, int j, int& target) {
    // Columns are clamped to the text, so an absent or reversed range ends in the error return
    // below instead of an exception from substr.
    if (i < 1) i = 1;
    if (j > static_cast<int>(name.size())) j = static_cast<int>(name.size());
    if (j < i) return 1;
    const std::string text = name.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1));
    if (text.find_first_not_of(' ') == std::string::npos) return 1;
    int v = 0;
    const rt::IoResult r = rt::read_list_from(text, v);
    // Makes sure a failed read gives a nonzero status even when iostat itself is 0. target is
    // written just on success.
    if (!r.ok()) return r.iostat != 0 ? r.iostat : 1;
    target = v;
    return 0;
}

bool same_name(const std::string& built, const std::string& given) {
    // Case and leading blanks of the given name do not count. The empty test matters because
    // unused slots build empty names, which would otherwise match a blank input.
    return !built.empty() && odx::Upper_Case(built) == odx::Upper_Case(odx::ftext::adjustl(given));
}

// Number of atoms in the phases before this one, so atom i of the phase is global atom offset + i.
// The caller must have checked the phase against the table.
int atom_offset(int phase) {
    int first = 0;
    for (int p = 1; p < phase; ++p) first += std::max(Phase_Records[static_cast<std::size_t>(p - 1)].Nat, 0);
    return first;
}

}  // namespace

// The suffixes decide the kind: "_ph" with "_pat" is 3, "_pat" alone is 1, a leading Kx, Ky or Kz
// is 4, and the rest is tried as an atom name, kind 2. An unrecognised name gives a default ref
// and status 1.
void Parse_Parameter_Name(const std::string& name, Parameter_Reference& ref, int& status) {
    ref = Parameter_Reference{};
    status = 0;
    const std::string stripped = name.substr(std::min(name.size(), name.find_first_not_of(' ')));  // an all-blank name gives npos; substr of it would throw
    const std::string lead = stripped.substr(0, 2);
    std::string U = odx::Upper_Case(stripped);
    U.resize(30, ' ');
    // Gives a 1-based column, or 0 if the text is absent, so the result serves both as a flag and
    // as a column for read_int. The search is case-sensitive and takes the first occurrence.
    const auto pos = [&](const char* s) {
        const auto p = name.find(s);
        return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
    };
    const int a = pos("_pat"), h = pos("_ph");
    const int len = static_cast<int>(name.size());
    auto not_recognised = [&] {
        ref = Parameter_Reference{};
        status = 1;
    };
    std::string built;
    // Global, atom and phase-and-pattern names are first looked for among the names their
    // builders make, so that a built name gives back the slot it was made from: the stem
    // tables alone take Strain10 for Strain1, Scale10 for Scale1, X_RGB_ for X_, and know no
    // Dom_x. For these kinds a phase or pattern beyond the run's tables is not recognised.

    if (a && h) {  // phase and pattern
        ref.kind = 3;
        // In "Scale_ph1_pat2", h is 6 and a is 10, so the phase is read from column 9 and the
        // pattern from column 14.
        status = read_int(name, h + 3, a - 1, ref.phase);
        status = read_int(name, a + 4, len, ref.pattern);
        if (ref.phase < 1 || ref.phase > std::min(Run_Flags.Nph, NPHT) || ref.pattern < 1 ||  // a phase or pattern past the tables would read past them
            ref.pattern > std::min(Run_Flags.NPATT, Max_Phase_Patterns))
            return not_recognised();
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ref.phase - 1)];
        for (int j = 1; j <= N_Phase_Slots; ++j) {
            Profile_Parameter_Name(ref.phase, j, ref.pattern, built);
            if (same_name(built, name)) {
                ref.slot = j;
                return;
            }
        }
        const int nsp = r.Pattern[static_cast<std::size_t>(ref.pattern - 1)].Nsp_Ref;
        for (int k = 1; k <= 5; ++k) {
            if (U.rfind(Special_Stems[k - 1], 0) != 0 || nsp == 0) continue;
            // find counts from 0, so u is also the 1-based column of the last digit. In
            // "DHLO_REF3_PH1", u is 9 and column 9 holds the 3.
            const auto u = U.find('_', 8);
            int n = 0;
            if (u == std::string::npos || read_int(U, 9, static_cast<int>(u), n) != 0) return not_recognised();
            // Inverse of the m formula in Profile_Parameter_Name: DHLo_ref3 has n = 3 and k = 2,
            // giving 12 slots past Last_Labelled_Slot.
            ref.slot = r.Last_Labelled_Slot + 5 * (n - 1) + k;
            return;
        }
        for (const Stem& s : Profile_Stem_Table)
            if (U.rfind(odx::Upper_Case(s.text), 0) == 0) {
                ref.slot = s.slot;
                return;
            }
        for (int k = 1; k <= r.Furth; ++k) {
            // Label k belongs to slot 97 + k, stored at index slot - 1, the same indexing the name
            // builder uses.
            const auto s = static_cast<std::size_t>(97 + k - 1);
            const std::string given = s < r.Parameter_Labels.size() ? r.Parameter_Labels[s] : std::string();
            const std::string label =
                odx::Upper_Case(odx::ftext::trimmed(given)) + "_PH" + digits(ref.phase) + "_PAT" + digits(ref.pattern);
            if (U.find(label) != std::string::npos) {
                ref.slot = 97 + k;
                return;
            }
        }
        return not_recognised();
    }
    if (a) {  // global parameter of a pattern
        ref.kind = 1;
        status = read_int(name, a + 4, len, ref.pattern);
        if (ref.pattern < 1 || ref.pattern > std::min(Run_Flags.NPATT, Max_Patterns)) return not_recognised();  // a pattern past Max_Patterns would read past Pattern_Records
        for (int j = 1; j <= Max_Global_Parameters; ++j) {
            Global_Parameter_Name(j, ref.pattern, built);
            if (same_name(built, name)) {
                ref.slot = j;
                return;
            }
        }
        for (const Stem& s : Global_Stem_Table) {
            if (U.find(odx::Upper_Case(s.text)) == std::string::npos) continue;
            if (s.slot <= 13) {
                ref.slot = s.slot;
            } else {
                int n = 0;
                // The digits of Bck_ start at column 5 and end before "_pat": "Bck_12_pat1" reads
                // 12 and gives slot 26. If they cannot be read, status is nonzero and the slot is
                // not set.
                status = read_int(name, 5, a - 1, n);
                if (status == 0) ref.slot = 14 + n;
            }
            return;
        }
        return not_recognised();
    }
    if (lead == "Kx" || lead == "Ky" || lead == "Kz") {
        ref.kind = 4;
        // x, y and z are consecutive letters, so this gives 1, 2 or 3, matching the component
        // argument of Kvector_Parameter_Name.
        ref.slot = lead[1] - 'x' + 1;
        status = read_int(name, h + 3, len, ref.phase);
        const int u = pos("_");
        // The vector number lies between the first underscore and "_ph": in "Kx_2_ph1" that is
        // column 4.
        status = read_int(name, u + 1, h - 1, ref.vector);
        return;
    }
    // Atom parameter.
    ref.kind = 2;
    status = read_int(name, h + 3, len, ref.phase);
    if (ref.phase < 1 || ref.phase > std::min(Run_Flags.Nph, NPHT)) return not_recognised();  // a phase past NPHT would read past Phase_Records
    const int first = atom_offset(ref.phase);
    const int nat = std::max(Phase_Records[static_cast<std::size_t>(ref.phase - 1)].Nat, 0);
    // Builds the name of each slot of each atom in the phase and compares. Where two atoms carry
    // the same label, the first in the table is returned.
    for (int at = first + 1; at <= std::min(first + nat, NATS); ++at)  // atoms past NATS would read past the atom tables
        for (int j = 1; j <= N_Atom_Columns; ++j) {
            Atom_Parameter_Name(at, j, ref.phase, built);
            if (same_name(built, name)) {
                ref.slot = j;
                ref.atom = at;
                return;
            }
        }
    // No built name matched, so stem and label are now looked up separately. This accepts a stem
    // that differs from the one the phase would give the slot, such as "Rx_" where the builder
    // writes "Rmom_".
    bool found = false;
    for (const Stem& s : Atom_Stem_Table) {
        if (U.rfind(odx::Upper_Case(s.text), 0) != 0) continue;
        found = true;
        if (s.slot <= 18) {
            ref.slot = s.slot;
        } else {
            int n = 0;
            const int u = pos("_");
            // In "FF3_Fe_ph1" the first underscore is column 4, so column 3 is read and the slot
            // becomes 18 + 3 = 21, as in Atom_Parameter_Name.
            status = read_int(name, 3, u - 1, n);
            if (status == 0) ref.slot = 18 + n;
        }
        break;
    }
    if (!found || nat == 0) return not_recognised();
    for (int at = first + 1; at <= std::min(first + nat, NATS); ++at) {  // atoms past NATS would read past the atom tables
        const std::string label = odx::ftext::trimmed(Atom_Records[static_cast<std::size_t>(at - 1)].Atom);
        // The label may stand anywhere in the name and its case must agree; the first atom in
        // table order that fits is taken. Empty labels are passed over because find would report
        // them in any name.
        if (!label.empty() && name.find(label) != std::string::npos) {
            ref.atom = at;
            return;
        }
    }
    not_recognised();
}

}  // namespace korvane
