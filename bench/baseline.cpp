// The yardstick for the benchmarks: the least a Qt Widgets program does to show what zib
// shows. A frameless window of zib's size with the 52 palette pictures in labels, a tray
// icon with a one-item menu, and the position of a click copied, so that the time to the
// clipboard has something to stand beside. A press where zib's minimise glyph lies hides
// the window behind the icon; the menu's "Mostrar" brings it back and hides the icon.

#include "catalogs/palette.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kTwipsPerPixel = 15;
// zib's minimise glyph, in window pixels: client (295, 0) to (311, 21) inside a 3-pixel frame.
const QRect kMinimise(298, 3, 16, 21);

class Window : public QWidget {
public:
    explicit Window(QSystemTrayIcon &tray) : m_tray(tray) {}

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (kMinimise.contains(event->position().toPoint())) {
            m_tray.show();
            hide();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        const QPoint at = event->position().toPoint();
        if (!kMinimise.contains(at))
            QGuiApplication::clipboard()->setText(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()));
    }

private:
    QSystemTrayIcon &m_tray;
};

// zib's icon stays up until its window shows; here it goes once the tray has shown it.
class HideIconWhenShown : public QObject {
public:
    explicit HideIconWhenShown(QSystemTrayIcon &tray) : m_tray(tray) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The icon's native window is named after Qt's private widget class.
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            watched->objectName() == QLatin1String("QSystemTrayIconSysWindow") &&
            static_cast<QWindow *>(watched)->isExposed()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, &m_tray, &QSystemTrayIcon::hide);
        }
        return false;
    }

private:
    QSystemTrayIcon &m_tray;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);

    QImageReader reader(QStringLiteral(":/icon"), "ico");
    QIcon icon(QPixmap::fromImage(reader.read()));
    QSystemTrayIcon tray(icon);
    QMenu menu;
    QAction *show = menu.addAction(QStringLiteral("Mostrar"));
    tray.setContextMenu(&menu);

    Window window(tray);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(359, 245);
    window.move(0, 0); // clear of zib's centred window, which stays on top
    for (int n = 0; n < zib::kPaletteCount; ++n) {
        auto *label = new QLabel(&window);
        label->setPixmap(QPixmap(QStringLiteral(":/palette/%1").arg(n, 2, 10, QChar('0')), "gif"));
        label->move(3 + 7 + zib::PaletteCellLeft(n) / kTwipsPerPixel,
                    3 + 122 + zib::PaletteCellTop(n) / kTwipsPerPixel);
        label->adjustSize();
    }
    QObject::connect(show, &QAction::triggered, &window, [&] {
        window.show();
        QTimer::singleShot(0, &tray, &QSystemTrayIcon::hide);
    });

    HideIconWhenShown hider(tray);
    app.installEventFilter(&hider);
    tray.show();
    window.show();
    return app.exec();
}
