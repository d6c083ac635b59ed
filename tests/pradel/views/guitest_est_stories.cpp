// The structure view's dialog commands through their real dialogs (storey raising, storey nodes,
// material, label offset), and a screenshot of a raised building for people to look at.
#include "ModelFixture.h"
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/dialogs/MaterialDlg.h"
#include "pradel/dialogs/StoryHeightDlg.h"
#include "pradel/dialogs/StoryNodeDlg.h"
#include "pradel/views/DummyTree.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstStories.h"
#include "pradel/views/EstStoryCommands.h"
#include "pradel/views/EstView.h"
#include "tests/platform/GuiTestGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Scripted messages and a modal hook for every test; both removed even when an assertion fails.
class EstDialogs : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessages(&messages); }
    void TearDown() override
    {
        // The hook captures this fixture and the message sink is one of its members, so both
        // registrations must end before gtest destroys the fixture object.
        platform::SetModalHook(nullptr);
        platform::SetMessages(nullptr);
    }

    // The next modal dialog runs `script` on the shown dialog of type D, then returns its result.
    template <class D>
    void OnNextDialog(std::function<void(D&)> script)
    {
        // The script is captured by value because the hook runs later, inside the command that
        // opens the dialog, when the caller's argument is gone.
        platform::SetModalHook([this, script](QDialog& d) {
            auto* dlg = dynamic_cast<D*>(&d);
            // Counted before the type check, so a dialog of the wrong type counts too.
            ++dialogsRun;
            if (!dlg) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                // Rejected sends the command down its cancel path instead of leaving it waiting
                // for input. The int cast gives both returns the same type, which the lambda's
                // deduced return type needs.
                return int(QDialog::Rejected);
            }
            // show() rather than exec(): no nested event loop starts, and the script runs straight
            // through on a visible dialog. A script that neither accepts nor rejects gives
            // Rejected, the result a QDialog starts with.
            dlg->show();
            script(*dlg);
            const int r = dlg->result();
            // accept() and reject() have already hidden the dialog; this covers a script that left
            // it open.
            dlg->hide();
            return r;
        });
    }

    platform::ScriptedMessages messages;
    // Expectations inside a script pass silently if the script never runs; this count lets a test
    // prove that it did.
    int dialogsRun = 0;
};

// The texts of one column, top row first; only top-level items are read.
std::vector<std::string> Rows(const QTreeWidget& list, int column)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) rows.push_back(list.topLevelItem(i)->text(column).toStdString());
    return rows;
}

// A closed 600 x 400 outline, corner to corner. AddLine reuses a point already found at a corner,
// so neighbouring lines share their end points and the last line ends on the first point.
void Rectangle(CPradelDoc& doc)
{
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::AddLine(doc, {600, 0}, {600, 400});
    fixture::AddLine(doc, {600, 400}, {0, 400});
    fixture::AddLine(doc, {0, 400}, {0, 0});
}

TEST_F(EstDialogs, RaiseStoriesAddsTwiceAndOkRaisesTheBuilding)
{
    CPradelDoc doc;
    Rectangle(doc);
    CEstView view(nullptr, &doc);
    OnNextDialog<CStoryHeightDlg>([](CStoryHeightDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle().toStdString(), "층고입력");
        EXPECT_EQ(dlg.m_listCtrl->topLevelItemCount(), 0);
        EXPECT_TRUE(dlg.m_checkSlabs->isChecked());
        EXPECT_EQ(dlg.m_editSlabThickness->text().toStdString(), "15");
        dlg.m_editCount->setText("2");
        dlg.m_editHeight->setText("300");
        QTest::mouseClick(dlg.m_btnAdd, Qt::LeftButton);
        // The fields are not retyped between the clicks, so this also checks that they keep their
        // values. Each click appends count = 2 rows, and the numbering runs on: 1, 2, then 3, 4.
        QTest::mouseClick(dlg.m_btnAdd, Qt::LeftButton);
        EXPECT_EQ(Rows(*dlg.m_listCtrl, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
        EXPECT_EQ(Rows(*dlg.m_listCtrl, 1), (std::vector<std::string>{"300", "300", "300", "300"}));
        dlg.accept();
    });
    ASSERT_TRUE(view.Execute(estcmd::RaiseStories));
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(view.m_nToolMode, esttool::RaiseStories);
    ASSERT_EQ(doc.m_stories.size(), 4u);
    EXPECT_EQ(doc.m_stories[3], (StoryRecord{4, 300}));
    // One panel per line and storey: 4 lines x 4 storeys = 16. The super elements are the slabs,
    // one for each of the 4 storeys.
    EXPECT_EQ(doc.m_unitPlanes.size(), 16u);
    EXPECT_EQ(doc.m_superElements.size(), 4u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(EstDialogs, RaiseStoriesListsTheStoreysAndOkReplacesThem)
{
    CPradelDoc doc;
    Rectangle(doc);
    fixture::Raise(doc, {300, 300}, true);
    // Cleared so that the flag checked after each dialog can only have been set by that dialog's
    // command.
    doc.SetModifiedFlag(false);
    CEstView view(nullptr, &doc);

    // Cancel: nothing changes, but the tool is set.
    OnNextDialog<CStoryHeightDlg>([](CStoryHeightDlg& dlg) {
        EXPECT_EQ(Rows(*dlg.m_listCtrl, 0), (std::vector<std::string>{"1", "2"}));
        // Five rows go into the dialog's list before the cancel; the document must still hold its
        // two storeys, so the list may not write through to it.
        dlg.m_editCount->setText("5");
        dlg.m_editHeight->setText("100");
        QTest::mouseClick(dlg.m_btnAdd, Qt::LeftButton);
        dlg.reject();
    });
    view.Execute(estcmd::RaiseStories);
    EXPECT_EQ(view.m_nToolMode, esttool::RaiseStories);
    EXPECT_EQ(doc.m_stories.size(), 2u);
    EXPECT_EQ(doc.m_superElements.size(), 2u);
    EXPECT_FALSE(doc.IsModified());

    // A refused height adds nothing; then one storey of 350 without slabs; the thickness field hides.
    OnNextDialog<CStoryHeightDlg>([this](CStoryHeightDlg& dlg) {
        dlg.m_editCount->setText("1");
        dlg.m_editHeight->setText("0");
        QTest::mouseClick(dlg.m_btnAdd, Qt::LeftButton);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{stories::kHeightNotPositive});
        dlg.m_editHeight->setText("350.5");
        QTest::mouseClick(dlg.m_btnAdd, Qt::LeftButton);
        // The new row follows the two existing ones, and the refused height of 0 has left no row
        // behind.
        EXPECT_EQ(Rows(*dlg.m_listCtrl, 1), (std::vector<std::string>{"300", "300", "350.5"}));
        dlg.m_checkSlabs->click();
        // isVisibleTo asks whether the field is hidden relative to the dialog, whatever the state
        // of the window itself.
        EXPECT_FALSE(dlg.m_editSlabThickness->isVisibleTo(&dlg));
        dlg.m_checkSlabs->click();
        EXPECT_TRUE(dlg.m_editSlabThickness->isVisibleTo(&dlg));
        // The third click leaves the box unchecked, so OK raises the building without slabs.
        dlg.m_checkSlabs->click();
        dlg.accept();
    });
    view.Execute(estcmd::RaiseStories);
    EXPECT_EQ(doc.m_stories, (std::vector<StoryRecord>{{1, 300}, {2, 300}, {3, 350.5f}}));
    // 4 lines x 3 storeys = 12 panels. Both slabs of the earlier raise are gone too, which shows
    // that OK rebuilds the model rather than adding to it.
    EXPECT_EQ(doc.m_unitPlanes.size(), 12u);
    EXPECT_TRUE(doc.m_superElements.empty());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(EstDialogs, StoryNodeDialogChoosesTheLevel)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::Raise(doc, {300, 300, 350}, false);
    CEstView view(nullptr, &doc);
    struct Case {
        int row;
        float level;
    };
    // A row stands for the top of its storey: row 1 gives 300 + 300 = 600 and row 0 gives 300. Row
    // 3, the entry after the three storeys, gives 0, the level that stands for all nodes. No two
    // neighbouring cases share a level, so a value left from the pass before cannot satisfy the
    // next one.
    for (Case c : {Case{1, 600}, Case{3, 0}, Case{0, 300}}) {
        SCOPED_TRACE(c.row);
        // Reset on each pass, so the 1 expected below must come from this command.
        view.m_bShowStoryNodes = 0;
        OnNextDialog<CStoryNodeDlg>([c](CStoryNodeDlg& dlg) {
            std::vector<std::string> entries;
            for (int i = 0; i < dlg.m_list->count(); ++i) entries.push_back(dlg.m_list->item(i)->text().toStdString());
            EXPECT_EQ(entries, (std::vector<std::string>{"1", "2", "3", "전체"}));
            // The first row is current each time the dialog opens, whatever was chosen in the pass
            // before.
            EXPECT_EQ(dlg.m_list->currentRow(), 0);
            dlg.m_list->setCurrentRow(c.row);
            dlg.accept();
        });
        view.Execute(estcmd::SelectStoryNodes);
        EXPECT_EQ(view.m_bShowStoryNodes, 1);
        EXPECT_EQ(view.m_storyNodeLevel, c.level);
    }
    // Cancel changes nothing; a model without storeys lists nothing and shows every node.
    view.m_bShowStoryNodes = 0;
    OnNextDialog<CStoryNodeDlg>([](CStoryNodeDlg& dlg) { dlg.reject(); });
    view.Execute(estcmd::SelectStoryNodes);
    EXPECT_EQ(view.m_bShowStoryNodes, 0);
    CPradelDoc empty;
    CEstView bare(nullptr, &empty);
    // Any value but 0 would do: it proves that OK on an empty list writes the level.
    bare.m_storyNodeLevel = 5;
    OnNextDialog<CStoryNodeDlg>([](CStoryNodeDlg& dlg) {
        EXPECT_EQ(dlg.m_list->count(), 0);
        dlg.accept();
    });
    bare.Execute(estcmd::SelectStoryNodes);
    EXPECT_EQ(bare.m_storyNodeLevel, 0.0f);
}

// The document's views as the framework lists them: the structure view first, then the tree.
struct ViewList : IModelViewList {
    // Borrowed pointers; the test owns the views and must keep them alive while the document uses
    // this list.
    std::vector<CModelViewBase*> list;
    std::vector<CModelViewBase*> Views() const override { return list; }
};

TEST_F(EstDialogs, MaterialDialogFillsTheGradeAndAddsTheTreeItem)
{
    CPradelDoc doc;
    CEstView view(nullptr, &doc);
    CDummyTree tree;
    ViewList views;
    views.list = {&view, &tree};
    doc.SetViewList(&views);

    OnNextDialog<CMaterialDlg>([](CMaterialDlg& dlg) {
        EXPECT_EQ(dlg.m_databaseBox->currentText().toStdString(), "C210");
        EXPECT_EQ(dlg.m_typeBox->currentText().toStdString(), "Concrete");
        // The name starts blank although a grade is shown; it is filled once the grade changes, as
        // the next steps check.
        EXPECT_EQ(dlg.m_editName->text().toStdString(), "");
        EXPECT_EQ(dlg.m_editE->text().toStdString(), "215.84"); // the third grade
        EXPECT_EQ(dlg.m_editNumber->text().toStdString(), "1");
        // The change signal runs its slots at once, so the fields can be read on the next line.
        dlg.m_databaseBox->setCurrentIndex(dlg.m_databaseBox->findText("C300"));
        EXPECT_EQ(dlg.m_editName->text().toStdString(), "C300");
        EXPECT_EQ(dlg.m_editE->text().toStdString(), "257.98");
        EXPECT_EQ(dlg.m_editPoisson->text().toStdString(), "0.167");
        EXPECT_EQ(dlg.m_editThermal->text().toStdString(), "1e-05");
        EXPECT_EQ(dlg.m_editWeight->text().toStdString(), "2.4e-06");
        dlg.m_editName->setText("typed"); // the tree takes the grade chosen, not the text typed
        dlg.m_editE->setText("soft");
        dlg.accept(); // refused: "Please enter a number."; no item yet
        // A refused accept leaves the result at its starting value, and the script can correct the
        // field and try again.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        dlg.m_editE->setText("250");
        dlg.accept();
    });
    view.Execute(estcmd::Material);
    // The whole list is compared, so the second accept must have passed without a message.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Please enter a number."});
    ASSERT_EQ(tree.Materials()->childCount(), 1);
    EXPECT_EQ(tree.Materials()->child(0)->text(0).toStdString(), "C300");
    EXPECT_FALSE(doc.IsModified()); // the dialog's values are not kept

    // Without a structure tree: the message, and nothing added anywhere.
    doc.SetViewList(nullptr);
    OnNextDialog<CMaterialDlg>([](CMaterialDlg& dlg) { dlg.accept(); });
    view.Execute(estcmd::Material);
    // Only the last message is compared, because the one about the number is still in the list.
    EXPECT_EQ(messages.Texts().back(), kNoStructureTree);
    EXPECT_EQ(tree.Materials()->childCount(), 1);
}

TEST_F(EstDialogs, LabelOffsetMessage)
{
    // This command works on a view without a document. The offset 4 is shown with six decimals, as
    // %f prints it.
    CEstView view;
    view.Execute(estcmd::ShowLabelOffset);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"4.000000"});
}

enum class Colour { Black, Red, Slab, Panel, Other };

// Sorts a pixel into a coarse range rather than an exact colour, since blending shifts the values.
// For example (60, 80, 40) is Slab and (60, 60, 90) is Panel. No colour meets two of the tests, so
// their order does not matter; keep the ranges apart when changing a limit.
Colour Classify(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 16 && g < 16 && b < 16) return Colour::Black;
    if (r > 200 && g < 60 && b < 60) return Colour::Red;
    if (g > r + 10 && g > b + 30) return Colour::Slab; // olive, alone or under a blended panel
    if (b > r + 8 && r > 25 && r < 140 && std::abs(r - g) < 8) return Colour::Panel;
    return Colour::Other;
}

int Count(const QImage& img, Colour c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Classify(img.pixel(x, y)) == c) ++n;
    return n;
}

// The 600 x 400 rectangle raised through the dialog by two storeys of 300 with slabs, from above and
// in a tilted view. Seen from above only the roof slab's colour shows inside the outline; the tilted
// view also shows the blended wall panels of the first storey.
TEST_F(EstDialogs, ScreenshotOfARaisedBuilding)
{
    // Declared before the view, which keeps a pointer to it, so the document is destroyed last.
    CPradelDoc doc;
    Rectangle(doc);
    CEstView view(nullptr, &doc);
    view.resize(850, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.IsGlReady(); }, 5000));
    OnNextDialog<CStoryHeightDlg>([](CStoryHeightDlg& dlg) {
        dlg.m_editCount->setText("2");
        dlg.m_editHeight->setText("300");
        QTest::mouseClick(dlg.m_btnAdd, Qt::LeftButton);
        dlg.accept();
    });
    view.Execute(estcmd::RaiseStories);
    ASSERT_EQ(doc.m_superElements.size(), 2u);

    view.m_nGridMode = 0;
    view.m_gridX = {0, 200, 400, 600};
    view.m_gridY = {0, 200, 400};
    ASSERT_TRUE(view.UpdateProjection());
    const QImage top = view.grabFramebuffer();
    const Projection& p = view.CurrentProjection();
    // Maps a plan point to an image pixel by its share of the projection's extent, with y flipped
    // because image row 0 is at the top. With bounds -100..100 and a 200 x 200 picture, (0, 0)
    // gives column 100 and row 200 - 1 - 100 = 99. It knows nothing of rotation, zoom or shift, so
    // it fits only this first picture.
    auto pixel = [&](float x, float y) {
        return QPoint(static_cast<int>((x - p.left) / (p.right - p.left) * p.width),
                      p.height - 1 - static_cast<int>((y - p.bottom) / (p.top - p.bottom) * p.height));
    };
    // The middle of the 600 x 400 plan.
    EXPECT_EQ(Classify(top.pixel(pixel(300, 200))), Colour::Slab);
    EXPECT_EQ(Classify(top.pixel(pixel(700, 200))), Colour::Black); // outside the building

    // From here pixel() no longer applies, so the tilted picture is judged by counting colours
    // instead of probing points.
    view.m_rotX = -60;
    view.m_rotZ = -30;
    view.m_scale = 0.8;
    view.m_transX = -320;
    view.m_transY = -200;
    view.m_bShowPointNumbers = 1;
    view.update();
    const QImage img = view.grabFramebuffer();
    const QString dir = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
    // mkpath also succeeds when the directory already exists, so the test can be run again.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/structure_view_raised_building.png");
    ASSERT_TRUE(img.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
    // The limits show that a colour is clearly present, not how large its area is: 2000 is about
    // 0.3 percent of the 850 x 700 = 595,000 pixels.
    EXPECT_GT(Count(img, Colour::Slab), 2000);
    EXPECT_GT(Count(img, Colour::Panel), 2000);
    EXPECT_GT(Count(img, Colour::Red), 500);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
