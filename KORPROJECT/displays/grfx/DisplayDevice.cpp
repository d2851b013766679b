#include "KORPROJECT/displays/grfx/DisplayDevice.h"

#include "VASKO32/device/VkDevice.h"

DisplayDevice* DisplayDeviceOf(VkDevice* device)
{
    return dynamic_cast<DisplayDevice*>(device);
}
