#pragma once
// Calculated intensity of a constant-wavelength pattern at one point: the sum of the
// peaks of the reflections that reach it, with the derivatives with respect to every
// refined parameter, and the point's contribution to the normal equations. The
// routines are functions of their arguments; they write only their outputs.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/peak_shapes.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {

// What a refined parameter moves in a peak of the fast routine pair (fast_profiles.h).
enum class Fast_Role : unsigned char;

// What a refined parameter moves in a reflection's peak; the point routine turns the
// role into the factor that multiplies the parameter's stored derivative entry.
enum class Param_Role : unsigned char {
    Intensity,       // entry is already the intensity derivative
    None,            // contributes nothing here
    Width2,          // squared Gaussian width (total width for codes other than 7)
    Width2_Left,     // code 11, left-hand squared width
    Width2_Right,    // code 11, right-hand squared width
    Split_SL,        // code 11: S_L on the left width below 90 degrees
    Split_DL,        // code 11: D_L on the right width above 90 degrees
    Width2_Full,     // code 7: HG^2 through its full derivative (size term)
    Position,
    Asy_Fa, Asy_Fb,
    Mixing,          // eta of codes 5 and 12
    Mixing_Left, Mixing_Right,  // code 11
    Pearson_M,       // code 6 exponent
    Sat_Eta, Sat_Low, Sat_High, Sat_Shift, Sat_DL,  // code 4
    Lorentz,         // code 7: HL
    Lorentz_Tan,     // code 7: X, HL through X tan(theta)
    TCH_Strain,      // code 7 strain coefficients
    TCH_LorStr,      // code 7 Lorentzian share of the strain
    Axial_SL, Axial_DL,
    Count
};

// Options of the role table of one phase in one pattern.
struct Role_Options {
    int Npr = 5;
    int Nvk = 0;                       // propagation vectors of the phase
    const int* Vector_Num = nullptr;   // their 3 Nvk parameter numbers
    bool Hkl_Shift_Model = false;      // the hkl-shift coefficients move the peak (a shift model)
    bool No_Size = true;               // Size-Model 0 and Str < 2
    std::span<const int> Special_Slots{};  // first slots of the phase's special reflections
    // Codes 7 and 12: the table of peaks at or below AsyLim (false: of the peaks beyond,
    // whose axial pair and asymmetry coefficients take no entry).
    bool Asym_On = true;
};

// Role of every refined parameter 1..npar (at [p-1]), from the parameter numbers of the
// phase's slots and of the pattern's global parameters; later table entries override.
std::vector<Param_Role> Build_Parameter_Roles(const Role_Options& opt, std::span<const int> par_num,
                                              std::span<const int> glb_num, int npar);

// A role table grouped for the point routine: the runs of consecutive parameters of
// role Intensity, whose entries enter with the factor 1, and the other parameters one
// by one with their roles.
struct Role_Plan {
    int Count = 0;                          // parameters of the role table
    std::vector<std::array<int, 2>> Runs;   // [first, last) of the intensity runs, 0-based
    std::vector<int> Other;                 // the other parameters, 0-based, ascending
    std::vector<unsigned char> Other_Role;  // their roles
    // Bit r set when role r is in the table (every bit when not made by Build_Role_Plan).
    std::uint64_t Role_Bits = ~std::uint64_t{0};
    // For a table of at most Dense_Plan_Count parameters (empty otherwise), whose rows
    // are added in one pass: 1 at the intensity parameters, 0 at the others.
    std::vector<float> Unit_Factor;
    // With Unit_Factor, per parameter the role whose factor it takes (Param_Role::Count
    // for the factor 1 of the intensity entries), the row padded to whole blocks of eight.
    std::vector<int> Factor_Index;
};
inline constexpr int Dense_Plan_Count = 64;
Role_Plan Build_Role_Plan(std::span<const Param_Role> roles);

// Phase-in-pattern values that the point routine reads.
struct Point_Phase_Inputs {
    int Npr = 5;
    const float* Par = nullptr;   // slot values, slot s at Par[s-1]
    std::span<const Param_Role> Roles;
    const Numerical_Profile_Type* Numerical = nullptr;
    // Roles grouped (Build_Role_Plan of Roles); without it the point routine reads the
    // role of every parameter.
    const Role_Plan* Plan = nullptr;
    // The fast pair's role of every parameter (at [p-1]); null outside the fast routine
    // modes.
    const Fast_Role* Fast_Roles = nullptr;
    // The fast pair's roles of the peaks beyond AsyLim, where these differ; null where
    // they do not.
    const Fast_Role* Fast_Roles_Beyond = nullptr;
    // The same phase with the roles and plan of its peaks beyond AsyLim
    // (Role_Options::Asym_On false), where these differ; null where they do not.
    const Point_Phase_Inputs* Beyond_AsyLim = nullptr;
};

// The inputs whose roles reflection r's peak takes: those beyond AsyLim where the phase
// has them and the peak lies beyond it.
inline const Point_Phase_Inputs& Peak_Phase_Inputs(const Point_Phase_Inputs& ph, float asylim,
                                                   const Reflection_Profile& r) {
    return ph.Beyond_AsyLim && !(asylim >= r.Two_Theta) ? *ph.Beyond_AsyLim : ph;
}

// Profile values of codes 7 and 12 kept from one calculation to the next. A peak's
// value at a point depends only on its shape (position, width, mixing, axial pair and
// asymmetry switch) and on the point: while the shape keeps every bit, a value kept in
// the point's slot is taken back in place of the quadrature.
struct Peak_Shape_Key {
    std::array<std::uint32_t, 7> Bits{};  // bit patterns of the shape's values
    bool operator==(const Peak_Shape_Key&) const = default;
};
// One reflection's shape and the tag of the values made with it (0: none), and the tag
// of the shape that the caller's axial-divergence set-up of the reflection was last
// made for (0: none; the set-up is made from the shape alone).
struct Peak_Memo {
    Peak_Shape_Key Key;
    std::uint32_t Tag = 0;
    std::uint32_t Set_Up = 0;
    // Made by Prepare_Peak_Memo at every calculation: the four Berar-Baldinozzi
    // coefficients are zero and the two tangents finite and non-zero (the asymmetry is
    // then 1 wherever z is finite).
    bool Plain_Asymmetry = false;
};
// A point's kept value of one reflection: the abscissa, the value and the tag of the
// shape it was made with.
struct Profile_Memo_Slot {
    float X = 0.0f;
    float Value = 0.0f;
    std::uint32_t Tag = 0;
};

struct Point_Pattern_Inputs {
    float Zero = 0.0f, SyCos = 0.0f, SySin = 0.0f;
    bool Cos2Theta_Shift = false;
    float Wdt = 8.0f;
    float AsyLim = 0.0f;
    bool Refined = true;          // |Job| <= 1
    // Pseudo-Voigt modes (10 and above): an axial D_L below 1e-5 is taken as 0 and the
    // axial routine switched to its pair rule.
    bool Pseudo_Voigt_Mode = false;
    // The point's memo slots, one per reflection of the point routine's range (first
    // at [0]); null for none. Used by calculations without derivatives.
    Profile_Memo_Slot* Memo_Slots = nullptr;
    // The point's profile values Omega (Peak_At_Point::omega), one per reflection of the
    // range (first at [0]), written for every peak that reaches the point; null for none.
    float* Profile_Values = nullptr;
    // The abscissas of the points that the caller evaluates next, in order (may be
    // empty): a peak's derivatives may be formed at them together with this point's.
    std::span<const float> Ahead_X{};
};

// Peak position of a reflection at the point, with the zero, displacement and
// transparency terms of the pattern and of the phase.
float Shifted_Position(const Point_Pattern_Inputs& pat, const float* par, bool ph_shift, float two_theta);

// Profile sum at abscissa x over the reflections refl[first..last] (0-based, inclusive;
// first < 0 for none). dersto(j) gives the npar derivative entries of reflection j.
// deriv (npar) is cleared and receives the profile derivatives. Returns the sum; sets
// *illegal when a reflection's profile code or Pearson VII exponent is unusable.
template <class Dersto>
float Calc_Yi_Point(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                    std::span<const Reflection_Profile> refl, int first, int last, Dersto&& dersto, int npar,
                    std::span<float> deriv, bool* illegal = nullptr);

// One reflection's value and role factors at x (the point routine's inner step).
// Returns false when the reflection does not reach x (beyond Wdt widths).
struct Peak_At_Point {
    // Omega x A x intensity factor x scale; with role factors of a code 7 or 12 peak, 0
    // where Omega A <= 1e-10 (no parameter takes a share of such a peak).
    float term = 0.0f;
    float value = 0.0f;    // term x |F|^2 x corrections
    float omega = 0.0f;    // the profile function's value Omega
    float omega_a = 0.0f;  // Omega x A of a code 7 or 12 peak taken without role factors
    float role_factor[static_cast<int>(Param_Role::Count)]{};
};
// slot: the point's memo slot of r (see Profile_Memo_Slot), or null. With role factors
// of a code 7 or 12 peak whose phase has its role plan (or with points ahead in pat),
// only the factors of the roles in the phase's table are formed (the others are left
// 0 or partial) and a zero factor may come with either sign: the derivative sums that
// the factors feed keep their bits.
bool Evaluate_Peak(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                   bool want_roles, Peak_At_Point& out, bool& illegal, Profile_Memo_Slot* slot = nullptr);

// Codes 7 and 12: the shape key of reflection r's peak as Evaluate_Peak forms it; false
// when r has no such peak.
bool Peak_Shape_Of(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                   Peak_Shape_Key& key);
// Brings m to r's present shape: a new shape takes a new tag from counter (the values
// kept under the old one are no longer read). False when r has no such peak. The shape
// is compared here, once per reflection and calculation: r.Memo may point to m only
// once m holds r's present shape, and the points then take a kept value on the slot's
// tag and abscissa alone.
bool Prepare_Peak_Memo(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                       Peak_Memo& m, std::uint32_t& counter);

// Codes 7 and 12: the axial-divergence set-up of reflection r's peak as Evaluate_Peak
// would make it at each point, made once into s (r.Axial may then point to s). False,
// with s untouched, when r has no such peak.
bool Prepare_Axial_Set_Up(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                          odx::Axial_Cache_Type& s);

// Weight of a point by the pattern's scheme Iwg: 0 (and unknown codes) 1/var; 1 maximum
// likelihood, var replaced by |yc/iww| count_norm; 2 1/(var + (0.2 (y + 2 yc)/3)^2); 3 with the
// seven reals c of the pattern and ym = c7 y + (1 - c7) yc, 1/(var + (c2 ym)^2 + c3 ym + c5).
// var is updated for scheme 1.
float Point_Weight(int iwg, float y, float yc, float& var, float iww, float count_norm,
                   const std::array<float, 7>& c);

// Adds a point's weighted residual and derivatives to the normal equations:
// vx(p) += r w d(p), rjac(p,q) += d(p) w d(q), q >= p (row-major npar x npar).
void Accumulate_Normal_Equations(std::span<const float> deriv, float residual, float weight, std::span<float> vx,
                                 std::span<float> rjac, int npar);

// The derivative rows of a pattern that the two distributions read and add to: the
// derivative of the point's value by each refined parameter, the entries of the
// reflections by slot (entry of parameter p in slot k at Dersto[(k-1) Npar + p-1]), the
// reflections in the slots (tan theta, sqrt|S| and the rest), the phase's slot values
// and parameter numbers, the pattern's global parameter numbers, and what the phase's
// role table reads besides (Nvk, Vector_Num, Hkl_Shift_Model).
struct Distribution_Rows {
    int Npar = 0;
    float* Deriv = nullptr;
    std::span<const float> Dersto{};
    std::span<const Reflection_Profile> Slots{};
    const float* Par = nullptr;
    std::span<const int> Par_Num{};
    std::span<const int> Glb_Num{};
    Role_Options Phase{};
};
// Code 7: adds to Deriv(p) the share Dersto(slot, p) T g(p) of reflection `reflection`
// in slot `slot` (c: first slot of its individual parameters, 0 for none; T = Omega A x
// intensity factor x scale; Fa, Fb and A its Berar-Baldinozzi functions and factor at
// the point; no_size: Size-Model 0 and Str < 2), g(p) the factor of p's role in the
// table of Build_Parameter_Roles for this reflection. st holds the peak as
// Profile_Function_Value left it (Delta, Fwhm, Asym_On and the axial derivatives).
// Nothing is added where Omega A <= 1e-10.
void TCH_Derivative_Distribution(const Distribution_Rows& pattern, const Reflection_Profile& reflection, int slot,
                                 int c, float T, float omega, float Fa, float Fb, float A, bool no_size,
                                 const Profile_State& st);
// Code 12: the same for the reflection in slot `slot`, s its asymmetry sum at the point.
void Axial_PV_Derivative_Distribution(const Distribution_Rows& pattern, int slot, int c, float T, float omega,
                                      float Fa, float Fb, float s, float A, const Profile_State& st);

// deriv(p) += d(p) term factor(role(p)) over the plan's parameters, each term formed
// as the role loop forms it (an intensity entry's factor 1 changes no bit); deriv holds
// sums begun at +0.
void Add_Planned_Derivatives(const Role_Plan& plan, const float* d, const Peak_At_Point& pk, float* deriv);

// Points of a stretch taken together for their derivatives: per point k its abscissa,
// the sum of its peaks so far, its derivative row (sums begun at +0), its profile values
// Omega (Point_Pattern_Inputs::Profile_Values, null for none) and the first reflection
// (0-based) of its range, whose entry they start with.
struct Point_Deriv_Run {
    int Count = 0;
    const float* X = nullptr;
    float* Sum = nullptr;
    float* const* Deriv = nullptr;
    float* const* Values = nullptr;
    const int* First = nullptr;
};
// Whether Add_Axial_Peak_Derivatives takes the peaks of phase ph with npar refined
// parameters: codes 7 and 12 whose role plan is made for the phase's roles, all of them
// refined, and holds roles other than the intensity.
bool Axial_Derivatives_Planned(const Point_Phase_Inputs& ph, int npar);
// Reflection j = r (0-based) of such a phase at every point of the run, whose ranges
// hold it: what Calc_Yi_Point (pat.Refined, npar > 0) does with r at each point, the
// same bits: the value added to the point's sum, its profile value written, and d (r's
// derivative entries) times the role factors added to its row. The profile and its
// derivatives are formed eight points at a time where r has its set-up.
void Add_Axial_Peak_Derivatives(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                                const Reflection_Profile& r, int j, const float* d, const Point_Deriv_Run& run);

// Calc_Yi_Point without derivatives: the profile sum at x over refl[first..last]
// (first <= last, first >= 0), *bad set on an unusable profile request.
float Calc_Yi_Point_Values(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                           std::span<const Reflection_Profile> refl, int first, int last, bool& bad);

// Codes 7 and 12: the profile values Omega of reflection r's peak at the abscissas x into
// omega, those that Evaluate_Peak forms at each point without derivatives (the same bits),
// eight points at a time where the node sums allow. False, omega untouched, when r has no
// such peak or no axial-divergence set-up made for it (r.Axial).
bool Peak_Profile_Values(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                         std::span<const float> x, std::span<float> omega);

// One peak's profile values (codes 7 and 12) kept reflection by reflection for the
// calculations without derivatives: per point From + e (0-based, of the pattern) the
// abscissa it was made at, whether the peak reaches it and its value there. Valid for
// the peak's memo tag Tag and the reach Wdt_Bits (of Point_Pattern_Inputs::Wdt) alone:
// Prepare_Kept_Values, called before the points of a stretch read it (on one thread),
// drops what was made under others. Each point's entry is written only where that point is
// calculated, so points on different threads share a store.
struct Peak_Values_Kept {
    std::uint32_t Tag = 0;
    std::uint32_t Wdt_Bits = 0;
    int From = 0;
    std::vector<unsigned char> State;  // 0 nothing made, 1 beyond the peak's reach, 2 Omega made
    std::vector<float> X, Omega;
};
inline constexpr unsigned char Kept_None = 0, Kept_Beyond = 1, Kept_Made = 2;
// Gives kv room for the points from..to (0-based, from <= to) under the tag and reach
// wdt: every value made under another tag or reach is dropped, those made under these
// kept (the room then spans the points of every stretch that asked for it).
void Prepare_Kept_Values(Peak_Values_Kept& kv, int from, int to, std::uint32_t tag, float wdt);

// Points of a stretch taken together: per point k its abscissa, the sum of its peaks so
// far, its memo slots and kept profile values as the point routine takes them
// (Point_Pattern_Inputs::Memo_Slots and Profile_Values, null for none) and the first
// reflection (0-based) of its range, whose entries they start with. With Kept (the
// reflection's store) and Point (each point's index in the pattern, 0-based), the
// reflection's values are kept in Kept instead of the memo slots.
struct Point_Run {
    int Count = 0;
    const float* X = nullptr;
    float* Sum = nullptr;
    Profile_Memo_Slot* const* Slots = nullptr;
    float* const* Values = nullptr;
    const int* First = nullptr;
    const int* Point = nullptr;
    Peak_Values_Kept* Kept = nullptr;
    bool Ascending = false;  // the abscissas X ascend (else not known)
    bool All_Values = false; // every Values[k] is given (else not known)
    // The values kept in Kept stand for the profile values: not written to Values.
    bool Values_In_Kept = false;
};
// Codes 7 and 12 without derivatives, reflection j = r (0-based) at every point of the
// run, whose ranges hold it: what Calc_Yi_Point_Values does with r at each point, the
// same bits, the value added to the point's sum, its slot and profile value written as
// the point routine writes them; the values that no slot keeps formed eight points at
// a time. False, the run untouched, when r has no such peak.
bool Add_Axial_Peak_Values(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                           int j, const Point_Run& run);

template <class Dersto>
float Calc_Yi_Point(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                    std::span<const Reflection_Profile> refl, int first, int last, Dersto&& dersto, int npar,
                    std::span<float> deriv, bool* illegal) {
    for (int p = 0; p < npar; ++p) deriv[p] = 0.0f;
    float sum = 0.0f;
    if (first < 0 || last < first) return sum;
    const bool derivs = pat.Refined && npar > 0;
    if (!derivs) {
        bool bad = false;
        sum = Calc_Yi_Point_Values(x, pat, phases, refl, first, last, bad);
        if (illegal) *illegal = bad;
        return sum;
    }
    Peak_At_Point pk;
    bool bad = false;
    for (int j = first; j <= last; ++j) {
        const Reflection_Profile& r = refl[j];
        if (!r.Valid) continue;
        const Point_Phase_Inputs& ph = Peak_Phase_Inputs(phases[r.Phase - 1], pat.AsyLim, r);
        const int nr = static_cast<int>(ph.Roles.size());
        const int n = npar < nr ? npar : nr;
        const bool planned = ph.Plan && ph.Plan->Count == n;
        // Where every refined parameter of the phase enters through the intensity, the
        // peak's value alone is needed (its shape derivatives would multiply nothing).
        const bool roles = !(planned && ph.Plan->Other.empty());
        Profile_Memo_Slot* slot = pat.Memo_Slots && !roles ? pat.Memo_Slots + (j - first) : nullptr;
        if (!Evaluate_Peak(x, pat, ph, r, roles, pk, bad, slot)) continue;
        sum += pk.value;
        if (pat.Profile_Values) pat.Profile_Values[j - first] = pk.omega;
        // A code 7 or 12 peak with Omega A <= 1e-10 gives no parameter a share.
        if (!roles && pk.omega_a <= 1.0e-10f && (ph.Npr == Npr_TCH || ph.Npr == Npr_Axial_PV)) continue;
        const float* d = dersto(j);
        if (planned) {
            Add_Planned_Derivatives(*ph.Plan, d, pk, deriv.data());
            continue;
        }
        const Param_Role* role = ph.Roles.data();
        for (int p = 0; p < n; ++p) deriv[p] += d[p] * pk.term * pk.role_factor[static_cast<int>(role[p])];
    }
    if (illegal) *illegal = bad;
    return sum;
}

}  // namespace korvane
