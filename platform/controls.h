#pragma once

// The control operations the program's modules rely on, free of any widget type, so that
// modules which only need Qt Core (the catalogs) can drive the real controls or a test fake.

#include <QString>

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

// Any control of the form: its place in twips inside its container.
class IControl {
public:
    virtual ~IControl() = default;
    virtual int Top() const = 0;         // twips from the container's inner top edge
    virtual void setTop(int twips) = 0;  // moves the control; left and size stay
};

// A label: caption and font size are all the program touches at run time.
class ILabel : public IControl {
public:
    virtual QString Caption() const = 0;
    virtual void setCaption(const QString &text) = 0;
    virtual double FontSize() const = 0;       // points
    virtual void setFontSize(double points) = 0;
};

// A single-selection list box. Its click event is raised on every change of the selected
// position, whether the user or code made it.
class IListBox : public IControl {
public:
    virtual void AddItem(const QString &text) = 0;  // appends, or files at its sorted place
    virtual int ListCount() const = 0;
    virtual QString List(int index) const = 0;      // item text; empty outside 0..count-1
    virtual int ListIndex() const = 0;              // selected position, -1 for none
    virtual void setListIndex(int index) = 0;
    virtual QString Text() const = 0;               // text of the selected item, empty for none
    virtual void Refresh() = 0;                     // repaints at once
};

// The system clipboard, written and never read.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void Clear() = 0;                       // empties every format
    virtual void SetText(const QString &text) = 0;  // puts plain text in the default format
};

} // namespace platform
