/*
 * Turns the symmetry of an atom's site into ties between its refinement codes. The position and
 * beta routines both split codes into number and multiplier, take the stabilizer of the position
 * reduced to the cell, and join the codes again. Positions are tied by reading the locations in
 * the operators' geometric symbols, betas by summing a test tensor over the stabilizer and looking
 * for equal elements. Both advance the caller's code counter, so the order of calls decides which
 * numbers are given out.
 */
#include "control_file/site_constraints.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "state/phase_records.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

// Number and multiplier of a code; a bare multiplier gets the next number.
void split_code(float c, float& n, float& m, int& maximum_lcode, float bare) {
    // The number counts tens and the rest, with the sign of the code, is the multiplier: -21.5
    // gives n = 2, m = -1.5. A code of -0.5 has no number, so with the counter at 4 it becomes n =
    // 5, m = -0.5. A zero code uses up no number.
    const float a = std::fabs(c);
    n = std::trunc(a / 10.0f);
    m = (a - 10.0f * n) * (c < 0.0f ? -1.0f : 1.0f);
    if (std::fabs(n) < 1.0f && std::fabs(m) > bare) {
        ++maximum_lcode;
        n = static_cast<float>(maximum_lcode);
    }
}

float join_code(float n, float m) { return (m < 0.0f ? -1.0f : 1.0f) * (10.0f * std::fabs(n) + std::fabs(m)); }

odx::Vec3 reduced(const odx::Vec3& x) {
    return {odx::Reduce_To_Cell(x[0]), odx::Reduce_To_Cell(x[1]), odx::Reduce_To_Cell(x[2])};
}

Site_Stabilizer_Record stabilizer_of(const odx::Vec3& xr, const odx::Space_Group_Type& spg,
                                     const Site_Stabilizer_Record* given) {
    // A given stabilizer whose lists are shorter than its order would be read past their ends:
    // it is then found again from the position.
    if (given && given->order >= 1 && given->ptr.size() >= static_cast<std::size_t>(given->order) &&
        given->atr.size() >= static_cast<std::size_t>(given->order))
        return *given;
    Site_Stabilizer_Record s;
    odx::Site_Stabilizer(xr, spg, s.order, s.ptr, s.atr);
    return s;
}

// ---- positions

// 1-based position of c in s from 1-based column `from`, 0 when absent.
int index_from(const std::string& s, char c, int from) {
    if (from < 1 || from > static_cast<int>(s.size())) return 0;
    const auto p = s.find(c, static_cast<std::size_t>(from - 1));
    // The result counts from `from`, not from the start of s: a comma in column 5 searched from
    // column 4 gives 2. Callers add from - 1 to get the column back.
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1 - (from - 1);
}

// Text of columns i..j (1-based) of s, cut or blank-filled to 10 characters.
std::string field(const std::string& s, int i, int j) {
    std::string f;
    // An empty or reversed range gives ten blanks, which later reads as a fixed coordinate.
    if (i >= 1 && j >= i) f = s.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1));
    f.resize(10, ' ');
    return f;
}

// A symbol in these lists is kept when a later operator is read, while another one is replaced by
// that operator's field. For x only 0 and a are kept, so a -a or 2a found first gives way.
bool is_final(int coordinate, const std::string& code) {
    static const char* const x_final[] = {"0", "a"};
    static const char* const y_final[] = {"0", "a", "b", "-a", "2a"};
    static const char* const z_final[] = {"0", "a", "b", "c", "2a", "2b", "-a", "-b"};
    const std::string t = odx::ftext::adjustl(code);
    auto in = [&](auto& list) {
        for (const char* f : list)
            if (t == f) return true;
        return false;
    };
    return coordinate == 0 ? in(x_final) : coordinate == 1 ? in(y_final) : in(z_final);
}

// Set to the right because the letter swap in Get_atompos_ctr looks at the last character only:
// "-x" becomes " -x".
std::string right3(const std::string& s) {
    std::string t = odx::ftext::adjustl(s.substr(0, 3));
    return std::string(3 - t.size(), ' ') + t;
}

// Location fields of an element symbol, cleaned to blanks, x, y, z, "-" and "2".
void location_fields(std::string work, std::array<std::string, 3>& f) {
    work.resize(40, ' ');
    // A translation in brackets has commas of its own, so the search starts after ")". In "2
    // (0,0,1/2) 0,0,z" the bracket closes in column 11, the blank follows in 12 and the commas in
    // 14 and 16, which leaves 0, 0 and z as fields.
    const int r = index_from(work, ')', 1) == 0 ? 0 : index_from(work, ')', 1);
    int b = r + index_from(work, ' ', r + 1);
    int c1 = r + index_from(work, ',', r + 1);
    int c2 = c1 + index_from(work, ',', c1 + 1);
    if (b == 0) b = 1;
    if (c1 == 0) c1 = 1;
    if (c2 == 0) c2 = 1;
    f[0] = field(work, b + 1, c1 - 1);
    f[1] = field(work, c1 + 1, c2 - 1);
    f[2] = field(work, c2 + 1, 40);
    for (auto& s : f)
        for (char& ch : s)
            if (ch != ' ' && ch != 'x' && ch != 'y' && ch != 'z' && ch != '-' && ch != '2') ch = ' ';
}

}  // namespace

void Get_atompos_ctr(const odx::Vec3& x, const odx::Space_Group_Type& spg, int& maximum_lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer_Record* stabilizer, std::optional<int> unit) {
    // The point compared below is set against the reduced position, so the translations of a given
    // stabilizer have to belong to that position too.
    const odx::Vec3 xr = reduced(x);
    std::array<float, 3> n{}, m{};
    // The codes are numbered before the symmetry is applied. With the counter at 1, three codes of
    // 0.5 move it to 4 even if the site fixes all three coordinates, so numbers can stay unused.
    for (int i = 0; i < 3; ++i) split_code(codes[i], n[i], m[i], maximum_lcode, 0.001f);
    std::array<std::string, 3> code{"  x", "  y", "  z"};
    const Site_Stabilizer_Record st = stabilizer_of(xr, spg, stabilizer);

    if (unit) {
        rt::write(*unit, "(a)", "");
        rt::write(*unit, "(a,3f10.5)", " => Atom Position:", xr[0], xr[1], xr[2]);
    }
    if (st.order <= 1) {
        code = {"  a", "  b", "  c"};
    } else {
        if (unit) rt::write(*unit, "(a)", " => List of symmetry element of the stabilizer without identity:");
        // Entry 0 is the identity, which restricts nothing.
        for (int k = 1; k < st.order; ++k) {
            const int op = st.ptr[static_cast<std::size_t>(k)];
            // An entry naming no operator of the group would read outside its operator list.
            if (op < 1 || op > static_cast<int>(spg.SymOp.size())) continue;
            const odx::Mat3i& rot = spg.SymOp[static_cast<std::size_t>(op - 1)].Rot;
            odx::Vec3 tr = spg.SymOp[static_cast<std::size_t>(op - 1)].Tr;
            // The lattice translation makes the operator map the site onto itself; without it the
            // symbol could describe an equivalent element that misses the site.
            for (int i = 0; i < 3; ++i) tr[i] += st.atr[static_cast<std::size_t>(k)][i];
            std::string text;
            odx::Operator_To_Text(rot, tr, text, 40);
            std::string symbol;
            odx::Symmetry_Symbol_From_Text(text, symbol, 40);
            std::string work = symbol;
            bool on_point = false;
            // The text after ";" is a point, read as an operator whose translation holds the
            // coordinates. A site on that point cannot move at all; for other sites the location
            // before ";" decides.
            if (const auto p = symbol.find(';'); p != std::string::npos) {
                work = symbol.substr(0, p);
                odx::Mat3i r2{};
                odx::Vec3 point{};
                odx::Read_Symmetry_Operator(symbol.substr(p + 1), r2, point);
                on_point = std::fabs(xr[0] - point[0]) + std::fabs(xr[1] - point[1]) + std::fabs(xr[2] - point[2]) < 0.001f;
            }
            if (on_point) {
                code = {"  0", "  0", "  0"};
            } else {
                std::array<std::string, 3> f;
                location_fields(work, f);
                for (int i = 0; i < 3; ++i) {
                    std::string& s = f[i];
                    // No letter means that the element has a constant here, so the coordinate is
                    // fixed for good: later operators skip a 0.
                    if (s.find_first_of("xyz") == std::string::npos) {
                        code[i] = "  0";
                        continue;
                    }
                    const auto last = s.find_last_not_of(' ');
                    // Clears what a constant leaves behind the letter. "x-1/2" arrives as "x-  2";
                    // the 2 has to go first, since only then is the minus the last character, and
                    // x remains.
                    if (const auto two = s.find('2'); two != std::string::npos && two == last) s[two] = ' ';
                    const auto last2 = s.find_last_not_of(' ');
                    if (const auto minus = s.find('-'); minus != std::string::npos && minus == last2) s[minus] = ' ';
                    const std::string t = odx::ftext::adjustl(s);
                    s = t + std::string(10 - t.size(), ' ');
                }
                for (int i = 0; i < 3; ++i) {
                    if (odx::ftext::adjustl(code[i]) == "0" || is_final(i, code[i])) continue;
                    code[i] = right3(f[i]);
                }
                // From here on the free letters are a, b and c, the form that is_final and the
                // ties below compare: " 2x" becomes " 2a".
                for (auto& c : code) {
                    char& last = c.back();
                    if (last == 'x') last = 'a';
                    else if (last == 'y') last = 'b';
                    else if (last == 'z') last = 'c';
                }
            }
            if (unit) {
                rt::write(*unit, "(a,i2,a,t20,a,t55,a,t90,a,3(a,2x))", "     Operator ", k + 1, ": ",
                          odx::ftext::adjustl(text), odx::ftext::adjustl(symbol), "  ssymb:", code[0], code[1],
                          code[2]);
            }
        }
    }

    // Parameters of the tied coordinates.
    for (int i = 0; i < 3; ++i)
        if (odx::ftext::adjustl(code[i]) == "0") n[i] = m[i] = 0.0f;
    auto has = [&](int i, const char* s) { return code[i].find(s) != std::string::npos; };
    if (has(0, "a")) {
        for (int i = 1; i < 3; ++i) {
            // "-a" is tested first because it also contains "a". On a site x,2x,z a code 11 for x
            // gives y the number 1 and multiplier 2, hence 12; where x is 2a and y is a, the
            // multiplier is halved.
            if (has(i, "-a")) {
                n[i] = n[0];
                m[i] = -m[0];
            } else if (has(i, "a")) {
                n[i] = n[0];
                m[i] = m[0];
                if (has(i, "2")) m[i] = 2.0f * m[0];
                else if (has(0, "2")) m[i] = m[0] / 2.0f;
            }
        }
    } else if (has(1, "b") && has(2, "b")) {
        // On 0,y,y a code 21 for y gives z 21 as well; on 0,y,-y it gives -21.
        n[2] = n[1];
        const std::string y = odx::ftext::adjustl(code[1]), z = odx::ftext::adjustl(code[2]);
        if (y == z) m[2] = m[1];
        else if ((y == "b" && z == "-b") || (y == "-b" && z == "b")) m[2] = -m[1];
    }
    // Without this test a number whose multiplier is zero would come back as a code such as 20.
    for (int i = 0; i < 3; ++i) codes[i] = std::fabs(m[i]) < 0.001f ? 0.0f : join_code(n[i], m[i]);

    if (unit) {
        rt::write(*unit, "(a,3f10.4)", "     Codes positions: ", codes[0], codes[1], codes[2]);
        rt::write(*unit, "(a)", "     Codes   string : ( " + code[0] + code[1] + code[2] + " )");
    }
}

void get_atombet_ctr(const odx::Vec3& x, std::array<float, 6>& betas, const odx::Space_Group_Type& spg,
                     int& maximum_lcode, std::array<float, 6>& codes, const Site_Stabilizer_Record* stabilizer,
                     std::optional<int> unit) {
    std::array<float, 6> n{}, m{};
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i) {
        split_code(codes[i], n[i], m[i], maximum_lcode, 0.01f);
        sum += std::fabs(codes[i]);
    }
    // Nothing is refined: the betas stay as given, without constraints, and the counter has not
    // moved because no code was above 0.01.
    if (sum < 0.01f) return;

    const odx::Vec3 xr = reduced(x);
    const Site_Stabilizer_Record st = stabilizer_of(xr, spg, stabilizer);
    // Symmetric with six different values, so that equalities and zeros in the sum point to the
    // symmetry. With the identity alone the sum is T itself and no pattern below fits it.
    const float T[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
    float tot[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tot[i][j] = T[i][j];
    for (int k = 1; k < st.order; ++k) {
        const int op = st.ptr[static_cast<std::size_t>(k)];
        if (op < 1 || op > static_cast<int>(spg.SymOp.size())) continue;
        const odx::Mat3i& r = spg.SymOp[static_cast<std::size_t>(op - 1)].Rot;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Element ij of R T R^T. A twofold axis along c, diag(-1,-1,1), changes the signs
                // of 3 and 5. The sum then has 34, 26, 22 on the diagonal, 14 for 12 and zeros for
                // 13 and 23, which selects abcd00.
                float s = 0.0f;
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 3; ++q) s += static_cast<float>(r[i][p]) * T[p][q] * static_cast<float>(r[j][q]);
                tot[i][j] += s;
            }
    }
    auto nint = [](float v) { return static_cast<int>(std::lround(1000.0f * v)); };
    const int i11 = nint(tot[0][0]), i22 = nint(tot[1][1]), i33 = nint(tot[2][2]);
    const int i12 = nint(tot[0][1]), i13 = nint(tot[0][2]), i23 = nint(tot[1][2]);

    // Letter i names the beta that beta i copies, a to f in the order b11 b22 b33 b12 b13 b23; 0
    // fixes it at zero and t holds the factor. "abcdef" ties nothing and stays when no case fits.
    std::string s = "abcdef";
    std::array<float, 6> t{1, 1, 1, 1, 1, 1};
    auto set = [&](const char* code, std::array<float, 6> mult) {
        s = code;
        t = mult;
    };
    if (i11 == i22 && i22 == i33) {
        if (i12 == 0 && i13 == 0 && i23 == 0) set("aaa000", {1, 1, 1, 0, 0, 0});
        else if (i12 != 0 && std::abs(i13) == std::abs(i12) && std::abs(i23) == std::abs(i12))
            set("aaaddd", {1, 1, 1, 1, i13 == i12 ? 1.0f : -1.0f, i23 == i12 ? 1.0f : -1.0f});
    } else if (i11 == i22) {
        // The test for a half stands before the one for a free b12, which would match too. A
        // threefold axis along c in hexagonal axes sums to 46, 46, 33 with 23 for 12, so the
        // pattern is aaca00 and b12 = b11/2.
        if (i12 == 0 && i13 == 0 && i23 == 0) set("aac000", {1, 1, 1, 0, 0, 0});
        else if (i13 == 0 && i23 == 0 && i12 == i11 / 2) set("aaca00", {1, 1, 1, 0.5f, 0, 0});
        else if (i13 == 0 && i23 == 0) set("aacd00", {1, 1, 1, 1, 0, 0});
        else if (i13 == i23 && i13 != 0) set("aacdee", {1, 1, 1, 1, 1, 1});
        else if (i23 == -i13 && i13 != 0) set("aacdee", {1, 1, 1, 1, 1, -1});
    } else if (i33 == i11) {
        if (i12 == 0 && i23 == 0 && i13 == 0) set("aba000", {1, 1, 1, 0, 0, 0});
        else if (i12 == 0 && i23 == 0) set("aba0e0", {1, 1, 1, 0, 1, 0});
        else if (i23 == i12 && i12 != 0) set("abaded", {1, 1, 1, 1, 1, 1});
        else if (i23 == -i12 && i12 != 0) set("abaded", {1, 1, 1, 1, 1, -1});
    } else if (i33 == i22) {
        if (i12 == 0 && i13 == 0 && i23 == 0) set("abb000", {1, 1, 1, 0, 0, 0});
        else if (i12 == 0 && i13 == 0) set("abb00f", {1, 1, 1, 0, 0, 1});
        else if (i13 == i12 && i12 != 0) set("abbddf", {1, 1, 1, 1, 1, 1});
        else if (i13 == -i12 && i12 != 0) set("abbddf", {1, 1, 1, 1, -1, 1});
    } else {
        if (i12 == 0 && i13 == 0 && i23 == 0) set("abc000", {1, 1, 1, 0, 0, 0});
        else if (i12 == 0 && i13 == 0) set("abc00f", {1, 1, 1, 0, 0, 1});
        else if (i13 == 0 && i23 == 0 && i12 == i11 / 2) set("abca00", {1, 1, 1, 0.5f, 0, 0});
        else if (i13 == 0 && i23 == 0 && i12 == i22 / 2) set("abcb00", {1, 1, 1, 0.5f, 0, 0});
        else if (i13 == 0 && i23 == 0) set("abcd00", {1, 1, 1, 1, 0, 0});
        else if (i12 == 0 && i23 == 0) set("abc0e0", {1, 1, 1, 0, 1, 0});
        else if (i12 == i11 / 2) {
            if (i13 == 0) set("abca0f", {1, 1, 1, 0.5f, 0, 1});
            else if (i23 == i13 / 2) set("abcaee", {1, 1, 1, 0.5f, 1, 0.5f});
        } else if (i12 == i22 / 2) {
            if (i23 == 0) set("abcbe0", {1, 1, 1, 0.5f, 1, 0});
            else if (i13 == i23 / 2) set("abcbff", {1, 1, 1, 0.5f, 0.5f, 1});
        }
    }

    for (int i = 0; i < 6; ++i) {
        if (s[i] == '0') {
            betas[i] = 0.0f;
            n[i] = 0.0f;
        } else {
            // A beta that others copy carries its own letter in the patterns above and is not
            // overwritten, so it may come later in the loop: in abcbff, b13 is half of b23.
            const int j = s[i] - 'a';
            if (j != i) {
                betas[i] = t[i] * betas[j];
                n[i] = n[j];
            }
        }
    }
    // The multiplier comes from the pattern: with b11 coded 21.5 the result is 21. The one entered
    // only decides whether the beta is refined, so a tied beta needs a nonzero multiplier of its
    // own.
    for (int i = 0; i < 6; ++i)
        codes[i] = (std::fabs(m[i]) < 0.01f || (i >= 3 && s[i] == '0')) ? 0.0f : join_code(n[i], t[i]);

    if (unit) {
        rt::write(*unit, "(a,6f10.4)", "     Codes on Betas       : ", codes[0], codes[1], codes[2], codes[3], codes[4],
                  codes[5]);
        std::string letters;
        for (char c : s) letters += std::string(1, c) + " ";
        rt::write(*unit, "(a,6f7.3)", "     Codes and multipliers:  " + letters, t[0], t[1], t[2], t[3], t[4], t[5]);
        rt::write(*unit, "(a)", "     Beta_TOT matrix:  ");
        for (auto& row : tot) rt::write(*unit, "(22x,3f12.4)", row[0], row[1], row[2]);
    }
}

void Biso_To_Betas(int phase, float b, float code_b, std::array<float, 6>& betas, std::array<float, 6>& codes) {
    // A phase out of range leaves betas and codes as they were.
    if (phase < 1 || phase > NPHT) return;
    const odx::Mat3& o = Phase_Records[static_cast<std::size_t>(phase - 1)].Cell.Orth_Cr_cel;
    float g[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0.0f;
            // The rows' products give the reciprocal metric for beta_ij = B/4 a*_i . a*_j. For B =
            // 1 and an axis of 5 in a right-angled cell, b11 = 0.25/25 = 0.01.
            for (int k = 0; k < 3; ++k) s += o[i][k] * o[j][k];
            g[i][j] = s;
        }
    const float q = b / 4.0f;
    betas = {q * g[0][0], q * g[1][1], q * g[2][2], q * g[0][1], q * g[0][2], q * g[1][2]};
    // The bare 1s mark the other betas as refined for get_atombet_ctr. With code 21 on a site of
    // pattern aaa000, the codes 21, 1, 1, 1, 1, 1 come back as 21, 21, 21, 0, 0, 0.
    if (std::fabs(code_b) > 1.0e-5f) codes = {code_b, 1, 1, 1, 1, 1};
    else codes.fill(0.0f);
}

}  // namespace korvane
