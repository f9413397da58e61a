#include "tavrex/cif_archive/tavrex_writers_keywords.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_keywords.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/cif_archive/tavrex_writers_p4p_import.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_driver.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/cif_archive/tavrex_writers_shelx.h"
#include "tavrex/cif_archive/tavrex_writers_solution_job.h"
#include "tavrex/cif_archive/tavrex_writers_solve.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/cif_archive/tavrex_writers_structure.h"
#include "tavrex/cif_archive/tavrex_report_nreport.h"

namespace tavrex {

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

std::vector<std::string> arguments(int count) {
    std::vector<std::string> a;
    // the argument array holds 20 words: more would read past it
    for (int i = 0; i < std::min(count, 20); ++i) a.push_back(odx::Upper_Case(keyword_input.argument[i]));
    return a;
}

// The structure file the current data came from, in the order CIF, instruction file,
// control file; an empty name and tag when none was read.
std::pair<std::string, std::string> first_input_file() {
    std::string cif = trim_right(CIF_run_state.CIF_file_name);
    std::string ins = trim_right(shelx_state.INS_file_name);
    std::string pcr = trim_right(structure_requests.PCR_file_name);
    if (!cif.empty()) return {cif, "CIF"};
    if (!ins.empty()) return {ins, "INS"};
    if (!pcr.empty()) return {pcr, "PCR"};
    return {"", ""};
}

// test_file_exist with the mode "out": a missing file is reported.
bool file_exists_out(const std::string& name) {
    if (rt::file_exists(name)) return true;
    framed_message(" >>> " + name + " does not exist !");
    return false;
}

// REPORT with its options LONG (or EXT), TXT and LATEX and the name of the archive CIF.
void identify_report(const std::vector<std::string>& a) {
    auto& r = report_request;
    r.report_HTML = true;
    r.report_LATEX = false;
    auto option = [&](const std::string& w) {
        if (w.rfind("LONG", 0) == 0 || w.rfind("EXT", 0) == 0) {
            r.report_long = true, r.report_TXT = false;
        } else if (w.rfind("TXT", 0) == 0) {
            r.report_long = r.report_TXT = true;
        } else if (w.rfind("LATEX", 0) == 0) {
            r.report_long = r.report_LATEX = true;
        } else {
            return false;
        }
        return true;
    };
    auto plain = [&] { r.report_long = r.report_TXT = false; };
    if (a.empty()) {
        plain();
        archive_CIF_file = "archive.cif";
    } else if (a.size() == 1) {
        // A single word that is no option leaves the archive CIF of the last request.
        if (option(a[0]))
            archive_CIF_file = "archive.cif";
        else
            plain();
    } else if (a.size() == 2) {
        if (option(a[0])) {
            archive_CIF_file = typed_file_name(a[1], 1);
        } else if (option(a[1])) {
            archive_CIF_file = typed_file_name(a[0]);
        } else {
            plain();
        }
    } else {
        plain();
    }
    r.report_requested = true;
}

constexpr std::initializer_list<const char*> matrix_words = {"MAT",      "MATR",      "MATRIX",     "TRANS",
                                                             "TRANSF",   "USER_MAT",  "USER_MATR",  "USER_MATRIX"};
constexpr std::initializer_list<const char*> read_ins_words = {"READ_INS", "READ_INS_FILE", "INS_FILE"};
constexpr std::initializer_list<const char*> read_cif_words = {"READ_CIF", "READ_CIF_FILE", "CIF_FILE"};

// What a CIF gives the writers: the displacement B of its atoms. Its species and Z are
// in the chemical content already.
void take_CIF_content() {
    for (auto& a : atom_list_state.atoms) a.cif_B = a.Biso;
    if (chemical_content.species_count > 0) writer_switches.content_from_SFAC_card = false;
}
constexpr std::initializer_list<const char*> tidy_words = {"CREATE_TIDY", "CREATE_TIDY_FILE", "CREATE_TIDY_INPUT_FILE"};
constexpr std::initializer_list<const char*> solve_words = {"CREATE_SOLVE", "CREATE_TO_SOLVE", "CREATE_FILES_TO_SOLVE",
                                                            "SOLVE"};
constexpr std::initializer_list<const char*> nreport_words = {"READ_NREPORT", "READ_NREPORT_HTML", "READ_HTMLREPORT"};

}  // namespace

bool identify_writer_tool(const std::string& k, int argument_count) {
    auto& sw = writer_switches;
    const auto a = arguments(argument_count);
    if (k == "CREATE_KVS") {
        sw.keyword_CREATE_KVS = true;
        sw.kvs_option_POLY = sw.kvs_option_MOLE = sw.kvs_option_NO_H = sw.kvs_option_RUN = false;
        for (const auto& w : a) {
            if (w == "POLY") sw.kvs_option_POLY = true;
            if (w == "MOLE") sw.kvs_option_MOLE = true;
            if (w == "NO_H") sw.kvs_option_NO_H = true;
            if (w == "RUN") sw.kvs_option_RUN = true;
        }
    } else if (k == "CREATE_INS") {
        keyword_CREATE_INS() = true;
        for (const auto& w : a)
            if (w == "NO_H") sw.ins_option_NO_H = true;
    } else if (k == "ABIN") {
        sw.ABIN_flag = false;
        if (!expert_mode) return true;  // accepted without a word outside expert mode
        if (a.empty()) {
            write_argument_warning("0", "ABIN");
            return true;
        }
        std::string name = typed_file_name(a[0]);
        if (name.find('.') == std::string::npos) name = with_default_extension(name, ".INS");
        if (!file_exists_out(name)) {
            shelx_state.INS_file_name.clear();
            return true;
        }
        shelx_state.INS_file_name = name;
        sw.ABIN_flag = true;
    } else if (is_one_of(k, nreport_words)) {
        sw.browse_nreport = !a.empty() && a[0].rfind("BROWSE", 0) == 0;
    } else if (is_one_of(k, {"REPORT", "CREATE_REPORT"})) {
        identify_report(a);
    } else if (k == "CREATE_CFL") {
        keyword_CREATE_CFL() = true;
    } else if (k == "CREATE_PCR") {
        keyword_CREATE_PCR() = true;
    } else if (is_one_of(k, tidy_words)) {
        sw.keyword_CREATE_TIDY = true;
    } else if (is_one_of(k, solve_words)) {
        sw.keyword_CREATE_SOLVE = true;
    } else if (is_one_of(k, {"SIR", "SIR97"})) {
    } else {
        return false;
    }
    return true;
}

bool run_writer_tool(const std::string& k) {
    if (is_one_of(k, read_cif_words)) {
        bool reading = CIF_run_state.keyword_READ_CIF;
        std::size_t before = atom_list_state.atoms.size();
        if (!run_cif_tool(k)) return false;
        if (reading && (atom_list_state.atoms.size() != before || !atom_list_state.atoms.empty())) take_CIF_content();
        return true;
    }
    if (k == "CREATE_KVS") {
        auto [name, tag] = first_input_file();
        create_kvs_file(name, tag);
    } else if (k == "CREATE_CFL") {
        auto [name, tag] = first_input_file();
        create_CFL_file(name, tag);
    } else if (is_one_of(k, tidy_words)) {
        auto [name, tag] = first_input_file();
        create_TIDY_file(name, tag);
    } else if (k == "CREATE_INS") {
        std::string cif = trim_right(CIF_run_state.CIF_file_name), pcr = trim_right(structure_requests.PCR_file_name);
        if (!cif.empty()) create_INS_file(cif, "CIF");
        if (!pcr.empty()) create_INS_file(pcr, "PCR");
        if (cif.empty() && pcr.empty()) create_INS_file("tavrex.ins", "");
    } else if (k == "CREATE_PCR") {
        std::string cif = trim_right(CIF_run_state.CIF_file_name), ins = trim_right(shelx_state.INS_file_name);
        if (!cif.empty()) create_PCR_file(cif, "CIF");
        if (!ins.empty()) create_PCR_file(ins, "INS");
        if (cif.empty() && ins.empty()) create_PCR_file("tavrex.pcr", "");
    } else if (is_one_of(k, solve_words)) {
        if (!chemical_content.keyword_CHEM) {
            framed_message("  !! Chemical formula is missing !!");
            return true;
        }
        // Z from the cell volume and the formula weight while it is still 1; without both
        // the estimate is a division by zero or a Z of 1 marked as found from nothing.
        if (chemical_content.Z_unit_int == 1 && cell_state.keyword_CELL && chemical_content.formula_weight > 0.0f) {
            if (cell_state.cell_volume < 0.1f) volume_calculation("no_out");
            estimate_Z_unit();
            chemical_content.Z_unit_int = static_cast<int>(chemical_content.Z_unit);
            chemical_content.keyword_ZUNIT = true;
        }
        // The inputs of the three solution programs (SIR97, SHELXS/T, SUPERFLIP), then struct.cif;
        // SIR and SIR97 write the SIR97 input alone.
        create_files_to_solve();
        create_struct_CIF();
    } else if (is_one_of(k, {"SIR", "SIR97"})) {
        create_SIR_file_for_keyword();
    } else if (k == "ABIN") {
        if (expert_mode && writer_switches.ABIN_flag) Read_INS_and_ADD_ABIN();
    } else if (is_one_of(k, nreport_words)) {
        READ_NREPORT_HTML();
    } else if (is_one_of(k, {"REPORT", "CREATE_REPORT"})) {
        if (report_request.report_requested) create_structural_report();
    } else {
        return false;
    }
    return true;
}

void run_writer_after_structure_tool(const std::string& k) {
    if (is_one_of(k, read_ins_words)) {
        // The instruction file gives the chemical content and Z of its SFAC, UNIT and ZERR cards.
        if (shelx_state.keyword_read_INS) take_INS_content();
    } else if (is_one_of(k, {"P4P", "READ_P4P"})) {
        if (!trim_right(experiment_state.P4P_file_name).empty()) create_CIF_P4P_import("P4P");
    } else if (is_one_of(k, matrix_words)) {
        // A matrix of determinant +-1 applied to a structure read from an instruction file
        // gives the instruction file of the new group (typed or read line by line alike).
        if (structure_requests.keyword_MATR && shelx_state.keyword_read_INS &&
            std::fabs(std::fabs(transformation_state.Mat_det) - 1.0f) < 0.001f)
            create_TRANSF_INS();
    }
}

}  // namespace tavrex
