/*
 * Shares the observed counts of a pattern among the reflections of a phase, in proportion to their
 * calculated profiles, and derives intensities, moduli, deviations and R factors from the shares.
 * Final_Phase_Intensities first walks the reflections serially and copies one running profile
 * state into a job per used reflection. The point sums of the jobs then run in parallel, and
 * reflection_result adds them up serially in list order. The pattern's Y, YC, BK, VAR and KR must
 * already be filled. Weight_Fractions turns scales and cell volumes into per cent, and
 * Bragg_Block_Lines formats such results for the listings.
 */
#include "report/final_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "math/parallel_tasks.h"
#include "math/profiles/axial_divergence.h"
#include "math/vector_utilities.h"
#include "report/report_lines.h"
#include "state/run_log.h"
#include "report/setup_run_header.h"

namespace korvane {

namespace {

constexpr float deg_per_rad = 57.2958f;

// Slots are numbered from 1. A number beyond the phase's list reads as zero, so the term it feeds
// drops out instead of reading past the end.
float slot(const Bragg_Phase& ph, int s) {
    return s >= 1 && static_cast<std::size_t>(s) <= ph.Slots.size() ? ph.Slots[static_cast<std::size_t>(s - 1)] : 0.0f;
}

// Width of point i (1-based): the step to the next abscissa, the previous step at the end.
float point_width(const Point_Grid& g, int i, int npts) {
    // With i counted from 1, TXV[i] is already the next point: i = 1 gives TXV[1] - TXV[0].
    if (i < npts) return g.TXV[static_cast<std::size_t>(i)] - g.TXV[static_cast<std::size_t>(i - 1)];
    if (npts >= 2) return g.TXV[static_cast<std::size_t>(npts - 1)] - g.TXV[static_cast<std::size_t>(npts - 2)];
    return g.Step;
}

// Can return No_Point, which the caller has to test before it clamps the result to the grid.
int point_of(const Point_Grid& g, int npts, float x) {
    if (g.Constant_Step) return odx::Point_Of_Abscissa(x, g.Thmin, g.Step, npts);
    return odx::Point_Of_Abscissa(g.TXV, npts, x);
}

// A used reflection's profile state and point range, in list order.
struct Job {
    // Index into the full reflection list. Skipped reflections get no job, so the position in the
    // job list cannot stand for it.
    std::size_t k = 0;
    // A copy, not a reference: the threads change the state point by point, and the serial loop
    // goes on changing its own.
    Profile_State st;
    // H and HR are the widths, hl and hr the reach of the window to the left and right of the
    // peak. tA and tB divide the asymmetry terms and stay 1 unless Uni is 0.
    float H = 0.0f, HR = 0.0f, hl = 0.0f, hr = 0.0f, tA = 1.0f, tB = 1.0f;
    bool asym = false;
};

// Sc, So and Sv of a job over its points in their order.
struct Sums {
    // Sc is the calculated profile area, So the same area with each point scaled by observed over
    // calculated net count, Sv the variance of So from the point variances.
    float Sc = 0.0f, So = 0.0f, Sv = 0.0f;
};

// The sums of job j over its points; t is the smallest calculated net count that counts.
Sums point_sums(const Final_Pattern& fp, const Bragg_Phase& phase, float t, Job& j) {
    const Bragg_Pattern& pat = fp.Pattern;
    const int npts = static_cast<int>(pat.Y.size());
    const int npr = phase.Npr;
    const float asy1 = slot(phase, 14), asy2 = slot(phase, 35), asy3 = slot(phase, 36), asy4 = slot(phase, 37);
    // Written to at every point below. No lock is needed because a job belongs to exactly one
    // task.
    Profile_State& js = j.st;
    const float pos = js.Peak_Pos, H = j.H, HR = j.HR;
    int i1 = point_of(pat.Grid, npts, pos - j.hl);
    int i2 = point_of(pat.Grid, npts, pos + j.hr);
    if (i1 == odx::No_Point || i2 == odx::No_Point) return {};  // a peak that is not a number covers no point
    if (i1 < 2) i1 = 1;
    i1 = std::min(i1, npts);
    i2 = std::min(i2, npts);  // a window edge past npts would read past the pattern points
    Sums r;
    // Point i's profile value y added to the sums.
    auto add = [&](int i, float delta, float y) {
        const std::size_t ix = static_cast<std::size_t>(i - 1);
        const float w = point_width(pat.Grid, i, npts);
        // The correction is measured in units of the left width H, also right of a split peak. The
        // floor of 1.0e-4 keeps a strong asymmetry from turning a point's contribution negative.
        if (j.asym) {
            float Fa = 0.0f, Fb = 0.0f;
            Asymmetry_Functions(delta / H, Fa, Fb);
            float A = 1.0f - (asy1 * Fa + asy2 * Fb) / j.tA - (asy3 * Fa + asy4 * Fb) / j.tB;
            if (A <= 0.0f) A = 1.0e-4f;
            y *= A;
        }
        const float c = y * w;
        r.Sc += c;
        const float b = pat.BK[ix];
        // The net count holds the overlapping peaks too, which is what makes the sharing
        // proportional. With c = 0.5, net observed 120 and net calculated 100, So gains 0.6; a
        // variance of 200 adds 0.005 * 0.005 * 200 = 0.005 to Sv.
        const float yn = pat.YC[ix] - b;
        float ratio = 1.0f, weight = 0.0f;
        // Below t the division would blow up, so the point counts as perfectly fitted (ratio 1)
        // and brings no variance.
        if (std::fabs(yn) >= t) {
            ratio = (pat.Y[ix] - b) / yn;
            weight = c / yn;
        }
        r.So += c * ratio;
        r.Sv += weight * weight * fp.VAR[ix];
    };
    // Squared so that it compares directly with u, the squared distance in widths: Wdt = 8 and H =
    // 0.1 keep points up to 0.8 from the peak.
    const float cut = pat.Wdt * pat.Wdt;
    if (npr == Npr_TCH || npr == Npr_Axial_PV) {
        // The axial-divergence shapes: the values of the points within reach in one pass
        // over the peak's own set-up (the same bits as point by point), then the sums in
        // point order.
        thread_local odx::Axial_Cache_Type set_up;
        // Kept between calls to save allocations, so each job must clear them before it collects
        // its points.
        thread_local std::vector<int> used;
        thread_local std::vector<float> xs, ys;
        used.clear();
        xs.clear();
        for (int i = i1; i <= i2; ++i) {
            const std::size_t ix = static_cast<std::size_t>(i - 1);
            if (pat.KR[ix] == 0 || pat.KR[ix] == pat.MaxREFLX) continue;
            const float x = pat.Grid.TXV[ix];
            const float delta = x - pos;
            const float u = delta * delta / (H * H);
            if (u > cut) continue;
            used.push_back(i);
            xs.push_back(x);
        }
        // Leaves before the costly set-up when no point of the window survives the tests.
        if (used.empty()) return r;
        ys.resize(xs.size());
        // The order matters: the set-up for this peak position comes first, then the width, then
        // the values that read both.
        odx::Axial_Divergence_Set_Up(set_up, js.SL_Eff, js.DL_Eff, pos, js.Asym_On, js.Axial_Alt);
        odx::Axial_Set_Width(set_up, H);
        odx::Axial_Divergence_Profile_Values(set_up, js.Shape_Value, H, xs, ys);
        for (std::size_t q = 0; q < used.size(); ++q) add(used[q], xs[q] - pos, ys[q]);
        return r;
    }
    for (int i = i1; i <= i2; ++i) {
        const std::size_t ix = static_cast<std::size_t>(i - 1);
        if (pat.KR[ix] == 0 || pat.KR[ix] == pat.MaxREFLX) continue;
        const float x = pat.Grid.TXV[ix];
        const float delta = x - pos;
        js.X_Point = x;
        js.Delta = delta;
        // Only points strictly right of the peak use the right-hand width; the peak point itself
        // uses H.
        const float Hs = (npr == Npr_Split_PV && delta > 0.0f) ? HR : H;
        const float u = delta * delta / (Hs * Hs);
        if (u > cut) continue;
        add(i, delta, Profile_Function_Value(js, npr, u, pos));
    }
    return r;
}

// The observed and calculated values of job j's reflection rf (of magnetic part M), added
// to the phase's sums; f1 and f2 mix intensity and modulus for the profile-matching list.
Final_Reflection reflection_result(const Final_Pattern& fp, float S, float f1, float f2, const Job& j,
                                   const Bragg_Reflection& rf, float M, const Sums& sums, Final_Phase_Result& result) {
    const float L = rf.Intensity_Factor;
    Final_Reflection out;
    out.Used = true;
    out.Position = j.st.Peak_Pos;
    out.Eta = j.st.Shape_Value;
    out.Eta_Right = j.st.Shape_Value_Right;
    if (!fp.Simulated) {
        float Sc = sums.Sc, So = sums.So;
        const float Sv = sums.Sv;
        // Keeps r above zero, since the profile-matching values below divide by it.
        Sc = std::max(Sc, 1.0e-8f);
        out.Profile_Sigma = std::sqrt(std::fabs(Sv));
        // r is calculated over observed modulus: Sc = 1 and So = 1.21 give r = 0.909, so Fobs is
        // 1.1 times Fcalc. A sum that is zero or negative has no usable root and falls back to r =
        // 1 with a vanishing Iobs.
        if (So > 1.0e-8f) {
            out.r = std::sqrt(Sc / So);
            out.Profile_Sigma = 0.5f * std::sqrt(std::fabs(Sv)) / (So * out.r);
        } else {
            So = 1.0e-8f;
            out.r = 1.0f;
        }
        const float I = std::fabs(S * L * rf.FF * rf.CORR);
        out.Iobs = So * I;
        out.Icalc = Sc * I;
        out.Imag = M * S * Sc * L * rf.CORR;
        // Dividing by L and S takes out the intensity factor and the scale, but CORR stays inside
        // both moduli.
        out.Fobs = std::sqrt(std::fabs(out.Iobs / L / S));
        out.Fcalc = std::sqrt(std::fabs(out.Icalc / L / S));
        out.D = out.Iobs - out.Icalc;
        // Two parts in quadrature: the misfit D weighted by So, and the counting variance Sv
        // weighted by Icalc.
        out.Sigma_Iobs = std::sqrt(So * So * out.D * out.D + std::fabs(Sv) * out.Icalc * out.Icalc);
        out.Sigma_Fobs = std::sqrt(std::fabs(out.Fcalc * out.Fcalc + std::fabs(Sv) / L / S)) - out.Fcalc;
        result.Sum_Iobs += out.Iobs;
        result.Sum_D += std::fabs(out.D);
        result.Sum_Fobs += out.Fobs;
        result.Sum_DF += std::fabs(out.Fobs - out.Fcalc);
        // A vanishing deviation would give an unbounded quotient, so such a reflection is left out
        // of Chi2 but stays in the R sums.
        if (out.Sigma_Iobs > 1.0e-6f) {
            const float q = out.D / out.Sigma_Iobs;
            result.Chi2 += q * q;
        }
        out.PM_Value = std::max(I / out.r, 1.0e-6f) * f1 + std::sqrt(std::fabs(rf.FF / out.r)) * f2;
        out.PM_Sigma = f1 * out.Sigma_Iobs + f2 * out.Sigma_Fobs;
    } else {
        // A simulation has no observed counts: the calculated values stand for both.
        const float I = S * L * rf.FF * rf.CORR;
        out.r = 1.0f;
        out.Iobs = out.Icalc = I;
        out.D = 0.0f;
        out.Fobs = out.Fcalc = rf.FF;
        out.Sigma_Fobs = 0.5f * std::sqrt(std::fabs(rf.FF));
        out.Profile_Sigma = 0.5f * std::sqrt(std::fabs(I));
        out.Imag = M * S * L * rf.CORR;
        // Assigned, not added: sums of 1 over differences of 0 give R factors of exactly 0 and
        // keep the zero-intensity message below from firing.
        result.Sum_Iobs = 1.0f;
        result.Sum_Fobs = 1.0f;
        result.Sum_D = 0.0f;
        result.Sum_DF = 0.0f;
    }
    return out;
}

}  // namespace

// Returns false as soon as a Pearson VII shape is rejected, with that shape in bad_m. No
// intensities have been computed by then, so result and per_reflection hold only their reset
// values. On success per_reflection runs parallel to refl, and entries of unused reflections keep
// their defaults.
bool Final_Phase_Intensities(const Final_Pattern& fp, const Bragg_Phase& phase, int p,
                             std::span<const Bragg_Reflection> refl, std::span<const float> magnetic,
                             Final_Phase_Result& result, float& bad_m, std::vector<Final_Reflection>* per_reflection) {
    const Bragg_Pattern& pat = fp.Pattern;
    result = {};
    if (per_reflection) per_reflection->assign(refl.size(), {});
    // One millionth of the largest observed count: 50000 gives a threshold of 0.05.
    const float t = 1.0e-6f * pat.Yobs_Max;
    const float S = slot(phase, 1);
    const int npr = phase.Npr;
    // Jbt = 2 gives f1 = 1 and f2 = 0, a pure intensity; Jbt = -2 gives 0 and 1, a pure modulus.
    const float f1 = 0.25f * static_cast<float>(phase.Jbt) + 0.5f;
    const float f2 = 0.5f - 0.25f * static_cast<float>(phase.Jbt);
    Profile_State st;
    st.Want_Derivs = false;
    st.Numerical = Run_Numerical_Profile();
    st.Current_Phase = p;
    // Start value for the profile numbers that no branch in the loop gives a shape of their own.
    st.Shape_Value = slot(phase, 17);

    // Each used reflection's profile state and range in list order (the state carries
    // from one reflection to the next as it always did), then their point sums on the
    // threads, then the results and the phase's sums in list order.
    std::vector<Job> jobs;
    jobs.reserve(refl.size());
    for (std::size_t k = 0; k < refl.size(); ++k) {
        const Bragg_Reflection& rf = refl[k];
        if (rf.Phase != p) continue;
        const float P = rf.Position, H = rf.H;
        float HR = H;
        float hl = pat.Wdt * H, hr = pat.Wdt * H;
        bool asym = P <= pat.AsyLim;
        if (npr == Npr_Split_PV) {
            st.Shape_Value_Right = slot(phase, 50) * P + slot(phase, 49);
            HR = rf.HALFL;
            hr = pat.Wdt * HR;
        } else if (npr == Npr_Axial_PV || (npr == Npr_TCH && pat.Uni == 0)) {
            st.SL_Eff = rf.SL_I + slot(phase, 41);
            st.DL_Eff = rf.DL_I + slot(phase, 42);
        }

        // Corrected position.
        float s = 0.0f;
        // P is in degrees here. Cos_2Theta picks the cosine of the full or the half angle: P = 60
        // gives 0.5 or 0.866.
        if (pat.Uni == 0) {
            const float tt = P / deg_per_rad;
            const float g = pat.Cos_2Theta ? std::cos(tt) : std::cos(0.5f * tt);
            s = (pat.SySin + slot(phase, 97)) * std::sin(tt) + slot(phase, 95) + (pat.SyCos + slot(phase, 96)) * g;
        } else if (pat.Uni == 1) {
            asym = false;
            st.Tof_P3 = H;
            st.Tof_P6 = rf.d;
            // Cancels the Zero that is added to the position below, so this profile stays at P.
            if (npr == Npr_TOF_BtB_Alt)
                s = -pat.Zero;
            else
                s = pat.Tof_Quadratic * rf.d * rf.d + pat.Tof_Zero;
            if (npr == Npr_TCH) {
                st.Tof_P1 = 0.0f;
                st.Tof_P2 = 0.0f;
                st.Tof_P4 = rf.GAM;
            } else {
                st.Tof_P1 = rf.Alpha;
                st.Tof_P2 = rf.Beta;
                st.Tof_P4 = rf.GAM;
                st.Tof_P5 = pat.Tof_Extra + slot(phase, 37);
                // The tails lengthen the window: Wdt = 5, H = 10 and Beta = 0.05 reach 5 * (10 +
                // 27.7), about 189, to the right. The left side uses Alpha in the same way.
                hr = pat.Wdt * (H + 1.3862944f / rf.Beta);
                hl = npr == Npr_TOF_Moderator ? hr : pat.Wdt * (H + 1.3862944f / rf.Alpha);
            }
        } else if (pat.Uni == 2) {
            asym = false;
            const float dinv = 1.0f / rf.d;
            st.Tof_P6 = dinv;
            s = pat.Tof_Quadratic * dinv * dinv;
        }
        const float pos = P + pat.Zero + s;
        // Skips rather than stops, so the list need not be sorted by position.
        if (pos > fp.Thmax) continue;
        bool excluded = false;
        // Each region grows by a share of the peak's reach: for 30 to 32 with a widening of 0.5
        // and hl = 0.8, a peak at 29.7 is dropped as well.
        for (const Excluded_Region& e : pat.Excluded)
            if (e.Low - pat.Excluded_Widening * hl <= pos && pos <= e.High + pat.Excluded_Widening * hr) {
                excluded = true;
                break;
            }
        if (excluded) continue;

        // Shape constants of the reflection.
        if (npr == Npr_Pseudo_Voigt || npr == Npr_Split_PV || npr == Npr_Axial_PV) {
            st.Shape_Value = slot(phase, 15) * P + slot(phase, 17);
        } else if (npr == Npr_Pearson_VII) {
            // The shape has to be in the state before Pearson_VII_Value tests it.
            st.Shape_Value = slot(phase, 15) * 100.0f / P + slot(phase, 17) + slot(phase, 16) * 10000.0f / (P * P);
            if (!Pearson_VII_Value(st)) {
                bad_m = st.Shape_Value;
                return false;
            }
        } else if (npr == Npr_TCH || npr == Npr_TOF_BtB || npr == Npr_TOF_BtB_Alt) {
            st.Shape_Value = rf.GAM;
        } else if (npr == Npr_Satellite_PV && pat.Uni == 0) {
            const float tt = std::tan(0.5f * P / deg_per_rad);
            st.Weight_Low = slot(phase, 15);
            st.Weight_High = slot(phase, 42) * tt + slot(phase, 16);
            st.Satellite_Shift = slot(phase, 41) * 57.29578f * tt;
            st.Shape_Value = slot(phase, 17);
        }
        float tA = 1.0f, tB = 1.0f;
        if (pat.Uni == 0) {
            tA = std::tan(0.5f * P / deg_per_rad);
            tB = std::tan(P / deg_per_rad);
        }
        st.Asym_On = asym;
        st.Fwhm = H;
        st.Fwhm_Right = HR;
        st.Peak_Pos = pos;
        jobs.push_back({k, st, H, HR, hl, hr, tA, tB, asym});
    }

    // Stays empty for a simulation, which needs no point sums; the result loop then passes zero
    // sums instead of indexing it.
    std::vector<Sums> sums(fp.Simulated ? 0 : jobs.size());
    if (!fp.Simulated) {
        const int count = static_cast<int>(jobs.size());
        // The task count is rounded up: 20 reflections make 3 tasks of 8, 8 and 4. Tasks write
        // separate entries of sums, so they need no lock.
        constexpr int per_task = 8;
        const int tasks = (count + per_task - 1) / per_task;
        auto sum_task = [&](int task) {
            const int end = std::min(count, (task + 1) * per_task);  // the last task is short; a full one would read past the reflections
            for (int q = task * per_task; q < end; ++q)
                sums[static_cast<std::size_t>(q)] = point_sums(fp, phase, t, jobs[static_cast<std::size_t>(q)]);
        };
        odx::Run_Tasks(tasks, pat.Threads, sum_task);
    }

    // Serial on purpose of the totals: float sums depend on the order, and list order makes them
    // independent of the number of threads.
    for (std::size_t q = 0; q < jobs.size(); ++q) {
        const Job& j = jobs[q];
        const std::size_t k = j.k;
        const Bragg_Reflection& rf = refl[k];
        // The magnetic list may be shorter than the reflection list or empty; the missing parts
        // count as zero.
        const float M = k < magnetic.size() ? magnetic[k] : 0.0f;
        const Final_Reflection out = reflection_result(fp, S, f1, f2, j, rf, M, fp.Simulated ? Sums{} : sums[q], result);
        if (per_reflection) (*per_reflection)[k] = out;
    }
    // Also reached when every reflection of the phase was skipped above.
    if (std::fabs(result.Sum_Iobs) < 1.0e-6f) {
        Write_Message_Value("Sum(Iobs)=0 for one of the phases: have you really reflections?", 0, 0.0f, 0);
        result.Sum_Iobs = 1.0f;
        result.No_Intensity = true;
    }
    // Sum_D = 50 over Sum_Iobs = 1000 gives 5 per cent. The divisor never falls below 1.
    result.R_Bragg = 100.0f * result.Sum_D / std::max(result.Sum_Iobs, 1.0f);
    result.R_F = 100.0f * result.Sum_DF / std::max(result.Sum_Fobs, 1.0f);
    return true;
}

// Changes its input: a Brind near zero is replaced by 1 in the caller's records. Entries of
// fraction and sigma beyond the shortest list are left untouched.
void Weight_Fractions(std::span<Weight_Fraction_Input> phases, std::span<float> fraction, std::span<float> sigma) {
    const std::size_t n = std::min({phases.size(), fraction.size(), sigma.size()});  // a short list would be read or written past its end
    std::vector<float> w(n, 0.0f), v(n, 0.0f);
    for (std::size_t j = 0; j < n; ++j) {
        Weight_Fraction_Input& ph = phases[j];
        if (!ph.In_Active_Pattern) continue;
        const int jbt = std::abs(ph.Jbt);
        // Leaves before the Brind default, so these phases keep their value and get a fraction of
        // 0.
        if (jbt == 1 || jbt == 5) continue;
        if (ph.Brind < 1.0e-4f) ph.Brind = 1.0f;
        // Phases turned away here already have their Brind default but keep weight 0, so they do
        // not dilute the others.
        if (ph.Phase_In_Pattern != 1 || (ph.Jbt != 0 && jbt != 3 && jbt != 4 && jbt != 6 && jbt != 10)) continue;
        w[j] = ph.Scale * ph.Volume * ph.ATZ / ph.Brind;
        // A zero scale or volume has no relative variance (and must not spoil the
        // deviations of the other phases through the sum below).
        if (ph.Scale != 0.0f) v[j] += ph.Scale_Variance / (ph.Scale * ph.Scale);
        if (ph.Volume != 0.0f) v[j] += ph.Volume_Variance / (ph.Volume * ph.Volume);
    }
    float T = 0.0f, Q = 0.0f;
    for (std::size_t j = 0; j < n; ++j) {
        T += w[j];
        // v is a relative variance, so multiplying by the squared weight makes Q the absolute
        // variance of the total T.
        Q += v[j] * w[j] * w[j];
    }
    // With no weight at all the fractions come out as 0 instead of 0/0.
    if (T < 1.0e-11f) T = 1.0f;
    for (std::size_t j = 0; j < n; ++j) {
        fraction[j] = 100.0f * w[j] / T;
        // Weights 30 and 10 give 75 and 25 per cent. With relative variances 0.0004 and 0.0009, Q
        // is 0.45 and the first deviation is 75 * sqrt(0.0004 + 0.45 / 1600), about 1.96.
        sigma[j] = fraction[j] * std::sqrt(std::fabs(v[j] + Q / (T * T)));
    }
}

// Fills two outputs from one pass: Lines for the listing, and Archive, which stays empty unless
// rpa is set.
Bragg_Block Bragg_Block_Lines(int n, std::span<const Bragg_Block_Phase> phases, bool rpa) {
    Bragg_Block b;
    const std::string dashes = "     -----------------------------------------------------";
    Append_Lines(b.Lines, Format_Lines("(/,A)", dashes));
    Append_Lines(b.Lines, Format_Lines("(A,I3)", "     BRAGG R-Factors and weight fractions for Pattern #", n));
    Append_Lines(b.Lines, Format_Lines("(A)", dashes));
    for (const Bragg_Block_Phase& ph : phases) {
        // Such a phase appears neither in the listing nor in the archive.
        if (std::abs(ph.Irf) == 4) continue;
        const int jbt = std::abs(ph.Jbt);
        // The same two kinds that Weight_Fractions passes over, so no volume or fraction is
        // printed for them.
        if (jbt == 1 || jbt == 5)
            Append_Lines(b.Lines, Format_Lines("(/,' => Phase:',I3,5X,A,/,' => Magnetic R-factor: ',G10.3)", ph.Number,
                                               ph.Title, ph.R_Bragg));
        else
            Append_Lines(b.Lines,
                         Format_Lines("(/,' => Phase:',I3,5X,A,/,' => Bragg R-factor: ',G10.3,'   Vol:',F9.3,'(',F6.3,"
                                      "')  Fract(%): ',F7.2,'(',F5.2,')',/,' => Rf-factor=',G10.3,'         ATZ:',F16.3,"
                                      "'   Brindley: ',F7.4)",
                                      ph.Number, ph.Title, ph.R_Bragg, ph.Volume, ph.Volume_Sigma, ph.Fraction,
                                      ph.Fraction_Sigma, ph.R_F, ph.ATZ, ph.Brind));
        // Written for the magnetic phases too, with the full set of columns, so the archive lines
        // share one layout.
        if (rpa)
            Append_Lines(b.Archive, Format_Lines("('BRAG',I1,2F9.3,4F12.3)", ph.Number, ph.R_Bragg, ph.R_F, ph.Volume,
                                                 ph.Fraction, ph.ATZ, ph.Brind));
    }
    return b;
}

}  // namespace korvane
