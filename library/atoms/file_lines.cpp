#include "atoms/file_lines.h"

#include <filesystem>
#include <system_error>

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
    File_Input_Error_Message = std::string(ftext::trim_right(message));  // whole: it names a file
    File_Input_Error_Line = line;
}

bool Directory_Given_As_File(std::string_view file_name) {
    const std::string name(ftext::trim_right(file_name));
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_directory(name, ec)) return false;
    Set_File_Input_Error(ftext::cat({" The file ", name, " is a directory, not a file"}));
    return true;
}

void Read_File_To_Line_List(std::string_view file_name, File_Lines_Type& buffer) {
    buffer.Line.clear();
    buffer.Line.shrink_to_fit();
    buffer.N_Lines = 0;
    const std::string name(ftext::trim_right(file_name));
    if (Directory_Given_As_File(name)) return;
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
