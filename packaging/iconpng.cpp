// iconpng IN OUT [INDEX]: writes image INDEX (default 0) of a GIF or ICO file as a PNG
// with an alpha channel, for the hicolor theme, which wants PNG.

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[]) {
    // Image format plugins (gif, ico) are found through the application's library paths.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    bool indexOk = true;
    const int index = args.size() == 4 ? args[3].toInt(&indexOk) : 0;
    if (args.size() < 3 || args.size() > 4 || !indexOk || index < 0) {
        err << "usage: iconpng IN OUT [INDEX]\n";
        return 2;
    }

    QImageReader reader(args[1]);
    if (index > 0 && !reader.jumpToImage(index)) {
        err << args[1] << ": no image " << index << '\n';
        return 1;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        err << args[1] << ": " << reader.errorString() << '\n';
        return 1;
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(args[2], "PNG")) {
        err << args[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
