// The Stackfold run: scattering-factor file, input file, set-up of the engine, one job
// (a powder or streak simulation, or a refinement against an observed powder pattern),
// the output files and the end of the run.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "least_squares/lsq_writers.h"
#include "math/random_integer_deviates.h"
#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_loading.h"
#include "patterns/pattern_processing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "stackfold/lm_der.h"
#include "stackfold/stackfold_run.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace stackfold {
namespace {

// A file named in the input as it is typed, or else with its name in lower case: input
// files written on systems that ignore case name files in any case.
std::string existing_file_name(const std::string& name) {
    if (rt::file_exists(name)) return name;
    const std::size_t slash = name.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string lower = name.substr(0, start) + odx::Lower_Case(name.substr(start));
    return rt::file_exists(lower) ? lower : name;
}

bool begins(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }

void write_powder_file(const std::string& name) {
    const Stacking_Model_Type& s = Stacking_Model;
    rt::open_write(25, name);
    std::string padded = name;
    if (padded.size() < 31) padded.resize(31, ' ');
    rt::write_list(25, "!" + padded);
    // The points of the spectrum, on the step the engine computed them.
    const Spectrum_Grid grid = Powder_Spectrum_Grid();
    rt::write(25, "(3f12.4)", pattern_th2_min, grid.step, pattern_th2_max);
    std::vector<float> values(static_cast<std::size_t>(grid.points));
    for (int i = 0; i < grid.points; ++i) {
        const float mean = s.bckg_level + s.scale_factor * float(broadened_spectrum[std::size_t(i)]);
        int count = 0;
        odx::Poisson_Deviate(std::max(mean, 0.0f), count);
        values[std::size_t(i)] = float(count);
    }
    if (!values.empty()) rt::write(25, "(8f14.2)", values);
    rt::close(25);
}

void write_streak_file(const std::string& name) {
    const Engine_Model_Type& e = Engine_Model;
    rt::open_write(25, name);
    const int h = streak_h[0], k = streak_k[0];
    rt::write(25, "(a,i3,a,i3,a)", "! Title:  Streak: (", h, ",", k,
              " )  " + odx::ftext::trimmed(Stacking_Model.title));
    rt::write(25, "(a)", "! Legend_X  Reciprocal Lattice Units (r.l.u.)");
    rt::write(25, "(a)", "! Legend_Y  Log(Intensity) (arb. units)");
    rt::write(25, "(a)", "! Scattering variable: r.l.u.");
    rt::write(25, "(a,a,i4,a,i4)", "! " + odx::ftext::trimmed(name), "     h = ", h, "  k = ", k);
    rt::write(25, "(3f10.4)", streak_l0[0], streak_dl[0], streak_l1[0]);
    std::vector<double> values(static_cast<std::size_t>(n_points));
    const std::vector<double>& spectrum = e.unbroaden ? raw_spectrum : broadened_spectrum;
    for (int i = 0; i < n_points; ++i) {
        const double I = spectrum[std::size_t(i)];
        values[std::size_t(i)] = !logarithm ? I * 100000.0 : (I >= 1.0e-7 ? 20.0 + std::log10(I) : 13.0);
    }
    if (!values.empty()) rt::write(25, "(8f16.5)", values);
    // The file stays open to the end of the run.
}

// The observed pattern's range when the input gives none. False, with the message, when
// the pattern gives no range of distinct points: its step would be 0 and the count of
// points a division by it.
bool take_pattern_range() {
    if (th2_min > 1.0e-7 || th2_max > 1.0e-7 || d_theta > 1.0e-7) return true;
    const int npts = observed_pattern.npts;
    const float first = npts > 0 ? observed_pattern.x[0] : 0.0f;
    const float last = npts > 0 ? observed_pattern.x[std::size_t(npts - 1)] : 0.0f;
    if (const auto fault = odx::Check_Pattern_Range(first, last, npts); fault != odx::Pattern_Data_Fault::none) {
        rt::write(6, "(a)", " =>" + odx::Pattern_Fault_Message(odx::ftext::trimmed(obs_file), 0, fault));
        return false;
    }
    const float step = (last - first) / float(npts - 1);
    pattern_th2_min = first;
    pattern_th2_max = last;
    pattern_step = step;
    th2_min = first * (Engine_Model.pi / 180.0);
    th2_max = last * (Engine_Model.pi / 180.0);
    d_theta = step * (Engine_Model.pi / 360.0);
    n_points = int(std::lround((last - first) / step + 1.0f));
    Engine_Model.th2_min = th2_min;
    Engine_Model.th2_max = th2_max;
    Engine_Model.d_theta = d_theta;
    Engine_Model.n_points = n_points;
    return true;
}

// A pattern whose reading failed holds no points. A reader that fails may leave the count
// its header announced without the points (the engine then reads beyond the arrays), or
// points without the range that only a reading that succeeded gives (they would be
// compared with a spectrum never computed over them). With no points the refinement
// refuses the problem with its own message.
void drop_failed_points(odx::Diffraction_Pattern& p) {
    p.npts = 0;
    p.x.clear();
    p.y.clear();
    p.sigma.clear();
    p.status.clear();
    p.ycalc.clear();
    p.background.clear();
    p.contributions.clear();
}

// The observed streaks joined end to end into one pattern, and split again.
std::vector<odx::Diffraction_Pattern> streak_patterns;

bool join_streaks() {
    streak_patterns.assign(std::size_t(n_streaks), odx::Diffraction_Pattern{});
    for (int i = 0; i < n_streaks; ++i) {
        odx::Diffraction_Pattern& p = streak_patterns[std::size_t(i)];
        odx::Reset_Pattern_Error();
        odx::Load_Diffraction_Pattern(odx::ftext::trimmed(streak_file[std::size_t(i)]), p,
                                      odx::ftext::trimmed(file_format));
        // A streak whose file cannot be read has no points and no l range of its own: the
        // engine's scan stops at it (l0 equals l1) and computes none of the streaks after
        // it, so that going on would fit them against intensities never computed and report
        // convergence. The run ends here.
        if (odx::Pattern_Error_Flag) {
            rt::write(6, "(a)", " => " + odx::Pattern_Error_Message);
            return false;
        }
        // A streak needs two distinct points for its step.
        const float first = p.npts > 0 ? p.x[0] : 0.0f;
        const float last = p.npts > 0 ? p.x[std::size_t(p.npts - 1)] : 0.0f;
        if (const auto fault = odx::Check_Pattern_Range(first, last, p.npts); fault != odx::Pattern_Data_Fault::none) {
            rt::write(6, "(a)", " =>" + odx::Pattern_Fault_Message(odx::ftext::trimmed(streak_file[std::size_t(i)]), 0, fault));
            return false;
        }
        if (p.npts > 0) {
            streak_l0[std::size_t(i)] = p.x[0];
            streak_l1[std::size_t(i)] = p.x[std::size_t(p.npts - 1)];
            streak_dl[std::size_t(i)] = p.npts > 1 ? (double(p.x[std::size_t(p.npts - 1)]) - p.x[0]) / (p.npts - 1) : 0.0;
        }
    }
    long long total = 0;
    for (const auto& p : streak_patterns) total += p.npts;
    if (total > spectrum_capacity) {
        rt::write(6, "(a)", " => ERROR: The streaks hold " + std::to_string(total) + " points, the spectrum at most 200001");
        return false;
    }
    std::vector<double> steps;
    Join_Streak_Patterns(streak_patterns, observed_pattern, streak_start, steps);
    n_points = int(total);
    Engine_Model_Type& e = Engine_Model;
    e.n_points = int(total);
    e.streak_count = n_streaks;
    e.streak_h = streak_h;
    e.streak_k = streak_k;
    e.streak_l0 = streak_l0;
    e.streak_l1 = streak_l1;
    e.streak_dl = streak_dl;
    e.streak_start = streak_start;
    e.adaptive_integration = 1;
    return true;
}

void split_streaks() {
    for (int i = 0; i < n_streaks; ++i) {
        odx::Diffraction_Pattern& p = streak_patterns[std::size_t(i)];
        const int first = streak_start[std::size_t(i)] - 1;
        p.ycalc.assign(std::size_t(p.npts), 0.0f);
        for (int j = 0; j < p.npts && std::size_t(first + j) < observed_pattern.ycalc.size(); ++j) {
            p.ycalc[std::size_t(j)] = observed_pattern.ycalc[std::size_t(first + j)];
        }
    }
}

void write_profile_file(const std::string& name) {
    rt::open_write(25, name);
    Write_Profile_File(observed_pattern, 25);
    rt::close(25);
}

void refine(bool& ok) {
    Stacking_Model_Type& s = Stacking_Model;
    rt::write(6, "(a)", " => Start Levenberg-Marquardt refinement");
    previous_parameter_vector.assign(3000, 0.0f);
    for (int j = 0; j < n_free_parameters; ++j) previous_parameter_vector[std::size_t(j)] = s.parameter_vector[std::size_t(j)];
    float chi2 = 0.0f;
    lm_message.clear();
    LM_Der(Stacking_Cost_Function, observed_pattern.npts, lsq_conditions, lsq_state, chi2, lm_message);
    parameter_shifts.assign(3000, 0.0f);
    for (int j = 0; j < n_free_parameters; ++j) {
        parameter_shifts[std::size_t(j)] = lsq_state.value[std::size_t(j)] - s.parameter_vector[std::size_t(j)];
    }
    // A parameter is listed under the name of its last entry. An entry with a multiplier
    // other than 1 moves by the multiplier times the shift (alpha0202 coded -21 falls as
    // alpha0201 coded 21 rises): its line shows that value and deviation, not the free
    // parameter's, which would read 0.4 for a probability refined from 0.3 to 0.2.
    odx::LSQ_State_Type listed = lsq_state;
    for (int k = 0; k < s.n_refined; ++k) {
        const std::size_t j = std::size_t(s.refined_numbers[std::size_t(k)] - 1);
        if (j >= listed.value.size() || listed.name[j] != refined_names[std::size_t(k)]) continue;
        const float m = entry_multipliers[std::size_t(k)];
        if (m == 1.0f) continue;
        listed.value[j] = s.refined_values[std::size_t(k)] + m * parameter_shifts[j];
        listed.sigma[j] = std::fabs(m) * lsq_state.sigma[j];
    }
    odx::Write_LSQ_Final_Results(chi2, 6, lsq_conditions, listed);
    odx::Write_LSQ_Final_Results(chi2, 20, lsq_conditions, listed);
    rt::write(6, "(a)", " => " + odx::ftext::trimmed(lm_message));
    for (int k = 0; k < s.n_refined; ++k) {
        s.refined_values[std::size_t(k)] +=
            entry_multipliers[std::size_t(k)] * parameter_shifts[std::size_t(s.refined_numbers[std::size_t(k)] - 1)];
    }
    Apply_Refined_Values(std::span<const float>(s.refined_values.data(), std::size_t(s.n_refined)));
    if (replace_files) {
        Make_Output_File_Name(job_code, output_file, ".prf", ok, true);
    } else {
        output_file = odx::ftext::trimmed(numbered_code) + ".prf";
    }
    ok = true;
    if (!input_flags[13]) {
        rt::write(6, "(a)", " => Writing the PRF file: " + odx::ftext::trimmed(output_file));
        write_profile_file(odx::ftext::trimmed(output_file));
    } else {
        split_streaks();
        if (replace_files) numbered_code = job_code;
        for (int i = 0; i < n_streaks; ++i) {
            const std::string suffix = rt::format("(a,i1,a,i1,a)", "_", streak_h[std::size_t(i)], "_", streak_k[std::size_t(i)], "_") +
                                       rt::format(i + 1 < 10 ? "(i1)" : "(i2)", i + 1);
            output_file = odx::ftext::trimmed(numbered_code) + suffix + ".prf";
            rt::write(6, "(a)", " => Writing the streak PRF file: " + odx::ftext::trimmed(output_file));
            rt::open_write(25, odx::ftext::trimmed(output_file));
            Write_Profile_File(streak_patterns[std::size_t(i)], 25);
            rt::close(25);
        }
    }
    if (ok) {
        const auto nw = job_code.find("_new");
        if (nw != std::string::npos) job_code = job_code.substr(0, nw);
        const std::string name = odx::ftext::trimmed(job_code) + "_new.stkd";
        // This file may be the run's own input (layers_new.stkd): a write that fails
        // half-way leaves it whole rather than cut.
        rt::open_write(27, name, rt::Replace::at_close);
        rt::write(6, "(a)", " => Writing the STKD file: " + name);
        Write_Stkd_File(Stacking_Model, 27);
        rt::close(27);
    } else {
        rt::write(6, "(a)", " => The output file .stkd cannot be created");
    }
}

// "stackfold file.cif n t": the .stkd template of the CIF's structure, then the end of the run.
void write_template_if_cif(bool name_given, int argc, char** argv) {
    const auto dot = structure_file.find('.');
    if (name_given && dot != std::string::npos && odx::ftext::trimmed(structure_file.substr(dot)) == ".cif") {
        int n = 0;
        float t = 0.0f;
        if (argc < 4 || !rt::read_list_from(argv[2], n).ok() || !rt::read_list_from(argv[3], t).ok() || n < 1 ||
            !(t > 0.0f && std::isfinite(t))) {
            // The template needs both numbers; nothing is guessed.
            rt::write(6, "(a)", " => A CIF needs the number of layers and the slab thickness (fraction of c):");
            rt::write(6, "(a)", "    stackfold file.cif n t");
            Wait_Enter_And_Stop(1);
        }
        std::string why;
        if (!Make_Template_From_CIF(odx::ftext::trimmed(structure_file), n, t, why)) {
            rt::write(
                6, "(a)",
                " => ERROR in " + odx::ftext::trimmed(structure_file) + ": " + why + "; no template is written");
            Wait_Enter_And_Stop(1);
        }
        rt::write(6, "(a)", " => Structure input file is read: " + odx::ftext::trimmed(structure_file));
        Copy_Model_To_Engine(Stacking_Model);
        const std::string stem = structure_file.substr(0, dot);
        // The template replaces one that may have been edited since: a write that fails
        // half-way leaves that one whole rather than cut.
        rt::open_write(27, stem + ".stkd", rt::Replace::at_close);
        Write_Stkd_File(Stacking_Model, 27);
        rt::close(27);
        rt::write(6, "(a)", " => Stackfold input file is written: " + stem + ".stkd");
        Wait_Enter_And_Stop(0);
    }
}

// The preparation's flags from the names of the refined parameters.
void set_refinement_flags() {
    for (int k = 0; k < Stacking_Model.n_refined; ++k) {
        const std::string& n = refined_names[std::size_t(k)];
        // Interlayer factors change the flags of the preparation as the transitions do.
        if (begins(n, "t") || begins(n, "alpha") || begins(n, "FW_")) refine_transitions = true;
        if (begins(n, "cell")) refine_cell = true;
        if (begins(n, "alpha")) refine_alpha = true;
        if (begins(n, "num")) refine_num_layers = true;
        if (begins(n, "Biso")) refine_biso = true;
        // Occupancies and interlayer factors change the unbroadened spectrum as well.
        for (const char* w : {"t", "alpha", "num", "Biso", "pos", "cell", "Occ", "FW_"}) {
            if (begins(n, w)) recompute_spectrum = true;
        }
    }
    recalc_raw_spectrum = recompute_spectrum ? 1 : 0;
}

// The observed pattern (or streaks) and the background of a refinement. A file that
// cannot be read is told with the pattern module's message and the run goes on with the
// record as the reader left it. False for data the engine cannot take (see below).
bool read_observed_data() {
    rt::write(6, "(a)", " => Reading Pattern file=" + odx::ftext::trimmed(obs_file));
    if (input_flags[13]) {
        if (!join_streaks()) return false;
    } else {
        odx::Reset_Pattern_Error();
        odx::Load_Diffraction_Pattern(odx::ftext::trimmed(obs_file), observed_pattern,
                                      odx::ftext::trimmed(file_format));
        if (odx::Pattern_Error_Flag) {
            rt::write(6, "(a)", " => " + odx::Pattern_Error_Message);
            drop_failed_points(observed_pattern);
        } else {
            // The calculated value of each observed point is read from the spectrum, which
            // holds 200001: more points would be compared beyond its end.
            if (observed_pattern.npts > spectrum_capacity) {
                rt::write(6, "(a,i0,a)", " => ERROR: " + odx::ftext::trimmed(obs_file) + " holds ",
                          observed_pattern.npts, " points, the spectrum at most 200001");
                return false;
            }
            if (!take_pattern_range()) return false;
        }
    }
    if (Stacking_Model.bgr_interpolation) {
        rt::write(6, "(a)", " => Reading Background file=" + odx::ftext::trimmed(bgr_file));
        odx::Reset_Pattern_Error();
        odx::Read_Background_File(existing_file_name(odx::ftext::trimmed(bgr_file)), odx::ftext::trimmed(bgr_type),
                                  observed_pattern);
        if (odx::Pattern_Error_Flag) rt::write(6, "(a)", " => " + odx::Pattern_Error_Message);
        // The background patterns are read with the interpolated background only.
        if (Stacking_Model.n_bgr_patterns > 0) {
            bgr_pattern_table.assign(std::size_t(Stacking_Model.n_bgr_patterns),
                                     std::vector<float>(std::size_t(std::max(observed_pattern.npts, 0)), 0.0f));
            if (!Read_Background_Patterns()) return false;
        }
    }
    return true;
}

// A simulation: the powder pattern, a streak or a selected-area pattern, and its file.
void simulate(bool& ok) {
    rt::write(6, "(a)", " => Start simulation");
    if (calc_kind == 3) {
        rt::write(6, "(a)", " => Calculating powder diffraction pattern");
        GOSPEC(structure_file, output_file, ok);
        // A spectrum that could not be computed is no pattern: nothing is written.
        if (!ok) return;
        if (replace_files) {
            Make_Output_File_Name(job_code, output_file, ".dat", ok, true);
        } else {
            output_file = odx::ftext::trimmed(numbered_code) + ".dat";
        }
        rt::write(6, "(a)",
                  " => Writing the calculated Powder Pattern file: " + odx::ftext::trimmed(output_file));
        write_powder_file(odx::ftext::trimmed(output_file));
        ok = true;
    } else if (calc_kind == 1) {
        rt::write(6, "(a)", " => Calculating intensity along a streak");
        Calc_Spectrum_TCH(structure_file, output_file, ok);
        if (!ok) return;
        if (replace_files) {
            Make_Output_File_Name(job_code, output_file, ".dat", ok, true);
        } else {
            output_file = odx::ftext::trimmed(numbered_code) + ".dat";
        }
        rt::write(6, "(a)",
                  " => Writing the STREAK calculated pattern file: " + odx::ftext::trimmed(output_file));
        write_streak_file(odx::ftext::trimmed(output_file));
    } else if (calc_kind == 4) {
        Make_Sadp_File(structure_file, output_file, odx::ftext::trimmed(numbered_code), replace_files, ok);
    } else {
        rt::write(6, "(a)", " => Unknown function type.");
    }
}

// The viewer's command file and the VESTA file of the job.
void write_viewer_files(bool& ok) {
    if (replace_files) {
        Make_Output_File_Name(job_code, output_file, ".kvs", ok, true);
    } else {
        output_file = odx::ftext::trimmed(numbered_code) + ".kvs";
    }
    rt::write(6, "(a)", " => Writing KVS and VESTA files of code: " + odx::ftext::trimmed(job_code));
    rt::open_write(28, odx::ftext::trimmed(output_file));
    Write_Viewer_Files();
    rt::close(28);
}

// The diffraction point group: found from the intensities (UNKNOWN) or checked; false when
// an intensity cannot be computed.
void diffraction_symmetry(bool& ok) {
    Engine_Model_Type& e = Engine_Model;
    if (e.symmetry_code == -1) {
        e.symmetry_given = false;
        e.symmetry_code = GET_SYM(ok);
        if (!ok) return;
        std::string text = e.symmetry_text;
        text.resize(12, ' ');
        rt::write(6, "(a)", " => Diffraction point symmetry is " + text);
        if (e.symmetry_code != 1) {
            rt::write(6, "(a,i6)", "    to within a tolerance of one part in ", nint(1.0 / e.symmetry_tolerance));
        }
    } else {
        e.symmetry_given = true;
        CHK_SYM(ok);
        if (!ok) return;
    }
    const int c = e.symmetry_code;
    if (c == 11) rt::write(6, "(a)", " => Axial integration only selected.");
    e.l_mirror_symmetric = !(c == 1 || c == 3 || c == 5 || c == 6 || c == 11);
    Set_Integration_Wedge();
}

int run(int argc, char** argv) {
    Engine_Model_Type& e = Engine_Model;
    // KORVANE set but blank: the current directory; unset: the suite's own data folder.
    const std::string dir =
        rt::env_is_set("KORVANE") ? odx::ftext::trimmed(rt::get_env("KORVANE")) : rt::suite_directory();
    if (dir.empty()) {
        sfc_file = "data.sfc";
    } else {
        sfc_file = dir.back() == '/' ? dir + "data.sfc" : dir + "/data.sfc";
    }
    e.sfc_file_name = sfc_file;
    e.console_unit = 5;
    bool name_given = false;
    if (argc > 1) {
        // The name field holds 31 characters: a longer name is cut, names no file and is
        // refused by the reader with the cut name.
        structure_file = odx::ftext::fit(argv[1], 31);
        name_given = true;
    }
    Write_Banner();
    write_template_if_cif(name_given, argc, argv);
    if (!name_given) {
        rt::write_partial(6, " => Enter the complete name of the structure input file: ");
        std::string line;
        rt::read_record(5, line);
        structure_file = odx::ftext::fit(line, 31);  // as on the command line
    }
    const double cpu_start = rt::cpu_time();
    if (!rt::open_read(4, sfc_file).ok()) {
        rt::write(6, "(a)", " => ERROR: the scattering factor file " + sfc_file + " cannot be opened");
        Wait_Enter_And_Stop(1);
    }
    {
        const auto dot = structure_file.find('.');
        job_code = (dot == std::string::npos || dot == 0) ? std::string() : structure_file.substr(0, dot);
        const auto nw = structure_file.find("_new");
        if (nw != std::string::npos && nw < job_code.size()) job_code = job_code.substr(0, nw);
    }
    bool ok = true;
    Read_Stacking_File(structure_file, ok);
    bool name_ok = true;
    if (replace_files) {
        Make_Output_File_Name(job_code, output_file, ".out", name_ok, true);
    } else {
        Make_Output_File_Name(job_code, output_file, ".out", name_ok);
        numbered_code = output_file.substr(0, output_file.size() - 4);
    }
    // The listing replaces an earlier one at once: a run that fails leaves its own account.
    rt::open_write(20, odx::ftext::trimmed(output_file));
    Write_Banner(20);
    // A reading that failed with a reason ends here with it; one that failed without a
    // reason goes on to the abnormal end.
    if (error_status != 0) {
        rt::write(6, "(a)", " => ERROR in " + odx::ftext::trimmed(structure_file) + ": " + odx::ftext::trimmed(error_message));
        Wait_Enter_And_Stop(1);
    }
    rt::write(6, "(a)", " => Structure input file read in");
    Copy_Model_To_Engine(Stacking_Model);
    bool completed = false;
    if (ok) ok = Read_Scattering_Factor_File();
    if (ok) {
        set_refinement_flags();
        if (run_mode != 0) ok = read_observed_data();
    }
    {
        if (ok) ok = GET_G();
        if (ok && random_sequence) ok = GETLAY();
        if (ok) {
            Calc_Reciprocal_Constants();
            Init_Transition_Factors();
            // The symmetry tests sample intensities within the bounds and above the
            // threshold that the preparation sets, from the scaled coordinates: they run
            // after both, and the integration wedge is set from the group they find or
            // check, not from the group given before its mirrors are known.
            const int given = e.symmetry_code;
            e.symmetry_code = -1;
            OPTIMZ(structure_file, ok);
            e.symmetry_code = given;
            DUMP(structure_file, 20);
            Check_Atom_Overlap();
            Scale_Layer_Atom_Coordinates();
        }
        if (ok) diffraction_symmetry(ok);
        if (ok) {
            if (run_mode == 0) {
                simulate(ok);
            } else if (run_mode == 4) {
                refine(ok);
            } else {
                rt::write(6, "(a)", " => Problems reading mode ");
            }
            if (Stacking_Model.n_bgr_patterns > 0) {
                for (int unit : {6, 20}) {
                    rt::write(unit, "(a,f8.3,a)", " => Percentage area of Main Phase: ", main_phase_percentage, " %");
                    for (int j = 0; j < Stacking_Model.n_bgr_patterns; ++j) {
                        rt::write(unit, "(a,i2,a,f8.3,a)", "        \"       \"    of Phase #", j + 1, ": ",
                                  bgr_pattern_percentage[std::size_t(j)], " %");
                    }
                }
            }
            if (kvs_sequence) write_viewer_files(ok);
            completed = true;
        }
    }
    rt::write(6, "(a)", ok && completed ? " => Stackfold ended normally...." : " => Stackfold was terminated abnormally!");
    const double minutes = (rt::cpu_time() - cpu_start) / 60.0;
    const int whole = int(minutes);
    const double seconds = (minutes - whole) * 60.0;
    for (int unit : {6, 20}) {
        rt::write(unit, "(a,i4,a,f8.4,a)", " => Total CPU-time: ", whole, " minutes and ", seconds, " seconds");
    }
    Wait_Enter_And_Stop(ok && completed ? 0 : 1);
}

}  // namespace

int Stackfold_Main(int argc, char** argv) { return run(argc, argv); }

}  // namespace stackfold
