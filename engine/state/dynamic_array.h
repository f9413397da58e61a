#pragma once
// The engine's resizable work arrays: up to three extents, the first index running
// fastest (one column, all points of one pattern, is contiguous), 0-based: point i of
// pattern p (both counted from 1) is a(i-1, p-1). An array is either allocated
// (possibly with no elements) or not.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace korvane {

// Allocator of arrays of numbers whose memory is zero when it comes from the system:
// calloc for small blocks, anonymous pages for large ones, so that pages the run never
// writes are never faulted in. Value-initialising an element writes nothing: a fresh
// block is zero already. Zero_Vector below rewrites zeros where a vector grows into
// capacity it used before.
template <class T>
struct Zero_Allocator {
    static_assert(std::is_arithmetic_v<T> && std::is_trivially_default_constructible_v<T>,
                  "a zero-filled block holds value-initialised elements only for plain numbers");
    using value_type = T;
    // From 32 KB a block has pages of its own: calloc would write zeros over a block
    // that it takes back from the heap.
    static constexpr std::size_t Page_Block_Bytes = std::size_t{1} << 15;

    Zero_Allocator() = default;
    template <class U>
    Zero_Allocator(const Zero_Allocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        void* p;
        if (bytes >= Page_Block_Bytes) {
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
        } else {
            p = std::calloc(n ? n : 1, sizeof(T));
            if (!p) throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= Page_Block_Bytes)
            munmap(p, n * sizeof(T));
        else
            std::free(p);
    }

    // Sets the first n elements of a block of `capacity` elements from allocate back to
    // zero where the block has pages of its own: its whole pages go back to the system,
    // which gives zero pages where they are touched next (nothing is read or written,
    // and untouched pages stay out of memory). Returns the elements so set, from p: 0
    // for a block on the heap, n when the block is whole, else the whole pages.
    static std::size_t zero_pages(T* p, std::size_t n, std::size_t capacity) noexcept {
        if (capacity * sizeof(T) < Page_Block_Bytes || n == 0) return 0;
        static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // The last page of the whole block is the block's alone.
        const std::size_t bytes = n == capacity ? n * sizeof(T) : n * sizeof(T) / page * page;
        if (bytes == 0 || madvise(p, bytes, MADV_DONTNEED) != 0) return 0;
        return n == capacity ? n : bytes / sizeof(T);
    }

    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }

    template <class U>
    bool operator==(const Zero_Allocator<U>&) const noexcept { return true; }
};

// A vector of numbers on Zero_Allocator. Growing by resize writes zeros into the part
// of the capacity that was in use before; growing past the capacity takes a fresh,
// zero block and writes nothing.
template <class T>
class Zero_Vector : public std::vector<T, Zero_Allocator<T>> {
    using Base = std::vector<T, Zero_Allocator<T>>;

public:
    using Base::Base;
    using Base::operator=;
    Zero_Vector() = default;
    Zero_Vector(std::initializer_list<T> l) : Base(l) {}
    Zero_Vector& operator=(std::initializer_list<T> l) {
        Base::operator=(l);
        return *this;
    }

    void resize(std::size_t n) {
        if (n <= this->capacity())
            Base::resize(n, T{});
        else
            Base::resize(n);
    }
    void resize(std::size_t n, const T& v) { Base::resize(n, v); }
    template <class... A>
    T& emplace_back(A&&... a) {
        if constexpr (sizeof...(A) == 0)
            return Base::emplace_back(T{});
        else
            return Base::emplace_back(std::forward<A>(a)...);
    }
    void swap(Zero_Vector& o) noexcept { Base::swap(o); }

    // Copies to and comparisons with plain vectors (snapshots of a run array).
    operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }
    friend bool operator==(const Zero_Vector& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

// The texts of a run array, of which most runs write none (the rest of a single-crystal
// intensity line for each of 20,000 reflections): the strings are made at the first
// access that may write one, so that an array that is only allocated and read costs
// no memory. Until then every element reads as an empty text.
class Text_Storage {
public:
    using value_type = std::string;
    Text_Storage() = default;
    explicit Text_Storage(std::size_t n) : size_(n) {}

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::string& operator[](std::size_t i) { return made()[i]; }
    const std::string& operator[](std::size_t i) const { return texts_.empty() ? empty_text() : texts_[i]; }
    std::string* data() { return made().data(); }
    std::string* begin() { return data(); }
    std::string* end() { return data() + size_; }
    const std::string* data() const { return made().data(); }
    const std::string* begin() const { return data(); }
    const std::string* end() const { return data() + size_; }
    // The elements read, whether made or not.
    operator std::vector<std::string>() const {
        return texts_.empty() ? std::vector<std::string>(size_) : texts_;
    }
    Text_Storage& operator=(std::vector<std::string> v) {
        size_ = v.size();
        texts_ = std::move(v);
        return *this;
    }
    friend bool operator==(const Text_Storage& a, const std::vector<std::string>& b) {
        if (a.size_ != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    void assign(std::size_t n, const std::string& v) {
        size_ = n;
        texts_.assign(n, v);
    }
    void resize(std::size_t n) {
        if (!texts_.empty()) texts_.resize(n);
        size_ = n;
    }
    void clear() noexcept {
        size_ = 0;
        texts_.clear();
    }
    void swap(Text_Storage& o) noexcept {
        std::swap(size_, o.size_);
        texts_.swap(o.texts_);
    }

private:
    std::vector<std::string>& made() const {
        if (texts_.size() != size_) texts_.resize(size_);
        return texts_;
    }
    static const std::string& empty_text() {
        static const std::string e;
        return e;
    }
    std::size_t size_ = 0;
    mutable std::vector<std::string> texts_;
};

// The storage of a Dyn_Array: Zero_Vector for numbers, Text_Storage for texts, a plain
// vector for records.
template <class T>
using Dyn_Storage = std::conditional_t<std::is_arithmetic_v<T>, Zero_Vector<T>,
                                       std::conditional_t<std::is_same_v<T, std::string>, Text_Storage, std::vector<T>>>;

template <class T>
struct Dyn_Array {
    bool allocated = false;
    int n1 = 0, n2 = 1, n3 = 1;  // extents; n2 and n3 are 1 for lower ranks
    int rank = 1;
    Dyn_Storage<T> data;

    std::size_t size() const { return data.size(); }
    T& operator[](std::size_t i) { return data[i]; }
    const T& operator[](std::size_t i) const { return data[i]; }
    T& operator()(int i, int j) { return data[index(i, j)]; }
    const T& operator()(int i, int j) const { return data[index(i, j)]; }
    T& operator()(int i, int j, int k) { return data[index(i, j, k)]; }
    const T& operator()(int i, int j, int k) const { return data[index(i, j, k)]; }

    std::size_t index(int i, int j) const { return static_cast<std::size_t>(i) + static_cast<std::size_t>(n1) * j; }
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(n1) * (j + static_cast<std::size_t>(n2) * k);
    }

    // Number of columns of the last extent (the pattern columns of the per-pattern arrays).
    int columns() const { return rank == 3 ? n3 : rank == 2 ? n2 : n1; }
    // Elements of one column of the last extent.
    std::size_t column_size() const {
        return rank == 3 ? static_cast<std::size_t>(n1) * n2 : rank == 2 ? static_cast<std::size_t>(n1) : 1;
    }
    std::span<T> column(int c) { return std::span<T>(data.data() + column_size() * c, column_size()); }
    std::span<const T> column(int c) const {
        return std::span<const T>(data.data() + column_size() * c, column_size());
    }

    void release() {
        allocated = false;
        n1 = 0;
        n2 = n3 = 1;
        Dyn_Storage<T>().swap(data);
    }
};

}  // namespace korvane
