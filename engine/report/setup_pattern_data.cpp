/*
 * Lists the global parameters of a pattern, reads its intensities and temperature, and corrects
 * observed points and variances in place. The listing methods share one convention: value and code
 * of a parameter stand at the same index of Global_Parameters and Global_Codes, with named
 * positions counted from 1 and lowered by 1 on access. Read_Observed_Pattern fills the point
 * arrays before Correct_Observed_Points changes them, and the range listing needs the point count
 * and limits to be known. State is shared through the pattern records and the TXV, Y and VAR
 * arrays, so a correction applied twice would act twice.
 */
#include "report/setup_pattern_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/intensity_factor.h"
#include "data/observed_data.h"
#include "report/setup_listing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/run_log.h"
#include "state/sequential_series.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

// Fixed channel numbers. The method that opens one of them also closes it before returning, so
// none of the four stays occupied between calls.
constexpr int Temperature_Unit = 53;
constexpr int Weight_Unit = 43;
constexpr int Test_Var_Unit = 93;
constexpr int Test_Var2_Unit = 94;

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// The three accessors take point and pattern numbers from 1 and return references, so assigning to
// the result changes the shared array. They do no range check of their own.
float& x_at(int i, int n) { return TXV(i - 1, n - 1); }
float& y_at(int i, int n) { return Y(i - 1, n - 1); }
float& var_at(int i, int n) { return VAR(i - 1, n - 1); }

}  // namespace

void Write_Varied_Parameter_Count(int varied) {
    rt::write(Out_Unit, "(a,i5)", " => Number of Least-Squares parameters varied: ", varied);
}

void Write_Pattern_Header(int n) {
    out("");
    out(" =>--------------------------->");
    rt::write(Out_Unit, "(a,i3)", " =>------->  PATTERN number:", n);
    out(" =>--------------------------->");
}

// Lists zero point, wavelength, background and position parameters in that order, each with its
// code. It also changes the record: a refined wavelength replaces both stored wavelengths.
void Write_Pattern_Global_Parameters(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    const auto& v = p.Global_Parameters;
    const auto& c = p.Global_Codes;
    out(" => Global parameters and codes ==>");
    rt::write(Out_Unit, "(a,2f10.4)", " => Zero-point: ", v[0], c[0]);
    const int lambda = Global_Lambda - 1;
    // Three conditions must hold: a code above 0.5, a wavelength that is not practically zero, and
    // 2theta data. A value of 1.5 then sets both Lambda1 and Lambda2 to 1.5, so the pattern is
    // treated as having one wavelength. Correct_Pattern_Variances later divides by this Lambda1.
    if (c[lambda] > 0.5f && v[lambda] > 0.01f && p.Uni == 0) {
        p.Lambda1 = p.Lambda2 = v[lambda];
        rt::write(Sum_Unit, "(a)", " => Wavelength is refined");
        rt::write(Out_Unit, "(a,f9.6,f8.2)", " => Refined Wavelength: ", v[lambda], c[lambda]);
    }
    if (p.MORE == 1 || p.MORE == 3) Write_Microabsorption_Listing(n);
    const bool negative = p.Background_Sign < 0;
    // Only the plain polynomial is printed here: six coefficients, or twelve when Nba is 3 with a
    // negative sign. Write_Background_Model_Listing has no branch for Nba 0 or 3, so nothing is
    // listed twice.
    if (p.Nba == 0 || (p.Nba == 3 && negative)) {
        const int b = Global_First_Background - 1;
        out(" => Background parameters and codes ==>");
        out(rt::format("(a,f8.3)", " => Origin of polynomial at 2theta/TOF/E(KeV): ", p.Bkpos) + "  ");
        rt::write(Out_Unit, "(6g12.5)", std::span<const float>(v.data() + b, 6));
        rt::write(Out_Unit, "(6f12.2)", std::span<const float>(c.data() + b, 6));
        if (p.Nba == 3) {
            rt::write(Out_Unit, "(6g15.6)", std::span<const float>(v.data() + b + 6, 6));
            rt::write(Out_Unit, "(6f12.2)", std::span<const float>(c.data() + b + 6, 6));
        }
    }
    Write_Background_Model_Listing(n);
    // For T.O.F. and energy data the conversion coefficients are listed instead of the sample
    // displacement terms. Job_Ilo only changes the labels; the values come from the same two
    // positions.
    if (p.Uni == 1 || p.Uni == 2) {
        Write_Conversion_Listing(n);
    } else {
        if (p.Job_Ilo) {
            rt::write(Out_Unit, "(a,2f8.2)", " => Perpendicular Displacement parameter and code: ", v[1], c[1]);
            rt::write(Out_Unit, "(a,2f8.2)", " => Parallel      Displacement parameter and code: ", v[2], c[2]);
        } else {
            rt::write(Out_Unit, "(a,2f8.2)", " => Displacement peak-shift parameter and code: ", v[1], c[1]);
            rt::write(Out_Unit, "(a,2f8.2)", " => Transparency peak-shift parameter and code: ", v[2], c[2]);
        }
    }
}

// Chooses the layout from Nba and the sign of the background flag. A positive sign ends the method
// except for Nba 1, where it means a background read from a file; a negative sign with Nba 1
// selects the three-block form instead.
void Write_Background_Model_Listing(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    if (p.Background_Sign > 0 && p.Nba != 1) return;
    const int b = Global_First_Background - 1;
    // Both helpers count coefficients from 1 relative to the first background position: values(13,
    // 6) covers coefficients 13 to 18. They return views into the pattern record, not copies.
    auto values = [&p, b](int first, int count) { return std::span<const float>(p.Global_Parameters.data() + b + first - 1, count); };
    auto codes = [&p, b](int first, int count) { return std::span<const float>(p.Global_Codes.data() + b + first - 1, count); };
    if (p.Nba == 1 && p.Background_Sign < 0) {
        const char* heads[3] = {" => Background Polynomial parameters and codes ==>", " => Background Bc(i) parameters and codes ==>",
                                " => Background D(i) parameters and codes ==>"};
        // The blocks do not follow one another directly: they cover coefficients 1 to 6, 13 to 18
        // and 19 to 24.
        const int firsts[3] = {1, 13, 19};
        for (int k = 0; k < 3; ++k) {
            out(heads[k]);
            out("");
            rt::write(Out_Unit, "(6g12.5)", values(firsts[k], 6));
            rt::write(Out_Unit, "(6f12.2)", codes(firsts[k], 6));
        }
    } else if (p.Nba == 1) {
        out("");
        out(" => Background read from file and transformed according to:");
        out("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
        out("");
        out(" => Background coefficients a,b,c,d and codes ==>");
        out("");
        rt::write(Out_Unit, "(10x,4f12.6)", values(1, 4));
        rt::write(Out_Unit, "(10x,4f12.2)", codes(1, 4));
    } else if (p.Nba == 5) {
        out(" => Background parameters and codes for Chebychev polynomials ==>");
        // Four rows of six make 24 Chebychev coefficients, with the codes under their values; the
        // cosine series below stops at 18.
        for (int k = 0; k < 4; ++k) {
            rt::write(Out_Unit, "(6f12.5)", values(1 + 6 * k, 6));
            rt::write(Out_Unit, "(6f12.2)", codes(1 + 6 * k, 6));
        }
    } else if (p.Nba == 4) {
        out(" => Background parameters and codes for cosine Fourier series ==>");
        for (int k = 0; k < 3; ++k) {
            rt::write(Out_Unit, "(6g12.5)", values(1 + 6 * k, 6));
            rt::write(Out_Unit, "(6f12.2)", codes(1 + 6 * k, 6));
        }
    } else if (p.Nba == 2) {
        Write_Out_Sum("(a,f8.2)", " => Window for Fourier filtering :", p.FWINDOW());
    }
}

// Global parameters of the conversion (numbers from 1).
constexpr int Dtt1 = Global_SyCos, Dtt2 = Global_SySin, Zerot = 4, Dtt1t = 5, Dtt2t = 6, xcross = 7, wcross = 8;

// Writes nothing unless Uni is 1 or 2. The five extra lines for the thermal part appear only for
// T.O.F. data with profile 10.
void Write_Conversion_Listing(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    const auto& v = p.Global_Parameters;
    const auto& c = p.Global_Codes;
    const int d1 = Dtt1 - 1, d2 = Dtt2 - 1;
    if (p.Uni == 2) {
        rt::write(Out_Unit, "(a,2f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", v[d1], c[d1]);
        rt::write(Out_Unit, "(a,2f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", v[d2], c[d2]);
        rt::write(Out_Unit, "(a,f10.3)", " => X-rays Energy Dispersive 2theta detector angle: ", p.Bank_Angle);
    } else if (p.Uni == 1) {
        rt::write(Out_Unit, "(a,2f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ", v[d1], c[d1]);
        rt::write(Out_Unit, "(a,2f10.3)", " => D-spacing to T.O.F. coefficient dtt2 and code: ", v[d2], c[d2]);
        rt::write(Out_Unit, "(a,f10.3)", " => T.O.F. 2theta average detector angle      : ", p.Bank_Angle);
        if (p.Npr == 10) {
            const std::pair<const char*, int> lines[5] = {{" => T.O.F. Zero for Thermal spectrum and code : ", Zerot},
                                                          {" => D-spacing to T.O.F. coefficient 1 and code: ", Dtt1t},
                                                          {" => D-spacing to T.O.F. coefficient 2 and code: ", Dtt2t},
                                                          {" => Cross-over position in s=1/d      and code: ", xcross},
                                                          {" => Width of the cross-over region    and code: ", wcross}};
            // The table holds positions counted from 1, hence the subtraction: Zerot = 4 reads
            // element 3 of both arrays.
            for (const auto& [label, g] : lines) rt::write(Out_Unit, "(a,2f10.3)", label, v[g - 1], c[g - 1]);
        }
    }
}

// The caller has already checked MORE; this second test restricts the listing to Ilo values 0, 3
// and -1, and other values return without a message.
void Write_Microabsorption_Listing(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    if (p.Ilo != 0 && p.Ilo != 3 && p.Ilo != -1) return;
    const auto& v = p.Global_Parameters;
    const auto& c = p.Global_Codes;
    rt::write(Sum_Unit, "(a)", " => Microabsorption is refined");
    // P0, Cp and Tau are global parameters 10 to 12.
    rt::write(Out_Unit, "(a,3(f8.4,f8.2))", " => Microabsorption parameters P0,Cp,Tau: ", v[9], c[9], v[10], c[10], v[11],
              c[11]);
}

// Looks for the first record that holds both the data file name and the word TSAMP, and reads the
// number after it. A missing file, a missing record and an unreadable number end in the same
// message, and Tsample then keeps its earlier value.
void Read_Pattern_Temperature(int n) {
    const std::string file = Trimmed_Text(Temperature_File_Name);
    rt::write(Out_Unit, "(a,a)", " => Trying to read temperature in the external file: ", file);
    // CODFIL is indexed by the pattern number itself, because element 0 is the control file, while
    // Data_Extension starts at 0 for pattern 1.
    const std::string data_name = Trimmed_Text(CODFIL[n]) + Trimmed_Text(Data_Extension[n - 1]);
    bool found = false;
    float t = 0.0f;
    if (rt::open_read(Temperature_Unit, file).ok()) {
        std::string line;
        while (rt::read_record(Temperature_Unit, line).ok()) {
            line = line.substr(0, 132);
            const auto at = line.find("TSAMP");
            if (line.find(data_name) == std::string::npos || at == std::string::npos) continue;
            // Skips the five letters of TSAMP, so "TSAMP 295.0" leaves " 295.0" and gives t = 295.
            // The search ends with this record even if the number cannot be read.
            const std::string rest = line.substr(at + 5);  // to column 132
            found = rt::read_list_from(rest, t).ok();
            break;
        }
        rt::close(Temperature_Unit);
    }
    if (found) {
        Observed_Patterns[n - 1].Tsample = t;
        rt::write(Out_Unit, "(a,i3,a,f8.2)", " => The temperature of pattern ", n, " is ", t);
    } else {
        rt::write(Out_Unit, "(a,i3,a,a)", " => Unable to read the temperature of pattern ", n, ":  ", file);
    }
}

// Reading has to come first, since the correction works on the points and the point count that
// reading supplies.
void Read_Observed_Pattern(int n) {
    const std::string ext = Trimmed_Text(Data_Extension[n - 1]);
    Write_Message(" => Reading intensity file of pattern " + std::to_string(n) + "  " + Trimmed_Text(CODFIL[n]) + ext);
    Read_Profile_Data(n);
    Correct_Observed_Points(n);
}

// Divides intensities by a correction function, adjusts the plot option and then settles the
// variances. The changes are made in place, so it may run only once for each reading of the data.
void Correct_Observed_Points(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    Observed_Pattern& o = Observed_Patterns[n - 1];
    const int npts = o.NPTS;
    const Setup_Pattern_Record& s = Setup_Patterns[n - 1];
    const Intensity_Correction_Record& t = Intensity_Corrections[n - 1];
    if (p.Cor == 2 && s.Correction_Kind == 2 && (s.Correction_Form == 1 || s.Correction_Form == 2)) {
        const int m = std::min(t.N, Max_Correction_Points);  // a count past Max_Correction_Points would read past the correction table
        auto B = [&t](int i) { return t.y[static_cast<std::size_t>(i - 1)]; };
        auto A = [&t](int i) { return t.x[static_cast<std::size_t>(i - 1)]; };
        for (int i = 1; i <= npts; ++i) {
            const float x = x_at(i, n);
            float c = 0.0f, h = 0.0f;
            // Form 1 is a polynomial in x with coefficients B, and h sums the squared errors A
            // term by term. With B = 1 and 0.01 at x = 50 the divisor c is 1.5; with A = 0.1 and
            // 0.002, h is 0.01 + 0.01 = 0.02.
            if (s.Correction_Form == 1) {
                for (int k = 1; k <= m; ++k) {
                    c += B(k) * std::pow(x, static_cast<float>(k - 1));
                    h += A(k) * A(k) * std::pow(x, static_cast<float>(2 * (k - 1)));
                }
            } else {
                // Form 2 adds to the constant B(1) a peak-like term and a series of exponentials
                // in x squared. It divides by powers of x, so x must not be 0.
                const float e = std::exp(-B(3) / (x * x)) / std::pow(x, 5.0f);
                c = B(1) + B(2) * e;
                h = A(1) * A(1) + e * e * (A(2) * A(2) - A(3) * A(3) * B(2) * B(2) / (x * x));
                // Terms of complete (amplitude, exponent) pairs only.
                for (int k = 1; 2 * k + 3 <= m; ++k) {
                    const float f = std::exp(-B(2 * k + 3) * x * x);
                    c += B(2 * k + 2) * f;
                    h += f * f * (A(2 * k + 2) * A(2 * k + 2) - (B(2 * k + 2) * x) * (B(2 * k + 2) * x));
                }
            }
            if (c == 0.0f) continue;  // no correction defined at this point
            float& y = y_at(i, n);
            float& var = var_at(i, n);
            // The variance is updated before y because its second term uses the uncorrected
            // intensity, and a zero intensity drops that term to avoid a division by zero. With h
            // = 0 and c = 2, an intensity of 100 with variance 100 becomes 50 with variance 25, so
            // the relative error stays the same.
            var = var / (c * c) + (y != 0.0f ? h / y : 0.0f);
            y = y / c;
        }
    }
    // Applies with or without an intensity correction. The new value is stored in the record, so
    // later readers of Prf find -3 for a pattern without a constant step.
    if (o.Constant_Step == 0 && p.Prf == 1) p.Prf = -3;
    // This comes last on purpose of order: unit weights must overwrite the variances computed
    // above, not be scaled by them.
    if (p.Iwg == 2)
        for (int i = 1; i <= npts; ++i) var_at(i, n) = 1.0f;
    else if (p.Iwg == 3)
        Read_Variance_Corrections(n, npts);
}

// Subtracts an interpolated correction from the statistical variances. The file named after the
// pattern takes precedence over the common corr_var.wgt. Each early return happens before VAR is
// touched, so a missing, unreadable or too short file leaves the variances as they were.
void Correct_Pattern_Variances(int n, int npts) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    std::string name = Trimmed_Text(CODFIL[n]) + ".wgt";
    if (!rt::file_exists(name)) name = "corr_var.wgt";
    if (!rt::file_exists(name)) {
        rt::write(Out_Unit, "(/,a)", " => WARNING: File corr_var.wgt, for correcting variances, not found!");
        rt::write(Out_Unit, "(a,/)", " => WARNING: corrected variances are not used!");
        return;
    }
    std::string header;
    int v = 0;
    float fact = 0.0f;
    // The file starts with a free header record, followed by a record with the variable code v and
    // the multiplier fact; the table of position and value pairs comes after these two.
    bool ok = rt::open_read(Weight_Unit, name).ok() && rt::read_record(Weight_Unit, header).ok();
    if (ok) {
        std::string line;
        ok = rt::read_record(Weight_Unit, line).ok() && rt::read_list_from(line, v, fact).ok();
    }
    if (!ok) {
        rt::close(Weight_Unit);
        rt::write(Out_Unit, "(/,a,a)", " => WARNING: error reading file => ", Trimmed_Text(name));
        rt::write(Out_Unit, "(a,/)", " => WARNING: corrected variances are not used!");
        return;
    }
    header = header.substr(0, 120);
    rt::write(Out_Unit, "(/,a,a)", " => File for modifying variances => ", name);
    out(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
    out("    Where corr is interpolated between the SQUARES of the given values ");
    out(" => Header: " + Trimmed_Text(header));
    rt::write(Out_Unit, "(a,f10.4)", "    Multiplier factor: ", fact);
    switch (v) {
        case 0: out("    Scattering variable: 2Theta "); break;
        case 1: out("    Scattering variable: T.O.F. "); break;
        case 2: out("    Scattering variable: s=1/d "); break;
        case 3: out("    Scattering variable: Q= 2pi/d "); break;
        default: break;
    }
    // h and g let one formula serve the different scales. For v = 2 or 3, h = 1 cancels the
    // measured position and g scales 1/d by 1 or 2 pi; otherwise h = 0 and g = 0 leave the
    // position as measured.
    const float h = v == 2 || v == 3 ? 1.0f : 0.0f;
    const float g = v == 2 ? 1.0f : v == 3 ? 6.2831855f : 0.0f;

    std::vector<float> x, y;
    {
        std::string line;
        for (int k = 0; k < npts; ++k) {
            if (!rt::read_record(Weight_Unit, line).ok()) break;
            float a = 0.0f, c = 0.0f;
            const bool read = rt::read_list_from(line.substr(0, 120), a, c).ok();
            x.push_back(a);
            // The value is squared before interpolation, as the listing states. Between 2 and 3,
            // stored as 4 and 9, a point four tenths of the way gets 4 + 0.4 * 5 = 6, not 2.4
            // squared = 5.76.
            y.push_back(c * c);
            if (!read) break;  // the failed line stays counted
        }
    }
    rt::close(Weight_Unit);
    const int count = static_cast<int>(x.size());
    // At most npts records are read, so a pattern with fewer than six points also ends here.
    if (count < 6) {
        rt::write(Out_Unit, "(/,a,a)", " => WARNING: too small number of points in file => ", name);
        rt::write(Out_Unit, "(a,/)", " => WARNING: corrected variances are not used!");
        return;
    }
    // Both check files are opened only once the table has been accepted. Their names do not depend
    // on the pattern.
    rt::open_write(Test_Var_Unit, "test_var.xy");
    rt::open_write(Test_Var2_Unit, "test_var2.xy");
    // Zero means no correction, and it remains for points outside the table and for energy data,
    // which the next block does not handle. The lower bound of 0 keeps a negative count from
    // turning into a huge size.
    std::vector<float> corr(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
    if (p.Uni == 0 || p.Uni == 1) {
        const float zero = p.Global_Parameters[Global_Zero - 1];
        const float dtt1 = p.Global_Parameters[Global_SyCos - 1];
        int j = 1;
        auto X = [&x](int k) { return x[static_cast<std::size_t>(k - 1)]; };
        auto Yv = [&y](int k) { return y[static_cast<std::size_t>(k - 1)]; };
        for (int i = 1; i <= npts; ++i) {
            const float xi = x_at(i, n);
            float s = xi * (1.0f - h);
            // Converts the measured position to 1/d, times g. The divisor 114.59156 is 360/pi,
            // which turns 2theta in degrees into theta in radians: 60 degrees with zero shift 0
            // and wavelength 1.54 gives 2 * 0.5 / 1.54 = 0.649, or 4.08 for Q. T.O.F. data use
            // dtt1 alone, so 10000 with dtt1 = 5000 gives 0.5.
            if (g != 0.0f)
                s += p.Uni == 0 ? g * 2.0f * std::sin((xi - zero) / 114.59156f) / p.Lambda1 : g * dtt1 / xi;
            // The last table entry is never used as an end point: with 10 entries only 1 to 9 take
            // part, which also keeps out an entry stored from an unreadable final line.
            if (s < X(1) || s > X(count - 1) || j > count - 2) continue;
            bool matched = false;
            // The search resumes at the interval of the previous match, which saves rescanning the
            // table but requires s to rise from point to point and the table to be in ascending
            // order.
            for (int k = j; k <= count - 2; ++k) {
                if (X(k) <= s && s <= X(k + 1)) {
                    corr[static_cast<std::size_t>(i - 1)] = Yv(k) + (s - X(k)) * (Yv(k + 1) - Yv(k)) / (X(k + 1) - X(k));
                    j = k;
                    matched = true;
                    break;
                }
            }
            // Without a match j moves past the last usable interval, and the test above then skips
            // the remaining points, whose correction stays 0.
            if (!matched) j = count - 1;
        }
    }
    // This check file needs the uncorrected variances, so the loop must run before the one that
    // overwrites them. Points without a positive correction are left out.
    for (int i = 1; i <= npts; ++i) {
        const float c = corr[static_cast<std::size_t>(i - 1)];
        if (c > 0.0f)
            rt::write(Test_Var2_Unit, "(3f20.5)", var_at(i, n) - fact * c, x_at(i, n), var_at(i, n) / (fact * c));
    }
    rt::close(Test_Var2_Unit);
    for (int i = 1; i <= npts; ++i) {
        const float c = corr[static_cast<std::size_t>(i - 1)];
        float& var = var_at(i, n);
        // The variance the listing announces; a point it would leave without a positive
        // variance keeps its statistical one.
        const float corrected = var - fact * c;
        // With variance 10 and correction 6, fact = 1 gives 4, while fact = 2 would give -2 and
        // the point keeps 10.
        const float next = corrected > 0.0f ? corrected : var;
        // The row must be written before the assignment below: var refers to the stored element,
        // and the second column is meant to hold the old variance next to the new one.
        rt::write(Test_Var_Unit, "(4f20.5)", x_at(i, n), var, c, next);
        var = next;
    }
    rt::close(Test_Var_Unit);
}

// The edit descriptor of a count of points: I6, wider when the count needs more digits
// (the dimension file allows patterns of up to 10^8 points).
void Write_Range_Listing(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    const int npts = Observed_Patterns[n - 1].NPTS;
    const std::string count = "i6";  // a count above 999999 is written as asterisks
    if (p.Ste >= 2) rt::write(Out_Unit, "(a,i2)", " => The number of data points has been reduced by a factor of ", p.Ste);
    // The same block goes to the summary first and then to the listing. Only the angular form
    // prints a step; T.O.F. and energy ranges give just limits and point count.
    for (int unit : {Sum_Unit, Out_Unit}) {
        if (p.Uni == 1) {
            rt::write(unit, "(a)", " ==> T.O.F. range, and number of points:");
            rt::write(unit, "(a,f14.6,a,f14.6)", "    TOFmin: ", p.Thmin, "  TOFmax: ", p.Thmax);
            rt::write(unit, "(a," + count + ")", "    No. of points: ", npts);
        } else if (p.Uni == 2) {
            rt::write(unit, "(a)", " ==> Energy range, and number of points:");
            rt::write(unit, "(a,f14.6,a,f14.6)", "   Emin: ", p.Thmin, "  Emax: ", p.Thmax);
            rt::write(unit, "(a," + count + ")", "    No. of points: ", npts);
        } else {
            rt::write(unit, "(a)", " ==> Angular range, step and number of points:");
            rt::write(unit, "(a,f14.6,a,f14.6,a,f14.6,a," + count + ")", "     2Thmin: ", p.Thmin, "  2Thmax: ", p.Thmax,
                      "  Step: ", p.Step, "  No. of points: ", npts);
        }
    }
}

}  // namespace korvane
