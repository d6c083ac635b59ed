#pragma once
// The GL steps the model's OpenGL views share: applying a computed projection and pushing a view
// transform. For the widgets only (needs GL and a current context); the numbers come from plain code.
#include "pradel/views/EstRender.h"

#include <GL/gl.h>

// Viewport and orthographic projection of p; the model-view matrix is left at identity.
inline void ApplyProjection(const Projection& p)
{
    glViewport(0, 0, p.width, p.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(p.left, p.right, p.bottom, p.top, p.zNear, p.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Pushes the model-view matrix and loads translate, rotate about x, then about z (degrees), then a
// uniform scale; the caller pops it.
inline void PushViewTransform(double tx, double ty, double tz, double rotX, double rotZ, double scale)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(tx, ty, tz);
    glRotated(rotX, 1, 0, 0);
    glRotated(rotZ, 0, 0, 1);
    glScaled(scale, scale, scale);
}
