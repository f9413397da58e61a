#pragma once
// Program-wide state of Zentrel that the window-free modules share: the pattern store,
// the profile file shown, the recent-files list and the boxes through which the
// modules speak to the user (the windowed program puts its kit boxes behind them).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/diffraction_pattern.h"
#include "zentrel/prf_profile.h"

namespace zentrel {

inline constexpr int Max_Store_Slots = 2000;

// "/" on Linux and macOS; joins directory and file name in every path built.
inline char Path_Sep = '/';
inline char& Path_Separator = Path_Sep;

// The pattern store: slots 1..nperfiles of the two parallel arrays (element 0 unused).
inline int nperfiles = 0;
inline std::vector<odx::Diffraction_Pattern> Store_Pattern(Max_Store_Slots + 2);
inline std::vector<Prf_Profile> Store_Profile(Max_Store_Slots + 2);

// Slot of the profile file shown in the main window (0 when none), and whether the
// main window holds a profile read from a profile file.
inline int ProfilePRFactive = 0;
inline bool ProfilePRFloaded = false;

// The store as one record: the patterns and file sides of the slots, the count of slots
// in use and the slot of the shown profile file.
struct Pattern_Store_Type {
    std::vector<odx::Diffraction_Pattern>& pattern;
    std::vector<Prf_Profile>& prf;
    int& nperfiles;
    int& ProfilePRFactive;
};
inline Pattern_Store_Type Pattern_Store{Store_Pattern, Store_Profile, nperfiles, ProfilePRFactive};

// The five most recent files of the File menu, entry 1 the newest, "-" when empty.
inline std::array<std::string, 5> Recent_Files{"-", "-", "-", "-", "-"};

// Boxes. Error_Box shows a text in the library's error box ("Error Message");
// Yes_No_Box asks with a title and returns true for Yes (No is the preset button).
// Recent_Files_Changed redraws the File menu's entries. The program sets them (the
// windowed one to the library's boxes); unset, an error goes to the screen and a
// question is answered No.
inline std::function<void(std::string_view)> Error_Box;
inline std::function<bool(std::string_view title, std::string_view text)> Yes_No_Box;
inline std::function<void()> Recent_Files_Changed;
// Question_Box asks a question in the library's question box (Yes preset) and returns true
// for Yes; unset, Yes_No_Box asks it.
inline std::function<bool(std::string_view text)> Question_Box;
// Info_Box shows a text in the library's information box ("Information Message");
// unset, nothing is shown (the console programs write their results to the screen).
inline std::function<void(std::string_view)> Info_Box;

void Show_Zentrel_Error(std::string_view text);
void Show_Zentrel_Information(std::string_view text);
bool Ask_Zentrel_Yes_No(std::string_view title, std::string_view text);
bool Ask_Zentrel_Question(std::string_view text);
// Update_Recent_Files_Menu: the File menu's list, through Recent_Files_Changed.
void Update_Recent_Files_Menu();

}  // namespace zentrel
