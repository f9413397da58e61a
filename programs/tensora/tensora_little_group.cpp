// Little group of k and its irreps.
#include "tensora/tensora_little_group.h"

#include <array>
#include <cmath>

#include "runtime/format.h"
#include "runtime/system.h"
#include "tensora/tensora_cosets.h"
#include "tensora/tensora_rounding.h"
#include "tensora/tensora_state.h"
#include "tensora/tensora_zak.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// Selects the coset representatives that leave the wavevector k unchanged up to a
// reciprocal-lattice vector, finds a short chain of generators for them, and hands their irreps to
// the run state. The coset table is filled first; each rotation is then tested against k, sorted
// into classes and offered to a closure step that builds gk_elements one generator at a time. The
// irreps are computed from that chain and copied from the Zak buffer into State. The group tables
// are shared globals counted from 1 with the identity in slot 1, while the State arrays are
// counted from 0.
int det3(const Aug_Matrix& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Tests whether an integer vector belongs to the reciprocal lattice of the centred cell. For I,
// (1,1,0) passes with sum 2 and (1,0,0) fails. Negative input needs no special care because
// remainders are compared with zero only: -1 % 2 gives -1, still "odd". A symbol without a rule
// here accepts every integer vector.
bool centring_condition(const std::string& lattice, int q1, int q2, int q3) {
    const char second = lattice.size() > 1 ? lattice[1] : ' ';
    if (second == 'A') return (q2 + q3) % 2 == 0;
    if (second == 'B') return (q1 + q3) % 2 == 0;
    if (second == 'C') return (q1 + q2) % 2 == 0;
    if (lattice == "HR") return (q2 - q1 + q3) % 3 == 0;
    if (second == 'F') return (q1 + q2) % 2 == 0 && (q2 + q3) % 2 == 0;
    if (second == 'I') return (q1 + q2 + q3) % 2 == 0;
    return true;
}

}  // namespace

void Little_Group_Of_K(int channel, const odx::Vec3& k, const std::string& bz_label, const std::string& text,
                       std::size_t declared_length, bool generators_given, const std::optional<std::string>& itc_symbol) {
    const int u = Listing_Unit;
    Reset_Zak_Buffers();
    // These tables outlive the call, and the reader calls once for every KVEC line it computes, so
    // they are emptied to keep elements of an earlier k out.
    gk_elements = Matrix_Table{};
    gk_elements[1] = Aug_Identity();
    gk_generators = {};
    n_gk_generators = 0;
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "  ");

    int n_cosets = 0;
    Space_Group_Cosets(channel, text, declared_length, generators_given, itc_symbol, n_cosets);

    lattice_symbol = ft::fit(State.space_group.SPG_latsy, 2);
    rt::write(u, "(a)", "");
    rt::write(u, "(2a)", " => The lattice symbol is ", ft::pad(lattice_symbol, 2));
    // The listing shows the symbol as stored; centring_condition compares capital letters, so the
    // conversion has to come before the selection loop.
    lattice_symbol = odx::Upper_Case(lattice_symbol);
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "");
    rt::write_list(u, " The conventional k-vector is");
    rt::write(u, "(3(a,f9.5))", "   ", k[0], "   ", k[1], "   ", k[2]);
    rt::write(u, "(a)", "");

    const std::string bz2 = ft::pad(bz_label, 2).substr(0, 2);
    Matrix_Table& candidates = gk_candidates;
    auto& flags = gk_candidate_flags;
    candidates = Matrix_Table{};
    flags = {};
    flags[1][1] = flags[1][5] = true;
    candidates[1] = Aug_Identity();
    rt::write(u, "(2a,/)", " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", bz2);

    int c = 1, i_inv = 0;
    // Slot 1 already holds the identity, hence the start at 2. The bound on c keeps the candidates
    // within the 48 usable slots of the flag table.
    for (int t = 2; t <= n_cosets && c < 48; ++t) {
        const auto& R = sg_cosets[static_cast<std::size_t>(t)];
        std::array<int, 3> q{};
        bool in = true;
        for (int j = 0; j < 3; ++j) {
            const float dj = (k[0] * static_cast<float>(R[0][j]) + k[1] * static_cast<float>(R[1][j]) +
                              k[2] * static_cast<float>(R[2][j])) -
                             k[j];
            q[static_cast<std::size_t>(j)] = nint(dj);
            if (std::fabs(dj - static_cast<float>(q[static_cast<std::size_t>(j)])) >= 1e-4f) in = false;
        }
        if (!in || !centring_condition(lattice_symbol, q[0], q[1], q[2])) continue;
        ++c;
        candidates[static_cast<std::size_t>(c)] = R;
        const int trace = R[0][0] + R[1][1] + R[2][2];
        const int det = det3(R);
        auto& f = flags[static_cast<std::size_t>(c)];
        f[1] = R[0][1] == 0 && R[0][2] == 0 && R[1][0] == 0 && R[1][2] == 0 && R[2][0] == 0 && R[2][1] == 0;
        f[2] = trace == 0;
        f[3] = det == 1 && trace == -1;
        f[4] = true;
        f[5] = det == 1;
        // Determinant -1 with trace -3 occurs for the inversion alone; its slot is remembered as
        // the preferred improper generator.
        if (det == -1 && trace == -3) i_inv = c;
    }

    // n is the next free slot of gk_elements, so n - 1 is the number of elements reached; m marks
    // where the next generator goes. Both start at 2, behind the identity.
    int n = 2, m = 2, n_gen = 0;
    auto close_with = [&](int e) {
        Close_Group_With_Generator(candidates, e, gk_elements, n, m);
        // Candidates whose rotation has just been generated lose flag 4, so the selection loops
        // below pass over them and take only elements that enlarge the group.
        for (int s = m - 1; s <= n - 1; ++s)
            for (int o = 2; o <= c; ++o)
                if (Same_Rotation(gk_elements[static_cast<std::size_t>(s)], candidates[static_cast<std::size_t>(o)]))
                    flags[static_cast<std::size_t>(o)][4] = false;
        ++n_gen;
        gk_generators[static_cast<std::size_t>(n_gen)] = m;
        m = n;
    };
    // Proper rotations come first, by class: diagonal, trace 0, two-fold, then whatever is still
    // not generated.
    for (int f = 1; f <= 4; ++f)
        for (int e = 2; e <= c; ++e) {
            const auto& fl = flags[static_cast<std::size_t>(e)];
            if (fl[static_cast<std::size_t>(f)] && fl[4] && fl[5]) close_with(e);
        }
    // Proper rotations form either the whole group or half of it, so one improper element
    // completes the chain. With the eight operations of mmm, two two-fold axes give 4 elements and
    // the inversion doubles them to 8.
    if (n - 1 != c) {
        int chosen = i_inv;
        for (int f = 1; f <= 4 && chosen == 0; ++f)
            for (int e = 2; e <= c && chosen == 0; ++e)
                if (flags[static_cast<std::size_t>(e)][static_cast<std::size_t>(f)] && flags[static_cast<std::size_t>(e)][4]) chosen = e;
        if (chosen != 0) close_with(chosen);
    }
    gk_generators[0] = 1;
    n_gk_generators = n_gen;
    int n_list = n_gen;
    // For the identity alone, one generator is listed and passed on, although n_gk_generators
    // stays 0.
    if (n_gen == 0) {
        gk_generators[1] = 1;
        n_list = 1;
    }

    if (n_list >= 2)
        rt::write(u, "(2a,i1,a,/)", " The little group can ", "be generated from the following ", n_list, " elements:-");
    else
        rt::write(u, "(2a,/)", " The little group can be ", "generated from the following elements: ");
    for (int i = 1; i <= n_list; ++i)
        rt::write(u, "(a,i1,a,a)", "  => GENk(", i, "): ",
                  Aug_Text(gk_elements[static_cast<std::size_t>(gk_generators[static_cast<std::size_t>(i)])], 40));

    // The chain must reach every element of G_k, and the irreps must fit the tables.
    auto give_up = [&](const std::string& why) {
        rt::write_record(rt::screen_unit, why);
        rt::write_record(u, why);
        Stop_On_Input_Error();
    };
    if (n_gen > 0 && n - 1 != c)
        give_up(" => The generators found do not produce the little group: please give its irreps in the input file");
    int N = 0;
    Little_Group_Irreps(k, gk_generators, n_list, c, n_gk_generators, gk_elements, N);
    if (Zak.overflow)
        give_up(" => The irreps of this little group exceed the tables (12 irreps, dimension 6): please give them in the input file");
    if (N == 0) return;

    rt::write(u, "(/,2a,/)", " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", bz2);
    for (int w = 1; w <= N; ++w)
        rt::write(u, "(a,i2,a,a)", "  Operator of Gk Number(", w, "): ", Aug_Text(gk_elements[static_cast<std::size_t>(w)], 40));

    const int b = Zak.irrep_buffer;
    State.n_irreps = std::min(Zak.n_irreps_buf[b], Max_Irreps);
    State.n_ops = N;
    for (int j = 1; j <= State.n_irreps; ++j) {
        // Allocate_Irrep receives only the irrep number, so the dimension is stored before the
        // call.
        State.irrep_dims[static_cast<std::size_t>(j - 1)] = Zak.irrep_dim[b][j];
        State.irrep_is_complex[static_cast<std::size_t>(j - 1)] = false;
        Allocate_Irrep(j);
    }
    for (int w = 1; w <= N; ++w) {
        const auto& e = gk_elements[static_cast<std::size_t>(w)];
        auto& rot = State.op_rotation[static_cast<std::size_t>(w - 1)];
        auto& tr = State.op_translation[static_cast<std::size_t>(w - 1)];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) rot[i][j] = e[i][j];
            // Translations are integers in 24ths of a cell edge: 12 becomes 0.5. The phases below
            // are likewise turned from 24ths into fractions of a turn.
            tr[i] = static_cast<float>(e[i][3]) / 24.0f;
        }
        State.op_label[static_cast<std::size_t>(w - 1)] = rt::format("(a,i2,a)", "SYMM_K(", w, ")");
        for (int j = 1; j <= State.n_irreps; ++j) {
            const int d = State.irrep_dims[static_cast<std::size_t>(j - 1)];
            for (int r = 1; r <= d; ++r)
                for (int cc = 1; cc <= d; ++cc) {
                    irrep_matrix_modulus(r, cc, j, w) = Zak.irrep_modulus[b][j][w][r][cc];
                    irrep_matrix_phase(r, cc, j, w) = Zak.irrep_phase[b][j][w][r][cc] / 24.0f;
                }
        }
    }
}

}  // namespace tensora
