// A window with one text field for the tests that paste into another program. It prints
// every change of the field's text and every loss of the keyboard focus on standard output,
// one line each:
//   text <the whole text, "\n" and "\\" escaped>
//   focus-in      (the window became the active one, the one that gets the keys)
//   focus-out
// Options: --title TITLE (the window's title), --class NAME (its WM_CLASS class).

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void report(const QString &line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString escaped(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

class FocusReporter : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::WindowDeactivate)
            report(QStringLiteral("focus-out"));
        else if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
                 static_cast<QWidget *>(watched)->isWindow())
            report(QStringLiteral("focus-in"));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv) {
    QString title = QStringLiteral("paste target");
    QString windowClass = QStringLiteral("paste-target");
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (option == QLatin1String("--title"))
            title = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == QLatin1String("--class"))
            windowClass = QString::fromLocal8Bit(argv[i + 1]);
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(windowClass);

    QWidget window;
    window.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    layout->addWidget(field);
    window.resize(400, 80);

    FocusReporter reporter;
    field->installEventFilter(&reporter);
    window.installEventFilter(&reporter);
    QObject::connect(field, &QLineEdit::textChanged,
                     [](const QString &text) { report(QStringLiteral("text ") + escaped(text)); });
    window.show();
    field->setFocus();
    return app.exec();
}
