#pragma once
// The refinement pages of the control-file editor. Each page reads the editor's model
// (pardit/model) into its controls when it opens, and stores them back on OK; Cancel
// leaves the model as it was, except what a page stores at once. Patterns are numbered
// 1..NPATT and phases 1..Nph. Every page returns with its dialog unloaded; the caller
// selects its own dialog again.
namespace pardit {

// Defines the pages' dialogs in the kit (once; later calls do nothing).
void Load_Page_Resources();

// From the main window's buttons "Refinement", "Constraints", "Box/Restraints" and "Output".
void Dialog_Refinement_Info();
void Dialog_Constraints();
void Dialog_Restraints_Relations();
void Dialog_Output();

// Opened from the refinement page, for one pattern or one phase.
void Dialog_Background_Points(int pattern);
void Dialog_Background_Polynomial(int pattern);
void Dialog_Phase_Atoms(int phase);
void Dialog_Phase_Atoms_Atm4(int phase);
void Dialog_Phase_Atoms_Basis_Functions(int phase);
void Dialog_Phase_Atoms_Rigid_Bodies(int phase);
void Dialog_Atoms_Modulated(int phase);
void Dialog_Atoms_Nuclear_Magnetic(int phase);
void Dialog_Atoms_Symmetry_Modes(int phase);
void Dialog_Propagation_Vectors(int phase);
// Opened from a pattern tab.
void Dialog_Instrumental_Parameters(int pattern);
void Dialog_Micro_Absorption(int pattern);
// Opened from a phase tab for the pattern its radio buttons choose.
void Dialog_Profile_Parameters(int phase, int pattern);
void Dialog_Further_Parameters(int phase, int pattern);
void Dialog_Integrated_Intensities(int phase, int pattern);
void Dialog_HKL_Shifts(int phase, int pattern);
// Sizes and heads the coefficient grid of the shift page for a Laue-class code of ModS.
void Label_Shift_Coefficient_Columns(int code);
void Dialog_Size_Strain(int phase, int pattern);

// The refinement page's tab states.
void Show_Pattern_Tab(int& pattern);
void Show_Phase_Tab(int& phase);

}  // namespace pardit
