/*
 * Loads a text file into a counted list of lines and holds the error and warning state that the
 * structure readers share. Loading counts the lines first and reads that many, so a count of zero
 * or less is reported as an error.
 */
#include "atoms/file_lines.h"

#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace odx {

void Reset_File_Input_Error() {
    File_Input_Error_Flag = false;
    File_Input_Error_Message.clear();
    File_Input_Error_Line = 0;
    File_Input_Warning_Message.clear();
}

void Add_File_Input_Warning(std::string_view line) {
    if (!File_Input_Warning_Message.empty()) File_Input_Warning_Message += '\n';
    File_Input_Warning_Message += line;
}

void Set_File_Input_Error(std::string_view message, int line) {
    File_Input_Error_Flag = true;
    File_Input_Error_Message = ftext::fit(message, 150);
    File_Input_Error_Line = line;
}

void Read_File_To_Line_List(std::string_view file_name, File_Lines_Type& buffer) {
    // Emptied before the count, so a failed load leaves no lines of an earlier file behind.
    buffer.Line.clear();
    buffer.Line.shrink_to_fit();
    buffer.N_Lines = 0;
    const std::string name(ftext::trim_right(file_name));
    int count = 0;
    Count_File_Lines(name, count);
    if (count <= 0) {
        Set_File_Input_Error(ftext::cat({"The file ", name, " contains nothing"}));
        return;
    }
    Read_File_Lines(name, count, buffer.Line, File_Line_Length);
    buffer.Line.resize(static_cast<std::size_t>(count));
    buffer.N_Lines = count;
}

}  // namespace odx
