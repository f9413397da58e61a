#pragma once
// korvbar's settings: the suite's program paths, what runs after an engine run, the user's
// external programs and the last working directory, kept in the text file korvbar.set
// (read by gdensmap, wvalsum and Zentrel as well), and the platform data derived at start.
#include <array>
#include <string>
#include <string_view>

namespace korvbar {

struct Tool_Entry {
    std::string Label;    // menu text, at most 20 characters
    std::string Command;  // command line, held whole (a path cut short names another program)
};

// Texts are kept without their trailing blanks, each cut to its field's width.
struct Toolbar_Settings_Type {
    std::string Platform_Tag;         // "WIND", "LINU" or "MACO"
    char Directory_Separator = '/';
    std::string Suite_Directory;      // $KORVANE with a separator at its end; blank when unset
    std::string Dimension_File;       // Suite_Directory + "korvane.dim"
    std::string Settings_File;        // where korvbar.set lives
    std::string Help_Directory;
    std::string Docs_Directory;
    std::string Editor;
    std::string Browser;
    std::string PDF_Viewer;
    std::string PS_Viewer;
    std::string VESTA_Path;
    std::string Behaviour = "Expose";
    std::string Console_Prefix;
    std::string Engine_Program = "korvwin";
    std::string Terminal_Program;
    std::string File_Manager;
    bool Run_Densmap = false;
    bool Run_Kaleidon = false;
    bool Run_Zentrel = false;
    bool Run_Zentrel2006 = false;
    bool Run_VESTA = false;
    bool Run_Korvcon = false;
    int Tools_Count = 0;
    std::array<Tool_Entry, 3> Tools;
    std::string Last_Directory;
};

inline Toolbar_Settings_Type Toolbar_Settings;

inline constexpr std::size_t Label_Width = 20;

// Platform data and defaults, then korvbar.set when it exists; a LastDirectory line makes
// that folder the working directory (and the current file's folder).
void Read_Toolbar_Settings();
// Writes korvbar.set whole; a mode beginning with "dialog_box" then says where.
void Write_Toolbar_Settings(std::string_view mode);

// One line of korvbar.set as the reader takes it (exposed for the settings' own checks).
void Read_Settings_Line(std::string_view line);

// The file's place for the platform: $HOME/.qvt/korvbar.set off Windows.
std::string Settings_File_Place();

}  // namespace korvbar
