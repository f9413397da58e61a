/*
 * Prepares and lists, pattern by pattern, the low-angle note, background points, excluded regions
 * and scattering data, changing run state on the way. The driver at the end makes three passes, so
 * one kind of record is written for all patterns before the next kind starts. The background pass
 * clears the refinement codes of points inside excluded regions. The scattering pass completes the
 * control-file entries, prints them and copies them into the pattern's species table; entries that
 * take X-ray table coefficients go there first and are read back for printing.
 */
#include "report/setup_background_scattering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "report/setup_listing.h"
#include "runtime/format.h"
#include "scattering/xray_form_table.h"
#include "state/run_log.h"
#include "state/setup_state.h"
#include "structure_factors/species_table.h"
#include "text/string_utilities.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// Cuts or pads to exactly 4 characters so the columns line up: "Fe" gets two trailing blanks.
std::string a4(const std::string& s) {
    std::string t = s.substr(0, 4);
    t.resize(4, ' ');
    return t;
}

// Entry j (1-based) of pattern n is species j of the pattern's species table: the
// user's species come first, and the atoms of the phases find them there.
void store_user_species(int n, int j, const Scattering_Factor_Entry& e, bool table) {
    // n and j index the species table directly, so a pattern or entry beyond its size is not
    // stored.
    if (n > Species_Patterns || j > N_SPE) return;
    Chemical_Species& s = Chemical_Species_Tables[static_cast<std::size_t>(n - 1)].Species[static_cast<std::size_t>(j - 1)];
    // Starting from a default species keeps values of an earlier entry from showing through; the
    // coefficient branch, for one, never writes Table_Count.
    s = Chemical_Species{};
    s.Symbol = e.Species;
    while (!s.Symbol.empty() && s.Symbol.back() == ' ') s.Symbol.pop_back();
    s.Dfp = e.Value1;
    s.Dfpp = e.Value2;
    s.Kind = e.Type;
    // For a table, element k of Table_Argument belongs to element k of Form; otherwise Form holds
    // the coefficients themselves.
    if (table) {
        s.Table_Count = std::max(0, std::min({e.Table_Count, Max_Scattering_Table_Points, N_FORM}));  // a count past the table would read past the scattering points
        for (int k = 0; k < s.Table_Count; ++k) {
            s.Table_Argument[static_cast<std::size_t>(k)] = e.Table[static_cast<std::size_t>(k)][0];
            s.Form[static_cast<std::size_t>(k)] = e.Table[static_cast<std::size_t>(k)][1];
        }
    } else {
        std::copy(e.Coefficients.begin(), e.Coefficients.end(), s.Form.begin());
    }
}

// Kind 2: the coefficients of the entry's symbol in the internal X-ray table (a missing
// symbol stops the run); the entry shows what the species now holds.
void xray_table_coefficients(int n, int j, Scattering_Factor_Entry& e) {
    // The lookup below receives only j and n, so the symbol has to be in the species table before
    // it is called.
    store_user_species(n, j, e, false);
    if (n > Species_Patterns || j > N_SPE) return;
    Species_Listing_Unit = Out_Unit;
    Xray_Form_Factor_Coeffs(j, n);
    const Chemical_Species& s = Chemical_Species_Tables[static_cast<std::size_t>(n - 1)].Species[static_cast<std::size_t>(j - 1)];
    e.Species = s.Symbol;
    // Nine values, as many as the 9f10.6 coefficient record of Write_Scattering_Factors prints
    // from the entry.
    std::copy(s.Form.begin(), s.Form.begin() + 9, e.Coefficients.begin());
}

// Only prints; the caller copies the tables into the species afterwards.
void tabulated_factors(const Pattern_Record& p, int m) {
    out("");
    out("     *(Tables for Linear Interpolation)*");
    out("");
    for (int j = 0; j < m; ++j) {
        const Scattering_Factor_Entry& e = p.Scattering_Factors[j];
        rt::write(Out_Unit, "(a,a,a,f10.6,a,f10.6)", " => For ", a4(e.Species), " Dfp=", e.Value1, " Dfpp=", e.Value2);
        out(" =>  R*=1000/d       F(R*)   ");
        out("");
        const int k = std::max(0, std::min(e.Table_Count, Max_Scattering_Table_Points));  // a count past the table would read past the scattering points
        for (int i = 0; i < k; ++i) rt::write(Out_Unit, "(4x,f10.5,4x,f10.5)", e.Table[i][0], e.Table[i][1]);
        out(" ");
    }
}

}  // namespace

void Write_Low_Angle_Scale_Note(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    if (p.Integrated_Intensities) return;
    if (p.Sent0 > 0.0f && Setup_Patterns[n - 1].Xray == 1 && (p.Ilo == 0 || p.Ilo == 3 || p.Ilo == -1))
        rt::write(Out_Unit, "(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=",
                  p.Sent0);
}

void Write_Background_Points_And_Regions(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    if (Run_Flags.Cry != 0 || p.Integrated_Intensities) return;
    // Only the upper end is limited: a zero or negative Nba stays as it is, and the loops over the
    // points then do nothing.
    const int nba = std::min(p.Nba, Max_Background_Points);  // Nba past Max_Background_Points would read past the background slots
    // Heights and codes of the points are the global parameters after Ratio.
    auto height = [&p](int i) -> float& { return p.Global_Parameters[Global_Ratio + i - 1]; };
    // Returned by reference, so assigning to code(i) changes the pattern's Global_Codes. Point 1
    // sits at index Global_Ratio, point 2 at the next one.
    auto code = [&p](int i) -> float& { return p.Global_Codes[Global_Ratio + i - 1]; };
    if (nba >= 6 && !Setup_Patterns[n - 1].Special_Background) {
        out(" => Background ==> ");
        out("    Position   Intensity");
        // Printed before the excluded regions are applied, so this table shows the codes as they
        // were on entry.
        for (int i = 1; i <= nba; ++i) rt::write(Out_Unit, "(3f12.2)", p.Background_Position[i - 1], height(i), code(i));
        out("");
        out(" ");
    }
    if (p.Nex >= 1) {
        const int nex = std::min(p.Nex, Max_Excluded_Regions);  // Nex past Max_Excluded_Regions would read past the region limits
        if (p.Background_Refined) {
            for (int r = 0; r < nex; ++r)
                for (int i = 1; i <= nba; ++i) {
                    const float x = p.Background_Position[i - 1];
                    // Both limits belong to the region: with 20 to 25 excluded, points at 20, 22.5
                    // and 25 are fixed and one at 25.5 is not. A point lying in two overlapping
                    // regions is reported twice.
                    if (x < p.Excluded_Low[r] || x > p.Excluded_High[r]) continue;
                    // Only the code is cleared; the height keeps its value and still counts as a
                    // background point.
                    code(i) = 0.0f;
                    rt::write(Out_Unit, "(a,f12.2,a,f12.2)", " => Background height fixed to", height(i),
                              " at point (in excluded region): ", x);
                }
        }
        rt::write(Out_Unit, "(/,a,i3)", " => Excluded regions for Pattern#", n);
        out("    From     to");
        for (int r = 0; r < nex; ++r) rt::write(Out_Unit, "(2f12.4)", p.Excluded_Low[r], p.Excluded_High[r]);
    }
}

void Write_Scattering_Factors(int n) {
    Pattern_Record& p = Pattern_Records[n - 1];
    if (p.Nsc == 0) return;
    // The sign of Nsc marks tabulated factors and is tested further down, so the count is its
    // magnitude: Nsc = -3 means 3 entries.
    const int m = std::min(std::abs(p.Nsc), Max_Scattering_Factors);  // Nsc past Max_Scattering_Factors would read past the factor table
    const int job = p.Job;
    const bool neutron = std::abs(job) == 1 || std::abs(job) == 3;
    bool all_kind_0 = true;
    // Runs before anything is printed or stored from the entries, because the case of the symbols
    // and the coefficients of kind 2 must be final by then.
    for (int j = 0; j < m; ++j) {
        Scattering_Factor_Entry& e = p.Scattering_Factors[j];
        if (e.Type == 0 && !neutron) odx::Lower_Case_Inplace(e.Species);
        if (e.Type == 2) xray_table_coefficients(n, j + 1, e);
        if (e.Type != 0) all_kind_0 = false;
    }
    // A single entry of another kind sends the whole pattern to the factor listing: with job 1 and
    // kinds 0, 0 and 2, all three are listed as factors.
    if (job != 0 && job != 2 && std::abs(job) != 4 && all_kind_0) {
        out(" => Scattering lengths (real & imaginary parts) ==>");
        for (int j = 0; j < m; ++j) {
            Scattering_Factor_Entry& e = p.Scattering_Factors[j];
            rt::write(Out_Unit, "(a,a,a,2f10.6)", "    For ", a4(e.Species), " ", e.Value1, e.Value2);
            // Cleared before storing, so the species gets zero coefficients and keeps only the two
            // length values.
            e.Coefficients = {};
            store_user_species(n, j + 1, e, false);
        }
        return;
    }
    out(" => Scattering factors ==>");
    if (p.Nsc < 0) {
        tabulated_factors(p, m);
        // Kind 2 species were filled by the X-ray table lookup; storing them again as tables would
        // replace their coefficients.
        for (int j = 0; j < m; ++j)
            if (p.Scattering_Factors[j].Type != 2) store_user_species(n, j + 1, p.Scattering_Factors[j], true);
        return;
    }
    if (std::abs(job) == 4) {
        out(" => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
        out("    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
        // Zeroed ahead of the loop so that both the printed lines and the stored species carry 0.
        for (int j = 0; j < m; ++j) p.Scattering_Factors[j].Value1 = p.Scattering_Factors[j].Value2 = 0.0f;
    }
    for (int j = 0; j < m; ++j) {
        const Scattering_Factor_Entry& e = p.Scattering_Factors[j];
        rt::write(Out_Unit, "(a,a,a,f10.6,a,f10.6)", " -> For ", a4(e.Species), " Dfp=", e.Value1, " Dfpp=", e.Value2);
        rt::write(Out_Unit, "(a,9f10.6)", "    Coefficients: ", e.Coefficients);
        if (e.Type != 2) {
            store_user_species(n, j + 1, e, false);
        } else if (n <= Species_Patterns && j < N_SPE) {
            // A kind 2 species keeps the coefficients from the lookup. Its two anomalous terms are
            // copied again because it was stored before the electron case could zero them.
            Chemical_Species& s = Chemical_Species_Tables[static_cast<std::size_t>(n - 1)].Species[static_cast<std::size_t>(j)];
            s.Dfp = e.Value1;  // 0 for electrons
            s.Dfpp = e.Value2;
        }
    }
}

void Write_Background_And_Scattering() {
    const int np = Run_Flags.NPATT;
    for (int n = 1; n <= np; ++n) Write_Low_Angle_Scale_Note(n);
    for (int n = 1; n <= np; ++n) Write_Background_Points_And_Regions(n);
    for (int n = 1; n <= np; ++n) Write_Scattering_Factors(n);
}

}  // namespace korvane
