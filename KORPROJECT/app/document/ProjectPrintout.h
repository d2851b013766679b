#pragma once

#include <memory>
#include <string>

class CDC;
class LinePrinter;
class NvComponent;

// The print-out of a project: a header with the project file and the time, a
// footer with the version and the page number, and each device's name and
// parameter lines.
namespace projectdoc {

// "%s\t\t%s" of path and time, at most 127 characters: a long path keeps its
// end after "...".
std::string PrintHeaderText(const std::string& path, const std::string& time);

// The report on the surface, which is set to 0.1 mm units with y growing
// upwards; its page is the surface's size less the margins. now: the time
// as the header shows it.
std::unique_ptr<LinePrinter> BuildProjectPrintout(CDC& dc, const std::string& path, NvComponent* root,
                                                  const std::string& now);

}  // namespace projectdoc
