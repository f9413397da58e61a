// The viewer file (.kvs) and the keyword file (.cfl) as the viewer reads them: keywords are
// sought anywhere in the upper-cased line, and each line acts on the scene in a fixed order
// of steps; a line that cannot be read is passed over, and the reader says nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "cell/cell_type.h"
#include "geometry3d/coordinate_systems.h"
#include "geometry3d/math3d.h"
#include "kaleidon/scene.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace kaleidon {

namespace {

constexpr std::size_t max_texts = 384, max_msym = 24, max_k = 24, max_terms = 24;

std::string left_adjusted(std::string_view s) {
    const auto p = s.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string upper(std::string_view s) { return odx::Upper_Case(s); }

bool has(const std::string& key, std::string_view word) { return key.find(word) != std::string::npos; }

// The left-adjusted text after the first occurrence of a keyword.
std::string value_text(const std::string& line, const std::string& key, std::string_view word) {
    const auto p = key.find(word);
    if (p == std::string::npos) return {};
    return left_adjusted(std::string_view(line).substr(std::min(line.size(), p + word.size())));
}

// Free-format numbers (blanks or commas between them) from the start of a text, as written
// (a float holds no 1e39); the count read.
int read_doubles(std::string_view text, double* out, int n) {
    std::string t(text);
    for (char& c : t)
        if (c == ',' || c == '\t') c = ' ';
    std::size_t p = 0;
    int got = 0;
    while (got < n) {
        p = t.find_first_not_of(' ', p);
        if (p == std::string::npos) break;
        const std::size_t e = std::min(t.find(' ', p), t.size());
        const std::string w = t.substr(p, e - p);
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (end == w.c_str() || *end != '\0' || !std::isfinite(v)) break;
        out[got++] = v;
        p = e;
    }
    return got;
}

int read_numbers(std::string_view text, float* out, int n) {
    std::vector<double> v(std::size_t(std::max(n, 0)));
    const int got = read_doubles(text, v.data(), n);
    for (int i = 0; i < got; ++i) out[i] = float(v[std::size_t(i)]);
    return got;
}

std::string Blank_Parentheses(std::string t) {
    for (;;) {
        const auto a = t.find('('), b = t.find(')');
        if (a == std::string::npos || b == std::string::npos) break;
        if (b < a) {  // a stray ")" first: blank it and go on
            t[b] = ' ';
            continue;
        }
        for (std::size_t i = a; i <= b; ++i) t[i] = ' ';
    }
    return t;
}

// At most 10 words of 50 characters; blanks and tabs separate them, and commas too unless
// they belong to the words (an operator "x,y,z" of an operator table).
std::vector<std::string> words_of(std::string_view text, bool commas_separate = true) {
    std::vector<std::string> w;
    std::string t(text);
    for (char& c : t)
        if ((commas_separate && c == ',') || c == '\t') c = ' ';
    std::size_t p = 0;
    while (w.size() < 10) {
        p = t.find_first_not_of(' ', p);
        if (p == std::string::npos) break;
        const std::size_t e = std::min(t.find(' ', p), t.size());
        w.push_back(t.substr(p, std::min<std::size_t>(50, e - p)));
        p = e;
    }
    return w;
}

// The words of an ATOM, MATOM or operator-table line: at most 10 of 50 characters, blanks
// between them (a tab counts as a blank).
std::vector<std::string> split_words(std::string_view text) {
    std::string t(text);
    for (char& c : t)
        if (c == '\t') c = ' ';
    std::vector<std::string> w(10);
    int n = 0;
    odx::Split_Words(t, w, n, 50);
    w.resize(std::size_t(std::clamp(n, 0, 10)));
    return w;
}

bool read_float(const std::string& w, float& v) { return read_numbers(w, &v, 1) == 1; }

// Two names and two numbers of a BOND or CONN line.
bool names_and_limits(std::string_view text, std::string& a, std::string& b, float& dmin, float& dmax, std::size_t keep) {
    const auto w = words_of(text);
    if (w.size() < 4) return false;
    a = w[0].substr(0, std::min(keep, w[0].size()));
    b = w[1].substr(0, std::min(keep, w[1].size()));
    return read_float(w[2], dmin) && read_float(w[3], dmax);
}

// The most lattice translations a box may span: the image positions are generated cell by
// cell, so a box of more would make the image lists grow without bound, and a limit beyond
// the integers would overflow the translation range itself.
constexpr double Max_Box_Translations = 1.0e7;

// Whether the six limits (as written) give a box that can be drawn: finite, and spanning at
// most Max_Box_Translations lattice translations (the ranges of Translation_Range).
bool box_is_bounded(const double (&b)[6]) {
    double cells = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = b[2 * axis], hi = b[2 * axis + 1];
        if (!(std::fabs(lo) <= Max_Box_Translations && std::fabs(hi) <= Max_Box_Translations)) return false;
        cells *= std::max(1.0, std::trunc(hi) - std::trunc(lo) + 3.0);
    }
    return cells <= Max_Box_Translations;
}

// The first n numbers of a text as written, as read_numbers reads them; fewer when the text
// holds fewer.
std::vector<double> written_numbers(std::string_view text, int n) {
    std::vector<double> out(std::size_t(std::max(n, 0)));
    out.resize(std::size_t(read_doubles(text, out.data(), n)));
    return out;
}

// The cell of a CELL line that cannot be read or gives no geometry.
const Vec3 Fallback_Cell_Lengths{10, 10, 10}, Fallback_Cell_Angles{90, 90, 90};

// Whether the cell of a CELL line gives no geometry: a value beyond single precision, or
// positive angles that close no volume (the cell's matrices would be no numbers, and so
// every point drawn). A cell with a value not above zero is left to Set_Cell, which keeps
// the cell as it was.
bool cell_without_geometry(const std::vector<double>& c) {
    for (int i = 0; i < 6; ++i)
        if (!(std::fabs(c[std::size_t(i)]) <= std::numeric_limits<float>::max())) return true;
    for (int i = 0; i < 6; ++i)
        if (!(c[std::size_t(i)] > 0.0)) return false;
    const double d = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
    return !(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 1e-6);
}

// The position words 3 to 5 of an ATOM or MATOM line, each read on its own (a word that is
// no number gives 0); whether the z word was read.
bool position_words(const std::vector<std::string>& w, Vec3& q) {
    q = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (w.size() > i + 2 && read_float(w[i + 2], v)) q[i] = v;
        else if (i == 2) return false;
    }
    return true;
}

struct Reader {
    std::vector<std::string> lines;
    std::size_t next = 0;
    Quaternion* view = nullptr;
    bool Hidden_Flag = false, Group_Flag = false;
    float Moment_Scale = 1.0f;
    Vec3 ext_min{2, 2, 2}, ext_max{-2, -2, -2};
    bool group_given = false, generator_list_open = true, operator_list_open = true, in_block = false,
         expecting_msym = true, centric = false, table_flag = false, time_reversal_form = false, spherical = false;
    int magnetic_started = 0, atoms_read = 0;
    bool magnetic_ready = false;
    std::vector<std::string> operators;
    std::vector<std::vector<std::string>> msym;  // [operator][set]
    int msym_count = 0;
    std::vector<Vec3> k_vectors;
    std::optional<std::string> lattice;
    odx::Cell_Type reader_cell;
    // The magnetic atom being read.
    std::string m_label, m_symbol;
    Vec3 m_position{};
    bool m_envelope = false, m_edge = false, m_envelope_colour_given = false;
    Colour m_envelope_colour{}, m_edge_colour{0, 0, 0, 1};

    bool more() const { return next < lines.size(); }
    std::string take() {
        std::string l = lines[next++];
        if (l.size() > 256) l.resize(256);
        return l;
    }
    void step_back() { --next; }

    void one_line(const std::string& raw);
    void structure_lines(const std::string& line, const std::string& key);
    void block_lines(const std::string& line, const std::string& key);
    void matom(const std::string& line, const std::string& key);
    bool read_term(std::string_view text, Moment_Term& t);
    void skp(const std::string& line, const std::string& key);
    void operator_table();
};

void Reader::one_line(const std::string& raw) {
    const std::string line = left_adjusted(raw);
    if (line.empty() || line[0] == '!' || line[0] == '#') return;
    const std::string key = upper(line);
    // 1. flags
    if (has(key, "MOLECULE")) Molecule_Mode = true;
    if (has(key, "SHUB") || has(key, "U,V,W") || has(key, "MX,MY,MZ")) table_flag = true;
    if (has(key, "ARROW_DISP")) Arrow_Offset = 0.0f;
    if (has(key, "SPHERICAL")) spherical = true;
    if (has(key, "GROUP")) Group_Flag = true;
    Hidden_Flag = has(key, "NODISPLAY");
    // 2-4. colour, radius, scale
    if (has(key, "COLOR")) {
        float c[4];
        if (read_numbers(value_text(line, key, "COLOR"), c, 4) == 4) Current_Colour = {c[0], c[1], c[2], c[3]};
    }
    if (has(key, "RADIUS")) {
        float r;
        if (read_numbers(value_text(line, key, "RADIUS"), &r, 1) == 1) Current_Radius = r;
    }
    if (in_block && has(key, "SCALE")) {
        float s;
        if (read_numbers(value_text(line, key, "SCALE"), &s, 1) == 1) Moment_Scale = s;
    }
    // 5. view
    if (view != nullptr) {
        float v[4];
        if (has(key, "VIEW") && read_numbers(value_text(line, key, "VIEW"), v, 3) == 3) {
            const float n = Vector_Length({v[0], v[1], v[2]});
            if (n > 1e-5f) {
                const Vec3 d{v[0] / n, v[1] / n, v[2] / n};
                const float t = std::acos(std::clamp(d[2], -1.0f, 1.0f)) * 57.29578f;
                const Vec3 axis{-d[1], d[0], 0};
                const float m = Vector_Length(axis);
                if (m > 1e-5f) {
                    const float s = odx::Sin_Deg_sp(t / 2);
                    *view = {odx::Cos_Deg_sp(t / 2), s * axis[0] / m, s * axis[1] / m, 0.0f};
                }
            }
        }
        if (has(key, "ROTXYZ") && read_numbers(value_text(line, key, "ROTXYZ"), v, 3) == 3) {
            const Quaternion qx{odx::Cos_Deg_sp(v[0] / 2), odx::Sin_Deg_sp(v[0] / 2), 0, 0};
            const Quaternion qy{odx::Cos_Deg_sp(v[1] / 2), 0, odx::Sin_Deg_sp(v[1] / 2), 0};
            const Quaternion qz{odx::Cos_Deg_sp(v[2] / 2), 0, 0, odx::Sin_Deg_sp(v[2] / 2)};
            *view = Quaternion_Product(Quaternion_Product(qz, qy), qx);
        }
        if (has(key, "ROTAX") && read_numbers(value_text(line, key, "ROTAX"), v, 4) == 4)
            *view = Quaternion_From_Axis_Angle(v[0], {v[1], v[2], v[3]});
        if (has(key, "SPHER") && read_numbers(value_text(line, key, "SPHER"), v, 2) == 2) {
            const float st = odx::Sin_Deg_sp(v[0]);
            const Vec3 axis{-st * odx::Sin_Deg_sp(v[1]), st * odx::Cos_Deg_sp(v[1]), 0};
            const float m = Vector_Length(axis);
            if (m > 1e-5f) {
                const float s = odx::Sin_Deg_sp(v[0] / 2);
                *view = {odx::Cos_Deg_sp(v[0] / 2), s * axis[0] / m, s * axis[1] / m, 0.0f};
            }
        }
    }
    // 6. space group by symbol
    if (has(key, "SPACEG") || has(key, "SPGR")) {
        std::string symbol = value_text(line, key, has(key, "SPACEG") ? "SPACEG" : "SPGR");
        if (symbol.size() > 80) symbol.resize(80);
        Set_Scene_Space_Group(symbol);
        group_given = true;
    }
    // 7. generator or operator lists
    auto list_of = [&](std::string_view word, std::string first) {
        std::vector<std::string> texts{first.substr(0, std::min<std::size_t>(80, first.size()))};
        while (more()) {
            const std::string l = take();
            const std::string a = left_adjusted(l), u = upper(a);
            if (!has(u, word)) {
                step_back();
                break;
            }
            if (texts.size() < max_texts) {
                const std::string t = value_text(a, u, word);
                texts.push_back(t.substr(0, std::min<std::size_t>(80, t.size())));
            }
        }
        return texts;
    };
    if (has(key, "GENR") && generator_list_open && !group_given) {
        const auto g = list_of("GENR", value_text(line, key, "GENR"));
        Set_Scene_Space_Group("", g, int(g.size()));
        generator_list_open = false;
        return;
    }
    // In a magnetic block a SYMM line followed by its MSYM lines is a magnetic operator,
    // never the crystal group's list: taken as the list, it would replace a group given by
    // GENR lines (as saved scenes write it) by that one operator, losing the atoms the
    // group generates, and drop the operator from the magnetic setting.
    const bool magnetic_operator = in_block && more() && has(upper(left_adjusted(lines[next])), "MSYM");
    if (has(key, "SYMM") && operator_list_open && !group_given && !magnetic_operator) {
        const auto g = list_of("SYMM", value_text(line, key, "SYMM"));
        Set_Scene_Space_Group("", g, int(g.size()), true);
        operators.clear();
        msym.clear();
        operator_list_open = false;
        return;
    }
    structure_lines(line, key);
    // 9. block start and end
    if (has(key, "MAG_STRUCTURE") || line[0] == '{') in_block = true;
    if (has(key, "END_MAG_STRUCTURE") || line[0] == '}') {
        k_vectors.clear();
        operators.clear();
        msym.clear();
        msym_count = 0;
        in_block = false;
        return;
    }
    if (in_block) block_lines(line, key);
}

void Reader::structure_lines(const std::string& line, const std::string& key) {
    const auto colour = [&]() -> std::optional<Colour> {
        if (has(key, "COLOR")) return Current_Colour;
        return std::nullopt;
    };
    if (has(key, "BKG")) {
        float c[4];
        if (read_numbers(value_text(line, key, "BKG"), c, 4) == 4) Background_Colour = {c[0], c[1], c[2], c[3]};
    }
    if (has(key, "BOX")) {
        float b[6];
        const std::string text = value_text(line, key, "BOX");
        if (read_numbers(text, b, 6) == 6) {
            // A box too large to be drawn leaves the box as it was.
            const std::vector<double> w = written_numbers(text, 6);
            const double limits[6] = {w[0], w[1], w[2], w[3], w[4], w[5]};
            if (box_is_bounded(limits)) Set_Box_Limits(b[0], b[1], b[2], b[3], b[4], b[5]);
        } else {
            Reset_Box();
        }
    }
    if (has(key, "CELL")) {
        const std::string t = Blank_Parentheses(value_text(line, key, "CELL").substr(0, 132));
        float c[6];
        const bool readable = read_numbers(t, c, 6) == 6;
        if (readable && !cell_without_geometry(written_numbers(t, 6))) {
            odx::Define_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, reader_cell);
            Set_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
            if (Scene_Cell) {
                Scene_Cell->hidden = Hidden_Flag;
                Scene_Cell->multiple = has(key, "MULTIPLE");
            }
        } else if (readable) {
            // Numbers that give no geometry would leave no-number matrices in the reader's
            // cell (and so in the moments of SPHERICAL lines): both take a cube of 10 A.
            odx::Define_Cell(Fallback_Cell_Lengths, Fallback_Cell_Angles, reader_cell);
            Set_Cell(Fallback_Cell_Lengths, Fallback_Cell_Angles);
        } else {
            // An unreadable cell draws a cube of 10 A; the reader's cell keeps the last one read.
            Set_Cell(Fallback_Cell_Lengths, Fallback_Cell_Angles);
        }
    }
    if (has(key, "ATOM") && !in_block) {
        const std::string t = Blank_Parentheses(value_text(line, key, "ATOM").substr(0, 132));
        const auto w = split_words(t);
        Vec3 q;
        if (position_words(w, q)) {
            const float x = q[0], y = q[1], z = q[2];
            ++atoms_read;
            for (int i = 0; i < 3; ++i) {
                const float v = i == 0 ? x : i == 1 ? y : z;
                ext_min[std::size_t(i)] = std::min(ext_min[std::size_t(i)], v);
                ext_max[std::size_t(i)] = std::max(ext_max[std::size_t(i)], v);
            }
            const std::string symbol = w[1].substr(0, std::min<std::size_t>(2, w[1].size()));
            if (!has(key, "RADIUS")) Current_Radius = Element_Radius(symbol);
            New_Atom(w[0], symbol, {x, y, z}, 0.5f, Current_Radius, Hidden_Flag, colour());
        }
    }
    if (has(key, "BOND")) {
        std::string a, b;
        float dmin, dmax;
        if (names_and_limits(value_text(line, key, "BOND"), a, b, dmin, dmax, 10)) {
            if (!has(key, "RADIUS")) Current_Radius = 1.0f;
            New_Bond_By_Label(a, b, dmin, dmax, Current_Radius, Hidden_Flag, colour());
        }
    }
    if (has(key, "POLY")) {
        const auto w = words_of(value_text(line, key, "POLY"));
        if (!w.empty()) {
            if (has(key, "RADIUS")) {
                float r;
                if (read_numbers(value_text(line, key, "RADIUS"), &r, 1) == 1) Current_Radius = r;
            }
            Colour3 edge_colour{0, 0, 0};
            if (has(key, "EDGECOL")) {
                float c[3];
                if (read_numbers(value_text(line, key, "EDGECOL"), c, 3) == 3) edge_colour = {c[0], c[1], c[2]};
            }
            New_Polyhedron_Rule(w[0].substr(0, std::min<std::size_t>(10, w[0].size())), Hidden_Flag, colour(),
                                has(key, "EDGE"), edge_colour, Current_Radius);
        }
    }
    if (has(key, "CONN")) {
        std::string a, b;
        float dmin = 0, dmax = 0;
        const bool ok = names_and_limits(value_text(line, key, "CONN"), a, b, dmin, dmax, 2);
        if (ok || dmax > 0) Max_Connection_Distance = std::max(Max_Connection_Distance, dmax);
        if (ok) {
            if (!has(key, "RADIUS")) Current_Radius = 1.0f;
            New_Bond_By_Symbol(a, b, dmin, dmax, Current_Radius, Hidden_Flag, colour());
        }
    }
}

void Reader::block_lines(const std::string& line, const std::string& key) {
    // 10. lattice
    if (has(key, "LATTICE")) {
        std::string t = value_text(line, key, "LATTICE").substr(0, 2);
        if (!t.empty() && t[0] == '-') {
            t = t.substr(1, 1);
            centric = true;
        }
        while (!t.empty() && t.back() == ' ') t.pop_back();
        lattice = t;
    }
    if (has(key, "MAGCENT")) centric = true;
    // 11. k vectors
    auto k_list = [&](std::string_view word) {
        auto add = [&](const std::string& l, const std::string& u) {
            float k[3] = {0, 0, 0};
            read_numbers(value_text(l, u, word == "K " ? "K" : word), k, 3);
            if (k_vectors.size() < max_k) k_vectors.push_back({k[0], k[1], k[2]});
        };
        add(line, key);
        const std::string_view more_word = word == "K " ? "K" : word;
        while (more()) {
            const std::string a = left_adjusted(take()), u = upper(a);
            if (!has(u, more_word)) {
                step_back();
                break;
            }
            add(a, u);
        }
    };
    if (has(key, "K ")) {
        // the text right after the K that is followed by a blank
        const auto p = key.find("K ");
        const std::string l2 = line.substr(p), u2 = key.substr(p);
        float k[3] = {0, 0, 0};
        read_numbers(l2.substr(1), k, 3);
        if (k_vectors.size() < max_k) k_vectors.push_back({k[0], k[1], k[2]});
        while (more()) {
            const std::string a = left_adjusted(take()), u = upper(a);
            if (!has(u, "K")) {
                step_back();
                break;
            }
            read_numbers(value_text(a, u, "K"), k, 3);
            if (k_vectors.size() < max_k) k_vectors.push_back({k[0], k[1], k[2]});
        }
        return;
    }
    if (has(key, "KVECT")) {
        k_list("KVECT");
        return;
    }
    // Magnetic operators.
    if (has(key, "SYMM")) {
        msym_count = 0;
        if (operators.size() < max_texts) {
            const std::string t = value_text(line, key, "SYMM");
            operators.push_back(t.substr(0, std::min<std::size_t>(80, t.size())));
            msym.emplace_back();
        }
        expecting_msym = true;
    }
    if (has(key, "MSYM") && expecting_msym) {
        auto add = [&](const std::string& l, const std::string& u) {
            if (operators.empty()) return;  // no operator to belong to
            ++msym_count;
            const std::string t = value_text(l, u, "MSYM");
            if (msym.back().size() < max_msym) msym.back().push_back(t.substr(0, std::min<std::size_t>(80, t.size())));
        };
        add(line, key);
        while (more()) {
            const std::string a = left_adjusted(take()), u = upper(a);
            if (!has(u, "MSYM")) {
                step_back();
                break;
            }
            add(a, u);
        }
        expecting_msym = false;
        return;
    }
    if (table_flag && operators.empty() && msym_count == 0) {
        step_back();  // the line is read again as the first table line
        operator_table();
        // The MATOM line comes next through the normal reading.
        return;
    }
    if (has(key, "MATOM")) matom(line, key);
    if (has(key, "SKP") && magnetic_ready) skp(line, key);
}

void Reader::operator_table() {
    msym_count = 1;
    while (more()) {
        std::string l = take();
        if (l.find("MATOM") != std::string::npos) {
            step_back();
            break;
        }
        l = left_adjusted(l);
        if (l.empty() || l[0] == '!' || l[0] == '#') continue;
        if (const auto p = l.find('!'); p != std::string::npos) l = l.substr(0, p);
        const auto w = split_words(odx::Lower_Case(l));
        if (w.size() < 3 || operators.size() >= max_texts) continue;
        operators.push_back(w[1]);
        const std::string& m = w[2];
        if (m.find('u') == std::string::npos && m.find("mx") == std::string::npos) time_reversal_form = true;
        std::string text;
        if (time_reversal_form) {
            odx::Mat3i R{};
            Vec3 t{};
            odx::Read_Symmetry_Operator(w[1], R, t);
            const int s = std::atoi(m.c_str());
            const int det = odx::Determinant_3x3_I(R);
            odx::Mat3i M{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) M[std::size_t(i)][std::size_t(j)] = det * s * R[std::size_t(i)][std::size_t(j)];
            text = odx::Operator_To_Text(M, Vec3{0, 0, 0});
            for (char& c : text) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
            text = odx::ftext::trimmed(text) + ",0.0";
        } else if (m.find('u') != std::string::npos) {
            text = odx::ftext::trimmed(m) + ",0.0";
        } else {
            for (char c : m)
                text += (c == 'm' || c == 'M') ? ' '
                        : (c == 'x' || c == 'X') ? 'u'
                        : (c == 'y' || c == 'Y') ? 'v'
                        : (c == 'z' || c == 'Z') ? 'w'
                                                 : c;
            text = odx::Remove_Blanks(text) + ",0.0";
        }
        msym.push_back({text});
    }
    if (atoms_read == 0) Set_Scene_Space_Group("", operators, int(operators.size()), true);
}

void Reader::matom(const std::string& line, const std::string& key) {
    if (magnetic_started == 0) {
        if (centric) {
            const std::size_t n = operators.size();
            for (std::size_t f = 0; f < n && operators.size() < max_texts; ++f) {
                odx::Mat3i R{};
                Vec3 t{};
                odx::Read_Symmetry_Operator(operators[f], R, t);
                for (auto& row : R)
                    for (int& v : row) v = -v;
                operators.push_back(odx::Operator_To_Text(R, Vec3{-t[0], -t[1], -t[2]}));
                msym.push_back(msym[f]);
            }
        }
        Set_Magnetic_Setting(lattice, k_vectors, operators, msym);
    }
    ++magnetic_started;
    const std::string t = Blank_Parentheses(value_text(line, key, "MATOM").substr(0, 132));
    const auto w = split_words(t);
    Vec3 q;
    const bool read = position_words(w, q);
    const float x = q[0], y = q[1], z = q[2];
    const std::string label = w.empty() ? std::string() : w[0];
    const std::string symbol = w.size() < 2 ? std::string() : w[1].substr(0, std::min<std::size_t>(2, w[1].size()));
    if (read) {
        magnetic_ready = true;
        m_label = label;
        m_symbol = symbol;
        m_position = {x, y, z};
    }
    if (!has(key, "COLOR")) Current_Colour = Element_Colour(symbol);
    // Without ATOM lines the magnetic atoms are also the plain atoms, even a line whose
    // position is incomplete.
    if (atoms_read == 0) {
        for (int i = 0; i < 3; ++i) {
            const float v = i == 0 ? x : i == 1 ? y : z;
            ext_min[std::size_t(i)] = std::min(ext_min[std::size_t(i)], v);
            ext_max[std::size_t(i)] = std::max(ext_max[std::size_t(i)], v);
        }
        if (!has(key, "RADIUS")) Current_Radius = Element_Radius(symbol);
        New_Atom(label, symbol, {x, y, z}, 0.5f, Current_Radius, Hidden_Flag,
                 has(key, "COLOR") ? std::optional<Colour>(Current_Colour) : std::nullopt);
    }
    m_envelope = has(key, "ENVELOP");
    m_edge = has(key, "EDGE");
    m_edge_colour = {0, 0, 0, 1};
    if (has(key, "EDGECOL")) {
        float c[3];
        if (read_numbers(value_text(line, key, "EDGECOL"), c, 3) == 3) m_edge_colour = {c[0], c[1], c[2], 1.0f};
    }
    m_envelope_colour_given = false;
    if (has(key, "ENVELOPCOL")) {
        float c[4];
        if (read_numbers(value_text(line, key, "ENVELOPCOL"), c, 4) == 4) {
            m_envelope_colour = {c[0], c[1], c[2], c[3]};
            m_envelope_colour_given = true;
        }
    }
}

bool Reader::read_term(std::string_view text, Moment_Term& t) {
    float v[9];
    if (read_numbers(Blank_Parentheses(std::string(text.substr(0, std::min<std::size_t>(132, text.size())))), v, 9) < 9)
        return false;
    t.k_index = int(std::lround(v[0]));
    t.msym_index = int(std::lround(v[1]));
    Vec3 re{v[2], v[3], v[4]}, im{v[5], v[6], v[7]};
    if (spherical) {
        // Modulus, phi and theta in degrees.
        auto along_axes = [&](const Vec3& s) {
            Vec3 c{};
            odx::Cartesian_From_Spherical(s[0], s[2], s[1], c, "D");
            Vec3 out{};
            for (int i = 0; i < 3; ++i)
                out[std::size_t(i)] = reader_cell.lengths[std::size_t(i)] *
                                      (reader_cell.Orth_Cr_cel[std::size_t(i)][0] * c[0] +
                                       reader_cell.Orth_Cr_cel[std::size_t(i)][1] * c[1] +
                                       reader_cell.Orth_Cr_cel[std::size_t(i)][2] * c[2]);
            return out;
        };
        re = along_axes(re);
        im = along_axes(im);
    }
    for (int i = 0; i < 3; ++i) t.Sk[std::size_t(i)] = {re[std::size_t(i)], im[std::size_t(i)]};
    t.phase = v[8];
    t.colour = Current_Colour;
    return true;
}

void Reader::skp(const std::string& line, const std::string& key) {
    std::vector<Moment_Term> terms;
    Moment_Term t;
    if (read_term(value_text(line, key, "SKP"), t)) terms.push_back(t);
    while (more()) {
        const std::string a = left_adjusted(take()), u = upper(a);
        if (has(u, "COLOR")) {
            float c[4];
            if (read_numbers(value_text(a, u, "COLOR"), c, 4) == 4) Current_Colour = {c[0], c[1], c[2], c[3]};
        }
        if (!has(u, "SKP")) {
            step_back();
            break;
        }
        if (terms.size() < max_terms && read_term(value_text(a, u, "SKP"), t)) terms.push_back(t);
    }
    Magnetic_Atom_Options o;
    o.envelope = m_envelope;
    if (m_envelope_colour_given) o.envelope_colour = m_envelope_colour;
    o.edge = m_edge;
    o.edge_colour = m_edge_colour;
    o.radius = Current_Radius;
    New_Magnetic_Atom(m_label, m_symbol, m_position, terms, Moment_Scale, false, Group_Flag, o);
    Group_Flag = false;
    Moment_Scale = 1.0f;
    magnetic_ready = false;
    m_envelope_colour_given = false;
}

// A new scene: the start box, no atoms, rules or magnetic setting, the view reset.
void clear_scene(Quaternion* view) {
    Reset_Box();
    Clear_Atoms();
    Clear_Bond_Rules();
    Clear_Magnetic_Atoms();
    Clear_Poly_Rules();
    Clear_Magnetic_Setting();
    if (view != nullptr) *view = {1, 0, 0, 0};
}

}  // namespace

void Read_Scene_File(std::string_view name, Quaternion* view, bool retry) {
    Arrow_Offset = -0.5f;
    Molecule_Mode = false;
    Max_Connection_Distance = 1.9f;
    Set_Scene_Space_Group("P 1");
    std::string path(name);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    std::ifstream in;
    for (int attempt = 0; attempt < (retry ? 10 : 1) && !in.is_open(); ++attempt) in.open(path);
    if (!in.is_open()) return;
    clear_scene(view);
    Reader r;
    r.view = view;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.lines.push_back(l);
    }
    while (r.more()) r.one_line(r.take());
    if (Molecule_Mode) {
        const double limits[6] = {r.ext_min[0], r.ext_max[0], r.ext_min[1], r.ext_max[1], r.ext_min[2], r.ext_max[2]};
        // Atoms spread over a box too large to be drawn leave the box as it was.
        if (box_is_bounded(limits))
            Set_Box_Limits(r.ext_min[0], r.ext_max[0], r.ext_min[1], r.ext_max[1], r.ext_min[2], r.ext_max[2]);
    }
}

}  // namespace kaleidon
