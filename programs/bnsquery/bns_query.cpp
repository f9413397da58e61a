/*
 * Runs a console menu over the magnetic space group database. After the database is loaded and the
 * results file opened, each turn reads an option, finds a group from the user's answer and
 * describes it on the screen and in the results file, if wanted in another setting too. The family
 * and transformation lists go to the screen only. Groups are passed around by their position n,
 * counted from 1, while the database accessors take g = n - 1. The group last chosen is remembered
 * from turn to turn.
 */
#include "bnsquery/bns_query.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "geometry3d/math3d.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listings.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace bnsquery {

namespace ftext = odx::ftext;

namespace {

void line(std::string_view text) { rt::write_record(rt::screen_unit, text); }

// The prompt stays on its line; the answer is cut to its field. The end of the
// keyboard input reads as a blank answer, which ends every loop and the program.
std::string ask(std::string_view prompt, std::size_t width) {
    // The prompt has no line end, so it is flushed to make it visible before the program waits for
    // input.
    rt::write_partial(rt::screen_unit, prompt);
    rt::flush(rt::screen_unit);
    std::string answer;
    if (!rt::read_record(rt::keyboard_unit, answer).ok()) return {};
    // The cut comes before the trimming, so leading blanks use up the width: five blanks and a "5"
    // at width 4 read as a blank answer.
    if (answer.size() > width) answer.resize(width);
    return ftext::trimmed(answer);
}

std::string no_blanks(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

// The character test turns away texts such as "45.237" or "4/m" whatever the list read makes of
// them. It runs second, so value may already have changed when the result is false.
bool read_integer(const std::string& text, int& value) {
    if (ftext::is_blank(text)) return false;
    return rt::read_list_from(text, value).ok() && text.find_first_not_of(" +-0123456789") == std::string::npos;
}

void write_banner() {
    for (std::string_view l : {
             " --------------------------------------------",
             " ----  MAGNETIC SPACE GROUPS INFORMATION ----",
             " --------------------------------------------",
             "  Program to get information about magnetic groups ",
             "  The program uses following database:  ",
             "  Magnetic Space Groups",
             "  compiled from the tables of the 1651 Shubnikov groups in the",
             "  Belov-Neronova-Smirnova (BNS) and Opechowski-Guccione (OG) settings",
             " ",
             "  Console companion of the suite's magnetic symmetry calculator",
             " ",
         })
        line(l);
}

// Options 1 to 5: the group chosen, or none after a blank (or non-integer) answer.
std::optional<int> select_group(const std::string& option) {
    // A wrong answer leads to a message and the same question again; only a found group or a blank
    // answer (for option 1 also a non-integer one) leaves the loop.
    while (true) {
        line("");
        if (option == "1") {
            const std::string a = ask(" => Enter the number of the Shubnikov group (Litvin last number): ", 14);
            int t = 0;
            if (!read_integer(a, t)) return std::nullopt;
            if (t < 1 || t > odx::Magnetic_Group_Count) {
                line(" => The number of the Shubnikov group should be between 1 and 1651!");
                continue;
            }
            // The number typed is the third part of the OG number, not the position n, so the
            // table is searched within 180 places of it, clamped to its ends. For t = 100 that is
            // 1 to 280, for t = 1600 it is 1420 to 1651.
            const int lo = std::max(1, t - 180);
            const int hi = std::min(odx::Magnetic_Group_Count, t + 180);
            for (int n = lo; n <= hi; ++n)
                if (odx::OG_Number_Parts(2, n - 1) == t) return n;
            rt::write(rt::screen_unit, "(A,I4,A,2I5)", " => The Shubnikov group number n_OG=", t, "    is outside the range: ",
                      lo, hi);
            continue;
        }
        struct Query {
            const char* prompt;
            const char* refusal;
        };
        // The order follows options 2 to 5, since option[0] - '2' is the index: option "5" takes
        // entry 3. The choice of key in the search below relies on the same order.
        static const Query queries[] = {
            {" => Enter the symbol of the Shubnikov group (OG setting): ", " => The OG symbol: "},
            {" => Enter the full label number of the group (OG setting, eg: 55.4.444): ", " => The Litvin (OG) number: "},
            {" => Enter the symbol of the Shubnikov group (BNS setting): ", " => The BNS symbol: "},
            {" => Enter the full label number of the group (BNS setting, eg: 45.237): ", " => The BNS number: "},
        };
        const int q = option[0] - '2';
        const std::string a = ask(queries[q].prompt, 14);
        if (a.empty()) return std::nullopt;
        for (int n = 1; n <= odx::Magnetic_Group_Count; ++n) {
            const int g = n - 1;
            // The key must equal the answer exactly, upper and lower case included. A full OG
            // label has at most 3 + 1 + 3 + 1 + 4 = 12 characters, so it fits the 14 of the
            // answer.
            const std::string key = q == 0 ? ftext::trimmed(odx::OG_Symbol(g))
                                  : q == 1 ? OG_Label(n)
                                  : q == 2 ? ftext::trimmed(odx::BNS_Symbol(g))
                                           : BNS_Label(n);
            if (key == a) return n;
        }
        const char* tail = q == 0 || q == 2 ? " is illegal! " : " is not correct! ";
        line(ftext::cat({queries[q].refusal, a, tail}));
    }
}

// Families of options 6 (OG) and 7 (BNS).
void list_family(bool og) {
    while (true) {
        line("");
        const std::string a = ask(
            " => Enter the symbol (or the number) of the crystallographic space group (eg: P2_12_12_1,P6_3/mmc,...): ", 14);
        if (a.empty()) return;
        int family = 0;
        // A number is taken as the family as it stands; one that no group has lists nothing, and
        // the question returns.
        if (!read_integer(a, family)) {
            // Clears whatever the refused read may have left, because zero means "not found" after
            // the search.
            family = 0;
            for (int n = 1; n <= odx::Magnetic_Group_Count; ++n) {
                // The symbol is looked up among the BNS symbols for the OG list as well, and the
                // first match gives the family number: P2_12_12_1 gives 19.
                if (ftext::trimmed(odx::BNS_Symbol(n - 1)) == a) {
                    family = odx::BNS_Number_Parts(0, n - 1);
                    break;
                }
            }
            // An unknown symbol brings the question back without a message.
            if (family == 0) continue;
        }
        int k = 0;
        for (int n = 1; n <= odx::Magnetic_Group_Count; ++n) {
            const int g = n - 1;
            if ((og ? odx::OG_Number_Parts(0, g) : odx::BNS_Number_Parts(0, g)) != family) continue;
            ++k;
            // Fields of 6, 12, 1 and 14 characters make the 33 of this column; the OG column has
            // the same four and the 25 of the type caption, 58 in all.
            const std::string bns = ftext::pad(ftext::cat({" BNS: ", ftext::pad(odx::BNS_Number_Text(g), 12), " ", ftext::pad(odx::BNS_Symbol(g), 14)}), 33);
            const std::string ogt = ftext::pad(ftext::cat({"  OG: ", ftext::pad(odx::OG_Number_Text(g), 12), " ", ftext::pad(odx::OG_Symbol(g), 14),
                                                           "     Magnetic Group type:"}),
                                               58);
            rt::write(rt::screen_unit, "(A,I4,A,I4,A,A,I1)", "  #", k, " -> Group Number: ", n, bns, ogt, odx::Magnetic_Type(g));
            // Type 4 groups are the ones whose OG and BNS descriptions use different lattices, so
            // only they have a transformation to show.
            if (odx::Magnetic_Type(g) == 4) {
                const std::string t = Transformation_Text(n);
                line(ftext::cat({"           OG-BNS transformation: ", std::string_view(t).substr(0, std::min<std::size_t>(30, t.size()))}));
            }
        }
    }
}

void list_transformations() {
    for (int i = 1; i <= odx::Magnetic_Group_Count; ++i) {
        const int g = i - 1;
        if (odx::Magnetic_Type(g) != 4) continue;
        // Both columns are padded to 34 so that the transformations line up.
        const std::string bns = ftext::pad(ftext::cat({"  BNS:", ftext::pad(odx::BNS_Number_Text(g), 12), " ", ftext::trim_right(odx::BNS_Symbol(g))}), 34);
        const std::string ogt = ftext::pad(ftext::cat({" OG:", ftext::pad(odx::OG_Number_Text(g), 12), " ", ftext::trim_right(odx::OG_Symbol(g))}), 34);
        std::string t = Transformation_Text(i);
        if (t.size() > 50) t.resize(50);
        rt::write(rt::screen_unit, "(I5,A,A,A,A)", i, bns, ogt, "  ", ftext::trim_right(t));
    }
}

void describe(int n, const std::string& option) {
    // Space groups 143 to 194 are the trigonal and hexagonal ones. The flag is shared state, set
    // here before any listing is written.
    odx::Hexagonal_Reference_Flag = odx::OG_Number_Parts(0, n - 1) >= 143 && odx::OG_Number_Parts(0, n - 1) <= 194;
    odx::write_magnetic_data(n);
    odx::write_magnetic_data(n, Results_Unit);
    line(" . . . ");
    // Option 1 counts as BNS here, like options 4 and 5.
    const bool og = option == "2" || option == "3";
    const std::string setting =
        ask(og ? " => Enter a new OG setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "
               : " => Enter a new BNS setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): ",
            80);
    // Ten characters or fewer mean no new setting: the shortest full one, such as "a,b,c;0,0,0",
    // already has eleven.
    if (setting.size() <= 10) return;
    odx::Mat3 p{};
    odx::Vec3 origin{};
    odx::Setting_From_String(setting, p, origin);
    // The parser reports through this flag, so it is tested before the matrix and origin are used.
    if (odx::String_Error_Flag) {
        line(ftext::trim_right(odx::String_Error_Message));
        return;
    }
    // Rounding absorbs floating-point error, so 0.9999 passes; a doubled axis as in "2a,b,c;0,0,0"
    // gives 2 and is refused, since the cell volume would change.
    if (std::lround(odx::Determinant_3x3_R(p)) != 1) {
        line(" => The transformation matrix should have a determinant equal to ONE!");
        return;
    }
    // A blank answer or one starting with "d" means direct; anything else is taken as the inverse.
    const std::string answer = ask(" => Is this a direct transform (d) or the inverse (i)?: ", 80);
    const bool direct = answer.empty() || answer[0] == 'd';
    const std::string_view kind = og ? "OG" : "BNS";
    odx::write_magnetic_data(n, std::nullopt, &p, &origin, direct, kind);
    odx::write_magnetic_data(n, Results_Unit, &p, &origin, direct, kind);
}

}  // namespace

// The fixed-width numbers are padded with blanks, which must go before a label can equal what a
// user types: " 55.  4. 444" becomes "55.4.444".
std::string OG_Label(int n) {
    const int g = n - 1;
    return no_blanks(rt::format("(I3,A,I3,A,I4)", odx::OG_Number_Parts(0, g), ".", odx::OG_Number_Parts(1, g), ".", odx::OG_Number_Parts(2, g)));
}

std::string BNS_Label(int n) {
    const int g = n - 1;
    return no_blanks(rt::format("(I3,A,I3)", odx::BNS_Number_Parts(0, g), ".", odx::BNS_Number_Parts(1, g)));
}

std::string Transformation_Text(int n) { return ftext::trimmed(odx::Magnetic_Database_Transformation_Text(n)); }

void List_OG_Family() { list_family(true); }

int BNS_Query_Main() {
    line(" ... Reading database ....");
    odx::Load_Magnetic_Database();
    if (odx::Database_Error_Flag) {
        line(" ... Error reading the database ....");
        line(ftext::trim_right(odx::Database_Error_Message));
        // The answer is not used; the question only holds the error on the screen until Enter is
        // pressed.
        ask(" ... Press <cr> to finish", 1);
        return 1;
    }
    line(" ... done ....");
    // Opened once, before the menu, so the descriptions of all groups chosen in a run collect in
    // the same file.
    if (!rt::open_write(Results_Unit, "bnsquery_results.txt", rt::Replace::at_close).ok()) {
        line(" => Error opening the file: bnsquery_results.txt");
        return 1;
    }
    bool first = true;
    bool found = false;
    int chosen = 0;
    std::string last_option;
    while (true) {
        rt::execute_command_line("cls");
        write_banner();
        if (first) {
            first = false;
            const std::string a =
                ask(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ", 4);
            // Asked on the first turn only and kept for the whole run; any answer but "2" selects
            // the uvw operators.
            odx::Use_Mxmymz_Operators = a == "2";
        }
        for (std::string_view l : {" ", "     Main Menu ", " ======================", " ", " ", " [0] Exit", " ",
                                   " [1] Get Full Information from the Litvin final number",
                                   " [2] Get Full Information from the OG symbol",
                                   " [3] Get Full Information from the OG full number label",
                                   " [4] Get Full Information from the BNS symbol",
                                   " [5] Get Full Information from the BNS full number label",
                                   " [6] List of Shubnikov groups from the family of a Space Group (OG)",
                                   " [7] List of Shubnikov groups from the family of a Space Group (BNS)",
                                   " [8] List of OG-BNS transformations for Type 4 groups", " "})
            line(l);
        const std::string option = ftext::adjustl(ask(" OPTION: ", 4));
        if (option.empty() || option == "0") break;
        // Cleared on each turn, so that a hexagonal group described earlier does not affect the
        // next option.
        odx::Hexagonal_Reference_Flag = false;
        if (option == "6") {
            List_OG_Family();
            continue;
        }
        if (option == "7") {
            list_family(false);
            continue;
        }
        if (option == "8") {
            list_transformations();
            line(" ");
            rt::execute_command_line("pause");
            continue;
        }
        // The length test keeps an entry such as "12" from passing as option 1, and the range is
        // what select_group needs for its table index.
        if (option.size() == 1 && option[0] >= '1' && option[0] <= '5') {
            const std::optional<int> n = select_group(option);
            // A selection left with a blank answer also clears found, so the earlier group is not
            // described again.
            found = n.has_value();
            if (found) chosen = *n;
            last_option = option;
        }
        // An entry that is not on the menu leaves found as it was: the last group is described
        // again, or the error line appears if there is none.
        if (found) describe(chosen, last_option);
        else line(" => Error in the previous command ...");
        line(" ");
        rt::execute_command_line("pause");
    }
    rt::close(Results_Unit);
    return 0;
}

}  // namespace bnsquery
