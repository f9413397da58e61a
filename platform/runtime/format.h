#pragma once
// Formatted records with Fortran edit descriptors given as text at run time,
// and list-directed records.
//
//   rt::write(6, "(1X,3F8.4)", x, y, z);
//   std::string line = rt::format("(a,i5)", "n=", n);
//   rt::IoResult r = rt::read_from(line, "(i5,f10.0)", n, value);
//
// Arguments may be scalars (int, long, float, double, bool, char, std::string, const char*,
// std::complex) or contiguous sequences of them (std::vector, std::array, std::span),
// which are expanded element by element as the run time expands arrays.
// Failures (unknown descriptor, unbalanced parenthesis, a value of the wrong type for a
// descriptor, a unit that is not open, unreadable numbers) are returned, never thrown.
//
// Descriptors: Iw Iw.m Fw.d Ew.d Ew.dEe Dw.d ESw.d ENw.d Gw.d Gw.dEe G0 Aw A Lw nX Tn TLn
// TRn / : kP S SP SS BN BZ 'text' "text" nHtext, repeat counts and nested groups. The
// details follow the Fortran run time of gfortran: ties round to even on the exact binary
// value, a field too narrow is filled with asterisks, F0.d and I0 take the width they need,
// trailing X/T/TR without later output do not lengthen the record, G needs w.d (G0 aside),
// a value of the wrong kind for I, F/E/D/ES/EN, A or L is an error (G takes any kind).
// Formats are parsed once and kept by their text.
//
// Limits: a format whose one pass, every repeat count expanded, asks for more than
// max_format_size units (one per edit, plus the characters of each field width, decimals
// and exponent digits, literal, X, T, TL or TR count) is a format error, "Format expands
// to more than 1048576 edits and characters"; so is a number in a format above 2**24.
// Each record is at most one pass long (reversion starts a new one), so a statement does
// at most (values + 1) times that work. A format without data descriptors given values
// is an error before anything is written.
//
// Input: fields past the end of the record read as blanks; blanks in numeric fields are
// ignored (BN, the default) or read as zeros (BZ); an all-blank field reads 0 (logical
// false); without a point F/E/D/G take the implied d decimals; a kP factor divides a value
// without exponent by 10**k; E, D or a bare sign introduce the exponent. Aw takes w
// characters and A the rest of the record; trailing blanks are dropped from texts read.
// Quoted text in a format for reading is an error.
//
// List-directed output ("write(u,*)"): one record per call, starting with a blank.
// Every value but a text is preceded by one blank; a text follows a text directly.
//   integer   right-justified in 11 columns (20 beyond 32 bits)
//   logical   T or F
//   text      as it is
//   real*4    9 significant digits in 16 columns, real*8 17 digits in 25 columns:
//             for 0.1 <= |x| < 10**digits (and zero) as F with digits-e decimals followed
//             by 4 (real*4) or 5 (real*8) blanks, otherwise as 1PE with a 2 (real*4) or
//             3 (real*8) digit exponent:   "   1.00000000    "  "   1.00000000E+10"
// List-directed input: values separated by blanks, a comma or line ends; r*value repeats,
// r* and an empty value between commas leave the item unchanged, '/' ends the read; texts
// may be quoted ('' inside doubles the quote); reals accept E, D or a bare sign exponent.
// Too few values is an end of file.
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

// The work one pass through a format may ask for (see above).
inline constexpr long long max_format_size = 1 << 20;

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

template <class T> struct is_std_array : std::false_type {};
template <class T, std::size_t N> struct is_std_array<std::array<T, N>> : std::true_type {};

// Number of items a value expands to, when known at compile time (dynamic otherwise).
constexpr std::size_t dynamic_count = ~std::size_t(0);
template <class T>
constexpr std::size_t static_count() {
    using U = std::remove_cvref_t<T>;
    if constexpr (is_cplx<U>::value) {
        return 2;
    } else if constexpr (is_std_array<U>::value) {
        constexpr std::size_t e = static_count<typename U::value_type>();
        return e == dynamic_count ? dynamic_count : e * std::tuple_size_v<U>;
    } else if constexpr (is_seq<U>::value) {
        return dynamic_count;
    } else {
        return 1;
    }
}
template <class... A>
constexpr std::size_t total_count() {
    std::size_t n = 0;
    for (std::size_t c : {std::size_t(0), static_count<A>()...}) {
        if (c == dynamic_count) return dynamic_count;
        n += c;
    }
    return n;
}

// Fills a fixed array in place of a vector (no allocation for the usual calls).
template <class Item, std::size_t N>
struct FixedItems {
    std::array<Item, N> a{};
    std::size_t n = 0;
    void push_back(const Item& x) { a[n++] = x; }
    std::span<const Item> span() const { return std::span<const Item>(a.data(), n); }
};
// The items of a call whose count is known only at run time.
template <class Item>
struct DynamicItems {
    std::vector<Item> a;
    void push_back(const Item& x) { a.push_back(x); }
    std::span<const Item> span() const { return a; }
};

template <class V, class T>
void add_out(V& v, const T& x) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        OutItem o; o.kind = OutItem::Kind::logical; o.l = x; v.push_back(o);
    } else if constexpr (std::is_same_v<U, char>) {
        OutItem o; o.kind = OutItem::Kind::text; o.s = std::string_view(&x, 1); v.push_back(o);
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

template <class V, class T>
void add_in(V& v, T& x) {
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

// The items of a call: a fixed array when the count is known, otherwise a vector.
template <class... A>
auto call_out_items(const A&... a) {
    constexpr std::size_t n = detail::total_count<A...>();
    if constexpr (n != detail::dynamic_count) {
        detail::FixedItems<OutItem, n> v;
        (detail::add_out(v, a), ...);
        return v;
    } else {
        detail::DynamicItems<OutItem> v;
        (detail::add_out(v, a), ...);
        return v;
    }
}
template <class... A>
auto call_in_items(A&... a) {
    constexpr std::size_t n = detail::total_count<A...>();
    if constexpr (n != detail::dynamic_count) {
        detail::FixedItems<InItem, n> v;
        (detail::add_in(v, a), ...);
        return v;
    } else {
        detail::DynamicItems<InItem> v;
        (detail::add_in(v, a), ...);
        return v;
    }
}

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
// Reads the items from one record.
IoResult read_items_from_record(std::string_view record, std::string_view fmt, std::span<const InItem> items);
// Formats the items into text, records joined by '\n' (what was written so far on an error).
IoResult format_text(std::string_view fmt, std::span<const OutItem> items, std::string& out);
// Checks a format text without using it: an error names the problem and its column.
IoResult check_format(std::string_view fmt);

// List-directed ("*") records.
IoResult list_read_items(int unit, std::span<const InItem> items);
IoResult list_read_items_from(std::string_view text, std::span<const InItem> items);
std::string list_format_items(std::span<const OutItem> items);
IoResult list_write_items(int unit, std::span<const OutItem> items);

// One field appended to a record as the descriptor would write it in a format with no
// scale factor and no plus sign: Fw.d, Ew.d (Ew.dEe when e > 0), Gw.d and Iw (Iw.m when
// m >= 0). For records built field by field in long loops, without a format to walk; a
// float is a real4 value (its G form differs from a double's).
void append_f(std::string& rec, double x, int w, int d);
void append_e(std::string& rec, double x, int w, int d, int e = -1);
void append_g(std::string& rec, float x, int w, int d, int e = -1);
void append_g(std::string& rec, double x, int w, int d, int e = -1);
void append_i(std::string& rec, long long v, int w, int m = -1);

// ---- Convenience front ends ----

// Formatted write to a unit.
template <class... A>
IoResult write(int unit, std::string_view fmt, const A&... a) {
    auto v = call_out_items(a...);
    return write_items(unit, fmt, v.span());
}
// Internal write: the records joined by '\n' (one record in the usual case).
// On an error the text written so far is returned.
template <class... A>
std::string format(std::string_view fmt, const A&... a) {
    auto v = call_out_items(a...);
    std::string s;
    format_text(fmt, v.span(), s);
    return s;
}
// Internal write for messages: as format, but an integer too wide for its field is
// written whole (a count of 123456 in an I5 field), so that no message hides a number.
IoResult format_text_whole(std::string_view fmt, std::span<const OutItem> items, std::string& out);
template <class... A>
std::string format_whole(std::string_view fmt, const A&... a) {
    auto v = call_out_items(a...);
    std::string s;
    format_text_whole(fmt, v.span(), s);
    return s;
}
// Internal write with the outcome.
template <class... A>
IoResult format_to(std::string& out, std::string_view fmt, const A&... a) {
    auto v = call_out_items(a...);
    return format_text(fmt, v.span(), out);
}
// Formatted read from a unit.
template <class... A>
IoResult read(int unit, std::string_view fmt, A&... a) {
    auto v = call_in_items(a...);
    return read_items(unit, fmt, v.span());
}
// Internal read from one record.
template <class... A>
IoResult read_from(std::string_view record, std::string_view fmt, A&... a) {
    auto v = call_in_items(a...);
    return read_items_from_record(record, fmt, v.span());
}
// List-directed read from a unit ("read(unit,*)").
template <class... A>
IoResult read_list(int unit, A&... a) {
    auto v = call_in_items(a...);
    return list_read_items(unit, v.span());
}
// List-directed internal read ("read(line,*)").
template <class... A>
IoResult read_list_from(std::string_view text, A&... a) {
    auto v = call_in_items(a...);
    return list_read_items_from(text, v.span());
}
// List-directed write ("write(unit,*)").
template <class... A>
IoResult write_list(int unit, const A&... a) {
    auto v = call_out_items(a...);
    return list_write_items(unit, v.span());
}
template <class... A>
std::string format_list(const A&... a) {
    auto v = call_out_items(a...);
    return list_format_items(v.span());
}
// One value as list output writes it, without the blanks around it (a number in a message).
template <class A>
std::string format_list_value(const A& a) {
    const std::string s = format_list(a);
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace rt
