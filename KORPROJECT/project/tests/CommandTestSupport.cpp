/*
 * Filters a simulated recorder's requests by prefix, in their recorded order; a request shorter
 * than the prefix never matches.
 */
#include "CommandTestSupport.h"

namespace cmdtest {

std::vector<std::string> RequestsStartingWith(sim::SimRecorder& recorder, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& request : recorder.Requests())
        if (request.compare(0, prefix.size(), prefix) == 0)
            found.push_back(request);
    return found;
}

}  // namespace cmdtest
