#pragma once

#include "COMM/core/CommTypes.h"

// The routines of the menu (see CommTestMenu.h).
namespace commselftest {

void SimpleTest();
void RedirTests();
void DPC2Test();
void DPTest();
void COMAsyncTest();
void TCPAsyncTest();
void QuvelTest();
void SetSizeTest();
void RedirMarshallingTest();

// Traces code when it is a failure; true when it is one.
bool Failed(DWORD code);

}  // namespace commselftest
