// Random mouse and key input over the whole window but the two glyph hit areas, each event
// delivered to what a user's hand would reach, and the window checked after every one.
// ZIB_STORM_SEED replays a run; ZIB_STORM_EVENTS changes its length.

#include "window_fixture.h"

#include "catalogs/palette.h"
#include "fake_desktop.h"
#include "platform/clipboard.h"
#include "storm_support.h"

#include <QApplication>
#include <QKeySequence>
#include <QSet>

#include <deque>
#include <iostream>
#include <random>

using namespace zib;

namespace {

constexpr quint32 kDefaultSeed = 20240607;
constexpr int kDefaultEvents = 5000;

using storm::catalogTexts;
using storm::envNumber;

// The page the window says shows, the page switch's caption, and whether the palette and
// the two acronym lists are visible.
struct Page {
    MainWindow::Page page;
    QString caption;
    bool picture, listA, listB;
    bool operator==(const Page &o) const {
        return page == o.page && caption == o.caption && picture == o.picture && listA == o.listA &&
               listB == o.listB;
    }
    bool operator!=(const Page &o) const { return !(*this == o); }
};
const QString kToAcronyms = QStringLiteral("Acronimos"), kToEmoticons = QStringLiteral("Emoticons");
const Page kPalettePage{MainWindow::Page::Palette, kToAcronyms, true, false, false};
const Page kAcronymPage{MainWindow::Page::Acronyms, kToEmoticons, false, true, true};

std::string pageText(const Page &p) {
    return QStringLiteral("%1 %2 %3/%4/%5")
        .arg(p.page == MainWindow::Page::Palette ? "palette" : "acronyms", p.caption)
        .arg(p.picture)
        .arg(p.listA)
        .arg(p.listB)
        .toStdString();
}

enum class Kind { Click, Press, DoubleClick, Drag, Key };

struct Event {
    Kind kind;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    QPoint at, to; // window coordinates
    Qt::Key key = Qt::Key_unknown;
};

struct Storm : ::testing::Test {
    fakes::Desktop api;
    platform::QtClipboard clipboard;
    MainWindow w{api};
    const Parts ui{w};
    const QSet<QString> catalog = catalogTexts();
    std::mt19937 random;
    std::deque<std::string> recent; // the last events, for a failure's message
    int checkedCalls = 0;

    void SetUp() override {
        api.realClipboard = &clipboard;
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Each letter a search of its own once the events are processed, so that a replay
        // does not depend on how long the previous letters took.
        QApplication::setKeyboardInputInterval(0);
    }
    void TearDown() override { QApplication::setKeyboardInputInterval(m_searchInterval); }

    const int m_searchInterval = QApplication::keyboardInputInterval();

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return below(100) < percent; }

    QPoint anyPoint() { return {below(w.width()), below(w.height())}; }

    QWidget *under(QPoint at) {
        QWidget *child = w.childAt(at);
        return child ? child : &w;
    }
    bool isGlyphArea(const QWidget *target) const {
        return target == ui.minimiseButton || target == ui.closeButton;
    }
    // QTest takes a null position for the widget's centre, so no event is aimed at a
    // widget's own (0, 0).
    static bool deliverable(const QWidget *target, QPoint windowPoint) {
        return !target->mapFrom(target->window(), windowPoint).isNull();
    }
    // A press point whose widget is not a glyph hit area.
    QPoint pressPoint() {
        for (;;) {
            const QPoint at = anyPoint();
            QWidget *target = under(at);
            if (!isGlyphArea(target) && deliverable(target, at))
                return at;
        }
    }

    Qt::KeyboardModifiers someModifiers() {
        if (!chance(12))
            return {};
        static const Qt::KeyboardModifiers choices[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                                        Qt::AltModifier,
                                                        Qt::ShiftModifier | Qt::ControlModifier};
        return choices[below(4)];
    }

    Event next() {
        static const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left,
                                       Qt::Key_Right,  Qt::Key_Home,     Qt::Key_End,
                                       Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Tab,
                                       Qt::Key_Space,  Qt::Key_Return};
        Event e{};
        const int roll = below(100);
        if (roll < 40) {
            e.kind = Kind::Key;
            do {
                e.key = chance(30) ? Qt::Key(Qt::Key_A + below(26)) : keys[below(std::size(keys))];
                e.modifiers = someModifiers();
            } while (e.key == Qt::Key_Q && e.modifiers == Qt::ControlModifier); // the goodbye
            return e;
        }
        e.kind = roll < 65   ? Kind::Click
                 : roll < 75 ? Kind::Press
                 : roll < 88 ? Kind::DoubleClick
                             : Kind::Drag;
        e.button = chance(75) ? Qt::LeftButton : Qt::RightButton;
        e.modifiers = someModifiers();
        e.at = pressPoint();
        // A press lets go a few pixels from where it went down, maybe off its control; a drag
        // anywhere over the window.
        e.to = e.at;
        if (e.kind == Kind::Press || e.kind == Kind::Drag) {
            do {
                e.to =
                    e.kind == Kind::Drag ? anyPoint() : e.at + QPoint(below(9) - 4, below(9) - 4);
            } while (e.to == e.at || !deliverable(under(e.at), e.to));
        }
        return e;
    }

    QString nameOf(const QWidget *widget) const {
        const std::pair<const QWidget *, const char *> named[] = {
            {ui.emoticonList, "emoticon list"},   {ui.acronymList, "acronym list"},
            {ui.meaningList, "meaning list"},     {ui.preview, "preview"},
            {ui.pageSwitch, "page switch"},       {ui.onTopBox, "on-top box"},
            {ui.paletteBox, "palette"},           {ui.logo, "logo"},
            {ui.titleGlyphs, "title glyphs"},     {ui.caption, "caption"},
            {ui.captionShadow, "caption shadow"}, {ui.titleStrip, "title strip"},
            {ui.background, "background"},        {&w, "window"}};
        for (int n = 0; n < zib::kPaletteCount; ++n)
            if (widget == ui.paletteCells[size_t(n)])
                return QStringLiteral("palette cell %1").arg(n);
        for (const widgets::ListView *list : {ui.emoticonList, ui.acronymList, ui.meaningList})
            if (widget == list->viewport())
                return nameOf(list);
        for (const QWidget *at = widget; at; at = at->parentWidget())
            for (const auto &[control, name] : named)
                if (at == control)
                    return at == widget
                               ? QString::fromLatin1(name)
                               : QStringLiteral("%1 in %2")
                                     .arg(QString::fromLatin1(widget->metaObject()->className()),
                                          QString::fromLatin1(name));
        return QStringLiteral("?");
    }

    static const char *kindName(Kind k) {
        switch (k) {
        case Kind::Click:
            return "click";
        case Kind::Press:
            return "press";
        case Kind::DoubleClick:
            return "double click";
        case Kind::Drag:
            return "drag";
        case Kind::Key:
            return "key";
        }
        return "";
    }

    std::string describe(int number, const Event &e, const QWidget *target) const {
        QString text =
            QStringLiteral("#%1 %2").arg(number).arg(QString::fromLatin1(kindName(e.kind)));
        if (e.kind == Kind::Key) {
            text += QStringLiteral(" %1").arg(QKeySequence(e.key).toString());
        } else {
            text += e.button == Qt::LeftButton ? QStringLiteral(" left") : QStringLiteral(" right");
            text += QStringLiteral(" at %1,%2").arg(e.at.x()).arg(e.at.y());
            if (e.to != e.at)
                text += QStringLiteral(" released at %1,%2").arg(e.to.x()).arg(e.to.y());
        }
        if (e.modifiers)
            text += QStringLiteral(" with %1")
                        .arg(QKeySequence(int(e.modifiers))
                                 .toString()
                                 .remove(QLatin1Char('+'), Qt::CaseSensitive));
        text += QStringLiteral(" on ") + nameOf(target);
        return text.toStdString();
    }

    // Delivers one event as the window system would: the press to the widget under the
    // pointer, the moves and the release to that same widget, which holds the mouse until
    // then; keys to the focus widget.
    void deliver(const Event &e) {
        if (e.kind == Kind::Key) {
            QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, e.key, e.modifiers);
            QCoreApplication::processEvents();
            return;
        }
        QWidget *target = under(e.at);
        const QPoint at = target->mapFrom(&w, e.at);
        const QPoint to = target->mapFrom(&w, e.to);
        QTest::mousePress(target, e.button, e.modifiers, at);
        if (e.kind == Kind::Drag) {
            for (int step = 1; step <= 4; ++step) {
                const QPoint on = at + (to - at) * step / 4;
                if (!on.isNull())
                    QTest::mouseMove(target, on);
            }
        }
        QTest::mouseRelease(target, e.button, e.modifiers, to);
        if (e.kind == Kind::DoubleClick) {
            // Qt's order for the second press of a double click: a press, then the double
            // click event, then the release.
            QTest::mousePress(target, e.button, e.modifiers, at);
            QTest::mouseDClick(target, e.button, e.modifiers, at);
            QTest::mouseRelease(target, e.button, e.modifiers, at);
        }
        QCoreApplication::processEvents();
    }

    Page page() const {
        return {w.page(), ui.pageSwitch->text(), ui.paletteBox->isVisible(),
                ui.acronymList->isVisible(), ui.meaningList->isVisible()};
    }

    std::string trail() const {
        std::string text = "\nlast events:";
        for (const std::string &line : recent)
            text += "\n  " + line;
        return text;
    }

    // The list a press on `target` reaches, if any: its viewport or the list itself.
    widgets::ListView *listOf(QWidget *target) const {
        for (widgets::ListView *list : {ui.emoticonList, ui.acronymList, ui.meaningList})
            if (target == list || target == list->viewport())
                return list;
        return nullptr;
    }
    int paletteCellOf(const QWidget *target) const {
        for (int n = 0; n < zib::kPaletteCount; ++n)
            if (target == ui.paletteCells[size_t(n)])
                return n;
        return -1;
    }

    // One event and every check that follows it; false once a check has failed.
    bool step(int number) {
        const Event e = next();
        QWidget *aimed =
            e.kind == Kind::Key ? (w.focusWidget() ? w.focusWidget() : &w) : under(e.at);
        recent.push_back(describe(number, e, aimed));
        if (recent.size() > 12)
            recent.pop_front();

        const Page pageBefore = page();
        const QString previewBefore = ui.preview->text();
        widgets::ListView *list = listOf(aimed);
        int rowUnder = -1;
        if (list && aimed == list->viewport()) {
            rowUnder = list->indexAt(aimed->mapFrom(&w, e.at)).row();
        }
        // An open pop-up menu takes the keys; the window's shortcuts wait until it closes.
        const bool popupOpen = QApplication::activePopupWidget() != nullptr;

        deliver(e);

        const QString preview = ui.preview->text();
        const QString copied = clipboardText();
        const Page now = page();
        const bool plainLeft = e.button == Qt::LeftButton && !e.modifiers;

        EXPECT_TRUE(copied == preview)
            << "the clipboard holds \"" << copied.toStdString() << "\", the preview \""
            << preview.toStdString() << '"' << trail();
        EXPECT_TRUE(catalog.contains(preview))
            << "the preview shows \"" << preview.toStdString() << "\", no catalog text" << trail();

        EXPECT_TRUE(now == kPalettePage || now == kAcronymPage)
            << "page " << pageText(now) << trail();
        // Labels and pictures click when the left button goes up over them.
        const bool releasedOver =
            e.kind != Kind::Key && aimed->rect().contains(aimed->mapFrom(&w, e.to));
        const bool clicked = e.button == Qt::LeftButton && releasedOver;
        // Return and Space press a focused label as a click does.
        const bool pressedByKey = e.kind == Kind::Key && !e.modifiers &&
                                  (e.key == Qt::Key_Return || e.key == Qt::Key_Space);
        const bool toAcronyms = pageBefore.page == MainWindow::Page::Palette;
        const bool pageKey =
            e.kind == Kind::Key && !popupOpen &&
            ((e.key == Qt::Key_Tab && e.modifiers == Qt::ControlModifier) ||
             (e.modifiers == Qt::AltModifier && e.key == (toAcronyms ? Qt::Key_A : Qt::Key_E)));
        const bool switches = pageKey || (aimed == ui.pageSwitch && (clicked || pressedByKey));
        if (aimed == ui.pageSwitch && e.kind == Kind::DoubleClick) {
            // Two clicks: the page may have switched and back.
        } else if (switches) {
            EXPECT_NE(now.page, pageBefore.page) << "the page did not switch" << trail();
        } else {
            EXPECT_TRUE(now == pageBefore) << "the page moved to " << pageText(now) << trail();
        }

        const int cell = paletteCellOf(aimed);
        if (cell >= 0 && (clicked || pressedByKey)) {
            EXPECT_EQ(preview, QString::fromLatin1(zib::kPictures[cell].copied)) << trail();
        } else if (!list) {
            EXPECT_EQ(preview, previewBefore)
                << "only the lists and pressed pictures copy" << trail();
        }
        if (list && rowUnder >= 0 && e.kind == Kind::Click && plainLeft) {
            EXPECT_EQ(list->pickedRow(), rowUnder)
                << "the row clicked is the row selected" << trail();
            // Whether it was selected before or not, the clicked name is copied.
            if (list == ui.emoticonList) {
                EXPECT_EQ(preview, QString::fromUtf8(zib::kEmoticons[rowUnder].copied)) << trail();
            }
        }

        EXPECT_TRUE(w.isVisible()) << trail();
        for (; checkedCalls < api.calls.size(); ++checkedCalls) {
            const QString &call = api.calls[checkedCalls];
            EXPECT_FALSE(call == QLatin1String("end") || call == QLatin1String("box") ||
                         call.startsWith(QLatin1String("tray")))
                << call.toStdString() << trail();
        }
        EXPECT_TRUE(api.boxes.isEmpty()) << trail();
        return !HasFailure();
    }
};

TEST_F(Storm, NoSequenceOfClicksAndKeysLeavesTheCatalogsOrTheTwoPages) {
    const quint32 seed = envNumber("ZIB_STORM_SEED", kDefaultSeed);
    const int events = int(envNumber("ZIB_STORM_EVENTS", kDefaultEvents));
    random.seed(seed);
    std::cout << "storm seed " << seed << ", " << events << " events (ZIB_STORM_SEED=" << seed
              << " replays it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));

    api.calls.clear();
    for (int n = 1; n <= events; ++n)
        if (!step(n)) {
            ADD_FAILURE() << "storm seed " << seed << " failed at event " << n;
            return;
        }
    std::cout << "storm ended on \"" << ui.preview->text().toStdString() << "\", "
              << pageText(page()) << ", " << api.calls.size() << " platform calls" << std::endl;
}

} // namespace
