// The flat button on its own: what it paints against a label's painting, and which keys and
// presses it takes.

#include "widgets/flatbutton.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zib;

namespace {

// RGB32 carries no transparency, so each pixel comes back fully opaque and can be compared
// directly with a qRgb() value.
QImage shown(QWidget &widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What it paints on a screen of `ratio` device pixels to a pixel.
QImage rendered(QWidget &widget, qreal ratio) {
    // An 81 by 19 widget at ratio 2 gets 162 by 38 device pixels, while the ratio set on the image
    // keeps the painter in widget units. A new QImage holds undefined pixels, so the black fill
    // makes any spot left unpainted the same in two renderings.
    QImage image(widget.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

QFont serif() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    font.setPointSizeF(9.75);
    return font;
}

// Records the keys and presses that reach the parent.
struct Parent : QWidget {
    // A key event that a child ignores travels on to its parent, so a key listed here is one the
    // button did not take. The base class is not called, which ends the event's journey here.
    QList<int> keys;
    int presses = 0;
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

struct Button : ::testing::Test {
    Parent parent;
    // The parent owns the button. Members are destroyed in reverse order, so the spy goes before
    // the parent deletes the button it listens to.
    widgets::FlatButton *button = new widgets::FlatButton(&parent);
    QSignalSpy clicks{button, &QAbstractButton::clicked};
    void SetUp() override {
        parent.resize(120, 60);
        button->setGeometry(10, 10, 81, 19);
        button->setFocusPolicy(Qt::TabFocus);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        button->setFocus();
    }
};

} // namespace

// The label serves as the reference: palette, font, margins and size are the same on both, so a
// differing pixel can come only from how the button paints.
TEST(FlatButtonLooks, ACaptionAndAPictureShowAsOnALabelThatTakesTheFocus) {
    QPalette colours;
    colours.setColor(QPalette::WindowText, Qt::blue);
    colours.setColor(QPalette::Window, Qt::white);
    const auto prepare = [&](QWidget &widget) {
        widget.setPalette(colours);
        widget.setAutoFillBackground(true);
        widget.setFont(serif());
        widget.setContentsMargins(1, 1, 1, 1);
        widget.resize(81, 19);
    };
    QLabel label;
    prepare(label);
    label.setFocusPolicy(Qt::TabFocus); // a label that takes the focus lays its text out
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignCenter);
    label.setText(QStringLiteral("Acronimos"));
    widgets::FlatButton button(nullptr);
    prepare(button);
    button.setCaptionAlignment(Qt::AlignCenter);
    button.setCaption(QStringLiteral("Acronimos"));
    // At twice the pixels the text lies half a pixel lower than whole pixels would put it.
    for (const qreal ratio : {1.0, 2.0})
        EXPECT_EQ(rendered(button, ratio), rendered(label, ratio)) << "ratio " << ratio;

    // The picture is two rows shorter than its widgets, so centring it instead of keeping it at
    // the top would move it by a row. The red block covers columns 3 to 11 and rows 2 to 12, off
    // centre, so a shift or a flip shows up too.
    QPixmap picture(19, 17);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(3, 2, 9, 11, Qt::red);
    }
    QLabel pictureLabel;
    pictureLabel.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureLabel.setPixmap(picture);
    pictureLabel.resize(19, 19);
    widgets::FlatButton cell(nullptr);
    cell.setPicture(picture);
    cell.resize(19, 19);
    for (const qreal ratio : {1.0, 2.0})
        EXPECT_EQ(rendered(cell, ratio), rendered(pictureLabel, ratio)) << "ratio " << ratio;
}

// At 81 by 19 the last column is 80 and the last row 18. The border is probed at the corner, the
// right edge and the bottom edge, and the frame one pixel further in at each. The text colour is
// blue, so a border drawn in it would fail the check for black.
TEST_F(Button, TheBorderIsBlackAndTheFocusFrameInsideItInTheHighlight) {
    QPalette colours = button->palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    button->setPalette(colours);
    button->setBlackBorder(true);
    const QRgb mark = button->palette().color(QPalette::Highlight).rgb();
    const QImage focused = shown(*button);
    for (const QPoint at : {QPoint(0, 0), QPoint(80, 9), QPoint(40, 18)})
        EXPECT_EQ(focused.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    for (const QPoint at : {QPoint(1, 1), QPoint(79, 9), QPoint(40, 17)})
        EXPECT_EQ(focused.pixel(at), mark) << at.x() << "," << at.y();
    button->clearFocus();
    EXPECT_NE(shown(*button).pixel(1, 1), mark) << "no frame without the focus";
}

TEST_F(Button, PlainReturnEnterAndSpaceClickAndEveryOtherKeyGoesToTheParent) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool clicks;
    } table[] = {
        {Qt::Key_Return, {}, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, {}, true},
        {Qt::Key_Space, Qt::ShiftModifier, false},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Down, {}, false},
        {Qt::Key_Right, {}, false},
        {Qt::Key_A, {}, false},
    };
    // Enter on the keypad carries KeypadModifier and still counts as plain. The parent's list is
    // searched rather than compared whole, because QTest also sends the modifier's own key press
    // when Shift or Control is held.
    for (const auto &row : table) {
        SCOPED_TRACE(QKeySequence(row.key | row.modifiers).toString().toStdString());
        clicks.clear();
        parent.keys.clear();
        QTest::keyClick(button, row.key, row.modifiers);
        EXPECT_EQ(clicks.count(), row.clicks ? 1 : 0);
        EXPECT_EQ(parent.keys.contains(row.key), !row.clicks) << "the parent's share";
        EXPECT_TRUE(button->hasFocus()) << "the focus stays";
    }
}

TEST_F(Button, ALeftClickClicksAndNoPressReachesTheParent) {
    // One click is made with each mouse button and only one is counted. The parent sees none of
    // the three presses, so the button keeps even those it does not act on.
    for (const Qt::MouseButton mouse : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(button, mouse, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(parent.presses, 0);
    // Released off the button: no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // With a width of 81, x = 100 lies past the right edge. The spy is not cleared, so the count
    // staying at 1 means this press added nothing.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(Button, ItsShortcutClicksAtOnceAndOutlivesANewCaption) {
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    // The shortcut is set before the caption on purpose: QAbstractButton::setText() replaces the
    // shortcut with the new text's mnemonic, so a caption passed straight through it would lose
    // Ctrl+Tab.
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    button->setCaption(QStringLiteral("Emoticons"));
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Tab));
    // The key goes to the parent, so only the shortcut can turn it into a click. No events are
    // processed before the count is read, so a click queued for later would fail.
    QTest::keyClick(&parent, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 1) << "clicked within the key's own event";
}
