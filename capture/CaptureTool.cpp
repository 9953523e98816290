// Region capture: the rubber band is drawn by inverting the canvas, so drawing the same
// outline again removes it and nothing needs to be saved underneath. At release the
// framed part of what the teacher sees becomes a picture panel, optionally saved.
#include "CaptureTool.h"

#include "CaptureGeometry.h"
#include "PicturePanel.h"
#include "platform/DevicePixels.h"
#include "scene/Scene.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/SaveFile.h"
#include "platform/SystemError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

using namespace CaptureGeometry;
using namespace CaptureTool;

bool RegionCaptureTool::Press(Host &form, int x, int y)
{
    m_capture.RubberBand = true;
    m_capture.RubberStart = m_capture.RubberEnd = {x, y};
    Canvas &c = form.canvas();
    c.Brush.SetStyle(bsClear);
    c.Pen.Mode = pmNot;
    c.Rectangle(x, y, x, y);
    return true;
}

void RegionCaptureTool::Move(Host &form, TShiftState, int x, int y)
{
    if (!m_capture.RubberBand)
        return;
    Canvas &c = form.canvas();
    c.Rectangle(m_capture.RubberStart.x, m_capture.RubberStart.y, m_capture.RubberEnd.x, m_capture.RubberEnd.y);
    c.Rectangle(m_capture.RubberStart.x, m_capture.RubberStart.y, x, y);
    m_capture.RubberEnd = {x, y};
}

void RegionCaptureTool::Release(Host &form, int x, int y)
{
    Canvas &c = form.canvas();
    // The outline is removed where it was last drawn, which need not be the release
    // point; the capture itself takes the release point.
    if (m_capture.RubberBand)
        c.Rectangle(m_capture.RubberStart.x, m_capture.RubberStart.y, m_capture.RubberEnd.x, m_capture.RubberEnd.y);
    m_capture.RubberBand = false;
    m_capture.RubberEnd = {x, y};
    // Later strokes and shapes draw in their colour again.
    c.Pen.Mode = pmCopy;

    const TRect framed = framedRect(m_capture.RubberStart, m_capture.RubberEnd);
    if (isEmptyCapture(framed))
        return;
    const QImage picture = cutPicture(m_capture.composedScreen(), framed);

    auto *panel = new PicturePanel(&m_capture, picture);
    panel->setGeometry(0, 0, captureWidth(framed), captureHeight(framed));
    panel->show();
    m_capture.addPanel(panel);

    if (!m_capture.captureStorageChecked())
        return;
    const SavedCapture saved = saveNumbered(m_capture.dataDir(), m_capture.CaptureCount, picture);
    m_capture.CaptureCount = saved.number;
    m_capture.CaptureFileName = saved.fileName;
    if (!saved.ok) {
        std::fprintf(stderr, "quorvel: capture not saved to %s: %s\n", qPrintable(saved.fileName),
                     qPrintable(saved.error));
        form.showNotice(QCoreApplication::translate("CaptureTool", "采集的图片没有保存到文件夹“%1”：%2")
                       .arg(QDir::toNativeSeparators(QFileInfo(saved.fileName).absolutePath()), saved.error));
    }
}

namespace CaptureTool {

QImage cutPicture(const QImage &screen, const TRect &framed)
{
    if (isEmptyCapture(framed) || screen.isNull())
        return {};
    const qreal ratio = screen.devicePixelRatio();
    const QRect device =
        scaledToDevice(QRect(framed.Left, framed.Top, captureWidth(framed), captureHeight(framed)), ratio);
    // A capture of the whole screen shares the composed picture instead of copying it.
    QImage picture = device == screen.rect() ? screen : screen.copy(device);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

SavedCapture saveNumbered(const QString &dir, int last, const QImage &picture)
{
    SavedCapture result;
    result.number = last;
    // A link is a name in use even when it leads nowhere: writing through it would put
    // the picture somewhere else, and creating the file fails anyway.
    const auto taken = [&dir](int n) {
        const QFileInfo f(dir + captureFileName(n));
        return f.exists() || f.isSymLink();
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "BMP")) {
            result.number = nextFreeNumber(result.number, taken);
            result.fileName = dir + captureFileName(result.number);
            result.error = QCoreApplication::translate("CaptureTool", "图片无法编码");
            return result;
        }
    }
    for (;;) {
        result.number = nextFreeNumber(result.number, taken);
        result.fileName = dir + captureFileName(result.number);
        // A name that appeared since the look, links included, is never replaced: the
        // next number is tried. A failed write leaves nothing, so it never blocks its
        // number with half a picture.
        const int error = saveFileAtomically(result.fileName, bytes, SaveMode::NewName);
        if (error == EEXIST)
            continue;
        if (error) {
            result.error = systemErrorText(error);
            return result;
        }
        result.ok = true;
        return result;
    }
}

} // namespace CaptureTool
