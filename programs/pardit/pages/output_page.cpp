// The output page: how the control file is updated and what the engine writes after a
// run, for the whole file, per pattern and per phase. Most of it are grids of check
// boxes with one row per option and one column per pattern or phase; a grid whose rows
// are the options of one flag lets one box of a column be ticked. The distance grid of
// the phases has as many cation and anion columns as the largest counts ask for.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/core/kit_model.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// Fills a tabbed page from the run flags and the pattern and phase records, keeps its grids
// consistent while the user edits, and writes them back when button 1 is pressed. Three tab
// functions share one scheme, chosen by a letter: F fills, M reacts to the event in Dialog_Event,
// S stores. Edits change just the grids, so leaving with button 2 keeps the records as they were.
// Storing depends on order, because later steps overwrite flags set by earlier ones: Ipr and Ls2
// by the pattern tab, Jdi within the phase tab, Rpa by the boxes of the main page.
constexpr int dialog = 326, main_tabs = 1550, general_tab = 108, pattern_tab = 327, phase_tab = 328;
constexpr int pattern_tabs = 1552, phase_tabs = 1553;
constexpr int update_combo = 1016, classical = 1299, sym_box = 1018, rpa_box = 1019, cif_box = 1020;
constexpr int last_cycle = 1031, matrix_combo = 1032;
constexpr int out_grid = 1514, sim_grid = 1515, sum_grid = 1516;
constexpr int bac_grid = 1517, fou_grid = 1518, hkl_grid = 1519, prf_grid = 1520, sub_grid = 1521;
constexpr int sav_grid = 1525, screen_grid = 1526;
constexpr int sch_grid = 1523, int_grid = 1513, dis_grid = 1524, atm_grid = 1522;
constexpr int sav_page = 315, int_page = 250, dis_page = 318, atm_page = 317;
constexpr int fixed_columns = 7;  // of the distance grid, before the names
constexpr const char* distance_format = "(f8.4)";
constexpr const char* tolerance_format = "(f8.3)";

// The page dialog that holds each grid.
int page_of(int grid) {
    // Grid calls act on the selected dialog, so the helpers below look up a grid's page here
    // before they touch it. A new grid needs its case here, or 0 would be selected.
    switch (grid) {
        case out_grid: return 332;
        case sim_grid: return 340;
        case sum_grid: return 335;
        case bac_grid: return 156;
        case fou_grid: return 288;
        case hkl_grid: return 157;
        case prf_grid: return 141;
        case sub_grid: return 155;
        case sav_grid: return sav_page;
        case screen_grid: return 352;
        case sch_grid: return 350;
        case int_grid: return int_page;
        case dis_grid: return dis_page;
        case atm_grid: return atm_page;
        default: return 0;
    }
}

// The pattern grids are labelled for seven columns, so a count of 9 is treated as 7 and a negative
// one as 0.
int patterns() { return std::clamp(Run_Flags.NPATT, 0, 7); }
int phases() { return std::clamp(Run_Flags.Nph, 0, NPHT); }
// Patterns count from 1 and the records from 0. The result is a reference, so the store steps
// write straight into the record.
Pattern_Record& pattern(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }
Phase_Record& phase(int k) { return Phase_Records[static_cast<std::size_t>(k - 1)]; }

// Selecting the page first lets callers mix grids freely, but it also leaves that page selected
// for whatever follows. The kit's reader takes the column before the row, the reverse of this
// helper's own order.
bool check(int grid, int row, int column) {
    gui::WDialogSelect(page_of(grid));
    return Get_Cell_Check(grid, column, row);
}
// Leaves the grid's page selected, which some callers rely on for a state or label call straight
// after.
void put_check(int grid, int row, int column, bool on) {
    gui::WDialogSelect(page_of(grid));
    gui::WGridPutCellCheckBox(grid, row, column, on);
}
// For check boxes on the main page itself, which has to be selected again because grid helpers
// leave another page current.
bool box(int field) {
    gui::WDialogSelect(dialog);
    bool on = false;
    gui::WDialogGetCheckBox(field, on);
    return on;
}

// The columns beyond the count of patterns or phases: "-" and read-only.
void label_columns(int grid, int used, int columns) {
    gui::WDialogSelect(page_of(grid));
    for (int c = 1; c <= columns; ++c) {
        gui::WGridLabelColumn(grid, c, c <= used ? std::to_string(c) : "-");
        if (c > used) gui::WGridStateColumn(grid, c, gui::FieldReadOnly);
    }
}

// The row of a one-of-many grid that is ticked in a column: 0 none or more than one.
int single_row(int grid, int column, int rows) {
    // Two ticks in one column give 0 instead of the first row, so an ambiguous choice is stored as
    // no choice. With rows 2 and 4 ticked, found becomes 2 and the second hit returns 0.
    int found = 0;
    for (int r = 1; r <= rows; ++r)
        if (check(grid, r, column)) {
            if (found) return 0;
            found = r;
        }
    return found;
}

// Decides whether the distance grid is built, read and enabled. The filling, the storing and the
// opening of the page must use the same test, since the grid has its name columns only after it
// was built.
bool any_atoms() {
    for (int k = 1; k <= phases(); ++k)
        if (phase(k).Nat > 0) return true;
    return false;
}

// An empty string counts as blank too, because nothing other than a space is found in it.
bool is_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// ---- the distance grid ------------------------------------------------------------------

struct Distance_Row {
    std::vector<std::string> cells;  // columns 1..7 and the names, as texts
};

// Either tick needs the distance limits, so column 1 (distances) and column 4 (BVS) both open
// them.
bool distances_ticked(int row) {
    gui::WDialogSelect(dis_page);
    return Get_Cell_Check(dis_grid, 1, row) || Get_Cell_Check(dis_grid, 4, row);
}

// The cells of a phase row that its ticks open: the two distances when open_distances, the
// counts, the tolerance and the names when "BVS" is ticked.
void distance_row_states(int row, bool open_distances) {
    gui::WDialogSelect(dis_page);
    // The column count is asked from the grid because the name columns vary with the ion counts.
    const int columns = gui::WInfoGrid(dis_grid, gui::GridColumns);
    const bool bvs = Get_Cell_Check(dis_grid, 4, row);
    for (int c : {2, 3}) gui::WGridStateCell(dis_grid, row, c, open_distances ? gui::FieldEnabled : gui::FieldReadOnly);
    for (int c = 5; c <= columns; ++c)
        if (c != 4) gui::WGridStateCell(dis_grid, row, c, bvs ? gui::FieldEnabled : gui::FieldReadOnly);
}

// Lays out the grid for the given ion counts. With "modify" the texts on the page are saved first
// and put back under the new columns; with any other mode the rows are filled from the phase
// records. The records are not written here, so typed names live in the grid until the page is
// stored.
void Build_Distance_Grid(int cations, int anions, const std::string& mode) {
    gui::WDialogSelect(dis_page);
    const int nph = phases();
    std::vector<Distance_Row> kept;
    int old_cations = 0;
    if (mode == "modify") {
        // Texts and headings must be taken before the columns are resized and relabelled below,
        // since afterwards the old layout can no longer be told.
        const int columns = gui::WInfoGrid(dis_grid, gui::GridColumns);
        for (int r = 1; r <= nph; ++r) {
            Distance_Row row;
            for (int c = 1; c <= columns; ++c) row.cells.push_back(Get_Cell_Text(dis_grid, c, r));
            kept.push_back(row);
        }
        old_cations = 0;
        // The old number of cation columns is counted from the headings, because the count cells
        // already hold the new numbers when this runs.
        for (int c = fixed_columns + 1; c <= columns; ++c) {
            std::string h;
            for (const gui::Field_State* f = gui::model().dialogs[dis_page].field(dis_grid); f;) {
                h = static_cast<std::size_t>(c - 1) < f->t.options.size() ? f->t.options[static_cast<std::size_t>(c - 1)] : "";  // a column past the options would read past them
                break;
            }
            if (h.rfind("Cation", 0) == 0) ++old_cations;
        }
    }
    cations = std::clamp(cations, 0, Max_Bond_Valence_Ions);  // more cations than Cation_Names holds would read past it
    anions = std::clamp(anions, 0, Max_Bond_Valence_Ions);  // more anions than Anion_Names holds would read past it
    const int columns = fixed_columns + cations + anions;
    gui::WGridColumns(dis_grid, columns);
    for (int c = fixed_columns + 1; c <= columns; ++c) {
        gui::WGridColumnKind(dis_grid, c, gui::Cell_Kind::Text);
        const int k = c - fixed_columns;
        gui::WGridLabelColumn(dis_grid, c, k <= cations ? "Cation " + std::to_string(k) : "Anion " + std::to_string(k - cations));
    }
    // At least three rows are shown; those past the last phase get a blank label and are
    // read-only.
    const int rows = std::max(3, nph);
    gui::WGridRows(dis_grid, rows);
    for (int r = 1; r <= rows; ++r) {
        gui::WGridLabelRow(dis_grid, r, r <= nph ? "Phase " + std::to_string(r) : " ");
        if (r > nph)
            for (int c = 1; c <= columns; ++c) gui::WGridStateCell(dis_grid, r, c, gui::FieldReadOnly);
    }
    if (mode == "modify") {
        // The typed cells back under the new columns: the names by their place in their list.
        for (int r = 1; r <= nph; ++r) {
            const std::vector<std::string>& cells = kept[static_cast<std::size_t>(r - 1)].cells;
            const int before = static_cast<int>(cells.size());
            for (int c = 1; c <= fixed_columns && c <= before; ++c) gui::WGridPutCellString(dis_grid, r, c, cells[static_cast<std::size_t>(c - 1)]);
            // Names move by their place in their own list, as a new cation column shifts all the
            // anions. Going from 2 cations and 1 anion to 3 and 1, old column 10 has k = 3, j = 1
            // and goes to 7 + 3 + 1 = 11. Going down to 1 cation, the second one gets to = 0 and
            // is dropped.
            for (int c = fixed_columns + 1; c <= before; ++c) {
                const int k = c - fixed_columns;
                const bool cation = k <= old_cations;
                const int j = cation ? k : k - old_cations;
                const int to = cation ? (j <= cations ? fixed_columns + j : 0) : (j <= anions ? fixed_columns + cations + j : 0);
                if (to) gui::WGridPutCellString(dis_grid, r, to, cells[static_cast<std::size_t>(c - 1)]);
            }
            // Resized and refilled rows get their open cells from the ticks just restored, not
            // from Jdi, which still holds the value from before the edits.
            distance_row_states(r, distances_ticked(r));
        }
        // The records are skipped here, as filling from them would overwrite what was typed.
        return;
    }
    for (int r = 1; r <= nph; ++r) {
        const Phase_Record& ph = phase(r);
        // The marker is kept apart from Jdi, so a phase with Jdi 3 can have BVS as well: both
        // boxes are then ticked, and storing gives Jdi 3 and the marker back.
        const bool marker = ph.BVS_Switch.rfind("BVS", 0) == 0;
        gui::WGridPutCellCheckBox(dis_grid, r, 1, ph.Jdi == 3);
        gui::WGridPutCellCheckBox(dis_grid, r, 4, ph.Jdi == 4 || marker);
        if (ph.Jdi == 3 || ph.Jdi == 4) {
            gui::WGridPutCellReal(dis_grid, r, 2, ph.Max_dst, distance_format);
            gui::WGridPutCellReal(dis_grid, r, 3, ph.Max_dst_Angles, distance_format);
        }
        if (marker) {
            gui::WGridPutCellInteger(dis_grid, r, 5, ph.N_cations);
            gui::WGridPutCellInteger(dis_grid, r, 6, ph.N_anions);
            gui::WGridPutCellReal(dis_grid, r, 7, ph.Tolerance, tolerance_format);
            // The column count was clamped above to what the name arrays hold, so taking the
            // smaller number bounds both the grid column and the array index.
            for (int k = 1; k <= std::min(ph.N_cations, cations); ++k)
                gui::WGridPutCellString(dis_grid, r, fixed_columns + k, ph.Cation_Names[static_cast<std::size_t>(k - 1)]);
            for (int k = 1; k <= std::min(ph.N_anions, anions); ++k)
                gui::WGridPutCellString(dis_grid, r, fixed_columns + cations + k, ph.Anion_Names[static_cast<std::size_t>(k - 1)]);
        }
        // On opening the distances are open only where the file computes them (Jdi 3 or 4);
        // a tick given on the page opens them.
        distance_row_states(r, ph.Jdi == 3 || ph.Jdi == 4);
    }
}

// Counts the headings instead of asking the records, because the grid may have been rebuilt for
// other counts since it was filled. The result tells where the anion columns begin; a grid that is
// not found gives 0.
int cations_in_grid() {
    gui::WDialogSelect(dis_page);
    const gui::Field_State* f = gui::model().dialogs[dis_page].field(dis_grid);
    int n = 0;
    if (f)
        for (const std::string& h : f->t.options) n += h.rfind("Cation", 0) == 0;
    return n;
}

// ---- the three tabs ---------------------------------------------------------------------

void Output_General_Tab(char mode) {
    // Letters other than F, M and S, in either case, do nothing. F expects the option labels to be
    // set already, M reads the global Dialog_Event and so must run before the next event is
    // fetched, and S writes the run flags and pattern records.
    const int np = patterns();
    mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
    if (mode == 'F') {
        gui::WDialogSelect(general_tab);
        gui::WDialogPutCheckBox(last_cycle, Run_Flags.Sho > 0);
        // The list counts from 1 and Mat from 0, so Mat 2 selects option 3; a value outside 0 to 2
        // shows the first option.
        gui::WDialogPutOption(matrix_combo, Run_Flags.Mat >= 0 && Run_Flags.Mat <= 2 ? Run_Flags.Mat + 1 : 1);
        for (int g : {out_grid, sim_grid, sum_grid}) label_columns(g, np, 7);
        for (int p = 1; p <= np; ++p) {
            const Pattern_Record& q = pattern(p);
            put_check(out_grid, 1, p, q.Ls1 == 1);
            put_check(out_grid, 2, p, q.Ls2 == 1);
            put_check(out_grid, 3, p, q.Ls3 == 1);
            // Ipr is split over two tabs: 1 is ticked here, while 2 and 3 are ticked in sub_grid
            // on the pattern tab.
            put_check(out_grid, 4, p, q.Ipr == 1);
            // Ioc 2 includes what 1 gives, so it ticks rows 5 and 6 together.
            put_check(out_grid, 5, p, q.Ioc == 1 || q.Ioc == 2);
            put_check(out_grid, 6, p, q.Ioc == 2);
            // A pattern whose Job is below 2 in magnitude has no simulation file to offer, so its
            // column is cleared and locked. The state call works on the page that put_check has
            // just selected.
            if (std::abs(q.Job) < 2) {
                put_check(sim_grid, 1, p, false);
                gui::WGridStateColumn(sim_grid, p, gui::FieldReadOnly);
            } else {
                // Dum is one flag for the whole run, so the eligible columns show the same tick.
                put_check(sim_grid, 1, p, Run_Flags.Dum == 1);
            }
            put_check(sum_grid, 1, p, q.Ana != 0);
        }
    } else if (mode == 'M') {
        const Dialog_Event_Record& e = Dialog_Event;
        if (e.first == out_grid && e.gained_column >= 1) {
            const int c = e.gained_column;
            // These two rules keep row 6 from standing without row 5: ticking 6 ticks 5, and
            // clearing 5 clears 6. The other two changes, ticking 5 or clearing 6, need no
            // partner.
            if (e.gained_row == 6 && check(out_grid, 6, c)) put_check(out_grid, 5, c, true);
            if (e.gained_row == 5 && !check(out_grid, 5, c)) put_check(out_grid, 6, c, false);
        }
    } else if (mode == 'S') {
        gui::WDialogSelect(general_tab);
        bool on = false;
        gui::WDialogGetCheckBox(last_cycle, on);
        Run_Flags.Sho = on ? 1 : 0;
        int option = 0;
        gui::WDialogGetOption(matrix_combo, option);
        Run_Flags.Mat = option >= 1 ? option - 1 : 0;
        bool simulation = false;
        for (int p = 1; p <= np; ++p) {
            Pattern_Record& q = pattern(p);
            q.Ls1 = check(out_grid, 1, p) ? 1 : 0;
            q.Ls2 = check(out_grid, 2, p) ? 1 : 0;
            q.Ls3 = check(out_grid, 3, p) ? 1 : 0;
            q.Ipr = check(out_grid, 4, p) ? 1 : 0;
            // Row 6 is tested first, because row 5 is ticked along with it and would otherwise
            // turn a 2 into a 1.
            q.Ioc = check(out_grid, 6, p) ? 2 : check(out_grid, 5, p) ? 1 : 0;
            simulation = simulation || check(sim_grid, 1, p);
            q.Ana = check(sum_grid, 1, p) ? 1 : 0;
        }
        if (simulation) Run_Flags.Dum = 1;
    }
}

// The grids of the pattern tab whose rows are the options of one flag.
constexpr std::array<int, 5> one_of_pattern{bac_grid, fou_grid, hkl_grid, prf_grid, sub_grid};
// These counts must agree with the texts in label_option_rows and with the rows the fills write. A
// count too small would leave an old tick standing when another row of that column is ticked.
int rows_of(int grid) {
    switch (grid) {
        case bac_grid: return 2;
        case fou_grid: return 4;
        case hkl_grid: return 5;
        case prf_grid: return 5;
        case sub_grid: return 2;
        case sch_grid: return 2;
        case atm_grid: return 3;
        default: return 1;
    }
}

// Columns 2 and 3 hold the lower and upper plot limit, which can be edited only while the row's
// tick is on.
void limit_row(int grid, int row, bool on) {
    gui::WDialogSelect(page_of(grid));
    for (int c : {2, 3}) gui::WGridStateCell(grid, row, c, on ? gui::FieldEnabled : gui::FieldReadOnly);
}

void Output_Pattern_Tab(char mode) {
    const int np = patterns();
    mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
    if (mode == 'F') {
        for (int g : one_of_pattern) label_columns(g, np, 7);
        for (int p = 1; p <= np; ++p) {
            const Pattern_Record& q = pattern(p);
            put_check(bac_grid, 1, p, q.Ppl == 2);
            // Row 1 stands for Ppl 2 and row 2 for Ppl 3; other values leave the column empty.
            put_check(bac_grid, 2, p, q.Ppl == 3);
            for (int k = 1; k <= 4; ++k) put_check(fou_grid, k, p, q.Fou == k);
            // The sign of Hkl is ignored for the display, so -4 and 4 both tick row 4.
            for (int k = 1; k <= 5; ++k) put_check(hkl_grid, k, p, std::abs(q.Hkl) == k);
            for (int k = 1; k <= 5; ++k) put_check(prf_grid, k, p, q.Prf == k || (k == 1 && q.Prf == -3));
            put_check(sub_grid, 1, p, q.Ipr == 2);
            put_check(sub_grid, 2, p, q.Ipr == 3);
            // A row has one heading for all patterns, so a single pattern that meets the condition
            // changes it for the whole grid. The labels set by label_option_rows have to be in
            // place before this, or they would replace it.
            if (std::abs(q.Hkl) == 1 && std::abs(q.Job) > 1) {
                gui::WDialogSelect(page_of(hkl_grid));
                gui::WGridLabelRow(hkl_grid, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
            }
        }
        // These two grids are turned round: patterns are rows, and the columns are the tick and
        // the two limits. Both show the same stored range of the pattern.
        for (int g : {sav_grid, screen_grid}) {
            gui::WDialogSelect(page_of(g));
            const int rows = std::max(4, np);
            gui::WGridRows(g, rows);
            for (int r = 1; r <= rows; ++r) {
                gui::WGridLabelRow(g, r, r <= np ? "Pattern " + std::to_string(r) : " ");
                if (r > np) {
                    for (int c = 1; c <= 3; ++c) gui::WGridStateCell(g, r, c, gui::FieldReadOnly);
                    continue;
                }
                const Pattern_Record& q = pattern(r);
                // The first grid's tick comes from the run-wide Rpa and is the same in each
                // pattern row, while the second grid's comes from the pattern's own Ls2.
                const bool on = g == sav_grid ? Run_Flags.Rpa == 2 : q.Ls2 == 4;
                gui::WGridPutCellCheckBox(g, r, 1, on);
                gui::WGridPutCellReal(g, r, 2, q.Plot_Range_Min, "(f10.3)");
                gui::WGridPutCellReal(g, r, 3, q.Plot_Range_Max, "(f10.3)");
                limit_row(g, r, on);
            }
        }
    } else if (mode == 'M') {
        const Dialog_Event_Record& e = Dialog_Event;
        const int grid = e.first, row = e.gained_row, column = e.gained_column;
        if (std::find(one_of_pattern.begin(), one_of_pattern.end(), grid) != one_of_pattern.end()) {
            // Only a tick clears the other rows. Unticking a box leaves its column empty, which is
            // how the value 0 is chosen.
            if (check(grid, row, column))
                for (int r = 1; r <= rows_of(grid); ++r)
                    if (r != row) put_check(grid, r, column, false);
        } else if (grid == sav_grid && column == 1 && row >= 1 && row <= np) {
            // One flag for the run stands behind this column, so a change in one row is copied to
            // all patterns and their limits open or close together.
            const bool on = check(sav_grid, row, 1);
            for (int r = 1; r <= np; ++r) {
                put_check(sav_grid, r, 1, on);
                limit_row(sav_grid, r, on);
            }
        } else if (grid == screen_grid && column == 1 && row >= 1 && row <= np) {
            limit_row(screen_grid, row, check(screen_grid, row, 1));
        }
    } else if (mode == 'S') {
        bool sav = false;
        for (int r = 1; r <= np; ++r) sav = sav || check(sav_grid, r, 1);
        for (int p = 1; p <= np; ++p) {
            Pattern_Record& q = pattern(p);
            // With both rows ticked the first one wins here, whereas single_row below gives 0 for
            // a double tick.
            q.Ppl = check(bac_grid, 1, p) ? 2 : check(bac_grid, 2, p) ? 3 : 0;
            q.Fou = single_row(fou_grid, p, 4);
            q.Hkl = single_row(hkl_grid, p, 5);
            q.Prf = single_row(prf_grid, p, 5);
            // There is no final else on purpose of order: without a tick here Ipr keeps the 0 or 1
            // that the general tab has just stored. With row 4 of out_grid and row 2 of sub_grid
            // both ticked, Ipr goes from 1 to 3.
            if (check(sub_grid, 1, p)) q.Ipr = 2;
            else if (check(sub_grid, 2, p)) q.Ipr = 3;
            // The checks above have selected other pages, so this one must be selected again
            // before its cells are read.
            gui::WDialogSelect(page_of(sav_grid));
            if (sav) {
                Get_Cell_Real(sav_grid, 2, p, q.Plot_Range_Min, "(f10.3)");
                Get_Cell_Real(sav_grid, 3, p, q.Plot_Range_Max, "(f10.3)");
            }
            // This replaces the 0 or 1 that the general tab stored in Ls2. The limits go into the
            // same two fields as those of sav_grid, so when both grids are ticked the ones read
            // here remain.
            if (check(screen_grid, p, 1)) {
                q.Ls2 = 4;
                gui::WDialogSelect(page_of(screen_grid));
                Get_Cell_Real(screen_grid, 2, p, q.Plot_Range_Min, "(f10.3)");
                Get_Cell_Real(screen_grid, 3, p, q.Plot_Range_Max, "(f10.3)");
            }
        }
        // Set only when ticked; store_page clears Rpa beforehand, and its own boxes may still
        // replace the 2 afterwards.
        if (sav) Run_Flags.Rpa = 2;
    }
}

// Works on the phases as the other tabs do on the patterns. Jvi is spread over sch_grid and
// int_grid, and Jdi over atm_grid and the distance grid, so storing has to settle which tick
// prevails.
void Output_Phase_Tab(char mode) {
    const int nph = phases();
    mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
    if (mode == 'F') {
        for (int g : {sch_grid, int_grid, atm_grid}) label_columns(g, nph, 16);
        for (int k = 1; k <= nph; ++k) {
            const Phase_Record& r = phase(k);
            put_check(sch_grid, 1, k, r.Jvi == 1);
            put_check(sch_grid, 2, k, r.Jvi == 2);
            put_check(int_grid, 1, k, r.Jvi == 11);
            put_check(atm_grid, 1, k, r.Jdi == 1);
            put_check(atm_grid, 2, k, r.Jdi == -1);
            put_check(atm_grid, 3, k, r.Jdi == 2);
        }
        if (any_atoms()) {
            // All phases share one set of columns, so it is sized by the largest counts. Phases
            // with 2 and 4 cations give four cation columns, and the first phase uses two of them.
            int cations = 0, anions = 0;
            for (int k = 1; k <= nph; ++k) {
                cations = std::max(cations, phase(k).N_cations);
                anions = std::max(anions, phase(k).N_anions);
            }
            Build_Distance_Grid(cations, anions, "fill");
        }
    } else if (mode == 'M') {
        const Dialog_Event_Record& e = Dialog_Event;
        const int grid = e.first, row = e.gained_row, column = e.gained_column;
        if (grid == sch_grid || grid == atm_grid) {
            if (check(grid, row, column))
                for (int r = 1; r <= rows_of(grid); ++r)
                    if (r != row) put_check(grid, r, column, false);
        } else if (grid == dis_grid && row >= 1 && row <= nph) {
            // Either tick can open the distance limits, so the state is worked out from both boxes
            // and not from the one that changed.
            if (column == 1 || column == 4) distance_row_states(row, distances_ticked(row));
            if (column == 5 || column == 6) {
                gui::WDialogSelect(dis_page);
                int cations = 0, anions = 0;
                // A changed count can raise or lower the maximum, so it is taken afresh over all
                // phases. The zeros are the starting values for cells that yield no number.
                for (int r = 1; r <= nph; ++r) {
                    int c = 0, a = 0;
                    gui::WGridGetCellInteger(dis_grid, r, 5, c);
                    gui::WGridGetCellInteger(dis_grid, r, 6, a);
                    cations = std::max(cations, c);
                    anions = std::max(anions, a);
                }
                Build_Distance_Grid(cations, anions, "modify");
            }
        }
    } else if (mode == 'S') {
        const bool atoms = any_atoms();
        // Taken once before the loop, as the position of the anion columns is the same in every
        // row.
        const int cations = atoms ? cations_in_grid() : 0;
        for (int k = 1; k <= nph; ++k) {
            Phase_Record& r = phase(k);
            r.Jvi = check(sch_grid, 1, k) ? 1 : check(sch_grid, 2, k) ? 2 : 0;
            // The overlapped-peaks tick counts only for a phase with Jbt 2, and then takes
            // precedence over both sch_grid rows.
            if (r.Jbt == 2 && check(int_grid, 1, k)) r.Jvi = 11;
            if (atoms) {
                gui::WDialogSelect(dis_page);
                const bool gc = Get_Cell_Check(dis_grid, 1, k), bvs = Get_Cell_Check(dis_grid, 4, k);
                // With both boxes ticked the distances decide Jdi, and BVS survives in the switch
                // alone. Without atoms this block is skipped, so Jdi and the switch keep their
                // values unless atm_grid has a tick.
                r.Jdi = gc ? 3 : bvs ? 4 : 0;
                r.BVS_Switch = bvs ? "BVS" : "   ";
                if (r.Jdi == 3 || r.Jdi == 4) {
                    Get_Cell_Real(dis_grid, 2, k, r.Max_dst, distance_format);
                    Get_Cell_Real(dis_grid, 3, k, r.Max_dst_Angles, distance_format);
                    // Negative distances are raised to zero.
                    r.Max_dst = std::max(r.Max_dst, 0.0f);
                    r.Max_dst_Angles = std::max(r.Max_dst_Angles, 0.0f);
                }
                if (bvs) {
                    const int columns = gui::WInfoGrid(dis_grid, gui::GridColumns);
                    Get_Cell_Integer(dis_grid, 5, k, r.N_cations);
                    Get_Cell_Integer(dis_grid, 6, k, r.N_anions);
                    Get_Cell_Real(dis_grid, 7, k, r.Tolerance, tolerance_format);
                    r.N_cations = std::clamp(r.N_cations, 0, Max_Bond_Valence_Ions);  // more cations than Cation_Names holds would be read past it later
                    r.N_anions = std::clamp(r.N_anions, 0, Max_Bond_Valence_Ions);  // more anions than Anion_Names holds would be read past it later
                    r.Tolerance = std::max(r.Tolerance, 0.0f);
                    // All name slots are rewritten, not just those with a column, so names of
                    // removed ions do not linger. With 2 cations and 1 anion the grid has 10
                    // columns: the anion for j = 0 is read from column 10, and j = 1 would be
                    // column 11, so it is blanked.
                    for (int j = 0; j < Max_Bond_Valence_Ions; ++j) {
                        const std::size_t at = static_cast<std::size_t>(j);
                        const int cc = fixed_columns + j + 1, ac = fixed_columns + cations + j + 1;
                        const std::string c = j < cations && cc <= columns ? Get_Cell_Text(dis_grid, cc, k) : std::string();
                        const std::string a = ac <= columns && j < columns - fixed_columns - cations ? Get_Cell_Text(dis_grid, ac, k) : std::string();
                        r.Cation_Names[at] = is_blank(c) ? std::string("    ") : c;
                        r.Anion_Names[at] = is_blank(a) ? std::string("    ") : a;
                    }
                }
            }
            // A tick in atm_grid overrides the Jdi chosen by the distance grid: BVS gives 4, and
            // row 3 here turns it into 2. No tick, or more than one, gives 0 and leaves the
            // earlier value.
            const int jdi = single_row(atm_grid, k, 3);
            if (jdi == 1) r.Jdi = 1;
            else if (jdi == 2) r.Jdi = -1;
            else if (jdi == 3) r.Jdi = 2;
            // More is raised when either flag asks for output and is otherwise left as it is.
            if (r.Jvi != 0 || r.Jdi != 0) r.More = 1;
        }
    }
}

// The option texts that head the rows of the check-box grids.
void label_option_rows() {
    // The place of a text in its list is its row number, and the tab functions address the options
    // by that number. Reordering texts without changing those functions would attach a tick to the
    // wrong option.
    const std::vector<std::pair<int, std::vector<const char*>>> rows{
        {out_grid, {"Reflection list is written before starting cycle", "Corrected profile intensities are written",
                    "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
                    "Cal. and Obs. integrated intensities are written", "List reflec. from second wavelength is written"}},
        {sim_grid, {"Simulation diffraction pattern File"}},
        {sum_grid, {"Analysis of the goodness of the refinement"}},
        {bac_grid, {"Background File", "Difference pattern File"}},
        {fou_grid, {"CAMBRIDGE", "SHELX (hkl, ins)", "DENSMAP (fou, inp)", "GDENSMAP (fou,inp)"}},
        {hkl_grid, {"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)", "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
                    "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)", "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"}},
        {prf_grid, {"ZENTREL", "ZENTREL+IGOR", "ZENTREL+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}},
        {sub_grid, {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}},
        {sch_grid, {"SCHAKAL Format", "STRUPLO Format"}},
        {int_grid, {"Overlapped peaks"}},
        {atm_grid, {"Atoms within a primitive cell for magnetic phase", "Magnetic phase information for TARVIN program",
                    "Atoms inside a conventional cell"}},
    };
    for (const auto& [grid, texts] : rows) {
        gui::WDialogSelect(page_of(grid));
        for (std::size_t r = 0; r < texts.size(); ++r) gui::WGridLabelRow(grid, static_cast<int>(r) + 1, texts[r]);
    }
}

// The OK sequence: the tabs in order, then the boxes of the page.
void store_page() {
    // Cleared first because the later steps set Rpa only for a tick: the pattern tab gives 2, the
    // boxes below 1 or -1.
    Run_Flags.Rpa = 0;
    Output_General_Tab('S');
    Output_Pattern_Tab('S');
    Output_Phase_Tab('S');
    // The tab functions leave one of the grid pages selected, and the list read next belongs to
    // the main page.
    gui::WDialogSelect(dialog);
    int option = 1;
    gui::WDialogGetOption(update_combo, option);
    Run_Flags.Pcr = option == 2 ? 2 : 1;
    // Several patterns: the box is disabled and unchecked, so the flag is cleared and a
    // "COMM " title loses it (the NPATT line, not the title, gives the file its layout).
    const bool on = box(classical);
    std::string& title = Run_Flags.Title;
    const std::size_t comm = title.find("COMM");
    // The prefix takes five characters and the result is cut at Title_Length: a 12-character title
    // becomes 17 long if that fits. A title that already contains COMM is left alone, so storing
    // twice does not add it twice.
    if (on && comm == std::string::npos) title = ("COMM " + title).substr(0, std::min<std::size_t>(Title_Length, title.size() + 5));
    if (!on && comm != std::string::npos) title = title.substr(std::min(title.size(), comm + 5));  // substr past the end of a title ending in COMM would throw out_of_range
    Single_Pattern_Layout() = on;
    // These run after the pattern tab, so a ticked box replaces the 2 it may have stored.
    if (box(rpa_box)) Run_Flags.Rpa = 1;
    if (box(cif_box)) Run_Flags.Rpa = -1;
    Run_Flags.Sym = box(sym_box) ? 1 : 0;
}

// A sub-tab of the pattern or phase tab switched on or off, with its grid.
void sub_tab_state(int page, int grid, bool on) {
    // Only sav_page belongs to the pattern tab among the pages passed here; any other page is
    // looked for in the phase tab. The tab state is set with the parent selected and the grid
    // state with the page itself, hence the two selections.
    const bool patterns_tab = page == sav_page;
    gui::WDialogSelect(patterns_tab ? pattern_tab : phase_tab);
    gui::WDialogTabState(patterns_tab ? pattern_tabs : phase_tabs, page, on ? gui::FieldEnabled : gui::FieldDisabled);
    gui::WDialogSelect(page);
    gui::WDialogFieldState(grid, on ? gui::FieldEnabled : gui::FieldDisabled);
}
void disable_page_grid(int page, int grid) { sub_tab_state(page, grid, false); }

}  // namespace

// Opens the page, fills it and serves its events until button 1 stores it or button 2 drops the
// edits. Headings come before the fills, because the pattern tab may replace one of them.
void Dialog_Output() {
    const Message_Kind_On field_changes(gui::FieldChanged);
    Load_Page_Resources();
    gui::WDialogLoad(dialog);
    gui::WDialogPutOption(update_combo, Run_Flags.Pcr == 1 ? 1 : 2);
    if (patterns() >= 2) gui::WDialogFieldState(classical, gui::FieldDisabled);
    else gui::WDialogPutCheckBox(classical, Single_Pattern_Layout());
    if (Run_Flags.Rpa < 0) gui::WDialogPutCheckBox(cif_box, true);
    if (Run_Flags.Rpa == 1) gui::WDialogPutCheckBox(rpa_box, true);
    if (Run_Flags.Sym >= 1) gui::WDialogPutCheckBox(sym_box, true);
    label_option_rows();
    Output_General_Tab('F');
    // Rpa holds a single choice, so a value of 1 or -1, shown by the boxes above, rules out the
    // plot-range page that stands for 2.
    if (std::abs(Run_Flags.Rpa) == 1) disable_page_grid(sav_page, sav_grid);
    Output_Pattern_Tab('F');
    if (phases() == 0 || !any_atoms()) {
        disable_page_grid(dis_page, dis_grid);
        disable_page_grid(atm_page, atm_grid);
    }
    // One phase with Jbt 2 is enough to keep the overlapped-peaks page; the test when storing is
    // made again for each phase.
    bool type2 = false;
    for (int k = 1; k <= phases(); ++k) type2 = type2 || phase(k).Jbt == 2;
    if (!type2) disable_page_grid(int_page, int_grid);
    Output_Phase_Tab('F');
    gui::WDialogSelect(dialog);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        if (e.kind == gui::FieldChanged) {
            if (e.first == rpa_box || e.first == cif_box) {
                // The two boxes exclude each other, so ticking one clears the other. Unticking
                // clears nothing, and the page of sav_grid opens again once neither is ticked.
                if (box(e.first)) {
                    gui::WDialogSelect(dialog);
                    gui::WDialogPutCheckBox(e.first == rpa_box ? cif_box : rpa_box, false);
                }
                sub_tab_state(sav_page, sav_grid, !(box(rpa_box) || box(cif_box)));
            } else if (e.first >= 1514 && e.first <= 1516) {
                // The tab function takes the grid, row and column from the global Dialog_Event,
                // which still holds this event.
                Output_General_Tab('M');
            } else if ((e.first >= 1517 && e.first <= 1521) || e.first == sav_grid || e.first == screen_grid) {
                Output_Pattern_Tab('M');
            } else if (e.first == int_grid || (e.first >= 1522 && e.first <= 1524)) {
                Output_Phase_Tab('M');
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 9) {
            Show_Help("dialog_output.htm");
            gui::WDialogSelect(dialog);
            int page = 0;
            // The general help is followed by that of the tab in front, so the main page must be
            // selected to ask which one it is.
            gui::WDialogGetTab(main_tabs, page);
            if (page == general_tab) Show_Help("dialog_outputgeneral.htm");
            else if (page == pattern_tab) Show_Help("dialog_outputpattern.htm");
            else if (page == phase_tab) Show_Help("dialog_outputphase.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        store_page();
        break;
    }
    Unload_Page(dialog);
}

}  // namespace pardit
