#pragma once

// Drives a sale screen (tickets or boxes) as a cashier does: finds its
// widgets by object name, taps them, types into them. What the two sale
// screens share lives here (the wizard's pages, the event and cash pages);
// each screen's tests add what its own pages hold.

#include "support/ModalDialogs.h"
#include "support/WaitUntil.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.PDV.Valor.View.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tavo::test {

// The row of `field` = `value` in a grid's rows, -1 when none.
inline int RowOf(const TTavoGridModel& model, const char* field, qint64 value)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.Row(row)->AsInt64(QLatin1String(field)) == value)
            return row;
    return -1;
}

template <class View>
class SaleScreenDriver {
public:
    // Takes the screen; deletes it at the end unless it closed itself.
    explicit SaleScreenDriver(View* view) : m_view(view) {}
    ~SaleScreenDriver() { delete m_view.data(); }
    SaleScreenDriver(const SaleScreenDriver&) = delete;
    SaleScreenDriver& operator=(const SaleScreenDriver&) = delete;

    View* view() const { return m_view.data(); }
    bool closed() { return waitUntil([this] { return m_view.isNull(); }); }

    template <class T = QWidget>
    T* child(const char* name) const
    {
        T* widget = m_view ? m_view->template findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void tap(std::initializer_list<const char*> names) { Tap(*m_view, names); }
    bool enabled(const char* name) const { return child(name)->isEnabled(); }
    QString text(const char* name) const { return child<QLineEdit>(name)->text(); }

    QTabWidget* pages() const { return child<QTabWidget>("PcVenda"); }
    // The object name of the page on screen.
    QString page() const { return pages()->currentWidget()->objectName(); }
    bool tabShown(const char* name) const
    {
        QTabWidget* tabs = pages();
        const int index = tabs->indexOf(child(name));
        return tabs->isTabVisible(index) && tabs->isTabEnabled(index);
    }

    // Taps the row whose `field` is `id` in a grid, on its column `column`.
    void tapRow(const char* grid, const char* field, qint64 id, const char* column)
    {
        auto* g = child<TTavoGrid>(grid);
        const int row = RowOf(*g->GridModel(), field, id);
        ASSERT_GE(row, 0) << field << " " << id;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellCenter(QLatin1String(column), row));
    }
    // Taps the event's row, then "Próximo".
    void chooseEvent(qint64 eveId)
    {
        tapRow("GrdEventos", "EVE_ID", eveId, "EVE_NOME");
        tap({"BtnProximoEvento"});
    }
    // Opens the event's cash register through the value dialog.
    void openCash(std::initializer_list<const char*> keys, const QString& usuario)
    {
        auto seen = OnModal<TPDVValorView>([keys, usuario](TPDVValorView& dialog) {
            Tap(dialog, keys);
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtUsuario")), usuario);
            Tap(dialog, {"BtnConfirmar"});
        });
        tap({"BtnAberturaCaixa"});
        EXPECT_TRUE(*seen);
    }

    void type(const char* field, const QString& text) { QTest::keyClicks(child<QLineEdit>(field), text); }
    // The cashier leaves a field (taps another one).
    void leave(const char* field)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(child<QLineEdit>(field), &out);
    }

    QImage picture() const { return m_view->grab().toImage(); }

private:
    QPointer<View> m_view;
};

} // namespace tavo::test
