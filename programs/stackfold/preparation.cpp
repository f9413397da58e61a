// Preparation of a calculation: checks of the model, the flags and constants that let
// the intensity routines skip work, the threshold intensity from sampled points and the
// integration wedge of the powder spectrum for the diffraction symmetry.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {

// State of a subtractive random generator. Entries 1 to 55 are used and entry 0 stays idle; inext
// and inextp are two positions that move around the table together.
struct Ran3_State {
    std::array<double, 56> table{};
    int inext = 0, inextp = 0;
};
Ran3_State ran3_state;

}  // namespace

constexpr double MBIG = 4.0e6, MSEED = 1618033.0, FAC = 1.0 / MBIG;

// Fills the table from a fixed seed, so every restart yields the same sequence. It has to run
// before Ran3, because a table of zeros would return nothing but zeros. THRESH restarts it on each
// call and so samples the same sequence of numbers every time.
void Ran3_Restart() {
    auto& t = ran3_state.table;
    {
        double mj = std::fmod(MSEED - 1.0, MBIG);
        t[55] = mj;
        double mk = 1.0;
        for (int i = 1; i <= 54; ++i) {
            // 21 and 55 have no common factor, so i = 1..54 reaches each of the entries 1 to 54
            // exactly once, in the scattered order 21, 42, 8 and so on. Entry 55 already holds the
            // seed.
            const int ii = (21 * i) % 55;
            t[std::size_t(ii)] = mk;
            mk = mj - mk;
            if (mk < 0.0) mk += MBIG;
            mj = t[std::size_t(ii)];
        }
        // Four mixing passes remove the regularity of the fill. The partner lies 31 places ahead
        // and wraps around: entry 1 uses 32, entry 25 uses 1.
        for (int pass = 0; pass < 4; ++pass) {
            for (int i = 1; i <= 55; ++i) {
                t[std::size_t(i)] -= t[std::size_t(1 + (i + 30) % 55)];
                if (t[std::size_t(i)] < 0.0) t[std::size_t(i)] += MBIG;
            }
        }
        ran3_state.inext = 0;
        ran3_state.inextp = 31;
    }
}

// The table holds whole numbers from 0 up to MBIG - 1, and adding MBIG to a negative difference
// keeps them there. The result is therefore at least 0 and strictly below 1, which THRESH relies
// on when it turns a draw into an index.
double Ran3() {
    auto& t = ran3_state.table;
    if (++ran3_state.inext == 56) ran3_state.inext = 1;
    if (++ran3_state.inextp == 56) ran3_state.inextp = 1;
    double mj = t[std::size_t(ran3_state.inext)] - t[std::size_t(ran3_state.inextp)];
    if (mj < 0.0) mj += MBIG;
    t[std::size_t(ran3_state.inext)] = mj;
    return mj * FAC;
}

// Splits the integer part of x into binary digits, lowest first, and sets power_top to the 1-based
// place of the highest digit that is set. For 13 = 8 + 4 + 1, digits 0, 2 and 3 are set and
// power_top is 4; for 0 it is 0. Ten digits reach 1023; 1024 already gives q = 2 at the first
// place and is refused, as is a negative number.
bool BINPOW(float x) {
    Engine_Model_Type& m = Engine_Model;
    int v = int(x);
    const int number = v;
    int top = 0;
    std::array<int, 10> digits{};
    bool ok = v >= 0;
    for (int b = 10; b >= 1 && ok; --b) {
        const int p = 1 << (b - 1);
        const int q = v / p;
        if (q == 1) {
            digits[std::size_t(b - 1)] = 1;
            v -= p;
            if (top == 0) top = b;
        } else if (q != 0) {
            ok = false;
        }
    }
    // power_top is written even for a refused exponent, while power_digits keeps its old contents.
    // The two belong together only after a true result.
    m.power_top = top;
    if (!ok) {
        rt::write(6, "(a,i8)", "  ERROR in BINPOW: Invalid exponent ", number);
        rt::write(6, "(a,i8)", "  Maximum No. of layers allowed = ", 1022);
        rt::write(6, "(a,i8)", "  Maximum supported by Zarnak is", 2047);
        return false;
    }
    m.power_digits = digits;
    return true;
}

bool Check_Uniform_Factor(const Pair_Table& table, double& common) {
    const Engine_Model_Type& m = Engine_Model;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < m.n_layers; ++i) {
        for (int j = 0; j < m.n_layers; ++j) {
            if (!m.pair_exists[std::size_t(i)][std::size_t(j)]) continue;
            sum += std::abs(table[std::size_t(i)][std::size_t(j)]);
            ++count;
        }
    }
    const double mean = count > 0 ? sum / count : 0.0;
    double dev = 0.0;
    for (int i = 0; i < m.n_layers; ++i) {
        for (int j = 0; j < m.n_layers; ++j) {
            if (m.pair_exists[std::size_t(i)][std::size_t(j)]) dev += std::abs(table[std::size_t(i)][std::size_t(j)] - mean);
        }
    }
    common = mean;
    return std::abs(dev) <= std::abs(0.001 * mean);
}

// Angle of the direction (A, B) from the first reciprocal axis, in -pi..pi. The two arguments are
// the cross and dot products with that axis, and their common scale cancels. With a0 = b0 = d0 =
// 1, the direction (0, 1) gives atan2(0.866, 0.5), which is 60 degrees.
double wedge_angle(double A, double B) {
    const Engine_Model_Type& m = Engine_Model;
    return std::atan2(B * std::sqrt(m.a0 * m.b0 - m.d0 * m.d0 / 4.0), A * m.a0 + B * m.d0 / 2.0);
}

// Translates the symmetry code into the edges and weights that GETSPC uses to choose and count
// rods. A code outside 1..11 leaves all wedge fields as they were. The angles depend on a0, b0 and
// d0, so these must be final before the call.
void Set_Integration_Wedge() {
    Engine_Model_Type& m = Engine_Model;
    // Both edges are directions (h, k). Rows that exclude the end edge count the start edge in
    // full, while rows that keep both edges give each a weight of one half, so edge rods are not
    // counted double.
    struct Row {
        std::array<double, 2> start, end;
        double mult, edge;
        bool exclude;
    };
    // The row is found as code - 1, so the order of the rows is part of their meaning.
    static const Row rows[] = {
        {{1, 0}, {1, 0}, 1, 1, true},     // 1  -1
        {{1, 0}, {-1, 0}, 2, 1, true},    // 2  2/M(1)
        {{1, 0}, {-1, 0}, 2, 0.5, false}, // 3  2/M(2), mirror about a - c
        {{1, 0}, {0, 1}, 4, 0.5, false},  // 4  MMM
        {{1, 0}, {-1, 1}, 3, 1, true},    // 5  -3
        {{1, 0}, {0, 1}, 6, 0.5, false},  // 6  -3M
        {{1, 0}, {0, 1}, 4, 1, true},     // 7  4/M
        {{1, 0}, {1, 1}, 8, 0.5, false},  // 8  4/MMM
        {{1, 0}, {0, 1}, 6, 1, true},     // 9  6/M
        {{1, 0}, {1, 1}, 12, 0.5, false}, // 10 6/MMM
        {{1, 0}, {1, 0}, 1, 1, true},     // 11 AXIAL
    };
    int code = m.symmetry_code;
    if (code < 1 || code > 11) return;
    // A copy, because code 3 may replace it below while the shared table has to stay as it is.
    Row row = rows[code - 1];
    if (code == 3) {
        // Exactly one of the two mirrors must be present to orient the wedge. With both or
        // neither, the code falls back to 1, and the model is changed as well, because GETSPC
        // tests the stored symmetry_code.
        if (m.mirror_ac == m.mirror_bc) {
            rt::write(6, "(a)", " => Zarnak is confused about vertical mirrors.");
            rt::write(6, "(a)", " => To be safe, symmetry is being set to -1");
            m.symmetry_code = code = 1;
            m.symmetry_text = "-1          ";
            row = rows[0];
        } else if (m.mirror_bc) {
            row = {{0, 1}, {0, -1}, 2, 0.5, false};
        }
    }
    m.wedge_start = row.start;
    m.wedge_end = row.end;
    m.wedge_multiplicity = row.mult;
    m.wedge_edge_weight = row.edge;
    m.wedge_exclude_end = row.exclude;
    // These rows have the same direction for start and end, which would give a wedge of zero
    // width, so the full circle is set directly.
    if (code == 1 || code == 11) {
        m.wedge_start_angle = -m.pi;
        m.wedge_end_angle = m.pi;
    } else {
        m.wedge_start_angle = wedge_angle(row.start[0], row.start[1]);
        m.wedge_end_angle = wedge_angle(row.end[0], row.end[1]);
    }
}

// Sets threshold_intensity to 1e-5 of the mean intensity at trials_per_element random points below
// sample_max_angle. ok is written only on failure. The wavelength in the model may come back
// shortened, and the caller has to restore it.
void THRESH(bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    const double s = 2.0 * std::sin(m.sample_max_angle / 2.0);
    double lambda = m.lambda1;
    // The bounds are kept to 10 below: a larger quotient (a very short wavelength) is held
    // before it becomes an integer.
    const auto bound = [](double q) { return q < 1.0e6 ? int(q) : 1000000; };
    int h = bound(s / (lambda * std::sqrt(m.a0)));
    int k = bound(s / (lambda * std::sqrt(m.b0)));
    // The sampling box needs at least two orders along h and k. Each halving of the wavelength
    // doubles the quotients: 0.7 becomes 1.4 and then 2.8, so two halvings take h from 0 to 2.
    while (h < 2 || k < 2) {
        lambda *= 0.5;
        m.lambda1 = lambda;
        h = bound(s / (lambda * std::sqrt(m.a0)));
        k = bound(s / (lambda * std::sqrt(m.b0)));
    }
    m.h_bound = std::min(h, 10);
    m.k_bound = std::min(k, 10);
    m.l_bound = std::min(10.0, std::trunc(s / (lambda * std::sqrt(m.c0))));
    Ran3_Restart();
    double sum = 0.0;
    int accepted = 0;
    while (accepted < m.trials_per_element) {
        const double r1 = Ran3(), r2 = Ran3(), r3 = Ran3();
        // As the draw stays below 1, the index runs from 0 to h_bound inclusive: with a bound of
        // 10, a draw of 0.95 gives 10.45 and so 10.
        const int hh = int((m.h_bound + 1) * r1);
        const int kk = int((m.k_bound + 1) * r2);
        const double l = m.l_bound * r3;
        const double Q2 = q2_of(hh, kk, l);
        const double two_theta = 2.0 * std::asin(lambda * std::sqrt(Q2) / 2.0);
        // A point beyond the reachable sphere makes the arcsine a NaN; the negated test rejects it
        // together with angles that are too large. Rejected points do not count, so the mean
        // always rests on the full number of trials.
        if (!(two_theta <= m.sample_max_angle)) continue;
        // The origin of reciprocal space has no electron form factor.
        if (Q2 == 0.0 && m.radiation == 2) continue;
        ++accepted;
        bool pok = true;
        sum += PNTINT(hh, kk, l, pok);
        if (!pok) {
            rt::write(6, "(a)", "ERROR in intensity calculation in THRESH");
            rt::write(6, "(1x,a,i3,a,i3,a,f7.2)", "   at h,k,l = ", hh, ",", kk, ",", l);
            ok = false;
            return;
        }
    }
    m.threshold_intensity = sum * 1.0e-5 / m.trials_per_element;
}

// The order of the steps matters: pair_exists is filled first because the later checks consult it,
// and the wedge comes last. ok is set to true only in the branch for a finite recursive stacking;
// otherwise the value passed in survives to the test after THRESH, so callers should pass true. A
// failed check returns at once and leaves the later flags with their earlier values.
void OPTIMZ(const std::string& /*file_name*/, bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    for (int i = 0; i < n; ++i) {
        // A stacking probability below 1e-7 counts as impossible, which takes the pair out of the
        // checks and means that follow.
        for (int j = 0; j < n; ++j) m.pair_exists[std::size_t(i)][std::size_t(j)] = m.alpha[std::size_t(i)][std::size_t(j)] >= 1.0e-7;
    }
    if (m.recursive && !m.infinite) {
        // The finite recursion works with the exponent l_cnt + 1, so 1022 layers is the largest
        // count that BINPOW accepts.
        const float x = m.l_cnt + 1.0f;
        if (!BINPOW(x)) {
            rt::write(6, "(a)", " => ERROR returned by BINPOW to OPTIMZ");
            rt::write(6, "(a,i6)", "    The argument passed was l_cnt+1 = ", nint(m.l_cnt) + 1);
            ok = false;
            return;
        }
        ok = true;
    }
    if (n < 1) {
        m.fw_all_zero = true;
    } else {
        for (int i = 0; i < n; ++i) {
            const int k = m.unique_of_layer[std::size_t(i)] - 1;
            const int N = m.n_layer_atoms[std::size_t(k)];
            // A layer without atoms has no mean to divide by and is marked as not uniform.
            if (N == 0) {
                m.same_B_in_layer[std::size_t(k)] = false;
                continue;
            }
            double mean = 0.0;
            for (int a = 0; a < N; ++a) mean += m.atoms[std::size_t(k)][std::size_t(a)].atom_B;
            mean /= N;
            double D = 0.0;
            for (int a = 0; a < N; ++a) D += std::abs(m.atoms[std::size_t(k)][std::size_t(a)].atom_B - mean);
            // Turns the sum into the mean relative deviation: factors of 1.0 and 1.001 give about
            // 0.0005 and count as equal. With a mean of zero the division is skipped and the
            // absolute sum is tested instead.
            if (mean != 0.0) D /= N * mean;
            m.same_B_in_layer[std::size_t(k)] = std::abs(D) <= 0.001;
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const std::size_t si = std::size_t(i), sj = std::size_t(j);
                if (!m.pair_exists[si][sj]) continue;
                auto fail = [&](const char* which, const char* rel) {
                    rt::write(6, "(a,a)", " ERROR: Non-physical interlayer uncertainty factor ", which);
                    rt::write(6, "(a,i2,a,i2)", "        for stacking from layer ", i + 1, " to ", j + 1);
                    rt::write(6, "(a,a)", "        It is too large relative to ", rel);
                    ok = false;
                };
                // In this and the next two tests, the square of a mixed term may not exceed the
                // product of its two diagonal terms, each scaled by the cell constants. Beyond
                // that, the quadratic form of the uncertainty could turn negative for some
                // directions.
                if (m.a0 * m.b0 * m.C11[si][sj] * m.C22[si][sj] - m.ab0 * m.ab0 * m.C12[si][sj] * m.C12[si][sj] < 0.0) {
                    fail("C12", "C11 and C22");
                    return;
                }
                if (m.b0 * m.c0 * m.C22[si][sj] * m.C33[si][sj] - m.bc0 * m.bc0 * m.C23[si][sj] * m.C23[si][sj] < 0.0) {
                    fail("C23", "C22 and C33");
                    return;
                }
                if (m.a0 * m.c0 * m.C11[si][sj] * m.C33[si][sj] - m.ca0 * m.ca0 * m.C13[si][sj] * m.C13[si][sj] < 0.0) {
                    fail("C13", "C11 and C33");
                    return;
                }
            }
        }
        m.fw_all_zero = true;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const std::size_t si = std::size_t(i), sj = std::size_t(j);
                const bool none = m.C11[si][sj] == 0.0 && m.C22[si][sj] == 0.0 && m.C33[si][sj] == 0.0 &&
                                  m.C12[si][sj] == 0.0 && m.C13[si][sj] == 0.0 && m.C23[si][sj] == 0.0;
                m.pair_no_fw[si][sj] = none;
                m.fw_all_zero = m.fw_all_zero && none;
            }
        }
    }
    // The chain stops at the first table that is not uniform, and the common values after it are
    // then not refreshed. They can be used together only when fw_uniform is true.
    m.fw_uniform = Check_Uniform_Factor(m.C11, m.C11_common) && Check_Uniform_Factor(m.C22, m.C22_common) &&
                   Check_Uniform_Factor(m.C33, m.C33_common) && Check_Uniform_Factor(m.C12, m.C12_common) &&
                   Check_Uniform_Factor(m.C23, m.C23_common) && Check_Uniform_Factor(m.C13, m.C13_common);
    m.all_centrosymmetric = true;
    for (int k = 0; k < m.n_unique_layers; ++k) m.all_centrosymmetric = m.all_centrosymmetric && m.layer_symmetry[std::size_t(k)] == 1;
    {
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (!m.pair_exists[std::size_t(i)][std::size_t(j)]) continue;
                sum += m.stacking_vector[std::size_t(i)][std::size_t(j)][2];
                ++count;
            }
        }
        m.mean_Rz = count > 0 ? sum / count : 0.0;
        double dev = 0.0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (m.pair_exists[std::size_t(i)][std::size_t(j)]) dev += std::abs(m.stacking_vector[std::size_t(i)][std::size_t(j)][2] - m.mean_Rz);
            }
        }
        // The limit is absolute and applies to the sum over all allowed pairs, so it gets tighter
        // per pair as their number grows.
        m.Rz_uniform = dev <= 1.0e-4;
    }
    m.single_type_sequence = false;
    if (m.explicit_) {
        // The clamp keeps the loops within the stored sequence. A single layer has no neighbour to
        // conflict with; it skips the check and leaves single_type_sequence false.
        const int N = std::min(nint(m.l_cnt), max_sequence);
        if (N != 1) {
            bool same = N >= 2;
            for (int s = 2; s <= N; ++s) same = same && m.layer_sequence[std::size_t(s - 1)] == m.layer_sequence[0];
            m.single_type_sequence = same;
            rt::write(6, "(a)", " => Checking for conflicts in layer stackings . . .");
            // The first impossible pair ends the run.
            for (int s = 1; s <= N - 1; ++s) {
                const int i = m.layer_sequence[std::size_t(s - 1)], j = m.layer_sequence[std::size_t(s)];
                // Layer numbers outside 1..n would index beyond pair_exists, so such a pair is
                // passed over.
                if (i < 1 || j < 1 || i > n || j > n) continue;
                if (!m.pair_exists[std::size_t(i - 1)][std::size_t(j - 1)]) {
                    rt::write(6, "(a,i2,a,i2)", " ERROR: Layer ", j, " cannot stack after layer ", i);
                    ok = false;
                    Wait_Enter_And_Stop(1);
                }
            }
        }
    }
    if (m.finite_width) {
        m.width_profile[100] = 1.0;
        for (int t = 1; t <= 100; ++t) {
            const double x = t * 0.10571428571428572;
            // A Lorentzian out to x = 7, then the straight line that continues it with the same
            // value, 0.02, and the same slope. The line reaches zero at x = 148/14 = 10.571, which
            // is entry 100 from the centre, so the profile ends without a jump.
            // Spread_Finite_Width reads this table with its centre at index 100.
            const double value = x <= 7.0 ? 1.0 / (1.0 + x * x) : 0.0004 * (148.0 - 14.0 * x);
            m.width_profile[std::size_t(100 + t)] = value;
            m.width_profile[std::size_t(100 - t)] = value;
        }
        m.width_profile_step = 0.10571428571428572;
        const double sa = m.width_a * std::sin(m.pi - m.cell_gamma);
        m.width_profile_scale = std::sqrt(1.0 / (sa * sa) + 1.0 / (m.width_b * m.width_b));
    }
    // THRESH reads the angle limit and the number of trials, so both must be set before it is
    // called.
    m.sample_max_angle = m.pi / 4.0;
    m.trials_per_element = 25;
    m.max_symmetry_deviation = 0.0;
    const double saved_lambda = m.lambda1;
    THRESH(ok);
    // The sampling box may halve the wavelength: it is restored on either outcome, as a
    // refinement goes on after a failed evaluation.
    m.lambda1 = saved_lambda;
    if (!ok) return;
    if (m.symmetry_code == 11) rt::write(6, "(a)", " => Axial integration only selected.");
    const int c = m.symmetry_code;
    // True for codes 2, 4, 7, 8, 9 and 10. Reading the code before Set_Integration_Wedge does no
    // harm, since that call can only turn 3 into 1 and both give false.
    m.l_mirror_symmetric = !(c == 1 || c == 3 || c == 5 || c == 6 || c == 11);
    Set_Integration_Wedge();
}

}  // namespace stackfold
