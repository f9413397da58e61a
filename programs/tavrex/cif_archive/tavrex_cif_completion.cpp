#include "tavrex/cif_archive/tavrex_cif_completion.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/cif_archive/tavrex_cif_author.h"
#include "tavrex/cif_output/tavrex_cif_experiment.h"
#include "tavrex/cif_archive/tavrex_cif_keywords.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/structure/tavrex_symmetry.h"

namespace tavrex {

namespace {

constexpr int out = completed_archive_unit;
const std::string box_line = "#" + std::string(76, '-') + "#";

void w(const std::string& text) { rt::write_record(out, trim_right(text)); }
std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}
bool contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }
void item(const char* name, const std::string& value) { w(pad(name, 40) + trim_right(value)); }
// A framed text closed by "#" in column 78.
std::string framed(const std::string& text) { return pad(text, 77) + "#"; }

// Position just after the first n free-format items of a row (blank- or comma-separated,
// a quoted text being one item).
std::size_t end_of_items(const std::string& row, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n && i < row.size(); ++k) {
        while (i < row.size() && (row[i] == ' ' || row[i] == ',' || row[i] == '\t')) ++i;
        if (i >= row.size()) break;  // row[i] at the end of the row would read past it
        if (row[i] == '\'' || row[i] == '"') {
            const std::size_t close = row.find(row[i], i + 1);
            i = close == std::string::npos ? row.size() : close + 1;
        } else {
            while (i < row.size() && row[i] != ' ' && row[i] != ',' && row[i] != '\t') ++i;
        }
    }
    return i;
}

std::vector<std::string> words_16(const std::string& row) {
    auto words = free_format_tokens(row);
    for (auto& x : words) x = pad(x.substr(0, std::min<std::size_t>(16, x.size())), 16);
    return words;
}

// The layouts cut an item longer than its column and may join an item that fills its
// column to the next one: a re-written row is kept only when it reads back as the items of
// the row (its first n items, all of them when n is 0).
bool reads_back(const std::string& text, const std::string& row, std::size_t n = 0) {
    auto items = free_format_tokens(row);
    if (n > 0 && items.size() > n) items.resize(n);
    return free_format_tokens(text) == items;
}

std::string unquoted(std::string text) {
    text = trim_right(adjust_left(text));
    // front() of an empty text is undefined: a crash
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    // back() of a text emptied by the quote is undefined: a crash
    if (!text.empty() && text.back() == '\'') text.pop_back();
    return text;
}

struct completion {
    std::vector<std::string> lines;  // the archive
    std::vector<std::string> results;  // tavrex.cif of this run
    std::size_t results_at = 0;
    std::string job = "?";
    bool has_operators = false, has_hydrogen = false, has_device = false, has_process_details = false;
    bool has_squeeze_box = false, has_authors = false;
    bool correction_type_written = false;  // the block held _exptl_absorpt_correction_type

    void scan() {
        auto& r = CIF_item;
        for (const auto& l : lines) {
            has_operators = has_operators || contains(l, "_space_group_symop_operation_xyz") ||
                            contains(l, "_symmetry_equiv_pos_as_xyz");
            has_device = has_device || contains(l, "_diffrn_measurement_device_type");
            has_process_details = has_process_details || contains(l, "_exptl_absorpt_process_details");
            has_squeeze_box = has_squeeze_box || contains(l, "SQUEEZE RESULTS");
            has_authors = has_authors || contains(l, "AUTHORS DETAILS");
        }
        for (const char* name : {"_chemical_formula_moiety", "_chemical_formula_sum"})
            for (const auto& l : lines)
                if (contains(l, name)) {
                    std::string v = unquoted(l.size() > std::string(name).size() ? l.substr(std::string(name).size()) : "");
                    (std::string(name) == "_chemical_formula_moiety" ? r.chemical_formula_moiety : r.chemical_formula_sum) = v;
                    break;
                }
        // Hydrogen atoms and their calc flags.
        const int count = r.atom_site_item_count;
        const int type = r.atom_site_type_symbol_column, flag = r.atom_site_calc_flag_column;
        if (count > 0 && type > 0 && flag > 0)
            for (std::size_t i = static_cast<std::size_t>(r.atom_site_loop_line + count); i < lines.size(); ++i) {
                if (trim_right(lines[i]).empty()) break;
                auto fields = free_format_tokens(lines[i]);
                if (static_cast<int>(fields.size()) < count) break;
                if (fields[type - 1] != "H") continue;
                has_hydrogen = true;
                if (fields[flag - 1].empty() || fields[flag - 1][0] != 'c') r.hydrogen_treatment = "mixed";
            }
    }

    void header_and_block() {
        std::error_code error;
        std::string folder = std::filesystem::current_path(error).string();
        job = get_job_from_folder(folder);
        std::string name = folder.substr(folder.find_last_of("/\\") == std::string::npos ? 0 : folder.find_last_of("/\\") + 1);
        auto u = name.rfind('_');
        std::string date = u == std::string::npos ? std::string() : name.substr(u + 1);
        w(box_line);
        w(framed("#  CIF file completed and formatted by TAVREX (" + trim_right(program.version) + ")"));
        if (!trim_right(date).empty()) w(framed("#  Date of diffraction experiment : " + date));
        w(box_line);
        rt::write_record(out, " ");
        w(box_line);
        w(box_line);
        rt::write_record(out, " ");
        w("data_" + odx::Upper_Case(job));
        CIF_item.sample_ID = job;
    }

    void device_items() {
        const auto& r = CIF_item;
        const auto& d = experiment_settings;
        if (d.device_APEX || d.device_X2S) {
            item("_diffrn_measurement_device_type", r.diffrn_measurement_device_type);
            item("_diffrn_measurement_method", r.diffrn_measurement_method);
            item("_diffrn_detector", r.diffrn_detector);
        } else if (d.device_KCCD) {
            item("_diffrn_source", r.diffrn_source);
            item("_diffrn_detector", r.diffrn_detector);
            item("_diffrn_detector_area_resol_mean", r.diffrn_detector_area_resol_mean);
            item("_diffrn_measurement_device", r.diffrn_measurement_device);
            item("_diffrn_measurement_device_type", r.diffrn_measurement_device_type);
            item("_diffrn_measurement_method", r.diffrn_measurement_method);
        } else if (d.device_D8_VENTURE) {
            item("_diffrn_measurement_device_type", r.diffrn_measurement_device_type);
            item("_diffrn_measurement_method", r.diffrn_measurement_method);
            item("_diffrn_detector", r.diffrn_detector);
            item("_diffrn_radiation_source", r.diffrn_radiation_source);
            item("_diffrn_radiation_monochromator", r.diffrn_radiation_monochromator);
        }
    }

    // The absorption block of tavrex.cif, from its coefficient to the next box.
    bool absorption_block() {
        for (; results_at < results.size(); ++results_at)
            if (contains(results[results_at], "_exptl_absorpt_coefficient_mu")) break;
        // no mu line found: results[results_at] would read past the list
        if (results_at >= results.size()) return false;
        w(results[results_at++]);
        for (; results_at < results.size(); ++results_at) {
            if (results[results_at].compare(0, 11, "#----------") == 0) break;
            if (contains(results[results_at], "_exptl_absorpt_correction_type")) correction_type_written = true;
            w(results[results_at]);
        }
        return true;
    }

    void shelx_files() {
        if (!archive_settings.Include_RES_file) return;
        std::string name, folder, line;
        read_WinGX_ini(name, folder);
        if (name == "?") return;
        // A file that exists is written as a text field, after a blank line when asked.
        auto embed = [&](const std::string& file, const char* item_name, const char* kind, const char* end,
                         bool blank_line_first) {
            // "/" for the backslash of the settings' folder: on Linux a backslash separates no
            // folders, and folder + "\" + file would name a file that is never found.
            const std::string path = folder + "/" + file;
            bool exists = false;
            test_file_exist(path, exists, "out");
            if (!exists) return false;
            write_screen_and_log("");
            write_screen_and_log("   ... Include " + path + " SHELXL file.");
            write_screen_and_log("");
            if (blank_line_first) rt::write_record(out, " ");
            w(item_name);
            w(";");
            w(std::string(" .") + kind + " SHELXL file: " + file);
            w(std::string(65, '.'));
            // A file found but not read ends the program with the system's message.
            constexpr int u = 22;
            if (auto r = rt::open_read(u, path); !r.ok()) rt::stop_program(1, r.message);
            for (;;) {
                auto r = rt::read_record(u, line);
                if (r.end_of_file()) break;
                if (!r.ok()) rt::stop_program(1, r.message);
                w(line);
            }
            rt::close(u);
            w(";");
            w(end);
            return true;
        };
        if (!embed(name + ".res", "_iucr_refine_instructions_details", "res", "# End of res file", false)) return;
        if (archive_settings.Include_HKL_file)
            embed(name + ".hkl", "_iucr_refine_reflections_details", "hkl", "# End of hkl file", true);
        w(box_line);
    }

    // Rows of one loop until a blank line; returns the index of the line that ended it.
    template <typename F>
    std::size_t rows(std::size_t i, F write_row) {
        for (; i < lines.size(); ++i) {
            if (trim_right(lines[i]).empty()) break;
            write_row(lines[i]);
        }
        rt::write_record(out, " ");
        return i;
    }

    std::string formatted(const std::string& format, std::vector<std::string> words) {
        return trim_right(rt::format(format, words));
    }

    std::size_t atom_site_loop(std::size_t i) {
        const auto& r = CIF_item;
        const int count = r.atom_site_item_count;
        w(lines[i]);
        for (int k = 1; k < count && i + 1 < lines.size(); ++k) w(lines[++i]);
        return rows(i + 1, [&](const std::string& row) {
            auto words = words_16(row);
            const int x = r.atom_site_fract_x_column;
            if (static_cast<int>(words.size()) < count || count > 16 || x < 1 || x + 3 > count) {
                w(row);
                return;
            }
            words.resize(static_cast<std::size_t>(count));
            auto word = [&](int c) { return c >= 1 && c <= count ? trim_right(words[c - 1]) : std::string(); };
            const std::string F = build_column_format({words.begin() + (x - 1), words.begin() + (x + 3)}, 0);
            const int type = r.atom_site_type_symbol_column;
            const bool second = type == 2, last = type == count;
            const int flags = r.atom_site_refinement_flags_column;
            const bool one = word(r.atom_site_symmetry_multiplicity_column).size() == 1;
            std::string layout;
            auto pick = [&](const char* twelve, const char* short_mult, const char* long_mult) {
                layout = count == 12 ? twelve : one ? short_mult : long_mult;
            };
            if (flags > 0 && (second || last)) {
                const bool P = word(flags).find('P') != std::string::npos;
                if (second) {
                    if (P)
                        pick("a5,a3,F,a5,a10,a5,a4,2a2", "a5,a3,F,a5,a10,a2,a5,a4,2a2", "a5,a3,F,a5,a10,a3,a5,a4,2a2");
                    else
                        pick("a5,a3,F,a5,a2,a5,a3,2a2", "a5,a3,F,a5,a2,a2,a5,a3,2a2", "a5,a3,F,a5,a2,a3,a5,a3,2a2");
                } else {
                    if (P)
                        pick("a5,F,a5,a10,a5,a4,2a2,a3", "a5,F,a5,a10,a2,a5,a4,2a2,a3", "a5,F,a5,a10,a3,a5,a4,2a2,a3");
                    else
                        pick("a5,F,a5,a2,a5,a3,2a2,a3", "a5,F,a5,a2,a2,a5,a3,2a2,a3", "a5,F,a5,a2,a3,a5,a3,2a2,a3");
                }
            } else if (flags == 0 && count == 11 && (second || last)) {
                const bool occupancy_one = word(r.atom_site_occupancy_column).size() == 1;
                if (second)
                    layout = occupancy_one ? "a5,a3,F,a5,a2,a5,a3,a2" : "a5,a3,F,a5,a10,a5,a3,a2";
                else
                    layout = occupancy_one ? "a5,F,a5,a2,a5,a3,a2,a3" : "a5,F,a5,a7,a5,a3,a2,a3";
            }
            if (layout.empty()) {
                w(row);
                return;
            }
            layout.replace(layout.find(",F,") + 1, 1, F);
            std::string text = formatted("(" + layout + ")", words);
            w((text.size() <= 80 || archive_settings.CIF_format80) && reads_back(text, row, count) ? text : row);
        });
    }

    std::size_t aniso_loop(std::size_t i) {
        const int count = CIF_item.atom_site_aniso_item_count;
        w(lines[i]);
        for (int k = 1; k < count && i + 1 < lines.size(); ++k) w(lines[++i]);
        return rows(i + 1, [&](const std::string& row) {
            auto words = words_16(row);
            if (words.size() < 7) {
                w(adjust_left(row));
                return;
            }
            words.resize(7);
            std::string text = formatted("(a4," + build_column_format({words.begin() + 1, words.end()}, 0) + ")", words);
            w((text.size() <= 80 || archive_settings.CIF_format80) && reads_back(text, row, 7) ? text : adjust_left(row));
        });
    }

    // Rows of a geometry loop with a layout of n items; a short row is copied.
    std::size_t geometry_loop(std::size_t i, std::size_t n, const std::function<std::string(const std::vector<std::string>&)>& layout) {
        w(lines[i]);
        return rows(i + 1, [&](const std::string& row) {
            auto words = words_16(row);
            if (words.size() < n) {
                w(row);
                return;
            }
            words.resize(n);
            const std::string text = formatted(layout(words), words);
            w(reads_back(text, row, n) ? text : row);
        });
    }

    std::size_t scattering_loop(std::size_t i) {
        w(lines[i]);
        return rows(i + 1, [&](const std::string& row) {
            auto words = words_16(row);
            if (words.size() < 4) {
                w(row);
                return;
            }
            // The source text follows the four items, from its quote on; the symbols may be
            // quoted themselves ('C'  'C'), and the source may stand on the next line, which
            // is then copied as a row of its own.
            std::string source = adjust_left(row.substr(end_of_items(row, 4)));
            std::string text = pad(words[0].substr(0, 4), 4) + pad(words[1].substr(0, 4), 4);
            if (adjust_left(words[2])[0] == '-')
                text += words[2].substr(0, 8) + " " + words[3].substr(0, 8);
            else
                text += " " + words[2].substr(0, 8) + words[3].substr(0, 8);
            text += trim_right(source);
            w(reads_back(text, row) ? text : row);
        });
    }

    // The rules for one line from rule `first` on; returns the index of the next line to read.
    std::size_t line_rules(std::size_t i, int first) {
        auto& r = CIF_item;
        const std::string& line = lines[i];
        const std::string left = trim_right(adjust_left(line));
        if (first <= 1 && !has_authors && contains(line, "#  CIF files read  :")) {
            write_line_to_unit(out, line);
            if (completion_flags.CIFDEP) {
                write_CIF_author(out);
                if (completion_flags.ACTA) write_CIF_text(out);
            }
            return i + 1;
        }
        if (first <= 2 && contains(line, "data_") && job == "?") {
            header_and_block();
            return i + 1;
        }
        if (first <= 3 && contains(line, "_chemical_formula_moiety")) {
            w(pad("_chemical_formula_moiety", 40) + "'" + trim_right(r.chemical_formula_moiety) + "'");
            return i + 1;
        }
        if (first <= 4 && contains(line, "_chemical_formula_sum")) {
            w(pad("_chemical_formula_sum", 40) + "'" + trim_right(r.chemical_formula_sum) + "'");
            return i + 1;
        }
        if (first <= 5 && contains(line, "_cell_length_a") && !has_operators) {
            w("loop_");
            w("_space_group_symop_operation_xyz");
            const auto& g = space_group_state.space_group;
            for (int k = 0; k < g.Multip && k < static_cast<int>(g.SymopSymb.size()); ++k)
                w("'" + trim_right(g.SymopSymb[k]) + "'");
            rt::write_record(out, " ");
        }
        if (first <= 6 && contains(line, "_exptl_absorpt_coefficient_mu") && !has_process_details) {
            if (absorption_block()) return i + 1;
        }
        if (first <= 7 && contains(line, "_exptl_absorpt_correction_type")) {
            // Dropped only when the absorption block of this run brought its own: with the
            // archive's process details kept, or a block without a correction type, dropping
            // it would leave the completed archive without any correction type.
            if (!correction_type_written) w(line);
            if (!has_squeeze_box && r.SQUEEZE_read) {
                rt::write_record(out, " ");
                w(box_line);
                w("#                   SQUEEZE RESULTS                                          #");
                w(box_line);
                rt::write_record(out, " ");
                for (int k = 1; k < r.SQUEEZE_line_count && k < static_cast<int>(r.SQUEEZE_lines.size()); ++k)
                    w(r.SQUEEZE_lines[k]);
            }
            return i + 1;
        }
        if (first <= 8 && contains(line, "_atom_sites_solution_hydrogens") && !has_hydrogen) return i + 1;
        if (first <= 9 && contains(line, "_refine_ls_hydrogen_treatment")) {
            if (has_hydrogen) item("_refine_ls_hydrogen_treatment", r.hydrogen_treatment);
            return i + 1;
        }
        if (first <= 10 && contains(line, "_diffrn_ambient_temperature") && !has_device) {
            device_items();
            w(line);
            return i + 1;
        }
        if (first <= 11 && contains(line, "_diffrn_radiation_monochromator") && experiment_settings.device_D8_VENTURE)
            return i + 1;
        if (first <= 12 && contains(line, "_computing_structure_solution")) {
            item("_computing_structure_solution", r.computing_structure_solution);
            return i + 1;
        }
        if (first <= 13 && contains(line, "_computing_publication_material")) {
            w("_computing_publication_material");
            w(";");
            w(r.computing_publication_material[0]);
            w(r.computing_publication_material[1]);
            w(";");
            return left == "_computing_publication_material" ? i + 2 : i + 1;
        }
        if (first <= 14 && contains(line, "_refine_diff_density_rms")) {
            w(line);
            rt::write_record(out, " ");
            shelx_files();
            return i + 1;
        }
        auto then = [&](std::size_t end, int rule) { return end < lines.size() ? line_rules(end, rule + 1) : end; };
        if (first <= 15 && contains(line, "_atom_type_scat_source")) return then(scattering_loop(i), 15);
        if (first <= 16 && left == "_atom_site_label") return then(atom_site_loop(i), 16);
        if (first <= 17 && contains(line, "_atom_site_aniso_label")) return then(aniso_loop(i), 17);
        if (first <= 18 && contains(line, "_geom_bond_publ_flag"))
            return then(geometry_loop(i, 5, [](const auto&) { return std::string("(a5,a5,a12,a12,a12)"); }), 18);
        if (first <= 19 && contains(line, "_geom_angle_publ_flag"))
            return then(geometry_loop(i, 7,
                                      [](const auto& x) {
                                          return "(a5,a5,a5," + build_column_format({x[3]}, 100) + ",a8,a8,a8)";
                                      }),
                        19);
        if (first <= 20 && contains(line, "_geom_torsion_publ_flag"))
            return then(geometry_loop(i, 10,
                                      [](const auto& x) {
                                          return "(a5,a5,a5,a5," + build_column_format({x[4]}, -100) +
                                                 ",1x,a8,a8,a8,a8,a8)";
                                      }),
                        20);
        if (first <= 21 && contains(line, "_geom_hbond_site_symmetry_A"))
            return then(geometry_loop(i, 8, [](const auto&) { return std::string("(a5,a5,a5,a12,a12,a12,a12,a6)"); }),
                        21);
        w(line);
        return i + 1;
    }
};

std::vector<std::string> unit_lines(int unit) {
    std::vector<std::string> lines;
    rt::rewind(unit);
    std::string line;
    while (rt::read_record(unit, line).ok()) lines.push_back(line.size() > 256 ? line.substr(0, 256) : line);
    return lines;
}

}  // namespace

void read_WinGX_ini(std::string& structure_name, std::string& structure_folder) {
    structure_name = structure_folder = "?";
    std::string dir = trim_right(rt::get_env("WINGXDIR"));
    if (dir.empty()) {
        write_screen_and_log("");
        write_screen_and_log("  !! WinGX not installed !!");
        write_screen_and_log("");
        return;
    }
    // One trailing separator goes; the settings file stands in that folder. "/" as well as
    // the backslash: on Linux a backslash separates no folders, so value + "\wingx.ini" would
    // name a file "<last folder>\wingx.ini" beside the folder and the settings never be found.
    if (dir.back() == '\\' || dir.back() == '/') dir.pop_back();
    const std::string ini = trim_right(dir) + "/wingx.ini";
    constexpr int ini_unit = 23;
    rt::close(ini_unit);
    if (!rt::open_read(ini_unit, ini).ok()) {
        write_screen_and_log("");
        write_screen_and_log("Error opening the " + ini + " WinGX setting file !!");
        write_screen_and_log("");
        return;
    }
    // The keys anywhere in a line (case kept); the value is the text after the first "=".
    std::string line;
    while (rt::read_record(ini_unit, line).ok()) {
        line = adjust_left(line.substr(0, std::min<std::size_t>(256, line.size())));
        const auto eq = line.find('=');
        const std::string value = eq == std::string::npos ? std::string() : trim_right(line.substr(eq + 1));
        if (line.find("StructureDirectory=") != std::string::npos) structure_folder = value;
        if (line.find("StructureName=") != std::string::npos) {
            structure_name = value.substr(0, std::min<std::size_t>(32, value.size()));
            break;
        }
    }
    rt::close(ini_unit);
}

std::string get_job_from_folder(const std::string& path) {
    // The last "/" or backslash: a Linux folder path holds no backslash, so a search for the
    // backslash alone would never split off the job folder and every job would be "job".
    auto slash = path.find_last_of("/\\");
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    auto u = last.find('_');
    if (slash == std::string::npos || u == std::string::npos) return "job";
    return last.substr(0, u);
}

void READ_AND_MODIF_ARCHIVE(int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "READ_AND_MODIF_ARCHIVE");
    auto& r = CIF_item;
    completion c;
    // The CIF output of this run, read for its absorption block.
    rt::close(CIF_output_unit);
    if (rt::open_read(CIF_output_unit, "tavrex.cif").ok()) c.results = unit_lines(CIF_output_unit);
    rt::close(out);
    const std::string name = archive_settings.Include_HKL_file ? "archive_tavrex_hkl.cif" : "archive_tavrex.cif";
    if (auto r = rt::open_write(out, name, rt::Replace::at_close); !r.ok()) rt::stop_program(1, r.message);
    GET_CIF_CHAMP_NB(unit, "_atom_site_label", r.atom_site_item_count, r.atom_site_loop_line);
    get_atom_site_columns(unit);
    int aniso_line = 0;
    GET_CIF_CHAMP_NB(unit, "_atom_site_aniso_label", r.atom_site_aniso_item_count, aniso_line);
    c.lines = unit_lines(unit);
    c.scan();
    for (std::size_t i = 0; i < c.lines.size();) i = c.line_rules(i, 1);
    if (c.job != "?") {
        w(box_line);
        w(framed("#===END OF CIF FILE FOR " + odx::Upper_Case(c.job)));
    }
    w(box_line);
    rt::close(CIF_output_unit);
}

}  // namespace tavrex

namespace tavrex {

void run_archive_completion(const std::string& typed_name,
                            const std::function<void(const std::string&)>& run_keyword_file) {
    auto& run = CIF_run_state;
    // The argument names the file in any case: the fixed name ARCHIVE.CIF is one spelling
    // only, and a folder that tells letter case apart would not find archive.cif by it.
    std::string archive_name = typed_name;
    for (const std::string& form : {typed_name, odx::Lower_Case(typed_name), odx::Upper_Case(typed_name)})
        if (rt::file_exists(form)) {
            archive_name = form;
            break;
        }
    run.archive_input_switch = true;
    keyword_ACTA = structure_requests.keyword_create_CIF = true;
    CIF_item.archive_CIF_name = archive_name;
    constexpr int archive_unit = 11;
    // A missing archive is said and ends the run: read as if it were there, the completion
    // would run on no structure and end as a finished run.
    if (!rt::file_exists(archive_name)) {
        write_screen_and_log("");
        write_screen_and_log(" >>> " + archive_name + " does not exist !");
        write_output_files_info();
    }
    // The archive read as a keyword file: its structure, the CIF output of this run opened
    // with its banner, and the batch steps, which take the solvent-masking results.
    run_keyword_file(archive_name);
    rt::close(CIF_output_unit);
    rt::close(archive_unit);
    rt::open_read(archive_unit, archive_name);
    READ_AND_MODIF_ARCHIVE(archive_unit);
    rt::close(archive_unit);
    rt::close(completed_archive_unit);
    write_output_files_info();
}

}  // namespace tavrex
