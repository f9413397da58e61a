/*
 * Refines the free parameters of a model by repeated Marquardt cycles and lists the progress and
 * the final results. Two entry points share the helpers: one takes separate arrays and carries the
 * free values in a dense vector, the other hands whole records to its cycle routine. The header
 * must come first, because it counts the free parameters into cond.nfree and fills LSQ_Free_Names,
 * which later steps rely on. After an ordinary cycle the proposed values in Marquardt_New_Values
 * may be limited, are listed, and then become state.value for the next cycle. Once converged, one
 * more cycle runs with lambda 0; the result listing is written whether or not the fit converged.
 */
#include <algorithm>
#include <cmath>

#include "least_squares/lsq_writers.h"
#include "least_squares/marquardt.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Progress texts are cut to this many characters first and trimmed afterwards, both for the list
// and for the screen.
constexpr std::size_t line_buffer_length = 180;

// Progress lines: into the caller's list (grown when too short) or onto the screen.
struct Progress {
    // Not owned; null sends the progress to the screen instead.
    std::vector<std::string>* lines;
    // Index of the entry the next text goes to; it equals the number of texts stored so far.
    std::size_t next = 0;

    // Old entries are blanked but the list keeps its size: a list of 10 entries that receives 3
    // texts ends with 7 empty strings, not with 3 entries.
    explicit Progress(std::vector<std::string>* l) : lines(l) {
        if (lines)
            for (auto& e : *lines) e.clear();
    }
    // Dereferences the list without a test, so callers must check that lines is not null first, as
    // put and failure_converged do.
    void store(const std::string& text) {
        const std::string t = ftext::trimmed(text.substr(0, line_buffer_length));
        if (next < lines->size())  // a full buffer would be written past its end
            (*lines)[next] = t;
        else
            lines->push_back(t);
        ++next;
    }
    void put(const std::string& text) {
        if (lines)
            store(text);
        else
            rt::write(rt::screen_unit, "(A)", ftext::trimmed(text.substr(0, line_buffer_length)));
    }
};

const char* const dashes = " -------------------------------------------------";

// Besides writing the header this prepares the fit: it sets cond.nfree, overwriting what the
// caller put there, and fills LSQ_Free_Names. Both entry points call it before they read
// cond.nfree.
void write_header(int lun, int ncyc, int n, std::span<const float> x, LSQ_Conditions_Type& cond,
                  const LSQ_State_Type& state) {
    rt::write(lun, "(/,A)", dashes);
    rt::write(lun, "(A,I3,A)", " => Marquardt Least Squares Fitting for ", ncyc, " cycles");
    rt::write(lun, "(A,/)", dashes);
    rt::write(lun, "(A,I6)", " => Number of observations   : ", n);
    // Counts the free parameters and packs their names without gaps: codes {3, 0, 7} put names 0
    // and 2 into places 0 and 1 and give nfree = 2. The value of a code does not matter here, just
    // whether it is zero.
    int j = 0;
    // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
    for (int k = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k)
        if (state.refine_code[k] != 0) LSQ_Free_Names[j++] = state.name[k];
    cond.nfree = j;
    rt::write(lun, "(A,I6)", " => Number of free parameters: ", cond.nfree);
    // With no points there is no x[0] to read, so the range is printed as 0 to 0.
    const float first = n >= 1 ? x[0] : 0.0f, last = n >= 1 ? x[n - 1] : 0.0f;
    rt::write(lun, "(A,F12.4,A,F12.4,A)", " => Range of variable X      : (", first, ",", last, ")");
}

void converged_text(Progress& progress, int lun, const char* text) {
    progress.put(text);
    rt::write(lun, "(/,A,/)", text);
}

// Change of the chi-square in per cent of the new one.
float relative_change(float chi2, float chi2_old) {
    // The result is in per cent, so the limits are 100 times those in the messages: 1.0e-4 here
    // means 0.000001 of chi2, and 0.001 means 0.00001. A chi2 of NaN gives NaN, for which both
    // comparisons are false.
    return 100.0f * std::fabs(chi2 - chi2_old) / chi2;
}

// Reads the shared names and curvature matrix as the last cycle left them, so nfree must be the
// count that write_header set. Indices are printed from 1, so element (0, 0) appears as (1, 1).
void write_explanation_and_diagonal(int lun, int nfree) {
    rt::write(lun, "(A)", "    If Chi2 is reasonably low, you may have reached the minimum");
    rt::write(lun, "(A)", "    within the precision of the machine.                       ");
    rt::write(lun, "(A)", "    Otherwise, look at the output file to search for the reason ");
    rt::write(lun, "(A,/)", "    of anomalous behaviour and try to start from new parameters");
    rt::write(lun, "(/,A,/)", " =>  Diagonal elements of LSQ-matrix before inversion");
    for (int j = 0; j < nfree; ++j)
        rt::write(lun, "(A30,I3,A,I3,A,F16.6)", "    " + ftext::trimmed(LSQ_Free_Names[j]) + "  (", j + 1, ",", j + 1,
                  ")", LSQ_Curvature_Matrix(j, j));
}

// The IFAIL line, and the convergence test after a cycle that ran out of trials.
bool failure_converged(Progress& progress, int lun, int ifail, float chi2, float chi2_old) {
    const std::string line =
        rt::format("(A,I3,A)", " => IFAIL /= 0 : ", ifail, " " + ftext::trimmed(LSQ_Error_Message));
    // A list receives this line for every nonzero ifail, while the screen is spared the line for
    // ifail 1.
    if (progress.lines)
        progress.store(line);
    else if (ifail != 1)
        progress.put(line);
    // Only ifail 1 can still count as convergence, and with a limit ten times wider than the one
    // after a normal cycle. A chi2 of 2.00001 after 2.0 is a change of about 0.0005 per cent and
    // passes.
    if (ifail == 1 && relative_change(chi2, chi2_old) <= 0.001f) {
        converged_text(progress, lun, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
        return true;
    }
    return false;
}

// Gives the 0-based places of the free parameters, so codes {1, 0, 1} yield {0, 2}. It uses the
// same bound and test as write_header, which is why the result has exactly cond.nfree entries and
// can be indexed by j below nfree.
std::vector<int> free_parameters(const LSQ_State_Type& state) {
    std::vector<int> k;
    // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
    for (int i = 0; i < std::min(state.npar, LSQ_Max_Parameters); ++i)
        if (state.refine_code[i] != 0) k.push_back(i);
    return k;
}

void restored_note(int lun, const LSQ_Conditions_Type& cond) {
    rt::write(lun, "(/,A,/,A,I2,A)", " => Some parameters have been restored to their initial value ",
              "    because of local divergence (change > ", std::lround(cond.percent), "%)");
    rt::write(lun, "(A,/)", "    Look at the above list for parameters having a '*'");
}

// Shared by the normal cycle line and the line for a fit that did not converge; head and chi_text
// carry the difference in wording.
std::string progress_line(const char* head, int c, const char* chi_text, float chi2, float lambda,
                          int ntrials) {
    return rt::format("(A,I5,A,F14.6,A,F14.6,A,I3)", head, c, chi_text, chi2, "  Marquardt-Lambda: ", lambda,
                      "  Ntrials: ", ntrials);
}

}  // namespace

// Fits with the data in separate arrays. The free values travel in v and their standard deviations
// in sv, both indexed by free parameter, and are spread back over the full parameter list after
// each cycle. The results come back in state, yc, chi2 and cond.converged. With cond.ncyc below 1
// no cycle runs, so chi2 reaches the final listing as the caller set it.
void Marquardt_Fit_Arrays(const Marquardt_Model_Vector& model, std::span<const float> x,
                          std::span<const float> y, std::span<float> w, std::span<float> yc, int n,
                          LSQ_Conditions_Type& cond, LSQ_State_Type& state, int lun, float& chi2,
                          std::vector<std::string>* lines) {
    // an n above the points held would read past x, y, w or yc
    n = std::max(0, std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size()),
                              static_cast<int>(w.size()), static_cast<int>(yc.size())}));
    // Starting value only; the same variable is handed to each cycle, so whatever a cycle leaves
    // in it is the start of the next one.
    float lambda = 0.001f;
    cond.converged = false;
    write_header(lun, cond.ncyc, n, x, cond, state);
    Progress progress(lines);
    const std::vector<int> free = free_parameters(state);
    // Valid only after write_header, which has just counted the free parameters.
    const int nfree = cond.nfree;
    std::vector<float> v(nfree, 0.0f), sv(nfree, 0.0f);
    // Gathers the free values from the full list: with free = {0, 2}, v becomes {value[0],
    // value[2]}.
    auto pack = [&]() {
        for (int j = 0; j < nfree; ++j) v[j] = state.value[free[j]];
    };
    pack();
    if (cond.ncyc >= 1) {
        // So large that the first cycle cannot pass as converged: with a chi2 of 5 the relative
        // change is about 2e31 per cent.
        float chi2_old = 1.0e30f;
        for (int c = 1; c <= cond.ncyc; ++c) {
            // The previous cycle ended by copying Marquardt_New_Values into state.value, so v is
            // reloaded to start from the values in force rather than from what was proposed before
            // any limiting.
            pack();
            int ifail = 0, ntrials = 0;
            Marquardt_Cycle_Arrays(model, x, y, w, n, cond, v, sv, lambda, yc, chi2, ifail, ntrials);
            if (ifail != 0) {
                if (failure_converged(progress, lun, ifail, chi2, chi2_old)) {
                    cond.converged = true;
                } else {
                    progress.put(
                        " => Marquardt convergence not reached (F-lambda increased too much, see output "
                        "file).");
                    rt::write(lun, "(/,A)",
                              " => Marquardt convergence not reached (F-lambda increased too much).");
                    write_explanation_and_diagonal(lun, nfree);
                }
                // Leaves before state.value is updated, so the state still holds the values from
                // the last completed cycle.
                break;
            }
            // Tested before the new values are copied to the state. On convergence v keeps the
            // values of this cycle, and the closing cycle after the loop starts from them.
            if (relative_change(chi2, chi2_old) < 1.0e-4f) {
                converged_text(progress, lun,
                               " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
                cond.converged = true;
                break;
            }
            chi2_old = chi2;
            cond.converged = false;
            // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
            for (int k = 0, j = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k) {
                // Spreads the dense results over the full list; j advances at free parameters
                // only. With codes {1, 0, 1}, parameter 2 takes v[1], while parameter 1 keeps its
                // value with zero shift and zero sigma.
                if (state.refine_code[k] == 0) {
                    state.sigma[k] = 0.0f;
                    Marquardt_New_Values[k] = state.value[k];
                    Marquardt_Shifts[k] = 0.0f;
                } else {
                    Marquardt_New_Values[k] = v[j];
                    state.sigma[k] = sv[j];
                    // Needs the old state.value, so it must run before the copy at the end of the
                    // cycle.
                    Marquardt_Shifts[k] = v[j] - state.value[k];
                    ++j;
                }
            }
            // Runs before the listing and before the copy into state.value, so that a limited
            // value is what gets listed and carried forward.
            if (cond.constr) {
                bool limited = false;
                Limit_Parameter_Shifts(v, sv, limited, cond, state);
                if (limited) restored_note(lun, cond);
            }
            progress.put(progress_line(" => Cycle No.:", c, "  Chi2 =", chi2, lambda, ntrials));
            // The limit is on the number of cycles requested, not on c: a fit asked for 60 cycles
            // lists none of them in detail, even if it converges in 5.
            if (cond.ncyc <= 50) Write_Marquardt_Cycle(c, lun, chi2, state);
            // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
            for (int k = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k)
                state.value[k] = Marquardt_New_Values[k];
        }
    }
    if (cond.converged) {
        // In the Marquardt method lambda damps the curvature matrix, so with 0 this last pass
        // takes its step and its standard deviations from the undamped matrix.
        lambda = 0.0f;
        int ifail = 0, ntrials = 0;
        Marquardt_Cycle_Arrays(model, x, y, w, n, cond, v, sv, lambda, yc, chi2, ifail, ntrials);
        // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
        for (int k = 0, j = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k) {
            if (state.refine_code[k] == 0) {
                state.sigma[k] = 0.0f;
                Marquardt_New_Values[k] = state.value[k];
                Marquardt_Shifts[k] = 0.0f;
            } else {
                LSQ_Free_Names[j] = state.name[k];
                Marquardt_New_Values[k] = v[j];
                state.sigma[k] = sv[j];
                // The shift is taken before the next line overwrites the old value; in the other
                // order it would be zero.
                Marquardt_Shifts[k] = v[j] - state.value[k];
                state.value[k] = v[j];
                ++j;
            }
        }
    }
    Write_LSQ_Fit_Results(chi2, lambda, n, x, y, yc, w, lun, cond, state);
}

// The same scheme as Marquardt_Fit_Arrays, but the cycle routine works on the data and state
// records themselves, so no dense vector is carried from cycle to cycle.
void Marquardt_Fit_Data(const Marquardt_Model_State& model, LSQ_Data_Type& data, LSQ_Conditions_Type& cond,
                        LSQ_State_Type& state, int lun, float& chi2, std::vector<std::string>* lines) {
    // a shorter yc would be written past its end
    if (static_cast<int>(data.yc.size()) < data.nobs) data.yc.resize(std::max(0, data.nobs), 0.0f);
    // an nobs above the points held would read past x, y or w
    const int n = std::max(0, std::min({data.nobs, static_cast<int>(data.x.size()),
                                        static_cast<int>(data.y.size()), static_cast<int>(data.w.size())}));
    float lambda = 0.001f;
    cond.converged = false;
    write_header(lun, cond.ncyc, n, data.x, cond, state);
    Progress progress(lines);
    const std::vector<int> free = free_parameters(state);
    const int nfree = cond.nfree;
    if (cond.ncyc >= 1) {
        float chi2_old = 1.0e30f;
        for (int c = 1; c <= cond.ncyc; ++c) {
            int ifail = 0, ntrials = 0;
            Marquardt_Cycle_Data(model, data, cond, state, lambda, chi2, ifail, ntrials);
            if (ifail != 0) {
                if (failure_converged(progress, lun, ifail, chi2, chi2_old)) {
                    cond.converged = true;
                } else {
                    // The chi-square at the current parameters.
                    LSQ_State_Type copy = state;
                    float s = 0.0f;
                    for (int i = 0; i < n; ++i) {
                        // Points are numbered from 1 for the model, while the arrays count from 0.
                        // The model gets a copy of the state, so nothing it changes there reaches
                        // the caller's record; the calculated value goes to data.yc.
                        model(i + 1, data.x[i], data.yc[i], copy, false);
                        const float d = data.y[i] - data.yc[i];
                        s += data.w[i] * d * d;
                    }
                    // Weighted sum of squares per degree of freedom: with 20 points and 3 free
                    // parameters the sum is divided by 17.
                    chi2 = s / static_cast<float>(n - nfree);
                    const std::string line =
                        progress_line(" => Marquardt convergence not reached! Cycle No.:", c,
                                      "  Last Chi2 =", chi2, lambda, ntrials);
                    progress.put(line);
                    rt::write(lun, "(/,A)", ftext::trimmed(line));
                    write_explanation_and_diagonal(lun, nfree);
                }
                break;
            }
            if (relative_change(chi2, chi2_old) < 1.0e-4f) {
                converged_text(progress, lun,
                               " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
                cond.converged = true;
                break;
            }
            chi2_old = chi2;
            cond.converged = false;
            if (cond.constr) {
                // Limit_Parameter_Shifts takes vectors indexed by free parameter, so the new
                // values and sigmas are gathered from the full arrays through free.
                std::vector<float> v(nfree), sv(nfree);
                for (int j = 0; j < nfree; ++j) {
                    v[j] = Marquardt_New_Values[free[j]];
                    sv[j] = state.sigma[free[j]];
                }
                bool limited = false;
                Limit_Parameter_Shifts(v, sv, limited, cond, state);
                if (limited) restored_note(lun, cond);
            }
            progress.put(progress_line(" => Cycle No.:", c, "  Chi2 =", chi2, lambda, ntrials));
            if (cond.ncyc <= 50) Write_Marquardt_Cycle(c, lun, chi2, state);
            // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
            for (int k = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k)
                state.value[k] = Marquardt_New_Values[k];
        }
    }
    if (cond.converged) {
        // As in the array version, the closing cycle runs without damping.
        lambda = 0.0f;
        int ifail = 0, ntrials = 0;
        Marquardt_Cycle_Data(model, data, cond, state, lambda, chi2, ifail, ntrials);
    }
    Write_LSQ_Fit_Results(chi2, lambda, n, data.x, data.y, data.yc, data.w, lun, cond, state);
}

}  // namespace odx
