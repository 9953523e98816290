// Touches a desktop took back before the toolkit delivered any of them: fed with a
// seat's touch events as they come, it tells at a cancel whether fingers landed on the
// window and were taken away unseen. It knows no compositor and no window.
#pragma once

#include <QPoint>
#include <set>
#include <vector>

class UnseenTouches {
public:
    // A touch goes down at `pos`; `onWindow`: on the window being watched.
    void down(int id, const QPoint &pos, bool onWindow);
    void up(int id);
    // The events since the last frame are one step of the hand: the toolkit delivers them
    // now, so nothing of this sequence is unseen any more.
    void frame();
    // The desktop took the touches. Where the fingers on the window landed, first first,
    // when at least two did and the toolkit delivered none of the sequence (it drops
    // touches still waiting for their frame and tells nobody); empty otherwise.
    std::vector<QPoint> cancel();
    // The seat lost its touch screen: whatever was down is forgotten.
    void reset();

private:
    std::set<int> m_down;           // touches of the sequence still down
    std::vector<QPoint> m_landed;   // where its touches on the window went down
    bool m_stepWaiting = false;     // events wait for a frame
    bool m_delivered = false;       // a frame of the sequence has passed
};
