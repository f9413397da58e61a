// Selected-area diffraction pattern: one plane of reciprocal space containing c*,
// integrated in small steps along l on every row of the plane, scaled to 16-bit pixels
// and written as a headerless big-endian raw image of 256 x 256 pixels.
#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {

// Builds the pattern in two passes over one shared sample buffer. GETSAD integrates along l on the
// rows of the chosen plane, fills raw_spectrum row after row and derives sadp_scale from the peaks
// it finds; WRTSAD turns the same samples into 512-byte image lines. Make_Sadp_File opens the
// output unit and runs them in this order, because WRTSAD needs the row length, scale, row count
// and shifted upper bound that GETSAD leaves. Failure travels through ok, which GETSAD and WRTSAD
// clear but never set to true.
constexpr int sadp_unit = 26;
// Sample mm of row i lies at i * sadp_row_length + mm in raw_spectrum, so writer and integrator
// must use the same value.
int sadp_row_length = 256;
int sadp_max_value = 32767;
double sadp_scale = 0.0;

std::string first_word(const std::string& text) { return text.substr(0, std::size_t(First_Word_Length(text))); }

std::array<int, 2> row_hk(int plane, int i) {
    switch (plane) {
        case 1: return {i, 0};
        case 2: return {0, i};
        case 3: return {i, i};
        default: return {i, -i};
    }
}

// Factor of i * i in a0*h*h + b0*k*k + d0*h*k for the indices of row_hk: with h = i and k = -i the
// cross term is negative, hence - d0. The two switches must agree plane by plane.
double plane_X(int plane) {
    const Engine_Model_Type& m = Engine_Model;
    switch (plane) {
        case 1: return m.a0;
        case 2: return m.b0;
        case 3: return m.a0 + m.b0 + m.d0;
        default: return m.a0 + m.b0 - m.d0;
    }
}

}  // namespace

// The bound is changed in place: Make_Sadp_File passes Engine_Model.l_upper itself, so the
// engine's value is half a step shorter after the call.
void GETSAD(L_Integrator integrate, int plane, double& upper, int& row_max, const std::string& file_name, bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    if (plane < 1 || plane > 4) {
        rt::write(6, "(a,i4)", "ERROR: Illegal view value in GETSAD", plane);
        ok = false;
        return;
    }
    const double Q2 = m.c0 * upper * upper;
    // Written as a negation so that a NaN is refused too.
    if (!(Q2 > 0.0)) {
        rt::write(6, "(a,g12.5)", "ERROR: Illegal value in GETSAD: 1/d**2 = ", Q2);
        ok = false;
        return;
    }
    // At 1/d = 2 / lambda the sine of theta reaches 1; the 1.0e-10 below keeps the reduced bound
    // just inside that limit.
    if (Q2 > 4.0 / (m.lambda1 * m.lambda1)) {
        rt::write(6, "(1x,a)", "Upper bound exceeds 180 degrees!");
        upper = 2.0 / (m.lambda1 * std::sqrt(m.c0)) - 1.0e-10;
        rt::write(6, "(a,g12.5)", "Upper bound reduced to ", upper);
    }
    // Rows beyond the spectrum's capacity are cut below: a larger count is held before it
    // becomes an integer.
    const double rows = upper * std::sqrt(m.c0 / plane_X(plane));
    row_max = rows < 1.0e6 ? int(rows) : 1000000;
    const double dl = upper / 128.0;
    // Half a step off centres the bins on whole multiples of dl: 128 bins from -dl/2 with the
    // mirror, 255 bins from -127.5 dl without it.
    upper -= dl / 2.0;
    const int R = m.l_mirror_symmetric ? 128 : 256;
    const double l_start = m.l_mirror_symmetric ? -dl / 2.0 : -upper;
    sadp_row_length = R;
    // row_max is the last index, not a count: 1562 rows of 128 or 781 rows of 256 both make 199936
    // samples, and one more row would pass 200001.
    if (std::int64_t(R) * (row_max + 1) > spectrum_capacity) row_max = R == 128 ? 1561 : 780;
    // The bound is now 127.5 dl, and 127.5 / 20 = 6.375 rounds to 6, so every sixth step is
    // echoed.
    const int every = std::max(1, nint(upper / (20.0 * dl)));
    int cnt = 0;
    int origin = -1;
    auto store = [&](double v) { raw_spectrum[std::size_t(cnt++)] = v; };
    for (int i = 0; i <= row_max; ++i) {
        const auto [h, k] = row_hk(plane, i);
        rt::write(6, "(1x,a,i3,a,i3,10x,a)", "h = ", h, " k = ", k, "'" + first_word(file_name) + "'");
        Prepare_Rod(h, k);
        Calc_HK_Pair_Factors(h, k);
        // The 255 bins of a full row need this leading zero to fill 256 places; without it each
        // later row would slip by one.
        if (R == 256) store(0.0);
        // The quotient is a whole number but for rounding; taking 1.0e-10 off first makes floor
        // plus one give exactly 128 or 255.
        const int n = int(std::floor((upper - 1.0e-10 - l_start) / dl)) + 1;
        for (int s = 0; s < n; ++s) {
            const double l0 = l_start + s * dl, l1 = l0 + dl;
            double value = 0.0;
            // The bin at the origin of reciprocal space is not integrated. Its place is kept and
            // filled from its neighbours after the scan; with the mirror it is sample 0.
            if (i == 0 && std::abs(l1) <= dl + 1.0e-10) {
                origin = cnt;
            } else if (q2_of(h, k, l1) > 4.0 / (m.lambda1 * m.lambda1)) {
                value = 0.0;
            } else {
                bool iok = true;
                value = integrate(h, k, l0, l1, iok);
                if (!iok) {
                    rt::write(6, "(1x,a,i3,a,i3,a,f10.5)", "ERROR in GETSAD at h = ", h, ", k = ", k, ", l = ", l0);
                    ok = false;
                    return;
                }
                if (m.radiation == 0) {
                    // Polarisation factor, taken at the middle of the bin: at a scattering angle
                    // of 90 degrees c2 is 0 and the intensity is halved.
                    const double q2 = q2_of(h, k, l0 + dl / 2.0);
                    const double c2 = std::cos(2.0 * std::asin(m.lambda1 * std::sqrt(q2) / 2.0));
                    value *= (1.0 + c2 * c2) / 2.0;
                }
            }
            store(value);
            if (s % every == 0) {
                if (m.loglin == 0) {
                    rt::write(6, "(1x,a,f10.5,a,e12.5)", "l = ", l0, " log(intensity) = ", value + 1.0 > 0.0 ? std::log(value + 1.0) : 0.0);
                } else {
                    rt::write(6, "(1x,a,f10.5,a,e12.5)", "l = ", l0, " intensity = ", value);
                }
            }
        }
    }
    if (cnt < 2) {
        rt::write(6, "(a,i6)", "Error in GETSAD: loop counter is too small. cnt = ", cnt);
        ok = false;
        return;
    }
    // Done before the logarithm and the peak search, so that the origin is scaled like other
    // samples and stands just above the neighbour it copies.
    if (origin >= 0) {
        if (R == 128) {
            raw_spectrum[std::size_t(origin)] = 1.0001 * raw_spectrum[std::size_t(origin + 1)];
        } else {
            raw_spectrum[std::size_t(origin)] = 1.0001 * std::max(raw_spectrum[std::size_t(origin - 1)], raw_spectrum[std::size_t(origin + 1)]);
        }
    }
    if (m.loglin == 0) {
        for (int q = 0; q < cnt; ++q) {
            double& v = raw_spectrum[std::size_t(q)];
            v = v + 1.0 > 0.0 ? std::log(v + 1.0) : 0.0;
        }
    }
    double first = 0.0, second = 0.0;
    int skip_first = -1;
    // The origin enters as the strongest peak beforehand. If the loop met it again, it would equal
    // first and be taken for second as well.
    if (origin == 0 && R == 128) {
        first = raw_spectrum[0];
        skip_first = 0;
    }
    for (int i = 0; i <= row_max; ++i) {
        for (int mm = 0; mm < R - 1; ++mm) {
            const std::size_t q = std::size_t(i * R + mm);
            if (int(q) == skip_first) continue;
            const double v = raw_spectrum[q];
            // Both comparisons are strict, so a flat top is no peak. The last sample of a row is
            // left out, its right neighbour being in the next row.
            const bool peak = v > raw_spectrum[q + 1] && (mm == 0 || v > raw_spectrum[q - 1]);
            if (!peak) continue;
            if (v > first) {
                second = first;
                first = v;
            } else {
                second = std::max(second, v);
            }
        }
    }
    // On a linear scale the second peak sets the range and the strongest may saturate; on a
    // logarithmic one the strongest sets it.
    const double reference = m.loglin == 0 ? first : second;
    if (!(reference > 0.0)) {
        rt::write(6, "(a,g12.5)", "ERROR in intensity scaling in GETSAD. 'SCALE FACTOR' = ", reference);
        ok = false;
        return;
    }
    sadp_scale = (sadp_max_value - 1) * m.brightness / reference;
}

void WRTSAD(const std::string& output_name, int plane, double upper, int row_max, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    rt::write(6, "(1x,a)", "Writing SADP data to file '" + first_word(output_name) + "'. . .");
    const int R = sadp_row_length;
    const double g_step = (128.0 / upper) * std::sqrt(plane_X(plane) / m.c0);
    auto v = [R](int i, int mm) { return raw_spectrum[std::size_t(i * R + mm - 1)]; };
    std::array<unsigned char, 512> bytes{};
    auto put_line = [&](int j, bool mirror_both) {
        std::array<double, 256> pixel{};
        for (int i = 0; i <= row_max; ++i) {
            const int g = nint(i * g_step);
            // Keeps 128 + g and 128 - g within 1 to 255. Rows that round to the same column
            // overwrite each other, the later one staying.
            if (g < -127 || g > 127) continue;
            pixel[std::size_t(128 + g)] = std::min(double(sadp_max_value), sadp_scale * v(i, j + 1));
            pixel[std::size_t(128 - g)] = std::min(double(sadp_max_value), sadp_scale * (mirror_both ? v(i, j + 1) : v(i, R - j)));
        }
        for (int p = 0; p < 256; ++p) {
            const int value = std::clamp(nint(pixel[std::size_t(p)]), 0, 65535);
            // High byte first: a value of 300 is written as 1, 44.
            bytes[std::size_t(2 * p)] = static_cast<unsigned char>(value >> 8);
            bytes[std::size_t(2 * p + 1)] = static_cast<unsigned char>(value & 0xff);
        }
        if (!rt::write_stream(sadp_unit, bytes.data(), bytes.size()).ok()) {
            rt::write(6, "(a)", "ERROR: problems writing to binary SADP file.");
            ok = false;
        }
    };
    // Lines go from the highest l downwards. With the mirror, 128 lines here, 127 below (l = 0 is
    // not repeated) and one blank line make 256.
    for (int j = R - 1; j >= 0 && ok; --j) put_line(j, m.l_mirror_symmetric);
    if (m.l_mirror_symmetric) {
        for (int j = 1; j <= 127 && ok; ++j) put_line(j, true);
        bytes.fill(0);
        if (ok && !rt::write_stream(sadp_unit, bytes.data(), bytes.size()).ok()) {
            rt::write(6, "(a)", "ERROR: problems writing to binary SADP file.");
            ok = false;
        }
    }
    if (!rt::close(sadp_unit).ok()) {
        rt::write(6, "(a)", "ERROR: problems closing binary SADP file.");
        ok = false;
    }
    rt::write(6, "(1x,i4,a,i4,a,i2,a)", 256, " x ", 256, " pixels: ", 16, " bits deep.");
    rt::write(6, "(1x,a)", " (Caution: Because of a compiler-dependent issue");
    rt::write(6, "(1x,a)", "  the true image width in pixels is found by");
    rt::write(6, "(1x,a)", "  dividing the file size in bytes by 512.");
    rt::write(6, "(1x,a)", "  The byte-order is big-endian.)");
}

void Make_Sadp_File(const std::string& input_name, std::string& output_name, const std::string& output_root, bool replace,
                    bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    if (replace) {
        Make_Output_File_Name(input_name, output_name, ".sadp", ok, true);
    } else {
        output_name = output_root + ".sadp";
    }
    if (!ok) return;
    // A new or replaced file from here on: a pattern that fails leaves it as written so far.
    if (!rt::open_unformatted_write(sadp_unit, output_name, rt::Access::stream).ok()) {
        rt::write(6, "(a)", "ERROR: the SADP file " + output_name + " cannot be opened.");
        ok = false;
        return;
    }
    rt::write(6, "(a)", "");
    rt::write(6, "(a)", "File will be saved in unsigned 16-bit format.");
    sadp_max_value = 32767;
    int row_max = 0;
    GETSAD(AGLQ16, m.i_plane, m.l_upper, row_max, input_name, ok);
    if (!ok) return;
    WRTSAD(output_name, m.i_plane, m.l_upper, row_max, ok);
}

}  // namespace stackfold
