// The face at the sizes desktops ask for: every pixel is a pixel of one of its drawings,
// repeated by a whole factor, never a blend of two.

#include "assets/desktopicon.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage drawing(int size) {
    const QString dir = QStringLiteral(ZIB_ASSETS_DIR);
    QImageReader reader(size == 16 ? dir + QStringLiteral("/zib.ico")
                                   : dir + QStringLiteral("/icons/zib-%1.gif").arg(size));
    if (size == 16)
        reader.jumpToImage(1); // the 256-colour image
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Empty when `image` is drawing `source` times `factor` at `offset` on transparency, else
// the first pixel that differs.
std::string differenceFromDrawing(const QImage &image, int source, int factor, int offset) {
    const QImage art = drawing(source);
    if (art.isNull())
        return "no drawing of " + std::to_string(source);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int covered = source * factor;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const bool inside =
                x >= offset && y >= offset && x < offset + covered && y < offset + covered;
            const QRgb want = inside ? art.pixel((x - offset) / factor, (y - offset) / factor) : 0;
            const QRgb got = argb.pixel(x, y);
            if (got != want && (qAlpha(got) != 0 || qAlpha(want) != 0))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

TEST(DesktopIcon, EverySizeIsADrawingScaledByAWholeFactor) {
    const struct {
        int size, source, factor, offset;
    } cases[] = {
        {16, 16, 1, 0},
        {22, 16, 1, 3},
        {24, 16, 1, 4},
        {32, 32, 1, 0},
        {48, 48, 1, 0},
        {64, 32, 2, 0},
        {96, 48, 2, 0},
        {128, 32, 4, 0},
        {256, 32, 8, 0},
        // A 22-pixel slot at scale 2: 16 x 2 and 32 x 1 cover as much; the finer drawing wins.
        {44, 32, 1, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QImage image = zib::desktopIconImage(c.size);
        ASSERT_EQ(image.size(), QSize(c.size, c.size));
        EXPECT_EQ(differenceFromDrawing(image, c.source, c.factor, c.offset), "");
    }
    // Below the smallest drawing there is no whole factor: still an image of that size.
    EXPECT_EQ(zib::desktopIconImage(14).size(), QSize(14, 14));
    EXPECT_TRUE(zib::desktopIconImage(0).isNull());
}

// The window icon lists every size; the tray asks for pixmaps and paints at logical sizes
// on a device of its own ratio, and gets the face drawn for its device pixels each time.
TEST(DesktopIcon, IconAnswersEverySizeAtItsDevicePixels) {
    const QIcon icon = zib::desktopIcon();
    QList<QSize> expected;
    for (const int size : zib::kDesktopIconSizes)
        expected << QSize(size, size);
    EXPECT_EQ(icon.availableSizes(), expected);

    const QPixmap sharp = icon.pixmap(QSize(22, 22), 2.0);
    EXPECT_EQ(sharp.size(), QSize(44, 44));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(differenceFromDrawing(sharp.toImage(), 32, 1, 6), "");
    EXPECT_EQ(differenceFromDrawing(icon.pixmap(QSize(30, 30), 1.0).toImage(), 16, 1, 7), "");

    QImage slot(48, 48, QImage::Format_ARGB32);
    slot.setDevicePixelRatio(2.0);
    slot.fill(Qt::transparent);
    {
        QPainter painter(&slot);
        icon.paint(&painter, QRect(0, 0, 24, 24));
    }
    EXPECT_EQ(differenceFromDrawing(slot, 48, 1, 0), "");
}

} // namespace
