// Output edits of numbers (I, F, E, D, ES, EN, G) and the conversions of numeric input.
// Digits come from std::to_chars, which rounds the exact binary value to nearest
// (ties to even), as the Fortran run time does.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "runtime/format_engine.h"

namespace rt::detail {

namespace {

constexpr int buf_size = 1200;

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

void right(std::string& out, int w, const char* s, std::size_t n) {
    if (w > 0 && n < static_cast<std::size_t>(w)) out.append(static_cast<std::size_t>(w) - n, ' ');
    out.append(s, n);
}

// Infinity and NaN as the run time writes them.
void edit_special(std::string& out, double x, int w, bool plus) {
    const char* s;
    if (std::isnan(x)) {
        s = "NaN";
    } else if (std::signbit(x)) {
        s = (w == 0 || w >= 9) ? "-Infinity" : "-Inf";
    } else if (plus) {
        s = (w == 0 || w >= 9) ? "+Infinity" : "+Inf";
    } else {
        s = (w == 0 || w >= 8) ? "Infinity" : "Inf";
    }
    std::size_t n = std::strlen(s);
    if (w > 0 && n > static_cast<std::size_t>(w)) {
        stars(out, w);
        return;
    }
    right(out, w, s, n);
}

// Exponent part ("E+03", "+123", "E+0000000000000001"), as long as e asks; false
// when the exponent has more digits than e allows or cannot fit a field of w (> 0).
bool exponent_text(std::string& p, int expo, int e, char letter, int w) {
    if (w > 0 && e >= w) return false;
    int a = expo < 0 ? -expo : expo;
    char digits[16];
    int t = 0;
    do {
        digits[t++] = static_cast<char>('0' + a % 10);
        a /= 10;
    } while (a);
    p.clear();
    if (e == -2) {  // as few digits as the exponent needs (G0)
        p += letter;
        e = 1;
    } else if (e < 0) {  // Ew.d: two digits after the letter, or three without it
        if (t <= 2) {
            p += letter;
            e = 2;
        } else if (t == 3) {
            e = 3;
        } else {
            return false;
        }
    } else {
        if (t > e) return false;
        p += letter;
    }
    p += expo < 0 ? '-' : '+';
    if (e > t) p.append(static_cast<std::size_t>(e - t), '0');
    while (t) p += digits[--t];
    return true;
}

// Mantissa "0.ddd" / ".ddd" / "dd.dd" + exponent, right-justified in w.
void finish_e(std::string& out, int w, bool neg, bool plus, const char* ip, int ni, const char* fp, int nf,
              std::string_view ep, bool g0 = false) {
    const long long sign = (neg || plus) ? 1 : 0;
    const long long total = sign + ni + 1 + nf + static_cast<long long>(ep.size());
    // The optional zero before the point: kept when it fits; F0.d drops it, G0 keeps it.
    const bool zero_lead = ni == 0 && (w > 0 ? total + 1 <= w : g0);
    if (w > 0 && total > w) {
        stars(out, w);
        return;
    }
    const long long n = total + (zero_lead ? 1 : 0);
    const std::size_t len = static_cast<std::size_t>(w > n ? w : n);
    const std::size_t at = out.size();
    out.resize(at + len);
    char* p = out.data() + at;
    for (long long i = n; i < w; ++i) *p++ = ' ';
    if (neg)
        *p++ = '-';
    else if (plus)
        *p++ = '+';
    if (zero_lead) *p++ = '0';
    for (int i = 0; i < ni; ++i) *p++ = ip[i];
    *p++ = '.';
    for (int i = 0; i < nf; ++i) *p++ = fp[i];
    for (char c : ep) *p++ = c;
}

}  // namespace

namespace {

constexpr std::uint64_t pow10_u64[20] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// |x| times 10**prec rounded to an integer q (to nearest, ties to even) when prec <= 19
// and q fits 64 bits: the exact binary value m 2**e times 10**prec is an integer of at
// most 117 bits, so its quotient and remainder by 2**-e decide the rounding exactly. The
// trailing zero bits of m are dropped first, so that most values (a float's 24 bits,
// short decimals) take 64-bit arithmetic; the result is the same integer either way.
bool scaled_integer(double ax, int prec, std::uint64_t& out) {
    if (prec < 0 || prec > 19 || !(ax >= 0.0) || !std::isfinite(ax)) return false;
    __extension__ typedef unsigned __int128 u128;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
    const int be = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((1ULL << 52) - 1);
    int e;
    if (be == 0) {
        e = -1074;
    } else {
        m |= 1ULL << 52;
        e = be - 1075;
    }
    if (m == 0) {
        out = 0;
        return true;
    }
    const int tz = std::countr_zero(m);
    m >>= tz;
    e += tz;
    std::uint64_t p64;
    if (e < 0 && -e < 64 && !__builtin_mul_overflow(m, pow10_u64[prec], &p64)) {
        const int s = -e;
        std::uint64_t q = p64 >> s;
        const std::uint64_t r = p64 & ((1ULL << s) - 1);
        const std::uint64_t half = 1ULL << (s - 1);
        if (r > half || (r == half && (q & 1))) ++q;
        out = q;
        return true;
    }
    const u128 p = static_cast<u128>(m) * pow10_u64[prec];  // below 2**117
    u128 q;
    if (e >= 0) {
        if (e > 64) return false;
        if (e > 0 && (p >> (128 - e)) != 0) return false;
        q = p << e;
    } else {
        const int s = -e;
        if (s >= 118) {
            q = 0;  // below half a unit of the last decimal
        } else {
            q = p >> s;
            const u128 r = p & ((static_cast<u128>(1) << s) - 1);
            const u128 half = static_cast<u128>(1) << (s - 1);
            if (r > half || (r == half && (q & 1))) ++q;
        }
    }
    if (q >> 64) return false;
    out = static_cast<std::uint64_t>(q);
    return true;
}

}  // namespace

// The digits of |x| rounded to prec decimals, as std::to_chars(fixed, prec) gives them
// without the point (at least one digit before it), when the rounded value times 10**prec
// fits 64 bits and prec <= 19. The count of digits, or 0 to take the general path.
int fixed_digits_fast(double ax, int prec, char* digs) {
    std::uint64_t v;
    if (!scaled_integer(ax, prec, v)) return 0;
    char tmp[24];
    char* const end = tmp + sizeof tmp;
    char* t = end;
    while (v >= 100) {
        const unsigned r = static_cast<unsigned>(v % 100);
        v /= 100;
        t -= 2;
        t[0] = digit_pairs[2 * r];
        t[1] = digit_pairs[2 * r + 1];
    }
    if (v >= 10) {
        t -= 2;
        t[0] = digit_pairs[2 * v];
        t[1] = digit_pairs[2 * v + 1];
    } else {
        *--t = static_cast<char>('0' + v);
    }
    const int nv = static_cast<int>(end - t);
    const int zeros = prec + 1 > nv ? prec + 1 - nv : 0;
    for (int i = 0; i < zeros; ++i) digs[i] = '0';
    for (int i = 0; i < nv; ++i) digs[zeros + i] = t[i];
    return zeros + nv;
}

// Fw.d (no scale, no plus) of a finite x whose rounded value times 10**d fits 64 bits,
// built right to left in one buffer and appended at once; false leaves out untouched for
// the general edit. The same characters as edit_f.
bool append_f_exact(std::string& out, double x, int w, int d) {
    if (w < 0 || w > 64 || d < 0 || d > 19) return false;
    std::uint64_t q;
    if (!scaled_integer(std::fabs(x), d, q)) return false;  // also NaN and infinities
    const bool neg = std::signbit(x);
    char buf[96];
    char* const end = buf + sizeof buf;
    char* p = end;
    // The decimals, then the point, then the integer digits (none for a zero part).
    std::uint64_t ip = q / pow10_u64[d];
    std::uint64_t fp = q - ip * pow10_u64[d];
    int k = d;
    for (; k >= 2; k -= 2) {
        const unsigned r = static_cast<unsigned>(fp % 100);
        fp /= 100;
        p -= 2;
        p[0] = digit_pairs[2 * r];
        p[1] = digit_pairs[2 * r + 1];
    }
    if (k) *--p = static_cast<char>('0' + fp);
    *--p = '.';
    int ni = 0;
    while (ip >= 100) {
        const unsigned r = static_cast<unsigned>(ip % 100);
        ip /= 100;
        p -= 2;
        p[0] = digit_pairs[2 * r];
        p[1] = digit_pairs[2 * r + 1];
        ni += 2;
    }
    if (ip >= 10) {
        p -= 2;
        p[0] = digit_pairs[2 * ip];
        p[1] = digit_pairs[2 * ip + 1];
        ni += 2;
    } else if (ip > 0) {
        *--p = static_cast<char>('0' + ip);
        ++ni;
    }
    const int total = (neg ? 1 : 0) + ni + 1 + d;
    if (w > 0 && total > w) {
        stars(out, w);
        return true;
    }
    // The optional zero before the point when it fits (F0.d drops it).
    if (ni == 0 && w > 0 && total + 1 <= w) *--p = '0';
    if (neg) *--p = '-';
    while (end - p < w) *--p = ' ';
    out.append(p, static_cast<std::size_t>(end - p));
    return true;
}


// Significant digits of |x| rounded to nsig (1 <= nsig <= buf_size - 64): digits and the
// exponent E of d.ddd x 10^E. Digits past the exact binary value are zeros.
int sig_digits(double ax, int nsig, char* digs) {
    // The exact integer path when ax 10**k, k = nsig - 1 - E, is within its reach: the
    // digits are round(ax 10**k) when that has nsig digits (a value rounding up to a power
    // of ten, or off by one in E, takes the general path).
    if (nsig <= 19 && ax > 0.0) {
        int e10 = static_cast<int>(std::floor(std::ilogb(ax) * 0.30102999566398120));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int k = nsig - 1 - e10;
            if (k < 0 || k > 19) break;
            char tmp[32];
            const int n = fixed_digits_fast(ax, k, tmp);
            if (n == 0) break;
            int lead = 0;
            while (lead < n && tmp[lead] == '0') ++lead;
            const int c = n - lead;
            if (c == nsig) {
                bool power = tmp[lead] == '1';
                for (int i = lead + 1; power && i < n; ++i) power = tmp[i] == '0';
                if (power) break;
                std::memcpy(digs, tmp + lead, static_cast<std::size_t>(nsig));
                return e10;
            }
            e10 += c > nsig ? 1 : -1;
        }
    }
    char buf[buf_size];
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, nsig - 1);
    char* p = buf;
    int n = 0;
    while (p < r.ptr && *p != 'e') {
        if (*p != '.') digs[n++] = *p;
        ++p;
    }
    int ex = 0;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, ex);
    return ex;
}

thread_local bool Whole_Integers = false;

void edit_integer(std::string& out, long long v, int w, int m, bool plus) {
    char digs[32];
    int nd = 0;
    unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    if (!(a == 0 && m == 0)) {
        do {
            digs[nd++] = static_cast<char>('0' + a % 10);
            a /= 10;
        } while (a);
    }
    int zeros = m > nd ? m - nd : 0;
    int sign = (v < 0 || plus) ? 1 : 0;
    int total = sign + zeros + nd;
    if (w > 0 && total > w && !Whole_Integers) {
        stars(out, w);
        return;
    }
    if (w > total) out.append(static_cast<std::size_t>(w - total), ' ');
    if (sign) out += v < 0 ? '-' : '+';
    if (zeros) out.append(static_cast<std::size_t>(zeros), '0');
    while (nd) out += digs[--nd];
}

void edit_f(std::string& out, double x, int w, int d, int scale, bool plus, bool g0) {
    if (scale == 0 && !plus && !g0 && append_f_exact(out, x, w, d)) return;
    edit_f_general(out, x, w, d, scale, plus, g0);
}

void edit_f_general(std::string& out, double x, int w, int d, int scale, bool plus, bool g0) {
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return;
    }
    if (d < 0) d = 0;
    bool neg = std::signbit(x);
    double ax = std::fabs(x);
    int prec = d + scale;
    if (prec < 0) {  // a negative scale beyond the decimals: scale in binary (rare)
        ax *= std::pow(10.0, scale);
        scale = 0;
        prec = d;
    }
    // Digits without the point, and where the point goes once the scale is applied.
    char digs[buf_size];
    int nd = fixed_digits_fast(ax, prec, digs), point;
    if (nd > 0) {
        point = nd - prec;
    } else {
        char buf[buf_size];
        auto r = std::to_chars(buf, buf + buf_size, ax, std::chars_format::fixed, prec);
        if (r.ec != std::errc()) {
            stars(out, w);
            return;
        }
        nd = 0;
        point = -1;
        for (char* p = buf; p < r.ptr; ++p) {
            if (*p == '.')
                point = nd;
            else
                digs[nd++] = *p;
        }
        if (point < 0) point = nd;
    }
    point += scale;
    if (point < 0) {  // a negative scale moves the point left of the digits
        int z = -point;
        if (nd + z >= buf_size) {
            stars(out, w);
            return;
        }
        std::memmove(digs + z, digs, static_cast<std::size_t>(nd));
        std::memset(digs, '0', static_cast<std::size_t>(z));
        nd += z;
        point = 0;
    }
    int lead = 0;
    while (lead < point && digs[lead] == '0') ++lead;
    int ni = point - lead;
    finish_e(out, w, neg, plus, digs + lead, ni, digs + point, nd - point, {}, g0);
}

void edit_e(std::string& out, double x, int w, int d, int e, int scale, bool plus, char letter, bool g0) {
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return;
    }
    if (d < 0) d = 0;
    int k = scale;
    if (k <= -d || k > d + 1) {
        stars(out, w);
        return;
    }
    bool neg = std::signbit(x);
    double ax = std::fabs(x);
    int nsig = k <= 0 ? d + k : d + 1;
    char digs[buf_size];
    int expo = 0;
    if (nsig + (k < 0 ? -k : k) > buf_size - 64) {  // beyond any sensible field
        stars(out, w);
        return;
    }
    if (ax == 0.0) {
        std::memset(digs, '0', static_cast<std::size_t>(nsig));
        expo = 0;
    } else {
        expo = sig_digits(ax, nsig, digs) + 1 - k;
    }
    std::string ep;
    if (!exponent_text(ep, expo, e, letter, w)) {
        stars(out, w);
        return;
    }
    if (k <= 0) {
        char frac[buf_size];
        int nf = 0;
        for (int i = 0; i < -k; ++i) frac[nf++] = '0';
        std::memcpy(frac + nf, digs, static_cast<std::size_t>(nsig));
        nf += nsig;
        finish_e(out, w, neg, plus, nullptr, 0, frac, nf, ep, g0);
    } else {
        finish_e(out, w, neg, plus, digs, k, digs + k, nsig - k, ep, g0);
    }
}

void edit_es(std::string& out, double x, int w, int d, int e, bool plus) {
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return;
    }
    if (d < 0) d = 0;
    int nsig = d + 1;
    if (nsig > 40) {
        edit_e(out, x, w, d, e, 1, plus, 'E', false);
        return;
    }
    bool neg = std::signbit(x);
    double ax = std::fabs(x);
    char digs[64];
    int expo = 0;
    if (ax == 0.0)
        std::memset(digs, '0', static_cast<std::size_t>(nsig));
    else
        expo = sig_digits(ax, nsig, digs);
    std::string ep;
    if (!exponent_text(ep, expo, e, 'E', w)) {
        stars(out, w);
        return;
    }
    finish_e(out, w, neg, plus, digs, 1, digs + 1, nsig - 1, ep);
}

void edit_en(std::string& out, double x, int w, int d, int e, bool plus) {
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return;
    }
    if (d < 0) d = 0;
    if (d > buf_size - 70) {  // beyond any sensible field
        stars(out, w);
        return;
    }
    bool neg = std::signbit(x);
    double ax = std::fabs(x);
    char digs[buf_size];
    int expo = 0, ni = 1;
    if (ax == 0.0) {
        std::memset(digs, '0', static_cast<std::size_t>(d + 1));
    } else {
        char tmp[64];
        int e0 = sig_digits(ax, 17, tmp);  // exponent of the unrounded value
        int m = ((e0 % 3) + 3) % 3;
        ni = m + 1;
        int e1 = sig_digits(ax, ni + d, digs);
        if (e1 != e0) {
            // Rounding carried into the next power of ten: the value is 10**e1.
            e0 = e1;
            m = ((e0 % 3) + 3) % 3;
            ni = m + 1;
            digs[0] = '1';
            std::memset(digs + 1, '0', static_cast<std::size_t>(ni + d - 1));
        }
        expo = e0 - (ni - 1);
    }
    std::string ep;
    if (!exponent_text(ep, expo, e, 'E', w)) {
        stars(out, w);
        return;
    }
    finish_e(out, w, neg, plus, digs, ni, digs + ni, d, ep);
}

namespace {

template <class T>
T power_of_ten(int n) {
    T r = 1;
    for (int i = 0; i < (n >= 0 ? n : -n); ++i) r *= 10;
    return n >= 0 ? r : T(1) / r;
}

// The digits before the point that G gives |x| (0 .. d), or -1 for the E form. The
// thresholds 10**k (1 - 0.5/10**d) are computed in the value's own precision, as the
// run time does, so that values next to a threshold choose as it does.
template <class T>
int g_exponent(T m, int d) {
    const T r = T(0.5);
    const T exp_d = power_of_ten<T>(d);
    const T r_sc = T(1) - r / exp_d;
    const T lowest = static_cast<T>(0.1 * static_cast<double>(r_sc));  // the run time's double constant 0.1
    if (m < lowest || r >= exp_d - m) return -1;
    int low = 0, high = d + 1, mid = 0, lbound = 0, ubound = d + 1;
    while (low <= high) {
        mid = (low + high) / 2;
        T temp = power_of_ten<T>(mid - 1) * r_sc;
        if (m < temp) {
            ubound = mid;
            if (ubound == lbound + 1) break;
            high = mid - 1;
        } else if (m > temp) {
            lbound = mid;
            if (ubound == lbound + 1) {
                ++mid;
                break;
            }
            low = mid + 1;
        } else {
            ++mid;
            break;
        }
    }
    return mid - 1;
}

}  // namespace

void edit_g(std::string& out, double x, int w, int d, int e, int scale, bool plus, bool single) {
    if (!std::isfinite(x)) {
        edit_special(out, x, w, plus);
        return;
    }
    const bool g0 = w == 0;
    if (g0 && d < 0) d = single ? 9 : 17;
    if (g0) e = -2;
    int n = g0 ? 0 : (e < 0 ? 4 : e + 2);
    if (!g0 && n >= w) n = w - 1;
    double ax = std::fabs(x);
    if (d <= 0) {
        edit_e(out, x, w, d, e, scale, plus, 'E', g0);
        return;
    }
    // The F form and its n blanks; a whole field of asterisks when the F form overflows.
    auto f_form = [&](int decimals) {
        const std::size_t at = out.size();
        edit_f(out, x, w - n, decimals, 0, plus, g0);
        const bool overflow = !g0 && out.size() > at && out[at] == '*';
        out.append(static_cast<std::size_t>(n), overflow ? '*' : ' ');
    };
    if (ax == 0.0) {
        f_form(d - 1);
        return;
    }
    int ex = single ? g_exponent(static_cast<float>(ax), d) : g_exponent(ax, d);
    if (ex < 0) {
        edit_e(out, x, w, d, e, scale, plus, 'E', g0);
        return;
    }
    f_form(d - ex);
}

bool parse_integer(std::string_view s, long long& v, bool& overflow) {
    overflow = false;
    v = 0;
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i == s.size()) return true;  // a lone sign reads as zero
    unsigned long long a = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        if (a > (~0ULL - 9) / 10) overflow = true;
        a = a * 10 + static_cast<unsigned>(c - '0');
    }
    const unsigned long long lim = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    if (overflow || a > lim) {
        overflow = true;
        return true;
    }
    v = neg ? static_cast<long long>(0ULL - a) : static_cast<long long>(a);
    return true;
}

bool parse_real(std::string_view s, int implied, int scale, bool single, double& v8, float& v4) {
    v8 = 0.0;
    v4 = 0.0f;
    std::size_t i = 0, n = s.size();
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    auto lower = [&](std::size_t j) {
        char c = s[j];
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (i < n && (lower(i) == 'i' || lower(i) == 'n')) {
        std::string w;
        for (std::size_t j = i; j < n; ++j) w += lower(j);
        double r;
        if (w == "inf" || w == "infinity")
            r = HUGE_VAL;
        else if (w == "nan" || (w.size() > 4 && w.rfind("nan(", 0) == 0 && w.back() == ')'))
            r = std::nan("");
        else
            return false;
        if (neg) r = -r;
        v8 = r;
        v4 = static_cast<float>(r);
        return true;
    }
    if (i == n) return true;  // a lone sign reads as zero
    char buf[buf_size];
    int nb = 0;
    if (neg) buf[nb++] = '-';
    int mant = 0, frac = 0;
    bool point = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (nb >= buf_size - 32) return false;
            buf[nb++] = c;
            ++mant;
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mant == 0) return false;
    long long expo = 0;
    bool has_exp = false;
    if (i < n) {
        char c = lower(i);
        if (c == 'e' || c == 'd' || c == 'q') {
            ++i;
        } else if (c != '+' && c != '-') {
            return false;
        }
        has_exp = true;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        if (i == n) return false;  // an exponent without digits
        for (; i < n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            if (expo < 100000) expo = expo * 10 + (s[i] - '0');
        }
        if (eneg) expo = -expo;
    }
    expo -= point ? frac : implied;
    if (!has_exp) expo -= scale;
    buf[nb++] = 'e';
    auto r = std::to_chars(buf + nb, buf + buf_size, expo);
    const char* first = buf;
    const char* last = r.ptr;
    // Underflow reads as a signed zero, overflow as an error.
    if (single) {
        auto c = std::from_chars(first, last, v4);
        if (c.ec == std::errc::result_out_of_range) {
            bool small = expo + mant < 0;
            if (!small) return false;
            v4 = neg ? -0.0f : 0.0f;
        } else if (c.ec != std::errc()) {
            return false;
        }
        v8 = v4;
    } else {
        auto c = std::from_chars(first, last, v8);
        if (c.ec == std::errc::result_out_of_range) {
            bool small = expo + mant < 0;
            if (!small) return false;
            v8 = neg ? -0.0 : 0.0;
        } else if (c.ec != std::errc()) {
            return false;
        }
        v4 = static_cast<float>(v8);
    }
    return true;
}

}  // namespace rt::detail
