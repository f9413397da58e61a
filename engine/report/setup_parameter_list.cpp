#include "report/setup_parameter_list.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cell/cell_type.h"
#include "control_file/parameter_names.h"
#include "report/setup_listing.h"
#include "runtime/format.h"
#include "spacegroups/space_group_record.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {
namespace {

constexpr int First_Cell_Slot = 6;

// Parameter number of cell position j (6..11) of a phase in a pattern (0 = fixed).
int cell_number(int phase, int pattern, int j) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
                                [static_cast<std::size_t>(j - 1)];
}

bool limits_allocated(int n) {
    return n >= 1 && VLIM1.allocated && VLIM2.allocated && static_cast<std::size_t>(n - 1) < VLIM1.size() &&  // a cell past VLIM1 or VLIM2 would read past the limits
           static_cast<std::size_t>(n - 1) < VLIM2.size();
}

float internal(const odx::Cell_Type& c, int j) {
    switch (j) {
        case 6: return c.GR[0][0];
        case 7: return c.GR[1][1];
        case 8: return c.GR[2][2];
        case 9: return 2.0f * c.GR[0][1];
        case 10: return 2.0f * c.GR[0][2];
        default: return 2.0f * c.GR[1][2];
    }
}

// Every limited cell parameter of every phase in every pattern (used_only: only the
// patterns whose NPATT flag is set, those the conversion went through).
template <class F>
void for_limited_cells(bool used_only, F&& f) {
    const int nre = std::min(Run_Flags.Nre, ILI.allocated ? static_cast<int>(ILI.size()) : 0);  // Nre past ILI would read past the limited parameters
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        if (used_only && Pattern_Use_Flags(p) == 0) continue;
        for (int ph = 1; ph <= Run_Flags.Nph; ++ph)
            for (int i = 1; i <= nre; ++i)
                for (int j = First_Cell_Slot; j <= First_Cell_Slot + 5; ++j) {
                    const int n = ILI[static_cast<std::size_t>(i - 1)];
                    if (n >= 1 && n == cell_number(ph, p, j)) f(p, ph, n, j);
                }
    }
}

}  // namespace

void Cell_Limits_To_Internal(bool& found) {
    found = false;
    const int nre = std::min(Run_Flags.Nre, ILI.allocated ? static_cast<int>(ILI.size()) : 0);  // Nre past ILI would read past the limited parameters
    // A parameter shared by several patterns or phases is converted once: later passes
    // would read limits already in reciprocal-metric form, so they take the user limits
    // kept at the first conversion.
    std::vector<std::pair<int, std::array<float, 2>>> converted;
    const auto user_limits = [&converted](int n) -> const std::array<float, 2>* {
        for (const auto& c : converted)
            if (c.first == n) return &c.second;
        return nullptr;
    };
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        if (Pattern_Use_Flags(p) == 0) continue;
        for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
            const auto& cell = Phase_Records[static_cast<std::size_t>(ph - 1)].Pattern[static_cast<std::size_t>(p - 1)]
                                   .Phase_Pattern_Cell;
            std::array<float, 6> low = cell, high = cell;
            bool matched = false;
            for (int i = 1; i <= nre; ++i)
                for (int j = First_Cell_Slot; j <= First_Cell_Slot + 5; ++j) {
                    const int n = ILI[static_cast<std::size_t>(i - 1)];
                    if (n < 1 || n != cell_number(ph, p, j) || !limits_allocated(n)) continue;
                    matched = true;
                    const std::array<float, 2>* done = user_limits(n);
                    low[static_cast<std::size_t>(j - 6)] = done ? (*done)[0] : VLIM1[static_cast<std::size_t>(n - 1)];
                    high[static_cast<std::size_t>(j - 6)] = done ? (*done)[1] : VLIM2[static_cast<std::size_t>(n - 1)];
                }
            if (!matched) continue;
            found = true;
            odx::Cell_Type cell_low, cell_high;
            odx::Define_Cell({low[0], low[1], low[2]}, {low[3], low[4], low[5]}, cell_low, 'A');
            odx::Define_Cell({high[0], high[1], high[2]}, {high[3], high[4], high[5]}, cell_high, 'A');
            for (int i = 1; i <= nre; ++i)
                for (int j = First_Cell_Slot; j <= First_Cell_Slot + 5; ++j) {
                    const int n = ILI[static_cast<std::size_t>(i - 1)];
                    if (n < 1 || n != cell_number(ph, p, j) || !limits_allocated(n)) continue;
                    if (!user_limits(n))
                        converted.push_back({n, {low[static_cast<std::size_t>(j - 6)], high[static_cast<std::size_t>(j - 6)]}});
                    VLIM1[static_cast<std::size_t>(n - 1)] = internal(cell_high, j);
                    VLIM2[static_cast<std::size_t>(n - 1)] = internal(cell_low, j);
                }
            for (int k = 0; k < 6; ++k)
                Saved_Cell_Limits[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(k)] = {
                    low[static_cast<std::size_t>(k)], high[static_cast<std::size_t>(k)]};
            Cell_Limits_Kept[static_cast<std::size_t>(ph - 1)] = true;
        }
    }
}

// One line per pattern, phase and limit entry: a parameter shared by several cell
// positions (a, b and gamma of a hexagonal cell) is named at its first position only.
void Write_Internal_Cell_Limits() {
    for_limited_cells(false, [](int p, int ph, int n, int j) {
        for (int k = First_Cell_Slot; k < j; ++k)
            if (cell_number(ph, p, k) == n) return;
        if (!limits_allocated(n)) return;
        rt::write(Out_Unit, "(a,i4,a,2f12.5)", "  -> Modified internal limit for cell parameter no.: ", n, " Limits: ",
                  VLIM1[static_cast<std::size_t>(n - 1)], VLIM2[static_cast<std::size_t>(n - 1)]);
    });
}

void Restore_User_Cell_Limits() {
    for_limited_cells(true, [](int, int ph, int n, int j) {
        if (!limits_allocated(n)) return;
        const auto& saved = Saved_Cell_Limits[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(j - 6)];
        VLIM1[static_cast<std::size_t>(n - 1)] = saved[0];
        VLIM2[static_cast<std::size_t>(n - 1)] = saved[1];
    });
}

void Write_Refined_Parameter_List(int n) {
    if (n >= 1) {
        Build_Parameter_Names(n);
        const bool names_ok = NAMPAR.allocated && static_cast<int>(NAMPAR.size()) >= n;
        if (Run_Flags.Cry != 0 && names_ok) {
            for (int i = 0; i < n; ++i) {
                std::string& name = NAMPAR[static_cast<std::size_t>(i)];
                const auto k = name.rfind("_ph1");
                if (k == std::string::npos) continue;
                const std::string kept = name.substr(0, k);
                std::string head = kept.substr(0, std::min<std::size_t>(8, kept.size()));
                head.resize(8, ' ');
                // The first 8 characters right-justified within those 8.
                const auto last = head.find_last_not_of(' ');
                head = last == std::string::npos ? std::string(8, ' ')
                                                 : std::string(7 - last, ' ') + head.substr(0, last + 1);
                name = head + (kept.size() > 8 ? kept.substr(8) : "");
                while (!name.empty() && name.back() == ' ') name.pop_back();
            }
        }
        // Cell values of every phase and pattern at their parameter numbers: only a and
        // c for the trigonal and hexagonal classes.
        if (VALX.allocated) {
            for (int p = 1; p <= Run_Flags.NPATT; ++p)
                for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
                    const int laue = odx::Laue_Class_Number(Phase_Records[static_cast<std::size_t>(ph - 1)].Space_Group.Laue);
                    const bool hexagonal = laue >= 8 && laue <= 12;
                    // The direct cell (a b c alpha beta gamma), not the reciprocal-metric terms
                    // the refined slots hold during the set-up.
                    const auto& v = Phase_Records[static_cast<std::size_t>(ph - 1)].Pattern[static_cast<std::size_t>(p - 1)]
                                        .Phase_Pattern_Cell;
                    for (int j = First_Cell_Slot; j <= First_Cell_Slot + 5; ++j) {
                        if (hexagonal && j != 6 && j != 8) continue;
                        const int number = cell_number(ph, p, j);
                        if (number >= 1 && static_cast<std::size_t>(number) < VALX.size())
                            VALX[static_cast<std::size_t>(number)] = v[static_cast<std::size_t>(j - First_Cell_Slot)];
                    }
                }
        }
        const std::string dash = "     " + std::string(62, '-');
        rt::write(Out_Unit, "(a)", "");
        rt::write(Out_Unit, "(a)", dash);
        rt::write(Out_Unit, "(a)", "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
        rt::write(Out_Unit, "(a)", dash);
        rt::write(Out_Unit, "(a)", "");
        for (int i = 1; i <= n; ++i) {
            std::string name = names_ok ? NAMPAR[static_cast<std::size_t>(i - 1)] : "";
            name = name.substr(0, Parameter_Name_Width);
            const float value = VALX.allocated && static_cast<std::size_t>(i) < VALX.size() ? VALX[static_cast<std::size_t>(i)] : 0.0f;  // an index past VALX would read past the values
            rt::write(Out_Unit, "(5x,a,i4,a,a20,g18.8)", " ->  Parameter number ", i, "   -> Symbolic Name: ", name, value);
        }
    }
    rt::write(Out_Unit, "(a)", "  ");
    Write_Message(" => End of preliminary calculations !");
}

}  // namespace korvane
