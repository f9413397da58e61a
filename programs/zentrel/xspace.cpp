/*
 * Converts a diffraction pattern in place between its horizontal scales (2theta, time of flight,
 * d, Q, s), and keeps the menu state and axis titles for the scale on show. A whole-pattern
 * conversion applies a one-value formula to the points, reflection positions and excluded regions,
 * reverses the point order when the new scale runs the other way, and recomputes the limits. The d
 * scale is the hub: 2theta and TOF convert only to and from it, while Q and s also convert
 * directly into each other. The conversions neither test the wavelength or TOF constants nor call
 * Set_XSpace, so the caller handles both.
 */
#include "zentrel/xspace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double degrees_per_radian = 57.29577951308232;
const std::string micro_sign(1, char(181));  // Windows-1252
const std::string angstrom(1, char(197));
const std::string intensity_title = "Intensity (arb. units)";

// Arc sine in degrees: +-90 outside [-1, 1], else asin in double precision stored as real.
float asin_degrees(float x) {
    if (std::fabs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;  // asin outside [-1, 1] is NaN
    return static_cast<float>(std::asin(static_cast<double>(x)) * degrees_per_radian);
}

// Recomputes the limits from the first npts points, so it has to run after the x values have
// changed. With no points the start values remain, which leaves each minimum above its maximum.
void set_limits(odx::Diffraction_Pattern& p) {
    const float big = std::numeric_limits<float>::max();
    float xmin = big, xmax = -big, ymin = big, ymax = -big;
    for (int i = 0; i < p.npts; ++i) {
        const auto u = std::size_t(i);
        xmin = std::min(xmin, p.x[u]);
        xmax = std::max(xmax, p.x[u]);
        if (u < p.y.size()) {  // a y list shorter than npts would be read past
            ymin = std::min(ymin, p.y[u]);
            ymax = std::max(ymax, p.y[u]);
        }
    }
    p.xmin = xmin;
    p.xmax = xmax;
    p.ymin = ymin;
    p.ymax = ymax;
}

// The common frame: points, optional reversal, limits, reflections, excluded regions.
template <class F>
void convert_all(odx::Diffraction_Pattern& p, Prf_Profile& pr, F f, bool decreasing) {
    for (int i = 0; i < p.npts; ++i) p.x[std::size_t(i)] = f(p.x[std::size_t(i)]);
    // A map such as d to Q turns ascending x into descending x; reversing the points restores the
    // order and keeps each intensity with its x.
    if (decreasing) Reverse_Pattern_Points(p);
    set_limits(p);
    // Positions are converted where they stand, without reversal, so index j still means the same
    // reflection.
    for (int j = 0; j < pr.nrefl && j < int(pr.refl_pos.size()); ++j) pr.refl_pos[std::size_t(j)] = f(pr.refl_pos[std::size_t(j)]);  // an nrefl above the positions held would write past refl_pos
    for (int e = 0; e < pr.nexcl; ++e) {
        const auto u = std::size_t(e);
        const float lo = pr.excl_low[u], hi = pr.excl_high[u];
        if (decreasing) {
            // A decreasing map exchanges the ends of a region: d from 1 to 2 becomes Q from 3.14
            // to 6.28, so the new low limit comes from the old high one.
            pr.excl_low[u] = f(hi);
            pr.excl_high[u] = f(lo);
        } else {
            pr.excl_low[u] = f(lo);
            pr.excl_high[u] = f(hi);
        }
    }
}

// Regions with a limit <= 0 cannot be converted from 2theta or TOF: each is reported and
// deleted, the others converted (swapped for a decreasing map). Visited last to first.
template <class F>
void convert_checked_regions(Prf_Profile& pr, F f, bool decreasing) {
    const std::string cr(1, char(13));
    // Going backwards means a deletion only moves regions that are already converted, and the
    // number in the message is still the original one. With three regions and the second invalid,
    // region 3 is converted, then moved into slot 2, slot 3 is zeroed, and region 1 follows.
    for (int e = pr.nexcl; e >= 1; --e) {
        const auto u = std::size_t(e - 1);
        const float lo = pr.excl_low[u], hi = pr.excl_high[u];
        if (lo <= 0.0f || hi <= 0.0f) {  // a limit of 0 or below has no d: the conversion would store NaN or infinity in the region
            Show_Zentrel_Error("The excluded region No. " + rt::format("(I3)", e) + " of" + cr + ftext::trimmed(pr.file_name) +
                               " contains an invalid value." + cr + "This excluded region will be deleted");
            for (int m = e; m < pr.nexcl; ++m) {
                pr.excl_low[std::size_t(m - 1)] = pr.excl_low[std::size_t(m)];
                pr.excl_high[std::size_t(m - 1)] = pr.excl_high[std::size_t(m)];
            }
            pr.excl_low[std::size_t(pr.nexcl - 1)] = 0.0f;
            pr.excl_high[std::size_t(pr.nexcl - 1)] = 0.0f;
            --pr.nexcl;
        } else if (decreasing) {
            pr.excl_low[u] = f(hi);
            pr.excl_high[u] = f(lo);
        } else {
            pr.excl_low[u] = f(lo);
            pr.excl_high[u] = f(hi);
        }
    }
}

// The table entry is written first and is kept even when no menu callback is set; the callback
// only passes the state on to the menu.
void set_enabled(int id, bool value) {
    XSpace_Menu_Entry(id).enabled = value;
    if (XSpace_Menu_Set_State) XSpace_Menu_Set_State(id, XSpace_Item_Enabled, value);
}

void set_checked(int id, bool value) {
    XSpace_Menu_Entry(id).checked = value;
    if (XSpace_Menu_Set_State) XSpace_Menu_Set_State(id, XSpace_Item_Checked, value);
}

std::string title40(std::string_view s) { return ftext::trimmed(ftext::fit(ftext::trimmed(s), 40)); }

}  // namespace

// Returns a reference into the shared table, so callers change the entry itself. An id that is not
// found yields the first entry.
XSpace_Menu_Item& XSpace_Menu_Entry(int id) {
    for (auto& m : XSpace_Menu)
        if (m.id == id) return m;
    return XSpace_Menu[0];
}

void Set_XSpace(std::string_view variable, std::optional<std::string_view> mode, std::optional<std::string_view> x_title,
                std::optional<std::string_view> y_title) {
    // The name is stored before it is recognised, and the resets below also run for an unknown
    // name; only the titles are then left alone.
    Present_XSpace = ftext::trimmed(ftext::fit(ftext::trimmed(variable), 20));
    // 2theta and TOF keep their enabled state: the plot's remake decides it.
    set_checked(Menu_2Theta, false);
    set_checked(Menu_Tof, false);
    for (int id : {Menu_DSpace, Menu_QSpace, Menu_SSpace}) {
        set_enabled(id, false);
        set_checked(id, false);
    }
    set_enabled(Menu_Change_Lambda, false);
    set_enabled(Menu_Change_Dtt, false);

    const std::string& v = Present_XSpace;
    std::string x_default;
    std::string y_default;
    bool general = false;
    // Enables the three scales reachable through d. The "mono" and general variables do not call
    // it, so their d, Q and s entries stay disabled after the reset above.
    auto derived = [] {
        for (int id : {Menu_DSpace, Menu_QSpace, Menu_SSpace}) set_enabled(id, true);
    };
    if (v == "2theta") {
        set_checked(Menu_2Theta, true);
        derived();
        set_enabled(Menu_Change_Lambda, true);
        x_default = "2theta (deg)";
        y_default = intensity_title;
    } else if (v == "TOF") {
        set_checked(Menu_Tof, true);
        derived();
        set_enabled(Menu_Change_Dtt, true);
        x_default = "TOF (" + micro_sign + "sec)";
        y_default = intensity_title;
    } else if (v == "mono") {
        x_default = "sin(theta)/lambda";
        y_default = "Fcalc. - Fobs.";
    } else if (v == "d-space" || v == "q-space" || v == "s-space") {
        derived();
        set_checked(v == "d-space" ? Menu_DSpace : v == "q-space" ? Menu_QSpace : Menu_SSpace, true);
        x_default = v == "d-space" ? "d-spacing (" + angstrom + ")" : v == "q-space" ? "Q (" + angstrom + "-1)" : "s (" + angstrom + "-1)";
        y_default = intensity_title;
    } else if (v == "Lambda" || v == "Energy" || v == "Frequency" || v == "Temperature" || v == "Time" || v == "r.l.u." ||
               v == "Distance") {
        general = true;
        x_default = v == "Distance" ? "Distance(R) (Angstroms)" : v;
        if (v == "Lambda") y_default = "F(Lambda)";
        if (v == "Energy") y_default = "F(Energy).";
        if (v == "Frequency") y_default = "F(Frequency)";
        if (v == "Temperature") y_default = "F(Temperature)";
        if (v == "Time") y_default = "F(time)";
        if (v == "r.l.u.") y_default = intensity_title;
        // Only the presence of mode counts here; its text is not read.
        if (v == "Distance") y_default = mode ? "G(R) x 1000" : "G(R)";
    } else {
        return;  // an unknown name keeps both titles
    }
    X_Axis_Title = x_title ? title40(*x_title) : x_default;
    // A caller's y title is used only for the general variables; the diffraction scales and "mono"
    // keep their fixed one, whereas an x title is accepted for every known name.
    Y_Axis_Title = general && y_title ? title40(*y_title) : y_default;
}

// Bragg's law, d = lambda / (2 sin(theta)), with theta half the given angle: lambda 1.54 and
// 2theta 60 give 1.54 / (2 x 0.5) = 1.54.
float TwoTheta_To_D_Value(float two_theta, float lambda) {
    const float half = two_theta / 2.0f;
    return lambda / (odx::Sin_Deg_sp(half) * 2.0f);
}

// A d below lambda / 2 has no diffraction angle; the limited arc sine then gives 90, so the result
// is 180 instead of NaN.
float D_To_TwoTheta_Value(float d, float lambda) { return 2.0f * asin_degrees(lambda / (d * 2.0f)); }

// Inverts t = dtt1 d + dtt2 d^2. With u = dtt1 d and s = dtt2 / dtt1^2 this becomes s u^2 + u - t
// = 0. For dtt1 = 100, dtt2 = 100, t = 600: s = 0.01, the discriminant is 25, the roots are 200
// and -300, and d = 200 / 100 = 2.
float TOF_To_D_Value(float t, float dtt1, float dtt2) {
    // A negligible quadratic term is dropped, because the root formula below divides by s.
    if (std::fabs(dtt2) <= 1.0e-6f) return t / dtt1;
    const float s = dtt2 / dtt1 / dtt1;
    if (std::fabs(s) <= 1.0e-6f) return t / dtt1;
    const float disc = 1.0f + 4.0f * s * t;
    // No real root (possible with a negative dtt2): the linear term alone.
    if (!(disc >= 0.0f)) return t / dtt1;
    const float z = std::sqrt(disc);
    float r1 = (z - 1.0f) / (2.0f * s);
    float r2 = (-1.0f - z) / (2.0f * s);
    // The smaller root from the product of the roots, -t/S, to keep its precision.
    if (std::fabs(r1) > std::fabs(r2))
        r2 = -t / s / r1;
    else
        r1 = -t / s / r2;
    // For positive t and s the roots have opposite signs and r1 is the positive one. For negative
    // s both are positive, and r1 is the one that tends to the linear solution as dtt2 goes to 0.
    const float u = r1 > 0.0f ? r1 : r2;
    return u / dtt1;
}

// The inverse of TOF_To_D_Value: d = 2 with both constants 100 gives 2 x (200 + 100) = 600.
float D_To_TOF_Value(float d, float dtt1, float dtt2) { return d * (dtt2 * d + dtt1); }
// This map is its own inverse, as is D_To_S_Value, so Q_To_D and S_To_D pass the same functions as
// the opposite conversions.
float D_To_Q_Value(float d) { return static_cast<float>(two_pi / static_cast<double>(d)); }
float D_To_S_Value(float d) { return 1.0f / d; }
float S_To_Q_Value(float s) { return static_cast<float>(two_pi * static_cast<double>(s)); }
float Q_To_S_Value(float q) { return static_cast<float>(static_cast<double>(q) / two_pi); }

void Reverse_Pattern_Points(odx::Diffraction_Pattern& p) {
    const auto n = std::size_t(std::max(p.npts, 0));
    auto rev = [n](std::vector<float>& a) {
        // Only the first npts values are reversed, and a list shorter than that is left as it is,
        // since the end iterator would lie beyond it.
        if (a.size() >= n) std::reverse(a.begin(), a.begin() + long(n));
    };
    rev(p.x);
    rev(p.y);
    if (p.has_ycalc) rev(p.ycalc);
}

void TwoTheta_To_D(odx::Diffraction_Pattern& p, Prf_Profile& pr) {
    const float lambda = p.wavelengths[0];
    auto f = [lambda](float v) { return TwoTheta_To_D_Value(v, lambda); };
    // Points at 2theta <= 0 take the d of the point after them; a last point there has
    // none and becomes 0.
    float next = 0.0f;
    // Runs from the last point to the first so that next already holds a converted d: for 2theta
    // of -1, 0 and 1, the first two points both take the d of 1 degree.
    for (int i = p.npts - 1; i >= 0; --i) {
        float& x = p.x[std::size_t(i)];
        x = x <= 0.0f ? next : f(x);  // 2theta of 0 or below would give an infinite or NaN d in the pattern
        next = x;
    }
    // The reversal must follow the loop above, which relies on the points still being in 2theta
    // order.
    Reverse_Pattern_Points(p);
    set_limits(p);
    for (int j = 0; j < pr.nrefl && j < int(pr.refl_pos.size()); ++j) pr.refl_pos[std::size_t(j)] = f(pr.refl_pos[std::size_t(j)]);  // an nrefl above the positions held would write past refl_pos
    convert_checked_regions(pr, f, true);
}

void D_To_TwoTheta(odx::Diffraction_Pattern& p, Prf_Profile& pr) {
    const float lambda = p.wavelengths[0];
    // d falls as 2theta rises, hence the reversal.
    convert_all(p, pr, [lambda](float v) { return D_To_TwoTheta_Value(v, lambda); }, true);
}

void TOF_To_D(odx::Diffraction_Pattern& p, Prf_Profile& pr) {
    const float dtt1 = p.wavelengths[0], dtt2 = p.wavelengths[1];
    auto f = [dtt1, dtt2](float v) { return TOF_To_D_Value(v, dtt1, dtt2); };
    // TOF is treated as growing with d, so the points keep their order and the regions their low
    // and high ends.
    for (int i = 0; i < p.npts; ++i) p.x[std::size_t(i)] = f(p.x[std::size_t(i)]);
    set_limits(p);
    for (int j = 0; j < pr.nrefl && j < int(pr.refl_pos.size()); ++j) pr.refl_pos[std::size_t(j)] = f(pr.refl_pos[std::size_t(j)]);  // an nrefl above the positions held would write past refl_pos
    convert_checked_regions(pr, f, false);
}

void D_To_TOF(odx::Diffraction_Pattern& p, Prf_Profile& pr) {
    const float dtt1 = p.wavelengths[0], dtt2 = p.wavelengths[1];
    convert_all(p, pr, [dtt1, dtt2](float v) { return D_To_TOF_Value(v, dtt1, dtt2); }, false);
}

void D_To_Q(odx::Diffraction_Pattern& p, Prf_Profile& pr) { convert_all(p, pr, D_To_Q_Value, true); }
void Q_To_D(odx::Diffraction_Pattern& p, Prf_Profile& pr) { convert_all(p, pr, D_To_Q_Value, true); }
void D_To_S(odx::Diffraction_Pattern& p, Prf_Profile& pr) { convert_all(p, pr, D_To_S_Value, true); }
void S_To_D(odx::Diffraction_Pattern& p, Prf_Profile& pr) { convert_all(p, pr, D_To_S_Value, true); }
// Q and s differ only by the factor 2 pi, so nothing is reversed.
void S_To_Q(odx::Diffraction_Pattern& p, Prf_Profile& pr) { convert_all(p, pr, S_To_Q_Value, false); }
void Q_To_S(odx::Diffraction_Pattern& p, Prf_Profile& pr) { convert_all(p, pr, Q_To_S_Value, false); }

// Meant to be called before a 2theta conversion, since none of them tests lambda itself. The
// comparison also rejects NaN, and message is written only on failure.
void Check_Pattern_Lambda(const odx::Diffraction_Pattern& pattern, std::string_view file_name, int& flag,
                          std::string& message) {
    if (pattern.wavelengths[0] > 0.0f) {
        flag = 0;
        return;
    }
    flag = -1;
    message = "lambda<=0 - Value incorrect for " + ftext::trimmed(file_name) + char(13) + "Operation cancelled.";
}

// For TOF patterns wavelengths[0] holds dtt1, by which TOF_To_D_Value divides; dtt2 is not tested,
// as 0 is valid there and selects the linear formula.
void Check_Pattern_DTT(const odx::Diffraction_Pattern& pattern, std::string_view file_name, int& flag,
                       std::string& message) {
    if (pattern.wavelengths[0] > 0.0f) {
        flag = 0;
        return;
    }
    flag = -1;
    message = "vtt1 <= 0 - Value incorrect for " + ftext::trimmed(file_name) + char(13) + "Operation cancelled.";
}

}  // namespace zentrel
