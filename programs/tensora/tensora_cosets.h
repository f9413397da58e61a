#pragma once
// Space group of the run from generators or a symbol, its generators as augmented
// integer matrices and its translational coset representatives.
#include <array>
#include <optional>
#include <string>

namespace tensora {

// Rotation in rows/columns 0-2, translation in 24ths in column 3 (never reduced),
// row 3 = (0, 0, 0, 1).
using Aug_Matrix = std::array<std::array<int, 4>, 4>;
// Slots 1 ... 48 at [1] ... [48]; slot 0 and 49 are scratch for the irreps step.
using Matrix_Table = std::array<Aug_Matrix, 50>;

Aug_Matrix Aug_Identity();
Aug_Matrix Aug_Product(const Aug_Matrix& a, const Aug_Matrix& b);
bool Same_Rotation(const Aug_Matrix& a, const Aug_Matrix& b);
// "x,y,z" text of a matrix (translation / 24), cut to `length`.
std::string Aug_Text(const Aug_Matrix& m, std::size_t length);

inline Matrix_Table sg_cosets{};
inline std::array<int, 9> sg_coset_chain{};
inline std::array<Aug_Matrix, 9> sg_generator_matrices{};
inline std::array<std::string, 8> generator_texts;
inline std::array<std::string, 49> sg_coset_text;

// Splits a generators text at its semicolons (at most 8 pieces of 30 characters).
int Split_Generators_Text(const std::string& text, std::size_t declared_length);

void Space_Group_Generators(int channel, const std::string& text, std::size_t declared_length, bool generators_given,
                            const std::optional<std::string>& itc_symbol, int& group_number, int& n_gen,
                            bool& not_determined);
void Space_Group_Cosets(int channel, const std::string& text, std::size_t declared_length, bool generators_given,
                        const std::optional<std::string>& itc_symbol, int& n_cosets);
// Appends to `target` the cosets g H, g^2 H, ... of g = source[i] over the group H in
// slots 1 ... m-1; n is the first free slot (in and out).
void Close_Group_With_Generator(const Matrix_Table& source, int i, Matrix_Table& target, int& n, int m);

}  // namespace tensora
