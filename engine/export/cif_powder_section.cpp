/*
 * Writes one powder pattern as a CIF data block: an instrument template to fill in by hand, the
 * radiation, the agreement factors, the loop of measured and calculated points, and the loop of
 * reflections. Write_CIF_Powder_Section first settles which unit to use, adding to the file when
 * it is already connected and starting a new one otherwise. The small writers share that unit
 * through a file-level variable, so it must be set before they are called. One test for excluded
 * regions serves both loops, which keeps points and reflections consistent. The unit is left open
 * at the end, with its number in CIF_Powder_Unit for whoever closes it.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "data/reflection_lists.h"
#include "export/cif_report.h"
#include "report/final_state.h"
#include "report/reliability_factors.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Target of the writers below. Write_CIF_Powder_Section sets it anew on each call, so two sections
// cannot be written at the same time.
int u = CIF_Unit;
void L(std::string_view s) { rt::write_record(u, s); }
void L92(std::string_view s) { rt::write_record(u, ftext::pad(s, 92)); }
void L79(std::string_view s) { rt::write_record(u, ftext::pad(s, 79)); }
template <class... A>
void F(std::string_view fmt, const A&... a) {
    rt::write(u, fmt, a...);
}

// Puts a continued remark in column 43, under the "#" of the item line above it: in
// "_pd_spec_size_axial" the "?" is in column 35 and the remark starts in 43.
const std::string b42(42, ' ');
constexpr std::size_t File_Code_Width = 512;
// The same for the scan-method remark, which starts in column 35.
const std::string b34(34, ' ');

// Fixed text with "?" as the value of its items; nothing of the run goes into it. A "?" is the CIF
// mark for an unknown value, so the block can be read before anyone has filled it in.
void instrument_template() {
    const std::string lines[] = {
        "#" + std::string(78, '='),
        "# 9. INSTRUMENT CHARACTERIZATION",
        "",
        "_exptl_special_details",
        "; ?",
        ";",
        "",
        "# if regions of the data are excluded, the reason(s) are supplied here:",
        "_pd_proc_info_excluded_regions",
        "; ?",
        ";",
        "",
        "# The following item is used to identify the equipment used to record",
        "# the powder pattern when the diffractogram was measured at a laboratory",
        "# other than the authors' home institution, e.g. when neutron or synchrotron",
        "# radiation is used.",
        "",
        "_pd_instr_location",
        "; ?",
        ";",
        "_pd_calibration_special_details           # description of the method used",
        b42 + "# to calibrate the instrument",
        "; ?",
        ";",
        "",
        "_diffrn_ambient_temperature    ?",
        "_diffrn_source                 ?",
        "_diffrn_source_target          ?",
        "_diffrn_source_type            ?",
        // A blank between the name and its value: joined, the "?" would end the tag.
        "_diffrn_measurement_device_type ?",
        "_diffrn_detector               ?",
        "_diffrn_detector_type          ?  # make or model of detector",
        "",
        "_pd_meas_scan_method           ?  # options are 'step', 'cont',",
        b34 + "# 'tof', 'fixed' or",
        b34 + "# 'disp' (= dispersive)",
        "_pd_meas_special_details",
        ";  ?",
        ";",
        "",
        "# The following two items identify the program(s) used (if appropriate).",
        "_computing_data_collection        ?",
        "_computing_data_reduction         ?",
        "",
        "# Describe any processing performed on the data, prior to refinement.",
        "# For example: a manual Lp correction or a precomputed absorption correction",
        "_pd_proc_info_data_reduction      ?",
        "",
        "# The following item is used for angular dispersive measurements only.",
        "",
        "_diffrn_radiation_monochromator   ?",
        "",
        "# The following items are used to define the size of the instrument.",
        "# Not all distances are appropriate for all instrument types.",
        "",
        "_pd_instr_dist_src/mono           ?",
        "_pd_instr_dist_mono/spec          ?",
        "_pd_instr_dist_src/spec           ?",
        "_pd_instr_dist_spec/anal          ?",
        "_pd_instr_dist_anal/detc          ?",
        "_pd_instr_dist_spec/detc          ?",
        "",
        "# 10. Specimen size and mounting information",
        "",
        "# The next three fields give the specimen dimensions in mm.  The equatorial",
        "# plane contains the incident and diffracted beam.",
        "",
        "_pd_spec_size_axial               ?       # perpendicular to",
        b42 + "# equatorial plane",
        "",
        "_pd_spec_size_equat               ?       # parallel to",
        b42 + "# scattering vector",
        b42 + "# in transmission",
        "",
        "_pd_spec_size_thick               ?       # parallel to",
        b42 + "# scattering vector",
        b42 + "# in reflection",
        "",
        "_pd_spec_mounting                         # This field should be",
        b42 + "# used to give details of the",
        b42 + "# container.",
        "; ?",
        ";",
        "",
        "_pd_spec_mount_mode               ?       # options are 'reflection'",
        b42 + "# or 'transmission'",
        "",
        "_pd_spec_shape                    ?       # options are 'cylinder'",
        b42 + "# 'flat_sheet' or 'irregular'",
        "",
    };
    for (const auto& s : lines) L92(s);
    L("     ");
}

// Both limits belong to the region: with one from 20.0 to 25.0, points at 20.0 and 25.0 are left
// out as well. The position is compared as stored, before the zero shift is taken off.
bool excluded(const Pattern_Record& pr, float x) {
    for (int j = 0; j < std::min(pr.Nex, Max_Excluded_Regions); ++j)  // Nex past Max_Excluded_Regions would read past the region limits
        if (pr.Excluded_Low[static_cast<std::size_t>(j)] <= x && x <= pr.Excluded_High[static_cast<std::size_t>(j)])
            return true;
    return false;
}

}  // namespace

// Returns without writing a line if the file cannot be opened. On success the caller's side must
// close CIF_Powder_Unit, because a new file is put in place only at its close.
void Write_CIF_Powder_Section(const std::string& file, int n) {
    const std::string name = ftext::trimmed(file);
    int connected = 0;
    // Looks for a unit already holding this file, leaving out keyboard and screen. The search
    // stops at the first match.
    for (int k = rt::min_unit; k <= rt::max_unit && connected == 0; ++k)
        if (k != rt::keyboard_unit && k != rt::screen_unit && rt::is_open(k) && rt::unit_file_name(k) == name)
            connected = k;
    if (connected != 0) {
        u = connected;
        // Closed and reopened for appending, so that this block follows what the file already
        // holds instead of replacing it.
        rt::close(u);
        if (!rt::open_append(u, name).ok()) return;
    } else {
        u = CIF_Unit;
        // The default unit may still hold a file of another name, which has to be released first.
        if (rt::is_open(u)) rt::close(u);
        // Written aside and put in place only at a clean close, not emptied at the open
        // (status "replace"): with the file emptied at its open, a run that stops on a
        // damaged input or a failed write would leave the last good run's CIF empty or
        // cut: lost data. All outputs of a run are replaced together or none.
        if (!rt::open_write(u, name, rt::Replace::at_close).ok()) return;
    }
    // Set after a successful open; the failing returns above leave the earlier number in place.
    CIF_Powder_Unit = u;
    n = std::clamp(n, 1, Max_Patterns);  // a pattern outside 1..Max_Patterns would read past Pattern_Records
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const std::size_t p = static_cast<std::size_t>(n - 1);

    const std::string eq = "#" + std::string(46, '=');
    L(" ");
    L(eq);
    F("(A,I3)", "# Powder diffraction pattern number ", n);
    L(eq);
    L(" ");
    // A block name and a bare value hold no blanks.
    std::string code = ftext::adjustl(CODFIL[p + 1]);
    std::replace(code.begin(), code.end(), ' ', '_');
    if (!code.empty()) {
        L("data_" + code);
        L(" ");
        // The identifier in the whole width of a file code, trailing blanks included.
        L("_pd_block_id    " + ftext::pad(code, File_Code_Width));
    } else {
        L("data_profile");
        L(" ");
        L("_pd_block_id      ?");
    }
    instrument_template();

    // A Job outside the values tested here gets no probe line at all.
    const int job = pr.Job;
    if (job == 0 || job == 2)
        L("_diffrn_radiation_probe                x-rays ");
    else if (job == 1 || job == 3)
        L("_diffrn_radiation_probe                neutrons ");
    else if (job == 4 || job == -4)
        L("_diffrn_radiation_probe                electrons ");
    if (pr.Uni == 0) F("(A,F10.4)", "_diffrn_radiation_wavelength        ", pr.Lambda1);
    L("     ");

    // A pattern without stored results keeps these default values, so the items are still written.
    // Set 0 supplies the factors below, and Set 1 just the last one, the chi-square over points
    // with a Bragg contribution.
    Reliability_Results a{}, b{};
    if (p < Pattern_Reliabilities.size()) {
        a = Pattern_Reliabilities[p].Set[0];
        b = Pattern_Reliabilities[p].Set[1];
    }
    // The label is padded to w, so the number ends in column w + 12: with w = 35 that is column
    // 47.
    auto real = [](std::string_view label, std::size_t w, double v) {
        F("(A,F12.4)", ftext::pad(label, w), static_cast<float>(v));
    };
    L("#  The following profile R-factors are NOT CORRECTED for background");
    L("#  The sum is extended to all non-excluded points.");
    L("#  These are the current CIF standard");
    L(" ");
    real("_pd_proc_ls_prof_R_factor", 35, a.Rp);
    real("_pd_proc_ls_prof_wR_factor", 35, a.Rwp);
    real("_pd_proc_ls_prof_wR_expected", 35, a.Rexp);
    L(" ");
    L("#  The following profile R-factors are CORRECTED for background");
    L("#  The sum is extended to all non-excluded points.");
    L("#  These items are not in the current CIF standard, but are defined above");
    L(" ");
    real("_pd_proc_ls_prof_cR_factor", 36, a.Rp_Net);
    real("_pd_proc_ls_prof_cwR_factor", 36, a.Rwp_Net);
    real("_pd_proc_ls_prof_cwR_expected", 36, a.Rexp_Net);
    L(" ");
    L("#  The following items are not in the CIF standard, but are defined above");
    L(" ");
    real("_pd_proc_ls_prof_chi2", 32, a.Chi2);
    real("_pd_proc_ls_prof_echi2", 32, b.Chi2);
    L("  ");

    L("_pd_proc_ls_background_function   ");
    L79(";   Korvane Background function number  ");
    L79(";");
    L79("");
    L79("_exptl_absorpt_process_details");
    L(";   Korvane Absorption/surface roughness correction    ");
    L79(" No correction is applied ?.");
    L79(";");
    L79("");
    L79("_pd_proc_ls_profile_function");
    L79(";");
    L79(";");
    L79("_pd_proc_ls_peak_cutoff 0.00500");
    L("_pd_calc_method  \"   Rietveld Refinement\" ");
    L79("");
    L("#---- raw/calc data loop -----   ");

    const float zero = pr.Global_Parameters[Global_Zero - 1];
    if (pr.Uni == 0) {
        // The measured limits are printed as stored and the processed ones with the zero shift
        // removed: Thmin = 10.0 and zero = 0.05 give 10.000000 and 9.950000. The step is the same
        // in both, as a shift does not change it.
        F("(A,F14.6)", "_pd_meas_2theta_range_min ", pr.Thmin);
        F("(A,F14.6)", "_pd_meas_2theta_range_max ", pr.Thmax);
        F("(A,F14.6)", "_pd_meas_2theta_range_inc ", pr.Step);
        F("(A,F14.6)", "_pd_proc_2theta_range_min ", pr.Thmin - zero);
        F("(A,F14.6)", "_pd_proc_2theta_range_max ", pr.Thmax - zero);
        F("(A,F14.6)", "_pd_proc_2theta_range_inc ", pr.Step);
    }
    // Time-of-flight and energy-dispersive patterns have no range items: their abscissa
    // is a column of the point loop, and a data name without a value is no CIF.

    L(" ");
    L("loop_");
    L("_pd_proc_point_id");
    // The names must follow the order of the values in each row below. For another Uni no abscissa
    // name is written, and the last branch of the row likewise leaves the abscissa out.
    if (pr.Uni == 0)
        L("_pd_proc_2theta_corrected   ");
    else if (pr.Uni == 1)
        L("_pd_proc_d_spacing ");
    else if (pr.Uni == 2)
        L("_pd_proc_energy_incident  ");
    L("_pd_proc_intensity_total");
    L("_pd_calc_intensity_total");
    L("_pd_proc_intensity_bkg_calc");
    L(" ");

    // Both are needed for Uni 1 alone, where d = (x - zero - shift) / dtt1. With x = 10010, zero =
    // 8, shift = 2 and dtt1 = 5000 the row shows 2.0000.
    const float shift = Resolution_Records[p].Zero_i;
    const float dtt1 = pr.Global_Parameters[Global_SyCos - 1];
    const int npts = Pattern_Points(n);
    int written = 0;
    for (int i = 1; i <= npts; ++i) {
        const float x = TXV(i - 1, n - 1);
        // A skipped point still uses up its number, so point ids follow the pattern and may have
        // gaps, while written counts the rows really put out.
        if (excluded(pr, x)) continue;
        ++written;
        // The row starts as 132 blanks and the fields are laid over it. The intensities are cut to
        // what is left, 20 + 112 or 22 + 110, so the row keeps its length.
        std::string row(132, ' ');
        row.replace(0, 6, rt::format("(I6)", i));
        // The su is the root of the variance; the absolute value keeps a negative entry from
        // giving a NaN.
        std::string intensity = ftext::trimmed(
            odx::Value_Sigma_String(Y(i - 1, n - 1), std::sqrt(std::fabs(VAR(i - 1, n - 1))), 30));
        const std::string rest = rt::format("(A,2F18.4)", intensity + " ", YC(i - 1, n - 1), BK(i - 1, n - 1));
        if (pr.Uni == 0 || pr.Uni == 1) {
            const float v = pr.Uni == 0 ? x - zero : (x - zero - shift) / dtt1;
            row.replace(9, 8, rt::format("(F8.4)", v));
            row.replace(20, std::min<std::size_t>(rest.size(), 112), rest.substr(0, 112));
        } else if (pr.Uni == 2) {
            // Energy in eV needs more room than the 2theta column: it takes columns
            // 7-21 and the intensities follow after a blank.
            row.replace(6, 15, rt::format("(F15.4)", (x - zero) * 1000.0f));
            row.replace(22, std::min<std::size_t>(rest.size(), 110), rest.substr(0, 110));
        } else {
            row.replace(20, std::min<std::size_t>(rest.size(), 112), rest.substr(0, 112));
        }
        L(row);
    }
    // This is the number of rows in the loop, not npts, so excluded points are not counted.
    F("(A,I7)", "_pd_proc_number_of_points", written);
    L(" ");

    auto l31 = [](std::string_view s) { L(ftext::pad(s, 31)); };
    l31("loop_");
    for (const char* nm : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                           "_refln_observed_status", "_refln_F_squared_meas", "_refln_F_squared_calc",
                           "_refln_phase_calc", "_refln_d_spacing"})
        l31(std::string(6, ' ') + nm);
    int nref = 0;
    // The reflections of a pattern are listed together for all phases, so the list length is the
    // sum over the phases.
    for (int ph = 1; ph <= NPHT; ++ph) nref += NREFL[static_cast<std::size_t>(ph - 1)][p];
    if (IREFS.allocated) nref = std::min(nref, IREFS.n1);  // more reflections than IREFS holds would read past it
    const float lo = pr.Thmin - zero, hi = pr.Thmax - zero;
    for (int i = 1; i <= nref; ++i) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(i - 1, n - 1));
        const float x = REFS(i - 1, 1, n - 1);
        if (excluded(pr, x)) continue;
        // This range test applies when the pattern has excluded regions. Without any, reflections
        // are written whatever their position.
        if (pr.Nex >= 1 && (x < lo || x > hi)) continue;
        // If there were no phase, nref would be 0 and this loop would not run, so the clamp has a
        // valid range here. The row below still prints the phase number as unpacked.
        const int ph = std::clamp(c.phase, 1, NPHT);  // a damaged code would read past the phase tables
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
        // Number of the propagation vector, counted from 1; zero means a plain reflection. With h
        // = 1 and a first component of 0.5 the index is printed as 1.50, while plain reflections
        // keep integer indices.
        const int v = IHKL(i - 1, n - 1);
        std::string idx;
        if (r.Nvk > 0 && v > 0 && static_cast<std::size_t>(v) <= r.Propagation_Vectors.size()) {
            const auto& k = r.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value;
            idx = rt::format("(3F7.2)", c.h + k[0], c.k + k[1], c.l + k[2]);
        } else {
            idx = rt::format("(3I4)", c.h, c.k, c.l);
        }
        // The values follow the order of the names above. The phase angle is turned from radians
        // to degrees by 57.29578, so 3.14159 prints as 180.00, and the status is "o" in each row.
        L(idx + rt::format("(2I3,A,A,A,2F14.4,F8.2,F10.5)", MLT(i - 1, n - 1), c.phase, "  ", "o", "  ",
                           FOBS(i - 1, n - 1), FF(i - 1, n - 1), FHASEN(i - 1, n - 1) * 57.29578f,
                           REFS(i - 1, 3, n - 1)));
    }
    L(" ");
    Write_CIF_Character_Set_Lines(u);
}

}  // namespace korvane
