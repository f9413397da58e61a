#include "geometry/geometry_state.h"
#include "text/fixed_text.h"

#include <algorithm>
#include <new>

namespace odx {

void Reset_Geometry_Error() {
    Geometry_Error_Flag = false;
    Geometry_Error_Message.clear();
}

void Set_Geometry_Error(const std::string& message) {
    Geometry_Error_Flag = true;
    Geometry_Error_Message = ftext::fit(message, Geometry_Message_Length);
}

void Allocate_Coordination_Table(const Atom_List_Type& atoms, int multiplicity, float dmax,
                                 int& max_neighbours) {
    Coordination_Table = Coordination_Table_Type{};
    auto& t = Coordination_Table;
    t.Atom_Count = atoms.N_Atoms;
    const float r = dmax / 0.4f;
    const int l = static_cast<int>(r * r * r);
    t.Max_Neighbours = std::max(t.Atom_Count * multiplicity, l);
    max_neighbours = t.Max_Neighbours;
    const int na = std::max(t.Atom_Count, 0);
    const int nm = std::max(t.Max_Neighbours, 0);
    t.Neighbour_Count.assign(static_cast<std::size_t>(na), 0);
    t.Neighbour_Atom = Matrix<int>(nm, na, 0);
    t.Neighbour_Operator = Matrix<int>(nm, na, 0);
    t.Neighbour_Distance = Matrix<float>(nm, na, 0.0f);
    t.Neighbour_Distance_Sigma = Matrix<float>(nm, na, 0.0f);
    t.Neighbour_Translation = Matrix<Vec3>(nm, na, Vec3{});
}

void Deallocate_Coordination_Table() { Coordination_Table = Coordination_Table_Type{}; }

namespace {

// Grows v to n elements; false when the memory is not there (v keeps what it had).
template <class T>
bool grow_to(std::vector<T>& v, std::size_t n) {
    if (v.size() >= n) return true;
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void Allocate_Point_List(int n, Point_List_Type& list, int& status) {
    if (n <= 0) {
        status = 1;
        return;
    }
    status = 0;
    const auto sz = static_cast<std::size_t>(n);
    // Arrays already large enough keep their size; smaller ones are grown to n
    // points so that the list can always hold what was asked for. Memory that is
    // not there makes the status non-zero.
    if (!grow_to(list.Point_Name, sz)) status = 1;
    if (!grow_to(list.Point_Class, sz)) status = 1;
    if (!grow_to(list.Point_Coords, sz)) status = 1;
    for (auto& s : list.Point_Name) s.clear();
    for (auto& c : list.Point_Class) c = 0;
    for (auto& v : list.Point_Coords) v = Vec3{};
    list.Num_Points = 0;
}

void Deallocate_Point_List(Point_List_Type& list) {
    list.Point_Name.clear();
    list.Point_Name.shrink_to_fit();
    list.Point_Class.clear();
    list.Point_Class.shrink_to_fit();
    list.Point_Coords.clear();
    list.Point_Coords.shrink_to_fit();
}

}  // namespace odx
