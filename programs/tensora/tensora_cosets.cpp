// Generators and translational coset representatives of the space group of the run.
#include "tensora/tensora_cosets.h"

#include <cmath>

#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "tensora/tensora_state.h"
#include "text/fixed_text.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// Nearest whole number of 24ths, with halves rounded away from zero. A third typed as 0.3333 gives
// 7.9992, and adding 0.5 before the cast makes it 8 where a bare cast would give 7; -0.25 gives
// -6.5, cast to -6.
int nint24(float t) {
    const float x = 24.0f * t;
    return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f);
}

// The translation goes into column 3 as an integer in 24ths, so later products and comparisons are
// exact. It is not reduced to one cell.
Aug_Matrix from_operator(const odx::Symmetry_Operator_Type& op) {
    Aug_Matrix m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = op.Rot[i][j];
        m[i][3] = nint24(op.Tr[i]);
    }
    m[3][3] = 1;
    return m;
}

}  // namespace

Aug_Matrix Aug_Identity() {
    Aug_Matrix m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1;
    return m;
}

// With a bottom row of 0 0 0 1, the product applies b first, then a, and its translation is a's
// rotation times b's translation plus a's own. Nothing is taken modulo 24: two half translations
// along an axis add up to 24, not 0.
Aug_Matrix Aug_Product(const Aug_Matrix& a, const Aug_Matrix& b) {
    Aug_Matrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            int s = 0;
            for (int l = 0; l < 4; ++l) s += a[i][l] * b[l][j];
            c[i][j] = s;
        }
    return c;
}

// Translations are ignored on purpose, so two operators that differ only by a translation count as
// the same coset.
bool Same_Rotation(const Aug_Matrix& a, const Aug_Matrix& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i][j] != b[i][j]) return false;
    return true;
}

std::string Aug_Text(const Aug_Matrix& m, std::size_t length) {
    odx::Mat3i rot{};
    odx::Vec3 tr{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) rot[i][j] = m[i][j];
        // Undoes the scaling of nint24: 12 becomes 0.5 again.
        tr[i] = static_cast<float>(m[i][3]) / 24.0f;
    }
    std::string text;
    odx::Operator_To_Text(rot, tr, text, length);
    return ft::trimmed(text);
}

// Cuts the text at semicolons into generator_texts and returns the number of pieces, at most 8.
// Text without a semicolon is one piece, and a closing semicolon adds a blank last piece that is
// counted too.
int Split_Generators_Text(const std::string& text, std::size_t declared_length) {
    const std::string padded = ft::pad(text, declared_length);
    const std::size_t L = ft::len_trim(padded);
    std::vector<std::size_t> semis;
    for (std::size_t i = 0; i < L; ++i)
        if (padded[i] == ';') semis.push_back(i);
    int n = 0;
    std::size_t start = 0;
    for (std::size_t s = 0; s <= semis.size() && n < 8; ++s) {
        const std::size_t end = s < semis.size() ? semis[s] : padded.size();
        generator_texts[static_cast<std::size_t>(n++)] = ft::fit(padded.substr(start, end - start), 30);
        start = end + 1;
    }
    return n;
}

// Builds the group in State.space_group from a generator list, an ITC symbol or a Hall symbol, in
// that order of preference, then extracts the matrices that Space_Group_Cosets multiplies out. On
// failure both counts are set to 0 and not_determined is true.
void Space_Group_Generators(int channel, const std::string& text, std::size_t declared_length, bool generators_given,
                            const std::optional<std::string>& itc_symbol, int& group_number, int& n_gen,
                            bool& not_determined) {
    (void)channel;
    not_determined = false;
    auto& g = State.space_group;
    odx::Init_SpaceGroup(g);
    // The error flag and message are globals tested after the build, so a value left by an earlier
    // call could reject a good group.
    odx::Symmetry_Error_Flag = false;
    odx::Symmetry_Error_Message.clear();
    if (generators_given) {
        const int n = Split_Generators_Text(text, declared_length);
        // Only the first n slots are copied, because the later ones may still hold text from a
        // previous split.
        std::vector<std::string> gens(generator_texts.begin(), generator_texts.begin() + n);
        odx::Set_SpaceGroup(ft::trimmed(text), g, gens, n, "gen");
    } else if (itc_symbol) {
        odx::Set_SpaceGroup(*itc_symbol, g, "ITC");
    } else {
        odx::Set_SpaceGroup(ft::trimmed(text), g, std::vector<std::string>{}, 0, "", "f_hall");
    }
    // A group the library could not build is not determined: the caller stops.
    if (odx::Symmetry_Error_Flag || g.Multip < 1 || static_cast<int>(g.SymOp.size()) < g.Multip ||
        static_cast<int>(g.SymopSymb.size()) < g.Multip) {
        rt::write_record(Listing_Unit, " => " + ft::trimmed(odx::Symmetry_Error_Message));
        not_determined = true;
        group_number = 0;
        n_gen = 0;
        return;
    }
    odx::Write_SpaceGroup_Info(g, Listing_Unit, true);
    group_number = g.NumSpg;
    // The cap of 7 leaves room for the centre of symmetry as an eighth generator.
    const int ng = std::max(0, std::min(g.Num_gen, 7));
    // Operator 0 is skipped, so generator f comes from operator f and lands in slot f - 1.
    for (int f = 1; f <= ng && f < g.Multip; ++f) sg_generator_matrices[static_cast<std::size_t>(f - 1)] = from_operator(g.SymOp[f]);
    n_gen = ng;
    // The centre of symmetry away from the origin: operator NumOps + 1 where the record keeps
    // the reduced set, otherwise the first operator -1 of the list (origin choice 1 of
    // I 41/a m d lists its 16 operators, then the centring translation).
    std::size_t centre = static_cast<std::size_t>(g.NumOps);
    auto is_centre = [&](std::size_t o) {
        // An index past the list simply means no centre, so NumOps can be tried without a prior
        // check.
        if (o >= g.SymOp.size()) return false;
        const auto& r = g.SymOp[o].Rot;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (r[i][j] != (i == j ? -1 : 0)) return false;
        return true;
    };
    if (g.Centred == 0 && !is_centre(centre))
        for (std::size_t o = 0; o < g.SymOp.size() && o < static_cast<std::size_t>(g.Multip); ++o)
            if (is_centre(o)) {
                centre = o;
                break;
            }
    // Here the centre is at the origin, so a plain -1 with zero translation is enough. When
    // Centred is 0, the operator's own translation has to be kept.
    if (g.Centred == 2) {
        Aug_Matrix inv{};
        for (int i = 0; i < 3; ++i) inv[i][i] = -1;
        inv[3][3] = 1;
        sg_generator_matrices[static_cast<std::size_t>(ng)] = inv;
        n_gen = ng + 1;
    } else if (g.Centred == 0 && is_centre(centre)) {
        sg_generator_matrices[static_cast<std::size_t>(ng)] = from_operator(g.SymOp[centre]);
        n_gen = ng + 1;
    }
    rt::write(Listing_Unit, "(/,a,i3,/)", " => Number of generators of space group: ", n_gen);
    for (int h = 1; h <= ng; ++h)
        rt::write(Listing_Unit, "(a,i1,a,a)", " GEN(", h, "): ", ft::pad(g.SymopSymb[static_cast<std::size_t>(h)], 50));
    if ((g.Centred == 2 && g.NumOps < g.Multip) || (g.Centred == 0 && is_centre(centre)))
        rt::write(Listing_Unit, "(a,i1,a,a)", " GEN(", ng + 1, "): ",
                  ft::pad(g.SymopSymb[g.Centred == 0 ? centre : static_cast<std::size_t>(g.NumOps)], 50));
}

// Extends the group in slots 1 to m - 1 by one generator g, adding the cosets of g, g², g³ and so
// on until a rotation repeats. On entry n must equal m, the first free slot; on return n is again
// the first free slot. Starting from the identity (n = m = 2), a fourfold axis fills slots 2, 3
// and 4, its fourth power matches slot 1, and n ends at 5.
void Close_Group_With_Generator(const Matrix_Table& source, int i, Matrix_Table& target, int& n, int m) {
    const int n_start = n;
    // A copy is needed because source and target can be the same table, and filling the cosets may
    // overwrite the slot g came from.
    const Aug_Matrix g = source[static_cast<std::size_t>(i)];
    target[static_cast<std::size_t>(n_start)] = g;
    for (;;) {
        const int cn = n;
        if (cn > 48 + 1) return;  // the table holds 48 elements
        // With 48 elements found, cn is 49 and c wraps to 1. The comparison with slot 1 then ends
        // the loop.
        const int c = ((cn - 1) % 48) + 1;
        // Slot cn - m + 1 starts the previous coset, so this product is the next power of g. In
        // the first round the slot already holds g.
        if (c != n_start) target[static_cast<std::size_t>(c)] = Aug_Product(g, target[static_cast<std::size_t>(cn - m + 1)]);
        // A rotation already in the table means the group has closed. n is left alone, so the
        // trial entry is not counted and a redundant generator adds nothing.
        for (int e = 1; e < cn && e <= 48; ++e)
            if (Same_Rotation(target[static_cast<std::size_t>(c)], target[static_cast<std::size_t>(e)])) return;
        // A table that is already full cannot take another coset.
        if (cn + m - 2 > 48) return;
        // Multiplies the new representative by the old elements other than the identity, filling
        // slots cn + 1 to cn + m - 2. With 24 elements, m = cn = 25 and the last slot is 48, which
        // still fits.
        for (int j = 2; j <= m - 1; ++j)
            target[static_cast<std::size_t>(cn + j - 1)] =
                Aug_Product(target[static_cast<std::size_t>(c)], target[static_cast<std::size_t>(j)]);
        n = cn + m - 1;
    }
}

void Space_Group_Cosets(int channel, const std::string& text, std::size_t declared_length, bool generators_given,
                        const std::optional<std::string>& itc_symbol, int& n_cosets) {
    int number = 0, n_gen = 0;
    bool not_determined = false;
    Space_Group_Generators(channel, text, declared_length, generators_given, itc_symbol, number, n_gen, not_determined);
    if (not_determined) {
        rt::write(rt::screen_unit, "(3a)", " => Generators of the Space group: ", ft::trimmed(text), " not determined!");
        rt::write(rt::screen_unit, "(a)", " => Please provide the generators in a XX.in file");
        rt::stop_program(1);
    }
    sg_cosets = Matrix_Table{};
    // Generators wait at the top of the table, from slot 48 downwards, while the group grows
    // upwards from slot 1.
    for (int d = 1; d <= n_gen; ++d) sg_cosets[static_cast<std::size_t>(49 - d)] = sg_generator_matrices[static_cast<std::size_t>(d - 1)];
    sg_cosets[1] = Aug_Identity();
    int n = 2;
    for (int d = 1; d <= n_gen; ++d) {
        // Records where this generator's elements begin. The same value is passed as m, which must
        // stay fixed while n advances.
        sg_coset_chain[static_cast<std::size_t>(d)] = n;
        Close_Group_With_Generator(sg_cosets, 49 - d, sg_cosets, n, sg_coset_chain[static_cast<std::size_t>(d)]);
    }
    // n is the next free slot, so the number of representatives is one less.
    n_cosets = n_gen > 0 ? n - 1 : 1;
    for (int t = 1; t <= n_cosets; ++t) sg_coset_text[static_cast<std::size_t>(t)] = Aug_Text(sg_cosets[static_cast<std::size_t>(t)], 30);

    rt::write(Listing_Unit, "(/,a,a,/)", "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: ", ft::pad(text, declared_length));
    rt::write(Listing_Unit, "(a)", "  Num          Symmetry-Element                  Eqv. Positions ");
    rt::write(Listing_Unit, "(a)", " -------------------------------------------------------------- ");
    const auto& g = State.space_group;
    for (int t = 1; t <= n_cosets; ++t) {
        std::string symbol;
        if (t <= static_cast<int>(g.SymopSymb.size())) odx::Symmetry_Symbol_From_Text(g.SymopSymb[static_cast<std::size_t>(t - 1)], symbol, 40);
        rt::write(Listing_Unit, "(a,i3,a,a40,a)", " (", t, ")   ", ft::pad(symbol, 40), ft::trimmed(sg_coset_text[static_cast<std::size_t>(t)]));
    }
    rt::write(Listing_Unit, "(a)", "");
}

}  // namespace tensora
