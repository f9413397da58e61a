#pragma once
// The menus of Tavrexcon: the principal menu and the topic menus it calls.

namespace tavrexcon {

void Principal_Menu();
void Space_Group_Menu();
void Reflections_Menu();
void Atomistics_Menu();
void Chemical_Information_Menu();
void Geometry_Menu();

}  // namespace tavrexcon
