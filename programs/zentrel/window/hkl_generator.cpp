// The reflection-position generator: the Bragg positions of a trial cell and space group
// inside the plotted x window, recomputed while six sliders change the cell.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "gui/kit.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

// The set-up starts from this symbol and replaces it only once a new one has given a known crystal
// system, so a refused entry leaves the last accepted symbol for HKLGen_Generate.
std::string HKLGen_SpG_Symbol = "P b m n";
// Blank until a set-up has run. The text has to be one of the seven names free_of knows, or the
// value fields keep their states and HKLGen_Generate reads no cell values.
std::string HKLGen_Crystal_System;
std::array<float, 6> HKLGen_Cell_Params{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};

namespace {
// The cell at which every slider stands at 0. Starting a generation takes the whole cell, a Fine
// box renews only its own parameter.
std::array<float, 6> HKLGen_Base_Params{};
// Divisor that turns a slider position into a relative change: at 200, position 100 means 100 /
// 200 = +50%. The labels beside the slider state the same range, so both have to change together.
std::array<float, 6> HKLGen_Slider_Scale{};
// The cell of the last generation.
odx::Cell_Type HKLGen_Cell;
}  // namespace

namespace {

constexpr int Setup_Dialog = 157;
// Fields of a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> Value_Field{1423, 1425, 1427, 1429, 1432, 1433};
// Entry k of every array belongs to the same parameter. The ids don't run in step (Fine[2] is 1510
// and Fine[3] is 1509), so sorting them would link a slider to the wrong value.
constexpr std::array<int, 6> Slider{1426, 1428, 1430, 1431, 1434, 1436};
constexpr std::array<int, 6> Fine{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Left_Label{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Right_Label{1524, 1523, 1522, 1521, 1520, 1519};

// The free parameters of a crystal system (a, b, c, alpha, beta, gamma); empty for an
// unknown text.
std::array<bool, 6> free_of(const std::string& system) {
    const std::string s = ftext::trimmed(system);
    if (s == "Triclinic") return {true, true, true, true, true, true};
    if (s == "Monoclinic") return {true, true, true, false, true, false};
    if (s == "Orthorhombic") return {true, true, true, false, false, false};
    if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") return {true, false, true, false, false, false};
    if (s == "Cubic") return {true, false, false, false, false, false};
    return {};
}
// The edge a is free in every system listed above, so its flag alone tells a known name from an
// unknown one.
bool known_system(const std::string& system) { return free_of(system)[0]; }

// Fills the bound parameters from the free ones, in place. A hexagonal cell with a = 5 gets b = 5,
// alpha = beta = 90 and gamma = 120, while c keeps its value. An unknown system changes nothing.
void derive(std::array<float, 6>& p, const std::string& system) {
    const std::string s = ftext::trimmed(system);
    if (s == "Monoclinic") p[3] = p[5] = 90.0f;
    else if (s == "Orthorhombic") p[3] = p[4] = p[5] = 90.0f;
    else if (s == "Tetragonal") p[1] = p[0], p[3] = p[4] = p[5] = 90.0f;
    else if (s == "Trigonal" || s == "Hexagonal") p[1] = p[0], p[3] = p[4] = 90.0f, p[5] = 120.0f;
    else if (s == "Cubic") p[1] = p[2] = p[0], p[3] = p[4] = p[5] = 90.0f;
}

// The field calls of the kit name no dialog and act on the selected one, so this has to come
// before them whenever another dialog may have been selected since.
void dialog() { gui::WDialogSelect(HKLGen_Dialog); }

// A cell value as its field shows it, with three decimals: the ticks follow the cell on
// the screen.
float shown_value(double v) {
    float shown = static_cast<float>(v);
    // The number is written as text and read back, so 5.43217 becomes 5.432. If the text can't be
    // read, the unrounded value stays.
    if (!rt::read_from(rt::format("(F10.3)", v), "(F10.3)", shown).ok()) shown = static_cast<float>(v);
    return shown;
}

// d of a TOF value, the positive root of TOF = dtt1 d + dtt2 d^2.
float tof_root(float t, float dtt1, float dtt2) {
    // Solves dtt2 d^2 + dtt1 d - t = 0. With dtt1 = 1, dtt2 = 1 and t = 6, q is 5 and d is (5 - 1)
    // / 2 = 2, which gives 2 + 4 = 6 again. dtt2 must not be 0, so HKLGen_Generate treats that
    // case apart.
    const float q = std::sqrt(4.0f * dtt2 * t + dtt1 * dtt1);
    const float d1 = (q - dtt1) / (2.0f * dtt2);
    return d1 > 0.0f ? d1 : -(q + dtt1) / (2.0f * dtt2);
}

}  // namespace

// Puts the dialog in the state before a generation: 1437 (start) and 1441 (set-up) can be pressed,
// 1438 (stop) can't, and the sliders are off. It also adjusts HKLGen_Cell_Params to the crystal
// system without showing the result, which is why callers follow it with HKLGen_Put_Cell.
void HKLGen_Idle_State() {
    dialog();
    gui::WDialogFieldState(1437, gui::FieldEnabled);
    gui::WDialogFieldState(1441, gui::FieldEnabled);
    gui::WDialogFieldState(1438, gui::FieldDisabled);
    gui::WDialogPutString(1439, HKLGen_SpG_Symbol);
    gui::WDialogPutString(1440, HKLGen_Crystal_System);
    for (int k = 0; k < 6; ++k) {
        gui::WDialogFieldState(Slider[std::size_t(k)], gui::FieldDisabled);
        gui::WDialogFieldState(Fine[std::size_t(k)], gui::FieldReadOnly);
    }
    if (!known_system(HKLGen_Crystal_System)) return;
    derive(HKLGen_Cell_Params, HKLGen_Crystal_System);
    const auto f = free_of(HKLGen_Crystal_System);
    for (int k = 0; k < 6; ++k)
        gui::WDialogFieldState(Value_Field[std::size_t(k)], k == 0 || f[std::size_t(k)] ? gui::FieldEnabled : gui::FieldReadOnly);
}

void HKLGen_Put_Cell() {
    dialog();
    for (int k = 0; k < 6; ++k) gui::WDialogPutReal(Value_Field[std::size_t(k)], HKLGen_Cell_Params[std::size_t(k)]);
}

void HKLGen_Reset_Sliders() {
    dialog();
    for (int k = 0; k < 6; ++k) {
        // The sliders start in the middle of their range (the kit puts a new one at its minimum).
        gui::WDialogPutTrackbar(Slider[std::size_t(k)], 0);
        gui::WDialogPutString(Left_Label[std::size_t(k)], "-50%");
        gui::WDialogPutString(Right_Label[std::size_t(k)], "+50%");
        gui::WDialogPutCheckBox(Fine[std::size_t(k)], false);
        HKLGen_Slider_Scale[std::size_t(k)] = 200.0f;
    }
}

// Asks for the conversion constants and the space group. ierr is 1 from the start and becomes 0 on
// the last line only, so each early return counts as a failure with its reason in message. The
// text "Cancelled" is compared by the callers, which then show no error box.
void HKLGen_Setup_Dialog(int& ierr, std::string& message) {
    ierr = 1;
    // Pattern 1 holds the constants for the conversion: wavelengths[0] is the wavelength in 2theta
    // but dtt1 in TOF, where wavelengths[1] is dtt2.
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    const std::string xs = ftext::trimmed(Present_XSpace);
    gui::WDialogLoad(Setup_Dialog);
    gui::WDialogPutString(1424, HKLGen_SpG_Symbol);
    auto state = [](int f, bool on) { gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled); };
    if (xs == "2theta") {
        state(1020, true);
        gui::WDialogPutRadioButton(1020);
        state(1421, true);
        gui::WDialogPutReal(1421, p.wavelengths[0]);
        for (int f : {1021, 1422, 1435}) state(f, false);
    } else if (xs == "TOF") {
        state(1020, false);
        state(1421, false);
        state(1021, true);
        gui::WDialogPutRadioButton(1021);
        state(1422, true);
        state(1435, true);
        gui::WDialogPutReal(1422, p.wavelengths[0]);
        gui::WDialogPutReal(1435, p.wavelengths[1]);
    } else if (xs == "d-space" || xs == "q-space" || xs == "s-space") {
        // Positions in d, q or s need no constants. The fields are off, show the values of the
        // pattern's own variable where it has any, and aren't read back.
        for (int f : {1020, 1021, 1421, 1422, 1435}) state(f, false);
        const std::string v = ftext::trimmed(p.scattering_variable);
        if (v == "2theta") gui::WDialogPutReal(1421, p.wavelengths[0]);
        if (v == "TOF") {
            gui::WDialogPutReal(1422, p.wavelengths[0]);
            gui::WDialogPutReal(1435, p.wavelengths[1]);
        }
    } else {
        message = "xspace not permitted for this operation";
        gui::WDialogUnload();
        return;
    }
    if (Run_Modal_Dialog(Setup_Dialog) == 2) {
        message = "Cancelled";
        gui::WDialogSelect(Setup_Dialog);
        gui::WDialogUnload();
        return;
    }
    gui::WDialogSelect(Setup_Dialog);
    std::string symbol;
    gui::WDialogGetString(1424, symbol);
    symbol = ftext::fit(symbol, 30);
    if (xs == "2theta") {
        double w = 0;
        gui::WDialogGetReal(1421, w);
        if (w <= 0.0) {  // a wavelength of 0 or below would put every reflection at 2theta 0 or NaN
            message = "Bad wavelength";
            gui::WDialogUnload();
            return;
        }
        p.wavelengths[0] = static_cast<float>(w);
    } else if (xs == "TOF") {
        double t1 = 0, t2 = 0;
        gui::WDialogGetReal(1422, t1);
        gui::WDialogGetReal(1435, t2);
        if (std::fabs(t2) <= 1.0e-20 && t1 <= 0.0) {  // with no dtt2 and dtt1 0 or below, TOF has no d: positions would be 0, negative or infinite
            message = "Error: if dtt2=0 then dtt1 must be > 0";
            gui::WDialogUnload();
            return;
        }
        p.wavelengths[0] = static_cast<float>(t1);
        p.wavelengths[1] = static_cast<float>(t2);
    }
    gui::WDialogUnload();
    if (ftext::is_blank(symbol)) {
        message = "Empty SPGR field";
        return;
    }
    odx::Space_Group_Type spg;
    odx::Set_SpaceGroup(ftext::adjustl(symbol), spg);
    HKLGen_Crystal_System = ftext::trimmed(ftext::fit(spg.CrystalSys, 12));
    if (!known_system(HKLGen_Crystal_System)) {
        message = "Bad SPGR, unknow CrystalSys";
        return;
    }
    HKLGen_SpG_Symbol = ftext::trimmed(ftext::fit(spg.SPG_Symb, 20));
    ierr = 0;
}

// Turns the x window into a range of s = sin(theta) / lambda = 1 / (2 d), finds the reflections of
// the cell in it and converts each s back to the plotted variable. Every error return comes before
// HKLGen_Count and HKLGen_List are touched, so a failure leaves the former reflections in place.
void HKLGen_Generate(int& ierr, std::string& message) {
    ierr = 1;
    message.clear();
    dialog();
    const odx::Diffraction_Pattern& p = Store_Pattern[1];
    const float lambda = p.wavelengths[0], dtt1 = p.wavelengths[0], dtt2 = p.wavelengths[1];
    const float xmin = ViewLimits[0], xmax = ViewLimits[1];
    const std::string xs = ftext::trimmed(Present_XSpace);
    constexpr float four_pi = 12.566370614359172f;
    float smin = 0, smax = 0;
    if (xs == "2theta") {
        // With lambda = 2, a limit of 2theta = 60 gives sin(30) / 2 = 0.25, that is d = 2.
        smin = odx::Sin_Deg_sp(xmin / 2.0f) / lambda;
        smax = odx::Sin_Deg_sp(xmax / 2.0f) / lambda;
    } else if (xs == "TOF") {
        if (std::fabs(dtt2) <= 1.0e-20f) {
            // The limits change places, because a longer time of flight means a larger d and so a
            // smaller s. The same holds for d-space below.
            smin = dtt1 / (2.0f * xmax);
            smax = dtt1 / (2.0f * xmin);
        } else {
            smin = 1.0f / (2.0f * tof_root(xmax, dtt1, dtt2));
            smax = 1.0f / (2.0f * tof_root(xmin, dtt1, dtt2));
        }
    } else if (xs == "d-space") {
        smin = 1.0f / (2.0f * xmax);
        smax = 1.0f / (2.0f * xmin);
    } else if (xs == "q-space") {
        smin = xmin / four_pi;
        smax = xmax / four_pi;
    } else if (xs == "s-space") {
        smin = xmin / 2.0f;
        smax = xmax / 2.0f;
    } else {
        message = "xspace not permited";
        return;
    }
    if (smin <= 0.0f && smax <= 0.0f) {
        message = "Bad window limits";
        return;
    }
    // A lower limit of 0.0001 or less, as from a window starting at 0, is raised to 0.0002 (d =
    // 2500 angstrom), which keeps it positive.
    if (smin <= 0.0001f) smin = 0.0002f;
    // With the lower limit at 0.0002, the upper one has to reach about 0.5 to pass. A negative
    // upper limit fails too, as the product is then below 0.
    if (smin * smax < 0.0001f) {
        message = "Error liminf*limsup < 0.0001";
        return;
    }
    // A window reaching down to d = 0 would ask for a sphere without end: the search stops
    // at s = 5 (d = 0.1 angstrom).
    smax = std::min(smax, 5.0f);
    // Only free parameters are read from the fields, rounded as they are shown, and the bound ones
    // follow from them. The slider code writes its values to the fields first, so this reading
    // picks them up as well.
    if (known_system(HKLGen_Crystal_System)) {
        const auto f = free_of(HKLGen_Crystal_System);
        for (int k = 0; k < 6; ++k)
            if (f[std::size_t(k)]) {
                double v = 0;
                gui::WDialogGetReal(Value_Field[std::size_t(k)], v);
                HKLGen_Cell_Params[std::size_t(k)] = shown_value(v);
            }
        derive(HKLGen_Cell_Params, HKLGen_Crystal_System);
    }
    for (float v : HKLGen_Cell_Params)
        if (v <= 0.0f) {  // an edge or angle of 0 or below gives no metric: the volume and every s would be NaN or infinite
            message = "Wrong cell parameters";
            return;
        }
    odx::Space_Group_Type spg;
    odx::Set_SpaceGroup(HKLGen_SpG_Symbol, spg);
    HKLGen_Crystal_System = ftext::trimmed(ftext::fit(spg.CrystalSys, 12));
    odx::Define_Cell({HKLGen_Cell_Params[0], HKLGen_Cell_Params[1], HKLGen_Cell_Params[2]},
                     {HKLGen_Cell_Params[3], HKLGen_Cell_Params[4], HKLGen_Cell_Params[5]}, HKLGen_Cell);
    const odx::Cell_Type& cell = HKLGen_Cell;
    // The count is estimated for a sphere 0.2 wider in s than the search, to leave spare room in
    // work.
    const int estimate = odx::Estimate_Reflection_Count(smax + 0.2f, cell.volume, std::nullopt, spg.Multip);
    // A negative estimate turned into size_t would ask for a huge vector.
    std::vector<odx::Reflection_Type> work(std::size_t(std::max(estimate, 0)));
    int n = 0;
    odx::Unique_Reflections(cell, spg, true, smin, smax, "s", n, work);
    HKLGen_Count = std::max(0, std::min(n, static_cast<int>(work.size())));  // more reflections than work holds would read past it
    HKLGen_List.assign(std::size_t(HKLGen_Count), HKLGen_Entry{});
    const int np = std::min<int>(p.npts, static_cast<int>(p.x.size()));
    for (int i = 0; i < HKLGen_Count; ++i) {
        const odx::Reflection_Type& r = work[std::size_t(i)];
        HKLGen_Entry& e = HKLGen_List[std::size_t(i)];
        const float s = r.S;
        e.Indices_Text = ftext::fit(" " + ftext::adjustl(rt::format("(i8)", r.Hkl[0])) + " " +
                                        ftext::adjustl(rt::format("(i8)", r.Hkl[1])) + " " +
                                        ftext::adjustl(rt::format("(i8)", r.Hkl[2])),
                                    30);
        // The inverse of the conversions above; the factor is 2 * 180 / pi. With lambda = 2, s =
        // 0.25 gives 2 asin(0.5) = 60 degrees.
        if (xs == "2theta") e.Position = std::asin(lambda * s) * 114.59155902616465f;
        else if (xs == "TOF") e.Position = dtt1 / (2.0f * s) + dtt2 / (4.0f * s * s);
        else if (xs == "d-space") e.Position = 1.0f / (2.0f * s);
        else if (xs == "q-space") e.Position = four_pi * s;
        else e.Position = 2.0f * s;
        if (np >= 1) {  // no points: there is no p.y to read a height from
            // The height of the pattern at the reflection. Search_HKLGen_Refl lists a reflection
            // only while the pointer is below it.
            const int j = odx::Locate_In_Sorted(p.x, np, e.Position);
            e.Height = p.y[std::size_t(std::clamp(j, 0, np - 1))];  // a position outside the pattern would read past p.y
        }
    }
    ierr = 0;
}

namespace {

// The sliders are live: a generation switched field changes on for them and no Stop,
// Close or removal of the profiles has ended it.
bool Sliders_Live = false;

}  // namespace

void Open_HKLGen() {
    int ierr = 0;
    std::string message;
    HKLGen_Setup_Dialog(ierr, message);
    if (ierr != 0) {
        if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(message);
        return;
    }
    if (HKLGen_Open) return;
    HKLGen_Count = 0;
    Sliders_Live = false;
    Set_PlotMode_Calculation(4);
    gui::WDialogLoad(HKLGen_Dialog);
    // The order matters: HKLGen_Idle_State fits the cell to the system and HKLGen_Put_Cell then
    // shows it.
    HKLGen_Reset_Sliders();
    HKLGen_Idle_State();
    HKLGen_Put_Cell();
    dialog();
    gui::WDialogShow(gui::Modeless);
    HKLGen_Open = true;
}

void HKLGen_Hear_Sliders() {
    if (Sliders_Live && HKLGen_Open) Switch_Messages(gui::FieldChanged, true);
}

// Handles the dialog's messages. 1437 starts a generation and makes the sliders live, 1438 stops,
// 1441 opens the set-up, and 2 or a close request leaves the generator. With the sliders live,
// each move writes the new cell and generates again.
void Ihand_HKLGen() {
    const int type = Message_Type, id = Message.value1;
    if (type == gui::PushButton) {
        if (id == 1437) {
            int ierr = 0;
            std::string message;
            HKLGen_Generate(ierr, message);
            if (ierr != 0) {
                Show_Error_Box(message);
                return;
            }
            Switch_Messages(gui::FieldChanged, true);
            Sliders_Live = true;
            Plot_Redraw();
            // Taken after the generation, which has just read the cell from the fields; slider
            // moves are reckoned from here.
            HKLGen_Base_Params = HKLGen_Cell_Params;
            dialog();
            const auto f = free_of(HKLGen_Crystal_System);
            for (int k = 0; k < 6; ++k) {
                gui::WDialogPutTrackbar(Slider[std::size_t(k)], 0);
                gui::WDialogFieldState(Slider[std::size_t(k)], gui::FieldReadOnly);
                gui::WDialogFieldState(Fine[std::size_t(k)], gui::FieldReadOnly);
            }
            for (int k = 0; k < 6; ++k)
                if (f[std::size_t(k)]) {
                    gui::WDialogFieldState(Slider[std::size_t(k)], gui::FieldEnabled);
                    gui::WDialogFieldState(Fine[std::size_t(k)], gui::FieldEnabled);
                }
            for (int v : Value_Field) gui::WDialogFieldState(v, gui::FieldReadOnly);
            gui::WDialogFieldState(1437, gui::FieldDisabled);
            gui::WDialogFieldState(1441, gui::FieldDisabled);
            gui::WDialogFieldState(1438, gui::FieldEnabled);
            HKLGen_Put_Cell();
        } else if (id == 1438) {
            HKLGen_Idle_State();
            HKLGen_Put_Cell();
            Switch_Messages(gui::FieldChanged, false);
            Sliders_Live = false;
            Plot_Redraw();
        } else if (id == 1441) {
            int ierr = 0;
            std::string message;
            HKLGen_Setup_Dialog(ierr, message);
            if (ierr == 0) {
                HKLGen_Idle_State();
                HKLGen_Put_Cell();
            } else if (ftext::trimmed(message) != "Cancelled") {
                Show_Error_Box(message);
            }
        } else if (id == 2) {
            // Field changes stay as they are.
            Sliders_Live = false;
            dialog();
            gui::WDialogUnload();
            HKLGen_Open = false;
            Set_PlotMode_Calculation(0);
            Set_PlotMode_Single();
            Plot_Redraw();
        }
        return;
    }
    if (type == gui::CloseRequest) {
        Sliders_Live = false;
        dialog();
        gui::WDialogUnload();
        HKLGen_Open = false;
        Set_PlotMode_Calculation(0);
        Set_PlotMode_Single();
        Plot_Redraw();
        return;
    }
    // A slider or a Fine box acts on a change inside it, not when the focus only leaves it.
    if (type != gui::FieldChanged || Message.value2 != id) return;
    dialog();
    const std::string system = ftext::trimmed(HKLGen_Crystal_System);
    for (int k = 0; k < 6; ++k) {
        if (id == Slider[std::size_t(k)]) {
            int t = 0;
            gui::WDialogGetTrackbar(id, t);
            auto set = [&](int q) {
                // With a base of 5, position 20 and scale 200, the value is 5 * (0.1 + 1) = 5.5;
                // at the fine scale of 10000 it is 5.01.
                const float v = HKLGen_Base_Params[std::size_t(q)] *
                                (static_cast<float>(t) / HKLGen_Slider_Scale[std::size_t(q)] + 1.0f);
                HKLGen_Cell_Params[std::size_t(q)] = v;
                gui::WDialogPutReal(Value_Field[std::size_t(q)], v);
            };
            // The same freedom as in free_of, written per slider: c moves by itself in every
            // system but Cubic, alpha and gamma in Triclinic alone.
            const bool acts = k == 0 || (k == 2 && system != "Cubic") ||
                              (k == 1 && (system == "Triclinic" || system == "Monoclinic" || system == "Orthorhombic")) ||
                              (k == 4 && (system == "Triclinic" || system == "Monoclinic")) ||
                              ((k == 3 || k == 5) && system == "Triclinic");
            if (acts) {
                set(k);
                if (k == 0 && (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal")) {
                    gui::WDialogPutTrackbar(Slider[1], t);
                    HKLGen_Cell_Params[1] = HKLGen_Cell_Params[0];
                    gui::WDialogPutReal(Value_Field[1], HKLGen_Cell_Params[1]);
                } else if (k == 0 && system == "Cubic") {
                    gui::WDialogPutTrackbar(Slider[1], t);
                    gui::WDialogPutTrackbar(Slider[2], t);
                    HKLGen_Cell_Params[1] = HKLGen_Cell_Params[2] = HKLGen_Cell_Params[0];
                    gui::WDialogPutReal(Value_Field[1], HKLGen_Cell_Params[1]);
                    gui::WDialogPutReal(Value_Field[2], HKLGen_Cell_Params[2]);
                }
            }
            int ierr = 0;
            std::string message;
            // A failure here opens no error box; the former reflections stay.
            HKLGen_Generate(ierr, message);
            Plot_Redraw();
            return;
        }
        if (id == Fine[std::size_t(k)]) {
            // The present value becomes the base before the slider returns to 0, so changing the
            // range doesn't move the cell: an edge slid from 5 to 5.5 stays 5.5.
            HKLGen_Base_Params[std::size_t(k)] = HKLGen_Cell_Params[std::size_t(k)];
            gui::WDialogPutTrackbar(Slider[std::size_t(k)], 0);
            bool fine = false;
            gui::WDialogGetCheckBox(id, fine);
            // At position 100 the fine scales give 100 / 10000 = 1% for edges and 100 / 2000 = 5%
            // for angles.
            HKLGen_Slider_Scale[std::size_t(k)] = !fine ? 200.0f : k < 3 ? 10000.0f : 2000.0f;
            const std::string text = !fine ? "50%" : k < 3 ? "1%" : "5%";
            gui::WDialogPutString(Left_Label[std::size_t(k)], "-" + text);
            gui::WDialogPutString(Right_Label[std::size_t(k)], "+" + text);
            return;
        }
    }
}

}  // namespace zentrel
