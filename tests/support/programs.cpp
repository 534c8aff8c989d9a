#include "programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>
#include <vector>

namespace zib::e2e {

namespace {

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

struct Row {
    QString group;
    QString package;
    QStringList programs;
};

const std::vector<Row> &rows() {
    static const std::vector<Row> table = [] {
        QFile file(QStringLiteral(ZIB_PACKAGE_TABLE));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        std::vector<Row> read;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() < 3)
                fail(QStringLiteral("%1: a row needs a group, a package and its programs: %2")
                         .arg(file.fileName(), line));
            Row row{fields[0], fields[1], fields.mid(2)};
            row.programs.removeAll(QStringLiteral("-"));
            read.push_back(std::move(row));
        }
        return read;
    }();
    return table;
}

QStringList searchPath(const QStringList &environment) {
    QString path = qEnvironmentVariable("PATH");
    for (const QString &var : environment)
        if (var.startsWith(QLatin1String("PATH=")))
            path = var.mid(5);
    return path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

QString packageOf(const QString &program) {
    for (const Row &row : rows())
        if (row.programs.contains(program))
            return row.package;
    return {};
}

QStringList programsIn(const QStringList &groups) {
    QStringList programs;
    for (const Row &row : rows())
        if (groups.contains(row.group))
            programs += row.programs;
    return programs;
}

void requireProgram(const QString &program, const QStringList &environment) {
    if (program.contains(QLatin1Char('/'))) {
        if (!QFileInfo(program).isExecutable())
            fail(QStringLiteral("%1 is not an executable file").arg(program));
        return;
    }
    const QString package = packageOf(program);
    if (package.isEmpty())
        fail(QStringLiteral("%1 is not listed in scripts/packages.txt: add it with the Debian "
                            "package it comes from")
                 .arg(program));
    if (QStandardPaths::findExecutable(program, searchPath(environment)).isEmpty())
        fail(QStringLiteral("%1 is missing: install the Debian package %2 "
                            "(scripts/test installs it)")
                 .arg(program, package));
}

} // namespace zib::e2e
