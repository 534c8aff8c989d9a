#pragma once

// The accessibility bus beside an XSession, and a small client of it: what a screen reader
// reads of a program (roles, names, text, states, actions) and the events it hears, over the
// AT-SPI D-Bus interfaces. Needs a QCoreApplication: events arrive through its event loop.

#include "xsession.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zib::e2e {

class AccessibilityBus;

// ATSPI_ROLE_ALERT: a box a reader speaks whole as it comes up.
constexpr int kAlertRole = 2;

struct AccessibleAction {
    QString name;
    QString description;
    QString keyBinding;
};

// One object of an application's tree, read over the bus each time it is asked.
class Accessible {
public:
    Accessible() = default;
    Accessible(const AccessibilityBus *bus, QString service, QString path);

    bool isNull() const { return !m_bus; }
    const QString &service() const { return m_service; }
    const QString &path() const { return m_path; }
    bool operator==(const Accessible &other) const {
        return m_service == other.m_service && m_path == other.m_path;
    }

    // The role's name as the program gives it: "push button", "label", "list item", ...
    QString role() const;
    // The role's number, AtspiRole, what screen readers go by; kAlertRole for instance.
    int roleNumber() const;
    QString name() const;
    QString description() const;
    // "showing", "visible", "focusable", "focused", "selected", "checked", ...
    QStringList states() const;
    bool hasState(const QString &state) const { return states().contains(state); }
    std::vector<Accessible> children() const;
    Accessible parent() const;
    std::vector<AccessibleAction> actions() const;
    // Runs the action of that name; false when it has none such, or the call fails.
    bool doAction(const QString &action) const;
    // All of the Text interface's text; nullopt when the object has no Text interface.
    std::optional<QString> text() const;

    // Depth first, this object included; children of objects with more than maxChildren
    // children (the entries of long lists) are skipped.
    std::optional<Accessible> find(const std::function<bool(const Accessible &)> &match,
                                   int maxChildren = 100) const;
    std::vector<Accessible> findAll(const std::function<bool(const Accessible &)> &match,
                                    int maxChildren = 100) const;

    // Role, name and states, for a test's message.
    std::string describe() const;

private:
    const AccessibilityBus *m_bus = nullptr;
    QString m_service;
    QString m_path;
};

// An event as AT-SPI names it: "object:property-change:accessible-name",
// "object:text-changed:insert", "object:state-changed:showing", "focus:".
struct AccessibleEvent {
    QString kind;
    Accessible source;
    int detail1 = 0;
    int detail2 = 0;
    QVariant data; // the inserted text, ...; for a change of name, a reference to the object
};

class AccessibilityBus : public QObject {
    Q_OBJECT
public:
    // Starts at-spi-bus-launcher on the session's bus (SessionOptions::sessionBus) with the
    // desktop's accessibility and its screen reader switched on, as a screen reader leaves
    // them, and registers for the events a screen reader listens to, so that programs
    // started after it send them.
    explicit AccessibilityBus(XSession &x);
    ~AccessibilityBus() override;

    // The root of the program's application once it has joined the bus; throws if it does
    // not within the timeout.
    Accessible application(const Process &program, Duration timeout = 20s) const;

    // Waits for an event that matches; nullopt if none came. Events that came before are
    // matched too, until clearEvents().
    std::optional<AccessibleEvent>
    waitForEvent(const std::function<bool(const AccessibleEvent &)> &match, Duration timeout = 10s);
    std::vector<AccessibleEvent> events();
    void clearEvents();

    // A call on the bus; an invalid reply is an error message.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface,
                      const QString &method, const QVariantList &arguments = {}) const;
    QVariant property(const QString &service, const QString &path, const QString &interface,
                      const QString &name) const;

private slots:
    void received(const QDBusMessage &message);

private:
    XSession &m_x;
    QString m_connectionName;
    std::optional<QDBusConnection> m_bus;
    std::vector<AccessibleEvent> m_events;
};

} // namespace zib::e2e
