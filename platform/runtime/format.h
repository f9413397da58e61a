#pragma once
// Formatted records with Fortran edit descriptors given as text at run time,
// and list-directed records.
//
//   rt::write(6, "(1X,3F8.4)", x, y, z);
//   std::string line = rt::format("(a,i5)", "n=", n);
//   rt::IoResult r = rt::read_from(line, "(i5,f10.0)", n, value);
//
// Arguments may be scalars (int, long, float, double, bool, std::string, const char*,
// std::complex) or contiguous sequences of them (std::vector, std::array, std::span),
// which are expanded element by element as the run time expands arrays.
// Failures (unknown descriptor, unbalanced parenthesis, a value of the wrong type for a
// descriptor, a unit that is not open, unreadable numbers) are returned, never thrown.
#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/channels.h"

namespace rt {

// One value to be written.
struct OutItem {
    enum class Kind { integer, real4, real8, logical, text };
    Kind kind = Kind::integer;
    long long i = 0;
    double r = 0.0;  // real4 values are stored exactly (float widened)
    bool l = false;
    std::string_view s;
};

// One place a read value goes.
struct InItem {
    enum class Kind { integer, integer64, real4, real8, logical, text };
    Kind kind = Kind::integer;
    void* p = nullptr;
};

namespace detail {
template <class T> struct is_seq : std::false_type {};
template <class T, class A> struct is_seq<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N> struct is_seq<std::array<T, N>> : std::true_type {};
template <class T, std::size_t N> struct is_seq<std::span<T, N>> : std::true_type {};
template <class T> struct is_cplx : std::false_type {};
template <class T> struct is_cplx<std::complex<T>> : std::true_type {};

template <class T>
void add_out(std::vector<OutItem>& v, const T& x) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        OutItem o; o.kind = OutItem::Kind::logical; o.l = x; v.push_back(o);
    } else if constexpr (std::is_integral_v<U>) {
        OutItem o; o.kind = OutItem::Kind::integer; o.i = static_cast<long long>(x); v.push_back(o);
    } else if constexpr (std::is_same_v<U, float>) {
        OutItem o; o.kind = OutItem::Kind::real4; o.r = x; v.push_back(o);
    } else if constexpr (std::is_floating_point_v<U>) {
        OutItem o; o.kind = OutItem::Kind::real8; o.r = static_cast<double>(x); v.push_back(o);
    } else if constexpr (is_cplx<U>::value) {
        add_out(v, x.real()); add_out(v, x.imag());
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        OutItem o; o.kind = OutItem::Kind::text; o.s = std::string_view(x); v.push_back(o);
    } else if constexpr (is_seq<U>::value) {
        for (const auto& e : x) add_out(v, e);
    } else {
        static_assert(sizeof(U) == 0, "rt: unsupported type for formatted output");
    }
}

template <class T>
void add_in(std::vector<InItem>& v, T& x) {
    using U = std::remove_cvref_t<T>;
    static_assert(!std::is_const_v<std::remove_reference_t<T>>, "rt: read into a const value");
    if constexpr (std::is_same_v<U, bool>) {
        v.push_back({InItem::Kind::logical, &x});
    } else if constexpr (std::is_same_v<U, int>) {
        v.push_back({InItem::Kind::integer, &x});
    } else if constexpr (std::is_same_v<U, long long> || std::is_same_v<U, long>) {
        static_assert(sizeof(U) == 8);
        v.push_back({InItem::Kind::integer64, &x});
    } else if constexpr (std::is_same_v<U, float>) {
        v.push_back({InItem::Kind::real4, &x});
    } else if constexpr (std::is_same_v<U, double>) {
        v.push_back({InItem::Kind::real8, &x});
    } else if constexpr (std::is_same_v<U, std::complex<float>> || std::is_same_v<U, std::complex<double>>) {
        auto* p = reinterpret_cast<typename U::value_type*>(&x);
        add_in(v, p[0]); add_in(v, p[1]);
    } else if constexpr (std::is_same_v<U, std::string>) {
        v.push_back({InItem::Kind::text, &x});
    } else if constexpr (is_seq<U>::value) {
        for (auto& e : x) add_in(v, e);
    } else {
        static_assert(sizeof(U) == 0, "rt: unsupported type for formatted input");
    }
}
}  // namespace detail

template <class... A>
std::vector<OutItem> out_items(const A&... a) {
    std::vector<OutItem> v;
    (detail::add_out(v, a), ...);
    return v;
}
template <class... A>
std::vector<InItem> in_items(A&... a) {
    std::vector<InItem> v;
    (detail::add_in(v, a), ...);
    return v;
}

// ---- The engine (non-template core) ----

// Formats the items into one or more records (a '/' or format reversion starts a new one).
IoResult format_records(std::string_view fmt, std::span<const OutItem> items, std::vector<std::string>& records);
// Reads the items from the given records in turn ('/' or reversion moves to the next one;
// reading past the last record is an end of file).
IoResult read_items_from(std::span<const std::string> records, std::string_view fmt, std::span<const InItem> items);
IoResult write_items(int unit, std::string_view fmt, std::span<const OutItem> items);
IoResult read_items(int unit, std::string_view fmt, std::span<const InItem> items);
// Checks a format text without using it: an error names the problem and its column.
IoResult check_format(std::string_view fmt);

// List-directed ("*") records.
IoResult list_read_items(int unit, std::span<const InItem> items);
IoResult list_read_items_from(std::string_view text, std::span<const InItem> items);
std::string list_format_items(std::span<const OutItem> items);
IoResult list_write_items(int unit, std::span<const OutItem> items);

// ---- Convenience front ends ----

// Formatted write to a unit.
template <class... A>
IoResult write(int unit, std::string_view fmt, const A&... a) {
    auto v = out_items(a...);
    return write_items(unit, fmt, v);
}
// Internal write: the records joined by '\n' (one record in the usual case).
// On an error the text written so far is returned.
template <class... A>
std::string format(std::string_view fmt, const A&... a) {
    auto v = out_items(a...);
    std::vector<std::string> recs;
    format_records(fmt, v, recs);
    std::string s;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (i) s += '\n';
        s += recs[i];
    }
    return s;
}
// Internal write with the outcome.
template <class... A>
IoResult format_to(std::string& out, std::string_view fmt, const A&... a) {
    auto v = out_items(a...);
    std::vector<std::string> recs;
    IoResult r = format_records(fmt, v, recs);
    out.clear();
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (i) out += '\n';
        out += recs[i];
    }
    return r;
}
// Formatted read from a unit.
template <class... A>
IoResult read(int unit, std::string_view fmt, A&... a) {
    auto v = in_items(a...);
    return read_items(unit, fmt, v);
}
// Internal read from one record.
template <class... A>
IoResult read_from(std::string_view record, std::string_view fmt, A&... a) {
    auto v = in_items(a...);
    std::string rec(record);
    return read_items_from(std::span<const std::string>(&rec, 1), fmt, v);
}
// List-directed read from a unit ("read(unit,*)").
template <class... A>
IoResult read_list(int unit, A&... a) {
    auto v = in_items(a...);
    return list_read_items(unit, v);
}
// List-directed internal read ("read(line,*)").
template <class... A>
IoResult read_list_from(std::string_view text, A&... a) {
    auto v = in_items(a...);
    return list_read_items_from(text, v);
}
// List-directed write ("write(unit,*)").
template <class... A>
IoResult write_list(int unit, const A&... a) {
    auto v = out_items(a...);
    return list_write_items(unit, v);
}
template <class... A>
std::string format_list(const A&... a) {
    auto v = out_items(a...);
    return list_format_items(v);
}

}  // namespace rt
