// The list sums leave table entries that already hold what they compute (rows of the
// same s and displacements, columns of atoms that did not move): after any sequence of
// changes the tables and the structure factors are those of a fill from scratch, bit
// for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sf_test_support.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/structure_factor_data.h"

using namespace odx;
using namespace odx::sftest;

namespace {

// 40 atoms: three cache lines of a table row.
Atom_List_Type Forty_Atoms(float shift = 0.0f) {
    const char* el[] = {"Fe", "O", "Si", "Ca", "C"};
    std::vector<Atom_Type> list;
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i);
        // fmod wraps the coordinates into [0, 1): for i = 30 and no shift, x is 1.12 and becomes
        // 0.12. The shift acts on x alone, giving other phases with the same displacements.
        Vec3 x{std::fmod(0.037f * f + 0.01f + shift, 1.0f), std::fmod(0.11f + 0.029f * f, 1.0f),
               std::fmod(0.7f + 0.0237f * f, 1.0f)};
        std::string e = el[i % 5], s = e;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Atom_Type a = Make_Atom(e, s, x, 1.0f - 0.01f * static_cast<float>(i % 4), 0.4f + 0.05f * static_cast<float>(i % 7));
        // Atoms 5, 16, 27 and 38 are anisotropic. The steps rely on this: atom 5 has betas to
        // change, and atom 20 starts isotropic.
        if (i % 11 == 5) {
            a.Thermal_Kind = "aniso";
            a.U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0003f, -0.0002f};
        }
        list.push_back(a);
    }
    return Make_List(list);
}

// Gives 19 x 10 x 11 = 2090 reflections, including 0 0 0 with s = 0. Since s depends only on h*h +
// k*k + l*l, many rows share it exactly (l and -l, for example), which is the case where
// displacement rows can be reused.
Reflection_List_Type Reflections() {
    std::vector<Vec3i> hkl;
    std::vector<float> s;
    for (int h = -9; h <= 9; ++h)
        for (int k = 0; k <= 9; ++k)
            for (int l = -5; l <= 5; ++l) {
                hkl.push_back({h, k, l});
                s.push_back(0.045f * std::sqrt(static_cast<float>(h * h + k * k + l * l)));
            }
    return Make_Reflections(hkl, s);
}

bool Same_Bits(const std::vector<float>& a, const std::vector<float>& b) {
    // Comparing bytes tells -0 from +0, which == on floats would not. The size test comes first so
    // that memcmp cannot run past the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

// The tables and results of the list sums against a fill from scratch on a copy of the
// module's record (the same scattering factors and images h.R, h.t).
void Expect_As_From_Scratch(const Reflection_List_Type& refl, const Atom_List_Type& atoms,
                            const Space_Group_Type& g, const std::string& mode, const std::string& what) {
    // Working on a copy leaves Sfac as the list sums left it, both for the comparison below and
    // for the next step, which must start from those kept tables.
    Structure_Factor_Data_Type ref = Sfac;
    Fill_TH_Table(refl, atoms, ref);
    Fill_AB_Tables(refl, atoms, g, ref);
    Reflection_List_Type want = refl;
    if (mode == "NUC")
        Sum_Neutron_Structure_Factors(want, atoms, g.Centred, ref);
    else
        Sum_Xray_Structure_Factors(want, atoms, g.Centred, ref);
    EXPECT_TRUE(Same_Bits(Sfac.TH.data, ref.TH.data)) << what << ": TH";
    EXPECT_TRUE(Same_Bits(Sfac.Aj.data, ref.Aj.data)) << what << ": Aj";
    EXPECT_TRUE(Same_Bits(Sfac.Bj.data, ref.Bj.data)) << what << ": Bj";
    int wrong = 0;
    // Mismatches are counted so that a broken table gives one failure instead of up to 2090.
    for (int j = 0; j < refl.Num_Reflections; ++j) {
        const auto& r = refl.Reflections[static_cast<std::size_t>(j)];
        const auto& w = want.Reflections[static_cast<std::size_t>(j)];
        const float got[] = {r.Fc, r.Phase, r.F_Real, r.F_Imag}, exp[] = {w.Fc, w.Phase, w.F_Real, w.F_Imag};
        wrong += std::memcmp(got, exp, sizeof got) != 0;
    }
    EXPECT_EQ(wrong, 0) << what << ": structure factors";
}

// A change edits the atoms or reflections in place, or writes to the module's tables, before the
// next list sum. Its effects carry over to the steps after it.
struct Step {
    const char* what;
    std::function<void(Atom_List_Type&, Reflection_List_Type&, const Space_Group_Type&, const std::string&)> change;
};

// The index counts from 0, while the atom lists given to Update_Structure_Factors count from 1:
// At(a, 2) goes with list {3}.
Atom_Type& At(Atom_List_Type& a, int i) {
    return a.Atoms[static_cast<std::size_t>(i)];
}

const std::vector<Step>& Steps() {
    // The order matters: "nothing changed" has to follow a fill to find tables it can keep, and
    // the last step checks the same after the tables were overwritten from outside.
    static const std::vector<Step> steps = {
        {"first fill", [](auto&, auto&, auto&, auto&) {}},
        {"nothing changed", [](auto&, auto&, auto&, auto&) {}},
        {"one atom moved", [](auto& a, auto&, auto&, auto&) { At(a, 0).Coords[0] += 1.0e-3f; }},
        {"two atoms of one line moved",
         [](auto& a, auto&, auto&, auto&) {
             // With 16 floats to a 64-byte line, entries 3 and 9 of a row that starts on a line
             // boundary share its first line, so one line has two stale columns.
             At(a, 3).Coords[1] -= 2.0e-3f;
             At(a, 9).Coords[2] += 1.0e-3f;
         }},
        {"atoms of the first and last lines moved",
         [](auto& a, auto&, auto&, auto&) {
             At(a, 1).Coords[1] += 1.0e-3f;
             At(a, 39).Coords[2] -= 2.0e-3f;
         }},
        {"every atom moved",
         [](auto& a, auto&, auto&, auto&) {
             for (auto& x : a.Atoms) x.Coords[0] += 1.0e-4f;
         }},
        {"an anisotropic atom's betas changed", [](auto& a, auto&, auto&, auto&) { At(a, 5).U[3] += 1.0e-4f; }},
        {"an atom turned anisotropic",
         [](auto& a, auto&, auto&, auto&) {
             At(a, 20).Thermal_Kind = "aniso";
             At(a, 20).U = {0.003f, 0.004f, 0.002f, 0.0f, 0.0001f, 0.0f};
         }},
        {"a displacement changed", [](auto& a, auto&, auto&, auto&) { At(a, 7).Biso += 0.1f; }},
        {"an occupancy changed", [](auto& a, auto&, auto&, auto&) { At(a, 30).Occ = 0.5f; }},
        {"s of two reflections changed",
         [](auto&, auto& r, auto&, auto&) {
             // Only s changes, not the indices. Row 3 is -9 0 -2 and shared its s with row 7 (-9 0
             // 2), so afterwards the two need different displacement factors.
             r.Reflections[3].S *= 1.01f;
             r.Reflections[1500].S *= 0.99f;
         }},
        {"an atom updated between the sums",
         [](auto& a, auto& r, auto& g, auto& m) {
             At(a, 2).Coords[0] += 0.01f;
             const int list[] = {3};
             Update_Structure_Factors(r, a, g, list, 1, "CO", m);
         }},
        {"a displacement updated between the sums",
         [](auto& a, auto& r, auto& g, auto& m) {
             At(a, 8).Biso += 0.2f;
             const int list[] = {9};
             Update_Structure_Factors(r, a, g, list, 1, "TH", m);
         }},
        {"phase sums of other atoms filled between the sums",
         [](auto&, auto& r, auto& g, auto&) { Fill_AB_Tables(r, Forty_Atoms(0.05f), g); }},
        {"displacement factors of other atoms filled between the sums",
         [](auto&, auto& r, auto&, auto&) {
             // The default argument sends this fill into Sfac, while the atoms of the test stay as
             // they were. Deciding what to keep from the atoms alone would then leave the foreign
             // factors in place.
             Atom_List_Type other = Forty_Atoms();
             for (auto& x : other.Atoms) x.Biso += 0.3f;
             Fill_TH_Table(r, other);
         }},
        {"images of other operators filled between the sums",
         [](auto&, auto& r, auto& g, auto&) {
             // The substitute group has the same centring code and number of operators, so the
             // tables keep their shape and only their contents give the change away.
             Space_Group_Type other = Group(g.Centred == 2 ? "P 1 2/c 1" : "P 1 2 1");
             ASSERT_EQ(other.NumOps, g.NumOps);
             Fill_HR_HTR_Tables(r, other);
         }},
        {"X-ray factors of another wavelength filled between the sums",
         [](auto& a, auto& r, auto&, auto& m) {
             // For NUC this step changes nothing. For XRA the next list sum again asks for
             // 1.54059, not the wavelength filled here.
             if (m == "XRA") Fill_Xray_Table(r, a, 0.70932f);
         }},
        {"scattering tables filled again between the sums",
         [](auto& a, auto& r, auto& g, auto& m) { Fill_Scattering_Tables(r, a, g, m, 2.2897f); }},
        {"nothing changed after all", [](auto&, auto&, auto&, auto&) {}},
    };
    return steps;
}

}  // namespace

TEST(KeptTables, EveryChangeGivesTheTablesAndResultsOfAFillFromScratch) {
    for (const char* symbol : {"P 1 21/c 1", "P 1 21 1"})
        for (const std::string mode : {"XRA", "NUC"})
            for (int threads : {1, 4}) {
                // The object needs a name: an unnamed temporary would be destroyed at the end of
                // this statement, before any sum had run.
                const Thread_Count use(threads);
                const Space_Group_Type g = Group(symbol);
                Atom_List_Type atoms = Forty_Atoms();
                Reflection_List_Type refl = Reflections();
                // Sfac outlives each configuration, so the flag is cleared to have the scattering
                // tables set up anew rather than taken from the previous group or mode.
                Sfac.Scattering_Tables_Ready = false;
                for (const Step& step : Steps()) {
                    step.change(atoms, refl, g, mode);
                    // The sum must come between the change and the check, because the check reads
                    // the tables and results it leaves behind.
                    Reflection_List_Structure_Factors(atoms, g, refl, mode, 1.54059f);
                    Expect_As_From_Scratch(refl, atoms, g, mode,
                                           std::string(symbol) + " " + mode + " threads " + std::to_string(threads) +
                                               ", " + step.what);
                }
            }
}

TEST(KeptTables, AFreshSetUpOfAnotherListRewritesEverything) {
    // tables of the same shape set up again for other reflections and atoms
    const Space_Group_Type g = Group("P 1 21 1");
    Atom_List_Type atoms = Forty_Atoms();
    Reflection_List_Type refl = Reflections();
    Sfac.Scattering_Tables_Ready = false;
    Reflection_List_Structure_Factors(atoms, g, refl, "XRA", 1.54059f);
    // Negating h leaves every s and every atom as before, so only the phase tables must differ;
    // reuse judged by s and coordinates alone would keep the old ones.
    for (auto& r : refl.Reflections) r.Hkl[0] = -r.Hkl[0];
    Sfac.Scattering_Tables_Ready = false;
    Reflection_List_Structure_Factors(atoms, g, refl, "XRA", 1.54059f);
    Expect_As_From_Scratch(refl, atoms, g, "XRA", "other indices");
}

TEST(KeptTables, ScatteringFactorColumnsInClassesOfEqualColumns) {
    using namespace odx::sfac_detail;
    // columns a a a a a' b b a, a' = a but for the last row; and -0 against +0
    Matrix<float> af0(3, 8);
    const float a[] = {5.0f, 4.0f, 3.0f}, b[] = {1.0f, 0.0f, 2.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 8; ++i) af0(j, i) = (i == 5 || i == 6) ? b[j] : a[j];
    // The difference sits in the last row (3.5 against 3), so a comparison that stopped early
    // would put column 4 in the class of column 0.
    af0(2, 4) = 3.5f;
    // Column 6 now equals column 5 under == but not in its bits, and must get a class of its own.
    af0(1, 6) = -0.0f;
    Make_AF0_Classes(af0);
    // The classes are tied to a table by the address of its data.
    ASSERT_EQ(Classed_AF0.load(), af0.data.data());
    // Classes are numbered in order of first appearance; column 7 returns to class 0 although
    // other classes lie between.
    EXPECT_EQ(AF0_Classes.Of, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 0}));
    // Four classes for eight columns is exactly half, which is still kept.
    ASSERT_EQ(AF0_Classes.Values.cols(), 4);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::bit_cast<std::uint32_t>(AF0_Classes.Values(j, AF0_Classes.Of[static_cast<std::size_t>(i)])) ==
                        std::bit_cast<std::uint32_t>(af0(j, i)))
                << j << " " << i;
    // more classes than half the columns: none kept
    af0(0, 1) = 7.0f;
    // Column 1 now stands alone, making five classes for eight columns. The table's address is
    // unchanged, so the pointer must be cleared or the old classes would still seem to belong to
    // it.
    Make_AF0_Classes(af0);
    EXPECT_EQ(Classed_AF0.load(), nullptr);
    EXPECT_TRUE(AF0_Classes.Of.empty());
}
