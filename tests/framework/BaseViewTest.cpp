/*
 * Checks the window behaviour that the view base classes share. Modal views get a fixed font, a
 * button-coloured background and only a close button, and on request they become an always-on-top
 * tool window. MDI screens opened through the templated Open exist at most once per type in an
 * area, and opening one again returns the existing screen. A screen and its sub-window are freed
 * together, whichever of the two is closed. The two screen types give Open distinct classes to
 * tell apart.
 */
#include "framework/Tavo.Base.MDIChild.View.h"
#include "framework/Tavo.PDV.Base.MDIChild.View.h"
#include "framework/Tavo.PDV.Base.Modal.View.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#include "support/WaitUntil.h"
#include <gtest/gtest.h>

namespace tavo {
namespace {

// Sets a title and asks to be maximized in the constructor, so the test can check that both reach
// the sub-window that Open creates.
class TSampleScreen : public TPDVBaseMDIChildView {
public:
    TSampleScreen() { setWindowTitle(QStringLiteral("Venda de Ingressos")); SetShowMaximized(true); }
};

// A second type shows that the single-instance rule is per type: it adds a sub-window instead of
// returning the first screen.
class TOtherScreen : public TPDVBaseMDIChildView {};

TEST(BaseViewTest, ModalViewsUseTahomaOnButtonFaceWithOnlyTheCloseIcon)
{
    TPDVBaseModalView view;
    EXPECT_EQ(view.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(view.font().pixelSize(), 11);
    EXPECT_EQ(view.palette().color(QPalette::Window), view.palette().color(QPalette::Button));
    EXPECT_TRUE(view.isModal());
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(view.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(view.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    view.UseToolWindowStyle();
    // Masking with Qt::WindowType_Mask compares only the window type and ignores the hint flags
    // checked on the next lines.
    EXPECT_EQ(view.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(view.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST(BaseViewTest, ScreensExistOnceAndAreFreedWhenClosed)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();

    // QPointer becomes null when the screen is deleted, which is how the later waits see that
    // closing freed it.
    QPointer<TSampleScreen> first = TTavoBaseMDIChildView::Open<TSampleScreen>(&area);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->SubWindow()->isMaximized());
    EXPECT_EQ(first->SubWindow()->windowTitle(), QStringLiteral("Venda de Ingressos"));
    TTavoBaseMDIChildView::Open<TOtherScreen>(&area);
    EXPECT_EQ(area.subWindowList().size(), 2);

    // Opening again focuses the existing screen.
    EXPECT_EQ(TTavoBaseMDIChildView::Open<TSampleScreen>(&area), first.data());
    EXPECT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(area.activeSubWindow(), first->SubWindow());

    // The sub-window's close button frees the screen.
    QPointer<QMdiSubWindow> sub = first->SubWindow();
    sub->close();
    // The test polls instead of checking at once, so the deletion may happen after close returns;
    // the screen and its sub-window must both go.
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }));
    EXPECT_TRUE(test::waitUntil([&] { return sub.isNull(); }));
    EXPECT_EQ(area.subWindowList().size(), 1);

    // A screen closing itself takes its sub-window along.
    QPointer<TSampleScreen> second = TTavoBaseMDIChildView::Open<TSampleScreen>(&area);
    ASSERT_TRUE(second);
    sub = second->SubWindow();
    second->close();
    EXPECT_TRUE(test::waitUntil([&] { return second.isNull(); }));
    EXPECT_TRUE(test::waitUntil([&] { return sub.isNull(); }));
    EXPECT_EQ(area.subWindowList().size(), 1);
    // Find gives null once no live screen of that type is left in the area.
    EXPECT_EQ(TTavoBaseMDIChildView::Find<TSampleScreen>(&area), nullptr);
}

} // namespace
} // namespace tavo
