#pragma once

// Libraries build with hidden visibility; what callers use is marked with this.
#define ZEB_EXPORT __attribute__((visibility("default")))
