/*
 * Builds the white logo-and-title band for small dialogs and, as a separate step, fills its logo
 * label from the configured picture. The caller keeps the label returned through imgLogo and calls
 * LoadAppLogo afterwards.
 */
#include "ui/Tavo.LogoHeader.h"

#include "config/Tavo.PDV.Config.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace tavo {

QFrame* NewLogoHeader(QWidget* parent, const QString& title, QLabel** imgLogo)
{
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("PnlCabecalho"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("ImgLogo"));
    logo->setFixedSize(175, 59);
    logo->setAlignment(Qt::AlignCenter);
    auto* lblTitulo = new QLabel(title, header);
    lblTitulo->setObjectName(QStringLiteral("LblTitulo"));
    // The title is the parent's font made bold, so parent must not be null.
    QFont bold = parent->font();
    bold.setBold(true);
    lblTitulo->setFont(bold);
    lblTitulo->setAlignment(Qt::AlignCenter);
    auto* band = new QHBoxLayout(header);
    band->addWidget(logo);
    // With stretch 1 the title takes all the width left beside the fixed-size logo.
    band->addWidget(lblTitulo, 1);
    if (imgLogo)
        *imgLogo = logo;
    return header;
}

void LoadAppLogo(QLabel* imgLogo)
{
    const QString logo = TPDVConfig::Instance().AppLogo();
    if (!logo.isEmpty() && QFileInfo::exists(logo))
        imgLogo->setPixmap(QPixmap(logo).scaled(imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace tavo
