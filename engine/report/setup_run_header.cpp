/*
 * Starts the set-up of a run and prints how each pattern is going to be treated. Setup_Run_Start
 * comes first, since it resets the set-up state and fills the reference tables.
 * Write_Pattern_Conditions then loads a pattern's auxiliary tables, sets flags in its set-up
 * record and prints its conditions, leaving early for single-crystal and integrated-intensity
 * data. The two readers fill shared state from units that their caller opens before and closes
 * after them. The numerical shape is one for the whole run and is read only while its Read flag is
 * unset, whereas a correction table belongs to one pattern.
 */
#include "report/setup_run_header.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "control_file/refinement_codes.h"
#include "data/intensity_factor.h"
#include "files/run_files.h"
#include "math/profiles/axial_divergence.h"
#include "report/setup_listing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

// These numbers must agree with the units Open_Run_File connects: the file opened as kind 20 is
// read and closed here as unit 24, the one opened as kind 21 as unit 25.
constexpr int Shape_Unit = 24;
constexpr int Correction_Unit = 25;

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }
// Goes to the listing and to the summary; out above writes to the listing alone.
void both(std::string_view text) { Write_Out_Sum("(a)", text); }

// Open_Run_File reports a failure through the engine's error flag, so the flag has to be tested
// right after the call, before anything reads from the unit.
void open_or_stop(int kind, int n) {
    Open_Run_File(kind, n, 0);
    if (Engine_Error_Flag) Stop_Warning(Engine_Error_Text, 1);
}

// True for a whole single-crystal run (Cry not 0) or for one pattern of integrated intensities
// inside a powder run. It selects the wording and the form of the weights.
bool single_data(const Pattern_Record& p) { return Run_Flags.Cry != 0 || p.Integrated_Intensities; }

// Returns a copy, so the caller cannot change WGHT through it. A pattern without an entry gets a
// default record, and its coefficients are what the listing then shows.
Weighting_Record weighting_of(int n) {
    if (WGHT.allocated && static_cast<std::size_t>(n - 1) < WGHT.size()) return WGHT[n - 1];  // a pattern past WGHT, or none allocated, would read past it
    return Weighting_Record{};
}

// Axial-divergence note of the TCH functions (seven lines and an empty line).
void axial_divergence_note() {
    out("    This function is convoluted with asymmetry due to axial ");
    out("    divergence as formulated by: ");
    out("    B. van Laar and W.B. Yelon, J. Appl. Cryst. 17, 47 (1984)");
    out("    and using the method of:");
    out("    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892 (1994)");
    out("    The calculation is adapted from an earlier published routine,");
    out("    J. Appl. Cryst. 31, 111 (1998)");
    out("");
}

// Shared by functions 5 and 12. With ETA0 = 0.2, X = 0.005 and 2theta = 40, ETA = 0.2 + 0.2 = 0.4,
// and the peak is 0.4 L + 0.6 G.
void pseudo_voigt_eta_note() {
    out(" => Pseudo-Voigt function (ETA variable)");
    out("                 X-parameter correspond to: ETA=ETA0+X*2theta");
    out("                       pV(x)= ETA*L(x)+(1-ETA)*G(x)");
}

// Explains the meaning of the shape parameters for the chosen function. A code without a case
// prints nothing, so a new function needs its own case here to be described.
void peak_shape_note(const Pattern_Record& p) {
    switch (p.Npr) {
        case 4:
            out(" => Tripled pseudo-Voigt function (ETA unique)");
            // The three weights X, 1-X-Y and Y add up to 1, so splitting the peak leaves its total
            // area unchanged.
            out("      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ");
            out("          D = Shp1*tan(theta)      ");
            out("      pV(x) = ETA*L(x)+(1-ETA)*G(x)");
            break;
        case 5:
            pseudo_voigt_eta_note();
            break;
        case 6:
            out(" => Normalized Pearson VII (m exponent variable)");
            out("                 X and Y parameters correspond to:");
            // With m0 = 1, X = 0.2, Y = 0.1 and 2theta = 50 the exponent is 1 + 0.4 + 0.4 = 1.8.
            out("                m=m0+100*X/2theta+10000*Y/2theta**2 ");
            break;
        case 7:
            // Function 7 serves two kinds of data. The axial-divergence note belongs to the
            // angular form and is left out for time of flight.
            if (p.Uni == 1) {
                out(" => T-C-H Pseudo-Voigt function for Time-of-flight");
                out("    This function is supposedly appropriate for pulse-shaping TOF machines ");
            } else {
                out(" => T-C-H Pseudo-Voigt function ");
                axial_divergence_note();
            }
            break;
        case 8:
            out(" => Numerical profile provided by user in file GLOBAL.SHP");
            break;
        case 9:
        case 10:
            out(" => T.O.F Profile Function #1 ");
            out("    Decay double Exponential convoluted with pseudo-Voigt:");
            out("    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ");
            out("                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  ");
            break;
        case 11:
            out(" => Split pseudo-Voigt function ");
            // At x = 0 both L and G are 1, so either side gives 1/(N/4) whatever its ETA and
            // width: the two halves meet without a step.
            out("    For x<=0 eta and FWHM (H) are different than for x>0");
            out("     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)");
            out("     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)");
            out("   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}");
            out("   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)");
            break;
        case 12:
            pseudo_voigt_eta_note();
            axial_divergence_note();
            break;
        case 13:
            out(" => T.O.F Profile Function #3 ");
            out("    Ikeda-Carpenter function convoluted with pseudo-Voigt:");
            out("    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  ");
            break;
        default:
            break;
    }
}

// Write_Pattern_Conditions returns before this call when Cry is not 0, so the single wording
// appears here only for patterns of integrated intensities. An Iwg other than 1, 2 or 3 is listed
// as conventional weights.
void weighting_lines(int n, const Pattern_Record& p) {
    const bool single = single_data(p);
    const Weighting_Record w = weighting_of(n);
    const auto& c = w.Coefficient;
    switch (p.Iwg) {
        case 1:
            out(single ? " => Same weights for all reflections will be applied, using average variance"
                       : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
            break;
        case 2:
            out(single ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                       : " => Unit weights will be applied");
            break;
        case 3:
            if (single) {
                out(" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]");
                // The max keeps a negative observation from lowering P. With f = 1/3, Fo^2 = -3
                // and Fc^2 = 9, P = 0 + 6 = 6.
                out("    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
                out("    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
                out("    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
                out("");
                out("    User=gigen weighting coefficients:   a        b        c        d        e        f");
                rt::write(Out_Unit, "(a,6f9.4)", "    WGHT                            ", c);
            } else {
                out(" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
                out("    with P = f*max(0,yobs)+(1-f)*ycal");
                out("");
                out("    User=gigen weighting coefficients:   a        b        d        f");
                // The six coefficients are stored in the order a to f. The powder formula has no c
                // and no e, so elements 0, 1, 3 and 5 are printed under a, b, d and f.
                rt::write(Out_Unit, "(a,4f9.4)", "    WGHT                            ", c[0], c[1], c[3], c[5]);
            }
            break;
        default:
            out(" => Conventional weights: w=1.0/Variance(yobs)");
            break;
    }
}

// Nba is either a code or a number of points, and the sign decides which. With a negative sign 2
// to 5 are codes and larger values count spline points; with a positive sign values from 2 up
// count points for linear interpolation. So Nba = 4 means a cosine Fourier series when negative
// and four points when positive. Nba = 0 is a polynomial for either sign.
void background_kind_line(Pattern_Record& p) {
    const bool negative = p.Background_Sign < 0;
    if (p.Nba == 0) {
        out(" => Background refined by polynomial function");
    } else if (p.Nba == 1) {
        out(negative ? " => Background refined by Debye-like and Polynomial functions" : " => Background read from file");
    } else if (negative && p.Nba <= 5) {
        switch (p.Nba) {
            case 2:
                out(" => Background adjusted by Fourier filtering ");
                // The one change to the pattern made while listing the background: Fourier
                // filtering forces Ppl to 2, so this call matters even to a reader who ignores the
                // listing.
                p.Ppl = 2;
                break;
            case 3: out(" => Background adjusted by 12-terms polynomial function "); break;
            case 4: out(" => Background adjusted by 12/18-terms cosine Fourier series "); break;
            default: out(" => Background adjusted by 24-terms Chebychev polynomials "); break;
        }
    } else if (negative) {
        rt::write(Out_Unit, "(a,i4,a)", " => Background interpolated by cubic splines between the ", p.Nba, " points given");
    } else {
        rt::write(Out_Unit, "(a,i4,a)", " => Background linearly interpolated between the ", p.Nba, " points given");
    }
}

}  // namespace

void Write_Data_File_Lines() {
    for (int n = 1; n <= Run_Flags.NPATT; ++n) {
        // CODFIL is indexed from 1, while the extension and the pattern records are indexed from
        // 0; the two forms of index in this loop are both for pattern n.
        std::string line = " => DAT file code: " + Trimmed_Text(CODFIL[n]) + Trimmed_Text(Data_Extension[n - 1]);
        // Fixes the width, cutting as well as padding: the label takes 19 characters, which leaves
        // 20 for name and extension, and the contribution starts in column 40 on every line.
        line.resize(39, ' ');
        line += " -> Relative contribution:" + rt::format("(f7.4)", Pattern_Records[n - 1].W_PAT);
        line.resize(132, ' ');
        Write_Out_Sum("(a)", line);
    }
    rt::write(Sum_Unit, "(a,a)", " => Title:", Listing_Title());
}

void Setup_Run_Start() {
    // The reset comes before everything else, so that nothing set below is lost to it. Decoding
    // likewise precedes encoding, which writes the codes back from their decoded form.
    Reset_Setup_State();
    odx::Fill_Chemical_Table();
    odx::Fill_Anomalous_Table();
    odx::Fill_Xray_Form_Table();
    odx::Fill_Magnetic_Form_Table();
    Decode_Refinement_Codes();
    Encode_Refinement_Codes();
    Write_Data_File_Lines();
}

// Reads a title line, the header list NP, NC, V(1..NC), then NP rows. False means only that NP is
// above the limit; a short or damaged file still returns true with what could be read.
bool Read_Numerical_Peak_Shape() {
    Numerical_Peak_Shape& s = Numerical_Shape;
    std::string line;
    // The title line is read only to move past it.
    rt::read_record(Shape_Unit, line);
    // NP, NC and the NC header values are one list: they may share lines.
    std::vector<float> head;
    int nc = -1;
    // Goes on until the header holds NP, NC and NC further values; nc = -1 marks NC as not yet
    // known. For the lines "3 2" and "10 50" the first sets nc = 2, so four values are needed, and
    // the second line completes them.
    while (nc < 0 || static_cast<int>(head.size()) < 2 + nc) {
        if (!rt::read_record(Shape_Unit, line).ok()) break;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            // A word that is not a number ends its line only; the outer loop carries on with the
            // next line.
            float x = 0.0f;
            if (!rt::read_list_from(w, x).ok()) break;
            head.push_back(x);
            // A negative NC counts as 0, so the header is then complete with its two numbers.
            if (head.size() == 2) nc = std::max(0, static_cast<int>(head[1]));
            if (nc >= 0 && static_cast<int>(head.size()) >= 2 + nc) break;
        }
    }
    // The shape is left untouched, and the caller still marks it as read, so the file is not
    // opened again for a later pattern.
    if (head.size() < 2) return true;  // nothing usable: no shape
    const int np = static_cast<int>(head[0]);
    // Checked before anything is stored, so a refused file leaves the shape unchanged.
    if (np > Max_Numerical_Shape_Points) return false;
    nc = std::min(nc, Max_Numerical_Shape_Columns);  // more columns than the table holds would write past the shape columns
    for (int j = 0; j < nc && 2 + j < static_cast<int>(head.size()); ++j) s.V[static_cast<std::size_t>(j)] = head[2 + static_cast<std::size_t>(j)];
    s.NP = std::max(np, 0);
    s.NC = nc;
    for (int b = 0; b < s.NP; ++b) {
        // A row is x followed by NC pairs of P and Q. With nc = 2 it has five values: x, P0, Q0,
        // P1, Q1, so column j has P at 1 + 2j and Q at 2 + 2j.
        std::vector<float> row(1 + 2 * static_cast<std::size_t>(nc));
        if (!rt::read_list(Shape_Unit, row).ok()) {
            s.NP = b;  // the points read so far
            break;
        }
        s.X[static_cast<std::size_t>(b)] = row[0];
        for (int j = 0; j < nc; ++j) {
            s.P[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)] = row[1 + 2 * static_cast<std::size_t>(j)];
            s.Q[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)] = row[2 + 2 * static_cast<std::size_t>(j)];
        }
    }
    return true;
}

// Clamps both counts again, so it may be given any shape record and not just one filled by the
// reader. Q is not carried over into the profile table.
Numerical_Profile_Type Numerical_Profile_Of(const Numerical_Peak_Shape& s) {
    Numerical_Profile_Type t;
    t.N_Z = std::clamp(s.NP, 0, Max_Numerical_Shape_Points);
    t.N_Pos = std::clamp(s.NC, 0, Max_Numerical_Shape_Columns);
    t.Z.assign(s.X.begin(), s.X.begin() + t.N_Z);
    t.Pos.assign(s.V.begin(), s.V.begin() + t.N_Pos);
    // Stored as one flat array, column after column: point k of column j is at k + j * N_Z. With
    // N_Z = 3, point 2 of column 1 is element 5.
    t.P.resize(static_cast<std::size_t>(t.N_Z) * static_cast<std::size_t>(t.N_Pos));
    for (int j = 0; j < t.N_Pos; ++j)
        for (int k = 0; k < t.N_Z; ++k)
            t.P[static_cast<std::size_t>(k + j * t.N_Z)] = s.P[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
    return t;
}

// Expects the unit to be open at its title line. Every failure leaves the record usable: N counts
// only points that were stored, and it stays 0 when a list cannot be read whole.
void Read_Intensity_Correction_Table(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    Intensity_Correction_Record& t = Intensity_Corrections[n - 1];
    Setup_Pattern_Record& s = Setup_Patterns[n - 1];
    // Starts from an empty record, so no points or polynomial flag of an earlier run remain for
    // this pattern.
    t = Intensity_Correction_Record{};
    std::string title;
    rt::read_record(Correction_Unit, title);
    if (p.Cor == 1) {
        // Positions and factors, one pair a line, up to the end of the file.
        std::string line;
        // The limit is tested before the read, so a full table stops without taking another line.
        // The first line that does not give two numbers also ends the table, and the pairs before
        // it are kept.
        while (t.N < Max_Correction_Points && rt::read_record(Correction_Unit, line).ok()) {
            float a = 0.0f, b = 0.0f;
            if (!rt::read_list_from(line, a, b).ok()) break;
            t.x[t.N] = a;
            t.y[t.N] = b;
            ++t.N;
        }
    } else if (p.Cor == 2) {
        int kind = 0, form = 0, m = 0;
        if (!rt::read_list(Correction_Unit, kind, form, m).ok()) return;
        m = std::max(0, std::min(m, Max_Correction_Points));  // a count outside the table would write past the correction points
        s.Correction_Kind = kind;
        s.Correction_Form = form;
        // Set before the values are read, so it stays true with N = 0 when the list fails or the
        // kind is neither 1 nor 2.
        t.Polynomial = true;
        // The m values (kind 1) or pairs (kind 2: a coefficient, then its standard
        // deviation) are one list, on as many lines as the file uses.
        if (kind == 1) {
            std::vector<float> b(static_cast<std::size_t>(m));
            if (rt::read_list(Correction_Unit, b).ok()) {
                std::copy(b.begin(), b.end(), t.y.begin());
                t.N = m;
            }
        } else if (kind == 2) {
            // With m = 2 the list is c0, s0, c1, s1: y receives c0 and c1, x receives s0 and s1.
            // In this form x holds deviations, not positions as it does for Cor 1.
            std::vector<float> ba(2 * static_cast<std::size_t>(m));
            if (rt::read_list(Correction_Unit, ba).ok()) {
                for (int i = 0; i < m; ++i) {
                    t.y[static_cast<std::size_t>(i)] = ba[2 * static_cast<std::size_t>(i)];
                    t.x[static_cast<std::size_t>(i)] = ba[2 * static_cast<std::size_t>(i) + 1];
                }
                t.N = m;
            }
        }
    }
}

// The auxiliary files come first, then the flags and the listing. The order of the early returns
// decides which lines a kind of data gets.
void Write_Pattern_Conditions(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    Setup_Pattern_Record& s = Setup_Patterns[n - 1];
    const int cry = Run_Flags.Cry;

    // The first pattern with function 8 loads the shape; later ones find Read set and use the same
    // shape.
    if (p.Npr == 8 && !Numerical_Shape.Read) {
        open_or_stop(20, n);
        const bool ok = Read_Numerical_Peak_Shape();
        rt::close(Shape_Unit);
        if (!ok) Stop_Warning(" => Too many points in numerical profile!", 1);
        Numerical_Shape.Read = true;
        // Run_Numerical_Profile hands out this table as soon as Read is true, so the flag and the
        // table must be kept in step.
        Numerical_Profile = Numerical_Profile_Of(Numerical_Shape);
    }
    if (p.Cor != 0) {
        open_or_stop(21, n);
        Read_Intensity_Correction_Table(n);
        rt::close(Correction_Unit);
    }
    // Set for a background read from file (1, positive sign), for Fourier filtering (2, negative)
    // and for the 12-term polynomial (3, negative). The other kinds leave it false.
    s.Special_Background = (p.Nba == 1 && p.Background_Sign > 0) ||
                           (p.Background_Sign < 0 && (p.Nba == 2 || p.Nba == 3));

    Write_Out_Sum("(/,a,i3,/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", n);

    const bool single = single_data(p);
    const int job = p.Job;
    if (job == 0) {
        // The flag is only ever raised in this function, for Job 0 here and Job 2 further down; it
        // has to be clear beforehand for other radiation.
        s.Xray = 1;
        both(single ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                    : " => Global Refinement of X-ray powder diffraction data");
        if (p.Uni == 2) both(" => Energy Dispersive X-ray data");
    } else if (std::abs(job) == 1) {
        both(single ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or "
                      "Flipping Ratios"
                    : " => Global Refinement of neutron powder data ");
        // The sign of Job carries the variant: 1 and -1 are both neutrons, and -1 adds time of
        // flight.
        if (job < 0) both(" => Neutron Time-Of-Flight data");
    } else if (std::abs(job) == 4) {
        both(cry != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                      : " => Global Refinement of Electron diffraction data ");
        if (job < 0) both(" => Calculation of Electron Diffraction structure factors");
    }
    if (p.Cor != 0) both(" => Intensities corrections in file *.cor");
    // Single-crystal runs end here, so geometry, abscissa, counts, weights and background are
    // listed for powder runs only.
    if (cry != 0) return;

    if (job == 2) {
        s.Xray = 1;
        out(" => Pattern calculation, X-ray");
    }
    // Tested after Job 2 has raised the flag, so that calculated X-ray patterns also get their
    // geometry line.
    if (s.Xray == 1) {
        switch (p.Ilo) {
            case 0: both("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"); break;
            case -1: both("    Lorentz-Polarisation not applied: profile LP-corrected"); break;
            case 1: both("    Flat plate with PSD"); break;
            case 2: both("    Transmission Geometry (Flat Sample)"); break;
            case -2: both("    Debye-Scherrer Geometry (X-rays)"); break;
            case 3: both("    Synchrotron Debye-Scherrer Geometry"); break;
            default: break;
        }
    }
    switch (p.Uni) {
        case 1: both(" => Abcisa variable is T.O.F. in microsecs"); break;
        case 2: both(" => Abcisa variable is Energy in Kev"); break;
        case 3: both(" => Abcisa variable is Q in recipr. Angstr"); break;
        case 4: both(" => Abcisa variable is S in recipr. Angstr"); break;
        default: break;
    }
    if (std::abs(job) == 3) out(" => Pattern calculation, Neutrons");
    if (std::abs(job) >= 5) Stop_Warning(" Invalid JOBTYP ", 1);

    rt::write(Out_Unit, "(a,a,/)", " => Title:", Listing_Title());
    rt::write(Out_Unit, "(a,i4)", " => Number of phases: ", Run_Flags.Nph);
    rt::write(Out_Unit, "(a,i4)", " => Number of excluded regions: ", p.Nex);
    rt::write(Out_Unit, "(a,i4)", " => Number of scattering factors supplied: ", std::abs(p.Nsc));

    switch (p.Nor) {
        case 1: out(" => March-Dollase model for preferred orientation"); break;
        case 2: out(" => Multi-axial March-Dollase model for preferred orientation"); break;
        case 3: out(" => Multi-axial March-Dollase-Wright model for preferred orientation"); break;
        default: break;
    }
    weighting_lines(n, p);
    // Integrated intensities have no continuous profile, so asymmetry, background and peak shape
    // do not apply, and the quadrature tables are not prepared for them.
    if (p.Integrated_Intensities) return;

    out(" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
    background_kind_line(p);
    Write_Out_Sum("(a,i4,a)", " => The ", p.Npr, "th default profile function was selected");
    peak_shape_note(p);
    // Axial divergence of the TCH functions: the Gauss-Legendre rules, once.
    if ((p.Npr == 7 || p.Npr == 12) && !odx::Quadrature_Tables_Ready) odx::Init_Profile_Quadrature_Tables();
}

// Kind must match Cry, so the driver can call this without testing the type of job itself. The
// line is written before the stop, so the listing shows the count of 0 that caused it.
void Write_Search_Job_Line(int kind) {
    if (kind == 2 && Run_Flags.Cry == 2) {
        Write_Out_Sum("(a,i3,a)", " => Montecarlo search for a number of ", Run_Flags.Nre, " parameters");
        if (Run_Flags.Nre == 0) Stop_Warning("Montecarlo search for 0 parameters???", 1);
    } else if (kind == 3 && Run_Flags.Cry == 3) {
        Write_Out_Sum("(a,i3,a)", " => Simulated Annealing for a number of ", Run_Flags.Nre, " parameters");
        if (Run_Flags.Nre == 0) Stop_Warning("Simulated Annealing for 0 parameters???", 1);
    }
}

}  // namespace korvane
