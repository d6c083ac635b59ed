#pragma once
// One OpenGL light (GL_LIGHT0) with the material settings that go with it. Holding one costs no GL
// call; Apply is the only one and needs the caller's context current.
#include "vint/VintExport.h"

class VINT_API CLight {
public:
    CLight();
    CLight(const CLight&) = default;
    CLight& operator=(const CLight&) = default;
    virtual ~CLight();

    // Turns lighting on with light 0 set from the four vectors, colour tracking of ambient and
    // diffuse on front faces, the specular vector as front specular material and shininess 128.
    void Apply() const;

    float m_ambient[4];  // RGBA
    float m_diffuse[4];  // RGBA
    float m_specular[4]; // RGBA, also the front material's specular colour
    float m_position[4]; // homogeneous; w = 1 makes a positional light
};
