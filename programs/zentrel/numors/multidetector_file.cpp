// Multidetector raw files into the pattern store, one pattern per detector cell.
#include "zentrel/numors/multidetector_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "gui/kit.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Reads a multidetector raw file into the pattern store and runs the dialogs around that reading.
// Open_Multidetector_File reduces the dialog's answer to one path, lets the user set
// Correct_Efficiency and calls Read_Multidetector_File, which reads the header, gathers the data
// lines as rows and then turns each cell's column into a pattern. Both routines work on
// Store_Pattern and Store_Profile, whose slots are counted from 1. The reader fills slots above
// the count it is given, and nperfiles takes the new count only when the reading has succeeded.
constexpr float Huge = std::numeric_limits<float>::max();

// Numbers of a free-format text (separated by blanks or commas), as many as read.
std::vector<float> free_numbers(const std::string& text, std::size_t wanted) {
    // Values are used by their position, so reading stops at the first word that is not wholly a
    // number instead of skipping it. With wanted = 4, "1.5, 2 abc 4" gives 1.5 and 2; the 4 is not
    // taken as a third value.
    std::vector<float> v;
    std::size_t i = 0;
    while (v.size() < wanted && i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i >= text.size()) break;  // past the end of the text there is no number: text[i] would be out of bounds
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t' && text[j] != '\r') ++j;
        const std::string word = text.substr(i, j - i);
        char* end = nullptr;
        const double d = std::strtod(word.c_str(), &end);
        // The first test catches a word with no number at its start, the second one with something
        // left over, such as "12x".
        if (end == word.c_str() || *end != '\0') break;
        v.push_back(static_cast<float>(d));
        i = j;
    }
    return v;
}

// Header and data lines both come through here, so a file with CR LF line ends reads like one with
// LF alone. The carriage return goes before the length is cut to 575 characters.
bool get_line(std::ifstream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // back() of an empty line is undefined
    if (line.size() > 575) line.resize(575);
    return true;
}

// Returns nothing, so the void reader can write "return fail(...)" and leave with the flag and the
// message set in one statement.
void fail(bool& error, std::string& message, const std::string& text) {
    error = true;
    message = ftext::fit(text, 200);
}

}  // namespace

int Multidetector_Cells(std::string_view name) {
    // The ending may stand anywhere in the text passed. A plain ".pwe" needs no test of its own:
    // it does not contain ".pweo" and falls through to 50.
    if (name.find(".pwh") != std::string_view::npos) return 70;
    if (name.find(".pweo") != std::string_view::npos) return 20;
    return 50;
}

void Read_Multidetector_File(const std::string& path_in, int ncells, int& count, bool& error, std::string& message) {
    error = true;
    const std::string path = ftext::trimmed(path_in);
    std::error_code ec;
    // With the error code argument exists() reports a file system failure through ec instead of
    // throwing, and such a failure ends in the same message as a missing file.
    if (!std::filesystem::exists(path, ec)) return fail(error, message, "ERROR 00: File not found");
    std::ifstream in(path);
    if (!in) return fail(error, message, "Error open file");
    // Tested before a slot is touched, so a refused file leaves the store as it was. The last slot
    // written is count + ncells, which may equal Max_Store_Slots.
    if (count + ncells > Max_Store_Slots)
        return fail(error, message, "The maximum number of profiles has been attained!");

    const auto sep = path.rfind(Path_Sep);
    // A separator at position 0 does not split: "/run.pwh" keeps its slash in the file name and
    // has an empty directory.
    const bool split = sep != std::string::npos && sep >= 1;
    const std::string directory = split ? path.substr(0, sep) : "";
    const std::string file = split ? path.substr(sep + 1) : path;

    static const char* const line_messages[13] = {"",
                                                  "ERROR: Reading line #1",
                                                  "ERROR: Reading line #2: wavelength",
                                                  "",
                                                  "ERROR: Reading line #4:",
                                                  "ERROR: Reading line #5: detectors shift",
                                                  "ERROR: Reading line #6: alpha1 divergency",
                                                  "ERROR: Reading line #7: monitor value",
                                                  "ERROR: Reading line #8: omega",
                                                  "ERROR: Reading line #9: sample temperature",
                                                  "ERROR: Reading line #10: sample owner",
                                                  "",
                                                  "ERROR: Reading line #12: descriptors"};
    float lambda = 0.0f;
    // Factor 1 and shift 0 change nothing, so a cell without a usable header value keeps its raw
    // counts and angle.
    std::vector<float> factors(std::size_t(ncells), 1.0f), shifts(std::size_t(ncells), 0.0f);
    std::string line;
    for (int l = 1; l <= 12; ++l) {
        if (!get_line(in, line)) {
            // Lines 3 and 11 carry nothing: a file that ends there ends in its header all the same.
            return fail(error, message, *line_messages[l] ? line_messages[l] : line_messages[l == 3 ? 4 : 12]);
        }
        if (l == 2) {
            const auto at = line.find("lambda :");
            if (at != std::string::npos) {
                const auto colon = line.find(':');
                const std::vector<float> v = free_numbers(line.substr(colon + 1), 1);
                if (!v.empty()) lambda = v[0];  // v[0] of no numbers is out of bounds
            }
        } else if (l == 4) {
            const std::vector<float> v = free_numbers(line, std::size_t(ncells));
            // Efficiencies are taken for all cells or for none: a line with 49 numbers for 50
            // cells leaves every factor at 1.
            if (Correct_Efficiency && v.size() == std::size_t(ncells))
                for (int k = 0; k < ncells; ++k) factors[std::size_t(k)] = v[std::size_t(k)] > 0.0f ? v[std::size_t(k)] : 1.0f;  // a cell efficiency of 0 or below would divide its counts into infinity or flip their sign
        } else if (l == 5) {
            const std::vector<float> v = free_numbers(line, std::size_t(ncells));
            // Unlike the efficiencies, a short line of shifts is used as far as it goes and the
            // remaining cells keep 0. free_numbers returns at most ncells values, so k stays
            // inside shifts.
            for (std::size_t k = 0; k < v.size(); ++k) shifts[k] = v[k];
        }
    }
    std::vector<std::vector<float>> rows;
    while (get_line(in, line)) {
        if (ftext::is_blank(line)) continue;
        // Every non-blank line is a point of every cell; what a cut line or a word that is
        // no number leaves unread counts as 0.
        rows.push_back(free_numbers(line, std::size_t(ncells) + 2));
        // The cell loop below indexes r[k] up to r[ncells] without a check and relies on this
        // padding.
        rows.back().resize(std::size_t(ncells) + 2, 0.0f);
    }

    const int npts = static_cast<int>(rows.size());
    for (int k = 1; k <= ncells; ++k) {
        const std::size_t n = std::size_t(count + k);
        odx::Diffraction_Pattern& p = Store_Pattern[n];
        Clear_Pattern(p);
        p.title = ftext::fit("Detector No. " + rt::format("(i6)", k) + " of " + file, 180);
        p.scattering_variable = ftext::fit("2theta", 20);
        p.wavelengths[0] = p.wavelengths[1] = lambda;
        p.npts = npts;
        p.x.assign(std::size_t(npts), 0.0f);
        p.y.assign(std::size_t(npts), 0.0f);
        // Starting limits that the first point replaces. A file with no data lines has npts = 0
        // and keeps xmin at Huge and xmax at -Huge.
        p.xmin = p.ymin = Huge;
        p.xmax = p.ymax = -Huge;
        const float factor = factors[std::size_t(k - 1)], shift = shifts[std::size_t(k - 1)];
        for (int i = 0; i < npts; ++i) {
            const std::vector<float>& r = rows[std::size_t(i)];
            const float angle = r[0];
            const float counts = r[std::size_t(k)];
            // An angle of 20 with shift 0.5 and 300 counts with factor 1.5 give the point x =
            // 19.5, y = 200.
            const float x = angle - shift, y = counts / factor;
            p.x[std::size_t(i)] = x, p.y[std::size_t(i)] = y;
            p.xmin = std::min(p.xmin, x), p.xmax = std::max(p.xmax, x);
            p.ymin = std::min(p.ymin, y), p.ymax = std::max(p.ymax, y);
        }
        Prf_Profile& prf = Store_Profile[n];
        Clear_Prf_Profile(prf);
        prf.file_name = ftext::trimmed(file);
        prf.directory = ftext::trimmed(directory);
        prf.kind = ftext::fit("RAW", 40);
    }
    // The count grows only after all the cells are filled; the earlier error returns leave it
    // unchanged.
    count += ncells;
    error = false;
    message.clear();
}

void Open_Multidetector_File(std::string_view path_in) {
    std::string path(ftext::trim_right(path_in));
    // A NUL as the next-to-last character ends a single name; any other NUL means several
    // files were chosen.
    const std::size_t last = ftext::len_trim(path);
    if (last >= 2 && path[last - 2] == '\0' && path.find('\0') == last - 2) path.resize(last - 2);
    if (path.find('\0') != std::string::npos) {
        Show_Zentrel_Error("Trying to select more than one file!");
        return;
    }
    path = ftext::trimmed(path);

    // The answer is the button chosen; with neither chosen the last answer stands.
    gui::WDialogLoad(158);
    Run_Modal_Dialog(158);
    bool correct = false, do_not = false;
    gui::WDialogGetRadioButton(1525, correct);
    gui::WDialogGetRadioButton(1526, do_not);
    gui::WDialogUnload();
    if (correct) Correct_Efficiency = true;
    else if (do_not) Correct_Efficiency = false;

    // Kept so that a failed check below can take back the whole file, not just the cell that
    // failed.
    const int before = nperfiles;
    bool error = true;
    std::string message;
    // The reader works on a copy of the count, so nperfiles still describes the old store if the
    // reading fails.
    int count = nperfiles;
    Read_Multidetector_File(path, Multidetector_Cells(path), count, error, message);
    if (error) {
        Show_Zentrel_Error(ftext::trimmed(message));
        return;
    }
    nperfiles = count;
    for (int n = before + 1; n <= count; ++n) {
        int flag = 0;
        std::string m;
        Check_Profile_XSpace(Store_Pattern[std::size_t(n)], Store_Profile[std::size_t(n)], flag, m);
        if (flag != 0) {
            Show_Zentrel_Error(ftext::trimmed(m));
            // One rejected cell drops them all. With 10 profiles before and 50 cells read, a
            // failure in slot 30 sets the count back to 10, although slots 11 to 29 passed.
            nperfiles = before;
            return;
        }
    }
}

}  // namespace zentrel
