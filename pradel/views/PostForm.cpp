#include "pradel/views/PostForm.h"

CPostForm::CPostForm(QWidget* parent) : TVisualFormView(parent) { setFocusPolicy(Qt::StrongFocus); }
