/*
 * Moves all loaded patterns from the present x-space to another and keeps their conversion
 * constants editable. Convert_XSpace picks a chain of steps from the present and target names, and
 * apply runs it over the slots of the store. Leaving 2theta or TOF first goes through check_all,
 * which opens the constants grid when a first constant is not positive. Set_XSpace comes last, so
 * a refused or cancelled request leaves points and x-space as they were, though constants
 * confirmed in the grid stay in the patterns.
 */
#include <string>
#include <vector>

#include "text/fixed_text.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The grid of the loaded patterns' constants; on OK the values go back into the patterns.
bool constants_grid(int dialog) {
    // The rows are copies, so Cancel leaves the patterns untouched. Rows count from 0 and slots
    // from 1: slot 3 is edited in rows[2].
    std::vector<Constants_Row> rows;
    for (int k = 1; k <= nperfiles; ++k) {
        const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        rows.push_back({ftext::trimmed(Store_Profile[std::size_t(k)].file_name), p.wavelengths[0], p.wavelengths[1]});
    }
    if (!Constants_Grid_Dialog || !Constants_Grid_Dialog(dialog, rows)) return false;
    for (int k = 1; k <= nperfiles && std::size_t(k) <= rows.size(); ++k) {  // more patterns than rows given would read past rows
        Store_Pattern[std::size_t(k)].wavelengths[0] = rows[std::size_t(k - 1)].v1;
        Store_Pattern[std::size_t(k)].wavelengths[1] = rows[std::size_t(k - 1)].v2;
    }
    return true;
}

// Looks for a bad constant, asks once, then looks again. Only the first field is tested, so a
// second value of 0 passes. When all are positive it returns with flag 0, no dialog and the
// message untouched.
void check_all(int dialog, const char* header, int& flag, std::string& message) {
    flag = 0;
    bool all_positive = true;
    for (int k = 1; k <= nperfiles; ++k)
        if (Store_Pattern[std::size_t(k)].wavelengths[0] <= 0.0f) {  // a wavelength of 0 or below would convert every point to NaN or infinity
            all_positive = false;
            break;
        }
    if (all_positive) return;
    if (!constants_grid(dialog)) {
        flag = -1;
        message = "Conversion of xspace cancelled";
        return;
    }
    message = std::string(header) + char(13);
    // Every pattern that is still bad after OK adds its file name to the message, and one is
    // enough to turn flag to -1.
    for (int k = 1; k <= nperfiles; ++k)
        if (Store_Pattern[std::size_t(k)].wavelengths[0] <= 0.0f) {  // a wavelength of 0 or below would convert every point to NaN or infinity
            flag = -1;
            message = ftext::trimmed(message) + ftext::trimmed(Store_Profile[std::size_t(k)].file_name) + char(13);
        }
}

using Conversion = void (*)(odx::Diffraction_Pattern&, Prf_Profile&);

// Takes each slot through the whole chain before the next slot. The order in the list matters:
// each step expects the unit the one before it left, as in S_To_D followed by D_To_TOF. With no
// patterns loaded it does nothing.
void apply(std::initializer_list<Conversion> steps) {
    for (int k = 1; k <= nperfiles; ++k)
        for (Conversion f : steps) f(Store_Pattern[std::size_t(k)], Store_Profile[std::size_t(k)]);
}

}  // namespace

void Check_All_Wavelengths(int& flag, std::string& message) {
    check_all(129, "Invalid value of wavelength found in:", flag, message);
}

void Check_All_DTT(int& flag, std::string& message) { check_all(135, "Invalid values of ddt1/dtt2 found for:", flag, message); }

// OK alone gives flag 0 here; whether the values are positive is tested by check_all when a
// conversion out of 2theta or TOF begins.
void Change_Wavelength_Dialog(int& flag) { flag = constants_grid(129) ? 0 : -1; }
void Change_DTT_Dialog(int& flag) { flag = constants_grid(135) ? 0 : -1; }

void Convert_XSpace(std::string_view target_in, int& flag, std::string& message) {
    flag = -1;
    const std::string target = ftext::trimmed(target_in);
    const std::string present = ftext::trimmed(Present_XSpace);
    // Equal names end here with flag -1, and the branches below rely on it: a target of 2theta
    // with from_2theta, for example, cannot reach them.
    if (target == present) {
        message = "Same xspace...";
        return;
    }
    const bool from_2theta = present == "2theta", from_tof = present == "TOF", from_mono = present == "mono";
    const bool from_d = present == "d-space", from_q = present == "q-space", from_s = present == "s-space";
    const std::string unknown = "Zentrel in unknown xspace : " + present;
    // Called only after apply, so the x-space changes once the points are already in the new unit.
    auto done = [&] {
        Set_XSpace(target);
        flag = 0;
    };
    // A conversion out of 2theta or TOF needs every pattern's constants first.
    auto checked = [&] {
        // A separate flag is used because check_all starts by setting its flag to 0, while the
        // caller's must stay -1 until done runs. At most one of the two checks runs, since present
        // has a single value.
        int f = 0;
        if (from_2theta) Check_All_Wavelengths(f, message);
        if (from_tof) Check_All_DTT(f, message);
        return f == 0;
    };
    if (target == "2theta" || target == "TOF") {
        // apply gives every pattern the same last step, so patterns that came from both 2theta and
        // TOF cannot all be taken back by one call.
        if (Mixed_Scat_Var) {
            message = std::string("Profiles with diferent scat_var were loaded.") + char(13) +
                      "Unable to converter xspace to scar_var of origin.";
            return;
        }
        const bool to_2theta = target == "2theta";
        const Conversion back = to_2theta ? D_To_TwoTheta : D_To_TOF;
        // As equal names have returned already, this is always the crossing between 2theta and
        // TOF. In the branches below, the comma joins conversion and done into one statement of
        // the else-if chain.
        if (from_2theta || from_tof)
            message = to_2theta ? "Fault in Zentrel: Impossible to convert TOF -> 2theta"
                                : "Fault in Zentrel: Impossible to convert 2theta -> TOF";
        else if (from_mono) message = "Conversion not possible";
        else if (from_d) apply({back}), done();
        else if (from_q) apply({Q_To_D, back}), done();
        else if (from_s) apply({S_To_D, back}), done();
        else message = to_2theta ? unknown : "Zentrel in unknown xspace : " + ftext::pad(Present_XSpace, 20);
    } else if (target == "d-space") {
        if (from_2theta || from_tof) {
            if (!checked()) return;
            apply({from_2theta ? TwoTheta_To_D : TOF_To_D});
            done();
        } else if (from_mono) message = "Conversion not possible";
        else if (from_q) apply({Q_To_D}), done();
        else if (from_s) apply({S_To_D}), done();
        else message = unknown;
    } else if (target == "q-space" || target == "s-space") {
        // Q_To_S and S_To_Q below need no test of to_q: coming from q-space, the target left is
        // s-space, and the other way round.
        const bool to_q = target == "q-space";
        if (from_2theta || from_tof) {
            if (!checked()) return;
            // There is no direct step from 2theta or TOF to Q or s, so d is the stage between: TOF
            // to q-space runs TOF_To_D, then D_To_Q.
            apply({from_2theta ? TwoTheta_To_D : TOF_To_D, to_q ? D_To_Q : D_To_S});
            done();
        } else if (from_mono) message = to_q ? "Conversion not possible" : "Conversion not posible";
        else if (from_d) apply({to_q ? D_To_Q : D_To_S}), done();
        else if (from_q) apply({Q_To_S}), done();
        else if (from_s) apply({S_To_Q}), done();
        else message = to_q ? "Zentrel in unknown xspace  : " + present : unknown;
    } else {
        message = "Unknown Xspace target";
    }
}

}  // namespace zentrel
