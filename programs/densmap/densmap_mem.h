#pragma once
// Import of a density map computed by the maximum-entropy method.
namespace densmap {

// The map step in MEM_Mode: the file's grid placed over the cell, completed by
// symmetry when the file covers part of it.
void Import_MEM_Density();

}  // namespace densmap
