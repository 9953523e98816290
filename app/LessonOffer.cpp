// The offer line: a small frame over the overlay, placed like the notice line but just
// below it, so a notice and the offer can show together.
#include "LessonOffer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

// Starts hidden and is shown by offer(). The frame and its buttons take no focus, so the keyboard
// stays where the teacher is working.
LessonOffer::LessonOffer(QWidget *overlay) : QFrame(overlay)
{
    setObjectName(QStringLiteral("LessonOffer"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("#LessonOffer { background: rgba(40, 40, 40, 230); border-radius: 6px; }"
                                 "QLabel { color: white; } QToolButton { color: white; border: none; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    auto *question = new QLabel(QCoreApplication::translate("LessonOffer", "恢复上次课堂的批注？"), this);
    QFont f(QStringLiteral("黑体"));
    f.setPointSize(16);
    question->setFont(f);
    m_accept = new QPushButton(QCoreApplication::translate("LessonOffer", "恢复 (Ctrl+R)"), this);
    m_accept->setObjectName(QStringLiteral("LessonOfferAccept"));
    m_accept->setFocusPolicy(Qt::NoFocus);
    auto *dismiss = new QToolButton(this);
    dismiss->setObjectName(QStringLiteral("LessonOfferDismiss"));
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setToolTip(QCoreApplication::translate("LessonOffer", "不恢复"));
    dismiss->setFocusPolicy(Qt::NoFocus);
    row->addWidget(question);
    row->addWidget(m_accept);
    row->addWidget(dismiss);
    // A shortcut of this line works only while the line shows.
    auto *key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), this);
    // The key works from anywhere in the window, which it must, as nothing in this line can hold
    // the focus.
    key->setContext(Qt::WindowShortcut);
    // Shared by the key and the button. The line hides before the signal goes out, so it is
    // already gone when the receiver acts.
    const auto accept = [this] {
        hide();
        emit accepted();
    };
    connect(key, &QShortcut::activated, this, accept);
    connect(m_accept, &QPushButton::clicked, this, accept);
    connect(dismiss, &QToolButton::clicked, this, [this] {
        hide();
        emit dismissed();
    });
    // A child not hidden explicitly would appear together with its overlay.
    hide();
}

void LessonOffer::offer()
{
    QWidget *overlay = parentWidget();
    // The width must be settled before the line is centred: 500 pixels wide on a 1920 overlay, it
    // starts at 710.
    adjustSize();
    if (overlay)
        move((overlay->width() - width()) / 2, 64);
    show();
    raise();
}
