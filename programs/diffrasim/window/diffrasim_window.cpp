/*
 * Runs an event loop over one dialog whose fields mirror a shared Job. Menu commands go through
 * Dispatch_Command: those that save or calculate first copy the fields into the job with
 * Dialog_To_Job, and those that open or make a template copy the job back with Job_To_Dialog.
 * Job.Job_Status carries the outcome to the loop, where 0 goes on, 1 is an error already shown and
 * -1 ends the program. Job_Open guards the commands that need a job, and Shown_Group remembers the
 * symbol last matched to the job's group. Files are named relative to the current folder, so
 * changing the folder changes where they are looked for.
 */
#include "diffrasim/window/diffrasim_window.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/site_images.h"
#include "diffrasim/diffrasim_job.h"
#include "diffrasim/diffrasim_pattern.h"
#include "diffrasim_window_resources.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "quandrel/window_shared.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

#include "diffrasim_window_ids.h"

namespace ids = diffrasim_window_ids;

namespace diffrasim {

namespace {

namespace ft = odx::ftext;

// The values are the field ids of dialog 102 in the window's resources, so a change here needs the
// same change there; the window tests use the same numbers in their scripts.
enum Field : int {
    Title_Field = 1002,
    Cell_Grid = 1004,
    Group_Field = 1013,
    Xray_Radio = 1014,
    Neutron_Radio = 1015,
    Lambda_Field = 1017,
    FWHM_Grid = 1018,
    Range_Grid = 1019,
    Background_Field = 1023,
    Size_L_Field = 1038,
    Size_G_Field = 1039,
    Super_Cell_Box = 1037,
    Random_Field = 1031,
    Repeats_Grid = 1028,
    Atom_Count_Field = 1033,
    Atom_Grid = 1034,
    Directory_Field = 1042,
    Browse_Button = 1044,
    Pattern_Field = 1045,
    Atoms_List_Box = 1036,
    Reflections_Box = 1046,
};

// A job exists (after New, Open or Template; none after Close).
bool Job_Open = false;

// Read in two places: command_states greys these out, and Dispatch_Command refuses them while no
// job is open. Viewing the results is left out because View_Listing copes with a missing file
// itself.
constexpr int Job_Commands[] = {ids::cmd_close, ids::cmd_save, ids::cmd_save_as, ids::cmd_print, ids::cmd_pattern_calculation};
// The fields disabled while there is no job, including the three that Job_Fields leaves out.
constexpr int Editing_Fields[] = {1002, 1013, 1004, 1037, 1031, 1028, 1033, 1034, 1017, 1014, 1015, 1018, 1019,
                                  1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046};
// Editing_Fields without 1031, 1028 and 1034: the random distortion and the repeats depend on the
// super-cell box, and the atom grid on the atom count, so they are switched separately.
constexpr int Job_Fields[] = {1002, 1013, 1004, 1037, 1033, 1017, 1014, 1015, 1018, 1019,
                              1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046};

void command_states(bool on) {
    for (int c : Job_Commands) {
        gui::WMenuSetState(c, gui::ItemEnabled, on ? 1 : 0);
        // Save as has no button.
        if (c != ids::cmd_save_as) gui::WToolbarSetState(c, gui::ItemEnabled, on ? 1 : 0);
    }
}

void editing_disabled() {
    Job_Open = false;
    command_states(false);
    for (int f : Editing_Fields) gui::WDialogFieldState(f, gui::FieldDisabled);
}

// Call this before super_cell_fields: it enables the atoms-list box (1036), which
// super_cell_fields may then have to disable again.
void job_fields_enabled() {
    Job_Open = true;
    command_states(true);
    for (int f : Job_Fields) gui::WDialogFieldState(f, gui::FieldEnabled);
}

std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

// A failed read since the last look.
bool read_failed() { return gui::WInfoError(gui::ErrorLast) != gui::ErrNone; }

// Returns false so that a reader can leave with "return stop(...)". Status 1 lets the main loop
// carry on, with the job still in the dialog.
bool stop(const std::string& message) {
    odx::Show_Error(message);
    Job.Job_Status = 1;
    return false;
}

// Reads row 1 of a one-row grid. A failure is not reported here: the caller asks read_failed()
// after a group of reads, so one message covers the group.
float cell_real(int grid, int column) {
    double v = 0.0;
    gui::WGridGetCellReal(grid, 1, column, v);
    return static_cast<float>(v);
}

float field_real(int field) {
    double v = 0.0;
    gui::WDialogGetReal(field, v);
    return static_cast<float>(v);
}

// The atom grid for n atoms: at least min_rows rows, rows past n read-only.
void atom_rows(int n, int min_rows) {
    // Without atoms the grid is only disabled; its rows and their contents stay as they were.
    if (n == 0) {
        gui::WDialogFieldState(Atom_Grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(Atom_Grid, gui::FieldEnabled);
    // With min_rows 9, 3 atoms give 9 rows of which 4 to 9 are read-only, and 12 atoms give 12
    // rows, all editable.
    const int rows = std::max(n, min_rows);
    gui::WGridRows(Atom_Grid, rows);
    for (int i = 1; i <= rows; ++i)
        for (int c = 1; c <= 7; ++c) gui::WGridStateCell(Atom_Grid, i, c, i <= n ? gui::FieldEnabled : gui::FieldReadOnly);
}

void super_cell_fields(bool on) {
    for (int f : {Random_Field, Repeats_Grid, Atoms_List_Box}) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
}

}  // namespace

// DirChange makes the chosen folder the current one. When the dialog is left, the current folder
// is asked for again, so the field shows the folder really in use and not a half-made choice.
void Select_Work_Directory() {
    std::string dir = current_directory();
    gui::WSelectDir(gui::DirChange | gui::DirCreate, dir, "Selecting Work Directory for Diffrasim");
    gui::WDialogSelect(Main_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) dir = current_directory();
    gui::WDialogPutString(Directory_Field, dir);
}

// The name of a job file from a file dialog; false when it was left.
bool Select_Job_File() {
    std::string name = current_directory() + quandrel::Directory_Separator + "*.cfl";
    // Cleared before the dialog opens, so leaving it leaves a blank file name, while Base_Name
    // keeps its former value.
    Job.Job_File.clear();
    gui::WSelectFile("Powder Pattern Calculation File|*.cfl;*.cif|", gui::LoadDialog | gui::DirChange, name,
                     "Powder Pattern Calculation");
    gui::WDialogSelect(Main_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    // The folder part can be dropped because DirChange has made that folder current.
    const std::size_t p = name.rfind(quandrel::Directory_Separator);
    Job.Job_File = p == std::string::npos ? name : name.substr(p + 1);
    // Only the last dot parts the extension: "new.phase.cfl" gives the base name "new.phase", from
    // which the listing and the default output file are named.
    const std::size_t dot = Job.Job_File.rfind('.');
    Job.Base_Name = dot == std::string::npos ? Job.Job_File : Job.Job_File.substr(0, dot);
    return true;
}

namespace {

// The group symbol the dialog showed. A group read from a CIF file by its operators, in a
// setting off the table, shows a symbol with its setting that builds no group again: built
// anew from that text it would have no operators, the pattern would be the background alone
// and a Save would write an empty "Spgr " line. So the job keeps its group while the text
// is the one shown.
std::string Shown_Group;

}  // namespace

// Fields are read in groups, and each group is checked before the next one starts. The job is
// filled as the reading goes, so after a failure it holds new values up to that point and old ones
// beyond it.
bool Dialog_To_Job() {
    gui::WDialogSelect(Main_Dialog);
    // The result is dropped on purpose: this clears an error left from earlier, which the check
    // after the cell parameters would otherwise report as its own.
    read_failed();
    std::string text;
    gui::WDialogGetString(Title_Field, text);
    Job.Title = ft::trimmed(text.substr(0, std::min<std::size_t>(140, text.size())));
    gui::WDialogGetString(Group_Field, text);
    text = ft::trimmed(text.substr(0, std::min<std::size_t>(40, text.size())));
    // Both texts are cut to 40 characters, or a longer shown symbol would never equal its own
    // field text and the group would be rebuilt. A Multip of 0 or less forces a build even when
    // the text is unchanged, for instance when both are blank and the job has no group.
    if (text != ft::trimmed(Shown_Group.substr(0, std::min<std::size_t>(40, Shown_Group.size()))) || Job.Group.Multip <= 0) {
        odx::Set_SpaceGroup(text, Job.Group);
        // A symbol that builds no group would give a pattern of the background alone,
        // shown as a result: the calculation stops with a word instead.
        if (odx::Symmetry_Error_Flag || Job.Group.Multip <= 0) {
            const std::string why = ft::adjustl(odx::Symmetry_Error_Message);
            return stop("Problem reading the space group symbol \"" + text + "\"" + (why.empty() ? "" : ": " + why));
        }
        // This is the symbol as the group spells it, not as typed. If the two differ, the next
        // reading finds a difference and builds the group again from the same text.
        Shown_Group = ft::trimmed(Job.Group.SPG_Symb);
    }
    odx::Vec3 lengths{}, angles{};
    for (int c = 0; c < 3; ++c) {
        lengths[c] = cell_real(Cell_Grid, c + 1);
        // Columns 1 to 3 hold the lengths, 4 to 6 the angles.
        angles[c] = cell_real(Cell_Grid, c + 4);
    }
    if (read_failed()) return stop("Problems reading cell parameters!");
    // Called like this it sets the Cartesian frame with z along c, while the job-file reader puts
    // x along a. The listing's frame section therefore differs from the console program's, but the
    // pattern does not.
    odx::Define_Cell(lengths, angles, Job.Cell);
    bool on = false;
    gui::WDialogGetCheckBox(Super_Cell_Box, on);
    Job.Super_Cell_Wanted = on;
    // With the box off these fields are disabled and not read, and the job keeps its earlier
    // distortion and repeats.
    if (on) {
        Job.Random_Box = field_real(Random_Field);
        if (read_failed()) return stop("Problem reading Random distortion parameter!");
        // The grid takes repeats from 1 to 200; 0 or 201 counts as a failed read and stops at the
        // check below.
        for (int c = 0; c < 3; ++c) gui::WGridGetCellInteger(Repeats_Grid, 1, c + 1, Job.Super_Cell_Repeats[c]);
        if (read_failed()) return stop("Problem reading the Plenvik dimensions!");
    }
    int n = 0;
    gui::WDialogGetInteger(Atom_Count_Field, n);
    if (n <= 0) return stop("No atoms was defined!");
    odx::Allocate_Atom_List(n, Job.Atoms);
    for (int i = 0; i < n; ++i) {
        // The atom list counts from 0, the grid's rows and columns from 1.
        odx::Atom_Type& a = Job.Atoms.Atoms[i];
        std::string label, chem;
        gui::WGridGetCellString(Atom_Grid, i + 1, 1, label);
        gui::WGridGetCellString(Atom_Grid, i + 1, 2, chem);
        a.Label = ft::trimmed(label.substr(0, std::min<std::size_t>(20, label.size())));
        // Two characters are kept, so "Ti4+" becomes "Ti", and the scattering symbol follows the
        // cut one.
        a.Chem_Symbol = ft::trimmed(chem.substr(0, std::min<std::size_t>(2, chem.size())));
        a.Scatt_Symbol = a.Chem_Symbol;
        double v = 0.0;
        for (int c = 0; c < 3; ++c) {
            gui::WGridGetCellReal(Atom_Grid, i + 1, c + 3, v);
            a.Coords[c] = static_cast<float>(v);
        }
        gui::WGridGetCellReal(Atom_Grid, i + 1, 6, v);
        a.Biso = static_cast<float>(v);
        gui::WGridGetCellReal(Atom_Grid, i + 1, 7, v);
        a.Occ = static_cast<float>(v);
    }
    if (read_failed()) return stop("Problem reading atoms parameters!");
    // The listing gives each atom its site multiplicity; left unset it would list 0 for
    // every atom.
    for (int i = 0; i < n; ++i) {
        odx::Atom_Type& a = Job.Atoms.Atoms[i];
        // Needs the group and the cell set above, so this cannot move ahead of them. In F m -3 m,
        // an atom at 0,0,0 gets 4 and one at 1/4,1/4,1/4 gets 8.
        a.Mult = odx::Merged_Site_Multiplicity(a.Coords, Job.Group, Job.Cell);
    }
    Job.Lambda = field_real(Lambda_Field);
    if (read_failed()) return stop("Problem reading wavelength value!");
    bool neutrons = false;
    // One button of the pair is enough: if neutrons are not chosen, the radiation is X-rays (0).
    gui::WDialogGetRadioButton(Neutron_Radio, neutrons);
    Job.Radiation = neutrons ? 1 : 0;
    Job.U = cell_real(FWHM_Grid, 1);
    Job.V = cell_real(FWHM_Grid, 2);
    Job.W = cell_real(FWHM_Grid, 3);
    Job.X = cell_real(FWHM_Grid, 4);
    if (read_failed()) return stop("Problem reading UVW, X parameters!");
    Job.Theta2_Min = cell_real(Range_Grid, 1);
    Job.Theta2_Step = cell_real(Range_Grid, 2);
    Job.Theta2_Max = cell_real(Range_Grid, 3);
    if (read_failed()) return stop("Problem reading Thmin, Step, Thmax parameters!");
    // Works from the job itself, so it is called only after the wavelength and the range have been
    // read without error.
    Job.Stl_Max = Job_Stl_Max(Job);
    Job.Background = field_real(Background_Field);
    if (read_failed()) return stop("Problem reading Background level!");
    Job.Size_L = field_real(Size_L_Field);
    Job.Size_G = field_real(Size_G_Field);
    if (read_failed()) return stop("Problem reading Lorentzian/Gaussian size parameter!");
    gui::WDialogGetString(Directory_Field, text);
    text = ft::trimmed(text.substr(0, std::min<std::size_t>(255, text.size())));
    // A blank field keeps the current folder. Otherwise the change is made before any command
    // writes or looks for files, since those are named without a folder.
    if (!text.empty()) {
        gui::IOsDirChange(text);
        Job.Work_Directory = text;
    }
    gui::WDialogGetString(Pattern_Field, text);
    Job.Pattern_File = ft::trimmed(text);
    if (Job.Pattern_File.empty()) Job.Pattern_File = ft::trimmed(Job.Base_Name) + "_diffrasim";
    // The text ".dat" counts anywhere in the name: "pattern.xy" becomes "pattern.xy.dat", while
    // "run.dat.bak" stays as it is.
    if (Job.Pattern_File.find(".dat") == std::string::npos) Job.Pattern_File += ".dat";
    // The atoms list belongs to the super cell; without one the box is not read and the flag
    // stays.
    if (Job.Super_Cell_Wanted) {
        gui::WDialogGetCheckBox(Atoms_List_Box, on);
        Job.Atoms_List_Wanted = on;
    }
    gui::WDialogGetCheckBox(Reflections_Box, on);
    Job.Reflection_List_Wanted = on;
    return true;
}

void Job_To_Dialog() {
    gui::WDialogSelect(Main_Dialog);
    job_fields_enabled();
    gui::WDialogPutString(Title_Field, Job.Title);
    // Remembering the symbol put into the field is what lets Dialog_To_Job keep the job's group
    // while the user leaves that text alone.
    Shown_Group = ft::trimmed(Job.Group.SPG_Symb);
    gui::WDialogPutString(Group_Field, Shown_Group);
    for (int c = 0; c < 3; ++c) {
        gui::WGridPutCellReal(Cell_Grid, 1, c + 1, Job.Cell.lengths[c]);
        gui::WGridPutCellReal(Cell_Grid, 1, c + 4, Job.Cell.angles[c]);
    }
    gui::WDialogPutCheckBox(Super_Cell_Box, Job.Super_Cell_Wanted);
    super_cell_fields(Job.Super_Cell_Wanted);
    if (Job.Super_Cell_Wanted) {
        gui::WDialogPutReal(Random_Field, Job.Random_Box, "(F10.2)");
        for (int c = 0; c < 3; ++c) gui::WGridPutCellInteger(Repeats_Grid, 1, c + 1, Job.Super_Cell_Repeats[c]);
    }
    const int n = Job.Atoms.N_Atoms;
    gui::WDialogPutInteger(Atom_Count_Field, n);
    // Sets the number of rows before the cells are filled. Three atoms give 5 rows, the last two
    // read-only.
    atom_rows(n, 5);
    for (int i = 0; i < n; ++i) {
        const odx::Atom_Type& a = Job.Atoms.Atoms[i];
        gui::WGridPutCellString(Atom_Grid, i + 1, 1, ft::trimmed(a.Label));
        gui::WGridPutCellString(Atom_Grid, i + 1, 2, ft::trimmed(a.Chem_Symbol));
        for (int c = 0; c < 3; ++c) gui::WGridPutCellReal(Atom_Grid, i + 1, c + 3, a.Coords[c]);
        gui::WGridPutCellReal(Atom_Grid, i + 1, 6, a.Biso);
        gui::WGridPutCellReal(Atom_Grid, i + 1, 7, a.Occ);
    }
    gui::WDialogPutReal(Lambda_Field, Job.Lambda, "(F12.5)");
    gui::WDialogPutRadioButton(Job.Radiation == 1 ? Neutron_Radio : Xray_Radio);
    const float fwhm[4] = {Job.U, Job.V, Job.W, Job.X};
    for (int c = 0; c < 4; ++c) gui::WGridPutCellReal(FWHM_Grid, 1, c + 1, fwhm[c]);
    gui::WGridPutCellReal(Range_Grid, 1, 1, Job.Theta2_Min);
    gui::WGridPutCellReal(Range_Grid, 1, 2, Job.Theta2_Step);
    gui::WGridPutCellReal(Range_Grid, 1, 3, Job.Theta2_Max);
    gui::WDialogPutReal(Background_Field, Job.Background, "(F12.3)");
    // The format is a width and a number of decimals. A size of 1e9 needs 14 characters in F12.3,
    // so the field shows asterisks, yet it keeps the value and reads back correctly.
    gui::WDialogPutReal(Size_L_Field, Job.Size_L, "(F12.3)");
    gui::WDialogPutReal(Size_G_Field, Job.Size_G, "(F12.3)");
    gui::WDialogPutString(Directory_Field, current_directory());
    // The job's own output name goes before the default one made from the base name.
    if (!ft::is_blank(Job.Pattern_File)) gui::WDialogPutString(Pattern_Field, ft::trimmed(Job.Pattern_File));
    else if (!ft::is_blank(Job.Base_Name)) gui::WDialogPutString(Pattern_Field, ft::trimmed(Job.Base_Name) + "_diffrasim.dat");
    gui::WDialogPutCheckBox(Atoms_List_Box, Job.Atoms_List_Wanted);
    gui::WDialogPutCheckBox(Reflections_Box, Job.Reflection_List_Wanted);
}

// Also used by Close, which disables the fields again afterwards.
void New_Job() {
    Set_Default_Job();
    // Goes with the group field cleared below, so that the remembered symbol and the shown text
    // agree.
    Shown_Group.clear();
    gui::WDialogSelect(Main_Dialog);
    job_fields_enabled();
    // A new job has no super cell and no atoms, so the fields that depend on them start disabled.
    for (int f : {Random_Field, Repeats_Grid, Atom_Grid}) gui::WDialogFieldState(f, gui::FieldDisabled);
    for (int f : {Title_Field, Group_Field, Cell_Grid, Random_Field, Atom_Grid, Lambda_Field, FWHM_Grid, Range_Grid,
                  Background_Field, Size_L_Field, Size_G_Field, Pattern_Field})
        gui::WDialogClearField(f);
    gui::WDialogPutCheckBox(Super_Cell_Box, false);
    for (int c = 1; c <= 3; ++c) gui::WGridPutCellInteger(Repeats_Grid, 1, c, 1);
    gui::WDialogPutInteger(Atom_Count_Field, 0);
    gui::WDialogPutRadioButton(Xray_Radio);
    gui::WDialogPutString(Directory_Field, current_directory());
    gui::WDialogPutCheckBox(Atoms_List_Box, false);
    gui::WDialogPutCheckBox(Reflections_Box, false);
}

// The file is looked for in the current folder, which Dialog_To_Job has just set when this follows
// a calculation.
void Plot_Pattern() {
    const std::string file = ft::trimmed(Job.Pattern_File);
    if (!std::filesystem::is_regular_file(file)) {
        odx::Show_Error("Sorry, the file " + file + " was not found");
        return;
    }
    // The plotting program runs on by itself. A name with a blank is quoted: the command
    // line's words are split at blanks, and the program would get two names.
    gui::IOsCommand("zentrel-2006 " + (file.find(' ') != std::string::npos ? "\"" + file + "\"" : file), 0);
}

// Can be asked for with no job or before any calculation, so the file may well be missing; that
// gets a message and leaves the job status alone.
void View_Listing() {
    const std::string name = ft::trimmed(Job.Base_Name) + ".powder";
    if (!std::filesystem::is_regular_file(name)) {
        odx::Show_Info("The file " + name + " does not exist!");
        return;
    }
    quandrel::View_Until_Closed("Diffrasim Text Editor", name, false);
}

namespace {

// A dialog left while no job file is current leaves the name blank, which reads nothing;
// the window and the job in it stay (the status of a blank name would end the program and
// lose the job being edited).
void no_file_read_ends_nothing() {
    if (Job.Job_Status == -1) Job.Job_Status = 0;
}

}  // namespace

void Dispatch_Command(int command) {
    // The commands on a job wait for one, as their disabled items and buttons say.
    for (int c : Job_Commands)
        if (c == command && !Job_Open) return;
    switch (command) {
        case ids::cmd_new: New_Job(); break;
        case ids::cmd_template:
            // Whether or not its dialog was confirmed, the job file is read and shown.
            Write_Job_Template();
            // Drops whatever status the template's writing left, so that the status afterwards
            // comes from the reading alone.
            Job.Job_Status = 0;
            Read_Job_File();
            no_file_read_ends_nothing();
            Job_To_Dialog();
            break;
        case ids::cmd_open:
            // The result is not needed: a dialog that was left shows as a blank Job_File in the
            // read that follows.
            Select_Job_File();
            Read_Job_File();
            no_file_read_ends_nothing();
            Job_To_Dialog();
            break;
        case ids::cmd_close:
            // Close saves first; a field that cannot be read keeps the job open.
            if (!Dialog_To_Job()) break;
            Write_Job_File();
            // A job whose file could not be written stays in the dialog: cleared, its edits
            // would be lost.
            if (Job.Job_Status != 0) break;
            // The order matters: New_Job enables the fields and sets Job_Open, so called second it
            // would leave a closed job open for commands.
            New_Job();
            editing_disabled();
            break;
        case ids::cmd_save:
            if (Dialog_To_Job()) Write_Job_File();
            break;
        case ids::cmd_save_as: {
            if (!Dialog_To_Job()) break;
            // Its dialog left, the job keeps its names: without a base name its listing
            // and output file would be named from nothing (".powder").
            const std::string base = Job.Base_Name, file = Job.Job_File;
            // A blank base name makes Write_Job_File ask for a name, whereas Save, which keeps it,
            // writes without asking.
            Job.Base_Name.clear();
            Write_Job_File();
            // Still blank means the dialog was left. If a name was chosen but the writing failed,
            // the new name stays, and a later Close tries that name again.
            if (ft::is_blank(Job.Base_Name)) Job.Base_Name = base, Job.Job_File = file;
            break;
        }
        case ids::cmd_exit: Job.Job_Status = -1; break;
        case ids::cmd_pattern_calculation:
            if (!Dialog_To_Job()) break;
            Calculate_Pattern();
            // After a failed calculation nothing is plotted, so an older pattern file of the same
            // name is not shown as the result.
            if (Job.Job_Status == 0) Plot_Pattern();
            break;
        case ids::cmd_view_results: View_Listing(); break;
        default: break;
    }
}

int Diffrasim_Window_Main() {
    quandrel::Set_Platform_Tag();
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::diffrasim_window(), &faults);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    gui::MainWindowOptions o;
    o.title = "Powder Pattern Calculator";
    o.menu = 30001;
    o.toolbar = 30101;
    gui::WindowOpen(o);
    gui::WDialogLoad(Main_Dialog);
    gui::WindowClientDialog(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    Job.Job_Status = 0;
    Set_Default_Job();
    // The default job only gives Job defined values; the window starts as after Close, with the
    // job commands off.
    editing_disabled();
    // Switched on after the dialog is set up; the loop's reactions to boxes and the atom count
    // depend on these messages.
    gui::WMessageEnable(gui::FieldChanged, true);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Another dialog or window may have been current since the last message, and the field
        // calls below act on the selected dialog.
        gui::WDialogSelect(Main_Dialog);
        // Comes before the CloseRequest test, so that closing a viewer window does not end the
        // program.
        if (gui::WViewerClosed(type, m)) continue;
        if (type == gui::CloseRequest) break;
        if (type == gui::MenuSelect) {
            Dispatch_Command(m.value1);
            if (Job.Job_Status == -1) break;
            // The error has already been shown; without this reset the next calculation could find
            // a stale 1 and skip its plot.
            if (Job.Job_Status == 1) Job.Job_Status = 0;
        } else if (type == gui::PushButton && m.value1 == Browse_Button) {
            Select_Work_Directory();
        } else if (type == gui::FieldChanged && m.value1 == m.value2) {
            // The changed field is the current one (not the focus leaving it).
            bool on = false;
            // Handled at once are the fields that switch others and the two list flags; the rest
            // wait until a command reads the dialog.
            switch (m.value1) {
                case Super_Cell_Box:
                    gui::WDialogGetCheckBox(Super_Cell_Box, on);
                    super_cell_fields(on);
                    break;
                case Atom_Count_Field: {
                    int n = 0;
                    gui::WDialogGetInteger(Atom_Count_Field, n);
                    atom_rows(n, 9);
                    if (n >= 10) gui::WGridRows(Atom_Grid, n);
                    break;
                }
                case Atoms_List_Box:
                    gui::WDialogGetCheckBox(Atoms_List_Box, on);
                    // Stored here as well because Dialog_To_Job reads this box only when a super
                    // cell is wanted.
                    Job.Atoms_List_Wanted = on;
                    break;
                case Reflections_Box:
                    gui::WDialogGetCheckBox(Reflections_Box, on);
                    Job.Reflection_List_Wanted = on;
                    break;
                default: break;
            }
        }
    }
    gui::WMessageEnable(gui::FieldChanged, false);
    gui::WindowClose();
    return 0;
}

}  // namespace diffrasim
