// Irreps of the run: standard translations, phase correction, texts, symbols, the
// numeric and symbolic listings and the characters for the decomposition.
#include "tensora/tensora_irreps_listing.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/comparisons.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "tensora/tensora_cosets.h"
#include "tensora/tensora_rounding.h"
#include "tensora/tensora_state.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/string_utilities.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// Brings the operators and irrep matrices held in the shared state to a standard form, lists them
// as numbers and as symbols, and stores the characters for the later decomposition. Matrix
// elements are kept as a modulus and a phase in turns, so a shift of an operator's translation
// only adds to the phase. One pass over the operators corrects the phases in place and gives names
// to the complex ones; the symbolic table, the list of constants and the characters then build on
// that result and must come after it. A second entry point checks the space group and copies a
// block of irreps as it was read.
constexpr double two_pi = 6.283185307179586;
// This table, fraction_values and seitz_letters share one index and must keep the same order and
// length. Index 3, for instance, is the text 1/4, the value 0.25 and the letter s.
const std::array<const char*, 11> fraction_texts{"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                 "5/6", "1/8", "3/8", "5/8", "7/8"};
// The order also sets the priority in Phase_Exponent_Text, where the first offset that leaves a
// fraction is taken.
const std::array<float, 11> fraction_values{0.5f,  1.0f / 3.0f, 2.0f / 3.0f, 0.25f,  0.75f, 1.0f / 6.0f,
                                            5.0f / 6.0f, 0.125f, 0.375f, 0.625f, 0.875f};
const std::string seitz_letters = "pqrstuvwxyz";
// The length of 20 is the modulus used when a new constant is named. The letter i is absent
// because " i" names the phase of a quarter turn.
const std::string constant_letters = "abcdefghkmnopqrstuvw";
const std::array<const char*, 3> k_names{"kx", "ky", "kz"};

std::string int_text(int n) { return rt::format("(i0)", n); }

std::string f_text(float v, const char* fmt) { return ft::adjustl(rt::format(fmt, v)); }

// The registered constant whose phase matches within 0.001, -1 when none.
int find_constant(float phase) {
    // The first match wins, so of two constants close to each other the one registered earlier
    // gives the name.
    for (int m = 0; m < n_phase_constants; ++m)
        if (std::fabs(phase_constants[static_cast<std::size_t>(m)] - phase) <= 0.001f) return m;
    return -1;
}

// Entry of the symbolic table, placed in an entry of w characters.
std::string symbolic_entry(float modulus, float phase, float re, float im, int w) {
    // Integers and names take the first half of the entry.
    const int wi = (w - 1) / 2 + 1;
    std::string text;
    // An entry without an imaginary part is written as a number and needs no constant. This
    // matches the registration in List_Input_Irreps, which gives names only to phases with an
    // imaginary part.
    if (odx::Near_Zero(im)) {
        if (odx::Near_Integer(re))
            text = rt::format("(i" + std::to_string(wi) + ")", nint(re));
        else
            text = rt::format("(f6.3)", re);
    } else {
        // The search goes by phase alone, so entries of different modulus share a constant.
        const int m = find_constant(phase);
        const std::string name = m >= 0 ? phase_constant_names[static_cast<std::size_t>(m)] : std::string("  ");
        if (odx::Near_Integer(modulus))
            text = rt::format("(a" + std::to_string(wi) + ")", ft::pad(name, 2));
        else
            text = rt::format("(f4.1,a,a)", modulus, ":", name);
    }
    // A text too long for its entry becomes asterisks, which keeps the columns in line. A modulus
    // of 0.5 with the constant " a" gives " 0.5: a", 7 characters: it fits the width 8 of a
    // 3-dimensional irrep but becomes "******" in the width 6 of a 4-dimensional one.
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return ft::pad(text, static_cast<std::size_t>(w));
}

// A decimal point or an asterisk marks a value that was not turned into a fraction. Whole numbers
// pass the test too.
bool is_fraction(const std::string& text) { return text.find('.') == std::string::npos && text.find('*') == std::string::npos; }

}  // namespace

std::string Phase_Exponent_Text(float v, const odx::Vec3& k) {
    std::string t = odx::Real_To_Fraction_Text(v);
    if (!is_fraction(t)) {
        t.clear();
        // the first component of k that the phase is a simple multiple of
        for (int c = 0; c < 3 && t.empty(); ++c) {
            // Skipping components near zero avoids a division by zero and meaningless large
            // multiples.
            if (std::fabs(k[static_cast<std::size_t>(c)]) <= 0.001f) continue;
            const std::string q = odx::Real_To_Fraction_Text(v / k[static_cast<std::size_t>(c)]);
            if (is_fraction(q)) t = q + "." + k_names[static_cast<std::size_t>(c)];
        }
        for (int c = 0; c < 3 && t.empty(); ++c) {
            // The component is the outer loop, so kx is tried with the whole list of offsets
            // before ky is looked at.
            if (std::fabs(k[static_cast<std::size_t>(c)]) <= 0.001f) continue;
            for (std::size_t f = 0; f < fraction_values.size() && t.empty(); ++f) {
                const std::string q = odx::Real_To_Fraction_Text((v - fraction_values[f]) / k[static_cast<std::size_t>(c)]);
                if (is_fraction(q))
                    t = q + "." + k_names[static_cast<std::size_t>(c)] + "+" + fraction_texts[f];
            }
        }
    }
    if (t == "***/**") t.clear();
    // A leading plus becomes a blank, so positive values line up with negative ones.
    if (!t.empty() && t[0] == '+') t[0] = ' ';
    return t;
}

// The result starts with a minus or a blank, which keeps the signs of a column under each other.
std::string Matrix_Element_Text(float re, float im) {
    std::string t;
    if (odx::Near_Zero(im)) {
        t = odx::Near_Integer(re) ? int_text(nint(re)) : f_text(re, "(f8.4)");
    } else if (odx::Near_Integer(re)) {
        // A zero real part is left out, so -i is not written as 0-i. The plus is added only for a
        // positive imaginary part, because a negative one brings its own sign.
        if (!odx::Near_Zero(re)) t = int_text(nint(re)) + (im > 0.0f ? "+" : "");
        const int n = nint(im);
        t += n == 1 ? "i" : n == -1 ? "-i" : int_text(n) + "i";
    } else {
        t = f_text(re, "(f8.4)") + (im > 0.0f ? "+" : "") + f_text(im, "(f8.4)") + "i";
    }
    // The f8.4 fields still carry blanks at this point. Two of them with a plus and the i make 18
    // characters, so the cut to 20 loses nothing of the general form.
    t = odx::Remove_Blanks(ft::fit(t, 20));
    if (t.empty() || t[0] != '-') t = " " + t;
    return t;
}

// The text is split at its commas and the denominator of each component is looked up as a letter.
// "-x+1/2,y,-z+1/4" gives the codes " p", " 0" and " s"; with the rotation symbol "2(0,0,1)" the
// result is "{2_001|p0s}".
std::string Seitz_Symbol(const std::string& op_text, const std::string& rotation_symbol) {
    std::array<std::string, 3> comp;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = op_text.find(',', start);
        // With fewer than two commas the remaining components come out empty and get the code 0;
        // start then equals the text size, which substr accepts.
        comp[static_cast<std::size_t>(i)] = op_text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? op_text.size() : comma + 1;
    }
    std::string codes;
    for (const auto& c : comp) {
        std::string code = " 0";
        const std::size_t slash = c.find('/');
        if (slash != std::string::npos && slash + 1 < c.size()) {
            // Takes the sign, numerator, slash and denominator. When the fraction opens the
            // component there is no sign before it, so a plus is put in front: "1/2+x" gives
            // "+1/2".
            const std::string four = slash >= 2 ? c.substr(slash - 2, 4) : std::string(2 - slash, '+') + c.substr(0, slash + 2);
            const std::string frac = four.substr(1, 3);
            for (std::size_t f = 0; f < fraction_texts.size(); ++f)
                if (frac == fraction_texts[f]) {
                    // The blank that stands for a plus is removed at the end, while a minus stays
                    // in front of its letter.
                    code = std::string(1, four[0] == '+' ? ' ' : four[0]) + seitz_letters[f];
                    break;
                }
        }
        codes += code;
    }
    std::string rot = rotation_symbol;
    // What follows the arrow is dropped, and this must happen before the brackets and commas are
    // replaced.
    const std::size_t arrow = rot.find(" -> ");
    if (arrow != std::string::npos) rot = rot.substr(0, arrow);
    for (char& ch : rot) {
        if (ch == '(') ch = '_';
        else if (ch == ')' || ch == ',') ch = ' ';
    }
    return "{" + odx::Remove_Blanks(rot) + "|" + odx::Remove_Blanks(codes) + "}";
}

// Changes State as well as writing it: translations, phase factors, texts, symbols, matrix phases,
// determinants and characters are set here. The tables of constants are emptied first, so a second
// call does not inherit names from the first.
void List_Input_Irreps() {
    auto& S = State;
    const int u = Listing_Unit;
    n_phase_constants = 0;
    phase_constants.clear();
    phase_constant_names.clear();
    int letters_used = 0;

    rt::write(u, "(/,a)", " ---------------------------------------------------------- ");
    if (S.extended_little_group) {
        rt::write(u, "(a,i4)", " => Number of elements of G_(k,-k): ", S.n_ops);
        rt::write(u, "(a,i4)", " => Number of physically irreducible representations of G_(k,-k): ", S.n_irreps);
    } else if (S.full_group_ir) {
        rt::write(u, "(a,i4)", " => Number of elements of G: ", S.n_ops);
        rt::write(u, "(a,i4)", " => Number of full physically irreducible representations of G: ", S.n_irreps);
    } else {
        rt::write(u, "(a,i4)", " => Number of elements of G_k: ", S.n_ops);
        rt::write(u, "(a,i4)", " => Number of irreducible representations of G_k: ", S.n_irreps);
    }
    {
        std::vector<int> dims(S.irrep_dims.begin(), S.irrep_dims.begin() + S.n_irreps);
        if (dims.empty())
            rt::write(u, "(a)", " => Dimensions of Ir(reps): ");
        else
            rt::write(u, "(a,20i3)", " => Dimensions of Ir(reps): ", dims);
    }
    // Full output controls only the writing. The loop over the operators below does its
    // calculations in both modes, because the symbolic table and the characters depend on them.
    if (S.full_output) {
        rt::write(u, "(a)", "");
        rt::write(u, "(a)", " => Symmetry elements of G_k and irreps:");
        rt::write(u, "(a)", "    Symmetry elements reduced to the standard form (positive translations < 1) ");
        rt::write(u, "(a)", "    The matrices of IRreps have been multiplied by the appropriate phase factor");
        rt::write(u, "(a)", "");
    }

    std::vector<std::string> rot_symbols(static_cast<std::size_t>(S.n_ops));
    for (int g = 1; g <= S.n_ops; ++g) {
        const auto gi = static_cast<std::size_t>(g - 1);
        // A reference, so the reduced translation replaces the one in State, and the texts and
        // symbols made below describe the reduced operator.
        auto& t = S.op_translation[gi];
        odx::Vec3 shift{};
        for (int i = 0; i < 3; ++i) {
            while (t[i] < 0.0f) t[i] += 1.0f, shift[i] += 1.0f;
            while (t[i] >= 1.0f) t[i] -= 1.0f, shift[i] -= 1.0f;
        }
        // The shift is the lattice translation added to the operator, and k times this shift is
        // the matching phase in turns. A translation of -0.25 along a becomes 0.75 with shift 1;
        // for k = (0.5, 0, 0) the factor is 0.5, a change of sign. A translation of 1.5 becomes
        // 0.5 with shift -1.
        S.op_phase_factor[gi] = S.k_vector[0] * shift[0] + S.k_vector[1] * shift[1] + S.k_vector[2] * shift[2];
        std::string text;
        odx::Operator_To_Text(S.op_rotation[gi], t, text, 30);
        S.op_text[gi] = ft::trimmed(text);
        std::string rsym;
        odx::Reference_Rotation_Symbol(S.op_rotation[gi], rsym, 30);
        rot_symbols[gi] = rsym;
        std::string isym;
        odx::Symmetry_Symbol_From_Text(S.op_text[gi], isym, 40);
        S.op_int_symbol[gi] = ft::fit(ft::adjustl(isym), 40);
        // Needs both the text of the reduced operator and the rotation symbol, so it comes after
        // the two calls that make them.
        S.op_seitz[gi] = ft::fit(Seitz_Symbol(S.op_text[gi], rsym), 15);

        if (S.full_output) {
            rt::write(u, "(a,a10,a,a25,a,a30,a,a40)", " -> ", ft::pad(S.op_label[gi], 10), ":  ", ft::pad(S.op_text[gi], 30),
                      ": ", ft::pad(rsym, 30), "  Int. symbol: ", ft::pad(S.op_int_symbol[gi], 40));
            rt::write(u, "(a,f8.4)", "    Phase factor for correcting input data:", S.op_phase_factor[gi]);
        }
        for (int j = 1; j <= S.n_irreps; ++j) {
            const int d = S.irrep_dims[static_cast<std::size_t>(j - 1)];
            if (S.full_output) rt::write(u, "(a,i2,a)", "    Matrix of IRrep(", j, "):");
            for (int r = 1; r <= d; ++r) {
                // The first item is the left margin. With three items for each column a row of a
                // 6-dimensional irrep has 1 + 18 = 19 items, just what the format (a,18a) takes on
                // one line.
                std::vector<std::string> items{std::string(20, ' ')};
                for (int c = 1; c <= d; ++c) {
                    // This reference points into the matrix table, so the corrected phase is what
                    // later steps read.
                    float& ph = irrep_matrix_phase(r, c, j, g);
                    // Adding 10 keeps the sum positive for moderate shifts, and taking off the
                    // floor brings it back to one turn. A phase of 0.75 with a factor of 0.5 gives
                    // 11.25 and is stored as 0.25.
                    const float sum = ph + S.op_phase_factor[gi] + 10.0f;
                    ph = sum - std::floor(sum);
                    const float mod = irrep_matrix_modulus(r, c, j, g);
                    const float re = mod * static_cast<float>(std::cos(two_pi * ph));
                    const float im = mod * static_cast<float>(std::sin(two_pi * ph));
                    // Real elements are passed over, since the symbolic table writes them as
                    // numbers. A phase already registered within 0.001 keeps its name.
                    if (std::fabs(im) > 0.001f && find_constant(ph) < 0) {
                        std::string name = std::string(" ") + constant_letters[static_cast<std::size_t>(letters_used % 20)];
                        // The counter moves on even if the name is replaced below, so gaps in the
                        // letters are normal: after " a" and "-a" the next new constant is " c".
                        ++letters_used;
                        if (std::fabs(ph - 0.25f) <= 0.001f) name = " i";
                        else if (std::fabs(ph - 0.75f) <= 0.001f) name = "-i";
                        else
                            for (int m = 0; m < n_phase_constants; ++m)
                                if (std::fabs(std::fabs(ph - phase_constants[static_cast<std::size_t>(m)]) - 0.5f) <= 0.001f) {
                                    // Half a turn changes the sign of the exponential, so the
                                    // phase takes the letter of the earlier constant with the
                                    // opposite sign. If 0.2 is " a", then 0.7 becomes "-a"; had
                                    // 0.2 been "-a", 0.7 would be " a".
                                    const std::string& other = phase_constant_names[static_cast<std::size_t>(m)];
                                    name = (other[0] == '-' ? std::string(" ") : std::string("-")) + other.substr(1);
                                    break;
                                }
                        // Value, name and count grow together, because find_constant returns one
                        // index for both vectors and uses the count as its limit.
                        phase_constants.push_back(ph);
                        phase_constant_names.push_back(name);
                        ++n_phase_constants;
                    }
                    items.push_back(" ");
                    items.push_back(ft::pad(Matrix_Element_Text(re, im), 20));
                    items.push_back(" ");
                }
                if (S.full_output) rt::write(u, "(a,18a)", items);
            }
        }
    }

    // Symbolic table
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "");
    const std::string eq = "    =============================================================================";
    rt::write(u, "(a)", eq);
    rt::write(u, "(a)", "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
    rt::write(u, "(a)", "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
    rt::write(u, "(a)", eq);
    rt::write(u, "(a)", "   ");
    rt::write(u, "(a)", "   In this section the translations associated to Seitz symbols are simplified as");
    {
        // Prints the fractions with their letters underneath, as the key to the Seitz symbols in
        // the heading of the table.
        std::vector<std::string> f(fraction_texts.begin(), fraction_texts.end()), l;
        for (char ch : seitz_letters) l.push_back(std::string(1, ch));
        rt::write(u, "(6x,11(a3,2x))", f);
        rt::write(u, "(6x,11(a3,2x))", l);
    }
    rt::write(u, "(a)", "   ");
    rt::write(u, "(a)", "    The rotational part of Seitz symbols contains information about the orientation as ");
    rt::write(u, "(a)", "   defined in Kovalev. The international symbols may be truncated (for format reasons) in");
    rt::write(u, "(a)", "   the table below. The complete international symbols can be found in the previous list.");
    // With full output these remarks already stand above the long listing, so they are written
    // here only for the short one.
    if (!S.full_output) {
        rt::write(u, "(a)", "    Symmetry elements are reduced to the standard form (positive translations < 1) ");
        rt::write(u, "(a)", "    The matrices of IRreps have been multiplied by the appropriate phase factor");
        rt::write(u, "(a)", "");
    }
    std::string dashes;
    for (int g = 0; g <= S.n_ops; ++g) dashes += std::string(25, '-');
    rt::write_record(u, dashes);
    rt::write_record(u, "  Ireps               Symmetry operators ->");
    std::string l1 = "    v                ", l2 = "    v   ", l3 = "    v    ";
    for (int g = 1; g <= S.n_ops; ++g) {
        const auto gi = static_cast<std::size_t>(g - 1);
        l1 += ft::pad(S.op_int_symbol[gi], 26);
        const std::string sz = ft::trimmed(S.op_seitz[gi]);
        // Right-justified in 26 columns, the width of an operator in the rows below. The min keeps
        // the unsigned subtraction from wrapping around if a symbol were longer than that.
        l2 += std::string(26 - std::min<std::size_t>(26, sz.size()), ' ') + sz.substr(0, 26);
        l3 += rt::format("(a,i2,a)", "           Symm(", g, ")       ");
    }
    rt::write_record(u, ft::trimmed(l1));
    rt::write_record(u, ft::trimmed(l2));
    rt::write_record(u, ft::trimmed(l3));
    rt::write_record(u, dashes);
    for (int j = 1; j <= S.n_irreps; ++j) {
        const int d = S.irrep_dims[static_cast<std::size_t>(j - 1)];
        // Shares about 24 columns among the elements of a row: 24 for dimension 1, 12 for 2, 8 for
        // 3 and 6 for 4. With the two blanks after each operator this gives the 26 columns of the
        // heading.
        const int w = 23 / d + 1;
        rt::write(u, "(a)", "");
        rt::write(u, "(a)", "");
        for (int r = 1; r <= d; ++r) {
            std::string row;
            for (int g = 1; g <= S.n_ops; ++g) {
                for (int c = 1; c <= d; ++c) {
                    const float mod = irrep_matrix_modulus(r, c, j, g), ph = irrep_matrix_phase(r, c, j, g);
                    row += symbolic_entry(mod, ph, mod * static_cast<float>(std::cos(two_pi * ph)),
                                          mod * static_cast<float>(std::sin(two_pi * ph)), w);
                }
                row += "  ";
            }
            // The label of the first row takes 11 characters, the same as the margin of the
            // following rows, so the matrix columns stay in line.
            if (r == 1)
                rt::write_record(u, ft::trimmed(rt::format("(a,i2,a)", " IRrep(", j, "):") + row));
            else
                rt::write_record(u, ft::trimmed(std::string(11, ' ') + row));
        }
    }

    // Constants
    rt::write(u, "(a)", " ");
    rt::write(u, "(a)", " ");
    rt::write(u, "(a)", " --------------------------------------------------------------");
    rt::write(u, "(a)", " List of constants and phase factors defined in the above table");
    rt::write(u, "(a)", " --------------------------------------------------------------");
    rt::write(u, "(a)", " ");
    rt::write(u, "(a,f8.5,a,f8.5,a,f8.5,a)", " The propagation vector is k=(", S.k_vector[0], ",", S.k_vector[1], ",",
              S.k_vector[2], ")");
    for (int m = 0; m < n_phase_constants; ++m) {
        const float v = phase_constants[static_cast<std::size_t>(m)];
        // Blank when the phase has no simple form in terms of fractions and k; the line then ends
        // after the numeric value.
        const std::string e = Phase_Exponent_Text(v, S.k_vector);
        const float cv = static_cast<float>(std::cos(two_pi * v)), sv = static_cast<float>(std::sin(two_pi * v));
        const std::string head = rt::format("(a,a,a,f8.5,a,f8.5,a,f8.5,a)", "  Phase factor: ",
                                            phase_constant_names[static_cast<std::size_t>(m)], " = exp{2.pi.i.", v,
                                            "} = (", cv, ",", sv, ")");
        if (!ft::is_blank(e))
            rt::write_record(u, head + "     Exponent(fraction 2pi) = " + ft::trimmed(e));
        else
            rt::write_record(u, head + "  ");
    }

    // Characters for the decomposition
    for (int g = 1; g <= S.n_ops; ++g) {
        const auto gi = static_cast<std::size_t>(g - 1);
        S.op_det[gi] = odx::Determinant_3x3_I(S.op_rotation[gi]);
        for (int j = 1; j <= S.n_irreps; ++j) {
            const int d = S.irrep_dims[static_cast<std::size_t>(j - 1)];
            // The character is the trace, summed in double and stored as float. Diagonal phases of
            // 0.25 and 0.75 with modulus 1 add i and -i, giving 0. The sum must follow the phase
            // correction, or the characters would belong to the operators before their
            // translations were reduced.
            double re = 0, im = 0;
            for (int r = 1; r <= d; ++r) {
                const double mod = irrep_matrix_modulus(r, r, j, g), ph = irrep_matrix_phase(r, r, j, g);
                re += mod * std::cos(two_pi * ph);
                im += mod * std::sin(two_pi * ph);
            }
            S.irrep_char_re[static_cast<std::size_t>(j - 1)][gi] = static_cast<float>(re);
            S.irrep_char_im[static_cast<std::size_t>(j - 1)][gi] = static_cast<float>(im);
        }
    }
}

// Checks that the space group can be built, then writes the headings and copies the block of
// irreps from the given lines. n_ops, n_irreps and the complex flags must already be set in State,
// because they decide how many lines are copied.
void List_Read_Irreps(int channel, const odx::Vec3& k, const std::string& bz_label, const std::string& symbol,
                      const std::vector<std::string>& lines) {
    const auto& S = State;
    const int u = Listing_Unit;
    int number = 0, n_gen = 0;
    bool not_determined = false;
    // Called for the not_determined result; the group number and the number of generators are not
    // used further in this routine.
    Space_Group_Generators(channel, symbol, 20, false, std::nullopt, number, n_gen, not_determined);
    // With irreps read from the file no coset step follows to test the group: a symbol the
    // library cannot build would otherwise end the run normally with no space group behind
    // its sites and basis functions.
    if (not_determined) {
        rt::write(rt::screen_unit, "(3a)", " => Generators of the Space group: ", ft::trimmed(symbol), " not determined!");
        rt::write(rt::screen_unit, "(a)", " => Please provide the generators in a XX.in file");
        rt::stop_program(1);
    }
    rt::write(u, "(/,a)", "  ------------------------------------------------------");
    if (S.full_group_ir)
        rt::write(u, "(a)", "    LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS");
    else if (S.extended_little_group)
        rt::write(u, "(a)", "  EXTENDED LITTLE GROUP OPERATORS AND PHYSICALLY IRREPS");
    else
        rt::write(u, "(a)", "    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
    rt::write(u, "(a,/)", "  ------------------------------------------------------");
    rt::write(u, "(a,3f9.5,a)", " => The conventional k-vector is: (", k, " )  with label: " + ft::trimmed(bz_label));
    rt::write(u, "(a)", "");
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // The keyword must start in the first column, and lines before it are not copied. Without
        // such a line the listing ends after the headings.
        if (l.compare(0, 12, "LITTLE_GROUP") == 0 || l.compare(0, 13, "FULL_GROUP_IR") == 0 ||
            l.compare(0, 21, "EXTENDED_LITTLE_GROUP") == 0)
            break;
    }
    if (i == lines.size()) return;
    auto copy = [&](std::size_t n) {
        // An index past the last line is ignored, so a block that ends early is copied as far as
        // it goes.
        if (n < lines.size()) rt::write_record(u, ft::trimmed(lines[n]));
    };
    // After the keyword line, each operator has its own line, then one line for each irrep and a
    // second one if that irrep is complex. Two operators and two irreps, one of them complex, take
    // 1 + 2 * (1 + 1 + 2) = 9 lines.
    copy(i);
    for (int g = 1; g <= S.n_ops; ++g) {
        copy(++i);
        for (int j = 1; j <= S.n_irreps; ++j) {
            copy(++i);
            if (S.irrep_is_complex[static_cast<std::size_t>(j - 1)]) copy(++i);
        }
    }
}

}  // namespace tensora
