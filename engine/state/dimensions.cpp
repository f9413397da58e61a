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
constexpr int dimension_unit = 99;

struct Dimension_Record {
    int* field;
    int standard;
    const char* warning;
    const char* adopted;
};

const std::array<Dimension_Record, 4>& dimension_records() {
    static const std::array<Dimension_Record, 4> records = {{
        {&MaxPOINT, Standard_MaxPOINT, "=>       WARNING: error reading MaxPOINT in file korvane.dim",
         "                  Standard value MaxPOINT = 70000 adopted"},
        {&MaxREFLX, Standard_MaxREFLX, "=>       WARNING: error reading MaxREFLX  in file korvane.dim",
         "                  Standard value MaxREFLX = 20000 adopted"},
        {&MaxPARAM, Standard_MaxPARAM, "=>       WARNING: error reading MaxPARAM  in file korvane.dim",
         "                  Standard value MaxPARAM = 500 adopted"},
        {&MaxOVERL, Standard_MaxOVERL, "=>       WARNING: error reading MaxOVERL  in file korvane.dim",
         "                  Standard value MaxOVERL = 2024 adopted"},
    }};
    return records;
}

void standard_values() {
    for (const auto& r : dimension_records()) *r.field = r.standard;
}

// KORVANE up to its last non-blank character; blank when unset. Not cut at 256
// characters: a longer folder name cut there names another folder, whose dimension file
// (or none, and the standard limits) would be taken without a word.
std::string suite_folder() { return std::string(odx::ftext::trim_right(rt::get_env("KORVANE"))); }

bool present(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The path of the dimension file, blank when there is none. Paths use "/" on this
// platform, whose tag is "LIN" in every program (the editor too): a backslash path is
// never found here. The separator of the tag is appended unless the folder ends with it;
// a final backslash is part of a folder's name on this platform and gets its "/".
std::string locate() {
    if (present(file_name)) return file_name;
    std::string dir = suite_folder();
    if (dir.empty()) return {};
    char separator = 0;
    if (Platform_Tag == "WIN") separator = '\\';
    else if (Platform_Tag == "LIN" || Platform_Tag == "SOL" || Platform_Tag == "MAC") separator = '/';
    if (separator != 0 && dir.back() != separator) dir += separator;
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
    bool ended = false;
    for (const auto& r : dimension_records()) {
        std::string line;
        int value = 0;
        // A file that ends early: the missing records count like unreadable ones.
        if (!ended && !rt::read_record(dimension_unit, line).ok()) ended = true;
        if (!ended && read_value(line, value)) {
            *r.field = value;
        } else {
            Write_Message(r.warning);
            Write_Message(r.adopted);
            *r.field = r.standard;
        }
    }
    rt::close(dimension_unit);
}

}  // namespace korvane
