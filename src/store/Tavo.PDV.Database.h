#pragma once

#include "framework/Tavo.Base.Database.h"
#include "framework/Tavo.Sql.h"

#include <QString>

namespace tavo {

// The terminal's local database: "TavoPDV.db" in the program's folder,
// encrypted with the built-in password, write-ahead logging. Every thread gets
// its own connection to the file on first use; the first connection of the
// process brings the schema up to date.
class TPDVDatabase : public TTavoBaseDatabase {
public:
    static constexpr const char* FileName = "TavoPDV.db";

    // The calling thread's connection, opened (and the schema steps run, once
    // per process) on first use. Before the first connection of the process
    // an existing file is read through, read-only, with an integrity check:
    // a wrong key, a plaintext, truncated or damaged file raises
    // EPDVDatabaseException (file name and the engine's detail) before
    // anything could write to it.
    static sql::Connection& Connection();

    // Full path of the database file.
    static QString DatabasePath();

    // The process-wide database module.
    static TPDVDatabase& Instance();

    // Opens a new connection to the file with the built-in password and the
    // fixed parameters; failures become EPDVDatabaseException with the
    // driver's message. Traced in the log. The password's key derivation is
    // done once per process and file: the connections of other threads are
    // given the derived key, which opens the same file in the same format.
    std::unique_ptr<sql::Connection> Configures();

    // Derives the key of the existing file on a thread of the pool while the
    // program loads, so that the first connection does not wait for it.
    static void PrepareKey();

    // Forgets every connection and the schema state, so that the next request
    // opens the file of the current program folder anew (tests).
    static void Reset();

    // The built-in key of the database file.
    static QByteArray Password();
};

} // namespace tavo
