/*
 * Allocates and releases the dynamic arrays of a run while keeping a running byte total. One table
 * holds an entry per array with its name and two closures, and allocation, release and the list of
 * names all walk that table, so they cannot disagree about which arrays exist. Extents are
 * computed when an entry is allocated, so the dimensions and NPATT must be set beforehand. Arrays
 * that are still allocated must be released before they are allocated again, because a second
 * request counts as a failure. A failure in the table walk or in the annealing setup prints the
 * total, releases everything and stops the program.
 */
#include "state/refinement_arrays.h"

#include <climits>
#include <functional>
#include <new>
#include <type_traits>

#include "runtime/format.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

// Builds the storage first and touches the array and the byte total only once that has succeeded,
// so a false return leaves both as they were. The width is the size used for accounting, not
// sizeof(T): a NAMPAR element counts 20 bytes whatever a std::string occupies.
template <class T>
bool Allocate_Array(Dyn_Array<T>& a, int width, int e1, int e2, int e3) {
    if (a.allocated) return false;  // a second allocation would drop the values already held
    // A negative extent means the dimension is absent, while 0 means present but empty. {500, -1,
    // -1} gives rank 1 and 500 elements; {500, 0, -1} gives rank 2 and no elements, which still
    // succeeds and marks the array allocated.
    const int rank = e3 >= 0 ? 3 : e2 >= 0 ? 2 : 1;
    const int n1 = e1 > 0 ? e1 : 0;
    const int n2 = rank >= 2 ? (e2 > 0 ? e2 : 0) : 1;
    const int n3 = rank == 3 ? (e3 > 0 ? e3 : 0) : 1;
    // Widened before multiplying, since a square array soon leaves 32 bits: RJAC with MaxPARAM
    // 30000 has 900,000,000 elements, and at width 4 that is 3,600,000,000 bytes, above
    // 2,147,483,647, so the request is refused.
    const std::int64_t count = static_cast<std::int64_t>(n1) * n2 * n3;
    const std::int64_t bytes = count * width;
    // The account is a 32-bit count: an array that would take it past 2^31 - 1 bytes fails
    // like a refused request, since a wrapped count would corrupt the total that the
    // failure message and the listing's memory line show.
    if (bytes > INT32_MAX || Allocated_Memory_Bytes + bytes > INT32_MAX) return false;
    try {
        // A fresh block: numbers come zero from the system and are not written here.
        Dyn_Storage<T> fresh(static_cast<std::size_t>(count));
        a.data.swap(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        // The container throws this instead of bad_alloc when the count exceeds its maximum size;
        // both are reported the same way.
        return false;
    }
    a.n1 = n1;
    a.n2 = n2;
    a.n3 = n3;
    a.rank = rank;
    a.allocated = true;
    // The narrowing loses nothing, because the limit check above has already bounded the sum.
    Allocated_Memory_Bytes += static_cast<std::int32_t>(bytes);
    return true;
}

// The width must be the one given at allocation, otherwise the total drifts with each release and
// allocation.
template <class T>
void Release_Array(Dyn_Array<T>& a, int width) {
    if (!a.allocated) return;  // an array never allocated holds nothing to release
    // The size has to be taken before release(), as it is computed from the data still held.
    Allocated_Memory_Bytes -= static_cast<std::int32_t>(Array_Bytes(a, width));
    a.release();
}

// The template bodies are visible only in this source file, so other units can link only against
// the element types listed here. A new element type needs a line in both groups.
template bool Allocate_Array(Dyn_Array<float>&, int, int, int, int);
template bool Allocate_Array(Dyn_Array<int>&, int, int, int, int);
template bool Allocate_Array(Dyn_Array<char>&, int, int, int, int);
template bool Allocate_Array(Dyn_Array<double>&, int, int, int, int);
template bool Allocate_Array(Dyn_Array<std::int8_t>&, int, int, int, int);
template bool Allocate_Array(Dyn_Array<std::string>&, int, int, int, int);
template bool Allocate_Array(Dyn_Array<Weighting_Record>&, int, int, int, int);
template void Release_Array(Dyn_Array<float>&, int);
template void Release_Array(Dyn_Array<int>&, int);
template void Release_Array(Dyn_Array<char>&, int);
template void Release_Array(Dyn_Array<double>&, int);
template void Release_Array(Dyn_Array<std::int8_t>&, int);
template void Release_Array(Dyn_Array<std::string>&, int);
template void Release_Array(Dyn_Array<Weighting_Record>&, int);

namespace {

// One dynamic array of the run: its name in the allocation message, how it is
// allocated with the current dimensions, and how it is released (a release cannot fail).
struct Array_Entry {
    const char* name;
    std::function<bool()> allocate;
    std::function<void()> release;
};

// The closures keep a reference to the array, which must therefore outlive the table, but their
// own copy of the extents function. That function runs at each allocation, so changed dimensions
// take effect without rebuilding the table.
template <class T>
Array_Entry entry(const char* name, Dyn_Array<T>& a, int width, std::function<std::array<int, 3>()> extents) {
    return {name,
            [&a, width, extents] {
                const auto e = extents();
                return Allocate_Array(a, width, e[0], e[1], e[2]);
            },
            [&a, width] { Release_Array(a, width); }};
}

int npatt() { return Run_Flags.NPATT; }

// The arrays in their allocation order.
const std::vector<Array_Entry>& arrays() {
    using E = std::array<int, 3>;
    // Built once, on first use. The lambdas read the Max dimensions and NPATT when called, so no
    // size is frozen here.
    static const std::vector<Array_Entry> table = [] {
        const auto par = [] { return E{MaxPARAM, -1, -1}; };
        const auto par0 = [] { return E{MaxPARAM + 1, -1, -1}; };
        const auto ovl = [] { return E{MaxOVERL, -1, -1}; };
        const auto refl = [] { return E{MaxREFLX, npatt(), -1}; };
        const auto pts = [] { return E{MaxPOINT, npatt(), -1}; };
        std::vector<Array_Entry> t;
        t.push_back(entry("NAMPAR", NAMPAR, 20, par));
        t.push_back(entry("ILI", ILI, 4, par));
        t.push_back(entry("NUMPAR", NUMPAR, 4, par));
        t.push_back(entry("JPOUT", JPOUT, 4, par));
        t.push_back(entry("IANA", IANA, 4, par));
        t.push_back(entry("SHF", SHF, 4, par));
        t.push_back(entry("VLIM1", VLIM1, 4, par));
        t.push_back(entry("VLIM2", VLIM2, 4, par));
        t.push_back(entry("VL_Ch", VL_Ch, 4, par));
        t.push_back(entry("DERIV", DERIV, 4, par));
        t.push_back(entry("VX", VX, 4, par));
        t.push_back(entry("DVX", DVX, 4, par));
        t.push_back(entry("VALX", VALX, 4, par0));
        t.push_back(entry("SVALX", SVALX, 4, par0));
        t.push_back(entry("RJAC", RJAC, 4, [] { return E{MaxPARAM, MaxPARAM, -1}; }));
        t.push_back(entry("TANN", TANN, 4, ovl));
        t.push_back(entry("TANN2", TANN2, 4, ovl));
        t.push_back(entry("HSS", HSS, 4, ovl));
        t.push_back(entry("DERSTO", DERSTO, 4, [] { return E{MaxOVERL, MaxPARAM, -1}; }));
        t.push_back(entry("SOLUC", SOLUC, 4, [] { return E{MaxPARAM, Max_Stored_Solutions, -1}; }));
        t.push_back(entry("SPEC_REF", SPEC_REF, 4, refl));
        t.push_back(entry("IREFS", IREFS, 4, refl));
        t.push_back(entry("extraSXinfo", extraSXinfo, 60, refl));
        t.push_back(entry("WGHT", WGHT, Weighting_Record_Bytes, [] { return E{npatt(), -1, -1}; }));
        t.push_back(entry("MLT", MLT, 4, refl));
        t.push_back(entry("ICOD", ICOD, 4, refl));
        t.push_back(entry("IHKL", IHKL, 4, refl));
        t.push_back(entry("Code_ph", Code_ph, 1, [] { return E{MaxREFLX, Code_ph_Columns, -1}; }));
        t.push_back(entry("FF", FF, 4, refl));
        t.push_back(entry("FHASEN", FHASEN, 4, refl));
        t.push_back(entry("HALFL", HALFL, 4, refl));
        t.push_back(entry("HALFG", HALFG, 4, refl));
        t.push_back(entry("GAM", GAM, 4, refl));
        t.push_back(entry("GGI", GGI, 4, refl));
        t.push_back(entry("CCI", CCI, 4, refl));
        t.push_back(entry("ALFI", ALFI, 4, refl));
        t.push_back(entry("BETI", BETI, 4, refl));
        t.push_back(entry("SL_I", SL_I, 4, refl));
        t.push_back(entry("DL_I", DL_I, 4, refl));
        t.push_back(entry("ASFA", ASFA, 4, refl));
        t.push_back(entry("BSFA", BSFA, 4, refl));
        t.push_back(entry("FOBS", FOBS, 4, refl));
        t.push_back(entry("SIGM", SIGM, 4, refl));
        t.push_back(entry("CORR", CORR, 4, refl));
        t.push_back(entry("REFS", REFS, 4,
                          [] { return E{MaxREFLX, Profile_Values_Per_Reflection, npatt()}; }));
        t.push_back(entry("Mhv", Mhv, 8, [] { return E{3, MaxREFLX, -1}; }));
        t.push_back(entry("TXV", TXV, 4, pts));
        t.push_back(entry("Y", Y, 4, pts));
        // At least two columns even for a single pattern: NPATT 1 or 2 gives 2, NPATT 5 gives 5.
        t.push_back(entry("VAR", VAR, 4, [] { return E{MaxPOINT, npatt() >= 3 ? npatt() : 2, -1}; }));
        t.push_back(entry("YC", YC, 4, pts));
        t.push_back(entry("BK", BK, 4, pts));
        t.push_back(entry("KR", KR, 4, pts));
        t.push_back(entry("IWW", IWW, 4, pts));
        return t;
    }();
    return table;
}

// Has to run before the arrays are released, or the total shown would no longer be the memory held
// at the failure. Ten digits are enough for the largest total, 2147483647.
void failure_lines(std::string_view name) {
    Write_Message(std::string(" => Error allocating ") + std::string(name));
    Write_Message(rt::format_whole("(a,i10,a)", "    Already allocated memory: ", Allocated_Memory_Bytes, " bytes"));
    Write_Message("    Deallocation of memory and stop proceeds");
}

}  // namespace

// The views point at string literals in the table, so they stay valid after the call.
std::vector<std::string_view> Allocation_Order() {
    std::vector<std::string_view> names;
    for (const Array_Entry& a : arrays()) names.emplace_back(a.name);
    return names;
}

void Allocate_Refinement_Arrays() {
    for (const Array_Entry& a : arrays())
        if (!a.allocate()) Allocation_Error(a.name);
}

// Y is released first because Allocate_Array refuses an array that is already allocated; its
// values are lost. The second extent is 2 whatever NPATT is.
void Allocate_SimAnneal_Arrays() {
    Release_Array(Y, 4);
    if (!Allocate_Array(Y, 4, MaxPOINT, 2)) Allocation_Error("Y_SimAnneal");
}

void Deallocate_Refinement_Arrays() {
    // Releases cannot fail here; WGHT goes last.
    const Array_Entry* weights = nullptr;
    for (const Array_Entry& a : arrays()) {
        // Compared as a string_view, since == on two char pointers would compare addresses.
        if (std::string_view(a.name) == "WGHT") {
            weights = &a;
            continue;
        }
        // Does nothing for an array that is not allocated, so this loop also works after an
        // allocation that stopped halfway through the table.
        a.release();
    }
    if (weights) weights->release();
}

void Allocation_Error(std::string_view name) {
    failure_lines(name);
    Deallocate_Refinement_Arrays();
    // Status 1: the run (or the editor) ends without its arrays, and a script or a caller
    // waiting on the process must not take that for a finished job.
    rt::stop_program(1);
}

}  // namespace korvane
