#pragma once

#include <QString>

#include <string>

// A file filter of the libraries, "Name|*.x;*.y|...||" (Windows-1252), as
// the filters of a Qt file dialog: "Name (*.x *.y);;...". A name that shows
// its pattern in parentheses keeps it.
QString QtFileFilter(const std::string& filter);
