// One bank of a GSAS raw-data file: STD (counts, with or without counters), ESD
// (intensity and esd) and ALT (x, intensity, esd triples) with CONST or RALF binning.
#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "data/data_reading.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/resolution_records.h"
#include "state/run_log.h"

namespace korvane {

namespace {

using namespace data;

constexpr std::size_t Gsas_Line_Length = 80;

// The columns of a record: per point fields_per_point fields of field_width (a counter
// and its count make one field of a pair), width columns in all. Where fields may abut
// (bounded false: a count of three digits runs into a counter of two, "27410   224",
// and the triplets of ALT records are written without blanks) only the width is checked.
struct Record_Layout {
    std::size_t field_width;
    int fields_per_point;
    std::size_t width;
    bool bounded;
};

// A field that runs into the next field's columns, or text beyond the record's width:
// the values after it would be read shifted.
void check_columns(std::string_view line, int points, const Record_Layout& layout) {
    std::vector<std::size_t> starts;
    for (int k = 1; layout.bounded && k <= points * layout.fields_per_point; ++k)
        starts.push_back(static_cast<std::size_t>(k) * layout.field_width);
    if (odx::Check_Fixed_Columns(line, starts, layout.width) != odx::Pattern_Data_Fault::none)
        Stop_Reading(" => Error in the input GSAS-file: " +
                     std::string(odx::Pattern_Fault_Text(odx::Pattern_Data_Fault::overrun)));
}

// Reads records of the format until count points are filled; add(i, items) adds the
// places of point i (1-based). The next BANK line steps the file back and ends the
// reading (a short bank); the end of the file sets bank_cut; a record that cannot be
// read, a field beyond its columns and a value that is not a number, infinite or too
// large stop the run at that line. Returns the points filled.
bool bank_cut = false;  // the file ended inside the bank

int read_point_records(int count, int per_record, std::string_view fmt, const Record_Layout& layout,
                       const std::function<void(int, std::vector<rt::InItem>&)>& add) {
    int done = 0;
    std::string line;
    while (done < count) {
        if (!rt::read_record(Data_Unit, line).ok()) {
            bank_cut = true;
            return done;
        }
        ++Data_Line_Count;
        if (Starts(line, "BANK")) {
            Back_One_Line();
            return done;
        }
        if (odx::Check_Pattern_Text(line) != odx::Pattern_Data_Fault::none)
            Stop_Reading(" => Error in the input GSAS-file: " +
                         std::string(odx::Pattern_Fault_Text(odx::Pattern_Data_Fault::damaged_text)));
        const int here = std::min(per_record, count - done);  // the last record is short; a full one would write past the points
        check_columns(line, here, layout);
        std::vector<rt::InItem> items;
        for (int k = 1; k <= here; ++k) add(done + k, items);
        // Passing a damaged record over would leave the rest of the bank's points unread
        // while the bank keeps its NCHAN points.
        if (!rt::read_items_from_record(line, fmt, items).ok())
            Stop_Reading(" => Error in the input GSAS-file: a data record cannot be read!");
        for (const rt::InItem& item : items) {
            if (item.kind != rt::InItem::Kind::real4) continue;
            const float v = *static_cast<const float*>(item.p);
            if (!Valid_Value(v))
                Stop_Reading(" => Error in the input GSAS-file: a value is not a number, infinite or too large!");
        }
        done += here;
    }
    return done;
}

void add_real(std::vector<rt::InItem>& items, float& v) { items.push_back({rt::InItem::Kind::real4, &v}); }
void add_int(std::vector<rt::InItem>& items, int& v) { items.push_back({rt::InItem::Kind::integer, &v}); }

// The bank ended before NCHAN points, at the end of the file or at the next BANK line:
// the bank is refused, as a cut data file is. Kept with NCHAN points, its last points
// would be values never read (an earlier pattern's counts refined as this bank's).
void short_bank(int got, int wanted) {
    if (got == wanted) return;
    if (got < 1) Stop_Reading(" => Error in the input GSAS-file: no data after the BANK line!");
    Stop_Reading(rt::format_whole("(a,i6,a,i6,a)",
                                  bank_cut ? " => Error in the input GSAS-file: end of file after"
                                           : " => Error in the input GSAS-file: next BANK line after",
                                  got, " of", wanted, " points!"));
}

void filter_tof_range(int n) {
    Observed_Pattern& o = observed(n);
    const float low = TOF_Range_Min(n), high = TOF_Range_Max(n);
    if (!(low > 1.0f && high > 1.0f)) return;
    int kept = 0;
    for (int i = 1; i <= o.NPTS; ++i) {
        const float x = x_at(i, n);
        if (x < low) continue;
        if (x > high) break;
        ++kept;
        y_at(kept, n) = y_at(i, n);
        x_at(kept, n) = x;
        var_at(kept, n) = var_at(i, n);
    }
    o.NPTS = kept;
    if (kept > 0) {
        pattern(n).Thmin = x_at(1, n);
        pattern(n).Thmax = x_at(kept, n);
    }
}

float mean_variance_ratio(int n, int npts) {
    double sum = 0.0;
    for (int i = 1; i <= npts; ++i) sum += var_at(i, n) / std::max(y_at(i, n), 0.001f);
    return npts > 0 ? static_cast<float>(sum / npts) : 1.0f;
}

}  // namespace

void Read_GSAS_Bank(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    std::string line;
    if (!Data_File_Open) {
        Listing("");
        Listing(" => Heading of GSAS file:");
        bool found = false;
        for (int k = 0; k < 7 && !found; ++k) {
            if (!Next_Line(line, Gsas_Line_Length)) break;
            Listing("    " + std::string(line.substr(0, line.find_last_not_of(' ') + 1)));
            found = Starts(line, "BANK");
        }
        if (!found) Stop_Data(" => Error in the input GSAS-file: BANK not found!");
    } else if (!Next_Line(line, Gsas_Line_Length)) {
        Stop_Data(" => Error in the input GSAS-file: BANK not found!");
    }
    const float f = p.Job < 0 ? 1.0f : 100.0f;

    // Words of columns 5 to 80.
    std::vector<std::string> words;
    {
        const std::string s = line.size() > 4 ? line.substr(4) : std::string();
        std::size_t at = 0;
        while ((at = s.find_first_not_of(' ', at)) != std::string::npos) {
            const std::size_t end = std::min(s.find(' ', at), s.size());
            words.push_back(s.substr(at, end - at));
            at = end;
        }
    }
    rt::write(Listing_Unit, "(a,i2)", " => Number of items read in BANK line: ", static_cast<int>(words.size()));
    int ibank = 0, nchan = 0, nrec = 0;
    std::array<float, 4> bcoef{};
    std::string bintyp, dattyp = "STD";
    auto word = [&](std::size_t k) { return k <= words.size() ? std::string_view(words[k - 1]) : std::string_view{}; };
    rt::read_list_from(word(1), ibank);
    rt::read_list_from(word(2), nchan);
    rt::read_list_from(word(3), nrec);
    bintyp = std::string(word(4).substr(0, 8));
    for (std::size_t k = 0; k < 4; ++k) rt::read_list_from(word(5 + k), bcoef[k]);
    if (words.size() >= 9) dattyp = std::string(word(9).substr(0, 8));
    rt::write(Listing_Unit, "(a,3i5)", " -> IBANK,NCHAN,NREC: ", ibank, nchan, nrec);
    rt::write(Listing_Unit, "(2a)", " -> BINTYP          : ", bintyp);
    rt::write(Listing_Unit, "(a,4f14.3)", " -> COEFFS          : ", bcoef);
    rt::write(Listing_Unit, "(2a)", " -> DATTYP          : ", dattyp);
    if (words.size() < 2 || nchan < 1) Stop_Reading(" => Error in the input GSAS-file: no channels in the BANK line!");
    Check_Point_Limit(nchan);
    bank_cut = false;
    o.NPTS = nchan;
    const int npts = nchan;
    // A constant step must be a positive number (RALF gives its own TOF steps): with 0 every
    // point would stand at one abscissa, with a negative one the points would run backwards.
    if (!(dattyp == "ALT" && bintyp == "RALF") && !Valid_Step(bcoef[1]))
        Stop_Reading(" => Error in the input GSAS-file: the step of the BANK line must be positive!");
    // The start, and the grid of a bank of counts, as the BANK line gives them: refused at
    // that line.
    odx::Pattern_Data_Fault grid = odx::Check_Pattern_Value(bcoef[0]);
    if (grid == odx::Pattern_Data_Fault::none && (dattyp == "STD" || dattyp == "ESD"))
        grid = odx::Check_Pattern_Step(bcoef[0] / f, bcoef[1] / f, npts);
    if (grid != odx::Pattern_Data_Fault::none)
        Stop_Reading(" => Error in the input GSAS-file: " + std::string(odx::Pattern_Fault_Text(grid)));

    if (dattyp == "STD") {
        o.Constant_Step = 1;
        if (bintyp != "CONST") Stop_Data(" => Only BINTYP=CONST is allowed for standard data");
        p.Thmin = bcoef[0] / f;
        p.Step = bcoef[1] / f;
        p.Thmax = p.Thmin + static_cast<float>(npts - 1) * p.Step;
        int got = 0;
        if (p.Job < 0) {
            got = read_point_records(npts, 10, "(10f8.0)", {8, 1, 80, true},
                                     [&](int i, std::vector<rt::InItem>& it) { add_real(it, y_at(i, n)); });
            for (int i = 1; i <= npts; ++i) iww_at(i, n) = 1;
        } else {
            got = read_point_records(npts, 10, "(10(i2,f6.0))", {8, 1, 80, false},
                                     [&](int i, std::vector<rt::InItem>& it) {
                                         add_int(it, iww_at(i, n));
                                         add_real(it, y_at(i, n));
                                     });
        }
        short_bank(got, npts);
        for (int i = 1; i <= o.NPTS; ++i) {
            if (y_at(i, n) <= Eps) y_at(i, n) = 1.0f;
            if (iww_at(i, n) == 0) iww_at(i, n) = 1;  // a zero count would divide by zero and store an infinite variance
            var_at(i, n) = y_at(i, n) / static_cast<float>(iww_at(i, n));
            x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
        }
        o.Variance_Scale = 1.0f;
        return;
    }
    if (dattyp == "ESD") {
        if (bintyp != "CONST") Stop_Data(" => Only BINTYP=CONST is allowed for ESD data");
        p.Thmin = bcoef[0] / f;
        p.Step = bcoef[1] / f;
        p.Thmax = p.Thmin + static_cast<float>(npts - 1) * p.Step;
        o.Constant_Step = 1;
        // The esd goes to VAR and is squared below.
        const int got = read_point_records(npts, 5, "(10f8.0)", {8, 2, 80, true},
                                           [&](int i, std::vector<rt::InItem>& it) {
                                               add_real(it, y_at(i, n));
                                               add_real(it, var_at(i, n));
                                           });
        short_bank(got, npts);
        for (int i = 1; i <= o.NPTS; ++i) {
            var_at(i, n) = var_at(i, n) * var_at(i, n);
            x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
        }
        o.Variance_Scale = mean_variance_ratio(n, o.NPTS);
    } else if (dattyp == "ALT") {
        const bool ralf = bintyp == "RALF";
        if (!ralf && bintyp != "CONST") Stop_Data(" => Only BINTYP=RALF or CONST is allowed for ALT data");
        if (ralf) {
            o.Constant_Step = 0;
            for (const char* t : {" => Input Data for format RALF are internally modified",
                                  " => The format of the triplets TOF,Y,Sigma is read as",
                                  "                FMT = 4(F8.0,F7.4,F5.4)", "    The input TOF is divided by 32 and then",
                                  "    Intensities and Standard deviations are trasformed as:",
                                  "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
                                  "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))"})
                Listing(t);
        } else {
            o.Constant_Step = 1;
        }
        const int got = read_point_records(npts, 4, "(4(f8.0,f7.4,f5.4))", {20, 1, 80, false},
                                           [&](int i, std::vector<rt::InItem>& it) {
                                               add_real(it, x_at(i, n));
                                               add_real(it, y_at(i, n));
                                               add_real(it, var_at(i, n));
                                           });
        short_bank(got, npts);
        for (int i = 1; i <= o.NPTS; ++i) x_at(i, n) /= 32.0f;
        if (ralf) {
            double sum = 0.0;
            for (int i = 1; i < o.NPTS; ++i) {
                const float d = x_at(i + 1, n) - x_at(i, n);
                // Divided by a zero step the point's counts and sigma would be infinite, by
                // a negative one negative: values no refinement can take.
                if (!(d > 0.0f)) Stop_Reading(" => Error in the input GSAS-file: time of flight not increasing!");
                y_at(i, n) = 1000.0f * y_at(i, n) / d;
                const float s = 1000.0f * var_at(i, n) / d;
                var_at(i, n) = s * s;
                sum += var_at(i, n) / std::max(y_at(i, n), 0.001f);
            }
            o.Variance_Scale = static_cast<float>(sum / o.NPTS);
            o.NPTS = std::max(o.NPTS - 1, 0);
            p.Thmax = o.NPTS > 0 ? x_at(o.NPTS, n) : 0.0f;
            p.Thmin = bcoef[0] / 32.0f;
            p.Step = bcoef[1] / 32.0f;
        } else {
            for (int i = 1; i <= o.NPTS; ++i) var_at(i, n) = var_at(i, n) * var_at(i, n);
            o.Variance_Scale = mean_variance_ratio(n, o.NPTS);
            p.Thmin = bcoef[0];
            p.Step = bcoef[1];
            p.Thmax = x_at(o.NPTS, n);
        }
    } else {
        // No layout to read the records by: nothing of the bank would be valid.
        Stop_Reading(" => Only DATTYP=STD, ESD or ALT is allowed for GSAS data");
    }
    filter_tof_range(n);
}

namespace data {
void Read_Gsas(int n) { Read_GSAS_Bank(n); }
}  // namespace data

}  // namespace korvane
