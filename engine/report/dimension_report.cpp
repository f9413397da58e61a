/*
 * Builds a text block of array limits in memory and hands it to a listing unit in one call. The
 * block has two halves: sizes read from shared state when the function runs, then a constant table
 * of limits written into the code. Both halves use the same column layout, so the numbers line up
 * down the listing. Nothing here changes the state it reads, and End_Of_Run_Report calls it as its
 * last step, with unit 7.
 */
#include "report/dimension_report.h"

#include <string>

#include "report/report_lines.h"
#include "state/dimensions.h"
#include "state/refinement_arrays.h"

namespace korvane {

namespace {

struct Fixed_Limit {
    const char* label;
    // Typed in by hand in the table, not taken from the constant that sizes the array: when such a
    // limit changes, its row has to be changed with it or the listing goes on printing the old
    // number.
    int value;
    // Starts with its own blank, since the format puts this text directly after the number.
    const char* meaning;
};

// The engine's fixed limits, as the listing names them.
constexpr Fixed_Limit fixed_limits[] = {
    {"NPATT", 80, " Max.num. of powder diffraction patterns                    "},
    {"NATS", 830, " Max.num. of atoms (all kind) in asymmetric unit            "},
    {"MPAR", 1800, " Max.num. of non atomic parameters/phase                    "},
    {"IEXCL", 30, " Max.num. of excluded regions                               "},
    {"IBACP", 277, " Max.num. of background points for interpolation            "},
    {"NPHT", 16, " Max.num. of phases                                         "},
    {"NMAGM", 8, " Max.num. of rotation-matrices sets for magnetic structure  "},
    {"NBASIS", 12, " Max.num. of basis functions associated to a single atom    "},
    {"NIREPS", 9, " Max.num. of irreducible representations to be combined     "},
    {"N_EQ", 384, " Max.num. of user-supplied symmetry operators/propagation vectors"},
    {"NGL", 300, " Max.num. of global parameters/diffraction pattern          "},
    {"N_LINC", 30, " Max.num. of global linear restraints                        "},
    {"NAT_P", 64, " Max.num. of atomic parameters per atom                     "},
    {"NCONST", 500, " Max.num. of slack constraints per phase                    "},
    {"N_SPE", 16, " Max.num. of different chemical species                     "},
    {"N_FORM", 60, " Max.num. of scattering factor values in a table            "},
    {"NPR", 150, " Max.num. of points defining a numerical profile            "},
    {"INPR", 25, " Max.num. of different numerical peak shapes                "},
    {"NPRC", 150, " Max.num. of terms in the table for correcting intensities  "},
    {"NSOL", 10, " Max.num. of solutions to be stored in Montecarlo searchs   "},
};

}  // namespace

void Write_Dimension_Report(int unit) {
    std::vector<std::string> out;
    const std::string dash66 = " " + std::string(66, '-');
    const std::string dash58 = " " + std::string(58, '-');
    // A slash in a Fortran format ends the current line, so this one call yields an empty line and
    // then the rule; that is why results are appended as a list of lines.
    Append_Lines(out, Format_Lines("(/,A)", dash66));
    Append_Lines(out, Format_Lines("(A,I2)", " => Number of bytes for floating point variables:", 4));
    Append_Lines(out, Format_Lines("(A)", " => Dimensions of dynamic allocated arrays in this run of Korvane:"));
    Append_Lines(out, Format_Lines("(A,/)", dash66));
    Append_Lines(out, Format_Lines("(A,I9,A,/)", " => Total approximate array memory (dynamic + static): ",
                                   static_cast<int>(ARRAY_MEMORY), " bytes"));
    // The label with its "= " takes 14 columns and I8 the next 8, a layout that the loop over the
    // fixed limits reproduces.
    Append_Lines(out, Format_Lines("(A,I8,A)", "    MaxPOINT= ", MaxPOINT,
                                   " Max.num. of points(+int. Inten.)/diffraction pattern       "));
    Append_Lines(out, Format_Lines("(A,I8,A)", "    MaxREFLT= ", MaxREFLX,
                                   " Max.num. of reflections/diffraction pattern               "));
    Append_Lines(out, Format_Lines("(A,I8,A)", "    MaxPARAM= ", MaxPARAM,
                                   " Max.num. of refinable parameters                          "));
    Append_Lines(out, Format_Lines("(A,I8,A)", "    MaxOVERL= ", MaxOVERL,
                                   " Max.num. of overlapping reflections                       "));
    Append_Lines(out, Format_Lines("(/,A)", dash58));
    Append_Lines(out, Format_Lines("(A,I2)", " => Number of bytes for floating point arrays:", 4));
    Append_Lines(out, Format_Lines("(A)", " => Dimensions of fixed arrays in this release of Korvane:"));
    Append_Lines(out, Format_Lines("(A,/)", dash58));
    for (const Fixed_Limit& l : fixed_limits) {
        std::string label = std::string("    ") + l.label;
        // Pads to the width of "    MaxPOINT": "NATS" gives 8 characters and gets 4 blanks, so 830
        // ends in column 22 as the sizes above do. A name of more than 8 characters would be cut
        // here without notice.
        label.resize(12, ' ');
        Append_Lines(out, Format_Lines("(A,I8,A)", label + "= ", l.value, l.meaning));
    }
    Write_Lines(unit, out);
}

}  // namespace korvane
