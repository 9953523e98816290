// A failure while the program starts (the window cannot be built): the teacher sees the
// reason in a message box, stderr gets the same line, and the program ends with 1.
#include "FormFixture.h"
#include "ModalAnswers.h"
#include "platform/Application.h"

#include <QMessageBox>
#include <stdexcept>
#include <string>

namespace {

// A window whose building fails after the overlay itself has been set up.
class BrokenWindow : public TForm1 {
public:
    explicit BrokenWindow(const Options &o) : TForm1(o) { throw std::runtime_error("窗口无法建立"); }
};

struct Outcome {
    int status = -1;
    std::string stderrText; // the program's own lines (Qt's platform warnings left out)
    QStringList boxes; // "caption: text" of each message box shown
};

Outcome runCapturing(const std::function<int()> &body)
{
    Outcome out;
    ModalAnswers answers({[&](QDialog *d) {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            out.boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
        }
        d->accept();
    }});
    testing::internal::CaptureStderr();
    out.status = Application::runToEnd(body);
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStderr()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("quorvel:")))
            out.stderrText += line.toStdString() + "\n";
    return out;
}

TEST(StartFailure, ShownInABoxAndOnStderrThenTheProgramEnds)
{
    ScriptedDialogs dialogs;
    TForm1::Options options;
    options.background = testBackground(screenSize());
    options.dialogs = &dialogs;
    options.show = false;
    struct Case {
        const char *name;
        std::function<int()> body;
        QString text;
    };
    const Case cases[] = {
        {"the window fails to build", [&] { BrokenWindow w(options); return 0; }, QStringLiteral("窗口无法建立")},
        {"an error of no known kind", [] () -> int { throw 42; }, QStringLiteral("未知错误")},
        // The window set its own reporter before failing; it is gone, so the box must not
        // go through it.
        {"a reporter left behind",
         [] () -> int {
             Application::setExceptionReporter([](const QString &) { ADD_FAILURE() << "a reporter of a dead window was called"; });
             throw std::runtime_error("屏幕太大");
         },
         QStringLiteral("屏幕太大")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = runCapturing(c.body);
        EXPECT_EQ(out.status, 1);
        EXPECT_EQ(out.boxes, QStringList{QStringLiteral("错误: ") + c.text});
        EXPECT_EQ(out.stderrText, "quorvel: " + c.text.toStdString() + "\n");
        EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
    }
}

TEST(StartFailure, ANormalEndShowsNothing)
{
    const Outcome out = runCapturing([] { return 0; });
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.boxes.isEmpty());
    EXPECT_EQ(out.stderrText, "");
}

} // namespace
