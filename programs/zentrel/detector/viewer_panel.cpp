/*
 * Sets up the detector for a chosen instrument, finds numor files by their numeric names and reads
 * a range of them into the viewer's list. The steps build on each other through global state: the
 * instrument choice sizes the map, the scan fills Numor_Files and the range in Panel_Fields, and
 * the read needs both. A read ends by selecting the first numor loaded and its frame of maximum
 * count.
 */
#include "detector/viewer_panel.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>

#include "detector/detector_map.h"
#include "detector/navigation.h"
#include "numors/numor_directories.h"
#include "numors/sxtal_numor_readers.h"
#include "text/fixed_text.h"

namespace zentrel {

// An entry outside 1..8 keeps the instrument, the sizes and Detector_Known as they were, but the
// map is still allocated again from those sizes.
bool Choose_Instrument(int entry) {
    struct Entry {
        const char* name;
        int nx, ny;
        bool known;
    };
    static const Entry table[8] = {{"", 0, 0, false},     {"PWC", 3200, 128, true}, {"SCK", 32, 32, true},
                                   {"SCK", 128, 128, true}, {"SCB", 32, 32, true},   {"SCD", 640, 256, true},
                                   {"LAUA", 0, 0, false}, {"2DMatrix", 0, 0, false}};
    if (entry >= 1 && entry <= 8) {
        const Entry& e = table[entry - 1];
        Viewer_Instrument = e.name;
        Detector_Map.nx = e.nx;
        Detector_Map.ny = e.ny;
        Detector_Known = e.known;
    }
    Allocate_Detector_Map();
    return Detector_Known;
}

namespace {

// The whole name as an integer, -1 when it is not one.
int name_number(const std::string& name) {
    std::string t = name;
    while (!t.empty() && t.back() == ' ') t.pop_back();  // back() of an empty name is undefined
    std::size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return -1;
    t = t.substr(b);
    int v = 0;
    const char* first = t.data();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here.
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, t.data() + t.size(), v);
    // The number must reach the end of the text: "012345" gives 12345, while "123.dat" and a
    // number too large for int give -1.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : -1;
}

}  // namespace

void Scan_Numor_Directory(bool keep) {
    const std::string dir = odx::ftext::trimmed(odx::Instrument_Directory);
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    std::vector<std::string> names;
    // If the directory cannot be opened, the error code form yields an end iterator, so the scan
    // goes on with an empty list.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file(ec)) names.push_back(e.path().filename().string().substr(0, 60));
    // Directory order is unspecified, so the names are sorted. The order is that of text: "1000"
    // comes before "999".
    std::sort(names.begin(), names.end());
    Numor_Files_Type& f = Numor_Files;
    Panel_Numor_Fields& p = Panel_Fields;
    f.N_Numor_Files = static_cast<int>(names.size());
    // The old name and number lists stay in place here; the count of 0 is what keeps
    // Read_Numor_Range from using them.
    if (f.N_Numor_Files < 1) {
        p.numor_initial = p.numor_final = 0;
        return;
    }
    f.Numor_File_Names = names;
    f.Numor_File_Numbers.clear();
    for (const std::string& n : names) f.Numor_File_Numbers.push_back(name_number(n));
    int lowest = INT_MAX, highest = INT_MIN;
    for (int v : f.Numor_File_Numbers) {
        // Names that are no number carry -1 and would otherwise become the lowest numor.
        if (v > 0) lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    p.numor_initial = lowest;
    p.numor_final = highest;
    if (highest > 0) {
        p.read_enabled = true;
        p.spin_low = lowest;
        p.spin_high = highest;
    }
    if (!keep) {
        p.read_from = lowest;
        // The number of the middle name of the listing (its first name for a listing of one).
        const std::size_t mid = std::max<std::size_t>(names.size() / 2, 1) - 1;
        // Seven names give index 2, the third in text order. A positive number here is at least
        // the lowest, so read_to does not fall below read_from.
        const int v = f.Numor_File_Numbers[mid];
        p.read_to = v > 0 ? v : lowest;
    }
}

std::string Read_Numor_Range(const std::function<void(int)>& numor_read) {
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    const Panel_Numor_Fields& p = Panel_Fields;
    l.First_Numor = p.read_from;
    l.Last_Numor = p.read_to;
    if (l.Last_Numor - l.First_Numor + 1 <= 0) return "No Numors for allocating are present!!!";
    if (Detector_Map.npix < 1) return "Pixels by Frame is zero!!!";
    const int n = l.Last_Numor - l.First_Numor + 1;
    // The list gets one slot for each number in the range, whether or not a file exists for it:
    // 100 to 104 gives 5 slots. N_Numors later tells how many were used.
    odx::Allocate_SXTAL_Numors(n, std::nullopt, std::nullopt, std::nullopt, l.Numors);
    std::string message;
    int k = 0;
    // The error state belongs to the numor module and may still be set from an earlier read, which
    // would stop the loop below after its first file.
    odx::Reset_Numor_Error();
    const Numor_Files_Type& f = Numor_Files;
    const int files = std::min<int>(f.N_Numor_Files, static_cast<int>(f.Numor_File_Numbers.size()));
    const std::string dir = odx::ftext::trimmed(odx::Instrument_Directory);
    // No more files than the list holds: a numor that the scan lists twice would otherwise
    // be read past the end of the list allocated for the range.
    for (int i = 0; i < files && k < n; ++i) {
        const int v = f.Numor_File_Numbers[static_cast<std::size_t>(i)];
        if (v < 1 || v < l.First_Numor || v > l.Last_Numor) continue;
        ++k;
        std::string path = dir;
        if (!path.empty() && path.back() != '/') path += '/';  // back() of an empty path is undefined
        path += odx::ftext::trimmed(f.Numor_File_Names[static_cast<std::size_t>(i)]);
        odx::Read_SXTAL_Numor(path, Viewer_Instrument, l.Numors[static_cast<std::size_t>(k - 1)]);
        // Called before the error check, so the callback also follows the file that failed.
        if (numor_read) numor_read(k);
        if (odx::Numor_Error_Flag) {
            message = odx::Numor_Error_Message;
            break;
        }
    }
    if (!odx::Numor_Error_Flag) l.Numors_Loaded = true;
    l.N_Numors = k;
    l.Current_Numor = k > 0 ? l.Numors[0].numor : 0;
    if (odx::Numor_Error_Flag) return message;
    l.Current_Index = Find_Loaded_Numor(l.Current_Numor);
    // Indices count from 1, and 0 means that the numor was not found; the current frame then stays
    // as it was.
    if (l.Current_Index == 0) return message;
    l.Current_Frame = Frame_Of_Maximum_Count();
    return message;
}

}  // namespace zentrel
