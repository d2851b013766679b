#include "KORPROJECT/app/core/frame/ShortenedPath.h"

namespace korproject {
namespace {

constexpr size_t kMinTail = 20;
constexpr char kSeparator = '/';

}  // namespace

std::string ShortenedPath(const std::string& path)
{
    const size_t lastSeparator = path.rfind(kSeparator);
    // The folder keeps its closing separator, as the path's split gives it.
    std::string folder = lastSeparator == std::string::npos ? std::string() : path.substr(0, lastSeparator + 1);
    std::string tail = path.substr(folder.size());
    while (tail.size() < kMinTail && !folder.empty()) {
        const size_t cut = folder.rfind(kSeparator);
        if (cut == std::string::npos) break;
        tail = folder.substr(cut) + tail;
        folder.erase(cut);
    }
    return folder.empty() ? tail : "/..." + tail;
}

}  // namespace korproject
