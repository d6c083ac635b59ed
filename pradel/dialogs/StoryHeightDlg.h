#pragma once
// The storey-height dialog "층고입력": the storey list of the building, built up with "추가" from a
// count and a height, and whether floor slabs are made. The caller fills m_stories and m_bFirstTime
// before running it and reads m_stories and m_bCreateSlabs after OK; the rule of "추가" is
// AddStories (EstStories.h). The thicknesses are shown and checked but used by nothing.
#include "platform/qt/Ddx.h"
#include "pradel/doc/Records.h"

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CStoryHeightDlg : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CStoryHeightDlg(QWidget* parent = nullptr);

    std::vector<StoryRecord> m_stories; // the storey list, bottom first
    int m_bFirstTime = 0;               // 1: the document has no storeys; the list starts empty
    unsigned m_nCount = 0;              // storeys that "추가" appends
    float m_height = 0.0f;              // their height, cm
    bool m_bCreateSlabs = true;         // "바닥판 생성"
    float m_slabThickness = 15.0f;      // cm
    float m_wallThickness = 15.0f;      // cm

    // "추가": reads the fields and appends m_nCount storeys of m_height to the list and its rows.
    void OnAddStories();
    // "바닥판 생성": reads the fields and shows the slab-thickness field only while the box is set.
    void OnCreateSlabsClicked();

    // The controls, for tests.
    QTreeWidget* m_listCtrl; // two columns: storey number, height
    QLineEdit* m_editCount;
    QLineEdit* m_editHeight;
    QCheckBox* m_checkSlabs;
    QLineEdit* m_editSlabThickness;
    QLineEdit* m_editWallThickness;
    QPushButton* m_btnAdd;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddRow(const StoryRecord& story);

    bool m_bStarted = false;
};
