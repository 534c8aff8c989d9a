#pragma once

#include "controls/surface.h"

#include <QIcon>
#include <QWidget>

namespace zib::platform {
class Desktop;
}

namespace zib::controls {

// The one top-level window: no title bar, a fixed 3-pixel dialog frame drawn by the form
// itself; the desktop shows, hides, pins and moves it. Its load event runs before it is
// first shown, however it is shown.
class Form : public QWidget {
public:
    static constexpr int kFramePixels = 3;

    Form(platform::Desktop &desktop, int clientWidthTwips, int clientHeightTwips);

    platform::Desktop &desktop() const { return m_desktop; }
    Surface *client() const { return m_client; }
    const QIcon &icon() const { return m_icon; }
    void setIcon(const QString &picture, const char *format = nullptr);
    void setHeightTwips(int twips); // outer height
    void Show();
    void Hide();
    void Unload(); // closes the window; the program ends right after

    void setVisible(bool visible) override;

protected:
    virtual void Form_Load() {}
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutClient();

    platform::Desktop &m_desktop;
    Surface *m_client;
    QIcon m_icon;
    bool m_loaded = false;
    bool m_unloading = false;
};

} // namespace zib::controls
