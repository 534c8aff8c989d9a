#pragma once

#include "app/principal.h"
#include "controls/listbox.h"
#include "fake_desktop.h"
#include "platform/qtdesktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

inline QString clipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// The controls Tab stops at, in order from "On Top".
inline QList<QWidget *> tabStops(const zib::principal &w) {
    QList<QWidget *> stops;
    QWidget *widget = w.onTop;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops << widget;
        widget = widget->nextInFocusChain();
    } while (widget != w.onTop);
    return stops;
}

// The real desktop on a clock the test drives: the startup second passes in four runs of the
// event loop, without sleeping.
struct TestDesktop {
    zib::fakes::Clock clock;
    zib::platform::QtDesktop desktop{&clock};
    TestDesktop() { clock.dispatchQtEvents = true; }
};

// The window as built, not yet loaded.
struct Window : ::testing::Test {
    TestDesktop test;
    zib::principal w{test.desktop};
};

// The window loaded and shown, with something else on the clipboard before.
struct Shown : Window {
    void SetUp() override {
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Clicks a list's item at `row` as a user would.
    static void clickRow(zib::controls::ListBox *list, int row) {
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    }
};
