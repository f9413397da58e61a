#pragma once
// The normal matrix and vector of a least-squares cycle built from the points of a
// pattern, on several threads with the results of the one-thread build: the points are
// cut into fixed blocks of consecutive points, every block's sums add its points in
// their order, and the matrix adds the blocks in their order.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "state/engine_threads.h"

namespace korvane {

// Points that the builder holds and adds at a time for n parameters (whole blocks): the
// longest stretch worth handing over in one call.
int Normal_Block_Points(int n);

class Normal_Matrix_Builder {
public:
    // matrix: column-major upper triangle with leading dimension ld (RJAC); vector: VX.
    Normal_Matrix_Builder(int n, float* matrix, int ld, float* vector, int threads = Engine_Threads());
    ~Normal_Matrix_Builder();
    Normal_Matrix_Builder(const Normal_Matrix_Builder&) = delete;
    Normal_Matrix_Builder& operator=(const Normal_Matrix_Builder&) = delete;

    // One point: its derivatives (n values), residual yobs - ycalc and weight.
    void Add_Point(std::span<const float> deriv, float residual, float weight);
    // Adds the points held so far and ends their block; the destructor flushes as well.
    void Flush();
    // count points after those held, point p with derivatives deriv[p*n .. p*n+n-1], read
    // where they lie while the call lasts.
    void Add_Points(int count, const float* deriv, const float* residual, const float* weight);
    // True when points of this size go to this matrix and vector.
    bool Accepts(std::size_t n, const float* matrix, int ld, const float* vector) const {
        return n == std::size_t(n_) && matrix == matrix_ && ld == ld_ && vector == vector_;
    }

    // The runs of a point's derivatives that each share of the tiles reads, (first,
    // count) by share; none on one thread. Blocks that are fewer than the threads are
    // cut into these shares.
    std::vector<std::vector<std::pair<int, int>>> Share_Row_Runs() const;

    // A tile of the upper triangle: rows 6 jp .. 6 jp + rows - 1 of columns
    // 16 kp + first .. 16 kp + first + 8 halves - 1 (first 0 or 8).
    struct Tile {
        int jp, kp, rows, halves, first;
    };
    // A share of a block's triangle for one thread: tiles share_tiles_[first .. end - 1]
    // of the column panels kp0 .. kp0 + panels - 1.
    struct Share {
        int kp0, panels, first, end;
    };

private:
    void take_store();
    void hold(int p, const float* deriv, float residual, float weight);
    void add_held();
    void add_held_threads(int segments, bool continued, bool last_partial);
    void fold_pending(bool threads);
    std::size_t part_at(int f, int parts) const;
    void begin_tile(int t);
    void end_tile(int t);
    void chunk_tiles(float* pack, float* sums, int p0, int count, int next, bool fresh, float* into, float* out);
    void whole_points(float* pack, float* sums, int i0, int i1, int fetch_to, bool fresh, float* into, float* out);
    std::vector<std::pair<int, int>> share_runs(const Share& share) const;
    std::vector<int> share_lines(const Share& share) const;
    void share_points(int s, float* panels, float* sums, int p0, int p1, bool fresh);
    float* triangle(int b) const;                  // the sums of a block, b by slot
    float* vector_part(float* sums, int kp) const;  // the vector's sums for column panel kp
    std::size_t share_floats() const;               // a share's column panels

    int n_, ld_, threads_;
    float* matrix_;
    float* vector_;
    int hold_ = 0, count_ = 0;
    long since_flush_ = 0;  // points added since the builder was made or flushed
    int column_panels_ = 0, row_panels_ = 0, share_panels_most_ = 0;
    std::vector<const float*> rows_;
    std::vector<float> residual_, weight_;
    // Work storage, reused from one builder to the next.
    float* store_ = nullptr;
    std::size_t store_size_ = 0;
    float* own_ = nullptr;        // rows copied from callers, hold_ x n
    float* packs_ = nullptr;      // the panels of a chunk on one thread
    float* sums_ = nullptr;       // the matrix tiles and the vector while loaded_
    float* triangles_ = nullptr;  // the sums of blocks, triangle_count_ of them
    std::size_t pack_floats_ = 0, sum_floats_ = 0;
    std::size_t weighted_stride_ = 0, plain_stride_ = 0, share_stride_ = 0;
    int triangle_count_ = 0;
    int carry_ = -1;  // the triangle of a block that the points so far leave partial
    bool loaded_ = false;
    std::vector<int> cuts_;
    std::vector<int> pending_;  // triangles of complete blocks still to add, in block order
    std::vector<Tile> tiles_;
    std::vector<Share> shares_;  // on several threads, the largest first
    std::vector<int> share_tiles_;
    std::vector<std::vector<int>> share_lines_;   // floats of a row to fetch, by share
    std::vector<int> touches_;                    // floats of a row, one in every cache line
};

// Where the threads' build of the calls spends its time, summed over calls while
// `timing` is set (for the benchmarks; a call reads it once, and without it reads no
// clock and adds to no counter for it): the calls' wall time, the threads that took part
// and their delay in joining a call, the threads' time building blocks and adding
// triangles, and the blocks built whole on a thread and their time, on the calling
// thread [0] and on the others [1].
struct Normal_Build_Timing {
    bool timing = false;
    long calls = 0, joined = 0;
    double call_seconds = 0.0, join_seconds = 0.0, build_seconds = 0.0, add_seconds = 0.0;
    long blocks[2] = {0, 0};
    double block_seconds[2] = {0.0, 0.0};
};
inline Normal_Build_Timing Normal_Build_Times;

// The builder that the point calculations of the current cycle feed (null outside the
// point loop), and the one-point entry that uses it when it is set.
inline Normal_Matrix_Builder* Active_Normal_Builder = nullptr;
void Add_Normal_Point(std::span<const float> deriv, float residual, float weight, float* matrix, int ld, float* vector);
// The same for count points, point p with derivatives deriv[p*n .. p*n+n-1].
void Add_Normal_Points(int n, int count, const float* deriv, const float* residual, const float* weight, float* matrix,
                       int ld, float* vector);

// Sets the active builder for a scope and flushes it at the end.
class Normal_Builder_Scope {
public:
    explicit Normal_Builder_Scope(Normal_Matrix_Builder& b) : previous_(Active_Normal_Builder) { Active_Normal_Builder = &b; }
    ~Normal_Builder_Scope() {
        Active_Normal_Builder->Flush();
        Active_Normal_Builder = previous_;
    }
    Normal_Builder_Scope(const Normal_Builder_Scope&) = delete;
    Normal_Builder_Scope& operator=(const Normal_Builder_Scope&) = delete;

private:
    Normal_Matrix_Builder* previous_;
};

}  // namespace korvane
