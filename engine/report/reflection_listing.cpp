/*
 * Turns the finished reflections of one phase in one pattern into text lines and sends them to the
 * summary listing and to the optional fou, hkl, phase hkl, sav and microstructure files.
 * Write_Phase_Reflections drives the work: it picks one Layout for the phase, has line_values_of
 * gather a Line_Values per reflection, and hands that same set to the formatters layout_line,
 * fou_line and hkl_line. Listing lines may be formatted ahead on threads, but the writing is done
 * in one ordered loop. That loop also changes shared run arrays (FOBS, SIGM, PHASEN, BSFA), so it
 * is more than a printing step. The phase hkl and sav headers have to be written before it, and
 * Write_Sav_End after the last phase.
 */
#include "report/reflection_listing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "data/hkl_lists.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "report/lines_in_order.h"
#include "report/microstructure_file.h"
#include "report/report_lines.h"
#include "report/side_files.h"
#include "report/size_strain_files.h"
#include "runtime/channels.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Q is two_pi / d. The phase is held in radians, and rad_to_deg is applied to it for Fou 4 and -4
// alone.
constexpr float two_pi = 6.2831853f;
constexpr float rad_to_deg = 57.29578f;

// A text field of n characters: the first n characters, blank-padded.
std::string field(const std::string& s, std::size_t n) {
    std::string f = s.substr(0, std::min(n, s.size()));
    f.resize(n, ' ');
    return f;
}

// The .hkl column header of Hkl 1 names the observed columns for |Job| < 2 and Job 4; its
// lines are the observed ones only for |Job| < 2. Job 4 writes the calculated lines
// (h, k, l, Mult first), which the reflection-file reader takes back as a list of
// indices; the observed lines start with the class code and would be read as h.
bool observed_header(int job) { return std::abs(job) < 2 || job == 4; }
bool observed_lines(int job) { return std::abs(job) < 2; }

// Reads row r (0-based) of column p, giving zero for a missing array or a row beyond it, so the
// reflection still gets its line. The row is the one index tested; p has to be a valid column
// already.
template <class T>
T at(const Dyn_Array<T>& a, int r, int p) {
    return a.allocated && r < a.n1 ? a(r, p) : T{};  // a row past the array, or none allocated, would read past it
}

// Everything a reflection line may show.
struct Line_Values {
    // klass is the wavelength number of the reflection. code and ivk both come from IHKL: code is
    // what layout A1 prints, ivk is the propagation vector number and stays 0 for a phase without
    // vectors.
    int klass = 1, h = 0, k = 0, l = 0, ivk = 0, code = 0, mult = 0, icod = 0;
    float H1 = 0, H2 = 0, H3 = 0;
    float pos = 0, Hw = 0, HwG = 0, HwL = 0, HwR = 0, eta = 0, etaR = 0;
    float d = 0, Q = 0, stl = 0, alpha = 0, beta = 0, L = 0, corr = 0;
    float Icalc = 0, Iobs = 0, sigma = 0, Imag = 0, D = 0;
    float Fobs = 0, Fcalc = 0, sFobs = 0;  // of the Bragg sums
    // Fc and Fo are worked out in line_values_of from A, B or F2, whereas Fcalc and Fobs above are
    // copied from the Final_Reflection. The sign of the Fou code chooses between the two sets.
    float A = 0, B = 0, Fc = 0, Fo = 0, sFo = 0, phase = 0;
    // r is the ratio that F2 and Fc are divided by to get their observed counterparts, hence the
    // neutral default of 1.
    float F2 = 0, sF2 = 0, r = 1;
};

// The letter follows the profile number: A for Npr 7, 9, 10 and 13, B for 11, C for the rest. The
// digit selects the columns within that group; A4, B3 and C1 are the ones with a propagation
// vector number and fractional indices.
enum class Layout { A1, A2, A3, A4, B1, B2, B3, C1, C2, C3 };

// Propagation vectors are tested first in each group, so a phase with vectors and |Jbt| 10 gets
// A4, B3 or C1 and no Imag column. Without vectors, Npr 7 with Jbt 0 gives A3 when Uni is 1 and A2
// otherwise, while Npr 11 with Jbt 0 gives B2 whatever Uni is.
Layout layout_of(int npr, int nvk, int jbt, int uni) {
    const int aj = std::abs(jbt);
    if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
        if (nvk > 0) return Layout::A4;
        // Both signs of 10 count here, but only the negative 6; Jbt 6 goes on to A2 or A3. The B
        // and C groups test 10 alone.
        if (aj == 10 || jbt == -6) return Layout::A1;
        return uni == 1 ? Layout::A3 : Layout::A2;
    }
    if (npr == 11) {
        if (nvk > 0) return Layout::B3;
        return aj == 10 ? Layout::B1 : Layout::B2;
    }
    if (nvk > 0) return Layout::C1;
    return aj == 10 ? Layout::C3 : Layout::C2;
}

// Returns the column heading with a blank line on either side. The texts have to stay in step with
// the formats of layout_line, since nothing else ties a heading to its column.
std::vector<std::string> layout_header(Layout lay) {
    std::string h;
    std::vector<std::string> out;
    switch (lay) {
        case Layout::A1:
            // A1 returns on its own because it puts a legend above the heading. Its Code column
            // holds IHKL (v.code), where the other layouts print the wavelength class.
            Append_Lines(out, Format_Lines("(/,A)", "    Code=0 -> pure nuclear, Code=1 -> pure magnetic, Code=2 -> "
                                                    "nuclear and magnetic "));
            h = "   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
                "      Icalc       Imag       Iobs      Sigma     HwG       HwL     "
                " ETA        d-hkl    CORR";
            out.push_back(h);
            out.push_back("");
            return out;
        case Layout::A2:
            h = "   No.  Code     H   K   L  Mult     Hw         2theta"
                "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR";
            break;
        case Layout::A3:
            h = "   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
                "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR";
            break;
        case Layout::A4:
            h = "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
                "      Icalc       Iobs      Sigma     HwG       HwL       ETA  "
                "     H1        H2        H3        d-hkl     CORR";
            break;
        case Layout::B1:
            h = "   No.  Code     H   K   L  Mult    Hw    2theta/TOF"
                "      Icalc       Imag       Iobs      Sigma    HwL     HwR     "
                "ETAL     ETAR      d-hkl     CORR";
            break;
        case Layout::B2:
            h = "   No.  Code     H   K   L  Mult    Hw    2theta/TOF"
                "      Icalc       Iobs      Sigma    HwL     HwR     ETAL"
                "    ETAR       d-hkl     CORR";
            break;
        case Layout::B3:
            h = "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
                "      Icalc       Iobs      Sigma    HwL     HwR     ETAL"
                "     ETAR     H1      H2      H3      d-hkl     CORR";
            break;
        case Layout::C1:
            h = "   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    "
                "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR";
            break;
        case Layout::C2:
            h = "   No.  Code     H   K   L  Mult      Hw      ETA/M    "
                "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR";
            break;
        case Layout::C3:
            h = "   No.  Code     H   K   L  Mult      Hw      ETA/M    "
                "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR";
            break;
    }
    return {"", h, ""};
}

// Formats listing line n of a reflection; n is the running number printed first and counts from 1.
// The arguments have to match the format in number and order. tof matters for A1 and A4 only, as
// A2 and A3 are already separated by Uni and the B and C layouts use one format for both.
std::vector<std::string> layout_line(Layout lay, int n, const Line_Values& v, bool tof) {
    switch (lay) {
        case Layout::A1:
            // Time-of-flight widths can be large numbers, so they get fewer decimals: F10.3 leaves
            // six places before the point, F10.6 only three, too few for a width of 1234.5.
            if (tof)
                return Format_Lines("(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,3F11.1,F11.3,3F8.3,F10.6,F14.6)", n, v.code, v.h,
                                    v.k, v.l, v.mult, v.Hw, v.pos, v.Icalc, v.Imag, v.Iobs, v.sigma, v.HwG, v.HwL,
                                    v.eta, v.d, v.corr);
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,3F11.1,F11.3,4F10.6,F14.6)", n, v.code, v.h, v.k, v.l,
                                v.mult, v.Hw, v.pos, v.Icalc, v.Imag, v.Iobs, v.sigma, v.HwG, v.HwL, v.eta, v.d, v.corr);
        case Layout::A2:
            // The last column here is CORR multiplied by the intensity factor L; the other layouts
            // print CORR alone.
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6)", n, v.klass, v.h,
                                v.k, v.l, v.mult, v.Hw, v.pos, v.Icalc, v.Iobs, v.sigma, v.HwG, v.HwL, v.eta, v.d,
                                v.corr * v.L);
        case Layout::A3:
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,2F11.1,F11.3,3F8.3,3F10.6,F14.6)", n, v.klass, v.h,
                                v.k, v.l, v.mult, v.Hw, v.pos, v.Icalc, v.Iobs, v.sigma, v.HwG, v.HwL, v.eta, v.d,
                                v.alpha, v.beta, v.corr);
        case Layout::A4:
            if (tof)
                return Format_Lines("(1X,I6,I4,3X,3I4,I5,I6,F8.3,F12.3,2F11.1,F11.3,3F8.3,3F8.4,F10.6,F14.6)", n,
                                    v.klass, v.h, v.k, v.l, v.ivk, v.mult, v.Hw, v.pos, v.Icalc, v.Iobs, v.sigma, v.HwG,
                                    v.HwL, v.eta, v.H1, v.H2, v.H3, v.d, v.corr);
            return Format_Lines("(1X,I6,I4,3X,3I4,I5,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,3F10.4,F10.6,F14.6)", n,
                                v.klass, v.h, v.k, v.l, v.ivk, v.mult, v.Hw, v.pos, v.Icalc, v.Iobs, v.sigma, v.HwG,
                                v.HwL, v.eta, v.H1, v.H2, v.H3, v.d, v.corr);
        case Layout::B1:
            // The B layouts have two half-widths, so the Hw column shows their mean: 0.10 on the
            // left and 0.14 on the right print as 0.12.
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,3F11.1,F11.3,4F8.3,F10.6,F14.6)", n, v.klass, v.h, v.k,
                                v.l, v.mult, 0.5f * (v.HwL + v.HwR), v.pos, v.Icalc, v.Imag, v.Iobs, v.sigma, v.HwL,
                                v.HwR, v.eta, v.etaR, v.d, v.corr);
        case Layout::B2:
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,2F11.1,F11.3,4F8.3,F10.6,F14.6)", n, v.klass, v.h, v.k,
                                v.l, v.mult, 0.5f * (v.HwL + v.HwR), v.pos, v.Icalc, v.Iobs, v.sigma, v.HwL, v.HwR,
                                v.eta, v.etaR, v.d, v.corr);
        case Layout::B3:
            return Format_Lines("(1X,I6,I4,3X,3I4,I5,I6,F8.4,F12.3,2F11.1,F11.3,4F8.4,3F8.4,F10.6,F14.6)", n, v.klass,
                                v.h, v.k, v.l, v.ivk, v.mult, 0.5f * (v.HwL + v.HwR), v.pos, v.Icalc, v.Iobs, v.sigma,
                                v.HwL, v.HwR, v.eta, v.etaR, v.H1, v.H2, v.H3, v.d, v.corr);
        case Layout::C1:
            return Format_Lines("(1X,I6,I4,3X,3I4,I5,I6,2F10.6,F12.3,2F11.1,F11.3,3F8.4,F10.6,F14.6)", n, v.klass, v.h,
                                v.k, v.l, v.ivk, v.mult, v.Hw, v.eta, v.pos, v.Icalc, v.Iobs, v.sigma, v.H1, v.H2, v.H3,
                                v.d, v.corr);
        case Layout::C2:
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)", n, v.klass, v.h,
                                v.k, v.l, v.mult, v.Hw, v.eta, v.pos, v.Icalc, v.Iobs, v.sigma, v.F2, v.d, v.corr);
        case Layout::C3:
            return Format_Lines("(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,3F11.1,F11.3,F10.6,F14.6)", n, v.klass, v.h, v.k, v.l,
                                v.mult, v.Hw, v.eta, v.pos, v.Icalc, v.Imag, v.Iobs, v.sigma, v.d, v.corr);
    }
    return {};
}

// Formats one fou file line. For codes 1 and 2 the sign selects the source: positive takes the
// Bragg-sum values, negative the Fo, Fc and sFo derived from the structure factor. Codes 3 and 4
// give the same line for either sign, 7 shares the line of 2, and an unknown code returns no
// lines.
std::vector<std::string> fou_line(int fou, const Line_Values& v) {
    switch (fou) {
        case 1:
            return Format_Lines("(3I5,4F10.4)", v.h, v.k, v.l, v.Fcalc, v.phase, v.Fobs, v.sFobs);
        case -1:
            return Format_Lines("(3I5,4F10.4)", v.h, v.k, v.l, v.Fc, v.phase, v.Fo, v.sFo);
        case 2:
        case 7:
            return Format_Lines("(3I4,2F8.2)", v.h, v.k, v.l, v.Fobs, v.sFobs);
        case -2:
            return Format_Lines("(3I4,2F8.2)", v.h, v.k, v.l, v.Fo, v.sFo);
        case 3:
        case -3:
            return Format_Lines("(3I4,3F12.4,F8.5)", v.h, v.k, v.l, v.A, v.B, v.Fo, v.stl);
        case 4:
        case -4:
            return Format_Lines("(3I4,3F12.4)", v.h, v.k, v.l, v.Fo, v.Fc, v.phase * rad_to_deg);
        case 6:
            // Code 6 splits the observed amplitude into real and imaginary parts with the stored
            // phase; -6 prints the calculated parts A and B instead. Both end with the sigma of
            // Fo.
            return Format_Lines("(3I4,3F12.4)", v.h, v.k, v.l, v.Fo * std::cos(v.phase), v.Fo * std::sin(v.phase),
                                v.sFo);
        case -6:
            return Format_Lines("(3I4,3F12.4)", v.h, v.k, v.l, v.A, v.B, v.sFo);
        default:
            return {};
    }
}

// observed: the observed lines of Hkl 1 (|Job| < 2), every class; otherwise class 1 only.
std::vector<std::string> hkl_line(int hkl, bool observed, int nvk, bool tof, const Line_Values& v) {
    if (hkl == 1 && observed) {
        // With propagation vectors the first column becomes the vector number instead of the
        // class, the integer indices give way to H1, H2, H3, and the difference column D is
        // dropped.
        if (nvk == 0)
            return tof ? Format_Lines("(I3,3I4,I6,F10.6,2F10.3,3F9.1)", v.klass, v.h, v.k, v.l, v.mult, v.d, v.pos,
                                      v.Hw, v.Iobs, v.Icalc, v.D)
                       : Format_Lines("(I3,3I4,I6,F10.6,F10.3,F10.6,3F12.1)", v.klass, v.h, v.k, v.l, v.mult, v.d,
                                      v.pos, v.Hw, v.Iobs, v.Icalc, v.D);
        return tof ? Format_Lines("(I3,3F8.4,I8,F9.5,2F10.3,2F9.2)", v.ivk, v.H1, v.H2, v.H3, v.mult, v.d, v.pos, v.Hw,
                                  v.Iobs, v.Icalc)
                   : Format_Lines("(I3,3F8.4,I8,F9.5,F10.3,F10.6,2F9.2)", v.ivk, v.H1, v.H2, v.H3, v.mult, v.d,
                                  v.pos, v.Hw, v.Iobs, v.Icalc);
    }
    if (v.klass != 1) return {};
    switch (hkl) {
        case 1:
            // The absolute value keeps the root defined for a negative F2, at the cost of the
            // sign: F2 = -4 is listed as 2, just like F2 = 4.
            return Format_Lines("(3I4,I5,F13.2,F12.4,F12.4,2F10.6)", v.h, v.k, v.l, v.mult, v.Icalc,
                                std::sqrt(std::fabs(v.F2)), v.pos, v.d, v.Q);
        case 2:
            return Format_Lines("(3I4,I8,F10.5,F10.4,F10.5,F12.3,F12.3)", v.h, v.k, v.l, v.mult, v.stl, v.pos, v.Hw,
                                v.F2, v.sF2);
        case -2:
            return Format_Lines("(3I4,F15.6,F15.4)", v.h, v.k, v.l, v.Hw, v.F2);
        case 3:
        case -3:
            return Format_Lines("(3I4,I8,3F12.4,F16.4,I5)", v.h, v.k, v.l, v.mult, v.A, v.B, v.pos, v.Icalc, v.icod);
        case 4:
            if (nvk == 0) return Format_Lines("(3I4,2F14.4,A)", v.h, v.k, v.l, v.F2, v.sF2, "   1");
            return Format_Lines("(4I4,2F14.4,A)", v.h, v.k, v.l, v.ivk, v.F2, v.sF2, "   1");
        case 5:
            if (nvk == 0)
                return Format_Lines("(3I4,I5,F14.5,F14.4,2F14.6,F14.5)", v.h, v.k, v.l, v.mult,
                                    std::sqrt(std::fabs(v.F2)), v.pos, v.d, v.Q, v.F2);
            return Format_Lines("(4I4,I5,F14.5,F14.4,2F14.5,F14.5)", v.h, v.k, v.l, v.ivk, v.mult,
                                std::sqrt(std::fabs(v.F2)), v.pos, v.d, v.Q, v.F2);
        default:
            return {};
    }
}

// Replaces the contents of c with the six cell constants, lengths before angles, in the order the
// six repeated F fields print them.
void cell_values(const Phase_Record& r, std::vector<float>& c) {
    c = {r.Cell.lengths[0], r.Cell.lengths[1], r.Cell.lengths[2], r.Cell.angles[0], r.Cell.angles[1], r.Cell.angles[2]};
}

// Writes what precedes a phase's lines in the hkl file: two title lines and then the heading of
// the chosen Hkl code. p and ph count from 1.
void write_hkl_header(int p, int ph) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const Phase_Record& r = Phase_Records[ph - 1];
    const int hkl = pr.Hkl;
    std::vector<std::string> out;
    // Code -2 goes without the two title lines, so its column heading is the first record of the
    // phase.
    if (hkl != -2) {
        Append_Lines(out, Format_Lines("(A,I3,1X,A15,1X,I6,A,I8,F8.2,A)", ">Phase no.: ", ph, field(r.Phase_Name, 15),
                                       NREFL[ph - 1][p - 1], " reflections, N&T: ", Observed_Patterns[p - 1].Numor,
                                       Observed_Patterns[p - 1].Tsample,
                                       "    (The # of eff. reflections may be lower)"));
        std::vector<float> cell;
        cell_values(r, cell);
        Append_Lines(out, Format_Lines("(A,6F12.5)",
                                       ftext::cat({"!  SPGR: ", ftext::trim_right(r.Space_Group_Symbol), ";  CELL: "}),
                                       cell));
    }
    const bool observed = observed_header(pr.Job);
    const int nvk = r.Nvk;
    const float lambda = pr.Lambda1;
    switch (hkl) {
        case 1:
            out.push_back(observed
                              ? " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic"
                              : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
            break;
        case 2:
            out.push_back("   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
            break;
        case -2:
            out.push_back(">  h   k   l          Fwhm         F2 ");
            break;
        case 3:
        case -3:
            out.push_back("   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
            break;
        case 4:
            out.push_back(nvk > 0 ? "(4i4,2f12.4,i4,3f8.0)" : "(3i4,2f12.4,i4,3f8.4)");
            Append_Lines(out, Format_Lines("(F8.4,A)", lambda, "   0   0"));
            // The vector count and one numbered line per vector follow the wavelength only when
            // the phase has vectors.
            if (nvk > 0) {
                Append_Lines(out, Format_Lines("(I4)", nvk));
                // The loop ends at the shorter of Nvk and the stored list, so a count larger than
                // the list cannot index past its end. The same bound guards the other vector
                // loops.
                for (int k = 0; k < std::min<int>(nvk, static_cast<int>(r.Propagation_Vectors.size())); ++k) {
                    const auto& kv = r.Propagation_Vectors[static_cast<std::size_t>(k)].Value;
                    Append_Lines(out, Format_Lines("(I3,3F10.5)", k + 1, kv[0], kv[1], kv[2]));
                }
            }
            break;
        case 5:
            if (nvk > 0) {
                out.push_back("   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
                Append_Lines(out, Format_Lines("(A,I3)", " Number of propagation vectors:", nvk));
                for (int k = 0; k < std::min<int>(nvk, static_cast<int>(r.Propagation_Vectors.size())); ++k) {
                    const auto& kv = r.Propagation_Vectors[static_cast<std::size_t>(k)].Value;
                    Append_Lines(out, Format_Lines("(I3,2X,3F10.5)", k + 1, kv[0], kv[1], kv[2]));
                }
            } else {
                // Without vectors the heading line itself carries the ATZ value of the phase after
                // its last column title.
                Append_Lines(out, Format_Lines("(A,F15.4)",
                                               "   h   k   l  Mult     S.Factor        2T             D(A)        "
                                               "Q(A-1)         F^2    ATZ:",
                                               r.ATZ));
            }
            break;
        // Any other code adds no heading, which leaves just the two title lines.
        default:
            break;
    }
    Write_Lines(Hkl_File_Unit, out);
}

}  // namespace

// Writes the phase title between two rules on the listing. A1 takes a single character per item,
// so the rule is passed as 110 one-character strings, matching the repeat count in the format.
void Write_Phase_Banner(int p, int ph) {
    std::vector<std::string> out;
    Append_Lines(out, Format_Lines("(/,1X,110A1)", std::vector<std::string>(110, "-")));
    Append_Lines(out, Format_Lines("(2(A,I3),A,A30)", " Pattern#", p, " Phase No: ", ph, " Phase name: ",
                                   field(Phase_Records[ph - 1].Phase_Name, 30)));
    Append_Lines(out, Format_Lines("(1X,110A1)", std::vector<std::string>(110, "-")));
    Write_Lines(Listing_Unit, out);
}

// Writes the head of the phase's own hkl file. It has to come before Write_Phase_Reflections,
// which appends the reflection lines to the same unit and closes it for |Jbt| 2.
void Write_Phase_Hkl_Header(int p, int ph) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const Phase_Record& r = Phase_Records[ph - 1];
    std::vector<std::string> out;
    std::vector<float> cell;
    cell_values(r, cell);
    Append_Lines(out, Format_Lines("(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", " Pattern#", p, " Phase No: ", ph,
                                   field(r.Phase_Name, 20), " Lambda: ", pr.Lambda1, " CELL: ", cell));
    Append_Lines(out, Format_Lines("(2I8,F8.2,3A)", NREFL[ph - 1][p - 1], Observed_Patterns[p - 1].Numor,
                                   Observed_Patterns[p - 1].Tsample, "  SPGr: ",
                                   std::string(ftext::trim_right(r.Space_Group_Symbol)),
                                   "  <-- The number of effective reflections may be lower"));
    if (r.Nvk > 0) {
        Append_Lines(out, Format_Lines("(A,I3)", " Number of propagation vectors:", r.Nvk));
        for (int k = 0; k < std::min<int>(r.Nvk, static_cast<int>(r.Propagation_Vectors.size())); ++k) {
            const auto& kv = r.Propagation_Vectors[static_cast<std::size_t>(k)].Value;
            Append_Lines(out, Format_Lines("(I3,2X,3F10.5)", k + 1, kv[0], kv[1], kv[2]));
        }
    }
    Write_Lines(Phase_Hkl_Unit, out);
}

namespace {

// The values of the listing's line of reflection k of phase ph in pattern p (they only
// read the run state).
Line_Values line_values_of(int p, int ph, const Final_Pattern_Data& data, const std::vector<Final_Reflection>& per,
                           std::size_t k, float& halfg) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const Phase_Record& r = Phase_Records[ph - 1];
    const int aj = std::abs(r.Jbt);
    const int nvk = r.Nvk;
    const bool tof = pr.Uni == 1;
    // The first phase parameter of this pattern is the scale; it is needed below to bring the
    // sigma of Iobs to the scale of F2.
    const float S = Phase_Pattern_Parameters[ph - 1][p - 1].Value[0];
    const int npr = r.Pattern[p - 1].Npr;
    const Final_Reflection& f = per[k];
    const int row = static_cast<int>(k);
    const Bragg_Reflection& rf = data.Reflections[k];
    Line_Values v;
    v.klass = rf.Wavelength;
    v.h = rf.h;
    v.k = rf.k;
    v.l = rf.l;
    v.code = rf.IHKL;
    v.ivk = nvk > 0 ? rf.IHKL : 0;
    // The fractional indices start as the integer ones and gain the components of the reflection's
    // vector: h = 1 with a first component of 0.5 gives H1 = 1.5.
    v.H1 = static_cast<float>(rf.h);
    v.H2 = static_cast<float>(rf.k);
    v.H3 = static_cast<float>(rf.l);
    // Vector numbers count from 1. A number of 0 or one beyond the stored list adds nothing, so
    // H1, H2, H3 then stay equal to h, k, l.
    if (nvk > 0 && v.ivk >= 1 && v.ivk <= static_cast<int>(r.Propagation_Vectors.size())) {
        const auto& kv = r.Propagation_Vectors[static_cast<std::size_t>(v.ivk - 1)].Value;
        v.H1 += kv[0];
        v.H2 += kv[1];
        v.H3 += kv[2];
    }
    v.mult = at(MLT, row, p - 1);
    v.icod = at(ICOD, row, p - 1);
    v.pos = rf.Position;
    v.Hw = rf.H;
    v.d = rf.d;
    // A spacing of zero yields 0 for both Q and stl instead of an infinite value. For d = 2, Q is
    // 3.1416 and stl is 0.25.
    v.Q = rf.d != 0.0f ? two_pi / rf.d : 0.0f;
    v.stl = rf.d != 0.0f ? 0.5f / rf.d : 0.0f;
    v.alpha = rf.Alpha;
    v.beta = rf.Beta;
    v.L = rf.Intensity_Factor;
    v.corr = rf.CORR;
    // halfg goes back to the caller as stored, because the TOF table row takes that raw value and
    // not the converted width set next.
    halfg = at(HALFG, row, p - 1);
    // For time of flight the listed width is the root of the stored value times the constant, so 4
    // is listed as about 4.71; otherwise the stored value is already the width. The absolute value
    // keeps the root defined for a negative entry.
    v.HwG = tof ? std::sqrt(std::fabs(halfg * 5.5451775f)) : halfg;
    // For Npr 11 rf.H holds the left half-width and HALFL the right one; for other profiles HALFL
    // is the Lorentzian width.
    v.HwL = npr == 11 ? rf.H : rf.HALFL;
    v.HwR = rf.HALFL;
    if (npr == 7 || npr == 9 || npr == 10 || npr == 13) v.HwL = rf.HALFL;
    // The mixing parameter comes from the reflection record (GAM) for the A-layout profiles and
    // from the final evaluation (Eta) for the others.
    v.eta = (npr == 7 || npr == 9 || npr == 10 || npr == 13) ? rf.GAM : f.Eta;
    v.etaR = f.Eta_Right;
    v.Icalc = f.Icalc;
    v.Iobs = f.Iobs;
    v.sigma = f.Sigma_Iobs;
    v.Imag = f.Imag;
    v.D = f.D;
    v.Fobs = f.Fobs;
    v.Fcalc = f.Fcalc;
    v.sFobs = f.Sigma_Fobs;
    v.F2 = rf.FF;
    v.r = f.r;
    v.phase = at(FHASEN, row, p - 1);
    // For |Jbt| 2 and 3 the amplitude is the root of F2 / r, Fo is set equal to Fc with no sigma,
    // and A and B stay zero. Other phases build Fc from the parts in ASFA and BSFA and divide by r
    // for Fo: A = 3, B = 4 and r = 2 give Fc = 5 and Fo = 2.5.
    if (aj == 2 || aj == 3) {
        v.Fc = std::sqrt(std::fabs(v.F2 / v.r));
        v.Fo = v.Fc;
        v.sFo = 0.0f;
    } else {
        v.A = at(ASFA, row, p - 1);
        v.B = at(BSFA, row, p - 1);
        v.Fc = std::sqrt(v.A * v.A + v.B * v.B);
        v.Fo = v.Fc / v.r;
        v.sFo = f.Profile_Sigma * v.Fc;
    }
    // A vanishing amplitude with a vanishing sigma gets sigma 1, so it does not pass for an
    // exactly measured zero. An Fo of 5 with sigma 0 is left as it is, since both values have to
    // be below 0.01.
    if (v.sFo < 0.01f && v.Fo < 0.01f) v.sFo = 1.0f;
    // F2 times this product is on the intensity scale, so dividing by it takes the sigma of Iobs
    // back to F2: a sigma of 50 with a product of 10 gives 5. A product of zero gives sigma 0
    // rather than a division by zero.
    const float lsc = v.L * S * v.corr;
    v.sF2 = lsc != 0.0f ? f.Sigma_Iobs / lsc : 0.0f;
    return v;
}

// A profile-matching phase's reflection: kept for the integrated-intensity lists, and
// written to the phase's hkl file and the sav file.
void keep_profile_matching(int p, const Phase_Record& r, const Pattern_Record& pr, const Final_Reflection& f, const Line_Values& v,
                           int row, bool pm_file, bool sav, int& n_pm) {
    const int nvk = r.Nvk;
        // Only these Jvi codes fill the list that Write_Hkl_Lists works from after the loop; the
        // phase hkl file and the sav file below do not depend on them.
        if (std::abs(r.Jvi) == 11 || std::abs(r.Jvi) == 12) {
            // The floors keep both values positive, so the root and the division by it below are
            // defined even for an F2 of zero or less.
            const float vv = std::max(v.F2 / v.r, 1.0e-4f);
            const float ss = std::max(v.sF2, 2.0e-4f);
            float fo = vv, so = ss;
            // This type is tested first and overrides the Jvi choices, leaving fo and so as the
            // floored F2 / r and its sigma.
            if (r.Pattern[static_cast<std::size_t>(p - 1)].Jtyp == -1) {
                // the list's own intensity code: j LP F^2 as extracted
            } else if (r.Jvi == -11) {
                // The list holds amplitudes here, and the sigma follows from the derivative of the
                // root: 100 with sigma 4 becomes 10 with sigma 0.2.
                fo = std::sqrt(vv);
                so = 0.5f * ss / std::sqrt(vv);
            } else if (std::abs(r.Jvi) == 12) {
                // Both signs of 12 store the value summed over the equivalents: 100 with
                // multiplicity 8 becomes 800, and its sigma is scaled alike.
                fo = vv * static_cast<float>(v.mult);
                so = ss * static_cast<float>(v.mult);
            } else {
                // What remains is Jvi 11, which uses the integrated intensity instead of F2, with
                // floors of its own.
                fo = std::max(f.Iobs / v.r, 1.0e-4f);
                so = std::max(f.Sigma_Iobs, 2.0e-4f);
            }
            // n_pm is the next free row and the number kept so far. When the array is full the
            // entry is dropped and n_pm stays put. The length is tested on FOBS alone, so PHASEN
            // and SIGM have to be at least as long.
            if (PHASEN.allocated && FOBS.allocated && SIGM.allocated && n_pm < FOBS.n1) {  // a row past FOBS, or none allocated, would read past it
                // PHASEN holds the 1-based number of the reflection here, not a phase angle; it
                // links the compact list entry back to its row in the reflection list.
                PHASEN(n_pm, p - 1) = static_cast<float>(row + 1);
                FOBS(n_pm, p - 1) = fo;
                SIGM(n_pm, p - 1) = so;
                ++n_pm;
            }
        }
        if (pm_file) {
            // Values at or below the floor are written as 0.001 with a sigma of at least 0.002, so
            // the file holds no zero or negative intensities from weak reflections.
            const float val = f.PM_Value <= 0.001f ? 0.001f : f.PM_Value;
            const float sig = f.PM_Sigma <= 0.002f ? 0.002f : f.PM_Sigma;
            if (nvk > 0)
                Write_Lines(Phase_Hkl_Unit, Format_Lines("(4I4,I5,2F15.3,2(1X,F12.4))", v.h, v.k, v.l, v.ivk,
                                                         v.mult, val, sig, v.pos, v.Hw));
            else
                Write_Lines(Phase_Hkl_Unit, Format_Lines("(3I4,I5,2F15.3,2(1X,F12.4))", v.h, v.k, v.l, v.mult,
                                                         val, sig, v.pos, v.Hw));
        }
        // The sav file takes only reflections inside the plotted range, both ends included, and
        // lifts their intensity to at least 0.001.
        if (sav && v.pos >= pr.Plot_Range_Min && v.pos <= pr.Plot_Range_Max)
            Write_Lines(Sav_File_Unit, Format_Lines("(4I4,F14.3,F12.4,F12.6)", v.h, v.k, v.l, v.mult,
                                                    std::max(f.Iobs, 0.001f), v.pos, v.d));
}

}  // namespace

// Writes the reflections of phase ph in pattern p (both from 1) to every output that is in use.
// data.Reflections and per run in parallel: index k is the same reflection in both, and the loops
// end at the shorter one. The order of the steps inside the main loop matters, since some outputs
// take reflections that the listing leaves out.
void Write_Phase_Reflections(int p, int ph, const Final_Pattern_Data& data, const std::vector<Final_Reflection>& per) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const Phase_Record& r = Phase_Records[ph - 1];
    const Phase_Pattern_Record& pp = r.Pattern[p - 1];
    const int jbt = r.Jbt, aj = std::abs(jbt);
    const int nvk = r.Nvk;
    const bool tof = pr.Uni == 1;
    const bool observed = observed_lines(pr.Job);
    const float S = Phase_Pattern_Parameters[ph - 1][p - 1].Value[0];
    const int npr = pp.Npr;
    const Layout lay = layout_of(npr, nvk, jbt, pr.Uni);
    // Which files take part is settled once, before the loop: a unit that is not open at this
    // point gets no lines from this phase.
    const bool fou_open = pr.Fou != 0 && rt::is_open(Fou_File_Unit);
    // Hkl 10 is excluded, so neither a header nor reflection lines are written for it here.
    const bool hkl_open = pr.Hkl != 0 && pr.Hkl != 10 && rt::is_open(Hkl_File_Unit);
    const bool pm_file = aj == 2 && rt::is_open(Phase_Hkl_Unit);
    const bool sav = Run_Flags.Rpa == 2 && rt::is_open(Sav_File_Unit);
    const bool magnetic_write_back = r.Isy != 0 && pp.Irf < 1 && pp.Irf != -4;

    const bool mic = pr.Res != 0;
    Mic_Sums sums;
    if (mic) {
        Open_Run_File(24, p, ph);
        if (Engine_Error_Flag) Stop_Warning(ftext::fit(Engine_Error_Text, 132), 1);
        Write_Mic_Header(ph, p);
    }
    // Fou 7 shares its line format with code 2 but goes without the phase title.
    if (fou_open && pr.Fou != 7)
        Write_Lines(Fou_File_Unit, Format_Lines("(A,I3,1X,A30)", " Phase no.: ", ph, field(r.Phase_Name, 30)));
    if (hkl_open) write_hkl_header(p, ph);

    int listed = 0;
    int n_pm = 0;  // reflections kept in the profile-matching list
    auto values_of = [&](std::size_t k, float& halfg) { return line_values_of(p, ph, data, per, k, halfg); };
    // The listing's lines of the phase formatted ahead on the threads, written below in
    // their place among the headers and the other files' records.
    // The second wavelength's reflections are left out of the listing below Ioc 2.
    const auto listed_line = [&](const Bragg_Reflection& rf) { return !(rf.Wavelength == 2 && pr.Ioc < 2); };
    std::vector<std::vector<std::string>> ahead;
    // Maps a reflection index to its place in ahead and values_ahead; -1 marks one that was not
    // prepared and is worked out in the main loop.
    std::vector<int> ahead_of(per.size(), -1);
    struct Values_Ahead {
        Line_Values v;
        float halfg = 0.0f;
    };
    std::vector<Values_Ahead> values_ahead;
    // Preparing lines pays only when the listing prints them. With Ioc 0, or for |Jbt| 2, every
    // entry of ahead_of stays -1.
    if (pr.Ioc != 0 && aj != 2) {
        std::vector<std::size_t> items;
        for (std::size_t k = 0; k < data.Reflections.size() && k < per.size(); ++k) {
            if (!per[k].Used || data.Reflections[k].Phase != ph || !listed_line(data.Reflections[k])) continue;
            ahead_of[k] = static_cast<int>(items.size());
            items.push_back(k);
        }
        // Sized before the threads start, so each item fills a slot of its own and the vector
        // never moves while they write.
        values_ahead.resize(items.size());
        ahead = Lines_Of_Items(static_cast<int>(items.size()), [&](int i, std::vector<std::string>& lines) {
            // Items are numbered from 1 by Lines_Of_Items, hence the i - 1; i itself is passed on
            // as the printed line number.
            Values_Ahead& a = values_ahead[static_cast<std::size_t>(i - 1)];
            a.v = values_of(items[static_cast<std::size_t>(i - 1)], a.halfg);
            lines = layout_line(lay, i, a.v, tof);
        });
    }
    for (std::size_t k = 0; k < data.Reflections.size() && k < per.size(); ++k) {
        const Final_Reflection& f = per[k];
        if (!f.Used || data.Reflections[k].Phase != ph) continue;
        const int row = static_cast<int>(k);
        const Bragg_Reflection& rf = data.Reflections[k];
        float halfg = 0.0f;
        Line_Values v;
        // The prepared values are reused together with halfg, which the TOF table row needs; a
        // reflection that is not listed has none and is evaluated now.
        if (ahead_of[k] >= 0) {
            const Values_Ahead& a = values_ahead[static_cast<std::size_t>(ahead_of[k])];
            v = a.v;
            halfg = a.halfg;
        } else {
            v = values_of(k, halfg);
        }
        const float lsc = v.L * S * v.corr;

        if (fou_open && v.klass == 1) Write_Lines(Fou_File_Unit, fou_line(pr.Fou, v));
        // Lines of both classes are offered here; hkl_line decides by itself and returns nothing
        // for a class it leaves out.
        if (hkl_open) Write_Lines(Hkl_File_Unit, hkl_line(pr.Hkl, observed, nvk, tof, v));
        // v has already been read from BSFA, so the overwrite does not disturb this reflection's
        // lines. Afterwards the row holds an intensity-derived value and no longer the B part,
        // which a later call of line_values_of would pick up.
        if (magnetic_write_back && BSFA.allocated && lsc != 0.0f) BSFA(row, p - 1) = f.Iobs / lsc;  // a zero scale would store an infinite Iobs in BSFA

        // Second-wavelength entries are skipped, so they add nothing to the profile-matching list,
        // the phase hkl file or the sav file.
        if (aj == 2 && v.klass == 1) keep_profile_matching(p, r, pr, f, v, row, pm_file, sav, n_pm);

        // Placed after the file outputs on purpose: a second-wavelength reflection hidden from the
        // listing has still been offered to the hkl file and the write-back above. It does skip
        // the FOBS store at the end of the loop.
        if (!listed_line(rf)) continue;
        ++listed;
        if (pr.Ioc != 0) {
            if ((listed - 1) % 60 == 0) Write_Lines(Listing_Unit, layout_header(lay));
            const int q = ahead_of[k];
            Write_Lines(Listing_Unit, q >= 0 ? ahead[static_cast<std::size_t>(q)] : layout_line(lay, listed, v, tof));
            // Only the time-of-flight layout without vectors or Imag column also adds a row to the
            // TOF table, from the same widths and decay values as its listing line.
            if (lay == Layout::A3)
                TOF_Table_Row(p, v.d, halfg, rf.HALFL, v.alpha, v.beta,
                              TOF_Table_Shift(p, ph, row, npr, rf.Position, v.d));
            const bool a_layout = lay == Layout::A1 || lay == Layout::A2 || lay == Layout::A3 || lay == Layout::A4;
            // The microstructure output covers the A layouts alone and sits inside the Ioc test,
            // so without listing lines no reflection is added to its sums.
            if (mic && a_layout) {
                int no_size = 0, no_strain = 0;
                // SD is a running sum, so the size of this one reflection is its growth across the
                // call: from 400 to 650 means a size of 250.
                const float before = sums.SD;
                Write_Microstructure_File(p, row + 1, f.Icalc, f.Iobs, sums.SD, sums.SE, sums.SD2, sums.SE2, no_size,
                                          no_strain);
                // A flag left at 0 means the reflection contributed; NS and NE count the
                // contributions to the size and strain sums separately.
                if (no_size == 0) ++sums.NS;
                if (no_strain == 0) ++sums.NE;
                const float size = sums.SD - before;
                // Sizes of 15000 or more still count in the sums but cannot raise the bound later
                // given to Write_Size_File.
                if (size < 15000.0f) sums.Size_Bound = std::max(sums.Size_Bound, size);
            }
        }
        // Indexed by the reflection's own row, unlike the compact n_pm rows used for |Jbt| 2. That
        // is why those phases are excluded: the two numberings would overwrite each other in the
        // same column.
        if (aj != 2 && FOBS.allocated && row < FOBS.n1) FOBS(row, p - 1) = v.F2 / v.r;  // a row past FOBS, or none allocated, would write past it
    }

    // A blank record marks the end of the phase's block in the hkl file of code 1.
    if (hkl_open && pr.Hkl == 1) rt::write_record(Hkl_File_Unit, std::string(8, ' '));
    if (mic) {
        // The summary is written for Npr 7 only, but the sums are kept in Last_Mic_Sums for every
        // profile once the file is closed.
        if (npr == 7) Write_Mic_Summary(sums);
        rt::close(Mic_File_Unit);
        Last_Mic_Sums = sums;
        // The size and strain files need at least one contributing reflection, so a phase with
        // none produces no such file.
        if (std::abs(r.Jvi) == 5) {
            if (sums.NS > 0) Write_Size_File(ph, p, sums.Size_Bound);
            if (sums.NE > 0) Write_Strain_File(ph, p);
        }
    }
    // The phase hkl file belongs to a single phase, so it is closed here. The integrated-intensity
    // lists come last because n_pm is final only after the loop.
    if (aj == 2) {
        if (rt::is_open(Phase_Hkl_Unit)) rt::close(Phase_Hkl_Unit);
        if (std::abs(r.Jvi) == 11 || std::abs(r.Jvi) == 12) Write_Hkl_Lists(n_pm, ph, p);
    }
}

void Write_Sav_Header(int p) {
    // The title field as written in full: its 150 characters, or the 146 after "COMM".
    const std::string& title = Run_Flags.Title;
    // A title shorter than four characters simply fails the comparison and is padded in full. The
    // "COMM" prefix is cut off before padding, so the record is four characters shorter in that
    // case.
    if (title.compare(0, 4, "COMM") == 0)
        rt::write_record(Sav_File_Unit, ftext::pad(title.substr(4), Title_Length - 4));
    else
        rt::write_record(Sav_File_Unit, ftext::pad(title, Title_Length));
    // The second record gives the number of phases, the run number and the sample temperature of
    // pattern p; reflection lines follow directly after it.
    rt::write(Sav_File_Unit, "(2I8,F8.2)", Run_Flags.Nph, Observed_Patterns[p - 1].Numor,
              Observed_Patterns[p - 1].Tsample);
}

// Ends the sav file with -100, which fills the four columns where a reflection line has its h. The
// unit is closed afterwards, so a later Write_Phase_Reflections finds it closed and adds nothing.
void Write_Sav_End() {
    rt::write(Sav_File_Unit, "(I4)", -100);
    rt::close(Sav_File_Unit);
}

}  // namespace korvane
