#pragma once

// Where everything in the window stands, in device-independent pixels.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zib::layout {

inline constexpr int kFrame = 3;                // the dialog frame the window paints
inline constexpr QSize kWindow(359, 245);       // outer size
inline constexpr QRect kClient(3, 3, 353, 239); // inside the frame

// In the client area.
inline constexpr QRect kTitleStrip(0, 0, 359, 24);
inline constexpr QRect kEmoticonList(5, 30, 166, 82);
inline constexpr QRect kPreview(180, 45, 166, 36);
inline constexpr QRect kPageSwitch(180, 95, 81, 19);
inline constexpr QRect kOnTop(280, 95, 71, 18);
inline constexpr QRect kPages(5, 120, 341, 111);       // one page at a time: the palette fills it
inline constexpr QRect kAcronymList(5, 120, 166, 108); // the acronym page's two lists
inline constexpr QRect kMeaningList(180, 120, 166, 108);

// In the title strip. The captions' top row lies above the strip and is cut off.
inline constexpr QRect kCaption(60, -1, 96, 21);
inline constexpr QRect kCaptionShadow(61, -1, 96, 21);
inline constexpr QPoint kLogo(10, 2);
inline constexpr QPoint kTitleGlyphs(295, 4);
inline constexpr QRect kMinimiseArea(295, 0, 16, 21); // over the glyphs
inline constexpr QRect kCloseArea(330, 0, 21, 21);

// The palette's cells inside its box: 13 to a row, 25 pixels apart.
inline constexpr int kCellColumns = 13;
constexpr QPoint paletteCell(int n) {
    return QPoint(5 + 25 * (n % kCellColumns), 5 + 25 * (n / kCellColumns));
}

} // namespace zib::layout
