// gdensmap's main window: start-up, the command loop, the run of densmap and its
// listing, the opening of input and map files, and the settings and directory files.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>

#include "gdensmap/window/gdensmap_window.h"
#include "gdensmap_resources.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace gdensmap {

namespace ft = odx::ftext;

// Twenty red, green, blue triples from 0 to 255, one for each contour level. Define_Level_Palette
// loads entry k-1 for level k, so the array must keep 20 entries.
const std::array<std::array<int, 3>, 20> Colour_Set_1{{
    {128, 255, 255}, {55, 255, 255}, {0, 255, 255}, {181, 218, 255}, {77, 166, 255}, {6, 131, 255}, {153, 153, 255},
    {94, 94, 255}, {0, 0, 249}, {0, 0, 170}, {231, 81, 16}, {241, 107, 50}, {255, 128, 0}, {255, 152, 49},
    {230, 169, 9}, {247, 189, 36}, {249, 205, 89}, {206, 191, 2}, {251, 232, 2}, {254, 240, 73}}};
const std::array<std::array<int, 3>, 20> Colour_Set_2{{
    {68, 120, 57}, {73, 150, 57}, {76, 186, 54}, {44, 252, 3}, {166, 163, 72}, {199, 194, 55}, {224, 218, 33},
    {250, 242, 0}, {120, 48, 6}, {158, 67, 14}, {214, 91, 19}, {250, 144, 82}, {238, 167, 242}, {223, 99, 230},
    {226, 50, 235}, {242, 3, 255}, {31, 95, 115}, {37, 132, 161}, {18, 161, 204}, {3, 204, 255}}};

namespace {

constexpr int Map_Channel = Map_Unit;
// The commands that have a toolbar button as well as a menu item. apply_item looks an id up here
// to decide whether the button must follow the menu, so a new button has to be added to this list
// too.
const std::array<int, 8> Main_Buttons{Cmd_New, Cmd_Open, Cmd_Save, Cmd_Densmap, Cmd_Output, Cmd_Plot, Cmd_Help, Cmd_Quit};
// Runs parallel to Remembered_States: entry i there holds the state of item i here, so both arrays
// must keep the same length.
const std::array<int, 5> Remembered_Items{Menu_Edit, Cmd_Plot, Cmd_Save, Cmd_Print, Cmd_Densmap};
std::array<bool, 5> Remembered_States{};

bool dialog_ok() { return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK; }

// The name up to and including its first "." followed by the extension, or the trimmed
// name, "." and the extension when it holds none.
std::string with_extension(std::string_view name, std::string_view ext) {
    // The first dot counts, so "run.1.inp" with "bin" gives "run.bin", while with_last_extension
    // gives "run.1.bin". The two cannot be exchanged for names with several dots.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return ft::cat({ft::trim_right(name), ".", ext});
    return ft::cat({name.substr(0, dot + 1), ext});
}

// The same from the last "." (the map file that densmap writes beside its input).
std::string with_last_extension(std::string_view name, std::string_view ext) {
    const std::string t = ft::trimmed(name);
    const std::size_t dot = t.rfind('.');
    // With no dot there is no stem to keep and the result is the extension alone: "job" gives
    // "bin", not "job.bin".
    if (dot == std::string::npos) return std::string(ext);
    return t.substr(0, dot + 1) + std::string(ext);
}

// The name goes in as the dialog's starting value and comes back as the choice. Callers must use
// it only when the result is true, that is, when the dialog was closed with OK.
bool file_dialog(std::string_view title, std::string_view filter, std::string& name, int flags) {
    gui::WSelectFile(filter, flags, name, title);
    return dialog_ok();
}

std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void status_file(std::string_view name) { gui::WindowStatusBarString(2, ft::cat({"File: ", ft::trim_right(name)})); }

}  // namespace

void Show_Pending_Error() {
    // Only the text is cleared afterwards. Error_Flag stays set, so a caller can show the message
    // first and still test the flag to decide whether to go on. A text left without the flag is
    // dropped unseen.
    if (Error_Flag && !ft::is_blank(Error_Message)) odx::Show_Error(ft::trim_right(Error_Message));
    Error_Message.clear();
}

namespace {

// The state each menu item (pop-ups included) was last given, for the menu bar that comes
// back from its resource after the graphics window.
std::map<int, bool> Item_Wanted;

void apply_item(int id, bool on) {
    gui::WMenuSetState(id, gui::ItemEnabled, on ? 1 : 0);
    // Ids outside Main_Buttons have no toolbar button, so only their menu item is set.
    if (std::find(Main_Buttons.begin(), Main_Buttons.end(), id) != Main_Buttons.end())
        gui::WToolbarSetState(id, gui::ItemEnabled, on ? 1 : 0);
}

}  // namespace

void Select_Drawing_Window() {
    // The window and the graphics output are selected separately. Both are needed before drawing,
    // as a child window may have been the current one.
    gui::WindowSelect(Draw_Window);
    gui::IGrSelect(gui::SelectWindow, Draw_Window);
}

void Set_Main_Item(int id, bool enabled) {
    // The wish is recorded as well as applied, because Restore_Menu_States replays this map once
    // the menu bar has been loaded afresh. A state set directly through the kit would be lost
    // there.
    Item_Wanted[id] = enabled;
    apply_item(id, enabled);
}

void Save_Menu_States() {
    for (std::size_t i = 0; i < Remembered_Items.size(); ++i)
        Remembered_States[i] = gui::WMenuGetState(Remembered_Items[i], gui::ItemEnabled) == 1;
}

void Restore_Menu_States() {
    // The menu bar came back from its resource: every item takes its state again, the
    // remembered ones as the kit reported them.
    for (const auto& [id, on] : Item_Wanted) apply_item(id, on);
    // This comes after the replay, so the states read by Save_Menu_States win over the recorded
    // ones, and going through Set_Main_Item brings the record into line with them. Without an
    // earlier save the five items would be disabled, as Remembered_States starts out false.
    for (std::size_t i = 0; i < Remembered_Items.size(); ++i) Set_Main_Item(Remembered_Items[i], Remembered_States[i]);
}

// ------------------------------------------------------------------ start-up
void Reset_Program_State() {
    // Every system other than Windows counts as "UNIX". The rest of the code compares against
    // these two strings, and the settings, help and directory paths depend on them, so this must
    // run before any of those.
    Platform_Tag = gui::IOsSystem() == gui::OsWindows ? "WIND" : "UNIX";
    Path_Separator = std::string(1, gui::IOsDirSeparator());
    Input_Data_Type& d = Input_Data;
    d.Work_Directory.clear();
    d.Code_File.clear();
    d.Input_File.clear();
    d.Atoms_File.clear();
    d.Reflections_File.clear();
    d.Output_File.clear();
    d.Binary_File.clear();
    Ascii_Map_File.clear();
    Wmf_File.clear();
    PostScript_File.clear();
    // Map_Ready and Densmap_Failed are cleared with the error flags, so a newly opened job cannot
    // pass for one whose map has already been calculated.
    Error_Flag = Dialog_Cancelled = Data_Modified = Settings_Modified = Map_Ready = Cell_Atoms_Ready = Densmap_Failed = false;
    Error_Message.clear();
    Input_Kind = 0;
    d.Title = ft::pad("****---- gdensmap Program ----****", 80);
    // A zero grid means no map is held yet. The arrays Rho and Rho_Ext are not touched here;
    // Allocate_Map_Grids resizes them when the next map arrives.
    d.Grid = {0, 0, 0};
    d.F000 = 0.0f;
    d.Scale = 1.0f;
    d.Columns = {};
    d.Number_Of_Peaks = 0;
    d.List_Option = 0;
    d.D_Min = d.D_Max = d.D_Max_Angles = 0.0f;
    Density_Map.Map_Limits = {};
    Density_Map.Map_Steps = {};
}

void Define_Level_Palette() {
    for (int k = 1; k <= 20; ++k) {
        // Set 2 and the user's set 3 are chosen explicitly, and any other value falls back to set
        // 1, so an odd number from the settings file still gives a usable palette.
        const auto& c = Colour_Set == 2 ? Colour_Set_2[k - 1] : Colour_Set == 3 ? User_Colours[k - 1] : Colour_Set_1[k - 1];
        // Level 1 goes to palette entry 197 and level 20 to 216. Level_Style stores the same
        // indices, so the offset has to change in both places together.
        gui::IGrPaletteRGB(196 + k, c[0], c[1], c[2]);
    }
}

void Open_Main_Window() {
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::gdensmap(), &faults);
    gui::MainWindowOptions o;
    o.title = "gdensmap Program";
    // The kit's default size of a main window, 80 % of the screen's width and height, at
    // the kit's default place.
    o.width = gui::WInfoScreen(gui::ScreenWidth) * 4 / 5;
    // The product is formed before the integer division: a height of 1080 gives 4320 / 5 = 864,
    // whereas 4 / 5 on its own would be 0.
    o.height = gui::WInfoScreen(gui::ScreenHeight) * 4 / 5;
    o.menu = 30001;
    o.toolbar = 30101;
    o.status_parts = 3;
    gui::WindowOpen(o);
    // The drawing surface fills what the menu, toolbars and status bar leave, as they come and go.
    Draw_Window = gui::WindowMainSurface();
    // Selected before anything is drawn, since the calls that follow act on the current window.
    Select_Drawing_Window();
    gui::WindowStatusBarParts({5000, 3000, -1});  // ten-thousandths of the bar
    for (int id : {static_cast<int>(Menu_Edit), static_cast<int>(Menu_Calculations), static_cast<int>(Cmd_Plot),
                   static_cast<int>(Cmd_Save), static_cast<int>(Cmd_Densmap), static_cast<int>(Cmd_Output)})
        Set_Main_Item(id, false);
    // The I2 fields put a blank before a one-digit day or month, which keeps the text at a fixed
    // width.
    const rt::DateTime t = rt::now();
    gui::WindowStatusBarString(3, rt::format("(A,I2,A,I2,A,I4)", "Date: ", t.day, "-", t.month, "-", t.year));
    // The defaults go in before the settings are read, because Read_Settings returns early when
    // there is no file and changes only what it finds. It reloads the level palette just for sets
    // 2 and 3, so set 1 has to be loaded here.
    Colour_Set = 1;
    for (int k = 1; k <= 20; ++k) Level_Style[static_cast<std::size_t>(k - 1)] = {196 + k, 0, 1};
    Define_Level_Palette();
    Read_Settings("KORVANE");
    Reset_Graphics_State();
}

void Reset_Graphics_State() {
    // Puts the view options back to their defaults whenever another map is loaded, so that no
    // layer, level or display choice of the previous map carries over. The colours and line styles
    // are not part of it.
    Plot_Mode = 1;
    for (auto& t : Plane_Point_Text) t.clear();
    Layer_Sum_On = Legend_On = Pointer_On = Atoms_On = Peaks_On = Plane_Mode = false;
    User_Colours_Defined = Levels_In_Sigma = Levels_Fixed = Iso_Atoms_Loaded = Iso_Keep_Box = false;
    Layer_Range_Count = 1;
    View_Direction = 1;
    // Layers are counted from 1, so this is the first layer along each of the three axes.
    Layer_Index = {1, 1, 1};
    Oblique_View = {false, false, false};
    Level_Count = 20;
    Iso_Sigma_Level = 1.5f;
    View_Rotation = -90.0f;
    View_Elevation = 22.5f;
    Sum_All = true;
    Sum_Positive = Sum_Negative = false;
    Reset_Graphics_Area();
}

void Reset_Graphics_Area() {
    // The area is the whole window and the units run from 0 to 1 in both directions.
    // Draw_Start_Screen places its text in these fractions, for example at (0.5, 0.6), and does
    // not set them itself.
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
}

void Draw_Start_Screen() {
    // The start screen may be asked for while the listing window is current, so the drawing window
    // is selected first.
    Select_Drawing_Window();
    gui::IGrAreaClear();
    gui::IGrCharJustify(gui::JustifyCentre);
    gui::WGrTextFont(103, 3, 0.04, 0.1);
    gui::IGrColour("Blue");
    gui::IGrCharOut(0.5, 0.6, ft::pad("gdensmap Program " + Program_Version, 22));
    gui::WGrTextFont(103, 2, 0.018, 0.05);
    gui::IGrCharOut(0.5, 0.5, "A graphical tool for Fourier Maps");
    gui::IGrCharOut(0.5, 0.45, "(X-ray & Neutron Data)");
    gui::WGrTextFont(101, 0, 0.013333, 0.04);
    gui::IGrColour("Black");
}

void Show_Help() {
    // The help path is built from the suite directory; without one there is nothing to open and
    // the command does nothing.
    if (ft::is_blank(Suite_Dir)) return;
    if (Platform_Tag == "WIND")
        gui::WHelpFile(ft::cat({ft::trim_right(Suite_Dir), Path_Separator, "Help", Path_Separator, "densmap.chm"}));
    else
        gui::WHelpFile(ft::cat({ft::trim_right(Suite_Dir), Path_Separator, "Html", Path_Separator, "densmap.html"}));
}

void Show_About_Box() {
    gui::WDialogLoad(113);
    gui::WDialogPutString(1058, ft::trim_right(Program_Date));
    gui::WDialogPutString(1033, Program_Version);
    gui::WDialogShow(gui::Modal);
    // The box runs its own message loop: until it is closed or its button 1 is pressed, messages
    // of other kinds are read here and dropped instead of reaching the main loop.
    for (;;) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        if (type == gui::CloseRequest || (type == gui::PushButton && msg.value1 == 1)) break;
    }
    // The unload call names no dialog, so the one to unload has to be made current first.
    gui::WDialogSelect(113);
    gui::WDialogUnload();
}

void Edit_Input_Page(int command) {
    // Maps a menu command to the dialog page that edits it. The title has no numbered resource
    // here and uses -1, which leaves 0 free to mean that the command is not an editing one.
    static const std::array<std::array<int, 2>, 9> pages{{{Cmd_Title, -1}, {Cmd_Data_Files, 102}, {Cmd_Cell, 103},
                                                          {Cmd_Space_Group, 104}, {Cmd_Atoms, 118}, {Cmd_List, 105},
                                                          {Cmd_Fourier, 106}, {Cmd_Reflections, 115}, {Cmd_Peaks, 109}}};
    int page = 0;
    for (const auto& p : pages)
        if (p[0] == command) page = p[1];
    // The main loop sends each menu id it does not handle itself to this function, so an id that
    // is not in the table has to end here without effect.
    if (page == 0) return;
    // Cleared so that the test below sees this dialog's outcome and not that of an earlier one.
    Dialog_Cancelled = false;
    Input_Data_Dialog(page);
    if (Dialog_Cancelled || !Data_Modified) return;
    // Any edit but that of the title can change the calculation, so the map at hand no longer
    // belongs to the data and plotting is switched off until densmap has run again.
    if (page != -1) Set_Main_Item(Cmd_Plot, false);
    Set_Main_Item(Cmd_Densmap, true);
    Set_Main_Item(Cmd_Save, true);
    Set_Main_Item(Cmd_Print, true);
}

void New_Input_Data() {
    Input_Data_Dialog();
    Draw_Start_Screen();
    if (Dialog_Cancelled) return;
    Input_Data_Type& d = Input_Data;
    // The later file calls use the name without its folder, so the working folder must be current
    // before the input file is written.
    if (!ft::is_blank(d.Work_Directory)) gui::IOsDirChange(ft::trim_right(d.Work_Directory));
    // Write_Input_File works on d.Input_File, so the new name has to be stored before the call.
    // The old one is kept to be put back when the user cancels.
    const std::string saved_input = d.Input_File;
    // A code of "job" gives "job.inp"; a code typed as "job.old" gives "job.inp" as well, since
    // everything after the first dot is replaced.
    d.Input_File = with_extension(d.Code_File, "inp");
    Input_Kind = 0;
    Write_Input_File();
    Show_Pending_Error();
    if (Error_Flag || Dialog_Cancelled) {
        if (Dialog_Cancelled) d.Input_File = saved_input;
        return;
    }
    status_file(d.Input_File);
    Set_Main_Item(Menu_Edit, true);
    Set_Main_Item(Menu_Calculations, true);
    Set_Main_Item(Cmd_Densmap, true);
}

void Save_Input_Data() {
    Write_Input_File();
    Show_Pending_Error();
}

// ------------------------------------------------------------------ densmap
void Run_Densmap() {
    // Cleared before the early return below, so a run that never starts also leaves Map_Ready
    // false and the main loop does not load an older map.
    Map_Ready = false;
    Densmap_Failed = false;
    // Nothing runs after a cancelled dialog or a refused value (its message was shown then).
    if (Dialog_Cancelled || Error_Flag) return;
    // This value is dropped; the one that counts is read again straight after the command.
    gui::WInfoError(gui::ErrorLast);
    // The quotes keep a file name with blanks together as one argument.
    std::string command = ft::cat({"densmap \"", ft::trim_right(Input_Data.Input_File), "\""});
    if (command.size() > 150) command.resize(150);
    gui::WCursorShape(gui::CursorBusy);
    gui::WindowStatusBarString(1, "densmap Program is running...");
    gui::WDialogLoad(107);
    gui::WDialogShow(gui::Modeless);
    // The call has to block until densmap ends, because its exit status is read and its files are
    // opened right afterwards.
    gui::IOsCommand(command, gui::ProcHidden | gui::ProcBlocked);
    // Fetched before the dialog calls below, so that no error of theirs can be taken for one of
    // the command.
    const int err = gui::WInfoError(gui::ErrorLast);
    gui::WDialogSelect(107);
    gui::WDialogUnload();
    gui::WindowStatusBarString(1, "");
    gui::WCursorShape(gui::CursorArrow);
    // There are three outcomes: the command could not be executed (Error_Flag), densmap ran and
    // returned a non-zero status (Densmap_Failed, with Error_Flag left alone), or it finished
    // (Map_Ready). Callers must test both failure flags before they show a map.
    if (err == gui::ErrOsCommand) {
        odx::Show_Error("Error executing Fourier Calculations");
        Error_Flag = true;
    } else if (gui::IOsExitStatus() != 0) {
        // densmap stopped on an error: it keeps the map of its last finished run, which must
        // not be shown as this job's, and its listing says why; the job stays as it is, to be
        // run again.
        odx::Show_Error(ft::cat({"densmap stopped on an error in ", ft::trimmed(Input_Data.Input_File),
                                 ": no map was made (its listing tells why)"}));
        Densmap_Failed = true;
        Set_Main_Item(Cmd_Output, true);
        View_Output_Listing();
    } else {
        Map_Ready = true;
        Set_Main_Item(Cmd_Plot, true);
        // The listing of a finished run can be viewed.
        Set_Main_Item(Cmd_Output, true);
        // With Data_Modified cleared, the exit sequence no longer offers to save the changes this
        // run has used.
        Data_Modified = Dialog_Cancelled = false;
    }
    status_file(Input_Data.Input_File);
}

void View_Output_Listing() {
    // Output_Window is 0 before the first listing, -1 when a window has to be opened, and positive
    // while one is open.
    if (Output_Window == 0) Output_Window = -1;
    Input_Data_Type& d = Input_Data;
    const std::string in = ft::trimmed(d.Input_File);
    const std::size_t dot = in.rfind('.');
    // The stem keeps its dot: "job.1.inp" gives "job.1.", and so "job.1.fout". Without a dot in
    // the name the stem is empty.
    const std::string stem = dot == std::string::npos ? std::string() : in.substr(0, dot + 1);
    d.Output_File = stem + "fout";
    // The .fout listing is preferred, then .out is tried, and only when neither exists is the user
    // asked for a file.
    if (!rt::file_exists(d.Output_File)) {
        d.Output_File = stem + "out";
        if (!rt::file_exists(d.Output_File)) {
            d.Output_File.clear();
            std::string name;
            if (!file_dialog("Load Output Fourier File", "Fourier Output |*.out;*.fout|", name,
                             gui::LoadDialog | gui::DirChange))
                return;
            d.Output_File = name;
        }
    }
    if (Output_Window < 0) {
        gui::ChildWindowOptions o;
        o.title = "View of calculations";
        gui::WindowOpenChild(Output_Window, o);
    } else {
        gui::WindowSelect(Output_Window);
    }
    // The file is loaded into the current window, which is why the listing window was opened or
    // selected just above.
    gui::WEditFile(ft::trimmed(d.Output_File));
    // Drawing must go back to the main surface, or the next graphics call would address the
    // listing window.
    Select_Drawing_Window();
}

void Print_Text_File() {
    std::string name;
    // Two dialogs have to be confirmed, the file and then the print options. Cancelling either one
    // prints nothing.
    if (!file_dialog("Print Fourier Files", "Fourier files|*.inp;*.out;*.fout|", name, gui::LoadDialog)) return;
    gui::WHardcopyOptionsText();
    if (dialog_ok()) gui::IGrHardcopyTextFile(name);
}

// ------------------------------------------------------------------ opening files
namespace {

// Splits Code_File into directory, code and input name, and sets the kind by the
// extension; false (with Error_Flag) when the file is missing or of an unknown kind.
bool split_and_classify() {
    Input_Data_Type& d = Input_Data;
    // The last separator divides folder from name: "/data/job.inp" gives "/data" and "job.inp". A
    // name without a separator leaves Work_Directory as it was.
    const std::size_t a = d.Code_File.rfind(Path_Separator[0]);
    if (a != std::string::npos && a > 0) {
        d.Work_Directory = d.Code_File.substr(0, a);
        d.Code_File = d.Code_File.substr(a + 1);
    } else if (a == 0) {
        // A file in the root folder ("/job.inp"): the text before the separator is blank,
        // which would look for job.inp in the current folder, another file or none.
        d.Work_Directory = "/";
        d.Code_File = d.Code_File.substr(1);
    }
    // A name with a "." anywhere (its first character included) keeps its extension.
    const std::size_t b = d.Code_File.find('.');
    // The first dot ends the code, while Input_File keeps the whole name: "job.inp" gives the code
    // "job" and the file "job.inp". A bare "job" is taken as "job.inp".
    if (b != std::string::npos) {
        d.Input_File = ft::trimmed(d.Code_File);
        d.Code_File = d.Code_File.substr(0, b);
    } else {
        d.Input_File = ft::cat({ft::trim_right(d.Code_File), ".inp"});
    }
    // The full path is needed because the current folder has not been changed yet. The root is
    // handled separately, as the general form would give "//job.inp".
    const std::string full = ft::is_blank(d.Work_Directory)
                                 ? d.Input_File
                                 : (d.Work_Directory == "/" ? "/" + d.Input_File
                                                            : ft::cat({ft::trim_right(d.Work_Directory), Path_Separator, d.Input_File}));
    if (!rt::file_exists(full)) {
        odx::Show_Error("Input Control File Not Found");
        d.Input_File.clear();
        d.Code_File.clear();
        // The folder named with a missing file is forgotten, so the next file dialog starts from
        // where the program really is.
        d.Work_Directory = current_directory();
        Error_Flag = true;
        return false;
    }
    // The named file's folder becomes the working folder, so that the files derived from
    // the job's name are found beside it.
    if (!ft::is_blank(d.Work_Directory)) gui::IOsDirChange(ft::trim_right(d.Work_Directory));
    // Read back after the change, so the stored value is the folder actually in force. From here
    // on the file names carry no folder and are resolved against it.
    d.Work_Directory = current_directory();
    // A dot is certain to be found: the name either had one or was given ".inp" above.
    const std::size_t dot = d.Input_File.find('.');
    // Only three characters are compared, in lower case, so "job.INP" and "job.input" both count
    // as "inp".
    const std::string ext = lower(d.Input_File.substr(dot + 1, 3));
    if (ext == "inp") {
        Input_Kind = 0;
    } else if (ext == "bin") {
        // For kinds 1 to 3 the name moves to the field of its own type and Input_File is emptied.
        // Kinds 0 to 3 also index the messages in Open_Input_File, so their order matters.
        Input_Kind = 1;
        d.Binary_File = d.Input_File;
        d.Input_File.clear();
    } else if (ext == "asc") {
        Input_Kind = 2;
        Ascii_Map_File = d.Input_File;
        d.Input_File.clear();
    } else if (ext == "map") {
        Input_Kind = 3;
        Ascii_Map_File = d.Input_File;
        d.Input_File.clear();
    } else {
        odx::Show_Error("Input file type is unknown");
        d.Input_File.clear();
        Error_Flag = true;
        return false;
    }
    return true;
}

// The map readers on the opened channel, stopping at the first failure; the channel is
// closed after a failure and left as the readers leave it otherwise.
bool read_opened_map(bool peaks) {
    // The order is fixed: Allocate_Map_Grids takes its sizes from Input_Data.Grid, so it follows
    // the header, and the values need the arrays it provides.
    Read_Map_Header();
    if (!Error_Flag) Allocate_Map_Grids();
    if (!Error_Flag) Read_Map_Values();
    if (!Error_Flag && peaks) Read_Map_Peaks();
    // Shown before the test, so the reason for a failure reaches the user before the channel is
    // closed and the caller gives up.
    Show_Pending_Error();
    if (Error_Flag) {
        rt::close(Map_Channel);
        return false;
    }
    return true;
}

// The extents Rho and Rho_Ext were last given.
std::array<int, 3> Rho_Extents{-1, -1, -1}, Rho_Ext_Extents{-1, -1, -1};

// Gives the array the extents (a negative count as 0); an array that has them already
// keeps its contents. False when the storage cannot be had.
bool allocate_grid(std::vector<float>& rho, std::array<int, 3>& held, const std::array<int, 3>& extents) {
    // After this the extents are never negative, so the marker {-1, -1, -1} cannot match a request
    // and always leads to a new allocation.
    std::array<int, 3> e{std::max(extents[0], 0), std::max(extents[1], 0), std::max(extents[2], 0)};
    // The size is compared too, in case the vector was changed elsewhere. Each factor is widened
    // before multiplying: 2000 x 2000 x 2000 is 8,000,000,000, which does not fit a 32-bit int. On
    // a match the old values stay, they are not set to zero.
    if (held == e && rho.size() == static_cast<std::size_t>(e[0]) * static_cast<std::size_t>(e[1]) * static_cast<std::size_t>(e[2]))
        return true;
    try {
        // Swapping with an empty vector releases the old storage first, so the old and new grids
        // are never held together.
        std::vector<float>().swap(rho);
        // Marked as holding nothing before the attempt; if it fails, the record does not claim
        // extents the empty vector no longer has.
        held = {-1, -1, -1};
        rho.assign(static_cast<std::size_t>(e[0]) * static_cast<std::size_t>(e[1]) * static_cast<std::size_t>(e[2]), 0.0f);
    } catch (const std::bad_alloc&) {
        // bad_alloc means the memory is not to be had, and length_error below that the count
        // exceeds what a vector can ever hold. Both end as a plain false for the caller.
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    held = e;
    return true;
}

}  // namespace

void Open_Command_Line_File() {
    Error_Flag = false;
    if (!split_and_classify()) return;
    // A MAP text file is converted here, as the Open command does.
    if (Input_Kind == 3) {
        // Load_Density_Map derives a .bin name for kinds 0 and 2 only, so for a MAP file the name
        // set here is the one it opens.
        Input_Data.Binary_File = with_extension(Ascii_Map_File, "bin");
        Convert_Ascii_Map();
        Show_Pending_Error();
    }
}

void Allocate_Map_Grids() {
    const auto& g = Input_Data.Grid;
    // Rho holds the grid itself and Rho_Ext the extended one: a grid of 40 x 40 x 60 needs 96,000
    // values in Rho and 41 x 41 x 61 = 102,541 in Rho_Ext.
    if (!allocate_grid(Density_Map.Rho, Rho_Extents, g)) {
        Error_Flag = true;
        return;
    }
    // The displayed map has one more point along each axis.
    if (!allocate_grid(Rho_Ext, Rho_Ext_Extents, {g[0] + 1, g[1] + 1, g[2] + 1})) Error_Flag = true;
}

void Open_Input_File() {
    Input_Data_Type& d = Input_Data;
    std::string name = ft::is_blank(d.Work_Directory) ? Path_Separator : ft::cat({ft::trim_right(d.Work_Directory), Path_Separator});
    // A name that names no file is taken when the user says so, and then found missing.
    if (!file_dialog("Load Input File", "Fourier Input File|*.inp;*.bin;*.asc;*.map|", name,
                     gui::LoadDialog | gui::PromptOn | gui::DirChange)) {
        d.Work_Directory.clear();
        Dialog_Cancelled = true;
        Draw_Start_Screen();
        return;
    }
    // The reset waits until the dialog has been accepted, and it empties the file names, so the
    // chosen name can be stored only after it.
    Reset_Program_State();
    Reset_Graphics_State();
    d.Code_File = ft::adjustl(name);
    Error_Flag = false;
    if (split_and_classify()) {
        // A channel still open from the last job is closed before it is opened again.
        for (int unit : {Input_Unit, Map_Channel, Ascii_Unit})
            if (rt::is_open(unit)) rt::close(unit);
        // Each kind has its own channel: the input file on Input_Unit, the binary map as a stream
        // on Map_Channel, and both text maps on Ascii_Unit.
        bool ok = true;
        if (Input_Kind == 0) ok = rt::open_read(Input_Unit, d.Input_File).ok();
        else if (Input_Kind == 1) ok = rt::open_unformatted_read(Map_Channel, d.Binary_File, rt::Access::stream).ok();
        else ok = rt::open_read(Ascii_Unit, Ascii_Map_File).ok();
        if (!ok) {
            static const char* messages[] = {"Error opening the input file", "Error opening the binary file",
                                             "Error opening the ASC file", "Error opening the MAP file"};
            odx::Show_Error(messages[Input_Kind]);
            Error_Flag = true;
        }
    }
    // Redrawn whether or not the file could be opened, and before the return below.
    Draw_Start_Screen();
    if (Error_Flag || Dialog_Cancelled) return;
    if (Input_Kind == 0) {
        Read_Input_File();
        rt::close(Input_Unit);
        Show_Pending_Error();
        // An input file brings no map with it, so densmap can be run but there is nothing to plot
        // yet.
        Set_Main_Item(Cmd_Densmap, true);
        Set_Main_Item(Cmd_Plot, false);
    } else {
        if (Input_Kind >= 2) {
            // Both text kinds go on through a .bin named after the text file, "job.map" giving
            // "job.bin"; the conversion is called here for kind 3 alone.
            d.Binary_File = with_extension(Ascii_Map_File, "bin");
            if (Input_Kind == 3) {
                Convert_Ascii_Map();
                Show_Pending_Error();
                // A failed conversion ends here: going on would read and draw a .bin left
                // by an earlier conversion as this map.
                if (Error_Flag) return;
            }
            if (!rt::open_unformatted_read(Map_Channel, d.Binary_File, rt::Access::stream).ok()) {
                odx::Show_Error("Error opening the binary file");
                Error_Flag = true;
                return;
            }
        }
        // Peaks are asked for only when the user opened a binary file directly, not for one
        // reached from a text map.
        if (!read_opened_map(Input_Kind == 1)) return;
        Set_Main_Item(Cmd_Densmap, false);
        Set_Main_Item(Cmd_Plot, true);
    }
    const std::string& shown = Input_Kind == 0 ? d.Input_File : Input_Kind == 1 ? d.Binary_File : Ascii_Map_File;
    gui::WindowStatusBarString(2, "File: " + ft::pad(shown, 150));
    Set_Main_Item(Menu_Edit, true);
    Set_Main_Item(Menu_Calculations, true);
}

void Load_Density_Map() {
    Input_Data_Type& d = Input_Data;
    if (Input_Kind == 0) {
        // The densmap command has just run densmap; a job named on the command line is run here.
        if (!Map_Ready) Run_Densmap();
        // After a failed run the .bin on disk may be that of an earlier one, so loading stops
        // here.
        if (Error_Flag || Densmap_Failed) return;
        // The last dot counts here, to match the name densmap uses: "run.1.inp" leads to
        // "run.1.bin".
        d.Binary_File = with_last_extension(d.Input_File, "bin");
    } else if (Input_Kind == 2) {
        d.Binary_File = with_last_extension(Ascii_Map_File, "bin");
    }
    // The opening step may have left this channel connected, so it is closed before the file is
    // opened on it again.
    rt::close(Map_Channel);
    if (!rt::open_unformatted_read(Map_Channel, ft::trimmed(d.Binary_File), rt::Access::stream).ok()) {
        odx::Show_Error("Error opening the binary file");
        Error_Flag = true;
        return;
    }
    // Done only once the file is open, so a map that cannot be opened leaves the present view
    // options alone.
    Reset_Graphics_State();
    if (!read_opened_map(true)) {
        Error_Flag = true;
        return;
    }
    rt::close(Map_Channel);
    Set_Main_Item(Cmd_Densmap, Input_Kind != 0);
    for (int id : {static_cast<int>(Cmd_Plot), static_cast<int>(Menu_Edit), static_cast<int>(Menu_Calculations),
                   static_cast<int>(Cmd_Save), static_cast<int>(Cmd_Print)})
        Set_Main_Item(id, true);
}

// ------------------------------------------------------------------ settings
namespace {

std::string env_value(std::string_view variable) {
    std::string value;
    gui::IOsVariable(variable, value);
    return value;
}

// On Windows the settings live in the folder named by the variable, or in the current
// directory when it is blank; elsewhere in the folder .qvt of the home directory.
std::string windows_settings_file(const std::string& folder) {
    if (ft::is_blank(folder)) return "gdensmap.set";
    return ft::cat({ft::adjustl(folder), Path_Separator, "gdensmap.set"});
}

std::string home_settings_folder() { return ft::cat({ft::trim_right(env_value("HOME")), Path_Separator, ".qvt"}); }

}  // namespace

std::string Settings_File_Name(std::string_view variable) {
    // The variable matters on Windows only; elsewhere the folder comes from HOME.
    if (Platform_Tag == "WIND") return windows_settings_file(env_value(variable));
    return ft::cat({home_settings_folder(), Path_Separator, "gdensmap.set"});
}

void Read_Settings(std::string_view variable) {
    std::string file;
    // Besides the settings this call sets Suite_Dir, which Show_Help needs, and it does so even
    // when there is no settings file.
    gui::IOsVariable(variable, Suite_Dir);
    if (Platform_Tag == "WIND") {
        Suite_Dir = ft::adjustl(Suite_Dir);
        // The file name is settled from the variable before Suite_Dir gets its fallback below, so
        // the fallback directory is never searched for settings.
        file = windows_settings_file(Suite_Dir);
    } else {
        file = Settings_File_Name(variable);
    }
    // Without KORVANE the suite directory is the installed data, else the build's.
    if (ft::is_blank(Suite_Dir)) Suite_Dir = rt::suite_directory();
    if (!rt::file_exists(file)) return;
    constexpr int unit = 31;
    if (!rt::open_read(unit, file).ok()) return;
    std::string line;
    // Moves to the next line that carries data, skipping blank lines and those starting with "!",
    // and leaves it left-justified in line. False means the file has ended.
    auto next_data = [&]() {
        while (rt::read_record(unit, line).ok()) {
            line = ft::adjustl(line);
            if (!line.empty() && line[0] != '!') return true;
        }
        return false;
    };
    auto numbers = [](const std::string& text, std::vector<int>& iv) {
        std::vector<float> v;
        int n = 0;
        odx::GETNUM(text, v, iv, n);
        // Padded with zeros to at least three entries, so iv[0] to iv[2] can be read even after a
        // short or empty line. The returned count still tells how many numbers were found.
        iv.resize(std::max<std::size_t>(iv.size(), 3), 0);
        return n;
    };
    std::vector<int> iv;
    bool more = next_data();
    // The sections are read in the order Save_Settings writes them: the two colours, the colour
    // set with its 20 level lines, then the browser. A change to one function needs the same
    // change in the other.
    if (more) {
        numbers(line, iv);
        Background_Colour = iv[0];
        Foreground_Colour = iv[1];
        more = next_data();
    }
    if (more) {
        // The line must hold exactly one number; otherwise the colour set in force is kept.
        if (numbers(line, iv) == 1) Colour_Set = iv[0];
        for (int k = 0; k < 20 && (Colour_Set >= 1 && Colour_Set <= 3); ++k) {
            // These records are read directly, not through next_data, so the 20 level lines must
            // follow each other with no comment or blank line between them.
            if (!rt::read_record(unit, line).ok()) {
                more = false;
                break;
            }
            numbers(ft::adjustl(line), iv);
            auto& s = Level_Style[static_cast<std::size_t>(k)];
            if (Colour_Set == 3) {
                // The colour is packed with red in the lowest byte: 33023 gives 33023 & 255 = 255,
                // then 128 and 0, which is the orange {255, 128, 0}. It takes the first column, so
                // type and width move one place to the right.
                User_Colours[static_cast<std::size_t>(k)] = {iv[0] & 255, (iv[0] >> 8) & 255, (iv[0] >> 16) & 255};
                s.Line_Type = iv[1];
                s.Line_Width = iv[2];
            } else {
                s.Line_Type = iv[0];
                s.Line_Width = iv[1];
            }
        }
    }
    while (Platform_Tag == "UNIX" && more && next_data()) {
        // The line is already left-justified, so the two blanks Save_Settings writes before
        // "Browser" do not disturb the comparison.
        if (line.compare(0, 4, "Brow") == 0) {
            const std::size_t eq = line.find('=');
            Browser_Command = eq == std::string::npos ? std::string() : ft::adjustl(line.substr(eq + 1));
            break;
        }
    }
    rt::close(unit);
    // Palette entry 0 is the background and 120 the foreground, both unpacked in the same byte
    // order as the level colours.
    gui::IGrPaletteRGB(0, Background_Colour & 255, (Background_Colour >> 8) & 255, (Background_Colour >> 16) & 255);
    gui::IGrPaletteRGB(120, Foreground_Colour & 255, (Foreground_Colour >> 8) & 255, (Foreground_Colour >> 16) & 255);
    if (Colour_Set == 2 || Colour_Set == 3) Define_Level_Palette();
    // The HTML help opens in the browser of the settings.
    if (Platform_Tag == "UNIX") gui::WHelpBrowser(ft::trimmed(Browser_Command));
}

void Save_Settings(std::string_view variable) {
    if (Platform_Tag != "WIND") {
        const std::string folder = home_settings_folder();
        // The folder has to exist before the file in it can be opened for writing, which on a
        // first save it may not.
        if (!gui::IOsDirExists(folder)) gui::IOsDirMake(folder);
    }
    constexpr int unit = 31;
    if (!rt::open_write(unit, Settings_File_Name(variable)).ok()) return;
    // The leading "!" makes Read_Settings skip this line; a heading without it would be read as
    // data.
    rt::write(unit, "(A)", "!---- Background /Foreground ----!");
    rt::write(unit, "(2I20)", Background_Colour, Foreground_Colour);
    rt::write(unit, "(A)", "!---- Levels ----!");
    // Written alone on its line, because the reader accepts the colour set only from a line with a
    // single number.
    rt::write(unit, "(I3)", Colour_Set);
    for (int k = 0; k < 20; ++k) {
        const auto& s = Level_Style[static_cast<std::size_t>(k)];
        // Sets 1 and 2 are built in, so only type and width are stored; set 3 needs its colours as
        // well. Any other value writes no level lines, and the reader expects none.
        if (Colour_Set == 1 || Colour_Set == 2) {
            rt::write(unit, "(2I5)", s.Line_Type, s.Line_Width);
        } else if (Colour_Set == 3) {
            const auto& c = User_Colours[static_cast<std::size_t>(k)];
            rt::write(unit, "(I15,2I5)", gui::WRGB(c[0], c[1], c[2]), s.Line_Type, s.Line_Width);
        }
    }
    if (Platform_Tag == "UNIX") {
        rt::write(unit, "(A)", "!---- Browser for Linux version ----!");
        // The width is at least 150 but grows with the command, so a longer browser command is not
        // cut.
        rt::write(unit, "(A)", "  Browser = " + ft::pad(Browser_Command, std::max<std::size_t>(150, Browser_Command.size())));
        rt::write(unit, "(A)", " ");
    }
    rt::close(unit);
}

void Directory_Memory(std::string_view mode) {
    const bool windows = Platform_Tag == "WIND";
    // On Windows KORVANE is tried first and then GDENSMAP; with neither set there is no place for
    // the file and nothing is read or written.
    std::string base = ft::trimmed(env_value(windows ? "KORVANE" : "HOME"));
    if (windows && base.empty()) base = ft::trimmed(env_value("GDENSMAP"));
    if (windows && base.empty()) return;
    const std::string dir_file = base + Path_Separator + (windows ? "gdensmap.dir" : ".gdensmap_dir");
    // This file is only ever read here, while a write goes to dir_file.
    const std::string bar_file =
        windows ? base + Path_Separator + "korvbar.set" : base + Path_Separator + ".qvt" + Path_Separator + "korvbar.set";
    constexpr int unit = 32;
    // A mode starting with "w" or "W" saves the current directory; any other, the empty one
    // included, restores the last. The cast is needed because tolower is undefined for negative
    // char values.
    if (!mode.empty() && std::tolower(static_cast<unsigned char>(mode[0])) == 'w') {
        if (rt::open_write(unit, dir_file).ok()) {
            rt::write(unit, "(A)", ft::trimmed(current_directory()));
            rt::close(unit);
        }
        return;
    }
    std::string line;
    // When this file exists it decides alone: dir_file is not consulted, even if no directory is
    // found in it.
    if (rt::file_exists(bar_file)) {
        if (!rt::open_read(unit, bar_file).ok()) return;
        while (rt::read_record(unit, line).ok()) {
            const std::size_t eq = line.find('=');
            // The first line with "LastD", an "=" and a value after it wins: "LastDir = /data/run"
            // gives "/data/run".
            if (line.find("LastD") == std::string::npos || eq == std::string::npos) continue;
            const std::string value = ft::adjustl(line.substr(eq + 1));
            if (value.empty()) continue;
            Input_Data.Work_Directory = value;
            gui::IOsDirChange(value);
            break;
        }
        rt::close(unit);
        return;
    }
    // The remembered folder goes both to Work_Directory, where the file dialog starts, and to the
    // process itself, so that the two agree.
    if (rt::file_exists(dir_file) && rt::open_read(unit, dir_file).ok()) {
        if (rt::read_record(unit, line).ok() && !ft::is_blank(line)) {
            Input_Data.Work_Directory = ft::trim_right(line);
            gui::IOsDirChange(Input_Data.Work_Directory);
        }
        rt::close(unit);
    }
}

// ------------------------------------------------------------------ the program
namespace {

void open_graphics_after_load() {
    Show_Graphics_Window();
    if (Platform_Tag == "UNIX") Draw_Start_Screen();
}

// The exit sequence; true when the program is to end.
void exit_sequence() {
    if (Data_Modified) {
        odx::Ask_Question("Do you want to save the last modifications?");
        // Only Yes saves. Any other answer drops the changes, and the program ends either way.
        if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes) Save_Input_Data();
    }
    if (Settings_Modified) {
        odx::Ask_Question("Do you want to save the present settings?");
        if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes) Save_Settings("GDENSMAP");
    }
    // Both questions come before this point because they need the window, which is closed last.
    Directory_Memory("write");
    gui::WindowClose();
}

// The kit's file dialogs for the writer of the input file.
bool save_dialog(std::string_view title, std::string_view filter, std::string& name) {
    return file_dialog(title, filter, name, gui::SaveDialog);
}
bool open_dialog(std::string_view title, std::string_view filter, std::string& name) {
    return file_dialog(title, filter, name, gui::LoadDialog);
}

}  // namespace

int Gdensmap_Main(int argc, char** argv) {
    Save_File_Dialog = save_dialog;
    Open_File_Dialog = open_dialog;
    // This must come before the window is opened, because reading the settings there relies on
    // Platform_Tag and Path_Separator.
    Reset_Program_State();
    Open_Main_Window();
    // Set after the reset, which would have emptied it. Only the first argument is used.
    if (argc > 1) Input_Data.Code_File = ft::trimmed(argv[1]);
    if (!ft::is_blank(Input_Data.Code_File)) {
        Open_Command_Line_File();
        if (!Error_Flag) Load_Density_Map();
        // A densmap run that failed left no map of this job to show.
        if (!Error_Flag && !Densmap_Failed) Show_Graphics_Window();
        if (Platform_Tag == "UNIX") Draw_Start_Screen();
    } else {
        // The last directory is restored only when no file was named; a named file brings its own
        // folder.
        Directory_Memory();
        Draw_Start_Screen();
    }
    for (;;) {
        int type = 0;
        gui::Win_Message msg;
        gui::WMessage(type, msg);
        switch (type) {
            case gui::MenuSelect:
                switch (msg.value1) {
                    case Cmd_New: New_Input_Data(); break;
                    case Cmd_Open:
                        Open_Input_File();
                        // An input file is loaded for editing only, while the three map kinds have
                        // data to draw at once.
                        if (!Error_Flag && Input_Kind >= 1 && Input_Kind <= 3) open_graphics_after_load();
                        break;
                    case Cmd_Save: Save_Input_Data(); break;
                    case Cmd_Print: Print_Text_File(); break;
                    case Cmd_Exit:
                    case Cmd_Quit: exit_sequence(); return 1;
                    case Cmd_Densmap:
                        Run_Densmap();
                        // Map_Ready is true only after a finished run, so Load_Density_Map goes
                        // straight to the map and does not run densmap a second time.
                        if (Map_Ready) {
                            Load_Density_Map();
                            if (!Error_Flag) open_graphics_after_load();
                        }
                        break;
                    case Cmd_Output: View_Output_Listing(); break;
                    case Cmd_Plot: open_graphics_after_load(); break;
                    case Cmd_Help: Show_Help(); break;
                    case Cmd_About: Show_About_Box(); break;
                    default: Edit_Input_Page(msg.value1); break;
                }
                break;
            case gui::PushButton:
                if (msg.value1 == 9) Show_Help();
                break;
            case gui::Expose:
                Draw_Start_Screen();
                break;
            case gui::Resize:
                Select_Drawing_Window();
                // The area and units are set again for the new size before the start screen is
                // drawn in them.
                Reset_Graphics_Area();
                Draw_Start_Screen();
                break;
            case gui::CloseRequest:
                // Closing the listing ends only that window. The test for a positive value keeps
                // the markers 0 and -1 from matching, and a close request for any other window
                // ends the program.
                if (msg.win == Output_Window && Output_Window > 0) {
                    gui::WindowCloseChild(Output_Window);
                    // Tells View_Output_Listing to open a new window next time instead of
                    // selecting one that is gone.
                    Output_Window = -1;
                    break;
                }
                exit_sequence();
                return 1;
                break;
            default: break;
        }
    }
}

}  // namespace gdensmap
