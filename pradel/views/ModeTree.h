#pragma once
// The mode tree on the "후처리" tab of a model window (below the post-processing panel): the root
// "MODE" and one entry per mode of the last eigenvalue run ("Mode1" .. "ModeN"). A left click on an
// entry shows that mode in the structure view of the tree's own document (its first view), by the
// rule of PostPanel.h, and the post-processing panel puts its scale slider and the picture's scale
// on the mode-shape range; a click on the root or on empty space only selects.
#include "platform/qt/Document.h"
#include "pradel/analysis/PostViews.h"
#include "pradel/doc/ModelDocSeam.h"

#include <QTreeWidget>

#include <string>
#include <vector>

class CEstView;

class CModeTree : public QTreeWidget, public platform::View, public CModelViewBase, public analysis::IModeList {
    Q_OBJECT
public:
    explicit CModeTree(QWidget* parent = nullptr);

    // Appends an entry under the root (image 1) and expands the root.
    void AddModeItem(const std::string& label);
    // Deletes every entry, last first.
    void RemoveModeItems();
    // The item's text, empty for no item.
    std::string GetModeItemText(const QTreeWidgetItem* item) const;

    // The eigenvalue command's list of modes: the same as RemoveModeItems and AddModeItem.
    void RemoveAllModes() override { RemoveModeItems(); }
    void AddMode(const std::string& label) override { AddModeItem(label); }

    QTreeWidgetItem* Root() const { return m_hRoot; }
    // The item the last left click hit, null for empty space or before any click.
    QTreeWidgetItem* HitItem() const { return m_hHitItem; }
    const std::vector<QTreeWidgetItem*>& ModeItems() const { return m_modeItems; }

    // The images of the tree: 0 the root, 1 a mode.
    static QIcon Icon(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The structure view of this tree's document, null when there is none.
    CEstView* GetMainView() const;

    QTreeWidgetItem* m_hRoot = nullptr;
    QTreeWidgetItem* m_hHitItem = nullptr;
    std::vector<QTreeWidgetItem*> m_modeItems;
};
