// The overlay window: the working state every tool shares and one handler per event.
// Handlers only dispatch; the tools' steps live in shapes/, capture/ and classroom/.
#pragma once

#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"
#include "GestureState.h"
#include "capture/CaptureHost.h"
#include "classroom/ClassroomHost.h"
#include "scene/Host.h"
#include "shapes/ShapeTools.h"
#include "PageKeyLatch.h"

#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class QAction;
class PageTurner;
class ReturnButton;
class GlobalKey;
class QTabletEvent;
class TouchClock;
class TouchGestures;
class TouchHands;
class WaylandTouchWatch;
class HandInk;
struct HandStep;
class MenuLiftGuard;
class Toolbar;
class ToolCursor;
struct TouchAction;
class PicturePanel;
class RollCall;
class QScreen;
class Scene;
class NoticeLine;
class ListReader;
class CoverWatch;
class LessonOffer;
class LessonSession;

class TForm1 : public QWidget, public ClassroomHost, public CaptureHost, public GestureState, public ShapeToolState {
    Q_OBJECT
public:
    struct Options {
        // The start-up snapshot. Null: grab the primary screen (black if that fails).
        QImage background;
        // Where data files and auto-saved captures live; must end in a separator.
        QString exeDir;
        // Null: Qt dialogs owned by the window.
        Dialogs *dialogs = nullptr;
        // Show the window at once (the program does; widget tests may not need to).
        bool show = true;
        // The screen to cover. Null: the one under the pointer (X11), or the primary one.
        QScreen *screen = nullptr;
        // The clock of touch gestures; null: the steady clock.
        TouchClock *touchClock = nullptr;
        // Whether a touch screen is present; unset: ask Qt's input devices.
        std::optional<bool> touchScreen;
        // What the timer does at its end; null: the desktop's alarm sound.
        std::function<void()> timerRing;
        // Handed the window's handler of fingers the desktop took before Qt delivered any
        // of them (where they landed); null: the Wayland seat's watch calls it.
        std::function<void(std::function<void(const std::vector<QPoint> &)>)> touchesTaken;
    };

    explicit TForm1(const Options &options);
    ~TForm1() override;

    QMenu *PopupMenu1 = nullptr;
    // Every picture panel made by a capture, oldest first.
    std::vector<QPointer<PicturePanel>> Panels;

    // ---- what the tools ask of the window ----
    Scene &scene() override { return *m_scene; }
    Dialogs &dialogs() override { return *m_dialogs; }
    QWidget *overlay() override { return this; }
    QImage composedScreen() const override;
    QString dataDir() const override { return ExeDir; }
    QPoint lastPointer() const override { return QPoint(LastX, LastY); }
    bool captureStorageChecked() const override;
    void showNotice(const QString &text) override;
    QLineEdit *newTextBox(int x, int y) override;
    void addPanel(PicturePanel *panel) override;

    QAction *menuAction(const char *componentName) const;
    RollCall *rollCall() const { return m_rollCall.get(); }
    QScreen *overlayScreen() const { return m_screen; }
    // Takes the screen back from another program's full-screen window; null when the
    // window is not shown. Desktop mode turns it off.
    CoverWatch *coverWatch() const { return m_coverWatch; }
    void setRollCall(std::unique_ptr<RollCall> r);
    NoticeLine *noticeLine() const { return m_notice; }
    // Reads list files for the classroom commands without holding up the window.
    ListReader &listReader() override { return *m_listReader; }
    void openMenuAt(const QPoint &globalPos) override;

    // The object that carries out a tool code (null for none).
    ToolHandler *toolFor(int code) const;
    // What a menu row with a tool code does (the eraser, the highlighter, the laser).
    void chooseTool(int code);

    // The last thing the notice line said.
    const QString &lastNotice() const { return m_lastNotice; }

    // ---- overlay operations (the scene's, for the page on screen) ----
    void RestoreBackground();
    void Repaint();
    void DrawShapes();

    // ---- pointer handlers ----
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TShiftState shift, int x, int y);
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void FormDblClick();

    // ---- menu handlers ----
    void N4Click();  // clear
    void N7Click();  // pen width 10
    void N8Click();  // 5
    void N9Click();  // 3
    void N10Click(); // 2
    void N11Click(); // 1
    void N5Click();  // pen colour
    void N16Click(); // curve
    void N23Click(); // closed line
    void LineClick();
    void RecttClick();
    void N18Click(); // ellipse
    void N24Click(); // arrow
    void N19Click(); // text
    void N15Click(); // whiteboard
    void N20Click(); // blackboard
    void N34Click(); // capture
    void N12Click(); // save
    void N27Click(); // key-point stamp
    void N30Click(); // play key points
    void N31Click(); // play file
    void N28Click(); // roll call
    void N33Click(); // font settings
    void N35Click(); // capture storage toggle
    // The roll call's class, absence marks and rounds, at the end of "课堂管理".
    void ChooseClassClick();
    void AbsentClick();
    void RestartRoundClick();
    void TimerClick(); // the countdown timer, at the end of "课堂管理"
    void N14Click(); // move
    void DeleteClick(); // undo
    void RedoClick();
    void SwitchScreenClick(); // the next screen, with its own snapshot and ink
    void CopyScreenClick();
    void ToolbarClick(); // show or hide the toolbar
    // Presentation aids over the overlay, each on and off again.
    void SpotlightClick();
    void CurtainClick();
    void MagnifierClick();
    // Ink to shape: every pen stroke that is clearly a shape becomes one.
    void InkToShapeClick();
    // The brush tip (笔锋) for the pen on and off, kept in the settings file.
    void BrushTipClick();
    bool brushTipOn() const;
    void setBrushTip(bool on);
    // Several writers: every finger on the touch screen writes its own stroke.
    void MultiWriterClick();
    bool multiWriter() const;
    void N22Click(); // help
    void N25Click(); // the help page
    void N26Click(); // about
    void N1Click();  // exit
    // Board pages: a new page after the one on screen, the previous and the next one.
    void NewBoardPageClick();
    void PrevBoardPageClick();
    void NextBoardPageClick();
    // The lesson as a PDF and a folder of pictures, where the save dialog says.
    void ExportLessonClick();
    // "显示大小" (app/DisplaySize.cpp): the menu, the toolbar, the notice line, the help
    // page and the classroom's text at 1, 1.5 or 2 times their usual size.
    void DisplaySize10Click();
    void DisplaySize15Click();
    void DisplaySize20Click();
    // Takes the display size at once and remembers it in the settings file.
    void setUiScale(qreal scale);

    // ---- the lesson (app/Lesson.cpp) ----
    // Starts keeping the lesson in the data folder (the program does it after the first
    // paint; nothing is kept without a data folder) and looks for the last one.
    void startLesson();
    LessonSession *lesson() const { return m_lesson.get(); }
    LessonOffer *lessonOffer() const { return m_lessonOffer; }

    // ---- the slide show beneath (app/SlideShow.cpp) ----
    void PrevPageClick(); // the slide show's previous page
    void NextPageClick(); // its next page
    void DesktopModeClick(); // the overlay steps aside for the live desktop
    // A page key for the slide show: the overlay steps aside, the key goes to the
    // desktop, and the overlay comes back on the new slide with that slide's ink. Where
    // the desktop lets no program send keys, the overlay says so and goes into desktop
    // mode instead, for the teacher to turn the page and start the program again.
    void turnPage(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool turningPage() const;
    // Back from the desktop (the program was started again): a new snapshot, the
    // matching slide's ink, the overlay on top with the keyboard. A start that named
    // another screen brings the overlay there, to that screen's own page.
    void comeBack(QScreen *to = nullptr);
    bool inDesktopMode() const { return m_desktopMode; }

    // ---- picture panel handlers (x, y in the panel's own pixels) ----
    void Image0MouseDown(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y) override;
    void Image0MouseMove(PicturePanel *sender, TShiftState shift, int x, int y) override;
    void Image0MouseUp(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y) override;

    // Pen width of a width item, for the menu and its tests.
    void setPenWidth(int width, const char *item);

    // ---- touch panels (Form1Touch.cpp) ----
    // Opens the command menu at a point of the overlay; opened by touch, its items are
    // tall enough for a finger.
    void showMenuAt(const QPoint &pos, bool byTouch);
    Toolbar *toolbar() const { return m_toolbar; }
    // The settings file in the data folder (empty without one).
    QString settingsPath() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;

private:
    // Touch panels (Form1Touch.cpp).
    void setUpTouch(const Options &options);
    void tearDownTouch();
    void touchActions(const std::vector<TouchAction> &actions);
    void handSteps(const std::vector<HandStep> &steps);
    void paintHands(QPainter &painter, const QRect &area);
    void armTouchWake();
    void touchTakeBack();
    void touchTakenUnseen(const std::vector<QPoint> &points);
    // The primary button's press with the tool of `toolCode`.
    void pressWith(int toolCode, int x, int y);

    void FormCreate();
    void FormDestroy();
    void buildMenu();
    // The menu's font, icons and rows at a display size.
    void scaleMenu(qreal scale);
    // The display size on every widget it reaches, without remembering it.
    void applyUiScale(qreal scale);
    // The display size the settings file remembers, if it is one offered.
    void loadUiScale();
    // Runs a menu command after ending a roll call in progress.
    void interruptRollCall();
    RollCall &ensureRollCall();
    void warmUpDrawing();
    // Covers `to` with a new snapshot of it. The page on screen goes along when
    // `carryPage` (its items stretched if the size changed); otherwise it is kept for
    // this screen and `to`'s own page comes back.
    void moveToScreen(QScreen *to, bool carryPage);
    void watchScreen();
    // The snapshot as the canvas needs it: exactly `deviceSize` (black where the grab gave
    // nothing, or gave another size), RGB32, with the screen's ratio.
    static QImage fittedSnapshot(const QImage &shot, const QSize &deviceSize, qreal ratio);
    void finishOpenGesture();
    // After undo or redo: the newest item is current, the newest text box the one edited.
    void afterHistoryStep();
    // The overlay leaves the screen (unmapped when this returns) / comes back over a new
    // snapshot of the desktop with the keyboard.
    void stepAside();
    void showOverSnapshot(const QImage &snapshot);
    void enterDesktopMode();
    // While the overlay is hidden over a show: the return button at the screen's edge
    // and the return hot key; taken away (button unmapped) before any screen grab.
    void offerWayBack();
    void withdrawWayBack();
    // What the tool chosen before showed over the canvas goes when another is chosen.
    void toolLeft(int before);

    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<LessonSession> m_lesson;
    LessonOffer *m_lessonOffer = nullptr;
    QString m_exportPdf, m_exportPictures; // where the export under way writes
    // The notice of the board page on screen ("白板 第 2/3 页").
    void sayBoardPage();
    QPointer<QScreen> m_screen;
    QString m_screenKey;
    QMetaObject::Connection m_screenWatch;
    std::map<int, std::unique_ptr<ToolHandler>> m_tools;
    // The tool whose gesture is open, which gets its moves and release.
    ToolHandler *m_gesture = nullptr;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs *m_dialogs = nullptr;
    std::unique_ptr<RollCall> m_rollCall;
    NoticeLine *m_notice = nullptr;
    ListReader *m_listReader = nullptr;
    CoverWatch *m_coverWatch = nullptr;
    QString m_lastNotice;
    bool m_destroyed = false;
    std::unique_ptr<PageTurner> m_pageTurner;
    PageKeyLatch m_pageKeys; // the page key held down on the overlay
    std::unique_ptr<ReturnButton> m_returnButton;
    std::unique_ptr<GlobalKey> m_returnKey;
    QString m_wayBackNotice; // said once the overlay is back
    bool m_returnKeyReported = false;
    bool m_desktopMode = false;
    // A page key that could not be sent: the notice is up, desktop mode follows.
    bool m_goingAside = false;

    // Touch panels: the gesture machine, its clock, the toolbar, and where the
    // drawing touch went (a picture panel, or the overlay with which tool).
    std::unique_ptr<TouchGestures> m_touch;
    // Palms and writing fingers, sorted out before the gesture machine, and their ink.
    std::unique_ptr<TouchHands> m_hands;
    std::unique_ptr<HandInk> m_handInk;
    // On Wayland: fingers the desktop took before Qt delivered any of them.
    std::unique_ptr<WaylandTouchWatch> m_touchWatch;
    double m_palmMm = 0; // a contact this wide is a palm (the settings file may say); 0: none
    std::unique_ptr<TouchClock> m_ownTouchClock;
    std::function<void()> m_timerRing;
    ToolCursor *m_toolCursor = nullptr;
    TouchClock *m_touchClock = nullptr;
    Toolbar *m_toolbar = nullptr;
    QPointer<PicturePanel> m_touchPanel;
    QPoint m_touchStart; // where the drawing touch went down, in overlay pixels
    int m_touchTool = 0; // 0: the current tool; -1: a picture panel
    bool m_touchDown = false;
    // The menu a long press opened ignores the lift of that touch.
    MenuLiftGuard *m_menuLift = nullptr;
};
