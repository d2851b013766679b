/*
 * Declares the network settings as three cooperating classes: a storage with the values, a manager
 * that creates the storage and its dialog page, and the component that reads, writes and prints
 * them. The component creates the manager in MakeCfgData, and its getters read from the storage.
 */
#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <cstdint>
#include <string>

// The network the recorder measures: frequency, net mode, nominal voltage and
// the transformers. The other components ask it through NetworkOf.

class ZEB_EXPORT KorCfgPrConnectionDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgPrConnectionDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;

    int32_t Frequency = 1;  // 1 = 50 Hz, 2 = 60 Hz
    int32_t NetMode = 3;    // 0 single-phase, 1 three-wire, 3 four-wire
    double NominalVoltage = 230;
    // Nonzero: the primary and secondary voltages below apply and NominalVoltage is left out of
    // the parameter text.
    int32_t ConvU = 0;
    double ConvVoltagePrimary = 10000;
    double ConvVoltageSecondary = 100;
    // Nonzero: the current ratio below is written to the parameter text and printed.
    int32_t ConvI = 0;
    double ConvCurrentPrimary = 1000;
    double ConvCurrentSecondary = 1;
};

class ZEB_EXPORT KorCfgPrConnection : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgPrConnection)
public:
    explicit KorCfgPrConnection(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

class ZEB_EXPORT KorPrConnection : public VkCfgComp {
    ZEB_DECLARE_CLASS(KorPrConnection)
public:
    explicit KorPrConnection(XCfgManager* manager = nullptr);

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    void GetPrintLines(LinePrinter* printer) override;

    // Section [NetworkParameter] of the device's parameter text.
    void MakeASCIIParams(const std::string& file);
    // Overwrites the storage in place; an unknown net type or frequency leaves the stored code
    // unchanged.
    void ReadASCIIParams(const std::string& file);

    int32_t GetFrequency();
    int32_t GetNetMode();
    int32_t GetConvU();
    int32_t GetConvI();
    double GetNominalVoltage();
    double GetConvVoltagePrimary();
    double GetConvVoltageSecondary();
    double GetConvCurrentPrimary();
    double GetConvCurrentSecondary();

    KorCfgPrConnectionDataStorage& Storage();
};
