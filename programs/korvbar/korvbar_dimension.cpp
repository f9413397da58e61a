// The editor of the engine's dimension file korvane.dim: the file's lines are kept with
// their comments, only the five numbers are rewritten in place.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace korvbar {

namespace {

namespace ft = odx::ftext;

constexpr std::size_t Max_Lines = 34;
constexpr std::size_t Line_Width = 512;
constexpr int Default_Integers[4] = {50000, 20000, 300, 2000};
constexpr double Default_Shorten = 0.7;
constexpr int Integer_Fields[4] = {1048, 1049, 1050, 1051};
constexpr int Shorten_Field = 1052;

const char* const Default_Lines[5] = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the korvwin program",
};

// Values in free format: the first item of the text, whatever follows it (a shorten line
// reads its number from the "=" to the line's end, its comment included).
bool read_integer(std::string_view text, int& v) {
    if (ft::is_blank(text)) return false;
    int x = 0;
    if (!rt::read_list_from(text, x).ok()) return false;
    v = x;
    return true;
}

bool read_real(std::string_view text, double& v) {
    if (ft::is_blank(text)) return false;
    double x = 0.0;
    if (!rt::read_list_from(text, x).ok() || !std::isfinite(x)) return false;
    v = x;
    return true;
}

// Index of the first line from the fifth on that holds "shorten"; -1 when none.
int shorten_line(const std::vector<std::string>& lines) {
    for (std::size_t i = 4; i < lines.size(); ++i)
        if (lines[i].find("shorten") != std::string::npos) return static_cast<int>(i);
    return -1;
}

void overwrite(std::string& line, std::size_t at, std::string_view text) {
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// The integer of one of the first four lines written back between its "=" and its "!".
void put_integer(std::string& line, int value) {
    const std::string v = rt::format("(i7)", value);
    const std::size_t p = line.find('=');
    if (p == std::string::npos) return;
    const std::size_t q = line.find('!', p);
    if (q == std::string::npos) {
        // No comment: the value ends the line.
        line = line.substr(0, p + 1) + v;
        return;
    }
    if (q < p + 9) {
        // Too narrow a span for seven characters: the comment moves right.
        line = line.substr(0, p + 1) + v + " " + line.substr(q);
        return;
    }
    overwrite(line, p + 1, ft::pad(v, q - p - 2));
}

}  // namespace

void Edit_Dimension_File() {
    std::vector<std::string> lines;
    const std::string& name = Toolbar_Settings.Dimension_File;
    if (File_Exists(name)) {
        std::ifstream in(name);
        std::string line;
        while (lines.size() < Max_Lines && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line.substr(0, std::min(line.size(), Line_Width)));
        }
    }
    int values[4];
    double shorten = Default_Shorten;
    if (lines.size() < 4) {
        lines.assign(Default_Lines, Default_Lines + 5);
        for (int i = 0; i < 4; ++i) values[i] = Default_Integers[i];
    } else {
        for (int i = 0; i < 4; ++i) {
            values[i] = Default_Integers[i];
            const std::string& l = lines[i];
            const std::size_t p = l.find('=');
            const std::size_t q = l.find('!');
            if (p == std::string::npos || q == std::string::npos || q <= p) continue;
            int v = 0;
            if (read_integer(std::string_view(l).substr(p + 1, q - p - 1), v)) values[i] = v;
        }
        const int s = shorten_line(lines);
        if (s >= 0) {
            const std::string& l = lines[s];
            const std::size_t p = l.find('=');
            double v = 0.0;
            if (p != std::string::npos && read_real(std::string_view(l).substr(p + 1), v)) shorten = v;
        }
    }

    gui::WDialogLoad(Dimension_Dialog);
    for (int i = 0; i < 4; ++i) gui::WDialogPutInteger(Integer_Fields[i], values[i]);
    gui::WDialogPutReal(Shorten_Field, shorten, "(F6.3)");
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    bool save = false;
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        if (kind == gui::CloseRequest) break;
        if (kind != gui::PushButton || m.win != Dimension_Dialog) continue;
        if (m.value1 == 2) break;
        if (m.value1 != 1) continue;
        gui::WDialogSelect(Dimension_Dialog);
        for (int i = 0; i < 4; ++i) gui::WDialogGetInteger(Integer_Fields[i], values[i]);
        gui::WDialogGetReal(Shorten_Field, shorten);
        bool fits = shorten > -9.9995 && shorten < 99.9995;
        for (int v : values) fits = fits && v > -1000000 && v < 10000000;
        if (!fits) {
            // The file's fields hold seven characters (six for shorten).
            odx::Show_Error("A value does not fit its field of the dimension file (at most 7 digits, shorten below 100)");
            continue;
        }
        save = true;
        break;
    }
    gui::WDialogSelect(Dimension_Dialog);
    gui::WDialogUnload();
    if (!save) return;

    for (int i = 0; i < 4; ++i) put_integer(lines[i], values[i]);
    if (lines.size() >= 5) {
        const int s = shorten_line(lines);
        if (s >= 0) {
            std::string& l = lines[s];
            const std::size_t p = l.find('=');
            if (p != std::string::npos) overwrite(l, p + 2, rt::format("(f6.3)", shorten) + " ");
        }
    }
    std::ofstream out(name, std::ios::trunc);
    for (const std::string& l : lines) out << ft::trim_right(l) << '\n';
}

}  // namespace korvbar
