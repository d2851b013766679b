#pragma once

#include "KORPROJECT/app/ui/view/XTreeCtrl.h"

// The project tree: inserts nodes and devices under the selected master or
// node and deletes devices and nodes.
class CKorProjectTreeCtrl : public CXTreeCtrl {
public:
    enum : uint32_t {
        kIdMasterNode = 32780,
        kIdNodeNode = 32788,
        kIdMasterDevice = 32781,
        kIdNodeDevice = 32789,
        kIdDeleteDevice = 32790,
        kIdDeleteNode = 32791,
    };

    explicit CKorProjectTreeCtrl(QWidget* parent = nullptr);

    void InsertNode();
    void InsertDevice();

private:
    void DeleteSelected(bool ask);
};
