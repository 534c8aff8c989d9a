#pragma once

// The outside programs tests may start, from scripts/packages.txt.

#include <QString>
#include <QStringList>

namespace zib::e2e {

// The Debian package the table names for a program; empty when it names none.
QString packageOf(const QString &program);

// Every program the table lists in those groups.
QStringList programsIn(const QStringList &groups);

// Throws unless the program can be started: a path to an executable, or a name that the
// table lists and PATH holds. The message names the package of a missing program.
void requireProgram(const QString &program, const QStringList &environment = {});

} // namespace zib::e2e
