// Results of sequential refinements (.seq): their blocks, the columns offered for plotting
// (temperature, global chi-square, three quantities of the first phase, the refined
// parameters) and the dialog "Generic Graphics Plots" that turns the chosen columns into
// curves of the generic graph.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "generic/generic_graph.h"
#include "gui/kit.h"
#include "messages/messages.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "zentrel/graphics/message_kinds.h"

namespace zentrel {

namespace {

constexpr int Dialog = 175;
constexpr int X_Grid = 1633, Y_Grid = 1634;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string adjustl(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

bool fail(int& status, const std::string& message) {
    odx::Show_Error(message);
    status = 1;
    return true;
}

// The words of a line (at most four kept). The refinement engine writes a parameter's
// number and name without a blank between them when the name fills its field
// ("     1Scale_ph1_pat1 ..."): such a first word is read as the two words it stands for.
std::vector<std::string> words_of(const std::string& line, int& count) {
    std::vector<std::string> w(4);
    count = 0;
    odx::Split_Words(line, w, count);
    if (count == 3) {
        const std::string& first = w[0];
        std::size_t digits = 0;
        while (digits < first.size() && std::isdigit(static_cast<unsigned char>(first[digits]))) ++digits;
        if (digits > 0 && digits < first.size() && std::isalpha(static_cast<unsigned char>(first[digits]))) {  // first[digits] past the end of the word would be out of bounds
            w = {first.substr(0, digits), first.substr(digits), w[1], w[2]};
            count = 4;
        }
    }
    return w;
}
int word_count(long long line) {
    if (line < 1 || line > static_cast<long long>(Generic_File_Lines.size())) return 0;  // a line outside the file would read past Generic_File_Lines
    int count = 0;
    words_of(Generic_File_Lines[static_cast<std::size_t>(line - 1)], count);
    return std::min(count, 4);
}
// Word w (1-based) of a line as a real (0 when it is none or the line is outside the file).
float word_value(long long line, int w) {
    if (line < 1 || line > static_cast<long long>(Generic_File_Lines.size())) return 0.0f;  // a line outside the file would read past Generic_File_Lines
    int count = 0;
    const auto words = words_of(Generic_File_Lines[static_cast<std::size_t>(line - 1)], count);
    if (w > std::min(count, 4)) return 0.0f;
    char* end = nullptr;
    const std::string& t = words[static_cast<std::size_t>(w - 1)];
    const double v = std::strtod(t.c_str(), &end);
    return end == t.c_str() ? 0.0f : static_cast<float>(v);
}

// Value and error of column c (1-based) in block b (0-based).
std::pair<float, float> column_value(int c, int b) {
    const auto& st = Seq_Import;
    const int f = st.Seq_Block[static_cast<std::size_t>(b)][0];
    if (c == 1) return {word_value(f + 4, 3), 0.0f};
    if (c == 2) return {word_value(f + 5, 2), 0.0f};
    const long long line = c <= 5 ? f + c + 3LL : f + 3LL * st.N_Phases + c;
    return {word_value(line, 3), word_value(line, 4)};
}

// The count after a keyword of block lines first .. last (the integer read, held at the
// limits of the integers): the number of numbers found there.
int count_after(const std::string& key, int first, int last, int& value) {
    std::vector<float> v(40, 0.0f);
    std::vector<int> iv(40, 0);
    int count = 0;
    int at = first;
    odx::Numbers_After_Keyword(Generic_File_Lines, at, last, key, v, iv, count);
    value = count == 1 ? iv[0] : 0;
    return count;
}

void grid_states() {
    const auto& st = Seq_Import;
    const int rows = std::max(st.N_Columns, 4);
    for (int r = st.N_Columns + 1; r <= rows; ++r) {
        for (int c = 1; c <= 2; ++c) gui::WGridStateCell(X_Grid, r, c, 2);
        for (int c = 1; c <= 5; ++c) gui::WGridStateCell(Y_Grid, r, c, 2);
    }
}

std::vector<int> read_column(int grid, int column) {
    std::vector<int> out(static_cast<std::size_t>(Seq_Import.N_Columns), 0);
    for (int r = 1; r <= Seq_Import.N_Columns; ++r) {
        bool on = false;
        gui::WGridGetCellCheckBox(grid, r, column, on);
        out[static_cast<std::size_t>(r - 1)] = on ? 1 : 0;
    }
    return out;
}
void put_column(int grid, int column, const std::vector<int>& values) {
    for (int r = 1; r <= static_cast<int>(values.size()); ++r)
        gui::WGridPutCellCheckBox(grid, r, column, values[static_cast<std::size_t>(r - 1)] != 0);
}

// The blocks of the file's lines and the columns they offer: false (status 1, the error
// shown) when the file holds no block or its first block's counts or lines are unreadable.
bool read_seq_blocks(const std::string& file_name, int count, int& status) {
    auto& g = Generic_Graph;
    auto& st = Seq_Import;
    Generic_File_Lines.clear();
    odx::Read_File_Lines(file_name, count, Generic_File_Lines, 132);
    const int n = count;
    std::vector<int> starts;
    for (int i = 1; i <= n; ++i)
        if (lower(adjustl(Generic_File_Lines[static_cast<std::size_t>(i - 1)])).rfind("new_ref", 0) == 0) starts.push_back(i);
    if (starts.empty() && fail(status, "No Sequential Blocks was found!")) return false;  // starts[0] of no blocks is out of bounds
    st.N_Blocks = static_cast<int>(starts.size());
    st.Seq_Block.assign(starts.size(), {0, 0});
    for (std::size_t b = 0; b < starts.size(); ++b)
        st.Seq_Block[b] = {starts[b], b + 1 < starts.size() ? starts[b + 1] - 1 : n};  // the last block has no next start: starts[b + 1] would be out of bounds
    const int f = st.Seq_Block[0][0], l = st.Seq_Block[0][1];
    if (odx::ftext::trimmed(g.Title).empty()) {
        std::string text;
        int at = f;
        odx::Text_After_Keyword(Generic_File_Lines, at, l, "NEW_REFINEMENT", text);
        g.Title = text.substr(0, 132);
    }
    int npar = 0, npatt = 0, nphase = 0;
    if (count_after("NUMPAR", f, l, npar) != 1 && fail(status, "Error reading the number of Parameters!")) return false;
    if (count_after("N_PATT", f, l, npatt) != 1 && fail(status, "Error reading the number of Patterns!")) return false;
    if (count_after("NPHASE", f, l, nphase) != 1 && fail(status, "Error reading the number of Phases!")) return false;
    st.N_Phases = nphase;
    // A parameter line past either end of the file has no words and ends the reading, so no
    // more names than the file has lines are ever kept.
    st.Column_Name.assign(static_cast<std::size_t>(std::clamp(npar, 0, n) + 5), std::string());
    st.Column_Name[0] = "Temperature";
    st.Column_Name[1] = "Global Chi**2";
    int g_line = f;
    {
        std::string text;
        odx::Text_After_Keyword(Generic_File_Lines, g_line, l, "GLOBAL_CHI_2", text);
    }
    st.N_Columns = 2;
    for (int line = g_line + 1; line <= g_line + 3; ++line) {
        if (word_count(line) < 4 && fail(status, "Error reading the Phase Parameters!")) return false;
        int c = 0;
        const auto w = words_of(Generic_File_Lines[static_cast<std::size_t>(line - 1)], c);
        st.Column_Name[static_cast<std::size_t>(st.N_Columns)] = w[1].substr(0, std::min<std::size_t>(w[1].find(':'), 50));
        ++st.N_Columns;
    }
    const long long first_par = g_line + 3LL * st.N_Phases + 1;
    for (long long line = first_par; line < first_par + npar; ++line) {
        if (word_count(line) < 4 && fail(status, "Error reading the Plot Parameters!")) return false;
        int c = 0;
        const auto w = words_of(Generic_File_Lines[static_cast<std::size_t>(line - 1)], c);
        st.Column_Name[static_cast<std::size_t>(st.N_Columns)] = w[1].substr(0, 50);
        ++st.N_Columns;
    }
    const auto nc = static_cast<std::size_t>(st.N_Columns);
    st.X_Select.assign(nc, 0);
    st.Y_Select.assign(nc, 0);
    st.ErrBar_Select.assign(nc, 0);
    st.Marker_Select.assign(nc, 0);
    st.Legend_Select.assign(nc, 0);
    st.X_Select[0] = 1;
    return true;
}

// The dialog loaded and shown with the graph's texts and the columns' last choices.
void show_seq_dialog() {
    const auto& g = Generic_Graph;
    const auto& st = Seq_Import;
    gui::WDialogLoad(Dialog);
    gui::WDialogPutRadioButton(1638);
    gui::WDialogPutString(1635, g.Title);
    if (!odx::ftext::trimmed(g.Legend_X).empty()) gui::WDialogPutString(1636, g.Legend_X);
    if (!odx::ftext::trimmed(g.Legend_Y).empty()) gui::WDialogPutString(1637, g.Legend_Y);
    const int rows = std::max(st.N_Columns, 4);
    gui::WGridRows(X_Grid, rows);
    gui::WGridRows(Y_Grid, rows);
    for (int r = 1; r <= st.N_Columns; ++r) {
        gui::WGridPutCellString(X_Grid, r, 2, st.Column_Name[static_cast<std::size_t>(r - 1)]);
        gui::WGridPutCellString(Y_Grid, r, 2, st.Column_Name[static_cast<std::size_t>(r - 1)]);
    }
    grid_states();
    const bool lines_plot = g.Plot_Type == "polyl";
    if (!lines_plot) {
        gui::WGridStateColumn(Y_Grid, 3, 2);
        gui::WGridStateColumn(Y_Grid, 4, 2);
    }
    put_column(X_Grid, 1, st.X_Select);
    put_column(Y_Grid, 1, st.Y_Select);
    put_column(Y_Grid, 5, st.Legend_Select);
    if (lines_plot) {
        put_column(Y_Grid, 4, st.Marker_Select);
        put_column(Y_Grid, 3, st.ErrBar_Select);
    }
    gui::WDialogShow(gui::Modeless);
}

// A change in the dialog's fields: at most one x column ticked, at most 40 curves, the
// error-bar and marker columns open only for lines. A grid is acted on only for a change
// inside one cell (the cell of the message).
void seq_field_changed(const gui::Win_Message& m) {
    auto& st = Seq_Import;
    const int field = m.value1;
    const int row = m.row;
    if (field == X_Grid) {
        if (row < 1 || row > st.N_Columns) return;
        // The row's box keeps the state it was given; every other box of the column is cleared.
        bool on = false;
        gui::WGridGetCellCheckBox(X_Grid, row, 1, on);
        put_column(X_Grid, 1, std::vector<int>(static_cast<std::size_t>(st.N_Columns), 0));
        gui::WGridPutCellCheckBox(X_Grid, row, 1, on);
    } else if (field == Y_Grid) {
        if (row < 1 || row > st.N_Columns || m.column != 1) return;  // a row past the columns would write past Y_Select
        st.Y_Select = read_column(Y_Grid, 1);
        const int ticked = static_cast<int>(std::count(st.Y_Select.begin(), st.Y_Select.end(), 1));
        if (ticked > Max_Generic_Curves) {
            odx::Show_Info("Maximum number of curves attained!");
            st.Y_Select[static_cast<std::size_t>(row - 1)] = 0;
        }
        put_column(Y_Grid, 1, st.Y_Select);
    } else if (field == 1638 || field == 1639 || field == 1640) {
        bool polyline = false;
        gui::WDialogGetRadioButton(1638, polyline);
        gui::WGridStateColumn(Y_Grid, 3, polyline ? 1 : 2);
        gui::WGridStateColumn(Y_Grid, 4, polyline ? 1 : 2);
    }
}

// The dialog's messages until OK (true, the dialog still loaded) or Cancel or the end of
// input (false, the dialog unloaded).
bool run_seq_dialog() {
    Messages_While_Open field_changes(gui::FieldChanged);
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        if (kind == gui::CloseRequest && gui::WMessageInputEnded()) {
            // No more input: the dialog is left as by Cancel.
            gui::WDialogSelect(Dialog);
            gui::WDialogUnload();
            return false;
        }
        if (kind == gui::FieldChanged && m.win == Dialog) {
            gui::WDialogSelect(Dialog);
            if (m.value1 == m.value2) seq_field_changed(m);
            continue;
        }
        if (kind != gui::PushButton || m.win != Dialog) continue;
        gui::WDialogSelect(Dialog);
        if (m.value1 == 2) {
            gui::WDialogUnload();
            return false;
        }
        if (m.value1 == 1) return true;
    }
}

// OK: the plot's kind, texts and the columns' choices read back from the dialog.
void read_seq_choices() {
    auto& g = Generic_Graph;
    auto& st = Seq_Import;
    bool on = false;
    gui::WDialogGetRadioButton(1638, on);
    if (on) g.Plot_Type = "polyl";
    gui::WDialogGetRadioButton(1639, on);
    if (on) g.Plot_Type = "histo";
    gui::WDialogGetRadioButton(1640, on);
    if (on) g.Plot_Type = "polar";
    gui::WDialogGetString(1635, g.Title);
    gui::WDialogGetString(1636, g.Legend_X);
    gui::WDialogGetString(1637, g.Legend_Y);
    st.X_Select = read_column(X_Grid, 1);
    st.Legend_Select = read_column(Y_Grid, 5);
    if (g.Plot_Type == "polyl") {
        st.Marker_Select = read_column(Y_Grid, 4);
        st.ErrBar_Select = read_column(Y_Grid, 3);
    }
    st.Y_Select = read_column(Y_Grid, 1);
}

// The curves of the generic graph from the chosen columns, a point per block. Without an
// x column the points are numbered by their block.
void fill_seq_curves() {
    auto& g = Generic_Graph;
    const auto& st = Seq_Import;
    int x_column = 0;
    for (int c = 0; c < st.N_Columns; ++c)
        if (st.X_Select[static_cast<std::size_t>(c)]) {
            x_column = c + 1;
            break;
        }
    g.N_Plots = std::min(Max_Generic_Curves, static_cast<int>(std::count(st.Y_Select.begin(), st.Y_Select.end(), 1)));  // more curves than the graph holds would write past Curve_Label and N_Points
    g.N_Points.fill(st.N_Blocks);
    gui::WDialogUnload();
    Allocate_Generic_Tables(st.N_Blocks, g.N_Plots);
    for (int b = 0; b < st.N_Blocks; ++b) {
        const float x = x_column > 0 ? column_value(x_column, b).first : float(b + 1);
        for (int j = 0; j < g.N_Plots; ++j) g.x(b, j) = x;
    }
    g.Legend_On.fill(0);
    g.ErrBar_On.fill(0);
    g.Marker_On.fill(0);
    int j = 0;
    for (int c = 1; c <= st.N_Columns && j < g.N_Plots; ++c) {
        if (!st.Y_Select[static_cast<std::size_t>(c - 1)]) continue;
        const auto k = static_cast<std::size_t>(j);
        if (st.Legend_Select[static_cast<std::size_t>(c - 1)] == 1) g.Legend_On[k] = -1;
        if (st.Marker_Select[static_cast<std::size_t>(c - 1)] == 1) g.Marker_On[k] = -1;
        if (st.ErrBar_Select[static_cast<std::size_t>(c - 1)] == 1) g.ErrBar_On[k] = -1;
        g.Curve_Label[k] = st.Column_Name[static_cast<std::size_t>(c - 1)].substr(0, 40);
        for (int b = 0; b < st.N_Blocks; ++b) {
            const auto [v, e] = column_value(c, b);
            g.y(b, j) = v;
            g.sigma(b, j) = e;
        }
        ++j;
    }
}

}  // namespace

void Read_Seq_File(const std::string& file_name, bool read_file, int& status) {
    const auto& st = Seq_Import;
    status = 0;
    int count = 0;
    odx::Count_File_Lines(file_name, count);
    if (count < 1 && fail(status, "No lines could be read")) return;
    if (read_file && !read_seq_blocks(file_name, count, status)) return;
    // After a read that failed among the column lines the choices may count fewer columns
    // than the names read: the missing ones start unticked.
    auto& sel = Seq_Import;
    for (std::vector<int>* v : {&sel.X_Select, &sel.Y_Select, &sel.ErrBar_Select, &sel.Marker_Select, &sel.Legend_Select})
        v->resize(static_cast<std::size_t>(st.N_Columns), 0);
    show_seq_dialog();
    if (!run_seq_dialog()) {
        status = 1;
        return;
    }
    read_seq_choices();
    fill_seq_curves();
    status = 0;
}

}  // namespace zentrel
