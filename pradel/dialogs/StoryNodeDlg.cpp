/*
 * Fills the list when the dialog is first shown and keeps m_nSelected in step with the highlighted
 * row, so the caller can read it once the dialog closes. With storeys 1, 2 and 3, the entry for
 * all storeys is row 3 and gives 4.
 */
#include "pradel/dialogs/StoryNodeDlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace {
constexpr const char* kAllStories = "전체";
}

CStoryNodeDlg::CStoryNodeDlg(std::vector<StoryRecord> stories, QWidget* parent)
    : DataDialog(parent), m_list(new QListWidget(this)), m_stories(std::move(stories))
{
    setWindowTitle(QStringLiteral("층 절점 보기"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(120, 236); // 54 x 145 dialog units, widened for the two buttons
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when no item is current; the last valid choice is kept then.
        if (row >= 0) m_nSelected = row + 1;
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CStoryNodeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStoryNodeDlg::reject);
}

void CStoryNodeDlg::showEvent(QShowEvent* event)
{
    // Guards against adding the entries again on a later show. Without storeys the list stays
    // empty.
    if (!m_bStarted && !m_stories.empty()) {
        for (const StoryRecord& s : m_stories) m_list->addItem(QString::number(s.number));
        m_list->addItem(QString::fromUtf8(kAllStories));
        m_list->setCurrentRow(0);
        m_nSelected = 1;
    }
    m_bStarted = true;
    DataDialog::showEvent(event);
}
