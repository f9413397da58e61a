/*
 * Writes a synthetic control file from top to bottom through one stream: the general records, one
 * block per phase, and a closing plot range. Most records are literal text in fixed columns; only
 * the title, the two counts, the phase numbers and the atom labels and positions are computed.
 * Both counts are written into header records and also drive the loops, so the announced and the
 * written numbers of phases and atoms agree. Nothing is random, so equal arguments give equal
 * files.
 */
#pragma once
// A control file of many phases and atoms (X-rays, one pattern) for the benchmarks.
#include <fstream>
#include <string>

#include "runtime/format.h"

namespace bench {

// title is the first line; with_comments adds the "!" heading lines of the records.
inline void write_generated_control_file(const std::string& path, const std::string& title,
                                         bool with_comments, int n_phases, int n_atoms) {
    // Gives an empty text when headings are off, so a heading can stay in the output chain at its
    // place. The "!Job" line and the closing "2Th1/TOF1" line do not pass through it and are
    // written in both cases.
    const auto comment = [&](const char* line) { return with_comments ? line : ""; };
    std::ofstream o(path);
    // The number of phases sits in an i4 field between two literal pieces, so the later columns
    // keep their place for counts up to 9999. Two phases give "   0   7   2   0   1" and so on.
    o << title << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << rt::format("(a,i4,a)", "   0   7", n_phases, "   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0")
      << "\n"
      << comment("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n")
      << "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0\n"
      << comment("! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n")
      << " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000\n"
      << comment("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n")
      << " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n"
         "       0.00       10.00\n"
         "   40    !Number of refined parameters\n"
         " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "     105.23     -12.1    3.2    0.0    0.0   0.0\n"
         "      21.00     31.00   0.00   0.00   0.00  0.00\n";
    // Counts from 1 because ph is printed as the phase number and also shifts the atom positions,
    // so that the phases differ.
    for (int ph = 1; ph <= n_phases; ++ph) {
        o << comment("!-------------------------------------------------------------------------------\n")
          << "Phase " << ph << "\n"
          << comment("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n")
          << rt::format("(i4,a)", n_atoms, "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0") << "\n"
          << "P 21/c                    <--Space group symbol\n"
          << comment("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n");
        for (int a = 1; a <= n_atoms; ++a) {
            // The remainder keeps the coordinate between 0 and 0.999. Atom 1 of phase 1 gets x =
            // 0.001 * (37 + 11) = 0.048, y = 0.060 and z = 0.074. The factors 37, 53 and 71 share
            // no divisor with 1000, so within a phase a coordinate repeats only after 1000 atoms.
            const double x = 0.001 * ((a * 37 + ph * 11) % 1000);
            const double y = 0.001 * ((a * 53 + ph * 7) % 1000);
            const double z = 0.001 * ((a * 71 + ph * 3) % 1000);
            // An atom takes two lines, the second with five zeros under the five real numbers. The
            // i3.3 pads the label with zeros, so atom 7 becomes C007; three digits are enough up
            // to atom 999.
            o << rt::format("(a,i3.3,a,5f10.5,4i4)", "C", a, "    C   ", x, y, z, 1.2, 1.0, 0, 0, 0, 0) << "\n"
              << "                0.00     0.00     0.00     0.00      0.00\n";
        }
        o << comment("!-------> Profile Parameters for Pattern #  1\n")
          << "  0.12E-02    0.5000   0.00000   0.00000   0.00000   0.00000       0\n"
             "     0.0000     0.000     0.000     0.000     0.000     0.000\n"
             "   0.010000  -0.005000   0.005000   0.000000   0.020000   0.000000   0.000000    0\n"
             "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
             "   7.120000   9.450000  11.230000  90.000000 101.300000  90.000000\n"
             "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
             "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
             "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    }
    // Written once after the last phase block, not once per phase.
    o << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000     120.000       1\n";
}

}  // namespace bench
