// The help page behind "使用说明": what each menu item does, every key, the touch
// gestures and where the files are, in large text over the overlay.
#pragma once

#include <QFrame>
#include <QString>

class QTextBrowser;
struct MenuEntry;

// What the page says of the places on this machine.
struct HelpFacts {
    QString dataDir; // the folder of class lists, captures and rounds
};

// What the menu row named `name` does, in a sentence; empty for separators and for a
// row whose submenu says it all.
QString helpForMenuItem(const char *name);
// The shortcut label of a key as the page shows it ("Ctrl+Z", "PageDown", "Shift+F5").
QString helpKeyLabel(int key, Qt::KeyboardModifiers modifiers);
// The whole page as rich text, built from the menu table and the page keys.
QString helpPageHtml(const HelpFacts &facts);

// A child of the overlay, so it stays on the overlay's screen and is never part of a
// picture the program saves, copies or captures (those take only the canvas, text
// boxes and panels). Esc or its close button takes it away.
class HelpPage : public QFrame {
    Q_OBJECT
public:
    // `scale`: the display size, which the text and the close button grow with.
    HelpPage(QWidget *overlay, const QString &html, qreal scale = 1.0);
    QString text() const;
    void setScale(qreal scale);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void place();
    QTextBrowser *m_view;
};
