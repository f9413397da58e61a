/*
 * Writes the global job record as a keyword text file and reads such a file back into it. The two
 * directions share Input_Data and the channel Input_Unit: the writer opens and closes the channel
 * itself, while the reader expects it open, starts at its current position and leaves it open.
 * Reading goes line by line through a Reader, which picks a handler by the first four characters,
 * stores most values straight into Input_Data and keeps atoms apart until the loop has ended. A
 * malformed line can therefore stop the read with earlier values already in place, and the caller
 * learns of it through Error_Flag.
 */
#include "gdensmap/gdensmap_input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace gdensmap {

namespace ftext = odx::ftext;

namespace {

bool has_dot(std::string_view s) { return s.find('.') != std::string_view::npos; }

void line(int unit, std::string_view text) { rt::write(unit, "(A)", text); }

}  // namespace

// A blank text still raises the flag and leaves the message empty, which is the form a silent
// failure takes.
void Report_Error(std::string_view text) {
    Error_Flag = true;
    Error_Message = std::string(ftext::trim_right(text));  // whole: it names a file
}

// ------------------------------------------------------------------ writer
std::string Column_List(const std::array<int, 9>& columns) {
    static constexpr std::array<std::string_view, 9> tags{"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};
    std::string list;
    // The outer loop runs over file positions and the inner one over quantities, so the tags come
    // out in file order. With h, k, l at 1 to 3, ph at 4 and fo at 5 the list is "h k l ph fo "; a
    // quantity at 0 matches no position and is left out.
    for (int i = 1; i <= 9; ++i) {
        for (std::size_t c = 0; c < 9; ++c) {
            if (columns[c] != i) continue;
            list += tags[c];
            list += ' ';
        }
    }
    // The longer word "phase" reads back correctly because Reader::form compares only two
    // characters, "ph".
    if (ftext::is_blank(list)) list = "h k l fo fc phase";
    return ftext::pad(list, 150);
}

// The section headings begin with "!" after one blank; the reader left-adjusts a line before it
// tests for "!", so it skips them.
void Write_Input_Lines(int unit) {
    const Input_Data_Type& d = Input_Data;
    line(unit, " !---- Title ----!");
    rt::write(unit, "(A,A)", " Title  ", ftext::pad(d.Title, 80));
    line(unit, " ");
    line(unit, " !---- Cell Parameters ----!");
    rt::write(unit, "(A,3F8.4,3F8.2)", " Cell ", d.Cell.lengths, d.Cell.angles);
    line(unit, " ");
    line(unit, " !---- Space Group ----!");
    rt::write(unit, "(A,A)", " Spgr ", ftext::pad(d.Spg_Symbol, 20));
    line(unit, " ");
    // A named atoms file takes precedence: the atoms held in memory are then not listed.
    if (!ftext::is_blank(d.Atoms_File)) {
        line(unit, " !---- Atoms file ----!");
        // The width is at least 150 but grows with the name, so that a long path is not cut.
        rt::write(unit, "(A,A)", " File atom ", ftext::pad(d.Atoms_File, std::max<std::size_t>(150, d.Atoms_File.size())));
        line(unit, " ");
    } else if (d.Atoms.N_Atoms >= 1) {
        line(unit, " !---- Atoms list ----!");
        // The count is limited to the records present, so a larger N_Atoms cannot index past the
        // vector.
        const int n = std::min<int>(d.Atoms.N_Atoms, static_cast<int>(d.Atoms.Atoms.size()));
        for (int i = 0; i < n; ++i) {
            const odx::Atom_Type& a = d.Atoms.Atoms[static_cast<std::size_t>(i)];
            const std::string head = ftext::cat({" Atom  ", ftext::pad(a.Label, 4)});
            // A zero occupancy is left out and comes back as zero, since Reader::atom sets 0 when
            // it finds three numbers.
            if (a.Occ > 0.0f)
                rt::write(unit, "(A,3F8.4,F8.3)", head, a.Coords, a.Occ);
            else
                rt::write(unit, "(A,3F8.4)", head, a.Coords);
        }
        line(unit, " ");
    }
    line(unit, " !---- Fourier Calculations ----!");
    static constexpr std::array<std::string_view, 7> kinds{
        " Fourier fobs",           " Fourier fcalc", " Fourier difference", " Fourier patterson fosq",
        " Fourier patterson fcsq", " Fourier aabb",  " Fourier user"};
    // Types outside 1 to 7 write no Fourier line, and the reader then keeps its default of 1.
    if (d.Fourier_Type >= 1 && d.Fourier_Type <= 7) line(unit, kinds[static_cast<std::size_t>(d.Fourier_Type - 1)]);
    // Leaving the line out is how "no user grid" is stored: the reader starts from 0, 0, 0.
    if (d.Grid[0] > 0 && d.Grid[1] > 0 && d.Grid[2] > 0) rt::write(unit, "(A,3I4)", " Grid ", d.Grid);
    rt::write(unit, "(A,2F10.4)", " F000 ", d.F000, d.Scale);
    // Limits within 0.0001 of zero count as unset. Both are written as soon as one is set, because
    // the reader refuses an srange line without exactly two numbers.
    if (std::fabs(d.S_Min) > 1.0e-4f || std::fabs(d.S_Max) > 1.0e-4f)
        rt::write(unit, "(A,2F10.4)", " Reflec Srange ", d.S_Min, d.S_Max);
    if (std::fabs(d.Sigma_Cut) > 1.0e-4f) rt::write(unit, "(A,F10.4)", " Reflec Sigma ", d.Sigma_Cut);
    line(unit, " ");
    line(unit, " !---- Files Information ----!");
    line(unit, ftext::cat({" File fou ", ftext::trim_right(d.Reflections_File)}));
    // Written without a name: on reading, a bare "bin" just switches Binary_Output on.
    line(unit, " File bin ");
    line(unit, ftext::cat({" Form ", ftext::trim_right(Column_List(d.Columns))}));
    line(unit, " ");
    if (d.List_Option != 0) {
        line(unit, " !---- Additional List ----!");
        // Option 3 writes both lines. The reader combines them again: "atom" gives 1, and "dist"
        // after it turns 1 into 3.
        if (d.List_Option == 1 || d.List_Option == 3) line(unit, " List atom");
        if (d.List_Option == 2 || d.List_Option == 3)
            rt::write(unit, "(A,3F7.3)", " List dist ", d.D_Min, d.D_Max, d.D_Max_Angles);
        line(unit, " ");
    }
    if (d.Number_Of_Peaks != 0) {
        line(unit, " !---- Search Peaks ----!");
        rt::write(unit, "(A,I6)", " Scan ", d.Number_Of_Peaks);
        line(unit, " ");
    }
    line(unit, " !---- End of Directives ----!");
    // The reader stops here, so text after this line has no effect.
    line(unit, " End ");
}

void Write_Input_File() {
    Input_Data_Type& d = Input_Data;
    Dialog_Cancelled = false;
    std::string name;
    if (Input_Kind == 1) {
        // The stem is kept with its dot and the extension replaced: "quartz.bin" proposes
        // "quartz.inp".
        const std::size_t dot = d.Binary_File.find('.');
        name = dot == std::string::npos ? std::string("inp") : d.Binary_File.substr(0, dot + 1) + "inp";
    } else {
        name = d.Input_File;
    }
    // The channel is shared with the reader and may still hold a loaded file; it has to be free
    // before open_write below.
    if (rt::is_open(Input_Unit)) rt::close(Input_Unit);

    // A cancelled or unset dialog returns before Input_Data is changed and without raising
    // Error_Flag; callers see it through Dialog_Cancelled.
    if (!Save_File_Dialog || !Save_File_Dialog("Save Input Data", "Fourier Input File|*.inp|", name)) {
        Dialog_Cancelled = true;
        Data_Modified = false;
        return;
    }
    d.Input_File = name;
    if (!has_dot(d.Input_File)) d.Input_File = ftext::cat({ftext::trim_right(d.Input_File), ".inp"});

    // The name has to be settled before writing, because Write_Input_Lines takes it from
    // Input_Data for the "File fou" line.
    if (ftext::is_blank(d.Reflections_File)) {
        std::string refl;
        if (Open_File_Dialog) Open_File_Dialog("Load Reflections File", "Fourier Reflections File|*.fou|", refl);
        d.Reflections_File = refl;
        if (!has_dot(d.Reflections_File))
            d.Reflections_File = ftext::cat({ftext::trim_right(d.Reflections_File), ".fou"});
    }

    // On failure nothing is written, but the names chosen above stay in Input_Data.
    if (!rt::open_write(Input_Unit, d.Input_File).ok()) {
        Report_Error("Cannot open the input file");
        return;
    }
    Write_Input_Lines(Input_Unit);
    rt::close(Input_Unit);
}

// ------------------------------------------------------------------ reader
namespace {

// The numbers that GETNUM reads from the text.
struct Numbers {
    // v and iv hold the same numbers as reals and as integers. Test n before indexing either of
    // them.
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    explicit Numbers(std::string_view text) { odx::GETNUM(text, v, iv, n); }
};

// The first 4 characters, blank-padded: keywords and sub-keywords.
std::string key4(std::string_view text) { return ftext::pad(text, 4); }

// The first word of the text (blank-delimited).
std::string first_word(std::string text) {
    // The parameter is a copy, so the cut stays local; a caller that wants to go on past the word
    // cuts its own string.
    std::string word;
    int rest = 0;
    odx::Cut_First_Word(text, rest, word);
    return word;
}

// The sub-keyword of rest; rest is cut after it.
std::string sub_keyword(std::string& rest) {
    // Must be taken before the cut. Short words come out blank-padded, hence comparisons with "bin
    // " and "fou ".
    const std::string sub = key4(rest);
    odx::Cut_First_Word(rest);
    return sub;
}

// The state of one read. act() chooses a handler for each line; handlers write to Input_Data,
// apart from atoms, which are staged because their number is known only at the end.
struct Reader {
    // The atom lines of the file, in 800 records set to the atom defaults at the start of
    // the read, and the count of the records used.
    std::vector<odx::Atom_Type> Atom_Staging;
    int Staged_Count = 0;

    // All records get their defaults here, so atom() needs to set only the fields that a line
    // supplies.
    Reader() : Atom_Staging(static_cast<std::size_t>(Max_Staged_Atoms)) {
        for (odx::Atom_Type& a : Atom_Staging) odx::Default_Atom(a);
    }
    bool stop = false;  // reading ends, with Error_Flag set

    // Gives no message, so the failure stays silent. The main loop looks at stop after act()
    // returns, which lets a handler leave with "return fail()".
    void fail() {
        Error_Flag = true;
        stop = true;
    }

    void atom(std::string rest) {
        std::string label = first_word(rest).substr(0, 4);
        odx::Cut_First_Word(rest);
        // A label that reads as a number means that the label is missing: in "atom 0.1 0.2 0.3
        // 0.4" the first coordinate would otherwise be taken for it.
        if (Numbers(label).n >= 1) return fail();
        const Numbers num(rest);
        if (num.n < 3) return fail();
        // Atoms beyond the capacity are dropped without an error and reading goes on. The test
        // comes after the syntax checks, so a malformed line still fails when the table is full.
        if (Staged_Count >= Max_Staged_Atoms) return;
        odx::Atom_Type& a = Atom_Staging[static_cast<std::size_t>(Staged_Count)];
        a.Label = label;
        odx::Chemical_Symbol_From_Label(label, a.Chem_Symbol);
        a.Active = true;
        a.Coords = {num.v[0], num.v[1], num.v[2]};
        // A fourth number is the occupancy and three numbers set it to 0; with five or more the
        // value from Default_Atom stands.
        if (num.n == 4) a.Occ = num.v[3];
        else if (num.n == 3) a.Occ = 0.0f;
        ++Staged_Count;
    }

    // Four characters decide, so "fcalc" matches "fcal". Patterson maps need a second word:
    // "patterson fcsq" gives "patt", then "fcsq", and so type 5.
    void fourier(std::string rest) {
        std::string sub = sub_keyword(rest);
        int kind = 0;
        if (sub == "fobs") kind = 1;
        else if (sub == "fcal") kind = 2;
        else if (sub == "diff") kind = 3;
        else if (sub == "aabb" || sub == "user") kind = 6;
        else if (sub == "patt") {
            sub = sub_keyword(rest);
            if (sub == "fosq") kind = 4;
            else if (sub == "fcsq") kind = 5;
        }
        // An unknown word keeps the type already set and is not an error.
        if (kind != 0) Input_Data.Fourier_Type = kind;
    }

    // A row of the transformation matrix: a raw line of exactly 3 numbers.
    bool matrix_row(int row) {
        // Takes the next record directly from the channel, past the main loop, so blank and "!"
        // lines are not skipped here: one between the rows has no three numbers and fails the
        // read.
        std::string text;
        if (!rt::read_record(Input_Unit, text).ok()) return false;
        const Numbers num(ftext::adjustl(text));
        if (num.n != 3) return false;
        for (int j = 0; j < 3; ++j) Input_Data.Transformation_Matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(j)] = num.v[static_cast<std::size_t>(j)];
        return true;
    }

    // Accepts three layouts: nine numbers on the line, three on the line with two more records, or
    // none with three records following. Rows stored before a bad record remain.
    void transformation(std::string rest) {
        if (sub_keyword(rest) != "matr") return;
        const Numbers num(rest);
        auto& m = Input_Data.Transformation_Matrix;
        int first_file_row = 0;
        if (num.n == 0) {
            first_file_row = 0;
        } else if (num.n == 3) {
            for (int j = 0; j < 3; ++j) m[0][static_cast<std::size_t>(j)] = num.v[static_cast<std::size_t>(j)];
            first_file_row = 1;
        } else if (num.n == 9) {
            // Numbers run row by row: the sixth one, index 5 = 3 * 1 + 2, goes to row 1, column 2.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = num.v[static_cast<std::size_t>(3 * i + j)];
            return;
        } else {
            return;
        }
        for (int row = first_file_row; row < 3; ++row)
            if (!matrix_row(row)) return fail();
    }

    void reflections(std::string rest) {
        Input_Data_Type& d = Input_Data;
        const std::string sub = sub_keyword(rest);
        const Numbers num(rest);
        if (sub == "sran") {
            if (num.n != 2) return fail();
            // The two limits may come in either order: "srange 0.6 0.1" gives S_Min 0.1 and S_Max
            // 0.6.
            d.S_Min = std::min(num.v[0], num.v[1]);
            d.S_Max = std::max(num.v[0], num.v[1]);
        } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
            // The conditional below yields the field itself, so a single assignment serves the
            // three keywords.
            if (num.n != 1) return fail();
            (sub == "smax" ? d.S_Max : sub == "smin" ? d.S_Min : d.Sigma_Cut) = num.v[0];
        }
    }

    void form(const std::string& rest) {
        std::vector<std::string> words(64);
        int count = 0;
        odx::Split_Words(rest, words, count, 5);
        // Keeps the loop below within the words vector, and to 15 columns at most.
        count = std::clamp(count, 0, std::min<int>(15, static_cast<int>(words.size())));
        if (count == 0) return fail();
        static constexpr std::array<std::string_view, 9> tags{"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
        auto& columns = Input_Data.Columns;
        // Cleared first, so a second form line replaces the earlier one instead of merging with
        // it.
        columns.fill(0);
        for (int j = 1; j <= count; ++j) {
            // Padding makes "h" equal to the tag "h ", and cutting makes "sigma" equal to "si". An
            // unknown word sets nothing but still uses up its position: in "h k l x fo" fo gets
            // column 5.
            const std::string two = ftext::pad(words[static_cast<std::size_t>(j - 1)], 2).substr(0, 2);
            for (std::size_t c = 0; c < 9; ++c) {
                if (two == tags[c]) {
                    columns[c] = j;
                    break;
                }
            }
        }
    }

    void file(std::string rest) {
        Input_Data_Type& d = Input_Data;
        const std::string sub = sub_keyword(rest);
        if (sub == "bin ") {
            // Without a name Binary_File stays as it is; output is switched on in either case.
            if (!ftext::is_blank(rest)) {
                d.Binary_File = first_word(rest);
                if (!has_dot(d.Binary_File)) d.Binary_File += ".bin";
            }
            d.Binary_Output = 1;
        } else if (sub == "fou ") {
            d.Reflections_File = first_word(rest);
        } else if (sub == "atom") {
            d.Atoms_File = first_word(rest);
        }
    }

    void list(std::string rest) {
        Input_Data_Type& d = Input_Data;
        const std::string sub = sub_keyword(rest);
        if (sub == "atom") {
            // Combines with an earlier "dist" line, so the order of the two list lines does not
            // matter.
            d.List_Option = (d.List_Option == 2 || d.List_Option == 3) ? 3 : 1;
        } else if (sub == "dist") {
            d.List_Option = (d.List_Option == 0 || d.List_Option == 2) ? 2 : 3;
            const Numbers num(rest);
            // The limits are optional: without numbers the option is set and the distances stay
            // unchanged.
            if (num.n == 0) return;
            // Two numbers also set the angle limit to the larger one; a third gives it separately.
            // "3.2 0.5 2.8" yields D_Min 0.5, D_Max 3.2 and D_Max_Angles 2.8.
            if (num.n == 2) {
                d.D_Min = std::min(num.v[0], num.v[1]);
                d.D_Max = std::max(num.v[0], num.v[1]);
                d.D_Max_Angles = d.D_Max;
            } else if (num.n == 3) {
                d.D_Min = std::min(num.v[0], num.v[1]);
                d.D_Max = std::max(num.v[0], num.v[1]);
                d.D_Max_Angles = num.v[2];
            } else {
                fail();
            }
        }
    }

    // One lower-cased, left-adjusted line; false at an "end" line.
    bool act(const std::string& text) {
        Input_Data_Type& d = Input_Data;
        const std::string key = key4(text);
        std::string rest = text;
        odx::Cut_First_Word(rest);
        if (key == "titl") {
            d.Title = ftext::is_blank(rest) ? std::string(" !****  densmap Maps Calculations Program ****!")
                                            : ftext::fit(rest, 80);
        } else if (key == "cell") {
            const Numbers num(rest);
            // Any other count leaves the cell unchanged and is not treated as an error.
            if (num.n == 6) {
                d.Cell.lengths = {num.v[0], num.v[1], num.v[2]};
                d.Cell.angles = {num.v[3], num.v[4], num.v[5]};
            }
        } else if (key == "f000") {
            const Numbers num(rest);
            if (num.n == 0) d.F000 = 0.0f;
            if (num.n == 1 || num.n == 2) d.F000 = num.v[0];
            if (num.n == 2) d.Scale = num.v[1];
        } else if (key == "spgr") {
            d.Spg_Symbol = ftext::fit(odx::Upper_Case(rest), 12);
        } else if (key == "atom") {
            atom(rest);
        } else if (key == "four") {
            fourier(rest);
        } else if (key == "tran") {
            transformation(rest);
        } else if (key == "refl") {
            reflections(rest);
        } else if (key == "grid") {
            const Numbers num(rest);
            if (num.n != 3) fail();
            else d.Grid = {num.iv[0], num.iv[1], num.iv[2]};
        } else if (key == "form") {
            form(rest);
        } else if (key == "file") {
            file(rest);
        } else if (key == "scan") {
            const Numbers num(rest);
            if (num.n != 1) {
                fail();
            } else {
                d.Number_Of_Peaks = num.iv[0];
                d.Search_Peaks = 1;
            }
        } else if (key == "list") {
            list(rest);
        } else if (key == "end ") {
            // The padded key makes a bare "end" match, while a longer word such as "ending" does
            // not.
            return false;
        }
        // An unknown keyword ends up here too: the line is ignored and reading goes on.
        return true;
    }
};

}  // namespace

void Read_Input_File() {
    Input_Data_Type& d = Input_Data;
    // Defaults are restored first because the writer leaves lines out for unset values; without
    // this, a grid or range from the previous job would survive.
    Error_Flag = false;
    Error_Message.clear();
    d.Cell.lengths = {0.0f, 0.0f, 0.0f};
    d.Cell.angles = {0.0f, 0.0f, 0.0f};
    d.F000 = 0.0f;
    d.Scale = 1.0f;
    d.S_Min = d.S_Max = d.Sigma_Cut = 0.0f;
    d.Spg_Symbol.clear();
    d.Columns.fill(0);
    d.Fourier_Type = 1;
    d.Grid = {0, 0, 0};
    d.Binary_File.clear();
    d.Reflections_File.clear();
    d.Atoms_File.clear();
    d.Number_Of_Peaks = 0;
    d.Search_Peaks = 0;
    d.Binary_Output = 0;
    d.List_Option = 0;
    d.D_Min = d.D_Max = d.D_Max_Angles = 0.0f;

    Reader reader;
    for (;;) {
        std::string text;
        const rt::IoResult io = rt::read_record(Input_Unit, text);
        // A read error is reported, whereas the end of the file, handled just below, is a normal
        // way to finish without an "end" line.
        if (io.error()) {
            Report_Error("Reading instructions on Input File");
            break;
        }
        if (!io.ok()) break;
        // Cut before the left-adjustment, so leading blanks count towards the 120 characters.
        if (text.size() > 120) text.resize(120);
        text = ftext::adjustl(text);
        if (text.empty() || text[0] == '!') continue;
        // The keyword tests in the handlers are in lower case and depend on this; act() raises the
        // space group symbol again.
        odx::Lower_Case_Inplace(text);
        if (!reader.act(text) || reader.stop) break;
    }

    // Also runs after a failed line, so the atoms accepted before it are kept. Without staged
    // atoms the existing list stays.
    if (reader.Staged_Count > 0) {
        odx::Allocate_Atom_List(reader.Staged_Count, d.Atoms);
        for (int i = 0; i < reader.Staged_Count; ++i)
            d.Atoms.Atoms[static_cast<std::size_t>(i)] = reader.Atom_Staging[static_cast<std::size_t>(i)];
    }
}

}  // namespace gdensmap
