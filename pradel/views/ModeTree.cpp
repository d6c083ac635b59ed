/*
 * Keeps the list of modes as children of one root item and turns a left click on a child into a
 * mode shown in the document's structure view. The click is judged from the item's text and its
 * parent's text, so the labels carry the mode numbers. The tree owns the items; the vector beside
 * it only remembers them in order of adding, and both must be emptied together.
 */
#include "pradel/views/ModeTree.h"

#include "pradel/views/EstAnalysisCommands.h"
#include "pradel/views/EstView.h"
#include "pradel/views/PostForm.h"
#include "pradel/views/PostPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// 16 by 16 images: the root a stack of floors, a mode a swaying column.
QPixmap DrawIcon(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 40));
    if (index == 0) {
        p.setBrush(QColor(160, 190, 230));
        p.drawRect(2, 2, 11, 3);
        p.drawRect(2, 6, 11, 3);
        p.drawRect(2, 10, 11, 4);
    } else {
        p.setPen(QPen(QColor(200, 60, 60), 2));
        p.drawLine(4, 14, 6, 9);
        p.drawLine(6, 9, 9, 5);
        p.drawLine(9, 5, 12, 2);
        p.setPen(QColor(90, 90, 90));
        p.drawLine(4, 15, 12, 15);
    }
    return pm;
}
} // namespace

// Index 0 gives the root's picture, every other index the mode's.
QIcon CModeTree::Icon(int index) { return QIcon(DrawIcon(index)); }

CModeTree::CModeTree(QWidget* parent) : QTreeWidget(parent), View(this)
{
    setHeaderHidden(true);
    setRootIsDecorated(true); // buttons and lines at the root
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);

    m_hRoot = new QTreeWidgetItem(this, QStringList(QString::fromLatin1(post::kModeRoot)));
    m_hRoot->setIcon(0, Icon(0));
    QFont bold = m_hRoot->font(0);
    bold.setBold(true);
    m_hRoot->setFont(0, bold);
}

void CModeTree::AddModeItem(const std::string& label)
{
    auto* item = new QTreeWidgetItem(m_hRoot, QStringList(QString::fromStdString(label)));
    item->setIcon(0, Icon(1));
    m_modeItems.push_back(item);
    // Repeated for each entry, so a root the user has collapsed opens again.
    m_hRoot->setExpanded(true);
}

void CModeTree::RemoveModeItems()
{
    for (auto it = m_modeItems.rbegin(); it != m_modeItems.rend(); ++it) {
        // The hit item must be forgotten before it is deleted, or HitItem() would return a
        // dangling pointer.
        if (*it == m_hHitItem) m_hHitItem = nullptr;
        delete *it;
    }
    // Deleting an item detaches it from the root but not from this vector, which still holds the
    // old pointers until here.
    m_modeItems.clear();
}

std::string CModeTree::GetModeItemText(const QTreeWidgetItem* item) const
{
    return item ? item->text(0).toStdString() : std::string();
}

CEstView* CModeTree::GetMainView() const { return CEstView::OfDocument(GetDocument()); }

void CModeTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        m_hHitItem = item;
        if (item) setCurrentItem(item);
        else clearSelection();
        // For the root, parent() is null and the label comes out empty, so a click on it is not
        // taken for a mode.
        const std::string parentLabel = item ? GetModeItemText(item->parent()) : std::string();
        const post::ModeClick click = post::DecideModeClick(GetModeItemText(item), parentLabel);
        if (click.acts) {
            if (CEstView* view = GetMainView()) {
                view->SetDisplayKind(estdisplay::ModeShape);
                // The panel's slider and the picture's scale follow (CPostForm::OnModeChosen).
                CPostForm* panel = GetDocument() ? GetDocument()->FindView<CPostForm>() : nullptr;
                // The read runs even without a panel; the panel's scale changes only when the read
                // succeeded.
                if (ReadModeShapes(*view, click.mode) && panel) panel->OnModeChosen();
            }
        }
    }
    QTreeWidget::mousePressEvent(event);
}
