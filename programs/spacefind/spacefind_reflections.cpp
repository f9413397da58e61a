// Spacefind's reflection files: single-crystal lists in the SHELX layout, in free format or
// as a CIF reflection loop, and the integrated intensities of a powder pattern.
#include <algorithm>
#include <fstream>

#include "messages/messages.h"
#include "runtime/format.h"
#include "spacefind/spacefind.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace spacefind {

namespace {

namespace ft = odx::ftext;

// Reads one line whole, takes off the CR of a CR LF ending and then cuts it to width characters;
// the rest is lost, so the next call starts on a new line.
bool next_line(std::ifstream& in, std::string& line, std::size_t width) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > width) line.resize(width);
    return true;
}

// The state is cleared first because seekg does nothing on a stream whose last read failed, as it
// has after a scan to the end.
void rewind(std::ifstream& in) {
    in.clear();
    in.seekg(0);
}

// A full set drops the reflection silently, so Count never passes the size of the arrays. The
// maximum starts at 0 and is raised by stored intensities.
void store(Reflection_Set_Type& r, const odx::Vec3i& h, float i, float s) {
    if (r.Count >= r.Capacity) return;
    r.HKL[r.Count] = h;
    r.Intensity[r.Count] = i;
    r.Sigma[r.Count] = s;
    r.Max_Intensity = std::max(r.Max_Intensity, i);
    ++r.Count;
}

// Free format over lines: a record with too few numbers goes on on the next line.
template <class... A>
bool read_free(std::ifstream& in, A&... a) {
    std::string text, line;
    if (!next_line(in, line, 512)) return false;
    text = line;
    for (;;) {
        const rt::IoResult r = rt::read_list_from(text, a...);
        if (r.ok()) return true;
        // Running out of numbers asks for another line; any other read error ends the record. "1 0
        // 2 153.2" followed by "4.1" is read again from the start as "1 0 2 153.2 4.1".
        if (!r.end_of_file() || !next_line(in, line, 512)) return false;
        text += " " + line;
    }
}

}  // namespace

bool Locate_CIF_Reflection_Loop(std::ifstream& in) {
    rewind(in);
    bool cosines = false;
    long counted = 0;
    std::string line;
    bool found = false;
    while (next_line(in, line, 128)) {
        ++counted;
        if (line.compare(0, 22, "_refln_F_squared_sigma") == 0) {
            found = true;
            break;
        }
    }
    if (found) {
        while (next_line(in, line, 128)) {
            if (line.empty() || line[0] != '_') break;
            ++counted;
            // The item alone on its line (the blanks of the 128-column record after it).
            const std::string_view item = ft::trim_right(line);
            if (item == "_refln_nonius_diffracted_cos_cstar" || item == "_nonius_refln_diffracted_cos_cstar")
                cosines = true;
        }
    }
    rewind(in);
    for (long i = 0; i < counted && next_line(in, line, 128); ++i) {
    }
    return cosines;
}

// Any key other than "symmetry" selects the wavelength. The value is taken from the item's own
// line, cut to 64 characters, and loses a surrounding pair of single quotes.
std::string Get_CIF_Item_Value(std::ifstream& in, std::string_view key) {
    const std::string item = key == "symmetry" ? "_symmetry_cell_setting" : "_diffrn_radiation_wavelength";
    rewind(in);
    std::string line, value;
    bool found = false;
    while (next_line(in, line, 256)) {
        line = std::string(ft::skip_blanks(line));
        if (line.compare(0, item.size(), item) == 0) {
            found = true;
            value = ft::adjustl(line.substr(item.size()));
            if (value.size() > 64) value.resize(64);
            value = ft::trimmed(value);
            if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
            break;
        }
    }
    // The blank test must stay before the look at the first character, which an empty value
    // doesn't have.
    const bool missing = !found || ft::is_blank(value) || ft::skip_blanks(value)[0] == '?';
    if (!missing) return value;
    // A wavelength item without a value may head a loop: if the next line is its id item, the
    // first word of the line after that is the wavelength.
    if (key != "wave" || !found) return {};
    if (!next_line(in, line, 64)) return {};
    line = odx::Lower_Case(ft::skip_blanks(line));
    if (line.compare(0, 31, "_diffrn_radiation_wavelength_id") != 0) return {};
    if (!next_line(in, line, 256)) return {};
    std::string word;
    if (!rt::read_list_from(line, word).ok()) return {};
    return word;
}

bool Read_Reflection_File(std::ifstream& in, const std::string& name) {
    const Search_Settings_Type& s = Search_Settings;
    Reflection_Set_Type& r = Reflection_Set;
    int lines = 0;
    odx::Count_File_Lines(name, lines);
    r = Reflection_Set_Type{};
    // One place more than the lines counted, and at least 100; the arrays get their full size here
    // because store writes by index.
    r.Capacity = std::max(lines + 1, 100);
    r.HKL.assign(r.Capacity, odx::Vec3i{});
    r.Intensity.assign(r.Capacity, 0.0f);
    r.Sigma.assign(r.Capacity, 0.0f);
    r.Two_Theta.assign(r.Capacity, 0.0f);
    r.FWHM.assign(r.Capacity, 0.0f);
    r.Good.assign(r.Capacity, 0);
    std::string line;
    if (s.Powder) {
        if (next_line(in, line, 512)) Search_Settings.Title = ft::trimmed(line.substr(0, std::min<std::size_t>(80, line.size())));
        int n = 0;
        if (!next_line(in, line, 512) || !rt::read_list_from(line, n).ok()) {
            odx::Show_Error("Error reading the number of reflections in file " + s.Reflection_File);
            return false;
        }
        if (n < 5) {
            odx::Show_Error("The number of reflections read " + rt::format("(i2)", n) + " is too low!");
            return false;
        }
        for (int j = 0; j < n && r.Count < r.Capacity; ++j) {
            odx::Vec3i h{};
            int mult = 0;
            float i = 0, sig = 0, tt = 0, fw = 0;
            if (!read_free(in, h[0], h[1], h[2], mult, i, sig, tt, fw)) break;
            // Taken before the angle test, so the reflection that ends the list still counts in
            // the maximum though it isn't stored.
            r.Max_Intensity = std::max(r.Max_Intensity, i);
            // Stops at the first peak past the limit, so the list has to rise in angle. With a
            // maximum of 40, a factor of 1.5 and a width of 0.2, the limit is 40.3.
            if (tt > s.Max_Angle + s.FWHM_Factor * fw) break;
            store(r, h, i, sig);
            // The loop condition leaves room for one more, so store has just added an entry and
            // Count - 1 is its index.
            r.Two_Theta[r.Count - 1] = tt;
            r.FWHM[r.Count - 1] = fw;
        }
        return true;
    }
    if (s.Reflection_Format == 0) {
        while (r.Count < r.Capacity && next_line(in, line, 512)) {
            odx::Vec3i h{};
            float i = 0, sig = 0;
            if (!rt::read_from(line, "(3i4,2f8.2)", h[0], h[1], h[2], i, sig).ok()) break;
            store(r, h, i, sig);
        }
    } else if (s.Reflection_Format == 1) {
        while (r.Count < r.Capacity) {
            odx::Vec3i h{};
            float i = 0, sig = 0;
            if (!read_free(in, h[0], h[1], h[2], i, sig)) break;
            store(r, h, i, sig);
        }
    } else {
        // This also places the file at the first data line, so it must run before the reading
        // loop.
        const bool cosines = Locate_CIF_Reflection_Loop(in);
        const char* format = cosines ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
        while (r.Count < r.Capacity && next_line(in, line, 512)) {
            odx::Vec3i h{};
            float i = 0, sig = 0;
            if (!rt::read_from(line, format, h[0], h[1], h[2], i, sig).ok()) break;
            // Indices 0 0 0 end the list and are not stored.
            if (h[0] == 0 && h[1] == 0 && h[2] == 0) break;
            store(r, h, i, sig);
            // With direction cosines each reflection takes a second line, which is read and passed
            // over.
            if (cosines && !next_line(in, line, 512)) break;
        }
    }
    return true;
}

}  // namespace spacefind
