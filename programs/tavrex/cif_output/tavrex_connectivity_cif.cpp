#include "tavrex/cif_output/tavrex_connectivity_cif.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Labels in columns of four; a longer label is kept whole, as the atom-site loop keeps it,
// so that every row names an atom of that loop.
std::string label4(const std::string& text) {
    std::string t = trim_right(adjust_left(text));
    if (t.size() < 4) t.resize(4, ' ');
    return t;
}

// The texts inside the parenthesis pairs of a line, in order, with the position after each ")".
struct bracketed {
    std::string text;
    std::size_t end = 0;
};
std::vector<bracketed> bracketed_texts(const std::string& line) {
    std::vector<bracketed> v;
    std::size_t p = 0;
    while ((p = line.find('(', p)) != std::string::npos) {
        std::size_t q = line.find(')', p + 1);
        if (q == std::string::npos) break;
        v.push_back({line.substr(p + 1, q - p - 1), q + 1});
        p = q + 1;
    }
    return v;
}

// "0,-1,1" -> three integers.
bool translation(const std::string& text, int& tx, int& ty, int& tz) {
    if (std::count(text.begin(), text.end(), ',') != 2) return false;
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', ' ');
    return rt::read_list_from(t, tx, ty, tz).ok();
}

void write_row(const std::string& row) { rt::write_record(CIF_output_unit, trim_right(row)); }

}  // namespace

int find_symmetry_operator_number(const std::string& operator_text) {
    const auto& g = space_group_state.space_group;
    const std::string wanted = trim_right(adjust_left(operator_text));
    for (int k = 0; k < g.Multip && k < static_cast<int>(g.SymopSymb.size()); ++k)
        if (trim_right(adjust_left(g.SymopSymb[k])) == wanted) return k + 1;
    return 0;
}

std::string CIF_bond_row(const std::string& label_1, const std::string& label_2, float d, int k, int tx, int ty,
                         int tz) {
    if (tx != 0 || ty != 0 || tz != 0 || k != 1)
        return rt::format("(A,2X,A,2X,F10.5,A,I3,A,3I1,A)", label4(label_1), label4(label_2), d, " ", k, "_", 5 + tx,
                          5 + ty, 5 + tz, " ?");
    return rt::format("(A,2X,A,2X,F10.5,A)", label4(label_1), label4(label_2), d, "  .  ?");
}

void write_CIF_distance_line(const std::string& line) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_distance_line");
    const auto parts = bracketed_texts(line);
    if (parts.size() < 3) return;  // fewer than three bracketed parts: parts[1] would read past the list
    // The distance follows the first ":" after the second label, up to a blank or "(".
    std::size_t colon = line.find(':', parts[1].end);
    if (colon == std::string::npos) return;
    std::string value = adjust_left(line.substr(colon + 1));
    value = value.substr(0, value.find_first_of(" (")) ;
    float d = 0.0f;
    if (!rt::read_list_from(value, d).ok()) return;
    // The translation is the last pair holding three integers; the operator follows it.
    int tx = 0, ty = 0, tz = 0;
    std::size_t end = std::string::npos;
    for (std::size_t i = parts.size(); i-- > 2;)
        if (translation(parts[i].text, tx, ty, tz)) {
            end = parts[i].end;
            break;
        }
    if (end == std::string::npos) return;
    const std::string op = trim_right(adjust_left(line.substr(end)));
    const std::string l1 = label4(parts[0].text), l2 = label4(parts[1].text);
    if (op.rfind("x,y,z", 0) == 0 && tx == 0 && ty == 0 && tz == 0) {
        write_row(rt::format("(A,2X,A,2X,F10.5,5X,A)", l1, l2, d, "  . ?"));
        return;
    }
    write_row(rt::format("(A,2X,A,2X,F10.5,A,I3,A,3I1,A)", l1, l2, d, " ", find_symmetry_operator_number(op), "_",
                         5 + tx, 5 + ty, 5 + tz, " ?"));
}

void write_CIF_angle_line(const std::string& line) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_angle_line");
    const auto parts = bracketed_texts(line);
    if (parts.size() < 3) return;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string angle = line.substr(colon + 1, 16);
    angle = trim_right(adjust_left(angle));
    angle.resize(std::max<std::size_t>(12, angle.size()), ' ');
    angle = angle.substr(0, 12);
    write_row(rt::format("(A,2X,A,2X,A,2X,A,2X,A)", label4(parts[0].text), label4(parts[1].text),
                         label4(parts[2].text), angle, ".       .       ?"));
}

std::vector<std::string> merged_CIF_loops(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& first_tags) {
    struct loop_place {
        std::vector<std::string> tags;
        std::size_t tags_end = 0;  // index in `out` after its last tag line
        std::size_t end = 0;       // index in `out` after its last row
    };
    auto is_tag = [](const std::string& l) { return !l.empty() && l[0] == '_'; };
    auto ends_rows = [&](const std::string& l) {
        const std::string t = trim_right(adjust_left(l));
        return t.empty() || t[0] == '_' || t[0] == '#' || t[0] == ';' || t.rfind("loop_", 0) == 0 ||
               t.rfind("data_", 0) == 0;
    };
    auto is_prefix = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
    };
    // Rows without a value for the tags that another loop adds: unknown.
    auto unknown_values = [](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += "  ?";
        return t;
    };
    std::vector<std::string> out;
    std::vector<loop_place> loops;
    auto insert = [&](std::size_t at, auto first, auto last) {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), first, last);
        for (auto& p : loops) {
            if (p.tags_end >= at) p.tags_end += n;
            if (p.end >= at) p.end += n;
        }
    };
    std::size_t i = 0;
    while (i < lines.size()) {
        if (trim_right(adjust_left(lines[i])) != "loop_") {
            if (adjust_left(lines[i]).rfind("data_", 0) == 0) loops.clear();  // tags are per data block
            out.push_back(lines[i++]);
            continue;
        }
        std::size_t j = i + 1;
        std::vector<std::string> tags;
        while (j < lines.size() && is_tag(adjust_left(lines[j]))) tags.push_back(trim_right(adjust_left(lines[j++])));
        std::size_t k = j;
        while (k < lines.size() && !ends_rows(lines[k])) ++k;
        const bool mergeable =
            // front() of an empty tag list is undefined: a crash
            !tags.empty() && std::find(first_tags.begin(), first_tags.end(), tags.front()) != first_tags.end();
        // The earlier loop of the same tags, or of tags that begin the same way.
        auto same = std::find_if(loops.begin(), loops.end(), [&](const loop_place& p) {
            return is_prefix(p.tags, tags) || is_prefix(tags, p.tags);
        });
        if (!mergeable || same == loops.end()) {
            for (std::size_t n = i; n < k; ++n) out.push_back(lines[n]);
            loops.push_back({tags, out.size() - (k - j), out.size()});
            i = k;
            continue;
        }
        const std::size_t target = static_cast<std::size_t>(same - loops.begin());
        std::vector<std::string> rows(lines.begin() + static_cast<std::ptrdiff_t>(j),
                                      lines.begin() + static_cast<std::ptrdiff_t>(k));
        if (tags.size() > loops[target].tags.size()) {
            // The first loop takes the further tags; its rows do not know their values.
            const std::size_t extra = tags.size() - loops[target].tags.size();
            for (std::size_t r = loops[target].tags_end; r < loops[target].end; ++r) out[r] += unknown_values(extra);
            std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(j - extra),
                                           lines.begin() + static_cast<std::ptrdiff_t>(j));
            insert(loops[target].tags_end, added.begin(), added.end());
            loops[target].tags = tags;
        } else if (tags.size() < loops[target].tags.size()) {
            for (auto& r : rows) r += unknown_values(loops[target].tags.size() - tags.size());
        }
        insert(loops[target].end, rows.begin(), rows.end());
        // A blank line that only opened the repeated loop goes with it.
        // back() of an empty output is undefined: a crash
        if (!out.empty() && trim_right(out.back()).empty() && (k >= lines.size() || trim_right(lines[k]).empty()))
            out.pop_back();
        for (auto& p : loops) {
            // the popped blank line may have been a loop's end: inserting there would run past out
            p.tags_end = std::min(p.tags_end, out.size());
            p.end = std::min(p.end, out.size());
        }
        i = k;
    }
    return out;
}

std::vector<std::string> repeatable_CIF_loops() {
    return {"_geom_bond_atom_site_label_1", "_geom_angle_atom_site_label_1", "_atom_site_label"};
}

void merge_repeated_CIF_loops(const std::vector<std::string>& first_tags) {
    rewrite_CIF_output_file([&](std::vector<std::string>& lines) {
        std::vector<std::string> merged = merged_CIF_loops(lines, first_tags);
        if (merged.size() == lines.size()) return false;
        lines = std::move(merged);
        return true;
    });
}

}  // namespace tavrex
