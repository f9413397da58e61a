#pragma once
// The crystal cell record: parameters with standard deviations and refinement codes,
// the reciprocal cell, the metric tensors, the matrices between crystal axes and an
// orthonormal frame, the Busing-Levy B matrix and the volumes; its constructor, the
// metric calculations, the listing and the unformatted record.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "geometry3d/vec3_types.h"

namespace odx {

struct Cell_Type {
    Vec3 lengths{};                 // a, b, c (angstrom)
    Vec3 angles{};                  // alpha, beta, gamma (degrees)
    std::array<int, 6> codes{};     // refinement code words of a, b, c, alpha, beta, gamma
    Vec3 lengths_sigma{};
    Vec3 angles_sigma{};
    Vec3 rlengths{};                // a*, b*, c*
    Vec3 rangles{};                 // alpha*, beta*, gamma*
    Mat3 GD{};                      // direct metric tensor
    Mat3 GR{};                      // reciprocal metric tensor
    Mat3 Cr_Orth_cel{};             // Cartesian = Cr_Orth_cel * fractional
    Mat3 Orth_Cr_cel{};             // inverse of Cr_Orth_cel
    Mat3 BL_M{};                    // Busing-Levy B: Cartesian = BL_M * (h, k, l)
    Mat3 BL_Minv{};
    float volume = 0.0f;
    float rvolume = 0.0f;
    char frame_type = ' ';          // 'A': x // a;  'C': z // c
};

// ---- Module state ----
inline bool Cell_Error_Flag = false;
inline std::string Cell_Error_Message;  // at most 150 characters, no trailing blanks

void Reset_Cell_Error();

namespace detail {
void set_cell_error(std::string_view message);
}

// Builds the record. The frame letter 'A' or 'a' selects x // a; any other letter the
// z // c frame with an explicit B matrix; no letter the z // c (Busing-Levy) frame.
// Standard deviations are kept only when both triplets are given. A cell that cannot
// close or has a zero length sets Cell_Error_Flag (" Bad cell parameters ").
void Define_Cell(const Vec3& lengths, const Vec3& angles, Cell_Type& cell, std::optional<char> frame = std::nullopt,
                 const std::optional<Vec3>& length_sigmas = std::nullopt,
                 const std::optional<Vec3>& angle_sigmas = std::nullopt);

// Crystal-to-orthonormal matrix: frame 'A' for 'A' or 'a', frame 'C' otherwise.
void Orthonormal_Matrix_From_Params(const Vec3& lengths, const Vec3& angles, Mat3& matrix,
                                    std::optional<char> frame = std::nullopt);
void Orthonormal_Matrix_Frame_C(const Vec3& lengths, const Vec3& angles, Mat3& matrix);

void Reciprocal_Cell_Parameters(const Vec3& lengths, const Vec3& angles, Vec3& rec_lengths, Vec3& rec_angles,
                                float& volume, float& rec_volume);
Mat3 Metric_Tensor_From_Params(const Vec3& lengths, const Vec3& angles);
// The cell a b c alpha beta gamma of the reciprocal metric terms A..F
// (1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k); all zero when the determinant
// of the metric is not positive.
std::array<float, 6> Cell_From_Metric(const std::array<float, 6>& metric);
void Cell_Volume_With_Sigma(const Vec3& lengths, const Vec3& angles, const Vec3& length_sigmas,
                            const Vec3& angle_sigmas, float& volume, float& volume_sigma);
float Volume_Sigma_From_Cell(const Cell_Type& cell);

// The "Metric information:" listing.
void List_Cell(const Cell_Type& cell, int channel = 6);

// Unformatted record of 297 bytes: lengths, angles, their sigmas, reciprocal lengths
// and angles, GD, GR, Cr_Orth_cel, Orth_Cr_cel, BL_M, BL_Minv (column by column),
// volume, rvolume (IEEE single, little-endian) and the frame letter. Codes are not stored.
void Write_Cell_Binary(const Cell_Type& cell, int channel);
void Read_Cell_Binary(Cell_Type& cell, int channel, bool& ok);

inline constexpr std::size_t Cell_Binary_Size = 297;

}  // namespace odx
