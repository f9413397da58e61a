#pragma once
// The synthetic numor of the viewer's tests, written with the block writer of the numor
// tests.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "detector_expected.h"
#include "numor_fixture.h"

namespace ex = detector_expected;

// An SCK omega scan of the generator's geometry: background 2 everywhere and a spot of
// 5000 counts at the generator's pixel and frame, 1000 on the pixels and frames around.
// The spot's centre counts peak, its neighbours in the three frames around it peak / 5.
inline void write_spot_numor(const std::string& path, int numor, int peak = 5000) {
    numor_test::Numor_Writer w;
    w.r_block(numor);
    w.a_block("SCK jdoe      19-Mar-21 08:00:00");
    std::string a2 = "Synthetic spot at (1 2 3)";
    a2.resize(72, ' ');
    a2 += "omega";
    w.a_block(a2);
    const int pixels = ex::columns * ex::rows;
    std::vector<int> head(31, 0);
    head[1] = 2;  // area detector
    head[3] = 3;
    head[4] = 1;  // one scanned angle
    head[6] = ex::frames;
    head[8] = 1;
    head[23] = pixels;
    w.i_block(head);
    auto f = numor_test::zeros(50);
    for (int i = 0; i < 3; ++i) f[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(21 + i)] =
        static_cast<float>(ex::spot_hkl[i]);
    f[3] = ex::phi;
    f[4] = ex::chi;
    f[5] = ex::omega0;
    f[6] = ex::gamma;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) f[static_cast<std::size_t>(8 + 3 * i + j)] = ex::ub[i][j];
    f[17] = ex::wavelength;
    w.f_block(f);
    for (int fr = 1; fr <= ex::frames; ++fr) {
        const float omega = std::round((ex::omega0 + static_cast<float>(fr - 1) * ex::domega) * 1000.0f);
        w.f_block({1000.0f, 50.0f, 7.0f, omega});
        std::vector<int> c(static_cast<std::size_t>(pixels), 2);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int df = fr - ex::spot_frame;
                if (std::abs(df) > 1) continue;
                const int p = (ex::spot_row + dr - 1) * ex::columns + ex::spot_column + dc;
                c[static_cast<std::size_t>(p - 1)] = (dr == 0 && dc == 0 && df == 0) ? peak : peak / 5;
            }
        w.i_block(c);
    }
    w.save(path);
}

