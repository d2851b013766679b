#pragma once

#include "VASKO32/log/Log.h"

#include "PLATFORM/testing/TempDir.h"

#include <string>

// Sends the framework log to a file of the test's own temporary folder.
class LogToTempFileTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override
    {
        m_logPath = tmp.Write("vasko.log", "");
        vasko32::EnableLogOutput(m_logPath.c_str());
    }
    void TearDown() override { vasko32::DisableLogOutput(); }

    void ClearLog() const { tmp.Write("vasko.log", ""); }
    std::string LogText() const { return plat::testing::TempDir::Read(m_logPath); }

private:
    std::string m_logPath;
};
