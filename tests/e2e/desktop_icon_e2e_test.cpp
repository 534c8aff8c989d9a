// The face as the desktop shows it: every size of the window icon in _NET_WM_ICON, and the
// tray icon filling slots of several sides, at scale 1 and 2, pixel for pixel the drawing
// that fits, with no blended edge.

#include "assets/desktopicon.h"
#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>

namespace zib::e2e {
namespace {

// The first pixel where two images differ, every fully transparent pixel counting as one.
std::string firstDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p != q && (qAlpha(p) != 0 || qAlpha(q) != 0))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

// _NET_WM_ICON's images: width, height, then width x height ARGB pixels, one after another.
std::vector<QImage> windowIcons(XSession &x, WindowId window) {
    const QByteArray out =
        x.runChecked({QStringLiteral("xprop"), QStringLiteral("-id"), hexId(window),
                      QStringLiteral("-notype"), QStringLiteral("-len"), QStringLiteral("1000000"),
                      QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
                      QStringLiteral(" = $0+\n"), QStringLiteral("_NET_WM_ICON")});
    const QString text = QString::fromLatin1(out).section(QLatin1Char('='), 1);
    std::vector<quint32> values;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values.push_back(item.trimmed().toUInt());
    std::vector<QImage> images;
    for (std::size_t at = 0; at + 2 <= values.size();) {
        const int width = int(values[at]), height = int(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + std::size_t(width) * height > values.size())
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x0 = 0; x0 < width; ++x0)
                image.setPixel(x0, y, values[at++]);
        images.push_back(image);
    }
    return images;
}

TEST(DesktopIcon, WindowIconCarriesEverySizeOfTheTheme) {
    XSession x;
    Process &program = startZib(x);
    WindowId window = 0;
    try {
        window = waitForMainWindow(x, program);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    const std::vector<QImage> icons = windowIcons(x, window);
    QList<int> sizes;
    for (const QImage &icon : icons) {
        EXPECT_EQ(icon.width(), icon.height());
        sizes << icon.width();
        EXPECT_EQ(firstDifference(icon, zib::desktopIconImage(icon.width())), "") << icon.width();
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes,
              QList<int>(std::begin(zib::kDesktopIconSizes), std::end(zib::kDesktopIconSizes)));
}

struct Slot {
    int side; // in device pixels, as the tray sets it
    int scale;
};

class TraySlot : public ::testing::TestWithParam<Slot> {};

// tint2 gives every icon a square slot of the side its configuration names.
void startTint2(XSession &x, int side) {
    const QString rc = QDir(x.directory()).filePath(QStringLiteral("tint2rc"));
    QFile file(rc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("panel_items = S\npanel_position = top right horizontal\n"
                              "panel_size = 200 %1\nsystray_icon_size = %2\n")
                   .arg(side + 4)
                   .arg(side)
                   .toLatin1());
    file.close();
    x.startTray(QStringLiteral("tint2"), {QStringLiteral("tint2"), QStringLiteral("-c"), rc});
}

// The icon window in device pixels against the face drawn for its side: where the face is
// opaque the screen shows its colour exactly; the rest is the tray's own background.
TEST_P(TraySlot, IconFillsItsSlotCrisply) {
    SessionOptions options;
    options.tray = false;
    options.trayClass = QStringLiteral("tint2");
    XSession x(options);
    startTint2(x, GetParam().side);
    Process &program = x.start(QStringLiteral("zib"), {QStringLiteral(ZIB_BINARY)},
                               {QStringLiteral("QT_SCALE_FACTOR=%1").arg(GetParam().scale)});
    std::vector<WindowId> icons;
    ASSERT_TRUE(waitFor([&] {
        icons = trayIcons(x, program);
        return icons.size() == 1;
    })) << x.diagnostics().toStdString();
    const auto info = x.windowInfo(icons.front());
    ASSERT_TRUE(info);
    const QSize slot = info->geometry.size();
    ASSERT_EQ(slot, QSize(GetParam().side, GetParam().side));
    const int side = GetParam().side;
    const QImage face = zib::desktopIconImage(side);
    const QPoint offset((slot.width() - side) / 2, (slot.height() - side) / 2);

    QImage shot;
    QStringList wrong;
    const bool same = waitFor(
        [&] {
            // The root window's pixels there: a screenshot of the docked window itself may
            // hang in import.
            shot = x.screenshot().copy(info->geometry);
            wrong.clear();
            for (int y = 0; y < side; ++y)
                for (int x0 = 0; x0 < side; ++x0)
                    if (qAlpha(face.pixel(x0, y)) == 255 &&
                        (shot.pixel(offset + QPoint(x0, y)) & 0xFFFFFF) !=
                            (face.pixel(x0, y) & 0xFFFFFF))
                        wrong << QStringLiteral("(%1,%2)").arg(x0).arg(y);
            return wrong.isEmpty();
        },
        10s, 200ms);
    EXPECT_TRUE(same) << wrong.size() << " pixels differ from the face at " << side << " px, e.g. "
                      << wrong.mid(0, 8).join(QLatin1Char(' ')).toStdString() << '\n'
                      << x.diagnostics().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktop, TraySlot,
                         ::testing::Values(Slot{22, 1}, Slot{36, 1}, Slot{48, 1}, Slot{44, 2},
                                           Slot{48, 2}),
                         [](const ::testing::TestParamInfo<Slot> &info) {
                             return "Side" + std::to_string(info.param.side) + "Scale" +
                                    std::to_string(info.param.scale);
                         });

} // namespace
} // namespace zib::e2e
