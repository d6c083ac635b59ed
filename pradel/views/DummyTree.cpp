/*
 * Builds a tree of one root and four fixed categories, and turns left clicks in it into display
 * changes of the document's structure view. Added items hang under their category and are also
 * kept in one list per kind, which ClearItems uses to delete them while root and categories stay.
 * A click runs from mousePressEvent through DecideTreeClick to ApplyClick; the texts of the item
 * and its parent decide, not their pointers, so a changed label can change what a click does.
 */
#include "pradel/views/DummyTree.h"

#include "pradel/views/EstView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// 16 by 16 icons drawn on white-free transparency: a folder-like root, then one glyph per kind.
QPixmap DrawIcon(int index)
{
    // With a one-pixel pen and no antialiasing, drawRect covers one pixel more than the width and
    // height given: drawRect(2, 2, 11, 11) reaches from 2 to 13 both ways, which still fits the 16
    // pixels.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 40));
    switch (index) {
    case 0: // root: a stack of sheets
        p.setBrush(QColor(250, 210, 90));
        p.drawRect(1, 4, 13, 10);
        p.drawRect(3, 2, 5, 2);
        break;
    case 1: // material: a solid block
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(2, 5, 11, 9);
        p.setBrush(QColor(200, 200, 200));
        p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(5, 2), QPoint(15, 2), QPoint(13, 5)}));
        break;
    case 2: // section: an I shape
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(2, 2, 11, 2);
        p.drawRect(6, 4, 3, 8);
        p.drawRect(2, 12, 11, 2);
        break;
    case 3: // substructure: a wall panel with a grid
        p.setBrush(QColor(120, 190, 120));
        p.drawRect(2, 2, 11, 11);
        p.drawLine(2, 7, 13, 7);
        p.drawLine(7, 2, 7, 13);
        break;
    default: // super element: a panel with an opening
        p.setBrush(QColor(220, 120, 90));
        p.drawRect(2, 2, 11, 11);
        p.setBrush(Qt::white);
        p.drawRect(5, 5, 5, 5);
        break;
    }
    return pm;
}
} // namespace

QIcon CDummyTree::Icon(int index) { return QIcon(DrawIcon(index)); }

CDummyTree::CDummyTree(QWidget* parent) : QTreeWidget(parent), View(this)
{
    setHeaderHidden(true);
    setRootIsDecorated(true); // buttons and lines at the root
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);

    // The parent argument puts the item into the tree, which then owns it; the member pointers
    // only refer to it. The order of the category calls below is the order shown.
    m_hRoot = new QTreeWidgetItem(this, QStringList(Q(tree::kRoot)));
    m_hRoot->setIcon(0, Icon(0));
    QFont bold = m_hRoot->font(0);
    bold.setBold(true);
    m_hRoot->setFont(0, bold);
    auto category = [this](const char* label, int icon) {
        auto* item = new QTreeWidgetItem(m_hRoot, QStringList(Q(label)));
        item->setIcon(0, Icon(icon));
        item->setExpanded(true);
        return item;
    };
    m_hMaterials = category(tree::kMaterials, 1);
    m_hSections = category(tree::kSections, 2);
    m_hSubstructures = category(tree::kSubstructures, 3);
    m_hSuperElements = category(tree::kSuperElements, 4);
    m_hRoot->setExpanded(true);
}

QTreeWidgetItem* CDummyTree::AddItem(QTreeWidgetItem* category, int icon, const std::string& label,
                                     std::vector<QTreeWidgetItem*>& list)
{
    auto* item = new QTreeWidgetItem(category, QStringList(Q(label)));
    item->setIcon(0, Icon(icon));
    list.push_back(item);
    // Also reopens a category that the user has collapsed since the last item was added.
    category->setExpanded(true);
    return item;
}

bool CDummyTree::AddMaterialItem(const std::string& label)
{
    AddItem(m_hMaterials, 1, label, m_materialItems);
    return true;
}

bool CDummyTree::AddSubstructureItem(const std::string& label)
{
    AddItem(m_hSubstructures, 3, label, m_substructureItems);
    return true;
}

bool CDummyTree::AddSuperElementItem(const std::string& label)
{
    AddItem(m_hSuperElements, 4, label, m_superElementItems);
    return true;
}

bool CDummyTree::ClearItems()
{
    for (auto* list : {&m_materialItems, &m_substructureItems, &m_superElementItems}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            // The hit item may be the one about to be deleted, so it is cleared first to keep
            // HitItem from returning a dangling pointer. A hit on the root or a category is kept,
            // as those survive.
            if (*it == m_hHitItem) m_hHitItem = nullptr;
            delete *it;
        }
        list->clear();
    }
    return true;
}

std::string CDummyTree::GetItemLabel(const QTreeWidgetItem* item) const
{
    return item ? item->text(0).toStdString() : std::string();
}

void CDummyTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        m_hHitItem = item;
        if (item) setCurrentItem(item);
        else clearSelection();
        // The parent label is empty both for the root, which has no parent, and for a click on
        // empty space, where the item label is empty too. A material item passes its own text and
        // the text of its category.
        const std::string parentLabel = item ? GetItemLabel(item->parent()) : std::string();
        ApplyClick(tree::DecideTreeClick(GetItemLabel(item), parentLabel));
    }
    // Runs for every button and after ApplyClick, so the view's display kind is set before Qt's
    // own press handling.
    QTreeWidget::mousePressEvent(event);
}

void CDummyTree::ApplyClick(const tree::TreeClick& click)
{
    if (!click.acts) return;
    // The structure view of this tree's own document (its first view), whatever window is active.
    CEstView* view = CEstView::OfDocument(GetDocument());
    if (!view) return;
    view->SetDisplayKind(click.displayKind); // no redraw: shown at the next paint
    if (click.setsItem) view->SetSelectedItem(click.selectedItem);
}
