#include "atoms/phase_locator.h"

#include <algorithm>

#include "atoms/file_lines.h"
#include "atoms/pcr_phase_reader.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

void clear_outputs(int& count, std::vector<std::string>& names, std::vector<std::array<int, 2>>& lines) {
    count = 0;
    for (auto& n : names) n.clear();
    for (auto& l : lines) l = {0, 0};
}

bool read_lines(const std::string& name, std::size_t width, std::vector<std::string>& lines) {
    int n = 0;
    Count_File_Lines(name, n);
    if (n <= 0) {
        Set_File_Input_Error("No lines were readen for " + name + " !!");
        return false;
    }
    Read_File_Lines(name, n, lines, width);
    lines.resize(static_cast<std::size_t>(n));
    return true;
}

void ensure(std::size_t k, std::vector<std::string>& names, std::vector<std::array<int, 2>>& lines) {
    if (names.size() <= k) names.resize(k + 1);
    if (lines.size() <= k) lines.resize(k + 1, {0, 0});
}

}  // namespace

void Locate_CIF_Data_Blocks(std::string_view file_name, int& count, std::vector<std::string>& Block_Names,
                            std::vector<std::array<int, 2>>& Block_Lines) {
    Reset_File_Input_Error();
    clear_outputs(count, Block_Names, Block_Lines);
    const std::string name(ftext::trim_right(file_name));
    std::vector<std::string> lines;
    if (!read_lines(name, 150, lines)) return;
    // A block starts on a line that begins (after its leading blanks) with "data_" and
    // is not a data_global line. Lines inside a text field (between lines that begin
    // with ";") are values, never block headers: a field that quotes a "data_" line (an
    // embedded instruction or structure file, a reference) would otherwise split the
    // block there, cutting off its remaining items and adding a block that is not in the
    // file.
    bool in_text_field = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        if (!raw.empty() && raw[0] == ';') {  // raw[0] of an empty line would read past it
            in_text_field = !in_text_field;
            continue;
        }
        if (in_text_field) continue;
        const std::string work = ftext::adjustl(raw);
        // work[0] of an empty line would read past it
        if (work.empty() || work[0] == '#' || raw.find("data_global") != std::string::npos) continue;
        if (work.rfind("data_", 0) != 0) continue;
        const std::size_t k = static_cast<std::size_t>(count++);
        ensure(k, Block_Names, Block_Lines);
        Block_Lines[k][0] = static_cast<int>(i) + 1;
        Block_Names[k] = ftext::trim_right(work.substr(5));
        if (count >= 2) Block_Lines[k - 1][1] = static_cast<int>(i);
    }
    // with no block, count - 1 would index before Block_Lines
    if (count >= 1 && Block_Lines[static_cast<std::size_t>(count - 1)][1] == 0)
        Block_Lines[static_cast<std::size_t>(count - 1)][1] = static_cast<int>(lines.size());
}

void Locate_PCR_Phases(std::string_view file_name, int& count, std::vector<std::string>& Block_Names,
                       std::vector<std::array<int, 2>>& Block_Lines) {
    Reset_File_Input_Error();
    clear_outputs(count, Block_Names, Block_Lines);
    const std::string name(ftext::trim_right(file_name));
    std::vector<std::string> lines;
    if (!read_lines(name, 80, lines)) return;
    const int nl = static_cast<int>(lines.size());
    for (auto& l : Block_Lines) l = {1, nl};
    const int nph = pcr_detail::Number_Of_Phases(lines, nl);
    if (nph < 1) {
        Set_File_Input_Error(pcr_detail::No_Phase_Message);
        return;
    }
    count = nph;
    const std::vector<int> titles = pcr_detail::Phase_Title_Lines(lines, nl, nph);
    for (std::size_t k = 0; k < titles.size(); ++k) {
        ensure(k, Block_Names, Block_Lines);
        Block_Lines[k][0] = titles[k];
        Block_Names[k] = ftext::adjustl(lines[static_cast<std::size_t>(titles[k] - 1)]);
    }
    if (static_cast<int>(titles.size()) < nph) {
        Set_File_Input_Error(pcr_detail::Locating_Message);
        return;
    }
    for (int j = 0; j + 1 < count; ++j) Block_Lines[static_cast<std::size_t>(j)][1] = Block_Lines[static_cast<std::size_t>(j + 1)][0] - 1;
    Block_Lines[static_cast<std::size_t>(count - 1)][1] = nl;
}

void Locate_Phases_In_File(std::string_view file_name, int& count, std::vector<std::string>& Block_Names,
                           std::vector<std::array<int, 2>>& Block_Lines) {
    Reset_File_Input_Error();
    clear_outputs(count, Block_Names, Block_Lines);
    const std::string name(ftext::trim_right(file_name));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        Set_File_Input_Error("No extension was found in the name of the file!");
        return;
    }
    std::string ext = name.substr(dot + 1, 3);
    ext.resize(3, ' ');
    ext = Upper_Case(ext);
    if (ext == "CIF")
        Locate_CIF_Data_Blocks(name, count, Block_Names, Block_Lines);
    else if (ext == "PCR")
        Locate_PCR_Phases(name, count, Block_Names, Block_Lines);
    else
        Set_File_Input_Error("Extension for this file not valid!");
}

}  // namespace odx
