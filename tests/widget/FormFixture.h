// Shared fixture for widget tests: a TForm1 on the offscreen platform over a known
// background, a scripted dialog seam, and helpers that send real Qt mouse events.
#pragma once

#include "app/Form1.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

// Answers every dialog from queues the test fills; records what was asked.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<std::optional<TColor>> colors;       // nullopt = cancel
    std::deque<std::optional<FontChoice>> fonts;
    std::deque<QString> openNames;                  // empty = cancel
    std::deque<QString> saveNames;
    std::deque<bool> pageAnswers;                   // default: true (OK)
    QStringList messages;                           // showMessage texts
    QStringList errorBoxes;                         // "caption: text"
    QStringList filters;                            // "filter|defaultExt" asked
    QStringList proposedSaveNames;                  // the name each save dialog started with
    int pagePrompts = 0;
    std::function<void()> onMessage;                // runs inside showMessage
    // Answers to the absence dialog: the marks to confirm, or nullopt to cancel.
    std::deque<std::optional<std::vector<bool>>> absentAnswers;
    std::vector<QStringList> absentAsked;           // the names each time it was shown
    std::vector<std::vector<bool>> absentShown;     // the marks it started from

    bool chooseColor(TColor &c) override
    {
        if (colors.empty() || !colors.front()) {
            if (!colors.empty())
                colors.pop_front();
            return false;
        }
        c = *colors.front();
        colors.pop_front();
        return true;
    }
    bool chooseFont(FontChoice &f) override
    {
        if (fonts.empty() || !fonts.front()) {
            if (!fonts.empty())
                fonts.pop_front();
            return false;
        }
        f = *fonts.front();
        fonts.pop_front();
        return true;
    }
    bool openFile(const QString &filter, const QString &ext, QString &name) override
    {
        filters << filter + QLatin1Char('|') + ext;
        if (openNames.empty() || openNames.front().isEmpty()) {
            if (!openNames.empty())
                openNames.pop_front();
            return false;
        }
        name = openNames.front();
        openNames.pop_front();
        return true;
    }
    bool saveFile(const QString &filter, const QString &ext, QString &name) override
    {
        filters << filter + QLatin1Char('|') + ext;
        proposedSaveNames << name;
        if (saveNames.empty() || saveNames.front().isEmpty()) {
            if (!saveNames.empty())
                saveNames.pop_front();
            return false;
        }
        name = saveNames.front();
        saveNames.pop_front();
        return true;
    }
    void showMessage(const QString &text) override
    {
        messages << text;
        if (onMessage)
            onMessage();
    }
    void messageBox(const QString &text, const QString &caption) override { errorBoxes << caption + QStringLiteral(": ") + text; }
    bool chooseAbsent(const QStringList &names, std::vector<bool> &absent) override
    {
        absentAsked.push_back(names);
        absentShown.push_back(absent);
        if (absentAnswers.empty() || !absentAnswers.front()) {
            if (!absentAnswers.empty())
                absentAnswers.pop_front();
            return false;
        }
        absent = *absentAnswers.front();
        absentAnswers.pop_front();
        return true;
    }
    bool pagePrompt(const QString &text) override
    {
        ++pagePrompts;
        messages << text;
        if (pageAnswers.empty())
            return true;
        const bool a = pageAnswers.front();
        pageAnswers.pop_front();
        return a;
    }
};

// A background whose every pixel differs from its neighbours' in a known way, so a
// restored area can be told from a painted one.
inline QImage testBackground(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7) & 0x7F, (y * 5) & 0x7F, ((x + y) * 3) & 0x7F);
    }
    return img;
}

inline QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { makeForm(); }
    void TearDown() override { form.reset(); }

    // The options of a test overlay: the test picture as its snapshot, the scripted
    // dialogs, hidden unless `show`. Tests change what they need and pass them to makeForm.
    // Without a data folder of its own a test gets an empty temporary one, so nothing it
    // saves lands in the folder the tests run from.
    TForm1::Options options(const QString &exeDir = QString(), bool show = false)
    {
        TForm1::Options o;
        o.background = testBackground(screenSize());
        o.exeDir = exeDir.isEmpty() ? defaultDataDir.path() + QLatin1Char('/') : exeDir;
        o.dialogs = &dialogs;
        o.show = show;
        return o;
    }
    // A new overlay in place of the last; a shown one paints its first frame from the
    // event loop.
    void makeForm(const TForm1::Options &o)
    {
        form.reset();
        form = std::make_unique<TForm1>(o);
    }
    void makeForm(const QString &exeDir = QString(), bool show = false) { makeForm(options(exeDir, show)); }

    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
              QWidget *target = nullptr)
    {
        QWidget *w = target ? target : form.get();
        const QPointF local(x, y);
        QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonPress, b, b, x, y); }
    void move(int x, int y, Qt::MouseButtons held = Qt::LeftButton) { send(QEvent::MouseMove, Qt::NoButton, held, x, y); }
    void release(int x, int y, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonRelease, b, Qt::NoButton, x, y); }
    void drag(int x1, int y1, int x2, int y2, int steps = 4)
    {
        press(x1, y1);
        for (int i = 1; i <= steps; ++i)
            move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        release(x2, y2);
    }

    // Every shape of the ring drawn over a copy of picture, without any restoring; the
    // ring's draw arms the text tool, which is put back.
    QImage drawAllOver(const QImage &picture)
    {
        QImage out = picture.copy();
        RasterCanvas c(&out);
        const bool armed = form->TextArmed;
        form->Shapes->DrawAll(c);
        form->TextArmed = armed;
        return out;
    }
    // The page on screen drawn from scratch: its background (the snapshot, or the
    // board's colour) and then every item.
    QImage fullRepaint()
    {
        if (!form->BoardMode)
            return drawAllOver(form->Background);
        QImage board(form->Background.size(), QImage::Format_RGB32);
        board.setDevicePixelRatio(form->Background.devicePixelRatio());
        board.fill(form->scene().page().fill == clBlack ? Qt::black : Qt::white);
        return drawAllOver(board);
    }

    QRgb pixel(int x, int y) const { return form->canvasImage().pixel(x, y); }
    QRgb bg(int x, int y) const { return form->Background.pixel(x, y); }

    QTemporaryDir defaultDataDir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};
