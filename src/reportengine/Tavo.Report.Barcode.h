#pragma once

#include <QImage>
#include <QString>

namespace tavo {

// The modules of a QR code for `text` (UTF-8, error correction level M), one
// pixel per module, dark modules black, without the quiet zone. A null image
// for an empty text; throws ETavoReportException when the text cannot be
// encoded (too long for any QR version).
QImage qrCodeModules(const QString& text);

} // namespace tavo
