#include "controls/form.h"

#include "platform/desktop.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QPainter>

namespace zib::controls {

Form::Form(platform::Desktop &desktop, int clientWidthTwips, int clientHeightTwips)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_desktop(desktop),
      m_client(new Surface(this)) {
    m_client->setBackColor(kSystemButtonFace);
    setFixedSize(pixelsFromTwips(clientWidthTwips) + 2 * kFramePixels,
                 pixelsFromTwips(clientHeightTwips) + 2 * kFramePixels);
    layoutClient();
}

void Form::setIcon(const QString &picture, const char *format) {
    // QIcon(picture) would open the MIME database to type a name without a suffix; this
    // reader adds every image in the file, as QIcon does, the last of a size winning.
    QImageReader reader(picture, format);
    QIcon icon;
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    m_icon = icon;
    setWindowIcon(m_icon);
}

void Form::setHeightTwips(int twips) {
    setFixedHeight(pixelsFromTwips(twips));
    layoutClient();
}

void Form::Show() {
    m_desktop.showWindow(*this);
}
void Form::Hide() {
    m_desktop.hideWindow(*this);
}

void Form::Unload() {
    m_unloading = true;
    close();
}

void Form::setVisible(bool visible) {
    if (visible && !m_loaded) {
        // The load event may show and hide the window itself, and wait with events flowing.
        m_loaded = true;
        Form_Load();
    }
    QWidget::setVisible(visible);
}

void Form::closeEvent(QCloseEvent *event) {
    event->accept();
    // Closed from outside (the window manager's close, Alt+F4): the program ends, as it does
    // when its one form unloads; nothing must stay running with no window and no icon.
    if (!m_unloading)
        m_desktop.endProgram();
}

void Form::layoutClient() {
    m_client->setGeometry(kFramePixels, kFramePixels, width() - 2 * kFramePixels,
                          height() - 2 * kFramePixels);
}

void Form::paintEvent(QPaintEvent *) {
    // The fixed dialog frame: a raised edge of light, white and face grey over dark grey and
    // grey, then a row of face grey.
    QPainter p(this);
    drawEdge(p, size(), 0, kFaceGrey, QColor(64, 64, 64));
    drawEdge(p, size(), 1, QColor(255, 255, 255), QColor(128, 128, 128));
    drawEdge(p, size(), 2, kFaceGrey, kFaceGrey);
}

} // namespace zib::controls
