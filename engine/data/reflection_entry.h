#pragma once
// One entry of a powder reflection list: position of a reflection for one wavelength
// component, its intensity factor and peak widths, shared by the list builders.
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "profiles/microstructure_models.h"

namespace korvane {

// Position terms of an entry.
struct Entry_Position {
    float x = 0.0f;      // position without zero and displacement terms
    float e = 0.0f;      // displacement or conversion term
    float u4 = 0.0f;     // sin^2(theta) for 2theta, d otherwise (intensity-factor argument)
    float sint = 0.0f, cost = 0.0f, tant = 0.0f;
    float d = 0.0f;
    float w = 1.0f;            // epithermal weight of the two-spectrum time-of-flight form
    bool zero_in_x = false;    // the zero is part of x (two-spectrum form)
    float position = 0.0f;     // the full position (with zero and displacement), set by the caller
};

// What the strain, size and shift models read of phase k in pattern n.
Micro_Phase Micro_Phase_Of(int k, int n);

// The hkl-dependent shift of a new entry of phase (1-based) in pattern for wavelength iw,
// real indices h, sin(theta)/lambda s, mode argument t (tan(theta), d or 1/d); stored the
// entries of the pattern stored so far. 0 when the phase has no shift model.
float Entry_Hkl_Shift(int pattern, int phase, int iw, int stored, const odx::Vec3& h, float s, float t);

// The position of a reflection with sin(theta)/lambda s for wavelength iw of pattern
// (1-based); false when sin^2(theta) lies outside [1e-10, 1) of a 2theta pattern.
bool Entry_Position_Of(int pattern, int iw, float s, Entry_Position& pos);
// The same with the hkl-dependent shift of the phase's model added (2theta to the
// position, time of flight and energy to the displacement term).
bool Entry_Position_Of(int pattern, int phase, int iw, int stored, const odx::Vec3& h, float s,
                       Entry_Position& pos);

// Intensity factor, instrumental terms (cleared) and widths of entry i (0-based) of
// phase and pattern (1-based), for reflection vector h with layer term from the phase.
// Returns the intensity factor.
float Fill_Entry_Widths(int pattern, int phase, int iw, int i, const odx::Vec3& h, float s,
                        const Entry_Position& pos);

// Thompson-Cox-Hastings total width and mixing of a Voigt of widths HG and HL.
void Reflection_TCH_Width(float hg, float hl, float& h, float& eta);

}  // namespace korvane
