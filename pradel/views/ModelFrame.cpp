/*
 * Climbs from a widget through its parents to the model frame.
 */
#include "pradel/views/ModelFrame.h"

#include <QWidget>

IModelFrame* IModelFrame::Of(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* f = dynamic_cast<IModelFrame*>(w)) return f;
    return nullptr;
}
