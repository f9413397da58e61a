// The OpenGL model window of a pattern series: opening, the message loop, the commands of
// its menu, the light, view and scale dialogs and their pictures, and leaving.
#include "zentrel/model3d/model3d_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gui/drawing/gl/gl_hardcopy.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/kit.h"
#include "gui/windows/kit_child_status.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/model3d/model3d.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/series_grid.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_model3d_resources.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Opens a child window on the pattern series and stays in its own message loop until the user
// leaves. Open_Model3D_Of_Series fills Series_Grid, then Model3D_Main smooths it, builds the model
// and turns menu, mouse, wheel and timer messages into changes of Model3D_State, followed by a
// redraw. Changes to the geometry or the colours pass through rebuild, while a new eye, light or
// render method needs just draw. The control dialogs run a nested loop and hand the drawing target
// back to the model window. Leaving stops the timer, releases OpenGL, closes the window and puts
// the root window back into the plot mode it had.
constexpr float deg = std::numbers::pi_v<float> / 180.0f;
constexpr const char* Web_Address = "https://www.korvane-suite.org/progs/zentrel";
// The position in this array is the render method number given to W3dDraw, so entry 4, Gouraud,
// matches the starting value of Model3D_State.render_method.
constexpr int Render_Items[6] = {ids::cmd_wireframe, ids::cmd_wireframe_hidden_lines, ids::cmd_solid_unlit, ids::cmd_lit_flat_shading, ids::cmd_lit_gouraud_shading, ids::cmd_lit_phong_shading};

bool Dragging = false;
// The mouse position up to which the rotation has been applied, in the units of the model window.
// It moves on with each step of a drag.
double Last_X = 0.0, Last_Y = 0.0;
// The name as chosen in the file dialog, before W3d_File_Name changes its extension. It is offered
// again at the next save.
std::string Last_W3d_File;
std::string Hardcopy_File;

void load_model3d_resources() {
    const gui::Kit_Model& m = gui::model();
    // One dialog and the menu stand for the whole resource set, so opening the window a second
    // time does not load it again.
    if (m.dialog_templates.count(Light_Dialog) && m.menus.count(Model3D_Menu)) return;
    gui::load_resources(gui::resources::zentrel_model3d());
}

// Drawing goes to the model window, in the units of the program's windows.
void select_model_window() {
    // Dialogs and their picture fields move the selection and set units of their own, so window,
    // area and units are all put back here before anything is drawn.
    gui::WindowSelect(Model3D_Window);
    gui::IGrSelect(gui::SelectWindow, Model3D_Window);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
}

void draw() {
    select_model_window();
    Draw_Model3D();
}

void rebuild() {
    // Scale factors and the material colour go into the object while it is built, so a change to
    // either shows only after a rebuild. Build_Model3D replaces the current object, and the title
    // and pattern count are read afresh.
    Build_Model3D(Series_Grid, X_Axis_Title, nperfiles);
    draw();
}

void info_box(const std::string& text) { gui::WMessageBox(gui::OKOnly, gui::InformationIcon, 1, text, "Information"); }

// Packs red into the high byte, green into the middle and blue into the low one: 160, 50, 192
// gives 0xA032C0. Each part must lie in 0 to 255 or it would spill into its neighbour.
int rgb_of(const int c[3]) { return c[0] << 16 | c[1] << 8 | c[2]; }

void choose_colour(int colour[3], const char* title) {
    int rgb = rgb_of(colour);
    gui::WSelectColour(rgb, title);
    // The chosen value sits in the local rgb until the dialog is confirmed, so any other exit
    // leaves the colour and the model as they were.
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    // The reverse of rgb_of: 0xA032C0 gives back 160, 50 and 192. The shifts bind tighter than the
    // mask.
    colour[0] = rgb >> 16 & 0xFF, colour[1] = rgb >> 8 & 0xFF, colour[2] = rgb & 0xFF;
    rebuild();
}

void render_method(int method) {
    Model3D_State.render_method = method;
    // The menu states below belong to the selected window, so the model window is selected first.
    gui::WindowSelect(Model3D_Window);
    // Setting all six entries on each call keeps exactly one of them checked, whichever was
    // checked before.
    for (int k = 0; k < 6; ++k) gui::WMenuSetState(Render_Items[k], gui::ItemChecked, k == method ? 1 : 0);
    draw();
}

void animate(float step) {
    // The step carries speed and direction together, so choosing a speed replaces the sign as well
    // as the size.
    Model3D_Animation_Step = step;
    // The message loop turns the model on TimeExpired messages, so that kind has to be switched on
    // for the timer to have an effect.
    Switch_Messages(gui::TimeExpired, true);
    gui::WMessageTimer(30, Model3D_Timer, true);
}

// The picture of a control dialog: the model seen from above (left) and from the side
// (right), and the light or the eye placed on each by its angles.
void control_picture(int field, int red, int green, int blue, const int marker[3], float rotation, float elevation) {
    // From here on drawing goes into the dialog field with its own units. The callers end with
    // select_model_window to undo that.
    gui::IGrSelect(gui::SelectField, field);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    // Two squares side by side, 150 wide and 100 high: the view from above is centred on (75, 50),
    // the side view on (225, 50).
    gui::IGrUnits(0.0, 0.0, 300.0, 100.0);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrColourRGB(red, green, blue);
    gui::IGrRectangle(0.0, 0.0, 300.0, 100.0);
    gui::IGrFillPattern(gui::FillOutline);
    gui::IGrColourRGB(0, 0, 0);
    gui::IGrRectangle(0.0, 0.0, 150.0, 100.0);
    gui::IGrRectangle(150.0, 0.0, 300.0, 100.0);
    gui::IGrLine(75.0, 5.0, 75.0, 95.0);
    gui::IGrLine(20.0, 50.0, 130.0, 50.0);
    gui::WGrTextFont(gui::FontFixed, 0, 0.04, 0.16);
    gui::IGrCharJustify(gui::JustifyLeft);
    gui::IGrCharOut(135.0, 60.0, "+X");
    gui::IGrCharOut(100.0, 10.0, "+Z");
    gui::IGrCircle(75.0, 50.0, 40.0);
    gui::IGrCharOut(205.0, 90.0, "+Y");
    gui::IGrCharOut(205.0, 10.0, "-Y");
    // Half a circle is enough for the side view: elevations run from -90 to 90 degrees, where the
    // cosine is not negative, so the marker stays on the right-hand side.
    gui::IGrArc(225.0, 50.0, 40.0, 270.0, 180.0);
    const int* m = Model3D_Material_Colour;
    // The model is a block of 12 by 8 around each centre: 69 to 81 around 75, 219 to 231 around
    // 225, and 46 to 54 in height.
    for (const double x0 : {69.0, 219.0}) {
        gui::IGrFillPattern(gui::FillSolid);
        gui::IGrColourRGB(m[0], m[1], m[2]);
        gui::IGrRectangle(x0, 46.0, x0 + 12.0, 54.0);
        gui::IGrFillPattern(gui::FillOutline);
        gui::IGrColourRGB(0, 0, 255);
        gui::IGrRectangle(x0, 46.0, x0 + 12.0, 54.0);
    }
    // Rotation 0 points along +Z, which is down in the view from above, hence the minus before the
    // cosine. The starting view, rotation -45 and elevation 22.5, puts the markers at about (46.7,
    // 21.7) and (262.0, 65.3), both on the circles of radius 40.
    const double places[2][2] = {{75.0 + 40.0 * std::sin(rotation * deg), 50.0 - 40.0 * std::cos(rotation * deg)},
                                 {225.0 + 40.0 * std::cos(elevation * deg), 50.0 + 40.0 * std::sin(elevation * deg)}};
    for (const auto& p : places) {
        gui::IGrFillPattern(gui::FillSolid);
        gui::IGrColourRGB(marker[0], marker[1], marker[2]);
        gui::IGrCircle(p[0], p[1], 5.0);
        gui::IGrFillPattern(gui::FillOutline);
        gui::IGrColourRGB(0, 0, 255);
        gui::IGrCircle(p[0], p[1], 5.0);
    }
    // The fill pattern outlasts the call, so it is left at outline for whatever is drawn next.
    gui::IGrFillPattern(gui::FillOutline);
}

int trackbar(int field) {
    int v = 0;
    gui::WDialogGetTrackbar(field, v);
    return v;
}

// The loop of the light (130) or view (123) dialog: shown beside the window until its
// close button or cancel; every trackbar change moves the light or the eye.
void control_dialog(int dialog) {
    gui::WDialogLoad(dialog);
    Model3D_State_Type& s = Model3D_State;
    if (dialog == Light_Dialog) {
        // The trackbars take whole numbers, so an elevation of 22.5 shows as 22. The state keeps
        // its fraction until that trackbar is moved.
        gui::WDialogPutTrackbar(1258, static_cast<int>(s.light_elevation));
        gui::WDialogPutTrackbar(1259, static_cast<int>(s.light_rotation));
    } else {
        gui::WDialogPutTrackbar(1265, static_cast<int>(s.view_rotation));
        gui::WDialogPutTrackbar(1263, static_cast<int>(s.view_elevation));
        gui::WDialogPutTrackbar(1262, static_cast<int>(s.view_distance));
    }
    gui::WDialogPlace(gui::DialogAt, 820, 40);
    gui::WDialogShow(gui::Modeless);
    if (dialog == Light_Dialog) Draw_Light_Control();
    else Draw_View_Control();
    // Trackbar moves arrive as FieldChanged messages, which the loop below depends on. The object
    // is a local, so it lives until the function returns.
    const Messages_Until_Closed field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::PushButton && m.win == dialog && (m.value1 == 1257 || m.value1 == 2)) break;
        // The end of input has to leave this loop too, whichever window the request names;
        // otherwise the wait would go on for ever.
        if (type == gui::CloseRequest && (m.win == dialog || gui::WMessageInputEnded())) break;
        // The loop of Model3D_Main stands still while this one runs, so the model window has to be
        // repainted from here. Timer ticks are passed over, which pauses a running animation until
        // the dialog closes.
        if ((type == gui::Expose || type == gui::Resize) && m.win == Model3D_Window) draw();
        if (type != gui::FieldChanged || m.win != dialog) continue;
        // The trackbar that changed sets its angle or distance (the others keep their fractions).
        gui::WDialogSelect(dialog);
        // The message carries the id of the changed field, and it is the one field read back. Ids
        // that are not trackbars of this dialog fall to the continue below without a redraw.
        const float v = static_cast<float>(trackbar(m.value1));
        if (dialog == Light_Dialog) {
            if (m.value1 == 1258) s.light_elevation = v;
            else if (m.value1 == 1259) s.light_rotation = v;
            else continue;
            // The position is derived from the angles, and the dialog shows its coordinates, so it
            // has to be worked out before the dialog is redrawn.
            Update_Light_Position();
            Draw_Light_Control();
        } else {
            // The same limit as in Model3D_Drag: a trackbar at 90 gives 89.9, which keeps the eye
            // off the vertical through the model.
            if (m.value1 == 1263) s.view_elevation = std::clamp(v, -89.9f, 89.9f);
            else if (m.value1 == 1265) s.view_rotation = v;
            else if (m.value1 == 1262) s.view_distance = v;
            else continue;
            Update_Eye_Position();
            Draw_View_Control();
        }
        draw();
    }
    // The redraws have moved the selection to the model window, so the dialog is selected again
    // before it is unloaded.
    gui::WDialogSelect(dialog);
    gui::WDialogUnload();
}

void scale_dialog() {
    Model3D_State_Type& s = Model3D_State;
    gui::WDialogLoad(Scale_Dialog);
    gui::WDialogPutReal(1308, s.sx);
    gui::WDialogPutReal(1309, s.sy);
    gui::WDialogPutReal(1310, s.sz);
    const bool ok = Run_Modal_Dialog(Scale_Dialog) == 1;
    gui::WDialogSelect(Scale_Dialog);
    // The fields are read before the unload, while they still exist, and into locals, so a
    // cancelled or refused entry does not touch the state.
    double x = s.sx, y = s.sy, z = s.sz;
    gui::WDialogGetReal(1308, x);
    gui::WDialogGetReal(1309, y);
    gui::WDialogGetReal(1310, z);
    gui::WDialogUnload();
    if (!ok) return;
    // The three factors are taken together or not at all: 1, 6, 1 is refused because of the 6, and
    // the model keeps its old size.
    if (!Model3D_Scale_Valid(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z))) {
        Show_Zentrel_Error("Invalid value. Try again.");
        return;
    }
    s.sx = static_cast<float>(x), s.sy = static_cast<float>(y), s.sz = static_cast<float>(z);
    // The extent of the landscape comes from these factors, for instance a width of 3 times sx, so
    // the vertices have to be computed anew.
    rebuild();
}

void save_w3d() {
    info_box(
        "This option saves the image to the disk as a file with extension .w3d. The file can be visualized with the "
        "utility: Solidor. "
        "From Solidor you can change the orientation and save the image "
        "in various formats");
    std::string name = Last_W3d_File;
    gui::WSelectFile("Winteracter 3D model files|*.w3d|", gui::SaveDialog, name, "Save 3D model file");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    Last_W3d_File = name.substr(0, 250);
    std::string written;
    // The name written can differ from the one chosen, since "run.1.dat" becomes "run.1.w3d". The
    // message therefore shows the written name.
    if (!Save_Model3D_W3d(Last_W3d_File, &written)) Show_Zentrel_Error("The model cannot be written to " + written);
}

void hard_copy() {
    std::string file = "filename.ps";
    if (Op_System == "LINU" || Op_System == "MACO") {
        gui::IGrHardcopySelect(1, gui::HardcopyPostScript);
        gui::WHardcopyOptions(file, 0);
        // Cancelled: the dialog keeps its starting name, and going on would write
        // filename.ps that the user declined.
        if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonCancel) return;
        if (ftext::is_blank(file)) {
            Show_Zentrel_Error("Incorrect Filename ");
            return;
        }
    } else if (Op_System == "WIND") {
        gui::IGrHardcopySelect(1, gui::HardcopyPrinter);
        gui::WHardcopyOptions(file, 2);
        // Cancelled: nothing goes to the printer.
        if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonCancel) return;
    } else {
        Show_Zentrel_Error("Error detecting the Operating System");
        return;
    }
    Hardcopy_File = ftext::trimmed(file).substr(0, 250);
    select_model_window();
    // What is drawn between this call and the one with "S" goes to the output: the model, its
    // OpenGL frame and, on top of it, the version stamp.
    gui::IGrHardcopy(Hardcopy_File);
    Draw_Model3D();
    gui::WglHardcopyFrame();
    Draw_Version_Stamp();
    gui::IGrHardcopy("S");
    select_model_window();
}

void about_box() {
    gui::WDialogLoad(About_Dialog);
    gui::WDialogPutString(1230, ftext::trimmed(Prog_Name));
    gui::WDialogPutString(1231, ftext::trimmed(Prog_Version) + " " + ftext::trimmed(Prog_Date));
    Run_Modal_Dialog(About_Dialog);
    gui::WDialogSelect(About_Dialog);
    gui::WDialogUnload();
    select_model_window();
}

void info_dialog() {
    gui::WDialogLoad(Info_Dialog);
    // Fill_Model3D_Info writes into whichever dialog is loaded, so it has to come after the load
    // and before the dialog is run.
    Fill_Model3D_Info();
    Run_Modal_Dialog(Info_Dialog);
    gui::WDialogSelect(Info_Dialog);
    gui::WDialogUnload();
}

// The web navigator of the preferences on the program's site, as the root window's Help
// menu starts it.
void web_site() {
    const std::string line = ftext::trimmed(Environment_Preferences.web_navigator) + " " + Web_Address;
    if (gui::command_words(line).empty()) return;
    gui::IOsCommand(line);
}

// One command of the window's menu; false when the window is to be left.
bool command(int id) {
    switch (id) {
        case ids::cmd_save_as: info_box("This option is not working presently, please use the W3D option. "); break;
        case ids::cmd_save_as_w3d_file: save_w3d(); break;
        case ids::cmd_print_low_quality: hard_copy(); break;
        // False ends the loop in Model3D_Main, which then goes through leave_window. Closing the
        // window takes the same way out.
        case ids::cmd_exit_3d_opengl_model: return false;
        case ids::cmd_wireframe:
        case ids::cmd_wireframe_hidden_lines:
        case ids::cmd_solid_unlit:
        case ids::cmd_lit_flat_shading:
        case ids::cmd_lit_gouraud_shading:
        // The method is the distance from the first id, so the six ids must be consecutive and in
        // the order of Render_Items.
        case ids::cmd_lit_phong_shading: render_method(id - ids::cmd_wireframe); break;
        case ids::cmd_light_position: control_dialog(Light_Dialog); break;
        case ids::cmd_view_position: control_dialog(View_Dialog); break;
        case ids::cmd_scale_factor: scale_dialog(); break;
        case ids::cmd_lowpass_filter:
            // The grid itself is smoothed, so choosing this again smooths further, on top of the
            // pass made at opening. The unsmoothed values come back when the grid is next built
            // from the patterns.
            Smooth_Series_Grid(Series_Grid);
            rebuild();
            break;
        case ids::cmd_color_of_model_material: choose_colour(Model3D_Material_Colour, "Color of model material"); break;
        case ids::cmd_color_of_edge_lines: choose_colour(Model3D_Edge_Colour, "Color of edge lines"); break;
        case ids::cmd_high: animate(5.0f); break;
        case ids::cmd_medium: animate(2.0f); break;
        case ids::cmd_low: animate(1.0f); break;
        // Just the sign changes, and the timer is not started. A running animation turns the other
        // way at its next tick, because the tick reads the step anew; choosing the same direction
        // twice makes no difference.
        case ids::cmd_clockwise: Model3D_Animation_Step = std::abs(Model3D_Animation_Step); break;
        case ids::cmd_anti_clockwise: Model3D_Animation_Step = -std::abs(Model3D_Animation_Step); break;
        case ids::cmd_stop: gui::WMessageTimer(0, Model3D_Timer); break;
        case ids::cmd_zentrel_2006_web_site: web_site(); break;
        case ids::cmd_info_model: info_dialog(); break;
        case ids::cmd_about: about_box(); break;
        default: break;
    }
    return true;
}

void open_window() {
    gui::ChildWindowOptions o;
    o.width = 800;
    o.height = 600;
    o.flags = 39;
    o.menu = Model3D_Menu;
    o.status_parts = 5;
    o.title = ftext::trimmed(Prog_Name) + " " + ftext::trimmed(Prog_Version);
    gui::WindowOpenChild(Model3D_Window, o);
    gui::WindowSelect(Model3D_Window);
    // These two methods cannot be chosen from the menu, yet they keep their places in Render_Items
    // so that the numbers of the others stay right.
    gui::WMenuSetState(ids::cmd_wireframe_hidden_lines, gui::ItemEnabled, 0);
    gui::WMenuSetState(ids::cmd_lit_phong_shading, gui::ItemEnabled, 0);
    // Parts of 4500, 1500, 1500 and 1500 ten-thousandths of the bar and the rest.
    const int bar = gui::WInfoWindow(Model3D_Window, gui::WindowWidth);
    gui::ChildStatusBarWidths(Model3D_Window, {bar * 4500 / 10000, bar * 1500 / 10000, bar * 1500 / 10000, bar * 1500 / 10000, -1});
    gui::WindowStatusBarString(5, "Model 3D");
    gui::IGrPaletteRGB(gui::ColourBits24);
    select_model_window();
    // The same light grey as the OpenGL clear colour, so the window does not change its background
    // when the first model frame appears.
    gui::IGrColourRGB(192, 192, 192);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    gui::IGrFillPattern(gui::FillOutline);
    // This comes after the 2-D drawing above, because it makes the window the OpenGL target for
    // the frames that follow.
    Select_Model3D_Window(Model3D_Window);
}

// What the root window took of these kinds when the model window opened.
bool Found_Button_Ups = true, Found_Field_Changes = true;

void leave_window() {
    // The timer stops first, so that it does not go on ticking for a closed window, and the OpenGL
    // target is released while its window still exists.
    gui::WMessageTimer(0, Model3D_Timer);
    gui::WglSelect(gui::GlRelease, 0);
    gui::WindowCloseChild(Model3D_Window);
    Model3D_Window = 0;
    Dragging = false;
    // The root window takes the kinds of message the window found when it opened.
    Switch_Messages(gui::MouseButUp, Found_Button_Ups);
    Switch_Messages(gui::FieldChanged, Found_Field_Changes);
    gui::WindowSelect(gui::root_window);
    Select_Plot_Window();
    // The model is expected to be opened from one of the six series modes named here. With any
    // other mode there is no state to return to, and the program stops.
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode == "multi") Set_PlotMode_Multi();
    else if (mode == "multi_log") Set_PlotMode_Multi("log");
    else if (mode == "graph2dcontour") Set_PlotMode_Graph2DContour();
    else if (mode == "graph2dcontour_log") Set_PlotMode_Graph2DContourLog();
    else if (mode == "graph3d") Set_PlotMode_Graph3D();
    else if (mode == "graph3dsurf") Set_PlotMode_Graph3DSurf();
    else rt::stop_program(1, "Fault: /zentl_3dmodel/Model3D_Main/019");
    Update_Recent_Files_Menu_Entries();
    // The mode setters put menus, toolbars and status in order but draw nothing, so the plot has
    // to be redrawn here.
    Plot_Redraw();
}

}  // namespace

void Draw_Version_Stamp() {
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    gui::IGrColourName("Blue");
    gui::IGrCharJustify(gui::JustifyRight);
    gui::WGrTextFont(gui::FontFixed, 0, 0.006, 0.015);
    const float W = WindowUnits[2] - WindowUnits[0], H = WindowUnits[3] - WindowUnits[1];
    // Right-justified text ends at this point, one hundredth of the width from the right edge and
    // two hundredths of the height above the bottom.
    gui::IGrCharOut(WindowUnits[2] - 0.01f * W, WindowUnits[1] + 0.02f * H,
                    ftext::trimmed(Prog_Name) + " " + ftext::trimmed(Prog_Version));
    // Justification is a lasting setting, so it goes back to left for the text drawn later.
    gui::IGrCharJustify(gui::JustifyLeft);
}

void Draw_Light_Control() {
    const Model3D_State_Type& s = Model3D_State;
    gui::WDialogSelect(Light_Dialog);
    // These are the derived coordinates, so Update_Light_Position must have run since the last
    // change of angle or distance.
    gui::WDialogPutReal(1271, s.light[0]);
    gui::WDialogPutReal(1272, s.light[1]);
    gui::WDialogPutReal(1293, s.light[2]);
    const int grey[3] = {220, 220, 220};
    control_picture(1045, 100, 162, 80, grey, s.light_rotation, s.light_elevation);
    select_model_window();
}

void Draw_View_Control() {
    const Model3D_State_Type& s = Model3D_State;
    gui::WDialogSelect(View_Dialog);
    gui::WDialogPutReal(1268, s.eye[0]);
    gui::WDialogPutReal(1269, s.eye[1]);
    gui::WDialogPutReal(1270, s.eye[2]);
    const int red[3] = {255, 50, 50};
    control_picture(1311, 194, 162, 156, red, s.view_rotation, s.view_elevation);
    select_model_window();
    // The status bar written to is that of the selected window, so these lines follow
    // select_model_window.
    gui::WindowStatusBarString(3, " Rotation : " + rt::format("(F12.2)", s.view_rotation));
    gui::WindowStatusBarString(4, " Elevation : " + rt::format("(F12.2)", s.view_elevation));
}

void Model3D_Main() {
    // Both settings are noted before anything here switches message kinds, so that leave_window
    // can give the root window back what it had.
    Found_Button_Ups = Messages_On(gui::MouseButUp);
    Found_Field_Changes = Messages_On(gui::FieldChanged);
    load_model3d_resources();
    open_window();
    gui::WindowSelect(Model3D_Window);
    for (const int item : Render_Items) gui::WMenuSetState(item, gui::ItemChecked, item == ids::cmd_lit_gouraud_shading ? 1 : 0);
    // The scale and the eye must be set before rebuild, which uses the one for the vertices and
    // the other for the first frame. The reset also selects method 4, in step with the check mark
    // set above.
    Reset_Model3D_State();
    Smooth_Series_Grid(Series_Grid);
    rebuild();

    // A drag across the full width or height stands for 180 degrees. A quarter of the width to the
    // right changes the rotation by -45, from the starting -45 to -90.
    const double x_range = WindowUnits[2] - WindowUnits[0], y_range = WindowUnits[3] - WindowUnits[1];
    for (bool open = true; open;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Ticks are recognised by the timer's id and handled ahead of the window test, so they do
        // not depend on the window the message names.
        if (type == gui::TimeExpired) {
            if (m.value1 == Model3D_Timer) {
                Model3D_Timer_Tick();
                draw();
            }
            continue;
        }
        // Only the window's own messages and the timer count; the kit's close request of
        // no more input (a script at its end) is no window's, and leaves so as not to wait
        // for ever.
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        if (m.win != Model3D_Window) continue;
        switch (type) {
            case gui::MenuSelect: open = command(m.value1); break;
            case gui::MouseButDown:
                if (m.value1 == 1) {
                    Last_X = m.gx, Last_Y = m.gy;
                    Dragging = true;
                    // The release of the button ends the drag, so this kind of message must be on
                    // from the press; the release switches it off again.
                    Switch_Messages(gui::MouseButUp, true);
                } else if (m.value1 == gui::WheelUp || m.value1 == gui::WheelDown) {
                    // The button code is handed on unchanged, so the two wheel codes must be the 4
                    // and 5 that Model3D_Wheel tests for.
                    Model3D_Wheel(m.value1);
                    draw();
                }
                break;
            case gui::MouseButUp:
                Dragging = false;
                Switch_Messages(gui::MouseButUp, false);
                break;
            case gui::MouseMove:
                if (!Dragging) break;
                Model3D_Drag(static_cast<float>(Last_X), static_cast<float>(Last_Y), static_cast<float>(m.gx),
                             static_cast<float>(m.gy), static_cast<float>(x_range), static_cast<float>(y_range));
                // Each move adds its own small turn to the rotation. If the start stayed put,
                // moves to 0.1 and then 0.2 would add 0.3 in all instead of 0.2.
                Last_X = m.gx, Last_Y = m.gy;
                draw();
                break;
            case gui::Expose:
            case gui::Resize: draw(); break;
            case gui::CloseRequest: open = false; break;
            default: break;
        }
    }
    leave_window();
}

void Open_Model3D_Of_Series() {
    int ierr = 0;
    std::string message;
    // The grid covers the x range now in view and the patterns from Series_First to Series_Last.
    // If it cannot be built, the message is shown and no window opens, so the plot stays as it is.
    Build_Pattern_Grid(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], Series_First, Series_Last, ierr, message);
    if (ierr != 0) {
        Show_Zentrel_Error("ERROR: " + ftext::trimmed(message));
        return;
    }
    Model3D_Main();
}

}  // namespace zentrel
