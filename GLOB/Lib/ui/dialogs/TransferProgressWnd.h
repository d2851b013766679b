#pragma once

#include "Lib/transfer/TransferProgress.h"

#include <memory>

class CProgressWnd;

// A file transfer's progress in the utility library's progress window:
// smooth, modal over the main window, its position not kept.
class TransferProgressWnd : public CTransferProgress {
public:
    TransferProgressWnd(uint32_t caption, uint32_t message, bool withCancel);
    ~TransferProgressWnd() override;

    void SetRange(uint32_t low, uint32_t high) override;
    void SetPos(uint32_t pos) override;
    bool IsCanceled() override;

    CProgressWnd& Window() { return *m_Wnd; }

    // The factory the library's transfers use; none off the user-interface thread.
    static std::unique_ptr<CTransferProgress> Create(uint32_t caption, uint32_t message, bool withCancel);

private:
    std::unique_ptr<CProgressWnd> m_Wnd;
};
