/*
 * Applies the shifts of a refinement cycle to the profile parameters of one phase in one pattern
 * and brings the quantities derived from them up to date. Shifts from VX and the diagonal of RJAC
 * become changes and sigmas per slot in SLOT_SHIFT and SLOT_SIGMA, which the later steps and the
 * listings read back; these arrays serve one phase at a time. Values that leave their range are
 * reset or stepped back and their multiplier is halved, which damps the next shift.
 * Update_Phase_Profile_Parameters fixes the order: slots, guards, cell, then listings, with the
 * orientation axes updated just before their table.
 */
#include "cycles/profile_update.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cycles/cycle_state.h"
#include "cycles/shift_limits.h"
#include "math/degree_trigonometry.h"
#include "profiles/direct_cell.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

// These helpers take pattern, phase, slot, whereas the tables are indexed phase, slot, pattern.
// par and mult return references, so assigning to them changes the stored parameter or multiplier.
float& par(int p, int t, int s) { return PAR(t, s, p); }
float& mult(int p, int t, int s) { return PAR_MULT(t, s, p); }
int code(int p, int t, int s) { return PAR_CODE(t, s, p); }
const Phase_Pattern_Record& phase_pattern(int p, int t) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Pattern[static_cast<std::size_t>(p - 1)];
}
const Pattern_Record& pattern(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }

// Both indices count from 1 and the storage is column by column with n1 rows. With n1 = 100,
// element (3, 2) is at 2 + 100 * 1 = 102.
float rjac(int n, int m) {
    return RJAC[static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(RJAC.n1) * static_cast<std::size_t>(m - 1)];
}

// The same warning on the run log and as a line of the output listing.
void warn_both(const char* text) {
    Write_Message(text);
    rt::write(7, "(A)", text);
}

// Decides in Rebuild_Phase_Cell whether just the a and c values are recorded and the angle sigmas
// are set to zero.
bool hexagonal_axes(int t) {
    const int laue = LAUE_PH(t);
    return laue >= 8 && laue <= 12;
}

// The 24 scale factors of integrated-intensity data.
constexpr std::array<int, 24> Scale_Slots{1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

}  // namespace

// Walks through the slots of the phase, turns the solution of the cycle into a shift and a sigma,
// applies the shift and records the result under its parameter number. par_stored belongs to the
// caller and remembers across calls which numbers are already recorded.
void Update_Profile_Slots(int p, int t, int& n_jpout, std::vector<char>& par_stored) {
    const int npr = phase_pattern(p, t).Npr;
    const Pattern_Record& pat = pattern(p);
    const bool width_guards = npr == 4 || npr == 7;
    const bool tof = pat.Uni == 1;
    for (int s = 1; s <= N_Phase_Slots; ++s) {
        const std::size_t e = static_cast<std::size_t>(s - 1);
        const int n = code(p, t, s);
        // Slots without a parameter number are not refined. Their entries must still be cleared,
        // or the listings would show the figures of the phase handled before.
        if (n <= 0) {
            SLOT_SIGMA[e] = 0.0f;
            SLOT_SHIFT[e] = 0.0f;
            continue;
        }
        const float m = mult(p, t, s);
        const std::size_t ne = static_cast<std::size_t>(n - 1);
        // The multiplier scales the parameter's sigma to this slot: a diagonal element of 0.04 and
        // m = 0.5 give 0.1. The absolute values keep the root defined and the sigma non-negative
        // for a negative multiplier.
        SLOT_SIGMA[e] = std::fabs(m * std::sqrt(std::fabs(rjac(n, n))));
        // R_pr damps the step: with R_pr = 0.8, m = 0.5 and a solution of 0.1 the slot moves by
        // 0.04.
        SLOT_SHIFT[e] = Run_Flags.R_pr * m * VX[ne];
        float& v = par(p, t, s);
        // Parameters numbered up to NREFPAR go through the limit routine when Nre is set; the
        // range checks in the other branch are not applied to them.
        if (Run_Flags.Nre != 0 && n <= NREFPAR) {
            Apply_Shift_With_Limits(v, SLOT_SHIFT[e], m, n, n_jpout);
        } else {
            v += SLOT_SHIFT[e];
            // Physical ranges of the widths and of the time-of-flight terms.
            const char* text = nullptr;
            bool fixed = true;
            if (width_guards && s == 15 && v < 0.0f) {
                v = 0.0001f;
                text = " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2";
            } else if (width_guards && s == 16 && v < 0.0f) {
                v = 0.0001f;
                text = " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2";
            } else if (width_guards && s == 33 && v < 0.0f) {
                v = 0.00001f;
                text = " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2";
            } else if (tof && s == 41 && v < 0.0f && ABS_TYPE(p) == 4) {
                v = 0.0001f;
                text = " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2";
            } else if (tof && s == 47 && v < 0.0f && pat.Res == 0) {
                // Taking the shift off again restores the value from before this cycle, whereas
                // the branches above put in a small positive constant.
                v -= SLOT_SHIFT[e];
                fixed = false;
                text = " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2";
            } else if (tof && s == 4 && v < 0.0f && pat.Res == 0) {
                v -= SLOT_SHIFT[e];
                fixed = false;
                text = " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2";
            }
            if (text != nullptr) {
                // Changes the stored multiplier, not m, so the smaller step takes effect at the
                // next update while the test on m below still sees the old one.
                mult(p, t, s) *= 0.5f;
                SLOT_SIGMA[e] = fixed ? 1.0f : 0.0f;
                warn_both(text);
            }
        }
        // Several slots may share a parameter number with different multipliers. The first one met
        // with a positive multiplier supplies the recorded value, and later ones leave it alone.
        if (m > 0.0f) {
            if (par_stored.size() < static_cast<std::size_t>(n)) par_stored.resize(static_cast<std::size_t>(n), 0);
            if (!par_stored[ne]) {
                par_stored[ne] = 1;
                // VALX and SVALX are indexed by the parameter number itself, DVX by the number
                // minus one.
                VALX[static_cast<std::size_t>(n)] = v;
                SVALX[static_cast<std::size_t>(n)] = SLOT_SIGMA[e];
                DVX[ne] = SLOT_SHIFT[e];
            }
        }
    }
}

// Runs after the shifts are applied and pulls negative scales, extinction, absorption and
// orientation terms back into range. It changes the slot and its multiplier and leaves SLOT_SHIFT
// and SLOT_SIGMA as they were.
void Guard_Scale_And_Orientation(int p, int t) {
    const Pattern_Record& pat = pattern(p);
    if (std::abs(phase_pattern(p, t).Irf) == 4) {
        for (int s : Scale_Slots) {
            if (!(par(p, t, s) < 0.0f)) continue;
            // A tiny positive value instead of zero keeps the scale above zero.
            par(p, t, s) = 1.0e-10f;
            mult(p, t, s) *= 0.5f;
            const int k = s <= 5 ? s : s == 12 ? 6 : s;
            Write_Message_Value(" WARNING, Negative Scale factor number:", k, 0.0f, 1);
            Write_Message(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
            rt::write(7, "(A)", " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
        }
        // Integrated-intensity phases end here; the extinction, absorption and orientation checks
        // below apply to the other phases.
        return;
    }
    if (par(p, t, 1) < 0.0f) {
        par(p, t, 1) = 1.0e-10f;
        mult(p, t, 1) *= 0.5f;
        Write_Message_Value(" WARNING, Negative Scale factor for phase:", t, 0.0f, 1);
        Write_Message(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
        rt::write(7, "(A)", " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
    }
    if (pat.Uni == 1) {
        if (par(p, t, 17) < 0.0f) {
            par(p, t, 17) = 0.0001f;
            mult(p, t, 17) *= 0.5f;
            Write_Message_Value(" WARNING, Negative Extinction for phase:", t, 0.0f, 1);
            Write_Message(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
            rt::write(7, "(A)", " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
        }
        if (ABS_TYPE(p) == 4 && par(p, t, 41) < 0.0f) {
            par(p, t, 41) = 0.0001f;
            mult(p, t, 41) *= 0.5f;
            Write_Message(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
            rt::write(7, "(A)", " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
        }
    }
    // Slot 13 is held between 0 and 1 by this check and the next.
    if (par(p, t, 13) < 0.0f) {
        par(p, t, 13) = 0.0f;
        mult(p, t, 13) *= 0.5f;
        warn_both(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
    }
    if (par(p, t, 13) > 1.0f) {
        par(p, t, 13) = 1.0f;
        mult(p, t, 13) *= 0.5f;
        warn_both(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
    }
    if (pat.Nor == 1 && par(p, t, 12) < 0.0f) {
        // A March-Dollase parameter of 1 means no preferred orientation, so the reset is neutral.
        par(p, t, 12) = 1.0f;
        mult(p, t, 12) *= 0.5f;
        warn_both(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
    }
}

// Collects the metric terms in slots 6 to 11 with their parameter numbers and multipliers, and
// hands rjac over as the lookup for the matrix elements. Results come back in m and cell;
// Rebuild_Phase_Cell reads the sigmas from the diagonal of m.
void Profile_Param_Sigmas(int p, Mat6& m, Cell6& cell, int t) {
    Cell6 coef{}, mults{};
    std::array<int, 6> num{};
    for (int k = 0; k < 6; ++k) {
        coef[k] = PAR(t, 6 + k, p);
        num[k] = PAR_CODE(t, 6 + k, p);
        mults[k] = PAR_MULT(t, 6 + k, p);
    }
    Cell_And_Sigmas_From_Refinement(coef, num, mults, [](int n, int k) { return rjac(n, k); }, m, cell);
}

// Turns the refined metric terms into cell lengths and angles, then refreshes what depends on
// them: sigmas, shifts, recorded values, volume and the phase's cell record. It needs the slots
// already shifted by Update_Profile_Slots.
void Rebuild_Phase_Cell(int p, int t) {
    Phase_Record& rec = Phase_Records[static_cast<std::size_t>(t - 1)];
    Cell6 coef{}, cell{};
    std::array<int, 6> num{};
    for (int k = 0; k < 6; ++k) {
        coef[k] = par(p, t, 6 + k);
        num[k] = code(p, t, 6 + k);
    }
    Mat6 cov{};
    Profile_Param_Sigmas(p, cov, cell, t);
    // A metric that no longer describes a cell (a diverging refinement) leaves the
    // previous cell in place rather than carrying non-numbers into the cell record and
    // the rewritten control file.
    bool usable = true;
    for (int k = 0; k < 6; ++k) usable = usable && std::isfinite(cell[k]) && cell[k] > 0.0f;
    if (!usable) {
        // Zero shifts tell the listings that the cell did not move; otherwise the shifts of the
        // metric terms would be printed as cell changes.
        for (int k = 0; k < 6; ++k) SLOT_SHIFT[static_cast<std::size_t>(5 + k)] = 0.0f;
        return;
    }
    // The diagonal already holds sigmas, so no square root is taken.
    for (int k = 0; k < 6; ++k) CELL_SIG[k] = cov[k][k];
    // Removes rounding noise from the way through the metric. Neighbouring single-precision
    // numbers near 90 and 120 are about 7.6e-6 apart, so the tolerance covers two steps: 90.000015
    // becomes exactly 90.
    for (int k = 3; k < 6; ++k)
        if (std::fabs(cell[k] - 90.0f) <= 2.0e-5f) cell[k] = 90.0f;
    for (int k = 3; k < 6; ++k)
        if (std::fabs(cell[k] - 120.0f) <= 2.0e-5f) cell[k] = 120.0f;

    float* previous = &CELL_PH(1, t, p);
    // A cell value that no refined metric term reaches keeps the value it had: the way
    // through the single-precision metric and back moves it in the last printed digit, and the
    // rewritten control file would then carry a fixed value the user never refined changed
    // (9.372000 written back as 9.372001, run after run).
    const std::array<bool, 6> fixed = Cell_Values_Without_Refined_Terms(coef, num);
    for (int k = 0; k < 6; ++k)
        if (fixed[static_cast<std::size_t>(k)]) cell[k] = previous[k];
    for (int k = 0; k < 6; ++k) {
        // The difference must be taken before the old value is overwritten. From here on slots 6
        // to 11 of SLOT_SHIFT are in cell units, as the cell listing needs.
        SLOT_SHIFT[static_cast<std::size_t>(5 + k)] = cell[k] - previous[k];
        previous[k] = cell[k];
    }

    const bool hex = hexagonal_axes(t);
    auto store = [&](int n, float value, float sigma) {
        // Parameter numbers beyond the recorded values would write past VALX and SVALX.
        if (n <= 0 || static_cast<std::size_t>(n) >= VALX.size()) return;
        VALX[static_cast<std::size_t>(n)] = value;
        SVALX[static_cast<std::size_t>(n)] = sigma;
    };
    // Replaces the metric terms recorded by Update_Profile_Slots with cell values. In the general
    // branch a shared number keeps the last value written: codes 5, 5, 5 for the lengths leave c
    // and its sigma under number 5. With hexagonal axes just the numbers of a and c are written.
    if (hex) {
        store(num[0], cell[0], CELL_SIG[0]);
        store(num[2], cell[2], CELL_SIG[2]);
    } else {
        for (int k = 0; k < 6; ++k) store(num[k], cell[k], CELL_SIG[k]);
    }

    const float ca = odx::Cos_Deg_sp(cell[3]), cb = odx::Cos_Deg_sp(cell[4]), cg = odx::Cos_Deg_sp(cell[5]);
    // General triclinic volume; with three right angles the root is 1. For a = b = 4, c = 5 and
    // gamma = 120 it is 80 * 0.866 = 69.3.
    const float v = cell[0] * cell[1] * cell[2] * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    auto& vol = CELL_VOLUME[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(p - 1)];
    vol[0] = v;
    // Variance, not sigma, of the volume from the relative errors of the three lengths; angle
    // errors are not included. A volume of 100 with relative errors of 0.001 on each length gives
    // 10000 * 3e-6 = 0.03. Entry 2 below is likewise a variance, that of slot 1.
    vol[1] = v * v *
             (CELL_SIG[0] * CELL_SIG[0] / (cell[0] * cell[0]) + CELL_SIG[1] * CELL_SIG[1] / (cell[1] * cell[1]) +
              CELL_SIG[2] * CELL_SIG[2] / (cell[2] * cell[2]));
    vol[2] = SLOT_SIGMA[0] * SLOT_SIGMA[0];

    // The codes are saved around Define_Cell and put back so that they survive the rebuilding of
    // the record. The sigmas are filled in after the call for the same reason.
    const auto codes = rec.Cell.codes;
    odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, rec.Cell, 'A');
    rec.Cell.codes = codes;
    rec.Cell.lengths_sigma = {CELL_SIG[0], CELL_SIG[1], CELL_SIG[2]};
    rec.Cell.angles_sigma = hex ? odx::Vec3{} : odx::Vec3{CELL_SIG[3], CELL_SIG[4], CELL_SIG[5]};
    ORTH_CR_PH[static_cast<std::size_t>(t - 1)][0] = rec.Cell.Orth_Cr_cel;
    ORTH_CR_PH[static_cast<std::size_t>(t - 1)][1] = rec.Cell.Orth_Cr_cel;
    CR_ORTH_PH[static_cast<std::size_t>(t - 1)] = rec.Cell.Cr_Orth_cel;
}

// Axis k keeps its March-Dollase parameter in slot 83 + 2k and its fraction in 84 + 2k, so axis 1
// uses 85 and 86. It must run while SLOT_SHIFT still belongs to this phase, because out-of-range
// values are stepped back with it.
void Update_Orientation_Axes(int p, int t) {
    const int nor = pattern(p).Nor;
    if (nor != 2 && nor != 3) return;
    const int naxes = std::clamp(phase_pattern(p, t).naxes, 0, Max_Orientation_Axes);  // naxes past Max_Orientation_Axes would read past the axes table
    // Without an axis there is no last fraction to derive: slot 84 + 2 naxes would then be
    // slot 84, which is no fraction, and the copy before the first one would be written.
    if (naxes == 0) return;
    for (int k = 1; k <= naxes; ++k) {
        const int sr = 83 + 2 * k, sf = 84 + 2 * k;
        Orientation_Axis_Listing& c = Orientation_Axis_Copies[static_cast<std::size_t>(k - 1)];
        const float r = par(p, t, sr), f = par(p, t, sf);
        // Taken before the range checks, so the table shows the value the shift produced even
        // where the slot then goes back.
        c = {r, f, SLOT_SIGMA[static_cast<std::size_t>(sr - 1)], SLOT_SIGMA[static_cast<std::size_t>(sf - 1)]};
        if (r < 0.0f || r > 3.0f) {
            par(p, t, sr) -= SLOT_SHIFT[static_cast<std::size_t>(sr - 1)];
            mult(p, t, sr) *= 0.5f;
            warn_both(" WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
        }
        if (f < 0.0f || f > 1.0f) {
            par(p, t, sf) -= SLOT_SHIFT[static_cast<std::size_t>(sf - 1)];
            mult(p, t, sf) *= 0.5f;
            warn_both(
                " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2");
        }
    }
    float sum = 0.0f;
    for (int k = 1; k < naxes; ++k) sum += Orientation_Axis_Copies[static_cast<std::size_t>(k - 1)].f;
    // The last fraction is whatever the others leave. For three axes with 0.5 and 0.3, slot 90
    // receives 0.2; a single axis receives 1.
    const float last = 1.0f - sum;
    par(p, t, 84 + 2 * naxes) = last;
    Orientation_Axis_Copies[static_cast<std::size_t>(naxes - 1)].f = last;
    // Fractions of 0.7 and 0.6 would leave -0.3 for a third axis; the three slots are then set to
    // 0.3333 each.
    if (last < 0.0f) {
        warn_both(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
        for (int k = 1; k <= naxes; ++k) par(p, t, 84 + 2 * k) = 1.0f / static_cast<float>(naxes);
    }
}

// Runs the whole update of one phase in a pattern. The slot update comes first because the later
// steps read its shifts and sigmas.
void Update_Phase_Profile_Parameters(int p, int t, int& n_jpout, bool list_out, bool list_sum,
                                     std::vector<char>& par_stored) {
    Update_Profile_Slots(p, t, n_jpout, par_stored);
    Update_Mode_Amplitudes(p, t, list_out, list_sum);
    List_Profile_Header(p, t, list_out, list_sum);
    Guard_Scale_And_Orientation(p, t);
    Update_Propagation_Vectors(p, t, n_jpout, par_stored);
    // Must precede the listings, which print the cell, its sigmas and the converted shifts set
    // here.
    Rebuild_Phase_Cell(p, t);
    if (list_out) {
        List_Profile_Blocks_Out(p, t);
        List_Propagation_Vectors_Out(p, t);
    }
    if (list_sum) {
        List_Cell_Sum(p, t);
        List_Propagation_Vectors_Sum(p, t);
        List_Profile_Blocks_Sum(p, t);
    }
    List_Phase_Shifts(p, t, list_out, list_sum);
    // Fills the axis copies that the next call prints.
    Update_Orientation_Axes(p, t);
    List_Orientation_Axes(p, t, list_out, list_sum);
    List_Size_Strain(p, t, list_out, list_sum);
    if (list_out) List_Special_Reflections(p, t);
}

}  // namespace korvane
