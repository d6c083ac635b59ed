#pragma once
// The post-processing panel on the "후처리" tab of a model window (above the mode tree). This is
// its shell; the scale and animation controls come with the post-processing panel itself.
#include "framework/VisualFx.h"
#include "pradel/doc/ModelDocSeam.h"

class CPostForm : public TVisualFormView, public CModelViewBase {
    Q_OBJECT
public:
    explicit CPostForm(QWidget* parent = nullptr);
};
