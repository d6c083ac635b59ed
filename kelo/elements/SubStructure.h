#pragma once
#include "kelo/engine/Matrix.h"
#include "kelo/engine/Records.h"

// Placeholders: substructure and super-element definitions and their placements.
class CSubStr : public CModelItem {
public:
};
class CSupEle : public CModelItem {
public:
};
class CSubAssInfo : public CModelItem {
public:
};
class CSupAssInfo : public CModelItem {
public:
};
