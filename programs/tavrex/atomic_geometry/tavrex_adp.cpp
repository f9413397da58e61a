/*
 * Reads the THERM and DIAG keyword lines, converts atomic displacement parameters between their B,
 * U and beta forms, and diagonalises tensors and matrices. The identify functions check a line,
 * store its numbers in the shared therm_inputs or transformation_state, and raise the keyword flag
 * only once the line has been accepted. The calculation functions take no arguments and work from
 * that state, so they have to run afterwards. Anisotropic input is first brought to beta form,
 * which makes the rest of the calculation the same for the three kinds, and the results are also
 * left in aniso_analysis.
 */
#include "tavrex/atomic_geometry/tavrex_adp.h"

#include <algorithm>
#include <cmath>

#include "cell/cell_conversions.h"
#include "geometry3d/eigen_and_systems.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_fractions.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_utilities.h"

namespace tavrex {

namespace {

constexpr float eight_pi2 = 78.95684f;  // B = 8 pi^2 U
constexpr float pi = 3.1415927f;

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}
void empty_line() { write_screen_and_log(""); }

}  // namespace

// The flags are cleared before anything is checked, so a rejected line leaves keyword_THERM false
// even if an earlier line was accepted. args[0] is the kind and the numbers follow it.
void identify_therm(const std::string& keyword, const std::vector<std::string>& args) {
    auto& t = therm_inputs;
    t.keyword_THERM = false;
    t.therm_Biso = t.therm_Uiso = t.therm_aniso = t.therm_Uij = t.therm_Bij = t.therm_beta = false;
    // The SHELX form holds for its own line only: the plain spellings read U23 U13 U12 in
    // the usual order again, else a THERM after a THERM_SHELX would swap U12 and U23.
    t.therm_SHELX = keyword.find("_SHELX") != std::string::npos;
    if (args.size() < 2) {
        write_argument_warning("at least 2", "THERM");
        return;
    }
    // The kind by the first characters of its word; another word names no kind.
    const std::string& kind = args[0];
    // rfind with position 0 can match only at the start of the word, so this is a prefix test. It
    // is case-sensitive.
    auto starts = [&](const char* p) { return kind.rfind(p, 0) == 0; };
    if (starts("B_ISO") || starts("BISO"))
        t.therm_Biso = true;
    else if (starts("U_ISO") || starts("UISO"))
        t.therm_Uiso = true;
    else if (starts("U_IJ") || starts("UIJ"))
        t.therm_aniso = t.therm_Uij = true;
    else if (starts("B_IJ") || starts("BIJ"))
        t.therm_aniso = t.therm_Bij = true;
    else if (starts("BETA_IJ") || starts("BETAIJ") || starts("BETA"))
        t.therm_aniso = t.therm_beta = true;
    // Anisotropic terms refer to the cell axes and cannot be converted without the cell, whereas
    // the isotropic forms differ only by a constant factor.
    if (t.therm_aniso) {
        if (!cell_state.keyword_CELL) {
            empty_line();
            write_screen_and_log("  Cell parameters have to be known for anisotropic ADP calculations");
            empty_line();
            return;
        }
        // The kind word is not a value, so six terms need seven arguments. More than six are
        // accepted here, but calc_therm_aniso uses only the first six.
        if (args.size() - 1 < 6) {
            write_argument_warning("6", "THERM");
            return;
        }
    }
    t.therm_values.clear();
    for (std::size_t i = 1; i < args.size(); ++i) {
        float v = 0.0f;
        if (!read_real_or_fraction(args[i], v)) {
            empty_line();
            write_screen_and_log("   >> Error reading file at line: THERM !");
            empty_line();
            return;
        }
        t.therm_values.push_back(v);
    }
    // The count is stored only after the last value has been read, so after a reading error it may
    // still be that of an earlier line.
    t.nb_therm_values = static_cast<int>(t.therm_values.size());
    t.keyword_THERM = true;
}

void identify_diag(const std::vector<std::string>& args) {
    auto& t = therm_inputs;
    t.keyword_DIAG = false;
    if (args.size() != 9) {
        write_argument_warning("9", "DIAG");
        return;
    }
    // Reading into a local matrix keeps the stored one intact when an element cannot be read. The
    // elements come from the full argument line; args serves only for the count of nine.
    Real33 m{};
    if (!read_nine_matrix_elements(odx::Upper_Case(keyword_input.argument_line), m)) {
        empty_line();
        write_screen_and_log("   >> Error reading file at line: DIAG !");
        empty_line();
        return;
    }
    transformation_state.Mat = m;
    transformation_state.Mat_number = 0;
    t.keyword_DIAG = true;
    // Must come before the message below, which prints the determinant held in the shared state.
    CHECK_MATRICE(transformation_state.Mat);
    write_screen_and_log("  > Matrix determinant: " + rt::format("(F8.3)", transformation_state.Mat_det));
    empty_line();
}

// Uses B = 8 pi^2 U in either direction: Biso 1.0 prints Uiso 0.0127, and Uiso 0.01 prints Biso
// 0.7896. If neither isotropic flag is set, only the heading appears.
void calc_therm_iso() {
    trace("calc_therm_iso");
    const auto& t = therm_inputs;
    empty_line();
    write_screen_and_log("   >> ISOTROPIC THERMAL PARAMETERS CONVERSION:");
    empty_line();
    // nb_therm_values above the values held would read past therm_values
    const int n = std::min<int>(t.nb_therm_values, static_cast<int>(t.therm_values.size()));
    if (t.therm_Biso) {
        write_screen_and_log("         Biso         Uiso");
        for (int i = 0; i < n; ++i) {
            float b = t.therm_values[i];
            write_screen_and_log(rt::format("(2(5X,F8.4))", b, b / eight_pi2));
        }
    } else if (t.therm_Uiso) {
        write_screen_and_log("         Uiso         Biso");
        for (int i = 0; i < n; ++i) {
            float u = t.therm_values[i];
            write_screen_and_log(rt::format("(2(5X,F8.4))", u, u * eight_pi2));
        }
    }
}

void calc_therm_aniso() {
    trace("calc_therm_aniso");
    auto& t = therm_inputs;
    empty_line();
    write_screen_and_log("   >> ANISOTROPIC THERMAL PARAMETERS CONVERSION:");
    empty_line();
    t.write_ADP_details = true;
    // Starts at zero, so terms that were not supplied count as 0 and the loop never reads past the
    // values held.
    std::array<float, 6> terms{};
    for (int i = 0; i < 6 && i < static_cast<int>(t.therm_values.size()); ++i) terms[i] = t.therm_values[i];
    convert_aniso_ADP(terms, aniso_analysis.eigen, aniso_analysis.message, t.write_ADP_details);
}

// The meaning of eigen depends on print. Without printing it returns the eigenvalues of U in
// square angstroms; with printing, and none of them negative, it returns their square roots, the
// r.m.s. displacements. The message is set in both cases when an eigenvalue is negative and is
// empty otherwise.
void convert_aniso_ADP(const std::array<float, 6>& terms, std::array<float, 3>& eigen, std::string& message,
                       bool print) {
    const auto& t = therm_inputs;
    create_cell_type();
    const odx::Cell_Type& cell = cell_state.crystal_cell;
    odx::Six x = terms;
    // SHELX lists the off-diagonal terms as 23 13 12, while the code below expects 12 13 23, so
    // the fourth and sixth terms change places.
    if (t.therm_SHELX) x = {terms[0], terms[1], terms[2], terms[5], terms[4], terms[3]};
    // If neither the U nor the B flag is set, the terms are taken as betas already.
    odx::Six beta = t.therm_Uij ? odx::U_To_Betas(x, cell) : t.therm_Bij ? odx::B_To_Betas(x, cell) : x;
    float b[3][3] = {{beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]}, {beta[4], beta[5], beta[2]}};
    const auto& A = cell.Cr_Orth_cel;
    odx::Mat3 T{};
    // Since beta_ij = 2 pi^2 a*_i a*_j U_ij, dividing by 2 pi^2 and multiplying by the cell matrix
    // on both sides gives U in Cartesian axes. The factor 10000 turns a U of 0.01 into 100 for the
    // diagonalisation and is taken out again when eigen is filled.
    float scale = 10000.0f / (2.0f * pi * pi);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) s += A[i][k] * scale * b[k][l] * A[j][l];
            T[i][j] = s;
        }
    odx::Vec3 values{};
    odx::Mat3 V{};
    odx::Diagonalize_3x3_Jacobi(T, values, V);
    // T and eigen_values are kept here with the factor 10000 still in them, unlike eigen.
    auto& w = aniso_analysis;
    for (int i = 0; i < 6; ++i) w.beta[i] = beta[i];
    for (int i = 0; i < 3; ++i) {
        w.eigen_values[i] = values[i];
        for (int j = 0; j < 3; ++j) {
            w.T[i][j] = T[i][j];
            w.V[i][j] = V[i][j];
        }
    }
    if (print) write_screen_and_log("     U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
    message.clear();
    for (int i = 0; i < 3; ++i) {
        eigen[i] = values[i] * 0.0001f;
        // Only a negative value raises the message; an eigenvalue of exactly zero passes.
        if (eigen[i] < 0.0f) message = "-> Matrix U non-positive definite!";
        if (print)
            write_screen_and_log(rt::format("(5X,F10.5,A,3(1X,F10.5))", eigen[i], "          ----", V[0][i], V[1][i],
                                            V[2][i]));
    }
    // Silent callers stop here, so for them the angles in aniso_analysis.C are not updated.
    if (!print) return;
    empty_line();
    for (int i = 0; i < 3; ++i) {
        if (eigen[i] < 0.0f) {
            write_screen_and_log("   " + message);
            empty_line();
            return;
        }
        // From here on eigen holds r.m.s. amplitudes, which is why the mean squares printed below
        // are formed by squaring it again.
        eigen[i] = std::sqrt(eigen[i]);
    }
    // With strict comparisons the lower index wins a tie. Three equal values leave large and small
    // both at 0, and middle then becomes 1.
    int large = 0, small = 0;
    for (int i = 1; i < 3; ++i) {
        if (eigen[i] > eigen[large]) large = i;
        if (eigen[i] < eigen[small]) small = i;
    }
    // Picks the index that is neither large nor small: large = 2 and small = 0 give 1.
    int middle = large == 0 ? (small == 1 ? 2 : 1) : large == 1 ? (small == 0 ? 2 : 0) : (small == 1 ? 0 : 1);
    write_screen_and_log("     Principal mean square atomic displacements U");
    write_screen_and_log(rt::format("(5X,3F10.5)", eigen[large] * eigen[large], eigen[middle] * eigen[middle],
                                    eigen[small] * eigen[small]));
    empty_line();
    write_screen_and_log("     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
    float C[3][3];
    for (int i = 0; i < 3; ++i) {
        float len = cell.lengths[i];
        for (int j = 0; j < 3; ++j) {
            // Column i of A is cell axis i in Cartesian components and column j of V is an
            // eigenvector, so their dot product over the axis length is the cosine of the angle
            // between them.
            float c = (A[0][i] * V[0][j] + A[1][i] * V[1][j] + A[2][i] * V[2][j]) / len;
            // Rounding can push the cosine of a parallel pair slightly beyond 1, where the arc
            // cosine is undefined.
            if (std::fabs(c) > 1.0f) c = std::copysign(1.0f, c);
            C[i][j] = odx::Acos_Deg_sp(c);
            w.C[i][j] = C[i][j];
        }
    }
    for (int j = 0; j < 3; ++j)
        write_screen_and_log(rt::format("(5X,F10.5,A,3(1X,F10.3))", eigen[j], "          ----", C[0][j], C[1][j], C[2][j]));
    empty_line();
    write_screen_and_log("                        11        22        33        12        13        23");
    empty_line();
    write_screen_and_log("   >> Beta_ij:     " + rt::format("(6F10.5)", beta));
    // B and U are both derived from beta, so they come out in the order of the heading, 11 22 33
    // 12 13 23, even when the input was in SHELX order.
    odx::Six B = odx::Betas_To_B(beta, cell);
    write_screen_and_log("   >> B_ij (A2):   " + rt::format("(6F10.5)", B));
    odx::Six U = odx::Betas_To_U(beta, cell);
    write_screen_and_log("   >> U_ij (A2):   " + rt::format("(6F10.5)", U));
    float ueq = odx::Isotropic_U_Equivalent(cell, U);
    write_screen_and_log("   >> Ueq  (A2):   " + rt::format("(F10.5)", ueq));
    // The same isotropic factor applies: a Ueq of 0.01 gives a Beq of 0.78957.
    write_screen_and_log("   >> Beq  (A2):   " + rt::format("(F10.5)", eight_pi2 * ueq));
    empty_line();
}

// Diagonalises a copy of the current matrix, so transformation_state.Mat stays as it was entered
// for whatever uses it next.
void diag_matrice() {
    trace("diag_matrice");
    const auto& M = transformation_state.Mat;
    odx::Mat3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = M[i][j];
    odx::Vec3 values{};
    odx::Mat3 V{};
    odx::Diagonalize_3x3_Jacobi(m, values, V);
    write_screen_and_log("      Eigen Value        ----      Eigen vector");
    // Eigenvectors are the columns of V, hence the row index varies along the printed line.
    for (int i = 0; i < 3; ++i)
        write_screen_and_log(rt::format("(5X,F10.5,A,3(1X,F10.5))", values[i], "          ----", V[0][i], V[1][i], V[2][i]));
    empty_line();
}

}  // namespace tavrex
