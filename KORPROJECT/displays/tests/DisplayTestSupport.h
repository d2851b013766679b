#pragma once

#include "PLATFORM/testing/TempDir.h"

#include <QImage>

#include <string>

namespace displays::testing {

// Trace and log lines of the utility library go to a file in the folder while
// the object lives.
class LogCapture {
public:
    explicit LogCapture(const plat::testing::TempDir& dir);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const;

private:
    std::string m_path;
};

// A fixed palette, so that system colours are known.
void SetTestPalette();

// "#RRGGBB" of a pixel.
std::string PixelAt(const QImage& image, int x, int y);

}  // namespace displays::testing
