// The space-groups menu: information on a group, its operators, groups and Hall symbols
// from generators, comparison of two groups, Laue class, derivation symbols, notation
// conversions and groups in other settings.
#include <array>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/space_group_record.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/spacegroup_settings.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "tavrexcon/tavrexcon_console.h"
#include "text/fixed_text.h"
#include "tavrexcon/tavrexcon_menus.h"
#include "text/fraction_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

namespace {

using odx::Space_Group_Type;




// ---------------------------------------------------------------- generators
std::array<std::string, 10> generator_texts;
// Number of entries of generator_texts in use. Both are filled by Ask_Generators and read by the
// options after it, so they hold one set at a time, and a second call replaces the first set.
int generator_count = 0;
// Symbol typed for the table lookup; build_from_generators passes it to Set_SpaceGroup along with
// the generators.
std::string generator_symbol;

// Result of Ask_Generators: ready means that the shared texts and their count are filled, back
// that the user gave 0 as the number of generators, and lookup_failed that the tables rejected the
// symbol and their message has already been shown.
enum class Generators { ready, back, lookup_failed };

// Prompts that differ between the options on generators. The defaults suit option 3; the others
// replace just the fields they need. The symbol length is the limit handed to ask.
struct Generator_Prompts {
    const char* table = " Generators from International Tables ?(Y/[N]): ";
    const char* symbol = " Give the space group symbol: ";
    std::size_t symbol_length = 30;
    const char* count = " Give the number of generators (max 10): ";
};

// The number i counts from 1, as the user sees it, while the array starts at 0. The same line
// serves the screen and the log.
std::string generator_echo(int i) { return rt::format("(a,i3,a)", "  => Generator #", i, ": ") + ftext::pad(generator_texts[std::size_t(i - 1)], 30); }

// Fills generator_texts and generator_count either from the tables, by space group symbol, or from
// the keyboard. It builds no group; callers do that next if they need one.
Generators Ask_Generators(const Generator_Prompts& p) {
    std::string t = ask(p.table, 1);
    odx::Upper_Case_Inplace(t);
    // Only Y or y chooses the tables. Every other answer, <enter> included, means typed
    // generators, which is the default shown in the prompt.
    if (t == "Y") {
        generator_symbol = ask(p.symbol, p.symbol_length);
        std::string list;
        odx::Lookup_Generators(generator_symbol, list);
        if (odx::Symmetry_Tables_Error_Flag) {
            put(" => " + odx::Symmetry_Tables_Error_Message);
            return Generators::lookup_failed;
        }
        generator_count = 0;
        // Cuts the list at its semicolons. With "x,y,z+1/2;-x,-y,z" the first semicolon is at
        // position 9, so "x,y,z+1/2" is stored and "-x,-y,z" remains; that piece has no semicolon,
        // so it is stored whole and the loop ends with a count of 2.
        for (;;) {
            const auto semi = list.find(';');
            if (generator_count == 10) break;  // generator_texts holds 10: an eleventh would write past it
            generator_texts[std::size_t(generator_count++)] = ftext::pad(semi == std::string::npos ? list : list.substr(0, semi), 30);
            if (semi == std::string::npos) break;
            list = list.substr(semi + 1);
        }
        for (int i = 1; i <= generator_count; ++i) put(generator_echo(i));
        return Generators::ready;
    }
    put_list(" ");
    int n = ask_integer(p.count);
    // Zero is the way back to the menu, not a request for a group without generators, so it is
    // tested before the shared count is changed.
    if (n == 0) return Generators::back;
    n = std::min(n, 10);  // generator_texts holds 10: more would write past it
    generator_count = n;
    for (int i = 1; i <= n; ++i) {
        generator_texts[std::size_t(i - 1)] = ask(" -> Give the generator number " + std::to_string(i) + ": ", 30);
    }
    return Generators::ready;
}

// Copies the part of the shared array in use into the vector that Set_SpaceGroup takes. A negative
// number typed at the prompt passes the test for zero, and here it gives an empty list.
std::vector<std::string> generator_list() {
    std::vector<std::string> g;
    for (int i = 0; i < std::max(generator_count, 0); ++i) g.push_back(generator_texts[std::size_t(i)]);
    return g;
}

// The mode "gen" makes Set_SpaceGroup work from the generator list. The outcome is left in
// odx::Symmetry_Error_Flag, which generator_pass reads straight after this call.
void build_from_generators(Space_Group_Type& spg) {
    odx::Set_SpaceGroup(generator_symbol, spg, generator_list(), std::max(generator_count, 0), "gen");
}

// ---------------------------------------------------------------- option 1
void Space_Group_Info() {
    // Shows one group after another, each on the screen and in the log, until a blank answer. The
    // record is declared inside the loop, so nothing of one group carries over to the next.
    for (;;) {
        Clear_Screen();
        put_block({" ", "                   GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
               "     Space Groups Information (Complete information on the Screen)",
               "   ==================================================================", " ", " "});
        const std::string text = ask(" Space Group (HM/Hall/Num): ", 20);
        if (ftext::is_blank(text)) return;
        Space_Group_Type spg;
        if (!group_of_text(text, spg)) continue;
        odx::Write_SpaceGroup_Info(spg, rt::screen_unit, true);
        odx::Write_SpaceGroup_Info(spg, log_unit, true);
        put_list(" ");
        wait();
    }
}

// ---------------------------------------------------------------- option 2
void Symmetry_Operator_List() {
    // The loop repeats only while the group text is not accepted. Once a list has been written,
    // both ends of the loop body return to the menu.
    for (;;) {
        Clear_Screen();
        put_block({" ", "              GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
               "     List of the full list of Symmetry Operators (File/Screen) ",
               " ==================================================================", " ", " "});
        std::string text = ask(" Space Group (HM/Hall/Num): ", 20);
        if (ftext::is_blank(text)) return;
        Space_Group_Type spg;
        if (!group_of_text(text, spg)) continue;
        put_list(" ");
        text = odx::Upper_Case(ask(" Output on Screen or File ([S]/F)? ", 20));
        // The first character of the answer as typed: " f" is neither S nor F.
        const char c = ftext::is_blank(text) ? 'S' : text[0];
        // The answer picks the unit: F the file, S or a blank answer the screen, and any other
        // character standard error.
        constexpr int file_unit = 12, error_unit = 0;
        int out = rt::screen_unit;
        if (c == 'F') {
            rt::open_write(file_unit, "symoper.dat");
            out = file_unit;
        } else if (c != 'S') {
            out = error_unit;
        }
        // All lines pass through here, so the code below need not know where they go. Standard
        // error is written directly with fprintf instead of through a runtime unit.
        auto write = [&](const std::string& l) {
            if (out == error_unit) {
                std::fprintf(stderr, "%s\n", l.c_str());
            } else {
                rt::write_record(out, l);
            }
        };
        write(" Full list of Symmetry Operators for space group: " + ftext::trimmed(spg.SPG_Symb));
        write(" ============================================================");
        write(rt::format("(a,i4)", " General Multiplicity: ", spg.Multip));
        write("");
        std::vector<std::string> lines;
        // Lays out the operators in two columns of 39 and 41 characters. An odd number starts a
        // new 80-character line and the next even one replaces its blank right half, so 5
        // operators give 3 lines. Since i starts at 1, a line exists before lines.back() is first
        // used. The label " => SYMM(  1): " takes 15 characters, which leaves 24 for the operator
        // on the left and 26 on the right.
        for (int i = 1; i <= spg.Multip; ++i) {
            const std::string entry = rt::format("(a,i3,a)", " => SYMM(", i, "): ") + ftext::trimmed(odx::Operator_To_Text(spg.SymOp[std::size_t(i - 1)]));
            if (i % 2 == 1) {
                lines.push_back(ftext::pad(entry, 39) + std::string(41, ' '));
            } else {
                lines.back() = lines.back().substr(0, 39) + ftext::pad(entry, 41);
            }
        }
        for (const auto& l : lines) write(l);
        // With the list in a file there is nothing on the screen to read, so this way out does not
        // wait for a key.
        if (out == file_unit) {
            rt::close(file_unit);
            return;
        }
        wait();
        return;
    }
}

// ---------------------------------------------------------------- options 3, 4
// One pass of an option on generators: the heading, the generators and their group.
enum class Pass { built, back, again };

// Shows the heading, asks for the generators and builds their group in spg. Errors are shown and
// waited on here, so a caller only has to repeat on again, leave on back and use spg on built.
Pass generator_pass(std::initializer_list<const char*> heading, const Generator_Prompts& p, Space_Group_Type& spg) {
    Clear_Screen();
    put_block(heading);
    const Generators g = Ask_Generators(p);
    if (g == Generators::back) return Pass::back;
    // Ask_Generators has already put the message, so only the pause is left to do before the next
    // try.
    if (g == Generators::lookup_failed) {
        rt::write_list(rt::screen_unit, " ");
        wait();
        return Pass::again;
    }
    build_from_generators(spg);
    // The flag belongs to the whole library, not to this group, so it is read at once, before
    // another call can change it.
    if (!odx::Symmetry_Error_Flag) return Pass::built;
    put(ftext::trimmed(odx::Symmetry_Error_Message));
    wait();
    return Pass::again;
}

// Reads the shared generator texts, so it must run before the next call of Ask_Generators, which
// overwrites them.
void log_generators() {
    put_log("");
    put_log(" Space Group generated from the set of generators:");
    for (int i = 1; i <= generator_count; ++i) put_log(generator_echo(i));
}

void Group_From_Generators() {
    Space_Group_Type spg;
    Pass pass = Pass::again;
    // The whole work is in the condition: each turn runs a complete pass, and the empty body
    // repeats it until a group is built or the user goes back.
    while ((pass = generator_pass({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                                   "     Space Group from Generators (Jones Faithful representation)",
                                   " ===================================================================", " ", " "},
                                  Generator_Prompts{}, spg)) == Pass::again) {
    }
    if (pass == Pass::back) return;
    odx::Write_SpaceGroup_Info(spg, rt::screen_unit, true);
    log_generators();
    odx::Write_SpaceGroup_Info(spg, log_unit, true);
    put_list(" ");
    wait();
}

// Like Group_From_Generators, but the result is a Hall symbol instead of the group listing. The
// tables may be asked by number as well as by symbol, hence the changed prompt.
void Hall_From_Generators() {
    Generator_Prompts p;
    p.symbol = " Give the number or the space group symbol : ";
    Space_Group_Type spg;
    Pass pass = Pass::again;
    while ((pass = generator_pass({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Hall Symbol from a set of Generators",
                                   " ============================================", " ", " "},
                                  p, spg)) == Pass::again) {
    }
    if (pass == Pass::back) return;
    std::string hall;
    // The symbol is worked out from the group just built, and is then brought to a width of 16 for
    // the screen and the log.
    odx::SpaceGroup_From_Generators(spg, &hall);
    hall = ftext::pad(hall, 16);
    put_list(" ");
    put_list("  Calculated Hall Symbol : " + hall);
    put_list(" ");
    log_generators();
    put_log("  Calculated Hall Symbol : " + hall);
    wait();
}

// ---------------------------------------------------------------- option 5
void Compare_Space_Groups() {
    // Builds a first group from generators and a second one either from generators (option 1) or
    // from the settings table (option 2), then tells whether they are equal. Errors and unknown
    // symbols start again at the choice of option, so both sets have to be given anew.
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "       Comparison of Two Space Groups",
               "   ======================================", " ", " ", " [1] Generators <-> Generators",
               " [2] Generators <-> International Tables", " "});
        const std::string a = ask(" OPTION: ", 1);
        if (ftext::is_blank(a)) return;
        const std::string c = ftext::adjustl(a);
        if (c != "1" && c != "2") {
            put_list(" Wrong Option");
            continue;
        }
        Generator_Prompts p1;
        p1.table = " Generators from International Tables SET1 ?(Y/[N]): ";
        p1.symbol = " Give the space group symbol (SET1)  : ";
        p1.symbol_length = 20;
        p1.count = " Give the number of generators SET 1 (max 10): ";
        put_list(" ");
        Generators g = Ask_Generators(p1);
        if (g == Generators::back) return;
        if (g == Generators::lookup_failed) {
            put_list(" ");
            wait();
            continue;
        }
        Space_Group_Type first, second;
        // The first group has to be built before the second set is asked for, because both sets
        // pass through the same generator_texts and generator_count.
        build_from_generators(first);
        if (c == "1" && odx::Symmetry_Error_Flag) {
            put(ftext::trimmed(odx::Symmetry_Error_Message));
            wait();
            continue;
        }
        if (c == "1") {
            // The copy keeps the symbol length of 20; only the texts naming the set are changed.
            Generator_Prompts p2 = p1;
            p2.table = " Generators from International Tables SET2 ?(Y/[N]): ";
            p2.symbol = " Give the space group symbol (SET2)  : ";
            p2.count = " Give the number of generators SET 2 (max 10): ";
            put_list(" ");
            g = Ask_Generators(p2);
            if (g == Generators::back) return;
            if (g == Generators::lookup_failed) {
                put_list(" ");
                wait();
                continue;
            }
            build_from_generators(second);
        } else {
            put_list(" ");
            const std::string text = ask(" Space Group SET2 (HM/Hall/Num): ", 80);
            if (ftext::is_blank(text)) return;
            const std::string t = ftext::adjustl(text);
            std::vector<float> v(4);
            std::vector<int> iv(4);
            int count = 0;
            // Decides how the answer is read. A single number, such as 62, is taken as a space
            // group number; anything else is looked up as a Hermann-Mauguin symbol and then as a
            // Hall symbol.
            odx::GETNUM(t, v, iv, count);
            std::string symbol, mode;
            const auto& table = odx::SpaceGroup_Settings_Table;
            if (count == 1) {
                // Several rows can carry the same number, one for each setting. The search stops
                // at the first, so a bare number means the setting listed first in the table.
                for (const auto& row : table)
                    if (row.NumSpg == iv[0]) {
                        symbol = row.HM;
                        mode = "hm";
                        break;
                    }
            } else {
                // Both sides are brought to 12 characters, so trailing blanks play no part in the
                // comparison. The typed text is upper-cased first.
                const std::string hm = ftext::pad(odx::Upper_Case(t), 12);
                for (const auto& row : table)
                    if (ftext::pad(row.HM, 12) == hm) {
                        // A name with a colon is passed on by the Hall symbol of its row, and the
                        // mode changes with it. Symbol and mode must agree, since the mode tells
                        // Set_SpaceGroup how to read the symbol.
                        const bool colon = row.HM.find(':') != std::string::npos;
                        symbol = colon ? row.Hall : row.HM;
                        mode = colon ? "hall" : "hm";
                        break;
                    }
                // The Hall symbols are searched only when no Hermann-Mauguin name matched. Here
                // both sides are upper-cased, so the case of the typed text does not matter.
                if (symbol.empty()) {
                    const std::string hall = ftext::pad(odx::Upper_Case(t), 16);
                    for (const auto& row : table)
                        if (ftext::pad(odx::Upper_Case(row.Hall), 16) == hall) {
                            symbol = row.Hall;
                            mode = "hall";
                            break;
                        }
                }
            }
            // No row matched, so there is no second group to compare and the option starts again
            // from its menu.
            if (symbol.empty()) continue;
            odx::Set_SpaceGroup(symbol, second, mode);
        }
        put_list(" ");
        put_list(odx::Equal_Space_Groups(first, second) ? "  These Space Groups are EQUAL" : "  These Space Groups are NOT EQUAL");
        put_list(" ");
        wait();
    }
}

// ---------------------------------------------------------------- option 6
void Laue_Class_Option() {
    // Sets the Laue class and point group stored in the group record beside those worked out from
    // its operators, so that a disagreement can be seen at a glance. The same table goes to the
    // screen and the log.
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Determination of the Laue class and Point Group ",
               " ======================================================="});
        put_log(" ");
        put_log("     Determination of the Laue class and Point Group ");
        put_log(" =======================================================");
        put_block({" ", " "});
        const std::string text = ask(" Space Group (HM/Hall/Num): ", 20);
        if (ftext::is_blank(text)) return;
        Space_Group_Type spg;
        if (!group_of_text(text, spg)) continue;
        std::string laue, pg;
        odx::Laue_And_Point_Group_From_Operators(spg, laue, pg);
        // The values start at columns 7, 22, 40 and 55. Each is brought to 5 characters to stay
        // under its heading: the first pair comes from the record, the second from the operators.
        const std::vector<std::string> table = {
            " ", " ", "             Table                       Calculated", "    Laue Group   Point Group       Laue Group   Point Group",
            "   =========================================================",
            rt::format("(6x,a5,10x,a5,13x,a5,10x,a5)", ftext::pad(spg.Laue, 5), ftext::pad(spg.PG, 5), ftext::pad(laue, 5), ftext::pad(pg, 5))};
        for (const auto& l : table) put(l);
        rt::write_list(log_unit, " ");
        for (const auto& l : table) put_log(l);
        rt::write_list(log_unit, " ");
        wait();
    }
}

// ---------------------------------------------------------------- option 7
void Derivation_Symbols() {
    // Gives the symbol of each generator taken by itself. No group is built, so the generators
    // need not fit together.
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Derivation symbols for symmetry operations",
               " ==================================================", " ", " "});
        for (const char* l : {" ", "     Derivation symbols for symmetry operations", " ==================================================", " "})
            put_log(l);
        Generator_Prompts p;
        p.symbol = " Give the space group symbol : ";
        p.symbol_length = 12;
        const Generators g = Ask_Generators(p);
        if (g == Generators::back) return;
        if (g == Generators::lookup_failed) {
            put_list(" ");
            wait();
            continue;
        }
        for (int c = 1; c <= generator_count; ++c) {
            const std::string& gen = generator_texts[std::size_t(c - 1)];
            odx::Mat3i rot{};
            odx::Vec3 tr{};
            // Reading the text into a matrix and translation and writing it out again puts the
            // operator in the library's own notation. The line thus shows this form next to the
            // symbol, while the text as given stands in the line above it.
            odx::Read_Symmetry_Operator(gen, rot, tr);
            const std::string op = ftext::trimmed(odx::Operator_To_Text(rot, tr));
            put_list(" ");
            put(" Generator: " + std::to_string(c) + "     : " + ftext::pad(gen, 30));
            std::string symbol;
            odx::Symmetry_Symbol_From_Text(gen, symbol);
            const std::string line = "    Symbol: " + std::string(6, ' ') + op + "   " + ftext::trimmed(symbol);
            put(line);
            // Only the line with the operator and its symbol goes to the log; the generator as
            // given appears on the screen alone.
            put_log(line);
        }
        put_list(" ");
        wait();
    }
}

// ---------------------------------------------------------------- option 8
void Notation_Conversions_Option() {
    // Done once on entry, ahead of the loop, so the settings table is ready before a group is read
    // or converted.
    odx::Fill_SpaceGroup_Settings_Table();
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Conversion of Symmetry Operators of Space Groups",
               "          ONLY CALCULATIONS ON SYMMETRY OPERATORS", " ========================================================", " ", " "});
        const std::string text = ask(" Space Group (HM/Hall/Num): ", 20);
        if (ftext::is_blank(text)) return;
        Space_Group_Type spg;
        if (!group_of_text(text, spg)) continue;
        odx::Write_SpaceGroup_Info(spg, rt::screen_unit);
        put_list(" ");
        wait();
        for (const char* code : {"ML", "KO", "ZA", "BC"}) {
            put_list(" ");
            put_list(std::string(" IT -> ") + code);
            // Each conversion starts from a new copy of the group in IT notation. Using one record
            // throughout would apply the second change on top of the first, although every heading
            // says "IT -> ".
            Space_Group_Type work = spg;
            std::string trans, inverse;
            odx::Change_Setting_Notation("IT", code, work, trans, inverse);
            put_list("            Applied Transformation: " + ftext::pad(trans, 35));
            put_list(" Inverse of Applied Transformation: " + ftext::pad(inverse, 35));
            odx::Write_SpaceGroup_Info(work, rt::screen_unit);
            put_list(" ");
            wait();
        }
        // One group is handled per visit; the loop serves only to ask again when the group text is
        // not accepted.
        return;
    }
}

// ---------------------------------------------------------------- options 9, 10
void Nonconventional_Groups_Option() {
    // Builds a group from generators typed on one line, then expresses it in another setting and
    // lists centring vectors and operators with their symbols. It keeps its generators in a local
    // list, so the set held in generator_texts is left alone. An error at any stage begins again
    // with the generators.
    for (;;) {
        Clear_Screen();
        const std::vector<std::string> head = {
            "                Generation of Non-standard Space Groups     ",
            "     Provided generators should be in string form separated by ';' and",
            " Tranformations in form: m1a+m2b+m3c, m4a+m5b+m6c, m7a+m8b+m9c ; t1,t2,t3",
            " =========================================================================="};
        put_block({" ", "                  GENERAL CRYSTALLOGRAPHY CALCULATOR ", " "});
        for (const auto& l : head) put(l);
        put(" ");
        put_log(" ");
        for (const auto& l : head) put_log(l);
        put_log(" ");
        put(" ");
        std::string text = ask(" Give the string with generators: ", 200);
        if (ftext::is_blank(text)) return;
        std::string rest = ftext::adjustl(text);
        std::vector<std::string> gens;
        // Takes at most 10 pieces of at most 60 characters; text after the tenth is not used. A
        // semicolon at the end adds no empty generator, because a blank remainder is dropped:
        // "-x,-y,z;" gives one piece.
        while (gens.size() < 10) {
            const auto semi = rest.find(';');
            if (semi != std::string::npos) {
                gens.push_back(rest.substr(0, std::min<std::size_t>(semi, 60)));
                rest = rest.substr(semi + 1);
            } else {
                // The last piece keeps its leading blanks, as every piece does.
                if (!ftext::is_blank(rest)) gens.push_back(ftext::trimmed(rest).substr(0, 60));
                break;
            }
        }
        Space_Group_Type spg;
        odx::Set_SpaceGroup("  ", spg, gens, int(gens.size()), "gen");
        if (odx::Symmetry_Error_Flag) {
            put(ftext::trimmed(odx::Symmetry_Error_Message));
            wait();
            continue;
        }
        odx::Write_SpaceGroup_Info(spg, rt::screen_unit, true);
        odx::Write_SpaceGroup_Info(spg, log_unit, true);
        wait();
        std::string setting = ask(" Give the string with setting transformation: ", 90);
        // A blank answer stands for the unchanged setting. It is written in the form without
        // blanks, so that the comparison below catches it as well as a typed "a, b, c; 0,0,0".
        if (ftext::is_blank(setting)) setting = "a,b,c;0,0,0";
        setting = odx::Remove_Blanks(setting);
        // Nothing is to be transformed, and the group has already been listed above, so the option
        // ends here.
        if (setting == "a,b,c;0,0,0") {
            wait();
            return;
        }
        odx::Mat3 P{};
        odx::Vec3 origin{};
        odx::Setting_From_String(setting, P, origin);
        // Text that cannot be read sets the string error flag, which is separate from the symmetry
        // flag tested after the change of setting.
        if (odx::String_Error_Flag) {
            put(ftext::trimmed(odx::String_Error_Message));
            wait();
            continue;
        }
        odx::Nonconventional_Space_Group_Type spgn;
        odx::Setting_Change_NonConv(P, origin, spg, spgn);
        if (odx::Symmetry_Error_Flag) {
            put(ftext::trimmed(odx::Symmetry_Error_Message));
            wait();
            continue;
        }
        both(" => Setting: " + ftext::trimmed(spgn.SG_setting));
        // Starts at the second vector, so the entry at index 0 is not listed: with NumLat = 2
        // there is one line, numbered 1. The printed number equals the index.
        for (int i = 1; i < spgn.NumLat; ++i) {
            both(rt::format("(a,i3,a)", "   Lattice centring vector # ", i, "   ") +
                 ftext::trimmed(odx::Vector_To_Fraction_Text_10(spgn.Latt_trans[std::size_t(i)])));
        }
        for (int l = 1; l <= spgn.Multip; ++l) {
            const std::string op = ftext::pad(spgn.SymopSymb[std::size_t(l - 1)], 50);
            bool ok = false;
            std::string symbol;
            // The first call reports through ok whether the text can be treated, and also leaves a
            // provisional symbol. Only when ok is true is that replaced by the result of the full
            // routine; otherwise the provisional one is printed.
            odx::Provisional_Symbol_From_Text(op, ok, &symbol);
            if (ok) odx::Symmetry_Symbol_From_Text(op, symbol);
            // The operator starts at column 14 and the symbol at column 62, which leaves 48
            // columns for the operator text.
            both(rt::format("(a,i4,a,t14,a,t62,a)", "SymmOp", l, ":", op, "Symbol: " + ftext::trimmed(symbol)));
        }
        wait();
        return;
    }
}

// Transforms a tabulated group by a matrix P and an origin typed by the user, and lists the result
// as an ordinary group record. Unlike option 9 it then asks for another group, until a blank
// answer.
void New_Base_And_Origin_Option() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "                   GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Space Group in a new base and origin",
               "   ==========================================", " ", " "});
        const std::string text = ask(" Space Group (HM/Hall/Num): ", 80);
        if (ftext::is_blank(text)) return;
        Space_Group_Type spg;
        if (!group_of_text(ftext::adjustl(text), spg)) continue;
        put(" ");
        put(" Write the P Matrix (3x3)");
        odx::Mat3 P{};
        // Reads one line of numbers into a vector. The buffers have four places and start at zero;
        // only the first three are used, so numbers beyond the third are ignored.
        auto three = [](const std::string& line, odx::Vec3& v) {
            std::vector<float> x(4);
            std::vector<int> ix(4);
            int n = 0;
            odx::GETNUM(line, x, ix, n);
            v = {x[0], x[1], x[2]};
        };
        // Each typed line fills one row of P, with an empty prompt because the text above has
        // already said what to type.
        for (int i = 0; i < 3; ++i) three(ask("", 80), P[std::size_t(i)]);
        put(" ");
        put(" Write the new Origin");
        odx::Vec3 origin{};
        three(ask("", 80), origin);
        odx::Nonconventional_Space_Group_Type spgn;
        odx::Setting_Change_NonConv(P, origin, spg, spgn, "IT");
        Space_Group_Type out;
        // The copy is made only if the change of setting succeeded. The flag is tested again just
        // below because the copy can fail too, and one error branch then covers both steps.
        if (!odx::Symmetry_Error_Flag) odx::Copy_SpgN_To_Spg(spgn, out);
        if (odx::Symmetry_Error_Flag) {
            put(ftext::trimmed(odx::Symmetry_Error_Message));
            wait();
            continue;
        }
        odx::Write_SpaceGroup_Info(out, rt::screen_unit, true);
        put_list(" ");
        wait();
    }
}

}  // namespace

// Calls the chosen option and shows the menu again when it returns. Answers are compared as text,
// so "1" and "10" are distinct, and an answer not in the list just redraws the menu.
void Space_Group_Menu() {
    for (;;) {
        Clear_Screen();
        put_block({"     CRYSTRALLOGRAPHIC CALCULATOR ", " ", "     Space Groups Menu ", " =========================", " ", " ",
               " [0] Back...", " ", " [ 1] Space Group Information (Complete information on the Screen)",
               " [ 2] List of the full list of Symmetry Operators (File/Screen)", " [ 3] Construct a Space Group from a set of Generators",
               " [ 4] Hall Symbol from a set of Generators", " [ 5] Comparison of Two Space Groups",
               " [ 6] Determination of the Laue class and Point Group", " [ 7] Determination of the Symbol for Symmetry Operators",
               " [ 8] Conversions: IT -> Kovalev, Miller&Love, Zack, etc...", " [ 9] Non-conventional space groups",
               " [10] Space Group in a new base and origin", " "});
        const std::string a = menu_answer();
        // An empty answer returns to the principal menu, the same as 0.
        if (a.empty() || a == "0") return;
        if (a == "1") Space_Group_Info();
        else if (a == "2") Symmetry_Operator_List();
        else if (a == "3") Group_From_Generators();
        else if (a == "4") Hall_From_Generators();
        else if (a == "5") Compare_Space_Groups();
        else if (a == "6") Laue_Class_Option();
        else if (a == "7") Derivation_Symbols();
        else if (a == "8") Notation_Conversions_Option();
        else if (a == "9") Nonconventional_Groups_Option();
        else if (a == "10") New_Base_And_Origin_Option();
    }
}

}  // namespace tavrexcon
