// Input files for other programs: the files the built calculator writes from a keyword
// file, compared whole, and the writers' rules checked on a structure set in this process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_nreport.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/cif_archive/tavrex_writers_solve.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/cif_archive/tavrex_writers_structure.h"
#include "tavrex_run.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "text/findfmt.h"

using namespace tavrex_test;

namespace {

// The trailing slash lets a file name be appended directly, as in data + "writers.cfl". The input
// files and the expected outputs of these tests are read from here, while the program writes into
// the current folder.
const std::string data = std::string(TEST_DATA_DIR) + "/report/";

std::vector<std::string> lines_of(const std::string& path) { return odx_test::file_lines(path); }

// ---------------------------------------------------------------- the built program

TEST(WriterFiles, EachWriterOfAKeywordFileWritesItsFileWhole) {
    // A single run has to produce the five files compared below, so a writer that disturbed the
    // shared structure would show up as a difference in the file of a later one.
    auto r = run_keywords(odx_test::file_text(data + "writers.cfl"));
    ASSERT_EQ(r.status, 0);
    // The first name is the file in the working folder, the second the reference under the data
    // folder. Whole vectors of lines are compared, so an extra or absent line fails just as a
    // changed one does.
    for (auto [written, expected] : std::vector<std::pair<const char*, const char*>>{
             {"tavrex.KVS", "writers_expected.KVS"},
             {"tavrex_.CFL", "writers_expected.CFL"},
             {"tavrex.ins", "writers_expected.ins"},
             {"tavrex.pcr", "writers_expected.pcr"},
             {"tavrex_tidy.dat", "writers_expected_tidy.dat"}})
        EXPECT_EQ(lines_of(written), lines_of(data + expected)) << written;
    for (const char* m : {"   >> tavrex.KVS (for Kaleidon) file has been created.", "   >> tavrex_.CFL file has been created.",
                          "   >> tavrex.ins file has been created.", "   >> tavrex.pcr file has been created.",
                          "   >> tavrex_tidy.dat file has been created."}) {
        // find_line gives the index of the line, or a negative number when it is not in the log.
        // The test asks for more than 0 because the line before the message is read next: the
        // announcement has to stand between two blank log lines.
        int at = find_line(r.log, m);
        ASSERT_GT(at, 0) << m;
        EXPECT_EQ(r.log[at - 1], " ");
        EXPECT_EQ(r.log[at + 1], " ");
    }
}

// The TIDY input of the built program: coordinates far outside the cell are moved by one
// lattice translation only, the atom list itself keeps them.
TEST(WriterFiles, TidyInputShiftsEachCoordinateOnce) {
    // CREATE_TIDY is given twice on purpose. The first file must hold -1.4 + 1 = -0.4, 2.5 - 1 =
    // 1.5 and -0.25 + 1 = 0.75; if the writer stored these in the atom list, the second call would
    // move -0.4 on to 0.6. The comparison also shows that the second file replaces the first and
    // is not appended to it.
    auto r = run_keywords("CELL 6 6 6 90 90 90\nSPGR P 1\nATOM A1 C -1.4 2.5 -0.25\nCREATE_TIDY\nCREATE_TIDY\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(lines_of("tavrex_tidy.dat"),
              (std::vector<std::string>{" P 1", "    6.0000    6.0000    6.0000   90.0000   90.0000   90.0000", "",
                                        "A1    -0.40000   1.50000   0.75000   1.00000", "END"}));
}

// Without a space group the first line of the TIDY input is a single blank, also with no
// atoms (then only the cell, the empty line and END follow).
TEST(WriterFiles, TidyInputWithoutSpaceGroupStartsWithABlank) {
    struct tidy_case {
        const char* keywords;
        std::vector<std::string> lines;
    };
    const std::string cell = "    6.0000    6.0000    6.0000   90.0000   90.0000   90.0000";
    // The first two cases have no group, with and without an atom. The third has a group but no
    // atom, and its symbol typed as p 21/c must come out in capitals after one leading blank.
    const tidy_case cases[] = {
        {"CELL 6 6 6 90 90 90\nATOM A1 C 0.1 0.2 0.3\nCREATE_TIDY\n",
         {" ", cell, "", "A1     0.10000   0.20000   0.30000   1.00000", "END"}},
        {"CELL 6 6 6 90 90 90\nCREATE_TIDY\n", {" ", cell, "", "END"}},
        {"CELL 6 6 6 90 90 90\nSPGR p 21/c\nCREATE_TIDY\n", {" P 21/C", cell, "", "END"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        // The cases share one output name. Without the removal, a run that wrote nothing could
        // pass on the file of the case before it.
        std::remove("tavrex_tidy.dat");
        auto r = run_keywords(c.keywords);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(lines_of("tavrex_tidy.dat"), c.lines);
    }
}

// A round trip: the keyword file written from writers.cfl is itself run as input, and the file
// written from it must be identical in text. A value that loses digits or a keyword written in a
// form the reader takes differently breaks the equality.
TEST(WriterFiles, KeywordFileWrittenReadsBackToTheSameFile) {
    run_keywords(odx_test::file_text(data + "writers.cfl"));
    std::string first = odx_test::file_text("tavrex_.CFL");
    // Moving the first output away means that the comparison at the end can only meet a file made
    // by the second run.
    std::filesystem::rename("tavrex_.CFL", "first.CFL");
    // The text of the first file is kept in memory, so the second run does not depend on the
    // renamed file. CREATE_CFL is added after it to ask for the second writing.
    auto r = run_keywords(first + "CREATE_CFL\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(odx_test::file_text("tavrex_.CFL"), first);
}

TEST(WriterFiles, InstructionFileWrittenReadsBackToTheSameStructure) {
    // The instruction file is copied into the working folder because the keyword file names it
    // without a path, and because the names of the output files are built from that bare name.
    write_file("fe2o3.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/fe2o3.ins"));
    auto r = run_keywords("READ_INS fe2o3.ins\nCREATE_INS\nCREATE_KVS\nCREATE_PCR\n");
    ASSERT_EQ(r.status, 0);
    // An instruction file names the viewer and control files after it.
    EXPECT_GE(find_line(r.log, "   >> fe2o3_INS.KVS (for Kaleidon) file has been created."), 0);
    EXPECT_GE(find_line(r.log, "   >> fe2o3_INS.PCR file has been created."), 0);
    // Unlike the viewer and control files, the instruction file keeps the plain name tavrex.ins
    // although the structure came from fe2o3.ins.
    auto ins = lines_of("tavrex.ins");
    ASSERT_GE(ins.size(), 12u);
    EXPECT_EQ(ins[0], "TITL fe2o3 in R -3 c");
    EXPECT_EQ(ins[1], "CELL  0.71073   5.0355   5.0355  13.7471   90.000   90.000  120.000");
    EXPECT_EQ(ins[2], "ZERR     6.00   0.0005   0.0005   0.0014    0.000    0.000    0.000");
    EXPECT_EQ(ins[3], "LATT      3");
    // LATT stands at index 3 and SFAC at 9, which leaves five lines for the symmetry operators. R
    // -3 c has 36 positions; the three lattice points and the inversion given by LATT 3 reduce
    // them to 6, and the identity is not listed, so 5 remain.
    EXPECT_EQ(find_line(ins, "SFAC  FE     O     "), 9);
    EXPECT_EQ(find_line(ins, "UNIT    12.0   18.0"), 10);
    // The atom species Fe is the SFAC type FE.
    EXPECT_GE(find_line(ins, "FE1                 1   0.00000   0.00000   0.35530  10.33333   0.03000"), 0);
    // The occupancy is the site multiplicity over the general one, with 10 added to hold it fixed
    // in a refinement. For O this is 18/36 + 10 = 10.5, and for Fe above 12/36 + 10 = 10.33333.
    EXPECT_GE(find_line(ins, "O1                  2   0.30610   0.00000   0.25000  10.50000   0.03000"), 0);

    // The written file gets a new name and is read by a second run, whose log then has to show the
    // same cell, lattice, group and content as the original structure.
    std::filesystem::rename("tavrex.ins", "again.ins");
    auto back = run_keywords("READ_INS again.ins\n");
    for (const char* l : {"  . CELL:     5.0355    5.0355   13.7471   90.0000   90.0000  120.0000",
                          "  . CELL:     5.0355    5.0355   13.7471   90.0000   90.0000  120.0000",
                          "  . LATT:  3 (centric / Rhomb. Hex)", "     >> SPACE GROUP : R -3 c", "  . SFAC:   FE  O",
                          "  . UNIT:   12.0  18.0"})
        EXPECT_GE(find_line(back.log, l), 0) << l;
    // Reading takes the added 10 off again, so 10.33333 returns as 0.33333. The last number
    // compared is the multiplicity, 0.33333 * 36 = 12. Only the start of the line is compared, the
    // columns after it are left open.
    EXPECT_GE(find_prefix(back.log, "    1 FE1  Fe     0.00000   0.00000   0.35530   0.33333   0.03000  12"), 0);
    EXPECT_GE(find_prefix(back.log, "    2 O1   O      0.30610   0.00000   0.25000   0.50000   0.03000  18"), 0);
}

// An instruction file that cannot be created ends the run as a failed one, with the
// system's message and no claim that the file was written.
TEST(WriterFiles, InstructionFileThatCannotBeCreatedStopsTheRun) {
    std::filesystem::remove_all("tavrex.ins");
    // A folder with the name of the output file makes opening it for writing fail, whatever the
    // rights of the user who runs the test. A file left under that name has to go first, or the
    // folder could not be made.
    std::filesystem::create_directory("tavrex.ins");
    auto r = run_keywords("CELL 5 6 7\nATOM C1 C 0.1 0.2 0.3\nCREATE_INS\nWRITE_CELL\n");
    std::filesystem::remove_all("tavrex.ins");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(find_prefix(r.log, "   >> tavrex.ins file has been created"), -1);
    EXPECT_EQ(find_prefix(r.log, "  !! Unable to"), -1);
    // The wording of the system's message is not fixed here, only that some log line names the
    // file. The index stays at -1 when no line does.
    int named = -1;
    for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
        if (r.log[i].find("tavrex.ins") != std::string::npos) named = i;
    EXPECT_GE(named, 0);
    // The keywords after it are not run.
    EXPECT_GE(find_line(r.log, "    >> Input command: CREATE_INS"), 0);
    EXPECT_EQ(find_line(r.log, "    >> Input command: WRITE_CELL"), -1);
}

// A keyword structure file or a viewer file that cannot be created ends the run the same way.
TEST(WriterFiles, StructureFilesThatCannotBeCreatedStopTheRun) {
    // The keyword is kept apart from the keyword text because its echo in the log is looked for:
    // it proves that the run got as far as the writer and did not stop at an earlier line.
    struct Case {
        const char* file;
        const char* keywords;
        const char* keyword;
    };
    const Case cases[] = {
        {"tavrex_.CFL", "CELL 5 6 7\nATOM C1 C 0.1 0.2 0.3\nCREATE_CFL\nWRITE_CELL\n", "CREATE_CFL"},
        {"tavrex.KVS", "CELL 5 6 7\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\nCREATE_KVS\nWRITE_CELL\n", "CREATE_KVS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The folder is put in place just for the run and taken away right after it, so that
        // neither the next case nor a later test finds the name blocked.
        std::filesystem::remove_all(c.file);
        std::filesystem::create_directory(c.file);
        auto r = run_keywords(c.keywords);
        std::filesystem::remove_all(c.file);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(find_prefix(r.log, std::string("   >> ") + c.file), -1);
        EXPECT_EQ(find_prefix(r.log, "  !! Unable to"), -1);
        int named = -1;
        for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
            if (r.log[i].find(c.file) != std::string::npos) named = i;
        EXPECT_GE(named, 0);
        EXPECT_GE(find_line(r.log, std::string("    >> Input command: ") + c.keyword), 0);
        EXPECT_EQ(find_line(r.log, "    >> Input command: WRITE_CELL"), -1);
    }
}

// Checks the control file with the reader that has to accept it, not against a stored text: the
// program writes the file in its own process, then the engine's reader is called in this one and
// its global records are inspected.
TEST(WriterFiles, ControlFileWrittenIsReadByTheEngine) {
    write_file("fe2o3.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/fe2o3.ins"));
    run_keywords("READ_INS fe2o3.ins\nCREATE_PCR\n");
    ASSERT_TRUE(rt::file_exists("fe2o3_INS.PCR"));
    using namespace korvane;
    // The unit is shared by the whole process, so it is closed before it is opened on the new
    // file. The base name and data extension are set by hand before the reader is called.
    rt::close(Pcr_Unit);
    CODFIL[0] = CODFIL[1] = "fe2o3_INS";
    Data_Extension[0] = ".dat";
    ASSERT_TRUE(rt::open_read(Pcr_Unit, "fe2o3_INS.PCR").ok());
    Read_Control_File();
    rt::close(Pcr_Unit);
    // The reader reports through this global status and not through a return value. A nonzero
    // status stops the test here, since the records below would then not describe this file.
    ASSERT_EQ(odx::FindFMT_Status, 0);
    EXPECT_EQ(Run_Flags.Nph, 1);
    EXPECT_EQ(Run_Flags.NPATT, 1);
    const auto& p = Pattern_Records[0];
    // X-rays give job type 2 with the wavelength 1.5406 and an upper limit of 120;
    // NeutronControlFileTakesTheNeutronSettings expects 3, 0.0250 and 140 from the same writer.
    EXPECT_EQ(p.Job, 2);
    EXPECT_FLOAT_EQ(p.Lambda1, 1.5406f);
    EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
    const auto& phase = Phase_Records[0];
    EXPECT_EQ(phase.Nat, 2);
    EXPECT_EQ(phase.Space_Group_Symbol, "R -3 c");
    EXPECT_EQ(Atom_Records[0].Atom, "FE1");
    EXPECT_EQ(Atom_Records[1].Typ, "O");
    // The first entry of the table is the x coordinate, 0.3061 for O1. The values are held in
    // single precision, hence the comparison with a float tolerance.
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[0], 0.3061f);
    EXPECT_FLOAT_EQ(phase.Cell.lengths[2], 13.7471f);
    EXPECT_FLOAT_EQ(phase.Cell.angles[2], 120.0f);
}

TEST(WriterFiles, RefusalsOfTheWritersAndTheReport) {
    // The end of the test checks that these files do not exist, so leftovers of other runs have to
    // be removed first.
    std::filesystem::remove("tavrex.KVS");
    std::filesystem::remove("tavrex_SIR97.in");
    // The order of the keywords brings out the refusals: the first CREATE_KVS comes before any
    // group is known, the second has a group but no atoms, and SIR97 is asked for without a FILE.
    // A refused writer does not end the run, so the status stays 0.
    auto r = run_keywords("CREATE_KVS\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\nCREATE_KVS\nSIR97\nSOLVE\nREAD_NREPORT\n");
    ASSERT_EQ(r.status, 0);
    for (const char* m : {" Space group has be known. Please enter SPGR instruction !",
                          " No atoms. Please enter ATOM instruction !",
                          "  >>> FILE keyword is mandatory to create an input file for SIR97 <<<",
                          "  !! Chemical formula is missing !!", " >>> nreport.html does not exist !"}) {
        int at = find_line(r.log, m);
        ASSERT_GT(at, 0) << m;
        EXPECT_EQ(r.log[at - 1], " ") << m;
        EXPECT_EQ(r.log[at + 1], " ") << m;
    }
    EXPECT_FALSE(rt::file_exists("tavrex.KVS"));
    EXPECT_FALSE(rt::file_exists("tavrex_SIR97.in"));
    // ABIN belongs to expert mode: outside it the keyword is taken without a word.
    auto a = run_keywords("ABIN x.ins\n");
    EXPECT_LT(find_line(a.log, "  > Unknown ABIN keyword !"), 0);
    EXPECT_LT(find_line(a.log, " >>> x.ins does not exist !"), 0);
}

TEST(WriterFiles, ReportOfTheDataCollectionShownAsText) {
    write_file("nreport.html",
               "<HTML><HEAD><TITLE>Report</TITLE></HEAD>\n<H2>Crystal data</H2>\n"
               "<TR><TD>a</TD><TD ALIGN=RIGHT>5.431</TD></TR>\n20&deg;C <b>kept</b>\n<ADDRESS>lab</ADDRESS>\n");
    auto r = run_keywords("READ_NREPORT\n");
    // The title line loses its tags and leaves the single word Report. Its place in the log
    // anchors the comparisons that follow, which expect the remaining lines directly after it and
    // in order.
    int at = find_line(r.log, "Report");
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.log[at + 1], "*** Crystal data ***");
    EXPECT_EQ(r.log[at + 2], "  a  5.431");
    // The degree sign becomes text while the b tags stay, because they are not among the tags the
    // converter removes.
    EXPECT_EQ(r.log[at + 3], "20 deg.C <b>kept</b>");
    // The ADDRESS line is reduced to an empty text and appears in the log as a single blank.
    EXPECT_EQ(r.log[at + 4], " ");
}

TEST(WriterFiles, AbinAddedAfterTheLeastSquaresLineOnce) {
    // The L.S. line carries a second number, 511. The edited file must keep the 10, drop that
    // number and have ABIN on a line of its own directly below.
    write_file("job.ins", "TITL job\nCELL 0.71073 5 5 5 90 90 90\nL.S. 10 511\nFVAR 1.0\nHKLF 4\nEND\n");
    std::string keys = "EXPERT\nABIN job\n";
    auto r = run_keywords(keys);
    EXPECT_GE(find_line(r.log, "ABIN keyword has been added in the job.ins file."), 0);
    std::vector<std::string> expected = {"TITL job", "CELL 0.71073 5 5 5 90 90 90", "L.S. 10 ", "ABIN",
                                         "FVAR 1.0", "HKLF 4",   "END"};
    EXPECT_EQ(lines_of("job.ins"), expected);
    // The second run meets a file that already holds ABIN. It must neither announce an addition
    // nor change a line, so the keyword can be repeated without harm to the file.
    auto again = run_keywords(keys);
    EXPECT_LT(find_line(again.log, "ABIN keyword has been added in the job.ins file."), 0);
    EXPECT_EQ(lines_of("job.ins"), expected);
    // The edited text is first written to ABIN.ins and then takes the place of job.ins, so nothing
    // may remain under the working name.
    EXPECT_FALSE(rt::file_exists("ABIN.ins"));
    // The name is given without an extension. For job the file job.ins was found; for a name with
    // no file the message shows the extension in capitals.
    auto missing = run_keywords("EXPERT\nABIN none\n");
    EXPECT_GE(find_line(missing.log, " >>> none.INS does not exist !"), 0);
}

// ---------------------------------------------------------------- rules in this process

class Writers : public ::testing::Test {
protected:
    // The writers take their input from global state, so the program defaults are set again before
    // each test. Otherwise the atoms, switches and content of one test would carry over into the
    // next. The log is opened because the writers announce their files in it.
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
    }
    // Closes the log unit so that the next SetUp can open it afresh.
    void TearDown() override { rt::close(tavrex::log_unit); }

    // Fills the three places a group is kept in: the operators generated from the symbol, the
    // symbol as text, and the flag that SPGR was given. Setting only one of them leaves a mixed
    // state, which the TIDY test uses on purpose by giving the text alone.
    static void set_group(const std::string& symbol) {
        auto& s = tavrex::space_group_state;
        odx::Set_SpaceGroup(symbol, s.space_group);
        s.space_group_symbol = symbol;
        s.keyword_SPGR = true;
    }
    // Appends an atom directly to the global list, in the order of the calls. Members not set
    // here, such as the displacement, keep the defaults of the record.
    static void add_atom(const std::string& label, const std::string& typ, tavrex::Real3 x, float occ = 1.0f) {
        tavrex::atom_record a;
        a.label = label;
        a.typ = typ;
        a.coord = x;
        a.occ = occ;
        tavrex::atom_list_state.atoms.push_back(a);
    }
    // The six values are a, b, c and then the three angles in degrees. The flag is set with them
    // because the writers of solution inputs refuse to work when CELL was not given.
    static void set_cell(std::array<float, 6> p) {
        tavrex::cell_state.cell_parameters = p;
        tavrex::cell_state.keyword_CELL = true;
    }
};

TEST_F(Writers, FileNamesFollowTheStructureFileRead) {
    // The name is the part of the input before its first dot, an underscore, the tag and the
    // ending: Cu2O.cif with CIF gives Cu2O_CIF.KVS, and a.b.cif gives only a_CIF.KVS. A leading
    // dot leaves an empty first part. With no dot at all, the empty name included, the fixed name
    // is used and the tag is ignored.
    struct Case {
        const char* input;
        const char* tag;
        const char* kvs;
        const char* cfl;
        const char* tidy;
    } cases[] = {
        {"", "", "tavrex.KVS", "tavrex_.CFL", "tavrex_tidy.dat"},
        {"Cu2O.cif", "CIF", "Cu2O_CIF.KVS", "Cu2O_CIF.CFL", "Cu2O_CIF_tidy.dat"},
        {"a.b.cif", "CIF", "a_CIF.KVS", "a_CIF.CFL", "a_CIF_tidy.dat"},
        {".hidden.cif", "CIF", "_CIF.KVS", "_CIF.CFL", "_CIF_tidy.dat"},
        {"mycell.ins", "ins", "mycell_ins.KVS", "mycell_ins.CFL", "mycell_ins_tidy.dat"},
        {"nodot", "PCR", "tavrex.KVS", "tavrex_.CFL", "tavrex_tidy.dat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrex::writer_file_name(c.input, c.tag, ".KVS", "tavrex.KVS"), c.kvs);
        EXPECT_EQ(tavrex::writer_file_name(c.input, c.tag, ".CFL", "tavrex_.CFL"), c.cfl);
        EXPECT_EQ(tavrex::writer_file_name(c.input, c.tag, "_tidy.dat", "tavrex_tidy.dat"), c.tidy);
    }
    // The writers called below run in full, so they are given a cell before their file names are
    // checked.
    set_cell({5, 5, 5, 90, 90, 90});
    // An empty tag with the base name tavrex leads to the plain tavrex.ins, whatever follows the
    // first dot. The other calls take the tag into the name and an ending in capitals, and the
    // long base name is not cut.
    tavrex::create_INS_file("tavrex.ins.old", "");
    tavrex::create_INS_file("ab.cif", "CIF");
    tavrex::create_PCR_file("long_structure_name.cif", "CIF");
    tavrex::create_PCR_file("x.ins", "ins");
    for (const char* f : {"tavrex.ins", "ab_CIF.INS", "long_structure_name_CIF.PCR", "x_ins.PCR"})
        EXPECT_TRUE(rt::file_exists(f)) << f;
}

TEST_F(Writers, ViewerFileKeepsTheBondRulesOfItsElements) {
    set_cell({10, 11, 12, 90, 100, 90});
    set_group("P 21/c");
    add_atom("C1", "C", {0.1f, 0.2f, 0.3f});
    add_atom("O1", "O", {0.2f, 0.3f, 0.4f});
    add_atom("H1", "H", {0.15f, 0.25f, 0.35f});
    // This atom tests three limits of its line: the label is put in capitals and cut to six
    // characters, the charge is taken off the element, and 100.00000 needs nine characters in a
    // field of eight, which is therefore filled with stars.
    add_atom("Fe1a_long", "Fe3+", {-0.2f, 0.9f, 100.0f});
    add_atom("q3", "FE3", {0.5f, 0.5f, 0.5f});
    // Picks the bond rules out of the file in the order they were written. The comparisons below
    // therefore check their sequence as well as their text.
    auto conn_lines = [] {
        std::vector<std::string> c;
        for (const auto& l : odx_test::file_lines("tavrex.KVS"))
            if (l.rfind("CONN", 0) == 0) c.push_back(l);
        return c;
    };
    tavrex::create_kvs_file("", "");
    auto kvs = odx_test::file_lines("tavrex.KVS");
    EXPECT_GE(find_line(kvs, "ATOM FE1A_LFE   -0.20000  0.90000 ********  RADIUS 1."), 0);
    EXPECT_GE(find_line(kvs, "ATOM H1    H     0.15000  0.25000  0.35000  RADIUS 0.3"), 0);
    // The atom labelled q3 gets no line in the viewer file.
    EXPECT_LT(find_prefix(kvs, "ATOM Q3"), 0);
    // Rules appear for pairs of elements that are present, not for every possible pair: there is
    // none for Fe with Fe, Fe with H, O with O or H with H. Pairs with hydrogen reach to 1.4 and
    // have half the radius, those with iron reach to 2.6.
    std::vector<std::string> expected = {
        "CONN C   C   0.   1.7 RADIUS 1.",  "CONN C   O   0.   1.7 RADIUS 1.", "CONN C   H   0.   1.4 RADIUS 0.5",
        "CONN FE  C   0.   2.6 RADIUS 1.",  "CONN FE  O   0.   2.6 RADIUS 1.", "CONN O   H   0.   1.4 RADIUS 0.5"};
    EXPECT_EQ(conn_lines(), expected);

    // Without hydrogen the H atoms and the hydrogen rules go; with POLY the radii are 0.
    tavrex::writer_switches.kvs_option_NO_H = true;
    tavrex::writer_switches.kvs_option_POLY = true;
    tavrex::create_kvs_file("", "");
    kvs = odx_test::file_lines("tavrex.KVS");
    EXPECT_LT(find_prefix(kvs, "ATOM H1"), 0);
    EXPECT_EQ(conn_lines(), (std::vector<std::string>{"CONN C   C   0.   1.7 RADIUS 0.", "CONN C   O   0.   1.7 RADIUS 0.",
                                                       "CONN FE  C   0.   2.6 RADIUS 0.", "CONN FE  O   0.   2.6 RADIUS 0."}));
    // The polyhedron line closes the file. With no central atom chosen its name is written as
    // three question marks; the next call shows the label put in its place, in capitals.
    EXPECT_EQ(kvs.back(), "POLY ??? COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
    // The two switches set above are still on, as nothing resets them between calls in one test.
    // Only the central atom changes for the third file.
    tavrex::conn_request.label = "Fe1";
    tavrex::conn_request.central_element = "Fe";
    tavrex::create_kvs_file("", "");
    EXPECT_EQ(odx_test::file_lines("tavrex.KVS").back(), "POLY FE1 COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
}

TEST_F(Writers, ViewerBoxOfTheMoleculeSpansItsAtoms) {
    set_cell({10, 10, 10, 90, 90, 90});
    set_group("P 1");
    add_atom("C1", "C", {0.10f, 0.10f, -0.20f});
    add_atom("C2", "C", {0.90f, 0.90f, 0.90f});
    add_atom("Q1", "C", {0.50f, 0.95f, 0.5f});
    // For a single molecule the box is fitted to the atoms and the group line is turned into a
    // comment, so the viewer does not generate symmetry copies.
    tavrex::writer_switches.kvs_option_MOLE = true;
    tavrex::create_kvs_file("x.cif", "CIF");
    auto kvs = odx_test::file_lines("x_CIF.KVS");
    EXPECT_EQ(kvs[2], "! next line is commented : only the asymetric unit cell is drawn");
    EXPECT_EQ(kvs[3], "!SPACEG  P 1");
    // The lower limits are the smallest coordinates as they are, the upper ones the largest plus
    // 0.01: 0.90 becomes 0.91 in x and z. In y the limit is 0.96 because Q1 at 0.95 counts for the
    // box.
    EXPECT_EQ(kvs[5], "BOX    0.10    0.91    0.10    0.96   -0.20    0.91");
}

TEST_F(Writers, ShelxLatticeNumbers) {
    // The size of the number stands for the lattice type, here 1 for P, 2 for I, 3 for R, 4 for F,
    // 5 for A and 7 for C. A negative sign says that there is no inversion at the origin, so C 2/c
    // gives 7 and F d d 2 gives -4.
    struct Case {
        const char* group;
        int latt;
    } cases[] = {{"P 21/c", 1}, {"P 21 21 21", -1}, {"C 2/c", 7}, {"F d d 2", -4}, {"R -3", 3},
                 {"P 1", -1},   {"P -1", 1},        {"I 4/m", 2}, {"A m m 2", -5},
                 // Centric with the inversion off the origin: every operator is listed, and a
                 // positive LATT would add an inversion at the origin (another group).
                 {"P n n n:1", -1}, {"F d d d:1", -4}};
    for (const auto& c : cases) {
        set_group(c.group);
        EXPECT_EQ(tavrex::get_SHELX_nlatt(), c.latt) << c.group;
    }
    // A group record that was never filled must count as primitive without inversion, the same
    // answer as for P 1.
    tavrex::space_group_state.space_group = odx::Space_Group_Type{};
    EXPECT_EQ(tavrex::get_SHELX_nlatt(), -1);
}

TEST_F(Writers, InstructionFileSpeciesHydrogenAndDisplacements) {
    set_cell({7, 8, 9, 90, 95, 90});
    set_group("P 21/c");
    // The order of this list fixes the species numbers of the atom lines: C is 1, H is 2 and Hg is
    // 3.
    tavrex::take_species_content({"C", "H", "Hg"}, {8, 8, 4});
    tavrex::chemical_content.Z_unit = 4;
    tavrex::chemical_content.keyword_ZUNIT = true;
    tavrex::cell_state.cell_esd = {0.001f, 0.002f, 0.003f, 0, 0.01f, 0};
    // A wavelength of 0 means that none is known. The CELL line then shows 0.71073 in its place.
    tavrex::beam_state.wavelength = 0.0f;
    add_atom("C1", "C", {0.1f, 0.2f, 0.3f});
    add_atom("H1", "H", {0.2f, 0.2f, 0.3f});
    add_atom("Hg1", "Hg", {0.f, 0.f, 0.f}, 0.5f);
    add_atom("N1", "N", {0.3f, 0.3f, 0.3f});
    // The file holds U while the atom list holds B, with U = B / (8 * pi^2): 3.9478 / 78.957 =
    // 0.0500.
    tavrex::atom_list_state.atoms[0].cif_B = 3.9478f;
    // Only the atom lines of hydrogen are left out. H stays in SFAC and UNIT, so the numbers of
    // the species after it do not shift and Hg remains 3.
    tavrex::writer_switches.ins_option_NO_H = true;
    tavrex::create_INS_file("m.cif", "CIF");
    auto ins = odx_test::file_lines("m_CIF.INS");
    std::vector<std::string> head = {
        "TITL ",
        "CELL  0.71073   7.0000   8.0000   9.0000   90.000   95.000   90.000",
        "ZERR     4.00   0.0010   0.0020   0.0030    0.000    0.010    0.000",
        "LATT      1",
        "SYMM -x,y+1/2,-z+1/2" + std::string(35, ' '),
        "SFAC  C      H      Hg    ",
        "UNIT     8.0    8.0    4.0",
    };
    // Only the head of the file is compared as a block. P 21/c has four operators; the identity is
    // implied and LATT 1 supplies the inversion, so a single SYMM line is left, padded with 35
    // blanks to a text of 50 characters.
    EXPECT_EQ(std::vector<std::string>(ins.begin(), ins.begin() + 7), head);
    EXPECT_EQ(find_line(ins, "C1                  1   0.10000   0.20000   0.30000  11.00000   0.05000"), 13);
    EXPECT_EQ(ins[14], "Hg1                 3   0.00000   0.00000   0.00000  10.50000   0.03000");
    // Nitrogen is not among the species of the content. The atom is still written, with a question
    // mark where the number would be, and the lookup below returns 0 for it.
    EXPECT_EQ(ins[15], "N1                  ?   0.30000   0.30000   0.30000  11.00000   0.03000");
    EXPECT_EQ(ins[16], "HKLF  4");
    EXPECT_LT(find_prefix(ins, "H1 "), 0);
    // The default displacement is kept in the atom list.
    EXPECT_FLOAT_EQ(tavrex::atom_list_state.atoms[3].cif_B, 2.36871f);
    // The lookup counts from 1 and ignores the case of the symbol.
    EXPECT_EQ(tavrex::get_SFAC_number("HG"), 3);
    EXPECT_EQ(tavrex::get_SFAC_number("Hg"), 3);
    EXPECT_EQ(tavrex::get_SFAC_number("N"), 0);
}

TEST_F(Writers, KeywordFileWithContentSizeAndZ) {
    set_cell({5, 5, 5, 90, 90, 90});
    std::vector<std::string> symbols;
    std::vector<float> numbers;
    // Twelve species with the numbers 0, 1.5, 3 and so on give a long line, to show that the
    // content is neither cut nor broken over several lines.
    for (int i = 0; i < 12; ++i) symbols.push_back("S" + std::to_string(i)), numbers.push_back(1.5f * i);
    tavrex::take_species_content(symbols, numbers);
    tavrex::chemical_content.keyword_ZUNIT = true;
    tavrex::chemical_content.Z_unit = 2;
    tavrex::crystal_dimensions.keyword_SIZE = true;
    tavrex::crystal_dimensions.d = {0.1f, 0.25f, 0.3f};
    add_atom("Oxygen12", "O2-", {0.5f, 0.5f, 0.5f});
    tavrex::create_CFL_file("", "");
    auto cfl = odx_test::file_lines("tavrex_.CFL");
    ASSERT_EQ(cfl.size(), 7u);  // no WAVE and no SPGR line: neither was given
    EXPECT_EQ(cfl[2], "ZUNIT  2.0");
    EXPECT_EQ(cfl[3], "SIZE    0.100  0.250  0.300");
    // Five characters for the keyword and seven for each of the twelve species make 89. UNIT uses
    // the same width, which keeps each number below its symbol.
    EXPECT_EQ(cfl[4].size(), 5u + 12 * 7);
    EXPECT_EQ(cfl[4].substr(0, 19), "SFAC  S0     S1    ");
    EXPECT_EQ(cfl[5].substr(0, 19), "UNIT     0.0    1.5");
    // The label is cut to six characters, so Oxygen12 loses its number, while the charge of the
    // type O2- is kept.
    EXPECT_EQ(cfl[6], "ATOM Oxygen   O2-  0.50000  0.50000  0.50000  0.00000  1.00000");
}

// The SFAC and UNIT lines go with the content flag: a content without species gives the
// two keywords alone.
TEST_F(Writers, KeywordFileContentLinesWithoutSpecies) {
    set_cell({5, 5, 5, 90, 90, 90});
    tavrex::take_species_content({}, {});
    tavrex::create_CFL_file("", "");
    auto cfl = odx_test::file_lines("tavrex_.CFL");
    ASSERT_EQ(cfl.size(), 4u);
    EXPECT_EQ(cfl[2], "SFAC ");
    EXPECT_EQ(cfl[3], "UNIT ");
}

TEST_F(Writers, TidyInputMovesCoordinatesIntoTheCell) {
    set_cell({5, 6, 7, 90, 91, 90});
    // Only the text of the symbol is set, without operators or flag. That is enough for this
    // writer, which prints the text in capitals.
    tavrex::space_group_state.space_group_symbol = "p 21/c";
    add_atom("O1", "O", {-0.25f, 1.3f, 1.0f});
    add_atom("Fe12a", "Fe", {0.f, 0.f, 0.f}, 0.5f);
    add_atom("C3", "C", {-1.4f, 2.5f, 1.75f});
    tavrex::create_TIDY_file("x.ins", "INS");
    // One lattice translation at most: -1.4 and 2.5 stay outside the cell.
    std::vector<std::string> expected = {" P 21/C", "    5.0000    6.0000    7.0000   90.0000   91.0000   90.0000", "",
                                         "O1     0.75000   0.30000   1.00000   1.00000",
                                         "Fe12   0.00000   0.00000   0.00000   0.50000",
                                         "C3    -0.40000   1.50000   0.75000   1.00000", "END"};
    EXPECT_EQ(odx_test::file_lines("x_INS_tidy.dat"), expected);
    // The shift is made for the output only; the atom list still has -0.25 where the file shows
    // 0.75.
    EXPECT_FLOAT_EQ(tavrex::atom_list_state.atoms[0].coord[0], -0.25f);
}

TEST_F(Writers, NeutronControlFileTakesTheNeutronSettings) {
    set_cell({5, 5, 5, 90, 90, 90});
    // This has to be set before the writer is called, as it selects the job type, the wavelength,
    // the range and the profile values checked below.
    tavrex::beam_state.X_rays = false;
    add_atom("A", "Fe", {0.f, 0.f, 0.f});
    tavrex::create_PCR_file("tavrex.pcr", "");
    auto pcr = odx_test::file_lines("tavrex.pcr");
    // The lines are addressed by their position in the file, so a comment line added to or taken
    // from the written layout moves the indices after it.
    EXPECT_EQ(pcr[2].substr(0, 4), "   3");
    EXPECT_EQ(pcr[11], "  1  0.10  1.00  1.00  1.00  1.00    0.0000    0.0250  140.0000   0.000   0.000");
    EXPECT_EQ(pcr[19], "      50.000    0.000       0.000       0.000       0.000       0.000");
    EXPECT_EQ(pcr[24], "Phase #1:");
    EXPECT_EQ(pcr[28], "ZZZ             <--Space group symbol");  // no group was given
    EXPECT_EQ(pcr[30], "A               Fe    0.00000  0.00000  0.00000  0.00000  1.00000   0   0   0    0");
    EXPECT_EQ(pcr[36], "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
    EXPECT_EQ(pcr[34], "100.000000   0.01000   0.00000   0.00000   0.00000   0.00000       0");
    EXPECT_EQ(pcr[37], "   0.014600  -0.037500   0.047500   0.000000   0.000000   0.000000   0.000000    0");
}

TEST_F(Writers, SolutionInputsNeedCellGroupDataAndContent) {
    // The absence of the SIR97 file is checked after the first refusals, so files of earlier runs
    // must not be lying in the folder.
    for (const char* f : {"tavrex_SIR97.in", "tavrex_SHELXS.ins", "tavrex_SUPERFLIP.in"}) std::filesystem::remove(f);
    // Reads the log back from the disk. The log unit has to be flushed before a call, or messages
    // still in its buffer would not be counted.
    auto count_of = [](const std::string& text) {
        return count_prefix(odx_test::file_lines("tavrex.log"), text);
    };
    tavrex::chemical_content.keyword_CHEM = true;
    tavrex::create_files_to_solve();
    rt::flush(tavrex::log_unit);
    for (const char* program : {"SIR97", "SHELXS", "SUPERFLIP"})
        EXPECT_EQ(count_of(std::string("    >>> CELL keyword is mandatory to create an input file for ") + program + " <<<"),
                  1)
            << program;
    // Cell, group and reflection file are now given, which leaves the content as the only thing to
    // be refused. The two file names differ so that the output shows which of them is used where.
    set_cell({5, 6, 7, 90, 100, 90});
    set_group("P 21/c");
    tavrex::hkl_file_state.keyword_FILE = true;
    tavrex::HKL_arrays.HKL_file = "job.hkl";
    tavrex::HKL_arrays.HKL_SHELX_file = "job_SX.hkl";
    tavrex::create_SIR_file();
    rt::flush(tavrex::log_unit);
    // CHEM without ZUNIT is no content.
    EXPECT_EQ(count_of("    >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory to create an input "
                       "file SIR97 <<<"),
              1);
    EXPECT_FALSE(rt::file_exists("tavrex_SIR97.in"));

    tavrex::take_species_content({"C", "O"}, {24, 8});
    tavrex::chemical_content.content_text = "C 24 O 8";
    // No fractional Z is set in this test, and the ZERR line of the SHELXS file still has to show
    // 4.00.
    tavrex::chemical_content.Z_unit_int = 4;
    tavrex::writer_settings.temperature = 20.0f;
    // The programs treat an unknown wavelength differently: the SHELXS input shows 0.71073 in its
    // place, the SUPERFLIP input keeps 0.00000.
    tavrex::beam_state.wavelength = 0.0f;
    tavrex::create_files_to_solve();
    auto sir = odx_test::file_lines("tavrex_SIR97.in");
    ASSERT_EQ(sir.size(), 18u);
    // The job is named after the original reflection file, job.hkl, without its ending. The
    // reflections themselves are taken from job_SX.hkl, as the Reflections line shows.
    EXPECT_EQ(sir[1], "%structure job");
    EXPECT_EQ(sir[3], "%job job   in P 21/c");
    EXPECT_EQ(sir[5], "      Cell              5.00000     6.00000     7.00000    90.00000   100.00000    90.00000");
    // The content text has eight characters and is padded with 248 blanks to a fixed 256.
    EXPECT_EQ(sir[7], "      Content      " + std::string("C 24 O 8") + std::string(248, ' '));
    EXPECT_EQ(sir[8], "      Reflections  job_SX.hkl");
    EXPECT_EQ(sir[16], "      shelx  job.res");
    auto shelxs = odx_test::file_lines("tavrex_SHELXS.ins");
    std::vector<std::string> expected = {"TITL ",
                                         "CELL  0.71073   5.0000   6.0000   7.0000   90.000  100.000   90.000",
                                         "ZERR     4.00   0.0000   0.0000   0.0000    0.000    0.000    0.000",
                                         "LATT      1",
                                         "SYMM -x,y+1/2,-z+1/2" + std::string(35, ' '),
                                         "SFAC  C      O     ",
                                         "UNIT    24.0    8.0",
                                         "TEMP      20.",
                                         "PATT",
                                         "HKLF  4",
                                         "END"};
    EXPECT_EQ(shelxs, expected);
    auto flip = odx_test::file_lines("tavrex_SUPERFLIP.in");
    int sym = find_line(flip, "symmetry");
    ASSERT_GT(sym, 0);
    // The coordinates are named x1, x2 and x3 in this file and each operator is padded to 48
    // characters, 10 + 38 here and 20 + 28 in the next line.
    EXPECT_EQ(flip[sym + 1], "x1  x2  x3" + std::string(38, ' '));
    EXPECT_EQ(flip[sym + 2], "-x1  x2+1/2  -x3+1/2" + std::string(28, ' '));
    // Four lines lie between the two keywords: unlike the SHELXS input, this one lists the
    // identity and the inversion too.
    EXPECT_EQ(flip[sym + 5], "endsymmetry");
    EXPECT_GE(find_line(flip, "lambda    0.00000"), 0);
    EXPECT_GE(find_line(flip, "#composition C62 H46 N14 (cell content !)"), 0);
    EXPECT_EQ(flip.back(), "endf");
    EXPECT_EQ(flip[flip.size() - 2], "fbegin  job_SX.hkl");
    EXPECT_EQ(flip.size(), 53u);
}

TEST_F(Writers, HtmlLineToText) {
    // Tags are matched in capitals only, so h2 in small letters stays, and so does a closing P,
    // for which there is no rule. BR becomes one blank, the entity for a hard space two, and a
    // line with ADDRESS is emptied together with the text before the tag.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<H2>Crystal data</H2>", "*** Crystal data ***"},
        {"<TR><TD>a</TD><TD ALIGN=RIGHT>5.431</TD></TR>", "  a  5.431"},
        {"20&deg;C", "20 deg.C"},
        {"x &lt; y&nbsp;z", "x  <  y  z"},
        {"<h2>lower</h2>", "<h2>lower</h2>"},
        {"<P>one<BR>two</P>", "one two</P>"},
        {"<H3>Cell</H3>", " >> Cell"},
        {"text <ADDRESS>x</ADDRESS>", ""},
        {"<TH ALIGN='LEFT'>h</TH><TH>k</TH>", "h  k  "},
        // A removal restarts from the left: tags formed by the join go as well.
        {"<P<P>>x", "x"},
        {"<T<TT>T>y", "y"},
    };
    for (const auto& c : cases) {
        // The conversion works in place, so each case needs a string of its own to change.
        std::string line = c.html;
        tavrex::HTML_TO_TEXT(line);
        EXPECT_EQ(line, c.text) << c.html;
    }
}

}  // namespace

namespace {

const std::string report_data = std::string(TEST_DATA_DIR) + "/report/";

// a and c exchanged, b reversed: P 21/c becomes P 21/a with the new cell and coordinates.
// A keyword file run line by line acts as the keys typed at the prompt: the instruction
// file of the new group (the keyword file read whole from the menu writes TAVREX_new.ins).
TEST(WriterFiles, TransformedInstructionFileFromAKeywordFileAndThePrompt) {
    write_file("p21c.ins", odx_test::file_text(report_data + "p21c.ins"));
    // The rows of the matrix are the new axes in terms of the old: a' = c, b' = -b, c' = a.
    // Reversing b keeps the determinant at +1, so the axes stay right-handed and the cell 5 6 7
    // becomes 7 6 5 with the same volume.
    const std::string keywords = "READ_INS p21c.ins\nMAT 0 0 1 0 -1 0 1 0 0\n";
    // Used for both ways of starting the program, which have to give the same file and the same
    // messages. It deletes the file at its end, so the second use can only find what the second
    // run wrote.
    auto check = [&](const std::vector<std::string>& log, const char* how) {
        SCOPED_TRACE(how);
        auto transf = odx_test::file_lines("TAVREX_transf.ins");
        ASSERT_GE(transf.size(), 11u);
        EXPECT_EQ(transf[0], "TITL new space group: P 1 21/a 1");
        EXPECT_EQ(transf[1], "CELL  0.71073   7.0000   6.0000   5.0000  90.0000 100.0000  90.0000");
        EXPECT_EQ(transf[3], "LATT    1");
        EXPECT_EQ(transf[4], "SYMM -X+1/2,Y+1/2,-Z" + std::string(35, ' '));
        EXPECT_EQ(transf[7], "ZERR 4.00 0.001 0.001 0.001 0.000 0.010 0.000");  // a kept line of the file
        EXPECT_EQ(transf[8], "L.S. 10");
        EXPECT_EQ(transf[9], "FVAR   1.0000  0.5000");
        // The coordinates follow the axes: the new x is the old z, the new y the negative old y,
        // and the new z the old x.
        EXPECT_EQ(transf[10], "C1      1   0.30000  -0.20000   0.10000  11.00000   0.02000");
        EXPECT_FALSE(rt::file_exists("TAVREX_new.ins"));
        EXPECT_GE(find_line(log, "  > New Space group: P 1 21/a 1"), 0);
        EXPECT_GE(find_line(log, "   >> The TAVREX_transf.ins file has been created."), 0);
        std::filesystem::remove("TAVREX_transf.ins");
    };
    auto r = run_keywords(keywords);
    ASSERT_EQ(r.status, 0);
    check(r.log, "keyword file");

    // The same keywords are typed at the prompt this time. X and 0 after them bring the session to
    // its end, so the program does not wait for more input.
    write_file("input.txt", keywords + "X\n0\n");
    ASSERT_EQ(std::system(("'" + std::string(TAVREX_BINARY) + "' < input.txt > screen.txt 2>&1").c_str()), 0);
    std::vector<std::string> typed;
    // The first two characters of a log line are cut off, and shorter lines are kept whole. The
    // lines can then be searched for with the same texts as those of the keyword-file run.
    for (auto& line : odx_test::file_lines("tavrex.log")) typed.push_back(line.size() >= 2 ? line.substr(2) : line);
    check(typed, "typed");

    // A matrix that doubles the cell writes no instruction file.
    run_keywords("READ_INS p21c.ins\nMAT 2 0 0 0 1 0 0 0 1\n");
    EXPECT_FALSE(rt::file_exists("TAVREX_transf.ins"));
    EXPECT_FALSE(rt::file_exists("TAVREX_new.ins"));
}

// The uncertainties of the transformed cell follow from those of the file (5 6 7 90 100 90,
// 0.001 0.001 0.001 0 0.01 0): kept by the identity, permuted by an axis exchange,
// propagated for a' = a + c (7.8641 with 0.0012, beta' 38.7658 with 0.0084), and kept with
// the current cell, which a second matrix then transforms.
TEST(WriterFiles, TransformedCellCarriesItsUncertainties) {
    write_file("p21c.ins", odx_test::file_text(report_data + "p21c.ins"));
    // For a' = a + c the length is sqrt(25 + 49 + 70 * cos 100) = 7.8641. Its uncertainty joins
    // three parts, 0.48 * 0.001 from a, 0.78 * 0.001 from c and 0.00077 from beta (0.01 degrees in
    // radians), which add in squares to 0.0012.
    struct Case {
        const char* matrices;
        const char* cell;
        const char* zerr;
    } cases[] = {
        {"MAT 1 0 0 0 1 0 0 0 1\n", "CELL  0.71073   5.0000   6.0000   7.0000  90.0000 100.0000  90.0000",
         "ZERR     4.00   0.0010   0.0010   0.0010   0.0000   0.0100   0.0000"},
        {"MAT 0 0 1 0 -1 0 1 0 0\n", "CELL  0.71073   7.0000   6.0000   5.0000  90.0000 100.0000  90.0000",
         "ZERR     4.00   0.0010   0.0010   0.0010   0.0000   0.0100   0.0000"},
        {"MAT 1 0 1 0 1 0 0 0 1\n", "CELL  0.71073   7.8641   6.0000   7.0000  90.0000  38.7658  90.0000",
         "ZERR     4.00   0.0012   0.0010   0.0010   0.0000   0.0084   0.0000"},
        {"MAT 1 0 1 0 1 0 0 0 1\nMAT 0 0 1 0 -1 0 1 0 0\n",
         "CELL  0.71073   7.0000   6.0000   7.8641  90.0000  38.7658  90.0000",
         "ZERR     4.00   0.0010   0.0010   0.0012   0.0000   0.0084   0.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matrices);
        // A case that writes no file must fail at the size check and not pass on the result of the
        // matrix before it.
        std::filesystem::remove("TAVREX_transf.ins");
        auto r = run_keywords(std::string("READ_INS p21c.ins\n") + c.matrices);
        ASSERT_EQ(r.status, 0);
        auto transf = odx_test::file_lines("TAVREX_transf.ins");
        ASSERT_GE(transf.size(), 3u);
        EXPECT_EQ(transf[1], c.cell);
        EXPECT_EQ(transf[2], c.zerr);
    }
    std::filesystem::remove("TAVREX_transf.ins");
}

// The atom lines of the transformed file keep the U of the instruction file: a riding
// hydrogen keeps its code, an isotropic atom its U.
TEST(WriterFiles, TransformedInstructionFileKeepsTheUAsWritten) {
    write_file("ride.ins",
               "TITL riding\nCELL 0.71073 5.0 6.0 7.0 90 100 90\nLATT 1\nSYMM -X, Y+1/2, -Z+1/2\n"
               "SFAC C H\nUNIT 8 8\nFVAR 1.0\nC1    1   0.100000   0.200000   0.300000   11.00000   0.02500\n"
               "H1    2   0.150000   0.250000   0.350000   11.00000  -1.20000\nHKLF 4\nEND\n");
    std::filesystem::remove("TAVREX_transf.ins");
    // The matrix exchanges a and b and reverses c, which keeps the determinant at +1. The
    // coordinates change, so only the end of the atom lines is compared.
    auto r = run_keywords("READ_INS ride.ins\nMAT 0 1 0 1 0 0 0 0 -1\n");
    ASSERT_EQ(r.status, 0);
    auto transf = odx_test::file_lines("TAVREX_transf.ins");
    int c1 = find_prefix(transf, "C1 "), h1 = find_prefix(transf, "H1 ");
    ASSERT_GE(c1, 0);
    ASSERT_GE(h1, 0);
    EXPECT_EQ(transf[c1].substr(transf[c1].size() - 20), "  11.00000   0.02500");
    // The last 20 characters are two fields of ten, occupancy and U. The -1.2 means 1.2 times the
    // U of the atom it rides on; replacing it by a computed value would turn the riding hydrogen
    // into a free one.
    EXPECT_EQ(transf[h1].substr(transf[h1].size() - 20), "  11.00000  -1.20000");
    std::filesystem::remove("TAVREX_transf.ins");
}

// The browser of the settings gets the report as one argument; a browser that cannot
// start is not reported and the run goes on.
TEST(WriterFiles, DataCollectionReportInTheBrowserOfTheSettings) {
    write_file("nreport.html", "<H2>Crystal data</H2>\n");
    // cat in the place of a browser prints the file it is given, so the source of the report on
    // the screen proves that the name arrived as a usable argument.
    write_file("tavrex.ini", "[EXTERNAL APPLICATIONS]\nbrowser     = /bin/cat\n");
    auto r = run_keywords("READ_NREPORT BROWSE\n");
    EXPECT_GE(find_line(odx_test::file_lines("screen.txt"), "<H2>Crystal data</H2>"), 0);
    // With BROWSE the report goes to the browser and its text form is not written to the log.
    EXPECT_LT(find_line(r.log, "*** Crystal data ***"), 0);
    // A plain text file is a name that exists but cannot be started. The second READ_NREPORT in
    // the run after it shows that the keywords go on regardless.
    write_file("not_a_program", "text\n");
    write_file("tavrex.ini", "[EXTERNAL APPLICATIONS]\nbrowser     = not_a_program\n");
    auto bad = run_keywords("READ_NREPORT BROWSE\nREAD_NREPORT\n");
    EXPECT_EQ(find_prefix(bad.log, "  Unable to start"), -1);
    EXPECT_GE(find_line(bad.log, "*** Crystal data ***"), 0);
    // The settings file would otherwise be found by later runs in this folder.
    std::filesystem::remove("tavrex.ini");
}

}  // namespace

#include "tavrex/cif_archive/tavrex_report_accents.h"

namespace {

TEST(AccentTable, FourteenLowerCaseLettersAndTheirSequences) {
    // The table is set twice to show that a second call fills the same 14 places again and does
    // not append to them.
    tavrex::set_accent_table();
    tavrex::set_accent_table();
    const auto& t = tavrex::accent_table;
    ASSERT_EQ(t.count, 14);
    EXPECT_EQ(t.letter[2], "\xE9");
    EXPECT_EQ(t.sequence[2], "\\'e");
    EXPECT_EQ(t.letter[5], "\xEB");
    EXPECT_EQ(t.sequence[5], "\\\"e");
    EXPECT_EQ(t.letter[12], "\xE7");
    EXPECT_EQ(t.sequence[12], "\\,c");
    EXPECT_EQ(t.sequence[13], "\\~n");
    for (int i = 0; i < 14; ++i) {
        // A sequence is a backslash, the accent sign and the letter, three characters once the
        // escapes of the source text are resolved.
        EXPECT_EQ(t.sequence[i].size(), 3u);
        EXPECT_EQ(t.sequence[i][0], '\\');
        EXPECT_NE(t.letter[i], "\xC9");  // upper-case letters are not in the table
    }
}

}  // namespace

namespace {

// A structure read from a CIF: its species, Z and displacements go into the instruction
// file named after it, which reads back to the same cell, group and atoms.
TEST(WriterFiles, InstructionFileFromACif) {
    // The structure file is copied under a shorter name, since the output takes its own name from
    // it: dipyridyl.cif leads to dipyridyl_CIF.INS.
    write_file("dipyridyl.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    auto r = run_keywords("READ_CIF dipyridyl.cif\nCREATE_INS\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "   >> dipyridyl_CIF.INS file has been created."), 0);
    auto ins = odx_test::file_lines("dipyridyl_CIF.INS");
    ASSERT_GE(ins.size(), 14u);
    EXPECT_EQ(ins[1], "CELL  0.70932  15.8489   5.5008  23.1180   90.000   96.916   90.000");
    EXPECT_EQ(ins[2], "ZERR     8.00   0.0014   0.0005   0.0020    0.000    0.001    0.000");
    EXPECT_EQ(ins[5], "SFAC  C      H      N      S     ");
    EXPECT_EQ(ins[6], "UNIT    80.0   64.0   16.0   16.0");
    // N is the third symbol of the SFAC line, hence the 3. The U of the atom has to come through
    // unrounded to five decimals and appear again when the file is read back below.
    EXPECT_EQ(ins[13], "N1A                 3   0.41020   0.74970   0.05416  11.00000   0.03306");
    std::filesystem::rename("dipyridyl_CIF.INS", "back.ins");
    auto back = run_keywords("READ_INS back.ins\n");
    EXPECT_GE(find_line(back.log, "  . CELL:    15.8489    5.5008   23.1180   90.0000   96.9160   90.0000"), 0);
    EXPECT_GE(find_line(back.log, "     >> SPACE GROUP : P 1 21/c 1"), 0);
    EXPECT_GE(find_prefix(back.log, "    1 N1A  N      0.41020   0.74970   0.05416   1.00000   0.03306"), 0);
}

}  // namespace

namespace {

const std::string solution_data = std::string(TEST_DATA_DIR) + "/report/solution/";

// The program started with SOLVE_TO_INS and its answers typed on the keyboard.
run_result run_solve(const std::string& arguments, const std::string& answers) {
    // The answers are given through standard input, one per line, in the order the program asks
    // for them. The arguments are placed in the command without quotes, so "SOLVE_TO_INS ANIS"
    // reaches the program as two words.
    write_file("answers.txt", answers);
    run_result r;
    r.status = std::system(
        ("'" + std::string(TAVREX_BINARY) + "' " + arguments + " < answers.txt > screen.txt 2>&1").c_str());
    for (auto& line : odx_test::file_lines("tavrex.log")) r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
    return r;
}

// Puts the named files into the working folder under their own names, where the program looks for
// them. Names not listed stay absent, which the menu test below relies on.
void copy_solution_files(std::initializer_list<const char*> names) {
    for (const char* n : names) write_file(n, odx_test::file_text(solution_data + n));
}

TEST(SolutionJob, ShelxlJobFromTheSolutionAndTheCellOfTheExperiment) {
    copy_solution_files({"struct.cif", "import.res", "import.hkl"});
    // The answers are the temperature, whether atoms with a large U are to be skipped, and the
    // limit for it. 150K is turned into 150 - 273 = -123 degrees Celsius.
    auto r = run_solve("SOLVE_TO_INS ANIS", "150K\ny\n0.1\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(odx_test::file_lines("job.ins"), odx_test::file_lines(data + "solution_expected_job.ins"));
    // The reflections are taken over under the new name without any change, so the texts must be
    // equal to the last character.
    EXPECT_EQ(odx_test::file_text("job.hkl"), odx_test::file_text(solution_data + "import.hkl"));
    for (const char* l : {"  . CIF file : struct.cif", "  . RES file : import.res", "  . HKL file : import.hkl",
                          "  . Temperature (C):  -123.00", "  . U_threshold:  0.10",
                          "     2 atoms have been skipped (too large Uiso).",
                          "   >>> job.ins file for SHELXL has been created."})
        EXPECT_GE(find_line(r.log, l), 0) << l;
}

TEST(SolutionJob, TemperatureAnswers) {
    // RT stands for 20 and LT for 100 K, which is -173. An empty answer and 0.05 both end in 20. A
    // word that is no number, as warm, is refused and asked again, so the 25 on the next line is
    // taken.
    struct Case {
        const char* answer;
        const char* line;
    } cases[] = {{"RT", "  . Temperature (C):    20.00"},  {"LT", "  . Temperature (C):  -173.00"},
                 {"0.05", "  . Temperature (C):    20.00"}, {"", "  . Temperature (C):    20.00"},
                 {"-5.5", "  . Temperature (C):    -5.50"}, {"warm\n25", "  . Temperature (C):    25.00"}};
    copy_solution_files({"struct.cif", "import.res", "import.hkl"});
    for (const auto& c : cases) {
        // The second answer declines the skipping of atoms, so no limit is asked for.
        auto r = run_solve("CREATE_INS", std::string(c.answer) + "\nn\n");
        EXPECT_GE(find_line(r.log, c.line), 0) << c.answer;
        // Without skipping every atom is kept.
        EXPECT_GE(find_line(r.log, "  >> No skipped atoms due to large Uiso."), 0) << c.answer;
        EXPECT_EQ(count_prefix(odx_test::file_lines("job.ins"), "C1"), 2) << c.answer;
    }
}

TEST(SolutionJob, MenuOfTheSolutionsAndMissingExperimentCif) {
    // The first run needs an empty start: without struct.cif it has to stop with a message and
    // leave no job.ins.
    for (const char* n : {"struct.cif", "import.res", "import.hkl", "job.ins", "job.hkl"}) std::filesystem::remove(n);
    auto none = run_solve("SOLVE_TO_INS", "");
    EXPECT_GE(find_line(none.log, " >>> struct.cif does not exist !"), 0);
    EXPECT_FALSE(rt::file_exists("job.ins"));
    copy_solution_files({"struct.cif"});
    std::string res = odx_test::file_text(solution_data + "import.res");
    // The two REM lines supply what the menu shows in brackets for a solution, the group with its
    // figure and the R1 value. The second file has neither line and is listed with question marks.
    write_file("import_a.res", "REM SHELXT solution in P2(1)/c: R1 0.123\nREM R1 0.2031, Rweak 0.01\n" + res);
    write_file("import_b.res", "TITL import_a.res kept cell\nCELL 0.71073 7 8 9 90 91 90\nZERR 4 0 0 0 0 0 0\n"
                               "SFAC C H O\nFVAR 1\nC9 1 0.1 0.2 0.3 11 0.02\nHKLF 4\nEND\n");
    // Only the second solution has reflections, under its own base name. Choosing it must lead to
    // this file.
    write_file("import_b.hkl", "   0   0   1    5.0   1.0\n");
    // The 9 is outside the list and the x is no number, so both are refused. The 2 chooses
    // import_b.res, 20 is the temperature, and n declines the skipping of atoms.
    auto r = run_solve("SOLVE_TO_INS", "9\nx\n2\n20\nn\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "      1. import_a.res [P2(1)/c: R1 0.123 / R1 =  0.2031]"), 0);
    EXPECT_GE(find_line(r.log, "      2. import_b.res [? / R1 = ?]"), 0);
    // One showing at the start and one after each of the two refusals make three.
    EXPECT_EQ(count_prefix(r.log, "      1. import_a.res"), 3);  // shown again after each refused answer
    EXPECT_GE(find_line(r.log, "  . RES file : import_b.res"), 0);
    EXPECT_GE(find_line(r.log, "  . HKL file : import_b.hkl"), 0);
    auto job = odx_test::file_lines("job.ins");
    ASSERT_GE(job.size(), 3u);
    EXPECT_EQ(job[1], "CELL 0.71073 7 8 9 90 91 90");  // a title naming import_a.res keeps the cell
    EXPECT_EQ(job[2], "ZERR 4 0 0 0 0 0 0");
    EXPECT_EQ(odx_test::file_text("job.hkl"), "   0   0   1    5.0   1.0\n");
}

}  // namespace

namespace {

// Content given by CHEM: the solution inputs estimate Z and name the missing data file
// once per program; struct.cif follows. Content by SFAC/UNIT reaches the keyword file.
TEST(WriterFiles, ContentKeywordsReachTheWriters) {
    // No ZUNIT and no FILE are given. SOLVE must go on to struct.cif after naming the lacking data
    // file for the three programs, and the estimated Z is kept in the state, where CREATE_CFL
    // finds it.
    auto r = run_keywords("CELL 7 8 9 90 90 90\nSPGR P 21 21 21\nCHEM C6 H6\nATOM C1 C 0.1 0.2 0.3\nSOLVE\n"
                          "CREATE_CFL\n");
    ASSERT_EQ(r.status, 0);
    for (const char* program : {"SIR97", "SHELXS", "SUPERFLIP"})
        EXPECT_EQ(count_prefix(r.log, std::string("  >>> FILE keyword is mandatory to create an input file for ") +
                                          program + " <<<"),
                  1)
            << program;
    EXPECT_TRUE(rt::file_exists("struct.cif"));
    auto cfl = odx_test::file_lines("tavrex_.CFL");
    EXPECT_GE(find_line(cfl, "ZUNIT  6.0"), 0);
    EXPECT_LT(find_prefix(cfl, "SFAC"), 0);  // CHEM is no SFAC/UNIT content
    // This run gives no CHEM, only a list of species with their numbers, and its keyword file
    // replaces the one read above, which is why the lines are read again.
    run_keywords("CELL 7 8 9 90 90 90\nSFAC C H\nUNIT 24 24\nCREATE_CFL\n");
    cfl = odx_test::file_lines("tavrex_.CFL");
    EXPECT_GE(find_line(cfl, "SFAC  C      H     "), 0);
    EXPECT_GE(find_line(cfl, "UNIT    24.0   24.0"), 0);
}

}  // namespace

namespace {

// With the reflection file of FILE the SIR97 input names the job after it.
TEST(WriterFiles, SolutionInputOfTheReflectionFileRead) {
    // The third line, with indices 0 0 0, is the usual end mark of a reflection file and not a
    // reflection.
    write_file("job.hkl", "   1   0   0  100.00    1.00\n   0   1   0   50.00    1.00\n   0   0   0    0.00    0.00\n");
    auto r = run_keywords("CELL 7 8 9 90 90 90\nSPGR P 21 21 21\nFILE job.hkl\nSFAC C H\nUNIT 24 24\nSIR97\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "   >> tavrex_SIR97.in input file for SIR97 has been created"), 0);
    auto sir = odx_test::file_lines("tavrex_SIR97.in");
    ASSERT_EQ(sir.size(), 18u);
    EXPECT_EQ(sir[1], "%structure job");
    EXPECT_EQ(sir[6], "      Space        P 21 21 21");
    EXPECT_EQ(sir[8], "      Reflections  job.hkl");
    EXPECT_EQ(sir[16], "      shelx  job.res");
}

}  // namespace

namespace {

// The P4P keyword writes P4P.cif from the sections of the CIF writer; with no device
// set the file ends with the TMAX section.
TEST(WriterFiles, ImportCifOfAP4PJob) {
    write_file("sample.p4p", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/sample.p4p"));
    auto r = run_keywords("P4P sample.p4p\n");
    ASSERT_EQ(r.status, 0);
    int at = find_line(r.log, " > P4P.cif file has been created.");
    // More than 0 is needed because the line before the message is read next.
    ASSERT_GT(at, 0);
    EXPECT_EQ(r.log[at - 1], " ");
    auto cif = odx_test::file_lines("P4P.cif");
    EXPECT_GE(find_line(cif, "data_P4P"), 0);
    EXPECT_GE(find_prefix(cif, "_cell_length_a                          5.1234(5)"), 0);  // with its uncertainty
    // The position 0 makes this a test for how the last line begins; the value after the name is
    // left open.
    EXPECT_EQ(cif.back().rfind("_exptl_absorpt_correction_T_max", 0), 0u);
}

// The cell goes out with its deviations when deviations were given, zeros of CELL_ESD
// included, and in the plain form otherwise.
TEST(WriterFiles, ImportCifCellFormFollowsTheDeviationsGiven) {
    std::string p4p = odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/sample.p4p");
    // The line has to be found before it is cut out, since erasing from npos would throw. The
    // length runs up to and including the line end, so no empty line stays behind in the file.
    const std::size_t sd = p4p.find("CELLSD");
    ASSERT_NE(sd, std::string::npos);
    p4p.erase(sd, p4p.find('\n', sd) + 1 - sd);
    write_file("nosd.p4p", p4p);
    // Three forms of the same length: deviations given as zeros lead to four decimals without
    // brackets, none given to five decimals, and a real one of 0.0005 to 5.1234(5). A test for
    // zero alone could not tell the first two apart.
    struct Case {
        const char* keywords;
        std::string a_line;
    } cases[] = {
        {"CELL_ESD 0 0 0\nP4P nosd.p4p\n", std::string("_cell_length_a") + std::string(22, ' ') + "    5.1234"},
        {"P4P nosd.p4p\n", std::string("_cell_length_a") + std::string(22, ' ') + "   5.12340"},
        {"P4P sample.p4p\n", "_cell_length_a                          5.1234(5)"},
    };
    write_file("sample.p4p", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/sample.p4p"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywords);
        // The cases write the same file name, so the old result is removed before each run.
        std::filesystem::remove("P4P.cif");
        auto r = run_keywords(c.keywords);
        ASSERT_EQ(r.status, 0);
        auto cif = odx_test::file_lines("P4P.cif");
        EXPECT_GE(find_line(cif, c.a_line), 0);
    }
}

}  // namespace

namespace {

// A socket in the folder: the name is there, but no program can open it as a file.
struct socket_file {
    // -1 means that no socket was made; a test checks this before it relies on the name being
    // blocked.
    int fd = -1;
    std::string name;
    // Binding creates the name in the folder, so anything already there is removed first, or the
    // call would fail. The object has to live as long as the name is needed.
    explicit socket_file(const std::string& n) : name(n) {
        std::filesystem::remove_all(n);
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The structure was filled with zeros and one character is left over, so the path is
        // always ended properly; a name longer than the field would be cut.
        std::strncpy(a.sun_path, n.c_str(), sizeof a.sun_path - 1);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~socket_file() {
        if (fd >= 0) ::close(fd);
        // Closing the socket does not remove its name from the folder, so this is done apart.
        std::filesystem::remove(name);
    }
};

// Looks for the text anywhere in a line, as the system's messages have other words around the part
// that is known here.
bool holds(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// A file that cannot be opened, read or replaced ends the run with the system's message: no
// message of our own, no claim that the file was written, and the keywords after it are not run.
TEST(WriterFiles, AFileThatCannotBeOpenedOrReplacedEndsTheRun) {
    // The three obstacles stop different steps: a folder cannot be opened for writing, a socket
    // exists but cannot be opened for reading, and an immutable file can be read but not replaced
    // by the edited copy.
    enum class in_the_way { folder, socket, immutable };
    // The system message is what must appear in the log, and created is the text that must not. An
    // empty created means that there is no such text to look for.
    struct Case {
        const char* what;
        in_the_way how;
        const char* file;
        const char* keywords;
        const char* system_message;
        const char* created;
    };
    const std::string abin = "TITL job\nCELL 0.71073 5 5 5 90 90 90\nL.S. 10 511\nFVAR 1.0\nHKLF 4\nEND\n";
    const Case cases[] = {
        {"transformed file", in_the_way::folder, "TAVREX_transf.ins",
         "READ_INS p21c.ins\nMAT 0 0 1 0 -1 0 1 0 0\nWRITE_CELL\n", "open 'TAVREX_transf.ins'",
         "The TAVREX_transf.ins file has been created."},
        {"copy with ABIN", in_the_way::folder, "ABIN.ins", "EXPERT\nABIN job\nWRITE_CELL\n", "open 'ABIN.ins'",
         "ABIN keyword has been added"},
        {"unreadable instruction file", in_the_way::socket, "job.ins", "EXPERT\nABIN job\nWRITE_CELL\n",
         "open 'job.ins'", "does not exist"},
        {"instruction file not replaced", in_the_way::immutable, "job.ins", "EXPERT\nABIN job\nWRITE_CELL\n",
         "replace 'job.ins'", "ABIN keyword has been added"},
        {"import CIF", in_the_way::folder, "P4P.cif", "P4P sample.p4p\nWRITE_CELL\n", "open 'P4P.cif'",
         "P4P.cif file has been created."},
        {"data-collection report", in_the_way::socket, "nreport.html", "READ_NREPORT\nWRITE_CELL\n",
         "open 'nreport.html'", ""},
    };
    write_file("p21c.ins", odx_test::file_text(report_data + "p21c.ins"));
    write_file("sample.p4p", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/sample.p4p"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written anew before each case, because an earlier one may have left a
        // socket's gap or a changed text in its place. The socket and immutable cases then put
        // their obstacle on top of it.
        write_file("job.ins", abin);
        std::filesystem::remove_all("ABIN.ins");
        run_result r;
        if (c.how == in_the_way::folder) {
            std::filesystem::remove_all(c.file);
            std::filesystem::create_directory(c.file);
            r = run_keywords(c.keywords);
            std::filesystem::remove_all(c.file);
        } else if (c.how == in_the_way::socket) {
            // The socket takes the place of the file until the end of this block, so the run has
            // to happen inside it.
            socket_file s(c.file);
            ASSERT_GE(s.fd, 0);
            r = run_keywords(c.keywords);
        } else {
            // Setting the attribute needs rights and a file system that supports it. Where it
            // fails, the case is left out with a note and does not count as an error.
            if (!odx_test::set_immutable(c.file, true)) {
                std::cout << "[ note ] no immutable files here: " << c.what << " not tried\n";
                continue;
            }
            r = run_keywords(c.keywords);
            // The attribute is cleared right after the run, otherwise the next case could neither
            // rewrite nor remove the file.
            odx_test::set_immutable(c.file, false);
            // When the replacement fails the original must still be there with its old text, and
            // the check for ABIN.ins below shows that the copy made for it was taken away.
            EXPECT_EQ(odx_test::file_text("job.ins"), abin);
        }
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(holds(r.log, c.system_message));
        if (*c.created) {
            EXPECT_FALSE(holds(r.log, c.created));
        }
        EXPECT_FALSE(holds(r.log, "!! Unable to"));
        // The echo of the last keyword would show that the run had gone on after the failure.
        EXPECT_EQ(find_line(r.log, "    >> Input command: WRITE_CELL"), -1);
        EXPECT_FALSE(rt::file_exists("ABIN.ins"));
    }
}

}  // namespace
