#include <cmath>

#include "magnetic/magnetic_cif.h"
#include "math/comparisons.h"
#include "math/index_sort.h"
#include "runtime/format.h"

namespace odx {

namespace {

constexpr Mat3i unit_i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i minus_unit_i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr float zero_tolerance = 0.0001f;

float norm1(const Vec3& t) { return std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]); }

Mat3i negated(const Mat3i& m) {
    Mat3i r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = -m[i][j];
    return r;
}

}  // namespace

bool Is_Lattice_Translation_In_List(const Vec3& v, const std::vector<Vec3>& list, int n, int& index) {
    index = 0;
    if (Near_Integer_Vector(v)) return true;
    if (n <= 0) return false;
    for (int i = 0; i < n && i < static_cast<int>(list.size()); ++i) {
        const Vec3& u = list[static_cast<std::size_t>(i)];
        Vec3 d{u[0] - v[0], u[1] - v[1], u[2] - v[2]};
        if (Near_Integer_Vector(d)) {
            index = i + 1;
            return true;
        }
    }
    return false;
}

namespace {

// The N operators sorted by the norm of their translations, the identity first and the
// time-reversed inversion at the origin second; grey tells whether the group holds 1'.
// False when no identity is given.
bool order_operators(Magnetic_Space_Group_Type& g, int N, bool& grey) {
    // Sort by the norm of the translations.
    std::vector<float> tn(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) tn[static_cast<std::size_t>(i)] = norm1(g.Operators[static_cast<std::size_t>(i)].Tr);
    std::vector<int> order(static_cast<std::size_t>(N));
    SORT_Real(tn, N, order);
    {
        auto ops = g.Operators;
        auto mops = g.Magnetic_Operators;
        auto ot = g.Operator_Texts;
        auto mt = g.Magnetic_Operator_Texts;
        for (int i = 0; i < N; ++i) {
            std::size_t s = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
            g.Operators[static_cast<std::size_t>(i)] = ops[s];
            g.Magnetic_Operators[static_cast<std::size_t>(i)] = mops[s];
            g.Operator_Texts[static_cast<std::size_t>(i)] = ot[s];
            g.Magnetic_Operator_Texts[static_cast<std::size_t>(i)] = mt[s];
        }
    }
    auto swap_into = [&](int j, int place, const Mat3i& r, const Mat3i& m, float tau, const char* pt, const char* mt) {
        std::size_t a = static_cast<std::size_t>(place), b = static_cast<std::size_t>(j);
        g.Operators[b] = g.Operators[a];
        g.Magnetic_Operators[b] = g.Magnetic_Operators[a];
        g.Operator_Texts[b] = g.Operator_Texts[a];
        g.Magnetic_Operator_Texts[b] = g.Magnetic_Operator_Texts[a];
        g.Operators[a] = Symmetry_Operator_Type{r, Vec3{}};
        g.Magnetic_Operators[a] = Moment_Operator_Type{m, tau};
        g.Operator_Texts[a] = pt;
        g.Magnetic_Operator_Texts[a] = mt;
    };
    // Identity first: unit rotation, no translation and no time reversal. Taking
    // any unit operator without translation would keep 1' as the identity when it sorts
    // first; the true identity would then count as a zero centring translation and the
    // rebuilt list would hold 1' twice and no identity (a corrupted group).
    auto is_identity = [&](int k) {
        const auto& o = g.Operators[static_cast<std::size_t>(k)];
        return o.Rot == unit_i && norm1(o.Tr) < zero_tolerance &&
               g.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal > 0.0f;
    };
    if (!is_identity(0)) {
        int j = -1;
        for (int k = 1; k < N; ++k)
            if (is_identity(k)) {
                j = k;
                break;
            }
        if (j < 0) {
            Set_Magnetic_Symmetry_Error("The identity operator is not provided in the mCIF file");
            return false;
        }
        swap_into(j, 0, unit_i, unit_i, 1.0f, "x,y,z", "mx,my,mz");
    }
    // A grey group holds 1' (unit rotation, no translation, time reversal): its
    // time-reversed operators are the images of the others by 1' (used below).
    grey = false;
    for (int k = 1; k < N; ++k) {
        const auto& o = g.Operators[static_cast<std::size_t>(k)];
        if (o.Rot == unit_i && norm1(o.Tr) < zero_tolerance && g.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal < 0.0f)
            grey = true;
    }
    // The time-reversed inversion at the origin second.
    for (int j = 1; j < N; ++j) {
        const auto& op = g.Operators[static_cast<std::size_t>(j)];
        if (op.Rot == minus_unit_i && norm1(op.Tr) < zero_tolerance &&
            g.Magnetic_Operators[static_cast<std::size_t>(j)].Time_Reversal < 0.0f) {
            if (N > 1) swap_into(j, 1, minus_unit_i, minus_unit_i, -1.0f, "-x,-y,-z", "-mx,-my,-mz");
            break;
        }
    }
    return true;
}

}  // namespace

void Magnetic_Group_From_MCIF_Operators(Magnetic_Space_Group_Type& g) {
    const int N = g.Multip;
    // No operator, or fewer held than Multip: the steps below would read past the arrays.
    if (N < 1 || static_cast<int>(g.Operators.size()) < N || static_cast<int>(g.Magnetic_Operators.size()) < N) {
        Set_Magnetic_Symmetry_Error("The identity operator is not provided in the mCIF file");
        return;
    }
    g.Operator_Texts.resize(static_cast<std::size_t>(N));
    g.Magnetic_Operator_Texts.resize(static_cast<std::size_t>(N));
    g.Magnetic_Type = 1;
    std::vector<bool> mark(static_cast<std::size_t>(N), false);

    bool grey = false;
    if (!order_operators(g, N, grey)) return;
    Magnetic_Symmetry_Error_Flag = false;

    std::vector<Vec3> cen, anti;
    for (int i = 1; i < N; ++i) {
        int tau = static_cast<int>(std::lround(g.Magnetic_Operators[static_cast<std::size_t>(i)].Time_Reversal));
        if (tau < 0) g.Magnetic_Type = 3;
        if (g.Operators[static_cast<std::size_t>(i)].Rot == unit_i) {
            mark[static_cast<std::size_t>(i)] = true;
            (tau == 1 ? cen : anti).push_back(g.Operators[static_cast<std::size_t>(i)].Tr);
        }
    }
    const int nc = static_cast<int>(cen.size()), na = static_cast<int>(anti.size());
    g.Centring_Vectors.assign(1, Vec3{});
    g.Centring_Vectors.insert(g.Centring_Vectors.end(), cen.begin(), cen.end());
    g.Centring_Count = nc + 1;
    if (na > 0) {
        // Type 4 for a grey group would contradict the record's own types, where 2
        // is the grey group and 4 a group with anti-translations: a grey group would be
        // reported as a black-white one.
        g.Magnetic_Type = grey ? 2 : 4;
        g.Anti_Centring_Vectors = anti;
        g.Anti_Centring_Count = na;
    }
    // In a grey group every time-reversed operator is the image of an unprimed one
    // by 1' and is no coset representative. With only the pair search below, -1' of P-1.1'
    // stays one (no pair reaches it) and the group fails the multiplicity check: 8
    // operators counted for its 4, a valid group refused.
    if (grey)
        for (int i = 1; i < N; ++i)
            if (g.Magnetic_Operators[static_cast<std::size_t>(i)].Time_Reversal < 0.0f) mark[static_cast<std::size_t>(i)] = true;
    std::vector<int> inv_plus, inv_minus;
    for (int i = 1; i < N; ++i)
        if (g.Operators[static_cast<std::size_t>(i)].Rot == minus_unit_i) {
            int tau = static_cast<int>(std::lround(g.Magnetic_Operators[static_cast<std::size_t>(i)].Time_Reversal));
            (tau == 1 ? inv_plus : inv_minus).push_back(i);
        }
    int c = -1;
    bool at_origin = false;
    if (!inv_plus.empty()) {
        c = inv_plus[0];
        for (int i : inv_plus)
            if (norm1(g.Operators[static_cast<std::size_t>(i)].Tr) < zero_tolerance) {
                mark[static_cast<std::size_t>(i)] = true;
                c = i;
                at_origin = true;
                break;
            }
    }
    int idx = 0;
    for (int i : inv_minus) {
        const Vec3& t = g.Operators[static_cast<std::size_t>(i)].Tr;
        if (norm1(t) >= zero_tolerance &&
            (Is_Lattice_Translation_In_List(t, cen, nc, idx) || Is_Lattice_Translation_In_List(t, anti, na, idx)))
            mark[static_cast<std::size_t>(i)] = true;
    }
    for (int j = 1; j < N - 1; ++j)
        for (int k = j + 1; k < N; ++k) {
            if (mark[static_cast<std::size_t>(k)]) continue;
            // In a grey group a time-reversed j (already marked) would mark the unprimed
            // k of the same rotation and translation, and the coset would lose both: Pnma1'
            // counts 4 operators for its 16 and is refused by the multiplicity check.
            if (grey && g.Magnetic_Operators[static_cast<std::size_t>(j)].Time_Reversal < 0.0f) continue;
            const auto& oj = g.Operators[static_cast<std::size_t>(j)];
            const auto& ok = g.Operators[static_cast<std::size_t>(k)];
            if (ok.Rot == oj.Rot) {
                Vec3 d{ok.Tr[0] - oj.Tr[0], ok.Tr[1] - oj.Tr[1], ok.Tr[2] - oj.Tr[2]};
                if (Is_Lattice_Translation_In_List(d, cen, nc, idx) || Is_Lattice_Translation_In_List(d, anti, na, idx))
                    mark[static_cast<std::size_t>(k)] = true;
            } else if (at_origin && ok.Rot == negated(oj.Rot)) {
                const Vec3& tc = g.Operators[static_cast<std::size_t>(c)].Tr;
                Vec3 t{tc[0] - ok.Tr[0] - oj.Tr[0], tc[1] - ok.Tr[1] - oj.Tr[1], tc[2] - ok.Tr[2] - oj.Tr[2]};
                float tj = g.Magnetic_Operators[static_cast<std::size_t>(j)].Time_Reversal;
                float tk = g.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal;
                if ((tk == tj && Is_Lattice_Translation_In_List(t, cen, nc, idx)) ||
                    (tk != tj && Is_Lattice_Translation_In_List(t, anti, na, idx)))
                    mark[static_cast<std::size_t>(k)] = true;
            }
        }
    std::vector<Symmetry_Operator_Type> ops;
    std::vector<Moment_Operator_Type> mops;
    for (int i = 0; i < N; ++i)
        if (!mark[static_cast<std::size_t>(i)]) {
            ops.push_back(g.Operators[static_cast<std::size_t>(i)]);
            mops.push_back(g.Magnetic_Operators[static_cast<std::size_t>(i)]);
        }
    const int ng = static_cast<int>(ops.size());
    const int m = at_origin ? 2 : 1;
    if ((nc + na + 1) * m * ng != N) {
        Set_Magnetic_Symmetry_Error(rt::format("(a,i4,a,i4)", " Warning! Multip=", N, " Calculated Multip: ", (nc + na + 1) * m * ng));
        return;
    }
    g.Reduced_Operator_Count = ng;
    if (c < 0) {
        g.Centrosymmetry_Code = 1;
        g.Centrosymmetry_Text = "Acentric";
    } else if (!at_origin) {
        g.Centrosymmetry_Code = 0;
        g.Centrosymmetry_Text = "Centric (-1 not at origin)";
        const Vec3& t = g.Operators[static_cast<std::size_t>(c)].Tr;
        g.Centre_Coordinates = Vec3{0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    } else {
        g.Centrosymmetry_Code = 2;
        g.Centrosymmetry_Text = "Centric (-1 at origin)";
        for (int i = 0; i < ng; ++i) {
            Symmetry_Operator_Type o{negated(ops[static_cast<std::size_t>(i)].Rot),
                                     Reduce_Vector_To_Cell(Vec3{-ops[static_cast<std::size_t>(i)].Tr[0],
                                                                -ops[static_cast<std::size_t>(i)].Tr[1],
                                                                -ops[static_cast<std::size_t>(i)].Tr[2]})};
            ops.push_back(o);
            mops.push_back(mops[static_cast<std::size_t>(i)]);
        }
    }
    const std::size_t nbase = ops.size();
    for (const auto& a : anti)
        for (std::size_t i = 0; i < nbase; ++i) {
            const auto& o = ops[i];
            ops.push_back({o.Rot, Reduce_Vector_To_Cell(Vec3{o.Tr[0] + a[0], o.Tr[1] + a[1], o.Tr[2] + a[2]})});
            Moment_Operator_Type mo{negated(mops[i].Moment_Rotation), -mops[i].Time_Reversal};
            mops.push_back(mo);
        }
    for (std::size_t l = 1; l < g.Centring_Vectors.size(); ++l)
        for (std::size_t i = 0; i < nbase; ++i) {
            const auto& o = ops[i];
            const Vec3& L = g.Centring_Vectors[l];
            ops.push_back({o.Rot, Reduce_Vector_To_Cell(Vec3{o.Tr[0] + L[0], o.Tr[1] + L[1], o.Tr[2] + L[2]})});
            mops.push_back(mops[i]);
        }
    if (static_cast<int>(ops.size()) != N) {
        Set_Magnetic_Symmetry_Error(rt::format("(a,i3,a,i3)", " => Problem! the multiplicity ", N,
                                               " has not been recovered, value of ng=", static_cast<int>(ops.size())));
        return;
    }
    g.Operators = ops;
    g.Magnetic_Operators = mops;
    for (int i = 0; i < N; ++i) {
        std::string text;
        const auto& o = g.Operators[static_cast<std::size_t>(i)];
        Magnetic_Operator_To_Text(o.Rot, g.Magnetic_Operators[static_cast<std::size_t>(i)].Moment_Rotation, o.Tr, text, true);
        std::size_t b1 = text.find(' ');
        std::size_t b2 = text.find(' ', b1 + 1);
        g.Operator_Texts[static_cast<std::size_t>(i)] = Cut_Text(text.substr(0, b1), 40);
        g.Magnetic_Operator_Texts[static_cast<std::size_t>(i)] = Cut_Text(text.substr(b1 + 1, b2 - b1 - 1), 40);
    }
}

}  // namespace odx
