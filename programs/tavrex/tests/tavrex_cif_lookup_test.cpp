// Item, loop-column and hydrogen-treatment lookups on a CIF open on a channel.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;

// Checks the CIF lookups against small CIF texts that the tests write themselves. The fixture
// writes the text to lookup.cif and opens it on channel 55; the lookups then get the channel
// number, not the text, and hand results back through reference arguments. Those arguments mostly
// start from values that differ from the expected ones, so a lookup that writes nothing shows up.
// The last two tests do without the fixture and work on the shared log channel and the global
// CIF_item record.
constexpr int unit = 55;

const char* const lookup_cif =
    "data_test\n"
    "_chemical_formula_sum\n"
    "'C12 H10 N2 O'\n"
    "_refine_ls_abs_structure_details\n"
    ";\n"
    " Flack x determined\n"
    ";\n"
    "_exptl_crystal_colour   ?\n"
    "_exptl_crystal_description  .\n"
    "_CELL_LENGTH_A   10.1234(5)\n"
    "_cell_length_a   99.9\n"
    "_refine_ls_shift/su_max  0.001\n"
    "_space_group_IT_number 14\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "_atom_site_U_iso_or_equiv\n"
    "_atom_site_adp_type\n"
    "_atom_site_occupancy\n"
    "_atom_site_calc_flag\n"
    "C1 C 0.1 0.2 0.3 0.01 Uani 1 d\n"
    "H1 H 0.1 0.2 0.3 0.01 Uiso 1 calc\n"
    "\n"
    "loop_\n"
    "_atom_site_aniso_label\n"
    "_atom_site_aniso_U_11\n";

class CifLookup : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function that returns void. When the open fails it leaves this helper
    // alone, and the calling test goes on.
    void open(const std::string& text) {
        tavrex_test::write_file("lookup.cif", text);
        ASSERT_TRUE(rt::open_read(unit, "lookup.cif").ok());
    }
    void TearDown() override { rt::close(unit); }
    // The start text stays in v when the lookup writes no value, which is how the absent item
    // below is told from an empty one.
    std::string value(const std::string& item, bool& found) {
        std::string v = "untouched";
        GET_CHAMP_VALUE(unit, item, v, found);
        return v;
    }
};

TEST_F(CifLookup, ItemValuesAsWritten) {
    open(lookup_cif);
    struct Case {
        const char* item;
        const char* value;
        bool found;
    } cases[] = {
        {"_chemical_formula_sum", "'C12 H10 N2 O'", true},         // next line, quotes kept
        {"_refine_ls_abs_structure_details", ";", true},           // first line of a text block
        {"_exptl_crystal_colour", "?", false},                     // unknown: not found
        {"_exptl_crystal_description", ".", true},                 // inapplicable counts
        {"_cell_length_a", "10.1234(5)", true},                    // any case, first occurrence
        {"_refine_ls_shift/su_max", "0.001", true},
        {"_space_group_IT", "_number 14", true},                   // a prefix matches
        {"_diffrn_reflns_number", "untouched", false},             // absent: value untouched
        {"", "data_test", true},                                   // a blank name prefixes every line
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so a lookup that leaves it unset fails in
        // both directions.
        bool found = !c.found;
        EXPECT_EQ(value(c.item, found), c.value) << c.item;
        EXPECT_EQ(found, c.found) << c.item;
    }
}

TEST_F(CifLookup, LoopColumnsAndAtomSiteHeader) {
    open(lookup_cif);
    int column = -1;
    GET_CIF_CHAMP_NUMOR(unit, "_atom_site_fract_x", column);
    EXPECT_EQ(column, 3);
    GET_CIF_CHAMP_NUMOR(unit, "_atom_site_calc_flag", column);
    EXPECT_EQ(column, 9);
    // column still holds 9 from the call before, so the 0 has to be written by the lookup for an
    // item that is not there.
    GET_CIF_CHAMP_NUMOR(unit, "_atom_site_disorder_group", column);
    EXPECT_EQ(column, 0);
    // Case matters in the loop lookups.
    GET_CIF_CHAMP_NUMOR(unit, "_ATOM_SITE_FRACT_X", column);
    EXPECT_EQ(column, 0);
    // An item outside any loop: the walk stops at the start of the file.
    GET_CIF_CHAMP_NUMOR(unit, "_cell_length_a", column);
    EXPECT_EQ(column, 0);
    int count = -1, loop_line = -1;
    for (const char* item : {"_atom_site_label", "_atom_site_occupancy", "_atom_site_calc_flag"}) {
        // The count is that of the whole header, whichever item is asked for: the first, eighth
        // and ninth items all give 9, together with the line of their loop_.
        GET_CIF_CHAMP_NB(unit, item, count, loop_line);
        EXPECT_EQ(count, 9) << item;
        EXPECT_EQ(loop_line, 14) << item;
    }
    // The header ends with the file here, so the two items are counted without any row below them.
    GET_CIF_CHAMP_NB(unit, "_atom_site_aniso_U_11", count, loop_line);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(loop_line, 27);
    // An unknown item has to clear both results, which still hold 2 and 27 from the call before.
    GET_CIF_CHAMP_NB(unit, "_geom_bond_distance", count, loop_line);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(loop_line, 0);
}

std::string loop_with_rows(const std::string& header_extra, const std::string& rows) {
    return "data_h\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n" + header_extra + rows;
}

// A hydrogen whose flag is d gives "mixed"; one whose flag is calc or c leaves "constr", which is
// also the answer without any hydrogen. In the last case the flag is the sixth item of the later
// loop, while the row "H1 H 0.1" has three tokens, so no flag is found and the hydrogen counts as
// refined.
TEST_F(CifLookup, HydrogenTreatment) {
    struct Case {
        const char* what;
        std::string cif;
        const char* expected;
    } cases[] = {
        {"refined hydrogen", loop_with_rows("_atom_site_calc_flag\n", "C1 C 0.1 d\nH1 H 0.2 d\n"), "mixed"},
        {"riding hydrogens", loop_with_rows("_atom_site_calc_flag\n", "C1 C 0.1 d\nH1 H 0.2 calc\n# note\nH2 H 0.3 c\n"),
         "constr"},
        {"no hydrogen", loop_with_rows("_atom_site_calc_flag\n", "C1 C 0.1 d\n"), "constr"},
        {"charged or deuterium not hydrogen",
         loop_with_rows("_atom_site_calc_flag\n", "H1 H+ 0.1 d\nD1 D 0.2 d\n"), "constr"},
        // Without a calc-flag column the row's first character decides.
        {"no calc flag column", loop_with_rows("", "H1 H 0.1\n"), "mixed"},
        {"no calc flag, label c", loop_with_rows("", "cH1 H 0.1\n"), "constr"},
        // A short row ends the scan before the hydrogen.
        {"short row", loop_with_rows("_atom_site_calc_flag\n", "C1 C\nH1 H 0.2 d\n"), "constr"},
        {"quoted tokens", loop_with_rows("_atom_site_calc_flag\n", "'H 1' H 0.2 d\n"), "mixed"},
        {"tab-separated row", loop_with_rows("_atom_site_calc_flag\n", "C1\tC\t0.1\tc\nH1\tH\t0.2\td\n"), "mixed"},
        // A calc-flag item of a later loop counts past the row: its slot is blank.
        {"calc flag in another loop",
         loop_with_rows("", "H1 H 0.1\n\nloop_\n_a\n_b\n_c\n_d\n_e\n_atom_site_calc_flag\nx\n"), "mixed"},
    };
    for (const auto& c : cases) {
        open(c.cif);
        // Neither of the two possible answers, so the treatment must have been set by the call.
        std::string t = "?";
        get_hydrogen_treatment(unit, t);
        EXPECT_EQ(t, c.expected) << c.what;
        // The next case writes lookup.cif anew and opens it on the same channel, so the channel is
        // released first. TearDown closes the one opened after the loop.
        rt::close(unit);
    }
    // Without an atom loop the text stays as the caller gave it, and the item count in the global
    // record is 0.
    open("data_x\n_cell_length_a 5\n");
    std::string t = "unchanged";
    get_hydrogen_treatment(unit, t);
    EXPECT_EQ(t, "unchanged");
    EXPECT_EQ(CIF_item.atom_site_item_count, 0);
}

TEST(CifExtractionNote, ItemsLineUpInColumnFiftyThree) {
    open_log(false);
    std::string item = "_exptl_crystal_colour";
    // Padding to 48 characters fixes where the next word starts: 6 characters of "    > " and 48
    // of the item put "extracted" at index 54, which is the 2 + 52 checked below.
    item.resize(48, ' ');
    // The blanks after the file name are there to be dropped: the expected line has a single blank
    // before the bracket.
    write_CIF_extraction_note(item, "job.cif  ", "'colourless'");
    // Closed before the file is read back, so that the note is in it.
    rt::close(log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    ASSERT_FALSE(log.empty());
    // The log line carries two leading blanks of its own.
    EXPECT_EQ(log.back(), "    > _exptl_crystal_colour                           extracted from job.cif ['colourless']");
    EXPECT_EQ(log.back().find("extracted"), 2u + 52u);
}

TEST(CifItemRecord, StartValues) {
    // The record is global and other tests change it, so the start values are set again here and
    // the result does not depend on the test order.
    init_CIF_item_record();
    EXPECT_EQ(CIF_item.cell_length_a, "?");
    EXPECT_EQ(CIF_item.refine_ls_R_factor_gt, "?");
    // Exact comparison of floats is right here, as -1 and -999 have exact float values.
    EXPECT_EQ(CIF_item.cell_measurement_theta_min, -1.0f);
    EXPECT_EQ(CIF_item.cell_measurement_reflns_used, -1);
    EXPECT_FALSE(CIF_item.crystal_size_given);
    EXPECT_EQ(CIF_item.hydrogen_treatment, "constr");
    EXPECT_EQ(CIF_item.SADABS_transmission_ratio, -999.0f);
    EXPECT_EQ(CIF_item.absorption_program, "SADABS");
    EXPECT_EQ(CIF_item.SQUEEZE_file_name, "platon.sqf");
    EXPECT_EQ(CIF_item.SQUEEZE_file_unit, 61);
}

}  // namespace
