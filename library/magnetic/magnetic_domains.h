#pragma once
// The "magdom" and "magdomt" lines of a magnetic-structure block: the domain
// operator of one S-domain and its population(s).
#include <string_view>

#include "magnetic/magnetic_symmetry_record.h"

namespace odx {

// One domain line (lower-cased, shifted left over its blanks). `d` (domain
// number) and `n` (label number) are the counters of the group, both 0 before
// its first line; both go up here. Returns false when the population cannot
// be read or when the line would be a 25th domain.
bool Read_Magnetic_Domain_Line(std::string_view line, Magnetic_Domain_Type& domains, int& d, int& n);

}  // namespace odx
