#pragma once
// Random numbers: the process-wide uniform source with its two-integer seed, the
// module's error state and the samplers of the continuous distributions.
//
// Every sampler delivers its deviate in its last argument. Samplers that validate
// their parameters clear the error state first; on a parameter error they set it
// and leave the output unchanged. Samplers with a logical `first` save the
// quantities derived from their parameters when it is true and reuse them when it
// is false.
#include <array>
#include <cstddef>
#include <string>

namespace odx {

inline constexpr std::size_t Random_Message_Length = 150;
inline bool Random_Error_Flag = false;
inline std::string Random_Error_Message;  // without trailing blanks, at most 150 characters

void Reset_Random_Error();

// ---- Uniform source ----
// L'Ecuyer's combined multiplicative congruential generator (moduli 2147483563 and
// 2147483399, multipliers 40014 and 40692): one state for the whole process.
struct Random_Generator_State {
    int s1 = 1234567890;
    int s2 = 123456789;
};
inline Random_Generator_State Random_Generator;

// Installs two seeds; any integers are accepted (they are brought into the range of
// each component, 0 included).
void random_seed(int seed1, int seed2);
// Current state of the generator, usable as seeds to repeat a sequence.
std::array<int, 2> random_seeds();
// Uniform deviate with 0 < u < 1 in single precision (never 1.0f).
float random_uniform();

// Prompts on the screen, reads two seeds in free format from the input unit,
// echoes them to the output unit and installs them.
void Enter_Random_Seeds(int input_unit = 5, int output_unit = 6);

// ---- Continuous deviates ----
void Normal_Deviate(float& x);
// Method 2: Box-Muller; 3: ratio of uniforms. Any other method leaves x unchanged.
void Normal_Deviate_By_Method(int method, float& x);
void Exponential_Deviate(float& x);
void Weibull_Deviate(float a, float& x);
void Cauchy_Deviate(float& x);
void Gamma_Deviate(float s, bool first, float& x);
void Gamma_Deviate_Large_Shape(float s, bool first, float& x);
void Gamma_Deviate_Small_Shape(float s, bool first, float& x);
void Chi_Square_Deviate(int ndf, bool first, float& x);
void Beta_Deviate(float a, float b, bool first, float& x);
void Student_T_Deviate(int m, float& x);

namespace random_detail {
// Sets the error flag and the message (cut to 150 characters).
void set_error(const std::string& message);
}  // namespace random_detail

}  // namespace odx
