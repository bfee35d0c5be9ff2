/*
 * Encodes text as a QR code through libqrencode and returns its modules as a monochrome image with
 * one pixel per module and no margin added here.
 */
#include "reportengine/Tavo.Report.Barcode.h"

#include "reportengine/Tavo.Report.Layout.h"

#include <memory>
#include <qrencode.h>

namespace tavo {

QImage qrCodeModules(const QString& text)
{
    // Empty text gives a null image rather than a code.
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    // Byte mode with version 0 lets the library pick the smallest version that fits at error
    // correction level M; the deleter frees the code on every path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()),
                          0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        throw ETavoReportException(
            QStringLiteral("Não foi possível gerar o código QR de um texto de %1 caracteres.").arg(text.size()));
    const int n = code->width;
    QImage modules(n, n, QImage::Format_Mono);
    modules.setColor(0, qRgb(255, 255, 255));
    modules.setColor(1, qRgb(0, 0, 0));
    // Index 0 is white, so filling with 0 gives a blank image and only dark modules need setting.
    modules.fill(0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                modules.setPixel(x, y, 1);
    return modules;
}

} // namespace tavo
