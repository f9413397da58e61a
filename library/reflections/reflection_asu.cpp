#include "reflections/reflection_asu.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "reflections/reflection_records.h"

namespace odx {

namespace {

constexpr Vec3i zero{0, 0, 0};

// Fold: at the first non-zero index of the order (0-based indices), a
// negative value negates the triple.
Vec3i fold(const Vec3i& h, int i1, int i2, int i3) {
    for (int i : {i1, i2, i3}) {
        if (h[i] > 0) return h;
        if (h[i] < 0) return {-h[0], -h[1], -h[2]};
    }
    return h;
}

std::string class_text(std::string_view t) {
    std::size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::string s(t.substr(a));
    while (!s.empty() && s.back() == ' ') s.pop_back();  // back() of an empty text would read before it
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_zero(const Vec3i& h) { return h[0] == 0 && h[1] == 0 && h[2] == 0; }

Vec3i monoclinic(const Vec3i& h, char axis) {
    if (is_zero(h)) return zero;
    switch (axis) {
        case 'b': {
            const Vec3i f = fold(h, 2, 1, 0);
            if ((f[2] > 0 && f[1] >= 0) || (f[2] == 0 && f[0] >= 0)) return f;
            return zero;
        }
        case 'c': {
            const Vec3i f = fold(h, 2, 1, 0);
            if (f[1] > 0 || (f[1] == 0 && f[0] >= 0)) return f;
            return zero;
        }
        case 'a': {
            // Classes {hkl, h-k-l, -hkl, -h-k-l}: h >= 0 with l > 0, or l = 0 and k >= 0.
            const Vec3i f = fold(h, 0, 2, 1);
            if (f[0] >= 0 && (f[2] > 0 || (f[2] == 0 && f[1] >= 0))) return f;
            return zero;
        }
        default:
            return zero;
    }
}

// Rhombohedral axes: the member of the Laue orbit of h (images under the
// rotations of the reduced set and their negatives) that comes first in
// decreasing lexicographic order stands for the class. The -3 and -3m regions
// are drawn on hexagonal indices and do not fit rhombohedral ones: in R -3:R
// they accept both 0 0 1 and its equivalent 1 0 0 and no member at all of the
// class of 1 -1 0, so the unique lists would repeat reflections and lose others.
Vec3i rhombohedral(const Vec3i& h, const Space_Group_Type& spg) {
    if (is_zero(h)) return zero;
    Vec3i best = h;
    const int n = std::min<int>(spg.NumOps, static_cast<int>(spg.SymOp.size()));
    for (int i = 0; i < n; ++i) {
        const Vec3i k = Rotate_Reflection(h, spg.SymOp[i].Rot);
        const Vec3i m{-k[0], -k[1], -k[2]};
        if (k > best) best = k;
        if (m > best) best = m;
    }
    if (best == h) return h;
    const Vec3i mh{-h[0], -h[1], -h[2]};
    if (best == mh) return mh;
    return zero;
}

enum class Laue_Region { none, m4, m4mmm, m3bar, m3m, m31m, m6, m6mmm, mm3, mm3m };

Laue_Region region_of(std::string_view text) {
    const std::string t = class_text(text);
    if (t == "4/m") return Laue_Region::m4;
    if (t == "4/mmm") return Laue_Region::m4mmm;
    if (t == "-3") return Laue_Region::m3bar;
    if (t == "-3m") return Laue_Region::m3m;
    if (t == "-31m") return Laue_Region::m31m;
    if (t == "6/m") return Laue_Region::m6;
    if (t == "6/mmm") return Laue_Region::m6mmm;
    if (t == "m-3") return Laue_Region::mm3;
    if (t == "m-3m") return Laue_Region::mm3m;
    return Laue_Region::none;
}

// The regions of the axial and cubic classes on the triple folded in the order h, k, l.
Vec3i region(const Vec3i& h, Laue_Region c) {
    if (is_zero(h)) return zero;
    const Vec3i f = fold(h, 0, 1, 2);
    const int fh = f[0], fk = f[1], fl = f[2];
    bool in = false;
    switch (c) {
        case Laue_Region::m4:
        case Laue_Region::m6:
            in = (fh == 0 && fk >= 0 && fl >= 0) || (fh > 0 && fk > 0 && fl >= 0);
            break;
        case Laue_Region::m4mmm:
        case Laue_Region::m6mmm:
            in = fk >= 0 && fl >= 0 && fh >= fk;
            break;
        case Laue_Region::m3bar:
            in = (fh + fk > 0 && fl > 0) || (fh == 0 && fk == 0 && fl > 0) || (fh > 0 && fk >= 0 && fl == 0);
            break;
        case Laue_Region::m3m:
            in = (fh >= fk && fk >= 0) || (fk > 0 && fl > 0);
            break;
        case Laue_Region::m31m:
            in = (fh >= fk && fk > 0) || (fk == 0 && fl >= 0);
            break;
        case Laue_Region::mm3:
            in = fl >= 0 && fh >= fl && (fk == fl || (fl < fh && fl < fk));
            break;
        case Laue_Region::mm3m:
            in = fh >= fk && fk >= fl && fl >= 0;
            break;
        case Laue_Region::none:
            break;
    }
    return in ? f : zero;
}

bool is_class(Laue_Region c, std::initializer_list<Laue_Region> allowed) {
    for (Laue_Region a : allowed)
        if (a == c) return true;
    return false;
}

}  // namespace

char Monoclinic_Unique_Axis(const Space_Group_Type& spg) {
    std::string t = spg.Info.substr(0, std::min<std::size_t>(2, spg.Info.size()));
    std::size_t a = t.find_first_not_of(' ');
    t = a == std::string::npos ? std::string() : t.substr(a);
    char c = t.empty() ? ' ' : t[0];  // t[0] of an empty text would read past it
    if (c == '-') c = t.size() > 1 ? t[1] : ' ';
    return c;
}

bool Rhombohedral_Axes(const Space_Group_Type& spg) {
    switch (spg.NumSpg) {
        case 146: case 148: case 155: case 160: case 161: case 166: case 167: break;
        default: return false;
    }
    const std::string laue = class_text(spg.Laue);
    if (laue == "-3 r" || laue == "-3m r") return true;
    const std::string info = class_text(spg.Info);
    return !info.empty() && info[0] == 'r';
}

Vec3i Laue_Asu_Triclinic(const Vec3i& h) {
    if (is_zero(h)) return zero;
    return fold(h, 2, 0, 1);
}

Vec3i Laue_Asu_Monoclinic(const Vec3i& h, std::optional<std::string_view> axis) {
    char c = 'b';
    if (axis) {
        const std::string t = class_text(*axis);
        if (!t.empty()) c = t[0];  // t[0] of an empty text would read past it
    }
    return monoclinic(h, c);
}

Vec3i Laue_Asu_Orthorhombic(const Vec3i& h) {
    if (is_zero(h)) return zero;
    const Vec3i f = fold(h, 0, 1, 2);
    return (f[1] >= 0 && f[2] >= 0) ? f : zero;
}

Vec3i Laue_Asu_Tetragonal(const Vec3i& h, std::string_view laue) {
    const Laue_Region c = region_of(laue);
    return is_class(c, {Laue_Region::m4, Laue_Region::m4mmm}) ? region(h, c) : zero;
}

Vec3i Laue_Asu_Trigonal(const Vec3i& h, std::string_view laue) {
    const Laue_Region c = region_of(laue);
    return is_class(c, {Laue_Region::m3bar, Laue_Region::m3m, Laue_Region::m31m}) ? region(h, c) : zero;
}

Vec3i Laue_Asu_Hexagonal(const Vec3i& h, std::string_view laue) {
    const Laue_Region c = region_of(laue);
    return is_class(c, {Laue_Region::m6, Laue_Region::m6mmm}) ? region(h, c) : zero;
}

Vec3i Laue_Asu_Cubic(const Vec3i& h, std::string_view laue) {
    const Laue_Region c = region_of(laue);
    return is_class(c, {Laue_Region::mm3, Laue_Region::mm3m}) ? region(h, c) : zero;
}

Vec3i Laue_Asu_Reflection(const Vec3i& h, const Space_Group_Type& spg) {
    const int n = spg.NumSpg;
    if (n >= 1 && n <= 2) return Laue_Asu_Triclinic(h);
    if (n >= 3 && n <= 15) {
        char c = Monoclinic_Unique_Axis(spg);
        if (c != 'a' && c != 'b' && c != 'c') c = 'b';
        return monoclinic(h, c);
    }
    if (n >= 16 && n <= 74) return Laue_Asu_Orthorhombic(h);
    if (n >= 75 && n <= 88) return region(h, Laue_Region::m4);
    if (n >= 89 && n <= 142) return region(h, Laue_Region::m4mmm);
    if (n >= 143 && n <= 167 && Rhombohedral_Axes(spg)) return rhombohedral(h, spg);
    if (n >= 143 && n <= 148) return region(h, Laue_Region::m3bar);
    switch (n) {
        case 149: case 151: case 153: case 157: case 159: case 162: case 163:
            return region(h, Laue_Region::m31m);
        default: break;
    }
    if (n >= 150 && n <= 167) return region(h, Laue_Region::m3m);
    if (n >= 168 && n <= 176) return region(h, Laue_Region::m6);
    if (n >= 177 && n <= 194) return region(h, Laue_Region::m6mmm);
    if (n >= 195 && n <= 206) return region(h, Laue_Region::mm3);
    if (n >= 207 && n <= 230) return region(h, Laue_Region::mm3m);
    if (n == 231) return zero;
    // Any other number: by the Laue-class text, compared as five characters.
    std::string laue = spg.Laue.substr(0, std::min<std::size_t>(5, spg.Laue.size()));
    laue.resize(5, ' ');
    if (laue == "-1   ") return Laue_Asu_Triclinic(h);
    if (laue == "2/m  ") return monoclinic(h, 'b');
    if (laue == "mmm  ") return Laue_Asu_Orthorhombic(h);
    if (laue == "4/m  " || laue == "4/mmm") return Laue_Asu_Tetragonal(h, laue);
    if (laue == "-3   " || laue == "-3m  ") return Laue_Asu_Trigonal(h, laue);
    if (laue == "6/m  " || laue == "6/mmm") return Laue_Asu_Hexagonal(h, laue);
    if (laue == "m-3  " || laue == "m-3m ") return Laue_Asu_Cubic(h, laue);
    return zero;
}

Vec3i Asu_Equivalent_Reflection(const Vec3i& h, const Space_Group_Type& spg) {
    Vec3i k = h;
    const int n = std::min<int>(spg.NumOps, static_cast<int>(spg.SymOp.size()));
    for (int i = 0; i < n; ++i) {
        k = Rotate_Reflection(h, spg.SymOp[i].Rot);
        const Vec3i a = Laue_Asu_Reflection(k, spg);
        if (!is_zero(a)) return a;
    }
    return k;
}

}  // namespace odx
