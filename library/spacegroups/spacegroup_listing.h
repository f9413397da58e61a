#pragma once
// Listings of a space group: the formatted description, the binary record
// and the symmetry-code labels of atoms.
#include <string>

#include "spacegroups/space_group_record.h"

namespace odx {

// Writes "        Information on Space Group: " and the labelled lines of the
// record to channel `unit`. `full` adds the centring vectors (always listed
// for lattice Z), every operator with its symbol and the special Wyckoff
// positions; otherwise the reduced set of operators is listed.
void Write_SpaceGroup_Info(const Space_Group_Type& spg, int unit = 6, bool full = false);

// The record on an unformatted sequential channel, one record per item in the
// order number, symbols, system, Laue class, point group, setting choice and
// description, hexagonal flag, lattice letter and symbol, centring vectors,
// centring and centrosymmetry texts and code, centre, counts, operators with
// their texts, asymmetric unit, Wyckoff orbits. Both argument orders are
// accepted.
void Write_SpaceGroup_Binary(const Space_Group_Type& spg, int unit);
void Write_SpaceGroup_Binary(int unit, const Space_Group_Type& spg);
// Reads what Write_SpaceGroup_Binary writes; ok false when a read fails.
void Read_SpaceGroup_Binary(int unit, Space_Group_Type& spg, bool& ok);

// "_n" followed, for a non-zero lattice translation t, by "." and the digits
// of nint(t)+5 (an asterisk outside 0..9); "_1" without translation is blank;
// blank for n <= 0. Cut to `length` characters.
void Symmetry_Code_Label(int n, const Vec3& t, std::string& text, std::size_t length = 8);

}  // namespace odx
