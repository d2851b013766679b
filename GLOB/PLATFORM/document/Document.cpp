/*
 * Gives documents a registered run-time class that cannot be created by name.
 */
#include "PLATFORM/document/Document.h"

ZEB_IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
