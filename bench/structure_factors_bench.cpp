// Structure factors of a reflection list (tables and sums) and of single reflections;
// a full |F|^2 of a 200-atom P2_1/c structure (29,729 reflections, on one and on
// several threads) and of PbSO4 (Pnma, five sites, sin(theta)/lambda <= 0.6) beside
// libObjCryst on the same structures and reflections when that library is installed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "reflections/reflection_generation.h"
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

// 200 isotropic atoms of six elements in P2_1/c, unique reflections up to the 29,729th.
struct Large_Structure {
    static constexpr const char* Elements[] = {"Fe", "O", "Si", "Ca", "C", "N"};
    static constexpr float Lengths[] = {18.2f, 21.4f, 38.6f};
    static constexpr float Beta = 97.5f;
    Cell_Type cell;
    Atom_List_Type atoms;
    Space_Group_Type group;
    Reflection_List_Type refl;
    Large_Structure() {
        Define_Cell({Lengths[0], Lengths[1], Lengths[2]}, {90.0f, Beta, 90.0f}, cell);
        Set_SpaceGroup("P 1 21/c 1", group);
        atoms.N_Atoms = 200;
        atoms.Atoms.resize(200);
        for (int i = 0; i < 200; ++i) {
            Atom_Type& a = atoms.Atoms[i];
            a.Chem_Symbol = Elements[i % 6];
            a.Scatt_Symbol = Elements[i % 6];
            a.Coords = X(i);
            a.Occ = 1.0f;
            a.Biso = 0.5f + 0.01f * static_cast<float>(i % 13);
        }
        Unique_Reflection_List(cell, group, true, 0.0f, 0.6198f, "s", 100000, refl);
        refl.Num_Reflections = std::min(refl.Num_Reflections, 29729);
        refl.Reflections.resize(static_cast<std::size_t>(refl.Num_Reflections));
    }
    static Vec3 X(int i) {
        return {std::fmod(0.037f * static_cast<float>(i) + 0.01f, 1.0f),
                std::fmod(0.11f + 0.029f * static_cast<float>(i), 1.0f),
                std::fmod(0.7f + 0.0237f * static_cast<float>(i), 1.0f)};
    }
};

const Large_Structure& Large() {
    static const Large_Structure s;
    return s;
}

// Tables set up once; each iteration moves an atom and computes every |F|^2 again
// (displacement-occupancy and phase-sum tables, then the sums), single-threaded.
void BM_FullStructureFactors_200Atoms(benchmark::State& st) {
    Large_Structure s = Large();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    st.counters["reflections"] = s.refl.Num_Reflections;
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_200Atoms)->Unit(benchmark::kMillisecond);

// The same on several threads (Structure_Factor_Threads): 1, 4, 8 and 15.
void BM_FullStructureFactors_200Atoms_Threads(benchmark::State& st) {
    Large_Structure s = Large();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    Structure_Factor_Threads = static_cast<int>(st.range(0));
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    Structure_Factor_Threads = 1;
    st.counters["threads"] = static_cast<double>(st.range(0));
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_200Atoms_Threads)->Arg(1)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// PbSO4 (anglesite, Pnma, five sites), the unique reflections to sin(theta)/lambda 0.6.
struct Anglesite {
    struct Site {
        const char* label;
        const char* element;
        Vec3 x;
        float biso;
    };
    static constexpr float Lengths[] = {8.482f, 5.398f, 6.959f};
    static constexpr Site Sites[] = {{"Pb", "Pb", {0.1879f, 0.25f, 0.1670f}, 1.48f},
                                     {"S", "S", {0.0654f, 0.25f, 0.6839f}, 0.38f},
                                     {"O1", "O", {0.9077f, 0.25f, 0.5956f}, 1.95f},
                                     {"O2", "O", {0.1935f, 0.25f, 0.5436f}, 1.56f},
                                     {"O3", "O", {0.0810f, 0.0269f, 0.8089f}, 1.48f}};
    Cell_Type cell;
    Atom_List_Type atoms;
    Space_Group_Type group;
    Reflection_List_Type refl;
    Anglesite() {
        Define_Cell({Lengths[0], Lengths[1], Lengths[2]}, {90.0f, 90.0f, 90.0f}, cell);
        Set_SpaceGroup("P n m a", group);
        atoms.N_Atoms = 5;
        atoms.Atoms.resize(5);
        for (int i = 0; i < 5; ++i) {
            Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
            a.Label = Sites[i].label;
            a.Chem_Symbol = Sites[i].element;
            a.Scatt_Symbol = Sites[i].element;
            a.Coords = Sites[i].x;
            a.Occ = 1.0f;
            a.Biso = Sites[i].biso;
        }
        Unique_Reflection_List(cell, group, true, 0.0f, 0.6f, "s", 10000, refl);
    }
};

const Anglesite& PbSO4() {
    static const Anglesite s;
    return s;
}

void BM_FullStructureFactors_PbSO4(benchmark::State& st) {
    Anglesite s = PbSO4();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    st.counters["reflections"] = s.refl.Num_Reflections;
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_PbSO4)->Unit(benchmark::kMicrosecond);

// The same on 1 and 15 threads (Structure_Factor_Threads).
void BM_FullStructureFactors_PbSO4_Threads(benchmark::State& st) {
    Anglesite s = PbSO4();
    Sfac.Scattering_Tables_Ready = false;
    Set_Structure_Factor_Tables(s.refl, s.atoms, s.group, "XRA", 1.54059f);
    Structure_Factor_Threads = static_cast<int>(st.range(0));
    float x0 = s.atoms.Atoms[0].Coords[0];
    int n = 0;
    for (auto _ : st) {
        s.atoms.Atoms[0].Coords[0] = x0 + 1.0e-4f * static_cast<float>(n++ % 7);
        Reflection_List_Structure_Factors(s.atoms, s.group, s.refl, "XRA");
        benchmark::DoNotOptimize(s.refl.Reflections[5].Fc);
    }
    Structure_Factor_Threads = 1;
    st.counters["threads"] = static_cast<double>(st.range(0));
    st.counters["reflections"] = s.refl.Num_Reflections;
    st.SetItemsProcessed(st.iterations() * s.refl.Num_Reflections);
}
BENCHMARK(BM_FullStructureFactors_PbSO4_Threads)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

#ifdef ODX_HAVE_OBJCRYST
#include "ObjCryst/ObjCryst/Atom.h"
#include "ObjCryst/ObjCryst/Crystal.h"
#include "ObjCryst/ObjCryst/DiffractionDataSingleCrystal.h"
#include "ObjCryst/ObjCryst/ScatteringPower.h"

namespace {

// The same structure and reflections in libObjCryst (double precision): each iteration
// moves an atom and asks for every |F|^2 again.
void BM_ObjCryst_FullStructureFactors_200Atoms(benchmark::State& st) {
    const Large_Structure& s = Large();
    const double rad = 3.14159265358979323846 / 180.0;
    ObjCryst::Crystal* cryst = new ObjCryst::Crystal(Large_Structure::Lengths[0], Large_Structure::Lengths[1],
                                                     Large_Structure::Lengths[2], 90.0 * rad,
                                                     Large_Structure::Beta * rad, 90.0 * rad, "P 1 21/c 1");
    std::vector<ObjCryst::ScatteringPowerAtom*> powers;
    for (const char* e : Large_Structure::Elements) {
        powers.push_back(new ObjCryst::ScatteringPowerAtom(e, e, 0.5));
        cryst->AddScatteringPower(powers.back());
    }
    std::vector<ObjCryst::Atom*> atoms;
    for (int i = 0; i < 200; ++i) {
        const Atom_Type& a = s.atoms.Atoms[i];
        // One scattering power per element: its B is that of the element's first atom.
        Vec3 x = a.Coords;
        atoms.push_back(new ObjCryst::Atom(x[0], x[1], x[2], "A" + std::to_string(i), powers[i % 6], a.Occ));
        cryst->AddScatterer(atoms.back());
    }
    ObjCryst::DiffractionDataSingleCrystal data(*cryst);
    data.SetWavelength(1.54059);
    int n = s.refl.Num_Reflections;
    CrystVector_REAL h(n), k(n), l(n);
    for (int j = 0; j < n; ++j) {
        h(j) = s.refl.Reflections[j].Hkl[0];
        k(j) = s.refl.Reflections[j].Hkl[1];
        l(j) = s.refl.Reflections[j].Hkl[2];
    }
    data.SetHKL(h, k, l);
    double x0 = s.atoms.Atoms[0].Coords[0];
    int it = 0;
    for (auto _ : st) {
        atoms[0]->SetX(x0 + 1.0e-4 * static_cast<double>(it++ % 7));
        const CrystVector_REAL& f2 = data.GetFhklCalcSq();
        benchmark::DoNotOptimize(f2(5));
    }
    st.counters["reflections"] = static_cast<double>(data.GetNbRefl());
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_ObjCryst_FullStructureFactors_200Atoms)->Unit(benchmark::kMillisecond);

// PbSO4 in libObjCryst: one scattering power per site (its own B), the same reflections.
void BM_ObjCryst_FullStructureFactors_PbSO4(benchmark::State& st) {
    const Anglesite& s = PbSO4();
    ObjCryst::Crystal* cryst = new ObjCryst::Crystal(Anglesite::Lengths[0], Anglesite::Lengths[1],
                                                     Anglesite::Lengths[2], "P n m a");
    std::vector<ObjCryst::Atom*> atoms;
    for (const auto& site : Anglesite::Sites) {
        auto* power = new ObjCryst::ScatteringPowerAtom(site.label, site.element, site.biso);
        cryst->AddScatteringPower(power);
        atoms.push_back(new ObjCryst::Atom(site.x[0], site.x[1], site.x[2], site.label, power, 1.0));
        cryst->AddScatterer(atoms.back());
    }
    ObjCryst::DiffractionDataSingleCrystal data(*cryst);
    data.SetWavelength(1.54059);
    int n = s.refl.Num_Reflections;
    CrystVector_REAL h(n), k(n), l(n);
    for (int j = 0; j < n; ++j) {
        h(j) = s.refl.Reflections[static_cast<std::size_t>(j)].Hkl[0];
        k(j) = s.refl.Reflections[static_cast<std::size_t>(j)].Hkl[1];
        l(j) = s.refl.Reflections[static_cast<std::size_t>(j)].Hkl[2];
    }
    data.SetHKL(h, k, l);
    const double x0 = Anglesite::Sites[0].x[0];
    int it = 0;
    for (auto _ : st) {
        atoms[0]->SetX(x0 + 1.0e-4 * static_cast<double>(it++ % 7));
        const CrystVector_REAL& f2 = data.GetFhklCalcSq();
        benchmark::DoNotOptimize(f2(5));
    }
    st.counters["reflections"] = static_cast<double>(data.GetNbRefl());
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_ObjCryst_FullStructureFactors_PbSO4)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
