// The lower page of the real zib: palette cells clicked where the screen shows
// them, the acronym lists driven by keyboard, and the label that swaps the two,
// with the clipboard read by another client and the pages read from screenshots.

#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace zib::e2e {
namespace {

// Client rectangles.
constexpr QRect kPaletteInner(7, 122, 337, 107); // the palette (5, 120) inside its 2-pixel border
constexpr QRect kAcronymList(5, 120, 166, 108);
constexpr QRect kMeaningList(180, 120, 166, 108);
constexpr QRect kLabel(180, 95, 81, 19); // the page switch
// Between the two lists, where the palette's white was: the window's background once they show.
constexpr QRect kBetweenLists(172, 122, 7, 104);

const QString kKept = QStringLiteral("texto de otro programa");

QRect inWindow(const QRect &client) {
    return client.translated(kFrameWidth, kFrameWidth);
}

// Cell n of the palette, offset from its top-left pixel; window coordinates.
QPoint cellPoint(int n, QPoint offset = {9, 9}) {
    return clientToWindow(kPaletteInner.topLeft() + QPoint(5 + 25 * (n % 13), 5 + 25 * (n / 13)) +
                          offset);
}

// The faces' yellow: red and green high, blue low. Once the lists take the
// palette's place nothing there has it: their inks are red and blue on white.
bool isYellow(QRgb p) {
    return qRed(p) >= 200 && qGreen(p) >= 140 && qBlue(p) <= 90;
}
bool isRedInk(QRgb p) {
    return qRed(p) >= 200 && qGreen(p) <= 120 && qBlue(p) <= 120;
}
bool isBlueInk(QRgb p) {
    return qBlue(p) >= 200 && qRed(p) <= 120 && qGreen(p) <= 120;
}

template <typename Pred> int countPixels(const QImage &shot, const QRect &client, Pred pred) {
    const QRect area = inWindow(client);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += pred(shot.pixel(x, y));
    return n;
}

// Lines of the area with at least one pixel of the ink: about eight per row of text.
template <typename Pred> int inkLines(const QImage &shot, const QRect &client, Pred pred) {
    const QRect area = inWindow(client);
    int lines = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = pred(shot.pixel(x, y));
        lines += ink;
    }
    return lines;
}

bool isWhite(QRgb p) {
    return (p & 0xffffff) == 0xffffff;
}

bool paletteShown(const QImage &shot) {
    return countPixels(shot, kPaletteInner, isYellow) >= 1000;
}

bool acronymPageShown(const QImage &shot) {
    return countPixels(shot, kPaletteInner, isYellow) == 0 &&
           inkLines(shot, kAcronymList, isRedInk) >= 40 &&
           inkLines(shot, kMeaningList, isBlueInk) >= 40;
}

bool sameArea(const QImage &a, const QImage &b, const QRect &client) {
    const QRect area = inWindow(client);
    return a.copy(area) == b.copy(area);
}

class PalettePages : public SessionTest {
protected:
    // Startup copies the first emoticon's code; after that the window is ready.
    void launch(const QString &startupCopy = QStringLiteral("(A)")) {
        SessionTest::launch();
        ASSERT_TRUE(waitFor([&] { return x->clipboard() == startupCopy; }))
            << "clipboard: " << shown(x->clipboard());
    }

    // Waits for a screenshot of the window that satisfies cond; shot is the last one taken.
    template <typename Cond>
    ::testing::AssertionResult screenShows(Cond cond, const char *name, QImage &shot) {
        const bool held = waitFor(
            [&] {
                shot = x->screenshot(window);
                return cond(shot);
            },
            10s, 50ms);
        keep(shot, name);
        if (held)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no screenshot showed " << name;
    }

    // ZIB_E2E_SHOTS=dir keeps the screenshots that the checks look at.
    void keep(const QImage &shot, const char *name) {
        const QByteArray dir = qgetenv("ZIB_E2E_SHOTS");
        if (dir.isEmpty())
            return;
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QStringLiteral("%1/%2-%3.png")
                      .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(test->name()),
                           QString::fromLatin1(name)));
    }

    void switchPage() { x->click(window, clientToWindow(kLabel.center())); }

    // The clipboard holds text from another program, so that any copy by zib shows.
    void keepOtherText() { x->setClipboard(kKept); }

    // Waits for any copy by zib to replace kKept, and returns what it copied.
    std::optional<QString> nextCopy() {
        std::optional<QString> clip;
        waitFor([&] {
            clip = x->clipboard();
            return clip != kKept;
        });
        return clip == kKept ? std::nullopt : clip;
    }

    // Clicks the first row of a list, which gives it the keyboard focus.
    ::testing::AssertionResult focusList(const QRect &list) {
        x->click(window, clientToWindow(list.topLeft() + QPoint(40, 8)));
        if (waitFor([&] { return x->focusedWindow() == window; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "focus is on " << hexId(x->focusedWindow()).toStdString();
    }

    // Letters and spaces. Type-ahead joins keys typed within a short interval
    // into one search; a pause first makes this text a search of its own.
    void typeAhead(const QString &text) {
        std::this_thread::sleep_for(800ms);
        QStringList keys;
        for (const QChar c : text)
            keys << (c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c));
        x->pressKeys(keys);
    }

    void press(const char *key, int times = 1) {
        QStringList keys;
        for (int i = 0; i < times; ++i)
            keys << QString::fromLatin1(key);
        x->pressKeys(keys);
    }
};

TEST_F(PalettePages, CellsCopyTheirCodesWhereTheScreenShowsThem) {
    launch();
    const struct {
        int cell;
        QPoint at;
        const char *code;
    } clicks[] = {
        {0, {9, 9}, ":-)"},    // the first cell
        {21, {8, 9}, "(^)"},   // the narrow one
        {21, {16, 18}, "(^)"}, // its last column and row
        {30, {9, 9}, "(&)"},   // one ampersand
        {51, {9, 9}, ":-#"},   // the last cell
        {51, {0, 0}, ":-#"},   // its first pixel
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(testing::Message()
                     << "cell " << c.cell << " at +" << c.at.x() << "," << c.at.y());
        keepOtherText();
        x->click(window, cellPoint(c.cell, c.at));
        EXPECT_TRUE(clipboardBecomes(*x, QString::fromLatin1(c.code)));
    }
}

// "Copiar como" kept as both: the startup copy and every click give the code and its emoji,
// as another program reads them.
TEST_F(PalettePages, TheKeptCopyChoiceGivesTheCodeAndItsEmoji) {
    const QString config = x->directory() + QStringLiteral("/home/.config/zib");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/settings"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("copy-as=both\n");
    settings.close();
    launch(QStringLiteral("(A) 😇"));
    keepOtherText();
    x->click(window, cellPoint(22, {9, 9}));
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(L) ❤️")));
}

TEST_F(PalettePages, ClicksBesideTheCellsCopyNothing) {
    launch();
    const QPoint misses[] = {
        cellPoint(0, {21, 9}),  // the gap between cells 0 and 1
        cellPoint(0, {9, 21}),  // between rows 0 and 1
        cellPoint(21, {17, 9}), // just right of cell 21's 17 pixels,
        cellPoint(21, {18, 9}), // where a 19-pixel cell would reach
        cellPoint(0, {-3, 9}),  // the margin before column 0
        cellPoint(51, {9, 20}), // below the last row
    };
    keepOtherText();
    for (const QPoint &at : misses)
        x->click(window, at);
    // Clicks are handled in order: once the page switch shows, the misses were handled.
    switchPage();
    QImage shot;
    ASSERT_TRUE(screenShows(acronymPageShown, "after-misses", shot));
    EXPECT_EQ(shown(x->clipboard()), shown(kKept)) << "a click beside the cells copied something";
}

TEST_F(PalettePages, FirstSwitchShowsTheAcronymListsWhereThePaletteWas) {
    launch();
    QImage before, after;
    ASSERT_TRUE(screenShows(paletteShown, "palette", before));
    // The palette's white shows between its rows, right across the box.
    for (int gap = 0; gap < 3; ++gap) {
        const QRect rows(kPaletteInner.left(), kPaletteInner.top() + 24 + 25 * gap,
                         kPaletteInner.width(), 6);
        EXPECT_EQ(countPixels(before, rows, isWhite), rows.width() * rows.height())
            << "gap below row " << gap;
    }
    EXPECT_GT(countPixels(before, kLabel, isBlueInk), 0) << "no caption on the label";

    switchPage();
    ASSERT_TRUE(screenShows(acronymPageShown, "acronyms", after));
    EXPECT_EQ(countPixels(after, kPaletteInner, isYellow), 0) << "palette pictures still show";
    EXPECT_EQ(countPixels(after, kBetweenLists, isWhite), 0)
        << "the palette's white still shows between the lists";
    EXPECT_GE(inkLines(after, kAcronymList, isRedInk), 40)
        << "no red acronyms in the acronym list's place";
    EXPECT_GE(inkLines(after, kMeaningList, isBlueInk), 40)
        << "no blue meanings in the meaning list's place";
    // Nothing of the one list's ink in the other.
    EXPECT_EQ(countPixels(after, kAcronymList, isBlueInk), 0);
    EXPECT_EQ(countPixels(after, kMeaningList, isRedInk), 0);

    EXPECT_GT(countPixels(after, kLabel, isBlueInk), 0) << "no caption on the label";
    EXPECT_FALSE(sameArea(before, after, kLabel)) << "the label's caption did not change";
    // The switch copies nothing: startup's code is still there.
    EXPECT_EQ(shown(x->clipboard()), "\"(A)\"");
}

// Rows reached by position: Home, then Down from the row before. Each awaited
// meaning is met on no row passed on the way, so only arriving satisfies the wait.
TEST_F(PalettePages, AcronymRowsCopyTheirOwnMeanings) {
    launch();
    switchPage();
    QImage shot;
    ASSERT_TRUE(screenShows(acronymPageShown, "acronyms", shot));
    ASSERT_TRUE(focusList(kAcronymList));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("Diferente"))); // row 0, "!="
    press("Home");

    const struct {
        int row;
        const char *acronym;
        const char *meaning;
    } rows[] = {
        {58, "CYA", "Cuida tu trasero"},    // the first CYA...
        {59, "CYA", "Nos vemos"},           // ...and the second
        {75, "DYFI", "¿Lo encontraste"},    // no closing question mark
        {123, "H&K", "Besos y abrazos"},    // shared with row 302
        {155, "ILU", "Te amo"},             // shared by three rows:
        {156, "ILY", "Te amo"},             // the next one
        {199, "LY", "Te amo"},              // and one far below
        {302, "XOXOXO", "Besos y abrazos"}, // the other row of 123's meaning
    };
    int at = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.row << " " << r.acronym);
        keepOtherText();
        press("Down", r.row - at);
        at = r.row;
        ASSERT_TRUE(clipboardBecomes(*x, QString::fromUtf8(r.meaning)));
    }

    SCOPED_TRACE("type-ahead and End");
    keepOtherText();
    typeAhead(QStringLiteral("dyfi"));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("¿Lo encontraste")));
    typeAhead(QStringLiteral("cya")); // the first CYA, then the one below it
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("Cuida tu trasero")));
    press("Down");
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("Nos vemos")));
    press("End");
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("Eres bienvenido"))); // row 305, "YW"
}

// Each acronym below stands on one row only, so a meaning entry that copies it
// can only be a copy of that row's meaning: counting the neighbouring entries
// that copy it counts that meaning's entries in the meaning list.
TEST_F(PalettePages, MeaningsCopyTheAcronymOfTheirFirstRow) {
    launch();
    switchPage();
    QImage shot;
    ASSERT_TRUE(screenShows(acronymPageShown, "acronyms", shot));
    keepOtherText();
    ASSERT_TRUE(focusList(kMeaningList));
    ASSERT_TRUE(nextCopy()) << "a click on the first entry copied nothing";

    const struct {
        const char *meaning;
        const char *acronym;
        int entries;
    } meanings[] = {
        {"Nos vemos", "CU", 2},        // never "CYA"
        {"Besos y abrazos", "H&K", 2}, // never "XOXOXO"
        {"Te amo", "ILU", 3},          // never "ILY" or "LY"
    };
    for (const auto &m : meanings) {
        SCOPED_TRACE(m.meaning);
        const QString acronym = QString::fromLatin1(m.acronym);
        keepOtherText();
        typeAhead(QString::fromUtf8(m.meaning));
        ASSERT_TRUE(clipboardBecomes(*x, acronym));

        // The entry above belongs to another meaning...
        keepOtherText();
        press("Up");
        std::optional<QString> copied = nextCopy();
        ASSERT_TRUE(copied) << "the entry above copied nothing";
        EXPECT_NE(copied->toStdString(), m.acronym)
            << "the entry found is not the first of its meaning";
        // ...then each entry of this one copies the acronym of its lowest row...
        for (int entry = 1; entry <= m.entries; ++entry) {
            SCOPED_TRACE(testing::Message() << "entry " << entry);
            keepOtherText();
            press("Down");
            ASSERT_TRUE(clipboardBecomes(*x, acronym));
        }
        // ...and the entry below belongs to another meaning again.
        keepOtherText();
        press("Down");
        copied = nextCopy();
        ASSERT_TRUE(copied) << "the entry below copied nothing";
        EXPECT_NE(copied->toStdString(), m.acronym) << "more entries than " << m.entries;
    }
}

TEST_F(PalettePages, SecondSwitchBringsThePaletteBackAndItsCellsWork) {
    launch();
    QImage first, acronyms, again;
    ASSERT_TRUE(screenShows(paletteShown, "palette", first));
    switchPage();
    ASSERT_TRUE(screenShows(acronymPageShown, "acronyms", acronyms));
    switchPage();
    ASSERT_TRUE(
        screenShows([&](const QImage &shot) { return sameArea(shot, first, kPaletteInner); },
                    "palette-again", again))
        << "the palette did not come back as it was";
    EXPECT_TRUE(sameArea(again, first, kLabel)) << "the label's caption is not back";
    EXPECT_FALSE(sameArea(again, acronyms, kLabel));

    keepOtherText();
    x->click(window, cellPoint(13));
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(Y)")));
    keepOtherText();
    x->click(window, cellPoint(30));
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(&)")));
}

} // namespace
} // namespace zib::e2e
