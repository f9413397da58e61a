/*
 * Flattens a record into one string, so that two records can be compared with a single string
 * comparison. dump writes the scalar fields first, then the lists of translations, operators and
 * symbols, and last the Wyckoff slots and the asymmetric unit. Float fields go through real, so a
 * difference in the last bit still shows in the text.
 */
#pragma once
// Every field of a space-group record as text, in a fixed order (read through a const
// record, as a listing reads it): what the construction tests compare and fingerprint.
#include <cstdio>
#include <sstream>
#include <string>

#include "spacegroups/set_spacegroup.h"

namespace odx::sgtest {

inline std::string real(float v) {
    char b[32];
    // Nine significant digits tell any two different finite floats apart; 0.1f prints as
    // 0.100000001.
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}

inline std::string dump(const Space_Group_Type& g) {
    std::ostringstream o;
    o << g.NumSpg << '|' << g.SPG_Symb << '|' << g.Hall << '|' << g.gHall << '|' << g.CrystalSys << '|' << g.Laue
      << '|' << g.PG << '|' << g.Info << '|' << g.SG_setting << '|' << g.Hexa << '|' << g.SPG_lat << '|'
      << g.SPG_latsy << '|' << g.NumLat << '\n';
    for (const auto& t : g.Latt_trans) o << real(t[0]) << ' ' << real(t[1]) << ' ' << real(t[2]) << '\n';
    o << g.Bravais << '|' << g.Centre << '|' << g.Centred << '|' << real(g.Centre_coord[0]) << ' '
      << real(g.Centre_coord[1]) << ' ' << real(g.Centre_coord[2]) << '|' << g.NumOps << '|' << g.Multip << '|'
      << g.Num_gen << '\n';
    for (const auto& op : g.SymOp) {
        for (const auto& row : op.Rot)
            for (int e : row) o << e << ' ';
        o << real(op.Tr[0]) << ' ' << real(op.Tr[1]) << ' ' << real(op.Tr[2]) << '\n';
    }
    o << g.SymopSymb.size() << '\n';
    for (const auto& t : g.SymopSymb) o << t << '\n';
    o << g.Wyckoff.Num_Orbit << '\n';
    // All slots are written, not just the Num_Orbit in use, so text left over in an unused slot
    // shows as a difference.
    for (int k = 0; k < Max_Wyckoff_Orbits; ++k) {
        const Wyckoff_Position_Type& w = g.Wyckoff.Orbit[static_cast<std::size_t>(k)];
        o << w.Multp << '|' << w.Site << '|' << w.Norb << '|' << w.Str_Orig << '|';
        for (const auto& t : w.Str_Orbit) o << t << ';';
        o << '\n';
    }
    for (const auto& a : g.R_Asym_Unit) o << real(a[0]) << ' ' << real(a[1]) << '\n';
    return o.str();
}

}  // namespace odx::sgtest
