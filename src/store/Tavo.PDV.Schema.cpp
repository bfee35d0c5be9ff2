#include "store/Tavo.PDV.Schema.h"

#include "framework/Tavo.Clock.h"

#include <QStringList>

namespace tavo {
namespace {

// Tables of the delivered database file, as they stood before any schema step
// added columns to them; a fresh installation creates them first.
const char* const BaseTables[][2] = {
    {"CATEGORIA",
     "CREATE TABLE CATEGORIA ( CAT_ID INT64 NOT NULL, CAT_DESCRICAO VARCHAR(100) NOT NULL,"
     " CONSTRAINT PK_CATEGORIA PRIMARY KEY (CAT_ID) )"},
    {"ORGANIZADOR",
     "CREATE TABLE ORGANIZADOR ( ORG_ID INT64 NOT NULL, ORG_NOME VARCHAR(100) NOT NULL, ORG_CPFCNPJ VARCHAR(18),"
     " ORG_RESPONSAVEL VARCHAR(100), ORG_EMAIL VARCHAR(100), ORG_FONE VARCHAR(20), ORG_CABECALHO VARCHAR(50),"
     " CONSTRAINT PK_ORGANIZADOR PRIMARY KEY (ORG_ID) )"},
    {"EVENTO",
     "CREATE TABLE EVENTO ( EVE_ID INT64 NOT NULL, EVE_CAT_ID INT64, EVE_ORG_ID INT64, EVE_NOME VARCHAR(200) NOT NULL,"
     " EVE_DESCRICAO TEXT, EVE_DT_INICIO DATE, EVE_HR_INICIO TIME, EVE_DT_FIM DATE, EVE_HR_FIM TIME,"
     " EVE_LOCAL VARCHAR(100) NOT NULL, EVE_CEP VARCHAR(15), EVE_ENDERECO VARCHAR(200), EVE_COMPLEMENTO VARCHAR(100),"
     " EVE_BAIRRO VARCHAR(100), EVE_CIDADE VARCHAR(100), EVE_ENDNRO VARCHAR(20), EVE_UF VARCHAR(2),"
     " EVE_SITUACAO VARCHAR(15) NOT NULL, EVE_EXCLUIDO VARCHAR(1) NOT NULL,"
     " CONSTRAINT PK_EVENTO PRIMARY KEY (EVE_ID) )"},
    {"INGRESSO",
     "CREATE TABLE INGRESSO ( ING_ID INT64 NOT NULL, ING_EVE_ID INT64 NOT NULL, ING_DESCRICAO VARCHAR(100) NOT NULL,"
     " ING_TIPO VARCHAR(50), ING_VLR_NORMAL NUMERIC(15, 2) NOT NULL, ING_VLR_MEIA NUMERIC(15, 2) NOT NULL,"
     " ING_VLR_OUTRO NUMERIC(15, 2) NOT NULL, ING_SITUACAO VARCHAR(10) NOT NULL, ING_DT_INICIO DATE,"
     " ING_HR_INICIO TIME, ING_DT_FIM DATE, ING_HR_FIM TIME, ING_BILHETERIA BOOLEAN NOT NULL,"
     " ING_QTDE INTEGER NOT NULL, ING_EXCLUIDO VARCHAR(1) NOT NULL,"
     " CONSTRAINT PK_INGRESSO PRIMARY KEY (ING_ID) )"},
    {"PONTO_VENDA",
     "CREATE TABLE PONTO_VENDA ( POV_ID INT64 NOT NULL, POV_DESCRICAO VARCHAR(100) NOT NULL,"
     " POV_SITUACAO VARCHAR(10) NOT NULL, POV_RESPONSAVEL VARCHAR(100), POV_EMAIL VARCHAR(100), POV_FONE VARCHAR(20),"
     " POV_CEP VARCHAR(15), POV_ENDERECO VARCHAR(200), POV_COMPLEMENTO VARCHAR(100), POV_ENDNRO VARCHAR(20),"
     " POV_BAIRRO VARCHAR(100), POV_CIDADE VARCHAR(100), POV_UF VARCHAR(2), POV_APIKEY VARCHAR(32),"
     " POV_BILHETERIA BOOLEAN, CONSTRAINT PK_PONTO_VENDA PRIMARY KEY (POV_ID) )"},
    {"VENDA",
     "CREATE TABLE VENDA ( VEN_ID INT64 NOT NULL, VEN_POV_ID INT64 NOT NULL, VEN_ING_ID INT64 NOT NULL,"
     " VEN_EAN VARCHAR(128) NOT NULL, VEN_EVE_ID INT64 NOT NULL, VEN_VALOR NUMERIC(15, 2) NOT NULL,"
     " VEN_TIPO VARCHAR(10) NOT NULL, VEN_DTHR TIMESTAMP NOT NULL, VEN_ONLINE VARCHAR(1) NOT NULL,"
     " VEN_IMPRESSA VARCHAR(1) NOT NULL, CONSTRAINT PK_VENDA PRIMARY KEY (VEN_ID) )"},
};

class SchemaSteps {
public:
    explicit SchemaSteps(sql::Connection& connection) : m_db(connection) {}

    // Each statement runs by itself and is committed at once.
    void run(const char* statement) { m_db.exec(QString::fromUtf8(statement)); }

    void createTable(const char* table, const char* statement)
    {
        if (!m_db.tableExists(QString::fromLatin1(table)))
            run(statement);
    }

    // Adds a missing column together with its back-fill statements: one
    // transaction, so that a crash between them cannot leave a column whose
    // existing rows were never filled (the next start would skip the step).
    void addColumn(const char* table, const char* column, const char* statement,
                   std::initializer_list<const char*> backFill = {})
    {
        if (m_db.columnExists(QString::fromLatin1(table), QString::fromLatin1(column)))
            return;
        sql::Transaction transaction(m_db);
        run(statement);
        for (const char* fill : backFill)
            run(fill);
        transaction.commit();
    }

    sql::Connection& db() { return m_db; }

private:
    sql::Connection& m_db;
};

} // namespace

void RunSchemaSteps(sql::Connection& connection)
{
    SchemaSteps s(connection);

    for (const auto& table : BaseTables)
        s.createTable(table[0], table[1]);

    // 1. Printed copies of a ticket type.
    s.createTable("INGRESSO_VIA",
                  "CREATE TABLE INGRESSO_VIA ( IVI_ID INT64 NOT NULL, IVI_ING_ID INT64 NOT NULL CONSTRAINT FK_IVI_ING "
                  "REFERENCES INGRESSO(ING_ID) ON DELETE CASCADE ON UPDATE CASCADE, IVI_NUMERO INT64 NOT NULL, "
                  "IVI_DESCRICAO VARCHAR(100) NOT NULL, CONSTRAINT sqlite_autoindex_INGRESSO_VIA_1 PRIMARY KEY (IVI_ID))");

    // 2. Passport ticket types.
    s.addColumn("INGRESSO", "ING_PASSAPORTE", "ALTER TABLE INGRESSO ADD COLUMN ING_PASSAPORTE BOOLEAN",
                {"UPDATE INGRESSO SET ING_PASSAPORTE = 0"});

    // 3. Organizer header logo.
    s.addColumn("ORGANIZADOR", "ORG_LOGO_CABECALHO", "ALTER TABLE ORGANIZADOR ADD COLUMN ORG_LOGO_CABECALHO BLOB");

    // 4. Event flags, pictures and password.
    s.addColumn("EVENTO", "EVE_RELATORIO", "ALTER TABLE EVENTO ADD COLUMN EVE_RELATORIO BOOLEAN",
                {"UPDATE EVENTO SET EVE_RELATORIO = 1",
                 "UPDATE EVENTO SET EVE_RELATORIO = 0 WHERE EVENTO.EVE_SITUACAO = 'Finalizado'"});
    s.addColumn("EVENTO", "EVE_CAIXA", "ALTER TABLE EVENTO ADD COLUMN EVE_CAIXA BOOLEAN",
                {"UPDATE EVENTO SET EVE_CAIXA = 1",
                 "UPDATE EVENTO SET EVE_CAIXA = 0 WHERE EVENTO.EVE_SITUACAO = 'Finalizado'"});
    s.addColumn("EVENTO", "EVE_LOGO_CABECALHO", "ALTER TABLE EVENTO ADD COLUMN EVE_LOGO_CABECALHO BLOB");
    s.addColumn("EVENTO", "EVE_MAPA", "ALTER TABLE EVENTO ADD COLUMN EVE_MAPA BLOB");
    s.addColumn("EVENTO", "EVE_SENHA", "ALTER TABLE EVENTO ADD COLUMN EVE_SENHA VARCHAR(32)");
    // Ageing clean-up, at every start: events that started more than 90 days
    // ago leave the report and cash-register selections. The limit is bound;
    // rows already out are not written again (a write to the catalogue makes
    // the next download merge in full).
    const QDateTime limit = Clock::now().addSecs(-2160LL * 3600);
    connection.exec(QStringLiteral(" UPDATE EVENTO SET    EVE_RELATORIO = 0,    EVE_CAIXA     = 0  WHERE    "
                                   "EVE_DT_INICIO IS NOT NULL AND    COALESCE(EVE_DT_INICIO, CURRENT_DATE) < ?"
                                   "    AND (EVE_RELATORIO IS NOT 0 OR EVE_CAIXA IS NOT 0)"),
                    {sql::toStoredTimestamp(limit)});

    // 5. Value of a printed copy.
    s.addColumn("INGRESSO_VIA", "IVI_VALOR", "ALTER TABLE INGRESSO_VIA ADD COLUMN IVI_VALOR NUMERIC(15, 2)",
                {"UPDATE INGRESSO_VIA SET IVI_VALOR = 0"});

    // 6. Cash movements.
    s.createTable("CAIXA",
                  "CREATE TABLE CAIXA (   CAX_ID INT64 NOT NULL,   CAX_POV_ID INT64 NOT NULL CONSTRAINT FK_CAX_POV_ID "
                  "REFERENCES PONTO_VENDA(POV_ID) ON DELETE NO ACTION ON UPDATE CASCADE,   CAX_EVE_ID INT64 NOT NULL "
                  "CONSTRAINT FK_CAX_EVE_ID REFERENCES EVENTO(EVE_ID) ON DELETE CASCADE ON UPDATE CASCADE,   CAX_DTHR "
                  "TIMESTAMP NOT NULL,   CAX_TIPO INTEGER NOT NULL DEFAULT 1,   CAX_VALOR NUMERIC(15, 2) NOT NULL DEFAULT "
                  "0,   CAX_HISTORICO VARCHAR(100),   CAX_ONLINE CHAR(1) NOT NULL DEFAULT N,   CONSTRAINT PK_CAIXA "
                  "PRIMARY KEY (CAX_ID));");

    // 7. Cash controls.
    s.createTable("CAIXA_CONTROLE",
                  "CREATE TABLE CAIXA_CONTROLE (   CAC_ID INT64 NOT NULL,   CAC_POV_ID INT64 NOT NULL CONSTRAINT "
                  "FK_CAC_POV REFERENCES PONTO_VENDA(POV_ID) ON DELETE NO ACTION ON UPDATE CASCADE,   CAC_EVE_ID INT64 "
                  "NOT NULL CONSTRAINT FK_CAC_EVE REFERENCES EVENTO(EVE_ID) ON DELETE CASCADE ON UPDATE CASCADE,   "
                  "CAC_USUARIO VARCHAR(100),   CAC_DTHR_ABERTURA TIMESTAMP NOT NULL,   CAC_DTHR_FECHAMENTO TIMESTAMP,   "
                  "CONSTRAINT PK_CAIXA_CONTROLE PRIMARY KEY (CAC_ID) );");

    // 8. Cash movements belong to a control.
    s.addColumn("CAIXA", "CAX_CAC_ID",
                "ALTER TABLE CAIXA ADD COLUMN CAX_CAC_ID INT64 REFERENCES CAIXA_CONTROLE (CAC_ID) ON DELETE CASCADE "
                "ON UPDATE CASCADE");
    s.addColumn("CAIXA", "CAX_RELATORIO", "ALTER TABLE CAIXA ADD COLUMN CAX_RELATORIO BOOLEAN",
                {"UPDATE CAIXA SET CAX_RELATORIO = 1"});
    s.addColumn("CAIXA", "CAX_CONTROLE_ID", "ALTER TABLE CAIXA ADD COLUMN CAX_CONTROLE_ID VARCHAR(32)");

    // 9. Global identifier and sent mark of a control; older controls count as sent.
    s.addColumn("CAIXA_CONTROLE", "CAC_CONTROLE_ID",
                "ALTER TABLE CAIXA_CONTROLE ADD COLUMN CAC_CONTROLE_ID VARCHAR(32)");
    s.addColumn("CAIXA_CONTROLE", "CAC_ONLINE", "ALTER TABLE CAIXA_CONTROLE ADD COLUMN CAC_ONLINE CHAR(1)",
                {"UPDATE CAIXA_CONTROLE SET CAC_ONLINE = \"S\""});

    // 10. Ticket reprints.
    s.createTable("INGRESSO_REIMPRESSAO",
                  "CREATE TABLE INGRESSO_REIMPRESSAO ( \t  IRE_ID INTEGER NOT NULL PRIMARY KEY, \t  IRE_ING_ID INTEGER "
                  "NOT NULL CONSTRAINT FK_IRE_ING REFERENCES INGRESSO(ING_ID) ON DELETE CASCADE ON UPDATE CASCADE, \t  "
                  "IRE_POV_ID INTEGER NOT NULL CONSTRAINT FK_IRE_POV REFERENCES PONTO_VENDA(POV_ID) ON DELETE CASCADE "
                  "ON UPDATE CASCADE, \t  IRE_ONLINE SMALLINT NOT NULL, \t  IRE_DATA_HORA TIMESTAMP NOT NULL );");

    // 11. Boxes.
    s.createTable("CAMAROTE",
                  "CREATE TABLE CAMAROTE (   CAM_ID INT64 NOT NULL,   CAM_EVE_ID INT64 NOT NULL CONSTRAINT "
                  "FK_CAM_EVE_ID REFERENCES EVENTO(EVE_ID) ON DELETE CASCADE ON UPDATE CASCADE,   CAM_NUMERO INT64,   "
                  "CAM_DESCRICAO VARCHAR(100) NOT NULL,   CAM_VALOR NUMERIC(15, 2) NOT NULL,   CAM_SITUACAO "
                  "VARCHAR(10) NOT NULL,   CAM_VENDA_DATAHORA TIMESTAMP,   CAM_VENDA_NOME VARCHAR(100),   "
                  "CAM_VENDA_CPF VARCHAR(18),   CAM_VENDA_EMAIL VARCHAR(100),   CAM_VENDA_TELEFONE VARCHAR(20),   "
                  "CAM_EXCLUIDO CHAR(1) NOT NULL,   CONSTRAINT PK_CAMAROTE PRIMARY KEY (CAM_ID) );");

    // 12. Printed copies of a box.
    s.createTable("CAMAROTE_VIA",
                  "CREATE TABLE CAMAROTE_VIA (   CAI_ID INT64 NOT NULL,   CAI_CAM_ID INT64 NOT NULL CONSTRAINT "
                  "FK_CAI_CAM_ID REFERENCES CAMAROTE(CAM_ID) ON DELETE CASCADE ON UPDATE CASCADE,   CAI_NUMERO INT64 "
                  "NOT NULL,   CAI_DESCRICAO VARCHAR(100) NOT NULL,   CAI_VALOR NUMERIC(15, 2) NOT NULL,   CONSTRAINT "
                  "PK_CAMAROTE_VIA PRIMARY KEY (CAI_ID) );");

    // 13. Box sold by which point of sale; report flag.
    s.addColumn("CAMAROTE", "CAM_VENDA_PONTO", "ALTER TABLE CAMAROTE ADD COLUMN CAM_VENDA_PONTO INT64");
    s.addColumn("CAMAROTE", "CAM_RELATORIO", "ALTER TABLE CAMAROTE ADD COLUMN CAM_RELATORIO BOOLEAN",
                {"UPDATE CAMAROTE SET CAM_RELATORIO = 1"});

    // 14. Sale report flag and promoter copy.
    s.addColumn("VENDA", "VEN_RELATORIO", "ALTER TABLE VENDA ADD COLUMN VEN_RELATORIO BOOLEAN",
                {"UPDATE VENDA SET VEN_RELATORIO = 1"});
    s.addColumn("VENDA", "VEN_PROMOTER_CPF", "ALTER TABLE VENDA ADD COLUMN VEN_PROMOTER_CPF VARCHAR(18)");
    s.addColumn("VENDA", "VEN_PROMOTER_NOME", "ALTER TABLE VENDA ADD COLUMN VEN_PROMOTER_NOME VARCHAR(100)");
    s.addColumn("VENDA", "VEN_PROMOTER_FONE", "ALTER TABLE VENDA ADD COLUMN VEN_PROMOTER_FONE VARCHAR(20)");
    s.addColumn("VENDA", "VEN_PROMOTER_EMAIL", "ALTER TABLE VENDA ADD COLUMN VEN_PROMOTER_EMAIL VARCHAR(100)");

    // 15. Promoters.
    s.createTable("PROMOTER",
                  "CREATE TABLE PROMOTER ( \tPRO_ID \t\tINT64 NOT NULL, \tPRO_CPF \tVARCHAR(18) NOT NULL, \tPRO_NOME "
                  "\tVARCHAR(100) NOT NULL, \tPRO_FONE \tVARCHAR(20), \tPRO_EMAIL \tVARCHAR(100), \tCONSTRAINT "
                  "[PK_PROMOTER] PRIMARY KEY ([PRO_ID]) );");

    // 16. Point-of-sale switches.
    s.addColumn("PONTO_VENDA", "POV_PROMOTER", "ALTER TABLE PONTO_VENDA ADD COLUMN POV_PROMOTER BOOLEAN",
                {"UPDATE PONTO_VENDA SET POV_PROMOTER = 0"});
    s.addColumn("PONTO_VENDA", "POV_CAIXA_OBRIGATORIO",
                "ALTER TABLE PONTO_VENDA ADD COLUMN POV_CAIXA_OBRIGATORIO BOOLEAN",
                {"UPDATE PONTO_VENDA SET POV_CAIXA_OBRIGATORIO = 0"});

    // 17. Print templates, and the one-time purge of the stored templates.
    s.createTable("IMPRESSAO",
                  "CREATE TABLE IMPRESSAO (   IMP_NOME VARCHAR(100),   IMP_TEMPLATE BLOB,  CONSTRAINT PK_IMPRESSAO "
                  "PRIMARY KEY (IMP_NOME) ); ");
    s.createTable("IMPRESSAO_CONTROLE",
                  "CREATE TABLE IMPRESSAO_CONTROLE (   IMC_ID INT64 NOT NULL,   IMC_ACAO VARCHAR(100) NOT NULL,   "
                  "IMC_DATA_HORA TIMESTAMP NOT NULL,  CONSTRAINT PK_IMPRESSAO_CONTROLE PRIMARY KEY (IMC_ID) );");
    if (connection.scalar(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO_CONTROLE")).toLongLong() == 0) {
        // Purge and marker go together, so a crash between them cannot purge twice.
        sql::Transaction transaction(connection);
        s.run("DELETE FROM IMPRESSAO");
        // Stamped on the local clock like every other timestamp of the file
        // (SQLite's CURRENT_TIMESTAMP would write universal time).
        connection.exec(QStringLiteral("INSERT INTO IMPRESSAO_CONTROLE (IMC_ID, IMC_ACAO, IMC_DATA_HORA) VALUES (1, "
                                       "\"EXCLUSAO\", ?)"),
                        {sql::toStoredTimestamp(Clock::now())});
        transaction.commit();
    }

    // 18. Indexes for every look-up by a column that is not the key: copies by
    // ticket type and by box, ticket types and boxes by event, boxes by sale
    // moment, sales by print mark, moment and event, cash rows by control and
    // event, open controls by point of sale and event; partial indexes hold
    // only the rows still to be sent, so the pending counts and the upload
    // pages never walk the history. Each is made once; a later start finds it.
    for (const char* statement : {
             "CREATE INDEX IF NOT EXISTS IX_IVI_ING_ID ON INGRESSO_VIA (IVI_ING_ID)",
             "CREATE INDEX IF NOT EXISTS IX_CAI_CAM_ID ON CAMAROTE_VIA (CAI_CAM_ID)",
             "CREATE INDEX IF NOT EXISTS IX_ING_EVE_ID ON INGRESSO (ING_EVE_ID)",
             "CREATE INDEX IF NOT EXISTS IX_CAM_EVE_ID ON CAMAROTE (CAM_EVE_ID)",
             "CREATE INDEX IF NOT EXISTS IX_CAM_VENDA_DATAHORA ON CAMAROTE (CAM_VENDA_DATAHORA)",
             "CREATE INDEX IF NOT EXISTS IX_VEN_PENDENTE ON VENDA (VEN_ID) WHERE VEN_ONLINE = 'N'",
             "CREATE INDEX IF NOT EXISTS IX_VEN_NAO_IMPRESSA ON VENDA (VEN_ID) WHERE VEN_IMPRESSA = 'N'",
             "CREATE INDEX IF NOT EXISTS IX_VEN_DTHR ON VENDA (VEN_DTHR)",
             "CREATE INDEX IF NOT EXISTS IX_VEN_EVE_ID ON VENDA (VEN_EVE_ID)",
             "CREATE INDEX IF NOT EXISTS IX_CAX_PENDENTE ON CAIXA (CAX_ID) WHERE CAX_ONLINE = 'N'",
             "CREATE INDEX IF NOT EXISTS IX_CAX_CAC_ID ON CAIXA (CAX_CAC_ID)",
             "CREATE INDEX IF NOT EXISTS IX_CAX_EVE_ID ON CAIXA (CAX_EVE_ID)",
             "CREATE INDEX IF NOT EXISTS IX_CAC_PENDENTE ON CAIXA_CONTROLE (CAC_ID, CAC_DTHR_FECHAMENTO) WHERE "
             "CAC_ONLINE = 'N'",
             "CREATE INDEX IF NOT EXISTS IX_CAC_POV_EVE ON CAIXA_CONTROLE (CAC_POV_ID, CAC_EVE_ID)",
             "CREATE INDEX IF NOT EXISTS IX_IRE_PENDENTE ON INGRESSO_REIMPRESSAO (IRE_ID) WHERE IRE_ONLINE = 0",
         })
        s.run(statement);

    // 19. The outbox of uploads: one entry per page on its way to the
    // service (its delivery key, its kind, the keys of its rows).
    s.createTable("ENVIO",
                  "CREATE TABLE ENVIO ( ENV_ID INT64 NOT NULL, ENV_CHAVE VARCHAR(36) NOT NULL, ENV_TIPO VARCHAR(30) "
                  "NOT NULL, ENV_DTHR TIMESTAMP NOT NULL, CONSTRAINT PK_ENVIO PRIMARY KEY (ENV_ID) )");
    s.createTable("ENVIO_ITEM",
                  "CREATE TABLE ENVIO_ITEM ( ENI_ENV_ID INT64 NOT NULL, ENI_ID INT64 NOT NULL, CONSTRAINT "
                  "PK_ENVIO_ITEM PRIMARY KEY (ENI_ENV_ID, ENI_ID) )");

    // 20. The version of the published event list the catalogue was last
    // merged from (the service's tag, the digest of the body, the program
    // that merged it), at most one row. Any write to a catalogue table,
    // whoever makes it, deletes the row, so that a row present always means
    // the catalogue is exactly what merging that version left, and an
    // unchanged list may be skipped.
    s.createTable("CATALOGO_VERSAO",
                  "CREATE TABLE CATALOGO_VERSAO ( CTV_ID INT64 NOT NULL, CTV_ETAG VARCHAR(200), CTV_RESUMO VARCHAR(64) "
                  "NOT NULL, CTV_PROGRAMA VARCHAR(50) NOT NULL, CONSTRAINT PK_CATALOGO_VERSAO PRIMARY KEY (CTV_ID) )");
    for (const char* table :
         {"CATEGORIA", "ORGANIZADOR", "EVENTO", "INGRESSO", "INGRESSO_VIA", "CAMAROTE", "CAMAROTE_VIA"})
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            // Only the first write after a merge deletes; the others find
            // nothing to delete and do not even try (a merge writes many rows).
            connection.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS TRG_%1_%2_CTV AFTER %2 ON %1 "
                                           "WHEN EXISTS (SELECT 1 FROM CATALOGO_VERSAO) "
                                           "BEGIN DELETE FROM CATALOGO_VERSAO; END")
                                .arg(QLatin1String(table), QLatin1String(event)));

    // 21. Box sales sent to the service whose answer never came: one row per
    // box until the service's answer or its catalogue settles it.
    s.createTable("CAMAROTE_PENDENTE",
                  "CREATE TABLE CAMAROTE_PENDENTE ( CPE_CAM_ID INT64 NOT NULL, CPE_EVE_ID INT64 NOT NULL, "
                  "CPE_POV_ID INT64 NOT NULL, CPE_NOME VARCHAR(100), CPE_CPF VARCHAR(18), CPE_TELEFONE VARCHAR(20), "
                  "CPE_EMAIL VARCHAR(100), CPE_DTHR TIMESTAMP NOT NULL, CONSTRAINT PK_CAMAROTE_PENDENTE PRIMARY KEY "
                  "(CPE_CAM_ID) )");

    // 22. Rows the service refused for their content: set aside with the
    // reason, so that they no longer hold back the rows after them.
    s.createTable("ENVIO_RECUSA",
                  "CREATE TABLE ENVIO_RECUSA ( ENR_TIPO VARCHAR(30) NOT NULL, ENR_ID INT64 NOT NULL, ENR_MOTIVO "
                  "VARCHAR(2000), ENR_DTHR TIMESTAMP NOT NULL, CONSTRAINT PK_ENVIO_RECUSA PRIMARY KEY (ENR_TIPO, "
                  "ENR_ID) )");

    // 23. Printed copies of each sale: one row per copy given to a printer
    // (copy number 0 for a ticket type without copies), printed or not, with
    // the print job it is waiting on (scheduler's job number and printer),
    // so that a crash or a print given up on is settled from the printer's
    // own job history at the next start. Sales marked printed before this
    // step count every copy as printed. The index holds only copies waiting
    // on a job.
    s.createTable("VENDA_VIA",
                  "CREATE TABLE VENDA_VIA ( VVI_VEN_ID INT64 NOT NULL, VVI_NUMERO INT64 NOT NULL, VVI_IMPRESSA "
                  "VARCHAR(1) NOT NULL, VVI_TRABALHO INTEGER, VVI_IMPRESSORA VARCHAR(200), CONSTRAINT PK_VENDA_VIA "
                  "PRIMARY KEY (VVI_VEN_ID, VVI_NUMERO) )");
    s.run("CREATE INDEX IF NOT EXISTS IX_VVI_TRABALHO ON VENDA_VIA (VVI_VEN_ID) WHERE VVI_TRABALHO IS NOT NULL");
    // A sale removed from the file (by support) takes its copies along, so
    // that a later sale given the same key never finds them printed.
    s.run("CREATE TRIGGER IF NOT EXISTS TG_VENDA_VIA_EXCLUSAO AFTER DELETE ON VENDA BEGIN DELETE FROM VENDA_VIA "
          "WHERE VVI_VEN_ID = OLD.VEN_ID; END");
}

} // namespace tavo
