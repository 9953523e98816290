// Which hand a touch belongs to, before the gesture machine sees it: a palm (a contact
// wider than a finger) rubs out, and with several writers on each finger writes alone.
// Like the gesture machine it knows no window and no clock.
#pragma once

#include "TouchGestures.h"

#include <QPoint>
#include <map>
#include <optional>
#include <set>
#include <vector>

struct HandStep {
    enum Kind {
        PalmDown,   // a palm lands at pos, `diameter` across
        PalmMove,   // ... moves (and may have grown or shrunk)
        PalmUp,     // ... lifts
        WriterDown, // a writing finger lands at pos
        WriterMove,
        WriterUp,   // ... lifts: its stroke is done
        WriterDrop, // ... was held still: its stroke goes, leaving nothing
        Menu,       // open the command menu at pos
    };
    Kind kind;
    int id = 0;
    QPoint pos;
    int diameter = 0;
    bool operator==(const HandStep &o) const
    {
        return kind == o.kind && id == o.id && pos == o.pos && diameter == o.diameter;
    }
};

class TouchHands {
public:
    // As many fingers as two hands have write at once; more are ignored.
    static constexpr std::size_t kMaxWriters = 10;

    // A finger's contact is about a centimetre across; the side of a hand resting on the
    // panel three or more.
    static constexpr double kPalmMm = 30;
    // `mm` in the pixels of a screen `screenPixels` wide: by its physical width
    // `screenMm` where the screen reports one (above 0), by its dots per inch otherwise.
    // 0 mm: 0 (no palms).
    static double pixelsFor(double mm, double screenPixels, double screenMm, double dpi);

    // Touches whose contact is at least `pixels` wide are palms; 0: none is.
    void setPalmWidth(double pixels) { m_palmWidth = pixels; }
    double palmWidth() const { return m_palmWidth; }
    // Every finger writes its own stroke; no two- or three-finger taps. Callers cancel()
    // first when touches may be down.
    void setWriters(bool on) { m_writers = on; }
    bool writers() const { return m_writers; }

    // One event's points at `now` (ms): the steps of palms and writers go to `out`, and
    // what is left is returned for the gesture machine. `onPage` is false for a sequence
    // that began on something over the page (a picture panel): neither palms nor writers
    // act there, and every touch goes on to the gesture machine as it is.
    std::vector<TouchPoint> sort(const std::vector<TouchPoint> &points, long long now, std::vector<HandStep> &out,
                                 bool onPage = true);
    // Time has passed without an event: a writer held still may open the menu.
    std::vector<HandStep> tick(long long now);
    std::optional<long long> deadline() const;
    // The touches are over (taken away, a new sequence): palms lift, strokes end where
    // they are.
    std::vector<HandStep> cancel();
    bool idle() const { return m_palms.empty() && m_writing.empty() && m_ignored.empty(); }

private:
    struct Writer {
        QPoint start, pos;
    };
    bool isPalm(const TouchPoint &p) const { return m_palmWidth > 0 && p.contact >= m_palmWidth; }
    void writer(const TouchPoint &p, long long now, std::vector<HandStep> &out);

    double m_palmWidth = 0;
    bool m_writers = false;
    struct Palm {
        QPoint pos;
        int width = 0;
    };
    std::map<int, Palm> m_palms;       // each palm down, where and how wide it was last
    std::map<int, Writer> m_writing;   // each writing finger down
    std::set<int> m_ignored;           // touches that do nothing until they lift
    std::set<int> m_passed;            // touches handed on to the gesture machine
    // The one finger that may yet be a long press: alone since it landed, still.
    int m_hold = -1;
    long long m_holdSince = 0;
};
