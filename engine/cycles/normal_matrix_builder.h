#pragma once
// The normal matrix and vector of a least-squares cycle built from the points of a
// pattern, on several threads with the results of the one-thread build: every element
// adds the points in their order, and a tile of the matrix is in one thread's hands at a
// time.
#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "state/engine_threads.h"

namespace korvane {

// Points that the builder adds at a time for n parameters: the longest stretch worth
// handing over in one call.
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
    // Adds the points held so far; the destructor flushes as well.
    void Flush();
    // count points after those held, point p with derivatives deriv[p*n .. p*n+n-1], read
    // where they lie while the call lasts.
    void Add_Points(int count, const float* deriv, const float* residual, const float* weight);
    // True when points of this size go to this matrix and vector.
    bool Accepts(std::size_t n, const float* matrix, int ld, const float* vector) const {
        return n == std::size_t(n_) && matrix == matrix_ && ld == ld_ && vector == vector_;
    }

    // The runs of a point's derivatives that each share of the threads reads, (first,
    // count) by share; none on one thread.
    std::vector<std::vector<std::pair<int, int>>> Share_Row_Runs() const;

    // A tile of the upper triangle: rows 6 jp .. 6 jp + rows - 1 of columns
    // 16 kp + first .. 16 kp + first + 8 halves - 1 (first 0 or 8).
    struct Tile {
        int jp, kp, rows, halves, first;
    };
    // A thread's part of the matrix: tiles share_tiles_[first .. end - 1] of the column
    // panels kp0 .. kp0 + panels - 1.
    struct Share {
        int kp0, panels, first, end;
    };

private:
    void take_store();
    void hold(int p, const float* deriv, float residual, float weight);
    void add_block();
    void begin_tile(int t);
    void end_tile(int t);
    void chunk_tiles(int p0, int count, int next);
    std::vector<std::pair<int, int>> share_runs(const Share& share) const;
    std::vector<int> share_lines(const Share& share) const;
    void share_points(int s, float* panels, int p0, int p1);
    void share_segment(int s, int segment, int segments, float* panels);
    int claim_share(int prefer, int segments);
    float* vector_sums(int kp) const;  // the sums of the vector for column panel kp
    std::size_t share_floats() const;  // work storage of a thread's share

    int n_, ld_, threads_;
    float* matrix_;
    float* vector_;
    int block_ = 0, count_ = 0;
    int column_panels_ = 0, row_panels_ = 0, share_panels_most_ = 0;
    std::vector<const float*> rows_;
    std::vector<float> residual_, weight_;
    // Work storage, reused from one builder to the next.
    float* store_ = nullptr;
    std::size_t store_size_ = 0;
    float* own_ = nullptr;           // rows copied from callers, block_ x n
    float* weighted_ = nullptr;      // w d of a chunk per column panel, 16 floats a point
    float* plain_ = nullptr;         // d of a chunk per row panel, 8 floats a point
    float* share_panels_ = nullptr;  // w d of a share's chunk, per thread
    std::size_t weighted_stride_ = 0, plain_stride_ = 0, share_stride_ = 0;
    float* sums_ = nullptr;  // the matrix tiles and the vector while a block is added
    std::vector<Tile> tiles_;
    std::vector<Share> shares_;           // on several threads, the largest first
    std::vector<int> share_tiles_;
    std::vector<double> share_work_;              // work of a point in each share
    std::vector<std::vector<int>> share_lines_;   // floats of a row to fetch, by share
    // By share while a block is added: 2 x its segments done, plus 1 while a thread has it.
    std::unique_ptr<std::atomic<int>[]> share_state_;
    std::vector<unsigned char> careful_;  // per tile: sums that a zero product changes
    std::vector<int> touches_;            // floats of a row, one in every cache line
};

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
