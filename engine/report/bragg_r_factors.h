#pragma once
// Bragg and structure-factor R factors of the phases of a powder pattern: the observed
// counts under each peak are shared out in proportion to the calculated profile
// (Rietveld apportioning), which also gives the extracted intensities of
// profile-matching phases.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cycles/refinement_cycles.h"
#include "profiles/contributing_reflections.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/tof_profiles.h"

namespace korvane {

// The profile values Omega of a pattern's axial-divergence peaks (codes 7 and 12) as
// the cycle's calculation of the points made them, with the shape of every peak it
// reached (position, width, mixing, axial pair, switches), kept for the apportioning:
// the apportioning forms those peaks from the very shape the calculation used and takes
// the kept values, so that its sums are those of the profiles whose chi2 the cycle
// computed, evaluated anew.
struct Bragg_Profile_Store {
    // Stretches of points calculated so far (0: none), and the first stretch of the
    // latest calculation (a stretch that starts at or before the last point of the one
    // before begins a new calculation).
    std::uint32_t Epoch = 0;
    std::uint32_t Calculation_Epoch = 0;
    int Last_Point = 0;
    // Per point (0-based): the first reflection (0-based) of its values, their count,
    // the stretch that made them (0: none kept) and the values (NaN where the peak did
    // not reach the point).
    std::vector<int> Point_First, Point_Count;
    std::vector<std::uint32_t> Point_Epoch;
    std::vector<std::vector<float>> Point_Values;
    std::size_t Total = 0;  // values held
    // Per reflection (0-based): its shape since stretch Key_Epoch (0: no kept shape),
    // and the last stretch that reached it.
    std::vector<Peak_Shape_Key> Key;
    std::vector<std::uint32_t> Key_Epoch, Key_Seen;
    // Per stretch of a calculation (in order) the last layout of its points, when every
    // point of it had room: its calls, counts and range of reflections, the points
    // (0-based) given room and those given none. The same calls again take that layout.
    struct Stretch_Layout {
        std::vector<Point_Call> Calls;
        int Npts = -1, Nref = -1, Lo = 0, Hi = -1;
        std::uint32_t Low_Point = 0, High_Point = 0;   // of Laid_Out and Cleared
        std::vector<std::uint32_t> Laid_Out, Cleared;
        bool Rows_Clean = false;  // its rows as their clearing left them (Rows_Left_Untouched)
        // A number given anew (unique among all layouts) whenever its calls change.
        std::uint64_t Version = 0;
    };
    std::vector<Stretch_Layout> Layouts;
    std::size_t Stretch = 0;   // of the latest calculation
    // The stretch begun last took its layout as it was (the same calls as its Calls).
    bool Layout_Kept = false;
    // The version of the layout of the stretch begun last while its calls are those of
    // that stretch (its layout complete), else 0.
    std::uint64_t Stretch_Calls_Version() const {
        return Stretch < Layouts.size() && Layouts[Stretch].Npts >= 0 ? Layouts[Stretch].Version : 0;
    }
    // Codes 7 and 12 without derivatives, reflection by reflection: the reflections' own
    // stores of values (indexed as the reflections) and per reflection the tag under
    // which the latest calculation kept its values there (0: none, cleared when a
    // calculation begins). A value missing from a point's row is taken from there.
    std::span<const Peak_Values_Kept> Own;
    std::vector<std::uint32_t> Own_Tag;

    // Before a stretch of points whose reflections are prepared: the shape of every
    // reflection they reach (pat, phases and refl as the point routine reads them) and
    // room for the points' values, npts points and nref reflections in all.
    void Begin_Stretch(std::span<const Point_Call> calls, int npts, const Point_Pattern_Inputs& pat,
                       std::span<const Point_Phase_Inputs> phases, std::span<const Reflection_Profile> refl);
    // The same with the shape of reflection j (0-based) of nref from shape_of (false:
    // no kept shape): time of flight gives Tof_Peak_Shape's.
    void Begin_Stretch(std::span<const Point_Call> calls, int npts, int nref,
                       const std::function<bool(int, Peak_Shape_Key&)>& shape_of);
    // Where the point routine writes the values of point i (1-based) of the stretch
    // (Point_Pattern_Inputs::Profile_Values), or null when none are kept for it.
    // Declares that the stretch begun last gave out none of its points' rows (Slots): they
    // hold what Begin_Stretch left there, and the same stretch begun again keeps them.
    void Rows_Left_Untouched() {
        if (Stretch < Layouts.size() && Layouts[Stretch].Npts >= 0) Layouts[Stretch].Rows_Clean = true;
    }
    float* Slots(int i) {
        if (i < 1 || static_cast<std::size_t>(i) > Point_Epoch.size() || Point_Epoch[static_cast<std::size_t>(i - 1)] != Epoch)
            return nullptr;
        return Point_Values[static_cast<std::size_t>(i - 1)].data();
    }
    // The shape with which the latest calculation formed reflection j (0-based); false
    // when that calculation did not reach it.
    const Peak_Shape_Key* Calculated_Shape(int j) const;
};

// The key of a back-to-back exponential peak of time of flight (codes 9 and 10) as the
// point routine forms it: position, FWHM, mixing, rise and decay, the Lorentzian switch;
// false for other codes.
bool Tof_Peak_Shape(const Tof_Inputs& in, const Tof_Reflection& r, Peak_Shape_Key& key);

// What the apportioning needs of a pattern.
struct Bragg_Pattern {
    Point_Grid Grid;                  // abscissae (TXV) and the constant-step description
    std::span<const float> Y;         // observed counts
    std::span<const float> YC;        // calculated net profile (no background)
    std::span<const float> BK;        // background at each point
    std::span<const int> KR;          // contributing-reflection code per point
    int MaxREFLX = 0;
    float Yobs_Max = 0.0f;            // largest observed count
    int Uni = 0;                      // 0 two-theta, 1 time of flight, 2 energy
    float Wdt = 8.0f;                 // window in FWHM
    float AsyLim = 0.0f;              // asymmetry correction below this two-theta
    bool Cos_2Theta = false;          // cos(2theta) instead of cos(theta) in the SyCos term
    std::span<const Excluded_Region> Excluded;
    float Excluded_Widening = 0.0f;   // excluded regions widened by this many half-windows
    float Zero = 0.0f, SyCos = 0.0f, SySin = 0.0f;
    float Tof_Quadratic = 0.0f;       // shift q d^2 of time of flight and energy
    float Tof_Zero = 0.0f;            // zero of the resolution file
    float Tof_Extra = 0.0f;           // extra term of the resolution file
    int Threads = 1;                  // threads for the reflections' profile sums
    // The cycle's shapes and profile values (reflection k of the list is reflection k of
    // the store), or null: the peaks of codes 7 and 12 that the latest calculation
    // reached are formed with its shapes, and their kept values taken when Take_Kept is
    // set (evaluated again otherwise, with the same bits).
    const Bragg_Profile_Store* Kept = nullptr;
    bool Take_Kept = true;
};

// A phase in the pattern: its profile code and its 1800 non-atomic slots (slot s is
// element s-1).
struct Bragg_Phase {
    int Npr = 5;
    int Jbt = 0;
    std::span<const float> Slots;
};

// One reflection of the pattern's list.
struct Bragg_Reflection {
    int Phase = 1;     // 1-based
    int h = 0, k = 0, l = 0;
    int Wavelength = 1;  // 1 first, 2 second wavelength of a doublet
    int IHKL = 0;
    float H = 0.0f;      // FWHM
    float Position = 0.0f;  // without zero and shifts
    float Intensity_Factor = 0.0f;
    float d = 0.0f;
    float Alpha = 0.0f, Beta = 0.0f;  // time-of-flight rise and decay
    float FF = 0.0f;     // working intensity (updated for profile matching)
    float CORR = 1.0f;
    float HALFL = 0.0f;  // right-side FWHM of the split profile
    float GAM = 0.0f;    // mixing of code 7; Lorentzian term of time of flight
    float SL_I = 0.0f, DL_I = 0.0f;
};

// Sums of one phase and its factors in per cent.
struct Bragg_Phase_Result {
    double SIo = 0.0, SFo = 0.0, SdI = 0.0, SdF = 0.0;
    float R_Bragg = 0.0f;
    float R_F = 0.0f;
    // Profile values of the sums taken from Bragg_Pattern::Kept and evaluated anew.
    long Kept_Values = 0, Evaluated_Values = 0;
};

// Apportioned intensities of one reflection.
struct Bragg_Reflection_Result {
    bool Used = false;  // false when it lies in an excluded region
    float Io = 0.0f, Ic = 0.0f, Ratio = 1.0f;
};

// Sums and factors of phase p (1-based) over the reflections of that phase; the FF of
// profile-matching phases (|Jbt| = 2) is updated in place. False, with bad_m set, when
// a Pearson VII exponent is below 0.6.
bool Phase_Bragg_R_Factors(const Bragg_Pattern& pat, const Bragg_Phase& phase, int p,
                           std::span<Bragg_Reflection> refl, Bragg_Phase_Result& result, float& bad_m,
                           std::vector<Bragg_Reflection_Result>* per_reflection = nullptr);

// Listing lines of a phase: magnetic phases (|Jbt| 1 or 5) give the phase and the
// magnetic R-factor, others the phase, Bragg R-factor and RF-factor.
std::vector<std::string> Bragg_R_Factor_Lines(int p, int jbt, const Bragg_Phase_Result& r);
// Lines of a refused Pearson VII exponent (listing).
std::vector<std::string> Pearson_VII_Refusal_Lines(float m);
inline constexpr const char* Pearson_VII_Refusal_Message = " Pearson VII M-value unacceptable!";

// The phases of pattern n as the cycle listing sees them (phase p is element p-1).
struct Bragg_Pattern_Phases {
    std::span<const Bragg_Phase> Phase;
    std::span<const int> Contribution;  // nonzero when the phase contributes to the pattern
    std::span<const int> Irf;
    int Cry = 0;                        // 4 sends every phase to the integrated-intensity agreement
};

// Bragg R factors of every phase of pattern n in one cycle: lines to unit out_unit when
// list is true (and out_unit >= 0), the run-log lines always; R_Bragg of phase p goes to
// r_bragg[p-1] and to the phase's record. Phases of integrated intensities (|Irf| = 4 and
// contributing, or every phase when Cry = 4) go to sx_agreement(n, p) instead. A Pearson
// VII exponent below 0.6 writes its lines and stops the run through Stop_Warning.
// The sums and factors of phase p go to results[p-1] when there is room.
void Bragg_R_Factors(const Bragg_Pattern& pat, int n, const Bragg_Pattern_Phases& phases,
                     std::span<Bragg_Reflection> refl, bool list, int out_unit, std::span<float> r_bragg,
                     const std::function<void(int, int)>& sx_agreement, std::span<Bragg_Phase_Result> results = {});

}  // namespace korvane
