#pragma once

#include "app/mainwindow.h"
#include "app/searchpanel.h"
#include "fake_desktop.h"
#include "platform/qtdesktop.h"
#include "widgets/borderedlabel.h"
#include "widgets/checkbox.h"
#include "widgets/flatbutton.h"
#include "widgets/frames.h"
#include "widgets/listview.h"
#include "widgets/surface.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <array>

#include <gtest/gtest.h>

inline QString clipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// The child of `root` named `name`; a test that looks for a part the window lacks fails.
template <typename Part> Part *findPart(const QObject &root, const char *name) {
    Part *part = root.findChild<Part *>(QLatin1String(name));
    if (!part)
        ADD_FAILURE() << "no part named " << name;
    return part;
}

// The window's parts a test drives or reads, found by their object names.
struct Parts {
    explicit Parts(const zib::MainWindow &w)
        : background(findPart<zib::widgets::Surface>(w, "background")),
          titleStrip(findPart<zib::widgets::Surface>(w, "titleStrip")),
          captionShadow(findPart<QLabel>(w, "captionShadow")),
          titleGlyphs(findPart<QLabel>(w, "titleGlyphs")), logo(findPart<QLabel>(w, "logo")),
          caption(findPart<QLabel>(w, "caption")),
          closeButton(findPart<zib::widgets::FlatButton>(w, "closeButton")),
          minimiseButton(findPart<zib::widgets::FlatButton>(w, "minimiseButton")),
          emoticonList(findPart<zib::widgets::ListView>(w, "emoticonList")),
          preview(findPart<zib::widgets::BorderedLabel>(w, "preview")),
          pageSwitch(findPart<zib::widgets::FlatButton>(w, "pageSwitch")),
          onTopBox(findPart<zib::widgets::WideCheckBox>(w, "onTopBox")),
          paletteBox(findPart<zib::widgets::SunkenBox>(w, "palette")),
          acronymList(findPart<zib::widgets::ListView>(w, "acronymList")),
          meaningList(findPart<zib::widgets::ListView>(w, "meaningList")),
          search(findPart<zib::SearchPanel>(w, "search")),
          searchField(findPart<QLineEdit>(w, "searchField")),
          searchResults(findPart<QListView>(w, "searchResults")),
          entryMenu(findPart<QMenu>(w, "entryMenu")), windowMenu(findPart<QMenu>(w, "windowMenu")),
          insertionAction(findPart<QAction>(w, "insertionAction")),
          startWithSessionAction(findPart<QAction>(w, "startWithSessionAction")),
          trayMenu(findPart<QMenu>(w, "trayMenu")), showAction(findPart<QAction>(w, "showAction")),
          minimiseAction(findPart<QAction>(w, "minimiseAction")),
          exitAction(findPart<QAction>(w, "exitAction")) {
        for (int n = 0; n < zib::MainWindow::kPaletteCells; ++n)
            paletteCells[size_t(n)] = findPart<zib::widgets::FlatButton>(
                w, QStringLiteral("paletteCell%1").arg(n).toLatin1().constData());
    }

    zib::widgets::Surface *background, *titleStrip;
    QLabel *captionShadow, *titleGlyphs, *logo, *caption;
    zib::widgets::FlatButton *closeButton, *minimiseButton;
    zib::widgets::ListView *emoticonList;
    zib::widgets::BorderedLabel *preview;
    zib::widgets::FlatButton *pageSwitch;
    zib::widgets::WideCheckBox *onTopBox;
    zib::widgets::SunkenBox *paletteBox;
    std::array<zib::widgets::FlatButton *, zib::MainWindow::kPaletteCells> paletteCells{};
    zib::widgets::ListView *acronymList, *meaningList;
    zib::SearchPanel *search;
    QLineEdit *searchField;
    QListView *searchResults;
    QMenu *entryMenu, *windowMenu;
    QAction *insertionAction, *startWithSessionAction;
    QMenu *trayMenu;
    QAction *showAction, *minimiseAction, *exitAction;
};

// The controls Tab stops at, in order from "On Top": those that take it and are not hidden.
inline QList<QWidget *> tabStops(const zib::MainWindow &w) {
    QList<QWidget *> stops;
    QWidget *const first = Parts(w).onTopBox;
    QWidget *widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&w))
            stops << widget;
        widget = widget->nextInFocusChain();
    } while (widget != first);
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
    Parts ui{w};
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
