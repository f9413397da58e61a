#pragma once
// A fixed table of N records (the patterns, phases and atoms a control file may have)
// of which a run uses the first few. Texts in a record make it need relocations at
// load and writes at every reset when it is a plain array: 80 patterns are 300 pages
// written before a one-pattern run reads its first line. Here a slot is built the first
// time it is used, in zero pages of the table's own; until then it holds the table's
// starting record, which changes only through For_Every_Slot. Slots never move.
//
// Slot i is records[i], as in an array; iterating, data() and copies see all N slots
// (and build them). The build is safe from several threads.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <span>
#include <utility>

#include <sys/mman.h>

// The slots live outside the heap: under the leak checker their pages are a root region,
// so that what a slot's record points to is seen as reachable.
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_RECORD_SLOTS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KORVANE_RECORD_SLOTS_LSAN 1
#endif
#endif
#ifdef KORVANE_RECORD_SLOTS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace korvane {

template <class T, std::size_t N>
class Record_Slots {
public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    constexpr Record_Slots() = default;
    Record_Slots(const Record_Slots& o) : start_(o.start_) { copy_slots(o); }
    Record_Slots& operator=(const Record_Slots& o) {
        if (this != &o) {
            start_ = o.start_;
            copy_slots(o);
        }
        return *this;
    }
    ~Record_Slots() {
        const std::size_t n = built_.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < n; ++i) slots_[i].~T();
        if (slots_) {
#ifdef KORVANE_RECORD_SLOTS_LSAN
            __lsan_unregister_root_region(slots_, sizeof(T) * N);
#endif
            munmap(slots_, sizeof(T) * N);
        }
        slots_ = nullptr;  // a destructor of a later static that reads the table sees no slot
        built_.store(0, std::memory_order_release);
    }

    static constexpr std::size_t size() noexcept { return N; }

    T& operator[](std::size_t i) {
        if (i >= built_.load(std::memory_order_acquire)) [[unlikely]]
            build(i + 1);
        return slots_[i];
    }
    const T& operator[](std::size_t i) const { return const_cast<Record_Slots&>(*this)[i]; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[N - 1]; }

    T* data() {
        build(N);
        return slots_;
    }
    const T* data() const { return const_cast<Record_Slots&>(*this).data(); }
    T* begin() { return data(); }
    T* end() { return data() + N; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + N; }

    // f applied to every slot: to the slots built so far and to the starting record of
    // the others. f must depend on the record alone (not on its place in the table).
    template <class F>
    void For_Every_Slot(F&& f) {
        const std::size_t n = built_.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < n; ++i) f(slots_[i]);
        f(start_);
    }
    void fill(const T& v) {
        For_Every_Slot([&v](T& r) { r = v; });
    }

    // Slot i as it reads, without building it (for reading past the slots in use).
    const T& Peek(std::size_t i) const noexcept {
        return i < built_.load(std::memory_order_acquire) ? slots_[i] : start_;
    }

    // The slots built so far, from slot 0; every later slot equals Starting_Record().
    std::span<const T> Built() const noexcept {
        return {slots_, built_.load(std::memory_order_acquire)};
    }
    const T& Starting_Record() const noexcept { return start_; }

private:
    // Slots [0, n) built, each from the starting record.
    void build(std::size_t n) {
        n = std::min(n, N);   // an index past the table builds nothing past it
        if (n <= built_.load(std::memory_order_acquire)) return;
        // Rare and short: a spin lock rather than a mutex.
        while (building_.exchange(true, std::memory_order_acquire)) {
        }
        std::size_t b = built_.load(std::memory_order_relaxed);
        if (n <= b) {
            building_.store(false, std::memory_order_release);
            return;
        }
        if (!slots_) {
            void* p = mmap(nullptr, sizeof(T) * N, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) {
                building_.store(false, std::memory_order_release);
                throw std::bad_alloc();
            }
            // A run touches a few slots: a huge page would fault in 2 MB for one.
            madvise(p, sizeof(T) * N, MADV_NOHUGEPAGE);
#ifdef KORVANE_RECORD_SLOTS_LSAN
            __lsan_register_root_region(p, sizeof(T) * N);
#endif
            slots_ = static_cast<T*>(p);
        }
        try {
            for (; b < n; ++b) ::new (static_cast<void*>(slots_ + b)) T(start_);
        } catch (...) {
            built_.store(b, std::memory_order_release);
            building_.store(false, std::memory_order_release);
            throw;
        }
        built_.store(b, std::memory_order_release);
        building_.store(false, std::memory_order_release);
    }
    void copy_slots(const Record_Slots& o) {
        const std::size_t n = o.built_.load(std::memory_order_acquire);
        build(n);
        for (std::size_t i = 0; i < n; ++i) slots_[i] = o.slots_[i];
        const std::size_t mine = built_.load(std::memory_order_acquire);
        for (std::size_t i = n; i < mine; ++i) slots_[i] = o.start_;
    }

    T start_{};
    T* slots_ = nullptr;
    std::atomic<std::size_t> built_{0};
    std::atomic<bool> building_{false};
};

}  // namespace korvane
