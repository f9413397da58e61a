// The format engine: runs a parsed format over the values of a formatted write or read.
#include "runtime/format.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/format_engine.h"
#include "runtime/unit_table.h"

namespace rt {

namespace detail {

namespace {

// Steps of one statement beyond one pass of the largest format: so many per value
// (a step is one edit, control or group turn, or one record of a slash).
constexpr long long max_steps_per_value = 256;

const char* kind_name(OutItem::Kind k) {
    switch (k) {
        case OutItem::Kind::integer: return "an integer";
        case OutItem::Kind::real4:
        case OutItem::Kind::real8: return "a real";
        case OutItem::Kind::logical: return "a logical";
        case OutItem::Kind::text: return "a text";
    }
    return "a value";
}

const char* kind_name(InItem::Kind k) {
    switch (k) {
        case InItem::Kind::integer:
        case InItem::Kind::integer64: return "an integer";
        case InItem::Kind::real4:
        case InItem::Kind::real8: return "a real";
        case InItem::Kind::logical: return "a logical";
        case InItem::Kind::text: return "a text";
    }
    return "a value";
}

const char* op_name(Op op) {
    switch (op) {
        case Op::I: return "I";
        case Op::F: return "F";
        case Op::E: return "E";
        case Op::D: return "D";
        case Op::EN: return "EN";
        case Op::ES: return "ES";
        case Op::G: return "G";
        case Op::A: return "A";
        case Op::L: return "L";
        default: return "?";
    }
}

const char* op_wants(Op op) {
    switch (op) {
        case Op::I: return "an integer";
        case Op::A: return "a text";
        case Op::L: return "a logical";
        default: return "a real";
    }
}

template <class Kind>
IoResult type_error(Op op, std::size_t item, Kind k) {
    return fail(err_type, "Wrong type for item " + std::to_string(item + 1) + ": " + op_name(op) + " needs " +
                              op_wants(op) + ", got " + kind_name(k));
}

// Walks the format: groups, repeats and reversion. `data` is called for each data
// descriptor while values remain, `control` for the others, `next_record` for '/'
// and for reversion.
template <class Data, class Control, class Next>
IoResult run_format(const ParsedFormat& pf, std::size_t nitems, Data data, Control control, Next next_record) {
    if (pf.error.iostat) return pf.error;
    // Known from the parse: such a format would only repeat its controls.
    if (nitems > 0 && !pf.has_data) return fail(err_items, "The format has no data edit descriptor for item 1");
    const FmtOp* ops = pf.ops.data();
    std::size_t pc = 0, item = 0;
    int begin[40], left[40];
    int depth = 0;
    int rep_left = 0;
    bool consumed = false;
    // The steps of one statement are bounded: reversion repeats a pass once per value, so
    // a pass of a million slashes or groups would otherwise run a million times over.
    const long long budget = max_format_size + max_steps_per_value * static_cast<long long>(nitems);
    long long steps = 0;
    auto over_budget = [&] {
        return fail(err_format, "The format takes more than " + std::to_string(budget) + " steps for " +
                                    std::to_string(nitems) + " values");
    };
    for (;;) {
        if (++steps > budget) return over_budget();
        const FmtOp& op = ops[pc];
        switch (op.op) {
            case Op::GroupBegin:
                begin[depth] = static_cast<int>(pc);
                left[depth] = op.rep;
                ++depth;
                ++pc;
                break;
            case Op::GroupEnd:
                if (--left[depth - 1] > 0) {
                    pc = static_cast<std::size_t>(begin[depth - 1]) + 1;
                } else {
                    --depth;
                    ++pc;
                }
                break;
            case Op::End:
                if (item >= nitems) return {};
                if (!consumed)
                    return fail(err_items, "The format has no data edit descriptor for item " +
                                               std::to_string(item + 1));
                if (IoResult r = next_record(); !r.ok()) return r;
                pc = static_cast<std::size_t>(pf.reversion);
                depth = 0;
                consumed = false;
                break;
            case Op::Colon:
                if (item >= nitems) return {};
                ++pc;
                break;
            case Op::Slash:
                if ((steps += op.rep) > budget) return over_budget();
                for (int k = 0; k < op.rep; ++k)
                    if (IoResult r = next_record(); !r.ok()) return r;
                ++pc;
                break;
            default:
                if (is_data(op.op)) {
                    if (item >= nitems) return {};
                    if (rep_left == 0) rep_left = op.rep;
                    if (IoResult r = data(op, item); !r.ok()) return r;
                    ++item;
                    consumed = true;
                    if (--rep_left == 0) ++pc;
                } else {
                    control(op);
                    ++pc;
                }
                break;
        }
    }
}

// The record being written.
struct OutRecord {
    std::string rec;
    std::size_t pos = 0;
    int scale = 0;
    bool plus = false;
    std::string scratch;

    // Where the next field goes: straight onto the record when writing at its end.
    std::string& target() {
        if (pos == rec.size()) return rec;
        if (pos > rec.size() && pos - rec.size() < 4096) {
            rec.append(pos - rec.size(), ' ');
            return rec;
        }
        scratch.clear();
        return scratch;
    }
    void placed(std::string& t, std::size_t before) {
        if (&t == &rec) {
            pos = rec.size();
            (void)before;
            return;
        }
        if (pos > rec.size()) rec.append(pos - rec.size(), ' ');
        std::size_t over = std::min(scratch.size(), rec.size() - pos);
        rec.replace(pos, over, scratch.data(), over);
        rec.append(scratch, over, std::string::npos);
        pos += scratch.size();
    }
    void control(const ParsedFormat& pf, const FmtOp& op) {
        switch (op.op) {
            case Op::Lit: {
                std::string& t = target();
                std::size_t b = t.size();
                t.append(pf.text, static_cast<std::size_t>(op.n), static_cast<std::size_t>(op.len));
                placed(t, b);
                break;
            }
            case Op::X:
            case Op::TR: pos += static_cast<std::size_t>(op.n); break;
            case Op::TL: pos = static_cast<std::size_t>(op.n) > pos ? 0 : pos - static_cast<std::size_t>(op.n); break;
            case Op::T: pos = static_cast<std::size_t>(op.n - 1); break;
            case Op::P: scale = op.n; break;
            case Op::SP: plus = true; break;
            case Op::S:
            case Op::SS: plus = false; break;
            default: break;
        }
    }
};

// A text in a field of w characters: cut to its first w, or right-adjusted; the whole
// text when w is negative (no width).
void put_text(std::string& t, std::string_view s, int w) {
    if (w < 0) {
        t.append(s);
        return;
    }
    const std::size_t n = s.size(), uw = static_cast<std::size_t>(w);
    if (n >= uw) {
        t.append(s.data(), uw);
    } else {
        t.append(uw - n, ' ');
        t.append(s);
    }
}

// T or F, right-adjusted in a field of w characters.
void put_logical(std::string& t, bool l, int w) {
    if (w > 1) t.append(static_cast<std::size_t>(w - 1), ' ');
    t += l ? 'T' : 'F';
}

IoResult edit_out(OutRecord& o, const FmtOp& op, const OutItem& it, std::size_t index) {
    using K = OutItem::Kind;
    const bool real = it.kind == K::real4 || it.kind == K::real8;
    std::string& t = o.target();
    std::size_t b = t.size();
    switch (op.op) {
        case Op::I:
            if (it.kind != K::integer) return type_error(op.op, index, it.kind);
            edit_integer(t, it.i, op.w, op.d, o.plus);
            break;
        case Op::F:
            if (!real) return type_error(op.op, index, it.kind);
            edit_f(t, it.r, op.w, op.d, o.scale, o.plus);
            break;
        case Op::E:
        case Op::D:
            if (!real) return type_error(op.op, index, it.kind);
            edit_e(t, it.r, op.w, op.d, op.e, o.scale, o.plus, op.op == Op::D ? 'D' : 'E');
            break;
        case Op::ES:
            if (!real) return type_error(op.op, index, it.kind);
            edit_es(t, it.r, op.w, op.d, op.e, o.plus);
            break;
        case Op::EN:
            if (!real) return type_error(op.op, index, it.kind);
            edit_en(t, it.r, op.w, op.d, op.e, o.plus);
            break;
        case Op::G:
            if (real) {
                edit_g(t, it.r, op.w, op.d, op.e, o.scale, o.plus, it.kind == K::real4);
            } else if (it.kind == K::integer) {
                edit_integer(t, it.i, op.w, -1, o.plus);
            } else if (it.kind == K::logical) {
                put_logical(t, it.l, op.w);
            } else {
                put_text(t, it.s, op.w > 0 ? op.w : -1);
            }
            break;
        case Op::A:
            if (it.kind != K::text) return type_error(op.op, index, it.kind);
            put_text(t, it.s, op.w);
            break;
        case Op::L:
            if (it.kind != K::logical) return type_error(op.op, index, it.kind);
            put_logical(t, it.l, op.w);
            break;
        default: break;
    }
    o.placed(t, b);
    return {};
}

template <class Sink>
IoResult run_output(std::string_view fmt, std::span<const OutItem> items, Sink sink) {
    const ParsedFormat& pf = parsed_format(fmt);
    if (pf.error.iostat) return pf.error;
    thread_local OutRecord o;
    o.rec.clear();
    o.pos = 0;
    o.scale = 0;
    o.plus = false;
    IoResult r = run_format(
        pf, items.size(), [&](const FmtOp& op, std::size_t i) { return edit_out(o, op, items[i], i); },
        [&](const FmtOp& op) { o.control(pf, op); },
        [&]() {
            IoResult s = sink(o.rec);
            o.rec.clear();
            o.pos = 0;
            return s;
        });
    // The last record (or what was written of it before an error).
    IoResult s = sink(o.rec);
    o.rec.clear();
    return r.ok() ? s : r;
}

// ---- Input ----

struct InRecord {
    std::string_view rec;
    std::size_t pos = 0;
    int scale = 0;
    bool blank_zero = false;

    // The next w characters; past the end of the record they read as blanks.
    std::string_view field(int w) {
        std::size_t start = pos;
        if (w < 0) {
            pos = std::max(pos, rec.size());
            return start < rec.size() ? rec.substr(start) : std::string_view();
        }
        pos += static_cast<std::size_t>(w);
        if (start >= rec.size()) return {};
        return rec.substr(start, static_cast<std::size_t>(w));
    }
    // A numeric field: blanks removed (BN) or made zeros (BZ).
    std::string_view numeric(int w, char* buf, std::size_t cap, bool& clipped) {
        std::string_view f = field(w);
        std::size_t n = 0;
        bool seen = false;
        clipped = false;
        for (std::size_t i = 0; i < f.size(); ++i) {
            char c = f[i];
            if (c == ' ' || c == '\t') {
                if (blank_zero && seen) c = '0';
                else continue;
            }
            seen = true;
            if (n + 1 >= cap) {
                clipped = true;
                break;
            }
            buf[n++] = c;
        }
        return {buf, n};
    }
    void control(const ParsedFormat& pf, const FmtOp& op) {
        switch (op.op) {
            case Op::Lit: pos += static_cast<std::size_t>(op.len); break;
            case Op::X:
            case Op::TR: pos += static_cast<std::size_t>(op.n); break;
            case Op::TL: pos = static_cast<std::size_t>(op.n) > pos ? 0 : pos - static_cast<std::size_t>(op.n); break;
            case Op::T: pos = static_cast<std::size_t>(op.n - 1); break;
            case Op::P: scale = op.n; break;
            case Op::BN: blank_zero = false; break;
            case Op::BZ: blank_zero = true; break;
            default: break;
        }
        (void)pf;
    }
};

std::string shown(std::string_view f) {
    std::string s(f.substr(0, 40));
    return s;
}

// A field of blanks and then at most nine digits (a count, a counter): its value from the
// digits, which fits an int; false for any other field. Its conversion to a real rounds once,
// to the nearest, as the general conversion does.
bool plain_digits(std::string_view f, int& v) {
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    if (i == f.size() || f.size() - i > 9) return false;
    int a = 0;
    for (; i < f.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(f[i]) - static_cast<unsigned>('0');
        if (d > 9) return false;
        a = a * 10 + static_cast<int>(d);
    }
    v = a;
    return true;
}

IoResult read_integer(InRecord& in, const FmtOp& op, const InItem& it, std::size_t index) {
    if (op.op == Op::I) {
        const std::size_t at = in.pos;
        int v;
        if (plain_digits(in.field(op.w), v)) {
            if (it.kind == InItem::Kind::integer)
                *static_cast<int*>(it.p) = v;
            else
                *static_cast<long long*>(it.p) = v;
            return {};
        }
        in.pos = at;
    }
    char buf[256];
    bool clipped;
    std::string_view s = in.numeric(op.w, buf, sizeof buf, clipped);
    long long v;
    bool overflow;
    if (clipped || !parse_integer(s, v, overflow))
        return fail(err_value, "Bad integer '" + shown(s) + "' for item " + std::to_string(index + 1));
    if (!overflow && it.kind == InItem::Kind::integer && (v < -2147483648LL || v > 2147483647LL)) overflow = true;
    if (overflow)
        return fail(err_value, "Integer '" + shown(s) + "' too large for item " + std::to_string(index + 1));
    if (it.kind == InItem::Kind::integer)
        *static_cast<int*>(it.p) = static_cast<int>(v);
    else
        *static_cast<long long*>(it.p) = v;
    return {};
}

IoResult read_real(InRecord& in, const FmtOp& op, const InItem& it, std::size_t index) {
    // Digits without a point under F with no decimals and no scale factor are the number itself.
    if (op.op == Op::F && op.d == 0 && in.scale == 0) {
        const std::size_t at = in.pos;
        int v;
        if (plain_digits(in.field(op.w), v)) {
            if (it.kind == InItem::Kind::real4)
                *static_cast<float*>(it.p) = static_cast<float>(v);
            else
                *static_cast<double*>(it.p) = v;
            return {};
        }
        in.pos = at;
    }
    char buf[1024];
    bool clipped;
    std::string_view s = in.numeric(op.w, buf, sizeof buf, clipped);
    bool single = it.kind == InItem::Kind::real4;
    double v8;
    float v4;
    if (clipped || !parse_real(s, op.d < 0 ? 0 : op.d, in.scale, single, v8, v4))
        return fail(err_value, "Bad real number '" + shown(s) + "' for item " + std::to_string(index + 1));
    if (single)
        *static_cast<float*>(it.p) = v4;
    else
        *static_cast<double*>(it.p) = v8;
    return {};
}

IoResult read_logical(InRecord& in, const FmtOp& op, const InItem& it, std::size_t index) {
    std::string_view f = in.field(op.w);
    std::size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
    if (i < f.size() && f[i] == '.') ++i;
    char c = i < f.size() ? f[i] : ' ';
    if (c == 't' || c == 'T') {
        *static_cast<bool*>(it.p) = true;
    } else if (c == 'f' || c == 'F') {
        *static_cast<bool*>(it.p) = false;
    } else if (i >= f.size() && f.find_first_not_of(" \t") == std::string_view::npos) {
        *static_cast<bool*>(it.p) = false;  // an all-blank field reads false
    } else {
        return fail(err_value, "Bad logical '" + shown(f) + "' for item " + std::to_string(index + 1));
    }
    return {};
}

void read_text(InRecord& in, int w, const InItem& it) {
    std::string_view f = in.field(w);
    std::string& s = *static_cast<std::string*>(it.p);
    std::size_t n = f.size();
    while (n > 0 && f[n - 1] == ' ') --n;
    s.assign(f.data(), n);
}

IoResult edit_in(InRecord& in, const FmtOp& op, const InItem& it, std::size_t index) {
    using K = InItem::Kind;
    const bool integer = it.kind == K::integer || it.kind == K::integer64;
    const bool real = it.kind == K::real4 || it.kind == K::real8;
    switch (op.op) {
        case Op::I:
            if (!integer) return type_error(op.op, index, it.kind);
            return read_integer(in, op, it, index);
        case Op::F:
        case Op::E:
        case Op::D:
        case Op::EN:
        case Op::ES:
            if (!real) return type_error(op.op, index, it.kind);
            return read_real(in, op, it, index);
        case Op::G:
            if (real) return read_real(in, op, it, index);
            if (integer) return read_integer(in, op, it, index);
            if (it.kind == K::logical) return read_logical(in, op, it, index);
            read_text(in, op.w > 0 ? op.w : -1, it);
            return {};
        case Op::L:
            if (it.kind != K::logical) return type_error(op.op, index, it.kind);
            return read_logical(in, op, it, index);
        case Op::A:
            if (it.kind != K::text) return type_error(op.op, index, it.kind);
            read_text(in, op.w, it);
            return {};
        default: return {};
    }
}

// plain_digits for a field of w <= 8 characters at p with eight characters readable there,
// eight characters at a time: the bytes below the field read as leading zeros, its
// leading blanks as zeros, and the eight digits are combined in three steps of pairs.
bool plain_digits8(const char* p, int w, int& v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native != std::endian::little) return plain_digits({p, static_cast<std::size_t>(w)}, v);
    const int below = 8 - w;  // bytes of the word before the field once it is shifted up
    std::uint64_t field_bytes = high;
    if (below > 0) {
        x = (x << (8 * below)) | (0x30 * ones >> (8 * w));
        field_bytes = high << (8 * below);
    }
    if (x & high) return false;
    const std::uint64_t digit = (x + 0x50 * ones) & ~(x + 0x46 * ones) & high;
    const std::uint64_t t = x ^ (0x20 * ones);
    const std::uint64_t blank = ~(((t & ~high) + ~high) | t) & high;
    const std::uint64_t field_digit = digit & field_bytes;
    // Blanks and digits only, at least one digit, every blank before the first digit.
    if ((digit | blank) != high || field_digit == 0 || blank >= (field_digit & (0 - field_digit))) return false;
    x = (x | (blank >> 3)) - 0x30 * ones;
    x = x * 10 + (x >> 8);
    x = (((x & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((x >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
        32;
    v = static_cast<int>(static_cast<std::uint32_t>(x));
    return true;
}

// The items of one record under a format of plain fields, each field blanks and then
// digits: what the edits read there. False at the first other field or item of another
// type (the items before it hold what the edits read, as they will again).
bool plain_record(std::string_view rec, std::span<const PlainField> fields, std::span<const InItem> items) {
    using K = InItem::Kind;
    std::size_t at = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const PlainField f = fields[k];
        const InItem& it = items[k];
        int v;
        if (at + static_cast<std::size_t>(f.w) > rec.size()) return false;
        if (f.w <= 8 && at + 8 <= rec.size() ? !plain_digits8(rec.data() + at, f.w, v)
                                             : !plain_digits(rec.substr(at, static_cast<std::size_t>(f.w)), v))
            return false;
        at += static_cast<std::size_t>(f.w);
        if (f.integer) {
            if (it.kind == K::integer)
                *static_cast<int*>(it.p) = v;
            else if (it.kind == K::integer64)
                *static_cast<long long*>(it.p) = v;
            else
                return false;
        } else {
            if (it.kind == K::real4)
                *static_cast<float*>(it.p) = static_cast<float>(v);
            else if (it.kind == K::real8)
                *static_cast<double*>(it.p) = v;
            else
                return false;
        }
    }
    return true;
}

// A format of plain fields starts every record afresh: whole records of plain digits are
// read field by field, the rest from the first other record by the edits.
template <class Source>
IoResult run_plain_input(const ParsedFormat& pf, std::span<const InItem> items, InRecord& in, Source& next) {
    std::size_t done = 0;
    for (;;) {
        const std::size_t here = std::min(pf.plain.size(), items.size() - done);
        if (!plain_record(in.rec, pf.plain, items.subspan(done, here))) break;
        done += here;
        if (done == items.size()) return {};
        if (IoResult r = next(in.rec); !r.ok()) return r;
    }
    return run_format(
        pf, items.size() - done,
        [&](const FmtOp& op, std::size_t i) { return edit_in(in, op, items[done + i], done + i); },
        [&](const FmtOp& op) { in.control(pf, op); },
        [&]() {
            in.pos = 0;
            return next(in.rec);
        });
}

template <class Source>
IoResult run_input(const ParsedFormat& pf, std::span<const InItem> items, Source next) {
    for (const FmtOp& op : pf.ops)
        if (op.op == Op::Lit) return fail(err_format, "Quoted text in a format used for reading");
    InRecord in;
    if (IoResult r = next(in.rec); !r.ok()) return r;
    if (!pf.plain.empty()) return run_plain_input(pf, items, in, next);
    return run_format(
        pf, items.size(), [&](const FmtOp& op, std::size_t i) { return edit_in(in, op, items[i], i); },
        [&](const FmtOp& op) { in.control(pf, op); },
        [&]() {
            in.pos = 0;
            return next(in.rec);
        });
}

}  // namespace

}  // namespace detail

using namespace detail;

IoResult format_records(std::string_view fmt, std::span<const OutItem> items, std::vector<std::string>& records) {
    records.clear();
    return run_output(fmt, items, [&](const std::string& rec) {
        records.push_back(rec);
        return IoResult{};
    });
}

IoResult format_text(std::string_view fmt, std::span<const OutItem> items, std::string& out) {
    out.clear();
    bool first = true;
    return run_output(fmt, items, [&](const std::string& rec) {
        if (!first) out += '\n';
        first = false;
        out += rec;
        return IoResult{};
    });
}

IoResult format_text_whole(std::string_view fmt, std::span<const OutItem> items, std::string& out) {
    struct Whole {
        bool before = detail::Whole_Integers;
        Whole() { detail::Whole_Integers = true; }
        ~Whole() { detail::Whole_Integers = before; }
    } whole;
    return format_text(fmt, items, out);
}

IoResult read_items_from_record(std::string_view record, std::string_view fmt, std::span<const InItem> items) {
    const ParsedFormat& pf = parsed_format(fmt);
    if (pf.error.iostat) return pf.error;
    bool given = false;
    return run_input(pf, items, [&](std::string_view& rec) {
        if (given) return fail(iostat_end, "End of file: no more internal records to read");
        given = true;
        rec = record;
        return IoResult{};
    });
}

IoResult write_items(int unit, std::string_view fmt, std::span<const OutItem> items) {
    const ParsedFormat& pf = parsed_format(fmt);
    if (pf.error.iostat) return pf.error;
    IoResult r;
    if (!unit_for(unit, Mode::write, r)) return r;
    return run_output(fmt, items, [&](const std::string& rec) { return write_record(unit, rec); });
}

IoResult read_items_from(std::span<const std::string> records, std::string_view fmt, std::span<const InItem> items) {
    const ParsedFormat& pf = parsed_format(fmt);
    if (pf.error.iostat) return pf.error;
    std::size_t k = 0;
    return run_input(pf, items, [&](std::string_view& rec) {
        if (k >= records.size()) return fail(iostat_end, "End of file: no more internal records to read");
        rec = records[k++];
        return IoResult{};
    });
}

IoResult read_items(int unit, std::string_view fmt, std::span<const InItem> items) {
    const ParsedFormat& pf = parsed_format(fmt);
    if (pf.error.iostat) return pf.error;
    IoResult r;
    Unit* u = unit_for(unit, Mode::read, r);
    if (!u) return r;
    return run_input(pf, items, [&](std::string_view& rec) {
        IoResult s = read_record(unit, u->record);
        rec = u->record;
        return s;
    });
}

IoResult check_format(std::string_view fmt) { return parsed_format(fmt).error; }

void append_f(std::string& rec, double x, int w, int d) { edit_f(rec, x, w, d, 0, false); }
void append_e(std::string& rec, double x, int w, int d, int e) { edit_e(rec, x, w, d, e, 0, false, 'E'); }
void append_g(std::string& rec, float x, int w, int d, int e) { edit_g(rec, x, w, d, e, 0, false, true); }
void append_g(std::string& rec, double x, int w, int d, int e) { edit_g(rec, x, w, d, e, 0, false, false); }
void append_i(std::string& rec, long long v, int w, int m) { edit_integer(rec, v, w, m, false); }

}  // namespace rt
