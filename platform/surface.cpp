#include "platform/surface.h"

#include "platform/errors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// The object a surface's device-context handle names.
class DeviceContext final : public QObject {
public:
    explicit DeviceContext(Surface *surface) : QObject(surface), m_surface(surface) {}
    Surface *surface() const { return m_surface; }

private:
    Surface *m_surface;
};

[[noreturn]] void invalidPropertyValue() {
    throw RuntimeError(QStringLiteral("Invalid property value"));
}

// Nearest pixel, ties to even, kept within a 16-bit range so a wild point cannot make a
// line walk for ever.
int toPixel(double v) {
    if (std::isnan(v))
        return 0;
    return int(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
}

} // namespace

// ---- Surface

Surface::Surface(QWidget *parent) : QWidget(parent), m_dc(new DeviceContext(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::setScaleMode(qint32 mode) {
    switch (mode) {
    case kScaleUser:
        if (!m_hasUserScale) {
            m_userWidth = ScaleWidth();
            m_userHeight = ScaleHeight();
            m_hasUserScale = true;
        }
        break;
    case kScaleTwips:
    case kScalePixels:
        break;
    default:
        invalidPropertyValue();
    }
    m_scaleMode = mode;
}

float Surface::ScaleWidth() const {
    switch (m_scaleMode) {
    case kScaleUser:
        return m_userWidth;
    case kScaleTwips:
        return float(width() * kTwipsPerPixel);
    default:
        return float(width());
    }
}

float Surface::ScaleHeight() const {
    switch (m_scaleMode) {
    case kScaleUser:
        return m_userHeight;
    case kScaleTwips:
        return float(height() * kTwipsPerPixel);
    default:
        return float(height());
    }
}

void Surface::setScaleWidth(float width) {
    if (width == 0)
        invalidPropertyValue();
    if (m_scaleMode != kScaleUser)
        m_userHeight = ScaleHeight();
    m_userWidth = width;
    m_hasUserScale = true;
    m_scaleMode = kScaleUser;
}

void Surface::setScaleHeight(float height) {
    if (height == 0)
        invalidPropertyValue();
    if (m_scaleMode != kScaleUser)
        m_userWidth = ScaleWidth();
    m_userHeight = height;
    m_hasUserScale = true;
    m_scaleMode = kScaleUser;
}

QPoint Surface::toPixels(float x, float y) const {
    double fx = 1, fy = 1;
    if (m_scaleMode == kScaleTwips) {
        fx = fy = 1.0 / kTwipsPerPixel;
    } else if (m_scaleMode == kScaleUser) {
        fx = m_userWidth != 0 ? width() / double(m_userWidth) : 0;
        fy = m_userHeight != 0 ? height() / double(m_userHeight) : 0;
    }
    return QPoint(toPixel(x * fx), toPixel(y * fy));
}

void Surface::Line(float x1, float y1, float x2, float y2, ColorRef color) {
    QImage &img = image();
    const QRgb rgb = toQColor(color).rgb();
    const QPoint from = toPixels(x1, y1), to = toPixels(x2, y2);
    // Bresenham's walk; the end point is left out, so lines drawn end to end meet without
    // overlapping.
    const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
    int err = dx + dy, x = from.x(), y = from.y();
    while (x != to.x() || y != to.y()) {
        if (img.valid(x, y))
            img.setPixel(x, y, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    update();
}

Handle Surface::hDC() { return handleOf(m_dc); }

Surface *surfaceOfDC(Handle hdc) {
    const auto *dc = dynamic_cast<DeviceContext *>(objectOf(hdc));
    return dc ? dc->surface() : nullptr;
}

void Surface::setBackColor(ColorRef color) {
    m_backColor = color;
    Cls();
}

void Surface::Cls() {
    image().fill(toQColor(m_backColor));
    update();
}

void Surface::Refresh() { repaint(); }

void Surface::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), image(), event->rect());
}

QImage &Surface::image() {
    if (m_image.size() != size()) {
        // A hidden widget gets no resize events, yet it is painted on before it is shown.
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(toQColor(m_backColor));
        if (!grown.isNull() && !m_image.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, m_image);
        }
        m_image = grown;
    }
    return m_image;
}

void Surface::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (m_mouseDown)
        m_mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    float(event->position().x()), float(event->position().y()));
}

// ---- PictureBox

PictureBox::PictureBox(QWidget *container, int left, int top, int width, int height,
                       bool sunkenBorder)
    : QWidget(container), m_sunken(sunkenBorder), m_inner(new Surface(this)) {
    placeTwips(this, left, top, width, height);
    const int border = m_sunken ? 2 : 0;
    m_inner->setGeometry(border, border, this->width() - 2 * border,
                         this->height() - 2 * border);
}

int PictureBox::Top() const { return topTwips(this); }
void PictureBox::setTop(int twips) { moveTopTwips(this, twips); }

void PictureBox::paintEvent(QPaintEvent *) {
    if (!m_sunken)
        return;
    // The classic sunken edge: grey over dark grey at the top left, white over light grey at
    // the bottom right.
    QPainter p(this);
    drawEdge(p, size(), 0, QColor(128, 128, 128), QColor(255, 255, 255));
    drawEdge(p, size(), 1, QColor(64, 64, 64), kFaceGrey);
}

} // namespace platform
