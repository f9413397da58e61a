// wtensora's input form: the record behind it, the reading of <code>.smb into it, its
// check, and the writing of Tensora's input file with the block of representations.
#include <filesystem>
#include <fstream>

#include "gui/kit.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tensora/pir_database.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "wtensora/wtensora.h"

namespace wtensora {

namespace {

namespace ft = odx::ftext;

// One channel number serves the whole output: Write_Smb_File opens and closes it, write_line
// writes to it, and Write_Irreps_Block receives it so that its block lands in the same file.
constexpr int Smb_Channel = 10;
// The enum is unscoped over int, so its names pass directly as field numbers to the gui calls and
// compare with the plain int given to Update_Atom_Rows.
enum Field : int {
    Code_Field = 1002,
    Directory_Field = 1022,
    Title_Field = 1004,
    Group_Field = 1006,
    K_Grid = 1007,
    Zone_Field = 1012,
    Polar_Radio = 1015,
    Axial_Radio = 1016,
    Full_Box = 1025,
    Extended_Box = 1028,
    Atoms_Spinner = 1020,
    Sublattice_Box = 1026,
    Cell_Box = 1017,
    Atom_Grid = 1013,
    Short_Box = 1027,
};

// The text is shortened before it is trimmed, so leading blanks use up part of the n characters.
// Check_Form therefore shifts symbols and labels left before cutting them.
std::string cut(std::string_view s, std::size_t n) { return ft::trimmed(s.substr(0, std::min(n, s.size()))); }

// The text without its first word, left-adjusted.
std::string without_first_word(std::string_view line) {
    // Only a blank ends the first word. "KVEC 0 0 0.5 GM" gives "0 0 0.5 GM", and a line of a
    // single word gives an empty string.
    const std::string_view t = ft::skip_blanks(line);
    const std::size_t end = t.find(' ');
    return end == std::string_view::npos ? std::string() : ft::adjustl(t.substr(end));
}

std::vector<float> numbers_of(std::string_view text) {
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    // GETNUM reports failure through a shared flag, so a leftover error must be cleared first. A
    // failed reading returns an empty vector, which callers recognise by testing the size.
    odx::Reset_String_Error();
    odx::GETNUM(text, v, iv, n);
    if (odx::String_Error_Flag) n = 0;
    v.resize(static_cast<std::size_t>(std::max(n, 0)));
    return v;
}

// "Atom #" and the number as a list write puts it into the 14 characters after it.
std::string row_label(int i) { return "Atom #" + ft::trimmed(ft::fit(rt::format_list(i), 14)); }

void label_rows(int n) {
    for (int i = 1; i <= n; ++i) gui::WGridLabelRow(Atom_Grid, i, row_label(i));
}

// Atom_Count is both the number of atoms and the index of the next free entry. Atoms beyond the
// tenth are dropped without a message, which keeps the index inside the array.
void append_atom(const std::string& symbol, const std::array<float, 3>& x) {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    if (f.Atom_Count >= Max_Atoms) return;  // the form holds ten atoms
    f.Atoms[f.Atom_Count++] = {cut(symbol, 4), x};
}

// The name of an atom's sublattice: its symbol up to the first "_" (blank without one).
std::string sublattice_name(const std::string& symbol) {
    // Read_Smb_Into_Form builds such symbols from the name, "_" and the position number, so "Fe_2"
    // gives back "Fe". Write_Smb_File groups atoms by this result.
    const std::size_t u = symbol.find('_');
    return u == std::string::npos ? std::string() : symbol.substr(0, u);
}

void write_line(const std::string& line) { rt::write_record(Smb_Channel, line); }

}  // namespace

// Only part of the record is reset. Suite_Directory, Separator and Database_Loaded keep their
// values, and so do Full_PIR, Extended, Short_Output and Sublattices.
void Reset_Form_Data() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    f.Title.clear();
    f.Space_Group.clear();
    f.Code.clear();
    f.Code_With_Directory.clear();
    f.Working_Directory.clear();
    f.Check_Failed = false;
    f.K = {0, 0, 0};
    f.Zone_Label.clear();
    f.Polar = 1;
    f.Cell = 0;
    f.Atom_Count = 0;
    for (Atom_Entry& a : f.Atoms) a = Atom_Entry{};
}

// Copies the record into the dialog; Check_Form goes the other way. The dialog must be selected
// first, because the calls that follow name only a field.
void Fill_Form() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    gui::WDialogSelect(Form_Dialog);
    gui::WDialogPutString(Code_Field, f.Code);
    // the form shows the folder the program works in (Browse changes it at the next check)
    gui::IOsDirName(f.Working_Directory);
    gui::WDialogPutString(Directory_Field, f.Working_Directory);
    gui::WDialogPutString(Title_Field, f.Title);
    gui::WDialogPutString(Group_Field, f.Space_Group);
    for (int c = 0; c < 3; ++c) gui::WGridPutCellReal(K_Grid, 1, c + 1, f.K[c]);
    gui::WDialogPutString(Zone_Field, f.Zone_Label);
    gui::WDialogPutRadioButton(f.Polar == 1 ? Polar_Radio : Axial_Radio);
    gui::WDialogPutCheckBox(Full_Box, f.Full_PIR == 1);
    gui::WDialogPutCheckBox(Extended_Box, f.Extended == 1);
    gui::WDialogPutCheckBox(Short_Box, f.Short_Output == 1);
    gui::WDialogPutCheckBox(Cell_Box, f.Cell == 1);
    gui::WDialogPutCheckBox(Sublattice_Box, f.Sublattices == 1);
    gui::WDialogPutInteger(Atoms_Spinner, f.Atom_Count);
    // Without atoms the grid is only disabled; its row count and cells are left as they were.
    if (f.Atom_Count == 0) {
        gui::WDialogFieldState(Atom_Grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(Atom_Grid, gui::FieldEnabled);
    gui::WGridRows(Atom_Grid, f.Atom_Count);
    for (int i = 0; i < f.Atom_Count; ++i) {
        gui::WGridLabelRow(Atom_Grid, i + 1, row_label(i + 1));
        gui::WGridPutCellString(Atom_Grid, i + 1, 1, f.Atoms[i].Symbol);
        // Column 1 holds the symbol, so coordinates 0 to 2 go to columns 2 to 4. Check_Form reads
        // the cells with the same offsets.
        for (int c = 0; c < 3; ++c) gui::WGridPutCellReal(Atom_Grid, i + 1, c + 2, f.Atoms[i].X[c]);
    }
}

// Changes only the grid, not Atom_Count in the record. The count reaches the record in Check_Form,
// which also limits it to Max_Atoms.
void Update_Atom_Rows(int changed_field) {
    if (changed_field != Atoms_Spinner) return;
    int n = 0;
    gui::WDialogGetInteger(Atoms_Spinner, n);
    if (n <= 0) {
        gui::WGridRows(Atom_Grid, 3);
        gui::WDialogFieldState(Atom_Grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(Atom_Grid, gui::FieldEnabled);
    gui::WGridRows(Atom_Grid, n);
    label_rows(n);
}

void Select_Working_Directory() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    std::string dir = f.Working_Directory;
    gui::WSelectDir(0, dir, "Select Working Directory");
    gui::WDialogSelect(Form_Dialog);
    // A cancelled selection keeps the old folder. A chosen one is only stored here: the program
    // changes to it in Check_Form, and a Fill_Form before that replaces it with the current
    // folder.
    if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) f.Working_Directory = ft::trimmed(dir);
    gui::WDialogPutString(Directory_Field, f.Working_Directory);
}

// Sets only the names; Read_Smb_Into_Form then opens the file from Code_With_Directory. With "/"
// as separator, "/data/fe.smb" gives Code_With_Directory "/data/fe" and Code "fe".
void Select_Input_File() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    std::string name;
    gui::WSelectFile("Tensora Input File|*.smb|", gui::LoadDialog, name, "wtensora Interface");
    gui::WDialogSelect(Form_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    f.Open_Selection = ft::trimmed(name);
    const std::size_t dot = f.Open_Selection.rfind('.');
    f.Code_With_Directory = dot == std::string::npos ? f.Open_Selection : f.Open_Selection.substr(0, dot);
    const std::size_t p = f.Code_With_Directory.rfind(f.Separator);
    f.Code = p == std::string::npos ? f.Code_With_Directory : f.Code_With_Directory.substr(p + 1);
}

void Read_Smb_Into_Form() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    if (ft::is_blank(f.Code_With_Directory)) return;
    const std::string name = ft::trimmed(f.Code_With_Directory) + ".smb";
    std::ifstream in(name);
    if (!in) {
        odx::Show_Error("File not exists");
        return;
    }
    // Atoms are appended during the read, so the count must start at zero or a second read would
    // add to the first. The two flags are set only by their own lines, so a missing line means
    // off. Title, group and K-vector keep their old values if the file lacks them.
    f.Atom_Count = 0;
    f.Full_PIR = 0;
    f.Extended = 0;
    // Short output after every read, with or without a SHORT_OUTPUT line.
    f.Short_Output = 1;
    std::string raw;
    // The main loop and the SUBL block both read through this function, so position lines are
    // consumed by their block and not taken for keywords. A carriage return from Windows line ends
    // is removed before the cut to 80 characters.
    auto next = [&](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = cut(line, 80);
        return true;
    };
    while (next(raw)) {
        const std::string line = ft::adjustl(raw);
        // Four upper-cased characters decide the keyword, so "TITLE" and "title" both match TITL,
        // and "BASIR" matches BASI.
        const std::string key = odx::Upper_Case(line.substr(0, std::min<std::size_t>(4, line.size())));
        if (key == "TITL") {
            f.Title = without_first_word(line);
        } else if (key == "SPGR" || line.rfind("GEN ", 0) == 0 || odx::Upper_Case(line.substr(0, 4)) == "GEN ") {
            f.Space_Group = without_first_word(line);
        } else if (key == "FULL") {
            f.Full_PIR = 1;
        } else if (key == "EXTE") {
            f.Extended = 1;
        } else if (key == "KVEC") {
            const std::string rest = without_first_word(line);
            // The last word is the zone label and the words before it are the vector: "KVEC 0.5 0
            // 0 X" gives label "X" and K = (0.5, 0, 0). K changes only when exactly three numbers
            // are read.
            const std::size_t last = rest.find_last_of(' ');
            const std::string label = last == std::string::npos ? rest : rest.substr(last + 1);
            f.Zone_Label = label.substr(0, std::min<std::size_t>(2, label.size()));
            const auto v = numbers_of(last == std::string::npos ? std::string() : rest.substr(0, last));
            if (v.size() == 3) f.K = {v[0], v[1], v[2]};
        } else if (key == "BASI") {
            // The defaults come first, because the line names only departures from them: plain
            // "BASIR" means polar without CEL.
            f.Polar = 1;
            f.Cell = 0;
            if (line.find("AXIAL") != std::string::npos) f.Polar = 0;
            if (line.find("CEL") != std::string::npos) f.Cell = 1;
        } else if (key == "ATOM") {
            f.Sublattices = 0;
            const std::string rest = without_first_word(line);
            const std::string symbol = rest.substr(0, rest.find(' '));
            // The symbol stands twice on an ATOM line, as Write_Smb_File writes it, so two words
            // are dropped before the numbers: "Fe1 Fe1 0.25 0 0.5" leaves "0.25 0 0.5". An atom
            // without exactly three numbers is skipped.
            const auto v = numbers_of(without_first_word(without_first_word(rest)));
            if (v.size() == 3) append_atom(symbol, {v[0], v[1], v[2]});
        } else if (key == "SUBL") {
            f.Sublattices = 1;
            const std::string rest = without_first_word(line);
            const std::string symbol = cut(rest.substr(0, rest.find(' ')), 4);
            const auto v = numbers_of(without_first_word(rest));
            // The first number after the name says how many position lines follow. "SUBL Fe 2"
            // takes the next two lines and stores them as Fe_1 and Fe_2.
            const int n = v.empty() ? 0 : static_cast<int>(v[0]);
            for (int i = 1; i <= n; ++i) {
                std::string position;
                // If the file ends inside the block, the positions read so far are kept.
                if (!next(position)) break;
                const auto x = numbers_of(position.size() > 4 ? position.substr(4) : std::string());
                // A position without three numbers sits at the origin.
                std::array<float, 3> at{};
                // Numbers that were read fill the leading coordinates and the others stay 0.
                // Unlike a short ATOM line, a short position still yields an atom.
                for (std::size_t c = 0; c < 3 && c < x.size(); ++c) at[c] = x[c];
                append_atom(ft::trimmed(symbol) + "_" + std::to_string(i), at);
            }
        }
    }
    Fill_Form();
}

// Copies the dialog into the record. The check goes on after a failure, so each failing group
// shows its own message, and the outcome is left in Check_Failed.
void Check_Form() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    gui::WDialogSelect(Form_Dialog);
    f.Check_Failed = false;
    auto failed = [&](const char* message) {
        odx::Show_Error(message);
        f.Check_Failed = true;
    };
    // An error left by earlier calls is fetched and dropped here, so that it is not blamed on the
    // code field.
    gui::WInfoError(gui::ErrorLast);
    std::string text;
    gui::WDialogGetString(Code_Field, text);
    f.Code = ft::adjustl(text);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || f.Code.empty())
        failed("Codefil isn't defined, please enter a code for files!");
    gui::WDialogGetString(Directory_Field, text);
    f.Working_Directory = ft::adjustl(text);
    // Write_Smb_File opens its file by a name built from Code alone, so for a bare code this
    // change decides the folder it lands in. An empty field keeps the current folder.
    if (!f.Working_Directory.empty()) gui::IOsDirChange(f.Working_Directory);
    // Drops an error from the directory field or the folder change, which would otherwise be
    // reported as a missing space group.
    gui::WInfoError(gui::ErrorLast);
    gui::WDialogGetString(Title_Field, text);
    f.Title = cut(text, 80);
    gui::WDialogGetString(Group_Field, text);
    f.Space_Group = cut(ft::adjustl(text), 80);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || f.Space_Group.empty()) failed("Space Group isn't defined");
    for (int c = 0; c < 3; ++c) {
        // Starts from the stored component, so a call that delivers no value leaves K as it was.
        double v = f.K[c];
        gui::WGridGetCellReal(K_Grid, 1, c + 1, v);
        f.K[c] = static_cast<float>(v);
    }
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) failed("K-Vector isn't defined");
    gui::WDialogGetString(Zone_Field, text);
    f.Zone_Label = cut(odx::Upper_Case(ft::adjustl(text)), 2);
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || f.Zone_Label.empty()) failed("Brillouin zone isn't defined");
    bool on = false;
    // Reading one button of the pair is enough: when Polar_Radio is off, the record gets 0, which
    // stands for axial.
    gui::WDialogGetRadioButton(Polar_Radio, on);
    f.Polar = on ? 1 : 0;
    gui::WDialogGetCheckBox(Full_Box, on);
    f.Full_PIR = on;
    gui::WDialogGetCheckBox(Extended_Box, on);
    f.Extended = on;
    gui::WDialogGetCheckBox(Short_Box, on);
    f.Short_Output = on;
    gui::WDialogGetCheckBox(Cell_Box, on);
    f.Cell = on;
    gui::WDialogGetCheckBox(Sublattice_Box, on);
    f.Sublattices = on;
    gui::WDialogGetInteger(Atoms_Spinner, f.Atom_Count);
    // The count bounds the index into Atoms below, so it must be limited before the loop; an entry
    // of 12 becomes 10.
    f.Atom_Count = std::clamp(f.Atom_Count, 0, Max_Atoms);
    for (int i = 0; i < f.Atom_Count; ++i) {
        gui::WGridGetCellString(Atom_Grid, i + 1, 1, text);
        f.Atoms[i].Symbol = cut(ft::adjustl(text), 4);
        for (int c = 0; c < 3; ++c) {
            double v = 0.0;
            gui::WGridGetCellReal(Atom_Grid, i + 1, c + 2, v);
            f.Atoms[i].X[c] = static_cast<float>(v);
        }
    }
    // One query covers the errors since the zone label was checked, including those of the
    // buttons, boxes and spinner.
    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) failed("Maybe some cells on Atoms informations aren't defined");
}

// Folder of the database of representations, with its separator: the suite directory,
// else the installed data beside the program, else the data folder of the build.
static std::string Database_Directory(const Smb_Form_Data_Type& f) {
    if (!ft::is_blank(f.Suite_Directory)) return ft::trimmed(f.Suite_Directory) + f.Separator;
    return rt::suite_directory() + "/";
}

// The database must be readable before Tensora's input file is begun: a failed load
// would leave a file cut after its first lines.
static bool Database_Readable(const std::string& name) {
    // With an error code the file test returns false on a file system error instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    std::ifstream in(name);
    // An empty file opens without error, so the first character is peeked at to reject it.
    return in && in.peek() != std::ifstream::traits_type::eof();
}

// Writes from the record alone, so dialog entries must have passed through Check_Form first. The
// name is relative to the current folder unless Code carries a path, as after Write_Smb_File_As.
void Write_Smb_File() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    const std::string name = ft::trimmed(f.Code) + ".smb";
    // The database matters only when representations are requested, and a loaded one is not tested
    // again. An unreadable database ends the program, while an output file that cannot be opened
    // only ends this call.
    if ((f.Full_PIR == 1 || f.Extended == 1) && !f.Database_Loaded) {
        const std::string database = Database_Directory(f) + "PIR_data.txt";
        if (!Database_Readable(database)) {
            odx::Show_Error("The database of irreducible representations " + database +
                            " cannot be read: " + name + " is not written");
            rt::stop_program(1);
        }
    }
    if (!rt::open_write(Smb_Channel, name).ok()) {
        odx::Show_Error("The file " + name + " cannot be written");
        return;
    }
    write_line("TITLE " + ft::trimmed(f.Title));
    if (f.Short_Output == 1) write_line("SHORT_OUTPUT");
    // A comma in the text selects the GEN line, otherwise SPGR is written. Read_Smb_Into_Form puts
    // both back into Space_Group.
    if (f.Space_Group.find(',') != std::string::npos) write_line("GEN  " + ft::trimmed(f.Space_Group));
    else write_line("SPGR  " + ft::trimmed(f.Space_Group));
    if (f.Full_PIR == 1 || f.Extended == 1) {
        bool written = false;
        const std::string dir = Database_Directory(f);
        // Full_PIR takes precedence when both flags are set; the extra last argument is passed
        // only for Extended alone.
        if (f.Full_PIR == 1)
            tensora::Write_Irreps_Block(Smb_Channel, dir, f.Space_Group, f.K, f.Database_Loaded, written);
        else
            tensora::Write_Irreps_Block(Smb_Channel, dir, f.Space_Group, f.K, f.Database_Loaded, written,
                                        std::string("Extended_Little_Group"));
        if (!written) write_line("! Warning! The writing of the Irreps from the database PIR_data failed! ");
    }
    // The blank before the label keeps it a separate word, which the reader relies on when it
    // splits off the last word.
    write_line("KVEC " + rt::format("(3f8.4)", f.K[0], f.K[1], f.K[2]) + " " + ft::pad(f.Zone_Label, 2));
    write_line(std::string("BASIR") + (f.Polar == 0 ? " AXIAL" : "") + (f.Cell == 1 ? " CEL" : ""));
    if (f.Sublattices == 0) {
        for (int i = 0; i < f.Atom_Count; ++i) {
            const Atom_Entry& a = f.Atoms[i];
            write_line("ATOM " + ft::pad(a.Symbol, 4) + " " + ft::pad(a.Symbol, 4) +
                       rt::format("(3f9.5)", a.X[0], a.X[1], a.X[2]));
        }
    } else {
        int i = 0;
        // Each pass handles one run of neighbouring atoms with the same sublattice name: Fe_1,
        // Fe_2, O_1 give "SUBL Fe" with 2 and "SUBL O" with 1. Equal names that are not adjacent
        // give separate blocks. An atom always matches itself, so j passes i and the loop ends.
        while (i < f.Atom_Count) {
            const std::string name_of = sublattice_name(f.Atoms[i].Symbol);
            int j = i;
            while (j < f.Atom_Count && sublattice_name(f.Atoms[j].Symbol) == name_of) ++j;
            write_line("SUBL " + ft::pad(name_of, 4) + rt::format("(i6)", j - i));
            for (int m = i; m < j; ++m)
                write_line("At   " + rt::format("(3f9.5)", f.Atoms[m].X[0], f.Atoms[m].X[1], f.Atoms[m].X[2]));
            i = j;
        }
    }
    rt::close(Smb_Channel);
}

void Write_Smb_File_As() {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    // Cleared before the dialog opens, so it stays empty after a cancelled selection.
    f.Save_As_Selection.clear();
    std::string name;
    gui::WSelectFile("Tensora Input File|*.smb|", gui::SaveDialog, name, "wtensora Interface");
    gui::WDialogSelect(Form_Dialog);
    // A cancelled selection writes nothing.
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    f.Save_As_Selection = ft::trimmed(name);
    const std::size_t dot = f.Save_As_Selection.rfind('.');
    f.Code_With_Directory = dot == std::string::npos ? f.Save_As_Selection : f.Save_As_Selection.substr(0, dot);
    // Here Code keeps the folder, unlike in Select_Input_File, because Write_Smb_File builds the
    // file name from Code. The extension was removed since that function adds ".smb" itself.
    f.Code = f.Code_With_Directory;
    Write_Smb_File();
}

}  // namespace wtensora
