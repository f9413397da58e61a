#include "export/viewer_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

struct Colour {
    std::string_view name;
    float r, g, b;
};
constexpr std::array<Colour, 19> colours{{
    {"BLACK", 0.0f, 0.0f, 0.0f},       {"WHITE", 1.0f, 1.0f, 1.0f},        {"YELLOW", 1.0f, 1.0f, 0.0f},
    {"RED", 1.0f, 0.0f, 0.0f},         {"GREEN", 0.0f, 1.0f, 0.0f},        {"BLUE", 0.0f, 0.0f, 1.0f},
    {"GREY", 0.5f, 0.5f, 0.5f},        {"VIOLET", 0.9f, 0.5f, 0.9f},       {"CYAN", 0.0f, 1.0f, 1.0f},
    {"BROWN", 0.54f, 0.27f, 0.07f},    {"DARKGREEN", 0.0f, 0.39f, 0.0f},   {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.0f, 0.64f, 0.0f},     {"SALMON", 0.97f, 0.5f, 0.44f},     {"PINK", 1.0f, 0.75f, 0.79f},
    {"DEEPPINK", 1.0f, 0.08f, 0.57f},  {"MAGENTA", 1.0f, 0.0f, 1.0f},      {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.0f, 0.84f, 0.0f},
}};

constexpr std::size_t Work_Length = 132;

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// 1-based position of what in text, 0 when absent.
std::size_t pos(std::string_view text, std::string_view what) {
    const auto k = text.find(what);
    return k == std::string_view::npos ? 0 : k + 1;
}

// Characters i..j (1-based, both included) of a fixed-length text; empty when j < i.
std::string part(const std::string& fixed, std::size_t i, std::size_t j) {
    if (j < i || i < 1 || i > fixed.size()) return {};
    return fixed.substr(i - 1, std::min(j, fixed.size()) - i + 1);
}

// Element field: two characters of the species, capitalised, a digit as the second blanked.
std::string element(std::string_view species, std::size_t from) {
    std::string s = ftext::pad(species, 4).substr(from, 2);
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    s[1] = ftext::is_digit(s[1]) ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    return ftext::pad(s, 4);
}

}  // namespace

std::string Viewer_Colour_Text(std::string_view text, bool whole) {
    const std::string padded = ftext::pad(text, Work_Length);
    const std::string searched = whole ? padded : upper(padded);
    for (std::size_t k = colours.size(); k-- > 0;) {
        const std::string name = ftext::pad(colours[k].name, 9);
        const auto r = searched.find(name);
        if (r == std::string::npos) continue;
        const std::string c = rt::format("(4F5.2)", colours[k].r, colours[k].g, colours[k].b, 1.0f);
        return whole ? c : padded.substr(0, r) + c;
    }
    return std::string(text);
}

void Write_Viewer_File(int ph, int base, int unit, int mode) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    Viewer_Cell_Lengths = r.Cell.lengths;
    Viewer_Orth_Cr = r.Cell.Orth_Cr_cel;
    if (mode > 0) return;  // the magnetic block alone

    // View and background from the title.
    const std::string title = ftext::pad(r.Phase_Name, 164);
    const std::string u = upper(title.substr(0, Work_Length));
    std::string view, bkg;
    for (std::string_view key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
        if (const std::size_t q = pos(u, key); q > 0) view = title.substr(q - 1, Work_Length);
    if (!ftext::is_blank(view)) {
        if (const std::size_t q = pos(view, "BKG"); q > 0) {
            bkg = view.substr(q + 2);
            view = view.substr(0, q - 1);
        }
    } else if (const std::size_t q = pos(u, "BKG"); q > 0) {
        bkg = u.substr(q + 2);
    }

    auto line = [unit](std::string_view s) { rt::write_record(unit, s); };
    line("!   FILE for Kaleidon: generated automatically by Korvane ");
    line(mode == -10 ? "!Title: " + ftext::trimmed(title) : "!Title: " + title);

    const std::string symbol = ftext::pad(r.Space_Group_Symbol, 20);
    if (mode == 0 || (mode == -1 && r.Cen == 2)) {
        line("SPACEG " + symbol);
    } else if (mode == -1) {
        line("SPACEG " + symbol.substr(0, 1) + " 1");
    } else if (r.Isy == -1) {
        const int n = std::min<int>(r.Symmetry_Line_Count, static_cast<int>(r.Symmetry_Lines.size()));
        for (int k = 0; k < n; ++k) {
            const std::string& s = r.Symmetry_Lines[static_cast<std::size_t>(k)];
            if (s.find("MSYM") != std::string::npos) continue;
            const std::string t = std::string(ftext::skip_blanks(s));
            const auto b = t.find(' ');
            std::string op = b == std::string::npos ? std::string() : t.substr(b + 1);
            op.erase(std::remove(op.begin(), op.end(), ' '), op.end());
            line("GENR " + op);
        }
        if (r.Cen == 2) line("GENR -x,-y,-z");
        switch (symbol[0]) {
            case 'A': line("GENR x,y+1/2,z+1/2"); break;
            case 'B': line("GENR x+1/2,y,z+1/2"); break;
            case 'C': line("GENR x+1/2,y+1/2,z"); break;
            case 'I': line("GENR x+1/2,y+1/2,z+1/2"); break;
            case 'R':
                line("GENR x+2/3,y+1/3,z+1/3");
                line("GENR x+1/3 ,y+2/3,z+2/3");
                break;
            case 'F':
                line("GENR x+1/2,y+1/2,z");
                line("GENR x+1/2,y,z+1/2");
                break;
            default: break;
        }
    } else if (r.Isy == 2) {
        line("!Symmetry Operators of the Shubnikov Group: " + ftext::fit(r.Magnetic_Group.BNS_Symbol, 34));
        const auto& g = r.Space_Group;
        for (int j = 0; j < std::min<int>(g.Multip, static_cast<int>(g.SymopSymb.size())); ++j)
            line("SYMM  " + ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(j)]));
    } else {
        line("SPACEG " + symbol);
    }

    // Cell and box.
    const std::string c = ftext::pad(r.Cell_Info_Text, 80);
    const std::string v = upper(c);
    const std::size_t b = pos(v, "BOX"), h = pos(v, "#");
    const std::string display = b == 0 ? (h == 0 ? std::string(" DISPLAY MULTIPLE") : part(c, h + 1, 80))
                                       : part(c, h + 1, b - 1);
    const auto& cl = r.Cell;
    rt::write(unit, "(A,3F12.6,3F9.4,2X,A)", "CELL ", cl.lengths[0], cl.lengths[1], cl.lengths[2], cl.angles[0],
              cl.angles[1], cl.angles[2], display);
    line(b == 0 ? std::string("BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ") : part(c, b, 80));
    if (!ftext::is_blank(view)) line(ftext::trimmed(view));
    if (!ftext::is_blank(bkg)) line("BKG " + ftext::trimmed(Viewer_Colour_Text(bkg, true)));

    if (mode == -1) return;  // the magnetic block follows

    for (int i = 1; i <= r.Nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(base + i - 1)];
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper(t);
        const std::size_t hh = pos(w, "#"), kb = pos(w, "BOND"), kc = pos(w, "CONN"), kp = pos(w, "POLY");
        const std::size_t e = kb > 0 ? kb : kc > 0 ? kc : kp;
        std::string text = e > 0 ? part(t, hh + 1, e - 1) : part(t, hh + 1, 80);
        if (upper(text).find("COLOR") != std::string::npos) text = Viewer_Colour_Text(text, false);
        const bool magnetic = mode == -10 && (a.N_t == 1 || a.N_t == 3);
        rt::write(unit, "(A,A,2X,A,2X,3F9.5,A,A)", "ATOM ", ftext::pad(a.Atom, 6), element(a.Typ, magnetic ? 1 : 0),
                  a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2], "  ",
                  ftext::trimmed(text));
    }
    for (int i = 1; i <= r.Nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(base + i - 1)];
        if (ftext::is_blank(a.Atom_Comment)) continue;
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper(t);
        for (std::string_view key : {"BOND", "CONN", "POLY"})
            if (const std::size_t k = pos(w, key); k > 0) line(part(t, k, 80));
    }
}

}  // namespace korvane
