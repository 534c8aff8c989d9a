// iconpng DIR: writes the face as DIR/NxN/zib.png for every size of the icon theme, as PNG
// with an alpha channel, which is what the hicolor theme wants.

#include "assets/desktopicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[]) {
    // The ico reader is a plugin, found through the application's library paths.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: iconpng DIR\n";
        return 2;
    }
    for (const int size : zib::kDesktopIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2").arg(args[1]).arg(size);
        const QString file = folder + QStringLiteral("/zib.png");
        const QImage image = zib::desktopIconImage(size);
        if (image.isNull() || !QDir().mkpath(folder) || !image.save(file, "PNG")) {
            err << file << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
