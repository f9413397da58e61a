#pragma once
// The kit's message boxes, file and folder selection and dialogs, and the definitions of
// a program's menu and toolbar resources.
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_base.h"

namespace gui {

// ---- Message boxes ---------------------------------------------------------------------

// A modal message box; the button that closed it is left for WInfoDialog(4).
void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title);

// ---- Resources of a program: a menu and a toolbar by number ------------------------------

void WMenuDefine(int menu_id, std::vector<Menu_Item> items);
void WToolbarDefine(int toolbar_id, std::vector<Toolbar_Button> buttons);

// The button that closed the last box or dialog (ExitButtonCommon), the current dialog.
int WInfoDialog(int code);

// ---- File and folder selection -----------------------------------------------------------

inline constexpr int LoadDialog = 1;    // open an existing file
inline constexpr int SaveDialog = 2;    // choose a name to write
inline constexpr int MustExist = 4;     // accept existing files only
inline constexpr int DirChange = 8;     // the chosen file's folder becomes the working directory
inline constexpr int DirCreate = 256;   // WSelectDir: the user may make a new folder (a new name chosen is made)
// A file dialog: filter "description|patterns|..." (patterns separated by ";"), flags above,
// name in: the starting folder or file, out: the chosen path. WInfoDialog(ExitButtonCommon)
// gives CommonOK for a choice, CommonCancel when the dialog was left without one (the name
// is then unchanged).
void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title);
void WSelectDir(int flags, std::string& directory, std::string_view title);

// ---- Dialogs -----------------------------------------------------------------------------

// A dialog resource of the program.
void WDialogDefine(Dialog_Template dialog);
// Loads a dialog (fields at their initial values) and makes it the current dialog.
void WDialogLoad(int dialog_id);
// The same, as a child of a window (root_window or an open child window): where the
// program does not place it, it is shown over that window.
void WDialogLoad(int dialog_id, int parent_window);
// Shows the current dialog; a modal dialog takes the message loop until it is hidden.
void WDialogShow(int type);
void WDialogHide();
void WDialogUnload();
// Makes a loaded dialog the current one.
void WDialogSelect(int dialog_id);
// Gives the input focus to a field of the current dialog (when it is shown, or when it
// is shown next).
void WDialogSetField(int field);

void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, std::string& text);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);
void WDialogPutReal(int field, double value);
void WDialogGetReal(int field, double& value);
void WDialogPutCheckBox(int field, bool checked);
void WDialogGetCheckBox(int field, bool& checked);
void WDialogPutRadioButton(int field);  // selects it, clears the others of its group
void WDialogGetRadioButton(int field, bool& selected);
void WDialogPutOption(int field, int option);  // drop-down or tab: 1-based item
void WDialogGetOption(int field, int& option);
void WDialogPutCell(int field, int row, int column, std::string_view text);  // grid, 1-based
void WDialogGetCell(int field, int row, int column, std::string& text);
void WDialogFieldState(int field, int state);

}  // namespace gui
