/*
 * Gives the abstract timer client its run-time class support under CObject.
 */
#include "VASKO32/timer/VkTimerClient.h"

ZEB_IMPLEMENT_DYNAMIC(VkTimerClient, CObject)
