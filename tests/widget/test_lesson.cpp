// Board pages on a real overlay (new page, previous and next, each page's own undo) and
// the lesson kept across two windows: strokes, text boxes with their words and picture
// panels come back when the offer is taken; a damaged last lesson is set aside.
#include "FormFixture.h"
#include "app/LessonOffer.h"
#include "capture/PicturePanel.h"
#include "lesson/Journal.h"
#include "lesson/LessonFile.h"
#include "lesson/LessonSession.h"
#include "scene/Scene.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr QRgb kBlack = 0xFF000000;

class LessonTest : public FormTest {
protected:
    void trigger(const char *item) { form->menuAction(item)->trigger(); }
    void stroke(int y) { drag(100, y, 300, y); }
    bool inkAt(int y) { return pixel(200, y) == kBlack; }
};

TEST_F(LessonTest, EachBoardPageHasItsOwnItemsAndUndo)
{
    form->N15Click();
    stroke(100);
    trigger("NewBoardPage");
    EXPECT_EQ(form->lastNotice(), QStringLiteral("白板 第 2/2 页"));
    EXPECT_FALSE(inkAt(100)) << "the new page shows the first one's ink";
    stroke(200);
    stroke(300);
    trigger("Delete");
    EXPECT_FALSE(inkAt(300));

    trigger("PrevBoardPage");
    EXPECT_EQ(form->lastNotice(), QStringLiteral("白板 第 1/2 页"));
    EXPECT_TRUE(inkAt(100));
    EXPECT_FALSE(inkAt(200));
    trigger("PrevBoardPage"); // none before the first: it stays
    EXPECT_EQ(form->scene().boardPageNumber(), 1);
    // Undo and redo belong to the page on screen.
    EXPECT_FALSE(form->scene().canRedo());
    trigger("Delete");
    EXPECT_FALSE(inkAt(100));

    trigger("NextBoardPage");
    EXPECT_TRUE(inkAt(200));
    trigger("Redo");
    EXPECT_TRUE(inkAt(300)) << "page 2's undone stroke did not come back with its own redo";

    // A page put in the middle moves the ones after it on.
    trigger("PrevBoardPage");
    trigger("NewBoardPage");
    EXPECT_EQ(form->lastNotice(), QStringLiteral("白板 第 2/3 页"));
    trigger("NextBoardPage");
    EXPECT_EQ(form->lastNotice(), QStringLiteral("白板 第 3/3 页"));
    EXPECT_TRUE(inkAt(200) && inkAt(300));

    // The black board keeps its own pages; the white one's are there when it comes back.
    form->N20Click();
    EXPECT_EQ(form->scene().boardPageCount(), 1);
    form->N15Click();
    EXPECT_EQ(form->scene().boardPageCount(), 3);
    EXPECT_EQ(form->scene().boardPageNumber(), 3);

    // Off a board the page commands leave the slide alone.
    form->showNotice(QString());
    form->scene().showDesktop();
    form->BoardMode = false;
    trigger("NextBoardPage");
    EXPECT_FALSE(form->BoardMode);
    trigger("NewBoardPage");
    EXPECT_FALSE(form->BoardMode);
}

class KeptLessonTest : public LessonTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        makeForm(dir.path() + QLatin1Char('/'));
    }
    // Items in the lesson being written, read from a copy as a crash would leave it.
    int itemsKept(QString *text = nullptr)
    {
        const QString from = form->lesson()->path();
        QTemporaryDir copy;
        const QString to = copy.filePath(QStringLiteral("c.qvlesson"));
        QFile::copy(from, to);
        QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
        Lesson lesson;
        QString error;
        if (LessonFile::read(to, lesson, error) != LessonFile::ReadResult::Ok)
            return -1;
        for (const LessonItem &i : lesson.items)
            if (text && i.kind == 7) {
                // Two points and the pen, then the words.
                QDataStream in(i.data);
                qint32 skip;
                for (int k = 0; k < 7; ++k)
                    in >> skip;
                in >> *text;
            }
        return int(lesson.items.size());
    }
    QTemporaryDir dir;
};

TEST_F(KeptLessonTest, StrokesTextAndPanelsComeBackInTheNextWindow)
{
    form->startLesson();
    ASSERT_NE(form->lesson(), nullptr);
    stroke(100);
    form->N19Click();
    drag(400, 100, 600, 140);
    form->EditBox->setText(QStringLiteral("作业"));
    form->Tool = ToolCapture;
    drag(50, 300, 250, 380);
    ASSERT_EQ(form->Panels.size(), 1u);
    const QImage panelPicture = form->Panels.back()->picture();
    const QRect panelPlace = form->Panels.back()->geometry();
    // Typed text has no step of its own: the recorder finds it on its next look.
    QString kept;
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsKept(&kept) == 3 && kept.contains(QStringLiteral("作业")); }, 5000))
        << "kept " << itemsKept();

    makeForm(dir.path() + QLatin1Char('/'));
    form->startLesson();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lessonOffer() && !form->lessonOffer()->isHidden(); }, 5000))
        << "no offer of the last lesson";
    EXPECT_FALSE(inkAt(100));
    form->lessonOffer()->acceptButton()->click();
    EXPECT_TRUE(form->lessonOffer()->isHidden());
    EXPECT_EQ(pixel(200, 100), 0xFF0000FF) << "the stroke did not come back";
    QLineEdit *box = nullptr;
    for (QLineEdit *e : form->findChildren<QLineEdit *>())
        if (!e->isHidden())
            box = e;
    ASSERT_NE(box, nullptr) << "the text box did not come back";
    EXPECT_EQ(box->text(), QStringLiteral("作业"));
    PicturePanel *panel = nullptr;
    for (PicturePanel *p : form->findChildren<PicturePanel *>())
        if (!p->isHidden())
            panel = p;
    ASSERT_NE(panel, nullptr) << "the picture panel did not come back";
    EXPECT_EQ(panel->geometry(), panelPlace);
    EXPECT_EQ(panel->picture().convertToFormat(QImage::Format_RGB32), panelPicture.convertToFormat(QImage::Format_RGB32));
    // What came back is kept in the new lesson too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsKept() == 3; }, 5000));
    // A text that came back arms the text tool again when it is drawn, as one drawn in
    // this window does.
    form->TextArmed = false;
    form->scene().invalidate();
    form->Repaint();
    EXPECT_TRUE(form->TextArmed);
}

// A panel stays on the screen when the step that showed it is forgotten (past the undo
// limit); it stays in the lesson too. One undone is taken out.
TEST_F(KeptLessonTest, APanelOutlivesItsForgottenStepButNotItsUndo)
{
    form->startLesson();
    form->Tool = ToolCapture;
    drag(50, 300, 250, 380);
    form->N16Click();
    for (std::size_t i = 0; i <= Scene::kUndoLimit; ++i)
        drag(300, 10 + int(i) % 200, 400, 10 + int(i) % 200);
    ASSERT_FALSE(form->Panels.back()->isHidden());
    const int all = int(Scene::kUndoLimit) + 2;
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsKept() == all; }, 5000)) << itemsKept();
    form->Tool = ToolCapture;
    drag(500, 400, 600, 480);
    ASSERT_EQ(form->Panels.size(), 2u);
    trigger("Delete");
    form->lesson()->journal().flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsKept() == all; }, 5000)) << "an undone panel is still kept";
}

TEST_F(KeptLessonTest, DrawingAnswersNoAndADamagedLessonIsSetAside)
{
    form->startLesson();
    stroke(100);
    form->lesson()->journal().flush();
    makeForm(dir.path() + QLatin1Char('/'));
    form->startLesson();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lessonOffer() && !form->lessonOffer()->isHidden(); }, 5000));
    stroke(200);
    EXPECT_TRUE(form->lessonOffer()->isHidden()) << "drawing did not put the offer away";
    EXPECT_FALSE(form->lesson()->hasOffer()) << "the lesson turned down is still held in memory";
    EXPECT_FALSE(inkAt(100));

    // The newest lesson is garbage: it is moved aside, said so, and a new lesson starts.
    form.reset();
    const QString lessons = dir.filePath(QStringLiteral("lessons"));
    QFile bad(lessons + QStringLiteral("/2999-01-01-0000.qvlesson"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(8192, '\x7f'));
    bad.close();
    makeForm(dir.path() + QLatin1Char('/'));
    form->startLesson();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->lastNotice().contains(QStringLiteral("已损坏")); }, 5000))
        << form->lastNotice().toStdString();
    EXPECT_FALSE(QFile::exists(bad.fileName()));
    EXPECT_TRUE(QFile::exists(bad.fileName() + QStringLiteral(".damaged")));
    EXPECT_TRUE(!form->lessonOffer() || form->lessonOffer()->isHidden());
    stroke(300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsKept() == 1; }, 5000)) << "the new lesson is not kept";
}

TEST_F(KeptLessonTest, ExportWritesThePdfAndPicturesWhereTheDialogSays)
{
    form->startLesson();
    stroke(100);
    form->N15Click();
    stroke(200);
    // Cancelled: nothing is written.
    dialogs.saveNames.push_back(QString());
    trigger("ExportLesson");
    ASSERT_EQ(dialogs.proposedSaveNames.size(), 1);
    const QString proposed = dialogs.proposedSaveNames.front();
    EXPECT_TRUE(proposed.endsWith(form->lesson()->started().toString(QStringLiteral("yyyy-MM-dd HHmm")) +
                                  QStringLiteral(" 课堂.pdf")))
        << proposed.toStdString();
    const QString folder = QFileInfo(proposed).absolutePath();
    EXPECT_TRUE(folder == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) ||
                folder == QDir::home().filePath(QStringLiteral("文档")) || folder == QDir::homePath())
        << folder.toStdString();

    const QString pdf = dir.filePath(QStringLiteral("out/第一课"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    dialogs.saveNames.push_back(pdf);
    trigger("ExportLesson");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lastNotice().startsWith(QStringLiteral("课堂已导出")); }, 20000))
        << form->lastNotice().toStdString() << " " << dialogs.errorBoxes.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(form->lastNotice().contains(QStringLiteral("2 页"))) << form->lastNotice().toStdString();
    EXPECT_TRUE(QFileInfo(pdf + QStringLiteral(".pdf")).size() > 0);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out/第一课"))).entryList({QStringLiteral("*.png")}).size(), 2);
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
}

} // namespace
