#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"

#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

DlgDataTransfer::DlgDataTransfer(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(plat::Cp1252ToQString("Daten\xFC" "bertragung starten"));
    setFixedSize(400, 200);
    QLabel* question = AddStatic(kNoControlId,
                                 "Es existiert bereits eine Messwertdatei. Wie m\xF6" "chten Sie die neuen "
                                 "Messwerte abspeichern?",
                                 QRect(10, 10, 290, 40));
    question->setWordWrap(true);
    struct Choice {
        int id;
        const char* text;
    };
    const Choice choices[] = {{kIdDoNotSave, "Nicht speichern."},
                              {kIdNewFile, "Neue Messwertdatei anlegen."},
                              {kIdReplaceFile, "Existierende Messwertdatei ersetzen."},
                              {kIdAppendFile, "Existierende Messwertdatei erg\xE4nzen."}};
    auto* group = new QButtonGroup(this);
    int top = 60;
    for (int index = 0; index < 4; ++index) {
        auto* button = new QRadioButton(plat::Cp1252ToQString(choices[index].text), this);
        button->setObjectName(QString::number(choices[index].id));
        button->setGeometry(20, top, 270, 22);
        group->addButton(button, index);
        top += 26;
    }
    AddOkCancel(QRect(310, 15, 80, 24), QRect(310, 45, 80, 24));
    AddHelpButton(IDD, QRect(310, 75, 80, 24));
}

void DlgDataTransfer::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, kIdDoNotSave, m_saveMode);
}
