// The yardstick for the benchmarks: the least a Qt Widgets program does to show what zib
// shows. A frameless window of zib's size with the 52 palette pictures in labels, a tray
// icon with a one-item menu, and the position of a click copied, so that the time to the
// clipboard has something to stand beside. A press where zib's minimise glyph lies hides
// the window behind the icon; the menu's "Mostrar" brings it back and hides the icon.
// With --text it also shows the text zib shows, in zib's faces and sizes, and zib's four
// lists with their items: what any program pays for showing them. The lists hold the user's
// own rows too, read again when their files change, and a line edit with the focus hides
// the rows that lack what is typed into it.

#include "catalogs/palette.h"
#include "catalogs/tables.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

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

// The user's own rows, as zib finds them: $XDG_CONFIG_HOME/zib/NAME, or ~/.config/zib/NAME.
QString userFile(const char *name) {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/zib/") + QLatin1String(name);
}

// The lines of a user's file with exactly one tab; nothing checked beyond that.
QList<QStringList> userRows(const char *name) {
    QList<QStringList> rows;
    QFile file(userFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 2)
            rows.append(fields);
    }
    return rows;
}

struct Lists {
    QListWidget *names, *codes, *acronyms, *meanings;
};

// The built-in rows, then the user's, the user's meanings after the built-in ones.
void fill(Lists &lists) {
    for (QListWidget *l : {lists.names, lists.codes, lists.acronyms, lists.meanings})
        l->clear();
    for (const zib::TableRow &e : zib::kEmoticons) {
        lists.names->addItem(QString::fromUtf8(e.name));
        lists.codes->addItem(QString::fromUtf8(e.copied));
    }
    for (const QStringList &row : userRows("emoticons.tsv")) {
        lists.names->addItem(row[0]);
        lists.codes->addItem(row[1]);
    }
    for (int r = 0; r < zib::kAcronymCount; ++r) {
        lists.acronyms->addItem(QString::fromUtf8(zib::kAcronyms[r].name));
        lists.meanings->addItem(QString::fromUtf8(zib::kAcronyms[zib::kMeaningOrder[r]].copied));
    }
    for (const QStringList &row : userRows("acronyms.tsv")) {
        lists.acronyms->addItem(row[0]);
        lists.meanings->addItem(row[1]);
    }
    lists.names->setCurrentRow(0);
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
    const auto lists = std::make_shared<Lists>(
        Lists{list(QRect(8, 33, 166, 82)), list(QRect(23, 418, 206, 56)),
              list(QRect(8, 298, 166, 108)), list(QRect(183, 298, 166, 108))});
    fill(*lists);

    // The user's files read again when they or their folder change, a rename into place
    // (two changes) read once.
    auto *watcher = new QFileSystemWatcher(&window);
    auto *settle = new QTimer(&window);
    settle->setSingleShot(true);
    settle->setInterval(50);
    auto watch = [watcher] {
        const QStringList paths = {userFile("emoticons.tsv"), userFile("acronyms.tsv"),
                                   QFileInfo(userFile("acronyms.tsv")).absolutePath()};
        for (const QString &path : paths)
            if (QFileInfo::exists(path))
                watcher->addPath(path);
    };
    watch();
    QObject::connect(settle, &QTimer::timeout, &window, [lists, watch] {
        watch();
        fill(*lists);
    });
    const auto changed = [settle] { settle->start(); };
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, &window, changed);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, &window, changed);

    // A filter as one types: the rows without the text are hidden.
    auto *filter = new QLineEdit(&window);
    filter->setGeometry(183, 24, 166, 20);
    QObject::connect(filter, &QLineEdit::textChanged, &window, [lists](const QString &text) {
        for (QListWidget *l : {lists->names, lists->codes, lists->acronyms, lists->meanings})
            for (int row = 0; row < l->count(); ++row)
                l->setRowHidden(row, !l->item(row)->text().contains(text, Qt::CaseInsensitive));
    });
    filter->setFocus();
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
