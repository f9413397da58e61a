#include "report/end_of_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_file/write_control_file.h"
#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "report/final_state.h"
#include "report/anomalous_simulation.h"
#include "report/dimension_report.h"
#include "report/final_intensities.h"
#include "report/grace_file.h"
#include "report/igor_file.h"
#include "report/final_parameters.h"
#include "report/pattern_tables.h"
#include "report/setup_cell_content.h"
#include "report/setup_parameter_list.h"
#include "report/plot_files.h"
#include "report/profile_file.h"
#include "report/reflection_listing.h"
#include "report/refinement_analysis.h"
#include "report/side_files.h"
#include "report/spin_density_map.h"
#include "report/spr_file.h"
#include "report/zgf_files.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/setup_state.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"
#include "state/run_mode.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int Control_Unit = 1;
constexpr int Rpa_Unit = 2;
constexpr int Fou_Unit = 9;
constexpr int Hkl_Unit = 10;
constexpr int Prf_Unit = 17;
constexpr int Mic_Unit = 29;
constexpr int Viewer_Unit_Base = 130;

int n_patterns() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }  // NPATT past Max_Patterns would read past Pattern_Records
int n_phases() { return std::clamp(Run_Flags.Nph, 0, NPHT); }  // Nph past NPHT would read past Phase_Records
Pattern_Record& pattern(int p) { return Pattern_Records[p - 1]; }
Phase_Record& phase(int ph) { return Phase_Records[ph - 1]; }
bool active(int p) { return PAT_USED(p); }
bool integrated(int p) { return pattern(p).Integrated_Intensities; }

// Every open of a run file is followed by this test: the opener's message and a stop.
void open_or_stop(int kind, int p, int ph) {
    Open_Run_File(kind, p, ph);
    if (Engine_Error_Flag) Stop_Warning(ftext::fit(Engine_Error_Text, 132), 1);
}

std::string code() { return ftext::trimmed(CODFIL[0]); }


int atom_offset(int ph) {
    int n = 0;
    for (int q = 1; q < ph; ++q) n += phase(q).Nat;
    return n;
}

// The phase's number as it goes into file names: one digit below 10, two from 10 on.
std::string phase_digits(int ph) { return std::to_string(ph); }

// Step 9.3: magnetic CIF, viewer file and bond valence of every phase.
void structure_files_of_phases(int p) {
    const auto& w = End_Of_Run_Writers;
    for (int ph = 1; ph <= n_phases(); ++ph) {
        const Phase_Record& r = phase(ph);
        const int jbt = std::abs(r.Jbt);
        if (MAGNETIC_CIF_FLAG(ph)) {
            if (w.vesta_file) w.vesta_file(ph, p);
            if (w.magnetic_cif) w.magnetic_cif(code() + phase_digits(ph) + ".mcif", ph);
        } else if ((jbt == 1 || jbt == 10) && r.Nvk <= 2) {
            if (w.magnetic_cif_p1) w.magnetic_cif_p1(ph, atom_offset(ph));
        }
        if (r.Jvi != 1 && r.Jvi != 2 && jbt != 2 && jbt != 3) {
            const int unit = Viewer_Unit_Base + ph;
            const int mode = (jbt == 1 || jbt == 5) ? -1 : (jbt == 10 || r.Jbt == -6) ? -10 : 0;
            int linked = 0;
            if (jbt == 1 || jbt == 5) {
                // A magnetic phase goes into the file of the first earlier phase whose
                // title holds "magph" and its number anywhere, as in the cycles. Matching
                // only at the title's start would, for a title such as "LaMnO3 magph2",
                // rewrite the nuclear phase's file at the end without the magnetic block
                // that every cycle put there, and leave the magnetic structure in a
                // second file instead: the final viewer file of the refined structure
                // would lose its magnetic part.
                std::string tag = "magph" + std::to_string(ph);
                tag.resize(7, ' ');
                for (int q = 1; q < ph && linked == 0; ++q) {
                    if (ftext::pad(phase(q).Phase_Name, 164).find(tag) != std::string::npos) linked = q;
                }
            }
            if (!w.viewer_file) {
                // No viewer writer in this build: no empty file either.
            } else if (linked != 0) {
                // The magnetic block alone (mode = the linked phase): a file's header and
                // cell records would land a second time inside the linked phase's file.
                w.viewer_file(ph, atom_offset(ph), Viewer_Unit_Base + linked, linked);
            } else {
                const std::string name = code() + phase_digits(ph) + ".kvs";
                if (const rt::IoResult r = rt::open_write(unit, name, rt::Replace::at_close); r.ok())
                    w.viewer_file(ph, atom_offset(ph), unit, mode);
                else  // unopened, the phase's structure would be lost without a word
                    Stop_Warning(ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
            }
        } else if (r.Jvi == 1 || r.Jvi == 2) {
            if (w.sch_file) w.sch_file(ph);
        }
        if (r.Jdi == 3 || r.Jdi == 4) {
            if (w.bond_valence) w.bond_valence(ph);
        }
    }
    for (int ph = 1; ph <= n_phases(); ++ph)
        if (rt::is_open(Viewer_Unit_Base + ph)) rt::close(Viewer_Unit_Base + ph);
}

// Step 9.5: inputs of structure-solution programs chosen by |Fou|.
void structure_solution_inputs(int p) {
    const auto& w = End_Of_Run_Writers;
    const int fou = std::abs(pattern(p).Fou);
    if (fou == 2) {
        if (w.shelx_ins) w.shelx_ins(p);
    } else if (fou == 7) {
        if (w.superflip_input) w.superflip_input(p);
        if (w.edma_input) w.edma_input(p);
    } else if (fou >= 3) {
        if (w.density_map_template) w.density_map_template(p);
        if (pattern(p).Fou == 7) {
            if (w.superflip_input) w.superflip_input(p);
            if (w.edma_input) w.edma_input(p);
        }
    }
}

// Step 7: the background goes into YC (and into Y of a simulation); the extremes
// handed to the plot files.
void add_background(int p) {
    float bmin = 1.0e20f, ymax = 0.0f;
    if (!YC.allocated || !Y.allocated || YC.columns() < p || Y.columns() < p) return;  // a pattern past the columns, or none allocated, would read past YC and Y
    const bool sim = Simulated_Pattern(p);
    const Background_Pattern bp = Pattern_Background(p);
    for (int i = 1; i <= Pattern_Points(p); ++i) {
        const float b = Background_At_Point(bp, i);
        const float y = YC(i - 1, p - 1) + b;
        bmin = std::min(bmin, b);
        ymax = std::max({ymax, y, Y(i - 1, p - 1)});
        if (sim) Y(i - 1, p - 1) = y;
        YC(i - 1, p - 1) = y;
    }
    Final_Background_Min[p - 1] = bmin;
    Final_Intensity_Max[p - 1] = ymax;
    YC_Holds_Background = true;
}

bool in_active_pattern(int ph) {
    for (int q = 1; q <= n_patterns(); ++q)
        if (active(q) && phase(ph).Pattern[q - 1].Contribution != 0) return true;
    return false;
}

// Cell volume with its variance, and the variance of the scale factor, of phase ph in
// pattern p.
struct Volume_Terms {
    float V = 0.0f, V_Var = 0.0f, S_Var = 0.0f;
};
Volume_Terms volume_terms(int p, int ph) {
    const auto& v = CELL_VOLUME[ph - 1][p - 1];
    return {v[0], v[1], v[2]};
}

// Step 9.2: weight fractions of the phases in pattern p.
void weight_fractions(int p) {
    std::vector<Weight_Fraction_Input> in(static_cast<std::size_t>(n_phases()));
    for (int ph = 1; ph <= n_phases(); ++ph) {
        Phase_Pattern_Record& pp = phase(ph).Pattern[p - 1];
        const Volume_Terms vt = volume_terms(p, ph);
        Weight_Fraction_Input& w = in[static_cast<std::size_t>(ph - 1)];
        w.In_Active_Pattern = in_active_pattern(ph);
        w.Jbt = phase(ph).Jbt;
        w.Phase_In_Pattern = pp.Contribution;
        w.Scale = Phase_Pattern_Parameters[ph - 1][p - 1].Value[0];
        w.Scale_Variance = vt.S_Var;
        w.Volume = vt.V;
        w.Volume_Variance = vt.V_Var;
        w.ATZ = phase(ph).ATZ;
        w.Brind = pp.Brind;
    }
    Weight_Fractions(in, Weight_Fraction, Weight_Fraction_Sigma);
    for (int ph = 1; ph <= n_phases(); ++ph)
        if (in[static_cast<std::size_t>(ph - 1)].In_Active_Pattern)
            phase(ph).Pattern[p - 1].Brind = in[static_cast<std::size_t>(ph - 1)].Brind;
}

bool integrated_phase(int p, int ph) {
    const Phase_Pattern_Record& pp = phase(ph).Pattern[p - 1];
    return integrated(p) || Run_Flags.Cry == 4 || (std::abs(pp.Irf) == 4 && pp.Contribution != 0);
}

// Step 9.7: the final intensities of every phase present in pattern p, with their sums.
void phase_sections(int p) {
    Final_Pattern_Data data;
    bool built = false;
    for (int ph = 1; ph <= n_phases(); ++ph) {
        if (!in_active_pattern(ph) || phase(ph).Pattern[p - 1].Contribution == 0) continue;
        if (std::abs(phase(ph).Jbt) == 2) {
            open_or_stop(10, p, ph);
            Write_Phase_Hkl_Header(p, ph);
        }
        Write_Phase_Banner(p, ph);
        if (integrated_phase(p, ph)) {
            if (End_Of_Run_Writers.sx_agreement) End_Of_Run_Writers.sx_agreement(p, ph, 1, ICYCLE);
            continue;
        }
        if (!built) {
            Build_Final_Pattern(p, data);
            built = true;
        }
        Final_Phase_Result res;
        std::vector<Final_Reflection> per_reflection;
        float bad_m = 0.0f;
        if (!Final_Phase_Intensities(data.View, Final_Bragg_Phase(p, ph), ph, data.Reflections, data.Magnetic, res,
                                     bad_m, &per_reflection)) {
            Write_Lines(7, Pearson_VII_Refusal_Lines(bad_m));
            Stop_Warning(Pearson_VII_Refusal_Message, 1);
            return;
        }
        Write_Phase_Reflections(p, ph, data, per_reflection);
        CHI2_INT_SUM[p - 1][ph - 1] = res.Chi2;
        RF_PHASE[p - 1][ph - 1] = res.R_F;
        IOBS_SUM[p - 1][ph - 1] = res.Sum_Iobs;
        RBRAGG[p - 1][ph - 1] = res.R_Bragg;
        phase(ph).Pattern[p - 1].R_Bragg = res.R_Bragg;
    }
}

// Step 9.8: the Bragg block on the listings and the archive records.
void bragg_block(int p) {
    std::vector<Bragg_Block_Phase> phases;
    for (int ph = 1; ph <= n_phases(); ++ph) {
        const Phase_Record& r = phase(ph);
        const Volume_Terms vt = volume_terms(p, ph);
        Bragg_Block_Phase b;
        b.Number = ph;
        b.Jbt = r.Jbt;
        b.Irf = r.Pattern[p - 1].Irf;
        b.Title = r.Phase_Name;
        b.R_Bragg = RBRAGG[p - 1][ph - 1];
        b.R_F = RF_PHASE[p - 1][ph - 1];
        b.Volume = vt.V;
        b.Volume_Sigma = std::sqrt(std::fabs(vt.V_Var));
        b.Fraction = Weight_Fraction[ph - 1];
        b.Fraction_Sigma = Weight_Fraction_Sigma[ph - 1];
        b.ATZ = r.ATZ;
        b.Brind = r.Pattern[p - 1].Brind;
        phases.push_back(b);
    }
    const Bragg_Block block = Bragg_Block_Lines(p, phases, Run_Flags.Rpa >= 1);
    Write_Lines(7, block.Lines);
    Write_Lines(8, block.Lines);
    if (Run_Flags.Rpa >= 1) Write_Lines(Rpa_Unit, block.Archive);
}

// Step 9.14: the profile file of the pattern in the layout its Prf asks for.
void pattern_files(int p) {
    const int prf = pattern(p).Prf;
    if (prf == 0 || integrated(p)) return;
    if (pattern(p).Ins == -11) Reread_Counting_Time_Data(p);
    const float bmin = Final_Background_Min[p - 1], ymax = Final_Intensity_Max[p - 1];
    const int nref = Pattern_Reflections(p);
    switch (prf) {
        case 4:
            Write_Plot_Files_Free(p, nref, bmin, ymax);
            return;
        case 5:
            Write_Plot_Files_Integer(p, nref, bmin, ymax);
            return;
        case 6:
            Write_Plot_Files_Real(p, nref, bmin, ymax);
            return;
        case 7:
            Write_Grace_Project(p, nref, ymax, Pattern_Points(p));
            return;
        default:
            break;
    }
    open_or_stop(11, p, 0);
    if (prf == 1)
        Write_Fixed_Column_Profile_File(p, Total_Propagation_Vectors(), Pattern_Reflections(p),
                                        pattern(p).Global_Parameters[0], Final_Intensity_Max[p - 1]);
    if (prf == 2) Write_Igor_File(p, nref, Run_Flags.Nph, Pattern_Points(p));
    if (std::abs(prf) == 3)
        Write_Profile_File(p, Pattern_Reflections(p), Total_Propagation_Vectors(), Final_Background_Min[p - 1],
                           Final_Intensity_Max[p - 1]);
    rt::close(Prf_Unit);
}

// Step 14: the CIF files of the run.
void cif_files() {
    const auto& w = End_Of_Run_Writers;
    const int rpa = Run_Flags.Rpa;
    if (!(rpa == -1 || rpa == -4 || rpa == -5) || Phase_Records[0].MAG_ONLY) return;
    if (w.vesta_file) w.vesta_file(0, n_patterns());
    const int nph = Run_Flags.Nph;
    auto file_code = [&](int p) { return rpa == -1 ? code() : ftext::trimmed(CODFIL[p]); };
    if (Run_Flags.Cry != 0) {
        if (w.cif_report) w.cif_report(code() + ".cif", nph, 1);
    } else if (n_patterns() == 1) {
        if (w.cif_report) w.cif_report(file_code(1) + ".cif", nph, 1);
        if (!integrated(1) && w.cif_powder_section)
            w.cif_powder_section(ftext::trimmed(CODFIL[1]) + "_prof.cif", 1);
    } else {
        for (int p = 1; p <= n_patterns(); ++p) {
            const std::string name = file_code(p) + "_" + std::to_string(p) + ".cif";
            if (!integrated(p) && w.cif_powder_section)
                w.cif_powder_section(ftext::trimmed(CODFIL[p]) + "_prof.cif", p);
            if (w.cif_report) w.cif_report(name, nph, p);
        }
    }
}

}  // namespace

bool Simulated_Pattern(int p) {
    const int job = pattern(p).Job;
    return std::abs(job) >= 2 && job != 4;
}

int ANOMALOUS_CODE(int p) { return pattern(p).Anm; }

// Magnetic phases described by basis functions with Isy 2, and the phases of magnetic
// superspace groups.
bool MAGNETIC_CIF_FLAG(int ph) {
    const Phase_Record& r = phase(ph);
    return (std::abs(r.Jbt) == 10 && r.Isy == 2) || r.Jbt == -6;
}

int COMMANDS_INDEX(int ph) { return phase(ph).Domain_Set_Number; }
int SEQUENTIAL_MODE() { return Sequential_Mode; }

Control_File_Decision Decide_Control_File(int pcr, int cry, bool simulated_present, float chi2_initial,
                                          float final_chi2, int sequential_mode) {
    if (pcr == 0) return {0, false};
    if (std::abs(cry) < 2 && !simulated_present && pcr != 2) {
        if (1.2f * chi2_initial > final_chi2 || sequential_mode == 1) return {pcr, false};
        return {2, true};
    }
    return {pcr, false};
}

void Write_Final_Control_File(bool simulated_present) {
    const Control_File_Decision d = Decide_Control_File(Run_Flags.Pcr, Run_Flags.Cry, simulated_present,
                                                        CHI2_INITIAL, GLOBAL_CHI_2, SEQUENTIAL_MODE());
    if (d.Pcr != 0) {
        Run_Flags.Pcr = d.Pcr;
        Restore_User_Cell_Limits();
        Write_Control_File();
        if (d.Warning) {
            Write_Message(" W A R N I N G! ");
            Write_Message(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
            Write_Message(" Current parameters are saved in a file of extension NEW ");
        }
        // The writer only leaves its failure in its state: say it, so that the user
        // does not take the refined values for saved.
        // An unsaved control file fails the run.
        if (Control_File_Error_State.Flag) Stop_Warning(" => " + Control_File_Error_State.Text, 1);
    }
    rt::close(Control_Unit);
    if (rt::is_open(Pcr_New_Unit)) rt::close(Pcr_New_Unit);
}

void End_Of_Run_Report(int& n_dim) {
    (void)n_dim;
    const auto& w = End_Of_Run_Writers;
    const int npatt = n_patterns();
    const int nph = n_phases();

    // 1. Results cleared; simulations and the anomalous reference found.
    for (auto* t : {&RBRAGG, &RF_PHASE, &IOBS_SUM, &CHI2_INT_SUM})
        for (auto& row : *t) row.fill(0.0f);
    Weight_Fraction.fill(0.0f);
    Weight_Fraction_Sigma.fill(0.0f);
    bool SIMULATED_PRESENT = false;
    int anomalous_reference = 0;
    for (int p = 1; p <= npatt; ++p) {
        if (!active(p)) continue;
        if (Simulated_Pattern(p)) SIMULATED_PRESENT = true;
        if (pattern(p).Ppl >= 2 && pattern(p).Ppl <= 4) Write_Background_File(p);
        if (ANOMALOUS_CODE(p) == -1) anomalous_reference = p;
    }

    // 2. Anomalous differences against the reference pattern.
    if (anomalous_reference != 0)
        for (int p = 1; p <= npatt; ++p) {
            const int r = anomalous_reference;
            if (ANOMALOUS_CODE(p) == 1) {
                Write_Anomalous_Difference_Plot(p, r, Pattern_Points(p), Pattern_Points(r));
                Write_Message(" Calculating Anomalous_Difference_Patterns ");
            } else if (ANOMALOUS_CODE(p) == 2) {
                Write_Simulated_Anomalous_Files(p, r, Pattern_Points(p));
                Write_Message(" Calculating Anomalous_Simulated_Difference_Patterns ");
            }
        }

    // 3. ATZ of the phases from the current atoms.
    for (int ph = 1; ph <= nph; ++ph) {
        const int jbt = std::abs(phase(ph).Jbt);
        if (phase(ph).Jbt == 0 || jbt == 4 || jbt == 6 || jbt == 10) {
            // Occupancy scale, multiplicities and chemical occupancies again from the
            // refined atoms (the export writers read them); an ATZ that the set-up
            // calculated follows them, one given in the control file stays: the set-up
            // listed it as the ATZ of the weight fractions, and the rewritten control
            // file would otherwise lose the user's value.
            float fw = 0.0f;
            float atz = phase(ph).ATZ;
            if (w.atom_info)
                w.atom_info(ph, fw, atz, 0);
            else
                Write_Atom_Info(ph, fw, atz, 0);
            if (Setup_Phases[static_cast<std::size_t>(ph - 1)].ATZ_Calculated) phase(ph).ATZ = atz;
        }
    }

    // 4. The control file.
    Write_Final_Control_File(SIMULATED_PRESENT);

    // 5. Mode structures and magnetic-domain viewer files.
    for (int ph = 1; ph <= nph; ++ph)
        if (std::abs(phase(ph).Jbt) == 6 && w.mode_structures) w.mode_structures(ph, phase(ph).Nat);
    for (int ph = 1; ph <= nph; ++ph)
        if (COMMANDS_INDEX(ph) != 0 && w.viewer_domain_files) w.viewer_domain_files(ph);

    // 6. Correlations (and the inverse matrix).
    if (NREFPAR >= 2 && Run_Flags.Mat != 0) Write_Lines(7, Correlation_Lines(NREFPAR, Run_Flags.Mat));

    // 7. Per-point contributions, then the background into the calculated patterns.
    for (int p = 1; p <= npatt; ++p) {
        if (!active(p)) continue;
        if (pattern(p).Ipr == -1 && Run_Flags.Cry == 0) Write_Spr_File(p, Pattern_Points(p));
        add_background(p);
    }

    // 8. The time-of-flight resolution table.
    Open_TOF_Table();

    // 9. The pattern loop.
    for (int p = 1; p <= npatt; ++p) {
        if (!active(p)) continue;
        TOF_Table_Bank_Header(p);
        weight_fractions(p);
        structure_files_of_phases(p);
        if (pattern(p).Fou != 0) open_or_stop(7, p, 0);
        if (pattern(p).Hkl != 0 && pattern(p).Hkl != 10) open_or_stop(8, p, 0);
        if (Run_Flags.Rpa == 2) open_or_stop(9, p, 0);
        structure_solution_inputs(p);
        if (Run_Flags.Rpa == 2) Write_Sav_Header(p);
        phase_sections(p);
        if (Run_Flags.Cry == 0 && !integrated(p)) bragg_block(p);
        if (Run_Flags.Rpa == 2) Write_Sav_End();
        // Job 4 holds observed counts: noise drawn on them would overwrite the data
        // that the profile files still show.
        if (Simulated_Pattern(p) && Run_Flags.Dum != 0) Write_Simulated_Pattern(p);
        for (int ph = 1; ph <= nph; ++ph) {
            if (w.sx_data_kind && w.sx_data_kind(p, ph) == 2 && p == 1 && pattern(1).Fou == 4) {
                Write_Message(" => Generating binary file with calculated spin density ...");
                Write_Spin_Density_Map(p, ph, atom_offset(ph), phase(ph).Nat, w.spin_density_sf);
            }
            if (phase(ph).Jdi != 0 && p == 1 && w.atm_file) w.atm_file(ph, atom_offset(ph));
        }
        if (Run_Flags.Cry != 0) break;
        if (Save_Calc_Files && SEQUENTIAL_MODE() >= 1) Write_Calculated_Pattern_File(p, Final_Intensity_Max[p - 1]);
        pattern_files(p);
        if (pattern(p).Ipr == 1) Write_Obs_Calc_Table(p);
        for (int ph = 1; ph <= nph; ++ph) {
            const Phase_Record& r = phase(ph);
            const int irf = r.Pattern[p - 1].Irf;
            if (r.Isy != 0 && irf < 1 && irf != -4 && !MAGNETIC_CIF_FLAG(ph) && w.magnetic_sf_file)
                w.magnetic_sf_file(p, Pattern_Reflections(p), ph);
        }
        TOF_Table_Bank_End(p);
    }
    Close_TOF_Table();

    // 10. Reflection files closed.
    for (int p = 1; p <= npatt; ++p)
        if (pattern(p).Fou != 0) rt::close(Fou_Unit);
    for (int p = 1; p <= npatt; ++p)
        if (pattern(p).Hkl != 0) rt::close(Hkl_Unit);

    // 11. Analysis of the refinement of every refined powder pattern.
    if (Run_Flags.Cry == 0)
        for (int p = 1; p <= npatt; ++p)
            if (!integrated(p) && std::abs(pattern(p).Job) < 2 && NREFPAR != 0 && pattern(p).Ana != 0)
                Analyse_Refinement(p, Run_Flags.Nph, NREFPAR, CHI2_INT_SUM[p - 1], RBRAGG[p - 1], RF_PHASE[p - 1],
                                   IOBS_SUM[p - 1]);

    // 12. The final list of parameters.
    Write_Lines(7, Final_Parameter_Lines(NREFPAR, Run_Flags.Cry));

    // 13. The background array refilled for every pattern.
    for (int p = 1; p <= npatt; ++p) {
        if (!BK.allocated || BK.columns() < p) break;  // a pattern past the columns, or none allocated, would read past BK
        const Background_Pattern bp = Pattern_Background(p);
        std::vector<float> b(static_cast<std::size_t>(std::max(0, Pattern_Points(p))));
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = Background_At_Point(bp, static_cast<int>(i) + 1);
        for (std::size_t i = 0; i < b.size(); ++i) BK(static_cast<int>(i), p - 1) = b[i];
    }

    // 14. CIF files.
    cif_files();

    // 15. The sequential results file.
    if (Run_Flags.Rpa < -1) {
        std::vector<Seq_Phase_Values> phases(static_cast<std::size_t>(nph));
        for (int ph = 1; ph <= nph; ++ph) {
            const Volume_Terms vt = volume_terms(1, ph);
            phases[static_cast<std::size_t>(ph - 1)] = {RBRAGG[0][ph - 1],       RF_PHASE[0][ph - 1],
                                                        vt.V,                    std::sqrt(std::fabs(vt.V_Var)),
                                                        Weight_Fraction[ph - 1], Weight_Fraction_Sigma[ph - 1]};
        }
        Write_Seq_File(phases);
    }

    // 16. Closing line of the summary archive.
    if (Run_Flags.Rpa >= 1) rt::write(Rpa_Unit, "(80A1)", std::vector<std::string>(80, "-"));
    rt::close(Rpa_Unit);
    rt::close(Mic_Unit);

    // 17. Phase contributions.
    for (int p = 1; p <= npatt; ++p) {
        if (pattern(p).Ipr < 2) continue;
        for (int ph = 1; ph <= nph; ++ph) {
            const Phase_Record& r = phase(ph);
            if (r.Pattern[p - 1].Contribution == 0) continue;
            if (w.phase_contributions)
                w.phase_contributions(p, ph, (std::abs(r.Jbt) == 10 && r.Isy == 2) ? -1 : 0);
        }
    }

    // 18. The dimensions of the run.
    Write_Dimension_Report(7);
}

}  // namespace korvane
