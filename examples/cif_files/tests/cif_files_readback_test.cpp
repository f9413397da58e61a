// Every CIF that the bundled refinements write with their CIF output on (Rpa -1), and the
// CIFs of Valsum's and Tavrex's examples, read back as other programs read them: by the
// library's CIF document layer with no syntax problem allowed (a loop without rows, a data
// name without a value, a block without a name or a repeated one, a value without a tag),
// and by gemmi when Debian's python3-gemmi is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cif/cif_document.h"
#include "test_support/text_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path root = SOURCE_ROOT;

struct Fixture_File {
    std::string from;  // relative to the source tree
    std::string as = {};  // name in the run's folder; empty: the same name
};

// A value the run knows, as a file must hold it: file, data block, tag (the first row of a
// loop), value text without quotes.
struct Item {
    std::string file, block, tag, value;
};

struct Run_Case {
    std::string name;
    std::string program;  // korvcon, valsum or tavrex
    std::vector<Fixture_File> files;
    std::string control;  // the control file whose Rpa is set to -1 (korvcon)
    std::string args;
    std::string input;    // file fed to the keyboard
    std::string append;   // line added to the keyword file (Tavrex: its CIF output)
    std::vector<std::string> cifs;  // the CIFs the run must write
    std::vector<Item> items = {};
};

std::ostream& operator<<(std::ostream& o, const Run_Case& c) { return o << c.name; }

const std::string kc = "examples/korvcon/";

const std::vector<Run_Case> cases = {
    {"garnet", "korvcon", {{kc + "garnet.pcr"}, {kc + "garnet.raw"}, {kc + "korvane.dim"}}, "garnet.pcr",
     "garnet garnet.raw", "", "", {"garnet.cif", "garnet_prof.cif"},
     // Formula and Z are the user's to fill.
     {{"garnet.cif", "Garnet", "_cell_formula_units_Z", "?"}, {"garnet.cif", "Garnet", "_chemical_formula_sum", "?"}}},
    {"fluoroapatite", "korvcon", {{kc + "fap.pcr"}, {kc + "FAP.XRA"}, {kc + "korvane.dim"}}, "fap.pcr",
     "fap FAP.XRA", "", "", {"fap.cif", "FAP_prof.cif"},
     {{"fap.cif", "fap", "_chemical_formula_sum", "?"}, {"fap.cif", "fap", "_cell_formula_units_Z", "?"}}},
    // Profile matching: a phase without atoms.
    {"fluoroapatite_profile_matching", "korvcon", {{kc + "fap_lebail.pcr"}, {kc + "FAP.XRA"}, {kc + "korvane.dim"}},
     "fap_lebail.pcr", "fap_lebail FAP.XRA", "", "", {"fap_lebail.cif", "FAP_prof.cif"}},
    // Two phases of one name (nuclear and magnetic) and the magnetic CIF in P1.
    {"lamno3", "korvcon", {{kc + "lamno3.pcr"}, {kc + "LaMnO3_50k.gsas"}, {kc + "korvane.dim"}}, "lamno3.pcr",
     "lamno3 LaMnO3_50k.gsas", "", "", {"lamno3.cif", "LaMnO3_50k_prof.cif", "lamno32.mcif"},
     {{"lamno3.cif", "LaMnO3", "_chemical_formula_sum", "?"},
      {"lamno3.cif", "LaMnO3", "_cell_formula_units_Z", "?"},
      {"lamno3.cif", "LaMnO3_2", "_chemical_formula_sum", "?"},
      {"lamno32.mcif", "LaMnO3", "_atom_site_moment.crystalaxis_x", "3.65202"}}},
    // Two phases sharing their species; a time-of-flight pattern.
    {"nac_time_of_flight", "korvcon", {{kc + "nac.pcr"}, {kc + "PG3_22048.gsa"}, {kc + "korvane.dim"}}, "nac.pcr",
     "nac PG3_22048.gsa", "", "", {"nac.cif", "PG3_22048_prof.cif"},
     {{"nac.cif", "NAC", "_chemical_formula_sum", "?"},
      {"nac.cif", "NAC", "_cell_formula_units_Z", "?"},
      {"nac.cif", "CaF2", "_chemical_formula_sum", "?"},
      {"PG3_22048_prof.cif", "PG3_22048", "_pd_proc_d_spacing", "0.3001"}}},
    // Single-crystal data with anisotropic atoms.
    {"dipyridyl_single_crystal", "korvcon",
     {{kc + "dipyridyl.pcr"}, {"engine/data/tests/data/S2dipyridyl_F2.int", "dipyridyl.int"}, {kc + "korvane.dim"}},
     "dipyridyl.pcr", "dipyridyl", "", "", {"dipyridyl.cif"},
     {{"dipyridyl.cif", "S2dipyridyl", "_atom_site_aniso_U_11", "0.0357(7)"},
      {"dipyridyl.cif", "S2dipyridyl", "_chemical_formula_sum", "?"}}},
    // The full magnetic CIF of a phase given by its magnetic space group.
    {"lamno3_magnetic_space_group", "korvcon",
     {{"engine/export/tests/data/lamno3_shubnikov.pcr", "lms.pcr"}, {kc + "LaMnO3_50k.gsas"}, {kc + "korvane.dim"}},
     "lms.pcr", "lms LaMnO3_50k.gsas", "", "", {"lms.cif", "LaMnO3_50k_prof.cif", "lms1.mcif"}},
    {"valsum", "valsum", {{"examples/valsum/catio3.cfl"}}, "", "catio3", "", "", {"catio3_gen.cif"},
     {{"catio3_gen.cif", "PEROVSKITE_CATIO3", "_symmetry_space_group_name_H-M", "P b n m"}}},
    {"tavrex", "tavrex",
     {{"examples/tavrex/dipyridyl.cfl"}, {"examples/tavrex/dipyridyl.cif"}, {"examples/tavrex/dipyridyl.hkl"},
      {"examples/tavrex/matmul_input.txt"}},
     "", "dipyridyl.cfl", "matmul_input.txt", "ACTA", {"tavrex.cif"}},
    // The archive CIF of the same structure with the collection's own items.
    {"tavrex_archive", "tavrex",
     {{"examples/tavrex/dipyridyl.cif", "job.cif"}, {"programs/tavrex/tests/data/cif_archive_import.cif", "import.cif"}},
     "", "CREATE_ARCHIVE job import", "", "", {"tavrex_archive.cif"}},
};

std::string program_path(const std::string& p) {
    if (p == "korvcon") return KORVCON_PATH;
    if (p == "valsum") return VALSUM_PATH;
    return TAVREX_PATH;
}

// The control file with its CIF output on: Rpa, found by its column in the comment line
// that names the flags, becomes -1 in the line below it.
void set_cif_output(const fs::path& file) {
    std::vector<std::string> lines = odx_test::file_lines(file.string());
    bool done = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !done; ++i) {
        if (lines[i].empty() || lines[i][0] != '!') continue;
        std::vector<std::string> names = odx_test::words(lines[i].substr(1));
        const auto at = std::find(names.begin(), names.end(), "Rpa");
        if (at == names.end()) continue;
        std::vector<std::string> values = odx_test::words(lines[i + 1]);
        const auto k = static_cast<std::size_t>(at - names.begin());
        ASSERT_LT(k, values.size()) << lines[i + 1];
        values[k] = "-1";
        std::string line;
        for (const auto& v : values) line += (v.size() < 4 ? std::string(4 - v.size(), ' ') : " ") + v;
        lines[i + 1] = line;
        done = true;
    }
    ASSERT_TRUE(done) << "no Rpa flag in " << file;
    std::ofstream out(file);
    for (const auto& l : lines) out << l << '\n';
}

bool is_cif(const fs::path& p) { return p.extension() == ".cif" || p.extension() == ".mcif"; }

class Written_Cifs : public ::testing::TestWithParam<Run_Case> {};

TEST_P(Written_Cifs, ReadBackWithoutAProblem) {
    const Run_Case& c = GetParam();
    const fs::path dir = fs::current_path() / ("cif_files_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The folder stays only when something failed.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            if (!::testing::Test::HasFailure()) fs::remove_all(dir);
        }
    } cleanup{dir};
    std::set<std::string> inputs;
    for (const auto& f : c.files) {
        const std::string as = f.as.empty() ? fs::path(f.from).filename().string() : f.as;
        fs::copy_file(root / f.from, dir / as, fs::copy_options::overwrite_existing);
        inputs.insert(as);
    }
    if (!c.control.empty()) set_cif_output(dir / c.control);
    if (!c.append.empty()) {
        std::ofstream keywords(dir / fs::path(c.args).filename(), std::ios::app);
        keywords << c.append << '\n';
    }
    const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" +
                                program_path(c.program) + "' " + c.args + " < " +
                                (c.input.empty() ? std::string("/dev/null") : c.input) + " > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << odx_test::file_text((dir / "screen.txt").string());

    std::vector<fs::path> written;
    for (const auto& e : fs::directory_iterator(dir))
        if (is_cif(e.path()) && !inputs.count(e.path().filename().string())) written.push_back(e.path());
    std::sort(written.begin(), written.end());
    for (const auto& name : c.cifs)
        EXPECT_TRUE(fs::exists(dir / name)) << c.name << " wrote no " << name;

    for (const auto& file : written) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::string> lines = odx_test::file_lines(file.string());
        ASSERT_FALSE(lines.empty());
        const odx::Cif_Document doc = odx::Parse_Cif(lines);
        for (const auto& p : doc.problems) ADD_FAILURE() << "line " << p.line << ": " << p.message;
        EXPECT_GE(doc.data_block_count(), 1);
        for (const auto& b : doc.blocks) {
            if (b.line == 0 || b.global) continue;
            EXPECT_FALSE(b.name.empty()) << "line " << b.line;
            // Every loop has at least one row and fills its last one.
            for (const auto& l : b.loops) EXPECT_TRUE(l.complete() && l.rows() >= 1) << "loop at line " << l.line;
        }
    }

    for (const Item& item : c.items) {
        SCOPED_TRACE(item.file + " " + item.block + " " + item.tag);
        const odx::Cif_Document doc = odx::Parse_Cif(odx_test::file_lines((dir / item.file).string()));
        const odx::Cif_Block* b = doc.block(item.block);
        ASSERT_NE(b, nullptr) << "no block data_" << item.block;
        const odx::Cif_Value* v = b->value(item.tag);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->text, item.value);
    }

    // gemmi, when installed, reads the same files.
    std::string files;
    for (const auto& f : written) files += " '" + f.string() + "'";
    const std::string gemmi = "/usr/bin/python3 '" + (root / "examples/cif_files/tests/data/read_with_gemmi.py").string() +
                              "'" + files + " > '" + (dir / "gemmi.txt").string() + "' 2>&1";
    const int status = std::system(gemmi.c_str());
    const std::vector<std::string> report = odx_test::file_lines((dir / "gemmi.txt").string());
    if (status != 0 || report.empty() || report[0].rfind("gemmi ", 0) != 0) {
        std::cout << "[ note ] gemmi not installed (Debian python3-gemmi): only the library's reader ran\n";
        return;
    }
    ASSERT_EQ(report.size(), written.size() + 1);
    for (std::size_t i = 1; i < report.size(); ++i) EXPECT_EQ(report[i].rfind("ok ", 0), 0u) << report[i];
}

INSTANTIATE_TEST_SUITE_P(BundledRuns, Written_Cifs, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Run_Case>& i) { return i.param.name; });

}  // namespace
