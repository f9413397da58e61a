// The atom-type loop of a refinement program's CIF (quoted symbols, the scattering source
// on the next line, as SHELXL writes it) in aligned columns in the completed archive and
// in the archive CIF: every row keeps its five values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cif/cif_document.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace fs = std::filesystem;

namespace {

using tavrex_test::find_line;
using tavrex_test::write_file;

const std::string data = std::string(TEST_DATA_DIR) + "/";
// The quotes are part of the string, so it can be pasted into CIF text and compared with output
// lines as it stands.
const std::string source = "'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'";

// The C and N rows break before their source while the S row holds all five values on one line, so
// one input covers both layouts.
std::string with_atom_types() {
    std::string t = odx_test::file_text(data + "cif_dipyridyl.cif");
    const std::string types = "loop_\n _atom_type_symbol\n _atom_type_description\n _atom_type_scat_dispersion_real\n"
                              " _atom_type_scat_dispersion_imag\n _atom_type_scat_source\n"
                              " 'C'  'C'   0.0033   0.0016\n " + source + "\n"
                              " 'N'  'N'  -0.0061   0.0033\n " + source + "\n"
                              " S  S   0.1246   0.1234 " + source + "\n\n";
    // The loop goes in just before the atom-site loop. If the data file lacks that exact text,
    // find gives npos and insert throws, so the test fails instead of running without the loop.
    t.insert(t.find("loop_\n _atom_site_label"), types);
    return t;
}

// The atom-type rows read back by the library's CIF reader.
std::vector<std::string> atom_types(const std::vector<std::string>& lines) {
    odx::Cif_Document doc = odx::Parse_Cif(lines);
    EXPECT_TRUE(doc.problems.empty()) << (doc.problems.empty() ? "" : doc.problems[0].message);
    std::vector<std::string> rows;
    // Blocks are numbered from 1. The EXPECT above does not stop the function, so a text without a
    // block returns no rows here and fails the caller's comparison.
    if (doc.data_block_count() < 1) return rows;
    const odx::Cif_Loop* loop = doc.data_block(1)->loop_with("_atom_type_symbol");
    // A null loop also gives no rows.
    for (int r = 0; loop && r < loop->rows(); ++r) {
        std::string row;
        for (const char* t : {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                              "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
            row += (row.empty() ? "" : "|") + loop->at(r, loop->column(t))->text;
        rows.push_back(row);
    }
    return rows;
}

// Drops the first and last character, the quotes, because the reader is expected to return the
// bare value: a row reads "C|C|0.0033|0.0016|International Tables ...".
const std::string text = source.substr(1, source.size() - 2);
const std::vector<std::string> expected_rows = {"C|C|0.0033|0.0016|" + text, "N|N|-0.0061|0.0033|" + text,
                                                "S|S|0.1246|0.1234|" + text};

TEST(CifScatteringLoop, CompletedArchiveKeepsEveryValue) {
    fs::create_directories("job_1");
    write_file("job_1/archive.cif", with_atom_types());
    // The shell changes folder first, so a relative TAVREX_BINARY would be looked up from job_1;
    // screen.txt lands there too.
    std::string command = "cd job_1 && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("job_1/archive_tavrex.cif");
    int at = find_line(a, " _atom_type_scat_source");
    ASSERT_GE(at, 0);
    // Rows broken in the input stay broken, so three atoms take five lines. Positive numbers get
    // an extra blank where -0.0061 has its sign.
    const std::vector<std::string> rows = {"C   C    0.0033  0.0016", " " + source, "N   N   -0.0061  0.0033",
                                           " " + source, "S   S    0.1246  0.1234  " + source};
    // The last row read is at + 5; stopping here keeps the loop inside the vector.
    ASSERT_LT(at + 5, static_cast<int>(a.size()));
    for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(a[at + 1 + k], rows[k]) << k;
    EXPECT_EQ(atom_types(a), expected_rows);
}

// Unlike the completed archive, this output puts each source on its atom's line: five lines become
// three, with the values unchanged.
TEST(CifScatteringLoop, ArchiveJoinsTheSourceLine) {
    write_file("job.cif", with_atom_types());
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    std::string command = std::string("'") + TAVREX_BINARY + "' CREATE_ARCHIVE job import < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("tavrex_archive.cif");
    int at = find_line(a, "    _atom_type_scat_source");
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 3, static_cast<int>(a.size()));
    EXPECT_EQ(a[at + 1], "C   C    0.0033  0.0016  " + source);
    EXPECT_EQ(a[at + 2], "N   N   -0.0061  0.0033  " + source);
    EXPECT_EQ(a[at + 3], "S   S    0.1246  0.1234  " + source);
    EXPECT_EQ(atom_types(a), expected_rows);
}

}  // namespace
