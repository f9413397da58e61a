// Grouping of the numors of a command into output files and the writing of each file's
// pattern (single-crystal numors go to the reciprocal-space grid instead).
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ardvell/finish_prompt.h"
#include "fetchnum/fetchnum_options.h"
#include "fetchnum/fetchnum_run.h"
#include "fetchnum/vertical_integration.h"
#include "maps/detector_geometry.h"
#include "messages/messages.h"
#include "numors/calibration_files.h"
#include "numors/current_instrument.h"
#include "numors/numors_to_pattern.h"
#include "patterns/pattern_writers.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "runtime/unformatted.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace fetchnum {

namespace ftext = odx::ftext;

namespace {

std::string six(int n) { return odx::Numor_Six_Digits(n); }

// The index counts from zero in whichever list the powder flag selects. That flag has to agree
// with the list the numors were read into, because the other list is not looked at.
int numor_number(int j) {
    return Options.powder ? Powder_Numors[std::size_t(j)].numor : SXTAL_Numors[std::size_t(j)].numor;
}

// The sample temperature, the third of the record, of a powder or a single-crystal numor.
float sample_temperature(int j) {
    return Options.powder ? Powder_Numors[std::size_t(j)].conditions[2] : SXTAL_Numors[std::size_t(j)].conditions[2];
}

// Group numbers by temperature windows of half-width dT; false (after the warning list)
// when a numor lies on a border.
bool temperature_windows(int k, float dt, std::vector<int>& group, std::vector<float>& temperature, int& files) {
    // Without a numor there is no window (and no temperature to start from).
    float tmin = k > 0 ? sample_temperature(0) : 0.0f, tmax = tmin;
    // The extremes fix where the windows start and how far they have to reach. The loop starts at
    // the second numor since both already hold the temperature of the first.
    for (int j = 1; j < k; ++j) {
        tmin = std::min(tmin, sample_temperature(j));
        tmax = std::max(tmax, sample_temperature(j));
    }
    rt::write_record(Log_Unit, "");
    rt::write(Log_Unit, "(a,f8.4,a)", " => Adding numors by dT range: ", dt, " K");
    rt::write_record(Log_Unit, "");
    // The last window has to reach past tmax. Centres start at tmin and lie 2 dT apart, and the
    // loop goes on while the centre is below tmax + dT. With 10, 11 and 12 K and dT 1 the centres
    // are 10 and 12, and 14 ends the loop. It needs dT above zero to advance, which the caller
    // tests first.
    const float upper = tmax + 2.0f * dt;
    float c = tmin;
    int g = 1;
    while (k > 0 && upper > c + dt) {
        bool any = false;
        for (int j = 0; j < k; ++j) {
            // The comparison is strict, so a temperature exactly dT from two centres belongs to
            // neither. With centres 10 and 12 and dT 1, a numor at 11 K keeps group 0.
            if (std::fabs(sample_temperature(j) - c) < dt) {
                group[std::size_t(j)] = g;
                temperature[std::size_t(j)] = sample_temperature(j);
                any = true;
            }
        }
        c += 2.0f * dt;
        // A window without numors uses up no number, so the groups run from 1 without gaps. With
        // 10.0, 10.4 and 13.0 K and dT 0.5 the centres are 10, 11, 12 and 13; the two in the
        // middle are empty, and 13.0 K becomes group 2.
        if (any) ++g;
    }
    files = g - 1;
    for (int j = 0; j < k; ++j) {
        rt::write(Log_Unit, "(a,a,a,i5,a,f8.3)", "      Numor: ", six(numor_number(j)), "  Interval: ",
                  group[std::size_t(j)], " Temperature(K): ", temperature[std::size_t(j)]);
    }
    bool border = false;
    // Group 0 is the mark for "in no window". This relies on the caller handing in the vector
    // filled with zeros.
    for (int j = 0; j < k; ++j) border = border || group[std::size_t(j)] == 0;
    if (!border) return true;
    odx::Show_Error("Some Numors weren't selected to be added in a particular range");
    rt::write_record(Log_Unit, "");
    rt::write_record(Log_Unit, " => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)");
    for (int j = 0; j < k; ++j) {
        const std::string line = rt::format("(a,a,a,i5)", "    Numor: ", six(numor_number(j)), "  Interval: ",
                                            group[std::size_t(j)]);
        rt::write_record(rt::screen_unit, line);
        rt::write_record(Log_Unit, line);
    }
    return false;
}

// The efficiency table of a PWC calibration: int32 128, 128, then efficiency x 1000 of
// every active cell (cell fastest), 0 elsewhere.
void write_pwc_efficiencies(const odx::Detector_Calibration_Type& cal) {
    // The table is a side product: if its file cannot be opened the function returns quietly and
    // the pattern is still made.
    constexpr int unit = 25;
    if (!rt::open_unformatted_write(unit, "calib_pwc.bin", rt::Access::stream).ok()) return;
    std::vector<std::int32_t> v;
    v.reserve(2 + 128 * 128);
    v.push_back(128);
    v.push_back(128);
    for (int t = 0; t < 128; ++t) {
        for (int i = 0; i < 128; ++i) {
            // Both tables are checked against their own size, so a calibration smaller than 128 x
            // 128 still fills the whole file: a cell beyond the active table counts as off, one
            // beyond the efficiencies as 0.
            const bool on = i < cal.Active.rows() && t < cal.Active.cols() && cal.Active(i, t);
            const float e = i < cal.Efficiencies.rows() && t < cal.Efficiencies.cols() ? cal.Efficiencies(i, t) : 0.0f;
            // Rounding to the nearest integer keeps three decimals, so an efficiency of 0.985 is
            // stored as 985.
            v.push_back(on ? std::int32_t(std::lround(e * 1000.0f)) : 0);
        }
    }
    rt::write_stream(unit, v.data(), v.size() * sizeof(std::int32_t));
    rt::close(unit);
}

// Takes all k numors into one grid, whatever groups they were given. At least one numor must have
// been read, since the first supplies the orientation; the caller ensures it by coming here only
// from its loop over files, which is empty when k is 0.
void single_crystal_grid(int k) {
    const Retrieval_Options& o = Options;
    rt::write_record(rt::screen_unit, " => Now we have to construct I(qh,qk,ql)");
    const auto& first = SXTAL_Numors[0];
    odx::Mat3 ub = first.ub;
    float wave = first.wavelength;
    // A matrix read from a file replaces that of the first numor. The wavelength is replaced only
    // if the file gave one too, otherwise the numor's own stays in use with the new matrix.
    if (o.ub_read) {
        ub = o.ub;
        if (o.wavelength_read) wave = o.ub_wavelength;
    }
    // Orientation and detector geometry are handed over through shared state of the library, which
    // the grid construction reads at its start. Both must therefore be set before it is called.
    odx::Set_Current_UB(wave, ub);
    const std::string ins = odx::Upper_Case(ftext::adjustl(o.instrument));
    if (ins == "SCD") {
        odx::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
    } else {
        odx::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
    }
    Construct_Intensity_Grid(SXTAL_Numors, k);
}

}  // namespace

// Gives each numor a group number from 1 up, then makes one pass per group: build the name, mark
// the members, form the pattern and write it. Group numbers above the file count are never
// visited, and with no numors the loop does not run at all.
void Group_And_Write_Patterns(int k, double t1) {
    const Retrieval_Options& o = Options;
    // A negative k is raised to 0 before the conversion, since as an unsigned size it would become
    // enormous.
    std::vector<int> group(std::size_t(std::max(k, 0)), 0);
    std::vector<float> temperature(std::size_t(std::max(k, 0)), 0.0f);
    std::vector<bool> active(std::size_t(std::max(k, 0)), false);
    int files = 0;
    if (!o.add) {
        for (int j = 0; j < k; ++j) group[std::size_t(j)] = j + 1;
        files = k;
    } else if (o.add_block > 0) {
        for (int j = 0; j < k; ++j) group[std::size_t(j)] = j / o.add_block + 1;
        // The integer division leaves an incomplete last block out. Ten numors added 3 at a time
        // give groups 1, 1, 1, 2, 2, 2, 3, 3, 3, 4 but only 3 files, so the tenth numor is in no
        // output.
        files = k / o.add_block;
        rt::write(Log_Unit, "(a,i6,a,i6)", " => Number of files to be created by adding: ", o.add_block, " numors at a time:", files);
    } else if (o.add_dt > 0.0f) {
        if (!temperature_windows(k, o.add_dt, group, temperature, files)) ardvell::Finish_Prompt(1);
    } else {
        for (int j = 0; j < k; ++j) group[std::size_t(j)] = 1;
        // Without a numor read there is nothing to add and no numor to name a file after.
        files = k > 0 ? 1 : 0;
        rt::write_record(Log_Unit, " => All Numors have been added in a single file");
    }
    const double t = rt::cpu_time();
    const std::string cpu = rt::format("(a,f8.2,a)", " => CPU-time for copying-reading data: ", t - t1, " seconds");
    rt::write_record(rt::screen_unit, cpu);
    rt::write_record(Log_Unit, "");
    rt::write_record(Log_Unit, cpu);
    rt::write_record(Log_Unit, "");
    const std::string code = ftext::adjustl(o.code);
    if (files >= 6) {
        // The channel is shared by all commands of the run, so a buffer file still open from an
        // earlier command is closed before the channel is given to the new one.
        if (Buffer_File_Open) rt::close(Buffer_Unit);
        rt::open_write(Buffer_Unit, code + ".buf");
        Buffer_File_Open = true;
        rt::write_record(Log_Unit, "");
        rt::write_record(Log_Unit, " => The buffer file: " + code + ".buf  has been created");
        rt::write_record(Log_Unit, "");
    }
    const std::string ins = odx::Upper_Case(ftext::adjustl(o.instrument));
    for (int g = 1; g <= files; ++g) {
        int first_of_group = -1;
        for (int j = 0; j < k && first_of_group < 0; ++j)
            if (group[std::size_t(j)] == g) first_of_group = j;
        std::string name;
        if (o.temperature_label && first_of_group >= 0 && o.powder) {
            name = code + "_" + six(numor_number(first_of_group)) + "_" +
                   rt::format("(f6.1)", Powder_Numors[std::size_t(first_of_group)].conditions[2]) + "K";
            // The last dot is the decimal point of the temperature, even when the code contains
            // dots itself. This has to happen before the extension is added, whose dot would be
            // found instead. Numor 200 at 10.0 K with code tw becomes tw_000200_10p0K once the
            // padding blanks are removed.
            if (const auto dot = name.rfind('.'); dot != std::string::npos) name[dot] = 'p';
            name = odx::Remove_Blanks(name);
        } else if (!o.add) {
            name = code + "_" + six(first_of_group >= 0 ? numor_number(first_of_group) : 0);
        } else {
            name = code + "_" + rt::format("(i4.4)", g);
        }
        if (o.detector > 0) name = ftext::adjustl(name) + "_Det_" + rt::format("(i3.3)", o.detector);
        // Without a given format the extension is .xys. A format other than 0, 1 or 2 gets no
        // extension, and no writer below is called for it.
        if (!o.format_given || o.format == 1) {
            name += ".xys";
        } else if (o.format == 0 || o.format == 2) {
            name += ".dat";
        }
        // The pattern routines receive the whole list of numors and this mask, so the mask is
        // rebuilt in full for every group.
        for (int j = 0; j < k; ++j) active[std::size_t(j)] = group[std::size_t(j)] == g;

        // Pattern, calibration and options are created anew for each file, so nothing of one group
        // leaks into the next. The price is that the calibration file is read again each time.
        odx::Diffraction_Pattern pattern;
        odx::Detector_Calibration_Type calibration;
        bool calibrated = false;
        const bool normalise = o.normalisation > 0.01f;
        auto read_calibration = [&](const std::string& as) {
            if (ftext::adjustl(o.calibration_file).empty()) return;
            // The error flag is shared, so it is cleared first; otherwise an earlier failure would
            // be taken for one of this file. If the reading fails, the message is shown and the
            // group goes on uncalibrated.
            odx::Reset_Numor_Error();
            odx::Read_Calibration_File(o.calibration_file, as, calibration);
            if (odx::Numor_Error_Flag) {
                odx::Show_Error(odx::Numor_Error_Message);
                return;
            }
            calibrated = true;
        };
        odx::Numor_Pattern_Options opt;
        if (ins == "PWB" || ins == "PWD") {
            read_calibration(ins);
            if (calibrated) {
                rt::write_record(rt::screen_unit, " => Calibration file: " + ftext::adjustl(o.calibration_file));
                rt::write_record(Log_Unit, "");
                rt::write_record(Log_Unit, " => Calibration file: " + ftext::adjustl(o.calibration_file));
            }
            // Whether to normalise is decided from one setting, but the value passed for these two
            // instruments is the signed one, which is carried over between commands.
            if (normalise) opt.norm = o.signed_normalisation;
            if (calibrated) {
                opt.calibration = &calibration;
                // Both choices need a calibration, and angular positions win when both are set.
                if (o.angular_positions) {
                    opt.use_angles = true;
                } else if (o.permutation) {
                    opt.use_order = true;
                }
            }
            odx::Powder_Numors_To_Pattern(Powder_Numors, k, active, pattern, opt);
        } else if (ins == "PWA" || ins == "LQA") {
            read_calibration(ins);
            if (normalise) opt.norm = o.normalisation;
            if (ins == "LQA" && o.detector > 0) opt.lqa_bank = o.detector;
            if (calibrated) opt.calibration = &calibration;
            odx::Powder_Numors_To_Pattern(Powder_Numors, k, active, pattern, opt);
        } else if (ins == "PWC") {
            read_calibration("PWC");
            if (calibrated) write_pwc_efficiencies(calibration);
            // An absent normalisation or calibration is passed as an empty optional or a null
            // pointer, not as a special number.
            Integrate_Vertical_Cells(Powder_Numors, k, active, o.excluded_detectors, pattern,
                                     normalise ? std::optional<float>(o.normalisation) : std::nullopt, o.vertical_percentage,
                                     calibrated ? &calibration : nullptr);
            if (odx::Numor_Error_Flag) odx::Show_Error(odx::Numor_Error_Message);
        } else if (ins == "SCK" || ins == "SCB" || ins == "SCD") {
            single_crystal_grid(k);
            // The grid already holds every numor, so the remaining groups are skipped; going on
            // would ask for the box again.
            return;
        } else {
            odx::Show_Info("Not yet implemented");
            return;
        }
        rt::write_record(rt::screen_unit, " => Writing file: " + ftext::adjustl(name));
        rt::write_record(Log_Unit, " => Writing file: " + ftext::adjustl(name));
        if (Buffer_File_Open) rt::write_record(Buffer_Unit, ftext::adjustl(name));
        const float own_min = pattern.xmin, own_max = pattern.xmax;
        // The pattern is fresh for each file, so the shift is applied once: with 0.1 a point at
        // 5.0 is written at 5.1.
        for (float& x : pattern.x) x += o.zero_shift;
        const float lo = o.xmin_given ? o.xmin : own_min;
        const float hi = o.xmax_given ? o.xmax : own_max;
        const std::span<const bool> mask(o.excluded_cells.data(), o.excluded_cells.size());
        if (o.format == 0) {
            odx::Write_Pattern_Free_Format(name, pattern, mask, lo, hi);
        } else if (o.format == 1) {
            odx::Write_Pattern_XYSigma(name, pattern, mask, lo, hi);
        } else if (o.format == 2) {
            odx::Write_Pattern_Instrument_Format(name, pattern, mask, lo, hi);
        }
        // A pattern file that could not be opened is said so, and the run counts as failed.
        if (o.format >= 0 && o.format <= 2 && odx::Pattern_Error_Flag) {
            odx::Show_Error(odx::Pattern_Error_Message);
            // The failure is only counted here, and the loop goes on with the next group.
            ++Run_Failures;
        }
    }
}

}  // namespace fetchnum
