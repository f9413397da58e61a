// |F|^2 of a model with anisotropic atoms against cctbx direct summation
// (tools/structure_factors_oracle): an atom with betas gets their factor alone, so the
// B it carries (0 from one reader, the equivalent B from another) changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

#include "sf_test_support.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"
#include "structure_factors/three_radiation_sf.h"

using namespace odx;
using namespace odx::sftest;

namespace {

// Each row carries one reference reflection from the text file to the comparison: Load picks the
// rows of one radiation, the test turns their indices and s into a reflection list, and f2 is the
// |F|^2 that the list, single-reflection and three-radiation routes must each reproduce.
struct Oracle_Row {
    std::string radiation;
    Vec3i h;
    float s = 0.0f;
    double f2 = 0.0;
};

std::vector<Oracle_Row> Load(const std::string& radiation) {
    std::vector<Oracle_Row> rows;
    // A file that cannot be opened gives an empty vector rather than an error here; the row-count
    // assertion in the test is what stops on it.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/cctbx_anisotropic_model.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        Oracle_Row r;
        // These two columns are read only to step over them to f2, the eighth field of the line.
        float a, b;
        is >> r.radiation >> r.h[0] >> r.h[1] >> r.h[2] >> r.s >> a >> b >> r.f2;
        // File order is kept, so index j of the result is also index j of the reflection list
        // built from it.
        if (r.radiation == radiation) rows.push_back(r);
    }
    return rows;
}

Atom_Type Aniso(const std::string& el, Vec3 x, Six beta, float biso) {
    Atom_Type a = Make_Atom(el, el, x, 1.0f, biso);
    // These two kinds mark the six numbers in U as betas; Biso stays at the value passed in, which
    // is the leftover B the test varies.
    a.Thermal_Kind = "aniso";
    a.Aniso_Kind = "beta";
    a.U = beta;
    return a;
}

// The model of the generator; `aniso_b` is the B that the anisotropic atoms carry.
Atom_List_Type Model(float aniso_b) {
    // The atoms must stay in step with the data file, which holds results for exactly this model.
    // The two Make_Atom entries are isotropic and keep their own B (1.2 and 2.1) whatever aniso_b
    // is.
    return Make_List({
        Aniso("Fe", {0.1234f, 0.2156f, 0.3378f}, {0.0042f, 0.0035f, 0.0017f, 0.0004f, 0.0006f, -0.0002f},
              aniso_b),
        Aniso("S", {0.3812f, 0.0731f, 0.1945f}, {0.0051f, 0.0040f, 0.0021f, -0.0007f, 0.0009f, 0.0003f},
              aniso_b),
        Aniso("O", {0.5527f, 0.1418f, 0.2763f}, {0.0088f, 0.0061f, 0.0034f, 0.0012f, 0.0015f, -0.0006f},
              aniso_b),
        Aniso("O", {0.2941f, 0.4326f, 0.0819f}, {0.0072f, 0.0049f, 0.0042f, -0.0009f, 0.0011f, 0.0008f},
              aniso_b),
        Make_Atom("O", "O", {0.8135f, 0.3677f, 0.4412f}, 0.85f, 1.2f),
        Aniso("N", {0.0516f, 0.6183f, 0.2257f}, {0.0066f, 0.0052f, 0.0029f, 0.0005f, -0.0004f, 0.0007f},
              aniso_b),
        Aniso("C", {0.7349f, 0.8021f, 0.1173f}, {0.0079f, 0.0058f, 0.0031f, 0.0010f, 0.0012f, -0.0005f},
              aniso_b),
        Make_Atom("C", "C", {0.4688f, 0.9354f, 0.3629f}, 1.0f, 2.1f),
    });
}

// 1e-4 of |F|^2, and for the few reflections weaker than a thousandth of the mean
// intensity (where single-precision sums lose digits to cancellation) 1e-4 of that floor.
constexpr double kRelative = 1.0e-4;
// With a mean of 1000 the floor is 1, so a reflection with f2 = 0.2 is allowed 1e-4 instead of
// 2e-5.
constexpr double kWeak = 1.0e-3;

}  // namespace

TEST(AnisotropicDisplacement, EveryRouteMatchesCctbxWhateverBTheAtomsCarry) {
    const Space_Group_Type g = Group("P 1 21/c 1");
    ASSERT_EQ(g.Centred, 2);
    int checked = 0;
    double worst = 0.0;
    // A: X-rays with f' and f'' at Cu K-alpha1.
    for (std::string rad : {"X", "N", "A"}) {
        std::vector<Oracle_Row> want = Load(rad);
        // Without this an empty load would skip the loops below and compare nothing.
        ASSERT_GT(want.size(), 90u) << rad;
        std::vector<Vec3i> hkl;
        std::vector<float> s;
        double mean = 0.0;
        for (const auto& r : want) {
            hkl.push_back(r.h);
            s.push_back(r.s);
            mean += r.f2 / static_cast<double>(want.size());
        }
        // "X" and "A" both run as XRA and differ only in the wavelength, which stays empty for "X"
        // and "N".
        const std::string mode = rad == "N" ? "NUC" : "XRA";
        std::optional<float> lambda;
        if (rad == "A") lambda = 1.54059f;
        // 0: what a reader that leaves B unset gives; 1.85: an equivalent B kept for listings.
        for (float aniso_b : {0.0f, 1.85f}) {
            Atom_List_Type atoms = Model(aniso_b);
            Reflection_List_Type refl = Make_Reflections(hkl, s);
            // The tables must be set up for these atoms before the list sums run, so this is
            // repeated for each aniso_b.
            Set_Structure_Factor_Tables(refl, atoms, g, mode, lambda);
            ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
            Reflection_List_Structure_Factors(atoms, g, refl, mode);
            // The single-reflection call takes neither wavelength nor scattering factors as
            // arguments, so they are prepared here; the three-radiation call receives its own
            // through species.
            Set_Species_Scattering_Factors(atoms, mode, lambda);
            ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
            Scattering_Species_Type species;
            bool ok = false;
            std::string message;
            Set_Scattering_Species(atoms, species, ok, message, lambda);
            ASSERT_TRUE(ok) << message;
            for (std::size_t j = 0; j < want.size(); ++j) {
                const double f2 = want[j].f2;
                const double scale = std::max(f2, kWeak * mean);
                const double tol = kRelative * scale;
                // Fc is an amplitude and is squared here, whereas the single-reflection result is
                // compared with f2 directly.
                const double list = static_cast<double>(refl.Reflections[j].Fc) * refl.Reflections[j].Fc;
                EXPECT_NEAR(list, f2, tol) << rad << " B " << aniso_b << " list " << j;
                float single = 0.0f;
                Single_Reflection_Structure_Factor('S', rad == "N" ? 'N' : 'X', want[j].h,
                                                   want[j].s * want[j].s, atoms, g, single);
                EXPECT_NEAR(single, f2, tol) << rad << " B " << aniso_b << " single " << j;
                std::complex<float> fn, fx, fe;
                const Vec3 h{static_cast<float>(want[j].h[0]), static_cast<float>(want[j].h[1]),
                             static_cast<float>(want[j].h[2])};
                Three_Radiation_Structure_Factors(h, want[j].s * want[j].s, atoms, g, species, fn, fx, fe);
                // The conversion to double comes before the norm so that squaring adds no
                // single-precision rounding. fe has no reference column and is not compared.
                const double three = std::norm(std::complex<double>(rad == "N" ? fn : fx));
                EXPECT_NEAR(three, f2, tol) << rad << " B " << aniso_b << " three radiations " << j;
                worst = std::max({worst, std::fabs(list - f2) / scale, std::fabs(single - f2) / scale,
                                  std::fabs(three - f2) / scale});
                ++checked;
            }
        }
    }
    // The file's 306 rows over the three radiations are each checked for both values of aniso_b,
    // so a row dropped by the loader shows up here.
    EXPECT_EQ(checked, 2 * 306);
    EXPECT_LT(worst, kRelative);
}
