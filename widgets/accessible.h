#pragma once

// What Qt's accessibility leaves out for this window, for screen readers: the top-level widget
// is met as a filler, and an open pop-up menu is no window of the application.

class QWidget;

namespace zib::widgets {

// A screen reader meets the top-level widget as a window, named by its accessible name, and
// finds the application's open menus among its windows.
void exposeAsWindow(QWidget *window);

} // namespace zib::widgets
