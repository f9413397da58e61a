// Frames per second of a structure-like OpenGL scene on the kit's renderer (Mesa's software
// renderer on a machine without a GPU): 1000 lit spheres from one display list, drawn into a
// 600 x 480 window and read back into its raster at every swap.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace {

void BM_ThousandSpheresFrame(benchmark::State& state) {
    // Without a usable OpenGL the run is reported as skipped. The return is needed because
    // SkipWithError only marks the state and does not leave the function.
    if (!gui::gl_available()) {
        state.SkipWithError(("no OpenGL: " + gui::gl_failure()).c_str());
        return;
    }
    gui::reset_model();
    gui::MainWindowOptions o;
    o.width = 700;
    o.height = 600;
    gui::WindowOpen(o);
    int window = 0;
    gui::ChildWindowOptions c;
    c.width = 600;
    c.height = 480;
    gui::WindowOpenChild(window, c);
    // The OpenGL calls below act on the current context, so the window has to be selected before
    // the list is made.
    gui::WglSelect(gui::GlWindow, window);
    // The sphere is tessellated once into a display list; GL_COMPILE records without drawing.
    // After glEndList the list holds the geometry, so the quadric can be deleted before the first
    // frame.
    const GLuint sphere = glGenLists(1);
    GLUquadric* q = gluNewQuadric();
    glNewList(sphere, GL_COMPILE);
    // The argument gives the slices and half of it the stacks: 16 makes 16 x 8 facets, 32 makes 32
    // x 16.
    gluSphere(q, 0.3, static_cast<GLint>(state.range(0)), static_cast<GLint>(state.range(0)) / 2);
    glEndList();
    gluDeleteQuadric(q);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Lets glColor3ub set the material; with lighting on, the colours would otherwise have no
    // effect.
    glEnable(GL_COLOR_MATERIAL);
    float angle = 0.0f;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 14 by 11.2 units has the ratio 1.25 of the 600 x 480 window, so spheres stay round. The
        // farthest sphere reaches about 8.1 from the centre, well inside the depth range of 20.
        glOrtho(-7, 7, -5.6, 5.6, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(angle += 1.0f, 0.3f, 1.0f, 0.0f);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k) {
                    // The largest index 9 gives 225, which still fits an unsigned byte.
                    glColor3ub(static_cast<GLubyte>(25 * i), static_cast<GLubyte>(25 * j), static_cast<GLubyte>(25 * k));
                    glPushMatrix();
                    glTranslatef(i - 4.5f, j - 4.5f, k - 4.5f);
                    glCallList(sphere);
                    glPopMatrix();
                }
        gui::WglSwapBuffers();
        gui::clear_journal();
    }
    // kIsRate divides the frame count by the elapsed time, which UseRealTime makes wall-clock
    // time.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    glDeleteLists(sphere, 1);
    gui::WglSelect(gui::GlRelease, 0);
}
BENCHMARK(BM_ThousandSpheresFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
