#include "web/Tavo.Web.DTO.Validation.h"

#include "framework/Tavo.Text.h"

#include <QHash>
#include <QStringList>

namespace tavo {
namespace {

// The service's "no value": nothing, or a JSON null read as the text "null".
bool NoValue(const QString& text)
{
    return text.isEmpty() || text == QLatin1String("null");
}

// Where a record sits in the download, for the message: its path in the
// document and the ids of the records that hold it.
class Place {
public:
    Place() = default;
    Place Child(const QString& list, std::size_t index, const char* what, qint64 id) const
    {
        Place child = *this;
        child.m_path += (m_path.isEmpty() ? QString() : QStringLiteral(".")) +
                        QStringLiteral("%1[%2]").arg(list).arg(index);
        child.m_names << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id);
        return child;
    }
    Place Nested(const QString& key) const
    {
        Place child = *this;
        child.m_path += QLatin1Char('.') + key;
        return child;
    }

    [[noreturn]] void Fail(const char* key, const QString& problem) const
    {
        throw ETavoWebDTOException(QStringLiteral("O catálogo recebido do servidor foi recusado e nada foi alterado: "
                                                  "%1.%2 (%3): %4.")
                                       .arg(m_path, QLatin1String(key), m_names.join(QStringLiteral(", ")), problem));
    }

    void Id(const char* key, qint64 id) const
    {
        if (id <= 0)
            Fail(key, QStringLiteral("identificador inválido (%1)").arg(id));
    }
    void NotNegative(const char* key, qint64 value) const
    {
        if (value < 0)
            Fail(key, QStringLiteral("valor negativo (%1)").arg(value));
    }
    void NotNegative(const char* key, const Currency& value) const
    {
        if (value < Currency())
            Fail(key, QStringLiteral("valor negativo (%1)").arg(value.toPlainText()));
    }
    // A text stored in a column of `size` characters; the service's "no
    // value" is taken as such by the store. No control character: names and
    // labels are shown, printed and sent on as one line each. A long text
    // (the event's description) may break its lines.
    void Text(const char* key, const QString& text, int size, bool lineBreaks = false) const
    {
        if (!NoValue(text) && text.size() > size)
            Fail(key, QStringLiteral("texto com %1 caracteres, o limite é %2").arg(text.size()).arg(size));
        const QString checked = lineBreaks ? QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))
                                                 .remove(QLatin1Char('\t'))
                                           : text;
        if (const QString problem = TextProblem(checked, 0); !problem.isEmpty())
            Fail(key, QStringLiteral("texto que %1").arg(problem));
    }
    QString Path() const { return m_path; }
    // A name the cashier, the tickets and the reports show: it must be there.
    void Name(const char* key, const QString& text, int size) const
    {
        if (NoValue(text) || text.trimmed().isEmpty())
            Fail(key, QStringLiteral("texto obrigatório vazio ou nulo"));
        Text(key, text, size);
    }
private:
    QString m_path;
    QStringList m_names;
};

// Each id once in the whole download, per kind: a ticket type, box or copy
// listed twice (two events merged, one moved between events) would be
// stored under whichever came last.
class Ids {
public:
    void Once(const Place& at, const char* kind, qint64 id)
    {
        QHash<qint64, QString>& seen = m_seen[QLatin1String(kind)];
        const auto it = seen.constFind(id);
        if (it != seen.constEnd())
            at.Fail("id", QStringLiteral("identificador repetido, já listado em %1").arg(*it));
        seen.insert(id, at.Path());
    }

private:
    QHash<QString, QHash<qint64, QString>> m_seen;
};

template <class Via>
void ValidateVias(Ids& ids, const char* kind, const Place& holder, const char* list, const std::vector<Via>& vias)
{
    for (std::size_t i = 0; i < vias.size(); ++i) {
        const Via& via = vias[i];
        const Place at = holder.Child(QLatin1String(list), i, "via", via.id);
        at.Id("id", via.id);
        ids.Once(at, kind, via.id);
        at.NotNegative("numero", via.numero);
        at.Name("descricao", via.descricao, 100);
        at.NotNegative("valor", via.valor);
    }
}

void ValidateIngresso(Ids& ids, const Place& at, const TIngressoDTO& ingresso)
{
    at.Id("id", ingresso.id);
    ids.Once(at, "ingresso", ingresso.id);
    at.Name("descricao", ingresso.descricao, 100);
    at.Text("tipo", ingresso.tipo, 50);
    at.NotNegative("vlrNormal", ingresso.vlrNormal);
    at.NotNegative("vlrMeia", ingresso.vlrMeia);
    at.NotNegative("vlrOutro", ingresso.vlrOutro);
    at.Name("situacao", ingresso.situacao, 10);
    at.NotNegative("qtde", ingresso.qtde);
    ValidateVias(ids, "via de ingresso", at, "vias", ingresso.vias);
}

void ValidateCamarote(Ids& ids, const Place& at, const TCamaroteDTO& camarote)
{
    at.Id("id", camarote.id);
    ids.Once(at, "camarote", camarote.id);
    at.NotNegative("numero", camarote.numero);
    at.NotNegative("pontoVendaId", camarote.pontoVendaId);
    at.Name("descricao", camarote.descricao, 100);
    at.NotNegative("valor", camarote.valor);
    at.Name("situacao", camarote.situacao, 10);
    const Place comprador = at.Nested(QStringLiteral("comprador"));
    comprador.Text("nome", camarote.comprador.nome, 100);
    comprador.Text("cpf", camarote.comprador.cpf, 18);
    comprador.Text("email", camarote.comprador.email, 100);
    comprador.Text("telefone", camarote.comprador.telefone, 20);
    ValidateVias(ids, "via de camarote", at, "vias", camarote.vias);
}

void ValidateEvento(Ids& ids, const Place& at, const TEventoDTO& evento)
{
    at.Id("id", evento.id);
    ids.Once(at, "evento", evento.id);

    // A category or organizer with id 0 is none; any other must be whole.
    const Place categoria = at.Nested(QStringLiteral("categoria"));
    categoria.NotNegative("id", evento.categoria.id);
    if (evento.categoria.id > 0)
        categoria.Name("descricao", evento.categoria.descricao, 100);
    const Place organizador = at.Nested(QStringLiteral("organizador"));
    organizador.NotNegative("id", evento.organizador.id);
    if (evento.organizador.id > 0) {
        organizador.Name("nome", evento.organizador.nome, 100);
        organizador.Text("cpfCnpj", evento.organizador.cpfCnpj, 18);
        organizador.Text("responsavel", evento.organizador.responsavel, 100);
        organizador.Text("email", evento.organizador.email, 100);
        organizador.Text("fone", evento.organizador.fone, 20);
        organizador.Text("impCabecalho", evento.organizador.impCabecalho, 50);
    }

    at.Name("nome", evento.nome, 200);
    at.Text("descricao", evento.descricao, kMaiorDescricaoEvento, true);
    at.Text("local", evento.local, 100);
    at.Text("cep", evento.cep, 15);
    at.Text("endereco", evento.endereco, 200);
    at.Text("complemento", evento.complemento, 100);
    at.Text("bairro", evento.bairro, 100);
    at.Text("cidade", evento.cidade, 100);
    at.Text("endnro", evento.endnro, 20);
    at.Text("uf", evento.uf, 2);
    at.Name("situacao", evento.situacao, 15);
    // Stored without its surrounding blanks.
    at.Text("senha", evento.senha.trimmed(), 32);

    for (std::size_t i = 0; i < evento.ingressos.size(); ++i)
        ValidateIngresso(ids, at.Child(QStringLiteral("ingressos"), i, "ingresso", evento.ingressos[i].id),
                         evento.ingressos[i]);
    for (std::size_t i = 0; i < evento.camarotes.size(); ++i)
        ValidateCamarote(ids, at.Child(QStringLiteral("camarotes"), i, "camarote", evento.camarotes[i].id),
                         evento.camarotes[i]);
}

} // namespace

void ValidateEventos(const std::vector<TEventoDTO>& pEventos)
{
    const Place root;
    Ids ids;
    for (std::size_t i = 0; i < pEventos.size(); ++i)
        ValidateEvento(ids, root.Child(QStringLiteral("eventos"), i, "evento", pEventos[i].id), pEventos[i]);
}

} // namespace tavo
