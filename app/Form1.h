// The overlay window: the working state every tool shares and one handler per event.
// Handlers only dispatch; the tools' steps live in shapes/, capture/ and classroom/.
#pragma once

#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class QAction;
class Unit;
class UnitLink;
class PicturePanel;
class RollCall;

// Tool codes.
enum ToolCode {
    ToolMove = 1,
    ToolLine = 2,
    ToolRect = 3,
    ToolPen = 4,
    ToolEllipse = 6,
    ToolText = 7,
    ToolChain = 8,
    ToolArrow = 9,
    ToolCapture = 10,
};

class TForm1 : public QWidget {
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
    };

    explicit TForm1(const Options &options);
    ~TForm1() override;

    // ---- working state ----
    int Tool = 0;
    bool Pressed = false;
    Unit *CurrentShape = nullptr;
    UnitLink *Shapes = nullptr;
    int LastX = 0, LastY = 0;
    int CaptureCount = 0;
    int GrabX = 0, GrabY = 0, StartLeft = 0, StartTop = 0, StartWidth = 0, StartHeight = 0, DragMode = 0;

    QImage Background;
    TRect ScreenRect;
    QLineEdit *EditBox = nullptr;
    bool BoardMode = false;
    bool PenDown = false;
    bool ShapeToolChosen = false;
    bool ChainDone = false;
    bool TextArmed = false;
    bool RubberBand = false;
    TPoint RubberStart, RubberEnd;
    TPoint ChainPoint;
    QString ExeDir;
    QString CaptureFileName;

    // The colour and font dialogs keep their last confirmed choice.
    TColor ColorDialog1Color = clBlack;
    FontChoice FontDialog1{QStringLiteral("黑体"), 28, clRed, 0};

    QMenu *PopupMenu1 = nullptr;
    // Every picture panel made by a capture, oldest first.
    std::vector<QPointer<PicturePanel>> Panels;

    // ---- services ----
    RasterCanvas &canvas() { return m_canvas; }
    QImage &canvasImage() { return m_image; }
    Dialogs &dialogs() { return *m_dialogs; }
    QAction *menuAction(const char *componentName) const;
    bool captureStorageChecked() const;
    // What the teacher sees: the canvas with the text boxes and picture panels on it,
    // at full device resolution.
    QImage composedScreen() const;
    RollCall *rollCall() const { return m_rollCall.get(); }
    void setRollCall(std::unique_ptr<RollCall> r);

    // ---- overlay operations ----
    void RestoreBackground();
    // Snapshot, then every shape oldest first. Only the areas that changed since the
    // last repaint are rebuilt; everywhere else the canvas already shows exactly that.
    void Repaint();
    // Every shape drawn over the canvas as it is, oldest first. Drawing stops at the
    // changed areas too: elsewhere the shapes are already on top.
    void DrawShapes();
    // Areas where the canvas may differ from the snapshot with every shape on it,
    // besides what the canvas itself recorded since the last repaint (a moved or
    // removed shape's old place, for instance).
    QRegion Dirty;
    // The pixels under a drag outline, put back before the outline moves on.
    QImage PreviewStrip;
    QRect PreviewRect;
    // A tool key pressed during a gesture; it takes effect at the release (0: none).
    int PendingTool = 0;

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
    void N14Click(); // move
    void DeleteClick();
    void N22Click(); // help
    void N26Click(); // about
    void N1Click();  // exit

    // ---- picture panel handlers (x, y in the panel's own pixels) ----
    void Image0MouseDown(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image0MouseMove(PicturePanel *sender, TShiftState shift, int x, int y);
    void Image0MouseUp(PicturePanel *sender, TMouseButton button, TShiftState shift, int x, int y);

    // Pen width of a width item, for the menu and its tests.
    void setPenWidth(int width, const char *item);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void buildMenu();
    // Runs a menu command after ending a roll call in progress.
    void interruptRollCall();
    RollCall &ensureRollCall();
    void warmUpDrawing();
    void finishOpenGesture();

    QImage m_image;
    RasterCanvas m_canvas;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs *m_dialogs = nullptr;
    std::unique_ptr<RollCall> m_rollCall;
    bool m_destroyed = false;
};
