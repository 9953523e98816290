// Feeds random sequences of pointer events, menu commands, cancels and panel drags to
// the overlay and checks after every step that the pages are sound: each ring's count
// matches a walk in both directions, every link is mutual, and no item is held twice
// by the ring and the page's history together.
// Leaks are caught by the leak checker when the window is destroyed.
#include "app/Form1.h"
#include "app/MenuTable.h"
#include "app/NoticeLine.h"
#include "classroom/ListReader.h"
#include "classroom/RollCall.h"
#include "capture/PicturePanel.h"
#include "platform/Application.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"
#include "tests/support/RingCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

struct Bytes {
    const uint8_t *p;
    size_t n;
    uint8_t next()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    int coord(int range) { return int((next() << 8 | next()) % unsigned(range)) - 20; }
};

// Answers every dialog from the input bytes; never opens a window.
class FuzzDialogs : public Dialogs {
public:
    Bytes *in = nullptr; // null between inputs: a late question gets 0 answers
    QString dir;
    uint8_t next() { return in ? in->next() : 0; }
    bool chooseColor(TColor &c) override
    {
        if (next() & 1)
            return false;
        c = TColor(next()) | TColor(next()) << 8 | TColor(next()) << 16;
        return true;
    }
    bool chooseFont(FontChoice &f) override
    {
        if (next() & 1)
            return false;
        f.Size = 1 + next() % 90;
        f.Style = next() & 15;
        return true;
    }
    bool openFile(const QString &, const QString &, QString &name) override
    {
        if (next() & 1)
            return false;
        name = dir + QStringLiteral("/missing.txt");
        return true;
    }
    bool saveFile(const QString &, const QString &, QString &name) override
    {
        if (next() & 1)
            return false;
        name = dir + QStringLiteral("/no/such/folder/screen.bmp");
        return true;
    }
    void showMessage(const QString &) override {}
    void messageBox(const QString &, const QString &) override {}
    bool pagePrompt(const QString &) override { return next() & 1; }
    bool chooseAbsent(const QStringList &names, std::vector<bool> &absent) override
    {
        if (next() & 1)
            return false;
        absent.assign(std::size_t(names.size()), false);
        for (std::size_t i = 0; i < absent.size(); ++i)
            absent[i] = next() & 1;
        return true;
    }
};

// The page on screen and the desktop page (kept while a board is shown).
void checkPages(TForm1 &form)
{
    for (const Page *page : {&form.scene().page(), &form.scene().desktopPage()}) {
        const std::string problem = pageProblem(*page);
        if (!problem.empty()) {
            std::fprintf(stderr, "unsound page: %s\n", problem.c_str());
            std::abort();
        }
    }
}

Application *g_app = nullptr;

// One overlay serves every input: building a window (its menu, icons and cursor) costs
// far more than the steps an input drives. Before each input it is put back to how a
// new window starts, and checked to be so; QUORVEL_FUZZ_FRESH_FORM=1 builds a new
// window for every input instead, to replay a finding exactly.
struct Session {
    FuzzDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QImage background;
    TPen pen;
    TFont font;
    FontChoice fontChoice;
    bool freshEveryTime = false;
};

Session *g_session = nullptr;

std::unique_ptr<TForm1> newForm(Session &s)
{
    TForm1::Options o;
    o.background = s.background;
    o.exeDir = s.dialogs.dir + QLatin1Char('/');
    o.dialogs = &s.dialogs;
    o.show = false;
    return std::make_unique<TForm1>(o);
}

// Ends what the last input left open and takes away everything it made, through the
// window's own commands where there is one.
void freshLesson(Session &s)
{
    TForm1 &form = *s.form;
    form.FormMouseUp(mbLeft, 0, form.LastX, form.LastY);
    form.PenDown = false;
    form.setRollCall(nullptr);
    // Every page, item and step goes at once.
    form.Pressed = false;
    form.scene().reset();
    for (QPointer<PicturePanel> &p : form.Panels)
        delete p.data();
    form.Panels.clear();
    qDeleteAll(form.findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly));
    form.EditBox = nullptr;
    form.CurrentShape = nullptr;
    form.Tool = ToolPen;
    form.PendingTool = 0;
    form.BoardMode = form.ShapeToolChosen = form.ChainDone = form.TextArmed = form.RubberBand = false;
    form.CaptureCount = 0;
    form.CaptureFileName.clear();
    form.DragMode = 0;
    form.LastX = form.LastY = 0;
    form.ColorDialog1Color = clBlack;
    form.FontDialog1 = s.fontChoice;
    if (form.captureStorageChecked())
        form.N35Click();
    form.N9Click(); // the starting pen width, checked in the menu
    form.canvas().Pen = s.pen;
    form.canvas().Brush = TBrush();
    form.canvas().Font = s.font;
    form.canvas().setClipRegion(QRegion());
    form.canvas().MoveTo(0, 0);
    form.Background = s.background;
    form.RestoreBackground();
    form.canvas().takeDamage();
    form.scene().Dirty = QRegion();
    form.showNotice(QString());
    form.noticeLine()->hide();
    // Anything not put back shows here rather than as a false finding later.
    if (form.Shapes->Count() != 0 || form.Pressed || !form.findChildren<QLineEdit *>().isEmpty() ||
        !form.findChildren<PicturePanel *>().isEmpty() || form.canvasImage() != s.background ||
        form.listReader().pending(QStringLiteral("N31")))
        std::abort();
}

} // namespace

// The screen, and so the overlay's canvas, is tiny: every pixel operation (a capture,
// a cleared board, a player page) costs next to nothing, and the steps themselves,
// where the faults live, take the time.
constexpr int kScreenWidth = 64, kScreenHeight = 48;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QTemporaryDir config;
    const QString path = config.path() + QStringLiteral("/screen.json");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"fuzz\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(kScreenWidth)
                    .arg(kScreenHeight)
                    .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    g_app = new Application(*argc, *argv);
    g_session = new Session;
    Session &s = *g_session;
    s.dialogs.dir = QDir::tempPath() + QStringLiteral("/quorvel-fuzz-none");
    s.background = QImage(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    s.background.fill(qRgb(10, 120, 200));
    s.freshEveryTime = qgetenv("QUORVEL_FUZZ_FRESH_FORM") == "1";
    s.form = newForm(s);
    s.pen = s.form->canvas().Pen;
    s.font = s.form->canvas().Font;
    s.fontChoice = s.form->FontDialog1;
    // The shared window is taken down before the application at exit.
    std::atexit([] {
        delete g_session;
        g_session = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Session &s = *g_session;
    Bytes in{data, size};
    s.dialogs.in = &in;
    if (s.freshEveryTime)
        s.form = newForm(s);
    else
        freshLesson(s);
    TForm1 &form = *s.form;
    const int w = form.ScreenRect.Right + 40, h = form.ScreenRect.Bottom + 40;
    int steps = 0;
    while (in.n && steps++ < 400) {
        const uint8_t op = in.next() % 12;
        switch (op) {
        case 0:
        case 1: {
            const int x = in.coord(w), y = in.coord(h);
            form.FormMouseDown(mbLeft, ssLeft, x, y);
            break;
        }
        case 2:
        case 3:
        case 4: {
            const int x = in.coord(w), y = in.coord(h);
            form.FormMouseMove(in.next() & 1 ? ssLeft : 0, x, y);
            break;
        }
        case 5: {
            const int x = in.coord(w), y = in.coord(h);
            form.FormMouseUp(mbLeft, 0, x, y);
            break;
        }
        case 6: {
            const MenuEntry &e = kMenuTable[in.next() % kMenuTableSize];
            // The menu cannot open during a gesture; only the shortcut keys
            // (move, cancel) reach the window then. Exit is left out.
            const bool shortcut = e.handler == &TForm1::N14Click || e.handler == &TForm1::DeleteClick;
            // Page turns and desktop mode hand the screen to a desktop the fuzzer does
            // not have; they are left out with exit.
            const bool desktop = e.handler == &TForm1::PrevPageClick || e.handler == &TForm1::NextPageClick ||
                                 e.handler == &TForm1::DesktopModeClick;
            if (e.handler && e.handler != &TForm1::N1Click && !desktop && (!form.Pressed || shortcut))
                (form.*e.handler)();
            break;
        }
        case 7:
            form.DeleteClick();
            break;
        case 8:
            form.FormDblClick();
            break;
        case 9:
            if (!form.Pressed)
                form.Tool = 1 + in.next() % 10;
            break;
        case 10:
            if (!form.Panels.empty()) {
                PicturePanel *p = form.Panels[in.next() % form.Panels.size()];
                if (p) {
                    const int x = in.coord(300), y = in.coord(300);
                    const uint8_t kind = in.next() % 3;
                    if (kind == 0)
                        form.Image0MouseDown(p, mbLeft, ssLeft, x, y);
                    else if (kind == 1)
                        form.Image0MouseMove(p, ssLeft, x, y);
                    else
                        form.Image0MouseUp(p, mbLeft, 0, x, y);
                }
            }
            break;
        case 11:
            QCoreApplication::processEvents();
            break;
        }
        checkPages(form);
    }
    QCoreApplication::processEvents();
    s.dialogs.in = nullptr;
    return 0;
}
