// The reflections menu: the reciprocal asymmetric unit, equivalents with their phases,
// absences, multiplicities and a file of unique reflections.
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "reflections/reflection_asu.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_listing.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "tavrexcon/tavrexcon_console.h"
#include "text/fixed_text.h"
#include "tavrexcon/tavrexcon_menus.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

namespace {

using odx::Space_Group_Type;
using odx::Vec3i;

// Free-format numbers from the keyboard (they may run over several lines); the end of
// the input stops the program.
template <class... A>
void read_numbers(std::string_view prompt, A&... a) {
    // The prompt has no line end, so it is flushed before the read; otherwise it could still sit
    // in the buffer while the program waits for the numbers.
    rt::write_partial(rt::screen_unit, prompt);
    rt::flush(rt::screen_unit);
    if (const rt::IoResult r = rt::read_list(rt::keyboard_unit, a...); !r.ok()) rt::stop_program(1, r.message);
}

// Each index takes four columns, right-justified, so (1, -2, 10) becomes "   1  -2  10" and the
// reflections line up under each other in the listings.
std::string hkl_text(const Vec3i& h) { return rt::format("(3i4)", h[0], h[1], h[2]); }

// Two nested loops: the outer one asks for a group, the inner one for reflections in that group. A
// blank reflection returns to the group prompt, and a blank group returns to the menu.
void Reciprocal_Asymmetric_Unit() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Asymmetric Unit in Reciprocal Space",
               " ===========================================", " ", " "});
        const std::string text = ask(" => Space Group (HM/Hall/Num): ", 20);
        if (ftext::is_blank(text)) return;
        Space_Group_Type spg;
        if (!group_of_text(text, spg)) continue;
        odx::Write_Laue_Asu(spg);
        put("");
        wait();
        for (;;) {
            const std::string r = ask(" Enter a reflection [3 integers] <cr> -> stops: ", 20);
            if (ftext::is_blank(r)) break;
            Vec3i h{};
            // Text that does not give three integers is dropped and the prompt comes back, so h is
            // used only after a complete read.
            if (!rt::read_list_from(r, h[0], h[1], h[2]).ok()) continue;
            const Vec3i e = odx::Asu_Equivalent_Reflection(h, spg);
            put(" Input reflection: " + hkl_text(h) + "   Equivalent reflection in A.U.: " + hkl_text(e));
        }
    }
}

// Asks for the group and cell once, then writes one file for each interval of sin(theta)/lambda
// until an interval of zeros is given. The list is declared outside the loop, so the room it has
// gained for a wide interval serves the later ones too.
void Unique_Reflections_To_File() {
    Space_Group_Type spg;
    odx::Cell_Type cell;
    bool group_set = false;
    std::vector<odx::Reflection_Type> list;
    for (;;) {
        Clear_Screen();
        put_block({" ", "         GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Output List of Unique Reflections to a file  ",
               "   ===============================================", " ", " "});
        // Later passes, including the one after a file that could not be opened, skip this block.
        // Another group or cell needs a return to the menu.
        if (!group_set) {
            const std::string text = ask(" => Space Group (HM/Hall/Num): ", 20);
            if (ftext::is_blank(text)) return;
            if (!group_of_text(text, spg)) continue;
            float a = 0, b = 0, c = 0, al = 0, be = 0, ga = 0;
            read_numbers(" Unit Cell Parameters ( a b c alpha beta gamma): ", a, b, c, al, be, ga);
            odx::Define_Cell({a, b, c}, {al, be, ga}, cell);
            group_set = true;
        }
        put("");
        float s1 = 0, s2 = 0;
        read_numbers(" INTERVAL in Sin_Theta/Lambda (0 0 for exit): ", s1, s2);
        // Both limits must be practically zero to leave. The interval 0 0.6 goes on, since only
        // its lower limit is below 1.0e-5.
        if (s1 < 1.0e-5f && s2 < 1.0e-5f) return;
        put("");
        if (list.empty()) list.assign(10000, odx::Reflection_Type{});
        int n = 0;
        // A full list is made again with more room: no reflection of the interval is lost.
        for (;;) {
            odx::Unique_Reflections(cell, spg, true, s1, s2, "s", n, list);
            // A count below the size shows that the list had room to spare; a count equal to it is
            // taken as full, even if it fits exactly. The sizes run 10000, 20000, 40000 and so on,
            // and growth ends with 20480000, the first of them to reach 2^24 = 16777216.
            if (n < static_cast<int>(list.size()) || list.size() >= (std::size_t{1} << 24)) break;
            list.assign(2 * list.size(), odx::Reflection_Type{});
        }
        put("");
        const std::string name = ftext::trimmed(ask(" Name of the output file: ", 80));
        constexpr int unit = 1;
        if (!rt::open_write(unit, name).ok()) {
            put(" => The file " + name + " could not be opened");
            wait();
            // Goes back to the interval prompt, so the interval has to be typed and its
            // reflections generated again; group and cell are kept.
            continue;
        }
        rt::write_record(unit, "    LIST OF UNIQUE REFLECTIONS");
        rt::write_record(unit, " ================================");
        odx::Write_SpaceGroup_Info(spg, unit);
        odx::List_Cell(cell, unit);
        rt::write_record(unit, "");
        rt::write(unit, "(a,2f8.4,a)", " => List of reflections within: ", s1, s2, " 1/Ang");
        rt::write_record(unit, "");
        rt::write_record(unit, "");
        rt::write_record(unit, "   h   k   l    m     1/d         #");
        rt::write_record(unit, "   ================================");
        // Only the first n entries belong to this interval, as the list can be longer. The printed
        // number i counts from 1, hence the index i - 1.
        for (int i = 1; i <= n; ++i) {
            const auto& r = list[std::size_t(i - 1)];
            // The fields add up to 12 + 5 + 10 + 8 = 35 columns, the width of the column heading
            // above, so a change to one calls for a change to the other.
            rt::write(unit, "(3i4,i5,f10.5,i8)", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.S, i);
        }
        // The unit number is fixed, so it is freed here before the next interval opens its own
        // file on it.
        rt::close(unit);
    }
}

// The values index the headings table in reflection_query, so their order here must match the
// order of the blocks there. It is not the order of the menu.
enum class Query { equivalents, asymmetric_unit, absence, multiplicity };

// Common loop of the four options on single reflections. The group is asked for once; each pass
// then reads a reflection, works out what q asks for and waits. The images under the symmetry
// operators are built only for the two options that carry a phase.
void reflection_query(Query q) {
    static const std::vector<std::string> headings[4] = {
        {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     List of equivalent reflections ", " ======================================", " ", " "},
        {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Put Reflections in the Asymmetric Unit",
         " ==============================================", " ", " "},
        {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Systematic Absence of Reflections", "  =======================================", " ", " "},
        {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "        Multiplicity of Reflections", "  ======================================", " ", " "}};
    Space_Group_Type spg;
    bool group_set = false;
    for (;;) {
        Clear_Screen();
        for (const auto& l : headings[int(q)]) put(l);
        if (!group_set) {
            const std::string text = ask(q == Query::multiplicity ? " Space Group (HM/Hall/Num): " : " => Space Group (HM/Hall/Num): ", 20);
            if (ftext::is_blank(text)) return;
            if (!group_of_text(text, spg)) continue;
            group_set = true;
        }
        put("");
        put("  Space Group: " + ftext::trimmed(spg.SPG_Symb));
        Vec3i h{};
        float phase = 0.0f;
        const bool with_phase = q == Query::equivalents || q == Query::asymmetric_unit;
        if (with_phase) {
            read_numbers("  Reflection hkl and phase (0 0 0 0 for exit): ", h[0], h[1], h[2], phase);
        } else {
            read_numbers("  Reflection hkl (0 0 0 for exit): ", h[0], h[1], h[2]);
        }
        put("");
        if (q == Query::asymmetric_unit) put("");
        // Only the indices decide, so 0 0 0 leaves whatever phase was typed with it.
        if (odx::Equal_Index_Triples(h, Vec3i{0, 0, 0})) return;
        struct Entry {
            Vec3i h;
            float phase;
        };
        std::vector<Entry> entries;
        if (with_phase) {
            entries.push_back({h, phase});
            // The input reflection is already the first entry, so the operators are applied from
            // the second one on.
            for (int i = 1; i < spg.Multip; ++i) {
                Vec3i image{};
                float p = 0.0f;
                odx::Reflection_Image_And_Phase(h, phase, spg.SymOp[std::size_t(i)], image, p);
                bool seen = false;
                // Only the indices are compared. When several operators lead to the same hkl, the
                // first one met gives the phase that is kept. A reflection and its opposite count
                // as different entries.
                for (const Entry& e : entries) seen = seen || odx::Equal_Index_Triples(e.h, image);
                if (!seen) entries.push_back({image, p});
            }
        }
        if (q == Query::equivalents) {
            int lines = 0;
            // Two reflections go on a line, and the last line holds one when their number is odd:
            // 5 entries give 3 lines.
            for (std::size_t i = 0; i < entries.size(); i += 2) {
                std::string line = "     " + hkl_text(entries[i].h) + rt::format("(f8.1)", entries[i].phase);
                if (i + 1 < entries.size()) line += std::string(10, ' ') + hkl_text(entries[i + 1].h) + rt::format("(f8.1)", entries[i + 1].phase);
                put(line);
                // Pauses after each 12 lines, that is 24 reflections, so that a long list does not
                // run off the screen.
                if (++lines % 12 == 0) {
                    put("");
                    wait();
                    put("");
                }
            }
        } else if (q == Query::asymmetric_unit) {
            for (const Entry& e : entries) {
                const Vec3i r = odx::Laue_Asu_Reflection(e.h, spg);
                const Vec3i minus{-e.h[0], -e.h[1], -e.h[2]};
                // A zero result is skipped, and so is a result that is the opposite of the image.
                // The phase at hand belongs to the image itself, while by Friedel's law the
                // opposite reflection has the phase with its sign changed.
                if (odx::Equal_Index_Triples(r, Vec3i{0, 0, 0}) || odx::Equal_Index_Triples(r, minus)) continue;
                put(" Reflection in asymmetric unit: " + hkl_text(r) + rt::format("(f8.1)", e.phase));
            }
        } else if (q == Query::absence) {
            put(odx::Is_Absent_Reflection(h, spg) ? " This reflexion IS a Systematic Absence" : " This reflexion IS NOT a Systematic Absence");
        } else {
            const int m = odx::Reflection_Multiplicity(h, spg, true);
            put("      Multiplicity of reflection: " + hkl_text(h) + " : " + rt::format("(i6)", m));
        }
        put("");
        wait();
    }
}

// These four give reflection_query the form without arguments that the menu calls.
void Equivalent_Reflections() { reflection_query(Query::equivalents); }
void Reflection_To_Asymmetric_Unit() { reflection_query(Query::asymmetric_unit); }
void Systematic_Absence_Test() { reflection_query(Query::absence); }
void Reflection_Multiplicity_Query() { reflection_query(Query::multiplicity); }

}  // namespace

void Reflections_Menu() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Reflections Menu ", " ========================", " ", " ",
               " [0] Back...", " ", " [1] Asymmetric Unit in Reciprocal Space", " [2] Change an arbitrary reflection to the Asymmetric Unit",
               " [3] Systematic Absence of Reflections", " [4] List of Equivalent Reflections",
               " [5] List of unique reflections within a range of S or D (output to a File)", " [6] Multiplicity of reflections", " "});
        const std::string a = menu_answer();
        // An empty answer goes back like 0; an unknown one matches no branch and the menu is shown
        // again.
        if (a.empty() || a == "0") return;
        if (a == "1") Reciprocal_Asymmetric_Unit();
        else if (a == "2") Reflection_To_Asymmetric_Unit();
        else if (a == "3") Systematic_Absence_Test();
        else if (a == "4") Equivalent_Reflections();
        else if (a == "5") Unique_Reflections_To_File();
        else if (a == "6") Reflection_Multiplicity_Query();
    }
}

}  // namespace tavrexcon
