// Multi-bank time-of-flight files: a title, header lines up to the first BANK line,
// then per bank lines of time of flight, intensity and esd. Successive patterns that
// name the file take its banks in turn.
#include <cmath>
#include <string>

#include "data/data_reading.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane::data {

namespace {

int nearest(float v) { return static_cast<int>(std::lround(v)); }

void read_title_and_header(int n, std::string& bank_line) {
    Observed_Pattern& o = observed(n);
    fac_y = 1000.0f;
    Tof_Instrument_Name.clear();
    Data_Line_Count = 1;
    std::string line;
    if (!Next_Line(line)) Stop_Reading(" End of file *.DAT");
    Data_Line_Count = 1;
    float temperature = -1.0f;
    const std::size_t i = line.find("T=");
    const std::size_t j = line.rfind('K');
    if (i != std::string::npos && j != std::string::npos && j > i + 2) {
        float t = 0.0f;
        const std::string field = "    " + line.substr(i + 2, std::min<std::size_t>(j - i - 2, 11)) + "   ";
        if (rt::read_list_from(field, t).ok()) temperature = o.Tsample = t;
    }
    Listing(" -> Format ISIS multi-bank");
    Listing(" -> Title: " + odx::ftext::trimmed(line));
    if (temperature > 0.0f) rt::write(Listing_Unit, "(a,f8.2)", " -> Temperature read in Kelvin:", o.Tsample);
    for (;;) {
        if (!Next_Line(line)) Stop_Reading(" => Error in the multi-bank file: no BANK line after the header!");
        if (Starts(line, "BANK")) break;
        std::size_t at = line.find("fac_y");
        if (at != std::string::npos) {
            float v = 0.0f;
            if (rt::read_list_from(std::string_view(line).substr(at + 5), v).ok()) fac_y = v;
        }
        at = line.find("Instrument:");
        if (at != std::string::npos) Tof_Instrument_Name = std::string(Trim(std::string_view(line).substr(at + 11)));
        if (line.find("Run number :") != std::string::npos && !Tof_Instrument_Name.empty()) {
            const std::size_t k = line.find(Tof_Instrument_Name);
            int numor = 0;
            if (k != std::string::npos &&
                rt::read_list_from(std::string_view(line).substr(k + Tof_Instrument_Name.size()), numor).ok())
                o.Numor = numor;
        }
        if ((at = line.find("TEMP2")) != std::string::npos) {
            float t = 0.0f;
            if (rt::read_list_from(std::string_view(line).substr(at + 5), t).ok()) o.Tsample = t;
        } else {
            float t = 0.0f;
            if (Tsamp_Value(line, t)) o.Tsample = t;
        }
        Listing(" -> COMMENT: " + odx::ftext::trimmed(line));
    }
    bank_line = line;
}

// The BANK line that ended the bank read last: the next pattern's bank starts there.
std::string next_bank_line;

}  // namespace

void Read_Multibank_Tof(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    std::string bank_line = next_bank_line;
    if (!Data_File_Open) {
        read_title_and_header(n, bank_line);
        if (bank_line.find("RALF") != std::string::npos) Ralf_Binning = true;
    }
    next_bank_line.clear();
    o.Constant_Step = 0;
    o.Variance_Scale = 1.0f;
    if (Ralf_Binning) {
        Listing(" => Input Data for RALF binning type are internally modified");
        Listing("    Intensities and Standard deviations are trasformed as:");
        Listing("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
        Listing("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
    }

    const int limit = MaxPOINT;
    const int capacity = Point_Capacity();
    int m = 0, spacings = 0;
    double spacing_sum = 0.0, variance_sum = 0.0;
    std::string line, format;
    for (int lines = 0; lines < limit; ++lines) {
        if (!Next_Line(line)) break;
        if (Starts(line, "BANK")) {
            next_bank_line = line;
            break;
        }
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;  // an empty line has no line[0] to read
        odx::Reset_FindFMT(Data_Line_Count - 1);
        // the line as it stands: a refusal quotes it and marks its own column
        odx::FindFMT(0, line, "fff", format, 0, static_cast<int>(Text_Line_Length));
        if (odx::FindFMT_Status == -1) break;
        if (odx::FindFMT_Status != 0) Stop_On_FindFMT_Refusal();
        float x = 0.0f, y = 0.0f, sd = 0.0f;
        // a line that does not read as three numbers is passed over
        if (!rt::read_list_from(line, x, y, sd).ok()) continue;
        // NaN or infinity would spread through every sum and fit of the pattern
        if (!Valid_Value(x) || !Valid_Value(y) || !Valid_Value(sd))
            Stop_Reading(" => Error in the multi-bank file: a value is not a number, infinite or too large!");
        if (TOF_Range_Min(n) > 1.0f && x < TOF_Range_Min(n)) continue;
        if (TOF_Range_Max(n) > 1.0f && x > TOF_Range_Max(n)) continue;
        if (std::fabs(x) < Eps && y < Eps && sd < Eps) continue;
        // The point arrays may be shorter than MaxPOINT: a point past them would be
        // written over the next pattern's column.
        if (m == capacity) Check_Point_Limit(m + 1);
        ++m;
        const float ys = fac_y * y;
        float v = (fac_y * sd) * (fac_y * sd);
        variance_sum += v;
        if (ys < Eps) {
            y_at(m, n) = Eps;
            var_at(m, n) = fac_y;
        } else {
            y_at(m, n) = ys;
            var_at(m, n) = v < Eps ? fac_y : v;
        }
        x_at(m, n) = x;
        if (!Ralf_Binning) iww_at(m, n) = std::max(1, nearest(y_at(m, n) / var_at(m, n)));
        if (m >= 2) {
            // A repeated time of flight is read as it stands (the RALF widths refuse it
            // below). One that goes back is refused: the point ranges of the peaks are found
            // by bisection over increasing abscissae, so a pattern read as it stands would
            // get peaks on the wrong points, a wrong calculated profile without a word.
            if (!(x_at(m, n) >= x_at(m - 1, n)))
                Stop_Reading(rt::format_whole("(a,i8)", " Error reading a profile DATA file: time of flight not increasing at line",
                                        Data_Line_Count));
            spacing_sum += x_at(m, n) - x_at(m - 1, n);
            ++spacings;
        }
    }
    if (m < 1) Stop_Reading(" => Error in the multi-bank file: no points in the bank!");
    if (Ralf_Binning) {
        for (int i = 1; i < m; ++i) {
            const float w = x_at(i + 1, n) - x_at(i, n);
            // A bin of no width would divide by zero: infinite intensity and variance.
            if (!(w > 0.0f)) Stop_Reading(" => Error in the multi-bank file: time of flight not increasing!");
            y_at(i, n) /= w;
            var_at(i, n) /= w * w;
            iww_at(i, n) = std::max(1, nearest(y_at(i, n) / var_at(i, n)));
        }
        --m;
        --spacings;
    }
    o.NPTS = m;
    if (m < 1) Stop_Reading(" => Error in the multi-bank file: no points in the bank!");
    p.Thmin = x_at(1, n);
    p.Thmax = x_at(m, n);
    p.Step = spacings > 0 ? static_cast<float>(spacing_sum / spacings) : 0.0f;
    rt::write(Listing_Unit, "(a,es14.6)", "    Sum of variances: ", static_cast<float>(variance_sum));
    if (variance_sum < Eps) {
        for (int i = 1; i <= m; ++i) var_at(i, n) = y_at(i, n);
        o.Variance_Scale = 1.0f;
        Listing("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity");
    } else {
        double chi = 0.0;
        for (int i = 1; i <= m; ++i) chi += static_cast<double>(y_at(i, n)) * y_at(i, n) / var_at(i, n);
        rt::write(Listing_Unit, "(a,f12.4)", "    Maximum R-expected: ", static_cast<float>(100.0 * std::sqrt(m / chi)));
    }
}

}  // namespace korvane::data
