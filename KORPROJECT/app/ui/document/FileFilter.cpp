/*
 * Translates a filter string of name and pattern pairs separated by bars into the form a Qt file
 * dialog takes.
 */
#include "KORPROJECT/app/ui/document/FileFilter.h"

#include "PLATFORM/ui/text/Cp1252.h"

#include <QStringList>

QString QtFileFilter(const std::string& filter)
{
    const QStringList parts = plat::Cp1252ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // "Projektdateien (*.prj)|*.prj||" splits into four parts: the first two make one filter, and
    // the empty third ends the loop.
    for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty() && !parts[i + 1].isEmpty(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + ')');
    }
    return filters.join(QStringLiteral(";;"));
}
