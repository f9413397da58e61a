// End of a phase's pattern block (form-factor parameters, cell constraints and metric,
// direction lengths, special reflections) and the phase's propagation vectors with
// their chiral fractions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "cell/cell_type.h"
#include "control_file/phase_profile.h"
#include "control_file/read_control_file.h"
#include "control_file/cell_constraints.h"
#include "control_file/phase_reading.h"
#include "control_file/read_phase_profile_data.h"
#include "reflections/propagation_vectors.h"
#include "state/refinement_arrays.h"

namespace korvane::phase_profile {

using namespace phase_reading;

namespace {

bool is_magnetic(int jbt) {
    const int a = std::abs(jbt);
    return a == 1 || a == 5 || a == 10 || a == 15;
}

// Squared reciprocal length of v for the compact metric G11 G22 G33 2G23 2G13 2G12.
float norm2(const std::array<float, 6>& g, float x, float y, float z) {
    return g[0] * x * x + g[1] * y * y + g[2] * z * z + g[3] * y * z + g[4] * x * z + g[5] * x * y;
}

// The cell of the block under the constraints of the phase's Laue class, with the
// compact reciprocal metric left in Working_Cell.
void constrain_cell(Block& b) { Apply_Cell_Constraints(b.phase, b.pattern); }

bool form_factor_lines(Block& b) {
    Phase_Record& rec = b.rec;
    const int n = rec.Furth;
    // More lines than the phase has slots after the fixed ones would be stored past the
    // end of its slot table.
    if (Last_Fixed_Slot + n > N_Phase_Slots) {
        Set_Pcr_Error({rt::format_whole("(a,i5)", " Too many form-factor parameters ! Maximum number:", N_Phase_Slots - Last_Fixed_Slot)});
        return false;
    }
    if (rec.Parameter_Labels.size() < static_cast<std::size_t>(N_Phase_Slots))
        rec.Parameter_Labels.resize(static_cast<std::size_t>(N_Phase_Slots));
    for (int i = 1; i <= n; ++i) {
        const auto s = static_cast<std::size_t>(Last_Fixed_Slot + i - 1);
        if (!Read_Pcr_Record("9ff", rec.Parameter_Labels[s], b.slots.Value[s], b.slots.Code[s])) return false;
    }
    rec.Last_Labelled_Slot = Last_Fixed_Slot + n;
    return true;
}

// Makes room in the special-reflection table, keeping what it holds; the table is
// never made smaller.
void reserve_special_reflections(int n, int phase, int pattern) {
    const int rows = std::max({200, n, Special_Reflection_Rows});
    const int phases = std::max({Run_Flags.Nph, Special_Reflection_Phases, phase});
    const int patterns = std::max({Run_Flags.NPATT, Special_Reflection_Patterns, pattern});
    if (rows == Special_Reflection_Rows && phases == Special_Reflection_Phases && patterns == Special_Reflection_Patterns)
        return;
    std::vector<Special_Reflection_Entry> t(static_cast<std::size_t>(rows) * phases * patterns);
    for (int k = 0; k < Special_Reflection_Patterns; ++k)
        for (int p = 0; p < Special_Reflection_Phases; ++p)
            for (int i = 0; i < Special_Reflection_Rows; ++i)
                t[static_cast<std::size_t>((k * phases + p) * rows + i)] =
                    Special_Reflection_Table[static_cast<std::size_t>((k * Special_Reflection_Phases + p) * Special_Reflection_Rows + i)];
    // Four integers (h, k, l, nvk) per reflection go to the engine's count of memory.
    const long long before = 16LL * Special_Reflection_Rows * Special_Reflection_Phases * Special_Reflection_Patterns;
    Allocated_Memory_Bytes += static_cast<std::int32_t>(16LL * rows * phases * patterns - before);
    Special_Reflection_Table = std::move(t);
    Special_Reflection_Rows = rows;
    Special_Reflection_Phases = phases;
    Special_Reflection_Patterns = patterns;
}

}  // namespace

bool Close_Pattern_Block(Block& b) {
    Phase_Record& rec = b.rec;
    if (rec.Furth != 0 && std::abs(rec.Jbt) == 4 && !form_factor_lines(b)) return false;

    for (int i = 0; i < 6; ++i) Working_Cell.Cell[static_cast<std::size_t>(i)] = b.slots.Value[static_cast<std::size_t>(5 + i)];
    constrain_cell(b);
    b.pp.Phase_Pattern_Cell = Working_Cell.Cell;
    const auto& cell = Working_Cell.Cell;
    if (is_magnetic(rec.Jbt) && (rec.Laue < 8 || rec.Laue > 12) &&
        std::abs(cell[3] - 90.0f) + std::abs(cell[4] - 90.0f) + std::abs(cell[5] - 120.0f) < 0.001f &&
        // The engine takes a refined gamma, the editor a fixed one.
        (Editor_Reading_Rules ? std::abs(b.slots.Code[10]) < 0.5f : std::abs(b.slots.Code[10]) > 0.5f))
        rec.Laue = 10;
    const auto& g = Working_Cell.Metric;
    // The cell is refined from here on through its reciprocal metric terms A..F.
    std::copy(g.begin(), g.end(), b.slots.Value.begin() + 5);

    auto& axes = b.pp.Orientation_Axes;
    axes[0][3] = norm2(g, axes[0][0], axes[0][1], axes[0][2]);
    rec.Strain_Axis_Norm = norm2(g, rec.Strain_Axis[0], rec.Strain_Axis[1], rec.Strain_Axis[2]);
    rec.Size_Axis_Norm = norm2(g, rec.Size_Axis[0], rec.Size_Axis[1], rec.Size_Axis[2]);
    rec.Shift_Axis_Norm = norm2(g, rec.Shift_Axis[0], rec.Shift_Axis[1], rec.Shift_Axis[2]);
    if ((b.pat.Nor == 2 || b.pat.Nor == 3) && b.pp.naxes >= 1)
        for (int i = 0; i < std::min(b.pp.naxes, Max_Orientation_Axes); ++i)  // naxes past Max_Orientation_Axes would read past the axes table
            axes[static_cast<std::size_t>(i)][3] = norm2(g, axes[static_cast<std::size_t>(i)][0], axes[static_cast<std::size_t>(i)][1],
                                                         axes[static_cast<std::size_t>(i)][2]);

    const bool line_failed = read_special_lines(b.phase, b.pattern);
    // The editor goes on with the next pattern's block after a special-reflection line it
    // cannot read; the status stands until a later line is read.
    return odx::FindFMT_Status == 0 || (line_failed && Editor_Reading_Rules);
}

bool Read_Propagation_Vectors(int phase) {
    Phase_Record& rec = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (rec.Nvk == 0) return true;
    rec.Propagation_Vectors.assign(static_cast<std::size_t>(std::min(rec.Nvk, Max_Propagation_Vectors)), {});  // Nvk past Max_Propagation_Vectors would size past the vector table
    for (Propagation_Vector& k : rec.Propagation_Vectors) {
        if (!Read_Pcr_Record("fff", k.Value)) return false;
        if (!Read_Pcr_Record("fff", k.Code)) return false;
    }
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns);  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
    if (std::abs(rec.Jbt) != 1) return true;
    rec.Chiral_Flag = false;
    const std::string lattice = rec.Space_Group.SPG_lat.empty() ? std::string("P") : rec.Space_Group.SPG_lat;  // an empty lattice symbol has no letter to read
    for (const Propagation_Vector& k : rec.Propagation_Vectors) {
        if (!odx::Is_K_Equivalent_To_Minus_K(k.Value, lattice)) {
            rec.Chiral_Flag = true;
            break;
        }
    }
    if (rec.Chiral_Flag) {
        if (rec.Nvk == 1 && rec.Minus_K_Flag == "N") {
            Set_Pcr_Error({"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"});
            odx::FindFMT_Status = -2;
            return false;
        }
        std::string line;
        if (!Read_Plain_Line(line)) {
            odx::FindFMT_Status = 0;
            rec.Chiral_Flag = false;
        } else if (Contains(line, "Chiral")) {
            odx::Add_To_Line_Counter(1);
            for (int k = 0; k < npatt; ++k) {
                auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(k)];
                if (!Read_Pcr_Record("ff", slots.Value[38], slots.Code[38])) return false;
            }
        } else {
            rec.Chiral_Flag = false;
            Step_Back_Pcr(true);
        }
    }
    for (int k = 0; k < npatt; ++k)
        if (rec.Pattern[static_cast<std::size_t>(k)].Irf == 0) rec.Pattern[static_cast<std::size_t>(k)].Irf = -1;
    return true;
}

}  // namespace korvane::phase_profile

namespace korvane {

using namespace phase_reading;

void Read_Special_Reflections(int phase, int pattern) { (void)phase_profile::read_special_lines(phase, pattern); }

namespace phase_profile {

bool read_special_lines(int phase, int pattern) {
    if (phase < 1 || phase > NPHT || pattern < 1 || pattern > Max_Phase_Patterns) return false;
    Phase_Record& rec = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int n = rec.Pattern[static_cast<std::size_t>(pattern - 1)].Nsp_Ref;
    if (n <= 0) return false;
    int c = 0;
    for (int q = 1; q < phase; ++q) c += std::max(0, Phase_Records[static_cast<std::size_t>(q - 1)].Pattern[static_cast<std::size_t>(pattern - 1)].Nsp_Ref);
    const int base = rec.Last_Labelled_Slot;
    // A negative number of further parameters puts the boundary before the fixed slots:
    // the reflections would overwrite the phase's own parameters.
    if (base < Last_Fixed_Slot) {
        Set_Pcr_Error({rt::format_whole("(a,i3,a,i3)", " Special reflections of phase ", phase,
                                        " need a number of further parameters of 0 or more in pattern ", pattern)});
        return false;
    }
    // Five slots per reflection after the labelled ones: this also bounds the table.
    if (static_cast<long long>(base) + 5LL * (c + static_cast<long long>(n)) > N_Phase_Slots) {
        Set_Pcr_Error({rt::format_whole("(a,i3,a,i3)", " Too many special reflections for the parameter slots of phase ", phase,
                                  " in pattern ", pattern)});
        return false;
    }
    phase_profile::reserve_special_reflections(n, phase, pattern);
    auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    for (int i = 1; i <= n; ++i) {
        Special_Reflection_Entry& e = Special_Reflection_Table[static_cast<std::size_t>(
            ((pattern - 1) * Special_Reflection_Phases + (phase - 1)) * Special_Reflection_Rows + (i - 1))];
        std::array<float, 10> v{};
        if (!Read_Pcr_Record("iiiiffffffffff", e.h, e.k, e.l, e.nvk, v)) return true;
        for (int j = 1; j <= 5; ++j) {
            const auto s = static_cast<std::size_t>(base + 5 * (c + i - 1) + j - 1);
            slots.Value[s] = v[static_cast<std::size_t>(2 * (j - 1))];
            slots.Code[s] = v[static_cast<std::size_t>(2 * j - 1)];
        }
    }
    return false;
}

}  // namespace phase_profile

}  // namespace korvane
