/*
 * Loads the terminal's PDV.* properties into one shared TPDVConfig and answers typed questions
 * about them. Instance reads the file from the program folder, adds any default keys it lacks,
 * tries to write them back, then parses the completed text and maps each key into a string or
 * integer field, which the accessors interpret. The shared object is created under a mutex and
 * cached until Reset. Read builds a separate copy from any path, without adding defaults.
 */
#include "config/Tavo.PDV.Config.h"

#include "framework/Tavo.PropertiesFile.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <mutex>

namespace tavo {
namespace {

// Guards the creation and the reset of the cached configuration.
std::mutex g_mutex;
std::unique_ptr<TPDVConfig> g_instance;

// Every property lives under the PDV. prefix, so key("Printer") gives PDV.Printer.
QString key(const char* item)
{
    return QStringLiteral("PDV.") + QLatin1String(item);
}

} // namespace

const QList<QPair<QString, QString>>& TPDVConfig::Defaults()
{
    // These keys are appended to the file when missing. Printer, StatusBar, WebSite, LinkContato,
    // AppName and AppLogo have no entry here, so Map reads them only as the file holds them.
    static const QList<QPair<QString, QString>> defaults = {
        {key("Comprovante"), QStringLiteral("Sim")},
        {key("BilheteriaAutoSync"), QStringLiteral("Sim")},
        {key("CatracaAtiva"), QStringLiteral("Nao")},
        {key("CatracaHost"), QStringLiteral("0.0.0.0")},
        {key("CatracaPorta"), QStringLiteral("0")},
        {key("CatracaTempoEspera"), QStringLiteral("500")},
        {key("CaixaImpressaoJatoTinta"), QStringLiteral("Nao")},
        {key("DataAutomaticaRelatorios"), QStringLiteral("Nao")},
        {key("RelatoriosImpressaoTermica"), QStringLiteral("Nao")},
        {key("LimparRelatoriosAutomaticamente"), QStringLiteral("Nao")},
        {key("RevalidarConexaoInternet"), QStringLiteral("Sim")},
        {key("MargemTopo"), QStringLiteral("1")},
        {key("MargemBase"), QStringLiteral("1")},
        {key("MargemEsquerda"), QStringLiteral("5")},
        {key("MargemDireita"), QStringLiteral("6")},
        {key("ValidaSenhaEvento"), QStringLiteral("Sim")},
        {key("ExibirConfiguracoes"), QStringLiteral("Nao")},
        {key("EsconderValorViasCamarotes"), QStringLiteral("Nao")},
        {key("OrdenacaoIngressos"), QStringLiteral("ING_VLR_NORMAL")},
        {key("TipoVenda"), QStringLiteral("Normal")},
        {key("CortesiaNominal"), QStringLiteral("Nao")},
        {key("AcessoRemoto"), QLatin1String(TPDVConfig::AcessoRemotoPadrao)},
    };
    return defaults;
}

const TPDVConfig& TPDVConfig::Instance()
{
    std::lock_guard lock(g_mutex);
    // Construction happens only on the first call or after Reset; later calls return the cached
    // object.
    if (!g_instance) {
        const QString path = ProgramFolder::file(QLatin1String(FileName));
        // A missing file throws; it is not created from the defaults.
        if (!QFile::exists(path))
            throw EPropertiesFileException(QStringLiteral("File ") + path + QStringLiteral(" not found!"));
        const QByteArray original = ReadPropertiesText(path);
        QStringList appended;
        // `appended` lists the keys that were added. The file is rewritten only when that list is
        // non-empty, so a complete file is left untouched.
        const QByteArray text = WithMissingDefaults(original, Defaults(), &appended);
        if (!appended.isEmpty()) {
            try {
                WritePropertiesText(path, text);
            } catch (const EPropertiesFileException& e) {
                // A read-only file does not stop the terminal: the defaults
                // hold in memory for this run.
                Logger().Warning(QStringLiteral("TPDVConfig: os valores padrão de %1 não puderam ser gravados; o "
                                                "sistema usa esses valores apenas nesta execução. %2")
                                     .arg(appended.join(QStringLiteral(", ")), e.message()));
            }
        }
        auto config = std::make_unique<TPDVConfig>();
        // The parsed text is the in-memory one with the defaults included, so the defaults apply
        // even when the write failed.
        config->Map(TPropertiesFile::Parse(DecodePropertiesText(text)), path);
        // The revalidation flag is passed to TInternetTest each time the shared configuration is
        // built.
        TInternetTest::SetRevalidate(config->EhParaRevalidarConexaoInternet());
        g_instance = std::move(config);
    }
    return *g_instance;
}

void TPDVConfig::Reset()
{
    std::lock_guard lock(g_mutex);
    // The next Instance call reads the file again.
    g_instance.reset();
}

TPDVConfig TPDVConfig::Read(const QString& path)
{
    // Read loads the file as it stands: no defaults are appended, and the result is neither cached
    // nor passed to TInternetTest.
    TPDVConfig config;
    config.Map(TPropertiesFile::Load(path), path);
    return config;
}

void TPDVConfig::Map(const TPropertiesFile& file, const QString& fileName)
{
    const auto text = [&](const char* item) { return file.Value(key(item)); };
    const auto integer = [&](const char* item, int minimum = INT_MIN, int maximum = INT_MAX) {
        return file.IntValue(key(item), fileName, minimum, maximum);
    };
    m_printer = text("Printer");
    m_statusBar = text("StatusBar");
    m_webSite = text("WebSite");
    m_linkContato = text("LinkContato");
    m_appName = text("AppName");
    m_appLogo = text("AppLogo");
    m_comprovante = text("Comprovante");
    m_bilheteriaAutoSync = text("BilheteriaAutoSync");
    m_catracaAtiva = text("CatracaAtiva");
    m_catracaHost = text("CatracaHost");
    // Only CatracaPorta is bounded, to 0..65535; the other integer keys accept any int value.
    m_catracaPorta = integer("CatracaPorta", 0, 65535);
    m_catracaTempoEspera = integer("CatracaTempoEspera");
    m_caixaImpressaoJatoTinta = text("CaixaImpressaoJatoTinta");
    m_dataAutomaticaRelatorios = text("DataAutomaticaRelatorios");
    m_relatoriosImpressaoTermica = text("RelatoriosImpressaoTermica");
    m_limparRelatoriosAutomaticamente = text("LimparRelatoriosAutomaticamente");
    m_revalidarConexaoInternet = text("RevalidarConexaoInternet");
    m_margemTopo = integer("MargemTopo");
    m_margemBase = integer("MargemBase");
    m_margemEsquerda = integer("MargemEsquerda");
    m_margemDireita = integer("MargemDireita");
    m_validaSenhaEvento = text("ValidaSenhaEvento");
    m_exibirConfiguracoes = text("ExibirConfiguracoes");
    m_esconderValorViasCamarotes = text("EsconderValorViasCamarotes");
    m_ordenacaoIngressos = text("OrdenacaoIngressos");
    m_tipoVenda = text("TipoVenda");
    m_cortesiaNominal = text("CortesiaNominal");
    m_acessoRemoto = text("AcessoRemoto");
}

QString TPDVConfig::AcessoRemotoPrograma() const
{
    // A blank or whitespace-only AcessoRemoto falls back to AcessoRemotoPadrao. An absolute path
    // is normalised with cleanPath; a relative one is resolved inside the program folder.
    const QString path = m_acessoRemoto.trimmed().isEmpty() ? QLatin1String(AcessoRemotoPadrao)
                                                            : m_acessoRemoto.trimmed();
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : ProgramFolder::file(path);
}

bool TPDVConfig::CatracaIsAtiva() const { return IsSim(m_catracaAtiva); }
bool TPDVConfig::RelatoriosNaTermica() const { return IsSim(m_relatoriosImpressaoTermica); }
bool TPDVConfig::ImpressaoCaixaNaJatoTinta() const { return IsSim(m_caixaImpressaoJatoTinta); }
bool TPDVConfig::EhParaLimparRelatoriosAutomaticamente() const { return IsSim(m_limparRelatoriosAutomaticamente); }
bool TPDVConfig::EhParaRevalidarConexaoInternet() const { return IsSim(m_revalidarConexaoInternet); }
// ValidaSenhaEvento, CortesiaNominal and DataAutomaticaRelatorios pass true as IsSim's second
// argument; the other flags use the one-argument form.
bool TPDVConfig::IsValidaSenhaEvento() const { return IsSim(m_validaSenhaEvento, true); }
bool TPDVConfig::ExibeConfiguracoes() const { return IsSim(m_exibirConfiguracoes); }
bool TPDVConfig::EscondeValorViasCamarotes() const { return IsSim(m_esconderValorViasCamarotes); }
// TipoVenda is upper-cased but not trimmed before it is compared, so "normal" counts as NORMAL but
// " Normal" does not.
bool TPDVConfig::isVendaNormal() const { return m_tipoVenda.toUpper() == QLatin1String("NORMAL"); }
bool TPDVConfig::isCortesiaNominal() const { return IsSim(m_cortesiaNominal, true); }
bool TPDVConfig::ImprimeComprovante() const { return IsSim(m_comprovante); }
bool TPDVConfig::IsBilheteriaAutoSync() const { return IsSim(m_bilheteriaAutoSync); }
bool TPDVConfig::IsDataAutomaticaRelatorios() const { return IsSim(m_dataAutomaticaRelatorios, true); }

} // namespace tavo
