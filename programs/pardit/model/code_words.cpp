#include "pardit/model/code_words.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_file/constraint_driver.h"
#include "control_file/parameter_names.h"
#include "control_file/refinement_codes.h"
#include "pardit/model/pcr_files.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;

namespace {

// Every code slot that the packing converts: the atoms of all phases, then per phase its
// vectors and domains, the phase-and-pattern slots of each pattern and the global slots.
template <class F>
void for_each_counted_code(F&& f) {
    const int phases = std::clamp(Run_Flags.Nph, 0, NPHT);  // a phase count above NPHT would read past Phase_Records
    const int patterns = std::clamp(Run_Flags.NPATT, 0, Max_Patterns);  // a pattern count above Max_Patterns would read past the pattern tables
    int atoms = 0;
    for (int ph = 0; ph < phases; ++ph) atoms += std::max(Phase_Records[static_cast<std::size_t>(ph)].Nat, 0);
    for (int i = 0; i < std::min(atoms, NATS); ++i)  // more atoms than NATS would read past Atom_Records
        for (float& c : Atom_Records[static_cast<std::size_t>(i)].Atom_Code_Table) f(c);
    for (int ph = 0; ph < phases; ++ph) {
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph)];
        for (int p = 0; p < std::min(patterns, Max_Phase_Patterns); ++p)  // past Max_Phase_Patterns would read past Phase_Pattern_Parameters
            for (float& c : Phase_Pattern_Parameters[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)].Code) f(c);
        const int nvk = std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // an Nvk above the vectors held would read past Propagation_Vectors
        for (int v = 0; v < nvk; ++v)
            for (float& c : r.Propagation_Vectors[static_cast<std::size_t>(v)].Code) f(c);
        if (r.Domain_Set_Number >= 1 && r.Domain_Set_Number <= Max_Domain_Sets) {  // a set number outside 1..Max_Domain_Sets would read past Magnetic_Domain_Sets
            Magnetic_Domain_Set& s = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
            for (int i = 0; i < std::clamp(s.Domain_Count, 0, Max_Domains); ++i)  // a domain count above Max_Domains would read past the domain codes
                for (float& c : s.Code[static_cast<std::size_t>(i)]) f(c);
        }
    }
    for (int p = 0; p < patterns; ++p)
        for (float& c : Pattern_Records[static_cast<std::size_t>(p)].Global_Codes) f(c);
}

}  // namespace

void Build_Code_Words() {
    Encode_Refinement_Codes();
    // A zero multiplier of either sign packs to a positive word: with automatic numbering
    // an unnumbered -0.0 would otherwise be written as "-0.00".
    for_each_counted_code([](float& c) {
        if (c == 0.0f) c = 0.0f;
    });
}

int Number_Unnumbered_Codes() {
    int given = 0;
    auto number = [&](float& c) {
        const float a = std::fabs(c);
        if (a <= 0.001f || a >= 10.0f) return;
        ++Maximum_Lcode;
        ++given;
        c = std::copysign(10.0f * static_cast<float>(Maximum_Lcode) + a, c);
    };
    const int phases = std::clamp(Run_Flags.Nph, 0, NPHT);  // a phase count above NPHT would read past Phase_Records
    const int patterns = std::clamp(Run_Flags.NPATT, 0, std::min(Max_Patterns, Max_Phase_Patterns));  // a pattern count above the tables would read past Phase_Pattern_Parameters
    int offset = 0;
    for (int ph = 0; ph < phases; ++ph) {
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph)];
        const int nat = std::max(r.Nat, 0);
        const int jbt = std::abs(r.Jbt);
        if (jbt != 2 && jbt != 3)
            for (int i = offset; i < std::min(offset + nat, NATS); ++i)  // more atoms than NATS would write past Atom_Records
                for (float& c : Atom_Records[static_cast<std::size_t>(i)].Atom_Code_Table) number(c);
        offset += nat;
        const int nvk = std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // an Nvk above the vectors held would write past Propagation_Vectors
        for (int v = 0; v < nvk; ++v)
            for (float& c : r.Propagation_Vectors[static_cast<std::size_t>(v)].Code) number(c);
        if (r.Domain_Set_Number >= 1 && r.Domain_Set_Number <= Max_Domain_Sets) {  // a set number outside 1..Max_Domain_Sets would read past Magnetic_Domain_Sets
            Magnetic_Domain_Set& s = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
            for (int i = 0; i < std::clamp(s.Domain_Count, 0, Max_Domains); ++i)  // a domain count above Max_Domains would write past the domain codes
                for (float& c : s.Code[static_cast<std::size_t>(i)]) number(c);
        }
        for (int p = 0; p < patterns; ++p)
            for (float& c : Phase_Pattern_Parameters[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)].Code)
                number(c);
    }
    for (int p = 0; p < patterns; ++p)
        for (float& c : Pattern_Records[static_cast<std::size_t>(p)].Global_Codes) number(c);
    Run_Flags.Refined_Parameter_Count += given;
    return given;
}

void Kvector_Parameter_Name(int phase, int vector, int component, std::string& name, int length) {
    static const char* const stems[] = {"Kx_", "Ky_", "Kz_"};
    const auto number = [](int n) { return rt::format(n < 10 ? "(i1)" : "(i2)", n); };
    const std::string text = std::string(component >= 1 && component <= 3 ? stems[component - 1] : "PVK_unknown") +
                             number(vector) + "_ph" + number(phase);
    const auto width = static_cast<std::size_t>(std::max(length, 0));
    name.assign(width, ' ');
    name.replace(0, std::min(width, text.size()), text, 0, std::min(width, text.size()));
    if (text.size() <= width) return;
    const std::size_t end = name.find_last_not_of(' ') + 1;
    const std::string more = " ..?";
    name.replace(end, std::min(more.size(), width - end), more, 0, std::min(more.size(), width - end));
}

void Build_Parameter_Names(int largest) {
    largest = std::min(largest, MaxPARAM);
    if (largest < 1) return;
    // The number of a slot: decoded, or the integer part of |code| / 10.
    const auto number_of = [](float code, int decoded) {
        if (korvane::Codes_Decoded) return decoded;
        const float q = std::fabs(code) / 10.0f;
        return q < 2147483520.0f ? static_cast<int>(q) : 0;
    };
    std::vector<char> marked(static_cast<std::size_t>(largest) + 1, 0);
    std::string name;
    const auto take = [&](int n, auto&& make) {
        if (n <= 0 || n > largest || marked[static_cast<std::size_t>(n)]) return;  // a number outside 1..largest would read past marked
        make(name);
        if (static_cast<std::size_t>(n - 1) < NAMPAR.size())  // a number past NAMPAR would write past the name list
            NAMPAR[static_cast<std::size_t>(n - 1)] = std::string(odx::ftext::trim_right(name));
        marked[static_cast<std::size_t>(n)] = 1;
    };
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // a phase count above NPHT would read past Phase_Records
    int before = 0;  // atoms of the phases before p
    for (int p = 1; p <= nph; ++p) {
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(p - 1)];
        const int nat = std::max(r.Nat, 0);
        for (int a = 1; a <= nat && before + a <= NATS; ++a) {  // more atoms than NATS would read past Atom_Records and Atom_Numbers
            const std::size_t at = static_cast<std::size_t>(before + a - 1);
            for (int j = 1; j <= N_Atom_Columns; ++j)
                take(number_of(Atom_Records[at].Atom_Code_Table[static_cast<std::size_t>(j - 1)],
                               Atom_Numbers[at][static_cast<std::size_t>(j - 1)]),
                     [&](std::string& s) { korvane::Atom_Parameter_Name(before + a, j, p, s); });
        }
        before += nat;
        const int nvk = std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // an Nvk above the vectors held would read past Propagation_Vectors
        for (int v = 1; v <= nvk; ++v)
            for (int k = 1; k <= 3; ++k)
                take(number_of(r.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Code[static_cast<std::size_t>(k - 1)],
                               Propagation_Vector_Numbers[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(v - 1)]
                                                         [static_cast<std::size_t>(k - 1)]),
                     [&](std::string& s) { Kvector_Parameter_Name(p, v, k, s, 20); });
        if (r.Domain_Set_Number >= 1 && r.Domain_Set_Number <= Max_Domain_Sets) {  // a set number outside 1..Max_Domain_Sets would read past Magnetic_Domain_Sets
            const Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
            for (int dom = 1; dom <= std::clamp(d.Domain_Count, 0, Max_Domains); ++dom)  // a domain count above Max_Domains would read past the domain codes
                for (int k = 1; k <= 2; ++k)
                    take(number_of(d.Code[static_cast<std::size_t>(dom - 1)][static_cast<std::size_t>(k - 1)],
                                   static_cast<int>(d.Parameter_Number[static_cast<std::size_t>(dom - 1)]
                                                                      [static_cast<std::size_t>(k - 1)])),
                         [&](std::string& s) { korvane::Domain_Parameter_Name(p, k, dom, s); });
        }
    }
    for (int q = 1; q <= std::clamp(Run_Flags.NPATT, 0, Max_Patterns); ++q) {  // a pattern count above Max_Patterns would read past Pattern_Records
        if (q <= Max_Phase_Patterns)  // a pattern past the table would read past Phase_Pattern_Parameters
            for (int p = 1; p <= nph; ++p) {
                const auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(q - 1)];
                const auto& num = Phase_Pattern_Numbers[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(q - 1)];
                for (int j = 1; j <= N_Phase_Slots; ++j)
                    take(number_of(slots.Code[static_cast<std::size_t>(j - 1)], num[static_cast<std::size_t>(j - 1)]),
                         [&](std::string& s) { korvane::Profile_Parameter_Name(p, j, q, s); });
            }
        const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(q - 1)];
        for (int j = 1; j <= Max_Global_Parameters; ++j)
            take(number_of(pr.Global_Codes[static_cast<std::size_t>(j - 1)], pr.Global_Numbers[static_cast<std::size_t>(j - 1)]),
                 [&](std::string& s) { korvane::Global_Parameter_Name(j, q, s); });
    }
}

int Number_And_Name_Parameters() {
    Error_Lines.clear();
    if (korvane::Codes_Decoded) Build_Code_Words();  // the numbering works on code words
    for (int j = 1; j <= std::min(Run_Flags.Nph, NPHT); ++j) {  // a phase count above NPHT would read past Phase_Records
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(j - 1)];
        if (r.Minus_K_Flag == "Y") {
            r.Nvk /= 2;
            if (r.Propagation_Vectors.size() > static_cast<std::size_t>(r.Nvk))
                r.Propagation_Vectors.resize(static_cast<std::size_t>(r.Nvk));
        }
    }
    int flags = 0;
    Set_Codes_With_Constraints(flags);
    Number_Unnumbered_Codes();
    odx::FindFMT_Status = 0;
    Decode_Refinement_Codes();
    if (odx::FindFMT_Status != 0) {
        const auto& m = odx::FindFMT_Message_Lines;
        for (int k = 0; k < m.nlines && k < static_cast<int>(m.line.size()); ++k)  // an nlines above the lines held would read past them
            Error_Lines.push_back(m.line[static_cast<std::size_t>(k)]);
        Build_Code_Words();
        return -1;
    }
    const int largest = Maximum_Lcode;
    Build_Code_Words();
    Build_Parameter_Names(largest);
    return largest;
}

std::string Parameter_Name(int n) {
    if (n < 1 || static_cast<std::size_t>(n) > NAMPAR.size()) return {};  // a number outside NAMPAR would read past the name list
    return std::string(odx::ftext::trim_right(NAMPAR[static_cast<std::size_t>(n - 1)]));
}

}  // namespace pardit
