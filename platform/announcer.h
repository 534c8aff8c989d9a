#pragma once

// Telling a screen reader what just happened where nothing it watches changed: a copy, a page
// switch, a state set by a key, the window put away.

#include <QString>

#include <cstddef>

class QWidget;

namespace zib::platform {

class Announcer {
public:
    virtual ~Announcer() = default;
    // Has a reader say text now, wherever the keyboard focus is, the window's hidden or not.
    virtual void announce(QWidget &window, const QString &text) = 0;
};

// Through Qt's accessibility: its announcement event where Qt has one; before that, a
// notification object of the window that comes up with the text, which readers speak as it
// shows (a change of a name or a description they speak only for the object with the focus).
class AccessibleAnnouncer final : public Announcer {
public:
    void announce(QWidget &window, const QString &text) override;

    // How many notifications a window keeps: a reader reads the text of each after its event,
    // so a second announcement must not change the first one's.
    static constexpr std::size_t kKeptNotices = 8;
};

} // namespace zib::platform
