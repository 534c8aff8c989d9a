#pragma once

// Colours, mouse codes and twips placement shared by every control.

#include "platform/controls.h"

#include <QColor>
#include <QSize>
#include <Qt>

#include <functional>

class QPainter;
class QWidget;

namespace zib::controls {

// Colours are 0x00BBGGRR; a value with the top byte 0x80 names a system colour.
using ColorRef = quint32;
inline constexpr ColorRef kSystemWindowBackground = 0x80000005u;
inline constexpr ColorRef kSystemButtonFace = 0x8000000Fu;
QColor toQColor(ColorRef color);

// The mouse as the handlers receive it: 1 left, 2 right, 4 middle; Shift 1, Ctrl 2, Alt 4.
int buttonCode(Qt::MouseButton button);
int shiftCode(Qt::KeyboardModifiers modifiers);
using MouseDownHandler = std::function<void(int button, int shift, float x, float y)>;
using ClickHandler = std::function<void()>;

using platform::IControl;
using platform::ILabel;
using platform::IListBox;
using platform::kTwipsPerPixel;
int pixelsFromTwips(int twips);

// A click: the left button pressed and then released over the same control.
class Clicks {
public:
    void onClick(ClickHandler handler) { m_click = std::move(handler); }
    void press(Qt::MouseButton button) { m_pressed = button == Qt::LeftButton; }
    // Runs the handler when this release, at `inside` or not, ends a click.
    void release(Qt::MouseButton button, bool inside);

private:
    bool m_pressed = false;
    ClickHandler m_click;
};

// Gives a widget its place in twips inside its container.
void placeTwips(QWidget *widget, int left, int top, int width, int height);

// The place of a widget in twips, read back from its pixels.
int topTwips(const QWidget *widget);
void moveTopTwips(QWidget *widget, int twips);

// A control whose top lies below its container's visible area takes no focus, so no key
// reaches a list nobody can see; moved up again, it gets its own focus policy back. The
// controls that can take the focus call it on every move event: those of a hidden window
// wait for its first show, so the tab order set before still holds.
void focusByPlace(QWidget *widget);

// The face grey of three-dimensional controls, and one ring of a 3D edge drawn `inset`
// pixels in from the outside of an area of `size`.
extern const QColor kFaceGrey;
void drawEdge(QPainter &p, QSize size, int inset, QColor topLeft, QColor bottomRight);

} // namespace zib::controls
