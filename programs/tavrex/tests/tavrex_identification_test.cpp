// Keyword identification, the word counter, the banner frame and the keyword table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_fractions.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/tavrex_structure_keywords.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/cif_archive/tavrex_cif_references.h"
#include "tavrex/structure/tavrex_symmetry.h"

using namespace tavrex;

namespace {

// Fixture for tests that feed one keyword line at a time to the identification and then look at
// the program's global state and at the log. That state outlives a test, so values set by hand
// that SetUp does not visibly restore are put back by the tests themselves. Tests declared with
// plain TEST get neither the defaults nor an open log.
class Identification : public ::testing::Test {
protected:
    // The defaults go in first, then the debug state is replaced by a fresh one, and the log is
    // opened last. Several tests compare the whole log or its line count, so they depend on it
    // starting without the lines of the test before.
    void SetUp() override {
        init_program_defaults();
        debug = debug_state{};
        rt::open_write(log_unit, "unit_test.log");
    }
    // Closes the debug channel as well as the log, because a test may have opened it with
    // &DEBUG_2. The call is also made after tests that never switched the trace on.
    void TearDown() override {
        rt::close(log_unit);
        rt::close(debug.debug_unit);
    }
    // Returns the whole log since it was last opened, not just the lines of the last keyword, so
    // indexes run on through a test: with messages of three lines, the first text is at index 1
    // and the second at index 4. The flush comes first because the file is read back through a
    // separate stream while the channel stays open.
    static std::vector<std::string> log_lines() {
        rt::flush(log_unit);
        std::ifstream in("unit_test.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // The flag is lowered before the line is identified, so unknown_keyword read after the call
    // speaks of this line and not of a refused one before it. The other state is left alone, which
    // lets a test check what one line keeps from the last.
    static void identify(const std::string& line) {
        unknown_keyword = false;
        identification_keywords(line);
    }
};

TEST_F(Identification, WordCountOfTexts) {
    // A text in double quotes counts as one word whatever blanks it holds: "my data" and x.cfl
    // make 2, and the three quoted words make 1. Leading, trailing and repeated blanks add
    // nothing, and an empty or blank text gives 0.
    const std::pair<const char*, int> cases[] = {
        {"  CELL    5  ", 2}, {"", 0}, {"     ", 0}, {"\"my data\" x.cfl", 2}, {"a b  c", 3}, {"\"one two three\"", 1}};
    for (auto [text, count] : cases) EXPECT_EQ(get_number_of_fields(text), count) << text;
}

// Each SEARCH_SPGR starts from the lattice letter of the data collection: a centred letter
// lists centred groups only; "?" and P list them all, whatever an earlier CENTERED asked.
TEST_F(Identification, SpaceGroupSearchStartsFromTheKnownLattice) {
    const struct {
        const char* letter;
        bool only_centred;
    } cases[] = {{"?", false}, {"P", false}, {"I", true}, {"C", true}, {"R", true}};
    for (const auto& c : cases) {
        hkl_tools.lattice_letter_known = c.letter;
        // CENTERED is asked first on purpose: it leaves spgr_only_centred true and spgr_all false,
        // the opposite of what the plain request must give for "?" and P. Without this line the
        // second half could pass on values that were already there. For I, C and R the plain
        // request keeps only_centred true, now because of the letter.
        identify("SEARCH_SPGR MONO CENTERED");
        EXPECT_TRUE(hkl_tools.spgr_only_centred) << c.letter;
        EXPECT_FALSE(hkl_tools.spgr_all) << c.letter;
        identify("SEARCH_SPGR MONO");
        EXPECT_EQ(hkl_tools.spgr_only_centred, c.only_centred) << c.letter;
        EXPECT_TRUE(hkl_tools.spgr_all) << c.letter;
        EXPECT_TRUE(hkl_tools.spgr_allow_centred) << c.letter;
    }
    // The letter is global and steers later searches, so it goes back to the "?" of an unknown
    // lattice.
    hkl_tools.lattice_letter_known = "?";
}

TEST_F(Identification, EqualsSignBetweenKeywordAndArguments) {
    // The sign may stand against the keyword, against the value or alone between blanks; in the
    // three forms it is dropped from the keyword, from the argument line and from the argument
    // words, so they read like the plain "WAVE 1.54".
    for (const char* line : {"WAVE 1.54", "WAVE= 1.54", "WAVE =1.54", "WAVE = 1.54"}) {
        identify(line);
        EXPECT_EQ(keyword_input.keyword, "WAVE") << line;
        EXPECT_EQ(keyword_input.argument_line, "1.54") << line;
        EXPECT_EQ(keyword_input.argument[0], "1.54") << line;
    }
    // With no blank at all the line is a single word, so it is taken whole as the keyword, sign
    // and number included, and matches nothing in the table.
    identify("WAVE=1.54");
    EXPECT_EQ(keyword_input.keyword, "WAVE=1.54");
    EXPECT_TRUE(unknown_keyword);
}

TEST_F(Identification, LongArgumentCutInWordsKeptInLine) {
    // Six letters more than the 64 that an argument word holds. The word is cut to 64 while
    // argument_line keeps the 70, so code that needs a long text in full has to take it from the
    // line and not from the word. The cut does not disturb the next word, which is still CELL.
    std::string long_word(70, 'A');
    identify("HELP " + long_word + " 'CELL'");
    EXPECT_EQ(keyword_input.argument[0], std::string(64, 'A'));
    EXPECT_EQ(keyword_input.argument_line, long_word + " CELL");  // apostrophes removed
    EXPECT_EQ(keyword_input.argument[1], "CELL");
}

TEST_F(Identification, ExpertModeArguments) {
    const std::pair<const char*, bool> cases[] = {{"EXPERT OFF", false}, {"EXPERT", true},     {"EXPERT ON", true},
                                                  {"EXPERT 3", true},    {"EXPERT_ON", true},  {"USER", false},
                                                  {"EXPERT_OFF", false}, {"USER_MODE", false}, {"EXPERT_MODE", true}};
    for (auto [line, expected] : cases) {
        // Starts from the opposite of the expected mode, so a line that was recognised but changed
        // nothing would fail. "EXPERT 3" shows that an argument other than OFF still turns the
        // mode on.
        expert_mode = !expected;
        identify(line);
        EXPECT_EQ(expert_mode, expected) << line;
        EXPECT_FALSE(unknown_keyword) << line;
    }
}

// A keyword in quotes takes the words after its closing quote as arguments.
TEST_F(Identification, QuotedKeywordTakesTheWordsAfterItsClosingQuote) {
    // Set to true so that the final false proves that OFF reached the keyword as its argument;
    // read without its argument, EXPERT_MODE would have left the mode on.
    expert_mode = true;
    identify("\"EXPERT_MODE\" OFF");
    EXPECT_EQ(keyword_input.keyword, "EXPERT_MODE");
    EXPECT_EQ(keyword_input.argument_line, "OFF");
    EXPECT_EQ(keyword_input.argument[0], "OFF");
    EXPECT_FALSE(expert_mode);
}

TEST_F(Identification, StopWordsAreNeverUnknown) {
    for (const char* line : {"END", "EXIT", "QUIT"}) {
        identify(line);
        EXPECT_FALSE(unknown_keyword) << line;
    }
    // The stop words are compared whole: one letter more than END makes an unknown keyword.
    identify("ENDS");
    EXPECT_TRUE(unknown_keyword);
}

TEST_F(Identification, ExpertOnlyDebugKeywordSilentInUserMode) {
    expert_mode = false;
    // In user mode the form without "&" does nothing, yet it is neither reported as unknown nor
    // mentioned in the log. The same word with "&" works in that mode, as the next lines show.
    identify("DEBUG_2");
    EXPECT_FALSE(debug.debug_on);
    EXPECT_FALSE(unknown_keyword);
    EXPECT_TRUE(log_lines().empty());
    // The digit selects one level: level 2 goes up together with debug_on while level 3 stays
    // down. &DEBUG_OFF later lowers the level flag too, not just the main switch.
    identify("&DEBUG_2");
    EXPECT_TRUE(debug.debug_on);
    EXPECT_TRUE(debug.debug_level_2);
    EXPECT_FALSE(debug.debug_level_3);
    identify("&DEBUG_OFF");
    EXPECT_FALSE(debug.debug_on);
    EXPECT_FALSE(debug.debug_level_2);
}

// A keyword in quotes may hold a blank; its closing quote leaves nothing behind as an argument.
TEST_F(Identification, QuotedKeywordLeavesNoArgument) {
    expert_mode = false;
    // The quotes make the three words one keyword, blanks included, and that spelling still
    // switches level 2 on. The argument line must come out empty; a leftover apostrophe there
    // would count as an argument.
    identify("'&DEBUG 2 ON'");
    EXPECT_EQ(keyword_input.keyword, "&DEBUG 2 ON");
    EXPECT_EQ(keyword_input.argument_line, "");
    EXPECT_TRUE(debug.debug_level_2);
    EXPECT_FALSE(unknown_keyword);
}

// The viewer options restart at each CREATE_KVS; the INS option stays once set; the
// creation requests are raised for the runs that create files from a structure file.
TEST_F(Identification, FileCreationRequests) {
    identify("CREATE_KVS MOLE NO_H");
    // The second request has to drop MOLE and NO_H of the first while raising POLY and RUN;
    // options that added up would leave the four of them set.
    identify("CREATE_KVS POLY RUN");
    // A reference, not a copy, so the checks below see what the later lines change.
    const auto& sw = writer_switches;
    EXPECT_TRUE(sw.keyword_CREATE_KVS);
    EXPECT_TRUE(sw.kvs_option_POLY && sw.kvs_option_RUN);
    EXPECT_FALSE(sw.kvs_option_MOLE || sw.kvs_option_NO_H);
    // These options are compared as whole words. NO_HYDROGEN, POLYHEDRA and RUNS begin like NO_H,
    // POLY and RUN but raise none of them, and the POLY and RUN left by the line before are
    // cleared.
    identify("CREATE_KVS NO_HYDROGEN POLYHEDRA RUNS");
    EXPECT_FALSE(sw.kvs_option_POLY || sw.kvs_option_NO_H || sw.kvs_option_RUN);
    identify("CREATE_INS NO_H");
    // No option on this line, so the NO_H found true below can only be the one kept from the first
    // CREATE_INS.
    identify("CREATE_INS");
    EXPECT_TRUE(writer_settings.create_INS);
    EXPECT_TRUE(sw.ins_option_NO_H);
    identify("CREATE_CFL");
    identify("CREATE_PCR");
    identify("CREATE_TIDY_INPUT_FILE");
    identify("SOLVE");
    EXPECT_TRUE(writer_settings.create_CFL && writer_settings.create_PCR);
    EXPECT_TRUE(sw.keyword_CREATE_TIDY && sw.keyword_CREATE_SOLVE);
    identify("ACTA");
    EXPECT_TRUE(keyword_ACTA);
    identify("CIF_OFF");
    EXPECT_FALSE(keyword_ACTA);
    EXPECT_TRUE(log_lines().empty());
}

// The CIF output keywords are structure-description keywords: that identification opens
// tavrex.cif with its banner; the general one only raises the flags.
TEST_F(Identification, CifOutputKeywordsOpenTheResultFileAsStructureKeywords) {
    for (const char* k : {"ACTA", "CIF", "CREATE_CIF"}) {
        SCOPED_TRACE(k);
        // Closed first and then deleted, so that the file found open below was opened by this
        // keyword and its content starts from nothing.
        rt::close(CIF_output_unit);
        std::remove("tavrex.cif");
        // Both flags are lowered because each of the three words has to raise both; a flag left by
        // the word before would hide a missing one.
        keyword_ACTA = structure_requests.keyword_create_CIF = false;
        not_CFL_keyword = false;
        IDENTIFICATION_CFL_KEYWORDS(k);
        EXPECT_FALSE(not_CFL_keyword);
        EXPECT_TRUE(keyword_ACTA && structure_requests.keyword_create_CIF);
        EXPECT_TRUE(rt::is_open(CIF_output_unit));
        // A second ACTA through either identification keeps the file and what it holds.
        identify(k);
        IDENTIFICATION_CFL_KEYWORDS(k);
        // Closed before it is read through another stream, so that what the channel has written is
        // in the file.
        rt::close(CIF_output_unit);
        std::ifstream in("tavrex.cif");
        // Counts the lines equal to data_tavrex. The keyword was given three times in this pass,
        // so a header written again by a later call would make the count 2 or 3.
        int data_lines = 0;
        for (std::string l; std::getline(in, l);) data_lines += l == "data_tavrex";
        EXPECT_EQ(data_lines, 1);
    }
    std::remove("tavrex.cif");
}

TEST_F(Identification, AtomAndDisplacementListings) {
    auto& o = atom_listing_options;
    // CARTESIAN without a letter selects frame 'A'; CART_C on the next listing changes it to 'C'.
    // The frame is kept in cell_state, apart from the listing options.
    identify("LST_ATOMS CARTESIAN");
    EXPECT_TRUE(o.atom_list_cartesian);
    EXPECT_EQ(cell_state.cartesian_frame, 'A');
    identify("WRITE_ATMS CART_C IN_A");
    EXPECT_EQ(cell_state.cartesian_frame, 'C');
    EXPECT_TRUE(o.atom_list_in_angstrom);
    // DETAILS is matched by its beginning, so DETAILSX is accepted. The request also lowers the
    // atom listing raised by the line before, as the two listings exclude one another here.
    identify("WRITE_ADP DETAILSX");
    EXPECT_TRUE(o.keyword_WRITE_ADP && o.write_adp_details);
    EXPECT_FALSE(o.keyword_LST_ATOMS);
    // The same word in second place is not seen: the details flag goes back to false although
    // DETAILS is on the line.
    identify("WRITE_ADP X DETAILS");
    EXPECT_FALSE(o.write_adp_details);
    // The switch in the other direction: the atom listing lowers the displacement listing, and the
    // Cartesian option set earlier is cleared because this line does not ask for it.
    identify("LIST_ATOMS");
    EXPECT_TRUE(o.keyword_LST_ATOMS);
    EXPECT_FALSE(o.keyword_WRITE_ADP || o.atom_list_cartesian);
    EXPECT_TRUE(o.atom_list_in_angstrom);  // not reset by a later listing
}

TEST_F(Identification, EditOfMissingFileBlanksTheName) {
    identify("EDIT");
    identify("EDIT no_such_notes.txt");
    EXPECT_FALSE(keyword_EDIT);
    EXPECT_EQ(edit_file_name, "");
    auto lines = log_lines();
    // Two messages of three lines each, with the text in the middle one: the missing argument is
    // at index 1 and the missing file at index 4.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "    Warning: Argument(s) is(are) mandatory for EDIT keyword ...");
    EXPECT_EQ(lines[4], "   >>> no_such_notes.txt does not exist !");
}

// The name is taken as typed, and only as typed; the message names it as typed.
TEST_F(Identification, EditTakesTheNameAsTyped) {
    std::ofstream("edit_case_notes.txt") << "x\n";
    std::ofstream("Edit_Mixed_Notes.TXT") << "x\n";
    // The two letters of this name also occur inside the keyword. In the upper-cased line "EDIT
    // IT", a search for IT meets offset 2, within EDIT, before the argument at offset 5; taking
    // the spelling from there would give "IT", or "it" for the line typed as "edit  It".
    std::ofstream("It") << "x\n";
    const std::pair<const char*, const char*> cases[] = {
        {"EDIT edit_case_notes.txt", "edit_case_notes.txt"},
        {"EDIT Edit_Mixed_Notes.TXT", "Edit_Mixed_Notes.TXT"},
        // the spelling comes from the argument, never from the letters of the keyword
        {"EDIT It", "It"},
        {"edit  It", "It"}};
    for (auto [line, name] : cases) {
        keyword_EDIT = false;
        // Set before the call, since the identification gets the upper-cased line and can recover
        // the spelling from here alone.
        line_as_typed = line;
        identify(odx::Upper_Case(line));
        EXPECT_TRUE(keyword_EDIT) << line;
        EXPECT_EQ(edit_file_name, name) << line;
    }
    keyword_EDIT = false;
    // With no typed line to consult, the name is the argument as it stands, in capitals. The file
    // on disk has another letter case, so it counts as missing; this holds on a file system that
    // tells letter cases apart.
    line_as_typed.clear();
    identify("EDIT EDIT_MIXED_NOTES.TXT");
    EXPECT_FALSE(keyword_EDIT);
    EXPECT_EQ(log_lines()[1], "   >>> EDIT_MIXED_NOTES.TXT does not exist !");
    // a name that exists only in another letter case is missing, its lower case not tried
    line_as_typed = "EDIT Edit_Case_Notes.TXT";
    identify("EDIT EDIT_CASE_NOTES.TXT");
    EXPECT_FALSE(keyword_EDIT);
    EXPECT_EQ(edit_file_name, "");
    EXPECT_EQ(log_lines()[4], "   >>> Edit_Case_Notes.TXT does not exist !");
    std::remove("edit_case_notes.txt");
    std::remove("Edit_Mixed_Notes.TXT");
    std::remove("It");
}

TEST_F(Identification, SearchCriteriaOfTheReflectionFile) {
    // A value that none of the refused lines asks for, so finding 7 afterwards shows that a
    // refusal leaves the rule as it was.
    hkl_tools.selection_rule = 7;
    // The range is tested on the number as written, before its decimals are dropped: 33.5 would
    // become 33 and -33.7 would become -33, both acceptable, yet they are refused. At the other
    // end, 0.5 is too small. A leading "#" does not change the test.
    for (const char* line : {"FIND_HKL_LIST 40", "FIND_HKL_LIST 0.5", "FIND_HKL_LIST 33.5",
                             "FIND_HKL_LIST -33.7", "FIND_HKL_LIST #33.01"}) {
        identify(line);
        EXPECT_EQ(hkl_tools.selection_rule, 7) << line;
    }
    EXPECT_EQ(log_lines(), std::vector<std::string>(5, "  ... Wrong selection rule number ..."));
    // Accepted numbers lose their decimals towards zero, so -32.9 gives -32 and not -33, and 2.7
    // gives 2. The sign is kept as part of the rule.
    const std::pair<const char*, int> taken[] = {{"FIND_HKL_LIST 33", 33}, {"FIND_HKL_LIST -32.9", -32},
                                                 {"FIND_HKL_LIST #1.0", 1}, {"FIND_HKL_LIST 2.7", 2}};
    for (auto [line, rule] : taken) {
        identify(line);
        EXPECT_EQ(hkl_tools.selection_rule, rule) << line;
    }
    // The third number is a percentage, stored as a ratio: 25 becomes 0.25.
    identify("SEARCH_TETRA 0.7 3 25");
    EXPECT_FLOAT_EQ(hkl_tools.tetra_ratio_Rint, 0.25f);
    // Set by hand to tell what an unreadable third word does. X supplies no value, so the one
    // standing in the field goes through the division by 100: 20 becomes 0.2. The second number is
    // still read as 3.
    hkl_tools.tetra_ratio_Rint = 20.0f;
    identify("SEARCH_TETRA 0.7 3 X");
    EXPECT_FLOAT_EQ(hkl_tools.tetra_ratio_Rint, 0.2f);
    EXPECT_FLOAT_EQ(hkl_tools.tetra_delta_max_angles, 3.0f);
}

// Both names of a difference are kept, also when the first file is missing.
TEST_F(Identification, DifferenceKeepsBothNamesWhenTheFirstFileIsMissing) {
    std::ofstream("diff_second.hkl") << "   1   0   0   40.00    4.00\n";
    // Older names, so that the checks show both being replaced although the request fails on the
    // first file. The flag is lowered for the same purpose: it must not be raised by this line.
    hkl_tools.diff_files = {"earlier_1.hkl", "earlier_2.hkl"};
    hkl_keyword_flags.HKL_DIFF = false;
    line_as_typed = "HKL_DIFF diff_first.hkl diff_second.hkl";
    identify("HKL_DIFF DIFF_FIRST.HKL DIFF_SECOND.HKL");
    EXPECT_FALSE(hkl_keyword_flags.HKL_DIFF);
    EXPECT_EQ(hkl_tools.diff_files[0], "diff_first.hkl");
    EXPECT_EQ(hkl_tools.diff_files[1], "diff_second.hkl");
    EXPECT_EQ(log_lines()[1], "   >>> diff_first.hkl does not exist !");
    line_as_typed.clear();
    std::remove("diff_second.hkl");
}

TEST_F(Identification, ReflectionLookupOptions) {
    // Not an accepted spelling of any keyword here; it must end as unknown instead of being taken
    // for a shorter form of another.
    identify("S_G");
    EXPECT_TRUE(unknown_keyword);
    identify("FIND_HKL 1 1 0 FRIEDEL EQUIV");
    EXPECT_TRUE(hkl_keyword_flags.FIND_HKL);
    EXPECT_TRUE(hkl_tools.equiv_flag && hkl_tools.friedel_flag);
    // Two indices are too few. The refusal lowers the flag that the complete request just raised,
    // so no search is left pending from the line before.
    identify("FIND_HKL 1 1");
    EXPECT_FALSE(hkl_keyword_flags.FIND_HKL);
    // With a number behind it, ALL does not raise its own flag; the number is still found in
    // second place and goes to I_sig_criterion.
    identify("ABSENT_HKL ALL 3");
    EXPECT_FALSE(hkl_tools.absent.all);
    EXPECT_FLOAT_EQ(hkl_tools.I_sig_criterion, 3.0f);
    // OUT and WRITE are separate requests: the first asks for no file, so the write flag stays
    // down.
    identify("HKL_POS OUT");
    EXPECT_TRUE(hkl_tools.positive.out);
    EXPECT_FALSE(hkl_tools.positive.write);
    EXPECT_TRUE(hkl_keyword_flags.HKL_POS);
}

// WRITE names the listing after the reflection file up to its first "."; a name without one gives
// the suffix alone for the selections, and no file for FIND_HKL_LIST. The selections and
// FIND_HKL_LIST share the one name of channel 31.
TEST_F(Identification, SelectionListingFileNames) {
    const struct {
        const char* hkl_file;
        const char* line;
        const char* expected;
    } cases[] = {{"data.hkl", "ABSENT_HKL 3 WRITE", "data_ABSENT.hkl"},
                 {"run.2.hkl", "HKL_NEG WRITE", "run_NEG.hkl"},
                 {"plain", "HKL_POS WRITE", "_POS.hkl"},
                 {"data.hkl", "FIND_HKL_LIST -5 WRITE", "data_exti_m5.hkl"},
                 {"run.2.hkl", "FIND_HKL_LIST 12 WRITE", "run_exti_12.hkl"}};
    for (const auto& c : cases) {
        // The listing name is made while the keyword line is identified, so the reflection file
        // must be known before the call. "run.2.hkl" is cut at its first point, giving run_NEG.hkl
        // and not run.2_NEG.hkl; a negative rule writes its sign as "m", -5 giving m5.
        HKL_arrays.HKL_file = c.hkl_file;
        identify(c.line);
        EXPECT_EQ(hkl_tools.hkl_output_file_name, c.expected) << c.line;
        // The keyword opens the listing at once, not when the reflections are read. The channel is
        // shared, so each pass closes it and then deletes its file before the next name is opened.
        EXPECT_TRUE(rt::is_open(hkl_copy_unit)) << c.line;
        rt::close(hkl_copy_unit);
        std::remove(c.expected);
    }
    // A name without a point. FIND_HKL_LIST then opens no channel and does not form the bare
    // suffix "_exti_3.hkl", unlike HKL_POS in the table above, which does open "_POS.hkl".
    HKL_arrays.HKL_file = "plain";
    identify("FIND_HKL_LIST 3 WRITE");
    EXPECT_FALSE(rt::is_open(hkl_copy_unit));
    EXPECT_NE(hkl_tools.hkl_output_file_name, "_exti_3.hkl");
    // These accessors read what the loop left behind: the 3 and the WRITE of the ABSENT_HKL line,
    // and the WRITE of HKL_NEG and HKL_POS. Changing the table above changes what is true here.
    EXPECT_TRUE(absent_WRITE() && keyword_ABSENT_HKL());
    EXPECT_FLOAT_EQ(hkl_n_sig(), 3.0f);
    EXPECT_TRUE(neg_WRITE() && !neg_OUT() && keyword_HKL_NEG());
    EXPECT_TRUE(pos_WRITE() && keyword_HKL_POS());
    // A letter in place of an index turns the search into one by texts. They are held at a fixed
    // width of four characters, hence the three blanks after H.
    identify("FIND_HKL H 0 0");
    EXPECT_TRUE(find_hkl_letters() && keyword_FIND_HKL());
    EXPECT_EQ(find_hkl_texts()[0], "H   ");
    identify("EQUIV 2 -1 3 FRIEDEL");
    EXPECT_TRUE(keyword_EQUIV_HKL() && find_hkl_FRIEDEL());
    EXPECT_EQ(find_hkl_indices(), (std::array<int, 3>{2, -1, 3}));
}

// The beam of a content without BEAM: X-rays, the wavelength locked to a close anode.
TEST_F(Identification, IncidentBeamLocksTheAnode) {
    auto& b = beam_state;
    // Starts from the wrong beam, neutrons on and X-rays off, so that the call has to change both
    // flags.
    b.neutrons = true;
    b.X_rays = false;
    b.wavelength = 1.5418f;
    // 1.5418 lies 0.0012 from the wavelength of the table entry at index 2, close enough to be
    // replaced by its 1.5406, and that entry is marked as selected.
    INCIDENT_BEAM();
    EXPECT_TRUE(b.X_rays);
    EXPECT_FALSE(b.neutrons);
    EXPECT_FLOAT_EQ(b.wavelength, 1.5406f);
    EXPECT_TRUE(b.anode_selected);
    EXPECT_TRUE(b.anode_table[2].selected);
    // No anode of the table is close to this value, so it is left as given. The second call must
    // also clear the mark made by the first; otherwise an anode would stay selected that does not
    // match the wavelength.
    b.wavelength = 1.0f;
    INCIDENT_BEAM();
    EXPECT_FLOAT_EQ(b.wavelength, 1.0f);
    EXPECT_FALSE(b.anode_selected);
    for (const auto& a : b.anode_table) EXPECT_FALSE(a.selected) << a.symbol;
}

TEST_F(Identification, ObverseReverseChoiceKeptWithoutArgument) {
    // The order of the lines is part of the test. TWIN_OBV_REV gives 2 because the line before set
    // 2; "OBV_REV 3" then falls back to 1, and OBVERSE_REVERSE without an argument keeps that 1.
    const std::pair<const char*, int> cases[] = {
        {"OBV_REV 2", 2}, {"TWIN_OBV_REV", 2}, {"OBV_REV 3", 1}, {"OBVERSE_REVERSE", 1}, {"OBV_REV X", 1}};
    for (auto [line, law] : cases) {
        identify(line);
        EXPECT_EQ(hkl_tools.obv_rev_law, law) << line;
        EXPECT_TRUE(hkl_keyword_flags.OBV_REV) << line;
    }
}

// The forms of MATRIX: a table matrix by its name, its number or a pair of lattices.
TEST_F(Identification, MatrixFormsSelectTheirTableEntry) {
    // The order of a lattice pair counts: R_OBV to R_REV is entry 11 and the reverse is 10, P to R
    // is 8 and R to P is 9. "#39" is the highest number accepted, as the refused "#40" further
    // down shows.
    const std::pair<const char*, int> chosen[] = {{"MATR I", 1},      {"MATR +I", 1},          {"MATR IDENTITY", 1},
                                                  {"MATR -I", 2},     {"MATRIX #39", 39},      {"MAT C P", 17},
                                                  {"TRANS R_OBV R_REV", 11}, {"TRANSF R_REV R_OBV", 10}, {"MATR R P", 9},
                                                  {"MATR P R", 8},    {"MATR P I", 20}};
    for (auto [line, number] : chosen) {
        // Lowered on each pass, because the flag raised by the matrix before would hide a form
        // that is not recognised.
        structure_requests.keyword_MATR = false;
        identify(line);
        EXPECT_TRUE(structure_requests.keyword_MATR) << line;
        EXPECT_EQ(transformation_state.Mat_number, number) << line;
    }
    EXPECT_TRUE(log_lines().empty());
    // Why each form fails: X and Y name no lattice pair; "#3 UPDATE" is two words and is therefore
    // looked up as a pair; 40 and 0 are integers outside the range; 3.0 and X are no integers at
    // all, which gives another message; four numbers are too few for a matrix.
    const std::pair<const char*, const char*> refused[] = {
        {"MATR X Y", "    > Unknown matrix !!"},
        {"MATR #3 UPDATE", "    > Unknown matrix !!"},
        {"MATR #40", "   ... Numor of matrix has to be in the 1-39 range..."},
        {"MATR #0", "   ... Numor of matrix has to be in the 1-39 range..."},
        {"MATR #3.0", "   ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details."},
        {"MATR #X", "   ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details."},
        {"MATR 1 0 0 0", "    Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."}};
    for (auto [line, message] : refused) {
        // The log is closed and opened again so that the message sought below belongs to this line
        // alone.
        rt::close(log_unit);
        rt::open_write(log_unit, "unit_test.log");
        // Raised by hand: a refusal must lower the request, not merely leave it unset.
        structure_requests.keyword_MATR = true;
        identify(line);
        EXPECT_FALSE(structure_requests.keyword_MATR) << line;
        auto lines = log_lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end()) << line;
    }
    structure_requests.update_parameters = false;
    // Nine elements given row by row, with UPDATE as a tenth word. The fourth, -1/2, lands in
    // Mat[1][0]. A matrix typed this way belongs to no table entry, so its number is 0.
    identify("MATR 1/2 1/2 0 -1/2 1/2 0 0 0 1 UPDATE");
    EXPECT_TRUE(structure_requests.update_parameters);
    EXPECT_EQ(transformation_state.Mat_number, 0);
    EXPECT_FLOAT_EQ(transformation_state.Mat[1][0], -0.5f);
    identify("MATR I NO_UPDATE");  // two words: a pair of lattices, refused
    EXPECT_TRUE(structure_requests.update_parameters);
}

// A user matrix by its number: a word that is no integer (3.0 included) sets nothing, silently.
TEST_F(Identification, UserMatrixNumberIsAnInteger) {
    auto& t = transformation_state;
    // Pretends that five user matrices were read, so that 3 and 2 lie within the count. Their
    // numbers follow on from 34: 3 gives 34 + 3 = 37 and #2 gives 36.
    t.nb_user_mat = 5;
    const std::pair<const char*, int> cases[] = {{"USER_MAT 3", 37}, {"USER_MAT #2", 36}, {"USER_MAT 3.0", 0},
                                                 {"USER_MAT #3.0", 0}, {"USER_MAT X", 0}};
    for (auto [line, number] : cases) {
        rt::close(log_unit);
        rt::open_write(log_unit, "unit_test.log");
        // The accessor returns a reference, so it can be assigned. Both this flag and the number 9
        // stand for an earlier matrix, and a word that does not read must clear them to false and
        // 0.
        current_matrix_given() = true;
        t.Mat_number = 9;
        identify(line);
        EXPECT_EQ(t.Mat_number, number) << line;
        EXPECT_EQ(current_matrix_given(), number != 0) << line;
        if (number == 0) {
            EXPECT_TRUE(log_lines().empty()) << line;
        }
    }
    // The count was invented for this test and no matrices stand behind it, so it goes back to 0.
    t.nb_user_mat = 0;
}

// Three words are the rows as combinations of a, b and c; a letter that is none of them counts 0.
TEST_F(Identification, MatrixRowsFromAxisCombinations) {
    // Each word fills one row with the factors of A, B and C: "A-B" is 1 -1 0, and "1/2A+1/2B" is
    // 0.5 0.5 0. A letter without a factor counts 1, or -1 after a minus sign. X adds nothing, so
    // its row stays 0 0 0 and the line is accepted all the same.
    const struct {
        const char* line;
        Real33 matrix;
    } cases[] = {{"MAT -C B A", {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
                 {"MAT A-B A+B C", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}},
                 {"MAT 1/2A+1/2B -1/2A+1/2B C", {{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}}},
                 {"MAT A B X", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}}};
    for (const auto& c : cases) {
        current_matrix_given() = false;
        identify(c.line);
        EXPECT_TRUE(keyword_MAT()) << c.line;
        EXPECT_EQ(current_matrix(), c.matrix) << c.line;
        EXPECT_EQ(current_matrix_number(), 0) << c.line;
    }
    // Refers to the last matrix of the loop, whose third row is zero. A singular matrix is
    // therefore stored and not refused, and its determinant is there to tell.
    EXPECT_FLOAT_EQ(current_matrix_determinant(), 0.0f);
    // Nine elements with a fraction of the table and a leading "+".
    identify("MAT +1/3 0 0 0 2/3 0 0 0 -10/9");
    EXPECT_FLOAT_EQ(current_matrix()[0][0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(current_matrix()[2][2], -10.0f / 9.0f);
    // 1/3, 2/3 and -10/9 are on the diagonal, so the matrix does not count as an integer one.
    EXPECT_FALSE(current_matrix_integer());
}

TEST_F(Identification, HklfFiveFileAndAngleConversions) {
    // The name has no extension, so ".hkl" is added in lower case and the flag records that it was
    // not typed.
    identify("READ_HKLF5 DATA");
    EXPECT_EQ(hkl_file_name(), "DATA.hkl");
    EXPECT_TRUE(hkl_extension_added() && keyword_READ_HKLF5());
    EXPECT_FALSE(hkl_tools.hklf5_cluster_out);
    // A FILE line (with or without its file) clears it again; the shortcuts leave it.
    identify("READ_HKLF5 DATA");
    identify("&FIC");
    EXPECT_TRUE(hkl_extension_added());
    identify("FILE NONE.HKL");
    EXPECT_FALSE(hkl_extension_added());
    identify("READ_HKLF5 DATA");
    identify("FILE");
    EXPECT_FALSE(hkl_extension_added());
    // The extension is typed here, so the name is complete and the flag stays down. OUT directly
    // after the file name, as the last word, raises the cluster output.
    identify("READ_HKLF5 DATA.HKL OUT");
    EXPECT_FALSE(hkl_extension_added());
    EXPECT_TRUE(hkl_tools.hklf5_cluster_out);
    // With a further word behind OUT the request is not taken, and the one from the line before is
    // cleared too.
    identify("READ_HKLF5 DATA OUT X");
    EXPECT_FALSE(hkl_tools.hklf5_cluster_out);
    // Two angles are enough to raise this flag.
    identify("KAPPA 10 20");
    EXPECT_TRUE(keyword_KAPPA());
    EXPECT_FALSE(keyword_EULER());
    // The flag goes up although X is no number: the words are not checked before the request is
    // recorded.
    identify("EULER_TO_KAPPA 10 X 30");
    EXPECT_TRUE(keyword_EULER());
}

TEST_F(Identification, UbMatrixOrderOfTheNumbers) {
    // With P4P the nine numbers fill the matrix row by row, so UB[0][1] is the second one, 2.
    // Without it they fill column by column, and the same place takes the fourth, 4. Mixing up the
    // two orders gives the transposed matrix.
    identify("UB_MATRIX 1 2 3 4 5 6 7 8 9 P4P");
    EXPECT_TRUE(experiment_state.UB_known);
    EXPECT_FLOAT_EQ(experiment_state.UB[0][1], 2.0f);
    identify("UB_MAT 1 2 3 4 5 6 7 8 9");
    EXPECT_FLOAT_EQ(experiment_state.UB[0][1], 4.0f);
    // A tenth word other than P4P makes the whole line invalid. The matrix known from the lines
    // before no longer counts as known, and nothing is written to the log.
    identify("UB_MAT 1 2 3 4 5 6 7 8 9 ROWS");
    EXPECT_FALSE(experiment_state.UB_known);
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(Identification, ShellSortAndPatternRequests) {
    const bool keyboard = keyboard_mode;
    // The mode decides where a new SHELL or SORT goes: from the keyboard it takes the place of the
    // entry before, so the lists stay at one entry. The old mode is kept and put back at the end.
    keyboard_mode = true;
    identify("SHELL D 0.5 1.0 PLOT");
    // The number joined to OUT is the limit of the listing: OUT_50 raises the output flag and
    // stores 50.
    identify("SORT STL OUT_50");
    const auto& r = hkl_sort_requests;
    ASSERT_EQ(r.shell.size(), 1u);
    EXPECT_EQ(r.shell[0].criterion, "d");
    EXPECT_TRUE(r.shell[0].plot && r.shell_range_given);
    ASSERT_EQ(r.sort.size(), 1u);
    EXPECT_EQ(r.sort[0].criterion, "stl");
    EXPECT_TRUE(r.sort[0].out);
    EXPECT_EQ(r.sort[0].out_limit, 50);
    // No limits on this line, so the range flag of the first SHELL is lowered and its 0.5 to 1.0
    // does not pass for a range of theta.
    identify("SHELL THETA");
    EXPECT_FALSE(r.shell_range_given);
    identify("SHELL X");
    // Compares the whole log, which also proves that the accepted lines above wrote nothing.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"   ", "   Warning: Unknown argument for SHELL ...", "   "}));
    expert_mode = false;
    // Without "&" the pattern shortcut has no effect in user mode. The three spellings with "&"
    // do, and each is tried on cleared requests so that none profits from the one before.
    identify("PAT");
    EXPECT_FALSE(powder_requests.keyword_GEN_HKL);
    for (const char* line : {"&PAT", "&PDP_CU", "&PATTERN"}) {
        powder_requests = powder_requests_type{};
        identify(line);
        EXPECT_TRUE(powder_requests.keyword_GEN_HKL && powder_requests.pattern && powder_requests.kind_2TH) << line;
        EXPECT_FALSE(unknown_keyword) << line;
    }
    keyboard_mode = keyboard;
}

// A refused SHELL or SORT advances the count; the new entry keeps what stood at its place.
TEST_F(Identification, RefusedShellAndSortKeepThePreviousKind) {
    const bool keyboard = keyboard_mode;
    keyboard_mode = true;
    const auto& r = hkl_sort_requests;
    identify("SHELL THETA 2 20");
    // The refused line falls on the single keyboard entry and leaves its kind and limits, here
    // theta and 20.
    identify("SHELL X");
    ASSERT_EQ(r.shell.size(), 1u);
    EXPECT_EQ(r.shell[0].criterion, "theta");
    EXPECT_FLOAT_EQ(r.shell[0].maximum, 20.0f);
    identify("SORT INT");
    // The kind is refused but the options of the line are still read: the entry keeps "int" from
    // before and gains the plot flag.
    identify("SORT X PLOT");
    ASSERT_EQ(r.sort.size(), 1u);
    EXPECT_EQ(r.sort[0].criterion, "int");
    EXPECT_TRUE(r.sort[0].plot);
    // From a keyword file the entries add up; an entry never filled stays blank.
    keyboard_mode = false;
    // Outside keyboard mode the count goes from 1 to 2. There was no second entry whose kind could
    // be kept, so its criterion is empty, and the first entry is untouched.
    identify("SORT X");
    ASSERT_EQ(r.sort.size(), 2u);
    EXPECT_EQ(r.sort[1].criterion, "");
    EXPECT_EQ(r.sort[0].criterion, "int");
    keyboard_mode = keyboard;
}

// GEN_HKL: the "=" test is made on the whole line, and a refused request leaves the keyword
// flag of an earlier accepted one.
TEST_F(Identification, RefusedGenHklKeepsTheEarlierRequest) {
    powder_requests = powder_requests_type{};
    identify("GEN_HKL 2THETA_MIN=0. 2THETA_MAX=125. OUT PAT SIZE=150");
    // Bound to the global object, so it also shows the values after the object is assigned anew
    // further down.
    const auto& p = powder_requests;
    ASSERT_TRUE(p.keyword_GEN_HKL);
    EXPECT_FLOAT_EQ(p.range_max, 125.0f);
    EXPECT_TRUE(p.kind_2TH && p.out && p.pattern && p.size);
    EXPECT_FLOAT_EQ(p.particle_size, 150.0f);
    identify("GEN_HKL D_MIN 0.5");  // no "=": warning only
    EXPECT_TRUE(p.keyword_GEN_HKL);
    EXPECT_TRUE(p.kind_2TH);
    // Switches the kind to D and sets the minimum, while range_max still holds the 125 given for
    // 2theta. The two limits are stored independently, so a line with one of them leaves a mixed
    // range.
    identify("GEN_HKL D_MIN=0.5");  // no MAX=: minimum and kind only
    EXPECT_TRUE(p.keyword_GEN_HKL);
    EXPECT_TRUE(p.kind_D);
    EXPECT_FLOAT_EQ(p.range_min, 0.5f);
    EXPECT_FLOAT_EQ(p.range_max, 125.0f);
    const std::string warning = "    Warning:  arguments are mandatory for GEN_HKL keyword ...";
    auto lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
    // The "=" written right after the keyword counts as the "=" of the line.
    powder_requests = powder_requests_type{};
    // The "=" behind the keyword satisfies the test on the line, so no second warning is written
    // and the count stays at 1. D_MIN itself has no "=" and is not recognised, so nothing is
    // requested.
    identify("GEN_HKL= D_MIN 0.5");
    EXPECT_FALSE(p.keyword_GEN_HKL);
    lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
}

TEST_F(Identification, SpaceGroupListAndSiteRequests) {
    space_group_selection = {};
    identify("LSPGR");
    EXPECT_FALSE(unknown_keyword);
    EXPECT_TRUE(space_group_selection.keyword_LST_SG);
    // PCR is a mode and not an atom name: it is kept in lower case and the request covers all the
    // sites. With names such as O1 and C2 the request is limited to those, and a bare WYCKOFF
    // widens it again.
    identify("SITE_INFO PCR");
    EXPECT_TRUE(structure_requests.site_info_all);
    EXPECT_EQ(structure_requests.site_info_mode, "pcr");
    identify("SITE_INFO O1 C2");
    EXPECT_FALSE(structure_requests.site_info_all);
    EXPECT_EQ(structure_requests.site_info_atom, (std::vector<std::string>{"O1", "C2"}));
    identify("WYCKOFF");
    EXPECT_TRUE(structure_requests.site_info_all);
}

TEST_F(Identification, HelpPatternOnlyAsTheOnlyWord) {
    // With a second word on the line "*CELL" is not expanded as a pattern; it is kept letter for
    // letter as a name, star included.
    identify("HELP *CELL SPGR");
    ASSERT_EQ(help_keyword_list.count, 2);
    EXPECT_EQ(help_keyword_list.names[0], "*CELL");
    EXPECT_EQ(help_keyword_list.names[1], "SPGR");
}

TEST_F(Identification, ReferenceAndStructureFileKeywords) {
    for (const char* line : {"REF_SPF", "REF_SUPERFLIP", "SPF", "SUPERFLIP", "REF_APEX CIF", "KCCD"}) {
        identify(line);
        EXPECT_FALSE(unknown_keyword) << line;
    }
    // A title, a CELL line and END are enough for the reader to record a cell.
    std::ofstream("given.ins") << "TITL x\nCELL 0.7 5 5 5 90 90 90\nEND\n";
    cell_state.keyword_CELL = false;
    // Tried first, while the flag is down, to show that a missing file does not raise it.
    identify("READ_INS missing.ins");
    EXPECT_FALSE(cell_state.keyword_CELL);
    line_as_typed = "READ_INS given.ins";  // the name keeps the letter case typed
    identify("READ_INS GIVEN.INS");
    EXPECT_TRUE(cell_state.keyword_CELL);
    line_as_typed.clear();
}

TEST_F(Identification, MatrixTestTracedByItsOwnLine) {
    identify("&DEBUG_2");
    identify("MATR I");
    identify("&DEBUG_OFF");
    std::ifstream in("tavrex_debug.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // This routine is traced in a form of its own, " . routine : ", so both checks are needed: its
    // own line must be there, and the general level 2 line must not be there as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(), " . routine : CHECK_MATRICE"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), " . debug_level 2 :  routine = CHECK_MATRICE"), lines.end());
}

TEST_F(Identification, StructureKeywordLineTracedByTheRoutineName) {
    identify("&DEBUG_2");
    IDENTIFICATION_CFL_KEYWORDS("CELL 5.4");
    identify("&DEBUG_OFF");
    std::ifstream in("tavrex_debug.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " . debug_level 2 :  routine = IDENTIFICATION_CFL_KEYWORDS"),
              lines.end());
    // The trace must name the routine and never repeat the text of the keyword line it was given.
    for (const auto& l : lines) EXPECT_EQ(l.find("CELL 5.4"), std::string::npos) << l;
}

// A structure keyword short of arguments is named in the warning by the first word of its entry.
TEST_F(Identification, StructureKeywordWarningNamesTheEntry) {
    // The second case is the telling one: SF_HKL is another spelling, yet the warning says
    // SFAC_HKL, the first word of the entry. Whoever reads the log meets that name and not the one
    // typed.
    const std::pair<const char*, const char*> cases[] = {
        {"SFAC_HKL 1 2", "SFAC_HKL"}, {"SF_HKL 1", "SFAC_HKL"}, {"HKL 1 2", "HKL"}};
    for (const auto& [line, name] : cases) {
        // The log grows from case to case, so the message is looked for after the lines already
        // there. Its first line is a spacer, which puts the text at before + 1.
        const std::size_t before = log_lines().size();
        IDENTIFICATION_CFL_KEYWORDS(line);
        auto lines = log_lines();
        ASSERT_GE(lines.size(), before + 2) << line;
        EXPECT_EQ(lines[before + 1], std::string("    Warning: 3 arguments are mandatory for ") + name + " keyword ...") << line;
    }
}

TEST(ArgumentOperations, OptionWordTakenOutOfTheList) {
    std::vector<std::string> w = {"C1", "SHAPE_C", "C2"};
    bool found = false;
    cell_state.cartesian_frame = 'A';
    // Does two things at once: the word beginning with SHAPE_ leaves the list, and its ending C
    // sets the Cartesian frame.
    take_option_word("SHAPE", w, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(w, (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(cell_state.cartesian_frame, 'C');
    cell_state.cartesian_frame = 'A';
    // ANG matches ANG_1 but not ANGLE: the letters after the option name must start with an
    // underscore. A plain comparison of the first three letters would have taken ANGLE out.
    std::vector<std::string> a = {"ANGLE", "ANG_1", "X"};
    found = false;
    take_option_word("ANG", a, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(a, (std::vector<std::string>{"ANGLE", "X"}));
    // Lowered before the second call, which has only ANGLE and X left to look at; it must stay
    // false.
    found = false;
    take_option_word("ANG", a, found);
    EXPECT_FALSE(found);
}

// The frame follows every word SHAPE_A or SHAPE_C of the scan, in order, whichever word
// is taken out; a longer word of the same start chooses no frame.
TEST(ArgumentOperations, ShapeWordsChooseTheCartesianFrameAsTheyAreMet) {
    struct frame_case {
        std::vector<std::string> words;
        char frame;
        const char* text;
        std::vector<std::string> left;
    };
    // When several words match, the later one is taken out: SHAPE_C then SHAPE_A leaves SHAPE_C,
    // with frame A. The bare word SHAPE ends the scan, so in the fourth case the SHAPE_C behind it
    // is neither removed nor read and the frame stays A. SHAPE_A1 is removed but sets no frame, so
    // the starting values remain.
    const frame_case cases[] = {
        {{"SHAPE_A", "SHAPE_X", "C1"}, 'A', "a // x", {"SHAPE_A", "C1"}},
        {{"SHAPE_A1", "C1"}, 'Z', "start", {"C1"}},
        {{"SHAPE_C", "SHAPE_A"}, 'A', "a // x", {"SHAPE_C"}},
        {{"SHAPE_A", "SHAPE", "SHAPE_C"}, 'A', "a // x", {"SHAPE_A", "SHAPE_C"}},
        {{"C1", "SHAPE_C", "C2"}, 'C', "c // x", {"C1", "C2"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> w = c.words;
        bool found = false;
        // 'Z' and "start" are no real frame. Seeing them after the call means that no word chose
        // one.
        cell_state.cartesian_frame = 'Z';
        cell_state.frame_text = "start";
        take_option_word("SHAPE", w, found);
        EXPECT_TRUE(found) << c.words[0];
        EXPECT_EQ(w, c.left) << c.words[0];
        EXPECT_EQ(cell_state.cartesian_frame, c.frame) << c.words[0];
        EXPECT_EQ(cell_state.frame_text, c.text) << c.words[0];
    }
    // No fixture sets the defaults for these tests, so the ordinary frame is put back by hand.
    set_cartesian_frame('A', false);
}

TEST(ArgumentOperations, CifFormWordOfTheReferences) {
    // A word counts when it begins with CIF or ACTA in capitals, so CIFDEP and ACTA2 pass, while
    // CI, ACT and lower-case cif do not. It need not be the first word, as "X CIF" shows.
    const std::pair<const char*, bool> cases[] = {{"CIFDEP", true}, {"ACTA2", true}, {"CI", false},
                                                  {"ACT", false},   {"cif", false},  {"X CIF", true}};
    for (auto [words, expected] : cases) {
        // Cleared so that no word of the case before is left behind a shorter line.
        keyword_input.argument.fill(std::string());
        std::istringstream in(words);
        int n = 0;
        for (std::string w; in >> w;) keyword_input.argument[n++] = w;
        test_CIF_argument(n);
        EXPECT_EQ(keyword_CIF_switch, expected) << words;
    }
}

// The group of lowest symmetry of the named system, with the lattice letter of the data
// collection; a word of no system, the code TRIC among them, counts as triclinic.
TEST_F(Identification, CrystalSystemWordGivesTheLowestGroup) {
    struct system_case {
        const char* word;
        const char* lattice;
        const char* symbol;
    };
    // A letter that the system does not have falls back to P: ortho and cub with R give P 2 2 2
    // and P 2 3, while trigonal with R keeps R 3. Case does not matter, but the length of the
    // abbreviation does: mono and monoclinique are accepted, monoc is not and ends as P 1.
    const system_case cases[] = {{"MONO", "C", "C 2"},       {"monoclinique", "?", "P 2"}, {"orthorhombic", "I", "I 2 2 2"},
                                 {"ortho", "R", "P 2 2 2"},  {"cubic", "F", "F 2 3"},      {"cub", "R", "P 2 3"},
                                 {"trigonal", "R", "R 3"},   {"hexagonal", "R", "P 6"},    {"monoc", "C", "P 1"},
                                 {"rhombohedral", "R", "P 1"}, {"", "C", "P 1"},           {"Tetrag", "I", "I 4"},
                                 {"TRICL", "C", "P 1"},      {"triclinic", "?", "P 1"},    {"TRIC", "?", "P 1"},
                                 {"tri", "?", "P 1"}};
    for (const auto& c : cases) {
        // Every word starts from P 21/c, which none of them keeps.
        space_group_state = space_group_state_type{};
        space_group_state.space_group_symbol = "P 21/c";
        // The symbol and the group data are set together, so each word starts from a complete
        // group and not from a symbol alone.
        odx::Set_SpaceGroup("P 21/c", space_group_state.space_group);
        CIF_run_state.Bravais_lattice = c.lattice;
        get_crystal_system_word(c.word);
        EXPECT_EQ(space_group_state.space_group_symbol, c.symbol) << c.word << " " << c.lattice;
    }
    CIF_run_state.Bravais_lattice = "?";
    space_group_state = space_group_state_type{};
}

// The lattice letter is that of the structure's Bravais lattice alone: a centred group
// set before does not lend its letter.
TEST_F(Identification, CrystalSystemWordTakesNoLatticeFromTheCurrentGroup) {
    struct group_case {
        const char* group;
        const char* lattice;
        const char* word;
        const char* symbol;
    };
    const group_case cases[] = {{"I m m m", "?", "ortho", "P 2 2 2"},
                                {"C 1 2/c 1", "?", "mono", "P 2"},
                                {"F m -3 m", "?", "cubic", "P 2 3"},
                                {"I m m m", "C", "ortho", "C 2 2 2"},
                                {"P 1", "f", "cubic", "F 2 3"}};
    for (const auto& c : cases) {
        space_group_state = space_group_state_type{};
        space_group_state.space_group_symbol = c.group;
        odx::Set_SpaceGroup(c.group, space_group_state.space_group);
        CIF_run_state.Bravais_lattice = c.lattice;
        get_crystal_system_word(c.word);
        EXPECT_EQ(space_group_state.space_group_symbol, c.symbol) << c.group << " " << c.lattice << " " << c.word;
    }
    CIF_run_state.Bravais_lattice = "?";
    space_group_state = space_group_state_type{};
}

// NO_DETAILS, NO_DET and NO_OUT leave the line of every structure keyword, the content
// keywords included, and turn the details off for that line only.
TEST_F(Identification, NoDetailsWordLeavesTheLine) {
    // Two species and not three: NO_DET has to be removed before the formula is read, or it would
    // be taken for a further element.
    IDENTIFICATION_CFL_KEYWORDS("CHEM C6 H6 NO_DET");
    EXPECT_EQ(chemical_content.species_count, 2);
    EXPECT_FALSE(details_on_screen);
    IDENTIFICATION_CFL_KEYWORDS("TITL MY TITLE NO_DETAILS");
    EXPECT_EQ(trim_right(beam_state.main_title), "MY TITLE");
    EXPECT_FALSE(details_on_screen);
    // The line does not carry the word, so the details come back without being asked for.
    IDENTIFICATION_CFL_KEYWORDS("ZUNIT 4");
    EXPECT_TRUE(details_on_screen);
    EXPECT_TRUE(log_lines().size() >= 3);  // the Z echo, written always
}

// Fractions of the coordinates and of the propagation vector: a table fraction by its whole
// text, any other p/q to its value.
TEST_F(Identification, FractionsOfAtomsAndPropagationVector) {
    IDENTIFICATION_CFL_KEYWORDS("ATOM O1 O 1/2 -1/3 0.25");
    // Taken from the list instead of assuming 1, since atoms may be present already. The accessors
    // count from 1, so n is the atom just added and n + 1 the next.
    const int n = static_cast<int>(atom_list_state.atoms.size());
    ASSERT_GE(n, 1);
    EXPECT_EQ(atom_coord(n), (Real3{0.5f, -1.0f / 3.0f, 0.25f}));
    EXPECT_FLOAT_EQ(atom_Biso(n), 0.0f);
    IDENTIFICATION_CFL_KEYWORDS("ATOM O2 O 5/8 0 1/23 1.5 0.5");
    EXPECT_EQ(atom_coord(n + 1), (Real3{0.625f, 0.0f, 1.0f / 23.0f}));
    EXPECT_FLOAT_EQ(atom_Biso(n + 1), 1.5f);
    EXPECT_FLOAT_EQ(atom_occ(n + 1), 0.5f);
    // Both occupancies receive the typed value here. This is done by the ATOM keyword; the
    // coordinate decoder alone sets atom_occ only.
    EXPECT_FLOAT_EQ(atom_occ_crystal(n + 1), 0.5f);
    EXPECT_EQ(atom_label(n + 1), "O2");
    IDENTIFICATION_CFL_KEYWORDS("ATOM O3 O 0.5 0 0.25 1.5 0.75");
    EXPECT_FLOAT_EQ(atom_occ(n + 2), 0.75f);
    EXPECT_FLOAT_EQ(atom_occ_crystal(n + 2), 0.75f);
    const struct {
        const char* line;
        Real3 q;
    } vectors[] = {{"QVEC +1/3 0 -1/2", {1.0f / 3.0f, 0, -0.5f}},
                   {"QVEC 10/9 0 0", {10.0f / 9.0f, 0, 0}},
                   {"QVEC 1/2 0.1 0", {0.5f, 0.1f, 0}},
                   {"K_VEC 0.25 0 0.5", {0.25f, 0, 0.5f}}};
    for (const auto& v : vectors) {
        IDENTIFICATION_CFL_KEYWORDS(v.line);
        EXPECT_EQ(qvec(), v.q) << v.line;
    }
    // A word that is no number leaves the vector and writes the read error.
    IDENTIFICATION_CFL_KEYWORDS("QVEC 1/2 X 0");
    // The vector is still the one of the K_VEC line as a whole. The 1/2 before the bad word was
    // readable but is not stored, so no half-read vector can arise.
    EXPECT_EQ(qvec(), (Real3{0.25f, 0, 0.5f}));
    auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   >> Error reading file at line: QVEC !"), lines.end());
}

// After the coordinates: B alone, or B and the site occupancy (atom_occ), as many words as the
// first 32 characters of the rest hold; the control-file occupancy is not the decoder's.
TEST_F(Identification, AtomDecoderBAndOccupancyWords) {
    // Thirty blanks push the next word out of reach: "1.5" takes 3 characters, so after it 0.25
    // starts at character 34, beyond the 32 that are looked at. B is then the only word seen and
    // the occupancy becomes 1.
    const std::string far(30, ' ');
    const struct {
        std::string text;
        float B, occ;
    } cases[] = {{"1/2 0 0", 0.0f, 0.5f},
                 {"1/2 0 0 1.5", 1.5f, 1.0f},
                 {"1/2 0 0 1.5 0.25", 1.5f, 0.25f},
                 {"1/2 0 0 1.5" + far + "0.25", 1.5f, 1.0f},
                 {"1/2 0 0 1.5 0.25" + far + "9", 1.5f, 0.25f},
                 {"1/2 0 0 1.5 0.25 9", 0.0f, 0.5f}};
    for (const auto& c : cases) {
        atom_list_state.atoms.assign(1, atom_record{});
        // A value that no case asks for as text, so 0.5 afterwards means that the occupancy was
        // not touched. That happens with no word after the coordinates and with three: neither
        // count is accepted, and B is then 0. One word sets B and puts the occupancy to 1.
        atom_occ(1) = 0.5f;
        std::string text = c.text;
        ASSERT_TRUE(GET_ATOM_COORD(text)) << c.text;
        EXPECT_EQ(atom_coord(1), (Real3{0.5f, 0, 0})) << c.text;
        EXPECT_FLOAT_EQ(atom_Biso(1), c.B) << c.text;
        EXPECT_FLOAT_EQ(atom_occ(1), c.occ) << c.text;
        // The decoder leaves this one alone, so it still has the value of a new record.
        EXPECT_FLOAT_EQ(atom_occ_crystal(1), 1.0f) << c.text;
    }
    atom_list_state.atoms.clear();
}

// A TIDY atom: its site occupancy in the control-file convention (4 of 8 is 0.5), the
// coordinates through the decoder.
TEST_F(Identification, TidyAtomOccupancyFromItsSite) {
    {
        // The inner block ends the life of the stream, so the file is written and closed before
        // the reader opens it.
        std::ofstream f("unit_tidy_atom.out");
        f << " ( 141) I 41/a m d   -  origin choice 2\n"
             " ATOM FE1   4(A)   0      1/4    3/8   9999\n"
             "TRANS\n";
    }
    // The reader overwrites the content, the group and the beam, so copies are taken first and put
    // back after the checks.
    const auto content = chemical_content;
    const auto group = space_group_state;
    const auto beam = beam_state;
    // The reader takes its lines from channel 66 and is given no name, so the caller has to open
    // the file there and close it afterwards.
    rt::open_read(66, "unit_tidy_atom.out");
    read_TIDY_out_input_file();
    rt::close(66);
    std::remove("unit_tidy_atom.out");
    ASSERT_EQ(atom_count(), 1);
    EXPECT_EQ(atom_label(1), "FE1");
    EXPECT_EQ(atom_mult(1), 4);
    EXPECT_EQ(atom_coord(1), (Real3{0, 0.25f, 0.375f}));
    // The site 4(A) has multiplicity 4 and the general position of this group has 32, so the value
    // is 4/32 = 0.125. The other occupancy, checked next, is 1 for a fully occupied site.
    EXPECT_FLOAT_EQ(atom_occ_crystal(1), 4.0f / 32.0f);
    EXPECT_FLOAT_EQ(atom_occ(1), 1.0f);
    chemical_content = content, space_group_state = group, beam_state = beam;
    atom_list_state.atoms.clear();
}

// The atoms of an instruction file keep their isotropic U (the equivalent U of an
// anisotropic atom, here (U11 + U22 + U33) / 3 of a cubic cell) and their displacement kind.
TEST_F(Identification, InstructionFileAtomsKeepTheirIsotropicU) {
    {
        std::ofstream f("unit_uiso.ins");
        f << "TITL uiso\nCELL 0.71073 10 10 10 90 90 90\nZERR 1 0.001 0.001 0.001 0 0 0\nLATT -1\n"
             "SFAC C O\nUNIT 1 1\nFVAR 1.0\n"
             "C1   1   0.1 0.2 0.3 11.0 0.025\n"
             "O1   2   0.3 0.1 0.2 11.0 0.01 0.02 0.03 0 0 0\nEND\n";
    }
    // Reading an instruction file replaces the cell, the group, the content, the beam and the
    // SHELX state. The five are copied beforehand, so the tests that follow do not inherit this
    // small structure.
    const auto cell = cell_state;
    const auto group = space_group_state;
    const auto content = chemical_content;
    const auto beam = beam_state;
    const auto shelx = shelx_state;
    read_INS_input_file("unit_uiso.ins", "ALL");
    std::remove("unit_uiso.ins");
    ASSERT_EQ(atom_count(), 2);
    EXPECT_FLOAT_EQ(atom_list_state.atoms[0].U_iso, 0.025f);
    EXPECT_EQ(atom_ADP_type(1), "isotr");
    // The three diagonal terms are 0.01, 0.02 and 0.03, so the mean is 0.06 / 3 = 0.02. It is a
    // computed value, hence a tolerance instead of the plain comparison used for C1.
    EXPECT_NEAR(atom_list_state.atoms[1].U_iso, 0.02f, 1e-6f);
    EXPECT_EQ(atom_ADP_type(2), "aniso");
    // B is 8 pi squared times U, and 8 pi squared is 78.95684: with U = 0.02 this gives about
    // 1.579.
    EXPECT_NEAR(atom_Biso(2), 78.95684f * 0.02f, 1e-4f);
    cell_state = cell, space_group_state = group, chemical_content = content, beam_state = beam;
    shelx_state = shelx;
    atom_list_state.atoms.clear();
}

// CELL notes the kind of a cell file and clears it for typed numbers; SFAC_HKL raises its flag
// also without a cell; the argument texts of a shorter line keep those of the longer one.
TEST_F(Identification, CellFileKindsAndStructureKeywordState) {
    // The kind and the name come from the word itself, so they are recorded even though there is
    // no such file; cell_file_read_ok is the value that tells whether a cell was obtained.
    IDENTIFICATION_CFL_KEYWORDS("CELL MISSING.P4P");
    EXPECT_TRUE(cell_state.cell_file_kind[cell_file_P4P] && cell_state.cell_file_kind[cell_file_taken]);
    EXPECT_EQ(cell_state.cell_file_name[cell_file_P4P], "MISSING.P4P");
    EXPECT_FALSE(cell_state.cell_file_read_ok);  // the P4P reader found no file
    // Raised by hand, to show that typed numbers also withdraw an orientation matrix that came
    // with an earlier cell file.
    CIF_UB_matrix_read = true;
    IDENTIFICATION_CFL_KEYWORDS("CELL 5 6 7 90 100 90");
    EXPECT_FALSE(cell_state.cell_file_kind[cell_file_P4P] || cell_state.cell_file_kind[cell_file_taken] || CIF_UB_matrix_read);
    EXPECT_EQ(cell_param(), (std::array<float, 6>{5, 6, 7, 90, 100, 90}));
    EXPECT_EQ(cfl_keyword_input.argument[5], "90");
    // Three arguments after a line of six: places 0 to 2 are replaced and place 3 still holds the
    // 90 of the CELL line. The number of arguments on the line must therefore be respected by
    // anything that reads these texts.
    IDENTIFICATION_CFL_KEYWORDS("SFAC_HKL 1 0 0");
    EXPECT_TRUE(keyword_SFAC_HKL);
    EXPECT_EQ(cfl_keyword_input.keyword, "SFAC_HKL");
    EXPECT_EQ(cfl_keyword_input.argument[0], "1");
    EXPECT_EQ(cfl_keyword_input.argument[3], "90");  // from the CELL line
    IDENTIFICATION_CFL_KEYWORDS("SYMM -x+1/2, y, -z");
    // The accessor counts operators from 1, so the count itself points to the last one. The text
    // is split at its commas and the blanks around the parts are dropped.
    EXPECT_EQ(symm_op_text(symm_op_count()), (std::array<std::string, 3>{"-x+1/2", "y", "-z"}));
    EXPECT_TRUE(symm_op_as_text() && !symm_op_as_matrix());
}

// Argument words end at a blank or a comma; values joined by commas alone stay one word,
// which reads as no number; an operator that does not read is not counted.
TEST_F(Identification, ArgumentWordsInFreeFormat) {
    // Three lengths without angles give 90 degrees for the three angles.
    IDENTIFICATION_CFL_KEYWORDS("CELL 5.4, 5.4, 5.4");
    EXPECT_EQ(cell_param(), (std::array<float, 6>{5.4f, 5.4f, 5.4f, 90, 90, 90}));
    // Without blanks the line has one argument, "5,6,7", which does not read as a number. The cell
    // of the line before remains and the error is logged.
    IDENTIFICATION_CFL_KEYWORDS("CELL 5,6,7");
    EXPECT_EQ(cell_param(), (std::array<float, 6>{5.4f, 5.4f, 5.4f, 90, 90, 90}));
    auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   >> Error reading file at line: CELL !"), lines.end());
    IDENTIFICATION_CFL_KEYWORDS("ATOM O1 O 0.1, 0.2 ,0.3 1.5");
    ASSERT_EQ(atom_count(), 1);
    EXPECT_EQ(atom_coord(1), (Real3{0.1f, 0.2f, 0.3f}));
    EXPECT_FLOAT_EQ(atom_Biso(1), 1.5f);
    IDENTIFICATION_CFL_KEYWORDS("STAR_K VK");
    EXPECT_FALSE(star_k_TR());  // only the word TR asks for the program's own star
    IDENTIFICATION_CFL_KEYWORDS("STAR_K TRX");
    EXPECT_FALSE(star_k_TR());
    IDENTIFICATION_CFL_KEYWORDS("STAR_K TR");
    EXPECT_TRUE(star_k_TR());
    // The bare keyword lowers the flag that TR raised just before, so the choice does not last
    // beyond its own line.
    IDENTIFICATION_CFL_KEYWORDS("STAR_K");
    EXPECT_FALSE(star_k_TR());
    const int operators = symm_op_count();
    // Eleven numbers and one letter: the operator is dropped as a whole, and the count noted just
    // before must not move.
    IDENTIFICATION_CFL_KEYWORDS("SYMM 1 0 0 0 0 1 0 0 0 0 1 Q");
    EXPECT_EQ(symm_op_count(), operators);
}

TEST_F(Identification, ExpertOnlyHelpIsUnknownOutsideExpertMode) {
    expert_mode = false;
    identify("HELP_EXPERT");
    auto lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "   > Unknown HELP_EXPERT keyword !");
}

TEST_F(Identification, KeysSelectionByNamesAndPattern) {
    // Just one entry ends up selected, CELL; the second word adds none. The loop runs over the
    // whole table, so a stray selection elsewhere would be noticed.
    identify("KEYS CELL SPGR");
    int selected = 0;
    for (int k = 0; k < keyword_count; ++k)
        if (keyword_table.keyword_selected[k]) {
            ++selected;
            EXPECT_EQ(keyword_table.keyword_names[k], "CELL");
        }
    EXPECT_EQ(selected, 1);
    // The pattern replaces the selection made before: CELL alone is no longer selected, since it
    // does not contain ESD.
    identify("KEYS *ESD");
    std::vector<std::string> names;
    for (int k = 0; k < keyword_count; ++k)
        if (keyword_table.keyword_selected[k]) names.push_back(keyword_table.keyword_names[k]);
    EXPECT_EQ(names, std::vector<std::string>{"CELL_ESD"});
    identify("KEYS");
    for (bool s : keyword_table.keyword_selected) EXPECT_TRUE(s);
}

TEST_F(Identification, HelpRequestLists) {
    identify("HELP CELL SPGR");
    EXPECT_EQ(help_keyword_list.count, 2);
    EXPECT_EQ(help_keyword_list.names[0], "CELL");
    EXPECT_EQ(help_keyword_list.names[1], "SPGR");
    // As the only word, a starred text is a pattern that may match inside a name: _TO_ is found in
    // the middle of both conversions.
    identify("HELP *_TO_");
    ASSERT_EQ(help_keyword_list.count, 2);
    EXPECT_EQ(help_keyword_list.names[0], "EULER_TO_KAPPA");  // whole names kept
    EXPECT_EQ(help_keyword_list.names[1], "KAPPA_TO_EULER");
    // Without a word the request covers the whole table, so its count equals keyword_count.
    identify("HELP");
    EXPECT_EQ(help_keyword_list.count, keyword_count);
}

TEST_F(Identification, HelpNumbersOfTheManual) {
    // Returns 0 for a name that is not in the table. The manual numbers start at 1, so a renamed
    // keyword shows up as a failed comparison.
    auto number = [](const std::string& name) {
        for (int k = 0; k < keyword_count; ++k)
            if (keyword_table.keyword_names[k] == name) return keyword_table.keyword_help_number[k];
        return 0;
    };
    EXPECT_EQ(number("UNIT"), 142);
    EXPECT_EQ(number("TRICLINIC"), 137);
    EXPECT_EQ(number("REF_DENZO"), 92);
    EXPECT_EQ(number("REF_EVAL"), 93);
    EXPECT_EQ(number("REF_APEX"), 89);
    EXPECT_EQ(number("ABSENT_HKL"), 1);
    // Keywords may share a number, so the set keeps each once. 159 different integers with 1 as
    // the smallest and 159 as the largest leave no room for a gap: every page number of the manual
    // is in use.
    std::set<int> all(keyword_table.keyword_help_number.begin(), keyword_table.keyword_help_number.end());
    EXPECT_EQ(all.size(), 159u);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 159);
}

TEST_F(Identification, BannerLinesCentredInTheirFrame) {
    // The inside of the frame is 63 columns. Eleven letters leave 52 blanks, shared as 27 before
    // and 25 after; a text of 60 leaves 3, shared as 2 and 1.
    write_header_line("T A V R E X");
    write_header_line(std::string(60, 'x'));
    // One character more than the 63 inside the frame, so there is no room for a closing star.
    // Behind the opening one, the 64 stars make an unbroken rule of 65, the width of the frame.
    write_header_line(std::string(64, '*'));
    write_header_line("");
    write_screen_and_log("");
    auto lines = log_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "      *" + std::string(27, ' ') + "T A V R E X" + std::string(25, ' ') + "*");
    EXPECT_EQ(lines[1], "      *  " + std::string(60, 'x') + " *");
    EXPECT_EQ(lines[2], "      " + std::string(65, '*'));
    EXPECT_EQ(lines[3], "      *" + std::string(63, ' ') + "*");
    EXPECT_EQ(lines[4], "   ");  // a blank text is written as one blank
}

// The framed line is an 80-column line: a text too long for the frame runs on to column 80.
TEST_F(Identification, FramedLineEndsAtColumnEighty) {
    // Ninety characters, beginning with digits so that a text cut or shifted at its left end would
    // be seen.
    const std::string text = "0123456789" + std::string(80, 'x');
    // Of the 80 columns, five go to the blanks and the star in front, which leaves 75 for the
    // text. The 90 characters are cut there, so this line and the next come out the same.
    write_framed_line(text);
    write_framed_line(text.substr(0, 75));
    // At 63 characters the blank before the closing star no longer fits and the star is left out;
    // at 62 the line closes normally. These two lengths mark the limit of the frame.
    write_framed_line(text.substr(0, 63));
    write_framed_line(text.substr(0, 62));
    auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "      *" + text.substr(0, 75));  // the writer's two blanks, then 80 columns
    EXPECT_EQ(lines[1], "      *" + text.substr(0, 75));
    EXPECT_EQ(lines[2], "      *" + text.substr(0, 63));
    EXPECT_EQ(lines[3], "      *" + text.substr(0, 62) + " *");
}

TEST_F(Identification, ArgumentWarnings) {
    // The first argument chooses the sentence: "0" gives the general one, another number is quoted
    // as the count required, and "unknown" gives a sentence of its own, with one blank less in
    // front. Each warning takes three lines with its text in the middle, hence 1, 4 and 7.
    write_argument_warning("0", "FILE");
    write_argument_warning("3", "CELL");
    write_argument_warning("unknown", "SORT");
    auto lines = log_lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "    Warning: Argument(s) is(are) mandatory for FILE keyword ...");
    EXPECT_EQ(lines[4], "    Warning: 3 arguments are mandatory for CELL keyword ...");
    EXPECT_EQ(lines[7], "   Warning: Unknown argument for SORT ...");
}

}  // namespace

#include "tavrex/core/tavrex_utilities.h"

namespace {

// An integer word is one integer whole: a decimal point, a slash or a comma makes none,
// and the value is then left as it was.
TEST(IntegerReader, OnlyAWholeIntegerIsRead) {
    const struct {
        const char* word;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12}, {"-3", true, -3}, {"2.", false, 7}, {"1E2", false, 7},
                 {"1/2", false, 7}, {"1,2", false, 7}, {"", false, 7}, {"x", false, 7}};
    for (const auto& c : cases) {
        // Not the value of any word in the table, so 7 after a refusal shows that the target was
        // not written. "2." and "1E2" are refused although both are whole in value: digits with an
        // optional sign are what counts.
        int v = 7;
        EXPECT_EQ(tavrex::read_whole_integer(c.word, v), c.ok) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
}

// Matrix elements as fractions: the numerator over the whole denominator (10/7 is 1.4286).
TEST(FractionReader, WholeNumeratorOverWholeDenominator) {
    const struct {
        const char* word;
        bool ok;
        float value;
    } cases[] = {{"10/7", true, 10.0f / 7.0f}, {"1/2", true, 0.5f},   {"-2/3", true, -2.0f / 3.0f},
                 {"0.25", true, 0.25f},       {"12/10", true, 1.2f}, {"1/0", false, 9.0f},
                 {"a/2", false, 9.0f},        {"1/", false, 9.0f}};
    for (const auto& c : cases) {
        // Stays in place when the word is refused, as with 1/0, a/2 and 1/. A zero denominator is
        // thus reported as unreadable and never divided by. 12/10 checks that both digits of the
        // denominator are used: 1.2, not 12.
        float v = 9.0f;
        EXPECT_EQ(tavrex::read_real_or_fraction(c.word, v), c.ok) << c.word;
        EXPECT_FLOAT_EQ(v, c.value) << c.word;
    }
}

// The centre of the own neighbour search takes the place of the first label of distance
// pair 1; the second label stays.
TEST_F(Identification, ConnCentreReplacesTheFirstLabelOfDistancePairOne) {
    const auto cell = cell_state;
    const auto group = space_group_state;
    const auto conn = conn_request;
    // With this cell, O1 at 0.3053 0.3053 0 lies 0.3053 x 4.594 x 1.414 = 1.98 from the origin,
    // inside the limit of 2.2 set below.
    cell_state.cell_parameters = {4.594f, 4.594f, 2.959f, 90.0f, 90.0f, 90.0f};
    odx::Set_SpaceGroup("P 42/m n m", space_group_state.space_group);
    atom_list_state.atoms.assign(2, atom_record{});
    atom_list_state.atoms[0].label = "Ti1", atom_list_state.atoms[0].typ = "Ti4+";
    atom_list_state.atoms[1].label = "O1", atom_list_state.atoms[1].typ = "O2-";
    atom_list_state.atoms[1].coord = {0.3053f, 0.3053f, 0.0f};
    // Both labels are O1, so the checks can tell the first, which must become Ti1, from the
    // second, which must not change.
    label_requests.dist.assign(1, {"O1", "O1"});
    conn_request.label = "Ti1";
    conn_request.d_max = 2.2f;
    conn_request.shape = false;
    conn_request.vol = true;
    calcul_connect();
    EXPECT_EQ(label_requests.dist[0][0], "Ti1");
    EXPECT_EQ(label_requests.dist[0][1], "O1");
    label_requests.dist.clear();
    atom_list_state.atoms.clear();
    // The cell, the group and the request were copied at the start because this test sets them
    // directly; they are put back after its labels and atoms are removed.
    cell_state = cell, space_group_state = group, conn_request = conn;
}

// The space-group line of a TIDY output gives the Z of the cell content; the Z of an
// instruction file read before stays as it was.
TEST_F(Identification, TidyGroupLineLeavesTheInstructionFileZ) {
    {
        std::ofstream f("unit_tidy.out");
        f << " ( 141) I 41/a m d   -  origin choice 2\n CELL   6.5000  5.9000\nTRANS\n";
    }
    const auto shelx = shelx_state;
    const auto content = chemical_content;
    const auto group = space_group_state;
    const auto beam = beam_state;
    // Set after the copy of shelx_state was taken, so the 4 disappears again when the copy is put
    // back. It differs from the 32 of the group, so a reader that wrote to the wrong Z would be
    // caught.
    shelx_state.Z_unit = 4;
    rt::open_read(66, "unit_tidy.out");
    read_TIDY_out_input_file();
    rt::close(66);
    std::remove("unit_tidy.out");
    EXPECT_EQ(shelx_state.Z_unit, 4);
    // The group line alone supplies this number, the 32 general positions of the group; the file
    // has no line that states Z. The flag next to it marks the Z as given.
    EXPECT_FLOAT_EQ(chemical_content.Z_unit, 32.0f);
    EXPECT_TRUE(chemical_content.keyword_ZUNIT);
    shelx_state = shelx, chemical_content = content, space_group_state = group, beam_state = beam;
    atom_list_state.atoms.clear();
}

}  // namespace
