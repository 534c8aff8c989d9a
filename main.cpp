#include "app/principal.h"
#include "platform/qtdesktop.h"
#include "platform/x11.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Qt's fatal errors abort with a core dump; a desktop user wants one line and a status.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::fprintf(stderr, "zib: %s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::_Exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char **argv) {
    zib::platform::x11::preferX11();
    QString why;
    if (!zib::platform::x11::displayReachable(&why)) {
        std::fprintf(stderr, "zib: %s\n", qPrintable(why));
        return EXIT_FAILURE;
    }
    qInstallMessageHandler(messageHandler);

    // The program takes no command line: Qt gets the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("zib"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZIB"));
    // Hidden in the tray, the program has no window; closing a message box then is no reason
    // to quit. The program ends through its own exit command.
    QApplication::setQuitOnLastWindowClosed(false);

    // An error no trap catches ends the program with its description, as an unhandled
    // run-time error would, not with a core dump.
    std::set_terminate([] {
        std::fprintf(stderr, "zib: unhandled run-time error\n");
        std::_Exit(EXIT_FAILURE);
    });
    try {
        zib::platform::QtDesktop desktop;
        zib::principal window(desktop);
        window.Show();
        return app.exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zib: run-time error: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
