// The notice line: a label over the overlay, sized to its text and put back at the top
// centre each time it speaks.
#include "NoticeLine.h"

#include "DisplaySize.h"

#include <QFont>

// Each notice restarts a single-shot timer whose timeout hides the label, so a newer sentence gets
// its full duration. Mouse events pass through to what lies beneath, and scaling restyles the
// label in place.
NoticeLine::NoticeLine(QWidget *overlay) : QLabel(overlay)
{
    setObjectName(QStringLiteral("NoticeLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setScale(1.0);
    hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void NoticeLine::setScale(qreal scale)
{
    m_scale = scale;
    QFont f(QStringLiteral("黑体"));
    f.setPointSize(16);
    setFont(DisplaySize::scaled(f, scale));
    setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(40, 40, 40, 220); "
                                 "border-radius: %1px; padding: %2px %3px; }")
                      .arg(qRound(6 * scale))
                      .arg(qRound(6 * scale))
                      .arg(qRound(16 * scale)));
    // A hidden notice needs no move here, since the next say() places it with the new font and
    // padding.
    if (isVisible())
        place();
}

void NoticeLine::say(const QString &text)
{
    setText(text);
    place();
    show();
    raise();
    m_timer.start(m_durationMs);
}

void NoticeLine::place()
{
    QWidget *overlay = parentWidget();
    if (!overlay)
        return;
    // Must come before width() is read, which otherwise still reflects the previous text or scale.
    adjustSize();
    // Text wider than the overlay is cut off rather than wrapped; a 300-pixel notice on a
    // 1000-pixel overlay starts at x 350.
    const int w = std::min(width(), overlay->width());
    resize(w, height());
    move((overlay->width() - w) / 2, qRound(12 * m_scale));
}
