/*
 * Tests the JSON mapping of the wire records. A parameterized suite fills every field of each
 * record, writes it, reads it back and writes it again, then compares the keys, JSON kinds and
 * values with a table kept by hand. The remaining tests cover nested records, defaults for absent
 * keys, keys marked TRequired, strict booleans, the date-time format, exact 64-bit ids, rounding
 * to cents, malformed documents and the validity of token categories. Filler is the visitor handed
 * to each record's Fields, so the suite depends on Fields calling it once for every property, with
 * its key and a reference to its value.
 */
#include "support/QtPrinting.h"
#include "web/Tavo.Web.DTO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <functional>
#include <set>

namespace tavo {
namespace {

using ::testing::HasSubstr;

// Fills every property of a record with a value of its own (ids beyond 2^53,
// accented texts, amounts with cents, distinct date-times, two-item lists), so
// that a key mixed up with another or a value that lost precision shows.
class Filler {
public:
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold. Any id that passes
    // through a double comes back changed. m_next grows with every property, so no two values are
    // alike.
    void operator()(const char*, qint64& v) { v = 9007199254740993LL + m_next++; }
    // 32-bit fields start at 100 and share the same counter as the 64-bit ids.
    void operator()(const char*, qint32& v) { v = 100 + m_next++; }
    // Every flag is set to true, and the round trip compares it with the value written again.
    void operator()(const char*, bool& v) { v = true; }
    // The key name goes into the text, so a value written under the wrong key shows its owner. For
    // example, "nome" with counter 3 becomes "nome ção 3", which also exercises non-ASCII
    // encoding.
    void operator()(const char* key, QString& v) { v = QStringLiteral("%1 ção %2").arg(QLatin1String(key)).arg(m_next++); }
    // At counter 0 this is 1234.56. Each step adds 1.00, so every amount keeps nonzero cents.
    void operator()(const char*, Currency& v) { v = Currency::fromCents(123456 + 100 * m_next++); }
    void operator()(const char*, QDateTime& v)
    {
        // Each date-time is one minute after the previous one. The nonzero seconds show whether a
        // format drops them.
        v = QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7)).addSecs(60 * m_next++);
    }
    // A required mark is ignored when filling: the value goes to the plain overload for its type.
    template <class T> void operator()(const char* key, T& v, TRequired) { (*this)(key, v); }
    // Nested records recurse into their own Fields with the same Filler, so the counter keeps
    // running and their values stay distinct from the parent's. The requires clause leaves vectors
    // to the list overload below.
    template <class R> void operator()(const char*, R& record) requires(!dto_detail::IsList<R>::value)
    {
        record.Fields(*this);
    }
    template <class R> void operator()(const char*, std::vector<R>& list)
    {
        // Two items per list, so a swapped order or a value copied between items shows.
        list.resize(2);
        for (R& item : list)
            item.Fields(*this);
    }

private:
    qint64 m_next = 0;
};

// Integer and Number are kept apart, so ids written as floating-point numbers are caught.
enum class Kind { Integer, Number, Text, Boolean, Object, Array };

struct KeyCase {
    const char* key;
    Kind kind;
};

bool HasKind(const QJsonValue& v, Kind kind)
{
    switch (kind) {
    // Every JSON number reports isDouble. Only a value stored as an integer converts to a LongLong
    // variant, which separates an integer id from a fractional amount.
    case Kind::Integer: return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
    case Kind::Number: return v.isDouble();
    case Kind::Text: return v.isString();
    case Kind::Boolean: return v.isBool();
    case Kind::Object: return v.isObject();
    case Kind::Array: return v.isArray();
    }
    // Reached only for a value outside the enumerators.
    return false;
}

struct RecordCase {
    const char* name;
    std::vector<KeyCase> keys;
    // Writes a filled record; reads it back and writes it again.
    std::function<std::pair<QJsonObject, QJsonObject>()> roundTrip;
};

// gtest prints each parameter by its record name instead of dumping its bytes.
void PrintTo(const RecordCase& record, std::ostream* os)
{
    *os << record.name;
}

// Returns the JSON parsed from the first write, paired with the JSON written from the record that
// was read back. Any property that reading drops or changes makes the two objects differ.
template <class R> std::function<std::pair<QJsonObject, QJsonObject>()> RoundTripOf()
{
    return [] {
        R record;
        Filler filler;
        record.Fields(filler);
        const QByteArray text = ObjectToJson(record);
        const R back = JsonToObject<R>(text);
        return std::make_pair(QJsonDocument::fromJson(text).object(), ObjectToJsonObject(back));
    };
}

// Shared by the three via records, which write the same four keys.
const std::vector<KeyCase> kViaKeys = {
    {"id", Kind::Integer}, {"numero", Kind::Integer}, {"descricao", Kind::Text}, {"valor", Kind::Number}};

const std::vector<RecordCase>& Records()
{
    // Built once on first use. Each entry lists exactly the keys its record must write, with the
    // JSON kind of each. A property added to a record without a row here fails the key-set check
    // below.
    static const std::vector<RecordCase> cases = {
        {"TCategoriaDTO", {{"id", Kind::Integer}, {"descricao", Kind::Text}}, RoundTripOf<TCategoriaDTO>()},
        {"TSituacaoDTO", {{"descricao", Kind::Text}}, RoundTripOf<TSituacaoDTO>()},
        {"TOrganizadorDTO",
         {{"id", Kind::Integer}, {"nome", Kind::Text}, {"cpfCnpj", Kind::Text}, {"responsavel", Kind::Text},
          {"email", Kind::Text}, {"fone", Kind::Text}, {"impCabecalho", Kind::Text}, {"impLogomarca", Kind::Text},
          {"fichaComCategoria", Kind::Boolean}},
         RoundTripOf<TOrganizadorDTO>()},
        {"TPontoVendaDTO",
         {{"id", Kind::Integer}, {"descricao", Kind::Text}, {"situacao", Kind::Text}, {"responsavel", Kind::Text},
          {"email", Kind::Text}, {"fone", Kind::Text}, {"cep", Kind::Text}, {"endereco", Kind::Text},
          {"complemento", Kind::Text}, {"endnro", Kind::Text}, {"bairro", Kind::Text}, {"cidade", Kind::Text},
          {"uf", Kind::Text}, {"apikey", Kind::Text}, {"bilheteria", Kind::Boolean}, {"promoter", Kind::Boolean},
          {"caixaObrigatorio", Kind::Boolean}},
         RoundTripOf<TPontoVendaDTO>()},
        {"TIngressoViaDTO", kViaKeys, RoundTripOf<TIngressoViaDTO>()},
        {"TIngressoDTO",
         {{"id", Kind::Integer}, {"descricao", Kind::Text}, {"tipo", Kind::Text}, {"vlrNormal", Kind::Number},
          {"vlrMeia", Kind::Number}, {"vlrOutro", Kind::Number}, {"situacao", Kind::Text}, {"dtInicio", Kind::Text},
          {"dtFim", Kind::Text}, {"hrInicio", Kind::Text}, {"hrFim", Kind::Text}, {"bilheteria", Kind::Boolean},
          {"qtde", Kind::Integer}, {"vias", Kind::Array}, {"passaporte", Kind::Boolean}},
         RoundTripOf<TIngressoDTO>()},
        {"TFichaViaDTO", kViaKeys, RoundTripOf<TFichaViaDTO>()},
        {"TFichaCategoriaDTO", {{"id", Kind::Integer}, {"descricao", Kind::Text}}, RoundTripOf<TFichaCategoriaDTO>()},
        {"TFichaDTO",
         {{"id", Kind::Integer}, {"numero", Kind::Integer}, {"descricao", Kind::Text}, {"vlr", Kind::Number},
          {"img", Kind::Text}, {"vias", Kind::Array}, {"categoria", Kind::Object}, {"cortesia", Kind::Boolean}},
         RoundTripOf<TFichaDTO>()},
        {"TFichaReimpressaoDTO",
         {{"fichaId", Kind::Integer}, {"equipamentoId", Kind::Integer}, {"dataHora", Kind::Text}},
         RoundTripOf<TFichaReimpressaoDTO>()},
        {"TIngressoReimpressaoDTO",
         {{"ingressoId", Kind::Integer}, {"pontoVendaId", Kind::Integer}, {"dataHora", Kind::Text}},
         RoundTripOf<TIngressoReimpressaoDTO>()},
        {"TCamaroteViaDTO", kViaKeys, RoundTripOf<TCamaroteViaDTO>()},
        {"TCamaroteCompradorDTO",
         {{"nome", Kind::Text}, {"cpf", Kind::Text}, {"telefone", Kind::Text}, {"email", Kind::Text}},
         RoundTripOf<TCamaroteCompradorDTO>()},
        {"TCamaroteDTO",
         {{"id", Kind::Integer}, {"numero", Kind::Integer}, {"pontoVendaId", Kind::Integer}, {"descricao", Kind::Text},
          {"valor", Kind::Number}, {"situacao", Kind::Text}, {"dtHrVenda", Kind::Text}, {"comprador", Kind::Object},
          {"vias", Kind::Array}},
         RoundTripOf<TCamaroteDTO>()},
        {"TCamaroteVendaDTO",
         {{"eventoId", Kind::Integer}, {"pontoVendaId", Kind::Integer}, {"camaroteId", Kind::Integer},
          {"comprador", Kind::Object}},
         RoundTripOf<TCamaroteVendaDTO>()},
        {"TCamaroteSituacaoDTO", {{"situacao", Kind::Text}}, RoundTripOf<TCamaroteSituacaoDTO>()},
        {"TEventoDTO",
         {{"id", Kind::Integer}, {"categoria", Kind::Object}, {"organizador", Kind::Object}, {"nome", Kind::Text},
          {"descricao", Kind::Text}, {"dtInicio", Kind::Text}, {"dtFim", Kind::Text}, {"hrInicio", Kind::Text},
          {"hrFim", Kind::Text}, {"local", Kind::Text}, {"cep", Kind::Text}, {"endereco", Kind::Text},
          {"bairro", Kind::Text}, {"complemento", Kind::Text}, {"cidade", Kind::Text}, {"endnro", Kind::Text},
          {"uf", Kind::Text}, {"situacao", Kind::Text}, {"mapa", Kind::Text}, {"senha", Kind::Text},
          {"ingressos", Kind::Array}, {"fichas", Kind::Array}, {"camarotes", Kind::Array}},
         RoundTripOf<TEventoDTO>()},
        {"TVendaDTO",
         {{"eventoId", Kind::Integer}, {"ingressoId", Kind::Integer}, {"pontoVendaId", Kind::Integer},
          {"ean", Kind::Text}, {"valor", Kind::Number}, {"tipo", Kind::Text}, {"dtHr", Kind::Text},
          {"checkin", Kind::Boolean}, {"origem", Kind::Text}, {"qtdeEntrada", Kind::Integer},
          {"promoterCpf", Kind::Text}, {"promoterNome", Kind::Text}, {"promoterFone", Kind::Text},
          {"promoterEmail", Kind::Text}},
         RoundTripOf<TVendaDTO>()},
        {"TCaixaDTO",
         {{"eventoId", Kind::Integer}, {"pontoVendaId", Kind::Integer}, {"dtHr", Kind::Text}, {"valor", Kind::Number},
          {"historico", Kind::Text}, {"tipo", Kind::Integer}, {"controleId", Kind::Text}},
         RoundTripOf<TCaixaDTO>()},
        {"TCaixaControleDTO",
         {{"eventoId", Kind::Integer}, {"pontoVendaId", Kind::Integer}, {"usuario", Kind::Text},
          {"dtHrAbertura", Kind::Text}, {"dtHrFechamento", Kind::Text}, {"controleId", Kind::Text}},
         RoundTripOf<TCaixaControleDTO>()},
        {"TVersaoDTO", {{"versao", Kind::Text}, {"link", Kind::Text}}, RoundTripOf<TVersaoDTO>()},
    };
    return cases;
}

class RecordKeysTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordKeysTest, WritesExactlyItsKeysWithTheirTypesAndReadsThemBack)
{
    const RecordCase& record = GetParam();
    // written is the first output. rewritten is the output after reading it back.
    const auto [written, rewritten] = record.roundTrip();

    std::set<QString> expected;
    for (const KeyCase& key : record.keys) {
        expected.insert(QString::fromLatin1(key.key));
        // ASSERT ends this record's test at the first missing key, since the value check would be
        // meaningless.
        ASSERT_TRUE(written.contains(QLatin1String(key.key))) << record.name << " lacks " << key.key;
        // The value is wrapped in {"v": ...} because QJsonDocument serialises only objects and
        // arrays.
        EXPECT_TRUE(HasKind(written.value(QLatin1String(key.key)), key.kind))
            << record.name << "." << key.key << " = "
            << QJsonDocument(QJsonObject{{QStringLiteral("v"), written.value(QLatin1String(key.key))}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString();
    }
    const QStringList actualKeys = written.keys();
    // The set of written keys must equal the table exactly, so no extra or misspelt key is
    // written.
    EXPECT_EQ(std::set<QString>(actualKeys.begin(), actualKeys.end()), expected) << record.name;
    // Every value survives reading and writing again.
    EXPECT_EQ(rewritten, written) << record.name << "\n"
                                  << QJsonDocument(written).toJson().toStdString() << "\n"
                                  << QJsonDocument(rewritten).toJson().toStdString();
}

// Each instance is named after its record, so a failure names the record. The names are plain
// identifiers, as gtest requires.
INSTANTIATE_TEST_SUITE_P(WireRecords, RecordKeysTest, ::testing::ValuesIn(Records()),
                         [](const ::testing::TestParamInfo<RecordCase>& param) { return std::string(param.param.name); });

TEST(WireRecords, NestedRecordsAndListsTravelInsideTheirParent)
{
    TEventoDTO evento;
    evento.id = 101;
    evento.categoria = {3, QStringLiteral("Festival")};
    TIngressoDTO ingresso;
    ingresso.id = 1002;
    ingresso.vias.push_back({});
    ingresso.vias.back().id = 5003;
    ingresso.vias.back().valor = Currency::fromCents(18000);
    evento.ingressos.push_back(ingresso);

    const QJsonObject json = ObjectToJsonObject(evento);
    // The nested category is written as an object inside the event.
    EXPECT_EQ(json[QStringLiteral("categoria")][QStringLiteral("descricao")].toString(), QStringLiteral("Festival"));
    const QJsonValue via = json[QStringLiteral("ingressos")][0][QStringLiteral("vias")][0];
    EXPECT_EQ(via[QStringLiteral("id")].toInteger(), 5003);
    // 18000 cents is written as the number 180.
    EXPECT_EQ(via[QStringLiteral("valor")].toDouble(), 180.0);
    // An empty list is still written, as an empty array.
    EXPECT_TRUE(json[QStringLiteral("camarotes")].toArray().isEmpty());
}

// A ticket type with every key it cannot do without.
#define TAVO_INGRESSO_MINIMO                                                                                         \
    R"("id": 9, "descricao": "Pista", "vlrNormal": 80, "vlrMeia": 40, "vlrOutro": 0, "situacao": "Ativo", "qtde": 10)"

TEST(WireRecords, AnEventWithoutBoxesKeyHasNoBoxesAndAbsentKeysKeepTheirDefaults)
{
    // The macro is pasted between raw-string pieces, so the ticket object carries only its
    // required keys.
    const auto eventos = JsonToList<TEventoDTO>(
        R"([{"id": 5, "nome": "Show", "situacao": "Aberto", "ingressos": [{)" TAVO_INGRESSO_MINIMO R"(}]}])");
    ASSERT_EQ(eventos.size(), 1u);
    const TEventoDTO& e = eventos.front();
    EXPECT_TRUE(e.camarotes.empty());
    EXPECT_TRUE(e.fichas.empty());
    // An absent nested record keeps a default-built record, so its id is 0 and its texts are
    // empty.
    EXPECT_EQ(e.categoria.id, 0);
    EXPECT_EQ(e.organizador.impLogomarca, QString());
    EXPECT_EQ(e.descricao, QString());
    ASSERT_EQ(e.ingressos.size(), 1u);
    EXPECT_FALSE(e.ingressos[0].bilheteria);
    EXPECT_EQ(e.ingressos[0].tipo, QString());
    // Absent optional keys leave their defaults: false, an empty text and an empty list.
    EXPECT_TRUE(e.ingressos[0].vias.empty());
}

TEST(WireRecords, KeysARecordCannotDoWithoutAreRefusedWhenAbsentOrNull)
{
    // An event without "id" would become event 0, a ticket type without a
    // price a free ticket, a null name the text "null".
    const QByteArray evento = R"("id": 5, "nome": "Show", "situacao": "Aberto")";
    const QByteArray camarote = R"("id": 3, "descricao": "Camarote 1", "valor": 900, "situacao": "Ativo")";
    const struct {
        const char* record;
        QByteArray json;
        const char* place;
    } cases[] = {
        {"evento", R"([{"nome": "Show", "situacao": "Aberto"}])", "eventos[0].id"},
        {"evento", R"([{"id": null, "nome": "Show", "situacao": "Aberto"}])", "eventos[0].id"},
        {"evento", R"([{"id": 5, "nome": null, "situacao": "Aberto"}])", "eventos[0].nome"},
        {"evento", R"([{"id": 5, "nome": "Show"}])", "eventos[0].situacao"},
        {"ingresso", "[{" + evento + R"(, "ingressos": [{"id": 9, "descricao": "Pista", "vlrMeia": 40, "vlrOutro": 0,
                                                          "situacao": "Ativo", "qtde": 10}]}])",
         "eventos[0].ingressos[0].vlrNormal"},
        {"ingresso", "[{" + evento + R"(, "ingressos": [{"id": 9, "descricao": "Pista", "vlrNormal": 80, "vlrMeia": null,
                                                          "vlrOutro": 0, "situacao": "Ativo", "qtde": 10}]}])",
         "eventos[0].ingressos[0].vlrMeia"},
        {"ingresso", "[{" + evento + R"(, "ingressos": [{"id": 9, "descricao": "Pista", "vlrNormal": 80, "vlrMeia": 40,
                                                          "vlrOutro": 0, "situacao": "Ativo"}]}])",
         "eventos[0].ingressos[0].qtde"},
        {"camarote", "[{" + evento + R"(, "camarotes": [{"id": 3, "descricao": "Camarote 1", "situacao": "Ativo"}]}])",
         "eventos[0].camarotes[0].valor"},
        {"camarote", "[{" + evento + ", \"camarotes\": [{" + camarote + R"(, "descricao": null}]}])",
         "eventos[0].camarotes[0].descricao"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        try {
            // The second argument names the root, so error places start with "eventos".
            JsonToList<TEventoDTO>(c.json, QStringLiteral("eventos"));
            ADD_FAILURE() << "a " << c.record << " without a required key was accepted";
        } catch (const ETavoWebDTOException& e) {
            // The message gives the path to the missing key, such as
            // eventos[0].ingressos[0].vlrNormal, followed by ": chave obrigatória".
            EXPECT_THAT(e.message().toStdString(), HasSubstr(std::string(c.place) + ": chave obrigatória"));
        }
    }
    // The point of sale a terminal binds to has its id, name and situation.
    EXPECT_THROW(JsonToObject<TPontoVendaDTO>(R"({"descricao": "Loja", "situacao": "Ativo"})"), ETavoWebDTOException);
    EXPECT_THROW(JsonToObject<TPontoVendaDTO>(R"({"id": 11, "descricao": null, "situacao": "Ativo"})"),
                 ETavoWebDTOException);
    // Writing is not affected by the marks.
    EXPECT_TRUE(ObjectToJsonObject(TEventoDTO{}).contains(QStringLiteral("id")));
}

TEST(WireRecords, UndeclaredKeysAreIgnoredAndNullTextReadsAsTheWordNull)
{
    const auto pv = JsonToObject<TPontoVendaDTO>(
        R"({"id": 11, "descricao": "Loja", "situacao": "Ativo", "novoCampo": {"x": [1, 2]}, "complemento": null,
            "cep": "74015-030", "uf": "GO"})");
    EXPECT_EQ(pv.id, 11);
    // A null in an optional text field becomes the four-letter text "null", unlike a required
    // field, where null is refused.
    EXPECT_EQ(pv.complemento, QStringLiteral("null"));
    EXPECT_EQ(pv.cep, QStringLiteral("74015-030"));
    // An absent text field stays an empty QString.
    EXPECT_EQ(pv.endereco, QString());
}

TEST(WireRecords, ABooleanThatIsNotTrueOrFalseFailsTheWholeConversion)
{
    // The first event has a valid false. The second event's second ticket has 1, which must fail
    // the whole list instead of skipping that ticket.
    const QByteArray body = R"([{"id": 1, "nome": "A", "situacao": "Aberto",
                                 "ingressos": [{)" TAVO_INGRESSO_MINIMO R"(, "bilheteria": false}]},
                                {"id": 2, "nome": "B", "situacao": "Aberto",
                                 "ingressos": [{)" TAVO_INGRESSO_MINIMO R"(}, {)" TAVO_INGRESSO_MINIMO
                            R"(, "bilheteria": 1}]}])";
    try {
        JsonToList<TEventoDTO>(body);
        FAIL() << "conversion accepted bilheteria = 1";
    } catch (const ETavoWebDTOException& e) {
        // The path is zero-based: event [1], ticket [1].
        EXPECT_THAT(e.message().toStdString(), HasSubstr("[1].ingressos[1].bilheteria"));
    }
    const QByteArray pontoVenda = R"("id": 11, "descricao": "Loja", "situacao": "Ativo", )";
    EXPECT_NO_THROW(JsonToObject<TPontoVendaDTO>("{" + pontoVenda + R"("bilheteria": true})"));
    // Booleans must be JSON true or false. A quoted "true" and a null are both refused.
    EXPECT_THROW(JsonToObject<TPontoVendaDTO>("{" + pontoVenda + R"("bilheteria": "true"})"), ETavoWebDTOException);
    EXPECT_THROW(JsonToObject<TPontoVendaDTO>("{" + pontoVenda + R"("promoter": null})"), ETavoWebDTOException);
}

TEST(WireRecords, ASaleWritesItsMomentAsDayMonthYearHoursMinutesSeconds)
{
    TVendaDTO venda;
    venda.dtHr = QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7));
    venda.ean = QStringLiteral("7891234567895");
    const QJsonArray json = ListToJsonArray(std::vector<TVendaDTO>{venda});
    // Written as dd/MM/yyyy HH:mm:ss.
    EXPECT_EQ(json[0][QStringLiteral("dtHr")].toString(), QStringLiteral("25/12/2019 21:05:07"));

    TCaixaControleDTO controle;
    controle.dtHrAbertura = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(ObjectToJsonObject(controle)[QStringLiteral("dtHrAbertura")].toString(),
              QStringLiteral("05/03/2024 09:07:03"));
}

TEST(WireRecords, SixtyFourBitIdsStayExact)
{
    // 2^53 + 1 and the largest qint64, which would lose precision through a double.
    const auto venda = JsonToObject<TVendaDTO>(R"({"eventoId": 9007199254740993, "qtdeEntrada": 9223372036854775807})");
    EXPECT_EQ(venda.eventoId, 9007199254740993LL);
    EXPECT_EQ(venda.qtdeEntrada, 9223372036854775807LL);
    const QByteArray written = ObjectToJson(venda);
    // Written back as exact integer literals.
    EXPECT_THAT(written.toStdString(), HasSubstr("\"eventoId\":9007199254740993"));
    EXPECT_THAT(written.toStdString(), HasSubstr("\"qtdeEntrada\":9223372036854775807"));
}

TEST(WireRecords, AmountsAreReadAsNumbersAndRoundedToCents)
{
    struct Case {
        const char* json;
        std::int64_t cents;
    };
    for (const Case& c : {Case{"10", 1000}, Case{"12.5", 1250}, Case{"0.1", 10}, Case{"12.345", 1235},
                          Case{"-3.005", -301}, Case{"1234567.89", 123456789}}) {
        const auto via = JsonToObject<TIngressoViaDTO>(QByteArray(R"({"valor": )") + c.json + "}");
        EXPECT_EQ(via.valor, Currency::fromCents(c.cents)) << c.json;
    }
    TCaixaDTO caixa;
    caixa.valor = Currency::fromCents(123456);
    // 123456 cents is written as 1234.56.
    EXPECT_THAT(ObjectToJson(caixa).toStdString(), HasSubstr("\"valor\":1234.56"));
    // Text is refused as an amount.
    EXPECT_THROW(JsonToObject<TIngressoViaDTO>(R"({"valor": "dez"})"), ETavoWebDTOException);
    // 1e300 is refused.
    EXPECT_THROW(JsonToObject<TIngressoViaDTO>(R"({"valor": 1e300})"), ETavoWebDTOException);
}

TEST(WireRecords, DocumentsOfTheWrongShapeFailWithAMessage)
{
    struct Case {
        QByteArray body;
        const char* expected;
    };
    const Case cases[] = {
        {"{\"id\": 1, \"descricao\": \"cort", "JSON inválido"},
        {"", "JSON inválido"},
        {R"({"id": 1})", "não é uma lista"},
        {R"([{"id": "um"}])", "[0].id"},
        {R"([{"id": 1.5}])", "[0].id"},
        {R"([{"id": 1, "nome": "A", "situacao": "Aberto", "ingressos": {"id": 2}}])", "[0].ingressos"},
        {R"([{"id": 1, "categoria": [1]}])", "[0].categoria"},
        {R"([3])", "[0]"},
    };
    for (const Case& c : cases) {
        try {
            JsonToList<TEventoDTO>(c.body);
            ADD_FAILURE() << "accepted " << c.body.toStdString();
        } catch (const ETavoWebDTOException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.expected)) << c.body.toStdString();
        }
    }
}

TEST(WireRecords, SentDateTimesAreReadBackAndEmptyOnesStayUnset)
{
    // A null date and the text "null" both leave dtHr unset.
    const auto vendas = JsonToList<TVendaDTO>(R"([{"dtHr": "25/12/2019 21:05:07"}, {"dtHr": null}, {"dtHr": "null"}])");
    ASSERT_EQ(vendas.size(), 3u);
    EXPECT_EQ(vendas[0].dtHr, QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7)));
    EXPECT_FALSE(vendas[1].dtHr.isValid());
    EXPECT_FALSE(vendas[2].dtHr.isValid());
    // Only the dd/MM/yyyy HH:mm:ss form is read; ISO 8601 is refused.
    EXPECT_THROW(JsonToList<TVendaDTO>(R"([{"dtHr": "2019-12-25T21:05:07"}])"), ETavoWebDTOException);
}

TEST(WireRecords, TokenCategoryIsValidOnlyWithIdAndName)
{
    EXPECT_TRUE((TFichaCategoriaDTO{1, QStringLiteral("Bebidas")}.isValid()));
    // A category is valid only with a nonzero id and a description that is not blank. Whitespace
    // alone counts as blank.
    EXPECT_FALSE((TFichaCategoriaDTO{0, QStringLiteral("Bebidas")}.isValid()));
    EXPECT_FALSE((TFichaCategoriaDTO{1, QStringLiteral("   ")}.isValid()));
}

} // namespace
} // namespace tavo
