#pragma once

// The forms toolkit the window is built from: a frameless form with a drawn dialog frame,
// persistent drawing surfaces, labels, images, list boxes, a check box and a menu tree.
// Places and sizes are given in twips and kept in whole pixels.

#include "platform/basics.h"
#include "platform/handles.h"
#include "platform/surface.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCollator;

namespace platform {

// A label; a transparent one paints no background but still takes the mouse in its whole
// rectangle. Text is always plain: "&" and "<" show as themselves.
class Label : public QLabel, public ILabel {
public:
    explicit Label(QWidget *container);

    QString Caption() const override { return text(); }
    void setCaption(const QString &text) override { setText(text); }
    double FontSize() const override { return font().pointSizeF(); }
    void setFontSize(double points) override;
    int Top() const override;
    void setTop(int twips) override;

    void setColors(ColorRef foreground, ColorRef background);  // opaque
    void setTransparent(ColorRef foreground);
    void setSingleBorder(bool on);
    void onClick(ClickHandler handler) { m_click = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_border = false;
    bool m_pressed = false;
    ClickHandler m_click;
};

// An image control: exactly as large as its picture, showing the first frame still.
class ImageBox : public QLabel, public IControl {
public:
    ImageBox(QWidget *container, const QString &picture);

    int Top() const override;
    void setTop(int twips) override;
    void onMouseDown(MouseDownHandler handler) { m_mouseDown = std::move(handler); }
    void onClick(ClickHandler handler) { m_click = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    bool m_pressed = false;
    MouseDownHandler m_mouseDown;
    ClickHandler m_click;
};

// A single-selection list box.
class ListBox : public QListWidget, public IListBox {
public:
    ListBox(QWidget *container, bool sorted);
    ~ListBox() override;

    void AddItem(const QString &text) override;
    int ListCount() const override { return count(); }
    QString List(int index) const override;
    int ListIndex() const override { return m_listIndex; }
    void setListIndex(int index) override;
    QString Text() const override { return List(m_listIndex); }
    void Refresh() override { viewport()->repaint(); }
    int Top() const override;
    void setTop(int twips) override;

    void setForeColor(ColorRef color);
    void onClick(ClickHandler handler) { m_click = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectionMoved();

    std::unique_ptr<QCollator> m_collator;  // set for a sorted list
    int m_listIndex = -1;
    bool m_clearing = false;  // code, not the user, is clearing the selection
    ClickHandler m_click;
};

// A check box whose click event follows every change of its value, by user or code.
class CheckBox : public QCheckBox, public IControl {
public:
    CheckBox(QWidget *container, const QString &caption);

    int Value() const;             // 0 clear, 1 checked, 2 grayed
    void setValue(int value);
    int Top() const override;
    void setTop(int twips) override;
    void setColors(ColorRef foreground, ColorRef background);
    void onClick(ClickHandler handler) { m_click = std::move(handler); }

private:
    ClickHandler m_click;
};

// A menu tree with visible flags. The root is never a menu bar; it pops up its visible
// children.
class MenuItem {
public:
    explicit MenuItem(QString caption, MenuItem *parent = nullptr);

    const QString &Caption() const { return m_caption; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isSeparator() const { return m_caption == QLatin1String("-"); }
    const std::vector<MenuItem *> &children() const { return m_children; }
    void onClick(ClickHandler handler) { m_click = std::move(handler); }
    void Click() const;

private:
    QString m_caption;
    bool m_visible = true;
    std::vector<MenuItem *> m_children;
    std::vector<std::unique_ptr<MenuItem>> m_owned;
    ClickHandler m_click;
};

// The one top-level window: no title bar, a fixed 3-pixel dialog frame drawn by the form
// itself, kept out of the taskbar and pager, centred on the screen when first shown.
class Form : public QWidget {
public:
    static constexpr int kFramePixels = 3;

    Form(int clientWidthTwips, int clientHeightTwips);

    Surface *client() const { return m_client; }
    Handle hWnd();                   // the window's handle
    Handle Icon() const;             // the window's icon handle; 0 before setIcon
    void setIcon(const QString &picture);
    void setHeightTwips(int twips);  // outer height
    void Show();                     // loads the form on first use, then shows it
    // Hides the window; iconifies it instead while it has a notification icon that no
    // notification area can show, so the desktop can still bring it back.
    void Hide();
    void Unload();                   // closes the window; the process ends right after
    bool Loaded() const { return m_loaded; }

    // Pops up the visible items of a menu at the mouse; returns once the chosen item's
    // command has run, or the menu closed without a choice.
    void PopupMenu(const MenuItem &menu);

    // The move a press on a title bar starts: the window manager's own where it offers one,
    // else the form follows the mouse itself until the button is released.
    void beginCaptionMove();

    // Where no notification area shows the icon: whether the form has one, and the command
    // that bringing the iconified window back runs (the tray menu's own restore).
    void setHasNotificationIcon(bool has) { m_hasNotificationIcon = has; }
    void onRestoreFromIcon(ClickHandler command) { m_restoreFromIcon = std::move(command); }
    bool iconifiedForTray() const { return m_iconifiedForTray; }

protected:
    virtual void Form_Load() {}
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutClient();

    Surface *m_client;
    QObject *m_icon = nullptr;
    bool m_loaded = false;
    bool m_placed = false;
    bool m_following = false;
    bool m_unloading = false;
    bool m_hasNotificationIcon = false;
    bool m_iconifiedForTray = false;
    ClickHandler m_restoreFromIcon;
    QPoint m_grabOffset;
};

// False on desktops that let no program keep its window above the others (native Wayland).
bool canPinWindows();

// Ends the process at once: nothing else runs, no window is closed first.
[[noreturn]] void EndProgram();

} // namespace platform
