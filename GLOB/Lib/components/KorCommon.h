#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <array>
#include <cstdint>
#include <string>

// The recorder's global measurement settings: flicker and power methods, when
// recording runs, the memory mode and the two base times of min/max recording.

// Day, month, year (four digits), hour, minute.
using RecordingTime = std::array<int32_t, 5>;

class ZEB_EXPORT KorCfgCommonDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgCommonDataStorage)
public:
    // Start one hour and stop seven days from now (plat::Now), on the full hour.
    KorCfgCommonDataStorage();
    void CopyFrom(VkCfgDataStorage* source) override;

    int32_t FlickerMode = 0;    // 0 Pst, Plt; 1 Ast, Alt
    int32_t PowerMode = 0;      // 0 classic, 1 extended
    int32_t RecordingMode = 0;  // 0 at once, 1 from a time, 2 for a period
    RecordingTime RecordingStart{};
    RecordingTime RecordingStop{};
    int32_t StorageMode = 0;  // 1: overwrite the memory when full
    int32_t TimebaseContinuousUI = 7;
    int32_t TimebaseContinuous = 15;
};

class ZEB_EXPORT KorCfgCommon : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgCommon)
public:
    explicit KorCfgCommon(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorCommon : public VkCfgComp {
    ZEB_DECLARE_CLASS(KorCommon)
public:
    explicit KorCommon(XCfgManager* manager = nullptr);

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    void GetPrintLines(LinePrinter* printer) override;

    // Section [GlobalMeasurement] of the device's parameter text.
    void MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);

    KorCfgCommonDataStorage& Storage();

    // "dd:mm:yyyy:hh:mm".
    static std::string TimeText(const RecordingTime& time);
    // Reads the fields of that form in order until one is missing; the
    // fields after it stay as they were.
    static void ParseTimeText(const std::string& text, RecordingTime& time);
};
