#include "store/Tavo.PDV.Database.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "framework/Tavo.ProgramFolder.h"
#include "store/Tavo.PDV.Schema.h"

#include <atomic>
#include <mutex>

namespace tavo {
namespace {

std::mutex g_schemaMutex;
std::atomic<quint64> g_generation{1};
quint64 g_schemaGeneration = 0; // generation whose schema steps have run

struct ThreadConnection {
    quint64 generation = 0;
    std::unique_ptr<sql::Connection> connection;
};

ThreadConnection& threadConnection()
{
    thread_local ThreadConnection holder;
    return holder;
}

} // namespace

QByteArray TPDVDatabase::Password() { return QByteArrayLiteral("vUtoMilk3dorWen"); }

QString TPDVDatabase::DatabasePath() { return ProgramFolder::file(QString::fromLatin1(FileName)); }

TPDVDatabase& TPDVDatabase::Instance()
{
    static TPDVDatabase module;
    return module;
}

std::unique_ptr<sql::Connection> TPDVDatabase::Configures()
{
    return TLoggingAspect::Invoke(this, "Configures", {}, [] {
        try {
            sql::Connection::Options options;
            options.key = Password();
            return std::make_unique<sql::Connection>(DatabasePath(), options);
        } catch (const std::exception& e) {
            throw EPDVDatabaseException(messageOf(e));
        }
    });
}

sql::Connection& TPDVDatabase::Connection()
{
    ThreadConnection& holder = threadConnection();
    const quint64 generation = g_generation.load();
    if (holder.connection && holder.generation == generation)
        return *holder.connection;

    holder.connection.reset();
    auto connection = Instance().Configures();
    {
        // The schema steps run once per process, on the first connection;
        // other threads wait here until they are done.
        std::lock_guard lock(g_schemaMutex);
        if (g_schemaGeneration != generation) {
            RunSchemaSteps(*connection);
            g_schemaGeneration = generation;
        }
    }
    holder.connection = std::move(connection);
    holder.generation = generation;
    return *holder.connection;
}

void TPDVDatabase::Reset()
{
    threadConnection().connection.reset();
    std::lock_guard lock(g_schemaMutex);
    g_generation.fetch_add(1);
    g_schemaGeneration = 0;
}

} // namespace tavo
