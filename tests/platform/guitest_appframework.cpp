// The application-framework layer: command routing and the update rule, the file commands of the
// document template, the recent-file list, the static splitter and dialog data exchange.
#include "platform/Messages.h"
#include "platform/qt/Ddx.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/Document.h"
#include "platform/qt/Frames.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/Settings.h"
#include "platform/qt/StaticSplitter.h"
#include "tests/platform/GuiTestGuard.h"
#include "tests/platform/SmallDisk.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

using namespace platform;

namespace {

// Drives a real main window, document template, splitter and data dialog, with scripted objects
// answering the message boxes and file dialogs. The fixture wires one template that builds a
// TestDoc, a TestFrame and a TestView, and each of these counts the commands it receives, so a
// test can tell which target on the route took a command. Answers have to be queued before the
// command that asks for them, and the list of shown messages grows through a test, so its expected
// sizes are running totals. The splitter and data-exchange cases do without the fixture and
// register or install what they need themselves.
constexpr int kViewCmd = 40001, kDocCmd = 40002, kFrameCmd = 40003, kMainCmd = 40004, kNobody = 40005;

// Takes kDocCmd as well as its own command, so that both the view and the document could handle
// that id and the counters show which was asked first. One counter serves both commands.
class TestView : public QWidget, public View {
public:
    explicit TestView(QWidget* parent) : QWidget(parent), View(this)
    {
        OnCommand(kViewCmd, [this] { ++hits; });
        OnCommand(kDocCmd, [this] { ++hits; }); // the view comes before the document
    }
    int hits = 0;
};

// Registers no commands; it only fills splitter panes.
class PlainView : public QWidget, public View {
public:
    explicit PlainView(QWidget* parent) : QWidget(parent), View(this) {}
};

// A document whose file is "TESTDOC" on the first line and free text after it.
class TestDoc : public Document {
public:
    TestDoc()
    {
        // Rises only when the command gets past the view: it stays 0 while a TestView is active
        // and becomes 1 once the frame has no active view.
        OnCommand(kDocCmd, [this] { ++hits; });
    }
    // Reads the whole stream before judging it; on a bad header `text` keeps its old value and
    // `detail` carries the reason.
    bool Load(std::istream& in, std::string& detail) override
    {
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // With start position 0, rfind can match only at index 0, which makes this a prefix test.
        if (all.rfind("TESTDOC\n", 0) != 0) {
            detail = "line 1: no TESTDOC header";
            return false;
        }
        // The header is 8 characters, seven letters and the newline: "TESTDOC\nalpha" leaves
        // "alpha", and a file of the header alone leaves an empty text.
        text = all.substr(8);
        return true;
    }
    // The refusal comes before any byte is written, so it stands for a document that fails by
    // itself while the stream is still good.
    bool Save(std::ostream& out, std::string& detail) override
    {
        if (failSave) {
            detail = "refused";
            return false;
        }
        out << "TESTDOC\n" << text;
        return true;
    }
    std::string text;
    bool failSave = false;
    int hits = 0;
};

class TestFrame : public ChildFrame {
public:
    TestFrame()
    {
        OnCommand(kFrameCmd, [this] { ++hits; });
    }
    int hits = 0;
};

// The marker keeps a file that cannot be opened apart from an empty one, which gives "".
std::string ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next line reads it. Existing content is replaced.
void Write(const QString& path, const std::string& s) { std::ofstream(path.toStdString(), std::ios::binary) << s; }

class AppFramework : public ::testing::Test {
protected:
    // The settings are cleared and the scripted answers installed before the window is built, so
    // it starts without recent files from an earlier case and no real box can open.
    void SetUp() override
    {
        RegisterViewClass<TestView>("TestView");
        RegisterViewClass<PlainView>("PlainView");
        QSettings(kSettingsOrganization, "guitest").clear();
        SetMessages(&messages);
        SetFileDialogs(&dialogs);
        main = std::make_unique<MainWindow>("guitest");
        main->SetBaseTitle("Drova");
        main->resize(1000, 800);
        // The view is found by the name "TestView", which has to match the registration above.
        // "View" is the stem of untitled names and ".tst" the extension that Save As adds. The
        // template belongs to the window; `tmpl` only borrows it and is good as long as `main`
        // lives.
        tmpl = main->AddDocTemplate(std::make_unique<DocTemplate>(
            DocTemplateInfo{"View", "Test files(*.tst)", ".tst", "TestView"},
            [] { return std::make_unique<TestDoc>(); }, [] { return new TestFrame; }));
        main->OnCommand(kMainCmd, [this] { ++mainHits; });
        main->show();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The window goes first, while the message and dialog objects are still installed; the
        // global pointers are then cleared before the members they point to are destroyed.
        main.reset();
        SetMessages(nullptr);
        SetFileDialogs(nullptr);
    }
    QString Path(const char* name) const { return dir.filePath(name); }
    int SubWindows() const { return static_cast<int>(main->MdiArea()->subWindowList().size()); }

    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<MainWindow> main;
    DocTemplate* tmpl = nullptr;
    QTemporaryDir dir;
    int mainHits = 0;
};

} // namespace

TEST_F(AppFramework, CommandsRouteViewDocumentFrameMainAndUnhandledAreDisabled)
{
    QAction* view = main->AddCommand(kViewCmd, "View");
    QAction* doc = main->AddCommand(kDocCmd, "Doc");
    QAction* frame = main->AddCommand(kFrameCmd, "Frame");
    QAction* mainCmd = main->AddCommand(kMainCmd, "Main");
    QAction* nobody = main->AddCommand(kNobody, "Nobody");
    QAction* save = main->Action(cmd::FileSave);

    QMenu* menu = main->CreateMenu("&Test");
    for (QAction* a : {view, doc, frame, mainCmd, nobody, save}) menu->addAction(a);
    // Stands for the user opening the menu, the moment at which the enabled states are brought up
    // to date.
    emit menu->aboutToShow();
    // No document: only the main window's command is available.
    EXPECT_FALSE(view->isEnabled());
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(mainCmd->isEnabled());

    auto* d = static_cast<TestDoc*>(tmpl->NewDocument());
    ASSERT_NE(d, nullptr);
    emit menu->aboutToShow();
    for (QAction* a : {view, doc, frame, mainCmd, save}) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(nobody->isEnabled());

    auto* v = dynamic_cast<TestView*>(main->ActiveView());
    auto* f = static_cast<TestFrame*>(main->ActiveChildFrame());
    ASSERT_NE(v, nullptr);
    view->trigger();
    doc->trigger(); // the view handles it before the document
    frame->trigger();
    mainCmd->trigger();
    // Two hits are kViewCmd and kDocCmd, both taken by the view, which is why the document still
    // counts 0.
    EXPECT_EQ(v->hits, 2);
    EXPECT_EQ(d->hits, 0);
    EXPECT_EQ(f->hits, 1);
    EXPECT_EQ(mainHits, 1);
    // Execute tells whether a target took the command; no object registers kNobody.
    EXPECT_FALSE(main->Execute(kNobody));

    // An active view that does not handle the view's command: the state follows the active view
    // without a menu being opened.
    f->SetActiveView(nullptr);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(doc->isEnabled()); // now the document's
    // With no active view the command goes on to the document, whose count rises from 0 to 1.
    main->Execute(kDocCmd);
    EXPECT_EQ(d->hits, 1);
    f->SetActiveView(v);
    EXPECT_TRUE(view->isEnabled());
}

TEST_F(AppFramework, UntitledNamesAndCaption)
{
    Document* a = tmpl->NewDocument();
    Document* b = tmpl->NewDocument();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetTitle(), "View1");
    EXPECT_EQ(b->GetTitle(), "View2");
    // The caption follows the document created last, whose window is the active one.
    EXPECT_EQ(main->windowTitle().toStdString(), "Drova - View2");
    EXPECT_EQ(main->MdiArea()->currentSubWindow()->windowTitle().toStdString(), "View2");
    EXPECT_TRUE(a->FirstView() != nullptr);
    EXPECT_EQ(a->Views().size(), 1u);
}

TEST_F(AppFramework, DamagedFileShowsUnexpectedFormatAndOpensNoWindow)
{
    Write(Path("bad.tst"), "garbage\n");
    dialogs.openAnswers.push_back(Path("bad.tst").toStdString());
    // True means that the command was handled, not that a file was opened: the load fails here.
    EXPECT_TRUE(main->Execute(cmd::FileOpen));
    ASSERT_EQ(messages.All().size(), 1u);
    // Position 0 makes this a check of how the message begins; the file name is looked for
    // separately because more text follows.
    EXPECT_EQ(messages.All()[0].text.rfind("Unexpected file format.", 0), 0u);
    EXPECT_NE(messages.All()[0].text.find("bad.tst"), std::string::npos);
    EXPECT_EQ(SubWindows(), 0);
    EXPECT_TRUE(main->Documents().empty());
    // A file that failed to load must not enter the recent list.
    EXPECT_TRUE(main->RecentFiles().Entries().empty());

    // A missing file is reported too, and opens nothing.
    EXPECT_EQ(tmpl->OpenDocumentFile(Path("none.tst").toStdString()), nullptr);
    // One message from the damaged file and one from the missing file.
    EXPECT_EQ(messages.All().size(), 2u);
    EXPECT_EQ(SubWindows(), 0);
}

TEST_F(AppFramework, OpeningAnOpenFileActivatesItsWindow)
{
    Write(Path("a.tst"), "TESTDOC\nalpha");
    Write(Path("b.tst"), "TESTDOC\nbeta");
    auto* a = static_cast<TestDoc*>(tmpl->OpenDocumentFile(Path("a.tst").toStdString()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "alpha");
    EXPECT_EQ(a->GetTitle(), "a.tst");
    EXPECT_FALSE(a->IsModified());
    Document* b = tmpl->OpenDocumentFile(Path("b.tst").toStdString());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(main->ActiveDocument(), b);
    // The same file through another spelling of its path.
    Document* again = tmpl->OpenDocumentFile(QDir(dir.path()).filePath("./a.tst").toStdString());
    // QDir::filePath joins without cleaning, so the "./" does reach the template. The same pointer
    // shows that the file was matched to its open document and not loaded a second time.
    EXPECT_EQ(again, a);
    EXPECT_EQ(SubWindows(), 2);
    // b was active before, so the second open did move the activation back to a.
    EXPECT_EQ(main->ActiveDocument(), a);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(AppFramework, SaveReplacesTheFileOnlyWhenTheWriteSucceeds)
{
    Write(Path("keep.tst"), "TESTDOC\nold");
    auto* d = static_cast<TestDoc*>(tmpl->OpenDocumentFile(Path("keep.tst").toStdString()));
    ASSERT_NE(d, nullptr);
    d->text = "new";
    d->SetModifiedFlag();
    // The modified flag set above has to outlast this failed save, or the user could close the
    // document and lose "new" without being asked.
    d->failSave = true;
    main->Execute(cmd::FileSave);
    EXPECT_EQ(ReadAll(Path("keep.tst")), "TESTDOC\nold");
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text.rfind("Failed to save document.", 0), 0u);
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left behind

    d->failSave = false;
    main->Execute(cmd::FileSave);
    EXPECT_EQ(ReadAll(Path("keep.tst")), "TESTDOC\nnew");
    EXPECT_FALSE(d->IsModified());

    // Save As into a folder that does not exist: reported, the document keeps its path.
    dialogs.saveAnswers.push_back(Path("nodir/x.tst").toStdString());
    main->Execute(cmd::FileSaveAs);
    // One message for the refused save and one for the folder that does not exist.
    EXPECT_EQ(messages.All().size(), 2u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(d->GetPathName())).fileName(), "keep.tst");

    // Save As without an extension gets the template's.
    dialogs.saveAnswers.push_back(Path("copy").toStdString());
    main->Execute(cmd::FileSaveAs);
    EXPECT_EQ(ReadAll(Path("copy.tst")), "TESTDOC\nnew");
    EXPECT_EQ(d->GetTitle(), "copy.tst");
}

// A save that the system refuses says why, as the system puts it, and names the file asked for: a
// full disk, a folder under the name. The old file keeps its bytes and no temporary is left.
TEST_F(AppFramework, AFailedSaveGivesTheSystemsReason)
{
    Write(Path("keep.tst"), "TESTDOC\nold");
    auto* d = static_cast<TestDoc*>(tmpl->OpenDocumentFile(Path("keep.tst").toStdString()));
    ASSERT_NE(d, nullptr);
    d->text = "new";
    // A folder that already bears the requested name makes the system refuse to put a file there.
    QDir(dir.path()).mkdir("folder.tst");
    dialogs.saveAnswers.push_back(Path("folder.tst").toStdString());
    main->Execute(cmd::FileSaveAs);
    ASSERT_EQ(messages.Texts().size(), 1u);
    // The whole text is compared, so the path has to be the one the user chose and not that of a
    // temporary file.
    EXPECT_EQ(messages.Texts()[0],
              "Failed to save document.\n" + Path("folder.tst").toStdString() + ": Is a directory");
    EXPECT_EQ(d->GetTitle(), "keep.tst");

    testdisk::SmallDisk disk;
    // Mounting needs root. The skip comes after the folder case, whose checks have run by then.
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk for the full-disk case: " << disk.Why();
    const QString onDisk = QString::fromStdString((disk.Dir() / "full.tst").string());
    // The old file has to be written before Fill, which leaves no room for it.
    Write(onDisk, "TESTDOC\nold");
    disk.Fill();
    // 100000 bytes and the 8-byte header exceed the 64 KiB of the disk, so the save could not fit
    // even without the filler.
    d->text = std::string(100000, 'x');
    dialogs.saveAnswers.push_back(onDisk.toStdString());
    main->Execute(cmd::FileSaveAs);
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[1], "Failed to save document.\n" + onDisk.toStdString() + ": No space left on device");
    EXPECT_EQ(ReadAll(onDisk), "TESTDOC\nold");
    EXPECT_EQ(QDir(QString::fromStdString(disk.Dir().string())).entryList(QDir::Files).size(), 2); // filler, full.tst
}

TEST_F(AppFramework, RecentFilesKeepFourNewestFirstInTheSettings)
{
    for (const char* n : {"1.tst", "2.tst", "3.tst", "4.tst", "5.tst"}) {
        Write(Path(n), "TESTDOC\n");
        ASSERT_NE(tmpl->OpenDocumentFile(Path(n).toStdString()), nullptr);
    }
    const auto& e = main->RecentFiles().Entries();
    // Five files were opened and four are kept: 5, 4, 3, 2. The oldest, 1.tst, fell out.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(e[0])).fileName(), "5.tst");
    EXPECT_EQ(QFileInfo(QString::fromStdString(e[3])).fileName(), "2.tst");
    QSettings s(kSettingsOrganization, "guitest");
    // The keys count from 1 and the entries from 0, so File1 is e[0].
    EXPECT_EQ(s.value("Recent File List/File1").toString().toStdString(), e[0]);
    EXPECT_FALSE(s.contains("Recent File List/File5"));

    // A recent entry that no longer loads is reported and dropped.
    Write(Path("4.tst"), "broken");
    // The document has to be closed first: a file that is still open would only be activated, and
    // the broken bytes never read.
    tmpl->CloseDocument(tmpl->FindDocument(Path("4.tst").toStdString()));
    // The second entry of 5, 4, 3, 2 is 4.tst; dropping it leaves 5, 3, 2.
    main->Execute(cmd::FileMru1 + 1);
    EXPECT_TRUE(messages.Contains("Unexpected file format."));
    EXPECT_EQ(main->RecentFiles().Entries().size(), 3u);

    QMenu* file = main->CreateMenu("&File");
    main->AddRecentFileItems(file);
    emit file->aboutToShow();
    EXPECT_TRUE(file->actions().contains(main->Action(cmd::FileMru1)));
    // Offset 2 is the third and last remaining entry; offset 3 has no file behind it and is
    // disabled.
    EXPECT_TRUE(main->Action(cmd::FileMru1 + 2)->isEnabled());
    EXPECT_FALSE(main->Action(cmd::FileMru1 + 3)->isEnabled());
}

TEST_F(AppFramework, ClosingAModifiedDocumentAsksAndCancelKeepsIt)
{
    Document* d = tmpl->NewDocument();
    d->SetModifiedFlag();
    // Queued first, because the question is asked and answered inside Execute.
    messages.QueueAnswer(Answer::Cancel);
    main->Execute(cmd::FileClose);
    EXPECT_EQ(SubWindows(), 1);
    EXPECT_EQ(messages.Texts().back(), "Save changes to View1?");
    messages.QueueAnswer(Answer::No);
    main->Execute(cmd::FileClose);
    EXPECT_EQ(SubWindows(), 0);
    EXPECT_TRUE(main->Documents().empty());

    // Closing the window itself goes through the same question.
    d = tmpl->NewDocument();
    d->SetModifiedFlag();
    messages.QueueAnswer(Answer::Cancel);
    main->ActiveChildFrame()->SubWindow()->close();
    // Lets pending events run, so that a window wrongly on its way out would be gone before the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(SubWindows(), 1);
    messages.QueueAnswer(Answer::No);
    main->ActiveChildFrame()->SubWindow()->close();
    // The window and its document may go only when the event loop runs, so both checks poll.
    QTRY_COMPARE(SubWindows(), 0);
    QTRY_VERIFY(main->Documents().empty());
}

TEST(StaticSplitterTest, GridPanesAndInitialSizes)
{
    RegisterViewClass<PlainView>("PlainView");
    FrameWnd frame;
    frame.resize(1200, 600);
    auto* s = new StaticSplitter;
    ASSERT_TRUE(s->CreateStatic(&frame, 1, 2));
    EXPECT_EQ(frame.Client(), s);
    CreateContext ctx;
    ASSERT_TRUE(s->CreateView(0, 0, "PlainView", QSize(850, 0), &ctx));
    // Two columns are numbered 0 and 1, so column 2 lies outside the grid.
    EXPECT_FALSE(s->CreateView(0, 2, "PlainView", QSize(), &ctx));
    // An unknown class name has to leave the pane empty, as the nested splitter takes this same
    // cell below.
    EXPECT_FALSE(s->CreateView(0, 1, "NoSuchView", QSize(), &ctx));
    EXPECT_EQ(s->GetPane(0, 1), nullptr);
    auto* nested = new StaticSplitter;
    // Two rows and one column, placed in row 0, column 1 of the outer splitter.
    ASSERT_TRUE(nested->CreateStatic(s, 2, 1, 0, 1));
    EXPECT_EQ(s->GetPane(0, 1), nested);
    ASSERT_TRUE(nested->CreateView(1, 0, "PlainView", QSize(0, 100), &ctx));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Sizes hold only after the layout has run, hence the wait for the window. 850 fits in the
    // frame's 1200 and leaves the rest to the second column.
    EXPECT_EQ(s->GetPane(0, 0)->width(), 850);
    // Starting at -1, which is no valid index, shows that FindPane did set the row.
    int r = -1, c = -1;
    EXPECT_TRUE(nested->FindPane(nested->GetPane(1, 0), r, c));
    EXPECT_EQ(r, 1);
    frame.SetActiveView(nested->GetPane(1, 0));
    EXPECT_EQ(nested->GetActivePane(), nested->GetPane(1, 0));
    // The active view lies inside the nested splitter and is not itself a pane of the outer one,
    // so the outer one reports none.
    EXPECT_EQ(s->GetActivePane(), nullptr);
}

TEST(DataExchangeTest, ParsingAndFormattingInTheCLocale)
{
    // Spaces around a number and a plus sign pass; an empty text, trailing characters, a space
    // after the sign and 2147483648, one more than a 32-bit int holds, do not.
    const struct {
        const char* text;
        bool ok;
        int value;
    } ints[] = {{"42", true, 42}, {"  -7 ", true, -7}, {"+3", true, 3},          {"", false, 0},
                {"4x", false, 0}, {"1.5", false, 0},   {"2147483648", false, 0}, {"- 1", false, 0}};
    for (const auto& c : ints) {
        int v = -99;
        EXPECT_EQ(ddx::ParseInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    unsigned u = 0;
    EXPECT_TRUE(ddx::ParseUnsigned("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    // Refused, where the C library's strtoul would wrap it to a large value.
    EXPECT_FALSE(ddx::ParseUnsigned("-1", u));
    EXPECT_FALSE(ddx::ParseUnsigned("4294967296", u));
    double d = 0;
    EXPECT_TRUE(ddx::ParseDouble(" 1.5e3 ", d));
    EXPECT_EQ(d, 1500.0);
    EXPECT_FALSE(ddx::ParseDouble("1,5", d)); // never the user's decimal comma
    // The C library's strtod takes "inf" and "nan" as numbers; a field must not.
    EXPECT_FALSE(ddx::ParseDouble("inf", d));
    EXPECT_FALSE(ddx::ParseDouble("nan", d));
    float f = 0;
    EXPECT_TRUE(ddx::ParseFloat("-2.5", f));
    EXPECT_EQ(f, -2.5f);
    // 1e39 fits a double but is beyond the largest float, about 3.4e38.
    EXPECT_FALSE(ddx::ParseFloat("1e39", f));
    // Six significant digits hide the float's rounding error, so 0.1f does not show as
    // 0.100000001; 1234567 becomes 1.23457e+06. Doubles get fifteen digits.
    EXPECT_EQ(ddx::FormatFloat(0.1f), "0.1");
    EXPECT_EQ(ddx::FormatFloat(1234567.0f), "1.23457e+06");
    EXPECT_EQ(ddx::FormatDouble(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(ddx::FormatDouble(250.0), "250");
}

namespace {
// One exchange function serves both directions: showing the dialog puts n and h into the fields,
// and accepting reads the fields back.
class NumberDialog : public DataDialog {
public:
    NumberDialog() : count(new QLineEdit(this)), size(new QLineEdit(this))
    {
        auto* l = new QVBoxLayout(this);
        l->addWidget(count);
        l->addWidget(size);
    }
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Text(count, n);
        dx.Text(size, h);
    }
    QLineEdit* count;
    QLineEdit* size;
    int n = 3;
    float h = 0.1f;
};
} // namespace

TEST(DataExchangeTest, DialogKeepsOpenOnABadFieldAndNamesTheRule)
{
    ScriptedMessages messages;
    SetMessages(&messages);
    NumberDialog dlg;
    // The hook takes the place of the user, and the value it returns becomes the result of
    // RunModal. It has to be set before that call.
    SetModalHook([](QDialog& d) {
        auto& nd = static_cast<NumberDialog&>(d);
        nd.show(); // fills the fields
        EXPECT_EQ(nd.count->text(), "3");
        EXPECT_EQ(nd.size->text(), "0.1");
        nd.count->setText("three");
        nd.accept();
        // A successful accept would set the result to 1.
        EXPECT_EQ(nd.result(), 0); // still open
        // The spaces are allowed, and n becomes 12.
        nd.count->setText(" 12 ");
        nd.size->setText("abc");
        nd.accept();
        EXPECT_EQ(nd.result(), 0);
        nd.size->setText("2.5");
        nd.accept();
        return nd.result();
    });
    EXPECT_EQ(RunModal(dlg), QDialog::Accepted);
    // Both globals are reset here because the hook is meant for this dialog only and `messages`
    // ends with the function.
    SetModalHook(nullptr);
    SetMessages(nullptr);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Please enter an integer.", "Please enter a number."}));
    EXPECT_EQ(dlg.n, 12);
    EXPECT_EQ(dlg.h, 2.5f);
}

// The main function made here also runs the modal guard, so a real dialog that slips past the
// scripted answers fails the program even when every case passes.
SUITE_GUI_TEST_MAIN()
