#pragma once
// The bundled garnet pattern (D1A neutrons, 1.909 A, 24-157.9 degrees, 2679 points,
// Ia-3d Y3(Fe,Al)5O12) as libObjCryst models it beside the engine, with the model and
// the 20 refined parameters of examples/korvcon/garnet.pcr:
// - the same cell, wavelength, points and counts; the atoms with the engine's occupancies
//   (site multiplicity over the general one: every symmetric copy is summed, so the
//   library's dynamical occupancy correction is off);
// - the six atoms of the file, the mixed Fe/Al sites as it constrains them (on a site of
//   occupancy s, Fe2 s f and Al3 s (1 - f), Al4 s f and Fe5 s (1 - f), one Biso a site):
//   each site's f and Biso refined, held by the first atom's species (SiteShare);
// - the background as the engine's polynomial, sum of B_n (2theta / 90 - 1)^n, its first
//   three coefficients refined;
// - the zero, the displacement and the transparency shifts of the peak positions;
// - the library's pseudo-Voigt in place of the engine's Thompson-Cox-Hastings one with
//   axial divergence (which it has not): the same U, V, W refined; its mixing fixed, as
//   the engine's Lorentzian widths are, at the line eta0 + eta1 2theta that the library
//   refines itself on this pattern (eta0 at its bound 0, eta1 0.0469 per radian). The
//   straight line through the engine's own mixing (0.024, 0.130) ends at Rw 5.45 %.
// Refined: scale, 3 background coefficients, a, zero, displacement, transparency, U, V,
// W, the 2 site fractions, the 4 Biso and the O position (20). Used by the in-process
// benchmark and by the peer's whole process (objcryst_garnet_process).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ObjCryst/ObjCryst/Atom.h"
#include "ObjCryst/ObjCryst/Crystal.h"
#include "ObjCryst/ObjCryst/PowderPattern.h"
#include "ObjCryst/ObjCryst/ScatteringData.h"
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
        for (std::size_t k = 0; k + 8 <= line.size() && y.size() < 2679; k += 8)
            y.push_back(std::stod(line.substr(k + 2, 6)));
    }
    return y.size() == 2679;
}

// One species' share of a site shared by two (neutrons): the atom keeps the site's
// occupancy s and scatters with w b, w = f for the first species and 1 - f for the
// second, so that its occupancy is s f or s (1 - f) as the control file constrains it.
// The first share holds f and the site's Biso; the second reads both from it (its clock
// a child of the first's, so that the library recalculates both when either moves).
class SiteShare : public ObjCryst::ScatteringPowerAtom {
  public:
    SiteShare(const std::string& name, const char* symbol, double fraction, double biso,
              const SiteShare* first = nullptr)
        : ObjCryst::ScatteringPowerAtom(name, symbol, biso), first_(first), fraction_(fraction) {
        if (first_ == nullptr) {
            ObjCryst::RefinablePar f("Fraction", &fraction_, 0.0, 1.0, ObjCryst::gpRefParTypeScattPow,
                                     ObjCryst::REFPAR_DERIV_STEP_ABSOLUTE, false, true, true, false, 1.0);
            f.SetDerivStep(1.0e-4);
            f.AssignClock(mClock);
            AddPar(f);
        } else {
            mClock.AddChild(first_->mClock);
        }
    }
    double weight() const { return first_ == nullptr ? fraction_ : 1.0 - first_->fraction_; }
    CrystVector_REAL GetScatteringFactor(const ObjCryst::ScatteringData& data,
                                         const int sym = 0) const override {
        CrystVector_REAL sf = ObjCryst::ScatteringPowerAtom::GetScatteringFactor(data, sym);
        sf *= static_cast<REAL>(weight());
        return sf;
    }
    REAL GetForwardScatteringFactor(const ObjCryst::RadiationType type) const override {
        return static_cast<REAL>(weight()) * ObjCryst::ScatteringPowerAtom::GetForwardScatteringFactor(type);
    }
    CrystVector_REAL GetTemperatureFactor(const ObjCryst::ScatteringData& data,
                                          const int sym = 0) const override {
        return first_ == nullptr ? ObjCryst::ScatteringPowerAtom::GetTemperatureFactor(data, sym)
                                 : first_->GetTemperatureFactor(data, sym);
    }

  private:
    const SiteShare* first_;
    REAL fraction_;
};

// The engine's polynomial background at origin 90 degrees: sum of B_n (2theta/90 - 1)^n,
// n = 0..2 (the control file's higher coefficients are zero and fixed).
class PolynomialBackground : public ObjCryst::PowderPatternBackground {
  public:
    PolynomialBackground() {
        for (int n = 0; n < 3; ++n) {
            ObjCryst::RefinablePar p("Bck_" + std::to_string(n), &coef_[n], -1.0e6, 1.0e6,
                                     ObjCryst::gpRefParTypeScattDataBackground,
                                     ObjCryst::REFPAR_DERIV_STEP_ABSOLUTE, false, true, true, false, 1.0);
            p.SetDerivStep(1.0e-2);
            p.AssignClock(mClockBackgroundPoint);
            AddPar(p);
        }
    }

  protected:
    void CalcPowderPattern() const override {
        if (mClockPowderPatternCalc > mClockBackgroundPoint &&
            mClockPowderPatternCalc > mpParentPowderPattern->GetClockPowderPatternPar())
            return;
        const CrystVector_REAL& x = mpParentPowderPattern->GetPowderPatternX();
        const long n = x.numElements();
        mPowderPatternCalc.resize(n);
        for (long i = 0; i < n; ++i) {
            const REAL t = static_cast<REAL>(x(i) / Rad / 90.0 - 1.0);
            mPowderPatternCalc(i) = coef_[0] + t * (coef_[1] + t * coef_[2]);
        }
        mClockPowderPatternCalc.Click();
    }
    void CalcPowderPattern_FullDeriv(std::set<ObjCryst::RefinablePar*>& pars) override {
        ObjCryst::PowderPatternComponent::CalcPowderPattern_FullDeriv(pars);
    }
    void Prepare() override {}

  private:
    REAL coef_[3] = {150.0, 0.0, 0.0};
};

struct Garnet {
    ObjCryst::Crystal* crystal = nullptr;
    ObjCryst::PowderPattern pattern;
    ObjCryst::PowderPatternDiffraction* diff = nullptr;
    PolynomialBackground* background = nullptr;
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
        background = new PolynomialBackground;
        pattern.AddPowderPatternComponent(*background);
        crystal = new ObjCryst::Crystal(12.19, 12.19, 12.19, 90.0 * Rad, 90.0 * Rad, 90.0 * Rad, "Ia-3d");
        crystal->SetUseDynPopCorr(0);
        // The file's species of each atom (the mixed sites' shares tied to their first).
        auto* fe16 = new SiteShare("Fe16a", "Fe", 0.5, 0.5);
        auto* al24 = new SiteShare("Al24d", "Al", 0.5, 0.5);
        species = {new ObjCryst::ScatteringPowerAtom("Y", "Y", 0.5),
                   fe16,
                   al24,
                   new ObjCryst::ScatteringPowerAtom("O", "O", 0.5),
                   new SiteShare("Al16a", "Al", 0.5, 0.5, fe16),
                   new SiteShare("Fe24d", "Fe", 0.5, 0.5, al24)};
        for (auto* s : species) crystal->AddScatteringPower(s);
        // The control file's occupancies: a mixed site's sum on each of its atoms.
        crystal->AddScatterer(new ObjCryst::Atom(0.125, 0.0, 0.25, "Y", species[0], 0.25));
        crystal->AddScatterer(new ObjCryst::Atom(0.0, 0.0, 0.0, "Fe2", species[1], 0.16666));
        crystal->AddScatterer(new ObjCryst::Atom(0.0, 0.0, 0.0, "Al3", species[4], 0.16666));
        crystal->AddScatterer(new ObjCryst::Atom(0.375, 0.0, 0.25, "Al4", species[2], 0.25));
        crystal->AddScatterer(new ObjCryst::Atom(0.375, 0.0, 0.25, "Fe5", species[5], 0.25));
        oxygen = new ObjCryst::Atom(-0.03, 0.05, 0.15, "O6", species[3], 1.0);
        crystal->AddScatterer(oxygen);
        diff = new ObjCryst::PowderPatternDiffraction;
        diff->SetCrystal(*crystal);
        pattern.AddPowderPatternComponent(*diff);
        // The control file's U, V, W (deg^2) and the fixed mixing (above).
        // Its arguments: W, U, V, eta0, eta1.
        diff->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, 0.3173 * Rad * Rad, 0.1434 * Rad * Rad,
                                      -0.3579 * Rad * Rad, 0.0, 0.0469);
        pattern.SetMaxSinThetaOvLambda(std::sin(0.5 * 158.0 * Rad) / 1.909);
        pattern.Prepare();
        ok = true;
    }

    // Back to the start and the 20 parameters free, without limits (as in the engine).
    void start(ObjCryst::LSQNumObj& lsq) {
        pattern.FixAllPar();
        background->FixAllPar();
        crystal->FixAllPar();
        diff->FixAllPar();
        diff->GetProfile().FixAllPar();
        for (auto* s : species) s->FixAllPar();
        oxygen->FixAllPar();
        std::vector<ObjCryst::RefinablePar*> free;
        oxygen->GetPar("x").SetValue(-0.03);
        oxygen->GetPar("y").SetValue(0.05);
        oxygen->GetPar("z").SetValue(0.15);
        for (const char* p : {"x", "y", "z"}) free.push_back(&oxygen->GetPar(p));
        crystal->GetPar("a").SetValue(12.19);
        free.push_back(&crystal->GetPar("a"));
        for (auto* s : species) s->GetPar("Biso").SetValue(0.5);
        for (std::size_t k = 0; k < 4; ++k) free.push_back(&species[k]->GetPar("Biso"));
        for (int k = 1; k <= 2; ++k) {
            species[static_cast<std::size_t>(k)]->GetPar("Fraction").SetValue(0.5);
            free.push_back(&species[static_cast<std::size_t>(k)]->GetPar("Fraction"));
        }
        diff->GetProfile().GetPar("U").SetValue(0.1434 * Rad * Rad);
        diff->GetProfile().GetPar("V").SetValue(-0.3579 * Rad * Rad);
        diff->GetProfile().GetPar("W").SetValue(0.3173 * Rad * Rad);
        for (const char* p : {"U", "V", "W"}) free.push_back(&diff->GetProfile().GetPar(p));
        for (const char* p : {"Zero", "2ThetaDispl", "2ThetaTransp"}) {
            pattern.GetPar(p).SetValue(0.0);
            free.push_back(&pattern.GetPar(p));
        }
        for (int n = 0; n < 3; ++n) {
            background->GetPar("Bck_" + std::to_string(n)).SetValue(n == 0 ? 150.0 : 0.0);
            free.push_back(&background->GetPar("Bck_" + std::to_string(n)));
        }
        for (long i = 0; i < pattern.GetNbPar(); ++i)
            if (pattern.GetPar(i).GetName().rfind("Scale", 0) == 0) {
                pattern.GetPar(i).SetValue(1.0);
                free.push_back(&pattern.GetPar(i));
            }
        for (auto* p : free) {
            p->SetIsFixed(false);
            p->SetIsLimited(false);
        }
        pattern.FitScaleFactorForRw();
        lsq.SetRefinedObj(pattern, 0, true, true);
    }
};

// The whole refinement from the start: Levenberg-Marquardt least squares
// (LSQNumObj::Refine) until chi^2 changes by less than 1e-3 between cycles, at most 20.
inline void refine(ObjCryst::LSQNumObj& lsq) {
    lsq.Refine(-20, true, true, true, 0.001f);
}

}  // namespace objcryst_garnet
