#include "report/final_parameters.h"

#include <algorithm>
#include <cmath>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Name of parameter n (1-based), as its 20-character field.
std::string name20(int n) {
    std::string s = NAMPAR.allocated && n - 1 < static_cast<int>(NAMPAR.size()) ? NAMPAR[n - 1] : std::string();  // a parameter past NAMPAR would read past the names
    s = ftext::fit(s, Parameter_Name_Length);
    s.resize(Parameter_Name_Length, ' ');
    return s;
}
float valx(int n) { return VALX.allocated && n < static_cast<int>(VALX.size()) ? VALX[n] : 0.0f; }  // an index past VALX would read past the values
float svalx(int n) { return SVALX.allocated && n < static_cast<int>(SVALX.size()) ? SVALX[n] : 0.0f; }  // an index past SVALX would read past the sigmas
float vx(int n) { return VX.allocated && n - 1 < static_cast<int>(VX.size()) ? VX[n - 1] : 0.0f; }  // an index past VX would read past the shifts
float rjac(int i, int j) { return RJAC(i - 1, j - 1); }

}  // namespace

std::vector<std::string> Correlation_Lines(int nrefpar, int mat) {
    std::vector<std::string> lines;
    if (nrefpar < 2 || mat == 0 || !RJAC.allocated || RJAC.n1 < nrefpar || RJAC.n2 < nrefpar) return lines;  // a matrix smaller than the parameters would be read past RJAC
    if (mat == 3) {
        // The repeat count of the matrix elements goes into the format.
        std::string fmt = "(i4,   g11.3,g14.3)";
        fmt.replace(4, 3, rt::format("(I3)", nrefpar));
        Append_Lines(lines, Format_Lines("(/,A,/)", " ==> Inverse of the LSQ matrix and final list of shifts:"));
        std::vector<int> numbers(static_cast<std::size_t>(nrefpar));
        for (int i = 0; i < nrefpar; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
        Append_Lines(lines, Format_Lines("(4X,50I11)", numbers));
        std::vector<float> row(static_cast<std::size_t>(nrefpar));
        for (int i = 1; i <= nrefpar; ++i) {
            for (int j = 1; j <= nrefpar; ++j) row[static_cast<std::size_t>(j - 1)] = rjac(i, j);
            Append_Lines(lines, Format_Lines(fmt, i, row, vx(i)));
        }
    }
    Append_Lines(lines, Format_Lines("(/,/,A)", " => Parameters with Correlation greater that 50% ==>"));
    for (int i = 1; i < nrefpar; ++i)
        for (int j = i + 1; j <= nrefpar; ++j) {
            const double p = double(rjac(i, i)) * double(rjac(j, j));
            const double s = p >= 0.0 ? 1.0 : -1.0;
            const double c = 100.0 * s * double(rjac(i, j)) / std::sqrt(std::fabs(p));
            if (!std::isfinite(c)) continue;  // a parameter without variance has no correlation
            const long k = std::lround(c);
            if (k > 50)
                Append_Lines(lines, Format_Lines("(A,A,A,A,I4,A)", " -> Correlation of parameter: ", name20(i),
                                                 "      with: ", name20(j) + "  -> ", static_cast<int>(k), "%"));
        }
    return lines;
}

std::vector<std::string> Final_Parameter_Lines(int nrefpar, int cry) {
    std::vector<std::string> lines;
    const bool annealing = cry == 3;
    const std::string dashes(annealing ? 87 : 65, '-');
    Append_Lines(lines, Format_Lines("(/,5X,A)", dashes));
    Append_Lines(lines,
                 Format_Lines("(5X,A)", annealing
                                            ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
                                            : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"));
    Append_Lines(lines, Format_Lines("(5X,A,/)", dashes));
    for (int i = 1; i <= nrefpar; ++i)
        Append_Lines(lines, Format_Lines("(5X,A,I4,A,A,G18.8,A,G18.8,A)", " ->  Parameter number ", i, " : ", name20(i),
                                         valx(i), "( +/-", svalx(i), " )"));
    return lines;
}

std::vector<std::string> Seq_Block_Lines(int nrefpar, const std::vector<Seq_Phase_Values>& phases) {
    std::vector<std::string> lines;
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Patterns);  // NPATT past Max_Patterns would read past Pattern_Records
    lines.push_back(ftext::cat({"NEW_REFINEMENT       ", ftext::trim_right(CODFIL[1])}));
    Append_Lines(lines, Format_Lines("(A,I5)", "NUMPAR ", nrefpar));
    Append_Lines(lines, Format_Lines("(A,I5)", "N_PATT ", Run_Flags.NPATT));
    Append_Lines(lines, Format_Lines("(A,I5)", "NPHASE ", Run_Flags.Nph));
    const std::string parval_key = "PARVAL ";
    std::vector<rt::OutItem> items = rt::out_items(parval_key, Numfile);
    for (int p = 0; p < npatt; ++p) {
        const std::vector<rt::OutItem> tn = rt::out_items(Observed_Patterns[p].Tsample, Observed_Patterns[p].Numor);
        items.insert(items.end(), tn.begin(), tn.end());
    }
    std::vector<std::string> parval;
    rt::format_records("(A,I5,2X,25(F10.4,I9))", items, parval);
    Append_Lines(lines, parval);
    Append_Lines(lines, Format_Lines("(A,G17.6)", "GLOBAL_CHI_2 ", GLOBAL_CHI_2));
    for (std::size_t l = 0; l < phases.size(); ++l) {
        const Seq_Phase_Values& v = phases[l];
        const int n = static_cast<int>(l) + 1;
        Append_Lines(lines, Format_Lines("(I6,A,2G18.8)", n, "         R_Bragg(%):", v.R_Bragg, v.R_F));
        Append_Lines(lines, Format_Lines("(I6,A,2G18.8)", n, "   Unit_Cell_Volume:", v.Volume, v.Volume_Sigma));
        Append_Lines(lines, Format_Lines("(I6,A,2G18.8)", n, "    Weight_Fraction:", v.Fraction, v.Fraction_Sigma));
    }
    for (int i = 1; i <= nrefpar; ++i) {
        float v = valx(i), s = svalx(i);
        // A value not distinguishable from zero is plotted as zero with its size as error.
        if (s > 2.0f * std::fabs(v)) {
            s = std::fabs(v);
            v = 0.0f;
        }
        Append_Lines(lines, Format_Lines("(I6,A,2G18.8)", i, name20(i), v, s));
    }
    return lines;
}

bool Write_Seq_File(const std::vector<Seq_Phase_Values>& phases) {
    const std::string name = ftext::trimmed(CODFIL[0]) + ".seq";
    const bool fresh = Run_Flags.Rpa == -5 || Run_Flags.Rpa == -3;
    // A file of the sequence is added to by each run after the first.
    const rt::IoResult r =
        fresh ? rt::open_write(Seq_Unit, name, rt::Replace::at_close) : rt::open_append(Seq_Unit, name);
    if (!r.ok()) {
        // A results file that cannot be opened ends the run.
        Stop_Warning(ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
        return false;
    }
    if (fresh) Run_Flags.Rpa = -2;
    Write_Lines(Seq_Unit, Seq_Block_Lines(NREFPAR, phases));
    rt::close(Seq_Unit);
    return true;
}

}  // namespace korvane
