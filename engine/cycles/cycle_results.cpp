/*
 * Applies the parameter shifts of a refinement cycle to the atoms of each active phase and lists
 * the outcome. Cycle_Results decides from the cycle number and state what is written, then walks
 * the phases while keeping the offset of their first atom. Within a phase, atom_slot changes one
 * parameter and leaves its shift and sigma in Buffers, from which the listing functions read them
 * back. Buffers is indexed by slot and not by atom, so an atom's lines have to be written before
 * the next atom is updated. Unit 7 takes the cycle listing, unit 8 the final summary and unit 2
 * the archive. Restraints, magnetic and profile parameters follow the atoms, and pattern results
 * come last.
 */
#include "cycles/cycle_results.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "control_file/refinement_codes.h"
#include "cycles/adp_analysis.h"
#include "cycles/cycle_results_internal.h"
#include "cycles/magnetic_update.h"
#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "cycles/soft_restraints.h"
#include "data/reflection_lists.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/setup_state.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

using namespace cycle_results_detail;

namespace {

int pattern_count() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }  // NPATT past Max_Patterns would read past Pattern_Records
bool pattern_used(int p) { return PAT_USED(p); }

// Deviation printed as an integer in parentheses: truncated toward zero. A value beyond
// the int range (or NaN) has no conversion in C++ (undefined behaviour); it prints as the
// asterisks of its field.
int itrunc(float v) {
    // The negated comparison also catches NaN, which fails every ordered test and so ends up as
    // INT_MAX. The limit 2.0e9 lies a little below the largest int, 2147483647.
    if (!(std::fabs(v) < 2.0e9f)) return v < 0.0f ? INT_MIN : INT_MAX;
    return static_cast<int>(v);
}

// Updates slot s (1-based) of atom a (0-based) with relaxation r; the listed sigma is
// capped at 0.999999 when cap is set (SVALX keeps the true value).
void atom_slot(int a, int s, float r, bool cap, bool ff_guard = false) {
    // Here a is 0-based and s is 1-based, so slot 4 of the first atom is
    // Atom_Records[0].Atom_Parameter_Table[3], and the number and code tables shift their index in
    // the same way.
    Atom_Record& at = Atom_Records[a];
    const int k = Atom_Numbers[a][s - 1];
    float& shift = Buffers.shift[s - 1];
    float& sigma = Buffers.sigma[s - 1];
    // A slot without a parameter number is not refined. Its buffers must still be zeroed, or the
    // listing would show the shift and sigma that another atom left in the same slot.
    if (k <= 0) {
        shift = sigma = 0.0f;
        return;
    }
    const float m = at.Atom_Code_Table[s - 1];
    Slot_Shift sh = Slot_Shift_Of(k, m, r);
    // The guard must come before Apply_Slot_Shift, while the table still holds the previous value.
    // It acts on shifts above 10 in either direction, and only for callers that pass ff_guard; a
    // shift of exactly 10 is applied.
    if (ff_guard && std::fabs(sh.shift) > 10.0f) {
        sh = Slot_Shift{};
        Write_Message(" Warning! A form-factor parameter is undergoing a crazy variation!");
        Write_Message(" Program is fixing such parameter to its previous value! ");
        rt::write(7, "(/,A,/,A)", " ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
                  "       Program is fixing such parameter to its previous value (s.d. unreliable)");
    }
    Apply_Slot_Shift(at.Atom_Parameter_Table[s - 1], k, m, sh, Run_Flags.Nre, NREFPAR);
    shift = sh.shift;
    // The cap keeps the integer sigmas of B and occupancy within their three-digit field: a sigma
    // of 2.5 would need 2500, but 0.999999 * 1000 truncates to 999. Only the buffered copy is
    // capped.
    sigma = cap && sh.sigma >= 1.0f ? 0.999999f : sh.sigma;
}

float v_of(int a, int s) { return Atom_Records[a].Atom_Parameter_Table[s - 1]; }
float d_of(int s) { return Buffers.shift[s - 1]; }
float s_of(int s) { return Buffers.sigma[s - 1]; }

// Value, shift, sigma of slots first..last, each times its factor.
std::vector<float> vds(int a, int first, int last, float factor = 1.0f) {
    // The numbers come out interleaved as value, shift, sigma for one slot after another, which is
    // the order of the listing columns. Slots 13 to 18 therefore give 18 numbers, two rows of
    // nine. One factor scales all three, so a conversion to degrees keeps them consistent.
    std::vector<float> r;
    for (int s = first; s <= last; ++s) {
        r.push_back(v_of(a, s) * factor);
        r.push_back(d_of(s) * factor);
        r.push_back(s_of(s) * factor);
    }
    return r;
}

// Properties of a phase that decide which blocks are updated and printed. They are worked out once
// by classify, so that the later steps of phase_results agree with each other.
struct Phase_Class {
    bool structure = false;
    bool nuclear_only = false;
    bool magnetic = false;
    bool displacement_waves = false;
    bool spherical = false;
    bool betas = false;
};

// Most choices rest on |Jbt|, with its sign and MagMat, Isy and DepMat refining them. For example,
// Jbt = 15 with MagMat = 0 is nuclear only, while the same type with MagMat = 2 is magnetic; a
// nonzero DepMat adds displacement waves in both cases. The offset is the number of atoms stored
// ahead of this phase.
Phase_Class classify(int t, int offset) {
    const Phase_Record& r = Phase_Records[t - 1];
    const int aj = std::abs(r.Jbt);
    Phase_Class c;
    c.structure = aj != 2 && aj != 3;
    const bool combined = r.Jbt == -6 || (aj == 10 && r.Isy == 2);
    c.nuclear_only = aj != 1 && aj != 5 && !combined && ((aj != 10 && aj != 15) || r.MagMat == 0);
    // The two flags are exact complements, so a phase either has slots 6 to 8 updated with its
    // atoms or goes through Update_Magnetic_Parameters later.
    c.magnetic = !c.nuclear_only;
    c.displacement_waves = aj == 15 && r.DepMat != 0;
    c.spherical = r.Jbt < 0 && c.magnetic && r.Jbt != -6;
    // Atoms past the atom table would be read beyond its end.
    const int nat = std::clamp(r.Nat, 0, NATS - offset);
    // For type -6 the sign alone does not settle the spherical flag: slot 12 of the atoms does,
    // when above 1. The search stops after the first atom with N_t = 3, which is itself still
    // examined.
    if (r.Jbt == -6) {
        for (int i = 0; i < nat; ++i) {
            const Atom_Record& at = Atom_Records[offset + i];
            if (at.Atom_Parameter_Table[11] > 1.0f) c.spherical = true;
            if (at.N_t == 3) break;
        }
    }
    // A single atom with N_t = 3 is enough to send a magnetic phase through anisotropic_block,
    // whatever its Atom_Par_Level.
    if (c.magnetic)
        for (int i = 0; i < nat; ++i)
            if (Atom_Records[offset + i].N_t == 3) c.betas = true;
    return c;
}

void set_layer_factors(int t) {
    // The factors are shared between phases, so they are reset first; otherwise the axis scaling
    // of one phase would carry over to the next.
    Layer_Listing_Factors.fill(1.0f);
    const Phase_Record& r = Phase_Records[t - 1];
    if (r.Layer_Axis >= 1 && r.Layer_Axis <= 3) {
        const int i = r.Layer_Axis - 1;
        // Only the printed coordinate along the layer axis is scaled. With a cell length of 25, a
        // stored 0.1 is listed as 2.5 and its shift and sigma are multiplied by 25 too, while the
        // atom table keeps 0.1.
        Layer_Listing_Factors[i] = r.Cell.lengths[i];
    }
}

void phase_headers(int t, const Phase_Class& c, const Call_Flags& f) {
    const Phase_Record& r = Phase_Records[t - 1];
    const std::string name = pad(r.Phase_Name, 164);
    // With |Jbt| = 4 the atom lines carry two extra angles, slots 7 and 8, so the headings differ.
    // atom_lines makes the same test, and both must change together for headings and columns to
    // match.
    const bool rigid = std::abs(r.Jbt) == 4;
    if (f.list) {
        rt::write(7, "(' ',87('-'),/,A,I2,A,A70,/,' ',87('-'))", " => Phase ", t, " Name: ", name);
        if (c.structure) {
            if (rigid)
                rt::write(7, "(A,//,2A,/,3A,/)", " => New parameters, shifts, and standard deviations",
                          " Atom        x1     dx1     sx1       y2     dy2     sy2       ",
                          "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5",
                          "          Thet7     dP7     sT7     Phi8     dP8     sP8");
            else
                rt::write(7, "(A,//,3A,/)", " => New parameters, shifts, and standard deviations",
                          " Atom        x       dx      sx       y       dy      sy       ",
                          "z       dz      sz       B       dB      sB", "      occ.    docc.   socc.");
        }
    }
    if (f.last) {
        const std::vector<char> dashes(78, '-');
        rt::write(8, "(/,78A1,/,A,I2,1X,A40,A20,/,78A1,/)", dashes, " => Phase No. ", t, name,
                  pad(r.Space_Group_Symbol, 20), dashes);
        for (int p = 1; p <= pattern_count(); ++p) {
            if (!pattern_used(p) || r.Pattern[p - 1].Contribution == 0) continue;
            const Pattern_Record& pr = Pattern_Records[p - 1];
            // The suffix is text only; the count is not divided here. With two different
            // wavelengths 240 reflections print as 240/2, and with equal ones as 240 alone.
            const char* suffix = std::fabs(pr.Lambda1 - pr.Lambda2) > 1.0e-6f ? "/2" : "  ";
            rt::write(8, "(A,I3,A,I6,A,/)", " =>  No. of reflections for pattern#: ", p, ":", NREFL[t - 1][p - 1],
                      suffix);
        }
        // Archive records are nested in the last-cycle branch, in line with Cycle_Results, which
        // sets archive only together with last.
        if (f.archive) {
            rt::write(2, "(A,I1,1X,A30)", "PHAS", t, name);
            rt::write(2, "(A,A20)", "SPGR ", pad(r.Space_Group_Symbol, 20));
            rt::write(2, "(A,I4)", "NATM ", r.Nat);
            rt::write(2, "(A,4I4)", "COND ", r.Jbt, Atom_Par_Level(t), r.Str, r.Furth);
        }
        if (c.structure) {
            if (rigid) {
                rt::write(8, "(/,A,/)", "   ==> ATOM PARAMETERS (Rigid Body description) :");
                rt::write(8, "(A)",
                          "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
                rt::write(8, "(A)", "            Thet7   sT7    Phi8   sP8");
            } else {
                rt::write(8, "(/,A,/)", " ==> ATOM PARAMETERS:");
                rt::write(8, "(A)",
                          "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
            }
        }
    }
}

// Must be called straight after the atom_slot calls for the same atom: values come from the atom
// table, but shifts and sigmas come from Buffers, which the next atom overwrites.
void atom_lines(int t, int a, const Phase_Class& c, const Call_Flags& f) {
    const Phase_Record& r = Phase_Records[t - 1];
    const Atom_Record& at = Atom_Records[a];
    const auto& fac = Layer_Listing_Factors;
    const std::string label = pad(at.Atom, 6);
    const bool rigid = std::abs(r.Jbt) == 4;
    // Angles are stored in radians. From Vek[0] = 1 upwards they are printed in degrees, with
    // three decimals instead of five.
    const bool degrees = at.Vek[0] >= 1;
    if (f.archive && c.structure) {
        // The archive gets the stored values, without the layer factors used in the listings
        // below.
        rt::write(2, "(A,A,5F10.5,2I3,I5)", "ATOM ", label, std::array<float, 5>{v_of(a, 1), v_of(a, 2), v_of(a, 3), v_of(a, 4), v_of(a, 5)},
                  at.In, at.Fin, at.Spc);
        rt::write(2, "(A,5F10.5)", "SIGM     ", std::array<float, 5>{s_of(1), s_of(2), s_of(3), s_of(4), s_of(5)});
    }
    if (!c.structure) return;
    if (f.list) {
        std::vector<float> v;
        for (int s = 1; s <= 5; ++s) {
            // Slots 4 and 5 go through the same product, but their factors stay at 1 because
            // set_layer_factors changes at most one of the first three.
            const float k = fac[s - 1];
            v.insert(v.end(), {v_of(a, s) * k, d_of(s) * k, s_of(s) * k});
        }
        rt::write(7, "(1X,A,2X,5(3F8.5,1X))", label, v);
        if (rigid) {
            if (!degrees)
                rt::write(7, "(1X,8X,2(3F8.5,1X))", vds(a, 7, 8));
            else
                rt::write(7, "(1X,8X,2(3F8.3,1X))", vds(a, 7, 8, Degrees));
        }
    }
    if (f.last) {
        const int mult = Site_Mult[static_cast<std::size_t>(a)];
        // Each sigma is given in units of the last printed decimal: 100000 for the five decimals
        // of a coordinate and 1000 for the three of B and occupancy. A coordinate sigma of
        // 0.000237 prints as 23, being truncated and not rounded.
        rt::write(8, "(1X,A,1X,3(F8.5,'(',I4,') '),2(F6.3,'(',I3,') '),I4)", label, v_of(a, 1) * fac[0],
                  itrunc(s_of(1) * 100000.0f * fac[0]), v_of(a, 2) * fac[1], itrunc(s_of(2) * 100000.0f * fac[1]),
                  v_of(a, 3) * fac[2], itrunc(s_of(3) * 100000.0f * fac[2]), v_of(a, 4), itrunc(s_of(4) * 1000.0f),
                  v_of(a, 5), itrunc(s_of(5) * 1000.0f), mult);
        if (rigid) {
            if (!degrees)
                rt::write(8, "(A,2(F8.5,A,I4,A))", "        ", v_of(a, 7), "(", itrunc(s_of(7) * 100000.0f), ") ",
                          v_of(a, 8), "(", itrunc(s_of(8) * 100000.0f), ") ");
            else
                rt::write(8, "(A,2(F8.3,A,I4,A))", "        ", v_of(a, 7) * Degrees, "(",
                          itrunc(s_of(7) * 57295.77951308232f), ") ", v_of(a, 8) * Degrees, "(",
                          itrunc(s_of(8) * 57295.77951308232f), ") ");
        }
    }
}

// Displacement waves: Dx Dy Dz (real), Dx Dy Dz (imaginary) and DPhas of wave w in
// slots 19 + 7(w-1) .. 25 + 7(w-1).
constexpr int Max_Waves = (N_Atom_Columns - 18) / 7;

// All waves of an atom are updated before its lines are printed. This works because each wave has
// seven slots of its own, so none overwrites the buffered shift of another: wave 1 uses 19 to 25
// and wave 2 uses 26 to 32.
void displacement_waves(int t, int offset, int nat, const Call_Flags& f) {
    (void)t;
    if (f.list)
        rt::write(7, "(//,A,//,A)", " => Atomic Displacement parameters, shifts, and standard deviations",
                  " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas");
    if (f.last)
        rt::write(8, "(/,A,//,A,/)", " ==> Atomic Displacement parameters:",
                  "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
    for (int i = 0; i < nat; ++i) {
        const int a = offset + i;
        // Waves past slot 64 would read and write beyond the atom's slots.
        const int waves = std::clamp(Atom_Records[a].Nki, 0, Max_Waves);
        // An atom without waves still gets one set of lines below, read from slots 19 to 25.
        // Clearing them keeps the shifts and sigmas of the atom before it out of those lines.
        for (int s = 19; s <= 25; ++s) Buffers.shift[s - 1] = Buffers.sigma[s - 1] = 0.0f;
        for (int w = 1; w <= waves; ++w)
            for (int s = 19 + 7 * (w - 1); s <= 25 + 7 * (w - 1); ++s) atom_slot(a, s, Run_Flags.R_at, true);
        const std::string label = pad(Atom_Records[a].Atom, 6);
        for (int w = 1; w <= std::max(waves, 1); ++w) {
            const int b = 19 + 7 * (w - 1);
            if (f.list) {
                if (w == 1) {
                    rt::write(7, "(1X,A,2X,3(3F8.5,1X))", label, vds(a, b, b + 2));
                    rt::write(7, "(1X,A,2X,4(3F8.5,1X),A)", "    ", vds(a, b + 3, b + 6), "  <-- imaginary component+phase");
                } else {
                    rt::write(7, "(A,3(3F8.5,1X))", "         ", vds(a, b, b + 2));
                    rt::write(7, "(A,4(3F8.5,1X),A)", "         ", vds(a, b + 3, b + 6),
                              "  <-- imaginary component+phase");
                }
            }
            if (f.last) {
                // value and INT(sigma 1e5) of each slot
                auto line = [&](const char* fmt, std::string_view lead, int first, int last, const char* tail) {
                    std::array<float, 4> v{};
                    std::array<int, 4> n{};
                    for (int s = first; s <= last; ++s) {
                        v[s - first] = v_of(a, s);
                        n[s - first] = itrunc(s_of(s) * 100000.0f);
                    }
                    if (last - first == 2)
                        rt::write(8, fmt, lead, v[0], n[0], v[1], n[1], v[2], n[2]);
                    else
                        rt::write(8, fmt, lead, v[0], n[0], v[1], n[1], v[2], n[2], v[3], n[3], tail);
                };
                // The first call prints the three real components; the second spans four slots,
                // the imaginary components and the phase, which makes the lambda take its other
                // branch with the trailing text.
                line("(1X,A,2X,3(F8.5,'(',I4,') '))", label, b, b + 2, "");
                line("(1X,A,2X,4(F8.5,'(',I4,') '),A)", w == 1 ? "      " : "    ", b + 3, b + 6,
                     " <-- imaginary components");
            }
        }
    }
}

// Rigid-body internal coordinates (slots 9..15) or betas (13..18) of the atoms. In a
// form-factor phase the betas are guarded as the form-factor parameters are.
void anisotropic_block(int t, int offset, int nat, const Call_Flags& f, bool form_factor_phase) {
    // A rigid-body phase uses slots 9 to 15 as internal coordinates, so for it slots 13 to 15 are
    // Yo, Zo and Chi and not betas. The two meanings overlap, and an atom goes through just one of
    // the branches below.
    const bool rigid = std::abs(Phase_Records[t - 1].Jbt) == 4;
    const auto& fac = Layer_Listing_Factors;
    if (rigid) {
        if (f.list)
            rt::write(7, "(/,2A,/,2A,/,A,/)", " Atom        r9       dr9       sr9",
                      "     the10      dt10      st10     phi11      dP11      sP11",
                      "           Xo12      dX12      sX12      Yo13      dY13      sY13",
                      "      Zo14      dZ14      sZ14", "          Chi15      dC15      sC15");
        if (f.last)
            rt::write(8, "(/,A,//,A,/,A,/)", " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
                      " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
                      "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
    } else {
        if (f.list)
            rt::write(7, "(/,2A,/,2A)", " Atom         B11      DB11      SB11       B22      DB22",
                      "      SB22       B33      DB33      SB33", "              B12      DB12      ",
                      "SB12       B13      DB13      SB13       B23      DB23      SB23");
        if (f.last)
            rt::write(8, "(/,A,//,A,/,A,/)", " =>   Anisotropic Betas*1E04",
                      " Name        B11     B22     B33     B12     B13     B23  ",
                      "            sB11    sB22    sB33    sB12    sB13    sB23  ");
    }
    for (int i = 0; i < nat; ++i) {
        const int a = offset + i;
        const Atom_Record& at = Atom_Records[a];
        const std::string label = pad(at.Atom, 6);
        if (!rigid) {
            // These shifts are relaxed with R_an, not the R_at used for positions, and their
            // sigmas are not capped.
            for (int s = 13; s <= 18; ++s) atom_slot(a, s, Run_Flags.R_an, false, form_factor_phase);
            if (f.list) rt::write(7, "(1X,A,9F10.6,/,7X,9F10.6)", label, vds(a, 13, 18));
            if (f.last) {
                std::array<float, 6> b{}, sb{};
                for (int s = 13; s <= 18; ++s) {
                    // Betas are stored unscaled and multiplied by 10^4 only for the summary.
                    // Analyse_Anisotropic_U expects that same scale, so b can be handed on as it
                    // is: a stored 0.005 is printed and passed as 50.
                    b[s - 13] = v_of(a, s) * 10000.0f;
                    sb[s - 13] = s_of(s) * 10000.0f;
                }
                rt::write(8, "(1X,A,1X,6F8.1,/,8X,6F8.1)", label, b, sb);
                Analyse_Anisotropic_U(t, b);
            }
            continue;
        }
        for (int s = 9; s <= 15; ++s) atom_slot(a, s, Run_Flags.R_an, false);
        const bool held = at.Vek[0] < 1;
        const int type = at.Mag[0];
        // Factor of each of the seven slots: angles in degrees, positions times fac.
        std::array<float, 7> k{1, 1, 1, fac[0], fac[1], fac[2], 1};
        // The type decides which of slots 10 and 11 are angles: both for 0 and 3, only slot 10 for
        // 2, neither otherwise. Slot 15 is always one. With type 2, a slot 10 of 0.5 rad is shown
        // as 28.648 while slot 11 keeps its stored number.
        if (!held) {
            k[6] = Degrees;
            if (type == 0 || type == 3) k[1] = k[2] = Degrees;
            if (type == 2) k[1] = Degrees;
        }
        if (f.list) {
            // Angles in radians: the listing shows the seven slots as held, the layer
            // factors only go to the summary line.
            std::vector<float> v;
            for (int s = 9; s <= 15; ++s) {
                const float q = held ? 1.0f : k[s - 9];
                v.insert(v.end(), {v_of(a, s) * q, d_of(s) * q, s_of(s) * q});
            }
            if (held)
                rt::write(7, "(1X,A,9F10.6,/,7X,9F10.6,/,7X,9F10.6,/,7X,9F10.6)", label, v);
            else
                rt::write(7, "(1X,A,3F10.6,6F10.3,/,7X,9F10.6,/,7X,3F10.3,6F10.6,/,7X,9F10.6)", label, v);
        }
        if (f.last) {
            std::vector<float> v;
            // With angles in radians the seven values come first and then the seven sigmas,
            // matching the two heading lines. In degrees each value is followed by its own sigma,
            // because the format gives the angle pairs three decimals and the other pairs five.
            if (held) {
                for (int s = 9; s <= 15; ++s) v.push_back(v_of(a, s) * k[s - 9]);
                for (int s = 9; s <= 15; ++s) v.push_back(s_of(s) * k[s - 9]);
                rt::write(8, "(1X,A,6(1X,F9.5),/,7X,8(1X,F9.5))", label, v);
            } else {
                for (int s = 9; s <= 15; ++s) {
                    v.push_back(v_of(a, s) * k[s - 9]);
                    v.push_back(s_of(s) * k[s - 9]);
                }
                rt::write(8, "(1X,A,2(1X,F9.5),4(1X,F9.3),/,7X,6(1X,F9.5),2(1X,F9.3))", label, v);
            }
        }
    }
}

// updated_to: the last slot from 13 on that the block before has already shifted in this
// cycle (18 for the betas, 15 for the rigid-body coordinates, 12 for none): a shift is
// applied once; the listing shows what that block found.
void form_factor_block(int t, int offset, int nat, const Call_Flags& f, int updated_to) {
    const bool rigid = Phase_Records[t - 1].Jbt == 4;
    if (f.list) {
        rt::write(7, "(/,1X,A,/)", "=>", "Form-Factor Parameters and ADPs:");
        rt::write(7, "(/,1X,A)", "Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..");
        rt::write(7, "(/,1X,A,/)", "Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23");
    }
    if (f.last) {
        rt::write(8, "(/,1X,A,A,/)", "=>", "Form-Factor Parameters and ADPs:");
        for (const char* h : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                              "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                              "            f8        f9       f10       f11       f12       f13       f14",
                              "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                              "         bet11     bet22     bet33     bet12     bet13     bet23          ",
                              "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23          "})
            rt::write(8, "(A)", h);
    }
    for (int i = 0; i < nat; ++i) {
        const int a = offset + i;
        const Atom_Record& at = Atom_Records[a];
        // In a phase with Jbt = 4, atoms with N_t below 4 are passed over entirely: none of their
        // slots is shifted or listed in this block.
        if (rigid && at.N_t < 4) continue;
        // The start follows from what has already been shifted: 18 gives slots 19 to 64, 15 gives
        // 16 to 64 and 12 gives 13 to 64. Starting lower would add the same shift twice. The guard
        // against large shifts is on for all of them.
        for (int s = std::max(13, updated_to + 1); s <= 64; ++s) atom_slot(a, s, Run_Flags.R_an, false, true);
        const std::string label = pad(at.Atom, 6);
        auto values = [&](int first, int last) {
            std::vector<float> r;
            for (int s = first; s <= last; ++s) r.push_back(v_of(a, s));
            return r;
        };
        auto sigmas = [&](int first, int last) {
            std::vector<float> r;
            for (int s = first; s <= last; ++s) r.push_back(s_of(s));
            return r;
        };
        if (f.list) rt::write(7, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", label, vds(a, 13, 32));
        if (f.last)
            rt::write(8, "(1X,A,7(1X,F9.5),/,3(7X,7(1X,F9.5),/))", label, values(19, 25), sigmas(19, 25),
                      values(26, 32), sigmas(26, 32));
        // The atom's type name selects how the moment is formed; for any other name no moment line
        // is printed.
        const std::string typ = odx::ftext::trimmed(at.Typ);
        const bool dipole = typ == "DIPO" || typ == "DISP" || typ == "HXAP" || typ == "QUAD";
        const bool multipole = typ == "MULT";
        float moment = 0.0f, moment_sigma = 0.0f;
        if (dipole) {
            moment = v_of(a, 19);
            moment_sigma = s_of(19);
        } else if (multipole) {
            // For MULT the moment is the sum of slots 19 and 21. The sigmas are added directly and
            // not in quadrature, so 0.03 and 0.04 are listed as 0.07.
            moment = v_of(a, 19) + v_of(a, 21);
            moment_sigma = s_of(19) + s_of(21);
            if (f.list) rt::write(7, "(9(5X,6F12.6,/))", vds(a, 33, 50));
            if (f.last)
                rt::write(8, "(4(5X,7(1X,F9.5),/),2(5X,4(1X,F9.5),/))", values(33, 39), sigmas(33, 39), values(40, 46),
                          sigmas(40, 46), values(47, 50), sigmas(47, 50));
        }
        if (at.N_t == 5) {
            if (f.list) rt::write(7, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", label, vds(a, 13, 18));
            if (f.last)
                rt::write(8, "(1X,A,6(1X,F9.5),/,3(5X,6(1X,F9.5),/))", label, values(13, 18), sigmas(13, 18));
        }
        if (dipole || multipole) {
            const char* fmt = "(8X,A,F10.4,A,F10.4,A,/)";
            if (f.list) rt::write(7, fmt, "Magnetic Moment: ", moment, " (+/- ", moment_sigma, ") Bohr magnetons");
            if (f.last) rt::write(8, fmt, "Magnetic Moment: ", moment, " (+/- ", moment_sigma, ") Bohr magnetons");
        }
    }
}

void restraint_summary(int unit, const Restraint_Summary& r, bool angles) {
    const float s2 = Sum_WRes;
    // Mean_WSq is the weighted sum divided by N, so multiplying by N restores the sum before it is
    // scaled by chi-square. With N = 10, a mean of 1.5 and a chi-square of 2, SM is 30; against an
    // S2 of 600 the printed ratio is 0.05.
    const float sm = static_cast<float>(r.N) * GLOBAL_CHI_2 * r.Mean_WSq;
    const char* fmt = "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)";
    if (!angles) {
        rt::write(unit, fmt, " => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/", r.N, " =", r.Mean_WSq,
                  " SM/S2 =", sm / s2, "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", sm, "    S2=      Sum{w(yobs-ycal)**2} =",
                  s2);
        rt::write(unit, "(A,I3,A,F10.4)", "   Rms=Sqrt{Sum[Dobs-Dcal]**2/", r.N, "}=", r.RMS);
    } else {
        rt::write(unit, fmt, " => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/", r.N, " =", r.Mean_WSq,
                  " SM/S2 =", sm / s2, "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", sm,
                  "    S2=      Sum{w(yobs-ycal)**2}     =", s2);
        rt::write(unit, "(A,I3,A,F10.4)", "   Rms=Sqrt{Sum[Angobs-Angcal]**2/", r.N, "}=", r.RMS);
    }
}

void restraint_blocks(int t, const Call_Flags& f) {
    const Phase_Record& r = Phase_Records[t - 1];
    const Phase_Restraint_Results& res = Soft_Restraint_Results[t - 1];
    // Both restraint tables are written in full to one unit before the next, so the last cycle
    // gives the same text on units 7 and 8. With neither flag set the list stays empty and nothing
    // is written.
    std::vector<int> units;
    if (f.list) units.push_back(7);
    if (f.last) units.push_back(8);
    // Only restraints that are held are listed, and one without a calculated value (the
    // restraint routine did not reach it) shows 0: indexing past either list would crash.
    if (r.Dis != 0) {
        for (int u : units) {
            rt::write(u, "(/,A,/)", " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
            for (std::size_t i = 0; i < r.Distance_Restraints.size() && i < static_cast<std::size_t>(r.Dis); ++i) {
                const Distance_Restraint& d = r.Distance_Restraints[i];
                const float calc = i < res.Distance_Calc.size() ? res.Distance_Calc[i] : 0.0f;
                // The last column is observed minus calculated in units of sigma: 1.95 against
                // 1.98 with a sigma of 0.01 gives -3, negative because the calculated distance is
                // the longer one.
                rt::write(u, "(A,A,A,A,A,2F10.5,F12.5)", "    (", pad(d.Label_1, 6), " - ", pad(d.Label_2, 6),
                          "):       ", d.Distance, calc, (d.Distance - calc) / d.Sigma);
            }
            restraint_summary(u, res.Distances, false);
        }
    }
    if (r.Ang != 0) {
        for (int u : units) {
            rt::write(u, "(/,A,/)", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ");
            for (std::size_t i = 0; i < r.Angle_Restraints.size() && i < static_cast<std::size_t>(r.Ang); ++i) {
                const Angle_Restraint& d = r.Angle_Restraints[i];
                const float calc = i < res.Angle_Calc.size() ? res.Angle_Calc[i] : 0.0f;
                rt::write(u, "(3(A,A),A,2F10.2,F12.5)", "    (", pad(d.Label_1, 6), " - ", pad(d.Label_2, 6), " - ",
                          pad(d.Label_3, 6), "):", d.Angle, calc, (d.Angle - calc) / d.Sigma);
            }
            restraint_summary(u, res.Angles, true);
        }
    }
}

bool any_pattern_used() {
    for (int p = 1; p <= pattern_count(); ++p)
        if (pattern_used(p)) return true;
    return false;
}

// Handles one active phase from its headers to its profile parameters. The class and the layer
// factors are set first because the printing functions depend on them. f is taken by reference,
// since the two flags set here are carried on to Pattern_Results.
void phase_results(int t, int offset, Call_Flags& f) {
    Phase_Record& r = Phase_Records[t - 1];
    const Phase_Class c = classify(t, offset);
    f.any_phase = true;
    f.last_structure_phase = c.structure;
    set_layer_factors(t);
    phase_headers(t, c, f);
    // Atoms past the atom table would be updated beyond its end.
    const int nat = std::clamp(r.Nat, 0, NATS - offset);
    // Slots that are not updated for this phase would otherwise still hold the shifts and sigmas
    // of the phase before.
    Buffers.clear();
    for (int i = 0; i < nat; ++i) {
        const int a = offset + i;
        // Phases with |Jbt| = 4 are always nuclear only in classify, so slots 7 and 8, which
        // atom_lines prints for them, have been updated by then.
        const int last_slot = c.nuclear_only ? 8 : 5;
        for (int s = 1; s <= last_slot; ++s) atom_slot(a, s, Run_Flags.R_at, true);
        atom_lines(t, a, c, f);
    }
    if (c.structure && c.displacement_waves) displacement_waves(t, offset, nat, f);
    const int level = Atom_Par_Level(t);
    const bool form_factor_phase = level == 3 || level == 4;
    int updated_to = 12;
    // Three separate reasons lead to this block: level 1, a form-factor phase, or a magnetic phase
    // with an N_t = 3 atom. If no pattern is in use it is skipped, updated_to stays at 12, and a
    // form-factor phase then has slots 13 to 18 shifted by form_factor_block instead.
    if (c.structure && (level == 1 || form_factor_phase || c.betas) && any_pattern_used()) {
        anisotropic_block(t, offset, nat, f, form_factor_phase);
        // Must name the last slot that anisotropic_block really shifts. A smaller number would
        // make form_factor_block apply some shifts a second time, and a larger one would leave
        // slots without any.
        updated_to = std::abs(r.Jbt) == 4 ? 15 : 18;
    }
    if (c.structure && form_factor_phase) form_factor_block(t, offset, nat, f, updated_to);
    restraint_blocks(t, f);
    if (c.magnetic) Update_Magnetic_Parameters(nat, t, offset, N_JPOUT, c.spherical, f.list, f.last, Par_Stored);
    for (int p = 1; p <= pattern_count(); ++p) {
        // Profile parameters are updated separately for each pattern, and only where the phase
        // contributes to it; the test is the one used for the reflection counts in phase_headers.
        if (!pattern_used(p) || r.Pattern[p - 1].Contribution == 0) continue;
        Update_Phase_Profile_Parameters(p, t, N_JPOUT, f.list, f.last, Par_Stored);
    }
}

}  // namespace

void Cycle_Results(int cycle, int state, const Cycle_Result_Calls& calls) {
    const Run_Flags_Record& rf = Run_Flags;
    // Comes ahead of the phase loop, so that the pass is opened before the first slot is shifted.
    Begin_Update_Pass(NREFPAR, rf.Nre);
    // The loop covers the whole table, so entries past the pattern count get "L.S." too. The order
    // of the conditions matters: the count is tested before the pattern is looked up.
    for (int p = 1; p <= Max_Patterns; ++p)
        Fitting_Method_Tags[p - 1] = p <= pattern_count() && pattern_used(p) && Pattern_Records[p - 1].Iwg == 1 ? "M.L." : "L.S.";

    Call_Flags f;
    f.cycle = cycle;
    // State 123 is convergence, as the message below reports, and it ends the run's listing like
    // the last planned cycle. With NCY = 20 and convergence at cycle 7, the summary on unit 8 is
    // written at cycle 7.
    f.last = cycle == rf.NCY || state == 123;
    // The last cycle is listed whatever Sho is; earlier ones only when Sho is 0.
    f.list = f.last || rf.Sho == 0;
    f.archive = f.last && rf.Rpa > 0;

    if (f.list) rt::write(7, "(' ',120('+'),//,A,I4)", " => CYCLE No.: ", cycle);
    if (state == 123) {
        Write_Message(" ");
        Write_Message_Value(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
        rt::write(7, "(A,/,A)", " =>  Convergence reached at this CYCLE !!!!", " =>  Parameter shifts set to zero");
    }
    if (f.last) {
        rt::write(8, "(/,A,/)", " ==> RESULTS OF REFINEMENT:");
        rt::write(8, "(/,A,I4,/)", " => No. of fitted parameters: ", NREFPAR);
    }
    // The callback is optional and tested before use. It is run before any phase is updated, for
    // used patterns with Int = 0, and only when Cry is 0.
    if (rf.Cry == 0 && calls.agreement_stats)
        for (int p = 1; p <= pattern_count(); ++p)
            if (pattern_used(p) && Pattern_Records[p - 1].Int == 0) calls.agreement_stats(p);

    // A phase count above the phase table would read past it.
    int offset = 0;
    for (int t = 1; t <= std::clamp(rf.Nph, 0, NPHT); ++t) {  // more phases than NPHT would read past Phase_Records
        const int nat = std::max(Phase_Records[t - 1].Nat, 0);
        if (!Phase_Inactive[t - 1]) phase_results(t, std::min(offset, NATS), f);  // an offset past NATS would read past the atom tables
        // Atoms of all phases lie one after another in a single table, so the offset has to grow
        // for inactive phases as well. With 4, 6 and 3 atoms the phases start at 0, 4 and 10, and
        // the third still starts at 10 when the second is inactive. A negative atom count adds
        // nothing.
        offset += nat;
    }
    // Has to follow the loop, because any_phase and last_structure_phase in f are filled in by
    // phase_results.
    Pattern_Results(f, calls);
}

}  // namespace korvane
