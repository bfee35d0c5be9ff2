// Record sets that live as long as their screen or controller: a row that
// could not be written never comes back, and an edit writes only what it
// changed.
#include "framework/Tavo.RecordSet.h"
#include "store/Tavo.PDV.Venda.DAO.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.DAO.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

class RecordSet : public test::LocalDatabaseFixture {
protected:
    static QStringList StoredCodes()
    {
        QStringList codes;
        for (const auto& row : TPDVDatabase::Connection().rows(QStringLiteral("SELECT VEN_EAN FROM VENDA ORDER BY VEN_ID")))
            codes << row.value(QStringLiteral("VEN_EAN")).toString();
        return codes;
    }

    // A new sale row with everything the table needs but the code.
    static TTavoRow& NewSale(TTavoRecordSet& venda)
    {
        TTavoRow& row = venda.Insert();
        row.Set(QStringLiteral("VEN_POV_ID"), 1);
        row.Set(QStringLiteral("VEN_ING_ID"), 2);
        row.Set(QStringLiteral("VEN_EVE_ID"), 3);
        row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
        return row;
    }

    static QVariant Stored(const QString& column, qint64 eveId)
    {
        return TPDVDatabase::Connection().scalar(QStringLiteral("SELECT %1 FROM EVENTO WHERE EVE_ID = ?").arg(column),
                                                 {eveId});
    }
};

TEST_F(RecordSet, FailedPostOfANewRowLeavesNothingForTheNextOperation)
{
    struct Case {
        const char* what;
        std::function<void(TTavoRow&)> spoil;
    };
    const Case cases[] = {
        {"a required field missing", [](TTavoRow& row) { row.SetNull(QStringLiteral("VEN_TIPO")); }},
        // The key of the row already stored: the engine refuses the second one.
        {"refused by the engine", [](TTavoRow& row) { row.Set(QStringLiteral("VEN_ID"), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA"));
        TPDVVendaDAO dao;
        TTavoRecordSet& venda = dao.Venda();
        dao.OpenEmpty(&venda);
        NewSale(venda).Set(QStringLiteral("VEN_EAN"), QStringLiteral("primeira"));
        venda.Post();

        TTavoRow& failed = NewSale(venda);
        failed.Set(QStringLiteral("VEN_EAN"), QStringLiteral("falhou"));
        c.spoil(failed);
        EXPECT_ANY_THROW(venda.Post());
        EXPECT_EQ(venda.GetState(), TTavoRecordSet::State::Browse);
        EXPECT_EQ(venda.RecordCount(), 1) << "the failed row is gone from the set";

        // The next operation on the same set writes its own row and nothing else.
        TTavoRow& next = NewSale(venda);
        EXPECT_EQ(next.AsInt64(QStringLiteral("VEN_ID")), 2);
        next.Set(QStringLiteral("VEN_EAN"), QStringLiteral("seguinte"));
        venda.Post();
        EXPECT_NO_THROW(venda.Post()) << "nothing is left to post";
        EXPECT_EQ(StoredCodes(), (QStringList{"primeira", "seguinte"}));
    }
}

TEST_F(RecordSet, InsertThatMustPostAnUnfinishedRowFirstFailsWithoutKeepingIt)
{
    TPDVVendaDAO dao;
    dao.OpenEmpty(&dao.Venda());
    NewSale(dao.Venda()); // left without its code, not posted
    EXPECT_ANY_THROW(dao.Venda().Insert());
    EXPECT_TRUE(dao.Venda().IsEmpty());
    NewSale(dao.Venda()).Set(QStringLiteral("VEN_EAN"), QStringLiteral("ok"));
    dao.Venda().Post();
    EXPECT_EQ(StoredCodes(), QStringList{"ok"});
}

TEST_F(RecordSet, FailedEditGetsBackWhatTheRowHeldAndWritesNothing)
{
    test::SeedOrganizador(1);
    test::SeedEvento(30, 1, QStringLiteral("Festival"));
    TPDVEventoDAO dao;
    TTavoRecordSet& evento = dao.Evento();
    dao.FilterById(&evento, 30);
    evento.Edit();
    evento.Current().Set(QStringLiteral("EVE_CAIXA"), false);
    evento.Current().SetNull(QStringLiteral("EVE_NOME"));
    EXPECT_THROW(evento.Post(), ETavoBaseDAOException);
    EXPECT_EQ(evento.GetState(), TTavoRecordSet::State::Browse);
    EXPECT_EQ(evento.Current().AsString(QStringLiteral("EVE_NOME")), QStringLiteral("Festival"));
    EXPECT_TRUE(evento.Current().AsBoolean(QStringLiteral("EVE_CAIXA")));
    evento.Post();
    EXPECT_EQ(Stored(QStringLiteral("EVE_CAIXA"), 30).toLongLong(), 1);
}

TEST_F(RecordSet, EditOfAStaleRowWritesOnlyTheColumnsItChanged)
{
    test::SeedOrganizador(1);
    test::SeedEvento(30, 1, QStringLiteral("Festival"), QDate(2026, 12, 20));
    TPDVEventoDAO screen;
    screen.FilterById(&screen.Evento(), 30);

    // Meanwhile a catalogue merge renames the event, moves it and cancels it.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_NOME = 'Festival de Inverno', "
                                                   "EVE_DT_INICIO = '2027-06-20', EVE_SITUACAO = 'Cancelado' "
                                                   "WHERE EVE_ID = 30"));

    // The screen clears the cash-list flag of its stale row; values set to
    // what the row already held, in another form, are no change.
    TTavoRecordSet& evento = screen.Evento();
    evento.Edit();
    evento.Current().Set(QStringLiteral("EVE_CAIXA"), false);
    evento.Edit(); // a second Edit keeps what the row held at the first
    evento.Current().Set(QStringLiteral("EVE_RELATORIO"), true);
    evento.Current().Set(QStringLiteral("EVE_DT_INICIO"), QDate(2026, 12, 20));
    evento.Current().Set(QStringLiteral("EVE_SITUACAO"), QStringLiteral("Aberto"));
    evento.Post();

    EXPECT_EQ(Stored(QStringLiteral("EVE_CAIXA"), 30).toLongLong(), 0);
    EXPECT_EQ(Stored(QStringLiteral("EVE_NOME"), 30).toString(), QStringLiteral("Festival de Inverno"));
    EXPECT_EQ(Stored(QStringLiteral("EVE_DT_INICIO"), 30).toString(), QStringLiteral("2027-06-20"));
    EXPECT_EQ(Stored(QStringLiteral("EVE_SITUACAO"), 30).toString(), QStringLiteral("Cancelado"));
    EXPECT_EQ(Stored(QStringLiteral("EVE_RELATORIO"), 30).toLongLong(), 1);
}

TEST_F(RecordSet, RowsOfOneQueryKeepTheirOwnValuesAndColumns)
{
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1, QStringLiteral("Primeiro"));
    test::SeedEvento(11, 1, QStringLiteral("Segundo"));
    TPDVEventoDAO dao;
    // A query naming a column twice answers its last value, as before.
    std::vector<TTavoRow> rows = dao.Query(
        QStringLiteral("SELECT EVE_ID, EVE_NOME, EVE_NOME AS X, 'ultimo' AS EVE_NOME FROM EVENTO ORDER BY EVE_ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].AsString(QStringLiteral("EVE_NOME")), QStringLiteral("ultimo"));
    EXPECT_EQ(rows[1].AsString(QStringLiteral("X")), QStringLiteral("Segundo"));

    // A column one row is given stays that row's; a value set stays its row's.
    rows[0].Set(QStringLiteral("EXTRA"), 7);
    rows[1].Set(QStringLiteral("X"), QStringLiteral("mudado"));
    EXPECT_TRUE(rows[0].Has(QStringLiteral("EXTRA")));
    EXPECT_FALSE(rows[1].Has(QStringLiteral("EXTRA")));
    EXPECT_TRUE(rows[1].IsNull(QStringLiteral("EXTRA")));
    EXPECT_EQ(rows[0].AsString(QStringLiteral("X")), QStringLiteral("Primeiro"));
    EXPECT_EQ(rows[1].AsString(QStringLiteral("X")), QStringLiteral("mudado"));
    // A column's position, looked up on one row, reads it on every row of
    // the set, also on one given a column of its own; no column reads null.
    const int x = rows[1].Position(QStringLiteral("X"));
    EXPECT_EQ(rows[0].At(x).toString(), QStringLiteral("Primeiro"));
    EXPECT_EQ(rows[1].At(x).toString(), QStringLiteral("mudado"));
    EXPECT_EQ(rows[1].Position(QStringLiteral("EXTRA")), -1);
    EXPECT_TRUE(rows[1].At(rows[1].Position(QStringLiteral("EXTRA"))).isNull());
    const TTavoRow copy = rows[1];
    rows[1].Set(QStringLiteral("OUTRA"), 1);
    EXPECT_FALSE(copy.Has(QStringLiteral("OUTRA")));
    EXPECT_EQ(rows[0].Values(), (QVariantMap{{QStringLiteral("EVE_ID"), qint64(10)},
                                              {QStringLiteral("EVE_NOME"), QStringLiteral("ultimo")},
                                              {QStringLiteral("X"), QStringLiteral("Primeiro")},
                                              {QStringLiteral("EXTRA"), 7}}));
}

TEST(TavoRow, ReadsBackTheValuesItWasGivenAsWellAsTheStoredTexts)
{
    const TTavoRow row(QVariantMap{{QStringLiteral("MONEY"), QVariant::fromValue(Currency::fromCents(123456))},
                                   {QStringLiteral("STORED_MONEY"), 1234.56},
                                   {QStringLiteral("DATE"), QStringLiteral("2026-07-10")},
                                   {QStringLiteral("MOMENT"), QStringLiteral("2026-05-20 14:29:59.000")}});
    EXPECT_EQ(row.AsCurrency(QStringLiteral("MONEY")), Currency::fromCents(123456));
    EXPECT_EQ(row.AsCurrency(QStringLiteral("STORED_MONEY")), Currency::fromCents(123456));
    EXPECT_EQ(row.AsDate(QStringLiteral("DATE")), QDate(2026, 7, 10));
    EXPECT_EQ(row.AsDateTime(QStringLiteral("MOMENT")), QDateTime(QDate(2026, 5, 20), QTime(14, 29, 59)));
}

TEST(SameStoredValue, ValuesStoredAlikeAreTheSame)
{
    struct Case {
        QVariant a;
        QVariant b;
        bool same;
    };
    const Case cases[] = {
        {QVariant(true), QVariant(qlonglong(1)), true},
        {QVariant(false), QVariant(qlonglong(1)), false},
        {QVariant(QDate(2026, 1, 2)), QVariant(QStringLiteral("2026-01-02")), true},
        {QVariant(QTime(20, 0)), QVariant(QStringLiteral("20:00:00")), true},
        {QVariant::fromValue(Currency::fromCents(1250)), QVariant(12.5), true},
        {QVariant::fromValue(Currency::fromCents(1250)), QVariant(12.51), false},
        {QVariant(qlonglong(12)), QVariant(12.0), true},
        {QVariant(), QVariant(QDate()), true},
        {QVariant(), QVariant(QStringLiteral("")), false},
        {QVariant(QStringLiteral("12")), QVariant(qlonglong(12)), false},
        {QVariant(QStringLiteral("S")), QVariant(QStringLiteral("N")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameStoredValue(c.a, c.b), c.same) << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
}

} // namespace
