#include "assets/desktopicon.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace zib {
namespace {

struct Drawing {
    int size;
    QImage image;
};

QImage readDrawing(const QString &resource, const char *format, int index) {
    QImageReader reader(resource, format);
    if (index > 0)
        reader.jumpToImage(index);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Read once: the 256-colour image of the window icon, and the two larger drawings.
const std::array<Drawing, 3> &drawings() {
    static const std::array<Drawing, 3> all{{
        {16, readDrawing(QStringLiteral(":/icon"), "ico", 1)},
        {32, readDrawing(QStringLiteral(":/icons/32"), "gif", 0)},
        {48, readDrawing(QStringLiteral(":/icons/48"), "gif", 0)},
    }};
    return all;
}

class DesktopIconEngine final : public QIconEngine {
public:
    QIconEngine *clone() const override { return new DesktopIconEngine; }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(desktopIconImage(std::min(size.width(), size.height())));
    }

    // QIcon::pixmap passes the size in device pixels here, so the face is drawn for them.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap = this->pixmap(size, mode, state);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // The tray's own painting comes here with a logical rectangle: draw for its device pixels.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qRound(std::min(rect.width(), rect.height()) * ratio);
        QImage image = desktopIconImage(side);
        if (image.isNull())
            return;
        image.setDevicePixelRatio(ratio);
        const QSizeF logical = QSizeF(image.size()) / ratio;
        const QPointF topLeft(rect.x() + (rect.width() - logical.width()) / 2,
                              rect.y() + (rect.height() - logical.height()) / 2);
        painter->drawImage(topLeft, image);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kDesktopIconSizes)
            sizes << QSize(side, side);
        return sizes;
    }

    QString key() const override { return QStringLiteral("zib-desktop-icon"); }
};

} // namespace

QImage desktopIconImage(int size) {
    if (size <= 0)
        return {};
    const Drawing *best = nullptr;
    int bestFactor = 0;
    for (const Drawing &drawing : drawings()) {
        const int factor = size / drawing.size;
        if (factor > 0 && (!best || drawing.size * factor >= best->size * bestFactor)) {
            best = &drawing;
            bestFactor = factor;
        }
    }
    if (!best)
        return drawings().front().image.scaled(size, size, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation);

    if (best->image.isNull())
        return {};
    const QImage &source = best->image;
    const int side = best->size * bestFactor;
    const int margin = (size - side) / 2;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Each pixel repeated bestFactor times by hand: QImage::scaled and QPainter hand images
    // this large to Qt's thread pool, which would start threads that then stay idle.
    for (int y = 0; y < side; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y / bestFactor));
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(margin + y)) + margin;
        for (int x = 0; x < side; ++x)
            to[x] = from[x / bestFactor];
    }
    return image;
}

QIcon desktopIcon() {
    return QIcon(new DesktopIconEngine);
}

} // namespace zib
