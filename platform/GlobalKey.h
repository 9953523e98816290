// A key the program hears wherever the keyboard is, while it is grabbed: on X11 a
// passive grab on the root window; other platforms have none.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class GlobalKey : public QObject {
public:
    explicit GlobalKey(std::function<void()> pressed, QObject *parent = nullptr);
    ~GlobalKey() override;
    GlobalKey(const GlobalKey &) = delete;
    GlobalKey &operator=(const GlobalKey &) = delete;

    // The key as written in the settings file ("F9", "Ctrl+Alt+R"); false when it names
    // no key of this keyboard. An empty text means no key.
    bool setKey(const QString &text);
    QString key() const { return m_text; }

    enum class Grab {
        Done,        // the key is ours until ungrab()
        Taken,       // another program has grabbed it
        Unavailable, // no key set, or not on X11
    };
    Grab grab();
    void ungrab();
    bool grabbed() const { return m_grabbed; }

private:
    class Filter;
    std::function<void()> m_pressed;
    QString m_text;
    unsigned m_keycode = 0;
    unsigned m_modifiers = 0;
    bool m_grabbed = false;
    Filter *m_filter = nullptr;
};
