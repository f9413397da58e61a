// The point-group symmetry of the diffraction intensities: rotation axes along c* and
// mirrors containing c* tested on intensities at random related points; the check of a
// given group and the search for one.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {

// Decides which symmetry the intensities obey by comparing PNTINT values at random points with
// those at their rotated or mirrored partners. TST_ROT and TST_MIR each test one element, GET_SYM
// combines their answers into a group code, and CHK_SYM tests a given code, falling back on
// GET_SYM when the cell contradicts it. The index bounds, l_bound, sample_max_angle and
// trials_per_element must be set in Engine_Model beforehand. The tests share one seed and raise
// max_symmetry_deviation as they go, so their callers reset or restore that field.
const char* symmetry_names[11] = {"-1", "2/M(1)", "2/M(2)", "MMM", "-3", "-3M", "4/M", "4/MMM", "6/M", "6/MMM", "AXIAL"};

// The tolerance is a fraction of 180 degrees: 2.5e-4 accepts angles within 0.045 degrees of 90.
bool is_rectangular(double tol) { return std::abs(Engine_Model.cell_gamma - Engine_Model.pi / 2.0) < tol * Engine_Model.pi; }
bool is_hexagonal(double tol) {
    const double g = 2.0 * Engine_Model.pi / 3.0;
    return std::abs(Engine_Model.cell_gamma - g) < tol * g;
}
// The limit is relative to the sum of the edges: for two edges near 5 it allows a difference of
// about 5e-6.
bool a_equals_b() {
    const Engine_Model_Type& m = Engine_Model;
    return std::abs(m.cell_a - m.cell_b) <= 5.0e-7 * (m.cell_a + m.cell_b);
}

// The next random number; a negative seed restarts the generator first.
double draw(int& seed) {
    if (seed < 0) {
        Ran3_Restart();
        seed = 1;
    }
    return Ran3();
}
// With away_from_zero, values of l within 0.01 of the zero plane are drawn again, so l_bound must
// be large enough for a draw to exceed 0.01, or the loop does not end.
double draw_l(bool away_from_zero, int& seed) {
    double l = Engine_Model.l_bound * draw(seed);
    while (away_from_zero && std::abs(l) <= 0.01) l = Engine_Model.l_bound * draw(seed);
    return l;
}
// For draws from 0 up to but not including 1 this gives 0 to bound inclusive: bound 3 and a draw
// of 0.8 give int(3.2) = 3.
int draw_index(int bound, int& seed) { return int((bound + 1) * draw(seed)); }

bool accepted(int h, int k, double l) {
    const Engine_Model_Type& m = Engine_Model;
    const double q2 = h * h * m.a0 + k * k * m.b0 + h * k * m.d0 + l * l * m.c0;
    // A point beyond the reach of the wavelength makes the arcsine NaN, and the comparison then
    // rejects it: lambda1 = 1.5 with q2 = 4 asks for asin(1.5).
    return 2.0 * std::asin(m.lambda1 / 2.0 * std::sqrt(q2)) <= m.sample_max_angle;
}

// The comparison rule of one point; false when the intensities disagree.
bool agree(const std::vector<double>& I) {
    Engine_Model_Type& m = Engine_Model;
    double mean = 0.0;
    for (double v : I) mean += v;
    mean /= double(I.size());
    double D = 0.0;
    for (double v : I) D += std::abs(mean - v);
    D /= double(I.size());
    double limit;
    // Weak points are judged against the absolute threshold and leave the recorded deviation
    // alone, since a relative error means little there. Otherwise 100 and 104 give a mean of 102;
    // a tolerance of 0.03 allows 3.06, so they agree, and 2/102 is recorded.
    if (m.threshold_intensity > mean) {
        limit = m.threshold_intensity;
    } else {
        limit = m.symmetry_tolerance * mean;
        if (mean != 0.0) m.max_symmetry_deviation = std::max(m.max_symmetry_deviation, D / mean);
    }
    bool all = true;
    for (double v : I) all = all && std::abs(mean - v) < limit;
    return all;
}

bool intensities(const std::vector<std::array<int, 2>>& hk, double l, std::vector<double>& I, const char* who) {
    I.clear();
    for (const auto& p : hk) {
        bool ok = true;
        I.push_back(PNTINT(p[0], p[1], l, ok));
        if (!ok) {
            rt::write(6, "(a)", std::string(who));
            rt::write(6, "(a,i3,a,i3,a,f7.2)", "    at h,k,l = ", p[0], ",", p[1], ",", l);
            return false;
        }
    }
    return true;
}

// Phrases T as one part in 1/T: 0.002 prints 500 and 0.25 prints 4.0. Values up to 1e-6, zero
// included, take the fixed text and so avoid the division.
void tolerance_line(double T, const char* in_text, const char* million_text) {
    if (T > 1.0e-6 && T <= 0.1) {
        rt::write(6, "(1x,a,i6)", in_text, nint(1.0 / T));
    } else if (T > 0.1) {
        rt::write(6, "(1x,a,f4.1)", in_text, 1.0 / T);
    } else {
        rt::write(6, "(1x,a)", million_text);
    }
}

std::string trimmed_text() {
    std::string t = Engine_Model.symmetry_text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

}  // namespace

// Tests an n-fold axis along c*. An unsupported n or a trial count below one returns false with ok
// still true; ok turns false only when an intensity cannot be calculated, so callers must look at
// ok before trusting the result.
bool TST_ROT(int n, int& seed, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    ok = true;
    if ((n != 2 && n != 3 && n != 4) || m.trials_per_element < 1) return false;
    bool result = true;
    std::vector<double> I;
    for (int t = 0; t < m.trials_per_element;) {
        int h, k;
        do {
            h = draw_index(m.h_bound, seed);
            k = draw_index(m.k_bound, seed);
        } while (h == 0 && k == 0);
        // In the l = 0 plane Friedel's law already makes (h, k) and (-h, -k) equal, which would
        // let a two-fold axis pass untested; the three-fold test does not depend on that pair.
        const double l = draw_l(n != 3, seed);
        if (!accepted(h, k, l)) continue;
        // Only points within the angle limit count as trials, so rejected draws do not weaken the
        // test.
        ++t;
        std::vector<std::array<int, 2>> hk;
        if (n == 2) hk = {{h, k}, {-h, -k}};
        // The three-fold images in hexagonal indices: (1, 2) goes to (-3, 1) and (2, -3).
        if (n == 3) hk = {{h, k}, {-h - k, h}, {k, -h - k}};
        if (n == 4) hk = {{h, k}, {-h, -k}, {-k, h}, {k, -h}};
        if (!intensities(hk, l, I, " => ERROR in intensity calculation in TST_ROT")) {
            ok = false;
            return false;
        }
        // agree stands first so that it still runs after a failure and the deviation covers all
        // the trials.
        result = agree(I) && result;
    }
    return result;
}

// Tests one mirror containing c*: kind 1 reverses k, kind 2 reverses h and kind 3 exchanges them.
// A cell that is neither rectangular nor hexagonal returns false without an error, because these
// index relations do not hold there.
bool TST_MIR(int kind, int& seed, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    ok = true;
    const bool rect = is_rectangular(2.5e-4), hex = is_hexagonal(5.0e-4);
    if (kind < 1 || kind > 3 || (!rect && !hex) || m.trials_per_element < 1) return false;
    bool result = true;
    std::vector<double> I;
    for (int t = 0; t < m.trials_per_element;) {
        int h = 0, k = 0;
        if (kind == 1) {
            h = draw_index(m.h_bound, seed);
            // A point with k = 0 is its own image and would agree trivially, so it is drawn again;
            // this needs k_bound of at least 1.
            do k = draw_index(m.k_bound, seed); while (k == 0);
        } else if (kind == 2) {
            k = draw_index(m.k_bound, seed);
            do h = draw_index(m.h_bound, seed); while (h == 0);
        } else {
            k = draw_index(m.k_bound, seed);
            do h = draw_index(m.h_bound, seed); while (h == k);
        }
        const double l = draw_l(true, seed);
        if (!accepted(h, k, l)) continue;
        ++t;
        std::vector<std::array<int, 2>> hk;
        // In the hexagonal cell reversing k also changes h: (1, 2) goes to (3, -2), and h^2 + hk +
        // k^2 stays 7.
        if (kind == 1) hk = {{h, k}, rect ? std::array<int, 2>{h, -k} : std::array<int, 2>{h + k, -k}};
        if (kind == 2) hk = {{h, k}, rect ? std::array<int, 2>{-h, k} : std::array<int, 2>{-h, h + k}};
        if (kind == 3) hk = {{h, k}, {k, h}};
        if (!intensities(hk, l, I, " ERROR in intensity calculation in TST_MIR")) {
            ok = false;
            return false;
        }
        result = agree(I) && result;
    }
    return result;
}

// Returns a code from 1 to 10, or 0 with ok false when a test could not be calculated. Each failed
// test has its deviation discarded, so the final figure describes only the elements that were
// accepted.
int GET_SYM(bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    int seed = -1;
    m.max_symmetry_deviation = 0.0;
    ok = true;
    const bool R2 = TST_ROT(2, seed, ok);
    if (!ok) {
        rt::write(6, "(1x,a)", "ERROR in GET_SYM: error returned by TST_ROT");
        rt::write(6, "(1x,a,i2,a)", "      while testing for ", 2, "-fold axis.");
        return 0;
    }
    if (!R2) m.max_symmetry_deviation = 0.0;
    // An oblique cell leaves only the two-fold axis to decide between codes 1 and 2. These limits
    // are much tighter than those inside TST_MIR.
    const bool rect = is_rectangular(5.0e-7), hex = is_hexagonal(1.0e-6);
    int code;
    if (!rect && !hex) {
        code = R2 ? 2 : 1;
    } else {
        double S = m.max_symmetry_deviation;
        // The test has already run as the argument when this body starts. If a passed test left
        // 0.002 and a failing mirror raised it to 0.3, the 0.002 is put back.
        auto keep = [&](bool r) {
            if (r) S = m.max_symmetry_deviation;
            else m.max_symmetry_deviation = S;
            return r;
        };
        bool R3 = false, R4 = false;
        if (a_equals_b()) {
            if (hex) {
                R3 = keep(TST_ROT(3, seed, ok));
                if (!ok) {
                    rt::write(6, "(1x,a)", "ERROR in GET_SYM: error returned by TST_ROT");
                    rt::write(6, "(1x,a,i2,a)", "      while testing for ", 3, "-fold axis.");
                    return 0;
                }
            }
            // A four-fold axis contains the two-fold one, so it is tried only when that was found.
            if (R2 && rect && !R3) {
                R4 = keep(TST_ROT(4, seed, ok));
                if (!ok) {
                    rt::write(6, "(1x,a)", "ERROR in GET_SYM: error returned by TST_ROT");
                    rt::write(6, "(1x,a,i2,a)", "      while testing for ", 4, "-fold axis.");
                    return 0;
                }
            }
        }
        const bool R6 = R2 && R3;
        const char* planes[2] = {"   while testing for mirror about the a - c plane", "   while testing for mirror about the b - c plane"};
        bool M[3];
        for (int kind = 1; kind <= 3; ++kind) {
            M[kind - 1] = keep(TST_MIR(kind, seed, ok));
            if (kind == 1) m.mirror_ac = M[0];
            if (kind == 2) m.mirror_bc = M[1];
            if (!ok) {
                rt::write(6, "(1x,a)", "ERROR in GET_SYM: error returned by TST_MIR");
                if (kind < 3) rt::write(6, "(1x,a)", planes[kind - 1]);
                return 0;
            }
        }
        const bool mirror = M[0] || M[2];
        // The order matters. Exactly one of the first two mirrors settles the code before the
        // higher axes are considered; after that, six-fold comes before three-fold and four-fold
        // before two-fold, because the higher axis implies the lower.
        if (M[0] != M[1]) code = R2 ? 2 : 3;
        else if (R6 && mirror) code = 10;
        else if (R6) code = 9;
        else if (R4 && mirror) code = 8;
        else if (R4) code = 7;
        else if (R3 && mirror) code = 6;
        else if (R3) code = 5;
        else if (R2 && mirror && rect) code = 4;
        else if (R2) code = 2;
        else code = 1;
    }
    // Codes count from 1 and the table from 0, so code 4 picks "MMM". The padding to 12 characters
    // is removed again by trimmed_text.
    m.symmetry_text = symmetry_names[code - 1];
    m.symmetry_text.resize(12, ' ');
    return code;
}

// Compares the given group with the cell first and replaces it through GET_SYM if they conflict.
// Otherwise the intensity tests leave symmetry_code as it is and supply the mirror flags and the
// largest deviation for the report.
void CHK_SYM(bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    ok = true;
    const int code = m.symmetry_code;
    auto reevaluate = [&]() {
        rt::write(6, "(1x,a)", "Re-evaluating diffraction symmetry");
        m.max_symmetry_deviation = 0.0;
        // A failed search stores 0 here, replacing the code that was given.
        m.symmetry_code = GET_SYM(ok);
        if (!ok) {
            rt::write(6, "(1x,a)", "ERROR in CHK_SYM");
            return;
        }
        rt::write(6, "(1x,a)", "Diffraction point symmetry is found to be '" + Engine_Model.symmetry_text + "'");
        tolerance_line(m.symmetry_tolerance, "  with a tolerance of one part in ",
                       "  with a tolerance better than one part in a million.");
    };
    if ((code >= 5 || code <= 0) && !a_equals_b()) {
        rt::write(6, "(1x,a,f7.3,a,f7.3,a)", "The cell a and b dimensions, ", m.cell_a, " Angstroms by ", m.cell_b, " Angstroms,");
        rt::write(6, "(1x,a)", "   are inconsistent with point group symmetry '" + m.symmetry_text + "'");
        reevaluate();
        return;
    }
    // Axial symmetry needs a = b as well, but is neither tested nor reported.
    if (code == 11) return;
    // MMM and the four-fold groups need a right angle, the three-fold and six-fold groups 120
    // degrees.
    const bool need_rect = code == 4 || code == 7 || code == 8;
    const bool need_hex = code == 5 || code == 6 || code == 9 || code == 10;
    if ((need_rect && !is_rectangular(5.0e-7)) || (need_hex && !is_hexagonal(1.0e-6))) {
        rt::write(6, "(1x,a,f7.3,a)", "The cell angle of", m.cell_gamma * m.rad2deg, " degrees,");
        rt::write(6, "(1x,a)", " is inconsistent with point group symmetry '" + m.symmetry_text + "'");
        reevaluate();
        return;
    }
    int seed = -1;
    // The maximum starts from the value the model holds on entry, not from zero; only code 1
    // clears it.
    double running = m.max_symmetry_deviation;
    bool tok = true;
    auto run = [&](bool r) {
        running = std::max(running, m.max_symmetry_deviation);
        return r;
    };
    auto rot = [&](int n) { return run(TST_ROT(n, seed, tok)); };
    auto mir = [&](int k) { return run(TST_MIR(k, seed, tok)); };
    switch (code) {
        case 1: m.max_symmetry_deviation = running = 0.0; break;
        case 2: rot(2); break;
        // The test runs in the initialiser of the if, so tok reflects it and the next test is
        // skipped after a calculation error.
        case 3: if (m.mirror_ac = mir(1); tok) m.mirror_bc = mir(2); break;
        case 4: if (rot(2); tok) { if (m.mirror_ac = mir(1); tok) m.mirror_bc = mir(2); } break;
        case 5:
        case 6: if (rot(3); tok) { if (m.mirror_ac = mir(1); tok) mir(3); } break;
        case 7: rot(4); break;
        // Either mirror set is enough, so the diagonal one is tried only when kind 1 fails.
        case 8: if (rot(4); tok) { if (m.mirror_ac = mir(1); tok && !m.mirror_ac) mir(3); } break;
        case 9: if (rot(2); tok) rot(3); break;
        case 10: if (rot(2); tok) { if (rot(3); tok) { if (m.mirror_ac = mir(1); tok && !m.mirror_ac) mir(3); } } break;
        default: break;
    }
    if (!tok) {
        rt::write(6, "(1x,a)", "ERROR in CHK_SYM");
        ok = false;
        return;
    }
    m.max_symmetry_deviation = running;
    rt::write(6, "(1x,a)", "=> The diffraction data fits the point group symmetry '" + trimmed_text() + "'");
    // Reports the deviation actually reached, whereas a re-evaluated group is reported with the
    // tolerance that was asked for.
    tolerance_line(m.max_symmetry_deviation, "   with a tolerance of one part in ",
                   "   with a tolerance better than one part in a million.");
}

}  // namespace stackfold
