/*
 * Reads the archive CIF into the shared texts the report is made from. The file is first loaded
 * whole as cut lines; one pass then splits each line into item name and value and looks the name
 * up in a rule table, which says how the value is taken and which text it fills. Values on the
 * following line and symmetry operator lists move the same line index as the main pass, so
 * consumed lines are not looked at again. The same table also serves lookups of a text by item
 * name. A read failure is reported and noted as an input error, but the values gathered before it
 * stay in place.
 */
#include "tavrex/cif_archive/tavrex_report_cif_values.h"

#include <utility>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

constexpr int archive_unit = 84;
// Besides cutting the lines, this length serves as the mark of an unreadable one: a line that
// fills it without a single blank ends the reading.
constexpr std::size_t line_length = 256;

// How a matched item is taken: value overwrites the text at every occurrence, first_value fills it
// only while it still holds "?", colour takes what stands on the item line alone, and squeeze
// records mere presence. The two symop kinds work as a pair on the operator loop.
enum class rule { value, first_value, symop_id, symop_loop, colour, squeeze };

// One row of the table. The names must be in lower case, since the item is lowered before the
// comparison; text is null for the kinds that do not fill a single text.
struct item_rule {
    std::vector<const char*> names;
    rule kind;
    std::string* text;
};

// The items in the order an item line is tested; alternative names fill one text.
const std::vector<item_rule>& item_rules() {
    auto& r = CIF_item;
    auto& x = report_CIF_texts;
    // Built on the first call and kept. The rows hold addresses of the shared texts, not copies,
    // so writing through a row changes the text itself.
    static const std::vector<item_rule> table = {
        {{"_chemical_formula_moiety"}, rule::value, &r.chemical_formula_moiety},
        {{"_chemical_formula_sum"}, rule::value, &r.chemical_formula_sum},
        {{"_chemical_formula_weight"}, rule::value, &r.chemical_formula_weight},
        {{"_symmetry_cell_setting", "_space_group_crystal_system"}, rule::first_value, &r.symmetry_cell_setting},
        {{"_symmetry_space_group_name_h-m", "_space_group_name_h-m", "_space_group_name_h-m_alt"}, rule::first_value,
         &x.space_group_name_HM},
        {{"_symmetry_int_tables_number", "_space_group_it_number"}, rule::value, &x.space_group_IT_number},
        {{"_symmetry_equiv_pos_site_id", "_space_group_symop_id"}, rule::symop_id, nullptr},
        {{"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}, rule::symop_loop, nullptr},
        {{"_cell_length_a"}, rule::value, &r.cell_length_a},
        {{"_cell_length_b"}, rule::value, &r.cell_length_b},
        {{"_cell_length_c"}, rule::value, &r.cell_length_c},
        {{"_cell_angle_alpha"}, rule::value, &r.cell_angle_alpha},
        {{"_cell_angle_beta"}, rule::value, &r.cell_angle_beta},
        {{"_cell_angle_gamma"}, rule::value, &r.cell_angle_gamma},
        {{"_cell_volume"}, rule::value, &r.cell_volume},
        {{"_cell_formula_units_z"}, rule::value, &r.cell_formula_units_Z},
        {{"_exptl_crystal_density_diffrn"}, rule::value, &r.exptl_crystal_density_diffrn},
        {{"_cell_measurement_reflns_used"}, rule::value, &x.cell_measurement_reflns_used},
        {{"_cell_measurement_theta_min"}, rule::value, &x.cell_measurement_theta_min},
        {{"_cell_measurement_theta_max"}, rule::value, &x.cell_measurement_theta_max},
        {{"_diffrn_reflns_number"}, rule::value, &r.diffrn_reflns_number},
        {{"_reflns_number_total"}, rule::value, &r.reflns_number_total},
        {{"_diffrn_reflns_av_r_equivalents"}, rule::value, &r.diffrn_reflns_av_R_equivalents},
        {{"_diffrn_reflns_av_sigmai/neti", "_diffrn_reflns_av_uneti/neti"}, rule::value, &r.diffrn_reflns_av_unetI_netI},
        {{"_refine_ls_number_parameters"}, rule::value, &r.refine_ls_number_parameters},
        {{"_refine_ls_number_restraints"}, rule::value, &r.refine_ls_number_restraints},
        {{"_refine_ls_abs_structure_flack"}, rule::value, &r.refine_ls_abs_structure_Flack},
        {{"_refine_ls_wr_factor_gt"}, rule::value, &r.refine_ls_wR_factor_gt},
        {{"_refine_ls_r_factor_gt"}, rule::value, &r.refine_ls_R_factor_gt},
        {{"_refine_ls_r_factor_all"}, rule::value, &r.refine_ls_R_factor_all},
        {{"_refine_ls_wr_factor_ref"}, rule::value, &r.refine_ls_wR_factor_ref},
        {{"_refine_ls_goodness_of_fit_ref"}, rule::value, &r.refine_ls_goodness_of_fit_ref},
        {{"_reflns_number_gt"}, rule::value, &r.reflns_number_gt},
        {{"_refine_diff_density_max"}, rule::value, &r.refine_diff_density_max},
        {{"_refine_diff_density_min"}, rule::value, &r.refine_diff_density_min},
        {{"_refine_diff_density_rms"}, rule::value, &r.refine_diff_density_rms},
        {{"_diffrn_measurement_device_type"}, rule::value, &r.diffrn_measurement_device_type},
        {{"_diffrn_ambient_temperature"}, rule::value, &r.diffrn_ambient_temperature},
        {{"_diffrn_radiation_type"}, rule::value, &r.diffrn_radiation_type},
        {{"_diffrn_radiation_probe"}, rule::value, &r.diffrn_radiation_probe},
        {{"_diffrn_radiation_source"}, rule::value, &r.diffrn_radiation_source},
        {{"_diffrn_radiation_monochromator"}, rule::value, &r.diffrn_radiation_monochromator},
        {{"_diffrn_radiation_wavelength"}, rule::value, &r.diffrn_radiation_wavelength},
        {{"_refine_ls_hydrogen_treatment"}, rule::value, &r.hydrogen_treatment},
        {{"_diffrn_reflns_theta_min"}, rule::value, &r.diffrn_reflns_theta_min},
        {{"_diffrn_reflns_theta_max"}, rule::value, &r.diffrn_reflns_theta_max},
        {{"_diffrn_reflns_limit_h_min"}, rule::value, &r.diffrn_reflns_limit_h_min},
        {{"_diffrn_reflns_limit_h_max"}, rule::value, &r.diffrn_reflns_limit_h_max},
        {{"_diffrn_reflns_limit_k_min"}, rule::value, &r.diffrn_reflns_limit_k_min},
        {{"_diffrn_reflns_limit_k_max"}, rule::value, &r.diffrn_reflns_limit_k_max},
        {{"_diffrn_reflns_limit_l_min"}, rule::value, &r.diffrn_reflns_limit_l_min},
        {{"_diffrn_reflns_limit_l_max"}, rule::value, &r.diffrn_reflns_limit_l_max},
        {{"_exptl_crystal_size_max"}, rule::value, &x.exptl_crystal_size_max},
        {{"_exptl_crystal_size_mid"}, rule::value, &x.exptl_crystal_size_mid},
        {{"_exptl_crystal_size_min"}, rule::value, &x.exptl_crystal_size_min},
        {{"_exptl_crystal_colour"}, rule::colour, &r.exptl_crystal_colour},
        {{"_exptl_crystal_f_000"}, rule::value, &r.exptl_crystal_F_000},
        {{"_diffrn_measured_fraction_theta_max"}, rule::value, &r.diffrn_measured_fraction_theta_max},
        {{"_exptl_absorpt_coefficient_mu"}, rule::value, &r.exptl_absorpt_coefficient_mu},
        {{"_exptl_absorpt_correction_type"}, rule::value, &x.exptl_absorpt_correction_type},
        {{"_exptl_absorpt_correction_t_min"}, rule::value, &x.exptl_absorpt_correction_T_min},
        {{"_exptl_absorpt_correction_t_max"}, rule::value, &x.exptl_absorpt_correction_T_max},
        {{"_platon_squeeze_void_nr"}, rule::squeeze, nullptr},
    };
    return table;
}

void read_error() { framed_message(" !! Error reading archive.CIF file !!"); }

// Removes one enclosing pair of single quotes: 'dark red' becomes dark red. A lone quote is kept
// because the size must be at least 2, and double quotes are left alone.
std::string unquoted(std::string text) {
    text = trim_right(text);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
    return text;
}

std::string cut(std::string line) {
    if (line.size() > line_length) line.resize(line_length);
    return line;
}

// The archive CIF as read: its lines and the one read last.
struct archive_lines {
    std::vector<std::string> lines;
    // Index into lines; whoever consumes a further line must advance it.
    std::size_t current = 0;
};

// The value of an item: the value text, or the next line of the file (whatever it holds)
// when the item line carries none; blank at the end of the file. One pair of quotes goes.
void read_item_value(archive_lines& file, const std::string& value, std::string& destination) {
    destination = value;
    if (trim_right(destination).empty()) {
        // a value due on the line after the last would read past file.lines
        if (file.current + 1 >= file.lines.size()) return;
        // With "_cell_volume" alone on its line and "1234.5(3)" on the next, the text becomes
        // 1234.5(3).
        destination = adjust_left(file.lines[++file.current]);
    }
    destination = unquoted(destination);
}

// The lines of the file, each cut to 256 characters; false when a line could not be read.
bool file_lines(const std::string& name, std::vector<std::string>& lines) {
    // Frees the channel first, in case it is still connected from earlier use.
    rt::close(archive_unit);
    if (!rt::open_read(archive_unit, name).ok()) return false;
    std::string line;
    rt::IoResult r;
    while ((r = rt::read_record(archive_unit, line)).ok()) lines.push_back(cut(line));
    rt::close(archive_unit);
    // The loop stops on any failed read; only the end of the file counts as success. After a
    // failure the lines read so far remain in the vector.
    return r.end_of_file();
}

}  // namespace

// Gives the live text an item fills, whatever the case of the name asked for; alternative names
// lead to the same text. The result is null for an unknown name and also for known items without a
// text, such as the symmetry operator loop, so callers must test it.
std::string* CIF_parameter(std::string_view item_name) {
    const std::string item = odx::Lower_Case(std::string(item_name));
    for (const auto& row : item_rules())
        for (const char* candidate : row.names)
            if (item == candidate) return row.text;
    return nullptr;
}

// Runs the whole reading and returns true only when every line could be read. The texts of
// first_value items must hold "?" beforehand, or the file's values for them are ignored.
bool get_CIF_parameter() {
    writer_trace("get_CIF_parameter");
    SQUEEZE_applied = false;
    bool symop_id = false;
    std::string name = trim_right(archive_CIF_file);
    bool exists = false;
    test_file_exist(name, exists, "out");
    if (!exists) {
        if (debug.debug_on) {
            for (const std::string& l : {" " + name + " file is missing !", std::string(" "),
                                         std::string(" TAVREX will be stopped."), std::string()})
                write_debug_line(l, "");
        }
        // No report can be made: the run ends at once, and as failed (not with a success status).
        rt::stop_program(1);
    }
    archive_lines file;
    // A failure is not acted on yet: the lines that did arrive are still evaluated, and the error
    // is reported after the loop.
    bool complete = file_lines(name, file.lines);
    const std::vector<std::string>& lines = file.lines;
    const std::size_t n = lines.size();
    // A reference, not a copy: read_item_value advances file.current, and this loop must then go
    // on behind the value line it consumed.
    std::size_t& i = file.current;
    for (i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        if (trim_right(line).empty()) continue;
        // Has to come before the skip of comment lines, because the mark itself starts with "#".
        if (line.rfind("#  CIF produced by WinGX routine", 0) == 0) CIF_from_WinGX = true;
        if (line[0] == '#') continue;
        std::string left = adjust_left(line);
        auto blank = left.find(' ');
        if (blank == std::string::npos && left.size() >= line_length) {
            read_error();
            note_input_error(name);  // the report goes on; the run is not reported as a success
            return false;
        }
        // The name is what follows the five characters of "data_", at most 32 of them; with
        // several blocks the last one read stays.
        if (line.rfind("data_", 0) == 0) {
            CIF_data_block = trim_right(line.substr(5)).substr(0, 32);
            continue;
        }
        std::string item = odx::Lower_Case(left.substr(0, blank));
        // A line "_cell_length_a   10.234(2)" gives the item _cell_length_a and the value
        // 10.234(2); an item alone on its line gives an empty value.
        std::string value = blank == std::string::npos ? std::string() : unquoted(adjust_left(left.substr(blank)));
        for (const auto& rule_row : item_rules()) {
            bool match = false;
            for (const char* candidate : rule_row.names) match = match || item == candidate;
            if (!match) continue;
            switch (rule_row.kind) {
                case rule::value: read_item_value(file, value, *rule_row.text); break;
                case rule::first_value:
                    // The first name met that brings a value wins over its alternatives. When the
                    // text is already set, no following line is consumed either.
                    if (trim_right(*rule_row.text) == "?") read_item_value(file, value, *rule_row.text);
                    break;
                case rule::colour: *rule_row.text = value; break;
                case rule::squeeze: SQUEEZE_applied = true; break;
                // Remembers that the loop has an id column. It works only if the id item is met
                // before the operator item, as the operators are read as soon as the latter is
                // found.
                case rule::symop_id: symop_id = true; break;
                case rule::symop_loop: {
                    int count = 0;
                    while (i + 1 < n) {
                        // Looks one line ahead without moving, so the line that ends the list is
                        // left for the main loop, which may find an item in it.
                        const std::string& next = lines[i + 1];
                        if (trim_right(next).empty() || next[0] == '#' || next[0] == '!' || next[0] == '_') break;
                        ++i;
                        std::string op = adjust_left(next);
                        if (symop_id) {
                            auto b = op.find(' ');
                            // Drops the id column: "1 'x, y, z'" leaves 'x, y, z' with its quotes.
                            // A row holding nothing but an id gives an empty operator, which is
                            // still counted.
                            op = b == std::string::npos ? std::string() : adjust_left(op.substr(b));
                        }
                        op = trim_right(op);
                        // A leading quote takes the last character with it, so 'x, y, z' becomes
                        // x, y, z; the size test keeps the length from going below zero when the
                        // quote stands alone.
                        if (!op.empty() && op[0] == '\'') op = op.substr(1, op.size() >= 2 ? op.size() - 2 : 0);
                        // Operators beyond the limit are not stored, but their lines are still
                        // consumed, so the main loop does not take them for items.
                        if (count >= max_CIF_symmetry_operators) continue;
                        ++count;
                        // The list only grows, so it may hold entries of an earlier, longer loop
                        // behind the first count ones.
                        if (static_cast<int>(CIF_symmetry_operators.size()) < count) CIF_symmetry_operators.resize(count);
                        CIF_symmetry_operators[count - 1] = op;
                    }
                    auto& hm = report_CIF_texts.space_group_name_HM;
                    // Without a symbol so far, the space group is derived from the operators just
                    // read. This also replaces the cell setting, and a symbol given further down
                    // the file no longer counts, since the text is not "?" any more.
                    if (trim_right(hm) == "?") {
                        // Takes count operators rather than the whole list, which keeps leftover
                        // entries out of the generators.
                        std::vector<std::string> generators(CIF_symmetry_operators.begin(),
                                                            CIF_symmetry_operators.begin() + count);
                        auto& s = space_group_state;
                        odx::Set_SpaceGroup("", s.space_group, generators, count, "GEN");
                        hm = trim_right(s.space_group.SPG_Symb).substr(0, 20);
                        CIF_item.symmetry_cell_setting = trim_right(s.space_group.CrystalSys).substr(0, 12);
                    }
                    break;
                }
            }
            // At most one row applies to a line; the first match in table order ends the search.
            break;
        }
    }
    if (!complete) {
        read_error();
        note_input_error(name);  // the report goes on; the run is not reported as a success
    }
    return complete;
}

}  // namespace tavrex
