#pragma once

#include "app/principal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

inline QString clipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// The window as built, not yet loaded.
struct Window : ::testing::Test {
    principal w;
};

// The window loaded and shown, with something else on the clipboard before.
struct Shown : Window {
    void SetUp() override {
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Clicks a list's item at `row` as a user would.
    static void clickRow(QListWidget *list, int row) {
        QListWidgetItem *item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
};
