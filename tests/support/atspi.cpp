#include "atspi.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

#include <stdexcept>

namespace zib::e2e {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kDesktopPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

// AtspiStateType, in its order: bit n of GetState's answer is the state at index n.
const char *const kStateNames[] = {
    "invalid",         "active",
    "armed",           "busy",
    "checked",         "collapsed",
    "defunct",         "editable",
    "enabled",         "expandable",
    "expanded",        "focusable",
    "focused",         "has-tooltip",
    "horizontal",      "iconified",
    "modal",           "multi-line",
    "multiselectable", "opaque",
    "pressed",         "resizable",
    "selectable",      "selected",
    "sensitive",       "showing",
    "single-line",     "stale",
    "transient",       "vertical",
    "visible",         "manages-descendants",
    "indeterminate",   "required",
    "truncated",       "animated",
    "invalid-entry",   "supports-autocompletion",
    "selectable-text", "is-default",
    "visited",         "checkable",
    "has-popup",       "read-only",
};

// The (so) references of a(so), as the bus hands them over.
std::vector<std::pair<QString, QString>> references(const QVariant &value) {
    std::vector<std::pair<QString, QString>> refs;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        refs.emplace_back(service, path.path());
    }
    arg.endArray();
    return refs;
}

std::pair<QString, QString> reference(const QVariant &value) {
    QString service;
    QDBusObjectPath path;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    return {service, path.path()};
}

// "PropertyChange" -> "property-change"
QString dashed(const QString &member) {
    QString out;
    for (const QChar c : member) {
        if (c.isUpper() && !out.isEmpty())
            out += QLatin1Char('-');
        out += c.toLower();
    }
    return out;
}

QString sessionBusAddress(const XSession &x) {
    for (const QString &var : x.environment())
        if (var.startsWith(QLatin1String("DBUS_SESSION_BUS_ADDRESS=")))
            return var.section(QLatin1Char('='), 1);
    fail(QStringLiteral("the accessibility bus needs a session bus: SessionOptions::sessionBus"));
}

} // namespace

// ---------------------------------------------------------------- Accessible

Accessible::Accessible(const AccessibilityBus *bus, QString service, QString path)
    : m_bus(bus), m_service(std::move(service)), m_path(std::move(path)) {}

QString Accessible::role() const {
    const QDBusMessage reply =
        m_bus->call(m_service, m_path, kAccessible, QStringLiteral("GetRoleName"));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                      : QString();
}

int Accessible::roleNumber() const {
    const QDBusMessage reply =
        m_bus->call(m_service, m_path, kAccessible, QStringLiteral("GetRole"));
    return reply.type() == QDBusMessage::ReplyMessage ? int(reply.arguments().value(0).toUInt())
                                                      : -1;
}

QString Accessible::name() const {
    return m_bus->property(m_service, m_path, kAccessible, QStringLiteral("Name")).toString();
}

QString Accessible::description() const {
    return m_bus->property(m_service, m_path, kAccessible, QStringLiteral("Description"))
        .toString();
}

QStringList Accessible::states() const {
    const QDBusMessage reply =
        m_bus->call(m_service, m_path, kAccessible, QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().value(0));
    QStringList names;
    const int known = int(std::size(kStateNames));
    for (int word = 0; word < words.size(); ++word)
        for (int bit = 0; bit < 32; ++bit)
            if (words[word] & (1u << bit)) {
                const int state = word * 32 + bit;
                names << (state < known ? QString::fromLatin1(kStateNames[state])
                                        : QStringLiteral("state-%1").arg(state));
            }
    return names;
}

std::vector<Accessible> Accessible::children() const {
    const QDBusMessage reply =
        m_bus->call(m_service, m_path, kAccessible, QStringLiteral("GetChildren"));
    std::vector<Accessible> out;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return out;
    for (const auto &[service, path] : references(reply.arguments().value(0)))
        out.emplace_back(m_bus, service, path);
    return out;
}

Accessible Accessible::parent() const {
    const auto [service, path] =
        reference(m_bus->property(m_service, m_path, kAccessible, QStringLiteral("Parent")));
    if (path.isEmpty() || path == kNullPath)
        return {};
    return {m_bus, service, path};
}

std::vector<AccessibleAction> Accessible::actions() const {
    const QDBusMessage reply = m_bus->call(
        m_service, m_path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
    std::vector<AccessibleAction> out;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return out;
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        AccessibleAction action;
        arg.beginStructure();
        arg >> action.name >> action.description >> action.keyBinding;
        arg.endStructure();
        out.push_back(action);
    }
    arg.endArray();
    return out;
}

bool Accessible::doAction(const QString &action) const {
    const std::vector<AccessibleAction> all = actions();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == action) {
            const QDBusMessage reply =
                m_bus->call(m_service, m_path, QStringLiteral("org.a11y.atspi.Action"),
                            QStringLiteral("DoAction"), {int(i)});
            return reply.type() == QDBusMessage::ReplyMessage &&
                   reply.arguments().value(0).toBool();
        }
    return false;
}

std::optional<QString> Accessible::text() const {
    const QDBusMessage reply = m_bus->call(m_service, m_path, QStringLiteral("org.a11y.atspi.Text"),
                                           QStringLiteral("GetText"), {0, -1});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments().value(0).toString();
}

std::optional<Accessible> Accessible::find(const std::function<bool(const Accessible &)> &match,
                                           int maxChildren) const {
    if (match(*this))
        return *this;
    const std::vector<Accessible> kids = children();
    if (int(kids.size()) > maxChildren)
        return std::nullopt;
    for (const Accessible &child : kids)
        if (auto found = child.find(match, maxChildren))
            return found;
    return std::nullopt;
}

std::vector<Accessible> Accessible::findAll(const std::function<bool(const Accessible &)> &match,
                                            int maxChildren) const {
    std::vector<Accessible> found;
    std::function<void(const Accessible &)> walk = [&](const Accessible &node) {
        if (match(node))
            found.push_back(node);
        const std::vector<Accessible> kids = node.children();
        if (int(kids.size()) > maxChildren)
            return;
        for (const Accessible &child : kids)
            walk(child);
    };
    walk(*this);
    return found;
}

std::string Accessible::describe() const {
    if (isNull())
        return "(no object)";
    return QStringLiteral("%1 \"%2\" [%3]")
        .arg(role(), name(), states().join(QLatin1String(", ")))
        .toStdString();
}

// ---------------------------------------------------------------- AccessibilityBus

AccessibilityBus::AccessibilityBus(XSession &x)
    : m_x(x), m_connectionName(QStringLiteral("atspi-") + QUuid::createUuid().toString()) {
    if (!QCoreApplication::instance())
        fail(QStringLiteral("the accessibility client needs a QCoreApplication"));
    const QString sessionAddress = sessionBusAddress(x);
    x.startDesktopProgram(QStringLiteral("at-spi-bus-launcher"),
                          {QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                           QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1"),
                           QStringLiteral("--screen-reader=1")});

    const QString sessionName = m_connectionName + QStringLiteral("-session");
    QString address;
    {
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName);
        waitFor(
            [&] {
                QDBusMessage ask = QDBusMessage::createMethodCall(
                    QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
                // Activation would start a second launcher, without this session's display.
                ask.setAutoStartService(false);
                const QDBusMessage reply = session.call(ask);
                if (reply.type() == QDBusMessage::ReplyMessage)
                    address = reply.arguments().value(0).toString();
                return !address.isEmpty();
            },
            x.options().startTimeout, 100ms);
    }
    QDBusConnection::disconnectFromBus(sessionName);
    if (address.isEmpty())
        fail(QStringLiteral("at-spi-bus-launcher gave no accessibility bus\n%1")
                 .arg(x.diagnostics()));

    m_bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!m_bus->isConnected())
        fail(QStringLiteral("cannot connect to the accessibility bus %1: %2")
                 .arg(address, m_bus->lastError().message()));

    const struct {
        const char *interface;
        QStringList members;
    } signalGroups[] = {
        {"org.a11y.atspi.Event.Object",
         {QStringLiteral("PropertyChange"), QStringLiteral("StateChanged"),
          QStringLiteral("TextChanged"), QStringLiteral("ChildrenChanged")}},
        {"org.a11y.atspi.Event.Focus", {QStringLiteral("Focus")}},
        {"org.a11y.atspi.Event.Window",
         {QStringLiteral("Activate"), QStringLiteral("Deactivate"), QStringLiteral("Create")}},
    };
    for (const auto &group : signalGroups)
        for (const QString &member : group.members)
            m_bus->connect(QString(), QString(), QString::fromLatin1(group.interface), member, this,
                           SLOT(received(QDBusMessage)));

    // A toolkit sends only the events some listener registered with the registry.
    for (const char *event : {"object:", "focus:", "window:"}) {
        const QDBusMessage reply = call(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                        kRegistry, QStringLiteral("RegisterEvent"),
                                        {QString::fromLatin1(event), QStringList(), QString()});
        if (reply.type() != QDBusMessage::ReplyMessage)
            fail(QStringLiteral("the registry refused to register %1: %2")
                     .arg(QString::fromLatin1(event), reply.errorMessage()));
    }
}

AccessibilityBus::~AccessibilityBus() {
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusMessage AccessibilityBus::call(const QString &service, const QString &path,
                                    const QString &interface, const QString &method,
                                    const QVariantList &arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return m_bus->call(message, QDBus::Block, 5000);
}

QVariant AccessibilityBus::property(const QString &service, const QString &path,
                                    const QString &interface, const QString &name) const {
    const QDBusMessage reply =
        call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

Accessible AccessibilityBus::application(const Process &program, Duration timeout) const {
    Accessible found;
    QStringList seen;
    waitFor(
        [&] {
            const QDBusMessage reply =
                call(kRegistry, kDesktopPath, kAccessible, QStringLiteral("GetChildren"));
            if (reply.type() != QDBusMessage::ReplyMessage)
                return false;
            seen.clear();
            for (const auto &[service, path] : references(reply.arguments().value(0))) {
                const QDBusMessage pid = call(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("GetConnectionUnixProcessID"), {service});
                const uint owner = pid.arguments().value(0).toUInt();
                seen << QStringLiteral("%1 (pid %2)").arg(service).arg(owner);
                if (pid.type() == QDBusMessage::ReplyMessage && owner == uint(program.pid())) {
                    found = Accessible(this, service, path);
                    return true;
                }
            }
            return false;
        },
        timeout, 100ms);
    if (found.isNull())
        fail(QStringLiteral("%1 (pid %2) did not join the accessibility bus; there are: %3\n%4")
                 .arg(program.name())
                 .arg(program.pid())
                 .arg(seen.isEmpty() ? QStringLiteral("none") : seen.join(QLatin1String(", ")),
                      m_x.diagnostics()));
    return found;
}

void AccessibilityBus::received(const QDBusMessage &message) {
    const QVariantList args = message.arguments();
    AccessibleEvent event;
    const QString family = message.interface().section(QLatin1Char('.'), -1).toLower();
    const QString detail = args.value(0).toString();
    event.kind = family == QLatin1String("focus")
                     ? QStringLiteral("focus:")
                     : family + QLatin1Char(':') + dashed(message.member()) +
                           (detail.isEmpty() ? QString() : QLatin1Char(':') + detail);
    event.source = Accessible(this, message.service(), message.path());
    event.detail1 = args.value(1).toInt();
    event.detail2 = args.value(2).toInt();
    event.data = args.value(3).value<QDBusVariant>().variant();
    m_events.push_back(event);
}

std::vector<AccessibleEvent> AccessibilityBus::events() {
    QCoreApplication::processEvents();
    return m_events;
}

void AccessibilityBus::clearEvents() {
    QCoreApplication::processEvents();
    m_events.clear();
}

std::optional<AccessibleEvent>
AccessibilityBus::waitForEvent(const std::function<bool(const AccessibleEvent &)> &match,
                               Duration timeout) {
    std::optional<AccessibleEvent> found;
    size_t checked = 0;
    waitFor(
        [&] {
            QCoreApplication::processEvents();
            for (; checked < m_events.size(); ++checked)
                if (match(m_events[checked])) {
                    found = m_events[checked];
                    return true;
                }
            return false;
        },
        timeout, 20ms);
    return found;
}

} // namespace zib::e2e
