/*
 * Installs the factories for Qt timer drivers and configuration frames; no driver is created by
 * the lambda's registration.
 */
#include "VASKO32/ui/entry/Vasko32UiEntry.h"

#include "VASKO32/timer/VkTimerDriver.h"
#include "VASKO32/ui/config/CfgFrameFactory.h"
#include "VASKO32/ui/timer/VkQtTimerDriver.h"

#include <memory>

void InitVasko32Ui()
{
    VkTimerDriver::SetDefaultFactory([] { return std::make_unique<VkQtTimerDriver>(); });
    vasko32::InstallCfgFrameFactory();
}
