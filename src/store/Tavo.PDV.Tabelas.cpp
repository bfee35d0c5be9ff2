/*
 * Holds the fixed catalogue of local tables and their columns, and gives record sets their field
 * lists from it. Catalogo() is the single source. Indexado() turns it, once, into ready TTavoField
 * lists per table plus a map from each column name to its table and position. Exigir() turns a
 * table name into its catalogue position. The Campos overloads copy fields out of that index, and
 * the fragment functions give named column lists that callers join with operator+ and pass to
 * Campos or Lista.
 */
#include "store/Tavo.PDV.Tabelas.h"

#include "framework/Tavo.Exceptions.h"

#include <string_view>
#include <unordered_map>

namespace tavo {

namespace {

// One catalogued column. chave marks the table's key and obrigatoria a column that must be given;
// both are copied as they stand into each TTavoField's key and required flags.
struct Coluna {
    const char* nome;
    bool chave;
    bool obrigatoria;
};

// A table by name, with its columns in declared order; Campos(tabela) returns them in that order.
struct Tabela {
    const char* nome;
    std::vector<Coluna> colunas;
};

// Built on the first call and kept for the program's life, so the name pointers that Indexado()
// stores as map keys stay valid. A table's position in this list is the number Exigir() returns
// and the index into Indice::campos, so both follow any reordering here.
const std::vector<Tabela>& Catalogo()
{
    // Column names carry their table's prefix, so Campos(tabela, nomes) can find a joined column's
    // table from the name alone. IMPRESSAO's IMP_NOME is marked as the key but not as required.
    static const std::vector<Tabela> tabelas{
        {"EVENTO",
        {
         {"EVE_ID", true, true},
         {"EVE_CAT_ID", false, false},
         {"EVE_ORG_ID", false, false},
         {"EVE_NOME", false, true},
         {"EVE_DESCRICAO", false, false},
         {"EVE_DT_INICIO", false, false},
         {"EVE_HR_INICIO", false, false},
         {"EVE_DT_FIM", false, false},
         {"EVE_HR_FIM", false, false},
         {"EVE_LOCAL", false, true},
         {"EVE_CEP", false, false},
         {"EVE_ENDERECO", false, false},
         {"EVE_COMPLEMENTO", false, false},
         {"EVE_BAIRRO", false, false},
         {"EVE_CIDADE", false, false},
         {"EVE_ENDNRO", false, false},
         {"EVE_UF", false, false},
         {"EVE_SITUACAO", false, true},
         {"EVE_EXCLUIDO", false, true},
         {"EVE_RELATORIO", false, false},
         {"EVE_CAIXA", false, false},
         {"EVE_LOGO_CABECALHO", false, false},
         {"EVE_MAPA", false, false},
         {"EVE_SENHA", false, false}}},
        {"INGRESSO",
        {
         {"ING_ID", true, true},
         {"ING_EVE_ID", false, true},
         {"ING_DESCRICAO", false, true},
         {"ING_TIPO", false, false},
         {"ING_VLR_NORMAL", false, true},
         {"ING_VLR_MEIA", false, true},
         {"ING_VLR_OUTRO", false, true},
         {"ING_SITUACAO", false, true},
         {"ING_DT_INICIO", false, false},
         {"ING_HR_INICIO", false, false},
         {"ING_DT_FIM", false, false},
         {"ING_HR_FIM", false, false},
         {"ING_BILHETERIA", false, true},
         {"ING_QTDE", false, true},
         {"ING_EXCLUIDO", false, true},
         {"ING_PASSAPORTE", false, false}}},
        {"INGRESSO_VIA",
        {
         {"IVI_ID", true, true},
         {"IVI_ING_ID", false, true},
         {"IVI_NUMERO", false, true},
         {"IVI_DESCRICAO", false, true},
         {"IVI_VALOR", false, false}}},
        {"CAMAROTE",
        {
         {"CAM_ID", true, true},
         {"CAM_EVE_ID", false, true},
         {"CAM_NUMERO", false, false},
         {"CAM_DESCRICAO", false, true},
         {"CAM_VALOR", false, true},
         {"CAM_SITUACAO", false, true},
         {"CAM_VENDA_DATAHORA", false, false},
         {"CAM_VENDA_NOME", false, false},
         {"CAM_VENDA_CPF", false, false},
         {"CAM_VENDA_EMAIL", false, false},
         {"CAM_VENDA_TELEFONE", false, false},
         {"CAM_VENDA_PONTO", false, false},
         {"CAM_EXCLUIDO", false, true},
         {"CAM_RELATORIO", false, false}}},
        {"CAMAROTE_VIA",
        {
         {"CAI_ID", true, true},
         {"CAI_CAM_ID", false, true},
         {"CAI_NUMERO", false, true},
         {"CAI_DESCRICAO", false, true},
         {"CAI_VALOR", false, true}}},
        {"VENDA",
        {
         {"VEN_ID", true, true},
         {"VEN_POV_ID", false, true},
         {"VEN_ING_ID", false, true},
         {"VEN_EAN", false, true},
         {"VEN_EVE_ID", false, true},
         {"VEN_VALOR", false, true},
         {"VEN_TIPO", false, true},
         {"VEN_DTHR", false, true},
         {"VEN_ONLINE", false, true},
         {"VEN_IMPRESSA", false, true},
         {"VEN_RELATORIO", false, false},
         {"VEN_PROMOTER_CPF", false, false},
         {"VEN_PROMOTER_NOME", false, false},
         {"VEN_PROMOTER_FONE", false, false},
         {"VEN_PROMOTER_EMAIL", false, false}}},
        {"CAIXA",
        {
         {"CAX_ID", true, true},
         {"CAX_POV_ID", false, true},
         {"CAX_EVE_ID", false, true},
         {"CAX_CAC_ID", false, false},
         {"CAX_DTHR", false, true},
         {"CAX_TIPO", false, true},
         {"CAX_VALOR", false, true},
         {"CAX_HISTORICO", false, false},
         {"CAX_RELATORIO", false, false},
         {"CAX_CONTROLE_ID", false, false},
         {"CAX_ONLINE", false, true}}},
        {"CAIXA_CONTROLE",
        {
         {"CAC_ID", true, true},
         {"CAC_EVE_ID", false, true},
         {"CAC_POV_ID", false, true},
         {"CAC_USUARIO", false, false},
         {"CAC_DTHR_ABERTURA", false, true},
         {"CAC_DTHR_FECHAMENTO", false, false},
         {"CAC_CONTROLE_ID", false, false},
         {"CAC_ONLINE", false, false}}},
        {"PONTO_VENDA",
        {
         {"POV_ID", true, true},
         {"POV_DESCRICAO", false, true},
         {"POV_SITUACAO", false, true},
         {"POV_RESPONSAVEL", false, false},
         {"POV_EMAIL", false, false},
         {"POV_FONE", false, false},
         {"POV_CEP", false, false},
         {"POV_ENDERECO", false, false},
         {"POV_COMPLEMENTO", false, false},
         {"POV_ENDNRO", false, false},
         {"POV_BAIRRO", false, false},
         {"POV_CIDADE", false, false},
         {"POV_UF", false, false},
         {"POV_APIKEY", false, false},
         {"POV_BILHETERIA", false, false},
         {"POV_PROMOTER", false, false},
         {"POV_CAIXA_OBRIGATORIO", false, false}}},
        {"PROMOTER",
        {
         {"PRO_ID", true, true},
         {"PRO_CPF", false, true},
         {"PRO_NOME", false, true},
         {"PRO_FONE", false, false},
         {"PRO_EMAIL", false, false}}},
        {"INGRESSO_REIMPRESSAO",
        {
         {"IRE_ID", true, true},
         {"IRE_ING_ID", false, true},
         {"IRE_POV_ID", false, true},
         {"IRE_DATA_HORA", false, true},
         {"IRE_ONLINE", false, true}}},
        {"CATEGORIA",
        {
         {"CAT_ID", true, true},
         {"CAT_DESCRICAO", false, true}}},
        {"ORGANIZADOR",
        {
         {"ORG_ID", true, true},
         {"ORG_NOME", false, true},
         {"ORG_CPFCNPJ", false, false},
         {"ORG_RESPONSAVEL", false, false},
         {"ORG_EMAIL", false, false},
         {"ORG_FONE", false, false},
         {"ORG_CABECALHO", false, false},
         {"ORG_LOGO_CABECALHO", false, false}}},
        {"IMPRESSAO",
        {
         {"IMP_NOME", true, false},
         {"IMP_TEMPLATE", false, false}}}};
    return tabelas;
}

// The catalogue as the record sets take it, made once: each table's fields,
// and where each column stands. Data modules are made on every operation,
// so building their record sets must not format names again each time.
struct Indice {
    // Where a column sits: its table's position in Catalogo() and its own position within that
    // table.
    struct Posicao {
        std::size_t tabela;
        std::size_t coluna;
    };
    std::vector<std::vector<TTavoField>> campos;  // as Catalogo(), by table
    // Maps every catalogued column name to its position. Keys view the static catalogue's strings,
    // and lookups match the exact name, case included.
    std::unordered_map<std::string_view, Posicao> colunas;
};

const Indice& Indexado()
{
    // Initialised once by the first caller through the lambda; later calls return the same object.
    static const Indice indice = [] {
        Indice novo;
        const std::vector<Tabela>& tabelas = Catalogo();
        for (std::size_t t = 0; t < tabelas.size(); ++t) {
            // One field list per table, pushed in catalogue order, so campos[t] lines up with
            // Catalogo()[t].
            std::vector<TTavoField>& campos = novo.campos.emplace_back();
            for (std::size_t c = 0; c < tabelas[t].colunas.size(); ++c) {
                const Coluna& coluna = tabelas[t].colunas[c];
                campos.push_back({QString::fromLatin1(coluna.nome), coluna.chave, coluna.obrigatoria});
                // emplace keeps an entry already there, so if a name appeared in two tables, the
                // first table would own it.
                novo.colunas.emplace(coluna.nome, Indice::Posicao{t, c});
            }
        }
        return novo;
    }();
    return indice;
}

// The position of `nome` in Catalogo(); refused when it is not there.
std::size_t Exigir(const QString& nome)
{
    // A linear scan that ignores case: "evento" and "EVENTO" both give 0. Only table names are
    // matched this way; Campos matches column names exactly.
    const std::vector<Tabela>& tabelas = Catalogo();
    for (std::size_t t = 0; t < tabelas.size(); ++t)
        if (nome.compare(QLatin1String(tabelas[t].nome), Qt::CaseInsensitive) == 0)
            return t;
    // Thrown rather than returned, so no caller indexes Indice::campos with a table that is not
    // there.
    throw ETavoBaseDAOException(QStringLiteral("A tabela %1 não está no catálogo das tabelas locais.").arg(nome));
}

} // namespace

QStringList TPDVTabelas::Tabelas()
{
    // Names in catalogue order, from EVENTO to IMPRESSAO.
    QStringList nomes;
    for (const Tabela& tabela : Catalogo())
        nomes << QString::fromLatin1(tabela.nome);
    return nomes;
}

// Returns a copy of the table's prebuilt list, with every flag as catalogued.
std::vector<TTavoField> TPDVTabelas::Campos(const QString& tabela) { return Indexado().campos[Exigir(tabela)]; }

std::vector<TTavoField> TPDVTabelas::Campos(const QString& tabela, const std::vector<const char*>& nomes)
{
    const Indice& indice = Indexado();
    // The table is checked first, so an unknown table is refused even when nomes is empty.
    const std::size_t propria = Exigir(tabela);
    std::vector<TTavoField> campos;
    campos.reserve(nomes.size());
    for (const char* nome : nomes) {
        // Each name is looked up across every table, not only `tabela`; this is what lets a joined
        // column such as CAT_DESCRICAO be accepted.
        const auto found = indice.colunas.find(nome);
        if (found == indice.colunas.end())
            throw ETavoBaseDAOException(
                QStringLiteral("A coluna %1 não está no catálogo das tabelas locais (lida com %2).")
                    .arg(QString::fromLatin1(nome), tabela));
        // A copy of the catalogued field, so clearing its flags leaves the index untouched. In
        // Campos("EVENTO", {"EVE_ID", "CAT_DESCRICAO"}), EVE_ID lies in table 0 as EVENTO does and
        // keeps key and required. CAT_DESCRICAO lies in CATEGORIA, table 11, so both of its flags
        // become false.
        TTavoField campo = indice.campos[found->second.tabela][found->second.coluna];
        // A column of a joined table is only read.
        if (found->second.tabela != propria)
            campo.key = campo.required = false;
        // Pushed in the order of nomes, repeats included, so field positions follow the names
        // given.
        campos.push_back(std::move(campo));
    }
    return campos;
}

QString TPDVTabelas::Lista(const std::vector<const char*>& nomes)
{
    // Nothing is checked against the catalogue; names are joined as given with a comma and a
    // space. {"EVE_ID", "EVE_NOME"} gives "EVE_ID, EVE_NOME", and an empty list gives an empty
    // string.
    QStringList lista;
    for (const char* nome : nomes)
        lista << QString::fromLatin1(nome);
    return lista.join(QStringLiteral(", "));
}

std::vector<const char*> TPDVTabelas::CamaroteDaVenda()
{
    // Thirteen of CAMAROTE's fourteen catalogued columns; CAM_VENDA_PONTO is the one left out.
    return {"CAM_ID", "CAM_EVE_ID", "CAM_NUMERO", "CAM_DESCRICAO", "CAM_VALOR", "CAM_SITUACAO",
            "CAM_VENDA_DATAHORA", "CAM_VENDA_NOME", "CAM_VENDA_CPF", "CAM_VENDA_EMAIL", "CAM_VENDA_TELEFONE",
            "CAM_EXCLUIDO", "CAM_RELATORIO"};
}

std::vector<const char*> TPDVTabelas::EventoExibido()
{
    // Fifteen EVENTO columns without the key EVE_ID. Callers that need the key put it in front, as
    // EventoComOrganizador does.
    return {"EVE_NOME", "EVE_DESCRICAO", "EVE_DT_INICIO", "EVE_HR_INICIO", "EVE_DT_FIM", "EVE_HR_FIM",
            "EVE_LOCAL", "EVE_CEP", "EVE_ENDERECO", "EVE_COMPLEMENTO", "EVE_BAIRRO", "EVE_CIDADE",
            "EVE_ENDNRO", "EVE_UF", "EVE_SITUACAO"};
}

std::vector<const char*> TPDVTabelas::EventoComOrganizador()
{
    // Nine leading names come first: the event's key and its two reference columns, each followed
    // by the category or organizer columns it leads to. The fifteen of EventoExibido() follow, 24
    // in all. Over EVENTO, CAT_DESCRICAO and the ORG_ columns are read only.
    return std::vector<const char*>{"EVE_ID", "EVE_CAT_ID", "CAT_DESCRICAO", "EVE_ORG_ID", "ORG_NOME", "ORG_CPFCNPJ",
                                    "ORG_EMAIL", "ORG_FONE", "ORG_RESPONSAVEL"} +
           EventoExibido();
}

std::vector<const char*> operator+(std::vector<const char*> a, const std::vector<const char*>& b)
{
    // `a` arrives by value, so the caller's vector is left unchanged; b's names go after a's, and
    // both keep their order.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace tavo
