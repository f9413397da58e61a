#include "control_file/refinement_codes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

namespace korvane {

namespace {

constexpr float Deg_To_Rad = 0.017453292f;

int phase_count() { return std::clamp(Run_Flags.Nph, 0, NPHT); }  // Nph past NPHT would read past Phase_Records
int pattern_count() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }  // NPATT past Max_Patterns would read past Pattern_Records
int atom_count(int ph) { return std::max(Phase_Records[ph].Nat, 0); }
int vector_count(int ph) {
    const Phase_Record& r = Phase_Records[ph];
    return std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // Nvk past the vectors held would read past Propagation_Vectors
}
Magnetic_Domain_Set* domain_set(int ph) {
    const int n = Phase_Records[ph].Domain_Set_Number;
    return n >= 1 && n <= Max_Domain_Sets ? &Magnetic_Domain_Sets[n - 1] : nullptr;
}
int domain_count(const Magnetic_Domain_Set& s) { return std::clamp(s.Domain_Count, 0, Max_Domains); }  // a domain count past Max_Domains would read past the domain tables
bool profile_matching(int ph) {
    const int j = std::abs(Phase_Records[ph].Jbt);
    return j == 2 || j == 3;
}

// The decoding of one run: the largest number met and the first failure.
struct Decoding {
    int largest = 0;
    bool failed = false;
};

void record_failure(Decoding& d, float code) {
    d.failed = true;
    odx::FindFMT_Status = 100;
    odx::FindFMT_Message_Lines.nlines = 2;
    odx::FindFMT_Message_Lines.line[0] = rt::format("(a,f12.2)", "                        Error in a code: ", code);
    odx::FindFMT_Message_Lines.line[1] = rt::format("(a,i4)", "    The maximum number of parameters is: ", MaxPARAM);
}

void seed(int n, float m, float value) {
    if (n < 0 || static_cast<std::size_t>(n) >= VALX.size()) return;  // a parameter past VALX would write past the values
    if (std::fabs(VALX[n]) <= 1.0e-6f && m > 0.0f) VALX[n] = value;
}

// Splits one code word into its number and multiplier; false (store untouched) when
// the number is beyond MaxPARAM or the word is no number at all.
template <class Number>
bool decode_word(float& code, Number& number, float value, Decoding& d) {
    const float a = std::fabs(code);
    const float q = a / 10.0f;
    if (!(q < static_cast<float>(MaxPARAM) + 1.0f)) {  // also NaN and values beyond int
        record_failure(d, code);
        return false;
    }
    const int n = static_cast<int>(q);
    d.largest = std::max(d.largest, n);
    const float s = code < 0.0f ? -1.0f : 1.0f;
    const float m = (a - 10.0f * static_cast<float>(n)) * s;
    number = static_cast<Number>(n);
    code = m;
    seed(n, m, value);
    return true;
}

// Keeps the imaginary moment perpendicular to the real one (phases with Hel = 1).
void perpendicular_moments(Atom_Record& at, std::array<int, N_Atom_Columns>& num, int jbt, float ca, float cb,
                           float cg) {
    auto& v = at.Atom_Parameter_Table;  // V6..V11 at [5]..[10]
    if (jbt == 1 && num[7] != 0) {
        const float den = v[5] * cb + v[7] + v[6] * ca;
        if (den != 0.0f) {
            v[10] = -(v[8] * v[5] + v[9] * v[6] + (v[9] * v[5] + v[8] * v[6]) * cg + (v[8] * cb + v[9] * ca) * v[7]) /
                    den;
        }
        at.Atom_Code_Table[10] = 0.0f;
        num[10] = 0;
    } else if (jbt == -1 && num[6] != 0) {
        if (std::fabs(v[7] - v[10]) <= 90.0f) {
            const float s8 = std::sin(v[7] * Deg_To_Rad), s11 = std::sin(v[10] * Deg_To_Rad);
            if (s8 != 0.0f && s11 != 0.0f) {
                const float arg = std::clamp(
                    -(std::cos(v[7] * Deg_To_Rad) / s8) * (std::cos(v[10] * Deg_To_Rad) / s11), -1.0f, 1.0f);
                v[9] = v[6] + std::acos(arg) / Deg_To_Rad;
            }
        } else {
            v[10] = v[7] + 90.0f;
            v[9] = v[6];
        }
        at.Atom_Code_Table[9] = 0.0f;
        num[9] = 0;
    }
}

// Sub-steps 2 to 6 for the atoms of one phase; false after a bad code.
bool decode_atoms(int ph, int nat, int offset, bool inactive, Decoding& d) {
    const Phase_Record& r = Phase_Records[ph];
    if (profile_matching(ph)) return true;
    float ca = 0.0f, cb = 0.0f, cg = 0.0f;
    if (r.Hel == 1) {
        const auto& cell = Phase_Pattern_Parameters[ph][0].Value;
        ca = std::cos(cell[8] * Deg_To_Rad);
        cb = std::cos(cell[9] * Deg_To_Rad);
        cg = std::cos(cell[10] * Deg_To_Rad);
    }
    int level = 0;
    for (int i = offset; i < std::min(offset + nat, NATS); ++i) {  // atoms past NATS would read past the atom tables
        Atom_Record& at = Atom_Records[i];
        auto& num = Atom_Numbers[i];
        if (at.N_t == 2 || at.N_t == 3) level = std::max(level, 1);
        if (at.N_t == 4 || at.N_t == 5) level = std::max(level, 3);
        for (int k = 0; k < N_Atom_Columns; ++k) {
            if (inactive) at.Atom_Code_Table[k] = 0.0f;
            if (!decode_word(at.Atom_Code_Table[k], num[k], at.Atom_Parameter_Table[k], d)) {
                Atom_Line_Level[ph] = level;
                return false;
            }
            if (k >= 8 && k <= 10 && std::fabs(at.Atom_Parameter_Table[k]) >= 1.0e-9f && r.Jbt != 4)
                level = std::max(level, 2);
        }
        if (r.Hel == 1) perpendicular_moments(at, num, r.Jbt, ca, cb, cg);
    }
    if (std::abs(r.Jbt) == 4) level = std::max(level, 1);
    Atom_Line_Level[ph] = level;
    return true;
}

bool decode_vectors(int ph, bool inactive, Decoding& d) {
    Phase_Record& r = Phase_Records[ph];
    for (int v = 0; v < vector_count(ph); ++v) {
        auto& pv = r.Propagation_Vectors[v];
        for (int c = 0; c < 3; ++c) {
            if (inactive) pv.Code[c] = 0.0f;
            if (!decode_word(pv.Code[c], Propagation_Vector_Numbers[ph][v][c], pv.Value[c], d)) return false;
        }
    }
    return true;
}

bool decode_domains(int ph, Decoding& d) {
    Magnetic_Domain_Set* s = domain_set(ph);
    if (!s) return true;
    const int n = domain_count(*s);
    if (n == 0) return true;
    if (!s->Two_Populations) {
        for (int i = 0; i < n; ++i) s->Code[i][1] = 0.0f;
        s->Code[n - 1][0] = 0.0f;
    } else {
        s->Code[n - 1][1] = 0.0f;
    }
    const int values = s->Two_Populations ? 2 : 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < values; ++j)
            if (!decode_word(s->Code[i][j], s->Parameter_Number[i][j], s->Population[i][j], d)) return false;
    return true;
}

bool decode_patterns(Decoding& d) {
    for (int p = 0; p < pattern_count(); ++p) {
        const bool excluded = Pattern_Records[p].Flag == 0;
        if (p < Max_Phase_Patterns) {
            for (int ph = 0; ph < phase_count(); ++ph) {
                auto& slots = Phase_Pattern_Parameters[ph][p];
                auto& num = Phase_Pattern_Numbers[ph][p];
                for (int k = 0; k < N_Phase_Slots; ++k) {
                    if (excluded) slots.Code[k] = 0.0f;
                    if (!decode_word(slots.Code[k], num[k], slots.Value[k], d)) return false;
                }
            }
        }
        Pattern_Record& pr = Pattern_Records[p];
        for (int k = 0; k < Max_Global_Parameters; ++k) {
            if (excluded) pr.Global_Codes[k] = 0.0f;
            if (!decode_word(pr.Global_Codes[k], pr.Global_Numbers[k], pr.Global_Parameters[k], d)) return false;
        }
    }
    return true;
}

void set_inactive_phases() {
    for (int ph = 0; ph < NPHT; ++ph) {
        bool active = false;
        for (int p = 0; p < std::min(pattern_count(), Max_Phase_Patterns); ++p)  // patterns past Max_Phase_Patterns would read past the phase-pattern blocks
            if (Phase_Records.Peek(ph).Pattern[p].Contribution + Pattern_Records.Peek(p).Flag == 2) active = true;
        Phase_Inactive[ph] = !active;
    }
}

// Steps 2 to 4 of the decoding; false after a failure outside the atom slots.
bool decode_all(Decoding& d) {
    set_inactive_phases();
    int offset = 0;
    for (int ph = 0; ph < phase_count(); ++ph) {
        const int nat = atom_count(ph);
        decode_atoms(ph, nat, offset, Phase_Inactive[ph], d);  // a bad atom code ends this phase's atoms only
        offset += nat;
        if (!decode_vectors(ph, Phase_Inactive[ph], d)) return false;
        if (!decode_domains(ph, d)) return false;
    }
    return decode_patterns(d);
}

// Calls f(multiplier, number, value) for every slot in the order of the automatic
// numbering: global slots of every pattern, then per phase its phase-and-pattern
// slots, propagation-vector components, domain populations and atoms. The atoms of
// profile-matching phases hold undecoded code words and take no part: read as
// multipliers, a code word such as 11.00 would be given a new number and its multiplier
// cut to 10.00, so that the phase's atoms, never refined, would come back from the
// encoding as refined parameters with wrong codes.
template <class F>
void visit_slots(F&& f) {
    for (int p = 0; p < pattern_count(); ++p) {
        Pattern_Record& pr = Pattern_Records[p];
        for (int k = 0; k < Max_Global_Parameters; ++k) f(pr.Global_Codes[k], pr.Global_Numbers[k], pr.Global_Parameters[k]);
    }
    int offset = 0;
    for (int ph = 0; ph < phase_count(); ++ph) {
        for (int p = 0; p < std::min(pattern_count(), Max_Phase_Patterns); ++p) {  // patterns past Max_Phase_Patterns would read past the phase-pattern blocks
            auto& slots = Phase_Pattern_Parameters[ph][p];
            auto& num = Phase_Pattern_Numbers[ph][p];
            for (int k = 0; k < N_Phase_Slots; ++k) f(slots.Code[k], num[k], slots.Value[k]);
        }
        Phase_Record& r = Phase_Records[ph];
        for (int v = 0; v < vector_count(ph); ++v)
            for (int c = 0; c < 3; ++c)
                f(r.Propagation_Vectors[v].Code[c], Propagation_Vector_Numbers[ph][v][c], r.Propagation_Vectors[v].Value[c]);
        if (Magnetic_Domain_Set* s = domain_set(ph)) {
            for (int i = 0; i < domain_count(*s); ++i)
                for (int j = 0; j < 2; ++j) f(s->Code[i][j], s->Parameter_Number[i][j], s->Population[i][j]);
        }
        const int nat = atom_count(ph);
        if (!profile_matching(ph)) {
            for (int i = offset; i < std::min(offset + nat, NATS); ++i)  // atoms past NATS would read past the atom tables
                for (int k = 0; k < N_Atom_Columns; ++k)
                    f(Atom_Records[i].Atom_Code_Table[k], Atom_Numbers[i][k], Atom_Records[i].Atom_Parameter_Table[k]);
        }
        offset += nat;
    }
}

int as_number(int n) { return n; }
int as_number(float n) { return static_cast<int>(n); }

float encode_word(float m, float number_times_ten, bool numbered) {
    const float s = m < 0.0f ? -1.0f : 1.0f;
    if (!numbered) return Run_Flags.Aut ? m : 0.0f;
    return (number_times_ten + std::fabs(m)) * s;
}
float encode(float m, int n) { return encode_word(m, static_cast<float>(10 * n), n != 0); }
float encode(float m, float n) { return encode_word(m, 10.0f * n, n != 0.0f); }

}  // namespace

void Decode_Phase_Atom_Codes(int phase, int atom_count_, int atom_offset, int& largest, bool inactive) {
    if (phase < 1 || phase > NPHT) return;  // no such phase record: it would be read outside the table
    Decoding d;
    d.largest = largest;
    decode_atoms(phase - 1, atom_count_, atom_offset, inactive, d);
    largest = d.largest;
}

void Decode_Codes_Basic(int& largest) {
    Decoding d;
    decode_all(d);
    largest = d.largest;
}

void Largest_Code_Number(int& largest) {
    largest = 0;
    auto take = [&](float c) {
        const float q = std::fabs(c) / 10.0f;
        if (q < 2147483520.0f) largest = std::max(largest, static_cast<int>(q));
    };
    int offset = 0;
    for (int ph = 0; ph < phase_count(); ++ph) {
        const int nat = atom_count(ph);
        for (int i = offset; i < std::min(offset + nat, NATS); ++i)  // atoms past NATS would read past the atom tables
            for (float c : Atom_Records[i].Atom_Code_Table) take(c);
        offset += nat;
        if (Magnetic_Domain_Set* s = domain_set(ph))
            for (int i = 0; i < domain_count(*s); ++i) take(s->Code[i][0]), take(s->Code[i][1]);
        for (int p = 0; p < std::min(pattern_count(), Max_Phase_Patterns); ++p)  // patterns past Max_Phase_Patterns would read past the phase-pattern blocks
            for (float c : Phase_Pattern_Parameters[ph][p].Code) take(c);
    }
    for (int p = 0; p < pattern_count(); ++p)
        for (float c : Pattern_Records[p].Global_Codes) take(c);
}

void Auto_Number_Parameters(int largest) {
    const int N = std::max(largest, 0);
    std::vector<char> used(static_cast<std::size_t>(N) + 1, 0);
    visit_slots([&](float&, auto& number, float&) {
        const int n = as_number(number);
        if (n >= 1 && n <= N) used[n] = 1;
    });
    std::vector<int> free_numbers;
    for (int n = 1; n <= N; ++n)
        if (!used[n]) free_numbers.push_back(n);
    const int used_count = N - static_cast<int>(free_numbers.size());

    std::size_t next_free = 0;
    int beyond = 0;  // new numbers given after N
    int given = 0;
    auto give = [&](float value) {
        int n;
        if (next_free < free_numbers.size()) {
            n = free_numbers[next_free++];
        } else {
            n = N + (++beyond);
        }
        ++given;
        if (n >= 0 && static_cast<std::size_t>(n) < VALX.size()) VALX[n] = value;
        return n;
    };
    visit_slots([&](float& m, auto& number, float& value) {
        if (std::fabs(m) > 0.001f && as_number(number) == 0) {
            if (std::fabs(m) > 1.001f) m = (std::fabs(m) - 1.0f) * (m < 0.0f ? -1.0f : 1.0f);
            using Number = std::remove_reference_t<decltype(number)>;
            number = static_cast<Number>(give(value));
        }
    });

    if (next_free >= free_numbers.size()) {
        Run_Flags.Refined_Parameter_Count = N + beyond;
        return;
    }
    Run_Flags.Refined_Parameter_Count = used_count + given;
    // Move the highest numbers down into the free numbers left.
    const int moves = N - Run_Flags.Refined_Parameter_Count;
    for (int n = N; n > N - moves && next_free < free_numbers.size(); --n) {
        const int target = free_numbers[next_free];
        bool carried = false;
        visit_slots([&](float& m, auto& number, float& value) {
            if (as_number(number) != n) return;
            using Number = std::remove_reference_t<decltype(number)>;
            number = static_cast<Number>(target);
            if (m > 0.0f && static_cast<std::size_t>(target) < VALX.size()) VALX[target] = value;
            carried = true;
        });
        if (carried) ++next_free;
    }
}

void Decode_Refinement_Codes() {
    const bool restore = !Run_Flags.Aut && Run_Flags.Refined_Parameter_Count == 0;
    int taking_part = 0;
    for (int p = 0; p < pattern_count(); ++p) taking_part += Pattern_Records[p].Flag;
    if (taking_part < pattern_count()) Run_Flags.Aut = true;

    Decoding d;
    decode_all(d);
    Codes_Decoded = true;
    if (d.failed) return;
    if (Run_Flags.Aut) Auto_Number_Parameters(d.largest);
    Maximum_Lcode = d.largest;
    if (restore) {
        Run_Flags.Refined_Parameter_Count = 0;
        Run_Flags.Aut = false;
    }
}

void Encode_Refinement_Codes() {
    int offset = 0;
    for (int ph = 0; ph < phase_count(); ++ph) offset += atom_count(ph);
    for (int i = 0; i < std::min(offset, NATS); ++i)  // an offset past NATS would read past the atom tables
        for (int k = 0; k < N_Atom_Columns; ++k)
            Atom_Records[i].Atom_Code_Table[k] = encode(Atom_Records[i].Atom_Code_Table[k], Atom_Numbers[i][k]);
    for (int ph = 0; ph < phase_count(); ++ph) {
        for (int p = 0; p < std::min(pattern_count(), Max_Phase_Patterns); ++p) {  // patterns past Max_Phase_Patterns would read past the phase-pattern blocks
            auto& slots = Phase_Pattern_Parameters[ph][p];
            for (int k = 0; k < N_Phase_Slots; ++k) slots.Code[k] = encode(slots.Code[k], Phase_Pattern_Numbers[ph][p][k]);
        }
        Phase_Record& r = Phase_Records[ph];
        for (int v = 0; v < vector_count(ph); ++v)
            for (int c = 0; c < 3; ++c)
                r.Propagation_Vectors[v].Code[c] = encode(r.Propagation_Vectors[v].Code[c], Propagation_Vector_Numbers[ph][v][c]);
        if (Magnetic_Domain_Set* s = domain_set(ph))
            for (int i = 0; i < domain_count(*s); ++i)
                for (int j = 0; j < 2; ++j) s->Code[i][j] = encode(s->Code[i][j], s->Parameter_Number[i][j]);
    }
    for (int p = 0; p < pattern_count(); ++p) {
        Pattern_Record& pr = Pattern_Records[p];
        for (int k = 0; k < Max_Global_Parameters; ++k) pr.Global_Codes[k] = encode(pr.Global_Codes[k], pr.Global_Numbers[k]);
    }
    Codes_Decoded = false;
}

void Flag_Fixed_Structure_Phases() {
    int offset = 0;
    for (int ph = 0; ph < phase_count(); ++ph) {
        const Phase_Record& r = Phase_Records[ph];
        const int nat = atom_count(ph);
        bool refined = false;
        for (int i = offset; i < std::min(offset + nat, NATS) && !refined; ++i)  // atoms past NATS would read past the atom tables
            for (int n : Atom_Numbers[i])
                if (n != 0) refined = true;
        offset += nat;
        const int j = std::abs(r.Jbt);
        if (!refined && (j == 4 || j == 6) && r.Furth > 0) {
            const int last = std::min(Last_Fixed_Slot + r.Furth, N_Phase_Slots);  // slots past N_Phase_Slots would read past the phase slots
            for (int k = Last_Fixed_Slot; k < last; ++k)
                if (Phase_Pattern_Numbers[ph][0][k] != 0) refined = true;
        }
        if (!refined) Fixed_Structure[ph] = true;
    }
}

}  // namespace korvane
