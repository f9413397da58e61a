#include "rigid_bodies/search_configurations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "math/random_deviates.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

int nsolu() { return std::clamp(Run_Flags.Nsolu, 0, Max_Stored_Solutions); }  // Nsolu past Max_Stored_Solutions would read past SOLUC

bool selected(int p) {
    return p >= 1 && static_cast<std::size_t>(p) <= NUMPAR.size() && NUMPAR[static_cast<std::size_t>(p - 1)] != 0;
}

void clear_seen() {
    std::fill(IANA.data.begin(), IANA.data.end(), 0);
}
// A parameter number past the work arrays would read beyond them.
bool seen(int p) { return static_cast<std::size_t>(p) <= IANA.size() && IANA[static_cast<std::size_t>(p - 1)] != 0; }

// Visits the phase's locations in the fixed order: atoms (64 columns each), then the
// phase's slots in the pattern, then (when asked) its domain populations.
template <class Visit>
void for_each_location(int pattern, int phase, int offset, int nat, bool domains, Visit&& visit) {
    for (int a = offset + 1; a <= offset + nat; ++a) {
        Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        for (int c = 0; c < N_Atom_Columns; ++c)
            visit(r.Atom_Parameter_Table[static_cast<std::size_t>(c)], Atom_Numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c)],
                  r.Atom_Code_Table[static_cast<std::size_t>(c)]);
    }
    Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    const auto& nums = Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    for (int k = 0; k < N_Phase_Slots; ++k) visit(s.Value[static_cast<std::size_t>(k)], nums[static_cast<std::size_t>(k)], s.Code[static_cast<std::size_t>(k)]);
    if (!domains) return;
    const int d = Phase_Records[static_cast<std::size_t>(phase - 1)].Domain_Set_Number;
    if (d < 1 || d > Max_Domain_Sets) return;
    Magnetic_Domain_Set& m = Magnetic_Domain_Sets[static_cast<std::size_t>(d - 1)];
    for (int r = 0; r < m.Domain_Count; ++r)
        for (int c = 0; c < 2; ++c)
            visit(m.Population[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)],
                  static_cast<int>(std::lround(m.Parameter_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])),
                  m.Code[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
}

// One pass of new values: value(p) gives parameter p at its first location.
template <class Value>
void pass(int pattern, int phase, int offset, int nat, bool domains, Value&& value) {
    clear_seen();
    for_each_location(pattern, phase, offset, nat, domains, [&](float& v, int p, float mult) {
        if (p == 0 || !selected(p)) return;
        const auto k = static_cast<std::size_t>(p - 1);
        if (k >= SHF.size()) return;  // past the work arrays: it would write beyond them
        if (!seen(p)) {
            const float nv = value(p);
            SHF[k] = nv - v;
            v = nv;
            IANA[k] = 1;
        } else {
            v += mult * SHF[k];
        }
    });
}

template <class T>
void ensure_vector(Dyn_Array<T>& a, int rows) {
    if (static_cast<int>(a.size()) >= rows) return;
    a.allocated = true;
    a.rank = 1;
    a.n1 = rows;
    a.data.resize(static_cast<std::size_t>(rows));
}

}  // namespace

void Prepare_Solution_Table() {
    const int rows = std::max({MaxPARAM, static_cast<int>(NUMPAR.size()), 1});
    ensure_vector(IANA, rows);
    ensure_vector(SHF, rows);
    if (!SOLUC.allocated || SOLUC.n1 < rows || SOLUC.n2 < Max_Stored_Solutions) {  // a SOLUC smaller than the solutions would be written past
        SOLUC.allocated = true;
        SOLUC.rank = 2;
        SOLUC.n1 = rows;
        SOLUC.n2 = Max_Stored_Solutions;
        SOLUC.data.assign(static_cast<std::size_t>(rows) * Max_Stored_Solutions, 0.0f);
    }
}

float& Solution_Value(int parameter, int solution) {
    // Outside the table a read or write would go past SOLUC: it gets a scratch 0.
    static float none = 0.0f;
    if (parameter < 1 || parameter > SOLUC.n1 || solution < 1 || solution > SOLUC.n2) return none = 0.0f;
    return SOLUC(parameter - 1, solution - 1);
}

void Random_Configuration(int pattern, int phase, int offset, int nat) {
    Prepare_Solution_Table();
    pass(pattern, phase, offset, nat, false, [](int p) {
        const auto k = static_cast<std::size_t>(p - 1);
        return VLIM1[k] + (VLIM2[k] - VLIM1[k]) * odx::random_uniform();
    });
}

void Store_Best_Configuration(int pattern, int position, int number, int phase, int offset, int nat, float cost,
                              bool list) {
    Prepare_Solution_Table();
    const int n = nsolu();
    // A position outside the ten columns of the list would write past SOLCOST and SOLUC.
    if (position < 1 || position > Max_Stored_Solutions) return;
    clear_seen();
    for (int i = n; i >= position + 1; --i) {
        SOLCOST[static_cast<std::size_t>(i - 1)] = SOLCOST[static_cast<std::size_t>(i - 2)];
        for (int p = 1; p <= SOLUC.n1; ++p) SOLUC(p - 1, i - 1) = SOLUC(p - 1, i - 2);
    }
    SOLCOST[static_cast<std::size_t>(position - 1)] = cost;
    // The value at the first location of every selected parameter.
    for_each_location(pattern, phase, offset, nat, true, [&](float& v, int p, float) {
        if (p == 0 || !selected(p) || seen(p)) return;
        Solution_Value(p, position) = v;
        IANA[static_cast<std::size_t>(p - 1)] = 1;
    });
    if (list) {
        if (number != 1) Write_Message_Value(" -> Parameters of configuration no.: ", number, 0.0f, 1);
        const int ns = Run_Flags.NSELPAR();
        for (int b = 1; b <= ns; b += 8) {
            std::string nums, vals;
            for (int i = b; i <= std::min(ns, b + 7); ++i) {  // the last line is short; eight would read past the solutions
                const int p = ILI[static_cast<std::size_t>(i - 1)];
                nums += rt::format("(I9)", p);
                vals += rt::format("(F9.4)", Solution_Value(p, position));
            }
            Write_Message(nums);
            Write_Message(vals);
        }
    }
}

void Restore_Best_Configuration(int pattern, int phase, int offset, int nat) {
    Prepare_Solution_Table();
    pass(pattern, phase, offset, nat, true, [](int p) { return Solution_Value(p, 1); });
}

}  // namespace korvane
