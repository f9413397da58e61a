#include "cycles/normal_matrix_builder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "math/parallel_tasks.h"
#include "state/engine_threads.h"

namespace korvane {

// The points are cut into blocks of Block_Points, counted from the first point after the
// builder is made or flushed, whatever the calls that hand them over. Each block has a
// triangle of its own that starts at +0 and, for every point of the block in order and
// every column k, takes
//   t(k) += a(k) r(p)  and, when a(k) != 0,  t(j,k) += a(k) d(j)  for j <= k,
// with a(k) = w(p) d(k); the matrix and vector then take the triangles of the blocks in
// their order, m(j,k) += t(j,k), an element whose block sum is zero left as it is (so a
// block that adds nothing changes no bit, a -0 or NaN included).
//
// Whoever builds a block, the bits are the same. A block's triangle is cut into tiles of 6
// rows by 16 (or 8) columns whose sums stay in vector registers while the points stream
// through them in order, each point giving a vector of a and the tile's 6 d: every
// element receives its block's products in point order, one multiply and one add each,
// however the block is cut into chunks of points, into calls and into shares of the
// tiles. The sums of a block start at +0 and an addition of +0 or -0 never makes -0, so a
// zero product (of a zero a) changes them only when d is not finite and it is NaN; a
// chunk of a tile that turns a sum NaN is taken again point by point without those
// products. The blocks then go into the matrix one after the other, element by element,
// on whatever threads. The thread count thus chooses only who builds which block or
// share, never a sum: the files of a run are the same for any thread count.
//
// On one thread a block is built chunk after chunk, and added to the matrix tile by tile
// as its last chunk goes through. On several, the complete and partial blocks of the
// points held are built side by side, each whole on a thread (its rows read once, in a
// triangle of the thread's own that stays in its core's cache, streamed past the caches
// to the block's as the last chunk goes through), and the blocks left over when there are
// fewer than threads, and the last few, are cut into shares of the tiles that any thread
// may take. The triangles of the blocks that one call completes go into the matrix
// during the next call (or the flush), the threads each adding a part of the elements,
// every element the blocks in their order; so no thread waits for another within a call.
// A block that the points held do not complete keeps its triangle for the next points.

namespace {

constexpr int Tile_Rows = 6;       // rows of a tile: one derivative each, broadcast
constexpr int Band_Floats = 8;     // floats a point in a row panel: the 6 rows and 2 unused
constexpr int Panel_Columns = 16;  // columns of a tile: two vectors of eight
constexpr int Chunk_Points = 128;   // points that stream through a tile at a time
constexpr int Tile_Floats = Tile_Rows * Panel_Columns;
constexpr int Share_Chunk = 64;       // points that stream through a share's tiles at a time
constexpr int Share_Panels = 2;       // column panels that the shares go down together
constexpr double Uneven_Shares = 1.1;  // busiest thread's work over an even split, one share a thread
// Points of a block: the unit of the sums, the same for any thread count. Its rows and
// triangle stay in a core's own cache at the orders of a refinement.
constexpr int Block_Points = 256;
// Seconds that the calling thread watches for the other threads before it yields.
constexpr double Caller_Watch = 2.0e-3;

// What the threads of a timed call add up (Normal_Build_Timing), from its start t0.
struct Build_Clocks {
    double t0 = Timing_Clock();
    std::atomic<long> joined{0};
    std::atomic<bool> caller_in{false};
    std::atomic<double> join_seconds{0.0}, build_seconds{0.0}, add_seconds{0.0}, block_seconds[2] = {0.0, 0.0};
    std::atomic<long> blocks[2] = {0, 0};
};

// Points held before they are added: whole blocks, as many as spread over the threads.
int hold_points(int n) {
    return std::clamp((1 << 20) / std::max(n, 1), Block_Points, 4096) / Block_Points * Block_Points;  // an empty parameter list would divide by zero
}

// Floats from one panel to the next, for panels of `points` points of `width` floats:
// whole cache lines and one more, so that the panels of a point do not all fall into
// the same cache sets.
std::size_t panel_stride(std::size_t points, int width) { return (points * std::size_t(width) + 15) / 16 * 16 + 16; }

// Vectors of eight floats; the helpers below are always inlined, so no call passes them
// (the ABI note of GCC for the baseline target does not apply).
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float v8 __attribute__((vector_size(32)));
typedef std::int32_t v8i __attribute__((vector_size(32)));

inline __attribute__((always_inline)) v8 load8(const float* p) {
    v8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline __attribute__((always_inline)) void store8(float* p, v8 v) { std::memcpy(p, &v, sizeof v); }

// count points of n parameters into the panels: a = w d into the column panels of
// `weighted` (stride ws, 16 floats a point, zeros past the last parameter) and d into
// the row panels of `plain` (stride ps, 8 floats a point: the 6 rows, zeros past the
// last parameter, and 2 floats that no tile reads). Panels that reach past the end of
// a row take their vectors from a copy of its last floats followed by zeros.
__attribute__((target_clones("avx2", "default"))) void pack_points(const float* const* rows, const float* weight, int count,
                                                                    int n, float* weighted, std::size_t ws, float* plain,
                                                                    std::size_t ps) {
    const int strips = (n + Panel_Columns - 1) / Panel_Columns, bands = (n + Tile_Rows - 1) / Tile_Rows;
    const int full_strips = n / Panel_Columns;
    int full_bands = 0;
    while (full_bands < bands && Tile_Rows * full_bands + Band_Floats <= n) ++full_bands;
    const int base = std::min(Panel_Columns * full_strips, Tile_Rows * full_bands);
    alignas(32) float tail[48] = {};
    for (int i = 0; i < count; ++i) {
        const float* d = rows[i];
        for (int q = base; q < n; ++q) tail[q - base] = d[q];
        const float w = weight[i];
        float* a = weighted + std::size_t(i) * Panel_Columns;
        for (int kp = 0; kp < strips; ++kp) {
            const float* in = kp < full_strips ? d + Panel_Columns * kp : tail + (Panel_Columns * kp - base);
            float* out = a + std::size_t(kp) * ws;
            store8(out, w * load8(in));
            store8(out + 8, w * load8(in + 8));
        }
        float* b = plain + std::size_t(i) * Band_Floats;
        for (int jp = 0; jp < bands; ++jp)
            store8(b + std::size_t(jp) * ps, load8(jp < full_bands ? d + Tile_Rows * jp : tail + (Tile_Rows * jp - base)));
    }
}

// The d of point i: in the packed row panels (8 floats a point) ...
struct Packed_Rows {
    const float* d;
    inline __attribute__((always_inline)) const float* operator()(int i) const { return d + std::size_t(i) * Band_Floats; }
    inline __attribute__((always_inline)) void fetch(int) const {}
};
// ... or in the point's own row, from float `at` on.
// Each step also fetches float `ahead_at` of the row of point i of the next chunk
// (`ahead` its rows, `fetches` of them) into the core's cache.
struct Point_Rows {
    const float* const* rows;
    int at;
    const float* const* ahead;
    int ahead_at, fetches;
    inline __attribute__((always_inline)) const float* operator()(int i) const { return rows[i] + at; }
    inline __attribute__((always_inline)) void fetch(int i) const {
        if (i < fetches) __builtin_prefetch(ahead[i] + ahead_at, 0, 1);
    }
};

// count points through the sums of one tile (R rows by 8 H columns, row r at c + 16 r):
// rows(i) the tile's R derivatives of point i, a its column panel (16 floats a point).
// False, with the sums left as they were, when a sum turned NaN: a product of a zero
// weighted derivative may be the cause.
template <int R, int H, class Rows>
inline __attribute__((always_inline)) bool tile_points(Rows rows, const float* a, int count, float* c) {
    v8 s[R][H];
    for (int r = 0; r < R; ++r)
        for (int h = 0; h < H; ++h) s[r][h] = load8(c + Panel_Columns * r + 8 * h);
#pragma GCC unroll 2
    for (int i = 0; i < count; ++i) {
        v8 x[H];
        for (int h = 0; h < H; ++h) x[h] = load8(a + std::size_t(i) * Panel_Columns + 8 * h);
        const float* d = rows(i);
        rows.fetch(i);
        for (int r = 0; r < R; ++r) {
            const float dr = d[r];
            for (int h = 0; h < H; ++h) s[r][h] += x[h] * dr;
        }
    }
    v8i nan = {};
    for (int r = 0; r < R; ++r)
        for (int h = 0; h < H; ++h) nan |= s[r][h] != s[r][h];
    std::uint64_t any[4];
    std::memcpy(any, &nan, sizeof any);
    if ((any[0] | any[1] | any[2] | any[3]) != 0) {
        // Only a sum that was not NaN before counts.
        for (int r = 0; r < R; ++r)
            for (int h = 0; h < H; ++h)
                for (int l = 0; l < 8; ++l) {
                    const float before = c[Panel_Columns * r + 8 * h + l];
                    if (s[r][h][l] != s[r][h][l] && before == before) return false;
                }
    }
    for (int r = 0; r < R; ++r)
        for (int h = 0; h < H; ++h) store8(c + Panel_Columns * r + 8 * h, s[r][h]);
    return true;
}

// The same, element by element, leaving out the products of a zero weighted derivative
// as the one-point update does.
template <class Rows>
void tile_points_skipping(Rows rows, const float* a, int count, int rows_used, int columns, float* c) {
    for (int r = 0; r < rows_used; ++r)
        for (int k = 0; k < columns; ++k) {
            float s = c[Panel_Columns * r + k];
            for (int i = 0; i < count; ++i) {
                const float ak = a[std::size_t(i) * Panel_Columns + std::size_t(k)];
                if (ak == 0.0f) continue;
                s += ak * rows(i)[r];
            }
            c[Panel_Columns * r + k] = s;
        }
}

// One instance of the tile kernel per tile shape and source of d, each a function of its
// own so that its sums keep all the vector registers; the wide form is chosen at run
// time. Clang refuses noinline on a multiversioned function; its clones are reached
// through the resolver only, so they stay out of line there anyway.
using Tile_Kernel = bool (*)(const float*, const float*, int, float*);
using Share_Kernel = bool (*)(Point_Rows, const float*, int, float*);
#if defined(__clang__)
#define KORVANE_TILE_ATTRIBUTES __attribute__((target_clones("avx2", "default")))
#else
#define KORVANE_TILE_ATTRIBUTES __attribute__((target_clones("avx2", "default"), noinline))
#endif
#define KORVANE_TILE(R, H)                                                                                  \
    KORVANE_TILE_ATTRIBUTES bool tile_##R##_##H(const float* d, const float* a, int count, float* c) {     \
        return tile_points<R, H>(Packed_Rows{d}, a, count, c);                                              \
    }                                                                                                       \
    KORVANE_TILE_ATTRIBUTES bool share_tile_##R##_##H(Point_Rows rows, const float* a, int count, float* c) { \
        return tile_points<R, H>(rows, a, count, c);                                                        \
    }
KORVANE_TILE(1, 1) KORVANE_TILE(1, 2) KORVANE_TILE(2, 1) KORVANE_TILE(2, 2) KORVANE_TILE(3, 1) KORVANE_TILE(3, 2)
KORVANE_TILE(4, 1) KORVANE_TILE(4, 2) KORVANE_TILE(5, 1) KORVANE_TILE(5, 2) KORVANE_TILE(6, 1) KORVANE_TILE(6, 2)
#undef KORVANE_TILE
#undef KORVANE_TILE_ATTRIBUTES
// By rows - 1 and halves - 1.
constexpr Tile_Kernel Tile_Kernels[Tile_Rows][2] = {{tile_1_1, tile_1_2}, {tile_2_1, tile_2_2}, {tile_3_1, tile_3_2},
                                                    {tile_4_1, tile_4_2}, {tile_5_1, tile_5_2}, {tile_6_1, tile_6_2}};
constexpr Share_Kernel Share_Kernels[Tile_Rows][2] = {
    {share_tile_1_1, share_tile_1_2}, {share_tile_2_1, share_tile_2_2}, {share_tile_3_1, share_tile_3_2},
    {share_tile_4_1, share_tile_4_2}, {share_tile_5_1, share_tile_5_2}, {share_tile_6_1, share_tile_6_2}};

// count points of n parameters into `panels` column panels from panel kp0 on, 16 floats
// a point, panel after panel `stride` floats apart: a = w d, zeros past the last
// parameter.
__attribute__((target_clones("avx2", "default"))) void pack_columns(const float* const* rows, const float* weight, int count,
                                                                     int n, int kp0, int panels, float* out,
                                                                     std::size_t stride) {
    for (int q = 0; q < panels; ++q) {
        const int k0 = Panel_Columns * (kp0 + q);
        float* o = out + std::size_t(q) * stride;
        if (k0 + Panel_Columns <= n) {
            for (int i = 0; i < count; ++i) {
                const float* d = rows[i] + k0;
                const float w = weight[i];
                store8(o + std::size_t(i) * Panel_Columns, w * load8(d));
                store8(o + std::size_t(i) * Panel_Columns + 8, w * load8(d + 8));
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const float* d = rows[i];
            const float w = weight[i];
            float* p = o + std::size_t(i) * Panel_Columns;
            int k = 0;
            if (k0 + 8 <= n) {
                store8(p, w * load8(d + k0));
                k = 8;
            } else {
                store8(p, v8{});
            }
            store8(p + 8, v8{});
            for (; k0 + k < n; ++k) p[k] = w * d[k0 + k];
        }
    }
}

// Sums of the normal vector: v(k) += a(k) r for the 16 columns of a panel.
__attribute__((target_clones("avx2", "default"))) void vector_points(const float* a, const float* residual, int count,
                                                                      float* v) {
    v8 s0 = load8(v), s1 = load8(v + 8);
    for (int i = 0; i < count; ++i) {
        const float r = residual[i];
        s0 += load8(a + std::size_t(i) * Panel_Columns) * r;
        s1 += load8(a + std::size_t(i) * Panel_Columns + 8) * r;
    }
    store8(v, s0);
    store8(v + 8, s1);
}

// t into m over floats f0 .. f1 - 1 (multiples of 8): m + t, or m where t is zero.
__attribute__((target_clones("avx2", "default"))) void fold_sums(float* m, const float* t, std::size_t f0, std::size_t f1) {
    for (std::size_t f = f0; f < f1; f += 8) {
        const v8 x = load8(t + f), s = load8(m + f);
        const v8i keep = x == v8{};
        v8i sum, old;
        const v8 added = s + x;
        std::memcpy(&sum, &added, sizeof sum);
        std::memcpy(&old, &s, sizeof old);
        const v8i r = (keep & old) | (~keep & sum);
        v8 out;
        std::memcpy(&out, &r, sizeof out);
        store8(m + f, out);
    }
}

// count floats (a multiple of 16, both ends on cache lines) from `from` to `to`, past the
// caches: the lines of `to` are then read by other cores, and a store that had to fetch
// them first from the cores that read them last would wait for each.
void stream_floats(float* to, const float* from, std::size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    for (std::size_t f = 0; f < count; f += 4) _mm_stream_ps(to + f, _mm_load_ps(from + f));
#else
    std::memcpy(to, from, count * sizeof(float));
#endif
}

// The panels of a thread of the pool for the threads' path: its own storage, reused from
// one call to the next, so that it stays in that core's cache rather than moving between
// cores with the task numbers.
float* thread_panels(std::size_t floats) {
    struct Panels {
        float* data = nullptr;
        std::size_t size = 0;
        ~Panels() { ::operator delete[](data, std::align_val_t(64)); }
    };
    thread_local Panels panels;
    if (panels.size < floats) {
        ::operator delete[](panels.data, std::align_val_t(64));
        panels.data = static_cast<float*>(::operator new[](floats * sizeof(float), std::align_val_t(64)));
        panels.size = floats;
    }
    return panels.data;
}

}  // namespace

int Normal_Block_Points(int n) { return hold_points(n); }

namespace {

// Work storage of finished builders: a cycle builds a matrix of the same size as the one
// before, and fresh pages would cost more than the build of a block.
class Spare_Stores {
public:
    ~Spare_Stores() {
        for (const Store& s : spare_) release(s.data);
    }
    float* take(std::size_t count, std::size_t& size) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < spare_.size(); ++i)
            if (spare_[i].size >= count) {
                float* p = spare_[i].data;
                size = spare_[i].size;
                spare_.erase(spare_.begin() + std::ptrdiff_t(i));
                return p;
            }
        size = count;
        return static_cast<float*>(::operator new[](count * sizeof(float), std::align_val_t(64)));
    }
    void give(float* p, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back({p, size});
        if (spare_.size() > 2) {
            auto smallest = std::min_element(spare_.begin(), spare_.end(), [](const Store& a, const Store& b) { return a.size < b.size; });
            release(smallest->data);
            spare_.erase(smallest);
        }
    }

private:
    struct Store {
        float* data;
        std::size_t size;
    };
    static void release(float* p) { ::operator delete[](p, std::align_val_t(64)); }
    std::mutex mutex_;
    std::vector<Store> spare_;
};

Spare_Stores& spare_stores() {
    static Spare_Stores s;
    return s;
}

}  // namespace

// One piece of storage for the copied rows, the panels of a chunk on one thread, the sums
// and the blocks' triangles, each part on whole cache lines.
void Normal_Matrix_Builder::take_store() {
    auto lines = [](std::size_t floats) { return (floats + 15) / 16 * 16; };
    weighted_stride_ = panel_stride(Chunk_Points, Panel_Columns);
    plain_stride_ = panel_stride(Chunk_Points, Band_Floats);
    share_stride_ = panel_stride(Share_Chunk, Panel_Columns);
    const std::size_t own = lines(std::size_t(hold_) * std::size_t(n_));
    const std::size_t weighted = std::size_t(column_panels_) * weighted_stride_;
    const std::size_t plain = std::size_t(row_panels_) * plain_stride_;
    pack_floats_ = weighted + plain + (shares_.empty() ? 0 : share_floats());
    sum_floats_ = lines(tiles_.size() * Tile_Floats + std::size_t(column_panels_) * Panel_Columns);
    const std::size_t packs = pack_floats_;
    const std::size_t triangles = std::size_t(triangle_count_) * sum_floats_;
    store_ = spare_stores().take(own + packs + sum_floats_ + triangles, store_size_);
    own_ = store_;
    packs_ = own_ + own;
    sums_ = packs_ + packs;
    triangles_ = sums_ + sum_floats_;
}

Normal_Matrix_Builder::Normal_Matrix_Builder(int n, float* matrix, int ld, float* vector, int threads)
    : n_(std::max(n, 0)), ld_(ld), threads_(std::max(threads, 1)), matrix_(matrix), vector_(vector) {
    if (n_ == 0) return;
    hold_ = hold_points(n_);
    column_panels_ = (n_ + Panel_Columns - 1) / Panel_Columns;
    row_panels_ = (n_ + Tile_Rows - 1) / Tile_Rows;
    // Tiles by pairs of column panels, row after row down to the diagonal, both panels
    // in a row: a run of tiles shares the column panels of a pair and the row panels of
    // a band.
    auto last_row_panel = [&](int kp) {
        const int columns = std::min(Panel_Columns, n_ - Panel_Columns * kp);
        return std::min(Panel_Columns * kp + columns - 1, n_ - 1) / Tile_Rows;
    };
    std::vector<double> cost;
    std::vector<std::vector<int>> tile_at(static_cast<std::size_t>(column_panels_));  // by column and row panel
    for (int k0 = 0; k0 < column_panels_; k0 += 2)
        for (int jp = 0; jp <= last_row_panel(std::min(k0 + 1, column_panels_ - 1)); ++jp)
            for (int kp = k0; kp < std::min(k0 + 2, column_panels_); ++kp) {
                if (jp > last_row_panel(kp)) continue;
                const int columns = std::min(Panel_Columns, n_ - Panel_Columns * kp);
                const int rows = std::min(Tile_Rows, n_ - Tile_Rows * jp);
                tile_at[std::size_t(kp)].push_back(int(tiles_.size()));
                // Rows below the first eight columns of the panel take the others only.
                if (columns > 8 && Tile_Rows * jp > Panel_Columns * kp + 7)
                    tiles_.push_back({jp, kp, rows, 1, 8});
                else
                    tiles_.push_back({jp, kp, rows, columns > 8 ? 2 : 1, 0});
                // Work of a point: its multiply-adds and the loads of a and d.
                const Tile& t = tiles_.back();
                cost.push_back(2.0 * t.rows * t.halves + t.rows + t.halves + (jp == 0 ? 2.0 : 0.0));
            }
    // A float of every cache line of a row, whatever the row's alignment.
    for (int f = 0; f < n_; f += 16) touches_.push_back(f);
    touches_.push_back(n_ - 1);
    rows_.resize(std::size_t(hold_));
    residual_.resize(std::size_t(hold_));
    weight_.resize(std::size_t(hold_));
    triangle_count_ = 1;
    if (threads_ <= 1) return;
    // The blocks of the points held (a partial one at each end at most) side by side,
    // and those of the last call's blocks until they are added.
    triangle_count_ = 2 * (hold_ / Block_Points + 1) + 1;
    // Shares of the tiles for the blocks left over: the tiles row after row down each
    // pair of column panels, both panels in a row, pair after pair, cut into runs of
    // about equal work. One share a thread reads the least; where the cuts leave the
    // threads' work too uneven, two a thread let the threads even it out. The largest go
    // first.
    const int tiles = int(tiles_.size());
    double total = 0.0;
    for (double c : cost) total += c;
    std::vector<int> order;
    for (int k0 = 0; k0 < column_panels_; k0 += Share_Panels) {
        const int k1 = std::min(k0 + Share_Panels, column_panels_);
        for (int jp = 0; jp <= last_row_panel(k1 - 1); ++jp)
            for (int kp = k0; kp < k1; ++kp)
                if (jp < int(tile_at[std::size_t(kp)].size())) order.push_back(tile_at[std::size_t(kp)][std::size_t(jp)]);
    }
    share_tiles_ = order;
    std::vector<std::pair<double, Share>> made;
    for (int per_thread = 1; per_thread <= 2; ++per_thread) {
        made.clear();
        const int wanted = std::min(tiles, per_thread * threads_);
        auto add_share = [&](int from, int to, double work) {
            int k0 = column_panels_, k1 = 0;
            for (int g = from; g < to; ++g) {
                k0 = std::min(k0, tiles_[std::size_t(order[std::size_t(g)])].kp);
                k1 = std::max(k1, tiles_[std::size_t(order[std::size_t(g)])].kp + 1);
            }
            made.push_back({work, {k0, k1 - k0, from, to}});
        };
        // Cut where the work so far comes nearest to each share's part.
        double done = 0.0, run_work = 0.0;
        int run = 0, from = 0;
        for (int g = 0; g < tiles; ++g) {
            const double c = cost[std::size_t(order[std::size_t(g)])];
            const double target = total * (run + 1) / wanted;
            if (run + 1 < wanted && g > from && std::abs(done - target) <= std::abs(done + c - target)) {
                add_share(from, g, run_work);
                ++run;
                from = g;
                run_work = 0.0;
            }
            done += c;
            run_work += c;
        }
        add_share(from, tiles, run_work);
        std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        // The work of the busiest thread when each share goes to the thread that is free
        // first, against an even split.
        std::vector<double> busy(std::size_t(threads_), 0.0);
        for (const auto& m : made) *std::min_element(busy.begin(), busy.end()) += m.first;
        if (*std::max_element(busy.begin(), busy.end()) <= Uneven_Shares * total / threads_) break;
    }
    for (const auto& m : made) {
        shares_.push_back(m.second);
        share_panels_most_ = std::max(share_panels_most_, m.second.panels);
    }
    for (const Share& share : shares_) share_lines_.push_back(share_lines(share));
}

Normal_Matrix_Builder::~Normal_Matrix_Builder() {
    Flush();
    if (store_) spare_stores().give(store_, store_size_);
}

void Normal_Matrix_Builder::hold(int p, const float* deriv, float residual, float weight) {
    rows_[std::size_t(p)] = deriv;
    residual_[std::size_t(p)] = residual;
    weight_[std::size_t(p)] = weight;
}

void Normal_Matrix_Builder::Add_Point(std::span<const float> deriv, float residual, float weight) {
    if (n_ == 0) return;
    if (!store_) take_store();
    float* row = own_ + std::size_t(count_) * std::size_t(n_);
    std::copy_n(deriv.begin(), n_, row);
    hold(count_, row, residual, weight);
    if (++count_ == hold_) add_held();
}

// The points held go in; a block that they leave partial is added to the matrix as it is,
// and the next point begins a block.
void Normal_Matrix_Builder::Flush() {
    if (n_ == 0) return;
    if (count_ > 0) add_held();
    if (carry_ >= 0) {
        pending_.push_back(carry_);
        carry_ = -1;
    }
    fold_pending(true);
    if (loaded_) {
        for (int t = 0; t < int(tiles_.size()); ++t) end_tile(t);
        loaded_ = false;
    }
    since_flush_ = 0;
}

void Normal_Matrix_Builder::Add_Points(int count, const float* deriv, const float* residual, const float* weight) {
    if (n_ == 0 || count <= 0) return;
    if (!store_) take_store();
    for (int q = 0; q < count; ++q) {
        hold(count_, deriv + std::size_t(q) * std::size_t(n_), residual[q], weight[q]);
        if (++count_ == hold_) add_held();
    }
    // The caller may reuse the storage of the rows: a good part of a hold is added now,
    // a few rows are copied.
    if (count_ >= hold_ / 4) {
        add_held();
        return;
    }
    for (int p = 0; p < count_; ++p) {
        float* row = own_ + std::size_t(p) * std::size_t(n_);
        if (rows_[std::size_t(p)] == row) continue;
        std::copy_n(rows_[std::size_t(p)], n_, row);
        rows_[std::size_t(p)] = row;
    }
}

std::size_t Normal_Matrix_Builder::share_floats() const {
    return std::size_t(share_panels_most_) * share_stride_;
}

float* Normal_Matrix_Builder::triangle(int b) const { return triangles_ + std::size_t(b) * sum_floats_; }

// The vector's part of a block of sums (the matrix's or a block's triangle) for column
// panel kp.
float* Normal_Matrix_Builder::vector_part(float* sums, int kp) const {
    return sums + tiles_.size() * Tile_Floats + std::size_t(kp) * Panel_Columns;
}

// The sums of a tile from the matrix and, for a tile of the first rows, those of the
// normal vector; elements outside the upper triangle start at zero and are never
// written back.
void Normal_Matrix_Builder::begin_tile(int t) {
    const Tile& tile = tiles_[std::size_t(t)];
    float* c = sums_ + std::size_t(t) * Tile_Floats;
    for (int r = 0; r < Tile_Rows; ++r)
        for (int q = 0; q < Panel_Columns; ++q) {
            const int j = Tile_Rows * tile.jp + r, k = Panel_Columns * tile.kp + q;
            float x = 0.0f;
            if (r < tile.rows && j <= k && k < n_) x = matrix_[std::size_t(ld_) * std::size_t(k) + std::size_t(j)];
            c[Panel_Columns * r + q] = x;
        }
    if (tile.jp == 0) {
        float* v = vector_part(sums_, tile.kp);
        for (int q = 0; q < Panel_Columns; ++q) {
            const int k = Panel_Columns * tile.kp + q;
            v[q] = k < n_ ? vector_[k] : 0.0f;
        }
    }
}

void Normal_Matrix_Builder::end_tile(int t) {
    const Tile& tile = tiles_[std::size_t(t)];
    const float* c = sums_ + std::size_t(t) * Tile_Floats;
    for (int r = 0; r < tile.rows; ++r)
        for (int q = 0; q < Panel_Columns; ++q) {
            const int j = Tile_Rows * tile.jp + r, k = Panel_Columns * tile.kp + q;
            if (j <= k && k < n_) matrix_[std::size_t(ld_) * std::size_t(k) + std::size_t(j)] = c[Panel_Columns * r + q];
        }
    if (tile.jp == 0) {
        const float* v = vector_part(sums_, tile.kp);
        for (int q = 0; q < Panel_Columns; ++q) {
            const int k = Panel_Columns * tile.kp + q;
            if (k < n_) vector_[k] = v[q];
        }
    }
}

// count points of the held ones from p0 on, packed into the panels of `pack`, through
// every tile of the triangle `sums` and through its vector for the tiles of the first
// rows. fresh: the sums start at +0; into: the sums that the triangle is added to at the
// end (null when more points follow); out: where the sums are streamed to at the end (the
// block's triangle, when `sums` is a thread's own). All go tile by tile, while the tile's
// sums are at hand. The rows of the next `next` points are fetched meanwhile, a share before each
// tile, for the packing of the next chunk.
void Normal_Matrix_Builder::chunk_tiles(float* pack, float* sums, int p0, int count, int next, bool fresh, float* into,
                                       float* out) {
    float* weighted = pack;
    float* plain = pack + std::size_t(column_panels_) * weighted_stride_;
    pack_points(rows_.data() + p0, weight_.data() + p0, count, n_, weighted, weighted_stride_, plain, plain_stride_);
    const int tiles = int(tiles_.size()), lines = int(touches_.size()), quota = (next + tiles - 1) / tiles;
    int i = 0;
    for (int t = 0; t < tiles; ++t) {
        for (const int end = std::min(next, i + quota); i < end; ++i)
            for (int l = 0; l < lines; ++l) __builtin_prefetch(rows_[std::size_t(p0 + count + i)] + touches_[std::size_t(l)], 0, 2);
        const Tile& tile = tiles_[std::size_t(t)];
        const float* a = weighted + std::size_t(tile.kp) * weighted_stride_;
        const float* d = plain + std::size_t(tile.jp) * plain_stride_;
        float* tile_sums = sums + std::size_t(t) * Tile_Floats;
        if (fresh) {
            std::fill_n(tile_sums, Tile_Floats, 0.0f);
            if (tile.jp == 0) std::fill_n(vector_part(sums, tile.kp), Panel_Columns, 0.0f);
        }
        float* c = tile_sums + tile.first;
        if (!Tile_Kernels[tile.rows - 1][tile.halves - 1](d, a + tile.first, count, c))
            tile_points_skipping(Packed_Rows{d}, a + tile.first, count, tile.rows, 8 * tile.halves, c);
        if (tile.jp == 0) vector_points(a, residual_.data() + p0, count, vector_part(sums, tile.kp));
        if (into) {
            const std::size_t f = std::size_t(t) * Tile_Floats;
            fold_sums(into + f, tile_sums, 0, Tile_Floats);
            if (tile.jp == 0) fold_sums(vector_part(into, tile.kp), vector_part(sums, tile.kp), 0, Panel_Columns);
        }
        if (out) {
            stream_floats(out + std::size_t(t) * Tile_Floats, tile_sums, Tile_Floats);
            if (tile.jp == 0) stream_floats(vector_part(out, tile.kp), vector_part(sums, tile.kp), Panel_Columns);
        }
    }
#if defined(__x86_64__) || defined(__i386__)
    if (out) _mm_sfence();
#endif
}

// Held points i0 .. i1 - 1 through the whole triangle `sums`, chunk after chunk, the rows
// of held points up to fetch_to - 1 fetched ahead; fresh, into and out as for a chunk.
void Normal_Matrix_Builder::whole_points(float* pack, float* sums, int i0, int i1, int fetch_to, bool fresh, float* into,
                                        float* out) {
    for (int p0 = i0; p0 < i1; p0 += Chunk_Points) {
        const int points = std::min(Chunk_Points, i1 - p0);  // the last chunk is short; a full one would read past the derivative rows
        const bool last = p0 + points == i1;
        chunk_tiles(pack, sums, p0, points, std::min(Chunk_Points, fetch_to - p0 - points), fresh && p0 == i0,
                    last ? into : nullptr, last ? out : nullptr);
    }
}

// The runs of floats that a share reads in a point's row, its columns and the rows of
// its tiles: (first, count), in order.
std::vector<std::pair<int, int>> Normal_Matrix_Builder::share_runs(const Share& share) const {
    std::vector<unsigned char> read(std::size_t(n_), 0);
    std::fill(read.begin() + Panel_Columns * share.kp0, read.begin() + std::min(n_, Panel_Columns * (share.kp0 + share.panels)), 1);
    for (int g = share.first; g < share.end; ++g) {
        const Tile& tile = tiles_[std::size_t(share_tiles_[std::size_t(g)])];
        std::fill_n(read.begin() + Tile_Rows * tile.jp, tile.rows, 1);
    }
    std::vector<std::pair<int, int>> runs;
    for (int f = 0; f < n_;) {
        if (!read[std::size_t(f)]) {
            ++f;
            continue;
        }
        int to = f;
        while (to < n_ && read[std::size_t(to)]) ++to;
        runs.push_back({f, to - f});
        f = to;
    }
    return runs;
}

std::vector<std::vector<std::pair<int, int>>> Normal_Matrix_Builder::Share_Row_Runs() const {
    std::vector<std::vector<std::pair<int, int>>> runs;
    for (const Share& share : shares_) runs.push_back(share_runs(share));
    return runs;
}

// The floats that a share reads in a point's row: one of every cache line of each of its
// runs.
std::vector<int> Normal_Matrix_Builder::share_lines(const Share& share) const {
    std::vector<int> touches;
    for (const auto& [f, count] : share_runs(share)) {
        for (int g = f; g < f + count; g += 16) touches.push_back(g);
        touches.push_back(f + count - 1);
    }
    return touches;
}

// Held points p0 .. p1 - 1 through the tiles of share s of the triangle `sums`, chunk
// after chunk: the a of its column panels packed into `panels`, the d read in the
// points' rows. The rows' floats that the share reads in the next chunk are fetched
// meanwhile, a part before each tile. fresh: the share's sums start at +0.
void Normal_Matrix_Builder::share_points(int s, float* panels, float* sums, int p0, int p1, bool fresh) {
    const Share& share = shares_[std::size_t(s)];
    const int* tiles = share_tiles_.data() + share.first;
    const int count = share.end - share.first;
    if (fresh)
        for (int q = 0; q < count; ++q) {
            const Tile& tile = tiles_[std::size_t(tiles[q])];
            std::fill_n(sums + std::size_t(tiles[q]) * Tile_Floats, Tile_Floats, 0.0f);
            if (tile.jp == 0) std::fill_n(vector_part(sums, tile.kp), Panel_Columns, 0.0f);
        }
    const std::vector<int>& touches = share_lines_[std::size_t(s)];
    const int lines = int(touches.size());
    for (const int end = p1; p0 < end; p0 += Share_Chunk) {
        const int points = std::min(Share_Chunk, end - p0);  // the last chunk is short; a full one would read past the derivative rows
        const int next = std::min(Share_Chunk, end - p0 - points);
        const float* const* rows = rows_.data() + p0;
        pack_columns(rows, weight_.data() + p0, points, n_, share.kp0, share.panels, panels, share_stride_);
        // Tile q fetches line q of the next chunk's rows as it goes; the lines beyond the
        // tiles are fetched now.
        for (int l = count; l < lines; ++l)
            for (int i = 0; i < next; ++i) __builtin_prefetch(rows[points + i] + touches[std::size_t(l)], 0, 1);
        for (int q = 0; q < count; ++q) {
            const int t = tiles[q];
            const Tile& tile = tiles_[std::size_t(t)];
            const float* a = panels + std::size_t(tile.kp - share.kp0) * share_stride_;
            float* c = sums + std::size_t(t) * Tile_Floats + tile.first;
            const Point_Rows d{rows, Tile_Rows * tile.jp, rows + points, touches[std::size_t(q % lines)], q < lines ? next : 0};
            if (!Share_Kernels[tile.rows - 1][tile.halves - 1](d, a + tile.first, points, c))
                tile_points_skipping(d, a + tile.first, points, tile.rows, 8 * tile.halves, c);
            if (tile.jp == 0) vector_points(a, residual_.data() + p0, points, vector_part(sums, tile.kp));
        }
    }
}

// The floats of the sums that part f of `parts` adds up: whole cache lines.
std::size_t Normal_Matrix_Builder::part_at(int f, int parts) const {
    return sum_floats_ / 16 * std::size_t(f) / std::size_t(parts) * 16;
}

// The triangles of the blocks completed on the threads go into the sums, in block order:
// on the threads (parts of the elements side by side) when `threads` allows.
void Normal_Matrix_Builder::fold_pending(bool threads) {
    if (pending_.empty()) return;
    const int parts = threads && threads_ > 1 ? threads_ : 1;
    odx::Run_Tasks(parts, parts, [&](int f) {
        for (const int b : pending_) fold_sums(sums_, triangle(b), part_at(f, parts), part_at(f + 1, parts));
    });
    pending_.clear();
}

void Normal_Matrix_Builder::add_held() {
    const double t0 = Timing_Clock();
    if (!store_) take_store();  // only when the builder is flushed before any point
    if (!loaded_) {
        for (int t = 0; t < int(tiles_.size()); ++t) begin_tile(t);
        loaded_ = true;
    }
    // The held points by block: segment g holds points cut[g] .. cut[g + 1] - 1; the
    // first continues the partial block of the triangle carry_ when there is one.
    std::vector<int>& cut = cuts_;
    cut.clear();
    cut.push_back(0);
    for (int p = Block_Points - int(since_flush_ % Block_Points); p < count_; p += Block_Points) cut.push_back(p);
    cut.push_back(count_);
    const int segments = int(cut.size()) - 1;
    const bool continued = since_flush_ % Block_Points != 0;
    const bool last_partial = (since_flush_ + count_) % Block_Points != 0;
    const double work = double(count_) * double(n_) * double(n_) * 0.5;
    if (threads_ <= 1 || shares_.size() <= 1 || work < 1.0e6) {
        // One block after another in one triangle, each added when it is complete.
        fold_pending(false);
        const int b = carry_ >= 0 ? carry_ : 0;
        float* t = triangle(b);
        for (int g = 0; g < segments; ++g) {
            whole_points(packs_, t, cut[std::size_t(g)], cut[std::size_t(g) + 1], count_, g > 0 || !continued,
                         g + 1 < segments || !last_partial ? sums_ : nullptr, nullptr);
        }
        carry_ = last_partial ? b : -1;
    } else {
        add_held_threads(segments, continued, last_partial);
    }
    since_flush_ += count_;
    count_ = 0;
    Cycle_Times.normal_matrix += Timing_Clock() - t0;
}

// The segments of the held points on the threads: the whole ones, largest first, one a
// thread for as many rounds as they fill all the threads, but for the last few; the
// others cut into shares.
// The triangles of the blocks that the last call completed go into the sums meanwhile,
// parts of the elements side by side (first, so that no thread waits for them); those
// of this call wait for the next call or the flush. No thread waits for another but the
// calling one at the end.
void Normal_Matrix_Builder::add_held_threads(int segments, bool continued, bool last_partial) {
    const std::vector<int>& cut = cuts_;
    // The threads' times for Normal_Build_Times: the flag is read once, and without it a
    // call reads no clock for them and touches none of these.
    std::optional<Build_Clocks> clocks;
    if (Normal_Build_Times.timing) clocks.emplace();
    // Triangle of each segment: the first continues carry_, the others take those that
    // neither it nor the blocks still to add hold.
    std::vector<char> taken(std::size_t(triangle_count_), 0);
    for (const int b : pending_) taken[std::size_t(b)] = 1;
    if (carry_ >= 0) taken[std::size_t(carry_)] = 1;
    std::vector<int> of(static_cast<std::size_t>(segments));
    for (int g = 0, next = 0; g < segments; ++g) {
        if (g == 0 && continued) {
            of[0] = carry_;
            continue;
        }
        while (taken[std::size_t(next)]) ++next;
        of[std::size_t(g)] = next++;
    }
    std::vector<int> by_size(static_cast<std::size_t>(segments));
    for (int g = 0; g < segments; ++g) by_size[std::size_t(g)] = g;
    std::stable_sort(by_size.begin(), by_size.end(), [&](int x, int y) {
        return cut[std::size_t(x) + 1] - cut[std::size_t(x)] > cut[std::size_t(y) + 1] - cut[std::size_t(y)];
    });
    struct Unit {
        int segment, share;  // share -1: the whole segment; segment -1: part `share` of the adding
    };
    std::vector<Unit> units;
    const int parts = pending_.empty() ? 0 : threads_;
    for (int f = 0; f < parts; ++f) units.push_back({-1, f});
    // The last rounds' blocks, and a quarter of the threads' count more, are cut into
    // shares: the threads then end a call together rather than wait for the last whole
    // block of a thread that came late or builds slowly.
    const int whole = std::max(0, segments / threads_ * threads_ - threads_ / 4), shares = int(shares_.size());
    for (int q = 0; q < whole; ++q) units.push_back({by_size[std::size_t(q)], -1});
    for (int s = 0; s < shares; ++s)
        for (int q = whole; q < segments; ++q) units.push_back({by_size[std::size_t(q)], s});
    const int unit_count = int(units.size());
    std::atomic<int> next_unit{0}, units_done{0}, inside{0};
    const std::thread::id caller = std::this_thread::get_id();
    // A thread takes units until none is left; the calling thread stays, watching
    // rather than sleeping (a sleeping thread takes long to wake on a busy machine),
    // until all are done and the other threads have left.
    const auto run = [&](auto timed) {
        constexpr bool timing = decltype(timed)::value;
        inside.fetch_add(1, std::memory_order_relaxed);
        float* pack = thread_panels(pack_floats_ + sum_floats_);
        float* own = pack + pack_floats_;  // the triangle of the blocks that the thread builds whole
        [[maybe_unused]] double building = 0.0, adding = 0.0, whole_seconds = 0.0, mark = 0.0;
        [[maybe_unused]] long whole_blocks = 0;
        if constexpr (timing) {
            mark = Timing_Clock();
            // The tasks that the calling thread runs after its own, for threads that
            // never came, count as not joined.
            if (std::this_thread::get_id() != caller || !clocks->caller_in.exchange(true, std::memory_order_relaxed)) {
                clocks->joined.fetch_add(1, std::memory_order_relaxed);
                clocks->join_seconds.fetch_add(mark - clocks->t0, std::memory_order_relaxed);
            }
        }
        for (int u; (u = next_unit.fetch_add(1, std::memory_order_relaxed)) < unit_count;) {
            const Unit& unit = units[std::size_t(u)];
            const int g = unit.segment;
            if (g < 0) {
                for (const int b : pending_)
                    fold_sums(sums_, triangle(b), part_at(unit.share, parts), part_at(unit.share + 1, parts));
                if constexpr (timing) {
                    const double now = Timing_Clock();
                    adding += now - mark;
                    mark = now;
                }
            } else {
                float* t = triangle(of[std::size_t(g)]);
                const bool fresh = g > 0 || !continued;
                if (unit.share < 0) {
                    // Built in the thread's own triangle, whose lines stay in its core's
                    // cache, and streamed to the block's as its last chunk goes through.
                    if (!fresh) std::copy_n(t, sum_floats_, own);
                    whole_points(pack, own, cut[std::size_t(g)], cut[std::size_t(g) + 1], cut[std::size_t(g) + 1], fresh, nullptr, t);
                } else {
                    float* panels = pack + (pack_floats_ - share_floats());
                    share_points(unit.share, panels, t, cut[std::size_t(g)], cut[std::size_t(g) + 1], fresh);
                }
                if constexpr (timing) {
                    const double now = Timing_Clock();
                    building += now - mark;
                    if (unit.share < 0) {
                        ++whole_blocks;
                        whole_seconds += now - mark;
                    }
                    mark = now;
                }
            }
            units_done.fetch_add(1, std::memory_order_release);
        }
        if constexpr (timing) {
            clocks->build_seconds.fetch_add(building, std::memory_order_relaxed);
            clocks->add_seconds.fetch_add(adding, std::memory_order_relaxed);
            const int by = std::this_thread::get_id() == caller ? 0 : 1;
            clocks->blocks[by].fetch_add(whole_blocks, std::memory_order_relaxed);
            clocks->block_seconds[by].fetch_add(whole_seconds, std::memory_order_relaxed);
        }
        if (std::this_thread::get_id() != caller) {
            inside.fetch_sub(1, std::memory_order_release);
            return;
        }
        // Without yielding the core for a while: on a busy machine a yield can give it
        // away for a whole time slice, long after the last unit is done.
        const double watch_end = Timing_Clock() + Caller_Watch;
        for (int spins = 0;
             units_done.load(std::memory_order_acquire) < unit_count || inside.load(std::memory_order_acquire) > 1; ++spins)
            if (spins % 64 != 63 || Timing_Clock() < watch_end) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        inside.fetch_sub(1, std::memory_order_relaxed);
    };
    if (clocks) {
        odx::Run_Tasks(threads_, threads_, [&](int) { run(std::true_type{}); });
        Normal_Build_Timing& times = Normal_Build_Times;
        ++times.calls;
        times.call_seconds += Timing_Clock() - clocks->t0;
        times.joined += clocks->joined.load();
        times.join_seconds += clocks->join_seconds.load();
        times.build_seconds += clocks->build_seconds.load();
        times.add_seconds += clocks->add_seconds.load();
        for (int by = 0; by < 2; ++by) {
            times.blocks[by] += clocks->blocks[by].load();
            times.block_seconds[by] += clocks->block_seconds[by].load();
        }
    } else {
        odx::Run_Tasks(threads_, threads_, [&](int) { run(std::false_type{}); });
    }
    pending_.clear();
    for (int g = 0; g < segments - (last_partial ? 1 : 0); ++g) pending_.push_back(of[std::size_t(g)]);
    carry_ = last_partial ? of[std::size_t(segments) - 1] : -1;
}

void Add_Normal_Point(std::span<const float> deriv, float residual, float weight, float* matrix, int ld, float* vector) {
    Normal_Matrix_Builder* b = Active_Normal_Builder;
    if (b && b->Accepts(deriv.size(), matrix, ld, vector)) {
        b->Add_Point(deriv, residual, weight);
        return;
    }
    if (b) b->Flush();  // keep the order of the additions
    Accumulate_Normal_Point(deriv, residual, weight, matrix, ld, vector);
}

void Add_Normal_Points(int n, int count, const float* deriv, const float* residual, const float* weight, float* matrix,
                       int ld, float* vector) {
    Normal_Matrix_Builder* b = Active_Normal_Builder;
    if (b && b->Accepts(std::size_t(std::max(n, 0)), matrix, ld, vector)) {
        b->Add_Points(count, deriv, residual, weight);
        return;
    }
    if (b) b->Flush();
    for (int p = 0; p < count; ++p)
        Accumulate_Normal_Point(std::span<const float>(deriv + std::size_t(p) * std::size_t(n), std::size_t(n)), residual[p],
                                weight[p], matrix, ld, vector);
}

}  // namespace korvane
