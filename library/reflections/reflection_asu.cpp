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
    while (!s.empty() && s.back() == ' ') s.pop_back();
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
// decreasing lexicographic order stands for the class.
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

}  // namespace

char Monoclinic_Unique_Axis(const Space_Group_Type& spg) {
    std::string t = spg.Info.substr(0, std::min<std::size_t>(2, spg.Info.size()));
    std::size_t a = t.find_first_not_of(' ');
    t = a == std::string::npos ? std::string() : t.substr(a);
    char c = t.empty() ? ' ' : t[0];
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
        if (!t.empty()) c = t[0];
    }
    return monoclinic(h, c);
}

Vec3i Laue_Asu_Orthorhombic(const Vec3i& h) {
    if (is_zero(h)) return zero;
    const Vec3i f = fold(h, 0, 1, 2);
    return (f[1] >= 0 && f[2] >= 0) ? f : zero;
}

Vec3i Laue_Asu_Tetragonal(const Vec3i& h, std::string_view laue) {
    if (is_zero(h)) return zero;
    const std::string t = class_text(laue);
    const Vec3i f = fold(h, 0, 1, 2);
    if (t == "4/m") {
        if ((f[0] == 0 && f[1] >= 0 && f[2] >= 0) || (f[0] > 0 && f[1] > 0 && f[2] >= 0)) return f;
        return zero;
    }
    if (t == "4/mmm") return (f[1] >= 0 && f[2] >= 0 && f[0] >= f[1]) ? f : zero;
    return zero;
}

Vec3i Laue_Asu_Trigonal(const Vec3i& h, std::string_view laue) {
    if (is_zero(h)) return zero;
    const std::string t = class_text(laue);
    const Vec3i f = fold(h, 0, 1, 2);
    const int fh = f[0], fk = f[1], fl = f[2];
    if (t == "-3") {
        if ((fh + fk > 0 && fl > 0) || (fh == 0 && fk == 0 && fl > 0) || (fh > 0 && fk >= 0 && fl == 0)) return f;
        return zero;
    }
    if (t == "-3m") {
        if ((fh >= fk && fk >= 0) || (fk > 0 && fl > 0)) return f;
        return zero;
    }
    if (t == "-31m") {
        if ((fh >= fk && fk > 0) || (fk == 0 && fl >= 0)) return f;
        return zero;
    }
    return zero;
}

Vec3i Laue_Asu_Hexagonal(const Vec3i& h, std::string_view laue) {
    if (is_zero(h)) return zero;
    const std::string t = class_text(laue);
    const Vec3i f = fold(h, 0, 1, 2);
    if (t == "6/m") {
        if ((f[0] == 0 && f[1] >= 0 && f[2] >= 0) || (f[0] > 0 && f[1] > 0 && f[2] >= 0)) return f;
        return zero;
    }
    if (t == "6/mmm") return (f[1] >= 0 && f[2] >= 0 && f[0] >= f[1]) ? f : zero;
    return zero;
}

Vec3i Laue_Asu_Cubic(const Vec3i& h, std::string_view laue) {
    if (is_zero(h)) return zero;
    const std::string t = class_text(laue);
    const Vec3i f = fold(h, 0, 1, 2);
    const int fh = f[0], fk = f[1], fl = f[2];
    if (t == "m-3") {
        if (fl >= 0 && fh >= fl && (fk == fl || (fl < fh && fl < fk))) return f;
        return zero;
    }
    if (t == "m-3m") return (fh >= fk && fk >= fl && fl >= 0) ? f : zero;
    return zero;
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
    if (n >= 75 && n <= 88) return Laue_Asu_Tetragonal(h, "4/m");
    if (n >= 89 && n <= 142) return Laue_Asu_Tetragonal(h, "4/mmm");
    if (n >= 143 && n <= 167 && Rhombohedral_Axes(spg)) return rhombohedral(h, spg);
    if (n >= 143 && n <= 148) return Laue_Asu_Trigonal(h, "-3");
    switch (n) {
        case 149: case 151: case 153: case 157: case 159: case 162: case 163:
            return Laue_Asu_Trigonal(h, "-31m");
        default: break;
    }
    if (n >= 150 && n <= 167) return Laue_Asu_Trigonal(h, "-3m");
    if (n >= 168 && n <= 176) return Laue_Asu_Hexagonal(h, "6/m");
    if (n >= 177 && n <= 194) return Laue_Asu_Hexagonal(h, "6/mmm");
    if (n >= 195 && n <= 206) return Laue_Asu_Cubic(h, "m-3");
    if (n >= 207 && n <= 230) return Laue_Asu_Cubic(h, "m-3m");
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
