// The yardstick for the benchmarks: the least a Qt Widgets program does to show what zib
// shows. A frameless window of zib's size with the 52 palette pictures in labels, a tray
// icon with a one-item menu, and the position of a click copied, so that the time to the
// clipboard has something to stand beside. A press where zib's minimise glyph lies hides
// the window behind the icon; the menu's "Mostrar" brings it back and hides the icon.
// With --text it also shows the text zib shows, in zib's faces and sizes, and zib's four
// lists with their items: what any program pays for showing them.

#include "catalogs/palette.h"
#include "catalogs/tables.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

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
        if (kMinimise.contains(at))
            return;
        const QString text = QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
        if (preview)
            preview->setText(text);
        QGuiApplication::clipboard()->setText(text);
    }

public:
    QLabel *preview = nullptr; // shows what a click copies, with --text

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

QFont face(const char *family, double points, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The text and lists at zib's places in its window, in pixels.
void addText(Window &window) {
    auto label = [&](const char *text, const QFont &font, QRect at) {
        auto *l = new QLabel(QString::fromUtf8(text), &window);
        l->setFont(font);
        l->setGeometry(at);
        return l;
    };
    QFont caption = face("Arial Black", 12, false);
    caption.setWeight(QFont::Black);
    caption.setStyleStrategy(QFont::NoAntialias);
    label("ZIB v1.0", caption, QRect(63, 2, 96, 21));
    window.preview = label("*<:-)", face("Times New Roman", 18, true), QRect(183, 48, 166, 36));
    window.preview->setAlignment(Qt::AlignCenter);
    window.preview->setWordWrap(true);
    label("Acronimos", face("Times New Roman", 9.75, false), QRect(183, 98, 81, 19))
        ->setAlignment(Qt::AlignCenter);
    auto *box = new QCheckBox(QStringLiteral("On Top"), &window);
    box->setGeometry(283, 98, 71, 18);
    box->setChecked(true);

    const QFont listFont = face("Liberation Sans", 8, false);
    auto list = [&](QRect at) {
        auto *l = new QListWidget(&window);
        l->setFont(listFont);
        l->setGeometry(at);
        l->setUniformItemSizes(true);
        return l;
    };
    QListWidget *names = list(QRect(8, 33, 166, 82)), *codes = list(QRect(23, 418, 206, 56));
    for (const zib::TableRow &e : zib::kEmoticons) {
        names->addItem(QString::fromUtf8(e.name));
        codes->addItem(QString::fromUtf8(e.copied));
    }
    QListWidget *acronyms = list(QRect(8, 298, 166, 108)),
                *meanings = list(QRect(183, 298, 166, 108));
    for (int r = 0; r < zib::kAcronymCount; ++r) {
        acronyms->addItem(QString::fromUtf8(zib::kAcronyms[r].name));
        meanings->addItem(QString::fromUtf8(zib::kAcronyms[zib::kMeaningOrder[r]].copied));
    }
    names->setCurrentRow(0);
}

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
        label->move(3 + 7 + 5 + 25 * (n % zib::kPaletteColumns),
                    3 + 122 + 5 + 25 * (n / zib::kPaletteColumns));
        label->adjustSize();
    }
    if (app.arguments().contains(QStringLiteral("--text")))
        addText(window);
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
