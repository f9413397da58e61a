// Structure factors against cctbx direct summation (tools/structure_factors_oracle).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>

#include "sf_test_support.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"

using namespace odx;
using namespace odx::sftest;

namespace {

// One reference reflection. The structure's name is not kept here but becomes the map key in Load.
// The fields a and b are the expected real and imaginary parts, and s goes as it stands to the
// list route but squared to the single route.
struct Oracle_Row {
    std::string radiation;
    Vec3i h;
    float s, a, b;
};

// Groups the reference rows by structure name and keeps their file order within each group. Blank
// lines and lines starting with # are skipped. A file that cannot be opened gives an empty map,
// which the test's size check turns into a failure.
std::map<std::string, std::vector<Oracle_Row>> Load() {
    std::map<std::string, std::vector<Oracle_Row>> rows;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/cctbx_structure_factors.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string name;
        Oracle_Row r;
        is >> name >> r.radiation >> r.h[0] >> r.h[1] >> r.h[2] >> r.s >> r.a >> r.b;
        rows[name].push_back(r);
    }
    return rows;
}

struct Case {
    Atom_List_Type atoms;
    Space_Group_Type group;
};

// Builds the atoms and group for a name in the reference file. Any name other than nacl and p21
// gets the two isotropic atoms in P 1 21/c 1.
Case Structure(const std::string& name) {
    Case c;
    if (name == "nacl") {
        // Sites of multiplicity 4 out of 192: occupancy scaled by 4/192, as the sums run
        // over every operator while cctbx counts each special position once.
        const float occ = 1.0f / 48.0f;
        c.atoms = Make_List({Make_Atom("Na", "Na", {0.0f, 0.0f, 0.0f}, occ, 1.0f),
                             Make_Atom("Cl", "Cl", {0.5f, 0.5f, 0.5f}, occ, 1.2f)});
        c.group = Group("F m -3 m");
    } else {
        Atom_Type fe = Make_Atom("Fe", "Fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.5f);
        std::vector<Atom_Type> at{fe, Make_Atom("O", "O", {0.3f, 0.05f, 0.7f}, 0.9f, 0.8f)};
        if (name == "p21") {
            // The atom fe was copied into the vector, so the anisotropic values are set on the
            // element and not on fe.
            at[0].Thermal_Kind = "aniso";
            at[0].U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0003f, -0.0002f};
            at.push_back(Make_Atom("O", "O", {0.62f, 0.41f, 0.13f}, 1.0f, 1.1f));
            c.group = Group("P 1 21 1");
        } else {
            c.group = Group("P 1 21/c 1");
        }
        c.atoms = Make_List(at);
    }
    return c;
}

// An absolute floor plus a part relative to the modulus, so weak reflections are not held to an
// impossible margin. For a = 30 and b = 40 the modulus is 50 and the tolerance 0.002 + 0.01 =
// 0.012.
float Tolerance(float a, float b) {
    return 2.0e-3f + 2.0e-4f * std::hypot(a, b);
}

}  // namespace

TEST(StructureFactorOracle, TableAndSingleRoutesMatchCctbx) {
    auto rows = Load();
    ASSERT_EQ(rows.size(), 3u);
    int checked = 0;
    for (const auto& [name, all] : rows) {
        Case c = Structure(name);
        ASSERT_GT(c.group.NumOps, 0) << name;
        for (std::string rad : {"X", "N", "A"}) {
            std::vector<Vec3i> hkl;
            std::vector<float> s;
            std::vector<Oracle_Row> want;
            for (const auto& r : all)
                if (r.radiation == rad) {
                    hkl.push_back(r.h);
                    s.push_back(r.s);
                    want.push_back(r);
                }
            Reflection_List_Type refl = Make_Reflections(hkl, s);
            // A: X-rays with f' and f'' at Cu K-alpha1.
            std::string mode = rad == "N" ? "NUC" : "XRA";
            // Stays empty for X and N, so only A passes a wavelength to the two table setters.
            std::optional<float> lambda;
            if (rad == "A") lambda = 1.54059f;
            Set_Structure_Factor_Tables(refl, c.atoms, c.group, mode, lambda);
            ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
            Reflection_List_Structure_Factors(c.atoms, c.group, refl, mode);
            // The single route is given neither mode nor wavelength, so its species factors are
            // set here once per radiation, before the loop.
            Set_Species_Scattering_Factors(c.atoms, mode, lambda);
            ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
            for (std::size_t j = 0; j < want.size(); ++j) {
                const auto& r = refl.Reflections[j];
                float tol = Tolerance(want[j].a, want[j].b);
                EXPECT_NEAR(r.F_Real, want[j].a, tol) << name << " " << rad << " reflection " << j;
                EXPECT_NEAR(r.F_Imag, want[j].b, tol) << name << " " << rad << " reflection " << j;
                float sf2 = 0.0f;
                std::complex<float> fc;
                Single_Reflection_Structure_Factor('S', rad == "N" ? 'N' : 'X', want[j].h,
                                                   want[j].s * want[j].s, c.atoms, c.group, sf2, {}, &fc);
                EXPECT_NEAR(fc.real(), want[j].a, tol) << name << " single " << rad << " " << j;
                EXPECT_NEAR(fc.imag(), want[j].b, tol) << name << " single " << rad << " " << j;
                EXPECT_NEAR(sf2, std::norm(fc), 1.0e-3f * (1.0f + sf2));
                ++checked;
            }
        }
    }
    // Rows whose radiation is not X, N or A match no pass and would go unnoticed without this
    // total.
    EXPECT_EQ(checked, 93);
}
