#pragma once
// Hard copy of the kit (included by kit.h). While a hard copy is open, every drawing call
// goes to it instead of the selected window or bitmap: the core draws the picture into the
// hard copy's own raster and keeps each primitive for the vector devices; at the end the
// device's file is written.
#include <string>
#include <string_view>


namespace gui {

// Devices.
inline constexpr int HardcopyPostScript = 2;
inline constexpr int HardcopySVG = 3;
inline constexpr int HardcopyBitmap = 6;    // BMP, PCX, PNG (or JPEG) by the file's extension
inline constexpr int HardcopyDXF = 8;       // ASCII DXF R12 entities
inline constexpr int HardcopyCGM = 9;       // clear-text computer-graphics metafile
inline constexpr int HardcopyPrinter = 10;  // a PostScript file, sent to lp when it is present
inline constexpr int HardcopyMetafile = 11; // enhanced Windows metafile (.emf)
inline constexpr int HardcopyWMF = 12;      // placeable 16-bit Windows metafile (.wmf)
// Options.
inline constexpr int HardcopyWidth = 1;        // pixels of the copy (0: the selected surface's)
inline constexpr int HardcopyHeight = 2;
inline constexpr int HardcopyOrientation = 5;  // 1 landscape, 2 portrait (PostScript page)
inline constexpr int HardcopyBackground = 6;   // 2: a dark background stays dark on the copy
inline constexpr int HardcopyLandscape = 1;
inline constexpr int HardcopyPortrait = 2;
inline constexpr int HardcopyDarkKept = 2;

// Option 1 selects the device.
void IGrHardcopySelect(int option, int device);
// Sets an option (1-127); others are kept for the journal only.
void IGrHardcopyOptions(int option, int value);
// The value of an option; options 1 and 2 give the size the copy takes now.
int InfoHardcopy(int option);
// Starts a hard copy into the file (blank: the printer's file, see below); the name "S"
// ends the open hard copy and writes it. The printer device writes its PostScript to the
// name given, or, when blank, to GUI_PRINT_FILE or "korvane_print.ps", and passes it to lp
// when lp is on PATH.
void IGrHardcopy(std::string_view filename);
// The kit's hard-copy options dialog: headless it keeps the name unless the script answers
// it (a "file" item); WInfoDialog(ExitButtonCommon) gives how it was left. Mode 2 is the
// print dialog: left with OK it selects the printer device.
void WHardcopyOptions(std::string& filename, int mode);
// The kit's print-options dialog for text files (the copy IGrHardcopyTextFile makes):
// headless it is left with OK unless the script answers it "cancel" (a "file" item);
// WInfoDialog(ExitButtonCommon) gives how it was left.
void WHardcopyOptionsText();
// Prints a text file as the printer device does (a PostScript file of pages of Courier
// text, named GUI_PRINT_FILE or the text file's name + ".ps"). Lines are cut at option 101
// characters when it is 20 or more.
void IGrHardcopyTextFile(std::string_view filename);

}  // namespace gui
