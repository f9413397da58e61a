/*
 * Turns the viewer commands kept in Settings into a VESTA text file, so the settings must be
 * filled before the call. The command list is scanned twice: first for the box limits, then for
 * the bond and polyhedron entries. Both passes finish before the output channel is opened, and the
 * file is then written from top to bottom. The structure and map files are only referred to by
 * name, both built from the same file code.
 */
#include "valsum/valsum_vesta.h"

#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "valsum/valsum_settings.h"

namespace valsum {

namespace ftext = odx::ftext;

namespace {

constexpr int Vesta_Unit = 4;
constexpr std::size_t Command_Width = 80;

// The command from the character after the word at `at` (length n) to column 80.
std::string after_word(const std::string& command, std::size_t at, std::size_t n) {
    const std::string padded = ftext::pad(command, Command_Width);
    return at + n < Command_Width ? padded.substr(at + n) : std::string();
}

std::string connection_text(const std::string& t0) {
    // s: t up to its first blank (2 characters); then t from that blank on.
    const std::size_t b = t0.find(' ');
    // The symbol is cut or padded to exactly two characters. For "Na Cl 3.0", s is "Na", t is " Cl
    // 3.0" and j is 0, giving "Na", five blanks and "Cl 3.0".
    const std::string s = ftext::pad(t0.substr(0, std::min<std::size_t>(b == std::string::npos ? t0.size() : b, 2)), 2);
    const std::string t = b == std::string::npos ? std::string() : t0.substr(b);
    const std::size_t j = t.find(' ');  // 0 when t begins with its blank
    const std::string head = j == std::string::npos ? t : t.substr(0, j + 1);
    const std::string tail = j == std::string::npos ? std::string() : t.substr(j + 1);
    std::string text = ftext::cat({s, "  ", head, "  ", tail});
    // The added blanks can outgrow the record: 76 characters starting with a blank give 2+2+1+2+75
    // = 82, so the last two are dropped.
    if (text.size() > Command_Width) text.resize(Command_Width);
    return text;
}

}  // namespace

void Write_Vesta_Str_File() {
    const Valsum_Settings& s = Settings;
    const std::string code(ftext::trim_right(s.File_Code));
    std::string box;
    for (const std::string& c : s.Viewer_Commands) {
        // The search ignores case, but the text is taken from the original command, which keeps
        // its case. The first command containing BOX decides, even if nothing follows the word.
        const std::size_t at = odx::Upper_Case(c).find("BOX");
        if (at == std::string::npos) continue;
        box = after_word(c, at, 3);
        break;
    }
    // Default limits serve both a missing BOX command and one without values.
    if (ftext::is_blank(box)) box = "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ";
    else box = ftext::trimmed(box);

    std::vector<std::string> connections;
    std::vector<std::string> polyhedra;
    int poly_flag = 0;
    for (const std::string& c : s.Viewer_Commands) {
        const std::string up = odx::Upper_Case(c);
        const std::size_t conn = up.find("CONN");
        // CONN is tested first, so a command holding both words counts only as a connection.
        if (conn != std::string::npos) {
            connections.push_back(connection_text(after_word(c, conn, 4)));
            continue;
        }
        const std::size_t poly = up.find("POLY");
        if (poly != std::string::npos) {
            polyhedra.push_back(after_word(c, poly, 4).substr(0, 2));
            poly_flag = 1;
        }
    }

    // If the file cannot be opened, the function returns without telling the caller.
    if (!rt::open_write(Vesta_Unit, code + "_str.vesta", rt::Replace::at_close).ok()) return;
    auto line = [](std::string_view text) { rt::write_record(Vesta_Unit, text); };
    line("#VESTA_FORMAT_VERSION 3.1.9");
    line(" ");
    line(" ");
    line("CRYSTAL");
    line("TITLE");
    // The whole stored title, its leading blanks kept: cutting its first characters
    // would lose part of it.
    line(ftext::cat({"  ", ftext::trim_right(s.Title)}));
    line(" ");
    line("IMPORT_STRUCTURE");
    line(code + "_gen.cif");
    line(" ");
    line("IMPORT_DENSITY 1");
    line(ftext::cat({"+1.000000E+000 ", code, s.Sum_Map ? "_bvs.pgrid" : "_bvel.pgrid"}));
    line(" ");
    line("BOUND");
    line(box);
    line("  0   0   0   0  0");
    line("SBOND");
    for (std::size_t k = 0; k < connections.size(); ++k) {
        const std::string& ct = connections[k];
        const std::size_t b = ct.find(' ');
        const std::string first = ct.substr(0, std::min<std::size_t>(b == std::string::npos ? ct.size() : b, 2));
        int mark = 0;
        for (const std::string& p : polyhedra)
            if (ftext::equal_padded(first, p)) mark = 1;
        // Entries are numbered from 1; the third integer after the text is the polyhedron mark.
        rt::write(Vesta_Unit, "(I3,A,5I3)", static_cast<int>(k + 1), ftext::cat({"  ", ftext::trim_right(ct)}), 0, 1, mark, 0, 1);
    }
    line("  0 0 0 0");
    line(" ");
    line("STYLE");
    line("MODEL   2  1  0");
    line("SURFS   0  1  1");
    line("SECTS  96  0");
    // The flag is 1 once a POLY command was found, even if no connection matches it.
    rt::write(Vesta_Unit, "(A,I1)", "POLYS  ", poly_flag);
    rt::close(Vesta_Unit);
}

}  // namespace valsum
