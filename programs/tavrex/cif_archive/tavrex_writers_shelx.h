#pragma once
// SHELX instruction files derived from the instruction file read last: ABIN added in
// place, and the files of the structure transformed with a matrix of determinant +-1.
#include <string>

namespace tavrex {

void Read_INS_and_ADD_ABIN();
// TAVREX_transf.ins: the current (transformed) group, cell and atoms with the file's
// own SFAC, UNIT, FVAR and other instructions.
void create_TRANSF_INS();
// TAVREX_new.ins: the file's SYMM cards transformed with the matrix; their group becomes current.
void create_NEW_ins();

// The chemical content, Z and given flags taken from the instruction file just read.
void take_INS_content();

}  // namespace tavrex
