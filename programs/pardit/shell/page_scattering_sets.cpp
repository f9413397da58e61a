// The user-given scattering sets of a pattern: analytical coefficients, anomalous terms
// and neutron lengths in one grid, tabulated form factors in the other.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Scattering_Factor_Entry;

namespace {

constexpr int Sets_Dialog = 122;
constexpr const char* Value_Format = "(f12.5)";

std::string number(float v) { return std::string(ftext::skip_blanks(rt::format(Value_Format, v))); }

std::string cell(int grid, int row, int column) {
    std::string t;
    gui::WGridGetCellString(grid, row, column, t);
    return std::string(ftext::trim_right(std::string(ftext::skip_blanks(t))));
}

bool real_of(const std::string& text, float& v) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    v = static_cast<float>(d);
    return true;
}

int integer_of(int field) {
    int v = 0;
    gui::WDialogGetInteger(field, v);
    return v;
}

void grid_state(int check, int spinner, int grid) {
    bool on = false;
    gui::WDialogGetCheckBox(check, on);
    gui::WDialogFieldState(spinner, on ? gui::FieldEnabled : gui::FieldDisabled);
    gui::WDialogFieldState(grid, on && integer_of(spinner) != 0 ? gui::FieldEnabled : gui::FieldDisabled);
}

}  // namespace

void Dialog_Scattering_Sets(int& k) {
    korvane::Pattern_Record& p = korvane::Pattern_Records[static_cast<std::size_t>(k - 1)];
    const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
    gui::WDialogLoad(Sets_Dialog);
    gui::WDialogRangeInteger(1186, 0, 60);
    gui::WDialogRangeInteger(1297, 0, 60);
    gui::WDialogColour(1186, -1, 0xFFFF00);
    gui::WDialogColour(1297, -1, 0xFFFF00);
    gui::WDialogTitle("User given Scattering Sets: Pattern " + std::to_string(k));
    const int n = std::min(std::abs(p.Nsc), korvane::Max_Scattering_Factors);  // more sets than the pattern holds would read past its scattering factors
    gui::WDialogPutInteger(1188, n);
    gui::WDialogFieldState(1188, gui::FieldReadOnly);
    int a = 0, t = 0, trow = 1;
    for (int s = 0; s < n; ++s) {
        const Scattering_Factor_Entry& e = p.Scattering_Factors[static_cast<std::size_t>(s)];
        // Sets of a type the page does not know are not shown.
        if (e.Type != 0 && e.Type != 1 && e.Type != 2) continue;
        const std::string symbol(ftext::trim_right(e.Species));
        // With a negative count an X-ray set of nine coefficients is a table; the seven
        // coefficients, the anomalous terms and the neutron lengths have their own row.
        if (p.Nsc < 0 && e.Type == 0 && !neutron) {
            ++t;
            gui::WGridPutCellString(1194, trow, 1, symbol);
            gui::WGridPutCellString(1194, trow, 2, number(e.Value1));
            gui::WGridPutCellString(1194, trow, 3, number(e.Value2));
            for (int q = 0; q < e.Table_Count; ++q) {
                gui::WGridPutCellString(1194, trow, 4, number(e.Table[static_cast<std::size_t>(q)][0]));
                gui::WGridPutCellString(1194, trow, 5, number(e.Table[static_cast<std::size_t>(q)][1]));
                ++trow;
            }
            if (e.Table_Count == 0) ++trow;
            ++trow;  // one blank row between sets
            continue;
        }
        ++a;
        gui::WGridPutCellString(1193, a, 1, symbol);
        gui::WGridPutCellString(1193, a, 2, number(e.Value1));
        if (e.Type == 0 && neutron) continue;
        gui::WGridPutCellString(1193, a, 3, number(e.Value2));
        if (e.Type == 2) continue;
        const int values = e.Type == 1 ? 7 : 9;
        for (int v = 0; v < values; ++v) gui::WGridPutCellString(1193, a, 4 + v, number(e.Coefficients[static_cast<std::size_t>(v)]));
    }
    if (n == 0) {
        for (int f : {1186, 1297, 1193, 1194}) gui::WDialogFieldState(f, gui::FieldDisabled);
    } else {
        if (a > 0) gui::WDialogPutCheckBox(1189, true);
        else for (int f : {1186, 1193}) gui::WDialogFieldState(f, gui::FieldDisabled);
        if (t != 0) gui::WDialogPutCheckBox(1192, true);
        else for (int f : {1297, 1194}) gui::WDialogFieldState(f, gui::FieldDisabled);
    }
    gui::WDialogPutInteger(1186, a);
    gui::WDialogPutInteger(1297, t);
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    // The grids are read back only after a change: a type-1 line holds nine numbers where
    // its row shows seven, and every value is cut to the grid's five decimals, so reading an
    // untouched page would lose them. The sign of Nsc follows the shown sets on every OK.
    bool changed = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Sets_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            changed = true;
            if (m.value1 == 1186) gui::WDialogFieldState(1193, integer_of(1186) ? gui::FieldEnabled : gui::FieldDisabled);
            else if (m.value1 == 1297) gui::WDialogFieldState(1194, integer_of(1297) ? gui::FieldEnabled : gui::FieldDisabled);
            else if (m.value1 == 1189) grid_state(1189, 1186, 1193);
            else if (m.value1 == 1192) grid_state(1192, 1297, 1194);
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 9) {
            Show_Help_Page("dialog_patscatterform.htm");
            continue;
        }
        if (m.value1 == 2) break;
        if (m.value1 != 1) continue;
        if (!changed) {
            p.Nsc = t > 0 ? -std::abs(p.Nsc) : std::abs(p.Nsc);
            break;
        }
        const int na = std::clamp(integer_of(1186), 0, korvane::Max_Scattering_Factors);  // more sets than the pattern holds would write past its scattering factors
        const int nt = std::clamp(integer_of(1297), 0, korvane::Max_Scattering_Factors - na);  // more sets than the pattern holds would write past its scattering factors
        auto& sets = p.Scattering_Factors;
        for (int r = 1; r <= na; ++r) {
            std::vector<std::string> cells;
            for (int c = 1; c <= 12; ++c) {
                const std::string text = cell(1193, r, c);
                if (text.empty()) break;
                cells.push_back(text);
            }
            Scattering_Factor_Entry e = sets[static_cast<std::size_t>(r - 1)];
            std::vector<float> v(cells.size(), 0.0f);
            bool good = cells.size() == 2 || cells.size() == 3 || cells.size() == 10 || cells.size() == 12;
            for (std::size_t c = 1; c < cells.size() && good; ++c) good = real_of(cells[c], v[c]);
            if (!good) {
                odx::Show_Error("Format is incompatible");
                gui::WDialogSelect(Sets_Dialog);
                continue;
            }
            e.Species = cells[0].substr(0, std::min<std::size_t>(4, cells[0].size()));
            e.Value1 = v[1];
            e.Value2 = cells.size() >= 3 ? v[2] : 0.0f;
            e.Type = cells.size() == 2 ? 0 : cells.size() == 3 ? 2 : cells.size() == 10 ? 1 : 0;
            e.Coefficients.fill(0.0f);
            for (std::size_t c = 3; c < cells.size(); ++c) e.Coefficients[c - 3] = v[c];
            sets[static_cast<std::size_t>(r - 1)] = e;
        }
        if (nt < 1) {
            p.Nsc = na;
            p.Nsc_Abs = na;
            break;
        }
        // Tabulated sets: each starts at a row whose symbol is filled, its points run
        // down to the next such row (a row without an abscissa is not a point).
        int row = 1, stored = 0;
        bool empty_set = false;
        const int rows = 600;
        while (stored < nt && row <= rows) {
            if (cell(1194, row, 1).empty()) {
                ++row;
                continue;
            }
            Scattering_Factor_Entry e = sets[static_cast<std::size_t>(na + stored)];
            e.Species = cell(1194, row, 1).substr(0, 4);
            real_of(cell(1194, row, 2), e.Value1);
            real_of(cell(1194, row, 3), e.Value2);
            e.Type = 0;
            e.Table_Count = 0;
            int r = row;
            do {
                float x = 0.0f, y = 0.0f;
                if (real_of(cell(1194, r, 4), x) && real_of(cell(1194, r, 5), y) &&
                    e.Table_Count < korvane::Max_Scattering_Table_Points)
                    e.Table[static_cast<std::size_t>(e.Table_Count++)] = {x, y};
                ++r;
            } while (r <= rows && cell(1194, r, 1).empty() && !cell(1194, r, 4).empty());
            if (e.Table_Count == 0) empty_set = true;
            sets[static_cast<std::size_t>(na + stored++)] = e;
            row = r;
        }
        if (empty_set || stored < nt) {
            odx::Show_Error("Input values are incorrect");
            gui::WDialogSelect(Sets_Dialog);
            continue;
        }
        p.Nsc = -(na + nt);
        p.Nsc_Abs = na + nt;
        break;
    }
    gui::WDialogUnload();
    gui::WDialogSelect(107);
}

}  // namespace pardit
