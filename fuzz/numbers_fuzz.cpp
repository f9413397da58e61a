// The data-line reader FindFMT and the number readers of the text module.
//
// Input: line 1 a field template ("iiff8"); the other lines are data lines. Each line
// is also read by GETNUM, Read_Numbers_Sigma and NumCol_from_NumFmt, and the lines
// as a file by the keyword readers (keyword: the first word of line 2).
#include <deque>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/number_reading.h"

namespace {

// Reads the line with the format FindFMT built, one value per template letter, as
// the callers do.
void read_fields(const std::string& line, const std::string& fields, const std::string& format) {
    std::deque<int> iv;
    std::deque<float> fv;
    std::deque<std::string> sv;
    std::vector<rt::InItem> items;
    for (char c : fields) {
        if (items.size() >= 32) break;
        if (c == 'i' || c == 'I')
            items.push_back({rt::InItem::Kind::integer, &iv.emplace_back()});
        else if (c == 'f' || c == 'F')
            items.push_back({rt::InItem::Kind::real4, &fv.emplace_back()});
        else
            items.push_back({rt::InItem::Kind::text, &sv.emplace_back()});
    }
    rt::read_items_from_record(line, format, items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    const std::string_view text = fuzz::text_of(data, size);
    std::vector<std::string> lines = fuzz::lines_of(text);
    if (lines.empty()) return 0;
    const std::string fields = lines[0];
    std::vector<std::string> rest(lines.begin() + 1, lines.end());

    // Lines given by the caller.
    for (const std::string& l : rest) {
        odx::Reset_FindFMT();
        odx::FindFMT_Status = 0;
        std::string line = l, format;
        odx::FindFMT(0, line, fields, format);
        if (odx::FindFMT_Status == 0) read_fields(line, fields, format);
        odx::FindFMT_Error_Lines(line, static_cast<int>(l.size() % 200));

        std::vector<float> v, s;
        std::vector<int> iv;
        int n = 0;
        odx::GETNUM(l, v, iv, n);
        odx::Read_Numbers_Sigma(l, v, s, n);
        int ncol = 0;
        odx::NumCol_from_NumFmt(l, ncol);
    }

    // The same lines from a channel, with a short line and format buffer.
    const std::string path = fuzz::write_scratch("numbers.dat", text.substr(text.find('\n') == std::string_view::npos
                                                                                ? text.size()
                                                                                : text.find('\n') + 1));
    constexpr int unit = 21;
    if (rt::open_read(unit, path).ok()) {
        odx::Reset_FindFMT();
        odx::FindFMT_Status = 0;
        for (int k = 0; k < 64; ++k) {
            std::string line, format;
            odx::FindFMT(unit, line, fields, format, 0, 80, 64);
            if (odx::FindFMT_Status == -1) break;
            if (odx::FindFMT_Status == 0) read_fields(line, fields, format);
        }
        rt::close(unit);
    }

    // Keyword readers.
    if (!rest.empty()) {
        std::string key = rest[0].substr(0, rest[0].find(' '));
        std::string found;
        std::vector<float> v, s;
        std::vector<int> iv;
        int n = 0;
        int first = 1;
        odx::Text_After_Keyword(rest, first, static_cast<int>(rest.size()), key, found, '#');
        first = 1;
        odx::Text_And_Numbers_After_Keyword(rest, first, static_cast<int>(rest.size()), key, found, v, iv, n);
        first = 1;
        odx::Numbers_After_Keyword(rest, first, static_cast<int>(rest.size()), key, v, iv, n);
        first = 1;
        odx::Numbers_Sigma_After_Keyword(rest, first, static_cast<int>(rest.size()), key, v, s, n);
    }
    return 0;
}
