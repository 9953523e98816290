// The bookkeeping of touches a desktop takes back before their frame.
#include "UnseenTouches.h"

void UnseenTouches::down(int id, const QPoint &pos, bool onWindow)
{
    m_down.insert(id);
    if (onWindow)
        m_landed.push_back(pos);
    m_stepWaiting = true;
}

void UnseenTouches::up(int id)
{
    m_down.erase(id);
    m_stepWaiting = true;
}

void UnseenTouches::frame()
{
    if (m_stepWaiting)
        m_delivered = true;
    m_stepWaiting = false;
    // Every finger is up: the next touch begins a sequence of its own.
    if (m_down.empty())
        reset();
}

std::vector<QPoint> UnseenTouches::cancel()
{
    std::vector<QPoint> taken;
    if (!m_delivered && m_landed.size() >= 2)
        taken = m_landed;
    reset();
    return taken;
}

void UnseenTouches::reset()
{
    m_down.clear();
    m_landed.clear();
    m_stepWaiting = false;
    m_delivered = false;
}
