// gdensmap's job record saved as densmap's input file and read back: the written
// lines, densmap's run on them (it reads the same values, as its map file shows), the
// reader's handling of the densmap language, and the dialogs' effect on names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "densmap/map_file/density_map_file.h"
#include "gdensmap/gdensmap_input.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/string_utilities.h"

using namespace gdensmap;
namespace fs = std::filesystem;

namespace {

// Read in binary so that byte comparisons also see the line ends. A file that cannot be opened
// gives an empty string, not an error.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the next call opens it. An older file of the name is replaced.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// The lines come without their newline and count from zero; blanks at the end of a line are kept,
// which the padded lines below depend on.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Only the label is set, not the chemical symbol, which the reader has to work out when the job
// comes back.
odx::Atom_Type atom(const std::string& label, float x, float y, float z, float occ) {
    odx::Atom_Type a;
    a.Label = label;
    a.Coords = {x, y, z};
    a.Occ = occ;
    // The written atom lines have no place for Biso. The odd value 0.7 makes that loss visible:
    // after reading back it is 0.
    a.Biso = 0.7f;
    return a;
}

// A job on the small P -1 model of densmap's own tests.
void set_pm1_job() {
    // The job and the flags are module state shared by the tests, so each job starts from a fresh
    // record with the flags down.
    Input_Data = Input_Data_Type{};
    Error_Flag = Dialog_Cancelled = Data_Modified = false;
    Input_Kind = 0;
    Input_Data_Type& d = Input_Data;
    d.Title = "Two Atoms in P -1";
    d.Cell.lengths = {5.0f, 6.0f, 7.0f};
    d.Cell.angles = {90.0f, 100.0f, 90.0f};
    d.Spg_Symbol = "P -1";
    d.Atoms.N_Atoms = 2;
    d.Atoms.Atoms = {atom("Fe1", 0.1f, 0.2f, 0.3f, 1.0f), atom("O1", 0.5f, 0.5f, 0.5f, 0.0f)};
    d.Fourier_Type = 1;
    d.Grid = {16, 16, 32};  // densmap's grids are powers of two
    d.F000 = 12.5f;
    d.Scale = 1.25f;
    d.S_Min = 0.05f;
    d.S_Max = 0.6f;
    d.Sigma_Cut = 0.0f;
    // The place in the array is the item and the value its column in the reflections file, 0 for
    // an item that is not there: h k l in columns 1 to 3, fo in 4, fc in 5 and the phase in 6.
    d.Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
    d.Reflections_File = "pm1.fou";
    // 3 asks for both lists, atoms and distances; the distances alone are 2.
    d.List_Option = 3;
    d.D_Min = 1.0f;
    d.D_Max = 3.5f;
    d.D_Max_Angles = 3.0f;
    d.Number_Of_Peaks = 4;
    d.Search_Peaks = 1;
}

// Runs the writer with a dialog that answers at once with the given name. The name is captured by
// value, and the writer may still complete it: "job" is saved as job.inp.
void save_as(const std::string& name) {
    Save_File_Dialog = [name](std::string_view, std::string_view, std::string& chosen) {
        chosen = name;
        return true;
    };
    Write_Input_File();
    // The dialog is module state too; it is taken away so that it does not answer for a later
    // test.
    Save_File_Dialog = nullptr;
}

// The reader works on a channel that is already open, so opening and closing belong to the caller.
// A failed ASSERT leaves only this helper, and the calling test goes on.
void read_back(const std::string& name) {
    ASSERT_TRUE(rt::open_read(Input_Unit, name).ok());
    Read_Input_File();
    rt::close(Input_Unit);
}

// Input_Data is not reset here: what the reader leaves alone survives from one text to the next,
// and the last part of the language test relies on it.
void read_text(const std::string& text) {
    write_file("r.inp", text);
    read_back("r.inp");
}

}  // namespace

TEST(GdensmapInput, SavedJobHasItsLayoutDensmapReadsItAndTheReaderGetsItBack) {
    set_pm1_job();
    // The job names its reflections file without a directory, so the data must lie in the working
    // directory before densmap runs.
    write_file("pm1.fou", read_file(std::string(TEST_DATA_DIR) + "/../../../densmap/tests/data/pm1.fou"));
    save_as("job");
    ASSERT_FALSE(Error_Flag);
    EXPECT_EQ(Input_Data.Input_File, "job.inp");
    EXPECT_EQ(read_file("job.inp"), read_file(std::string(TEST_DATA_DIR) + "/job_expected.inp"));

    // densmap runs on it to a normal end and stores in its map what it read.
    ASSERT_EQ(rt::run_program({DENSMAP_PATH, "job.inp"}), 0);
    bool finished = false;
    // The closing message is looked for anywhere in the listing, as part of a line, so text around
    // it does not matter.
    for (const std::string& l : lines_of("job.fout")) finished |= l.find("densmap Program finished OK") != std::string::npos;
    EXPECT_TRUE(finished);
    densmap::Density_Map_Record m;
    ASSERT_EQ(densmap::Read_Density_Map_File("job.bin", m, 62), densmap::Map_Block::None);
    // A reference, not a copy: once the job is cleared and read back further down, d shows what
    // the reader stored, while saved keeps the values that were written.
    const Input_Data_Type& d = Input_Data;
    EXPECT_EQ(m.Grid, d.Grid);
    EXPECT_EQ(m.Columns, d.Columns);
    EXPECT_EQ(m.Fourier_Type, d.Fourier_Type);
    EXPECT_EQ(m.List_Option, d.List_Option);
    EXPECT_FLOAT_EQ(m.F000, d.F000);
    EXPECT_FLOAT_EQ(m.Scale, d.Scale);
    // densmap narrows the s range to that of the reflections inside it.
    EXPECT_GE(m.S_Min, d.S_Min);
    // With the limits 0.05 and 0.6, the stored range may only shrink inwards; equality with the
    // job would be too strict.
    EXPECT_LE(m.S_Max, d.S_Max);
    EXPECT_LT(m.S_Min, m.S_Max);
    EXPECT_FLOAT_EQ(m.D_Min, d.D_Min);
    EXPECT_FLOAT_EQ(m.D_Max, d.D_Max);
    EXPECT_FLOAT_EQ(m.D_Max_Angles, d.D_Max_Angles);
    EXPECT_EQ(m.Number_Of_Peaks, d.Number_Of_Peaks);
    EXPECT_EQ(m.Reflections_File, "pm1.fou");
    EXPECT_FLOAT_EQ(m.Cell.angles[1], 100.0f);
    ASSERT_EQ(m.Atoms.N_Atoms, 2);
    EXPECT_EQ(odx::Lower_Case(m.Atoms.Atoms[0].Label), "fe1");

    // gdensmap's reader gets the same values back, as the file keeps them.
    const Input_Data_Type saved = Input_Data;
    // Cleared first, so that a value the reader fails to set shows up as a default instead of the
    // old job's value.
    Input_Data = Input_Data_Type{};
    read_back("job.inp");
    EXPECT_FALSE(Error_Flag);
    // The reader turns the title and the labels into lower case, but the space group symbol into
    // upper case.
    EXPECT_EQ(d.Title, "two atoms in p -1");
    EXPECT_EQ(d.Cell.lengths, saved.Cell.lengths);
    EXPECT_EQ(d.Cell.angles, saved.Cell.angles);
    EXPECT_EQ(d.Spg_Symbol, "P -1");
    EXPECT_EQ(d.Fourier_Type, saved.Fourier_Type);
    EXPECT_EQ(d.Grid, saved.Grid);
    EXPECT_FLOAT_EQ(d.F000, saved.F000);
    EXPECT_FLOAT_EQ(d.Scale, saved.Scale);
    EXPECT_FLOAT_EQ(d.S_Min, saved.S_Min);
    EXPECT_FLOAT_EQ(d.S_Max, saved.S_Max);
    EXPECT_EQ(d.Columns, saved.Columns);
    EXPECT_EQ(d.Reflections_File, "pm1.fou");
    EXPECT_EQ(d.Binary_Output, 1);
    EXPECT_EQ(d.Binary_File, "");
    EXPECT_EQ(d.List_Option, 3);
    EXPECT_FLOAT_EQ(d.D_Min, saved.D_Min);
    EXPECT_FLOAT_EQ(d.D_Max, saved.D_Max);
    EXPECT_FLOAT_EQ(d.D_Max_Angles, saved.D_Max_Angles);
    EXPECT_EQ(d.Number_Of_Peaks, 4);
    EXPECT_EQ(d.Search_Peaks, 1);
    ASSERT_EQ(d.Atoms.N_Atoms, 2);
    EXPECT_EQ(d.Atoms.Atoms[0].Label, "fe1");
    // The file holds only the label "fe1"; the symbol, with its capital, is derived from it by the
    // reader.
    EXPECT_EQ(d.Atoms.Atoms[0].Chem_Symbol, "Fe");
    EXPECT_EQ(d.Atoms.Atoms[0].Coords, saved.Atoms.Atoms[0].Coords);
    EXPECT_FLOAT_EQ(d.Atoms.Atoms[0].Occ, 1.0f);
    EXPECT_FLOAT_EQ(d.Atoms.Atoms[0].Biso, 0.0f);
    // An occupancy of 0 is not written at all. It comes back as 0 because that is what the reader
    // gives an atom line without one.
    EXPECT_FLOAT_EQ(d.Atoms.Atoms[1].Occ, 0.0f);

    // Written again from what was read, the file differs only in the case of the
    // title and labels, and is then a fixed point of writing and reading.
    save_as("again.inp");
    EXPECT_EQ(odx::Lower_Case(read_file("again.inp")), odx::Lower_Case(read_file("job.inp")));
    read_back("again.inp");
    save_as("again2.inp");
    // The second round starts from text already in lower case, so here the bytes must agree
    // without folding the case.
    EXPECT_EQ(read_file("again2.inp"), read_file("again.inp"));
}

TEST(GdensmapInput, WrittenLinesFollowTheJob) {
    // Each case changes one thing in the standard job and names whole lines that must or must not
    // appear, leading and trailing blanks included.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each gets the job to change as its argument.
        void (*change)(Input_Data_Type&);
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Some expected lines follow from field widths. The atoms file name fills 150 characters,
    // "my.atm" and 144 blanks. F000 has ten characters with four decimals: 1.0e7 would need
    // thirteen, 10000000.0000, and becomes asterisks, while the scale beside it still prints.
    // "Label6" keeps its first four letters.
    const std::vector<Case> cases = {
        {"no atoms: no atoms section", [](Input_Data_Type& d) { d.Atoms = {}; }, {}, {" !---- Atoms list ----!"}},
        {"atoms file instead of the list", [](Input_Data_Type& d) { d.Atoms_File = "my.atm"; },
         {" File atom my.atm" + std::string(144, ' ')}, {" !---- Atoms list ----!"}},
        {"label cut to 4, occupancy 0 and below not written",
         [](Input_Data_Type& d) { d.Atoms.Atoms = {atom("Label6", 0.25f, 0, 1, -1.0f), atom("O1", 0, 0, 0, 0.5f)}; },
         {" Atom  Labe  0.2500  0.0000  1.0000", " Atom  O1    0.0000  0.0000  0.0000   0.500"}, {}},
        {"a zero extent leaves the grid to densmap", [](Input_Data_Type& d) { d.Grid = {64, 64, 0}; }, {},
         {" Grid   64  64   0"}},
        {"tiny s range not written", [](Input_Data_Type& d) { d.S_Min = 0.0f; d.S_Max = 0.00005f; }, {},
         {" Reflec Srange     0.0000    0.0001"}},
        {"upper s limit alone", [](Input_Data_Type& d) { d.S_Min = 0.0f; d.S_Max = 0.5f; },
         {" Reflec Srange     0.0000    0.5000"}, {}},
        {"sigma cut", [](Input_Data_Type& d) { d.Sigma_Cut = 3.0f; }, {" Reflec Sigma     3.0000"}, {}},
        {"equal columns, fo before fc", [](Input_Data_Type& d) { d.Columns = {1, 2, 3, 4, 4, 0, 5, 0, 12}; },
         {" Form h k l fo fc ph"}, {}},
        {"no columns", [](Input_Data_Type& d) { d.Columns = {}; }, {" Form h k l fo fc phase"}, {}},
        {"distances only", [](Input_Data_Type& d) { d.List_Option = 2; }, {" List dist   1.000  3.500  3.000"},
         {" List atom"}},
        {"no list, no peaks", [](Input_Data_Type& d) { d.List_Option = 0; d.Number_Of_Peaks = 0; }, {},
         {" !---- Additional List ----!", " !---- Search Peaks ----!"}},
        {"user synthesis", [](Input_Data_Type& d) { d.Fourier_Type = 7; }, {" Fourier user"}, {" Fourier fobs"}},
        {"unknown synthesis writes no line", [](Input_Data_Type& d) { d.Fourier_Type = 9; }, {},
         {" Fourier fobs"}},
        {"large F000 in asterisks", [](Input_Data_Type& d) { d.F000 = 1.0e7f; }, {" F000 **********    1.2500"}, {}},
    };
    for (const Case& c : cases) {
        // The job is rebuilt for each case, since the change before it, such as an emptied atom
        // list, would otherwise carry over.
        set_pm1_job();
        c.change(Input_Data);
        save_as("w.inp");
        const std::vector<std::string> lines = lines_of("w.inp");
        for (const std::string& l : c.present)
            EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << c.what << ": missing [" << l << "]";
        for (const std::string& l : c.absent)
            EXPECT_EQ(std::find(lines.begin(), lines.end(), l), lines.end()) << c.what << ": unexpected [" << l << "]";
        // The second line is padded to 88 characters in each of these cases, whatever else the job
        // leaves out.
        EXPECT_EQ(lines[1].size(), 88u) << c.what;
    }
    // Without atoms the section lines 9 and 11 are adjacent.
    set_pm1_job();
    Input_Data.Atoms = {};
    save_as("w.inp");
    // Index 9 is the tenth line. With atoms in the job, their section would stand before the
    // Fourier heading and push it down.
    EXPECT_EQ(lines_of("w.inp")[9], " !---- Fourier Calculations ----!");
}

TEST(GdensmapInput, DialogsDecideTheNames) {
    // A name with a "." anywhere stays; the save dialog is preset from the map file.
    set_pm1_job();
    Input_Kind = 1;
    // The preset is cut at the first dot, not the last: "run.v2.bin" becomes "run" and then
    // "run.inp".
    Input_Data.Binary_File = "run.v2.bin";
    std::string preset;
    // The writer passes its proposal in through name and takes the answer from the same string, so
    // the proposal is copied out before it is overwritten.
    Save_File_Dialog = [&](std::string_view title, std::string_view filter, std::string& name) {
        EXPECT_EQ(title, "Save Input Data");
        EXPECT_EQ(filter, "Fourier Input File|*.inp|");
        preset = name;
        // This name already has a dot, so no .inp is added to it.
        name = "job.old";
        return true;
    };
    Write_Input_File();
    EXPECT_EQ(preset, "run.inp");
    EXPECT_EQ(Input_Data.Input_File, "job.old");
    EXPECT_TRUE(fs::exists("job.old"));

    // A blank reflections name is asked for; a cancelled dialog leaves ".fou".
    Input_Data.Reflections_File.clear();
    // The save dialog set above is still in place, so only the answer for the reflections name
    // changes in the next two writes.
    Open_File_Dialog = [](std::string_view title, std::string_view, std::string&) {
        EXPECT_EQ(title, "Load Reflections File");
        return false;
    };
    Write_Input_File();
    // A cancelled dialog does not stop the write: the extension is added to the blank name, and
    // the job is saved with that.
    EXPECT_EQ(Input_Data.Reflections_File, ".fou");
    // The newlines on both sides make this a match of the whole line, not of a part of a longer
    // name.
    EXPECT_NE(read_file("job.old").find("\n File fou .fou\n"), std::string::npos);
    Input_Data.Reflections_File.clear();
    Open_File_Dialog = [](std::string_view, std::string_view, std::string& name) {
        name = "data/refl";
        return true;
    };
    Write_Input_File();
    EXPECT_EQ(Input_Data.Reflections_File, "data/refl.fou");
    Open_File_Dialog = nullptr;

    // A file that cannot be created: the flag, the names already completed.
    Save_File_Dialog = [](std::string_view, std::string_view, std::string& name) {
        // The directory does not exist, so the file cannot be created. The extension is added
        // before the attempt, which is why the job keeps the completed name after the failure.
        name = "no_such_dir/job";
        return true;
    };
    // Lowered first, so that the flag seen below can only come from this write.
    Error_Flag = false;
    Write_Input_File();
    EXPECT_TRUE(Error_Flag);
    EXPECT_EQ(Input_Data.Input_File, "no_such_dir/job.inp");
    EXPECT_EQ(Error_Message, "Cannot open the input file");

    // Cancelled: nothing written, the modification mark dropped.
    Save_File_Dialog = [](std::string_view, std::string_view, std::string& name) {
        name = "cancelled.inp";
        // The dialog fills in a name and still returns false: the return value decides, not the
        // name.
        return false;
    };
    // Raised by hand to show that cancelling drops it even though nothing was saved.
    Data_Modified = true;
    Write_Input_File();
    EXPECT_TRUE(Dialog_Cancelled);
    EXPECT_FALSE(Data_Modified);
    EXPECT_FALSE(fs::exists("cancelled.inp"));
    Save_File_Dialog = nullptr;
}

TEST(GdensmapInput, ReaderTakesTheDensmapLanguage) {
    set_pm1_job();
    // The texts below have no line for this field, so the value must survive the read.
    Input_Data.Code_File = "keep";
    // Keywords are taken in either case, shortened or with leading blanks. Several lines are odd
    // on purpose: a cell of three numbers, ranges with the larger limit first, a matrix spread
    // over three lines and a grid line after the end.
    read_text(
        "! a comment\n\n"
        "  TITLE   My Map\n"
        "cell 3 4 5\n"
        "spgr f m -3 m:abcdefghij\n"
        "fourier patterson fcsq\n"
        "refl sran 0.6 0.1\n"
        "refl sigma 2.5\n"
        "form h k l fobs fcalc phase\n"
        "list dist 3.2 0.5\n"
        "list atom\n"
        "file bin mymap\n"
        "file fou refl.fou extra\n"
        "f000 7\n"
        "tran matr 1 0 0\n"
        "0 1 0\n"
        "0 0 2\n"
        "atom o1 0.1 0.2 0.3 0.4 0.5\n"
        "atom Si2 0.5 0.5 0.5 0.75\n"
        "end\n"
        "grid 1 2 3\n");
    const Input_Data_Type& d = Input_Data;
    EXPECT_FALSE(Error_Flag);
    EXPECT_EQ(d.Title, "my map");
    // Three numbers are too few for a cell, and the line is passed over without an error. The
    // result is 0, not the 5 of the standard job, so the reader cleared the cell before it began.
    EXPECT_EQ(d.Cell.lengths[0], 0.0f);
    // The symbol is put in upper case and cut to twelve characters, the last three being ABC.
    EXPECT_EQ(d.Spg_Symbol, "F M -3 M:ABC");
    EXPECT_EQ(d.Fourier_Type, 5);
    // The limits were given as 0.6 0.1 and are put in order.
    EXPECT_FLOAT_EQ(d.S_Min, 0.1f);
    EXPECT_FLOAT_EQ(d.S_Max, 0.6f);
    EXPECT_FLOAT_EQ(d.Sigma_Cut, 2.5f);
    // The columns follow the order of the words on the form line: fobs is the fourth word, fcalc
    // the fifth and phase the sixth, which goes to the seventh place of the array.
    EXPECT_EQ(d.Columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
    EXPECT_EQ(d.List_Option, 3);
    EXPECT_FLOAT_EQ(d.D_Min, 0.5f);
    EXPECT_FLOAT_EQ(d.D_Max, 3.2f);
    // The list line gives two distances only. They are sorted to 0.5 and 3.2, and the limit for
    // angles takes the larger one.
    EXPECT_FLOAT_EQ(d.D_Max_Angles, 3.2f);
    EXPECT_EQ(d.Binary_File, "mymap.bin");
    EXPECT_EQ(d.Binary_Output, 1);
    // Only the first word after the keyword is the name; "extra" is dropped.
    EXPECT_EQ(d.Reflections_File, "refl.fou");
    EXPECT_FLOAT_EQ(d.F000, 7.0f);
    // With F000 alone on its line the scale is 1, not the 1.25 of the job before.
    EXPECT_FLOAT_EQ(d.Scale, 1.0f);
    EXPECT_EQ(d.Transformation_Matrix[2][2], 2.0f);
    EXPECT_EQ(d.Transformation_Matrix[0][0], 1.0f);
    EXPECT_EQ(d.Grid, (std::array<int, 3>{0, 0, 0}));  // after "end"
    EXPECT_EQ(d.Code_File, "keep");
    ASSERT_EQ(d.Atoms.N_Atoms, 2);
    EXPECT_EQ(d.Atoms.Atoms[0].Label, "o1");
    EXPECT_FLOAT_EQ(d.Atoms.Atoms[0].Occ, 0.0f);  // five numbers
    EXPECT_EQ(d.Atoms.Atoms[1].Label, "si2");
    // Four numbers after the label are the coordinates and the occupancy, so 0.75 is taken here.
    EXPECT_FLOAT_EQ(d.Atoms.Atoms[1].Occ, 0.75f);

    // Lines that stop the read with the flag; what came before stays.
    struct Stop {
        const char* text;
    } stops[] = {{"atom 1 0.1 0.2 0.3\n"}, {"atom o1 0.1 0.2\n"}, {"grid 32 32\n"}, {"scan\n"},
                 {"form\n"},               {"refl smax\n"},       {"list dist 3.2\n"}, {"tran matr\n1 0 0\n0 1\n0 0 1\n"}};
    // Each bad line stands between a good atom and a good grid line. A grid still at 0 shows that
    // the read stopped before the last line, and atom c9 shows that the part already read was
    // kept.
    for (const Stop& s : stops) {
        read_text(std::string("atom c9 0 0 0\n") + s.text + "grid 8 8 8\n");
        EXPECT_TRUE(Error_Flag) << s.text;
        EXPECT_EQ(Input_Data.Grid[0], 0) << s.text;
        // The count is left open upwards, because the test only promises that the first atom is
        // still there.
        ASSERT_GE(Input_Data.Atoms.N_Atoms, 1) << s.text;
        EXPECT_EQ(Input_Data.Atoms.Atoms[0].Label, "c9") << s.text;
    }

    // No atom lines keep the previous atoms; list options combine either way; a file
    // without "end" is read to its end; nine numbers are the matrix by rows.
    read_text("list atom\nlist dist\nfour user\ntran matr 1 2 3 4 5 6 7 8 9\ngrid 16 16 20\n");
    // The flag was up after the last bad text and nothing here lowers it, so the reader itself
    // must clear it at the start.
    EXPECT_FALSE(Error_Flag);
    EXPECT_EQ(Input_Data.Atoms.Atoms[0].Label, "c9");
    EXPECT_EQ(Input_Data.List_Option, 3);
    EXPECT_EQ(Input_Data.Fourier_Type, 6);
    // By rows, the second row begins with the fourth number.
    EXPECT_EQ(Input_Data.Transformation_Matrix[1][0], 4.0f);
    EXPECT_EQ(Input_Data.Grid, (std::array<int, 3>{16, 16, 20}));
    read_text("title\nfile atom " + std::string(120, 'x') + "\n");
    // A title line without text takes the program's own heading instead of staying blank.
    EXPECT_EQ(Input_Data.Title, " !****  densmap Maps Calculations Program ****!");
    // A name of 120 characters is cut to 110 without an error.
    EXPECT_EQ(Input_Data.Atoms_File, std::string(110, 'x'));
}
