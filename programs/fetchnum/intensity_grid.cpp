// Single-crystal numors as a regular grid of intensities over a box of reciprocal space,
// written as a stream file for outside viewers.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fetchnum/fetchnum_run.h"
#include "maps/detector_geometry.h"
#include "maps/orientation_matrix.h"
#include "numors/current_instrument.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "runtime/unformatted.h"

namespace fetchnum {

using odx::Mat3;
using odx::Vec3;

namespace {

// The box asked for last (kept from one command to the next).
Vec3 lo{}, hi{};

// Multiplies row by row. Used with the inverse UB matrix, it turns a scattering vector into h, k,
// l.
Vec3 times(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Halves go away from zero, so 0.5 gives 1 and -0.5 gives -1. This decides which grid point a
// pixel on the middle between two belongs to.
int round_away(float x) { return int(std::lround(x)); }

// Three numbers typed at the keyboard; false when they cannot be read. The end of the
// keyboard input ends the program: the box would otherwise be asked for without end.
template <class T>
bool read_three(T& a, T& b, T& c) {
    const rt::IoResult r = rt::read_list(rt::keyboard_unit, a, b, c);
    if (r.end_of_file()) rt::stop_program(1, "End of the keyboard input");
    return r.ok();
}

}  // namespace

// Finds the h, k, l range the data cover, asks for a box and its divisions, averages the counts of
// the pixels at each grid point, fills interior gaps and writes the file. The current orientation
// and detector geometry must be set beforehand.
void Construct_Intensity_Grid(const std::vector<odx::SXTAL_Numor_Type>& numors, int n) {
    n = std::min(n, int(numors.size()));
    if (n < 1) return;
    const Mat3 ub = odx::Current_Orient.orient_ub;
    const Mat3 ubi = odx::Current_Orient.orient_ub_inv;
    odx::Cell_Six dcell{}, rcell{};
    odx::Cell_From_UB_Matrix(ub, std::nullopt, &dcell, &rcell);
    rt::write(rt::screen_unit, "(a,3f10.4,3f8.2)", " => Cell parameters: ", dcell[0], dcell[1], dcell[2], dcell[3], dcell[4], dcell[5]);
    const int nh = odx::Detector_Geometry.np_horiz, nv = odx::Detector_Geometry.np_vert;
    // The range starts from the limits stored in the first numor and is only ever widened by the
    // corners below.
    Vec3 hmin = numors[0].hmin, hmax = numors[0].hmax;
    for (int m = 0; m < n; ++m) {
        const auto& r = numors[std::size_t(m)];
        const int nf = r.nframes;
        // Each entry is vertical pixel, horizontal pixel, frame, counted from 1. The four detector
        // corners in the first and last frame stand for the whole scan; pixels and frames between
        // them are not tested.
        const std::array<std::array<int, 3>, 8> corners{{{1, 1, 1}, {1, nh, 1}, {nv, 1, 1}, {nv, nh, 1},
                                                          {1, 1, nf}, {1, nh, nf}, {nv, 1, nf}, {nv, nh, nf}}};
        for (const auto& c : corners) {
            Vec3 z{};
            odx::Pixel_Scattering_Vector(c[0], c[1], c[2], r, z);
            const Vec3 h = times(ubi, z);
            for (int i = 0; i < 3; ++i) {
                hmin[i] = std::min(hmin[i], h[i]);
                hmax[i] = std::max(hmax[i], h[i]);
            }
        }
    }
    for (;;) {
        rt::write_record(rt::screen_unit, "");
        rt::write(rt::screen_unit, "(a,3f8.3,a,3f8.3,a)", " => HKL range, hmin=(", hmin[0], hmin[1], hmin[2], ")   hmax=(", hmax[0],
                  hmax[1], hmax[2], ")");
        rt::write_partial(rt::screen_unit, " => Enter (h,k,l)min: ");
        // The answer is read into a copy, so a line that cannot be read leaves the earlier limit
        // whole instead of partly overwritten.
        Vec3 t = lo;
        if (read_three(t[0], t[1], t[2])) lo = t;
        rt::write_partial(rt::screen_unit, " => Enter (h,k,l)max: ");
        t = hi;
        if (read_three(t[0], t[1], t[2])) hi = t;
        bool outside = false, crossed = false;
        for (int i = 0; i < 3; ++i) {
            // Limits equal to the ends of the data range are accepted, so the printed box may be
            // used in full as far as its rounding allows.
            outside = outside || lo[i] < hmin[i] || lo[i] > hmax[i] || hi[i] < hmin[i] || hi[i] > hmax[i];
            // Equal limits are refused too, since they would give a step of zero, by which the
            // index calculation divides.
            crossed = crossed || lo[i] >= hi[i];
        }
        if (outside) {
            rt::write_record(rt::screen_unit, " => Warning! given hmin,hmax out of range!");
            continue;
        }
        if (crossed) {
            rt::write_record(rt::screen_unit, " => Warning! All hmin components have to be lower than hmax components!");
            continue;
        }
        break;
    }
    std::array<int, 3> nd{};
    for (;;) {
        rt::write_partial(rt::screen_unit, " => Enter the number of divisions for h,k and l: ");
        // Unlike the box, divisions have no earlier value to fall back on, so an unreadable answer
        // ends the program with the reason.
        if (const rt::IoResult r = rt::read_list(rt::keyboard_unit, nd[0], nd[1], nd[2]); !r.ok()) rt::stop_program(1, r.message);
        // The product is formed in floating point because it could overflow an int. At 4 bytes a
        // value, 1000 x 1000 x 126 makes 504,000,000 and is refused, while 125 in the last place
        // gives exactly the limit and passes. Two arrays of this size are held in memory.
        if (float(nd[0]) * float(nd[1]) * float(nd[2]) * 4.0f > 5.0e8f) {
            rt::write_record(rt::screen_unit, " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
            continue;
        }
        break;
    }
    Vec3 step{};
    for (int i = 0; i < 3; ++i) step[i] = (hi[i] - lo[i]) / float(nd[i]);
    rt::write_list(rt::screen_unit, "    Number of divisions : ", nd[0], nd[1], nd[2]);
    rt::write_list(rt::screen_unit, "        h-steps(r.l.u.) : ", step[0], step[1], step[2]);
    rt::write_list(rt::screen_unit, "      h-steps(1/angstr) : ", step[0] * rcell[0], step[1] * rcell[1], step[2] * rcell[2]);
    // A zero or negative division count gives an empty grid: the range test below then rejects
    // every pixel.
    const int d1 = std::max(nd[0], 0), d2 = std::max(nd[1], 0), d3 = std::max(nd[2], 0);
    const std::size_t points = std::size_t(d1) * std::size_t(d2) * std::size_t(d3);
    std::vector<float> S(points, 0.0f), N(points, 0.0f);
    // Indices count from 1 and h runs fastest. In a 4 x 4 x 4 grid (2,1,1) is element 1, (1,2,1)
    // is 4 and (4,4,4) is 63. An index below 1 would wrap around, so callers test the range first.
    auto at = [&](int i1, int i2, int i3) { return (std::size_t(i3 - 1) * std::size_t(d2) + std::size_t(i2 - 1)) * std::size_t(d1) + std::size_t(i1 - 1); };
    for (int m = 0; m < n; ++m) {
        const auto& r = numors[std::size_t(m)];
        for (int f = 1; f <= r.nframes; ++f) {
            for (int ih = 1; ih <= nh; ++ih) {
                for (int iv = 1; iv <= nv; ++iv) {
                    // Cells are stored with the vertical pixel fastest: with 32 vertical pixels,
                    // the first of the second column is cell 33.
                    const int p = (ih - 1) * nv + iv;
                    const float c = p <= r.counts.rows() && f <= r.counts.cols() ? std::trunc(r.counts(p - 1, f - 1)) : 0.0f;
                    Vec3 z{};
                    odx::Pixel_Scattering_Vector(iv, ih, f, r, z);
                    const Vec3 h = times(ubi, z);
                    // Grid point i stands for lo + i * step, so the last one lies on hi and the
                    // first one step above lo. From 0 to 2 in 4 divisions, h = 0.2 rounds to 0 and
                    // is dropped, 0.25 goes to point 1, and 2.2 still counts for point 4.
                    const int i1 = round_away((h[0] - lo[0]) / step[0]);
                    const int i2 = round_away((h[1] - lo[1]) / step[1]);
                    const int i3 = round_away((h[2] - lo[2]) / step[2]);
                    if (i1 < 1 || i1 > d1 || i2 < 1 || i2 > d2 || i3 < 1 || i3 > d3) continue;
                    N[at(i1, i2, i3)] += 1.0f;
                    S[at(i1, i2, i3)] += c;
                }
            }
        }
    }
    // Sums become means per pixel; points no pixel reached stay at 0.
    for (std::size_t i = 0; i < points; ++i)
        if (N[i] != 0.0f) S[i] /= N[i];
    // From here N holds a copy of the means, no longer the hit counts. The filling reads N and
    // writes S, so a filled point never feeds its neighbours.
    N = S;
    if (d3 >= 3) {
        for (int i3 = 2; i3 <= d3 - 1; ++i3)
            for (int i2 = 2; i2 <= d2 - 1; ++i2)
                for (int i1 = 2; i1 <= d1 - 1; ++i1) {
                    // Points with a mean near zero are filled as well as those never reached.
                    // Empty neighbours count as 0 in the mean: 12, 6 and four zeros give 3. The
                    // outer faces of the grid are left alone, as they lack a neighbour.
                    if (N[at(i1, i2, i3)] >= 0.001f) continue;
                    S[at(i1, i2, i3)] = (N[at(i1 - 1, i2, i3)] + N[at(i1 + 1, i2, i3)] + N[at(i1, i2 - 1, i3)] + N[at(i1, i2 + 1, i3)] +
                                         N[at(i1, i2, i3 - 1)] + N[at(i1, i2, i3 + 1)]) /
                                        6.0f;
                }
    }
    const std::string name = "Z_hkl_" + odx::Numor_Six_Digits(numors[0].numor) + "_" +
                             odx::Numor_Six_Digits(numors[std::size_t(n - 1)].numor) + ".bin";
    constexpr int unit = 27;
    if (const rt::IoResult r = rt::open_unformatted_write(unit, name, rt::Access::stream); !r.ok()) rt::stop_program(1, r.message);
    std::string head = "Z_HKL Binary File";
    // The title is padded to a fixed 80 bytes. With 20 bytes of reals and 12 of integers the
    // values start at byte 112, so a 4 x 4 x 4 grid makes a file of 368 bytes.
    head.resize(80, ' ');
    rt::write_stream(unit, head.data(), head.size());
    const std::array<float, 5> reals{100.0f * rcell[0], 100.0f * rcell[1], 100.0f * rcell[2], rcell[3], rcell[4]};
    rt::write_stream(unit, reals.data(), sizeof(reals));
    const std::array<std::int32_t, 3> ints{nd[0], nd[1], nd[2]};
    rt::write_stream(unit, ints.data(), sizeof(ints));
    if (!S.empty()) rt::write_stream(unit, S.data(), S.size() * sizeof(float));
    rt::close(unit);
}

}  // namespace fetchnum
