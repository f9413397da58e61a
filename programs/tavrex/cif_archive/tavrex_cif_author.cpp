/*
 * Writes two parts of a CIF to a unit the caller has already opened: the global block with the
 * depositor's details, and the free-text publication sections. Author data comes from the shared
 * CIF_user record, whose fields are converted in place through the accent table before being
 * printed. The text part reads CIF_item and the name of the refinement program to choose its
 * sentences. Nearly all output goes through one small helper that strips trailing blanks.
 */
#include "tavrex/cif_archive/tavrex_cif_author.h"

#include "tavrex/cif_archive/tavrex_report_accents.h"
#include "tavrex/cif_archive/tavrex_report_text.h"

#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

void trace(const char* name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

// Trailing blanks are dropped, so a blank text becomes an empty record.
void line(int unit, const std::string& text) { rt::write_record(unit, trim_right(text)); }

// "NAME" and "First" give "NAME, First". It reads CIF_user at each call, so the result has accents
// converted only once write_CIF_author has run its conversion loop.
std::string user_name() { return trim_right(CIF_user.USER_name) + ", " + trim_right(CIF_user.USER_first_name); }

}  // namespace

// Replaces the text in place. With an empty table the characters pass through unchanged, and only
// the cut and the trim apply.
void verif_CIF_character(std::string& text) {
    trace("verif_CIF_character");
    // The letters of the accent table, tried in its order for each character; the callers
    // fill the table first.
    std::string result;
    for (char c : text) {
        int row = -1;
        // The search stops at the first match, so if a letter occurs twice in the table, its
        // earlier row wins.
        for (int i = 0; i < accent_table.count && row < 0; ++i)
            if (std::string(1, c) == accent_table.letter[i]) row = i;
        result += row >= 0 ? trim_right(accent_table.sequence[row]) : std::string(1, c);
    }
    // The limit applies after replacement: a text under 256 characters can still be cut if its
    // sequences make it longer.
    if (result.size() > 256) result.resize(256);
    text = trim_right(result);
}

// Writes the address as a semicolon-delimited text field, one line per comma-separated part: "A,
// B,C" gives three lines. The delimiters must stand in the first column, while the indent keeps a
// part that starts with a semicolon from closing the field.
void write_CIF_address(int unit, const std::string& address) {
    trace("write_CIF_address");
    line(unit, ";");
    std::string rest = trim_right(address);
    for (auto comma = rest.find(','); comma != std::string::npos; comma = rest.find(',')) {
        line(unit, "     " + trim_right(adjust_left(rest.substr(0, comma))));
        rest = rest.substr(comma + 1);
    }
    // The part after the last comma, or the whole address when it has none.
    line(unit, "     " + trim_right(adjust_left(rest)));
    line(unit, ";");
}

void write_CIF_author(int unit) {
    trace("write_CIF_author");
    line(unit, "");
    line(unit, "data_global");
    write_CIF_section_header("AUTHORS DETAILS", unit);
    line(unit, "#   >> Person making the deposition :");
    line(unit, "");
    line(unit, "");
    auto& u = CIF_user;
    // Must come before the loop, since verif_CIF_character only reads the table.
    set_accent_table();
    // The pointers make the conversion act on CIF_user itself, so both the contact items and the
    // author loop below print converted text.
    for (std::string* t : {&u.USER_name, &u.USER_first_name, &u.USER_address, &u.USER_mail, &u.USER_web})
        verif_CIF_character(*t);
    // The quotes are required because the name holds a blank after its comma.
    line(unit, "_publ_contact_author_name          '" + user_name() + "'");
    line(unit, "_publ_contact_author_email          " + trim_right(u.USER_mail));
    line(unit, "_publ_contact_author_address        ");
    write_CIF_address(unit, u.USER_address);
    line(unit, "");
    line(unit, box_separator_line);
    write_CIF_centred_box_line("PUBLICATION DETAILS", unit);
    line(unit, box_separator_line);
    // Bypasses line(), which would trim this single blank away.
    rt::write_record(unit, " ");
    for (const char* l : {"#     Provide these details if the structure has been published,",
                          "#     accepted or submitted for publication", "#",
                          "#     The CCDC journal deposition number, eg. 182/357,",
                          "#     should be included only if it has been assigned by the journal", ""})
        line(unit, l);
    // The loop has two columns, so the values must follow in this order: name, then address.
    for (const char* l : {"loop_", "_publ_author_name", "_publ_author_address", ""}) line(unit, l);
    line(unit, "     '" + user_name() + "'");
    write_CIF_address(unit, u.USER_address);
    line(unit, "");
    for (const char* l : {"_journal_name_full                 'private communication'",
                          "_journal_volume                    ?", "_journal_page_first                ?",
                          "_journal_page_last                 ?", "_journal_year                      ?",
                          "_ccdc_journal_depnumber            ?", ""})
        line(unit, l);
}

// Opens no data block of its own, so these items belong to whichever block was last started on the
// unit.
void write_CIF_text(int unit) {
    trace("write_CIF_text");
    const auto& r = CIF_item;
    line(unit, "");
    line(unit, box_separator_line);
    write_CIF_centred_box_line("TEXT", unit);
    line(unit, box_separator_line);
    rt::write_record(unit, " ");
    line(unit, "_publ_section_abstract");
    line(unit, ";");
    std::string moiety;
    transf_moiety_string("CIF", trim_right(r.chemical_formula_moiety), moiety);
    line(unit, "The molecule of the title compound " + trim_right(moiety));
    line(unit, ";");
    for (const char* name : {"_publ_section_comment", "_publ_section_related_literature", "_publ_section_exptl_prep"}) {
        line(unit, "");
        line(unit, name);
        // Two delimiters in a row form an empty text value, which keeps the item valid until
        // someone fills it in.
        line(unit, ";");
        line(unit, ";");
    }
    line(unit, "");
    line(unit, "_publ_section_exptl_refinement");
    line(unit, ";");
    line(unit, "All non-H atoms were refined with anisotropic atomic displacement parameters.");
    // Only the first five characters count, and an empty treatment simply fails the test.
    if (r.hydrogen_treatment.substr(0, 5) == "mixed") {
        line(unit, "Except XXX linked atoms there were introduced in the structural model");
        line(unit, "through Fourier difference maps analysis,");
    }
    line(unit, "H atoms were finally included in their calculated positions and treated as riding");
    line(unit, "on their parent atom.");
    if (r.SQUEEZE_read) {
        // The refinement program named in the settings ([PROGRAMS] structure_refinement_name).
        const std::string program = trim_right(structure_programs.structure_refinement_name);
        // The names must match exactly after trimming; any other name, even a blank one, gets the
        // BYPASS wording.
        if (program == "SHELXL-2014" || program == "SHELXL-2016") {
            line(unit, "The contribution of the disordered solvents to the structure factors was ");
            line(unit, "calculated by the PLATON/SQUEEZE procedure and then taken into account ");
            line(unit, "in the final SHELXL-2014 least-square refinement.");
        } else {
            line(unit, "The contribution of the disordered solvents to the calculated structure factors");
            line(unit, "was estimated following the BYPASS algorithm, implemented as the SQUEEZE option");
            line(unit, "in PLATON. A new data set, free of solvent contribution, was then used in the");
            line(unit, "final refinement.");
        }
    }
    line(unit, ";");
    line(unit, "");
    line(unit, "#");
    line(unit, box_separator_line);
    line(unit, "");
}

}  // namespace tavrex
