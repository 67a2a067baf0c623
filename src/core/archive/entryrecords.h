#pragma once

#include "core/archive/arcindex.h"
#include "core/archive/detailfields.h"

#include <QByteArray>

// The entries one load read: its complete index records as the archive holds them, one
// fixed-size record per entry in record order, and the entry-table column of each, the load's
// first entry in firstColumn and every next one in the column after. An entry's texts are made
// when asked for, by the functions the load's capture stores them with, so they are the same
// texts each time; the names are decoded through the load's code page (see AnsiText). A copy
// is cheap: it shares the records.
class EntryRecords
{
public:
    EntryRecords() = default;
    // A partial record at the end of records is no entry. namesCodePage is one that AnsiText
    // knows, 0 for the system's.
    EntryRecords(QByteArray records, int firstColumn, unsigned namesCodePage = 0);

    int count() const;
    // For entry in [0, count()).
    int column(int entry) const;
    ArcIndex::Record record(int entry) const;
    // The six texts capturing the entry's fields stores, those that showing its column puts
    // into the fields, by field index.
    DetailTexts texts(int entry) const;
    // The text of the entry's list row: its captured "Filename:" text.
    QString rowText(int entry) const;

    unsigned namesCodePage() const { return m_namesCodePage; }
    // The same entries in the same columns, their names decoded through namesCodePage.
    EntryRecords withNamesCodePage(unsigned namesCodePage) const;

private:
    QByteArray m_records;
    int m_firstColumn = 1;
    unsigned m_namesCodePage = 0;
};
