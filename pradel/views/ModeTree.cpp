#include "pradel/views/ModeTree.h"

CModeTree::CModeTree(QWidget* parent) : QTreeWidget(parent), View(this)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
}

void CModeTree::RemoveAllModes() { clear(); }

void CModeTree::AddMode(const std::string& label)
{
    addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(label)}));
}
