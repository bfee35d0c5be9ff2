#pragma once

// The shipped program driven end to end (support/DrivenProgram) in a fresh
// program folder against the central-service simulator, with the steps of a
// cashier's day as the operator does them, by object name.
#include "framework/Tavo.Currency.h"
#include "framework/Tavo.ProgramFolder.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "reportengine/Tavo.Report.Json.h"
#include "store/Tavo.PDV.Database.h"
#include "reportengine/PdfProbe.h"
#include "support/CentralSimFixture.h"
#include "support/CupsPdfQueue.h"
#include "support/DrivenProgram.h"
#include "support/QrDecode.h"
#include "support/TempProgramFolder.h"
#include "CentralSim.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavo::test::e2e {

using ::testing::HasSubstr;


inline const QString Key = test::CentralSimFixture::WebKey();
inline const QString Evento = QStringLiteral("Festival Viola Caipira 2027");
inline const QString Ingresso = QStringLiteral("Pista - 1º Lote");
constexpr qint64 EventoId = 101;
constexpr qint64 IngressoId = 1001;

// The repository's seed catalogue with its sale windows moved around today,
// so that the test does not age, and the first lot priced R$ 120,50.
inline QJsonObject Seed()
{
    return test::CentralSimFixture::SeedOnSaleToday(EventoId, [](QJsonObject& ingresso) {
        if (ingresso.value(QStringLiteral("id")).toInteger() != IngressoId)
            return;
        ingresso[QStringLiteral("vlrNormal")] = 120.5;
        QJsonArray vias = ingresso.value(QStringLiteral("vias")).toArray();
        for (int v = 0; v < vias.size(); ++v) {
            QJsonObject via = vias[v].toObject();
            via[QStringLiteral("valor")] = 120.5;
            vias[v] = via;
        }
        ingresso[QStringLiteral("vias")] = vias;
    });
}

inline QStringList Column(const QString& sql)
{
    QStringList out;
    for (const auto& row : TPDVDatabase::Connection().rows(sql, {}))
        out << row.first().toString();
    return out;
}

class DrivenTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_sim.LoadSeed(Seed());
        m_port = m_sim.Start();
        m_folder->write(QStringLiteral("TavoWeb.properties"),
                        QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\nWeb.AppPath=\n").arg(m_port).toUtf8());
        m_folder->write(QStringLiteral("TavoServer.properties"), "Server.Database=\n");
        // A box-office touch screen; smaller screens get a calculator instead of the keypad.
        SetScreen(1280, 800);
    }

    // The offscreen screen the program starts on.
    void SetScreen(int width, int height)
    {
        m_folder->write(QStringLiteral("screen.json"),
                        QStringLiteral(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": %1, "height": %2, "dpi": 96}]})")
                            .arg(width)
                            .arg(height)
                            .toUtf8());
    }

    void TearDown() override
    {
        m_program.reset();
        m_sim.Stop();
        m_folder.reset();
    }

    // The program copied into the fresh folder (it keeps its settings, database
    // and logs beside itself), started on the offscreen platform.
    void Start(const QString& printer)
    {
        m_folder->write(QStringLiteral("TavoPDV.properties"),
                        QStringLiteral("PDV.Printer=%1\nPDV.ExibirConfiguracoes=Sim\n").arg(printer).toUtf8());
        const QString program = m_folder->file(QStringLiteral("tavo-pdv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVO_PDV_PROGRAM), program));
        ASSERT_NO_FATAL_FAILURE(Run(program, m_folder->path(), QProcessEnvironment::systemEnvironment()));
    }

    // `program` started on the offscreen platform, its output in `folder`.
    void Run(const QString& program, const QString& folder, QProcessEnvironment environment)
    {
        m_program = test::StartDrivenProgram(program, folder, m_folder->file(QStringLiteral("screen.json")), m_port,
                                             std::move(environment));
        ASSERT_TRUE(m_program->connected()) << m_program->problem().toStdString();
    }

    std::string Snapshot() { return m_program->snapshot().toStdString(); }

    // TAVO_KEEP_SCREENSHOTS=<folder> keeps a picture of the window as the operator sees it.
    void Picture(const QString& window, const QString& file)
    {
        const QString keep = qEnvironmentVariable("TAVO_KEEP_SCREENSHOTS");
        if (!keep.isEmpty()) {
            EXPECT_EQ(m_program->grab(window, QDir(keep).absoluteFilePath(file)), QString());
        }
    }

    void Do(const QString& error)
    {
        ASSERT_EQ(error, QString()) << Snapshot();
    }

    void WaitFor(const QString& name)
    {
        ASSERT_TRUE(m_program->waitForVisible(name)) << "waiting for " << name.toStdString() << "\n" << Snapshot();
    }

    // A step of the day the operator sees (the cashier's guide takes its
    // pictures here).
    void Step(const QString& name)
    {
        if (m_onStep)
            m_onStep(name);
    }

    // Answers the next message box, which must say `contains`; `step` names
    // the moment it is shown.
    void Answer(const QString& button, const QString& contains, const QString& step = {})
    {
        const QJsonObject box = m_program->waitForMessageBox();
        ASSERT_FALSE(box.isEmpty()) << "waiting for \"" << contains.toStdString() << "\"\n" << Snapshot();
        if (!step.isEmpty())
            Step(step);
        const QString text = m_program->answer(button, contains);
        ASSERT_FALSE(text.startsWith(QStringLiteral("error: "))) << text.toStdString() << "\n" << Snapshot();
    }

    // No window but the main window is left, and it takes input.
    void WaitForMainWindow()
    {
        ASSERT_TRUE(m_program->waitUntil([&] {
            const QJsonObject shown = m_program->windows();
            if (!shown.value(QStringLiteral("modal")).toString().isEmpty())
                return false;
            for (const QJsonValue& window : shown.value(QStringLiteral("windows")).toArray())
                if (window[QStringLiteral("name")] != QStringLiteral("TPDVPrincipalView"))
                    return false;
            return true;
        })) << Snapshot();
    }

    // Row and column of the cell of an item view showing `text`.
    std::pair<int, int> CellWith(const QString& view, const QString& text) { return m_program->cellWith(view, text); }

    void TapCellWith(const QString& view, const QString& text)
    {
        WaitFor(view);
        // The rows may still be on their way.
        m_program->waitUntil([&] { return CellWith(view, text).first >= 0; });
        const auto [row, column] = CellWith(view, text);
        ASSERT_GE(row, 0) << "no \"" << text.toStdString() << "\" in " << view.toStdString() << "\n" << Snapshot();
        Do(m_program->tap(view, row, column));
    }

    void Keys(const QString& keypad, const QString& keys)
    {
        for (const QChar key : keys)
            ASSERT_NO_FATAL_FAILURE(Do(m_program->click(
                keypad + (key == u',' ? QStringLiteral("/BtnVirgula") : QStringLiteral("/Btn") + key))));
    }

    // The amount paid on the payment page of `view`: on its keypad, or on a
    // small screen in the calculator its button opens.
    void Pay(const QString& view, const QString& keys)
    {
        if (!m_program->get(view + QStringLiteral("/BtnCalc")).value(QStringLiteral("visible")).toBool()) {
            ASSERT_NO_FATAL_FAILURE(Keys(view + QStringLiteral("/GbCalc"), keys));
            return;
        }
        Do(m_program->click(view + QStringLiteral("/BtnCalc")));
        WaitFor(QStringLiteral("TPDVCalcView/Teclado"));
        ASSERT_NO_FATAL_FAILURE(Keys(QStringLiteral("TPDVCalcView/Teclado"), keys));
        Step(QStringLiteral("calculator"));
        Do(m_program->click(QStringLiteral("TPDVCalcView/BtnCalc")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVCalcView"))) << Snapshot();
    }

    // The binding dialog comes up by itself in an empty folder; the point of
    // sale of `key` is called `title` in the main window's caption.
    void Bind(const QString& key = Key, const QString& title = QStringLiteral("LOJA CENTRO - VENDA ANTECIPADA"))
    {
        WaitFor(QStringLiteral("TPDVLiberacaoView/EdtApiKey"));
        Do(m_program->type(QStringLiteral("TPDVLiberacaoView/EdtApiKey"), key));
        Step(QStringLiteral("binding"));
        Do(m_program->click(QStringLiteral("TPDVLiberacaoView/BtnLiberar")));
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("OK"), QStringLiteral("O Ponto de Venda foi liberado com sucesso!")));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        ASSERT_TRUE(m_program->waitUntil([&] {
            return m_program->get(QStringLiteral("TPDVPrincipalView"))
                .value(QStringLiteral("title"))
                .toString()
                .contains(title);
        })) << Snapshot();
    }

    // "Configurações" with the release code of the day, then the ticket
    // template editor's ready layout with the QR code.
    void ChooseQrTicket()
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActConfiguracao")));
        WaitFor(QStringLiteral("TPDVSenhaView/EdtSenha"));
        Do(m_program->type(QStringLiteral("TPDVSenhaView/EdtSenha"), TodaysReleaseCode()));
        Do(m_program->click(QStringLiteral("TPDVSenhaView/BtnConfirmar")));
        WaitFor(QStringLiteral("TPDVConfiguracaoView/BtnConfigurarImpressaoIngresso"));
        Do(m_program->click(QStringLiteral("TPDVConfiguracaoView/BtnConfigurarImpressaoIngresso")));
        WaitFor(QStringLiteral("TPDVImpressaoEditorView/CmbModeloPronto"));
        Do(m_program->choose(QStringLiteral("TPDVImpressaoEditorView/CmbModeloPronto"),
                             QStringLiteral("Ingresso com QR Code do código do ingresso")));
        Do(m_program->click(QStringLiteral("TPDVImpressaoEditorView/BtnUsarModelo")));
        WaitFor(QStringLiteral("TPDVImpressaoEditorView/BtnSalvar"));
        Do(m_program->click(QStringLiteral("TPDVImpressaoEditorView/BtnSalvar")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVImpressaoEditorView"))) << Snapshot();
        Do(m_program->click(QStringLiteral("TPDVConfiguracaoView/BtnFechar")));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // "Caixa": the event, "Abertura", R$ 50,00 by MARIA.
    void OpenCash()
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActCaixa")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(QStringLiteral("TPDVCaixaView/GrdEventos"), Evento));
        Picture(QStringLiteral("TPDVPrincipalView"), QStringLiteral("caixa.png"));
        Step(QStringLiteral("cash-event"));
        Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnProximo")));
        WaitFor(QStringLiteral("TPDVCaixaView/BtnAbertura"));
        Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnAbertura")));
        WaitFor(QStringLiteral("TPDVValorView/BtnConfirmar"));
        ASSERT_NO_FATAL_FAILURE(Keys(QStringLiteral("TPDVValorView/Teclado"), QStringLiteral("50")));
        Do(m_program->type(QStringLiteral("TPDVValorView/EdtUsuario"), QStringLiteral("maria")));
        Step(QStringLiteral("cash-opening"));
        Do(m_program->click(QStringLiteral("TPDVValorView/BtnConfirmar")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVCaixaView"))) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        EXPECT_EQ(m_program->get(QStringLiteral("TPDVPrincipalView/LblCaixaMsg")).value(QStringLiteral("text")),
                  QStringLiteral("EVENTO(S) COM CAIXA EM ABERTO"));
    }

    // Clicks the button `buttonText` in the row of an item view that shows
    // `rowText` (grid buttons show their text as the cell's text).
    void TapButtonOfRow(const QString& view, const QString& rowText, const QString& buttonText)
    {
        WaitFor(view);
        const auto [row, unused] = CellWith(view, rowText);
        ASSERT_GE(row, 0) << "no \"" << rowText.toStdString() << "\" in " << view.toStdString() << "\n" << Snapshot();
        const QJsonArray cells = m_program->items(view).value(QStringLiteral("rows")).toArray()[row].toArray();
        int column = -1;
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c].toString() == buttonText)
                column = c;
        ASSERT_GE(column, 0) << "no button \"" << buttonText.toStdString() << "\"\n" << Snapshot();
        Do(m_program->tap(view, row, column));
    }

    QString Text(const QString& name)
    {
        return m_program->get(name).value(QStringLiteral("text")).toString();
    }

    // "Ingressos": the event, `quantity` tickets (one or two) of `ingresso`
    // (the first lot by default) at `priceCents`, R$ 250,00 paid, "Finalizar
    // e Imprimir" and "Sim".
    void SellTickets(int quantity, const QString& ingresso = Ingresso, qint64 priceCents = 12050)
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActVendaIngressos")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(QStringLiteral("TPDVVendaView/GrdEventos"), Evento));
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnProximoEvento")));
        // The cash register is open: the ticket page comes next.
        ASSERT_NO_FATAL_FAILURE(
            TapButtonOfRow(QStringLiteral("TPDVVendaView/GrdIngressos"), ingresso, QStringLiteral("Selecionar")));
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnProximoIngresso")));
        WaitFor(QStringLiteral("TPDVVendaView/GrdVendaItens"));
        // The plus button follows the quantity.
        const QString itens = QStringLiteral("TPDVVendaView/GrdVendaItens");
        const auto [row, unused] = CellWith(itens, ingresso);
        ASSERT_GE(row, 0) << Snapshot();
        const QJsonArray columns = m_program->items(itens).value(QStringLiteral("columns")).toArray();
        int plus = -1;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].toString() == QStringLiteral("Qtde."))
                plus = c + 1;
        ASSERT_GT(plus, 0) << Snapshot();
        for (int more = 1; more < quantity; ++more) {
            Do(m_program->tap(itens, row, plus));
            ASSERT_TRUE(m_program->waitUntil([&] {
                return CellWith(itens, QString::number(more + 1)).first == row;
            })) << Snapshot();
        }
        ASSERT_NO_FATAL_FAILURE(Pay(QStringLiteral("TPDVVendaView"), QStringLiteral("250")));
        const Currency total = Currency::fromCents(priceCents) * quantity;
        const QString change = (Currency::fromCents(25000) - total).toLocaleText();
        ASSERT_TRUE(m_program->waitUntil([&] {
            return Text(QStringLiteral("TPDVVendaView/EdtValorTroco")).contains(change);
        })) << change.toStdString() << "\n" << Snapshot();
        EXPECT_THAT(Text(QStringLiteral("TPDVVendaView/EdtValorTotal")).toStdString(),
                    HasSubstr(total.toLocaleText().toStdString()));
        Picture(QStringLiteral("TPDVPrincipalView"), QStringLiteral("venda-ingressos.png"));
        Step(QStringLiteral("sale"));
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnFinalizar")));
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("Sim"), QStringLiteral("Confira os dados antes da finalização"),
                                       QStringLiteral("sale-confirm")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVVendaView"), 120000)) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // Closing the main window ends the program normally.
    void Quit()
    {
        Do(m_program->close(QStringLiteral("TPDVPrincipalView")));
        ASSERT_TRUE(m_program->waitForFinished(60000))
            << Snapshot() << m_program->output().toStdString()
            << QString::fromUtf8(m_folder->read(QStringLiteral("Logs/Logs.txt"))).right(3000).toStdString();
        EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program->exitCode(), 0) << m_program->output().toStdString();
    }

    std::unique_ptr<test::TempProgramFolder> m_folder;
    centralsim::CentralSim m_sim;
    int m_port = 0;
    std::unique_ptr<test::DrivenProgram> m_program;
    std::function<void(const QString&)> m_onStep;
};

} // namespace tavo::test::e2e
