// List-directed ("*") records.
#include <cmath>

#include "runtime/format.h"
#include "runtime/format_engine.h"
#include "runtime/unit_table.h"

namespace rt {

namespace detail {

namespace {

// A real in the list-directed layout: 9 (real4) or 17 (real8) significant digits,
// fixed form for magnitudes 0.1 to 10**digits, otherwise 1P E form.
void list_real(std::string& out, double x, bool single) {
    // Fixed form gets w - n columns, 12 or 20, just enough for a sign, "0." and nd digits. The n
    // blanks after it stand where the exponent would be, so both forms fill w columns.
    const int nd = single ? 9 : 17;
    const int w = single ? 16 : 25;
    const int e = single ? 2 : 3;
    const int n = e + 2;
    if (!std::isfinite(x)) {
        edit_f(out, x, w, 0, 0, false);
        return;
    }
    double ax = std::fabs(x);
    int ex = 0;
    if (ax != 0.0) {
        // Exponent after rounding to nd digits, from the E form of the value.
        std::string tmp;
        // Rounding first matters near a power of ten: 9.9999999999 as real4 rounds to 1.00000000
        // with exponent 1, so ex is 2, where the unrounded value would give 1.
        edit_es(tmp, ax, 0, nd - 1, 4, false);
        std::size_t p = tmp.find('E');
        ex = std::stoi(tmp.substr(p + 1)) + 1;
    }
    if (ax == 0.0 || (ex >= 0 && ex <= nd)) {
        // nd - ex decimals keep nd significant digits: 123.4 as real8 has ex 3 and gets 14
        // decimals.
        edit_f(out, x, w - n, ax == 0.0 ? nd - 1 : nd - ex, 0, false);
        out.append(static_cast<std::size_t>(n), ' ');
    } else {
        edit_e(out, x, w, nd - 1, e, 1, false, 'E');
    }
}

// Reads list-directed values from a sequence of records.
template <class Next>
class ListReader {
public:
    explicit ListReader(Next next) : next_(next) {}

    // Fills items in order and stops at the first failure; items before it keep their new values.
    // A record is fetched before the items are looked at, so an empty list still uses one up.
    IoResult run(std::span<const InItem> items) {
        if (IoResult r = next_(rec_); !r.ok()) return r;
        pos_ = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            // One token serves repeat_ items: 3*5 is read once and assigned three times.
            if (repeat_ == 0) {
                IoResult r = token();
                if (!r.ok()) return r;
                // A slash ends the read with success, and the remaining items keep what they held.
                if (slash_) return {};
            }
            --repeat_;
            // An empty value uses up its item but leaves the variable as it was.
            if (null_) continue;
            if (IoResult r = assign(items[k], k); !r.ok()) return r;
        }
        return {};
    }

private:
    Next next_;
    std::string_view rec_;
    std::size_t pos_ = 0;
    std::string value_;
    bool quoted_ = false, null_ = false, slash_ = false;
    long long repeat_ = 0;

    static bool blank(char c) { return c == ' ' || c == '\t'; }
    static bool sep(char c) { return blank(c) || c == ',' || c == '/'; }

    // Reads the next value (with its repeat count) and the separator after it.
    IoResult token() {
        null_ = false;
        quoted_ = false;
        value_.clear();
        for (;;) {
            while (pos_ < rec_.size() && blank(rec_[pos_])) ++pos_;
            // Blank records are passed over, so values may be spread over several records. Running
            // out of them is reported by next_.
            if (pos_ < rec_.size()) break;
            if (IoResult r = next_(rec_); !r.ok()) return r;
            pos_ = 0;
        }
        char c = rec_[pos_];
        if (c == '/') {
            slash_ = true;
            return {};
        }
        // separator() has already taken the comma that closed the previous value, so 1,,3 gives 1,
        // an empty value and 3.
        if (c == ',') {  // an empty value between separators
            ++pos_;
            null_ = true;
            repeat_ = 1;
            return {};
        }
        repeat_ = 1;
        std::size_t p = pos_;
        while (p < rec_.size() && rec_[p] >= '0' && rec_[p] <= '9') ++p;
        // Digits are a repeat count only with '*' right after them; otherwise pos_ has not moved
        // and they are read as the value.
        if (p > pos_ && p < rec_.size() && rec_[p] == '*') {
            long long r = 0;
            // Further digits are ignored once r reaches 100000000, so it stays below 10**9 and
            // cannot overflow.
            for (std::size_t i = pos_; i < p; ++i) r = r < 100000000 ? r * 10 + (rec_[i] - '0') : r;
            if (r == 0) return fail(err_value, "Repeat count of zero in list input");
            repeat_ = r;
            pos_ = p + 1;
            // 2* with nothing after it stands for two empty values.
            if (pos_ >= rec_.size() || sep(rec_[pos_])) {
                null_ = true;
                separator();
                return {};
            }
        }
        c = rec_[pos_];
        if (c == '\'' || c == '"') {
            quoted_ = true;
            ++pos_;
            for (;;) {
                if (pos_ >= rec_.size()) {
                    // a quoted text may continue on the next record
                    IoResult r = next_(rec_);
                    pos_ = 0;
                    if (!r.ok()) return r;
                    continue;
                }
                char q = rec_[pos_++];
                if (q == c) {
                    // A doubled quote stands for one, but both must be in the same record; a quote
                    // that ends the record closes the text.
                    if (pos_ < rec_.size() && rec_[pos_] == c) {
                        value_ += c;
                        ++pos_;
                        continue;
                    }
                    break;
                }
                value_ += q;
            }
        } else {
            std::size_t s = pos_;
            while (pos_ < rec_.size() && !sep(rec_[pos_])) ++pos_;
            value_.assign(rec_.substr(s, pos_ - s));
        }
        separator();
        return {};
    }

    // Blanks and at most one comma after a value; a slash is left for the next token.
    void separator() {
        while (pos_ < rec_.size() && blank(rec_[pos_])) ++pos_;
        if (pos_ < rec_.size() && rec_[pos_] == ',') ++pos_;
    }

    IoResult assign(const InItem& it, std::size_t k) {
        using K = InItem::Kind;
        std::string shown = value_.substr(0, 40);
        switch (it.kind) {
            case K::integer:
            case K::integer64: {
                long long v;
                bool overflow;
                // Quoted values are refused here even if their text would convert, so '12' does
                // not fit an integer.
                if (quoted_ || !parse_integer(value_, v, overflow) || value_.empty())
                    return fail(err_value, "Bad integer '" + shown + "' for item " + std::to_string(k + 1) +
                                               " in list input");
                // The parse works in long long, so int needs its own range test: 2147483648 fails
                // for integer but fits integer64.
                if (!overflow && it.kind == K::integer && (v < -2147483648LL || v > 2147483647LL)) overflow = true;
                if (overflow)
                    return fail(err_value, "Integer '" + shown + "' too large for item " + std::to_string(k + 1));
                if (it.kind == K::integer)
                    *static_cast<int*>(it.p) = static_cast<int>(v);
                else
                    *static_cast<long long*>(it.p) = v;
                return {};
            }
            case K::real4:
            case K::real8: {
                double v8;
                float v4;
                bool single = it.kind == K::real4;
                if (quoted_ || value_.empty() || !parse_real(value_, 0, 0, single, v8, v4))
                    return fail(err_value, "Bad real number '" + shown + "' for item " + std::to_string(k + 1) +
                                               " in list input");
                if (single)
                    *static_cast<float*>(it.p) = v4;
                else
                    *static_cast<double*>(it.p) = v8;
                return {};
            }
            case K::logical: {
                std::size_t i = 0;
                // After an optional point the first letter decides and the rest is ignored, so T,
                // .true. and Tx all read as true.
                if (i < value_.size() && value_[i] == '.') ++i;
                char c = i < value_.size() ? value_[i] : ' ';
                if (quoted_ || (c != 't' && c != 'T' && c != 'f' && c != 'F'))
                    return fail(err_value, "Bad logical '" + shown + "' for item " + std::to_string(k + 1) +
                                               " in list input");
                *static_cast<bool*>(it.p) = c == 't' || c == 'T';
                return {};
            }
            // A bare text ends at a blank, comma or slash, so one containing these needs quotes.
            case K::text: *static_cast<std::string*>(it.p) = value_; return {};
        }
        return {};
    }
};

template <class Next>
IoResult list_read(std::span<const InItem> items, Next next) {
    ListReader<Next> reader(next);
    return reader.run(items);
}

}  // namespace

}  // namespace detail

using namespace detail;

IoResult list_read_items(int unit, std::span<const InItem> items) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::read, r);
    if (!u) return r;
    return list_read(items, [&](std::string_view& rec) {
        IoResult s = read_record(unit, u->record);
        // The view is set again after each read because reading may move or resize the string
        // behind it.
        rec = u->record;
        return s;
    });
}

IoResult list_read_items_from(std::string_view text, std::span<const InItem> items) {
    std::size_t at = 0;
    bool done = false;
    return list_read(items, [&](std::string_view& rec) {
        if (done) return fail(iostat_end, "End of file: too few values in the list input");
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) {
            rec = text.substr(at);
            // The piece after the last newline is the final record, even when empty; the call
            // after it reports the end. "1 2\n3" gives two records.
            done = true;
        } else {
            rec = text.substr(at, nl - at);
            at = nl + 1;
        }
        if (!rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
        return IoResult{};
    });
}

std::string list_format_items(std::span<const OutItem> items) {
    using K = OutItem::Kind;
    std::string rec;
    bool prev_text = false;
    for (const OutItem& it : items) {
        if (it.kind == K::text) {
            // Neighbouring texts are joined without a blank: "a", "b" and 5 give " ab", a blank
            // and the number in 11 columns.
            if (!prev_text) rec += ' ';
            rec.append(it.s);
            prev_text = true;
            continue;
        }
        rec += ' ';
        prev_text = false;
        switch (it.kind) {
            case K::integer:
                // 11 columns hold -2147483648 and 20 hold -9223372036854775808, so no value
                // outgrows its field.
                edit_integer(rec, it.i, (it.i >= -2147483648LL && it.i <= 2147483647LL) ? 11 : 20, -1, false);
                break;
            case K::logical: rec += it.l ? 'T' : 'F'; break;
            case K::real4: list_real(rec, it.r, true); break;
            case K::real8: list_real(rec, it.r, false); break;
            default: break;
        }
    }
    if (items.empty()) rec.clear();
    return rec;
}

IoResult list_write_items(int unit, std::span<const OutItem> items) {
    IoResult r;
    // The unit is checked first, so nothing is formatted for one that cannot be written.
    if (!unit_for(unit, Mode::write, r)) return r;
    return write_record(unit, list_format_items(items));
}

}  // namespace rt
