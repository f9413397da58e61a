#pragma once
// Symmetry operators (integer rotation, real translation), their text form
// "x,y,z", the symmetry module's error state and the small operator algebra
// that the space-group code shares.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry3d/vec3_types.h"

namespace odx {

// ---------------------------------------------------------------- error state
inline constexpr std::size_t Symmetry_Message_Length = 150;
inline thread_local bool Symmetry_Error_Flag = false;
inline thread_local std::string Symmetry_Error_Message;  // at most 150 characters, no trailing blanks

// When true, the point-operator look-ups use the hexagonal reference list.
inline bool Hexagonal_Reference_Flag = false;

void Reset_Symmetry_Error();
// Sets the flag and stores the message cut to 150 characters.
void Set_Symmetry_Error(std::string_view message);

// ------------------------------------------------------------------ operator
// Rotation element (i, j) is rot[i-1][j-1]; it acts on fractional coordinates
// (x' = R x + t); a reflection transforms as the row vector h R.
struct Symmetry_Operator_Type {
    Mat3i Rot{};
    Vec3 Tr{};
};

inline constexpr Mat3i Identity_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// R x + t, not reduced into the cell.
Vec3 Apply_Symmetry_Operator(const Symmetry_Operator_Type& op, const Vec3& x);

// ------------------------------------------------------------ operator texts
// Reads "x,y,z"-form text (any case, blanks ignored, coefficients as in "2x",
// constants as integers, fractions or decimals before or after the letters:
// "-x+1/2,y,z+1/4", "0.5-X,0.5+Y,0.5-Z", "+x,+y,+z") from column `start`
// (1-based) on. Clears the error state and the outputs first; on failure sets
// the error state (" The above operator is wrong: ", " Invalid character... c
// in operator string", " Blank operator field") and leaves what was read.
void Read_Symmetry_Operator(std::string_view text, int start, Mat3i& rot, Vec3& tr);
void Read_Symmetry_Operator(std::string_view text, Mat3i& rot, Vec3& tr);
void Read_Symmetry_Operator(std::string_view text, int start, Mat3i& rot);
Symmetry_Operator_Type Read_Symmetry_Operator(std::string_view text);

// The canonical writer: per row the terms in x, y, z order ("x", "-y", "2x",
// no "+" before the first), then the constant as a signed fraction, "0" for an
// empty row; rows joined by commas. Translations are written as given (never
// "-0"). The second form cuts the text to `length` characters (length > 0).
std::string Operator_To_Text(const Mat3i& rot, const Vec3& tr);
std::string Operator_To_Text(const Symmetry_Operator_Type& op);
void Operator_To_Text(const Mat3i& rot, const Vec3& tr, std::string& text, std::size_t length = 0);

// The same writer for a real matrix (coefficients written as integers or
// fractions): the spelling of Wyckoff orbit texts.
std::string Matrix_To_Text(const Mat3& m, const Vec3& tr);
void Matrix_To_Text(const Mat3& m, const Vec3& tr, std::string& text, std::size_t length);

// A real value as a short fraction text: "1/2", "-3/4", "2", "0.1234"
// (denominators up to 24), no sign for positive values.
std::string Fraction_Text(float v);

// "(1/2,0,1/4)".
void Translation_To_Text(const Vec3& tr, std::string& text, std::size_t length = 0);
std::string Translation_To_Text(const Vec3& tr);

// Setting-change text "a,b,c;0,0,0": rows of the matrix in the letters a, b, c,
// then the origin as fractions. `as_given` (the optional logical) is accepted
// for the callers' signature; both forms write the same text.
void Operator_To_Transformation_Text(const Mat3i& mat, const Vec3& origin, std::string& text,
                                     std::size_t length = 0, bool as_given = false);
std::string Operator_To_Transformation_Text(const Mat3i& mat, const Vec3& origin);

// ---------------------------------------------------------- magnetic texts
// Reads "u,-v,w,+1"-type text: the integer after the last comma is the time
// reversal (0 when it does not read as one), the part before it a rotation in
// u, v, w (also mx, my, mz). Leading "msym"/"dsym" skipped. Errors set the
// symmetry error state.
void Read_Magnetic_Operator(std::string_view text, Mat3i& rot, int& time_reversal,
                            bool check_determinant = false);
// The variant whose last field is a real value (a phase in cycles).
void Read_Magnetic_Operator(std::string_view text, Mat3i& rot, float& value,
                            bool check_determinant = false);

// Time reversal +1 when the moment rotation is det(R) R, else -1. With
// `position_form` "x,y,z mx,my,mz +1"; otherwise "(x,y,z;u,v,w)".
void Magnetic_Operator_To_Text(const Mat3i& rot, const Mat3i& mom_rot, const Vec3& tr,
                               std::string& text, bool position_form = false,
                               int* time_reversal = nullptr);

// ---------------------------------------------------------- generator check
// True when the (possibly non-integral) matrix of the text is integral with
// |det| = 1 (within 2e-4); otherwise false with the error state set. `symbol`
// receives the provisional kind of operation ("2 or 21", "m or g", ...).
void Check_Generator_Text(std::string_view text, bool& ok, std::string* symbol = nullptr);
void Provisional_Symbol_From_Text(std::string_view text, bool& ok, std::string* symbol = nullptr);

// ------------------------------------------------------------------ algebra
// Largest rotation coefficient (in absolute value) that the operator readers accept
// and that a generator may hold: no crystallographic basis needs more.
inline constexpr int Max_Rotation_Entry = 1000;
// Tolerance of translation comparisons between operators of a group.
inline constexpr float Symmetry_Translation_Tolerance = 0.001f;

Symmetry_Operator_Type Operator_Product(const Symmetry_Operator_Type& a,
                                        const Symmetry_Operator_Type& b);  // a * b
Symmetry_Operator_Type Operator_Inverse(const Symmetry_Operator_Type& a);
Mat3i Rotation_Product(const Mat3i& a, const Mat3i& b);
// Exact for any entries; clamped to the int range, its sign kept.
int Rotation_Determinant(const Mat3i& r);
int Rotation_Trace(const Mat3i& r);
// Each component into [0, 1), values within the tolerance of 1 made 0, no -0.
Vec3 Reduce_Translation(const Vec3& t);
float Reduce_Component(float v);
// True when every component of v is an integer within `tol`.
bool Is_Integral_Vector(const Vec3& v, float tol);

}  // namespace odx
