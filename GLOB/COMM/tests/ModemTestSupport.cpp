/*
 * Shortens the process-wide modem waits while an object lives, writes modem settings to the
 * registry store, and lets a port own a serial line whose fake the test still holds. Wait() gives
 * the constructor and destructor of LoweredModemWaits one numbering of the waits, so that saving
 * and restoring reach the same ones.
 */
#include "ModemTestSupport.h"

#include "PLATFORM/profile/KeyStore.h"

namespace commtest {

namespace {

// Takes 0 to 6, unchecked. A wait added to the table needs the loops' count of 7 and m_saved to
// grow with it.
std::atomic<DWORD>& Wait(int i)
{
    comm::ModemWaitsTp& w = comm::ModemWaits();
    std::atomic<DWORD>* all[] = {&w.initReplyMs, &w.dialMs,       &w.dtrDropMs, &w.hangUpReplyMs,
                                 &w.guardMs,     &w.threadStopMs, &w.portStepMs};
    return *all[i];
}

// Has a single owner itself but shares the fake, so a test that keeps its own pointer can still
// use the fake after this line is gone.
class ForwardingLine : public plat::SerialLine {
public:
    explicit ForwardingLine(std::shared_ptr<FakeSerialLine> fake) : m_fake(std::move(fake)) {}

    int Open(const std::string& path) override { return m_fake->Open(path); }
    void Close() override { m_fake->Close(); }
    int Fd() const override { return m_fake->Fd(); }
    int Apply(const plat::SerialParams& params) override { return m_fake->Apply(params); }
    ssize_t Read(void* buf, size_t max) override { return m_fake->Read(buf, max); }
    int SetBreak(bool on) override { return m_fake->SetBreak(on); }
    int SetModemLines(bool on) override { return m_fake->SetModemLines(on); }
    int ReadCarrier(bool& on) override { return m_fake->ReadCarrier(on); }
    int Flush(bool output, bool input) override { return m_fake->Flush(output, input); }
    uint32_t Overruns() override { return m_fake->Overruns(); }

private:
    std::shared_ptr<FakeSerialLine> m_fake;
};

}  // namespace

// An empty string or a negative isdn leaves that value as it stands in the store; an isdn of 0 is
// written.
void WriteModemKeys(DWORD index, const std::string& name, const std::string& device, const std::string& initString,
                    int isdn)
{
    const std::string key = "SOFTWARE\\Veltrax\\Zeb\\Modems\\" + std::to_string(index);
    if (!name.empty())
        plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Name", name);
    if (!device.empty())
        plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Device", device);
    if (!initString.empty())
        plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "InitString", initString);
    if (isdn >= 0)
        plat::RegWriteInt(HKEY_LOCAL_MACHINE, key, "ISDN", isdn);
}

LoweredModemWaits::LoweredModemWaits(DWORD dialMs)
{
    // All seven are saved before the first change, though only four are set here, so the
    // destructor also undoes what a test changes itself.
    for (int i = 0; i < 7; ++i)
        m_saved[i] = Wait(i);
    comm::ModemWaitsTp& w = comm::ModemWaits();
    w.dialMs = dialMs;
    w.dtrDropMs = 50;
    w.hangUpReplyMs = 300;
    w.guardMs = 400;  // well above the simulated modem's, so the escape is over before ATH
}

LoweredModemWaits::~LoweredModemWaits()
{
    for (int i = 0; i < 7; ++i)
        Wait(i) = m_saved[i];
}

std::unique_ptr<plat::SerialLine> ForwardTo(std::shared_ptr<FakeSerialLine> fake)
{
    return std::make_unique<ForwardingLine>(std::move(fake));
}

}  // namespace commtest
