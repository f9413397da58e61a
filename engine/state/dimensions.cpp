#include "state/dimensions.h"

#include <array>
#include <filesystem>
#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr const char* file_name = "korvane.dim";
constexpr int dimension_unit = 498;

struct Dimension_Record {
    int* field;
    int standard;
    const char* warning;
    const char* adopted;
    const char* name;
    int smallest;  // 0 refined parameters is a run that refines nothing
    int largest;   // beyond it no run array sized by the value fits in memory (sizes within it
                   // that do not fit are refused by the allocation)
};

const std::array<Dimension_Record, 4>& dimension_records() {
    static const std::array<Dimension_Record, 4> records = {{
        {&MaxPOINT, Standard_MaxPOINT, "=>       WARNING: error reading MaxPOINT in file korvane.dim",
         "                  Standard value MaxPOINT = 70000 adopted", "MaxPOINT", 1, 100000000},
        {&MaxREFLX, Standard_MaxREFLX, "=>       WARNING: error reading MaxREFLX  in file korvane.dim",
         "                  Standard value MaxREFLX = 20000 adopted", "MaxREFLX", 1, 100000000},
        {&MaxPARAM, Standard_MaxPARAM, "=>       WARNING: error reading MaxPARAM  in file korvane.dim",
         "                  Standard value MaxPARAM = 500 adopted", "MaxPARAM", 0, 1000000},
        {&MaxOVERL, Standard_MaxOVERL, "=>       WARNING: error reading MaxOVERL  in file korvane.dim",
         "                  Standard value MaxOVERL = 2024 adopted", "MaxOVERL", 1, 100000000},
    }};
    return records;
}

void standard_values() {
    for (const auto& r : dimension_records()) *r.field = r.standard;
}

std::string suite_folder() {
    return rt::suite_directory();
}

bool present(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The path of the dimension file, blank when there is none.
std::string locate() {
    if (present(file_name)) return file_name;
    std::string dir = suite_folder();
    if (dir.empty()) return {};
    const char last = dir.back();
    if (last != '/' && last != '\\') {
        if (Platform_Tag == "WIN") dir += '\\';
        else if (Platform_Tag == "LIN" || Platform_Tag == "SOL" || Platform_Tag == "MAC") dir += '/';
    }
    dir += file_name;
    return present(dir) ? dir : std::string();
}

// The value field of a record: between the first "=" (or the start) and the first "!".
bool read_value(std::string_view line, int& value) {
    line = line.substr(0, std::min<std::size_t>(line.size(), 80));
    const std::size_t eq = line.find('=');
    const std::size_t start = eq == std::string_view::npos ? 0 : eq + 1;
    const std::size_t bang = line.find('!');
    if (bang == std::string_view::npos || bang < start) return false;
    const std::string_view field = line.substr(start, bang - start);
    if (odx::ftext::is_blank(field)) return false;
    int v = 0;
    if (!rt::read_list_from(field, v).ok()) return false;
    value = v;
    return true;
}

}  // namespace

void Read_Dimension_File() {
    const std::string path = locate();
    if (path.empty()) {
        standard_values();
        return;
    }
    if (!rt::open_read(dimension_unit, path).ok()) {
        Write_Message("=>       WARNING: error opening file korvane.dim");
        Write_Message("                  Standard dimensions are adopted");
        standard_values();
        return;
    }
    int line_number = 0;
    bool ended = false, told_end = false;
    for (const auto& r : dimension_records()) {
        std::string line;
        int value = 0;
        ++line_number;
        // A file that ends early counts like an unreadable record.
        if (!ended && !rt::read_record(dimension_unit, line).ok()) ended = true;
        if (!ended && read_value(line, value)) {
            if (value < r.smallest || value > r.largest) {
                rt::close(dimension_unit);
                standard_values();
                Write_Message("=>       ERROR: " + std::string(r.name) + " = " + std::to_string(value) +
                              " must be between " + std::to_string(r.smallest) + " and " + std::to_string(r.largest) + ": file " + path + ", line " +
                              std::to_string(line_number));
                Stop_Warning(" => Wrong dimension in file korvane.dim", 1);
                return;  // a body that lets the program go on keeps the standard values
            }
            *r.field = value;
        } else {
            Write_Message(r.warning);
            Write_Message(r.adopted);
            // Where to look: the record that does not read, or (once) the end of a short file.
            if (!ended)
                Write_Message(rt::format_whole("(a,i6,a)", " => Please check the file " + path + " at line: ", line_number, " !"));
            else if (!told_end)
                Write_Message(line_number == 1 ? " => Please check the file " + path + ": it is empty !"
                                               : rt::format_whole("(a,i6,a)", " => Please check the file " + path +
                                                                                  ": it ends after line: ",
                                                                  line_number - 1, " !"));
            told_end = told_end || ended;
            *r.field = r.standard;
        }
    }
    rt::close(dimension_unit);
}

}  // namespace korvane
