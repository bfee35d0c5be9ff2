#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace tavo {

class TPropertiesFile;

// The terminal settings of "TavoPDV.properties" (prefix "PDV"), read once per
// run. The first use appends every missing key with its default, then maps the
// file; it also sets the cache mode of the internet test. The file must exist:
// a missing file fails with "File <full path> not found!".
//
// Switches ("Sim"/"Nao") are on exactly when the upper-case value equals
// "SIM"; only PDV.ValidaSenhaEvento, PDV.DataAutomaticaRelatorios and
// PDV.CortesiaNominal are trimmed first.
class TPDVConfig {
public:
    static constexpr const char* FileName = "TavoPDV.properties";
    // The remote-support program started by "Acesso Remoto" when
    // PDV.AcessoRemoto does not name one: TeamViewer's Linux package.
    static constexpr const char* AcessoRemotoPadrao = "/usr/bin/teamviewer";

    // The process-wide settings, created on the first call. Raises when the
    // file is missing, cannot be read, is larger than the limit of settings
    // files, or holds a non-numeric integer. Defaults that cannot be written
    // back (a read-only file) hold in memory, with a warning in the log.
    static const TPDVConfig& Instance();
    // Forgets the settings so that the next Instance() reads the file again
    // (tests that point the program's folder elsewhere).
    static void Reset();

    // Keys that get a default when missing, in the order they are appended.
    static const QList<QPair<QString, QString>>& Defaults();

    // Reads the settings from the file (no defaults appended).
    static TPDVConfig Read(const QString& path);

    // --- fields, named as their items --------------------------------------
    const QString& Printer() const { return m_printer; }
    const QString& StatusBar() const { return m_statusBar; }
    const QString& WebSite() const { return m_webSite; }
    const QString& LinkContato() const { return m_linkContato; }
    const QString& AppName() const { return m_appName; }
    const QString& AppLogo() const { return m_appLogo; }
    const QString& Comprovante() const { return m_comprovante; }
    const QString& BilheteriaAutoSync() const { return m_bilheteriaAutoSync; }
    const QString& CatracaAtiva() const { return m_catracaAtiva; }
    const QString& CatracaHost() const { return m_catracaHost; }
    int CatracaPorta() const { return m_catracaPorta; }
    int CatracaTempoEspera() const { return m_catracaTempoEspera; }
    const QString& CaixaImpressaoJatoTinta() const { return m_caixaImpressaoJatoTinta; }
    const QString& DataAutomaticaRelatorios() const { return m_dataAutomaticaRelatorios; }
    const QString& RelatoriosImpressaoTermica() const { return m_relatoriosImpressaoTermica; }
    const QString& LimparRelatoriosAutomaticamente() const { return m_limparRelatoriosAutomaticamente; }
    const QString& RevalidarConexaoInternet() const { return m_revalidarConexaoInternet; }
    int MargemTopo() const { return m_margemTopo; }
    int MargemBase() const { return m_margemBase; }
    int MargemEsquerda() const { return m_margemEsquerda; }
    int MargemDireita() const { return m_margemDireita; }
    const QString& ValidaSenhaEvento() const { return m_validaSenhaEvento; }
    const QString& ExibirConfiguracoes() const { return m_exibirConfiguracoes; }
    const QString& EsconderValorViasCamarotes() const { return m_esconderValorViasCamarotes; }
    const QString& OrdenacaoIngressos() const { return m_ordenacaoIngressos; }
    const QString& TipoVenda() const { return m_tipoVenda; }
    const QString& CortesiaNominal() const { return m_cortesiaNominal; }
    const QString& AcessoRemoto() const { return m_acessoRemoto; }
    // The full path of the remote-support program: PDV.AcessoRemoto (trimmed;
    // empty means the default), a relative path taken in the program's folder.
    QString AcessoRemotoPrograma() const;

    // --- switches ------------------------------------------------------------
    bool CatracaIsAtiva() const;
    bool RelatoriosNaTermica() const;
    bool ImpressaoCaixaNaJatoTinta() const;
    bool EhParaLimparRelatoriosAutomaticamente() const;
    bool EhParaRevalidarConexaoInternet() const;
    bool IsValidaSenhaEvento() const;             // trimmed
    bool ExibeConfiguracoes() const;
    bool EscondeValorViasCamarotes() const;
    bool isVendaNormal() const;                   // PDV.TipoVenda equals "NORMAL"
    bool isCortesiaNominal() const;               // trimmed
    // The same rule for the three switches that callers read as fields.
    bool ImprimeComprovante() const;              // PDV.Comprovante
    bool IsBilheteriaAutoSync() const;            // PDV.BilheteriaAutoSync
    bool IsDataAutomaticaRelatorios() const;      // PDV.DataAutomaticaRelatorios, trimmed

private:
    void Map(const TPropertiesFile& file, const QString& fileName);

    QString m_printer;
    QString m_statusBar;
    QString m_webSite;
    QString m_linkContato;
    QString m_appName;
    QString m_appLogo;
    QString m_comprovante;
    QString m_bilheteriaAutoSync;
    QString m_catracaAtiva;
    QString m_catracaHost;
    int m_catracaPorta = 0;
    int m_catracaTempoEspera = 0;
    QString m_caixaImpressaoJatoTinta;
    QString m_dataAutomaticaRelatorios;
    QString m_relatoriosImpressaoTermica;
    QString m_limparRelatoriosAutomaticamente;
    QString m_revalidarConexaoInternet;
    int m_margemTopo = 0;
    int m_margemBase = 0;
    int m_margemEsquerda = 0;
    int m_margemDireita = 0;
    QString m_validaSenhaEvento;
    QString m_exibirConfiguracoes;
    QString m_esconderValorViasCamarotes;
    QString m_ordenacaoIngressos;
    QString m_tipoVenda;
    QString m_cortesiaNominal;
    QString m_acessoRemoto;
};

} // namespace tavo
