#pragma once
// Work arrays per refined parameter, sized by MaxPARAM and MaxOVERL (state/dimensions.h),
// and the bookkeeping and life cycle of all dynamic arrays of a run: every run
// releases them, reads the dimension file and allocates them again.
//
// Indices are 0-based: parameter n is element n-1, except VALX and SVALX, whose
// element 0 stands for "no parameter" (parameter n is element n).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/dynamic_array.h"

namespace korvane {

inline constexpr std::size_t Parameter_Name_Length = 20;
inline constexpr int Max_Stored_Solutions = 10;

inline Dyn_Array<std::string> NAMPAR;  // name of parameter n (20 characters)
inline Dyn_Array<int> ILI;             // line t of the limits list: its parameter number
inline Dyn_Array<int> NUMPAR;          // 1 when parameter n is in the limits list
inline Dyn_Array<int> JPOUT;           // boundary code of line t; in cycles the limited parameters
inline Dyn_Array<int> IANA;            // 1 once the limited shift of parameter n is known
inline Dyn_Array<float> SHF;           // shift of parameter n after limiting
inline Dyn_Array<float> VLIM1;         // lower limit of parameter n
inline Dyn_Array<float> VLIM2;         // upper limit of parameter n
inline Dyn_Array<char> VL_Ch;          // line t: limits and step already in radians
inline Dyn_Array<float> DERIV;         // derivative of the current value
inline Dyn_Array<float> VX;            // right-hand side of the normal equations, then the shifts
inline Dyn_Array<float> DVX;           // annealing step of line t (positive)
inline Dyn_Array<float> VALX;          // value of parameter n, element 0 for no parameter
inline Dyn_Array<float> SVALX;         // standard deviation of parameter n
inline Dyn_Array<float> RJAC;          // normal matrix (MaxPARAM, MaxPARAM)
inline Dyn_Array<float> TANN;          // tan(theta) of contributing reflection k
inline Dyn_Array<float> TANN2;         // tan(2 theta) of contributing reflection k
inline Dyn_Array<float> HSS;           // square root of the size-strain term of reflection k
inline Dyn_Array<float> DERSTO;        // derivative of reflection k by parameter n (MaxOVERL, MaxPARAM)
inline Dyn_Array<float> SOLUC;         // parameter values of 10 stored solutions (MaxPARAM, 10)

// Bytes held by the dynamic arrays (32-bit, as listed in the run listing). An
// allocation that would take it past 2^31 - 1 fails.
inline std::int32_t Allocated_Memory_Bytes = 0;
// The same total under the name of the dimension report.
inline std::int32_t& ARRAY_MEMORY = Allocated_Memory_Bytes;

// Columns of Code_ph: the most patterns a build keeps, not NPATT: 80 in the engine, 7 in
// the control-file editor, which sets it before its first allocation.
inline int Code_ph_Columns = 80;

// The three groups of dynamic arrays by the names of their arrays, each in its
// allocation order (the reflection-list group includes WGHT, Code_ph and Mhv).
inline constexpr std::array<std::string_view, 20> Refinement_Parameter_Arrays{
    "NAMPAR", "ILI", "NUMPAR", "JPOUT", "IANA", "SHF", "VLIM1", "VLIM2", "VL_Ch", "DERIV",
    "VX", "DVX", "VALX", "SVALX", "RJAC", "TANN", "TANN2", "HSS", "DERSTO", "SOLUC"};
inline constexpr std::array<std::string_view, 26> Reflection_List_Arrays{
    "SPEC_REF", "IREFS", "extraSXinfo", "WGHT", "MLT", "ICOD", "IHKL", "Code_ph", "FF", "FHASEN",
    "HALFL", "HALFG", "GAM", "GGI", "CCI", "ALFI", "BETI", "SL_I", "DL_I", "ASFA",
    "BSFA", "FOBS", "SIGM", "CORR", "REFS", "Mhv"};
inline constexpr std::array<std::string_view, 7> Pattern_Point_Arrays{"TXV", "Y", "VAR", "YC", "BK", "KR", "IWW"};
// The names of all arrays in the order Allocate_Refinement_Arrays takes them.
std::vector<std::string_view> Allocation_Order();

// Allocates all arrays of the three groups (refinement, reflection list, pattern
// points) with the current dimensions and Run_Flags.NPATT; a failure ends the program
// through Allocation_Error.
void Allocate_Refinement_Arrays();
// Makes Y of shape (MaxPOINT, 2) for simulated annealing.
void Allocate_SimAnneal_Arrays();
// Releases every allocated array; safe to call at any time.
void Deallocate_Refinement_Arrays();
// Three lines naming the array and the memory held, release of all arrays, stop.
[[noreturn]] void Allocation_Error(std::string_view name);

// Allocates one array with the given extents (below 1 taken as 0), adding its size
// (elements times the stored width in bytes) to Allocated_Memory_Bytes; false when the
// array is already allocated, the byte count overflows or memory is refused.
template <class T>
bool Allocate_Array(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1);
// Releases an allocated array and lowers Allocated_Memory_Bytes by its size.
template <class T>
void Release_Array(Dyn_Array<T>& a, int width);
// Bytes of an array of the given element width.
template <class T>
std::int64_t Array_Bytes(const Dyn_Array<T>& a, int width) {
    return a.allocated ? static_cast<std::int64_t>(a.data.size()) * width : 0;
}

}  // namespace korvane
