#include "tavrex/atomic_geometry/tavrex_final_y.h"

#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

[[noreturn]] void stop_with(const std::string& text) {
    write_screen_and_log("");
    write_screen_and_log(text);
    write_screen_and_log("");
    rt::stop_program(1);
}

bool starts(const std::string& s, std::string_view t) { return s.rfind(t, 0) == 0; }

// The value of attribute name="value" of an element; the attribute is looked for where it
// stands, so that the order in which a file writes its attributes does not matter: read at
// fixed places from the start of the line, attributes in another order would give a cell,
// indices or intensities taken from the wrong characters, without a word.
// False when the attribute is missing or its value is no number (the value is then kept).
template <class T>
bool read_final_y_attribute(const std::string& line, const std::string& name, T& value) {
    std::string key = name + "=\"";
    std::size_t p = 0;
    // A whole attribute name: at the start or after a blank.
    for (p = line.find(key); p != std::string::npos && p > 0 && line[p - 1] != ' '; p = line.find(key, p + 1)) {
    }
    if (p == std::string::npos) return false;
    auto start = p + key.size();
    auto end = line.find('"', start);
    if (end == std::string::npos) return false;
    T v{};
    if (!rt::read_list_from(line.substr(start, end - start), v).ok()) return false;
    value = v;
    return true;
}

// A line, the end of the file or a read error: the header readers tell the last two apart.
enum class Got { line, end, error };

Got next_line(int unit, std::string& line) {
    auto r = rt::read_record(unit, line);
    if (r.end_of_file()) return Got::end;
    if (!r.ok()) return Got::error;
    if (line.size() > 256) line.resize(256);
    return Got::line;
}

// The reflection readers' next line. A read error ends the list as the end of the file does:
// a file that cannot be read goes on failing, and reading on past the error would never end.
bool next(int unit, std::string& line) { return next_line(unit, line) == Got::line; }

}  // namespace

void READ_FINAL_Y_WAVE(int unit, float& wavelength) {
    trace("READ_FINAL_Y_WAVE");
    std::string line;
    for (;;) {
        Got got = next_line(unit, line);
        if (got == Got::end) stop_with(" ... No wavelength  in the final.y file !!");
        if (got == Got::error) stop_with(" ... Problem reading wavelength value in final.y file !!");
        if (starts(adjust_left(line), "<SOURCE TYPE=")) break;
    }
    // The targets in the order of the anode table: Ag, Mo, Cu, Ni, Co, Fe, Cr.
    static const char* const targets[7] = {"TARGET=\"AG\"", "TARGET=\"MO\"", "TARGET=\"CU\"", "TARGET=\"NI\"",
                                           "TARGET=\"CO\"", "TARGET=\"FE\"", "TARGET=\"CR\""};
    for (int i = 0; i < 7; ++i)
        if (line.find(targets[i]) != std::string::npos) {
            wavelength = beam_state.anode_table[i].K_alpha1;
            return;
        }
    stop_with(" ... No available wavelength  in the final.y file !!");
}

void READ_FINAL_Y_CELL(int unit, std::array<float, 6>& cell) {
    trace("READ_FINAL_Y_CELL");
    std::string line;
    const std::string start = "<DIMENSIONS TYPE=\"standard\"";
    for (;;) {
        Got got = next_line(unit, line);
        if (got == Got::end) stop_with(" ... No cell parameters in the final.y file !!");
        if (got == Got::error) stop_with(" ... Problem reading final.y file !!");
        if (starts(line, start)) break;
    }
    std::string rest = adjust_left(line.substr(start.size()));
    const char* names[6] = {"A", "B", "C", "ALPHA", "BETA", "GAMMA"};
    // A cell that cannot be read whole is refused: no metric is made of a damaged line.
    std::array<float, 6> v = cell;
    for (int i = 0; i < 6; ++i)
        if (!read_final_y_attribute(rest, names[i], v[i])) stop_with(" ... Problem reading final.y file !!");
    cell = v;
}

void READ_FINAL_Y_QVEC(int unit, bool& modulated, int& count) {
    trace("READ_FINAL_Y_QVEC");
    count = 0;
    modulated = false;
    final_y_qvec.clear();
    std::string line;
    const std::string start = "<QVEC TYPE=\"MODULATED\"";
    bool cell_closed = false;
    for (Got got; (got = next_line(unit, line)) != Got::end;) {
        if (got == Got::error) stop_with(" ... Problem reading final.y file !!");
        if (starts(line, "</CELL>")) {
            cell_closed = true;
            break;
        }
        if (!starts(line, start)) continue;
        std::string rest = adjust_left(line.substr(start.size()));
        std::array<float, 3> q{};
        if (!read_final_y_attribute(rest, "DH", q[0]) || !read_final_y_attribute(rest, "DK", q[1]) || !read_final_y_attribute(rest, "DL", q[2]))
            stop_with(" ... Problem reading final.y file !!");
        // The store holds three vectors.
        if (final_y_qvec.size() < 3) final_y_qvec.push_back(q);
        modulated = true;
    }
    // A file that ends before its cell element closes holds no reflections of a modulated crystal.
    if (!cell_closed) modulated = false;
    count = static_cast<int>(final_y_qvec.size());
    write_screen_and_log("");
    for (int i = 0; i < count; ++i)
        write_screen_and_log(" . Modulation vector #" + rt::format("(I1)", i + 1) + "   : " + rt::format("(3F8.4)", final_y_qvec[i]));
    write_screen_and_log("");
}

void READ_FINAL_Y_HKL(int unit, int& h, int& k, int& l, float& intensity, float& sigma, bool& found) {
    std::string line;
    while (next(unit, line)) {
        if (starts(line, "<INDEX")) {
            std::string rest = adjust_left(line.substr(6));
            read_final_y_attribute(rest, "H", h);
            read_final_y_attribute(rest, "K", k);
            read_final_y_attribute(rest, "L", l);
        } else if (starts(line, "<INTENSITY")) {
            std::string rest = adjust_left(line.substr(10));
            read_final_y_attribute(rest, "I", intensity);
            read_final_y_attribute(rest, "SIGMA", sigma);
            found = true;
            return;
        }
    }
    found = false;
}

void READ_FINAL_Y_HKLM(int unit, int& h, int& k, int& l, int& m, float& intensity, float& sigma, int count,
                       bool& found) {
    std::string line;
    found = false;
    bool in_reflection = false;
    while (next(unit, line)) {
        if (!in_reflection) {
            in_reflection = starts(line, "<REFLECTION");
            continue;
        }
        if (starts(line, "<INDEX")) {
            std::string rest = adjust_left(line.substr(6));
            read_final_y_attribute(rest, "H", h);
            read_final_y_attribute(rest, "K", k);
            read_final_y_attribute(rest, "L", l);
            m = 0;
            for (int i = 1; i <= count && i <= 9; ++i) {
                int v = 0;
                read_final_y_attribute(rest, "M" + std::to_string(i), v);
                if (v != 0) m = v * i;
            }
        } else if (starts(line, "<INTENSITY")) {
            std::string rest = adjust_left(line.substr(10));
            read_final_y_attribute(rest, "I", intensity);
            read_final_y_attribute(rest, "SIGMA", sigma);
            found = true;
            return;
        }
    }
}

}  // namespace tavrex
