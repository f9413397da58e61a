#pragma once
// The bundled garnet pattern (D1A neutrons, 1.909 A, 24-157.9 degrees, 2679 points,
// Ia-3d Y3(Fe,Al)5O12) as libObjCryst models it beside the engine: the same cell, atoms
// (the mixed Fe/Al sites at half occupancy each), wavelength, points and counts, with
// its pseudo-Voigt profile (the engine's is the Thompson-Cox-Hastings one with axial
// divergence, which it has not), an interpolated background of 6 points in place of the
// polynomial, and the parameters its model allows beside the engine's 20: scale, zero,
// a, U, V, W, the O position, the four Biso and the 6 background points (17). Used by
// the in-process benchmark and by the peer's whole process (objcryst_garnet_process).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ObjCryst/ObjCryst/Atom.h"
#include "ObjCryst/ObjCryst/Crystal.h"
#include "ObjCryst/ObjCryst/PowderPattern.h"
#include "ObjCryst/ObjCryst/ScatteringPower.h"
#include "ObjCryst/RefinableObj/LSQNumObj.h"

namespace objcryst_garnet {

constexpr double Rad = 3.14159265358979323846 / 180.0;

// Counts of garnet.raw: two title lines, then fields of 8 columns (counter count in 2,
// counts in 6), 2679 of them.
inline bool read_garnet(const std::filesystem::path& raw, std::vector<double>& y) {
    std::ifstream in(raw);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line) && y.size() < 2679) {
        for (std::size_t k = 0; k + 8 <= line.size() && y.size() < 2679; k += 8) y.push_back(std::stod(line.substr(k + 2, 6)));
    }
    return y.size() == 2679;
}

struct Garnet {
    ObjCryst::Crystal* crystal = nullptr;
    ObjCryst::PowderPattern pattern;
    ObjCryst::PowderPatternDiffraction* diff = nullptr;
    ObjCryst::PowderPatternBackground* background = nullptr;
    std::vector<ObjCryst::ScatteringPowerAtom*> species;
    ObjCryst::Atom* oxygen = nullptr;
    bool ok = false;

    explicit Garnet(const std::filesystem::path& raw) {
        std::vector<double> yv;
        if (!read_garnet(raw, yv)) return;
        const int n = static_cast<int>(yv.size());
        pattern.SetRadiationType(ObjCryst::RAD_NEUTRON);
        pattern.SetWavelength(1.909);
        pattern.SetPowderPatternPar(24.0 * Rad, 0.05 * Rad, n);
        CrystVector_REAL obs(n);
        for (int i = 0; i < n; ++i) obs(i) = yv[static_cast<std::size_t>(i)];
        pattern.SetPowderPatternObs(obs);
        pattern.SetSigmaToSqrtIobs();
        pattern.SetWeightToInvSigmaSq();
        background = new ObjCryst::PowderPatternBackground;
        CrystVector_REAL tx(6), ty(6);
        for (int i = 0; i < 6; ++i) {
            tx(i) = (24.0 + 26.8 * i) * Rad;
            ty(i) = 150.0;
        }
        background->SetInterpPoints(tx, ty);
        pattern.AddPowderPatternComponent(*background);
        crystal = new ObjCryst::Crystal(12.19, 12.19, 12.19, 90.0 * Rad, 90.0 * Rad, 90.0 * Rad, "Ia-3d");
        const char* el[4] = {"Y", "Fe", "Al", "O"};
        for (const char* e : el) {
            species.push_back(new ObjCryst::ScatteringPowerAtom(e, e, 0.5));
            crystal->AddScatteringPower(species.back());
        }
        crystal->AddScatterer(new ObjCryst::Atom(0.125, 0.0, 0.25, "Y", species[0], 1.0));
        crystal->AddScatterer(new ObjCryst::Atom(0.0, 0.0, 0.0, "Fe2", species[1], 0.5));
        crystal->AddScatterer(new ObjCryst::Atom(0.0, 0.0, 0.0, "Al3", species[2], 0.5));
        crystal->AddScatterer(new ObjCryst::Atom(0.375, 0.0, 0.25, "Al4", species[2], 0.5));
        crystal->AddScatterer(new ObjCryst::Atom(0.375, 0.0, 0.25, "Fe5", species[1], 0.5));
        oxygen = new ObjCryst::Atom(-0.03, 0.05, 0.15, "O6", species[3], 1.0);
        crystal->AddScatterer(oxygen);
        diff = new ObjCryst::PowderPatternDiffraction;
        diff->SetCrystal(*crystal);
        pattern.AddPowderPatternComponent(*diff);
        // The control file's U, V, W (deg^2) and an even mixing.
        // Its arguments: W, U, V.
        diff->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, 0.3173 * Rad * Rad, 0.1434 * Rad * Rad,
                                      -0.3579 * Rad * Rad, 0.5, 0.0);
        pattern.SetMaxSinThetaOvLambda(std::sin(0.5 * 158.0 * Rad) / 1.909);
        pattern.Prepare();
        ok = true;
    }

    // Back to the start and the 17 parameters free.
    void start(ObjCryst::LSQNumObj& lsq) {
        pattern.FixAllPar();
        background->FixAllPar();
        crystal->FixAllPar();
        diff->FixAllPar();
        diff->GetProfile().FixAllPar();
        for (auto* s : species) s->FixAllPar();
        oxygen->FixAllPar();
        oxygen->GetPar("x").SetValue(-0.03);
        oxygen->GetPar("y").SetValue(0.05);
        oxygen->GetPar("z").SetValue(0.15);
        crystal->GetPar("a").SetValue(12.19);
        for (auto* s : species) s->GetPar("Biso").SetValue(0.5);
        diff->GetProfile().GetPar("U").SetValue(0.1434 * Rad * Rad);
        diff->GetProfile().GetPar("V").SetValue(-0.3579 * Rad * Rad);
        diff->GetProfile().GetPar("W").SetValue(0.3173 * Rad * Rad);
        pattern.GetPar("Zero").SetValue(0.0);
        for (int i = 0; i < 6; ++i) background->GetPar("Background_Point_" + std::to_string(i)).SetValue(150.0);
        for (const char* p : {"x", "y", "z"}) oxygen->GetPar(p).SetIsFixed(false);
        crystal->GetPar("a").SetIsFixed(false);
        for (auto* s : species) s->GetPar("Biso").SetIsFixed(false);
        for (const char* p : {"U", "V", "W"}) diff->GetProfile().GetPar(p).SetIsFixed(false);
        pattern.GetPar("Zero").SetIsFixed(false);
        for (long i = 0; i < pattern.GetNbPar(); ++i)
            if (pattern.GetPar(i).GetName().rfind("Scale", 0) == 0) {
                pattern.GetPar(i).SetValue(1.0);
                pattern.GetPar(i).SetIsFixed(false);
            }
        for (int i = 0; i < 6; ++i) background->GetPar("Background_Point_" + std::to_string(i)).SetIsFixed(false);
        pattern.FitScaleFactorForRw();
        lsq.SetRefinedObj(pattern, 0, true, true);
    }
};

// The whole refinement from the start: Levenberg-Marquardt least squares
// (LSQNumObj::Refine) until chi^2 changes by less than 1e-3 between cycles, at most 20.
inline void refine(ObjCryst::LSQNumObj& lsq) { lsq.Refine(-20, true, true, true, 0.001f); }

}  // namespace objcryst_garnet
