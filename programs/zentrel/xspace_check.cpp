/*
 * Decides whether a pattern just read may join the plot, by testing its scattering variable
 * against the shared Present_XSpace. While that is "----", a pattern of a recognised variable is
 * accepted and sets the space through Set_XSpace. After that a 2theta, TOF or general plot takes
 * its own variable only, and a mono plot takes nothing more. A plot in d, Q or s takes 2theta and
 * TOF patterns, which first go through into_d_space and then, for Q and s, one step further. The
 * outcome travels in flag and message, and the pattern and profile are changed in place.
 */
#include <string>

#include "text/fixed_text.h"
#include "zentrel/xspace.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// These names are matched exactly, case included. No conversion exists for them here, so such a
// pattern joins only a plot of the very same name: "Energy" is refused in a "Lambda" plot.
bool is_general(const std::string& v) {
    return v == "Lambda" || v == "Energy" || v == "Temperature" || v == "Frequency" || v == "Time" || v == "Distance" ||
           v == "r.l.u.";
}

std::string two_lines(const std::string& a, const std::string& b) { return a + char(13) + b; }

// The wavelength (lambda) or dtt path into a derived space: the constants checked, asked
// for when missing, checked again, then the conversion into d.
bool into_d_space(odx::Diffraction_Pattern& p, Prf_Profile& pr, bool tof, int& flag, std::string& message) {
    // Fills the caller's flag and message as a side effect, so a failed check leaves the reason
    // there for the caller to show.
    auto check = [&] {
        if (tof)
            Check_Pattern_DTT(p, pr.file_name, flag, message);
        else
            Check_Pattern_Lambda(p, pr.file_name, flag, message);
        return flag == 0;
    };
    if (!check()) {
        float v1 = p.wavelengths[0], v2 = p.wavelengths[1];
        // An unset dialog counts as Cancel; the test must come before the call, because calling an
        // empty std::function throws.
        const bool ok = Conversion_Constants_Dialog && Conversion_Constants_Dialog(tof ? 134 : 124, ftext::trimmed(pr.file_name), v1, v2);
        p.wavelengths[0] = v1;
        // Dialog 124 fills v1 only, so for a lambda pattern the second wavelength field is left as
        // it was.
        if (tof) p.wavelengths[1] = v2;
        if (!ok) {
            flag = -1;
            message = "Load profile cancelled";
            return false;
        }
        // OK does not prove the values usable: if the first constant is still 0, this check
        // refuses the pattern, with its own message instead of the cancel text.
        if (!check()) return false;
    }
    if (tof)
        TOF_To_D(p, pr);
    else
        TwoTheta_To_D(p, pr);
    flag = 0;
    return true;
}

}  // namespace

void Check_Profile_XSpace(odx::Diffraction_Pattern& pattern, Prf_Profile& profile, int& flag, std::string& message) {
    // Refusal is the preset, so a refusing branch below has only to set the message.
    flag = -1;
    const std::string v = ftext::trimmed(ftext::fit(pattern.scattering_variable, 20));
    // A reference, not a copy: once Set_XSpace has run, this name shows the new x-space.
    const std::string& present = Present_XSpace;
    const std::string unknown = "Unknown scattering variable: " + v;
    auto accept = [&] {
        flag = 0;
        message = "noerror";
    };
    const bool known_v = v == "2theta" || v == "TOF" || v == "mono" || is_general(v);

    if (present == "----") {
        if (v == "2theta" || v == "TOF" || v == "mono") {
            Set_XSpace(v);
            accept();
        } else if (is_general(v)) {
            // A y legend is passed on only together with an x legend; a pattern with a y legend
            // alone gets the same call as one with none.
            if (!ftext::is_blank(pattern.x_legend) && !ftext::is_blank(pattern.y_legend))
                Set_XSpace(v, std::nullopt, pattern.x_legend, pattern.y_legend);
            else if (!ftext::is_blank(pattern.x_legend))
                Set_XSpace(v, std::nullopt, pattern.x_legend);
            else
                Set_XSpace(v);
            accept();
        } else {
            message = unknown;
        }
        // Must leave here. After a refusal the space is still "----", and the last branch below
        // would overwrite the reason with "Zentrel in unknown X-space ".
        return;
    }
    // From here on v is a known name or the plot's own space is unrecognised, so the final else of
    // each branch below can take v as a general variable. A file that already names "d-space" is
    // refused here too, even when the plot is in d-space.
    if (!known_v && (present == "2theta" || present == "TOF" || present == "mono" || present == "d-space" ||
                     present == "q-space" || present == "s-space" || is_general(present))) {
        message = unknown;
        return;
    }
    const std::string merge = "It is not possible to merge different x-spaces";
    if (present == "2theta") {
        if (v == "2theta") accept();
        else if (v == "TOF")
            message = two_lines("Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables ");
        else if (v == "mono")
            message = two_lines("Present Space: 2theta, file type Integrated Intensity,", "conversion of xspace is not permitted");
        else
            message = two_lines("Present Space: 2theta, file type: General Abcisa,", merge);
    } else if (present == "TOF") {
        if (v == "TOF") accept();
        else if (v == "2theta")
            message = two_lines("Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables");
        else if (v == "mono")
            message = two_lines("Present space: TOF, file type Integrated Intensity,", "conversion of xspace is not permitted");
        else
            message = two_lines("Present Space: TOF, file type: General Abcisa,", merge);
    } else if (present == "mono") {
        // No branch for a mono plot calls accept, not even for a second mono pattern, so flag
        // keeps its -1.
        const std::string no = "conversion of xspace is not permitted";
        if (v == "2theta") message = two_lines("Present space: Integrated Intensity, file in 2theta,", no);
        else if (v == "TOF") message = two_lines("Present space: Integrated Intensity, file in TOF,", no);
        else if (v == "mono")
            message = two_lines("Present space: Integrated Intensity, file type Integrated Intensity,",
                                "only one profile of type Integrated Intensity can be plotted at same time");
        else
            message = two_lines("Present Space: Integrated Intensity, file type: General Abcisa,", merge);
    } else if (present == "d-space" || present == "q-space" || present == "s-space") {
        if (v == "2theta" || v == "TOF") {
            // On failure flag and message are already set. On success the values are in d, which
            // D_To_Q and D_To_S expect; a d-space plot needs no further step. The message is set
            // afterwards because a failed first check may have left its text in it.
            if (!into_d_space(pattern, profile, v == "TOF", flag, message)) return;
            if (present == "q-space") D_To_Q(pattern, profile);
            if (present == "s-space") D_To_S(pattern, profile);
            message = "noerror";
        } else if (v == "mono") {
            if (present == "d-space")
                message = two_lines("Present space: d-spacing, file type Integrated Intensity,",
                                    "only a single Integrated Intensity type is allowed at the same time");
            else if (present == "q-space")
                message = two_lines("Present Space: q-space, file type Integrated Intensity ,",
                                    "only one profile of type Integrated Intensity is allowed at same time");
            else
                message = two_lines("Present Space: s-space, file type Integrated Intensity,",
                                    "only one Integrated Intensity pattern is allowed at the same time");
        } else {
            const std::string name = present == "d-space" ? "d-spacing" : present;
            message = two_lines("Present Space: " + name + ", file type: General Abcisa,", merge);
        }
    } else if (is_general(present)) {
        // Once equality is ruled out, the last two branches see two different general variables.
        if (v == present) accept();
        else if (v == "2theta") message = two_lines("Present space: " + present + ", file in 2Theta,", merge);
        else if (v == "TOF") message = two_lines("Present space: " + present + ", file in TOF,", merge);
        else if (v == "mono") message = two_lines("Present Space: " + present + ", file type Integrated Intensity ", merge);
        else if (present == "r.l.u.") message = merge;
        else message = two_lines("Present Space: " + present + ", file type General Abcisa ", merge);
    } else {
        message = "Zentrel in unknown X-space ";
    }
}

}  // namespace zentrel
