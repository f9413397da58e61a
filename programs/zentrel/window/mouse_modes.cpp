/*
 * Turns mouse messages into actions on the plotted patterns: read-out, zoom, pan, excluded
 * regions, and shifting or scaling whole profiles. Mouse_Dispatch offers a message to the series
 * views first and then picks a handler from Plot_Mode and MoveMode. Between press, move and
 * release a handler keeps its drag in a state variable of its own, mostly in graphics units, and
 * converts to plot units to act on the data. Bands and arrows are drawn in XOR mode, so each has
 * to be drawn again at exactly its old place before it moves. Confirmed edits change Store_Pattern
 * and Store_Profile in place.
 */
#include "zentrel/window/mouse_modes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/series_views.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The frame of the plot in graphics units. Spectral lines, markers and the exclusion band run from
// edge to edge of it.
constexpr float Frame_Left = 180.0f, Frame_Right = 1020.0f, Frame_Bottom = 120.0f, Frame_Top = 680.0f;

// Plot_Window is ordered xmin, xmax, ymin, ymax. The edges count as inside.
bool Inside_Window(float x, float y) {
    return Plot_Window[0] <= x && x <= Plot_Window[1] && Plot_Window[2] <= y && y <= Plot_Window[3];
}

void Put_Field(int n, const std::string& text) { gui::WindowStatusBarString(n, text); }

using F = Readout_Field;

// The kit is given the units of the plotted window again (a drawing since may have left
// others).
void plotted_units() { Set_Plot_Units(Plot_Window[0], Plot_Window[2], Plot_Window[1], Plot_Window[3]); }

// The modes in which profiles can be panned, shifted and scaled. "calculation" isn't one of them,
// although it shares MouseMovement_graph2d.
bool two_d_mode() {
    const std::string m = ftext::trimmed(Plot_Mode);
    return m == "single" || m == "multi" || m == "multi_log";
}

// The 1-based point number of Locate_In_Sorted (0 for an empty list).
int locate(const std::vector<float>& x, int n, float v) {
    n = std::min<int>(n, static_cast<int>(x.size()));
    return n < 1 ? 0 : odx::Locate_In_Sorted(x, n, v) + 1;
}

float gx() { return static_cast<float>(Message.gx); }
float gy() { return static_cast<float>(Message.gy); }

// The read-out of fields 3 and 4 of the modes other than the normal one; true inside.
bool readout(float& x, float& y) {
    // x and y are set in both cases, so a caller can go on with a position outside the window.
    plotted_units();
    To_Plot_Units(gx(), gy(), x, y);
    if (Inside_Window(x, y)) {
        Put_Field(F::X, Readout_X(x));
        Put_Field(F::Y, Readout_Y(y));
        return true;
    }
    Put_Field(F::X, " ");
    Put_Field(F::Y, " ");
    return false;
}

// Drawing the same shape twice in XOR mode removes it. Each call needs an xor_off later, or
// ordinary drawing would invert what lies under it.
void xor_on() {
    Select_Plot_Window();
    gui::IGrPlotMode(gui::PlotXOR);
}
void xor_off() { gui::IGrPlotMode(gui::PlotNormal); }

void yellow() { gui::IGrColourName("Yellow"); }

// ---- Normal mode --------------------------------------------------------------------------

struct Zoom_Band_Type {
    // The press is (sx, sy) and the corner last drawn (lx, ly), both in graphics units. The second
    // is needed to erase the band by drawing it once more.
    int held = 0;
    float sx = 0, sy = 0, lx = 0, ly = 0;
};
Zoom_Band_Type Zoom_Band;
bool Cursor_Inside = false;

const char* const line_colours[4] = {"Yellow", "Magenta", "Green", "Cyan"};

float line_position(int line, float x) {
    const odx::Diffraction_Pattern& p = Store_Pattern[1];
    const float l1 = p.wavelengths[0];
    switch (line) {
        case 0: return x;
        case 1: return TwoTheta_At_Wavelength(x, l1, p.wavelengths[1]);
        case 2: return TwoTheta_At_Wavelength(x, l1, p.kbeta_wavelength);
        default: return TwoTheta_At_Wavelength(x, l1, 1.4763f);
    }
}

// The spectral lines for the cursor at graphics x (converted with the present units).
void spectral_lines(float at_gx) {
    float x, y;
    To_Plot_Units(at_gx, Frame_Bottom, x, y);
    for (int l = 0; l < 4; ++l) {
        if (!Spectral_Line_Shown[std::size_t(l)]) continue;
        gui::IGrColourName(line_colours[l]);
        float lx, ly;
        To_Graphics_Units(line_position(l, x), Plot_Window[2], lx, ly);
        gui::IGrLine(lx, Frame_Bottom, lx, Frame_Top);
    }
}

void zoom_rectangle(float x1, float y1, float x2, float y2) {
    // Outline only: a filled rectangle in XOR mode would invert the curves inside it.
    gui::IGrFillPattern(gui::FillOutline);
    gui::IGrRectangle(x1, y1, x2, y2);
}

}  // namespace

std::string Readout_X(float x) { return " X= " + ftext::trimmed(rt::format("(f12.4)", x)); }
std::string Readout_Y(float y) { return " Y= " + ftext::trimmed(rt::format("(f12.1)", y)); }
std::string Readout_N(int n) { return " N= " + ftext::trimmed(rt::format("(i6)", n)); }

// Bragg's law at constant d: the sine of theta grows with the wavelength. From 60 degrees at
// wavelength 1 to wavelength 1.2, sin(30) = 0.5 becomes 0.6 and the result is 2 * 36.87 = 73.74.
float TwoTheta_At_Wavelength(float two_theta, float lambda_from, float lambda_to) {
    const float a = (lambda_to / lambda_from) * odx::Sin_Deg_sp(two_theta / 2.0f);
    // Without a first wavelength at 2theta 0 the argument is no number: the line stays at
    // the cursor rather than being drawn nowhere.
    if (std::isnan(a)) return two_theta;
    return 2.0f * odx::Asin_Deg_sp(a);
}

// Gives the 1-based number of the pattern whose curve is vertically closest to the point, or 0
// when none qualifies. At equal distance the earlier pattern wins.
int Find_Pointed_Pattern(float x1, float y1) {
    int best = 0;
    float nearest = 1.0e30f;
    for (int j = 1; j <= nperfiles; ++j) {
        const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(j)];
        if (!(p.xmin <= x1 && x1 <= p.xmax)) continue;
        const int i = locate(p.x, p.npts, x1);
        if (i <= 0 || i > static_cast<int>(p.y.size())) continue;  // a point outside the y list would be read past it
        const float d = std::fabs(p.y[std::size_t(i - 1)] - y1);
        if (d < nearest) {
            nearest = d;
            best = j;
        }
    }
    return best;
}

// The normal mode. With no button held, moves feed the read-out and the reflection search. A left
// press starts the zoom box or the spectral lines, and its release zooms, counts as a click, or
// only removes the lines. The right button resets the view or makes the plot anew.
void MouseMovement_graph2d() {
    const float GX = gx(), GY = gy();
    plotted_units();
    if (Message_Type == gui::MouseMove) {
        float x, y;
        To_Plot_Units(GX, GY, x, y);
        if (Inside_Window(x, y)) {
            const odx::Diffraction_Pattern& p = Store_Pattern[1];
            const int n = locate(p.x, p.npts, x);
            Put_Field(F::Index, Readout_N(n));
            Put_Field(F::X, Readout_X(x));
            Put_Field(F::Y, Readout_Y(y));
            Cursor_Inside = true;
        } else {
            Cursor_Inside = false;
            Put_Field(F::Index, " ");
            Put_Field(F::X, " ");
            Put_Field(F::Y, " ");
        }
        // The searches can repaint the plot, which would wipe a band being dragged and leave the
        // next XOR stroke with nothing to erase, so they run only with no button held.
        if (Zoom_Band.held == 0) {
            Search_PRF_Refl(x, y);
            Search_HKLGen_Refl(x, y);
            return;
        }
        Select_Plot_Window();
        if (!Spectral_Lines_Enabled) {
            yellow();
            zoom_rectangle(Zoom_Band.sx, Zoom_Band.sy, Zoom_Band.lx, Zoom_Band.ly);
            zoom_rectangle(Zoom_Band.sx, Zoom_Band.sy, GX, GY);
            Zoom_Band.lx = GX;
            Zoom_Band.ly = GY;
        } else {
            // Off the plot the lines stay where they are. lx stays too, so the next erasing stroke
            // still hits them.
            if (x < Plot_Window[0] || x > Plot_Window[1]) return;
            spectral_lines(Zoom_Band.lx);
            spectral_lines(GX);
            Zoom_Band.lx = GX;
            Zoom_Band.ly = GY;
        }
        return;
    }
    if (Message_Type == gui::MouseButDown) {
        if (Message.value1 == 1) {
            // Releases are reported only from the press to the end of the gesture.
            Switch_Messages(gui::MouseButUp, true);
            // The last corner starts at the press, so the first move erases the empty box drawn
            // below.
            Zoom_Band = {1, GX, GY, GX, GY};
            xor_on();
            if (Spectral_Lines_Enabled) {
                spectral_lines(GX);
            } else {
                yellow();
                zoom_rectangle(GX, GY, GX, GY);
            }
        } else if (Message.value1 == 3) {
            if (ftext::trimmed(Plot_Mode) == "calculation") {
                ViewLimits[0] = DataRange[0];
                ViewLimits[1] = DataRange[1];
                const float d = DataRange[3] - DataRange[2];
                // A margin of 5% above and below: data from 0 to 1000 are shown from -50 to 1050.
                ViewLimits[2] = DataRange[2] - 0.05f * d;
                ViewLimits[3] = DataRange[3] + 0.05f * d;
                Plot_Redraw();
            } else {
                Plot_ReMake();
            }
        }
        return;
    }
    if (Message_Type != gui::MouseButUp || Message.value1 != 1) return;
    Zoom_Band.held = 0;
    Switch_Messages(gui::MouseButUp, false);
    Select_Plot_Window();
    // One more XOR stroke at the last drawn position removes the band before normal drawing
    // returns.
    gui::IGrPlotMode(gui::PlotXOR);
    if (Spectral_Lines_Enabled) spectral_lines(Zoom_Band.lx);
    else {
        yellow();
        zoom_rectangle(Zoom_Band.sx, Zoom_Band.sy, Zoom_Band.lx, Zoom_Band.ly);
    }
    xor_off();
    if (Spectral_Lines_Enabled) return;
    yellow();
    zoom_rectangle(Zoom_Band.sx, Zoom_Band.sy, GX, GY);
    Zoom_Band.lx = GX;
    Zoom_Band.ly = GY;
    float x1, y1, x2, y2;
    To_Plot_Units(Zoom_Band.sx, Zoom_Band.sy, x1, y1);
    To_Plot_Units(Zoom_Band.lx, Zoom_Band.ly, x2, y2);
    const std::string mode = ftext::trimmed(Plot_Mode);
    // Only the extent in x tells a zoom from a click: 0.002 plot units or less is a click, however
    // tall the box.
    if (std::fabs(x1 - x2) > 0.002f) {
        ViewLimits = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        if (mode == "multi_log") {
            // The box is in the frame's logarithms; the view keeps counts, or a later redraw
            // would take the logarithm of a logarithm.
            plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3], "log");
            ViewLimits[2] = std::exp(ViewLimits[2]);
            ViewLimits[3] = std::exp(ViewLimits[3]);
        } else {
            plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
        }
        if (mode == "calculation") Plot_Redraw();
        return;
    }
    // A click keeps the plotted window as the view, taken back from logarithms to counts for
    // multi_log as above.
    ViewLimits = {Plot_Window[0], Plot_Window[1], Plot_Window[2], Plot_Window[3]};
    if (mode == "multi_log") {
        ViewLimits[2] = std::exp(Plot_Window[2]);
        ViewLimits[3] = std::exp(Plot_Window[3]);
    }
    if (two_d_mode()) {
        if (!Display_Preferences.live_reflexions) {
            Plot_Repaint();
        } else if (ProfilePRFloaded && ShowReflexions) {
            // Moves with the button held don't search, so the list is still that of the last move
            // before the press.
            Copy_Reflections_To_Clipboard(Found_Reflections);
        } else if (mode == "multi_log") {
            plot_graph2d(nperfiles, Plot_Window[0], Plot_Window[1], Plot_Window[2], Plot_Window[3], "log");
        } else {
            plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
        }
        if (mode.substr(0, 5) == "multi")
            Put_Field(F::Index, "Pointed Pattern " + rt::format("(i4)", Find_Pointed_Pattern(x1, y1)));
    }
    // Cursor_Inside comes from the last move, while x1 and y1 are the point of the press.
    if (mode == "calculation" && Cursor_Inside) Calculation_Click(x1, y1);
}

// ---- Reflections under the cursor ----------------------------------------------------------

namespace {

// A search stops at this many reflections, so the box has at most 28 lines.
constexpr int Max_Found = 28;
// A box of reflections on the screen, and its list.
struct Shown_Reflections_Type {
    // Each search keeps its own record of what it last showed, while both use Found_Reflections
    // for the new result.
    bool shown = false;
    std::vector<int> list;
};
Shown_Reflections_Type Shown_PRF_Reflections, Shown_HKLGen_Reflections;
// The lines of the box (80 characters each).
std::vector<std::string> Info_Lines;

// The comparison with the list shown before; returns (changed, cleared).
std::pair<bool, bool> compare_shown(Shown_Reflections_Type& before) {
    bool& shown = before.shown;
    std::vector<int>& saved = before.list;
    const bool found = !Found_Reflections.empty();
    bool changed = false, cleared = false;
    // With {3, 4} shown, finding {3, 4} again asks for nothing, {4, 5} is a change, and an empty
    // result clears the box. So the plot isn't repainted at every move.
    if (!shown) {
        changed = found;
    } else if (!found) {
        cleared = true;
    } else {
        changed = Found_Reflections != saved;
    }
    shown = found;
    saved = found ? Found_Reflections : std::vector<int>{};
    return {changed, cleared};
}

}  // namespace

// Finds the reflections of the active profile near the pointer while it is in the band of tick
// marks, and shows their labels in a box. Found_Reflections receives 1-based numbers.
void Search_PRF_Refl(float x, float y) {
    if (!(Display_Preferences.live_reflexions && ProfilePRFloaded && ShowReflexions)) return;
    Found_Reflections.clear();
    // The number indexes Store_Profile below, so a value outside 1 to nperfiles ends the program.
    if (ProfilePRFactive < 1) rt::stop_program(1, "Fault: /zentl_win_root/ ProfilePRFactive=0");
    if (ProfilePRFactive > nperfiles) rt::stop_program(1, "Fault: /zentl_win_root/ ProfilePRFactive>nperfiles");
    const Prf_Profile& prf = Store_Profile[std::size_t(ProfilePRFactive)];
    // 2% of the view's width to each side: in a view from 10 to 110, a pointer at 50 finds
    // positions between 48 and 52.
    const float w = 0.02f * (ViewLimits[1] - ViewLimits[0]);
    const int last = std::clamp(PhaseCount, 1, Max_Tick_Rows) - 1;  // a phase count outside the rows would read past TickRowBottom
    // From the top of the first tick row to the bottom of the last phase's row.
    const float top = TickBandBase + TickRowTop[0], bottom = TickBandBase + TickRowBottom[std::size_t(last)];
    if (prf.nrefl >= 1 && ViewLimits[0] <= x) {
        for (int i = 1; i <= prf.nrefl; ++i) {
            // This test doesn't depend on i: a pointer outside the band ends the loop at once with
            // an empty list, which compare_shown then treats as cleared if a box was up.
            if (x > ViewLimits[1] || y < bottom || y > top) break;
            const float pos = prf.refl_pos[std::size_t(i - 1)];
            if (x - w < pos && pos < x + w) Found_Reflections.push_back(i);
            if (static_cast<int>(Found_Reflections.size()) == Max_Found) break;
        }
    }
    const auto [changed, cleared] = compare_shown(Shown_PRF_Reflections);
    if (cleared) {
        Plot_Repaint();
    } else if (changed && !Found_Reflections.empty()) {
        Info_Lines.clear();
        std::size_t width = 0;
        for (int i : Found_Reflections) {
            Info_Lines.push_back(ftext::fit(prf.refl_label[std::size_t(i - 1)], 80));
            width = std::max(width, ftext::len_trim(Info_Lines.back()));
        }
        // The repaint removes the former box and highlights, so it has to come before the new ones
        // are drawn.
        Plot_Repaint();
        Highlight_PRF_Reflections(Found_Reflections);
        Draw_Info_Box(x, y, static_cast<int>(width), Info_Lines);
    }
}

// The same search for the generated reflections, with 1% of the view's width to each side. The
// pointer has to be inside the view and below the pattern's height at the reflection.
void Search_HKLGen_Refl(float x, float y) {
    if (!(HKLGen_Open && HKLGen_Count >= 1)) return;
    Found_Reflections.clear();
    const float w = 0.01f * (ViewLimits[1] - ViewLimits[0]);
    if (ViewLimits[0] <= x) {
        for (int j = 1; j <= HKLGen_Count && j <= static_cast<int>(HKLGen_List.size()); ++j) {  // a count above the list would read past HKLGen_List
            if (x > ViewLimits[1] || y < ViewLimits[2] || y > ViewLimits[3]) break;
            const HKLGen_Entry& e = HKLGen_List[std::size_t(j - 1)];
            if (x - w < e.Position && e.Position < x + w && e.Height > y) Found_Reflections.push_back(j);
            if (static_cast<int>(Found_Reflections.size()) == Max_Found) break;
        }
    }
    const auto [changed, cleared] = compare_shown(Shown_HKLGen_Reflections);
    if (cleared) {
        Plot_Repaint();
    } else if (changed && !Found_Reflections.empty()) {
        Info_Lines.clear();
        for (int j : Found_Reflections) Info_Lines.push_back(ftext::fit(ftext::fit(HKLGen_List[std::size_t(j - 1)].Indices_Text, 30), 80));
        Plot_Repaint();
        Highlight_HKLGen_Reflections(Found_Reflections);
        Draw_Info_Box(x, y, 14, Info_Lines);
    }
}

// Puts the listed reflections of the active profile, given by 1-based number, at the top of the
// text in the clipboard dialog. The dialog is loaded at the first copy and then collects from
// click to click until it is cleared or closed.
void Copy_Reflections_To_Clipboard(std::span<const int> list) {
    if (list.empty() || ProfilePRFactive < 1) return;
    if (!Clipboard_Dialog_Open) {
        Clipboard_Dialog_Open = true;
        gui::WDialogLoad(Clipboard_Dialog);
        gui::WDialogPlace(gui::DialogAt, 200, 100);
        gui::WDialogShow(gui::Modeless);
    }
    gui::WDialogSelect(Clipboard_Dialog);
    // The collected text and the new block are held whole: cut at 10000 (or 2000)
    // characters, the earliest collected lines would be lost, the last one cut mid-line.
    std::string old;
    gui::WDialogGetString(1264, old);
    const Prf_Profile& prf = Store_Profile[std::size_t(ProfilePRFactive)];
    std::string block;
    // Each line goes in front of those before it, so the block ends with number 1: for {7, 9} it
    // reads 2) for reflection 9, then 1) for reflection 7.
    for (std::size_t i = 1; i <= list.size(); ++i) {
        const int r = list[i - 1];
        block = ftext::trimmed(rt::format("(i4)", static_cast<int>(i))) + ") " +
                rt::format("(f10.4)", prf.refl_pos[std::size_t(r - 1)]) +
                ftext::trimmed(prf.refl_label[std::size_t(r - 1)]) + Line_End + ftext::trimmed(block);
    }
    const std::string text = ftext::trimmed(block) + "---------" + Line_End + ftext::trimmed(old);
    gui::WDialogPutString(1264, ftext::trimmed(text));
}

void Clipboard_Dialog_Handler() {
    if (Message_Type == gui::PushButton) {
        gui::WDialogSelect(Clipboard_Dialog);
        if (Message.value1 == 1266) {
            gui::WDialogPutString(1264, " ");
        } else if (Message.value1 == 1267) {
            gui::WDialogUnload();
            // Copy_Reflections_To_Clipboard loads the dialog only when this is false; left true,
            // it would write to a dialog no longer there.
            Clipboard_Dialog_Open = false;
        }
    } else if (Message_Type == gui::CloseRequest) {
        gui::WDialogSelect(Clipboard_Dialog);
        gui::WDialogUnload();
        Clipboard_Dialog_Open = false;
    }
}

// ---- Pan --------------------------------------------------------------------------------

namespace {
// The drag of the pan mode: dragging, and the last position in plot units.
struct Pan_State_Type {
    bool dragging = false;
    float last_x = 0, last_y = 0;
};
Pan_State_Type Pan_State;

void normal_cursor_mode() {
    MoveMode = 0;
    gui::WCursorShape(gui::CursorArrow);
    Set_Item_State(ids::cmd_normal_cursor, gui::ItemEnabled, false);
    Set_Item_State(ids::cmd_shift_all_profiles_graphically, gui::ItemEnabled, true);
}
bool within(float x, float y) {
    // The edges don't count, and the view is tested, not the plotted window as in Inside_Window.
    return ViewLimits[0] < x && x < ViewLimits[1] && ViewLimits[2] < y && y < ViewLimits[3];
}
}  // namespace

// The pan mode: while the left button is held, moves shift the view, and any release ends the drag
// but not the mode. The right button leaves the mode.
void MouseMovement_DragPlot() {
    float x, y;
    To_Plot_Units(gx(), gy(), x, y);
    if (Message_Type == gui::MouseButDown) {
        if (Message.value1 == 1 && within(x, y)) {
            Switch_Messages(gui::MouseButUp, true);
            Pan_State.dragging = true;
            Pan_State.last_x = x;
            Pan_State.last_y = y;
        } else if (Message.value1 == 3) {
            normal_cursor_mode();
        }
    } else if (Message_Type == gui::MouseButUp) {
        Switch_Messages(gui::MouseButUp, false);
        Pan_State.dragging = false;
    } else if (Message_Type == gui::MouseMove) {
        if (within(x, y) && Pan_State.dragging) {
            // The view goes half as far as the pointer and against it, so the curves follow the
            // hand: from x = 40 to 38, a view of 10 to 110 becomes 11 to 111.
            const float dx = 0.5f * (Pan_State.last_x - x), dy = 0.5f * (Pan_State.last_y - y);
            ViewLimits[0] += dx;
            ViewLimits[1] += dx;
            ViewLimits[2] += dy;
            ViewLimits[3] += dy;
            if (!two_d_mode()) rt::stop_program(1, "Fault /zentl_win_root/MouseMovement_DragPlot/026 operation not permited");
            Plot_Redraw();
        }
        // Kept up to date even outside the view and without a drag, so that coming back in doesn't
        // make the plot jump.
        Pan_State.last_x = x;
        Pan_State.last_y = y;
    }
}

// ---- Excluded-region band -----------------------------------------------------------------

namespace {
// The band of the excluded-region selection: held while the left button is down, its two
// edges in graphics units, and the plot y of the press.
struct Exclusion_Band_Type {
    int held = 0;
    float start_gx = 0, end_gx = 0, y = 0;
};
Exclusion_Band_Type Exclusion_Band;

// Keeps a band edge on the plot. With a window from 0 to 100, a pointer at -3 gives the place of 0
// and one at 104 gives Frame_Right.
float band_end(float at_gx, float at_gy) {
    float x, y;
    To_Plot_Units(at_gx, at_gy, x, y);
    float g = at_gx;
    if (x < 0.0f) {
        float gxx, gyy;
        To_Graphics_Units(0.0f, y, gxx, gyy);
        g = gxx;
    } else if (x < Plot_Window[0]) {
        g = Frame_Left;
    }
    if (x > Plot_Window[1]) g = Frame_Right;
    return g;
}

void band(float a, float b) { gui::IGrRectangle(a, Frame_Bottom, b, Frame_Top); }
}  // namespace

// Marks one interval of x to be excluded: the left button is pressed at one edge and released at
// the other. Release or the right button sets MoveMode back to 0, so the mode has to be chosen
// again for the next region.
void MouseMovement_SelExclReg() {
    plotted_units();
    if (Message_Type == gui::MouseButDown && Message.value1 == 1) {
        Switch_Messages(gui::MouseButUp, true);
        Exclusion_Band.held = 1;
        xor_on();
        yellow();
        float x;
        To_Plot_Units(gx(), gy(), x, Exclusion_Band.y);
        Exclusion_Band.start_gx = Exclusion_Band.end_gx = band_end(gx(), gy());
        gui::IGrFillPattern(gui::FillHatched, 3, 1);
        band(Exclusion_Band.start_gx, Exclusion_Band.end_gx);
    } else if (Message_Type == gui::MouseMove) {
        float x, y;
        readout(x, y);
        if (Exclusion_Band.held) {
            Select_Plot_Window();
            yellow();
            band(Exclusion_Band.start_gx, Exclusion_Band.end_gx);
            Exclusion_Band.end_gx = band_end(gx(), gy());
            band(Exclusion_Band.start_gx, Exclusion_Band.end_gx);
        }
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 3) {
        Exclusion_Band.held = 0;
        Set_Item_State(ids::cmd_select_excluded_regions, gui::ItemEnabled, true);
        Switch_Messages(gui::MouseButUp, false);
        MoveMode = 0;
        xor_off();
    } else if (Message_Type == gui::MouseButUp && Message.value1 == 1) {
        Exclusion_Band.held = 0;
        Set_Item_State(ids::cmd_select_excluded_regions, gui::ItemEnabled, true);
        Switch_Messages(gui::MouseButUp, false);
        MoveMode = 0;
        gui::IGrFillPattern(gui::FillOutline);
        xor_off();
        float x1, x2, y;
        To_Plot_Units(Exclusion_Band.start_gx, Frame_Bottom, x1, y);
        To_Plot_Units(Exclusion_Band.end_gx, Frame_Bottom, x2, y);
        if (nperfiles == 1) {
            Prf_Profile& prf = Store_Profile[1];
            if (prf.nexcl >= Max_Excluded_Regions) {  // one region more would write past excl_low/excl_high
                Show_Error_Box("Profile No " + ftext::trimmed(prf.file_name) +
                               "has too much number of Excluded Regions");
            } else {
                // A drag from 40 back to 30 is stored as 30 to 40. nexcl is raised last, since it
                // is the index of the new entry.
                prf.excl_low[std::size_t(prf.nexcl)] = std::min(x1, x2);
                prf.excl_high[std::size_t(prf.nexcl)] = std::max(x1, x2);
                ++prf.nexcl;
            }
        } else if (Excluded_Region_Dialog_Hook) {
            // Several profiles: the excluded-region dialog of the profile operations asks
            // which of them take the interval.
            int ierr = -1;
            std::string message;
            // With ierr preset to -1, a hook that doesn't set it counts as failed.
            Excluded_Region_Dialog_Hook(x1, x2, ierr, message);
            if (ierr != 0 && ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        }
        if (!two_d_mode()) rt::stop_program(1, "Fault /zentl_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
        if (Display_Preferences.ignore_excluded_at_sides) Plot_ReMake();
        else Plot_Redraw();
    }
}

// ---- Offset/align ---------------------------------------------------------------------------

namespace {
// The arrow of the offset/align mode: the last move inside the plotted window, held while
// the left button is down, its start and end in graphics units.
struct Offset_State_Type {
    bool inside = false;
    int held = 0;
    float start[2]{}, end[2]{};
};
Offset_State_Type Offset_State;

void arrow(const float* a, const float* b) {
    // An arrow without length isn't drawn. The rule holds for drawing and erasing alike, so XOR
    // strokes still come in pairs.
    if (a[0] == b[0] && a[1] == b[1]) return;
    gui::IGrArrow(a[0], a[1], b[0], b[1]);
}

bool confirm(const std::string& message) {
    gui::WMessageBox(gui::OKCancel, gui::QuestionIcon, 2, message, "Confirmation");
    return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK;
}

// The confirmation text is held to 500 characters; later titles are cut off.
std::string selected_titles(const std::vector<int>& selected, std::string message) {
    // The mark of profile k is selected[k - 1]: {0, 1, 1} lists profiles 2 and 3.
    for (int k = 1; k <= nperfiles && k <= static_cast<int>(selected.size()); ++k)  // more patterns than marks would read past selected
        if (selected[std::size_t(k - 1)] == 1)
            message = (ftext::trimmed(message) + ftext::trimmed(Store_Profile[std::size_t(k)].file_name) + "\r")
                          .substr(0, 500);
    return message;
}
}  // namespace

// Shifts the selected profiles by an arrow drawn on the plot: press at its start, release at its
// end, then confirm. One arrow ends the mode, even when the confirmation is refused.
void MouseMovement_OffsetAlign(const std::vector<int>& selected) {
    plotted_units();
    float x, y;
    if (Message_Type == gui::MouseMove) {
        const bool in = readout(x, y);
        Offset_State.inside = in;
        if (Offset_State.held) {
            Select_Plot_Window();
            yellow();
            gui::IGrLineWidth(2);
            // Erased with the same line width it was drawn with; a thinner stroke would leave part
            // of the arrow behind.
            arrow(Offset_State.start, Offset_State.end);
            Offset_State.end[0] = gx();
            Offset_State.end[1] = gy();
            if (!in) {
                x = std::clamp(x, ViewLimits[0], ViewLimits[1]);
                // The log plot's view keeps counts while y is in the frame's logarithms:
                // there the frame's own limits pin the arrow.
                if (ftext::trimmed(Plot_Mode) == "multi_log")
                    y = std::clamp(y, Plot_Window[2], Plot_Window[3]);
                else
                    y = std::clamp(y, ViewLimits[2], ViewLimits[3]);
                To_Graphics_Units(x, y, Offset_State.end[0], Offset_State.end[1]);
            }
            arrow(Offset_State.start, Offset_State.end);
        }
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 1) {
        To_Plot_Units(gx(), gy(), x, y);
        // A press outside starts no arrow, and since held stays 0, its release does nothing.
        if (!Inside_Window(x, y)) return;
        Switch_Messages(gui::MouseButUp, true);
        Offset_State.held = 1;
        xor_on();
        yellow();
        Offset_State.start[0] = Offset_State.end[0] = gx();
        Offset_State.start[1] = Offset_State.end[1] = gy();
        gui::IGrLineWidth(2);
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 3) {
        Offset_State.held = 0;
        MoveMode = 0;
        Switch_Messages(gui::MouseButUp, false);
        xor_off();
    } else if (Message_Type == gui::MouseButUp && Message.value1 == 1 && Offset_State.held) {
        Offset_State.held = 0;
        MoveMode = 0;
        Switch_Messages(gui::MouseButUp, false);
        gui::IGrLineWidth(1);
        xor_off();
        float x1, y1, x2, y2;
        To_Plot_Units(Offset_State.start[0], Offset_State.start[1], x1, y1);
        To_Plot_Units(Offset_State.end[0], Offset_State.end[1], x2, y2);
        // In plot units: an arrow from (20, 100) to (20.5, 300) moves the profiles by +0.5 and
        // +200.
        const float dx = x2 - x1, dy = y2 - y1;
        std::string message = "The following profiles will be shift to\rthe relative position: " +
                              ftext::trimmed(rt::format("(f8.3)", dx)) + " , " + ftext::trimmed(rt::format("(f8.1)", dy)) + "\r";
        message = selected_titles(selected, message);
        if (confirm(message)) {
            for (int k = 1; k <= nperfiles && k <= static_cast<int>(selected.size()); ++k) {  // more patterns than marks would read past selected
                if (selected[std::size_t(k - 1)] != 1) continue;
                odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
                for (float& v : p.x) v += dx;
                for (float& v : p.y) v += dy;
                // The limits and the excluded regions move with the points. Find_Pointed_Pattern,
                // for one, uses xmin and xmax to see whether a pattern covers the pointer.
                p.xmin += dx;
                p.xmax += dx;
                p.ymin += dy;
                p.ymax += dy;
                Prf_Profile& prf = Store_Profile[std::size_t(k)];
                for (int r = 0; r < prf.nexcl; ++r) {
                    prf.excl_low[std::size_t(r)] += dx;
                    prf.excl_high[std::size_t(r)] += dx;
                }
            }
        }
        if (!two_d_mode()) rt::stop_program(1, "Fault /zentl_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
        // Drawn again after a refusal as well, since the arrow is still on the screen.
        Plot_Redraw();
    }
}

// ---- Scaling --------------------------------------------------------------------------------

namespace {

struct Scale_State {
    // pivot_chosen tells the two strokes apart: false while the pivot is being picked, true from
    // then until the factor is applied or the mode cancelled.
    bool pivot_chosen = false, inside = false, held_flag = false, pivot_positive = false;
    float p[2]{}, e[2]{};
    float previous = 0;
};
Scale_State Scale_X_State, Scale_Y_State;

// One scaling gesture, along x or y: a press and release on the plot picks the pivot (a
// short horizontal or vertical stroke), a second drag from a point sets the factor, its
// release applies it to the selected profiles; the right button leaves the mode.
struct Scale_Gesture {
    // The gesture object is built anew for each message, so whatever must last until the next one
    // belongs in s.
    Scale_State& s;
    bool along_x;
    const char* A;
    // Index of the scaled axis and of the other one: 0 and 1 along x, 1 and 0 along y.
    int a, b;
    float x, y;  // the pointer in plot units
    bool in;

    void marker(float at) const {
        if (along_x) gui::IGrLine(at, Frame_Bottom, at, Frame_Top);
        else gui::IGrLine(Frame_Left, at, Frame_Right, at);
    }
    void readout() const;
    void drag_arrow();
    void press();
    void cancel();
    void pick_pivot();
    void apply(const std::vector<int>& selected);
};

// The readouts and the prompt as the pointer moves.
void Scale_Gesture::readout() const {
    if (in) {
        Put_Field(F::X, Readout_X(x));
        Put_Field(F::Y, Readout_Y(y));
        Put_Field(F::Prompt, s.pivot_chosen ? std::string("Select multiply factor to scaling ") + A + "."
                                    : std::string("Select pivot reference point to scaling ") + A + ".");
    } else {
        Put_Field(F::Prompt, "Warning, out of plotting zone.");
        Put_Field(F::X, " ");
        Put_Field(F::Y, " ");
    }
}

// The factor's arrow follows the pointer (XOR: the old one is drawn again to clear it),
// kept inside the plot and on the pivot's side of zero.
void Scale_Gesture::drag_arrow() {
    Select_Plot_Window();
    yellow();
    gui::IGrLineWidth(2);
    // Arrow and marker are erased with the widths they were drawn with, 2 and 1.
    arrow(s.p, s.e);
    gui::IGrLineWidth(1);
    marker(s.previous);
    float v[2] = {x, y};
    s.e[a] = along_x ? gx() : gy();
    if (!in) {
        v[a] = along_x ? std::clamp(x, ViewLimits[0], ViewLimits[1]) : std::clamp(y, ViewLimits[2], ViewLimits[3]);
        To_Graphics_Units(v[0], v[1], s.e[0], s.e[1]);
    }
    // The end stops at zero on the pivot's side: after a press at 50, a pointer at -5 counts as 0.
    // This keeps the factor, end over start, from turning negative.
    if (s.pivot_positive && v[a] <= 0.0f) {
        v[a] = 0.0f;
        To_Graphics_Units(v[0], v[1], s.e[0], s.e[1]);
        Put_Field(F::Prompt, std::string("Warning, ") + A + " final value can't be lower that " + A + " ref selected.");
    } else if (!s.pivot_positive && v[a] >= 0.0f) {
        v[a] = 0.0f;
        To_Graphics_Units(v[0], v[1], s.e[0], s.e[1]);
        Put_Field(F::Prompt, std::string("Warning, ") + A + " final value can't be upper that " + A + " ref selected.");
    }
    // The other coordinate stays that of the press, which keeps the arrow parallel to the scaled
    // axis.
    s.e[b] = s.p[b];
    s.previous = s.e[a];
    gui::IGrLineWidth(2);
    arrow(s.p, s.e);
    gui::IGrLineWidth(1);
    marker(s.e[a]);
}

// The left button down: the start of the pivot's stroke, or of the factor's drag.
void Scale_Gesture::press() {
    // The first stroke draws nothing while it lasts; only its ends are compared in pick_pivot.
    if (!s.pivot_chosen) {
        Switch_Messages(gui::MouseButUp, true);
        s.held_flag = true;
        s.p[0] = s.e[0] = gx();
        s.p[1] = s.e[1] = gy();
        Put_Field(F::Prompt, std::string("Select multiply factor to scaling ") + A + ".");
        return;
    }
    // This press replaces the start kept from the pivot's stroke, and apply divides by it.
    s.p[0] = s.e[0] = gx();
    s.p[1] = s.e[1] = gy();
    s.previous = s.p[a];
    s.pivot_positive = (along_x ? x : y) > 0.0f;
    Switch_Messages(gui::MouseButUp, true);
    s.held_flag = true;
    Select_Plot_Window();
    Set_Colour(0);
    gui::IGrLineType(gui::LineSolid);
    gui::IGrLineWidth(1);
    // Drawn once in normal mode, to stay as the start line, and below once more in XOR mode as the
    // moving marker.
    marker(s.p[a]);
    yellow();
    gui::IGrPlotMode(gui::PlotXOR);
    gui::IGrLineWidth(2);
    arrow(s.p, s.e);
    gui::IGrLineWidth(1);
    marker(s.p[a]);
}

// The right button: out of the mode.
void Scale_Gesture::cancel() {
    s.held_flag = false;
    MoveMode = 0;
    s.pivot_chosen = false;
    Put_Field(F::Prompt, " ");
    Switch_Messages(gui::MouseButUp, false);
    xor_off();
}

// The release of the pivot's stroke: a stroke along the scaled axis marks the pivot.
void Scale_Gesture::pick_pivot() {
    Switch_Messages(gui::MouseButUp, false);
    s.e[0] = gx();
    s.e[1] = gy();
    float p[2], e[2];
    To_Plot_Units(s.p[0], s.p[1], p[0], p[1]);
    To_Plot_Units(s.e[0], s.e[1], e[0], e[1]);
    // The tolerance is in plot units of the other axis: along x, a stroke from y = 100 to 100.01
    // passes and one to 100.5 is refused. A click without movement passes too.
    if (std::fabs(p[b] - e[b]) <= 0.02f) {
        Select_Plot_Window();
        Set_Colour(0);
        gui::IGrLineType(gui::LineDotted);
        gui::IGrLineWidth(2);
        marker(s.e[a]);
        gui::IGrLineType(gui::LineSolid);
        gui::IGrLineWidth(1);
        s.pivot_chosen = true;
    } else {
        Show_Error_Box(std::string("Error selecting ") + A + " ref. Try again!");
    }
}

// The release of the factor's drag: the factor (end over pivot), confirmed, multiplies the
// selected profiles' x (and their excluded regions) or y.
void Scale_Gesture::apply(const std::vector<int>& selected) {
    MoveMode = 0;
    s.pivot_chosen = false;
    Put_Field(F::Prompt, " ");
    Switch_Messages(gui::MouseButUp, false);
    gui::IGrLineType(gui::LineSolid);
    gui::IGrLineWidth(1);
    xor_off();
    float p[2], e[2];
    To_Plot_Units(s.p[0], s.p[1], p[0], p[1]);
    To_Plot_Units(s.e[0], s.e[1], e[0], e[1]);
    if (p[a] == 0.0f) {
        // A pivot at zero gives no factor.
        Show_Error_Box(std::string("Error selecting ") + A + " ref. Try again!");
        Plot_Redraw();
        return;
    }
    // From 50 to 60 the factor is 1.2, and a point at 30 moves to 36. The message shows four
    // decimals, but the data take the unrounded factor.
    const float factor = e[a] / p[a];
    const std::string f = ftext::pad(ftext::adjustl(rt::format("(f12.4)", factor)), 12);
    const std::string z = ftext::pad(ftext::adjustl(rt::format("(f12.4)", 0.0f)), 12);
    std::string equation = std::string(A) + "' = " + f + A + " ";
    equation = ftext::trimmed(equation) + z;
    std::string message = std::string("The following profiles will be scaling at ") + A + " according\rto following equation: " +
                          ftext::trimmed(equation) + "\r";
    message = selected_titles(selected, message);
    if (confirm(message)) {
        for (int k = 1; k <= nperfiles && k <= static_cast<int>(selected.size()); ++k) {  // more patterns than marks would read past selected
            if (selected[std::size_t(k - 1)] != 1) continue;
            odx::Diffraction_Pattern& pt = Store_Pattern[std::size_t(k)];
            if (along_x) {
                for (float& v : pt.x) v *= factor;
                pt.xmin *= factor;
                pt.xmax *= factor;
                Prf_Profile& prf = Store_Profile[std::size_t(k)];
                for (int r = 0; r < prf.nexcl; ++r) {
                    prf.excl_low[std::size_t(r)] *= factor;
                    prf.excl_high[std::size_t(r)] *= factor;
                }
            } else {
                for (float& v : pt.y) v *= factor;
                pt.ymin *= factor;
                pt.ymax *= factor;
            }
        }
    }
    if (!two_d_mode()) rt::stop_program(1, "Fault /zentl_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
    Plot_Redraw();
}

// Takes one message for either axis. A left press or release counts only inside the plotted
// window, the right button anywhere.
void scale_mode(bool along_x, const std::vector<int>& selected) {
    float x, y;
    plotted_units();
    To_Plot_Units(gx(), gy(), x, y);
    const int a = along_x ? 0 : 1;
    Scale_Gesture g{along_x ? Scale_X_State : Scale_Y_State, along_x, along_x ? "X" : "Y", a, 1 - a, x, y, Inside_Window(x, y)};
    if (Message_Type == gui::MouseMove) {
        g.s.inside = g.in;
        g.readout();
        if (g.s.held_flag && g.s.pivot_chosen) g.drag_arrow();
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 1 && g.in) {
        g.press();
    } else if (Message_Type == gui::MouseButDown && Message.value1 == 3) {
        g.cancel();
    } else if (Message_Type == gui::MouseButUp && Message.value1 == 1 && g.in) {
        g.s.held_flag = false;
        if (!g.s.pivot_chosen) g.pick_pivot();
        else g.apply(selected);
    }
}

}  // namespace

// Each axis has its own state, so a pivot picked along x isn't taken for one along y.
void MouseMovement_ScaleX(const std::vector<int>& selected) { scale_mode(true, selected); }
void MouseMovement_ScaleY(const std::vector<int>& selected) { scale_mode(false, selected); }

void Mouse_Dispatch() {
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode == "none") return;
    // The series views come first; a message they take goes no further.
    if (Series_View_Mouse(Message_Type, Message)) return;
    if (two_d_mode()) {
        // MoveMode counts only in these modes; "calculation" below has the normal handling
        // whatever its value.
        switch (MoveMode) {
            case 0: MouseMovement_graph2d(); break;
            case 1: MouseMovement_DragPlot(); break;
            case 2: MouseMovement_SelExclReg(); break;
            case 3: MouseMovement_OffsetAlign(Selected_Profiles); break;
            case 4: MouseMovement_ScaleY(Selected_Profiles); break;
            case 5: MouseMovement_ScaleX(Selected_Profiles); break;
            default: rt::stop_program(1, "Fault: /zentl_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
        }
    } else if (mode == "calculation") {
        MouseMovement_graph2d();
    }
}

}  // namespace zentrel
