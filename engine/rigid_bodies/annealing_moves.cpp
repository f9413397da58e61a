/*
 * Finds the places where a refined parameter stands in the model and changes them together, each
 * by its own multiplier. Build_Annealing_Locations stores those places per search slot, and
 * Apply_Annealing_Shift moves them by a shift using tables of that form. Master_Value and
 * Apply_Parameter_Value do without the map and search the number tables directly. Further
 * locations of a slot are found through a running position, so slots must be applied in the order
 * in which they were built, with pos carried from one call to the next.
 */
#include "rigid_bodies/annealing_moves.h"

#include <cmath>
#include <cstdlib>

#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {

namespace {

// Atoms of all phases stand in one list. With 3 and 5 atoms in the first two phases, phase 3 has
// offset 8 and its first atom is number 9.
int atom_offset(int phase) {
    int o = 0;
    for (int q = 1; q < phase; ++q) o += Phase_Records[static_cast<std::size_t>(q - 1)].Nat;
    return o;
}

// Null when the phase's set number is outside 1 to Max_Domain_Sets, so callers must test the
// result before use.
Magnetic_Domain_Set* domain_set(int phase) {
    const int d = Phase_Records[static_cast<std::size_t>(phase - 1)].Domain_Set_Number;
    if (d < 1 || d > Max_Domain_Sets) return nullptr;
    return &Magnetic_Domain_Sets[static_cast<std::size_t>(d - 1)];
}

// The numbers are held as real values and are rounded before they are compared with an integer
// parameter number.
int domain_number(const Magnetic_Domain_Set& s, int r, int c) {
    return static_cast<int>(std::lround(s.Parameter_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
}

// With three domains, e = 5 is the second domain of column 2. The result is a reference, so the
// caller changes the set itself; e must lie between 1 and twice the domain count.
float& population(Magnetic_Domain_Set& s, int e) {
    const int n = s.Domain_Count;
    return e <= n ? s.Population[static_cast<std::size_t>(e - 1)][0] : s.Population[static_cast<std::size_t>(e - n - 1)][1];
}
float population_multiplier(const Magnetic_Domain_Set& s, int e) {
    const int n = s.Domain_Count;
    return e <= n ? s.Code[static_cast<std::size_t>(e - 1)][0] : s.Code[static_cast<std::size_t>(e - n - 1)][1];
}

Phase_Pattern_Slots& slots_of(int pattern, int phase) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
}
const std::array<int, N_Phase_Slots>& numbers_of(int pattern, int phase) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
}

// SHF and IANA are each tested against their own size, so a number outside one of them leaves that
// one alone.
void set_seen(int n, float shift) {
    if (n >= 1 && static_cast<std::size_t>(n) <= SHF.size()) SHF[static_cast<std::size_t>(n - 1)] = shift;
    if (n >= 1 && static_cast<std::size_t>(n) <= IANA.size()) IANA[static_cast<std::size_t>(n - 1)] = 1;
}

}  // namespace

// Looks for each slot's number among the atoms first, then the phase slots, then the domains, and
// stops at the first kind that has it; places in a later kind are not entered. The assignments at
// the start also discard entries appended by an earlier build.
void Build_Annealing_Locations(int pattern, int phase, int nslots) {
    Annealing_Location_Map& m = Annealing_Locations;
    const auto n = static_cast<std::size_t>(std::max(0, nslots));
    m.Atom_Codes.assign(n, 0);
    m.Phase_Slots.assign(n, 0);
    m.Domain_Entries.assign(n, 0);
    m.Count.assign(n, 0);
    const int offset = atom_offset(phase);
    const int nat = Phase_Records[static_cast<std::size_t>(phase - 1)].Nat;
    for (int i = 1; i <= nslots; ++i) {
        const int par = ILI[static_cast<std::size_t>(i - 1)];
        std::vector<int> atoms, slots, domains;
        // Atom 2, column 1 gives the code 131, which the shift routine takes apart again with / 65
        // and % 65. This holds only while column numbers stay below 65.
        for (int a = offset + 1; a <= offset + nat; ++a)
            for (int c = 1; c <= N_Atom_Columns; ++c)
                if (Atom_Numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c - 1)] == par)
                    atoms.push_back(65 * a + c);
        if (atoms.empty()) {
            const auto& nums = numbers_of(pattern, phase);
            for (int s = 1; s <= N_Phase_Slots; ++s)
                if (nums[static_cast<std::size_t>(s - 1)] == par) slots.push_back(s);
        }
        if (atoms.empty() && slots.empty()) {
            if (const Magnetic_Domain_Set* d = domain_set(phase)) {
                for (int r = 0; r < d->Domain_Count; ++r)
                    for (int c = 0; c < 2; ++c)
                        if (domain_number(*d, r, c) == par) domains.push_back(c * d->Domain_Count + r + 1);
            }
        }
        // With two slots and three atom places for slot 1, the first place goes to entry 1 and the
        // others to new entries 3 and 4. The table passed in must be one of the three of the map,
        // since table.back() relies on the entry just appended to it.
        const auto place = [&](std::vector<int>& table, const std::vector<int>& found) {
            if (found.empty()) return;
            table[static_cast<std::size_t>(i - 1)] = found[0];
            for (std::size_t k = 1; k < found.size(); ++k) {
                // Every table keeps one numbering of the appended entries.
                m.Atom_Codes.push_back(0);
                m.Phase_Slots.push_back(0);
                m.Domain_Entries.push_back(0);
                table.back() = found[k];
            }
        };
        if (!atoms.empty()) {
            place(m.Atom_Codes, atoms);
            // The count includes the first location. A number found nowhere keeps the count 0 and
            // zeros in all three tables.
            m.Count[static_cast<std::size_t>(i - 1)] = static_cast<int>(atoms.size());
        } else if (!slots.empty()) {
            place(m.Phase_Slots, slots);
            m.Count[static_cast<std::size_t>(i - 1)] = -static_cast<int>(slots.size());
        } else if (!domains.empty()) {
            place(m.Domain_Entries, domains);
            m.Count[static_cast<std::size_t>(i - 1)] = -static_cast<int>(domains.size());
        }
    }
}

// The table that has a nonzero entry at the slot decides which kind of place is moved, with atoms
// tested first.
void Apply_Annealing_Shift(int pattern, int phase, int slot, int& pos, int count, const std::vector<int>& atom_codes,
                           const std::vector<int>& phase_slots, const std::vector<int>& domain_entries, float& shift,
                           bool& halved) {
    halved = false;
    // An index outside the table reads as 0, which stands for no location.
    const auto at = [](const std::vector<int>& v, int i) { return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? v[static_cast<std::size_t>(i - 1)] : 0; };
    const auto move_atom = [&](int code) {
        const int a = code / 65, c = code % 65;
        if (a < 1 || a > NATS || c < 1) return;
        Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        r.Atom_Parameter_Table[static_cast<std::size_t>(c - 1)] += shift * r.Atom_Code_Table[static_cast<std::size_t>(c - 1)];
    };
    const auto move_slot = [&](int s) {
        if (s < 1 || s > N_Phase_Slots) return;
        Phase_Pattern_Slots& p = slots_of(pattern, phase);
        p.Value[static_cast<std::size_t>(s - 1)] += shift * p.Code[static_cast<std::size_t>(s - 1)];
    };
    // A count of 0 gives -1 here, so the loops do not run and pos stays.
    const int further = std::abs(count) - 1;
    if (at(atom_codes, slot) != 0) {
        move_atom(at(atom_codes, slot));
        // With pos = 2 and two further places, entries 3 and 4 are read and pos becomes 4, where
        // the next slot takes over.
        for (int k = 1; k <= further; ++k) move_atom(at(atom_codes, pos + k));
        if (further > 0) pos += further;
        return;
    }
    if (at(phase_slots, slot) != 0) {
        move_slot(at(phase_slots, slot));
        for (int k = 1; k <= further; ++k) move_slot(at(phase_slots, pos + k));
        if (further > 0) pos += further;
        return;
    }
    Magnetic_Domain_Set* d = domain_set(phase);
    const int e = at(domain_entries, slot);
    if (d != nullptr && e >= 1 && d->Domain_Count >= 1) {
        const int N = d->Domain_Count, f = d->Two_Populations ? 1 : 0;
        // The last domain balances the others: in column 2 when the set has two populations,
        // otherwise in column 1.
        float& last = d->Population[static_cast<std::size_t>(N - 1)][static_cast<std::size_t>(f)];
        const float mult = population_multiplier(*d, e);
        float w = shift * mult;
        // Halving ends once the compensating population stays in [0, 1] (at the latest when
        // the shift has underflowed to zero, within 300 halvings of any finite value); a
        // start outside that range cannot be mended by halving and the move is left as it
        // is, and so is a shift that is not finite.
        const bool inside = last >= 0.0f && last <= 1.0f && std::isfinite(w);
        // With last = 0.1, multiplier 1 and shift 0.4, the trial values are -0.3, then -0.1, then
        // 0, so the move is made with a shift of 0.1 and the caller gets that value back.
        for (int guard = 0; inside && (last - w < 0.0f || last - w > 1.0f) && guard < 300; ++guard) {
            shift *= 0.5f;
            halved = true;
            w = shift * mult;
        }
        // What one population gains the last one loses, so the sum of the populations is kept.
        last -= w;
        population(*d, e) += w;
    }
    // pos steps past this slot's appended entries here too; otherwise the next slot would read
    // them as its own.
    if (further > 0) pos += further;
}

// Searches in the same order as Apply_Parameter_Value, so the value returned is that of the place
// which takes v there. When nothing is found, value is left as it was.
bool Master_Value(int pattern, int phase, int n, float& value) {
    const int offset = atom_offset(phase);
    const int nat = Phase_Records[static_cast<std::size_t>(phase - 1)].Nat;
    for (int a = offset + 1; a <= offset + nat; ++a)
        for (int c = 1; c <= N_Atom_Columns; ++c)
            if (Atom_Numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c - 1)] == n) {
                value = Atom_Records[static_cast<std::size_t>(a - 1)].Atom_Parameter_Table[static_cast<std::size_t>(c - 1)];
                return true;
            }
    const auto& nums = numbers_of(pattern, phase);
    for (int s = 1; s <= N_Phase_Slots; ++s)
        if (nums[static_cast<std::size_t>(s - 1)] == n) {
            value = slots_of(pattern, phase).Value[static_cast<std::size_t>(s - 1)];
            return true;
        }
    if (Magnetic_Domain_Set* d = domain_set(phase))
        for (int r = 0; r < d->Domain_Count; ++r)
            for (int c = 0; c < 2; ++c)
                if (domain_number(*d, r, c) == n) {
                    value = d->Population[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    return true;
                }
    return false;
}

void Apply_Parameter_Value(int pattern, int phase, int n, float v) {
    bool master = false;
    float shift = 0.0f;
    // The first place met sets the shift for all the others. If it goes from 0.25 to 0.5, the
    // shift is 0.25, and a later place at 0.75 with multiplier -1 goes to 0.5. The first place's
    // own multiplier is not used.
    const auto apply = [&](float& value, float mult) {
        if (!master) {
            shift = v - value;
            value = v;
            master = true;
            set_seen(n, shift);
        } else {
            value += mult * shift;
        }
    };
    const int offset = atom_offset(phase);
    const int nat = Phase_Records[static_cast<std::size_t>(phase - 1)].Nat;
    for (int a = offset + 1; a <= offset + nat; ++a)
        for (int c = 1; c <= N_Atom_Columns; ++c)
            if (Atom_Numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c - 1)] == n) {
                Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
                apply(r.Atom_Parameter_Table[static_cast<std::size_t>(c - 1)], r.Atom_Code_Table[static_cast<std::size_t>(c - 1)]);
            }
    const auto& nums = numbers_of(pattern, phase);
    Phase_Pattern_Slots& p = slots_of(pattern, phase);
    for (int s = 1; s <= N_Phase_Slots; ++s)
        if (nums[static_cast<std::size_t>(s - 1)] == n)
            apply(p.Value[static_cast<std::size_t>(s - 1)], p.Code[static_cast<std::size_t>(s - 1)]);
    // The first place may already have been met among the atoms or slots, in which case the
    // populations move by multiplier and shift only.
    if (Magnetic_Domain_Set* d = domain_set(phase))
        for (int r = 0; r < d->Domain_Count; ++r)
            for (int c = 0; c < 2; ++c)
                if (domain_number(*d, r, c) == n)
                    apply(d->Population[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)],
                          d->Code[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
}

}  // namespace korvane
