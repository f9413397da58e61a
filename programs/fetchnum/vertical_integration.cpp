/*
 * Turns the counts of a list of numors into a two-dimensional image (128 cells by N angle points),
 * writes it to "pwc.bin" and reduces it to a one-dimensional pattern. Counts are first scaled to a
 * common monitor and divided by cell efficiencies, then sorted by detector angle into grid
 * columns, normalised by the hits in each column, and finally averaged along curves of equal
 * scattering angle. The efficiency and active-cell tables live outside the function and must be
 * filled before the scaling. Refusals are reported through the numor error state, while a failed
 * file open stops the program.
 */
#include "fetchnum/vertical_integration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "runtime/unformatted.h"
#include "text/fixed_text.h"

namespace fetchnum {

namespace {

constexpr int cells = 128, detectors = 128;

// Per-frame value (1-based row) of a numor; 0 outside the table.
float frame_value(const odx::Powder_Numor_Type& r, int row, int frame) {
    // Only the upper bounds are tested, so row and frame must be at least 1.
    if (row > r.frame_values.rows() || frame > r.frame_values.cols()) return 0.0f;
    return r.frame_values(row - 1, frame - 1);
}

// Entry of cell c of detector t in a frame's counts: the read-out direction alternates
// from tube to tube.
int count_entry(int c, int t) { return t % 2 == 1 ? (t - 1) * 128 + c : (t - 1) * 128 + 129 - c; }

// The grid point (1-based) i of angle a with X(i) <= a < X(i+1); 1 below the grid, N above
// it. The library's search closes the interval at the top (X(j) < a <= X(j+1)), so an angle
// that falls exactly on a grid value is moved up to that value's own point.
int grid_point(const std::vector<float>& X, float a) {
    const int j = odx::Locate_In_Sorted_Whole(X, a);
    // The equality is exact on floats. For an angle equal to X(64) the search gives j = 62, X[63]
    // matches and 64 is returned; slightly below it, 63 is returned.
    if (j + 1 < int(X.size()) && X[std::size_t(j + 1)] == a) return j + 2;
    return j + 1;
}

}  // namespace

void Integrate_Vertical_Cells(const std::vector<odx::Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                              const std::array<bool, 128>& excluded, odx::Diffraction_Pattern& pattern,
                              std::optional<float> monitor, std::optional<float> percentage,
                              const odx::Detector_Calibration_Type* calibration) {
    // Cleared before the checks, so a refused call leaves an empty pattern with no points instead
    // of the caller's old one.
    pattern = odx::Diffraction_Pattern{};
    const double t0 = rt::cpu_time();
    odx::Reset_Numor_Error();
    n = std::min(n, int(numors.size()));
    if (n < 1) return odx::Set_Numor_Error(" Number of Numors in the List is zero!");
    std::vector<int> used;
    for (int j = 0; j < n; ++j)
        if (j < int(active.size()) && active[std::size_t(j)]) used.push_back(j);
    if (used.empty()) return odx::Set_Numor_Error(" Number of active Numors in the List was zero!");
    // Entries beyond the calibration's matrices become efficiency 1 and active. Without a
    // calibration the tables are used as they stand.
    if (calibration) {
        for (int t = 0; t < detectors; ++t) {
            for (int c = 0; c < cells; ++c) {
                const bool in = c < calibration->Efficiencies.rows() && t < calibration->Efficiencies.cols();
                Efficiency_Table[std::size_t(t * cells + c)] = in ? calibration->Efficiencies(c, t) : 1.0f;
                const bool ain = c < calibration->Active.rows() && t < calibration->Active.cols();
                Active_Cell_Table[std::size_t(t * cells + c)] = ain ? bool(calibration->Active(c, t)) : true;
            }
        }
    }
    // The numor reader stores per frame the counting time, the monitor, the frame's total
    // counts and then the angles: the monitor is row 2 and the angle of detector 1 row 4.
    // Row 3 would scale each frame by its own total counts, not by the beam it was given.
    const float M0 = monitor ? *monitor : frame_value(numors[std::size_t(used[0])], 2, 1);
    // The largest frame count among the active numors sizes the arrays and the grid; shorter
    // numors leave their surplus frame slots at zero.
    int mf = 0;
    for (const int j : used) {
        const auto& r = numors[std::size_t(j)];
        mf = std::max(mf, r.nframes);
        if (r.nframes < 2) continue;
        float span = 0.0f;
        // Absolute steps are summed, so moving back and forth adds up too. Angles 100, 100.5,
        // 101.25 give 0.5 + 0.75 = 1.25 and pass; ending at 101.26 is refused.
        for (int k = 1; k < r.nframes; ++k) span += std::fabs(frame_value(r, 4, k + 1) - frame_value(r, 4, k));
        if (span > 1.25f) return odx::Set_Numor_Error(" The number of frames and step for each frame are incompatible with this routine!");
    }
    const int na = int(used.size());
    const std::size_t per_numor = std::size_t(mf) * cells * detectors;
    std::vector<float> D(per_numor * std::size_t(na), 0.0f);
    std::vector<float> A(std::size_t(mf) * detectors * std::size_t(na), 0.0f);
    // Frame runs fastest, then cell, detector and numor; k, c and t are 1-based while j is a
    // 0-based position in the list of active numors.
    auto d_at = [&](int k, int c, int t, int j) -> float& {
        return D[std::size_t(j) * per_numor + (std::size_t(t - 1) * cells + std::size_t(c - 1)) * std::size_t(mf) + std::size_t(k - 1)];
    };
    auto a_at = [&](int k, int t, int j) -> float& {
        return A[(std::size_t(j) * detectors + std::size_t(t - 1)) * std::size_t(mf) + std::size_t(k - 1)];
    };
    float amax = -1.0e30f;
    for (int j = 0; j < na; ++j) {
        const auto& r = numors[std::size_t(used[std::size_t(j)])];
        for (int k = 1; k <= r.nframes; ++k) {
            const float mon = frame_value(r, 2, k);
            for (int t = 1; t <= detectors; ++t) {
                for (int c = 1; c <= cells; ++c) {
                    // Odd detectors read upwards and even ones downwards: cell 1 of detector 2 is
                    // entry 256, its cell 128 is entry 129.
                    const int e = count_entry(c, t);
                    const float count = e <= r.counts.rows() && k <= r.counts.cols() ? r.counts(e - 1, k - 1) : 0.0f;
                    // With M0 = 200 and efficiency 1, a frame with 6 counts at monitor 400 gives
                    // 3, the same as 3 counts at monitor 200.
                    d_at(k, c, t, j) = count * M0 / mon / Efficiency_Table[std::size_t((t - 1) * cells + (c - 1))];
                }
                const float angle = frame_value(r, 4, k);
                // Calibrated positions are offsets added to the frame angle; otherwise detectors
                // sit 1.25 apart downwards, so with detector 1 at 160 detector 128 is at 1.25.
                a_at(k, t, j) = calibration && std::size_t(t - 1) < calibration->Positions.size()
                                    ? angle + calibration->Positions[std::size_t(t - 1)]
                                    : angle - 1.25f * float(t - 1);
                // Excluded detectors count here as well, so excluding some does not change the
                // grid.
                amax = std::max(amax, a_at(k, t, j));
            }
        }
    }
    const int N = 128 * mf;
    if (N < 2) return;  // no frames: an empty grid and no pattern
    // The step is rounded to whole thousandths. For amax = 160.05 and N = 256, 160050 / 255 =
    // 627.6 gives s = 628 and a step of 0.628.
    const long s = std::lround(amax * 1000.0f / float(N - 1));
    const float step = 0.001f * float(s);
    std::vector<float> X(static_cast<std::size_t>(N));
    for (int i = 1; i <= N; ++i) X[std::size_t(i - 1)] = 0.001f * float(50 + long(i - 1) * s);
    std::vector<float> F(std::size_t(cells) * std::size_t(N), 0.0f), V(F.size(), 0.0f);
    std::vector<int> K(std::size_t(N), 0);
    auto f_at = [&](std::vector<float>& img, int c, int i) -> float& { return img[std::size_t(i - 1) * cells + std::size_t(c - 1)]; };
    for (int j = 0; j < na; ++j) {
        const auto& r = numors[std::size_t(used[std::size_t(j)])];
        for (int t = 1; t <= detectors; ++t) {
            if (excluded[std::size_t(t - 1)]) continue;
            for (int c = 1; c <= cells; ++c) {
                if (!Active_Cell_Table[std::size_t((t - 1) * cells + (c - 1))]) continue;
                for (int k = 1; k <= r.nframes; ++k) {
                    const float a = a_at(k, t, j);
                    const int i = grid_point(X, a);
                    // The first frame is paired with itself, which makes dA zero and takes the
                    // direct branch, so there is no division by zero.
                    const int km = std::max(k - 1, 1);
                    const float dA = a_at(k, t, j) - a_at(km, t, j);
                    if (std::fabs(dA) <= 0.1f) {
                        f_at(F, c, i) += d_at(k, c, t, j);
                    } else {
                        // Frames further apart are interpolated linearly to the grid value: with
                        // counts 100 at 10.0 and 200 at 10.5, a grid value of 10.3 receives 100 +
                        // 0.3 * 100 / 0.5 = 160.
                        f_at(F, c, i) += d_at(km, c, t, j) +
                                         (X[std::size_t(i - 1)] - a_at(km, t, j)) * (d_at(k, c, t, j) - d_at(km, c, t, j)) / dA;
                    }
                    ++K[std::size_t(i - 1)];
                }
            }
        }
    }
    int m = 0;
    for (const bool on : Active_Cell_Table) m += on ? 1 : 0;
    for (int i = 1; i <= N; ++i) {
        // K counts hits over all cells of a column, so the factor evens out how many detectors
        // reached it. With 16384 active cells, one hit per cell gives K = 128 and f = 128; two
        // give K = 256 and f = 64, so a uniform count of 3 ends as 384 either way.
        const float f = float(m) / float(std::max(K[std::size_t(i - 1)], 1));
        for (int c = 1; c <= cells; ++c) {
            f_at(F, c, i) *= f;
            // F is already scaled here, so V is the raw sum times f squared: the variance of a
            // count taken as its own variance. This line must stay after the scaling.
            f_at(V, c, i) = f_at(F, c, i) * f;
        }
    }
    constexpr int unit = 26;
    // The layout is two 32-bit integers, 128 and N, followed by N columns of 128 rounded values, 8
    // + 512 N bytes in total.
    if (rt::open_unformatted_write(unit, "pwc.bin", rt::Access::stream).ok()) {
        std::vector<std::int32_t> out;
        out.reserve(2 + F.size());
        out.push_back(cells);
        out.push_back(N);
        for (const float v : F) out.push_back(std::int32_t(std::lround(v)));
        rt::write_stream(unit, out.data(), out.size() * sizeof(std::int32_t));
        rt::close(unit);
    } else {
        rt::stop_program(1, "Error opening pwc.bin");
    }
    const auto& head = numors[0];
    odx::Allocate_Diffraction_Pattern(pattern, N);
    pattern.title = std::string(odx::ftext::trim_right(head.title));
    pattern.kind = "neutron";
    pattern.scattering_variable = "2theta";
    pattern.instrument_text = "PWC";
    pattern.xmin = 0.05f;
    pattern.xmax = amax;
    pattern.step = step;
    pattern.monitor = frame_value(head, 2, 1);
    pattern.sample_temperature = head.conditions[2];
    pattern.setting_temperature = head.conditions[0];
    pattern.wavelengths[0] = head.wavelength;
    // The arrays hold N points, but the last one lies outside the integrated range.
    pattern.npts = N - 1;
    for (int i = 0; i < N; ++i) pattern.x[std::size_t(i)] = X[std::size_t(i)];
    std::fill(pattern.y.begin(), pattern.y.end(), 0.0f);
    std::fill(pattern.sigma.begin(), pattern.sigma.end(), 0.0f);
    pattern.contributions.assign(std::size_t(N), 0);
    const float P = percentage ? *percentage : 100.0f;
    // The percentage selects a band centred between cells 64 and 65: 100 gives cells 1 to 128, 50
    // gives 33 to 96, and 0 is raised to the two middle cells.
    const int h = std::clamp(int(std::lround(0.64f * P)), 1, 64);
    const int c1 = 65 - h, c2 = 64 + h;
    rt::write(rt::screen_unit, "(a,2i4)", " => Vertical Integration between cells: ", c1, c2);
    std::array<float, 128> cosnu{};
    // Cell heights run from -150 to 150 at a distance of 1500, so the outermost cells look about
    // 5.7 degrees out of the plane.
    for (int c = 1; c <= cells; ++c) cosnu[std::size_t(c - 1)] = std::cos(std::atan((-150.0f + float(c - 1) * 300.0f / 127.0f) / 1500.0f));
    for (int i = 1; i <= N - 1; ++i) {
        for (int c = c1; c <= c2; ++c) {
            // Off-plane cells belong to another scattering angle than their column, from
            // cos(2theta) = cos(nu) * cos(column angle). At column angle 10, cell 1 lies at about
            // 11.5, and summing straight down the column would smear the peaks.
            const float tth = odx::Acos_Deg_sp(cosnu[std::size_t(c - 1)] * odx::Cos_Deg_sp(X[std::size_t(i - 1)]));
            const int q = int(std::lround((tth - 0.05f) / step)) + 1;
            // The shift can carry a cell past either end of the pattern; such cells are dropped.
            if (q < 1 || q > N - 1) continue;
            ++pattern.contributions[std::size_t(q - 1)];
            pattern.y[std::size_t(q - 1)] += f_at(F, c, i);
            pattern.sigma[std::size_t(q - 1)] += f_at(V, c, i);
        }
    }
    for (int q = 1; q <= N - 1; ++q) {
        // Points become means over the contributing cells, and sigma, which holds a variance, is
        // divided by k squared. The minimum of 1 keeps points without contributions at zero.
        const float k = float(std::max(pattern.contributions[std::size_t(q - 1)], 1));
        pattern.y[std::size_t(q - 1)] /= k;
        pattern.sigma[std::size_t(q - 1)] /= k * k;
    }
    const double t1 = rt::cpu_time();
    rt::write(rt::screen_unit, "(a,f8.2,a)", " => CPU-time for calculating and writing image and diff-pat: ", t1 - t0, " seconds");
}

}  // namespace fetchnum
