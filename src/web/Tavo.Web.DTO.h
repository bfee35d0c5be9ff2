#pragma once

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tavo {

// Wire records exchanged with the central service. Every record lists its JSON
// keys once, in `Fields`, and the same list drives reading and writing, so a
// key can never be spelled one way on the way in and another on the way out.
//
// Value conventions:
// - 64-bit ids are `qint64` and travel as JSON integers, never through double;
// - amounts are `Currency`, read from and written as JSON numbers, rounded to
//   cents at the boundary;
// - date-times of records the terminal sends are `QDateTime` and travel as
//   "dd/mm/yyyy hh:mm:ss" (local time); dates and times the server publishes
//   inside the catalogue stay texts, as delivered ("null" included), and are
//   converted by the stores that use them;
// - nested records and lists are held by value: a record owns them.

// A JSON document that does not fit the records it should hold. The message
// names the key (with its place in the document) and what was wrong.
TAVO_DECLARE_EXCEPTION(ETavoWebDTOException, Exception);

// Marks a key a record cannot do without: reading refuses a document in which
// it is absent or null (an event without "id" would become event 0, a ticket
// type without "vlrNormal" a free ticket). Writing ignores the mark.
struct TRequired {};
inline constexpr TRequired Required{};
// Marks a list that may be absent (read as empty) but never null: a null
// would silently stand for "all of them deleted". A weaker Required, so that
// visitors which ignore the marks take it as one.
struct TNotNull : TRequired {};
inline constexpr TNotNull NotNull{};

struct TCategoriaDTO {
    qint64 id = 0;
    QString descricao;

    template <class V> void Fields(V& v)
    {
        v("id", id);
        v("descricao", descricao);
    }
};

struct TSituacaoDTO {
    QString descricao;

    template <class V> void Fields(V& v) { v("descricao", descricao); }
};

struct TOrganizadorDTO {
    qint64 id = 0;
    QString nome;
    QString cpfCnpj;
    QString responsavel;
    QString email;
    QString fone;
    QString impCabecalho;
    QString impLogomarca;
    bool fichaComCategoria = false;

    template <class V> void Fields(V& v)
    {
        v("id", id);
        v("nome", nome);
        v("cpfCnpj", cpfCnpj);
        v("responsavel", responsavel);
        v("email", email);
        v("fone", fone);
        v("impCabecalho", impCabecalho);
        v("impLogomarca", impLogomarca);
        v("fichaComCategoria", fichaComCategoria);
    }
};

struct TPontoVendaDTO {
    qint64 id = 0;
    QString descricao;
    QString situacao;
    QString responsavel;
    QString email;
    QString fone;
    QString cep;
    QString endereco;
    QString complemento;
    QString endnro;
    QString bairro;
    QString cidade;
    QString uf;
    QString apikey;
    bool bilheteria = false;
    bool promoter = false;
    bool caixaObrigatorio = false;

    template <class V> void Fields(V& v)
    {
        v("id", id, Required);
        v("descricao", descricao, Required);
        v("situacao", situacao, Required);
        v("responsavel", responsavel);
        v("email", email);
        v("fone", fone);
        v("cep", cep);
        v("endereco", endereco);
        v("complemento", complemento);
        v("endnro", endnro);
        v("bairro", bairro);
        v("cidade", cidade);
        v("uf", uf);
        v("apikey", apikey);
        v("bilheteria", bilheteria);
        v("promoter", promoter);
        v("caixaObrigatorio", caixaObrigatorio);
    }
};

// One printed copy (ticket type, token and box copies share the same keys).
struct TViaDTO {
    qint64 id = 0;
    qint64 numero = 0;
    QString descricao;
    Currency valor;

    template <class V> void Fields(V& v)
    {
        v("id", id);
        v("numero", numero);
        v("descricao", descricao);
        v("valor", valor);
    }
};

struct TIngressoViaDTO : TViaDTO {};
struct TFichaViaDTO : TViaDTO {};
struct TCamaroteViaDTO : TViaDTO {};

struct TIngressoDTO {
    qint64 id = 0;
    QString descricao;
    QString tipo;
    Currency vlrNormal;
    Currency vlrMeia;
    Currency vlrOutro;
    QString situacao;
    QString dtInicio;
    QString dtFim;
    QString hrInicio;
    QString hrFim;
    bool bilheteria = false;
    qint32 qtde = 0;
    std::vector<TIngressoViaDTO> vias;
    bool passaporte = false;

    template <class V> void Fields(V& v)
    {
        v("id", id, Required);
        v("descricao", descricao, Required);
        v("tipo", tipo);
        v("vlrNormal", vlrNormal, Required);
        v("vlrMeia", vlrMeia, Required);
        v("vlrOutro", vlrOutro, Required);
        v("situacao", situacao, Required);
        v("dtInicio", dtInicio);
        v("dtFim", dtFim);
        v("hrInicio", hrInicio);
        v("hrFim", hrFim);
        v("bilheteria", bilheteria);
        v("qtde", qtde, Required);
        v("vias", vias);
        v("passaporte", passaporte);
    }
};

struct TFichaCategoriaDTO {
    qint64 id = 0;
    QString descricao;

    bool isValid() const { return id > 0 && !descricao.trimmed().isEmpty(); }

    template <class V> void Fields(V& v)
    {
        v("id", id);
        v("descricao", descricao);
    }
};

struct TFichaDTO {
    qint64 id = 0;
    qint64 numero = 0;
    QString descricao;
    Currency vlr;
    QString img;
    std::vector<TFichaViaDTO> vias;
    TFichaCategoriaDTO categoria;
    bool cortesia = false;

    template <class V> void Fields(V& v)
    {
        v("id", id);
        v("numero", numero);
        v("descricao", descricao);
        v("vlr", vlr);
        v("img", img);
        v("vias", vias);
        v("categoria", categoria);
        v("cortesia", cortesia);
    }
};

struct TFichaReimpressaoDTO {
    qint64 fichaId = 0;
    qint64 equipamentoId = 0;
    QDateTime dataHora;

    template <class V> void Fields(V& v)
    {
        v("fichaId", fichaId);
        v("equipamentoId", equipamentoId);
        v("dataHora", dataHora);
    }
};

struct TIngressoReimpressaoDTO {
    qint64 ingressoId = 0;
    qint64 pontoVendaId = 0;
    QDateTime dataHora;

    template <class V> void Fields(V& v)
    {
        v("ingressoId", ingressoId);
        v("pontoVendaId", pontoVendaId);
        v("dataHora", dataHora);
    }
};

struct TCamaroteCompradorDTO {
    QString nome;
    QString cpf;
    QString telefone;
    QString email;

    template <class V> void Fields(V& v)
    {
        v("nome", nome);
        v("cpf", cpf);
        v("telefone", telefone);
        v("email", email);
    }
};

struct TCamaroteDTO {
    qint64 id = 0;
    qint64 numero = 0;
    qint64 pontoVendaId = 0;
    QString descricao;
    Currency valor;
    QString situacao;
    QString dtHrVenda;
    TCamaroteCompradorDTO comprador;
    std::vector<TCamaroteViaDTO> vias;

    template <class V> void Fields(V& v)
    {
        v("id", id, Required);
        v("numero", numero);
        v("pontoVendaId", pontoVendaId);
        v("descricao", descricao, Required);
        v("valor", valor, Required);
        v("situacao", situacao, Required);
        v("dtHrVenda", dtHrVenda);
        v("comprador", comprador);
        v("vias", vias);
    }
};

struct TCamaroteVendaDTO {
    qint64 eventoId = 0;
    qint64 pontoVendaId = 0;
    qint64 camaroteId = 0;
    TCamaroteCompradorDTO comprador;

    template <class V> void Fields(V& v)
    {
        v("eventoId", eventoId);
        v("pontoVendaId", pontoVendaId);
        v("camaroteId", camaroteId);
        v("comprador", comprador);
    }
};

struct TCamaroteSituacaoDTO {
    QString situacao;

    template <class V> void Fields(V& v) { v("situacao", situacao); }
};

struct TEventoDTO {
    qint64 id = 0;
    TCategoriaDTO categoria;
    TOrganizadorDTO organizador;
    QString nome;
    QString descricao;
    QString dtInicio;
    QString dtFim;
    QString hrInicio;
    QString hrFim;
    QString local;
    QString cep;
    QString endereco;
    QString bairro;
    QString complemento;
    QString cidade;
    QString endnro;
    QString uf;
    QString situacao;
    QString mapa;
    QString senha;
    std::vector<TIngressoDTO> ingressos;
    std::vector<TFichaDTO> fichas;
    std::vector<TCamaroteDTO> camarotes;

    template <class V> void Fields(V& v)
    {
        v("id", id, Required);
        v("categoria", categoria);
        v("organizador", organizador);
        v("nome", nome, Required);
        v("descricao", descricao);
        v("dtInicio", dtInicio);
        v("dtFim", dtFim);
        v("hrInicio", hrInicio);
        v("hrFim", hrFim);
        v("local", local);
        v("cep", cep);
        v("endereco", endereco);
        v("bairro", bairro);
        v("complemento", complemento);
        v("cidade", cidade);
        v("endnro", endnro);
        v("uf", uf);
        v("situacao", situacao, Required);
        v("mapa", mapa);
        v("senha", senha);
        v("ingressos", ingressos, NotNull);
        v("fichas", fichas);
        v("camarotes", camarotes);
    }
};

struct TVendaDTO {
    qint64 eventoId = 0;
    qint64 ingressoId = 0;
    qint64 pontoVendaId = 0;
    QString ean;
    Currency valor;
    QString tipo;
    QDateTime dtHr;
    bool checkin = false;
    QString origem;
    qint64 qtdeEntrada = 0;
    QString promoterCpf;
    QString promoterNome;
    QString promoterFone;
    QString promoterEmail;

    template <class V> void Fields(V& v)
    {
        v("eventoId", eventoId);
        v("ingressoId", ingressoId);
        v("pontoVendaId", pontoVendaId);
        v("ean", ean);
        v("valor", valor);
        v("tipo", tipo);
        v("dtHr", dtHr);
        v("checkin", checkin);
        v("origem", origem);
        v("qtdeEntrada", qtdeEntrada);
        v("promoterCpf", promoterCpf);
        v("promoterNome", promoterNome);
        v("promoterFone", promoterFone);
        v("promoterEmail", promoterEmail);
    }
};

struct TCaixaDTO {
    qint64 eventoId = 0;
    qint64 pontoVendaId = 0;
    QDateTime dtHr;
    Currency valor;
    QString historico;
    qint32 tipo = 0;
    QString controleId;

    template <class V> void Fields(V& v)
    {
        v("eventoId", eventoId);
        v("pontoVendaId", pontoVendaId);
        v("dtHr", dtHr);
        v("valor", valor);
        v("historico", historico);
        v("tipo", tipo);
        v("controleId", controleId);
    }
};

struct TCaixaControleDTO {
    qint64 eventoId = 0;
    qint64 pontoVendaId = 0;
    QString usuario;
    QDateTime dtHrAbertura;
    QDateTime dtHrFechamento;
    QString controleId;

    template <class V> void Fields(V& v)
    {
        v("eventoId", eventoId);
        v("pontoVendaId", pontoVendaId);
        v("usuario", usuario);
        v("dtHrAbertura", dtHrAbertura);
        v("dtHrFechamento", dtHrFechamento);
        v("controleId", controleId);
    }
};

struct TVersaoDTO {
    QString versao;
    QString link;

    template <class V> void Fields(V& v)
    {
        v("versao", versao);
        v("link", link);
    }
};

namespace dto_detail {

template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<std::vector<T>> : std::true_type {};

// Reads the keys of one record from a JSON object. `m_path` names the place in
// the document for the messages ("ingressos[2].bilheteria").
class Reader {
public:
    Reader(const QJsonObject& object, QString path) : m_object(object), m_path(std::move(path)) {}

    void operator()(const char* key, qint64& value);
    void operator()(const char* key, qint32& value);
    void operator()(const char* key, bool& value);
    void operator()(const char* key, QString& value);
    void operator()(const char* key, Currency& value);
    void operator()(const char* key, QDateTime& value);

    // A required key: present and not null, then read as any other.
    template <class T> void operator()(const char* key, T& value, TRequired)
    {
        const QJsonValue json = m_object.value(QLatin1String(key));
        if (json.isUndefined())
            Fail(key, QStringLiteral("chave obrigatória ausente"));
        if (json.isNull())
            Fail(key, QStringLiteral("chave obrigatória sem valor"));
        (*this)(key, value);
    }

    // A list that may be absent but not null.
    template <class R> void operator()(const char* key, std::vector<R>& list, TNotNull)
    {
        if (m_object.value(QLatin1String(key)).isNull())
            Fail(key, QStringLiteral("lista nula recusada (uma lista vazia é enviada como [])"));
        (*this)(key, list);
    }

    template <class R> void operator()(const char* key, R& record) requires(!IsList<R>::value)
    {
        const QJsonValue json = m_object.value(QLatin1String(key));
        if (json.isUndefined() || json.isNull())
            return;
        if (!json.isObject())
            Fail(key, QStringLiteral("esperado um objeto"));
        ReadRecord(json.toObject(), record, Where(key));
    }

    template <class R> void operator()(const char* key, std::vector<R>& list)
    {
        const QJsonValue json = m_object.value(QLatin1String(key));
        if (json.isUndefined() || json.isNull())
            return;
        if (!json.isArray())
            Fail(key, QStringLiteral("esperada uma lista"));
        ReadList(json.toArray(), list, Where(key));
    }

    template <class R> static void ReadRecord(const QJsonObject& object, R& record, const QString& path)
    {
        Reader reader(object, path);
        record.Fields(reader);
    }

    template <class R> static void ReadList(const QJsonArray& array, std::vector<R>& list, const QString& path)
    {
        list.clear();
        list.reserve(static_cast<std::size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString itemPath = QStringLiteral("%1[%2]").arg(path).arg(i);
            if (!array.at(i).isObject())
                throw ETavoWebDTOException(QStringLiteral("%1: esperado um objeto").arg(itemPath));
            R item;
            ReadRecord(array.at(i).toObject(), item, itemPath);
            list.push_back(std::move(item));
        }
    }

private:
    QString Where(const char* key) const;
    [[noreturn]] void Fail(const char* key, const QString& problem) const;

    const QJsonObject& m_object;
    QString m_path;
};

// Writes the keys of one record into a JSON object.
class Writer {
public:
    void operator()(const char* key, qint64 value) { m_object.insert(QLatin1String(key), value); }
    void operator()(const char* key, qint32 value) { m_object.insert(QLatin1String(key), value); }
    void operator()(const char* key, bool value) { m_object.insert(QLatin1String(key), value); }
    void operator()(const char* key, const QString& value) { m_object.insert(QLatin1String(key), value); }
    void operator()(const char* key, const Currency& value);
    void operator()(const char* key, const QDateTime& value);
    template <class T> void operator()(const char* key, const T& value, TRequired) { (*this)(key, value); }

    template <class R> void operator()(const char* key, const R& record) requires(!IsList<R>::value)
    {
        m_object.insert(QLatin1String(key), WriteRecord(record));
    }

    template <class R> void operator()(const char* key, const std::vector<R>& list)
    {
        m_object.insert(QLatin1String(key), WriteList(list));
    }

    template <class R> static QJsonObject WriteRecord(const R& record)
    {
        Writer writer;
        // Fields() is shared with the reader and so not const; writing never changes the record.
        const_cast<R&>(record).Fields(writer);
        return writer.m_object;
    }

    template <class R> static QJsonArray WriteList(const std::vector<R>& list)
    {
        QJsonArray array;
        for (const R& item : list)
            array.append(WriteRecord(item));
        return array;
    }

private:
    QJsonObject m_object;
};

// Parses a whole document; raises ETavoWebDTOException with the parser's text.
QJsonValue ParseDocument(const QByteArray& body);

} // namespace dto_detail

// JSON object text into a new record.
template <class R> R JsonToObject(const QByteArray& body)
{
    const QJsonValue json = dto_detail::ParseDocument(body);
    if (!json.isObject())
        throw ETavoWebDTOException(QStringLiteral("o documento não é um objeto JSON"));
    R record;
    dto_detail::Reader::ReadRecord(json.toObject(), record, QString());
    return record;
}

// JSON array text into a new list of records. `name` names the list in the
// messages ("eventos[3].ingressos[0].vlrNormal").
template <class R> std::vector<R> JsonToList(const QByteArray& body, const QString& name = QString())
{
    const QJsonValue json = dto_detail::ParseDocument(body);
    if (!json.isArray())
        throw ETavoWebDTOException(QStringLiteral("o documento não é uma lista JSON"));
    std::vector<R> list;
    dto_detail::Reader::ReadList(json.toArray(), list, name);
    return list;
}

template <class R> QJsonObject ObjectToJsonObject(const R& record) { return dto_detail::Writer::WriteRecord(record); }
template <class R> QJsonArray ListToJsonArray(const std::vector<R>& list) { return dto_detail::Writer::WriteList(list); }

// One record as compact JSON object text (UTF-8).
template <class R> QByteArray ObjectToJson(const R& record)
{
    return QJsonDocument(ObjectToJsonObject(record)).toJson(QJsonDocument::Compact);
}

// A list of records as compact JSON array text (UTF-8).
template <class R> QByteArray ListToJson(const std::vector<R>& list)
{
    return QJsonDocument(ListToJsonArray(list)).toJson(QJsonDocument::Compact);
}

} // namespace tavo
