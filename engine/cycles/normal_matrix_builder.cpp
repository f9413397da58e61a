#include "cycles/normal_matrix_builder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "math/parallel_tasks.h"
#include "runtime/system.h"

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
// On several threads the panels of a whole block are packed first, the threads taking
// chunks of points in turn; then each thread takes pieces of the matrix, a run of tiles
// over a few column panels and a band of rows, through every chunk of the block. A
// thread waits only for chunks that other running threads have taken, so the block is
// added whatever number of threads joins it.
//
// The tiles add the products of a zero a(k) as well. A sum s + 0 d is s itself unless s
// is -0 (it becomes +0) or a signalling NaN, or d is not finite (the sum turns NaN).
// Tiles whose sums start so take the points one by one and leave those products out;
// a chunk that turns a sum NaN is taken again that way.

namespace {

int override_threads = 0;

constexpr int Tile_Rows = 6;       // rows of a tile: one derivative each, broadcast
constexpr int Band_Floats = 8;     // floats a point in a row panel: the 6 rows and 2 unused
constexpr int Panel_Columns = 16;  // columns of a tile: two vectors of eight
constexpr int Chunk_Points = 96;   // points that stream through a tile at a time
constexpr int Tile_Floats = Tile_Rows * Panel_Columns;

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

// count points through the sums of one tile (R rows by 8 H columns, row r at c + 16 r):
// d the tile's row panel (8 floats a point), a its column panel (16 floats a point).
// False, with the sums left as they were, when a sum turned NaN: a product of a zero
// weighted derivative may be the cause.
template <int R, int H>
inline __attribute__((always_inline)) bool tile_points(const float* d, const float* a, int count, float* c) {
    v8 s[R][H];
    for (int r = 0; r < R; ++r)
        for (int h = 0; h < H; ++h) s[r][h] = load8(c + Panel_Columns * r + 8 * h);
#pragma GCC unroll 2
    for (int i = 0; i < count; ++i) {
        v8 x[H];
        for (int h = 0; h < H; ++h) x[h] = load8(a + std::size_t(i) * Panel_Columns + 8 * h);
        for (int r = 0; r < R; ++r) {
            const float dr = d[std::size_t(i) * Band_Floats + std::size_t(r)];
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
void tile_points_skipping(const float* d, const float* a, int count, int rows_used, int columns, float* c) {
    for (int r = 0; r < rows_used; ++r)
        for (int k = 0; k < columns; ++k) {
            float s = c[Panel_Columns * r + k];
            for (int i = 0; i < count; ++i) {
                const float ak = a[std::size_t(i) * Panel_Columns + std::size_t(k)];
                if (ak == 0.0f) continue;
                s += ak * d[std::size_t(i) * Band_Floats + std::size_t(r)];
            }
            c[Panel_Columns * r + k] = s;
        }
}

// One instance of the tile kernel per tile shape, each a function of its own so that
// its sums keep all the vector registers; the wide form is chosen at run time.
// Clang refuses noinline on a multiversioned function; its clones are reached through
// the resolver only, so they stay out of line there anyway.
using Tile_Kernel = bool (*)(const float*, const float*, int, float*);
#if defined(__clang__)
#define KORVANE_TILE_ATTRIBUTES __attribute__((target_clones("avx2", "default")))
#else
#define KORVANE_TILE_ATTRIBUTES __attribute__((target_clones("avx2", "default"), noinline))
#endif
#define KORVANE_TILE(R, H)                                                                                 \
    KORVANE_TILE_ATTRIBUTES bool tile_##R##_##H(                                                           \
        const float* d, const float* a, int count, float* c) {                                             \
        return tile_points<R, H>(d, a, count, c);                                                          \
    }
KORVANE_TILE(1, 1) KORVANE_TILE(1, 2) KORVANE_TILE(2, 1) KORVANE_TILE(2, 2) KORVANE_TILE(3, 1) KORVANE_TILE(3, 2)
KORVANE_TILE(4, 1) KORVANE_TILE(4, 2) KORVANE_TILE(5, 1) KORVANE_TILE(5, 2) KORVANE_TILE(6, 1) KORVANE_TILE(6, 2)
#undef KORVANE_TILE
#undef KORVANE_TILE_ATTRIBUTES
// By rows - 1 and halves - 1.
constexpr Tile_Kernel Tile_Kernels[Tile_Rows][2] = {{tile_1_1, tile_1_2}, {tile_2_1, tile_2_2}, {tile_3_1, tile_3_2},
                                                    {tile_4_1, tile_4_2}, {tile_5_1, tile_5_2}, {tile_6_1, tile_6_2}};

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

int Engine_Threads() {
    if (override_threads > 0) return override_threads;
    static const int from_environment = [] {
        const std::string v = rt::get_env("KORVANE_THREADS");
        char* end = nullptr;
        const long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
        if (v.empty() || end == v.c_str() || n <= 0) return odx::Hardware_Threads();
        return int(std::min<long>(n, 1024));
    }();
    return from_environment;
}

void Set_Engine_Threads(int threads) { override_threads = std::max(threads, 0); }

int Normal_Block_Points(int n) { return block_points(n); }

double Timing_Clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// One piece of storage for the copied rows, the panels and the sums, each part on
// whole cache lines. One thread packs a chunk at a time, several the whole block.
void Normal_Matrix_Builder::take_store() {
    auto lines = [](std::size_t floats) { return (floats + 15) / 16 * 16; };
    const std::size_t points = std::size_t(threads_ > 1 ? block_ : Chunk_Points);
    weighted_stride_ = panel_stride(points, Panel_Columns);
    plain_stride_ = panel_stride(points, Band_Floats);
    const std::size_t own = lines(std::size_t(block_) * std::size_t(n_));
    const std::size_t weighted = std::size_t(column_panels_) * weighted_stride_;
    const std::size_t plain = std::size_t(row_panels_) * plain_stride_;
    const std::size_t sums = lines(tiles_.size() * Tile_Floats + std::size_t(column_panels_) * Panel_Columns);
    store_ = spare_stores().take(own + weighted + plain + sums, store_size_);
    own_ = store_;
    weighted_ = own_ + own;
    plain_ = weighted_ + weighted;
    sums_ = plain_ + plain;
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
    for (int k0 = 0; k0 < column_panels_; k0 += 2)
        for (int jp = 0; jp <= last_row_panel(std::min(k0 + 1, column_panels_ - 1)); ++jp)
            for (int kp = k0; kp < std::min(k0 + 2, column_panels_); ++kp) {
                if (jp > last_row_panel(kp)) continue;
                const int columns = std::min(Panel_Columns, n_ - Panel_Columns * kp);
                const int rows = std::min(Tile_Rows, n_ - Tile_Rows * jp);
                // Rows below the first eight columns of the panel take the others only.
                if (columns > 8 && Tile_Rows * jp > Panel_Columns * kp + 7)
                    tiles_.push_back({jp, kp, rows, 1, 8});
                else
                    tiles_.push_back({jp, kp, rows, columns > 8 ? 2 : 1, 0});
                // Work of a point: its multiply-adds and the loads of a and d.
                const Tile& t = tiles_.back();
                cost.push_back(2.0 * t.rows * t.halves + t.rows + t.halves + (jp == 0 ? 2.0 : 0.0));
            }
    // Pieces of the tiles for the threads, runs of about equal work: a few per thread,
    // so that a thread that starts late or is held up leaves its share to the others.
    const int tiles = int(tiles_.size());
    const int pieces = threads_ > 1 ? std::min(tiles, 2 * threads_) : 1;
    double total = 0.0;
    for (double c : cost) total += c;
    pieces_.push_back(0);
    double done = 0.0;
    for (int t = 0; t < tiles; ++t) {
        const int piece = int(pieces_.size());
        // Cut where the work so far comes nearest to the piece's share.
        const double target = total * piece / pieces;
        if (piece < pieces && t > pieces_.back() && std::abs(done - target) <= std::abs(done + cost[std::size_t(t)] - target))
            pieces_.push_back(t);
        done += cost[std::size_t(t)];
    }
    pieces_.push_back(tiles);
    // A float of every cache line of a row, whatever the row's alignment.
    for (int f = 0; f < n_; f += 16) touches_.push_back(f);
    touches_.push_back(n_ - 1);
    rows_.resize(std::size_t(block_));
    packed_.reset(new std::atomic<int>[std::size_t(block_ / Chunk_Points + 1)]);
    residual_.resize(std::size_t(block_));
    weight_.resize(std::size_t(block_));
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

// Points p0 .. p0 + count - 1 of the block into the panels from point `at` on.
void Normal_Matrix_Builder::pack(int p0, int count, int at) {
    pack_points(rows_.data() + p0, weight_.data() + p0, count, n_, weighted_ + std::size_t(at) * Panel_Columns,
                weighted_stride_, plain_ + std::size_t(at) * Band_Floats, plain_stride_);
}

// The sums of a piece's tiles from the matrix and, for the tiles of the first rows,
// the normal vector; elements outside the upper triangle start at zero and are never
// written back.
void Normal_Matrix_Builder::begin_piece(int piece) {
    for (int t = pieces_[std::size_t(piece)]; t < pieces_[std::size_t(piece) + 1]; ++t) {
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
            float* v = sums_ + tiles_.size() * Tile_Floats + std::size_t(tile.kp) * Panel_Columns;
            for (int q = 0; q < Panel_Columns; ++q) {
                const int k = Panel_Columns * tile.kp + q;
                v[q] = k < n_ ? vector_[k] : 0.0f;
            }
        }
    }
}

// count points of the block from p0 on, packed from panel point `at` on, through the
// tiles of a piece, tile after tile, and through the normal vector for the tiles of
// the first rows. The rows of the next `next` points are fetched meanwhile, a share
// before each tile, for the packing of the next chunk.
void Normal_Matrix_Builder::chunk_piece(int piece, int p0, int count, int at, int next) {
    const int t0 = pieces_[std::size_t(piece)], t1 = pieces_[std::size_t(piece) + 1];
    const int lines = int(touches_.size()), quota = (next + (t1 - t0) - 1) / (t1 - t0);
    int i = 0;
    for (int t = t0; t < t1; ++t) {
        for (const int end = std::min(next, i + quota); i < end; ++i)
            for (int l = 0; l < lines; ++l) __builtin_prefetch(rows_[std::size_t(p0 + count + i)] + touches_[std::size_t(l)], 0, 2);
        const Tile& tile = tiles_[std::size_t(t)];
        const float* a = weighted_ + std::size_t(tile.kp) * weighted_stride_ + std::size_t(at) * Panel_Columns;
        const float* d = plain_ + std::size_t(tile.jp) * plain_stride_ + std::size_t(at) * Band_Floats;
        float* c = sums_ + std::size_t(t) * Tile_Floats + tile.first;
        if (careful_[std::size_t(t)] || !Tile_Kernels[tile.rows - 1][tile.halves - 1](d, a + tile.first, count, c))
            tile_points_skipping(d, a + tile.first, count, tile.rows, 8 * tile.halves, c);
        if (tile.jp == 0)
            vector_points(a, residual_.data() + p0, count, sums_ + tiles_.size() * Tile_Floats + std::size_t(tile.kp) * Panel_Columns);
    }
}

void Normal_Matrix_Builder::end_piece(int piece) {
    for (int t = pieces_[std::size_t(piece)]; t < pieces_[std::size_t(piece) + 1]; ++t) {
        const Tile& tile = tiles_[std::size_t(t)];
        const float* c = sums_ + std::size_t(t) * Tile_Floats;
        for (int r = 0; r < tile.rows; ++r)
            for (int q = 0; q < Panel_Columns; ++q) {
                const int j = Tile_Rows * tile.jp + r, k = Panel_Columns * tile.kp + q;
                if (j <= k && k < n_) matrix_[std::size_t(ld_) * std::size_t(k) + std::size_t(j)] = c[Panel_Columns * r + q];
            }
        if (tile.jp == 0) {
            const float* v = sums_ + tiles_.size() * Tile_Floats + std::size_t(tile.kp) * Panel_Columns;
            for (int q = 0; q < Panel_Columns; ++q) {
                const int k = Panel_Columns * tile.kp + q;
                if (k < n_) vector_[k] = v[q];
            }
        }
    }
}

void Normal_Matrix_Builder::add_block() {
    const double t0 = Timing_Clock();
    if (!store_) take_store();  // only when the builder is flushed before any point
    const int chunks = (count_ + Chunk_Points - 1) / Chunk_Points;
    const int pieces = int(pieces_.size()) - 1;
    auto chunk_size = [&](int c) { return std::min(count_, (c + 1) * Chunk_Points) - c * Chunk_Points; };
    // Threads only pay for blocks of some size.
    const double work = double(count_) * double(n_) * double(n_) * 0.5;
    if (threads_ <= 1 || pieces <= 1 || work < 1.0e6) {
        // Chunk by chunk, so that the panels of a chunk stay in the core's caches.
        for (int g = 0; g < pieces; ++g) begin_piece(g);
        for (int c = 0; c < chunks; ++c) {
            pack(c * Chunk_Points, chunk_size(c), 0);
            for (int g = 0; g < pieces; ++g)
                chunk_piece(g, c * Chunk_Points, chunk_size(c), 0, g == 0 && c + 1 < chunks ? chunk_size(c + 1) : 0);
        }
        for (int g = 0; g < pieces; ++g) end_piece(g);
    } else {
        // Every thread that joins packs chunks while there are any, then adds pieces
        // while there are any, each chunk once it is packed. A thread waits only for a
        // chunk that a running thread has taken.
        std::atomic<int> next_chunk{0}, next_piece{0};
        for (int c = 0; c < chunks; ++c) packed_[std::size_t(c)].store(0, std::memory_order_relaxed);
        odx::Run_Tasks(threads_, threads_, [&](int) {
            for (int c; (c = next_chunk.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
                pack(c * Chunk_Points, chunk_size(c), c * Chunk_Points);
                packed_[std::size_t(c)].store(1, std::memory_order_release);
            }
            for (int g; (g = next_piece.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
                begin_piece(g);
                for (int c = 0; c < chunks; ++c) {
                    for (int spin = 0; packed_[std::size_t(c)].load(std::memory_order_acquire) == 0; ++spin)
                        if (spin > 64) std::this_thread::yield();
                    chunk_piece(g, c * Chunk_Points, chunk_size(c), c * Chunk_Points, 0);
                }
                end_piece(g);
            }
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
