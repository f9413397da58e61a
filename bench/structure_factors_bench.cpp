// Structure factors of a reflection list (tables and sums) and of single reflections.
#include <benchmark/benchmark.h>

#include <cmath>

#include "spacegroups/set_spacegroup.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"

using namespace odx;

namespace {

struct Fixture {
    Atom_List_Type atoms;
    Space_Group_Type group;
    Reflection_List_Type refl;
    Fixture() {
        Set_SpaceGroup("P 1 21/c 1", group);
        const char* el[] = {"fe", "o", "si", "ca"};
        atoms.N_Atoms = 24;
        atoms.Atoms.resize(24);
        for (int i = 0; i < 24; ++i) {
            Atom_Type& a = atoms.Atoms[i];
            a.Chem_Symbol = el[i % 4];
            a.Scatt_Symbol = el[i % 4];
            a.Coords = {0.037f * i, 0.11f + 0.029f * i, 0.7f - 0.023f * i};
            a.Occ = 1.0f;
            a.Biso = 0.6f;
        }
        for (int h = -8; h <= 8; ++h)
            for (int k = 0; k <= 8; ++k)
                for (int l = 0; l <= 8; ++l) {
                    Reflection_Data_Type r;
                    r.Hkl = {h, k, l};
                    r.S = 0.05f * std::sqrt(static_cast<float>(h * h + k * k + l * l));
                    refl.Reflections.push_back(r);
                }
        refl.Num_Reflections = static_cast<int>(refl.Reflections.size());
    }
};

void BM_TableSetUp(benchmark::State& st) {
    Fixture f;
    for (auto _ : st) Set_Structure_Factor_Tables(f.refl, f.atoms, f.group, "XRA", 1.54059f);
    st.SetItemsProcessed(st.iterations() * f.refl.Num_Reflections);
}
BENCHMARK(BM_TableSetUp);

void BM_ListStructureFactors(benchmark::State& st) {
    Fixture f;
    Set_Structure_Factor_Tables(f.refl, f.atoms, f.group, "XRA", 1.54059f);
    for (auto _ : st) Reflection_List_Structure_Factors(f.atoms, f.group, f.refl, "XRA");
    st.SetItemsProcessed(st.iterations() * f.refl.Num_Reflections);
}
BENCHMARK(BM_ListStructureFactors);

void BM_UpdateOneAtom(benchmark::State& st) {
    Fixture f;
    Set_Structure_Factor_Tables(f.refl, f.atoms, f.group, "XRA", 1.54059f);
    Reflection_List_Structure_Factors(f.atoms, f.group, f.refl, "XRA");
    const int list[] = {3};
    for (auto _ : st) Update_Structure_Factors(f.refl, f.atoms, f.group, list, 1);
    st.SetItemsProcessed(st.iterations() * f.refl.Num_Reflections);
}
BENCHMARK(BM_UpdateOneAtom);

void BM_SingleReflectionWithDerivatives(benchmark::State& st) {
    Fixture f;
    for (auto& a : f.atoms.Atoms) a.Coords_Code = {1, 2, 3};
    Set_Species_Scattering_Factors(f.atoms, "XRA", 1.54059f);
    std::vector<float> d(3);
    float sf2;
    for (auto _ : st) {
        Single_Reflection_Structure_Factor('P', 'X', {3, 2, -5}, 0.1f, f.atoms, f.group, sf2, d);
        benchmark::DoNotOptimize(sf2);
    }
}
BENCHMARK(BM_SingleReflectionWithDerivatives);

}  // namespace
