// Listing of the stacking model in the output file, once per run, before the atom
// coordinates are scaled.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stackfold_run.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"

namespace stackfold {

namespace {

// The calculation section of the listing and, for a refinement against data, the
// experimental section, as the structure file gives them.
void write_calculation_sections(int unit) {
    // The values come from several places: Engine_Model, Stacking_Model, the least-squares
    // conditions and the optimizer settings held outside the models.
    const Engine_Model_Type& m = Engine_Model;
    auto as_is = [unit](const std::string& text) { rt::write(unit, "(a)", text); };
    as_is(" CALCULATION  ");
    // run_mode selects the block: 0 a simulation, 3 the local optimizer, 4 the Levenberg-Marquardt
    // fit.
    if (run_mode == 0) {
        as_is(" SIMULATION");
        // Within a simulation only calc_kind 3 is written as a powder pattern; any other value
        // gives the selected-area entry.
        if (calc_kind == 3) {
            as_is(" ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
            rt::write(unit, "(a,3f10.4,a,g14.5,a,f10.4)", "POWDER", m.th2_min, m.th2_max, m.d_theta, "    ScaleF ",
                      Stacking_Model.scale_factor, "   Bckg_Level ", Stacking_Model.bckg_level);
        } else {
            as_is(" !Selected Area Diffraction Pattern:: i_plane, l_upper, loglin, brightness");
            rt::write(unit, "(a,i7,f11.4,i7,f10.4)", "SADP", m.i_plane, m.l_upper, m.loglin, m.brightness);
        }
    } else if (run_mode == 3) {
        as_is(" LOCAL_OPTIMIZER   " + opt_method);
        rt::write(unit, "(a,i4)", " MXFUN  ", opt_mxfun);
        rt::write(unit, "(a,f10.4)", " EPS  ", opt_eps);
        rt::write(unit, "(a,i2)", " IOUT  ", opt_iout);
        rt::write(unit, "(a,f10.7)", " ACC  ", opt_acc);
    } else if (run_mode == 4) {
        as_is(" LMA");
        // The box percentage is written only when the constraint is switched on; the other
        // conditions always appear.
        if (lsq_conditions.constr) rt::write(unit, "(a,f5.2)", " BOXP    ", lsq_conditions.percent);
        rt::write(unit, "(a,i4)", " CORRMAX    ", lsq_conditions.corrmax);
        rt::write(unit, "(a,i4)", " MAXFUN     ", lsq_conditions.ncyc);
        rt::write(unit, "(a,f10.4)", " TOL     ", lsq_conditions.tol);
        rt::write(unit, "(a,i2)", " Nprint     ", lsq_conditions.nprint);
    } else {
        // An unknown mode is reported on channel 6 only. The listing then shows the CALCULATION
        // heading with nothing under it.
        rt::write_list(6, "ERROR writing *.dmp file: Problem with calculation section");
    }
    as_is("");
    as_is("");
    // Only the two refinement modes compare with measured data, so a simulation ends without this
    // section.
    if (run_mode == 3 || run_mode == 4) {
        as_is("");
        as_is(" EXPERIMENTAL");
        as_is(" FILE  " + obs_file);
        // The count and the pairs of limits are left out together when no region is excluded.
        if (n_excluded > 0) {
            rt::write(unit, "(a,i2)", " EXCLUDED_REGIONS  ", n_excluded);
            for (int r = 0; r < n_excluded; ++r) rt::write(unit, "(2f10.4)", excl_low[std::size_t(r)], excl_high[std::size_t(r)]);
        }
        as_is(" FFORMAT  " + file_format);
    }
}

}  // namespace

// Writes the whole model to the given unit in a fixed order and changes none of it. Atom types
// must be assigned beforehand, because atom_type - 1 indexes the species tables;
// Read_Scattering_Factor_File does this.
void DUMP(const std::string& file_name, int unit) {
    const Engine_Model_Type& m = Engine_Model;
    // Two writers: line puts a blank in column 1, as_is writes the text as given.
    auto line = [unit](const std::string& text) { rt::write(unit, "(1x,a)", text); };
    auto as_is = [unit](const std::string& text) { rt::write(unit, "(a)", text); };
    const std::string rule = " " + std::string(69, '-');
    as_is("");
    as_is(rule);
    as_is(" Writing input data parameter read in file " + odx::ftext::trimmed(file_name));
    as_is(rule);
    as_is("");
    as_is("TITLE:");
    as_is(Stacking_Model.title);
    // Right-aligns the label in 40 columns so that the numbers line up. "Number of layers = " has
    // 19 characters and gets 21 blanks. A label must not exceed 40, since the subtraction is
    // unsigned.
    auto count = [&](const char* label, int v) { rt::write(unit, "(1x,a40,i4)", std::string(40 - std::string(label).size(), ' ') + label, v); };
    count("Number of layers = ", m.n_layers);
    count("Number of unique layers = ", m.n_unique_layers);
    count("Number of different atom types = ", m.n_atom_types);
    // The model holds the cell angle in radians; the listing shows it in degrees.
    rt::write(unit, "(a,3f12.6,f12.2)", " cell_a,      cell_b,      cell_c,      cell_gamma ", m.cell_a, m.cell_b, m.cell_c,
              m.cell_gamma * m.rad2deg);
    if (m.finite_width) {
        if (m.width_a < 10000.0) {
            rt::write(unit, "(1x,a,a,a,f9.2,a)", "layer characteristic ", "width along a", " = ", m.width_a, " Angstroms");
            if (m.width_b < 10000.0) {
                rt::write(unit, "(1x,a,a,a,f9.2,a)", "layer characteristic ", "width along b", " = ", m.width_b, " Angstroms");
            }
        }
    } else {
        // This message goes to channel 6 as well as to the listing, while finite widths appear in
        // the listing only.
        rt::write(6, "(a)", " => Layers are to be treated as having infinite lateral width.");
        line("Layers are to be treated as having infinite lateral width.");
    }
    // The order follows the radiation codes used when the scattering factors are read: 0 X-rays, 1
    // neutrons, 2 electrons.
    static const char* radiation_names[3] = {"X-RAY ", "NEUTRON ", "ELECTRON "};
    // The range test keeps an unknown code from indexing outside the table; the name is then left
    // empty.
    line(std::string("radiation type = ") + (m.radiation >= 0 && m.radiation <= 2 ? radiation_names[m.radiation] : ""));
    rt::write(unit, "(1x,a,3g12.5)", "Wavelength lambda = ", m.lambda1, m.lambda2, m.ratio);
    line("Diffraction point group symmetry specified = " + m.symmetry_text);
    // The tolerance is stored as a fraction and shown in per cent, so 0.01 appears as 1 %.
    if (m.symmetry_code == -1) {
        rt::write(unit, "(1x,a,g12.5,a)", "Tolerance on intensities in symmetry evaluation = +/-", 100.0 * m.symmetry_tolerance, " %");
    }
    const char* broadening_name = m.broadening == 3 ? "PSEUDO-VOIGT" : m.broadening == 4 ? "GAUSSIAN"
                                  : m.broadening == 5 ? "LORENTZIAN" : "NONE";
    line(std::string("Instrumental broadening to be simulated = ") + broadening_name);
    // The heading and the format must change together: four values of width 7 followed by the two
    // wider size values.
    if (m.broadening == 3) {
        line("Pseudo-Voigt parameters:   u,       v,       w,       x,      Dg,          Dl");
        rt::write(unit, "(21x,4(2x,f7.3),2(4x,f9.3))", m.u, m.v, m.w, m.x, m.Dg, m.Dl);
    } else if (m.broadening == 4 || m.broadening == 5) {
        line(m.broadening == 4 ? "Gaussian parameters:      u,       v,       w" : "Lorentzian parameters:    u,       v,       w");
        rt::write(unit, "(21x,3(2x,f7.3))", m.u, m.v, m.w);
    }
    if (m.broadening != 0) {
        line(m.trim_origin ? "  Intensity near origin will be ignored" : "  Intensity near origin will be included");
    }
    as_is("");
    for (int i = 0; i < m.n_layers; ++i) {
        // unique_of_layer is already 1-based and is printed as it stands, whereas the loop index
        // needs the + 1.
        rt::write(unit, "(1x,a,i4,a,i4)", "LAYER ", i + 1, " is equivalent to fundamental LAYER ", m.unique_of_layer[std::size_t(i)]);
        rt::write(unit, "(1x,a,g12.5)", "   Existence probability = ", m.existence_prob[std::size_t(i)]);
    }
    as_is("");
    std::array<double, max_species> average{};
    int last_high = 0;
    for (int k = 0; k < m.n_unique_layers; ++k) {
        rt::write(unit, "(1x,a,i4)", "fundamental LAYER ", k + 1);
        line(std::string("symmetry = ") + (m.layer_symmetry[std::size_t(k)] == 1 ? "CENTROSYMMETRIC " : "NONE "));
        line("LAYER composition is:");
        std::array<double, max_species> comp{};
        int high = 0;
        for (const Layer_Atom& a : m.atoms[std::size_t(k)]) {
            // A centrosymmetric layer lists half of its atoms, so each counts twice, matching the
            // factor 2 in Layer_Form_Factors. An occupancy of 0.5 adds 1.0 there and 0.5
            // elsewhere.
            comp[std::size_t(a.atom_type - 1)] += a.atom_occ * (m.layer_symmetry[std::size_t(k)] == 1 ? 2.0 : 1.0);
            // Species are numbered across all layers in order of first appearance. A layer that
            // holds only type 3 therefore also lists types 1 and 2, with 0.00.
            high = std::max(high, a.atom_type);
        }
        for (int s = 0; s < high; ++s) {
            std::string sym = m.species_symbol[std::size_t(s)];
            sym.resize(4, ' ');
            rt::write(unit, "(23x,a,a,f7.2)", sym, ":", comp[std::size_t(s)]);
            average[std::size_t(s)] += comp[std::size_t(s)] * m.existence_prob[std::size_t(k)];
        }
        last_high = high;
        as_is("");
        for (const Layer_Atom& a : m.atoms[std::size_t(k)]) {
            as_is("");
            std::string name = a.atom_name;
            // Atom names may have any length; cutting or padding them to four characters keeps the
            // closing quote in the same column.
            name.resize(4, ' ');
            rt::write(unit, "(1x,a,i3,a,i2,a,a,a)", "ATOM number", a.atom_number, " in layer", k + 1, " is '", name, "'");
            as_is("    x_rel        y_rel        z_rel          DW          Occ");
            rt::write(unit, "(1x,5g13.5)", a.atom_pos[0], a.atom_pos[1], a.atom_pos[2], a.atom_B, a.atom_occ);
            // Taken from the species table, so atoms of the same type repeat the same data.
            const auto& c = m.xray_coef[std::size_t(a.atom_type - 1)];
            if (m.radiation == 0 || m.radiation == 2) {
                line(m.radiation == 0 ? "X-ray scattering factor data Ai, Bi" : "Electron scattering factor data Ai, Bi and Z");
                // The nine coefficients are split into a row of five and a row of four; for
                // electrons the atomic number closes the second row.
                rt::write(unit, "(5g13.5)", c[0], c[1], c[2], c[3], c[4]);
                if (m.radiation == 0) {
                    rt::write(unit, "(4g13.5)", c[5], c[6], c[7], c[8]);
                } else {
                    rt::write(unit, "(4g13.5,i4)", c[5], c[6], c[7], c[8], m.species_Z[std::size_t(a.atom_type - 1)]);
                }
            } else if (m.radiation == 1) {
                line("Neutron scattering factor data");
                rt::write(unit, "(g13.5)", m.neutron_b[std::size_t(a.atom_type - 1)]);
            } else {
                // Reported on channel 6 once for each atom, and the listing carries on.
                rt::write(6, "(1x,a)", "ERROR: Illegal radiation type in DUMP");
            }
        }
        as_is("");
    }
    // The average composition is written only for stacks without an explicit sequence.
    if (!m.explicit_) {
        as_is("");
        line("Average crystal composition is:");
        double total = 0.0;
        for (int s = 0; s < last_high; ++s) total += average[std::size_t(s)];
        for (int s = 0; s < last_high; ++s) {
            std::string sym = m.species_symbol[std::size_t(s)];
            sym.resize(4, ' ');
            // A zero total would mean dividing by zero, so the fraction is then printed as 0.
            rt::write(unit, "(23x,a,a,f7.4)", sym, ":", total > 0.0 ? average[std::size_t(s)] / total : 0.0);
        }
        as_is("");
    }
    as_is("");
    line("STACKING");
    if (m.recursive) {
        line("Stacking is to be treated RECURSIVELY by Stackfold.");
        if (m.infinite) {
            line("Number of layers along the fault direction is INFINITE");
        } else {
            // l_cnt is a floating-point count, rounded here in the same way as in INTEN2.
            rt::write(unit, "(1x,a,i5,a)", "There are ", nint(m.l_cnt), " layers along the fault direction");
        }
    }
    if (m.explicit_) {
        // The random flag is tested first, then the semirandom one; a sequence with neither counts
        // as given by the user.
        line(m.random_given     ? "Sequencing is defined RANDOMLY by Stackfold."
             : m.semirandom_given ? "Sequencing is defined SEMIRANDOMLY by Stackfold."
                                  : "Sequencing is defined EXPLICITLY by the user.");
        // Same limit as in INTEN2, so the listing stops at max_sequence layers.
        const int N = std::min(nint(m.l_cnt), max_sequence);
        rt::write(unit, "(1x,a,i4,a)", "Sequence for ", N, " layers is:");
        // Breaks the sequence into rows of 25 with three columns per entry: 60 layers give rows of
        // 25, 25 and 10. The inner bound stops the last row at N.
        for (int p = 0; p < N; p += 25) {
            std::string text;
            for (int q = p; q < std::min(N, p + 25); ++q) text += rt::format("(i3)", m.layer_sequence[std::size_t(q)]);
            line(text);
        }
    }
    as_is("");
    as_is("");
    line("TRANSITIONS");
    line("Layer stacking probabilities and stacking vectors.");
    line("  i  j |   alpha_ij      Rx_ij        Ry_ij        Rz_ij");
    line("  -----|" + std::string(49, '-'));
    for (int i = 0; i < m.n_layers; ++i) {
        line("       |");
        for (int j = 0; j < m.n_layers; ++j) {
            const auto& R = m.stacking_vector[std::size_t(i)][std::size_t(j)];
            // Row i, column j describes the step from layer i to layer j. Pairs are listed even
            // when their probability is zero.
            rt::write(unit, "(1x,2i3,a,4(1x,g12.5))", i + 1, j + 1, " |", m.alpha[std::size_t(i)][std::size_t(j)], R[0], R[1], R[2]);
        }
    }
    as_is("");
    line("Anisotropic Layer stacking 'UNCERTAINTY' FACTORS.");
    line("  i  j |     C11      C22      C33      C12      C13      C23");
    line("  -----|" + std::string(55, '-'));
    for (int i = 0; i < m.n_layers; ++i) {
        line("       |");
        for (int j = 0; j < m.n_layers; ++j) {
            const std::size_t a = std::size_t(i), b = std::size_t(j);
            // The diagonal terms come first, then C12, C13 and C23; this order has to agree with
            // the heading above the table.
            rt::write(unit, "(1x,2i3,a,6(1x,f8.3))", i + 1, j + 1, " |", m.C11[a][b], m.C22[a][b], m.C33[a][b], m.C12[a][b],
                      m.C13[a][b], m.C23[a][b]);
        }
    }
    as_is("");
    as_is("");
    // Comes last, so the run settings follow the complete description of the model.
    write_calculation_sections(unit);
}

}  // namespace stackfold
