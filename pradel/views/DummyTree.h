#pragma once
// The structure tree on the "구조물 정보" tab of a model window: what the solver input defines
// (materials, sections, substructures, super elements) under the root "DEFINITION". Other modules
// add the items; a left click on an item switches the post-mode picture of the structure view of
// the tree's own document (its first view) to that kind of item, by the rule of TreeLabels.h.
#include "platform/qt/Document.h"
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/views/StructureTree.h"
#include "pradel/views/TreeLabels.h"

#include <QTreeWidget>

#include <string>
#include <vector>

class CDummyTree : public QTreeWidget, public platform::View, public CModelViewBase, public IStructureTree {
    Q_OBJECT
public:
    explicit CDummyTree(QWidget* parent = nullptr);

    // Each adds the label at the end of its category with the category's icon and expands it; true.
    bool AddMaterialItem(const std::string& label) override;
    bool AddSubstructureItem(const std::string& label) override;
    bool AddSuperElementItem(const std::string& label) override;
    // Removes every added item (materials, substructures, super elements), each list last first; true.
    bool ClearItems() override;
    // The item's text, empty for no item.
    std::string GetItemLabel(const QTreeWidgetItem* item) const;

    QTreeWidgetItem* Root() const { return m_hRoot; }
    QTreeWidgetItem* Materials() const { return m_hMaterials; }
    QTreeWidgetItem* Sections() const { return m_hSections; }
    QTreeWidgetItem* Substructures() const { return m_hSubstructures; }
    QTreeWidgetItem* SuperElements() const { return m_hSuperElements; }
    QTreeWidgetItem* HitItem() const { return m_hHitItem; }

    // The icons of the tree: 0 root, 1 material, 2 section, 3 substructure, 4 super element.
    static QIcon Icon(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* AddItem(QTreeWidgetItem* category, int icon, const std::string& label,
                             std::vector<QTreeWidgetItem*>& list);
    void ApplyClick(const tree::TreeClick& click);

    QTreeWidgetItem* m_hRoot = nullptr;
    QTreeWidgetItem* m_hSections = nullptr;
    QTreeWidgetItem* m_hMaterials = nullptr;
    QTreeWidgetItem* m_hSubstructures = nullptr;
    QTreeWidgetItem* m_hSuperElements = nullptr;
    QTreeWidgetItem* m_hHitItem = nullptr;
    std::vector<QTreeWidgetItem*> m_materialItems;
    std::vector<QTreeWidgetItem*> m_sectionItems; // nothing adds any
    std::vector<QTreeWidgetItem*> m_substructureItems;
    std::vector<QTreeWidgetItem*> m_superElementItems;
};
