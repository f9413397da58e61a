#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "runtime/unit_lines.h"

namespace odx {

using namespace pattern_text;

namespace {

// Bin type, coefficients and data type of the last BANK line read: a BANK line that
// stops early keeps the values of the previous one.
std::string GSAS_Bin_Type;
std::array<float, 4> GSAS_Bin_Coefficients{};
std::string GSAS_Data_Type;

constexpr std::size_t line_width = 80;
constexpr std::string_view instr_error = " Error in Intensity file, check your instr parameter!";

std::vector<std::string> bank_words(std::string_view line) {
    std::vector<std::string> words;
    const std::string_view rest = columns(line, 5, 80);
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < rest.size() && rest[i] != ' ') ++i;
        if (i > start) words.emplace_back(rest.substr(start, i - start));
    }
    return words;
}

void read_gsas(int unit, Diffraction_Pattern& p, std::optional<std::string_view> bank_text) {
    Reset_Pattern_Error();
    clear_run_values(p);
    const bool tof = bank_text.has_value();
    const float unit_factor = tof ? 1.0f : 100.0f;
    int wanted = 1;
    if (tof && ftext::len_trim(*bank_text) != 3) {
        int b = 0;
        // substr(3) of a shorter bank text would throw out_of_range
        if (free_read(bank_text->substr(bank_text->size() < 3 ? bank_text->size() : 3), b)) wanted = b;
    }

    std::string line;
    bool found = false;
    int line_number = 0;
    for (int i = 0; i < 7; ++i) {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(instr_error);
            return;
        }
        ++line_number;
        if (i == 0) p.title = line;
        if (starts_with(line, "BANK")) {
            found = true;
            break;
        }
    }
    if (!found) {
        Set_Pattern_Error(" => Error in the input GSAS-file: BANK not found!");
        return;
    }

    std::vector<std::string> words;
    for (;;) {
        GSAS_Data_Type = "STD";
        words = bank_words(line);
        int bank = 0;
        if (words.empty() || !free_read(words[0], bank)) {  // words[0] of an empty list would read past it
            Set_Pattern_Error(instr_error);
            return;
        }
        if (bank == wanted) break;
        do {
            if (!read_line(unit, line, line_width)) {
                Set_Pattern_Error(ftext::cat({" Error in Intensity file, BANK number: ", rt::format("(I2)", wanted),
                                              " not found!"}));
                return;
            }
            ++line_number;
        } while (!starts_with(line, "BANK"));
    }

    const long long bank_line = rt::line_number(unit);
    int channels = 0, records = 0;
    const std::size_t nw = words.size();
    bool readable = true;
    if (nw >= 2) readable = free_read(words[1], channels);
    if (readable && nw >= 3) readable = free_read(words[2], records);
    if (nw >= 4) GSAS_Bin_Type = words[3];
    for (std::size_t j = 0; readable && j < 4; ++j)
        if (nw >= 5 + j) readable = free_read(words[4 + j], GSAS_Bin_Coefficients[j]);
    if (nw >= 9) GSAS_Data_Type = words[8];
    if (!readable) channels = 0;

    p.npts = channels;
    if (channels <= 0) {
        Set_Pattern_Error(instr_error);
        return;
    }
    const std::string data_type = ftext::fit(GSAS_Data_Type, 8);
    const std::string bin_type = ftext::fit(GSAS_Bin_Type, 8);
    // A short data block is read as far as it goes, but the records left must exist: blank
    // records pad, so a byte a record, ten values a record (five ESD pairs, four ALT triples).
    const double bytes_per_point = data_type == "ALT" ? 0.25 : data_type == "ESD" ? 0.2 : 0.1;
    if (!points_fit(unit, channels, line_number, words[1], bytes_per_point)) return;
    if (!allocate(p, channels)) return;
    const auto n = static_cast<std::size_t>(channels);
    std::vector<int> multiplicity(n, tof ? 1 : 0);
    std::vector<float> deviation(n, 0.0f);
    const auto& bcoef = GSAS_Bin_Coefficients;

    std::vector<rt::InItem> items;
    // The data records, one at a time: each holds per_record points of items_per_point
    // items. A record that cannot be read, a value that is not a number and a bank that
    // ends (the file, or the next BANK line) before its channels are refused at their line.
    // Ending the block there without an error would report a cut or damaged file as a
    // whole one: the points after the fault would stand as measured zero counts of zero
    // variance, and nothing would tell the user that the data were not all read.
    bool damaged = false;
    auto refuse = [&](Pattern_Data_Fault f) {
        damaged = true;
        Set_Pattern_Error(Pattern_Fault_Message(rt::unit_file_name(unit), rt::line_number(unit), f,
                                                "Error in the GSAS file:"));
    };
    auto read_block = [&](std::string_view format) {
        const std::size_t per_point = items.size() / n;
        const std::size_t per_record = data_type == "ALT" ? 4 : data_type == "ESD" ? 5 : 10;
        std::string record;
        for (std::size_t done = 0; done < n && !damaged;) {
            if (!rt::read_record(unit, record).ok()) return refuse(Pattern_Data_Fault::beyond_data);
            if (starts_with(record, "BANK")) return refuse(Pattern_Data_Fault::beyond_data);
            if (Check_Pattern_Text(record) != Pattern_Data_Fault::none) return refuse(Pattern_Data_Fault::damaged_text);
            // a full record after the last point would write past the n points
            const std::size_t here = std::min(per_record, n - done);
            const std::span<const rt::InItem> part(items.data() + done * per_point, here * per_point);
            if (!rt::read_items_from_record(record, format, part).ok()) return refuse(Pattern_Data_Fault::cut_record);
            for (const rt::InItem& item : part)
                if (item.kind == rt::InItem::Kind::real4 &&
                    Check_Pattern_Value(*static_cast<const float*>(item.p)) != Pattern_Data_Fault::none)
                    return refuse(Pattern_Data_Fault::value);
            done += here;
        }
    };

    if (data_type == "STD" || data_type == "ESD") {
        if (bin_type != "CONST") {
            Set_Pattern_Error(" => Only BINTYP=CONST is allowed for ESD data");
            return;
        }
        if (data_type == "STD") {
            if (tof) {
                for (std::size_t i = 0; i < n; ++i) items.push_back({rt::InItem::Kind::real4, &p.y[i]});
                read_block("(10F8.0)");
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    items.push_back({rt::InItem::Kind::integer, &multiplicity[i]});
                    items.push_back({rt::InItem::Kind::real4, &p.y[i]});
                }
                read_block("(10(I2,F6.0))");
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                items.push_back({rt::InItem::Kind::real4, &p.y[i]});
                items.push_back({rt::InItem::Kind::real4, &deviation[i]});
            }
            read_block("(10F8.0)");
        }
        if (damaged) return;
        p.constant_step = true;
        p.xmin = bcoef[0] / unit_factor;
        p.step = bcoef[1] / unit_factor;
        p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
        // A step that is not positive, or too small to part the points in single precision,
        // lays the channels on one abscissa or in falling order: refused, not read as a pattern.
        if (const Pattern_Data_Fault f = Check_Pattern_Step(p.xmin, p.step, p.npts); f != Pattern_Data_Fault::none) {
            Set_Pattern_Error(Pattern_Fault_Message(rt::unit_file_name(unit), bank_line, f, "Error in the GSAS file:"));
            return;
        }
        regular_x(p);
        for (std::size_t i = 0; i < n; ++i) {
            if (data_type == "STD") {
                if (tof) multiplicity[i] = 1;
                // a zero multiplicity would store an infinite sigma
                if (multiplicity[i] == 0) multiplicity[i] = 1;
                p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(multiplicity[i]);
            } else {
                p.sigma[i] = deviation[i] * deviation[i];
            }
        }
    } else if (data_type == "ALT") {
        if (bin_type == "RALF" || bin_type == "CONST") {
            for (std::size_t i = 0; i < n; ++i) {
                items.push_back({rt::InItem::Kind::real4, &p.x[i]});
                items.push_back({rt::InItem::Kind::real4, &p.y[i]});
                items.push_back({rt::InItem::Kind::real4, &deviation[i]});
            }
            read_block("(4(F8.0,F7.0,F5.0))");
            if (damaged) return;
            for (std::size_t i = 0; i < n; ++i) p.x[i] /= 32.0f;
            if (bin_type == "RALF") {
                p.constant_step = false;
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    const float d = p.x[i + 1] - p.x[i];
                    p.y[i] = 1000.0f * p.y[i] / d;
                    const float s = 1000.0f * deviation[i] / d;
                    p.sigma[i] = s * s;
                }
                p.npts = channels - 1;
                p.xmin = bcoef[0] / 32.0f;
                p.step = bcoef[1] / 32.0f;
                p.xmax = p.npts >= 1 ? p.x[p.npts - 1] : p.xmin;
            } else {
                p.constant_step = true;
                for (std::size_t i = 0; i < n; ++i) p.sigma[i] = deviation[i] * deviation[i];
                p.xmin = bcoef[0];
                p.step = bcoef[1];
                p.xmax = p.x[n - 1];
            }
        } else {
            Set_Pattern_Error(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
        }
    }
    y_range(p);
}

}  // namespace

void Read_GSAS_Pattern(int unit, Diffraction_Pattern& pattern) { read_gsas(unit, pattern, std::nullopt); }

void Read_GSAS_Pattern(int unit, Diffraction_Pattern& pattern, std::string_view bank_text) {
    read_gsas(unit, pattern, bank_text);
}

}  // namespace odx
