#pragma once

// Reads the codes printed on a PDF the way a reader at the door would:
// every page rasterised with pdftoppm (poppler-utils), then decoded with
// zbarimg (zbar-tools).

#include <QString>
#include <QStringList>

namespace tavo::test {

struct QrDecoding {
    QStringList codes;  // the decoded texts, page after page
    QString problem;    // why nothing could be read (a tool missing or failing), empty otherwise
};

// The QR codes (and other symbols zbar reads) of every page of `pdfPath`,
// rasterised at `dpi` dots per inch.
QrDecoding DecodePdfCodes(const QString& pdfPath, int dpi = 300);

} // namespace tavo::test
