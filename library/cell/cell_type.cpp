/*
 * Turns six cell parameters into a complete record of matrices, metric tensors and volumes, then
 * prints, stores or reloads it. Define_Cell is the centre: it fills the record in a fixed order,
 * because the reciprocal values, the matrix inversion and the metric tensors build on fields set
 * before them. A failed build is reported through the shared Cell_Error_Flag and
 * Cell_Error_Message, which Define_Cell clears on entry. The binary writer and reader share one
 * byte layout, so a change to one needs the same change in the other.
 */
#include "cell/cell_type.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "runtime/unformatted.h"

namespace odx {

namespace {
constexpr std::size_t message_width = 150;
constexpr double pi = 3.141592653589793;

// (V / abc)^2 from the cosines of the angles.
float volume_term(float ca, float cb, float cg) { return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg; }

// Adds magnitudes so that values of opposite sign cannot cancel; the volume functions use it to
// test whether a sigma triplet is effectively zero.
float abs_sum(const Vec3& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }
}  // namespace

namespace detail {
// The flag stays set until Reset_Cell_Error runs, so a caller must test it before the next
// Define_Cell call clears it.
void set_cell_error(std::string_view message) {
    Cell_Error_Flag = true;
    Cell_Error_Message = ftext::fit(message, message_width);
}
}  // namespace detail

void Reset_Cell_Error() {
    Cell_Error_Flag = false;
    Cell_Error_Message.clear();
}

// The columns of m are the a, b and c axes in Cartesian terms: c lies along z, b in the yz plane,
// and a takes what is left. With three right angles it reduces to the diagonal matrix (a, b, c).
void Orthonormal_Matrix_Frame_C(const Vec3& lengths, const Vec3& angles, Mat3& m) {
    const float ca = Cos_Deg_sp(angles[0]), cb = Cos_Deg_sp(angles[1]), cg = Cos_Deg_sp(angles[2]);
    const float sa = Sin_Deg_sp(angles[0]), sb = Sin_Deg_sp(angles[1]);
    // Cosine of gamma*, from the direct angles.
    const float cgs = (ca * cb - cg) / (sa * sb);
    // Angles that cannot close push cgs outside +-1 and make this root NaN. For 30, 30, 90 degrees
    // cgs = 0.75 / 0.25 = 3, so the root is of -8. Define_Cell relies on the NaN reaching m to
    // detect such a cell.
    const float sgs = std::sqrt(1.0f - cgs * cgs);
    const float a = lengths[0], b = lengths[1], c = lengths[2];
    m = {{{a * sb * sgs, 0.0f, 0.0f}, {-a * sb * cgs, b * sa, 0.0f}, {a * cb, b * ca, c}}};
}

void Orthonormal_Matrix_From_Params(const Vec3& lengths, const Vec3& angles, Mat3& m, std::optional<char> frame) {
    // In this frame a lies along x and b in the xy plane, so the matrix is upper triangular; cas
    // and sas are the cosine and sine of alpha*. A missing letter falls through to the other
    // frame.
    if (frame && (*frame == 'A' || *frame == 'a')) {
        const float ca = Cos_Deg_sp(angles[0]), cb = Cos_Deg_sp(angles[1]), cg = Cos_Deg_sp(angles[2]);
        const float sb = Sin_Deg_sp(angles[1]), sg = Sin_Deg_sp(angles[2]);
        const float cas = (cb * cg - ca) / (sb * sg);
        const float sas = std::sqrt(1.0f - cas * cas);
        const float a = lengths[0], b = lengths[1], c = lengths[2];
        m = {{{a, b * cg, c * cb}, {0.0f, b * sg, -c * sb * cas}, {0.0f, 0.0f, c * sb * sas}}};
        return;
    }
    Orthonormal_Matrix_Frame_C(lengths, angles, m);
}

void Reciprocal_Cell_Parameters(const Vec3& lengths, const Vec3& angles, Vec3& rec_lengths, Vec3& rec_angles,
                                float& volume, float& rec_volume) {
    const float ca = Cos_Deg_sp(angles[0]), cb = Cos_Deg_sp(angles[1]), cg = Cos_Deg_sp(angles[2]);
    const float sa = Sin_Deg_sp(angles[0]), sb = Sin_Deg_sp(angles[1]), sg = Sin_Deg_sp(angles[2]);
    const float a = lengths[0], b = lengths[1], c = lengths[2];
    // The absolute value keeps the volume real even for angles that cannot close, so this function
    // does not reveal such a cell; the orthonormal matrix does.
    volume = a * b * c * std::sqrt(std::fabs(volume_term(ca, cb, cg)));
    rec_volume = 1.0f / volume;
    // No factor of 2 pi is included: a cube of edge 5 has volume 125 and a* = 25 / 125 = 0.2. A
    // zero length makes the volume zero and these quotients non-finite.
    rec_lengths = {b * c * sa / volume, c * a * sb / volume, a * b * sg / volume};
    rec_angles = {Acos_Deg_sp((cb * cg - ca) / (sb * sg)), Acos_Deg_sp((ca * cg - cb) / (sa * sg)),
                  Acos_Deg_sp((ca * cb - cg) / (sa * sb))};
}

// Element (i, j) is the dot product of axes i and j, so the matrix is symmetric. The same formula
// serves both spaces: Define_Cell passes direct parameters for GD and reciprocal ones for GR.
Mat3 Metric_Tensor_From_Params(const Vec3& l, const Vec3& ang) {
    const float ab = l[0] * l[1] * Cos_Deg_sp(ang[2]);
    const float ac = l[0] * l[2] * Cos_Deg_sp(ang[1]);
    const float bc = l[1] * l[2] * Cos_Deg_sp(ang[0]);
    return {{{l[0] * l[0], ab, ac}, {ab, l[1] * l[1], bc}, {ac, bc, l[2] * l[2]}}};
}

std::array<float, 6> Cell_From_Metric(const std::array<float, 6>& m) {
    // Reciprocal metric tensor, then its inverse, the direct metric.
    const Mat3d g{{{m[0], m[5] / 2.0, m[4] / 2.0}, {m[5] / 2.0, m[1], m[3] / 2.0}, {m[4] / 2.0, m[3] / 2.0, m[2]}}};
    double det = 0.0;
    // The cross terms were halved above because each appears twice in the symmetric quadratic
    // form. With A = B = C = 0.01 and D = E = F = 0 the inverse has 100 on its diagonal, giving
    // lengths of 10 and angles of 90.
    const Mat3d d = Inverse_3x3_R_dp(g, det);
    std::array<float, 6> cell{};
    // Written as a negated comparison so that a NaN determinant also returns the zero cell.
    if (!(det > 0.0)) return cell;  // a singular or non-positive metric would give NaN cell lengths
    const double a = std::sqrt(d[0][0]), b = std::sqrt(d[1][1]), c = std::sqrt(d[2][2]);
    // rounding beyond +-1 would give a NaN angle from acos
    auto angle = [](double v) { return std::acos(std::clamp(v, -1.0, 1.0)) * 57.29577951308232; };
    cell = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
            static_cast<float>(angle(d[1][2] / (b * c))), static_cast<float>(angle(d[0][2] / (a * c))),
            static_cast<float>(angle(d[0][1] / (a * b)))};
    return cell;
}

// On a failed inversion the parameters, reciprocal values and Cr_Orth_cel have already been
// overwritten, while GD, GR and the B matrices keep what they held before. Callers must check
// Cell_Error_Flag before using the record.
void Define_Cell(const Vec3& lengths, const Vec3& angles, Cell_Type& cell, std::optional<char> frame,
                 const std::optional<Vec3>& length_sigmas, const std::optional<Vec3>& angle_sigmas) {
    Reset_Cell_Error();
    // One triplet alone counts as none. The refinement codes are cleared only in the else branch;
    // when both triplets are given, the codes already in the record stay.
    if (length_sigmas && angle_sigmas) {
        cell.lengths_sigma = *length_sigmas;
        cell.angles_sigma = *angle_sigmas;
    } else {
        cell.lengths_sigma = {0.0f, 0.0f, 0.0f};
        cell.angles_sigma = {0.0f, 0.0f, 0.0f};
        cell.codes = {0, 0, 0, 0, 0, 0};
    }
    cell.lengths = lengths;
    // An angle of zero, or any negative one, is read as a right angle: {0, 0, 120} becomes {90,
    // 90, 120}. Everything below must use cell.angles, not the raw argument.
    for (int i = 0; i < 3; ++i) cell.angles[i] = angles[i] < 1.0e-5f ? 90.0f : angles[i];

    Reciprocal_Cell_Parameters(cell.lengths, cell.angles, cell.rlengths, cell.rangles, cell.volume, cell.rvolume);

    if (frame) {
        Orthonormal_Matrix_From_Params(cell.lengths, cell.angles, cell.Cr_Orth_cel, frame);
        // Lower-case 'a' is normalised because later tests compare with 'A' alone; other letters
        // are stored as given.
        cell.frame_type = (*frame == 'A' || *frame == 'a') ? 'A' : *frame;
    } else {
        Orthonormal_Matrix_Frame_C(cell.lengths, cell.angles, cell.Cr_Orth_cel);
        cell.frame_type = 'C';
    }

    // A cell whose angles cannot close gives a NaN matrix; the inversion treats a
    // non-finite determinant as singular, so such a cell is reported as invalid.
    int ifail = 0;
    Invert_3x3_Flagged(cell.Cr_Orth_cel, cell.Orth_Cr_cel, ifail);
    if (ifail != 0) {
        detail::set_cell_error(" Bad cell parameters ");
        return;
    }

    cell.GD = Metric_Tensor_From_Params(cell.lengths, cell.angles);
    cell.GR = Metric_Tensor_From_Params(cell.rlengths, cell.rangles);

    // An explicit letter 'C' also takes this short path, since only frame_type is tested.
    if (cell.frame_type == 'C') {
        // h.x must not depend on the frame, so indices transform with the inverse transpose of the
        // matrix that transforms coordinates. Both B matrices therefore follow by transposing
        // matrices already at hand, with no second inversion.
        cell.BL_M = transpose(cell.Orth_Cr_cel);
        cell.BL_Minv = transpose(cell.Cr_Orth_cel);
        return;
    }
    const Vec3& r = cell.rlengths;
    const float cgs = Cos_Deg_sp(cell.rangles[2]), sgs = Sin_Deg_sp(cell.rangles[2]);
    const float cbs = Cos_Deg_sp(cell.rangles[1]), sbs = Sin_Deg_sp(cell.rangles[1]);
    const float ca = Cos_Deg_sp(cell.angles[0]);
    // Columns are a*, b* and c*: a* lies along x, b* in the xy plane, and the last diagonal term
    // is 1/c because z is then parallel to c.
    cell.BL_M = {{{r[0], r[1] * cgs, r[2] * cbs}, {0.0f, r[1] * sgs, -r[2] * sbs * ca}, {0.0f, 0.0f, 1.0f / cell.lengths[2]}}};
    Invert_3x3_Flagged(cell.BL_M, cell.BL_Minv, ifail);
    if (ifail != 0) detail::set_cell_error(" Bad cell parameters ");
}

// Adds the squares of each partial derivative times its sigma, treating the six parameters as
// independent. For a cube of edge 10 with length sigmas of 0.01, each length term is 0.01 * 100 =
// 1, so the sigma is sqrt(3), about 1.73; at right angles the angle terms vanish.
void Cell_Volume_With_Sigma(const Vec3& l, const Vec3& ang, const Vec3& ls, const Vec3& as, float& volume,
                            float& volume_sigma) {
    volume = 0.0f;
    volume_sigma = 0.0f;
    const float ca = Cos_Deg_sp(ang[0]), cb = Cos_Deg_sp(ang[1]), cg = Cos_Deg_sp(ang[2]);
    const float sa = Sin_Deg_sp(ang[0]), sb = Sin_Deg_sp(ang[1]), sg = Sin_Deg_sp(ang[2]);
    const float d = volume_term(ca, cb, cg);
    const float sd = std::sqrt(d);
    const float a = l[0], b = l[1], c = l[2];
    volume = a * b * c * sd;
    const float sum_l = abs_sum(ls);
    const float sum_a = abs_sum(as);
    // The volume is already set here, so exact parameters still return it, with a sigma of zero.
    if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return;
    const float tl[3] = {ls[0] * b * c * sd, a * ls[1] * c * sd, a * b * ls[2] * sd};
    const float abc = a * b * c;
    const float ta[3] = {(ca - cb * cg) * as[0] * abc * sa / sd, (cb - ca * cg) * as[1] * abc * sb / sd,
                         (cg - ca * cb) * as[2] * abc * sg / sd};
    double sum = 0.0;
    for (float t : tl) sum += static_cast<double>(t) * static_cast<double>(t);
    for (float t : ta) {
        // The angle sigmas are in degrees, while the derivatives hold for radians.
        const double x = static_cast<double>(t) * pi / 180.0;
        sum += x * x;
    }
    volume_sigma = std::sqrt(static_cast<float>(sum));
}

// Works with relative errors and scales by the stored volume at the end, so the record must
// already be built. The cube of edge 10 with sigmas of 0.01 gives 1000 * sqrt(3 * 0.001^2), again
// about 1.73.
float Volume_Sigma_From_Cell(const Cell_Type& cell) {
    const Vec3& l = cell.lengths;
    const Vec3& ang = cell.angles;
    const Vec3& ls = cell.lengths_sigma;
    const Vec3& as = cell.angles_sigma;
    const float sum_l = abs_sum(ls);
    const float sum_a = abs_sum(as);
    if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return 0.0f;
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
        const float r = ls[i] / l[i];
        s += static_cast<double>(r * r);
    }
    if (sum_a > 1.0e-5f) {
        const float ca = Cos_Deg_sp(ang[0]), cb = Cos_Deg_sp(ang[1]), cg = Cos_Deg_sp(ang[2]);
        const float sa = Sin_Deg_sp(ang[0]), sb = Sin_Deg_sp(ang[1]), sg = Sin_Deg_sp(ang[2]);
        const float d = volume_term(ca, cb, cg);
        const double d2 = static_cast<double>(d) * static_cast<double>(d);
        const float num[3] = {ca - cb * cg, cb - ca * cg, cg - ca * cb};
        const float sn[3] = {sa, sb, sg};
        for (int i = 0; i < 3; ++i) {
            const double rad = static_cast<double>(as[i]) * pi / 180.0;
            // The relative derivative by an angle is sin * num / d, with d the squared volume
            // ratio; hence d2 once everything is squared.
            s += rad * rad * static_cast<double>(sn[i] * sn[i]) * static_cast<double>(num[i] * num[i]) / d2;
        }
    }
    return cell.volume * std::sqrt(static_cast<float>(s));
}

void List_Cell(const Cell_Type& cell, int lun) {
    auto line = [lun](std::string_view text) { rt::write(lun, "(a)", text); };
    line("");
    line("        Metric information:");
    line("        -------------------");
    line("");
    line(" => Direct cell parameters:");
    line("");
    rt::write(lun, "(a,f12.4,a,f12.4,a,f12.4)", "         a = ", cell.lengths[0], "      b = ", cell.lengths[1],
              "      c = ", cell.lengths[2]);
    rt::write(lun, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", cell.angles[0], "   beta = ", cell.angles[1],
              "  gamma = ", cell.angles[2]);
    rt::write(lun, "(a,f12.4)", "                        Direct Cell Volume = ", cell.volume);
    line("");
    line(" => Reciprocal cell parameters:");
    line("");
    rt::write(lun, "(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", cell.rlengths[0], "      b*= ", cell.rlengths[1],
              "      c*= ", cell.rlengths[2]);
    rt::write(lun, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", cell.rangles[0], "   beta*= ", cell.rangles[1],
              "  gamma*= ", cell.rangles[2]);
    rt::write(lun, "(a,f12.8)", "                    Reciprocal Cell Volume = ", cell.rvolume);
    line("");
    line(" => Direct and Reciprocal Metric Tensors:");
    line("");
    line("                   GD                                       GR");
    // Reciprocal terms are small for usual cell sizes, so they get six decimals where direct ones
    // get four.
    for (int i = 0; i < 3; ++i) rt::write(lun, "(3f12.4,6x,3f12.6)", cell.GD[i], cell.GR[i]);
    line("");
    if (cell.frame_type == 'A')
        line(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
    else
        line(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
    line("");
    line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
    line("              Cr_Orth_cel                               Orth_Cr_cel  ");
    for (int i = 0; i < 3; ++i) rt::write(lun, "(3f12.4,6x,3f12.6)", cell.Cr_Orth_cel[i], cell.Orth_Cr_cel[i]);
    line("");
    line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
    line("                BL_M                                      BL_Minv  ");
    for (int i = 0; i < 3; ++i) rt::write(lun, "(3f12.6,6x,3f12.4)", cell.BL_M[i], cell.BL_Minv[i]);
}

namespace {
// Shifting the bit pattern puts the low byte first whatever the host order: 1.0f, 0x3f800000, is
// stored as 00 00 80 3f.
void put_f32(std::vector<unsigned char>& out, float x) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(x);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>((u >> (8 * k)) & 0xffu));
}
void put_vec(std::vector<unsigned char>& out, const Vec3& v) {
    for (float x : v) put_f32(out, x);
}
// The column index is the outer loop; Payload::get_mat must run in the same order or matrices come
// back transposed.
void put_mat(std::vector<unsigned char>& out, const Mat3& m) {
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) put_f32(out, m[i][j]);
}

// Read cursor with a sticky failure: once ok is false, later reads leave their targets alone, so
// callers can chain reads and test ok once. It refers to the bytes without owning them, so the
// buffer must outlive it.
struct Payload {
    const std::vector<unsigned char>& bytes;
    std::size_t pos = 0;
    bool ok = true;
    bool get_f32(float& x) {
        // a short record would be read past the end of bytes
        if (!ok || pos + 4 > bytes.size()) return ok = false;
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(bytes[pos + k]) << (8 * k);
        x = std::bit_cast<float>(u);
        pos += 4;
        return true;
    }
    void get_vec(Vec3& v) {
        for (auto& x : v) get_f32(x);
    }
    void get_mat(Mat3& m) {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) get_f32(m[i][j]);
    }
    void get_char(char& c) {
        if (!ok || pos + 1 > bytes.size()) {
            ok = false;
            return;
        }
        c = static_cast<char>(bytes[pos++]);
    }
};
}  // namespace

// The size is 6 vectors of 3 plus 6 matrices of 9 plus 2 volumes, or 74 floats in 296 bytes, and 1
// byte for the frame letter: 297 in total.
void Write_Cell_Binary(const Cell_Type& cell, int channel) {
    rt::RecordWriter w;
    auto& b = w.bytes;
    b.reserve(Cell_Binary_Size);
    put_vec(b, cell.lengths);
    put_vec(b, cell.angles);
    put_vec(b, cell.lengths_sigma);
    put_vec(b, cell.angles_sigma);
    put_vec(b, cell.rlengths);
    put_vec(b, cell.rangles);
    put_mat(b, cell.GD);
    put_mat(b, cell.GR);
    put_mat(b, cell.Cr_Orth_cel);
    put_mat(b, cell.Orth_Cr_cel);
    put_mat(b, cell.BL_M);
    put_mat(b, cell.BL_Minv);
    put_f32(b, cell.volume);
    put_f32(b, cell.rvolume);
    b.push_back(static_cast<unsigned char>(cell.frame_type));
    // One record on a sequential channel; the bare bytes on a stream channel.
    rt::write_unformatted(channel, w);
}

void Read_Cell_Binary(Cell_Type& cell, int channel, bool& ok) {
    rt::RecordReader r;
    rt::IoResult res = rt::read_unformatted(channel, r);
    // A unit error on an open channel is taken to mean that it holds no records; on a channel that
    // is not open the error stands and ok becomes false.
    if (res.iostat == rt::iostat_unit_error && rt::is_open(channel)) {
        // Stream channel: the payload alone, as far as the file goes.
        r.bytes.assign(Cell_Binary_Size, 0);
        // Reading one byte at a time gives the exact count available, so a short file is cut to n
        // bytes and Payload notices the shortage.
        std::size_t n = 0;
        while (n < Cell_Binary_Size && rt::read_stream(channel, r.bytes.data() + n, 1).ok()) ++n;
        r.bytes.resize(n);
        res = rt::IoResult{};
    }
    if (!res.ok()) {
        ok = false;
        return;
    }
    Payload p{r.bytes};
    p.get_vec(cell.lengths);
    p.get_vec(cell.angles);
    p.get_vec(cell.lengths_sigma);
    p.get_vec(cell.angles_sigma);
    p.get_vec(cell.rlengths);
    p.get_vec(cell.rangles);
    p.get_mat(cell.GD);
    p.get_mat(cell.GR);
    p.get_mat(cell.Cr_Orth_cel);
    p.get_mat(cell.Orth_Cr_cel);
    p.get_mat(cell.BL_M);
    p.get_mat(cell.BL_Minv);
    p.get_f32(cell.volume);
    p.get_f32(cell.rvolume);
    p.get_char(cell.frame_type);
    // After a short payload, the fields read before the gap are new and the rest keep their old
    // values. The codes are never touched, and bytes beyond the layout are ignored.
    ok = p.ok;
}

}  // namespace odx
