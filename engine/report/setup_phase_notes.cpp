/*
 * Turns the model settings of a phase record into lines on the listing and summary units, without
 * computing anything about the model itself. The functions share nothing but Phase_Records and the
 * output units, so each can be called alone, with phase and pattern numbers counted from 1 and not
 * range-checked here. Not all of them only print: the integrated-intensity note resets a field of
 * the phase, the profile-matching notes can end the run, and the domain function leaves its unit
 * open for later writes.
 */
#include "report/setup_phase_notes.h"

#include <cstdlib>
#include <string>

#include "report/setup_listing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_log.h"
#include "report/report_lines.h"

namespace korvane {
namespace {

// The text goes in as a data item under a fixed format, so parentheses, commas and quotes inside a
// note are printed as they stand and never read as edit descriptors.
void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }
void sum_with_phase(std::string_view text, int phase) { rt::write(Sum_Unit, "(a,i2)", text, phase); }

// One stored line containing "Mag" is enough. The search is case-sensitive and takes the letters
// at any position in the line.
bool time_reversal_lines(const Phase_Record& r) {
    for (const std::string& line : r.Symmetry_Lines)
        if (line.find("Mag") != std::string::npos) return true;
    return false;
}

}  // namespace

// The text stops at "phase:" without a number, so the caller has to add the phase. The sign of Jvi
// is ignored for 11 and 12 only: -11 gives the cluster note, while -1 and -2 fall to the default
// and give an empty string.
std::string Phase_Output_Note(int phase) {
    switch (Phase_Records[static_cast<std::size_t>(phase - 1)].Jvi) {
        case 1: return " => Schakal File (*.sch) is output for phase:";
        case 2: return " => STRUPLO File (*.sch) is output for phase:";
        case 11:
        case -11:
        case 12:
        case -12: return " => Clusters of overlapped reflections is output for phase:";
        default: return "";
    }
}

// Irf belongs to one pattern but Str to the whole phase, so a single pattern with Irf of 4 or -4
// clears Str for the phase in all its patterns.
void Write_Integrated_Intensity_Note(int phase, int pattern) {
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int irf = r.Pattern[static_cast<std::size_t>(pattern - 1)].Irf;
    if (std::abs(irf) != 4) return;
    r.Str = 0;
    Write_Out_Sum("(a,i2)", " => Integrated intensities or Flipping Ratios as observations for phase:", phase);
    // The sign separates the two inputs: 4 gets the first note alone, -4 gets this one as well.
    if (irf == -4) Write_Out_Sum("(a)", "    Partial Structure Factors, Fp=A+iB, read from file");
}

// The tests are mostly independent rather than one exclusive choice, so a phase can collect
// several notes. With Jbt = -15 and Hel = 2 it gets the modulated note, the spherical crystal and
// magnetic note and the multi-helical block, in that order.
void Write_Model_Notes(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int jbt = r.Jbt, ajbt = std::abs(jbt);
    // The range test also guards the table index below. Layer_Axis = 3 reads axes[2] and gives
    // "along c: z-coordinates"; 0 means no layer note.
    if (r.Layer_Axis >= 1 && r.Layer_Axis <= 3) {
        static const char* axes[3] = {"a: x", "b: y", "c: z"};
        const std::string text =
            std::string(" => Layered structure along ") + axes[r.Layer_Axis - 1] + "-coordinates in Angstroms trasformed to fractional";
        out(text + " ");
        sum_with_phase(text + " for phase:", phase);
    }
    if (ajbt == 4) {
        out(" => Structural model: Rigid-Body refinement");
        sum_with_phase(" => Rigid-Body refinement for phase:", phase);
        out("");
        out("");
        rt::write(Out_Unit, "(a,i2)", " ==>  Rigid Body constraints for phase ", phase);
        out("==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
        out("     after the published general treatment of rigid bodies and TLS in Rietveld refinement");
        out("                 See Korvane Manual for more informations");
        out("                 =========================================");
        out("");
    }
    // These tests use the signed Jbt, because 6 and -6 name different models, whereas the
    // rigid-body test above takes 4 and -4 alike.
    if (jbt == 6) {
        const char* t = " => Structural model: Refinement in terms of amplitudes of symmetry modes";
        out(t);
        sum_with_phase(std::string(t) + " for phase:", phase);
    } else if (jbt == -6) {
        const char* t =
            " => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes";
        out(t);
        sum_with_phase(std::string(t) + " for phase:", phase);
    }
    if (jbt == 1) {
        out(" => Magnetic Structure Refinement");
        sum_with_phase(" => Magnetic Structure Refinement for phase:", phase);
    }
    if (jbt == -1) {
        out(" => Magnetic Structure Refinement (Spherical)");
        sum_with_phase(" => Magnetic Structure Refinement (Spherical) for phase:", phase);
    }
    // Both values share the crystal and magnetic note, and 15 puts one more line before it. A
    // negative Jbt switches the wording to the spherical form.
    if (ajbt == 10 || ajbt == 15) {
        if (ajbt == 15) out(" => Modulated structure description");
        const char* t = jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                                : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
        out(t);
        sum_with_phase(std::string(t) + " for phase:", phase);
    }
    // The summary gets the short statement only; the explanation of the dependent component goes
    // to the listing alone. The Hel = 2 block divides its text the same way.
    if (r.Hel == 1) {
        Write_Out_Sum("(a)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
        out("    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    }
    if (r.Hel == 2) {
        out(" => Multi Helical structure described in real space");
        out("    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)");
        out("    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}");
        out("    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)");
        out("    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
        rt::write(Sum_Unit, "(a)", " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ");
    }
    if (ajbt == 5) {
        out(" => Magnetic model provided by user");
        sum_with_phase(" => Magnetic model provided by user for phase:", phase);
        rt::write(Out_Unit, "(a,i3)", " ==> Comments on Magnetic Refinement of phase:", phase);
        // Entries that are blank or empty are deliberate spacing and come out as blank lines, so
        // the order of the list is the layout of the page.
        for (const char* t : {"    Magnetic structure factor calculated for a conical", "    structure following the reference:", " ",
                              "    (magnetic structure factor of conical spin arrangements, published article of 1962)", " ",
                              "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
                              "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
                              "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
                              "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " ",
                              "   It is recommended to generate the reflections using L-1 as ",
                              "   Space group symbol and use for conical structures the value",
                              "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
                              "   IFR=-1 (only satellites are generated)",
                              "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)", "   ", ""})
            out(t);
    }
    if (time_reversal_lines(r)) out(" => Time reversal operations used to describe magnetic symmetry");
}

void Open_Magnetic_Domain_File(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int set = r.Domain_Set_Number;
    // Domain sets are numbered from 1, so 0 stands for a phase without one. The function then
    // returns before touching the unit or creating a file.
    if (set < 1 || set > Max_Domain_Sets) return;
    const Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(set - 1)];
    const int u = Magnetic_Domain_Unit;
    // The unit number is fixed, so whatever an earlier call left connected to it is released
    // before the new open.
    rt::close(u);
    const std::string name = Trimmed_Text(CODFIL[0]) + "_mdom.hkl";
    // A read-write unit: the first cycle appends its contributions below this header.
    const rt::IoResult opened = rt::open_read_write(u, name, rt::Replace::at_close);
    // The open is not trapped: a file that cannot be opened ends the run, naming the file.
    if (!opened.ok()) {
        Stop_Warning(" => Error opening file: " + name + " (" + opened.message + ")", 1);
        // Keeps the header writes below from running on an unopened unit should Stop_Warning come
        // back.
        return;
    }
    const bool chiral = d.Two_Populations;
    rt::write(u, "(a,i2)", " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:",
              phase);
    rt::write(u, "(a)", " => Calculations displayed only for the first cycle");
    if (chiral) rt::write(u, "(a)", "  => Chirality domains are included for this phase");
    const int nd = std::min(d.Domain_Count, Max_Domains);  // a domain count past Max_Domains would read past the domain tables
    for (int k = 0; k < nd; ++k) {
        // Population and code hold a pair per domain. With two populations both values are
        // printed; otherwise only element 0 is used.
        const auto& pop = d.Population[static_cast<std::size_t>(k)];
        const auto& code = d.Code[static_cast<std::size_t>(k)];
        if (chiral)
            rt::write(u, "(a,i2,a,2f12.4,a,2f12.4)", "      Matrix of Magnetic Domain #:", k + 1, " -> Populations: ", pop,
                      "  Codes:", code);
        else
            rt::write(u, "(a,i2,a,f12.4,a,f12.4)", "      Matrix of Magnetic Domain #:", k + 1, " -> Population: ", pop[0],
                      "  Code:", code[0]);
        for (int row = 0; row < 3; ++row) {
            const auto& m = d.Rotation[static_cast<std::size_t>(k)][static_cast<std::size_t>(row)];
            // MAGDOMT adds the translation component of the same row as a fourth column, so the
            // matrix and its vector read side by side.
            if (d.MAGDOMT)
                rt::write(u, "(20x,3i4,f8.4)", m, d.Translation[static_cast<std::size_t>(k)][static_cast<std::size_t>(row)]);
            else
                rt::write(u, "(20x,3i4)", m);
        }
    }
    const std::string rule = "  " + std::string(85, '=');
    rt::write(u, "(a)", "   ");
    rt::write(u, "(a)", rule);
    rt::write(u, "(a)", chiral ? "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain ="
                               : "  = h      k      l      F2mag                  F2-for each domain                    =");
    rt::write(u, "(a)", rule);
    // The 31 blanks span the columns before the domain values, and each label then takes 10
    // columns, 8 of text and 2 of number. Label k therefore ends at column 31 + 10k, and the
    // chirality labels follow after all the domain labels.
    std::string labels(31, ' ');
    for (int k = 1; k <= nd; ++k) labels += rt::format("(a,i2)", "      D:", k);
    if (chiral)
        for (int k = 1; k <= nd; ++k) labels += rt::format("(a,i2)", "     Ch:", k);
    // Lines are cut at 132 columns. Ten labels end at column 131 and fit, for example five domains
    // with chirality; an eleventh would be cut.
    labels = Trimmed_Text(labels.substr(0, 132));
    rt::write(u, "(a)", labels);
}

// Here the sign of Jbt tells what the input values are, not which model is used: positive for
// integrated intensities, negative for F(H)^2.
void Write_Profile_Matching_Notes(int phase, int pattern) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int jbt = r.Jbt, ajbt = std::abs(jbt);
    const int irf = r.Pattern[static_cast<std::size_t>(pattern - 1)].Irf;
    if (ajbt == 2) {
        out(" => Profile Matching (fixed scale)");
        sum_with_phase(" => Profile Matching (fixed scale) for phase:", phase);
        out(jbt == 2 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
    }
    if (ajbt == 3) {
        out(" => Profile Matching (variable scale)");
        sum_with_phase(" => Profile Matching (variable scale) for phase:", phase);
        out(jbt == 3 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
        // Only the variable-scale case insists on Irf = 2; the fixed-scale case above accepts
        // other values. The notes are written before the check, so the listing shows what was
        // asked for ahead of the error.
        if (irf != 2) {
            Write_Message_Value("  Illegal JBT and IRF for phase:", phase, 0.0f, 1);
            Write_Message("  If ABS(JBT)=3 then IRF must be = 2");
            Stop_Warning(" Illegal JBT and IRF ", 1);
            // Without this return, Jbt = 3 with Irf = 3 would go on to print the reflection-list
            // note after the error.
            return;
        }
    }
    if (irf == 3) out(" => Reflection list & partial structure factors read from file");
}

}  // namespace korvane
