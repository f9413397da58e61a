#pragma once
// The bnsquery menus: a magnetic space group chosen by its Litvin number, OG or BNS
// symbol or number label, described in full (also into bnsquery_results.txt) and
// optionally in a setting of the user's; families of a space group; the OG-BNS
// transformations of the type 4 groups.
#include <string>

namespace bnsquery {

inline constexpr int Results_Unit = 33;

int BNS_Query_Main();
// The interactive family list of menu option 6 (OG numbers).
void List_OG_Family();
// "55.4.444": the OG number components as I3, ".", I3, ".", I4 without blanks.
std::string OG_Label(int n);
// "45.237": the BNS number components as I3, ".", I3 without blanks.
std::string BNS_Label(int n);
// The OG-BNS transformation of group n as a setting text ("a,b,c;0,0,0").
std::string Transformation_Text(int n);

}  // namespace bnsquery
