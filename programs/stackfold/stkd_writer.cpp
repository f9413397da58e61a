// The .stkd input file written back from the current model, with the refined values and
// the refinement codes in the input form.
#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"

namespace stackfold {

namespace {

// Passes the text through as one record, so leading blanks and column padding have to be in the
// text already; the unit must be open for writing.
void line(int unit, const std::string& text) { rt::write(unit, "(a)", text); }

// A file name in its column, blank-padded to the width; a longer name is written whole,
// since the reader takes it whole and a name cut short names another file.
std::string name_field(const std::string& name, std::size_t width) {
    const std::string whole = odx::ftext::trimmed(name);
    return whole.size() >= width ? whole : odx::ftext::pad(whole, width);
}

// Title, radiation, aberrations and the instrumental broadening; false when the broadening kind has no form.
bool write_title_and_instrument(const Stacking_Model_Type& s, int unit) {
    // Values come from two places: wavelengths, aberrations and switches from the model passed in,
    // and u, v, w, x and the sizes from the engine copy. The engine copy must therefore be up to
    // date before the file is written.
    const Engine_Model_Type& e = Engine_Model;
    // One flat code table serves several sections by fixed index: 0 the scale factor, 1 to 3 the
    // aberrations, 4 to 9 the broadening, 10 to 13 the cell, 14 and 15 the layer width, 16 the
    // number of layers, and from 17 on the background. Moving an entry means changing each place
    // that reads it.
    const auto& g = global_codes;
    line(unit, "TITLE");
    line(unit, odx::ftext::pad(s.title, 132));
    line(unit, "  ");
    line(unit, "INSTRUMENTAL  AND  SIZE  BROADENING");
    line(unit, "!type of radiation");
    // Only 0 and 1 are tested; any other radiation value is written as ELECTRON.
    line(unit, s.radiation == 0 ? " Radiation      X-RAY" : s.radiation == 1 ? " Radiation      NEUTRON" : " Radiation      ELECTRON");
    line(unit, "!               lambda1    lambda2   ratio ");
    rt::write(unit, "(a,3f10.4)", " Wavelength  ", s.lambda1, s.lambda2, s.ratio);
    line(unit, "!instrumental aberrations      zero      sycos     sysin");
    rt::write(unit, "(a,3f10.4)", " Aberrations               ", s.zero_shift, s.sycos, s.sysin);
    rt::write(unit, "(25x,3f10.2)", g[1], g[2], g[3]);
    const int kind = s.broadening;
    if (kind == 3) {
        line(unit, "!instr. broadening       u           v           w           x         Dg         Dl");
        rt::write(unit, "(a,4f12.6,2f11.2,a)", " Pseudo-Voigt   ", e.u, e.v, e.w, e.x, e.Dg, e.Dl, s.trim_origin ? " TRIM" : "");
        rt::write(unit, "(16x,4f12.2,2f11.2)", g[4], g[5], g[6], g[7], g[8], g[9]);
    } else if (kind == 4 || kind == 5) {
        // Five numbers, u v w x and the size, as the reader takes them; TRIM after a blank.
        line(unit, kind == 4 ? "!instr. broadening       u           v           w           x         Dg"
                       : "!instr. broadening       u           v           w           x         Dl");
        // One branch serves both single-size kinds, so the size and its code must be chosen
        // together: kind 4 pairs Dg with g[8], kind 5 pairs Dl with g[9]. The four shape codes
        // g[4] to g[7] are common to both.
        rt::write(unit, "(a,4f12.6,f11.2,a)", kind == 4 ? "    Gaussian    " : "   Lorentzian   ", e.u, e.v, e.w, e.x,
                  kind == 4 ? e.Dg : e.Dl, s.trim_origin ? " TRIM" : "");
        rt::write(unit, "(16x,4f12.2,f11.2)", g[4], g[5], g[6], g[7], kind == 4 ? g[8] : g[9]);
    } else {
        // The message goes to unit 6, not into the file, and the false result makes
        // Write_Stkd_File stop before the structural section.
        rt::write_list(6, "ERROR writing *.sktd file: Problem with instrumental parameters!");
        return false;
    }
    line(unit, "  ");
    return true;
}

// Average cell, space group, viewer commands, cell, Laue symmetry and the unique layers.
void write_structure(const Stacking_Model_Type& s, int unit) {
    const Engine_Model_Type& e = Engine_Model;
    const auto& g = global_codes;
    line(unit, " STRUCTURAL  ");
    if (calc_average_cell) {
        line(unit, "");
        line(unit, "!    Layers to be stacked to calculate the average cell ");
        rt::write(unit, "(a,i2)", "CalcAverCell ", n_avercell_vectors);
        // The clamp keeps the copy inside the array: a negative count gives an empty list and a
        // count above 31 gives 31 entries. The entry that closes the period, stored just after the
        // last layer, isn't part of the list and isn't written.
        std::vector<int> sequence(avercell_sequence.begin(), avercell_sequence.begin() + std::clamp(n_avercell_vectors, 0, 31));
        // No layer gives the empty line that the reader takes as the list.
        if (sequence.empty()) line(unit, "");
        else rt::write(unit, "(25i3)", sequence);
    }
    if (average_cell_given) {
        line(unit, "");
        line(unit, "!    Average cell parameters (for Bragg positions in PRF file) ");
        const auto& l = average_cell.lengths;
        const auto& a = average_cell.angles;
        rt::write(unit, "(a,6f12.5)", "AverCell ", l[0], l[1], l[2], a[0], a[1], a[2]);
    }
    if (space_group_given) {
        line(unit, "");
        line(unit, "!    Average Space Group (for Bragg positions in PRF file) ");
        line(unit, "SpGR " + odx::ftext::trimmed(space_group_symbol));
        line(unit, "");
    }
    if (kvs_sequence) {
        line(unit, "");
        line(unit, "!    Kaleidon commands ");
        line(unit, "");
        // The loop ends at the smaller of the stored count and the vector size, so a count larger
        // than the list can't index past its end.
        for (int k = 0; k < n_kvs_commands && std::size_t(k) < kvs_commands.size(); ++k) {
            line(unit, "KVS_CMD  " + odx::ftext::trimmed(kvs_commands[std::size_t(k)]));
        }
        line(unit, " ");
    }
    line(unit, "!         a            b            c          gamma ");
    // The engine keeps gamma in radians and the file has it in degrees: a stored 2.0944 is written
    // as 120.00.
    rt::write(unit, "(a,3f12.6,f12.2)", " Cell  ", e.cell_a, e.cell_b, e.cell_c, e.cell_gamma * e.rad2deg);
    rt::write(unit, "(7x,4f12.2)", g[10], g[11], g[12], g[13]);
    line(unit, "!Laue symmetry");
    rt::write_list(unit, "Symm  " + odx::ftext::pad(e.symmetry_text, 12));
    line(unit, "!number of layer types");
    rt::write(unit, "(a,i2)", " NLAYERS  ", s.n_layer_types);
    line(unit, "!layer width");
    if (s.finite_width) {
        rt::write(unit, "(a,2f10.2)", " Lwidth", e.width_a, e.width_b);
        rt::write(unit, "(2f10.2)", g[14], g[15]);
    } else {
        line(unit, " Lwidth  Infinite");
    }
    // Two numberings run side by side: j counts all layer types, u only the unique ones. Symmetry,
    // atoms and atom codes are indexed by u. If type 2 equals type 1 and type 3 is unique, LAYER 3
    // is written with u = 2 and so takes the second atom list.
    int u = 0;
    for (int j = 1; j <= s.n_layer_types; ++j) {
        line(unit, "  ");
        // A type beyond the end of the uniqueness list counts as not unique, so it is written as a
        // reference to another layer.
        const bool unique = std::size_t(j - 1) < e.layer_is_unique.size() && e.layer_is_unique[std::size_t(j - 1)];
        if (!unique) {
            // The number field grows with j to keep a blank between the word and the number: 9 in
            // i2 gives "LAYER 9", and 10 needs i3 to give "LAYER 10". The same width is used for
            // the layer referred to.
            const char* f = j <= 9 ? "(a,i2,a,i2)" : j <= 99 ? "(a,i3,a,i3)" : "(a,i6,a,i6)";
            rt::write(unit, f, " LAYER", j, " =", e.layer_equal_to[std::size_t(j - 1)]);
            continue;
        }
        ++u;
        rt::write(unit, "(a,i6)", " LAYER", j);
        line(unit, "!Layer symmetry   ");
        line(unit, " LSYM   " + odx::ftext::pad(s.layer_symmetry[std::size_t(u - 1)] == 1 ? "CentroSymmetric" : "None", 80));
        line(unit, "");
        line(unit, "!Atom name   number   x         y         z         Biso      Occ  ");
        for (int k = 1; k <= s.unique_layer_atoms[std::size_t(u - 1)]; ++k) {
            const Layer_Atom& a = e.atoms[std::size_t(u - 1)][std::size_t(k - 1)];
            // The engine holds positions multiplied by two pi, so they are divided back to cell
            // fractions: a stored pi becomes 0.50000. Biso and the occupancy are written as
            // stored.
            rt::write(unit, "(a,a,i9,5f10.5)", " Atom ", odx::ftext::pad(s.atom_label[std::size_t(u - 1)][std::size_t(k - 1)], 4),
                      s.atom_number[std::size_t(u - 1)][std::size_t(k - 1)], a.atom_pos[0] / e.two_pi, a.atom_pos[1] / e.two_pi,
                      a.atom_pos[2] / e.two_pi, a.atom_B, a.atom_occ);
            const auto& c = atom_codes[atom_slot(u, k)];
            // The skip of 19 is the label (6), the atom name (4) and the number (9), so each code
            // stands in the same ten columns as its value on the line above.
            rt::write(unit, "(19x,5f10.2)", c[0], c[1], c[2], c[3], c[4]);
        }
    }
    line(unit, "  ");
}

// The stacking: explicit (semirandom, specific, random) or recursive.
void write_stacking(const Stacking_Model_Type& s, int unit) {
    const Engine_Model_Type& e = Engine_Model;
    const auto& g = global_codes;
    line(unit, " STACKING");
    line(unit, "!stacking type");
    // The explicit kinds are tested in a fixed order, semirandom, then specific, then random, and
    // the first that is set is written. With none set, the section holds only the EXPLICIT line.
    if (s.explicit_) {
        line(unit, " EXPLICIT ");
        if (e.semirandom_given) {
            line(unit, "!number of layers");
            rt::write(unit, "(a,f6.1)", " SEMIRANDOM ", e.l_cnt);
            rt::write(unit, "(a,4i5)", " SEQ", e.seq_segment[0], e.seq_segment[1], e.seq_segment[2], e.seq_segment[3]);
        } else if (e.specific_stacking) {
            line(unit, " SPECIFIC");
            // The layer count is stored as a real number, so it is rounded to the nearest integer
            // and then capped at the capacity of the sequence.
            const int N = std::min(nint(s.n_layers), max_sequence);
            // Writes 25 layers to a line, the last line taking the rest: 60 layers give lines of
            // 25, 25 and 10. A count of zero writes no line.
            for (int p = 0; p < N; p += 25) {
                std::string text;
                for (int q = p; q < std::min(N, p + 25); ++q) text += rt::format("(i3)", s.layer_sequence[std::size_t(q)]);
                line(unit, text);
            }
        } else if (e.random_given) {
            line(unit, "!number of layers");
            rt::write(unit, "(a,f6.1)", " RANDOM ", e.l_cnt);
        }
    } else {
        line(unit, " RECURSIVE");
        line(unit, "!number of layers");
        // An infinite stack has no number to refine, so the code g[16] is written only beneath a
        // finite layer count.
        if (s.infinite) {
            line(unit, " INFINITE");
        } else {
            rt::write(unit, "(f6.1)", e.l_cnt);
            rt::write(unit, "(f6.1)", g[16]);
        }
    }
    line(unit, "  ");
}

// The layer-to-layer transitions with their codes, and the tables given in the input.
void write_transitions(const Stacking_Model_Type& s, int unit) {
    const Engine_Model_Type& e = Engine_Model;
    line(unit, " TRANSITIONS");
    const int n = s.n_layer_types;
    // The outer index is the layer the transition starts from, the inner one the layer it leads
    // to. All n x n pairs are written, including those with zero probability: two types give 1 to
    // 1, 1 to 2, 2 to 1 and 2 to 2.
    for (int i = 1; i <= n; ++i) {
        line(unit, "  ");
        line(unit, "  ");
        for (int j = 1; j <= n; ++j) {
            const std::size_t f = std::size_t(i - 1), t = std::size_t(j - 1);
            rt::write(unit, "(a,i2,a,i2)", "!layer ", i, " to layer ", j);
            const auto& R = e.stacking_vector[f][t];
            rt::write(unit, "(a,4f12.6)", "LT ", e.alpha[f][t], R[0], R[1], R[2]);
            // Ten codes belong to each pair: 0 is for alpha, 1 to 3 for the stacking vector, and 4
            // to 9 for the FW terms in the order 11, 22, 33, 12, 13, 23. The code lines must keep
            // the order of the value lines.
            const auto& c = transition_codes[pair_slot(i, j)];
            // The first field is 15 wide because it also covers the three-character label of the
            // line above (3 + 12), which keeps the codes in the columns of their values.
            rt::write(unit, "(f15.2,3f12.2)", c[0], c[1], c[2], c[3]);
            rt::write(unit, "(a,6f12.6)", "FW ", e.C11[f][t], e.C22[f][t], e.C33[f][t], e.C12[f][t], e.C13[f][t], e.C23[f][t]);
            rt::write(unit, "(f15.2,5f12.2)", c[4], c[5], c[6], c[7], c[8], c[9]);
        }
    }
    line(unit, "  ");
    static const char* table_titles[10] = {" TABLE A",    " TABLE B",    " TABLE C",    " TABLE ALPHA", " TABLE FW11",
                                           " TABLE FW22", " TABLE FW33", " TABLE FW12", " TABLE FW13",  " TABLE FW23"};
    // The table number is also the index of its input flag, so flags 1 to 10 must stay in the
    // order of the titles, which are read from zero. The tables repeat values of the LT and FW
    // lines with four decimals instead of six: 0.333333 appears as 0.3333.
    for (int kind = 1; kind <= 10; ++kind) {
        if (!input_flags[std::size_t(kind)]) continue;
        line(unit, table_titles[kind - 1]);
        // The five characters of the mark and an i3 number fill eight columns, the width of one
        // f8.4 value, so each column number ends where its values end.
        std::string header = "! \\TO" + rt::format("(i3)", 1);
        for (int c = 2; c <= n; ++c) header += rt::format("(i8)", c);
        line(unit, header);
        line(unit, kind <= 3 ? "!FROM\\ " : "!FROM\\");
        for (int i = 1; i <= n; ++i) {
            std::string row;
            for (int j = 1; j <= n; ++j) {
                const std::size_t f = std::size_t(i - 1), t = std::size_t(j - 1);
                double v = 0.0;
                switch (kind) {
                    // Tables 1 to 3 are the three components of the stacking vector, hence the
                    // component index kind - 1. Table 10 is the one that reaches the default case.
                    case 1: case 2: case 3: v = e.stacking_vector[f][t][std::size_t(kind - 1)]; break;
                    case 4: v = e.alpha[f][t]; break;
                    case 5: v = e.C11[f][t]; break;
                    case 6: v = e.C22[f][t]; break;
                    case 7: v = e.C33[f][t]; break;
                    case 8: v = e.C12[f][t]; break;
                    case 9: v = e.C13[f][t]; break;
                    default: v = e.C23[f][t]; break;
                }
                row += rt::format("(f8.4)", v);
            }
            line(unit, row);
        }
    }
}

// The calculation or refinement section; false when the run mode has no form.
bool write_calculation(const Stacking_Model_Type& s, int unit) {
    line(unit, " CALCULATION  ");
    if (run_mode == 0) {
        line(unit, " SIMULATION");
        // A streak run without any streak fails this test and drops through to the last branch,
        // which writes a request to fill in the section. The function still returns true in that
        // case, so writing goes on.
        if (calc_kind == 1 && n_streaks > 0) {
            line(unit, " !Streak calculation: adapt_quad, h_streak, k_streak, l0_streak, l1_streak, dl_streak");
            rt::write(unit, "(a,i2,2i3,3f10.4)", "STREAK", adapt_quad, streak_h[0], streak_k[0], streak_l0[0], streak_l1[0], streak_dl[0]);
        } else if (calc_kind == 3) {
            line(unit, " ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
            rt::write(unit, "(a,3f10.4,a,g14.5,a,f10.4)", "POWDER", pattern_th2_min, pattern_th2_max, pattern_step, "    ScaleF ",
                      s.scale_factor, "   Bckg_Level ", s.bckg_level);
        } else if (calc_kind == 4) {
            line(unit, " !Selected Area Diffraction Pattern: i_plane, l_upper, loglin, brightness");
            rt::write(unit, "(a,i2,f10.4,i2,f10.4)", "SADP", sadp_plane, sadp_l_upper, sadp_loglin, sadp_brightness);
        } else {
            line(unit, "Stackfold cannot found what to write here. Please, provide CALCULATION section by yourself");
        }
    } else if (run_mode == 3) {
        line(unit, " LOCAL_OPTIMIZER   " + odx::ftext::pad(opt_method, 20));
        rt::write(unit, "(a,i4)", " MXFUN  ", opt_mxfun);
        rt::write(unit, "(a,f10.4)", " EPS  ", opt_eps);
        rt::write(unit, "(a,i2)", " IOUT  ", opt_iout);
        rt::write(unit, "(a,f10.7)", " ACC  ", opt_acc);
    } else if (run_mode == 4) {
        line(unit, " LMA");
        // The BOXP line is written only when the constraint is switched on; the other LMA lines
        // always appear.
        if (lsq_conditions.constr) rt::write(unit, "(a,f5.2)", " BOXP    ", lsq_conditions.percent);
        rt::write(unit, "(a,i4)", " Corrmax    ", lsq_conditions.corrmax);
        rt::write(unit, "(a,i4)", " Maxfun     ", lsq_conditions.ncyc);
        rt::write(unit, "(a,g14.6)", " Tol     ", lsq_conditions.tol);
        rt::write(unit, "(a,i2)", " Nprint     ", lsq_conditions.nprint);
    } else {
        rt::write_list(6, "ERROR writing *.sktd file: Problem with calculation section");
        return false;
    }
    return true;
}

// The observed data, excluded regions and background of a refinement.
void write_experimental(const Stacking_Model_Type& s, int unit) {
    const auto& g = global_codes;
    line(unit, "  ");
    line(unit, " EXPERIMENTAL");
    line(unit, "!Filename                    Scale factor     code");
    // Flag 13 selects streak data: one line with the number of streaks, the common scale factor
    // and its code, then one line per streak with its file, h and k. Otherwise a single file is
    // named together with the scale factor and code.
    if (input_flags[13]) {
        rt::write(unit, "(a,i4,f30.10,f12.5)", "EXPSTREAK", n_streaks, s.scale_factor, g[0]);
        for (int k = 0; k < n_streaks; ++k) {
            rt::write(unit, "(a,i4,i3)", name_field(streak_file[std::size_t(k)], 31), streak_h[std::size_t(k)], streak_k[std::size_t(k)]);
        }
    } else {
        rt::write(unit, "(a,a,g14.6,f9.2)", " File  ", name_field(obs_file, 20), s.scale_factor, g[0]);
    }
    if (n_excluded != 0) {
        rt::write(unit, "(a,i2)", " Excluded_Regions  ", n_excluded);
        for (int k = 0; k < n_excluded; ++k) rt::write(unit, "(2f10.4)", excl_low[std::size_t(k)], excl_high[std::size_t(k)]);
    }
    line(unit, " Fformat  " + odx::ftext::pad(file_format, 20));
    if (s.bgr_interpolation) {
        line(unit, "!Linear interpolation");
        line(unit, " BgrInter    " + name_field(bgr_file, 20));
    }
    if (s.bgr_chebychev) {
        line(unit, "!Polynomial  Number of coefficients");
        rt::write(unit, "(a,i2)", " BgrCheb          ", s.n_cheb_coeff);
        line(unit, "!Chebychev Polynomial coefficients");
        // Values and codes are gathered in step, both in fields of 12, so that each code falls
        // beneath its coefficient on the next line.
        std::string values, codes;
        for (int q = 0; q < s.n_cheb_coeff; ++q) {
            values += rt::format("(f12.5)", s.cheb_coeff[std::size_t(q)]);
            codes += rt::format("(f12.2)", g[std::size_t(17 + q)]);
        }
        line(unit, values);
        line(unit, codes);
    }
    line(unit, "!Number of background patterns");
    rt::write(unit, "(a,i2)", " BgrNum ", s.n_bgr_patterns);
    if (s.bgr_from_patterns) {
        // Only the heading depends on this: the hkl-file column is announced if at least one
        // pattern names such a file.
        bool any_hkl = false;
        for (const std::string& h : s.bgr_hkl_file) any_hkl = any_hkl || !odx::ftext::trimmed(h).empty();
        line(unit, any_hkl ? "!Pattern file           Filename      Scale factor     code        hkl-file"
                     : "!Pattern file           Filename      Scale factor     code");
        for (int k = 0; k < s.n_bgr_patterns; ++k) {
            const std::string name = odx::ftext::trimmed(s.bgr_pattern_file[std::size_t(k)]);
            rt::write(unit, "(a,a,g18.5,f10.2,4x,a)", " BgrPatt    ",
                      std::string(20 - std::min<std::size_t>(20, name.size()), ' ') + name,
                      s.bgr_pattern_scale[std::size_t(k)], g[std::size_t(17 + s.n_cheb_coeff + k)],
                      odx::ftext::trimmed(s.bgr_hkl_file[std::size_t(k)]));
        }
    }
}

}  // namespace

// The caller opens and closes the unit. Sections follow in a fixed order, and one that returns
// false ends the writing there, with the lines before it already sent to the unit.
void Write_Stkd_File(const Stacking_Model_Type& s, int unit) {
    // Runs before the first section because the writers below print the code tables just as they
    // find them.
    Join_Refinement_Codes();
    if (!write_title_and_instrument(s, unit)) return;
    write_structure(s, unit);
    write_stacking(s, unit);
    write_transitions(s, unit);
    if (!write_calculation(s, unit)) return;
    if (replace_files) {
        line(unit, "");
        line(unit, " Replace_Files");
    }
    if (input_flags[11]) line(unit, " Unbroaden");
    // Only the two refinement modes, 3 and 4, go on to the observed data; a simulation ends here.
    if (run_mode != 3 && run_mode != 4) return;
    write_experimental(s, unit);
}

}  // namespace stackfold
