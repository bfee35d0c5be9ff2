#pragma once

#include "framework/Tavo.Base.MDIChild.View.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

class QAction;
class QLabel;
class QFrame;
class QPushButton;
class QTimer;
class QToolButton;

namespace tavo {

// The main window: an MDI parent with the navigation menu on the left, the
// cash-register strip at the top, the logo behind the working screens and the
// status bar with the clock.
class TPDVPrincipalView : public QMainWindow {
    Q_OBJECT
public:
    explicit TPDVPrincipalView(QWidget* parent = nullptr);
    ~TPDVPrincipalView() override;

    QMdiArea* MdiArea() const { return m_mdiArea; }

    // Brings the working screen of class T to the front, creating it first
    // when none is open: each working screen exists at most once.
    template <class T>
    T* OpenMDIChild()
    {
        return TTavoBaseMDIChildView::Open<T>(m_mdiArea);
    }

    // The open working screen of class T, or nullptr.
    template <class T>
    T* FindMDIChild() const
    {
        return TTavoBaseMDIChildView::Find<T>(m_mdiArea);
    }

    // Closes every MDI child, from the last to the first.
    void FecharFormulariosMDI();

    // Refreshes the cash banner.
    void NotificarAlteracaoCaixa();

    // Foreground synchronization; failures are logged (and shown with
    // pShowMsg), never raised.
    void Synchronize(bool pShowMsg, bool pUploadLocal);

    // Refreshes the panel of rows still waiting to be sent.
    void NotificarPendencias();
    // At start: settles the copies a crash or a print given up on left
    // waiting on a print job, then tells the cashier about sales stored but
    // not printed and offers to print them now (else through "Reimpressão").
    void AvisarVendasNaoImpressas();

    // What the operator reads when the local database cannot be opened at
    // start: the file, and that it was left as it was.
    static QString DatabaseFailureText(const QString& path);
    // ... and when the folder of the database (or the file) cannot be written.
    static QString UnwritableFolderText(const QString& location);

    // The message of a guard that found the service offline, or, when the
    // service's settings are unusable, the key to correct.
    static QString OfflineText(const QString& offline);

    // "Data e Hora Atual: " + date and time (what the one-second timer shows).
    static QString DataHoraText(const QDateTime& moment);

    // The text of the program-version panel.
    static QString VersionText();

    // Actions by their object name (ActVendaIngressos, ...).
    QAction* Action(const QString& name) const;

    // Whether a working screen of that class (qualified name, e.g.
    // "tavo::TPDVVendaView") is open.
    bool IsScreenOpen(const char* className) const;
    // Closes the working screen of that class when one is open.
    void CloseScreen(const char* className);

    // The action handlers, each with its guards in order.
    void ActVendaIngressosExecute();
    void ActVendaCamarotesExecute();
    void ActSincronizarDadosExecute();
    void ActReImpressaoExecute();
    void ActCaixaExecute();
    void ActRelatorioExecute();
    void ActPromotersExecute();
    void ActConfiguracaoExecute();
    void ActWebSiteExecute();
    void ActFaleConoscoExecute();
    void ActAcessoRemotoExecute();
    // "Fechar Caixa": one open event is closed here, several (or none) through
    // the closing dialog.
    void BtnFecharCaixaClick();

    // Step 3 of the first show: the binding of the terminal to its point of
    // sale. False when the terminal is not bound (and, without internet or
    // server, the program was asked to end).
    bool CheckBinding();

    // Steps 5 to 10 of the first show: caption, promoter item, cash strip,
    // status panels, logo, configuration action.
    void ApplyPontoVenda();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildActions();
    void BuildNavigation();
    void BuildStatusBar();
    void BuildCashStrip();
    void FirstShow();
    bool OpenBindingDialog();
    // A start-up step that cannot go on: logs, shows the message, ends the program.
    void EndAtStart(const QString& logLine, const QString& message);
    void UpdateClock();
    void PlaceLogo();
    bool PrinterCheck(const QString& notConfigured, const QString& notInstalled);
    bool ActiveCheck(const QString& message);
    bool InternetCheck();
    bool ServerCheck(const QString& message);
    bool SaleScreensClosed();
    bool TurnstileTest();

    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_imgLogo = nullptr;
    QFrame* m_pnlCaixa = nullptr;
    QLabel* m_lblCaixaMsg = nullptr;
    QPushButton* m_btnFecharCaixa = nullptr;
    QLabel* m_statusPanels[4] = {nullptr, nullptr, nullptr, nullptr};
    QTimer* m_tmrPendencias = nullptr;
    QTimer* m_tmrDataHora = nullptr;
    bool m_firstShowDone = false;
};

} // namespace tavo
