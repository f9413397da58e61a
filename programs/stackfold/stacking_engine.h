#pragma once
// Operations of the stacking-fault engine over Engine_Model: layer form factors, the
// layer-pair matrix and the sequence solvers, the intensity at a point, existence
// probabilities and random sequences, integration along the rods, the powder spectrum
// with its broadening, and the preparation of a calculation. One thread: the working
// arrays are module state, overwritten by every call.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stackfold/engine_model.h"

namespace stackfold {

// ---- Scattering factors ----
bool Read_Scattering_Factor_File();
void ATOMS();
// form: n_layers entries; q2 = 1/d^2 of the point; hx_ky of every atom set for its (h, k).
void Layer_Form_Factors(std::span<cplx> form, double q2, double l);

// ---- Layer-pair matrix (20 x 20, column by column) ----
inline std::array<cplx, 400> Layer_Pair_Matrix{};
inline std::array<cplx, 400> HK_Pair_Factor{};
inline std::array<cplx, 400> HK_Pair_Phase{};
inline double HK_Damping = 1.0;
inline cplx& pair_at(std::array<cplx, 400>& m, int r, int c) { return m[std::size_t(r + 20 * c)]; }
void Calc_HK_Pair_Factors(int h, int k);
void Calc_Layer_Pair_Matrix(int h, int k, double l);

// ---- Sequence solving ----
inline std::array<cplx, 20> Layer_Wave{};
// Matrix powers of the finite stack: A := M^N for the digits of N in the model; A := A B
// (B not A); A := B B.
using Mat20 = std::array<cplx, 400>;
void Complex_Matrix_Power(Mat20& A);
void Complex_Matrix_Multiply(Mat20& A, const Mat20& B, int n);
void Complex_Matrix_Square(Mat20& A, const Mat20& B, int n);
bool GET_S(std::span<const cplx> F, std::span<cplx> S, int h, int k, double l);
bool GET_S2(std::span<const cplx> F, std::span<cplx> S, int h, int k, double l);
// a: n x n in an array with leading dimension np, column by column.
bool LUDCMP(std::span<double> a, std::span<int> indx, int n, int np, double& d);
void LU_Back_Substitution(std::span<const double> a, std::span<double> b, std::span<const int> indx, int n, int np);

// ---- Intensity at a point ----
double INTENS(std::span<const cplx> f, int h, int k, double l, bool& ok);
double INTEN2(std::span<const cplx> f, int h, int k, double l, bool& ok);
double PNTINT(int h, int k, double l, bool& ok);
void Prepare_Rod(int h, int k);  // hx_ky of every atom for (h, k)

// ---- Probabilities and sequences ----
bool GET_G();
bool GETLAY();

// ---- Integration along l ----
using L_Integrator = double (*)(int h, int k, double l0, double l1, bool& ok);
double GLQ16(int h, int k, double l0, double l1, bool& ok);
double AGLQ16(int h, int k, double l0, double l1, bool& ok);

// ---- Powder spectrum ----
inline bool stacking_periodic = false;
inline int n_bragg = 0;
inline std::vector<std::array<int, 3>> bragg_hkl;
inline std::vector<float> bragg_two_theta;
inline double lateral_width_factor = 0.0;
void L_STEP(bool& ok);
void Record_Bragg_Position(int h, int k, double l);
void Spread_Finite_Width(int h, int k, double l0, double l1, double x, int p, int N);
bool GETSPC(L_Integrator integrator, const std::string& file_name);

// ---- Instrumental broadening ----
void GOSPEC(const std::string& input_name, const std::string& output_name, bool& ok);
void PV(double& cut_off);

// ---- Streaks ----
void Calc_Spectrum_TCH(const std::string& input_name, const std::string& output_name, bool& ok);
void Scan_Streaks(L_Integrator integrator, bool& ok);
void Spread_Streak_Profiles(std::span<const double> raw, std::span<const float> two_theta, std::span<double> result,
                            double u, double v, double w, float x, float Dg, float Dl, std::span<const int> starts,
                            int count, bool unbroadened);

// ---- Diffraction symmetry ----
// seed: a negative value restarts the random generator at the first draw.
bool TST_ROT(int n, int& seed, bool& ok);
bool TST_MIR(int kind, int& seed, bool& ok);
int GET_SYM(bool& ok);
void CHK_SYM(bool& ok);

// ---- Selected-area pattern ----
void GETSAD(L_Integrator integrate, int plane, double& upper, int& row_max, const std::string& file_name, bool& ok);
void WRTSAD(const std::string& output_name, int plane, double upper, int row_max, bool& ok);
// output_root: the run's numbered output name, used when files are not replaced.
void Make_Sadp_File(const std::string& input_name, std::string& output_name, const std::string& output_root, bool replace,
                    bool& ok);

// ---- Atom positions ----
void Check_Atom_Overlap();
double Fractional_Part(double v);

// ---- Preparation ----
void OPTIMZ(const std::string& file_name, bool& ok);
bool BINPOW(float x);
bool Check_Uniform_Factor(const Pair_Table& table, double& common);
void THRESH(bool& ok);
double Ran3();
void Ran3_Restart();
void Set_Integration_Wedge();
double wedge_angle(double A, double B);

// ---- Output names, listing, end ----
// Length of the first word of a text: the position of its first blank less one, or the
// length without trailing blanks when it holds none (0 when it begins with a blank).
int First_Word_Length(std::string_view text);
void Make_Output_File_Name(const std::string& input, std::string& output, const std::string& extension,
                           bool& ok, bool replace = false);
void Write_Banner(int unit = 6);
// Waits for <Enter>, then ends the program with the code (0 finished, 1 failed).
[[noreturn]] void Wait_Enter_And_Stop(int code);

}  // namespace stackfold
