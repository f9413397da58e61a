#include "zentrel/preferences.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

const char* const header_line = "<<<<< Preferences setting file (do not edit and modify) >>>>>";

// A text line read into a value of n characters: padded or cut, kept without trailing blanks.
std::string text_value(std::string_view s, std::size_t n) { return ftext::trimmed(ftext::fit(s, n)); }

struct Line_Reader {
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool read(std::string& s) {
        if (next >= lines.size()) return false;  // past the last line lines[next] would be out of bounds
        s = lines[next++];
        return true;
    }
    void back() {
        if (next > 0) --next;
    }
};

}  // namespace

std::string Preferences_File_Name_Of(std::string_view version) {
    const auto dot = version.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string name = "zentr";
    name += version[dot - 1];
    name += std::string(version.substr(dot + 1, 2));
    name += ".set";
    return ftext::trimmed(ftext::fit(name, 20));
}

void Init_Multi_Plot_Styles() {
    const Display_Preferences_Type defaults;
    Display_Preferences = defaults;
    Environment_Preferences.always_save_context = false;
    Environment_Preferences.use_internal_editor = true;
}

void Default_Plot_Preferences() { Init_Multi_Plot_Styles(); }

void Set_Platform_Preference_Defaults() {
    Main_Width = 800;
    Main_Height = 500;
    Main_Back_Colour = RGB(130, 200, 130);
    Main_Text_Colour = RGB(0, 0, 255);
    Main_Window_Flag = true;
    Environment_Preferences.text_editor = "gedit";
    Environment_Preferences.web_navigator = "firefox";
    Environment_Preferences.pdf_reader = "acroread";
    Environment_Preferences.cif_viewer.clear();
    Environment_Preferences.ps_viewer.clear();
    Environment_Preferences.compression_program = "gzip";
    Environment_Preferences.engine_executable = "korvwin";
    Environment_Preferences.console_prefix = "xterm -e";
}

std::string Preferences_File_Path(std::string_view /*mode*/, bool make_folder) {
    // On Linux both modes keep the file in the folder .qvt of the home directory.
    const char* home = std::getenv("HOME");
    const std::string folder = std::string(home ? home : "") + Path_Sep + ".qvt";
    if (make_folder && !std::filesystem::is_directory(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    return ftext::trimmed(folder + Path_Sep + Pref_File_Name);
}

void Write_Preferences(bool& error, std::string& message, std::string_view mode) {
    error = true;
    const std::string path = Preferences_File_Path(mode, true);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        message = "Unable to write setting file";
        return;
    }
    const Display_Preferences_Type& d = Display_Preferences;
    const Environment_Preferences_Type& e = Environment_Preferences;
    std::vector<std::string> lines;
    auto put = [&](std::string s) { lines.push_back(std::move(s)); };
    put(header_line);
    put(ftext::trimmed(Prog_Name) + " " + ftext::trimmed(Prog_Version) + " " + ftext::trimmed(Prog_Date));
    put("<-- Main window Preferences -->");
    put(rt::format("(2I5,2I10,L3)", Main_Width, Main_Height, Main_Back_Colour, Main_Text_Colour, Main_Window_Flag));
    put("<-- Environment Preferences -->");
    put(rt::format("(2L3)", e.always_save_context, e.use_internal_editor));
    put(ftext::trimmed(ftext::fit(e.suite_directory, 512)));
    for (const std::string* t : {&e.text_editor, &e.web_navigator, &e.pdf_reader, &e.cif_viewer, &e.ps_viewer,
                                 &e.compression_program})
        put(ftext::pad(ftext::fit(*t, 200), 200));
    put(ftext::trimmed(ftext::fit(e.engine_executable, 30)));
    put(ftext::trimmed(ftext::fit(e.console_prefix, 30)));
    put("<-- Profile Data Preferences -->");
    for (const Curve_Style& c : d.curve_style)
        put(rt::format("(6I10,L3)", c.line_colour, c.line_style, c.pitch, c.marker_colour, c.marker_type, c.marker_size,
                       c.match_colour));
    put("<-- Graph 2D Preferences -->");
    put(ftext::pad(ftext::fit(d.title_single, 50), 50));
    put(ftext::pad(ftext::fit(d.title_multi, 50), 50));
    put(rt::format("(3I10,L3)", d.frame_background, d.frame_foreground, d.excluded_colour, d.show_excluded));
    put(rt::format("(5I10)", d.title_colour, d.title_position, d.title_font, d.title_style, d.title_size));
    put(rt::format("(5I10)", d.label_x_colour, d.label_x_position, d.label_x_font, d.label_x_style, d.label_x_size));
    put(rt::format("(5I10)", d.label_y_colour, d.label_y_position, d.label_y_font, d.label_y_style, d.label_y_size));
    put(rt::format("(4I10)", d.legend_position, d.legend_font, d.legend_style, d.legend_size));
    put(rt::format("(5I10)", d.scale_x_colour, d.scale_x_format, d.scale_x_font, d.scale_x_style, d.scale_x_size));
    put(rt::format("(5I10)", d.scale_y_colour, d.scale_y_format, d.scale_y_font, d.scale_y_style, d.scale_y_size));
    put("<-- Preferences Profile PRF-->");
    put(rt::format("(5I10)", d.ycalc_colour, d.ycalc_line_style, d.ycalc_pitch, d.ycalc_marker_type, d.ycalc_marker_size));
    put(rt::format("(5I10)", d.ydif_colour, d.ydif_line_style, d.ydif_pitch, d.ydif_marker_type, d.ydif_marker_size));
    put(rt::format("(2I10,L3)", d.reflexion_colour, d.reflexion_pitch, d.live_reflexions));
    put(rt::format("(I10,4L3)", d.excluded_colour, d.show_excluded, d.ignore_excluded_at_sides, d.excluded_match_foreground,
                   d.hide_negative));
    put("<-- Graph 2D Contour Preferences -->");
    put(ftext::pad(ftext::fit(d.contour_title, 120), 120));
    put(rt::format("(4I10)", d.contour_background, d.contour_foreground, d.contour_min_z_colour, d.contour_max_z_colour));
    put(rt::format("(3I10)", d.contour_type, d.custom_levels, d.contour_levels));
    put(rt::format("(20I10)", d.custom_colours));
    put("<-- Graph 3D Preferences -->");
    put(ftext::pad(ftext::fit(d.graph3d_title, 50), 50));
    put(rt::format("(I10)", d.graph3d_background));
    put("<-- Graph 3D Surface Preferences -->");
    put(ftext::pad(ftext::fit(d.surface_title, 50), 50));
    put(rt::format("(4I10)", d.surface_background, d.surface_lattice, d.surface_min_z_colour, d.surface_max_z_colour));
    put(rt::format("(I10)", d.surface_type));
    put("<-- QuickView PRF Preferences -->");
    put(rt::format("(2I10)", d.quickview_background, d.quickview_foreground));
    put(rt::format("(L3)", d.quickview_show_excluded));
    put(rt::format("(I10)", d.quickview_excluded_colour));
    for (const std::string& s : lines) out << s << '\n';
    out.close();
    if (!out) {
        message = "Unable to write setting file";
        return;
    }
    error = false;
}

void Read_Preferences(std::string_view file_name, bool& error, std::string& message) {
    error = true;
    Line_Reader in;
    {
        std::ifstream f(ftext::trimmed(file_name), std::ios::binary);
        if (!f) {
            message = "Unable to read setting file";
            return;
        }
        std::string s;
        while (std::getline(f, s)) {
            if (!s.empty() && s.back() == '\r') s.pop_back();  // back() of an empty line is undefined
            in.lines.push_back(std::move(s));
        }
    }
    Display_Preferences_Type& d = Display_Preferences;
    Environment_Preferences_Type& e = Environment_Preferences;
    std::string s;
    bool failed = false;
    // One line read with a format; a failed read of a checked line ends the reading.
    auto line = [&](std::string_view msg, std::string_view fmt, auto&... values) {
        if (failed) return;
        const bool ok = in.read(s) && rt::read_from(s, fmt, values...).ok();
        if (!ok && !msg.empty()) {
            message = std::string(msg);
            failed = true;
        }
    };
    auto text = [&](std::string_view msg, std::string* value, std::size_t width) {
        if (failed) return;
        if (!in.read(s)) {
            if (!msg.empty()) {
                message = std::string(msg);
                failed = true;
            }
            return;
        }
        if (value) *value = text_value(s, width);
    };

    text("Error reading line 1 of header", nullptr, 100);
    text("Error reading line 2 of header", nullptr, 100);
    text("Error reading line 1 of main window preferences values", nullptr, 100);
    line("Error reading main window preferences values", "(2I5,2I10,L3)", Main_Width, Main_Height, Main_Back_Colour,
         Main_Text_Colour, Main_Window_Flag);
    text("Error reading title section environment", nullptr, 100);
    line("", "(2L3)", e.always_save_context, e.use_internal_editor);
    text("", &e.suite_directory, 512);
    text("", &e.text_editor, 200);
    text("", &e.web_navigator, 200);
    text("", &e.pdf_reader, 200);
    text("", &e.cif_viewer, 200);
    text("", &e.ps_viewer, 200);
    text("Error reading enviroment preferences values", &e.compression_program, 200);
    if (!failed) {
        // Files of older versions have no engine or prefix line.
        if (!in.read(s)) {
            message = "Error reading enviroment preferences values";
            failed = true;
        } else if (s.find("korvcon") != std::string::npos || s.find("korvwin") != std::string::npos) {
            e.engine_executable = text_value(s, 30);
        } else {
            in.back();
        }
    }
    if (!failed) {
        if (!in.read(s)) {
            message = "Error reading enviroment preferences values";
            failed = true;
        } else if (s.find('<') != std::string::npos) {
            in.back();
        } else if (!ftext::is_blank(s)) {
            e.console_prefix = text_value(s, 30);
        }
    }
    text("Error reading title section profiles data", nullptr, 100);
    for (Curve_Style& c : d.curve_style)
        line("Error reading setting of profiles data", "(6I10,L3)", c.line_colour, c.line_style, c.pitch, c.marker_colour,
             c.marker_type, c.marker_size, c.match_colour);
    text("Error reading title section graphic 2D", nullptr, 100);
    text("", &d.title_single, 50);
    text("", &d.title_multi, 50);
    line("", "(3I10,L3)", d.frame_background, d.frame_foreground, d.excluded_colour, d.show_excluded);
    line("", "(5I10)", d.title_colour, d.title_position, d.title_font, d.title_style, d.title_size);
    line("", "(5I10)", d.label_x_colour, d.label_x_position, d.label_x_font, d.label_x_style, d.label_x_size);
    line("", "(5I10)", d.label_y_colour, d.label_y_position, d.label_y_font, d.label_y_style, d.label_y_size);
    line("", "(4I10)", d.legend_position, d.legend_font, d.legend_style, d.legend_size);
    line("", "(5I10)", d.scale_x_colour, d.scale_x_format, d.scale_x_font, d.scale_x_style, d.scale_x_size);
    line("Error reading graphic 2D preferences values", "(5I10)", d.scale_y_colour, d.scale_y_format, d.scale_y_font,
         d.scale_y_style, d.scale_y_size);
    text("", nullptr, 100);
    line("", "(5I10)", d.ycalc_colour, d.ycalc_line_style, d.ycalc_pitch, d.ycalc_marker_type, d.ycalc_marker_size);
    line("", "(5I10)", d.ydif_colour, d.ydif_line_style, d.ydif_pitch, d.ydif_marker_type, d.ydif_marker_size);
    line("", "(2I10,L3)", d.reflexion_colour, d.reflexion_pitch, d.live_reflexions);
    line("Error reading PRF preferences values", "(I10,4L3)", d.excluded_colour, d.show_excluded, d.ignore_excluded_at_sides,
         d.excluded_match_foreground, d.hide_negative);
    text("", nullptr, 100);
    text("", &d.contour_title, 120);
    line("", "(4I10)", d.contour_background, d.contour_foreground, d.contour_min_z_colour, d.contour_max_z_colour);
    line("", "(3I10)", d.contour_type, d.custom_levels, d.contour_levels);
    line("Error reading graphic 2D contour preferences values", "(20I10)", d.custom_colours);
    text("", nullptr, 100);
    text("", &d.graph3d_title, 50);
    line("Error reading graphic 3D preferences values", "(I10)", d.graph3d_background);
    text("", nullptr, 100);
    text("", &d.surface_title, 50);
    line("", "(4I10)", d.surface_background, d.surface_lattice, d.surface_min_z_colour, d.surface_max_z_colour);
    line("Error reading graphic 3D Surface preferences values", "(I10)", d.surface_type);
    text("", nullptr, 100);
    line("", "(2I10)", d.quickview_background, d.quickview_foreground);
    line("", "(L3)", d.quickview_show_excluded);
    line("Error reading QuickView preferences values", "(I10)", d.quickview_excluded_colour);
    if (failed) return;
    error = false;
}

}  // namespace zentrel
