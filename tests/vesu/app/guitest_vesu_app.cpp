// Vesu's window on the solver's results of the worked wall building: the contours are drawn on a
// white background, a rectangle drag selects nodes that are then drawn in yellow, the export writes
// their displacements equal to the ".dsp" rows, and a missing input is reported by its path while
// the program stays usable. A screenshot is left beside the test for people to look at.
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/Printing.h"
#include "platform/qt/Settings.h"
#include "tests/kelo/WorkDir.h"
#include "tests/kelo/engine/result_files.h"
#include "tests/platform/GuiTestGuard.h"
#include "vesu/VesuDoc.h"
#include "vesu/VesuDocument.h"
#include "vesu/VesuView.h"
#include "vesu/app/MainFrm.h"
#include "vesu/app/VesuApp.h"

#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

bool IsWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }
bool IsYellow(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) < 10; }
// A contour band colour: clearly coloured, neither white, grey nor black.
bool IsBandColour(QRgb c)
{
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)}), lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo > 80;
}

class VesuApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessages(&messages);
        home = fs::current_path();
    }
    void TearDown() override
    {
        app.reset();
        fs::current_path(home);
        platform::SetMessages(nullptr);
    }
    // Starts the program in `dir` and waits until it has opened its input.
    void Start(const fs::path& dir)
    {
        fs::current_path(dir);
        app = std::make_unique<CVesuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("ignored-argument")}));
        // The frame is shown and painted before the input is read.
        EXPECT_FALSE(app->StartupInputOpened());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->MainFrame()));
        SUITE_WAIT_FOR(app->StartupInputOpened());
    }
    CVesuView* View() { return dynamic_cast<CVesuView*>(app->MainFrame()->ActiveViewWidget()); }
    QImage Frame(CVesuView* v)
    {
        v->Redraw();
        QApplication::processEvents();
        return v->grabFramebuffer();
    }
    void Drag(CVesuView* v, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(v, Qt::LeftButton, mods, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(v, &move);
        }
        QTest::mouseRelease(v, Qt::LeftButton, mods, to);
    }
    // Where node `n` lands in the view's device pixels.
    VintPoint Project(CVesuView* v, const CObjNode& n)
    {
        CCamera cam = v->Camera();
        VintPoint p;
        cam.ReadyRCToDC();
        cam.RCToDC(DT_Point3D(n.m_x, n.m_y, n.m_z), p);
        return p;
    }

    platform::ScriptedMessages messages;
    fs::path home;
    std::unique_ptr<CVesuApp> app;
};

} // namespace

TEST_F(VesuApp, ContoursSelectionAndExportOnTheWallBuilding)
{
    results::Run run(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input"));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(run.cases.empty());
    Start(run.dir);
    CMainFrame* frame = app->MainFrame();
    ASSERT_EQ(frame->windowTitle().toStdString().rfind("Vesu", 0), 0u);
    EXPECT_EQ(frame->StandardBar()->windowTitle(), QString::fromUtf8("기본 도구모음"));
    EXPECT_EQ(frame->ViewBar()->windowTitle(), QString::fromUtf8("보기 도구모음"));
    EXPECT_EQ(frame->SelectBar()->windowTitle(), QString::fromUtf8("선택 도구모음"));
    CVesuView* view = View();
    ASSERT_NE(view, nullptr);
    SUITE_WAIT_FOR(view->IsGlReady() && view->FirstDrawDone());
    auto* doc = dynamic_cast<CVesuDocument*>(view->platform::View::GetDocument());
    ASSERT_NE(doc, nullptr);
    CVesuDoc& model = doc->Model();
    EXPECT_EQ(model.m_nDisplayFlags, DisplayFlags::kSigX);
    EXPECT_TRUE(messages.All().empty()) << messages.All().front().text;
    // The test's own settings: the recent files hold only what this test opened.
    EXPECT_EQ(frame->RecentFiles().Entries(), std::vector<std::string>{fs::canonical(run.dir / "Kelo_Input").string()});

    // Contours where the walls project, white around them.
    QImage img = Frame(view);
    ASSERT_FALSE(img.isNull());
    const int w = img.width(), h = img.height();
    for (QPoint c : {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3)})
        EXPECT_TRUE(IsWhite(img.pixel(c))) << c.x() << "," << c.y();
    std::set<QRgb> colours;
    int coloured = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2)
            if (IsBandColour(img.pixel(x, y))) {
                ++coloured;
                colours.insert(img.pixel(x, y) & 0xF0F0F0);
            }
    EXPECT_GT(coloured, w * h / 4 / 20) << "the walls cover a part of the view";
    EXPECT_GE(colours.size(), 5u) << "several bands";

    // A Ctrl drag in rotation mode does nothing; a plain one turns the model.
    frame->Execute(vesucmd::ModelRotate);
    const double z0 = view->Camera().m_dZRot;
    Drag(view, {w / 2, h / 2}, {w / 2 + 40, h / 2}, Qt::ControlModifier);
    EXPECT_EQ(view->Camera().m_dZRot, z0);
    frame->Execute(vesucmd::ViewXYZVolume); // back to the preset and the fit

    // A rectangle over the whole view selects every node, drawn yellow over the contours (whose
    // palette has a yellow of its own, so look at what changed at the nodes' pixels).
    const CVintNode& nodes = model.GetDBase()->m_nodes;
    const int n = nodes.GetListSize();
    auto nodePixels = [&](const QImage& im) {
        std::vector<QRgb> px;
        for (const CObjNode& node : nodes.m_items) {
            const VintPoint p = Project(view, node);
            const bool inside = p.x >= 0 && p.y >= 0 && p.x < im.width() && p.y < im.height();
            px.push_back(inside ? im.pixel(p.x, p.y) : 0);
        }
        return px;
    };
    const std::vector<QRgb> before = nodePixels(Frame(view));
    frame->Execute(vesucmd::RectSelect);
    EXPECT_EQ(view->GetMouseMode(), kModeRectSelect);
    Drag(view, {w - 2, h - 2}, {1, 1});
    EXPECT_FALSE(view->MouseState().m_bBandShown);
    ASSERT_EQ(model.m_nodeSelection.GetSize(), n);
    const std::vector<QRgb> after = nodePixels(Frame(view));
    int turnedYellow = 0;
    for (int i = 0; i < n; ++i)
        if (IsYellow(after[static_cast<std::size_t>(i)]) &&
            after[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)])
            ++turnedYellow;
    EXPECT_GE(turnedYellow, n / 2) << "of " << n << " nodes (some lie behind walls)";

    // The screenshot for people to look at.
    frame->grab().save(QString::fromStdString((home / "vesu_wall_building.png").string()));

    // The export: the solver's first-case translations of each selected node.
    frame->Execute(vesucmd::WriteNodeDisp);
    EXPECT_TRUE(messages.All().empty());
    const auto lines = kelotest::Lines(run.dir / "node-disp.txt");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(nodes.GetListSize()));
    for (const std::string& line : lines) {
        int id = 0;
        double d[3];
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf", &id, &d[0], &d[1], &d[2]), 4) << line;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], run.cases[0].Node(id).v[k], 6e-6) << "node " << id;
    }

    // Deselect all: no yellow left.
    frame->Execute(vesucmd::DeselectAll);
    EXPECT_EQ(model.m_nodeSelection.GetSize(), 0);
    EXPECT_EQ(nodePixels(Frame(view)), before);
}

TEST_F(VesuApp, MissingInputIsReportedByPathAndTheFrameStaysUsable)
{
    char tmpl[] = "/tmp/vesu_empty_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Start(tmpl);
    ASSERT_EQ(messages.All().size(), 1u);
    const std::string text = messages.All()[0].text;
    EXPECT_NE(text.find(std::string(tmpl) + "/Kelo_Input"), std::string::npos) << text;
    EXPECT_TRUE(app->MainFrame()->Documents().empty());
    EXPECT_TRUE(app->MainFrame()->isVisible());
    // With no view, the view buttons stay enabled and do nothing.
    EXPECT_TRUE(app->MainFrame()->QueryCommand(vesucmd::ZoomAll).enabled);
    EXPECT_TRUE(app->MainFrame()->Execute(vesucmd::ZoomAll));
    // The about box names the program and closes with "확인".
    QString version, button;
    platform::SetModalHook([&](QDialog& d) {
        if (auto* l = d.findChild<QLabel*>(QStringLiteral("version"))) version = l->text();
        if (auto* b = d.findChild<QPushButton*>()) button = b->text();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(app->MainFrame()->Execute(platform::cmd::AppAbout));
    platform::SetModalHook({});
    EXPECT_EQ(version, QStringLiteral("Vesu Version 1.0"));
    EXPECT_EQ(button, QString::fromUtf8("확인"));
    fs::current_path(home);
    fs::remove_all(tmpl);
}

// The framework's printing: Print puts the view's picture on a page (here a PDF file), Print Preview
// renders the same page, Print Setup asks for the page; with no view, Print is disabled.
TEST_F(VesuApp, PrintPutsTheViewOnAPage)
{
    char tmpl[] = "/tmp/vesu_print_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::copy_file(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input", fs::path(tmpl) / "Kelo_Input");
    const fs::path pdf = fs::path(tmpl) / "view.pdf";
    platform::ScriptedPrintDialogs dialogs(pdf.string());
    platform::SetPrintDialogs(&dialogs);
    Start(tmpl);
    // Only the input is there: the missing stresses are said at the start, and nothing more after.
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_TRUE(messages.Contains(kNoStressResults));
    CMainFrame* frame = app->MainFrame();
    CVesuView* view = View();
    ASSERT_NE(view, nullptr);
    SUITE_WAIT_FOR(view->IsGlReady() && view->FirstDrawDone());
    frame->RefreshCommands();
    EXPECT_TRUE(frame->Action(platform::cmd::FilePrint)->isEnabled());
    EXPECT_EQ(frame->Action(platform::cmd::FilePrint)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    ASSERT_TRUE(frame->Execute(platform::cmd::FilePrintSetup));
    EXPECT_EQ(dialogs.pageSetups, 1);
    ASSERT_TRUE(frame->Execute(platform::cmd::FilePrint));
    EXPECT_EQ(dialogs.prints, 1);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 1000u);
    {
        std::ifstream in(pdf, std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head, "%PDF");
    }
    fs::remove(pdf);
    ASSERT_TRUE(frame->Execute(platform::cmd::FilePrintPreview));
    EXPECT_EQ(dialogs.previews, 1);
    EXPECT_TRUE(fs::exists(pdf));
    // Cancelled, nothing is printed.
    fs::remove(pdf);
    dialogs.accept = false;
    frame->Execute(platform::cmd::FilePrint);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(messages.All().size(), 1u);

    // With the model window closed there is nothing to print.
    frame->Execute(platform::cmd::FileClose);
    SUITE_WAIT_FOR(frame->ActiveViewWidget() == nullptr);
    frame->RefreshCommands();
    EXPECT_FALSE(frame->Action(platform::cmd::FilePrint)->isEnabled());
    platform::SetPrintDialogs(nullptr);
    fs::current_path(home);
    fs::remove_all(tmpl);
}

// Without results the view says which stress file is missing, stays white, and still selects.
TEST_F(VesuApp, WithoutResultsTheViewSaysWhyIsWhiteAndStillSelects)
{
    char tmpl[] = "/tmp/vesu_input_only_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::copy_file(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input", fs::path(tmpl) / "Kelo_Input");
    Start(tmpl);
    CVesuView* view = View();
    ASSERT_NE(view, nullptr);
    SUITE_WAIT_FOR(view->IsGlReady() && view->FirstDrawDone());
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text,
              std::string(kNoStressResults) + "\n" + std::string(tmpl) + "/Kelo_Input.etr: cannot be opened");
    const QImage img = Frame(view);
    int notWhite = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) notWhite += IsWhite(img.pixel(x, y)) ? 0 : 1;
    EXPECT_EQ(notWhite, 0);
    app->MainFrame()->Execute(vesucmd::RectSelect);
    Drag(view, {1, 1}, {img.width() - 2, img.height() - 2});
    auto* doc = dynamic_cast<CVesuDocument*>(view->platform::View::GetDocument());
    EXPECT_EQ(doc->Model().m_nodeSelection.GetSize(), doc->Model().GetDBase()->m_nodes.GetListSize());
    // Exporting without displacement results says so and writes nothing.
    app->MainFrame()->Execute(vesucmd::WriteNodeDisp);
    EXPECT_TRUE(messages.Contains(kNoDisplacementResults));
    EXPECT_FALSE(fs::exists(fs::path(tmpl) / "node-disp.txt"));
    fs::current_path(home);
    fs::remove_all(tmpl);
}

// Vesu has nothing of its own to save: Ctrl+S, the toolbar's "S" and the commands themselves leave
// "Kelo_Input" as it was, and Save and Save As are greyed.
TEST_F(VesuApp, SaveAndSaveAsAreDisabledAndNeverWrite)
{
    char tmpl[] = "/tmp/vesu_save_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path input = fs::path(tmpl) / "Kelo_Input";
    fs::copy_file(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input", input);
    const std::string before = kelotest::ReadAll(input);
    // Were Save As to run, it would take this answer and write there.
    platform::ScriptedFileDialogs dialogs;
    dialogs.saveAnswers.push_back((fs::path(tmpl) / "saved-as").string());
    platform::SetFileDialogs(&dialogs);
    Start(tmpl);
    CMainFrame* frame = app->MainFrame();
    CVesuView* view = View();
    ASSERT_NE(view, nullptr);
    SUITE_WAIT_FOR(view->IsGlReady() && view->FirstDrawDone());
    QAction* save = frame->Action(platform::cmd::FileSave);
    QWidget* button = frame->StandardBar()->widgetForAction(save);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(frame->QueryCommand(platform::cmd::FileSaveAs).enabled);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QTest::mouseClick(button, Qt::LeftButton);
    frame->Execute(platform::cmd::FileSave);
    frame->Execute(platform::cmd::FileSaveAs);
    QApplication::processEvents();
    const std::string after = kelotest::ReadAll(input);
    EXPECT_TRUE(after == before) << "Kelo_Input now holds " << after.size() << " bytes, not " << before.size();
    EXPECT_EQ(dialogs.saveAnswers.size(), 1u);
    EXPECT_FALSE(fs::exists(fs::path(tmpl) / "saved-as"));
    for (const auto& m : messages.All()) EXPECT_EQ(m.text.find("Failed to save"), std::string::npos) << m.text;
    platform::SetFileDialogs(nullptr);
    fs::current_path(home);
    fs::remove_all(tmpl);
}

SUITE_GL_GUI_TEST_MAIN()
