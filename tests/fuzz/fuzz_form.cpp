// Feeds random sequences of pointer events, menu commands, cancels and panel drags to
// the overlay and checks after every step that the shape ring is sound: its count
// matches a walk in both directions, every link is mutual and no shape stands twice.
// Leaks are caught by the leak checker when the window is destroyed.
#include "app/Form1.h"
#include "app/MenuTable.h"
#include "capture/PicturePanel.h"
#include "platform/Application.h"
#include "shapes/Unit.h"
#include "scene/UnitLink.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    Bytes *in = nullptr;
    QString dir;
    bool chooseColor(TColor &c) override
    {
        if (in->next() & 1)
            return false;
        c = TColor(in->next()) | TColor(in->next()) << 8 | TColor(in->next()) << 16;
        return true;
    }
    bool chooseFont(FontChoice &f) override
    {
        if (in->next() & 1)
            return false;
        f.Size = 1 + in->next() % 90;
        f.Style = in->next() & 15;
        return true;
    }
    bool openFile(const QString &, const QString &, QString &name) override
    {
        if (in->next() & 1)
            return false;
        name = dir + QStringLiteral("/missing.txt");
        return true;
    }
    bool saveFile(const QString &, const QString &, QString &name) override
    {
        if (in->next() & 1)
            return false;
        name = dir + QStringLiteral("/no/such/folder/screen.bmp");
        return true;
    }
    void showMessage(const QString &) override {}
    void messageBox(const QString &, const QString &) override {}
    bool pagePrompt(const QString &) override { return in->next() & 1; }
    bool chooseAbsent(const QStringList &names, std::vector<bool> &absent) override
    {
        if (in->next() & 1)
            return false;
        absent.assign(std::size_t(names.size()), false);
        for (std::size_t i = 0; i < absent.size(); ++i)
            absent[i] = in->next() & 1;
        return true;
    }
};

void checkRing(const UnitLink &ring)
{
    const int count = ring.Count();
    if (!ring.Head) {
        if (count != 0)
            std::abort();
        return;
    }
    std::set<const Unit *> shapes;
    std::set<const sUnit *> nodes;
    const sUnit *n = ring.Head;
    do {
        if (n->Next->Prev != n || n->Prev->Next != n || !n->Shape)
            std::abort();
        if (!nodes.insert(n).second || !shapes.insert(n->Shape).second)
            std::abort(); // a node or a shape met twice
        n = n->Next;
    } while (n != ring.Head && int(nodes.size()) <= count);
    int backwards = 0;
    n = ring.Head;
    do {
        ++backwards;
        n = n->Prev;
    } while (n != ring.Head && backwards <= count);
    if (int(nodes.size()) != count || backwards != count)
        std::abort();
}

Application *g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new Application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    FuzzDialogs dialogs;
    dialogs.in = &in;
    dialogs.dir = QDir::tempPath() + QStringLiteral("/quorvel-fuzz-none");
    TForm1::Options o;
    QImage bg(320, 240, QImage::Format_RGB32);
    bg.fill(qRgb(10, 120, 200));
    o.background = bg;
    o.exeDir = dialogs.dir + QLatin1Char('/');
    o.dialogs = &dialogs;
    o.show = false;
    {
        TForm1 form(o);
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
                if (e.handler && e.handler != &TForm1::N1Click && (!form.Pressed || shortcut))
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
            checkRing(*form.Shapes);
        }
    }
    QCoreApplication::processEvents();
    return 0;
}
