// gdensmap's graphics window: the main window with the graphics toolbars, its message
// loop and commands, the section drawing with contours, filled contours and the 3-D
// contour surface, the levels, planes, limits and layer-sum dialogs, the isosurface and
// the mouse, the atom overlay and the hard copies.
#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

#include "atoms/atoms_in_cell.h"
#include "gdensmap/window/gdensmap_window.h"
#include "gui/kit.h"
#include "gui/presentation/kit_pg3d_axes.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

#include "gdensmap_ids.h"

namespace ids = gdensmap_ids;

namespace gdensmap {

namespace ft = odx::ftext;

namespace {

// Shared tolerance, applied to cell fractions as well as Cartesian lengths, step sizes and the
// sigma level, so a difference of 0.0001 or less counts as no difference throughout this code.
constexpr float Tol = 1.0e-4f;
// Largest finite float. Minimum searches start from it and maximum searches from its negative, so
// the first finite value met replaces both.
constexpr float Huge = 3.4028235e38f;

// The toolbar button ids as they arrive in value1 of a MenuSelect message. The same names serve
// the command switch and the lists that enable or check buttons, so both sides agree on the id.
enum Graphics_Command : int {
    G_Background = ids::cmd_back, G_Foreground = ids::cmd_fore, G_Show = ids::cmd_show, G_Perspective = ids::cmd_persp, G_Pointer = ids::cmd_ptr,
    G_Atoms = ids::cmd_atm, G_Exit = ids::cmd_exit, G_Direction = ids::cmd_xyz, G_Limits = ids::cmd_lim, G_Layer_Up = ids::cmd_l_plus_1,
    G_Layer_Down = ids::cmd_l_1, G_Plane = ids::cmd_plane, G_Print = ids::cmd_prt, G_Metafile = ids::cmd_wmf, G_PostScript = ids::cmd_ps,
    G_Ascii = ids::cmd_asc, G_Initialise = ids::cmd_init, G_Levels = ids::cmd_lev, G_Add_Layers = ids::cmd_add, G_Legend = ids::cmd_leg,
    G_Contour = ids::cmd_c2d, G_Filled = ids::cmd_f2d, G_Contour_3D = ids::cmd_c3d, G_Isosurface = ids::cmd_iso,
};
// The order is the plot mode: element i belongs to mode i + 1. The loops that check one button and
// uncheck the others rely on this, so a new mode has to take its place by number.
const std::array<int, 4> Mode_Buttons{G_Contour, G_Filled, G_Contour_3D, G_Isosurface};

// Ends the message loop of Show_Graphics_Window. leave_graphics sets it as its last act, and the
// window resets it just before entering the loop, because it is still true from the previous
// visit.
bool Leave_Graphics = false;

// The plot area (graphics units of the picture, 0..1) and the plot units of the last
// section drawing, for placing overlays in graphics units.
std::array<double, 4> Plot_Area_G{0.125, 0.16, 0.875, 0.84};
// Order is x0, y0, x1, y1, as in the area above. Draw_Section writes both before it calls the
// overlays, and plot_to_graphics reads both, so the pair has to change together.
std::array<double, 4> Plot_Units_G{0, 0, 1, 1};

// Linear mapping from plot units to the 0..1 units of the picture. With an area from 0.125 to
// 0.875 and units from 0 to 1, x = 0.5 gives 0.125 + 0.5 * 0.75 = 0.5. When the unit range has no
// width, the low edge of the area is returned instead of dividing by zero.
void plot_to_graphics(double x, double y, double& gx, double& gy) {
    const auto& a = Plot_Area_G;
    const auto& u = Plot_Units_G;
    gx = u[2] != u[0] ? a[0] + (x - u[0]) / (u[2] - u[0]) * (a[2] - a[0]) : a[0];
    gy = u[3] != u[1] ? a[1] + (y - u[1]) / (u[3] - u[1]) * (a[3] - a[1]) : a[1];
}

void tool(int id, int kind, bool on) { gui::WToolbarSetState(id, kind, on ? 1 : 0); }

// Moves and releases are switched together: a view that follows a drag also has to hear its end,
// or Mouse_Button would stay set. Button-down messages are left alone here.
void mouse_messages(bool on) {
    gui::WMessageEnable(gui::MouseMove, on);
    gui::WMessageEnable(gui::MouseButUp, on);
}

// Cell axis (0, 1, 2) along which the layers of the current view are stacked. Direction 1 shows
// x/a against y/b and steps along axis 2; direction 2 shows y/b against z/c and steps along 0;
// direction 3 shows z/c against x/a and steps along 1.
int depth_axis() { return View_Direction == 1 ? 2 : View_Direction == 2 ? 0 : 1; }

// Draws from the present state. In mode 4 this uses the surface points already prepared, so a
// change of level or box has to call Prepare_Isosurface itself before drawing.
void redraw() {
    if (Plot_Mode == 4) Draw_Isosurface();
    else Draw_Section();
}

// Packed red + 256 green + 65536 blue to the chooser's 0xRRGGBB and back.
int to_chooser(int packed) { return ((packed & 255) << 16) | (packed & 0xFF00) | ((packed >> 16) & 255); }
// The same swap of the outer bytes as to_chooser. Pure red is 255 when packed, 0xFF0000 in the
// chooser, and 255 again after this call; the green byte stays in the middle both ways.
int from_chooser(int rgb) { return ((rgb >> 16) & 255) | (rgb & 0xFF00) | ((rgb & 255) << 16); }

// Takes the packed form, with red in the low byte. Entry 0 is used for the background and entry
// 120 for the foreground, so a palette change reaches drawings that name those colour numbers.
void set_palette(int entry, int packed) { gui::IGrPaletteRGB(entry, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255); }

// Waits for a push button of the current dialog among the exits; the end of all input
// counts as Cancel (2), the main window's close request otherwise changes nothing.
int wait_for_exit(std::initializer_list<int> exits) {
    for (;;) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) return 2;
        if (type == gui::PushButton && std::find(exits.begin(), exits.end(), msg.value1) != exits.end()) return msg.value1;
    }
}

// The variable starts at keep, so that value comes back if the kit leaves it untouched. Callers
// detect unreadable input separately through WInfoError.
double get_real(int field, double keep) {
    double v = keep;
    gui::WDialogGetReal(field, v);
    return v;
}

// The drawing window is selected first, because drawing may still be directed elsewhere. The
// handle is overwritten, so an existing picture has to be released through destroy_bitmap
// beforehand, as the expose and resize branch does.
void make_bitmap() {
    Select_Drawing_Window();
    gui::WBitmapGet(Window_Bitmap);
}

// The value -1 marks that no picture exists, which makes a second call harmless.
void destroy_bitmap() {
    if (Window_Bitmap >= 0) gui::WBitmapDestroy(Window_Bitmap);
    Window_Bitmap = -1;
}

// Starts a drawing into the off-screen picture: whole area, units 0..1, cleared.
void start_bitmap_drawing() {
    // The target has to be chosen before the area, units and clearing, since those then apply to
    // the picture and not to the window. Pair this with finish_bitmap_drawing, which directs
    // drawing back to the window.
    gui::IGrSelect(gui::SelectBitmap, Window_Bitmap);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
}

// Shows the completed picture in one step, so the window doesn't display the drawing as it builds
// up. Without the switch back, later drawing calls would still go to the off-screen picture.
void finish_bitmap_drawing() {
    Select_Drawing_Window();
    gui::WBitmapPut(Window_Bitmap);
}

// Kit line types of the level styles: 1 solid, 2 dots, 3 dashes, 4 dot/dash.
int kit_line_type(int style) {
    // A style outside 2 to 4 falls through to a solid line, so an unset style still draws.
    return style == 2 ? gui::LineDotted : style == 3 ? gui::LineDashed : style == 4 ? gui::LineDashDot : gui::LineSolid;
}

std::string forced_extension(std::string name, const std::string& ext) {
    // A name with a dot keeps its text up to the first one, so "rho.map" with "wmf" becomes
    // "rho.wmf". Without a dot the blanks are trimmed and the extension is added: "rho" gives
    // "rho.wmf".
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) return name.substr(0, dot + 1) + ext;
    return ft::trimmed(name) + "." + ext;
}

// The proposal comes from the code file, or from "gdensmap" when that is blank, and replaces what
// name held before the dialog opens. The result is true only after the dialog was left with OK,
// and the extension is then forced whatever was typed.
bool choose_graphics_file(std::string& name, const std::string& ext) {
    name = ft::is_blank(Input_Data.Code_File) ? "gdensmap." + ext : ft::trimmed(Input_Data.Code_File) + "." + ext;
    gui::WSelectFile("Fourier Graphic File|*." + ext + "|", gui::LoadDialog | gui::SaveDialog, name, "Graphics File");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    name = forced_extension(name, ext);
    return true;
}

void hard_copy(int command) {
    const int W = gui::WInfoWindow(Draw_Window, gui::WindowWidth);
    const int H = gui::WInfoWindow(Draw_Window, gui::WindowHeight);
    const int P1 = gui::InfoHardcopy(gui::HardcopyWidth), P2 = gui::InfoHardcopy(gui::HardcopyHeight);
    // Scales the page so that its longer side equals the shorter window side while its proportions
    // stay. A window of 800 by 600 and a page of 2100 by 2970 give r = 600 / 2970, and the output
    // is 424 by 600. The inner max with 1 prevents a division by zero when no page size is
    // reported.
    const float r = static_cast<float>(std::min(W, H)) / static_cast<float>(std::max(1, std::max(P1, P2)));
    const int device = command == G_Print ? gui::HardcopyPrinter : command == G_Metafile ? gui::HardcopyWMF : gui::HardcopyPostScript;
    gui::IGrHardcopySelect(1, device);
    gui::IGrHardcopyOptions(gui::HardcopyWidth, static_cast<int>(std::lround(static_cast<float>(P1) * r)));
    gui::IGrHardcopyOptions(gui::HardcopyHeight, static_cast<int>(std::lround(static_cast<float>(P2) * r)));
    // The cast makes a negative colour value a very large number, so it fails this test and isn't
    // taken for a dark background.
    if (static_cast<unsigned>(Background_Colour) <= 4013372u) gui::IGrHardcopyOptions(gui::HardcopyBackground, gui::HardcopyDarkKept);
    std::string name;
    // The printer needs no file name. For the two file formats a cancelled choice returns here,
    // before the hard copy has been started, so nothing has to be closed.
    if (command != G_Print) {
        std::string& kept = command == G_Metafile ? Wmf_File : PostScript_File;
        if (!choose_graphics_file(kept, command == G_Metafile ? "wmf" : "ps")) return;
        name = kept;
    }
    // The plot is drawn afresh between the two IGrHardcopy calls, so the output contains what
    // redraw produces and not a copy of the screen. The call with "S" ends the hard copy and has
    // to follow the drawing.
    gui::IGrHardcopy(name);
    redraw();
    gui::IGrHardcopy("S");
}

// Switches among the section modes 1 to 3. Mode 4 is entered through Show_Isosurface, but leaving
// it happens here, which is why the buttons it disabled are enabled again in this function. Asking
// for the current mode does nothing.
void set_plot_mode(int mode) {
    if (Plot_Mode == mode) return;
    if (Plot_Mode == 4) {
        Reset_Graphics_Area();
        if (mode == 1 || mode == 2) mouse_messages(false);
        for (int id : {G_Direction, G_Layer_Up, G_Layer_Down, G_Add_Layers, G_Show, G_Atoms, G_Ascii, G_Legend, G_Foreground})
            tool(id, gui::ItemEnabled, true);
        // Forgets a box chosen in the limits dialog, so the next visit to the isosurface doesn't
        // start with that flag set.
        Iso_Keep_Box = false;
    } else if (Plot_Mode == 3 && (mode == 1 || mode == 2)) {
        mouse_messages(false);
    }
    // Assigned after the branches above, which need the old mode to undo its settings, and before
    // redraw, which chooses its drawing by the new one.
    Plot_Mode = mode;
    for (int i = 0; i < 4; ++i) tool(Mode_Buttons[static_cast<std::size_t>(i)], gui::ItemChecked, i + 1 == mode);
    if (mode == 1 || mode == 2) tool(G_Pointer, gui::ItemEnabled, true);
    // The surface is turned by dragging, which needs mouse moves. The position readout belongs to
    // the flat modes 1 and 2, so its button is disabled here and enabled again on return to them.
    if (mode == 3) {
        mouse_messages(true);
        tool(G_Pointer, gui::ItemEnabled, false);
    }
    redraw();
}

// Moves one layer up or down, or 0.1 along the normal of a free plane. Layers run from 1 to the
// grid count plus one: with 40 grid steps, layer 41 lies on the upper limit. Stepping past either
// end stays on the end layer.
void step_layer(int delta) {
    // A layer sum covers an interval, not one layer, so it has to be dropped before a single layer
    // can be shown.
    Layer_Sum_On = false;
    Layer_Range_Count = 1;
    if (Plane_Mode) {
        Plane_Offset += 0.1f * static_cast<float>(delta);
    } else {
        const int a = depth_axis();
        int& k = Layer_Index[static_cast<std::size_t>(a)];
        const int top = Density_Map.Grid[static_cast<std::size_t>(a)] + 1;
        k = delta > 0 ? std::min(k + 1, top) : std::max(k - 1, 1);
    }
    redraw();
}

// Runs through the layers by drawing each in turn; the pictures follow as fast as they can be
// drawn, and no message is read until the run is over. A layer run ends on the top layer and stays
// there, whereas a plane run returns to its offset.
void simulation_show() {
    Layer_Sum_On = false;
    Layer_Range_Count = 1;
    Legend_On = false;
    if (Plane_Mode) {
        // Each offset is computed from this saved value rather than by repeated adding, so
        // rounding doesn't pile up. From an offset of 2.0 the 21 pictures run from 1.0 to 3.0, and
        // 2.0 is then put back; the last picture stays on screen.
        const float w = Plane_Offset;
        for (int i = -10; i <= 10; ++i) {
            Plane_Offset = w + 0.1f * static_cast<float>(i);
            Draw_Section();
        }
        Plane_Offset = w;
        return;
    }
    const int a = depth_axis();
    const int top = Density_Map.Grid[static_cast<std::size_t>(a)] + 1;
    for (int k = 1; k <= top; ++k) {
        Layer_Index[static_cast<std::size_t>(a)] = k;
        Draw_Section();
    }
}

void colour_change(bool background) {
    int rgb = to_chooser(background ? Background_Colour : Foreground_Colour);
    gui::WSelectColour(rgb, background ? "Background colours" : "Foreground Colours");
    if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
        // The stored colour and the palette entry are changed together. The drawing code refers to
        // colour numbers 0 and 120, while hard_copy looks at the stored background value.
        int& target = background ? Background_Colour : Foreground_Colour;
        target = from_chooser(rgb);
        set_palette(background ? 0 : 120, target);
        Settings_Modified = true;
        redraw();
    } else if (Settings_Modified) {
        redraw();
    }
}

// The position of a mouse message in the units of the last drawing's picture.
std::array<float, 2> picture_position(const gui::Win_Message& msg) {
    // In mode 4 the picture's units are those of Plot_Box, with elements 0 and 2 across and 3 and
    // 5 upwards. With a box from -4 to 4, a message at gx = 0.75 gives 2. In the other modes the
    // position stays a fraction of the window.
    if (Plot_Mode == 4)
        return {static_cast<float>(Plot_Box[0] + msg.gx * (Plot_Box[2] - Plot_Box[0])),
                static_cast<float>(Plot_Box[3] + msg.gy * (Plot_Box[5] - Plot_Box[3]))};
    return {static_cast<float>(msg.gx), static_cast<float>(msg.gy)};
}

// Undoes the setup of Show_Graphics_Window. The atom list is emptied along with its ready flag, so
// the next visit works it out again from the atoms then loaded. The old toolbars and menu are put
// back before Restore_Menu_States, which needs the main menu in place.
void leave_graphics() {
    Cell_Atoms = odx::Atom_List_Type{};
    Cell_Atoms_Ready = false;
    destroy_bitmap();
    gui::WCursorShape(gui::CursorArrow);
    // The graphics toolbars go; the main menu and toolbar come back.
    gui::WToolbarSwap(2, 0);
    gui::WToolbarSwap(1, 0);
    gui::WMenuSwap(30001);
    gui::WToolbarSwap(1, 30101);
    Restore_Menu_States();
    gui::WindowTitle(gui::root_window, "gdensmap Program");
    gui::WindowStatusBarString(1, std::string(14, ' '));
    Select_Drawing_Window();
    gui::IGrAreaClear();
    // Moves and releases are enabled again for the rest of the program, whatever the last view had
    // asked for.
    mouse_messages(true);
    Leave_Graphics = true;
}

// Maps one toolbar id to its action. Ids without a case are ignored. Commands that change what is
// shown redraw themselves, here or in the function they call, so the message loop does nothing
// further.
void graphics_command(int id) {
    switch (id) {
        case G_Contour: set_plot_mode(1); break;
        case G_Filled: set_plot_mode(2); break;
        case G_Contour_3D: set_plot_mode(3); break;
        case G_Isosurface: Show_Isosurface(); break;
        case G_Direction:
            // A new direction starts with plain layers: a free plane, a sum and a choice of sign
            // belong to the old view and would otherwise carry over.
            Layer_Sum_On = Plane_Mode = Sum_Positive = Sum_Negative = false;
            Sum_All = true;
            Layer_Range_Count = 1;
            // Cycles 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
            View_Direction = View_Direction % 3 + 1;
            redraw();
            break;
        case G_Layer_Up: step_layer(1); break;
        case G_Layer_Down: step_layer(-1); break;
        case G_Show: simulation_show(); break;
        case G_Pointer:
            if (!Pointer_On) {
                // The pointer and the atoms both rule out the 3-D contour mode. Each enables its
                // button again only if the other one is off, so switching off the first of two
                // doesn't release the mode too early.
                if (!Atoms_On) tool(G_Contour_3D, gui::ItemEnabled, false);
                tool(G_Pointer, gui::ItemChecked, true);
                mouse_messages(true);
                gui::WCursorShape(gui::CursorCross);
                Pointer_On = true;
            } else {
                if (!Atoms_On) tool(G_Contour_3D, gui::ItemEnabled, true);
                tool(G_Pointer, gui::ItemChecked, false);
                mouse_messages(false);
                gui::WCursorShape(gui::CursorArrow);
                Pointer_On = false;
            }
            break;
        case G_Atoms:
            if (!Atoms_On) {
                if (!Pointer_On) tool(G_Contour_3D, gui::ItemEnabled, false);
                // Asked each time the atoms are switched on. The answer stays in Peaks_On, by
                // which Draw_Section_Atoms skips or keeps the labels that begin with PK.
                gui::WMessageBox(gui::YesNo, 0, 2, "Do you want plot also Peaks? ", "Showing Peaks");
                Peaks_On = gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes;
                tool(G_Atoms, gui::ItemChecked, true);
                Atoms_On = true;
            } else {
                if (!Pointer_On) tool(G_Contour_3D, gui::ItemEnabled, true);
                tool(G_Atoms, gui::ItemChecked, false);
                Atoms_On = false;
            }
            redraw();
            break;
        case G_Legend:
            Legend_On = !Legend_On;
            tool(G_Legend, gui::ItemChecked, Legend_On);
            redraw();
            break;
        case G_Background: colour_change(true); break;
        case G_Foreground: colour_change(false); break;
        case G_Print:
        case G_Metafile:
        case G_PostScript: hard_copy(id); break;
        case G_Ascii:
            // A cancelled file choice skips the export, so no file is written.
            if (choose_graphics_file(Ascii_Map_File, "asc")) {
                Export_Section_Ascii();
                Error_Message.clear();
            }
            break;
        case G_Limits: Map_Limits_Dialog(); break;
        case G_Plane: Define_Plane_Dialog(); break;
        case G_Levels: Levels_Dialog(); break;
        case G_Add_Layers: Add_Layers_Dialog(); break;
        case G_Initialise: Reset_View(); break;
        case G_Exit: leave_graphics(); break;
        default: break;
    }
}

}  // namespace

// ------------------------------------------------------------------ the window
void Show_Graphics_Window() {
    // Prepares toolbars, palette and off-screen picture, then stays in its own message loop until
    // leave_graphics has run. The caller gets control back only after the main menu has been
    // restored.
    Select_Drawing_Window();
    // Has to come before the menu is swapped out, so that leave_graphics has the states to
    // restore.
    Save_Menu_States();
    // The main toolbar and menu go: the graphics part is left by its Exit button or by
    // closing the window.
    gui::WToolbarSwap(1, 0);
    gui::WMenuSwap(0);
    // The job's title: the Title command may have changed it since the map was read.
    gui::WindowTitle(gui::root_window, "gdensmap Program: " + ft::pad(Input_Data.Title, 80));
    gui::WToolbarSwap(1, 30102);
    gui::WToolbarSwap(2, 30103);
    tool(G_Perspective, gui::ItemEnabled, false);
    for (int i = 0; i < 4; ++i) tool(Mode_Buttons[static_cast<std::size_t>(i)], gui::ItemChecked, i + 1 == Plot_Mode);
    // Each visit starts with white on black. The values and the palette entries are set as a pair,
    // before the first drawing uses them.
    Background_Colour = 0;
    Foreground_Colour = gui::WRGB(255, 255, 255);
    set_palette(0, Background_Colour);
    set_palette(120, Foreground_Colour);
    Reset_Graphics_Area();
    // Needed before the first redraw, since both drawing routines select this picture as their
    // target.
    make_bitmap();
    // Mouse moves and releases come only where the view asks for them.
    mouse_messages(Plot_Mode >= 3 || Pointer_On);
    // On Linux the first drawing is made at once; elsewhere it comes with the first expose.
    if (Platform_Tag == "UNIX") redraw();
    Leave_Graphics = false;
    while (!Leave_Graphics) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        switch (type) {
            case gui::MenuSelect: graphics_command(msg.value1); break;
            // The position is recorded at the press, so the first move of a drag is measured from
            // where the button went down.
            case gui::MouseButDown:
                Mouse_Button = msg.value1;
                Mouse_Position = picture_position(msg);
                break;
            case gui::MouseButUp: Mouse_Button = 0; break;
            case gui::MouseMove: Track_Mouse(msg.gx, msg.gy); break;
            case gui::Expose:
            case gui::Resize:
                // The picture is replaced on a resize or expose so that it fits the window as it
                // now is. The old one is released before a new handle is taken, and redraw comes
                // last because the fresh picture is still empty.
                destroy_bitmap();
                Select_Drawing_Window();
                Reset_Graphics_Area();
                make_bitmap();
                redraw();
                break;
            case gui::CloseRequest:
                // A close request for the open output window closes just that one and marks it as
                // gone with -1. A request for another window, or one arriving while no output
                // window is open, ends the graphics part.
                if (msg.win != Output_Window || Output_Window <= 0) {
                    leave_graphics();
                } else {
                    gui::WindowCloseChild(Output_Window);
                    Output_Window = -1;
                }
                break;
            default: break;
        }
    }
}

void Show_View_Status() { gui::WindowStatusBarString(1, View_Status_Text()); }

// ------------------------------------------------------------------ section drawing
void Draw_Section() {
    // Builds the whole picture off screen: section, scale, levels, plot, overlays, axes, legend,
    // and finally the copy to the window. The order is part of the result, since later steps paint
    // over earlier ones.
    start_bitmap_drawing();
    const int W = gui::WInfoWindow(Draw_Window, gui::WindowWidth);
    const int H = gui::WInfoWindow(Draw_Window, gui::WindowHeight);
    // Called before the ranges and sizes below are read. An oblique section is plotted in the
    // units of Plot_Box, a straight one in cell fractions, and a free plane in its own u and v.
    const bool oblique = Build_Section();
    const bool plane = Plane_Mode;
    // With a legend the plot gets 68 instead of 75 percent of the width and moves left. Its right
    // edge is then at most 0.45 + 0.34 = 0.79, clear of the key, which starts at 0.85.
    const double offered_w = Legend_On ? 0.68 * W : 0.75 * W;
    const double centre = Legend_On ? 0.45 : 0.5;
    // Plot units and the plot area at equal scales on both axes.
    double ux0, uy0, ux1, uy1;
    double fw = 0, fh = 0;
    if (plane || oblique) {
        if (plane) {
            ux0 = Plane_U_Range[0];
            ux1 = Plane_U_Range[1];
            uy0 = Plane_V_Range[0];
            uy1 = Plane_V_Range[1];
        } else {
            ux0 = Plot_Box[0];
            ux1 = Plot_Box[2];
            uy0 = Plot_Box[3];
            uy1 = Plot_Box[5];
        }
        const double dx = std::fabs(ux1 - ux0), dy = std::fabs(uy1 - uy0);
        if (dx > 0 && dy > 0) {
            // One factor in pixels per unit serves both axes, so angles and distances aren't
            // distorted. For a window of 1000 by 800 and a section of 10 by 10, s = min(75, 54.4)
            // = 54.4, and the half extents are 0.272 and 0.34: 544 pixels each way.
            const double s = std::min(offered_w / dx, 0.68 * H / dy);
            fw = dx * s * 0.5 / W;
            fh = s * 0.5 * dy / H;
        }
    } else {
        ux0 = Section_Min[0];
        ux1 = Section_Max[0];
        uy0 = Section_Min[1];
        uy1 = Section_Max[1];
        // Units here are cell fractions, so each range has to be weighted with its cell edge to
        // get true proportions. ha and va are the edges across and upwards, matching the axis
        // titles of the three directions.
        const auto& len = Density_Map.Cell.lengths;
        const int ha = View_Direction == 1 ? 0 : View_Direction == 2 ? 1 : 2;
        const int va = View_Direction == 1 ? 1 : View_Direction == 2 ? 2 : 0;
        const double Lh = len[static_cast<std::size_t>(ha)], Lv = len[static_cast<std::size_t>(va)];
        const double dx = std::fabs(ux1 - ux0), dy = std::fabs(uy1 - uy0);
        if (dx > 0 && dy > 0 && Lh > 0 && Lv > 0) {
            // For a whole cell with edges 10 across and 20 upwards in a window of 1000 by 800, s =
            // min(75, 27.2) = 27.2. The half extents become 0.136 and 0.34, that is 272 by 544
            // pixels, the cell's ratio of 1 to 2.
            const double s = std::min(offered_w / (Lh * dx), 0.68 * H / (Lv * dy));
            fw = dx * 0.5 * Lh * s / W;
            fh = dy * 0.5 * Lv * s / H;
        }
    }
    // A section of zero extent keeps the previous plot area.
    static std::array<double, 4> area{0.125, 0.16, 0.875, 0.84};
    const std::array<double, 4> want{centre - fw, 0.5 - fh, centre + fw, 0.5 + fh};
    if (fw > 0 && fh > 0) {
        if (want[0] >= 0 && want[0] < 1) area[0] = want[0];
        if (want[1] >= 0 && want[1] < 1) area[1] = want[1];
        if (want[2] > 0 && want[2] <= 1) area[2] = want[2];
        if (want[3] > 0 && want[3] <= 1) area[3] = want[3];
    }
    gui::IPgArea(area[0], area[1], area[2], area[3]);
    // The overlays place atoms, frame and corner masks through plot_to_graphics. They would use
    // the previous drawing's geometry if these two were set any later.
    Plot_Area_G = area;
    Plot_Units_G = {ux0, uy0, ux1, uy1};

    // Levels and the styles of their data sets.
    const std::array<float, 2> range = Compute_Levels();
    const int nh = Section_NH, nv = Section_NV;
    const int style = Plot_Mode == 1 ? 0 : Plot_Mode == 2 ? 8 : 33;
    gui::IPgNewPlot(gui::PgGridPlot, Level_Count, Plot_Mode == 3 ? nv * nh : nh * nv, style);
    // Styles are numbered from 1 and follow the start of the plot. Line contours take the line
    // type of each level, while the filled and 3-D modes use a solid fill; the palette entry comes
    // from the level in both cases.
    for (int i = 1; i <= Level_Count; ++i) {
        const auto& ls = Level_Style[static_cast<std::size_t>(i - 1)];
        if (Plot_Mode == 1) gui::IPgStyle(i, kit_line_type(ls.Line_Type), 0, 0, ls.Palette_Index, ls.Palette_Index);
        else gui::IPgStyle(i, gui::PgFillSolid, Plot_Mode == 2 ? 3 : 0, Plot_Mode == 2 ? 3 : 0, ls.Palette_Index, ls.Palette_Index);
    }
    // The level store has a fixed size, so the kit is handed just the first Level_Count values.
    const std::span<const float> levels(Level_Values.data(), static_cast<std::size_t>(Level_Count));
    gui::IPgUnits(ux0, uy0, ux1, uy1);
    if (Plot_Mode == 1 || Plot_Mode == 2) {
        if (Plot_Mode == 1) {
            gui::IPgContourPlot(Section, nh, nv, levels);
        } else {
            gui::IPgConFillResolution(10);
            gui::IPgConFill2(Section, nh, nv, levels);
        }
        // Atoms go on before the corners are masked, so the parts of circles and labels that reach
        // into the masked triangles are covered too.
        if (Atoms_On) Draw_Section_Atoms();
        if (oblique) {
            const auto& c = Section_Corners;
            // Tells which sides of the parallelogram are parallel to the picture: 2 when the edge
            // from corner 1 to corner 4 is horizontal, 1 when the edge from corner 1 to corner 2
            // is vertical, and 0 for neither. The mask handles 0 like 2.
            const int shape = std::fabs(c[0][1] - c[3][1]) <= Tol ? 2 : std::fabs(c[0][0] - c[1][0]) <= Tol ? 1 : 0;
            Mask_Oblique_Corners(Section_Corners, shape);
        }
    } else if (Plot_Mode == 3) {
        // The surface wants v as its fast index, while Section runs fastest over h, so the data is
        // transposed. With nh = 3 and nv = 2, the point i = 2, j = 0 moves from element 2 to
        // element 0 + 2 * 2 = 4.
        std::vector<float> work(Section.size());
        for (int i = 0; i < nh; ++i)
            for (int j = 0; j < nv; ++j)
                work[static_cast<std::size_t>(j) + static_cast<std::size_t>(nv) * static_cast<std::size_t>(i)] =
                    Section[static_cast<std::size_t>(i) + static_cast<std::size_t>(nh) * static_cast<std::size_t>(j)];
        // The units are given again with v first, to match the transposed data. The vertical range
        // comes from Compute_Levels, so surface and levels share one scale.
        gui::IPgUnits(uy0, ux0, uy1, ux1);
        gui::IPgUnitsZ(range[0], range[1]);
        gui::IPgElevation(View_Elevation);
        gui::IPgRotation(View_Rotation);
        gui::IPgSurfaceLevels(work, nv, nh, levels);
    }

    // Axes and labels.
    gui::IGrColourN(120);
    gui::IGrCharFont(103, 1);
    static const char* labels[3][2] = {{"x/a", "y/b"}, {"y/b", "z/c"}, {"z/c", "x/a"}};
    const auto& lab = labels[View_Direction - 1];
    if (Plot_Mode == 1 || Plot_Mode == 2) {
        // Straight sections use the kit's border and scales. Oblique sections and free planes need
        // a frame along their own corners instead, because a rectangular one would not follow
        // their edges.
        if (!oblique && !plane) {
            gui::IPgBorder();
            gui::IPgXScale("TN");
            gui::IPgYScale("TN");
        } else {
            Draw_Oblique_Axes(Section_Corners);
        }
        // A free plane doesn't run along the cell axes, so the titles in cell fractions would be
        // wrong for it and are left off.
        if (!plane) {
            gui::IPgXTitleAt(lab[0], 0.65);
            gui::IPgYTitleAt(lab[1], 0.45);
        }
    } else if (Plot_Mode == 3) {
        // Scales on the three axes; the plot's x axis runs over the section's v, its depth
        // axis over h, the vertical one over the density. Off the plane, eleven ticks from
        // the top of each plot axis down in tenths of its length, and the density scale in
        // colour 60.
        if (!plane) {
            std::vector<float> v_ticks(11), h_ticks(11);
            for (int k = 0; k <= 10; ++k) {
                v_ticks[static_cast<std::size_t>(k)] = static_cast<float>(uy1 - k * 0.1 * std::fabs(uy1 - uy0));
                h_ticks[static_cast<std::size_t>(k)] = static_cast<float>(ux1 - k * 0.1 * std::fabs(ux1 - ux0));
            }
            gui::IPgAxisTicks(1, v_ticks);
            gui::IPgAxisTicks(2, h_ticks);
            gui::IPg3DAxesOption("TN", "TN", "");
            gui::IGrColourN(60);
            gui::IPg3DScale(3, "TN");
            gui::IGrColourN(120);
        } else {
            gui::IPg3DAxesOption("TN", "TN", "TN");
        }
        if (!plane) {
            static const char* labels3[3][2] = {{"y/b", "x/a"}, {"z/c", "y/b"}, {"x/a", "z/c"}};
            gui::IPg3DAxisTitle(1, labels3[View_Direction - 1][0], 0.3, "C");
            gui::IPg3DAxisTitle(2, labels3[View_Direction - 1][1], 0.3, "C");
            gui::IPg3DAxisTitle(3, "Density", 0.7, "CV");
        }
    }
    // Puts the fill pattern back to outline after the plot, so that later shapes aren't filled
    // with the last level's style.
    gui::IGrFillPattern(gui::FillOutline);

    if (Legend_On) {
        // Each text has the level in ten places with three decimals, padded to fifteen.
        // Level_Texts is refreshed as the key is built, so both hold the levels of this very
        // drawing.
        std::vector<std::string> texts;
        for (int i = 0; i < Level_Count; ++i) {
            Level_Texts[static_cast<std::size_t>(i)] = ft::pad(rt::format("(F10.3)", Level_Values[static_cast<std::size_t>(i)]), 15);
            texts.push_back(Level_Texts[static_cast<std::size_t>(i)]);
        }
        gui::IPgTitle(ft::trim_right(Input_Data.Title), gui::JustifyLeft);
        gui::IPgKeyArea(0.85, 0.1, 0.98, 0.9);
        gui::IPgKeyAll(texts, "R");
    }
    gui::IGrCharFont(101, 0);
    finish_bitmap_drawing();
    Show_View_Status();
}

void Draw_Oblique_Axes(const std::array<std::array<float, 2>, 4>& corners) {
    // The corners are converted once to picture units, then the frame, ticks and numbers are drawn
    // from them. They are taken in order round the parallelogram, and the modulo joins corner 4
    // back to corner 1.
    std::array<std::array<double, 2>, 4> g{};
    for (std::size_t k = 0; k < 4; ++k) {
        double x = 0, y = 0;
        plot_to_graphics(corners[k][0], corners[k][1], x, y);
        g[k] = {x, y};
    }
    for (std::size_t k = 0; k < 4; ++k) gui::IGrLine(g[k][0], g[k][1], g[(k + 1) % 4][0], g[(k + 1) % 4][1]);
    // Ticks of 4 pixels at the tenths of the two edges from corner 1.
    int px = 0, py = 0;
    double tx = 0, ty = 0, ox = 0, oy = 0;
    // Tick lengths are fixed in pixels, so they are measured as the difference between two
    // converted points. The absolute value makes the result independent of the direction in which
    // pixel rows are counted.
    gui::IGrUnitsToPixels(0.0, 0.0, px, py);
    gui::IGrUnitsFromPixels(px, py, ox, oy);
    gui::IGrUnitsFromPixels(px + 4, py + 4, tx, ty);
    const double dx4 = std::fabs(tx - ox), dy4 = std::fabs(ty - oy);
    // Eleven ticks on each of two edges: from corner 1 to corner 4 they point down, and from
    // corner 1 to corner 2 they point left. At t = 5 both sit at the middle of their edge.
    for (int t = 0; t <= 10; ++t) {
        const double a = t / 10.0;
        const double x1 = g[0][0] + a * (g[3][0] - g[0][0]), y1 = g[0][1] + a * (g[3][1] - g[0][1]);
        gui::IGrLine(x1, y1, x1, y1 - dy4);
        const double x2 = g[0][0] + a * (g[1][0] - g[0][0]), y2 = g[0][1] + a * (g[1][1] - g[0][1]);
        gui::IGrLine(x2, y2, x2 - dx4, y2);
    }
    // A free plane gets the frame and ticks without numbers, since the values below are the cell
    // limits of a layer section.
    if (Plane_Mode) return;
    gui::IGrUnitsFromPixels(px + 15, py + 15, tx, ty);
    const double dx15 = std::fabs(tx - ox), dy15 = std::fabs(ty - oy);
    gui::IGrCharJustify(gui::JustifyCentre);
    // The numbers show how the corners are ordered: corner 1 is the minimum of both coordinates,
    // corner 4 the maximum of the first, and corner 2 the maximum of the second. The text
    // justification is centred again at the end for the callers that follow.
    gui::IGrCharOut(g[0][0], g[0][1] - dy15, rt::format("(f4.1)", Section_Min[0]));
    gui::IGrCharOut(g[3][0], g[3][1] - dy15, rt::format("(f4.1)", Section_Max[0]));
    gui::IGrCharJustify(gui::JustifyRight);
    gui::IGrCharOut(g[0][0] - dx15, g[0][1], rt::format("(f4.1)", Section_Min[1]));
    gui::IGrCharOut(g[1][0] - dx15, g[1][1], rt::format("(f4.1)", Section_Max[1]));
    gui::IGrCharJustify(gui::JustifyCentre);
}

void Mask_Oblique_Corners(const std::array<std::array<float, 2>, 4>& corners, int shape) {
    // The contours fill the rectangle around an oblique section. The two triangles between each
    // skew side and that rectangle are painted in the background colour, which leaves the
    // parallelogram visible.
    std::array<std::array<double, 2>, 4> p{};
    for (std::size_t k = 0; k < 4; ++k) plot_to_graphics(corners[k][0], corners[k][1], p[k][0], p[k][1]);
    auto triangle = [](const std::array<double, 2>& a, const std::array<double, 2>& b, double cx, double cy) {
        const std::array<double, 3> x{a[0], b[0], cx}, y{a[1], b[1], cy};
        gui::IGrPolygonSimple(x, y);
    };
    gui::IGrColourN(0);
    gui::IGrFillPattern(gui::FillSolid);
    const double x1 = p[0][0], y1 = p[0][1], x2 = p[1][0], y2 = p[1][1], x3 = p[2][0], y3 = p[2][1], x4 = p[3][0], y4 = p[3][1];
    // Upright sides, so the triangles lie below and above. With corners (0,0), (0,4), (5,6) and
    // (5,2), the first gets its third point at (5,0) and the second at (0,6). If the skew sides
    // are level, the three points fall on a line and nothing is covered.
    if (shape == 1) {
        triangle(p[0], p[3], y1 <= y4 ? std::max(x1, x4) : std::min(x1, x4), std::min(y1, y4));
        triangle(p[1], p[2], y2 <= y3 ? std::min(x2, x3) : std::max(x2, x3), std::max(y2, y3));
    } else {
        // Level top and bottom, so the triangles lie left and right. With corners (0,0), (2,4),
        // (7,4) and (5,0), the third points are (0,4) and (7,0), and the rectangle from 0 to 7 by
        // 0 to 4 is completed.
        triangle(p[0], p[1], std::min(x1, x2), x1 <= x2 ? std::max(y1, y2) : std::min(y1, y2));
        triangle(p[2], p[3], std::max(x3, x4), x4 <= x3 ? std::min(y3, y4) : std::max(y3, y4));
    }
    gui::IGrFillPattern(gui::FillOutline);
    gui::IGrColourN(120);
}

// ------------------------------------------------------------------ atoms overlay
void Draw_Section_Atoms() {
    // The cell contents are worked out once and kept for later drawings. leave_graphics clears the
    // flag, which is what brings in a changed atom list on the next visit.
    if (!Cell_Atoms_Ready) {
        odx::Atoms_In_Unit_Cell(Density_Map.SpaceGroup, Density_Map.Cell, Input_Data.Atoms, Cell_Atoms, true);
        Cell_Atoms_Ready = true;
    }
    const auto& L = Density_Map.Map_Limits;
    const int da = depth_axis();
    const int layer = Layer_Index[static_cast<std::size_t>(da)];
    // Depth of the shown layer as a cell fraction, with a window of one layer step on either side.
    // With a start of 0, a step of 0.025 and layer 11, the depth is 0.25 and atoms from 0.225 to
    // 0.275 are shown.
    const float dL = Section_Min[2] + static_cast<float>(layer - 1) * Section_Step[2];
    std::array<float, 2> depth{dL - Section_Step[2], dL + Section_Step[2]};
    // For a layer sum the summed interval replaces the window around the single layer, so the
    // atoms cover the same depth as the density.
    if (Layer_Sum_On) depth = Layer_Sum_Interval;
    std::array<std::array<float, 2>, 3> box{};
    std::array<std::array<int, 2>, 3> shifts{};
    auto nint = [](float x) { return static_cast<int>(std::lround(x)); };
    if (!Plane_Mode) {
        // The ranges across, upwards and in depth are put back in the order a, b, c, because the
        // atoms are tested with their unpermuted coordinates. Direction 2, for example, has b
        // across, c upwards and a in depth.
        const std::array<float, 2> hr{Section_Min[0], Section_Max[0]}, vr{Section_Min[1], Section_Max[1]};
        if (View_Direction == 1) box = {hr, vr, depth};
        else if (View_Direction == 2) box = {depth, hr, vr};
        else box = {vr, depth, hr};
        // Cell translations needed to fill the map limits: limits 0 to 1 give shifts -1 to 1, and
        // limits 0 to 2 give -1 to 2. The extra cell below catches atoms whose coordinates exceed
        // one.
        for (int a = 0; a < 3; ++a)
            shifts[static_cast<std::size_t>(a)] = {nint(L[static_cast<std::size_t>(2 * a)]) - 1, nint(L[static_cast<std::size_t>(2 * a + 1)])};
    } else {
        // On a free plane the test uses plane coordinates, with a slab reaching 0.1 to either side
        // of the offset.
        box = {Plane_U_Range, Plane_V_Range, std::array<float, 2>{Plane_Offset - 0.1f, Plane_Offset + 0.1f}};
        shifts = {{{-1, 1}, {-1, 1}, {-1, 1}}};
    }
    // Upper bounds get a small allowance, so that an atom sitting exactly on the far edge isn't
    // lost to rounding.
    for (auto& b : box) b[1] += Tol;
    const bool oblique = Oblique_View[static_cast<std::size_t>(View_Direction - 1)];
    for (const odx::Atom_Type& atom : Cell_Atoms.Atoms) {
        const std::string label = ft::trimmed(atom.Label);
        // Labels beginning with PK in either case count as peaks. The cast to unsigned char is
        // required because std::toupper is undefined for negative character values.
        if (!Peaks_On && label.size() >= 2 && std::toupper(static_cast<unsigned char>(label[0])) == 'P' &&
            std::toupper(static_cast<unsigned char>(label[1])) == 'K')
            continue;
        for (int i = shifts[0][0]; i <= shifts[0][1]; ++i)
            for (int j = shifts[1][0]; j <= shifts[1][1]; ++j)
                for (int k = shifts[2][0]; k <= shifts[2][1]; ++k) {
                    const std::array<float, 3> p{atom.Coords[0] + static_cast<float>(i), atom.Coords[1] + static_cast<float>(j),
                                                 atom.Coords[2] + static_cast<float>(k)};
                    std::array<float, 3> q = p;
                    // The test has to happen in the same system as box: plane coordinates for a
                    // free plane, cell fractions otherwise, even where the section is drawn
                    // obliquely.
                    if (Plane_Mode) q = Cart_To_Plane(Fract_To_Cart(p[0], p[1], p[2]));
                    bool inside = true;
                    for (std::size_t a = 0; a < 3; ++a) inside = inside && q[a] >= box[a][0] && q[a] <= box[a][1];
                    if (!inside) continue;
                    std::array<float, 2> at{};
                    float side = 0.0f;
                    if (Plane_Mode) {
                        at = {q[0], q[1]};
                        side = q[2] - Plane_Offset;
                    } else {
                        // An oblique section is drawn in Cartesian units, so the position is
                        // converted for plotting only. The depth comparison with dL stays in cell
                        // fractions.
                        const std::array<float, 3> r = oblique ? Fract_To_Cart(p[0], p[1], p[2]) : p;
                        if (View_Direction == 1) at = {r[0], r[1]};
                        else if (View_Direction == 2) at = {r[1], r[2]};
                        else at = {r[2], r[0]};
                        side = p[static_cast<std::size_t>(da)] - dL;
                    }
                    // On the section yellow, below it red, above it blue.
                    gui::IGrColourN(std::fabs(side) <= Tol ? gui::WRGB(255, 255, 0) : side < 0 ? gui::WRGB(255, 64, 64) : gui::WRGB(64, 160, 255));
                    double gx = 0, gy = 0, gx2 = 0, gy2 = 0;
                    plot_to_graphics(at[0], at[1], gx, gy);
                    int px = 0, py = 0;
                    // The radius is 15 pixels, measured sideways through the pixel conversion, so
                    // circles keep their size whatever the extent of the section.
                    gui::IGrUnitsToPixels(gx, gy, px, py);
                    gui::IGrUnitsFromPixels(px + 15, py, gx2, gy2);
                    gui::IGrFillPattern(gui::FillSolid);
                    gui::IGrCircle(gx, gy, std::fabs(gx2 - gx));
                    gui::IGrFillPattern(gui::FillOutline);
                    gui::IGrColourN(120);
                    gui::IGrCharJustify(gui::JustifyCentre);
                    gui::IGrCharOut(gx, gy, label);
                }
    }
}

// ------------------------------------------------------------------ levels
namespace {

void colours_dialog() {
    // Every opening edits a fresh copy of the user set: what a cancelled dialog
    // changed is gone.
    std::array<std::array<int, 3>, 20> working = User_Colours;
    // Fields 1222 to 1241 are the colour boxes of levels 1 to 20. The radio buttons 1198, 1221 and
    // 1242 choose the first, second and user set. Nothing but the fields and the working copy
    // changes until OK.
    gui::WDialogLoad(112);
    gui::WDialogPutRadioButton(Colour_Set == 2 ? 1221 : Colour_Set == 3 ? 1242 : 1198);
    if (User_Colours_Defined)
        for (int j = 1; j <= 20; ++j) {
            const auto& c = User_Colours[static_cast<std::size_t>(j - 1)];
            gui::WDialogPutColour(1221 + j, (c[0] << 16) | (c[1] << 8) | c[2]);
        }
    gui::WDialogShow(gui::Modal);
    bool edited = false;
    const int before = Colour_Set;
    int exit = 2;
    for (;;) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        if (type != gui::PushButton && type != gui::FieldChanged) continue;
        if (type == gui::PushButton && (msg.value1 == 1 || msg.value1 == 2)) {
            exit = msg.value1;
            break;
        }
        const int j = msg.value1 - 1221;
        bool user = false;
        // A colour box responds only while the user set is selected, since the other two sets are
        // fixed.
        gui::WDialogGetRadioButton(1242, user);
        if (j >= 1 && j <= 20 && user) {
            auto& c = working[static_cast<std::size_t>(j - 1)];
            int rgb = (c[0] << 16) | (c[1] << 8) | c[2];
            gui::WSelectColour(rgb, "Level colour");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                c = {(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255};
                // Chosen again after the colour chooser, since the field calls act on the current
                // dialog.
                gui::WDialogSelect(112);
                gui::WDialogPutColour(msg.value1, rgb);
                edited = true;
            }
        }
    }
    gui::WDialogSelect(112);
    if (exit == 1) {
        bool s2 = false, s3 = false;
        gui::WDialogGetRadioButton(1221, s2);
        gui::WDialogGetRadioButton(1242, s3);
        Colour_Set = s3 ? 3 : s2 ? 2 : 1;
        for (int j = 1; j <= 20; ++j) {
            const auto& c = Colour_Set == 1 ? Colour_Set_1[static_cast<std::size_t>(j - 1)]
                            : Colour_Set == 2 ? Colour_Set_2[static_cast<std::size_t>(j - 1)]
                                              : working[static_cast<std::size_t>(j - 1)];
            // Level colours occupy palette entries 197 to 216. They are loaded as soon as this
            // dialog is confirmed, even if the levels dialog behind it is cancelled later; its
            // closing Draw_Section then shows them.
            gui::IGrPaletteRGB(196 + j, c[0], c[1], c[2]);
        }
    }
    gui::IGrFillPattern(gui::FillOutline);
    gui::WDialogUnload();
    // Edited colours are kept only when the user set is the one confirmed. Editing a box and then
    // choosing another set discards the edits with the working copy.
    if (exit == 1 && Colour_Set == 3 && (Colour_Set != before || edited)) {
        User_Colours = working;
        User_Colours_Defined = true;
        Settings_Modified = true;
    }
    if (exit == 1 && Colour_Set != before) Settings_Modified = true;
}

void styles_dialog() {
    // Width and line type per level, with 0 meaning that the level was not touched. Such levels
    // keep their present style when the entries are applied after the dialog.
    std::array<std::array<int, 2>, 20> stored{};
    gui::WDialogLoad(117);
    // The fields start at the resource's values (level 1, width 1); the current styles
    // are not shown.
    gui::WDialogRangeInteger(1246, 1, 20);
    gui::WDialogRangeInteger(1245, 1, 5);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        // Button 1 takes the fields and leaves the dialog open for another level, 1254 takes them
        // and closes, and 2 closes without taking them. Entries taken earlier are applied in each
        // case.
        const int b = wait_for_exit({1, 1254, 2});
        gui::WDialogSelect(117);
        if (b == 1 || b == 1254) {
            int level = 1, width = 1;
            gui::WDialogGetInteger(1246, level);
            gui::WDialogGetInteger(1245, width);
            int type = 1;
            // Radio buttons 1247 to 1250 stand for line types 1 to 4, the numbering kit_line_type
            // expects.
            for (int r = 0; r < 4; ++r) {
                bool on = false;
                gui::WDialogGetRadioButton(1247 + r, on);
                if (on) type = r + 1;
            }
            if (level >= 1 && level <= 20) stored[static_cast<std::size_t>(level - 1)] = {width, type};
        }
        if (b != 1) break;
    }
    gui::WDialogUnload();
    for (std::size_t k = 0; k < 20; ++k) {
        auto& s = Level_Style[k];
        if (stored[k][0] >= 1 && stored[k][0] != s.Line_Width) {
            s.Line_Width = stored[k][0];
            Settings_Modified = true;
        }
        if (stored[k][1] >= 1 && stored[k][1] != s.Line_Type) {
            s.Line_Type = stored[k][1];
            Settings_Modified = true;
        }
    }
}

void put_range(const std::array<float, 2>& pair, int count) {
    gui::WDialogPutInteger(1088, count);
    gui::WDialogPutReal(1089, pair[0]);
    gui::WDialogPutReal(1090, pair[1]);
    // The interval shown is the range divided by the number of levels: 0 to 2 with 10 levels shows
    // 0.2. The max keeps a count of zero from dividing by zero.
    gui::WDialogPutReal(1183, std::fabs(pair[1] - pair[0]) / static_cast<float>(std::max(count, 1)));
}

}  // namespace

void Levels_Dialog() {
    // The isosurface has a single level, given in sigmas, so it gets its own small dialog. A
    // cancel, or a change smaller than the tolerance, returns without recomputing the surface.
    if (Plot_Mode == 4) {
        gui::WDialogLoad(120);
        gui::WDialogPutReal(1256, Iso_Sigma_Level, "(f4.1)");
        gui::WDialogShow(gui::Modal);
        const int b = wait_for_exit({1, 2});
        gui::WDialogSelect(120);
        const float level = static_cast<float>(get_real(1256, Iso_Sigma_Level));
        gui::WDialogUnload();
        if (b != 1 || std::fabs(level - Iso_Sigma_Level) < Tol) return;
        Iso_Sigma_Level = level;
        // The order matters: atoms are centred, the surface is computed for the new level, and
        // only then is it turned and drawn. Iso_Rotation holds the turns made with the mouse and
        // isn't reset here, unlike in Show_Isosurface.
        if (Iso_Atoms_Loaded) Centre_Isosurface_Atoms();
        Prepare_Isosurface(nullptr, !Iso_Keep_Box && !Iso_Atoms_Loaded, true);
        Rotate_Isosurface();
        Draw_Isosurface();
        return;
    }
    // Copies for cancelling. The two ranges are overwritten below, before the user has confirmed
    // anything, so they can't simply be left alone on the way out.
    const int count0 = Level_Count;
    const bool sigma0 = Levels_In_Sigma, fixed0 = Levels_Fixed;
    const auto dens0 = Level_Density_Range, sig0 = Level_Sigma_Range;
    const float sigma = Density_Map.Rho_Sigma;
    gui::WDialogLoad(114);
    gui::WDialogRangeInteger(1088, 1, 20);
    std::array<float, 2> dens{}, sig{};
    // Fixed sigma limits are stored multiplied by sigma and are divided here for display. Without
    // fixed limits the dialog proposes the smallest and largest density of the extended map.
    if (Levels_Fixed) {
        dens = Level_Density_Range;
        sig = {Level_Sigma_Range[0] / sigma, Level_Sigma_Range[1] / sigma};
    } else {
        float lo = Huge, hi = -Huge;
        for (float v : Rho_Ext) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        dens = {lo, hi};
        Level_Density_Range = dens;
        sig = {lo / sigma, hi / sigma};
    }
    Level_Sigma_Range = sig;
    gui::WDialogPutRadioButton(Levels_In_Sigma ? 1180 : 1179);
    put_range(Levels_In_Sigma ? sig : dens, Level_Count);
    // Line styles have an effect in the line contour mode alone, so the button is disabled for the
    // others.
    if (Plot_Mode != 1) gui::WDialogFieldState(1244, gui::FieldDisabled);
    gui::WDialogShow(gui::Modal);
    gui::WDialogSetField(1179);
    // Changes of the radio buttons have to be reported, so that the limits can be switched between
    // density and sigmas at once. This is turned off again before the dialog is unloaded.
    gui::WMessageEnable(gui::FieldChanged, true);
    int exit = 2;
    for (;;) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        gui::WDialogSelect(114);
        if (type == gui::FieldChanged && msg.value1 == 1179) put_range(dens, Level_Count);
        if (type == gui::FieldChanged && msg.value1 == 1180) put_range(sig, Level_Count);
        if (type != gui::PushButton) continue;
        if (msg.value1 == 1243) colours_dialog();
        else if (msg.value1 == 1244) styles_dialog();
        else if (msg.value1 == 1 || msg.value1 == 2) {
            exit = msg.value1;
            break;
        }
        // The colour and style dialogs select their own dialog while they are open, so this one is
        // made current again on return.
        gui::WDialogSelect(114);
    }
    gui::WDialogSelect(114);
    if (exit == 1) {
        int count = Level_Count;
        gui::WDialogGetInteger(1088, count);
        Level_Count = std::clamp(count, 1, 20);
        bool density = true;
        gui::WDialogGetRadioButton(1179, density);
        const float lo = static_cast<float>(get_real(1089, 0.0)), hi = static_cast<float>(get_real(1090, 0.0));
        if (density) {
            Level_Density_Range = {lo, hi};
            Levels_In_Sigma = false;
        } else {
            // Entered in sigmas but stored as densities: 1 to 3 with a sigma of 0.2 becomes 0.2 to
            // 0.6, which the next opening divides back to 1 and 3.
            Level_Sigma_Range = {lo * sigma, hi * sigma};
            Levels_In_Sigma = true;
        }
        Levels_Fixed = true;
    } else {
        Level_Count = count0;
        Levels_In_Sigma = sigma0;
        Levels_Fixed = fixed0;
        Level_Density_Range = dens0;
        Level_Sigma_Range = sig0;
    }
    gui::WMessageEnable(gui::FieldChanged, false);
    gui::WDialogUnload();
    // Redrawn after a cancel as well, because the colour or style dialogs may already have changed
    // what the plot looks like.
    Draw_Section();
}

// ------------------------------------------------------------------ planes, limits, sums
void Define_Plane_Dialog() {
    gui::WDialogLoad(101);
    const std::array<int, 3> fields{1095, 1096, 1097};
    // The three point fields start with the texts of the last accepted plane, so a plane can be
    // adjusted without retyping it.
    for (std::size_t k = 0; k < 3; ++k) gui::WDialogPutString(fields[k], ft::trim_right(Plane_Point_Text[k]));
    gui::WDialogPutReal(1059, 5.0);
    std::array<std::array<float, 3>, 3> P{};
    float radius = 5.0f;
    for (;;) {
        gui::WDialogShow(gui::Modal);
        if (wait_for_exit({1, 2}) != 1) {
            gui::WDialogSelect(101);
            gui::WDialogUnload();
            return;
        }
        gui::WDialogSelect(101);
        // The result is dropped on purpose: reading it clears an earlier error, so the check at
        // the end of the loop concerns this reading alone. On an error the dialog is shown again.
        gui::WInfoError(gui::ErrorLast);
        for (std::size_t k = 0; k < 3; ++k) {
            std::string text;
            gui::WDialogGetString(fields[k], text);
            std::vector<float> v;
            std::vector<int> iv;
            int n = 0;
            odx::GETNUM(ft::fit(text, 80), v, iv, n);
            // A point is taken over only when its text yields exactly three numbers.
            if (n == 3) P[k] = {v[0], v[1], v[2]};
        }
        radius = static_cast<float>(get_real(1059, radius));
        if (gui::WInfoError(gui::ErrorLast) == gui::ErrNone) break;
    }
    gui::WDialogUnload();
    std::array<std::array<float, 3>, 3> C{};
    // The points are entered as cell fractions, but a cross product gives a perpendicular only in
    // orthogonal axes, hence the conversion first.
    for (std::size_t k = 0; k < 3; ++k) C[k] = Fract_To_Cart(P[k][0], P[k][1], P[k][2]);
    const float x1 = C[0][0], y1 = C[0][1], z1 = C[0][2], x2 = C[1][0], y2 = C[1][1], z2 = C[1][2];
    const float x3 = C[2][0], y3 = C[2][1], z3 = C[2][2];
    // Cross product of the edges from point 1 to points 2 and 3. For Cartesian points (0,0,0),
    // (1,0,0) and (0,0,1) it is (0,-1,0), which leads to an azimuth of 270 and a polar angle of 90
    // degrees.
    const std::array<float, 3> n{(y2 - y1) * (z3 - z1) - (z2 - z1) * (y3 - y1), (z2 - z1) * (x3 - x1) - (z3 - z1) * (x2 - x1),
                                 (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1)};
    // A normal along the Cartesian z axis is turned down, and its azimuth would have no meaning. A
    // zero normal fails the last condition and goes on to the length test below.
    if (std::fabs(n[0]) <= Tol && std::fabs(n[1]) <= Tol && std::fabs(n[2]) >= Tol) {
        odx::Show_Info("For these points you don't need define a plane");
        return;
    }
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Coinciding points or points on one line give a normal of no length. Leaving here also avoids
    // dividing by it in the angle, and the plane shown before stays in force.
    if (len <= Tol) {
        odx::Show_Info("The points aren't defining a plane");
        return;
    }
    Plane_Normal = n;
    // Adding 360 before fmod brings the angle, which atan2 gives as -180 to 180, into the range
    // from 0 up to 360: -90 becomes 270.
    Plane_Azimuth = std::fmod(std::atan2(n[1], n[0]) * 57.29578f + 360.0f, 360.0f);
    Plane_Polar_Angle = std::fmod(std::acos(n[2] / len) * 57.29578f + 360.0f, 360.0f);
    std::array<std::array<float, 3>, 3> local{};
    // Cart_To_Plane isn't handed an orientation, so the normal and angles have to be stored before
    // this call.
    for (std::size_t k = 0; k < 3; ++k) local[k] = Cart_To_Plane(C[k]);
    auto mid = [&](std::size_t a) {
        const float lo = std::min({local[0][a], local[1][a], local[2][a]});
        const float hi = std::max({local[0][a], local[1][a], local[2][a]});
        return 0.5f * (lo + hi);
    };
    // The window is centred on the extent of the three points, not on their mean. With u values 1,
    // 3 and 6 the middle is 3.5, and a radius of 5 gives -1.5 to 8.5.
    Plane_U_Range = {mid(0) - radius, mid(0) + radius};
    Plane_V_Range = {mid(1) - radius, mid(1) + radius};
    // The third plane coordinate is the distance along the normal. It is the same for the three
    // points up to rounding, so one of them suffices.
    Plane_Offset = local[2][2];
    Plane_Mode = true;
    for (std::size_t k = 0; k < 3; ++k) {
        std::string joined;
        for (std::size_t a = 0; a < 3; ++a) {
            // The pieces keep their leading blanks: they stand between the values.
            const std::string piece(ft::trim_right(rt::format("(f12.4)", P[k][a])));
            joined += (a ? "   " : "") + piece;
        }
        Plane_Point_Text[k] = ft::pad(ft::adjustl(joined), 40);
    }
    Draw_Section();
}

void Map_Limits_Dialog() {
    // A reference to the live limits, held as low and high for each of the three axes. Writing to
    // L changes the map itself, with no copy to restore.
    auto& L = Density_Map.Map_Limits;
    const auto& g = Density_Map.Grid;
    if (Plot_Mode == 4) {
        gui::WDialogLoad(121);
        for (int f : {1261, 1262, 1263}) gui::WDialogPutReal(f, 0.0, "(f8.4)");
        gui::WDialogPutReal(1260, 3.0, "(f4.2)");
        gui::WDialogShow(gui::Modal);
        const int b = wait_for_exit({1, 2});
        gui::WDialogSelect(121);
        const float cx = static_cast<float>(get_real(1261, 0)), cy = static_cast<float>(get_real(1262, 0));
        const float cz = static_cast<float>(get_real(1263, 0)), range = static_cast<float>(get_real(1260, 3));
        gui::WDialogUnload();
        if (b != 1) return;
        const auto& len = Density_Map.Cell.lengths;
        const float h = range / 2.0f;
        // The range is a full edge length and is turned into cell fractions axis by axis. A centre
        // of 0.5, a range of 3 and an edge of 10 give 0.5 - 0.15 to 0.5 + 0.15, so 0.35 to 0.65.
        std::array<float, 6> box{cx - h / len[0], cx + h / len[0], cy - h / len[1], cy + h / len[1], cz - h / len[2], cz + h / len[2]};
        Iso_Keep_Box = true;
        const auto C = Fract_To_Cart(cx, cy, cz);
        // With atoms loaded, the box becomes the extent of their fractional coordinates, and the
        // entered range no longer sets it. The entered centre still counts: the atoms are shifted
        // from the old centre to the new one, which is why Iso_Centre is replaced only after the
        // loop.
        if (Iso_Atoms_Loaded) {
            Centre_Isosurface_Atoms();
            box = {Huge, -Huge, Huge, -Huge, Huge, -Huge};
            for (std::size_t e = 0; e < Iso_Atom_Cart.size(); ++e) {
                for (std::size_t a = 0; a < 3; ++a) {
                    Iso_Atom_Cart[e][a] += Iso_Centre[a] - C[a];
                    box[2 * a] = std::min(box[2 * a], Iso_Atom_Fract[e][a]);
                    box[2 * a + 1] = std::max(box[2 * a + 1], Iso_Atom_Fract[e][a]);
                }
            }
        }
        Iso_Centre = C;
        Prepare_Isosurface(&box, !Iso_Atoms_Loaded, false);
        // The frame is taken from the atoms' Cartesian extent in the two picture directions.
        // Elements 1 and 4 of Plot_Box keep the values they had.
        if (Iso_Atoms_Loaded && !Iso_Atom_Cart.empty()) {
            float x0 = Huge, x1 = -Huge, y0 = Huge, y1 = -Huge;
            for (const auto& p : Iso_Atom_Cart) {
                x0 = std::min(x0, p[0]);
                x1 = std::max(x1, p[0]);
                y0 = std::min(y0, p[1]);
                y1 = std::max(y1, p[1]);
            }
            Plot_Box = {x0, Plot_Box[1], x1, y0, Plot_Box[4], y1};
        }
        Draw_Isosurface();
        return;
    }
    // The layer choice is reset before the dialog opens, because a layer number refers to the old
    // limits and steps. This also happens when the dialog is cancelled.
    Layer_Index = {1, 1, 1};
    Layer_Sum_On = false;
    Layer_Range_Count = 1;
    gui::WDialogLoad(110);
    const std::array<int, 6> fields{1071, 1074, 1072, 1075, 1073, 1076};
    for (;;) {
        // Refilled on each pass, so after an input error the user sees the values held at that
        // moment.
        for (std::size_t i = 0; i < 6; ++i) gui::WDialogPutReal(fields[i], L[i], "(f8.3)");
        gui::WDialogShow(gui::Modal);
        const int b = wait_for_exit({1, 2});
        gui::WDialogSelect(110);
        if (b != 1) break;
        gui::WInfoError(gui::ErrorLast);
        for (std::size_t i = 0; i < 6; ++i) L[i] = static_cast<float>(get_real(fields[i], L[i]));
        if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) continue;
        for (std::size_t a = 0; a < 3; ++a) {
            // The limits are divided into as many steps as the grid has: 0 to 1 with 40 gives
            // 0.025. An axis of no extent gets a step of 1, which avoids a zero step in later
            // calculations.
            float s = std::fabs(L[2 * a + 1] - L[2 * a]) / static_cast<float>(std::max(g[a], 1));
            Density_Map.Map_Steps[a] = s <= Tol ? 1.0f : s;
        }
        // The extended map depends on limits and steps, so it is rebuilt after both are settled
        // and before the section is drawn from it.
        Build_Extended_Map();
        break;
    }
    gui::WDialogHide();
    gui::WDialogUnload();
    Draw_Section();
}

void Add_Layers_Dialog() {
    Layer_Range_From = {0, 0};
    Layer_Range_To = {0, 0};
    gui::WDialogLoad(108);
    gui::WDialogPutReal(1115, 0.0, "(f6.4)");
    gui::WDialogPutReal(1173, 1.0, "(f6.4)");
    gui::WDialogPutRadioButton(1098);
    float f = 0, t = 1;
    for (;;) {
        gui::WDialogShow(gui::Modal);
        if (wait_for_exit({1, 2}) != 1) {
            Layer_Range_Count = 1;
            Layer_Sum_On = false;
            gui::WDialogSelect(108);
            gui::WDialogUnload();
            return;
        }
        gui::WDialogSelect(108);
        gui::WInfoError(gui::ErrorLast);
        // The fields are limited to -1.0 .. 1.999 by their resource range.
        f = static_cast<float>(get_real(1115, f));
        t = static_cast<float>(get_real(1173, t));
        bool all = false, positive = false, negative = false;
        gui::WDialogGetRadioButton(1098, all);
        gui::WDialogGetRadioButton(1099, positive);
        gui::WDialogGetRadioButton(1100, negative);
        // Exactly one of the three flags ends up true. With no button set, the sum covers both
        // signs, and positive wins over negative.
        Sum_All = all || (!positive && !negative);
        Sum_Positive = !Sum_All && positive;
        Sum_Negative = !Sum_All && !positive && negative;
        if (gui::WInfoError(gui::ErrorLast) == gui::ErrNone) break;
    }
    Layer_Sum_Interval = {f, t};
    Layer_Sum_On = true;
    gui::WDialogUnload();
    // The density repeats with the cell, so an interval lying wholly below zero is moved up by
    // one: -0.3 to -0.1 becomes 0.7 to 0.9.
    if (f < 0 && t < 0) {
        f += 1;
        t += 1;
        Layer_Sum_Interval = {f, t};
        Layer_Range_Count = 1;
        Layer_Range_From[0] = std::min(f, t);
        Layer_Range_To[0] = std::max(f, t);
    } else if (f < 0 || t < 0) {
        const float lo = std::min(f, t), hi = std::max(f, t);
        if (hi - lo > 2) {
            odx::Show_Error("Interval exceedes 2 units");
            return;
        }
        if (hi > 1) {
            odx::Show_Error("Upper conditions exceedes the unit");
            return;
        }
        // An interval across zero is split in two, since the part below zero lies at the top end
        // of the cell. For -0.2 to 0.3 the ranges are 0 to 0.3 and 0.8 to 1.
        Layer_Range_Count = 2;
        Layer_Range_From = {0.0f, lo + 1};
        Layer_Range_To = {hi, 1.0f};
    } else {
        // Both ends beyond one cell lose their whole part: 1.2 and 1.5 become 0.2 and 0.5. The
        // order is settled afterwards, so the ends may be entered either way round.
        if (f > 1 && t > 1) {
            f -= std::trunc(f);
            t -= std::trunc(t);
        }
        const float lo = std::min(f, t), hi = std::max(f, t);
        Layer_Sum_Interval = {lo, hi};
        if (hi <= 1) {
            Layer_Range_Count = 1;
            Layer_Range_From[0] = lo;
            Layer_Range_To[0] = hi;
        } else {
            // An interval across the upper cell edge continues at the bottom: 0.8 to 1.3 is summed
            // as 0.8 to 1 and 0 to 0.3. Layer_Sum_Interval keeps the unsplit form, which the atom
            // overlay uses as its depth.
            Layer_Range_Count = 2;
            Layer_Range_From = {lo, 0.0f};
            Layer_Range_To = {1.0f, hi - std::trunc(hi)};
        }
    }
    Draw_Section();
}

void Reset_View() {
    // With Levels_Fixed cleared, the levels dialog proposes the range of the map again instead of
    // the user's limits.
    Layer_Sum_On = Atoms_On = Legend_On = Plane_Mode = Levels_Fixed = false;
    Layer_Range_Count = 1;
    Layer_Index = {1, 1, 1};
    Sum_All = true;
    Sum_Positive = Sum_Negative = false;
    // The isosurface is recomputed with no given box and drawn. The rest of this function concerns
    // the section views and their buttons, so this branch returns early.
    if (Plot_Mode == 4) {
        Iso_Keep_Box = false;
        if (Iso_Atoms_Loaded) Centre_Isosurface_Atoms();
        Prepare_Isosurface(nullptr, !Iso_Atoms_Loaded, true);
        Draw_Isosurface();
        return;
    }
    for (int id : {G_Direction, G_Layer_Up, G_Layer_Down, G_Add_Layers, G_Show, G_Pointer, G_Atoms, G_Ascii})
        tool(id, gui::ItemEnabled, true);
    tool(G_Atoms, gui::ItemChecked, false);
    tool(G_Legend, gui::ItemChecked, false);
    // The 3-D contour surface still needs mouse moves for turning, so they are kept on in that
    // mode.
    if (Plot_Mode != 3) mouse_messages(false);
    View_Rotation = -90.0f;
    View_Elevation = 22.5f;
    Select_Drawing_Window();
    Reset_Graphics_Area();
    auto& L = Density_Map.Map_Limits;
    bool whole = true;
    // Rebuilding the extended map is skipped when the limits already span one whole cell within
    // the tolerance.
    for (std::size_t a = 0; a < 3; ++a) whole = whole && std::fabs(L[2 * a]) <= Tol && std::fabs(L[2 * a + 1] - 1.0f) <= Tol;
    if (!whole) {
        for (std::size_t a = 0; a < 3; ++a) {
            L[2 * a] = 0.0f;
            L[2 * a + 1] = 1.0f;
            const int n = Density_Map.Grid[a];
            const float s = n > 0 ? 1.0f / static_cast<float>(n) : 1.0f;
            Density_Map.Map_Steps[a] = s <= Tol ? 1.0f : s;
        }
        Build_Extended_Map();
    }
    Draw_Section();
}

// ------------------------------------------------------------------ isosurface
void Show_Isosurface() {
    // Pressing the button again changes nothing, which also preserves the turns already made with
    // the mouse.
    if (Plot_Mode == 4) return;
    Plot_Mode = 4;
    for (int i = 0; i < 4; ++i) tool(Mode_Buttons[static_cast<std::size_t>(i)], gui::ItemChecked, i == 3);
    // These commands act on sections, layers or their overlays and have no meaning for the
    // surface, so their buttons are disabled.
    for (int id : {G_Direction, G_Layer_Up, G_Layer_Down, G_Add_Layers, G_Show, G_Pointer, G_Atoms, G_Ascii, G_Legend,
                   G_Plane, G_Foreground})
        tool(id, gui::ItemEnabled, false);
    gui::WindowStatusBarString(1, "");
    // Has to come before Prepare_Isosurface, because whether atoms are loaded decides the argument
    // passed to it.
    Read_Isosurface_Atoms();
    Prepare_Isosurface(nullptr, !Iso_Keep_Box && !Iso_Atoms_Loaded, true);
    // Back to the identity matrix, matching the freshly computed surface, which hasn't been turned
    // yet.
    Iso_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    mouse_messages(true);
    Draw_Isosurface();
}

void Draw_Isosurface() {
    start_bitmap_drawing();
    // A frame of no width (no vertices and no atoms) would give the kit empty units.
    if (Plot_Box[2] != Plot_Box[0] && Plot_Box[5] != Plot_Box[3]) gui::IGrUnits(Plot_Box[0], Plot_Box[3], Plot_Box[2], Plot_Box[5]);
    if (Iso_Atoms_Loaded) {
        // Links are drawn from the lowest z upwards, so nearer lines cover farther ones. Indices
        // are sorted rather than the atoms, because the links refer to atoms by their position in
        // the list.
        std::vector<std::size_t> order(Iso_Atom_Cart.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return Iso_Atom_Cart[a][2] < Iso_Atom_Cart[b][2]; });
        for (std::size_t e : order) {
            const auto& links = Iso_Atom_Links[e];
            // Element 1 of an entry is the number of links, and the partners follow from element
            // 2, counted from 1. At most ten are read, and a partner number outside the list is
            // skipped.
            for (int l = 0; l < links[1] && l < 10; ++l) {
                const int j = links[static_cast<std::size_t>(2 + l)];
                if (j < 1 || j > static_cast<int>(Iso_Atom_Cart.size())) continue;
                const auto& p = Iso_Atom_Cart[e];
                const auto& q = Iso_Atom_Cart[static_cast<std::size_t>(j - 1)];
                // A link is stored with both of its atoms, and this test draws it from the one
                // that is farther back. At equal depth it may be drawn from both ends, over the
                // same line.
                if (q[2] >= p[2]) gui::IGrLine(p[0], p[1], q[0], q[1]);
            }
        }
    }
    float zmin = Huge, zmax = -Huge;
    for (int i = 0; i < Iso_Point_Count; ++i) {
        zmin = std::min(zmin, Iso_Points[static_cast<std::size_t>(i)][2]);
        zmax = std::max(zmax, Iso_Points[static_cast<std::size_t>(i)][2]);
    }
    int i = 0;
    // The bound on v guards against a last group that is cut short. Fewer than three points make
    // no polygon, so nothing is drawn for them.
    auto polygon = [&](int first, int count) {
        std::vector<double> x, y;
        for (int v = first; v < first + count && v < Iso_Point_Count; ++v) {
            x.push_back(Iso_Points[static_cast<std::size_t>(v)][0]);
            y.push_back(Iso_Points[static_cast<std::size_t>(v)][1]);
        }
        if (x.size() >= 3) gui::IGrPolygonSimple(x, y);
    };
    // The points form one stream of groups. The first point of a group carries in its fourth value
    // the code for how the group is built, and i then jumps past it: code 3 is a triangle and a
    // quadrilateral, so 3 + 4 = 7 points. An unknown code moves on by a single point.
    while (i < Iso_Point_Count) {
        const auto& p = Iso_Points[static_cast<std::size_t>(i)];
        const int code = static_cast<int>(std::lround(p[3]));
        // A surface of one depth would divide by zero: it takes the middle shade.
        gui::IGrColourN(zmax > zmin ? Level_Colour_Index(p[2], zmin, zmax) : 89);
        switch (code) {
            case 1: polygon(i, 3); i += 3; break;
            case 2: polygon(i, 4); i += 4; break;
            case 3: polygon(i, 3); polygon(i + 3, 4); i += 7; break;
            case 4: polygon(i, 3); polygon(i + 3, 3); polygon(i + 6, 4); i += 10; break;
            case 5:
                polygon(i, 3);
                // From the current graphics position, as the kit left it.
                if (i + 3 < Iso_Point_Count) gui::IGrLineTo(Iso_Points[static_cast<std::size_t>(i + 3)][0], Iso_Points[static_cast<std::size_t>(i + 3)][1]);
                i += 4;
                break;
            case 6:
                polygon(i, 3);
                polygon(i + 3, 3);
                if (i + 6 < Iso_Point_Count) gui::IGrLineTo(Iso_Points[static_cast<std::size_t>(i + 6)][0], Iso_Points[static_cast<std::size_t>(i + 6)][1]);
                i += 7;
                break;
            default: i += 1; break;
        }
    }
    gui::IGrColourN(120);
    finish_bitmap_drawing();
}

void Track_Mouse(double gx, double gy) {
    if (Plot_Mode == 1 || Plot_Mode == 2) {
        double ph = 0, pv = 0;
        // The plot units belong to the off-screen picture, so it has to be the target while the
        // mouse position is converted. The window is selected again straight afterwards.
        gui::IGrSelect(gui::SelectBitmap, Window_Bitmap);
        gui::IPgUnitsFromGrUnits(gx, gy, ph, pv);
        Select_Drawing_Window();
        const int da = depth_axis();
        const int L = Layer_Index[static_cast<std::size_t>(da)];
        auto status = [&](float x, float y, float z, float rho) {
            gui::WindowStatusBarString(1, ft::pad(rt::format("('X:',F7.3,3X,'Y:',F7.3,3X,'Z:',F7.3,3X,'Density:',F9.3)", x, y, z, rho), 80));
        };
        if (!Plane_Mode) {
            float h = static_cast<float>(ph), v = static_cast<float>(pv);
            // On an oblique section the position is Cartesian in two directions. The third
            // coordinate is obtained from the layer's depth d, and the full position is then
            // converted back to cell fractions for the readout.
            if (Oblique_View[static_cast<std::size_t>(View_Direction - 1)]) {
                const float d = Section_Min[2] + static_cast<float>(L - 1) * Section_Step[2];
                if (View_Direction == 1) {
                    const float Z0 = Fract_To_Cart(0, 0, d)[2];
                    const auto f = Cart_To_Fract(h, v, Z0);
                    h = f[0];
                    v = f[1];
                } else if (View_Direction == 2) {
                    const float X0 = Fract_To_Cart(d, 0, 0)[0];
                    const auto f = Cart_To_Fract(X0, static_cast<float>(ph), static_cast<float>(pv));
                    h = f[1];
                    v = f[2];
                } else {
                    const float Y0 = Fract_To_Cart(0, d, 0)[1];
                    const auto f = Cart_To_Fract(static_cast<float>(pv), Y0, static_cast<float>(ph));
                    h = f[2];
                    v = f[0];
                }
            }
            // The limits are compared in cell fractions, but the density is looked up with the
            // untransformed plot position, in the units in which the section was drawn.
            if (Section_Min[0] <= h && h <= Section_Max[0] && Section_Min[1] <= v && v <= Section_Max[1]) {
                const float rho = Section_Value_At(static_cast<float>(ph), static_cast<float>(pv));
                // Depth of the layer as a cell fraction: with a lower limit of 0 and a step of
                // 0.025, layer 11 is at 0.25. The calls below put it in the place of Z, X or Y
                // according to the direction.
                const float t = Density_Map.Map_Limits[static_cast<std::size_t>(2 * da)] +
                                static_cast<float>(L - 1) * Density_Map.Map_Steps[static_cast<std::size_t>(da)];
                if (View_Direction == 1) status(h, v, t, rho);
                else if (View_Direction == 2) status(t, h, v, rho);
                else status(v, t, h, rho);
            } else {
                Show_View_Status();
            }
        } else {
            if (ph >= Plane_U_Range[0] && ph <= Plane_U_Range[1] && pv >= Plane_V_Range[0] && pv <= Plane_V_Range[1]) {
                const float rho = Section_Value_At(static_cast<float>(ph), static_cast<float>(pv));
                // The plane position, completed with the plane's offset, goes back through
                // Cartesian to cell fractions, so the status line shows X, Y and Z in the same
                // terms as for layers.
                const auto c = Plane_To_Cart({static_cast<float>(ph), static_cast<float>(pv), Plane_Offset});
                const auto f = Cart_To_Fract(c[0], c[1], c[2]);
                status(f[0], f[1], f[2], rho);
            } else {
                Show_View_Status();
            }
        }
        return;
    }
    // A message with just the position filled in lets picture_position do the conversion, so moves
    // and button presses are measured in the same units.
    gui::Win_Message msg;
    msg.gx = gx;
    msg.gy = gy;
    const auto pos = picture_position(msg);
    const float dx = pos[0] - Mouse_Position[0], dy = pos[1] - Mouse_Position[1];
    // Updated on each move, even with no button down, so the next difference covers one move and
    // not the path since the press.
    Mouse_Position = pos;
    if (Plot_Mode == 3) {
        if (Mouse_Button != 1) return;
        // Each move turns the surface by a fixed step, however far the mouse travelled: one degree
        // round and 0.75 degrees in elevation. The elevation stays between 0 and 45 degrees.
        View_Rotation = std::fmod(View_Rotation + (dx > 0 ? 1.0f : -1.0f), 360.0f);
        View_Elevation = dy > 0 ? std::min(View_Elevation + 0.75f, 45.0f) : std::max(View_Elevation - 0.75f, 0.0f);
        Draw_Section();
        return;
    }
    if (Plot_Mode != 4) return;
    // A drag across the full frame corresponds to 45 degrees, so half the width turns the surface
    // by 22.5. Dividing by the frame makes this independent of its units.
    const float ay = dx * 45.0f / (Plot_Box[2] - Plot_Box[0]);
    const float ax = dy * 45.0f / (Plot_Box[5] - Plot_Box[3]);
    // Atoms, surface points and Iso_Rotation have to turn together, or links and surface would
    // drift apart and the recorded orientation would no longer fit the picture. The fourth value
    // of a point is its group code and must not be touched.
    auto turn_all = [&](auto rotate, float angle) {
        if (Iso_Atoms_Loaded)
            for (auto& p : Iso_Atom_Cart) p = rotate(p, angle);
        for (int i = 0; i < Iso_Point_Count; ++i) {
            auto& q = Iso_Points[static_cast<std::size_t>(i)];
            const auto r = rotate(std::array<float, 3>{q[0], q[1], q[2]}, angle);
            q[0] = r[0];
            q[1] = r[1];
            q[2] = r[2];
        }
        for (auto& e : Iso_Rotation) e = rotate(e, angle);
    };
    if (Mouse_Button == 1) {
        if (dx != 0) turn_all(Rotate_Frame_Y, ay);
        if (dy != 0) turn_all(Rotate_Frame_X, -ax);
        Draw_Isosurface();
    } else if (Mouse_Button == 3) {
        if (dx != 0) turn_all(Rotate_Frame_Z, -ay);
        if (dy != 0) {
            const float f = dy > 0 ? 1.05f : 0.95f;
            for (int i = 0; i < Iso_Point_Count; ++i)
                for (int a = 0; a < 3; ++a) Iso_Points[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] *= f;
            if (Iso_Atoms_Loaded)
                for (auto& p : Iso_Atom_Cart)
                    for (float& c : p) c *= f;
        }
        Draw_Isosurface();
    }
}

}  // namespace gdensmap
