// Refinement codes of the .stkd file: parameter numbers and multipliers, the list of
// refined parameters, the codes written back, and the engine's copy of the model.
#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "stackfold/engine_model.h"
#include "stackfold/stackfold_run.h"
#include "stackfold/stkd_model.h"

namespace stackfold {
namespace {

// Visits every (code, number) of the three tables in table order.
template <class F>
void for_each_code(F&& f) {
    // f receives references to code, number and value, so a visitor can change them in place,
    // followed by the table (0 global, 1 atom, 2 transition), the item and two indices. Global
    // items count from 1, the others from 0. The visiting order decides which numbers new
    // parameters get and how the refined list is sorted.
    const Stacking_Model_Type& m = Stacking_Model;
    for (int s = 0; s < n_global_codes; ++s) f(global_codes[std::size_t(s)], global_param_numbers[std::size_t(s)],
                                               global_values[std::size_t(s)], 0, s + 1, 0, 0);
    for (int l = 1; l <= m.n_unique_layers; ++l) {
        for (int a = 1; a <= m.unique_layer_atoms[std::size_t(l - 1)]; ++a) {
            for (int v = 0; v < 5; ++v) {
                f(atom_codes[atom_slot(l, a)][std::size_t(v)], atom_param_numbers[atom_slot(l, a)][std::size_t(v)],
                  atom_values[atom_slot(l, a)][std::size_t(v)], 1, v, a, l);
            }
        }
    }
    for (int from = 1; from <= m.n_layer_types; ++from) {
        for (int to = 1; to <= m.n_layer_types; ++to) {
            for (int v = 0; v < 10; ++v) {
                f(transition_codes[pair_slot(from, to)][std::size_t(v)],
                  transition_param_numbers[pair_slot(from, to)][std::size_t(v)],
                  transition_values[pair_slot(from, to)][std::size_t(v)], 2, v, from, to);
            }
        }
    }
}

// These names are the keys by which Apply_Refined_Values finds its target, so spelling and digit
// positions must change in both places together. Item 0 of atom 3 in layer 2 gives "pos_x0302".
std::string entry_name(int table, int v, int i1, int i2) {
    static const char* global_names[17] = {"Scale_Factor", "zero_shift", "sycos", "sysin", "U", "V", "W", "x", "Dg",
                                           "Dl", "cell_a", "cell_b", "cell_c", "cell_gamma", "diameter_a",
                                           "diameter_b", "num_layers"};
    static const char* atom_names[5] = {"pos_x", "pos_y", "pos_z", "Biso", "Occ"};
    static const char* pair_names[10] = {"alpha", "tx", "ty", "tz", "FW_11", "FW_22", "FW_33", "FW_12", "FW_31", "FW_23"};
    if (table == 0) {
        const int slot = v;
        if (slot <= 17) return global_names[slot - 1];
        // The slots after the 17 fixed ones hold the Chebyshev coefficients and then the pattern
        // scales. With 6 coefficients slot 20 is ChebCoeff_03 and slot 24 is Bkg_Scale_01, so
        // n_cheb_coeff must be set before names are made.
        if (slot <= 17 + Stacking_Model.n_cheb_coeff) return rt::format("(a,i2.2)", "ChebCoeff_", slot - 17);
        return rt::format("(a,i2.2)", "Bkg_Scale_", slot - 17 - Stacking_Model.n_cheb_coeff);
    }
    if (table == 1) return rt::format("(a,2i2.2)", atom_names[v], i1, i2);
    return rt::format("(a,2i2.2)", pair_names[v], i1, i2);
}

}  // namespace

// A code is ten times the parameter number plus the multiplier, with the sign belonging to the
// multiplier: 21.0 gives number 2 and 1.0, -30.5 gives number 3 and -0.5. The code is overwritten
// by the multiplier, so a second call would no longer find the numbers.
int Split_Refinement_Codes() {
    int largest = 0;
    for_each_code([&](float& c, int& n, float&, int, int, int, int) {
        const float a = std::abs(c);
        // Numbers are held in 16 bits; a code beyond them (or not a number) gives 32768,
        // which the reader refuses. Larger numbers in range are closed up by the numbering.
        n = a < 10.0f * 32768.0f ? int(a / 10.0f) : 32768;
        const float mlt = a - 10.0f * float(n);
        c = c < 0.0f ? -mlt : mlt;
        largest = std::max(largest, n);
    });
    return largest;
}

// Gives a number of its own to each code that asks for refinement without naming one, and closes
// the gaps so that the numbers run from 1 to n. On entry n must be at least the largest number in
// use, since it sizes the count table.
void Number_Free_Codes(int& n) {
    const int max = n;
    std::vector<int> count(std::size_t(max + 1), 0);
    for_each_code([&](float&, int& num, float&, int, int, int, int) {
        if (num > 0) ++count[std::size_t(num)];
    });
    std::vector<int> gaps;
    int B = 0;
    for (int j = 1; j <= max; ++j) {
        // B counts the distinct numbers in use, not the entries, as several entries may share one.
        // The gaps are collected in ascending order.
        if (count[std::size_t(j)] > 0) ++B;
        else gaps.push_back(j);
    }
    std::size_t next_gap = 0;
    int next_new = max;
    int E = 0;
    for_each_code([&](float& c, int& num, float&, int, int, int, int) {
        if (num != 0 || std::abs(c) <= 0.001f) return;
        // Without a number, a code above 1 carries its multiplier on top of that 1: 1.5 becomes
        // 0.5 and -1.5 becomes -0.5. Codes up to 1.001 are already the multiplier, so 1.0 stays
        // 1.0.
        if (std::abs(c) > 1.001f) c = c < 0.0f ? -(std::abs(c) - 1.0f) : c - 1.0f;
        // Gaps are filled from the lowest, then counting goes on past the old maximum: with 1, 2
        // and 4 in use, two free codes get 3 and 5.
        num = next_gap < gaps.size() ? gaps[next_gap++] : ++next_new;
        ++E;
    });
    if (next_gap < gaps.size()) {
        // Numbers from the top move down into the remaining gaps.
        for (int t = max; t >= 1 && next_gap < gaps.size(); --t) {
            // Once t lies below the lowest open gap there is nothing left above it to move. With
            // 1, 2 and 5 in use, 5 moves to 3, the next gap is 4, and the loop stops at t = 3 with
            // n = 3.
            if (t < gaps[next_gap]) break;
            bool used = false;
            // All entries with number t move at once, so parameters tied by a common number remain
            // tied.
            for_each_code([&](float&, int& num, float&, int, int, int, int) {
                if (num == t) {
                    num = gaps[next_gap];
                    used = true;
                }
            });
            if (used) ++next_gap;
        }
        n = B + E;
    } else {
        n = std::max(next_new, max);
        if (gaps.empty() && E == 0) n = max;
    }
}

void Build_Refined_Parameter_List(int n) {
    Stacking_Model_Type& m = Stacking_Model;
    n_refined_entries = 0;
    // One pass over the tables for each number sorts the list by parameter, with tied entries next
    // to each other. The codes must already be split and numbered, because c is stored as the bare
    // multiplier.
    for (int i = 1; i <= n; ++i) {
        for_each_code([&](float& c, int& num, float& value, int table, int v, int i1, int i2) {
            if (num != i) return;
            // Entries beyond the table are counted only: the reader refuses such a list.
            const std::size_t e = std::size_t(n_refined_entries++);
            if (e >= m.refined_numbers.size()) return;
            m.refined_numbers[e] = i;
            m.refined_values[e] = value;
            m.refined_multipliers[e] = c;
            refined_names[e] = table == 0 ? entry_name(0, i1 == 0 ? v : v, 0, 0) : entry_name(table, v, i1, i2);
            // Tied entries share one element of the vector, and the last one visited gives it its
            // value and name. The starting value hardly matters to the others, since they follow
            // by shifts and keep their own values.
            m.parameter_vector[std::size_t(i - 1)] = value;
            lsq_state.name[std::size_t(i - 1)] = refined_names[e];
        });
    }
}

// Inverse of Split_Refinement_Codes for writing the file: number 2 with multiplier -0.5 becomes
// -20.5. Afterwards the tables hold codes again and must be split before they serve as
// multipliers.
void Join_Refinement_Codes() {
    for_each_code([](float& c, int& num, float&, int, int, int, int) {
        const float code = 10.0f * float(num) + std::abs(c);
        c = c < 0.0f ? -code : code;
    });
}

// Overwrites the engine's copy with the values of the record. Apply_Refined_Values changes most
// parameters in the engine only, so calling this after a refinement brings back the record's
// values for them.
void Copy_Model_To_Engine(const Stacking_Model_Type& s) {
    Engine_Model_Type& e = Engine_Model;
    e.radiation = s.radiation;
    e.lambda1 = s.lambda1;
    e.lambda2 = s.lambda2;
    e.ratio = s.ratio;
    e.broadening = s.broadening;
    e.u = s.pv_u;
    e.v = s.pv_v;
    e.w = s.pv_w;
    e.x = s.pv_x;
    e.Dg = s.pv_dg;
    e.Dl = s.pv_dl;
    e.trim_origin = s.trim_origin;
    e.cell_a = s.cell_a;
    e.cell_b = s.cell_b;
    e.cell_c = s.cell_c;
    e.cell_gamma = s.cell_gamma;
    e.width_a = s.width_a;
    e.width_b = s.width_b;
    e.finite_width = s.finite_width;
    e.symmetry_text = s.laue_symbol.substr(0, 12);
    e.symmetry_text.resize(12, ' ');  // the 12-character name of the group
    e.symmetry_code = s.laue_code;
    e.symmetry_tolerance = s.symm_tolerance;
    e.n_layers = s.n_layer_types;
    e.n_unique_layers = s.n_unique_layers;
    for (int u = 0; u < 20; ++u) e.layer_symmetry[std::size_t(u)] = s.layer_symmetry[std::size_t(u)];
    for (int i = 0; i < s.n_layer_types; ++i) e.unique_of_layer[std::size_t(i)] = s.unique_layer_of[std::size_t(i)];
    // The atom tables of every layer number 1..n_layer_types, also of those beyond the
    // layers that carry atoms of their own: the entries go over as they stand.
    for (int u = 0; u < std::min(s.n_layer_types, max_unique_layers); ++u) {
        const int n = std::clamp(s.unique_layer_atoms[std::size_t(u)], 0, max_layer_atoms);
        e.n_layer_atoms[std::size_t(u)] = n;
        auto& atoms = e.atoms[std::size_t(u)];
        // The atoms are built afresh, so none of a longer earlier list survive, and pointers into
        // the old list become invalid.
        atoms.assign(std::size_t(n), Layer_Atom{});
        int high = -1000000, low = 1000000;
        for (int a = 0; a < n; ++a) {
            Layer_Atom& at = atoms[std::size_t(a)];
            at.atom_name = s.atom_label[std::size_t(u)][std::size_t(a)];
            at.atom_number = s.atom_number[std::size_t(u)][std::size_t(a)];
            for (int c = 0; c < 3; ++c) at.atom_pos[std::size_t(c)] = s.atom_xyz[std::size_t(u)][std::size_t(a)][std::size_t(c)];
            at.atom_B = s.atom_biso[std::size_t(u)][std::size_t(a)];
            at.atom_occ = s.atom_occ[std::size_t(u)][std::size_t(a)];
            high = std::max(high, int(at.atom_pos[2]));
            low = std::min(low, int(at.atom_pos[2]));
        }
        // A layer without atoms gets 0 for both limits instead of the starting values of the
        // search.
        e.high_atom_z[std::size_t(u)] = n > 0 ? high : 0;
        e.low_atom_z[std::size_t(u)] = n > 0 ? low : 0;
    }
    e.l_cnt = s.n_layers;
    e.recursive = s.recursive;
    e.explicit_ = s.explicit_;
    e.infinite = s.infinite;
    e.random_given = s.random_stacking;
    e.semirandom_given = s.semirandom_stacking;
    e.specific_stacking = s.specific_stacking;
    e.seq_segment = s.seq_segment;
    e.layer_is_unique = s.layer_is_unique;
    e.layer_equal_to = s.layer_equal_to;
    e.title = s.title;
    e.layer_sequence = s.layer_sequence;
    for (int i = 0; i < s.n_layer_types; ++i) {
        for (int j = 0; j < s.n_layer_types; ++j) {
            // The engine's tables are [from][to]; the record's [to][from].
            const std::size_t f = std::size_t(i), t = std::size_t(j);
            // With the record transposed, s.alpha[1][0] becomes e.alpha[0][1], the transition from
            // layer 1 to layer 2. The vectors and the six FW tables follow the same swap.
            e.alpha[f][t] = s.alpha[t][f];
            for (int c = 0; c < 3; ++c) e.stacking_vector[f][t][std::size_t(c)] = s.r_vector[t][f][std::size_t(c)];
            e.C11[f][t] = s.fw11[t][f];
            e.C22[f][t] = s.fw22[t][f];
            e.C33[f][t] = s.fw33[t][f];
            e.C12[f][t] = s.fw12[t][f];
            e.C13[f][t] = s.fw13[t][f];
            e.C23[f][t] = s.fw23[t][f];
        }
    }
    // The grid comes from the run's own settings, not from the record s. Directly after this copy
    // Powder_Spectrum_Grid finds both equal and returns pattern_step.
    e.th2_min = th2_min;
    e.th2_max = th2_max;
    e.d_theta = d_theta;
    e.n_points = n_points;
    e.streak_count = n_streaks;
    e.streak_h = streak_h;
    e.streak_k = streak_k;
    e.streak_l0 = streak_l0;
    e.streak_l1 = streak_l1;
    e.streak_dl = streak_dl;
    e.streak_start = streak_start;
    e.adaptive_integration = adapt_quad;
    e.unbroaden = input_flags[11];
    e.i_plane = sadp_plane;
    e.loglin = sadp_loglin;
    e.l_upper = sadp_l_upper;
    e.brightness = sadp_brightness;
    // The multipliers of the refined-parameter list, for the shifts of the final vector.
    if (entry_multipliers.size() < s.refined_multipliers.size()) entry_multipliers.resize(s.refined_multipliers.size(), 0.0f);
    // Stacking_Cost_Function takes its multipliers from this copy, so the refined list has to be
    // built before the model is copied.
    for (int k = 0; k < s.n_refined; ++k) entry_multipliers[std::size_t(k)] = s.refined_multipliers[std::size_t(k)];
}

}  // namespace stackfold
