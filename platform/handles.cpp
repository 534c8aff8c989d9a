#include "platform/handles.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace platform {

namespace {
struct Registry {
    QHash<Handle, QPointer<QObject>> objects;
    QHash<const QObject *, Handle> handles;
    Handle next = 0x10;  // small even numbers, far from the special values -1 and -2
};
Registry &registry() {
    static Registry r;
    return r;
}
} // namespace

Handle handleOf(QObject *object) {
    if (!object)
        return 0;
    Registry &r = registry();
    if (const auto it = r.handles.constFind(object); it != r.handles.cend() &&
                                                     r.objects.value(*it) == object)
        return *it;
    const Handle handle = r.next;
    r.next += 2;
    r.objects.insert(handle, object);
    r.handles.insert(object, handle);
    QObject::connect(object, &QObject::destroyed, [handle, object] {
        registry().objects.remove(handle);
        registry().handles.remove(object);
    });
    return handle;
}

QObject *objectOf(Handle handle) { return registry().objects.value(handle).data(); }

} // namespace platform
