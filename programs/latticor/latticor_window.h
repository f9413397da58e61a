#pragma once
// latticor, the windowed symmetry calculator: its window (dialog 102 as the main window),
// the event loop, the current group and cell in the chosen setting, the display of the
// group's information, and the text reports on the current group.
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

#include "latticor_ids.h"

namespace latticor {

inline constexpr int Main_Dialog = latticor_ids::dlg_symmetry_calculator;

// Fields of dialog 102.
enum Field : int {
    Group_Field = 1008,
    Go_Button = 1009,
    Setting_Field = 1043,
    Generators_Button = 1004,
    Generators_Field = 1037,
    Number_Field = 1023,
    HM_Field = 1026,
    Hall_Field = 1027,
    General_Symbol_Field = 1044,
    System_Field = 1005,
    Laue_Field = 1029,
    Point_Group_Field = 1030,
    Lattice_Field = 1031,
    Reduced_Ops_Field = 1024,
    Multiplicity_Field = 1025,
    Centre_Field = 1028,
    Axes_Field = 1045,
    Angles_Field = 1048,
    Full_List_Radio = 1032,
    Reduced_Set_Radio = 1046,
    No_Centring_Radio = 1047,
    Operator_Grid = 1034,
    Symbol_Operators_Button = 1006,
    Metrics_Button = 1051,
    Wyckoff_Button = 1002,
    Extinctions_Button = 1039,
    Orbit_Button = 1040,
    Position_Field = 1042,
    Output_Field = 1036,
};

// Module state: the current and the transformed group, the current cell and the cell in
// the new setting, the setting, the generators and the generators-failed flag.
inline odx::Space_Group_Type Current_Group;
inline odx::Space_Group_Type Transformed_Group;
inline odx::Cell_Type Current_Cell;
inline odx::Cell_Type Transformed_Cell;
inline std::string Setting_Text;
inline std::vector<std::string> Generators;
inline int Generator_Count = 0;
inline int Generators_Failed = 0;

// The program: start-up, the event loop and the end.
void Latticor_Main();

// Button actions.
void Go_Command();
void Group_From_Generators();
void Generators_Command();
void Metrics_Command();
void Show_Space_Group_Information();

// The number of operators to list as the radio buttons say.
int Listed_Operator_Count();

// The text reports (into field 1036).
void Show_Symmetry_Operators();
void Show_Wyckoff_Positions();
void Show_Reflection_Conditions();
void Show_Orbit_Of_Atom();

}  // namespace latticor
