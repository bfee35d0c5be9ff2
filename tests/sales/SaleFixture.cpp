/*
 * Builds the sale tests' world and routes their printing. SetUp runs in order: database, settings
 * file, a clock fixed at Moment(), point of sale 7 reloaded after seeding, organiser 1 and event
 * 30, then a ScopedSaleOutput writing to a jobs folder; TearDown drops the output first. For its
 * lifetime ScopedSaleOutput swaps in the report output and a foreground runner, and it puts both
 * back on destruction. The free helpers insert ticket types and promoters straight into the
 * database.
 */
#include "SaleFixture.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/Purchase.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tavo::test {

void SaleFixture::SetUp()
{
    LocalDatabaseFixture::SetUp();
    Settings();
    Clock::setFixed(Moment());
    SeedPontoVenda(7);
    // Refreshed after seeding so the point of sale reads the new row 7.
    PontoVendaBC().Refresh();
    SeedOrganizador(1);
    SeedEvento(30, 1, QStringLiteral("Rock na Praça"), QDate(2026, 7, 10));
    // The event runs from 20:00 on 10/07/2026 to 02:00 the next day, across midnight.
    TPDVDatabase::Connection().exec(
        QStringLiteral("UPDATE EVENTO SET EVE_HR_INICIO = '20:00:00', EVE_DT_FIM = '2026-07-11', "
                       "EVE_HR_FIM = '02:00:00', EVE_ENDERECO = 'Rua A', EVE_ENDNRO = '10', EVE_CIDADE = 'Curitiba', "
                       "EVE_UF = 'PR', EVE_DESCRICAO = 'Proibido para menores de 18 anos.' WHERE EVE_ID = 30"));

    // Created last, once the database and settings exist.
    m_sale = std::make_unique<ScopedSaleOutput>(filePath(QStringLiteral("jobs")));
}

void SaleFixture::TearDown()
{
    // Output and runner are restored before the database goes.
    m_sale.reset();
    LocalDatabaseFixture::TearDown();
}

ScopedSaleOutput::ScopedSaleOutput(const QString& folder)
    : m_output(folder), m_previous(ReportOutput::install(&m_output))
{
    // Records each wait text, then runs the step at once on the calling thread, so a sale's steps
    // end before the call returns and tests can read waitTexts.
    TPDVVendaCTR::SetForegroundRunner([this](const std::function<void()>& step, const QString& text) {
        waitTexts << text;
        step();
    });
}

ScopedSaleOutput::~ScopedSaleOutput()
{
    // An empty function removes the runner; then the earlier output is reinstalled.
    TPDVVendaCTR::SetForegroundRunner({});
    ReportOutput::install(m_previous);
}

void SaleFixture::Settings(const QString& extra)
{
    // extra is appended after the three defaults, so its lines come last in the file.
    programFolder().write(QStringLiteral("TavoPDV.properties"),
                          (QStringLiteral("PDV.Printer=Termica\nPDV.Comprovante=Sim\nPDV.CatracaAtiva=Nao\n") + extra)
                              .toUtf8());
    TPDVConfig::Reset();
}

void SeedTipo(qint64 id, qint64 eveId, const QString& descricao, Currency normal, Currency meia, Currency outro,
              bool bilheteria)
{
    // Each type is Inteira, Ativo, 100 tickets, not excluded and not a passport; only the prices
    // and the box-office flag vary.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_EVE_ID, ING_DESCRICAO, ING_TIPO, ING_VLR_NORMAL, "
                       "ING_VLR_MEIA, ING_VLR_OUTRO, ING_SITUACAO, ING_BILHETERIA, ING_QTDE, ING_EXCLUIDO, "
                       "ING_PASSAPORTE) VALUES (?, ?, ?, 'Inteira', ?, ?, ?, 'Ativo', ?, 100, 'N', 0)"),
        {id, eveId, descricao, QVariant::fromValue(normal), QVariant::fromValue(meia), QVariant::fromValue(outro),
         bilheteria});
}

void SeedPromoter(qint64 id, const QString& nome, const QString& cpf)
{
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO PROMOTER (PRO_ID, PRO_CPF, PRO_NOME, PRO_FONE, PRO_EMAIL) VALUES (?, ?, ?, ?, ?)"),
        {id, cpf, nome, QStringLiteral("(41) 99999-0000"), QStringLiteral("promoter@exemplo.com.br")});
}

void Choose(TPDVVendaCTR& ctr, const std::vector<std::pair<qint64, int>>& lines, qint64 eveId, qint64 proId)
{
    // Any text returned by ChoosePurchase fails the test.
    ASSERT_EQ(ChoosePurchase(ctr, lines, eveId, proId), QString());
}

} // namespace tavo::test
