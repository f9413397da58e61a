#pragma once
// Chain-rule weights of the intensity on an atom's cosine and sine sums.

namespace korvane {

struct Intensity_Weights {
    float cC = 0.0f, cS = 0.0f, c1 = 0.0f, c2 = 0.0f;
};

// exact: I = A^2 + B^2; otherwise the A1, A2, B1, B2 (P, Tg, V, R) form.
// w1, w2 weight the operator sums; C, S are the cosine and sine sums.
inline Intensity_Weights Intensity_Weights_Of(bool exact, float A, float B, float A1, float A2, float B1,
                                              float B2, float w1, float w2, float C, float S) {
    Intensity_Weights c;
    if (exact) {
        c.cC = 2.0f * (A * w1 + B * w2);
        c.cS = 2.0f * (B * w1 - A * w2);
        c.c1 = 2.0f * (A * C + B * S);
        c.c2 = 2.0f * (B * C - A * S);
    } else {
        c.cC = 2.0f * (A1 * w1 + A2 * w2);
        c.cS = 2.0f * (B1 * w1 + B2 * w2);
        c.c1 = 2.0f * (A1 * C + B1 * S);
        c.c2 = 2.0f * (A2 * C + B2 * S);
    }
    return c;
}

}  // namespace korvane
