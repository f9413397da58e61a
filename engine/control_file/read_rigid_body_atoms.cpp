// Atoms of rigid-body phases: free atoms, and groups whose members are placed by
// internal coordinates about the group's origin and orientation.
#include <cmath>
#include <numbers>

#include "control_file/phase_atoms.h"
#include "control_file/phase_reading.h"
#include "control_file/read_phase_atoms.h"
#include "geometry3d/coordinate_systems.h"

namespace korvane::phase_atoms {

using namespace phase_reading;

namespace {

// Radians to degrees, the product formed in double precision and stored as a real.
void to_degrees(float& angle) { angle = static_cast<float>(static_cast<double>(angle) * (180.0 / std::numbers::pi)); }

// Internal coordinates in columns 9-11 converted from one kind to another.
void convert_coordinates(Atom_Record& a, int kind, int deg) {
    auto& p = a.Atom_Parameter_Table;
    // An empty mode leaves the angles in radians; both steps of a conversion through Cartesian
    // coordinates must use the same mode.
    const std::string mode = deg >= 1 ? "D" : "";
    odx::Vec3 v{};
    const float x = p[8], y = p[9], z = p[10];
    // The two digits of a negative kind name source and target, with 0 spherical, 1 Cartesian and
    // 2 cylindrical: -12 turns Cartesian into cylindrical, and -2, read as 02, spherical into
    // cylindrical. Other kinds leave the record untouched.
    switch (kind) {
        case -1: odx::Cartesian_From_Spherical(x, y, z, v, mode); break;
        case -2: {
            odx::Cartesian_From_Spherical(x, y, z, v, mode);
            float rho = 0, phi = 0, zz = 0;
            odx::Cylindrical_From_Cartesian(v, rho, phi, zz, mode);
            v = {rho, phi, zz};
            break;
        }
        case -10: {
            float r = 0, t = 0, f = 0;
            odx::Spherical_From_Cartesian(odx::Vec3{x, y, z}, r, t, f, mode);
            v = {r, t, f};
            break;
        }
        case -12: {
            float rho = 0, phi = 0, zz = 0;
            odx::Cylindrical_From_Cartesian(odx::Vec3{x, y, z}, rho, phi, zz, mode);
            v = {rho, phi, zz};
            break;
        }
        case -20: {
            odx::Cartesian_From_Cylindrical(x, y, z, v, mode);
            float r = 0, t = 0, f = 0;
            odx::Spherical_From_Cartesian(v, r, t, f, mode);
            v = {r, t, f};
            break;
        }
        case -21: odx::Cartesian_From_Cylindrical(x, y, z, v, mode); break;
        default: return;
    }
    for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(8 + i)] = v[static_cast<std::size_t>(i)];
}

// Keeps the target digit of a conversion, so -12 becomes 2 and -20 becomes 0; kinds that ask for
// no conversion pass through.
int kind_after(int kind) {
    switch (kind) {
        case -1: case -21: return 1;
        case -2: case -12: return 2;
        case -10: case -20: return 0;
        default: return kind;
    }
}

}  // namespace

bool Read_Rigid_Body_Atoms(const Atom_Reading& r) {
    const bool layered = r.rec->Layer_Axis != 0;
    // Stays on the latest group's first atom until another group starts; free atoms in between do
    // not clear it.
    Atom_Record* group = nullptr;
    for (int k = 1; k <= r.nat; ++k) {
        Atom_Record& a = r.atom(k);
        auto& p = a.Atom_Parameter_Table;
        a.N_t = 0;
        if (!Read_Pcr_Record("64ffffffffi", a.Atom, a.Typ, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], a.Spc))
            return false;
        Take_Note(a);
        // Both names refer to fields of the record, so setting them below also stores the values
        // in the atom.
        int& deg = a.Vek[0];
        int& kind = a.Mag[0];
        bool first_of_group = false;
        // A label without a nonzero digit marks a free atom, a label number of one starts a group,
        // and any other label is a member of the group before it.
        if (No_Nonzero_Digit(Trim(a.Atom))) {
            // The sixth parameter arrives as a real and is rounded, so 3.9999 gives type 4 where
            // truncation would give 3.
            a.N_t = static_cast<int>(std::lround(p[5]));
            if (!Read_Column_Range("ffffff", a, 1, 5, true)) return false;
            if (a.N_t == 2) {
                if (!Read_Betas(a)) return false;
            } else if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
                if (!Read_Form_Factor_Lines(a, 2)) return false;
                if (a.Typ == "SASH" && !Read_SASH_Record(a)) return false;
                if (a.N_t == 5 && !Read_Betas(a)) return false;
            }
            deg = 0;
            kind = 0;
        } else if (Label_Number_Is_One(a.Atom)) {
            if (!Read_Column_Range("ffffffff", a, 1, 8, true)) return false;
            std::array<float, 8> v{};
            if (!Read_Pcr_Record("ffffffffii", v, deg, kind)) return false;
            for (int c = 0; c < 8; ++c) p[static_cast<std::size_t>(8 + c)] = v[static_cast<std::size_t>(c)];
            if (!Read_Column_Range("fffffff", a, 9, 15, true)) return false;
            group = &a;
            first_of_group = true;
        } else {
            if (group == nullptr) {
                Set_Pcr_Error({" Rigid-body atom " + a.Atom + " comes before the first atom of its group"});
                return false;
            }
            // Members take the unit and kind of their group's first atom with the signs as read,
            // which is why those signs must survive this loop.
            deg = group->Vek[0];
            kind = group->Mag[0];
            if (!Read_Columns("ffffffff", a, {1, 2, 3, 4, 5}, true)) return false;
            if (!Read_Columns("ffffffff", a, {9, 10, 11}, false)) return false;
            if (!Read_Columns("fffffff", a, {9, 10, 11}, true)) return false;
        }
        Range_Warnings(a, layered, Coordinate_Head, true);
        // Conversion comes before the change to degrees: for negative deg it works in radians, and
        // angles already in degrees would be misread.
        if (kind < 0) convert_coordinates(a, kind, deg);
        if (deg < 0) {
            if (first_of_group) {
                to_degrees(p[6]);
                to_degrees(p[7]);
                to_degrees(p[14]);
            }
            // The kind still has its sign here, so each test lists the conversions by their
            // result: two angles for spherical coordinates, one for cylindrical, none for
            // Cartesian. With deg -1 and kind -12, the point x = 0, y = 1 gets the angle 1.5708,
            // stored as 90.
            if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
                to_degrees(p[9]);
                to_degrees(p[10]);
            } else if (kind == -12 || kind == -2 || kind == 2) {
                to_degrees(p[9]);
            }
        }
    }
    // A separate pass, because clearing the signs in the loop above would hide from later members
    // that their coordinates still need converting.
    for (int k = 1; k <= r.nat; ++k) {
        Atom_Record& a = r.atom(k);
        a.Vek[0] = std::abs(a.Vek[0]);
        a.Mag[0] = kind_after(a.Mag[0]);
    }
    return true;
}

}  // namespace korvane::phase_atoms
