// Refinement code words as the pages read them: packing, splitting, the state text of a
// code and the lists of refinable parameters by kind.
#include <algorithm>
#include <cmath>
#include <algorithm>
#include <string>

#include "control_file/parameter_names.h"
#include "pardit/model/code_words.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/pardit_state.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;

namespace {

// Treats a refinement code as ten times a parameter number plus a multiplier, the sign of the
// multiplier being carried by the whole word: -30.5 is number 3 with multiplier -0.5. Codes with
// the same number are tied together, which is found by scanning the stored codes afresh at each
// question, as nothing is cached. The lists of refinable names are gathered from the same tables
// into shared state, one kind per call, and stay there until released. Rounding comes before the
// division, so 19.9999 counts as number 2.
int number_by_rounding(float c) { return static_cast<int>(std::fabs(c) + 0.5f) / 10; }
// Not interchangeable with the rounded form: 21.0 gives 2 in both, but 19.9999 gives 1 here and 2
// there.
int number_by_truncation(float c) { return static_cast<int>(std::fabs(c) / 10.0f); }

int phases() { return std::clamp(Run_Flags.Nph, 0, NPHT); }  // a phase count above NPHT would read past Phase_Records
int patterns() { return std::clamp(Run_Flags.NPATT, 0, Max_Editor_Patterns); }  // a pattern count above the tables would read past the pattern records

// Visits every stored code: atom codes and vector components of each phase, then the
// phase-and-pattern codes and the global codes of each pattern.
template <class F>
void each_code(F&& f) {
    // The atoms of all phases lie one after another in a single array. With 3 atoms in phase 1 and
    // 2 in phase 2, the phases own entries 0 to 2 and 3 to 4.
    int first = 0;
    for (int k = 1; k <= phases(); ++k) {
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(k - 1)];
        // A negative atom count is taken as none, so the start of the next phase never moves
        // backwards.
        const int nat = std::max(r.Nat, 0);
        for (int a = first; a < std::min(first + nat, NATS); ++a)  // more atoms than NATS would read past Atom_Records
            for (float c : Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table) f(c);
        first += nat;
        for (const Propagation_Vector& v : r.Propagation_Vectors)
            for (int i = 0; i < 3; ++i) f(v.Code[i]);
    }
    for (int p = 1; p <= patterns(); ++p) {
        for (int k = 1; k <= phases(); ++k)
            for (float c : Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)].Code)
                f(c);
        for (float c : Pattern_Records[static_cast<std::size_t>(p - 1)].Global_Codes) f(c);
    }
}

// Walks through all codes of all phases and patterns on every call, so its cost grows with the
// whole model.
int count_number(int n) {
    int k = 0;
    each_code([&](float c) {
        if (number_by_truncation(c) == n) ++k;
    });
    return k;
}

// A name in its field of 20 characters, blank-padded.
std::string name20(const std::string& s) {
    std::string n = s.substr(0, std::min<std::size_t>(20, s.size()));
    n.resize(20, ' ');
    return n;
}

}  // namespace

// Number 3 with multiplier 0.5 gives 30.5, with -0.5 it gives -30.5. For Split_Code_Word to return
// the same number, the size of the multiplier must stay below 9.5; above that the rounding reaches
// the next number.
Pcr_Code_Word Make_Code_Word(int n, float m) {
    const float v = static_cast<float>(n) * 10.0f + std::fabs(m);
    return m < 0.0f ? -v : v;
}

void Split_Code_Word(Pcr_Code_Word c, int& n, float& m) {
    n = number_by_rounding(c);
    // trunc cuts towards zero, so the multiplier keeps the sign of the word: -30.5 + 30 = -0.5.
    m = c - 10.0f * std::trunc(c / 10.0f);
}

// Returns how many other codes carry the number of c. The 1 subtracted is c itself, so c must be a
// stored code; 0 means that it is alone. The result -1 marks a code without a number, such as 0 or
// 1.0.
int Count_Shared_Code_Uses(Pcr_Code_Word c) {
    const int n = number_by_rounding(c);
    if (n == 0) return -1;
    return count_number(n) - 1;
}

std::string Code_State_Text(Pcr_Code_Word c) {
    const float a = std::fabs(c);
    if (a <= 0.001f) return "fixed";
    // A code of 1.0 is refined but has no number yet. Answering here, and for number 0 below,
    // avoids the scan of all codes.
    if (std::fabs(1.0f - a) <= 0.001f) return "refin";
    const int n = number_by_rounding(c);
    if (n == 0) return "refin";
    // Two uses, c included, are enough to make a constraint.
    return count_number(n) >= 2 ? "refco" : "refin";
}

// Only codes that already carry a number are listed: 1.0 rounds to number 0 and is left out, so
// the parameters have to be numbered first, as Dialog_Constraints does. An unknown kind changes
// nothing.
void Count_Refinable_Parameters(std::string_view kind) {
    // Two letters decide, in either case, so "glb" and "GL" both select the global parameters; a
    // shorter key is padded with blanks.
    std::string key(kind.substr(0, std::min<std::size_t>(2, kind.size())));
    key.resize(2, ' ');
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<std::string> names;
    std::string name;
    if (key == "gl") {
        for (int p = 1; p <= patterns(); ++p)
            for (int s = 1; s <= Max_Global_Parameters; ++s)
                if (number_by_rounding(Pattern_Records[static_cast<std::size_t>(p - 1)].Global_Codes[static_cast<std::size_t>(s - 1)]) != 0) {
                    Global_Parameter_Name(s, p, name);
                    names.push_back(name20(name));
                }
        Refinable_Global_Count = static_cast<int>(names.size());
        // When nothing is found the count becomes 0, but the list keeps its former content; the
        // other kinds do the same.
        if (!names.empty()) Refinable_Global_Names = names;
    } else if (key == "xl") {
        int first = 0;
        for (int k = 1; k <= phases(); ++k) {
            const int nat = std::max(Phase_Records[static_cast<std::size_t>(k - 1)].Nat, 0);
            for (int a = first; a < std::min(first + nat, NATS); ++a)  // more atoms than NATS would read past Atom_Records
                for (int s = 1; s <= N_Atom_Columns; ++s)
                    if (number_by_rounding(Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table[static_cast<std::size_t>(s - 1)]) != 0) {
                        // The atom is named by its 1-based place in the whole array, not within
                        // its phase, so the first atom after a phase of 3 is number 4.
                        Atom_Parameter_Name(a + 1, s, k, name);
                        names.push_back(name20(name));
                    }
            first += nat;
        }
        Refinable_Atom_Count = static_cast<int>(names.size());
        if (!names.empty()) Refinable_Atom_Names = names;
    } else if (key == "pa") {
        for (int p = 1; p <= patterns(); ++p)
            for (int k = 1; k <= phases(); ++k)
                for (int s = 1; s <= N_Phase_Slots; ++s)
                    if (number_by_rounding(Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)]
                                               .Code[static_cast<std::size_t>(s - 1)]) != 0) {
                        Profile_Parameter_Name(k, s, p, name);
                        names.push_back(name20(name));
                    }
        Refinable_Phase_Pattern_Count = static_cast<int>(names.size());
        if (!names.empty()) Refinable_Phase_Pattern_Names = names;
    } else if (key == "nv") {
        for (int k = 1; k <= phases(); ++k) {
            const auto& vs = Phase_Records[static_cast<std::size_t>(k - 1)].Propagation_Vectors;
            for (std::size_t v = 0; v < vs.size(); ++v)
                for (int i = 0; i < 3; ++i)
                    if (number_by_rounding(vs[v].Code[i]) != 0) {
                        // Vector and component indices are zero-based in the loops and 1-based in
                        // the name.
                        pardit::Kvector_Parameter_Name(k, static_cast<int>(v) + 1, i + 1, name, 20);
                        names.push_back(name20(name));
                    }
        }
        Refinable_Kvector_Count = static_cast<int>(names.size());
        if (!names.empty()) Refinable_Kvector_Names = names;
    }
}

// Empties the names but leaves the four counts. Since an empty result does not overwrite a list,
// clearing here keeps old names out of the next use of the page.
void Release_Parameter_Name_Lists() {
    Refinable_Global_Names.clear();
    Refinable_Atom_Names.clear();
    Refinable_Phase_Pattern_Names.clear();
    Refinable_Kvector_Names.clear();
}

}  // namespace pardit
