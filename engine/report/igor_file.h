#pragma once
// The pattern as an IGOR text file: data waves between BEGIN and END, the reflection
// markers and excluded regions as waves, and the commands that draw and label the
// plot. Written to the profile-file stream (unit 17), which it closes.
namespace korvane {

void Write_Igor_File(int p, int nref, int nphase, int npts);

}  // namespace korvane
