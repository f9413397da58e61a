#pragma once
// Reader of Tensora's input file (.smb or .cfl): keywords, the block of
// representations, the propagation vector with the group of k, and the sites.

namespace tensora {

// Reads n_lines lines from channel 1 and closes it.
void Read_Tensora_Input(int n_lines);

}  // namespace tensora
