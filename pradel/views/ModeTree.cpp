#include "pradel/views/ModeTree.h"

CModeTree::CModeTree(QWidget* parent) : QTreeWidget(parent), View(this)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
}
