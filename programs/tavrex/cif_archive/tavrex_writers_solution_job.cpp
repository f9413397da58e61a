/*
 * Builds the SHELXL job file from a structure solution: the .res file serves as the template and
 * supplies the atoms, while struct.cif supplies the cell and its uncertainties.
 * create_INS_file_from_solve first settles the files, the temperature and the Uiso limit, asking
 * the user for what writer_settings leaves open. It then reads the solution before the CIF and
 * puts back the atoms, group and beam that the CIF reader may have changed. Finally it walks
 * through the lines of the .res file, copying, replacing or dropping cards, and ends at the first
 * FVAR, MOLE or END card.
 */
#include "tavrex/cif_archive/tavrex_writers_solution_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/cif_archive/tavrex_cif_completion.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/cif_archive/tavrex_writers_shelx.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/cif_archive/tavrex_writers_structure.h"

namespace tavrex {

namespace {

constexpr int job_unit = 85;
constexpr int result_unit = 86;
constexpr int max_result_files = 26;

struct result_candidate {
    // Empty names mean that no solution was found, which the caller tests; the question marks are
    // what the list shows when the file has no such REM line.
    std::string res, hkl;
    std::string solution = "?", R1 = "?";
};

// A prompt on the screen and one answer line from the keyboard (the end of the input ends the program).
std::string ask(const std::string& prompt) {
    rt::write_record(rt::screen_unit, prompt);
    // Flushed so that the prompt is on the screen before the program waits for the answer.
    rt::flush(rt::screen_unit);
    std::string answer;
    if (!rt::read_record(rt::keyboard_unit, answer).ok()) rt::stop_program(0);
    // Answers come back in upper case without outer blanks, so callers compare with "Y", "AMB" or
    // "K" only.
    return odx::Upper_Case(trim_right(adjust_left(answer)));
}

// A job file that cannot be opened or written ends the run with the system's message.
void job_or_stop(const rt::IoResult& r) {
    if (!r.ok()) rt::stop_program(1, r.message);
}

bool read_number(const std::string& text, float& value) {
    // The empty text is refused here, so a caller that wants a default on a bare Enter has to test
    // for it first.
    return !text.empty() && rt::read_list_from(text, value).ok();
}

std::vector<std::string> lines_of(const std::string& name) {
    std::vector<std::string> lines;
    rt::close(result_unit);
    // A file that cannot be opened gives an empty list, the same as an empty file; callers that
    // need the difference check that the file exists.
    if (!rt::open_read(result_unit, name).ok()) return lines;
    std::string line;
    while (rt::read_record(result_unit, line).ok()) lines.push_back(line.substr(0, std::min<std::size_t>(256, line.size())));
    rt::close(result_unit);
    return lines;
}

// The import*.res files of the folder in name order, with the solution and R1 of each.
std::vector<result_candidate> result_candidates() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
        std::string n = e.path().filename().string();
        std::string lower = odx::Lower_Case(n);
        if (lower.rfind("import", 0) == 0 && lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".res") == 0)
            names.push_back(n);
    }
    // A folder is listed in no fixed order. Sorting comes before the cut, so the names kept are
    // the first ones in order and the numbers shown to the user stay the same from one run to the
    // next.
    std::sort(names.begin(), names.end());
    if (names.size() > max_result_files) names.resize(max_result_files);
    std::vector<result_candidate> list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        result_candidate c;
        c.res = names[i];
        // The reflection file shares the name up to the first dot: import_a.res goes with
        // import_a.hkl.
        c.hkl = names[i].substr(0, names[i].find('.') + 1) + "hkl";
        if (i < 25) {
            for (const auto& l : lines_of(c.res)) {
                // The phrase has 22 characters and one blank follows, so the text from position 23
                // on is the space group part.
                if (l.rfind("REM SHELXT solution in", 0) == 0) c.solution = trim_right(l.size() > 23 ? l.substr(23) : "");
                if (l.rfind("REM R1", 0) == 0) {
                    auto comma = l.find(',');
                    // Takes what stands between "REM R1" and the first comma, so "REM R1 0.085,
                    // ..." gives " 0.085". The loop stops at the first R1 line, hence a solution
                    // line is seen only if it comes before it.
                    if (comma != std::string::npos && comma > 6) c.R1 = trim_right(l.substr(6, comma - 6));
                    break;
                }
            }
        }
        list.push_back(c);
    }
    return list;
}

// Turns an answer into degrees Celsius. Enter, AMB and RT give 20, BT and LT give -173, and a
// final K marks kelvin: "100K" gives 100 - 273 = -173. When ok comes back false the value has no
// meaning.
float temperature_of(const std::string& answer, bool& ok) {
    ok = true;
    if (answer.empty() || answer.rfind("AMB", 0) == 0 || answer.rfind("RT", 0) == 0) return 20.0f;
    if (answer.rfind("BT", 0) == 0 || answer.rfind("LT", 0) == 0) return -173.0f;
    float t = 0.0f;
    if (answer.back() == 'K') {
        ok = read_number(answer.substr(0, answer.size() - 1), t);
        t -= 273.0f;
    } else {
        ok = read_number(answer, t);
    }
    // A result within 0.1 of zero counts as room temperature, so "0" and "273K" both give 20.
    return std::fabs(t) < 0.1f ? 20.0f : t;
}

}  // namespace

std::string get_current_folder() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string("?") : p.string();
}

namespace {

// The solution's .res and .hkl files: import.res when it is there, else the one result
// found, else the one the user picks from the list of results.
result_candidate choose_solution_files() {
    result_candidate chosen;
    if (rt::file_exists("import.res")) {
        chosen.res = "import.res";
        chosen.hkl = "import.hkl";
    } else {
        auto list = result_candidates();
        // With fewer than two results there is nothing to ask; when there is none, both names stay
        // empty.
        if (list.size() < 2) {
            if (!list.empty()) chosen = list[0];
        } else {
            for (;;) {
                write_screen_and_log("");
                for (std::size_t i = 0; i < list.size(); ++i)
                    write_screen_and_log("     " + rt::format("(I2)", static_cast<int>(i + 1)) + ". " + list[i].res + " [" +
                                         list[i].solution + " / R1 = " + list[i].R1 + "]");
                write_screen_and_log("");
                float v = 0.0f;
                std::string answer = ask("  > Select the .RES file to extract atomic positions: ");
                // Only a whole number from 1 to the length of the list is taken; 1.5, 0 or a word
                // shows the list again. The range is tested before the cast to an index.
                if (read_number(answer, v) && v == std::floor(v) && v >= 1 && v <= static_cast<float>(list.size())) {
                    chosen = list[static_cast<std::size_t>(v) - 1];
                    break;
                }
            }
        }
    }
    return chosen;
}

}  // namespace

void create_INS_file_from_solve() {
    writer_trace("create_INS_file_from_solve");
    auto& settings = writer_settings;
    std::string job_file = "job.ins";
    if (settings.get_sample_id) {
        std::string job = get_job_from_folder(get_current_folder());
        // A folder name that itself begins with "job" keeps the default job.ins.
        if (job.rfind("job", 0) != 0) job_file = job + ".ins";
    }
    const std::string stars(65, '*');
    for (const std::string& l :
         {std::string(), stars, std::string(), std::string("    . read STRUCT.CIF file and get cell parameters with esd's    "),
          std::string("    . read import.RES file created by SIRxx or SHELXS            "), std::string(),
          std::string("    >> create .INS file for SHELXL with correct esd's            "),
          std::string("       and different useful SHELXL keywords (ACTA, BOND$H...)    "), std::string(), stars,
          std::string()})
        write_screen_and_log(l);
    const std::string cif = "struct.cif";
    bool cif_exists = false;
    test_file_exist(cif, cif_exists, "out");
    if (!cif_exists) {
        note_input_error(cif);  // nothing to create: the run has failed, told by the existence message alone
        return;
    }
    write_screen_and_log("");
    write_screen_and_log("  . CIF file : " + cif);

    const result_candidate chosen = choose_solution_files();
    write_screen_and_log("  . RES file : " + chosen.res);
    write_screen_and_log("  . HKL file : " + chosen.hkl);

    // A value below -900 means "not given". The answer is stored in the settings, so a later call
    // in the same run does not ask again.
    if (settings.temperature < -900.0f) {
        for (;;) {
            write_screen_and_log("");
            bool ok = false;
            float t = temperature_of(ask(" > Enter temperature (in Celsius) : "), ok);
            if (ok) {
                settings.temperature = t;
                break;
            }
        }
    }
    write_screen_and_log("  . Temperature (C): " + rt::format("(F8.2)", settings.temperature));

    bool skip = false;
    // The same mark for the Uiso limit: an answer other than yes leaves it below -900, and then no
    // atom is skipped.
    if (settings.u_threshold < -900.0f) {
        write_screen_and_log("");
        if (ask(" > Skip atoms with large Uiso (y/n) ? ").rfind('Y', 0) == 0) {
            for (;;) {
                std::string level = ask(" > Enter skip level (def.=0.1) : ");
                float v = 0.1f;
                // A bare Enter keeps the 0.1 set just above; text that is not a number repeats the
                // question.
                if (level.empty() || read_number(level, v)) {
                    settings.u_threshold = v;
                    break;
                }
            }
        }
    }
    if (settings.u_threshold >= -900.0f) {
        skip = true;
        // A negative limit above the mark asks for skipping without a usable level and gets the
        // default of 0.1.
        if (settings.u_threshold < 0.0f) settings.u_threshold = 0.1f;
        write_screen_and_log("  . U_threshold: " + rt::format("(F5.2)", settings.u_threshold));
    }

    // The reflections of the chosen solution become job.hkl.
    std::error_code ec;
    if (!chosen.hkl.empty() && rt::file_exists(chosen.hkl))
        std::filesystem::copy_file(chosen.hkl, "job.hkl", std::filesystem::copy_options::overwrite_existing, ec);

    if (chosen.res.empty() || !rt::file_exists(chosen.res)) {
        const std::string res = chosen.res.empty() ? std::string("import.res") : chosen.res;
        framed_message(" >>> " + res + " does not exist !");
        note_input_error(res);
        return;
    }
    // An empty result file is the reader's to refuse: it stops the program before a job
    // file is opened.
    std::vector<std::string> result = lines_of(chosen.res);
    read_INS_input_file(chosen.res, "NO_OUT");
    // The name has to be set before take_INS_content, which opens the file again under it to count
    // the free variables.
    shelx_state.INS_file_name = chosen.res;
    take_INS_content();
    // Atoms and Z are copied by value, so reading struct.cif afterwards cannot change them.
    const odx::Atom_List_Type solution_atoms = shelx_state.atoms;
    const int Z = shelx_state.Z_unit;
    // Only the cell and its uncertainties are taken from struct.cif.
    {
        const auto atoms = atom_list_state;
        const auto group = space_group_state;
        const auto beam = beam_state;
        READ_CIF_INPUT_FILE(cif, "NO_OUT");
        atom_list_state = atoms;
        space_group_state = group;
        beam_state = beam;
    }
    const auto& cell = cell_state.cell_parameters;
    const auto& esd = cell_state.cell_esd;

    rt::close(job_unit);
    job_or_stop(rt::open_write(job_unit, job_file, rt::Replace::at_close));
    auto put = [](std::string_view l) { job_or_stop(rt::write_record(job_unit, l)); };
    // These flags depend on the order of the cards: TITL has to come before CELL and ZERR for
    // keep_cell to act on them, and SFAC before PLAN for the hydrogen cards.
    bool keep_cell = false, has_H = false, blank_seen = false;
    int skipped = 0;
    auto atom_lines = [&]() {
        for (const auto& a : solution_atoms.Atoms) {
            float u = a.U_Equiv;
            // With a limit of 0.1 an atom of U = 0.15 is left out and one of 0.05 is kept. A U
            // below 0.00002, zero included, is left out too, although the closing message speaks
            // of large values.
            if (skip && (u > settings.u_threshold || u < 2.0e-5f)) {
                ++skipped;
                continue;
            }
            std::string label = a.Label.substr(0, std::min<std::size_t>(4, a.Label.size()));
            label.resize(4, ' ');
            // Ten is added to the occupancy to hold it fixed in the refinement: 1.0 is written as
            // 11.00000.
            put(label + " " + rt::format("(I4)", get_SFAC_number(a.Chem_Symbol)) +
                rt::format("(5F10.5)", a.Coords[0], a.Coords[1], a.Coords[2], 10.0f + a.Occ, u));
        }
    };
    for (const auto& raw : result) {
        std::string line = trim_right(adjust_left(raw));
        std::string key = line.substr(0, std::min<std::size_t>(4, line.size()));
        if (line.empty()) {
            put("");
            blank_seen = true;
        } else if (key == "TITL") {
            put(line);
            // For a solution with this title the CELL and ZERR cards are copied as they are, and
            // the cell of struct.cif is not used.
            if (adjust_left(line.substr(4)).rfind("import_a.res", 0) == 0) keep_cell = true;
        } else if (key == "CELL") {
            // The wavelength of the solution's own CELL card (that of the data); 0.71073 when
            // the card gives none. A fixed Mo wavelength would be wrong for Cu or Ag data: SHELXL
            // takes its scattering factors and absorption from this wavelength.
            float wave = 0.0f;
            std::istringstream card(line.substr(4));
            if (!(card >> wave) || wave < 0.01f) wave = 0.71073f;
            put(keep_cell ? line : "CELL " + rt::format("(F10.5,6F10.4)", wave, cell));
        } else if (key == "ZERR") {
            put(keep_cell ? line : "ZERR  " + rt::format("(I8,6F10.4)", Z, esd));
        } else if (key == "OMIT" || key == "BOND") {
        } else if (key == "SFAC") {
            put(line);
            std::istringstream symbols(line.substr(4));
            // Whole symbols are compared, so Hg or Ho does not count as hydrogen.
            for (std::string w; symbols >> w;)
                if (w == "H") has_H = true;
        } else if (key == "LIST") {
            put("LIST 4");
        } else if (key == "L.S.") {
            put("L.S. 4");
        } else if (key == "PLAN") {
            // The PLAN card marks the place where the SHELXL instructions go in; a result file
            // without one gets none of them, the temperature included.
            put("REM  PLAN -20  : Fourier peak list");
            put("PLAN -20");
            put("REM  ACTA      : create .CIF file");
            put("ACTA");
            put("REM  BOND $H   : include H in bond lengths / angles table");
            // The REM line is written in any case, the card itself only with hydrogen in SFAC;
            // HTAB below follows the same rule.
            if (has_H) put("BOND $H");
            put("REM  HTAB      : analyse all hydrogen bonds");
            if (has_H) put("HTAB");
            put("REM  CONF      : all torsion angles except involving hydrogen");
            put("CONF");
            put("WPDB -2     !");
            if (writer_switches.ANIS) put("ANIS        !");
            put("REM  TEMP      : temperature in celcius");
            // F8.0 rounds to whole degrees, so -173.15 goes out as -173.
            put("TEMP  " + rt::format("(F8.0)", settings.temperature) + "    ! temperature in celcius");
            if (blank_seen) put("FVAR 1.0");
        } else if (key == "FVAR" || key == "MOLE") {
            put(line);
            // The atoms come from the parsed solution and not from the text, so that the Uiso
            // limit applies. The loop ends after END, which leaves out the atom lines and whatever
            // else follows in the result file.
            atom_lines();
            put(" ");
            put("HKLF    4");
            put("END");
            break;
        } else if (line.rfind("END", 0) == 0 && (line.size() == 3 || line[3] == ' ')) {
            put(line);
            break;
        } else {
            put(line);
        }
    }
    // Closed and checked before the messages below, so a write that fails at the close ends the
    // run before the job file is announced.
    job_or_stop(rt::close(job_unit));
    if (skipped > 0)
        write_screen_and_log("   " + rt::format("(I3)", skipped) + " atoms have been skipped (too large Uiso).");
    else
        write_screen_and_log("  >> No skipped atoms due to large Uiso.");
    write_screen_and_log("");
    write_screen_and_log("");
    write_screen_and_log("   >>> " + job_file + " file for SHELXL has been created.");
    write_screen_and_log("");
}

}  // namespace tavrex
