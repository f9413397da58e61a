#pragma once
// Quandrel, the windowed magnetic symmetry calculator over the database of the 1651
// magnetic space groups: its window (dialog 102 as the main window), the event loop, the
// output file "bnsquery.txt", the cell metrics, the group lists and the reports on one group.
#include <string>
#include <string_view>

#include "cell/cell_type.h"
#include "spacegroups/magnetic_space_group_record.h"

#include "quandrel_ids.h"

namespace quandrel {

inline constexpr int Main_Dialog = quandrel_ids::dlg_magnetic_symmetry_calculator;
inline constexpr int Selection_Dialog = quandrel_ids::dlg_selection_of_magnetic_groups;
inline constexpr int Output_Unit = 2;
inline constexpr const char* Output_File = "bnsquery.txt";

enum Field : int {
    Group_Field = 1001,
    Setting_Field = 1043,
    Go_Button = 1009,
    List_Button = 1004,
    BNS_Family_Button = 1008,
    OG_Family_Button = 1026,
    Write_File_Box = 1027,
    Full_Info_OG_Box = 1054,
    Number_Field = 1011,
    BNS_Field = 1017,
    OG_Field = 1021,
    System_Field = 1005,
    Lattice_Field = 1024,
    Multiplicity_Field = 1025,
    Centre_Field = 1028,
    Axes_Field = 1045,
    Angles_Field = 1048,
    Exit_Button = 1055,
    Operators_Button = 1006,
    Metrics_Button = 1051,
    Full_Info_Button = 1002,
    Orbit_Button = 1040,
    Atom_Field = 1042,
};

inline odx::Cell_Type Current_Cell;
inline odx::Magnetic_Space_Group_Type Current_Group;
inline odx::Magnetic_Space_Group_Type Working_Group;
inline bool Header_Pending = true;
inline bool Write_Reports = false;

// The program: start-up, the event loop and the end; the exit status.
int Quandrel_Main();
// Dispatches a push button; false when the program is to end.
bool Button_Handler(int button);
// Writes Output_Text as one record of the output file when file writing is on.
void Write_Report();

// Returns false when the action was refused (nothing to write).
bool Metrics_Action();

// Lists (into field 1036).
void List_Family_Groups(std::string_view text, bool og);
void List_Groups_By_System(int system, int type_choice);

// Reports on one group (into field 1036); the bool results are false when refused.
// Go!: false when refused for a blank group field (a group the database refuses still
// shows the current group again).
bool Go_Action();
void Show_Group_Information();
void List_Group_Operators();
bool Full_Info_Action();
// The full-description report of group number from the scratch file the action wrote.
void Show_Full_Group_Information(int number);
bool Show_Atom_Orbit();

}  // namespace quandrel
