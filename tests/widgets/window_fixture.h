#pragma once

#include "app/mainwindow.h"
#include "fake_desktop.h"
#include "platform/qtdesktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

inline QString clipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// The controls Tab stops at, in order from "On Top": those that take it and are not hidden.
inline QList<QWidget *> tabStops(const zib::MainWindow &w) {
    QList<QWidget *> stops;
    QWidget *widget = w.onTopBox;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&w))
            stops << widget;
        widget = widget->nextInFocusChain();
    } while (widget != w.onTopBox);
    return stops;
}

// Where a user clicks a list's entry at `row`, in its viewport.
inline QPoint rowCentre(const zib::widgets::ListView *list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center();
}

// The rows of a list whose text is exactly `text`.
inline QList<int> rowsOf(const zib::widgets::ListView *list, const QString &text) {
    QList<int> rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->entry(row) == text)
            rows << row;
    return rows;
}

inline void setPointSize(QWidget *widget, double points) {
    QFont font = widget->font();
    font.setPointSizeF(points);
    widget->setFont(font);
}

// The real desktop on a clock the test drives: the startup second passes in four runs of the
// event loop, without sleeping.
struct TestDesktop {
    zib::fakes::Clock clock;
    zib::fakes::RecordingAnnouncer announcer;
    zib::platform::QtDesktop desktop{&clock, &announcer};
};

// The window as built, not yet started.
struct Window : ::testing::Test {
    TestDesktop test;
    zib::MainWindow w{test.desktop};
};

// The window started and shown, with something else on the clipboard before.
struct Shown : Window {
    void SetUp() override {
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        w.start();
        ASSERT_TRUE(test.clock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Clicks a list's entry at `row` as a user would.
    static void clickRow(zib::widgets::ListView *list, int row) {
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
    }
};
