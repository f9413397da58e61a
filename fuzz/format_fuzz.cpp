// The format engine with fuzzed formats, values and records.
//
// Input: line 1 a mode letter and up to 16 item kinds, each with a value selector
// ("Wi3r0d7a1l1"); line 2 the format; the remaining lines the records read (or the
// texts written). Modes: W internal write, U write to a channel, R formatted read,
// Q list-directed read, L list-directed write; any other letter checks the format
// and writes. Kinds: i integer, k 64-bit integer, r real*4, d real*8, l logical,
// a text, c complex real*8.
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/format.h"

namespace {

constexpr std::array<long long, 12> integers = {0, 1, -1, 7, 42, -42, 12345, 99999, 2147483647, -2147483648LL,
                                                 std::numeric_limits<long long>::max(),
                                                 std::numeric_limits<long long>::min()};
// Signed zeros, the smallest subnormal, both infinities and NaN stand beside plain values, so that
// a format also meets numbers with no ordinary digits.
const std::array<double, 22> reals = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, 123.456, 1.0e-5, 9.9995, 1.0e10,
                                      -1.0e-10, 1.0e100, 1.0e300, std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::min(), 5.0e-324, HUGE_VAL, -HUGE_VAL,
                                      std::nan(""), 1.0 / 3.0, 99999.5};
const std::array<std::string_view, 5> texts = {"", "abc", "hello world", " lead",
                                               "a text of some length, longer than most fields that a format "
                                               "gives to it, so that cutting shows"};

// One requested item; pick holds the raw character code of the selector, not its digit, and is
// reduced modulo the table size. '3' is 51, so it takes integers[51 % 12] = 7 but reals[51 % 22] =
// 123.456.
struct Item {
    char kind;
    unsigned char pick;
};

}  // namespace

// The head line becomes a list of kinds; modes R and Q turn it into pointers to typed variables
// and return early, the other modes turn it into values to be written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    std::vector<std::string> lines = fuzz::lines_of(fuzz::text_of(data, size));
    // Without a second line there is no format; the check also keeps lines.begin() + 2 within the
    // vector.
    if (lines.size() < 2) return 0;
    const std::string& head = lines[0];
    const std::string& fmt = lines[1];
    std::vector<std::string> records(lines.begin() + 2, lines.end());
    const char mode = head.empty() ? 'W' : head[0];
    std::vector<Item> kinds;
    // The index moves on by one, not past the selector, so a selector that is itself a kind letter
    // starts another item: "Wil" gives i with pick 'l', then l with pick 0.
    for (std::size_t i = 1; i < head.size() && kinds.size() < 16; ++i) {
        char k = head[i];
        if (std::string_view("ikrdlac").find(k) == std::string_view::npos) continue;
        unsigned char pick = i + 1 < head.size() ? static_cast<unsigned char>(head[i + 1]) : 0;
        kinds.push_back({k, pick});
    }

    if (mode == 'R' || mode == 'Q') {
        // The items hold pointers into these containers. Adding at the end of a deque leaves its
        // elements in place, while a growing vector could move them and leave earlier pointers
        // dangling.
        std::deque<int> iv;
        std::deque<long long> kv;
        std::deque<float> rv;
        std::deque<double> dv;
        std::deque<bool> lv;
        std::deque<std::string> av;
        std::deque<std::complex<double>> cv;
        std::vector<rt::InItem> items;
        using K = rt::InItem::Kind;
        for (const Item& it : kinds) {
            switch (it.kind) {
                case 'i': items.push_back({K::integer, &iv.emplace_back(-1)}); break;
                case 'k': items.push_back({K::integer64, &kv.emplace_back(-1)}); break;
                case 'r': items.push_back({K::real4, &rv.emplace_back(-1.0f)}); break;
                case 'd': items.push_back({K::real8, &dv.emplace_back(-1.0)}); break;
                case 'l': {
                    // std::deque<bool> is a real container of bools (no bit packing).
                    items.push_back({K::logical, &lv.emplace_back(false)});
                    break;
                }
                case 'a': items.push_back({K::text, &av.emplace_back("none")}); break;
                case 'c': {
                    auto& c = cv.emplace_back();
                    // std::complex<double> is laid out as two doubles, real part first, so one c
                    // is read as two real*8 items and 16 kinds can give up to 32 items.
                    auto* p = reinterpret_cast<double*>(&c);
                    items.push_back({K::real8, &p[0]});
                    items.push_back({K::real8, &p[1]});
                    break;
                }
            }
        }
        if (mode == 'R') {
            rt::read_items_from(records, fmt, items);
            // The same variables are read again through the single-record entry, which needs at
            // least one record.
            if (!records.empty()) rt::read_items_from_record(records[0], fmt, items);
        } else {
            std::string joined;
            // Each record gets its own line end, so the list-directed reader still sees the record
            // boundaries in the one string.
            for (const auto& r : records) joined += r + "\n";
            rt::list_read_items_from(joined, items);
        }
        return 0;
    }

    std::vector<rt::OutItem> items;
    using K = rt::OutItem::Kind;
    std::size_t next_text = 0;
    for (const Item& it : kinds) {
        rt::OutItem o;
        switch (it.kind) {
            case 'i':
            case 'k':
                o.kind = K::integer;
                o.i = integers[it.pick % integers.size()];
                // Kind i keeps just the low 32 bits: the largest 64-bit value becomes -1 and the
                // smallest becomes 0.
                if (it.kind == 'i') o.i = static_cast<int>(o.i);
                break;
            case 'r':
                o.kind = K::real4;
                o.r = static_cast<float>(reals[it.pick % reals.size()]);
                break;
            case 'd':
                o.kind = K::real8;
                o.r = reals[it.pick % reals.size()];
                break;
            case 'c':
                o.kind = K::real8;
                o.r = reals[it.pick % reals.size()];
                // The real part is pushed here and the imaginary part by the push after the
                // switch. Halving the selector usually picks a different value: '3' gives 123.456
                // and, from 25 % 22 = 3, -1.0.
                items.push_back(o);
                o.r = reals[(it.pick / 2) % reals.size()];
                break;
            case 'l':
                o.kind = K::logical;
                // The lowest bit of the character code decides: '1' (49) is true, '0' (48) is
                // false.
                o.l = it.pick & 1;
                break;
            case 'a':
                o.kind = K::text;
                // Text items use up the records in order, then fall back on the table. The item
                // holds a view, so records must stay unchanged until the writing is done.
                o.s = next_text < records.size() ? std::string_view(records[next_text++])
                                                 : texts[it.pick % texts.size()];
                break;
        }
        items.push_back(o);
    }
    switch (mode) {
        // List-directed output takes no format, so the second line is unused here.
        case 'L': (void)rt::list_format_items(items); break;
        case 'U': {
            // The path is made on the first input in this mode and kept; each later input opens
            // the same file again on channel 20.
            static const std::string path = fuzz::write_scratch("format_output.txt", "");
            if (rt::open_write(20, path).ok()) {
                rt::write_items(20, fmt, items);
                rt::close(20);
            }
            break;
        }
        default: {
            // W goes straight to formatting; any other letter that reaches this point has the
            // format checked first, and the formatting runs whatever the check returns.
            if (mode != 'W') (void)rt::check_format(fmt);
            std::vector<std::string> out;
            // The same items go through both internal forms, one giving a list of records and the
            // other a single text.
            rt::format_records(fmt, items, out);
            std::string text;
            rt::format_text(fmt, items, text);
            break;
        }
    }
    return 0;
}
