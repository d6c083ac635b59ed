/*
 * Lets the user build up a list of storeys by entering how many to add and how high they are.
 * m_stories holds the data and the tree widget only mirrors it: showEvent lists what is there at
 * the first show, and OnAddStories appends to m_stories and then adds the matching rows. Both go
 * through AddRow, which keeps the number and height columns alike. Storeys enter m_stories when
 * they are added, not when OK is pressed.
 */
#include "pradel/dialogs/StoryHeightDlg.h"

#include "platform/Messages.h"
#include "pradel/views/EstStories.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Column widths of the list in pixels: the number column, and what the height column leaves free.
constexpr int kNumberColumnWidth = 30;
constexpr int kHeightColumnMargin = 50;
} // namespace

CStoryHeightDlg::CStoryHeightDlg(QWidget* parent)
    : DataDialog(parent), m_listCtrl(new QTreeWidget(this)), m_editCount(new QLineEdit(this)),
      m_editHeight(new QLineEdit(this)), m_checkSlabs(new QCheckBox(QStringLiteral("바닥판 생성"), this)),
      m_editSlabThickness(new QLineEdit(this)), m_editWallThickness(new QLineEdit(this)),
      m_btnAdd(new QPushButton(QStringLiteral("추가"), this))
{
    setWindowTitle(QStringLiteral("층고입력"));
    // The tree serves as a flat table, so the space for expand arrows is dropped.
    m_listCtrl->setRootIsDecorated(false);
    m_listCtrl->setColumnCount(2);
    m_listCtrl->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listCtrl->setAllColumnsShowFocus(true);

    auto* modify = new QPushButton(QStringLiteral("수정"), this); // no action
    auto* remove = new QPushButton(QStringLiteral("삭제"), this); // no action
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    // Enter in one of the fields means OK, not Add.
    ok->setDefault(true);

    auto* entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("+층수:"), this), 0, 0);
    entry->addWidget(m_editCount, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("층고:"), this), 1, 0);
    entry->addWidget(m_editHeight, 1, 1);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(m_btnAdd);
    editButtons->addWidget(modify);
    editButtons->addWidget(remove);

    auto* thickness = new QGroupBox(QStringLiteral("두께"), this);
    auto* t = new QGridLayout(thickness);
    t->addWidget(new QLabel(QStringLiteral("바닥판:"), thickness), 0, 0);
    t->addWidget(m_editSlabThickness, 0, 1);
    t->addWidget(new QLabel(QStringLiteral("벽:"), thickness), 1, 0);
    t->addWidget(m_editWallThickness, 1, 1);

    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(ok);
    closeButtons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listCtrl, 1);
    layout->addLayout(entry);
    layout->addLayout(editButtons);
    layout->addWidget(m_checkSlabs);
    layout->addWidget(thickness);
    layout->addWidget(new QLabel(QStringLiteral("* 단위 : tonf, cm"), this));
    layout->addLayout(closeButtons);
    resize(233, 330); // 155 x 203 dialog units

    connect(m_btnAdd, &QPushButton::clicked, this, &CStoryHeightDlg::OnAddStories);
    connect(m_checkSlabs, &QCheckBox::clicked, this, &CStoryHeightDlg::OnCreateSlabsClicked);
    connect(ok, &QPushButton::clicked, this, &CStoryHeightDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CStoryHeightDlg::reject);
}

// The storey list is not part of the exchange; m_stories is changed directly by OnAddStories, and
// by showEvent when it clears the list.
void CStoryHeightDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Text(m_editCount, m_nCount);
    dx.Text(m_editHeight, m_height);
    dx.Check(m_checkSlabs, m_bCreateSlabs);
    dx.Text(m_editSlabThickness, m_slabThickness);
    dx.Text(m_editWallThickness, m_wallThickness);
}

void CStoryHeightDlg::showEvent(QShowEvent* event)
{
    // Qt sends a show event each time the dialog appears again; without the flag the rows would be
    // listed twice.
    if (!m_bStarted) {
        m_bStarted = true;
        m_listCtrl->setHeaderLabels({QStringLiteral(" 층"), QStringLiteral("  층고")});
        // A stretched last section would ignore the width set for the height column below.
        m_listCtrl->header()->setStretchLastSection(false);
        m_listCtrl->setColumnWidth(0, kNumberColumnWidth);
        // Done at show time because the layout has not sized the list in the constructor. A
        // viewport of 210 pixels gives a height column of 160, which with the 30 of the number
        // column leaves 20 free; max guards against a negative width.
        m_listCtrl->setColumnWidth(1, std::max(0, m_listCtrl->viewport()->width() - kHeightColumnMargin));
        if (m_bFirstTime) m_stories.clear();
        for (const StoryRecord& s : m_stories) AddRow(s);
    }
    DataDialog::showEvent(event);
}

// The new item is inserted into the tree given as its parent, which also owns and deletes it.
void CStoryHeightDlg::AddRow(const StoryRecord& story)
{
    // "%d" and "%g" in the C locale.
    new QTreeWidgetItem(m_listCtrl, {QString::fromStdString(platform::ddx::FormatInt(story.number)),
                                     QString::fromStdString(platform::ddx::FormatFloat(story.height))});
}

void CStoryHeightDlg::OnAddStories()
{
    if (!UpdateData(true)) return;
    // Remembers where the new storeys begin: with 3 listed and 2 added, the loop lists indexes 3
    // and 4. If nothing was added, it does not run. This relies on AddStories appending at the end
    // and leaving earlier entries unchanged.
    const size_t first = m_stories.size();
    AddStories(m_stories, m_nCount, m_height, platform::Messages());
    for (size_t k = first; k < m_stories.size(); ++k) AddRow(m_stories[k]);
}

void CStoryHeightDlg::OnCreateSlabsClicked()
{
    UpdateData(true);
    // Asks the box itself rather than m_bCreateSlabs, so the field follows the click even when
    // another field could not be read.
    m_editSlabThickness->setVisible(m_checkSlabs->isChecked());
}
