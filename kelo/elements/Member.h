#pragma once
#include "kelo/engine/Matrix.h"
#include "kelo/engine/Records.h"

// Placeholder: filled in with the element's data and operations.
class CMember : public CModelItem {
public:
};
