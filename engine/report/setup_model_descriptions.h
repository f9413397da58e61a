#pragma once
// The texts that explain a phase's size-broadening model and its predefined strain
// model on the listing (unit 7). They only write.
//
// Called from the profile report of a phase (setup_profile_report.h) right after its
// lines " => The n th model for size is used" and " => The n th model for strain is used".
namespace korvane {

// Size models -14 to 22; any other number writes nothing.
void Write_Size_Model_Description(int size_model);
// Strain models 1 to 11, each followed by an empty line; any other number writes nothing.
void Write_Strain_Model_Description(int strain_model);

}  // namespace korvane
