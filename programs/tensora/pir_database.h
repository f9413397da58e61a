#pragma once
// Database of physically irreducible representations of the 230 space groups:
// the data file PIR_data.txt held in compact form (one signed byte per element of
// a k-vector form or an operator matrix, one code per irrep-matrix element into
// a table of 17 constants), and the matrices of its entries.
#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tensora {

// Entry places of the database: as many as the shipped file holds (every group's k types
// with the general k, and the further forms of the types that meet the zone's boundary).
inline constexpr int PIR_Max_Entries = 10399;
inline constexpr int PIR_Max_Operators = 48;
inline constexpr int PIR_Max_Dimension = 48;
inline constexpr int PIR_Max_Kspec = 24;

struct PIR_Entry {
    int group_tag = 0;
    std::string sg_symbol;  // 10
    std::string ir_label;   // 8
    int dimension = 0;
    int ir_kind = 0;
    int star_arms = 0;
    int n_kspec = 0;
    int n_ops = 0;
    int k_start = 0;       // from 1 in the k store
    bool k_fixed = true;   // the first k-vector form has no parameter terms
    std::array<int, PIR_Max_Operators> op_start{};
    std::array<int, PIR_Max_Operators> mat_start{};
    std::array<std::array<int, 4>, PIR_Max_Operators> op_shift{};
};

struct PIR_Database_Type {
    std::vector<PIR_Entry> entry = std::vector<PIR_Entry>(PIR_Max_Entries + 1);  // [irnumber]
    std::vector<std::int8_t> k_store;
    std::vector<std::int8_t> op_store;
    std::vector<std::uint8_t> mat_store;
    // first and last irnumber of each space group, found while loading
    std::array<std::array<int, 2>, 231> ranges{};
};

inline PIR_Database_Type PIR_Database;

extern const std::array<double, 17> PIR_Constants;
extern const std::array<const char*, 230> Database_SG_Symbols;

// Operator matrix M(i,j) at [i-1][j-1]; M(4,4) the common denominator.
using PIR_Operator = std::array<std::array<int, 4>, 4>;
// Rational vector (x, y, z, d).
using PIR_Vector = std::array<int, 4>;
// Real or complex matrix stored by columns with leading dimension nr: element (r, c)
// at (c-1)*nr + (r-1).
using PIR_Matrix = std::vector<double>;
using PIR_Complex_Matrix = std::vector<std::complex<double>>;

// First and last irnumber of the entries of space group n (0, 0 when none).
std::array<int, 2> Database_SG_Ranges(int n);

void pir_data_load(const std::optional<std::string>& directory = std::nullopt);
// mode 1: x = constant `code`; otherwise code = the first constant within 1e-4 of x.
void pir_data_constant(int mode, std::uint8_t& code, double& x);

PIR_Operator pir_data_unpack_operatormatrix(int irnumber, int opnumber);
void irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, PIR_Matrix& matrix, int nr);
void pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& params, const PIR_Vector& tvector,
                                       PIR_Matrix& matrix, int nr);
void pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& params, const PIR_Operator& m, PIR_Matrix& matrix,
                           int nr);
PIR_Vector pir_data_vector_add(const PIR_Vector& a, const PIR_Vector& b);
PIR_Vector pir_data_vector_subtract(const PIR_Vector& a, const PIR_Vector& b);
PIR_Vector pir_data_matrix_times_vector(const std::array<std::array<int, 3>, 3>& c, const PIR_Vector& v);
PIR_Operator pir_data_operator_product(const PIR_Operator& a, const PIR_Operator& b);
void pir_data_reduce_vector(int n, int* v);
// C (n x m) = A (n x l) B (l x m), leading dimensions lda, ldb, ldc.
void pir_data_real_matmul(const PIR_Matrix& a, int lda, const PIR_Matrix& b, int ldb, PIR_Matrix& c, int ldc, int n, int l,
                          int m);
void pir_data_complex_matmul(const PIR_Complex_Matrix& a, int lda, const PIR_Complex_Matrix& b, int ldb,
                             PIR_Complex_Matrix& c, int ldc, int n, int l, int m);

// The k vector given by k-vector form `form` (1-based) of an entry for the parameters; with
// `replace_zero_denominators` every zero in row 4 counts as 1 (the block writer's rule),
// otherwise terms with a zero denominator are left out and parameters are used only
// when the entry's k is not fixed (the translation matrix's rule).
std::array<double, 3> PIR_K_Vector(int irnumber, int form, const std::array<double, 3>& params,
                                   bool replace_zero_denominators);

// Work state of the block writer, valid during one call (not cleared between calls): the
// matching entries with the dimension and label written for each, the arms of the entry
// being stored, the operator being processed, the operator texts and, per matching irrep
// (slot) and operator, its full matrix by columns, rounded to single precision.
struct Irreps_Block_Buffers_Type {
    std::vector<int> entries;
    std::vector<int> dims;
    std::vector<std::string> labels;
    std::vector<std::array<double, 3>> arm_vectors;
    PIR_Operator operator_matrix{};
    int n_ops = 0;
    std::vector<std::string> op_texts;
    std::vector<std::vector<PIR_Matrix>> matrices;
};
inline Irreps_Block_Buffers_Type Irreps_Block_Buffers;

// Block of representations for Tensora's input file (see the reader).
std::string To_Database_Symbol(const std::string& text, std::size_t length = 10);
void Write_Irreps_Block(int channel, const std::string& directory, const std::string& space_group, const std::array<float, 3>& k,
                        bool& loaded, bool& written, const std::optional<std::string>& mode = std::nullopt);

void pir_data_test_multiplication_table(int irnumber);
void pir_data_write_smb_interactive();
void pir_data_write_compact();
void pir_data_get_complex_transform(int irnumber, PIR_Complex_Matrix& u, int unused, int nr);

}  // namespace tensora
