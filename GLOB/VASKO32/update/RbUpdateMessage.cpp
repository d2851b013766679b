/*
 * Holds the class macro of the message base class.
 */
#include "VASKO32/update/RbUpdateMessage.h"

ZEB_IMPLEMENT_DYNAMIC(RbUpdateMessage, CObject)
