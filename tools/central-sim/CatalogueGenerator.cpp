/*
 * Builds a seed document for the simulator by copying a base object, replacing its "eventos" with
 * a generated catalogue of events, ticket types, boxes and their copies ("vias"), and publishing
 * every generated event id for each point of sale of the base under "eventosPorPontoVenda". Dates
 * are computed from the current day, so the sale windows are open whenever the seed is built. Ids
 * come from fixed offsets combined with the event and item indexes, so the same size always yields
 * the same ids. `revision` only shifts the ticket prices derived from the normal price.
 */
#include "CatalogueGenerator.h"

#include <QDate>
#include <QJsonArray>
#include <QString>

namespace centralsim {
namespace {

// A small PNG, as the organizers' logos and the seating maps travel (Base64).
const char* const kPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAKAAAABkCAMAAAA2aMu9AAAADFBMVEX08egufTLGKCgVZcCWBVyrAAAAY0lEQVRo3u3OyQkAIBAEQY/"
    "8czYBH4LCrFAdQFOtSZL0qF4pQMB0gIDpAAHTAQKmAwRMBwiY7kugJKl446bNb94ECAgICAgICAgICAgICAgICAgICAgICAgICAgIeAyUJ"
    "FVsATm7RSHSmkGVAAAAAElFTkSuQmCC";

QJsonArray Vias(qint64 firstId, int count, double valor, const QString& name)
{
    QJsonArray vias;
    // Makes `count` copies numbered from 1 with consecutive ids from `firstId`, all at one price,
    // described as the name plus the number, e.g. "Via 1", "Via 2"; a count of zero or less gives
    // an empty array.
    for (int v = 0; v < count; ++v)
        vias.append(QJsonObject{{QStringLiteral("id"), firstId + v},
                                {QStringLiteral("numero"), v + 1},
                                {QStringLiteral("descricao"), QStringLiteral("%1 %2").arg(name).arg(v + 1)},
                                {QStringLiteral("valor"), valor}});
    return vias;
}

// A date `days` from today, as the catalogue writes dates: the sale windows
// of a generated catalogue stay open whenever it is generated.
QString FromToday(qint64 days) { return QDate::currentDate().addDays(days).toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

QJsonObject GenerateSeed(const QJsonObject& base, const CatalogueSize& size, int revision)
{
    QJsonObject seed = base;
    // Tickets on sale from twelve days ago; the events at the end of seven weeks.
    const QString saleStart = FromToday(-12);
    const QString eventStart = FromToday(48);
    const QString eventEnd = FromToday(49);
    QJsonArray eventos;
    QJsonArray ids;
    // Event ids run from 1 to size.eventos, and `ids` collects each one once for the publishing
    // map at the end.
    for (int e = 0; e < size.eventos; ++e) {
        const qint64 eventoId = e + 1;
        ids.append(eventoId);
        QJsonArray ingressos;
        for (int i = 0; i < size.ingressosPorEvento; ++i) {
            // Ticket type ids are laid out per event: with 20 per event, event index 2 and ticket
            // 3 get 100000 + 2*20 + 3 = 100043, so the ranges of two events never overlap.
            const qint64 ingressoId = 100000 + static_cast<qint64>(e) * size.ingressosPorEvento + i;
            // `revision` is added to the normal price, and the half and other prices follow it:
            // ticket 3 at revision 1 costs 54, its half 27 and the other 43.2.
            const double normal = 50.0 + i + revision;
            // Every four ticket types form one sector with four batches (i = 5 gives "Setor 2 - 2º
            // Lote"), even indexes are sold at the box office, and copies take ten ids per ticket
            // type from 1000000 + id*10, so ticket 100043 has its copies from 2000430.
            ingressos.append(QJsonObject{
                {QStringLiteral("id"), ingressoId},
                {QStringLiteral("descricao"), QStringLiteral("Setor %1 - %2º Lote").arg(i / 4 + 1).arg(i % 4 + 1)},
                {QStringLiteral("tipo"), QStringLiteral("Setor %1").arg(i / 4 + 1)},
                {QStringLiteral("vlrNormal"), normal},
                {QStringLiteral("vlrMeia"), normal / 2},
                {QStringLiteral("vlrOutro"), normal * 0.8},
                {QStringLiteral("situacao"), QStringLiteral("Ativo")},
                {QStringLiteral("dtInicio"), saleStart},
                {QStringLiteral("dtFim"), eventEnd},
                {QStringLiteral("hrInicio"), QStringLiteral("08:00:00")},
                {QStringLiteral("hrFim"), QStringLiteral("23:59:00")},
                {QStringLiteral("bilheteria"), i % 2 == 0},
                {QStringLiteral("qtde"), 1000 + i},
                {QStringLiteral("vias"),
                 Vias(1000000 + ingressoId * 10, size.viasPorIngresso, 50.0 + i, QStringLiteral("Via"))},
                {QStringLiteral("passaporte"), false}});
        }
        QJsonArray camarotes;
        for (int c = 0; c < size.camarotesPorEvento; ++c) {
            // Box ids follow the same layout from 5000000, and their copies take ten ids each from
            // 6000000 plus the box's offset times ten: the first box of the first event has id
            // 5000000 and copies 6000000 and 6000001.
            const qint64 camaroteId = 5000000 + static_cast<qint64>(e) * size.camarotesPorEvento + c;
            // Every box starts unsold: point of sale 0, no sale moment and an empty buyer, at
            // 1500, with copies at 150.
            camarotes.append(QJsonObject{
                {QStringLiteral("id"), camaroteId},
                {QStringLiteral("numero"), c + 1},
                {QStringLiteral("pontoVendaId"), 0},
                {QStringLiteral("descricao"), QStringLiteral("Camarote %1 (10 pessoas)").arg(c + 1)},
                {QStringLiteral("valor"), 1500.0},
                {QStringLiteral("situacao"), QStringLiteral("Ativo")},
                {QStringLiteral("dtHrVenda"), QJsonValue::Null},
                {QStringLiteral("comprador"),
                 QJsonObject{{QStringLiteral("nome"), QString()}, {QStringLiteral("cpf"), QString()},
                             {QStringLiteral("telefone"), QString()}, {QStringLiteral("email"), QString()}}},
                {QStringLiteral("vias"),
                 Vias(6000000 + (camaroteId - 5000000) * 10, size.viasPorCamarote, 150.0, QStringLiteral("Pulseira"))}});
        }
        // Categories cycle through five and organizers through ten by event index, so events 1 and
        // 6 share category 1; the organizer's logo and the event map both carry kPicture, so each
        // event holds the picture twice.
        eventos.append(QJsonObject{
            {QStringLiteral("id"), eventoId},
            {QStringLiteral("categoria"),
             QJsonObject{{QStringLiteral("id"), e % 5 + 1}, {QStringLiteral("descricao"), QStringLiteral("Categoria %1").arg(e % 5 + 1)}}},
            {QStringLiteral("organizador"),
             QJsonObject{{QStringLiteral("id"), e % 10 + 1},
                         {QStringLiteral("nome"), QStringLiteral("Produtora %1 Ltda").arg(e % 10 + 1)},
                         {QStringLiteral("cpfCnpj"), QStringLiteral("12.345.678/0001-90")},
                         {QStringLiteral("responsavel"), QStringLiteral("Mariana Albuquerque")},
                         {QStringLiteral("email"), QStringLiteral("contato@produtora.com.br")},
                         {QStringLiteral("fone"), QStringLiteral("(62) 3241-5500")},
                         {QStringLiteral("impCabecalho"), QStringLiteral("Produtora %1 - Diversão com segurança").arg(e % 10 + 1)},
                         {QStringLiteral("impLogomarca"), QString::fromLatin1(kPicture)},
                         {QStringLiteral("fichaComCategoria"), false}}},
            {QStringLiteral("nome"), QStringLiteral("Evento %1").arg(eventoId)},
            {QStringLiteral("descricao"), QStringLiteral("Show número %1 da temporada").arg(eventoId)},
            {QStringLiteral("dtInicio"), eventStart},
            {QStringLiteral("dtFim"), eventEnd},
            {QStringLiteral("hrInicio"), QStringLiteral("18:00:00")},
            {QStringLiteral("hrFim"), QStringLiteral("04:00:00")},
            {QStringLiteral("local"), QStringLiteral("Parque Agropecuário de Goiânia")},
            {QStringLiteral("cep"), QStringLiteral("74610-060")},
            {QStringLiteral("endereco"), QStringLiteral("Av. Anhanguera")},
            {QStringLiteral("bairro"), QStringLiteral("Setor Leste Universitário")},
            {QStringLiteral("complemento"), QStringLiteral("Portão 3")},
            {QStringLiteral("cidade"), QStringLiteral("Goiânia")},
            {QStringLiteral("endnro"), QStringLiteral("5555")},
            {QStringLiteral("uf"), QStringLiteral("GO")},
            {QStringLiteral("situacao"), QStringLiteral("Aberto")},
            {QStringLiteral("mapa"), QString::fromLatin1(kPicture)},
            {QStringLiteral("senha"), QString()},
            {QStringLiteral("ingressos"), ingressos},
            {QStringLiteral("fichas"), QJsonArray()},
            {QStringLiteral("camarotes"), camarotes}});
    }
    // Replaces any "eventos" of the base; every other key of the base is kept as it was.
    seed.insert(QStringLiteral("eventos"), eventos);
    QJsonObject published;
    // Each point of sale of the base gets the same full id list under its "apikey"; a base without
    // "pontosVenda" publishes to no one, and two points with one apikey share one entry.
    for (const QJsonValue& pontoVenda : base.value(QStringLiteral("pontosVenda")).toArray())
        published.insert(pontoVenda.toObject().value(QStringLiteral("apikey")).toString(), ids);
    seed.insert(QStringLiteral("eventosPorPontoVenda"), published);
    return seed;
}

} // namespace centralsim
