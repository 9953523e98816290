// What the classroom commands (stamp, player, roll call) may ask of the window beside
// what every tool may: the dialogs, the list reader and the classroom's own choices.
#pragma once

#include "platform/Dialogs.h"
#include "scene/Host.h"

#include <QPoint>
#include <QString>

class ListReader;

// The choices the classroom commands keep between commands.
struct ClassroomState {
    // The font dialog keeps its last confirmed choice: the stamp's and the player's font.
    FontChoice FontDialog1{QStringLiteral("黑体"), 28, clRed, 0};
    // The display size the teacher chose ("显示大小"): the classroom's text is drawn this
    // many times its size.
    qreal UiScale = 1.0;
    // The font dialog's choice at the display size: what the stamp and the player draw in.
    FontChoice shownFont() const
    {
        FontChoice f = FontDialog1;
        f.Size = qRound(f.Size * UiScale);
        return f;
    }
};

class ClassroomHost : public Host, public ClassroomState {
public:
    virtual Dialogs &dialogs() = 0;
    // Reads list files for the classroom commands without holding up the window.
    virtual ListReader &listReader() = 0;
    // Where the class lists, the lesson and the roll call's files live; ends in a
    // separator.
    virtual QString dataDir() const = 0;
    // Where the pointer was last seen on the overlay: the stamp goes there.
    virtual QPoint lastPointer() const = 0;
};
