// Start values of the CIF item record and its fixed reference texts.
#include "tavrex/tavrex_cif_state.h"

namespace tavrex {

namespace {

// Pads but never cuts, so a data name is always kept whole. A name as long as the width would
// touch the value that follows it.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// Entries are placed by index, with unused ones left empty as separators, so moving a line changes
// what its index refers to.
void fill_reference_texts(CIF_item_record& r) {
    r.computing_molecular_graphics = "'ORTEP-3 for Windows (Farrugia, 2012)'";
    // The same text in two forms, with and without the quotes that a CIF value containing blanks
    // needs on one line.
    r.computing_publication_material = {"'WinGX publication routines (Farrugia, 2012)'",
                                        "WinGX publication routines (Farrugia, 2012)"};
    auto& s = r.SADABS_absorption_lines;
    s.fill(std::string());
    // The name has 30 characters, so 23 blanks follow and the value starts in column 54.
    s[0] = padded("_exptl_absorpt_correction_type", 53) + "multi-scan";
    s[1] = "_exptl_absorpt_process_details";
    // In CIF a semicolon in the first column opens and closes a text of several lines, so it must
    // stay at the start of its own entry.
    s[2] = ";";
    s[3] = "[Sheldrick, G.M. (2014). SADABS Bruker AXS Inc., Madison, Wisconsin, USA]";
    s[4] = ";";
    s[7] = "_exptl_absorpt_process_details";
    s[8] = ";";
    s[9] = "[Sheldrick, G.M. (2012). TWINABS Bruker AXS Inc., Madison, Wisconsin, USA]";
    s[10] = ";";
    r.CrysAlis_absorption_lines = {
        padded("_exptl_absorpt_correction_type", 53) + "multi-scan",
        "_exptl_absorpt_process_details",
        ";",
        "CrysAlisPro (Rigaku Oxford Diffraction)",
        "Empirical absorption correction using spherical harmonics,",
        "implemented in SCALE3 ABSPACK scaling algorithm.",
        ";"};
    auto& x = r.SHELX_reference_lines;
    // Entries 6 to 8, 12 and 16 are not assigned below and stay empty because of this fill.
    x.fill(std::string());
    x[0] = ";";
    x[1] = padded("_computing_structure_solution", 33) + "'SHELXS-97 (Sheldrick, Acta Cryst. A64, 2008, 112-122)'";
    x[2] = padded("_computing_structure_solution", 33) + "'SHELXT (Sheldrick, Acta Cryst. A71, 2015, 3-8)'";
    x[3] = padded("_computing_structure_refinement", 33) + "'SHELXL-97 (Sheldrick, Acta Cryst. A64, 2008, 112-122)'";
    x[4] = padded("_computing_structure_refinement", 33) + "'SHELXL-2014/6 (Sheldrick, Acta Cryst. C71, 2015, 3-8)'";
    x[5] = ";";
    x[9] = "  Sheldrick G.M. (2008)";
    x[10] = "  A short history of SHELX";
    x[11] = "  Acta Cryst. A64, 112-122.";
    x[13] = "  Sheldrick G.M. (2015)";
    x[14] = "  SHELXT - Integrated space-group and crystal-structure determination";
    x[15] = "  Acta Cryst. A71, 3-8.";
    x[17] = "  Sheldrick G.M. (2015)";
    x[18] = "  Crystal structure refinement with SHELXL";
    x[19] = "  Acta Cryst. C71, 3-8.";
}

}  // namespace

// The fresh record must come before the texts, since assigning it afterwards would wipe them.
// Items and run flags gathered from an earlier CIF are dropped as well.
void init_CIF_item_record() {
    CIF_item = CIF_item_record{};
    fill_reference_texts(CIF_item);
    CIF_run_state = CIF_run_state_type{};
}

}  // namespace tavrex
