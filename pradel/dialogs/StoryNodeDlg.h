#pragma once
// The storey-node dialog "층 절점 보기": a list of the storey numbers and "전체" (every storey), from
// which the structure view takes the storey whose floor nodes it shows. The caller hands in the
// storeys and reads m_nSelected (1-based position of the entry chosen) after OK.
#include "platform/qt/Ddx.h"
#include "pradel/doc/Records.h"

#include <vector>

class QListWidget;

class CStoryNodeDlg : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CStoryNodeDlg(std::vector<StoryRecord> stories, QWidget* parent = nullptr);

    int m_nSelected = 1; // position of the chosen entry plus one; "전체" is one past the last storey

    QListWidget* m_list; // for tests

protected:
    void DoDataExchange(platform::DataExchange&) override {}
    void showEvent(QShowEvent* event) override;

private:
    std::vector<StoryRecord> m_stories;
    bool m_bStarted = false;
};
