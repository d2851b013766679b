#pragma once

// Where the automation object is found on the session bus.
namespace remote {

constexpr const char* kAutomationService = "KorProject.TirOLEDataTransferSrv";
constexpr const char* kAutomationPath = "/TirOLEDataTransferSrv";
constexpr const char* kAutomationInterface = "KorProject.ITirOLEDataTransferSrv";

}  // namespace remote
