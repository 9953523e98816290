// A host with no window, for tool steps on a scene in unit tests: tools that need
// widgets (text boxes) get none; the capture and the classroom commands, which have
// hosts of their own, are not used with it.
#pragma once

#include "app/GestureState.h"
#include "platform/Canvas.h"
#include "scene/Host.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"
#include "shapes/ShapeTools.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

class BareHost : public Host, public OpenGesture, public ShapeToolState {
public:
    // The picture is the desktop's snapshot; the pen is blue and 3 pixels wide.
    explicit BareHost(const QImage &picture) : m_scene(*this)
    {
        ScreenRect = {0, 0, picture.width(), picture.height()};
        m_scene.start(picture);
        canvas().Pen.Color = clBlue;
        canvas().Pen.Width = 3;
    }

    Scene &scene() override { return m_scene; }
    QWidget *overlay() override { return nullptr; }
    void showNotice(const QString &text) override { notices.push_back(text); }
    QLineEdit *newTextBox(int, int) override { return nullptr; }
    bool pressTool(ToolHandler &tool, int x, int y) { return OpenGesture::pressTool(tool, *this, x, y); }

    // A primary-button gesture through one tool, as the window hands it on.
    void gesture(ToolHandler &tool, const std::vector<QPoint> &path)
    {
        LastX = path.front().x();
        LastY = path.front().y();
        pressTool(tool, LastX, LastY);
        for (std::size_t i = 1; i < path.size(); ++i) {
            tool.Move(*this, ssLeft, path[i].x(), path[i].y());
            LastX = path[i].x();
            LastY = path[i].y();
        }
        tool.Release(*this, path.back().x(), path.back().y());
        Pressed = false;
        PenDown = false;
    }

    // The page drawn from scratch: its background, then every item oldest first.
    QImage fromScratch()
    {
        QImage out = m_scene.image().copy();
        RasterCanvas c(&out);
        if (BoardMode) {
            out.fill(m_scene.page().fill == clBlack ? Qt::black : Qt::white);
        } else {
            out = Background.copy();
            c.setTarget(&out);
        }
        Shapes->DrawAll(c);
        return out;
    }

    // The page's items, oldest first.
    std::vector<Unit *> items() const { return Shapes->Items(); }

    std::vector<QString> notices;

private:
    Scene m_scene;
};
