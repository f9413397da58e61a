// Demo job: reads a title and the cell parameters a b c alpha beta gamma, and writes
// a listing with the cell volume to the output file and to the screen.
//
//   demo_listing <cell file> <listing file>
//
// The cell file holds a title line, then (after any lines starting with '!') the six
// cell parameters, read list-directed (blanks or commas between them).
#include <array>
#include <cmath>
#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"

namespace {

constexpr int in_unit = 1;
constexpr int lst_unit = 2;

// Each listing line goes to the file and to the screen.
template <class... A>
void put(std::string_view fmt, const A&... a) {
    rt::write(lst_unit, fmt, a...);
    rt::write(rt::screen_unit, fmt, a...);
}

[[noreturn]] void give_up(const std::string& why) {
    rt::write(rt::screen_unit, "(a)", " => " + why);
    rt::stop_program(1);
}

// Cell volume from the six parameters (angles in degrees).
float cell_volume(const std::array<float, 6>& c) {
    const float to_rad = 0.0174532925199433f;
    float ca = std::cos(c[3] * to_rad), cb = std::cos(c[4] * to_rad), cg = std::cos(c[5] * to_rad);
    float q = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    return q > 0.0f ? c[0] * c[1] * c[2] * std::sqrt(q) : 0.0f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) give_up("Usage: demo_listing <cell file> <listing file>");
    const std::string input = argv[1], output = argv[2];

    rt::IoResult r = rt::open_read(in_unit, input);
    if (!r.ok()) give_up(r.message);
    std::string title, line;
    if (!rt::read(in_unit, "(a)", title).ok()) give_up("No title line in " + input);
    // Comment lines before the cell parameters.
    do {
        r = rt::read_record(in_unit, line);
        if (!r.ok()) give_up("No cell parameters in " + input);
    } while (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '!');
    std::array<float, 6> cell{};
    r = rt::read_list_from(line, cell);
    if (!r.ok()) give_up("Cell parameters: " + r.message);
    rt::close(in_unit);
    for (int i = 0; i < 6; ++i)
        if (!(cell[i] > 0.0f) || (i >= 3 && cell[i] >= 180.0f)) give_up("Impossible cell parameters in " + input);

    r = rt::open_write(lst_unit, output);
    if (!r.ok()) give_up(r.message);

    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    rt::DateTime t = rt::now();
    const float v = cell_volume(cell);

    put("(1X,A)", std::string(60, '='));
    put("(1X,A)", "  CELL LISTING  (demo job of the run time layer)");
    put("(1X,A)", std::string(60, '='));
    put("(1X,A,I2.2,'-',A,'-',I4,A,I2.2,':',I2.2,':',I2.2,'.',I3.3)", " Date: ", t.day, months[t.month - 1],
        t.year, "   Time: ", t.hour, t.minute, t.second, t.millisecond);
    put("(1X,A)", " Title: " + title);
    put("(/,1X,A)", " Cell parameters");
    put("(1X,A,3F12.5)", "   a, b, c (A)        :", cell[0], cell[1], cell[2]);
    put("(1X,A,3F12.4)", "   alpha, beta, gamma :", cell[3], cell[4], cell[5]);
    put("(/,1X,A,F14.4)", " Cell volume (A**3)   :", v);
    put("(1X,A,ES14.6)", " Volume, E form       :", v);
    put("(1X,A,F14.6)", " Density of points    :", 1.0f / v);
    put("(1X,A)", std::string(60, '='));
    rt::close(lst_unit);
    return 0;
}
