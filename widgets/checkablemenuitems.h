#pragma once

namespace zib::widgets {

// Qt 6.4 tells a screen reader only that a checkable menu item is checked, never that it can
// be, so an unchecked one sounds like a plain command. From this call on, every checkable item
// of a menu is read as a check box in the menu, checked or not.
void reportCheckableMenuItems();

} // namespace zib::widgets
