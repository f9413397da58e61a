// Start values of the CIF item record and its fixed reference texts.
#include "tavrex/core/tavrex_cif_state.h"

#include "tavrex/core/tavrex_settings_state.h"

namespace tavrex {

namespace {

// Only lengthens: a text already at or beyond the width comes back whole, so nothing is cut but
// the column that follows moves right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// A citation: the program name, authors and journal, title, DOI.
template <std::size_t N>
void citation(std::array<std::string, N>& lines, int first, const char* program, const char* reference,
              const char* title, const char* doi) {
    // Fills four consecutive elements without a bounds check, so first may be at most N - 4, which
    // is 18 for the 22-line arrays.
    lines[first] = program;
    lines[first + 1] = std::string("  ") + reference;
    lines[first + 2] = std::string("  ") + title;
    lines[first + 3] = std::string("  DOI: https://doi.org/") + doi;
}

// Writes the presets, the computing references and the family texts of r. Fields it does not
// assign, such as the two spare ones, keep the value r came with.
void fill_device_catalogue(CIF_item_record& r) {
    // APEX, KCCD, SUPERNOVA, X2S, XCALIBUR, D8V_CU, D8V_MO.
    struct device {
        const char *source, *wavelength, *type, *radiation_source, *monochromator, *measurement_device,
            *device_type, *method, *detector, *resolution;
    };
    // The row order is fixed by the users of the catalogue: device_preset(2) reads row 1, the
    // KappaCCD. Quotes inside a text are part of the CIF value, and "\\a" is a backslash and an a,
    // the CIF code for a Greek alpha.
    static const device devices[7] = {
        {"?", "0.71073", "MoK\\a", "'fine-focus sealed tube'", "graphite", "?", "'APEXII, Bruker-AXS'",
         "'CCD rotation images, thin slices'", "'CCD plate'", "?"},
        {"'Enraf Nonius FR590'", "0.71073", "MoK\\a", "'fine-focus sealed tube'", "graphite",
         "'95mm CCD camera on \\k-goniostat'", "'KappaCCD, Nonius'", "'CCD rotation images, thin slices'",
         "'CCD plate'", "9"},
        {"", "", "", "X-ray microsource", "multiplayer optics", "", "'SuperNova, Dual, Cu at zero, Atlas'",
         "'omega scans'", "'CCD plate'", "5.2474"},
        {"?", "0.71073", "MoK\\a", "'XOS X-beam microfocus source'", "'doubly curved silicon crystal'", "?",
         "'Bruker SMART X2S benchtop'", "'omega scans'", "'CCD plate'", "?"},
        {"", "0.71073", "MoK\\a", "'sealed X-ray tube'", "graphite", "", "'CCD Saphire 3 Xcalibur'", "'omega scan'",
         "'CCD plate'", "19.64"},
        {"Incoatec microfocus sealed tube", "1.54178", "CuK\\a", "'Incoatec microfocus sealed tube'", "'multilayer monochromator'", "?",
         "'D8 VENTURE Bruker AXS'", "'rotation images, thin slices'", "'(CMOS) PHOTON 100'", "?"},
        {"Incoatec microfocus sealed tube", "0.71073", "MoK\\a", "'Incoatec microfocus sealed tube'", "'multilayer monochromator'", "?",
         "'D8 VENTURE Bruker AXS'", "'rotation images'", "'(CMOS) PHOTON 100'", "?"},
    };
    // The loop count, the table size and the length of device_catalogue must stay equal when a
    // device is added.
    for (int i = 0; i < 7; ++i) {
        auto& d = r.device_catalogue[i];
        const auto& e = devices[i];
        d.diffrn_source = e.source;
        d.diffrn_radiation_wavelength = e.wavelength;
        d.diffrn_radiation_type = e.type;
        d.diffrn_radiation_source = e.radiation_source;
        d.diffrn_radiation_monochromator = e.monochromator;
        d.diffrn_radiation_probe = "x-ray";
        d.diffrn_measurement_device = e.measurement_device;
        d.diffrn_measurement_device_type = e.device_type;
        d.diffrn_measurement_method = e.method;
        d.diffrn_detector = e.detector;
        d.diffrn_detector_area_resol_mean = e.resolution;
    }
    // Each reference list is ordered as data collection, cell refinement, data reduction. The same
    // order is used in the family texts and in the KappaCCD fields set at the end.
    r.DENZO_computing_references = {"'Collect (Nonius BV, 1997-2000)'",
                                    "'HKL Scalepack (Otwinowski & Minor 1997)'",
                                    "'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'"};
    r.EVAL_computing_references = {"'Collect (Nonius BV, 1997-2000)'", "'Dirax/lsq (Duisenberg & Schreurs, 1989-2000)'",
                                   "'EvalCCD (Duisenberg & Schreurs 1990-2000)'"};
    // For families that give one and the same text for all three steps.
    auto same = [](const char* t) { return std::array<std::string, 3>{t, t, t}; };
    auto& f = r.family_computing_texts;
    // Indexed by the family_computing enum, whose order is not that of device_catalogue: APEX is
    // family 2 but catalogue row 0. These are copies, so the reference lists must be filled before
    // this point, and a later change to them does not reach the family texts.
    f[family_EVAL] = r.EVAL_computing_references;
    f[family_DENZO] = r.DENZO_computing_references;
    f[family_APEX] = same("'Bruker APEX2 (Bruker, 2014)'");
    f[family_X2S] = {"'GIS (Bruker)'", "'APEX2 (Bruker, 2010); SAINT (Bruker, 2009)'",
                     "'SAINT (Bruker, 2009); XPREP (Sheldrick, 2008)'"};
    f[family_SUPERNOVA] = same("'CrysAlisPro, Agilent Technologies,Version 1.171.36'");
    f[family_SAPPHIRE_XCALIBUR] = same("'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'");
    f[family_D8V_CU] = {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015)'", "'SAINT (Bruker, 2014)'"};
    f[family_D8V_MO] = {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015); SAINT (Bruker, 2014)'",
                        "'SAINT (Bruker, 2014)'"};
    // Row 1 is the KappaCCD, the one preset given computing texts here; it takes the DENZO set,
    // not the EVAL one.
    auto& kccd = r.device_catalogue[1];
    kccd.computing_data_collection = r.DENZO_computing_references[0];
    kccd.computing_cell_refinement = r.DENZO_computing_references[1];
    kccd.computing_data_reduction = r.DENZO_computing_references[2];
}

// Expects a freshly constructed record, since it assigns only the fixed texts and leaves the
// measured items alone.
void fill_reference_texts(CIF_item_record& r) {
    // The solution and refinement programs of the start values, as CIF texts in quotes.
    r.computing_structure_solution = "'" + structure_programs_type{}.structure_solution_cif_ref + "'";
    // The temporary object supplies the default program reference, so programs chosen during the
    // run have no influence here.
    r.computing_structure_refinement = "'" + structure_programs_type{}.structure_refinement_cif_ref + "'";
    // This text already carries its own quotes, so none are added, unlike the two program
    // references above.
    r.computing_molecular_graphics = start_molecular_graphics;
    // The two lines of the publication text field: the routines used, then this program.
    r.computing_publication_material = start_publication_material;
    fill_device_catalogue(r);
    auto& s = r.SADABS_absorption_lines;
    s.fill(std::string());
    // The name has 30 characters and is padded to 53, so the value starts in column 54.
    s[0] = padded("_exptl_absorpt_correction_type", 53) + "multi-scan";
    s[1] = "_exptl_absorpt_process_details";
    // A semicolon in the first column opens and closes a CIF text field, so these lines must not
    // be indented; the text between them is.
    s[2] = ";";
    s[3] = "  [Sheldrick G.M. (2014). SADABS Bruker AXS Inc., Madison, Wisconsin, USA]";
    s[4] = ";";
    // The TWINABS block starts at 7; elements 5 and 6 stay empty between it and the SADABS block.
    s[7] = "_exptl_absorpt_process_details";
    s[8] = ";";
    s[9] = "  [Sheldrick G.M. (2012). TWINABS Bruker AXS Inc., Madison, Wisconsin, USA]";
    s[10] = ";";
    r.CrysAlis_absorption_lines = {padded("_exptl_absorpt_correction_type", 56) + "multi-scan",
                                   "_exptl_absorpt_process_details",
                                   ";",
                                   "  CrysAlisPro, Agilent Technologies, Version 1.171.36.28c",
                                   "  Empirical absorption correction using spherical harmonics",
                                   "  emplemented in SCALE3 ABSPACK scaling algorithm.",
                                   ";"};
    auto& x = r.SHELX_reference_lines;
    // "?" marks an element without a line. After the assignments below, 6 to 8 and 21 still hold
    // it.
    x.fill("?");
    r.SIR_reference_lines.fill("?");
    r.SUPERFLIP_reference_lines.fill("?");
    r.SIR_reference_name = r.SUPERFLIP_reference_name = "?";
    // Aligns the entries: the opening quote falls in column 34 and the reference in column 50. The
    // longest label, "SHELXL-2014/6:", has 14 characters and so keeps one space before the
    // reference.
    auto reference = [](const char* name, const char* label, const char* text) {
        return padded(name, 33) + "'" + padded(label, 15) + text + "'";
    };
    x[0] = ";";
    x[1] = reference("_computing_structure_solution", "SHELXS-97:", "Sheldrick, Acta Cryst. A64 (2008), 112-122");
    x[2] = reference("_computing_structure_solution", "SHELXT:", "Sheldrick, Acta Cryst. A71 (2015) 3-8");
    x[3] = reference("_computing_structure_refinement", "SHELXL-97:", "Sheldrick, Acta Cryst. A64 (2008), 112-122");
    x[4] = reference("_computing_structure_refinement", "SHELXL-2014/6:", "Sheldrick, Acta Cryst. C71 (2015) 3-8");
    x[5] = ";";
    // Each citation takes four elements, so the starts 9, 13 and 17 cover 9 to 20 without overlap.
    citation(x, 9, "SHELXL-97", "Sheldrick, G. M. (2008). Acta Cryst. A64, 112-122.", "A short history of SHELX",
             "10.1107/S0108767307043930");
    citation(x, 13, "SHELXL-2014", "Sheldrick, G. M. (2015). Acta Cryst. C71, 3-8.",
             "Crystal structure refinement with SHELXL", "10.1107/S2053229614024218");
    citation(x, 17, "SHELXT", "Sheldrick, G. M. (2015). Acta Cryst. A71, 3-8.",
             "SHELXT - Integrated space-group and crystal-structure determination", "10.1107/S2053273314026370");
    // The nine authors of the SIR97 paper, all of them: two more names would make the
    // citation false.
    citation(r.SIR_reference_lines, 0, "SIR97",
             "Altomare, A., Burla, M. C., Camalli, M., Cascarano, G. L., Giacovazzo, C., Guagliardi, A., "
             "Moliterni, A. G. G., Polidori, G. & Spagna, R. (1999). J. Appl. Cryst. 32, 115-119.",
             "SIR97: a new tool for crystal structure determination and refinement", "10.1107/S0021889898007717");
    // Starts 0, 4 and 8 fill elements 0 to 11; the rest of the SIR lines stay "?".
    citation(r.SIR_reference_lines, 4, "SIR2004",
             "Burla, M. C., Caliandro, R., Camalli, M., Carrozzini, B., Cascarano, G. L., De Caro, L., "
             "Giacovazzo, C., Polidori, G. & Spagna, R. (2005). J. Appl. Cryst. 38, 381-388.",
             "SIR2004: an improved tool for crystal structure determination and refinement",
             "10.1107/S002188980403225X");
    citation(r.SIR_reference_lines, 8, "SIR2014",
             "Burla, M. C., Caliandro, R., Carrozzini, B., Cascarano, G. L., Cuocci, C., Giacovazzo, C., "
             "Mallamo, M., Mazzone, A. & Polidori, G. (2015). J. Appl. Cryst. 48, 306-309.",
             "Crystal structure determination and refinement via SIR2014", "10.1107/S1600576715001132");
    // Uses elements 0 to 3 only; the others stay "?".
    citation(r.SUPERFLIP_reference_lines, 0, "SUPERFLIP",
             "Palatinus, L. & Chapuis, G. (2007). J. Appl. Cryst. 40, 786-790.",
             "Superflip - a computer program for the solution of crystal structures by charge flipping in "
             "arbitrary dimensions",
             "10.1107/S0021889807029238");
}

}  // namespace

void init_CIF_item_record() {
    // The reset must come before the fill, because assigning a new record also wipes the fixed
    // texts. Values read from files are lost here, while archive_settings and CIF_UB_matrix_read
    // are separate globals and keep theirs.
    CIF_item = CIF_item_record{};
    fill_reference_texts(CIF_item);
    CIF_run_state = CIF_run_state_type{};
}

}  // namespace tavrex
