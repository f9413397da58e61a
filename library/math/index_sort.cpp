/*
 * Sorts in several ways: by permuting an index vector, by counting integer keys, by partitioning
 * strings, and by selecting float values with their matrix columns. The two public index sorts
 * differ in element type and in which global stack of pending runs they hand to one shared
 * quicksort, so two simultaneous calls of the same one would mix their runs. The alphabetical sort
 * repeatedly splits a span with the partition step, which relies on the blank-padded text
 * comparison for its order.
 */
#include "math/index_sort.h"

#include <algorithm>

#include "math/math_state.h"

namespace odx {

namespace {
// Quicksort without recursion: bounds of postponed runs go on stack in pairs, the left bound below
// the right one. Values are not moved; they are read through order, which stays a permutation of
// 0..n-1 throughout.
template <class T>
void index_sort(std::span<const T> values, int n, std::span<int> order, int* stack) {
    Reset_Math_Error();
    std::fill(stack, stack + Sort_Stack_Size, 0);
    if (n <= 0) return;
    // 1-based views over the 0-based arrays.
    auto ord = [&order](int i) -> int& { return order[i - 1]; };
    auto val = [&values](int idx) { return values[idx]; };  // idx is a 0-based entry of order
    for (int j = 1; j <= n; ++j) ord(j) = j - 1;
    int d = 0, l = 1, r = n;
    while (true) {
        // Runs of at most seven entries are finished by insertion; the next pending run is then
        // popped, and an empty stack ends the sort.
        if (r - l < 7) {
            for (int j = l + 1; j <= r; ++j) {
                const int t = ord(j);
                const T v = val(t);
                int i = j - 1;
                for (; i >= l; --i) {
                    if (val(ord(i)) <= v) break;
                    ord(i + 1) = ord(i);
                }
                ord(i + 1) = t;
            }
            if (d == 0) return;
            r = stack[d - 1];
            l = stack[d - 2];
            d -= 2;
        } else {
            // The middle entry and three exchanges leave val(ord(l+1)) <= val(ord(l)) <=
            // val(ord(r)). The pivot is then at l, and the outer two act as sentinels that stop
            // the scans below, which have no bounds test.
            const int k = (l + r) / 2;
            std::swap(ord(k), ord(l + 1));
            if (val(ord(l + 1)) > val(ord(r))) std::swap(ord(l + 1), ord(r));
            if (val(ord(l)) > val(ord(r))) std::swap(ord(l), ord(r));
            if (val(ord(l + 1)) > val(ord(l))) std::swap(ord(l), ord(l + 1));
            int i = l + 1, j = r;
            const int t = ord(l);
            const T p = val(t);
            while (true) {
                do ++i; while (val(ord(i)) < p);
                do --j; while (val(ord(j)) > p);
                if (j < i) break;
                std::swap(ord(i), ord(j));
            }
            // The pivot goes to its final place j, so neither remaining run, l..j-1 or i..r,
            // contains it.
            ord(l) = ord(j);
            ord(j) = t;
            d += 2;
            if (d > Sort_Stack_Size) {
                Set_Math_Error(" NSTACK too small in SORT");
                return;
            }
            // The longer run is postponed and the shorter one handled next. This keeps the stack
            // depth logarithmic in n, since each new level at least halves the run in hand.
            if (r - i + 1 >= j - l) {
                stack[d - 1] = r;
                stack[d - 2] = i;
                r = j - 1;
            } else {
                stack[d - 1] = j - 1;
                stack[d - 2] = l;
                l = i;
            }
        }
    }
}
}  // namespace

void SORT_Int(std::span<const int> values, int n, std::span<int> order) {
    index_sort(values, n, order, Sort_Int_Stack);
}

void SORT_Real(std::span<const float> values, int n, std::span<int> order) {
    index_sort(values, n, order, Sort_Real_Stack);
}

// Counting sort: tally the keys, turn the tallies into start positions, then place the entries in
// listed order, which makes it stable. With keys {5,3,5} and list {0,1,2} the tallies 1,0,2 become
// starts 0,1,1 and sorted is {1,0,2}. Storage grows with the spread of the keys, and sorted must
// not overlap list, which is still being read.
void Sort_By_Integer_Key(std::span<const int> keys, int n, std::span<const int> list, std::span<int> sorted) {
    if (keys.empty() || n <= 0) return;
    // The range covers the whole of keys, not just the listed ones, so a listed key cannot fall
    // outside count. It is held in 64 bits because hi - lo can exceed an int.
    const auto [lo_it, hi_it] = std::minmax_element(keys.begin(), keys.end());
    const long long lo = *lo_it, hi = *hi_it;
    std::vector<int> count(static_cast<std::size_t>(hi - lo + 1), 0);
    for (int j = 0; j < n; ++j) ++count[static_cast<std::size_t>(keys[list[j]] - lo)];
    int running = 0;
    for (int& c : count) {
        const int here = c;
        c = running;
        running += here;
    }
    for (int j = 0; j < n; ++j) {
        int& slot = count[static_cast<std::size_t>(keys[list[j]] - lo)];
        sorted[slot] = list[j];
        ++slot;
    }
}

int Compare_Text_Fields(const std::string& a, const std::string& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Going through unsigned char makes bytes above 127 sort after ASCII instead of as
        // negative numbers.
        const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
        const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

void Partition_Strings(std::span<std::string> list, int& marker) {
    const int size = static_cast<int>(list.size());
    if (size == 0) {  // nothing to partition; the scans below would start outside the list
        marker = 0;
        return;
    }
    // A copy, because the exchanges below can move list[0] while it still serves as the pivot.
    const std::string x = list[0];
    int i = -1, j = size;  // 0-based: one before the first and one past the last
    while (true) {
        --j;
        while (Compare_Text_Fields(list[j], x) > 0) --j;
        ++i;
        while (Compare_Text_Fields(list[i], x) < 0) ++i;
        if (i < j) {
            std::swap(list[i], list[j]);
        } else if (i == j) {
            // Both scans met on an entry equal to the pivot, which joins the lower part. For two
            // or more strings, either exit leaves both parts non-empty, and Alphabetic_Sort needs
            // that to terminate. {"b","a","c"} becomes {"a","b","c"} with marker 1.
            marker = i + 1;
            return;
        } else {
            marker = i;
            return;
        }
    }
}

void Alphabetic_Sort(std::vector<std::string>& list) {
    // Quicksort around the first element; the smaller part is sorted by recursion
    // and the larger one by the loop, so the depth stays logarithmic.
    struct Sorter {
        static void run(std::span<std::string> part) {
            while (part.size() >= 2) {
                int marker = 0;
                Partition_Strings(part, marker);
                auto lower = part.first(static_cast<std::size_t>(marker));
                auto upper = part.subspan(static_cast<std::size_t>(marker));
                if (lower.size() <= upper.size()) {
                    run(lower);
                    part = upper;
                } else {
                    run(upper);
                    part = lower;
                }
            }
        }
    };
    Sorter::run(std::span<std::string>(list));
}

// Selection sort, with at most one exchange per position, so few columns have to be moved. The >=
// test takes the last of equal maxima, so columns belonging to equal values may change their
// relative order.
void Sort_Values_And_Columns(std::span<float> values, Matrix<float>& vectors, int n, int option) {
    for (int i = 0; i < n - 1; ++i) {
        int k = i;
        float p = values[i];
        for (int j = i + 1; j < n; ++j)
            if (values[j] >= p) {
                k = j;
                p = values[j];
            }
        if (k != i) {
            values[k] = values[i];
            values[i] = p;
            if (option == 1)
                for (int m = 0; m < n; ++m) std::swap(vectors(m, i), vectors(m, k));
        }
    }
}

}  // namespace odx
