#pragma once
// Preparation and listing of the irreps of the run (computed or read), and the copy
// of a block of representations read from the input file.
#include <string>
#include <vector>

#include "math/vec3_types.h"

namespace tensora {

inline int n_phase_constants = 0;
inline std::vector<float> phase_constants;
inline std::vector<std::string> phase_constant_names;

// Element text of the long listing ("1", "-i", "1+i", "-0.5000+0.8660i").
std::string Matrix_Element_Text(float re, float im);
// Seitz symbol of an operator from its text and its reference rotation symbol.
std::string Seitz_Symbol(const std::string& op_text, const std::string& rotation_symbol);
// Exponent of a phase constant v (in turns) as a fraction, a fraction of a component of k,
// or such a fraction plus a simple fraction ("1/2.kx", "1/2.kx+1/4"); blank when none.
std::string Phase_Exponent_Text(float v, const odx::Vec3& k);

void List_Input_Irreps();
void List_Read_Irreps(int channel, const odx::Vec3& k, const std::string& bz_label, const std::string& symbol,
                      const std::vector<std::string>& lines);

}  // namespace tensora
