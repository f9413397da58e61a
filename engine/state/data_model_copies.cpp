#include "state/data_model_copies.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/atom_records.h"
#include "state/distance_limits.h"
#include "state/parameter_numbers.h"
#include "state/pattern_columns.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

int atoms_of_phases(int first, int last) {
    int n = 0;
    for (int p = first; p <= last; ++p) n += Phase_Records[p - 1].Nat;
    return n;
}

// Everything kept for pattern slot p (0-based), so that a failed growth can put the
// new slot back as it was.
struct Pattern_Slot {
    Pattern_Record record;
    Resolution_Record resolution;  // the instrument of the pattern's resolution file
    std::string code, extension;
    std::array<Phase_Pattern_Record, NPHT> phase{};
    std::array<Phase_Pattern_Slots, NPHT> slots{};
    std::array<std::array<int, N_Phase_Slots>, NPHT> numbers{};
    std::array<float, NPHT> dlim{};
};

void take_slot(int p, Pattern_Slot& s) {
    s.record = Pattern_Records[p];
    s.resolution = Resolution_Records[p];
    s.code = CODFIL[p + 1];
    s.extension = Data_Extension[p];
    for (int j = 0; j < NPHT; ++j) {
        s.phase[j] = Phase_Records[j].Pattern[p];
        s.slots[j] = Phase_Pattern_Parameters[j][p];
        s.numbers[j] = Phase_Pattern_Numbers[j][p];
        s.dlim[j] = Phase_Dlim[j][p];
    }
}

void copy_slot(int from, int to) {
    Pattern_Records[to] = Pattern_Records[from];
    Resolution_Records[to] = Resolution_Records[from];
    CODFIL[to + 1] = CODFIL[from + 1];
    Data_Extension[to] = Data_Extension[from];
    for (int j = 0; j < NPHT; ++j) {
        Phase_Records[j].Pattern[to] = Phase_Records[j].Pattern[from];
        Phase_Pattern_Parameters[j][to] = Phase_Pattern_Parameters[j][from];
        Phase_Pattern_Numbers[j][to] = Phase_Pattern_Numbers[j][from];
        Phase_Dlim[j][to] = Phase_Dlim[j][from];
    }
}

template <class T>
void copy_column(Dyn_Array<T>& a, int from, int to) {
    if (from >= a.columns() || to >= a.columns()) return;  // an array not allocated: no column
    const auto source = a.column(from);
    std::copy(source.begin(), source.end(), a.column(to).begin());
}

// The polarisation-vector rows of phase slot `from` into slot `to` (both 0-based).
void copy_phase_rows(std::vector<std::vector<Mode_Vector>>& rows, int from, int to) {
    if (static_cast<std::size_t>(from) >= rows.size()) return;  // a slot past the rows held would read past the polarisation rows
    if (rows.size() <= static_cast<std::size_t>(to)) rows.resize(static_cast<std::size_t>(to) + 1);
    rows[static_cast<std::size_t>(to)] = rows[static_cast<std::size_t>(from)];
}

// First representation slot of phase slot p (0-based): the slots of the earlier phases.
int first_basis_slot(int p) {
    int n = 0;
    for (int q = 0; q < p; ++q) n += std::abs(Phase_Records[q].MagMat);
    return n;
}

// The basis functions of a phase given by them go to the slots after those of the
// earlier phases, as the reader lays them out; slots beyond the table are not written.
void copy_basis_functions(int from, int to) {
    const Phase_Record& r = Phase_Records[from];
    if (r.Isy != -2) return;
    const int n = std::abs(r.MagMat);
    const int source = first_basis_slot(from), target = first_basis_slot(to);
    for (int i = 0; i < n && source + i < NIREPS && target + i < NIREPS; ++i) {
        BASR[static_cast<std::size_t>(target + i)] = BASR[static_cast<std::size_t>(source + i)];
        BASI[static_cast<std::size_t>(target + i)] = BASI[static_cast<std::size_t>(source + i)];
    }
    Irreps_Total = std::max(Irreps_Total, std::min(target + n, NIREPS));  // more irreps than NIREPS would let later loops read past BASI
}

// The special reflections (h k l nvk) of phase slot `from` into slot `to` (both 0-based)
// in every pattern of the table. A table laid out for fewer phases is widened first,
// keeping what it holds, so that the copy's Nsp_Ref rows are not read from nothing.
void copy_special_reflections(int from, int to) {
    if (Special_Reflection_Rows <= 0 || from >= Special_Reflection_Phases) return;  // no rows of the source
    const auto rows = static_cast<std::size_t>(Special_Reflection_Rows);
    const auto patterns = static_cast<std::size_t>(Special_Reflection_Patterns);
    if (to >= Special_Reflection_Phases) {
        const auto old_phases = static_cast<std::size_t>(Special_Reflection_Phases);
        const auto phases = static_cast<std::size_t>(to) + 1;
        std::vector<Special_Reflection_Entry> t(rows * phases * patterns);
        for (std::size_t k = 0; k < patterns; ++k)
            std::copy_n(Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>(k * old_phases * rows),
                        old_phases * rows, t.begin() + static_cast<std::ptrdiff_t>(k * phases * rows));
        // Four integers per reflection go to the engine's count of memory.
        Allocated_Memory_Bytes += static_cast<std::int32_t>(16 * rows * (phases - old_phases) * patterns);
        Special_Reflection_Table = std::move(t);
        Special_Reflection_Phases = static_cast<int>(phases);
    }
    const auto phases = static_cast<std::size_t>(Special_Reflection_Phases);
    const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
    for (std::size_t k = 0; k < patterns; ++k)
        std::copy_n(Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>((k * phases + f) * rows), rows,
                    Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>((k * phases + t) * rows));
}

}  // namespace

bool Copy_Phase(int k) {
    const int nph = Run_Flags.Nph;
    if (nph >= NPHT) {
        Write_Message(" => Error copying the Phase. You already have the maximum number of phases allowed!");
        return false;
    }
    // A phase number outside the 16 slots would read past the end of the phase table.
    if (k < 1 || k > NPHT) return false;
    const int total = atoms_of_phases(1, nph);
    const int nat = Phase_Records[k - 1].Nat;
    if (total + nat > NATS) {
        Write_Message(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
        return false;
    }
    const int offset = atoms_of_phases(1, k - 1);
    // A slot above Nph counts the atoms left in the slots before it: past the 830 atom
    // slots the copy would read beyond the end of the atom table.
    if (offset + nat > NATS) return false;
    const int s = nph;  // slot Nph + 1
    Phase_Records[s] = Phase_Records[k - 1];  // the space-group records are copied, never shared
    Phase_Pattern_Parameters[s] = Phase_Pattern_Parameters[k - 1];
    Phase_Pattern_Numbers[s] = Phase_Pattern_Numbers[k - 1];
    Propagation_Vector_Numbers[s] = Propagation_Vector_Numbers[k - 1];
    Cell_Transformation[s] = Cell_Transformation[k - 1];
    Magnetic_K_Flags[s] = Magnetic_K_Flags[k - 1];
    Dependent_K_Flags[s] = Dependent_K_Flags[k - 1];
    Rigid_Body_Angles_In_Radians[s] = Rigid_Body_Angles_In_Radians[k - 1];
    Layer_Coordinates_Fractional[s] = Layer_Coordinates_Fractional[k - 1];
    Phase_Dlim[s] = Phase_Dlim[k - 1];
    Fixed_Structure[s] = Fixed_Structure[k - 1];
    // The writers give the copied atoms as many lines as the source's.
    Atom_Line_Level[s] = Atom_Line_Level[k - 1];
    copy_phase_rows(Polarisation_Vectors, k - 1, s);
    copy_phase_rows(Magnetic_Polarisation_Vectors, k - 1, s);
    copy_basis_functions(k - 1, s);
    copy_special_reflections(k - 1, s);
    for (int a = 0; a < nat; ++a) {
        Atom_Records[total + a] = Atom_Records[offset + a];
        Atom_Numbers[total + a] = Atom_Numbers[offset + a];
    }
    return true;
}

bool Duplicate_Pattern(int k) {
    const int npatt = Run_Flags.NPATT;
    if (npatt >= Pattern_Limit) {
        Write_Message(" => Error copying the Pattern. You already have the maximum number of patterns allowed!");
        return false;
    }
    // A number outside the patterns read names no pattern: past the 80 slots it would read
    // beyond the tables, and an unused slot would hand the leftovers of a removed pattern
    // on as the new one.
    if (k < 1 || k > npatt) return false;
    // The slot as it was, put back when the arrays cannot grow (held on the heap: large).
    const auto kept_slot = std::make_unique<Pattern_Slot>();
    take_slot(npatt, *kept_slot);
    const Pattern_Slot& kept = *kept_slot;
    copy_slot(k - 1, npatt);
    Increase_Patterns();
    // Increase_Patterns gives no result: the arrays got their new column or not at all.
    if (VAR.columns() != npatt + 1) {
        Pattern_Records[npatt] = kept.record;
        Resolution_Records[npatt] = kept.resolution;
        CODFIL[npatt + 1] = kept.code;
        Data_Extension[npatt] = kept.extension;
        for (int j = 0; j < NPHT; ++j) {
            Phase_Records[j].Pattern[npatt] = kept.phase[j];
            Phase_Pattern_Parameters[j][npatt] = kept.slots[j];
            Phase_Pattern_Numbers[j][npatt] = kept.numbers[j];
            Phase_Dlim[j][npatt] = kept.dlim[j];
        }
        return false;
    }
    const int from = k - 1, to = npatt;
    copy_column(SPEC_REF, from, to);
    copy_column(IREFS, from, to);
    copy_column(extraSXinfo, from, to);
    for (Dyn_Array<int>* a : {&MLT, &ICOD, &IHKL}) copy_column(*a, from, to);
    for (Dyn_Array<float>* a : {&FF, &FHASEN, &HALFL, &HALFG, &GAM, &GGI, &CCI, &ALFI, &BETI, &SL_I, &DL_I, &ASFA,
                                &BSFA, &FOBS, &SIGM, &CORR, &REFS, &TXV, &Y, &VAR, &YC, &BK})
        copy_column(*a, from, to);
    for (Dyn_Array<int>* a : {&KR, &IWW}) copy_column(*a, from, to);
    return true;
}

}  // namespace korvane
