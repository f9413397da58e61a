#pragma once
// The per-point reflection contribution file (.spr) of a powder pattern: for the
// points under the reflections of the profile-matching phase, the observed and
// calculated net intensities, variance and background, the range of contributing
// reflections and the contribution of each; a later job keeps these profiles fixed.
// Written before the background goes into YC.
namespace korvane {

// False, with a run-log line, when the file cannot be created.
bool Write_Spr_File(int n, int npts);

}  // namespace korvane
