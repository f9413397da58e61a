#pragma once
// OpenGL 1.1 and GLU for the scene's drawing.
#include <GL/gl.h>
#include <GL/glu.h>
