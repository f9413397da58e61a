// Exact closure of space-group generators. The group is held as one
// representative per rotation (in the order in which the closure by right
// multiplication meets the rotations) and the subgroup T of its pure
// translations: every operator is a representative plus an element of T. T is
// the normal closure of the translations that products of representatives and
// generators differ by from the representative of their rotation (Schreier),
// so a 192-operator group costs a closure over its 48 rotations only.
#include "spacegroups/exact_operators.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/math_state.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/space_group_record.h"

namespace odx {

namespace {

constexpr int grid = Translation_Grid;
constexpr int max_operators = 192;
constexpr int max_rotation_entry = Max_Rotation_Entry;
constexpr int Scratch_Generators = 16;  // generators kept at most: each at least doubles the group

constexpr std::array<float, grid> grid_values = [] {
    std::array<float, grid> v{};
    for (int k = 0; k < grid; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(k) / static_cast<float>(grid);
    return v;
}();

constexpr Mat3i inversion_rotation{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

inline int wrap(int x) {
    x %= grid;
    return x < 0 ? x + grid : x;
}

using Translation = std::array<int, 3>;

inline int pack(const Translation& t) { return (t[0] * grid + t[1]) * grid + t[2]; }
inline Translation unpack(int p) { return {p / (grid * grid), (p / grid) % grid, p % grid}; }

inline int packed_difference(const Translation& a, const Translation& b) {
    return pack({wrap(a[0] - b[0]), wrap(a[1] - b[1]), wrap(a[2] - b[2])});
}

inline void multiply(const Exact_Operator& a, const Exact_Operator& b, Exact_Operator& c) {
    for (int i = 0; i < 3; ++i) {
        const auto& ra = a.Rot[static_cast<std::size_t>(i)];
        for (int j = 0; j < 3; ++j)
            c.Rot[i][j] = ra[0] * b.Rot[0][j] + ra[1] * b.Rot[1][j] + ra[2] * b.Rot[2][j];
        c.Tr[static_cast<std::size_t>(i)] = wrap(ra[0] * b.Tr[0] + ra[1] * b.Tr[1] + ra[2] * b.Tr[2] + a.Tr[i]);
    }
}

inline bool same_rotation(const Mat3i& a, const Mat3i& b) {
    bool same = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) same &= a[i][j] == b[i][j];
    return same;
}

// Rotations here are bounded (entries within 1000): no overflow.
inline long long determinant(const Mat3i& r) {
    return static_cast<long long>(r[0][0]) * (static_cast<long long>(r[1][1]) * r[2][2] - static_cast<long long>(r[1][2]) * r[2][1]) -
           static_cast<long long>(r[0][1]) * (static_cast<long long>(r[1][0]) * r[2][2] - static_cast<long long>(r[1][2]) * r[2][0]) +
           static_cast<long long>(r[0][2]) * (static_cast<long long>(r[1][0]) * r[2][1] - static_cast<long long>(r[1][1]) * r[2][0]);
}

inline bool bounded(const Mat3i& r) {
    for (const auto& row : r)
        for (int e : row)
            if (e > max_rotation_entry || e < -max_rotation_entry) return false;
    return true;
}

// Rotation entries as 7-bit fields of one word: a key that tells matrices
// with entries within +-63 apart; larger entries are compared in full.
inline std::uint64_t rotation_key(const Mat3i& r, bool& large) {
    std::uint64_t k = 0;
    for (const auto& row : r)
        for (int e : row) {
            large |= e > 63 || e < -63;
            k = (k << 7) | (static_cast<std::uint64_t>(e) & 0x7Fu);
        }
    return k;
}

inline std::uint32_t slot_of(std::uint64_t key) {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 55);  // 9 bits
}

// Representatives by rotation key, open addressing; a stamp per closure
// empties the table without clearing it.
struct Rotation_Index {
    static constexpr std::uint32_t slots = 512;
    std::uint32_t stamp[slots] = {};
    std::int16_t index[slots] = {};
    std::uint32_t now = 0;
    void clear() {
        if (++now == 0) {
            std::memset(stamp, 0, sizeof stamp);
            now = 1;
        }
    }
    template <class Same>
    int find(std::uint64_t key, Same same) const {
        for (std::uint32_t i = slot_of(key);; i = (i + 1) & (slots - 1)) {
            if (stamp[i] != now) return -1;
            if (same(index[i])) return index[i];
        }
    }
    void insert(std::uint64_t key, int k) {
        std::uint32_t i = slot_of(key);
        while (stamp[i] == now) i = (i + 1) & (slots - 1);
        stamp[i] = now;
        index[i] = static_cast<std::int16_t>(k);
    }
};

// Rotations met so far, numbered, with their products: a closure then
// multiplies rotations by table look-up. Per thread; full at 128 rotations
// (the 612 tabulated settings hold 64), after which closures take the general
// path.
struct Rotation_Registry {
    static constexpr int cap = 128;
    static constexpr std::uint32_t slots = 512;
    int n = 0;
    Mat3i mats[cap];
    std::uint64_t keys[cap];
    std::int16_t slot[slots];
    std::vector<std::int8_t> product;  // cap * cap, -1 not yet formed

    Rotation_Registry() : product(static_cast<std::size_t>(cap) * cap, -1) {
        std::memset(slot, -1, sizeof slot);
        id_of(Identity_Rotation);
        id_of(Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
    }
    // -1 when the registry is full or an entry is beyond +-63.
    int id_of(const Mat3i& r) {
        bool large = false;
        const std::uint64_t k = rotation_key(r, large);
        if (large) return -1;
        std::uint32_t i = static_cast<std::uint32_t>((k * 0x9E3779B97F4A7C15ull) >> 55);
        for (;; i = (i + 1) & (slots - 1)) {
            const int s = slot[i];
            if (s < 0) break;
            if (keys[s] == k) return s;
        }
        if (n == cap) return -1;
        mats[n] = r;
        keys[n] = k;
        slot[i] = static_cast<std::int16_t>(n);
        return n++;
    }
    int times(int a, int b) {
        std::int8_t& p = product[static_cast<std::size_t>(a) * cap + static_cast<std::size_t>(b)];
        if (p < 0) {
            Mat3i c{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    c[i][j] = mats[a][i][0] * mats[b][0][j] + mats[a][i][1] * mats[b][1][j] + mats[a][i][2] * mats[b][2][j];
            const int id = id_of(c);
            if (id < 0) return -1;
            p = static_cast<std::int8_t>(id);
        }
        return p;
    }
};
constexpr int identity_id = 0;

// Per thread, made on first use.
thread_local Rotation_Registry* the_registry = nullptr;

Rotation_Registry& registry() {
    if (!the_registry) {
        static thread_local Rotation_Registry r;
        the_registry = &r;
    }
    return *the_registry;
}

struct Reduced_Group {
    int nrep = 0;
    bool large = false;  // some entry beyond +-63: keys alone do not decide
    bool numbered = false;  // rotations by registry number (rep_id, rep_of)
    int rep_id[max_operators + 1];
    std::uint32_t rep_stamp[Rotation_Registry::cap] = {};
    std::int16_t rep_of[Rotation_Registry::cap] = {};
    std::uint32_t now = 0;
    Exact_Operator rep[max_operators + 1];
    std::uint64_t key[max_operators + 1];
    Rotation_Index index;
    int nt = 0;
    int tr[max_operators + 1];  // packed pure translations, 0 first
    // tr[0, closed_nt) is closed under sums and the rotations of closed_rot
    // rotational generators (the generators only grow)
    int closed_nt = 0;
    std::size_t closed_rot = 0;

    int find(const Mat3i& r, std::uint64_t k) const {
        return index.find(k, [&](int s) { return key[s] == k && (!large || same_rotation(rep[s].Rot, r)); });
    }
};

bool has_translation(const Reduced_Group& g, int p) {
    for (int i = 0; i < g.nt; ++i)
        if (g.tr[i] == p) return true;
    return false;
}

bool add_translation(Reduced_Group& g, int p) {
    if (has_translation(g, p)) return true;
    if (g.nt == max_operators) return false;
    g.tr[g.nt++] = p;
    return true;
}

inline bool is_pure_translation(const Exact_Operator& op) { return same_rotation(op.Rot, Identity_Rotation); }

// T closed under sums and the rotations of the rotational generators.
bool close_translations(Reduced_Group& g, std::span<const Exact_Operator> gens) {
    if (g.nt == 1) return g.nrep <= max_operators;  // {0} is closed
    std::size_t rotational = 0;
    for (const auto& gen : gens) rotational += !is_pure_translation(gen);
    // sums and images of the translations met since the last closure only
    const int start = rotational == g.closed_rot ? g.closed_nt : 0;
    for (int i = start; i < g.nt; ++i) {
        const Translation a = unpack(g.tr[i]);
        for (int j = 0; j <= i; ++j) {
            const Translation b = unpack(g.tr[j]);
            if (!add_translation(g, pack({wrap(a[0] + b[0]), wrap(a[1] + b[1]), wrap(a[2] + b[2])}))) return false;
        }
        for (const auto& gen : gens) {
            if (is_pure_translation(gen)) continue;
            Translation r{};
            for (int k = 0; k < 3; ++k)
                r[static_cast<std::size_t>(k)] =
                    wrap(gen.Rot[k][0] * a[0] + gen.Rot[k][1] * a[1] + gen.Rot[k][2] * a[2]);
            if (!add_translation(g, pack(r))) return false;
        }
    }
    g.closed_nt = g.nt;
    g.closed_rot = rotational;
    return g.nt * g.nrep <= max_operators;
}

// The closure with rotations by registry number; false with `fallback` set
// when a rotation cannot be numbered.
bool plain_numbered_closure(std::span<const Exact_Operator> gens, Reduced_Group& g, bool& fallback) {
    Rotation_Registry& reg = registry();
    fallback = false;
    int gen_id[Scratch_Generators];
    if (gens.size() > static_cast<std::size_t>(Scratch_Generators)) return fallback = true, false;
    bool gen_zero[Scratch_Generators];
    for (std::size_t k = 0; k < gens.size(); ++k) {
        if ((gen_id[k] = reg.id_of(gens[k].Rot)) < 0) return fallback = true, false;
        gen_zero[k] = gens[k].Tr[0] == 0 && gens[k].Tr[1] == 0 && gens[k].Tr[2] == 0;
    }
    if (++g.now == 0) {
        std::memset(g.rep_stamp, 0, sizeof g.rep_stamp);
        g.now = 1;
    }
    g.numbered = true;
    g.large = false;
    g.nrep = 1;
    g.rep[0] = Exact_Operator{Identity_Rotation, {0, 0, 0}};
    g.rep_id[0] = identity_id;
    g.rep_stamp[identity_id] = g.now;
    g.rep_of[identity_id] = 0;
    g.nt = 1;
    g.closed_nt = 0;
    g.tr[0] = 0;
    auto meet = [&g, &reg](int id, const Translation& t) {
        if (g.rep_stamp[id] == g.now) return add_translation(g, packed_difference(t, g.rep[g.rep_of[id]].Tr));
        if (g.nrep == max_operators) return false;
        g.rep[g.nrep] = Exact_Operator{reg.mats[id], t};
        g.rep_id[g.nrep] = id;
        g.rep_stamp[id] = g.now;
        g.rep_of[id] = static_cast<std::int16_t>(g.nrep);
        ++g.nrep;
        return true;
    };
    for (std::size_t k = 0; k < gens.size(); ++k)
        if (!meet(gen_id[k], gens[k].Tr)) return false;
    for (int i = 0; i < g.nrep; ++i)
        for (std::size_t k = 0; k < gens.size(); ++k) {
            if (gen_id[k] == identity_id) continue;  // its products differ from the representatives by T
            const int id = reg.times(g.rep_id[i], gen_id[k]);
            if (id < 0) return fallback = true, false;
            const auto& ta = g.rep[i].Tr;
            if (gen_zero[k]) {
                // R_a 0 + t_a
                if (!meet(id, ta)) return false;
                continue;
            }
            const auto& ra = g.rep[i].Rot;
            const auto& tb = gens[k].Tr;
            const Translation t{wrap(ra[0][0] * tb[0] + ra[0][1] * tb[1] + ra[0][2] * tb[2] + ta[0]),
                                wrap(ra[1][0] * tb[0] + ra[1][1] * tb[1] + ra[1][2] * tb[2] + ta[1]),
                                wrap(ra[2][0] * tb[0] + ra[2][1] * tb[1] + ra[2][2] * tb[2] + ta[2])};
            if (!meet(id, t)) return false;
        }
    return close_translations(g, gens);
}

// A centrosymmetric group from proper generators and one inversion x = (-1, t):
// when x normalises the group H of the others (t - R t - 2 s in T for every
// representative (R, s) of H), the group is H and xH with the translations of
// H. The closure by right multiplication meets the rotations of H in the same
// order with or without x (an improper rotation -R is always met after R), so
// H's representatives come first as they would, and those of xH after them.
// Otherwise, and for any other generators, the plain closure.
bool numbered_closure(std::span<const Exact_Operator> gens, Reduced_Group& g, bool& fallback) {
    fallback = false;
    std::size_t x = gens.size();
    for (std::size_t k = 0; k < gens.size(); ++k) {
        const Mat3i& r = gens[k].Rot;
        if (same_rotation(r, Identity_Rotation)) continue;
        if (same_rotation(r, inversion_rotation) && x == gens.size()) {
            x = k;
            continue;
        }
        if (determinant(r) != 1) return plain_numbered_closure(gens, g, fallback);
    }
    if (x == gens.size() || gens.size() > static_cast<std::size_t>(Scratch_Generators))
        return plain_numbered_closure(gens, g, fallback);
    Exact_Operator h[Scratch_Generators];
    std::size_t nh = 0;
    for (std::size_t k = 0; k < gens.size(); ++k)
        if (k != x) h[nh++] = gens[k];
    if (!plain_numbered_closure(std::span<const Exact_Operator>(h, nh), g, fallback)) {
        // a subgroup beyond the limit: so is the group
        return fallback ? plain_numbered_closure(gens, g, fallback) : false;
    }
    Rotation_Registry& reg = registry();
    const int inversion_id = reg.id_of(inversion_rotation);
    const Translation& t = gens[x].Tr;
    const int n = g.nrep;
    bool normal = inversion_id >= 0 && g.rep_stamp[inversion_id] != g.now && 2 * n * g.nt <= max_operators;
    for (int i = 0; i < n && normal; ++i) {
        const auto& r = g.rep[i].Rot;
        const auto& s = g.rep[i].Tr;
        Translation d{};
        for (int k = 0; k < 3; ++k)
            d[static_cast<std::size_t>(k)] = wrap(t[k] - (r[k][0] * t[0] + r[k][1] * t[1] + r[k][2] * t[2]) - 2 * s[k]);
        normal = has_translation(g, pack(d));
    }
    for (int i = 0; i < n && normal; ++i) {
        const int id = reg.times(g.rep_id[i], inversion_id);
        if (id < 0 || g.rep_stamp[id] == g.now) {
            normal = false;
            break;
        }
        // (R, s) x = (-R, s + R t)
        const auto& r = g.rep[i].Rot;
        const auto& s = g.rep[i].Tr;
        Exact_Operator& q = g.rep[g.nrep];
        q.Rot = reg.mats[id];
        for (int k = 0; k < 3; ++k)
            q.Tr[static_cast<std::size_t>(k)] = wrap(s[k] + r[k][0] * t[0] + r[k][1] * t[1] + r[k][2] * t[2]);
        g.rep_id[g.nrep] = id;
        g.rep_stamp[id] = g.now;
        g.rep_of[id] = static_cast<std::int16_t>(g.nrep);
        ++g.nrep;
    }
    if (normal) return true;
    return plain_numbered_closure(gens, g, fallback);
}

// The group {I}.
void trivial_group(Reduced_Group& g) {
    if (++g.now == 0) {
        std::memset(g.rep_stamp, 0, sizeof g.rep_stamp);
        g.now = 1;
    }
    g.numbered = true;
    g.large = false;
    g.nrep = 1;
    g.rep[0] = Exact_Operator{Identity_Rotation, {0, 0, 0}};
    g.rep_id[0] = identity_id;
    g.rep_stamp[identity_id] = g.now;
    g.rep_of[identity_id] = 0;
    g.nt = 1;
    g.closed_nt = 0;
    g.tr[0] = 0;
}

// The closure of {I} and the generators, from scratch.
bool reduced_closure(std::span<const Exact_Operator> gens, Reduced_Group& g) {
    bool fallback = false;
    const bool closed = numbered_closure(gens, g, fallback);
    if (!fallback) return closed;
    g.numbered = false;
    g.index.clear();
    g.large = false;
    g.nrep = 1;
    g.rep[0] = Exact_Operator{Identity_Rotation, {0, 0, 0}};
    g.key[0] = rotation_key(Identity_Rotation, g.large);
    g.index.insert(g.key[0], 0);
    g.nt = 1;
    g.closed_nt = 0;
    g.tr[0] = 0;
    auto meet = [&g](const Exact_Operator& op) {
        const std::uint64_t k = rotation_key(op.Rot, g.large);
        const int r = g.find(op.Rot, k);
        if (r >= 0) return add_translation(g, packed_difference(op.Tr, g.rep[r].Tr));
        if (g.nrep == max_operators) return false;
        g.rep[g.nrep] = op;
        g.key[g.nrep] = k;
        g.index.insert(k, g.nrep);
        ++g.nrep;
        return true;
    };
    for (const auto& gen : gens)
        if (!meet(gen)) return false;
    Exact_Operator p;
    for (int i = 0; i < g.nrep; ++i)
        for (const auto& gen : gens) {
            if (is_pure_translation(gen)) continue;  // its products differ from the representatives by T
            multiply(g.rep[i], gen, p);
            if (!bounded(p.Rot)) return false;
            if (!meet(p)) return false;
        }
    return close_translations(g, gens);
}

bool contains(const Reduced_Group& g, const Exact_Operator& op) {
    int r = -1;
    if (g.numbered) {
        const int id = registry().id_of(op.Rot);
        if (id < 0 || g.rep_stamp[id] != g.now) return false;  // no representative has this rotation
        r = g.rep_of[id];
    } else {
        bool large = g.large;
        const std::uint64_t k = rotation_key(op.Rot, large);
        if (large && !g.large) return false;  // no representative has such entries
        r = g.find(op.Rot, k);
    }
    return r >= 0 && has_translation(g, packed_difference(op.Tr, g.rep[r].Tr));
}

// Pure translations of the closure in the order in which the closure by right
// multiplication lists them (the order of a non-standard centring).
bool centring_in_closure_order(std::span<const Exact_Operator> gens, std::vector<Translation>& cent) {
    std::vector<Exact_Operator> list;
    auto same = [](const Exact_Operator& a, const Exact_Operator& b) { return a.Rot == b.Rot && a.Tr == b.Tr; };
    auto listed = [&](const Exact_Operator& op) {
        for (const auto& e : list)
            if (same(e, op)) return true;
        return false;
    };
    list.push_back(Exact_Operator{Identity_Rotation, {0, 0, 0}});
    for (const auto& gen : gens)
        if (!listed(gen)) list.push_back(gen);
    for (std::size_t i = 0; i < list.size(); ++i)
        for (const auto& gen : gens) {
            Exact_Operator p;
            multiply(list[i], gen, p);
            if (!bounded(p.Rot)) return false;
            if (!listed(p)) {
                list.push_back(p);
                if (list.size() > static_cast<std::size_t>(max_operators)) return false;
            }
        }
    cent.clear();
    for (const auto& op : list)
        if (is_pure_translation(op)) cent.push_back(op.Tr);
    return true;
}

// Standard centring sets in grid units, without (0,0,0).
struct Standard_Centring {
    char letter;
    int count;
    Translation t[3];
};
constexpr Standard_Centring standard_centrings[] = {
    {'A', 1, {{0, 12, 12}}},
    {'B', 1, {{12, 0, 12}}},
    {'C', 1, {{12, 12, 0}}},
    {'I', 1, {{12, 12, 12}}},
    {'R', 2, {{16, 8, 8}, {8, 16, 16}}},
    {'F', 3, {{0, 12, 12}, {12, 0, 12}, {12, 12, 0}}},
};

// Letter of the pure translations (0 first): as Lattice_Type_From_Vectors.
char centring_letter(const Reduced_Group& g, const Standard_Centring*& set) {
    set = nullptr;
    const int n = g.nt - 1;
    if (n <= 0) return 'P';
    for (const auto& s : standard_centrings) {
        if (s.count != n) continue;
        bool all = true;
        for (int i = 1; i <= n && all; ++i) {
            bool found = false;
            for (int k = 0; k < s.count && !found; ++k) found = pack(s.t[k]) == g.tr[i];
            all = found;
        }
        if (all) {
            set = &s;
            return s.letter;
        }
    }
    return 'Z';
}

Vec3 to_float(const Translation& t) {
    return {grid_values[static_cast<std::size_t>(t[0])], grid_values[static_cast<std::size_t>(t[1])],
            grid_values[static_cast<std::size_t>(t[2])]};
}

constexpr std::string_view lattice_letters[] = {"P", "A", "B", "C", "I", "R", "F", "Z"};

std::string_view letter_text(char c) {
    switch (c) {
        case 'P': return lattice_letters[0];
        case 'A': return lattice_letters[1];
        case 'B': return lattice_letters[2];
        case 'C': return lattice_letters[3];
        case 'I': return lattice_letters[4];
        case 'R': return lattice_letters[5];
        case 'F': return lattice_letters[6];
        default: return lattice_letters[7];
    }
}

// The rotations of the group of the kept rotational generators, by registry
// number (order of no account). Invalid once a rotation cannot be numbered
// or the set outgrows a group.
struct Rotation_Group {
    bool valid = true;
    int n = 0;
    int ids[max_operators + 1];
    int gen_id[Scratch_Generators];
    std::size_t closed_under = 0;  // the set is closed under the first generators
    std::uint32_t stamp[Rotation_Registry::cap] = {};
    std::uint32_t now = 0;
    void reset() {
        valid = true;
        restart();
        ids[n++] = identity_id;
        stamp[identity_id] = now;
    }
    void restart() {
        n = 0;
        closed_under = 0;
        if (++now == 0) {
            std::memset(stamp, 0, sizeof stamp);
            now = 1;
        }
    }
    bool has(int id) const { return stamp[id] == now; }
    bool add(int id) {
        if (has(id)) return true;
        if (n == max_operators) return false;
        stamp[id] = now;
        ids[n++] = id;
        return true;
    }
    // The closure under the generators, from the set closed under the first of
    // them: the products of its members with those are in it already.
    void close(std::span<const Exact_Operator> gens) {
        if (!valid) return;
        Rotation_Registry& reg = registry();
        if (gens.size() > static_cast<std::size_t>(Scratch_Generators) || gens.size() < closed_under) {
            valid = false;
            return;
        }
        for (std::size_t k = closed_under; k < gens.size() && valid; ++k) {
            gen_id[k] = reg.id_of(gens[k].Rot);
            valid = gen_id[k] >= 0 && add(gen_id[k]);
        }
        const int before = n;
        for (int i = 0; i < n && valid; ++i)
            for (std::size_t k = i < before ? closed_under : 0; k < gens.size() && valid; ++k) {
                const int id = reg.times(ids[i], gen_id[k]);
                valid = id >= 0 && add(id);
            }
        closed_under = gens.size();
    }
};

// Working storage of one construction, kept between calls.
struct Scratch {
    static constexpr int max_kept = Scratch_Generators;
    Reduced_Group group;
    Rotation_Group rotations;
    Exact_Operator kept[max_kept];
    Exact_Operator red[max_operators + 1];
    Translation lat[max_operators + 1];
};

}  // namespace

float Grid_Translation(int k) { return grid_values[static_cast<std::size_t>(wrap(k))]; }

bool To_Exact_Operator(const Symmetry_Operator_Type& op, Exact_Operator& exact) {
    exact.Rot = op.Rot;
    for (int i = 0; i < 3; ++i) {
        const float v = op.Tr[static_cast<std::size_t>(i)];
        if (!(v >= 0.0f && v < 1.0f)) return false;
        const int k = static_cast<int>(std::lround(v * static_cast<float>(grid))) % grid;
        if (grid_values[static_cast<std::size_t>(k)] != v) return false;
        exact.Tr[static_cast<std::size_t>(i)] = k;
    }
    return true;
}

bool Exact_Group_From_Generators(std::span<const Exact_Operator> generators, Space_Group_Type& spg,
                                 bool with_texts) {
    for (const auto& g : generators)
        if (!bounded(g.Rot)) {
            Set_Symmetry_Error(" Error in generators");
            return false;
        }
    // Generators that add something, taken in the order rotations, inversion,
    // translations.
    static thread_local Scratch scratch;
    Exact_Operator* kept = scratch.kept;
    int nkept = 0;
    Reduced_Group& g = scratch.group;
    Rotation_Group& rg = scratch.rotations;
    trivial_group(g);
    rg.reset();
    bool stale = false;  // g lags behind the kept generators
    auto kept_span = [&] { return std::span<const Exact_Operator>(kept, static_cast<std::size_t>(nkept)); };
    // the last rotational candidate: after it no rotation is asked about
    const Exact_Operator* last_rotational = nullptr;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& op : generators)
            if (!is_pure_translation(op) && (same_rotation(op.Rot, inversion_rotation) ? 1 : 0) == pass)
                last_rotational = &op;
    auto consider = [&](const Exact_Operator& op) {
        if (!is_pure_translation(op) && rg.valid) {
            const int id = registry().id_of(op.Rot);
            if (id >= 0 && !rg.has(id)) {
                // a rotation outside the group of the kept ones: kept without a closure
                if (nkept == Scratch::max_kept) return false;
                kept[nkept++] = op;
                stale = true;
                if (&op != last_rotational) rg.close(kept_span());
                else rg.valid = false;
                return true;
            }
        }
        if (stale) {
            if (!reduced_closure(kept_span(), g)) return false;
            stale = false;
        }
        if (contains(g, op)) return true;
        if (nkept == Scratch::max_kept) return false;
        kept[nkept++] = op;
        if (!is_pure_translation(op)) {
            rg.close(kept_span());
            return reduced_closure(kept_span(), g);
        }
        // a translation leaves the representatives as they are
        return add_translation(g, pack(op.Tr)) && close_translations(g, kept_span());
    };
    bool ok = true;
    for (int pass = 0; pass < 3 && ok; ++pass)
        for (const auto& op : generators) {
            const bool identity = is_pure_translation(op);
            const bool inversion = same_rotation(op.Rot, inversion_rotation);
            const int kind = identity ? 2 : inversion ? 1 : 0;
            if (kind != pass) continue;
            if (identity && op.Tr == Translation{0, 0, 0}) continue;
            if (!consider(op)) {
                ok = false;
                break;
            }
        }
    if (ok && stale) ok = reduced_closure(kept_span(), g);
    if (!ok) {
        Set_Symmetry_Error(" Error in generators");
        return false;
    }

    // centring
    const Standard_Centring* set = nullptr;
    const char letter = centring_letter(g, set);
    Translation* lat = scratch.lat;
    int nlat = 1;
    lat[0] = {0, 0, 0};
    if (letter == 'Z') {
        std::vector<Translation> cent;
        if (!centring_in_closure_order(std::span<const Exact_Operator>(kept, static_cast<std::size_t>(nkept)), cent)) {
            Set_Symmetry_Error(" Error in generators");
            return false;
        }
        nlat = 0;
        for (const auto& c : cent) lat[nlat++] = c;
    } else if (set) {
        for (int k = 0; k < set->count; ++k) lat[nlat++] = set->t[k];
    }
    spg.Latt_trans.resize(static_cast<std::size_t>(nlat));
    for (int k = 0; k < nlat; ++k) spg.Latt_trans[static_cast<std::size_t>(k)] = to_float(lat[k]);

    // centre of symmetry
    int code = 1;
    Translation tc{0, 0, 0};
    for (int i = 0; i < g.nrep; ++i)
        if (same_rotation(g.rep[i].Rot, inversion_rotation)) {
            tc = g.rep[i].Tr;
            // the centring is T: below half a grid step of tolerance a grid vector
            // is a lattice vector exactly when it is in T
            code = (Math_Epsilon < 0.5f / grid ? has_translation(g, pack(tc)) : Is_Lattice_Vector(to_float(tc), spg.Latt_trans))
                       ? 2
                       : 0;
            if (code == 2) tc = {0, 0, 0};
        }
    Exact_Operator* red = scratch.red;
    int nred = 0;
    int numops = g.nrep;
    Vec3 centre{};
    if (code == 1) {
        for (int i = 0; i < g.nrep; ++i) red[nred++] = g.rep[i];
    } else {
        int nproper = 0;
        for (int i = 0; i < g.nrep; ++i)
            if (determinant(g.rep[i].Rot) > 0) red[nproper++] = g.rep[i];
        nred = nproper;
        for (int i = 0; i < nproper; ++i) {
            Exact_Operator& q = red[nred++];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) q.Rot[r][c] = -red[i].Rot[r][c];
            for (int r = 0; r < 3; ++r) q.Tr[static_cast<std::size_t>(r)] = wrap(tc[r] - red[i].Tr[r]);
        }
        if (code == 2) numops = nproper;
        // half of a grid translation: exact in binary, as the reduction would give it
        const Vec3 t = to_float(tc);
        for (int i = 0; i < 3; ++i) centre[i] = 0.5f * t[i];
    }

    spg.SymOp.clear();
    spg.SymOp.reserve(static_cast<std::size_t>(nlat * nred));
    for (int c = 0; c < nlat; ++c)
        for (int k = 0; k < nred; ++k) {
            Vec3 t;
            for (int i = 0; i < 3; ++i) {
                const int s = red[k].Tr[static_cast<std::size_t>(i)] + lat[c][i];  // both in [0, grid)
                t[i] = grid_values[static_cast<std::size_t>(s >= grid ? s - grid : s)];
            }
            spg.SymOp.push_back(Symmetry_Operator_Type{red[k].Rot, t});
        }
    spg.Multip = static_cast<int>(spg.SymOp.size());
    spg.NumOps = numops;
    spg.Centred = code;
    spg.Centre_coord = centre;
    spg.Centre.assign(Centrosymmetry_Texts[static_cast<std::size_t>(code)]);
    spg.NumLat = nlat;
    spg.SPG_lat.assign(letter_text(letter));
    spg.Bravais.assign(Centring_Text(spg.SPG_lat));
    spg.Num_gen = 0;
    for (int k = 0; k < nkept; ++k)
        if (!is_pure_translation(kept[k]) && !same_rotation(kept[k].Rot, inversion_rotation)) ++spg.Num_gen;
    if (with_texts) Set_Operator_Texts(spg);
    return true;
}

}  // namespace odx
