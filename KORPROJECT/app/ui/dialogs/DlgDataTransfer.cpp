/*
 * Asks with four radio buttons what to do with new measured values and leaves the answer in
 * m_saveMode as the index of the chosen button. The order of the choices array is therefore part
 * of the meaning and must stay that of SaveMode.
 */
#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"

#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

DlgDataTransfer::DlgDataTransfer(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(plat::Cp1252ToQString("Daten\xFC" "bertragung starten"));
    auto* layout = new QHBoxLayout(this);
    auto* choice = new QVBoxLayout;
    choice->addWidget(AddStatic(kNoControlId, "Es existiert bereits eine Messwertdatei. Wie m\xF6" "chten Sie die neuen "
                                              "Messwerte abspeichern?"));
    struct Choice {
        int id;
        const char* text;
    };
    const Choice choices[] = {{kIdDoNotSave, "Nicht speichern."},
                              {kIdNewFile, "Neue Messwertdatei anlegen."},
                              {kIdReplaceFile, "Existierende Messwertdatei ersetzen."},
                              {kIdAppendFile, "Existierende Messwertdatei erg\xE4nzen."}};
    // One group makes the four buttons exclude each other.
    auto* group = new QButtonGroup(this);
    for (int index = 0; index < 4; ++index) {
        auto* button = new QRadioButton(plat::Cp1252ToQString(choices[index].text), this);
        button->setObjectName(QString::number(choices[index].id));
        // The group id is the index, not the control id: the control ids run 1015, 1013, 1012,
        // 1014 and do not follow the order of the buttons.
        group->addButton(button, index);
        choice->addWidget(button);
    }
    layout->addLayout(choice);
    auto* buttons = new QVBoxLayout;
    AddOkCancel(buttons);
    AddHelpButton(IDD, buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void DlgDataTransfer::DoDataExchange(CDataExchange* dx)
{
    // The first button's id stands for the whole group; choosing the third button gives 2,
    // kReplaceFile.
    DDX_Radio(dx, kIdDoNotSave, m_saveMode);
}
