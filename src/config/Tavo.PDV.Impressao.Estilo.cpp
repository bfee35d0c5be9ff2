/*
 * Derives the house print style from the terminal settings: the web address under the header, a
 * drawn default header picture and the printer margins.
 */
#include "config/Tavo.PDV.Impressao.Estilo.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

// A std::exception from reading the settings is logged and falls back to the default, so printing
// goes on. A value made only of spaces becomes empty after trimming and falls back too.
QString ImpressaoWebAddress()
{
    try {
        const QString configured = TPDVConfig::Instance().WebSite().trimmed();
        if (!configured.isEmpty())
            return configured;
    } catch (const std::exception& e) {
        Logger().Error(QStringLiteral("Endereço web das impressões: %1").arg(messageOf(e)));
    }
    return DefaultWebAddress;
}

QByteArray DefaultHeaderLogo()
{
    // Drawn and encoded as PNG once, on the first call (a function-local static); every later call
    // returns the same bytes.
    static const QByteArray logo = [] {
        QImage image(250, 106, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A ticket outline with the notches of a tear-off stub.
        QPainterPath ticket;
        // The notch circles are centred on the rectangle's left and right edges (x 6 and 244), at
        // its mid-height 53 = 8 + 90 / 2. Subtracting them cuts a half circle out of each side.
        ticket.addRoundedRect(QRectF(6, 8, 238, 90), 10, 10);
        QPainterPath notches;
        notches.addEllipse(QPointF(6, 53), 12, 12);
        notches.addEllipse(QPointF(244, 53), 12, 12);
        p.setPen(QPen(Qt::black, 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ticket.subtracted(notches));
        p.setPen(QPen(Qt::black, 3, Qt::DashLine));
        // The dashed line at x 190 marks the stub; both text boxes end at x 185 (20 + 165), left
        // of it.
        p.drawLine(QPointF(190, 16), QPointF(190, 90));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(52);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(20, 14, 165, 60), Qt::AlignCenter, QStringLiteral("TAVO"));
        font.setPixelSize(18);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRectF(20, 66, 165, 24), Qt::AlignCenter, QStringLiteral("ingressos"));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return logo;
}

ReportMargins ImpressaoMargins()
{
    // Unlike the web address, a failure to read the settings is not caught here and reaches the
    // caller.
    const TPDVConfig& config = TPDVConfig::Instance();
    return ReportMargins{static_cast<double>(config.MargemTopo()), static_cast<double>(config.MargemBase()),
                         static_cast<double>(config.MargemEsquerda()), static_cast<double>(config.MargemDireita())};
}

} // namespace tavo
