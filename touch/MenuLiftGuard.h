// Keeps a menu opened by a held finger (or pen) from taking that same touch's lift as a
// choice: Qt turns a touch over an open popup into mouse steps, and QMenu chooses the
// item under a release that follows a move with the button down.
#pragma once

#include <QObject>
#include <QPointer>

class QMenu;

class MenuLiftGuard : public QObject {
public:
    explicit MenuLiftGuard(QObject *parent = nullptr) : QObject(parent) {}
    // `menu` (and its submenus) has just been opened under a touch that is still down:
    // until that touch lifts, mouse steps made from a touch or a pen are kept from it.
    void arm(QMenu *menu);
    bool armed() const { return m_armed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_armed = false;
    QPointer<QMenu> m_menu;
};
