// Kaleidon's main program: the command line, the main window with its menu, two toolbars
// and dialog 101 as client area, the message loop with one redraw after every message,
// the commands, the mouse (rotate, zoom, pan), the picture export and the magnetic list.
#include "kaleidon/kaleidon_window.h"

#include <algorithm>
#include <filesystem>

#include "gui/drawing/draw_core.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_common.h"
#include "gui/dialogs/kit_file_dialog.h"
#include "gui/drawing/kit_draw.h"
#include "gui/messages/kit_messages.h"
#include "gui/os/kit_os.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/dialogs/kit_spinner.h"
#include "gui/windows/kit_windows.h"
#include "kaleidon/scene.h"
#include "kaleidon_resources.h"
#include "runtime/channels.h"

#include "kaleidon_ids.h"
#include "text/fixed_text.h"

namespace ids = kaleidon_ids;

namespace kaleidon {

namespace {

// Works on its own copy and changes only the letters a to z, so the result has the same length as
// the argument and other characters, accented ones included, pass through as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Splits 0xRRGGBB into three bytes and divides each by 256, not 255: 0x80 gives exactly 0.5 and
// 0xFF gives about 0.996, so full white stays just below 1. Alpha is fixed at 1.
Colour colour_of(int rgb) {
    return {float((rgb >> 16) & 255) / 256.0f, float((rgb >> 8) & 255) / 256.0f, float(rgb & 255) / 256.0f, 1.0f};
}

// The dialog starts from the last colour chosen. Only an OK stores the new value and changes c;
// after a cancel both keep what they had, so callers may pass a colour in use and test the result.
bool choose_colour(Colour& c) {
    int rgb = Last_Colour;
    gui::WSelectColour(rgb);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    Last_Colour = rgb;
    c = colour_of(rgb);
    return true;
}

// The file dialogs: an open takes an existing file in an existing folder; a save asks
// before it replaces a file, refuses a folder that does not exist and opens on the filter
// of the last choice. Each moves the working directory to the folder chosen.
constexpr int Open_Flags = gui::LoadDialog | gui::MustExist | gui::PathMustExist | gui::DirChange;
constexpr int Save_Flags = gui::SaveDialog | gui::PromptOn | gui::PathMustExist | gui::DirChange | gui::RememberFilter;
constexpr const char* Open_Filter = "Kaleidon Input File (*.kvs or *.cfl))|*.kvs;*.cfl|";
constexpr const char* Save_Filter = "Kaleidon Input File|*.kvs;*.cfl|";

// The dialog works on a copy, so name changes only when the user confirms. Callers rely on this: a
// cancel must not touch the current file's name.
bool choose_file(int flags, const char* filter, const char* title, std::string& name) {
    std::string chosen = name;
    gui::WSelectFile(filter, flags, chosen, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    name = chosen;
    return true;
}

// The writer's error (a file not written) in a box: a failed save is not passed over.
void report_scene_error() {
    // The flag stays set until someone clears it, so it is reset together with its text once the
    // box has been shown; otherwise the next successful save would report the old error again.
    if (!Scene_Module_Error) return;
    gui::WMessageBox(gui::OKOnly, gui::ExclamationIcon, 1, odx::ftext::adjustl(Scene_Module_Message), "Kaleidon");
    Scene_Module_Error = false;
    Scene_Module_Message.clear();
}

void report_write_error(const std::string& what, const std::string& name) {
    gui::WMessageBox(gui::OKOnly, gui::ExclamationIcon, 1, "The " + what + " " + name + " could not be written",
                     "Kaleidon");
}

// The orientation goes into the file with the scene. The writer reports failure only through the
// module's error flag, which is why the check follows at once.
void save_to(const std::string& name) {
    Write_Scene_File(name, View_Quaternion);
    report_scene_error();
}

// Save: over the current file; a scene without a file is saved under the name chosen, which
// becomes the current file.
void save_command() {
    const std::string current = odx::ftext::adjustl(Current_File);
    if (!current.empty()) {
        save_to(current);
        return;
    }
    std::string name = current;
    if (choose_file(Save_Flags, Save_Filter, "Save Kaleidon files", name)) {
        // The name becomes current before the write, so it remains the current file even if the
        // write then fails, and the next Save goes straight to it without a dialog.
        Current_File = name;
        save_to(name);
    }
}

// The dialog is modeless, so this returns while it is still open. The main dialog is selected
// again at the end; a caller that wants to set fields of the new dialog must select it itself.
void show_dialog(int id) {
    gui::WDialogSelect(id);
    gui::WDialogShow(gui::Modeless);
    gui::WDialogSelect(Main_Dialog);
}

// The picture's dialog proposes the current file's name; the name chosen is the picture's
// only, the scene's file stays the current one.
void export_picture() {
    std::string name = Current_File;
    if (choose_file(Save_Flags, "Bitmap file|*.bmp|", "Save as Bitmap", name)) {
        int bitmap = 0;
        gui::WBitmapCreate(bitmap, 600, 480);
        gui::WglSelect(gui::GlBitmap, bitmap);
        const int w = View_Width, h = View_Height;
        // The picture of the current view at the bitmap's size.
        View_Width = 600;
        View_Height = 480;
        Redraw_Scene();
        gui::IGrSelect(gui::SelectBitmap, bitmap);
        // The answer is dropped here on purpose of order: only the query made right after
        // IGrSaveImage decides whether the picture failed.
        gui::WInfoError(gui::ErrorLast);
        gui::IGrSaveImage(name);
        // The result is kept in a variable so that the bitmap can be destroyed before the message
        // box opens, on success and failure alike.
        const bool failed = gui::WInfoError(gui::ErrorLast) != gui::ErrNone;
        gui::WBitmapDestroy(bitmap);
        if (failed) report_write_error("picture", name);
        View_Width = w;
        View_Height = h;
    }
    gui::WDialogSelect(Main_Dialog);
    gui::WglSelect(gui::GlRelease, 0);
    // When the field has a picture, its real size replaces the values restored above; when it has
    // none, those restored values stand.
    Attach_Drawing_Field();
}

// Writes the list to temp.dat in the working directory, which the file dialogs may have moved,
// then shows that file in a child window. An earlier temp.dat is written over.
void magnetic_list() {
    if (!rt::open_write(2, "temp.dat").ok()) {
        report_write_error("magnetic list", "temp.dat");
        return;
    }
    Write_Magnetic_List(2);
    // The file must be closed before the editor window reads it, and a failed close counts as a
    // failed write, so no incomplete list is shown.
    if (!rt::close(2).ok()) {
        report_write_error("magnetic list", "temp.dat");
        return;
    }
    int child = 0;
    gui::ChildWindowOptions o;
    o.title = "Kaleidon Magnetic list";
    gui::WindowOpenChild(child, o);
    gui::WEditFile("temp.dat");
    // Makes the main window current again; without it, later window calls would go to the new
    // child.
    gui::WindowSelect(0);
}

void open_editor() {
    // One editor at a time, and none for a scene that has no file name.
    if (odx::ftext::adjustl(Current_File).empty() || Editor_Open) return;
    int child = 0;
    gui::ChildWindowOptions o;
    o.title = "Edition of file: " + odx::ftext::adjustl(Current_File);
    gui::WindowOpenChild(child, o);
    gui::WEditFile(odx::ftext::adjustl(Current_File), gui::EditFileOptions{gui::EditModify, {}, {}, {}, {}});
    gui::WindowSelect(0);
    Editor_Open = true;
    // The scene writer refuses names in this list, so a save cannot replace the file while it is
    // open for editing.
    Files_Being_Edited.push_back(odx::ftext::adjustl(Current_File));
}

void manual() {
    const std::string root = odx::ftext::trimmed(odx::ftext::adjustl(Suite_Directory));
    // Without a suite directory there is no path to build, and the command does nothing.
    if (root.empty()) return;
    const std::string sep(1, Dir_Separator);
    gui::WHelpFile(Platform_Tag == "WIND" ? root + sep + "Help" + sep + "kaleidon.chm"
                                          : root + sep + "Html" + sep + "kaleidon.html");
}

// The read fills the quaternion, and the matrix is derived from it. The two must agree, so the
// matrix is rebuilt after each read that may bring a new orientation.
void read_with_view(const std::string& name) {
    Read_Scene_File(name, &View_Quaternion);
    Fill_Dialogs_From_Scene();
    View_Matrix = Quaternion_To_Matrix(View_Quaternion);
}

// The pointer of a drag at (x, y): the view turns or pans by the way from the previous
// place; a zoom is one step per mouse move, whatever the way (none included).
void drag_to(int x, int y) {
    if (Mouse_Mode == 1) {
        const Vec3 p1 = Trackball_Point(x, y, View_Width, View_Height);
        // The step since the previous mouse event is multiplied on the left of the view so far.
        // Quaternion products do not commute, so swapping the factors would turn the scene about
        // different axes.
        View_Quaternion = Quaternion_Product(Trackball_Rotation(Trackball_Start, p1), View_Quaternion);
        View_Matrix = Quaternion_To_Matrix(View_Quaternion);
        Trackball_Start = p1;
    } else if (Mouse_Mode == 2) {
        // The steps multiply: two moves with y growing give 1.05 * 1.05 = 1.1025. A move with y
        // unchanged takes the 0.95 branch.
        Zoom_Factor *= y > Last_Y ? 1.05f : 0.95f;
    } else {
        Pan_View(Last_X, Last_Y, x, y);
    }
    // Updated in every mode, so each event measures only the way since the one before, even if the
    // mode changes during a drag.
    Last_X = x;
    Last_Y = y;
}

}  // namespace

std::string Command_Line_File(const std::string& argument) {
    std::string name = argument;
    const std::string u = upper(name);
    // Quotes are replaced by blanks, not erased, so this index stays valid for the closing quote.
    // For "a.kvs" in quotes, end is 6 and positions 0 and 6 become blank.
    const std::size_t end = name.find_last_not_of(' ');
    if (!u.empty() && u[0] == '"') name[0] = ' ';
    if (end != std::string::npos && end > 0 && name[end] == '"') name[end] = ' ';
    name = odx::ftext::adjustl(name);
    // The test looks in the upper-case copy and anywhere in the name, not just at its end: cell
    // becomes cell.kvs, while cell.CFL and a.kvs.old stay as they are.
    if (!name.empty() && u.find(".KVS") == std::string::npos && u.find(".CFL") == std::string::npos)
        name += ".kvs";
    return name;
}

void Show_File_Name() {
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutString(Status_Field, odx::ftext::trimmed(odx::ftext::adjustl(Current_File)));
}

// Must run before drawing, after a change of the field's size and after drawing elsewhere. The
// main dialog is selected first because the field is looked up in it. If the field has no picture
// yet, the previous view size is kept.
void Attach_Drawing_Field() {
    gui::WDialogSelect(Main_Dialog);
    gui::WglSelect(gui::GlField, Drawing_Field, gui::GlDoubleBuffer);
    gui::IGrSelect(gui::SelectField, Drawing_Field);
    if (const gui::Raster* r = gui::draw::field_picture(Main_Dialog, Drawing_Field)) {
        View_Width = r->width;
        View_Height = r->height;
    }
}

// Commands change state and leave the drawing to the message loop, which redraws after each one.
// On the way out the main dialog is selected again, since many cases select another.
bool Kaleidon_Command(int command) {
    switch (command) {
        case ids::cmd_file_open:
        case ids::cmd_open: {
            std::string name = Current_File;
            if (choose_file(Open_Flags, Open_Filter, "Open Kaleidon files", name)) {
                Current_File = name;
                read_with_view(name);
            }
            break;
        }
        case ids::cmd_reload:
            if (!odx::ftext::adjustl(Current_File).empty()) {
                // No view is passed, so the user's present orientation survives a reload, unlike
                // Open, which takes the one the read returns.
                Read_Scene_File(Current_File);
                Fill_Dialogs_From_Scene();
            }
            break;
        case ids::cmd_file_save:
        case ids::cmd_save: save_command(); break;
        case ids::cmd_file_save_as:
        case ids::cmd_save_as: {
            std::string name = Current_File;
            if (choose_file(Save_Flags, Save_Filter, "Save Kaleidon files", name)) {
                Current_File = name;
                save_to(name);
            }
            break;
        }
        case ids::cmd_edit: open_editor(); break;
        case ids::cmd_close:
            if (!odx::ftext::adjustl(Current_File).empty()) {
                gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 1, "Do you want to save the changes ?", "Save");
                // Any answer other than Yes goes on to clear the scene without saving.
                if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes) save_command();
                Clear_Scene();
                Editor_Open = false;
                Files_Being_Edited.clear();
            }
            break;
        case ids::cmd_exit: return false;
        case ids::cmd_export_graphics: export_picture(); break;
        case ids::cmd_about: show_dialog(108); break;
        case ids::cmd_lattice_and_k_vectors: show_dialog(110); break;
        case ids::cmd_symmetry: show_dialog(102); break;
        case ids::cmd_magnetic_moment: show_dialog(120); break;
        case ids::cmd_atoms:
            show_dialog(107);
            // The spinner is reached through dialog 114, not through 107, which was shown;
            // show_dialog has left the main dialog selected, so this select is needed.
            gui::WDialogSelect(114);
            gui::WDialogSpinnerStep(1103, 0.1, 0.5);
            break;
        case ids::cmd_bonds:
            show_dialog(112);
            gui::WDialogSelect(116);
            gui::WDialogSpinnerStep(1156, 0.1, 0.3);
            break;
        case ids::cmd_list_magnetic_moments: magnetic_list(); break;
        case ids::cmd_magnetic_operators: show_dialog(111); break;
        case ids::cmd_lattice_parameters: show_dialog(105); break;
        case ids::cmd_axes: show_dialog(106); break;
        case ids::cmd_manual: manual(); break;
        case ids::cmd_box_limits:
            show_dialog(103);
            gui::WDialogSelect(103);
            // The same six fields, in the same order, are read by the message loop as the box
            // limits xmin, xmax, ymin, ymax, zmin, zmax.
            for (int f : {1015, 1017, 1019, 1021, 1023, 1025}) gui::WDialogSpinnerStep(f, 0.1, 0.5);
            break;
        case ids::cmd_lamp: show_dialog(118); break;
        case ids::cmd_graphics: show_dialog(117); break;
        case ids::cmd_change_cell_color: {
            Colour c;
            // The colour dialog runs first, so an OK is remembered as the last colour even when
            // there is no cell to paint.
            if (choose_colour(c) && Scene_Cell) Scene_Cell->colour = c;
            break;
        }
        case ids::cmd_background_color: {
            Colour c;
            if (choose_colour(c)) Background_Colour = c;
            break;
        }
        case ids::cmd_display_multiple_cells:
            if (Scene_Cell) {
                // Choosing single or multiple cells also brings back a hidden cell.
                Scene_Cell->hidden = false;
                Scene_Cell->multiple = true;
            }
            break;
        case ids::cmd_display_single_cell:
            if (Scene_Cell) {
                Scene_Cell->hidden = false;
                Scene_Cell->multiple = false;
            }
            break;
        case ids::cmd_hide_cell:
            if (Scene_Cell) Scene_Cell->hidden = true;
            break;
        case ids::cmd_display_axes:
            if (Scene_Axes) Scene_Axes->hidden = false;
            break;
        case ids::cmd_hide_axes:
            if (Scene_Axes) Scene_Axes->hidden = true;
            break;
        case ids::cmd_display_atoms:
            Set_All_Atoms_Hidden(false);
            Show_Selected_Atom();
            break;
        case ids::cmd_hide_atoms:
            Set_All_Atoms_Hidden(true);
            Show_Selected_Atom();
            break;
        case ids::cmd_display_h_atoms:
            Set_Hydrogen_Hidden(false);
            Show_Selected_Atom();
            break;
        case ids::cmd_hide_h_atoms:
            Set_Hydrogen_Hidden(true);
            Show_Selected_Atom();
            break;
        case ids::cmd_display_bonds:
            Set_All_Bonds_Hidden(false);
            Show_Selected_Bond();
            break;
        case ids::cmd_hide_bonds:
            Set_All_Bonds_Hidden(true);
            Show_Selected_Bond();
            break;
        case ids::cmd_display_moments: Set_All_Magnetic_Atoms_Hidden(false); break;
        case ids::cmd_hide_moments: Set_All_Magnetic_Atoms_Hidden(true); break;
        default: break;
    }
    gui::WDialogSelect(Main_Dialog);
    return true;
}

int Kaleidon_Main(int argc, char** argv) {
    Editor_Open = false;
    Current_File = argc >= 2 ? Command_Line_File(argv[1]) : std::string();
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::kaleidon(), &faults);
    const int system = gui::IOsSystem();
    // Any system that is neither Windows nor Linux is tagged "MACO". The manual command tests only
    // for "WIND".
    Platform_Tag = system == gui::OsWindows ? "WIND" : system == gui::OsLinux ? "LINU" : "MACO";
    Dir_Separator = gui::IOsDirSeparator();
    gui::IOsVariable("KORVANE", Suite_Directory);
    gui::MainWindowOptions o;
    o.title = "Kaleidon Ver-2.0";
    o.menu = 30001;
    o.toolbar = 30102;
    o.more_toolbars = {30101};
    // The default size of a main window: 80 % of the screen's width and height.
    o.width = gui::WInfoScreen(gui::ScreenWidth) * 4 / 5;
    o.height = gui::WInfoScreen(gui::ScreenHeight) * 4 / 5;
    gui::WindowOpen(o);
    Load_Viewer_Dialogs();
    Fill_Dialogs_From_Scene();
    // The start picture for two seconds, messages flowing.
    gui::WDialogSelect(119);
    // Centres a picture of 483 by 427, then moves it 42 down. On a 1920 by 1080 screen this gives
    // x = 718 and y = 326 + 42 = 368.
    gui::WDialogPlace(gui::DialogAt, (gui::WInfoScreen(gui::ScreenWidth) - 483) / 2,
                      (gui::WInfoScreen(gui::ScreenHeight) - 427) / 2 + 42);
    gui::WDialogShow(gui::Modeless);
    gui::IOsWait(200);
    gui::WDialogSelect(119);
    gui::WDialogHide();
    gui::WindowClientDialog(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutRadioButton(1002);
    // The status line in dark blue.
    gui::WDialogColour(Status_Field, 0x000080, -1);
    // The loop depends on these three kinds: the release ends a drag, the moves drive it, and
    // field changes reach the dialogs.
    gui::WMessageEnable(gui::MouseButUp, true);
    gui::WMessageEnable(gui::MouseMove, true);
    gui::WMessageEnable(gui::FieldChanged, true);
    // Without OpenGL the program still runs its dialogs and files; each attach and redraw in this
    // function is guarded by this flag.
    const bool with_gl = gui::gl_available();
    if (with_gl) {
        // Attaching comes first because OpenGL calls need a current context, and
        // Init_Scene_Graphics sets up drawing in it.
        Attach_Drawing_Field();
        Init_Scene_Graphics();
    }
    if (!odx::ftext::adjustl(Current_File).empty()) {
        Read_Scene_File(Current_File, &View_Quaternion);
        View_Matrix = Quaternion_To_Matrix(View_Quaternion);
        Fill_Dialogs_From_Scene();
    }
    gui::WDialogSelect(Main_Dialog);
    if (with_gl) Redraw_Scene();
    for (bool running = true; running;) {
        int type = 0;
        gui::Win_Message m;
        // While reading continuously the loop must not block: the peek returns even when nothing
        // is waiting, type stays 0, and case 0 does the reading. Otherwise the loop sleeps until a
        // message comes.
        if (Continuous_Reading)
            gui::WMessagePeek(type, m);
        else
            gui::WMessage(type, m);
        switch (type) {
            case 0: {
                gui::WDialogSelect(Main_Dialog);
                bool on = false;
                gui::WDialogGetCheckBox(Continuous_Check, on);
                if (on) {
                    // The null view keeps the orientation the user has set while the file is read
                    // over and over.
                    Read_Scene_File(Current_File, nullptr, true);
                    // The limits in the box dialog are applied after the read, so they win over
                    // whatever box the read has left.
                    gui::WDialogSelect(103);
                    double b[6] = {0, 0, 0, 0, 0, 0};
                    const int fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
                    for (int i = 0; i < 6; ++i) gui::WDialogGetReal(fields[i], b[i]);
                    Set_Box_Limits(float(b[0]), float(b[1]), float(b[2]), float(b[3]), float(b[4]), float(b[5]));
                    gui::WDialogSelect(Main_Dialog);
                    gui::WDialogPutString(Status_Field, "READ CONTINUOUS");
                } else {
                    Show_File_Name();
                }
                break;
            }
            case gui::MenuSelect: running = Kaleidon_Command(m.value1); break;
            case gui::PushButton:
                // Buttons are told apart by number alone, whichever dialog they sit in; for 1 and
                // 2 the message's window says which dialog is accepted or hidden.
                switch (m.value1) {
                    case 9: manual(); break;
                    case 1: Dialog_Accept(m.win); break;
                    // Hides the dialog without calling Dialog_Accept.
                    case 2:
                        gui::WDialogSelect(m.win);
                        gui::WDialogHide();
                        gui::WDialogSelect(Main_Dialog);
                        break;
                    // Only the pan is reset; zoom and rotation stay.
                    case 1005: Pan_Offset = {0, 0}; break;
                    case 1070: Atom_Dialog_Insert(); break;
                    case 1071: Atom_Dialog_Delete(); break;
                    case 1142: Bond_Dialog_Insert(); break;
                    case 1140: Bond_Dialog_Delete(); break;
                    case 1120: K_Vector_Dialog_Insert(); break;
                    case 1112: K_Vector_Dialog_Delete(); break;
                    default: break;
                }
                break;
            case gui::MouseButDown:
                // The wheel's notches come as presses of their own, with no release to end a
                // drag: they are no button held, and the view does not follow them.
                if (m.value1 == gui::WheelUp || m.value1 == gui::WheelDown) break;
                Lower_Shape_Quality();
                Last_X = m.x;
                Last_Y = m.y;
                // Taken with the same view size as in drag_to, so the first move turns the view
                // only by the way from the press, with no jump.
                Trackball_Start = Trackball_Point(m.x, m.y, View_Width, View_Height);
                Dragging = true;
                break;
            case gui::MouseButUp:
                // A release with no press recorded here must not restore the shape quality, since
                // nothing lowered it.
                if (!Dragging) break;
                Dragging = false;
                Restore_Shape_Quality();
                break;
            case gui::MouseMove:
                if (Dragging) drag_to(m.x, m.y);
                break;
            case gui::Resize:
            case gui::Expose:
                // The new size is read before the redraw below, so that frame already fits the
                // field.
                if (with_gl) Attach_Drawing_Field();
                break;
            case gui::CloseRequest:
                // Window 0 is the main window, and closing it ends the program; other numbers are
                // child windows.
                if (m.win == 0) {
                    running = false;
                } else {
                    gui::WindowCloseChild(m.win);
                    Editor_Open = false;
                    Files_Being_Edited.clear();
                }
                break;
            case gui::FieldChanged: Dialog_Field_Changed(m.win, m.value1); break;
            default: break;
        }
        // The loop's one redraw, skipped once the program is ending. The main dialog is selected
        // first because a handler may have left another one selected.
        if (running && with_gl) {
            gui::WDialogSelect(Main_Dialog);
            Redraw_Scene();
        }
    }
    // The context is released while its window still exists, then the window is closed.
    if (with_gl) gui::WglSelect(gui::GlRelease, 0);
    gui::WindowClose();
    return 0;
}

}  // namespace kaleidon
