// The yardstick for the benchmarks: the least a Qt Widgets program does to put a frameless
// window of zib's size on screen, plus copying the position of a click, so that the time to
// the clipboard has something to stand beside.

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QWidget>

namespace {

class Window : public QWidget {
protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        const QPoint at = event->position().toPoint();
        QGuiApplication::clipboard()->setText(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()));
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(359, 245);
    window.show();
    return app.exec();
}
