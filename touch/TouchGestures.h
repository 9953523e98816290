// What a hand on a touch panel means: a state machine fed with touch points and times
// that turns them into pointer steps (press, move, release), a taken-back stroke, the
// menu after a long press, and undo or redo after a two- or three-finger tap.
// It knows no window and no clock; the window feeds it and carries out its answers.
#pragma once

#include <QPoint>
#include <optional>
#include <set>
#include <map>
#include <vector>

struct TouchPoint {
    enum State { Pressed, Moved, Stationary, Released };
    int id = 0;
    QPoint pos; // logical pixels of the overlay
    State state = Stationary;
    // The contact's larger diameter in logical pixels; 0 where the panel reports none.
    double contact = 0;
};

struct TouchAction {
    enum Kind {
        Press,    // the primary pointer goes down at pos
        Move,     // ... moves to pos
        Release,  // ... goes up at pos
        TakeBack, // the stroke begun by the press is dropped, leaving nothing
        Menu,     // open the command menu at pos
        Undo,
        Redo,
    };
    Kind kind;
    QPoint pos;
    bool operator==(const TouchAction &o) const { return kind == o.kind && pos == o.pos; }
};

class TouchGestures {
public:
    // A touch held within kHoldSlop px for kHoldMs opens the menu.
    static constexpr int kHoldMs = 600;
    static constexpr double kHoldSlop = 8;
    // A second touch within kSecondMs of the first, before the first moved kSecondSlop
    // px, makes a gesture instead of a stroke.
    static constexpr int kSecondMs = 150;
    static constexpr double kSecondSlop = 16;
    // A gesture is a tap when every finger is down and up within kTapMs, none moving
    // kTapSlop px or more.
    static constexpr int kTapMs = 250;
    static constexpr double kTapSlop = 16;

    // One event's points (every point down, as Qt reports them), at time `now` in ms.
    std::vector<TouchAction> feed(const std::vector<TouchPoint> &points, long long now);
    // Time has passed without an event: the long press may be due.
    std::vector<TouchAction> tick(long long now);
    // When tick() must be called next, if ever.
    std::optional<long long> deadline() const;
    // Starts afresh (a new touch sequence, a pen): an open stroke is finished where it was.
    std::vector<TouchAction> cancel();
    // The system took the touches away at `now`. KWin does so the moment a third finger
    // lands near two others within a quarter second (it keeps such touches for its own
    // gestures), and the program then sees no more of them: a cancel that comes while
    // one or two fingers of what can still be a tap are down is that three-finger tap.
    // Any other cancel is cancel().
    std::vector<TouchAction> takenAway(long long now);
    // Two or more fingers that landed at `at` in one frame were taken away before Qt
    // delivered any of them (Qt then tells nothing; the window learns it from the seat
    // itself): that is the three-finger tap, unless touches of ours are still down.
    std::vector<TouchAction> takenUnseen(const QPoint &at);
    bool idle() const { return m_mode == Idle; }

private:
    enum Mode { Idle, Stroke, Gesture, Draining };
    void pointDown(const TouchPoint &p, long long now, std::vector<TouchAction> &out);
    void pointMoved(const TouchPoint &p, std::vector<TouchAction> &out);
    void pointUp(const TouchPoint &p, long long now, std::vector<TouchAction> &out);

    Mode m_mode = Idle;
    long long m_start = 0;      // when the first touch went down
    int m_primary = -1;         // the drawing touch
    QPoint m_primaryStart, m_primaryPos;
    double m_primaryTravel = 0; // farthest from its start so far
    bool m_holdPossible = false;
    // Gesture: each finger's start; whether it is still a tap; how many fingers took part.
    std::map<int, QPoint> m_fingers;
    bool m_tap = false;
    int m_fingerCount = 0;
    // Every touch still down (the ignored ones too): the machine is idle only when none is.
    std::set<int> m_down;
};
