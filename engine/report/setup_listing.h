#pragma once
// The listing channels of the run set-up and the small helpers its listings share.
#include <string>
#include <string_view>

namespace korvane {

// Listing channels of the set-up.
inline constexpr int Out_Unit = 7;
inline constexpr int Sum_Unit = 8;
inline constexpr int Sym_Unit = 3;
inline constexpr int Rpa_Unit = 2;

// First atom of phase p (1-based) in the atom table, 1-based.
int First_Atom_Of_Phase(int phase);

// The title as the listings print it: trailing blanks removed and a leading "COMM" dropped.
std::string Listing_Title();

// Writes one formatted record to .out and then the same record to .sum.
template <class... A>
void Write_Out_Sum(std::string_view fmt, const A&... a);

}  // namespace korvane

#include "runtime/format.h"

namespace korvane {
template <class... A>
void Write_Out_Sum(std::string_view fmt, const A&... a) {
    rt::write(Out_Unit, fmt, a...);
    rt::write(Sum_Unit, fmt, a...);
}
}  // namespace korvane
