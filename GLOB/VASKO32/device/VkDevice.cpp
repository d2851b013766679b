/*
 * Hands the configuration manager on to the base class unchanged.
 */
#include "VASKO32/device/VkDevice.h"

VkDevice::VkDevice(XCfgManager* manager) : VkCfgCtr(manager)
{
}
