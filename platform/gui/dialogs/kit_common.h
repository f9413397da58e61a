#pragma once
// Common dialogs and documents: several files chosen at once, the colour chooser, an
// editor window whose text the user changes and saves, and help documents.
//
// WSelectFile with MultiFile lets the user choose several files of one folder. The name is
// then one full path when one file was chosen, or else the folder followed by the file
// names, each part ended by a NUL character ("/data\0a.dat\0b.dat\0").
//
// An editor opened by WEditFile with mode EditModify takes the user's typing; WEditSave
// writes its text back to its file (so does the user's save key, Ctrl+S, in the window);
// an editor opened without a file asks for one in a save dialog first (left: nothing is
// written), and keeps it for the next save.
//
// WHelpFile shows a document by its kind: .htm, .html and .pdf through the desktop's
// opener (xdg-open), .chm through its HTML twin (the same name with .html, else .htm).
// A document that is not there is named in an information box. The headless backend
// journals the call and starts nothing.
//
// Headless script items (kit_model.h): files <folder>|<name>|<name>... answers the next
// file dialog with several files; colour <r> <g> <b> | colour cancel answers the next
// colour chooser; edit <win> <text...> types a line at the end of an editor; editsave
// <win> is the user's save.
#include <string>
#include <string_view>
#include <vector>


namespace gui {

inline constexpr int MultiFile = 16;   // WSelectFile: several files
inline constexpr int EditModify = 1;   // WEditFile mode: the user may change the text

// The colour chooser, starting at rgb (0xRRGGBB): the chosen colour in rgb, and
// WInfoDialog(ExitButtonCommon) CommonOK; CommonCancel (rgb unchanged) when left.
void WSelectColour(int& rgb, std::string_view title = "Colour");
void WEditSave(int handle);
void WHelpFile(std::string_view filename);
// The browser that shows HTML help from now on: a command of blank-separated words, started
// with the document's path after them (not through a shell); blank: the desktop's opener.
void WHelpBrowser(std::string_view command);

// The files of a MultiFile answer: the full paths.
std::vector<std::string> chosen_files(std::string_view answer);

}  // namespace gui
