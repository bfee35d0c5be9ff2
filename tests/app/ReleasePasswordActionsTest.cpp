/*
 * Checks the main window's actions that open modal dialogs or a screen of their own. The fixture
 * fixes the clock, so "today's" release code belongs to a known date. The trigger helper polls
 * every 10 ms for the active modal widget while the action's dialogs run. It records each new
 * dialog's class name and hands the dialog to a callback that must end it. Tests read the list of
 * opened dialogs in order, together with the messages the scripted appender captured.
 */
#include "app/Tavo.PDV.Principal.View.h"
#include "config/Tavo.PDV.Configuracao.View.h"
#include "framework/Tavo.Clock.h"
#include "reprint/Tavo.PDV.Reimpressao.Tipo.View.h"
#include "sales/Tavo.PDV.Promoter.View.h"
#include "ui/Tavo.PDV.Senha.View.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "ui/Tavo.Platform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tavo;

namespace {

// The main window's actions that open a screen or a dialog of their own:
// the release password before the settings and the reprints, and the
// promoter window on promoter points of sale.
class MainWindowScreens : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica68")}; },
                                 [](const QString&) { return true; },
                                 [](const QString&, const QStringList&) { return true; }});
        // PDV.AppLogo is left empty, so the window opens without a logo image.
        programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=Termica68\nPDV.AppLogo=\n");
        test::SeedPontoVenda(1);
    }
    void TearDown() override
    {
        TPlatform::ResetOverrides();
        LocalDatabaseFixture::TearDown();
    }

    // Triggers `action`; every modal dialog that opens meanwhile is named in
    // the answer, in order, and handed to `answer`, which must end it.
    QStringList trigger(TPDVPrincipalView& window, const char* action, const std::function<void(QDialog&)>& answer)
    {
        QStringList opened;
        QPointer<QWidget> last;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // last is a QPointer, so a deleted dialog no longer matches. A later dialog at the
            // same address is then treated as new.
            if (!modal || modal == last)
                return;
            last = modal;
            opened << QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                answer(*dialog);
            // A dialog still visible after its answer is reported and rejected, so the test fails
            // instead of hanging in that dialog's loop.
            if (modal->isVisible()) {
                ADD_FAILURE() << "left open: " << modal->metaObject()->className();
                qobject_cast<QDialog*>(modal)->reject();
            }
        });
        watcher.start(10);
        window.Action(QString::fromLatin1(action))->trigger();
        return opened;
    }

    // Types `code` into the release dialog and confirms it.
    static void typeCode(QDialog& dialog, const QString& code)
    {
        auto* senha = dialog.findChild<QLineEdit*>(QStringLiteral("EdtSenha"));
        ASSERT_NE(senha, nullptr);
        QTest::keyClicks(senha, code);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnConfirmar")), Qt::LeftButton);
    }

    // Fixes now at 14:00 on 5 March 2024. TodaysReleaseCode() is therefore that date's code, and
    // ReleaseCode of the 4th is yesterday's.
    ScopedClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 0))};
    test::ScopedScriptedMessages messages;
};

TEST_F(MainWindowScreens, SettingsOpenOnlyAfterTodaysReleaseCode)
{
    TPDVPrincipalView window;
    // A wrong code keeps asking; giving up ends the action.
    QStringList opened = trigger(window, "ActConfiguracao", [&](QDialog& dialog) {
        // Yesterday's code is refused. The queued Yes goes to the question the dialog asks next,
        // and Cancelar then ends the action.
        typeCode(dialog, ReleaseCode(QDate(2024, 3, 4)));
        messages->answerYes();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnCancelar")), Qt::LeftButton);
    });
    EXPECT_EQ(opened, QStringList{QStringLiteral("tavo::TPDVSenhaView")});
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("A senha informada é inválida!")});

    // With today's code the settings dialog follows the password dialog, and is rejected to end
    // the action.
    opened = trigger(window, "ActConfiguracao", [&](QDialog& dialog) {
        if (qobject_cast<TPDVSenhaView*>(&dialog))
            typeCode(dialog, TodaysReleaseCode());
        else
            dialog.reject();
    });
    EXPECT_EQ(opened, (QStringList{QStringLiteral("tavo::TPDVSenhaView"), QStringLiteral("tavo::TPDVConfiguracaoView")}));
}

TEST_F(MainWindowScreens, ReprintDialogsOpenOnlyAfterTheQuestionAndTodaysReleaseCode)
{
    TPDVPrincipalView window;
    messages->answerNo();
    // Answering No to the opening question ends the action before any password dialog.
    QStringList opened = trigger(window, "ActReImpressao", [](QDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(opened.isEmpty()) << "no password after No";

    // Yesterday's code is refused; giving up opens none of the reprint dialogs.
    messages->answerYes();
    opened = trigger(window, "ActReImpressao", [&](QDialog& dialog) {
        typeCode(dialog, ReleaseCode(QDate(2024, 3, 4)));
        messages->answerYes();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnCancelar")), Qt::LeftButton);
    });
    EXPECT_EQ(opened, QStringList{QStringLiteral("tavo::TPDVSenhaView")});
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("A senha informada é inválida!")});

    // Today's code: the type dialog, then the dialog of the chosen type.
    const struct {
        int item;
        const char* dialog;
    } cases[] = {{0, "tavo::TPDVReimpressaoView"}, {1, "tavo::TPDVReimpressaoCamaroteView"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        messages->answerYes();
        opened = trigger(window, "ActReImpressao", [&](QDialog& dialog) {
            if (qobject_cast<TPDVSenhaView*>(&dialog)) {
                typeCode(dialog, TodaysReleaseCode());
            } else if (qobject_cast<TPDVReimpressaoTipoView*>(&dialog)) {
                dialog.findChild<QComboBox*>(QStringLiteral("CbxTipo"))->setCurrentIndex(c.item);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnConfirmar")), Qt::LeftButton);
            } else {
                dialog.reject();
            }
        });
        EXPECT_EQ(opened, (QStringList{QStringLiteral("tavo::TPDVSenhaView"), QStringLiteral("tavo::TPDVReimpressaoTipoView"),
                                       QString::fromLatin1(c.dialog)}));
    }
    // Zero pending answers shows that every queued Yes was consumed by a question.
    EXPECT_EQ(messages->pendingAnswers(), 0u);
}

TEST_F(MainWindowScreens, PromotersOpenOnceOnAPromoterPointOfSale)
{
    // The promoter flag is set straight in the local table, so this point of sale passes the
    // promoter guard.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE PONTO_VENDA SET POV_PROMOTER = 1"));
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActPromoters"))->trigger();
    TPDVPromoterView* first = window.FindMDIChild<TPDVPromoterView>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->SubWindow()->isMaximized());
    window.Action(QStringLiteral("ActPromoters"))->trigger();
    EXPECT_EQ(window.FindMDIChild<TPDVPromoterView>(), first);
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(messages->texts().isEmpty());

    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("BtnFinalizarSair")), Qt::LeftButton);
    // The closed window is deleted later, so deferred deletes are run before checking that it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.FindMDIChild<TPDVPromoterView>(), nullptr) << "\"Sair\" closes the window";
}

} // namespace
