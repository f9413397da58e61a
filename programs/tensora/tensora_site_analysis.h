#pragma once
// Representations of one site (permutation and vector parts), their decomposition
// into the irreps of the run, and the basis functions by projection operators.
#include <string>

namespace tensora {

void Site_Representations(int s);
void Decompose_Site_Representation();
// " 1 Irep_k( 1) + 2 Irep_k( 3)" from a multiplicity array.
std::string Decomposition_Text(const int* mult, int n);
void Basis_Functions_Projection(int s);

}  // namespace tensora

#include <vector>

namespace tensora {

// "(x,y,z)" of three component expressions, with a real constant common to every
// term taken out in front ("r0.(u+v,w,0)").
std::string Factor_Common_Constant(const std::string& x, const std::string& y, const std::string& z);
// The Sk line from its real and imaginary texts: blanks removed, a common tuple
// combined into "(r0+i.r1).(u,v,w)" with the phase of the complex factor.
std::string Combine_Sk_Text(const std::string& real_text, const std::string& imag_text,
                            const std::vector<float>& constants);

}  // namespace tensora
