// Detector geometry and scattering vectors of pixels.
#include "maps/detector_geometry.h"

#include <cmath>

#include "maps/diffractometer_frames.h"
#include "math/degree_trigonometry.h"
#include "numors/current_instrument.h"

namespace odx {

namespace {

// Converts between detector pixels and the angles gamma and nu, and carries a pixel on to a
// scattering vector in the frame of the crystal. Set_Detector_Geometry fills the shared
// Detector_Geometry and must run before the pixel functions that read it; the time-of-flight
// conversion reads TOF_Detector_Geometry instead. pixel_angles holds the forward formulas for
// three detector types, and Convert_Pixel_Angles inverts them, so a change to one side must be
// mirrored in the other. In the conversion functions a negative mode goes from angles to pixel,
// other modes from pixel to angles.
constexpr float to_degrees = static_cast<float>(Degrees_Per_Radian);
constexpr float to_radians = static_cast<float>(Radians_Per_Degree);

// Result of pixel_angles; known stays false for an unsupported detector type, and callers test it
// before using the angles.
struct Pixel_Angles {
    bool known = false;
    float x_d = 0.0f, z_d = 0.0f;  // position on the detector without the offsets
    float gamma_p = 0.0f, nu = 0.0f;
};

// Detector angles of pixel (c, r) relative to the detector arm.
Pixel_Angles pixel_angles(const Detector_Geometry_Type& g, float c, float r) {
    Pixel_Angles p;
    // The centre lies midway between indices 0 and n-1: 256 columns give 127.5.
    const float xc = 0.5f * static_cast<float>(g.np_horiz - 1);
    const float zc = 0.5f * static_cast<float>(g.np_vert - 1);
    const float d = g.distance;
    // x_d falls as the column number rises. It is kept apart from x because Convert_Pixel_Angles
    // reports the position without the offset.
    p.x_d = (xc - c) * g.pixel_width;
    const float x = g.x_offset + p.x_d;
    float y = 0.0f, z = 0.0f;
    switch (g.detector_type) {
        case 1: {
            // The height is an arc length on a vertical curve of radius d, so dividing it by d
            // gives the angle in radians.
            const float a = (zc - r) * g.pixel_height / d;
            p.z_d = (zc - r) * g.pixel_height;
            y = d * std::cos(a) + g.y_offset;
            z = d * std::sin(a) + g.z_offset;
            break;
        }
        case 2:
            // Row sense is opposite to types 1 and 3: here z_d grows with the row number.
            p.z_d = (r - zc) * g.pixel_height;
            y = d + g.y_offset;
            z = g.z_offset + p.z_d;
            break;
        case 3:
            p.z_d = (zc - r) * g.pixel_height;
            y = d + g.y_offset;
            z = g.z_offset + p.z_d;
            p.known = true;
            // x is an arc length on a horizontal curve of radius y, so x / y is already the angle
            // in radians: 100 / 1000 gives 5.73 degrees. The horizontal distance stays y along
            // that curve, which is why nu ignores x.
            p.gamma_p = x / y * to_degrees;
            p.nu = Atan2_Deg_sp(z, y);
            return p;
        default:
            return p;
    }
    p.known = true;
    p.gamma_p = Atan2_Deg_sp(x, y);
    // nu is the elevation above the horizontal plane, so it is taken against the horizontal
    // distance to the pixel, not against y alone.
    p.nu = Atan2_Deg_sp(z, std::sqrt(x * x + y * y));
    return p;
}

// Row and frame count from 1. Outside the stored table the result is 0, so a missing frame acts as
// a zero angle and raises no error.
float frame_angle(const SXTAL_Numor_Type& n, int row, int frame) {
    if (row < 1 || frame < 1 || row > n.frame_values.rows() || frame > n.frame_values.cols()) return 0.0f;
    return n.frame_values(row - 1, frame - 1);
}

// Both border indices are excluded: with 256 pixels, 0 and 255 fail while 0.5 passes.
bool strictly_inside(float v, int n) { return v > 0.0f && v < static_cast<float>(n - 1); }

}  // namespace

void Set_Detector_Geometry(std::optional<float> distance, std::optional<float> pixel_width,
                           std::optional<float> pixel_height, std::optional<int> np_horiz, std::optional<int> np_vert,
                           std::optional<int> detector_type) {
    Detector_Geometry_Type& g = Detector_Geometry;
    // The six values count only together; if one is missing, the others are ignored and the
    // current instrument supplies everything.
    if (distance && pixel_width && pixel_height && np_horiz && np_vert && detector_type) {
        // Starting from a fresh object returns the offsets to their defaults, so none survive from
        // an earlier instrument.
        g = Detector_Geometry_Type{};
        g.distance = *distance;
        g.pixel_width = *pixel_width;
        g.pixel_height = *pixel_height;
        g.np_horiz = *np_horiz;
        g.np_vert = *np_vert;
        g.detector_type = *detector_type;
    } else {
        const Diffractometer_Type& d = Current_Instrm;
        g.x_offset = d.det_offsets[0];
        g.y_offset = d.det_offsets[1];
        g.z_offset = d.det_offsets[2];
        g.distance = d.dist;
        g.pixel_width = d.cathode_gap;
        g.pixel_height = d.anode_gap;
        g.np_horiz = d.np_horiz;
        g.np_vert = d.np_vert;
        g.detector_type = d.ipsd;
    }
    Detector_Geometry_Set = true;
}

void Pixel_Scattering_Vector(int row, int column, int frame, const SXTAL_Numor_Type& numor, Vec3& z1) {
    // The stored angles hold for the motors that do not move; a recognised scan type replaces the
    // scanned ones with the values of this frame.
    float phi = numor.angles[0], chi = numor.angles[1], omega = numor.angles[2], gamma = numor.angles[3];
    if (numor.scan_type == "omega") {
        omega = frame_angle(numor, 4, frame);
    } else if (numor.scan_type == "phi") {
        phi = frame_angle(numor, 4, frame);
    } else if (numor.scan_type == "q-scan") {
        gamma = frame_angle(numor, 4, frame);
        omega = frame_angle(numor, 5, frame);
        chi = frame_angle(numor, 6, frame);
        phi = frame_angle(numor, 7, frame);
    }
    const Pixel_Angles p = pixel_angles(Detector_Geometry, static_cast<float>(column), static_cast<float>(row));
    if (!p.known) {
        z1 = {0.0f, 0.0f, 0.0f};
        return;
    }
    Vec3 v{}, w{};
    // Order matters: the vector is built in the laboratory frame with the arm angle added to the
    // pixel's own gamma, then omega is undone, and chi and phi last.
    Lab_Scattering_Vector(Current_Orient.orient_wave, gamma + p.gamma_p, p.nu, v);
    Unrotate_Omega(v, omega, w);
    Z1_From_Omega_Frame(w, chi, phi, z1);
}

void Convert_Pixel_Angles(int mode, float gamma0, float& gamma, float& nu, float& x, float& z, float& column,
                          float& row, int& status) {
    status = 0;
    const Detector_Geometry_Type& g = Detector_Geometry;
    if (mode >= 0) {
        const Pixel_Angles p = pixel_angles(g, column, row);
        // An unsupported type returns with status 0 and the outputs unchanged.
        if (!p.known) return;
        x = p.x_d;
        z = p.z_d;
        gamma = gamma0 + p.gamma_p;
        nu = p.nu;
        return;
    }
    const float xc = 0.5f * static_cast<float>(g.np_horiz - 1);
    const float zc = 0.5f * static_cast<float>(g.np_vert - 1);
    const float d = g.distance, yo = g.y_offset, xo = g.x_offset, zo = g.z_offset;
    // t is x / y and u is height over horizontal distance for types 1 and 2; type 3 uses u as
    // height over y.
    const float t = Tan_Deg_sp(gamma - gamma0);
    const float u = Tan_Deg_sp(nu);
    if (g.detector_type >= 1 && g.detector_type <= 3) {
        float z_d = 0.0f, x_d = 0.0f;
        if (g.detector_type == 1) {
            // With k = u sqrt(1 + t^2) the height obeys z = k y. Putting y = d cos(a) + yo and z =
            // d sin(a) + zo gives sin(a - atan(k)) = (k yo - zo) / (d sqrt(1 + k^2)), which is
            // solved for a here. With zero offsets the arcsine vanishes and z_d = d atan(k).
            const float k = u * std::sqrt(1.0f + t * t);
            z_d = d * (std::atan(k) + std::asin((k * yo - zo) / (d * std::sqrt(1.0f + k * k))));
            // Needs z_d first, because on the curved detector y depends on the height.
            x_d = t * (yo + d * std::cos(z_d / d)) - xo;
            row = zc - z_d / g.pixel_height;
        } else if (g.detector_type == 2) {
            // Dividing by the cosine turns y into the horizontal distance to the pixel.
            z_d = u * (yo + d) / Cos_Deg_sp(gamma - gamma0) - zo;
            x_d = t * (yo + d) - xo;
            row = zc + z_d / g.pixel_height;
        } else {
            z_d = u * (yo + d) - zo;
            x_d = (gamma - gamma0) * (yo + d) * to_radians - xo;
            row = zc - z_d / g.pixel_height;
        }
        column = xc - x_d / g.pixel_width;
        x = x_d;
        z = z_d;
    }
    // The computed position is written even when it falls outside, so the caller must look at
    // status before using it.
    if (!strictly_inside(row, g.np_vert) || !strictly_inside(column, g.np_horiz)) status = -1;
}

// Uses the type 1 formulas whatever the stored detector type. Success does not write status, so
// the caller has to preset it.
void Convert_Pixel_Nu_Curved(int mode, float& gamma, float& nu, float& column, float& row, int& status) {
    const Detector_Geometry_Type& g = Detector_Geometry;
    const float xc = 0.5f * static_cast<float>(g.np_horiz - 1);
    const float zc = 0.5f * static_cast<float>(g.np_vert - 1);
    const float d = g.distance;
    if (mode >= 0) {
        const float x = g.x_offset + (xc - column) * g.pixel_width;
        const float a = (zc - row) * g.pixel_height / d;
        const float y = d * std::cos(a) + g.y_offset;
        const float z = d * std::sin(a) + g.z_offset;
        // gamma comes in as the arm angle and leaves as the pixel angle; passing the result back
        // in would add the pixel part twice.
        gamma += Atan2_Deg_sp(x, y);
        nu = Atan2_Deg_sp(z, std::sqrt(x * x + y * y));
        return;
    }
    // Column at which x is zero, where the pixel's gamma equals the arm's. A 2 mm offset with 2 mm
    // pixels moves it one column from the centre.
    column = xc + g.x_offset / g.pixel_width;
    if (!strictly_inside(column, g.np_horiz)) {
        status = -1;
        return;
    }
    // At x = 0 the condition z / y = tan(nu) has a closed solution: the arc angle is nu less an
    // arcsine that corrects for the y and z offsets.
    row = zc - d * (nu * to_radians - std::asin((g.z_offset * Cos_Deg_sp(nu) - g.y_offset * Sin_Deg_sp(nu)) / d)) /
                   g.pixel_height;
    if (!strictly_inside(row, g.np_vert)) status = -1;
}

void Convert_Pixel_Angles_TOF(int mode, float gamma0, float& lambda, float& nu, float& gamma, float& x, float& z,
                              float& column, float& time, float& row, int& status) {
    const TOF_Detector_Geometry_Type& g = TOF_Detector_Geometry;
    const float y = g.distance + g.y_offset;
    const float half_columns = static_cast<float>(g.columns / 2);
    const float half_rows = static_cast<float>(g.rows / 2);
    // Column and row are measured from the detector centre and may be negative. The halves use
    // integer division, so 65 columns allow 32 to either side.
    auto inside = [&](float c, float r) { return std::fabs(c) <= half_columns && std::fabs(r) <= half_rows; };
    if (mode < 0) {
        const float d = gamma - gamma0;
        // The tangent repeats every 180 degrees, so a direction 90 degrees or more from the arm
        // would otherwise land on a false pixel.
        if (std::fabs(d) >= 90.0f) {
            status = -1;
            return;
        }
        const float t = Tan_Deg_sp(d);
        const float big_x = t * y;
        const float big_z = std::sqrt(t * t + 1.0f) * y * Tan_Deg_sp(nu);
        x = big_x - g.x_offset;
        column = x * static_cast<float>(g.columns) / g.width;
        z = big_z - g.z_offset;
        row = z * static_cast<float>(g.rows) / g.height;
        // time is written for a hit inside the detector; on a miss x, z, column and row have
        // already been overwritten.
        if (inside(column, row))
            time = (std::sqrt(big_x * big_x + y * y + big_z * big_z) + g.primary_path) * lambda / g.time_to_wavelength -
                   g.time_offset;
        else
            status = -1;
        return;
    }
    if (!inside(column, row)) {
        status = -1;
        return;
    }
    x = column * g.width / static_cast<float>(g.columns);
    z = row * g.height / static_cast<float>(g.rows);
    const float big_x = g.x_offset + x, big_z = g.z_offset + z;
    gamma = gamma0 + Atan2_Deg_sp(big_x, y);
    nu = Atan2_Deg_sp(big_z, std::sqrt(big_x * big_x + y * y));
    // Inverse of the time formula above: wavelength is corrected time times the factor, divided by
    // the primary path plus the distance to the pixel, offsets included.
    lambda = (g.time_offset + time) * g.time_to_wavelength / (std::sqrt(big_z * big_z + big_x * big_x + y * y) + g.primary_path);
}

}  // namespace odx
