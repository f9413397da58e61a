/*
 * Computes the form factor of an atom that stands for a whole scattering body, with derivatives by
 * the atom's parameter slots. Object_Form_Factor sends some kinds to Isotropic_Object_Form_Factor
 * and the others through a per-atom cache that holds slots and rotation for one cycle.
 * Oriented_Object_Form_Factor then turns the reflection into the body's frame, reduces it to a
 * length and two polar angles, and lets Oriented_Shape_Factor pick the shape routine. The shape
 * routines leave derivatives by theta and phi in d[0] and d[1], which are replaced by derivatives
 * by Phi, Th. and Chi afterwards.
 */
#include "structure_factors/oriented_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "math/special_functions.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "structure_factors/object_form_factor.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

constexpr double Four_Pi = 12.566370614359172;
constexpr double Pi = 3.141592653589793;
constexpr float Tiny = 1.0e-8f;

// Slots keep their 1-based atom numbering, so slot(o, 22) reads Slot[3]. Only 19 to 31 are valid;
// a smaller number would wrap to a huge unsigned index.
float slot(const Oriented_Object& o, int s) { return o.Slot[static_cast<std::size_t>(s - 19)]; }

// sin(y)/y and its derivative.
void sinc(double y, double& v, double& d) {
    // Near 0 the closed derivative subtracts two numbers close to 1 and divides by y, which loses
    // its digits, and y = 0 would divide by zero. The series avoids both and gives 1 and 0 at y =
    // 0.
    if (std::abs(y) < 1.0e-3) {
        const double y2 = y * y;
        v = 1.0 - y2 / 6.0 + y2 * y2 / 120.0;
        d = y * (-1.0 / 3.0 + y2 / 30.0);
        return;
    }
    v = std::sin(y) / y;
    d = (std::cos(y) - v) / y;
}

// J1(x)/x and its derivative (J0 - 2 J1/x)/x.
void bessel_ratio(double x, double& v, double& d) {
    // The limit is wider than in sinc because the Bessel functions get a single-precision
    // argument, so J0 - 2 J1/x loses its digits sooner. At x = 0 the series gives 1/2 and 0.
    if (std::abs(x) < 1.0e-2) {
        const double x2 = x * x;
        v = 0.5 - x2 / 16.0 + x2 * x2 / 384.0;
        d = x * (-1.0 / 8.0 + x2 / 96.0);
        return;
    }
    const float xf = static_cast<float>(x);
    const double j1 = odx::Bessel_J1(xf), j0 = odx::Bessel_J0(xf);
    v = j1 / x;
    d = (j0 - 2.0 * v) / x;
}

// Each ellipsoid is a solid body with half-axes R, R and eR and volume 4 pi/3 e R^3, and the
// weighted amplitudes add. A point inside several of them counts with the sum of their weights: 1,
// 2 and -3 leave 0 where all three overlap. A radius of 0 removes its term through R^3.
void ellipsoid(const Oriented_Object& o, float Q, float theta, bool der, float& ffr, std::array<float, 12>& d) {
    const float e = slot(o, 22);
    double sum = 0.0, de = 0.0, dth = 0.0;
    for (int i = 0; i < 3; ++i) {
        const float R = slot(o, 19 + i), D = slot(o, 29 + i);
        float dR = 0.0f, dE = 0.0f, dT = 0.0f;
        const float sph = Ellipsoid_Shape_Derivatives(0.0f, R, Q, e, theta, dR, dE, dT, der ? 1 : 0);
        const double r3 = static_cast<double>(R) * R * R;
        sum += D * r3 * sph;
        if (!der) continue;
        d[3 + i] = static_cast<float>(4.1887902047863905 * e * D * (3.0 * R * R * sph + r3 * dR));
        d[9 + i] = static_cast<float>(4.1887902047863905 * e * r3 * sph);   // the shell's own term by its weight
        de += D * r3 * dE;
        dth += D * r3 * dT;
    }
    ffr = static_cast<float>(4.1887902047863905 * e * sum);
    if (!der) return;
    // e acts twice, in the volume and through w in the shape factor, hence the two terms.
    d[6] = static_cast<float>(4.1887902047863905 * (sum + e * de));
    d[0] = static_cast<float>(4.1887902047863905 * e * dth);   // by theta, turned into angle slots later
}

// Hollow cylinder: (4 pi / Q^2) sin(Q H cos t) / sin 2t sum D R J1(Q R sin t), which is
// 2 pi H R^2 sinc(Q H cos t) J1(x)/x per wall, x = Q R sin t, continued to its limits
// along the axis, across it and at Q = 0. The zeros of sin 2t are removable: a fixed 0
// there would wipe out every reflection along or across the axis (00l of a cylinder along
// c), and a solid cylinder (Ri = 0) keeps the derivatives of its other sizes.
void cylinder(const Oriented_Object& o, float Q, float theta, bool der, float& ffr, std::array<float, 12>& d) {
    const double H = slot(o, 21);
    const double st = std::sin(static_cast<double>(theta)), ct = std::cos(static_cast<double>(theta));
    double sv = 0.0, sd = 0.0;
    sinc(Q * H * ct, sv, sd);
    double sum = 0.0, dH = 0.0, dth = 0.0;
    for (int i = 0; i < 2; ++i) {
        const double R = slot(o, 19 + i), D = slot(o, 29 + i);
        double g = 0.0, gd = 0.0;
        bessel_ratio(Q * R * st, g, gd);
        const double term = 2.0 * Pi * H * R * R * sv * g;   // per unit weight
        sum += D * term;
        if (!der) continue;
        // R enters as R^2 and inside x = Q R sin t, whose derivative by R is Q sin t.
        d[3 + i] = static_cast<float>(D * 2.0 * Pi * H * sv * (2.0 * R * g + R * R * gd * Q * st));
        d[9 + i] = static_cast<float>(term);
        // H sinc(Q H cos t) equals sin(Q H cos t)/(Q cos t), so its derivative by H is simply
        // cos(Q H cos t), which also holds where cos t = 0.
        dH += D * 2.0 * Pi * R * R * g * std::cos(Q * H * ct);
        dth += D * 2.0 * Pi * H * R * R * (sd * (-Q * H * st) * g + sv * gd * Q * R * ct);
    }
    ffr = static_cast<float>(sum);
    if (!der) return;
    d[5] = static_cast<float>(dH);
    d[0] = static_cast<float>(dth);
}

void boxes(const Oriented_Object& o, float Q, float theta, float phi, bool der, float& ffr, std::array<float, 12>& d) {
    double sum = 0.0, dth = 0.0, dph = 0.0;
    for (int i = 0; i < 2; ++i) {
        const float D = slot(o, 29 + i);
        float P = 1.0f;
        std::array<float, 5> dp{};
        // Box 0 reads its half-edges from slots 19-21 and box 1 from 22-24. Both are solid and
        // share centre and axes, so their weights add where they overlap.
        Box_Shape_Factor(slot(o, 19 + 3 * i), slot(o, 20 + 3 * i), slot(o, 21 + 3 * i), Q, theta, phi, P, dp);
        sum += D * P;
        if (!der) continue;
        for (int c = 0; c < 3; ++c) d[3 + 3 * i + c] = D * dp[c];
        d[9 + i] = P;
        dth += D * dp[3];
        dph += D * dp[4];
    }
    ffr = static_cast<float>(sum);
    if (!der) return;
    d[0] = static_cast<float>(dth);
    d[1] = static_cast<float>(dph);
}

}  // namespace

// Slots and rotation must be set together from the same table: Oriented_Object_Form_Factor takes
// the direction from Rotation but the rates of the angles from slots 26 and 27. The angles are in
// radians, as they go straight into cos and sin.
void Oriented_Object_Setup(int keyword, const std::array<float, 64>& v, Oriented_Object& o) {
    o = Oriented_Object{};
    o.Keyword = keyword;
    for (int s = 19; s <= 31; ++s) o.Slot[static_cast<std::size_t>(s - 19)] = v[static_cast<std::size_t>(s - 1)];
    // Rz(Phi) Ry(Th.) Rz(Chi), in single precision.
    const float a = v[25], b = v[26], c = v[27];
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                sc = std::sin(c);
    // The columns are the object's axes in the Cartesian frame. The third, (cos Phi sin Th., sin
    // Phi sin Th., cos Th.), does not contain Chi, so Chi only turns the body about its own axis.
    o.Rotation = {{{ca * cb * cc - sa * sc, -ca * cb * sc - sa * cc, ca * sb},
                   {sa * cb * cc + ca * sc, -sa * cb * sc + ca * cc, sa * sb},
                   {-sb * cc, sb * sc, cb}}};
}

// The ellipsoid scatters like a sphere of effective radius R w. With e = 2, w is 2 along the axis
// (theta = 0) and 1 across it; with e = 1, w is 1 everywhere and the derivative by theta vanishes.
float Ellipsoid_Shape_Derivatives(float /*phi*/, float R, float Q, float e, float theta, float& dR, float& de,
                                  float& dtheta, int flag) {
    const double st = std::sin(static_cast<double>(theta)), ct = std::cos(static_cast<double>(theta));
    const double w = std::sqrt(st * st + static_cast<double>(e) * e * ct * ct);
    const double x = static_cast<double>(Q) * R * w;
    dR = de = dtheta = 0.0f;
    // The factor is flat at x = 0, so the zero derivatives set above stand.
    if (std::abs(x) <= Tiny) return 1.0f;
    double v = 1.0, dv = 0.0;
    Sphere_Shape(x, v, dv);
    if (flag != 0) {
        dR = static_cast<float>(dv * Q * w);
        if (w > 0.0) {
            de = static_cast<float>(dv * Q * R * e * ct * ct / w);
            dtheta = static_cast<float>(dv * Q * R * st * ct * (1.0 - static_cast<double>(e) * e) / w);
        }
    }
    return static_cast<float>(v);
}

void Box_Shape_Factor(float a, float b, float c, float Q, float theta, float phi, float& value,
                      std::array<float, 5>& d) {
    d.fill(0.0f);
    value = 1.0f;
    // A vanishing edge ends here with value 1 and zero derivatives, so in boxes such a box still
    // adds its weight to the sum.
    if (std::abs(a) < Tiny || std::abs(b) < Tiny || std::abs(c) < Tiny) return;
    const double st = std::sin(static_cast<double>(theta)), ct = std::cos(static_cast<double>(theta));
    const double sp = std::sin(static_cast<double>(phi)), cp = std::cos(static_cast<double>(phi));
    // Components of the scattering vector on the box's axes; dk_t and dk_p are their derivatives
    // by theta and phi, used in the chain rule below.
    const double k[3] = {Q * st * cp, Q * st * sp, Q * ct};
    const double dk_t[3] = {Q * ct * cp, Q * ct * sp, -Q * st};
    const double dk_p[3] = {-Q * st * sp, Q * st * cp, 0.0};
    const double len[3] = {a, b, c};
    // P = 8 X Y Z with X = a sinc(kx a) = sin(kx a)/kx, continued to kx = 0. A box seen
    // along one of its axes is not special: a fixed 1 there instead of about 8abc would
    // make those reflections jump away from their neighbours.
    double X[3], dXl[3], dXk[3];
    for (int i = 0; i < 3; ++i) {
        double s = 1.0, sd = 0.0;
        sinc(k[i] * len[i], s, sd);
        X[i] = len[i] * s;
        // Since X = sin(k a)/k, its derivative by a is cos(k a); the one by k is a^2 times the
        // derivative of sinc.
        dXl[i] = std::cos(k[i] * len[i]);
        dXk[i] = len[i] * len[i] * sd;
    }
    value = static_cast<float>(8.0 * X[0] * X[1] * X[2]);
    double dt = 0.0, dp = 0.0;
    for (int i = 0; i < 3; ++i) {
        // The other two factors are multiplied afresh because dividing value by X[i] would fail
        // where X[i] is 0, as at k a = pi.
        const double others = 8.0 * X[(i + 1) % 3] * X[(i + 2) % 3];
        d[static_cast<std::size_t>(i)] = static_cast<float>(others * dXl[i]);
        dt += others * dXk[i] * dk_t[i];
        dp += others * dXk[i] * dk_p[i];
    }
    d[3] = static_cast<float>(dt);
    d[4] = static_cast<float>(dp);
}

void Oriented_Shape_Factor(const Oriented_Object& o, float Q, float theta, float phi, bool der, float& ffr,
                           std::array<float, 12>& d) {
    // Clearing comes first because a shape writes only the slots it uses; a slot foreign to it
    // must report 0.
    d.fill(0.0f);
    ffr = 1.0f;
    switch (o.Keyword) {
        case 3: ellipsoid(o, Q, theta, der, ffr, d); break;
        case 4: cylinder(o, Q, theta, der, ffr, d); break;
        case 2: boxes(o, Q, theta, phi, der, ffr, d); break;
        default: return;   // no shape function: 1
    }
    // Until here d[0] and d[1] hold the derivatives by theta and phi.
}

void Oriented_Object_Form_Factor(const Oriented_Object& o, const odx::Cell_Type& cell, float s2,
                                 const odx::Vec3& hrot, bool der, float& ffr, std::array<float, 12>& d) {
    // Only the length comes from s2, while the direction comes from hrot, so both must belong to
    // the same reflection. s2 = 0.0625 gives Q = 4 pi * 0.25 = 3.1416.
    const float Q = static_cast<float>(Four_Pi * std::sqrt(static_cast<double>(s2)));
    // Cartesian scattering vector 2 pi (Orth_Cr)^T h, then its components on the object's axes.
    // Indices are reciprocal components: Orth_Cr itself, applied to h, would give the
    // direction of the direct vector [hkl], wrong in oblique cells; the 2 pi makes |q| = Q
    // for the angle rates below.
    double q[3];
    for (int r = 0; r < 3; ++r) {
        q[r] = 0.0;
        for (int c = 0; c < 3; ++c) q[r] += static_cast<double>(cell.Orth_Cr_cel[c][r]) * hrot[c];
        q[r] *= 2.0 * Pi;
    }
    double qo[3];
    // The transpose of Rotation, since the object's axes are its columns.
    for (int r = 0; r < 3; ++r) qo[r] = o.Rotation[0][r] * q[0] + o.Rotation[1][r] * q[1] + o.Rotation[2][r] * q[2];
    const double qn = std::sqrt(qo[0] * qo[0] + qo[1] * qo[1] + qo[2] * qo[2]);
    double theta = 0.0;
    if (Q > Tiny && qn > 0.0) theta = std::acos(std::clamp(qo[2] / qn, -1.0, 1.0));  // a zero vector would divide by zero; rounding past 1 would give acos a NaN angle
    double phi;
    // atan covers only the half-plane qo[0] > 0, so pi is added on the other side: qo = (-1, 1, 0)
    // gives -pi/4 + pi = 3 pi/4. The jump of 2 pi between branches does not matter, as phi enters
    // the box factor only through sin and cos.
    if (std::abs(qo[0]) > Tiny) phi = std::atan(qo[1] / qo[0]) + (qo[0] < 0.0 ? Pi : 0.0);
    else phi = qo[1] > 0.0 ? Pi / 2.0 : -Pi / 2.0;
    Oriented_Shape_Factor(o, Q, static_cast<float>(theta), static_cast<float>(phi), der, ffr, d);
    if (!der) return;
    // Copied out because d[0] and d[1] are overwritten with the angle slots below.
    const double dF_dt = d[0], dF_dp = d[1];
    // Exact rates of the polar angles of qo with respect to Phi (a) and Th. (b); Chi
    // turns the azimuth back: d phi / d Chi = -1.
    const double a = slot(o, 26), b = slot(o, 27);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // r1, up and v are the components of q after undoing Phi and Th. but not Chi. So v equals
    // qo[2] and fixes theta, while the azimuth phi is the polar angle of (r1, up) minus Chi.
    const double u = q[0] * ca + q[1] * sa, up = q[1] * ca - q[0] * sa;
    const double r1 = u * cb - q[2] * sb, v = u * sb + q[2] * cb;
    const double D = qn > 0.0 ? 1.0 - v * v / (qn * qn) : 0.0;
    double ta = 0.0, tb = 0.0, pa = 0.0, pb = 0.0;
    // D is sin^2(theta). On the object's axis the rates of theta become 0/0, so they stay 0 within
    // about 1e-4 rad of it.
    if (D > 1.0e-8) {
        // The derivative of v is up sin Th. by Phi and r1 by Th.; the acos adds the factor -1/(qn
        // sin(theta)).
        ta = -up * sb / (qn * std::sqrt(D));
        tb = -r1 / (qn * std::sqrt(D));
    }
    const double den = r1 * r1 + up * up;
    if (std::abs(den) > 1.0e-8) {
        // Rates of the angle of (r1, up), from d up/d Phi = -u, d r1/d Phi = up cos Th. and d r1/d
        // Th. = -v.
        pa = -(r1 * u + up * up * cb) / den;
        pb = up * v / den;
    }
    d[0] = static_cast<float>(ta * dF_dt + pa * dF_dp);
    d[1] = static_cast<float>(tb * dF_dt + pb * dF_dp);
    d[2] = static_cast<float>(-dF_dp);
}

namespace {

void write_banner() {
    const int u = Species_Listing_Unit;
    rt::write(u, "(A)", "");
    rt::write(u, "(33X,A)", "Form factor option");
    rt::write(u, "(A)", "");
    rt::write(u, "(15X,A)", std::string(52, '='));
    rt::write(u, "(A)", "");
}

void list_object(int atom, const Oriented_Object& o) {
    const int u = Species_Listing_Unit;
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const auto& v = ar.Atom_Parameter_Table;
    std::string label = ar.Atom;
    // Pads the name to six characters so that the columns line up; a longer name is cut.
    label.resize(6, ' ');
    const auto s = [&](int k) { return slot(o, k); };
    // Other kinds are cached by fill but print nothing.
    if (o.Keyword < 2 || o.Keyword > 4) return;
    rt::write(u, "(A)", "");
    rt::write(u, "(A,A,4X,3F8.5)", " ==> ", label, v[0], v[1], v[2]);
    if (o.Keyword == 3) {
        rt::write(u, "(A,F6.3,A,F6.3,A,F6.3,A,F7.3)", "       R1=", s(19), "   R2=", s(20), "   R3=", s(21),
                  "   Exc.=", s(22));
        rt::write(u, "(A,F6.3,A,F6.3,A,F6.3)", "       Th.=", s(27), "   Phi=", s(26), "   Chi=", s(28));
        rt::write(u, "(A,F8.3,A,F8.3,A,F8.3)", "       D.sh1.=", s(29), "   D.sh2=", s(30), "   D.sh3=", s(31));
    } else if (o.Keyword == 4) {
        rt::write(u, "(A,F7.3,A,F7.3,A,F7.3)", "         Rint.=", s(19), "   Rext.=", s(20), "   Height=", s(21));
        rt::write(u, "(A,F6.3,A,F6.3,A,F6.3)", "         Th.=", s(27), "   Phi=", s(26), "   Chi=", s(28));
        rt::write(u, "(A,F8.3,A,F8.3)", "         D.Sh1=", s(29), "   D.sh2=", s(30));
    } else {
        rt::write(u, "(A,F6.3,A,F6.3,A,F6.3)", "         XL1=", s(19), "   YL1=", s(20), "   ZL1=", s(21));
        rt::write(u, "(A,F6.3,A,F6.3,A,F6.3)", "         XL2=", s(22), "   YL2=", s(23), "   ZL2=", s(24));
        rt::write(u, "(A,F6.3,A,F6.3,A,F6.3)", "         Th.=", s(27), "   Phi=", s(26), "   Chi=", s(28));
        rt::write(u, "(A,F8.3,A,F8.3)", "         D.Sh1=", s(29), "   D.sh2=", s(30));
    }
}

[[noreturn]] void too_many_objects() {
    Write_Message(rt::format_whole("(A,I3)", " => Number of objects greater than the maximum:", Max_Objects));
    Stop_Warning(" Too many form factors ", 1);
    std::abort();
}

// Refills the entry even if it is valid, so callers that want the cached copy must test
// Object_Cache_Valid first.
void fill(int atom, int keyword) {
    Oriented_Object& o = Object_Cache[static_cast<std::size_t>(atom - 1)];
    Oriented_Object_Setup(keyword, Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Parameter_Table, o);
    Object_Cache_Valid[static_cast<std::size_t>(atom - 1)] = true;
    list_object(atom, o);
}

// Numbers count from 1 and 0 means no match. Object_Form_Factor then takes the oriented path,
// where Oriented_Shape_Factor returns 1 without derivatives.
int keyword_number(const std::string& typ) {
    for (int w = 1; w <= static_cast<int>(Form_Factor_Keywords.size()); ++w)
        if (typ == Form_Factor_Keywords[static_cast<std::size_t>(w - 1)]) return w;
    return 0;
}

}  // namespace

// An entry is found by atom number alone: while it is valid, neither changed parameters nor
// another keyword refill it until Object_Form_Cycle changes. The pointer leads into the shared
// cache, so a later fill of the same atom changes what it shows.
const Oriented_Object* Cached_Oriented_Object(int atom, int keyword) {
    Object_Banner_Written = false;
    if (Object_Form_Cycle != Object_Cache_Cycle) {
        Object_Cache_Valid.fill(false);
        Object_Cache_Cycle = Object_Form_Cycle;
    }
    if (atom > Max_Objects || atom < 1) too_many_objects();  // below 1: before the cache, as fatal
    if (!Object_Cache_Valid[static_cast<std::size_t>(atom - 1)]) {
        if (!Object_Banner_Written) {
            write_banner();
            Object_Banner_Written = true;
        }
        fill(atom, keyword);
    }
    return &Object_Cache[static_cast<std::size_t>(atom - 1)];
}

// Leaves Object_Cache_Cycle alone: if the cycle number has moved on, the next
// Cached_Oriented_Object call discards this entry and fills it again.
void Object_Setup_Report(int atom, int keyword) {
    write_banner();
    if (atom > Max_Objects || atom < 1) too_many_objects();
    fill(atom, keyword);
}

void Object_Form_Factor(int pattern, int phase, int species, int atom, float s2, const odx::Vec3& hrot,
                        float& ffr, float& ffi, float* dffr, float* dffi) {
    // put writes refined slots only, so the remaining elements rely on this clearing.
    if (dffr != nullptr) std::fill(dffr, dffr + 64, 0.0f);
    if (dffi != nullptr) std::fill(dffi, dffi + 64, 0.0f);
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const auto& v = ar.Atom_Parameter_Table;
    const int kw = keyword_number(ar.Typ);
    const bool der = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                     !Fixed_Structure[static_cast<std::size_t>(phase - 1)];
    const auto& numbers = Atom_Numbers[static_cast<std::size_t>(atom - 1)];
    const auto put = [&](float* arr, int s, float value, bool on) {
        if (arr != nullptr && on && numbers[static_cast<std::size_t>(s - 1)] != 0) arr[s - 1] = value;
    };
    if (kw == 1 || kw == 7 || kw == 8 || (kw >= 9 && kw <= 15)) {
        const Chemical_Species* chem = nullptr;
        // Species arrive as negative numbers: -3 selects Species[2]. Zero or a positive number
        // leaves chem null.
        if (species < 0 && -species <= N_SPE)  // outside the species table: no species
            chem = &Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)]
                        .Species[static_cast<std::size_t>(-species - 1)];
        const bool electrons =
            std::abs(Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(pattern - 1)]
                         .Jtyp) == 4;
        Object_Form_Result r;
        Isotropic_Object_Form_Factor(kw, v[18], v[19], v[20], chem, electrons, s2, r);
        ffr = r.ffr;
        ffi = r.ffi;
        const bool on = kw == 7 || der;   // spheres write theirs whenever the slot is refined
        for (int q = 0; q < 2; ++q) {
            put(dffr, 19 + q, r.dffr[static_cast<std::size_t>(q)], on);
            put(dffi, 19 + q, r.dffi[static_cast<std::size_t>(q)], on);
        }
        return;
    }
    // Ellipsoid, cylinder and box are centred on the atom and symmetric about it, so their
    // transforms are real.
    ffi = 0.0f;
    const Oriented_Object* o = Cached_Oriented_Object(atom, kw);
    std::array<float, 12> d{};
    Oriented_Object_Form_Factor(*o, Phase_Records[static_cast<std::size_t>(phase - 1)].Cell, s2, hrot,
                                der && dffr != nullptr, ffr, d);
    // d follows the order of Oriented_Output_Slots: d[3] belongs to slot 19 and lands in dffr[18].
    for (std::size_t i = 0; i < d.size(); ++i) put(dffr, Oriented_Output_Slots[i], d[i], der);
}

}  // namespace korvane
