// Structure input from control files and cell files: the state they fill (read in this
// process) and the messages of the built calculator for files it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string data = std::string(TEST_DATA_DIR) + "/readers/";

class StructureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
};

TEST_F(StructureFiles, ControlFileGivesTitleWaveAtomsGroupAndCell) {
    ASSERT_TRUE(rt::open_read(tavrex::pcr_unit, data + "two_atoms.pcr").ok());
    tavrex::read_PCR_input_file();
    rt::close(tavrex::pcr_unit);
    const auto& atoms = tavrex::atom_list_state.atoms;
    EXPECT_EQ(tavrex::beam_state.main_title, " TWO SITES OF ONE PHASE");
    EXPECT_FLOAT_EQ(tavrex::beam_state.wavelength, 1.54056f);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[1].label, "O1");
    EXPECT_FLOAT_EQ(atoms[1].coord[2], 0.3456f);
    EXPECT_TRUE(atoms[1].aniso);  // its four lines were consumed: the cell below was still found
    EXPECT_EQ(tavrex::space_group_state.space_group.NumSpg, 14);
    // First atom on a site of multiplicity 2 with occupancy 0.5: scale 2 / (4 x 0.5) = 1.
    EXPECT_EQ(atoms[0].mult, 2);
    EXPECT_FLOAT_EQ(atoms[0].occ_perc, 1.0f);
    EXPECT_EQ(atoms[1].mult, 4);
    EXPECT_FLOAT_EQ(atoms[1].occ_perc, 0.5f);
    const auto& c = tavrex::cell_state.cell_parameters;
    EXPECT_FLOAT_EQ(c[0], 5.1234f);
    EXPECT_FLOAT_EQ(c[4], 101.234f);
    EXPECT_TRUE(tavrex::cell_state.keyword_CELL);
}

TEST_F(StructureFiles, ControlFileAtomCountWithoutAtomBlock) {
    write_file("count_only.pcr", "COMM count only\n! lambda1 Lambda2\n 1.5406 1.5444\n!Nat Dis\n   3   0\n");
    ASSERT_TRUE(rt::open_read(tavrex::pcr_unit, "count_only.pcr").ok());
    tavrex::read_PCR_input_file();
    rt::close(tavrex::pcr_unit);
    EXPECT_EQ(tavrex::atom_list_state.atoms.size(), 3u);  // the count is taken even with no atom lines
    EXPECT_TRUE(tavrex::beam_state.keyword_WAVE);
}

TEST_F(StructureFiles, CellFileAtomLinesByFieldCount) {
    ASSERT_TRUE(rt::open_read(tavrex::cel_unit, data + "nacl.cel").ok());
    tavrex::read_CEL_input_file("nacl.cel");
    const auto& atoms = tavrex::atom_list_state.atoms;
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0].typ, "NA");
    EXPECT_FLOAT_EQ(atoms[0].occ_perc, 1.0f);  // five fields: full occupancy
    EXPECT_EQ(atoms[1].typ, "CL");
    EXPECT_FLOAT_EQ(atoms[1].occ_perc, 0.5f);  // six fields: the occupancy, B kept
    EXPECT_EQ(tavrex::space_group_state.space_group.NumSpg, 225);
    EXPECT_TRUE(tavrex::space_group_state.keyword_SPGR);
    EXPECT_FALSE(rt::is_open(tavrex::cel_unit));

    tavrex::init_program_defaults();
    ASSERT_TRUE(rt::open_read(tavrex::cel_unit, data + "no_natom.cel").ok());
    tavrex::read_CEL_input_file("no_natom.cel");
    ASSERT_EQ(tavrex::atom_list_state.atoms.size(), 1u);  // no NATOM line: one atom from line 2
    EXPECT_FLOAT_EQ(tavrex::atom_list_state.atoms[0].Biso, 0.45f);
    EXPECT_EQ(tavrex::atom_list_state.atoms[0].typ, "SI");
}

// A missing structure or cell file gives its existence message and nothing more; the run
// is still a failed one.
TEST(StructureFileMessages, MissingFileGivesItsMessageAlone) {
    const struct {
        const char* keywords;
        const char* message;
    } cases[] = {
        {"READ_INS gone\n", " >>> gone.INS does not exist !"},
        {"READ_CIF gone\n", " >>> gone.CIF does not exist !"},
        {"READ_PCR gone\n", " >>> gone.PCR does not exist !"},
        {"READ_CEL gone\n", " >>> gone.CEL does not exist !"},
        {"READ_FACES gone\n", " >>> gone.INS does not exist !"},
        {"READ_TIDY_OUT gone.out\n", " >>> gone.out does not exist !"},
        {"CELL gone.ins\n", " >>> gone.ins does not exist !"},
        {"CELL gone.cif\n", " >>> gone.cif does not exist !"},
        {"CELL gone.p4p\n", " >>> gone.p4p does not exist !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        auto r = run_keywords(c.keywords);
        EXPECT_EQ(r.status, 256);
        EXPECT_GE(find_line(r.log, c.message), 0);
        EXPECT_LT(find_prefix(r.log, " >>> Input error"), 0);
    }
}

// A missing HKLF5 or P4P file and an instruction file without atoms end that read with its
// message alone: the run goes on and ends well, so a file written before the read is the
// new one, and the P4P keyword still writes P4P.cif.
TEST(StructureFileMessages, ReadsEndedByTheirMessageKeepTheRunGoing) {
    const struct {
        const char* read;
        const char* message;
    } cases[] = {
        {"READ_HKLF5 nofile.hkl", " >>> nofile.hkl does not exist !"},
        {"P4P missing.p4p", " !! Problem reading .P4P file !!"},
        {"READ_INS no_atoms.ins", "  No atomic coordinates in the .INS file !"},
    };
    write_file("no_atoms.ins", "TITL empty\nCELL 0.71073 5.0 6.0 7.0 90.0 90.0 90.0\nZERR 2 0.001 0.001 0.001 0 0 0\n"
                               "LATT 1\nSFAC C\nUNIT 8\nL.S. 3\nFVAR 1.0\nHKLF 4\nEND\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        write_file("t.hkl", "   1   2   3  100.00   10.00\n");
        write_file("t_hklf5.hkl", "OLD\n");
        write_file("P4P.cif", "OLD\n");
        auto r = run_keywords(std::string("FILE t.hkl NO_STAT\nHKLF5 1 0 0 0 1 0 0 0 1\n") + c.read + "\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_GE(find_line(r.log, c.message), 0);
        EXPECT_GE(find_line(r.log, "  >> t_hklf5.hkl has been created (hklf5 format):"), 0);
        EXPECT_EQ(odx_test::file_lines("t_hklf5.hkl"),
                  (std::vector<std::string>{"   1   2   3  100.00   10.00  -2", "   1   2   3  100.00   10.00   1"}));
        EXPECT_LT(find_prefix(r.log, " >>> Input error"), 0);
        if (std::string(c.read).rfind("P4P", 0) == 0) {
            EXPECT_GE(find_line(r.log, " > P4P.cif file has been created."), 0);
            EXPECT_GE(find_line(odx_test::file_lines("P4P.cif"), "data_P4P"), 0);
        } else {
            EXPECT_EQ(odx_test::file_lines("P4P.cif"), std::vector<std::string>{"OLD"});
        }
        EXPECT_GE(find_line(r.log, "   All TAVREX results are stored in TAVREX.log file."), 0);
    }
}

TEST(StructureFileMessages, FilesThatCannotBeUsed) {
    struct message_case {
        const char* file;
        const char* keyword;
        const char* message;
        int status;  // a file that cannot be used fails the run
    };
    const message_case cases[] = {
        {"no_rgnr.cel", "READ_CEL", " Error reading no_rgnr.cel (rgnr).", 256},
        {"bad_atom.cel", "READ_CEL", "  > Problem reading bad_atom.cel file. Wrong format ?", 256},
        {"not_a_cell.cel", "READ_CEL", " Error reading not_a_cell.cel at line 1 (CELL).", 256},
        {"", "READ_PCR missing.pcr", " >>> missing.pcr does not exist !", 256},
        {"", "READ_CEL", "  Warning: Argument(s) is(are) mandatory for READ_CEL keyword ...", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        std::string line = c.keyword;
        if (*c.file) {
            write_file(c.file, odx_test::file_text(data + c.file));
            line += std::string(" ") + c.file;
        }
        auto r = run_keywords(line + "\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_GE(find_line(r.log, c.message), 0);
        if (*c.file) {
            EXPECT_LT(find_line(r.log, std::string(" >>> Input error in ") + c.file), 0);  // the message alone
        }
    }
    // The atoms of a cell file without its RGNR line are kept.
    write_file("no_rgnr.cel", odx_test::file_text(data + "no_rgnr.cel"));
    auto r = run_keywords("READ_CEL no_rgnr.cel\nCELL 5 5 5\nSPGR P 1\nSITE_INFO\n");
    EXPECT_GE(find_line(r.log, "     ATOM #:    1    O1"), 0);
}

TEST(StructureKeywords, CellShorthandsAndRefusals) {
    struct cell_case {
        const char* line;
        const char* echo;
        int status = 0;  // 256: a refused line fails the run, which goes on to its end
    };
    const cell_case cases[] = {
        {"CELL 5.4", "  > CELL PARAMETERS:      5.40000     5.40000     5.40000    90.00000    90.00000    90.00000"},
        {"CELL 4 7", "  > CELL PARAMETERS:      4.00000     4.00000     7.00000    90.00000    90.00000    90.00000"},
        {"CELL 5 6 7 100", "  > CELL PARAMETERS:      5.00000     6.00000     7.00000    90.00000   100.00000    90.00000"},
        {"CELL 5 6 7 90 90", "  Warning: 6 arguments are mandatory for CELL keyword ..."},
        {"CELL 0.71073 5 6 7 90 90 90", "  > WAVELENGTH (A):   0.71073"},
        {"CELL 5.4321(3) 5.4321(3) 5.4321(3) 90 90 90",
         "  > CELL PARAMETERS:      5.43210     5.43210     5.43210    90.00000    90.00000    90.00000"},
        {"CELL a b c", " >> Error reading file at line: CELL !", 256},
        {"ATOM O1 O 0.1", "  Warning: 5 arguments are mandatory for ATOM keyword ..."},
        {"ATOM O1 O x 0.2 0.3", "... Wrong x atomic coordinate ...", 256},
        {"ATOM O1 O 1/2 1/3 0.3 1.5 0.5", "  > ATOM:     O1     O  0.500000  0.333333  0.300000  1.500000  0.500000"},
        {"ATOM C1 C 0.1(2) 0.2 0.3", "  > ATOM:     C1     C  0.100000  0.200000  0.300000"},
        // Fractions: B and the occupancy are echoed with their start values.
        {"ATOM O1 O 1/2 1/3 0.3", "  > ATOM:     O1     O  0.500000  0.333333  0.300000  0.000000  1.000000"},
        {"SPGR", "  Warning: Argument(s) is(are) mandatory for SPGR keyword ..."},
        {"WAVE X_CU", "  > WAVELENGTH (A):   1.54060"},
        {"WAVE 0.71073", "  > WAVELENGTH (A):   0.71073"},
        {"WAVE nothing", " >> Error reading file at line: WAVE !", 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = run_keywords(std::string(c.line) + "\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_GE(find_line(r.log, c.echo), 0);
    }
    // WAVE 0.71073 with an X-ray beam selects molybdenum: 0.70932 is what later tools use.
    auto w = run_keywords("WAVE 0.71073\nCELL 5.4307\nSPGR F d -3 m\nGEN_HKL STL_MIN=0 MAX=0.2\n");
    EXPECT_GE(find_line(w.log, "    . hkl list generation (l= 0.70932 A)"), 0);
    auto n = run_keywords("BEAM NEUTRONS 2.4\nCELL 5.4307\nSPGR F d -3 m\nGEN_HKL STL_MIN=0 MAX=0.2\n");
    EXPECT_GE(find_line(n.log, "    . hkl list generation (l= 2.40000 A)"), 0);
}

}  // namespace

namespace {

TEST(CellFiles, CellsOfM50RedDenzoAndDiraxFiles) {
    struct cell_file_case {
        const char* file;
        const char* cell;
        const char* wave;  // the wavelength a later reflection list reports, "" when none was read
    };
    const cell_file_case cases[] = {
        // The lambda line after esdcell is not read.
        {"test.m50", "  > CELL PARAMETERS:      5.10000     6.20000     7.30000    90.00000   101.50000    90.00000",
         "    . hkl list generation (l= 0.71073 A)"},
        {"test.red", "  > CELL PARAMETERS:      4.00000     5.00000     6.00000    90.00000    90.00000    90.00000",
         "    . hkl list generation (l= 0.55940 A)"},
        {"test.x", "  > CELL PARAMETERS:      3.10000     3.20000     3.30000    91.00000    92.00000    93.00000",
         "    . hkl list generation (l= 0.80000 A)"},
        {"test.rmat", "  > CELL PARAMETERS:      7.00000     8.00000     9.00000    90.00000    90.00000    90.00000",
         "    . hkl list generation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(c.file, odx_test::file_text(data + c.file));
        auto r = run_keywords(std::string("CELL ") + c.file + "\nSPGR P 1\nGEN_HKL STL_MIN=0 MAX=0.1\n");
        EXPECT_GE(find_line(r.log, c.cell), 0);
        EXPECT_GE(find_line(r.log, c.wave), 0);
    }
    auto m = run_keywords("CELL test.m50\n");
    EXPECT_GE(find_line(m.log, std::string(21, ' ') + "     0.00100     0.00200     0.00300     0.00000     0.01000     0.00000"), 0);
}

// The SPGR record of a .red file builds the group silently; a symbol the tables cannot read
// leaves no group known, so the later calculations ask for one.
TEST(CellFiles, RedFileSpaceGroupRecord) {
    write_file("test.red", odx_test::file_text(data + "test.red"));
    auto red = run_keywords("CELL test.red\n");
    int read_at = find_line(red.log, "  > CELL PARAMETERS:      4.00000     5.00000     6.00000    90.00000    90.00000    90.00000");
    ASSERT_GT(read_at, 0);
    EXPECT_LT(find_prefix(red.log, "          > HM symbol :"), 0);
    tavrex::init_program_defaults();
    bool status = false;
    tavrex::READ_RED_INPUT_FILE("test.red", status);
    EXPECT_TRUE(status);
    EXPECT_TRUE(tavrex::space_group_state.keyword_SPGR);
    EXPECT_EQ(tavrex::space_group_state.space_group.NumSpg, 14);
    write_file("bad.red", "CELL 4 5 6 90 90 90\nSPGR QQ\n");
    for (const char* before : {"", "SPGR F d -3 m\n"}) {
        SCOPED_TRACE(before);
        auto bad = run_keywords(std::string(before) + "CELL bad.red\nATOM Si Si 0 0 0\nCONN Si 4.5\n");
        EXPECT_GE(find_line(bad.log, " SPGR keyword is mandatory for connectivity calculations"), 0);
        EXPECT_LT(find_line(bad.log, " >>> Erroneous space group !!!"), 0);
    }
}

// The symbol of an SPGR record is its first word: a symbol written with blanks between its
// parts gives its first part alone to the space-group tables.
TEST(CellFiles, RedFileSymbolIsTheFirstWord) {
    const struct {
        const char* record;
        const char* symbol;
    } cases[] = {{"SPGR P21/c", "P21/c"}, {"SPGR P 21/c", "P"}, {"spgr  C2/c,extra", "C2/c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        write_file("symbol.red", std::string("CELL 4 5 6 90 90 90\n") + c.record + "\n");
        tavrex::init_program_defaults();
        bool status = false;
        tavrex::READ_RED_INPUT_FILE("symbol.red", status);
        EXPECT_TRUE(status);
        EXPECT_EQ(tavrex::space_group_state.space_group_symbol, c.symbol);
    }
}

// A cell read from a file does not keep the volume of the cell before it: SUPERCELL lists
// 2 x 4 x 5 x 6 after a 5 A cube, and the TIDY and faces readers hold no volume of an earlier cell.
TEST(CellFiles, CellReadFromAFileDropsTheEarlierVolume) {
    write_file("c.red", "CELL 4 5 6 90 90 90\n");
    auto r = run_keywords("CELL 5 5 5 90 90 90\nCELL c.red\nSUPERCELL 2 1 1\n");
    EXPECT_GE(find_line(r.log, "      Volume =       240.00000 A3"), 0);
    write_file("c.faces", "CELL 4 5 6 90 90 90\n");
    write_file("c.tidy", "(62)  P N M A  - x\nCELL 4 5 6\n");
    for (const char* file : {"c.faces", "c.tidy"}) {
        SCOPED_TRACE(file);
        tavrex::init_program_defaults();
        tavrex::cell_state.cell_volume = 125.0f;
        if (std::string(file) == "c.faces") {
            tavrex::read_faces_file(file);
            rt::close(57);
        } else {
            ASSERT_TRUE(rt::open_read(66, file).ok());
            tavrex::read_TIDY_out_input_file();
            rt::close(66);
        }
        EXPECT_FLOAT_EQ(tavrex::cell_state.cell_parameters[2], 6.0f);
        EXPECT_FLOAT_EQ(tavrex::cell_state.cell_volume, 0.0f);
    }
}

// Without screen output an instruction file whose operators make no tabulated group leaves
// the group of an earlier SPGR known but its symbol blank: it is not listed, as it is not with
// the listing on ("Unknown space group"), and no group error is reported for the file.
TEST(InstructionFiles, GroupOfNoSymbolIsNotListedWithoutScreenOutput) {
    write_file("shift.ins",
               "TITL t\nCELL 0.71073 5 5 5 90 90 90\nZERR 1 0 0 0 0 0 0\nLATT -1\nSYMM X+1/3,Y,Z\n"
               "SFAC C\nUNIT 4\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.05\nEND\n");
    write_file("run.cfl", "SPGR P 1\nREAD_INS shift.ins\n");
    for (const char* option : {"", " NO_OUT"}) {
        SCOPED_TRACE(option);
        std::string command =
            std::string("'") + TAVREX_BINARY + "' run.cfl" + option + " < /dev/null > screen.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto log = odx_test::file_lines("tavrex.log");
        EXPECT_LT(find_line(log, "   >>> Erroneous space group !!!"), 0);
        // the SPGR P 1 listing before the file
        EXPECT_GE(find_prefix(log, "      Enter SG_INFO [ALL] keyword"), 0);
    }
}

// The DIRAX reader writes its own routine line to the debug file at any debug level; the
// other readers go through the common trace of level 2.
TEST(CellFiles, DiraxReaderWritesItsOwnDebugLine) {
    write_file("test.rmat", odx_test::file_text(data + "test.rmat"));
    write_file("test.x", odx_test::file_text(data + "test.x"));
    for (const char* level : {"&DEBUG\n", "&DEBUG_2\n"}) {
        SCOPED_TRACE(level);
        std::remove("tavrex_debug.txt");
        run_keywords(std::string(level) + "CELL test.rmat\n");
        auto d = odx_test::file_lines("tavrex_debug.txt");
        EXPECT_EQ(std::count(d.begin(), d.end(), " . routine : READ_RMAT_INPUT_FILE"), 1);
        EXPECT_EQ(find_line(d, " . debug_level 2 :  routine = READ_RMAT_INPUT_FILE"), -1);
    }
    run_keywords("&DEBUG_2\nCELL test.x\n");
    EXPECT_GE(find_line(odx_test::file_lines("tavrex_debug.txt"), " . debug_level 2 :  routine = READ_X_INPUT_FILE"), 0);
    std::remove("tavrex_debug.txt");
    run_keywords("CELL test.rmat\n");
    EXPECT_FALSE(std::filesystem::exists("tavrex_debug.txt") &&
                 find_line(odx_test::file_lines("tavrex_debug.txt"), " . routine : READ_RMAT_INPUT_FILE") >= 0);
}

TEST(CellFiles, MissingFileOrCellRecord) {
    write_file("nocell.x", odx_test::file_text(data + "nocell.x"));
    auto r = run_keywords("CELL nocell.x\nWRITE_CELL\n");
    EXPECT_GE(find_line(r.log, "   >>> Problem reading DENZO .x file"), 0);
    // No cell was read: none is known.
    EXPECT_GE(find_line(r.log, "  Cell parameters has to be known for WRITE_CELL keyword"), 0);
    // A missing file: the existence message, then the reader's, and a failed run.
    auto m = run_keywords("CELL missing.m50\n");
    const int gone = find_line(m.log, " >>> missing.m50 does not exist !");
    ASSERT_GE(gone, 0);
    EXPECT_GT(find_line(m.log, "   >>> Problem reading M50 file <<<"), gone);
    EXPECT_EQ(find_prefix(m.log, " >>> Input error in "), -1);
    EXPECT_EQ(m.status, 256);
}

}  // namespace

namespace {

TEST(TidyAndFaces, StructureFromTidyOutput) {
    write_file("tidy.out", odx_test::file_text(data + "tidy.out"));
    auto r = run_keywords("READ_TIDY_OUT tidy.out\nSITE_INFO\nWRITE_CELL\nWRITE_ZUNIT\n");
    EXPECT_GE(find_line(r.log, "  . TIDY output file: tidy.out"), 0);
    EXPECT_GE(find_line(r.log, "                 IT # : 141"), 0);
    // Z is the general multiplicity of the group.
    EXPECT_GE(find_line(r.log, "  > Z unit number of molecular unit) =  32"), 0);
    // A tetragonal CELL line holds a and c.
    EXPECT_GE(find_line(r.log, "                 .     b =      6.50000 A"), 0);
    EXPECT_GE(find_line(r.log, "                 .     c =      5.90000 A"), 0);
    EXPECT_GE(find_line(r.log, "     ATOM #:    1   ZR1"), 0);
    EXPECT_GE(find_line(r.log, "     . site multiplicity:     8"), 0);
    EXPECT_GE(find_line(r.log, "     ATOM #:    3   BAD"), 0);
    // Nothing after TRANS is read.
    EXPECT_LT(find_line(r.log, "     ATOM #:    4  LATE"), 0);
}

// A file name keeps the spelling of its own argument, wherever the same letters stand
// earlier in the line: in the keyword or in an earlier argument.
TEST(TypedFileNames, SpellingComesFromTheArgumentItself) {
    const struct {
        const char* line;
        std::vector<const char*> words;
        int index;
        const char* name;
    } cases[] = {
        {"READ_INS e", {"E"}, 0, "e"},
        {"READ_CIF a PYMOL", {"A", "PYMOL"}, 0, "a"},
        {"SET BROWSER browser", {"BROWSER", "BROWSER"}, 1, "browser"},
        {"SET EDITOR ed", {"EDITOR", "ED"}, 1, "ed"},
        {"WEB w", {"W"}, 0, "w"},
        {"REPORT Txt txt.cif", {"TXT", "TXT.CIF"}, 1, "txt.cif"},
        {"READ_CIF   'My Rut.cif'", {"MY RUT.CIF"}, 0, "My Rut.cif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        tavrex::line_as_typed = c.line;
        std::string upper = c.line;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        tavrex::keyword_input.keyword = upper.substr(0, upper.find(' '));
        tavrex::keyword_input.argument = {};
        for (std::size_t i = 0; i < c.words.size(); ++i) tavrex::keyword_input.argument[i] = c.words[i];
        EXPECT_EQ(tavrex::typed_file_name(c.words[c.index], c.index), c.name);
    }
}

// The file keywords read the file named in lower case, and a name without extension finds
// the file whose extension is in lower case.
TEST(TypedFileNames, FileKeywordsFindTheFileTyped) {
    write_file("e.ins", odx_test::file_text(data + "fe2o3.ins"));
    write_file("a.ins", odx_test::file_text(data + "fe2o3.ins"));
    write_file("c.cel", odx_test::file_text(data + "nacl.cel"));
    write_file("r.pcr", odx_test::file_text(data + "two_atoms.pcr"));
    write_file("f.ins", odx_test::file_text(data + "crystal.faces"));
    write_file("t", odx_test::file_text(data + "tidy.out"));
    write_file("a.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/LaMnO3.cif"));
    const char* const lines[] = {"READ_INS e", "READ_CEL c", "READ_PCR r", "READ_CIF a",
                                 "READ_FACES f", "READ_TIDY_OUT t", "EXPERT\nABIN a"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        auto r = run_keywords(std::string(line) + "\n");
        EXPECT_EQ(find_prefix(r.log, " >>> "), -1);
    }
}

// The viewer CIF is named after the file read: its name before the first dot, then
// _kind_pml.CIF (my.job.cif read as a CIF gives my_cif_pml.CIF).
TEST(TypedFileNames, ViewerCifNamedAfterTheFileRead) {
    write_file("X2.CEL", odx_test::file_text(data + "nacl.cel"));
    write_file("e.ins", odx_test::file_text(data + "fe2o3.ins"));
    write_file("rut.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/LaMnO3.cif"));
    write_file("my.job.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/LaMnO3.cif"));
    const std::pair<const char*, const char*> cases[] = {{"READ_CEL X2.CEL PYMOL", "X2_cel_pml.CIF"},
                                                         {"READ_INS e.ins PYMOL", "e_ins_pml.CIF"},
                                                         {"READ_CIF rut.cif PYMOL", "rut_cif_pml.CIF"},
                                                         {"READ_CIF rut PYMOL", "rut_cif_pml.CIF"},
                                                         {"READ_CIF my.job.cif PYMOL", "my_cif_pml.CIF"}};
    for (const auto& [line, name] : cases) {
        SCOPED_TRACE(line);
        for (const char* old : {"X2_cel_pml.CIF", "e_ins_pml.CIF", "rut_cif_pml.CIF", "my_cif_pml.CIF"})
            std::remove(old);
        auto r = run_keywords(std::string(line) + "\n");
        EXPECT_GE(find_line(r.log, "   >> " + std::string(name) + " CIF file for Pymol has been created."), 0);
        EXPECT_TRUE(std::filesystem::exists(name));
    }
}

TEST(TidyAndFaces, FacesAreListedAndCounted) {
    write_file("crystal.faces", odx_test::file_text(data + "crystal.faces"));
    auto r = run_keywords("READ_FACES crystal.faces\nWRITE_CELL\n");
    int first = find_line(r.log, "     FACE  1  0  0  0.05");
    ASSERT_GT(first, 0);
    EXPECT_EQ(r.log[first - 1], " ");
    EXPECT_EQ(r.log[first + 1], "     FACE -1  0  0  0.05");
    EXPECT_EQ(r.log[first + 3], "     FACE  0  0  1");  // written, not counted
    EXPECT_GE(find_line(r.log, "                 .  beta =    101.50000 deg."), 0);
    auto m = run_keywords("READ_FACES none.faces\n");
    EXPECT_GE(find_line(m.log, " >>> none.faces does not exist !"), 0);
}

// Keywords of a faces file are capitals: small-letter CELL and FACE lines are other lines.
TEST_F(StructureFiles, FacesFileKeywordsAreCapitals) {
    write_file("lower.faces",
               "cell 9 9 9 90 90 90\nface 0 1 0 0.2\n  FACE 1 0 0 0.1\nFace 0 0 1 0.3\n");
    tavrex::cell_state.keyword_CELL = false;
    tavrex::read_faces_file("lower.faces");
    rt::close(57);
    const auto& e = tavrex::experiment_state;
    ASSERT_EQ(e.nb_face, 1);
    EXPECT_EQ(e.face_hkl[0], (std::array<int, 3>{1, 0, 0}));
    EXPECT_FLOAT_EQ(e.face_dist[0], 0.1f);
    EXPECT_FALSE(tavrex::cell_state.keyword_CELL);
}

}  // namespace

#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/cif_output/tavrex_p4p.h"

namespace {

// Occupancies that give no scale (a first atom of occupancy 0, or a group symbol from which
// no group is built) are left as the control file gives them.
TEST_F(StructureFiles, ControlFileOccupanciesWithoutAScaleStayAsRead) {
    const std::string text = odx_test::file_text(data + "two_atoms.pcr");
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {{"0.41000   0.50000   0   0   0", "0.41000   0.00000   0   0   0"},
                 {"P 21/c                   <--", "Q 9                      <--"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string t = text;
        const auto at = t.find(c.from);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, std::string(c.from).size(), c.to);
        write_file("no_scale.pcr", t);
        tavrex::atom_list_state.atoms.assign(2, {});
        for (auto& a : tavrex::atom_list_state.atoms) a.occ_perc = 0.25f;
        ASSERT_TRUE(rt::open_read(tavrex::pcr_unit, "no_scale.pcr").ok());
        tavrex::read_PCR_input_file();
        rt::close(tavrex::pcr_unit);
        const auto& atoms = tavrex::atom_list_state.atoms;
        ASSERT_EQ(atoms.size(), 2u);
        EXPECT_EQ(atoms[1].label, "O1");
        for (const auto& a : atoms) EXPECT_EQ(a.occ_perc, 0.25f) << a.label;
    }
}

TEST_F(StructureFiles, P4PFileRecords) {
    EXPECT_TRUE(tavrex::READ_P4P_FILE(data + "sample.p4p"));
    const auto& e = tavrex::experiment_state;
    EXPECT_EQ(e.SAINT_version, "V8.40A");
    EXPECT_EQ(e.SAINT_date, "16/01/2018");
    EXPECT_EQ(e.sample_name, "sample_1b");  // the title's name replaces the shorter one
    EXPECT_EQ(e.crystal_system, "monoclinic");
    EXPECT_EQ(e.P4P_symbol, "C2");
    EXPECT_TRUE(e.UB_known);
    EXPECT_FLOAT_EQ(e.UB[2][1], 0.8f);
    EXPECT_EQ(e.crystal_size, (std::array<float, 3>{0.10f, 0.20f, 0.30f}));
    EXPECT_EQ(e.anode_code, "X_Mo");
    EXPECT_FLOAT_EQ(tavrex::beam_state.wavelength, 0.71073f);  // the file's value, not the anode's
    EXPECT_EQ(tavrex::chemical_content.molecular_formula, "C4 H9 N1 O6");
    EXPECT_FLOAT_EQ(tavrex::cell_state.cell_parameters[4], 101.234f);  // the CELL after DATA is not read
    EXPECT_FLOAT_EQ(tavrex::cell_state.cell_esd[4], 0.010f);
    ASSERT_EQ(e.nb_face, 1);
    EXPECT_EQ(e.face_text[0], "  1 0 0 0.05");
}

// The SOURCE record names the anode in capitals as the data collection writes it: "MO" and
// "CU" choose Mo and Cu, other spellings leave the anode code and radiation label as they were.
TEST_F(StructureFiles, P4PSourceAnodeWordInCapitals) {
    struct Case {
        const char* word;
        const char* code;
        const char* label;
    } cases[] = {{"MO", "X_Mo", "MoK\\a"}, {"CU", "X_Cu", "CuK\\a"}, {"Mo", "?", "?"},
                 {"cu", "?", "?"},       {"AG", "?", "?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        write_file("source.p4p", std::string("SOURCE   ") + c.word + "   0.71073\n");
        auto& e = tavrex::experiment_state;
        e = tavrex::experiment_state_type{};
        e.anode_code = "?", e.radiation_label = "?";
        tavrex::READ_P4P_FILE("source.p4p");
        EXPECT_EQ(e.anode_code, c.code);
        EXPECT_EQ(e.radiation_label, c.label);
    }
    tavrex::experiment_state = tavrex::experiment_state_type{};
}

// The P4P keyword records the cell as known after a read that failed or found no CELL
// record, as long as a cell is held; with no cell at all the cell stays unknown.
TEST_F(StructureFiles, P4PKeywordRecordsAHeldCellAsKnown) {
    write_file("no_cell.p4p", "FILEID x\n");
    struct Case {
        const char* file;
        float a;
        bool known;
    } cases[] = {{"missing.p4p", 5.0f, true}, {"no_cell.p4p", 5.0f, true},
                 {"missing.p4p", 0.0f, false}, {"no_cell.p4p", 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.a));
        tavrex::cell_state.cell_parameters = {c.a, c.a, c.a, 90, 90, 90};
        tavrex::cell_state.keyword_CELL = false;
        tavrex::read_P4P(c.file);
        EXPECT_EQ(tavrex::cell_state.keyword_CELL, c.known);
    }
    tavrex::cell_state = tavrex::cell_state_type{};
}

// The CHEM record of a P4P file is the formula of the chemical content, whether the file
// comes from the P4P keyword or from CELL.
TEST_F(StructureFiles, P4PFormulaIsTheChemicalFormula) {
    write_file("t.p4p", "CELL   5.1000  6.2000  7.3000  90.000  91.000  90.000  230.8\nCHEM   C6 H6 O2\n");
    for (const char* keyword : {"P4P t.p4p", "CELL t.p4p"}) {
        SCOPED_TRACE(keyword);
        auto r = run_keywords(std::string(keyword) + "\nWRITE_CHEM\n");
        const auto line = std::find_if(r.log.begin(), r.log.end(),
                                       [](const std::string& l) { return l.find(". formula ") != std::string::npos; });
        ASSERT_NE(line, r.log.end());
        EXPECT_EQ(line->substr(line->rfind(':')), ": C6 H6 O2");
    }
}

// The P4P reader and the faces-file reader fill one face table with one count: the faces
// file counts its faces from the first entry again (the P4P texts stay in their entries),
// and a later P4P file adds its faces after those held.
TEST_F(StructureFiles, P4PAndFacesFilesShareOneFaceTable) {
    auto& e = tavrex::experiment_state;
    e = tavrex::experiment_state_type{};
    write_file("two_faces.p4p", "CELL 5 6 7 90 90 90 210\nFACE   1 0 0 0.05\nFACE  -1 0 0 0.06\n");
    write_file("three.faces", "FACE 0 1 0 0.2\nFACE 0 -1 0 0.3\nFACE 0 0 1 0.1\n");
    ASSERT_TRUE(tavrex::READ_P4P_FILE("two_faces.p4p"));
    ASSERT_EQ(e.nb_face, 2);
    EXPECT_EQ(e.face_text[1], " -1 0 0 0.06");  // the text from column 6
    tavrex::read_faces_file("three.faces");
    rt::close(57);
    ASSERT_EQ(e.nb_face, 3);
    EXPECT_EQ(e.face_hkl[0], (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(e.face_hkl[2], (std::array<int, 3>{0, 0, 1}));
    EXPECT_FLOAT_EQ(e.face_dist[1], 0.3f);
    EXPECT_EQ(e.face_text[0], "  1 0 0 0.05");
    EXPECT_EQ(e.face_text[2], "?");
    ASSERT_TRUE(tavrex::READ_P4P_FILE("two_faces.p4p"));
    ASSERT_EQ(e.nb_face, 5);
    EXPECT_EQ(e.face_text[3], "  1 0 0 0.05");
    EXPECT_EQ(e.face_text[4], " -1 0 0 0.06");
    EXPECT_EQ(e.face_hkl[0], (std::array<int, 3>{0, 1, 0}));
}

// CSIZE gives the crystal's dimensions as SIZE does, sorted into minimum, medium and
// maximum; a "?" size leaves them. SOURCE keeps the wavelength also as its F8.5 text.
TEST_F(StructureFiles, P4PSizeAndSourceRecords) {
    struct Case {
        const char* lines;
        bool size_given;
        const char* wavelength_text;
    } cases[] = {
        {"CELL 5 6 7 90 90 90 210\nCSIZE    0.30    0.10    0.20\nSOURCE   AG   0.56087\n", true, " 0.56087"},
        {"CELL 5 6 7 90 90 90 210\nCSIZE    ?       ?       ?\nSOURCE   MO   0.71073\n", false, " 0.71073"},
        {"CELL 5 6 7 90 90 90 210\nSOURCE   CU   1.54184\n", false, " 1.54184"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        tavrex::crystal_dimensions = tavrex::crystal_dimensions_type{};
        tavrex::beam_state.wavelength_text.clear();
        write_file("size.p4p", c.lines);
        ASSERT_TRUE(tavrex::READ_P4P_FILE("size.p4p"));
        const auto& d = tavrex::crystal_dimensions;
        EXPECT_EQ(d.keyword_SIZE, c.size_given);
        if (c.size_given) {
            EXPECT_EQ(d.d, (std::array<float, 3>{0.30f, 0.10f, 0.20f}));
            EXPECT_FLOAT_EQ(d.minimum, 0.10f);
            EXPECT_FLOAT_EQ(d.medium, 0.20f);
            EXPECT_FLOAT_EQ(d.maximum, 0.30f);
        } else {
            EXPECT_EQ(d.d, (std::array<float, 3>{}));
        }
        EXPECT_EQ(tavrex::beam_state.wavelength_text, c.wavelength_text);
    }
    tavrex::crystal_dimensions = tavrex::crystal_dimensions_type{};
}

// A SOURCE line without its wavelength keeps the anode's line: the word at that place on
// the CELL line before it (b = 6) is no wavelength.
TEST_F(StructureFiles, P4PSourceWithoutWavelengthTakesTheAnodeLine) {
    write_file("short_source.p4p", "CELL 5 6 7 90 90 90 210\nSOURCE MO\n");
    EXPECT_TRUE(tavrex::READ_P4P_FILE("short_source.p4p"));
    EXPECT_EQ(tavrex::experiment_state.anode_code, "X_Mo");
    EXPECT_EQ(tavrex::experiment_state.source_word, "MO");
    EXPECT_NEAR(tavrex::beam_state.wavelength, 0.70932f, 1e-5f);
    EXPECT_TRUE(tavrex::beam_state.keyword_WAVE);
}

// The crystal size of a P4P file serves MU as that of SIZE: the transmissions through the
// smallest and the largest dimension (mu = 4.63579 cm-1).
TEST(P4PSelection, CrystalSizeOfTheFileGivesTheTransmissions) {
    write_file("t.p4p", odx_test::file_text(data + "sample.p4p"));
    auto r = run_keywords("P4P t.p4p\nCHEM C4 H9 N1 O6\nZUNIT 4\nMU\n");
    auto has = [&](const std::string& text) {
        return std::any_of(r.log.begin(), r.log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("> mu:      4.63579 cm-1"));
    EXPECT_TRUE(has(". Min of transmission (for x =   0.3000 mm) =     0.8702"));
    EXPECT_TRUE(has(". Max of transmission (for x =   0.1000 mm) =     0.9547"));
}

TEST(P4PSelection, OneFileIsTakenSeveralAreAskedFor) {
    write_file("only.p4p", odx_test::file_text(data + "sample.p4p"));
    auto r = run_keywords("P4P\nWRITE_CELL\n");
    EXPECT_GE(find_line(r.log, "  . P4P file: only.p4p"), 0);
    // The file gives standard deviations: the cell is listed with them.
    EXPECT_GE(find_line(r.log, "                 .  beta =   101.2340(100) deg"), 0);
    write_file("second.p4p", "CELL 4 4 4 90 90 90 64\n");
    write_file("third.p4p", "CELL 3 3 3 90 90 90 27\n");
    auto s = run_keywords("P4P\nWRITE_CELL\n", "0\n4\n2\n");
    EXPECT_GE(find_line(s.log, "    1: only.p4p"), 0);
    EXPECT_GE(find_line(s.log, "    3: third.p4p"), 0);
    EXPECT_EQ(count_prefix(s.log, " >> Select .P4P file:"), 3);
    EXPECT_GE(find_line(s.log, "                 .     a =      4.00000 A"), 0);
    auto n = run_keywords("P4P none.p4p\nWRITE_CELL\n");
    EXPECT_GE(find_line(n.log, " !! Problem reading .P4P file !!"), 0);
    EXPECT_GE(find_line(n.log, "  Cell parameters has to be known for WRITE_CELL keyword"), 0);
}

}  // namespace

namespace {

TEST(StructureKeywords, NoDetailsHoldsForItsLineOnly) {
    auto r = run_keywords("CELL 0.71073 5 6 7 90 90 90 NO_DETAILS\nCELL 6\n");
    EXPECT_LT(find_line(r.log, "  > WAVELENGTH (A):   0.71073"), 0);
    EXPECT_GE(find_line(r.log, "  > CELL PARAMETERS:      6.00000     6.00000     6.00000    90.00000    90.00000    90.00000"),
              0);
    EXPECT_LT(find_prefix(r.log, "  > CELL PARAMETERS:      5.00000"), 0);
    // The wavelength of a seven-number CELL line is kept as given (no anode is looked for).
    auto w = run_keywords("CELL 0.71073 5 6 7 90 90 90 NO_DETAILS\nCELL 5\nSPGR P 1\nGEN_HKL STL_MIN=0 MAX=0.1\n");
    EXPECT_GE(find_line(w.log, "    . hkl list generation (l= 0.71073 A)"), 0);
}

}  // namespace

namespace {

TEST(StructureKeywords, CellThatDoesNotCloseIsNotKnown) {
    auto r = run_keywords("CELL 5 5 5 200 30 10\nWRITE_CELL\nSPGR P 1\nGEN_HKL STL_MIN=0 MAX=0.5\n");
    EXPECT_GE(find_line(r.log, " => Bad cell parameters!"), 0);
    EXPECT_GE(find_line(r.log, "  Cell parameters has to be known for WRITE_CELL keyword"), 0);
    EXPECT_GE(find_line(r.log, " CELL parameters (in A) are mandatory parameters for this calculation !"), 0);
}

}  // namespace

namespace {

TEST(ControlFileListing, TitleWaveAtomsAndGroupAsRead) {
    write_file("two_atoms.pcr", odx_test::file_text(data + "two_atoms.pcr"));
    auto r = run_keywords("READ_PCR two_atoms.pcr\n");
    int title = find_line(r.log, "  . TITL:  TWO SITES OF ONE PHASE");
    ASSERT_GT(title, 0);
    EXPECT_EQ(r.log[title - 1], " ");
    EXPECT_EQ(r.log[title + 1], "  > WAVE:    1.54056");
    EXPECT_EQ(r.log[title + 3], "  > ATOM:     O1     O  0.12340  0.23450  0.34560  0.52000  0.50000");
    EXPECT_EQ(r.log[title + 4], "  > Space group : P 21/c");
}

}  // namespace

namespace {

// Damaged records of outside files are refused with a message, not read as numbers.
TEST(DamagedRecords, P4PCellAndTidyAtomAreRefused) {
    write_file("cut.p4p", "FILEID SAINT  V8.40A\nCELL     5.1234   6.2345   7.3\n");
    auto p = run_keywords("P4P cut.p4p\nWRITE_CELL\n");
    EXPECT_GE(find_line(p.log, " >>> Wrong CELL record in cut.p4p !"), 0);
    EXPECT_GE(find_line(p.log, " !! Problem reading .P4P file !!"), 0);
    EXPECT_GE(find_line(p.log, "  Cell parameters has to be known for WRITE_CELL keyword"), 0);

    write_file("bad.out", " ( 141) I 41/a m d   -  origin choice 2\n CELL   6.5000  5.9000\n"
                          " ATOM  Zr1    4(a)   0       3/4     1/8      4/m2\n"
                          " ATOM  O1     8(e)   0       1/4     x.1750   2mm.\n");
    auto t = run_keywords("READ_TIDY_OUT bad.out\nSITE_INFO\n");
    EXPECT_GE(find_line(t.log, " >>> Wrong ATOM line in the TIDY output: ATOM  O1     8(E)   0       1/4     X.1750   2MM."), 0);
    EXPECT_GE(find_line(t.log, "     ATOM #:    1   ZR1"), 0);
    EXPECT_LT(find_prefix(t.log, "     ATOM #:    2"), 0);
}

}  // namespace
