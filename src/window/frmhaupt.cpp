#include "frmhaupt.h"

#include "platform/listbox.h"
#include "platform/messagebox.h"
#include "platform/opendialog.h"
#include "platform/textfield.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmHaupt::frmHaupt(WindowServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setWindowTitle(u"Veltrane PC ARC Extractor"_s);

    cmdOpen = new QPushButton(u"Open ARC file"_s, this);
    cmdOpen->setObjectName(u"cmdOpen"_s);
    lstObjekte = new ListBox(this);
    lstObjekte->setObjectName(u"lstObjekte"_s);
    Frame1 = new QGroupBox(u"Info"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    lblFiles1 = new QLabel(u"Files:"_s, Frame1);
    lblFiles1->setObjectName(u"lblFiles1"_s);
    lblFiles2 = new QLabel(Frame1);
    lblFiles2->setObjectName(u"lblFiles2"_s);

    static const std::array<QString, DetailFieldCount> LabelNames = {
        u"lblName"_s, u"lblNoff"_s, u"Label1"_s, u"Label2"_s, u"Label3"_s, u"Label4"_s};
    static const std::array<QString, DetailFieldCount> LabelTexts = {
        u"Filename:"_s, u"Offset:"_s, u"Size:"_s, u"UNK1:"_s, u"UNK2"_s, u"UNK3:"_s};
    for (int i = 0; i < DetailFieldCount; ++i) {
        m_fieldLabels[i] = new QLabel(LabelTexts[i], this);
        m_fieldLabels[i]->setObjectName(LabelNames[i]);
        txtFile[i] = new TextField(this);
        txtFile[i]->setObjectName(u"txtFile%1"_s.arg(i));
    }

    connect(cmdOpen, &QPushButton::clicked, this, &frmHaupt::cmdOpen_Click);
    connect(lstObjekte, &QListWidget::itemSelectionChanged, this, &frmHaupt::lstObjekte_Click);

    Form_Load();
}

frmHaupt::~frmHaupt() = default;

void frmHaupt::Form_Load()
{
}

void frmHaupt::cmdOpen_Click()
{
    OpenDialog &CD1 = m_services.openDialog;
    CD1.CancelError = true;
    CD1.DialogTitle = u"Veltrane ARC öffnen"_s;
    CD1.InitDir = m_services.programDirectory;
    CD1.Filter = u"Veltrane Archiv (*.arc)|*.arc|All files (*.*)|*.*"_s;
    CD1.Flags = OpenDialog::FileMustExist;
    CD1.FileName = m_values.sArcPath;
    // A cancel is an error the open command passes over: the same archive is loaded again.
    CD1.ShowOpen(this);
    m_values.sArcPath = CD1.FileName;
    lstObjekte->clear();
    loadArchive();
}

void frmHaupt::lstObjekte_Click()
{
    const int row = lstObjekte->selectedRow();
    if (row >= 0)
        showColumn(lstObjekte->itemData(row));
}

void frmHaupt::loadArchive()
{
    const LoadResult result = loadIndex(m_values, m_sTable);
    lblFiles2->setText(result.countText);
    for (const ListRow &row : result.rows)
        lstObjekte->addRow(row.text, row.itemData);
    if (!result.rows.empty()) {
        for (TextField *field : txtFile)
            field->setFieldText(QString());
    }
    if (result.failure)
        m_services.messageBox.showFailure(this, *result.failure);
}

void frmHaupt::showColumn(int column)
{
    const DetailTexts &texts = m_sTable.column(column);
    for (std::size_t i = 0; i < txtFile.size(); ++i)
        txtFile[i]->setFieldText(texts[i]);
}
