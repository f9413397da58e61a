#pragma once
// Code words of the editor's model. A refinable value's code is sign(m)(10 n + |m|)
// for parameter n and multiplier m; after the decoding the code stores hold m and the
// number stores n, and packing makes the code words again. The packing and the names
// are the engine's: the editor's rules are the same (a slot without a number packs to
// 0 unless the codes are numbered automatically, when it keeps its multiplier).
#include <string>

namespace pardit {

// Packs every split code of the model back into its code word; the codes count as not
// decoded afterwards. Callers that are not sure test Codes_Decoded() first.
void Build_Code_Words();

// Gives every code word that marks a value refined but carries no parameter number
// (|c| < 10 and |c| > 0.001, as a ticked refine box leaves it) the next number after
// Maximum_Lcode, its multiplier kept, in the order atoms, vectors and domains of each
// phase, then the phase-and-pattern and global slots of each pattern. The atoms of
// profile-matching phases take no part. Maximum_Lcode ends as the last number given,
// the file's count of refined parameters grows by the numbers given; returns them.
// The save and the constraints page run it after the constraint numbering.
int Number_Unnumbered_Codes();

// NAMPAR(n) for every parameter 1..largest that a code refers to, the first place met
// (atoms, vectors and domains of each phase, then the phase-and-pattern and global
// slots of each pattern) naming a shared number. largest is cut to MaxPARAM.
void Build_Parameter_Names(int largest);

// The name of component (1 x, 2 y, 3 z) of propagation vector `vector` of a phase in a
// field of `length` characters, written in full: "Kx_", "Ky_" or "Kz_" ("PVK_unknown"
// for another component), the vector, "_ph" and the phase, each number in one digit
// below 10, else in two ("**" above 99). A name longer than the field keeps what fits,
// with " ..?" after its last non-blank character as far as the field allows.
void Kvector_Parameter_Name(int phase, int vector, int component, std::string& name, int length);

// What the constraints page does before it lists parameters: the codes numbered with
// their constraints, split, packed again, and every parameter named. The propagation
// vectors of paired-vector phases are halved first, since the numbering doubles them.
// Returns the largest parameter number (Maximum_Lcode); -1 when a code exceeds MaxPARAM
// (Error_Lines then hold the decoding's lines).
int Number_And_Name_Parameters();

// The name of parameter n as NAMPAR holds it, trimmed (blank beyond the array).
std::string Parameter_Name(int n);

}  // namespace pardit
