// Lattice centring translations and lattice-vector tests.
#include "spacegroups/lattice_centring.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "math/math_state.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

namespace {
constexpr float h = 0.5f;
constexpr float t1 = 1.0f / 3.0f;
constexpr float t2 = 2.0f / 3.0f;

// Measures the distance to the nearest integer instead of truncating, so 0.9999 and 1.0001 both
// pass at a tolerance of 1e-3.
bool integral(const Vec3& v, float tol) {
    for (float x : v)
        if (std::fabs(x - std::nearbyint(x)) > tol) return false;
    return true;
}
}  // namespace

// Builds the result in a local set and assigns it only on success, so an unknown letter leaves
// `set` untouched.
bool Standard_Lattice_Centring(char letter, Lattice_Centring_Set& set) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    Lattice_Centring_Set s;
    s.Lattice_Letter = std::string(1, c);
    switch (c) {
        case 'P': s.Lattice_Index = 1; break;
        case 'A': s.Lattice_Index = 2; s.Translations.push_back({0.0f, h, h}); break;
        case 'B': s.Lattice_Index = 3; s.Translations.push_back({h, 0.0f, h}); break;
        case 'C': s.Lattice_Index = 4; s.Translations.push_back({h, h, 0.0f}); break;
        case 'I': s.Lattice_Index = 5; s.Translations.push_back({h, h, h}); break;
        case 'R':
            s.Lattice_Index = 6;
            s.Translations.push_back({t2, t1, t1});
            s.Translations.push_back({t1, t2, t2});
            break;
        case 'F':
            s.Lattice_Index = 7;
            s.Translations.push_back({0.0f, h, h});
            s.Translations.push_back({h, 0.0f, h});
            s.Translations.push_back({h, h, 0.0f});
            break;
        default: return false;
    }
    // The default set already holds (0,0,0), so the size counts it: 1 for P, 2 for I, 3 for R, 4
    // for F.
    s.Num_Lattice = static_cast<int>(s.Translations.size());
    set = s;
    return true;
}

namespace {
// Skips the centric sign, so "-P 2ybc" gives P. A symbol with no letter gives a blank, which
// Standard_Lattice_Centring refuses.
char lattice_letter_of(std::string_view symbol) {
    for (char c : symbol)
        if (c != ' ' && c != '-') return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ' ';
}
}  // namespace

void Lattice_Centring_Vectors(std::string_view symbol, int count, const std::vector<Vec3>& vectors) {
    char c = lattice_letter_of(symbol);
    if (c == 'Z' || c == 'X') {
        if (count <= 1 && vectors.empty()) {
            Current_Lattice_Centring.Num_Lattice = 1;
            Set_Symmetry_Error("Unconventional Lattice Symbol Z needs centring vectors");
            return;
        }
        Lattice_Centring_Set s;
        s.Lattice_Letter = "Z";
        s.Lattice_Index = 8;
        // `count` includes (0,0,0) but `vectors` does not, so a count of 4 takes three vectors. A
        // count of 1 or less means all of them.
        int n = count > 1 ? count - 1 : static_cast<int>(vectors.size());
        for (int i = 0; i < n && i < static_cast<int>(vectors.size()); ++i) s.Translations.push_back(vectors[i]);
        s.Num_Lattice = static_cast<int>(s.Translations.size());
        Current_Lattice_Centring = s;
        return;
    }
    Lattice_Centring_Set s;
    if (!Standard_Lattice_Centring(c, s)) {
        Current_Lattice_Centring.Num_Lattice = 1;
        Set_Symmetry_Error(std::string("Wrong Lattice Symbol ") + c);
        return;
    }
    Current_Lattice_Centring = s;
}

void Lattice_Centring_Vectors(std::string_view symbol) { Lattice_Centring_Vectors(symbol, 0, {}); }

// Here `count` leaves out (0,0,0), unlike in Lattice_Centring_Vectors. No vectors at all means P.
char Lattice_Type_From_Vectors(int count, const std::vector<Vec3>& vectors) {
    // a count above the vectors held would read past them
    int n = std::min<int>(count, static_cast<int>(vectors.size()));
    if (n <= 0) return 'P';
    const char letters[] = {'A', 'B', 'C', 'I', 'R', 'F'};
    for (char l : letters) {
        Lattice_Centring_Set s;
        Standard_Lattice_Centring(l, s);
        // Compares counts without (0,0,0): one vector can match only A, B, C or I, two only R,
        // three only F.
        if (s.Num_Lattice - 1 != n) continue;
        bool all = true;
        for (int i = 0; i < n && all; ++i) {
            bool found = false;
            for (int k = 1; k < s.Num_Lattice && !found; ++k) {
                // Differences are tested modulo whole cells, so (0, -0.5, 0.5) matches A. The
                // tolerance of 1e-3 also accepts rounded input such as 0.333 for 1/3. Starting at
                // k = 1 skips (0,0,0).
                Vec3 d{vectors[i][0] - s.Translations[k][0], vectors[i][1] - s.Translations[k][1],
                       vectors[i][2] - s.Translations[k][2]};
                found = integral(d, 1.0e-3f);
            }
            all = found;
        }
        if (all) return l;
    }
    return 'Z';
}

// The whole-cell test comes first, so the result does not depend on whether `centring` lists
// (0,0,0).
bool Is_Lattice_Vector(const Vec3& v, const std::vector<Vec3>& centring) {
    if (integral(v, Math_Epsilon)) return true;
    for (const Vec3& c : centring) {
        Vec3 d{v[0] - c[0], v[1] - c[1], v[2] - c[2]};
        if (integral(d, Math_Epsilon)) return true;
    }
    return false;
}

bool Is_Lattice_Vector(const Vec3& v, std::string_view letter) {
    char c = lattice_letter_of(letter);
    // Z has no standard vectors, so the answer depends on the last centring stored in the shared
    // state.
    if (c == 'Z') return Is_Lattice_Vector(v, Current_Lattice_Centring.Translations);
    Lattice_Centring_Set s;
    // A letter without a standard set is treated as primitive: only whole-cell vectors pass.
    if (!Standard_Lattice_Centring(c, s)) return integral(v, Math_Epsilon);
    return Is_Lattice_Vector(v, s.Translations);
}

}  // namespace odx
