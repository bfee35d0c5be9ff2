/*
 * Brings the venue database up to the terminal's schema. Each addition is first looked up in
 * Firebird's system tables and made only when it is missing. EnsureServerObject drives one
 * addition through RunInServerTransaction. After a failure it looks again, because another
 * terminal may have made the object in the meantime, and it pauses between tries.
 * ApplyServerSchemaAdditions calls it once per addition, in a fixed order. Checks and statements
 * both go through the adapter's Scalar and Execute, with values bound.
 */
#include "server/Tavo.Server.Schema.h"

#include "server/Tavo.Server.Database.h"

#include <QStringList>

namespace tavo {
namespace {

// Unquoted identifiers are stored in uppercase by Firebird, so the uppercase names passed here
// match the system table's entries.
bool ColumnExists(TServerConnection& connection, const QString& table, const QString& column)
{
    const QVariant found = connection.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
        {table, column});
    // An invalid value, meaning no row, converts to 0, so the column reads as missing.
    return found.toLongLong() > 0;
}

// RDB$RELATIONS lists views as well as tables, so a view with the same name also counts as
// present.
bool TableExists(TServerConnection& connection, const QString& table)
{
    const QVariant found =
        connection.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {table});
    return found.toLongLong() > 0;
}

} // namespace

void EnsureServerObject(TServerConnection& connection, const std::function<bool()>& exists,
                        const QStringList& statements)
{
    for (int attempt = 1;; ++attempt) {
        // This check runs before every attempt. An object made by another terminal during the
        // pause ends the loop without running the statements.
        if (exists())
            return;
        try {
            // Every statement of one object shares one transaction. Conflicts are already retried
            // inside RunInServerTransaction, up to 6 runs. This outer loop allows up to 6
            // attempts, so the statements can run 36 times in the worst case.
            RunInServerTransaction<EServerDatabaseException>(connection, [&] {
                for (const QString& statement : statements)
                    connection.Execute(statement);
            });
            return;
        } catch (const EServerDatabaseException& e) {
            // Made by another terminal in the meantime?
            if (exists())
                return;
            // The caught exception is rethrown unchanged, so the caller gets the driver's message
            // from the last failure.
            if (attempt >= ServerConflictAttempts)
                throw;
        }
        // Only failed attempts reach this pause. For example, attempt 1 pauses here before attempt
        // 2 checks again.
        ServerConflictBackOff(attempt);
    }
}

void ApplyServerSchemaAdditions(TServerConnection& connection)
{
    // BLOB SUB_TYPE 0 holds raw bytes.
    EnsureServerObject(connection,
                       [&] { return ColumnExists(connection, QStringLiteral("ORGANIZADOR"),
                                                 QStringLiteral("ORG_LOGO_CABECALHO")); },
                       {QStringLiteral("ALTER TABLE ORGANIZADOR ADD ORG_LOGO_CABECALHO BLOB SUB_TYPE 0 SEGMENT SIZE 80")});

    // Presence is judged by the table name alone: once CAIXA exists, its keys and its SEQ_CAX_ID
    // sequence are not checked. Its foreign keys name EVENTO and PONTO_VENDA, which this code does
    // not create.
    EnsureServerObject(
        connection, [&] { return TableExists(connection, QStringLiteral("CAIXA")); },
            {QStringLiteral("CREATE TABLE CAIXA (     CAX_ID         INTEGER NOT NULL,     CAX_POV_ID     INTEGER NOT "
                            "NULL,      CAX_EVE_ID     INTEGER NOT NULL,      CAX_DTHR       TIMESTAMP NOT NULL,     "
                            "CAX_TIPO       INTEGER NOT NULL,     CAX_VALOR      NUMERIC(15,2) NOT NULL,      "
                            "CAX_HISTORICO  VARCHAR(100),      CAX_ONLINE     SMALLINT NOT NULL  );"),
             QStringLiteral("ALTER TABLE CAIXA ADD CONSTRAINT PK_CAIXA PRIMARY KEY (CAX_ID);"),
             QStringLiteral("ALTER TABLE CAIXA ADD CONSTRAINT FK_CAX_EVE_ID FOREIGN KEY (CAX_EVE_ID) REFERENCES EVENTO "
                            "(EVE_ID) ON DELETE CASCADE ON UPDATE CASCADE;"),
             QStringLiteral("ALTER TABLE CAIXA ADD CONSTRAINT FK_CAX_POV_ID FOREIGN KEY (CAX_POV_ID) REFERENCES "
                            "PONTO_VENDA (POV_ID) ON UPDATE CASCADE;"),
             QStringLiteral("CREATE SEQUENCE SEQ_CAX_ID;")});

    // TServerReimpressaoDAO writes to this table and takes its keys from SEQ_IRE_ID. Deleting a
    // ticket type or a sales point cascades to its reprint rows.
    EnsureServerObject(
        connection, [&] { return TableExists(connection, QStringLiteral("INGRESSO_REIMPRESSAO")); },
            {QStringLiteral("CREATE TABLE INGRESSO_REIMPRESSAO (     IRE_ID         INTEGER NOT NULL,     IRE_ING_ID   "
                            "  INTEGER NOT NULL,     IRE_POV_ID     INTEGER NOT NULL,     IRE_ONLINE     SMALLINT NOT "
                            "NULL,     IRE_DATA_HORA  TIMESTAMP NOT NULL ); "),
             QStringLiteral("ALTER TABLE INGRESSO_REIMPRESSAO ADD CONSTRAINT PK_INGRESSO_REIMPRESSAO PRIMARY KEY "
                            "(IRE_ID);"),
             QStringLiteral("ALTER TABLE INGRESSO_REIMPRESSAO ADD CONSTRAINT FK_IRE_ING FOREIGN KEY (IRE_ING_ID) "
                            "REFERENCES INGRESSO (ING_ID) ON DELETE CASCADE ON UPDATE CASCADE;"),
             QStringLiteral("ALTER TABLE INGRESSO_REIMPRESSAO ADD CONSTRAINT FK_IRE_POV FOREIGN KEY (IRE_POV_ID) "
                            "REFERENCES PONTO_VENDA (POV_ID) ON DELETE CASCADE ON UPDATE CASCADE;"),
             QStringLiteral("CREATE SEQUENCE SEQ_IRE_ID;")});

    // This table has the same layout, keyed from SEQ_FRE_ID. Its rows cascade with their FICHA or
    // EQUIPAMENTO row.
    EnsureServerObject(
        connection, [&] { return TableExists(connection, QStringLiteral("FICHA_REIMPRESSAO")); },
            {QStringLiteral("CREATE TABLE FICHA_REIMPRESSAO (     FRE_ID         INTEGER NOT NULL,     FRE_FIC_ID     "
                            "INTEGER NOT NULL,     FRE_EQP_ID     INTEGER NOT NULL,     FRE_ONLINE     SMALLINT NOT "
                            "NULL,     FRE_DATA_HORA  TIMESTAMP NOT NULL ); "),
             QStringLiteral("ALTER TABLE FICHA_REIMPRESSAO ADD CONSTRAINT PK_FICHA_REIMPRESSAO PRIMARY KEY (FRE_ID);"),
             QStringLiteral("ALTER TABLE FICHA_REIMPRESSAO ADD CONSTRAINT FK_FRE_EQP FOREIGN KEY (FRE_EQP_ID) "
                            "REFERENCES EQUIPAMENTO (EQP_ID) ON DELETE CASCADE ON UPDATE CASCADE;"),
             QStringLiteral("ALTER TABLE FICHA_REIMPRESSAO ADD CONSTRAINT FK_FRE_FIC FOREIGN KEY (FRE_FIC_ID) "
                            "REFERENCES FICHA (FIC_ID) ON DELETE CASCADE ON UPDATE CASCADE;"),
             QStringLiteral("CREATE SEQUENCE SEQ_FRE_ID;")});

    // The table before its sequence: a terminal that loses the race to make
    // them stops at once at the table's name, where waiting on the winner's
    // sequence would hold it until Firebird's deadlock timeout.
    EnsureServerObject(
        connection, [&] { return TableExists(connection, QStringLiteral("FICHA_VIA")); },
            {QStringLiteral("CREATE TABLE FICHA_VIA (     FIV_ID INTEGER NOT NULL,     FIV_FIC_ID INTEGER NOT NULL,     "
                            "FIV_NUMERO INTEGER,     FIV_DESCRICAO VARCHAR(100),     FIV_VALOR NUMERIC(15, 2) ); "),
             QStringLiteral("CREATE SEQUENCE SEQ_FIV_ID;"),
             QStringLiteral("ALTER TABLE FICHA_VIA ADD CONSTRAINT PK_FICHA_VIA PRIMARY KEY (FIV_ID);"),
             QStringLiteral("ALTER TABLE FICHA_VIA ADD CONSTRAINT FK_FIV_FIC_ID FOREIGN KEY (FIV_FIC_ID) REFERENCES "
                            "FICHA(FIC_ID) ON DELETE CASCADE ON UPDATE CASCADE;")});
}

} // namespace tavo
