/*
 * Runs the windowed program from start to exit: it works out the platform and folders, opens the
 * main window with the log on the left and the graph on the right, then handles messages until an
 * exit or close request. A command-line file or sequential command is run before the first message
 * is read. The parts communicate through shared state: the working directory, the codes in CODFIL,
 * Sequential_Mode and the Graph_ limits. Control_File_Loaded gates the editor and the graph's
 * mouse, repaint and resize handling. The directory-memory file stays open throughout, so a later
 * start without arguments can resume in the same folder.
 */
#include "windowed/windowed_main.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "files/run_files.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/kit.h"
#include "gui/os/kit_os.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "text/fixed_text.h"
#include "windowed/control_file_selection.h"
#include "windowed/pattern_graph.h"
#include "windowed/sequential_runs.h"
#include "windowed/windowed_log.h"
#include "windowed/windowed_state.h"
#include "korvwin_resources.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Held only while Read_Window_Fraction reads the dimension file.
constexpr int dimension_unit = 32;

// A blank name stays empty rather than becoming the root folder, so names built on it are relative
// to the working directory. With "/" as separator, "/home/u  " gives "/home/u/" and "/home/u/" is
// unchanged.
std::string with_separator(std::string dir) {
    dir = std::string(ftext::trim_right(dir));
    if (!dir.empty() && dir.back() != Directory_Separator) dir += Directory_Separator;
    return dir;
}

// A folder that cannot be entered raises nothing: the error code is dropped and the process stays
// where it was.
void change_directory(const std::string& dir) {
    if (ftext::is_blank(dir)) return;
    std::error_code ec;
    std::filesystem::current_path(std::string(ftext::trim_right(dir)), ec);
}

// Rewrites the directory-memory file, held open on its unit, from its start: the working
// directory and the control-file code.
void write_directory_memory() {
    // When the file could not be opened, the program runs on without a memory and each write is
    // skipped.
    if (!Directory_Memory_Open) return;
    rt::rewind(Directory_Memory_Unit);
    rt::write_record(Directory_Memory_Unit, ftext::trim_right(Current_Directory));
    rt::write_record(Directory_Memory_Unit, ftext::trim_right(CODFIL[0]));
}

// Opens the directory-memory file for reading and writing, kept open until exit: made
// afresh, or an existing one with its first line read as the working directory.
void open_directory_memory(bool fresh) {
    const std::string& name = Directory_Memory_File;
    if (fresh || !rt::file_exists(name)) {
        Directory_Memory_Open = rt::open_read_write(Directory_Memory_Unit, name).ok();
        return;
    }
    Directory_Memory_Open = rt::open_old_read_write(Directory_Memory_Unit, name).ok();
    if (!Directory_Memory_Open) return;
    std::string line;
    // Only the folder is taken back; the control-file code in the second line is not read. A blank
    // first line leaves the directory empty, which change_directory then ignores.
    if (rt::read_record(Directory_Memory_Unit, line).ok()) Current_Directory = with_separator(ftext::adjustl(line));
}

// Keeps exactly one of the two mode items checked. It does not touch Sequential_Mode, so each
// caller sets that as well.
void set_mode_menu(bool sequential) {
    gui::WMenuSetState(Command_Sequential, gui::ItemChecked, sequential ? 1 : 0);
    gui::WMenuSetState(Command_Normal, gui::ItemChecked, sequential ? 0 : 1);
}

// Takes what lies between the first and the last quote mark. A text with no mark, or with a single
// one, comes back whole.
std::string unquoted(const std::string& s) {
    const std::size_t a = s.find('"'), b = s.rfind('"');
    if (a != std::string::npos && b != std::string::npos && b > a) return s.substr(a + 1, b - a - 1);
    return s;
}

// A control file named on the command line, with its data file when one is given.
void command_line_file(const std::vector<std::string>& arguments) {
    std::string file, directory;
    // With the directory "/w/" and the argument "sub/x.pcr", the file becomes "x.pcr" and the
    // directory "/w/sub/". The directory must be entered before the opens below, which use bare
    // file names.
    Split_Path(Current_Directory + unquoted(arguments[0]), file, directory);
    Current_Directory = directory;
    change_directory(Current_Directory);
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = file.substr(dot + 1);
        // Only these spellings are cut off, because ".pcr" is added again below. Any other ending
        // belongs to the code: "x.y" leads to "x.y.pcr".
        if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") file = file.substr(0, dot);
    }
    CODFIL[0] = file;
    Multi_Pattern_Flag = false;

    const std::string name = file + ".pcr";
    constexpr int scan_unit = 1;
    if (!rt::open_read(scan_unit, name).ok()) {
        // The run that follows stops on the missing file with the opener's box.
        Error_Message_Box("! Error opening the " + name + " file !");
    } else {
        std::string line;
        // The scan covers at most ten lines; the line read after "!Job" counts as one of them,
        // hence the extra step of i at the end of the body.
        for (int i = 0; i < 10 && rt::read_record(scan_unit, line).ok(); ++i) {
            if (line.find("NPATT") != std::string::npos) {
                Multi_Pattern_Flag = true;
                break;
            }
            if (line.find("!Job") != std::string::npos) {
                std::string next;
                int Job = 0;
                // Only the first number of the line after "!Job" matters. An unreadable one, or
                // another job such as 0, lets the scan go on.
                if (rt::read_record(scan_unit, next).ok() && rt::read_list_from(next, Job).ok() &&
                    (Job == 2 || Job == -2 || Job == 3 || Job == -3)) {
                    // For jobs 2 and 3 of either sign the data code is the control-file code
                    // itself. Setting the flag here also makes the data-file search below be
                    // passed over.
                    CODFIL[1] = CODFIL[0];
                    Multi_Pattern_Flag = true;
                    break;
                }
                ++i;
            }
        }
        rt::close(scan_unit);
    }
    if (!Multi_Pattern_Flag) {
        if (arguments.size() > 1) {
            const std::string data = ftext::adjustl(unquoted(arguments[1]));
            const std::size_t d = data.rfind('.');
            // "d1.xrdml" gives the code "d1" and the extension ".xrdml"; "d1" alone gets ".dat".
            CODFIL[1] = d == std::string::npos ? data : data.substr(0, d);
            Data_Extension[0] = d == std::string::npos ? std::string(".dat")
                                                       : ftext::fit(data.substr(d), Data_Extension_Length);
        }
        const std::string code(ftext::trim_right(CODFIL[1]));
        // Without a second argument the code is still blank from Windowed_Main, so the search
        // always runs. Otherwise it runs only when neither the named file nor the code with ".int"
        // exists.
        if (code.empty() ||
            (!rt::file_exists(code + std::string(ftext::trim_right(Data_Extension[0]))) && !rt::file_exists(code + ".int")))
            Find_Data_File();
    }
    Sequential_Mode = 0;
    set_mode_menu(false);
    Start_Run();
}

// The editor runs beside this program, not awaited; the kit splits the command into its
// words itself, and the quotes keep a file name with blanks one word.
void start_editor() { gui::IOsCommand("pardit \"" + std::string(ftext::trim_right(CODFIL[0])) + ".pcr\"", 0); }

}  // namespace

// The first line containing "shorten" decides, even if its value cannot be read; later ones are
// not looked at. The match is case-sensitive and sees only the first 512 characters of a line. The
// value is returned without a range check, so 2.5 stays 2.5.
float Read_Window_Fraction(const std::string& dimension_file) {
    float fraction = 0.7f;
    if (!rt::file_exists(dimension_file) || !rt::open_read(dimension_unit, dimension_file).ok()) return fraction;
    std::string line;
    while (rt::read_record(dimension_unit, line).ok()) {
        line = line.substr(0, std::min<std::size_t>(line.size(), 512));
        if (line.find("shorten") == std::string::npos) continue;
        const std::size_t eq = line.find('=');
        float v = 0.0f;
        if (eq != std::string::npos && rt::read_list_from(line.substr(eq + 1), v).ok()) fraction = v;
        break;
    }
    rt::close(dimension_unit);
    return fraction;
}

void Windowed_Main(const std::vector<std::string>& arguments) {
    Output_Unit = rt::screen_unit;
    Sequential_Command.clear();
    for (std::string& e : Data_Extension) e.clear();
    Window_Fraction = 0.7f;

    const int system = gui::IOsSystem();
    Platform_Word = system == gui::OsWindows ? "WIND" : "UNIX";
    Platform_Tag = system == gui::OsWindows ? "WIN" : system == gui::OsLinux ? "LIN" : "MAC";
    // Must be set before the first call of with_separator, which appends it.
    Directory_Separator = gui::IOsDirSeparator();
    Suite_Directory = with_separator(rt::get_env(Platform_Word == "WIND" ? "KORVANE" : "HOME"));
    Directory_Memory_File = ftext::adjustl(Suite_Directory + (Platform_Word == "WIND" ? "korvane.dir" : ".korvane_dir"));
    Window_Fraction = Read_Window_Fraction(Suite_Directory + "korvane.dim");

    // With arguments the program works from the folder it was started in and begins a new memory
    // file; without them it returns to the remembered folder.
    if (!arguments.empty()) {
        std::error_code ec;
        Current_Directory = with_separator(std::filesystem::current_path(ec).string());
        open_directory_memory(true);
    } else {
        Current_Directory.clear();
        open_directory_memory(false);
    }
    change_directory(Current_Directory);

    // The menu and the dialog of the sequential options, from the program's resources.
    std::vector<std::string> faults;
    // Loaded before the window is opened, since the window asks for its menu by identifier. Faults
    // are only printed and the start goes on.
    gui::load_resources(gui::resources::korvwin(), &faults);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    gui::MainWindowOptions main;
    main.title = "Korvane Program";
    // A fraction of 0.7 on a screen of 1920 x 1080 gives a window of 1344 x 756.
    main.width = static_cast<int>(std::lround(gui::WInfoScreen(gui::ScreenWidth) * Window_Fraction));
    main.height = static_cast<int>(std::lround(gui::WInfoScreen(gui::ScreenHeight) * Window_Fraction));
    main.menu = Main_Menu;
    gui::WindowOpen(main);
    const int client_width = gui::WInfoWindow(gui::root_window, gui::WindowWidth);
    const int client_height = gui::WInfoWindow(gui::root_window, gui::WindowHeight);
    // The log takes 45 percent, rounded down, and the graph the remainder, so no column is lost: a
    // client width of 1344 splits into 604 and 740.
    const int log_width = client_width * 9 / 20;
    gui::ChildWindowOptions log;
    log.x = 0;
    log.y = 0;
    log.width = log_width;
    log.height = client_height;
    log.title = "Korvane run log";
    gui::WindowOpenChild(Log_Window, log);
    gui::WEditFile(" ");
    gui::ChildWindowOptions graph;
    graph.x = log_width;
    graph.y = 0;
    graph.width = client_width - log_width;
    graph.height = client_height;
    graph.title = "Pattern";
    gui::WindowOpenChild(Graph_Window, graph);
    gui::IGrSelect(gui::SelectWindow, Graph_Window);
    gui::IGrAreaClear();

    // A blank data code tells command_line_file that a data file must still be found.
    CODFIL[1].clear();
    Data_Extension[0].clear();

    if (!arguments.empty()) {
        // Only the first three letters count, in either case, so "SEQ" and "Cycle" both choose the
        // sequential runs.
        std::string head = std::string(ftext::trim_right(arguments[0])).substr(0, 3);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == "seq" || head == "cyc") {
            // The remaining arguments are joined with single blanks: "seq", "a", "b" gives the
            // command "a b".
            for (std::size_t i = 1; i < arguments.size(); ++i)
                Sequential_Command += (i > 1 ? " " : "") + std::string(ftext::trim_right(arguments[i]));
            Sequential_Command = ftext::adjustl(Sequential_Command);
            Sequential_Mode = 1;
            set_mode_menu(true);
            if (Sequential_Command.find("multi_pattern") != std::string::npos) Multi_Pattern_Flag = true;
            Sequential_Runs(Sequential_Command);
            Graph_Rescale_Request = true;
            Control_File_Loaded = true;
        } else {
            command_line_file(arguments);
            Control_File_Loaded = true;
        }
    }

    // The band's state outlives single messages: x1, y1 is the corner where the button went down
    // and x2, y2 the corner last drawn, which the next move needs to erase it.
    bool dragging = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (bool running = true; running;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Taken anew for each message, because a Load handled earlier may have changed it.
        const bool graph_ready = Graph_Window > 0 && Control_File_Loaded;
        switch (type) {
            case gui::MenuSelect:
                switch (m.value1) {
                    case Command_Load:
                        if (Sequential_Mode != 0) {
                            // A command left from the program's start must not be reused by a Load
                            // from the menu.
                            Sequential_Command.clear();
                            Sequential_Runs(Sequential_Command);
                            Graph_Rescale_Request = true;
                            Control_File_Loaded = true;
                        } else {
                            int cancelled = 0;
                            Select_Control_File(cancelled);
                            if (cancelled == 0) {
                                Start_Run();
                                Control_File_Loaded = true;
                            }
                            // A cancelled choice leaves the control-file code at the
                            // working folder: a later Run stops at its open.
                        }
                        break;
                    case Command_Run:
                        // Before any Load the code is blank, and the run stops at its open.
                        write_directory_memory();
                        Start_Run();
                        break;
                    case Command_Exit: running = false; break;
                    case Command_Sequential:
                        set_mode_menu(true);
                        // Changes only the mode; the next Load then takes the sequential branch.
                        Sequential_Mode = 1;
                        break;
                    case Command_Normal:
                        set_mode_menu(false);
                        Sequential_Mode = 0;
                        break;
                    case Command_Edit:
                        // Before a load the code may be blank, and there would be no file to edit.
                        if (Control_File_Loaded) start_editor();
                        break;
                    default: break;
                }
                break;
            case gui::MouseButDown:
                // A press on another window carries its position in that window's units: a band
                // started there would be drawn at the wrong place on the graph and its release
                // would zoom to a range the user never marked (a wrong zoom), so only the graph's
                // own presses start one.
                if (!graph_ready || m.win != Graph_Window) break;
                gui::WindowSelect(Graph_Window);
                gui::IGrSelect(gui::SelectWindow, Graph_Window);
                if (m.value1 == 1) {
                    // In XOR mode drawing the same rectangle twice restores the pixels beneath, so
                    // the band can move without redrawing the curves.
                    gui::IGrPlotMode(gui::PlotXOR);
                    gui::IGrColourName("Red");
                    gui::IGrLineType(gui::LineDashed);
                    x1 = x2 = m.gx;
                    y1 = y2 = m.gy;
                    // This first band has no size, but it gives the first move something to erase.
                    gui::IGrRectangle(x1, y1, x2, y2);
                    dragging = true;
                } else if (m.value1 == 3) {
                    // Button 3 undoes a zoom by taking the limits from the pattern again. The
                    // frame follows the new limits and the curves come last; the argument 1 marks
                    // a repaint, which leaves the background in the difference curve.
                    Scale_Pattern_Graph();
                    Draw_Graph_Frame();
                    Draw_Pattern_Graph(1);
                }
                break;
            case gui::MouseMove:
                if (!dragging || !Control_File_Loaded) break;
                // Erases the band at its old corner; the second call draws it at the new one.
                gui::IGrRectangle(x1, y1, x2, y2);
                x2 = m.gx;
                y2 = m.gy;
                gui::IGrRectangle(x1, y1, x2, y2);
                break;
            case gui::MouseButUp:
                // A release whose press was not on the graph has no first corner of its
                // own: zooming from an earlier band's corner would show a wrong range.
                if (!graph_ready || m.value1 != 1 || !dragging) break;
                gui::IGrSelect(gui::SelectWindow, Graph_Window);
                // Normal plotting is restored before the size test, so a plain click does not
                // leave later drawing in XOR mode.
                gui::IGrPlotMode(gui::PlotNormal);
                gui::IGrLineType(gui::LineSolid);
                dragging = false;
                x2 = m.gx;
                y2 = m.gy;
                // A press and release at one spot is a click, not a range, and keeps the present
                // limits.
                if (std::fabs(x2 - x1) <= 0.001 && std::fabs(y2 - y1) <= 0.001) break;
                {
                    double wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
                    // Both corners are converted while the units of the graph on screen still
                    // hold; drawing the new frame first would give them other values.
                    gui::IPgUnitsFromGrUnits(x1, y1, wx1, wy1);
                    gui::IPgUnitsFromGrUnits(x2, y2, wx2, wy2);
                    // The band may be dragged in any direction, so the corners are put in order
                    // here.
                    Graph_X_Min = static_cast<float>(std::min(wx1, wx2));
                    Graph_X_Max = static_cast<float>(std::max(wx1, wx2));
                    Graph_Y_Min = static_cast<float>(std::min(wy1, wy2));
                    Graph_Y_Max = static_cast<float>(std::max(wy1, wy2));
                    // The same share of the height as in the full scaling: a zoom to 100..350
                    // gives a step of 20.
                    Graph_Y_Step = 0.08f * (Graph_Y_Max - Graph_Y_Min);
                    Draw_Graph_Frame();
                    Draw_Pattern_Graph(1);
                }
                break;
            case gui::Expose:
                if (!graph_ready) break;
                gui::WindowSelect(Graph_Window);
                // Puts the stored picture back without computing the curves again.
                gui::WBitmapPut(Graph_Bitmap);
                break;
            case gui::Resize:
                // The main window's resize as well as the graph's own.
                if (!graph_ready) break;
                // Drawn anew for the new size. The limits are not rescaled, so a zoom survives the
                // resize.
                Draw_Graph_Frame();
                Draw_Pattern_Graph(1);
                break;
            case gui::CloseRequest: running = false; break;
            default: break;
        }
    }

    // Exit and a close request both arrive here, so the last folder and control-file code are
    // stored before the unit is closed.
    write_directory_memory();
    if (Directory_Memory_Open) rt::close(Directory_Memory_Unit);
    gui::WindowClose();
}

}  // namespace korvane
