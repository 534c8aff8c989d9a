// A keyboard for a headless mutter or gnome-shell: a session of the compositor's own
// remote-desktop service on the session bus, which taps each Linux input code read from
// standard input, one a line. It prints "ready" once the session runs and "typed N" after the
// Nth tap; the session, and the keyboard the seat got with it, end when it does.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

int failed(const char *what, const QDBusError &error) {
    std::fprintf(stderr, "remote_keyboard: %s: %s\n", what, qPrintable(error.message()));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // gnome-shell offers the service once its shell has started.
    for (int tries = 0; !bus.interface()->isServiceRegistered(kService) && tries < 200; ++tries)
        QThread::msleep(50);
    QDBusInterface desktop(kService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kService,
                           bus);
    const QDBusReply<QDBusObjectPath> created = desktop.call(QStringLiteral("CreateSession"));
    if (!created.isValid())
        return failed("CreateSession", created.error());
    QDBusInterface session(kService, created.value().path(), kService + QStringLiteral(".Session"),
                           bus);
    const QDBusReply<void> started = session.call(QStringLiteral("Start"));
    if (!started.isValid())
        return failed("Start", started.error());
    std::printf("ready\n");
    std::fflush(stdout);

    int typed = 0;
    for (std::string line; std::getline(std::cin, line);) {
        bool number = false;
        const uint code = QString::fromStdString(line).toUInt(&number);
        if (!number) {
            std::fprintf(stderr, "remote_keyboard: not a key code: %s\n", line.c_str());
            return 1;
        }
        for (const bool pressed : {true, false}) {
            const QDBusReply<void> sent = session.call(QStringLiteral("NotifyKeyboardKeycode"),
                                                       QVariant::fromValue(code), pressed);
            if (!sent.isValid())
                return failed("NotifyKeyboardKeycode", sent.error());
        }
        std::printf("typed %d\n", ++typed);
        std::fflush(stdout);
    }
    return 0;
}
