#pragma once

#include "PLATFORM/Export.h"

#include <string>

// The configuration description text shipped beside the library: sections
// headed "[<language>_DEVICE]", "_BASICS", "_CONTINUOUS" and "_EVENT" whose
// text the device and container pages show.
namespace korqdev {

// KorQDev.txt in the library's folder.
ZEB_EXPORT std::string DescriptionFilePath();

// The header format of the device page.
inline constexpr const char* kDeviceSection = "[%s_DEVICE]";

// The header format of a container page by the container's name (exact); empty
// for a name that has no section.
ZEB_EXPORT std::string ContainerSectionFormat(const std::string& containerName);

// The format filled with the language code ("GR").
ZEB_EXPORT std::string SectionHeader(const std::string& format, const std::string& language);

// The lines of every section whose header line equals `header`, each followed
// by "\r\n"; a line that begins with "[" ends a section. Lines end at LF, one
// CR before it is dropped. Empty when the file, or the section, is missing or
// the header is empty.
ZEB_EXPORT std::string ReadDescription(const std::string& file, const std::string& header);

}  // namespace korqdev
