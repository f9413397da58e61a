#pragma once
// Zentrel's preferences: the look of every plot (Display_Preferences), the outside
// programs and paths (Environment_Preferences), the main window's values, and the
// preferences file zentr050.set that keeps them in 59 positional lines.
#include <array>
#include <string>
#include <string_view>

namespace zentrel {

// Colours are red + 256 green + 65536 blue.
constexpr int RGB(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The look of one pattern curve; profile k is drawn with style ((k - 1) mod 12) + 1.
struct Curve_Style {
    int line_colour = 0;
    int line_style = 0;  // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash, 4 dot-dot-dash
    int pitch = 1;       // 1 to 5
    int marker_colour = 0;
    int marker_type = 2;  // 1 none, 2 circle, 3-8 custom1-6
    int marker_size = 5;  // 1 to 30
    bool match_colour = true;
};

// Red, blue, yellow, green, magenta, cyan, then the same six again.
constexpr std::array<Curve_Style, 12> Default_Curve_Styles() {
    constexpr int colours[6] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
    std::array<Curve_Style, 12> s{};
    for (int k = 0; k < 12; ++k) {
        s[std::size_t(k)].line_colour = colours[k % 6];
        s[std::size_t(k)].marker_colour = colours[k % 6];
    }
    return s;
}

struct Display_Preferences_Type {
    std::array<Curve_Style, 12> curve_style = Default_Curve_Styles();
    // Graph 2D
    std::string title_single;                     // 50 characters
    std::string title_multi = "Plot multi file";  // 50 characters
    int frame_background = RGB(150, 200, 150);
    int frame_foreground = RGB(235, 235, 235);
    int title_position = 3, title_colour = RGB(128, 0, 64), title_font = 1, title_style = 1, title_size = 20;
    int label_x_position = 3, label_x_colour = RGB(0, 64, 128), label_x_font = 1, label_x_style = 1, label_x_size = 15;
    int label_y_position = 7, label_y_colour = RGB(0, 64, 128), label_y_font = 1, label_y_style = 1, label_y_size = 15;
    int legend_position = 3, legend_font = 1, legend_style = 1, legend_size = 10;
    int scale_x_format = 0, scale_x_colour = 0, scale_x_font = 1, scale_x_style = 1, scale_x_size = 12;
    int scale_y_format = 0, scale_y_colour = 0, scale_y_font = 1, scale_y_style = 1, scale_y_size = 12;
    // PRF profile
    int ycalc_colour = RGB(0, 0, 0);
    int ydif_colour = RGB(0, 0, 255);
    int reflexion_colour = RGB(0, 128, 0);
    int ycalc_line_style = 0, ydif_line_style = 0;
    int ycalc_pitch = 1, ydif_pitch = 1, reflexion_pitch = 1;
    int ycalc_marker_type = 2, ydif_marker_type = 2;
    int ycalc_marker_size = 5, ydif_marker_size = 5;
    bool live_reflexions = false;
    bool show_excluded = true;
    int excluded_colour = RGB(192, 192, 192);
    bool excluded_match_foreground = true;
    bool ignore_excluded_at_sides = false;
    bool hide_negative = true;
    // 2-D contour
    std::string contour_title = "Plot 2D contour multi file";  // 120 characters
    int contour_background = RGB(214, 214, 214);
    int contour_foreground = RGB(255, 255, 202);
    int contour_min_z_colour = RGB(50, 50, 235);
    int contour_max_z_colour = RGB(235, 50, 50);
    int contour_type = 1;
    int custom_levels = 20;
    int contour_levels = 30;
    std::array<int, 20> custom_colours{
        RGB(0, 0, 191),     RGB(0, 0, 251),     RGB(23, 23, 255),   RGB(62, 62, 255),  RGB(31, 131, 184),
        RGB(78, 176, 214),  RGB(128, 128, 255), RGB(3, 222, 222),   RGB(103, 254, 213), RGB(10, 245, 169),
        RGB(10, 245, 128),  RGB(16, 248, 33),   RGB(135, 222, 18),  RGB(199, 247, 53), RGB(234, 234, 0),
        RGB(255, 255, 0),   RGB(255, 62, 62),   RGB(255, 60, 60),   RGB(255, 0, 0),    RGB(223, 0, 0)};
    // 3-D views
    std::string graph3d_title = "Plot 3D multi file";  // 50 characters
    int graph3d_background = RGB(220, 200, 253);
    std::string surface_title = "Plot 3D surface multi file";  // 50 characters
    int surface_background = RGB(193, 193, 132);
    int surface_lattice = RGB(198, 255, 198);
    int surface_min_z_colour = RGB(128, 0, 0);
    int surface_max_z_colour = RGB(255, 255, 0);
    int surface_type = 1;
    // Quick view
    int quickview_background = RGB(164, 202, 246);
    int quickview_foreground = RGB(255, 255, 255);
    bool quickview_show_excluded = true;  // the quick view paints the excluded regions of its file
    int quickview_excluded_colour = RGB(192, 192, 192);
    int quickview_selection = -1;  // the quick view's selection, -1 none; not kept in the file
};

struct Environment_Preferences_Type {
    std::string suite_directory;      // 512 characters
    std::string engine_executable;    // 30 characters
    bool always_save_context = false;
    std::string text_editor;          // 200 characters
    bool use_internal_editor = true;
    std::string web_navigator;        // 200 characters each
    std::string pdf_reader;
    std::string cif_viewer;
    std::string ps_viewer;
    std::string compression_program;
    std::string console_prefix;       // 30 characters
};

inline Display_Preferences_Type Display_Preferences;
// The title of the 2-D plot of several profiles, as the buffer files set it.
inline std::string& Multi_Plot_Title = Display_Preferences.title_multi;
inline Environment_Preferences_Type Environment_Preferences;

// Program texts and the main window's values kept in the file.
inline std::string Prog_Name = "Zentrel-2006";
inline std::string Prog_Version = "Version: 0.50";
inline std::string Prog_Date = "June 2013";
inline std::string Pref_File_Name = "zentr050.set";
inline int Main_Width = 800;
inline int Main_Height = 500;
inline int Main_Back_Colour = RGB(130, 200, 130);
inline int Main_Text_Colour = RGB(0, 0, 255);
inline bool Main_Window_Flag = true;  // kept in the file with the main-window values; nothing acts on it

// "zentr", the character before the last "." of the version text, the two after it and
// ".set"; blank when the text holds no ".".
std::string Preferences_File_Name_Of(std::string_view version);

// The defaults of the plot settings and of the two environment flags.
void Init_Multi_Plot_Styles();
void Default_Plot_Preferences();
// The main-window values and the Linux defaults of the environment texts.
void Set_Platform_Preference_Defaults();

// The full name of the preferences file: on Linux HOME/.qvt/ and the file name for
// both modes ("local" and "global"); the folder is made when make_folder is set.
std::string Preferences_File_Path(std::string_view mode, bool make_folder = false);

// error true unless the file was written; message "Unable to write setting file".
void Write_Preferences(bool& error, std::string& message, std::string_view mode);
// error true unless the whole file was read; the values read before a failure stay.
void Read_Preferences(std::string_view file_name, bool& error, std::string& message);

}  // namespace zentrel
