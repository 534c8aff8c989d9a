#pragma once

// Window and icon handles as the program carries them: signed 32-bit tokens that name the
// program's own top-level windows and icons. 0 names nothing.

#include <QObject>

namespace platform {

using Handle = qint32;

// The handle of an object, handed out on first use and kept for the object's life.
Handle handleOf(QObject *object);

// The object a handle names, or nullptr once it is gone or if it never existed.
QObject *objectOf(Handle handle);

template <typename T> T *objectOf(Handle handle) { return dynamic_cast<T *>(objectOf(handle)); }

} // namespace platform
