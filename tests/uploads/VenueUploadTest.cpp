/*
 * Checks that a box-office terminal uploads its sales and reprints straight into a venue Firebird
 * database, while the central service simulator only answers the point-of-sale download and,
 * through its empty request log, shows that uploads never reach it. SetUp points the web client at
 * the simulator and the server connection at the venue file, then downloads the box-office point
 * of sale and seeds the terminal's catalogue. Exec, Rows and Scalar work on the venue file and
 * TPDVDatabase::Connection() on the terminal's own database, so each test checks both what the
 * venue holds and whether the terminal marked its rows sent.
 */
#include "config/Tavo.Server.Config.h"
#include "store/Tavo.PDV.Reimpressao.BC.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "server/Tavo.Server.Database.h"
#include "server/Tavo.Server.Reimpressao.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Outbox.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CentralSimFixture.h"
#include "support/FirebirdFixture.h"
#include "support/FirebirdServer.h"
#include "support/InternetSwitch.h"
#include "support/LocalSeed.h"
#include "support/TempProgramFolder.h"

#include "CentralSim.h"
#include "web/Tavo.Web.DeliveryKey.h"

using namespace tavo;

namespace {

// A box-office terminal whose venue database is a real embedded Firebird
// file: its sales and reprints go there, never to the central service.
class VenueUpload : public test::FirebirdFixture {
protected:
    void SetUp() override
    {
        FirebirdFixture::SetUp();
        // sell() below records every sale for point of sale 12, so the venue file holds that point
        // of sale alongside the seeded catalogue.
        SeedCatalogue();
        Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (12)"));
        m_folder = std::make_unique<test::TempProgramFolder>();
        // The simulator listens on a port it picks itself; Start returns it, and the web
        // properties written next carry it so the terminal's web client reaches this simulator.
        m_sim.LoadSeedFile(test::CentralSimFixture::SeedFile());
        const int port = m_sim.Start();
        m_folder->write(QStringLiteral("TavoWeb.properties"),
                        QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\n").arg(port).toUtf8());
        // Server.Database names the fixture's own file, which makes the venue database the same
        // embedded file that Exec, Rows and Scalar use.
        m_folder->write(QStringLiteral("TavoServer.properties"),
                        (QStringLiteral("Server.Database=") + databasePath() + QLatin1Char('\n')).toUtf8());
        // The switch is on so the download below can reach the simulator; the tests then check
        // that uploads leave the simulator's log empty.
        m_internet.set(true);
        // Downloads the point of sale behind the box-office key, the one the seed flags as box
        // office.
        PontoVendaBC().Download(test::CentralSimFixture::BilheteriaKey());
        // Organizer 1, event 10 and ticket 100 are the ids that sell() writes into each sale.
        test::SeedOrganizador(1);
        test::SeedEvento(10, 1);
        test::SeedIngresso(100, 10);
        // Reset here and again in TearDown, so no server connection opened while seeding or by one
        // test carries over into the next.
        TServerConnection::Reset();
    }

    void TearDown() override
    {
        // The connection is reset before the simulator stops and before the fixture drops the
        // Firebird file it points at.
        TServerConnection::Reset();
        m_sim.Stop();
        m_folder.reset();
        FirebirdFixture::TearDown();
    }

    // Records one sale in the terminal's own database and returns its barcode. VEN_ID and VEN_DTHR
    // are already set once Insert returns, and both are read back before Post because
    // BuildVendaEan takes them with point of sale 12, ticket 100 and event 10; the value of 8000
    // cents is 80.00.
    QString sell()
    {
        TPDVVendaDAO dao;
        dao.OpenEmpty(&dao.Venda());
        TTavoRow& row = dao.Venda().Insert();
        const qint64 id = row.AsInt64(QStringLiteral("VEN_ID"));
        row.Set(QStringLiteral("VEN_POV_ID"), 12);
        row.Set(QStringLiteral("VEN_ING_ID"), 100);
        row.Set(QStringLiteral("VEN_EVE_ID"), 10);
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(Currency::fromCents(8000)));
        row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
        const QString ean = BuildVendaEan(12, 100, 10, id, row.AsDateTime(QStringLiteral("VEN_DTHR")));
        row.Set(QStringLiteral("VEN_EAN"), ean);
        dao.Venda().Post();
        return ean;
    }

    std::unique_ptr<test::TempProgramFolder> m_folder;
    centralsim::CentralSim m_sim;
    test::InternetSwitch m_internet;
};

TEST_F(VenueUpload, SalesGoToTheVenueAsSoldAtTheDoor)
{
    const QString ean = sell();
    m_sim.ClearRequests();
    // The simulator's log was cleared just before, so any web request made by Upload would show up
    // in the check below.
    TPDVVendaBC().Upload();
    EXPECT_TRUE(m_sim.Requests().empty()) << "a box office never calls the web service for sales";
    const auto rows = Rows(QStringLiteral("SELECT VEN_EAN, VEN_ORIGEM, VEN_VALOR FROM VENDA"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("VEN_EAN")).toString(), ean);
    // The venue records the sale with origin Hora, and the terminal marks its own row sent with
    // 'S'.
    EXPECT_EQ(rows[0].value(QStringLiteral("VEN_ORIGEM")).toString(), QStringLiteral("Hora"));
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")).toString(),
              QStringLiteral("S"));
}

TEST_F(VenueUpload, TicketAlreadyCheckedInIsLeftAloneAndStillCountsAsSent)
{
    const QString ean = sell();
    // A row with the same barcode is already in the venue, checked in once, with another type and
    // value; after the upload the venue still has just that row, unchanged.
    Exec(QStringLiteral("INSERT INTO VENDA (VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EVE_ID, VEN_EAN, VEN_VALOR, VEN_TIPO, "
                        "VEN_DTHR, VEN_ONLINE, VEN_ORIGEM, VEN_CHECKIN, VEN_QTDE_LIDA) VALUES (NEXT VALUE FOR SEQ_VEN_ID, 12, "
                        "100, 10, ?, 1.00, 'Portaria', '2019-12-25 20:00:00', 1, 'Hora', 1, 1)"),
         {ean});
    TPDVVendaBC().Upload();
    const auto rows = Rows(QStringLiteral("SELECT VEN_TIPO, VEN_VALOR, VEN_CHECKIN FROM VENDA"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("VEN_TIPO")).toString(), QStringLiteral("Portaria"));
    EXPECT_EQ(rows[0].value(QStringLiteral("VEN_CHECKIN")).toInt(), 1);
    // Nothing new was written, yet the terminal still marks its sale sent.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")).toString(),
              QStringLiteral("S"));
}

TEST_F(VenueUpload, ReprintsAreInsertedEachTimeTheyAreDelivered)
{
    TPDVReimpressaoDAO log;
    log.InsertIngressoReimpressao(100, 12);
    m_sim.ClearRequests();
    TPDVReimpressaoBC().Upload();
    // Clearing IRE_ONLINE on the terminal makes the same reprint pending again, so the second
    // upload delivers it a second time.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE INGRESSO_REIMPRESSAO SET IRE_ONLINE = 0"));
    TPDVReimpressaoBC().Upload();
    EXPECT_TRUE(m_sim.Requests().empty());
    // Unlike a sale, a delivered reprint is not matched against what the venue already holds: two
    // deliveries, two rows.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")).toInt(), 2);
}

TEST_F(VenueUpload, APageDeliveredAgainUnderItsKeyInsertsNothingNew)
{
    TPDVReimpressaoDAO log;
    log.InsertIngressoReimpressao(100, 12); // two copies of one ticket printed again
    log.InsertIngressoReimpressao(100, 12);
    // The terminal recorded the page, wrote it into the venue database and
    // died before it could mark its rows.
    const auto entry = TPDVOutbox(TPDVDatabase::Connection()).RecordPage(PendingReimpressoes(), 1000000);
    ASSERT_TRUE(entry);
    std::vector<TIngressoReimpressaoDTO> page;
    // The page is rebuilt from the terminal's two rows in id order, with ticket, point of sale and
    // moment.
    for (const TTavoRow& row : log.Query(QStringLiteral("SELECT * FROM INGRESSO_REIMPRESSAO ORDER BY IRE_ID"))) {
        TIngressoReimpressaoDTO record;
        record.ingressoId = row.AsInt64(QStringLiteral("IRE_ING_ID"));
        record.pontoVendaId = row.AsInt64(QStringLiteral("IRE_POV_ID"));
        record.dataHora = row.AsDateTime(QStringLiteral("IRE_DATA_HORA"));
        page.push_back(record);
    }
    {
        // Delivering inside a TDeliveryKeyScope ties the venue's inserts to the page's key, as the
        // terminal would have before dying; the scope ends with the block.
        TDeliveryKeyScope scope(entry->key);
        TServerReimpressaoBC::Deliver(page);
    }
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")).toInt(), 2);

    TPDVReimpressaoBC().Upload(); // the restarted terminal delivers the page again

    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")).toInt(), 2) << "nothing new";
    // Exactly one PDV_ENTREGA row for the key: the second delivery added no key row either.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA WHERE PEN_CHAVE = ?"), {entry->key}).toInt(), 1);
    // The terminal ends with both rows marked sent and nothing left in ENVIO.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO WHERE "
                                                               "IRE_ONLINE = 1")).toInt(),
              2);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM ENVIO")).toInt(), 0);
}

TEST_F(VenueUpload, APageGoesInWholeOrNotAtAll)
{
    // The two sales get VEN_ID 1 and 2, which the update below relies on.
    sell();
    sell();
    // The second sale's barcode was lost: the venue refuses it, and with it
    // the whole page.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE VENDA SET VEN_EAN = '' WHERE VEN_ID = 2"));
    try {
        TPDVVendaBC().Upload();
        FAIL() << "the page must be refused";
    } catch (const Exception& e) {
        // The refusal surfaces from Upload as an Exception with this exact message.
        EXPECT_EQ(e.message(), QStringLiteral("Nenhum código de barra foi informado para filtragem!"));
    }
    // Neither sale reached the venue, and the terminal still holds both unsent as 'N', so the next
    // upload carries the whole page again.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 0) << "not even the first sale";
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_ONLINE = 'N'"))
                  .toInt(),
              2);

    // With a barcode set again the same page goes in whole: both sales.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE VENDA SET VEN_EAN = '7777' WHERE VEN_ID = 2"));
    TPDVVendaBC().Upload();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 2);
}

TEST_F(VenueUpload, SaleStaysPendingWhileTheVenueServerIsDownAndGoesInOnceItIsBack)
{
    // The venue database on the venue's Firebird server, reached over the
    // network with the installation's own login.
    test::FirebirdServer server;
    TAVO_REQUIRE_FIREBIRD_SERVER(server);
    server.venue().SeedCatalogue();
    server.venue().Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (12)"));
    // The properties now name the networked server with its user and password; config and
    // connection are reset right after so the next upload starts from these settings.
    m_folder->write(QStringLiteral("TavoServer.properties"),
                    QStringLiteral("Server.Database=%1\nServer.Usuario=%2\nServer.Senha=%3\n")
                        .arg(server.connectionString(), server.user(), server.password())
                        .toUtf8());
    TServerConfig::Reset();
    TServerConnection::Reset();
    const QString first = sell();
    TPDVVendaBC().Upload();
    // The first sale reached the networked venue while it was up.
    ASSERT_EQ(server.venue().Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 1);

    ASSERT_TRUE(server.stop()) << server.problem().toStdString();
    const QString second = sell();
    try {
        TPDVVendaBC().Upload();
        FAIL() << "the upload must fail while the server is down";
    } catch (const Exception& e) {
        // The error names the address and port of the stopped server.
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1/%1").arg(server.port()))) << e.what();
    }
    EXPECT_EQ(TPDVDatabase::Connection()
                  .scalar(QStringLiteral("SELECT VEN_ONLINE FROM VENDA WHERE VEN_EAN = ?"), {second})
                  .toString(),
              QStringLiteral("N"))
        << "the sale stays pending";

    ASSERT_TRUE(server.start()) << server.problem().toStdString();
    // Two uploads after the restart: the second must not send any sale again, so the second
    // barcode is counted exactly once.
    TPDVVendaBC().Upload();
    TPDVVendaBC().Upload();
    EXPECT_EQ(server.venue().Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_EAN = ?"), {second}).toInt(),
              1);
    EXPECT_EQ(server.venue().Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 2);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_ONLINE = 'N'"))
                  .toInt(),
              0);
    TServerConnection::Reset(); // before the server goes
}

} // namespace
