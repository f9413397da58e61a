// The symmetry page of a phase: the space-group symbol, operators typed by the user with
// their magnetic and displacement matrices, or the basis functions of the irreducible
// representations; the phase's symmetry lines are rebuilt from what the page holds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Phase_Record;

namespace {

// The field and grid calls act on the dialog selected last, so each group of calls is preceded by
// selecting the parent dialog or the tab page that owns the fields.
constexpr int Symmetry_Dialog = 148;
constexpr int Operators_Page = 145;
constexpr int Matrices_Page = 149;
constexpr int Basis_Page = 150;
constexpr int Tabs = 1216;

// What the user is editing, kept apart from the phase record so that the page can be redrawn and
// its grids resized before OK. isy is 0 for a symbol, -1 for user operators and -2 for basis
// functions, but starts with whatever the record holds, 1 and 2 included. The sign of magmat
// carries a second fact: negative means that the basis functions have imaginary parts.
struct Working {
    std::string symbol;
    int isy = 0, nsym = 0, magmat = 0, depmat = 0;
};

// The text is cut to 80 characters but not trimmed, so callers trim it or test it for blanks
// themselves.
std::string cell(int grid, int row, int column) {
    std::string t;
    gui::WGridGetCellString(grid, row, column, t);
    return t.substr(0, std::min<std::size_t>(80, t.size()));
}

int integer_of(int field) {
    int v = 0;
    gui::WDialogGetInteger(field, v);
    return v;
}

// A grid without rows is disabled and keeps its old row count; only a count of one or more reaches
// WGridRows. The page that owns the grid must be selected beforehand.
void rows_or_off(int grid, int rows) {
    if (rows < 1) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(grid, gui::FieldEnabled);
    gui::WGridRows(grid, rows);
}

// The text after the first blank of a symmetry line.
std::string line_text(const std::string& line) {
    // "SYMM x,y,z" gives "x,y,z"; a line that is a keyword alone gives an empty string.
    const auto b = line.find(' ');
    return b == std::string::npos ? std::string() : ftext::trimmed(line.substr(b + 1));
}

// Redraws the parent dialog and the three tab pages, and leaves the parent selected. The way the
// symmetry is given, the symbol and the matrix counts come from w; the number of operators shown,
// the basis function count and the lines come from the record. It runs at opening, when the list
// is changed or entered, and on button 1246, so it must cope with fields left over from another
// way.
void fill(const Phase_Record& r, const Working& w, int kind) {
    const int m = std::abs(w.isy);
    const int a = std::abs(kind);
    gui::WDialogSelect(Symmetry_Dialog);
    // Only the tabs of the way the symmetry is given can be shown.
    for (int page : {Operators_Page, Matrices_Page, Basis_Page}) gui::WDialogTabState(Tabs, page, gui::FieldDisabled);
    gui::WDialogTabState(Tabs, Operators_Page, gui::FieldEnabled);
    // Matrices belong to user operators, and also to way 2 when the kind is not 1 or -1. The same
    // condition enables the fields of that page further down, and the two must stay in step.
    if (m == 1 || (m == 2 && a != 1)) gui::WDialogTabState(Tabs, Matrices_Page, gui::FieldEnabled);
    if (m == 2 && w.isy == -2) gui::WDialogTabState(Tabs, Basis_Page, gui::FieldEnabled);
    // Options count from 1, so Isy 0, -1 and -2 become entries 1, 2 and 3. Since the sign is
    // dropped, Isy 1 also shows as entry 2 and Isy 2 as entry 3; the entry alone does not tell
    // them apart from -1 and -2.
    gui::WDialogPutOption(1236, std::clamp(m, 0, 2) + 1);
    gui::WDialogFieldState(1246, m == 0 ? gui::FieldEnabled : gui::FieldDisabled);
    if (!ftext::is_blank(w.symbol)) gui::WDialogPutString(1233, ftext::trimmed(w.symbol));

    gui::WDialogSelect(Operators_Page);
    gui::WDialogPutCheckBox(1238, false);
    gui::WDialogPutInteger(1234, 0);
    gui::WDialogClearField(1237);
    gui::WDialogPutCheckBox(1248, false);
    // All fields go off first and each branch below enables only its own, so nothing stays open
    // from the way shown before.
    for (int f : {1238, 1234, 1237, 1248, 1235}) gui::WDialogFieldState(f, gui::FieldDisabled);
    int rows = 0;
    if (m == 0) {
        odx::Space_Group_Type g;
        odx::Set_SpaceGroup(ftext::trimmed(w.symbol), g);
        if (const int laue = odx::Laue_Class_Number(g.Laue); laue >= 1) gui::WDialogPutOption(1235, laue);
        gui::WDialogPutCheckBox(1238, g.Centred == 2);
        gui::WDialogPutInteger(1234, g.Multip);
        // NumOps is limited to the symbols actually held, because the loop below indexes SymopSymb
        // with it.
        const int n = std::min<int>(g.NumOps, static_cast<int>(g.SymopSymb.size()));
        // The grid shows two operators per row, so an odd count needs a half-filled last row: 5
        // operators give (5 + 1) / 2 = 3 rows.
        rows = (n + 1) / 2;
        if (rows > 0) {
            gui::WDialogFieldState(1237, gui::FieldEnabled);
            gui::WGridRows(1237, rows);
            for (int i = 1; i <= n; ++i) {
                // Odd operators use columns 1 to 3 and even ones 4 to 6: number, symbol, time
                // reversal box. Operator 4 lands in row 2 at column 4, operator 5 in row 3 at
                // column 1. Every reader of grid 1237 uses this same mapping.
                const int row = (i + 1) / 2, col = i % 2 == 1 ? 1 : 4;
                gui::WGridPutCellInteger(1237, row, col, i);
                gui::WGridPutCellString(1237, row, col + 1,
                                        ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(i - 1)]));
            }
            // Operators derived from the symbol are not for editing. The time reversal columns 3
            // and 6 are locked as well and opened again below when the phase uses them.
            for (int c : {2, 3, 5, 6}) gui::WGridStateColumn(1237, c, gui::FieldReadOnly);
        }
    } else {
        for (int f : {1235, 1238, 1234}) gui::WDialogFieldState(f, gui::FieldEnabled);
        gui::WDialogPutInteger(1234, r.Nsym);
        rows = (r.Nsym + 1) / 2;
        // With no operators the grid simply keeps the disabled state set above.
        if (r.Nsym > 0) rows_or_off(1237, rows);
        gui::WDialogPutCheckBox(1238, r.Cen == 2);
        if (r.Laue >= 1 && r.Laue <= 14) gui::WDialogPutOption(1235, r.Laue);
    }
    // Time reversal applies only to kinds 10 and 15 with the magnetic flag set; OK tests the same
    // condition before it stores the signs.
    if ((a == 10 || a == 15) && r.Magnetic_Symmetry_Below == 1) {
        gui::WDialogFieldState(1248, gui::FieldEnabled);
        if (rows > 0) {
            gui::WGridStateColumn(1237, 3, gui::FieldEnabled);
            gui::WGridStateColumn(1237, 6, gui::FieldEnabled);
            for (int i = 1; i <= std::min(r.Nsym, korvane::Max_Time_Reversal_Symbols); ++i)  // more operators than the signs held would read past the time-reversal list
                if (r.Time_Reversal_Symbols[static_cast<std::size_t>(i - 1)] == -1)
                    gui::WGridPutCellCheckBox(1237, (i + 1) / 2, i % 2 == 1 ? 3 : 6, true);
        }
        // The sign shown by box 1248 is stored directly after those of the operators: with Nsym 4
        // the operators use indices 0 to 3 and this sign index 4. Hence the strict comparison with
        // the list size, where the operators alone could fill the list.
        if (r.Cen != 1 && r.Nsym >= 0 && r.Nsym < korvane::Max_Time_Reversal_Symbols)
            gui::WDialogPutCheckBox(1248, r.Time_Reversal_Symbols[static_cast<std::size_t>(r.Nsym)] == -1);
    }

    gui::WDialogSelect(Matrices_Page);
    for (int f : {1240, 1241, 1249, 1242}) gui::WDialogFieldState(f, gui::FieldDisabled);
    if (m == 1 || (m == 2 && a != 1)) {
        gui::WDialogFieldState(1240, gui::FieldEnabled);
        gui::WDialogPutInteger(1240, w.magmat);
        // Each operator has one row per matrix, grouped by operator: 2 matrices and 4 operators
        // give 8 rows, with rows 3 and 4 belonging to operator 2.
        if (w.magmat > 0) rows_or_off(1241, w.magmat * w.nsym);
        if (m == 1 && a == 15) {
            gui::WDialogFieldState(1249, gui::FieldEnabled);
            gui::WDialogPutInteger(1249, w.depmat);
            if (w.depmat > 0) rows_or_off(1242, w.depmat * w.nsym);
        }
    }

    gui::WDialogSelect(Basis_Page);
    for (int f : {1251, 1244, 1250, 1252, 1243}) gui::WDialogFieldState(f, gui::FieldDisabled);
    if (m == 2 && w.isy == -2) {
        gui::WDialogFieldState(1251, gui::FieldEnabled);
        gui::WDialogPutInteger(1251, r.N_Bas);
        if (r.N_Bas > 0) {
            rows_or_off(1244, r.N_Bas);
            for (int g = 1; g <= std::min(r.N_Bas, korvane::NBASIS); ++g) {  // more basis functions than NBASIS would read past the basis tables
                gui::WGridPutCellInteger(1244, g, 1, g);
                // Ci_Kind counts from 0 and the options from 1; OK subtracts the 1 again.
                gui::WGridPutCellOption(1244, g, 2, r.Ci_Kind[static_cast<std::size_t>(g - 1)] + 1);
            }
        }
        if (a == 1) {
            for (int f : {1250, 1252}) gui::WDialogFieldState(f, gui::FieldEnabled);
            gui::WDialogPutInteger(1250, std::abs(w.magmat));
            gui::WDialogPutCheckBox(1252, w.magmat < 0);
            // Each basis function takes a real and an imaginary row for each operator, even when
            // only real parts are used: 4 operators with a magmat of -3 give 2 * 4 * 3 = 24 rows.
            if (w.magmat != 0) rows_or_off(1243, 2 * w.nsym * std::abs(w.magmat));
        }
    }

    // The stored lines into the grids.
    int op = 0, msym = 0, dsym = 0, basr = 0, basi = 0;
    // The lines are read in order because op counts the SYMM lines met so far: a matrix or basis
    // line is labelled with the operator it follows. With any Isy other than -1 or -2 the loop
    // puts nothing in the grids.
    for (int i = 0; i < std::min<int>(r.Symmetry_Line_Count, static_cast<int>(r.Symmetry_Lines.size())); ++i) {
        const std::string& line = r.Symmetry_Lines[static_cast<std::size_t>(i)];
        const std::string key = odx::Upper_Case(line.substr(0, std::min<std::size_t>(4, line.size())));
        const std::string text = line_text(line);
        if ((w.isy == -1 || w.isy == -2) && key == "SYMM") {
            ++op;
            gui::WDialogSelect(Operators_Page);
            const int row = (op + 1) / 2, col = op % 2 == 1 ? 1 : 4;
            // rows comes from the record's operator count, so SYMM lines that would fall below the
            // last row are not shown.
            if (row <= rows) {
                gui::WGridPutCellInteger(1237, row, col, op);
                gui::WGridPutCellString(1237, row, col + 1, w.isy == -2 ? text.substr(0, std::min<std::size_t>(120, text.size())) : text);
            }
        } else if (w.isy == -1 && (key == "MSYM" || key == "DSYM")) {
            gui::WDialogSelect(Matrices_Page);
            const int grid = key == "MSYM" ? 1241 : 1242;
            const int row = key == "MSYM" ? ++msym : ++dsym;
            // The matrix part contains commas itself, so the phase is taken after the last one:
            // "u,v,w,0.25" splits into "u,v,w" and "0.25". A text without a comma goes whole into
            // the matrix cell.
            const auto comma = text.rfind(',');
            gui::WGridPutCellInteger(grid, row, 1, op);
            gui::WGridPutCellString(grid, row, 2, comma == std::string::npos ? text : text.substr(0, comma));
            if (comma != std::string::npos) {
                // The phase stands as the line has it, not in (f8.3): OK reads the cell
                // back and writes it into the file, so three decimals would turn a phase
                // of 0.33333 into 0.333 on an OK that changed nothing.
                gui::WGridPutCellString(grid, row, 3,
                                        ftext::trimmed(std::string(ftext::skip_blanks(text.substr(comma + 1)))));
            }
        } else if (w.isy == -2 && (key == "BASR" || key == "BASI")) {
            gui::WDialogSelect(Basis_Page);
            // Real and imaginary parts are counted separately and interleaved: the third BASR goes
            // to row 5 and the third BASI to row 6. When there are no BASI lines the even rows
            // stay unlabelled.
            const int row = key == "BASR" ? 2 * (++basr) - 1 : 2 * (++basi);
            gui::WGridLabelRow(1243, row, key == "BASR" ? "Real" : "Imag");
            gui::WGridPutCellInteger(1243, row, 1, op);
            gui::WGridPutCellString(1243, row, 2, text);
        }
    }
    gui::WDialogSelect(Symmetry_Dialog);
}

// Takes only the symbol and the chosen way; the counts in w follow their own field messages.
void read_working(Working& w) {
    gui::WDialogSelect(Symmetry_Dialog);
    w.symbol = Field_Text(1233);
    int entry = 0;
    gui::WDialogGetOption(1236, entry);
    // This reverses the mapping made in fill. An entry outside 1 to 3 leaves isy alone, while a
    // valid one replaces a stored 1 or 2 by -1 or -2.
    if (entry >= 1 && entry <= 3) w.isy = entry == 1 ? 0 : entry == 2 ? -1 : -2;
}

// Builds and stores the lines of the user mode or of the basis functions; false when a
// cell of the grids is undefined, the lines then stored all the same, as the counts
// already are. A blank operator, matrix or real part counts as undefined: its line would
// hold the keyword alone, which the engine cannot read as an operator.
bool rebuild_lines(Phase_Record& r, int m, bool complex) {
    std::vector<std::string> lines;
    // The answer is dropped here; only the one taken after the loop counts towards the result.
    gui::WInfoError(gui::ErrorLast);
    bool undefined = false;
    // These run on across operators and are not reset, since the grids hold the rows of all
    // operators one after another. With 2 magnetic matrices, operator 3 reads rows 5 and 6.
    int msym = 0, dsym = 0, pair = 0;
    for (int i = 1; i <= r.Nsym; ++i) {
        gui::WDialogSelect(Operators_Page);
        const std::string op = cell(1237, (i + 1) / 2, i % 2 == 1 ? 2 : 5);
        if (ftext::is_blank(op)) undefined = true;
        // Each SYMM line must come before its own matrix or basis lines, because fill assigns
        // those to the latest SYMM line it has seen.
        lines.push_back("SYMM " + ftext::trimmed(op));
        if (m == 1) {
            gui::WDialogSelect(Matrices_Page);
            // One run covers both kinds, the magnetic matrices first: with MagMat 2 and DepMat 1,
            // k of 0 and 1 read grid 1241 and k of 2 reads grid 1242.
            for (int k = 0; k < r.MagMat + r.DepMat; ++k) {
                const bool mag = k < r.MagMat;
                const int grid = mag ? 1241 : 1242;
                const int row = mag ? ++msym : ++dsym;
                const std::string text = ftext::trimmed(cell(grid, row, 2));
                double phase = 0.0;
                gui::WGridGetCellReal(grid, row, 3, phase);
                if (text.empty()) undefined = true;
                // The phase follows the last comma, which is where fill splits the line when it
                // shows it again.
                lines.push_back((mag ? "MSYM " : "DSYM ") + text + "," +
                                rt::format_list_value(static_cast<float>(phase)));
            }
        } else {
            gui::WDialogSelect(Basis_Page);
            // MagMat is negative for complex functions, so its size gives the count. The flag
            // complex decides about the BASI lines, but pair moves on by two rows either way.
            for (int k = 0; k < std::abs(r.MagMat); ++k) {
                ++pair;
                const std::string re = ftext::trimmed(cell(1243, 2 * pair - 1, 2));
                if (re.empty()) undefined = true;
                lines.push_back("BASR " + re);
                if (complex) lines.push_back("BASI " + ftext::trimmed(cell(1243, 2 * pair, 2)));
            }
        }
    }
    const bool failed = gui::WInfoError(gui::ErrorLast) != 0;
    r.Symmetry_Lines = lines;
    r.Symmetry_Line_Count = static_cast<int>(lines.size());
    return !undefined && !failed;
}

}  // namespace

// Runs the page modally for phase k, counted from 1. The loop edits w and the grids, and the
// record is written only once OK is pressed. Of kind only the size is used here: it decides which
// pages, matrices and time reversal signs apply.
void Dialog_Phase_Symmetry(int k, int kind) {
    Phase_Record& r = korvane::Phase_Records[static_cast<std::size_t>(k - 1)];
    const int a = std::abs(kind);
    Working w{r.Space_Group_Symbol, r.Isy, r.Nsym, r.MagMat, r.DepMat};
    // The symbol as it was at opening. It stays fixed while the record's own symbol may be
    // rewritten by an OK that does not close the page, so later comparisons still refer to the
    // start.
    const std::string remembered = r.Space_Group_Symbol;
    gui::WDialogLoad(Symmetry_Dialog);
    gui::WDialogColour(1233, -1, 0xFFFF00);
    gui::WDialogSelect(Operators_Page);
    gui::WDialogColour(1234, -1, 0xFFFF00);
    gui::WDialogSelect(Matrices_Page);
    gui::WDialogColour(1240, -1, 0xFFFF00);
    gui::WDialogColour(1249, -1, 0xFFFF00);
    gui::WDialogSelect(Basis_Page);
    gui::WDialogColour(1251, -1, 0xFFFF00);
    gui::WDialogColour(1250, -1, 0xFFFF00);
    // Operators given as matrices (Isy 1) or as Shubnikov operators (Isy 2) are no entry
    // of the list and are not shown in the grids: unless the list or the automatic
    // operators are used, OK keeps them, their kind and their lines (the empty grids
    // would replace them by blank user operators or basis functions).
    const bool listed = w.isy == 0 || w.isy == -1 || w.isy == -2;
    bool list_changed = false;
    fill(r, w, kind);
    gui::WDialogShow(gui::Modal);
    // A named object, so that it lives as long as the message loop, which depends on field
    // changes.
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            // A field change comes with the field left in value1 and the field entered in
            // value2 (the same field for a change inside it).
            const int f = m.value1;
            if (m.value2 == 1236) {
                // The list changed or entered: the typed symbol and the chosen way are
                // taken and shown; a symbol typed that is not the phase's offers the
                // operators of its group.
                list_changed = list_changed || f == 1236;
                read_working(w);
                fill(r, w, kind);
                if (f == 1233 && ftext::trimmed(w.symbol) != ftext::trimmed(remembered))
                    gui::WDialogFieldState(1246, gui::FieldEnabled);
            } else if (f == 1234) {
                gui::WDialogSelect(Operators_Page);
                // The operator count is kept in w because the sizes of the matrix and basis grids
                // are multiples of it.
                w.nsym = integer_of(1234);
                rows_or_off(1237, w.nsym >= 1 ? (w.nsym + 1) / 2 : 0);
            } else if (f == 1240 || f == 1249) {
                gui::WDialogSelect(Matrices_Page);
                const int v = integer_of(f);
                (f == 1240 ? w.magmat : w.depmat) = v;
                rows_or_off(f == 1240 ? 1241 : 1242, v * w.nsym);
            } else if (f == 1251) {
                gui::WDialogSelect(Basis_Page);
                rows_or_off(1244, integer_of(1251));
            } else if (f == 1250) {
                gui::WDialogSelect(Basis_Page);
                w.magmat = integer_of(1250);
                rows_or_off(1243, 2 * w.magmat * w.nsym);
            } else if (f == 1252) {
                gui::WDialogSelect(Basis_Page);
                gui::WDialogFieldState(1243, gui::FieldEnabled);
                bool complex = false;
                gui::WDialogGetCheckBox(1252, complex);
                if (complex) w.magmat = -integer_of(1250);
            }
            // The branches above leave a tab page selected, so the parent is made current again
            // before the next message.
            gui::WDialogSelect(Symmetry_Dialog);
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 1246) {
            list_changed = true;
            read_working(w);
            fill(r, w, kind);
            // fill enables this button for a symbol, but the operators of the typed group have
            // just been shown, so it goes off until another symbol is typed or the page is
            // redrawn.
            gui::WDialogFieldState(1246, gui::FieldDisabled);
            continue;
        }
        if (m.value1 == 9) {
            Show_Help_Page("dialog_phasymmetry.htm");
            continue;
        }
        if (m.value1 == 2) break;
        if (m.value1 != 1) continue;
        gui::WDialogSelect(Symmetry_Dialog);
        const std::string symbol = Field_Text(1233);
        // The symbol is stored for every way of giving the symmetry, and before the early exit
        // below, so it is kept even when operators of an unlisted kind stay untouched.
        r.Space_Group_Symbol = ftext::trimmed(ftext::fit(symbol, 20));
        // Case and outer blanks do not count as a change: "p n m a" equals "P n m a". For kinds 2
        // and -2 a real change sets Irf to 0 in each pattern of the phase.
        if (odx::Upper_Case(ftext::trimmed(symbol)) != odx::Upper_Case(ftext::trimmed(remembered)) && a == 2)
            for (auto& pp : r.Pattern) pp.Irf = 0;
        if (!listed && !list_changed) break;
        int entry = 0;
        gui::WDialogGetOption(1236, entry);
        if (entry >= 1 && entry <= 3) r.Isy = entry == 1 ? 0 : entry == 2 ? -1 : -2;
        const int mode = std::abs(r.Isy);
        if (mode == 0) {
            odx::Space_Group_Type g;
            odx::Set_SpaceGroup(ftext::trimmed(r.Space_Group_Symbol), g);
            // The counts come from the group, and a phase given by its symbol has no matrices.
            r.Nsym = g.NumOps;
            r.Cen = g.Centred;
            r.MagMat = r.DepMat = 0;
        } else if (mode == 1 || mode == 2) {
            gui::WDialogSelect(Operators_Page);
            int laue = 0;
            gui::WDialogGetOption(1235, laue);
            // An option number below 1 keeps the Laue class the phase already has.
            if (laue >= 1) r.Laue = laue;
            bool centric = false;
            gui::WDialogGetCheckBox(1238, centric);
            r.Cen = centric ? 2 : 1;
            // The counts must be in the record before rebuild_lines is called, since it takes
            // Nsym, MagMat and DepMat from there to decide how many cells to read.
            r.Nsym = integer_of(1234);
            bool complex = false;
            if (mode == 1) {
                gui::WDialogSelect(Matrices_Page);
                r.MagMat = integer_of(1240);
                r.DepMat = a == 15 ? integer_of(1249) : 0;
            } else {
                gui::WDialogSelect(Basis_Page);
                gui::WDialogGetCheckBox(1252, complex);
                // The sign stores whether imaginary parts are present: 3 functions with box 1252
                // checked give -3, which fill turns back into 3 and a checked box.
                r.MagMat = complex ? -integer_of(1250) : integer_of(1250);
                r.DepMat = 0;
            }
            // In way 2 the lines are rebuilt only for kinds 1 and -1; for other kinds they stay as
            // stored. A failed rebuild keeps the page open so that the cells can be completed, and
            // the steps below wait for the next OK.
            if ((mode == 1 || a == 1) && !rebuild_lines(r, mode, complex)) {
                odx::Show_Info("Symmetry Operators undefined");
                gui::WDialogSelect(Symmetry_Dialog);
                continue;
            }
            if (mode == 2) {
                gui::WDialogSelect(Basis_Page);
                r.N_Bas = std::clamp(integer_of(1251), 0, korvane::NBASIS);  // more basis functions than NBASIS would write past the basis tables
                for (int g = 1; g <= r.N_Bas; ++g) {
                    int option = 1;
                    gui::WGridGetCellOption(1244, g, 2, option);
                    r.Ci_Kind[static_cast<std::size_t>(g - 1)] = option - 1;
                }
            }
        }
        // This has to follow the block above: the loop and the position of the extra sign depend
        // on the new Nsym and Cen, which for a symbol come from the group just looked up.
        if ((a == 10 || a == 15) && r.Magnetic_Symmetry_Below == 1) {
            gui::WDialogSelect(Operators_Page);
            for (int i = 1; i <= std::min(r.Nsym, korvane::Max_Time_Reversal_Symbols); ++i) {  // more operators than the signs held would write past the time-reversal list
                bool tr = false;
                gui::WGridGetCellCheckBox(1237, (i + 1) / 2, i % 2 == 1 ? 3 : 6, tr);
                r.Time_Reversal_Symbols[static_cast<std::size_t>(i - 1)] = tr ? -1 : 1;
            }
            if (r.Cen != 1 && r.Nsym >= 0 && r.Nsym < korvane::Max_Time_Reversal_Symbols) {
                bool tr = false;
                gui::WDialogGetCheckBox(1248, tr);
                // Same place as in fill, directly after the last operator's sign, so it moves when
                // the operator count changes.
                r.Time_Reversal_Symbols[static_cast<std::size_t>(r.Nsym)] = tr ? -1 : 1;
            }
        }
        break;
    }
    // OK, button 2 and the close request all leave the loop to here. The parent is selected first
    // because a tab page may still be current, and WDialogUnload names no dialog.
    gui::WDialogSelect(Symmetry_Dialog);
    gui::WDialogUnload();
    gui::WDialogSelect(101);
}

}  // namespace pardit
