// Inputs of the structure-solution programs, written from the cell, the space group,
// the chemical content and the reflection file; the programs themselves are not run.
#include "tavrex/cif_archive/tavrex_writers_solve.h"

#include <algorithm>

#include "runtime/format.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/cif_archive/tavrex_writers_structure.h"

namespace tavrex {

namespace {

// Turns the shared cell, space-group, content and reflection-file state into fixed-name text
// inputs for three solution programs. Each writer first passes the same four requirement checks
// and returns before its file is opened when one fails, so a refused request leaves no
// half-written input. After that it sends its lines in order through put_line on its own unit,
// closes the file and reports the name. The writers share no intermediate result, so they can run
// alone or one after the other in any order.
constexpr int sir_unit = 76;
constexpr int shelxs_unit = 77;
constexpr int superflip_unit = 78;

// The result has exactly the given width: longer text is cut and shorter text is filled with
// blanks. With width 4, "Fe" becomes "Fe" and two blanks.
std::string padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

// The keywords are tried in a fixed order and the first failure ends the loop, so the user sees
// one message per program even when several keywords are missing.
bool requirements_met(std::string_view program) {
    bool ok = false;
    for (const char* keyword : {"CELL", "SPGR", "FILE", "CHEM"}) {
        check_mandatory_keyword(keyword, program, ok);
        if (!ok) return false;
    }
    return true;
}

// An operator such as -x+1/2,y,-z in the x1 x2 x3 form of the SUPERFLIP input, 48 characters.
std::string superflip_operator(std::string_view op) {
    // Commas become two blanks first, then one pass over the characters swaps the axis letters;
    // -x+1/2,y,-z gives -x1+1/2  x2  -x3 before the padding. Working character by character means
    // the x inside an inserted x1 is never replaced again.
    std::string t = replaced(trim_right(op), ",", "  ");
    std::string out;
    for (char c : t) {
        if (c == 'x')
            out += "x1";
        else if (c == 'y')
            out += "x2";
        else if (c == 'z')
            out += "x3";
        else
            out += c;
    }
    return padded(out, 48);
}

}  // namespace

void check_mandatory_keyword(std::string_view keyword_in, std::string_view program_in, bool& ok) {
    writer_trace("check_mandatory_keyword");
    // Starts as not met, so a keyword that matches none of the branches below is refused, and
    // without a message.
    ok = false;
    std::string keyword = trim_right(keyword_in), program = trim_right(program_in);
    if (keyword == "CELL") {
        ok = cell_state.keyword_CELL;
        if (!ok) framed_message("  >>> CELL keyword is mandatory to create an input file for " + program + " <<<");
    } else if (keyword == "SPGR") {
        // This looks at the space-group number rather than at a keyword flag: a group number of 0
        // counts as no space group.
        ok = space_group_state.space_group.NumSpg != 0;
        if (!ok) framed_message("  >>> SPGR keyword is mandatory to create an input file for " + program + " <<<");
    } else if (keyword == "FILE") {
        ok = hkl_file_state.keyword_FILE;
        if (!ok) framed_message("  >>> FILE keyword is mandatory to create an input file for " + program + " <<<");
    } else if (keyword == "CHEM") {
        const auto& c = chemical_content;
        // Any one of three routes is enough: CONT alone, SFAC with UNIT, or CHEM together with
        // ZUNIT. A CHEM formula without ZUNIT does not say how much of it the cell holds.
        ok = c.keyword_CONT || c.keyword_SFAC_UNIT || (c.keyword_CHEM && c.keyword_ZUNIT);
        if (!ok)
            framed_message(
                "  >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory to create an input file " +
                program + " <<<");
    }
}

void create_SIR_file_for_keyword() { create_SIR_file(); }

void create_SIR_file() {
    writer_trace("create_SIR_file");
    if (!requirements_met("SIR97")) return;
    output_file f{sir_unit, "tavrex_SIR97.in"};
    open_output_file(f);
    const std::string data = trim_right(HKL_arrays.HKL_file);
    auto dot = data.find('.');
    // The job name is the reflection file name up to its first dot, so sample.hkl gives sample and
    // a.b.hkl gives a. It also names the .res file asked for at the end of the input.
    std::string job = dot == std::string::npos ? std::string() : data.substr(0, dot);
    std::string symbol = trim_right(space_group_state.space_group_symbol);
    auto w = [&](const std::string& l) { put_line(f, l); };
    w("%window");
    w("%structure " + job);
    w("%init");
    w("%job " + job + "   in " + symbol);
    w("%data");
    w("      Cell         " + rt::format("(6F12.5)", cell_state.cell_parameters));
    w("      Space        " + symbol);
    // The content always takes 256 characters on the line; anything beyond that is cut.
    w("      Content      " + padded(chemical_content.content_text, 256));
    // The reflections come from the SHELX-format file, not from the file that gave the job name.
    // The fixed format and the Fosquare line that follow describe that file: three indices of four
    // columns, then F squared and its sigma in eight columns each.
    w("      Reflections  " + trim_right(HKL_arrays.HKL_SHELX_file));
    for (const char* l : {"      Format (3i4,2F8.2)", "      Fosquare", "%normal", "%invariants", "%phase", "%fourier",
                          "%menu"})
        w(l);
    w("      shelx  " + job + ".res");
    w("%end");
    close_output_file(f);
    framed_message("   >> tavrex_SIR97.in input file for SIR97 has been created");
}

void create_SHELXS_file() {
    writer_trace("create_SHELXS_file");
    if (!requirements_met("SHELXS")) return;
    output_file f{shelxs_unit, "tavrex_SHELXS.ins"};
    open_output_file(f);
    const auto& c = cell_state;
    const auto& p = c.cell_parameters;
    const auto& e = c.cell_esd;
    const auto& g = space_group_state.space_group;
    const auto& content = chemical_content;
    auto w = [&](const std::string& l) { put_line(f, l); };
    // A wavelength below 0.01 counts as not given and is replaced by 0.71073, the Mo K-alpha value
    // in angstroms. The replacement is local, so beam_state keeps its own value.
    float wave = beam_state.wavelength < 0.01f ? 0.71073f : beam_state.wavelength;
    w("TITL " + trim_right(beam_state.main_title));
    w("CELL " + rt::format("(F8.5,3(1X,F8.4),3(1X,F8.3))", wave, p[0], p[1], p[2], p[3], p[4], p[5]));
    // ZERR needs a number of formula units even if ZUNIT was not entered, as can happen with CONT
    // or SFAC/UNIT; the integer count then stands in.
    float z = content.keyword_ZUNIT ? content.Z_unit : static_cast<float>(content.Z_unit_int);
    w("ZERR " + rt::format("(F8.2,3(1X,F8.4),3(1X,F8.3))", z, e[0], e[1], e[2], e[3], e[4], e[5]));
    w("LATT " + rt::format("(I6)", get_SHELX_nlatt()));
    // Starts at 1 because SHELX takes the identity x,y,z as given and it must not appear on a SYMM
    // card. The second bound keeps the loop inside the symbol list when NumOps is larger than it.
    for (int i = 1; i < g.NumOps && i < static_cast<int>(g.SymopSymb.size()); ++i) w("SYMM " + padded(g.SymopSymb[i], 50));
    std::string sfac, unit;
    // Without usable content lines the cards are still written with a question mark, which keeps
    // their place in the card order for the user to fill in.
    if (!content_lines(sfac, unit)) {
        sfac = "SFAC ?";
        unit = "UNIT ?";
    }
    w(sfac);
    w(unit);
    w("TEMP " + rt::format("(F8.0)", writer_settings.temperature));
    if (crystal_dimensions.keyword_SIZE) w("SIZE  " + rt::format("(3(1X,F6.3))", crystal_dimensions.d));
    w("PATT");
    w("HKLF  4");
    w("END");
    close_output_file(f);
    framed_message("   >> tavrex_SHELXS.ins input file for SHELXS/T has been created");
}

void create_SUPERFLIP_file() {
    writer_trace("create_SUPERFLIP_file");
    if (!requirements_met("SUPERFLIP")) return;
    output_file f{superflip_unit, "tavrex_SUPERFLIP.in"};
    open_output_file(f);
    const auto& g = space_group_state.space_group;
    auto w = [&](const std::string& l) { put_line(f, l); };
    for (const char* l : {"# Superflip input file from TAVREX", ""}) w(l);
    w("title " + trim_right(beam_state.main_title));
    for (const char* l : {"perform CF", "terminal yes", "", "# keywords describing the file output", "",
                          "outputfile superflip.xplor", "outputformat xplor", "",
                          "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
                          "voxel  AUTO"})
        w(l);
    w("cell " + rt::format("(6F10.4)", cell_state.cell_parameters));
    w("lambda " + rt::format("(F10.5)", beam_state.wavelength));
    w("");
    w("# Space group  " + trim_right(space_group_state.space_group_symbol));
    w("symmetry");
    // Unlike the SHELXS loop, this one starts at 0 and runs to Multip, so the identity is written
    // too. The centers block after it holds just the zero vector and adds no lattice translation
    // of its own.
    for (int i = 0; i < g.Multip && i < static_cast<int>(g.SymopSymb.size()); ++i) w(superflip_operator(g.SymopSymb[i]));
    for (const char* l : {"endsymmetry", "centers", " 0.00000 0.00000 0.00000", "endcenters", "",
                          "# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average",
                          "delta AUTO", "weakratio   0.00", "biso        2.500", "randomseed  AUTO", "maxcycles 10000",
                          "normalize no"})
        w(l);
    // The formula of the content is "?" while none is known (a content given by SFAC/UNIT
    // alone). SUPERFLIP reads the text after "composition" as element symbols with their
    // counts: "composition ?" names no element and is a line it cannot read, so "?" gets the
    // commented line of a blank formula.
    std::string formula = trim_right(chemical_content.molecular_formula);
    if (formula == "?") formula.clear();
    // A known formula such as C6 H6 gives "composition C6 H6". A blank one gives a line starting
    // with #, which SUPERFLIP takes as a comment showing the expected form.
    w(formula.empty() ? std::string("#composition C62 H46 N14 (cell content !)") : "composition " + formula);
    for (const char* l : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                          "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                          "dataformat shelx"})
        w(l);
    w("fbegin  " + trim_right(HKL_arrays.HKL_SHELX_file));
    w("endf");
    close_output_file(f);
    framed_message("   >> tavrex_SUPERFLIP.in input file for SUPERFLIP has been created");
}

// Each writer repeats its own checks and returns nothing, so a refusal by one does not stop the
// next. A missing CELL is thus reported three times, once with each program name.
void create_files_to_solve() {
    writer_trace("create_files_to_solve");
    create_SIR_file();
    create_SHELXS_file();
    create_SUPERFLIP_file();
}

}  // namespace tavrex
