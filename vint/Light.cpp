/*
 * Loads one light and its matching front material into the current OpenGL context.
 */
#include "vint/Light.h"

#include <GL/gl.h>

CLight::CLight()
    : m_ambient{0.5f, 0.5f, 0.5f, 1.0f}, m_diffuse{0.7f, 0.7f, 0.7f, 1.0f}, m_specular{1.0f, 1.0f, 1.0f, 1.0f},
      m_position{-10000.0f, 10000.0f, 10000.0f, 1.0f}
{
}

CLight::~CLight() = default;

void CLight::Apply() const
{
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT0, GL_AMBIENT, m_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, m_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, m_specular);
    // OpenGL transforms this position by the model-view matrix in force at the call, so that
    // matrix decides where the light stands.
    glLightfv(GL_LIGHT0, GL_POSITION, m_position);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
}
