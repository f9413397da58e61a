#include "atoms/cif_items.h"

#include <algorithm>

#include "atoms/cif_structure.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

// Text of an item found from n_ini (n_ini moves to it); with next_line, an item without
// a value on its own line takes the next line.
std::string item_text(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view key,
                      bool next_line, bool* found = nullptr) {
    std::string text;
    const int line = cif_detail::Cif_Item(lines, n_ini, n_end, key, text);
    if (found) *found = line > 0;
    if (line == 0) return {};
    n_ini = line;
    if (ftext::is_blank(text) && next_line && line < static_cast<int>(lines.size()))
        text = ftext::adjustl(lines[static_cast<std::size_t>(line)]);
    return std::string(ftext::trim_right(text));
}

bool one_number(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view key, float& value,
                int& ivalue) {
    std::vector<float> v(1);
    std::vector<int> iv(1);
    int n = 0;
    Numbers_After_Keyword(lines, n_ini, n_end, key, v, iv, n);
    if (n != 1) return false;
    value = v[0];
    ivalue = iv[0];
    return true;
}

bool one_value_sigma(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view key, float& value,
                     float& sigma) {
    std::vector<float> v(1), s(1);
    int n = 0;
    Numbers_Sigma_After_Keyword(lines, n_ini, n_end, key, v, s, n);
    if (n != 1) return false;
    value = v[0];
    sigma = s[0];
    return true;
}

}  // namespace

void Read_CIF_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas) {
    cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    if (sigmas) sigmas->fill(0.0f);
    const int start = n_ini;
    static constexpr std::string_view names[6] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    int gamma_line = start;
    for (std::size_t k = 0; k < 6; ++k) {
        int i = start;
        float v = 0.0f, s = 0.0f;
        if (one_value_sigma(lines, i, n_end, names[k], v, s)) {
            cell[k] = v;
            if (sigmas) (*sigmas)[k] = s;
            if (k == 5) gamma_line = i;
        }
    }
    n_ini = gamma_line;
}

void Read_CIF_Chemical_Name(std::span<const std::string> lines, int& n_ini, int n_end, std::string& name) {
    name = item_text(lines, n_ini, n_end, "_chemical_name_common", false);
    if (name.empty()) name = item_text(lines, n_ini, n_end, "_chemical_name_systematic", false);
    if (name == "; ?" || name == "#") {
        name.clear();
        return;
    }
    bool quoted = false;
    const std::string s = cif_detail::Unquote(name, quoted);
    if (quoted) name = s;
}

void Read_CIF_Formula(std::span<const std::string> lines, int& n_ini, int n_end, int& n_elements,
                      std::vector<std::string>& symbols, std::vector<float>* counts) {
    n_elements = 0;
    for (auto& s : symbols) s.clear();
    if (counts) std::fill(counts->begin(), counts->end(), 0.0f);
    const std::string text = item_text(lines, n_ini, n_end, "_chemical_formula_sum", true);
    if (text.empty() || text[0] == '?') return;
    const std::size_t a = text.find('\'');
    const std::size_t b = text.rfind('\'');
    if (a == std::string::npos || b == std::string::npos || a >= b) return;
    std::vector<std::string> words(15);
    int nw = 0;
    Split_Words(std::string_view(text).substr(a + 1, b - a - 1), words, nw, 10);
    nw = std::min(nw, 15);
    if (symbols.size() < static_cast<std::size_t>(nw)) symbols.resize(static_cast<std::size_t>(nw));
    if (counts && counts->size() < static_cast<std::size_t>(nw)) counts->resize(static_cast<std::size_t>(nw));
    // A count begins with a digit, a point or a sign ("e2" is the end of "Fe2", not 0E2).
    auto number = [](std::string_view t, float& v) {
        if (t.empty() || std::string_view("0123456789.-").find(t[0]) == std::string_view::npos) return false;
        std::vector<float> x;
        std::vector<int> ix;
        int n = 0;
        GETNUM(t, x, ix, n);
        if (String_Error_Flag || n != 1) return false;
        v = x[0];
        return true;
    };
    for (int k = 0; k < nw; ++k) {
        const std::string w(ftext::trim_right(words[static_cast<std::size_t>(k)]));
        std::string sym;
        float c = 1.0f;
        if (w.size() == 1) {
            sym = w;
        } else if (w.size() == 2) {
            float v = 0.0f;
            if (number(w.substr(1), v)) {
                sym = w.substr(0, 1);
                c = v;
            } else {
                sym = w;
            }
        } else {
            float v = 0.0f;
            if (number(w.substr(1), v)) {
                sym = w.substr(0, 1);
                c = v;
            } else if (number(w.substr(2), v)) {
                sym = w.substr(0, 2);
                c = v;
            } else {
                sym = w.substr(0, 2);
            }
        }
        symbols[static_cast<std::size_t>(k)] = sym;
        if (counts) (*counts)[static_cast<std::size_t>(k)] = c;
    }
    n_elements = nw;
}

void Read_CIF_Hall_Symbol(std::span<const std::string> lines, int& n_ini, int n_end, std::string& hall) {
    hall = item_text(lines, n_ini, n_end, "_symmetry_space_group_name_Hall", true);
    if (hall.empty()) hall = item_text(lines, n_ini, n_end, "_space_group_name_Hall", true);
    if (hall == "?" || hall == "#") {
        hall.clear();
        return;
    }
    bool quoted = false;
    hall = cif_detail::Unquote(hall, quoted);
}

void Read_CIF_Wavelength(std::span<const std::string> lines, int& n_ini, int n_end, float& wavelength) {
    wavelength = 0.71073f;
    float v = 0.0f;
    int iv = 0;
    if (one_number(lines, n_ini, n_end, "_diffrn_radiation_wavelength", v, iv)) wavelength = v;
}

void Read_CIF_Pressure(std::span<const std::string> lines, int& n_ini, int n_end, float& p, float& sigma) {
    p = 0.0f;
    sigma = 1.0e-5f;
    float v = 0.0f, s = 0.0f;
    if (one_value_sigma(lines, n_ini, n_end, "_diffrn_ambient_pressure", v, s)) {
        p = v * 1.0e-6f;
        sigma = s * 1.0e-6f;
    }
}

void Read_CIF_Temperature(std::span<const std::string> lines, int& n_ini, int n_end, float& t, float& sigma) {
    t = 298.0f;
    sigma = 1.0f;
    float v = 0.0f, s = 0.0f;
    if (one_value_sigma(lines, n_ini, n_end, "_diffrn_ambient_temperature", v, s)) {
        t = v;
        sigma = s;
    }
}

void Read_CIF_Symmetry_Operators(std::span<const std::string> lines, int& n_ini, int n_end, int& n_ops,
                                 std::vector<std::string>& ops) {
    n_ops = 0;
    for (auto& o : ops) o.clear();
    const int start = n_ini;
    std::string text;
    int line = cif_detail::Cif_Item(lines, n_ini, n_end, "_symmetry_equiv_pos_as_xyz", text);
    if (line == 0) {
        n_ini = start;
        line = cif_detail::Cif_Item(lines, n_ini, n_end, "_space_group_symop_operation_xyz", text);
    }
    if (line == 0) return;
    n_ini = line;
    auto take = [&](std::string_view t) {
        const std::string a = ftext::adjustl(t);
        if (a.empty() || a[0] == '#' || a[0] == '?') return;
        bool quoted = false;
        const std::string op = cif_detail::Unquote(a, quoted);
        if (!quoted) return;
        if (ops.size() <= static_cast<std::size_t>(n_ops)) ops.resize(static_cast<std::size_t>(n_ops) + 1);
        ops[static_cast<std::size_t>(n_ops++)] = op;
    };
    if (!ftext::is_blank(text)) take(text);
    const int last = std::min<int>(n_end, static_cast<int>(lines.size()));
    for (int i = line + 1; i <= last; ++i) {
        const std::string a = ftext::adjustl(lines[static_cast<std::size_t>(i - 1)]);
        if (a.empty()) {
            n_ini = i + 1;
            return;
        }
        take(a);
    }
}

void Read_CIF_Title(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title) {
    bool found = false;
    title = item_text(lines, n_ini, n_end, "_publ_section_title", true, &found);
    if (title == "; ?" || title == "#") {
        title.clear();
        return;
    }
    if (found && title.size() <= 3) {
        const int two = n_ini + 2;
        title = two <= static_cast<int>(lines.size()) ? ftext::adjustl(lines[static_cast<std::size_t>(two - 1)])
                                                       : std::string();
    }
    bool quoted = false;
    const std::string s = cif_detail::Unquote(title, quoted);
    if (quoted) title = s;
}

void Read_CIF_Z(std::span<const std::string> lines, int& n_ini, int n_end, int& z) {
    z = 0;
    float v = 0.0f;
    int iv = 0;
    if (one_number(lines, n_ini, n_end, "_cell_formula_units_Z", v, iv)) z = iv;
}

}  // namespace odx
