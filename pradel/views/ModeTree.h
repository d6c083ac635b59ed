#pragma once
// The mode tree on the "후처리" tab of a model window (below the post-processing panel). This is its
// shell; the mode items come with the post-processing panel.
#include "pradel/analysis/PostViews.h"
#include "pradel/doc/ModelDocSeam.h"
#include "platform/qt/Document.h"

#include <QTreeWidget>

class CModeTree : public QTreeWidget, public platform::View, public CModelViewBase, public analysis::IModeList {
    Q_OBJECT
public:
    explicit CModeTree(QWidget* parent = nullptr);

    // The mode entries, one top-level item each, labelled "Mode%d" by the eigenvalue command.
    void RemoveAllModes() override;
    void AddMode(const std::string& label) override;
};
