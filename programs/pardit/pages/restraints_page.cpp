// The relations and restraints page: range limits of refined parameters (limits, step
// and boundary condition), linear restraints between parameters, and the distance, angle
// and magnetic-moment restraints of the first phase. Nothing is stored before OK; OK
// reads the tabs in order, writes each list once its tab is read, and stays open at the
// first tab that cannot be read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "control_file/parameter_names.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "messages/messages.h"
#include "pardit/model/code_words.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "pardit/pardit_state.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 139, tabs = 1508;
constexpr int limits_page = 294, limits_count = 1214, limits_grid = 1215;
constexpr int linear_page = 296, linear_count = 1371, linear_grid = 1427;
constexpr int distance_page = 297, distance_count = 1256, distance_grid = 1320;
constexpr int angle_page = 311, angle_count = 1257, angle_grid = 1319;
constexpr int moment_page = 312, moment_count = 1258, moment_grid = 1261;
constexpr int phase_spinner = 1507, phase_title = 1254;
// Every count spinner offers 0 to 100; a file that holds more keeps them all.
constexpr int count_range = 100;
constexpr const char* limit_format = "(f10.5)";
constexpr const char* restraint_format = "(f8.4)";
constexpr const char* moment_format = "(f8.5)";

// The choices of every "Rotation Part" list: a blank, the 24 operators of the cubic
// frames under their header, the 12 of the hexagonal frames under theirs, a blank.
const std::vector<std::string>& rotation_items() {
    static const std::vector<std::string> items{
        " ", "Non-Hexagonal Frames",
        "( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)", "( z, x, y)", "( z,-x,-y)", "(-z,-x, y)", "(-z, x,-y)",
        "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)", "( y, x,-z)", "(-y,-x,-z)", "( y,-x, z)", "(-y, x, z)",
        "( x, z,-y)", "(-x, z, y)", "(-x,-z,-y)", "( x,-z, y)", "( z, y,-x)", "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)",
        "Hexagonal Frames",
        "( x,    y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x   ,   -y, z)", "(   y,-x+y, z)", "( x-y, x  , z)",
        "(    y, x  ,-z)", "( x-y,   -y,-z)", "(-x   ,-x+y,-z)", "(   -y,-x   ,-z)", "(-x+y,   y,-z)", "( x   , x-y,-z)",
        " "};
    return items;
}
int rotation_option(int code) {
    const int r = std::abs(code);
    if (r >= 1 && r <= 24) return r + 2;
    if (r >= 25 && r <= 36) return r + 3;
    return 1;
}
// The rotation of an option (0: no operator).
int option_rotation(int option) {
    if (option >= 3 && option <= 26) return option - 2;
    if (option >= 28 && option <= 39) return option - 3;
    return 0;
}

// Three reals of a translation cell, read one after the other (what follows them is not
// read): false when it does not begin with three numbers.
bool three_reals(const std::string& text, odx::Vec3& t) {
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    std::array<double, 3> v{};
    for (double& x : v)
        if (!(in >> x)) return false;
    for (int k = 0; k < 3; ++k) t[k] = static_cast<float>(v[static_cast<std::size_t>(k)]);
    return true;
}
// The three numbers of a translation, each in a field of the format.
std::string translation_text(const odx::Vec3& t, const char* format) {
    std::string out;
    for (int k = 0; k < 3; ++k) {
        std::string v;
        (void)rt::format_to(v, format, t[k]);
        out += v;
    }
    return out;
}

// The refinable-parameter names of the four kinds after a blank entry.
std::vector<std::string> parameter_list() {
    std::vector<std::string> list{std::string(20, ' ')};
    for (const char* key : {"glb", "xl", "par", "nvk"}) Count_Refinable_Parameters(key);
    for (const auto* names : {&Refinable_Global_Names, &Refinable_Atom_Names, &Refinable_Phase_Pattern_Names, &Refinable_Kvector_Names})
        list.insert(list.end(), names->begin(), names->end());
    return list;
}

int number_of(const std::string& name) {
    const float* c = Parameter_Code(name);
    if (!c) return 0;
    int n = 0;
    float m = 0.0f;
    Split_Code_Word(*c, n, m);
    return n;
}

// The entry of the list that stands for parameter n: by the name of n (contained in the
// entry with one phase, equal to it with more); the blank entry when none matches.
int entry_of(const std::vector<std::string>& list, int n) {
    const std::string name = Parameter_Name(n);
    // A parameter without a name matches nothing: an empty name is part of every entry
    // and would show the row as another parameter.
    if (!name.empty())
        for (std::size_t k = 1; k < list.size(); ++k) {
            const std::string entry = odx::ftext::adjustl(list[k]);
            if (Run_Flags.Nph <= 1 ? entry.find(name) != std::string::npos : entry == name) return static_cast<int>(k) + 1;
        }
    return 1;
}

template <class T>
void ensure(Dyn_Array<T>& a, int n) {
    if (static_cast<int>(a.data.size()) >= n) return;  // grown only: the writes below stay within the list and the records past n are kept
    a.data.resize(static_cast<std::size_t>(n));
    a.n1 = n;
    a.allocated = true;
}

int spinner(int page, int field) {
    gui::WDialogSelect(page);
    int v = 0;
    gui::WDialogGetInteger(field, v);
    return v;
}

void relation_rows(int grid, int n) {
    gui::WGridRows(grid, n);
    for (int k = 1; k <= n; ++k) {
        std::string label;
        (void)rt::format_to(label, "(a,i2)", "Relation #", k);
        gui::WGridLabelRow(grid, k, label);
    }
}

// The page's state while it is open: the list of names and the options it showed, so
// that a cell left as it was keeps the number or code it stands for, and the largest
// count each spinner offers.
struct Restraints_Page {
    std::vector<std::string> names;
    std::vector<int> limit_numbers;                      // n(i) of the rows shown
    std::vector<std::array<int, 10>> linear_numbers;
    int nph = 0;
    bool magnetic = false;
    int limit_max = count_range, dis_max = count_range, ang_max = count_range, mom_max = count_range;

    int chosen_number(int grid, int row, int column, int shown_number, int shown_option) {
        int option = 1;
        gui::WGridGetCellOption(grid, row, column, option);
        if (option == shown_option) return shown_number;
        const int n = option >= 2 && option <= static_cast<int>(names.size()) ? number_of(names[static_cast<std::size_t>(option - 1)]) : 0;  // an option outside the names would read past names
        // A blank "Variable" names no parameter: the row cannot be stored.
        if (n < 1) Read_Error = true;
        return n;
    }
    // The number of row t's "Variable" as chosen (its shown number when left as shown).
    int chosen_number(int grid, int row, int column, int shown) {
        return chosen_number(grid, row, column, shown, shown >= 0 ? entry_of(names, shown) : -1);
    }
};

// The lists of one tab as OK reads them, over a copy of the data's lists.
struct Restraint_Lists {
    int Nre = 0, NLI = 0;
    Dyn_Array<int> ILI, JPOUT;
    Dyn_Array<float> DVX, VX, VLIM1, VLIM2;
    std::array<Linear_Restraint, Max_Linear_Restraints> Linear_Restraints{};
    bool phase = false;  // the restraints of the first phase are part of the lists
    int Dis = 0, Ang = 0, Mom = 0;
    std::vector<Distance_Restraint> Distance_Restraints;
    std::vector<Angle_Restraint> Angle_Restraints;
    std::vector<Moment_Restraint> Moment_Restraints;
};

Restraint_Lists lists_of_data(bool phase) {
    Restraint_Lists l;
    l.Nre = Run_Flags.Nre;
    l.NLI = Run_Flags.NLI;
    l.ILI = ILI, l.JPOUT = JPOUT;
    l.DVX = DVX, l.VX = VX, l.VLIM1 = VLIM1, l.VLIM2 = VLIM2;
    l.Linear_Restraints = Run_Flags.Linear_Restraints;
    l.phase = phase;
    if (phase) {
        const Phase_Record& r = Phase_Records[0];
        l.Dis = r.Dis, l.Ang = r.Ang, l.Mom = r.Moment_Restraint_Count;
        l.Distance_Restraints = r.Distance_Restraints;
        l.Angle_Restraints = r.Angle_Restraints;
        l.Moment_Restraints = r.Moment_Restraints;
    }
    return l;
}

void store(Restraint_Lists&& l) {
    Run_Flags.Nre = l.Nre;
    Run_Flags.NLI = l.NLI;
    ILI = std::move(l.ILI), JPOUT = std::move(l.JPOUT);
    DVX = std::move(l.DVX), VX = std::move(l.VX), VLIM1 = std::move(l.VLIM1), VLIM2 = std::move(l.VLIM2);
    Run_Flags.Linear_Restraints = l.Linear_Restraints;
    if (!l.phase) return;
    Phase_Record& r = Phase_Records[0];
    r.Dis = l.Dis, r.Ang = l.Ang, r.Moment_Restraint_Count = l.Mom;
    r.Distance_Restraints = std::move(l.Distance_Restraints);
    r.Angle_Restraints = std::move(l.Angle_Restraints);
    r.Moment_Restraints = std::move(l.Moment_Restraints);
}

// ---- Opening: each tab shows its list ----

void show_limits(Restraints_Page& g) {
    gui::WDialogSelect(limits_page);
    const int nre = std::clamp(Run_Flags.Nre, 0, ILI.allocated ? static_cast<int>(ILI.size()) : 0);  // more restraints than ILI holds (or none allocated) would read past ILI
    g.limit_max = std::max(count_range, nre);
    gui::WDialogRangeInteger(limits_count, 0, g.limit_max);
    gui::WDialogColour(limits_count, -1, 0xFFFF00);
    gui::WDialogPutInteger(limits_count, nre);
    gui::WGridColumnItems(limits_grid, 1, g.names);
    gui::WGridFitColumns(limits_grid, true);
    if (nre == 0) {
        gui::WDialogFieldState(limits_grid, gui::FieldDisabled);
        return;
    }
    relation_rows(limits_grid, nre);
    for (int i = 1; i <= nre; ++i) {
        const std::size_t t = static_cast<std::size_t>(i - 1);
        const int n = ILI[t];
        g.limit_numbers.push_back(n);
        gui::WGridPutCellOption(limits_grid, i, 1, entry_of(g.names, n));
        const bool known = n >= 1 && static_cast<std::size_t>(n) <= VLIM1.size() && static_cast<std::size_t>(n) <= VLIM2.size();  // a number outside VLIM1/VLIM2 would read past them
        gui::WGridPutCellReal(limits_grid, i, 2, known ? VLIM1[static_cast<std::size_t>(n - 1)] : 0.0, limit_format);
        gui::WGridPutCellReal(limits_grid, i, 3, known ? VLIM2[static_cast<std::size_t>(n - 1)] : 0.0, limit_format);
        gui::WGridPutCellReal(limits_grid, i, 4, t < DVX.size() ? DVX[t] : 0.0f, limit_format);  // a row past DVX would read past it
        gui::WGridPutCellCheckBox(limits_grid, i, 5, t < JPOUT.size() && JPOUT[t] != 0);
    }
}

void show_linear(Restraints_Page& g) {
    gui::WDialogSelect(linear_page);
    gui::WDialogRangeInteger(linear_count, 0, count_range);
    gui::WDialogColour(linear_count, -1, 0xFFFF00);
    const int nli = std::clamp(Run_Flags.NLI, 0, Max_Linear_Restraints);  // more than Max_Linear_Restraints would read past Linear_Restraints
    gui::WDialogPutInteger(linear_count, nli);
    for (int j = 1; j <= 10; ++j) gui::WGridColumnItems(linear_grid, 4 + 2 * j, g.names);
    gui::WGridFitColumns(linear_grid, true);
    if (nli == 0) {
        gui::WDialogFieldState(linear_grid, gui::FieldDisabled);
        return;
    }
    relation_rows(linear_grid, nli);
    for (int i = 1; i <= nli; ++i) {
        const Linear_Restraint& r = Run_Flags.Linear_Restraints[static_cast<std::size_t>(i - 1)];
        gui::WGridPutCellString(linear_grid, i, 1, r.Name);
        gui::WGridPutCellInteger(linear_grid, i, 2, r.N_Terms);
        gui::WGridPutCellReal(linear_grid, i, 3, r.Value, limit_format);
        gui::WGridPutCellReal(linear_grid, i, 4, r.Sigma, limit_format);
        std::array<int, 10> numbers{};
        for (int j = 1; j <= 10; ++j) {
            if (j <= r.N_Terms) {
                numbers[static_cast<std::size_t>(j - 1)] = r.Parameter[static_cast<std::size_t>(j - 1)];
                gui::WGridPutCellReal(linear_grid, i, 3 + 2 * j, r.Coefficient[static_cast<std::size_t>(j - 1)], limit_format);
                gui::WGridPutCellOption(linear_grid, i, 4 + 2 * j, entry_of(g.names, r.Parameter[static_cast<std::size_t>(j - 1)]));
            } else {
                gui::WGridStateCell(linear_grid, i, 3 + 2 * j, gui::FieldReadOnly);
                gui::WGridStateCell(linear_grid, i, 4 + 2 * j, gui::FieldReadOnly);
            }
        }
        g.linear_numbers.push_back(numbers);
    }
}

// The phase spinners and counts of the three restraint tabs; without a phase, the tabs
// disabled.
void prepare_restraint_tabs(const Restraints_Page& g) {
    for (int page : {distance_page, angle_page, moment_page}) {
        gui::WDialogSelect(page);
        gui::WDialogRangeInteger(phase_spinner, 1, std::max(1, g.nph));
        gui::WDialogColour(phase_spinner, -1, 0xFFFF00);
        for (int c : {distance_count, angle_count, moment_count}) {
            gui::Field_State* field = gui::model().dialogs[page].field(c);
            if (!field) continue;
            gui::WDialogRangeInteger(c, 0, count_range);
            gui::WDialogColour(c, -1, 0xFFFF00);
        }
    }
    if (g.nph != 0) return;
    gui::WDialogSelect(dialog);
    for (int page : {distance_page, angle_page, moment_page}) gui::WDialogTabState(tabs, page, gui::FieldDisabled);
    for (auto [page, grid] : {std::pair{distance_page, distance_grid}, std::pair{angle_page, angle_grid}, std::pair{moment_page, moment_grid}}) {
        gui::WDialogSelect(page);
        gui::WDialogFieldState(grid, gui::FieldDisabled);
        gui::WDialogFieldState(phase_spinner, gui::FieldDisabled);
    }
}

void show_distances(Restraints_Page& g, const Phase_Record& r) {
    gui::WDialogSelect(distance_page);
    const int dis = std::max(0, std::min<int>(r.Dis, static_cast<int>(r.Distance_Restraints.size())));
    g.dis_max = std::max(count_range, dis);
    gui::WDialogRangeInteger(distance_count, 0, g.dis_max);
    gui::WDialogPutInteger(distance_count, dis);
    gui::WGridColumnItems(distance_grid, 3, rotation_items());
    gui::WGridFitColumns(distance_grid, true);
    if (dis == 0) gui::WDialogFieldState(distance_grid, gui::FieldDisabled);
    else gui::WGridRows(distance_grid, dis);
    for (int i = 1; i <= dis; ++i) {
        const Distance_Restraint& d = r.Distance_Restraints[static_cast<std::size_t>(i - 1)];
        gui::WGridPutCellString(distance_grid, i, 1, d.Label_1);
        gui::WGridPutCellString(distance_grid, i, 2, d.Label_2);
        gui::WGridPutCellOption(distance_grid, i, 3, rotation_option(d.Symmetry_Code));
        gui::WGridPutCellCheckBox(distance_grid, i, 4, d.Symmetry_Code < 0);
        gui::WGridPutCellString(distance_grid, i, 5, translation_text(d.Translation, "(f9.4)"));
        gui::WGridPutCellReal(distance_grid, i, 6, d.Distance, restraint_format);
        gui::WGridPutCellReal(distance_grid, i, 7, d.Sigma, restraint_format);
    }
}

// A phase that is not magnetic: the moment tab disabled, the angle tab filled.
void show_angles(Restraints_Page& g, const Phase_Record& r) {
    gui::WDialogSelect(dialog);
    gui::WDialogTabState(tabs, moment_page, gui::FieldDisabled);
    gui::WDialogSelect(moment_page);
    gui::WDialogFieldState(moment_grid, gui::FieldDisabled);
    gui::WDialogFieldState(moment_count, gui::FieldDisabled);
    gui::WDialogSelect(angle_page);
    const int ang = std::max(0, std::min<int>(r.Ang, static_cast<int>(r.Angle_Restraints.size())));
    g.ang_max = std::max(count_range, ang);
    gui::WDialogRangeInteger(angle_count, 0, g.ang_max);
    gui::WDialogPutInteger(angle_count, ang);
    gui::WGridColumnItems(angle_grid, 4, rotation_items());
    gui::WGridColumnItems(angle_grid, 6, rotation_items());
    gui::WGridFitColumns(angle_grid, true);
    if (ang == 0) gui::WDialogFieldState(angle_grid, gui::FieldDisabled);
    else gui::WGridRows(angle_grid, ang);
    for (int i = 1; i <= ang; ++i) {
        const Angle_Restraint& a = r.Angle_Restraints[static_cast<std::size_t>(i - 1)];
        gui::WGridPutCellString(angle_grid, i, 1, a.Label_1);
        gui::WGridPutCellString(angle_grid, i, 2, a.Label_2);
        gui::WGridPutCellString(angle_grid, i, 3, a.Label_3);
        for (int k = 0; k < 2; ++k) {
            gui::WGridPutCellOption(angle_grid, i, 4 + 2 * k, rotation_option(a.Symmetry_Code[static_cast<std::size_t>(k)]));
            gui::WGridPutCellCheckBox(angle_grid, i, 5 + 2 * k, a.Symmetry_Code[static_cast<std::size_t>(k)] < 0);
            gui::WGridPutCellString(angle_grid, i, 8 + k, translation_text(a.Translation[static_cast<std::size_t>(k)], "(f11.5)"));
        }
        gui::WGridPutCellReal(angle_grid, i, 10, a.Angle, restraint_format);
        gui::WGridPutCellReal(angle_grid, i, 11, a.Sigma, restraint_format);
    }
}

// A magnetic phase: the angle tab disabled, the moment tab filled.
void show_moments(Restraints_Page& g, const Phase_Record& r) {
    gui::WDialogSelect(dialog);
    gui::WDialogTabState(tabs, angle_page, gui::FieldDisabled);
    gui::WDialogSelect(angle_page);
    gui::WDialogFieldState(angle_grid, gui::FieldDisabled);
    gui::WDialogFieldState(angle_count, gui::FieldDisabled);
    gui::WDialogSelect(moment_page);
    const int mom = std::max(0, std::min<int>(r.Moment_Restraint_Count, static_cast<int>(r.Moment_Restraints.size())));
    g.mom_max = std::max(count_range, mom);
    gui::WDialogRangeInteger(moment_count, 0, g.mom_max);
    gui::WDialogPutInteger(moment_count, mom);
    if (mom == 0) gui::WDialogFieldState(moment_grid, gui::FieldDisabled);
    else gui::WGridRows(moment_grid, mom);
    for (int i = 1; i <= mom; ++i) {
        const Moment_Restraint& m = r.Moment_Restraints[static_cast<std::size_t>(i - 1)];
        gui::WGridPutCellString(moment_grid, i, 1, m.Label);
        gui::WGridPutCellReal(moment_grid, i, 2, m.Moment, moment_format);
        gui::WGridPutCellReal(moment_grid, i, 3, m.Sigma, moment_format);
    }
}

// The restraint tabs work on the first phase.
void show_phase_restraints(Restraints_Page& g) {
    prepare_restraint_tabs(g);
    if (g.nph == 0) return;
    const Phase_Record& r = Phase_Records[0];
    g.magnetic = std::abs(r.Jbt) == 1 || std::abs(r.Jbt) == 5;
    for (int page : {distance_page, angle_page, moment_page}) {
        gui::WDialogSelect(page);
        gui::WDialogPutInteger(phase_spinner, 1);
        gui::WDialogPutString(phase_title, r.Phase_Name.substr(0, std::min<std::size_t>(164, r.Phase_Name.size())));
        gui::WDialogColour(phase_title, 0x0000FF, -1);
    }
    show_distances(g, r);
    if (g.magnetic) show_moments(g, r);
    else show_angles(g, r);
}

// A new count on a tab: its grid disabled at 0, else that many rows; the relation grids
// relabelled, every "Variable" back to the blank entry.
void count_changed(Restraints_Page& g, int page, int field, int grid) {
    int n = spinner(page, field);
    gui::WDialogSelect(page);
    // A count above the rows its grid takes goes back to them.
    if (const gui::Field_State* f = gui::model().dialogs[page].field(grid); f && f->t.most_rows > 0 && n > f->t.most_rows) {
        n = f->t.most_rows;
        gui::WDialogPutInteger(field, n);
    }
    if (n <= 0) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(grid, gui::FieldEnabled);
    if (grid != limits_grid && grid != linear_grid) {
        gui::WGridRows(grid, n);
        return;
    }
    relation_rows(grid, n);
    for (int k = 1; k <= n; ++k) {
        if (grid == limits_grid) gui::WGridPutCellOption(grid, k, 1, 1);
        else
            for (int j = 1; j <= 10; ++j) gui::WGridPutCellOption(grid, k, 4 + 2 * j, 1);
    }
    if (grid == limits_grid) g.limit_numbers.assign(static_cast<std::size_t>(n), -1);
    else g.linear_numbers.assign(static_cast<std::size_t>(n), std::array<int, 10>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
}

// ---- OK: each tab read into the lists; false, after its message, when one cannot be ----

bool read_limits(Restraints_Page& g, Restraint_Lists& l) {
    const int n = std::clamp(spinner(limits_page, limits_count), 0, g.limit_max);
    l.Nre = n;
    Clear_Read_Error();
    if (n > 0) {
        for (auto* a : {&l.ILI, &l.JPOUT}) ensure(*a, std::max(MaxPARAM, n));
        for (auto* a : {&l.DVX, &l.VX, &l.VLIM1, &l.VLIM2}) ensure(*a, std::max(MaxPARAM, n));
    }
    for (int i = 1; i <= n; ++i) {
        const std::size_t t = static_cast<std::size_t>(i - 1);
        const int number = g.chosen_number(limits_grid, i, 1, t < g.limit_numbers.size() ? g.limit_numbers[t] : -1);  // a row past those shown would read past limit_numbers
        l.ILI[t] = number;
        if (number >= 1 && number <= static_cast<int>(l.VLIM1.size())) {  // a number outside VLIM1/VLIM2 would write past them
            Get_Cell_Real(limits_grid, 2, i, l.VLIM1[static_cast<std::size_t>(number - 1)], limit_format);
            Get_Cell_Real(limits_grid, 3, i, l.VLIM2[static_cast<std::size_t>(number - 1)], limit_format);
        }
        Get_Cell_Real(limits_grid, 4, i, l.DVX[t], limit_format);
        const bool bp = Get_Cell_Check(limits_grid, 5, i);
        if (bp != (l.JPOUT[t] != 0)) l.JPOUT[t] = bp ? 1 : 0;
    }
    if (!Read_Error) return true;
    odx::Show_Info("There are some fields undefined");
    return false;
}

bool read_linear(Restraints_Page& g, Restraint_Lists& l) {
    const int n = std::clamp(spinner(linear_page, linear_count), 0, Max_Linear_Restraints);  // more than Max_Linear_Restraints would write past Linear_Restraints
    l.NLI = n;
    Clear_Read_Error();
    for (int i = 1; i <= n; ++i) {
        const std::size_t t = static_cast<std::size_t>(i - 1);
        Linear_Restraint& r = l.Linear_Restraints[t];
        const std::string name = Get_Cell_Text(linear_grid, 1, i);
        if (odx::ftext::adjustl(name) != odx::ftext::adjustl(r.Name))
            r.Name = name.substr(0, std::min<std::size_t>(8, name.size()));
        Get_Cell_Integer(linear_grid, 2, i, r.N_Terms);
        r.N_Terms = std::clamp(r.N_Terms, 0, Max_Linear_Restraint_Terms);  // more terms than the restraint holds would write past its term lists
        Get_Cell_Real(linear_grid, 3, i, r.Value, limit_format);
        Get_Cell_Real(linear_grid, 4, i, r.Sigma, limit_format);
        for (int j = 1; j <= r.N_Terms; ++j) {
            const std::size_t k = static_cast<std::size_t>(j - 1);
            Get_Cell_Real(linear_grid, 3 + 2 * j, i, r.Coefficient[k], limit_format);
            r.Parameter[k] = g.chosen_number(linear_grid, i, 4 + 2 * j, t < g.linear_numbers.size() ? g.linear_numbers[t][k] : -1);  // a row past those shown would read past linear_numbers
        }
    }
    if (!Read_Error) return true;
    odx::Show_Info("There are some fields undefined");
    return false;
}

// The option gives the operator, "C" its sign. False, with its message, when the option
// is no operator (the blank entries and the two frame headers).
bool read_rotation(int grid, int row, int column, int& code) {
    int option = 1;
    gui::WGridGetCellOption(grid, row, column, option);
    const bool c = Get_Cell_Check(grid, column + 1, row);
    const int rot = option_rotation(option);
    if (rot == 0) {
        odx::Show_Info("Option no valid");
        return false;
    }
    code = c ? -rot : rot;
    return true;
}

// A translation left as shown keeps its digits, a blank one is no translation. False,
// with its message, when the cell holds other than three numbers.
bool read_translation(int grid, int row, int column, odx::Vec3& t, const char* format) {
    const std::string text = Get_Cell_Text(grid, column, row);
    if (odx::ftext::adjustl(text) == odx::ftext::adjustl(translation_text(t, format))) return true;
    if (odx::ftext::adjustl(text).empty()) {
        t = {0.0f, 0.0f, 0.0f};
        return true;
    }
    if (three_reals(text, t)) return true;
    odx::Show_Info("Three reals are expected");
    return false;
}

// A label typed anew takes its first four characters (two for a moment's atom); one left
// as shown stays as stored.
void read_label(std::string& stored, const std::string& text, std::size_t width = 4) {
    if (odx::ftext::adjustl(text) == odx::ftext::adjustl(stored)) return;
    const std::string t(odx::ftext::adjustl(text));
    stored = std::string(odx::ftext::trim_right(t.substr(0, std::min(width, t.size()))));
}

// An unreadable distance or sigma stops OK without a message.
bool read_distances(const Restraints_Page& g, Restraint_Lists& l) {
    gui::WDialogSelect(distance_page);
    const int n = std::clamp(spinner(distance_page, distance_count), 0, g.dis_max);
    l.Dis = n;
    if (static_cast<int>(l.Distance_Restraints.size()) < n) l.Distance_Restraints.resize(static_cast<std::size_t>(n));  // grown only: the writes below stay within the list and the records past n are kept
    for (int i = 1; i <= n; ++i) {
        Distance_Restraint& d = l.Distance_Restraints[static_cast<std::size_t>(i - 1)];
        Clear_Read_Error();
        read_label(d.Label_1, Get_Cell_Text(distance_grid, 1, i));
        read_label(d.Label_2, Get_Cell_Text(distance_grid, 2, i));
        if (!read_rotation(distance_grid, i, 3, d.Symmetry_Code)) return false;
        if (!read_translation(distance_grid, i, 5, d.Translation, "(f9.4)")) return false;
        Get_Cell_Real(distance_grid, 6, i, d.Distance, restraint_format);
        Get_Cell_Real(distance_grid, 7, i, d.Sigma, restraint_format);
        if (Read_Error) return false;
    }
    return true;
}

bool read_angles(const Restraints_Page& g, Restraint_Lists& l) {
    gui::WDialogSelect(angle_page);
    // A magnetic phase stores the count of its disabled angle tab too (0 when untouched).
    const int n = std::clamp(spinner(angle_page, angle_count), 0, g.ang_max);
    l.Ang = n;
    if (static_cast<int>(l.Angle_Restraints.size()) < n) l.Angle_Restraints.resize(static_cast<std::size_t>(n));  // grown only: the writes below stay within the list and the records past n are kept
    for (int i = 1; i <= n; ++i) {
        Angle_Restraint& a = l.Angle_Restraints[static_cast<std::size_t>(i - 1)];
        Clear_Read_Error();
        read_label(a.Label_1, Get_Cell_Text(angle_grid, 1, i));
        read_label(a.Label_2, Get_Cell_Text(angle_grid, 2, i));
        read_label(a.Label_3, Get_Cell_Text(angle_grid, 3, i));
        for (std::size_t k = 0; k < 2; ++k) {
            const int column = 4 + 2 * static_cast<int>(k);
            if (!read_rotation(angle_grid, i, column, a.Symmetry_Code[k])) return false;
            if (!read_translation(angle_grid, i, 8 + static_cast<int>(k), a.Translation[k], "(f11.5)")) return false;
        }
        Get_Cell_Real(angle_grid, 10, i, a.Angle, restraint_format);
        Get_Cell_Real(angle_grid, 11, i, a.Sigma, restraint_format);
        if (Read_Error) return false;
    }
    return true;
}

bool read_moments(const Restraints_Page& g, Restraint_Lists& l) {
    gui::WDialogSelect(moment_page);
    const int n = std::clamp(spinner(moment_page, moment_count), 0, g.mom_max);
    l.Mom = n;
    if (static_cast<int>(l.Moment_Restraints.size()) < n) l.Moment_Restraints.resize(static_cast<std::size_t>(n));  // grown only: the writes below stay within the list and the records past n are kept
    Clear_Read_Error();
    for (int i = 1; i <= n; ++i) {
        Moment_Restraint& m = l.Moment_Restraints[static_cast<std::size_t>(i - 1)];
        read_label(m.Label, Get_Cell_Text(moment_grid, 1, i), 2);
        Get_Cell_Real(moment_grid, 2, i, m.Moment, moment_format);
        Get_Cell_Real(moment_grid, 3, i, m.Sigma, moment_format);
    }
    if (!Read_Error) return true;
    odx::Show_Info("Fields undefined");
    return false;
}

// OK: every tab read in order, stopping at the first that cannot be. Each list is written as
// it is read: a failure leaves its count and the rows read before it written, besides the
// earlier lists, and the next OK writes all of them again.
bool read_and_store(Restraints_Page& g) {
    using Step = bool (*)(Restraints_Page&, Restraint_Lists&);
    const Step steps[] = {read_limits, read_linear, [](Restraints_Page& p, Restraint_Lists& l) { return read_distances(p, l); },
                          [](Restraints_Page& p, Restraint_Lists& l) { return read_angles(p, l); },
                          [](Restraints_Page& p, Restraint_Lists& l) { return read_moments(p, l); }};
    const int count = g.nph > 0 ? 5 : 2;
    for (int k = 0; k < count; ++k) {
        Restraint_Lists l = lists_of_data(g.nph > 0);
        const bool read = steps[k](g, l);
        store(std::move(l));
        if (!read) return false;
    }
    return true;
}

}  // namespace

void Dialog_Restraints_Relations() {
    const Message_Kind_On field_changes(gui::FieldChanged);
    Load_Page_Resources();
    Restraints_Page g;
    g.names = parameter_list();
    gui::WDialogLoad(dialog);
    g.nph = std::clamp(Run_Flags.Nph, 0, NPHT);
    show_limits(g);
    show_linear(g);
    show_phase_restraints(g);
    gui::WDialogSelect(dialog);
    gui::WDialogShow(gui::SemiModeless);

    constexpr std::array<std::array<int, 3>, 5> counts{{{limits_page, limits_count, limits_grid},
                                                       {linear_page, linear_count, linear_grid},
                                                       {distance_page, distance_count, distance_grid},
                                                       {angle_page, angle_count, angle_grid},
                                                       {moment_page, moment_count, moment_grid}}};
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        if (e.kind == gui::FieldChanged) {
            for (const auto& [page, field, grid] : counts)
                // The spinner's own change: the focus moving from it into its grid is none.
                if (e.dialog == page && e.first == field && e.second == field) count_changed(g, page, field, grid);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 9) {
            Show_Help("dialog_restraints.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) {
            gui::WDialogSelect(dialog);
            continue;
        }
        if (read_and_store(g)) break;
    }
    Unload_Page(dialog);
    Release_Parameter_Name_Lists();
}

}  // namespace pardit
