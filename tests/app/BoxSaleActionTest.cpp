// "Camarotes" in the main window: after its refusals and the synchronization
// it opens the box sale screen, once, in place of an open ticket sale.
#include "app/Tavo.PDV.Principal.View.h"
#include "boxes/Tavo.PDV.Camarote.View.h"
#include "config/Tavo.PDV.Config.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.Platform.h"

#include <QAction>
#include <QMdiSubWindow>

using namespace tavo;

namespace {

// Sets up a terminal bound to the web key whose configured printer, Termica68, is also the one
// printer the platform override reports as installed, so the printer guards pass.
class BoxSaleAction : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=Termica68\n");
        // The properties file is written first and the config reset after it, so the printer
        // setting just written is the one the window reads.
        TPDVConfig::Reset();
        TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica68")}; }, {}, {}});
        bind(WebKey());
    }
    void TearDown() override
    {
        TPlatform::ResetOverrides();
        // The auto-synchronizer is a single shared instance, so it is stopped here to keep it from
        // running on into the next test.
        TPDVAutoSynchronize::GetInstance().Stop();
        TerminalFixture::TearDown();
    }
};

TEST_F(BoxSaleAction, OpensTheBoxSaleAfterSynchronizingInPlaceOfTheTicketSale)
{
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActVendaIngressos"))->trigger();
    ASSERT_TRUE(window.IsScreenOpen("tavo::TPDVVendaView"));
    // The ticket sale opening makes its own requests; clearing them here means the count checked
    // below comes only from "Camarotes".
    m_sim.ClearRequests();

    window.Action(QStringLiteral("ActVendaCamarotes"))->trigger();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" | ").toStdString();
    // Any request to the events path is taken as proof that the synchronization ran before the box
    // sale screen opened.
    EXPECT_GT(requestsTo("/rest/eventos/"), 0) << "synchronized before opening";
    EXPECT_FALSE(window.IsScreenOpen("tavo::TPDVVendaView"));
    ASSERT_EQ(window.MdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = window.MdiArea()->subWindowList().front();
    EXPECT_STREQ(sub->widget()->metaObject()->className(), "tavo::TPDVCamaroteView");
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Venda de Camarotes"));
    EXPECT_TRUE(sub->isMaximized());

    // Once: a second "Camarotes" brings the same screen to the front.
    TPDVCamaroteView* screen = window.FindMDIChild<TPDVCamaroteView>();
    window.Action(QStringLiteral("ActVendaCamarotes"))->trigger();
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.FindMDIChild<TPDVCamaroteView>(), screen);
}

TEST_F(BoxSaleAction, WithoutTheServiceNothingOpens)
{
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    // Answering 503 to the status request is enough for the action to refuse with the server-down
    // message and open no screen.
    m_sim.FailWithStatus("/rest/status", 503);
    window.Action(QStringLiteral("ActVendaCamarotes"))->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("ATENÇÃO! O servidor Web está fora do ar! Tente mais tarde!")});
    EXPECT_EQ(window.FindMDIChild<TPDVCamaroteView>(), nullptr);
}

} // namespace
