// Blocks of representations from the database for Tensora's input file, the check of
// an entry against the multiplication table of its operators, the interactive block
// writer, the compact copy of the database and the complex transform of an entry.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "math/comparisons.h"
#include "math/matrix.h"
#include "reflections/editor_reflection_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "tensora/pir_database.h"
#include "text/fixed_text.h"
#include "text/transformation_text.h"
#include "text/string_utilities.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

[[noreturn]] void fail(const std::string& message) {
    rt::write_record(rt::screen_unit, message);
    rt::stop_program(1);
}

const PIR_Entry& entry(int e) { return PIR_Database.entry[static_cast<std::size_t>(e)]; }

std::string operator_text(const PIR_Operator& m) {
    odx::Mat3i r{};
    odx::Vec3 t{};
    const int d = m[3][3] != 0 ? m[3][3] : 1;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] / d;
        t[i] = static_cast<float>(m[static_cast<std::size_t>(i)][3]) / static_cast<float>(d);
    }
    std::string text;
    odx::Operator_To_Text(r, t, text, 40);
    return ft::trimmed(text);
}

// Number of the space group of a text (number or symbol), 0 when unknown.
int database_number(const std::string& text) {
    int n = 0;
    if (!rt::read_list_from(text, n).ok()) n = 0;
    if (n == 0) {
        const std::string sym = To_Database_Symbol(text);
        for (int i = 1; i <= 230; ++i)
            if (sym == Database_SG_Symbols[static_cast<std::size_t>(i - 1)]) {
                n = i;
                break;
            }
    }
    return n;
}

// Do two propagation vectors differ by a vector of the reciprocal lattice of the centring?
bool same_k(const std::array<double, 3>& p, const std::array<double, 3>& q, char centring) {
    std::vector<std::array<double, 3>> lattice{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double h = 0.5, a = 1.0 / 3.0, b = 2.0 / 3.0;
    switch (centring) {
        case 'A': lattice.push_back({0, h, h}); break;
        case 'B': lattice.push_back({h, 0, h}); break;
        case 'C': lattice.push_back({h, h, 0}); break;
        case 'I': lattice.push_back({h, h, h}); break;
        case 'F': lattice.push_back({0, h, h}), lattice.push_back({h, 0, h}); break;
        case 'R': lattice.push_back({b, a, a}), lattice.push_back({a, b, b}); break;
        default: break;
    }
    for (const auto& t : lattice) {
        const double x = (p[0] - q[0]) * t[0] + (p[1] - q[1]) * t[1] + (p[2] - q[2]) * t[2];
        if (std::fabs(x - std::round(x)) > 1e-3) return false;
    }
    return true;
}

// Entries of group n whose first k-vector form, evaluated at k (a zero denominator read as 1),
// gives k within 0.001 in the sum of the differences, and whose star has the arms of the star
// of that form's k.
struct Match {
    int entry;
};

// The entries of one k-vector type share their first k-vector form.
bool same_type(int e, int f) {
    const auto& ks = PIR_Database.k_store;
    const auto a = static_cast<std::size_t>(entry(e).k_start - 1), b = static_cast<std::size_t>(entry(f).k_start - 1);
    return std::equal(ks.begin() + static_cast<std::ptrdiff_t>(a), ks.begin() + static_cast<std::ptrdiff_t>(a + 16),
                      ks.begin() + static_cast<std::ptrdiff_t>(b));
}

// Free parameters of an entry's first form: the rank of its linear part.
int form_parameters(int e) {
    const std::array<double, 3> o{0.0, 0.0, 0.0};
    const auto f0 = PIR_K_Vector(e, 1, o, true);
    double m[3][3];
    for (int c = 0; c < 3; ++c) {
        std::array<double, 3> p{0.0, 0.0, 0.0};
        p[static_cast<std::size_t>(c)] = 1.0;
        const auto f = PIR_K_Vector(e, 1, p, true);
        for (int i = 0; i < 3; ++i) m[i][c] = f[static_cast<std::size_t>(i)] - f0[static_cast<std::size_t>(i)];
    }
    int rank = 0;
    for (int c = 0; c < 3 && rank < 3; ++c) {
        int best = rank;
        for (int i = rank; i < 3; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[best][c])) best = i;
        if (std::fabs(m[best][c]) < 1e-9) continue;
        for (int j = 0; j < 3; ++j) std::swap(m[rank][j], m[best][j]);
        for (int i = rank + 1; i < 3; ++i) {
            const double f = m[i][c] / m[rank][c];
            for (int j = 0; j < 3; ++j) m[i][j] -= f * m[rank][j];
        }
        ++rank;
    }
    return rank;
}

std::vector<Match> matching_entries(int n, const std::array<double, 3>& k, const odx::Space_Group_Type& group) {
    std::vector<Match> found;
    const auto r = Database_SG_Ranges(n);
    if (r[0] == 0) return found;
    for (int e = r[0]; e <= r[1]; ++e) {
        if (entry(e).n_kspec < 1) continue;
        const auto ke = PIR_K_Vector(e, 1, k, true);
        if (std::fabs(ke[0] - k[0]) + std::fabs(ke[1] - k[1]) + std::fabs(ke[2] - k[2]) > 0.001) continue;
        // The star of the form's own k: the star of the typed k, found at the library's
        // tolerance, has three arms for 0.33333 where the star of 1/3, which Tensora finds at
        // its 0.001, has one; the typed digits would take the irreps of a lower type (the
        // line through K, the general k) for the point that Tensora analyses.
        odx::Star_Of_K_Type star;
        odx::K_Star({static_cast<float>(ke[0]), static_cast<float>(ke[1]), static_cast<float>(ke[2])}, group, star);
        if (entry(e).star_arms != star.Arm_Count) continue;
        found.push_back({e});
    }
    // A k on two forms of one star (a line whose star has as many arms as the general one, the
    // general form matching it too; a plane that comes back across the zone's boundary) would
    // give every irrep twice: the block holds the entries of one type, the most special one
    // (fewest free parameters), the first in entry order among equals.
    if (found.empty()) return found;
    const Match* pick = &found.front();
    for (const auto& m : found)
        if (form_parameters(m.entry) < form_parameters(pick->entry)) pick = &m;
    const int chosen = pick->entry;
    found.erase(std::remove_if(found.begin(), found.end(), [&](const Match& m) { return !same_type(m.entry, chosen); }),
                found.end());
    return found;
}

// The rows and columns of entry e that a block holds: for the extended little group those of
// the stored arms k and -k (the entry's blocks follow its arms in the order of the operators
// that reach them, so -k need not come second); all of them otherwise.
std::vector<int> block_rows(int e, const std::array<double, 3>& arm1, bool extended) {
    std::vector<int> rows;
    const int nk = entry(e).n_kspec, dim = entry(e).dimension;
    if (extended && nk > 1 && dim % nk == 0) {
        const int b = dim / nk;
        const char centring = entry(e).sg_symbol.empty() ? 'P' : entry(e).sg_symbol[0];
        const std::array<double, 3> minus{-arm1[0], -arm1[1], -arm1[2]};
        std::vector<int> blocks;
        for (const auto& want : {arm1, minus})
            for (int j = 1; j <= nk; ++j) {
                const auto kj = PIR_K_Vector(e, j, arm1, false);
                if (!same_k(kj, want, centring)) continue;
                if (std::find(blocks.begin(), blocks.end(), j) == blocks.end()) blocks.push_back(j);
                break;
            }
        for (int j : blocks)
            for (int r = 0; r < b; ++r) rows.push_back((j - 1) * b + r);
        if (!rows.empty()) return rows;
    }
    for (int r = 0; r < dim; ++r) rows.push_back(r);
    return rows;
}

void write_block(int channel, const std::string& group_text, const std::vector<Match>& found, int first, bool extended,
                 const std::array<double, 3>& k) {
    auto& b = Irreps_Block_Buffers;
    b.entries.clear();
    b.dims.clear();
    b.labels.clear();
    b.arm_vectors.clear();
    b.n_ops = entry(first).n_ops;
    // The rows of each irrep: for the extended little group those of the arms k and -k that
    // the entry holds (one arm where k is -k, or where -k is in no arm: then the real form of
    // the arm k stands for k and -k together); all of them for the full group.
    std::vector<std::vector<int>> rows;
    for (const auto& m : found) {
        b.entries.push_back(m.entry);
        b.labels.push_back(ft::fit(entry(m.entry).ir_label, 8));
        rows.push_back(block_rows(m.entry, PIR_K_Vector(m.entry, 1, k, true), extended));
        b.dims.push_back(static_cast<int>(rows.back().size()));
    }
    b.op_texts.assign(static_cast<std::size_t>(b.n_ops), std::string());
    b.matrices.assign(found.size(), std::vector<PIR_Matrix>(static_cast<std::size_t>(b.n_ops)));
    for (std::size_t s = 0; s < found.size(); ++s) {
        const int e = found[s].entry;
        // the arms of the entry, each form evaluated at k as the selection evaluates the first
        b.arm_vectors.assign(static_cast<std::size_t>(entry(e).n_kspec), {});
        for (int a = 1; a <= entry(e).n_kspec; ++a) b.arm_vectors[static_cast<std::size_t>(a - 1)] = PIR_K_Vector(e, a, k, true);
        const auto arm1 = b.arm_vectors.front();
        std::fill(b.op_texts.begin(), b.op_texts.end(), std::string());
        for (int j = 1; j <= entry(e).n_ops && j <= b.n_ops; ++j) {
            const PIR_Operator m = pir_data_unpack_operatormatrix(e, j);
            b.operator_matrix = m;
            b.op_texts[static_cast<std::size_t>(j - 1)] = operator_text(m);
            PIR_Matrix mat;
            pir_data_get_irmatrix(e, arm1, m, mat, entry(e).dimension);
            for (auto& x : mat) x = static_cast<float>(x);
            b.matrices[s][static_cast<std::size_t>(j - 1)] = mat;
        }
    }
    rt::write_record(channel, "! Put the number of operators, irreps and dimensions of each irrep   " + ft::trimmed(group_text));
    // Real forms joined from a complex irrep and its conjugate (kind 2) or doubled from a
    // quaternionic one (kind 3) have characters of norm 2 or 4; Tensora divides its counts by
    // them.  They follow the dimensions when any irrep of the block is joined.
    std::vector<int> header = b.dims;
    bool joined = false;
    for (int e : b.entries) joined = joined || entry(e).ir_kind == 2 || entry(e).ir_kind == 3;
    if (joined)
        for (int e : b.entries) header.push_back(entry(e).ir_kind == 3 ? 4 : entry(e).ir_kind == 2 ? 2 : 1);
    rt::write(channel, "(a,2i4,48i3)", extended ? "EXTENDED_LITTLE_GROUP " : "FULL_GROUP_IR ", b.n_ops,
              static_cast<int>(found.size()), header);
    for (int j = 1; j <= b.n_ops; ++j) {
        rt::write_record(channel, "SG_SYMM: " + b.op_texts[static_cast<std::size_t>(j - 1)]);
        for (std::size_t s = 0; s < found.size(); ++s) {
            const int e = found[s].entry;
            const int full = entry(e).dimension;
            const std::string label = odx::Remove_Blanks(
                ft::fit(rt::format("(a,i2,a,a8,a)", "IRREPR#", static_cast<int>(s + 1), " (", ft::pad(b.labels[s], 8), "):"), 30));
            // An operator beyond the entry's own count has no matrix of this call: its line
            // holds zeros, so that every irrep keeps its line after every operator line.
            auto& mat = b.matrices[s][static_cast<std::size_t>(j - 1)];
            if (mat.size() != static_cast<std::size_t>(full * full)) mat.assign(static_cast<std::size_t>(full * full), 0.0);
            odx::Matrix<float> fm(full, full);
            for (int r = 0; r < full; ++r)
                for (int c = 0; c < full; ++c) fm(r, c) = static_cast<float>(mat[static_cast<std::size_t>(c * full + r)]);
            std::vector<double> values;
            for (int r : rows[s])
                for (int c : rows[s]) values.push_back(mat[static_cast<std::size_t>(c * full + r)]);
            if (odx::Near_Integer_Matrix(fm)) {
                std::vector<int> iv;
                for (double x : values) iv.push_back(static_cast<int>(std::lround(x)));
                rt::write(channel, "(a,2304i3)", label + "  ", iv);
            } else {
                std::vector<float> rv(values.begin(), values.end());
                rt::write(channel, "(a,2304f10.5)", label + "  ", rv);
            }
        }
    }
}

}  // namespace

std::string To_Database_Symbol(const std::string& text, std::size_t length) {
    // Words between the blanks (at most 15 of them; the last word is the rest of the text),
    // each held in 6 characters.
    const std::string t = text.substr(0, ft::len_trim(text));
    std::vector<int> blanks;
    int n_blanks = 0;
    odx::Char_Positions(t, ' ', blanks, n_blanks);
    n_blanks = std::min(n_blanks, 15);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (int b = 0; b < n_blanks; ++b) {
        const std::size_t p = static_cast<std::size_t>(blanks[static_cast<std::size_t>(b)] - 1);
        words.push_back(t.substr(start, p - start));
        start = p + 1;
    }
    words.push_back(start < t.size() ? t.substr(start) : std::string());
    std::string result;
    const std::string digits = "123456";
    for (auto word : words) {
        word = word.substr(0, std::min<std::size_t>(6, word.size()));
        // a screw axis: an underscore between two neighbouring digits 1 to 6
        for (std::size_t i = 0; i + 1 < word.size(); ++i)
            if (digits.find(word[i]) != std::string::npos && digits.find(word[i + 1]) != std::string::npos) {
                word.insert(i + 1, "_");
                word = word.substr(0, 6);
                break;
            }
        result += ft::trimmed(word);
    }
    result = odx::Remove_Blanks(ft::fit(result, 30));
    return result.substr(0, std::min(length, result.size()));
}

void Write_Irreps_Block(int channel, const std::string& directory, const std::string& space_group, const std::array<float, 3>& kf,
                        bool& loaded, bool& written, const std::optional<std::string>& mode) {
    odx::Space_Group_Type group;
    if (!loaded) {
        pir_data_load(directory);
        loaded = true;
    }
    written = false;
    if (ft::is_blank(space_group)) return;
    const int n = database_number(space_group);
    odx::Set_SpaceGroup(ft::trimmed(space_group), group);
    if (n < 1 || n > 230) return;
    const auto r = Database_SG_Ranges(n);
    if (r[0] == 0) return;
    const std::array<double, 3> k{kf[0], kf[1], kf[2]};
    const auto found = matching_entries(n, k, group);
    if (found.empty()) return;
    write_block(channel, space_group, found, r[0], mode.has_value(), k);
    written = true;
}

void pir_data_test_multiplication_table(int irnumber) {
    const int n = [&] {
        if (irnumber < 1 || irnumber > PIR_Max_Entries) fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
        return entry(irnumber).n_ops;
    }();
    std::vector<PIR_Operator> m;
    for (int op = 1; op <= n; ++op) m.push_back(pir_data_unpack_operatormatrix(irnumber, op));
    struct Lattice {
        char letter;
        int d;
        int t[3][3];
    };
    static const Lattice lattices[] = {
        {'P', 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},   {'A', 2, {{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}},
        {'B', 2, {{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}},  {'C', 2, {{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}},
        {'F', 2, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},   {'I', 2, {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}},
        {'R', 3, {{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}},
    };
    const std::string& sym = entry(irnumber).sg_symbol;
    const Lattice* lat = nullptr;
    for (const auto& l : lattices)
        if (!sym.empty() && sym[0] == l.letter) lat = &l;
    if (!lat) fail("Error in pir_data_get_test_multiplication_table:centering type not found");
    for (int j = 0; j < 3; ++j) {
        PIR_Operator t{};
        for (int i = 0; i < 4; ++i) t[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = lat->d;
        for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)][3] = lat->t[j][i];
        m.push_back(t);
    }
    const std::array<double, 3> params{0.11f, 0.12f, 0.13f};
    const int dim = entry(irnumber).dimension;
    constexpr int nr = PIR_Max_Dimension;
    std::vector<PIR_Matrix> D(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) pir_data_get_irmatrix(irnumber, params, m[i], D[i], nr);
    for (std::size_t a = 0; a < m.size(); ++a)
        for (std::size_t b = 0; b < m.size(); ++b) {
            const PIR_Operator p = pir_data_operator_product(m[a], m[b]);
            PIR_Matrix dp, q;
            pir_data_get_irmatrix(irnumber, params, p, dp, nr);
            pir_data_real_matmul(D[a], nr, D[b], nr, q, nr, dim, dim, dim);
            for (int r = 0; r < dim; ++r)
                for (int c = 0; c < dim; ++c)
                    if (std::fabs(q[static_cast<std::size_t>(c * nr + r)] - dp[static_cast<std::size_t>(c * nr + r)]) > 1e-6)
                        fail("Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
                             "table as the operators");
        }
}

void pir_data_write_smb_interactive() {
    const std::string suite = ft::trimmed(rt::suite_directory());
    pir_data_load(suite.empty() ? std::optional<std::string>() : std::optional<std::string>(suite + "/"));
    constexpr int out = 1;
    if (!rt::open_write(out, "smb_file.smb").ok()) fail(" => Error opening the file smb_file.smb");
    const int scr = rt::screen_unit;
    for (;;) {
        rt::write_partial(scr, " => Enter the space Group (HM-symbol or number): ");
        std::string answer;
        if (!rt::read_record(rt::keyboard_unit, answer).ok()) break;
        answer = ft::fit(answer, 20);
        if (ft::is_blank(answer)) break;
        int n = 0;
        std::string dbsym;
        if (rt::read_list_from(answer, n).ok() && n != 0) {
            if (n < 1 || n > 230) break;
            dbsym = Database_SG_Symbols[static_cast<std::size_t>(n - 1)];
        } else {
            n = 0;
            dbsym = To_Database_Symbol(answer);
            for (int i = 1; i <= 230; ++i)
                if (dbsym == Database_SG_Symbols[static_cast<std::size_t>(i - 1)]) n = i;
            if (n == 0) break;
        }
        odx::Space_Group_Type group;
        odx::Set_SpaceGroup(ft::trimmed(answer), group);
        rt::write_record(scr, "  SPACE GROUP SYMBOL: " + ft::trimmed(dbsym));
        rt::write_record(out, "  SPACE GROUP SYMBOL: " + ft::trimmed(dbsym));
        const auto r = Database_SG_Ranges(n);
        for (int e = r[0]; e >= 1 && e <= r[1]; ++e) {
            if (entry(e).n_kspec < 1) continue;
            const auto kr = PIR_K_Vector(e, 1, {0.123f, 0.456f, 0.321f}, true);
            rt::write(scr, "(a,i5,a,a8,a,i2,a,3f8.4)", " Irrep#", e, ": ", ft::pad(entry(e).ir_label, 8), " Dimension: ",
                      entry(e).dimension, " k-vector: ", static_cast<float>(kr[0]), static_cast<float>(kr[1]),
                      static_cast<float>(kr[2]));
        }
        rt::write_partial(scr, " => Enter the propagation vector: ");
        std::string kline;
        float k1 = 0, k2 = 0, k3 = 0;
        if (!rt::read_record(rt::keyboard_unit, kline).ok() || !rt::read_list_from(kline, k1, k2, k3).ok()) break;
        rt::write_partial(scr, " => Extended Little Group (ELG) or Full Irreps (FI): ");
        std::string kind;
        if (!rt::read_record(rt::keyboard_unit, kind).ok()) kind.clear();
        kind = ft::trimmed(kind.substr(0, std::min<std::size_t>(3, kind.size())));
        const std::array<double, 3> k{k1, k2, k3};
        const auto found = matching_entries(n, k, group);
        if (found.empty()) break;
        write_block(out, answer, found, r[0], kind == "ELG" || kind == "elg", k);
        // the arms of the first matched entry, its forms evaluated at k
        rt::write_record(scr, " => Star of +/-K : ");
        const int first = found.front().entry;
        for (int a = 1; a <= entry(first).n_kspec; ++a) {
            const auto arm = PIR_K_Vector(first, a, k, true);
            rt::write(scr, "(a,i2,a,3f8.4)", "    k", a, ": ", static_cast<float>(arm[0]), static_cast<float>(arm[1]),
                      static_cast<float>(arm[2]));
        }
        for (const auto& match : found) {
            const int e = match.entry;
            rt::write_record(scr, " =>  Irrep(" + ft::trimmed(entry(e).ir_label) + ")");
            const int d = entry(e).dimension;
            const auto arm1 = PIR_K_Vector(e, 1, k, true);
            for (int j = 1; j <= entry(e).n_ops; ++j) {
                const PIR_Operator m = pir_data_unpack_operatormatrix(e, j);
                rt::write(scr, "(i3,a,a)", j, " ", operator_text(m));
                PIR_Matrix p(static_cast<std::size_t>(d * d), 0.0), full;
                irr_data_unpack_irmatrix_pointoperator(e, j, p, d);
                pir_data_get_irmatrix(e, arm1, m, full, d);
                std::vector<float> pv, fv;
                for (int rr = 0; rr < d; ++rr)
                    for (int c = 0; c < d; ++c) {
                        pv.push_back(static_cast<float>(p[static_cast<std::size_t>(c * d + rr)]));
                        fv.push_back(static_cast<float>(full[static_cast<std::size_t>(c * d + rr)]));
                    }
                rt::write(scr, "(a,2304f10.5)", "        P(R)-matrix:", pv);
                rt::write(scr, "(a,2304f10.5)", "  D(g={R|v})-matrix:", fv);
            }
        }
    }
    rt::close(out);
}

void pir_data_write_compact() {
    constexpr int out = 3;
    if (!rt::open_write(out, "PIR_data2.txt").ok()) fail(" => Error opening the file PIR_data2.txt");
    rt::write(out, "(a)", "Physically Irreducible Representations of the 230 Crystallographic Space Groups");
    rt::write(out, "(a)", "2011 Version");
    rt::write(out, "(a)", "Data of the physically irreducible representations by their authors, compact copy 2013");
    const auto& db = PIR_Database;
    for (int i = 1; i <= PIR_Max_Entries; ++i) {
        const auto& e = entry(i);
        const std::string text = " \"" + ft::pad(e.sg_symbol, 10) + "\" \"" + ft::pad(e.ir_label, 8) + "\"";
        rt::write(out, "(i5,i4,a,5i3)", i, e.group_tag, text, e.dimension, e.ir_kind, e.star_arms, e.n_kspec, e.n_ops);
        if (e.n_kspec > 0) {
            std::vector<int> kv;
            for (int q = 0; q < 16 * e.n_kspec; ++q) kv.push_back(db.k_store[static_cast<std::size_t>(e.k_start - 1 + q)]);
            rt::write(out, "(24i3)", kv);
        }
        for (int j = 1; j <= e.n_ops; ++j) {
            const PIR_Operator m = pir_data_unpack_operatormatrix(i, j);
            std::vector<int> ov;
            for (const auto& row : m)
                for (int v : row) ov.push_back(v);
            rt::write(out, "(20i4)", ov);
            if (!e.k_fixed) rt::write(out, "(4i3)", e.op_shift[static_cast<std::size_t>(j - 1)]);
            const int d = e.dimension;
            if (d < 1) continue;
            PIR_Matrix mat;
            irr_data_unpack_irmatrix_pointoperator(i, j, mat, d);
            std::string buffer;
            for (int r = 0; r < d; ++r)
                for (int c = 0; c < d; ++c) {
                    const double x = mat[static_cast<std::size_t>(c * d + r)];
                    if (std::fabs(x) < 1e-4) buffer += " 0";
                    else if (std::fabs(x - 1.0) < 1e-4) buffer += " 1";
                    else if (std::fabs(x + 1.0) < 1e-4) buffer += " -1";
                    else buffer += " " + odx::Remove_Blanks(rt::format("(f10.5)", static_cast<float>(x)));
                }
            // Pieces of at most 80 characters, each ending before a blank.
            std::size_t start = 0;
            while (start < buffer.size()) {
                if (buffer.size() - start <= 80) {
                    rt::write_record(out, buffer.substr(start));
                    break;
                }
                std::size_t cut = buffer.rfind(' ', start + 80);
                if (cut == std::string::npos || cut <= start) cut = start + 80;
                rt::write_record(out, buffer.substr(start, cut - start));
                start = cut;
            }
        }
    }
    rt::close(out);
}

void pir_data_get_complex_transform(int irnumber, PIR_Complex_Matrix& u, int unused, int nr) {
    (void)unused;
    if (irnumber < 1 || irnumber > PIR_Max_Entries) fail("Error in pir_data_get_complex_transform: invalid value of irnumber");
    const auto& e = entry(irnumber);
    const int dim = e.dimension;
    u.assign(static_cast<std::size_t>(nr * nr), 0.0);
    auto at = [nr](PIR_Complex_Matrix& m, int r, int c) -> std::complex<double>& {
        return m[static_cast<std::size_t>(c * nr + r)];
    };
    const int nk = std::max(e.n_kspec, 1);
    const int b = dim / nk, h = b / 2, q = b / 4;
    if (e.n_kspec != e.star_arms && e.ir_kind != 1) {
        // P (x) I_q in each arm block: the second and fourth quarters exchanged.
        static const int perm[4] = {0, 3, 2, 1};
        for (int blk = 0; blk < e.n_kspec; ++blk)
            for (int a = 0; a < 4; ++a)
                for (int i = 0; i < q; ++i) at(u, blk * b + a * q + i, blk * b + perm[a] * q + i) = 1.0;
    } else {
        for (int i = 0; i < dim; ++i) at(u, i, i) = 1.0;
    }
    if (e.ir_kind == 1 && e.n_kspec == e.star_arms) return;
    PIR_Complex_Matrix w(static_cast<std::size_t>(nr * nr));
    const double s = 1.0 / std::sqrt(2.0);
    const std::complex<double> I(0.0, 1.0);
    for (int blk = 0; blk < e.n_kspec; ++blk)
        for (int i = 0; i < h; ++i) {
            const int o = blk * b;
            at(w, o + i, o + i) = s;
            at(w, o + i, o + h + i) = -I * s;
            at(w, o + h + i, o + i) = s;
            at(w, o + h + i, o + h + i) = I * s;
        }
    pir_data_complex_matmul(w, nr, u, nr, u, nr, dim, dim, dim);
    if (e.ir_kind == 1) return;
    std::fill(w.begin(), w.end(), 0.0);
    const int halves = 2 * e.n_kspec;
    for (int knew = 0; knew < halves; ++knew) {
        const int old = knew < e.n_kspec ? 2 * knew : 2 * (knew - e.n_kspec) + 1;
        for (int i = 0; i < h; ++i) at(w, knew * h + i, old * h + i) = 1.0;
    }
    pir_data_complex_matmul(w, nr, u, nr, u, nr, dim, dim, dim);
}

}  // namespace tensora
