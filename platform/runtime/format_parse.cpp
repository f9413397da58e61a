// Parsing of format texts into a flat list of edit operations.
#include <cctype>
#include <memory>
#include <unordered_map>

#include "runtime/format.h"
#include "runtime/format_engine.h"
#include "runtime/unit_table.h"

namespace rt::detail {

namespace {

// Largest value number() accepts, 16777216. It keeps the numbers read within int and lets
// expanded_size() multiply widths by repeat counts in long long.
constexpr int max_count = 1 << 24;

// Recursive descent over s with one cursor, i. run() reads the outer parentheses; list() reads
// items and hands letters to descriptor() and parentheses to group(), which calls list() again.
// Ops are appended to pf in reading order. Bad text is not thrown: error() sets failed and the
// routines return normally, so a caller has to test failed before it emits an op.
struct Parser {
    std::string_view s;
    std::size_t i = 0;
    ParsedFormat& pf;
    bool failed = false;

    // Keeps the first message, because callers can report again on the way out: after "Number too
    // large" number() returns 0, and the A case would then complain about a zero width. The offset
    // at counts from 0, the reported column from 1.
    void error(const std::string& what, std::size_t at) {
        if (failed) return;
        failed = true;
        std::string shown(s.substr(0, 60));
        if (s.size() > 60) shown += "...";
        pf.error = fail(err_format, what + " at column " + std::to_string(at + 1) + " of format " + shown);
    }
    void skip_blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    // Moves the cursor over blanks, so afterwards i is at the returned character. '\0' means the
    // end of the text.
    char peek_upper() {
        skip_blanks();
        return i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
    }
    bool digit_next() {
        skip_blanks();
        return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
    }
    // Unsigned number (blanks inside are ignored, as in Fortran formats).
    int number() {
        long long v = 0;
        skip_blanks();
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ' ')) {
            if (s[i] != ' ') {
                v = v * 10 + (s[i] - '0');
                // Tested after each digit, so v cannot overflow. The caller gets 0 and has to look
                // at failed.
                if (v > max_count) {
                    error("Number too large", i);
                    return 0;
                }
            }
            ++i;
        }
        return static_cast<int>(v);
    }

    void emit(FmtOp op) { pf.ops.push_back(op); }

    void literal(char quote) {
        std::size_t start = i;
        ++i;
        // The op keeps an offset and a length because pf.text may move as it grows. For 'it''s'
        // the text gains it's and len is 4.
        std::size_t off = pf.text.size();
        for (;;) {
            if (i >= s.size()) {
                error("Unterminated quoted text", start);
                return;
            }
            if (s[i] == quote) {
                if (i + 1 < s.size() && s[i + 1] == quote) {
                    pf.text += quote;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            pf.text += s[i++];
        }
        FmtOp op;
        op.op = Op::Lit;
        op.n = static_cast<int>(off);
        op.len = static_cast<int>(pf.text.size() - off);
        emit(op);
    }

    // w, w.d and w.dEe after a descriptor letter.
    void widths(FmtOp& op, bool need_w, bool need_d, bool allow_e, const char* name) {
        std::size_t at = i;
        if (digit_next()) {
            op.w = number();
        } else if (need_w) {
            error(std::string("Width required after ") + name, at);
            return;
        }
        // E12.4E3 gives w 12, d 4 and e 3. Without a width, a point is left for list(), which
        // rejects it.
        if (op.w >= 0 && peek_upper() == '.') {
            ++i;
            if (!digit_next()) {
                error(std::string("Digits required after the point in ") + name, i);
                return;
            }
            op.d = number();
            if (allow_e && peek_upper() == 'E') {
                // digit_next() also moves over blanks, so the place of the E is kept. In
                // E12.4ES10.3 no digit follows the second E; i goes back to it and list() reads
                // ES10.3 separately.
                std::size_t save = i;
                ++i;
                if (digit_next()) {
                    op.e = number();
                    if (op.e == 0) {
                        error(std::string("Exponent width must be positive in ") + name, save);
                        return;
                    }
                } else {
                    i = save;  // an E descriptor follows without a comma
                }
            }
        } else if (need_d && op.w != 0) {
            // A width of zero may stand without decimals: F0 passes with d left at -1, while F8
            // ends here.
            error(std::string("Decimals required in ") + name + std::to_string(op.w), i);
        }
    }

    void descriptor(int rep, std::size_t at) {
        char c = peek_upper();
        ++i;
        FmtOp op;
        op.rep = rep;
        switch (c) {
            case 'I':
                op.op = Op::I;
                widths(op, true, false, false, "I");
                break;
            case 'F':
                op.op = Op::F;
                widths(op, true, true, false, "F");
                break;
            case 'D':
                op.op = Op::D;
                widths(op, true, true, false, "D");
                break;
            case 'E': {
                // Read directly, not through peek_upper(), so the second letter has to touch the
                // E: ES10.3 is one descriptor, but "E S10.3" is an E without its width.
                char n = i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
                if (n == 'S') {
                    ++i;
                    op.op = Op::ES;
                    widths(op, true, true, true, "ES");
                } else if (n == 'N') {
                    ++i;
                    op.op = Op::EN;
                    widths(op, true, true, true, "EN");
                } else {
                    op.op = Op::E;
                    widths(op, true, true, true, "E");
                }
                break;
            }
            case 'G':
                op.op = Op::G;
                widths(op, true, true, true, "G");
                break;
            case 'A':
                op.op = Op::A;
                widths(op, false, false, false, "A");
                // A alone leaves w at -1 and passes; an explicit zero is refused.
                if (op.w == 0) error("Width of A must be positive", at);
                break;
            case 'L':
                op.op = Op::L;
                widths(op, true, false, false, "L");
                break;
            case 'X':
                op.op = Op::X;
                // X carries its count in n, with rep 1, the same shape list() builds for 5X.
                op.n = rep;
                op.rep = 1;
                break;
            case 'T': {
                char n = peek_upper();
                op.op = Op::T;
                if (n == 'L') {
                    ++i;
                    op.op = Op::TL;
                } else if (n == 'R') {
                    ++i;
                    op.op = Op::TR;
                }
                if (!digit_next()) {
                    error("Position required after T, TL or TR", i);
                    return;
                }
                op.n = number();
                // Columns of T count from 1, so T0 is refused; TL0 and TR0 pass as moves by
                // nothing.
                if (op.op == Op::T && op.n == 0) {
                    error("Position of T must be positive", at);
                    return;
                }
                break;
            }
            case 'S': {
                char n = i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
                op.op = Op::S;
                if (n == 'P') {
                    ++i;
                    op.op = Op::SP;
                } else if (n == 'S') {
                    ++i;
                    op.op = Op::SS;
                }
                break;
            }
            case 'B': {
                char n = i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
                if (n == 'N') {
                    ++i;
                    op.op = Op::BN;
                } else if (n == 'Z') {
                    ++i;
                    op.op = Op::BZ;
                } else {
                    error("Unknown edit descriptor 'B'", at);
                    return;
                }
                break;
            }
            case 'P':
                error("Scale factor P needs a number before it", at);
                return;
            default: {
                std::string shown = c ? std::string(1, s[at]) : std::string("end");
                error("Unknown edit descriptor '" + shown + "'", at);
                return;
            }
        }
        // widths() returns normally after an error, so a half-filled op has to be stopped here.
        if (failed) return;
        if (is_data(op.op)) pf.has_data = true;
        emit(op);
    }

    // Parses items up to the closing parenthesis of the current group.
    void list(int depth, std::size_t open_at) {
        for (;;) {
            // The branches below continue after literal(), group() and descriptor() without
            // looking at their outcome; this test is what ends the loop after an error.
            if (failed) return;
            skip_blanks();
            if (i >= s.size()) {
                error("Unbalanced parenthesis: missing ')' for the '(' opened", open_at);
                return;
            }
            std::size_t at = i;
            char c = s[i];
            if (c == ')') {
                ++i;
                return;
            }
            // Commas are just skipped, so items may also follow one another without one, as in
            // 1PE12.4.
            if (c == ',') {
                ++i;
                continue;
            }
            if (c == '\'' || c == '"') {
                literal(c);
                continue;
            }
            if (c == '/') {
                ++i;
                FmtOp op;
                op.op = Op::Slash;
                emit(op);
                continue;
            }
            if (c == ':') {
                ++i;
                FmtOp op;
                op.op = Op::Colon;
                emit(op);
                continue;
            }
            if (c == '(') {
                group(1, depth, at);
                continue;
            }
            if (c == '+' || c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
                bool neg = c == '-';
                bool sign = c == '+' || c == '-';
                if (sign) ++i;
                if (!digit_next()) {
                    error("Number expected after the sign", at);
                    return;
                }
                int n = number();
                if (failed) return;
                char k = peek_upper();
                if (k == 'P') {
                    ++i;
                    FmtOp op;
                    op.op = Op::P;
                    // The scale factor becomes an op of its own: -2PF8.3 gives P with n -2, then F
                    // with w 8 and d 3.
                    op.n = neg ? -n : n;
                    emit(op);
                    continue;
                }
                if (sign) {
                    error("A signed number must be a scale factor (kP)", at);
                    return;
                }
                if (k == 'H') {  // Hollerith text nH...
                    ++i;
                    // The n characters are taken raw, quotes and parentheses included, so 3Ha)b is
                    // the text a)b. They must be there before the cursor jumps over them.
                    if (i + static_cast<std::size_t>(n) > s.size()) {
                        error("Hollerith text runs past the end", at);
                        return;
                    }
                    FmtOp op;
                    op.op = Op::Lit;
                    op.n = static_cast<int>(pf.text.size());
                    op.len = n;
                    pf.text.append(s.substr(i, static_cast<std::size_t>(n)));
                    i += static_cast<std::size_t>(n);
                    emit(op);
                    continue;
                }
                if (k == 'X') {
                    ++i;
                    FmtOp op;
                    op.op = Op::X;
                    op.n = n;
                    emit(op);
                    continue;
                }
                // Comes after P, H and X because those accept a zero: 0P and 0X get through, 0I5
                // does not.
                if (n == 0) {
                    error("Repeat count must be positive", at);
                    return;
                }
                if (k == '/') {
                    ++i;
                    FmtOp op;
                    op.op = Op::Slash;
                    op.rep = n;
                    emit(op);
                    continue;
                }
                if (k == '(') {
                    group(n, depth, i);
                    continue;
                }
                if (std::isalpha(static_cast<unsigned char>(k))) {
                    if (k == 'T' || k == 'S' || k == 'B') {
                        error("A repeat count cannot precede this descriptor", i);
                        return;
                    }
                    descriptor(n, i);
                    continue;
                }
                error("Edit descriptor expected after the number", i);
                return;
            }
            if (std::isalpha(static_cast<unsigned char>(c))) {
                descriptor(1, at);
                continue;
            }
            error(std::string("Unexpected character '") + c + "'", at);
            return;
        }
    }

    void group(int rep, int depth, std::size_t at) {
        ++i;  // the '('
        // The outer parentheses are depth 1, so 31 groups can nest inside them. This bounds the
        // recursion here and in the later walks over the ops.
        if (depth >= 32) {
            error("Groups nested too deeply", at);
            return;
        }
        int begin = static_cast<int>(pf.ops.size());
        FmtOp b;
        b.op = Op::GroupBegin;
        b.rep = rep;
        emit(b);
        list(depth + 1, at);
        if (failed) return;
        FmtOp e;
        e.op = Op::GroupEnd;
        e.n = begin;
        // size() is now the index the GroupEnd is about to get, so the two ends point at each
        // other. (I5,2(F8.0,X)) becomes I, GroupBegin with n 4, F, X, GroupEnd with n 1, End, and
        // reversion is 1.
        pf.ops[static_cast<std::size_t>(begin)].n = static_cast<int>(pf.ops.size());
        emit(e);
        // Groups directly inside the outer parentheses overwrite this in turn, so the last one
        // remains, and reversion takes in its repeat count. Without such a group it stays 0, the
        // start of the format.
        if (depth == 1) pf.reversion = begin;
    }

    void run() {
        skip_blanks();
        if (i >= s.size() || s[i] != '(') {
            error("Format must begin with '('", i);
            return;
        }
        std::size_t open_at = i;
        ++i;
        list(1, open_at);
        if (failed) return;
        skip_blanks();
        if (i < s.size()) {
            if (s[i] == ')')
                error("Unbalanced parenthesis: extra ')'", i);
            else
                error("Text after the closing parenthesis", i);
            return;
        }
        FmtOp end;
        end.op = Op::End;
        emit(end);
        // Needs the group links, so it runs after the parse; the End op is not counted. This fault
        // has no column, so error() is bypassed and failed must be set by hand for parsed_format()
        // to see it.
        if (expanded_size(0, pf.ops.size() - 1) > max_format_size) {
            pf.error = fail(err_format, "Format expands to more than " + std::to_string(max_format_size) +
                                            " edits and characters: " + std::string(s.substr(0, 60)) +
                                            (s.size() > 60 ? "..." : ""));
            failed = true;
        }
    }

    // What one pass through ops [from, to) can ask for, repeats expanded: one per
    // edit, plus the characters of its field, literal or skip. Saturates just past
    // the limit.
    long long expanded_size(std::size_t from, std::size_t to) const {
        // One past the limit is enough to show that it was exceeded. Capping the sums there keeps
        // nested repeats from multiplying without bound.
        constexpr long long cap = max_format_size + 1;
        long long total = 0;
        for (std::size_t k = from; k < to && total < cap; ++k) {
            const FmtOp& op = pf.ops[k];
            long long one = 1;
            if (op.op == Op::GroupBegin) {
                const std::size_t end = static_cast<std::size_t>(op.n);
                // The body is measured once and multiplied by the repeat below: in 4(I5,2X) it is
                // 6 + 3 = 9, so the group costs 36. Setting k to the GroupEnd lets the loop step
                // past it.
                one = expanded_size(k + 1, end);
                k = end;
            } else if (is_data(op.op)) {
                // Absent parts are -1 and count as 0. 3F8.2 costs (1 + 8 + 2) * 3 = 33.
                one += std::max(op.w, 0) + std::max(op.d, 0) + std::max(op.e, 0);
            } else if (op.op == Op::Lit) {
                one += op.len;
            } else if (op.op == Op::X || op.op == Op::T || op.op == Op::TL || op.op == Op::TR) {
                one += op.n;
            }
            total += std::min(cap, one * op.rep);
        }
        return std::min(total, cap);
    }
};

// With is_transparent here and in Eq, cache.find() takes the string_view itself, so a hit builds
// no temporary std::string.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct Eq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

}  // namespace

namespace {

// The fields of ops [from, to) with their repeats, appended to out; false where an op is
// not a plain field or a group of them, or there are too many.
bool flatten_plain(const std::vector<FmtOp>& ops, std::size_t from, std::size_t to, std::vector<PlainField>& out) {
    constexpr std::size_t most = 256;
    for (std::size_t k = from; k < to; ++k) {
        const FmtOp& op = ops[k];
        const std::size_t start = out.size();
        if (op.op == Op::GroupBegin) {
            const std::size_t end = static_cast<std::size_t>(op.n);
            if (!flatten_plain(ops, k + 1, end, out)) return false;
            k = end;
        } else if ((op.op == Op::I || (op.op == Op::F && op.d == 0)) && op.w >= 1) {
            out.push_back({op.w, op.op == Op::I});
        } else {
            return false;
        }
        const std::size_t one = out.size() - start;
        // Tested before any copy is made, so a short text such as 100000I1 cannot build a huge
        // list. For 2(I5,F8.0) the body adds 2 fields and the loop below appends them once more,
        // giving 4.
        if (start + one * static_cast<std::size_t>(op.rep) > most) return false;
        for (int r = 1; r < op.rep; ++r)
            for (std::size_t j = 0; j < one; ++j) out.push_back(out[start + j]);
    }
    return true;
}

void find_plain_fields(ParsedFormat& pf) {
    pf.plain.clear();
    // Any other reversion start means that later passes leave out the first ops, so one list of
    // fields could not describe them.
    if (pf.reversion != 0 || pf.ops.empty() || pf.ops.back().op != Op::End) return;
    // A walk that fails midway leaves fields behind; they have to go, since a non-empty plain
    // marks the format as one of plain numbers.
    if (!flatten_plain(pf.ops, 0, pf.ops.size() - 1, pf.plain)) pf.plain.clear();
}

}  // namespace

const ParsedFormat& parsed_format(std::string_view fmt) {
    thread_local std::unordered_map<std::string, std::unique_ptr<ParsedFormat>, Hash, Eq> cache;
    thread_local const ParsedFormat* last = nullptr;
    thread_local std::string last_text;
    // Shortcut for a format used many times in a row: one text comparison instead of a hash and a
    // lookup. last_text is a copy because the caller's view may not outlive the call.
    if (last && last_text == fmt) return *last;
    auto it = cache.find(fmt);
    if (it == cache.end()) {
        if (cache.size() > 4096) {
            // Reached on a miss with more than 4096 formats held. It destroys this thread's parsed
            // formats, so references from earlier calls dangle, and so does last until it is set
            // again below.
            cache.clear();
        }
        auto pf = std::make_unique<ParsedFormat>();
        Parser p{fmt, 0, *pf};
        p.run();
        if (p.failed) {
            // A bad format is cached too, with its error and a lone End op, so a walk over ops
            // ends at once and the same text is not parsed again while it stays cached.
            pf->ops.clear();
            FmtOp end;
            end.op = Op::End;
            pf->ops.push_back(end);
        } else {
            find_plain_fields(*pf);
        }
        it = cache.emplace(std::string(fmt), std::move(pf)).first;
    }
    last = it->second.get();
    last_text.assign(fmt);
    return *last;
}

}  // namespace rt::detail
