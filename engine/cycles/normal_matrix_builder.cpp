#include "cycles/normal_matrix_builder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "math/parallel_tasks.h"
#include "state/engine_threads.h"

namespace korvane {

// The build adds, for every point p in order and every column k,
//   v(k) += a(k) r(p)  and, when a(k) != 0,  m(j,k) += a(k) d(j)  for j <= k,
// with a(k) = w(p) d(k), as the one-point update does. The points are taken in blocks
// and the blocks in chunks. The a of the points are packed into column panels 16 wide
// and their d into row panels 6 high; the matrix is cut into tiles of 6 rows by 16 (or
// 8) columns whose sums stay in vector registers while the points of a chunk stream
// through them in order, each point giving a vector of a and the tile's 6 d. Every
// element thus receives the same products in the same order, one multiply and one add
// each: the bits of the one-point update for any tile cut and any thread count.
//
// On several threads the matrix is cut into shares, runs of tiles down a pair of column
// panels (or from the end of one pair into the next), and each share adds the points of
// the block in segments of consecutive points, one segment after the other. A thread
// takes a segment of a share at a time: it packs the a of the share's column panels
// into a buffer of its own and reads the d of its rows from the points' rows where
// they lie, chunk after chunk, fetching those of the next chunk as it goes. A share
// reads only the floats of its rows and columns, and any thread may take its next
// segment: the shares advance together on the threads that are there, and the work of
// a thread that wakes late goes to the others.
//
// The tiles add the products of a zero a(k) as well. A sum s + 0 d is s itself unless s
// is -0 (it becomes +0) or a signalling NaN, or d is not finite (the sum turns NaN).
// Tiles whose sums start so take the points one by one and leave those products out;
// a chunk that turns a sum NaN is taken again that way.

namespace {

constexpr int Tile_Rows = 6;       // rows of a tile: one derivative each, broadcast
constexpr int Band_Floats = 8;     // floats a point in a row panel: the 6 rows and 2 unused
constexpr int Panel_Columns = 16;  // columns of a tile: two vectors of eight
constexpr int Chunk_Points = 96;   // points that stream through a tile at a time
constexpr int Tile_Floats = Tile_Rows * Panel_Columns;
constexpr int Share_Chunk = 64;       // points that stream through a share's tiles at a time
constexpr int Segment_Points = 512;  // points of a share's segment: the unit that threads take
constexpr int Share_Panels = 2;       // column panels that the shares go down together
constexpr double Uneven_Shares = 1.1;  // busiest thread's work over an even split, one share a thread

// Points of a block: its panels stay in the shared cache.
int block_points(int n) { return std::clamp((1 << 20) / std::max(n, 1), Chunk_Points, 4096); }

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

// -0 or a signalling NaN: a sum that adding a zero product would change.
bool delicate(float x) {
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u == 0x80000000u || ((u & 0x7f800000u) == 0x7f800000u && (u & 0x007fffffu) != 0 && (u & 0x00400000u) == 0);
}

}  // namespace

int Normal_Block_Points(int n) { return block_points(n); }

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

// One piece of storage for the copied rows, the panels of a chunk, the column panels of
// every thread's share and the sums, each part on whole cache lines.
void Normal_Matrix_Builder::take_store() {
    auto lines = [](std::size_t floats) { return (floats + 15) / 16 * 16; };
    weighted_stride_ = panel_stride(Chunk_Points, Panel_Columns);
    plain_stride_ = panel_stride(Chunk_Points, Band_Floats);
    share_stride_ = panel_stride(Share_Chunk, Panel_Columns);
    const std::size_t own = lines(std::size_t(block_) * std::size_t(n_));
    const std::size_t weighted = std::size_t(column_panels_) * weighted_stride_;
    const std::size_t plain = std::size_t(row_panels_) * plain_stride_;
    const std::size_t shares = shares_.empty() ? 0 : std::size_t(threads_) * share_floats();
    const std::size_t sums = lines(tiles_.size() * Tile_Floats + std::size_t(column_panels_) * Panel_Columns);
    store_ = spare_stores().take(own + weighted + plain + shares + sums, store_size_);
    own_ = store_;
    weighted_ = own_ + own;
    plain_ = weighted_ + weighted;
    share_panels_ = plain_ + plain;
    sums_ = share_panels_ + shares;
    careful_.assign(tiles_.size(), 0);
}

Normal_Matrix_Builder::Normal_Matrix_Builder(int n, float* matrix, int ld, float* vector, int threads)
    : n_(std::max(n, 0)), ld_(ld), threads_(std::max(threads, 1)), matrix_(matrix), vector_(vector) {
    if (n_ == 0) return;
    block_ = block_points(n_);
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
    rows_.resize(std::size_t(block_));
    residual_.resize(std::size_t(block_));
    weight_.resize(std::size_t(block_));
    if (threads_ <= 1) return;
    // Shares of the tiles for the threads: the tiles row after row down each pair of
    // column panels, both panels in a row, pair after pair, cut into runs of about equal
    // work. One share a thread reads the least; where the cuts leave the threads' work
    // too uneven, two a thread let the threads even it out, and also let a thread that
    // starts late or is held up leave its part to the others. The largest go first.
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
        share_work_.push_back(m.first);
        share_panels_most_ = std::max(share_panels_most_, m.second.panels);
    }
    for (const Share& share : shares_) share_lines_.push_back(share_lines(share));
    share_state_ = std::make_unique<std::atomic<int>[]>(shares_.size());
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
    if (++count_ == block_) add_block();
}

void Normal_Matrix_Builder::Flush() {
    if (count_ > 0) add_block();
}

void Normal_Matrix_Builder::Add_Points(int count, const float* deriv, const float* residual, const float* weight) {
    if (n_ == 0 || count <= 0) return;
    if (!store_) take_store();
    for (int q = 0; q < count; ++q) {
        hold(count_, deriv + std::size_t(q) * std::size_t(n_), residual[q], weight[q]);
        if (++count_ == block_) add_block();
    }
    // The caller may reuse the storage of the rows: a good part of a block is added
    // now, a few rows are copied.
    if (count_ >= block_ / 4) {
        add_block();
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

float* Normal_Matrix_Builder::vector_sums(int kp) const {
    return sums_ + tiles_.size() * Tile_Floats + std::size_t(kp) * Panel_Columns;
}

// The sums of a tile from the matrix and, for a tile of the first rows, those of the
// normal vector; elements outside the upper triangle start at zero and are never
// written back.
void Normal_Matrix_Builder::begin_tile(int t) {
    const Tile& tile = tiles_[std::size_t(t)];
    float* c = sums_ + std::size_t(t) * Tile_Floats;
    bool careful = false;
    for (int r = 0; r < Tile_Rows; ++r)
        for (int q = 0; q < Panel_Columns; ++q) {
            const int j = Tile_Rows * tile.jp + r, k = Panel_Columns * tile.kp + q;
            float x = 0.0f;
            if (r < tile.rows && j <= k && k < n_) {
                x = matrix_[std::size_t(ld_) * std::size_t(k) + std::size_t(j)];
                careful = careful || delicate(x);
            }
            c[Panel_Columns * r + q] = x;
        }
    careful_[std::size_t(t)] = careful ? 1 : 0;
    if (tile.jp == 0) {
        float* v = vector_sums(tile.kp);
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
        const float* v = vector_sums(tile.kp);
        for (int q = 0; q < Panel_Columns; ++q) {
            const int k = Panel_Columns * tile.kp + q;
            if (k < n_) vector_[k] = v[q];
        }
    }
}

// count points of the block from p0 on, packed into the chunk's panels, through every
// tile and through the normal vector for the tiles of the first rows. The rows of the
// next `next` points are fetched meanwhile, a share before each tile, for the packing
// of the next chunk.
void Normal_Matrix_Builder::chunk_tiles(int p0, int count, int next) {
    pack_points(rows_.data() + p0, weight_.data() + p0, count, n_, weighted_, weighted_stride_, plain_, plain_stride_);
    const int tiles = int(tiles_.size()), lines = int(touches_.size()), quota = (next + tiles - 1) / tiles;
    int i = 0;
    for (int t = 0; t < tiles; ++t) {
        for (const int end = std::min(next, i + quota); i < end; ++i)
            for (int l = 0; l < lines; ++l) __builtin_prefetch(rows_[std::size_t(p0 + count + i)] + touches_[std::size_t(l)], 0, 2);
        const Tile& tile = tiles_[std::size_t(t)];
        const float* a = weighted_ + std::size_t(tile.kp) * weighted_stride_;
        const float* d = plain_ + std::size_t(tile.jp) * plain_stride_;
        float* c = sums_ + std::size_t(t) * Tile_Floats + tile.first;
        if (careful_[std::size_t(t)] || !Tile_Kernels[tile.rows - 1][tile.halves - 1](d, a + tile.first, count, c))
            tile_points_skipping(Packed_Rows{d}, a + tile.first, count, tile.rows, 8 * tile.halves, c);
        if (tile.jp == 0) vector_points(a, residual_.data() + p0, count, vector_sums(tile.kp));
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

// Points p0 .. p1 - 1 of the block through the tiles of share s, chunk after chunk: the a
// of its column panels packed into `panels`, the d read in the points' rows. The rows'
// floats that the share reads in the next chunk are fetched meanwhile, a part before
// each tile.
void Normal_Matrix_Builder::share_points(int s, float* panels, int p0, int p1) {
    const Share& share = shares_[std::size_t(s)];
    const int* tiles = share_tiles_.data() + share.first;
    const int count = share.end - share.first;
    const std::vector<int>& touches = share_lines_[std::size_t(s)];
    const int lines = int(touches.size());
    for (; p0 < p1; p0 += Share_Chunk) {
        const int points = std::min(Share_Chunk, p1 - p0);
        // The next chunk may be the first of the next segment, which this thread most
        // often takes as well.
        const int next = std::min(Share_Chunk, count_ - p0 - points);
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
            float* c = sums_ + std::size_t(t) * Tile_Floats + tile.first;
            const Point_Rows d{rows, Tile_Rows * tile.jp, rows + points, touches[std::size_t(q % lines)], q < lines ? next : 0};
            if (careful_[std::size_t(t)] || !Share_Kernels[tile.rows - 1][tile.halves - 1](d, a + tile.first, points, c))
                tile_points_skipping(d, a + tile.first, points, tile.rows, 8 * tile.halves, c);
            if (tile.jp == 0) vector_points(a, residual_.data() + p0, points, vector_sums(tile.kp));
        }
    }
}

// Segment `segment` of share s: the first begins the share's tiles, the last ends them.
void Normal_Matrix_Builder::share_segment(int s, int segment, int segments, float* panels) {
    const Share& share = shares_[std::size_t(s)];
    if (segment == 0)
        for (int g = share.first; g < share.end; ++g) begin_tile(share_tiles_[std::size_t(g)]);
    const int p0 = int(std::int64_t(count_) * segment / segments), p1 = int(std::int64_t(count_) * (segment + 1) / segments);
    share_points(s, panels, p0, p1);
    if (segment == segments - 1)
        for (int g = share.first; g < share.end; ++g) end_tile(share_tiles_[std::size_t(g)]);
}

// Claims the free share with the most work left of those with segments to go (ties to
// the first from `prefer` on) and returns it; -1 when no share is free: the shares left
// are held by the threads that go on with them, and a thread that waited here would
// only take a core from them.
int Normal_Matrix_Builder::claim_share(int prefer, int segments) {
    const int shares = int(shares_.size());
    for (;;) {
        int best = -1, best_state = 0;
        double most = 0.0;
        for (int i = 0; i < shares; ++i) {
            const int q = (prefer + i) % shares;
            const int v = share_state_[std::size_t(q)].load(std::memory_order_acquire);
            if ((v & 1) || (v >> 1) >= segments) continue;
            const double left = share_work_[std::size_t(q)] * double(segments - (v >> 1));
            if (left > most) {
                most = left;
                best = q;
                best_state = v;
            }
        }
        if (best < 0) return -1;
        if (share_state_[std::size_t(best)].compare_exchange_strong(best_state, best_state + 1, std::memory_order_acquire))
            return best;
    }
}

void Normal_Matrix_Builder::add_block() {
    const double t0 = Timing_Clock();
    if (!store_) take_store();  // only when the builder is flushed before any point
    // Threads only pay for blocks of some size.
    const double work = double(count_) * double(n_) * double(n_) * 0.5;
    if (shares_.size() <= 1 || work < 1.0e6) {
        // Chunk by chunk, so that the panels of a chunk stay in the core's caches.
        const int tiles = int(tiles_.size());
        for (int t = 0; t < tiles; ++t) begin_tile(t);
        for (int p0 = 0; p0 < count_; p0 += Chunk_Points) {
            const int points = std::min(Chunk_Points, count_ - p0);
            chunk_tiles(p0, points, std::min(Chunk_Points, count_ - p0 - points));
        }
        for (int t = 0; t < tiles; ++t) end_tile(t);
    } else {
        // Each share goes through the block in segments, one after another; a thread
        // that joins takes, segment after segment, the free share with the most work
        // left (its last one when there is no more), so that the shares advance
        // together on whatever threads turn up and no share waits for a late thread.
        const int shares = int(shares_.size());
        const int segments = std::max(1, count_ / Segment_Points);
        for (int q = 0; q < shares; ++q) share_state_[std::size_t(q)].store(0, std::memory_order_relaxed);
        // The calling thread stays until the last segment is done and the other threads
        // have left, watching rather than sleeping: a sleeping thread takes long to wake
        // on a busy machine.
        std::atomic<int> finished{0}, inside{0};
        const std::thread::id caller = std::this_thread::get_id();
        odx::Run_Tasks(threads_, threads_, [&](int task) {
            inside.fetch_add(1, std::memory_order_relaxed);
            float* panels = share_panels_ + std::size_t(task) * share_floats();
            for (int s = task % shares; (s = claim_share(s, segments)) >= 0;) {
                std::atomic<int>& state = share_state_[std::size_t(s)];
                const int v = state.load(std::memory_order_relaxed);
                share_segment(s, v >> 1, segments, panels);
                state.store(v + 1, std::memory_order_release);
                if ((v >> 1) == segments - 1) finished.fetch_add(1, std::memory_order_release);
            }
            if (std::this_thread::get_id() != caller) {
                inside.fetch_sub(1, std::memory_order_release);
                return;
            }
            for (int spins = 0;
                 finished.load(std::memory_order_acquire) < shares || inside.load(std::memory_order_acquire) > 1; ++spins)
                if (spins < 100) {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                } else {
                    std::this_thread::yield();
                }
            inside.fetch_sub(1, std::memory_order_relaxed);
        });
    }
    count_ = 0;
    Cycle_Times.normal_matrix += Timing_Clock() - t0;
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
