#pragma once
// Scenes and pixel measures shared by the OpenGL tests (the scenes of
// tools/gl_projection_oracle/projected_centres.py).
#include <GL/gl.h>
#include <GL/glu.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "gui/core/kit_model.h"

namespace gui::gl_test {

inline constexpr int scene_width = 320;
inline constexpr int scene_height = 240;

struct Centre {
    double x = 0.0, y = 0.0;
    int count = 0;
};

// Centroid of the pixels of one exact colour (pixel centres at +0.5).
inline Centre centroid(const Raster& r, std::uint32_t colour) {
    Centre c;
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.at(x, y) == colour) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++c.count;
            }
    if (c.count > 0) c.x = sx / c.count, c.y = sy / c.count;
    return c;
}

// The centres projected by numpy, by scene name.
inline std::map<std::string, std::pair<double, double>> projected_centres() {
    std::map<std::string, std::pair<double, double>> out;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/projected_centres.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string name;
        double x = 0, y = 0;
        w >> name >> x >> y;
        out[name] = {x, y};
    }
    return out;
}

inline constexpr std::uint32_t sphere_colour = 0xFF0000;
inline constexpr std::uint32_t tube_colour = 0x00FF00;

// The orthographic scene: a red sphere and a green tube, unlit, on a white ground.
inline void draw_ortho_scene() {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -3, 3, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(2, 3, 6, 0, 0, 0, 0, 1, 0);
    GLUquadric* q = gluNewQuadric();
    glColor3ub(255, 0, 0);
    glPushMatrix();
    glTranslatef(1.0f, 0.5f, -0.5f);
    gluSphere(q, 0.4, 48, 24);
    glPopMatrix();
    glColor3ub(0, 255, 0);
    glPushMatrix();
    glTranslatef(-1.5f, -0.8f, 0.2f);
    gluCylinder(q, 0.25, 0.25, 1.2, 48, 4);
    glPopMatrix();
    gluDeleteQuadric(q);
}

}  // namespace gui::gl_test
