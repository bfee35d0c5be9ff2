/*
 * Tests the REST resource objects against the simulated central service. They check each
 * operation's HTTP verb and path under different app paths, the headers and service key on every
 * request, and the escaping of keys into one path segment. They check that arguments are refused
 * before any request and that HTTP statuses become exception classes with fixed messages. Further
 * tests cover conversion errors, repeated box sales, transport failures, the Online probe's
 * timeout and log, and addresses read from TavoWeb.properties. The fixture supplies m_sim,
 * Settings(), the key helpers and RequestPaths. PathCases is shared by two tests, so each
 * operation runs once per table pass.
 */
#include "support/CentralSimFixture.h"
#include "support/LoopbackPort.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"
#include "web/Tavo.Web.Resource.h"
#include "web/Tavo.Web.ServiceKey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A complete sale whose only varying field is the EAN. Its eventoId of 101 is the one FindAll(101)
// queries later.
TVendaDTO Venda(const QString& ean)
{
    TVendaDTO venda;
    venda.eventoId = 101;
    venda.ingressoId = 1001;
    venda.pontoVendaId = 11;
    venda.ean = ean;
    venda.valor = Currency::fromCents(8000);
    venda.tipo = QStringLiteral("Normal");
    venda.dtHr = QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7));
    venda.origem = QStringLiteral("Antecipado");
    return venda;
}

// Like FailureOf, but for any exception type E. Other types propagate, and no exception at all
// records a failure and yields an empty string.
template <class E, class F> QString MessageOf(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.message();
    }
    ADD_FAILURE() << "expected exception not raised";
    return {};
}

using ResourceTest = CentralSimFixture;

// --- paths ------------------------------------------------------------------

struct PathCase {
    const char* operation;
    std::function<void(const TWebSettings&)> call;
    const char* method;
    const char* path;
};

// Each case runs one resource operation and gives the method and path the simulator must see,
// before any app-path prefix. The paths with a key show that the key is placed verbatim as the
// last segment.
std::vector<PathCase> PathCases()
{
    const QString key = QStringLiteral("LOJACENTRO0000000000000000000011");
    return {
        {"FindAllByPontoVenda", [=](auto& s) { NewEventoResource(s)->FindAllByPontoVenda(key); }, "GET",
         "/rest/eventos/LOJACENTRO0000000000000000000011"},
        {"FindAllByServidor", [](auto& s) { NewEventoResource(s)->FindAllByServidor(QStringLiteral("SERVIDORPARQUE00000000000000001")); },
         "GET", "/rest/eventos/servidor/SERVIDORPARQUE00000000000000001"},
        {"FindAllByEquipamento",
         [](auto& s) { NewEventoResource(s)->FindAllByEquipamento(QStringLiteral("CATRACA0100000000000000000000001")); }, "GET",
         "/rest/eventos/equipamento/CATRACA0100000000000000000000001"},
        {"CheckSituacao", [=](auto& s) { NewEventoResource(s)->CheckSituacao(key, 101); }, "GET",
         "/rest/eventos/LOJACENTRO0000000000000000000011/situacao/101"},
        {"CheckSituacaoIngresso", [=](auto& s) { NewEventoResource(s)->CheckSituacaoIngresso(key, 1002); }, "GET",
         "/rest/eventos/LOJACENTRO0000000000000000000011/ingresso/situacao/1002"},
        {"Find", [=](auto& s) { NewPontoVendaResource(s)->Find(key); }, "GET",
         "/rest/ponto-venda/LOJACENTRO0000000000000000000011"},
        {"FindAllPontoVenda", [](auto& s) { NewPontoVendaResource(s)->FindAll(); }, "GET", "/rest/ponto-venda/all"},
        {"SendVendasComChave", [=](auto& s) { NewVendaResource(s)->Send(key, {Venda(QStringLiteral("A1"))}); }, "POST",
         "/rest/venda/LOJACENTRO0000000000000000000011"},
        {"SendVendas", [](auto& s) { NewVendaResource(s)->Send({Venda(QStringLiteral("A2"))}); }, "POST", "/rest/venda/add"},
        {"FindAllVendas", [](auto& s) { NewVendaResource(s)->FindAll(9007199254740993LL); }, "GET",
         "/rest/venda/evento/9007199254740993"},
        {"SendCaixa", [](auto& s) { NewCaixaResource(s)->Send({TCaixaDTO{}}); }, "POST", "/rest/caixa/add"},
        {"SendControle", [](auto& s) { NewCaixaResource(s)->SendControle({TCaixaControleDTO{}}); }, "POST",
         "/rest/caixa/controle/add"},
        {"SendFichaReimpressao", [](auto& s) { NewFichaReimpressaoResource(s)->Send({TFichaReimpressaoDTO{}}); }, "POST",
         "/rest/ficha-reimpressao"},
        {"SendIngressoReimpressao", [](auto& s) { NewIngressoReimpressaoResource(s)->Send({TIngressoReimpressaoDTO{}}); },
         "POST", "/rest/ingresso-reimpressao"},
        {"Online", [](auto& s) { EXPECT_TRUE(NewStatusResource(s)->Online()); }, "GET", "/rest/status"},
        {"VersaoServer", [](auto& s) { NewVersaoResource(s)->FindUltimaVersao(TTavoAplicacao::appServer); }, "GET",
         "/rest/versao/TavoServer"},
        {"VersaoPDV", [](auto& s) { NewVersaoResource(s)->FindUltimaVersao(TTavoAplicacao::appPDV); }, "GET",
         "/rest/versao/TavoPDV"},
        {"VersaoCheckin", [](auto& s) { NewVersaoResource(s)->FindUltimaVersao(TTavoAplicacao::appCheckin); }, "GET",
         "/rest/versao/TavoCheckin"},
        {"VersaoTicket", [](auto& s) { NewVersaoResource(s)->FindUltimaVersao(TTavoAplicacao::appTicket); }, "GET",
         "/rest/versao/TavoTicket"},
        {"SendCamarote",
         [](auto& s) {
             TCamaroteVendaDTO venda;
             venda.eventoId = 101;
             venda.pontoVendaId = 11;
             venda.camaroteId = 203;
             EXPECT_TRUE(NewCamaroteResource(s)->Send(&venda));
         },
         "POST", "/rest/camarotes/venda"},
        {"FindSituacaoCamarote", [](auto& s) { NewCamaroteResource(s)->FindSituacao(202); }, "GET",
         "/rest/camarotes/202/situacao"},
    };
}

// The three app paths cover none, one without a trailing slash and one with it.
TEST_F(ResourceTest, EveryOperationUsesItsVerbAndPathBehindTheAppPath)
{
    for (const char* appPath : {"", "/api", "/api/"}) {
        // Reloads the seed, so each app path starts from the same data after the previous pass's
        // sends.
        m_sim.LoadSeedFile(SeedFile());
        m_sim.SetAppPath(appPath);
        for (const PathCase& c : PathCases()) {
            // Cleared per case, so exactly this operation's single request is inspected.
            m_sim.ClearRequests();
            EXPECT_NO_THROW(c.call(Settings(QString::fromLatin1(appPath)))) << c.operation << " with " << appPath;
            const auto requests = m_sim.Requests();
            ASSERT_EQ(requests.size(), 1u) << c.operation;
            EXPECT_EQ(requests[0].method, c.method) << c.operation;
            // Trailing slashes are stripped from the expected prefix. For example, "/api/" has its
            // last non-slash at index 3, giving substr(0, 4) = "/api". For "", npos + 1 wraps to
            // 0, giving "".
            const std::string prefix = std::string(appPath).substr(0, std::string(appPath).find_last_not_of('/') + 1);
            EXPECT_EQ(requests[0].path, prefix + c.path) << c.operation << " with " << appPath;
        }
    }
}

TEST_F(ResourceTest, EveryRequestCarriesTheServiceKeyAndTheJsonHeaders)
{
    m_sim.SetAppPath("/api");
    for (const PathCase& c : PathCases())
        c.call(Settings(QStringLiteral("/api")));
    const auto requests = m_sim.Requests();
    // One request per operation, so none of them retries or sends extras.
    ASSERT_EQ(requests.size(), PathCases().size());
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("serviceKey"), std::string(kServiceKey)) << request.path;
        EXPECT_EQ(request.header("Accept"), "application/json") << request.path;
        EXPECT_EQ(request.header("Accept-Charset"), "utf-8") << request.path;
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8") << request.path;
    }
    // The service key sent is 32 characters long.
    EXPECT_EQ(std::string(kServiceKey).size(), 32u);
}

TEST_F(ResourceTest, AKeyWithPathCharactersStaysOneEscapedSegment)
{
    const QString key = QStringLiteral("../../ponto-venda/all?x=1#frag /ç");
    // Such a key matches no point of sale, so Find answers nullopt instead of reaching another
    // resource.
    EXPECT_EQ(NewPontoVendaResource(Settings())->Find(key), std::nullopt);
    // Every reserved character is percent-encoded, including "." and "/". The ç goes as its two
    // UTF-8 bytes, %C3%A7, so the whole key stays one segment.
    EXPECT_THAT(RequestPaths(), ElementsAre("/rest/ponto-venda/%2E%2E%2F%2E%2E%2Fponto-venda%2Fall%3Fx%3D1%23frag%20%2F%C3%A7"));
}

// --- arguments --------------------------------------------------------------

struct ArgumentCase {
    const char* operation;
    std::function<void(const TWebSettings&)> call;
    const char* message;
};

TEST_F(ResourceTest, RefusedArgumentsRaiseBeforeAnyRequest)
{
    const QString key = WebKey();
    const std::vector<ArgumentCase> cases = {
        {"FindAllByPontoVenda", [](auto& s) { NewEventoResource(s)->FindAllByPontoVenda({}); },
         "A ApiKey do ponto de venda não foi localizada!"},
        {"CheckSituacao sem chave", [](auto& s) { NewEventoResource(s)->CheckSituacao({}, 0); },
         "A ApiKey do ponto de venda não foi localizada!"},
        {"CheckSituacao sem evento", [=](auto& s) { NewEventoResource(s)->CheckSituacao(key, 0); },
         "O identificador do evento não foi informado!"},
        {"CheckSituacaoIngresso sem chave", [](auto& s) { NewEventoResource(s)->CheckSituacaoIngresso({}, 0); },
         "A ApiKey do ponto de venda não foi localizada!"},
        {"CheckSituacaoIngresso sem ingresso", [=](auto& s) { NewEventoResource(s)->CheckSituacaoIngresso(key, 0); },
         "O identificador do ingresso não foi informado!"},
        {"Find", [](auto& s) { NewPontoVendaResource(s)->Find({}); }, "A ApiKey do ponto de venda não foi localizada!"},
        {"FindAllByServidor", [](auto& s) { NewEventoResource(s)->FindAllByServidor({}); },
         "A ApiKey do servidor não foi localizada!"},
        {"FindAllByEquipamento", [](auto& s) { NewEventoResource(s)->FindAllByEquipamento({}); },
         "A ApiKey do equipamento não foi localizada!"},
        {"Send vendas sem chave e sem lista", [](auto& s) { NewVendaResource(s)->Send(QString(), {}); },
         "A ApiKey do ponto de venda não foi localizada!"},
        {"Send vendas com chave sem lista", [=](auto& s) { NewVendaResource(s)->Send(key, {}); },
         "A lista de ingressos vendidos esta vazia!"},
        {"Send vendas sem lista", [](auto& s) { NewVendaResource(s)->Send(std::vector<TVendaDTO>{}); },
         "A lista de ingressos vendidos esta vazia!"},
        {"Send caixas", [](auto& s) { NewCaixaResource(s)->Send({}); }, "A lista de caixas realizados esta vazia!"},
        {"SendControle", [](auto& s) { NewCaixaResource(s)->SendControle({}); },
         "A lista de controles de caixas realizados esta vazia!"},
        {"Send fichas", [](auto& s) { NewFichaReimpressaoResource(s)->Send({}); }, "A lista de reimpressões esta vazia!"},
        {"Send ingressos", [](auto& s) { NewIngressoReimpressaoResource(s)->Send({}); },
         "A lista de reimpressões esta vazia!"},
        {"Send camarote", [](auto& s) { NewCamaroteResource(s)->Send(nullptr); },
         "Nenhum Camarote foi informado para finalização da venda!"},
        {"FindSituacao", [](auto& s) { NewCamaroteResource(s)->FindSituacao(0); },
         "O número identificador do Camarote não pode ser 0 (zero)!"},
    };
    // ETavoWebUnauthorized is caught before the base class, so a status exception is reported as
    // wrong instead of matching by message.
    for (const ArgumentCase& c : cases) {
        try {
            c.call(Settings());
            ADD_FAILURE() << c.operation << " was not refused";
        } catch (const ETavoWebUnauthorized&) {
            ADD_FAILURE() << c.operation << " raised a status exception";
        } catch (const ETavoWebException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.operation;
        }
    }
    // No case reached the service.
    EXPECT_TRUE(m_sim.Requests().empty());
}

// --- statuses ---------------------------------------------------------------

TEST_F(ResourceTest, DownloadsTheSeededCatalogueOfThePointOfSale)
{
    const auto eventos = NewEventoResource(Settings())->FindAllByPontoVenda(BilheteriaKey());
    ASSERT_EQ(eventos.size(), 1u);
    const TEventoDTO& festival = eventos[0];
    EXPECT_EQ(festival.nome, QStringLiteral("Festival Viola Caipira 2027"));
    EXPECT_EQ(festival.categoria.descricao, QStringLiteral("Festival"));
    EXPECT_FALSE(festival.organizador.impLogomarca.isEmpty());
    EXPECT_FALSE(festival.mapa.isEmpty());
    // The seeded event has four ticket types. The third has an amount of 75.50 and is a box-office
    // ticket.
    ASSERT_EQ(festival.ingressos.size(), 4u);
    EXPECT_EQ(festival.ingressos[1].vias.size(), 2u);
    EXPECT_EQ(festival.ingressos[2].vlrOutro, Currency::fromCents(7550));
    EXPECT_TRUE(festival.ingressos[2].bilheteria);
    EXPECT_EQ(festival.camarotes.size(), 4u);
    // An unsold box's dtHrVenda arrives as null and reads as the text "null".
    EXPECT_EQ(festival.camarotes[0].dtHrVenda, QStringLiteral("null"));
}

TEST_F(ResourceTest, APointOfSaleTheServiceDoesNotKnowIsNoRecordButAnUnknownEventListIsAnError)
{
    // An unknown point of sale is not an error: Find returns nullopt.
    EXPECT_EQ(NewPontoVendaResource(Settings())->Find(QStringLiteral("DESCONHECIDA0000000000000000000")), std::nullopt);
    const auto found = NewPontoVendaResource(Settings())->Find(WebKey());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, 11);
    EXPECT_TRUE(found->promoter);

    // An unknown key asking for events raises ETavoWebContentNotFound.
    EXPECT_EQ(MessageOf<ETavoWebContentNotFound>(
                  [&] { NewEventoResource(Settings())->FindAllByPontoVenda(QStringLiteral("DESCONHECIDA0000000000000000000")); }),
              QStringLiteral("Nenhuma informação foi localizada!"));
    // A missing version and an unknown box also answer nullopt.
    EXPECT_EQ(NewVersaoResource(Settings())->FindUltimaVersao(TTavoAplicacao::appCheckin), std::nullopt);
    EXPECT_EQ(NewVersaoResource(Settings())->FindUltimaVersao(TTavoAplicacao::appPDV)->versao, QStringLiteral("1.0.0.0"));
    EXPECT_EQ(NewCamaroteResource(Settings())->FindSituacao(999), std::nullopt);
}

TEST_F(ResourceTest, ASalesUploadAnsweredWithConflictCountsAsDelivered)
{
    NewVendaResource(Settings())->Send(WebKey(), {Venda(QStringLiteral("7891000000017"))});
    ASSERT_EQ(m_sim.Vendas().size(), 1);
    // The same sale again, with a new one: the service answers 409.
    EXPECT_NO_THROW(NewVendaResource(Settings())->Send(
        WebKey(), {Venda(QStringLiteral("7891000000017")), Venda(QStringLiteral("7891000000024"))}));
    const QJsonArray held = m_sim.Vendas();
    // The new sale in the same batch is still held, so the service keeps two.
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0][QStringLiteral("dtHr")].toString(), QStringLiteral("25/12/2019 21:05:07"));
    EXPECT_EQ(held[1][QStringLiteral("ean")].toString(), QStringLiteral("7891000000024"));

    const auto back = NewVendaResource(Settings())->FindAll(101);
    ASSERT_EQ(back.size(), 2u);
    // Reading back gives the date-time and 80.00 that were sent.
    EXPECT_EQ(back[0].dtHr, QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7)));
    EXPECT_EQ(back[0].valor, Currency::fromCents(8000));
}

TEST_F(ResourceTest, StatusesBecomeTheirExceptionsWithTheirMessages)
{
    struct Case {
        const char* operation;
        std::string path;
        int status;
        std::function<void(const TWebSettings&)> call;
        QString message;
    };
    const QString key = WebKey();
    const std::string body = R"({"erro":"NullPointerException em VendaService.salvar","linha":42})";
    const QString internal = QStringLiteral("Erro interno do servidor web! Erro: ") + QString::fromStdString(body);
    const QString nothing = QStringLiteral("Nenhuma informação foi localizada!");
    const QString noResource = QStringLiteral("Recurso não foi localizado!");
    // 404 messages depend on the resource: sales and cash uploads say no information was found,
    // while reprint uploads say the resource was not found. The 500 message ends with the raw
    // response body.
    const std::vector<Case> cases = {
        {"eventos 500", "/rest/eventos/" + key.toStdString(), 500, [=](auto& s) { NewEventoResource(s)->FindAllByPontoVenda(key); }, internal},
        {"eventos 401", "/rest/eventos/" + key.toStdString(), 401, [=](auto& s) { NewEventoResource(s)->FindAllByPontoVenda(key); },
         QStringLiteral("Você não possui permissão para acessar o sistema web!")},
        {"ponto de venda 500", "/rest/ponto-venda/" + key.toStdString(), 500, [=](auto& s) { NewPontoVendaResource(s)->Find(key); }, internal},
        {"vendas 404", "/rest/venda/add", 404, [](auto& s) { NewVendaResource(s)->Send({Venda(QStringLiteral("X"))}); }, nothing},
        {"vendas 503", "/rest/venda/add", 503, [](auto& s) { NewVendaResource(s)->Send({Venda(QStringLiteral("X"))}); }, internal},
        {"caixas 404", "/rest/caixa/add", 404, [](auto& s) { NewCaixaResource(s)->Send({TCaixaDTO{}}); }, nothing},
        {"controles 404", "/rest/caixa/controle/add", 404, [](auto& s) { NewCaixaResource(s)->SendControle({TCaixaControleDTO{}}); }, nothing},
        {"fichas 404", "/rest/ficha-reimpressao", 404, [](auto& s) { NewFichaReimpressaoResource(s)->Send({TFichaReimpressaoDTO{}}); }, noResource},
        {"ingressos 404", "/rest/ingresso-reimpressao", 404,
         [](auto& s) { NewIngressoReimpressaoResource(s)->Send({TIngressoReimpressaoDTO{}}); }, noResource},
        {"ingressos 201", "/rest/ingresso-reimpressao", 201,
         [](auto& s) { NewIngressoReimpressaoResource(s)->Send({TIngressoReimpressaoDTO{}}); }, internal},
        {"camarote 401", "/rest/camarotes/venda", 401,
         [](auto& s) { TCamaroteVendaDTO v; NewCamaroteResource(s)->Send(&v); },
         QStringLiteral("Você não possui permissão para acessar o sistema web!")},
    };
    for (const Case& c : cases) {
        // Clears the previous case's failure, so only this case's path fails.
        m_sim.ClearFailures();
        m_sim.FailWithStatus(c.path, c.status, body);
        try {
            c.call(Settings());
            ADD_FAILURE() << c.operation << " raised nothing";
        } catch (const ETavoWebException& e) {
            EXPECT_EQ(e.message(), c.message) << c.operation;
            // 401 maps to Unauthorized and 404 to ContentNotFound. Every other status, including
            // 201 and 503, maps to InternalError.
            const bool rightClass = c.status == 401   ? dynamic_cast<const ETavoWebUnauthorized*>(&e) != nullptr
                                    : c.status == 404 ? dynamic_cast<const ETavoWebContentNotFound*>(&e) != nullptr
                                                      : dynamic_cast<const ETavoWebInternalError*>(&e) != nullptr;
            EXPECT_TRUE(rightClass) << c.operation;
        }
    }
}

TEST_F(ResourceTest, WithoutTheRightServiceKeyTheServiceRefusesEveryRequest)
{
    // The simulator now expects a different key, so every request is answered 401.
    m_sim.SetServiceKey("OutraChaveDeServico0000000000000");
    EXPECT_EQ(MessageOf<ETavoWebUnauthorized>([&] { NewPontoVendaResource(Settings())->FindAll(); }),
              QStringLiteral("Você não possui permissão para acessar o sistema web!"));
    // Online reports false instead of raising.
    EXPECT_FALSE(NewStatusResource(Settings())->Online());
}

TEST_F(ResourceTest, AnUnreadableAnswerIsAConversionError)
{
    m_sim.AnswerUnreadableBody("/rest/ponto-venda/" + WebKey().toStdString());
    // An unreadable body raises ETavoWebConverter, with the parser's reason after the prefix.
    EXPECT_THAT(MessageOf<ETavoWebConverter>([&] { NewPontoVendaResource(Settings())->Find(WebKey()); }).toStdString(),
                StartsWith("Erro de conversão de dados: JSON inválido"));
}

TEST_F(ResourceTest, ATicketTypeWithANumericBoxOfficeFlagFailsTheWholeDownload)
{
    QJsonObject seed = QJsonDocument::fromJson([] {
                           QFile file(SeedFile());
                           file.open(QIODevice::ReadOnly);
                           return file.readAll();
                       }())
                           .object();
    // QJson containers hold copies, so each level is taken out, changed and assigned back up to
    // the root before the seed is loaded.
    QJsonArray eventos = seed[QStringLiteral("eventos")].toArray();
    QJsonObject evento = eventos[1].toObject();
    QJsonArray ingressos = evento[QStringLiteral("ingressos")].toArray();
    QJsonObject ingresso = ingressos[2].toObject();
    ingresso[QStringLiteral("bilheteria")] = 1;
    ingressos[2] = ingresso;
    evento[QStringLiteral("ingressos")] = ingressos;
    eventos[1] = evento;
    seed[QStringLiteral("eventos")] = eventos;
    m_sim.LoadSeed(seed);

    const QString message =
        MessageOf<ETavoWebConverter>([&] { NewEventoResource(Settings())->FindAllByPontoVenda(WebKey()); });
    EXPECT_THAT(message.toStdString(), StartsWith("Erro de conversão de dados: "));
    // One bad flag fails the whole event list, and the path names the second event's third ticket.
    EXPECT_THAT(message.toStdString(), HasSubstr("[1].ingressos[2].bilheteria"));
}

TEST_F(ResourceTest, BoxSaleIsConfirmedOnceAndRefusedWhenTheBoxIsGoneOrUnknown)
{
    TCamaroteVendaDTO venda;
    venda.eventoId = 101;
    venda.pontoVendaId = 11;
    venda.camaroteId = 201;
    venda.comprador = {QStringLiteral("JOÃO DA SILVA"), QStringLiteral("123.456.789-09"), QStringLiteral("(62) 99999-0000"),
                       QStringLiteral("joao@exemplo.com.br")};
    auto camarotes = NewCamaroteResource(Settings());
    // The box is "Ativo" before the sale and "Vendido" after it.
    EXPECT_EQ(camarotes->FindSituacao(201)->situacao, QStringLiteral("Ativo"));
    EXPECT_TRUE(camarotes->Send(&venda));
    EXPECT_EQ(camarotes->FindSituacao(201)->situacao, QStringLiteral("Vendido"));
    ASSERT_EQ(m_sim.CamaroteVendas().size(), 1);
    EXPECT_EQ(m_sim.CamaroteVendas()[0][QStringLiteral("comprador")][QStringLiteral("cpf")].toString(),
              QStringLiteral("123.456.789-09"));

    // The same sale again (an answer lost on the way back): already held, confirmed.
    EXPECT_TRUE(camarotes->Send(&venda));
    // Another terminal or buyer: refused with the service's reason.
    TCamaroteVendaDTO outra = venda;
    outra.pontoVendaId = 12;
    // A different point of sale is refused, with the service's reason in the message.
    EXPECT_THAT(MessageOf<ETavoWebInternalError>([&] { camarotes->Send(&outra); }).toStdString(),
                HasSubstr("Camarote já vendido"));
    // A box the service does not know.
    outra.camaroteId = 999;
    // An unknown box answers false, and nothing new is stored.
    EXPECT_FALSE(camarotes->Send(&outra));
    EXPECT_EQ(m_sim.CamaroteVendas().size(), 1);
}

// --- transport --------------------------------------------------------------

TEST_F(ResourceTest, TransportFailuresReachTheCallerWithLibcurlsMessage)
{
    m_sim.DropConnection("/rest/ponto-venda/all");
    const QString dropped = MessageOf<ETavoHttpException>([&] { NewPontoVendaResource(Settings())->FindAll(); });
    // A dropped connection raises ETavoHttpException, carrying libcurl's own text after the
    // prefix.
    EXPECT_THAT(dropped.toStdString(), StartsWith("Falha na comunicação com o servidor web: "));
    EXPECT_THAT(dropped.toStdString(), HasSubstr("transfer closed"));

    ClosedPort closed;
    // Host, port, app path. The port is closed, so the connection is refused.
    const TWebSettings nowhere{QStringLiteral("127.0.0.1"), closed.port(), QString()};
    const QString refused = MessageOf<ETavoHttpException>([&] { NewVendaResource(nowhere)->Send({Venda(QStringLiteral("Z"))}); });
    EXPECT_THAT(refused.toStdString(), HasSubstr(std::to_string(closed.port())));
    // The message carries the port and libcurl's connect error.
    EXPECT_THAT(refused.toStdString(), HasSubstr("Failed to connect"));
}

TEST_F(ResourceTest, OnlineAnswersFalseAndLogsWhenTheServiceCannotBeReached)
{
    TempProgramFolder folder;
    ClosedPort closed;
    EXPECT_FALSE(NewStatusResource(TWebSettings{QStringLiteral("127.0.0.1"), closed.port(), QString()})->Online());
    // Online logs an [ERROR] line, naming itself, in Logs/Logs.txt under the temporary program
    // folder.
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("Logs/Logs.txt")));
    EXPECT_THAT(log.toStdString(), HasSubstr("[ERROR]"));
    EXPECT_THAT(log.toStdString(), HasSubstr("TStatusResource.Online: Falha na comunicação com o servidor web: "));

    m_sim.FailWithStatus("/rest/status", 503, "manutenção");
    // An error status also makes Online false.
    EXPECT_FALSE(NewStatusResource(Settings())->Online());
}

TEST_F(ResourceTest, OnlineGivesUpAfterTheConnectionTimeOutWhenNobodyAnswers)
{
    TempProgramFolder folder;
    UnansweredPort silent;
    const auto started = std::chrono::steady_clock::now();
    const bool online = NewStatusResource(TWebSettings{QStringLiteral("127.0.0.1"), silent.port(), QString()})->Online();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(online);
    // The lower bound shows Online waited out a connect timeout instead of failing at once. The
    // upper bound fails if it never gave up.
    EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
    EXPECT_LT(elapsed, std::chrono::seconds(60));
    EXPECT_THAT(folder.read(QStringLiteral("Logs/Logs.txt")).toStdString(), HasSubstr("TStatusResource.Online: "));
}

TEST_F(ResourceTest, FactoriesAddressTheServiceOfTavoWebProperties)
{
    TempProgramFolder folder;
    // The factories called without settings read host, port and app path from this file in the
    // program folder.
    folder.write(QStringLiteral("TavoWeb.properties"),
                 QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\nWeb.AppPath=/api\n").arg(m_port).toUtf8());
    m_sim.SetAppPath("/api");
    EXPECT_EQ(NewEventoResource()->FindAllByPontoVenda(WebKey()).size(), 3u);
    EXPECT_TRUE(NewStatusResource()->Online());
    // Both requests went through the /api app path read from the file.
    EXPECT_THAT(RequestPaths(), ElementsAre("/api/rest/eventos/" + WebKey().toStdString(), "/api/rest/status"));
}

TEST(WebAddress, AHostWithASchemeKeepsItOtherwisePlainHttp)
{
    struct Case {
        TWebSettings settings;
        const char* url;
    };
    const Case cases[] = {
        {{QStringLiteral("tavo.example.com.br"), 8080, QStringLiteral("/api")}, "http://tavo.example.com.br:8080/api/rest/status"},
        {{QStringLiteral("https://tavo.example.com.br"), 443, QString()}, "https://tavo.example.com.br:443/rest/status"},
        {{QStringLiteral("http://10.0.0.5/"), 80, QStringLiteral("api/")}, "http://10.0.0.5:80/api/rest/status"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTavoHttpClient(c.settings).UrlFor(QStringLiteral("/rest/status")), QString::fromLatin1(c.url));
}

} // namespace
} // namespace tavo::test
