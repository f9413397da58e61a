#pragma once
// Routines shared by the windowed symmetry programs (Quandrel, latticor, Diffrasim): the
// platform tag, the output text of the reports and the cell-metrics report.
#include <string>
#include <string_view>

#include "cell/cell_type.h"

namespace quandrel {

// "WIND" or "UNIX" once Set_Platform_Tag has run; blank before.
inline std::string Platform_Tag(4, ' ');
// The directory separator of the running system; blank before Set_Platform_Tag.
inline char Directory_Separator = ' ';

// The text of the last report: lines ended by CR LF, at most Output_Text_Length characters.
inline constexpr std::size_t Output_Text_Length = 65500;
inline std::string Output_Text;

void Set_Platform_Tag();

// Empties the output text.
void Clear_Output_Text();
// Appends a line without its trailing blanks and CR LF; what passes the limit is cut off.
void Append_Output_Line(std::string_view line);

// Rebuilds the output text as the metrics report of the cell and puts it, without its
// trailing blanks, into field 1036 of the current dialog.
void Show_Cell_Metrics(const odx::Cell_Type& cell);

inline constexpr int Output_Field = 1036;

// The numbers of a field in free format (blanks or commas between them) as blank-separated
// words, as the library's number reader takes them.
std::string Blank_Separated(std::string_view text);

// The file named on the command line (its first 250 characters), the name up to its first
// "." (left as it is without one) and that name without its directory (after the last
// separator).
void Split_Command_Line_File(const std::string& arg, char separator, std::string& file,
                             std::string& code_with_directory, std::string& code);

// The file in a viewer titled title (modify: in the kit's modify mode); the root window is
// current again at once, and the program's loop closes the viewer on its close request
// (gui::WViewerClosed).
void Edit_In_Child_Window(const std::string& title, const std::string& name, bool modify);

// The file in a viewer titled title (modify: in the kit's modify mode), then the program
// waits for a close request, of the viewer or of the root window, dropping every other
// message, and closes the viewer; the root window is current again.
void View_Until_Closed(const std::string& title, const std::string& name, bool modify);

}  // namespace quandrel
