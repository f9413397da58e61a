/*
 * Drives the least-squares cycles: a cycle clears the normal matrix RJAC and the vector VX, fills
 * them from the patterns, forms the global Chi2, adds the restraints and solves in place, after
 * which VX holds shifts that calc.cycle_results applies. Because these two global arrays change
 * meaning along the way, the steps can't be reordered. Powder points go through powder_points in
 * stretches or one by one, integrated data through a call of their own. Error exits set IERR_CYCLE
 * and return at once, while a normal end, a user stop or convergence passes through exit_steps.
 */
#include "cycles/refinement_cycles.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "cycles/linear_restraints.h"
#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "cycles/normal_matrix_builder.h"
#include "cycles/soft_restraints.h"
#include "profiles/contributing_reflections.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {
namespace {

bool pattern_used(int p) { return PAT_USED(p); }
bool pattern_int(int p) { return Pattern_Records[p - 1].Int != 0; }

// Takes 1-based indices into column-major storage. With n1 = 100, rjac(2, 3) is element 1 + 100 *
// 2 = 201. The stride is n1, which need not equal the number of refined parameters.
float& rjac(int i, int j) { return RJAC[(i - 1) + static_cast<std::size_t>(RJAC.n1) * (j - 1)]; }

// Slot 0 holds the control file and slot p the pattern p. All slots are cleared first, so an
// unused pattern keeps an empty title. Built once per run and repeated by write_titles at the head
// of a cycle.
void set_titles(int npatt) {
    for (std::string& t : Cycle_Titles) t.clear();
    Cycle_Titles[0] = "Control file *.pcr: " + odx::ftext::trimmed(Control_File_Code);
    for (int p = 1; p <= npatt; ++p) {
        if (!pattern_used(p)) continue;
        std::string code = odx::ftext::trimmed(Cycle_Patterns[p - 1].Data_File_Code);
        if (code.empty()) code = " ";
        Cycle_Titles[p] = "Pattern: " + rt::format("(I3)", p) + "  " + code;
    }
}

void write_titles(int npatt) {
    Write_Message(Cycle_Titles[0]);
    for (int p = 1; p <= npatt; ++p)
        if (pattern_used(p)) Write_Message(Cycle_Titles[p]);
}

// Matrix print of Mat = 3: each row of the leading block followed by its VX.
void print_matrix(const char* text, int cycle, int n) {
    rt::write(7, "(/,A,I5,/)", text, cycle);
    rt::write(6, "(/,A,I5,/)", text, cycle);
    Message_Line = "(   g10.3,g14.3)";
    // The three blanks after the parenthesis receive the repeat count as an I3 field: n = 12 gives
    // "( 12g10.3,g14.3)", that is twelve matrix elements and then the vector element.
    Message_Line.replace(1, 3, rt::format("(I3)", n));
    const std::string fmt = Message_Line;
    std::vector<float> row(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) row[j - 1] = rjac(i, j);
        rt::write(7, fmt, row, VX[i - 1]);
    }
}

// Whether every weighted residual sum of the last Chi2 was a finite number. (A pattern
// without degrees of freedom gives a Chi2 that is not one, by its count alone.)
bool chi2_sums_finite = true;

// Global Chi2 of the patterns (step shared by the cycle and the convergence pass).
float global_chi2(const Cycle_Calculations& calc, int cycle, int iconv, int nrefpar, bool recompute) {
    const int npatt = Run_Flags.NPATT;
    float chi2 = 0.0f;
    chi2_sums_finite = true;
    Sum_WRes = 0.0f;
    for (int p = 1; p <= npatt; ++p) {
        if (!pattern_used(p)) continue;
        // With Cry equal to 0 the pattern's own Int decides. Otherwise Single_Pattern_Format also
        // makes a pattern count as integrated, and those that still don't are left out of the sum
        // by the next line.
        const bool intensities = Run_Flags.Cry == 0 ? pattern_int(p) : (pattern_int(p) || Single_Pattern_Format);
        if (Run_Flags.Cry != 0 && !intensities) continue;
        if (!intensities) {
            Cycle_Pattern_Record& cp = Cycle_Patterns[p - 1];
            // Without the call, SumWRes keeps the value already stored in the pattern's record.
            if (calc.residual_sum) cp.SumWRes = calc.residual_sum(p, cycle, iconv);
            const float s = Pattern_Records[p - 1].W_PAT * cp.SumWRes;
            if (!std::isfinite(s)) chi2_sums_finite = false;
            Sum_WRes += s;
            // The parameters are shared out by integer division: 10 parameters over 3 patterns
            // take 3 from each count, so 1000 points leave 997 degrees of freedom.
            const int freedom = cp.NPTS_Bragg - nrefpar / npatt;
            chi2 += s / static_cast<float>(freedom);
        } else if (calc.integrated_chi2) {
            // This contribution goes straight into Chi2: no pattern weight is applied here and
            // Sum_WRes doesn't receive it.
            const float s = calc.integrated_chi2(p, cycle, recompute);
            if (!std::isfinite(s)) chi2_sums_finite = false;
            chi2 += s;
        }
    }
    return chi2;
}

// Points handed over at a time to the stretch call: enough to share among the engine's
// threads, few enough that their derivative rows stay small.
constexpr int Stretch_Points = 4096;

// A cycle whose Chi2, shifts or agreement factors are not finite numbers ends the
// refinement: the values it would write back are meaningless. what names the first.
bool finite_cycle(int cycle, const std::string& what) {
    // An empty name is the good case, since the checks return text only for a bad value. On false
    // the caller still has to set IERR_CYCLE and return.
    if (what.empty()) return true;
    rt::write(7, "(/,A,A,A,I4)", " ==> ", what, " is not a finite number at cycle no.:", cycle);
    Write_Message_Value(" ==> " + what + " is not a finite number at cycle no.:", cycle, 0.0f, 1);
    Stop_Warning(" Refinement with values that are not numbers!! ", 0);
    return false;
}

// Gives the first bad shift by its parameter name, or an empty string, also when n is 0. It runs
// after the damping and before cycle_results, so a bad solution ends the run while the parameters
// still have their values from before this cycle's shifts.
std::string non_finite_shift(int n) {
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(VX[i - 1])) return "The shift of " + odx::ftext::trimmed(NAMPAR[i - 1]);  // a NaN or infinite shift would be fed to the parameters
    return {};
}

// Without the call the agreement factors count as finite.
std::string non_finite_agreement(const Cycle_Calculations& calc) {
    return calc.non_finite_agreement ? calc.non_finite_agreement() : std::string();
}

// Makes three passes over the used powder patterns: the order of the reflections, then the
// counters and background, then the points. The first two are finished for all patterns before a
// point is calculated.
void powder_points(const Cycle_Calculations& calc, int cycle, bool& negative_summary) {
    const int npatt = Run_Flags.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        if (!pattern_used(p) || pattern_int(p)) continue;
        // With Ias equal to 1 the order is renewed at each cycle; otherwise the order from cycle 1
        // serves the whole run.
        if ((Run_Flags.Ias == 1 || cycle == 1) && calc.order_reflections)
            calc.order_reflections(p, Cycle_Patterns[p - 1].NPTS);
    }
    for (int p = 1; p <= npatt; ++p) {
        if (!pattern_used(p) || pattern_int(p)) continue;
        Points_Used(p) = 0;
        Points_With_Peaks(p) = 0;
        if (Cycle_Patterns[p - 1].Bkg_Recalc && calc.background) calc.background(p);
    }
    Write_Message("Calculation of Yi for all points + Normal Matrix & Vector...");
    // The points' normal-matrix terms go through a builder that adds them in blocks, on
    // the engine's threads, in the order of the points.
    const int npar = NREFPAR < 0 ? 0 : (NREFPAR > MaxPARAM ? MaxPARAM : NREFPAR);
    // Both starting readings are needed at the end, where the time of the points is found by
    // subtraction.
    const double start = Timing_Clock(), matrix_before = Cycle_Times.normal_matrix;
    double reflection_time = 0.0;
    Normal_Matrix_Builder builder(npar, RJAC.data.data(), RJAC.n1, VX.data.data());
    // Declared after the builder, so it is destroyed before it. Both live until the function
    // returns, past the Flush below.
    const Normal_Builder_Scope scope(builder);
    for (int p = 1; p <= npatt; ++p) {
        if (!pattern_used(p) || pattern_int(p)) continue;
        Cycle_Pattern_Record& cp = Cycle_Patterns[p - 1];
        Write_Message_Value("Calculation for pattern:", p, 0.0f, 1);
        bool neg_g = false, neg_l = false;
        const int uni = Pattern_Records[p - 1].Uni;
        if (uni >= 0 && uni <= 2 && (calc.point || calc.points)) {
            // Reflections are prepared before the first point they reach. With the
            // stretch calls, the reflections of a stretch are prepared together, then
            // its points are calculated.
            std::vector<Point_Call> stretch;
            int pending = 0;  // first reflection of the stretch still to prepare
            int lowest = 0;   // first reflection that a point of the stretch needs
            const int window = calc.derivative_window ? calc.derivative_window(p) : 0;
            // Prepares reflections k0 to k1, preferring the range call to single ones. An empty
            // range does nothing. The time spent is summed apart so that it can be taken out of
            // the time of the points.
            auto prepare = [&](int k0, int k1) {
                if (k0 > k1) return;
                const double t0 = Timing_Clock();
                if (calc.reflections)
                    calc.reflections(k0, k1, p, neg_g, neg_l);
                else if (calc.reflection)
                    for (int k = k0; k <= k1; ++k) calc.reflection(k, p, neg_g, neg_l);
                reflection_time += Timing_Clock() - t0;
            };
            // Reflections below next are already prepared or queued. As next only rises, none is
            // prepared twice in a cycle: if one point reaches up to 3 and a later one up to 5, the
            // first causes 1..3 and the second 4..5.
            int next = 1;
            // Reflections come before points here because the stretch call expects those reaching
            // its points to be ready. The queue is pending to next - 1, so flush has to run before
            // next is advanced for a point that isn't in the stretch yet.
            auto flush = [&] {
                if (pending != 0) prepare(pending, next - 1);
                pending = 0;
                if (!stretch.empty()) calc.points(p, stretch);
                stretch.clear();
                lowest = 0;
            };
            const KR_Decoder decode(MaxREFLX);
            for (int i = 1; i <= cp.NPTS; ++i) {
                const int code = KR(i - 1, p - 1);
                // This code drops the point altogether: it is neither counted nor calculated.
                if (code == MaxREFLX) continue;
                const int first = decode.First(code);
                const int last = decode.Last(code);
                cp.Cur_NRef1 = first;
                cp.Cur_NRef2 = last;
                ++Points_Used(p);
                const bool bragg = first != 0 && last != 0;
                if (bragg) ++Points_With_Peaks(p);
                // A point that no reflection reaches still has to be calculated when the
                // background is recalculated. Otherwise it is passed over here, though Points_Used
                // has already counted it.
                if (!bragg && !cp.Bkg_Recalc) continue;
                // Keeps a stretch within the derivative rows held at a time. With window 50 and
                // lowest 10, a point whose last is 59 spans 50 reflections and still fits; a last
                // of 60 would span 51, so the stretch is handed over first and this point opens a
                // new one.
                if (bragg && window > 0 && lowest != 0 && last - lowest + 1 > window) flush();
                if (bragg) lowest = lowest == 0 ? first : std::min(lowest, first);
                if (bragg && next <= last) {
                    if (calc.points) {
                        // Only the start of the queue is recorded; later points of the stretch
                        // extend it by raising next.
                        if (pending == 0) pending = next;
                    } else {
                        prepare(next, last);
                    }
                    next = last + 1;
                }
                if (calc.points) {
                    stretch.push_back({i, first, last, TXV(i - 1, p - 1)});
                    if (static_cast<int>(stretch.size()) == Stretch_Points) flush();
                } else {
                    // The call takes i by reference, so a change it makes to i moves this loop.
                    calc.point(i, p, TXV(i - 1, p - 1));
                }
            }
            // Hands over the last stretch, which is usually shorter than Stretch_Points.
            if (calc.points) flush();
        }
        // Negative widths are reported but don't stop the cycle.
        if (neg_g) {
            Write_Message_Value(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
            Write_Message(" The program continue ... but check FWHM parameters next run!");
        }
        if (neg_l) {
            Write_Message_Value(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
            Write_Message(" The program continue ... but check FWHM parameters next run!");
        }
        negative_summary = neg_g || neg_l;
    }
    // Terms still held in the builder must reach RJAC and VX before the restraints and the
    // solution read them, and before the clock is read for the time of the points.
    builder.Flush();
    // What is left of the elapsed time without reflections and matrix work: 10 s in all, 3 s for
    // reflections and 2 s added to normal_matrix give 5 s.
    const double point_time = Timing_Clock() - start - reflection_time - (Cycle_Times.normal_matrix - matrix_before);
    Cycle_Times.reflections += reflection_time;
    Cycle_Times.points += point_time;
    // A negative value means not stored yet, so later cycles leave the first time alone.
    if (Cycle_Times.first_calculation < 0.0) Cycle_Times.first_calculation = reflection_time + point_time;
}

// Reached after the loop ends normally or by a break; the error returns in Refinement_Cycles
// bypass it.
void exit_steps(bool negative_summary) {
    const int ls2 = Pattern_Records[0].Ls2;
    const int job = Pattern_Records[0].Job;
    if (std::abs(ls2) == 4 && std::abs(job) >= 2 && Run_Flags.Cry != 4) {
        // Overwrites Y of pattern 1 with YC + BK before the graph is updated; its earlier content
        // is gone from here on.
        for (int i = 0; i < Cycle_Patterns[0].NPTS; ++i) Y(i, 0) = YC(i, 0) + BK(i, 0);
        int one = 1;
        Update_Pattern_Graph(one);
    }
    if (negative_summary) {
        Write_Message("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
        Write_Message("Check the FWHM in the list of reflections given in the OUT file ...");
        Write_Message("Restart, eventually, with new values of half-width parameters ...");
    }
    Write_Message("Normal end, final calculations and writing...");
}

}  // namespace

// The parameter count is copied once into n and NREFPAR and holds for the whole run. With n = 0
// the patterns are still calculated and the parameter loops do nothing. IERR_CYCLE is set to 1 on
// failure but not cleared here, so the caller has to give it a starting value.
void Refinement_Cycles(int& IERR_CYCLE, int& nrefpar, const Cycle_Calculations& calc) {
    Cycle_Times = Cycle_Timing{};
    Cycle_Reached = 0;
    YC_Holds_Background = false;
    const int npatt = Run_Flags.NPATT;
    NREFPAR = nrefpar;
    const int n = nrefpar;
    set_titles(npatt);
    for (int p = 1; p <= npatt; ++p) {
        if (!pattern_used(p)) continue;
        const Pattern_Record& pr = Pattern_Records[p - 1];
        // Joins sign and number into one code: a sign of -1 with Nba 4 gives -4, which is
        // recalculated, while +4 is recalculated only if background points are refined. Bkg_Recalc
        // later also decides whether points without reflections are calculated.
        const int signed_nba = pr.Background_Sign * pr.Nba;
        Cycle_Pattern_Record& cp = Cycle_Patterns[p - 1];
        cp.Bkg_File = signed_nba == 1;
        cp.Bkg_Recalc = signed_nba == 0 || signed_nba == -1 || signed_nba == -3 || signed_nba == -4 ||
                        signed_nba == -5 || cp.Bkg_Points_Refined;
    }
    // Lives across the cycles, because the damping compares new shifts with earlier ones. The test
    // on n keeps a negative count from turning into a huge size.
    std::vector<float> PREV_SHIFT(static_cast<std::size_t>(n > 0 ? n : 0), 0.0f);
    // The large start value of Chi2_Last keeps the first cycle from passing the test on the change
    // of Chi2, and from counting as a divergence when Dum is 2.
    float Chi2_Reference = 1.0e38f, Chi2_Last = 1.0e38f;
    bool negative_summary = false;
    int ICONV = 0;
    const int ncy = Run_Flags.NCY;
    const std::size_t ld = static_cast<std::size_t>(RJAC.n1);

    for (int c = 1; c <= ncy; ++c) {
        ICYCLE = c;
        Cycle_Reached = c;
        SF_Table_Ready.fill(0);
        Write_Message("   ");
        Write_Message_Value(" ===================>>> CYCLE:", c, 0.0f, 1);
        Write_Message("   ");
        write_titles(npatt);
        // The calculations add into these arrays, so the n by n block and the vector have to start
        // from zero at each cycle.
        for (int j = 0; j < n; ++j) {
            VX[j] = 0.0f;
            for (int i = 0; i < n; ++i) RJAC[i + ld * j] = 0.0f;
        }
        if (Run_Flags.Cry == 0) powder_points(calc, c, negative_summary);
        if (Int_Data_Present != 0) {
            for (int p = 1; p <= npatt; ++p) {
                if (!pattern_used(p)) continue;
                if (Run_Flags.Cry != 4 && Single_Pattern_Format)
                    Write_Message(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
                // Called for each used pattern, whether or not its Int is set.
                if (calc.integrated_intensities) calc.integrated_intensities(p);
            }
        }
        const int job1 = Pattern_Records[0].Job;
        // For these values of Job, such as 2 or -2, the run ends after one calculation, with no
        // Chi2, solution or shifts, and goes on to exit_steps.
        if (std::abs(job1) > 1 && job1 != 4) break;
        if (n > 0) Write_Message(" Solving L.S. equations...");

        const float Chi2_Total = global_chi2(calc, c, ICONV, n, true);
        GLOBAL_CHI_2 = Chi2_Total;
        // The reference stays at the Chi2 of cycle 1: if that was 4, a later value above 20000
        // ends the run. CHI2_INITIAL is filled only while it is practically zero, so a value set
        // before this call survives.
        if (c == 1) {
            Chi2_Reference = GLOBAL_CHI_2;
            if (CHI2_INITIAL < 1.0e-4f) CHI2_INITIAL = GLOBAL_CHI_2;
        } else if (GLOBAL_CHI_2 > 5000.0f * Chi2_Reference) {
            rt::write(7, "(A,I3,/,A,/,A)", " ==> Strong DIVERGENCE!!, at cycle no.:", c,
                      "  -> Please, fix some parameters in order to determine the origin of divergence",
                      "  -> Check wrong box constraints, 0-initial values, etc");
            rt::write(7, "(A,G14.3)", " => Chi2_Previous: ", Chi2_Reference);
            rt::write(7, "(A,G14.3)", " => Chi2__Current: ", GLOBAL_CHI_2);
            Message_Line = "==> Strong DIVERGENCE!!, at cycle no.:";
            Write_Message_Value(Message_Line, c, 0.0f, 1);
            Write_Message("==> Please, fix some parameters in order to determine the origin of divergence");
            Write_Message("==> Check wrong box constraints, 0-initial values, etc");
            Stop_Warning("Unrecoverable divergence!! ", 0);
            Write_Message("WARNING: Abnormal end, final calculations and writing...");
            IERR_CYCLE = 1;
            return;
        }
        // (An infinite Chi2 after a finite one is a divergence above.)
        if (!finite_cycle(c, chi2_sums_finite ? "" : "Chi2")) {
            // Reached by a NaN at any cycle, since a NaN compares false in the divergence test,
            // and by an infinite value at cycle 1, where that test isn't made.
            IERR_CYCLE = 1;
            return;
        }

        // Both restraint steps come after the Chi2 was formed, so Chi2_Total holds the pattern
        // terms alone. They must come before the solution, which overwrites the matrix.
        if (Restraints_Present) {
            if (calc.soft_restraints)
                calc.soft_restraints(Chi2_Total);
            else
                Apply_Soft_Restraints(Chi2_Total);
        }
        const int mat = Run_Flags.Mat;
        if (mat == 3) print_matrix(" => LSQ matrix and vector before applying restraints and inversion at cycle:", c, n);
        if (Run_Flags.NLI > 0) Apply_Linear_Restraints(Chi2_Total);
        if (mat == 2) {
            rt::write(7, "(/,A,I5,/)", " => Diagonal of LSQ matrix before inversion at cycle:", c);
            // Pairs of index and value, eight to a line.
            for (int i = 1; i <= n; i += 8) {
                std::string line;
                for (int j = i; j < i + 8 && j <= n; ++j) line += rt::format("(I3,':',G9.2)", j, rjac(j, j));
                rt::write(7, "(A)", line);
            }
        } else if (mat == 3) {
            print_matrix(" => LSQ matrix and vector before inversion at cycle:", c, n);
        }

        // Solution.
        Symmetrise_Normal_Matrix(RJAC.data.data(), RJAC.n1, n);
        // Zero means no vanishing diagonal; otherwise bad is the 1-based parameter number. Testing
        // before the solution lets the message name the parameter.
        if (const int bad = First_Vanishing_Diagonal(RJAC.data.data(), RJAC.n1, n); bad != 0) {
            const std::string name = odx::ftext::trimmed(NAMPAR[bad - 1]);
            rt::write(7, "(A,I5,A,A)", " ==> Singular matrix!!, problem with parameter no.:", bad, " ->", name);
            Message_Line = " ==> Singular matrix!!, problem with " + name + " no.:";
            Write_Message_Value(Message_Line, bad, 0.0f, 1);
            Stop_Warning(" Singular Matrix!! ", 0);
            IERR_CYCLE = 1;
            return;
        }
        const double solve_start = Timing_Clock();
        // Works in place: afterwards VX holds the shifts, and RJAC, once scaled below by Chi2, has
        // on its diagonal the variances that the convergence test reads. On failure the run ends
        // before any shift of this cycle is applied.
        const bool solved = Solve_Normal_Equations(RJAC.data.data(), RJAC.n1, VX.data.data(), n, Condition);
        Cycle_Times.solution += Timing_Clock() - solve_start;
        ++Cycle_Times.cycles;
        if (!solved) {
            IERR_CYCLE = 1;
            return;
        }
        Scale_Covariance(RJAC.data.data(), RJAC.n1, n, Chi2_Total);
        Damp_Oscillating_Shifts(VX.data.data(), PREV_SHIFT.data(), n);
        if (!finite_cycle(c, non_finite_shift(n))) {
            IERR_CYCLE = 1;
            return;
        }

        Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
        // The parameters move here, so the steps below see the shifted values.
        if (calc.cycle_results) calc.cycle_results(c, ICONV);
        if (!finite_cycle(c, non_finite_agreement(calc))) {
            IERR_CYCLE = 1;
            return;
        }

        const int ls2 = Pattern_Records[0].Ls2;
        if (ls2 == 4 || ls2 == -4) Update_Pattern_Graph(ICYCLE);
        if (ls2 == 5 && calc.viewer_files) calc.viewer_files();
        if (ls2 == -4) {
            if (calc.stop_request)
                calc.stop_request(ICYCLE);
            else
                Check_Stop_Request(ICYCLE);
        }
        // A stop request works by raising ICYCLE above ncy. The loop counts with c, so changing
        // ICYCLE doesn't disturb it. The shifts of this cycle are already applied, and the end
        // counts as normal.
        if (ncy < ICYCLE) {
            Write_Message_Value(" Termination forced by user at cycle", c, 0.0f, 1);
            Write_Message(" The program proceeds with final calculations");
            break;
        }

        bool converged = false;
        if (Conv_On_Shifts == 0) {
            // Compares the Chi2 of successive cycles: 2.3415 followed by 2.3409 differs by 0.0006
            // and has converged.
            if (std::fabs(Chi2_Last - Chi2_Total) <= 0.001f)
                converged = true;
            else
                Chi2_Last = Chi2_Total;
        } else {
            if (Run_Flags.Dum == 2) {
                // With Dum equal to 2 the Chi2 must fall at each cycle; an unchanged value stops
                // the run too.
                if (Chi2_Last - Chi2_Total <= 0.0f) {
                    Write_Message_Value(" STOP at cycle", c, 0.0f, 1);
                    Write_Message(" because of divergence");
                    Stop_Warning(" STOP because of divergence", 1);
                    IERR_CYCLE = 1;  // reached only when a test's stop handler returns
                    return;
                }
                Chi2_Last = Chi2_Total;
            }
            // Taken as converged until a shift proves too large, so a run with nothing to refine
            // ends after one cycle.
            converged = true;
            if (n > 0) {
                float biggest = 0.0f, ratio_of_biggest = 0.0f;
                int which = 0;
                for (int i = 1; i <= n; ++i) {
                    // A variance of 0.0004 gives sigma 0.02; with Eps 0.1 the allowed shift is
                    // 0.002, and a shift of 0.003 has ratio 1.5 and asks for another cycle. The
                    // floor of 1.0e-7 keeps a zero variance from causing a division by zero.
                    float sigma = std::sqrt(std::fabs(rjac(i, i))) * Run_Flags.Eps;
                    if (sigma < 1.0e-7f) sigma = 1.0e-7f;
                    const float r = VX[i - 1] / sigma;
                    if (std::fabs(r) > biggest) {
                        biggest = std::fabs(r);
                        ratio_of_biggest = r;
                        which = i;
                    }
                }
                if (biggest > 1.0f) {
                    converged = false;
                    Message_Line = rt::format("(A,A,A,F8.2,A)", " Conv. not yet reached -> [Max] Shift(",
                                              odx::ftext::trimmed(NAMPAR[which - 1]), ")/(eps*Sigma)=", ratio_of_biggest,
                                              " abs> 1");
                    Write_Message(Message_Line);
                }
            }
        }
        if (converged) {
            ICONV = 123;
            // The shifts were applied above. They are cleared because cycle_results runs a second
            // time below, now with state word 123, and must not move the parameters again.
            for (int j = 0; j < n; ++j) VX[j] = 0.0f;
            ICYCLE = ncy;
            // Passing false makes integrated patterns use their stored values. When Cry isn't 0
            // this is skipped, and the finiteness test below then rests on the sums from earlier
            // in the cycle.
            if (Run_Flags.Cry == 0) GLOBAL_CHI_2 = global_chi2(calc, c, ICONV, n, false);
            if (calc.cycle_results) calc.cycle_results(c, 123);
            if (!finite_cycle(c, chi2_sums_finite ? non_finite_agreement(calc) : "Chi2")) {
                IERR_CYCLE = 1;
                return;
            }
            break;
        }
    }
    exit_steps(negative_summary);
}

}  // namespace korvane
