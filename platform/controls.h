#pragma once

// The control operations the program's modules rely on, free of any widget type, so that
// modules which only need Qt Core (the catalogs) can drive the real controls or a test fake.

#include <QString>

namespace zib::platform {

inline constexpr int kTwipsPerPixel = 15;

// Any control of the form: its place in twips inside its container.
class IControl {
public:
    virtual ~IControl() = default;
    virtual int top() const = 0;        // twips from the container's inner top edge
    virtual void setTop(int twips) = 0; // moves the control; left and size stay
};

// A label: caption and font size are all the program touches at run time.
class ILabel : public IControl {
public:
    virtual QString caption() const = 0;
    virtual void setCaption(const QString &text) = 0;
    virtual double fontSize() const = 0; // points
    virtual void setFontSize(double points) = 0;
};

// A single-selection list box. Its click event is raised on every change of the selected
// position, whether the user or code made it.
class IListBox : public IControl {
public:
    virtual void append(const QString &text) = 0; // adds an item at the end
    virtual int itemCount() const = 0;
    virtual QString itemText(int index) const = 0; // item text; empty outside 0..count-1
    virtual int selectedIndex() const = 0;         // selected position, -1 for none
    virtual void setSelectedIndex(int index) = 0;
    virtual QString selectedText() const = 0; // text of the selected item, empty for none
    virtual void repaintNow() = 0;            // repaints at once
};

// The system clipboard, written and never read.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void clear() = 0;                      // empties every format
    virtual void setText(const QString &text) = 0; // puts plain text in the default format
};

} // namespace zib::platform
