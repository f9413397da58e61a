/*
 * Changes of axes for a crystal cell and what depends on them: indices, coordinates, symmetry
 * operators, reflection and face files, plus reduced cells and cell matching. The matrix in
 * transformation_state.Mat is shared by most routines; its rows are the new axes in terms of the
 * old. Cell, hkl and faces are transformed with Mat itself, atoms and operators with its inverse
 * transpose, which get_matrice_inverse_transposee has to form first. transf_cell_parameters puts
 * its result in new_cell and replaces the current cell on request. The reduced-cell report works
 * on cell_state instead and leaves Mat alone.
 */
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/structure/tavrex_ub_matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "cell/conventional_cell.h"
#include "cell/lattice_searches.h"
#include "cell/niggli_reduction.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "runtime/channels.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/core/tavrex_utilities.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}
void trace3(std::string_view step) {
    if (debug.debug_level_3) write_debug_trace(3, step);
}
void empty_line() { write_screen_and_log(""); }

Real33 identity() { return Real33{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Real33 multiply(const Real33& a, const Real33& b) {
    Real33 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

Real33 transpose(const Real33& a) {
    Real33 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
    return t;
}

odx::Mat3 to_mat3(const Real33& a) {
    odx::Mat3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
    return m;
}

Real33 from_mat3(const odx::Mat3& a) {
    Real33 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
    return m;
}

// Inverse by cofactors; false (and the zero matrix) for a singular matrix.
bool inverse(const Real33& m, Real33& inv) {
    float det = matrix_determinant(m);
    inv = Real33{};
    // The result has been zeroed by now, so a caller that ignores the return value works with
    // zeros and not with uninitialised numbers.
    if (std::fabs(det) <= 1.0e-30f) return false;  // a singular matrix would put infinities into the inverse
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the indices cyclically gives each 2x2 minor its cofactor sign without a
            // separate (-1)^(i+j). Rows follow j and columns follow i, which builds in the
            // transposition of the adjugate: for i=0, j=1 the term is m[2][1]*m[0][2] -
            // m[2][2]*m[0][1].
            int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    return true;
}

// a, b, c, alpha, beta, gamma of the cell whose metric is M G M^T, G the metric of p.
std::array<double, 6> transformed_parameters(const std::array<double, 6>& p, const Real33& M) {
    double G[3][3];
    // Double precision is needed here because transformed_esd takes differences of two results
    // whose inputs differ by about one part in a million.
    const double cosines[3] = {odx::Cos_Deg_dp(p[3]), odx::Cos_Deg_dp(p[4]), odx::Cos_Deg_dp(p[5])};
    for (int i = 0; i < 3; ++i) G[i][i] = p[i] * p[i];
    G[1][2] = G[2][1] = p[1] * p[2] * cosines[0];
    G[0][2] = G[2][0] = p[0] * p[2] * cosines[1];
    G[0][1] = G[1][0] = p[0] * p[1] * cosines[2];
    double H[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Element (i, j) is the scalar product of new axes i and j, so the diagonal gives
            // squared lengths. For a cubic cell of 5 A and the new axis a+b the sum is 25 + 25 =
            // 50, a length of 7.071 A.
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) sum += M[i][k] * G[k][l] * M[j][l];
            H[i][j] = sum;
        }
    std::array<double, 6> q{};
    // a rounded negative diagonal would give a NaN cell length and angles
    for (int i = 0; i < 3; ++i) q[i] = std::sqrt(std::max(H[i][i], 0.0));
    auto angle = [&](int i, int j) { return odx::Acos_Deg_dp(H[i][j] / (q[i] * q[j])); };
    // Each angle lies between the two axes that its name leaves out: alpha between b and c (1, 2),
    // beta between a and c (0, 2), gamma between a and b (0, 1).
    q[3] = angle(1, 2);
    q[4] = angle(0, 2);
    q[5] = angle(0, 1);
    return q;
}

// Standard deviations of the transformed cell to first order, the old parameters taken as
// uncorrelated: sigma'_i^2 = sum_j (dp'_i/dp_j)^2 sigma_j^2, the derivatives by central
// differences. Without them the new cell would be given as exact (zero uncertainties in
// the SHELX ZERR cards, and the current cell losing its own on update).
std::array<float, 6> transformed_esd(const std::array<float, 6>& cell, const std::array<float, 6>& esd,
                                     const Real33& M) {
    std::array<double, 6> p{};
    for (int j = 0; j < 6; ++j) p[j] = cell[j];
    std::array<double, 6> variance{};
    for (int j = 0; j < 6; ++j) {
        // A parameter without a positive deviation adds nothing to the variances, so its two trial
        // cells need not be computed.
        if (esd[j] <= 0.0f) continue;
        // The step is relative for large values and absolute below 1: 1e-5 for a = 10, 1e-6 for a
        // = 0.5. It therefore cannot become zero, which would make the quotient below 0/0.
        const double h = 1.0e-6 * std::max(std::fabs(p[j]), 1.0);
        auto up = p, down = p;
        up[j] += h;
        down[j] -= h;
        const auto qu = transformed_parameters(up, M), qd = transformed_parameters(down, M);
        for (int i = 0; i < 6; ++i) {
            // For a matrix that doubles a, this derivative is 2 for the new a with respect to the
            // old one, so a deviation of 0.002 A comes out as 0.004 A.
            const double derivative = (qu[i] - qd[i]) / (2.0 * h);
            variance[i] += derivative * derivative * static_cast<double>(esd[j]) * static_cast<double>(esd[j]);
        }
    }
    std::array<float, 6> sigma{};
    for (int i = 0; i < 6; ++i) sigma[i] = static_cast<float>(std::sqrt(variance[i]));
    return sigma;
}

std::array<float, 6> params_of(const odx::Cell_Type& c) {
    return {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]};
}

std::string atom_head(const atom_record& a) {
    return "  ATOM " + rt::format("(2A6)", trim_right(a.label), trim_right(a.typ));
}

struct table_row {
    const char* text;
    Real33 m;
};

// Direct and reciprocal cell parameters of the current cell; r holds a*, b*, c*, alpha*, beta*, gamma*.
void write_cell_listing(const std::array<float, 6>& r, bool esd_given);

}  // namespace

void init_transf_matrices() {
    trace("init_transf_matrices");
    // The thirds of R ==> P are the seven-digit values 0.3333333 and 0.6666667.
    constexpr float t1 = 0.3333333f, t2 = 0.6666667f, h = 0.5f;
    static const table_row rows[34] = {
        {" #1: a b c  ==>  a  b  c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {" #2: a b c  ==> -a -b -c", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
        {" #3: a b c  ==>  a -c  b", {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {" #4: a b c  ==>  b  a -c", {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},
        {" #5: a b c  ==> -c  b  a", {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        {" #6: a b c  ==>  b  c  a", {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},
        {" #7: a b c  ==>  c  a  b", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
        {" #8: P      ==>  R      ", {{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}}},
        {" #9: R      ==>  P      ", {{{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}}},
        // Positions 10 to 13 keep the labels #12, #13, #10 and #11.
        {"#12: R_reverse  ==>  O_obverse", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
        {"#13: R_obverse  ==>  R_reverse", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
        {"#10: P      ==>  A      ", {{{-1, 0, 0}, {0, -1, 1}, {0, 1, 1}}}},
        {"#11: A      ==>  P      ", {{{-1, 0, 0}, {0, -h, h}, {0, h, h}}}},
        {"#14: P      ==>  B      ", {{{-1, 0, 1}, {0, -1, 0}, {1, 0, 1}}}},
        {"#15: B      ==>  P      ", {{{-h, 0, h}, {0, -1, 0}, {h, 0, h}}}},
        {"#16: P      ==>  C      ", {{{1, 1, 0}, {1, -1, 0}, {0, 0, -1}}}},
        {"#17: C      ==>  P      ", {{{h, h, 0}, {h, -h, 0}, {0, 0, -1}}}},
        {"#18: P      ==>  F    (ex : rhomb. ==> cubic F)  ", {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}},
        {"#19: F      ==>  P    (ex : cubic F ==> rhomb.)  ", {{{0, h, h}, {h, 0, h}, {h, h, 0}}}},
        {"#20: P      ==>  I    (ex : rhomb.  ==> cubic I)  ", {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}},
        {"#21: I      ==>  P    (ex : cubic I ==> rhomb.)", {{{-h, h, h}, {h, -h, h}, {h, h, -h}}}},
        {"#22: a b c  ==> -a-b    a  c  (hexa. setting)", {{{-1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
        {"#23: a b c  ==>    b -a-b  c  (hexa. setting)", {{{0, 1, 0}, {-1, -1, 0}, {0, 0, 1}}}},
        {"#24: a b c  ==>   -a  a+b -c  (hexa. setting)", {{{-1, 0, 0}, {1, 1, 0}, {0, 0, -1}}}},
        {"#25: a b c  ==>   -b   -a -c  (hexa. setting)", {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}},
        {"#26: a b c  ==>  a+b   -b -c  (hexa. setting)", {{{1, 1, 0}, {0, -1, 0}, {0, 0, -1}}}},
        {"#27: a b c  ==> -a-c    b   a   (mono. setting)", {{{-1, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        {"#28: a b c  ==>    c    b  -a-c (mono. setting)", {{{0, 0, 1}, {0, 1, 0}, {-1, 0, -1}}}},
        {"#29: a b c  ==>   -a   -b   a+c (mono. setting)", {{{-1, 0, 0}, {0, -1, 0}, {1, 0, 1}}}},
        {"#30: a b c  ==>   -c   -b  -a   (mono. setting)", {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}},
        {"#31: a b c  ==>  a+c   -b  -c   (mono. setting)", {{{1, 0, 1}, {0, -1, 0}, {0, 0, -1}}}},
        {"#32: a b c  ==>    c   -b   a   (mono. setting)", {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}},
        {"#33: a b c  ==>    a   -b  -a-c (mono. setting)", {{{1, 0, 0}, {0, -1, 0}, {-1, 0, -1}}}},
        {"#34: a b c  ==> -a-c   -b   c   (mono. setting)", {{{-1, 0, -1}, {0, -1, 0}, {0, 0, 1}}}},
    };
    // Matrix number n sits at index n - 1 in the table; the other routines rely on this when they
    // look up a number. The number is the position in the table, which is what Mat_number holds.
    for (int i = 0; i < 34; ++i) transf_matrix_table[i] = {rows[i].text, rows[i].m};
    // The five user slots follow the built-in matrices, at indices 34 to 38 and with labels #35 to
    // #39. They start as the identity, so a slot that was not filled leaves a cell as it is.
    for (int u = 1; u <= 5; ++u) {
        transf_matrix_table[33 + u] = {"#" + rt::format("(I2)", 34 + u) + ": user matrix #" + rt::format("(I1)", u), identity()};
        user_matrix_text[u - 1] = "#u" + rt::format("(I2)", u) + ": user matrix #" + rt::format("(I1)", u);
    }
}

// The matrix comes in as an argument but the verdict goes to the shared state. transf_HKl_file
// reads Mat_integer together with Mat, so m has to be the matrix that is then applied.
void CHECK_MATRICE(const Real33& m) {
    // Its own line in the debug file, not the routine trace of the others.
    if (debug.debug_level_2 && debug.debug_on) rt::write_record(debug.debug_unit, " . routine : CHECK_MATRICE");
    auto& t = transformation_state;
    // An element passes when it is within 0.001 of the nearest whole number: 0.9995 counts as
    // integer, 0.5 does not. The comparison is written in the negated form so that a NaN element
    // also makes the matrix non-integer.
    bool integer = true;
    for (const auto& row : m)
        for (float x : row)
            if (!(std::fabs(x - std::floor(x + 0.5f)) < 0.001f)) integer = false;
    t.Mat_integer = integer;
    t.Mat_det = matrix_determinant(m);
}

// Rebuilds crystal_cell from the plain parameter and deviation arrays. Code that changes
// cell_parameters has to call this before it hands crystal_cell to a library routine, because the
// two are not linked.
void create_cell_type() {
    trace("create_cell_type");
    auto& c = cell_state;
    odx::Define_Cell(odx::Vec3{c.cell_parameters[0], c.cell_parameters[1], c.cell_parameters[2]},
                     odx::Vec3{c.cell_parameters[3], c.cell_parameters[4], c.cell_parameters[5]}, c.crystal_cell,
                     c.cartesian_frame,
                     odx::Vec3{c.cell_esd[0], c.cell_esd[1], c.cell_esd[2]},
                     odx::Vec3{c.cell_esd[3], c.cell_esd[4], c.cell_esd[5]});
}

// Derives the volume, the reciprocal cell, the Cartesian matrices and the metric tensors from the
// current parameters. Mode "out" permits the listing and the UB matrix; with another mode the
// quantities are still computed and the CIF output is still served. A bad cell is reported and
// switches keyword_CELL off, so later steps that test the keyword skip it.
void volume_calculation(std::string_view mode) {
    trace("volume_calculation (" + std::string(mode) + ")");
    auto& c = cell_state;
    const bool out = mode == "out";
    create_cell_type();
    bool show = out && screen_output && details_on_screen;
    if (show)
        for (const char* l : {" ", "          Crystallographic unit cell", "          --------------------------", " "})
            write_screen_and_log(l);
    // The returned sum is the metric term without its leading 1: the volume is a*b*c*sqrt(1 + W).
    // The cosines are handed back too, since the reciprocal angles below need them for the final
    // angles.
    auto cosines = [&](float& ca, float& cb, float& cg) {
        ca = odx::Cos_Deg_sp(c.cell_parameters[3]), cb = odx::Cos_Deg_sp(c.cell_parameters[4]),
        cg = odx::Cos_Deg_sp(c.cell_parameters[5]);
        return 2.0f * ca * cb * cg - ca * ca - cb * cb - cg * cg;
    };
    float ca, cb, cg;
    float W = cosines(ca, cb, cg);
    // Below -1 the root would be taken of a negative number, and the three angles are replaced by
    // their supplements. Angles 100, 120 and 150 give W = -1.18 because they add up to more than
    // 360; 80, 60 and 30 turn the sign of the triple product and give W = -0.88, hence a factor
    // sqrt(0.12) = 0.35.
    if (W < -1.0f) {
        for (int i = 3; i < 6; ++i) c.cell_parameters[i] = 180.0f - c.cell_parameters[i];
        W = cosines(ca, cb, cg);
    }
    const auto& p = c.cell_parameters;
    auto bad_cell = [&] {
        write_screen_and_log(" => Bad cell parameters!");
        c.keyword_CELL = false;
    };
    trace3("volume (direct space)");
    // Angles that still leave the metric term negative close no cell: their volume is 0.
    float V = 1.0f + W < 0.0f ? 0.0f : p[0] * p[1] * p[2] * std::sqrt(1.0f + W);
    c.cell_volume = V;
    // The reciprocal cell, the matrices and the tensors are those of this cell, bad or not.
    trace3("reciprocal parameters");
    float sa = odx::Sin_Deg_sp(p[3]), sb = odx::Sin_Deg_sp(p[4]), sg = odx::Sin_Deg_sp(p[5]);
    auto& r = c.reciprocal_cell;
    // Reciprocal lengths are taken without a factor of 2 pi, in keeping with the reciprocal volume
    // 1/V: an orthogonal axis of 10 A gives 0.1 A-1. The angles are filled in by the next three
    // lines.
    r = {sa * p[1] * p[2] / V, sb * p[0] * p[2] / V, sg * p[0] * p[1] / V, 0, 0, 0};
    r[3] = odx::Acos_Deg_sp((cb * cg - ca) / (sb * sg));
    r[4] = odx::Acos_Deg_sp((ca * cg - cb) / (sa * sg));
    r[5] = odx::Acos_Deg_sp((ca * cb - cg) / (sa * sb));
    trace3("volume (reciprocal space)");
    c.reciprocal_volume = 1.0f / V;
    const Real3 lengths{p[0], p[1], p[2]}, angles{p[3], p[4], p[5]};
    const Real3 rlengths{r[0], r[1], r[2]}, rangles{r[3], r[4], r[5]};
    calcul_cart_matrix(lengths, angles, c.direct_Cartesian_matrix);
    calcul_cart_matrix(rlengths, rangles, c.reciprocal_Cartesian_matrix);
    calcul_metric_tensor(lengths, angles, c.direct_metric_tensor);
    calcul_metric_tensor(rlengths, rangles, c.reciprocal_metric_tensor);
    // The inverses themselves are not used. The two calls serve as a determinant test, and just
    // their singular flags are looked at.
    Real33 inverse{};
    int singular_direct = 0, singular_reciprocal = 0;
    calcul_inverse_matrix(c.direct_Cartesian_matrix, inverse, singular_direct);
    calcul_inverse_matrix(c.reciprocal_Cartesian_matrix, inverse, singular_reciprocal);
    // A cell with no volume, or a length that is not positive, is bad even when its matrices
    // pass the determinant test: impossible angles give matrices of NaN, a negative length a
    // negative volume.
    const bool no_volume = 1.0f + W <= 0.0f || p[0] <= 0.0f || p[1] <= 0.0f || p[2] <= 0.0f;
    if (no_volume || singular_direct != 0 || singular_reciprocal != 0) {
        bad_cell();
        return;
    }
    const bool esd_given = c.cell_esd_given;
    // The listing comes before the CIF part on purpose: with standard deviations it may compute
    // the volume and its deviation, and the CIF comparison below includes the latter.
    if (show) write_cell_listing(r, esd_given);
    // The cell goes to the CIF output whatever the listing mode; a new cell takes the place of
    // the one written before, as a data block names each item once. A cell read from a CIF goes
    // there with the texts of that file, after its space group.
    if (keyword_ACTA && rt::is_open(CIF_output_unit) && !CIF_run_state.CIF_input_switch) {
        for (int i = 0; i < 6; ++i) c.cell_CIF_text[i] = rt::format("(G15.7)", p[i]);
        const char* section = esd_given ? "CELL_PARAM_ESD" : "CELL_PARAM";
        // Thirteen values identify what was written: six parameters, six deviations and the
        // deviation of the volume. Comparing them with the last set keeps repeated calls for the
        // same cell from writing the section again.
        std::array<float, 13> written{};
        for (std::size_t i = 0; i < 6; ++i) {
            written[i] = p[i];
            // The value -1 marks a cell without deviations, so that it differs from a cell whose
            // deviations were given as zero.
            written[6 + i] = esd_given ? c.cell_esd[i] : -1.0f;
        }
        written[12] = CIF_run_state.volume_esd;
        if (!cell_in_CIF_output || written != cell_written_to_CIF) {
            // The heading UNIT_CELL_INFO is written just once. For a later cell the items of the
            // section are dropped first and then written anew, which keeps each item name unique
            // in the data block.
            if (cell_in_CIF_output) {
                drop_CIF_section_items(section);
            } else {
                write_CIF_file("UNIT_CELL_INFO");
            }
            write_CIF_file(section);
            cell_in_CIF_output = true;
            cell_written_to_CIF = written;
        }
    }
    // Reached by good cells alone, since the bad-cell branch has returned. Other modes skip it, so
    // the silent recalculation in transf_cell_parameters does not print the matrix again.
    if (out && UB_given()) write_UB_matrix();
}

namespace {

// Prints the direct and the reciprocal cell from values that volume_calculation has already
// stored. It is not a pure output routine: when deviations are given and the volume has none yet,
// it also sets cell_volume and volume_esd.
void write_cell_listing(const std::array<float, 6>& r, bool esd_given) {
    auto& c = cell_state;
    const auto& p = c.cell_parameters;
    const float V = c.cell_volume;
    write_screen_and_log("            >>> Direct cell parameters:");
    const char* labels[6] = {"                 .     a = ", "                 .     b = ", "                 .     c = ",
                             "                 .  alfa = ", "                 .  beta = ", "                 . gamma = "};
    if (!esd_given) {
        for (int i = 0; i < 6; ++i) write_screen_and_log(labels[i] + rt::format("(F12.5)", p[i]) + (i < 3 ? " A" : " deg."));
        write_screen_and_log(" ");
        write_screen_and_log("                 . unit cell volume : " + rt::format("(F15.2)", V) + " A3");
    } else {
        // Each parameter with its standard deviation in units of the last decimal written.
        const char* plain[6] = {" A", " A", " A", " deg", " deg", " deg"};
        const char* closing[6] = {") A", ") A", ") A", ") deg.", ") deg", ") deg"};
        for (int i = 0; i < 6; ++i) {
            std::string text = "?", with, without;
            // The call supplies the deviation as text and two formats, one with and one without
            // the parenthesis. A text that is still "?" means that there is no deviation to show
            // for this parameter.
            format_cell_esd(i + 1, text, with, without);
            write_screen_and_log(text == "?" ? rt::format(without, labels[i], p[i], plain[i])
                                             : rt::format(with, labels[i], p[i], "(", trim_right(text), closing[i]));
        }
        std::string text = "?", with, without;
        format_cell_esd(7, text, with, without);
        // The volume deviation is missing, so volume and sigma are computed together from the
        // parameters and their deviations. They are stored first and the text is asked for a
        // second time, now with a value to format.
        if (text == "?") {
            float volume = 0.0f, sigma = 0.0f;
            odx::Cell_Volume_With_Sigma({p[0], p[1], p[2]}, {p[3], p[4], p[5]},
                                        {c.cell_esd[0], c.cell_esd[1], c.cell_esd[2]},
                                        {c.cell_esd[3], c.cell_esd[4], c.cell_esd[5]}, volume, sigma);
            c.cell_volume = volume;
            CIF_run_state.volume_esd = sigma;
            format_cell_esd(7, text, with, without);
        }
        write_screen_and_log(" ");
        write_screen_and_log("      . unit cell volume = " + rt::format("(F10.3)", c.cell_volume) + "(" + trim_right(text) +
                             ") A3");
    }
    write_screen_and_log(" ");
    write_screen_and_log("            >>> Reciprocal cell parameters:");
    const char* rlabels[6] = {"                 .     a* = ", "                 .     b* = ", "                 .     c* = ",
                              "                 .  alfa* = ", "                 .  beta* = ", "                 . gamma* = "};
    for (int i = 0; i < 6; ++i) write_screen_and_log(rlabels[i] + rt::format("(F10.5)", r[i]) + (i < 3 ? " (A-1)" : " (deg-1)"));
    write_screen_and_log(" ");
    write_screen_and_log("                 . reciprocal volume = " + rt::format("(F10.5)", c.reciprocal_volume) + " A-3");
    write_screen_and_log(" ");
}

}  // namespace

// ---------------------------------------------------------------- matrix and cell

void write_matrice() {
    trace("write_matrice");
    auto& t = transformation_state;
    // Mat_number 0 stands for a matrix that has no entry in the table, and then no title is
    // printed. The test also protects the index Mat_number - 1.
    if (t.Mat_number != 0) {
        empty_line();
        write_screen_and_log("  " + trim_right(transf_matrix_table[t.Mat_number - 1].text));
    }
    empty_line();
    write_screen_and_log("  Transformation matrix for metrics:");
    for (const auto& row : t.Mat) write_screen_and_log(rt::format("(10X,'|',3F9.4,'|')", row));
    t.Mat_det = matrix_determinant(t.Mat);
    write_screen_and_log("  > Matrix determinant: " + rt::format("(F8.3)", t.Mat_det));
    empty_line();
}

// Applies Mat to the current cell and stores parameters and deviations in new_cell and
// new_cell_esd. Mat_det must already belong to Mat, because the new volume is printed from it; the
// routines here that pick a matrix from the table set it just before the call. With a singular
// matrix nothing is changed, new_cell included.
void transf_cell_parameters() {
    trace("transf_cell_parameters");
    auto& c = cell_state;
    const auto& t = transformation_state;
    const auto& r = structure_requests;
    // A singular matrix gives no cell: the current one stays (the determinant message
    // follows with the coordinates). Its metric is that of a flat cell (no volume; a zero
    // row gives a zero length and undefined angles), which on update would replace the
    // current cell and leave the calculator with none.
    if (std::fabs(matrix_determinant(t.Mat)) < 1.0e-4f) return;
    // cell_parameters may have been replaced by an earlier transformation, so the library cell is
    // rebuilt before it is transformed.
    create_cell_type();
    odx::Cell_Type transformed;
    odx::Cell_From_Transformation(c.crystal_cell, to_mat3(t.Mat), transformed);
    c.new_cell = params_of(transformed);
    // Propagated, not left at zero: zeros would go out as the ZERR card of the transformed
    // instruction file, so that the refinement program reads the cell as exact and
    // underestimates the uncertainties of every distance and angle.
    c.new_cell_esd = transformed_esd(c.cell_parameters, c.cell_esd, t.Mat);
    if (details_on_screen) {
        empty_line();
        write_screen_and_log("  New cell parameters:");
        write_screen_and_log(rt::format("(10X,6F9.4)", c.new_cell));
        empty_line();
    }
    // A volume near zero means that it is not known yet or was reset by the update below. It has
    // to be computed here, while cell_parameters still holds the old cell, because the next lines
    // multiply it by |det|: 100 A3 under matrix #8, determinant 3, gives 300 A3.
    if (c.cell_volume < 0.1f) volume_calculation("no_out");
    if (details_on_screen) {
        write_screen_and_log("  New cell volume : " + rt::format("(F12.2)", std::fabs(t.Mat_det) * c.cell_volume) + " A3");
        empty_line();
    }
    // The listed keywords belong to runs that try a whole family of matrices on one cell. Updating
    // then would make each matrix start from the result of the one before it, and the listed cells
    // would no longer be alternatives for the same crystal.
    if (r.update_parameters && !r.keyword_TRICLINIC && !r.keyword_MONOCLINIC && !r.keyword_TWIN_HEXA &&
        !r.keyword_TWIN_PSEUDO_HEXA && !r.keyword_PERMUT) {
        c.cell_parameters = c.new_cell;
        // Zeros here would erase the standard deviations the user gave, even for the identity,
        // and the cell listings and CIF files written afterwards would lose them.
        c.cell_esd = c.new_cell_esd;
        // The stored volume belongs to the old cell: the next user recomputes it. Kept, a
        // second matrix would print |det| times the volume before the first one (MAT 2 0 0
        // 0 1 0 0 0 1 twice on 100 A3 gives 200 A3, not 400 A3).
        c.cell_volume = 0.0f;
    }
}

// Lists the built-in matrices and the user matrices defined so far, each beside its inverse. The
// shared Mat is used as working space and afterwards holds the last matrix listed, not the one
// that was chosen before the call.
void write_list_matrice() {
    trace("write_list_matrice");
    auto& t = transformation_state;
    empty_line();
    write_screen_and_log("  > List of transformation matrices implemented in TAVREX: ");
    empty_line();
    for (int n = 1; n <= 34 + t.nb_user_mat; ++n) {
        t.Mat = transf_matrix_table[n - 1].matrix;
        get_matrice_inverse_transposee();
        empty_line();
        write_screen_and_log("  " + trim_right(transf_matrix_table[n - 1].text));
        empty_line();
        write_screen_and_log("        Direct matrix:                       Inverse matrix:");
        for (int r = 0; r < 3; ++r)
            write_screen_and_log(rt::format("(2X,3F10.5,5X,3F10.5)", t.Mat[r], t.Mat_inv[r]));
        write_screen_and_log(rt::format("(10X,'> det = ',F5.2)", t.Mat_det));
    }
}

namespace {

// Common body of the family listings: shows the table matrices first to last and, when a cell is
// known, the cell that each one gives. Mat, Mat_number and Mat_det keep the values of the last
// matrix on return.
void list_family(const char* title, int first, int last) {
    auto& t = transformation_state;
    empty_line();
    write_screen_and_log(title);
    for (int n = first; n <= last; ++n) {
        t.Mat_number = n;
        empty_line();
        write_screen_and_log("  *** M " + trim_right(transf_matrix_table[n - 1].text) + " ***");
        t.Mat = transf_matrix_table[n - 1].matrix;
        write_matrice();
        t.Mat_det = matrix_determinant(t.Mat);
        if (cell_state.keyword_CELL) transf_cell_parameters();
    }
}

}  // namespace

void transf_triclinic() {
    trace("transf_triclinic");
    list_family(" --------- Triclinic  transformations -----------", 3, 7);
}
// Runs through the same matrices, #3 to #7, as the triclinic listing; just the title differs. A
// change to these table entries shows in both.
void permutation_abc() {
    trace("permutation_abc");
    list_family(" --------- Transformations -----------", 3, 7);
}
void twin_hexa() {
    trace("twin_hexa");
    list_family(" --------- Hexagonal transformations -----------", 22, 26);
}
void twin_pseudo_hexa() {
    trace("twin_pseudo_hexa");
    list_family(" --------- Pseudo-hexagonal twinning in a monoclinic cell -----------", 27, 34);
}

// Applies matrices #27 to #34 to one cell and ends with a summary of the distinct settings. The
// summary is printed even when details are off, which is why the cells are computed in either
// case.
void transf_monoclinic() {
    trace("transf_monoclinic");
    auto& t = transformation_state;
    bool details = details_on_screen;
    std::array<std::array<float, 6>, 8> kept{};
    if (details) {
        empty_line();
        write_screen_and_log(" --------- Monoclinic transformations -----------");
    }
    for (int n = 27; n <= 34; ++n) {
        t.Mat_number = n;
        if (details) empty_line();
        t.Mat = transf_matrix_table[n - 1].matrix;
        if (details) write_matrice();
        t.Mat_det = matrix_determinant(t.Mat);
        if (cell_state.keyword_CELL) transf_cell_parameters();
        // transf_cell_parameters overwrites new_cell at every call, so the result is put aside
        // here. Index n - 27 places matrix #27 at 0 and #28 at 1, the two cells that the summary
        // shows.
        kept[n - 27] = cell_state.new_cell;
    }
    if (details) {
        empty_line();
        write_screen_and_log("   . examples:");
        empty_line();
        empty_line();
        write_screen_and_log("      P 21/n  ==> P 21/c :   matrix M #29, #33");
        write_screen_and_log("      P 21/a  ==> P 21/c :   matrix M #30, #32");
        empty_line();
        write_screen_and_log("      I 2/a   ==> C 2/c  :   matrix M #27");
        write_screen_and_log("      C 2/c   ==> I 2/a  :   matrix M #28");
        empty_line();
    }
    // The matrices in one pair of brackets give the same cell up to an exchange of a and c. Matrix
    // #27 has the axes -a-c and a, while #29 has -a and a+c: the same two lengths in the other
    // order and the same angle between them.
    write_screen_and_log("     Summary of monoclinic settings:");
    write_screen_and_log(rt::format("(8X,A,6F10.4,5X,A)", ". cell #1: ", cell_state.cell_parameters, "[Mat. #1,  #30, #32]"));
    write_screen_and_log(rt::format("(8X,A,6F10.4,5X,A)", ". cell #2: ", kept[0], "[Mat. #27, #29, #33]"));
    write_screen_and_log(rt::format("(8X,A,6F10.4,5X,A)", ". cell #3: ", kept[1], "[Mat. #28, #31, #34]"));
}

void trasnf_rhomb_to_hex() {
    trace("trasnf_rhomb_to_hex");
    for (const char* l : {"", "  ---------Special transformations -----------", "", "                     Tr_h",
                          "  Rhomboedral cell  =====> Hexagonal cell", "", "", "", "               (  1 -1  0)",
                          "  with:  Tr_h =(  0  1 -1)", "               (  1  1  1)", "", "         (equiv keyword : MAT#8)",
                          ""})
        write_screen_and_log(l);
    auto& t = transformation_state;
    // Index 7 is matrix #8 of the table, the one written out in the text above. Its determinant is
    // 3: the hexagonal cell holds three times the volume of the rhombohedral one.
    t.Mat = transf_matrix_table[7].matrix;
    t.Mat_det = matrix_determinant(t.Mat);
    if (cell_state.keyword_CELL) transf_cell_parameters();
}

void transf_hex_to_rhomb() {
    trace("transf_hex_to_rhomb");
    for (const char* l : {"", "  ---------Special transformations -----------", "", "", "                   Th_r",
                          "  Hexagonal cell  =====>  Rhomboedral cell", "", "", "", "               ( 2/3  1/3  1/3)",
                          "  with:  Th_r =(-1/3  1/3  1/3)", "               (-1/3 -2/3  1/3)", "",
                          "         (equiv keyword : MAT#9)", ""})
        write_screen_and_log(l);
    auto& t = transformation_state;
    // Index 8 is matrix #9, the inverse of matrix #8 to seven digits, with determinant 1/3. The
    // text above shows its thirds as fractions.
    t.Mat = transf_matrix_table[8].matrix;
    t.Mat_det = matrix_determinant(t.Mat);
    if (cell_state.keyword_CELL) transf_cell_parameters();
}

// ---------------------------------------------------------------- indices and coordinates

void transf_hkl() {
    trace("transf_hkl");
    const auto& M = transformation_state.Mat;
    for (const auto& h : structure_requests.hkl_list) {
        Real3 n{};
        // Indices change like the axes, so Mat is used directly. With matrix #16 (P to C) the
        // reflection 1 0 0 becomes 1 1 0, whose h + k is even as a C lattice demands.
        for (int i = 0; i < 3; ++i) n[i] = M[i][0] * h[0] + M[i][1] * h[1] + M[i][2] * h[2];
        write_screen_and_log(rt::format("('  h1 k1 l1 : ',3F6.2,10X,'  h2 k2 l2 : ',3F6.2)", h, n));
    }
    empty_line();
}

// Forms Mat_inv and Mat_IT from Mat; it has to run again whenever Mat changes. Mat_det is stored
// before the test, so a caller can tell from it whether the inverse was formed. For a singular
// matrix both results keep their former contents.
void get_matrice_inverse_transposee() {
    trace("get_matrice_inverse_transposee");
    auto& t = transformation_state;
    t.Mat_det = matrix_determinant(t.Mat);
    // a singular matrix would fill Mat_inv and Mat_IT with infinities
    if (std::fabs(t.Mat_det) < 1.0e-4f) {
        empty_line();
        write_screen_and_log("  !!! matrix determinant equal to zero !!!");
        return;
    }
    inverse(t.Mat, t.Mat_inv);
    // Coordinates need the inverse transpose so that hx + ky + lz stays the same. With a doubled,
    // h = 1 becomes 2 and x = 0.5 becomes 0.25, and the product remains 0.5.
    t.Mat_IT = transpose(t.Mat_inv);
}

// Prints the matrix for coordinates and transforms the atoms with it. The result goes to new_coord
// in any case, and replaces coord just when an update is requested. An empty atom list still gets
// the matrix printed.
void transf_coord() {
    trace("transf_coord");
    auto& t = transformation_state;
    get_matrice_inverse_transposee();
    // no inverse was formed: the atoms would be transformed with a stale or infinite Mat_inv
    if (std::fabs(t.Mat_det) < 1.0e-4f) return;
    trace("write_atomic_matrix");
    empty_line();
    write_screen_and_log("  Transformation matrix for atomic coordinates:");
    for (const auto& row : t.Mat_IT) write_screen_and_log(rt::format("(10X,'|',3F9.4,'|')", row));
    empty_line();
    const char* labels[3] = {" x2 = ", " y2 = ", " z2 = "};
    for (int r = 0; r < 3; ++r)
        write_screen_and_log(rt::format("(5X,A,F9.4,' * x1  + ',F9.4,' * y1  + ',F9.4,' * z1   ')", labels[r],
                                        t.Mat_IT[r][0], t.Mat_IT[r][1], t.Mat_IT[r][2]));
    empty_line();
    auto& atoms = atom_list_state.atoms;
    if (atoms.empty()) return;
    write_screen_and_log("  New atomic coordinates: ");
    empty_line();
    for (auto& a : atoms) {
        // The new triple is collected in a separate variable, since each component needs all three
        // old ones; writing into coord at once would mix old and new values.
        Real3 x{};
        for (int i = 0; i < 3; ++i)
            x[i] = t.Mat_IT[i][0] * a.coord[0] + t.Mat_IT[i][1] * a.coord[1] + t.Mat_IT[i][2] * a.coord[2];
        a.new_coord = x;
        write_screen_and_log(atom_head(a) + rt::format("(3(1X,F10.6))", x));
        if (structure_requests.update_parameters) a.coord = x;
    }
    empty_line();
}

// Shifts the atoms by the given translation, with the sign applied to the coordinate and not to
// the translation. Unlike transf_coord it does not fill new_coord, so without an update the result
// exists in the listing alone.
void transl_coord() {
    trace("transl_coord");
    const auto& r = structure_requests;
    empty_line();
    write_screen_and_log("  Unit cell translation:" + rt::format("(3(1X,F10.6),5X,I3)", r.atom_translation,
                                                                   static_cast<int>(r.atom_translation_sign)));
    empty_line();
    write_screen_and_log("  ... new coordinates :");
    empty_line();
    for (auto& a : atom_list_state.atoms) {
        Real3 x{};
        // With sign -1 this is an inversion through half the translation: translation 0.5 takes
        // 0.2 to 0.5 - 0.2 = 0.3. With sign +1 it gives 0.7.
        for (int k = 0; k < 3; ++k) x[k] = r.atom_translation[k] + r.atom_translation_sign * a.coord[k];
        write_screen_and_log(atom_head(a) + rt::format("(3(1X,F10.6))", x));
        if (r.update_parameters) a.coord = x;
    }
    empty_line();
}

// Whole cells are added or taken away until the value lies between 0 and 1, both ends included:
// -0.25 becomes 0.75 and 2.25 becomes 0.25, while exactly 1 stays 1 and is not moved to 0.
void shift_into_unit_cell(Real3& x) {
    for (float& v : x) {
        while (v < 0.0f) v += 1.0f;
        while (v > 1.0f) v -= 1.0f;
    }
}

void inside_unit_cell() {
    trace("inside_unit_cell");
    empty_line();
    write_screen_and_log(" > List of atoms with atomic coordinates inside the unit cell");
    write_screen_and_log(" -------------------------------------------------------------");
    empty_line();
    for (auto& a : atom_list_state.atoms) {
        // The reduced coordinates replace the stored ones directly, whatever update_parameters
        // says, so later steps see the atoms inside the cell.
        shift_into_unit_cell(a.coord);
        write_screen_and_log(atom_head(a) + rt::format("(3(1X,F9.6))", a.coord));
    }
}

// The operators are carried into the new axes exactly: with x' = Q x (Q the inverse
// transpose of the matrix), R' = Q R Q^-1 and t' = Q t, brought back into [0,1).
void find_new_group() {
    trace("find_new_group");
    auto& s = space_group_state;
    auto& g = s.space_group;
    g.Hexa = trim_right(g.CrystalSys) == "Trigonal" || trim_right(g.CrystalSys) == "Hexagonal";
    // Fills Mat_IT, which the reference below reads. The call must come before the loop over the
    // operators.
    get_matrice_inverse_transposee();
    const auto& Q = transformation_state.Mat_IT;
    // Q is the inverse transpose of Mat, so its inverse is simply the transpose of Mat and no
    // second matrix inversion is needed.
    Real33 Qinv = transpose(transformation_state.Mat);
    int m = g.Multip;
    s.symm_op_text.assign(m, std::string());
    for (int e = 0; e < m; ++e) {
        Real33 R{};
        Real3 t{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) R[i][j] = static_cast<float>(g.SymOp[e].Rot[i][j]);
            t[i] = g.SymOp[e].Tr[i];
        }
        // Carried over exactly, R' = Q R Q^-1. The product |Q| R with renamed variables and
        // patched texts does not give operators in general: P 2 2 2 under the matrix rows
        // (1 1 0)(0 1 0)(0 0 1) would turn x,-y,-z into "x,y-y,-z", whose y part is no
        // coordinate, where the operator is x,-2x-y,-z.
        Real33 Rn = multiply(multiply(Q, R), Qinv);
        Real3 tn{};
        for (int i = 0; i < 3; ++i) {
            // The elements of a rotation in lattice axes are whole numbers, and rounding removes
            // the residue left by float products and by the seven-digit thirds of matrix #9:
            // 0.9999999 becomes 1, so the text is built from clean coefficients.
            for (int j = 0; j < 3; ++j) Rn[i][j] = std::round(Rn[i][j]);
            tn[i] = Q[i][0] * t[0] + Q[i][1] * t[1] + Q[i][2] * t[2];
            // The small offset makes a value just under 1 wrap to 0 instead of staying near 1:
            // 0.99995 + 0.0001 has the floor 1, which leaves -0.00005, and the next line sets that
            // to 0. A translation of -0.25 becomes 0.75.
            tn[i] -= std::floor(tn[i] + 1.0e-4f);
            if (std::fabs(tn[i]) < 1.0e-4f || std::fabs(tn[i] - 1.0f) < 1.0e-4f) tn[i] = 0.0f;
        }
        Op_Parts parts = get_symm_op_string(Rn, tn);
        std::string text;
        for (int i = 0; i < 3; ++i) {
            std::string p = parts[i];
            // The component texts carry a leading plus sign and padding blanks. Both are removed,
            // so that a component "+x" enters the operator as "x" and the three are joined in the
            // form "x,-y,-z+1/2".
            if (!p.empty() && p[0] == '+') p = p.substr(1);
            if (i > 0) text += ",";
            for (char c : p)
                if (c != ' ') text += c;
        }
        s.symm_op_text[e] = text;
    }
    s.nb_symm_op = m;
    write_screen_and_log("  > New symmetry operators list: ");
    for (int e = 0; e < m; ++e) write_screen_and_log(rt::format("(5X,I3,2X,A)", e + 1, s.symm_op_text[e]));
    odx::Space_Group_Type new_space_group;
    // The group is first built from the operator list into a separate object. The current group
    // and its symbol are replaced only when this identifies a numbered space group.
    odx::Set_SpaceGroup("", new_space_group, s.symm_op_text, m, "GEN");
    empty_line();
    if (new_space_group.NumSpg == 0) {
        write_screen_and_log("  > New Space group: can not be deduced from symmetry operators list");
        return;
    }
    write_screen_and_log("  > New Space group: " + trim_right(new_space_group.SPG_Symb));
    s.space_group_symbol = trim_right(new_space_group.SPG_Symb).substr(0, 20);
    // The group is built a second time, now from the symbol that was found, so that the stored
    // group is the one that belongs to space_group_symbol. The reduced operator set listed next is
    // taken after this.
    odx::Set_SpaceGroup(s.space_group_symbol, s.space_group);
    WRITE_SYMM_OP_REDUCED_SET();
}

// ---------------------------------------------------------------- reflection and face files

void transf_HKl_file() {
    trace("transf_HKl_file");
    auto& f = reflection_file_names;
    const auto& t = transformation_state;
    constexpr int in = 24, trans = 25, ini1 = 26, new2 = 27, ini2 = 28;
    // A singular matrix gives distinct reflections the same new indices, on a plane of the
    // reciprocal lattice: the "_trans" file would hold no reflection list of any cell, and
    // read in place of the measured list it would replace it with corrupted data. No file is
    // written (the determinant message comes with the coordinates).
    if (std::fabs(matrix_determinant(t.Mat)) < 1.0e-4f) return;
    // Reflections are read from the SHELX-format file, whereas the names of the output files are
    // derived further down from HKL_file_name without its extension.
    std::string source = trim_right(f.HKL_SHELX_file_name);
    if (!rt::open_read(in, source).ok()) {
        empty_line();
        write_screen_and_log("   >>> Error opening the " + source + " file <<<");
        empty_line();
        return;
    }
    std::string name = trim_right(f.HKL_file_name);
    auto dot = name.rfind('.');
    std::string base = dot == std::string::npos ? std::string() : name.substr(0, dot);
    if (!rt::open_write(trans, base + "_trans.HKL", rt::Replace::at_close).ok()) {
        // The input file is already open at this point and has to be closed before leaving, or
        // unit 24 would stay occupied.
        rt::close(in);
        empty_line();
        write_screen_and_log("   >>> Error opening the " + base + "_trans.HKL" + " file <<<");
        empty_line();
        return;
    }
    // With an integer matrix, integer indices stay integer and one output file is enough.
    // Otherwise reflections may fall between the points of the new lattice, and three more files
    // keep both groups apart together with their original indices.
    bool split = !t.Mat_integer;
    if (split) {
        rt::open_write(ini1, base + "_ini_1.HKL", rt::Replace::at_close);
        rt::open_write(new2, base + "_new_2.HKL", rt::Replace::at_close);
        rt::open_write(ini2, base + "_ini_2.HKL", rt::Replace::at_close);
    }
    std::string line;
    while (rt::read_record(in, line).ok()) {
        int h = 0, k = 0, l = 0, code = 0;
        float f2 = 0.0f, sig = 0.0f;
        // A line that does not hold a reflection record is passed over.
        if (!rt::read_from(line, "(3I4,2F8.2,I4)", h, k, l, f2, sig, code).ok()) continue;
        Real3 n{};
        std::array<int, 3> ni{};
        bool integral = true;
        for (int i = 0; i < 3; ++i) {
            n[i] = t.Mat[i][0] * static_cast<float>(h) + t.Mat[i][1] * static_cast<float>(k) +
                   t.Mat[i][2] * static_cast<float>(l);
            // Adding 0.5 and taking the floor rounds negative indices correctly as well; a plain
            // conversion to int would cut -1.9999999 down to -1.
            ni[i] = static_cast<int>(std::floor(n[i] + 0.5f));
            if (!(std::fabs(n[i] - static_cast<float>(ni[i])) < 0.001f)) integral = false;
        }
        // Matrix #17 (C to P) shows the split: 1 1 0 becomes 1 0 0 and goes to "_trans" with its
        // original in "_ini_1". The reflection 1 0 0 becomes 0.5 0.5 0 and goes to "_new_2" with
        // real indices, its original to "_ini_2". The words even and odd in the messages below
        // refer to these two groups.
        if (integral) {
            rt::write(trans, "(3I4,2F8.2,I4)", ni[0], ni[1], ni[2], f2, sig, code);
            if (split) rt::write(ini1, "(3I4,2F8.2,I4)", h, k, l, f2, sig, code);
        } else if (split) {
            rt::write(new2, "(3(1X,F7.3),1X,2F8.2,I4)", n[0], n[1], n[2], f2, sig, code);
            rt::write(ini2, "(3I4,2F8.2,I4)", h, k, l, f2, sig, code);
        }
    }
    rt::close(in);
    // The name is recorded after the whole list has been processed; the early returns above leave
    // the earlier name in place.
    f.HKL_new_file_name = base + "_trans.HKL";
    empty_line();
    write_screen_and_log("  >> HKL file after matrix transformation: " + f.HKL_new_file_name);
    empty_line();
    if (split) {
        write_screen_and_log("  >> HKL file after matrix transformation (reals indices): " + base + "_new_2.HKL");
        empty_line();
        write_screen_and_log("  >> Initial HKL file with \"even\" indices: " + base + "_ini_1.HKL");
        empty_line();
        write_screen_and_log("  >> Initial HKL file with \"odd\" indices : " + base + "_ini_2.HKL");
        empty_line();
        rt::close(ini1);
        rt::close(new2);
        rt::close(ini2);
    }
    rt::close(trans);
}

void transf_faces() {
    trace("transf_faces");
    std::string name = trim_right(structure_requests.faces_file_name);
    auto dot = name.rfind('.');
    // The new name keeps the extension: crystal.ins becomes crystal_new.ins. A name without a dot
    // is replaced by absorb_new.ins.
    std::string out = dot == std::string::npos ? std::string("absorb_new.ins") : name.substr(0, dot) + "_new" + name.substr(dot);
    constexpr int unit = 29;
    bool open = rt::open_write(unit, out, rt::Replace::at_close).ok();
    if (open && cell_state.keyword_CELL) {
        rt::write_record(unit, "# The unit cell upon which faces are based:");
        // The faces refer to the new axes, so new_cell is written here. transf_cell_parameters
        // must have been run with the same matrix beforehand.
        rt::write_record(unit, "# CELL " + rt::format("(6F10.4)", cell_state.new_cell));
    }
    const auto& M = transformation_state.Mat;
    const auto& e = experiment_state;
    for (int i_face = 0; i_face < e.nb_face; ++i_face) {
        const auto& f = e.face_hkl[i_face];
        Real3 h{static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])}, n{};
        for (int i = 0; i < 3; ++i) n[i] = M[i][0] * h[0] + M[i][1] * h[1] + M[i][2] * h[2];
        write_screen_and_log(rt::format("('  h1 k1 l1 : ',3F6.2,10X,'  h2 k2 l2 : ',3F6.2)", h, n));
        if (open)
            rt::write(unit, "('FACE ',3(1X,I5),1X,F9.4)", static_cast<int>(n[0]), static_cast<int>(n[1]),
                      static_cast<int>(n[2]), e.face_dist[i_face]);
    }
    // A faces file that could not be created is not announced (the run then fails naming it).
    if (!open) return;
    if (!rt::close(unit).ok()) return;
    empty_line();
    write_screen_and_log(out + " has been created.");
    empty_line();
}

// ---------------------------------------------------------------- reduced cells

namespace {

std::string cell_line(const odx::Cell_Type& c) { return rt::format("(3F10.5,3F9.3)", c.lengths, c.angles); }

// Prints a 3x3 matrix between drawn brackets on three lines. The caller's text stands left and
// right of the middle row, and the outer rows are indented by 35 columns to line up with a text of
// that length.
void format_B(const Real33& m, const std::string& middle, const std::string& relation) {
    write_screen_and_log(rt::format("(35X,'/',3F12.6,'\\')", m[0]));
    write_screen_and_log(middle + rt::format("(3F12.6)", m[1]) + " |" + relation);
    write_screen_and_log(rt::format("(35X,'\\',3F12.6,'/')", m[2]));
}

void axis_line(const odx::Twofold_Axes_Record& a, int i) {
    write_screen_and_log(rt::format("(5X,3I4,4X,3I4,I6,F10.3,F12.5)", a.Direct_Rows[i], a.Reciprocal_Rows[i],
                                    a.Row_Products[i], a.Deviations[i], a.Axis_Lengths[i]));
}

const char* const axis_header = " =>       Direct       Reciprocal    Dot    Cross      Length ";

// The determinant in whole numbers. It is exact, so the comparisons with zero further down need no
// tolerance.
int det_i(const odx::Mat3i& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void write_conventional_cell(const std::string& label, const std::string& msg, const odx::Mat3i& Tr, const Real33& NM,
                             Real33& Ftr, const odx::Cell_Type& Acc) {
    trace("write_conventional_cell");
    Real33 T{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T[i][j] = static_cast<float>(Tr[i][j]);
    // Tr leads from the Niggli cell to the conventional one, and NM from the input cell to the
    // Niggli cell, so the product leads from the input cell straight to the conventional cell. It
    // is handed back because write_C_centred_equivalent continues from it.
    Ftr = multiply(T, NM);
    std::string rule = " " + std::string(120, '-');
    empty_line();
    write_screen_and_log(rule);
    write_screen_and_log(" => The new Cell is " + label + trim_right(msg) +
                         " and the transformation matrix from then Niggli cell is:");
    write_screen_and_log(rule);
    empty_line();
    write_screen_and_log(rt::format("('                         /',I3,2I4,' \\')", Tr[0]));
    write_screen_and_log(rt::format("('  (Acc) = Tr (AN);  Tr: | ',I3,2I4,'  |   Determinant: ',I4)", Tr[1], det_i(Tr)));
    write_screen_and_log(rt::format("('                         \\',I3,2I4,' /')", Tr[2]));
    empty_line();
    write_screen_and_log("  Conventional Cell: " + cell_line(Acc));
    empty_line();
    format_B(Ftr, "     Final Tranformation Matrix:  | ", "   (Acc) = Ftr (Aic)");
    empty_line();
    write_screen_and_log("     Determinant: " + rt::format("(F12.6)", matrix_determinant(Ftr)));
    empty_line();
    Real33 inv;
    inverse(Ftr, inv);
    format_B(inv, "   Inverse Tranformation Matrix:  | ", "   (Aic) = (Ftr)^(-1) (Acc)");
    empty_line();
}

// Recognises the cell by the exact wording of msg, so the two strings have to match what the
// conventional-cell search returns. Another message leaves Ftr unchanged and prints nothing.
void write_C_centred_equivalent(Real33& Ftr, const std::string& msg, const odx::Cell_Type& Acc) {
    trace("write_C_centred_equivalent");
    std::string m = trim_right(msg);
    Real33 P{};
    odx::Cell_Type cell;
    if (m == "Monoclinic, A-centred cell") {
        // Exchanging a and c turns an A-centred cell into a C-centred one: the centring vector
        // (b+c)/2 becomes (a'-b')/2 with a' = c and b' = -b. The reversed b keeps the determinant
        // at +1, so the axes stay right-handed.
        P = Real33{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};
        odx::Cell_From_Transformation(Acc, to_mat3(P), cell);
    } else if (m == "Monoclinic, I-centred cell") {
        P = Real33{{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}};
        odx::Cell_From_Transformation(Acc, to_mat3(P), cell);
        if (cell.angles[1] < 80.0f) {
            P[2] = {-1, 0, 1};
            odx::Cell_From_Transformation(Acc, to_mat3(P), cell);
        }
    } else {
        return;
    }
    // P acts on the conventional cell and Ftr already leads to that cell, so P has to stand on the
    // left. In the reverse order it would be applied to the input axes.
    Ftr = multiply(P, Ftr);
    write_screen_and_log("  Equivalent C-centred Cell: " + cell_line(cell));
    empty_line();
    format_B(Ftr, "     Final Tranformation Matrix:  | ", "     (Acc) = Ftr (Aic)");
    empty_line();
    write_screen_and_log("     Determinant: " + rt::format("(F12.6)", matrix_determinant(Ftr)));
    Real33 inv;
    inverse(Ftr, inv);
    format_B(inv, "   Inverse Tranformation Matrix:  | ", "    (Aic) = (Ftr)^(-1) (Acc)");
}

// Copies axis i into a record of its own, together with the Cartesian basis it refers to. The
// conventional-cell search can then be run as if the lattice had just this one two-fold axis,
// which yields a monoclinic cell.
odx::Twofold_Axes_Record one_axis(const odx::Twofold_Axes_Record& all, int i) {
    odx::Twofold_Axes_Record r;
    r.N_Axes = 1;
    r.Tolerance = 3.0f;
    r.Cartesian_Axes[0] = all.Cartesian_Axes[i];
    r.Direct_Rows[0] = all.Direct_Rows[i];
    r.Reciprocal_Rows[0] = all.Reciprocal_Rows[i];
    r.Row_Products[0] = all.Row_Products[i];
    r.Deviations[0] = all.Deviations[i];
    r.Axis_Lengths[0] = all.Axis_Lengths[i];
    r.Basis_A = all.Basis_A;
    r.Basis_B = all.Basis_B;
    r.Basis_C = all.Basis_C;
    return r;
}

}  // namespace

// Reports the primitive cell, the Niggli cell and the cells that follow from the two-fold axes of
// the lattice. The chain is input cell to primitive to Niggli, then an axis search in the Niggli
// cell. First comes the cell from all axes, then cells of lower symmetry as inexact axes are
// dropped, and last one monoclinic cell per axis. The current cell parameters are not changed.
void calcul_reduced_cell() {
    trace("calcul_reduced_cell");
    const auto& p = cell_state.cell_parameters;
    // A lattice needs a cell. Without one the parameters are zeros, and with one that does not
    // close the metric is singular: the reduction then gives a Niggli cell of NaN angles and
    // the axis search twelve false two-fold axes, a report of cells that do not exist. So
    // nothing is reduced then.
    if (!cell_state.keyword_CELL) {
        empty_line();
        write_screen_and_log(" CELL paramters has to be known");
        empty_line();
        return;
    }
    // The error flag is shared by the cell routines. It is cleared first so that the test below
    // speaks of this cell and not of an earlier one.
    odx::Reset_Cell_Error();
    create_cell_type();
    if (odx::Cell_Error_Flag) {
        write_screen_and_log(" => Bad cell parameters!");
        return;
    }
    const odx::Cell_Type& Aic = cell_state.crystal_cell;
    std::string letter(1, cell_state.lattice_letter);
    odx::Cell_Type Api, AN;
    odx::Mat3 M3{}, N3{};
    odx::Primitive_Cell_Of_Lattice(letter, Aic, Api, M3);
    odx::Reduce_Cell_Niggli(Api, nullptr, &AN, &N3);
    odx::Twofold_Axes_Record axes;
    odx::Search_Twofold_Axes(AN, 3.0f, axes);
    Real33 M = from_mat3(M3), N = from_mat3(N3);

    write_screen_and_log("             Input Cell (Aic): " + rt::format("(6F10.4)", p) + "  Centring: " + letter);
    write_screen_and_log("   Primitive input Cell (Api): " + rt::format("(6F10.4)", params_of(Api)));
    write_screen_and_log("            Niggli Cell  (AN): " + rt::format("(6F10.4)", params_of(AN)));
    empty_line();
    write_screen_and_log("             (Aic) : formal column matrix containing the input cell vectors");
    write_screen_and_log("             (Api) : formal column matrix containing the primitive cell vectors");
    write_screen_and_log("              (AN) : formal column matrix containing the Niggli cell vectors");
    write_screen_and_log("             (Acc) : formal column matrix containing the conventional cell vectors");
    empty_line();
    write_screen_and_log("                            (Api) = M (Aic)                          (AN) = N (Api)");
    for (int i = 0; i < 3; ++i) write_screen_and_log(rt::format("('     TransF:    ',3F12.6,5X,3F12.6)", M[i], N[i]));
    // (Api) = M (Aic) and (AN) = N (Api) combine to (AN) = N M (Aic), so N stands on the left. The
    // conventional cells below are all referred back to the input cell through this product.
    Real33 NM = multiply(N, M);
    std::string label = "    Pseudo-";
    int n = axes.N_Axes;
    // Without a two-fold axis the lattice is triclinic and the Niggli cell is itself the result.
    // The return also matters for the code below, which uses element 0 of the sorted lists.
    if (n == 0) {
        empty_line();
        write_screen_and_log("  Cell (Triclinic, Niggli Cell): " + cell_line(AN));
        empty_line();
        format_B(NM, "     Final Tranformation Matrix:  | ", "");
        return;
    }
    empty_line();
    write_screen_and_log(" => Two-fold axes (indices in the Niggli cell)");
    write_screen_and_log(axis_header);
    float largest = -100.0f;
    for (int i = 0; i < n; ++i) {
        axis_line(axes, i);
        largest = std::max(largest, axes.Deviations[i]);
    }
    // Axes from the largest deviation down.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorting upwards and then reversing puts the largest deviation first, so angles[0] is the
    // worst axis. The order array holds positions, which lets the axis records stay where they
    // are.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return axes.Deviations[a] < axes.Deviations[b]; });
    std::reverse(order.begin(), order.end());
    std::vector<float> angles(n);
    std::vector<odx::Twofold_Axes_Record> single(n);
    for (int i = 0; i < n; ++i) {
        angles[i] = axes.Deviations[order[i]];
        single[i] = one_axis(axes, order[i]);
    }

    odx::Cell_Type Acc;
    odx::Mat3i Tr{};
    std::string msg;
    bool ok = false;
    odx::Conventional_Cell_From_Twofold_Axes(axes, Acc, Tr, msg, ok, 0.2f);
    if (ok) {
        // The cell is called metrically exact just when the worst axis deviates by less than 0.1
        // degrees; otherwise the symmetry is approximate and the label says pseudo.
        if (largest < 0.1f) label = "Metrically ";
        if (det_i(Tr) != 0) {
            Real33 Ftr{};
            write_conventional_cell(label, msg, Tr, NM, Ftr, Acc);
            write_C_centred_equivalent(Ftr, msg, Acc);
        }
        // The short report ends with this first cell; the cells of lower symmetry and the
        // monoclinic section are left out.
        if (!details_on_screen) return;
        if (largest >= 0.1f) {
            // Lower-symmetry cells: drop the least exact axes one group at a time.
            odx::Twofold_Axes_Record current = axes;
            // The threshold is the deviation plus 0.05, which would keep the worst axis itself.
            // Lowering the first entry by 0.06 puts the first threshold 0.01 below the worst
            // deviation, so the first step does drop it: 2.0 gives 1.94 + 0.05 = 1.99.
            angles[0] -= 0.06f;
            int previous = 0;
            for (int i = 0; i < n; ++i) {
                // With deviations 2.0, 1.0 and 0.02 the thresholds are 1.99, 1.05 and 0.07, the
                // last raised to 0.1. The first keeps two axes, the second keeps the same two and
                // is passed over, and the third keeps one, which is labelled as metrically exact.
                float threshold = angles[i] + 0.05f;
                std::string step_label = "    Pseudo-";
                if (threshold < 0.1f) {
                    threshold = 0.1f;
                    step_label = "Metrically ";
                }
                odx::Twofold_Axes_Record subset;
                subset.Tolerance = current.Tolerance;
                subset.Basis_A = current.Basis_A;
                subset.Basis_B = current.Basis_B;
                subset.Basis_C = current.Basis_C;
                int j = 0;
                for (int k = 0; k < current.N_Axes; ++k)
                    if (current.Deviations[k] <= threshold) {
                        subset.Cartesian_Axes[j] = current.Cartesian_Axes[k];
                        subset.Direct_Rows[j] = current.Direct_Rows[k];
                        subset.Reciprocal_Rows[j] = current.Reciprocal_Rows[k];
                        subset.Row_Products[j] = current.Row_Products[k];
                        subset.Deviations[j] = current.Deviations[k];
                        subset.Axis_Lengths[j] = current.Axis_Lengths[k];
                        ++j;
                    }
                subset.N_Axes = j;
                // The same number of axes means the same subset, since the subsets are taken from
                // one another; its cell has been reported already.
                if (j == previous) continue;
                previous = j;
                if (j == 0) break;
                odx::Cell_Type sub_cell;
                odx::Mat3i sub_tr{};
                std::string sub_msg;
                bool sub_ok = false;
                odx::Conventional_Cell_From_Twofold_Axes(subset, sub_cell, sub_tr, sub_msg, sub_ok);
                if (sub_ok) {
                    Real33 Ftr{};
                    write_conventional_cell(step_label, sub_msg, sub_tr, NM, Ftr, sub_cell);
                    write_C_centred_equivalent(Ftr, sub_msg, sub_cell);
                    empty_line();
                    write_screen_and_log(" => Two-fold axes:  " + rt::format("(I3)", j) + "  Angular Discrepancy (deg)" +
                                         rt::format("(F10.4)", threshold));
                    write_screen_and_log(axis_header);
                    for (int k = 0; k < j; ++k) axis_line(subset, k);
                }
                // Nothing smaller can follow a single axis, so the loop stops.
                if (j == 1) break;
                // The next step starts from the reduced set, so a dropped axis cannot return. With
                // deviations 2.0, 1.98 and 1.0 the first threshold 1.99 drops the first axis, but
                // the second threshold is 2.03 and would let it in again.
                current = subset;
            }
        }
    } else {
        write_screen_and_log(" => An unexpected error has occurred: " + trim_right(msg));
        write_screen_and_log(" => Change the angular/distance tolerance to obtain proper two-fold axes.");
    }
    empty_line();
    write_screen_and_log(" => There are " + rt::format("(I3)", n) + " two-fold axes");
    empty_line();
    std::string stars = " " + std::string(120, '*');
    write_screen_and_log(stars);
    write_screen_and_log(" => MONOCLINIC CELLS: In this section each two-fold axis is considered as a unique b-axis of M-cells");
    write_screen_and_log("    The metrics of the monoclinic cells may be of higher symmetry, e.g. beta=90.0");
    write_screen_and_log(stars);
    // Each axis is treated alone as the b-axis, in the sorted order, so the least exact one comes
    // first. This section also runs when the search with all axes together has failed.
    for (int k = 0; k < n; ++k) {
        odx::Cell_Type mono;
        odx::Mat3i mono_tr{};
        std::string mono_msg;
        bool mono_ok = false;
        odx::Conventional_Cell_From_Twofold_Axes(single[k], mono, mono_tr, mono_msg, mono_ok);
        std::string mono_label = single[k].Deviations[0] < 0.1f ? "Metrically " : "    Pseudo-";
        // A failed one-axis search is not reported as a cell.
        if (mono_ok && det_i(mono_tr) != 0) {
            Real33 Ftr{};
            write_conventional_cell(mono_label, mono_msg, mono_tr, NM, Ftr, mono);
            write_C_centred_equivalent(Ftr, mono_msg, mono);
        }
        empty_line();
        write_screen_and_log(" => Two-fold axis along monoclinic b-axis,  Angular Discrepancy (deg)" +
                             rt::format("(F10.4)", single[k].Deviations[0]));
        write_screen_and_log(axis_header);
        axis_line(single[k], 0);
    }
}

// Reduces the current cell and tells whether it was reduced already. The reduction works on a
// copy, which holds the reduced parameters afterwards, and the current cell stays as it was.
// Niggli_cell_parameters is set on success and keeps its former value when the reduction fails.
void Niggli_cell_ODX() {
    trace("Niggli_cell_ODX");
    auto& c = cell_state;
    auto saved = c.cell_parameters;
    odx::Cell_Params params = c.cell_parameters;
    odx::Niggli_Ratios ratios{};
    odx::Cell_Type reduced;
    odx::Mat3 m{};
    odx::Reset_Cell_Error();
    odx::Reduce_Params_Niggli(params, &ratios, &reduced, &m);
    if (odx::Cell_Error_Flag) {
        // The reduction did not converge: no cell is claimed to be the Niggli one.
        write_screen_and_log("");
        write_screen_and_log("  !! Niggli reduction failed:" + trim_right(odx::Cell_Error_Message));
        write_screen_and_log("");
        return;
    }
    std::array<float, 6> niggli{};
    for (int i = 0; i < 6; ++i) niggli[i] = params[i];
    c.Niggli_cell_parameters = niggli;
    c.cell_parameters = saved;
    write_screen_and_log("            >>> Niggli cell parameters:  ");
    const char* labels[6] = {"                 .     a = ", "                 .     b = ", "                 .     c = ",
                             "                 .  alfa = ", "                 .  beta = ", "                 . gamma = "};
    for (int i = 0; i < 6; ++i)
        write_screen_and_log(labels[i] + rt::format("(F10.5)", niggli[i]) + (i < 3 ? " (A)" : " (deg)"));
    // Lengths may differ by less than 0.01 A and angles by less than 0.05 degrees: 5.005 against
    // 5.000 A still counts as the same cell, 90.06 against 90 degrees does not. The negated
    // comparison makes a NaN count as different.
    bool same = true;
    for (int i = 0; i < 6; ++i)
        if (!(std::fabs(saved[i] - niggli[i]) < (i < 3 ? 0.01f : 0.05f))) same = false;
    empty_line();
    if (same) {
        write_screen_and_log("    >> Original cell WAS the Niggli one !");
        return;
    }
    write_screen_and_log("    >> Original cell WAS NOT the Niggli one !");
    empty_line();
    write_screen_and_log("         Niggli matrix:  " + rt::format("(3F4.0)", m[0]));
    for (int i = 1; i < 3; ++i) write_screen_and_log(std::string(25, ' ') + rt::format("(3F4.0)", m[i]));
}

// ---------------------------------------------------------------- cell matching

void get_cell_parameters_from_line(std::string_view line, std::string_view kind, std::array<float, 6>& v, bool& ok) {
    trace("get_cell_parameters_from_line");
    const std::string text(line.substr(0, 256));
    // The kind decides the angles that are filled in when a line gives lengths alone: 90 degrees
    // for a cell, 0 for standard deviations. It also selects the wording of the error message.
    const bool cell_kind = kind.substr(0, 4) == "CELL";
    ok = false;
    // Four or five fields are refused, because it would not be clear which angles they stand for.
    // One, two, three or six fields are accepted.
    const int n = get_number_of_fields(text);
    if (n == 1 || n == 2 || n == 3 || n == 6) {
        // The numbers go to a; a, c; a, b, c; or all six, read in free format: a value the
        // line does not give (a "/" ends the reading, a trailing comma) keeps what the array held.
        static constexpr std::array<std::array<int, 6>, 4> order{{{0}, {0, 2}, {0, 1, 2}, {0, 1, 2, 3, 4, 5}}};
        const std::size_t count = n == 6 ? 6 : static_cast<std::size_t>(n);
        const auto& slots = order[static_cast<std::size_t>(n == 6 ? 3 : n - 1)];
        std::vector<float> x(count);
        // The present values are loaded first, so that an entry the line leaves out keeps them.
        // The numbers are read into x and not into v, which leaves v untouched when the line is
        // refused.
        for (std::size_t i = 0; i < count; ++i) x[i] = v[slots[i]];
        // A field that is not a number refuses the line.
        if (!rt::read_list_from(text, x).error()) {
            for (std::size_t i = 0; i < count; ++i) v[slots[i]] = x[i];
            if (n <= 3) {
                const float angle = cell_kind ? 90.0f : 0.0f;
                // The missing lengths are copied from a. For a cell, "10" gives 10 10 10 90 90 90
                // and "10 12" gives 10 10 12 90 90 90, because the second number has been put into
                // c.
                if (n < 3) v[1] = v[0];
                if (n == 1) v[2] = v[0];
                v[3] = v[4] = v[5] = angle;
            }
            ok = true;
            return;
        }
    }
    write_screen_and_log(cell_kind ? "  !! Wrong input cell parameters !!" : "  !! Wrong input ESD cell parameters !!");
    empty_line();
}

namespace {

odx::Cell_Type make_cell(const std::array<float, 6>& v) {
    odx::Cell_Type c;
    odx::Define_Cell(odx::Vec3{v[0], v[1], v[2]}, odx::Vec3{v[3], v[4], v[5]}, c);
    return c;
}

}  // namespace

// Looks for the matrix that turns one cell into another. Cell #1 is the current cell if there is
// one and is asked for otherwise; cell #2 is always asked for. A refused input line ends the
// routine, the message having been written by the line reader. The matrix is printed but not
// stored in transformation_state.
void get_transf_mat() {
    trace("get_transf_mat");
    std::array<float, 6> c1{}, c2{};
    std::string line;
    if (cell_state.keyword_CELL) {
        c1 = cell_state.cell_parameters;
    } else {
        empty_line();
        write_screen_and_log(" >> Input cell parameters for cell #1: ");
        read_input_line(line);
        bool ok = false;
        get_cell_parameters_from_line(line, "CELL", c1, ok);
        if (!ok) return;
    }
    empty_line();
    write_screen_and_log(" >> Input cell parameters for cell #2: ");
    read_input_line(line);
    bool accepted = false;
    get_cell_parameters_from_line(line, "CELL", c2, accepted);
    if (!accepted) return;
    empty_line();
    write_screen_and_log("  > Parameters for CELL #1: " + rt::format("(6F12.5)", c1));
    write_screen_and_log("  > Parameters for CELL #2: " + rt::format("(6F12.5)", c2));
    odx::Mat3 m{};
    bool ok = false;
    // Cell #1 goes in as a complete cell object and cell #2 as its six parameters. The flag ok
    // tells whether a matrix was found, and m is printed only in that case.
    odx::Search_Matching_Cells(make_cell(c1), c2, m, ok);
    empty_line();
    if (ok) {
        write_screen_and_log("   Transformation matrix from cell #1 to cell #2:  ");
        for (int i = 0; i < 3; ++i) write_screen_and_log(std::string(25, ' ') + rt::format("(3F4.0)", m[i]));
    } else {
        write_screen_and_log("   No transformation matrix (with det=1) from cell #1 to cell #2 has been founded.");
        write_screen_and_log("   Check input cell paramters !");
    }
}

}  // namespace tavrex
