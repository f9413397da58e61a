#include "atoms/cif_items.h"

#include <algorithm>
#include <cmath>

#include "atoms/file_lines.h"
#include "cif/cif_document.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace cif_detail {

std::vector<std::string> Without_Exclamation_Lines(std::span<const std::string> lines) {
    std::vector<std::string> out(lines.begin(), lines.end());
    bool in_text_field = false;
    for (std::string& l : out) {
        if (!l.empty() && l[0] == ';') {  // l[0] of an empty line would read past it
            in_text_field = !in_text_field;
            continue;
        }
        if (in_text_field) continue;
        const std::string_view t = ftext::skip_blanks(l);
        if (!t.empty() && t[0] == '!') l.clear();  // t[0] of an empty line would read past it
    }
    return out;
}

}  // namespace cif_detail

namespace {

// The lines N_Ini..N_End as a CIF document. A "#" outside quotes and text fields opens a
// comment: a commented-out item ("# _cell_length_a 9.99") is no item (searched, its old
// value would be read as the file's), while a "#" in a quoted value or a text-field line
// is text. A value is taken where CIF puts it: after the name, on a later line, or in a
// loop row; reading the name's own line only would drop such a value without a word and
// leave the default (a cell of 1 A, 298 K).
Cif_Document range_document(std::span<const std::string> lines, int N_Ini, int N_End) {
    const int first = std::max(N_Ini, 1);
    const int last = std::min<int>(N_End, static_cast<int>(lines.size()));
    if (first > last) return {};
    const std::vector<std::string> kept = cif_detail::Without_Exclamation_Lines(
        lines.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    return Parse_Cif(kept, first);
}

// The first value of the tag in the document, as a single item or the first row of a
// loop column; line receives the tag's line. nullptr when the tag is absent or has no value.
const Cif_Value* find_value(const Cif_Document& doc, std::string_view tag, int& line) {
    line = 0;
    auto in = [&](const Cif_Content& c) -> const Cif_Value* {
        if (const Cif_Item* it = c.item(tag)) {
            line = it->line;
            return it->value.line > 0 ? &it->value : nullptr;
        }
        if (const Cif_Loop* l = c.loop_with(tag)) {
            const int col = l->column(tag);
            line = l->tag_lines[static_cast<std::size_t>(col)];
            return l->at(0, col);
        }
        return nullptr;
    };
    for (const Cif_Block& b : doc.blocks) {
        if (const Cif_Value* v = in(b); v || line > 0) return v;
        for (const Cif_Frame& f : b.frames)
            if (const Cif_Value* v = in(f); v || line > 0) return v;
    }
    return nullptr;
}

// The value of the first of the tags found, N_Ini moved to its line.
const Cif_Value* item_value(const Cif_Document& doc, std::initializer_list<std::string_view> tags, int& N_Ini) {
    for (std::string_view tag : tags) {
        int line = 0;
        const Cif_Value* v = find_value(doc, tag, line);
        if (line > 0) N_Ini = line;
        if (v && !v->missing() && !ftext::is_blank(v->text)) return v;
    }
    return nullptr;
}

// N_Ini moves to the item's line only when its value reads as a number.
bool number(const Cif_Document& doc, std::string_view tag, int& N_Ini, float& value, float& sigma) {
    int line = N_Ini;
    const Cif_Value* v = item_value(doc, {tag}, line);
    if (!v || !Cif_Number(*v, value, sigma)) return false;
    N_Ini = line;
    return true;
}

// The text after the item's name on the first line N_Ini..N_End that holds the name
// (anywhere, either case; lines beginning with "!" passed over) and the number of that
// line, 0 when no line holds it.
int item_text(std::span<const std::string> lines, int N_Ini, int N_End, std::string_view name, std::string& text) {
    text.clear();
    const int from = std::max(N_Ini, 1);
    if (from > static_cast<int>(lines.size()) || from > N_End) return 0;
    int at = 0;
    Text_After_Keyword(lines.subspan(static_cast<std::size_t>(from - 1)), at, N_End - from + 1, name, text);
    return at > 0 ? at + from - 1 : 0;
}

// An item found with nothing after its name takes the next line of the array.
void value_on_next_line(std::span<const std::string> lines, int line, std::string& text) {
    if (line > 0 && ftext::is_blank(text) && line < static_cast<int>(lines.size()))
        text = ftext::adjustl(lines[static_cast<std::size_t>(line)]);
}

// What lies strictly between the first and the last apostrophe of the text, else between
// its first and last double quote; false when neither pair exists.
bool between_quotes(std::string_view text, std::string& inner) {
    for (const char q : {'\'', '"'}) {
        const std::size_t a = text.find(q), b = text.rfind(q);
        if (a != std::string_view::npos && a < b) {
            inner = std::string(text.substr(a + 1, b - a - 1));
            return true;
        }
    }
    return false;
}

// "; ?" (an unknown text field) and "#" are no text.
bool no_text(std::string_view text) {
    const std::string_view t = ftext::trim_right(text);
    return t == "; ?" || t == "#";
}

// A number item: its value when the item's line holds exactly one number. Lines beginning
// with "#" are CIF comments: an item commented out there ("# _cell_formula_units_Z 8")
// would otherwise be read as the file's value.
bool one_number(std::span<const std::string> lines, int& N_Ini, int N_End, std::string_view name, float& value) {
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    Numbers_After_Keyword(lines, N_Ini, N_End, name, v, iv, n, '#');
    if (n != 1) return false;
    value = v[0];
    return true;
}

}  // namespace

namespace {

constexpr std::string_view cell_names[6] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

}  // namespace

bool CIF_Cell_Value_Sound(std::size_t k, float value) {
    if (!std::isfinite(value) || !(value > 0.0f)) return false;
    return k < 3 || value < 180.0f;
}

void Set_CIF_Cell_Value_Error(std::size_t k, std::string_view text, int line) {
    // A long damaged word is shown by its head.
    std::string shown(ftext::trim_right(text.substr(0, std::min<std::size_t>(text.size(), 24))));
    if (text.size() > 24) shown += "...";
    if (shown.empty()) shown = "''";
    const std::string what = k < 3 ? " is no cell length: a positive number is needed"
                                   : " is no cell angle: a number between 0 and 180 degrees is needed";
    Set_File_Input_Error(" The value " + shown + " of " + std::string(cell_names[std::min<std::size_t>(k, 5)]) +
                             " (line " + std::to_string(line) + ")" + what,
                         line);
}

bool Read_CIF_Cell(std::span<const std::string> lines, int& N_Ini, int N_End, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas) {
    cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    if (sigmas) sigmas->fill(0.0f);
    const Cif_Document doc = range_document(lines, N_Ini, N_End);
    int gamma_line = N_Ini;
    bool sound = true;
    // Each item is read on its own: a damaged one keeps its default and names the first
    // damaged value, the others are still read. The failure is reported (false and the
    // file-input error) because a damaged or impossible value (a length <= 0, an angle
    // >= 180) would otherwise leave a cell of 1 A or 90 degrees that the caller computes
    // with; "?" and "." are no value and keep the default silently.
    for (std::size_t k = 0; k < 6; ++k) {
        int line = N_Ini;
        const Cif_Value* value = item_value(doc, {cell_names[k]}, line);
        if (!value) continue;
        float v = 0.0f, s = 0.0f;
        if (!Cif_Number(*value, v, s) || !CIF_Cell_Value_Sound(k, v)) {
            if (sound) Set_CIF_Cell_Value_Error(k, value->text, value->line);
            sound = false;
            continue;
        }
        cell[k] = v;
        if (sigmas) (*sigmas)[k] = std::isfinite(s) ? s : 0.0f;
        if (k == 5) gamma_line = line;
    }
    N_Ini = gamma_line;
    return sound;
}

void Read_CIF_Chemical_Name(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& name) {
    name.clear();
    std::string text;
    int line = item_text(lines, N_Ini, N_End, "_chemical_name_common", text);
    if (line > 0) N_Ini = line;
    if (ftext::is_blank(text)) {
        line = item_text(lines, N_Ini, N_End, "_chemical_name_systematic", text);
        if (line > 0) N_Ini = line;
    }
    if (no_text(text)) return;
    if (!between_quotes(text, name)) name = text;
    name = std::string(ftext::trim_right(name));
}

void Read_CIF_Formula(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_elements,
                      std::vector<std::string>& symbols, std::vector<float>* counts) {
    n_elements = 0;
    for (auto& s : symbols) s.clear();
    if (counts) std::fill(counts->begin(), counts->end(), 0.0f);
    const Cif_Document doc = range_document(lines, N_Ini, N_End);
    const Cif_Value* v = item_value(doc, {"_chemical_formula_sum"}, N_Ini);
    // The formula stands between apostrophes; a quoted '?' is the unknown formula, not an
    // element "?" once over.
    if (!v || v->quote != '\'' || v->text.empty() || v->text[0] == '?') return;
    std::vector<std::string> words(15);
    int nw = 0;
    Split_Words(v->text, words, nw, 10);
    nw = std::min(nw, 15);  // more than 15 words would read past the words array
    // shorter lists would be written past their ends by the nw words below
    if (symbols.size() < static_cast<std::size_t>(nw)) symbols.resize(static_cast<std::size_t>(nw));
    if (counts && counts->size() < static_cast<std::size_t>(nw)) counts->resize(static_cast<std::size_t>(nw));
    // A count begins with a digit, a point or a sign ("e2" is the end of "Fe2", not 0E2).
    auto count_of = [](std::string_view t, float& c) {
        // t[0] of an empty word would read past it
        if (t.empty() || std::string_view("0123456789.-").find(t[0]) == std::string_view::npos) return false;
        std::vector<float> x;
        std::vector<int> ix;
        int n = 0;
        GETNUM(t, x, ix, n);
        if (String_Error_Flag || n != 1) return false;
        c = x[0];
        return true;
    };
    for (int k = 0; k < nw; ++k) {
        const std::string w(ftext::trim_right(words[static_cast<std::size_t>(k)]));
        std::string sym;
        float c = 1.0f;
        float x = 0.0f;
        if (w.size() == 1) {
            sym = w;
        } else if (w.size() == 2) {
            if (count_of(w.substr(1), x)) {
                sym = w.substr(0, 1);
                c = x;
            } else {
                sym = w;
            }
        } else if (count_of(w.substr(1), x)) {
            sym = w.substr(0, 1);
            c = x;
        } else if (count_of(w.substr(2), x)) {
            sym = w.substr(0, 2);
            c = x;
        } else {
            sym = w.substr(0, 2);
        }
        symbols[static_cast<std::size_t>(k)] = sym;
        if (counts) (*counts)[static_cast<std::size_t>(k)] = c;
    }
    n_elements = nw;
}

void Read_CIF_Hall_Symbol(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& hall) {
    hall.clear();
    const Cif_Document doc = range_document(lines, N_Ini, N_End);
    // "?" (unknown) gives way to the newer item as a blank value does: a file that writes
    // both items with the older one unknown would otherwise lose the symbol it gives.
    const Cif_Value* v = item_value(doc, {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"}, N_Ini);
    // A Hall symbol holds blanks: it must be quoted.
    if (v && (v->quote == '\'' || v->quote == '"')) hall = std::string(ftext::trim_right(v->text));
}

void Read_CIF_Wavelength(std::span<const std::string> lines, int& N_Ini, int N_End, float& wavelength) {
    wavelength = 0.71073f;
    float v = 0.0f;
    if (one_number(lines, N_Ini, N_End, "_diffrn_radiation_wavelength", v)) wavelength = v;
}

void Read_CIF_Pressure(std::span<const std::string> lines, int& N_Ini, int N_End, float& p, float& sigma) {
    p = 0.0f;
    sigma = 1.0e-5f;
    float v = 0.0f, s = 0.0f;
    if (number(range_document(lines, N_Ini, N_End), "_diffrn_ambient_pressure", N_Ini, v, s)) {
        p = v * 1.0e-6f;
        sigma = s * 1.0e-6f;
    }
}

void Read_CIF_Temperature(std::span<const std::string> lines, int& N_Ini, int N_End, float& t, float& sigma) {
    t = 298.0f;
    sigma = 1.0f;
    float v = 0.0f, s = 0.0f;
    if (number(range_document(lines, N_Ini, N_End), "_diffrn_ambient_temperature", N_Ini, v, s)) {
        t = v;
        sigma = s;
    }
}

void Read_CIF_Symmetry_Operators(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_ops,
                                 std::vector<std::string>& ops) {
    n_ops = 0;
    for (auto& o : ops) o.clear();
    const Cif_Document doc = range_document(lines, N_Ini, N_End);
    const int last = std::min<int>(N_End, static_cast<int>(lines.size()));
    for (std::string_view tag : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
        std::vector<const Cif_Value*> values;
        int end_line = 0, tag_line = 0;
        for (const Cif_Block& b : doc.blocks) {
            if (const Cif_Loop* l = b.loop_with(tag)) {
                const int col = l->column(tag);
                tag_line = l->tag_lines[static_cast<std::size_t>(col)];
                end_line = l->end_line;
                // Every value of a one-tag loop, else the column's values.
                if (l->columns() == 1)
                    for (const Cif_Value& v : l->values) values.push_back(&v);
                else
                    for (int r = 0; r < l->rows(); ++r) values.push_back(l->at(r, col));
            } else if (const Cif_Item* it = b.item(tag)) {
                tag_line = end_line = it->line;
                if (it->value.line > 0) values.push_back(&it->value);
            }
            if (tag_line > 0) break;
        }
        if (tag_line == 0) continue;
        // Operators are the quoted texts of the item's own values; bare words (row numbers,
        // "?") are passed over. An empty line does not end a CIF loop: stopping there would
        // drop the operators after it and build a smaller group. The quoted texts of a loop
        // that follows without an empty line (atom labels such as 'Fe 1', a reference) are
        // no operators: taken as such they would build a wrong space group without a word.
        for (const Cif_Value* v : values) {
            if (v->quote != '\'' && v->quote != '"') continue;
            if (ops.size() <= static_cast<std::size_t>(n_ops)) ops.resize(static_cast<std::size_t>(n_ops) + 1);
            ops[static_cast<std::size_t>(n_ops++)] = v->text;
        }
        // The reading ends at the first empty line after the operators.
        N_Ini = tag_line;
        for (int i = end_line + 1; i <= last; ++i)
            if (ftext::is_blank(lines[static_cast<std::size_t>(i - 1)])) {
                N_Ini = i + 1;
                break;
            }
        return;
    }
}

void Read_CIF_Title(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& title) {
    title.clear();
    std::string text;
    const int line = item_text(lines, N_Ini, N_End, "_publ_section_title", text);
    if (line == 0) return;
    N_Ini = line;
    value_on_next_line(lines, line, text);
    if (no_text(text)) return;
    // A short text is the ";" that opens a text field: the title is its first line.
    if (ftext::trim_right(text).size() <= 3)
        text = line + 2 <= static_cast<int>(lines.size()) ? ftext::adjustl(lines[static_cast<std::size_t>(line + 1)])
                                                          : std::string();
    if (!between_quotes(text, title)) title = text;
    title = std::string(ftext::trim_right(title));
}

void Read_CIF_Z(std::span<const std::string> lines, int& N_Ini, int N_End, int& z) {
    z = 0;
    float v = 0.0f;
    if (one_number(lines, N_Ini, N_End, "_cell_formula_units_Z", v)) z = static_cast<int>(std::trunc(v));
}

}  // namespace odx
