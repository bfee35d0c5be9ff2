/*
 * Tests the event download end to end: each test edits the simulator's published catalogue, calls
 * Download and reads the stored rows back through the fixture's helpers. They pin down the merge
 * rules: rows gone from the service get 'S' in their EXCLUIDO flag and are kept, copies are
 * updated by key, null or blank texts become null columns, prices are rounded to cents, and a
 * failed merge leaves the database as it was. The parameterized rollback suite breaks one
 * published value per case and compares the download's message with the one the same conversion
 * function throws on its own.
 */
#include "CatalogueFixture.h"

#include "framework/Tavo.Helpful.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "web/Tavo.Web.Resource.h"

#include <QJsonValue>
#include <gmock/gmock.h>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The message the download reports when the service answers 404 for this point of sale's events.
const QString kNenhumEvento = QStringLiteral("Nenhum evento foi localizado para sincronizar com este ponto de venda!");

class EventoDownloadTest : public CatalogueFixture {
protected:
    // Evento, Ingresso and Camarote read one column of the row with the given key in their table.
    static QVariant Evento(qint64 id, const char* column)
    {
        return Value(QStringLiteral("EVENTO"), QStringLiteral("EVE_ID"), id, QString::fromLatin1(column));
    }
    static QVariant Ingresso(qint64 id, const char* column)
    {
        return Value(QStringLiteral("INGRESSO"), QStringLiteral("ING_ID"), id, QString::fromLatin1(column));
    }
    static QVariant Camarote(qint64 id, const char* column)
    {
        return Value(QStringLiteral("CAMAROTE"), QStringLiteral("CAM_ID"), id, QString::fromLatin1(column));
    }
    // Formats table, prefix and flag into the SQL: Marked("INGRESSO", "ING", "S") selects ING_ID
    // from INGRESSO where ING_EXCLUIDO = 'S', in key order.
    static QList<qint64> Marked(const char* table, const char* prefix, const char* flag)
    {
        return Keys(QStringLiteral("SELECT %2_ID FROM %1 WHERE %2_EXCLUIDO = '%3' ORDER BY 1")
                        .arg(QLatin1String(table), QLatin1String(prefix), QLatin1String(flag)));
    }
    // Reads a text field of an event from m_seed, the catalogue as currently published; an unknown
    // event gives an empty string.
    QString SeedText(qint64 eventoId, const char* key) const
    {
        for (const QJsonValue& e : m_seed.value(QStringLiteral("eventos")).toArray())
            if (e.toObject().value(QStringLiteral("id")).toInteger() == eventoId)
                return e.toObject().value(QLatin1String(key)).toString();
        return {};
    }
};

TEST_F(EventoDownloadTest, FirstDownloadStoresEventsWithCategoryOrganizerTicketsAndBoxes)
{
    Download();

    // The seed publishes events 101, 102 and 103 to this point of sale.
    EXPECT_EQ(Keys(QStringLiteral("SELECT EVE_ID FROM EVENTO ORDER BY 1")), (QList<qint64>{101, 102, 103}));
    EXPECT_EQ(Evento(101, "EVE_NOME").toString(), QStringLiteral("Festival Viola Caipira 2027"));
    EXPECT_EQ(Evento(101, "EVE_CAT_ID").toLongLong(), 3);
    EXPECT_EQ(Evento(101, "EVE_ORG_ID").toLongLong(), 7);
    EXPECT_EQ(Evento(101, "EVE_DT_INICIO").toString(), QStringLiteral("2027-01-30"));
    EXPECT_EQ(Evento(101, "EVE_HR_INICIO").toString(), QStringLiteral("18:00:00"));
    EXPECT_EQ(Evento(101, "EVE_DT_FIM").toString(), QStringLiteral("2027-01-31"));
    EXPECT_EQ(Evento(101, "EVE_HR_FIM").toString(), QStringLiteral("04:00:00"));
    EXPECT_EQ(Evento(101, "EVE_LOCAL").toString(), QStringLiteral("Parque Agropecuário de Goiânia"));
    EXPECT_EQ(Evento(101, "EVE_UF").toString(), QStringLiteral("GO"));
    EXPECT_EQ(Evento(101, "EVE_SITUACAO").toString(), QStringLiteral("Aberto"));
    EXPECT_EQ(Evento(101, "EVE_SENHA").toString(), QStringLiteral("8412"));
    EXPECT_TRUE(Evento(102, "EVE_SENHA").isNull());
    EXPECT_EQ(Evento(101, "EVE_RELATORIO").toInt(), 1);
    EXPECT_EQ(Evento(103, "EVE_CAIXA").toInt(), 1); // a new row starts listed, even when finished
    // The map is stored as the bytes decoded from the base64 text published for event 101.
    EXPECT_EQ(Evento(101, "EVE_MAPA").toByteArray(), Base64ToStream(SeedText(101, "mapa")));

    // The organizer's logo is kept on the organizer and on its events.
    const QByteArray logo = Evento(101, "EVE_LOGO_CABECALHO").toByteArray();
    // The PNG signature shows the logo was decoded to bytes, not stored as text.
    EXPECT_TRUE(logo.startsWith("\x89PNG"));
    EXPECT_EQ(Value(QStringLiteral("ORGANIZADOR"), QStringLiteral("ORG_ID"), 7, QStringLiteral("ORG_LOGO_CABECALHO"))
                  .toByteArray(),
              logo);
    EXPECT_EQ(Value(QStringLiteral("ORGANIZADOR"), QStringLiteral("ORG_ID"), 7, QStringLiteral("ORG_CABECALHO")),
              QStringLiteral("Sertão Produções - Diversão com segurança"));
    EXPECT_EQ(Value(QStringLiteral("CATEGORIA"), QStringLiteral("CAT_ID"), 3, QStringLiteral("CAT_DESCRICAO")),
              QStringLiteral("Festival"));

    EXPECT_EQ(Ingresso(1003, "ING_EVE_ID").toLongLong(), 101);
    EXPECT_EQ(Currency::fromVariant(Ingresso(1003, "ING_VLR_OUTRO")), Currency::fromCents(7550));
    EXPECT_EQ(Ingresso(1003, "ING_BILHETERIA").toInt(), 1);
    EXPECT_EQ(Ingresso(1004, "ING_PASSAPORTE").toInt(), 1);
    EXPECT_EQ(Ingresso(1003, "ING_QTDE").toInt(), 800);
    EXPECT_EQ(Ingresso(1003, "ING_DT_INICIO").toString(), QStringLiteral("2027-01-30"));
    EXPECT_EQ(Ingresso(1003, "ING_HR_INICIO").toString(), QStringLiteral("16:00:00"));
    EXPECT_TRUE(Ingresso(1103, "ING_HR_FIM").isNull()); // published as JSON null

    EXPECT_EQ(Keys(QStringLiteral("SELECT IVI_ID FROM INGRESSO_VIA WHERE IVI_ING_ID = 1002 ORDER BY 1")),
              (QList<qint64>{5002, 5003}));
    // The copy's number is stored as published, 2 for copy 5003.
    EXPECT_EQ(Value(QStringLiteral("INGRESSO_VIA"), QStringLiteral("IVI_ID"), 5003, QStringLiteral("IVI_NUMERO")), 2);
    EXPECT_EQ(Keys(QStringLiteral("SELECT CAI_ID FROM CAMAROTE_VIA WHERE CAI_CAM_ID = 201 ORDER BY 1")),
              (QList<qint64>{6001, 6002}));
    EXPECT_EQ(Camarote(201, "CAM_EVE_ID").toLongLong(), 101);
    EXPECT_EQ(Currency::fromVariant(Camarote(201, "CAM_VALOR")), Currency::fromCents(150000));

    EXPECT_THAT(Marked("EVENTO", "EVE", "S"), IsEmpty());
    EXPECT_THAT(Marked("INGRESSO", "ING", "S"), IsEmpty());
    EXPECT_THAT(Marked("CAMAROTE", "CAM", "S"), IsEmpty());
    // A first download stores every published box unmarked.
    EXPECT_THAT(Marked("CAMAROTE", "CAM", "N"), ElementsAre(201, 202, 203, 204));

    // The simulator records each request; the download must have asked for the event list under
    // the fixture's key.
    bool asked = false;
    for (const auto& request : m_sim.Requests())
        asked = asked || (request.method == "GET" && request.path == "/rest/eventos/" + ApiKey().toStdString());
    EXPECT_TRUE(asked);
}

TEST_F(EventoDownloadTest, TicketTypeGoneFromTheServiceIsMarkedAndKeepsItsCopies)
{
    // Only events 101 and 102 are published to this point of sale.
    PublishOnly({101, 102});
    Download();
    RemoveIngresso(101, 1002);
    Download();

    EXPECT_EQ(Excluido(QStringLiteral("INGRESSO"), 1002), QStringLiteral("S"));
    // Marking does not delete: ticket type 1002 keeps its copies 5002 and 5003.
    EXPECT_EQ(Keys(QStringLiteral("SELECT IVI_ID FROM INGRESSO_VIA WHERE IVI_ING_ID = 1002 ORDER BY 1")),
              (QList<qint64>{5002, 5003}));
    EXPECT_THAT(Marked("INGRESSO", "ING", "S"), ElementsAre(1002));
    EXPECT_THAT(Marked("INGRESSO", "ING", "N"), ElementsAre(1001, 1003, 1004, 1101, 1102, 1103));
    EXPECT_THAT(Marked("EVENTO", "EVE", "S"), IsEmpty());
    EXPECT_THAT(Marked("CAMAROTE", "CAM", "S"), IsEmpty());

    // Published again, it comes back to life with its copies as published.
    RestoreSeed();
    // RestoreSeed also drops the earlier PublishOnly choice, so it is made again before
    // downloading.
    PublishOnly({101, 102});
    Download();
    EXPECT_EQ(Excluido(QStringLiteral("INGRESSO"), 1002), QStringLiteral("N"));
    EXPECT_THAT(Marked("INGRESSO", "ING", "S"), IsEmpty());
}

TEST_F(EventoDownloadTest, EventsAndBoxesGoneFromTheServiceAreMarkedWithoutTouchingOthers)
{
    Download();
    // Event 103 stops being published, and box 202, second in event 101's list, is removed.
    PublishOnly({101, 102});
    EditEvento(101, [](QJsonObject& e) {
        QJsonArray camarotes = e.value(QStringLiteral("camarotes")).toArray();
        camarotes.removeAt(1); // box 202
        e.insert(QStringLiteral("camarotes"), camarotes);
    });
    Download();

    EXPECT_THAT(Marked("EVENTO", "EVE", "S"), ElementsAre(103));
    // The tickets of an event no longer published are not downloaded either.
    EXPECT_THAT(Marked("INGRESSO", "ING", "S"), ElementsAre(1201));
    EXPECT_THAT(Marked("CAMAROTE", "CAM", "S"), ElementsAre(202));
    // The marked box and the ticket type of the dropped event keep their copies.
    EXPECT_EQ(Keys(QStringLiteral("SELECT CAI_ID FROM CAMAROTE_VIA WHERE CAI_CAM_ID = 202")), (QList<qint64>{6003}));
    EXPECT_EQ(Keys(QStringLiteral("SELECT IVI_ID FROM INGRESSO_VIA WHERE IVI_ING_ID = 1201")), (QList<qint64>{5201}));
    // Categories and organizers are never marked nor deleted.
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM ORGANIZADOR")).value(0),
              Keys(QStringLiteral("SELECT COUNT(DISTINCT EVE_ORG_ID) FROM EVENTO")).value(0));
}

TEST_F(EventoDownloadTest, EmptyListMarksEverythingWithoutMessage)
{
    Download();
    // With the empty list answered as 200, the download must mark everything without the exception
    // the 404 case below raises.
    m_sim.SetEmptyEventListStatus(200); // a service that answers an empty list instead of 404
    PublishOnly({});

    EXPECT_NO_THROW(Download());

    EXPECT_THAT(Marked("EVENTO", "EVE", "N"), IsEmpty());
    EXPECT_THAT(Marked("INGRESSO", "ING", "N"), IsEmpty());
    EXPECT_THAT(Marked("CAMAROTE", "CAM", "N"), IsEmpty());
    EXPECT_THAT(Marked("EVENTO", "EVE", "S"), ElementsAre(101, 102, 103));
    // Nothing is deleted: the copies stay for the sales that refer to them.
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_VIA")).value(0), 11);
}

TEST_F(EventoDownloadTest, NotFoundMarksEverythingAndSaysSo)
{
    Download();
    // The 404 carries a body with its own message; the exception must still carry kNenhumEvento.
    m_sim.FailWithStatus("*", 404, "{\"message\":\"Nenhuma informação foi localizada\"}");

    try {
        Download();
        FAIL() << "a 404 must be reported";
    } catch (const EPDVEventoBCException& e) {
        EXPECT_EQ(e.message(), kNenhumEvento);
    }
    // A 404 marks every row as the empty list does, and the three events are still present.
    EXPECT_THAT(Marked("EVENTO", "EVE", "N"), IsEmpty());
    EXPECT_THAT(Marked("INGRESSO", "ING", "N"), IsEmpty());
    EXPECT_THAT(Marked("CAMAROTE", "CAM", "N"), IsEmpty());
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM EVENTO")).value(0), 3);
}

TEST_F(EventoDownloadTest, TransportAndServerErrorsPassThroughAndMarkNothing)
{
    Download();
    // A snapshot of every table, compared after all four failures.
    const QStringList before = DumpDatabase();

    m_sim.FailWithStatus("*", 500, "falha no banco");
    // Each failure meets its own exception type from the web layer; ClearFailures between cases
    // keeps one failure active at a time.
    EXPECT_THROW(Download(), ETavoWebInternalError);
    m_sim.ClearFailures();
    m_sim.FailWithStatus("*", 401);
    EXPECT_THROW(Download(), ETavoWebUnauthorized);
    m_sim.ClearFailures();
    m_sim.AnswerUnreadableBody("*");
    EXPECT_THROW(Download(), ETavoWebConverter);
    m_sim.ClearFailures();
    // Stopping the simulator makes the connection itself fail.
    m_sim.Stop();
    EXPECT_THROW(Download(), ETavoHttpException);

    // None of the four failures may have written or marked anything.
    EXPECT_EQ(DumpDatabase(), before);
}

TEST_F(EventoDownloadTest, NullTextsOnTicketsAndEventsGiveNullDatesAndTimes)
{
    // Three forms of an absent text, JSON null, the word "null" and an empty string, must each
    // give a null column.
    EditIngresso(101, 1001, [](QJsonObject& i) {
        i.insert(QStringLiteral("dtInicio"), QJsonValue::Null);
        i.insert(QStringLiteral("hrInicio"), QStringLiteral("null"));
        i.insert(QStringLiteral("dtFim"), QString());
    });
    EditEvento(102, [](QJsonObject& e) {
        e.insert(QStringLiteral("dtFim"), QJsonValue::Null);
        e.insert(QStringLiteral("hrFim"), QString());
    });
    Download();

    EXPECT_TRUE(Ingresso(1001, "ING_DT_INICIO").isNull());
    EXPECT_TRUE(Ingresso(1001, "ING_HR_INICIO").isNull());
    EXPECT_TRUE(Ingresso(1001, "ING_DT_FIM").isNull());
    // ING_HR_FIM, left as published, keeps its value; only the emptied fields are cleared.
    EXPECT_EQ(Ingresso(1001, "ING_HR_FIM").toString(), QStringLiteral("23:59:00"));
    EXPECT_TRUE(Evento(102, "EVE_DT_FIM").isNull());
    EXPECT_TRUE(Evento(102, "EVE_HR_FIM").isNull());
    // The untouched start date of event 102 is still stored.
    EXPECT_EQ(Evento(102, "EVE_DT_INICIO").toString(), QStringLiteral("2027-02-13"));

    // A date the service clears later is cleared locally too.
    RestoreSeed();
    Download();
    // Once stored, a date the service then publishes as null must become null locally, not keep
    // its old value.
    EditIngresso(101, 1003, [](QJsonObject& i) { i.insert(QStringLiteral("dtInicio"), QJsonValue::Null); });
    Download();
    EXPECT_TRUE(Ingresso(1003, "ING_DT_INICIO").isNull());
}

TEST_F(EventoDownloadTest, FinishedEventKeepsClearedFlagsWhileOpenEventListsAgain)
{
    Download();
    // Housekeeping took both events off the reports and cash lists.
    TPDVDatabase::Connection().exec(
        QStringLiteral("UPDATE EVENTO SET EVE_RELATORIO = 0, EVE_CAIXA = 0 WHERE EVE_ID IN (101, 103)"));

    // EVE_RELATORIO and EVE_CAIXA were set to 0 for events 101 and 103; this download must set
    // them back to 1 for open event 101 and leave them 0 for 103, published as Finalizado.
    Download();

    EXPECT_EQ(Evento(103, "EVE_SITUACAO").toString(), QStringLiteral("Finalizado"));
    EXPECT_EQ(Evento(103, "EVE_RELATORIO").toInt(), 0);
    EXPECT_EQ(Evento(103, "EVE_CAIXA").toInt(), 0);
    EXPECT_EQ(Evento(101, "EVE_RELATORIO").toInt(), 1);
    EXPECT_EQ(Evento(101, "EVE_CAIXA").toInt(), 1);

    // Reopened on the service, the finished event is listed again.
    EditEvento(103, [](QJsonObject& e) { e.insert(QStringLiteral("situacao"), QStringLiteral("Aberto")); });
    // Once 103 is published as Aberto, the flags are set to 1 again.
    Download();
    EXPECT_EQ(Evento(103, "EVE_RELATORIO").toInt(), 1);
    EXPECT_EQ(Evento(103, "EVE_CAIXA").toInt(), 1);
}

TEST_F(EventoDownloadTest, PasswordsAreStoredTrimmedAndBlankOnesAsNull)
{
    struct Case {
        QJsonValue published;
        QVariant stored;
    };
    // Each case publishes a password for event 102: blanks around it are trimmed, so "  8412  "
    // gives "8412", while only blanks, an empty string or null give a null column.
    const std::vector<Case> cases{
        {QStringLiteral("  8412  "), QStringLiteral("8412")},
        {QStringLiteral("\tsenha forte "), QStringLiteral("senha forte")},
        {QStringLiteral("    "), QVariant()},
        {QStringLiteral(""), QVariant()},
        {QJsonValue::Null, QVariant()},
    };
    for (const Case& c : cases) {
        // Names the case in failure output; a JSON null shows as "<json null>".
        SCOPED_TRACE(c.published.toString(QStringLiteral("<json null>")).toStdString());
        EditEvento(102, [&](QJsonObject& e) { e.insert(QStringLiteral("senha"), c.published); });
        Download();
        const QVariant stored = Evento(102, "EVE_SENHA");
        // Comparing both isNull and toString tells a null column from an empty string.
        EXPECT_EQ(stored.isNull(), c.stored.isNull());
        EXPECT_EQ(stored.toString(), c.stored.toString());
        TPDVEventoBC bc;
        // GetSenha returns the stored text; a null column reads as an empty string, as does event
        // 999 with no row.
        EXPECT_EQ(bc.GetSenha(102), c.stored.toString());
    }
    TPDVEventoBC bc;
    EXPECT_EQ(bc.GetSenha(999), QString());
}

TEST_F(EventoDownloadTest, BoxesCarryTheirSaleOnlyWhenSold)
{
    // Box 202 is published as sold at point of sale 12, with an empty phone and a null email.
    EditCamarote(101, 202, [](QJsonObject& c) {
        c.insert(QStringLiteral("pontoVendaId"), 12);
        c.insert(QStringLiteral("situacao"), QStringLiteral("Vendido"));
        c.insert(QStringLiteral("dtHrVenda"), QStringLiteral("05/01/2027 14:30:15"));
        c.insert(QStringLiteral("comprador"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana Souza")},
                                                          {QStringLiteral("cpf"), QStringLiteral("123.456.789-09")},
                                                          {QStringLiteral("telefone"), QStringLiteral("")},
                                                          {QStringLiteral("email"), QJsonValue::Null}});
    });
    Download();

    // Box 201: published with pontoVendaId 0 and no sale.
    for (const char* column : {"CAM_VENDA_PONTO", "CAM_VENDA_DATAHORA", "CAM_VENDA_NOME", "CAM_VENDA_CPF",
                               "CAM_VENDA_EMAIL", "CAM_VENDA_TELEFONE"}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(Camarote(201, column).isNull());
    }
    EXPECT_EQ(Camarote(202, "CAM_VENDA_PONTO").toLongLong(), 12);
    EXPECT_EQ(Camarote(202, "CAM_SITUACAO").toString(), QStringLiteral("Vendido"));
    // The sale moment published as day/month/year is stored in year-month-day form; startsWith
    // leaves room for anything after the seconds.
    EXPECT_TRUE(Camarote(202, "CAM_VENDA_DATAHORA").toString().startsWith(QStringLiteral("2027-01-05 14:30:15")));
    EXPECT_EQ(Camarote(202, "CAM_VENDA_NOME").toString(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(Camarote(202, "CAM_VENDA_CPF").toString(), QStringLiteral("123.456.789-09"));
    // The empty phone and the null email both give null columns.
    EXPECT_TRUE(Camarote(202, "CAM_VENDA_TELEFONE").isNull());
    EXPECT_TRUE(Camarote(202, "CAM_VENDA_EMAIL").isNull());

    // The service cancels the sale: the local row forgets it.
    RestoreSeed();
    Download();
    EXPECT_TRUE(Camarote(202, "CAM_VENDA_PONTO").isNull());
    EXPECT_TRUE(Camarote(202, "CAM_VENDA_NOME").isNull());
    EXPECT_TRUE(Camarote(202, "CAM_VENDA_DATAHORA").isNull());
}

TEST_F(EventoDownloadTest, RedownloadingAnUnchangedCatalogueChangesNoRow)
{
    Download();
    const QStringList first = DumpCatalogue();
    ASSERT_FALSE(first.isEmpty());

    Download();

    // A second download of the same catalogue leaves every stored row as it was, types included.
    EXPECT_EQ(DumpCatalogue(), first);
}

TEST_F(EventoDownloadTest, CopiesEndUpExactlyAsPublished)
{
    Download();
    EditIngresso(101, 1002, [](QJsonObject& i) {
        // Ticket type 1002's copies become 5003, renumbered with a new description and value, and
        // a new 5010; copy 5002 is no longer published.
        i.insert(QStringLiteral("vias"),
                 QJsonArray{QJsonObject{{QStringLiteral("id"), 5003}, {QStringLiteral("numero"), 1},
                                        {QStringLiteral("descricao"), QStringLiteral("Via Única")},
                                        {QStringLiteral("valor"), 12.5}},
                            QJsonObject{{QStringLiteral("id"), 5010}, {QStringLiteral("numero"), 2},
                                        {QStringLiteral("descricao"), QStringLiteral("Canhoto")},
                                        {QStringLiteral("valor"), 0}}});
    });
    // Box 201 is published with no copies at all.
    EditCamarote(101, 201, [](QJsonObject& c) { c.insert(QStringLiteral("vias"), QJsonArray()); });
    Download();

    // The dump shows stored types: 12.5 is stored as a double and the published 0 as an integer.
    EXPECT_EQ(Dump(QStringLiteral("INGRESSO_VIA")).filter(QStringLiteral("IVI_ING_ID=qlonglong:1002")),
              (QStringList{
                  QStringLiteral("INGRESSO_VIA IVI_ID=qlonglong:5003 | IVI_ING_ID=qlonglong:1002 | "
                                 "IVI_NUMERO=qlonglong:1 | IVI_DESCRICAO=QString:Via Única | IVI_VALOR=double:12.5"),
                  QStringLiteral("INGRESSO_VIA IVI_ID=qlonglong:5010 | IVI_ING_ID=qlonglong:1002 | "
                                 "IVI_NUMERO=qlonglong:2 | IVI_DESCRICAO=QString:Canhoto | IVI_VALOR=qlonglong:0")}));
    // Copy 5002, no longer published, is deleted, whereas ticket types and boxes are only marked.
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_VIA WHERE IVI_ID = 5002")).value(0), 0);
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM CAMAROTE_VIA WHERE CAI_CAM_ID = 201")).value(0), 0);
    // Box 202's copy is untouched.
    EXPECT_EQ(Keys(QStringLiteral("SELECT CAI_ID FROM CAMAROTE_VIA WHERE CAI_CAM_ID = 202")), (QList<qint64>{6003}));
}

TEST_F(EventoDownloadTest, PricesAreRoundedToCents)
{
    EditIngresso(101, 1001, [](QJsonObject& i) {
        // 10.005 must give 1001 cents, 12.344 give 1234, and 0.1 + 0.2, a double slightly above
        // 0.3, give 30 cents.
        i.insert(QStringLiteral("vlrNormal"), 10.005);
        i.insert(QStringLiteral("vlrMeia"), 12.344);
        i.insert(QStringLiteral("vlrOutro"), 0.1 + 0.2);
    });
    Download();

    EXPECT_EQ(Currency::fromVariant(Ingresso(1001, "ING_VLR_NORMAL")), Currency::fromCents(1001));
    EXPECT_EQ(Currency::fromVariant(Ingresso(1001, "ING_VLR_MEIA")), Currency::fromCents(1234));
    EXPECT_EQ(Currency::fromVariant(Ingresso(1001, "ING_VLR_OUTRO")), Currency::fromCents(30));
}

TEST_F(EventoDownloadTest, TicketTypeAndCopyMovedToAnotherEventFollowTheService)
{
    Download();
    // The service moves ticket type 1101 (with its copy 5101) from event 102
    // to event 101, and copy 5104 from 1103 to 1001.
    QJsonObject moved;
    // Ticket type 1101 is removed from event 102; after the removal, the second remaining item is
    // 1103, whose copies, 5104 among them, are cleared.
    EditEvento(102, [&](QJsonObject& e) {
        QJsonArray ingressos = e.value(QStringLiteral("ingressos")).toArray();
        moved = ingressos[0].toObject();
        ingressos.removeAt(0);
        QJsonObject last = ingressos[1].toObject();
        last.insert(QStringLiteral("vias"), QJsonArray());
        ingressos[1] = last;
        e.insert(QStringLiteral("ingressos"), ingressos);
    });
    // 1101 is appended to event 101 with its copy 5101, and copy 5104 is added to 101's first
    // ticket type, 1001.
    EditEvento(101, [&](QJsonObject& e) {
        QJsonArray ingressos = e.value(QStringLiteral("ingressos")).toArray();
        ingressos.append(moved);
        QJsonObject first = ingressos[0].toObject();
        QJsonArray vias = first.value(QStringLiteral("vias")).toArray();
        vias.append(QJsonObject{{QStringLiteral("id"), 5104}, {QStringLiteral("numero"), 2},
                                {QStringLiteral("descricao"), QStringLiteral("Canhoto")},
                                {QStringLiteral("valor"), 0}});
        first.insert(QStringLiteral("vias"), vias);
        ingressos[0] = first;
        e.insert(QStringLiteral("ingressos"), ingressos);
    });

    Download();

    // Rows follow their new parents by key: same ids, new parent keys, and the moved ticket type
    // stays unmarked.
    EXPECT_EQ(Ingresso(1101, "ING_EVE_ID").toLongLong(), 101);
    EXPECT_EQ(Excluido(QStringLiteral("INGRESSO"), 1101), QStringLiteral("N"));
    EXPECT_EQ(Value(QStringLiteral("INGRESSO_VIA"), QStringLiteral("IVI_ID"), 5101, QStringLiteral("IVI_ING_ID")), 1101);
    EXPECT_EQ(Value(QStringLiteral("INGRESSO_VIA"), QStringLiteral("IVI_ID"), 5104, QStringLiteral("IVI_ING_ID")), 1001);
}

TEST_F(EventoDownloadTest, EventWithoutCategoryOrOrganizerKeepsTheStoredOnesAndClearsPictures)
{
    Download();
    // The category becomes null, the organizer id 0 with a null logo, and the map an empty string.
    EditEvento(101, [](QJsonObject& e) {
        e.insert(QStringLiteral("categoria"), QJsonValue::Null);
        QJsonObject organizador = e.value(QStringLiteral("organizador")).toObject();
        organizador.insert(QStringLiteral("id"), 0);
        organizador.insert(QStringLiteral("impLogomarca"), QJsonValue::Null);
        e.insert(QStringLiteral("organizador"), organizador);
        e.insert(QStringLiteral("mapa"), QString());
    });
    Download();

    // The stored category 3 and organizer 7 are kept when the published ones are missing, while
    // the event's pictures are cleared.
    EXPECT_EQ(Evento(101, "EVE_CAT_ID").toLongLong(), 3);
    EXPECT_EQ(Evento(101, "EVE_ORG_ID").toLongLong(), 7);
    EXPECT_TRUE(Evento(101, "EVE_LOGO_CABECALHO").isNull());
    EXPECT_TRUE(Evento(101, "EVE_MAPA").isNull());
    // The organizer's own row is not touched by an event that does not name it.
    EXPECT_FALSE(
        Value(QStringLiteral("ORGANIZADOR"), QStringLiteral("ORG_ID"), 7, QStringLiteral("ORG_LOGO_CABECALHO")).isNull());
}

TEST_F(EventoDownloadTest, SaveOfANullRecordDoesNothing)
{
    TPDVEventoBC bc;
    // The cast chooses the Save overload taking an event record; each Save gets null and must
    // write no row.
    bc.Save(static_cast<const TEventoDTO*>(nullptr));
    TPDVCategoriaBC().Save(nullptr);
    TPDVOrganizadorBC().Save(nullptr);
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM EVENTO")).value(0), 0);
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM CATEGORIA")).value(0), 0);
    EXPECT_EQ(Keys(QStringLiteral("SELECT COUNT(*) FROM ORGANIZADOR")).value(0), 0);
}

// One published value the merge cannot read, and the failure it meets there.
struct BrokenRecord {
    const char* what;
    qint64 eventoId;
    const char* list; // "" for the event itself, else "ingressos" or "camarotes"
    // Not used when list is empty, for the event itself.
    qint64 itemId;
    const char* key;
    const char* value;
    // A call that throws the message the download is expected to report for this value.
    std::function<void()> expectedFailure;
};

// Gives the parameter's name in gtest output instead of the raw bytes of the struct.
void PrintTo(const BrokenRecord& record, std::ostream* os) { *os << record.what; }

class EventoDownloadRollbackTest : public EventoDownloadTest, public ::testing::WithParamInterface<BrokenRecord> {
protected:
    // Sets the key to the value as a string on the ticket type, box or event chosen by list; any
    // other list name goes to the event.
    void Break(const BrokenRecord& r)
    {
        const QString value = QString::fromUtf8(r.value);
        const auto set = [&](QJsonObject& o) { o.insert(QLatin1String(r.key), value); };
        if (QLatin1String(r.list) == QLatin1String("ingressos"))
            EditIngresso(r.eventoId, r.itemId, set);
        else if (QLatin1String(r.list) == QLatin1String("camarotes"))
            EditCamarote(r.eventoId, r.itemId, set);
        else
            EditEvento(r.eventoId, set);
    }
};

TEST_P(EventoDownloadRollbackTest, FailedMergeLeavesTheDatabaseAsItWasAndSaysWhy)
{
    Download();
    // Earlier parts of the same download change rows before the failure: a
    // renamed event, a vanished ticket type, a ticket type without copies.
    EditEvento(101, [](QJsonObject& e) { e.insert(QStringLiteral("nome"), QStringLiteral("Festival Renomeado")); });
    RemoveIngresso(101, 1001);
    EditIngresso(101, 1002, [](QJsonObject& i) { i.insert(QStringLiteral("vias"), QJsonArray()); });
    // The broken value is set after the three edits above, so the merge has already changed rows
    // when it fails.
    Break(GetParam());
    // Taken after the first good download and before the failing one.
    const QStringList before = DumpDatabase();

    QString expected;
    try {
        // The same conversion on the same text produces the message the download must carry; an
        // empty message here fails the test.
        GetParam().expectedFailure();
    } catch (const Exception& e) {
        expected = e.message();
    }
    ASSERT_FALSE(expected.isEmpty());

    try {
        Download();
        FAIL() << "the download must fail";
    } catch (const EPDVEventoBCException& e) {
        EXPECT_EQ(e.message(), expected);
    }
    // The rename, the marking and the removed copies must all be rolled back.
    EXPECT_EQ(DumpDatabase(), before);
    // The failed merge must not leave a transaction open on the shared connection.
    EXPECT_FALSE(TPDVDatabase::Connection().inTransaction());

    // The next good download goes through.
    RestoreSeed();
    Download();
    // With the full seed back, ticket type 1001 is live again and nothing stays marked.
    EXPECT_THAT(Marked("INGRESSO", "ING", "S"), IsEmpty());
}

// Each case is named after its what field and breaks one event, ticket type or box value in a form
// its conversion function rejects.
INSTANTIATE_TEST_SUITE_P(
    BrokenRecords, EventoDownloadRollbackTest,
    ::testing::Values(
        BrokenRecord{"EventDate", 102, "", 0, "dtInicio", "2027-02-13",
                     [] { ServerTextToDate(QStringLiteral("2027-02-13")); }},
        BrokenRecord{"EventTime", 103, "", 0, "hrInicio", "25:00:00",
                     [] { ServerTextToTime(QStringLiteral("25:00:00")); }},
        BrokenRecord{"EventMap", 102, "", 0, "mapa", "não é base64!",
                     [] { Base64ToStream(QStringLiteral("não é base64!")); }},
        BrokenRecord{"TicketTime", 102, "ingressos", 1101, "hrFim", "23h59",
                     [] { ServerTextToTime(QStringLiteral("23h59")); }},
        BrokenRecord{"BoxSaleMoment", 101, "camarotes", 203, "dtHrVenda", "05/01/2027 25:00:00",
                     [] { ServerTextToDateTime(QStringLiteral("05/01/2027 25:00:00")); }}),
    [](const ::testing::TestParamInfo<BrokenRecord>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tavo::test
