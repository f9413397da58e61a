#pragma once
// The VESTA file <code>_str.vesta of a map run: structure from <code>_gen.cif, the
// map grid, the box, bond search entries and the drawing style.
namespace valsum {

void Write_Vesta_Str_File();

}  // namespace valsum
