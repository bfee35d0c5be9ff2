/*
 * Merges a downloaded catalogue straight into the terminal's SQLCipher tables, as the floor side
 * of the catalogue benchmark. The JSON array of events is fetched first. Then, inside one
 * immediate transaction, each Table loads its whole table into memory and Save inserts new rows,
 * updates changed ones and skips identical ones. Copies under each ticket or box that the download
 * no longer lists are deleted. Events, tickets and boxes missing from the download get their
 * excluded flag set to 'S'. Cell carries one typed SQLite value, and the converters turn JSON
 * fields into the stored forms.
 */
#include "FloorCatalogue.h"

#include "BenchSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bench {
namespace {

// `type` holds a SQLite type code. Integers use `i`, floats use `d`, and text and blobs share the
// bytes in `b`.
struct Cell {
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray b;
};

Cell Null() { return {}; }
Cell Int(qint64 v) { return {SQLITE_INTEGER, v, 0, {}}; }
Cell Real(double v) { return {SQLITE_FLOAT, 0, v, {}}; }
Cell Text(const QString& v) { return {SQLITE_TEXT, 0, 0, v.toUtf8()}; }
// Both an empty string and the literal text "null" are stored as NULL.
Cell TextOrNull(const QString& v) { return v.isEmpty() || v == QLatin1String("null") ? Null() : Text(v); }
// Rounds to cents: 45.499 becomes llround(4549.9) = 4550, which gives 45.5.
Cell Money(const QJsonValue& v) { return Real(std::llround(v.toDouble() * 100.0) / 100.0); }
Cell Bool(const QJsonValue& v) { return Int(v.toBool() ? 1 : 0); }
Cell Blob(const QJsonValue& v)
{
    const QString text = v.toString();
    // Empty text is stored as NULL; anything else is base64-decoded into a blob.
    return text.isEmpty() ? Null() : Cell{SQLITE_BLOB, 0, 0, QByteArray::fromBase64(text.toLatin1())};
}
Cell Date(const QJsonValue& v) // dd/MM/yyyy → yyyy-MM-dd
{
    const QString t = v.toString();
    // Characters 6-9, 3-4 and 0-1 are rearranged with dashes between them. Any string that is not
    // exactly 10 characters long becomes NULL.
    return t.size() == 10 ? Text(t.mid(6, 4) + QLatin1Char('-') + t.mid(3, 2) + QLatin1Char('-') + t.left(2)) : Null();
}
Cell Time(const QJsonValue& v) { return TextOrNull(v.toString()); }
Cell Moment(const QJsonValue& v) // dd/MM/yyyy HH:mm:ss → yyyy-MM-dd HH:mm:ss.000
{
    const QString t = v.toString();
    // mid(10) keeps the space and the time, so only a 19-character value is converted; anything
    // else becomes NULL.
    return t.size() == 19 ? Text(t.mid(6, 4) + QLatin1Char('-') + t.mid(3, 2) + QLatin1Char('-') + t.left(2) +
                                 t.mid(10) + QStringLiteral(".000"))
                          : Null();
}

// Integers and floats compare by numeric value, so Int(2) equals Real(2.0). Other cells must have
// the same type and the same bytes, so text and a blob with equal bytes differ, and two NULLs are
// equal.
bool Same(const Cell& a, const Cell& b)
{
    const bool an = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
    const bool bn = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
    if (an && bn) {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.i == b.i;
        return (a.type == SQLITE_INTEGER ? double(a.i) : a.d) == (b.type == SQLITE_INTEGER ? double(b.i) : b.d);
    }
    return a.type == b.type && a.b == b.b;
}

Cell Read(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: return Int(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return Real(sqlite3_column_double(s, column));
    case SQLITE_NULL: return Null();
    default: {
        // Text and blobs both keep the column's own type code and read their bytes through
        // sqlite3_column_blob.
        Cell c{sqlite3_column_type(s, column), 0, 0, {}};
        c.b = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
        return c;
    }
    }
}

// SQLITE_STATIC does not copy the bytes. This holds because each caller steps the statement and
// clears its bindings with done() before the bound Row is moved or destroyed.
void Bind(sqlite3_stmt* s, int position, const Cell& c)
{
    switch (c.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(s, position, c.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(s, position, c.d); break;
    case SQLITE_TEXT: sqlite3_bind_text(s, position, c.b.constData(), static_cast<int>(c.b.size()), SQLITE_STATIC); break;
    case SQLITE_BLOB: sqlite3_bind_blob(s, position, c.b.constData(), static_cast<int>(c.b.size()), SQLITE_STATIC); break;
    default: sqlite3_bind_null(s, position);
    }
}

using Row = std::vector<Cell>;

class Table {
public:
    // Column 0 must be the integer key. `group` is the index of the parent-id column used to track
    // children, and `flag` is the index of the excluded column; -1 turns either off.
    Table(sqlite3* db, const char* name, std::vector<const char*> columns, int group = -1, int flag = -1)
        : m_columns(std::move(columns)), m_group(group), m_flag(flag)
    {
        std::string list, marks, sets;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            list += (i ? ", " : "") + std::string(m_columns[i]);
            marks += i ? ", ?" : "?";
            // The SET list leaves out the key. With 5 columns it has 4 placeholders at positions 1
            // to 4, and the key's placeholder in WHERE is position 5.
            if (i)
                sets += (i > 1 ? ", " : "") + std::string(m_columns[i]) + " = ?";
        }
        const std::string key = m_columns[0];
        m_select = std::make_unique<FloorStatement>(db, ("SELECT " + list + " FROM " + name).c_str());
        m_insert = std::make_unique<FloorStatement>(db, ("INSERT INTO " + std::string(name) + " (" + list + ") VALUES (" + marks + ")").c_str());
        m_update = std::make_unique<FloorStatement>(db, ("UPDATE " + std::string(name) + " SET " + sets + " WHERE " + key + " = ?").c_str());
        m_delete = std::make_unique<FloorStatement>(db, ("DELETE FROM " + std::string(name) + " WHERE " + key + " = ?").c_str());
        if (flag >= 0)
            m_exclude = std::make_unique<FloorStatement>(
                db, ("UPDATE " + std::string(name) + " SET " + m_columns[static_cast<size_t>(flag)] + " = 'S' WHERE " + key + " = ?").c_str());
        // The whole table is loaded, keyed by column 0. Each row is also indexed under its parent
        // id when `group` is set.
        while (m_select->step()) {
            Row row;
            for (size_t i = 0; i < m_columns.size(); ++i)
                row.push_back(Read(m_select->get(), static_cast<int>(i)));
            if (m_group >= 0)
                m_members[row[static_cast<size_t>(m_group)].i].insert(row[0].i);
            m_rows.emplace(row[0].i, std::move(row));
        }
        m_select->reset();
    }

    // Every key saved is recorded as published, even when its row is left unchanged.
    void Save(Row row)
    {
        const qint64 key = row[0].i;
        m_published.insert(key);
        const auto found = m_rows.find(key);
        if (found == m_rows.end()) {
            for (size_t i = 0; i < row.size(); ++i)
                Bind(m_insert->get(), static_cast<int>(i) + 1, row[i]);
            m_insert->done();
        } else {
            bool same = true;
            // Column 0 is the key itself, so the comparison starts at column 1 and stops at the
            // first difference.
            for (size_t i = 1; i < row.size() && same; ++i)
                same = Same(found->second[i], row[i]);
            // An identical row returns here. Its group entry is already in place from the load or
            // an earlier Save.
            if (same)
                return;
            for (size_t i = 1; i < row.size(); ++i)
                Bind(m_update->get(), static_cast<int>(i), row[i]);
            // The key goes into the last placeholder, the one in WHERE. For a 5-column row that is
            // position 5.
            Bind(m_update->get(), static_cast<int>(row.size()), row[0]);
            m_update->done();
            if (m_group >= 0)
                m_members[found->second[static_cast<size_t>(m_group)].i].erase(key);
        }
        if (m_group >= 0)
            m_members[row[static_cast<size_t>(m_group)].i].insert(key);
        m_rows[key] = std::move(row);
    }

    // Copies of `parent` not in `listed` are deleted.
    void DeleteOthers(qint64 parent, const std::unordered_set<qint64>& listed)
    {
        // Stale keys are collected first, because erasing from the set while iterating over it
        // would invalidate the loop.
        std::vector<qint64> stale;
        for (qint64 key : m_members[parent])
            if (!listed.count(key))
                stale.push_back(key);
        for (qint64 key : stale) {
            sqlite3_bind_int64(m_delete->get(), 1, key);
            m_delete->done();
            m_members[parent].erase(key);
            m_rows.erase(key);
        }
    }

    // Rows not published in this download are marked excluded.
    void ExcludeUnpublished()
    {
        for (const auto& [key, row] : m_rows) {
            // Rows that were saved in this run, or that already carry 'S', are left alone. A row
            // read from the database as text keeps its bytes in `b`, so the comparison works on
            // loaded rows too.
            if (m_published.count(key) || row[static_cast<size_t>(m_flag)].b == "S")
                continue;
            sqlite3_bind_int64(m_exclude->get(), 1, key);
            m_exclude->done();
        }
    }

private:
    // Column names are pointers to the caller's string literals.
    std::vector<const char*> m_columns;
    int m_group;
    int m_flag;
    std::unique_ptr<FloorStatement> m_select, m_insert, m_update, m_delete, m_exclude;
    std::unordered_map<qint64, Row> m_rows;
    std::unordered_map<qint64, std::unordered_set<qint64>> m_members;
    std::unordered_set<qint64> m_published;
};

void SaveCopies(Table& copies, qint64 parent, const QJsonArray& vias)
{
    // The ids are gathered before any delete, so DeleteOthers keeps exactly the copies this
    // download lists for the parent.
    std::unordered_set<qint64> listed;
    for (const QJsonValue& v : vias)
        listed.insert(v.toObject().value(QStringLiteral("id")).toInteger());
    copies.DeleteOthers(parent, listed);
    for (const QJsonValue& value : vias) {
        const QJsonObject v = value.toObject();
        copies.Save({Int(v.value(QStringLiteral("id")).toInteger()), Int(parent), Int(v.value(QStringLiteral("numero")).toInteger()),
                     Text(v.value(QStringLiteral("descricao")).toString()), Money(v.value(QStringLiteral("valor")))});
    }
}

} // namespace

void FloorCatalogueMerge(const QString& databasePath, const std::string& url)
{
    // The body is fetched before the database is opened, so the write lock is not held while the
    // network is in use. A body that is not a JSON array gives an empty list.
    const QByteArray body = FloorGet(url);
    const QJsonArray eventos = QJsonDocument::fromJson(body).array();

    // The tables below are declared after `db`, so they are destroyed first and their statements
    // are finalized before the connection closes.
    FloorDatabase db(databasePath);
    db.exec("BEGIN IMMEDIATE");
    Table categoria(db.get(), "CATEGORIA", {"CAT_ID", "CAT_DESCRICAO"});
    Table organizador(db.get(), "ORGANIZADOR", {"ORG_ID", "ORG_NOME", "ORG_CPFCNPJ", "ORG_RESPONSAVEL", "ORG_EMAIL",
                                                "ORG_FONE", "ORG_CABECALHO", "ORG_LOGO_CABECALHO"});
    Table evento(db.get(), "EVENTO",
                 {"EVE_ID", "EVE_CAT_ID", "EVE_ORG_ID", "EVE_NOME", "EVE_DESCRICAO", "EVE_DT_INICIO", "EVE_HR_INICIO",
                  "EVE_DT_FIM", "EVE_HR_FIM", "EVE_LOCAL", "EVE_CEP", "EVE_ENDERECO", "EVE_COMPLEMENTO", "EVE_BAIRRO",
                  "EVE_CIDADE", "EVE_ENDNRO", "EVE_UF", "EVE_SITUACAO", "EVE_EXCLUIDO", "EVE_RELATORIO", "EVE_CAIXA",
                  "EVE_LOGO_CABECALHO", "EVE_MAPA", "EVE_SENHA"},
                 -1, 18);
    Table ingresso(db.get(), "INGRESSO",
                   {"ING_ID", "ING_EVE_ID", "ING_DESCRICAO", "ING_TIPO", "ING_VLR_NORMAL", "ING_VLR_MEIA",
                    "ING_VLR_OUTRO", "ING_SITUACAO", "ING_DT_INICIO", "ING_HR_INICIO", "ING_DT_FIM", "ING_HR_FIM",
                    "ING_BILHETERIA", "ING_QTDE", "ING_EXCLUIDO", "ING_PASSAPORTE"},
                   -1, 14);
    Table via(db.get(), "INGRESSO_VIA", {"IVI_ID", "IVI_ING_ID", "IVI_NUMERO", "IVI_DESCRICAO", "IVI_VALOR"}, 1);
    Table camarote(db.get(), "CAMAROTE",
                   {"CAM_ID", "CAM_EVE_ID", "CAM_NUMERO", "CAM_DESCRICAO", "CAM_VALOR", "CAM_SITUACAO",
                    "CAM_VENDA_DATAHORA", "CAM_VENDA_NOME", "CAM_VENDA_CPF", "CAM_VENDA_EMAIL", "CAM_VENDA_TELEFONE",
                    "CAM_VENDA_PONTO", "CAM_EXCLUIDO"},
                   -1, 12);
    Table camaroteVia(db.get(), "CAMAROTE_VIA", {"CAI_ID", "CAI_CAM_ID", "CAI_NUMERO", "CAI_DESCRICAO", "CAI_VALOR"}, 1);

    for (const QJsonValue& value : eventos) {
        const QJsonObject e = value.toObject();
        const qint64 eventoId = e.value(QStringLiteral("id")).toInteger();
        const QJsonObject cat = e.value(QStringLiteral("categoria")).toObject();
        const QJsonObject org = e.value(QStringLiteral("organizador")).toObject();
        // A category or organizer shared by many events is written once. Later Saves with the same
        // content return early.
        categoria.Save({Int(cat.value(QStringLiteral("id")).toInteger()), Text(cat.value(QStringLiteral("descricao")).toString())});
        organizador.Save({Int(org.value(QStringLiteral("id")).toInteger()), Text(org.value(QStringLiteral("nome")).toString()),
                          Text(org.value(QStringLiteral("cpfCnpj")).toString()),
                          Text(org.value(QStringLiteral("responsavel")).toString()),
                          Text(org.value(QStringLiteral("email")).toString()), Text(org.value(QStringLiteral("fone")).toString()),
                          TextOrNull(org.value(QStringLiteral("impCabecalho")).toString()),
                          Blob(org.value(QStringLiteral("impLogomarca")))});
        // An event whose situation is exactly "Aberto" gets 1 in both EVE_RELATORIO and EVE_CAIXA;
        // every other event gets 0.
        const bool aberto = e.value(QStringLiteral("situacao")).toString() == QLatin1String("Aberto");
        evento.Save({Int(eventoId), Int(cat.value(QStringLiteral("id")).toInteger()), Int(org.value(QStringLiteral("id")).toInteger()),
                     Text(e.value(QStringLiteral("nome")).toString()), Text(e.value(QStringLiteral("descricao")).toString()),
                     Date(e.value(QStringLiteral("dtInicio"))), Time(e.value(QStringLiteral("hrInicio"))),
                     Date(e.value(QStringLiteral("dtFim"))), Time(e.value(QStringLiteral("hrFim"))),
                     Text(e.value(QStringLiteral("local")).toString()), Text(e.value(QStringLiteral("cep")).toString()),
                     Text(e.value(QStringLiteral("endereco")).toString()), Text(e.value(QStringLiteral("complemento")).toString()),
                     Text(e.value(QStringLiteral("bairro")).toString()), Text(e.value(QStringLiteral("cidade")).toString()),
                     Text(e.value(QStringLiteral("endnro")).toString()), Text(e.value(QStringLiteral("uf")).toString()),
                     Text(e.value(QStringLiteral("situacao")).toString()), Text(QStringLiteral("N")), Int(aberto ? 1 : 0),
                     Int(aberto ? 1 : 0), Blob(org.value(QStringLiteral("impLogomarca"))), Blob(e.value(QStringLiteral("mapa"))),
                     TextOrNull(e.value(QStringLiteral("senha")).toString().trimmed())});
        for (const QJsonValue& iv : e.value(QStringLiteral("ingressos")).toArray()) {
            const QJsonObject i = iv.toObject();
            const qint64 id = i.value(QStringLiteral("id")).toInteger();
            ingresso.Save({Int(id), Int(eventoId), Text(i.value(QStringLiteral("descricao")).toString()),
                           Text(i.value(QStringLiteral("tipo")).toString()), Money(i.value(QStringLiteral("vlrNormal"))),
                           Money(i.value(QStringLiteral("vlrMeia"))), Money(i.value(QStringLiteral("vlrOutro"))),
                           Text(i.value(QStringLiteral("situacao")).toString()), Date(i.value(QStringLiteral("dtInicio"))),
                           Time(i.value(QStringLiteral("hrInicio"))), Date(i.value(QStringLiteral("dtFim"))),
                           Time(i.value(QStringLiteral("hrFim"))), Bool(i.value(QStringLiteral("bilheteria"))),
                           Int(i.value(QStringLiteral("qtde")).toInteger()), Text(QStringLiteral("N")),
                           Bool(i.value(QStringLiteral("passaporte")))});
            SaveCopies(via, id, i.value(QStringLiteral("vias")).toArray());
        }
        for (const QJsonValue& cv : e.value(QStringLiteral("camarotes")).toArray()) {
            const QJsonObject c = cv.toObject();
            const qint64 id = c.value(QStringLiteral("id")).toInteger();
            const QJsonObject comprador = c.value(QStringLiteral("comprador")).toObject();
            // A missing or non-positive point of sale is stored as NULL.
            const qint64 ponto = c.value(QStringLiteral("pontoVendaId")).toInteger();
            camarote.Save({Int(id), Int(eventoId), Int(c.value(QStringLiteral("numero")).toInteger()),
                           Text(c.value(QStringLiteral("descricao")).toString()), Money(c.value(QStringLiteral("valor"))),
                           Text(c.value(QStringLiteral("situacao")).toString()), Moment(c.value(QStringLiteral("dtHrVenda"))),
                           TextOrNull(comprador.value(QStringLiteral("nome")).toString()),
                           TextOrNull(comprador.value(QStringLiteral("cpf")).toString()),
                           TextOrNull(comprador.value(QStringLiteral("email")).toString()),
                           TextOrNull(comprador.value(QStringLiteral("telefone")).toString()),
                           ponto > 0 ? Int(ponto) : Null(), Text(QStringLiteral("N"))});
            SaveCopies(camaroteVia, id, c.value(QStringLiteral("vias")).toArray());
        }
    }
    // Only these three tables have an excluded column, at index 18, 14 and 12. Categories,
    // organizers and copies are never marked.
    evento.ExcludeUnpublished();
    ingresso.ExcludeUnpublished();
    camarote.ExcludeUnpublished();
    db.exec("COMMIT");
}

} // namespace bench
