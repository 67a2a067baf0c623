#pragma once

#include "testimages.h"

#include <QTest>

// A test table of the worst image headers: their bytes as "header", their format as "format",
// whether the reader keeps what it reads as "keepsWhatItReads".
inline void addWorstImageHeaderRows()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("keepsWhatItReads");
    for (const ImageHeader &header : worstImageHeaders())
        QTest::newRow(qPrintable(header.name)) << header.bytes << header.format << header.keepsWhatItReads;
}
