#pragma once

// What Qt's accessibility leaves out for this window, for screen readers: a label that reports
// clicks is met as a plain label with no action, the top-level widget as a filler, and an open
// pop-up menu is no window of the application.

#include <QKeySequence>

class QWidget;

namespace zib::widgets {

class Label;

// A screen reader meets the label as a button, named by its accessible name or, without one,
// by its text, with a press action that clicks it; `keys` is the shortcut it names for it.
void exposeAsButton(Label *label, const QKeySequence &keys = {});
// A screen reader meets the top-level widget as a window, named by its accessible name.
void exposeAsWindow(QWidget *window);

} // namespace zib::widgets
