// Feeds random sequences of pointer events, menu commands, cancels and panel drags to
// the overlay and checks after every step that the pages are sound: each ring's count
// matches a walk in both directions, every link is mutual, and no item is held twice
// by the ring and the page's history together.
// Leaks are caught by the leak checker when the window is destroyed.
#include "app/Form1.h"
#include "app/HelpPage.h"
#include "classroom/ClassTimer.h"
#include "classroom/PresentationAids.h"
#include "app/MenuTable.h"
#include "app/NoticeLine.h"
#include "app/Toolbar.h"
#include "classroom/ListReader.h"
#include "classroom/RollCall.h"
#include "capture/PicturePanel.h"
#include "platform/Application.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RingCheck.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <sys/inotify.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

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
        const uint8_t pick = next();
        if (pick & 1)
            return false;
        // Nothing there, the class list, the lesson, a list in UTF-16, a folder.
        static const char *const names[] = {"missing.txt", "classdata/kq.txt", "classdata/import.txt", "utf16.txt",
                                            "classdata"};
        name = dir + QString::fromLatin1(names[(pick >> 1) % std::size(names)]);
        return true;
    }
    bool saveFile(const QString &, const QString &, QString &name) override
    {
        if (next() & 1)
            return false;
        name = dir + QStringLiteral("no/such/folder/screen.bmp");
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

// The roll call's choices, from the input bytes like the dialogs' answers.
class FuzzRandom : public RandomSource {
public:
    explicit FuzzRandom(FuzzDialogs &d) : m_dialogs(d) {}
    std::size_t below(std::size_t n) override { return m_dialogs.next() % n; }

private:
    FuzzDialogs &m_dialogs;
};

// The overlay's data folder: a class list, a lesson file and a list in UTF-16 for the
// commands to read, and nothing else. What an input writes there (settings, numbered
// captures, the roll call's rounds and history) is taken away before the next input,
// so every input starts from the same files. The two folders are watched: the names
// the watch reports are what to take away, and a quiet watch costs one read.
class DataFolder {
public:
    explicit DataFolder(const QString &path) : m_path(path), m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        prepare();
    }
    ~DataFolder()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    void restore()
    {
        std::vector<QString> made;
        bool all = m_watch < 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while (!all && (n = ::read(m_watch, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                const bool top = e->wd == m_top, classdata = e->wd == m_classdata;
                if ((!top && !classdata) || name.isEmpty() || (top && (name == u"utf16.txt" || name == u"classdata")) ||
                    (classdata && (name == u"kq.txt" || name == u"import.txt")))
                    all = true; // one of our own files touched, or the watch lost track
                else if (QString path = m_path + (classdata ? QStringLiteral("classdata/") : QString()) + name;
                         made.empty() || made.back() != path)
                    made.push_back(std::move(path)); // a write is reported once per chunk
            }
        }
        if (all) {
            prepare();
            return;
        }
        if (made.empty())
            return;
        for (const QString &name : made)
            if (!QFile::remove(name))
                QDir(name).removeRecursively();
        drain();
    }

private:
    static void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    void prepare()
    {
        QDir(m_path).removeRecursively();
        QDir().mkpath(m_path + QStringLiteral("classdata"));
        write(m_path + QStringLiteral("classdata/kq.txt"),
              QStringLiteral("班级,一班\n张三\n李四,男\n\u3000\n\"\"\n王五\n赵六,女,\"体育委员\"\n").toUtf8());
        write(m_path + QStringLiteral("classdata/import.txt"),
              QStringLiteral("光合作用的原料：二氧化碳和水\n光合作用的条件：光照,叶绿体\n\"蒸腾作用,水分散失\"\n\n第四行\n")
                  .toUtf8());
        QByteArray utf16("\xFF\xFE", 2);
        const QString names = QStringLiteral("名单\r\n孙七\r\n周八\r\n");
        utf16.append(reinterpret_cast<const char *>(names.utf16()), names.size() * 2);
        write(m_path + QStringLiteral("utf16.txt"), utf16);
        if (m_watch >= 0) {
            const uint32_t events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
            m_top = inotify_add_watch(m_watch, QFile::encodeName(m_path).constData(), events);
            m_classdata =
                inotify_add_watch(m_watch, QFile::encodeName(m_path + QStringLiteral("classdata")).constData(), events);
            drain();
        }
    }
    void drain()
    {
        alignas(inotify_event) char buffer[4096];
        while (::read(m_watch, buffer, sizeof buffer) > 0) {
        }
    }
    QString m_path;
    int m_watch;
    int m_top = -1, m_classdata = -1;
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
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<TForm1> form;
    // The roll call's clock, owned by the window's roll call; its steps run when the
    // input lets events run.
    ManualClock *rollClock = nullptr;
    bool toolbarShown = false;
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
    o.exeDir = s.dialogs.dir;
    o.dialogs = &s.dialogs;
    o.show = false;
    return std::make_unique<TForm1>(o);
}

// Lists are read in place: every read answers at once, so an input does the same each
// time it runs, and no thread is started for a read.
void readListsInPlace(TForm1 &form)
{
    form.listReader().start = [](std::function<void()> job) { job(); };
}

// A roll call that takes its choices from the input and moves only when the input
// lets it, on a fixed day.
void newRollCall(Session &s)
{
    auto clock = std::make_unique<ManualClock>();
    s.rollClock = clock.get();
    auto roll = std::make_unique<RollCall>(std::move(clock), std::make_unique<FuzzRandom>(s.dialogs));
    roll->setNow([] { return QDateTime(QDate(2026, 9, 1), QTime(8, 0)); });
    s.form->setRollCall(std::move(roll));
}

// Ends what the last input left open and takes away everything it made, through the
// window's own commands where there is one.
void freshLesson(Session &s)
{
    TForm1 &form = *s.form;
    form.FormMouseUp(mbLeft, 0, form.LastX, form.LastY);
    form.PenDown = false;
    newRollCall(s);
    // Several writers off again (any stroke of theirs ends) before the pages go.
    if (form.multiWriter())
        form.MultiWriterClick();
    // Every page, item and step goes at once.
    form.Pressed = false;
    form.scene().reset();
    for (QPointer<PicturePanel> &p : form.Panels)
        delete p.data();
    form.Panels.clear();
    qDeleteAll(form.findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly));
    // The timer, the help page and the presentation aids go, ink to shape is off and the
    // display size the usual one.
    qDeleteAll(form.findChildren<ClassTimer *>(QString(), Qt::FindDirectChildrenOnly));
    qDeleteAll(form.findChildren<HelpPage *>(QString(), Qt::FindDirectChildrenOnly));
    qDeleteAll(form.findChildren<PointerAid *>(QString(), Qt::FindDirectChildrenOnly));
    qDeleteAll(form.findChildren<Curtain *>(QString(), Qt::FindDirectChildrenOnly));
    for (const char *item : {"Spotlight", "Curtain", "Magnifier"})
        form.menuAction(item)->setChecked(false);
    if (static_cast<PenTool *>(form.toolFor(ToolPen))->inkToShape())
        form.InkToShapeClick();
    // 笔锋 goes off without its setting being written.
    form.setBrushTip(false);
    form.Pressure = -1;
    if (form.UiScale != 1.0)
        form.setUiScale(1.0);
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
    // The toolbar as it started, without writing the setting again.
    if (form.toolbar()->isHidden() == s.toolbarShown) {
        form.toolbar()->setVisible(s.toolbarShown);
        form.menuAction("Toolbar")->setChecked(s.toolbarShown);
    }
    s.data->restore();
    // Anything not put back shows here rather than as a false finding later.
    if (form.Shapes->Count() != 0 || form.Pressed || !form.findChildren<QLineEdit *>().isEmpty() ||
        !form.findChildren<PicturePanel *>().isEmpty() || form.canvasImage() != s.background ||
        form.listReader().pending(QStringLiteral("N31")))
        std::abort();
}

} // namespace

// The screen, and so the overlay's canvas, is tiny: every pixel operation (a capture,
// a cleared board, a player page) costs next to nothing, and the steps themselves,
// where the faults live, take the time. QUORVEL_FUZZ_SCREEN=WxH sets another size, to
// replay a finding on a screen like the teacher's.
constexpr int kScreenWidth = 64, kScreenHeight = 48;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    int width = kScreenWidth, height = kScreenHeight;
    const QList<QByteArray> size = qgetenv("QUORVEL_FUZZ_SCREEN").split('x');
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
        width = size[0].toInt();
        height = size[1].toInt();
    }
    static QTemporaryDir config;
    const QString path = config.path() + QStringLiteral("/screen.json");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"fuzz\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    g_app = new Application(*argc, *argv);
    g_session = new Session;
    Session &s = *g_session;
    // In memory where the system has it: the commands' writes are synced to disk, which
    // would cost more than everything else an input does.
    static QTemporaryDir dataRoot(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                      ? QStringLiteral("/dev/shm/quorvel-fuzz-XXXXXX")
                                      : QDir::tempPath() + QStringLiteral("/quorvel-fuzz-XXXXXX"));
    s.dialogs.dir = dataRoot.path() + QStringLiteral("/data/");
    s.data = std::make_unique<DataFolder>(s.dialogs.dir);
    s.background = QImage(width, height, QImage::Format_RGB32);
    s.background.fill(qRgb(10, 120, 200));
    s.freshEveryTime = qgetenv("QUORVEL_FUZZ_FRESH_FORM") == "1";
    s.form = newForm(s);
    s.pen = s.form->canvas().Pen;
    s.font = s.form->canvas().Font;
    s.fontChoice = s.form->FontDialog1;
    s.toolbarShown = !s.form->toolbar()->isHidden();
    readListsInPlace(*s.form);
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
    if (s.freshEveryTime) {
        s.form.reset();
        s.data->restore();
        s.form = newForm(s);
        newRollCall(s);
        readListsInPlace(*s.form);
    } else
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
            else if (e.tool && !form.Pressed)
                form.chooseTool(e.tool);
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
            // Time passes: queued events run, and the roll call's next name shows.
            QCoreApplication::processEvents();
            if (s.rollClock)
                s.rollClock->fire();
            break;
        }
        checkPages(form);
    }
    QCoreApplication::processEvents();
    s.dialogs.in = nullptr;
    return 0;
}
